// The requests a connection thread answers itself whatever the server: the
// handshake, the about text, a product server's logon, and the gates every
// logon passes first.

#include <memory>

#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "common/wire/socket.h"
#include "server/app/base/failed_logon_delay.h"
#include "server/app/base/hv_thread.h"
#include "server/app/base/nb_session.h"
#include "server/app/base/peer_log_limiter.h"
#include "server/app/base/user_session_mgr.h"

namespace nb_hv_thread_logon {

// This bit belongs to the word from ReadServerDbStatusFlags, while kServerRestartRequired belongs
// to the one from GetServerStatusFlags; the two cannot be tested against the same word.
constexpr int32_t kServerDbConverting = 0x20;
constexpr int32_t kServerRestartRequired = 0x2;
constexpr const char kDroppedText[] = "Your session has been dropped by an administrator.";

// The refusals a wrong password or user name gives a product server.
bool IsCredentialRefusal(uint8_t status) {
    // Only these statuses lead to WaitAfterFailure. Refusals such as 5, 8 or 196 say nothing about
    // the credentials and cause no delay.
    return status == 3 || status == 4 || status == 108;
}

}  // namespace nb_hv_thread_logon

using namespace nb_hv_thread_logon;

// Returns false when the thread has no socket. The handlers below ignore the result, as they have
// nothing further to send.
bool CHVThreadInd::SendResponse(CNBRequestResponse& response) {
    response.Validate();
    return GetSocket() != nullptr && GetSocket()->SendRequest(&response);
}

// Takes over only the compression flag from the request, unlike the answers below that are built
// from the request and call CopyHeaderFrom.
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

// Called from the catch blocks of the handlers, so it must not throw itself: a second failure, for
// instance while sending, is logged and ends here.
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
        // The placeholder is also passed as the key to the log limiter and the failed logon delay,
        // so peers whose address cannot be read share one key.
        address = "???.???.???.???";
    }
    return address;
}

void CHVThreadInd::LogPeerMessage(int32_t kind, const char* text, const char* project,
                                  const char* user) const {
    // A peer without a session is logged through the limiter under its address; project and user
    // are not passed on in that case.
    if (m_pSession != nullptr) {
        LogServerMessage(kind, text, 0, project, user);
    } else {
        NBPeerLogLimiter().Log(GetClientAddressForLog().GetText(), kind, text);
    }
}

// ------------------------------------------------------------ gates

