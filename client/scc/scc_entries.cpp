#include "client/scc/scc_entries.h"

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scci_defect_tab.h"
#include "client/shell/commands/dialog_entries.h"

void NBRegisterSourceControlEntries() {
    NBInstallSCCControllerFactory();
    // Set at program start: the first tab that cannot reach the provider
    // says so and clears it; the configuration's save sets it again.
    NBSetSCCProviderReachable(true);
    NBGetDialogEntries().m_configureSCCISheet = &NBRunConfigureSCCISheet;
    NBSetDefectSourceCodePageCreator([](CDefectView& view) -> QWidget* {
        auto* tab = new CSCCIDefectTab(&view);
        tab->AttachAnchors();
        tab->Initialize(view.GetDBDoc());
        return tab;
    });
}
