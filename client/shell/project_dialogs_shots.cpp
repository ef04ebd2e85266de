// Screenshots of the project information and lock holder dialogs, filled
// from the project of the server the gallery was given
// (NIMBRA_TEST_SERVER_PORT, NIMBRA_TEST_ADMIN_PASSWORD), logged on as the
// Administrator.

#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/project_info_dialog.h"
#include "common/db_record.h"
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
        document = NBShotLogOn(app);
        return document != nullptr;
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
