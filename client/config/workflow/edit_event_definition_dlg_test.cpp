// The event definition editor offscreen over a workflow edit object built
// here (it sends nothing; the workflow sessions against the real servers
// are the workflow dialog's): the controls by mode, adding with the
// workflow's refusals and who owns the new event, OK with and without a
// change, the informational question, the options that switch the event's
// fields with their notices, Cancel's question and the restore after No,
// the resulting-state limit, the icon and quick link, the Fields tab's
// name commit and the help topics.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/workflow/edit_event_definition_dlg.h"
#include "client/config/workflow/edit_event_fields_page.h"
#include "client/config/workflow/event_icon_bitmap.h"
#include "client/config/workflow/event_icon_test_support.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "model/fields/field_definition.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_edit_event_definition_dlg_test {

using Dlg = CEditEventDefinitionDlg;
using Details = CEditEventDefinitionDetailsPage;
using Custom = CEditEventDefinitionCustomPage;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;

// The fixture sets these ids itself, and all are positive, so they stay clear of the negative ids
// the lists hand to new definitions: the first new event is later looked up as -1, and the limit
// test's states run from -1 to -364.
constexpr int32_t kOpen = 11, kFixed = 12, kClosed = 13, kRetired = 14;
constexpr int32_t kFix = 21, kClose = 22, kComment = 23, kVerify = 24;
// Ids of the event fields that the Details options switch: time tracking governs 4, the "assigns"
// effect 6 and release notes 7. Field 1, whose short name follows the event's name, is written as
// a plain 1 in the tests.
constexpr int32_t kFieldHours = 4, kFieldAssignTo = 6, kFieldReleaseVersion = 7;
constexpr char kReactivated[] = "Changing this option reactivates related field(s).";
// The label placeholder stays in this constant, while the message box shows the project's label.
// Compare recorded texts with Expanded(kInactivated), as the raw constant would not match.
constexpr char kInactivated[] =
    "Changing this option inactivates related field(s) that are used in reports, filters, or "
    "%DFLS_L% history.";

