// The widget kit's windows in the gallery: the progress dialog as adding
// users from the directory shows it, part-way through.
#include <memory>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_progress_dlg.h"
#include "client/gallery/shot_registry.h"
#include "common/nb_string.h"

namespace kh_kit_gallery {

const NBShotRegistrar kProgress(kKeyholmAdminShotArea, "CHVProgressDlg", "", [] {
    const CNBString caption("Adding users to Keyholm");
    auto dialog = std::make_unique<CHVProgressDlg>(nullptr, &caption, QString(), true, "Cancel",
                                                   GetAdminIcons().m_pUsers);
    dialog->setMaximum(8);
    dialog->setValue(3);
    dialog->SetLabelTextElided("Adding user ann.lee");
    return NBShotWidget(std::move(dialog));
});

}  // namespace kh_kit_gallery
