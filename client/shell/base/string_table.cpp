#include "client/shell/base/string_table.h"

#include <algorithm>
#include <iterator>

#include "common/nb_string.h"

namespace {

struct StringResource {
    int32_t id;
    const char* text;
};

// In id order.
constexpr StringResource kStrings[] = {
    {kStringMakeUserCustomer, "Make User a Customer\t Ctrl+M"},
    {kStringNoConnection, "There is not a connection with the server."},
    {kStringUsers, "Users"},
    {kStringDuplicateUsers, "Duplicate User(s)"},
    {kStringTransferToCustomers, "Transfer To Customer List"},
    {kStringActivateUsers, "Activate User(s)"},
    {kStringInactivateUsers, "Inactivate User(s)"},
    {kStringModeAdd, "Add "},
    {kStringModeEdit, "Edit "},
    {kStringModeView, "View "},
    {kStringUser, "User"},
    {kStringViewUser, "&View User...\tAlt+Enter"},
    {kStringDeleteUser, "Delete User\tAlt+Del"},
    {kStringEditUser, "&Edit User...\tCtrl+E"},
    {kStringDuplicateUser, "Duplicate User"},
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

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringResource& a, const StringResource& b) {
                                 return a.id < b.id;
                             }));

}  // namespace

const char* NBFindStringResource(int32_t id) {
    const auto* found = std::lower_bound(
        std::begin(kStrings), std::end(kStrings), id,
        [](const StringResource& entry, int32_t wanted) { return entry.id < wanted; });
    return found != std::end(kStrings) && found->id == id ? found->text : nullptr;
}

bool NBLoadStringResource(int32_t id, CNBString& text) {
    const char* found = NBFindStringResource(id);
    text = found != nullptr ? found : "";
    return found != nullptr;
}