// Reports a missing control but still returns null, since a fatal ASSERT needs a function
// returning void. Click checks for that null; the other helpers cast and dereference the result,
// so they need an id that exists under the given parent.
QWidget* Control(const QWidget* parent, int32_t id) {
    QWidget* found = NBFindControl(parent, id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

// Presses a button as the program would see it. QAbstractButton::click() does nothing on a
// disabled button, so without the enabled check a test could go on as if the click had counted.
// isEnabled() includes the parents, so a button on the Custom page can be clicked once ShowTab has
// brought that page up. A failed ASSERT leaves this helper, not the calling test.
void Click(const QWidget* parent, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(Control(parent, id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
}

bool Checked(const QWidget* parent, int32_t id) {
    return qobject_cast<QAbstractButton*>(Control(parent, id))->isChecked();
}

// Enabled as far as the parent: a page the tab control does not show is
// disabled as a whole.
bool Enabled(const QWidget* parent, int32_t id) {
    // isEnabledTo() leaves the parent's own state out. That lets a test ask about the Custom
    // page's controls while Details is the shown tab; isEnabled() would be false for each of them
    // there.
    return Control(parent, id)->isEnabledTo(parent);
}

// Goes through the tab bar so that the tab control reacts as it does to a change of tab, including
// the name commit when Fields is shown. The indexes are 0 for Details, 1 for Custom and 2 for
// Fields.
void ShowTab(QDialog& dialog, int index) {
    static_cast<CEditEventDefinitionDlg&>(dialog).GetTabs()->GetTabBar()->setCurrentIndex(index);
}

std::string ButtonText(const QWidget* parent, int32_t id) {
    return qobject_cast<QAbstractButton*>(Control(parent, id))->text().toStdString();
}

// Replaces the text by key events instead of setText(), so the edit's own key handling and length
// limit take part. The old text is selected and deleted first; otherwise the new text would be
// added to it. Focus stays in the edit afterwards.
void Type(const QWidget* parent, int32_t id, const std::string& text) {
    auto* edit = qobject_cast<CNBEdit*>(Control(parent, id));
    edit->setFocus();
    edit->selectAll();
    KeyClick(edit, Qt::Key_Delete);
    KeyClicks(edit, QString::fromStdString(text));
}

// A snapshot of what the event serialises, for telling whether anything in it changed. The length
// is passed explicitly because the data may hold zero bytes, at which a plain C string would end.
std::string Bytes(const CEventDefinitionEditObj& event) {
    CNBReqBuffer buffer;
    event.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

std::vector<int32_t> Ids(const CAdvDynamicArray& list) {
    std::vector<int32_t> ids;
    // These arrays count from 1, so the loop includes GetCount() itself; starting at 0 would read
    // outside the list and miss its last item.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetValue(i));
    }
    return ids;
}

Dlg& Dialog(QDialog& dialog) {
    return static_cast<Dlg&>(dialog);
}

Details* DetailsOf(QDialog& dialog) {
    return Dialog(dialog).GetDetailsPage();
}

Custom* CustomOf(QDialog& dialog) {
    return Dialog(dialog).GetCustomPage();
}

CNBMultiSelectDropdownDataMenu* States(QDialog& dialog) {
    return qobject_cast<CNBMultiSelectDropdownDataMenu*>(
        Control(DetailsOf(dialog), Details::kIdResultingStates));
}

// A live field of the event; null when it has none or it was deleted.
CNBFieldDefinitionEditObj* LiveField(const CEventDefinitionEditObj& event, int32_t fieldId) {
    // The event can still find a field that is marked as deleted, so a null check alone would take
    // a removed field for a present one. An inactive field does count as live here; tests look at
    // IsActive() separately.
    CNBFieldDefinitionEditObj* field = event.FindEventField(fieldId);
    return field != nullptr && !field->IsDeleted() ? field : nullptr;
}

// States Open, Fixed, Closed and the inactive Retired; events Fix (Open ->
// Fixed, assigns), Close (Fixed -> Closed), the informational Comment and
// Verify, which no transition allows. Open is the default state and allows
// Fix; Fixed allows Close.
class EditEventDefinitionDlgTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests may edit these events freely. The
    // order matters: State makes the transition that Allow looks up, and an event must be in the
    // list before a transition allows it. A failed ASSERT in State or Allow ends just that helper,
    // and the constructor goes on.
    EditEventDefinitionDlgTest() {
        for (const auto& [id, name, active] :
             {std::tuple{kOpen, "Open", true}, std::tuple{kFixed, "Fixed", true},
              std::tuple{kClosed, "Closed", true}, std::tuple{kRetired, "Retired", false}}) {
            State(id, name, active);
        }
        m_workflow.SetDefaultState(kOpen);
        m_pFix = Event(kFix, "Fix", {kFixed}, kAssignEffectAssigns);
        m_pClose = Event(kClose, "Close", {kClosed}, kAssignEffectNone);
        // State 0 is the "<No State Change>" entry. An informational event has it as its one
        // resulting state, which is also what the editor puts into Fix when that becomes
        // informational.
        m_pComment = Event(kComment, "Comment", {0}, kAssignEffectNone);
        // The qualified call runs the base class's setter and not a version the edit object may
        // have, so the flag is set without side effects from the derived class.
        m_pComment->CEventDefinition::SetInformational(true);
        // Verify is left out of the Allow calls below. Making it informational therefore takes
        // nothing away from a transition, which is the case where OK has no question to ask.
        m_pVerify = Event(kVerify, "Verify", {kOpen}, kAssignEffectNone);
        Allow(kOpen, kFix);
        Allow(kFixed, kClose);
    }

    // Adds one state and an empty transition from it. The list creates the object, so the test
    // works with the same type the program uses.
    void State(int32_t id, const char* name, bool active) {
        CStateDefinitionListEditObj* states = m_workflow.GetStateEditList();
        std::unique_ptr<CWorkflowDefinition> made = states->CreateDefinition();
        auto* state = dynamic_cast<CStateDefinitionEditObj*>(made.get());
        ASSERT_NE(state, nullptr);
        // Ownership is given up only after the cast is known to have worked; had it failed, the
        // unique_ptr would still delete the object. From here to AddDefinition the raw pointer is
        // the sole owner, so no early return may come in between.
        made.release();
        state->SetRecordID(id);
        state->SetName(name);
        state->SetActive(active);
        ASSERT_TRUE(states->AddDefinition(std::unique_ptr<CStateDefinition>(state), true, false));
        // Every state needs its transition, even with nothing allowed: Allow and Allows find it by
        // the state's id, and Allows dereferences the result unchecked.
        ASSERT_NE(m_workflow.GetTransitionEditList()->AddNewTransition(id, false), nullptr);
    }

    // Builds an event as State builds a state, but returns a pointer, which is why it uses EXPECT
    // where State uses ASSERT. The event belongs to the workflow's list; the returned pointer is
    // borrowed and is good for as long as the list keeps the event.
    CEventDefinitionEditObj* Event(int32_t id, const char* name, std::vector<int32_t> resulting,
                                   int16_t effect) {
        CEventDefinitionListEditObj* events = m_workflow.GetEventEditList();
        std::unique_ptr<CWorkflowDefinition> made = events->CreateDefinition();
        auto* event = dynamic_cast<CEventDefinitionEditObj*>(made.get());
        EXPECT_NE(event, nullptr);
        made.release();
        event->SetRecordID(id);
        // The base setter stores the name alone. There are no fields to rename yet, as they are
        // created further down from the finished values.
        event->CWorkflowDefinition::SetName(name);
        event->CEventDefinition::SetAssignmentEffect(effect);
        for (int32_t state : resulting) {
            event->GetResultingStates().AppendItem(static_cast<ListValue>(state));
        }
        // Comes after the name is set because field 1 takes its short name from it: the event
        // "Close" gets "Close By", which the Cancel test relies on as its starting point.
        event->CreateEventFields();
        EXPECT_TRUE(events->AddDefinition(std::unique_ptr<CEventDefinition>(event), true, false));
        return event;
    }

    // Changes the transition through the workflow and not directly, so what depends on the allowed
    // events can follow. After Allow(kOpen, kFix), Open's priorities hold Fixed, the state Fix
    // leads to, though nothing here sets them.
    void Allow(int32_t stateId, int32_t eventId) {
        CAdvDynamicArray ids(4);
        ids.AppendItem(static_cast<ListValue>(eventId));
        ASSERT_TRUE(m_workflow.ChangeAllowedEvents(m_workflow.FindTransitionsFromState(stateId),
                                                   ids, true));
    }

    bool Allows(int32_t stateId, int32_t eventId) const {
        // FindValue gives a position counted from 1, so 0 means that the event is not in the list.
        return m_workflow.FindTransitionsFromState(stateId)->GetAllowedEvents().FindValue(
                   eventId) != 0;
    }

    // Shows the editor once and returns how it ended. The step is queued before DoModal because
    // DoModal returns only when the dialog has closed; the step does the clicking while it is
    // open, and has to close it.
    int32_t Run(int32_t mode, CEventDefinitionEditObj* event, CNBScriptedModalRunner::Step step) {
        m_runner.Queue(std::move(step));
        Dlg dialog;
        dialog.Init(mode, &m_workflow, m_document.get(), event);
        const int32_t result = dialog.DoModal();
        // Everything wanted from the dialog is read before it goes out of scope. When
        // m_bOwnedAfter is true, the dialog deletes its new event on return and m_pShown then
        // points to a deleted object, so it must not be dereferenced. When false, the workflow
        // holds the event and the pointer stays good.
        m_bOwnedAfter = dialog.OwnsEvent();
        m_pShown = dialog.GetEvent();
        if (m_pShown != nullptr) {
            m_shownBytes = Bytes(*m_pShown);
        }
        return result;
    }

    // Passes the text through the project's labels, as the editor does for its notices, so the
    // expected text holds whatever the test project calls its items.
    std::string Expanded(const char* text) const {
        return NBConfigText(m_document.get(), text).GetText();
    }

    int32_t LiveEvents() const { return m_workflow.GetEventEditList()->CountLiveItems(); }

    // Members are built in the order they are declared and destroyed in reverse. The folder must
    // come before the application, whose initialiser uses it, and the application before the
    // document, the workflow and the recorders, which it then outlives.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    // Stands in for real message boxes: it records text and style, and gives the queued answers in
    // the order they were queued. A test must therefore queue one answer for each box that it
    // wants answered in a certain way, in the order the boxes will come.
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    CNBDesktopServicesRecorder m_desktop;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    // Owns the four events below, so those pointers must not be used after it is gone.
    CDefectWorkflowEditObj m_workflow;
    CEventDefinitionEditObj* m_pFix = nullptr;
    CEventDefinitionEditObj* m_pClose = nullptr;
    CEventDefinitionEditObj* m_pComment = nullptr;
    CEventDefinitionEditObj* m_pVerify = nullptr;
    bool m_bOwnedAfter = false;
    CEventDefinitionEditObj* m_pShown = nullptr;
    std::string m_shownBytes;
};

// Runs the editor once per mode and leaves by the Cancel button each time. The existing cases
// share the event Close, whose bytes are compared after each run, so a mode that altered it by
// merely showing it would fail in its own case.
TEST_F(EditEventDefinitionDlgTest, TheModesDecideCaptionControlsAndTheGroupsOption) {
    struct Case {
        const char* what;
        int32_t mode;
        bool existing;
        const char* caption;
        bool groups, editable;
        const char* cancel;
    };
    const Case cases[] = {
        {"add", kConfigModeAdd, false, Dlg::kCaptionAdd, true, true, "Cancel"},
        {"edit", kConfigModeEdit, true, Dlg::kCaptionEdit, false, true, "Cancel"},
        {"add given an event edits it", kConfigModeAdd, true, Dlg::kCaptionEdit, false, true,
         "Cancel"},
        {"view", kConfigModeView, true, Dlg::kCaptionView, false, false, "OK"},
    };
    // Taken from the add case, which has to stay first in the table. The other cases hide the
    // security group check box, and their dialog must be shorter than this and not show a gap.
    int addHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Bytes(*m_pClose);
        EXPECT_EQ(
            Run(c.mode, c.existing ? m_pClose : nullptr,
                [&](QDialog& dialog) {
                    EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
                    CCustomTabCtrl* tabs = Dialog(dialog).GetTabs();
                    ASSERT_EQ(tabs->GetItemCount(), 3);
                    EXPECT_EQ(tabs->GetTabBar()->tabText(0).toStdString(), "Details");
                    EXPECT_EQ(tabs->GetTabBar()->tabText(1).toStdString(), "Custom");
                    EXPECT_EQ(tabs->GetTabBar()->tabText(2).toStdString(), "Fields");
                    EXPECT_EQ(Control(&dialog, Dlg::kIdEnableGroups)->isVisible(), c.groups);
                    if (c.groups) {
                        addHeight = dialog.height();
                        EXPECT_TRUE(Checked(&dialog, Dlg::kIdEnableGroups));
                    } else if (addHeight > 0) {
                        EXPECT_LT(dialog.height(), addHeight);
                    }
                    // View mode hides and disables OK and relabels Cancel as "OK". That button
                    // keeps the id kIdCancel, so the result is kIdCancel in view mode too.
                    EXPECT_EQ(Control(&dialog, kIdOk)->isVisible(), c.editable);
                    EXPECT_EQ(Control(&dialog, kIdOk)->isEnabled(), c.editable);
                    EXPECT_EQ(ButtonText(&dialog, kIdCancel), c.cancel);
                    EXPECT_EQ(Enabled(&dialog, Dlg::kIdName), c.editable);
                    EXPECT_EQ(Enabled(&dialog, Dlg::kIdDescription), c.editable);
                    // The ids from 1005 to 1015 follow each other without a gap, so this loop
                    // covers the Details options and a new id added between them is tested as
                    // well. It depends on Close being an ordinary event without time tracking: an
                    // informational one would have its resulting states and assignment effect
                    // locked.
                    for (int32_t id = Details::kIdInformational; id <= Details::kIdReleaseNotes;
                         ++id) {
                        // The time options follow their check box.
                        const bool timeOption =
                            id == Details::kIdTimeSum || id == Details::kIdTimeLast;
                        EXPECT_EQ(Enabled(DetailsOf(dialog), id), c.editable && !timeOption) << id;
                    }
                    for (int32_t id :
                         {Custom::kIdToolbarIcon, Custom::kIdIcon, Custom::kIdChooseIcon,
                          Custom::kIdRemoveIcon, Custom::kIdGraphicFile}) {
                        EXPECT_EQ(Enabled(CustomOf(dialog), id), c.editable) << id;
                    }
                    // Stays enabled in view mode because the custom fields can still be looked at;
                    // their dialog then opens in view mode itself.
                    EXPECT_TRUE(Enabled(CustomOf(dialog), Custom::kIdCustomFields));
                    auto* informational = qobject_cast<QLabel*>(
                        Control(DetailsOf(dialog), Details::kIdInformationalText));
                    EXPECT_EQ(informational->text().toStdString(), Details::kInformationalText);
                    Click(&dialog, kIdCancel);
                }),
            kIdCancel);
        EXPECT_EQ(Bytes(*m_pClose), before);
    }
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_runner.LeftOpen(), 0);
    // Nothing to edit: nothing shown.
    Dlg missing;
    // No step is queued for this dialog or the next, as DoModal has to return before it shows
    // anything.
    missing.Init(kConfigModeEdit, nullptr, m_document.get(), m_pClose);
    EXPECT_EQ(missing.DoModal(), kConfigNotShown);
    Dlg noDocument;
    noDocument.Init(kConfigModeEdit, &m_workflow, nullptr, m_pClose);
    EXPECT_EQ(noDocument.DoModal(), kConfigNotShown);
}

// Takes one new event through three refusals to acceptance in a single run, to show that a refusal
// costs neither the dialog nor the input and that ownership moves exactly when the workflow
// accepts.
TEST_F(EditEventDefinitionDlgTest, ANewEventIsAddedWithItsFieldsOrStaysTheDialogs) {
    const int32_t before = LiveEvents();
    // Each refusal keeps the dialog and the input; the last try is taken.
    EXPECT_EQ(Run(kConfigModeAdd, nullptr,
                  [&](QDialog& dialog) {
                      // A new event's defaults.
                      EXPECT_TRUE(Checked(DetailsOf(dialog), Details::kIdNoAssignEffect));
                      EXPECT_TRUE(Checked(DetailsOf(dialog), Details::kIdTimeSum));
                      EXPECT_FALSE(Checked(DetailsOf(dialog), Details::kIdInformational));
                      EXPECT_TRUE(Checked(CustomOf(dialog), Custom::kIdToolbarIcon));
                      EXPECT_EQ(States(dialog)->CountChecked(), 0);
                      // Four entries are "<No State Change>" plus Open, Fixed and Closed; the
                      // inactive Retired is not offered.
                      EXPECT_EQ(States(dialog)->count(), 4) << "no state change and the active";
                      // The limits, in bytes: of two letters typed one byte
                      // short of the limit, one goes in.
                      ShowTab(dialog, 1);
                      // For the name, 31 letters are set and "yz" is typed: the y makes 32 and
                      // goes in, the z is refused. The description and the graphic file do the
                      // same with 254 and 255. The Custom tab is shown first because the controls
                      // of a page that is not shown are disabled and take no keys.
                      for (const auto& [parent, id, most] :
                           {std::tuple<QWidget*, int32_t, int>{&dialog, Dlg::kIdName, 32},
                            {&dialog, Dlg::kIdDescription, 255},
                            {CustomOf(dialog), Custom::kIdGraphicFile, 255}}) {
                          auto* edit = qobject_cast<CNBEdit*>(Control(parent, id));
                          edit->setText(QString(most - 1, QLatin1Char('x')));
                          edit->setFocus();
                          edit->setCursorPosition(most - 1);
                          KeyClicks(edit, QStringLiteral("yz"));
                          EXPECT_EQ(edit->text(), QString(most - 1, QLatin1Char('x')) + 'y') << id;
                          // Leaves the edits empty again; the first OK below needs an empty name
                          // to be refused for it.
                          edit->clear();
                      }
                      ShowTab(dialog, 0);
                      // Each try has one fault the expected text names. Here the name is empty;
                      // next "Fix" is taken, with a state checked; then "Deploy" is free but no
                      // state is checked.
                      Click(&dialog, kIdOk);
                      Type(&dialog, Dlg::kIdName, "Fix");
                      States(dialog)->SetCheckById(kClosed, true);
                      Click(&dialog, kIdOk);
                      Type(&dialog, Dlg::kIdName, "Deploy");
                      States(dialog)->SetCheckById(kClosed, false);
                      Click(&dialog, kIdOk);
                      EXPECT_TRUE(dialog.isVisible());
                      EXPECT_TRUE(Dialog(dialog).OwnsEvent());
                      // After three refusals the workflow still counts as many events as before,
                      // so a refused event was not added and then merely left behind.
                      EXPECT_EQ(LiveEvents(), before);
                      States(dialog)->SetCheckById(kClosed, true);
                      Type(&dialog, Dlg::kIdDescription, "Goes live");
                      // The box starts checked for a new event, so this click turns it off, and
                      // the added event must report that it is not enabled for all groups.
                      Click(&dialog, Dlg::kIdEnableGroups);
                      Click(&dialog, kIdOk);
                  }),
              kIdOk);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{
                  "Event names must be between 1 and 32 characters.",
                  "The name you entered is not unique.  Please enter a unique name.",
                  "An event must have at least one resulting state selected to be valid."}));
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_EQ(box.style, kMbOk | kMbIconStop);
    }
    EXPECT_FALSE(m_bOwnedAfter);
    ASSERT_EQ(LiveEvents(), before + 1);
    // The event was made without an id, and the workflow gave it -1, its first id for a new event.
    // The same pointer as in the dialog shows that the object itself was handed over, not a copy.
    CEventDefinitionEditObj* added = m_workflow.GetEventEditList()->FindEditEvent(-1);
    ASSERT_EQ(added, m_pShown) << "the workflow holds the dialog's event under its first id";
    EXPECT_STREQ(added->GetName().GetText(), "Deploy");
    EXPECT_STREQ(added->GetDescription().GetText(), "Goes live");
    EXPECT_EQ(Ids(added->GetResultingStates()), std::vector<int32_t>{kClosed});
    EXPECT_FALSE(added->IsEnableForAllGroups());
    // The standard fields follow the name and belong to the event's id.
    ASSERT_NE(LiveField(*added, 1), nullptr);
    // "Deploy By" comes from the last name entered; "Fix", typed before and refused, must leave no
    // trace in the fields.
    EXPECT_STREQ(LiveField(*added, 1)->GetShortName().GetText(), "Deploy By");
    // The field has to carry the id the event received on being added, or it would not be tied to
    // this event.
    EXPECT_EQ(LiveField(*added, 1)->GetEntityRID(), -1);
    EXPECT_EQ(LiveField(*added, kFieldAssignTo), nullptr);
}

