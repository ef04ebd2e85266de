#include "accountserver/app/kh_thread.h"

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/app/kh_server_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/account_messages_oldv1.h"
#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "common/wire/crypt.h"
#include "common/wire/socket.h"
#include "serverbase/app/user_session_mgr.h"

namespace {

constexpr char kRefusedKindText[] = "Incompatible Client/Server Applications!";
// Stands for "without time-out": the new session is nobody else's yet.
constexpr int32_t kSessionMutexWaitMs = 600000;

// The programs of the product family that must not connect, by kind.
const char* RefusedKindLogFormat(int16_t kind) {
    static const char* const kFormats[] = {
        nullptr,
        "Nimbra Pro PC client attempted to connect to Keyholm from [%s]: %s ",
        "Nimbra Pro Mac client attempted to connect to Keyholm from [%s]: %s ",
        "Nimbra Pro CGI client attempted to connect to Keyholm from [%s]: %s ",
        "Nimbra Pro Admin client attempted to connect to Keyholm from [%s]: %s ",
        "Wendmere Client attempted to connect to Keyholm from [%s]: %s ",
        "Wendmere Client attempted to connect to Keyholm from [%s]: %s ",
        "Wendmere CGI attempted to connect to Keyholm from [%s]: %s ",
        "Wendmere Admin Tool attempted to connect to Keyholm from [%s]: %s ",
        "Wendmere server attempted to connect to Keyholm from [%s]: %s ",
        "Nimbra server attempted to connect to Keyholm from [%s]: %s ",
        "Nimbra Pro Admin CGI client attempted to connect to Keyholm from [%s]: %s ",
        "Nimbra Pro AddIn client attempted to connect to Keyholm from [%s]: %s ",
        "Brasswick SCM Client attempted to connect to Keyholm from [%s]: %s ",
        "Brasswick SCM CLI Client attempted to connect to Keyholm from [%s]: %s ",
        "Brasswick SCM SCCI attempted to connect to Keyholm from [%s]: %s ",
        "Brasswick SCM server attempted to connect to Keyholm from [%s]: %s ",
        "Nimbra Pro SOAP client attempted to connect to Keyholm from [%s]: %s ",
        nullptr,
        "Mirrodel CGI client attempted to connect to Keyholm from [%s]: %s ",
        "Mirrodel Admin CGI client attempted to connect to Keyholm from [%s]: %s ",
        "Mirrodel SOAP client attempted to connect to Keyholm from [%s]: %s ",
    };
    return kind >= 1 && kind <= 21 ? kFormats[kind] : nullptr;
}

void FormatLog(CNBString& target, const char* format, const char* address, const char* text) {
    // The refused kinds' lines are held to 255 characters.
    target.Format(255, format, address != nullptr ? address : "", text != nullptr ? text : "");
}

bool SameName(const CNBString& privileged, const char* userName) {
    return !privileged.IsEmpty() && userName != nullptr && privileged.Compare(userName, true) == 0;
}

}  // namespace

uint8_t KHCheckConnectKind(int16_t kind, int16_t code, const char* address, uint32_t& flag,
                           CNBString& answerText, CNBString& logText) {
    flag = 0;
    answerText.Empty();
    logText.Empty();
    if (const char* format = RefusedKindLogFormat(kind)) {
        answerText.Assign(kRefusedKindText);
        FormatLog(logText, format, address, kRefusedKindText);
        return 10;
    }
    if (kind != kKHClientKindAdminProgram && kind != kKHClientKindProductServerKind) {
        FormatLog(logText, "Unknown client type attempted to connect to Keyholm from [%s]: %s ",
                  address, "");
        return 10;
    }
    const bool admin = kind == kKHClientKindAdminProgram;
    flag = admin ? kKHThreadFlagAdminProgram : kKHThreadFlagProductServer;
    const int16_t low = admin ? kKHAdminProgramCode : kKHProductServerCodeLow;
    const int16_t high = admin ? kKHAdminProgramCode : kKHProductServerCodeHigh;
    if (code < low || code > high) {
        const bool serverNewer = high > code;
        if (admin) {
            answerText.Assign(serverNewer ? "The Keyholm application has been updated to a newer "
                                            "version.  \nPlease install the new version of the "
                                            "Keyholm Admin Utility."
                                          : "The Keyholm Admin Utility is newer than the server.  "
                                            "\nPlease contact your administrator for the correct "
                                            "version of the Keyholm Admin Utility.");
        } else {
            answerText.Assign(serverNewer ? "The keyholm has been updated to a newer version.\n"
                                            "Please install the new version of the connecting "
                                            "connecting Halvorn Server."
                                          : "The connecting Halvorn Server is newer than the "
                                            "server.\nPlease contact your administrator for the "
                                            "correct version of the Keyholm.");
        }
        CNBString line;
        line.Format(400, "Connection error from [%s]: %s ", address != nullptr ? address : "",
                    answerText.GetText());
        logText = line;
        return 10;
    }
    answerText.Assign(admin ? "Welcome to Keyholm Admin" : "Welcome to Keyholm");
    return 0;
}

