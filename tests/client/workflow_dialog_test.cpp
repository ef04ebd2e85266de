// Tools > Administration > Workflow against both servers as make run starts
// them, offscreen, with the dialog's own entry: what OK and Cancel send
// (nothing changed, the Cancel question's No), the default-state check, the
// evaluation's findings and their file, the reset, view mode with an issue
// window open, the diagram the server draws and its refusal, help, and a
// new state, event and transition that B's issue then follows.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_entries.h"
#include "client/config/workflow/config_workflow_dlg.h"
#include "client/reports/html_preview.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dialogs/scrollable_message_dlg.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "messages/session/session_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_workflow_dialog_test {

using Dlg = CConfigWorkflowDlg;

// Opens the workflow dialog through the document's own command while a step queued beforehand
// edits the dialog's working copy and clicks its buttons. Afterwards a case compares the dialog
// titles and message boxes with the request types A sent, where the cancel and the save request
// tell the two ways out apart. Where the stored workflow must stay unchanged, a freshly loaded one
// is serialised before and after and the bytes are compared. Answers and steps for nested dialogs
// must be queued before the click that needs them, because that click does not return until the
// dialog has closed.
constexpr int32_t kLoadRequest = 203;
constexpr int32_t kCancelRequest = 204;
constexpr int32_t kSaveRequest = 205;
constexpr int32_t kGraphRequest = 260;
constexpr char kNoDefaultText[] = "You must select a default state before saving the workflow.";

// A control that is missing or not a button is reported here with its id, which the calling line's
// own failure would not show. The check does not stop the case.
QAbstractButton* Button(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    EXPECT_NE(button, nullptr) << id;
    return button;
}

// Two workflows count as equal when their members serialise to the same bytes. The length is
// passed explicitly, so zero bytes inside the buffer do not cut the string short.
std::string Bytes(const CWorkflow& workflow) {
    CNBReqBuffer buffer;
    workflow.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Binary mode keeps CR LF as two characters on platforms that would translate them. A file that
// cannot be opened gives an empty string, so callers check the contents.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds to the two-client fixture the list of request types A has sent, the runner that plays the
// user in modal dialogs, and a copy of the dialog entries to put back afterwards.
class WorkflowDialogTest : public NBTwoClientWindowSuite {
protected:
    WorkflowDialogTest() : NBTwoClientWindowSuite("wfdl") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }

    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // The entries outlive a single case, so they are copied before the registration changes
        // them. Copied after it, TearDown would put the changed ones back.
        m_saved = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        // Types are noted in the order sent, repeats included; the diagram case counts the
        // repeats.
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }
    void TearDown() override {
        NBGetDialogEntries() = m_saved;
        NBTwoClientWindowSuite::TearDown();
    }

    // Covers the requests since Configure last cleared the list, including those sent after the
    // dialog closed.
    bool Sent(int32_t type) const {
        return std::find(m_sent.begin(), m_sent.end(), type) != m_sent.end();
    }
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }
    // The workflow a fresh 203 hands out, given back with 204.
    std::string FreshWorkflow() {
        // The load and the cancel done here are noted in m_sent as well, so a case checks the
        // dialog's own requests before calling this a second time.
        bool canEdit = false;
        std::unique_ptr<CRecordLock> lock;
        std::unique_ptr<CDefectWorkflowEditObj> workflow =
            Doc().LoadEditWorkflow(&canEdit, &lock, kItemModeEdit);
        EXPECT_NE(workflow, nullptr);
        EXPECT_TRUE(canEdit);
        // The workflow is held by the local pointer, so it can still be serialised after the edit
        // has been given back.
        Doc().CancelEditWorkflow();
        return workflow != nullptr ? Bytes(*workflow) : std::string();
    }
    // Runs Tools > Administration > Workflow with the step driving the dialog.
    void Configure(const std::function<void(Dlg&, CWorkflowEditObj&)>& step) {
        // The step is queued first because the dialog runs inside ConfigureWorkflow(), which
        // returns only when it is over. For the same reason a step may capture a case's local
        // variables by reference. The cast throws std::bad_cast if some other dialog comes up
        // first.
        m_runner.Queue([step](QDialog& shown) {
            auto& dialog = dynamic_cast<Dlg&>(shown);
            step(dialog, *dialog.GetWorkflow());
        });
        // Cleared just before the command, so that requests from the setup or from FreshWorkflow()
        // do not count as the dialog's.
        m_sent.clear();
        Doc().ConfigureWorkflow();
    }
    // A new active open state in the copy; its key.
    static int32_t AddState(CWorkflowEditObj& workflow, const std::string& name) {
        // The edit list creates the definition under a base type, so ownership is released and
        // wrapped again under the derived type that AddState takes.
        std::unique_ptr<CStateDefinitionEditObj> state(static_cast<CStateDefinitionEditObj*>(
            workflow.GetStateEditList()->CreateDefinition().release()));
        state->SetName(name.c_str());
        state->SetActive(true);
        state->SetStateAttribute(kStateAttributeOpen);
        // The plain pointer is taken before AddState, which gets the owning pointer by reference
        // and can empty it. The key is read through it once the state has been added.
        CStateDefinitionEditObj* made = state.get();
        CNBString message;
        EXPECT_TRUE(workflow.AddState(state, true, &message, false)) << message.GetText();
        return made->GetKey();
    }

    CNBDialogEntries m_saved;
    std::vector<int32_t> m_sent;
    CNBScriptedModalRunner m_runner;
};

