/*
 * Keeps the client's texts in a constant table sorted by id and finds them by binary search. The
 * order is checked when the program is compiled, because the search depends on it. One lookup
 * returns a pointer to the stored text or null, and the other builds on it to fill a string object
 * and report whether the id was found. Nothing has to be loaded or released first, and the
 * returned pointers stay valid for the whole run.
 */
#include "client/shell/base/string_table.h"

#include <algorithm>
#include <iterator>

#include "common/nb_string.h"

namespace {

// One row of the table. The text points at a literal, so a row owns nothing and the table can be a
// compile-time constant.
struct StringResource {
    int32_t id;
    const char* text;
};

// In id order.
constexpr StringResource kStrings[] = {
    {kStringMakeUserCustomer, "Make User a Customer\t Ctrl+M"},
    {kStringNoConnection, "There is not a connection with the server."},
    {kStringTestConfigListTitle, "Test Configs"},
    {kStringUsers, "Users"},
    {kStringGroupListTitle, "Security Groups"},
    {kStringWorkbook, "Workbook"},
    {kStringDuplicateTasks, "Duplicate Task(s)"},
    {kStringDuplicateUsers, "Duplicate User(s)"},
    {kStringGroupDuplicatePrompt, "Duplicate Security Group(s)"},
    {kStringTestConfigDuplicatePrompt, "Duplicate Test Config(s)"},
    {kStringTransferToCustomers, "Transfer To Customer List"},
    {kStringActivateUsers, "Activate User(s)"},
    {kStringInactivateUsers, "Inactivate User(s)"},
    {kStringDeleteItemsQuestion,
     "Are you sure you want to delete the selected item(s)? There is no undo available."},
    {kStringModeAdd, "Add "},
    {kStringModeEdit, "Edit "},
    {kStringModeView, "View "},
    {kStringUser, "User"},
    {kStringGroupTitle, "Security Group"},
    {kStringTestConfigTitle, "Test Config"},
    {kStringTaskTypeAssignment, "Defect Assignment"},
    {kStringTaskTypeTask, "Task"},
    {kStringTaskTypeNotification, "!!! Notification !!!"},
    {kStringRightsCategoryFirst, "General"},
    {kStringRightsCategoryFirst + 1, "Administration"},
    {kStringRightsCategoryFirst + 2, "%DFUP_L%"},
    {kStringRightsCategoryFirst + 3, "%DFUS_L% Events"},
    {kStringRightsCategoryFirst + 4, "%DFUS_L% Links"},
    {kStringRightsCategoryFirst + 5, "Customers"},
    {kStringRightsCategoryFirst + 6, "Users"},
    {kStringRightsCategoryFirst + 7, "Security Groups"},
    {kStringRightsCategoryFirst + 8, "Test Configurations"},
    {kStringRightsCategoryFirst + 9, "Filters"},
    {kStringRightsCategoryFirst + 10, "Reports"},
    {kStringRightsCategoryFirst + 11, "Workbook"},
    {kStringViewUser, "&View User...\tAlt+Enter"},
    {kStringGroupViewCommand, "&View Security Group...\tAlt+Enter"},
    {kStringTestConfigViewCommand, "&View Test Config...\tAlt+Enter"},
    {kStringViewTaskCommand, "&View Task...\tAlt+Enter"},
    {kStringDeleteUser, "Delete User\tAlt+Del"},
    {kStringGroupDeleteCommand, "Delete Security Group\tAlt+Del"},
    {kStringTestConfigDeleteCommand, "Delete Test Config\tAlt+Del"},
    {kStringDeleteTaskCommand, "Delete Task\tAlt+Del"},
    {kStringEditUser, "&Edit User...\tCtrl+E"},
    {kStringGroupEditCommand, "&Edit Security Group...\tCtrl+E"},
    {kStringTestConfigEditCommand, "&Edit Test Config...\tCtrl+E"},
    {kStringEditTaskCommand, "&Edit Task...\tCtrl+E"},
    {kStringDuplicateUser, "Duplicate User"},
    {kStringGroupDuplicateCommand, "Duplicate Security Group"},
    {kStringTestConfigDuplicateCommand, "Duplicate Test Config"},
    {kStringDuplicateTaskCommand, "Duplicate Task"},
    {kStringInactivateUsersQuestion,
     "Inactive users cannot login to Nimbra, receive email, or be assigned %DFLP_L%.\n"
     "Are you sure you want to inactivate the selected user(s)?"},
    {kStringDeleteLocalUsersQuestion,
     "Deleting a user can result in lost historic information such as Reported By and "
     "%DFUS_L% Action information.  It is recommended that you \"Inactivate\" users to avoid "
     "loss of historic information.\n\nThere is no undo available.  Are you sure you want to "
     "delete the selected user?"},
    {kStringDeleteGlobalUsersQuestion,
     "One of the users selected is available to all projects.  Deleting this user will not "
     "remove it from any other project, it will only be disassociated from this project.  This "
     "will result in lost historic information such as Reported By and %DFUS_L% Action "
     "information.  It is recommended that you \"Inactivate\" users to avoid loss of historic "
     "information.\n\nThere is no undo available.  Are you sure you want to delete the selected "
     "user?"},
};

// A row added out of id order stops the build here; otherwise the binary search could miss ids
// that are in the table. The order is by number, not by name: 106 comes first, then 2004, then
// 20524. Equal ids pass this check, and the lookup then gives the first of them.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringResource& a, const StringResource& b) {
                                 return a.id < b.id;
                             }));

}  // namespace

// The search stops at the first row whose id is not below the wanted one. For an unknown id that
// is a neighbour or the end, so both tests are needed, the end first because it must not be read.
// Id 2005 stops at the row for 20524 and gives null; 23803, the fourth rights category, gives
// "%DFUS_L% Events". Texts come back as stored: marks such as %DFUS_L% are not replaced here, and
// command texts keep the tab before their shortcut.
const char* NBFindStringResource(int32_t id) {
    const auto* found = std::lower_bound(
        std::begin(kStrings), std::end(kStrings), id,
        [](const StringResource& entry, int32_t wanted) { return entry.id < wanted; });
    return found != std::end(kStrings) && found->id == id ? found->text : nullptr;
}

// The text is overwritten in both cases, so nothing the caller had in it survives a failed lookup.
// Only the result tells a missing id from a row with an empty text.
bool NBLoadStringResource(int32_t id, CNBString& text) {
    const char* found = NBFindStringResource(id);
    text = found != nullptr ? found : "";
    return found != nullptr;
}
