// Connection threads over real loopback connections, with a test
// dispatcher and test sessions standing in for the request handling.

#include "serverbase/app/hv_thread.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "serverbase/app/peer_log_limiter_test_support.h"
#include "tests/support/frame_bytes.h"

namespace nb_hv_thread_test {

// Built once, on the first call, and kept to the end of the program, so the pointer handed to the
// sockets stays good for as long as they live. A handshake reply is registered as a plain
// CNBRequestResponse because that is the class the dispatcher below answers with.
const CNBMessageFactory& ThreadTestFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterConnectionMessages(made);
        made.RegisterResponse<CNBRequestResponse>(kMsgTypeHandshake);
        return made;
    }();
    return factory;
}

// Connect sets the desktop-client flag; everything else is answered plainly.
class CTestDispatchThread : public CHVThread {
public:
    using CHVThread::CHVThread;
    // No session is made here; a test that needs one passes it to Connect.
    CHVThreadSession* CreateUserSession() override { return nullptr; }
    CHVThreadSession* CreateAdminSession() override { return nullptr; }
    CHVThreadSession* CreateServerSession() override { return nullptr; }
    // Runs on the connection's own thread. The response is built from the request, and the tests
    // rely on that to match answers by sequence: a request numbered 71 must come back as 71. On a
    // connect the flag is set before the answer goes out, so a client that holds the answer knows
    // the flag is in place.
    void HandleRequest(CNBRequest& request) override {
        std::unique_ptr<CNBRequestResponse> response;
        if (request.GetType() == kMsgTypeConnect) {
            SetFlagBits(kThreadFlagWindowsClient, true);
            response = std::make_unique<CNBRequestConnectResp>(request);
        } else {
            response = std::make_unique<CNBRequestResponse>(request);
        }
        response->Validate();
        GetSocket()->SendRequest(response.get());
    }
};

// Counts what the connection threads do to a session. The counters are atomic because those
// threads raise them while the test thread polls, and they live outside the session because its
// destructor still writes to one of them.
struct SSessionEvents {
    std::atomic<int32_t> unlocked{0};
    std::atomic<int32_t> locksReleased{0};
    std::atomic<int32_t> loggedOut{0};
    std::atomic<int32_t> deleted{0};
    std::atomic<int32_t> removed{0};
};

class CTestSession : public CHVThreadSession {
public:
    CTestSession(SSessionEvents& events, uint32_t flags) : m_events(events), m_nFlags(flags) {}
    // Counts a deletion by the test itself as well, so a test that deletes its own session has to
    // reset the counter before it goes on counting.
    ~CTestSession() override { ++m_events.deleted; }
    // The id by which the logoff test finds this session.
    int32_t GetSessionId() const override { return 41; }
    uint32_t GetSessionFlags() const override { return m_nFlags; }
    void SetSessionFlags(uint32_t flags) override { m_nFlags = flags; }
    void ReleaseAllLocks() override { ++m_events.locksReleased; }
    void HandleNonWebLogout() override { ++m_events.loggedOut; }
    void ReleaseCacheReadLock() override {}
    void ClearThread() override {}
    void UnlockSessionMutex() override { ++m_events.unlocked; }
    bool IsReportBugSession() const override { return false; }
    void GetLogNames(CNBString& project, CNBString& user) const override {
        project.Assign("Proj");
        user.Assign("alee");
    }

private:
    SSessionEvents& m_events;
    uint32_t m_nFlags;
};

// RemoveSession counts the call and deletes nothing, so a deletion seen by the desktop tests has
// to come from the connection thread's side.
class CTestSessionMgr : public CHVThreadSessionMgr {
public:
    explicit CTestSessionMgr(SSessionEvents& events) : m_events(events) {}
    void RemoveSession(CHVThreadSession*) override { ++m_events.removed; }
    SSessionEvents& m_events;
};

