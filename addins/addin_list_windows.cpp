/*
 * Builds the pop-up menus that issue and task lists show inside the add-ins and hands them to the
 * client through a menu provider. A menu starts from a fixed table of add-in ids, gets its labels,
 * events, states and default item, and is then wired so that a chosen item runs the list window's
 * own command. NBAddInMenuCommand translates between the two sets of ids, both when an item is
 * chosen and when its state is refreshed. A count of installers decides when the provider and the
 * command gate are taken out again.
 */
#include "addins/addin_list_windows.h"

#include <cstddef>

#include <QMenu>
#include <QPointer>

#include "client/issues/defect_list_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/views/tasks/task_list_window.h"
#include "client/widgets/control_text.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"
#include "common/adv_dynamic_array.h"
#include "model/items/security.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_addin_list_windows {

// Event commands have the same ids in the add-in's menu and in the list window, so they pass
// through the translation unchanged.
constexpr int32_t kFirstEvent = CDefectListWindow::kFirstEventCommand;
constexpr int32_t kLastEvent = CDefectListWindow::kLastEventCommand;

// The window managers that installed the seams and still live.
int32_t g_nSeamInstallers = 0;

// One row of a menu table. Its position matters in the issue menu, where the events are inserted
// by index.
struct MenuItem {
    int32_t nId;  // 0: a separator
    const char* pszText;
};

// Template 154: no "Bulk Field Changes...", no accelerator hints.
constexpr MenuItem kIssueMenu[] = {
    {kAddInCmdView, "&View Item"},
    {kAddInCmdEdit, "&Edit Item..."},
    {kAddInCmdDelete, "Delete Item"},
    {0, nullptr},
    {kAddInCmdReplyToSubmitter, "&Reply to Submitter..."},
    {0, nullptr},
    {kAddInCmdAddLink, "Add Link..."},
    {kAddInCmdDiagramLinks, "Diagram Links"},
    {0, nullptr},
    {kAddInCmdAssignNumbers, "Assign %DFUS_L% Numbers"},
    {kAddInCmdRenumber, "Ren&umber %DFUP_L%..."},
};

// Template 220.
constexpr MenuItem kTaskMenu[] = {
    {kAddInCmdView, "View Task..."},
    {kAddInCmdEdit, "Edit Task..."},
    {kAddInCmdDelete, "Delete Task"},
    {0, nullptr},
    {kAddInCmdDuplicateTask, "Duplicate Task"},
};

// Separators and submenu entries without a command property give 0, which the callers treat as no
// command.
int32_t ActionId(const QAction* action) {
    const QVariant id = action->property(kNBCommandProperty);
    return id.isValid() ? id.toInt() : 0;
}

// Searches the top level alone and returns the first match; submenus are not entered.
QAction* FindAction(QMenu& menu, int32_t id) {
    for (QAction* action : menu.actions()) {
        if (ActionId(action) == id) {
            return action;
        }
    }
    return nullptr;
}

// The table's length comes from the array type, so rows can be added without a count to keep in
// step. The labels still hold their %...% field marks here; ExpandMenuLabels replaces them.
template <size_t N>
std::unique_ptr<QMenu> BuildMenu(const MenuItem (&items)[N]) {
    auto menu = std::make_unique<QMenu>();
    for (const MenuItem& item : items) {
        if (item.nId == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.pszText));
        action->setProperty(kNBCommandProperty, item.nId);
    }
    return menu;
}

