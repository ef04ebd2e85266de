#pragma once
// Logs the administration program on to a server on this machine without the
// logon dialog, for the tests, the gallery and the benchmarks: the connect
// request, the account-server check and the logon (72) that the dialog's
// Connect sends, then the flags the logon loop sets for the result the
// dialog would have ended with. An open connection is used as it is.
//
//     if (NBAdminLogOnByHand(app, port, "Administrator", password) != 0) { ... }

#include <cstdint>
#include <memory>

#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/login_dlg.h"

// The status an answer carries; 255 when no answer came.
inline int32_t NBAdminAnswerStatus(const std::unique_ptr<CNBRequest>& answer) {
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : 255;
}

// The status of the logon's answer (0: logged on), or of the connect
// request's when that failed; 255 when nothing answered.
inline int32_t NBAdminLogOnByHand(CNimbraAdminApp& app, int32_t port, const char* user,
                                  const char* password) {
    CNBBackendServer& backend = app.GetBackend();
    if (!backend.IsConnected() && !backend.Connect("127.0.0.1", port)) {
        return 255;
    }
    CNBRequestConnect connect;
    CNimbraAdminApp::FillConnectRequest(connect);
    std::unique_ptr<CNBRequest> answer;
    if (!app.Transact(&connect, answer)) {
        return NBAdminAnswerStatus(answer);
    }
    const bool keyholm = app.VerifyAccountServerConnection();
    CNBRequestAdminLogon logon;
    logon.m_strUserName = user;
    logon.m_strPassword = password;
    if (!app.Transact(&logon, answer)) {
        return NBAdminAnswerStatus(answer);
    }
    // The local administrator dialog ends with 68 where the account server
    // cannot be reached.
    const int32_t result = CLoginDlg::LoggedOnResult(answer.get());
    app.TakeLogonResult(result == CLoginDlg::kResultLocalNoAdministrators && !keyholm
                            ? CLoginDlg::kResultLocalNoKeyholm
                            : result);
    return NBAdminAnswerStatus(answer);
}
