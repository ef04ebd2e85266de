#pragma once
// The administration program's commands: each id of its menu once, with the
// menu it sits in, its text (a shortcut after "\t") and its status-bar
// prompt, and the update handlers that decide from the logon state which
// are enabled. CAdminCommands makes one QAction per row, builds the menu bar
// from the table and runs one update pass over all of them: when a menu is
// about to show and once per event-loop turn after the state changed.
//
//     CAdminCommands commands(target, frame);
//     commands.BuildMenus(frame->menuBar());
//     commands.ScheduleUpdate();              // after the logon state changed

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

enum : int32_t {
    kCmdProjects = 32771,
    kCmdServerLog = 32773,
    kCmdMailQueue = 32774,
    kCmdServerUsers = 32775,
    kCmdServerOptions = 32776,
    kCmdHelpContents = 32777,
    kCmdConnectToServer = 32780,
    kCmdHelpSearch = 180,
    kCmdEmailSupport = 182,
    kCmdWebHomePage = 183,
    kCmdWebUpdates = 184,
    kCmdWebKnowledgebase = 185,
    kCmdWebReportBug = 186,
    kCmdWebResourceCenter = 207,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdHelpIndex = 57666,
    // F1 in the main window; in no menu.
    kCmdHelp = 57670,
    kCmdStatusBar = 59393,
};

struct NBAdminCommand {
    int32_t id;
    // "&File", or "&Help/&WWW Resources" for the submenu; null for a command
    // that only has its key.
    const char* menu;
    const char* text;
    // Empty when the command has none.
    const char* prompt;
    bool separatorBefore;
};

// In menu order.
const std::vector<NBAdminCommand>& NBAdminCommands();
// Null when no row has the id.
const NBAdminCommand* NBFindAdminCommand(int32_t id);

// What the update handlers and the main view's buttons read.
struct NBAdminLogonState {
    bool bLoggedOn = false;
    bool bLocalAdministrator = false;
    // The issue server reaches its account server.
    bool bKeyholm = false;
};

// The update handlers of the View menu's commands (false for other ids).
bool NBAdminViewCommandEnabled(int32_t id, const NBAdminLogonState& state);
// The main view's buttons by their command: Server Options needs only a
// logon, so it is the way in when the account server cannot be reached.
bool NBAdminViewButtonEnabled(int32_t id, const NBAdminLogonState& state);
// Whether the command's window is part of this program: every one is.
bool NBAdminCommandBuilt(int32_t id);

// What an update pass sets on one action.
struct NBAdminCommandState {
    bool bEnabled = true;
    bool bChecked = false;
    bool bCheckable = false;
};

// Who runs the commands and gives their states.
class CAdminCommandTarget {
public:
    virtual ~CAdminCommandTarget() = default;
    virtual void OnCommand(int32_t id) = 0;
    virtual NBAdminCommandState OnUpdateCommand(int32_t id) = 0;
};

class CAdminCommands : public QObject {
    Q_OBJECT

public:
    // The actions belong to the owner widget, so that their keys work in
    // it and its children.
    CAdminCommands(CAdminCommandTarget& target, QWidget* owner);

    // The menu bar from the table: one action per row, in table order.
    void BuildMenus(QMenuBar* bar);
    // Null when the id has no action.
    QAction* FindAction(int32_t id) const;
    // Null for a menu the table does not name.
    QMenu* FindMenu(const char* path) const;

    // Sets every action's state from the target now.
    void UpdateCommands();
    // One pass at the next turn of the event loop, however often asked
    // before it runs.
    void ScheduleUpdate();
    uint64_t GetPassesRun() const { return m_nPassesRun; }

private:
    QMenu* MenuForPath(QMenuBar* bar, const char* path);

    CAdminCommandTarget& m_target;
    QWidget* m_pOwner;
    std::map<int32_t, QAction*> m_actions;
    std::map<std::string, QMenu*> m_menus;
    bool m_bUpdateScheduled = false;
    uint64_t m_nPassesRun = 0;
};
