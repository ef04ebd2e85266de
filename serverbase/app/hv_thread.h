#pragma once
// The connection threads: one thread per accepted connection reads framed
// requests from its socket and hands each to HandleRequest, keeping at most
// one session. The thread does not poll its socket itself: while it waits,
// the server's poll loop watches the socket and wakes it (WakeForRead) or
// ends it (RequestExit) through the thread manager.
//
//     class CMyThread : public CHVThread { ... HandleRequest ... };
//     auto thread = std::make_unique<CMyThread>(manager);
//     thread->Start(std::move(socket));     // the thread now owns itself
//
// A thread deletes itself when it ends; the manager's list does not own it.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "common/time/date_time.h"

class CHalvornServerDB;
class CNBRequest;
class CNBRequestResponse;
class CNBRequestStatusResponse;
class CNBSocket;
class CNBUserSessionMgr;
class CServerDbOptions;
class CHVThread;
class CHVThreadMgr;

// Client kinds in a connection's flags word, set by its connect request.
enum : uint32_t {
    kThreadFlagWebGateway = 0x1,
    kThreadFlagWindowsClient = 0x2,
    kThreadFlagMacClient = 0x4,
    kThreadFlagAdminProgram = 0x8,
    kThreadFlagHelpDeskServer = 0x20,
    kThreadFlagWebAdminGateway = 0x40,
    kThreadFlagAddInClient = 0x80,
    kThreadFlagSourceControlServer = 0x800,
    kThreadFlagSoapGateway = 0x1000,
    kThreadFlagTarnwellClient = 0x2000,
    kThreadFlagClientKinds = 0x1FFFF,
    kThreadFlagBusy = 0x1000000,
};

// Session flags the connection thread reads.
enum : uint32_t {
    kSessionFlagWeb = 0x1,
    kSessionFlagSoap = 0x8,
    kSessionFlagLogoffRequested = 0x4000000,
    kSessionFlagEndsWithConnection = 0x40000000,
};

// What a connection thread asks of its session; the session base of the
// request handling implements it.
class CHVThreadSession {
public:
    virtual ~CHVThreadSession() = default;
    virtual int32_t GetSessionId() const = 0;
    virtual uint32_t GetSessionFlags() const = 0;
    virtual void SetSessionFlags(uint32_t flags) = 0;
    virtual void ReleaseAllLocks() = 0;
    virtual void HandleNonWebLogout() = 0;
    virtual void ReleaseCacheReadLock() = 0;
    // The session forgets its thread; its mutex stays with the thread.
    virtual void ClearThread() = 0;
    virtual void UnlockSessionMutex() = 0;
    // The bug-report web page's session ends with its connection.
    virtual bool IsReportBugSession() const = 0;
    // The project (or the server database) and the user the log names.
    virtual void GetLogNames(CNBString& project, CNBString& user) const = 0;
};

// The live sessions, as the threads see them (the session manager).
class CHVThreadSessionMgr {
public:
    virtual ~CHVThreadSessionMgr() = default;
    virtual void RemoveSession(CHVThreadSession* session) = 0;
};

// What the connection threads ask of their server; the server installs it
// on the thread manager (CHVThreadMgr::SetServer).
class CHVThreadServer {
public:
    virtual ~CHVThreadServer() = default;
    virtual CHalvornServerDB* GetServerDB() = 0;
    virtual CNBUserSessionMgr* GetUserSessionMgr() = 0;
    virtual bool IsServerDbInitialized() = 0;
    // The server database's status flags, read without a time-out.
    virtual int32_t ReadServerDbStatusFlags() = 0;
    // The server's own status flags (bit 1: a restart is required).
    virtual int32_t GetServerStatusFlags() = 0;
    virtual bool IsKeyholmConnected() = 0;
    // Tries the account server again when its connection is down (at most
    // once a second across all connections); true when it is up afterwards.
    virtual bool ReconnectKeyholm() { return IsKeyholmConnected(); }
    // False when the server database is not there to read them.
    virtual bool ReadServerDbOptions(CServerDbOptions& options) = 0;
    virtual void GetServerVersionText(CNBString& text) = 0;
    // A setting's text; false when it is not set.
    virtual bool ReadSetting(const char* name, CNBString& value) = 0;
};

class CHVThreadInd {
public:
    CHVThreadInd();
    virtual ~CHVThreadInd();
    CHVThreadInd(const CHVThreadInd&) = delete;
    CHVThreadInd& operator=(const CHVThreadInd&) = delete;

    uint32_t GetFlags() const { return m_nFlags.load(); }
    void SetFlagBits(uint32_t bits, bool on);
    CNBSocket* GetSocket() const { return m_pSocket.get(); }
    CHVThreadSession* GetSession() const { return m_pSession; }
    // The thread owns the session from here on.
    void SetSession(CHVThreadSession* session) { m_pSession = session; }
    int32_t GetRequestCount() const { return m_nRequestCount.load(); }
    int32_t GetCurrentRequestType() const { return m_nCurrentRequestType.load(); }
    void SetCurrentRequestType(int32_t type);
    std::chrono::steady_clock::time_point GetRequestStart() const;
    // Sends a progress response while a request is being handled and the
    // socket is not sending another message; false when nothing was sent.
    bool SendProgressResponse(CNBRequestStatusResponse& response);