TEST_F(EditEventDefinitionDlgTest, ARefusedOrCancelledNewEventNeverReachesTheWorkflow) {
    const int32_t before = LiveEvents();
    // Cancel → Yes runs OK, whose refusal keeps the dialog; then No.
    m_boxes.QueueAnswer(kIdYes);
    // The answers are used in turn: Yes to Cancel's question, OK to the refusal that follows from
    // it, No to the question of the second Cancel.
    m_boxes.QueueAnswer(kIdOk);
    m_boxes.QueueAnswer(kIdNo);
    EXPECT_EQ(Run(kConfigModeAdd, nullptr,
                  [&](QDialog& dialog) {
                      Type(&dialog, Dlg::kIdName, "Close");
                      // A state is checked so that the name, taken by the existing Close, is the
                      // one reason for the refusal.
                      States(dialog)->SetCheckById(kOpen, true);
                      Click(&dialog, kIdCancel);
                      EXPECT_TRUE(dialog.isVisible());
                      Click(&dialog, kIdCancel);
                  }),
              kIdCancel);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{
                  kConfigChangesQuestion,
                  "The name you entered is not unique.  Please enter a unique name.",
                  kConfigChangesQuestion}));
    // The third button, Cancel, is the default, so pressing Enter without reading keeps the dialog
    // open and loses nothing.
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
    // The dialog kept the event to the end and deleted it with itself (the
    // sanitizer run sees a leak otherwise).
    EXPECT_TRUE(m_bOwnedAfter);
    EXPECT_EQ(LiveEvents(), before);
    EXPECT_EQ(m_workflow.GetEventEditList()->FindEditEvent(-1), nullptr);

    // Cancel untouched asks nothing.
    m_boxes.Clear();
    // The defaults a new event starts with do not count as a change, so this Cancel closes at
    // once.
    EXPECT_EQ(Run(kConfigModeAdd, nullptr, [](QDialog& dialog) { Click(&dialog, kIdCancel); }),
              kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_bOwnedAfter);
    EXPECT_EQ(LiveEvents(), before);
}