CKHThread::CKHThread(CHVThreadMgr& manager, CKHThreadContext& context)
    : CHVThread(manager), m_context(context) {}

CKHThread::~CKHThread() = default;

CKHSession* CKHThread::GetKHSession() const {
    return static_cast<CKHSession*>(GetSession());
}

void CKHThread::GetPeerAddressText(CNBString& text) const {
    if (!GetClientIPAddress(text)) {
        text.Empty();
    }
}

void CKHThread::Send(CNBRequestResponse& response) {
    response.Validate();
    if (CNBSocket* socket = GetSocket()) {
        socket->SendRequest(&response);
    }
}

void CKHThread::HandleRequest(CNBRequest& request) {
    SetFlagBits(kThreadFlagBusy, true);
    SetCurrentRequestType(request.GetType());
    try {
        switch (request.GetType()) {
            case kMsgTypeConnect:
                HandleConnectRequest(request);
                break;
            case kMsgTypeGetAboutText:
                HandleGetAboutTextRequest(request);
                break;
            case kMsgTypeKHServerLogon:
                HandleServerLogonRequest(request, false);
                break;
            case kMsgTypeKHServerLogon_Oldv1:
                HandleServerLogonRequest(request, true);
                break;
            case kMsgTypeKHAdminGetServerDbStatusFromServer:
                HandleAdminGetServerDbStatusFromServer(request);
                break;
            case kMsgTypeKHAdminLogon:
                HandleAdminLogonRequest(request);
                break;
            case kMsgTypeKHAdminLogoff:
                HandleAdminLogoffRequest(request);
                break;
            default: {
                CKHSession* session = GetKHSession();
                if (session != nullptr && session->GetSessionId() == request.GetSessionId()) {
                    if (std::unique_ptr<CNBRequestResponse> response =
                            session->HandleRequest(request)) {
                        Send(*response);
                    }
                    break;
                }
                CNBRequestResponse response;
                response.CopyHeaderFrom(request);
                if (session != nullptr) {
                    response.SetStatus(16);
                    response.SetMessageText("Session error.");
                } else {
                    response.SetStatus(17);
                    response.SetMessageText("Your session has been dropped by an administrator.");
                }
                Send(response);
                break;
            }
        }
    } catch (...) {
        LogUnexpectedErrorWithoutMail(kLogError, "CKHThread::HandleRequest");
    }
    SetFlagBits(kThreadFlagBusy, false);
    SetCurrentRequestType(0);
}

