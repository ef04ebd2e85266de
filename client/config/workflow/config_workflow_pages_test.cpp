// The workflow dialog's four pages offscreen over a workflow edit object
// built here: the button and menu tables of the States and Events pages by
// mode and selection, the right click that opens the menu, deleting and
// inactivating through the model with its questions, activating directly,
// the initial state written at once, inactive states on each page, the
// assignment rule texts, and the refresh chain through the dialog.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/workflow/config_workflow_dlg.h"
#include "client/config/workflow/config_workflow_states_pages.h"
#include "client/config/workflow/config_workflow_transitions_pages.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/lists/allowed_events_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_config_workflow_pages_test {

using List = CConfigWorkflowListPage;
using Trans = CConfigWorkflowTransitionsPage;
using Rules = CConfigWorkflowAssignRulesPage;

// Ids follow the order in which the fixture adds the entries, so at the start a state's row is its
// id minus 1, for example Closed with id 3 at row 2.
enum : int32_t { kOpen = 1, kFixed = 2, kClosed = 3, kRetired = 4, kSpare = 5 };
// Events start at 11, so a state id used as an event id finds nothing. The starting row is the id
// minus 11: Note, 14, is at row 3.
enum : int32_t { kFix = 11, kClose = 12, kReopen = 13, kNote = 14, kArchive = 15 };

// Records a failure with the id when the control is not found, which tells apart a wrong id and a
// wrong state in the table-driven tests.
QWidget* Control(QWidget* page, int32_t id) {
    QWidget* found = NBFindControl(page, id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

// Enabled as the page has it, whether or not its tab is the current one.
bool Enabled(QWidget* page, int32_t id) {
    // isEnabled would also depend on the parents above the page; isEnabledTo stops at the page, so
    // the answer is the one the page itself set.
    return Control(page, id)->isEnabledTo(page);
}

std::string Caption(QWidget* page, int32_t id) {
    return qobject_cast<QAbstractButton*>(Control(page, id))->text().toStdString();
}

void Click(QWidget* page, int32_t id) {
    qobject_cast<QAbstractButton*>(Control(page, id))->click();
}

// Joins the columns with a bar so that a whole row compares as one string. An empty cell still
// leaves its bar, as in "Spare|", and a list with one column gives the bare name.
std::vector<std::string> Rows(const CCustomListCtrl& list) {
    std::vector<std::string> rows;
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        std::string text = list.GetItemText(row, 0).GetText();
        for (int32_t column = 1; column < list.GetColumnCount(); ++column) {
            text += std::string("|") + list.GetItemText(row, column).GetText();
        }
        rows.push_back(text);
    }
    return rows;
}

// The rows drawn grey.
std::vector<int32_t> GreyRows(const CCustomListCtrl& list) {
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        // Asks the list for the look it gives the row instead of reading the model's active flag,
        // so a page that does not pass the flag on to its list is noticed.
        if (list.RowLook(row) == EListRowLook::kDisabled) {
            rows.push_back(row);
        }
    }
    return rows;
}

void Select(CCustomListCtrl& list, int32_t row) {
    // The old selection is cleared first, so a negative row leaves nothing selected and any other
    // row ends up as the sole selection.
    list.clearSelection();
    if (row >= 0) {
        list.SelectItem(row);
    }
}

std::vector<std::string> Items(const CNBDropdownDataMenu& menu) {
    std::vector<std::string> items;
    for (int i = 0; i < menu.count(); ++i) {
        items.push_back(menu.itemText(i).toStdString());
    }
    return items;
}