TEST_F(EditEventDefinitionDlgTest, OkWithoutAChangeEndsAsCancelAndAChangeReachesTheTransitions) {
    // Resulting states in another order than the list shows them: OK must
    // not take the list's order for a change.
    // Nor may it drop a state the list does not offer (the inactive one).
    m_pClose->GetResultingStates().RemoveAllItems();
    m_pClose->GetResultingStates().AppendItem(kClosed);
    m_pClose->GetResultingStates().AppendItem(kRetired);
    m_pClose->GetResultingStates().AppendItem(kFixed);
    const std::string close = Bytes(*m_pClose);
    for (int32_t mode : {kConfigModeEdit, kConfigModeView}) {
        EXPECT_EQ(Run(mode, m_pClose,
                      [&](QDialog& dialog) {
                          // Two of the three resulting states show as checked, since Retired is
                          // inactive and the list does not offer it.
                          EXPECT_EQ(States(dialog)->CountChecked(), 2);
                          // OK is hidden in view mode, so the run ends through the other button.
                          // In edit mode OK is pressed, and with nothing changed it too returns
                          // kIdCancel, which tells the caller that there is nothing to save.
                          Click(&dialog, mode == kConfigModeView ? kIdCancel : kIdOk);
                      }),
                  kIdCancel);
        EXPECT_EQ(Bytes(*m_pClose), close);
    }
    EXPECT_EQ(Run(kConfigModeEdit, m_pClose,
                  [&](QDialog& dialog) {
                      // One state is taken out of Closed, Retired, Fixed. Closed and Retired must
                      // remain in that order, although Retired has no entry that could have been
                      // checked.
                      States(dialog)->SetCheckById(kFixed, false);
                      Click(&dialog, kIdOk);
                  }),
              kIdOk);
    EXPECT_EQ(Ids(m_pClose->GetResultingStates()), (std::vector<int32_t>{kClosed, kRetired}));

    // Fix leads to Closed as well: Open's priorities gain it.
    EXPECT_EQ(Ids(m_workflow.FindTransitionsFromState(kOpen)->GetPriorities()),
              std::vector<int32_t>{kFixed});
    // Fix led to Fixed and now leads to Closed too. Open allows Fix, so the new target has to be
    // added to Open's priorities, behind the one that was there.
    EXPECT_EQ(Run(kConfigModeEdit, m_pFix,
                  [&](QDialog& dialog) {
                      States(dialog)->SetCheckById(kClosed, true);
                      Type(&dialog, Dlg::kIdDescription, "Repairs it");
                      Click(&dialog, kIdOk);
                  }),
              kIdOk);
    EXPECT_STREQ(m_pFix->GetDescription().GetText(), "Repairs it");
    EXPECT_EQ(Ids(m_pFix->GetResultingStates()), (std::vector<int32_t>{kFixed, kClosed}));
    EXPECT_EQ(Ids(m_workflow.FindTransitionsFromState(kOpen)->GetPriorities()),
              (std::vector<int32_t>{kFixed, kClosed}));
    EXPECT_TRUE(m_boxes.Texts().empty());

    // A name another event has is refused, the dialog stays.
    EXPECT_EQ(Run(kConfigModeEdit, m_pFix,
                  [&](QDialog& dialog) {
                      Type(&dialog, Dlg::kIdName, "Close");
                      Click(&dialog, kIdOk);
                      EXPECT_TRUE(dialog.isVisible());
                      Type(&dialog, Dlg::kIdName, "Repair");
                      Click(&dialog, kIdOk);
                  }),
              kIdOk);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{
                  "The name you entered is not unique.  Please enter a unique name."});
    EXPECT_STREQ(m_pFix->GetName().GetText(), "Repair");
}