void CKHThread::HandleConnectRequest(CNBRequest& request) {
    auto& connect = static_cast<CNBRequestConnect&>(request);
    CNBString address;
    GetPeerAddressText(address);
    uint32_t flag = 0;
    CNBString text;
    CNBString logText;
    const uint8_t verdict = KHCheckConnectKind(connect.GetClientKind(), connect.GetClientKindCode(),
                                               address.GetText(), flag, text, logText);
    if (flag != 0) {
        SetFlagBits(flag, true);
    }
    if (verdict != 0) {
        CNBRequestResponse refusal;
        refusal.CopyHeaderFrom(request);
        refusal.SetStatus(verdict);
        refusal.SetMessageText(text.GetText());
        Send(refusal);
        LogPeerMessage(kLogUnusualActivity, logText.GetText());
        return;
    }
    CNBRequestConnectResp response(request);
    response.CopyHeaderFrom(request);
    response.SetSessionId(-1);
    response.GetWelcome() = text;
    CKHDbOptions options;
    if (CKeyholmDbCache* cache = m_context.GetUsableDbCache()) {
        cache->ReadKHDbOptions(options);
    }
    CNBSocket* socket = GetSocket();
    if (options.GetUseTransactionEncryption() && socket != nullptr && !socket->IsCipherOn()) {
        const char* refusal = nullptr;
        if (connect.GetKeyExchangeValue() == 0) {
            refusal = "Connection rejected. Invalid encryption key.";
        } else {
            const int32_t value = socket->ExchangeCipherValue(connect.GetKeyExchangeValue());
            if (value == 0) {
                refusal = "Connection rejected. Encryption required.";
            } else {
                response.SetKeyExchangeValue(value);
                if (!MakeRandomKey(response.GetEnclosedBlock(), kCipherSessionKeyBits)) {
                    refusal = "Connection rejected. Encryption required.";
                }
            }
        }
        if (refusal != nullptr) {
            response.GetEnclosedBlock().Free();
            response.SetKeyExchangeValue(0);
            response.SetStatus(10);
            response.SetMessageText(refusal);
            CNBString line;
            line.Format(400, "Connection error from [%s]: %s ", address.GetText(), refusal);
            LogPeerMessage(kLogUnusualActivity, line.GetText());
        }
    }
    Send(response);
}

void CKHThread::HandleAdminGetServerDbStatusFromServer(CNBRequest& request) {
    CKHReqAdminGetServerDbStatusFromServerResp response;
    response.CopyHeaderFrom(request);
    try {
        const int32_t flags = m_context.GetDbCache().GetDatabase().GetStatusFlags(-1);
        response.m_nValue = flags != 0 ? flags : CConfigurableBackendServerDb::kStatusFailed;
    } catch (...) {
        LogServerMessage(kLogError,
                         "An unexpected error occurred in "
                         "CKHThread::HandleAdminGetServerDbStatusFromServer");
        // The asker waits for an answer.
        response.SetStatus(16);
    }
    Send(response);
}

void CKHThread::HandleGetAboutTextRequest(CNBRequest& request) {
    CNBRequestGetAboutTextResp response(request);
    response.CopyHeaderFrom(request);
    if (GetSession() != nullptr) {
        m_context.GetServerVersionText(response.GetAboutText());
    } else {
        response.SetStatus(17);
        response.SetMessageText("Client not logged in.");
        CNBString address;
        GetPeerAddressText(address);
        CNBString line;
        line.Format(300,
                    "An attempt to obtain server version information from [%s] failed because "
                    "client was not logged in.",
                    address.GetText());
        LogPeerMessage(kLogUnusualActivity, line.GetText());
    }
    Send(response);
}

uint8_t CKHThread::Logon_CheckForServerIsBeingConvertedRestriction(const char* userName) {
    CKeyholmDB& database = m_context.GetDbCache().GetDatabase();
    if ((database.GetStatusFlags(-1) & CKeyholmDB::kStatusAttemptingConversion) != 0) {
        return 218;
    }
    bool running = false;
    CNBString privileged;
    if (!database.IsConversionInProgress(running, &privileged)) {
        return 16;
    }
    if (!running) {
        return 0;
    }
    if (SameName(privileged, userName)) {
        m_bConversionGatePass = true;
        return 0;
    }
    return 208;
}

uint8_t CKHThread::Logon_CheckForServerStatusIssues(const char* userName) {
    if ((m_context.GetServerStatusFlags() & kServerFlagLocationChanged) == 0) {
        return 0;
    }
    CNBString privileged;
    if (!m_context.GetDbCache().GetDatabase().GetPrivilegedAdminName(privileged)) {
        return 16;
    }
    if (SameName(privileged, userName)) {
        m_bStatusGatePass = true;
        return 0;
    }
    return 207;
}

uint8_t CKHThread::RunLogonGates(const char* userName) {
    const uint8_t status = Logon_CheckForServerIsBeingConvertedRestriction(userName);
    return status != 0 ? status : Logon_CheckForServerStatusIssues(userName);
}

