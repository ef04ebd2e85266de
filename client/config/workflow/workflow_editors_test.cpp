// The workflow's state, transition and assignment-rule editors and the
// event's field editors offscreen over an issue workflow edit object built
// here (states, events with their fields, transitions), without a server:
// the state editor's checks, the 318 allowed events per state, the
// assignment rules' radio and Up/Down rules, the event field editor's
// limits and checks, the Fields page and the event's custom fields, and
// Cancel → No putting back what each edited.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "client/config/fields/add_edit_custom_field.h"
#include "client/config/fields/custom_fields_list_ctrl.h"
#include "client/config/workflow/edit_event_def_custom_fields_dlg.h"
#include "client/config/workflow/edit_event_field_dlg.h"
#include "client/config/workflow/edit_event_fields_page.h"
#include "client/config/workflow/edit_state_definition_dlg.h"
#include "client/config/workflow/edit_transition_dlg.h"
#include "client/config/workflow/edit_workflow_assignment_rules_dlg.h"
#include "client/config/workflow/field_definition_list_ctrl.h"
#include "client/issues/defect_links_test_support.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_test_fixture.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_workflow_editors_test {

using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;
using StateDlg = CEditStateDefinitionDlg;
using TransitionDlg = CEditTransitionDlg;
using RulesDlg = CEditWorkflowAssignmentRulesDlg;
using FieldDlg = CEditEventFieldDlg;

