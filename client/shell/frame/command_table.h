#pragma once
// The client's commands: each id once, with where it sits in the main menu,
// its text (a shortcut after "\t"), its prompt and tool tip (the prompt,
// "\n", the tip) and its image on the main toolbar. The frame makes one
// QAction per row and builds its menus and toolbar from this table alone;
// who handles a command is the route's business (command_route.h).

#include <cstdint>
#include <vector>

// Command ids the shell itself handles or names.
enum : int32_t {
    kCmdEventToolbar = 129,
    kCmdHelpContents = 489,
    kCmdCloseWindow = 32776,
    kCmdLogoutAndDisconnect = 32983,
    kCmdHelpSearch = 32940,
    kCmdConnectToServer = 57600,
    kCmdSwitchProject = 57601,
    kCmdPrint = 57607,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdHelpIndex = 57666,
    kCmdContextHelp = 57669,
    kCmdHelp = 57670,
    kCmdDefaultHelp = 57671,
    // Built from the project: the workflow's events, the custom fields' value
    // lists.
    kCmdFirstEvent = 33076,
    kCmdLastEvent = 34075,
    kCmdFirstCustomFieldItem = 34190,
    kCmdFirstEventFieldItem = 34291,
};
// The event of order n has the command kCmdEventBase + n.
constexpr int32_t kCmdEventBase = 33075;
constexpr int32_t kCmdCustomFieldItemBase = 34189;
constexpr int32_t kCmdEventFieldItemBase = 34290;
constexpr int32_t kMaxFieldItemCommands = 100;

// The QObject property that carries a menu item's or toolbar button's
// command id.
constexpr char kNBCommandProperty[] = "nbCommand";

// The top-level menus, in order.
extern const char* const kNBMainMenus[9];

struct NBCommand {
    int32_t id;
    // "&File", or "&Tools/Configure &List Values" for a submenu; null for a
    // toolbar-only command.
    const char* menu;
    const char* text;
    // The prompt, "\n", the tool tip; label macros allowed.
    const char* prompt;
    // Index into the main toolbar's images; -1 when not on the toolbar.
    int32_t image;
    // A separator goes before the item in its menu.
    bool separatorBefore;
};

// In menu order; toolbar commands in toolbar order among them.
const std::vector<NBCommand>& NBCommands();
// Null when no row has the id.
const NBCommand* NBFindCommand(int32_t id);
// The main toolbar's buttons in order, 0 for a separator.
const std::vector<int32_t>& NBMainToolbarButtons();