TEST_F(WorkflowDialogTest, OkWithoutAChangeCancelsAndHelpFollowsThePageOnTop) {
    // B is logged off first in the cases that expect an editable dialog; the case that leaves B
    // logged on expects view mode.
    ASSERT_TRUE(m_b.LogOff());
    std::vector<std::string> titles;
    Configure([&](Dlg& dialog, CWorkflowEditObj&) {
        EXPECT_EQ(dialog.windowTitle(), "Configure Workflow");
        std::vector<std::string> tabs;
        QTabBar* bar = dialog.GetTabCtrl()->GetTabBar();
        for (int i = 0; i < bar->count(); ++i) {
            tabs.push_back(bar->tabText(i).toStdString());
        }
        EXPECT_EQ(tabs, (std::vector<std::string>{"States", "Events", "Transitions",
                                                  "Assignment Rules"}));
        // F1 on the dialog's own buttons opens the topic of the page on top.
        for (const int tab : {0, 2, 3, 1}) {
            // The pages are visited out of their order on the bar, so the topics below can match
            // only if the help looks at the current page: 0, 2, 3, 1 gives state, transition,
            // assignment, event.
            bar->setCurrentIndex(tab);
            // Even pages send the key to Evaluate and odd ones to OK: pages 0 and 2 use the first
            // button, 3 and 1 the second.
            QWidget* button =
                Button(&dialog, tab % 2 == 0 ? int32_t{Dlg::kIdEvaluate} : int32_t{kIdOk});
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            // sendEvent delivers at once and does not take the event over, so an event on the
            // stack is fine and the button needs no focus.
            QApplication::sendEvent(button, &press);
        }
        Button(&dialog, kIdOk)->click();
    });
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"Configure Workflow"});
    EXPECT_EQ(
        m_client->m_helpPages,
        (std::vector<std::string>{"Define_wflow_state.html", "Define_wflow_transition.html",
                                  "Define_wflow_state_assign.html", "Define_wflow_event.html"}));
    EXPECT_TRUE(Sent(kLoadRequest));
    // OK on an unchanged copy gives the workflow back in the same way as Cancel, and no save is
    // sent.
    EXPECT_TRUE(Sent(kCancelRequest));
    EXPECT_FALSE(Sent(kSaveRequest));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(WorkflowDialogTest, WithoutADefaultStateOkStaysAndCancelNoLeavesTheWorkflowAsItWas) {
    ASSERT_TRUE(m_b.LogOff());
    const std::string before = FreshWorkflow();
    m_client->m_boxes.QueueAnswer(kIdOk);  // the validation message
    m_client->m_boxes.QueueAnswer(kIdNo);  // the Cancel question
    Configure([&](Dlg& dialog, CWorkflowEditObj& workflow) {
        // A failed ASSERT inside a step leaves only the step; the case goes on after Configure.
        ASSERT_NE(workflow.GetDefaultStateID(), 0);
        // The copy is changed behind the dialog's back, so the dialog has to be told by the call
        // that follows.
        workflow.SetDefaultState(0);
        dialog.OnStatesOrEventsChanged();
        Button(&dialog, kIdOk)->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Boxes(), std::vector<std::string>{kNoDefaultText});
        EXPECT_EQ(m_client->m_boxes.Boxes()[0].style, kMbOk | kMbIconStop);
        // The refused OK left the changed copy in place, so Cancel finds something to lose and
        // asks; the queued No drops it.
        Button(&dialog, kIdCancel)->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], kConfigChangesQuestion);
    // Yes, No and Cancel, Cancel the default, no icon.
    EXPECT_EQ(m_client->m_boxes.Boxes()[1].style, kMbYesNoCancel | kMbDefButton3);
    EXPECT_TRUE(Sent(kCancelRequest));
    EXPECT_FALSE(Sent(kSaveRequest));
    // The cancel request shows that the edit was given back; equal bytes show that the removed
    // default state never reached the stored workflow.
    EXPECT_EQ(FreshWorkflow(), before);
}