// Uses the same serialization that the dialog takes its snapshot from, so equal strings mean that
// the dialog would see no change either.
std::string Bytes(const CWorkflowEditObj& workflow) {
    CNBReqBuffer buffer;
    workflow.WriteMembersToReqBuffer(buffer);
    // The explicit length keeps zero bytes in the data; building from the pointer alone would stop
    // at the first one.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Each entry as text, " (off)" when disabled, separators as "-".
std::vector<std::string> Describe(const QMenu& menu) {
    std::vector<std::string> entries;
    for (const QAction* action : menu.actions()) {
        entries.push_back(action->isSeparator() ? std::string("-")
                                                : action->text().toStdString() +
                                                      (action->isEnabled() ? "" : " (off)"));
    }
    return entries;
}

// Holds one workflow with a case for each rule. Retired is inactive and reached by Archive alone,
// itself inactive; Spare has no attribute, no event leads to it and its transition allows none;
// Note is informational and names no state. Fixed and Closed carry assignment rules that differ
// from Open's. Tests change this copy freely, because gtest builds a new fixture for each test.
class WorkflowPagesTest : public ::testing::Test {
protected:
    WorkflowPagesTest() {
        State(kOpen, "Open", kStateAttributeOpen, true);
        CStateDefinitionEditObj* fixed = State(kFixed, "Fixed", kStateAttributeOpen, true);
        fixed->SetOnlyAssignedUsers(true);
        fixed->SetMultiAssignRule(kMultiAssignTopPriority);
        State(kClosed, "Closed", kStateAttributeClosed, true)
            ->SetMultiAssignRule(kMultiAssignWaitForAll);
        State(kRetired, "Retired", kStateAttributeClosed, false);
        State(kSpare, "Spare", 0, true);
        Event(kFix, "Fix", {kFixed})->SetDescription("Marks the %DFLS_L% fixed");
        Event(kClose, "Close", {kClosed});
        Event(kReopen, "Reopen", {kOpen});
        CEventDefinitionEditObj* note = Event(kNote, "Note", {0});
        // The qualified name calls the setter of the base class CEventDefinition directly,
        // whatever the edit class declares under the same name.
        note->CEventDefinition::SetInformational(true);
        Event(kArchive, "Archive", {kRetired})->SetActive(false);
        // The allowed events come after all states and events, since Allow looks up the transition
        // that State created and passes ids of events that have to exist.
        Allow(kOpen, {kFix, kClose, kNote});
        Allow(kFixed, {kClose, kReopen, kArchive});
        Allow(kClosed, {kReopen});
        // Open becomes the default state here, because State adds each transition with false.
        m_workflow.SetDefaultState(kOpen);
    }

    CStateDefinitionEditObj* State(int32_t id, const char* name, int16_t attribute, bool active) {
        auto state = std::make_unique<CDefectStateDefinitionEditObj>();
        state->SetRecordID(id);
        state->SetName(name);
        state->SetStateAttribute(attribute);
        state->SetActive(active);
        // The plain pointer is taken before the move. The list owns the object from then on, and
        // callers use the pointer just to set further values.
        CStateDefinitionEditObj* raw = state.get();
        EXPECT_TRUE(m_workflow.GetStateEditList()->AddDefinition(std::move(state), true, false));
        // Each state gets its own transition, numbered 100 plus the state id, so the transition
        // from Fixed is 102 and cannot be confused with a state or an event id.
        m_workflow.GetTransitionEditList()->AddNewTransition(id, false)->SetRecordID(100 + id);
        return raw;
    }

    // Adds an event with its resulting states. The list takes ownership, and the returned pointer
    // serves for details such as the description or the active flag.
    CEventDefinitionEditObj* Event(int32_t id, const char* name,
                                   std::initializer_list<int32_t> resulting) {
        auto event = std::make_unique<CDefectEventDefinitionEditObj>();
        event->SetRecordID(id);
        event->CWorkflowDefinition::SetName(name);
        for (int32_t state : resulting) {
            event->GetResultingStates().AppendItem(static_cast<ListValue>(state));
        }
        CEventDefinitionEditObj* raw = event.get();
        EXPECT_TRUE(m_workflow.GetEventEditList()->AddDefinition(std::move(event), true, false));
        return raw;
    }

    void Allow(int32_t stateId, std::initializer_list<int32_t> events) {
        CAdvDynamicArray ids(4);
        for (int32_t id : events) {
            ids.AppendItem(static_cast<ListValue>(id));
        }
        // With true the ids are added to the events already allowed, in the order given. That
        // order is the one the Transitions page shows.
        ASSERT_TRUE(m_workflow.ChangeAllowedEvents(m_workflow.FindTransitionsFromState(stateId),
                                                   ids, true));
    }

    // The page on a tab control of the dialog's size, shown, without a dialog.
    template <class Page>
    std::unique_ptr<Page> Show(int32_t mode) {
        auto page = std::make_unique<Page>();
        // The last argument is the dialog to notify. It is null here, so a change on this page
        // refreshes no other page; the chain tests below use a real dialog for that.
        page->Init(mode, &m_workflow, m_document.get(), nullptr);
        // Replaces the tab control of an earlier call. The page itself belongs to the caller
        // through the returned pointer, because the tab control does not delete its pages.
        m_tabs = std::make_unique<CCustomTabCtrl>();
        m_tabs->resize(580, 340);
        m_tabs->AddPage(Page::kTemplateId, "Page", page.get());
        nb_widget_input::ShowNow(m_tabs.get());
        return page;
    }

    std::string Expanded(const char* text) const {
        return NBConfigText(m_document.get(), text).GetText();
    }

    // Runs the action at once when the right click opens a menu: the
    // entries shown, and the entry of that text chosen (none: closed).
    std::vector<std::string> RightClick(List& page, QPoint at, const char* choose = nullptr) {
        std::vector<std::string> shown;
        // The open menu runs its own event loop inside sendEvent below, so code placed after that
        // call would be too late to use the menu. The timer fires within that loop, finds the menu
        // as the active popup, and reads it and answers it there.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            shown = Describe(*menu);
            for (QAction* action : menu->actions()) {
                if (choose != nullptr && action->text() == QString::fromLatin1(choose)) {
                    // Picks the entry as the keyboard would: it becomes the active one and Return
                    // triggers it, which also closes the menu. The handler behind the entry then
                    // runs before RightClick returns.
                    menu->setActiveAction(action);
                    nb_widget_input::KeyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Reached when no entry was asked for or none has that text. Without closing the menu
            // its event loop would keep sendEvent from returning.
            menu->close();
        });
        QWidget* viewport = page.GetListCtrl()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        // If no menu opened, the timer is still pending. It has to fire here, while the local
        // variables it refers to exist; it then finds no popup and the result stays empty.
        QApplication::processEvents();
        return shown;
    }

    // The centre of the row's first cell in viewport coordinates, the ones that mouse and context
    // menu events on the viewport use.
    QPoint RowPoint(const CCustomListCtrl& list, int32_t row) const {
        return list.visualRect(list.Model().index(row, 0)).center();
    }

    // The order matters: the client takes the folder's root, so the folder comes first, and the
    // tab control stands last, so it is destroyed before everything it may display.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CDefectWorkflowEditObj m_workflow;
    std::unique_ptr<CCustomTabCtrl> m_tabs;
};

// ---------------------------------------------------------------- States and Events

TEST_F(WorkflowPagesTest, TheListsShowTheLiveEntriesInOrderInactiveOnesGrey) {
    // A deleted entry stays in the model with a mark. The list has to skip it, so four of the five
    // states remain.
    m_workflow.GetStateList()->FindState(kSpare)->SetDeleted(true);
    auto states = Show<CConfigWorkflowStatesPage>(kConfigModeEdit);
    EXPECT_EQ(
        Rows(*states->GetListCtrl()),
        (std::vector<std::string>{"Open|Open", "Fixed|Open", "Closed|Closed", "Retired|Closed"}));
    EXPECT_EQ(GreyRows(*states->GetListCtrl()), std::vector<int32_t>{3});
    EXPECT_EQ(states->GetListCtrl()->Model().Heading(0).toStdString(), "State");
    EXPECT_EQ(states->GetListCtrl()->Model().Heading(1).toStdString(), "Attribute");
    EXPECT_EQ(states->GetListCtrl()->GetSelectedIndex(), 0);
    // The row's data is the state's id and not its index: row 1 holds 2, the id of Fixed.
    EXPECT_EQ(states->GetListCtrl()->GetItemData(1), static_cast<ListValue>(kFixed));

    auto events = Show<CConfigWorkflowEventsPage>(kConfigModeEdit);
    EXPECT_EQ(Rows(*events->GetListCtrl()),
              (std::vector<std::string>{"Fix|" + Expanded("Marks the %DFLS_L% fixed"), "Close|",
                                        "Reopen|", "Note|", "Archive|"}));
    // The comparison above would also hold if Expanded returned the text as it is. The literal
    // pins that the placeholder really becomes "defect".
    EXPECT_EQ(Rows(*events->GetListCtrl())[0], "Fix|Marks the defect fixed");
    EXPECT_EQ(GreyRows(*events->GetListCtrl()), std::vector<int32_t>{4});
    EXPECT_EQ(events->GetListCtrl()->Model().Heading(1).toStdString(), "Description");
    // The first column takes 30 % of the width.
    const int32_t whole = ListClientWidth(*events->GetListCtrl());
    // The division drops the remainder: a width of 555 gives 16650 / 100 = 166.
    EXPECT_EQ(events->GetListCtrl()->GetColumnWidth(0), whole * 30 / 100);
}

// Up is off in the first row and Down in the last, and with no selection just Add remains. View
// mode turns off everything that writes but keeps the editor button, which then reads "View". The
// caption "Activate" follows the entry's flag in both modes, and without a selection it falls back
// to "Inactivate".
TEST_F(WorkflowPagesTest, ButtonsFollowTheModeTheSelectionAndTheEntrysActiveFlag) {
    struct Case {
        const char* what;
        bool events;
        int32_t mode;
        int32_t row;
        bool add, edit, inactivate, remove, up, down;
        const char* inactivateText;
        const char* editText;
    };
    // States: Open, Fixed, Closed, Retired (inactive), Spare. Events: Fix,
    // Close, Reopen, Note, Archive (inactive).
    const Case cases[] = {
        {"first, the default", false, kConfigModeEdit, 0, true, true, true, true, false, true,
         "Inactivate", "Edit"},
        {"middle", false, kConfigModeEdit, 2, true, true, true, true, true, true, "Inactivate",
         "Edit"},
        {"inactive", false, kConfigModeEdit, 3, true, true, true, true, true, true, "Activate",
         "Edit"},
        {"last", false, kConfigModeEdit, 4, true, true, true, true, true, false, "Inactivate",
         "Edit"},
        {"none", false, kConfigModeEdit, -1, true, false, false, false, false, false, "Inactivate",
         "Edit"},
        {"view", false, kConfigModeView, 2, false, true, false, false, false, false, "Inactivate",
         "View"},
        {"view, none", false, kConfigModeView, -1, false, false, false, false, false, false,
         "Inactivate", "View"},
        {"event, inactive last", true, kConfigModeEdit, 4, true, true, true, true, true, false,
         "Activate", "Edit"},
        {"event, first", true, kConfigModeEdit, 0, true, true, true, true, false, true,
         "Inactivate", "Edit"},
        {"event, view", true, kConfigModeView, 4, false, true, false, false, false, false,
         "Activate", "View"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both pages derive from the list page, so one pointer type and one set of control ids
        // serve the state and the event cases.
        std::unique_ptr<List> page;
        if (c.events) {
            page = Show<CConfigWorkflowEventsPage>(c.mode);
        } else {
            page = Show<CConfigWorkflowStatesPage>(c.mode);
        }
        Select(*page->GetListCtrl(), c.row);
        EXPECT_EQ(Enabled(page.get(), List::kIdAdd), c.add);
        EXPECT_EQ(Enabled(page.get(), List::kIdEdit), c.edit);
        EXPECT_EQ(Enabled(page.get(), List::kIdInactivate), c.inactivate);
        EXPECT_EQ(Enabled(page.get(), List::kIdDelete), c.remove);
        EXPECT_EQ(Enabled(page.get(), List::kIdUp), c.up);
        EXPECT_EQ(Enabled(page.get(), List::kIdDown), c.down);
        EXPECT_EQ(Caption(page.get(), List::kIdInactivate), c.inactivateText);
        EXPECT_EQ(Caption(page.get(), List::kIdEdit), c.editText);
    }
    // Selecting rows and updating the buttons must not raise a question.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(WorkflowPagesTest, OneEntryMovesNowhereAndAnEmptyListOffersOnlyAddAndNoMenu) {
    CDefectWorkflowEditObj lone;
    // A workflow of its own with one state and no events, since the fixture's copy has five of
    // each.
    lone.GetStateEditList()->AddStateFromValues("Only", "", true, 0, kStateAttributeOpen, false,
                                                kMultiAssignFirstResponse);
    auto page = std::make_unique<CConfigWorkflowStatesPage>();
    page->Init(kConfigModeEdit, &lone, m_document.get(), nullptr);
    CCustomTabCtrl tabs;
    tabs.resize(580, 340);
    tabs.AddPage(CConfigWorkflowStatesPage::kTemplateId, "States", page.get());
    nb_widget_input::ShowNow(&tabs);
    EXPECT_EQ(page->GetListCtrl()->GetSelectedIndex(), 0);
    EXPECT_TRUE(Enabled(page.get(), List::kIdDelete));
    // The one row is the first and the last at once, so both moves are off while Delete stays on.
    EXPECT_FALSE(Enabled(page.get(), List::kIdUp));
    EXPECT_FALSE(Enabled(page.get(), List::kIdDown));

    auto events = std::make_unique<CConfigWorkflowEventsPage>();
    events->Init(kConfigModeEdit, &lone, m_document.get(), nullptr);
    // This tab is added second and is not the current one. Enabled therefore asks relative to the
    // page, which works for a page that is not on top.
    tabs.AddPage(CConfigWorkflowEventsPage::kTemplateId, "Events", events.get());
    EXPECT_EQ(events->GetListCtrl()->GetItemCount(), 0);
    for (int32_t id :
         {List::kIdEdit, List::kIdInactivate, List::kIdDelete, List::kIdUp, List::kIdDown}) {
        EXPECT_FALSE(Enabled(events.get(), id)) << id;
    }
    EXPECT_TRUE(Enabled(events.get(), List::kIdAdd));
    // Without a selected entry there is nothing to act on, so no menu is built, and
    // ShowContextMenu reports that by returning false.
    EXPECT_EQ(events->CreateContextMenu(), nullptr);
    EXPECT_FALSE(events->ShowContextMenu(QPoint(10, 5)));
}

// The menu follows the same rules as the buttons with one difference: in view mode its first entry
// still reads "Edit State..." and stays enabled, while the button reads "View". The entries name
// the kind, State or Event, which the button captions leave out.
TEST_F(WorkflowPagesTest, TheContextMenuNamesTheEntryAndFollowsTheModeAndRow) {
    struct Case {
        const char* what;
        bool events;
        int32_t mode;
        int32_t row;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"first state",
         false,
         kConfigModeEdit,
         0,
         {"Edit State...", "Inactivate State", "Delete State", "-", "Move Up (off)", "Move Down"}},
        {"inactive state",
         false,
         kConfigModeEdit,
         3,
         {"Edit State...", "Activate State", "Delete State", "-", "Move Up", "Move Down"}},
        {"last state",
         false,
         kConfigModeEdit,
         4,
         {"Edit State...", "Inactivate State", "Delete State", "-", "Move Up", "Move Down (off)"}},
        {"view",
         false,
         kConfigModeView,
         1,
         {"Edit State...", "Inactivate State (off)", "Delete State (off)", "-", "Move Up (off)",
          "Move Down (off)"}},
        {"inactive event",
         true,
         kConfigModeEdit,
         4,
         {"Edit Event...", "Activate Event", "Delete Event", "-", "Move Up", "Move Down (off)"}},
        {"event",
         true,
         kConfigModeEdit,
         1,
         {"Edit Event...", "Inactivate Event", "Delete Event", "-", "Move Up", "Move Down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<List> page;
        if (c.events) {
            page = Show<CConfigWorkflowEventsPage>(c.mode);
        } else {
            page = Show<CConfigWorkflowStatesPage>(c.mode);
        }
        Select(*page->GetListCtrl(), c.row);
        // Built without being shown, so the title and the entries can be read without an event
        // loop. The right click below then checks the way a user opens the menu.
        std::unique_ptr<QMenu> menu = page->CreateContextMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title().toStdString(), "Workflow List Actions");
        EXPECT_EQ(Describe(*menu), c.entries);
        // A right click on the selected row shows the same.
        EXPECT_EQ(RightClick(*page, RowPoint(*page->GetListCtrl(), c.row)), c.entries);
    }
}

TEST_F(WorkflowPagesTest, TheMenuOpensOnlyInTheRowsAreaWithARowSelectedAndRunsTheButtons) {
    auto page = Show<CConfigWorkflowStatesPage>(kConfigModeEdit);
    CCustomListCtrl& list = *page->GetListCtrl();
    // Nothing selected: no menu, wherever the click.
    Select(list, -1);
    EXPECT_TRUE(RightClick(*page, RowPoint(list, 1)).empty());
    EXPECT_FALSE(page->ShowContextMenu(RowPoint(list, 1)));
    // The header is not the rows area: the event never reaches the viewport.
    Select(list, 1);
    bool shown = false;
    // Closes a popup if one did open, so that a failure shows up in the expectation below and does
    // not leave the test waiting in the menu's loop.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = true;
            popup->close();
        }
    });
    QContextMenuEvent onHeader(QContextMenuEvent::Mouse, QPoint(5, 5),
                               list.header()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list.header(), &onHeader);
    // Lets the timer run while the flag it writes to is still in scope.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    // The point lies left of the rows area, so the menu is refused although a row is selected.
    EXPECT_FALSE(page->ShowContextMenu(QPoint(-3, 4)));

    // The entries run the handlers: Move Down, then Inactivate asked and refused.
    EXPECT_FALSE(RightClick(*page, RowPoint(list, 1), "Move Down").empty());
    EXPECT_EQ(Rows(list)[2], "Fixed|Open");
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    // Orders count from 1 while rows count from 0: Fixed moved from row 1 to row 2, so its order
    // is now 3.
    EXPECT_EQ(m_workflow.GetStateList()->FindState(kFixed)->GetOrder(), 3);
    // A refusal is enough here: the question shows that the entry ran the button's handler, and
    // the state stays active.
    m_boxes.QueueAnswer(kIdNo);
    RightClick(*page, RowPoint(list, 2), "Inactivate State");
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Are you sure you want to inactivate the selected state?"});
    EXPECT_TRUE(m_workflow.GetStateList()->FindState(kFixed)->IsActive());
    // The step runs when the editor opens and closes it at once; without it the modal editor would
    // have no one to end it.
    m_runner.Queue([](QDialog& editor) { editor.done(kIdCancel); });
    RightClick(*page, RowPoint(list, 2), "Edit State...");
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"Edit State"});
}

