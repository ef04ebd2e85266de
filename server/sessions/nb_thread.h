#pragma once
// CNBThread: the issue server's connection thread. It answers what a
// connection needs before or outside a session (connect, handshake, the
// logons and the logoff, the about text, the account-server and
// server-database checks, the connection test) and hands every other request
// to its session, but only when the request's session id is that session's.
//
//     auto thread = std::make_unique<CNBThread>(threadMgr);
//     thread->Start(std::move(socket));   // the thread now owns itself
//
// The server is reached through the thread manager's CHVThreadServer.
#include <cstdint>
#include <memory>
#include <vector>

#include "serverbase/app/hv_thread.h"

class CHVDbListItem;
class CNBDropdownData;
class CNBRequestConnect;
class CNBRequestConnectResp;
class CNBRequestLogon;
class CNBRequestResponse;
class CNBUserSession;
class CNimbraServerDB;
class CServerDbOptions;

class CNBThread : public CHVThread {
public:
    // Failed re-attaches by session id after which the connection is closed.
    static constexpr int32_t kMaxFailedAttaches = 5;
    static constexpr int32_t kProjectListMs = 25000;
    static constexpr int32_t kWebSessionLockMs = 5500;
    // The session id of the issue-submission page's session.
    static constexpr int32_t kReportBugSessionId = static_cast<int32_t>(0xFEFEFEFE);

    using CHVThread::CHVThread;

    CHVThreadSession* CreateUserSession() override;
    CHVThreadSession* CreateAdminSession() override;
    CHVThreadSession* CreateServerSession() override;
    void HandleRequest(CNBRequest& request) override;

    void HandleConnectRequest(CNBRequestConnect& request);
    void HandleLogonRequest(CNBRequestLogon& request);
    void HandleHyperlinkLogonRequest(CNBRequestLogon& request);
    void HandleLogoffRequest(CNBRequest& request);
    // Whether the project is offered, its load state appended to the name.
    static bool AppendLoadState(const CHVDbListItem& item, CNBString& name);
    // The projects offered to web or other clients, under the project-list
    // mutex; false when it was not had in time (the list is left as it was).
    static bool AppendOfferedProjects(CNimbraServerDB* serverDb, CNBDropdownData& list, bool web);

    // The steps the two logons share.
    bool CheckProjectAvailable(const CNBRequestLogon& request, uint8_t& status);
    bool CreateUserSessionForLogon(const CNBRequestLogon& request,
                                   std::unique_ptr<CNBUserSession>& session, uint8_t& status);
    bool CheckClientKindRight(CNBUserSession& session, CNBRequestResponse& response);
    bool CheckDuplicateLogon(CNBUserSession& session, CNBRequestResponse& response, bool hyperlink);
    bool CheckProjectAdminLock(CNBUserSession& session, const CNBRequestLogon& request,
                               CNBRequestResponse& response);
    bool CheckHyperlinkKey(CNBRequestLogon& request, uint8_t& status);

    int32_t GetFailedAttachCount() const { return m_nFailedAttaches; }

    // The requests the thread answers itself, by type id, with the label its
    // error log gives them; every other id goes to the session.
    struct SOwnRequest {
        int16_t type;
        const char* label;
        void (*handle)(CNBThread& thread, CNBRequest& request);
    };
    static const std::vector<SOwnRequest>& OwnRequests();

private:
    CNimbraServerDB* GetNimbraServerDB() const;
    CNBUserSessionMgr* GetSessionMgr() const;
    // The thread's answer to a session-level request it cannot route.
    void RefuseUnrouted(CNBRequest& request);
    void AnswerVerifyKeyholm(CNBRequest& request);
    void AnswerVerifyServerDbInited(CNBRequest& request);
    // Steps of the connect request; each fills the response or a refusal.
    bool RefuseWrongProgram(CNBRequestConnect& request);
    bool RefuseVersionMismatch(CNBRequestConnect& request);
    // 199 or 127 when logons cannot work now; 0 otherwise.
    uint8_t CheckServerReady(CNBRequestResponse& response);
    void FillProjectList(CNBDropdownData& list, bool web, bool noProjectEntry);
    // False without an initialized server database.
    bool ReadServerOptions(CServerDbOptions& options);
    void FillWelcomeText(CNBString& welcome);
    void AttachWebSession(CNBRequestConnect& request, CNBRequestConnectResp& response);
    void CreateReportBugSession(CNBRequestConnectResp& response);
    // False with the response's status set when the cipher is refused.
    bool SetUpCipher(CNBRequestConnect& request, CNBRequestConnectResp& response);
    // Whether the server's options require the cipher of this connection:
    // read at its first request, kept for its life.
    bool CipherRequired();
    // Counts and logs a failed attach; the fifth ends the connection.
    void NoteFailedAttach(const char* reason);
    // The shared end of the two logons: attach and register, or delete.
    void FinishLogon(std::unique_ptr<CNBUserSession>& session, CNBRequestResponse& response);
    // Deletes a session that will not be registered, giving its cookie back.
    void DropLogonSession(std::unique_ptr<CNBUserSession>& session);
    void SendConnectRefusal(const CNBRequest& request, const char* text, const char* logFormat);

    int32_t m_nFailedAttaches = 0;
    enum class ECipherRule { kUnread, kRequired, kFree } m_cipherRule = ECipherRule::kUnread;
};

// The flag a connect request's client kind sets; 0 for a kind the server
// refuses or does not know.
uint32_t NBThreadFlagOfClientKind(int16_t kind);