uint8_t CHVThreadInd::Logon_CheckForServerDbIsBeingConverted() {
    // Gives 208 while the converting bit is set and 0 to let the logon pass, also when there is no
    // server object. An exception gives 16, so a failed check refuses the logon.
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
        // Must be tested before holder: after a failed search a null holder does not prove that
        // the lock is free.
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

// The first nonzero status wins and the remaining checks are skipped. If the admin lock check
// gives 205, the server status is not read and the logon is refused with 205.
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
        // The session answers only a request that carries its own ID. A mismatch leaves response
        // null, just as a session that returns no answer does.
        if (session != nullptr && session->GetSessionId() == request.GetSessionId()) {
            response = session->HandleRequest(request);
        }
        if (response == nullptr) {
            response = std::make_unique<CNBRequestResponse>(request);
            response->CopyHeaderFrom(request);
            // Status 17 with the dropped text is for a thread that has no session at all; a
            // session that is present but did not answer gives 16.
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
        // Without a server object the answer still goes out, with no version text filled in here.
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

// Ties the session to this thread and enters it in the session manager. On true the session mutex
// stays locked and the caller must give up its ownership; on false the caller still owns the
// session and has to destroy it.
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
    // Taken before Add makes the session reachable through the manager, so that code which waits
    // for this mutex does not meet a session still being attached.
    nbSession->GetSessionMutex().Lock(-1);
    nbSession->SetThread(thread);
    SetSession(session);
    if (sessions->Add(nbSession)) {
        return true;
    }
    // Undoes the steps in reverse order. The thread must let go of the pointer first, because the
    // caller destroys the session after a false result.
    SetSession(nullptr);
    nbSession->ClearThread();
    nbSession->UnlockSessionMutex();
    return false;
}

// Runs the gates, reserves a cookie, creates a session and lets that session judge the logon
// request. Until registration succeeds, created owns the session, so a refusal or exception before
// that point destroys it. The answer is sent last, after registration or after the delay for wrong
// credentials.
void CHVThreadInd::HandleServerLogonRequest(CNBRequest& request) {
    std::unique_ptr<CNBRequestResponse> response;
    std::unique_ptr<CHVThreadSession> created;
    const CNBString address = GetClientAddressForLog();
    CHVThreadServer* server = GetServer();
    CNBUserSessionMgr* sessions = server != nullptr ? server->GetUserSessionMgr() : nullptr;
    int32_t cookie = 0;
    // A session that will not be registered gives its cookie back.
    auto dropCreated = [&] {
        // The session goes before its cookie, so no live session carries an ID that has already
        // been given back. A nonzero cookie implies that sessions is not null.
        created.reset();
        if (cookie != 0) {
            sessions->ReleaseSessionCookie(cookie);
        }
    };
    try {
        uint8_t status = Logon_CheckForRestrictions();
        // Past the gates, 8 refuses a thread that already has a session, and 5 a thread whose
        // flags name neither of the two server kinds.
        if (status == 0 && GetSession() != nullptr) {
            status = 8;
        } else if (status == 0 && (GetFlags() & (kThreadFlagHelpDeskServer |
                                                 kThreadFlagSourceControlServer)) == 0) {
            status = 5;
        } else if (status == 0) {
            cookie = sessions != nullptr ? sessions->GenerateSessionCookie(0) : 0;
            created.reset(cookie != 0 ? CreateServerSession() : nullptr);
            auto* session = dynamic_cast<CNBSession*>(created.get());
            // Without a cookie no session is created either, so this test has to come first to
            // report 196 instead of 16.
            if (cookie == 0) {
                status = 196;
            } else if (session == nullptr) {
                status = 16;
            } else {
                // The ID, database, managers and address are set before HandleRequest, so the
                // session has them while it decides on the logon.
                session->SetSessionID(cookie);
                session->SetServerDB(server->GetServerDB());
                session->SetUserSessionMgr(sessions);
                session->SetThreadMgr(&GetThisThread()->GetManager());
                session->SetClientAddress(address.GetText());
                response = session->HandleRequest(request);
                if (response == nullptr) {
                    status = 16;
                }
            }
        }
        if (response == nullptr) {
            response = NewRefusal(request, status, "");
        }
        // A null response has always been replaced by a refusal with a nonzero status, so 0 can
        // only come from the session itself, and created is not null here.
        if (response->GetStatus() == 0) {
            if (AttachAndRegister(created.get())) {
                // Ownership is released only once the session is registered. The ID sent back is
                // the one HandleHandshakeRequest later compares with the request.
                response->SetSessionId(created.release()->GetSessionId());
                GetFailedLogonDelay().RecordSuccess(address.GetText());
            } else {
                created.reset();
                // The session had already answered with success, so that response is replaced
                // before anything reaches the client.
                response = NewRefusal(request, 196, "");
            }
        } else {
            // The refused session is gone before the wait, and the wait comes before SendResponse,
            // so the client learns of wrong credentials only after the delay.
            dropCreated();
            if (IsCredentialRefusal(response->GetStatus())) {
                GetFailedLogonDelay().WaitAfterFailure(address.GetText());
            }
        }
        SendResponse(*response);
    } catch (...) {
        dropCreated();
        LogUnexpectedErrorWithoutMail(kLogError, "CHVThreadInd::HandleServerLogonRequest");
        SendExceptionAnswer(request);
    }
}
