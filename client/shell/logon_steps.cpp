/*
 * Carries out the steps that follow a server's answer to a logon. The caller hands in the
 * connection and the preferences, and nothing is kept here between calls. A logon should be
 * remembered only after its project opened, because a failed open logs the session off again.
 */
#include "client/shell/logon_steps.h"

#include "client/shell/base/general_prefs.h"
#include "client/shell/change_user_password_dialog.h"
#include "client/shell/db_doc.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/session/logon_messages.h"

std::unique_ptr<CDBDoc> NBOpenLoggedOnProject(int32_t projectId, CNBRequestLogonResp& answer,
                                              CNBBackendServer& backend) {
    CHVWinAppBase* app = NBGetAppBase();
    std::unique_ptr<CDBDoc> document(app != nullptr ? app->CreateProjectDocument() : nullptr);
    // An application object may be absent or may supply no document; a plain one then takes its
    // place.
    if (document == nullptr) {
        document = std::make_unique<CDBDoc>();
    }
    if (document->OpenDocument(projectId, answer, &backend)) {
        return document;
    }
    document.reset();
    NBMessageBox(CDBDoc::kIncompleteLogon, kMbOk | kMbIconExclamation);
    CNBRequestLogoff logoff;
    std::unique_ptr<CNBRequest> response;
    backend.TransactDefault(&logoff, response);
    return nullptr;
}

bool NBChangeExpiredPassword(QWidget* parent, CNBBackendServer& backend, CNBString& password) {
    CChangeUserPasswordDialog change(parent);
    change.SetBackend(&backend);
    if (change.DoModal() != kIdOk) {
        return false;
    }
    // Reached only after an accepted change, so a cancelled dialog leaves the caller's password as
    // it was.
    password = change.GetNewPassword();
    return true;
}

void NBRememberLogon(CGeneralPrefs& prefs, const CNBString& user, const CNBString& password,
                     int32_t projectId, const CNBString& projectName) {
    prefs.SetStoredLogin(user.GetText(), password.GetText(), projectId);
    prefs.m_strProjectName = projectName;
    prefs.Save();
}

void NBShowBackendFailure(CNBBackendServer& backend) {
    CNBString text = backend.GetErrorText();
    if (text.IsEmpty()) {
        backend.GetStatusText(text);
    }
    NBMessageBox(text);
}
