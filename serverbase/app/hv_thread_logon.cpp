// The requests a connection thread answers itself whatever the server: the
// handshake, the about text, a product server's and an administrator's logon,
// the administrator's logoff, and the gates every logon passes first.

#include <memory>
#include <string>

#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "serverbase/app/failed_logon_delay.h"
#include "serverbase/app/hv_thread.h"
#include "serverbase/app/nb_session.h"
#include "serverbase/app/peer_log_limiter.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_hv_thread_logon {

constexpr int32_t kServerDbConverting = 0x20;
constexpr int32_t kServerRestartRequired = 0x2;
constexpr const char kDroppedText[] = "Your session has been dropped by an administrator.";

// The refusals a wrong password or user name gives a product server.
bool IsCredentialRefusal(uint8_t status) {
    return status == 3 || status == 4 || status == 108;
}

// An administrator logon also waits after "no administrators are defined".
bool IsAdminCredentialRefusal(uint8_t status) {
    return IsCredentialRefusal(status) || status == 128;
}

constexpr uint8_t kPasswordExpired = 148;

}  // namespace nb_hv_thread_logon

using namespace nb_hv_thread_logon;

bool CHVThreadInd::SendResponse(CNBRequestResponse& response) {
    response.Validate();
    return GetSocket() != nullptr && GetSocket()->SendRequest(&response);
}

std::unique_ptr<CNBRequestResponse> CHVThreadInd::NewRefusal(const CNBRequest& request,
                                                             uint8_t status, const char* text) {
    auto response = std::make_unique<CNBRequestResponse>();
    if (request.HasFlag(kMsgFlagCompressionAllowed)) {
        response->SetFlag(kMsgFlagCompressionAllowed, true);
    }
    response->SetStatus(status);
    response->SetMessageText(text);
    return response;
}

void CHVThreadInd::SendExceptionAnswer(const CNBRequest& request) {
    try {
        CNBRequestResponse response(request);
        response.CopyHeaderFrom(request);
        response.SetStatus(16);
        response.SetMessageText("Exception Occurred While Processing Request");
        SendResponse(response);
    } catch (...) {
        LogUnexpectedErrorWithoutMail(kLogError, "CHVThreadInd::SendExceptionAnswer");
    }
}

CNBString CHVThreadInd::GetClientAddressForLog() const {
    CNBString address;
    if (!GetClientIPAddress(address) || address.IsEmpty()) {
        address = "???.???.???.???";
    }
    return address;
}

void CHVThreadInd::LogPeerMessage(int32_t kind, const char* text, const char* project,
                                  const char* user) const {
    if (m_pSession != nullptr) {
        LogServerMessage(kind, text, 0, project, user);
    } else {
        NBPeerLogLimiter().Log(GetClientAddressForLog().GetText(), kind, text, project, user);
    }
}

void CHVThreadInd::LogProtocolErrorLine(int32_t kind, const char* text, const char* project,
                                        const char* user) const {
    if (m_pSession == nullptr) {
        LogPeerMessage(kind, text, project, user);
        return;
    }
    CNBString key;
    key.Format(80, "%s, session %d", GetClientAddressForLog().GetText(),
               m_pSession->GetSessionId());
    NBPeerLogLimiter().Log(key.GetText(), kind, text, project, user);
}

// ------------------------------------------------------------ gates

uint8_t CHVThreadInd::Logon_CheckForServerDbIsBeingConverted() {
    try {
        CHVThreadServer* server = GetServer();
        return server != nullptr && (server->ReadServerDbStatusFlags() & kServerDbConverting) != 0
                   ? 208
                   : 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVThreadInd::Logon_CheckForServerDbIsBeingConverted");
        return 16;
    }
}

uint8_t CHVThreadInd::Logon_CheckForServerDbAdminLock() {
    try {
        CHVThreadServer* server = GetServer();
        CNBUserSessionMgr* sessions = server != nullptr ? server->GetUserSessionMgr() : nullptr;
        if (sessions == nullptr) {
            return 0;
        }
        bool failed = false;
        CNBSession* holder = sessions->GetAdminSessionWithServerDbAdminLock(failed);
        if (failed) {
            LogServerMessage(kLogError,
                             "There was a problem when checking if any session has the server "
                             "database admin lock.");
            return 16;
        }
        return holder != nullptr ? 205 : 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVThreadInd::Logon_CheckForServerDbAdminLock");
        return 16;
    }
}

