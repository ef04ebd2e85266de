// The event dialog without a server: the rows an event uses, the system
// event's read-only form, modes, time spent, resulting states and their
// warning, reading back, the checks, the keyboard, the field relationships
// among its lists and the signature that runs out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/bulk_change_test_support.h"
#include "client/issues/defect_event_dlg.h"
#include "client/issues/event_test_document.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/relational_field_record.h"
#include "model/items/custom_value.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_event_dlg_test {

using namespace nb_issue_event_test;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::ShowNow;

QWidget* Control(QWidget* dialog, int32_t id) {
    return NBFindControl(dialog, id);
}

// Visibility is asked relative to the dialog, so a control counts as shown although the dialog
// itself has not been put on screen.
bool Shown(QWidget* dialog, int32_t id) {
    QWidget* control = Control(dialog, id);
    return control != nullptr && control->isVisibleTo(dialog);
}

// Gives an empty list if the control is missing or of another type, so a comparison with expected
// ids fails instead of crashing.
std::vector<int32_t> MenuIds(QWidget* dialog, int32_t id) {
    auto* menu = qobject_cast<CNBDropdownDataMenu*>(Control(dialog, id));
    std::vector<int32_t> ids;
    for (int i = 0; menu != nullptr && i < menu->count(); ++i) {
        ids.push_back(menu->itemData(i).toInt());
    }
    return ids;
}

// Shares one project document among the helpers. Dialogs are built by calling their init step
// directly, so most tests inspect the controls without running or showing the dialog.
class EventDlgTest : public ::testing::Test {
protected:
    // A dialog set up on a new event of the definition, its controls built.
    std::unique_ptr<CDefectEventDlg> Open(int32_t definition, int16_t mode = kEventDlgAdd,
                                          int32_t restriction = 0, bool readOnly = false) {
        // Each call replaces m_event, so after several calls it belongs to the dialog opened last.
        m_event = m_project.NewEvent(definition);
        return OpenOn(*m_event, mode, restriction, readOnly);
    }
    // The event is passed on by address and must outlive the returned dialog. The last two null
    // arguments are the issue and the values shared by several issues, so these dialogs open
    // without either.
    std::unique_ptr<CDefectEventDlg> OpenOn(CDefectEvent& event, int16_t mode,
                                            int32_t restriction = 0, bool readOnly = false) {
        auto dialog = std::make_unique<CDefectEventDlg>();
        dialog->SetupDefectEvent(&m_project.Doc(), mode, &m_project.Workflow(), restriction, &event,
                                 readOnly, nullptr, nullptr, nullptr);
        // Setup has to come first, since building the controls depends on the event, mode and
        // rights it passes in.
        dialog->OnInitDialog();
        return dialog;
    }
    // Where a control of a fresh dialog on Assign (every row used) sits.
    int FullY(int32_t id) {
        // The dialog is gone when this returns; just the number is kept, as a baseline for the
        // layout tests.
        auto full = Open(kAssign);
        return Control(full.get(), id)->y();
    }