TEST_F(WorkflowPagesTest, DeletingAsksThenWarnsThenLeavesTheRefusalToTheModel) {
    // Marks Closed as holding issues, which gives the model a reason to refuse that has nothing to
    // do with the default state.
    m_workflow.GetStateEditList()->FindEditState(kClosed)->SetItemsInState(true);
    auto page = Show<CConfigWorkflowStatesPage>(kConfigModeEdit);
    CCustomListCtrl& list = *page->GetListCtrl();
    // Taken after the mark is set, so all later comparisons start from the same content.
    const std::string before = Bytes(m_workflow);
    const std::string question = "Are you sure you want to delete the selected state?";
    const std::string leadsToOpen =
        "Deleting the selected state removes it from the resulting state list of the following "
        "event(s):\r\n\r\n";
    // In both styles the second button is the default, No for the question and Cancel for the
    // warning, so pressing Enter without reading deletes nothing.
    const uint32_t asked = kMbYesNo | kMbIconQuestion | kMbDefButton2;
    const uint32_t warned = kMbOkCancel | kMbIconQuestion | kMbDefButton2;

    // No, then Cancel on the warning: nothing changes.
    m_boxes.QueueAnswer(kIdNo);
    Click(page.get(), List::kIdDelete);
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdCancel);
    Click(page.get(), List::kIdDelete);
    // The first click brings the question alone, since No ends it; the second brings the question
    // and the warning. That makes three boxes, with the warning at index 2.
    ASSERT_EQ(m_boxes.Boxes().size(), 3u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, question);
    EXPECT_EQ(m_boxes.Boxes()[0].style, asked);
    // rfind with position 0 tests whether the text starts with the prefix. The event names that
    // follow are checked separately.
    EXPECT_EQ(m_boxes.Boxes()[2].text.rfind(leadsToOpen, 0), 0u) << m_boxes.Boxes()[2].text;
    EXPECT_NE(m_boxes.Boxes()[2].text.find("Reopen"), std::string::npos);
    EXPECT_EQ(m_boxes.Boxes()[2].style, warned);
    EXPECT_EQ(Bytes(m_workflow), before);

    // The default state and a state holding issues: the model's reasons,
    // labels expanded, with the error icon; the list stays as it was.
    struct Refusal {
        int32_t row;
        const char* reason;
    };
    // Row 0 is Open, the default state, and row 2 is Closed, which holds issues. The second reason
    // carries a placeholder, so the expected text goes through Expanded as well.
    for (const Refusal& r : {Refusal{0, "It is the default workflow state."},
                             Refusal{2, "%DFUP_L% are currently in this state."}}) {
        m_boxes.Clear();
        Select(list, r.row);
        m_boxes.QueueAnswer(kIdYes);
        // The OK answers the warning about events that lead to the state, should it come before
        // the refusal.
        m_boxes.QueueAnswer(kIdOk);
        Click(page.get(), List::kIdDelete);
        ASSERT_FALSE(m_boxes.Boxes().empty());
        // The refusal is the last box, however many questions came before it.
        const CNBMessageBoxRecorder::Box& refusal = m_boxes.Boxes().back();
        EXPECT_EQ(refusal.text,
                  std::string("The state cannot be deleted for the following reason(s):\r\n\r\n") +
                      Expanded(r.reason));
        // Masks out the buttons and compares the icon alone.
        EXPECT_EQ(refusal.style & kMbIconMask, static_cast<uint32_t>(kMbIconStop));
        EXPECT_EQ(Bytes(m_workflow), before);
        EXPECT_EQ(list.GetItemCount(), 5);
        EXPECT_EQ(list.GetSelectedIndex(), r.row);
    }
    EXPECT_EQ(m_workflow.GetDefaultStateID(), kOpen);

    // A middle row: the row that moved up is selected; then the last row:
    // the new last row. Nothing leads to Spare, so it asks once.
    m_boxes.Clear();
    // Row 1 is Fixed. The event Fix leads to it, so both the question and the warning need an
    // answer.
    Select(list, 1);
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    Click(page.get(), List::kIdDelete);
    // FindState still finds a deleted state, because deleting sets a mark. The list leaves it out,
    // and Closed moves up into the selected row 1.
    EXPECT_TRUE(m_workflow.GetStateList()->FindState(kFixed)->IsDeleted());
    EXPECT_EQ(Rows(list),
              (std::vector<std::string>{"Open|Open", "Closed|Closed", "Retired|Closed", "Spare|"}));
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    // The deletion reaches further than the list: the transition from Fixed is marked as deleted
    // too, and the event Fix no longer names the state as a result.
    EXPECT_TRUE(m_workflow.FindTransitionsFromState(kFixed)->IsDeleted());
    EXPECT_FALSE(
        m_workflow.GetEventList()->FindEvent(kFix)->GetResultingStates().FindValue(kFixed));
    m_boxes.Clear();
    // Spare is the last of four rows. After its deletion row 3 is gone, so the selection steps
    // back to row 2.
    Select(list, 3);
    m_boxes.QueueAnswer(kIdYes);
    Click(page.get(), List::kIdDelete);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetSelectedIndex(), 2);
}

