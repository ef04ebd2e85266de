#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"

namespace nb_hyperlink_audit_test {
namespace {

using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestNimbraDatabase;
using nb_nimbra_test::NBTestProject;

class HyperlinkAuditTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        m_project = nb_nimbra_test::MakeProject(GetParam());
        ASSERT_TRUE(m_project->Ok() && m_project->Open(m_db));
    }
    void TearDown() override { NBTestProject::Close(m_db); }

    std::unique_ptr<CDefectHyperlink> MakeLink(int32_t defectId) {
        auto link = std::make_unique<CDefectHyperlink>();
        link->SetUserId(4);
        link->SetDefectId(defectId);
        return link;
    }
    // A stored link as the cache makes one: a relational HYPRLNK makes new
    // rows only with their key.
    std::unique_ptr<CDefectHyperlink> AddLink(int32_t defectId) {
        auto link = MakeLink(defectId);
        CNBString key;
        EXPECT_TRUE(m_db.AddHyperlinkRecord(link.get(), 1, key));
        return link;
    }

    std::unique_ptr<NBTestProject> m_project;
    NBTestNimbraDatabase m_db;
};

TEST_P(HyperlinkAuditTest, AnAddedLinkKeepsOnlyTheTokenTailAndNeverLogsTheToken) {
    nb_log_test::LogCapture log;
    auto link = MakeLink(12);
    CNBString key;
    ASSERT_TRUE(m_db.AddHyperlinkRecord(link.get(), 1, key));
    const std::string token = key.GetText();
    ASSERT_GT(token.size(), static_cast<size_t>(kHyperlinkKeyTailLength));
    EXPECT_EQ(link->GetRecordID(), 1);

    CDefectHyperlinkList links;
    ASSERT_TRUE(m_db.ReadDefectHyperlinks(&links));
    ASSERT_EQ(links.GetCount(), 1U);
    const CDefectHyperlink* stored = links.GetHyperlinkAt(1);
    EXPECT_EQ(stored->GetDefectId(), 12);
    EXPECT_EQ(std::string(stored->GetKeyTail().GetText()),
              token.substr(token.size() - kHyperlinkKeyTailLength));
    EXPECT_TRUE(stored->MatchesToken(token.c_str()));
    std::string forged = token;
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(stored->MatchesToken(forged.c_str()));
    if (!m_project->IsNative()) {
        const std::string row = static_cast<const NBPgProject&>(*m_project)
                                    .Pg()
                                    .Query("SELECT IDRECORD, DefectID, Other FROM HYPRLNK");
        EXPECT_EQ(row, "1|12|" + token.substr(token.size() - kHyperlinkKeyTailLength));
    }

    // A failed add gives no token and logs only the table's sentence.
    if (m_project->IsNative()) {
        m_db.m_HyperlinkTblMgr.CloseTable();
    } else {
        ASSERT_TRUE(static_cast<const NBPgProject&>(*m_project).Pg().Exec("DROP TABLE HYPRLNK"));
    }
    EXPECT_FALSE(m_db.AddHyperlinkRecord(link.get(), 1, key));
    EXPECT_STREQ(key.GetText(), "");
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(token.substr(token.size() - kHyperlinkKeyTailLength)),
                  std::string::npos);
    }
    EXPECT_EQ(lines.back().rfind("2 Unable to save hyperlinks because ", 0), 0U) << lines.back();
}