TEST_F(WorkflowDialogTest, FindingsOfferContinueOrCancelAndSaveTheirTextByteForByte) {
    ASSERT_TRUE(m_b.LogOff());
    const std::string before = FreshWorkflow();
    NBTempFolder folder;
    const std::string file = folder.Root() + "/findings.txt";
    CNBDesktopServicesRecorder desktop;
    // The queued name is the answer to the file dialog, and the text the dialog was asked with is
    // kept in m_fileDialogs for the check below.
    desktop.QueueFileName(QString::fromStdString(file));
    // Ties the name to this process with at most five digits: process 1234567 gives "Lonely
    // 34567".
    const std::string lonely = "Lonely " + std::to_string(getpid() % 100000);
    std::string shown;
    std::vector<std::string> captions;
    Configure([&](Dlg& dialog, CWorkflowEditObj& workflow) {
        // A state no event reaches.
        AddState(workflow, lonely);
        dialog.OnStatesOrEventsChanged();
        // Queued from inside the running step, because the findings box opens within the click on
        // OK further down.
        m_runner.Queue([&](QDialog& box) {
            auto& findings = dynamic_cast<CScrollableMessageDlg&>(box);
            // The captions are read by button id, so the expected list also shows that "Continue"
            // sits on the OK id here and not on an extra button.
            for (const int32_t id : {findings.GetOkId(), findings.GetCancelId()}) {
                captions.push_back(Button(&box, id)->text().toStdString());
            }
            shown = findings.GetTextArea()->toPlainText().toStdString();
            // Saving leaves the box open, so it still needs the click on Cancel.
            Button(&box, findings.GetSaveAsId())->click();
            Button(&box, findings.GetCancelId())->click();
        });
        Button(&dialog, kIdOk)->click();
        EXPECT_TRUE(dialog.isVisible()) << "Cancel returns to the dialog";
        // The same findings from the button: OK alone.
        m_runner.Queue([&](QDialog& box) {
            auto& findings = dynamic_cast<CScrollableMessageDlg&>(box);
            EXPECT_EQ(Button(&box, findings.GetOkId())->text(), "OK");
            // The box may hold a Cancel button that is merely hidden, so only buttons that are not
            // hidden are counted.
            std::vector<std::string> shownButtons;
            for (const auto* button : box.findChildren<QAbstractButton*>()) {
                if (!button->isHidden()) {
                    shownButtons.push_back(button->text().toStdString());
                }
            }
            EXPECT_EQ(std::count(shownButtons.begin(), shownButtons.end(), "Cancel"), 0);
            EXPECT_EQ(std::count(shownButtons.begin(), shownButtons.end(), "OK"), 1);
            box.accept();
        });
        Button(&dialog, Dlg::kIdEvaluate)->click();
        // The added state is still in the copy, so closing asks about changes, and No drops it.
        m_client->m_boxes.QueueAnswer(kIdNo);
        Button(&dialog, kIdCancel)->click();
    });
    // The evaluation title comes twice: once for the findings raised by OK and once for those from
    // the Evaluate button.
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Configure Workflow", Dlg::kEvaluationTitle,
                                        Dlg::kEvaluationTitle}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Continue", "Cancel"}));
    ASSERT_EQ(desktop.m_fileDialogs.size(), 1u);
    EXPECT_EQ(desktop.m_fileDialogs[0].toStdString().rfind("Save Workflow Evaluation |", 0), 0u);
    // The file holds the shown text with its CR LF line ends, labels expanded.
    const std::string saved = ReadAll(file);
    // toPlainText() gives bare line feeds, so the expected file text is rebuilt from what was
    // shown: "a\nb" becomes "a\r\nb".
    std::string expected;
    for (const char c : shown) {
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(saved, expected);
    EXPECT_NE(saved.find("The following are orphaned states:\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find(lonely), std::string::npos) << saved;
    // Label placeholders begin with "%D", so none of them may be left in the file.
    EXPECT_EQ(saved.find("%D"), std::string::npos) << saved;
    EXPECT_FALSE(Sent(kSaveRequest));
    EXPECT_EQ(FreshWorkflow(), before);
}

// Before the last case, which adds the suite's first issue: a project with
// issues forbids the reset.
TEST_F(WorkflowDialogTest, ResetKeepsTheDefaultStateAlone) {
    ASSERT_TRUE(m_b.LogOff());
    m_client->m_boxes.QueueAnswer(kIdOk);  // the reset question
    m_client->m_boxes.QueueAnswer(kIdNo);  // the Cancel question
    int32_t states = 0;
    Configure([&](Dlg& dialog, CWorkflowEditObj& workflow) {
        // Read before the reset, so that the state left over can be compared with the default as
        // it was.
        const int32_t defaultId = workflow.GetDefaultStateID();
        ASSERT_NE(defaultId, 0);
        ASSERT_EQ(workflow.GetItemCount(), 0) << "the project holds issues";
        ASSERT_TRUE(Button(&dialog, Dlg::kIdReset)->isEnabled());
        Button(&dialog, Dlg::kIdReset)->click();
        // Removed states stay in the list marked as deleted, so the loop goes through all
        // positions from 1 and counts only the live ones.
        for (uint32_t i = 1; i <= workflow.GetStateList()->GetCount(); ++i) {
            const CStateDefinition* state = workflow.GetStateList()->GetAt(static_cast<int32_t>(i));
            if (!state->IsDeleted()) {
                ++states;
                EXPECT_EQ(state->GetKey(), defaultId);
            }
        }
        EXPECT_EQ(workflow.GetDefaultStateID(), defaultId);
        EXPECT_EQ(workflow.GetEventList()->CountLiveItems(), 0);
        // The reset has changed only the copy; answering No to the question leaves the stored
        // workflow as it was.
        Button(&dialog, kIdCancel)->click();
    });
    // Counted inside the step and checked outside, so the case also fails if the step never got as
    // far as the loop.
    EXPECT_EQ(states, 1);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], Dlg::kResetQuestion);
    // The second button, Cancel, is the default, so pressing Enter does not reset the workflow.
    EXPECT_EQ(m_client->m_boxes.Boxes()[0].style, kMbOkCancel | kMbIconExclamation | kMbDefButton2);
    EXPECT_FALSE(Sent(kSaveRequest));
}