// A missing document or missing security counts as no right, so the items that depend on it end up
// disabled.
bool HasRight(const CDBDoc* document, int32_t right) {
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

// An id the menu does not hold is ignored.
void Enable(QMenu& menu, int32_t id, bool enabled) {
    if (QAction* action = FindAction(menu, id)) {
        action->setEnabled(enabled);
    }
}

// The issue list window as the menu's command target under the add-in's
// ids: its own update handlers decide the items they cover, "Add Link..."
// is always off and "&Reply to Submitter..." has no handler.
class CAddInIssueMenuTarget : public CNBCommandTarget {
public:
    explicit CAddInIssueMenuTarget(CDefectListWindow& window) : m_window(window) {}

    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override {
        if (id == kAddInCmdAddLink) {
            rule.bEnabled = false;
            return true;
        }
        // The reply item translates to 0 and is reported as not handled, so a refresh leaves it in
        // the disabled state it was built with.
        const int32_t command = NBAddInMenuCommand(id);
        if (command == 0) {
            return false;
        }
        CNBCommandRule own;
        if (!m_window.OnUpdateCommand(command, own)) {
            return false;
        }
        // The window answers into a rule of its own, and the enabled flag is the one part carried
        // over to the menu.
        rule.bEnabled = own.bEnabled;
        return true;
    }

private:
    CDefectListWindow& m_window;
};

// A chosen item runs the window's own command while the window lives.
void ConnectCommands(QMenu& menu, CRecordToZazizBaseWindow& window) {
    // The menu can outlive the window, so each handler tests the guarded pointer before it runs
    // the command.
    QPointer<CRecordToZazizBaseWindow> target(&window);
    for (QAction* action : menu.actions()) {
        const int32_t command = NBAddInMenuCommand(ActionId(action));
        // "&Reply to Submitter..." and "Add Link..." have no window command and stay unconnected.
        if (command == 0) {
            continue;
        }
        QObject::connect(action, &QAction::triggered, &menu, [target, command] {
            if (target != nullptr) {
                target->OnCommand(command);
            }
        });
    }
}

// Edit where the view edits and a double-click edits, else View where it
// views.
void SetDefaultItem(QMenu& menu, const CRecordToZazizBaseWindow& window, const CDBDoc* document) {
    const CUserDisplaySettings* settings =
        document != nullptr ? document->GetUserDisplaySettings() : nullptr;
    // Without display settings the edit branch is skipped even if the window can edit, and View
    // becomes the default where it is allowed. If neither holds, the menu has no default item.
    if (window.CanEdit() && settings != nullptr && settings->GetDoubleClickEdits()) {
        menu.setDefaultAction(FindAction(menu, kAddInCmdEdit));
    } else if (window.CanView()) {
        menu.setDefaultAction(FindAction(menu, kAddInCmdView));
    }
}

// The events at position 6: only the enterable ones when the project
// restricts event commands, else every active one, the others greyed.
void InsertEvents(QMenu& menu, CDefectListWindow& window, CDBDoc& document) {
    CAdvDynamicArray allowed(4);
    // Collects the record ids of the events that can be entered now. They act as a filter in a
    // restricted project and as the list to compare against otherwise.
    window.GetEnterableEvents(allowed);
    const CNBDbOptions* options = document.GetProjectOptions();
    const bool restricted = options != nullptr && options->GetFlag(kOptEnabledEventsOnly);
    const int32_t before = static_cast<int32_t>(menu.actions().size());
    document.AddEventMenuItems(menu, !restricted, restricted ? &allowed : nullptr, false,
                               kAddInEventMenuPosition);
    // The number of added items is taken from the growth of the menu, since the document decides
    // which events it adds.
    const int32_t added = static_cast<int32_t>(menu.actions().size()) - before;
    if (added <= 0) {
        return;
    }
    QAction* separator = new QAction(&menu);
    separator->setSeparator(true);
    // Index 6 is "Add Link...", right after a separator. Three events take places 6 to 8 and push
    // it to 9; the new separator goes in at 9, between the last event and "Add Link...".
    menu.insertAction(menu.actions().value(kAddInEventMenuPosition + added), separator);
    // With the restriction the document was given just the allowed events, so there is nothing to
    // grey.
    if (restricted) {
        return;
    }
    const CWorkflow* workflow = document.GetWorkflow();
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    for (int32_t at = kAddInEventMenuPosition; at < kAddInEventMenuPosition + added; ++at) {
        QAction* action = menu.actions().value(at);
        const auto* event = events != nullptr
                                ? static_cast<const CEventDefinition*>(
                                      events->FindByOrder(ActionId(action) - kFirstEvent))
                                : nullptr;
        // An item whose event cannot be found is disabled as well. FindValue gives 0 for an id
        // that is not among the allowed ones.
        if (action != nullptr &&
            (event == nullptr || allowed.FindValue(event->GetRecordID()) == 0)) {
            action->setEnabled(false);
        }
    }
}

// What the client's menu seam asks: the add-in's menu of an issue or task
// list, else the list's own.
std::unique_ptr<QMenu> ProvideMenu(CRecordListView& list) {
    // Each creator checks the list's type itself and returns null for a list of another kind, so
    // the two can simply be tried in turn.
    if (std::unique_ptr<QMenu> menu = NBCreateAddInIssueMenu(list)) {
        return menu;
    }
    return NBCreateAddInTaskMenu(list);
}

}  // namespace nb_addin_list_windows