// A missing control is recorded as a failure that names its id, so a renumbered or dropped control
// can be told from a wrong value.
QWidget* Control(QWidget* dialog, int32_t id) {
    QWidget* found = NBFindControl(dialog, id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

// Works for push buttons, radio buttons and check boxes alike through their common base. click()
// does nothing on a disabled button, so a test that cares about that state asks Enabled() as well.
// The assertion leaves only this helper, not the test that called it.
void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(Control(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

bool Enabled(QWidget* dialog, int32_t id) {
    return Control(dialog, id)->isEnabled();
}

bool Checked(QWidget* dialog, int32_t id) {
    return qobject_cast<QAbstractButton*>(Control(dialog, id))->isChecked();
}

// Gives what the control shows, trying line edit, combo box, label and at last a button's caption.
// For a combo box it is the current entry, so an empty string there means that nothing is chosen.
std::string Text(QWidget* dialog, int32_t id) {
    QWidget* control = Control(dialog, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text().toStdString();
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        return combo->currentText().toStdString();
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text().toStdString();
    }
    return qobject_cast<QAbstractButton*>(control)->text().toStdString();
}

// Sends key events instead of calling setText(), so the edit's own limits on typing take part: 33
// characters typed into a state name leave 32. The old text is selected and deleted first, so an
// empty string clears the edit.
void Type(QWidget* dialog, int32_t id, const std::string& text) {
    auto* edit = qobject_cast<CNBEdit*>(Control(dialog, id));
    edit->setFocus();
    edit->selectAll();
    KeyClick(edit, Qt::Key_Delete);
    KeyClicks(edit, QString::fromStdString(text));
}

// One string for each row, its first columns joined by a bar, such as "Date|Fix Date|%Z_FIXDTE%"
// for three columns. A single comparison then covers the texts, their order and the number of
// rows.
std::vector<std::string> Rows(const CCustomListCtrl* list, int32_t columns = 1) {
    std::vector<std::string> rows;
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
        std::string text = list->GetItemText(row, 0).GetText();
        for (int32_t column = 1; column < columns; ++column) {
            text += std::string("|") + list->GetItemText(row, column).GetText();
        }
        rows.push_back(text);
    }
    return rows;
}

// SelectItem() adds to the selection, and the editors open with a row already chosen, so without
// the clearing that row would be acted on too.
void SelectRows(CCustomListCtrl* list, std::initializer_list<int32_t> rows) {
    list->clearSelection();
    for (int32_t row : rows) {
        list->SelectItem(row);
    }
}

// Copies the ids out in their order, so that lists can be compared as vectors; the array's
// positions start at 1.
std::vector<int32_t> Values(const CAdvDynamicArray& ids) {
    std::vector<int32_t> values;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        values.push_back(ids.GetValue(i));
    }
    return values;
}

// The record as it is written to a request. Comparing the bytes from before and after an edit
// catches a change in any written member without naming them one by one; a member that is not
// written goes unnoticed.
template <class Record>
std::string Bytes(const Record& record) {
    CNBReqBuffer buffer;
    record.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Base of the tests here: a headless client, a document and an empty workflow, made anew for each
// test. A test queues a step on m_runner and then calls DoModal(), which runs the step against the
// open dialog. Message boxes raised meanwhile are recorded in m_boxes and answered from its queue.
class WorkflowEditorsTest : public ::testing::Test {
protected:
    WorkflowEditorsTest() {
        // The workflow only borrows these definitions from the document. They supply the issue
        // fields that an event field must not clash with, such as the one labelled "Platform" in
        // the field editor's test.
        m_workflow.SetBorrowedFieldDefinitions(m_document->GetLookup()->GetFieldDefinitions());
    }

    CStateDefinitionEditObj* State(const char* name, bool active = true,
                                   int16_t attribute = kStateAttributeOpen) {
        CStateDefinitionEditObj* state = m_workflow.GetStateEditList()->AddStateFromValues(
            name, "", active, 0, attribute, false, kMultiAssignFirstResponse);
        // The transition and rules editors work on a state's transition, so it is made along with
        // the state and found again by TransitionOf().
        m_workflow.GetTransitionEditList()->AddNewTransition(state->GetKey(), false);
        return state;
    }

    // Adds an event leading to the given states. An id of 0 among them stands for no state change.
    CEventDefinitionEditObj* Event(const char* name, std::initializer_list<int32_t> resulting,
                                   bool active = true, bool informational = false) {
        CEventDefinitionEditObj* event = m_workflow.GetEventEditList()->AddEventFromValues(
            name, "", active, 0, informational, false, false, kTimeTrackingSum, kAssignEffectNone,
            "", false);
        for (int32_t id : resulting) {
            event->GetResultingStates().AppendItem(static_cast<uint32_t>(id));
        }
        return event;
    }

    CTransition* TransitionOf(const CStateDefinition* state) {
        return m_workflow.FindTransitionsFromState(state->GetKey());
    }

    NBTempFolder m_prefs;
    // Members are built from top to bottom and destroyed in reverse: the client takes its path
    // from the folder above it, and the workflow goes before the document whose field definitions
    // it borrows.
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CDefectWorkflowEditObj m_workflow;
};

// ---------------------------------------------------------------- state editor

TEST_F(WorkflowEditorsTest, TheStateEditorAddsWhatTheWorkflowTakes) {
    // "Open" has to be there before the cases run, since one of them enters that name again and
    // must be refused.
    State("Open");
    State("Closed", true, kStateAttributeClosed);
    struct Case {
        const char* what;
        std::string name;
        int attributeRow;
        const char* refusal;  // empty: taken
        const char* stored;
    };
    // One character over the limit. The edit drops it while typing, so this case ends with a
    // stored name of 32 and not with a refusal.
    const std::string thirtyThree(33, 'N');
    const Case cases[] = {
        {"taken, trimmed", "  Verified  ", 1, "", "Verified"},
        {"only blanks", "   ", 0, "State names must be between 1 and 32 characters.", ""},
        {"another state's name", "Open", 0,
         "The name you entered is not unique.  Please enter a unique name.", ""},
        {"33 typed, 32 kept", thirtyThree, 0, "", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder collects over the whole test, and the checks below look at the first box of
        // this case.
        m_boxes.Clear();
        const int32_t before = m_workflow.GetStateList()->CountLiveItems();
        // Only queued here and run inside DoModal() below, so the captured case and counters are
        // still in scope when the step uses them.
        m_runner.Queue([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), StateDlg::kCaptionAdd);
            EXPECT_EQ(Text(&dialog, StateDlg::kIdAttribute), "Open");
            Type(&dialog, StateDlg::kIdName, c.name);
            Type(&dialog, StateDlg::kIdDescription, "Checked by QA");
            auto* attribute = qobject_cast<QComboBox*>(Control(&dialog, StateDlg::kIdAttribute));
            attribute->setCurrentIndex(c.attributeRow);
            Click(&dialog, kIdOk);
            if (*c.refusal != '\0') {
                EXPECT_TRUE(dialog.isVisible()) << "the dialog stays with the input";
                EXPECT_EQ(Text(&dialog, StateDlg::kIdDescription), "Checked by QA");
                // The question comes up during the click on Cancel, so its answer has to be
                // waiting before that click.
                m_boxes.QueueAnswer(kIdNo);
                Click(&dialog, kIdCancel);
            }
        });
        StateDlg dialog;
        // Edit mode without a state to edit turns into add mode, which the next check confirms.
        dialog.Init(kConfigModeEdit, &m_workflow, m_document.get(), nullptr);
        EXPECT_EQ(dialog.GetMode(), kConfigModeAdd);
        const int32_t result = dialog.DoModal();
        if (*c.refusal != '\0') {
            EXPECT_EQ(result, kIdCancel);
            ASSERT_FALSE(m_boxes.Boxes().empty());
            EXPECT_EQ(m_boxes.Boxes()[0].text, c.refusal);
            EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconStop);
            EXPECT_EQ(m_workflow.GetStateList()->CountLiveItems(), before);
            EXPECT_EQ(dialog.GetState(), nullptr) << "the refused new state went on No";
            continue;
        }
        EXPECT_EQ(result, kIdOk);
        EXPECT_TRUE(m_boxes.Texts().empty());
        const CStateDefinition* added = m_workflow.FindStateByName(c.stored);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(dialog.GetState(), added);
        EXPECT_EQ(added->GetDescription(), "Checked by QA");
        // Combo rows count from 0 and stored attributes from 1: "Verified" is entered with row 1
        // and stored with attribute 2.
        EXPECT_EQ(added->GetStateAttribute(), c.attributeRow + 1);
        // A state added through the editor gets its transition record as well, just as the
        // fixture's State() gives one to the states it makes.
        EXPECT_NE(m_workflow.FindTransitionsFromState(added->GetKey()), nullptr);
        EXPECT_EQ(m_workflow.GetStateList()->CountLiveItems(), before + 1);
    }
}

TEST_F(WorkflowEditorsTest, TheStateEditorEditsInPlaceAndPutsBackOnNo) {
    CStateDefinitionEditObj* open = State("Open");
    open->SetDescription("New issues");
    open->SetStateAttribute(7);  // no such attribute: nothing is chosen
    // Taken after the unknown attribute is set, so putting the state back has to restore the 7 too
    // and not some valid choice.
    const std::string original = Bytes(*open);

    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), StateDlg::kCaptionEdit);
        EXPECT_EQ(Text(&dialog, StateDlg::kIdName), "Open");
        EXPECT_EQ(Text(&dialog, StateDlg::kIdDescription), "New issues");
        EXPECT_EQ(Text(&dialog, StateDlg::kIdAttribute), "");
        // Refused because no attribute is chosen, which gives the first of the five boxes compared
        // after the run.
        Click(&dialog, kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        Type(&dialog, StateDlg::kIdName, "Reopened");
        // Cancel keeps the dialog, Yes runs OK (still refused), No puts back.
        m_boxes.QueueAnswer(kIdCancel);
        Click(&dialog, kIdCancel);
        EXPECT_TRUE(dialog.isVisible());
        m_boxes.QueueAnswer(kIdYes);
        Click(&dialog, kIdCancel);
        EXPECT_TRUE(dialog.isVisible());
        m_boxes.QueueAnswer(kIdNo);
        Click(&dialog, kIdCancel);
    });
    StateDlg dialog;
    dialog.Init(kConfigModeEdit, &m_workflow, m_document.get(), open);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(Bytes(*open), original);
    const std::string attributeRefused = "Please choose a valid attribute for this state.";
    // In order: OK refused, Cancel answered with Cancel, Cancel answered with Yes, the refusal of
    // the OK that Yes ran, and Cancel answered with No.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{attributeRefused, kConfigChangesQuestion,
                                                         kConfigChangesQuestion, attributeRefused,
                                                         kConfigChangesQuestion}));
    // The third of Yes, No and Cancel is the default button, so a careless Enter keeps the dialog
    // open and loses nothing.
    EXPECT_EQ(m_boxes.Boxes()[1].style, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);

    // Fixed and saved: the same state, changed.
    m_boxes.Clear();
    m_runner.Queue([&](QDialog& dialog) {
        Type(&dialog, StateDlg::kIdName, "Reopened");
        qobject_cast<QComboBox*>(Control(&dialog, StateDlg::kIdAttribute))->setCurrentIndex(1);
        Click(&dialog, kIdOk);
    });
    StateDlg again;
    again.Init(kConfigModeEdit, &m_workflow, m_document.get(), open);
    EXPECT_EQ(again.DoModal(), kIdOk);
    EXPECT_EQ(open->GetName(), "Reopened");
    EXPECT_EQ(open->GetStateAttribute(), kStateAttributeClosed);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(WorkflowEditorsTest, TheStateEditorOnlyShowsInViewMode) {
    CStateDefinitionEditObj* open = State("Open");
    const std::string original = Bytes(*open);
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), StateDlg::kCaptionView);
        for (int32_t id : {StateDlg::kIdName, StateDlg::kIdDescription, StateDlg::kIdAttribute}) {
            EXPECT_FALSE(Enabled(&dialog, id)) << id;
        }
        // With OK hidden, Cancel is the one button left and takes over the caption "OK". Closing a
        // view therefore still returns kIdCancel, as the check after the run expects.
        EXPECT_FALSE(Control(&dialog, kIdOk)->isVisible());
        EXPECT_EQ(Text(&dialog, kIdCancel), "OK");
        Click(&dialog, kIdCancel);
    });
    StateDlg dialog;
    dialog.Init(kConfigModeView, &m_workflow, m_document.get(), open);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(Bytes(*open), original);
    EXPECT_TRUE(m_boxes.Texts().empty());

    StateDlg missing;
    // Without a document DoModal() returns kConfigNotShown and runs no dialog, which is why no
    // step is queued for it.
    missing.Init(kConfigModeEdit, &m_workflow, nullptr, open);
    EXPECT_EQ(missing.DoModal(), kConfigNotShown);
}