// For an event the warning is about the transitions that allow it, where for a state it is about
// the events that lead to it. Confirming takes the event out of the allowed events, and the next
// row, Reopen, moves into the selected row.
TEST_F(WorkflowPagesTest, DeletingAnEventWarnsOfItsTransitions) {
    auto page = Show<CConfigWorkflowEventsPage>(kConfigModeEdit);
    Select(*page->GetListCtrl(), 1);  // Close: allowed in Open and Fixed
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    Click(page.get(), List::kIdDelete);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "Are you sure you want to delete the selected event?");
    EXPECT_EQ(m_boxes.Boxes()[1].text.rfind(
                  "Deleting the selected event removes it from the following state "
                  "transition(s):\r\n\r\n",
                  0),
              0u);
    EXPECT_TRUE(m_workflow.GetEventList()->FindEvent(kClose)->IsDeleted());
    EXPECT_FALSE(m_workflow.FindTransitionsFromState(kOpen)->GetAllowedEvents().FindValue(kClose));
    EXPECT_EQ(Rows(*page->GetListCtrl())[1], "Reopen|");
    EXPECT_EQ(page->GetListCtrl()->GetSelectedIndex(), 1);
}

TEST_F(WorkflowPagesTest, ActivatingAsksNothingAndInactivatingGoesThroughTheModel) {
    auto page = Show<CConfigWorkflowStatesPage>(kConfigModeEdit);
    CCustomListCtrl& list = *page->GetListCtrl();
    CStateDefinition* retired = m_workflow.GetStateList()->FindState(kRetired);
    const std::string question = "Are you sure you want to inactivate the selected state?";

    // Retired (inactive): activated at once, the row no longer grey.
    Select(list, 3);
    // One button serves both directions. Retired is inactive, so the click activates it without a
    // box, and the caption turns to "Inactivate" without a new selection.
    Click(page.get(), List::kIdInactivate);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(retired->IsActive());
    // Retired was the one inactive state, so no grey row is left.
    EXPECT_TRUE(GreyRows(list).empty());
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    EXPECT_EQ(Caption(page.get(), List::kIdInactivate), "Inactivate");

    // Spare: nothing leads to it, one question.
    Select(list, 4);
    m_boxes.QueueAnswer(kIdYes);
    Click(page.get(), List::kIdInactivate);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNo | kMbIconQuestion | kMbDefButton2);
    EXPECT_FALSE(m_workflow.GetStateList()->FindState(kSpare)->IsActive());
    EXPECT_EQ(GreyRows(list), std::vector<int32_t>{4});
    EXPECT_EQ(Caption(page.get(), List::kIdInactivate), "Activate");

    // Retired again: Archive leads to it, so a second question; Cancel keeps it.
    m_boxes.Clear();
    // Archive is itself inactive, yet it still counts as an event leading to Retired and brings up
    // the second question.
    Select(list, 3);
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdCancel);
    Click(page.get(), List::kIdInactivate);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].text.rfind(
                  "Deactivating the selected state removes it from the resulting state list of "
                  "the following event(s):\r\n\r\n",
                  0),
              0u);
    EXPECT_NE(m_boxes.Boxes()[1].text.find("Archive"), std::string::npos);
    EXPECT_EQ(m_boxes.Boxes()[1].style, kMbOkCancel | kMbIconQuestion | kMbDefButton2);
    EXPECT_TRUE(retired->IsActive());
    // OK: the model drops it from Archive's resulting states.
    m_boxes.Clear();
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    Click(page.get(), List::kIdInactivate);
    EXPECT_FALSE(retired->IsActive());
    // Inactivating a state cuts the link from the events that led to it. Activating it again would
    // have to be followed by restoring that link by hand.
    EXPECT_FALSE(
        m_workflow.GetEventList()->FindEvent(kArchive)->GetResultingStates().FindValue(kRetired));

    // The default state cannot be inactivated.
    m_boxes.Clear();
    Select(list, 0);
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    Click(page.get(), List::kIdInactivate);
    ASSERT_FALSE(m_boxes.Boxes().empty());
    // The text says "deactivated" where the question says "inactivate". The question names the
    // button's action, and the refusal comes from the model.
    EXPECT_EQ(m_boxes.Boxes().back().text,
              "The state cannot be deactivated for the following reason(s):\r\n\r\nIt is "
              "the default workflow state.");
    EXPECT_EQ(m_boxes.Boxes().back().style & kMbIconMask, static_cast<uint32_t>(kMbIconStop));
    EXPECT_TRUE(m_workflow.GetStateList()->FindState(kOpen)->IsActive());
}