// Fix is allowed from Open, and becoming informational takes it out of that transition, so the
// editor asks for consent on OK. The question comes no earlier, since the box can still be
// unchecked until then.
TEST_F(EditEventDefinitionDlgTest, MakingAnAllowedEventInformationalAsksOnOk) {
    EXPECT_EQ(
        Run(kConfigModeEdit, m_pFix,
            [&](QDialog& dialog) {
                // A click on the box's text toggles it.
                nb_widget_input::MouseClick(
                    Control(DetailsOf(dialog), Details::kIdInformationalText), QPoint(5, 5));
                EXPECT_TRUE(Checked(DetailsOf(dialog), Details::kIdInformational));
                // Only "<No State Change>" and no assignment effect, shown
                // and locked.
                EXPECT_EQ(States(dialog)->CountChecked(), 1);
                EXPECT_TRUE(States(dialog)->IsChecked(0));
                EXPECT_TRUE(Checked(DetailsOf(dialog), Details::kIdNoAssignEffect));
                for (int32_t id : {Details::kIdResultingStates, Details::kIdAssigns,
                                   Details::kIdNoAssignEffect, Details::kIdClearsAssignment}) {
                    EXPECT_FALSE(Enabled(DetailsOf(dialog), id)) << id;
                }
                EXPECT_TRUE(m_boxes.Texts().empty()) << "not asked before OK";
                // The first answer refuses, which must leave the dialog open with the box still
                // checked; the second OK then asks the same question again. That is why two equal
                // texts are recorded.
                m_boxes.QueueAnswer(kIdCancel);
                Click(&dialog, kIdOk);
                EXPECT_TRUE(dialog.isVisible());
                m_boxes.QueueAnswer(kIdOk);
                Click(&dialog, kIdOk);
            }),
        kIdOk);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(2, GetInformationalEventNotice()));
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOkCancel | kMbIconQuestion | kMbDefButton2);
    EXPECT_TRUE(m_pFix->IsInformational());
    EXPECT_EQ(m_pFix->GetAssignmentEffect(), kAssignEffectNone);
    // Fixed, the state Fix led to before, is replaced and not added to: just state 0 remains.
    EXPECT_EQ(Ids(m_pFix->GetResultingStates()), std::vector<int32_t>{0});
    EXPECT_EQ(LiveField(*m_pFix, kFieldAssignTo), nullptr);
    // Informational events are allowed everywhere, so no transition lists it.
    EXPECT_FALSE(Allows(kOpen, kFix));

    // An event no transition allows is not asked about.
    m_boxes.Clear();
    EXPECT_EQ(Run(kConfigModeEdit, m_pVerify,
                  [&](QDialog& dialog) {
                      Click(DetailsOf(dialog), Details::kIdInformational);
                      Click(&dialog, kIdOk);
                  }),
              kIdOk);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_pVerify->IsInformational());
}