// Enter is OK in each editor, Escape its Cancel: unchanged it asks nothing.
TEST_F(WorkflowEditorsTest, EnterIsOkAndEscapeIsCancelInEveryEditor) {
    CStateDefinitionEditObj* open = State("Open");
    CEventDefinitionEditObj* fix = Event("Fix", {open->GetKey()});
    CTransition* transition = TransitionOf(open);
    // The key goes to the widget that has the focus, as a real one would, and must travel from
    // there up to the dialog. If nothing has the focus, the dialog gets it directly.
    const auto escape = [&](QDialog& dialog) {
        auto* ok = qobject_cast<QPushButton*>(Control(&dialog, kIdOk));
        EXPECT_TRUE(ok->isDefault()) << dialog.windowTitle().toStdString();
        KeyClick(dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog, Qt::Key_Escape);
    };
    // One step for each of the four editors opened below; the steps are used up in the order they
    // were queued.
    for (int i = 0; i < 4; ++i) {
        m_runner.Queue(escape);
    }
    StateDlg state;
    state.Init(kConfigModeEdit, &m_workflow, m_document.get(), open);
    EXPECT_EQ(state.DoModal(), kIdCancel);
    TransitionDlg transitions;
    transitions.Init(kConfigModeEdit, &m_workflow, m_document.get(), transition, "Open");
    EXPECT_EQ(transitions.DoModal(), kIdCancel);
    RulesDlg rules;
    rules.Init(kConfigModeEdit, &m_workflow, m_document.get(), transition, open);
    EXPECT_EQ(rules.DoModal(), kIdCancel);
    FieldDlg field;
    field.Init(kConfigModeEdit, &m_workflow, m_document.get(), fix,
               fix->FindEventField(kEventFieldNotes));
    EXPECT_EQ(field.DoModal(), kIdCancel);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_runner.LeftOpen(), 0);

    // Enter in the name adds the state.
    m_runner.Queue([&](QDialog& dialog) {
        Type(&dialog, StateDlg::kIdName, "Verified");
        // Return in a line edit presses the dialog's default button, which the steps above found
        // to be OK.
        KeyClick(Control(&dialog, StateDlg::kIdName), Qt::Key_Return);
    });
    StateDlg add;
    add.Init(kConfigModeAdd, &m_workflow, m_document.get(), nullptr);
    EXPECT_EQ(add.DoModal(), kIdOk);
    EXPECT_NE(m_workflow.FindStateByName("Verified"), nullptr);
}

TEST_F(WorkflowEditorsTest, TabWalksTheInputsAndF1OpensEachEditorsTopic) {
    using nb_focus_walk::FocusId;
    using nb_focus_walk::TabWalk;
    CStateDefinitionEditObj* open = State("Open");
    CEventDefinitionEditObj* fix = Event("Fix", {open->GetKey()});
    CTransition* transition = TransitionOf(open);
    // F1 is pressed before the dialog closes, on whichever widget has the focus. Cancel asks
    // nothing afterwards, because no step here edits anything.
    const auto help = [](QDialog& dialog) {
        KeyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &dialog,
                 Qt::Key_F1);
        Click(&dialog, kIdCancel);
    };
    // The five steps queued here meet the five dialogs below in the same order: state edit, state
    // add, transition, rules, field.
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(FocusId(), StateDlg::kIdName);
        // The walk lists the starting control first. Five controls take the focus, so the sixth
        // entry is the name again and shows that Tab wraps round from Cancel.
        EXPECT_EQ(TabWalk(6), (std::vector<int32_t>{StateDlg::kIdName, StateDlg::kIdDescription,
                                                    StateDlg::kIdAttribute, kIdOk, kIdCancel,
                                                    StateDlg::kIdName}));
        help(dialog);
    });
    m_runner.Queue(help);
    m_runner.Queue(help);
    m_runner.Queue(help);
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(FocusId(), FieldDlg::kIdName);
        // Five entries reach from the name to Cancel without wrapping. The code prefix shown
        // beside the code edit is not a stop on the way.
        EXPECT_EQ(TabWalk(5), (std::vector<int32_t>{FieldDlg::kIdName, FieldDlg::kIdLongLabel,
                                                    FieldDlg::kIdCode, kIdOk, kIdCancel}));
        help(dialog);
    });
    StateDlg edit;
    edit.Init(kConfigModeEdit, &m_workflow, m_document.get(), open);
    edit.DoModal();
    StateDlg add;
    add.Init(kConfigModeAdd, &m_workflow, m_document.get(), nullptr);
    add.DoModal();
    TransitionDlg transitions;
    transitions.Init(kConfigModeEdit, &m_workflow, m_document.get(), transition, "Open");
    transitions.DoModal();
    RulesDlg rules;
    rules.Init(kConfigModeEdit, &m_workflow, m_document.get(), transition, open);
    rules.DoModal();
    FieldDlg field;
    field.Init(kConfigModeEdit, &m_workflow, m_document.get(), fix,
               fix->FindEventField(kEventFieldNotes));
    field.DoModal();
    // The state editor has one topic for editing and another for adding, so it accounts for the
    // first two pages.
    EXPECT_EQ(m_app.m_helpPages,
              (std::vector<std::string>{StateDlg::kEditHelpTopic, StateDlg::kAddHelpTopic,
                                        TransitionDlg::kHelpTopic, RulesDlg::kHelpTopic,
                                        FieldDlg::kHelpTopic}));
    // The list above compares against the same constant the editor uses and would follow any
    // change to it; this check fixes the page name itself.
    EXPECT_EQ(std::string(RulesDlg::kHelpTopic), "Edit_assign_rules.html");
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// ---------------------------------------------------------------- transition editor

// 363 states; event i (1..330) leads to state i, and event 1 also to
// states 9, 10 and 321..363, so events 1..8 and 11..320 (318) reach every
// state.
class TransitionLimitTest : public WorkflowEditorsTest {
protected:
    // Names count from 1 and the vectors from 0, so "State i" is m_states[i - 1], and the events
    // are kept the same way.
    TransitionLimitTest() {
        for (int i = 1; i <= 363; ++i) {
            m_states.push_back(State(("State " + std::to_string(i)).c_str()));
        }
        for (int i = 1; i <= 330; ++i) {
            CEventDefinitionEditObj* event =
                Event(("Event " + std::to_string(i)).c_str(), {m_states[i - 1]->GetKey()});
            // Does nothing unless i is 1. For event 1, s takes 9 and 10, jumps to 321 and runs on
            // to 363, adding 2 + 43 = 45 states to the one the event already leads to.
            for (int s = 9; i == 1 && s <= 363; s = s == 10 ? 321 : s + 1) {
                event->GetResultingStates().AppendItem(
                    static_cast<uint32_t>(m_states[s - 1]->GetKey()));
            }
            m_events.push_back(event);
        }
        m_pTransition = TransitionOf(m_states[0]);
    }

    // Allows the events from first to last, both included, so Allow(11, 320) gives 310. It goes
    // through the model's ChangeAllowedEvents(), which ranks the states those events reach.
    void Allow(int first, int last) {
        CWorkflowIdList ids;
        for (int i = first; i <= last; ++i) {
            ids.AppendItem(static_cast<uint32_t>(m_events[i - 1]->GetKey()));
        }
        m_workflow.ChangeAllowedEvents(m_pTransition, ids, true);
    }

    std::vector<CStateDefinitionEditObj*> m_states;
    std::vector<CEventDefinitionEditObj*> m_events;
    CTransition* m_pTransition = nullptr;
};

