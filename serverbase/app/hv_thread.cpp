/*
 * Runs one detached thread for each client connection and keeps the list of them. A thread sleeps
 * in WaitForWake until HandleSocketEvent passes on news of its socket, works through the requests
 * in ReadRound, and waits again. Other threads steer it through event flags under m_eventsMutex,
 * and ForceTerminate also shuts its socket down. The manager's lock guards the list and the map by
 * socket handle. In ExitPath a thread leaves both before it closes its socket and deletes itself,
 * which is what keeps listed pointers usable under that lock.
 */
#include "serverbase/app/hv_thread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "common/log_hook.h"
#include "common/sync/read_lock_list.h"
#include "common/wire/message.h"
#include "common/wire/socket.h"

namespace {

// Connection threads need little stack; many of them may run at once.
#if defined(NIMBRA_ADDRESS_SANITIZER)
constexpr size_t kConnectionThreadStackBytes = 4 * 1024 * 1024;
#else
constexpr size_t kConnectionThreadStackBytes = 512 * 1024;
#endif

// For these kinds a closed connection is no error worth logging, and the session may outlive the
// thread; ReadRound and ExitPath rely on it.
constexpr uint32_t kWebKinds =
    kThreadFlagWebGateway | kThreadFlagSoapGateway | kThreadFlagWebAdminGateway;

int64_t SteadyTicks(std::chrono::steady_clock::time_point when) {
    return when.time_since_epoch().count();
}

// -1 stands for a missing or failing handle, so 0 really means an open socket with nothing queued.
// Bytes the CNBSocket has already read ahead are not in this count.
int32_t BytesWaitingOn(int32_t handle) {
    int waiting = 0;
    return handle >= 0 && ioctl(handle, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// The first matching flag wins, so an admin program that also carries the Windows flag is logged
// as the admin tool.
const char* ClientKindLogName(uint32_t flags) {
    if (flags & kThreadFlagAdminProgram) {
        return "<Admin Tool Client>";
    }
    if (flags & kThreadFlagWindowsClient) {
        return "<PC Client>";
    }
    if (flags & kThreadFlagMacClient) {
        return "<Mac Client>";
    }
    if (flags & kThreadFlagWebGateway) {
        return "<Web Client>";
    }
    if (flags & kThreadFlagSoapGateway) {
        return "<SOAP Client>";
    }
    return "<unknown client>";
}

}  // namespace

// Before the first request the start lies at the far end of the clock, so a time elapsed since
// then comes out negative instead of as a huge busy time.
CHVThreadInd::CHVThreadInd() {
    m_nRequestStartTicks.store(SteadyTicks(std::chrono::steady_clock::time_point::max()));
}

CHVThreadInd::~CHVThreadInd() = default;

// Atomic or/and, so that two threads changing different bits do not undo each other's change.
void CHVThreadInd::SetFlagBits(uint32_t bits, bool on) {
    if (on) {
        m_nFlags.fetch_or(bits);
    } else {
        m_nFlags.fetch_and(~bits);
    }
}

void CHVThreadInd::SetCurrentRequestType(int32_t type) {
    m_nCurrentRequestType.store(type);
    m_nRequestStartTicks.store(SteadyTicks(std::chrono::steady_clock::now()));
}

// The ticks are in the steady clock's own unit, as SteadyTicks stored them, so the time point
// comes back unrounded.
std::chrono::steady_clock::time_point CHVThreadInd::GetRequestStart() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(m_nRequestStartTicks.load()));
}

// False means that nothing was sent: no request is being handled, there is no socket, the socket
// is in use, or the send failed. The progress flag marks the message as an interim answer.
bool CHVThreadInd::SendProgressResponse(CNBRequestStatusResponse& response) {
    if ((GetFlags() & kThreadFlagBusy) == 0 || !m_pSocket || m_pSocket->IsBusy()) {
        return false;
    }
    response.SetFlag(kMsgFlagProgress, true);
    return m_pSocket->SendRequest(&response);
}

