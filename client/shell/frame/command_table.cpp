/*
 * Holds the fixed data from which the main frame builds its menu bar, its actions and its main
 * toolbar. The rows and the toolbar list meet through command ids: the frame first makes an action
 * from each row, then looks up the toolbar's ids among those actions. Both lists are built once,
 * on first use, and stay constant afterwards. Menu names work as keys, so the top-level list and
 * the rows must spell them alike, ampersands included.
 */
#include "client/shell/frame/command_table.h"

#include <algorithm>

// The frame creates these before it reads the rows, which fixes the menu bar's order and keeps a
// menu there even when no row names it. A row that wrote "File" for "&File" would get a second
// menu after "&Help".
const char* const kNBMainMenus[9] = {"&File",   "&Edit",  "&View",   "&Create", "&Activities",
                                     "E-&mail", "&Tools", "&Window", "&Help"};

// Ids must be unique: NBFindCommand returns the first row with an id, while the frame's action map
// keeps the action of the last one.
const std::vector<NBCommand>& NBCommands() {
    static const std::vector<NBCommand> commands = {
        {kCmdConnectToServer, "&File", "Co&nnect to Server...\tCtrl+N",
         "Connect to a server and log on to a project\nConnect to Server", -1, false},
        {kCmdSwitchProject, "&File", "&Switch Project...",
         "Open another project of the connected server\nSwitch Project", 0, false},
        {kCmdLogoutAndDisconnect, "&File", "Logout and Disconnect",
         "Close the project and disconnect from the server\nLogout and Disconnect", -1, false},
        {kCmdExit, "&File", "E&xit", "Quit the application\nExit", -1, true},
        {kCmdPrint, nullptr, "&Print...\tCtrl+P", "Print the active window\nPrint", 1, false},
        {32834, nullptr, "&Find %DFUP_L%", "Find %DFUP_L% by their text\nFind %DFUP_L%", 2, false},
        {32948, nullptr, "&Advanced Find %DFUP_L%",
         "Find %DFUP_L% with a filter\nAdvanced Find %DFUP_L%", 3, false},
        {32835, nullptr, "&%DFUP_L%", "Open the %DFUS_L% list\n%DFUP_L%", 4, false},
        {32841, nullptr, "&Workbook", "Open the workbook\nWorkbook", 5, false},
        {32960, nullptr, "&Customers", "Open the customer list\nCustomers", 6, false},
        {32837, nullptr, "&Users", "Open the user list\nUsers", 7, false},
        {32838, nullptr, "Security &Groups", "Open the security group list\nSecurity Groups", 8,
         false},
        {32836, nullptr, "T&est Configs", "Open the test configuration list\nTest Configs", 9,
         false},
        {32839, nullptr, "&Filters", "Open the filter list\nFilters", 10, false},
        {32840, nullptr, "&Reports", "Open the report list\nReports", 11, false},
        {kCmdEventToolbar, "&View", "&Event Toolbar",
         "Show or hide the event toolbar\nEvent Toolbar", -1, false},
        {kCmdCloseWindow, "&Window", "Close &Window\tCtrl+W",
         "Close the active window\nClose Window", -1, false},
        {kCmdHelpContents, "&Help", "&Contents...", "Show the help's contents\nHelp Contents", -1,
         false},
        {kCmdHelpIndex, "&Help", "&Index...", "Show the help's index\nHelp Index", -1, false},
        {kCmdHelpSearch, "&Help", "&Search...", "Search the help\nHelp Search", -1, false},
        {kCmdHelp, nullptr, "Help\tF1", "Show the help's index\nHelp", -1, false},
        {kCmdContextHelp, nullptr, "What's This?\tShift+F1",
         "Show help for the item clicked next\nWhat's This", -1, false},
        {kCmdAbout, "&Help", "&About Nimbra Pro", "Show the program's version and copyright\nAbout",
         -1, true},
    };
    return commands;
}

// The row found belongs to the static table, so callers may keep the pointer but must not free it.
const NBCommand* NBFindCommand(int32_t id) {
    const std::vector<NBCommand>& commands = NBCommands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [id](const NBCommand& command) { return command.id == id; });
    return found != commands.end() ? &*found : nullptr;
}

// Each id other than 0 needs a row in NBCommands, because the frame puts the action made from that
// row on the toolbar. The plain numbers are button ids of command_table.h: 32834 is kCmdFindButton
// and 32835 is kCmdDefectListButton.
const std::vector<int32_t>& NBMainToolbarButtons() {
    static const std::vector<int32_t> buttons = {kCmdSwitchProject,
                                                 kCmdPrint,
                                                 32834,
                                                 32948,
                                                 0,
                                                 32835,
                                                 32841,
                                                 32960,
                                                 32837,
                                                 32838,
                                                 32836,
                                                 32839,
                                                 32840};
    return buttons;
}