TEST_F(TransitionLimitTest, MoreThan318AllowedEventsAreRefusedBeforeTheModel) {
    Allow(11, 320);  // 310 allowed
    ASSERT_EQ(m_pTransition->GetAllowedEvents().GetCount(), 310u);
    struct Case {
        int chosen;
        bool taken;
    };
    // With 310 allowed there is room for 8 more: 10 would make 320 and 9 would make 319, while 8
    // makes exactly 318. The refused cases come first, since they leave the transition as it was,
    // and the taken one would change the starting point of a case after it.
    for (const Case c : {Case{10, false}, Case{9, false}, Case{8, true}}) {
        SCOPED_TRACE(c.chosen);
        m_boxes.Clear();
        const std::string before = Bytes(*m_pTransition);
        m_runner.Queue([&](QDialog& dialog) {
            auto& editor = static_cast<TransitionDlg&>(dialog);
            // Events 1..10 and 321..330 are not allowed yet.
            ASSERT_EQ(editor.GetConfiguredList()->GetItemCount(), 20);
            editor.GetConfiguredList()->clearSelection();
            for (int row = 0; row < c.chosen; ++row) {
                editor.GetConfiguredList()->SelectItem(row);
            }
            Click(&dialog, TransitionDlg::kIdAdd);
            // A choice that is too large is refused as a whole: the count stays at 310, and the
            // first events that would still have fitted are not moved. The 8 that are taken leave
            // 20 - 8 = 12 on the other side.
            EXPECT_EQ(editor.GetAllowedList()->GetItemCount(), c.taken ? 318 : 310);
            EXPECT_EQ(editor.GetConfiguredList()->GetItemCount(), c.taken ? 12 : 20);
            // OK closes the editor in the refused cases too, as the limit stops the adding and not
            // the editor, so DoModal() returns kIdOk for every case.
            Click(&dialog, kIdOk);
        });
        TransitionDlg dialog;
        dialog.Init(kConfigModeEdit, &m_workflow, m_document.get(), m_pTransition, "State 1");
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        if (!c.taken) {
            // A refusal shows one box. Its text is compared with the editor's own function first
            // and then, below, with the words a person reads, so that the number 318 is checked as
            // well.
            EXPECT_EQ(m_boxes.Texts(),
                      std::vector<std::string>{TransitionDlg::GetLimitText().GetText()});
            EXPECT_EQ(m_boxes.Texts()[0], "The maximum number of allowed events is 318.");
            EXPECT_EQ(m_boxes.Boxes()[0].style, static_cast<uint32_t>(kMbOk));
            EXPECT_EQ(Bytes(*m_pTransition), before) << "nothing changed";
            continue;
        }
        EXPECT_TRUE(m_boxes.Texts().empty());
        EXPECT_EQ(m_pTransition->GetAllowedEvents().GetCount(), 318u);
        // Events 1..8 joined, event 1 with the states no other event
        // reaches: every one of the 363 states is a resulting state now.
        EXPECT_EQ(m_pTransition->GetPriorities().GetCount(), 363u);
    }

    // All 363 shown in the assignment rules' priority list.
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(static_cast<RulesDlg&>(dialog).GetPriorityList()->GetItemCount(), 363);
        Click(&dialog, kIdCancel);
    });
    RulesDlg rules;
    rules.Init(kConfigModeEdit, &m_workflow, m_document.get(), m_pTransition, m_states[0]);
    EXPECT_EQ(rules.DoModal(), kIdCancel);
}

TEST_F(TransitionLimitTest, RemovingDropsTheStatesNoLongerReached) {
    // Event 1 reaches 46 states, events 2 and 3 one each. Removing events 1 and 3 has to take all
    // their states out of the ranking and leave just State 2.
    Allow(1, 3);
    m_runner.Queue([&](QDialog& dialog) {
        auto& editor = static_cast<TransitionDlg&>(dialog);
        EXPECT_EQ(Rows(editor.GetAllowedList()),
                  (std::vector<std::string>{"Event 1", "Event 2", "Event 3"}));
        EXPECT_FALSE(Enabled(&dialog, TransitionDlg::kIdRemove)) << "nothing allowed chosen";
        SelectRows(editor.GetAllowedList(), {0, 2});
        EXPECT_TRUE(Enabled(&dialog, TransitionDlg::kIdRemove));
        Click(&dialog, TransitionDlg::kIdRemove);
        EXPECT_EQ(Rows(editor.GetAllowedList()), std::vector<std::string>{"Event 2"});
        // The first removed row was row 0, and the row that moved up into its place is chosen
        // next, so Remove can be clicked again.
        EXPECT_EQ(editor.GetAllowedList()->GetSelectedIndex(), 0) << "the row index kept";
        Click(&dialog, kIdOk);
    });
    TransitionDlg dialog;
    dialog.Init(kConfigModeEdit, &m_workflow, m_document.get(), m_pTransition, "State 1");
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    // m_states[1] is State 2, the only state that Event 2 leads to.
    EXPECT_EQ(Values(m_pTransition->GetPriorities()), std::vector<int32_t>{m_states[1]->GetKey()});
}

TEST_F(WorkflowEditorsTest, TheTransitionEditorListsWhatMayStillBeAllowed) {
    CStateDefinitionEditObj* open = State("Open");
    CStateDefinitionEditObj* fixed = State("Fixed");
    CEventDefinitionEditObj* fix = Event("Fix", {fixed->GetKey()});
    Event("Comment", {0}, true, true);  // informational: allowed everywhere anyway
    CEventDefinitionEditObj* retired = Event("Retired", {fixed->GetKey()}, false);
    CEventDefinitionEditObj* stay = Event("Stay", {0});
    CEventDefinitionEditObj* gone = Event("Gone", {fixed->GetKey()});
    // A deleted event remains an object of the workflow but must turn up in neither list of the
    // editor.
    gone->SetDeleted(true);
    CTransition* transition = TransitionOf(open);
    // Done before the bytes are taken, so No has to bring back a transition with exactly this one
    // allowed event.
    AppendIds(transition->GetAllowedEvents(), {retired->GetKey()});
    const std::string original = Bytes(*transition);

    m_runner.Queue([&](QDialog& dialog) {
        auto& editor = static_cast<TransitionDlg&>(dialog);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Edit Transitions For State: Open");
        EXPECT_EQ(Text(&dialog, TransitionDlg::kIdState), "State: Open");
        // Two of the five events are left to choose: Comment is informational, Retired is allowed
        // already and Gone is deleted.
        EXPECT_EQ(Rows(editor.GetConfiguredList()), (std::vector<std::string>{"Fix", "Stay"}));
        EXPECT_EQ(Rows(editor.GetAllowedList()), std::vector<std::string>{"Retired"});
        EXPECT_EQ(editor.GetAllowedList()->RowLook(0), EListRowLook::kDisabled);
        EXPECT_EQ(editor.GetConfiguredList()->GetSelectedIndex(), 0);
        EXPECT_TRUE(Enabled(&dialog, TransitionDlg::kIdAdd));
        EXPECT_FALSE(Enabled(&dialog, TransitionDlg::kIdRemove));
        // A double click adds the chosen rows.
        SelectRows(editor.GetConfiguredList(), {0, 1});
        // The signal names row 1 alone, yet both chosen rows move: the selection decides and not
        // the row that was clicked.
        emit editor.GetConfiguredList()->doubleClicked(
            editor.GetConfiguredList()->Model().index(1, 0));
        EXPECT_EQ(editor.GetConfiguredList()->GetItemCount(), 0);
        EXPECT_FALSE(Enabled(&dialog, TransitionDlg::kIdAdd));
        EXPECT_EQ(Rows(editor.GetAllowedList()),
                  (std::vector<std::string>{"Retired", "Fix", "Stay"}));
        // Read from the transition while the dialog is still open, because the editor changes it
        // in place. Fix brings in Fixed, and Stay, with its id 0, brings in Open, the state the
        // transition starts from.
        EXPECT_EQ(Values(transition->GetPriorities()),
                  (std::vector<int32_t>{fixed->GetKey(), open->GetKey()}))
            << "no state change ranks the state itself";
        m_boxes.QueueAnswer(kIdNo);
        Click(&dialog, kIdCancel);
    });
    TransitionDlg dialog;
    dialog.Init(kConfigModeEdit, &m_workflow, m_document.get(), transition, "Open");
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(Bytes(*transition), original) << "No put the transition back";
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
    EXPECT_NE(fix, nullptr);
    EXPECT_NE(stay, nullptr);

    // View mode: nothing moves, Cancel reads OK and asks nothing.
    m_boxes.Clear();
    m_runner.Queue([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "View Transitions For State: Open");
        EXPECT_FALSE(Enabled(&dialog, TransitionDlg::kIdAdd));
        // Called directly, since a disabled button would not pass a click on. OnAdd() itself must
        // do nothing in view mode, and the byte comparison after the run shows that it did
        // nothing.
        static_cast<TransitionDlg&>(dialog).OnAdd();
        EXPECT_FALSE(Control(&dialog, kIdOk)->isVisible());
        EXPECT_EQ(Text(&dialog, kIdCancel), "OK");
        Click(&dialog, kIdCancel);
    });
    TransitionDlg view;
    view.Init(kConfigModeView, &m_workflow, m_document.get(), transition, "Open");
    EXPECT_EQ(view.DoModal(), kIdCancel);
    EXPECT_EQ(Bytes(*transition), original);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// ---------------------------------------------------------------- assignment rules

