#include "client/views/view_windows.h"

void NBRegisterViewWindows() {}
