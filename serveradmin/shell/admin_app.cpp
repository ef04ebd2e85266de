/*
 * Sends the administration program's requests over its one connection and keeps the session id and
 * the logon flag in step with the outcome. The logoff, the default-password check and the
 * account-server check all go through Transact, which returns success and leaves any answer with
 * the caller. When it returns false, the reason is in the answer's message or in the connection's
 * status, and each check decides which statuses count as a plain "no". The object constructed last
 * is the one NBAdminApp returns.
 */
#include "serveradmin/shell/admin_app.h"

#include "client/shell/base/wait_cursor.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "common/wire/backend.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/lists/server_check_messages.h"
#include "messages/message_registry.h"
#include "serveradmin/shell/admin_frame.h"

namespace {

CNimbraAdminApp* g_pAdminApp = nullptr;

// The server's status when the issue server cannot reach its account server.
constexpr int32_t kStatusNoKeyholm = 127;
// The local administrator password check: not the default.
constexpr int32_t kStatusNotDefault = 6;

}  // namespace

CNimbraAdminApp::CNimbraAdminApp() : CHVWinAppBase(kTitle) {
    Construct();
}

CNimbraAdminApp::CNimbraAdminApp(CNBKeyStore store, std::string keyPath)
    : CHVWinAppBase(kTitle, std::move(store), std::move(keyPath)) {
    Construct();
}

void CNimbraAdminApp::Construct() {
    GetBackend().SetMessageFactory(&GetAdminMessageFactory());
    g_pAdminApp = this;
}

CNimbraAdminApp::~CNimbraAdminApp() {
    // If a second application was constructed while this one lived, the pointer belongs to that
    // one and must stay.
    if (g_pAdminApp == this) {
        g_pAdminApp = nullptr;
    }
}

CNimbraAdminApp& NBAdminApp() {
    return *g_pAdminApp;
}

bool CNimbraAdminApp::Transact(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                               const NBProgressCallback& callback) {
    // Set before the send and whatever its outcome, so a failed attempt also counts as traffic for
    // the frame's timer.
    m_bRequestSent.store(true);
    CNBBackendServer& backend = GetBackend();
    if (request != nullptr) {
        request->SetSessionId(backend.GetSessionId());
    }
    bool went = false;
    {
        CNBWaitCursor wait;
        went = backend.TransactDefault(request, response, callback);
    }
    // Failed answers count here too. An id of 0 leaves the stored session id alone.
    if (response != nullptr && response->GetSessionId() > 0) {
        backend.SetSessionId(response->GetSessionId());
    }
    return went;
}

// An answer with an empty message is treated like no answer: the text then comes from the
// connection's status.
void CNimbraAdminApp::GetFailureText(const CNBRequest* response, CNBString& text) {
    const CNBString* message = response != nullptr ? response->GetMessage() : nullptr;
    if (message != nullptr && !message->IsEmpty()) {
        text = *message;
        return;
    }
    GetBackend().GetStatusText(text);
}

void CNimbraAdminApp::ShowRequestFailure(const CNBRequest* response) {
    CNBString text;
    GetFailureText(response, text);
    NBMessageBox(text, kMbOk | kMbIconExclamation);
}

void CNimbraAdminApp::LogoffAndDisconnect() {
    CNBBackendServer& backend = GetBackend();
    if (backend.IsConnected() && m_bLoggedOn.load()) {
        CNBRequestAdminLogoff logoff;
        logoff.m_bStopWarning = m_bDoNotWarn.load();
        std::unique_ptr<CNBRequest> answer;
        // A logoff the server answers with a failure passes silently; only a missing answer is
        // reported.
        if (!Transact(&logoff, answer) && answer == nullptr) {
            NBMessageBox(kLogoffLost, kMbOk | kMbIconExclamation);
        }
    }
    // Cleared even when the logoff failed, so a second call sends no further logoff.
    m_bLoggedOn.store(false);
    backend.Disconnect();
}

bool CNimbraAdminApp::IsLocalAdminPasswordDefault() {
    CNBRequestAdminCheckSuperUserPassword check;
    std::unique_ptr<CNBRequest> answer;
    if (Transact(&check, answer)) {
        return true;
    }
    CNBBackendServer& backend = GetBackend();
    const int32_t status = backend.GetStatus();
    // Status 6 is the ordinary "not the default" result and shows nothing, and a failed send is
    // not reported here either. Every path from here returns false, which lets OnExitCheck go on
    // closing.
    if (status != kStatusNotDefault && m_bLoggedOn.load() && status != kBackendStatusSendFailed) {
        CNBString text;
        backend.GetStatusText(text);
        NBMessageBox(text, kMbOk | kMbIconExclamation);
    }
    return false;
}

bool CNimbraAdminApp::VerifyAccountServerConnection() {
    CNBBackendServer& backend = GetBackend();
    if (!backend.IsConnected()) {
        return false;
    }
    CNBRequestVerifyKeyholmConnection verify;
    std::unique_ptr<CNBRequest> answer;
    // A failed request still gives true unless its status is exactly 127: status 6, for example,
    // counts as connected.
    return Transact(&verify, answer) || backend.GetStatus() != kStatusNoKeyholm;
}

void CNimbraAdminApp::WinHelp(const char* topic) {
    // A page or browser that is missing is named in a box.
    NBShowHelpTopic(QString::fromUtf8(topic == nullptr ? "index.html" : topic));
}
