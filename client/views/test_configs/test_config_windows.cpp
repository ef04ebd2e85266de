/*
 * Registers the test configuration list and item windows through a single call.
 */
#include "client/views/test_configs/test_config_windows.h"

#include "client/views/test_configs/system_list_window.h"
#include "client/views/test_configs/system_view_window.h"

void NBRegisterTestConfigWindows() {
    NBRegisterSystemListWindow();
    NBRegisterSystemItemWindow();
}
