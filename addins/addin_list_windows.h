#pragma once
// The add-ins' forms of the issue and task lists' row menus, and the
// connection check before the lists' server commands. The lists are the
// client's; the add-in window manager installs these into their seams
// (NBSetListMenuProvider, NBSetListCommandGate) while it lives:
//
//     std::unique_ptr<QMenu> menu = NBCreateAddInIssueMenu(list);   // template 154
//     menu->exec(globalPoint);
//
// The menus carry the add-in's command ids (kNBCommandProperty); a chosen
// item runs the list window's own command.

#include <cstdint>
#include <memory>

class CHVDoc;
class CNBCommandTarget;
class CRecordListView;
class QMenu;

// The add-in's row-menu command ids.
enum : int32_t {
    kAddInIssueMenuTemplate = 154,
    kAddInTaskMenuTemplate = 220,
    kAddInCmdView = 32870,
    kAddInCmdEdit = 32871,
    kAddInCmdDelete = 32872,
    kAddInCmdReplyToSubmitter = 32873,
    kAddInCmdAddLink = 513,
    kAddInCmdDiagramLinks = 514,
    kAddInCmdAssignNumbers = 32885,
    kAddInCmdRenumber = 32886,
    kAddInCmdDuplicateTask = 32927,
    // Where the workflow events go in the issue menu.
    kAddInEventMenuPosition = 6,
};

// The list window's command behind an add-in menu id; 0 when the add-in's
// item has none ("&Reply to Submitter...", "Add Link..."). Event ids map to
// themselves.
int32_t NBAddInMenuCommand(int32_t addInId);

// Template 154 for an issue list: labels expanded, the events from
// position 6 and a separator after them, every item's state decided, the
// default item set. Null for a list that is no issue list.
std::unique_ptr<QMenu> NBCreateAddInIssueMenu(CRecordListView& list);
// Template 220 for a task list; null for a list that is no task list.
std::unique_ptr<QMenu> NBCreateAddInTaskMenu(CRecordListView& list);

// Runs the target's command-update handlers over every item of the menu
// and its sub-menus, as a frame does before a pop-up shows: an item whose
// id has a handler takes its enabled state, the others keep theirs.
void UpdateMenuCommandState(QMenu& menu, CNBCommandTarget& target);
// The field-label macros of every item text of the menu and its sub-menus,
// expanded with the document's labels; separators stay.
void ExpandMenuLabels(QMenu& menu, const CHVDoc* document);

// Installs the menus and the connection check into the client's list
// seams; the remove takes both out again once every install is undone.
void NBInstallAddInListSeams();
void NBRemoveAddInListSeams();
