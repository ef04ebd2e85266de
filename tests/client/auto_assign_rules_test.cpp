// Auto-assignment rules against both servers as make run starts them,
// offscreen: A sets the default action of the "Open (Re-Opened)" state's rules to
// assign B with the "Assign" event, through the rule list dialog the
// trigger selection opens and the document's edit session; an issue of B's
// that enters the state then shows B as assigned, in B's list too.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/rules/auto_assign_action_controls.h"
#include "client/config/rules/config_auto_assign_rules_dlg.h"
#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_list_window.h"
#include "client/issues/event_dlg.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "messages/lists/record_list_messages.h"
#include "model/defects/defect.h"
#include "model/reports/record_list.h"
#include "model/rules/auto_assign_rule.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_auto_assign_rules_test {

using List = ConfigAutoAssignRulesDlg;

// Replaces an entry in the program-wide table of dialogs, so the fixture keeps a copy of the table
// and puts it back after each test.
class AutoAssignRulesTest : public NBTwoClientWindowSuite {
protected:
    AutoAssignRulesTest() : NBTwoClientWindowSuite("autoasg") {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // Copied after the base class has set up, so whatever that placed in the table is part of
        // what comes back.
        m_entries = NBGetDialogEntries();
    }
    void TearDown() override {
        // The replaced entry captures local variables of the test by reference. They are gone once
        // the test body ends, so the entry must not stay in the table.
        NBGetDialogEntries() = m_entries;
        NBTwoClientWindowSuite::TearDown();
    }

    // The active state of the name and the active event of the name in A's
    // workflow; 0 when missing.
    int32_t StateNamed(const char* name) {
        const CWorkflow* workflow = Doc().GetLookup()->GetWorkflow();
        // The list counts from 1. The null check in the condition means that a missing workflow
        // gives 0 without a record being read.
        for (uint32_t i = 1; workflow != nullptr && i <= workflow->GetStateList()->GetCount();
             ++i) {
            const auto* state = workflow->GetStateList()->GetRecordAt<CStateDefinition>(i);
            // Inactive states are skipped even when the name fits, so a retired state cannot hide
            // an active one of the same name.
            if (state->IsActive() && state->GetName().CompareString(name, false) == 0) {
                return state->GetRecordID();
            }
        }
        return 0;
    }
    // Returns the record itself, as the test needs the event's id as well as its order and name.
    // The pointer refers to the workflow's own record, not to a copy.
    const CEventDefinition* EventNamed(const char* name) {
        const CWorkflow* workflow = Doc().GetLookup()->GetWorkflow();
        for (uint32_t i = 1; workflow != nullptr && i <= workflow->GetEventList()->GetCount();
             ++i) {
            const auto* event = workflow->GetEventList()->GetRecordAt<CEventDefinition>(i);
            if (event->IsActive() && event->GetName().CompareString(name, false) == 0) {
                return event;
            }
        }
        return nullptr;
    }
    // B's issue list row value of the id, -1 when B does not list it.
    int32_t BRowValue(int32_t id) {
        // Sent over B's connection, so the rows are those the server gives B, independent of what
        // A's client holds.
        CNBRequestGetRecordList list;
        list.m_nListKind = kItemKindDefect;
        std::unique_ptr<CNBRequest> answer;
        m_b.Send(list, answer);
        auto* received = dynamic_cast<CNBRequestGetRecordListResp*>(answer.get());
        const CNBRecordList* records = received != nullptr ? received->GetRecordList() : nullptr;
        for (int32_t row = 1; records != nullptr && row <= records->GetRowCount(); ++row) {
            int32_t rowId = 0;
            int32_t value = 0;
            // Only the row's id and value are wanted, so the other outputs are passed as null.
            records->GetRowInfo(row, &rowId, &value, nullptr, nullptr, nullptr);
            if (rowId == id) {
                return value;
            }
        }
        return -1;
    }

    int32_t UserIdByLogin(const std::string& login) {
        const auto* users = dynamic_cast<const CUserBaseList*>(
            Doc().GetLookup()->GetListInSlot(CNBLookup::kListUsers));
        // A failed cast leaves the list null, and that leads to the same -1 as an unknown login.
        // The test's check for an id above 0 covers both.
        const CUserBase* user =
            users != nullptr ? users->FindUserByLoginName(login.c_str()) : nullptr;
        return user != nullptr ? user->GetRecordID() : -1;
    }

    CNBDialogEntries m_entries;
};

