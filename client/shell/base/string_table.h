#pragma once
// The desktop client's string resources: texts its code loads by number.

#include <cstdint>

class CNBString;

enum : int32_t {
    kStringNoConnection = 2004,
    // The title words of record windows by mode.
    kStringModeAdd = 23700,
    kStringModeEdit = 23701,
    kStringModeView = 23702,
    // The user windows.
    kStringMakeUserCustomer = 106,
    kStringUsers = 20525,
    kStringDuplicateUsers = 20532,
    kStringTransferToCustomers = 20537,
    kStringActivateUsers = 20539,
    kStringInactivateUsers = 20541,
    kStringUser = 23705,
    kStringViewUser = 23902,
    kStringDeleteUser = 24002,
    kStringEditUser = 24102,
    kStringDuplicateUser = 24802,
    kStringInactivateUsersQuestion = 32978,
    kStringDeleteLocalUsersQuestion = 32982,
    kStringDeleteGlobalUsersQuestion = 32986,
    // Security groups: the list, the window's title word, the twelve rights
    // categories (23800 + category - 1) and the list's commands.
    kStringGroupListTitle = 20526,
    kStringGroupDuplicatePrompt = 20533,
    kStringGroupTitle = 23706,
    kStringRightsCategoryFirst = 23800,
    kStringGroupViewCommand = 23903,
    kStringGroupDeleteCommand = 24003,
    kStringGroupEditCommand = 24103,
    kStringGroupDuplicateCommand = 24803,
    // Test configurations: the list, the window's title word and the list's
    // commands.
    kStringTestConfigListTitle = 20524,
    kStringTestConfigDuplicatePrompt = 20534,
    kStringTestConfigTitle = 23707,
    kStringTestConfigViewCommand = 23904,
    kStringTestConfigDeleteCommand = 24004,
    kStringTestConfigEditCommand = 24104,
    kStringTestConfigDuplicateCommand = 24804,
    // The delete question of the lists without one of their own.
    kStringDeleteItemsQuestion = 22917,
    // The workbook and the task window: the title, the task types' words
    // (1 issue assignment, 2 task, 3 notification) and the list's commands.
    kStringWorkbook = 20527,
    kStringDuplicateTasks = 20530,
    kStringTaskTypeAssignment = 23714,
    kStringTaskTypeTask = 23715,
    kStringTaskTypeNotification = 23716,
    kStringViewTaskCommand = 23909,
    kStringDeleteTaskCommand = 24009,
    kStringEditTaskCommand = 24109,
    kStringDuplicateTaskCommand = 24809,
};

// Null when the program has no string with the id.
const char* NBFindStringResource(int32_t id);
// False, with an empty text, when there is none.
bool NBLoadStringResource(int32_t id, CNBString& text);