    // Declared before the event, so it is destroyed after it.
    EventDocument m_project;
    std::unique_ptr<CDefectEvent> m_event;
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(EventDlgTest, ProjectOpens) {
    ASSERT_TRUE(m_project.Opened());
}

// The rows the event leaves unused close up by the smaller of the two
// columns' freed rows; a hidden tab control leaves no gap either.
TEST_F(EventDlgTest, ArrangeRowsClosesTheUnusedRows) {
    // The Assign dialog gives the baselines: where the notes label, the warning and row 2 sit, and
    // how high the dialog is when no row closes up.
    const int notesY = FullY(kIdEventNotesLabel);
    const int warningY = FullY(kIdEventWarning);
    const int rowTwoY = FullY(kIdEventAssigned);
    const int fullHeight = Open(kAssign)->height();
    struct Case {
        int32_t definition;
        std::vector<int32_t> shown;
        std::vector<int32_t> hidden;
        int rows;
        bool tabs;
    } cases[] = {
        // Assignment and release version: the version moves into row 2, the
        // left column frees nothing, so no shift; the custom field's tab stays.
        {kAssign,
         {kIdEventAssigned, kIdEventState, kIdEventVersionCombo},
         {kIdEventTime, kIdEventHours},
         0,
         true},
        // Two resulting states and time tracking: the state takes row 2.
        {kResolve,
         {kIdEventState, kIdEventTime, kIdEventHours},
         {kIdEventAssigned, kIdEventVersionCombo, kIdEventVersionList},
         1,
         false},
        // Nothing but rows 1 and 4.
        {kComment,
         {kIdEventEnteredBy, kIdEventDate, kIdEventNotes},
         {kIdEventAssigned, kIdEventState, kIdEventTime, kIdEventVersionCombo},
         2,
         false},
        // One resulting state needs no choice.
        {kClose, {kIdEventNotes}, {kIdEventState, kIdEventAssigned}, 2, false},
    };
    // For each definition, checks which fields show and then that everything below the rows moved
    // up by the expected amount.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        auto dialog = Open(c.definition);
        for (int32_t id : c.shown) {
            EXPECT_TRUE(Shown(dialog.get(), id)) << id;
        }
        for (int32_t id : c.hidden) {
            EXPECT_FALSE(Shown(dialog.get(), id)) << id;
        }
        // For Comment, two freed rows move the notes label up by two row heights; for Assign the
        // shift is 0 and the label stays at the baseline.
        const int shift = c.rows * dialog->GetRowHeight();
        EXPECT_EQ(Control(dialog.get(), kIdEventNotesLabel)->y(), notesY - shift);
        EXPECT_EQ(Shown(dialog.get(), kIdEventTabs), c.tabs);
        // A hidden tab control still has a height, which is what the dialog gives back. The
        // warning and the dialog's height lose it on top of the row shift. The notes label loses
        // just the rows, as Resolve shows with one row and no tabs.
        const int tabArea = c.tabs ? 0 : Control(dialog.get(), kIdEventTabs)->height();
        EXPECT_EQ(Control(dialog.get(), kIdEventWarning)->y(), warningY - shift - tabArea);
        EXPECT_EQ(dialog->height(), fullHeight - shift - tabArea);
        // The dialog cannot be dragged smaller than the size it opens with, so the minimum must
        // follow the closed-up height.
        EXPECT_EQ(dialog->GetMinimumTrackSize(), dialog->size());
    }
    auto resolve = Open(kResolve);
    // The state and the version both end up at row 2's height, where the assigned field sits in
    // the full layout, each in the event that leaves that place free.
    EXPECT_EQ(Control(resolve.get(), kIdEventState)->y(), rowTwoY);
    auto assign = Open(kAssign);
    EXPECT_EQ(Control(assign.get(), kIdEventVersionCombo)->y(), rowTwoY);

    // Rows that free nothing move nothing, a hidden tab control included.
    EventProject noCustom;
    // The project has to be configured before the document is built from it. With this security
    // entry for the Assign event, the dialog is expected to hide its tab control.
    noCustom.security = {{MakeFieldKey(kAssign, 301), 1, 2}};
    EventDocument project(noCustom);
    std::unique_ptr<CDefectEvent> event = project.NewEvent(kAssign);
    CDefectEventDlg hiddenTabs;
    hiddenTabs.SetupDefectEvent(&project.Doc(), kEventDlgAdd, &project.Workflow(), 0, event.get(),
                                false, nullptr, nullptr, nullptr);
    hiddenTabs.OnInitDialog();
    EXPECT_FALSE(Shown(&hiddenTabs, kIdEventTabs));
    // Compared with the unshifted baseline: here the hidden tab control's height is not
    // subtracted, unlike in the cases above, where rows were freed as well.
    EXPECT_EQ(Control(&hiddenTabs, kIdEventWarning)->y(), warningY);
    EXPECT_EQ(hiddenTabs.height(), fullHeight);
}

