/*
 * Gives the shell one call that registers the group list, the group window and the password
 * dialog.
 */
#include "client/views/groups/group_windows.h"

#include "client/views/groups/user_group_list_window.h"
#include "client/views/groups/user_group_view_window.h"
#include "client/views/users/set_password_dialog.h"

void NBRegisterGroupWindows() {
    NBRegisterUserGroupListWindow();
    NBRegisterUserGroupItemWindow();
    NBRegisterSetPasswordDialog();
}
