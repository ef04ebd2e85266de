#include "client/views/links/link_windows.h"

#include "client/shell/commands/dialog_entries.h"

void NBRegisterLinkWindows() {
    [[maybe_unused]] CNBDialogEntries& entries = NBGetDialogEntries();
}