    // The server this thread serves; null outside a server.
    virtual CHVThreadServer* GetServer() const { return nullptr; }
    virtual bool GetClientIPAddress(CNBString& text) const = 0;
    // The sessions a logon creates; null when none can be made. Not yet
    // registered anywhere.
    virtual CHVThreadSession* CreateUserSession() = 0;
    virtual CHVThreadSession* CreateAdminSession() = 0;
    virtual CHVThreadSession* CreateServerSession() = 0;

    // The requests the thread answers itself, before or outside a session.
    // Each sends one response.
    void HandleHandshakeRequest(CNBRequest& request);
    void HandleGetAboutTextRequest(CNBRequest& request);
    void HandleServerLogonRequest(CNBRequest& request);
    // The administrator logon: the web gateway's carried address (without
    // control bytes) and its force byte, read by the caller, which knows the
    // request's class.
    void HandleAdminLogonRequest(CNBRequest& request, const CNBString& carriedAddress, bool force);
    void HandleAdminLogoffRequest(CNBRequest& request);
    // A logoff: the session answers it and is removed, detached and deleted;
    // without one the answer is 0. The answer's session id is -1.
    void AnswerLogoff(CNBRequest& request);
    // The gates every logon passes first: 0 to go ahead, else the status
    // (208 converting, 205 administration lock, 207 restart needed, 16).
    uint8_t Logon_CheckForRestrictions();
    uint8_t Logon_CheckForServerDbIsBeingConverted();
    uint8_t Logon_CheckForServerDbAdminLock();
    uint8_t Logon_CheckForServerStatusIssues();

    // Validates and sends a response; false when it could not be sent.
    bool SendResponse(CNBRequestResponse& response);
    // A refusal with a new header (sequence 0, session id -1) that keeps the
    // request's compression-allowed bit.
    static std::unique_ptr<CNBRequestResponse> NewRefusal(const CNBRequest& request, uint8_t status,
                                                          const char* text);
    // What a request whose handler failed before it answered gets: 16
    // "Exception Occurred While Processing Request" (never throws).
    void SendExceptionAnswer(const CNBRequest& request);
    // The client address for a log line ("???.???.???.???" when unknown).
    CNBString GetClientAddressForLog() const;
    // A line the peer caused: with a session it is written as it is, without
    // one it passes the peer log limiter.
    void LogPeerMessage(int32_t kind, const char* text, const char* project = nullptr,
                        const char* user = nullptr) const;
    // A protocol error the peer's bytes caused: it passes the peer log
    // limiter with a session too, counted per session, so that no peer,
    // logged on or not, grows the log without bound.
    void LogProtocolErrorLine(int32_t kind, const char* text, const char* project = nullptr,
                              const char* user = nullptr) const;

protected:
    // Attaches a new session to this thread and registers it: the
    // session's mutex is taken for as long as it stays attached. False
    // (the session detached again, not deleted) when registration fails.
    bool AttachAndRegister(CHVThreadSession* session);
    // What the product-server and administrator logons share: the gates, a
    // session already attached (8), the client kinds allowed (5), the cookie
    // (196) and the new session (16), set up with its id, its server and the
    // connection's address. 0 with the session made, else the refusal.
    uint8_t StartLogonSession(uint32_t clientKinds, bool admin,
                              std::unique_ptr<CHVThreadSession>& created, int32_t& cookie);
    // Keeps the session (attached and registered, 196 when that fails) or
    // drops it, its cookie given back, after the failed-logon wait when
    // the refusal was a credential's.
    void FinishLogonSession(const CNBRequest& request, std::unique_ptr<CHVThreadSession>& created,
                            int32_t& cookie, std::unique_ptr<CNBRequestResponse>& response,
                            bool keep, bool waitAfterRefusal);
    void DropLogonSession(std::unique_ptr<CHVThreadSession>& created, int32_t& cookie);
    // The thread of the attached session; the derived thread knows it.
    virtual CHVThread* GetThisThread() = 0;

protected:
    std::atomic<uint32_t> m_nFlags{0};
    std::unique_ptr<CNBSocket> m_pSocket;
    CHVThreadSession* m_pSession = nullptr;
    std::atomic<int32_t> m_nRequestCount{0};
    std::atomic<int32_t> m_nCurrentRequestType{0};
    std::atomic<int64_t> m_nRequestStartTicks{0};
};

class CHVThread : public CHVThreadInd {
public:
    // Seconds allowed for the first request of a round and for each later one.
    static constexpr int32_t kFirstReadTimeout = 5;
    static constexpr int32_t kNextReadTimeout = 4;
    // How long a round waits on its own socket for the next request before
    // the socket goes back to the poll loop.
    static constexpr int32_t kConversationWaitMs = 2;

    explicit CHVThread(CHVThreadMgr& manager);
    ~CHVThread() override;

    // Takes the socket and starts the system thread; on failure the socket
    // is closed and false returned (the caller still owns the object).
    bool Start(std::unique_ptr<CNBSocket> socket);

