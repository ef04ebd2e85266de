// An event on many issues against both servers as make run starts them.
// With a field relationship from the issues' priority to a field of the
// event, issues whose priorities have different rules make the server
// answer the conflict, which names the field, opens no event dialog and
// enters nothing; issues that agree open the dialog. The save goes to the
// issues the list holds selected when the dialog closes.
#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/event_dlg.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_issue_event_relations_test {

constexpr int32_t kPriorityField = 5;

class IssueEventRelationsTest : public NBTwoClientWindowSuite {
protected:
    IssueEventRelationsTest() : NBTwoClientWindowSuite("evrel") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }

    void TearDown() override {
        // The project is shared by the tests that follow.
        if (m_nAdded > 0) {
            std::unique_ptr<CRecordLock> lock;
            std::unique_ptr<CRelationalFieldRecordList> relations =
                Doc().GetFieldRelationships(&lock);
            if (relations != nullptr) {
                for (ArrayIndexT i = m_nAdded; i <= relations->GetCount(); ++i) {
                    relations->GetAt(i)->SetDeleted();
                }
                EXPECT_TRUE(Doc().SaveFieldRelationships(*relations));
            }
        }
        NBTwoClientWindowSuite::TearDown();
    }

    // B gives the issue the priority.
    void SetPriority(int32_t id, int32_t priority) {
        std::unique_ptr<CNBRequest> answer;
        const CNBRequestGetItemToZazizResp* record = m_b.FetchIssue(id, true, answer);
        ASSERT_NE(record, nullptr) << m_b.Failure();
        std::unique_ptr<CDefect> changed =
            static_cast<const CDefect&>(*record->m_item.Get()).CreateCopy();
        changed->SetPriorityID(priority);
        ASSERT_TRUE(m_b.SaveRecord(kItemKindDefect, std::move(changed)) && m_b.Unlock(id))
            << m_b.Failure();
    }

    // An active informational event (no state or link stands in its way)
    // and one of its fields; the event's command.
    int32_t EventWithField(int32_t& fieldKey) {
        const CEventDefinitionList* events = Doc().GetWorkflow()->GetEventList();
        for (uint32_t i = 1; i <= events->GetCount(); ++i) {
            const CEventDefinition* event = events->GetAt(static_cast<int32_t>(i));
            if (!event->IsActive() || event->IsDeleted() || !event->IsInformational()) {
                continue;
            }
            for (const int32_t field : {kEventFieldReleaseVersion, kEventFieldNotes}) {
                const int32_t key = MakeFieldKey(event->GetRecordID(), field);
                if (Doc().GetLookup()->FindFieldDefinitionByKey(kRecordKindDefect, key) !=
                    nullptr) {
                    fieldKey = key;
                    return kDefectEventCommandFirst + event->GetOrder();
                }
            }
        }
        return 0;
    }

    int32_t EventCount(int32_t id) {
        std::unique_ptr<CDefect> stored = Stored(id);
        return stored != nullptr ? stored->GetEventCount() : -1;
    }

    // The relationship's place in the project's list; 0 until it is added.
    ArrayIndexT m_nAdded = 0;
};