CHVThread::CHVThread(CHVThreadMgr& manager) : m_manager(manager) {}

CHVThread::~CHVThread() = default;

// Once pthread_create succeeds the object belongs to its thread, which deletes it in ExitPath,
// possibly before Start has returned; the caller must not touch it after true unless it goes
// through the manager. After false the caller still owns it.
bool CHVThread::Start(std::unique_ptr<CNBSocket> socket) {
    if (!socket) {
        return false;
    }
    sockaddr_in peer{};
    if (socket->GetPeerAddress(&peer)) {
        const uint32_t address = ntohl(peer.sin_addr.s_addr);
        m_strClientAddress.Format(25, "%d.%d.%d.%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                                  (address >> 8) & 0xFF, address & 0xFF);
    }
    // Other threads read this atomic copy of the handle instead of asking the socket object, which
    // its own thread may be destroying.
    m_nSocketHandle.store(socket->GetHandle());
    // The socket is the thread's: it never outlives it.
    socket->SetProtocolErrorLog(
        [this](int32_t kind, const char* text, const char* db, const char* user) {
            LogProtocolErrorLine(kind, text, db, user);
        });
    // A request that waits while an answer goes out is the client's next one.
    socket->SetDiscardsInputBeforeSend(false);
    m_pSocket = std::move(socket);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kConnectionThreadStackBytes);
    // Nobody joins a connection thread; detached, it gives back its stack when it ends.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    const int failed = pthread_create(&handle, &attributes, &CHVThread::ThreadProc, this);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        m_pSocket.reset();
        m_nSocketHandle.store(-1);
        return false;
    }
    return true;
}

void* CHVThread::ThreadProc(void* argument) {
    static_cast<CHVThread*>(argument)->ThreadMain();
    return nullptr;
}

// WaitForWake looks only at m_bWakeEvent, so each event must raise that flag as well. The exit is
// noticed between requests; one being handled is finished first.
void CHVThread::RequestExit() {
    std::lock_guard<std::mutex> guard(m_eventsMutex);
    m_bExitEvent = true;
    m_bWakeEvent = true;
    m_eventsChanged.notify_all();
}

// shutdown makes a blocked read or write return, while the descriptor stays taken until the owning
// thread closes it. Closing it here could let a new connection receive the same number while the
// thread still uses it.
void CHVThread::ForceTerminate() {
    const int32_t handle = m_nSocketHandle.load();
    if (handle >= 0) {
        ::shutdown(handle, SHUT_RDWR);
    }
    RequestExit();
}

void CHVThread::Wake() {
    std::lock_guard<std::mutex> guard(m_eventsMutex);
    m_bWakeEvent = true;
    m_eventsChanged.notify_all();
}

// Clearing the waiting flag makes HandleSocketEvent ignore further reports until the thread waits
// again.
void CHVThread::WakeForRead() {
    std::lock_guard<std::mutex> guard(m_eventsMutex);
    m_bWaitingForData.store(false);
    m_bReadEvent = true;
    m_bWakeEvent = true;
    m_eventsChanged.notify_all();
}

// The logoff itself happens on the connection's own thread, at the top of the ThreadMain loop, so
// it never cuts into a request.
void CHVThread::WakeForLogoff() {
    std::lock_guard<std::mutex> guard(m_eventsMutex);
    m_bLogoffEvent = true;
    m_bWakeEvent = true;
    m_eventsChanged.notify_all();
}

bool CHVThread::IsExitRequested() {
    std::lock_guard<std::mutex> guard(m_eventsMutex);
    return m_bExitEvent;
}

int32_t CHVThread::GetSocketHandle() const {
    return m_nSocketHandle.load();
}

CHVThreadServer* CHVThread::GetServer() const {
    return m_manager.GetServer();
}

