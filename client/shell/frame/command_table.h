#pragma once
// The client's commands: each id once, with where it sits in the main menu,
// its text (a shortcut after "\t"), its prompt and tool tip (the prompt,
// "\n", the tip) and its image on the main toolbar. The frame makes one
// QAction per row and builds its menus and toolbar from this table alone;
// who handles a command is the route's business (command_route.h).

#include <cstdint>
#include <vector>

#include "client/shell/bases/edit_commands.h"

// Command ids the shell itself handles or names.
enum : int32_t {
    kCmdEventToolbar = 129,
    kCmdHelpContents = 489,
    kCmdCloseWindow = 32776,
    kCmdLogoutAndDisconnect = 32983,
    kCmdHelpSearch = 32940,
    kCmdConnectToServer = 57600,
    kCmdSwitchProject = 57601,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdHelpIndex = 57666,
    kCmdContextHelp = 57669,
    kCmdHelp = 57670,
    kCmdDefaultHelp = 57671,
    // ---- the command handler's: File
    kCmdImportXML = 33031,
    kCmdImportText = 33032,
    kCmdLoadFenlarkFiles = 32783,
    kCmdPerformServerImport = 33006,
    kCmdExportXML = 33030,
    kCmdExportText = 33029,
    kCmdBuildReleaseNotes = 32818,
    // Edit (the edit commands, edit_commands.h, are the views')
    kCmdFind = 32792,
    kCmdFindButton = 32834,
    kCmdAdvancedFind = 33020,
    kCmdAdvancedFindButton = 32948,
    kCmdGoToNumber = 32793,
    // View, each list with its toolbar button
    kCmdDefectList = 32820,
    kCmdDefectListButton = 32835,
    kCmdWorkbook = 32819,
    kCmdWorkbookButton = 32841,
    kCmdCustomerList = 32951,
    kCmdCustomerListButton = 32960,
    kCmdUserList = 32821,
    kCmdUserListButton = 32837,
    kCmdGroupList = 32822,
    kCmdGroupListButton = 32838,
    kCmdTestConfigList = 32823,
    kCmdTestConfigListButton = 32836,
    kCmdFilterList = 32824,
    kCmdFilterListButton = 32839,
    kCmdReportList = 32825,
    kCmdReportListButton = 32840,
    kCmdShowLoggedInUsers = 32815,
    kCmdProjectInfo = 32975,
    kCmdRefresh = 32816,
    // Create
    kCmdNewDefect = 32796,
    kCmdNewTask = 32795,
    kCmdNewCustomer = 32952,
    kCmdNewUser = 32797,
    kCmdNewGroup = 32798,
    kCmdNewTestConfig = 32799,
    kCmdNewFilter = 32800,
    kCmdNewDetailReport = 32801,
    kCmdNewListReport = 32804,
    kCmdNewDistributionReport = 32802,
    kCmdNewTrendReport = 32803,
    // Activities
    kCmdAssignNumbers = 32957,
    kCmdRenumber = 32958,
    kCmdAddLink = 513,
    kCmdDiagramLinks = 514,
    // E-mail
    kCmdSendEmail = 32945,
    // Tools, Administration
    kCmdFieldRelationships = 33053,
    kCmdCustomFields = 32984,
    kCmdRequiredFields = 33019,
    kCmdRenameFieldLabels = 33071,
    kCmdWorkflow = 33072,
    kCmdAutoAssignRules = 370,
    kCmdNotificationRules = 423,
    kCmdLinkDefinitions = 509,
    kCmdNotificationHyperlinks = 34188,
    kCmdEmailTemplates = 32962,
    kCmdDeleteHistory = 33047,
    kCmdCustomizeFenlark = 32936,
    kCmdCustomizePalmFenlark = 33050,
    kCmdProjectOptions = 32972,
    // Tools, Configure List Values
    kCmdTypeNames = 32827,
    kCmdPriorityNames = 32829,
    kCmdSeverityNames = 32830,
    kCmdProductNames = 32831,
    kCmdComponentNames = 32832,
    kCmdDispositionNames = 32963,
    kCmdReproducedNames = 32833,
    kCmdVersionNames = 33015,
    // Tools
    kCmdSCCIntegration = 33051,
    kCmdChangePassword = 32781,
    kCmdLocalOptions = 32973,
    kCmdUserOptions = 32974,
    // Window
    kCmdCloseAll = 32826,
    // Built from the project: the workflow's events, the custom fields' value
    // lists.
    kCmdFirstEvent = 33076,
    kCmdLastEvent = 34075,
    kCmdFirstCustomFieldItem = 34190,
    kCmdFirstEventFieldItem = 34291,
    // The two submenus' whole id ranges.
    kCmdCustomFieldItemsFirst = 34189,
    kCmdCustomFieldItemsLast = 34289,
    kCmdEventFieldItemsFirst = 34290,
    kCmdEventFieldItemsLast = 34690,
};
// The event of order n has the command kCmdEventBase + n.
constexpr int32_t kCmdEventBase = 33075;
constexpr int32_t kCmdCustomFieldItemBase = kCmdCustomFieldItemsFirst;
constexpr int32_t kCmdEventFieldItemBase = kCmdEventFieldItemsFirst;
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
