// The event definition editor on the workflow the issue server hands out,
// against both servers as make run starts them, offscreen: an event added
// with its options, toolbar icon and quick link is saved and a second
// client, logged on afresh, reads it back byte for byte with the fields the
// options asked for; then renamed, its icon removed, it reaches the second
// client under the new name without it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabBar>

#include <functional>
#include <memory>
#include <string>

#include "client/config/config_dialog.h"
#include "client/config/workflow/edit_event_definition_dlg.h"
#include "client/config/workflow/event_icon_test_support.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"
#include "messages/workflow/workflow_messages.h"
#include "model/fields/field_definition.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/server/record_road_client.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_event_definition_editor_test {

using nb_record_road_client::CClient;
using Dlg = CEditEventDefinitionDlg;
using Details = CEditEventDefinitionDetailsPage;
using Custom = CEditEventDefinitionCustomPage;

// The process's dialog table, empty for the test and put back after it.
class CWorkflowEntryScope {
public:
    // The initializer copies the table before the body clears it; the other order would save an
    // empty table and lose the process's entries.
    CWorkflowEntryScope() : m_saved(NBGetDialogEntries()) {
        NBGetDialogEntries() = CNBDialogEntries();
    }
    // Restoring in the destructor also covers a scope left early.
    ~CWorkflowEntryScope() { NBGetDialogEntries() = m_saved; }
    // Access goes to the live table, not to the saved copy, so an entry assigned through the scope
    // takes effect at once.
    CNBDialogEntries* operator->() { return &NBGetDialogEntries(); }

private:
    CNBDialogEntries m_saved;
};