using namespace nb_addin_list_windows;

// Returns 0 for an id without a window command, which callers must take as "do nothing" and not as
// a command.
int32_t NBAddInMenuCommand(int32_t addInId) {
    if (addInId >= kFirstEvent && addInId <= kLastEvent) {
        return addInId;
    }
    switch (addInId) {
        case kAddInCmdView:
            return CRecordToZazizBaseWindow::kCmdViewItem;
        case kAddInCmdEdit:
            return CRecordToZazizBaseWindow::kCmdEditItem;
        case kAddInCmdDelete:
            return CRecordToZazizBaseWindow::kCmdDeleteItem;
        case kAddInCmdDiagramLinks:
            return CDefectListWindow::kCmdDiagramLinks;
        case kAddInCmdAssignNumbers:
            return CDefectListWindow::kCmdAssignNumbers;
        case kAddInCmdRenumber:
            return CDefectListWindow::kCmdRenumber;
        case kAddInCmdDuplicateTask:
            return CRecordToZazizBaseWindow::kCmdDuplicate;
        default:
            return 0;
    }
}

// Asks the target about each command item and goes into submenus. An item the target does not
// handle keeps its present state, so states set while building the menu survive for those.
void UpdateMenuCommandState(QMenu& menu, CNBCommandTarget& target) {
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            UpdateMenuCommandState(*sub, target);
            continue;
        }
        const int32_t id = ActionId(action);
        if (action->isSeparator() || id == 0) {
            continue;
        }
        CNBCommandRule rule;
        if (target.OnUpdateCommand(id, rule)) {
            action->setEnabled(rule.bEnabled);
        }
    }
}

// A submenu has its entries expanded first and then its own title, although the title carries no
// command id. Other items without an id are left as they are.
void ExpandMenuLabels(QMenu& menu, const CHVDoc* document) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        if (QMenu* sub = action->menu()) {
            ExpandMenuLabels(*sub, document);
        } else if (ActionId(action) == 0) {
            continue;
        }
        CNBString text(NBFromQString(action->text()));
        ExpandDocFieldLabels(document, text);
        action->setText(NBToQString(text));
    }
}

