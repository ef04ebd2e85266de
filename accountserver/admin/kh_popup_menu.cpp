/*
 * Fills menus from the program's action sets and builds the main window's menu bar out of them. A
 * menu id selects both the entries and the class of action set that must come with it; a set that
 * doesn't fit, or isn't populated, gives false and leaves the target menu as it was. The menu bar
 * builder makes the File, View and Help menus in this way and puts them at fixed places. The
 * actions themselves are shared, so a change to one shows wherever it was added.
 */
#include "accountserver/admin/kh_popup_menu.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QtGlobal>

#include "accountserver/admin/kh_actions.h"

namespace kh_popup_menu {

// Logs the failed condition and returns, so the caller has to leave by itself; the program is not
// stopped.
void WarnAssert(const char* condition, const char* source, int line) {
    qWarning("ASSERT: \"%s\" in %s (%d)", condition, source, line);
}

// Puts the menu at the index of the bar (at the end when the bar is
// shorter), remembering its item id.
void InsertMenuAt(QMenuBar* bar, QMenu* menu, const char* title, int itemId, int index) {
    menu->setTitle(QString::fromLatin1(title));
    // The id travels as the data of the menu's own action, from which it can be read back later.
    menu->menuAction()->setData(itemId);
    const QList<QAction*> present = bar->actions();
    // A null action makes insertMenu() append. With one menu on the bar, index 2 is past the end
    // and the new menu goes last.
    QAction* before = index < present.size() ? present.at(index) : nullptr;
    bar->insertMenu(before, menu);
}

}  // namespace kh_popup_menu

using namespace kh_popup_menu;

CKHPopupMenu::CKHPopupMenu(QWidget* parent) : QMenu(parent) {}

// The checks for each id come before its first addAction(), so a false result never leaves a
// half-filled menu.
bool CKHPopupMenu::FillFromActions(int id, CKHActions* actions, QMenu* target) {
    if (target == nullptr) {
        WarnAssert("p_pmenuNew != 0", "KHPopupMenu", 42);
        return false;
    }
    if (actions == nullptr) {
        WarnAssert("pActions != 0", "KHPopupMenu", 44);
        return false;
    }
    switch (id) {
        case kFileMenu:
        case kViewMenu:
        case kHelpMenu: {
            // The cast gives null when the set is of another class than the id calls for. The
            // first action stands for the whole set: while it is null, nothing is added.
            auto* main = dynamic_cast<CKHMainActions*>(actions);
            if (main == nullptr || main->m_pConnect == nullptr) {
                return false;
            }
            if (id == kFileMenu) {
                target->addAction(main->m_pConnect);
                target->addSeparator();
                target->addAction(main->m_pXMLImport);
                target->addAction(main->m_pXMLExport);
                target->addSeparator();
                target->addAction(main->m_pExit);
            } else if (id == kViewMenu) {
                target->addAction(main->m_pUsers);
                target->addAction(main->m_pServerLog);
                target->addAction(main->m_pServerOptions);
            } else {
                target->addAction(main->m_pContents);
                target->addAction(main->m_pIndex);
                target->addAction(main->m_pSearch);
                // Help Settings is offered here, after Search.
                target->addAction(main->m_pHelpSettings);
                target->addSeparator();
                target->addAction(main->m_pAbout);
            }
            return true;
        }
        case kUserContextMenu: {
            // The context menu of the users needs its own action class; the main actions would
            // fail this cast.
            auto* users = dynamic_cast<CKHUserActions*>(actions);
            if (users == nullptr || users->m_pView == nullptr) {
                return false;
            }
            target->addAction(users->m_pView);
            target->addAction(users->m_pAdd);
            target->addAction(users->m_pEdit);
            target->addAction(users->m_pDelete);
            target->addAction(users->m_pInactivate);
            return true;
        }
        case kServerListContextMenu: {
            auto* servers = dynamic_cast<CKHSetupServerActions*>(actions);
            if (servers == nullptr || servers->m_pAdd == nullptr) {
                return false;
            }
            target->addAction(servers->m_pAdd);
            target->addAction(servers->m_pEdit);
            target->addAction(servers->m_pDelete);
            target->addSeparator();
            target->addAction(servers->m_pMoveUp);
            target->addAction(servers->m_pMoveDown);
            return true;
        }
        // An unknown id adds nothing.
        default:
            return false;
    }
}

// The same menu serves as target, so the null check on the target can't fail here.
bool CKHPopupMenu::FillSelf(int id, CKHActions* actions) {
    return FillFromActions(id, actions, this);
}

CKHGUIPopupMenu::CKHGUIPopupMenu(QMainWindow* mainWindow, QWidget* parent)
    : CKHPopupMenu(parent), m_pMainWindow(mainWindow) {}

// The places count from the left and are filled in rising order. On a bar that already holds one
// menu, File goes before it, then View and Help follow File, and the old menu ends up last.
bool CKHGUIPopupMenu::BuildMenuBar(CKHMainActions* actions) {
    if (actions == nullptr) {
        WarnAssert("pActions != 0", "KHGUIPopupMenu", 30);
        return false;
    }
    if (m_pMainWindow == nullptr) {
        return false;
    }
    // QMainWindow creates an empty bar on the first call if it has none.
    QMenuBar* bar = m_pMainWindow->menuBar();
    // The bar is the parent of each new menu, so Qt deletes the menus along with it.
    auto* file = new CKHPopupMenu(bar);
    file->FillSelf(kFileMenu, actions);
    InsertMenuAt(bar, file, "&File", kFileItemId, 0);
    auto* view = new CKHPopupMenu(bar);
    view->FillSelf(kViewMenu, actions);
    InsertMenuAt(bar, view, "&View", kViewItemId, 1);
    // Help is made from the derived class, which also keeps the main window; its entries come from
    // the same FillSelf().
    auto* help = new CKHGUIPopupMenu(m_pMainWindow, bar);
    help->FillSelf(kHelpMenu, actions);
    InsertMenuAt(bar, help, "&Help", kHelpItemId, 2);
    return true;
}