TEST_P(HyperlinkAuditTest, SavingAListWritesNewAndChangedLinksAndDropsDeletedOnes) {
    CDefectHyperlinkList links;
    for (int32_t defect : {1, 2, 3}) {
        links.AddItem(AddLink(defect).release());
    }
    ASSERT_TRUE(m_db.SaveDefectHyperlinks(&links));
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        EXPECT_NE(links.GetHyperlinkAt(i)->GetRecordID(), -1);
    }
    const int32_t deletedId = links.GetHyperlinkAt(2)->GetRecordID();
    links.GetHyperlinkAt(2)->SetDeleted();
    links.GetHyperlinkAt(3)->SetTimesUsed(5);
    ASSERT_TRUE(m_db.SaveDefectHyperlinks(&links));
    ASSERT_EQ(links.GetCount(), 2U);

    const int32_t firstId = links.GetHyperlinkAt(1)->GetRecordID();
    const int32_t changedId = links.GetHyperlinkAt(2)->GetRecordID();
    auto single = MakeLink(9);
    single->SetRecordID(firstId);
    ASSERT_TRUE(m_db.SaveDefectHyperlink(single.get()));

    CDefectHyperlinkList read;
    ASSERT_TRUE(m_db.ReadDefectHyperlinks(&read));
    ASSERT_EQ(read.GetCount(), 2U);
    EXPECT_EQ(read.FindByRecordId(deletedId), nullptr);
    auto* first = static_cast<CDefectHyperlink*>(read.FindByRecordId(firstId));
    auto* changed = static_cast<CDefectHyperlink*>(read.FindByRecordId(changedId));
    ASSERT_TRUE(first != nullptr && changed != nullptr);
    EXPECT_EQ(first->GetDefectId(), 9);
    EXPECT_EQ(changed->GetTimesUsed(), 5);
}

TEST_P(HyperlinkAuditTest, ANewLinkInASavedListGetsItsRowWithAKeyTail) {
    CDefectHyperlinkList links;
    links.AddItem(AddLink(1).release());
    links.AddItem(MakeLink(7).release());
    ASSERT_TRUE(m_db.SaveDefectHyperlinks(&links));
    const CDefectHyperlink* added = links.GetHyperlinkAt(2);
    ASSERT_NE(added->GetRecordID(), -1);
    EXPECT_EQ(added->GetKeyTail().GetLength(), kHyperlinkKeyTailLength);

    CDefectHyperlinkList read;
    ASSERT_TRUE(m_db.ReadDefectHyperlinks(&read));
    ASSERT_EQ(read.GetCount(), 2U);
    const auto* stored = static_cast<CDefectHyperlink*>(read.FindByRecordId(added->GetRecordID()));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetDefectId(), 7);
    EXPECT_STREQ(stored->GetKeyTail().GetText(), added->GetKeyTail().GetText());
}

TEST_P(HyperlinkAuditTest, DeletingALinkRefusesAnInvalidId) {
    CDefectHyperlinkList links;
    links.AddItem(AddLink(1).release());
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteHyperlinkRecord(-1));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 Unable to delete hyperlink object because "
                                                    "record ID is invalid."});
    EXPECT_TRUE(m_db.DeleteHyperlinkRecord(links.GetHyperlinkAt(1)->GetRecordID()));
    CDefectHyperlinkList read;
    ASSERT_TRUE(m_db.ReadDefectHyperlinks(&read));
    EXPECT_EQ(read.GetCount(), 0U);
}

TEST_P(HyperlinkAuditTest, AuditEntriesGetTheirNewRecordIds) {
    CAuditEvent first;
    CAuditEvent second;
    int32_t firstId = -1;
    int32_t secondId = -1;
    ASSERT_TRUE(m_db.SaveAuditLogEvent(&first, firstId));
    ASSERT_TRUE(m_db.SaveAuditLogEvent(&second, secondId));
    EXPECT_EQ(firstId, 1);
    EXPECT_EQ(secondId, 2);
}

TEST(HyperlinkAuditNoConnectionTest, AnAuditEntryWithoutAConnectionGetsNoId) {
    NBTestNimbraDatabase db;
    CAuditEvent event;
    int32_t recordId = 5;
    nb_log_test::LogCapture log;
    EXPECT_FALSE(db.SaveAuditLogEvent(&event, recordId));
    EXPECT_EQ(recordId, -1);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "2 Unable to save an Audit Log record because unable to get a connection from the "
              "connection pool.");
}

NB_BOTH_BACK_ENDS(HyperlinkAuditTest);

}  // namespace
}  // namespace nb_hyperlink_audit_test