TEST_F(WorkflowDialogTest, WithAnIssueWindowOpenTheDialogOnlyViews) {
    // An issue window in add mode, with nothing saved, is enough to keep the dialog from editing.
    auto* window = Opened([&] {
        dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager())
            .OpenItemWindow(kItemKindDefect, kItemModeAdd, nullptr, nullptr, 1, false, nullptr);
    });
    ASSERT_NE(window, nullptr);
    m_client->m_boxes.QueueAnswer(kIdOk);  // view the workflow
    Configure([&](Dlg& dialog, CWorkflowEditObj&) {
        EXPECT_EQ(dialog.windowTitle(), "View Workflow");
        EXPECT_FALSE(Button(&dialog, Dlg::kIdReset)->isEnabled());
        EXPECT_FALSE(Button(&dialog, kIdOk)->isEnabled());
        // In view mode the button with the Cancel id reads "OK" and is the one that closes the
        // dialog, while the one with the OK id is disabled.
        EXPECT_EQ(Button(&dialog, kIdCancel)->text(), "OK");
        EXPECT_TRUE(Button(&dialog, Dlg::kIdEvaluate)->isEnabled());
        // The diagram is drawn in view mode too.
        Button(&dialog, Dlg::kIdDiagram)->click();
        Button(&dialog, kIdCancel)->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    // The step queues nothing for the diagram's window, so this list of titles is what shows that
    // it opened.
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"View Workflow", "View Html - Workflow Diagram"}));
    EXPECT_EQ(Boxes().size(), 1u) << "only the document's question";
    EXPECT_FALSE(Sent(kSaveRequest));
}

