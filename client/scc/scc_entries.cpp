#include "client/scc/scc_entries.h"

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/scc_factory.h"
#include "client/shell/commands/dialog_entries.h"

void NBRegisterSourceControlEntries() {
    NBInstallSCCControllerFactory();
    NBGetDialogEntries().m_configureSCCISheet = &NBRunConfigureSCCISheet;
}
