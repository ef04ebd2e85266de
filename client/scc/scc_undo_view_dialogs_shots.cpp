// Screenshots of the undo check-out dialog for CVS (every local-file
// choice), the view dialog for a binary file (only the registered
// application) and the local-path prompt with a folder typed in.

#include <memory>

#include <QLineEdit>

#include "client/gallery/shot_registry.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_undo_dialog.h"
#include "client/scc/scc_view_dialog.h"
#include "client/scc/scc_view_path_dialog.h"
#include "client/widgets/control_id.h"

namespace nb_scc_undo_view_dialogs_shots {

CSCCIControllerBase* CvsController() {
    static std::unique_ptr<CSCCIControllerBase> controller = [] {
        std::unique_ptr<CSCCIControllerBase> made = NBMakeSCCController(kSCCProviderCVS);
        made->GetConfigurationController()->SetProviderKind(kSCCProviderCVS, true);
        return made;
    }();
    return controller.get();
}

const NBShotRegistrar kUndo("scc", "CSCCIUnCheckoutDialog", "", [] {
    return NBShotWidget(
        std::make_unique<CSCCIUnCheckoutDialog>(nullptr, CvsController(), false, nullptr));
});

const NBShotRegistrar kViewBinary("scc", "CSCCIViewDialog", "binary", [] {
    return NBShotWidget(std::make_unique<CSCCIViewDialog>(true, nullptr));
});

const NBShotRegistrar kPathPrompt("scc", "CSCCIViewPathPromptDialog", "", [] {
    NBShotWidget shot(std::make_unique<CSCCIViewPathPromptDialog>(nullptr));
    shot.afterShow = [](QWidget& shown) {
        auto* edit =
            qobject_cast<QLineEdit*>(NBFindControl(&shown, CSCCIViewPathPromptDialog::kIdPath));
        edit->setText("/home/ann/work/project/src");
    };
    return shot;
});

}  // namespace nb_scc_undo_view_dialogs_shots
