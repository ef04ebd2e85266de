/*
 * A forked child runs an accept loop, and the parent keeps just the pid and port. Each accepted
 * socket gets a detached thread running the caller's handler: either the message dispatcher, which
 * reads requests through a factory and answers them by type, or the raw byte mover. One atomic
 * flag, set by SIGTERM, links everything in the child: the accept loop, the input wait and the raw
 * mover poll it at least about every tick. Stopping then shuts down the tracked sockets and waits
 * for the live-thread count to reach zero, which decides the exit code that the parent's Stop
 * reports.
 */
#include "tests/support/wire_test_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/sync/mutex_mgr.h"
#include "common/wire/connect_messages.h"
#include "common/wire/crypt.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often waiting threads look at the stop flag.
constexpr int kTickMs = 100;
// Longest wait for the mutex that guards the set of tracked handles.
constexpr int32_t kLockMs = 5000;
// Seconds a connection may stall inside one message.
constexpr int32_t kRequestTimeout = 30;
// Measured from the last byte moved, not from the start of a message, so a slow but steady
// transfer is not cut off.
constexpr auto kRawStallBound = std::chrono::seconds(30);
// Must stay below kChildExitBound: the child needs up to 3 s to drain, and the parent sends
// SIGKILL after 5 s.
constexpr auto kDrainBound = std::chrono::seconds(3);
// Longer than the child's drain, so a clean exit is seen as one.
constexpr auto kChildExitBound = std::chrono::seconds(5);
// Caps the receive buffer of a raw connection; longer requests are read through it in pieces.
constexpr size_t kRawChunkBytes = 256 * 1024;

// Set by SIGTERM in the child; the only state the handler touches.
std::atomic<bool> g_bStopping{false};
// A signal handler may only touch atomics that are lock-free; one with a hidden lock could
// deadlock against the thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) {
    g_bStopping.store(true);
}

// The connections a child serves, so that stopping can shut them down and
// wait for their threads.
class CNBChildConnections {
public:
    // Takes ownership of the connection. If its handle cannot be tracked, it is dropped unserved,
    // because ShutDownAll could not wake its thread later.
    void Spawn(std::unique_ptr<CNBSocket> connection, const CNBForkedServer::Handler& handler) {
        // Read before the move below, which leaves connection empty.
        const int handle = connection->GetHandle();
        if (!Track(handle, true)) {
            return;
        }
        // Counted before the thread exists, so WaitDrained cannot see zero while a new thread is
        // still starting. The catch block takes the count back if no thread could be created.
        ++m_nLive;
        try {
            // The handler is captured by reference, which holds because RunChild, whose argument
            // it is, ends in _exit and never returns. The socket moves into the closure, and
            // mutable lets the body reset it.
            std::thread([this, handle, &handler, owned = std::move(connection)]() mutable {
                Serve(*owned, handler);
                // Untracked before the close, so a reused number is never shut down.
                Track(handle, false);
                owned.reset();
                // Last step of the thread: once the count reaches zero, the sockets are closed and
                // no thread still needs this object.
                --m_nLive;
            }).detach();
        } catch (const std::system_error&) {
            Track(handle, false);
            --m_nLive;
        }
    }

    // Wakes every connection thread out of its receive or send.
    void ShutDownAll() {
        CNBMutexMgr guard(&m_mutex);
        if (!guard.GetLock(kLockMs)) {
            return;
        }
        for (int handle : m_handles) {
            ::shutdown(handle, SHUT_RDWR);
        }
    }