// Unlike deletion, inactivating an event leaves it in the transitions that allow it. The user is
// warned of them, and the event just turns grey, here in row 0 beside Archive in row 4.
TEST_F(WorkflowPagesTest, AnEventInATransitionIsInactivatedAfterTheTransitionWarning) {
    auto page = Show<CConfigWorkflowEventsPage>(kConfigModeEdit);
    CCustomListCtrl& list = *page->GetListCtrl();
    Select(list, 0);  // Fix, allowed in Open
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdOk);
    Click(page.get(), List::kIdInactivate);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "Are you sure you want to inactivate the selected event?");
    EXPECT_EQ(m_boxes.Boxes()[1].text.rfind(
                  "The event is associated with the following state(s) through transition(s):", 0),
              0u);
    EXPECT_FALSE(m_workflow.GetEventList()->FindEvent(kFix)->IsActive());
    EXPECT_EQ(GreyRows(list), (std::vector<int32_t>{0, 4}));
    // The transition keeps it.
    EXPECT_TRUE(m_workflow.FindTransitionsFromState(kOpen)->GetAllowedEvents().FindValue(kFix));
    // Archive is inactive: activated directly.
    m_boxes.Clear();
    Select(list, 4);
    // The same button on an inactive event takes the activating branch, which needs neither a
    // question nor the model's check.
    Click(page.get(), List::kIdInactivate);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_workflow.GetEventList()->FindEvent(kArchive)->IsActive());
}

TEST_F(WorkflowPagesTest, UpAndDownRenumberTheListAndTheSelectionFollows) {
    auto page = Show<CConfigWorkflowEventsPage>(kConfigModeEdit);
    CCustomListCtrl& list = *page->GetListCtrl();
    Select(list, 2);
    Click(page.get(), List::kIdUp);
    EXPECT_EQ(Rows(list)[1], "Reopen|");
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    // The two neighbours have traded places: Reopen went from order 3 to 2 and Close from 2 to 3.
    EXPECT_EQ(m_workflow.GetEventList()->FindEvent(kReopen)->GetOrder(), 2);
    EXPECT_EQ(m_workflow.GetEventList()->FindEvent(kClose)->GetOrder(), 3);
    Click(page.get(), List::kIdUp);
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    EXPECT_FALSE(Enabled(page.get(), List::kIdUp));
    // Up was disabled when Reopen reached row 0, and click on a disabled button does nothing, so
    // the order has to stay as it is.
    Click(page.get(), List::kIdUp);  // the first row goes nowhere
    EXPECT_EQ(Rows(list)[0], "Reopen|");
    Click(page.get(), List::kIdDown);
    EXPECT_EQ(Rows(list)[1], "Reopen|");
    EXPECT_EQ(list.GetSelectedIndex(), 1);
}

TEST_F(WorkflowPagesTest, ARefillKeepsTheRowsWhereTheyWereOnTheScreen) {
    // Adds 40 states to the fixture's five. These 45 rows do not fit on one page, so the list can
    // scroll.
    for (int32_t id = 101; id <= 140; ++id) {
        State(id, ("S" + std::to_string(id)).c_str(), kStateAttributeOpen, true);
    }
    auto page = Show<CConfigWorkflowStatesPage>(kConfigModeEdit);
    CCustomListCtrl& list = *page->GetListCtrl();
    ASSERT_LT(list.GetCountPerPage(), 30);
    list.scrollTo(list.Model().index(20, 0), QAbstractItemView::PositionAtTop);
    // Asserted because the checks below mean something only if the list really starts at row 20.
    ASSERT_EQ(list.GetTopIndex(), 20);
    // A delete and a move below the top leave it.
    Select(list, 25);
    m_boxes.QueueAnswer(kIdYes);
    Click(page.get(), List::kIdDelete);
    EXPECT_EQ(list.GetSelectedIndex(), 25);
    EXPECT_EQ(list.GetTopIndex(), 20);
    Select(list, 22);
    Click(page.get(), List::kIdUp);
    // The row moved from 22 to 21, which is still below the top row 20, so the list need not
    // scroll.
    EXPECT_EQ(list.GetSelectedIndex(), 21);
    EXPECT_EQ(list.GetTopIndex(), 20);
    // A move above it makes the moved row the top.
    Select(list, 20);
    Click(page.get(), List::kIdUp);
    EXPECT_EQ(list.GetSelectedIndex(), 19);
    // Row 19 lay just above the visible part. The list scrolls by that one row to show the
    // selection and no further.
    EXPECT_EQ(list.GetTopIndex(), 19);
}

