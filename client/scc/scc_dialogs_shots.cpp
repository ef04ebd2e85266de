// Screenshots of the get and history dialogs for CVS: a file's revisions
// with the newest selected, and the get dialog as CVS shows it (always
// writable, the working copy's folder fixed). The rows are typed in the form
// the CVS log gives them.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_get_dialog.h"
#include "client/scc/scc_history_dialog.h"
#include "client/widgets/lists/custom_list_ctrl.h"

namespace nb_scc_dialogs_shots {

CSCCIControllerBase* CvsController() {
    static std::unique_ptr<CSCCIControllerBase> controller = [] {
        std::unique_ptr<CSCCIControllerBase> made = NBMakeSCCController(kSCCProviderCVS);
        made->GetConfigurationController()->SetProviderKind(kSCCProviderCVS, true);
        return made;
    }();
    return controller.get();
}

const NBShotRegistrar kHistory("scc", "CSCCIHistoryDialog", "cvs", [] {
    auto dialog = std::make_unique<CSCCIHistoryDialog>("src/app/main.c", CvsController(), nullptr);
    dialog->AddRow("1.4", "ann", "2026-05-04 16:20:11 +0000", "",
                   "Issue 1042: the parser keeps the last line of a file without a newline.");
    dialog->AddRow("1.3", "bob", "2026-05-02 09:05:47 +0000", "",
                   "Reads the settings before the window opens.");
    dialog->AddRow("1.2", "ann", "2026-04-28 13:44:02 +0000", "", "Tabs replaced by spaces.");
    dialog->AddRow("1.1", "carl", "2026-04-20 10:00:00 +0000", "", "Initial revision");
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto* list = shown.findChild<CHistoryListCtrl*>();
        list->setCurrentIndex(list->model()->index(0, 0));
    };
    return shot;
});

const NBShotRegistrar kGet("scc", "CSCCIGetDialog", "", [] {
    auto dialog = std::make_unique<CSCCIGetDialog>(nullptr, CvsController(), 0, nullptr);
    dialog->SetPath("/home/ann/work/project");
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_scc_dialogs_shots
