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

// Logged on once for every shot; null when the gallery has no server.
CDBDoc* Project() {
    return NBShotProject();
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
