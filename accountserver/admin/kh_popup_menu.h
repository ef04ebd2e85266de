#pragma once
// Menus filled from an action set (kh_actions.h) by a menu id: the main
// window's "&File" (1), "&View" (2) and "&Help" (3), the global users
// window's context menu (4) and the server-list dialog's (6). An id the set
// does not serve adds nothing.
//
//     CKHPopupMenu menu;
//     menu.FillSelf(CKHPopupMenu::kUserContextMenu, m_pActions);
//     menu.exec(QCursor::pos());
//
//     CKHGUIPopupMenu(this).BuildMenuBar(m_pActions);   // in the main window

#include <QMenu>

class CKHActions;
class CKHMainActions;
class QMainWindow;

class CKHPopupMenu : public QMenu {
    Q_OBJECT

public:
    static constexpr int kFileMenu = 1;
    static constexpr int kViewMenu = 2;
    static constexpr int kHelpMenu = 3;
    static constexpr int kUserContextMenu = 4;
    static constexpr int kServerListContextMenu = 6;

    explicit CKHPopupMenu(QWidget* parent = nullptr);

    // Appends the id's actions and separators of the set to the target;
    // false when the id is unknown, the set is of another class, or either
    // pointer is null.
    bool FillFromActions(int id, CKHActions* actions, QMenu* target);
    bool FillSelf(int id, CKHActions* actions);
};

class CKHGUIPopupMenu : public CKHPopupMenu {
    Q_OBJECT

public:
    // The menu bar's item ids of its three menus (kept as the menus' action
    // data).
    static constexpr int kFileItemId = 10;
    static constexpr int kViewItemId = 20;
    static constexpr int kHelpItemId = 30;

    explicit CKHGUIPopupMenu(QMainWindow* mainWindow, QWidget* parent = nullptr);

    // Builds the main window's menu bar: "&File", "&View" and "&Help" at
    // indexes 0, 1 and 2; the menus belong to the menu bar. False, building
    // nothing, for a null set or without a main window.
    bool BuildMenuBar(CKHMainActions* actions);

private:
    QMainWindow* m_pMainWindow;  // not owned
};