class AssignRulesTest : public WorkflowEditorsTest {
protected:
    AssignRulesTest() {
        m_pOpen = State("Open");
        m_pFixed = State("Fixed");
        m_pRetired = State("Retired", false);
        m_pClosed = State("Closed", true, kStateAttributeClosed);
        // No events are made for these tests. The ranking is written into Open's transition by
        // hand, so its order is known exactly.
        m_pTransition = TransitionOf(m_pOpen);
        // The inactive state keeps its place between two shown ones.
        AppendIds(m_pTransition->GetPriorities(), {m_pFixed->GetKey(), m_pRetired->GetKey(),
                                                   m_pClosed->GetKey(), m_pOpen->GetKey()});
    }

    // Opens the rules editor on Open and its transition and returns what DoModal() returned. The
    // step is queued first, because DoModal() comes back only when the dialog has closed.
    int32_t Run(CNBScriptedModalRunner::Step step, int32_t mode = kConfigModeEdit) {
        m_runner.Queue(std::move(step));
        RulesDlg dialog;
        dialog.Init(mode, &m_workflow, m_document.get(), m_pTransition, m_pOpen);
        return dialog.DoModal();
    }

    // The cast holds for the dialogs that Run() opens, which are all rules editors.
    static CCustomListCtrl* List(QDialog& dialog) {
        return static_cast<RulesDlg&>(dialog).GetPriorityList();
    }

    CStateDefinitionEditObj* m_pOpen = nullptr;
    CStateDefinitionEditObj* m_pFixed = nullptr;
    CStateDefinitionEditObj* m_pRetired = nullptr;
    CStateDefinitionEditObj* m_pClosed = nullptr;
    CTransition* m_pTransition = nullptr;
};

TEST_F(AssignRulesTest, RulesTwoAndThreeNeedOnlyAssignedUsersAndUpDownNeedThem) {
    // The row is chosen among the three shown, and the four flags tell which of the second rule,
    // the third rule, Up and Down must be enabled then.
    struct Case {
        const char* what;
        bool onlyAssigned;
        int16_t rule;
        int32_t mode;
        int32_t row;
        bool rule2, rule3, up, down;
    };
    // Under rules 2 and 3, Up needs a row above and Down a row below: of three rows, row 0 leaves
    // only Down, row 1 leaves both and row 2 only Up. Rule 1 turns both off even on the middle
    // row, and view mode turns off all four.
    const Case cases[] = {
        {"rule 2, first", true, kMultiAssignWaitForAll, kConfigModeEdit, 0, true, true, false,
         true},
        {"rule 2, middle", true, kMultiAssignWaitForAll, kConfigModeEdit, 1, true, true, true,
         true},
        {"rule 3, last", true, kMultiAssignTopPriority, kConfigModeEdit, 2, true, true, true,
         false},
        {"rule 1", true, kMultiAssignFirstResponse, kConfigModeEdit, 1, true, true, false, false},
        {"anyone may enter", false, kMultiAssignFirstResponse, kConfigModeEdit, 1, false, false,
         false, false},
        {"view", true, kMultiAssignWaitForAll, kConfigModeView, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the run, because the dialog takes its check box and chosen rule from the
        // state when it opens.
        m_pOpen->SetOnlyAssignedUsers(c.onlyAssigned);
        m_pOpen->SetMultiAssignRule(c.rule);
        EXPECT_EQ(Run(
                      [&](QDialog& dialog) {
                          EXPECT_EQ(Rows(List(dialog)),
                                    (std::vector<std::string>{"Fixed", "Closed", "Open"}));
                          // Row 0 is chosen on opening, so each case picks its own row before it
                          // looks at the buttons.
                          EXPECT_EQ(List(dialog)->GetSelectedIndex(), 0);
                          EXPECT_EQ(Checked(&dialog, RulesDlg::kIdOnlyAssigned), c.onlyAssigned);
                          SelectRows(List(dialog), {c.row});
                          EXPECT_EQ(Enabled(&dialog, RulesDlg::kIdWaitForAll), c.rule2);
                          EXPECT_EQ(Enabled(&dialog, RulesDlg::kIdTopPriority), c.rule3);
                          EXPECT_EQ(Enabled(&dialog, RulesDlg::kIdUp), c.up);
                          EXPECT_EQ(Enabled(&dialog, RulesDlg::kIdDown), c.down);
                          Click(&dialog, kIdCancel);
                      },
                      c.mode),
                  kIdCancel);
    }
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Unchecking while rule 3 is chosen falls back to rule 1 and stops Up/Down.
    m_pOpen->SetOnlyAssignedUsers(true);
    m_pOpen->SetMultiAssignRule(kMultiAssignTopPriority);
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  EXPECT_EQ(dialog.windowTitle().toStdString(),
                            "Edit Assignment Rules For State: Open");
                  EXPECT_TRUE(Checked(&dialog, RulesDlg::kIdTopPriority));
                  SelectRows(List(dialog), {1});
                  EXPECT_TRUE(Enabled(&dialog, RulesDlg::kIdUp));
                  // This click unchecks the box. Row 1 stays chosen and has neighbours on both
                  // sides, so it is the change of rule and not the row that turns Up and Down off.
                  Click(&dialog, RulesDlg::kIdOnlyAssigned);
                  EXPECT_TRUE(Checked(&dialog, RulesDlg::kIdFirstResponse));
                  EXPECT_FALSE(Enabled(&dialog, RulesDlg::kIdWaitForAll));
                  EXPECT_FALSE(Enabled(&dialog, RulesDlg::kIdTopPriority));
                  EXPECT_FALSE(Enabled(&dialog, RulesDlg::kIdUp));
                  EXPECT_FALSE(Enabled(&dialog, RulesDlg::kIdDown));
                  // Checks the box again, which opens rules 2 and 3. Rule 2 is then chosen in
                  // place of the original rule 3, so the result after OK can be told from the
                  // starting state.
                  Click(&dialog, RulesDlg::kIdOnlyAssigned);
                  EXPECT_TRUE(Enabled(&dialog, RulesDlg::kIdTopPriority));
                  Click(&dialog, RulesDlg::kIdWaitForAll);
                  EXPECT_TRUE(Enabled(&dialog, RulesDlg::kIdUp));
                  Click(&dialog, kIdOk);
              }),
              kIdOk);
    EXPECT_TRUE(m_pOpen->IsOnlyAssignedUsers());
    EXPECT_EQ(m_pOpen->GetMultiAssignRule(), kMultiAssignWaitForAll);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(AssignRulesTest, UpAndDownPassHiddenStatesAndNoPutsTheOrderBack) {
    m_pOpen->SetOnlyAssignedUsers(true);
    m_pOpen->SetMultiAssignRule(kMultiAssignWaitForAll);
    // All four ids, the hidden Retired included. The rows show only three of them and could not
    // tell whether Retired came back to its place.
    const std::vector<int32_t> original = Values(m_pTransition->GetPriorities());
    EXPECT_EQ(
        Run([&](QDialog& dialog) {
            // Closed up past the hidden Retired: a click moves a row.
            SelectRows(List(dialog), {1});
            Click(&dialog, RulesDlg::kIdUp);
            EXPECT_EQ(Rows(List(dialog)), (std::vector<std::string>{"Closed", "Fixed", "Open"}));
            EXPECT_EQ(List(dialog)->GetSelectedIndex(), 0);
            EXPECT_FALSE(Enabled(&dialog, RulesDlg::kIdUp));
            // Closed is the first row now. The first Down takes it past Fixed and the second past
            // Open to the last row, where Down has nowhere left to go.
            Click(&dialog, RulesDlg::kIdDown);
            Click(&dialog, RulesDlg::kIdDown);
            EXPECT_EQ(Rows(List(dialog)), (std::vector<std::string>{"Fixed", "Open", "Closed"}));
            EXPECT_EQ(List(dialog)->GetSelectedIndex(), 2);
            EXPECT_FALSE(Enabled(&dialog, RulesDlg::kIdDown));
            m_boxes.QueueAnswer(kIdNo);
            Click(&dialog, kIdCancel);
        }),
        kIdCancel);
    EXPECT_EQ(Values(m_pTransition->GetPriorities()), original);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});

    // The check box alone counts as a change too; unchanged Cancel asks nothing.
    m_boxes.Clear();
    EXPECT_EQ(Run([&](QDialog& dialog) {
                  Click(&dialog, RulesDlg::kIdOnlyAssigned);
                  m_boxes.QueueAnswer(kIdNo);
                  Click(&dialog, kIdCancel);
              }),
              kIdCancel);
    // The rule is checked together with the box, since unchecking can change the chosen rule too
    // and No has to restore both.
    EXPECT_TRUE(m_pOpen->IsOnlyAssignedUsers());
    EXPECT_EQ(m_pOpen->GetMultiAssignRule(), kMultiAssignWaitForAll);
    EXPECT_EQ(Run([&](QDialog& dialog) { Click(&dialog, kIdCancel); }), kIdCancel);
    // Still the single question from the run before: closing without a change has added none.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfigChangesQuestion});
}