// Once the handle is -1 the answer is false and the text is left as the caller passed it.
bool CHVThread::GetClientIPAddress(CNBString& text) const {
    if (m_nSocketHandle.load() < 0) {
        return false;
    }
    text = m_strClientAddress;
    return true;
}

// Without a session the project stays empty and the user column describes the client. With no kind
// flag set, "<not logged in>" is used as given, while nullptr yields "<unknown client>".
void CHVThread::GetLogNames(CNBString& project, CNBString& user, const char* noSession) const {
    project.Empty();
    user.Empty();
    if (m_pSession != nullptr) {
        m_pSession->GetLogNames(project, user);
        return;
    }
    const uint32_t flags = GetFlags();
    user.Assign((flags & kThreadFlagClientKinds) != 0 || noSession == nullptr
                    ? ClientKindLogName(flags)
                    : noSession);
}

void CHVThread::WaitForWake() {
    // Bytes read ahead are not the descriptor's to report.
    if (m_pSocket != nullptr && m_pSocket->BytesReadAhead() > 0) {
        // This way out leaves m_bWakeEvent alone, so an exit or logoff raised meanwhile is still
        // there for ThreadMain to see.
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        m_bReadEvent = true;
        return;
    }
    // Must be set before WatchSocket: the report may come at once, and HandleSocketEvent drops it
    // for a thread that is not waiting.
    m_bWaitingForData.store(true);
    m_manager.WatchSocket(m_nSocketHandle.load());
    std::unique_lock<std::mutex> lock(m_eventsMutex);
    // Bounded waits; the wake flag is what ends them.
    while (!m_bWakeEvent) {
        m_eventsChanged.wait_for(lock, std::chrono::seconds(1));
    }
    // Cleared only after the wait. A wake that arrived between WatchSocket and the lock has
    // already set the flag, so the loop is skipped and the wake is not lost.
    m_bWakeEvent = false;
    m_bWaitingForData.store(false);
}

void CHVThread::ThreadMain() {
    m_nSystemThreadId.store(NBCurrentThreadId());
    // The thread lists itself, so the manager can find and count it only once it is running.
    m_manager.Add(this);
    try {
        for (;;) {
            bool logoff = false;
            {
                std::lock_guard<std::mutex> guard(m_eventsMutex);
                if (m_bExitEvent) {
                    break;
                }
                // The flag is taken under the lock but acted on after it, so that other threads
                // can still post events while the logout runs.
                logoff = m_bLogoffEvent;
                m_bLogoffEvent = false;
            }
            if (logoff) {
                LogoutNonWebSession();
            }
            WaitForWake();
            {
                std::lock_guard<std::mutex> guard(m_eventsMutex);
                // Any other wake goes back to the top, where exit and logoff are dealt with; a
                // read event that came along stays set.
                if (m_bExitEvent || m_bLogoffEvent || !m_bReadEvent) {
                    continue;
                }
                m_bReadEvent = false;
            }
            ReadRound();
        }
    } catch (...) {
        // An exception leaving a thread function would end the whole process. Caught here, it
        // costs only this connection, and ExitPath still runs.
        LogUnexpectedError(kLogError, "CHVThread::HVThreadMain");
    }
    ExitPath();
}