    // Polls the live count, since detached threads cannot be joined. Returns false if some thread
    // is still running at the deadline, which becomes exit code 1.
    bool WaitDrained(Clock::duration bound) const {
        const Clock::time_point deadline = Clock::now() + bound;
        while (m_nLive.load() > 0) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    // An exception leaving a thread's function would call std::terminate and end the whole child
    // with its other connections, so it is logged here and only this connection ends.
    static void Serve(CNBSocket& connection, const CNBForkedServer::Handler& handler) {
        try {
            handler(connection);
        } catch (...) {
            LogUnexpectedError(kLogError, "the test server's connection thread");
        }
    }

    // Adds or removes a handle under the lock; false means the lock was not obtained and the set
    // is unchanged.
    bool Track(int handle, bool on) {
        CNBMutexMgr guard(&m_mutex);
        if (!guard.GetLock(kLockMs)) {
            return false;
        }
        if (on) {
            m_handles.insert(handle);
        } else {
            m_handles.erase(handle);
        }
        return true;
    }

    CNBMutex m_mutex;
    std::set<int> m_handles;
    std::atomic<int32_t> m_nLive{0};
};

// The parent's descriptors (other servers' clients above all) must not stay
// open in the child: a client's close would never reach its server.
void CloseInheritedHandles(int keep) {
    // With keep at 7 this closes 3 to 6 and the call below closes 8 upwards. With keep at 3 the
    // first range would be empty, hence the test. Descriptors 0 to 2 stay open for standard input
    // and output.
    if (keep > 3) {
        ::close_range(3, static_cast<unsigned>(keep - 1), 0);
    }
    ::close_range(static_cast<unsigned>(keep + 1), ~0u, 0);
}

[[noreturn]] void RunChild(CNBSocket& listener, const CNBForkedServer::Handler& handler,
                           pid_t parent) {
    // The flag and signal settings are the child's own after the fork, so nothing here affects the
    // parent.
    g_bStopping.store(false);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a socket the peer has closed then fails with an error instead of killing the
    // child.
    signal(SIGPIPE, SIG_IGN);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that ends after prctl; one that ended earlier has
    // already been replaced as this process's parent, so the pid differs.
    if (::getppid() != parent) {
        _exit(0);  // the parent ended before the signal was armed
    }
    CloseInheritedHandles(listener.GetHandle());

    // Static: detached threads may still run while _exit tears the process down.
    static CNBChildConnections connections;
    while (!g_bStopping.load()) {
        pollfd entry{listener.GetHandle(), POLLIN, 0};
        // Covers both a tick without a connection and a poll interrupted by a signal; either way
        // the loop looks at the stop flag again.
        if (::poll(&entry, 1, kTickMs) <= 0) {
            continue;
        }
        auto connection = std::make_unique<CNBSocket>();
        if (listener.Accept(*connection)) {
            connections.Spawn(std::move(connection), handler);
        }
    }
    // Accepting ends before the shutdown, so no connection can be added after ShutDownAll has gone
    // through the set.
    listener.Close();
    connections.ShutDownAll();
    // _exit: the parent's atexit handlers and static objects are not ours to run.
    _exit(connections.WaitDrained(kDrainBound) ? 0 : 1);
}

// True once bytes or the peer's close wait on the handle; false when the
// server stops or the handle fails.
bool AwaitInput(int handle) {
    while (!g_bStopping.load()) {
        pollfd entry{handle, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kTickMs);
        // A hang-up or socket error also counts as ready, so the receive that follows is what
        // reports it.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

// The child exits; status is -1 when it was reaped elsewhere.
bool WaitForChild(pid_t pid, Clock::duration bound, int& status) {
    const Clock::time_point deadline = Clock::now() + bound;
    for (;;) {
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid) {
            return true;
        }
        // Typically ECHILD: the process is no longer ours to wait for. The status of -1 does not
        // read as a normal exit, so Stop returns false.
        if (reaped < 0 && errno != EINTR) {
            status = -1;
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The dispatcher -------------------------------------------------------------

void DeleteReceivedFile(CNBRequest* message) {
    // The cast yields null for a null message as well as for other types, so callers may pass
    // whatever a failed receive left behind.
    auto* transfer = dynamic_cast<CNBRequestFileTransfer*>(message);
    if (transfer != nullptr && transfer->GetTransfer().GetFile() != nullptr) {
        transfer->GetTransfer().GetFile()->Delete();
    }
}

// Returns false whether or not the send worked, so callers can return it directly to end the
// connection.
bool Refuse(CNBSocket& connection, CNBRequestConnectResp& response, const char* text) {
    response.SetStatus(kTestStatusConnectRefused);
    response.SetMessageText(text);
    connection.SendRequest(&response);
    return false;
}

// Unlike a refusal, this keeps the connection open as long as the answer could be sent.
bool AnswerUnknown(CNBSocket& connection, const CNBRequest& request) {
    CNBRequestResponse response(request);
    response.SetStatus(kTestStatusUnknownType);
    response.SetMessageText("Unable to process the request because its type is unknown.");
    return connection.SendRequest(&response);
}

// False when the connection is to close: a refused connect closes it.
bool AnswerConnect(CNBSocket& connection, CNBRequest& message, const NBTestServerOptions& options) {
    auto* request = dynamic_cast<CNBRequestConnect*>(&message);
    if (request == nullptr) {
        return AnswerUnknown(connection, message);
    }
    CNBRequestConnectResp response(*request);
    // The code sent is compared with the code that its own client kind maps back to; a difference
    // is refused before any key exchange.
    if (request->GetClientKindCode() != GetClientKindCode(request->GetClientKind())) {
        return Refuse(connection, response, kTestWrongLevelText);
    }
    if (options.m_bEncrypt) {
        // Zero stands for a failed exchange, so it is never sent back as a value.
        const int32_t value = connection.ExchangeCipherValue(request->GetKeyExchangeValue());
        if (value == 0) {
            return Refuse(connection, response, kTestKeyExchangeText);
        }
        // The value goes back even on a refusal, so the client can unwrap its text.
        response.SetKeyExchangeValue(value);
        if (!MakeRandomKey(response.GetEnclosedBlock(), kCipherSessionKeyBits)) {
            response.GetEnclosedBlock().Free();
            return Refuse(connection, response,
                          "Unable to connect because no session key could be made.");
        }
    }
    return connection.SendRequest(&response);
}

// Sends a progress message, then the file back.
bool AnswerFileEcho(CNBSocket& connection, CNBRequest& message) {
    auto* request = dynamic_cast<CNBRequestFileTransfer*>(&message);
    if (request == nullptr) {
        return AnswerUnknown(connection, message);
    }
    CNBFileTransferData& received = request->GetTransfer();
    CNBRequestStatusResponse progress(*request);
    progress.SetMessageText(kTestEchoProgressText);
    CNBRequestFileTransferResponse response(*request);
    response.GetTransfer().GetCaption() = received.GetCaption();
    if (received.GetFile() != nullptr) {
        // The response refers to the received file itself, so the file may be deleted only after
        // the response has been sent. The deletion below also runs when a send fails.
        response.GetTransfer().SetFile(received.GetFile(), false);
    }
    // Validate sizes the file section from the file on disk.
    const bool sent = connection.SendRequest(&progress) && response.Validate() &&
                      connection.SendRequest(&response);
    DeleteReceivedFile(request);
    return sent;
}

bool AnswerFileUpload(CNBSocket& connection, CNBRequest& message) {
    auto* request = dynamic_cast<CNBRequestFileTransfer*>(&message);
    if (request == nullptr) {
        return AnswerUnknown(connection, message);
    }
    CNBRequestResponse response(*request);
    CNBString text;
    text.Format(48, "Received %d bytes.", request->GetTransfer().GetByteCount());
    response.SetMessageText(text.GetText());
    // Deleted before the answer goes out, so a client that has its answer knows the received file
    // has been dealt with.
    DeleteReceivedFile(request);
    return connection.SendRequest(&response);
}

// The result tells NBServeRequests whether to go on: false after a disconnect, a refused connect
// or a failed send.
bool Answer(CNBSocket& connection, CNBRequest& message, const NBTestServerOptions& options) {
    if (message.HasFlag(kMsgFlagResponse)) {
        return true;  // nothing answers a response
    }
    switch (message.GetType()) {
        case kMsgTypeConnect:
            return AnswerConnect(connection, message, options);
        case kMsgTypeDisconnect:
            return false;
        case kMsgTypeHandshake: {
            CNBRequestResponse response(message);
            return connection.SendRequest(&response);
        }
        case kMsgTypeGetAboutText: {
            CNBRequestGetAboutTextResp response(message);
            response.GetAboutText() = options.m_strAboutText.c_str();
            return connection.SendRequest(&response);
        }
        case kTestMsgTypeFileEcho:
            return AnswerFileEcho(connection, message);
        case kTestMsgTypeFileUpload:
            return AnswerFileUpload(connection, message);
        default:
            return AnswerUnknown(connection, message);
    }
}

// A damaged frame leaves the stream usable (the next receive resynchronises);
// a closed, failed or stalled one does not.
bool IsFatalReceiveError(int32_t kind) {
    return kind == kSocketErrorClosed || kind == kSocketErrorWinsock || kind == kSocketErrorTimeout;
}

// The temporary folder is set before the first receive, since a file can arrive with any request.
// The lambda may capture by reference because NBServeRequests runs it only before returning.
void ServeWireConnection(CNBSocket& connection, const NBTestServerOptions& options,
                         const CNBMessageFactory& factory) {
    if (!options.m_strTempFolder.empty()) {
        connection.SetTempFolder(options.m_strTempFolder.c_str());
    }
    NBServeRequests(connection, factory,
                    [&](CNBRequest& message) { return Answer(connection, message, options); });
}

// Moves n bytes in one direction through a block that is reused from its start. With n at 600 KiB
// and a 256 KiB block, the calls ask for 256, 256 and 88 KiB if each moves all it is asked to. The
// block must not be empty: a zero-length call would return 0 and look like a close.
bool RawMove(int handle, std::vector<uint8_t>& block, int64_t n, bool sending) {
    Clock::time_point deadline = Clock::now() + kRawStallBound;
    while (n > 0) {
        if (g_bStopping.load() || Clock::now() >= deadline) {
            return false;
        }
        const size_t want = static_cast<size_t>(std::min<int64_t>(n, block.size()));
        const ssize_t moved = sending ? ::send(handle, block.data(), want, MSG_NOSIGNAL)
                                      : ::recv(handle, block.data(), want, 0);
        if (moved > 0) {
            n -= moved;
            deadline = Clock::now() + kRawStallBound;
        } else if (moved == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return false;
        }
    }
    return true;
}

void ServeRawConnection(CNBSocket& connection, int64_t requestBytes, int32_t responseBytes) {
    const int handle = connection.GetHandle();
    // Blocking calls, one per message as a plain server makes them, woken
    // every tick to look at the stop flag.
    connection.SetBlocking(true);
    // The microseconds field must stay below one million, so kTickMs has to stay under 1000; 100
    // gives 100000.
    timeval tick{0, kTickMs * 1000};
    ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &tick, sizeof tick);
    // A 10-byte request gets a 10-byte buffer, a 1 MiB request the 256 KiB cap. The contents are
    // overwritten and never looked at.
    std::vector<uint8_t> scratch(
        std::min<size_t>(static_cast<size_t>(requestBytes), kRawChunkBytes));
    // Full size and zero-filled, so one send call can take the whole response.
    std::vector<uint8_t> reply(static_cast<size_t>(responseBytes));
    // The conditions do all the work: one full request, then one full response, until either move
    // fails.
    while (RawMove(handle, scratch, requestBytes, false) &&
           RawMove(handle, reply, responseBytes, true)) {
    }
}

}  // namespace

void RegisterTestWireMessages(CNBMessageFactory& factory) {
    RegisterConnectionMessages(factory);
    factory.RegisterResponse(
        kMsgTypeHandshake, [] { return std::make_unique<CNBRequestResponse>(kMsgTypeHandshake); });
    // The type is captured by value because the factory calls the lambda after the loop variable
    // is gone.
    for (int16_t type : {kTestMsgTypeFileEcho, kTestMsgTypeFileUpload}) {
        factory.RegisterRequest(type,
                                [type] { return std::make_unique<CNBRequestFileTransfer>(type); });
    }
    factory.RegisterResponse(kTestMsgTypeFileEcho, [] {
        return std::make_unique<CNBRequestFileTransferResponse>(kTestMsgTypeFileEcho);
    });
    factory.RegisterResponse(kTestMsgTypeFileUpload, [] {
        return std::make_unique<CNBRequestResponse>(kTestMsgTypeFileUpload);
    });
}

// The factory is held by address, so it must outlive the connection's use of it.
void NBServeRequests(CNBSocket& connection, const CNBMessageFactory& factory,
                     const NBRequestHandler& answer) {
    connection.SetMessageFactory(&factory);
    // Idle time between messages is spent here, where the stop flag is seen; the receive timeout
    // therefore matters only once input has arrived.
    while (AwaitInput(connection.GetHandle())) {
        std::unique_ptr<CNBRequest> message;
        if (!connection.ReceiveRequest(message, kRequestTimeout, true) || message == nullptr) {
            // A receive that fails late may already have stored a file, which no handler would get
            // to delete.
            DeleteReceivedFile(message.get());
            if (!connection.IsOpen() || IsFatalReceiveError(connection.GetErrorKind())) {
                return;
            }
            continue;
        }
        if (!answer(*message)) {
            return;
        }
    }
}

bool CNBForkedServer::Start(Handler handler) {
    if (IsRunning()) {
        return false;
    }
    CNBSocket listener;
    // Port 0 lets the system choose a free port, which is read back below.
    if (!listener.Create(0, SOCK_STREAM, 0, "127.0.0.1") || !listener.Listen()) {
        return false;
    }
    // Benchmarks open 64 connections at once; a backlog of five would drop
    // connection attempts and hold them for a second's retransmission.
    ::listen(listener.GetHandle(), SOMAXCONN);
    const int32_t port = listener.GetLocalPort();
    if (port == 0) {
        return false;
    }
    // Taken before the fork so the child can tell whether its parent is still the same process.
    const pid_t parent = ::getpid();
    // Buffered output would otherwise be written by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        // Does not return, so everything below runs in the parent alone.
        RunChild(listener, handler, parent);
    }
    // The child holds its own copy. If this one stayed open, the port would keep accepting
    // connections into its queue after the child had gone. Clients may connect at once, as the
    // socket was already listening before the fork.
    listener.Close();
    m_nPid = pid;
    m_nPort = port;
    return true;
}

// May be called repeatedly: the pid is cleared before the wait, so a later call, such as the
// destructor's, finds nothing to stop and returns true.
bool CNBForkedServer::Stop() {
    if (m_nPid <= 0) {
        return true;
    }
    const pid_t pid = m_nPid;
    m_nPid = -1;
    m_nPort = 0;
    ::kill(pid, SIGTERM);
    int status = -1;
    if (WaitForChild(pid, kChildExitBound, status)) {
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::kill(pid, SIGKILL);
    // Reaps the killed child so that it does not remain a zombie; the result is false regardless,
    // as the exit was not a clean one.
    WaitForChild(pid, kChildExitBound, status);
    return false;
}

bool CNBTestWireServer::Start(const NBTestServerOptions& options) {
    auto factory = std::make_shared<CNBMessageFactory>();
    RegisterTestWireMessages(*factory);
    // Options and factory are captured by value, so the handler does not depend on the caller's
    // objects. The connection threads share the one factory, which is filled before the fork.
    return m_server.Start([options, factory](CNBSocket& connection) {
        ServeWireConnection(connection, options, *factory);
    });
}

bool CNBTestRawServer::Start(int64_t requestBytes, int32_t responseBytes) {
    // Zero bytes would give RawMove nothing to do, and the serving loop would spin without ever
    // touching the socket.
    if (requestBytes <= 0 || responseBytes <= 0) {
        return false;
    }
    return m_server.Start([requestBytes, responseBytes](CNBSocket& connection) {
        ServeRawConnection(connection, requestBytes, responseBytes);
    });
}