void ClickControl(QWidget* parent, int32_t id) {
    // Casting to QAbstractButton lets one helper serve push buttons, check boxes and radio buttons
    // alike. Whether the button is enabled is not checked, and Qt ignores a click on a disabled
    // one.
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(parent, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

void TypeInto(QWidget* parent, int32_t id, const char* text) {
    auto* edit = qobject_cast<CNBEdit*>(NBFindControl(parent, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    // Selecting everything and pressing Delete empties the field first, so a rename replaces the
    // old name instead of adding to it. Real key events also run the edit's own key handling,
    // which setting the text directly would bypass.
    edit->selectAll();
    nb_widget_input::KeyClick(edit, Qt::Key_Delete);
    nb_widget_input::KeyClicks(edit, QString::fromLatin1(text));
}

std::string IconBytes(const CEventDefinition& event) {
    const CNBBitmap& icon = event.GetIcon();
    // The length comes from GetSize because bitmap data contains zero bytes, at which a plain C
    // string would stop. An event without icon data gives an empty string, which the check after
    // the icon's removal relies on.
    return icon.GetData() != nullptr ? std::string(reinterpret_cast<const char*>(icon.GetData()),
                                                   static_cast<size_t>(icon.GetSize()))
                                     : std::string();
}

// One administrator client does the editing and stays logged on for the whole test, while a
// separate user logs on just for each reading and off again. Keeping those sessions apart in time
// is what lets the second edit go through.
class EventDefinitionEditorTest : public NBRunHelperSuite {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", AdminPassword()))
            << m_client->Failure();
        // The witness's user, made now: while it is logged on the
        // administrator's workflow edit would not be exclusive.
        static int32_t s_nCount = 0;
        // Process ID and counter together keep login names distinct: process 4711 makes
        // witness4711-1 for its first test and witness4711-2 for the next, even if the server
        // still holds users from earlier tests.
        m_strLogin = "witness" + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
        const auto* me = dynamic_cast<const CUser*>(
            Doc().GetItem(kItemKindUser, Doc().GetUserID(), kItemModeView, nullptr));
        ASSERT_NE(me, nullptr);
        // The copy starts from the logged-on administrator, so settings not overwritten below are
        // taken from that account.
        std::unique_ptr<CUser> user = me->CreateCopy();
        // The copy would otherwise carry the administrator's own record ID; -1 marks it as a new
        // record.
        user->SetRecordID(-1);
        user->SetLoginName(m_strLogin.c_str());
        user->SetFirstName("Witness");
        user->SetLastName(m_strLogin.c_str());
        user->SetPassword("witness-pass");
        user->SetGlobal(true);
        user->SetActive(true);
        user->SetEnabled(true);
        // release() gives up the pointer, so the user must not be touched after this call.
        ASSERT_TRUE(Doc().SaveItem(kItemKindUser, user.release(), true, false, nullptr));
    }
    void TearDown() override {
        // The client goes before the base suite's teardown, while the servers it is connected to
        // are still the suite's to manage.
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    static const std::string& AdminPassword() { return Servers().GetAdminPassword(); }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    // The workflow dialog played by the editor on one event (none: a new
    // one); the document saves on kIdOk.
    void EditThroughTheDocument(const char* name, CNBScriptedModalRunner::Step step) {
        CWorkflowEntryScope entries;
        // This entry stands in for the workflow dialog when ConfigureWorkflow asks for it.
        // Capturing by reference is sound because the entry lives only as long as entries, which
        // ends with this function.
        entries->m_configWorkflowDlg = [&](CDBDoc& document, CDefectWorkflowEditObj& workflow,
                                           bool edit) {
            EXPECT_TRUE(edit);
            CEventDefinitionEditObj* event = nullptr;
            if (name != nullptr) {
                for (ArrayIndexT i = 1; i <= workflow.GetEventList()->GetCount(); ++i) {
                    auto* each = dynamic_cast<CEventDefinitionEditObj*>(
                        workflow.GetEventList()->GetAt(static_cast<int32_t>(i)));
                    // Deleted definitions can still be in the list under their old names, so they
                    // are skipped. If several live ones match, the last wins.
                    if (each != nullptr && !each->IsDeleted() && each->GetName() == name) {
                        event = each;
                    }
                }
                // This check does not stop the function: with no match, event stays null and the
                // dialog below opens in add mode, with the failure already recorded.
                EXPECT_NE(event, nullptr) << name;
            }
            // Queued before DoModal, which returns only once the step has closed the dialog.
            m_runner.Queue(step);
            Dlg dialog;
            dialog.Init(event != nullptr ? kConfigModeEdit : kConfigModeAdd, &workflow, &document,
                        event);
            // Only OK yields true; any other way of closing tells the document that the edit was
            // not confirmed.
            return dialog.DoModal() == kIdOk;
        };
        Doc().ConfigureWorkflow();
        // The streamed front() is evaluated only when the check fails, that is, when there is at
        // least one text, so an empty list is no problem.
        EXPECT_TRUE(m_client->m_boxes.Texts().empty()) << m_client->m_boxes.Texts().front();
    }

    // The stored event as a client logged on afresh reads it: the workflow
    // fetched to view, then given back.
    void ReadAsWitness(const std::string& name,
                       const std::function<void(const CEventDefinitionEditObj*)>& check) {
        // A new connection each time means the event has to come from the server and not from what
        // the editing client holds in memory.
        CClient witness;
        ASSERT_TRUE(witness.ConnectAndLogOn(Port(), m_strLogin, "witness-pass"))
            << witness.Failure();
        CNBRequestLoadEditWorkflow load;
        load.m_nRecordType = kItemKindDefect;
        load.m_bViewOnly = true;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(witness.Ask(load, answer, "workflow"));
        auto* loaded = dynamic_cast<CNBRequestLoadEditWorkflowResp*>(answer.get());
        ASSERT_NE(loaded, nullptr);
        // The workflow is taken out of the answer because the cancel request below reuses answer.
        // The event passed to check points into this object and is valid only during that call.
        std::unique_ptr<CDefectWorkflowEditObj> workflow = loaded->m_workflow.Release();
        ASSERT_NE(workflow, nullptr);
        const CEventDefinitionEditObj* found = nullptr;
        for (ArrayIndexT i = 1; i <= workflow->GetEventList()->GetCount(); ++i) {
            auto* each = dynamic_cast<const CEventDefinitionEditObj*>(
                workflow->GetEventList()->GetAt(static_cast<int32_t>(i)));
            if (each != nullptr && !each->IsDeleted() && name == each->GetName().GetText()) {
                found = each;
            }
        }
        // check is called even when nothing was found, with null, so it has to test for that
        // first. A fatal assertion inside it leaves only the callback, and the workflow is still
        // given back and the witness logged off.
        check(found);
        CNBRequestCancelEditWorkflow cancel;
        witness.Ask(cancel, answer, "give the workflow back");
        // Logging off is part of the job: a witness still logged on would keep the administrator's
        // next workflow edit from being exclusive.
        EXPECT_TRUE(witness.LogOff());
    }

    // Declared before m_client and so destroyed after it, since the client was given this folder's
    // path.
    NBTempFolder m_prefs;
    std::unique_ptr<CNBHeadlessClient> m_client;
    CNBScriptedModalRunner m_runner;
    CNBDesktopServicesRecorder m_desktop;
    std::string m_strLogin;
};

TEST_F(EventDefinitionEditorTest, AnAddedEventWithItsIconReachesASecondClientAndARenameFollows) {
    NBTempFolder files;
    const std::string icon = nb_event_icon_test::Bmp(16, -16);
    // The string written here is also the expected value later, so the icon has to pass through
    // dialog, server and second client unchanged.
    WriteWholeFile(files.Path("ship.bmp"), icon);
    m_desktop.QueueFileName(QString::fromStdString(files.Path("ship.bmp")));
    // The remainder keeps the name to nine characters at most: process 1234567 gives Ship34567.
    const std::string name = "Ship" + std::to_string(getpid() % 100000);
    EditThroughTheDocument(nullptr, [&](QDialog& dialog) {
        TypeInto(&dialog, Dlg::kIdName, name.c_str());
        TypeInto(&dialog, Dlg::kIdDescription, "Sent to the customer");
        // The cast is sound because the step is queued right before the editor's own Dlg is run.
        auto& editor = static_cast<Dlg&>(dialog);
        Details* details = editor.GetDetailsPage();
        auto* states = qobject_cast<CNBMultiSelectDropdownDataMenu*>(
            NBFindControl(details, Details::kIdResultingStates));
        ASSERT_NE(states, nullptr);
        // Entry 1 is checked next, so the menu needs at least two entries.
        ASSERT_GT(states->count(), 1);
        states->SetCheck(1, true);  // the first active state
        ClickControl(details, Details::kIdTimeTracking);
        ClickControl(details, Details::kIdTimeLast);
        ClickControl(details, Details::kIdAssigns);
        // The second tab is brought forward first because TypeInto sets the focus, which needs a
        // visible control.
        editor.GetTabs()->GetTabBar()->setCurrentIndex(1);
        Custom* custom = editor.GetCustomPage();
        ClickControl(custom, Custom::kIdChooseIcon);
        // The quick link's graphic is only a path typed in, separate from the chosen ship.bmp; the
        // test creates no file of this name.
        TypeInto(custom, Custom::kIdGraphicFile, "ship.gif");
        ClickControl(&dialog, kIdOk);
    });
    // Asserted before reading back, so a dialog that never ran its step is reported here and not
    // as a missing event.
    ASSERT_TRUE(m_runner.AllStepsTaken());
    EXPECT_EQ(m_runner.LeftOpen(), 0);

    ReadAsWitness(name, [&](const CEventDefinitionEditObj* event) {
        ASSERT_NE(event, nullptr);
        EXPECT_GT(event->GetRecordID(), 0);
        EXPECT_STREQ(event->GetDescription().GetText(), "Sent to the customer");
        // Exactly one state, because only entry 1 was checked in the menu.
        EXPECT_EQ(event->GetResultingStates().GetCount(), 1u);
        EXPECT_TRUE(event->IsTimeTracking());
        EXPECT_EQ(event->GetTimeTrackingOption(), kTimeTrackingLast);
        EXPECT_EQ(event->GetAssignmentEffect(), kAssignEffectAssigns);
        EXPECT_STREQ(event->GetQuickLinkIconPath().GetText(), "ship.gif");
        EXPECT_EQ(IconBytes(*event), icon);
        EXPECT_STREQ(event->GetIcon().GetName().GetText(), "ship.bmp");
        // The fields the options asked for, named after the event.
        for (int32_t field : {1, 2, 3, 4, 5, 6}) {
            const CNBFieldDefinitionEditObj* definition = event->FindEventField(field);
            ASSERT_NE(definition, nullptr) << field;
            EXPECT_FALSE(definition->IsDeleted()) << field;
        }
        // Field 7 marks the upper bound: the chosen options give fields 1 to 6 and not this one.
        EXPECT_EQ(event->FindEventField(7), nullptr);
        // The field's short name is built from the event's: Ship34567 gives "Ship34567 By".
        EXPECT_EQ(std::string(event->FindEventField(1)->GetShortName().GetText()), name + " By");
    });

    const std::string renamed = "Sent" + std::to_string(getpid() % 100000);
    EditThroughTheDocument(name.c_str(), [&](QDialog& dialog) {
        TypeInto(&dialog, Dlg::kIdName, renamed.c_str());
        auto& editor = static_cast<Dlg&>(dialog);
        editor.GetTabs()->GetTabBar()->setCurrentIndex(1);
        ClickControl(editor.GetCustomPage(), Custom::kIdRemoveIcon);
        ClickControl(&dialog, kIdOk);
    });
    ReadAsWitness(renamed, [&](const CEventDefinitionEditObj* event) {
        ASSERT_NE(event, nullptr);
        EXPECT_TRUE(IconBytes(*event).empty());
        // EXPECT_STREQ tells an empty text from a null pointer, so the name has to be present and
        // empty.
        EXPECT_STREQ(event->GetIcon().GetName().GetText(), "");
        // The quick link path has to survive, which shows that removing the icon clears the icon
        // alone.
        EXPECT_STREQ(event->GetQuickLinkIconPath().GetText(), "ship.gif");
    });
}

}  // namespace nb_event_definition_editor_test
