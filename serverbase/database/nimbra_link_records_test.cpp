// Link definitions with their behaviours, and links with their items and
// history, on either back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "serverbase/codebase/cb_workflow_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_records_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/rdbms/qt_workflow_tables.h"

namespace nb_link_records_test {
namespace {

using nb_nimbra_test::MakeProject;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestProject;

// The link whose history rows cannot be read; -1 for none.
int32_t g_unreadableHistoryLink = -1;

template <class Table>
class CUnreadableHistory : public Table {
public:
    bool ReadCurrentRecord(CItemWithDBRecordId* record) override {
        auto* entry = dynamic_cast<CLinkHistoryItem*>(record);
        return Table::ReadCurrentRecord(record) &&
               (entry == nullptr || entry->GetLinkId() != g_unreadableHistoryLink);
    }
};

class TestDatabase : public nb_nimbra_test::NBTestNimbraDatabase {
public:
    using CNimbraDatabase::m_LinkDefinitionTblMgr;
    using CNimbraDatabase::m_LinkHistoryTblMgr;
    using CNimbraDatabase::m_LinkItemTblMgr;
    using CNimbraDatabase::m_LinksTblMgr;
    using CNimbraDatabase::m_LinkWorkflowTblMgr;

    void CreateNativeTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateNativeTableObjects(conversionMode);
        GiveNativeTable<CUnreadableHistory<CCbDbTblLinkHistory>>(m_LinkHistoryTblMgr,
                                                                 conversionMode);
    }
    void CreateRDBMSTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateRDBMSTableObjects(conversionMode);
        GiveRDBMSTable<CUnreadableHistory<CQtDbTblLinkHistory>>(m_LinkHistoryTblMgr,
                                                                conversionMode);
    }
};

using nb_records_test::HasLine;
using nb_records_test::ProjectError;
using nb_records_test::Text;

std::unique_ptr<CLinkDefinition> MakeDefinition(const char* name,
                                                const std::vector<int32_t>& relations) {
    auto definition = std::make_unique<CLinkDefinition>();
    definition->SetName(CNBString(name));
    for (int32_t relation : relations) {
        definition->GetBehaviors().AddBehavior(
            std::make_unique<CLinkWorkflowBehavior>(relation, relation * 10));
    }
    return definition;
}

// A parent-child link of issue 10 over 11 and 12, with two history entries.
std::unique_ptr<CLink> MakeLink(int32_t definitionId, const char* comment) {
    auto link = std::make_unique<CLink>();
    link->SetDefinitionID(definitionId);
    link->SetParentChild(true);
    link->SetComment(comment);
    link->SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, 10));
    link->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, 11));
    link->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, 12));
    for (const char* info : {"created", "item added"}) {
        auto entry = std::make_unique<CLinkHistoryItem>();
        entry->SetInfo(info);
        link->AddHistoryItem(std::move(entry));
    }
    return link;
}

class LinkRecordsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        g_unreadableHistoryLink = -1;
        ASSERT_TRUE(m_project->Ok()) << ProjectError(*m_project);
        ASSERT_TRUE(m_project->Open(m_db));
        ASSERT_TRUE(m_db.GetDBConnection(m_holder));
    }
    void TearDown() override {
        g_unreadableHistoryLink = -1;
        m_holder.ReleaseDBConnection();
        NBTestProject::Close(m_db);
    }

    // "<relation> <type> <definition>" of every live LINKWRKFLW row.
    std::vector<std::string> StoredBehaviors() {
        std::vector<std::string> rows;
        CTblMgr& table = m_db.m_LinkWorkflowTblMgr;
        for (table.Top(); !table.Eof(); table.Skip(1)) {
            CLinkWorkflowBehavior behavior;
            if (!table.IsDeleted() && table.ReadCurrentRecord(&behavior)) {
                rows.push_back(std::to_string(behavior.GetRelation()) + " " +
                               std::to_string(behavior.GetType()) + " " +
                               std::to_string(behavior.GetLinkDefinitionID()));
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::unique_ptr<NBTestProject> m_project = MakeProject(GetParam());
    TestDatabase m_db;
    CDBConnectionSmartPtr m_holder;
};

TEST_P(LinkRecordsTest, DefinitionsReadBackWithTheirBehavioursAndADeleteLeavesTheLinks) {
    CLinkDefinitionList list;
    ASSERT_TRUE(list.AddItem(MakeDefinition("Related", {3}).release()));
    ASSERT_TRUE(list.AddItem(MakeDefinition("Parent/Child", {1, 2}).release()));
    ASSERT_TRUE(m_db.SaveLinkDefinitionList(&list));
    const int32_t related = list.GetDefinitionAt(1)->GetRecordID();
    const int32_t parentChild = list.GetDefinitionAt(2)->GetRecordID();
    ASSERT_GE(related, 2001);
    const std::string r = std::to_string(related);
    const std::string p = std::to_string(parentChild);
    EXPECT_EQ(StoredBehaviors(), (std::vector<std::string>{"1 10 " + p, "2 20 " + p, "3 30 " + r}));

    CLinkDefinitionList read;
    ASSERT_TRUE(m_db.ReadAllLinkDefinitionsIntoList(&read));
    ASSERT_EQ(read.GetCount(), 2u);
    const CLinkDefinition* stored = read.FindDefinition(parentChild);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Text(stored->GetName()), "Parent/Child");
    EXPECT_EQ(stored->GetBehaviors().GetList(1)->GetEntryCount(), 1);
    EXPECT_EQ(stored->GetBehaviors().GetList(2)->GetEntryCount(), 1);
    EXPECT_EQ(stored->GetBehaviors().GetList(3)->GetEntryCount(), 0);
    EXPECT_FALSE(m_db.ReadAllLinkDefinitionsIntoList(&read));  // not empty

    std::unique_ptr<CLink> link = MakeLink(parentChild, "uses it");
    ASSERT_NE(m_db.SaveLinkRecord(link.get()), -1);
    list.GetDefinitionAt(2)->SetDeleted();
    ASSERT_TRUE(m_db.SaveLinkDefinitionList(&list));
    EXPECT_EQ(StoredBehaviors(), (std::vector<std::string>{"3 30 " + r}));
    EXPECT_EQ(m_db.m_LinkDefinitionTblMgr.GetUndeletedRecordCount(), 1);
    bool found = false;
    ASSERT_TRUE(m_db.m_LinksTblMgr.SeekByRecordID(link->GetRecordID(), found));
    EXPECT_TRUE(found);
}

TEST_P(LinkRecordsTest, ALinkSavedTwiceKeepsOneHistoryRowAnEntryAndReadsBackItsParent) {
    std::unique_ptr<CLink> link = MakeLink(2001, "twice");
    const int32_t id = m_db.SaveLinkRecord(link.get());
    ASSERT_NE(id, -1);
    EXPECT_EQ(link->GetParent()->GetLinkId(), id);
    auto entry = std::make_unique<CLinkHistoryItem>();
    entry->SetInfo("reordered");
    link->AddHistoryItem(std::move(entry));
    link->GetChildren().GetLinkedItemAt(1)->SetDeleted();
    ASSERT_EQ(m_db.SaveLinkRecord(link.get()), id);
    EXPECT_EQ(m_db.m_LinkHistoryTblMgr.GetUndeletedRecordCount(), 3);
    EXPECT_EQ(m_db.m_LinkItemTblMgr.GetUndeletedRecordCount(), 2);
    EXPECT_EQ(link->GetChildren().GetCount(), 1u);

    CLinkManager manager;
    ASSERT_TRUE(m_db.ReadLinkManager(&manager));
    const CLink* stored = manager.FindLink(id);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->GetParent(), nullptr);
    EXPECT_EQ(stored->GetParent()->GetItemID(), 10);
    ASSERT_EQ(stored->GetChildren().GetCount(), 1u);
    EXPECT_EQ(stored->GetChildren().GetLinkedItemAt(1)->GetItemID(), 12);
    ASSERT_EQ(stored->GetHistory().GetCount(), 3u);
    EXPECT_EQ(Text(stored->GetHistory().GetHistoryItemAt(3)->GetInfo()), "reordered");
    EXPECT_EQ(Text(stored->GetComment()), "twice");
}

TEST_P(LinkRecordsTest, ALinkWithUnreadableHistoryIsLeftOutWithAWarningNamingItsComment) {
    std::unique_ptr<CLink> kept = MakeLink(2001, "kept");
    std::unique_ptr<CLink> broken = MakeLink(2001, "broken one");
    ASSERT_NE(m_db.SaveLinkRecord(kept.get()), -1);
    ASSERT_NE(m_db.SaveLinkRecord(broken.get()), -1);
    g_unreadableHistoryLink = broken->GetRecordID();

    nb_log_test::LogCapture log;
    CLinkManager manager;
    ASSERT_TRUE(m_db.ReadLinkManager(&manager));
    EXPECT_EQ(manager.GetLinkCount(), 1);
    EXPECT_NE(manager.FindLink(kept->GetRecordID()), nullptr);
    EXPECT_TRUE(HasLine(log.Lines(), "3 reading a link history object failed.broken one"));
    EXPECT_FALSE(m_db.ReadLinkManager(&manager));  // not empty
}

TEST_P(LinkRecordsTest, DeletingALinkRemovesItsItemsAndHistoryAndRefusesNoId) {
    std::unique_ptr<CLink> doomed = MakeLink(2001, "doomed");
    std::unique_ptr<CLink> other = MakeLink(2001, "other");
    ASSERT_NE(m_db.SaveLinkRecord(doomed.get()), -1);
    ASSERT_NE(m_db.SaveLinkRecord(other.get()), -1);
    ASSERT_TRUE(m_db.DeleteLinkRecord(doomed->GetRecordID()));
    EXPECT_EQ(m_db.m_LinksTblMgr.GetUndeletedRecordCount(), 1);
    EXPECT_EQ(m_db.m_LinkItemTblMgr.GetUndeletedRecordCount(), 3);
    EXPECT_EQ(m_db.m_LinkHistoryTblMgr.GetUndeletedRecordCount(), 2);

    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.DeleteLinkRecord(-1));
    EXPECT_TRUE(
        HasLine(log.Lines(), "2 Unable to delete link record because record ID is invalid."));
    CLinkList links;
    ASSERT_TRUE(links.AddItem(MakeLink(2001, "listed").release()));
    EXPECT_TRUE(m_db.SaveLinkList(&links));
    EXPECT_EQ(m_db.m_LinksTblMgr.GetUndeletedRecordCount(), 2);
}

NB_BOTH_BACK_ENDS(LinkRecordsTest);

}  // namespace
}  // namespace nb_link_records_test