uint8_t CHVThreadInd::Logon_CheckForServerStatusIssues() {
    try {
        CHVThreadServer* server = GetServer();
        return server != nullptr && (server->GetServerStatusFlags() & kServerRestartRequired) != 0
                   ? 207
                   : 0;
    } catch (...) {
        LogUnexpectedError(kLogError, "CHVThreadInd::Logon_CheckForServerStatusIssues");
        return 16;
    }
}

uint8_t CHVThreadInd::Logon_CheckForRestrictions() {
    uint8_t status = Logon_CheckForServerDbIsBeingConverted();
    if (status == 0) {
        status = Logon_CheckForServerDbAdminLock();
    }
    if (status == 0) {
        status = Logon_CheckForServerStatusIssues();
    }
    return status;
}

// ------------------------------------------------------------ handlers

void CHVThreadInd::HandleHandshakeRequest(CNBRequest& request) {
    try {
        std::unique_ptr<CNBRequestResponse> response;
        auto* session = dynamic_cast<CNBSession*>(GetSession());
        if (session != nullptr && session->GetSessionId() == request.GetSessionId()) {
            response = session->HandleRequest(request);
        }
        if (response == nullptr) {
            response = std::make_unique<CNBRequestResponse>(request);
            response->CopyHeaderFrom(request);
            if (GetSession() != nullptr) {
                response->SetStatus(16);
                response->SetMessageText("Session error.");
            } else {
                response->SetStatus(17);
                response->SetMessageText(kDroppedText);
            }
        }
        SendResponse(*response);
    } catch (...) {
        LogUnexpectedErrorWithoutMail(kLogError, "CHVThreadInd::HandleHandshakeRequest");
        SendExceptionAnswer(request);
    }
}

void CHVThreadInd::HandleGetAboutTextRequest(CNBRequest& request) {
    CNBRequestGetAboutTextResp response(request);
    response.CopyHeaderFrom(request);
    if (GetSession() != nullptr) {
        if (CHVThreadServer* server = GetServer()) {
            server->GetServerVersionText(response.GetAboutText());
        }
    } else {
        response.SetStatus(17);
        response.GetAboutText() = "Client not logged in.";
        CNBString text;
        text.Format(200,
                    "An attempt to obtain server version information from [%s] failed because "
                    "client was not logged in.",
                    GetClientAddressForLog().GetText());
        LogPeerMessage(kLogUnusualActivity, text.GetText());
    }
    SendResponse(response);
}

bool CHVThreadInd::AttachAndRegister(CHVThreadSession* session) {
    auto* nbSession = dynamic_cast<CNBSession*>(session);
    CHVThreadServer* server = GetServer();
    CNBUserSessionMgr* sessions = server != nullptr ? server->GetUserSessionMgr() : nullptr;
    if (nbSession == nullptr || sessions == nullptr) {
        return false;
    }
    CHVThread* thread = GetThisThread();
    nbSession->SetServerDB(server->GetServerDB());
    nbSession->SetUserSessionMgr(sessions);
    nbSession->SetThreadMgr(&thread->GetManager());
    nbSession->GetSessionMutex().Lock(-1);
    nbSession->SetThread(thread);
    SetSession(session);
    if (sessions->Add(nbSession)) {
        return true;
    }
    SetSession(nullptr);
    nbSession->ClearThread();
    nbSession->UnlockSessionMutex();
    return false;
}