// Each option that governs a field: on adds it; off with the field in use
// keeps it inactive with a notice; on again reactivates it with a notice;
// off once nothing uses it removes it.
TEST_F(EditEventDefinitionDlgTest, OptionsSwitchTheirFieldsThroughTheEventWithNotices) {
    // For a check box, on and off are the same id, as each click toggles it. For the assignment
    // effect they are two different controls, because a radio button is switched off by choosing
    // another one.
    struct Case {
        const char* what;
        int32_t on, off;
        int32_t field;
        bool changed;  // the last off leaves the event other than it came
    };
    const Case cases[] = {
        {"time tracking", Details::kIdTimeTracking, Details::kIdTimeTracking, kFieldHours, false},
        {"release notes", Details::kIdReleaseNotes, Details::kIdReleaseNotes, kFieldReleaseVersion,
         false},
        {"assigns / does not affect", Details::kIdAssigns, Details::kIdNoAssignEffect,
         kFieldAssignTo, false},
        {"assigns / clears", Details::kIdAssigns, Details::kIdClearsAssignment, kFieldAssignTo,
         true},
        {"assigns / informational", Details::kIdAssigns, Details::kIdInformational, kFieldAssignTo,
         true},
    };
    // Taken once, before the loop: each case has to give Verify back unchanged, or the next one
    // would start from a different event and fail as well.
    const std::string original = Bytes(*m_pVerify);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.Clear();
        // Two of the four switches show a notice: turning off a field in use, and turning it on
        // again. The first on, which adds the field, and the last off, which removes it, show
        // none, so a third notice would appear in the recorded texts.
        m_boxes.QueueAnswer(kIdOk);  // the notices
        m_boxes.QueueAnswer(kIdOk);
        if (c.changed) {
            // Verify starts with no assignment effect. Ending on "clears" or on informational
            // leaves it changed, so Cancel asks; ending on "does not affect", or with a check box
            // off again, brings it back and Cancel closes without a question.
            m_boxes.QueueAnswer(kIdNo);  // Cancel's question
        }
        EXPECT_EQ(Run(kConfigModeEdit, m_pVerify,
                      [&](QDialog& dialog) {
                          Details* page = DetailsOf(dialog);
                          ASSERT_EQ(LiveField(*m_pVerify, c.field), nullptr);
                          Click(page, c.on);
                          ASSERT_NE(LiveField(*m_pVerify, c.field), nullptr);
                          EXPECT_TRUE(LiveField(*m_pVerify, c.field)->IsActive());
                          if (c.field == kFieldHours) {
                              EXPECT_TRUE(Enabled(page, Details::kIdTimeSum));
                              EXPECT_TRUE(Enabled(page, Details::kIdTimeLast));
                          }
                          // Marks the field as used, so that switching it off may no longer remove
                          // it and has to keep it as inactive.
                          LiveField(*m_pVerify, c.field)->SetUsedInReports(true);
                          Click(page, c.off);
                          ASSERT_NE(LiveField(*m_pVerify, c.field), nullptr);
                          EXPECT_FALSE(LiveField(*m_pVerify, c.field)->IsActive());
                          if (c.off == Details::kIdInformational) {
                              // While the event is informational, the assignment radios are locked
                              // and Click would fail on "Assigns". Unchecking the box first makes
                              // them available again.
                              Click(page, Details::kIdInformational);
                          }
                          Click(page, c.on);
                          EXPECT_TRUE(LiveField(*m_pVerify, c.field)->IsActive());
                          // Clears the mark before the last off, which can then remove the field.
                          // With the mark left on, the field would stay as an inactive one and the
                          // event would not match its original bytes.
                          LiveField(*m_pVerify, c.field)->SetUsedInReports(false);
                          Click(page, c.off);
                          EXPECT_EQ(LiveField(*m_pVerify, c.field), nullptr);
                          if (c.field == kFieldHours) {
                              EXPECT_FALSE(Enabled(page, Details::kIdTimeSum));
                          }
                          Click(&dialog, kIdCancel);
                      }),
                  kIdCancel);
        std::vector<std::string> texts{Expanded(kInactivated), Expanded(kReactivated)};
        if (c.changed) {
            texts.push_back(kConfigChangesQuestion);
        }
        EXPECT_EQ(m_boxes.Texts(), texts);
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
        EXPECT_EQ(m_boxes.Boxes()[1].style, kMbOk | kMbIconExclamation);
        // No: the event exactly as it came, fields and all.
        EXPECT_EQ(Bytes(*m_pVerify), original);
    }
}

// Covers changes that reach the event while the dialog is still open. The name and its fields are
// altered before Cancel is pressed, so leaving the controls unsaved is not enough: No has to put
// the event itself back.
TEST_F(EditEventDefinitionDlgTest, CancelAsksOnceChangedAndNoPutsNameAndFieldsBack) {
    const std::string original = Bytes(*m_pClose);
    ASSERT_STREQ(LiveField(*m_pClose, 1)->GetShortName().GetText(), "Close By");
    m_boxes.QueueAnswer(kIdCancel);
    m_boxes.QueueAnswer(kIdNo);
    EXPECT_EQ(Run(kConfigModeEdit, m_pClose,
                  [&](QDialog& dialog) {
                      Type(&dialog, Dlg::kIdName, "Shut");
                      // Showing the Fields tab commits the name first.
                      ShowTab(dialog, 2);
                      // The name is in the event before OK because the Fields tab shows names made
                      // from it. Without this commit the tab would still list "Close By".
                      EXPECT_STREQ(m_pClose->GetName().GetText(), "Shut");
                      EXPECT_STREQ(LiveField(*m_pClose, 1)->GetShortName().GetText(), "Shut By");
                      ShowTab(dialog, 0);
                      Click(DetailsOf(dialog), Details::kIdAttachments);
                      Click(&dialog, kIdCancel);
                      EXPECT_TRUE(dialog.isVisible());
                      Click(&dialog, kIdCancel);
                  }),
              kIdCancel);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(2, kConfigChangesQuestion));
    EXPECT_EQ(Bytes(*m_pClose), original);
    EXPECT_STREQ(LiveField(*m_pClose, 1)->GetShortName().GetText(), "Close By");

    // Yes saves as OK does.
    m_boxes.Clear();
    // Yes goes the way of OK, so the result is kIdOk although the Cancel button was pressed.
    m_boxes.QueueAnswer(kIdYes);
    EXPECT_EQ(Run(kConfigModeEdit, m_pClose,
                  [&](QDialog& dialog) {
                      // Attachments were switched on in the run before and undone by No, so this
                      // click turns them on again. Had the restore missed them, it would turn them
                      // off and the check below would fail.
                      Click(DetailsOf(dialog), Details::kIdAttachments);
                      // Must precede the next click: the time options are enabled only while time
                      // tracking is on.
                      Click(DetailsOf(dialog), Details::kIdTimeTracking);
                      Click(DetailsOf(dialog), Details::kIdTimeLast);
                      Click(&dialog, kIdCancel);
                  }),
              kIdOk);
    EXPECT_TRUE(m_pClose->IsAllowAttachments());
    EXPECT_TRUE(m_pClose->IsTimeTracking());
    EXPECT_EQ(m_pClose->GetTimeTrackingOption(), kTimeTrackingLast);
}

