// Screenshots of the project information and lock holder dialogs, filled
// from the project of the server the gallery was given
// (NIMBRA_TEST_SERVER_PORT, NIMBRA_TEST_ADMIN_PASSWORD), logged on as the
// Administrator.

#include <cstdlib>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/project_info_dialog.h"
#include "common/db_record.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/session/logon_messages.h"
#include "model/items/record_lock.h"

namespace nb_project_dialogs_shots {

// Its program folder's lexicons name the system's American English
// dictionary, as scripts/run-server writes them for the server.
class CShotApp : public CHVWinAppBase {
public:
    CShotApp() : CHVWinAppBase("Nimbra") {
        QDir(m_folder.path()).mkdir(QStringLiteral("lexicons"));
        QFile clx(m_folder.filePath(QStringLiteral("lexicons/ssceam2.clx")));
        if (clx.open(QIODevice::WriteOnly)) {
            clx.write("/usr/share/hunspell/en_US\n");
        }
    }
    std::string GetModuleFolder() const override { return m_folder.path().toStdString() + "/"; }

private:
    QTemporaryDir m_folder;
};

struct CShotProject {
    CShotApp app;
    std::unique_ptr<CDBDoc> document;

    // The desktop client's connect and logon; false without a server.
    bool LogOn() {
        const char* port = std::getenv("NIMBRA_TEST_SERVER_PORT");
        const char* password = std::getenv("NIMBRA_TEST_ADMIN_PASSWORD");
        CNBBackendServer& backend = app.GetBackend();
        if (port == nullptr || password == nullptr ||
            !backend.Connect("127.0.0.1", std::atoi(port))) {
            return false;
        }
        CNBRequestConnect connect;
        connect.SetClientKind(1);
        CNBRequestLogon logon;
        logon.m_nProjectId = 1;
        logon.m_strUserName = "Administrator";
        logon.m_strPassword = password;
        std::unique_ptr<CNBRequest> answer;
        if (!backend.Transact(&connect, answer, 10) || !backend.TransactDefault(&logon, answer)) {
            return false;
        }
        auto* logged = dynamic_cast<CNBRequestLogonResp*>(answer.get());
        if (logged == nullptr) {
            return false;
        }
        backend.SetSessionId(answer->GetSessionId());
        document = std::make_unique<CDBDoc>();
        if (!document->OpenDocument(1, *logged, &backend)) {
            document.reset();
            return false;
        }
        app.SetDocument(document.get());
        return true;
    }
};

// Logged on once for every shot; null when the gallery has no server.
CDBDoc* Project() {
    static CShotProject* project = [] {
        auto* made = new CShotProject;  // lives as long as the gallery
        made->LogOn();
        return made;
    }();
    return project->document.get();
}

NBShotWidget Locked(int32_t kind, bool own) {
    CDBDoc* document = Project();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    // Held by the Administrator; "own" shows it as the current user's.
    CRecordLock lock(kind == NBKindCode("dfct") ? 17 : -1, kind, document->GetUserID(), 5);
    const int32_t current = own ? document->GetUserID() : -1;
    return NBShotWidget(std::make_unique<CLockedDlg>(document, &lock, current));
}

const NBShotRegistrar kInfo("shell", "CProjectInfoDialog", "default", [] {
    CDBDoc* document = Project();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    auto dialog = std::make_unique<CProjectInfoDialog>();
    dialog->SetDocument(document);
    dialog->FillFromDocument();
    return NBShotWidget(std::move(dialog));
});
const NBShotRegistrar kTableLock("shell", "CLockedDlg", "table-lock",
                                 [] { return Locked(NBKindCode("ntfy"), false); });
const NBShotRegistrar kOwnSession("shell", "CLockedDlg", "own-session",
                                  [] { return Locked(NBKindCode("dbop"), true); });
const NBShotRegistrar kRecordLock("shell", "CLockedDlg", "record-lock",
                                  [] { return Locked(NBKindCode("dfct"), false); });

}  // namespace nb_project_dialogs_shots
