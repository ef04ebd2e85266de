/*
 * Holds the command table and turns it into actions, shortcuts and menus whose states follow the
 * logon. BuildMenus walks the table once, making an action per row and creating each menu when a
 * row first names it. Triggering an action calls the target's OnCommand and then queues an update
 * pass, which asks the target for the state of every action. The enabling rules are free functions
 * of the logon state, so the menu and the main view's buttons can share them.
 */
#include "serveradmin/shell/admin_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace nb_admin_commands {

// Built on the first call and unchanged afterwards, so pointers to its rows stay valid. Row order
// is menu order: the WWW Resources rows stand before About, which puts their submenu above it.
const std::vector<NBAdminCommand>& Table() {
    static const std::vector<NBAdminCommand> table = {
        {kCmdConnectToServer, "&File", "Co&nnect to Server...\tCtrl+N", "", false},
        {kCmdExit, "&File", "E&xit", "Quit the application", true},
        {kCmdProjects, "&View", "&Projects\tCtrl+P", "View, Add, Edit, Delete, projects", false},
        {kCmdServerLog, "&View", "Server &Log\tCtrl+L", "View, Delete, logged messages", false},
        {kCmdMailQueue, "&View", "&Mail Queue\tCtrl+M",
         "Reattempt send, Delete, mail messages still in the queue", false},
        {kCmdServerUsers, "&View", "Server &Users\tCtrl+U",
         "View, Add, Edit, Delete, administration users", false},
        {kCmdServerOptions, "&View", "Server &Options\tCtrl+O", "Set Options for the server",
         false},
        {kCmdStatusBar, "&View", "&Status Bar", "Show or hide the status bar", true},
        {kCmdHelpContents, "&Help", "&Contents...", "", false},
        {kCmdHelpIndex, "&Help", "&Index...", "", false},
        {kCmdHelpSearch, "&Help", "&Search...", "", false},
        {kCmdEmailSupport, "&Help", "&Email Technical Support", "", true},
        {kCmdWebHomePage, "&Help/&WWW Resources", "&Halvorn Software", "", false},
        {kCmdWebUpdates, "&Help/&WWW Resources", "Nimbra Pro &Updates", "", false},
        {kCmdWebResourceCenter, "&Help/&WWW Resources", "Resource &Center", "", false},
        {kCmdWebKnowledgebase, "&Help/&WWW Resources", "&Knowledgebase", "", false},
        {kCmdWebReportBug, "&Help/&WWW Resources", "&Report a Bug", "", false},
        {kCmdAbout, "&Help", "&About Nimbra Pro Admin...", "", true},
        {kCmdHelp, nullptr, "Help\tF1", "", false},
    };
    return table;
}

// "Co&nnect to Server...\tCtrl+N" gives "Co&nnect to Server..."; a text without a tab comes back
// whole.
QString MenuText(const char* text) {
    const QString whole = QString::fromLatin1(text);
    const qsizetype tab = whole.indexOf(QLatin1Char('\t'));
    return tab < 0 ? whole : whole.left(tab);
}

// The same text gives Ctrl+N here. Without a tab the sequence is empty, which means no shortcut.
QKeySequence MenuShortcut(const char* text) {
    const QString whole = QString::fromLatin1(text);
    const qsizetype tab = whole.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QKeySequence() : QKeySequence(whole.mid(tab + 1));
}

}  // namespace nb_admin_commands

const std::vector<NBAdminCommand>& NBAdminCommands() {
    return nb_admin_commands::Table();
}