uint8_t CKHThread::CheckLogonAllowed(uint32_t kindFlag, const char* userName) {
    if (GetSession() != nullptr) {
        return 8;
    }
    if ((GetFlags() & kindFlag) == 0) {
        return 5;
    }
    return RunLogonGates(userName);
}

void CKHThread::SendRefusal(CNBRequest& request, uint8_t status) {
    CNBRequestResponse refusal;
    refusal.CopyHeaderFrom(request);
    refusal.SetStatus(status);
    Send(refusal);
}

void CKHThread::HandleServerLogonRequest(CNBRequest& request, bool oldProtocol) {
    uint8_t gate = CheckLogonAllowed(kKHThreadFlagProductServer, "");
    if (gate != 0) {
        if (oldProtocol && (gate == 207 || gate == 208 || gate == 218)) {
            gate = 5;
        }
        SendRefusal(request, gate);
        return;
    }
    auto session = std::make_unique<CKHServerSession>(m_context.GetConnectedProducts());
    if (m_context.GetUsableDbCache() == nullptr) {
        session->SetUnusableDbCache(&m_context.GetDbCache());
    }
    BindSession(std::move(session), request);
}

template <class Session>
void CKHThread::BindSession(std::unique_ptr<Session> session, CNBRequest& request) {
    CNBUserSessionMgr& sessions = m_context.GetSessionMgr();
    session->SetSessionID(sessions.GenerateSessionCookie(0));
    session->SetKHDbCache(m_context.GetUsableDbCache());
    session->SetUserSessionMgr(&sessions);
    session->SetThreadMgr(&GetManager());
    CNBString address;
    GetPeerAddressText(address);
    session->SetClientAddress(address.GetText());
    std::unique_ptr<CNBRequestResponse> response = session->HandleRequest(request);
    if (!response) {
        sessions.ReleaseSessionCookie(session->GetSessionID());
        return;
    }
    if (response->HasFlag(kMsgFlagError)) {
        sessions.ReleaseSessionCookie(session->GetSessionID());
    } else {
        // The thread holds the session's mutex for the session's life.
        session->GetSessionMutex().Lock(kSessionMutexWaitMs);
        session->SetThread(this);
        if (sessions.Add(session.get())) {
            response->SetSessionId(session->GetSessionId());
            SetSession(session.release());
        } else {
            session->GetSessionMutex().Unlock();
            response->SetStatus(16);
        }
    }
    Send(*response);
}

void CKHThread::HandleAdminLogonRequest(CNBRequest& request) {
    const auto& logon = static_cast<const CKHRequestAdminLogon&>(request);
    const uint8_t gate =
        CheckLogonAllowed(kKHThreadFlagAdminProgram, logon.m_strLoginName.GetText());
    if (gate != 0) {
        SendRefusal(request, gate);
        return;
    }
    auto session = std::make_unique<CKHAdminSession>();
    if (m_bConversionGatePass) {
        session->SetState(CKHAdminSession::kStateConversionStatus);
    } else if (m_bStatusGatePass) {
        session->SetState(CKHAdminSession::kStateRestartPending);
    }
    if (m_context.GetUsableDbCache() == nullptr) {
        session->SetUnusableDbCache(&m_context.GetDbCache());
    }
    session->SetSettings(m_context.GetSettings());
    session->SetThreadContext(&m_context);
    BindSession(std::move(session), request);
}

void CKHThread::HandleAdminLogoffRequest(CNBRequest& request) {
    CHVThreadSession* current = GetSession();
    std::unique_ptr<CNBRequestResponse> response;
    if (current != nullptr) {
        response = GetKHSession()->HandleRequest(request);
        CNBUserSessionMgr& sessions = m_context.GetSessionMgr();
        sessions.Remove(GetKHSession());
        GetKHSession()->GetSessionMutex().Unlock();
        SetSession(nullptr);
        delete current;
    }
    if (!response) {
        response = std::make_unique<CNBRequestResponse>();
        response->CopyHeaderFrom(request);
        response->SetStatus(0);
    }
    response->SetSessionId(-1);
    Send(*response);
}
