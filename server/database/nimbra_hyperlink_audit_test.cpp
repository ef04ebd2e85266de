/*
 * Checks how the project database stores defect hyperlinks and audit log entries, using a real
 * native project in a temporary folder. The link tests write through m_db and then read back into
 * a fresh list, so they compare what the table holds and not the objects just saved. Two of them
 * also capture the log to pin down the wording of a failure or refusal. The last test does without
 * the fixture, so its database has no connection.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/items/audit_event.h"
#include "model/items/defect_hyperlink.h"
#include "server/database/nimbra_database.h"
#include "server/database/nimbra_test_support.h"

namespace nb_hyperlink_audit_test {
namespace {

using nb_nimbra_test::NBNativeProject;
using nb_nimbra_test::NBTestNimbraDatabase;

class HyperlinkAuditTest : public ::testing::Test {
protected:
    // Ok() comes first because Open needs a project whose tables were built. A fatal failure here
    // skips the test body.
    void SetUp() override { ASSERT_TRUE(m_project.Ok() && m_project.Open(m_db)); }

    std::unique_ptr<CDefectHyperlink> MakeLink(int32_t defectId) {
        auto link = std::make_unique<CDefectHyperlink>();
        link->SetUserId(4);
        link->SetDefectId(defectId);
        return link;
    }

    // Declared before m_db and so destroyed after it: the project outlasts the database opened on
    // it.
    NBNativeProject m_project;
    NBTestNimbraDatabase m_db;
};

TEST_F(HyperlinkAuditTest, AnAddedLinkKeepsOnlyTheTokenTailAndNeverLogsTheToken) {
    nb_log_test::LogCapture log;
    auto link = MakeLink(12);
    CNBString key;
    ASSERT_TRUE(m_db.AddHyperlinkRecord(link.get(), 1, key));
    // Copied out now, since the failed add further down empties key while the token is still
    // needed to search the log.
    const std::string token = key.GetText();
    // Guards the substr calls below: with a shorter token the unsigned subtraction would wrap
    // around.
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
    // Changes the last character whatever it was: an 'A' becomes 'B', anything else becomes 'A'.
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(stored->MatchesToken(forged.c_str()));

    // A failed add gives no token and logs only the table's sentence.
    m_db.m_HyperlinkTblMgr.CloseTable();
    EXPECT_FALSE(m_db.AddHyperlinkRecord(link.get(), 1, key));
    EXPECT_STREQ(key.GetText(), "");
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(token.substr(token.size() - kHyperlinkKeyTailLength)),
                  std::string::npos);
    }
    // The capture began before the first add, so finding the failure on the front line also shows
    // that the successful add logged nothing.
    EXPECT_EQ(lines.front().rfind("2 Unable to save hyperlinks because ", 0), 0U) << lines.front();
}

TEST_F(HyperlinkAuditTest, SavingAListWritesNewAndChangedLinksAndDropsDeletedOnes) {
    CDefectHyperlinkList links;
    for (int32_t defect : {1, 2, 3}) {
        links.AddItem(MakeLink(defect).release());
    }
    ASSERT_TRUE(m_db.SaveDefectHyperlinks(&links));
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        EXPECT_NE(links.GetHyperlinkAt(i)->GetRecordID(), -1);
    }
    // Taken before the second save, which removes this link from the list.
    const int32_t deletedId = links.GetHyperlinkAt(2)->GetRecordID();
    links.GetHyperlinkAt(2)->SetDeleted();
    links.GetHyperlinkAt(3)->SetTimesUsed(5);
    ASSERT_TRUE(m_db.SaveDefectHyperlinks(&links));
    ASSERT_EQ(links.GetCount(), 2U);

    const int32_t firstId = links.GetHyperlinkAt(1)->GetRecordID();
    // With the deleted link gone, the former third link sits at position 2. It is the one whose
    // use count was set to 5.
    const int32_t changedId = links.GetHyperlinkAt(2)->GetRecordID();
    auto single = MakeLink(9);
    // Borrowing the first link's record ID makes the save replace that row and not add one: its
    // defect goes from 1 to 9 and the count stays 2.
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

TEST_F(HyperlinkAuditTest, DeletingALinkRefusesAnInvalidId) {
    CDefectHyperlinkList links;
    links.AddItem(MakeLink(1).release());
    ASSERT_TRUE(m_db.SaveDefectHyperlinks(&links));
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteHyperlinkRecord(-1));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 Unable to delete hyperlink object because "
                                                    "record ID is invalid."});
    EXPECT_TRUE(m_db.DeleteHyperlinkRecord(links.GetHyperlinkAt(1)->GetRecordID()));
    CDefectHyperlinkList read;
    ASSERT_TRUE(m_db.ReadDefectHyperlinks(&read));
    EXPECT_EQ(read.GetCount(), 0U);
}

TEST_F(HyperlinkAuditTest, AuditEntriesGetTheirNewRecordIds) {
    CAuditEvent first;
    CAuditEvent second;
    // Both start at -1, so the 1 and 2 expected below must have been written by the saves.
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
    // Starts at 5 so that the -1 can only come from the failed save.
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

}  // namespace
}  // namespace nb_hyperlink_audit_test