const NBAdminCommand* NBFindAdminCommand(int32_t id) {
    for (const NBAdminCommand& command : NBAdminCommands()) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

// The two groups exclude different sessions. A local administrator with the account server
// reachable gets Server Users and Server Options but not Projects, Server Log or Mail Queue.
bool NBAdminViewCommandEnabled(int32_t id, const NBAdminLogonState& state) {
    switch (id) {
        case kCmdProjects:
        case kCmdServerLog:
        case kCmdMailQueue:
            return state.bLoggedOn && !state.bLocalAdministrator;
        case kCmdServerUsers:
        case kCmdServerOptions:
            return state.bLoggedOn && state.bKeyholm;
        default:
            return false;
    }
}

bool NBAdminViewButtonEnabled(int32_t id, const NBAdminLogonState& state) {
    // Logged on with bKeyholm false, this button is enabled while the menu item of the same
    // command is not.
    if (id == kCmdServerOptions) {
        return state.bLoggedOn;
    }
    return NBAdminViewCommandEnabled(id, state);
}

bool NBAdminCommandBuilt(int32_t /*id*/) {
    return true;
}

// The owner is also the QObject parent and deletes this object. The target is kept by reference
// and must outlive it.
CAdminCommands::CAdminCommands(CAdminCommandTarget& target, QWidget* owner)
    : QObject(owner), m_target(target), m_pOwner(owner) {}

// Works from the full path down to its parent by recursion. For "&Help/&WWW Resources" the last
// slash splits off "&WWW Resources", the call for "&Help" finds or makes that menu, and the
// submenu is added to it. Menus are stored under the full path, so a later row with the same path
// reuses the menu.
QMenu* CAdminCommands::MenuForPath(QMenuBar* bar, const char* path) {
    const std::string whole(path);
    auto found = m_menus.find(whole);
    if (found != m_menus.end()) {
        return found->second;
    }
    const size_t slash = whole.rfind('/');
    QMenu* menu = nullptr;
    if (slash == std::string::npos) {
        menu = bar->addMenu(QString::fromLatin1(path));
    } else {
        QMenu* parent = MenuForPath(bar, whole.substr(0, slash).c_str());
        menu = parent->addMenu(QString::fromLatin1(whole.substr(slash + 1)));
    }
    // Refreshing on opening shows current states even when nobody asked for an update after a
    // change.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    m_menus[whole] = menu;
    return menu;
}

void CAdminCommands::BuildMenus(QMenuBar* bar) {
    for (const NBAdminCommand& command : NBAdminCommands()) {
        auto* action = new QAction(nb_admin_commands::MenuText(command.text), m_pOwner);
        action->setShortcut(nb_admin_commands::MenuShortcut(command.text));
        action->setStatusTip(QString::fromLatin1(command.prompt));
        action->setProperty("nbCommand", command.id);
        const int32_t id = command.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            // The command may change the logon state, for instance by connecting, so the update is
            // asked for after it returns.
            m_target.OnCommand(id);
            ScheduleUpdate();
        });
        m_actions[id] = action;
        // Its key works in the owner whether or not a menu shows it.
        m_pOwner->addAction(action);
        if (command.menu == nullptr) {
            // The F1 row stops here, with an action and a key but no menu entry.
            continue;
        }
        QMenu* menu = MenuForPath(bar, command.menu);
        if (command.separatorBefore) {
            menu->addSeparator();
        }
        menu->addAction(action);
    }
    // This pass runs at once and calls back into the target, so the target must be able to answer
    // OnUpdateCommand already. The main frame calls BuildMenus from its constructor.
    UpdateCommands();
}

QAction* CAdminCommands::FindAction(int32_t id) const {
    auto found = m_actions.find(id);
    return found != m_actions.end() ? found->second : nullptr;
}

QMenu* CAdminCommands::FindMenu(const char* path) const {
    auto found = m_menus.find(path);
    return found != m_menus.end() ? found->second : nullptr;
}

void CAdminCommands::UpdateCommands() {
    // Cleared before the loop, so a request made by the target during the pass queues another one.
    m_bUpdateScheduled = false;
    ++m_nPassesRun;
    for (const auto& [id, action] : m_actions) {
        const NBAdminCommandState state = m_target.OnUpdateCommand(id);
        action->setEnabled(state.bEnabled);
        // Checkable comes first, since a check mark has a meaning only on a checkable action.
        action->setCheckable(state.bCheckable);
        if (state.bCheckable) {
            action->setChecked(state.bChecked);
        }
    }
}

void CAdminCommands::ScheduleUpdate() {
    if (m_bUpdateScheduled) {
        return;
    }
    m_bUpdateScheduled = true;
    // Ten requests in one turn give one queued pass. A direct UpdateCommands in between clears the
    // flag, so a request after it queues a second. With this object as the context, Qt drops the
    // call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
}