// ---------------------------------------------------------------- event fields

class EventFieldsTest : public WorkflowEditorsTest {
protected:
    EventFieldsTest() {
        m_pFixed = State("Fixed");
        // A new event comes with its standard fields: Fix By, Date, Notes and Resulting State,
        // with codes made from its name such as Z_FIXNTE.
        m_pFix = Event("Fix", {m_pFixed->GetKey()});
        // A second event leading to the same state, there so that its labels and codes, such as
        // VERNTE, are taken and must be refused for a field of Fix.
        m_pOther = Event("Verify", {m_pFixed->GetKey()});
    }

    // One of Fix's standard fields by its id, as an object the tests can both edit and compare.
    CNBFieldDefinitionEditObj* Field(int32_t fieldId) { return m_pFix->FindEventField(fieldId); }

    // Adds a custom text field to Fix. The code is given without its prefix, so "FIXCAU" is listed
    // as %Z_FIXCAU%. The pointer starts as null, so a creation that hands nothing back can be
    // noticed by the caller.
    CNBFieldDefinitionEditObj* AddCustom(const char* name, const char* code) {
        CNBFieldDefinitionEditObj* made = nullptr;
        m_pFix->CreateCustomField(&made, name, kFieldControlEdit, kFieldValueText, -4, true, false,
                                  40, false, code);
        return made;
    }

    // Runs the field editor on one field of Fix, with the step queued before the dialog opens, and
    // returns DoModal()'s result.
    int32_t RunField(CNBFieldDefinitionEditObj* field, CNBScriptedModalRunner::Step step,
                     int32_t mode = kConfigModeEdit) {
        m_runner.Queue(std::move(step));
        FieldDlg dialog;
        dialog.Init(mode, &m_workflow, m_document.get(), m_pFix, field);
        return dialog.DoModal();
    }

    CStateDefinitionEditObj* m_pFixed = nullptr;
    CEventDefinitionEditObj* m_pFix = nullptr;
    CEventDefinitionEditObj* m_pOther = nullptr;
};

TEST_F(EventFieldsTest, TheFieldEditorChecksLengthsCharactersAndUniqueness) {
    CNBFieldDefinitionEditObj* notes = Field(kEventFieldNotes);
    ASSERT_NE(notes, nullptr);
    ASSERT_FALSE(notes->IsExisting()) << "texts still follow the name";
    // Refusals open in two ways: this one for faults in the texts themselves, such as length or
    // characters, and the next for texts that are taken elsewhere.
    const std::string lengths = "The following problems were found with the field definition:";
    const std::string unique = "The following problem(s) were found with this field:\r\n\r\n * ";
    struct Case {
        const char* what;
        std::string name, longLabel, code;
        std::string refusal;  // empty: taken
    };
    // "Fix Notes" and FIXNTE are what the field has already. Cases that keep them are refused for
    // their other text alone, so the uniqueness check does not count a field against itself.
    const Case cases[] = {
        {"a % in the name", "Fix % Notes", "Fix Notes", "FIXNTE",
         lengths + "\r\n * Field names, long labels, and field codes must not contain \"%\", "
                   "\"&\", \">\", or \"<\" and may not end with \"_L\" or \"_LL\""},
        {"an empty code", "Notes", "Fix Notes", "",
         lengths + "\r\n * The field code must be between 1 and 32 characters."},
        {"an issue field's long label", "Notes", "Platform", "FIXNTE",
         unique + "The field named \"Notes\" has a long label that is not unique across all "
                  "events and defect fields."},
        {"another event's code", "Notes", "Fix Notes", "VERNTE",
         unique + "The field named \"Notes\" has a field code that is not unique across all "
                  "events and defect fields."},
        {"the event's own name", "Date", "Fix Notes", "FIXNTE",
         unique + "The field named \"Date\" has a name that is not unique within this event."},
        {"taken, trimmed", "  Repair Notes ", " Repair Notes ", " FIXNOTE ", ""},
    };
    // Each refused case ends with No and leaves the field as it was, so the next one starts from
    // the same texts. The taken case is last because it changes the field for good.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.Clear();
        const std::string before = Bytes(*notes);
        EXPECT_EQ(RunField(notes,
                           [&](QDialog& dialog) {
                               EXPECT_EQ(dialog.windowTitle().toStdString(), FieldDlg::kCaption);
                               // The prefix stands apart from the code edit, so a person types
                               // FIXNOTE and Z_FIXNOTE is what gets stored.
                               EXPECT_EQ(Text(&dialog, FieldDlg::kIdCodePrefix), "%Z_");
                               Type(&dialog, FieldDlg::kIdName, c.name);
                               Type(&dialog, FieldDlg::kIdLongLabel, c.longLabel);
                               Type(&dialog, FieldDlg::kIdCode, c.code);
                               Click(&dialog, kIdOk);
                               if (!c.refusal.empty()) {
                                   EXPECT_TRUE(dialog.isVisible());
                                   m_boxes.QueueAnswer(kIdNo);
                                   Click(&dialog, kIdCancel);
                               }
                           }),
                  c.refusal.empty() ? kIdOk : kIdCancel);
        if (!c.refusal.empty()) {
            ASSERT_FALSE(m_boxes.Boxes().empty());
            EXPECT_EQ(m_boxes.Boxes()[0].text, c.refusal);
            EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconStop);
            EXPECT_EQ(Bytes(*notes), before) << "No put the field back";
            continue;
        }
        EXPECT_EQ(notes->GetShortName(), "Repair Notes");
        EXPECT_EQ(notes->GetLongName(), "Repair Notes");
        EXPECT_EQ(notes->GetFieldCode(), "Z_FIXNOTE");
        EXPECT_TRUE(notes->IsExisting()) << "the person's texts stay on a rename";
    }
    // A rename of the event leaves the edited field alone and renames the others.
    m_pFix->SetName("Repair");
    EXPECT_EQ(notes->GetLongName(), "Repair Notes");
    // This field was not edited by anyone, so its name still follows the event.
    EXPECT_EQ(Field(kEventFieldBy)->GetShortName(), "Repair By");
}

