#include "client/scc/scc_entries.h"

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scci_defect_tab.h"
#include "client/shell/commands/dialog_entries.h"

void NBRegisterSourceControlEntries() {
    NBInstallSCCControllerFactory();
    NBGetDialogEntries().m_configureSCCISheet = &NBRunConfigureSCCISheet;
    NBSetDefectSourceCodePageCreator([](CDefectView& view) -> QWidget* {
        auto* tab = new CSCCIDefectTab(&view);
        tab->AttachAnchors();
        tab->Initialize(view.GetDBDoc());
        return tab;
    });
}
