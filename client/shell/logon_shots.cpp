// Screenshots of the logon dialog, the project switch, the expired-password
// dialog and the box of a failed connect, filled from the issue server the
// gallery was given (NIMBRA_TEST_SERVER_PORT, NIMBRA_TEST_ADMIN_PASSWORD).

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/base/general_prefs.h"
#include "client/shell/base/qt_seams.h"
#include "client/shell/base/server_list.h"
#include "client/shell/change_user_password_dialog.h"
#include "client/shell/db_doc.h"
#include "client/shell/login_dialog.h"
#include "client/shell/switch_db_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "messages/message_registry.h"
#include "messages/session/logon_messages.h"

namespace nb_logon_shots {

constexpr char kGalleryKey[] = "SOFTWARE\\Nimbra Gallery\\Logon";

int32_t ServerPort() {
    const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
    return port != nullptr ? std::atoi(port) : 0;
}

std::string AdminPassword() {
    const char* password = std::getenv("NIMBRA_TEST_ADMIN_PASSWORD");
    return password != nullptr ? password : "";
}

// What the shots' dialogs stand on lives as long as the gallery.
struct CLogonStage {
    CLogonStage(const char* name, int32_t port)
        : m_servers(CNBKeyStore(NBRegHive::kUser), std::string(kGalleryKey) + "\\" + name),
          m_prefs(CNBKeyStore(NBRegHive::kUser),
                  std::string(kGalleryKey) + "\\" + name + "\\Prefs"),
          m_backend(&GetClientMessageFactory()) {
        m_backend.Init(true);
        while (m_servers.GetCount() > 0) {
            m_servers.RemoveAt(0);
        }
        if (port != 0) {
            auto entry = std::make_unique<CServerEntry>();
            entry->m_strServerName = "Local server";
            entry->m_strAddress = "127.0.0.1";
            entry->m_nPort = port;
            m_servers.Add(std::move(entry));
        }
        m_prefs.m_strLastServer = "Local server";
        m_prefs.SetStoredLogin("Administrator", AdminPassword().c_str(), 1);
    }

    std::unique_ptr<CLoginDialog> MakeDialog(int32_t autoLogon) {
        auto dialog = std::make_unique<CLoginDialog>();
        dialog->SetServerList(&m_servers);
        dialog->SetPrefs(&m_prefs);
        dialog->SetBackend(&m_backend);
        dialog->SetAutoLogon(autoLogon);
        return dialog;
    }

    CServerList m_servers;
    CGeneralPrefs m_prefs;
    CNBBackendServer m_backend;
};

CLogonStage& Stage(const char* name, int32_t port) {
    // Never destroyed: a stage's document and dialogs may not outlive the
    // QApplication that the gallery's end destroys first.
    static auto* stages = new std::vector<std::unique_ptr<CLogonStage>>;
    stages->push_back(std::make_unique<CLogonStage>(name, port));
    return *stages->back();
}

const NBShotRegistrar kConnected("shell", "CLoginDialog", "connected", [] {
    CLogonStage& stage = Stage("Connected", ServerPort());
    stage.m_prefs.GetLocalOptions().m_nAutoLogin = 1;
    std::unique_ptr<CLoginDialog> dialog = stage.MakeDialog(0);
    dialog->Prepare();
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kNoServers("shell", "CLoginDialog", "no-servers", [] {
    // What a first start shows once the new server was cancelled.
    CLogonStage& stage = Stage("NoServers", 0);
    stage.m_prefs.ClearStoredLogin();
    return NBShotWidget(stage.MakeDialog(0));
});

const NBShotRegistrar kProjects("shell", "CSwitchDBDialog", "projects", [] {
    // On the gallery's one Administrator session, so the switch lists the
    // projects: the server takes no second session of the user.
    CLogonStage& stage = Stage("Switch", ServerPort());
    NBShotProject();
    auto dialog = std::make_unique<CSwitchDBDialog>();
    dialog->SetPrefs(&stage.m_prefs);
    dialog->SetBackend(&NBShotApp().GetBackend());
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        if (auto* list =
                qobject_cast<QListWidget*>(NBFindControl(&shown, CSwitchDBDialog::kIdProjects))) {
            list->setCurrentRow(0);
        }
    };
    return shot;
});

const NBShotRegistrar kNew("shell", "CChangeUserPasswordDialog", "new", [] {
    auto dialog = std::make_unique<CChangeUserPasswordDialog>();
    for (const int32_t id : {CChangeUserPasswordDialog::kIdNewPassword,
                             CChangeUserPasswordDialog::kIdConfirmPassword}) {
        qobject_cast<QLineEdit*>(NBFindControl(dialog.get(), id))->setText("Spring-2026");
    }
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kConnectFailed("shell", "MessageBox", "connect-failed", [] {
    // The box the logon dialog shows for a server that does not listen,
    // taken from the dialog itself.
    CLogonStage& stage = Stage("Unreachable", 0);
    auto entry = std::make_unique<CServerEntry>();
    entry->m_strServerName = "QA Server";
    entry->m_strAddress = "127.0.0.1";
    entry->m_nPort = 5150;
    stage.m_servers.Add(std::move(entry));
    stage.m_prefs.m_strLastServer = "QA Server";
    CNBMessageBoxRecorder boxes;
    stage.MakeDialog(0)->Prepare();
    if (boxes.Boxes().empty()) {
        return NBShotWidget(nullptr);
    }
    const CNBMessageBoxRecorder::Box& box = boxes.Boxes().front();
    std::unique_ptr<QMessageBox> shown =
        NBMakeMessageBox(box.text.c_str(), box.style, box.helpPage.c_str());
    return NBShotWidget(std::move(shown));
});

}  // namespace nb_logon_shots