TEST_F(EventFieldsTest, ThirtyOneCodeCharactersCannotBeTypedAndThirtyAreStoredWithThePrefix) {
    CNBFieldDefinitionEditObj* date = Field(kEventFieldDate);
    // The stored code may have 32 characters and "Z_" takes two of them, which leaves 30 to type.
    const std::string thirty(30, 'C');
    EXPECT_EQ(RunField(date,
                       [&](QDialog& dialog) {
                           // The 31st character is the only D, so if the edit dropped anything but
                           // the last one typed, the comparison would show it.
                           Type(&dialog, FieldDlg::kIdCode, thirty + "D");
                           EXPECT_EQ(Text(&dialog, FieldDlg::kIdCode), thirty);
                           Type(&dialog, FieldDlg::kIdName, std::string(33, 'n'));
                           EXPECT_EQ(Text(&dialog, FieldDlg::kIdName).size(), 32u);
                           Type(&dialog, FieldDlg::kIdLongLabel, std::string(65, 'l'));
                           EXPECT_EQ(Text(&dialog, FieldDlg::kIdLongLabel).size(), 64u);
                           Click(&dialog, kIdOk);
                       }),
              kIdOk);
    EXPECT_EQ(std::string(date->GetFieldCode().GetText()), "Z_" + thirty);
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Unchanged OK leaves the texts-fixed mark as it was; view mode shows only.
    CNBFieldDefinitionEditObj* by = Field(kEventFieldBy);
    // The bytes are compared because the texts would look the same even if OK had marked the field
    // as edited.
    const std::string byBytes = Bytes(*by);
    EXPECT_EQ(RunField(by, [&](QDialog& dialog) { Click(&dialog, kIdOk); }), kIdOk);
    EXPECT_EQ(Bytes(*by), byBytes);
    EXPECT_EQ(
        RunField(
            by,
            [&](QDialog& dialog) {
                for (int32_t id : {FieldDlg::kIdName, FieldDlg::kIdLongLabel, FieldDlg::kIdCode}) {
                    EXPECT_FALSE(Enabled(&dialog, id)) << id;
                }
                EXPECT_EQ(Text(&dialog, kIdCancel), "OK");
                Click(&dialog, kIdCancel);
            },
            kConfigModeView),
        kIdCancel);
    EXPECT_EQ(Bytes(*by), byBytes);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(EventFieldsTest, TheFieldsPageListsTheUsedFieldsAndEditsOnlyActiveOnes) {
    CNBFieldDefinitionEditObj* cause = AddCustom("Cause", "FIXCAU");
    ASSERT_NE(cause, nullptr);
    CNBString notice;
    // Turns on the Hours field. Cause was made before it and is still listed after it below:
    // custom fields follow the event's standard ones.
    m_pFix->SetTimeTracking(true, &notice);
    CEditEventDefinitionFieldsPage page;
    page.resize(500, 300);
    page.Init(kConfigModeEdit, &m_workflow, m_document.get(), m_pFix, nullptr);
    page.show();
    CFieldDefinitionListCtrl* list = page.GetListCtrl();
    EXPECT_EQ(Rows(list, 3),
              (std::vector<std::string>{
                  "Fix By|Fix By User|%Z_FIXBY%", "Date|Fix Date|%Z_FIXDTE%",
                  "Notes|Fix Notes|%Z_FIXNTE%", "Resulting State|Fix Resulting State|%Z_FIXRST%",
                  "Hours|Hours to Fix|%Z_FIXHRS%", "Cause|Fix Cause|%Z_FIXCAU%"}));
    // The three columns fill the inside of the frame. The first two get a third, rounded down, and
    // the last takes what is left: a width of 496 would give 165, 165 and 166.
    const int32_t width = list->width() - 2 * list->frameWidth();
    EXPECT_EQ(list->GetColumnWidth(0), width / 3);
    EXPECT_EQ(list->GetColumnWidth(2), width - 2 * (width / 3));
    // Nothing is chosen yet, so there is nothing for Edit to work on.
    EXPECT_FALSE(Enabled(&page, CEditEventDefinitionFieldsPage::kIdEdit));

    // A renamed event shows its standard fields under the new name.
    m_pFix->SetName("Repair");
    // Row 5 is the custom field Cause. Refresh() has to show the new names and still leave this
    // row chosen.
    SelectRows(list, {5});
    page.Refresh();
    EXPECT_EQ(Rows(list)[0], "Repair By");
    EXPECT_EQ(list->GetSelectedIndex(), 5) << "the selected field kept";

    // An inactive field is not edited.
    cause->SetActive(false);
    // No Refresh() is needed for this: the list asks the definition itself whether it is active
    // each time it wants a row's look.
    EXPECT_EQ(list->RowLook(5), EListRowLook::kDisabled);
    // Cause is still the chosen row. The page answers with a message box and opens no editor, so
    // the runner has seen no dialog title.
    page.OnEdit();
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{CEditEventDefinitionFieldsPage::kActivateFirstText});
    EXPECT_TRUE(m_runner.Titles().empty());

    // An active one opens the field editor, and the row follows its OK.
    SelectRows(list, {2});
    m_runner.Queue([&](QDialog& dialog) {
        Type(&dialog, FieldDlg::kIdName, "Repair Notes");
        Click(&dialog, kIdOk);
    });
    // The editor runs to its end inside this emit, so the row can be checked right after it.
    emit list->doubleClicked(list->Model().index(2, 0));
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{FieldDlg::kCaption});
    EXPECT_EQ(Rows(list)[2], "Repair Notes");

    // View mode: "View", and the editor opens read-only.
    CEditEventDefinitionFieldsPage view;
    view.Init(kConfigModeView, &m_workflow, m_document.get(), m_pFix, nullptr);
    EXPECT_EQ(Text(&view, CEditEventDefinitionFieldsPage::kIdEdit), "View");
}