// Builds its own small workflow without the fixture, as the fixture's states would add to the
// count and carry ids of another kind. The locals are declared in the same order as the fixture's
// members, for the same lifetimes.
TEST(EditEventDefinitionLimitTest, MoreThan363ResultingStatesAreRefusedOnOk) {
    NBTempFolder prefs;
    CNBHeadlessClient app{prefs.Root()};
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    std::unique_ptr<CDBDoc> document = nb_defect_links_test::LinkProject({});
    CDefectWorkflowEditObj workflow;
    // Makes 364 states, one more than the limit of 363.
    for (int32_t i = 1; i <= Dlg::kMaxResultingStates + 1; ++i) {
        const std::string name = "S" + std::to_string(i);
        ASSERT_NE(
            workflow.GetStateEditList()->AddStateFromValues(
                name.c_str(), "", true, 0, kStateAttributeOpen, false, kMultiAssignFirstResponse),
            nullptr);
    }
    CEventDefinitionEditObj* wide = workflow.GetEventEditList()->AddEventFromValues(
        "Spread", "", true, 0, false, false, false, kTimeTrackingSum, kAssignEffectNone, "", false);
    ASSERT_NE(wide, nullptr);
    for (int32_t i = 1; i <= Dlg::kMaxResultingStates + 1; ++i) {
        // Relies on the list numbering new states -1, -2 and so on in the order they were added,
        // so that -i is the i-th state made above.
        wide->GetResultingStates().AppendItem(static_cast<ListValue>(-i));
    }
    runner.Queue([&](QDialog& dialog) {
        auto* states = qobject_cast<CNBMultiSelectDropdownDataMenu*>(
            Control(static_cast<Dlg&>(dialog).GetDetailsPage(), Details::kIdResultingStates));
        EXPECT_EQ(states->CountChecked(), Dlg::kMaxResultingStates + 1);
        Click(&dialog, kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        // Takes the count from 364 to exactly 363, which must be accepted: the limit itself is
        // allowed. That only one box is recorded shows that the second OK raised no refusal.
        states->SetCheckById(-1, false);
        Click(&dialog, kIdOk);
    });
    Dlg dialog;
    dialog.Init(kConfigModeEdit, &workflow, document.get(), wide);
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "The maximum number of resulting states that may be specified is 363"});
    EXPECT_EQ(boxes.Boxes()[0].style, kMbOk | kMbIconStop);
    EXPECT_EQ(wide->GetResultingStates().GetCount(),
              static_cast<uint32_t>(Dlg::kMaxResultingStates));
}

// Feeds the icon chooser three files it must refuse and one it must take, then checks that the
// event keeps the file's bytes and not a picture converted from them.
TEST_F(EditEventDefinitionDlgTest, TheIconIsCheckedReadAndShownAndTheQuickLinkKept) {
    NBTempFolder files;
    const auto write = [&](const char* name, const std::string& bytes) {
        WriteWholeFile(files.Path(name), bytes);
        return QString::fromStdString(files.Path(name));
    };
    // In a bitmap header a negative height means rows stored from the top down. The picture is
    // still 16 by 16, so the size check has to go by the absolute height.
    const std::string icon = nb_event_icon_test::Bmp(16, -16);
    // The file names are handed out in the order queued, one for each press of the choose button.
    // The first three files lead to the three expected messages in the same order: wrong size, not
    // a bitmap, load failed.
    m_desktop.QueueFileName(write("big.bmp", nb_event_icon_test::Bmp(32, 32)));
    m_desktop.QueueFileName(write("text.bmp", "not a picture at all, but long enough to be read"));
    m_desktop.QueueFileName(write("bare.bmp", nb_event_icon_test::Bmp(16, 16, 40, false)));
    m_desktop.QueueFileName(write("deploy.bmp", icon));
    EXPECT_EQ(Run(kConfigModeEdit, m_pClose,
                  [&](QDialog& dialog) {
                      ShowTab(dialog, 1);
                      Custom* page = CustomOf(dialog);
                      auto* well = qobject_cast<CNBStatic*>(Control(page, Custom::kIdIcon));
                      for (int i = 0; i < 3; ++i) {
                          Click(page, Custom::kIdChooseIcon);
                          // A refused file must leave both places alone: no picture data in the
                          // event and none on the page.
                          EXPECT_TRUE(m_pClose->GetIcon().GetData() == nullptr) << i;
                          EXPECT_TRUE(well->pixmap().isNull()) << i;
                      }
                      Click(page, Custom::kIdChooseIcon);
                      EXPECT_FALSE(well->pixmap().isNull());
                      EXPECT_EQ(well->pixmap().size(), QSize(16, 16));
                      Click(page, Custom::kIdRemoveIcon);
                      EXPECT_TRUE(well->pixmap().isNull());
                      // Removing the icon empties the event straight away and does not wait for
                      // OK, as choosing one does too. Choosing again afterwards must work, hence
                      // the same file once more.
                      EXPECT_EQ(m_pClose->GetIcon().GetSize(), 0);
                      m_desktop.QueueFileName(QString::fromStdString(files.Path("deploy.bmp")));
                      Click(page, Custom::kIdChooseIcon);
                      Type(page, Custom::kIdGraphicFile, "deploy.gif");
                      Click(page, Custom::kIdToolbarIcon);
                      Click(&dialog, kIdOk);
                  }),
              kIdOk);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{
                  "The selected bitmap is not the right size. It must be 16 x 16 pixels.",
                  kEventIconNotBitmapText, kEventIconLoadFailedText}));
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_EQ(box.style, kMbOk | kMbIconStop);
    }
    // Five choosers were opened: three for the refused files and two for deploy.bmp, before and
    // after the removal.
    ASSERT_EQ(m_desktop.m_fileDialogs.size(), 5u);
    EXPECT_EQ(m_desktop.m_fileDialogs[0].toStdString(),
              "Open | Bitmap Files (*.bmp);;All Files (*)");
    EXPECT_EQ(m_desktop.m_openSuffixes[0].toStdString(), "bmp");
    const CNBBitmap& kept = m_pClose->GetIcon();
    ASSERT_NE(kept.GetData(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.GetData()),
                          static_cast<size_t>(kept.GetSize())),
              icon);
    // The icon is named after the file alone, without the folder it was chosen from.
    EXPECT_STREQ(kept.GetName().GetText(), "deploy.bmp");
    EXPECT_STREQ(m_pClose->GetQuickLinkIconPath().GetText(), "deploy.gif");
    EXPECT_FALSE(m_pClose->IsIncludeEventIcon());

    // Shown again from the event; Remove then OK clears it.
    EXPECT_EQ(Run(kConfigModeEdit, m_pClose,
                  [&](QDialog& dialog) {
                      // The icon is on the page before the Custom tab is brought up, so it is
                      // loaded when the dialog opens and not when the tab is first shown.
                      auto* well =
                          qobject_cast<CNBStatic*>(Control(CustomOf(dialog), Custom::kIdIcon));
                      EXPECT_FALSE(well->pixmap().isNull());
                      ShowTab(dialog, 1);
                      Click(CustomOf(dialog), Custom::kIdRemoveIcon);
                      Click(&dialog, kIdOk);
                  }),
              kIdOk);
    EXPECT_EQ(m_pClose->GetIcon().GetSize(), 0);
}

