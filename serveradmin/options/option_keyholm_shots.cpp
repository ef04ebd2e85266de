// Screenshots of the Keyholm page in the options sheet loaded from the
// gallery's issue server, and of the search's list. The gallery's own
// account server answers from 127.0.0.1, which the search drops, so the
// list shows two servers given by hand.

#include <memory>

#include <QTabWidget>

#include "accountserver/protocol/responding_servers.h"
#include "client/gallery/shot_registry.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/options/kh_find_dlg.h"
#include "serveradmin/options/option_keyholm_page.h"

namespace nb_option_keyholm_shots {

NBShotWidget KeyholmSheetShot() {
    if (!NBAdminShotLogOn(false)) {
        return NBShotWidget(nullptr);
    }
    auto sheet = std::make_unique<COptionDlg>(nullptr);
    if (!sheet->Prepare()) {
        return NBShotWidget(nullptr);
    }
    NBShotWidget shot(std::move(sheet));
    shot.afterShow = [](QWidget& shown) {
        auto* tabs = shown.findChild<QTabWidget*>();
        auto* page = shown.findChild<COptionKeyholm*>();
        if (tabs != nullptr && page != nullptr) {
            tabs->setCurrentWidget(page);
        }
    };
    return shot;
}

NBShotWidget FindShot() {
    auto find = std::make_unique<CKHFindDlg>(nullptr);
    CKHRespondingServerList servers;
    servers.Append(std::make_unique<CKHRespondingServer>("192.168.1.20", 5100));
    servers.Append(std::make_unique<CKHRespondingServer>("192.168.1.37", 5101));
    find->FillList(servers);
    find->GetList().SelectItem(0);
    return NBShotWidget(std::move(find));
}

const NBShotRegistrar kSheet(kAdminShotArea, "COptionDlg", "keyholm", KeyholmSheetShot);
const NBShotRegistrar kFind(kAdminShotArea, "CKHFindDlg", "", FindShot);

}  // namespace nb_option_keyholm_shots