// Handles requests until none follows at once, then sorts out how the round ended: an incomplete
// request, a socket error, or simply nothing more to read.
void CHVThread::ReadRound() {
    CNBSocket& socket = *m_pSocket;
    socket.ClearError();
    std::unique_ptr<CNBRequest> request;
    bool readOne = false;
    while (!IsExitRequested()) {
        // Bytes already here, or a next request that comes at once, continue
        // the round; later ones the poll loop brings.
        if (readOne && !AwaitNextRequest()) {
            break;
        }
        if (!socket.ReceiveRequest(request, readOne ? kNextReadTimeout : kFirstReadTimeout,
                                   readOne)) {
            break;
        }
        readOne = true;
        m_nRequestCount.fetch_add(1);
        if (request->GetType() == 1) {
            m_bConnectReceived = true;
        }
        // Type 2 is not handled or answered; it ends the loop through IsExitRequested, and the
        // thread after that.
        if (request->GetType() == 2) {
            RequestExit();
        } else {
            HandleRequest(*request);
            if (GetFlags() & (kThreadFlagWebGateway | kThreadFlagSoapGateway)) {
                m_manager.CountWebRequest();
            }
        }
        // Handled requests are dropped here, so a request still held after the loop is one whose
        // reading began but did not finish.
        request.reset();
    }
    CNBString project;
    CNBString user;
    if (request) {
        if (socket.HasError()) {
            GetLogNames(project, user, "<not logged in>");
            CNBString text;
            text.Assign("Socket error caused incomplete request from [");
            text.Append(m_strClientAddress.GetText());
            text.Append("]: ");
            text.Append(socket.GetErrorText().GetText());
            LogProtocolErrorLine(kLogError, text.GetText(), project.GetText(), user.GetText());
            // The part that did arrive is enough to build an answer on, so the client is told of
            // the error with status 10. The error text is fetched before ClearError, and the error
            // is cleared before the send.
            CNBRequestResponse response(*request);
            response.SetStatus(10);
            response.SetMessageText(socket.GetErrorText().GetText());
            socket.ClearError();
            socket.SendRequest(&response);
        }
        request.reset();
    } else if (socket.HasError()) {
        const int32_t kind = socket.GetErrorKind();
        const bool reading = socket.GetLastActivity() == kSocketActivityReceive;
        // A read that timed out, or a web connection that closed, is an ordinary end of a round.
        // Other errors are logged and left on the socket, where GenerateReportString can show them
        // until the next round clears them.
        if ((reading && kind == kSocketErrorTimeout) ||
            ((GetFlags() & kWebKinds) != 0 && kind == kSocketErrorClosed)) {
            socket.ClearError();
        } else {
            GetLogNames(project, user, "<not logged in>");
            CNBString text;
            text.Format(64, "%s%s]: %llu : ",
                        reading ? "Socket error when reading request from ["
                                : "Socket error while handling request from [",
                        m_strClientAddress.GetText(),
                        static_cast<unsigned long long>(GetSystemThreadId()));
            text.Append(socket.GetErrorText().GetText());
            LogProtocolErrorLine(kLogError, text.GetText(), project.GetText(), user.GetText());
        }
    }
    // Such a session is meant for a single connection, so the thread ends after the round instead
    // of waiting for more.
    if (m_pSession != nullptr &&
        (m_pSession->GetSessionFlags() & kSessionFlagEndsWithConnection) != 0) {
        RequestExit();
    }
    // A peer that has shown no client kind and sent no type 1 request by the end of a round is
    // logged and dropped, so stray connections do not hold a thread.
    if ((GetFlags() & kThreadFlagClientKinds) == 0 && !m_bConnectReceived) {
        CNBString text;
        text.Format(80, "Invalid connection attempt from unknown client at [%s].",
                    m_strClientAddress.GetText());
        LogPeerMessage(kLogUnusualActivity, text.GetText());
        RequestExit();
    }
}

bool CHVThread::AwaitNextRequest() {
    // A client in a conversation sends its next request as soon as it has
    // read the answer; waiting here a moment spares it the poll loop's round
    // trip. One call waits and reads ahead (each system call costs the round
    // trip); bytes read ahead with the last request answer at once, and a
    // close seen meanwhile ends the thread as quietly as the loop would.
    const int32_t got = m_pSocket->AwaitReadAhead(kConversationWaitMs);
    // 0 is the peer's close. A negative result just ends the round, and the thread goes back to
    // waiting for the poll loop.
    if (got == 0) {
        RequestExit();
    }
    return got > 0;
}

