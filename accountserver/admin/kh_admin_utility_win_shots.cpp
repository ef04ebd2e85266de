// Screenshots of the main window logged on to the gallery's account server
// as Administrator, and of its about box naming that server.
#include <memory>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_utility_win.h"
#include "client/gallery/shot_registry.h"
#include "client/widgets/control_text.h"

namespace nb_kh_admin_utility_win_shots {

const NBShotRegistrar kMainWindow(kKeyholmAdminShotArea, "CKHAdminUtilityWin", "", [] {
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    return NBShotWidget(std::make_unique<CKHAdminUtilityWin>(&NBKeyholmShotDoc()));
});

const NBShotRegistrar kAboutBox(kKeyholmAdminShotArea, "CKHAdminAboutBox", "", [] {
    CNBString server;
    if (!NBKeyholmShotLogOn() || !NBKeyholmShotDoc().GetComms()->GetAboutText(server)) {
        return NBShotWidget(nullptr);
    }
    return NBShotWidget(std::make_unique<CKHAdminAboutBox>(KHAboutText(NBToQString(server)),
                                                           QMessageBox::NoIcon, nullptr));
});

}  // namespace nb_kh_admin_utility_win_shots