// Gives null unless view, window and document are all of the expected kinds, since each is needed
// further down. The caller owns the menu.
std::unique_ptr<QMenu> NBCreateAddInIssueMenu(CRecordListView& list) {
    auto* issues = dynamic_cast<CDefectListView*>(&list);
    auto* window = dynamic_cast<CDefectListWindow*>(list.GetOwningWindow());
    auto* document = dynamic_cast<CDBDoc*>(list.GetDocument());
    if (issues == nullptr || window == nullptr || document == nullptr) {
        return nullptr;
    }
    std::unique_ptr<QMenu> menu = BuildMenu(kIssueMenu);
    ExpandMenuLabels(*menu, document);
    // Comes after the labels are expanded, so event names are not searched for field marks, and
    // before ConnectCommands, so the event items are connected along with the rest.
    InsertEvents(*menu, *window, *document);
    const bool selected = list.HasSelection();
    Enable(*menu, kAddInCmdView, selected && HasRight(document, 2));
    Enable(*menu, kAddInCmdEdit, selected && HasRight(document, 3));
    Enable(*menu, kAddInCmdDelete, selected && HasRight(document, 4));
    Enable(*menu, kAddInCmdReplyToSubmitter, false);
    Enable(*menu, kAddInCmdAddLink, false);
    // The numbering commands' own conditions are the window's update rules.
    CNBCommandRule rule;
    // Preset to off, because the window's return value is not looked at: if it does not handle the
    // command, the item stays disabled. The reset before the second query keeps the first answer
    // from carrying over.
    rule.bEnabled = false;
    window->OnUpdateCommand(CDefectListWindow::kCmdAssignNumbers, rule);
    Enable(*menu, kAddInCmdAssignNumbers, selected && rule.bEnabled);
    rule.bEnabled = false;
    window->OnUpdateCommand(CDefectListWindow::kCmdRenumber, rule);
    Enable(*menu, kAddInCmdRenumber, selected && rule.bEnabled);
    SetDefaultItem(*menu, *window, document);
    ConnectCommands(*menu, *window);
    // As a frame would before the pop-up shows: the window's handlers.
    QPointer<CDefectListWindow> target(window);
    QMenu* shown = menu.get();
    // Runs again each time the menu is about to show, so the window's handlers have the last word
    // over the states set above. The menu is both sender and context, so the connection goes with
    // it and the raw pointer stays valid.
    QObject::connect(shown, &QMenu::aboutToShow, shown, [target, shown] {
        if (target != nullptr) {
            CAddInIssueMenuTarget updater(*target);
            UpdateMenuCommandState(*shown, updater);
        }
    });
    return menu;
}

std::unique_ptr<QMenu> NBCreateAddInTaskMenu(CRecordListView& list) {
    auto* window = dynamic_cast<CTaskListWindow*>(list.GetOwningWindow());
    auto* document = dynamic_cast<CDBDoc*>(list.GetDocument());
    if (dynamic_cast<CTaskListView*>(&list) == nullptr || window == nullptr ||
        document == nullptr) {
        return nullptr;
    }
    std::unique_ptr<QMenu> menu = BuildMenu(kTaskMenu);
    // The task menu has no refresh on showing: its states are fixed here from the selection and
    // the rights at creation. A caller that keeps the menu would show old states. Its labels hold
    // no field marks, so they need no expanding.
    const bool selected = list.HasSelection();
    Enable(*menu, kAddInCmdView, selected && HasRight(document, kTaskRightView));
    Enable(*menu, kAddInCmdEdit, selected && HasRight(document, kTaskRightEdit));
    Enable(*menu, kAddInCmdDelete, selected && HasRight(document, kTaskRightDelete));
    Enable(*menu, kAddInCmdDuplicateTask, selected && HasRight(document, 10));
    SetDefaultItem(*menu, *window, document);
    ConnectCommands(*menu, *window);
    return menu;
}

void NBInstallAddInListSeams() {
    ++g_nSeamInstallers;
    NBSetListMenuProvider(ProvideMenu);
    // The gate looks up the connected document at each call instead of keeping a pointer, so it
    // follows a change of project by itself.
    NBSetListCommandGate([] {
        CHVWinAppBase* app = NBGetAppBase();
        return app != nullptr && app->GetConnectedDocument() != nullptr;
    });
}

void NBRemoveAddInListSeams() {
    // A project's manager may go after the next one's came (a logon over a
    // project whose connection was lost): the seams stay while one is left.
    if (g_nSeamInstallers > 0 && --g_nSeamInstallers > 0) {
        return;
    }
    NBSetListMenuProvider(nullptr);
    NBSetListCommandGate(nullptr);
}