TEST_F(WorkflowPagesTest, TheEditorsOpenInThePagesModeAndOnlyTheirOkRefills) {
    auto page = Show<CConfigWorkflowStatesPage>(kConfigModeEdit);
    CCustomListCtrl& list = *page->GetListCtrl();
    // Add: the editor hands the workflow a new state; the last row is selected.
    m_runner.Queue([&](QDialog& editor) {
        // Declared with the base type because AddState takes the smart pointer by reference; a
        // pointer to the derived class would not bind to it.
        std::unique_ptr<CStateDefinitionEditObj> added =
            std::make_unique<CDefectStateDefinitionEditObj>();
        added->SetName("Verified");
        CNBString message;
        ASSERT_TRUE(m_workflow.AddState(added, true, &message, false)) << message.GetText();
        editor.done(kIdOk);
    });
    Click(page.get(), List::kIdAdd);
    EXPECT_EQ(Rows(list).back(), "Verified|Open");
    // The new state follows the five existing ones, so it has index 5.
    EXPECT_EQ(list.GetSelectedIndex(), 5);
    // Cancel after a change made behind the page's back: no refill.
    Select(list, 1);
    m_runner.Queue([&](QDialog& editor) {
        // Renames the state in the model while the editor is open. The old name still in the row
        // after Cancel shows that the page did not read the model again.
        m_workflow.GetStateList()->FindState(kFixed)->SetName("Mended");
        editor.done(kIdCancel);
    });
    Click(page.get(), List::kIdEdit);
    EXPECT_EQ(Rows(list)[1], "Fixed|Open");
    // OK refills and keeps the row; a double click edits too.
    m_runner.Queue([](QDialog& editor) { editor.done(kIdOk); });
    const QPoint at = RowPoint(list, 1);
    nb_widget_input::DoubleClick(list.viewport(), at);
    // The name set before the earlier Cancel appears now, which shows that OK alone caused the
    // refill.
    EXPECT_EQ(Rows(list)[1], "Mended|Open");
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Add State", "Edit State", "Edit State"}));

    // View mode: "View" opens the editor read-only; Add never runs.
    auto viewing = Show<CConfigWorkflowEventsPage>(kConfigModeView);
    Select(*viewing->GetListCtrl(), 0);
    m_runner.Queue([](QDialog& editor) { editor.done(kIdCancel); });
    Click(viewing.get(), List::kIdEdit);
    // Called directly, because the button is disabled in view mode. The count of four titles below
    // shows that no editor opened for it.
    viewing->OnAdd();
    EXPECT_EQ(m_runner.Titles().back(), "View Event");
    EXPECT_EQ(m_runner.Titles().size(), 4u);
    // A step left in the queue would mean that an expected editor did not open.
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

TEST_F(WorkflowPagesTest, AfterAResetEachPageKeepsWhatIsLeftOfItsSelection) {
    auto states = std::make_unique<CConfigWorkflowStatesPage>();
    auto events = std::make_unique<CConfigWorkflowEventsPage>();
    auto transitions = std::make_unique<CConfigWorkflowTransitionsPage>();
    auto rules = std::make_unique<CConfigWorkflowAssignRulesPage>();
    CCustomTabCtrl tabs;
    tabs.resize(580, 340);
    // The pages get no dialog, so the test itself calls the refreshes below, in the order that the
    // dialog's OnReset uses.
    states->Init(kConfigModeEdit, &m_workflow, m_document.get(), nullptr);
    events->Init(kConfigModeEdit, &m_workflow, m_document.get(), nullptr);
    transitions->Init(kConfigModeEdit, &m_workflow, m_document.get(), nullptr);
    rules->Init(kConfigModeEdit, &m_workflow, m_document.get(), nullptr);
    tabs.AddPage(1, "States", states.get());
    tabs.AddPage(2, "Events", events.get());
    tabs.AddPage(3, "Transitions", transitions.get());
    tabs.AddPage(4, "Assignment Rules", rules.get());
    nb_widget_input::ShowNow(&tabs);
    // Three of these selections point at entries that the reset removes. The one in the
    // Transitions list is on Open, which stays.
    Select(*states->GetListCtrl(), 2);
    Select(*events->GetListCtrl(), 3);
    Select(*transitions->GetStateListCtrl(), 0);
    Select(*rules->GetStateListCtrl(), 1);

    CNBString message;
    ASSERT_TRUE(m_workflow.ResetToDefaultState(&message)) << message.GetText();
    transitions->Refresh();
    rules->Refresh();
    states->Refresh();
    events->Refresh();
    EXPECT_EQ(Rows(*states->GetListCtrl()), std::vector<std::string>{"Open|Open"});
    // Row 2 no longer exists, so the selection falls back to the remaining row.
    EXPECT_EQ(states->GetListCtrl()->GetSelectedIndex(), 0);
    EXPECT_TRUE(Rows(*events->GetListCtrl()).empty());
    // An empty page still offers Add, which is how a user starts again after a reset.
    EXPECT_TRUE(Enabled(events.get(), List::kIdAdd));
    EXPECT_FALSE(Enabled(events.get(), List::kIdEdit));
    EXPECT_EQ(Items(*transitions->GetInitialStateMenu()), std::vector<std::string>{"Open"});
    EXPECT_EQ(transitions->GetInitialStateMenu()->currentText().toStdString(), "Open");
    EXPECT_TRUE(Rows(*transitions->GetAllowedEventsCtrl()).empty());
    EXPECT_EQ(Rows(*rules->GetStateListCtrl()), std::vector<std::string>{"Open"});
    EXPECT_EQ(rules->GetStateListCtrl()->GetSelectedIndex(), 0);
    EXPECT_TRUE(Rows(*rules->GetPriorityListCtrl()).empty());
}

// ---------------------------------------------------------------- Transitions

TEST_F(WorkflowPagesTest, TransitionsShowEveryStateButOfferOnlyActiveOnesAsInitial) {
    // The two lists filter differently: the menu drops deleted and inactive states, while the
    // state list drops just the deleted one and shows Retired in grey at row 2.
    m_workflow.GetStateList()->FindState(kFixed)->SetDeleted(true);
    auto page = Show<CConfigWorkflowTransitionsPage>(kConfigModeEdit);
    EXPECT_EQ(Items(*page->GetInitialStateMenu()),
              (std::vector<std::string>{"Open", "Closed", "Spare"}));
    EXPECT_EQ(page->GetInitialStateMenu()->currentText().toStdString(), "Open");
    EXPECT_EQ(Rows(*page->GetStateListCtrl()),
              (std::vector<std::string>{"Open|No", "Closed|No", "Retired|No", "Spare|No"}));
    EXPECT_EQ(GreyRows(*page->GetStateListCtrl()), std::vector<int32_t>{2});
    EXPECT_EQ(page->GetStateListCtrl()->Model().Heading(0).toStdString(), "Current State");
    EXPECT_EQ(page->GetStateListCtrl()->Model().Heading(1).toStdString(), "Assigned Only");
    EXPECT_EQ(page->GetAllowedEventsCtrl()->Model().Heading(0).toStdString(), "Allowed Events");
    const int32_t whole = ListClientWidth(*page->GetStateListCtrl());
    // The first column takes 60 % here, against 30 % on the Events page.
    EXPECT_EQ(page->GetStateListCtrl()->GetColumnWidth(0), whole * 60 / 100);
    EXPECT_EQ(
        qobject_cast<QLabel*>(Control(page.get(), Trans::kIdInitialLabel))->text().toStdString(),
        Expanded("Select the initial state for a new %DFLS_L%:"));
    EXPECT_EQ(qobject_cast<QLabel*>(Control(page.get(), Trans::kIdIntro))->text().toStdString(),
              Expanded("You can define the initial state for a new %DFLS_L%.  You can also "
                       "specify which events can be entered for each %DFLS_L% state."));
}

TEST_F(WorkflowPagesTest, EachStatesAllowedEventsInTheTransitionsOrderInactiveOnesGrey) {
    // Makes two kinds of empty row. Retired has a transition that allows no events, while Spare
    // has none left; both show an empty list and an enabled button.
    m_workflow.FindTransitionsFromState(kSpare)->SetDeleted(true);
    auto page = Show<CConfigWorkflowTransitionsPage>(kConfigModeEdit);
    CCustomListCtrl& states = *page->GetStateListCtrl();
    CCustomListCtrl& events = *page->GetAllowedEventsCtrl();
    struct Case {
        int32_t row;
        std::vector<std::string> events;
        std::vector<int32_t> grey;
        bool edit;
    };
    const Case cases[] = {
        {0, {"Fix", "Close", "Note"}, {}, true},
        {1, {"Close", "Reopen", "Archive"}, {2}, true},
        {3, {}, {}, true},  // Retired: a transition without events
        {4, {}, {}, true},  // Spare: no transition left
        {-1, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Select(states, c.row);
        EXPECT_EQ(Rows(events), c.events);
        EXPECT_EQ(GreyRows(events), c.grey);
        EXPECT_EQ(Enabled(page.get(), Trans::kIdEdit), c.edit);
    }
    EXPECT_EQ(Rows(states)[1], "Fixed|Yes");
    // Spare has nothing to edit: no editor opens.
    Select(states, 4);
    // The button is enabled by the selection alone, so the handler has to notice that the state
    // has no transition and return without an editor.
    Click(page.get(), Trans::kIdEdit);
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(WorkflowPagesTest, TheInitialStateIsWrittenOnSelectionAndCommittedBeforeOk) {
    auto page = Show<CConfigWorkflowTransitionsPage>(kConfigModeEdit);
    CNBDropdownDataMenu& initial = *page->GetInitialStateMenu();
    // Choosing an entry writes the default state into the model at once, without a commit, so the
    // model's rules for deleting follow the choice straight away.
    initial.setCurrentIndex(initial.findText(QStringLiteral("Closed")));
    EXPECT_EQ(m_workflow.GetDefaultStateID(), kClosed);
    // The old default can now go; the new one cannot.
    CNBString message;
    EXPECT_TRUE(m_workflow.CanDeleteState(m_workflow.GetStateList()->FindState(kOpen), &message));
    EXPECT_FALSE(
        m_workflow.CanDeleteState(m_workflow.GetStateList()->FindState(kClosed), &message));

    // Commit: no choice clears the mark; a choice whose state lost its
    // transition clears it too; a good choice sets it.
    initial.setCurrentIndex(-1);
    EXPECT_EQ(m_workflow.GetDefaultStateID(), kClosed) << "clearing waits for the commit";
    page->CommitInitialState();
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 0);
    EXPECT_EQ(m_workflow.FindDefaultTransition(), nullptr);
    initial.SelectId(kFixed);
    EXPECT_EQ(m_workflow.GetDefaultStateID(), kFixed);
    // The default state needs a transition. With the one from Fixed deleted, the commit finds a
    // choice it cannot mark and leaves the workflow without a default.
    m_workflow.FindTransitionsFromState(kFixed)->SetDeleted(true);
    initial.SelectId(kFixed);
    page->CommitInitialState();
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 0);
    // Spare still has its transition, so the same sequence succeeds and restores a default.
    initial.SelectId(kSpare);
    page->CommitInitialState();
    EXPECT_EQ(m_workflow.GetDefaultStateID(), kSpare);
}

TEST_F(WorkflowPagesTest, WithoutADefaultTheInitialChoiceStaysEmpty) {
    m_workflow.ClearDefaultState();
    auto page = Show<CConfigWorkflowTransitionsPage>(kConfigModeEdit);
    EXPECT_EQ(page->GetInitialStateMenu()->currentIndex(), -1);
    // The commit must not pick a state of its own accord: an empty menu stays no default, and
    // validation then reports the text that OK would show.
    page->CommitInitialState();
    EXPECT_EQ(m_workflow.GetDefaultStateID(), 0);
    CNBString message;
    EXPECT_FALSE(m_workflow.ValidateStates(message));
    EXPECT_STREQ(message.GetText(), "You must select a default state before saving the workflow.");
}

TEST_F(WorkflowPagesTest, ViewModeDisablesTheInitialChoiceAndViewsTheEditors) {
    // Serialized before the pages open. The comparison at the end covers the opened editors, the
    // commit and the pages' own filling of their controls.
    const std::string before = Bytes(m_workflow);
    auto transitions = Show<CConfigWorkflowTransitionsPage>(kConfigModeView);
    EXPECT_FALSE(Enabled(transitions.get(), Trans::kIdInitialState));
    EXPECT_EQ(Caption(transitions.get(), Trans::kIdEdit), "View");
    Select(*transitions->GetStateListCtrl(), 1);
    m_runner.Queue([](QDialog& editor) { editor.done(kIdCancel); });
    Click(transitions.get(), Trans::kIdEdit);
    // In view mode this must leave the workflow as it is, although the menu holds a choice.
    transitions->CommitInitialState();

    auto rules = Show<CConfigWorkflowAssignRulesPage>(kConfigModeView);
    EXPECT_EQ(Caption(rules.get(), Rules::kIdEdit), "View");
    Select(*rules->GetStateListCtrl(), 1);
    m_runner.Queue([](QDialog& editor) { editor.done(kIdCancel); });
    // A double click on a row opens the same editor as the button does on the Transitions page.
    nb_widget_input::DoubleClick(rules->GetStateListCtrl()->viewport(),
                                 RowPoint(*rules->GetStateListCtrl(), 1));
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"View Transitions For State: Fixed",
                                        "View Assignment Rules For State: Fixed"}));
    EXPECT_EQ(Bytes(m_workflow), before);
}