uint8_t CHVThreadInd::StartLogonSession(uint32_t clientKinds, bool admin,
                                        std::unique_ptr<CHVThreadSession>& created,
                                        int32_t& cookie) {
    uint8_t status = Logon_CheckForRestrictions();
    if (status != 0) {
        return status;
    }
    if (GetSession() != nullptr) {
        return 8;
    }
    if ((GetFlags() & clientKinds) == 0) {
        return 5;
    }
    CHVThreadServer* server = GetServer();
    CNBUserSessionMgr* sessions = server != nullptr ? server->GetUserSessionMgr() : nullptr;
    cookie = sessions != nullptr ? sessions->GenerateSessionCookie(0) : 0;
    if (cookie == 0) {
        return 196;
    }
    created.reset(admin ? CreateAdminSession() : CreateServerSession());
    auto* session = dynamic_cast<CNBSession*>(created.get());
    if (session == nullptr) {
        return 16;
    }
    session->SetSessionID(cookie);
    session->SetServerDB(server->GetServerDB());
    session->SetUserSessionMgr(sessions);
    session->SetThreadMgr(&GetThisThread()->GetManager());
    session->SetClientAddress(GetClientAddressForLog().GetText());
    return 0;
}

void CHVThreadInd::DropLogonSession(std::unique_ptr<CHVThreadSession>& created, int32_t& cookie) {
    created.reset();
    CHVThreadServer* server = GetServer();
    if (cookie != 0 && server != nullptr && server->GetUserSessionMgr() != nullptr) {
        server->GetUserSessionMgr()->ReleaseSessionCookie(cookie);
    }
    cookie = 0;
}

void CHVThreadInd::FinishLogonSession(const CNBRequest& request,
                                      std::unique_ptr<CHVThreadSession>& created, int32_t& cookie,
                                      std::unique_ptr<CNBRequestResponse>& response, bool keep,
                                      bool waitAfterRefusal) {
    const CNBString address = GetClientAddressForLog();
    if (!keep) {
        DropLogonSession(created, cookie);
        if (waitAfterRefusal) {
            // No lock is held here: the session was never attached.
            GetFailedLogonDelay().WaitAfterFailure(address.GetText());
        }
        return;
    }
    // Added or not, the manager holds the cookie no longer.
    cookie = 0;
    if (AttachAndRegister(created.get())) {
        response->SetSessionId(created.release()->GetSessionId());
        GetFailedLogonDelay().RecordSuccess(address.GetText());
    } else {
        created.reset();
        response = NewRefusal(request, 196, "");
    }
}

void CHVThreadInd::HandleServerLogonRequest(CNBRequest& request) {
    std::unique_ptr<CNBRequestResponse> response;
    std::unique_ptr<CHVThreadSession> created;
    int32_t cookie = 0;
    try {
        uint8_t status = StartLogonSession(
            kThreadFlagHelpDeskServer | kThreadFlagSourceControlServer, false, created, cookie);
        if (status == 0) {
            response = dynamic_cast<CNBSession&>(*created).HandleRequest(request);
        }
        if (response == nullptr) {
            response = NewRefusal(request, status == 0 ? 16 : status, "");
        }
        const uint8_t answered = response->GetStatus();
        FinishLogonSession(request, created, cookie, response, answered == 0 && created != nullptr,
                           IsCredentialRefusal(answered));
        SendResponse(*response);
    } catch (...) {
        DropLogonSession(created, cookie);
        LogUnexpectedErrorWithoutMail(kLogError, "CHVThreadInd::HandleServerLogonRequest");
        SendExceptionAnswer(request);
    }
}

// ------------------------------------------------------------ administrator

namespace nb_hv_thread_logon {

// Step 5 of the administrator logon: another administrator is logged on.
// A web logon may replace an idle web administrator with the force byte;
// otherwise the answer becomes 8, or 13 with the other's idle minutes.
void RefuseSecondAdministrator(CNBUserSessionMgr& sessions, bool web, bool force,
                               CNBRequestResponse& response) {
    const uint8_t answered = response.GetStatus();
    response.SetStatus(8);
    bool otherWeb = false;
    int32_t otherCookie = 0;
    CNBString otherName;
    CNBString otherAddress;
    CHVDateTime logonTime;
    CHVDateTime lastActivity;
    if (!web || !sessions.GetExistingAdminSessionInfo(otherWeb, otherCookie, otherName,
                                                      otherAddress, logonTime, lastActivity)) {
        return;
    }
    if (!force) {
        CHVDateTime now;
        now.SetNow();
        const int64_t minutes = static_cast<int64_t>(now.MinutesSince(lastActivity));
        CNBString text(otherName.GetText());
        text.Append(" has been inactive for ");
        text.Append(std::to_string(minutes < 0 ? 0 : minutes).c_str());
        text.Append(" minute(s).");
        response.SetStatus(13);
        response.SetMessageText(text.GetText());
    } else if (sessions.TimeoutWebSession(otherCookie, 3) == 0) {
        response.SetStatus(answered);
    }
}

}  // namespace nb_hv_thread_logon

