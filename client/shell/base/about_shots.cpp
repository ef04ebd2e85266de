// Screenshots of the about box: the modal form with its OK button and the
// splash without it.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/about_dlg.h"

namespace nb_about_shots {

NBShotWidget About(bool withOk) {
    auto box = std::make_unique<CAboutDlg>();
    box->SetVersionText(NBAboutVersionText());
    box->SetWithOkButton(withOk);
    return NBShotWidget(std::move(box));
}

const NBShotRegistrar kModal("shell", "CAboutDlg", "modal", [] { return About(true); });
const NBShotRegistrar kSplash("shell", "CAboutDlg", "splash", [] { return About(false); });

}  // namespace nb_about_shots