TEST_F(WorkflowDialogTest, TheDiagramIsTheServersPictureAndARefusalShowsItsText) {
    ASSERT_TRUE(m_b.LogOff());
    std::string picture;
    bool inPrivateFolder = false;
    Configure([&](Dlg& dialog, CWorkflowEditObj& workflow) {
        // The picture is read while the preview is still open, so the check does not depend on the
        // file being kept after it closes.
        m_runner.Queue([&](QDialog& preview) {
            auto& html = dynamic_cast<CHtmlPreviewDialog&>(preview);
            const std::string path = html.GetPreviewView().GetPath().GetText();
            picture = ReadAll(path);
            // The path must begin with A's temporary folder; finding the folder's name further
            // along would not count.
            inPrivateFolder = path.rfind(Doc().GetTempFolder(), 0) == 0;
            preview.reject();
        });
        Button(&dialog, Dlg::kIdDiagram)->click();
        EXPECT_TRUE(dialog.isVisible());

        // A graph text over the drawing program's cap: the server refuses it.
        workflow.GetStateList()->GetAt(1)->SetName(std::string((4 << 20) + 64, 'W').c_str());
        // The name alone has 4 * 1048576 + 64 = 4194368 characters. No preview step is queued for
        // this click, because the refusal comes as a message box.
        Button(&dialog, Dlg::kIdDiagram)->click();
        EXPECT_TRUE(dialog.isVisible());
        // The long name is a change to the copy, so Cancel asks, and No keeps the name from being
        // saved.
        m_client->m_boxes.QueueAnswer(kIdNo);
        Button(&dialog, kIdCancel)->click();
    });
    // Two diagrams were asked for but one preview is listed: the refused one opened no window.
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Configure Workflow", "View Html - Workflow Diagram"}));
    // Has to stop the case when the file was missing or empty, since the next checks index into
    // the bytes.
    ASSERT_GT(picture.size(), 2u);
    // char may be signed, and 0xFF would then compare as -1, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(picture[0]), 0xFF) << "a JPEG";
    EXPECT_EQ(static_cast<unsigned char>(picture[1]), 0xD8);
    EXPECT_TRUE(inPrivateFolder);
    EXPECT_EQ(std::count(m_sent.begin(), m_sent.end(), kGraphRequest), 2);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "Unable to draw the workflow graph because the drawing program failed.");
    EXPECT_EQ(m_client->m_boxes.Boxes()[0].style, kMbOk | kMbIconStop);
    EXPECT_FALSE(Sent(kSaveRequest));
}