// Runs the listener, the client ends and the thread manager in one process. Connect makes both
// ends of a connection and waits until the manager counts the new thread; m_nStarted holds the
// count expected so far.
class HVThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, which Connect reads back from the listener,
        // so parallel test runs do not collide.
        ASSERT_TRUE(m_listener.Create(0, SOCK_STREAM, 0, "127.0.0.1"));
        ASSERT_TRUE(m_listener.Listen());
        m_manager.SetSessionMgr(&m_sessions);
    }
    void TearDown() override {
        // Runs after a failed assertion too, and ends the threads a test left behind while the
        // counters and the session manager they use still exist.
        m_manager.KillAllThreads();
        m_listener.Close();
    }

    // A started thread and the client end of its connection.
    CTestDispatchThread* Connect(std::unique_ptr<CNBSocket>& client,
                                 CHVThreadSession* session = nullptr, uint32_t flags = 0) {
        client = std::make_unique<CNBSocket>(&ThreadTestFactory());
        // Open can finish before Accept is called, because the system completes the connection in
        // the listener's queue. That lets one test thread play both ends without blocking itself.
        EXPECT_TRUE(client->Open("127.0.0.1", m_listener.GetLocalPort()));
        auto accepted = std::make_unique<CNBSocket>(&ThreadTestFactory());
        EXPECT_TRUE(m_listener.Accept(*accepted));
        auto thread = std::make_unique<CTestDispatchThread>(m_manager);
        // Session and flags go in before Start, so the new thread finds them in its first round
        // and nothing is changed under it.
        thread->SetSession(session);
        thread->SetFlagBits(flags, true);
        EXPECT_TRUE(thread->Start(std::move(accepted)));
        // Works with the reset in WaitForThreads: a second Connect waits for 2 threads, but a
        // Connect that follows WaitForThreads(0) waits for 1.
        WaitForThreads(++m_nStarted);
        // The fixture gives up ownership and deletes nothing later. The returned pointer is good
        // just as long as the thread runs, so a test must not use it once the connection may have
        // ended.
        return thread.release();
    }
    // Connected and past the connect exchange as a desktop client; null
    // (with the failure recorded) when the exchange failed.
    CTestDispatchThread* ConnectDesktopClient(std::unique_ptr<CNBSocket>& client) {
        CTestDispatchThread* thread = Connect(client);
        CNBRequestConnect connect;
        connect.SetClientKind(1);
        Send(*client, connect, thread);
        std::unique_ptr<CNBRequest> answer;
        // Receiving the answer is also the proof that the dispatcher has set the desktop flag,
        // since it does so before sending.
        EXPECT_TRUE(client->ReceiveRequest(answer, 5, false));
        return answer ? thread : nullptr;
    }
    // Naps up to 5000 times for a millisecond, so about five seconds at the least before it gives
    // up. It reports nothing on a timeout; the caller's own check of the counter does. It stops at
    // count or above, which leaves a counter that went too far for that check to catch.
    static void WaitForEvent(const std::atomic<int32_t>& counter, int32_t count) {
        for (int i = 0; i < 5000 && counter.load() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void WaitForThreads(int32_t count) {
        // Compares for equality, not for a minimum, because tests wait for the count to fall as
        // well as to rise.
        for (int i = 0; i < 5000 && m_manager.GetThreadCount() != count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failure here leaves this helper but not the calling test, and m_nStarted then keeps
        // its old value.
        ASSERT_EQ(m_manager.GetThreadCount(), count);
        // Later Connect calls count on from the number of threads that are really left.
        m_nStarted = count;
    }
    // A thread still in its round reads the request itself and may have
    // ended before the wake: the wake goes by the handle.
    void Send(CNBSocket& client, CNBRequest& request, CTestDispatchThread* thread) {
        const int32_t handle = thread->GetSocketHandle();
        request.Validate();
        ASSERT_TRUE(client.SendRequest(&request));
        m_manager.WakeThreadForReadUsingSocket(handle);
    }

    CNBSocket m_listener;
    SSessionEvents m_events;
    CTestSessionMgr m_sessions{m_events};
    nb_peer_log_test::EveryPeerLineWritten m_everyPeerLine;
    // Declared after the counters, the session manager and the log helper, so it is destroyed
    // before them. m_sessions in turn follows m_events because it binds a reference to it.
    CHVThreadMgr m_manager;
    int32_t m_nStarted = 0;
};

bool ThreadLogHasLine(const std::vector<std::string>& lines, const std::string& text) {
    // Looks for the text anywhere in a line, so whatever a log line carries before or after it
    // does not matter.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

}  // namespace nb_hv_thread_test

using namespace nb_hv_thread_test;

TEST_F(HVThreadTest, JunkInsteadOfAConnectIsLoggedAndEndsTheConnection) {
    nb_log_test::LogCapture log;
    std::unique_ptr<CNBSocket> client;
    CTestDispatchThread* thread = Connect(client);
    const char junk[] = "GET / HTTP/1.0\r\n\r\nxxxx";
    // The array holds 23 bytes with its terminating zero; the 22 before it are sent.
    ASSERT_EQ(client->Send(junk, sizeof junk - 1, 0), static_cast<int64_t>(sizeof junk - 1));
    m_manager.WakeThreadForReadUsingSocket(thread->GetSocketHandle());
    WaitForThreads(0);
    EXPECT_TRUE(ThreadLogHasLine(
        log.Lines(), "4 Invalid connection attempt from unknown client at [127.0.0.1]."));
}

TEST_F(HVThreadTest, ConnectIsAnsweredAndDisconnectEndsTheThreadQuietly) {
    nb_log_test::LogCapture log;
    std::unique_ptr<CNBSocket> client;
    CTestDispatchThread* thread = Connect(client);
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    Send(*client, connect, thread);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(client->ReceiveRequest(answer, 5, false));
    EXPECT_EQ(answer->GetType(), kMsgTypeConnect);
    // Read while the connection is still up; after the disconnect below the thread may be gone.
    EXPECT_EQ(thread->GetRequestCount(), 1);
    CNBRequestDisconnect disconnect;
    Send(*client, disconnect, thread);
    WaitForThreads(0);
    // The streamed part is evaluated just when the check fails, so Lines()[0] is not reached on an
    // empty log.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

// A client whose wait for an answer ran out sends its next request while
// the server still works on the first: the answer must not swallow it.
TEST_F(HVThreadTest, ARequestWaitingWhileAnAnswerGoesOutIsAnsweredToo) {
    std::unique_ptr<CNBSocket> client;
    CTestDispatchThread* thread = ConnectDesktopClient(client);
    ASSERT_NE(thread, nullptr);
    std::unique_ptr<CNBRequest> answer;
    CNBRequestHandshake first;
    first.SetSequence(71);
    CNBRequestHandshake second;
    second.SetSequence(72);
    std::vector<uint8_t> both = NBFrameOf(first);
    const std::vector<uint8_t> next = NBFrameOf(second);
    both.insert(both.end(), next.begin(), next.end());
    // Taken before the bytes go out, as in Send, so that the wake does not depend on the thread
    // object.
    const int32_t handle = thread->GetSocketHandle();
    ASSERT_EQ(client->Send(both.data(), static_cast<int64_t>(both.size()), 0),
              static_cast<int64_t>(both.size()));
    // One wake for two requests. The thread may still be in the round of the connect exchange or
    // already waiting; both answers have to come in either case.
    m_manager.WakeThreadForReadUsingSocket(handle);
    std::vector<int32_t> answered;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client->ReceiveRequest(answer, 5, false)) << "answer " << i + 1;
        answered.push_back(answer->GetSequence());
    }
    // Compares the order as well as the values: 72 before 71 would fail.
    EXPECT_EQ(answered, (std::vector<int32_t>{71, 72}));
}

// A damaged frame ends the round; the good request that came with it waits
// in the socket's read-ahead, where the poll loop cannot see it, and is
// answered all the same.
TEST_F(HVThreadTest, ARequestReadAheadBehindADamagedOneIsAnswered) {
    nb_log_test::LogCapture log;
    std::unique_ptr<CNBSocket> client;
    CTestDispatchThread* thread = ConnectDesktopClient(client);
    ASSERT_NE(thread, nullptr);
    std::unique_ptr<CNBRequest> answer;
    CNBRequestHandshake damaged;
    damaged.SetSequence(71);
    CNBRequestHandshake good;
    good.SetSequence(72);
    std::vector<uint8_t> both = NBFrameOf(damaged);
    // Flipping one bit is sure to change the byte, and a change in the body leaves the frame's
    // length alone, so the good frame still begins where the reader expects it.
    both[16 + 12] ^= 1;  // a body byte: the checksum no longer holds
    const std::vector<uint8_t> next = NBFrameOf(good);
    both.insert(both.end(), next.begin(), next.end());
    // Back in the poll loop, so that this one wake is all it gets.
    for (int i = 0; i < 5000 && !thread->IsWaitingForData(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(thread->IsWaitingForData());
    const int32_t handle = thread->GetSocketHandle();
    ASSERT_EQ(client->Send(both.data(), static_cast<int64_t>(both.size()), 0),
              static_cast<int64_t>(both.size()));
    m_manager.WakeThreadForReadUsingSocket(handle);
    ASSERT_TRUE(client->ReceiveRequest(answer, 5, false));
    // The first answer to arrive is already number 72, which shows that the damaged request got
    // none.
    EXPECT_EQ(answer->GetSequence(), 72);
    // Needs no wait: the damaged frame is met before the good one, whose answer has already
    // arrived.
    EXPECT_TRUE(ThreadLogHasLine(log.Lines(), "Socket error when reading request from"));
}

// What the poll loop reports of a waiting thread's socket: a report that
// does not hold for the socket now (its handle was another socket's) is
// passed over and the socket watched again; bytes wake the thread; the
// peer's close ends it without a log line.
TEST_F(HVThreadTest, SocketReportsWakeForBytesEndOnCloseAndPassOverStaleOnes) {
    nb_log_test::LogCapture log;
    std::atomic<int32_t> watches{0};
    std::atomic<int32_t> watchedHandle{-1};
    // Installed before Connect, so the thread's first watch is not missed. The hook stores the
    // handle before it raises the count; a test that has seen the count can therefore rely on the
    // handle.
    m_manager.SetWatchHook([&](int32_t handle) {
        watchedHandle.store(handle);
        ++watches;
    });
    auto waitForWatches = [&](int32_t count) {
        for (int i = 0; i < 5000 && watches.load() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(watches.load(), count);
    };
    std::unique_ptr<CNBSocket> client;
    CTestDispatchThread* thread = Connect(client);
    const int32_t handle = thread->GetSocketHandle();
    waitForWatches(1);
    EXPECT_EQ(watchedHandle.load(), handle);

    // The socket is open and empty, so neither a report of bytes nor one of a hang-up holds for
    // it. In both cases the watch has to be renewed exactly once by the time the call returns,
    // hence no waiting here.
    for (bool hungUp : {false, true}) {
        const int32_t before = watches.load();
        m_manager.HandleSocketEvent(handle, hungUp);
        EXPECT_EQ(watches.load(), before + 1);
        EXPECT_TRUE(thread->IsWaitingForData());
    }
    m_manager.HandleSocketEvent(handle + 1000, false);  // no thread has it

    CNBRequestConnect connect;
    connect.SetClientKind(1);
    connect.Validate();
    // Sent directly and not through Send, whose own wake would hide whether the socket report
    // alone wakes the thread.
    ASSERT_TRUE(client->SendRequest(&connect));
    // The report is repeated because the bytes may not have reached the server's socket at the
    // first one, which is then passed over as stale. The loop ends as soon as the thread stops
    // waiting or its answer is in.
    for (int i = 0; i < 5000 && client->BytesAvailable() == 0 && thread->IsWaitingForData(); ++i) {
        m_manager.HandleSocketEvent(handle, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(client->ReceiveRequest(answer, 5, false));
    EXPECT_EQ(answer->GetType(), kMsgTypeConnect);

    // Closes without a disconnect message, so the end of the stream is all that the server gets to
    // see.
    client->Close();
    // The round may see the close itself; otherwise the loop's report does
    // (reports go by handle, so one after the thread has gone changes nothing).
    for (int i = 0; i < 5000 && m_manager.GetThreadCount() > 0; ++i) {
        m_manager.HandleSocketEvent(handle, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WaitForThreads(0);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

TEST_F(HVThreadTest, IdleConnectionsAreAskedToEndThenAbandoned) {
    nb_log_test::LogCapture log;
    std::unique_ptr<CNBSocket> idle;
    std::unique_ptr<CNBSocket> stuck;
    std::unique_ptr<CNBSocket> fresh;
    CTestDispatchThread* idleThread = Connect(idle);
    CTestDispatchThread* stuckThread = Connect(stuck);
    Connect(fresh);
    // One instant serves for the activity times and for the manager's clock, so the ages are
    // exactly 301 and 1801 seconds however slowly the test runs. The first thread is asked to end,
    // the second is abandoned, and the third, active a moment ago, is the one left over.
    const auto now = std::chrono::steady_clock::now();
    idleThread->GetSocket()->SetLastActivityTime(now - std::chrono::seconds(301));
    stuckThread->GetSocket()->SetLastActivityTime(now - std::chrono::seconds(1801));
    m_manager.SetClock([now] { return now; });
    m_manager.KillInactiveThreads();
    WaitForThreads(1);
    EXPECT_TRUE(ThreadLogHasLine(log.Lines(), "ThreadMgr attempted to kill an inactive thread"));
    EXPECT_TRUE(ThreadLogHasLine(log.Lines(), "ThreadMgr removed a non-responding thread"));
    // The abandoned one's socket was shut down: its client sees the close.
    char byte = 0;
    // A result of 0 is the orderly end of the stream, as opposed to data or an error.
    EXPECT_EQ(stuck->Receive(&byte, 1, 0, 5), 0);
}

TEST_F(HVThreadTest, ShutdownEndsEveryConnectedClient) {
    std::unique_ptr<CNBSocket> clients[3];
    for (auto& client : clients) {
        Connect(client);
    }
    // The count is checked right after the call, with no wait, so KillAllThreads must not return
    // before the manager is empty. TearDown calls it again with no threads left.
    m_manager.KillAllThreads();
    EXPECT_EQ(m_manager.GetThreadCount(), 0);
}

TEST_F(HVThreadTest, AWebSessionOutlivesItsConnectionAndADesktopOneDoesNot) {
    std::unique_ptr<CNBSocket> web;
    // The session manager would own it from here on.
    auto webSession = std::make_unique<CTestSession>(m_events, kSessionFlagWeb);
    // The thread gets a plain pointer while the test keeps ownership, so a deletion by the thread
    // would show in the counter.
    CTestDispatchThread* webThread = Connect(web, webSession.get(), kThreadFlagWebGateway);
    webThread->RequestExit();
    WaitForThreads(0);
    // The thread leaves the manager first, then lets its session go.
    WaitForEvent(m_events.unlocked, 1);
    EXPECT_EQ(m_events.unlocked.load(), 1);
    EXPECT_EQ(m_events.removed.load(), 0);
    EXPECT_EQ(m_events.deleted.load(), 0);
    // Deleting the session here raises deleted to 1; the reset to 0 lets the desktop half count
    // from the start.
    webSession.reset();
    m_events.deleted.store(0);

    std::unique_ptr<CNBSocket> desktop;
    // This session has no owner on the test's side: the end of the connection has to delete it.
    CTestDispatchThread* desktopThread =
        Connect(desktop, new CTestSession(m_events, 0), kThreadFlagWindowsClient);
    desktopThread->RequestExit();
    WaitForThreads(0);
    // Waits for the deletion because it comes last; the removal and the release of the locks have
    // been counted by then.
    WaitForEvent(m_events.deleted, 1);
    EXPECT_EQ(m_events.removed.load(), 1);
    EXPECT_EQ(m_events.locksReleased.load(), 1);
    EXPECT_EQ(m_events.deleted.load(), 1);
}

TEST_F(HVThreadTest, ALogoffEndsTheDesktopSessionAndKeepsTheConnection) {
    std::unique_ptr<CNBSocket> desktop;
    CTestDispatchThread* thread =
        Connect(desktop, new CTestSession(m_events, 0), kThreadFlagWindowsClient);
    m_manager.LogoffSessionThread(41);
    // The deletion may follow some time after LogoffSessionThread returns, so it is polled for.
    for (int i = 0; i < 5000 && m_events.deleted.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m_events.loggedOut.load(), 1);
    EXPECT_EQ(m_events.deleted.load(), 1);
    EXPECT_EQ(m_manager.GetThreadCount(), 1);
    // The session object is gone by now, so the thread that lives on must not keep a pointer to
    // it.
    EXPECT_EQ(thread->GetSession(), nullptr);
}
