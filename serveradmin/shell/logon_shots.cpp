// Screenshots of the administration program's logon dialogs: the logon
// dialog over the gallery's issue server, the local administrator dialog as
// a missing account server opens it, and the expired-password change.

#include <QLineEdit>

#include <cstdlib>
#include <memory>
#include <string>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "serveradmin/gallery/admin_shot_logon.h"
#include "serveradmin/shell/change_user_password_dlg.h"
#include "serveradmin/shell/login_dlg.h"
#include "serveradmin/shell/login_su_dlg.h"

namespace nb_admin_logon_shots {

constexpr char kServersKey[] = "SOFTWARE\\Nimbra Gallery\\AdminLogon\\Servers";

// The dialog's list lives as long as the gallery.
CServerList& Servers() {
    // The initialiser runs on the first call alone; later calls return the same list with its one
    // entry.
    static CServerList* servers = [] {
        auto* made = new CServerList(CNBKeyStore(NBRegHive::kUser), kServersKey);
        // Removing index 0 until the count is zero drops whatever the list already holds for this
        // key, so the entry added below is the only one in the picture.
        while (made->GetCount() > 0) {
            made->RemoveAt(0);
        }
        const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = "Local";
        entry->m_strAddress = "127.0.0.1";
        // The default port applies just when the variable is not set at all; otherwise atoi reads
        // the leading digits, so "5001" gives 5001.
        entry->m_nPort = port != nullptr ? std::atoi(port) : CServerEntry::kDefaultPort;
        made->Add(std::move(entry));
        return made;
    }();
    return *servers;
}

void Fill(QWidget& dialog, int32_t id, const char* text) {
    // An id that finds no control, or a control that is not a QLineEdit, gives a null cast, and
    // the call then does nothing.
    if (auto* edit = qobject_cast<QLineEdit*>(NBFindControl(&dialog, id))) {
        edit->setText(QString::fromLatin1(text));
    }
}

// Registrars at namespace scope are constructed before main, so the dialog is made inside the
// lambda: a QWidget needs a QApplication to exist first.
const NBShotRegistrar kLogon(kAdminShotArea, "CLoginDlg", "", [] {
    auto dialog = std::make_unique<CLoginDlg>(nullptr);
    dialog->SetServerList(&Servers());
    Fill(*dialog, CLoginDlg::kIdUserName, "Administrator");
    Fill(*dialog, CLoginDlg::kIdPassword, "password");
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kNoKeyholm(kAdminShotArea, "CLoginSUDlg", "keyholm", [] {
    // The status is passed here because the one-argument constructor would show the texts for 128.
    auto dialog = std::make_unique<CLoginSUDlg>(nullptr, CLoginSUDlg::kStatusNoKeyholm);
    Fill(*dialog, CLoginSUDlg::kIdPassword, "password");
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kChange(kAdminShotArea, "CChangeUserPasswordDlg", "", [] {
    auto dialog = std::make_unique<CChangeUserPasswordDlg>(nullptr);
    Fill(*dialog, CChangeUserPasswordDlg::kIdNewPassword, "new password");
    return NBShotWidget(std::move(dialog));
});

}  // namespace nb_admin_logon_shots