// Ends the user's session but not the connection. Web and SOAP sessions are left alone, since they
// are not tied to one thread.
void CHVThread::LogoutNonWebSession() {
    if (m_pSession == nullptr ||
        (m_pSession->GetSessionFlags() & (kSessionFlagWeb | kSessionFlagSoap)) != 0) {
        return;
    }
    CHVThreadSession* session = m_pSession;
    session->HandleNonWebLogout();
    // The session leaves the manager's list before it is deleted, so that a lookup there cannot
    // return a freed object.
    if (CHVThreadSessionMgr* sessions = m_manager.GetSessionMgr()) {
        sessions->RemoveSession(session);
    }
    m_pSession = nullptr;
    delete session;
}

// Unlike ExitPath it deletes the session whatever the client kind, and it neither delists nor
// deletes the thread.
void CHVThread::Cleanup() {
    m_pSocket.reset();
    m_nSocketHandle.store(-1);
    if (CHVThreadSession* session = m_pSession) {
        m_pSession = nullptr;
        session->ReleaseAllLocks();
        if (CHVThreadSessionMgr* sessions = m_manager.GetSessionMgr()) {
            sessions->RemoveSession(session);
        }
        delete session;
    }
}

void CHVThread::ExitPath() {
    // Must come first: the map entry is found by the socket handle, which is about to become -1,
    // and once the socket is closed a new connection may get the same number.
    m_manager.Remove(this);
    m_pSocket.reset();
    m_nSocketHandle.store(-1);
    if (CHVThreadSession* session = m_pSession) {
        m_pSession = nullptr;
        session->ReleaseCacheReadLock();
        session->ClearThread();
        // A session is kept only for a web kind of client, and then only if it is neither bound to
        // its connection nor a report-bug session.
        const bool keep = (GetFlags() & kWebKinds) != 0 &&
                          (session->GetSessionFlags() & kSessionFlagEndsWithConnection) == 0 &&
                          !session->IsReportBugSession();
        if (keep) {
            // A web session outlives its connection; a later one attaches it.
            session->UnlockSessionMutex();
        } else {
            // Delisted before its mutex is released, so that another connection cannot pick up
            // through the manager a session about to be deleted.
            if (CHVThreadSessionMgr* sessions = m_manager.GetSessionMgr()) {
                sessions->RemoveSession(session);
            }
            session->UnlockSessionMutex();
            session->ReleaseAllLocks();
            delete session;
        }
    }
    // No member may be used from here on; ThreadMain returns straight away.
    delete this;
}

CHVThreadMgr::CHVThreadMgr() = default;

CHVThreadMgr::~CHVThreadMgr() = default;

void CHVThreadMgr::WatchSocket(int32_t handle) {
    if (m_watchSocket && handle >= 0) {
        m_watchSocket(handle);
    }
}

void CHVThreadMgr::Add(CHVThread* thread) {
    CNBMutexMgr guard(&m_mutexThreadMgrLock);
    if (!guard.GetLock(kLongLockTimeoutMs)) {
        LogServerMessage(kLogSevereError, "CHVThreadMgr::Add");
        return;
    }
    m_threads.push_back(thread);
    // Assignment replaces an entry left under a reused handle, so the map names the newest thread
    // for it.
    m_bySocket[thread->GetSocketHandle()] = thread;
}

void CHVThreadMgr::Remove(CHVThread* thread) {
    {
        CNBMutexMgr guard(&m_mutexThreadMgrLock);
        if (!guard.GetLock(kLongLockTimeoutMs)) {
            LogServerMessage(kLogSevereError, "CHVThreadMgr::Remove");
            return;
        }
        // Searches from the newest end. A reverse iterator's base lies one element further on, so
        // next(found).base() is the element itself: for the last one, base is end() and the result
        // end() - 1. An abandoned thread is no longer listed, and nothing is erased.
        auto found = std::find(m_threads.rbegin(), m_threads.rend(), thread);
        if (found != m_threads.rend()) {
            m_threads.erase(std::next(found).base());
        }
        ForgetSocketOf(thread);
    }
}

