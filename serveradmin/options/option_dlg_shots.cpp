// The options sheet on its Server page, loaded from the gallery's issue
// server for an administrator, as the sheet opens: the stored password as
// the placeholder, its confirmation empty.

#include <memory>

#include <QLineEdit>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/options/option_server_page.h"

namespace nb_option_dlg_shots {

NBShotWidget ServerPageShot() {
    if (!NBAdminShotLogOn(false)) {
        return NBShotWidget(nullptr);
    }
    auto sheet = std::make_unique<COptionDlg>(nullptr, COptionDlg::kPageServer);
    if (!sheet->Prepare()) {
        return NBShotWidget(nullptr);
    }
    // A login text as an administrator would set one; not saved.
    if (auto* welcome = qobject_cast<QLineEdit*>(
            NBFindControl(sheet->GetServerPage(), COptionServer::kIdWelcome))) {
        welcome->setText(QStringLiteral("Welcome to the Nimbra Pro web interface"));
    }
    return NBShotWidget(std::move(sheet));
}

const NBShotRegistrar kServer(kAdminShotArea, "COptionDlg", "server", ServerPageShot);

}  // namespace nb_option_dlg_shots