TEST_F(WorkflowDialogTest, ANewStateAndTheEventLeadingToItAreWhereBsIssueGoes) {
    const std::string tag = std::to_string(getpid() % 100000);
    const std::string stateName = "Verified " + tag;
    const std::string eventName = "Verify " + tag;
    ASSERT_TRUE(m_b.LogOff());
    Configure([&](Dlg& dialog, CWorkflowEditObj& workflow) {
        // The state has to come first, because the event below names its key as a resulting state.
        const int32_t state = AddState(workflow, stateName);
        dialog.OnStatesOrEventsChanged();

        std::unique_ptr<CEventDefinitionEditObj> event(static_cast<CEventDefinitionEditObj*>(
            workflow.GetEventEditList()->CreateDefinition().release()));
        event->SetName(eventName.c_str());
        event->SetActive(true);
        event->GetResultingStates().AppendItem(
            static_cast<ListValue>(static_cast<uint32_t>(state)));
        ASSERT_TRUE(event->CreateEventFields());
        // Taken before AddEvent for the same reason as in AddState: the owning pointer is passed
        // by reference, and the key is needed afterwards.
        CEventDefinitionEditObj* made = event.get();
        CNBString message;
        ASSERT_TRUE(workflow.AddEvent(event, true, &message, false)) << message.GetText();
        dialog.OnStatesOrEventsChanged();

        // Without this step the event would exist but not be offered where the issue starts. The
        // list names the new event by its key, for the transitions out of the default state.
        CAdvDynamicArray allowed(4);
        allowed.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(made->GetKey())));
        ASSERT_TRUE(workflow.ChangeAllowedEvents(
            workflow.FindTransitionsFromState(workflow.GetDefaultStateID()), allowed, true));
        dialog.OnTransitionsChanged();

        // The new state allows no event yet: a finding to continue past.
        m_runner.Queue([](QDialog& box) {
            Button(&box, dynamic_cast<CScrollableMessageDlg&>(box).GetOkId())->click();
        });
        Button(&dialog, kIdOk)->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    // No message box at all means that neither the validation nor a question about changes held
    // the dialog up; the findings were a dialog of their own.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(Sent(kSaveRequest));
    EXPECT_FALSE(Sent(kCancelRequest));

    // B afresh: the new workflow comes with the logon.
    ASSERT_TRUE(m_b.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass")) << m_b.Failure();
    CNBRequestDefectWorkflowDefinition ask;
    std::unique_ptr<CNBRequest> defined;
    ASSERT_TRUE(m_b.Ask(ask, defined, "the workflow")) << m_b.Failure();
    auto* answered = dynamic_cast<CNBRequestDefectWorkflowDefinitionResp*>(defined.get());
    ASSERT_NE(answered, nullptr);
    // The workflow, and with it verified and verify, belongs to the answer in defined, which must
    // therefore live until the end of the case.
    const CWorkflow* workflow = answered->m_workflow.Get();
    ASSERT_NE(workflow, nullptr);
    // Looked up by name, because the keys used in the dialog belong to A's copy; from here on the
    // record ids that B received are used.
    const CStateDefinition* verified = workflow->FindStateByName(stateName.c_str());
    ASSERT_NE(verified, nullptr);
    const CEventDefinition* verify = workflow->GetEventList()->FindByName(eventName.c_str());
    ASSERT_NE(verify, nullptr);
    ASSERT_GT(verified->GetRecordID(), 0);

    const int32_t id = AddIssue("Follows " + eventName);
    ASSERT_NE(id, 0);
    // Locked before it is fetched, so that the copy B edits and saves is the issue as it stood
    // under the lock.
    ASSERT_TRUE(m_b.LockRecord(kItemKindDefect, id)) << m_b.Failure();
    std::unique_ptr<CNBRequest> answer;
    const auto* fetched = dynamic_cast<const CDefect*>(m_b.GetRecord(kItemKindDefect, id, answer));
    ASSERT_NE(fetched, nullptr) << m_b.Failure();
    // The fetched issue is const and is held by the answer, so B edits a copy of its own.
    std::unique_ptr<CDefect> issue = fetched->CreateCopy();
    EXPECT_TRUE(
        workflow->IsEventAllowedInState(verify->GetRecordID(), issue->GetCurrentState(), true));
    auto entered = std::make_unique<CDefectEvent>();
    entered->SetEventDefinitionID(verify->GetRecordID());
    entered->SetUserID(m_b.GetUserId());
    entered->SetDate(CHVDate(2026, 6, 1));
    entered->SetNotes("Checked on the bench.");
    // Its one resulting state, as the event entry picks it.
    entered->SetResultingState(verified->GetRecordID());
    // The state is not set on the issue directly: the event goes in first, and
    // UpdateStateFromEvents then works the state out from the events.
    issue->AddEvent(std::move(entered), true, workflow);
    ASSERT_TRUE(issue->UpdateStateFromEvents(workflow));
    ASSERT_TRUE(m_b.SaveRecord(kItemKindDefect, std::move(issue))) << m_b.Failure();
    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr);
    // Read back after the save, so the state is the stored one and not the one worked out in B's
    // copy, which was moved into SaveRecord.
    EXPECT_EQ(stored->GetCurrentState(), verified->GetRecordID());
}

}  // namespace nb_workflow_dialog_test
