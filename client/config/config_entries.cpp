#include "client/config/config_entries.h"

#include "client/shell/commands/dialog_entries.h"

void NBRegisterConfigDialogEntries() {
    CNBDialogEntries& entries = NBGetDialogEntries();
    (void)entries;
}