// The comparison matters when a handle was reused: an older thread on its way out must not remove
// the entry of the newer one.
void CHVThreadMgr::ForgetSocketOf(CHVThread* thread) {
    auto entry = m_bySocket.find(thread->GetSocketHandle());
    if (entry != m_bySocket.end() && entry->second == thread) {
        m_bySocket.erase(entry);
    }
}

// The action runs with the manager's lock held, so the thread cannot delist and delete itself
// meanwhile. That also holds up every other user of the list, so actions should be short. An
// unknown handle does nothing.
template <class Action>
void CHVThreadMgr::WithThreadUsingSocket(int32_t handle, const char* place, Action action) {
    try {
        CNBMutexMgr guard(&m_mutexThreadMgrLock);
        if (!guard.GetLock(kLongLockTimeoutMs)) {
            LogServerMessage(kLogSevereError, place);
            return;
        }
        auto entry = m_bySocket.find(handle);
        if (entry != m_bySocket.end()) {
            action(*entry->second);
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError, place);
    }
}

// Only asks the thread to end; it leaves at its next check and cleans up after itself.
void CHVThreadMgr::KillThreadUsingSocket(int32_t handle) {
    WithThreadUsingSocket(handle, "CHVThreadMgr::KIllThreadUsingSocket",
                          [](CHVThread& thread) { thread.RequestExit(); });
}

void CHVThreadMgr::WakeThreadForReadUsingSocket(int32_t handle) {
    WithThreadUsingSocket(handle, "CHVThreadMgr::WakeThreadForReadUsingSocket",
                          [](CHVThread& thread) { thread.WakeForRead(); });
}

// Turns a poll report into a read or an exit. With 40 bytes queued and no hang-up the thread reads
// at once; with a half-closed peer and 40 bytes it still reads them; with no bytes but a readable
// socket, or with POLLHUP or POLLERR, it ends.
void CHVThreadMgr::HandleSocketEvent(int32_t handle, bool hungUp) {
    bool watchAgain = false;
    WithThreadUsingSocket(handle, "CHVThreadMgr::HandleSocketEvent", [&](CHVThread& thread) {
        if (!thread.IsWaitingForData()) {
            return;  // it reads already, or ends
        }
        // A listed thread's socket stays open while the lock is held.
        const int32_t waiting = BytesWaitingOn(handle);
        if (waiting > 0 && !hungUp) {
            thread.WakeForRead();
            return;
        }
        // Whatever else is reported must hold for the socket now: the report
        // may have been for an earlier socket with the same handle.
        pollfd entry{handle, POLLIN | POLLRDHUP, 0};
        // A zero timeout only looks. Nothing to report means that the event was stale, and the
        // thread, which is still waiting, needs its socket watched again.
        if (poll(&entry, 1, 0) <= 0) {
            watchAgain = true;
        } else if (waiting > 0 && (entry.revents & (POLLHUP | POLLERR)) == 0) {
            thread.WakeForRead();
        } else {
            // Readable with nothing to read is the peer's close.
            thread.RequestExit();
        }
    });
    // Done after the helper has released the manager's lock, so the watch callback does not run
    // under it.
    if (watchAgain) {
        WatchSocket(handle);
    }
}