// ---------------------------------------------------------------- Assignment Rules

TEST_F(WorkflowPagesTest, TheRuleTextsOfEachValue) {
    struct Case {
        bool onlyAssigned;
        int16_t rule;
        const char* assign;
        const char* multi;
    };
    // The assignment text depends on the flag alone and the second text on the rule alone. Rules 0
    // and 4 lie outside 1 to 3 and give an empty string, not null. Placeholders stay in the text,
    // since the pages expand them.
    const Case cases[] = {
        {false, 1, "Any user can enter an event when the %DFLS_L% is in this state.",
         "Use the state of the event entered by the first user to respond."},
        {true, 2, "Only allow assigned users to enter an event when the %DFLS_L% is in this state.",
         "Use the event with the highest priority resulting state.  Wait for all assigned users "
         "to respond."},
        {true, 3, "Only allow assigned users to enter an event when the %DFLS_L% is in this state.",
         "Use the event with the highest priority resulting state.  Proceed as soon as an event "
         "with the highest resulting state priority is entered."},
        {false, 0, "Any user can enter an event when the %DFLS_L% is in this state.", ""},
        {false, 4, "Any user can enter an event when the %DFLS_L% is in this state.", ""},
    };
    for (const Case& c : cases) {
        CStateDefinition state;
        state.SetOnlyAssignedUsers(c.onlyAssigned);
        state.SetMultiAssignRule(c.rule);
        EXPECT_STREQ(state.GetAssignRuleText(), c.assign) << c.rule;
        EXPECT_STREQ(state.GetMultiAssignRuleText(), c.multi) << c.rule;
    }
}