    virtual void RequestExit();
    // Threads cannot be killed: the socket is shut down, the exit flag set
    // and the thread left to end by itself.
    virtual void ForceTerminate();
    virtual void Wake();
    virtual void WakeForRead();
    virtual void WakeForLogoff();
    // Answers one request; the loop deletes it afterwards.
    virtual void HandleRequest(CNBRequest& request) = 0;
    virtual int32_t GetSocketHandle() const;
    bool GetClientIPAddress(CNBString& text) const override;
    CHVThreadServer* GetServer() const override;

    uint64_t GetSystemThreadId() const { return m_nSystemThreadId.load(); }
    // True while the thread waits for data; the poll loop watches its socket.
    bool IsWaitingForData() const { return m_bWaitingForData.load(); }
    bool IsExitRequested();
    CHVThreadMgr& GetManager() { return m_manager; }

    // The log's names of the connection: the session's project and user, or
    // the client kind's name.
    void GetLogNames(CNBString& project, CNBString& user, const char* noSession) const;

protected:
    // Logs out a session that is neither web nor SOAP; the connection stays.
    void LogoutNonWebSession();
    void Cleanup();
    CHVThread* GetThisThread() override { return this; }

private:
    static void* ThreadProc(void* argument);
    void ThreadMain();
    void ReadRound();
    // True when the next request's bytes came within kConversationWaitMs.
    bool AwaitNextRequest();
    void ExitPath();
    void WaitForWake();

    CHVThreadMgr& m_manager;
    std::mutex m_eventsMutex;
    std::condition_variable m_eventsChanged;
    bool m_bWakeEvent = false;
    bool m_bExitEvent = false;
    bool m_bReadEvent = false;
    bool m_bLogoffEvent = false;
    std::atomic<bool> m_bWaitingForData{false};
    // A connect request came: a refused one leaves the connection open.
    bool m_bConnectReceived = false;
    std::atomic<uint64_t> m_nSystemThreadId{0};
    std::atomic<int32_t> m_nSocketHandle{-1};
    CNBString m_strClientAddress;
};

// The live connection threads.
class CHVThreadMgr {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int32_t kInactiveLockTimeoutMs = 25000;
    static constexpr int32_t kReportLockTimeoutMs = 1000;
    static constexpr int32_t kFindLockTimeoutMs = 15000;
    // What stands for "without limit", logged when it passes.
    static constexpr int32_t kLongLockTimeoutMs = 600000;
    static constexpr int32_t kAskToEndSeconds = 300;
    static constexpr int32_t kAbandonSeconds = 1800;

    CHVThreadMgr();
    ~CHVThreadMgr();

    void SetSessionMgr(CHVThreadSessionMgr* sessions) { m_pSessions = sessions; }
    CHVThreadSessionMgr* GetSessionMgr() const { return m_pSessions; }
    void SetServer(CHVThreadServer* server) { m_pServer = server; }
    CHVThreadServer* GetServer() const { return m_pServer; }
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Called with its socket when a thread starts waiting for data: the poll
    // loop then watches that socket until it reports once.
    void SetWatchHook(std::function<void(int32_t)> hook) { m_watchSocket = std::move(hook); }
    void WatchSocket(int32_t handle);
    // How long KillAllThreads waits, in steps of 500 ms (120: 60 s).
    void SetKillAllPolls(int32_t polls) { m_nKillAllPolls = polls; }

    void Add(CHVThread* thread);
    void Remove(CHVThread* thread);
    void KillThreadUsingSocket(int32_t handle);
    void WakeThreadForReadUsingSocket(int32_t handle);
    // The poll loop saw the socket readable or hung up: a thread waiting on
    // it is woken for the bytes or ended for the close. A report that does
    // not hold for the socket now (it came before the handle was reused)
    // changes nothing and the socket is watched again.
    void HandleSocketEvent(int32_t handle, bool hungUp);
    void LogoffSessionThread(int32_t sessionId);
    bool FindThreadUsingThreadID(uint64_t threadId);
    // Asks every thread to end and waits until none is left (bounded).
    void KillAllThreads();
    void KillInactiveThreads();
    void GenerateReportString(CNBString& text);
    int32_t GetThreadCount();
    void CountWebRequest() { m_nWebRequests.fetch_add(1); }

private:
    template <class Action>
    void WithThreadUsingSocket(int32_t handle, const char* place, Action action);
    // Under the lock: the thread's socket leaves the lookup.
    void ForgetSocketOf(CHVThread* thread);

    CNBMutex m_mutexThreadMgrLock;
    std::vector<CHVThread*> m_threads;  // under the lock, not owned
    // The same threads by socket handle, under the lock.
    std::unordered_map<int32_t, CHVThread*> m_bySocket;
    std::atomic<int32_t> m_nWebRequests{0};
    CHVThreadSessionMgr* m_pSessions = nullptr;
    CHVThreadServer* m_pServer = nullptr;
    Clock m_clock;
    std::function<void(int32_t)> m_watchSocket;
    int32_t m_nKillAllPolls = 120;
};