// Finds the newest thread that holds the session. The session is flagged before the wake, so the
// thread already sees the request when it acts; an unknown id does nothing.
void CHVThreadMgr::LogoffSessionThread(int32_t sessionId) {
    try {
        CNBMutexMgr guard(&m_mutexThreadMgrLock);
        if (!guard.GetLock(kLongLockTimeoutMs)) {
            return;
        }
        for (auto it = m_threads.rbegin(); it != m_threads.rend(); ++it) {
            CHVThreadSession* session = (*it)->GetSession();
            if (session != nullptr && session->GetSessionId() == sessionId) {
                session->SetSessionFlags(session->GetSessionFlags() | kSessionFlagLogoffRequested);
                (*it)->WakeForLogoff();
                return;
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVThreadMgr::LogoffSessionThread");
    }
}

// False also covers a lock timeout, so it does not prove that the thread is gone.
bool CHVThreadMgr::FindThreadUsingThreadID(uint64_t threadId) {
    try {
        CNBMutexMgr guard(&m_mutexThreadMgrLock);
        if (!guard.GetLock(kFindLockTimeoutMs)) {
            LogServerMessage(kLogError, "CHVThreadMgr::FindThreadUsingThreadID");
            return false;
        }
        for (auto it = m_threads.rbegin(); it != m_threads.rend(); ++it) {
            if ((*it)->GetSystemThreadId() == threadId) {
                return true;
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVThreadMgr::FindThreadUsingThreadID");
    }
    return false;
}

// -1 on a lock timeout keeps "unknown" apart from 0, which KillAllThreads takes as everyone having
// ended.
int32_t CHVThreadMgr::GetThreadCount() {
    CNBMutexMgr guard(&m_mutexThreadMgrLock);
    if (!guard.GetLock(kLongLockTimeoutMs)) {
        return -1;
    }
    return static_cast<int32_t>(m_threads.size());
}

// Asks all threads to end, gives them time, then cuts off the rest. The lock is released between
// the steps because each thread needs it in Remove to leave the list.
void CHVThreadMgr::KillAllThreads() {
    try {
        size_t count = 0;
        {
            CNBMutexMgr guard(&m_mutexThreadMgrLock);
            if (!guard.GetLock(kLongLockTimeoutMs)) {
                LogServerMessage(kLogSevereError, "CHVThreadMgr::KillAllThreads");
                return;
            }
            count = m_threads.size();
            for (CHVThread* thread : m_threads) {
                thread->RequestExit();
            }
        }
        // Up to m_nKillAllPolls looks, half a second apart: 10 polls would wait about 5 s. An
        // empty list skips the wait.
        for (int32_t poll = 0; count > 0 && poll < m_nKillAllPolls; ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (GetThreadCount() == 0) {
                return;
            }
        }
        if (count == 0) {
            return;
        }
        // Whatever is left is stuck in a request: its socket goes, and it is
        // left to end by itself.
        CNBMutexMgr guard(&m_mutexThreadMgrLock);
        if (!guard.GetLock(kLongLockTimeoutMs)) {
            return;
        }
        for (CHVThread* thread : m_threads) {
            CNBString text;
            text.Format(96, "ThreadMgr abandoned thread %llu, which did not end at shutdown.",
                        static_cast<unsigned long long>(thread->GetSystemThreadId()));
            LogServerMessage(kLogUnusualActivity, text.GetText());
            thread->ForceTerminate();
        }
        // The abandoned threads still delete themselves later; their Remove then finds no entry
        // and changes nothing.
        m_threads.clear();
        m_bySocket.clear();
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVThreadMgr::KillAllThreads");
    }
}

void CHVThreadMgr::KillInactiveThreads() {
    try {
        CNBMutexMgr guard(&m_mutexThreadMgrLock);
        if (!guard.GetLock(kInactiveLockTimeoutMs)) {
            return;
        }
        const auto now = m_clock ? m_clock() : std::chrono::steady_clock::now();
        // Counts down so that erasing element i moves only elements already visited. With three
        // threads i runs 2, 1, 0; with none the body is skipped.
        for (size_t i = m_threads.size(); i-- > 0;) {
            CHVThread* thread = m_threads[i];
            CNBSocket* socket = thread->GetSocket();
            if (socket == nullptr) {
                continue;
            }
            const auto idle = std::chrono::duration_cast<std::chrono::seconds>(
                                  now - socket->GetLastActivityTime())
                                  .count();
            CNBString address;
            thread->GetClientIPAddress(address);
            // Two stages: past kAbandonSeconds the thread is taken off the list and its socket
            // shut down, otherwise past kAskToEndSeconds it is asked to end and stays listed until
            // it does.
            if (idle > kAbandonSeconds || idle > kAskToEndSeconds) {
                const bool abandon = idle > kAbandonSeconds;
                CNBString project;
                CNBString user;
                thread->GetLogNames(project, user, abandon ? "<no user session>" : nullptr);
                CNBString text;
                text.Format(128,
                            abandon ? "ThreadMgr removed a non-responding thread %llu for client "
                                      "at [%s].\n"
                                    : "ThreadMgr attempted to kill an inactive thread %llu for "
                                      "client at [%s].\n",
                            static_cast<unsigned long long>(thread->GetSystemThreadId()),
                            address.GetText());
                LogServerMessage(kLogUnusualActivity, text.GetText(), 0, project.GetText(),
                                 user.GetText());
                if (abandon) {
                    m_threads.erase(m_threads.begin() + static_cast<std::ptrdiff_t>(i));
                    // Has to be done here as well as the erase above, or the map would go on
                    // handing out a thread the list no longer holds.
                    ForgetSocketOf(thread);
                    thread->ForceTerminate();
                } else {
                    thread->RequestExit();
                }
            } else if (thread->IsWaitingForData() &&
                       BytesWaitingOn(thread->GetSocketHandle()) > 0) {
                // A read event may have been lost.
                thread->WakeForRead();
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CHVThreadMgr::KillInactiveThreads");
    }
}

void CHVThreadMgr::GenerateReportString(CNBString& text) {
    try {
        CNBMutexMgr guard(&m_mutexThreadMgrLock);
        // On a timeout the report still appears, with a count of 0 and a line saying why, so a
        // stuck lock does not block whoever asks for it.
        const bool locked = guard.GetLock(kReportLockTimeoutMs);
        text.Format(96, "Number of threads: %d    Web Requests: %ld\r\n",
                    locked ? static_cast<int>(m_threads.size()) : 0,
                    static_cast<long>(m_nWebRequests.load()));
        if (!locked) {
            text.Append("\r\nTimeout getting m_mutexThreadMgrLock lock");
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        for (CHVThread* thread : m_threads) {
            CNBString address;
            thread->GetClientIPAddress(address);
            CNBString line;
            line.Format(128, " Socket: %d [%s] Thread: %llu ", thread->GetSocketHandle(),
                        address.GetText(),
                        static_cast<unsigned long long>(thread->GetSystemThreadId()));
            text.Append(line.GetText());
            CNBSocket* socket = thread->GetSocket();
            if (socket != nullptr && socket->HasError()) {
                text.Append(socket->GetErrorText().GetText());
            }
            line.Format(32, " Rqsts[%ld] ", static_cast<long>(thread->GetRequestCount()));
            text.Append(line.GetText());
            if (CHVThreadSession* session = thread->GetSession()) {
                // The id passes through uint32_t first so that a negative one is not widened with
                // sign bits: -1 prints as 0xffffffff.
                line.Format(
                    32, " Session [0x%lx] ",
                    static_cast<unsigned long>(static_cast<uint32_t>(session->GetSessionId())));
                text.Append(line.GetText());
            }
            if (thread->GetFlags() & kThreadFlagBusy) {
                const double seconds =
                    std::chrono::duration<double>(now - thread->GetRequestStart()).count();
                line.Format(64, " Busy [%d : %f secs] ", thread->GetCurrentRequestType(), seconds);
                text.Append(line.GetText());
            }
            // The count comes from the descriptor, so -1 marks a socket already closed or failing,
            // while a positive number on an idle thread hints at a missed read event.
            const int32_t waiting = BytesWaitingOn(thread->GetSocketHandle());
            if (waiting < 0) {
                text.Append(" Socket Error!\r\n");
            } else {
                line.Format(32, " Bfrd: %d\r\n", waiting);
                text.Append(line.GetText());
            }
        }
    } catch (...) {
        text.Append("Exception  encountered in CHVThreadMgr::GenerateReportString\n");
    }
}