// Checks per mode which help topic F1 opens, by where the focus is, and that the custom fields
// dialog takes over the editor's mode.
TEST_F(EditEventDefinitionDlgTest, CustomFieldsOpenInTheEditorsModeAndHelpFollowsTheFocus) {
    for (int32_t mode : {kConfigModeAdd, kConfigModeEdit, kConfigModeView}) {
        SCOPED_TRACE(mode);
        // Emptied for each mode so that the two pages expected below are those of this run, the
        // dialog's topic first and the page's second.
        m_app.m_helpPages.clear();
        EXPECT_EQ(Run(mode, mode == kConfigModeAdd ? nullptr : m_pClose,
                      [&](QDialog& dialog) {
                          // The dialog's own topic outside the pages, the
                          // pages' topic inside them.
                          QWidget* cancel = Control(&dialog, kIdCancel);
                          cancel->setFocus();
                          KeyClick(cancel, Qt::Key_F1);
                          ShowTab(dialog, 1);
                          QWidget* fields = Control(CustomOf(dialog), Custom::kIdCustomFields);
                          fields->setFocus();
                          KeyClick(fields, Qt::Key_F1);
                          // Queued from inside the running step, and before the click that needs
                          // it: the click opens a second modal dialog and returns only when that
                          // one has closed, so queuing afterwards would be too late.
                          m_runner.Queue([&](QDialog& shown) {
                              EXPECT_EQ(shown.windowTitle().toStdString(), "Setup Custom Fields");
                              // Opened in the editor's mode.
                              EXPECT_EQ(ButtonText(&shown, kIdCancel),
                                        mode == kConfigModeView ? "OK" : "Cancel");
                              Click(&shown, kIdCancel);
                          });
                          Click(CustomOf(dialog), Custom::kIdCustomFields);
                          Click(&dialog, kIdCancel);
                      }),
                  kIdCancel);
        ASSERT_EQ(m_app.m_helpPages.size(), 2u);
        // View mode has no topic of its own and uses the one for editing.
        EXPECT_EQ(m_app.m_helpPages[0],
                  mode == kConfigModeAdd ? Dlg::kAddHelpTopic : Dlg::kEditHelpTopic);
        EXPECT_EQ(m_app.m_helpPages[1], Dlg::kPageHelpTopic);
    }
    // Titles are recorded as the dialogs appear, so each editor caption is followed by the dialog
    // opened from it.
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{Dlg::kCaptionAdd, "Setup Custom Fields", Dlg::kCaptionEdit,
                                        "Setup Custom Fields", Dlg::kCaptionView,
                                        "Setup Custom Fields"}));
}

}  // namespace nb_edit_event_definition_dlg_test

namespace nb_edit_event_definition_dlg_test {

// Goes through the editor by keyboard alone: the first focus, the full Tab round, and how Escape
// and Enter end it.
TEST_F(EditEventDefinitionDlgTest, KeyboardFocusTabOrderEnterAndEscape) {
    // Name first; the shown page's controls between the tabs and the
    // ending buttons; Escape untouched closes without a question.
    EXPECT_EQ(Run(kConfigModeAdd, nullptr,
                  [&](QDialog&) {
                      EXPECT_EQ(nb_focus_walk::FocusId(), Dlg::kIdName);
                      // Twelve stops and the return to the name make 13. The 0 is the stop between
                      // the description and the page, a widget without a control id of its own.
                      // The time options are missing from the round because they are disabled
                      // while time tracking is off.
                      EXPECT_EQ(nb_focus_walk::TabWalk(13),
                                (std::vector<int32_t>{
                                    Dlg::kIdName, Dlg::kIdDescription, 0, Details::kIdInformational,
                                    Details::kIdResultingStates, Details::kIdAssigns,
                                    Details::kIdAttachments, Details::kIdTimeTracking,
                                    Details::kIdReleaseNotes, Dlg::kIdEnableGroups, kIdOk,
                                    kIdCancel, Dlg::kIdName}));
                      KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
                  }),
              kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // Enter in the name is OK; Escape after a change asks.
    EXPECT_EQ(Run(kConfigModeEdit, m_pClose,
                  [&](QDialog& dialog) {
                      Type(&dialog, Dlg::kIdDescription, "Done");
                      // Queued before Escape because the question comes up while the key is being
                      // handled. Answered with Cancel, it leaves the dialog and the typed
                      // description as they were, which the following Enter then saves.
                      m_boxes.QueueAnswer(kIdCancel);
                      KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
                      EXPECT_TRUE(dialog.isVisible());
                      KeyClick(QApplication::focusWidget(), Qt::Key_Return);
                  }),
              kIdOk);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    EXPECT_STREQ(m_pClose->GetDescription().GetText(), "Done");
}

}  // namespace nb_edit_event_definition_dlg_test