TEST_F(EventFieldsTest, TurningAnOptionOffDropsItsFieldOrKeepsItGreyWhenUsed) {
    CNBString notice;
    m_pFix->SetTimeTracking(true, &notice);
    m_pFix->SetIncludeInReleaseNotes(true, &notice);
    // This mark is what sets the two options apart below. Release Version is in use and can only
    // be made inactive, while Hours is used nowhere and disappears.
    Field(kEventFieldReleaseVersion)->SetUsedInReports(true);
    CEditEventDefinitionFieldsPage page;
    page.resize(500, 300);
    page.Init(kConfigModeEdit, &m_workflow, m_document.get(), m_pFix, nullptr);
    CFieldDefinitionListCtrl* list = page.GetListCtrl();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Fix By", "Date", "Notes", "Resulting State",
                                                    "Hours", "Release Version"}));
    m_pFix->SetTimeTracking(false, &notice);
    page.Refresh();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Fix By", "Date", "Notes", "Resulting State",
                                                    "Release Version"}));
    // Emptied so that the text compared at the end can come only from turning off the release
    // notes option.
    notice.Empty();
    m_pFix->SetIncludeInReleaseNotes(false, &notice);
    page.Refresh();
    // The same five rows as before this change: Release Version is still there as row 4, only
    // inactive.
    EXPECT_EQ(Rows(list).size(), 5u);
    EXPECT_EQ(list->RowLook(4), EListRowLook::kDisabled);
    EXPECT_STREQ(notice.GetText(),
                 "Changing this option inactivates related field(s) that are used in reports, "
                 "filters, or %DFLS_L% history.");
}

TEST_F(EventFieldsTest, TheEventCustomFieldsDialogInactivatesAndKeepsFieldsInUse) {
    CNBFieldDefinitionEditObj* cause = AddCustom("Cause", "FIXCAU");
    CNBFieldDefinitionEditObj* build = AddCustom("Build", "FIXBLD");
    // Build becomes an integer field, so the type column has to show something other than Cause's
    // "String".
    build->SetFieldType(kFieldControlEdit);
    build->SetFieldOpts(kFieldValueInteger);
    // These two marks are the uses that the refusal names after the run: historical defect info
    // and filters.
    build->SetUsedInHistory(true);
    build->SetUsedInFilters(true);
    // The list belongs to the base class of custom field dialogs, so a cast to that is enough. The
    // fourth column is the field's type.
    const auto rows = [](QDialog& dialog) {
        return Rows(static_cast<CCustomFieldsDialog&>(dialog).GetListCtrl(), 4);
    };
    m_runner.Queue([&](QDialog& dialog) {
        auto& fields = static_cast<CEditEventDefCustomFieldsDlg&>(dialog);
        EXPECT_EQ(dialog.windowTitle().toStdString(), CCustomFieldsDialog::kCaption);
        EXPECT_EQ(rows(dialog), (std::vector<std::string>{"Cause|Fix Cause|%Z_FIXCAU%|String",
                                                          "Build|Fix Build|%Z_FIXBLD%|Integer"}));
        EXPECT_FALSE(Control(&dialog, CCustomFieldsDialog::kIdDisplayGroup)->isVisible());
        EXPECT_TRUE(Control(&dialog, CCustomFieldsDialog::kIdInactivate)->isVisible());
        // Inactivate turns over, and its caption follows the field.
        EXPECT_EQ(Text(&dialog, CCustomFieldsDialog::kIdInactivate), "Inactivate");
        Click(&dialog, CCustomFieldsDialog::kIdInactivate);
        EXPECT_FALSE(cause->IsActive());
        EXPECT_EQ(Text(&dialog, CCustomFieldsDialog::kIdInactivate), "Activate");
        EXPECT_EQ(fields.GetListCtrl()->GetSelectedIndex(), 0);
        // A field in use stays, with the places it is used in.
        fields.GetListCtrl()->clearSelection();
        fields.GetListCtrl()->SelectItem(1);
        // The refusal only raises a message box, and the dialog goes on. Its text is checked after
        // the run, together with the number of boxes.
        Click(&dialog, CCustomFieldsDialog::kIdDelete);
        EXPECT_FALSE(build->IsDeleted());
        // A new field is numbered by the event after its custom fields.
        m_runner.Queue([](QDialog& add) {
            qobject_cast<QLineEdit*>(Control(&add, CAddEditCustomField::kIdName))
                ->setText("Root Cause");
            qobject_cast<QLineEdit*>(Control(&add, CAddEditCustomField::kIdLongLabel))
                ->setText("Fix Root Cause");
            qobject_cast<QLineEdit*>(Control(&add, CAddEditCustomField::kIdCode))->setText("FIXRC");
            Click(&add, kIdOk);
        });
        // The Add dialog opens and closes inside this click. Its step was queued just above, while
        // this one was still running, so it is the next in line.
        Click(&dialog, CCustomFieldsDialog::kIdAdd);
        EXPECT_EQ(rows(dialog).size(), 3u);
        // The new field is the third row and is chosen at once.
        EXPECT_EQ(fields.GetListCtrl()->GetSelectedIndex(), 2);
        Click(&dialog, kIdOk);
    });
    CEditEventDefCustomFieldsDlg dialog;
    dialog.Init(kConfigModeEdit, &m_workflow, m_document.get(), m_pFix);
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"This field cannot be deleted because it is being used "
                                       "in historical defect info and filters."});
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconStop);
    const CNBFieldDefinitionEditObj* added = nullptr;
    // The new field is searched for by its name, as the dialog has closed by now and gives no
    // pointer to what it added. Positions count from 1.
    for (ArrayIndexT i = 1; i <= m_pFix->GetFieldDefinitions().GetCount(); ++i) {
        if (m_pFix->GetFieldDefinitions().GetEditObjAt(i)->GetShortName() == "Root Cause") {
            added = m_pFix->GetFieldDefinitions().GetEditObjAt(i);
        }
    }
    ASSERT_NE(added, nullptr);
    // Cause and Build hold the first two places among the custom fields.
    EXPECT_EQ(added->GetPosition(), 3);
    EXPECT_EQ(added->GetEntityRID(), m_pFix->GetDefinitionID());
    EXPECT_GT(added->GetFieldID(), 300);
    EXPECT_NE(added->GetFieldID(), cause->GetFieldID());
    EXPECT_NE(added->GetFieldID(), build->GetFieldID());

    // A long label another event's field has is refused before the list takes it.
    m_boxes.Clear();
    // Made by hand and belonging to no event, so ValidateField() can be tried without another run.
    // Its long label is the one that Verify's notes field has.
    CNBFieldDefinitionEditObj clash;
    clash.GetShortName() = "Verify Notes";
    clash.GetLongName() = "Verify Notes";
    clash.GetFieldCode() = "Z_CLASH";
    CNBString error;
    // The dialog has closed, but it still knows the workflow and event from Init(), which is all
    // this check needs.
    EXPECT_FALSE(dialog.ValidateField(&clash, error));
    EXPECT_NE(std::string(error.GetText()).find("has a long label that is not unique"),
              std::string::npos)
        << error.GetText();
}

}  // namespace nb_workflow_editors_test