TEST_F(IssueEventRelationsTest, AConflictNamesTheFieldAndEntersNothing) {
    const std::vector<int32_t> ids = {AddIssue("Related event a"), AddIssue("Related event b"),
                                      AddIssue("Related event c")};
    for (const int32_t id : ids) {
        ASSERT_NE(id, 0);
    }
    CNBDropdownData priorities;
    Doc().GetLookup()->FillFieldValueDropdown(priorities, kPriorityField, false);
    ASSERT_GE(priorities.GetCount(), 1) << "the project has no priorities";
    const int32_t priority = priorities.GetItemId(1);
    // The first has the priority whose rule takes a value away; the others
    // have none.
    SetPriority(ids[0], priority);
    SetPriority(ids[1], 0);
    SetPriority(ids[2], 0);
    int32_t child = 0;
    const int32_t command = EventWithField(child);
    ASSERT_NE(command, 0) << "the project's workflow has no informational event with fields";

    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CRelationalFieldRecordList> relations = Doc().GetFieldRelationships(&lock);
    ASSERT_NE(relations, nullptr);
    auto relation = std::make_unique<CRelationalFieldRecord>(kPriorityField, child);
    relation->SetRecordID(-1);
    relation->EnsureRuleForParentItem(priority);
    relation->FindRuleForParentItem(priority)->AddChild(1);
    relations->Append(std::move(relation));
    m_nAdded = relations->GetCount();
    ASSERT_TRUE(Doc().SaveFieldRelationships(*relations))
        << testing::PrintToString(m_client->m_boxes.Texts());
    // A fresh lookup knows the relationship.
    ASSERT_TRUE(m_client->CloseProject());
    ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
        << m_client->Failure();
    const std::vector<int32_t> before = {EventCount(ids[0]), EventCount(ids[1]),
                                         EventCount(ids[2])};

    m_client->m_boxes.Clear();
    {
        CNBScriptedModalRunner runner;
        CAdvDynamicArray selected(4);
        for (const int32_t id : ids) {
            selected.AppendItem(static_cast<ListValue>(id));
        }
        EXPECT_FALSE(NBEnterEventOnIssues(Doc(), nullptr, selected, command, 0));
        EXPECT_TRUE(runner.Titles().empty()) << "no event dialog";
    }
    const std::vector<std::string> boxes = m_client->m_boxes.Texts();
    ASSERT_EQ(boxes.size(), 1U) << testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("field relationship conflict for this event"), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("Conflicting Fields:\n\nPriority\n"), std::string::npos) << boxes[0];
    EXPECT_EQ((std::vector<int32_t>{EventCount(ids[0]), EventCount(ids[1]), EventCount(ids[2])}),
              before);

    // Issues that agree get the dialog; its Cancel enters nothing.
    m_client->m_boxes.Clear();
    {
        CNBScriptedModalRunner runner;
        CAdvDynamicArray agreeing(4);
        agreeing.AppendItem(static_cast<ListValue>(ids[1]));
        agreeing.AppendItem(static_cast<ListValue>(ids[2]));
        EXPECT_FALSE(NBEnterEventOnIssues(Doc(), nullptr, agreeing, command, 0));
        EXPECT_EQ(runner.Titles().size(), 1U);
    }
    EXPECT_TRUE(m_client->m_boxes.Texts().empty())
        << testing::PrintToString(m_client->m_boxes.Texts());
    EXPECT_EQ(EventCount(ids[1]), before[1]);
}

// Change lists may take rows away while the dialog is open: the save goes
// to the ids selected when it closes (-1 skipped), and to none when none is.
TEST_F(IssueEventRelationsTest, TheSaveGoesToTheIssuesSelectedWhenTheDialogCloses) {
    const int32_t first = AddIssue("Selected before");
    const int32_t second = AddIssue("Selected after");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    int32_t field = 0;
    const int32_t command = EventWithField(field);
    ASSERT_NE(command, 0);
    CAdvDynamicArray both(4);
    both.AppendItem(static_cast<ListValue>(first));
    both.AppendItem(static_cast<ListValue>(second));
    struct Case {
        const char* name;
        std::vector<int32_t> again;
        bool entered;
        int32_t firstAdded;
        int32_t secondAdded;
    };
    const Case cases[] = {
        {"only the second is left", {second, -1}, true, 0, 1},
        {"none is left", {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t firstBefore = EventCount(first);
        const int32_t secondBefore = EventCount(second);
        CNBScriptedModalRunner runner;
        runner.Queue([](QDialog& dialog) {
            qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdEventOk))->click();
        });
        EXPECT_EQ(NBEnterEventOnIssues(
                      Doc(), nullptr, both, command, 0,
                      [&c](CAdvDynamicArray& ids) {
                          for (const int32_t id : c.again) {
                              ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
                          }
                      }),
                  c.entered);
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_EQ(EventCount(first), firstBefore + c.firstAdded);
        EXPECT_EQ(EventCount(second), secondBefore + c.secondAdded);
    }
}

}  // namespace nb_issue_event_relations_test