TEST_F(AutoAssignRulesTest, ADefaultActionAssignsTheIssueThatEntersTheState) {
    // Closed and re-opened: the issue enters "Open (Re-Opened)".
    const int32_t reopened = StateNamed("Open (Re-Opened)");
    const CEventDefinition* assign = EventNamed("Assign");
    const CEventDefinition* close = EventNamed("Force Close");
    const CEventDefinition* reopen = EventNamed("Re-Open");
    ASSERT_NE(reopened, 0);
    ASSERT_NE(assign, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(reopen, nullptr);
    const int32_t assignEvent = assign->GetRecordID();
    const int32_t userB = UserIdByLogin(m_strLogin);
    ASSERT_GT(userB, 0);

    // Where the trigger selection would open it: the state's list, made
    // when the manager has none, added after OK.
    int32_t shown = -1;
    // EditAutoAssignRules() reaches the rule list through this entry. If it is never called, shown
    // stays -1 and the assertion after the call fails.
    NBGetDialogEntries().m_configRulesMainDlg = [&](CDBDoc& document,
                                                    CFilterRulesManager& manager) {
        // A cast to a reference throws when the manager is of another kind, so there is no null to
        // check.
        auto& rules = dynamic_cast<CAutoAssignRulesManager&>(manager);
        std::unique_ptr<CAutoAssignRuleList> made;
        CAutoAssignRuleList* list = rules.FindAutoAssignRuleList(kRuleTypeStateChange, reopened);
        if (list == nullptr) {
            // The new list belongs to made, and list merely points at it. Unless the dialog ends
            // with OK, it is destroyed when this function returns.
            made = std::make_unique<CAutoAssignRuleList>(kRuleTypeStateChange, reopened);
            made->InitDefaultRule();
            list = made.get();
        }
        CNBScriptedModalRunner runner;
        // Queued before DoModal(), which does not return until the dialog is closed; the steps run
        // inside that call.
        runner.Queue([&](QDialog& dialog) {
            CAutoAssignActionControls& c = static_cast<List&>(dialog).GetDefaultControls();
            // click() toggles the box, so it is pressed only when checked. Pressing it unchecked
            // would switch "unassigned" on.
            if (c.GetUnassigned()->isChecked()) {
                c.GetUnassigned()->click();
            }
            c.GetListedCheck()->setChecked(true);
            c.GetListed()->SetItemCheck(userB, true);
            c.GetAssignEvent()->SelectId(assignEvent);
            qobject_cast<QAbstractButton*>(NBFindControl(&dialog, kIdOk))->click();
        });
        List dialog;
        dialog.Init(list, &document, kConfigModeEdit, &manager);
        shown = dialog.DoModal();
        EXPECT_EQ(runner.LeftOpen(), 0);
        // made is null when the manager already had a list for this state. That list was edited in
        // place and must not be added a second time.
        if (shown == kIdOk && made != nullptr) {
            manager.AddRuleList(std::move(made));
        }
        return shown == kIdOk;
    };
    Doc().EditAutoAssignRules();
    ASSERT_EQ(shown, kIdOk);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();

    const int32_t id = AddIssue("Auto-assigned when re-opened");
    ASSERT_GT(id, 0);
    // The starting point: without it, an issue that was assigned from the beginning would pass the
    // final check too.
    EXPECT_FALSE(Stored(id)->IsAssignedToUser(userB));
    CAdvDynamicArray ids(4);
    ids.AppendItem(static_cast<ListValue>(id));
    // The order matters, since the issue has to be closed before it can enter the re-opened state.
    // Each event brings its own dialog and so gets its own runner.
    for (const CEventDefinition* event : {close, reopen}) {
        CNBScriptedModalRunner runner;
        runner.Queue([](QDialog& dialog) {
            // The event's required pop-ups (a resolution) take their first value.
            for (auto* menu : dialog.findChildren<CNBDropdownDataMenu*>()) {
                // Touches only menus that are enabled, have nothing chosen and offer more than one
                // entry. Choices the dialog has already filled in stay as they are.
                if (menu->isEnabled() && menu->GetSelectedId() <= 0 && menu->count() > 1) {
                    menu->setCurrentIndex(1);
                }
            }
            qobject_cast<QAbstractButton*>(NBFindControl(&dialog, kIdEventOk))->click();
        });
        // The command is numbered by the event's order and not by its record id: an event of order
        // 3 is kDefectEventCommandFirst + 3.
        EXPECT_TRUE(NBEnterEventOnIssues(Doc(), nullptr, ids,
                                         kDefectEventCommandFirst + event->GetOrder(), 0))
            << event->GetName().GetText();
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();
    }
    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetCurrentState(), reopened);
    // The server holds the saved default action.
    {
        // The lock is declared outside the call so that it lasts through the checks and the save
        // below. It ends with this block.
        std::unique_ptr<CRecordLock> lock;
        CNBString text;
        auto saved = Doc().EditAutoAssignRulesManager(&lock, text);
        ASSERT_NE(saved, nullptr) << text.GetText();
        CAutoAssignRuleList* list = saved->FindAutoAssignRuleList(kRuleTypeStateChange, reopened);
        ASSERT_NE(list, nullptr);
        const CRuleAction* action =
            list->GetDefaultRule().GetActions().FindByType(kRuleTargetListedUsers);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetUserIds().GetCount(), 1u);
        EXPECT_EQ(list->GetDefaultRule().GetEventId(), assignEvent);
        // Back to unassigned, for the other tests on this server.
        list->GetDefaultRule().DeleteAllActions();
        // Follows the deletion on purpose. The other way round, whatever this call sets up among
        // the actions would be deleted again.
        list->InitDefaultRule();
        list->GetDefaultRule().SetEventId(0);
        EXPECT_TRUE(Doc().SaveCancelAutoAssignRulesManager(saved.get(), text, true))
            << text.GetText();
    }
    // stored was read before the rule was put back, so it shows the issue as the two events left
    // it.
    EXPECT_TRUE(stored->IsAssignedToUser(userB));
    EXPECT_EQ(BRowValue(id) & kIssueRowAssigned, kIssueRowAssigned) << "B's list";
}

}  // namespace nb_auto_assign_rules_test