void CHVThreadInd::HandleAdminLogonRequest(CNBRequest& request, const CNBString& carriedAddress,
                                           bool force) {
    std::unique_ptr<CNBRequestResponse> response;
    std::unique_ptr<CHVThreadSession> created;
    int32_t cookie = 0;
    const bool web = (GetFlags() & kThreadFlagWebAdminGateway) != 0;
    try {
        const uint8_t status = StartLogonSession(
            kThreadFlagAdminProgram | kThreadFlagWebAdminGateway, true, created, cookie);
        auto* session = status == 0 ? dynamic_cast<CNBSession*>(created.get()) : nullptr;
        if (session != nullptr) {
            if (web) {
                session->SetFlag(CNBSession::kFlagWeb, true);
                if (!carriedAddress.IsEmpty()) {
                    CNBString address(session->GetClientAddress().GetText());
                    address.Append("::");
                    address.Append(carriedAddress.GetText());
                    session->SetClientAddress(address.GetText());
                }
            }
            response = session->HandleRequest(request);
        }
        if (response == nullptr) {
            response = NewRefusal(request, status == 0 ? 16 : status, "");
        }
        const auto succeeded = [&] {
            return response->GetStatus() == 0 || response->GetStatus() == kPasswordExpired;
        };
        CHVThreadServer* server = GetServer();
        CNBUserSessionMgr* sessions = server != nullptr ? server->GetUserSessionMgr() : nullptr;
        if (session != nullptr && succeeded() && sessions->GetCountOfAdminSessions() != 0) {
            RefuseSecondAdministrator(*sessions, web, force, *response);
            if (!succeeded()) {
                CNBString text;
                text.Format(300,
                            "An attempt to log into the server database from [%s] failed because "
                            "an administrator was already logged into the server.",
                            session->GetClientAddress().GetText());
                LogPeerMessage(kLogUnusualActivity, text.GetText(), "Server Database",
                               session->GetLoginText().GetText());
            }
        }
        FinishLogonSession(request, created, cookie, response, session != nullptr && succeeded(),
                           IsAdminCredentialRefusal(response->GetStatus()));
        SendResponse(*response);
    } catch (...) {
        DropLogonSession(created, cookie);
        LogUnexpectedErrorWithoutMail(kLogError, "CHVThreadInd::HandleAdminLogonRequest");
        SendExceptionAnswer(request);
    }
}

void CHVThreadInd::AnswerLogoff(CNBRequest& request) {
    std::unique_ptr<CNBRequestResponse> response;
    if (auto* session = dynamic_cast<CNBSession*>(GetSession())) {
        response = session->HandleRequest(request);
        SetSession(nullptr);
        if (CHVThreadServer* server = GetServer();
            server != nullptr && server->GetUserSessionMgr() != nullptr) {
            server->GetUserSessionMgr()->Remove(session);
        }
        session->ReleaseCacheReadLock();
        session->ClearThread();
        session->UnlockSessionMutex();
        delete session;
    }
    if (response == nullptr) {
        response = std::make_unique<CNBRequestResponse>(request);
        response->CopyHeaderFrom(request);
    }
    response->SetSessionId(-1);
    SendResponse(*response);
}

void CHVThreadInd::HandleAdminLogoffRequest(CNBRequest& request) {
    try {
        AnswerLogoff(request);
    } catch (...) {
        LogUnexpectedErrorWithoutMail(kLogError, "CHVThreadInd::HandleAdminLogoffRequest");
        SendExceptionAnswer(request);
    }
}
