#include "client/shell/commands/dialog_entries.h"

CNBDialogEntries& NBGetDialogEntries() {
    static CNBDialogEntries entries;
    return entries;
}