TEST_F(WorkflowPagesTest, AssignRulesListTheActiveStatesTheirRulesAndActivePriorities) {
    auto page = Show<CConfigWorkflowAssignRulesPage>(kConfigModeEdit);
    CCustomListCtrl& states = *page->GetStateListCtrl();
    CCustomListCtrl& priorities = *page->GetPriorityListCtrl();
    // Retired is inactive and left out, so from row 3 on the rows differ from the States page: row
    // 3 is Spare here.
    EXPECT_EQ(Rows(states), (std::vector<std::string>{"Open", "Fixed", "Closed", "Spare"}));
    EXPECT_EQ(states.Model().Heading(0).toStdString(), "Current State");
    EXPECT_EQ(priorities.Model().Heading(0).toStdString(), "Resulting States Priority");
    const auto text = [&](int32_t id) {
        return qobject_cast<QLabel*>(Control(page.get(), id))->text().toStdString();
    };
    EXPECT_EQ(text(Rules::kIdExplanation), Expanded(Rules::kExplanation));
    EXPECT_EQ(text(Rules::kIdIntro),
              Expanded("You can edit the assignment rules for each %DFLS_L% state."));
    struct Case {
        int32_t row;
        const char* assign;
        const char* multi;
        std::vector<std::string> priorities;
    };
    // Priorities come from following each allowed event to its resulting state. Open allows Fix,
    // Close and Note, which gives Fixed and Closed and nothing for Note. Fixed allows Close and
    // then Reopen, so Closed stands before Open: the order is that of the events and not of the
    // state list.
    const Case cases[] = {
        {0,
         "Any user can enter an event when the %DFLS_L% is in this state.",
         "Use the state of the event entered by the first user to respond.",
         {"Fixed", "Closed"}},
        // Archive leads to Retired, which is inactive and left out.
        {1,
         "Only allow assigned users to enter an event when the %DFLS_L% is in this state.",
         "Use the event with the highest priority resulting state.  Proceed as soon as an event "
         "with the highest resulting state priority is entered.",
         {"Closed", "Open"}},
        {3,
         "Any user can enter an event when the %DFLS_L% is in this state.",
         "Use the state of the event entered by the first user to respond.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Select(states, c.row);
        EXPECT_EQ(text(Rules::kIdAssignRule), Expanded(c.assign));
        EXPECT_EQ(text(Rules::kIdMultiAssignRule), c.multi);
        EXPECT_EQ(Rows(priorities), c.priorities);
        // A filled priority list starts with its first row selected; an empty one has no
        // selection, which reads as -1.
        EXPECT_EQ(priorities.GetSelectedIndex(), c.priorities.empty() ? -1 : 0);
        EXPECT_TRUE(Enabled(page.get(), Rules::kIdEdit));
    }
    // No percent sign may remain, so this catches a placeholder that neither side of the
    // comparison above expanded.
    EXPECT_EQ(text(Rules::kIdAssignRule).find('%'), std::string::npos);
    Select(states, -1);
    EXPECT_FALSE(Enabled(page.get(), Rules::kIdEdit));
}

TEST_F(WorkflowPagesTest, TheRulesEditorsOkShowsTheNewRulesAtTheSameRow) {
    auto page = Show<CConfigWorkflowAssignRulesPage>(kConfigModeEdit);
    Select(*page->GetStateListCtrl(), 2);
    m_runner.Queue([&](QDialog& editor) {
        // Changes the rules in the model as the editor's OK would. The label then has to come from
        // a new reading of the state, while the selection stays at row 2.
        CStateDefinition* closed = m_workflow.GetStateList()->FindState(kClosed);
        closed->SetOnlyAssignedUsers(true);
        closed->SetMultiAssignRule(kMultiAssignFirstResponse);
        editor.done(kIdOk);
    });
    Click(page.get(), Rules::kIdEdit);
    EXPECT_EQ(m_runner.Titles(),
              std::vector<std::string>{"Edit Assignment Rules For State: Closed"});
    EXPECT_EQ(page->GetStateListCtrl()->GetSelectedIndex(), 2);
    EXPECT_EQ(
        qobject_cast<QLabel*>(Control(page.get(), Rules::kIdAssignRule))->text().toStdString(),
        Expanded("Only allow assigned users to enter an event when the %DFLS_L% is in this "
                 "state."));
}

TEST_F(WorkflowPagesTest, F1OnAControlOfEachPageOpensThePagesTopic) {
    const auto press = [&](QWidget* control) {
        // Setting the focus needs an active window. The lambda reads m_tabs at the time of the
        // call, so it activates the tab control that the latest Show created.
        QApplication::setActiveWindow(m_tabs.get());
        control->setFocus();
        nb_widget_input::KeyClick(control, Qt::Key_F1);
    };
    auto states = Show<CConfigWorkflowStatesPage>(kConfigModeEdit);
    press(states->GetListCtrl());
    // One page is shown in view mode, so help is checked in both modes.
    auto events = Show<CConfigWorkflowEventsPage>(kConfigModeView);
    press(events->GetListCtrl());
    auto transitions = Show<CConfigWorkflowTransitionsPage>(kConfigModeEdit);
    press(transitions->GetAllowedEventsCtrl());
    auto rules = Show<CConfigWorkflowAssignRulesPage>(kConfigModeEdit);
    press(rules->GetStateListCtrl());
    EXPECT_EQ(m_app.m_helpPages,
              (std::vector<std::string>{"Define_wflow_state.html", "Define_wflow_event.html",
                                        "Define_wflow_transition.html",
                                        "Define_wflow_state_assign.html"}));
    EXPECT_STREQ(rules->GetHelpTopic(), "Define_wflow_state_assign.html");
}

// ---------------------------------------------------------------- the refresh chain

class WorkflowPagesChainTest : public WorkflowPagesTest {
protected:
    // The dialog's pages, found as the dialog holds them.
    template <class Page>
    static Page* PageOf(QDialog& dialog) {
        // The search by type succeeds once the pages are on the dialog's tab control, which
        // happens when it is first shown. Call this from a step that the running dialog executes.
        Page* page = dialog.findChild<Page*>();
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Brings the page's tab to the front, as a click on the tab would.
    static void ShowTab(QDialog& dialog, QWidget* page) {
        auto* tabs = dialog.findChild<CCustomTabCtrl*>();
        ASSERT_NE(tabs, nullptr);
        for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
            if (tabs->GetPage(i) == page) {
                tabs->GetTabBar()->setCurrentIndex(i);
            }
        }
        // Fails if the page is on no tab or its tab did not come to the front.
        ASSERT_TRUE(page->isVisible());
    }

    void RunDialog(int32_t mode, std::function<void(QDialog&)> step) {
        // The step is copied into the lambda, because the runner keeps it until the dialog runs.
        m_runner.Queue([step](QDialog& dialog) {
            step(dialog);
            // done closes the dialog directly, past its reject override, so no save question
            // appears although the step has changed the workflow.
            dialog.done(kIdCancel);
        });
        CConfigWorkflowDlg dialog;
        dialog.Init(mode, &m_workflow, m_document.get());
        dialog.DoModal();
    }
};

TEST_F(WorkflowPagesChainTest, StateAndEventChangesReachTransitionsAndAssignmentRules) {
    RunDialog(kConfigModeEdit, [&](QDialog& dialog) {
        auto* states = PageOf<CConfigWorkflowStatesPage>(dialog);
        auto* events = PageOf<CConfigWorkflowEventsPage>(dialog);
        auto* transitions = PageOf<CConfigWorkflowTransitionsPage>(dialog);
        auto* rules = PageOf<CConfigWorkflowAssignRulesPage>(dialog);
        ASSERT_TRUE(states && events && transitions && rules);
        // Spare is selected on both pages, at row 4 and at row 3, because Assignment Rules leaves
        // out Retired. One change to Spare then tests both ways of keeping a selection.
        Select(*transitions->GetStateListCtrl(), 4);
        Select(*rules->GetStateListCtrl(), 3);

        // Spare inactivated: grey in Transitions, gone from the initial
        // states and from Assignment Rules; the selections fall back.
        Select(*states->GetListCtrl(), 4);
        m_boxes.QueueAnswer(kIdYes);
        Click(states, List::kIdInactivate);
        EXPECT_EQ(Items(*transitions->GetInitialStateMenu()),
                  (std::vector<std::string>{"Open", "Fixed", "Closed"}));
        EXPECT_EQ(transitions->GetInitialStateMenu()->currentText().toStdString(), "Open");
        // Rows 3 and 4 are Retired and Spare. An inactive state stays in this list, so the
        // selection on row 4 survives.
        EXPECT_EQ(GreyRows(*transitions->GetStateListCtrl()), (std::vector<int32_t>{3, 4}));
        EXPECT_EQ(transitions->GetStateListCtrl()->GetSelectedIndex(), 4) << "kept";
        EXPECT_EQ(Rows(*rules->GetStateListCtrl()),
                  (std::vector<std::string>{"Open", "Fixed", "Closed"}));
        // Here the selected row 3 has disappeared, so the selection falls back to the first row.
        EXPECT_EQ(rules->GetStateListCtrl()->GetSelectedIndex(), 0);

        // Activating Retired brings it back to both.
        Select(*states->GetListCtrl(), 3);
        Click(states, List::kIdInactivate);
        EXPECT_EQ(Rows(*rules->GetStateListCtrl()),
                  (std::vector<std::string>{"Open", "Fixed", "Closed", "Retired"}));
        // Retired comes last, since Spare after it is still inactive.
        EXPECT_EQ(Items(*transitions->GetInitialStateMenu()).back(), "Retired");

        // Deleting Close empties it from Open's allowed events and from the
        // priorities it brought.
        Select(*transitions->GetStateListCtrl(), 0);
        Select(*rules->GetStateListCtrl(), 0);
        // Brings the Events tab to the front before its list and button are used, as a user would
        // have to.
        ShowTab(dialog, events);
        Select(*events->GetListCtrl(), 1);
        m_boxes.QueueAnswer(kIdYes);
        m_boxes.QueueAnswer(kIdOk);
        Click(events, List::kIdDelete);
        // Open allowed Fix, Close and Note. The list shows the change although its page was not on
        // top during the deletion.
        EXPECT_EQ(Rows(*transitions->GetAllowedEventsCtrl()),
                  (std::vector<std::string>{"Fix", "Note"}));

        // A rename in the state editor shows on both.
        ShowTab(dialog, states);
        Select(*states->GetListCtrl(), 1);
        // Queued from within a running step: the runner hands it to the next dialog that opens,
        // which is the state editor started by the click below.
        m_runner.Queue([&](QDialog& editor) {
            m_workflow.GetStateList()->FindState(kFixed)->SetName("Resolved");
            editor.done(kIdOk);
        });
        Click(states, List::kIdEdit);
        // "Yes" is the assigned-only flag of Fixed, which the rename does not touch.
        EXPECT_EQ(Rows(*transitions->GetStateListCtrl())[1], "Resolved|Yes");
        EXPECT_EQ(Rows(*rules->GetStateListCtrl())[1], "Resolved");
    });
}

TEST_F(WorkflowPagesChainTest, ATransitionEditorsOkRefreshesTheAssignmentRules) {
    RunDialog(kConfigModeEdit, [&](QDialog& dialog) {
        auto* transitions = PageOf<CConfigWorkflowTransitionsPage>(dialog);
        auto* rules = PageOf<CConfigWorkflowAssignRulesPage>(dialog);
        ASSERT_TRUE(transitions && rules);
        // Closed is at row 2 on both pages, since the inactive Retired comes after it.
        Select(*rules->GetStateListCtrl(), 2);  // Closed: Reopen leads to Open
        EXPECT_EQ(Rows(*rules->GetPriorityListCtrl()), std::vector<std::string>{"Open"});
        ShowTab(dialog, transitions);
        Select(*transitions->GetStateListCtrl(), 2);
        m_runner.Queue([&](QDialog& editor) {
            CAdvDynamicArray ids(4);
            ids.AppendItem(static_cast<ListValue>(kFix));
            // Adds Fix to the transition as the editor would. The event goes after Reopen, so the
            // priorities grow from Open to Open and Fixed.
            m_workflow.ChangeAllowedEvents(m_workflow.FindTransitionsFromState(kClosed), ids, true);
            editor.done(kIdOk);
        });
        Click(transitions, Trans::kIdEdit);
        EXPECT_EQ(m_runner.Titles().back(), "Edit Transitions For State: Closed");
        EXPECT_EQ(Rows(*transitions->GetAllowedEventsCtrl()),
                  (std::vector<std::string>{"Reopen", "Fix"}));
        EXPECT_EQ(transitions->GetStateListCtrl()->GetSelectedIndex(), 2);
        // Both pages were refilled after the editor's OK, and both have to come back to the row of
        // Closed; otherwise the priorities read below would belong to another state.
        EXPECT_EQ(rules->GetStateListCtrl()->GetSelectedIndex(), 2);
        EXPECT_EQ(Rows(*rules->GetPriorityListCtrl()), (std::vector<std::string>{"Open", "Fixed"}));
    });
}

}  // namespace nb_config_workflow_pages_test
