#include "client/views/view_windows.h"

#include "client/views/groups/group_windows.h"
#include "client/views/links/link_windows.h"
#include "client/views/tasks/task_list_window.h"
#include "client/views/test_configs/test_config_windows.h"
#include "client/views/users/user_list_window.h"

void NBRegisterViewWindows() {
    NBRegisterUserWindows();
    NBRegisterGroupWindows();
    NBRegisterLinkWindows();
    NBRegisterTestConfigWindows();
    NBRegisterTaskWindows();
}