TEST_F(EventDlgTest, SystemEventIsReadOnlyWithOnlySystemAndOkInCancelsPlace) {
    CDefectEvent event;
    event.SetEventDefinition(*m_project.Definition(kResolve));
    // User id -2 is what makes this a system event. The dialog then turns to view mode whatever
    // mode was requested, and the requested mode is still reported separately.
    event.SetUserID(-2);
    event.SetRecordID(40);
    auto editable = OpenOn(event, kEventDlgAdd);
    EXPECT_EQ(editable->GetMode(), kEventDlgView);
    EXPECT_EQ(editable->GetRequestedMode(), kEventDlgAdd);
    EXPECT_TRUE(editable->IsReadOnly());
    // The entered-by list holds the system user alone, so no person can be picked in its place.
    EXPECT_EQ(MenuIds(editable.get(), kIdEventEnteredBy), std::vector<int32_t>{-2});
    auto* menu = qobject_cast<QComboBox*>(Control(editable.get(), kIdEventEnteredBy));
    EXPECT_EQ(menu->currentText(), QStringLiteral("System"));
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(Shown(editable.get(), kIdEventCancel));
    // With Cancel hidden, OK takes over exactly its position and size.
    EXPECT_EQ(Control(editable.get(), kIdEventOk)->geometry(),
              Control(editable.get(), kIdEventCancel)->geometry());
    // Resolve uses both fields, so they are present but disabled rather than left out.
    EXPECT_FALSE(Control(editable.get(), kIdEventState)->isEnabled());
    EXPECT_FALSE(Control(editable.get(), kIdEventTime)->isEnabled());
    // Read only: no warning about removed states, whatever the restriction.
    auto restricted = OpenOn(event, kEventDlgEdit, 2);
    // On an editable Resolve dialog, restriction 2 removes a state and shows the warning, as the
    // test of the resulting states checks. Here the same restriction must leave the label empty.
    EXPECT_TRUE(
        qobject_cast<QLabel*>(Control(restricted.get(), kIdEventWarning))->text().isEmpty());
}

// Checks how the requested mode, the record id and the read-only flag combine. Record id -1 stands
// for an event not stored yet, which turns a request to edit into adding. Setting kind 1 goes with
// adding, and 2 with editing or viewing a stored event.
TEST_F(EventDlgTest, ModesAndTheirSettingKinds) {
    struct Case {
        int16_t mode;
        int32_t recordId;
        bool readOnly;
        int16_t current;
        int16_t kind;
        bool expectReadOnly;
    } cases[] = {
        {kEventDlgAdd, -1, false, kEventDlgAdd, 1, false},
        // A new event opened for editing is an added one.
        {kEventDlgEdit, -1, false, kEventDlgAdd, 1, false},
        {kEventDlgEdit, 40, false, kEventDlgEdit, 2, false},
        {kEventDlgEdit, 40, true, kEventDlgEdit, 2, true},
        {kEventDlgView, 40, false, kEventDlgView, 2, true},
    };
    for (const Case& c : cases) {
        CDefectEvent event;
        event.SetEventDefinition(*m_project.Definition(kResolve));
        event.SetRecordID(c.recordId);
        // An ordinary user id, so that the rules for system events do not force the read-only
        // form.
        event.SetUserID(2);
        auto dialog = OpenOn(event, c.mode, 0, c.readOnly);
        EXPECT_EQ(dialog->GetMode(), c.current) << c.mode << " " << c.recordId;
        EXPECT_EQ(dialog->GetRequestedMode(), c.mode);
        EXPECT_EQ(dialog->GetSettingKind(), c.kind);
        EXPECT_EQ(dialog->IsReadOnly(), c.expectReadOnly);
        // Cancel must be visible exactly when the dialog can be edited, whether it is read-only by
        // flag or by view mode.
        EXPECT_EQ(Shown(dialog.get(), kIdEventCancel), !c.expectReadOnly);
    }
}

