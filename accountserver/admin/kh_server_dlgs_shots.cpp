// The saved account servers' dialogs: the list with three servers, the
// second selected; a new entry being typed; and two servers found on the
// network, one of them saved already. The gallery's user hive is its own,
// so the servers saved here stay there.

#include <memory>

#include <QLineEdit>
#include <QListWidget>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_available_servers_dlg.h"
#include "accountserver/admin/kh_edit_server_dlg.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/admin/kh_setup_server_dlg.h"
#include "accountserver/protocol/responding_servers.h"
#include "client/gallery/shot_registry.h"

namespace kh_server_dlgs_shots {

constexpr char kFoundAddress[] = "192.0.2.40";
constexpr int32_t kFoundPort = 5100;

// Saves the shots' servers unless an earlier shot saved them.
void SaveServers() {
    CKHServerEntryList* servers = NBKeyholmShotDoc().GetServerList();
    if (servers == nullptr) {
        return;
    }
    struct Server {
        const char* name;
        const char* address;
        int32_t port;
    } const wanted[] = {
        {"Local", "127.0.0.1", 5100},
        {"Build server", kFoundAddress, kFoundPort},
        {"Test lab", "10.0.4.20", 5200},
    };
    for (const Server& server : wanted) {
        if (!servers->ContainsName(server.name)) {
            servers->Add(new CKHServerEntry(server.name, server.address, server.port, 0, 0));
        }
    }
}

NBShotWidget SetupServerShot() {
    SaveServers();
    auto dialog = std::make_unique<CKHSetupServerDlg>(&NBKeyholmShotDoc(), nullptr);
    dialog->InitDialog();
    if (auto* list = dialog->findChild<QListWidget*>(QStringLiteral("m_listServers"))) {
        list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    }
    return NBShotWidget(std::move(dialog));
}

NBShotWidget EditServerAddShot() {
    auto dialog =
        std::make_unique<CKHEditServerDlg>(&NBKeyholmShotDoc(), 0, nullptr, nullptr, nullptr);
    dialog->Initialize();
    // Part-way through typing a new server; the port as the dialog offers it.
    dialog->m_lineeditName->setText(QStringLiteral("Staging"));
    dialog->m_lineeditAddress->setText(QStringLiteral("staging.example.com"));
    return NBShotWidget(std::move(dialog));
}

NBShotWidget AvailableServersShot() {
    SaveServers();
    auto dialog = std::make_unique<CKHAvailableServersDlg>(&NBKeyholmShotDoc(), nullptr);
    // Answers as two account servers elsewhere on the network give them;
    // the gallery's own account server answers from this computer, whose
    // answers are dropped.
    CKHRespondingServerList answers;
    answers.Append(std::make_unique<CKHRespondingServer>(kFoundAddress, kFoundPort));
    answers.Append(std::make_unique<CKHRespondingServer>("192.0.2.77", 5150));
    dialog->ShowFound(answers);
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kSetup(kKeyholmAdminShotArea, "CKHSetupServerDlg", "", SetupServerShot);
const NBShotRegistrar kAdd(kKeyholmAdminShotArea, "CKHEditServerDlg", "add", EditServerAddShot);
const NBShotRegistrar kAvailable(kKeyholmAdminShotArea, "CKHAvailableServersDlg", "",
                                 AvailableServersShot);

}  // namespace kh_server_dlgs_shots
