// Screenshots of the main window logged on to the gallery's server, as an
// administrator (every button) and as the local administrator (the
// restricted mode), and of the question at exit.
#include <memory>

#include "client/gallery/shot_registry.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_frame.h"
#include "serveradmin/shell/change_password_dlg.h"

namespace nb_admin_frame_shots {

NBShotWidget FrameShot(bool localAdministrator) {
    if (!NBAdminShotLogOn(localAdministrator)) {
        return NBShotWidget(nullptr);
    }
    auto frame = std::make_unique<CAdminMainFrame>(NBAdminApp());
    frame->UpdateMainButtons();
    return NBShotWidget(std::move(frame));
}

const NBShotRegistrar kLoggedOn(kAdminShotArea, "CAdminMainFrame", "logged-on",
                                [] { return FrameShot(false); });
const NBShotRegistrar kLocalAdmin(kAdminShotArea, "CAdminMainFrame", "local-admin",
                                  [] { return FrameShot(true); });
const NBShotRegistrar kChangePassword(kAdminShotArea, "CChangePassword", "", [] {
    return NBShotWidget(std::make_unique<CChangePassword>(nullptr));
});

}  // namespace nb_admin_frame_shots