// Runs the text reader on its own, without a dialog. -1 is the answer for empty and negative
// texts, distinct from a real 0. In "7.5.9" reading stops at the second point and gives 7.5.
TEST_F(EventDlgTest, TimeSpentIsReadWholeThenFraction) {
    struct Case {
        const char* text;
        double hours;
    } cases[] = {
        {"1.5", 1.5},
        {"12", 12},
        {"", -1},
        {"-3", -1},
        {"-0.5", -1},
        {".25", 0.25},
        {"2.", 2},
        {"7.5.9", 7.5},
        {"0", 0},
        // No overflow on a long text: the maximum check catches it later.
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const Case& c : cases) {
        // Compares within a few units in the last place, which the 30-digit text needs since a
        // double cannot hold all its digits.
        EXPECT_DOUBLE_EQ(NBReadTimeSpent(c.text), c.hours) << c.text;
    }
}

// Runs the dialog modally and presses OK with different times and states. The accepted rows check
// what lands in the event; the refused one checks the message and that the dialog does not end
// with OK.
TEST_F(EventDlgTest, ReadBackAndTheChecks) {
    struct Case {
        const char* hours;
        int32_t state;
        std::vector<std::string> boxes;
        double stored;
    } cases[] = {
        {"1.5", kClosed, {}, 1.5},
        {"", kFixed, {}, -1},
        {"2147483648", kFixed, {"The maximum value for the Time Spent field is 2147483647.99."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        CNBScriptedModalRunner runner;
        auto dialog = Open(kResolve);
        // The queued steps run once the dialog is up in NBRunModal, so they must be queued before
        // that call. They capture the case by reference, which is fine as the run ends within the
        // same pass of the loop.
        runner.Queue([&](QDialog& shown) {
            qobject_cast<CNBDropdownDataMenu*>(Control(&shown, kIdEventState))->SelectId(c.state);
            qobject_cast<CNBEdit*>(Control(&shown, kIdEventTime))
                ->setText(QString::fromLatin1(c.hours));
            qobject_cast<QPushButton*>(Control(&shown, kIdEventOk))->click();
        });
        // Drops messages from earlier passes, so the comparison below sees those of this run only.
        m_boxes.Clear();
        const int32_t result = NBRunModal(*dialog);
        EXPECT_EQ(m_boxes.Texts(), c.boxes);
        // The value 2147483648 lies 0.01 above the allowed 2147483647.99, so OK is refused and the
        // run ends as cancelled. The stored column of that row is not compared.
        if (c.boxes.empty()) {
            EXPECT_EQ(result, kIdOk);
            EXPECT_DOUBLE_EQ(m_event->GetTimeSpent(), c.stored);
            EXPECT_EQ(m_event->GetResultingState(), c.state);
            // An accepted dialog also leaves a signature marked as belonging to an event
            // operation.
            EXPECT_EQ(dialog->GetSignature().GetReservedB(), kSignedOperationEvent);
        } else {
            EXPECT_EQ(result, kIdCancel);
        }
    }
}

// A date that opens as not set takes the date the person ticks.
TEST_F(EventDlgTest, AnUnsetDateTakesTheTickedDate) {
    std::unique_ptr<CDefectEvent> event = m_project.NewEvent(kComment);
    // A record id makes this a stored event, so it opens for editing. The empty date set next is
    // what the date control must show as not set.
    event->SetRecordID(8);
    event->SetDate(CHVDate());
    auto dialog = OpenOn(*event, kEventDlgEdit);
    auto* date = qobject_cast<CHVCustDateTimeCtrl*>(Control(dialog.get(), kIdEventDate));
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(date->IsNotSet());
    // Clicks the real check box rather than setting a date, so the control's own handling of the
    // tick is exercised.
    date->GetCheckBox()->click();
    EXPECT_FALSE(date->IsNotSet());
    // Saves straight from the controls, without a modal run or the checks behind OK.
    dialog->SaveToEvent();
    EXPECT_TRUE(event->GetDate().IsSet());
    // Clearing the box again leaves no date.
    date->GetCheckBox()->click();
    EXPECT_TRUE(date->IsNotSet());
    dialog->SaveToEvent();
    EXPECT_FALSE(event->GetDate().IsSet());
}

// A stored version the project no longer lists goes first and selected,
// and reads back unchanged in both forms.
TEST_F(EventDlgTest, AnUnlistedVersionGoesFirstAndIsKept) {
    // The version field has two forms, an editable combo box and a pick list, and the project
    // option decides which one is used. Both have to keep an unlisted version.
    for (const bool pickList : {false, true}) {
        SCOPED_TRACE(pickList);
        EventProject project;
        project.relations = true;  // the versions 1.10, 1.9, v2
        project.versionPickList = pickList;
        EventDocument doc(project);
        std::unique_ptr<CDefectEvent> event = doc.NewEvent(kAssign);
        event->SetRecordID(9);
        // Not one of the project's three versions, so the dialog has to add it to the list itself.
        event->SetReleaseVersion("0.9 beta");
        CDefectEventDlg dialog;
        dialog.SetupDefectEvent(&doc.Doc(), kEventDlgEdit, &doc.Workflow(), 0, event.get(), false,
                                nullptr, nullptr, nullptr);
        dialog.OnInitDialog();
        auto* version = qobject_cast<QComboBox*>(
            Control(&dialog, pickList ? kIdEventVersionList : kIdEventVersionCombo));
        EXPECT_EQ(version->itemText(0).toStdString(), "0.9 beta");
        EXPECT_EQ(version->currentIndex(), 0);
        // Saving without any change must not lose the old version or swap it for a listed one.
        dialog.SaveToEvent();
        EXPECT_STREQ(event->GetReleaseVersion().GetText(), "0.9 beta");
    }
}

// The focus starts on the first control of the tab order that can take it.
TEST_F(EventDlgTest, FirstFocusSkipsAHiddenEnteredBy) {
    EventProject project;
    // Hides the entered-by field for this event type, so the first candidate for the focus is not
    // available and the date comes next.
    project.security = {{MakeFieldKey(kComment, kEventDlgFieldUser), 1, 2}};
    EventDocument doc(project);
    std::unique_ptr<CDefectEvent> event = doc.NewEvent(kComment);
    CDefectEventDlg dialog;
    dialog.SetupDefectEvent(&doc.Doc(), kEventDlgAdd, &doc.Workflow(), 0, event.get(), false,
                            nullptr, nullptr, nullptr);
    // The dialog is really shown here, because keyboard focus needs a visible window.
    ShowNow(&dialog);
    QWidget* focus = QApplication::focusWidget();
    QWidget* date = Control(&dialog, kIdEventDate);
    ASSERT_NE(focus, nullptr);
    // The date control is made of inner widgets, and one of them may hold the focus instead of the
    // control itself.
    EXPECT_TRUE(focus == date || date->isAncestorOf(focus)) << NBGetControlId(focus);
    dialog.hide();
}

// Restriction 1 leaves out kFixed and 2 leaves out kClosed, each with a warning. Both 0 and 3
// offer the two states without one. The id -2 is the "<not set>" row and stays in every case.
TEST_F(EventDlgTest, ResultingStateChoicesAndTheirWarning) {
    struct Case {
        int32_t restriction;
        std::vector<int32_t> ids;
        bool warned;
    } cases[] = {
        {0, {-2, kFixed, kClosed}, false},
        {1, {-2, kClosed}, true},
        {2, {-2, kFixed}, true},
        {3, {-2, kFixed, kClosed}, false},
    };
    for (const Case& c : cases) {
        auto dialog = Open(kResolve, kEventDlgAdd, c.restriction);
        EXPECT_EQ(MenuIds(dialog.get(), kIdEventState), c.ids) << c.restriction;
        const QString warning =
            qobject_cast<QLabel*>(Control(dialog.get(), kIdEventWarning))->text();
        EXPECT_EQ(warning, c.warned ? QString::fromLatin1(kEventDlgStatesRemoved) : QString())
            << c.restriction;
    }
    // A resulting state no longer offered falls back to "<not set>".
    CDefectEvent event;
    event.SetEventDefinition(*m_project.Definition(kResolve));
    event.SetResultingState(kClosed);
    // Restriction 2 offers kFixed but not the stored kClosed, so the selection has to fall back to
    // -2.
    auto dialog = OpenOn(event, kEventDlgAdd, 2);
    EXPECT_EQ(
        qobject_cast<CNBDropdownDataMenu*>(Control(dialog.get(), kIdEventState))->GetSelectedId(),
        -2);
}

TEST_F(EventDlgTest, KeyboardTabOrderEnterAndEscape) {
    {
        auto dialog = Open(kResolve);
        ShowNow(dialog.get());
        // The walk needs a known start, and the start itself counts as the first entry.
        Control(dialog.get(), kIdEventEnteredBy)->setFocus();
        // The date picker's inner parts carry no id of their own.
        std::vector<int32_t> walk;
        for (int32_t id : TabWalk(8)) {
            // Steps without an id are skipped, and repeated ids in a row are folded into one. That
            // is why the date does not appear in the expected order although Tab passes through
            // it.
            if (id != 0 && (walk.empty() || walk.back() != id)) {
                walk.push_back(id);
            }
        }
        // Keeps the first three stops. Should fewer be found, the list is filled up with zeros and
        // the comparison fails.
        walk.resize(3);
        // The state took row 2's place: it follows the date, then the time.
        EXPECT_EQ(walk, (std::vector<int32_t>{kIdEventEnteredBy, kIdEventState, kIdEventTime}));
        // As the default button, OK is what the Enter key triggers from the other fields; the
        // cases below test that with real key presses.
        EXPECT_TRUE(qobject_cast<QPushButton*>(Control(dialog.get(), kIdEventOk))->isDefault());
        dialog->hide();
    }
    struct Case {
        int key;
        int32_t result;
    } cases[] = {{Qt::Key_Escape, kIdCancel}, {Qt::Key_Return, kIdOk}};
    for (const Case& c : cases) {
        CNBScriptedModalRunner runner;
        auto dialog = Open(kComment);
        // The focus goes to an input field first, so the key reaches the dialog from one of its
        // controls, as it does when a person types.
        runner.Queue([&](QDialog& shown) {
            Control(&shown, kIdEventEnteredBy)->setFocus();
            KeyClick(QApplication::focusWidget(), c.key);
        });
        EXPECT_EQ(NBRunModal(*dialog), c.result) << c.key;
    }
}

// ---------------------------------------------------------------- relationships

constexpr int32_t kCauseKey = MakeFieldKey(kAssign, kCauseField);
// Relations and page controls go by this kind of key, made from the event type and the field
// number.
constexpr int32_t kAreaKey = MakeFieldKey(kAssign, kAreaField);
// The record ids the event keys its custom values by.
constexpr int32_t kCauseValue = 7901, kAreaValue = 7902;

// Null if the dialog has no custom page or the field is not a list, so tests assert on the result
// before using it.
QComboBox* PageList(CAddEditEventDlg& dialog, int32_t key) {
    CEventCustomFieldTab* page = dialog.GetCustomFieldsPage();
    return page != nullptr ? qobject_cast<QComboBox*>(page->FindFieldControl(key)) : nullptr;
}

// Works on any combo box, unlike MenuIds, and treats a null list as empty.
std::vector<int32_t> ListIds(const QComboBox* list) {
    std::vector<int32_t> ids;
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        ids.push_back(list->itemData(i).toInt());
    }
    return ids;
}

// Used for the version list, whose rows are compared by text because the field is handled by its
// text.
std::vector<std::string> ListTexts(const QComboBox* list) {
    std::vector<std::string> texts;
    for (int i = 0; list != nullptr && i < list->count(); ++i) {
        texts.push_back(list->itemText(i).toStdString());
    }
    return texts;
}

// Changes Cause from Code to Docs on a stored event, which rules out Area "Parser". When values
// are kept, Parser stays listed and selected. When forced, Area drops to 0 and the loss carries on
// to the version, which goes blank in the pick list but stays in the box that allows typing.
TEST(EventDlgRelations, ParentChoiceKeepsOrForcesItsChildrenDownTheTree) {
    struct Case {
        const char* name;
        bool force;
        bool pickList;
        std::vector<int32_t> areaIds;
        int32_t area;
        std::string version;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"kept", false, false, {0, 1, 2}, kAreaParser, "1.9", {}},
        {"forced, typed version kept",
         true,
         false,
         {0, 2},
         0,
         "1.9",
         {"The field Area has been forced to not set."}},
        {"forced down to the version pick list",
         true,
         true,
         {0, 2},
         0,
         "",
         {"The following fields have been forced to not set: Area, Release Version."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProject project;
        project.relations = true;
        // Project options are read through the document, so they are set before it is built.
        project.forceChildren = c.force;
        project.versionPickList = c.pickList;
        EventDocument doc(project);
        // A stored event: Cause "Code", Area "Parser", version "1.9".
        std::unique_ptr<CDefectEvent> event = doc.NewEvent(kAssign);
        // The record id makes the event a stored one, so the project's option for editing, not the
        // one for adding, decides between keeping and forcing.
        event->SetRecordID(5);
        event->GetCustomValueList().SetValue(kCauseValue, "1");
        event->GetCustomValueList().SetValue(kAreaValue, "1");
        event->SetReleaseVersion("1.9");
        CDefectEventDlg dialog;
        dialog.SetupDefectEvent(&doc.Doc(), kEventDlgEdit, &doc.Workflow(), 0, event.get(), false,
                                nullptr, nullptr, nullptr);
        dialog.OnInitDialog();
        QComboBox* cause = PageList(dialog, kCauseKey);
        QComboBox* area = PageList(dialog, kAreaKey);
        ASSERT_NE(cause, nullptr);
        ASSERT_NE(area, nullptr);
        // Opening alone must not change anything: Parser is allowed under Code and is still
        // selected.
        EXPECT_EQ(CNBDropdownDataMenu::GetSelectedId(area), kAreaParser);

        // Created after the dialog is set up, so it records the messages caused by the choice
        // below.
        CNBMessageBoxRecorder boxes;
        const int docs = cause->findData(QVariant(kCauseDocs));
        ASSERT_GE(docs, 0);
        // The index is set first because the handler reads the selected id. Setting it from code
        // does not emit activated, which Qt sends only for a person's choice, so the signal is
        // emitted by hand.
        cause->setCurrentIndex(docs);
        emit cause->activated(docs);
        EXPECT_EQ(ListIds(area), c.areaIds);
        EXPECT_EQ(CNBDropdownDataMenu::GetSelectedId(area), c.area);
        auto* version = qobject_cast<QComboBox*>(
            Control(&dialog, c.pickList ? kIdEventVersionList : kIdEventVersionCombo));
        EXPECT_EQ(version->currentText().toStdString(), c.version);
        // One message covers all the fields that lost their value, and it uses the singular or
        // plural wording to match. Keeping values shows none.
        EXPECT_EQ(boxes.Texts(), c.boxes);

        // Read back under the definitions' record ids.
        dialog.SaveToEvent();
        EXPECT_STREQ(event->GetCustomValueList().GetValueText(kCauseValue), "2");
        EXPECT_EQ(event->GetCustomValueList().GetValueAsInt(kAreaValue), c.area);
        // The page files values by field key, the event by record id. Finding one under the field
        // key would mean that saving skipped the conversion.
        EXPECT_EQ(event->GetCustomValueList().FindValue(kAreaKey), nullptr);
        EXPECT_EQ(event->GetReleaseVersion().GetText(), c.version);
    }
}

// Checks the lists as they open, before any choice is made. The parent here is not on the event
// but on the issue: priority 1 removes Docs from Cause. For an event on several issues, the value
// they share has to have the same effect.
TEST(EventDlgRelations, ListsOpenNarrowedByTheIssueOrTheValuesTheIssuesShare) {
    EventProject project;
    project.relations = true;
    EventDocument doc(project);
    CDefect high;
    high.SetPriorityID(1);
    CDefect low;
    low.SetPriorityID(2);
    CParentFieldValuesList shared;
    // Field 5 with value 1 is the shared priority, the counterpart of the issue with priority 1.
    // The list stays owned by the test and outlives the dialogs that read it.
    shared.Append(std::make_unique<CParentFieldValue>(5, 1));
    struct Case {
        const char* name;
        CDefect* issue;
        const CParentFieldValuesList* parents;
        std::vector<int32_t> causeIds;
    };
    // A case gives an issue, shared values or neither. With neither, the parent has no value and
    // nothing is taken away from Cause.
    const Case cases[] = {
        {"issue's priority takes Docs away", &high, nullptr, {0, 1}},
        {"another priority keeps it", &low, nullptr, {0, 1, kCauseDocs}},
        {"the issues' shared priority", nullptr, &shared, {0, 1}},
        {"neither", nullptr, nullptr, {0, 1, kCauseDocs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDefectEvent> event = doc.NewEvent(kAssign);
        CDefectEventDlg dialog;
        dialog.SetupDefectEvent(&doc.Doc(), kEventDlgAdd, &doc.Workflow(), 0, event.get(), false,
                                nullptr, c.issue, c.parents);
        dialog.OnInitDialog();
        EXPECT_EQ(ListIds(PageList(dialog, kCauseKey)), c.causeIds);
        // No Area: its rule takes version "1.9" away.
        EXPECT_EQ(ListTexts(qobject_cast<QComboBox*>(Control(&dialog, kIdEventVersionCombo))),
                  (std::vector<std::string>{"", "1.10", "v2"}));
    }
}

// ---------------------------------------------------------------- signature

class EventDlgSignatureTest : public nb_bulk_dialogs_test::NBBulkDialogsTest {
protected:
    // This fixture brings its own document, because its base class supplies the signing, modal
    // runner and log-off checks instead of the event project.
    EventDocument m_project;
};

TEST_F(EventDlgSignatureTest, SignatureAttemptsRunOutCancelTheDialogAndLogOff) {
    // Has to be set before OK is pressed, since the signature is asked for while the dialog is
    // closing.
    m_signing.bRunOut = true;
    std::unique_ptr<CDefectEvent> event = m_project.NewEvent(kComment);
    CDefectEventDlg dialog;
    dialog.SetupDefectEvent(&m_project.Doc(), kEventDlgAdd, &m_project.Workflow(), 0, event.get(),
                            false, nullptr, nullptr, nullptr);
    // The click asks for OK, yet the run must end as Cancel: running out of attempts overrides the
    // button.
    m_runner.Queue(
        [](QDialog& shown) { qobject_cast<QPushButton*>(Control(&shown, kIdEventOk))->click(); });
    EXPECT_EQ(NBRunModal(dialog), kIdCancel);
    // The signature is requested once, not again after the attempts have run out, and the session
    // is then logged off.
    EXPECT_EQ(m_signing.asked.size(), 1U);
    EXPECT_TRUE(LoggedOff());
}

}  // namespace nb_event_dlg_test
