#include "common/wire/backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

template <int16_t kType>
using CNBTestRequest = CNBRequestWithoutMembers<kType>;
// A request answered with a file.
constexpr int16_t kBackendFileType = 9001;

using NBReplies = std::vector<std::unique_ptr<CNBRequest>>;
// Turns a received request into what the server sends back, in order.
using NBScript = std::function<NBReplies(const CNBRequest&)>;

// What the server does with a request before its answers, if any.
enum class NBPeerAct { kAnswer, kSilent, kEnd };
using NBPeerStep = std::function<NBPeerAct(CNBSocket& connection, const CNBRequest&)>;

struct NBSeen {
    int16_t type;
    int32_t session;
    int32_t sequence;
};

std::unique_ptr<CNBRequest> Reply(const CNBRequest& request, uint8_t status = 0,
                                  const char* text = "") {
    auto reply = std::make_unique<CNBRequestResponse>(request);
    reply->SetStatus(status);
    reply->SetMessageText(text);
    return reply;
}

NBReplies Replies(std::unique_ptr<CNBRequest> first, std::unique_ptr<CNBRequest> second = {}) {
    NBReplies replies;
    replies.push_back(std::move(first));
    if (second) {
        replies.push_back(std::move(second));
    }
    return replies;
}

NBReplies AnswerAll(const CNBRequest& request) {
    return Replies(Reply(request));
}

bool Readable(int handle) {
    pollfd entry{handle, POLLIN, 0};
    return poll(&entry, 1, 20) > 0;
}

// A loopback server on its own thread: accepts one connection after the
// other, notes every request and answers from the script.
class CNBScriptedServer {
public:
    explicit CNBScriptedServer(NBScript script, NBPeerStep step = {})
        : m_script(std::move(script)), m_step(std::move(step)) {
        RegisterConnectionMessages(m_factory);
        // The requests the tests send; unknown ones would read as type 0.
        m_factory.RegisterRequest<CNBTestRequest<4>>(4);
        m_factory.RegisterRequest<CNBTestRequest<5>>(5);
        m_factory.RegisterRequest<CNBTestRequest<7>>(7);
        m_factory.RegisterRequest<CNBTestRequest<72>>(72);
        m_factory.RegisterRequest<CNBTestRequest<263>>(263);
        m_factory.RegisterRequest<CNBTestRequest<286>>(286);
        m_factory.RegisterRequest<CNBTestRequest<kBackendFileType>>(kBackendFileType);
        if (m_listener.Create(0, SOCK_STREAM, 0, "127.0.0.1") && m_listener.Listen()) {
            m_nPort = m_listener.GetLocalPort();
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~CNBScriptedServer() {
        m_bStop = true;
        m_thread.join();
    }

    int32_t GetPort() const { return m_nPort; }
    int32_t GetConnectionCount() const { return m_nConnections; }
    std::vector<int16_t> SeenTypes() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int16_t> types;
        for (const NBSeen& seen : m_seen) {
            types.push_back(seen.type);
        }
        return types;
    }
    std::vector<NBSeen> Seen() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // For messages that get no answer, such as a disconnect.
    bool WaitForSeen(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_seenChanged.wait_for(lock, 10s, [&] { return m_seen.size() >= count; });
    }

private:
    void Run() {
        while (!m_bStop) {
            if (!Readable(m_listener.GetHandle())) {
                continue;
            }
            CNBSocket connection(&m_factory);
            if (m_listener.Accept(connection)) {
                ++m_nConnections;
                Serve(connection);
            }
        }
    }

    void Serve(CNBSocket& connection) {
        while (!m_bStop) {
            if (!Readable(connection.GetHandle())) {
                continue;
            }
            std::unique_ptr<CNBRequest> request;
            if (!connection.ReceiveRequest(request, 5, false) || !request) {
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_seen.push_back(
                    {request->GetType(), request->GetSessionId(), request->GetSequence()});
            }
            m_seenChanged.notify_all();
            if (request->GetType() == kMsgTypeDisconnect) {
                return;
            }
            const NBPeerAct act = m_step ? m_step(connection, *request) : NBPeerAct::kAnswer;
            if (act == NBPeerAct::kEnd) {
                connection.Close();
                return;
            }
            if (act == NBPeerAct::kSilent) {
                continue;
            }
            for (std::unique_ptr<CNBRequest>& reply : m_script(*request)) {
                reply->Validate();
                connection.SendRequest(reply.get());
            }
        }
    }

    NBScript m_script;
    NBPeerStep m_step;
    CNBMessageFactory m_factory;
    CNBSocket m_listener;
    int32_t m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int32_t> m_nConnections{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_seenChanged;
    std::vector<NBSeen> m_seen;
    std::thread m_thread;
};

CNBMessageFactory MakeClientFactory() {
    CNBMessageFactory factory;
    RegisterConnectionMessages(factory);
    // Handshake answers have no class of their own: they read as plain
    // responses through the factory's fallback.
    for (int16_t type : {4, 5, 7, 72, 263, 286}) {
        factory.RegisterResponse(type, [] { return std::make_unique<CNBRequestResponse>(); });
    }
    return factory;
}

class BackendTest : public ::testing::Test {
protected:
    void Start(NBScript script, NBPeerStep step = {}) {
        m_pServer = std::make_unique<CNBScriptedServer>(std::move(script), std::move(step));
        ASSERT_NE(m_pServer->GetPort(), 0);
        ASSERT_TRUE(m_backend.Init(true));
        ASSERT_TRUE(m_backend.Connect("127.0.0.1", m_pServer->GetPort()));
    }

    CNBMessageFactory m_factory = MakeClientFactory();
    // Read by the server's thread.
    std::atomic<int32_t> m_nSlowSequence{-1};
    std::unique_ptr<CNBScriptedServer> m_pServer;
    // Destroyed first, so its disconnect still reaches the server.
    CNBBackendServer m_backend{&m_factory};
};

// Lets a test give the back end any status and error text.
class CNBStatusProbe : public CNBBackendServer {
public:
    void Set(int32_t status, const char* errorText) {
        m_nStatus = status;
        m_strErrorText = errorText;
    }
};

TEST(BackendStatusText, Table) {
    struct Case {
        int32_t status;
        const char* errorText;
        std::string expected;
    };
    const Case cases[] = {
        {3, "",
         "The username or password you entered is not valid. Enter a valid username and "
         "password. "},
        {4, "Account locked.", "Account locked."},
        {3, "Account locked.", "Account locked."},
        {17, "", "You are not logged into the project."},
        {23, "", "Invalid data could not be saved."},
        {23, "Field Title is required.", "Field Title is required."},
        {107, "", "There were errors during the Bulk Change."},
        {107, "2 items failed.", "2 items failed."},
        {86, "", ""},
        {134, "Server note.", "Server note."},
        {30, "",
         "Mail is not enabled on the Nimbra Pro server.\nPlease use the Nimbra Pro Server Admin "
         "Utility to setup the send mail options."},
        {34, "", "A %DFLS_L% with the given number already exists."},
        {127, "",
         "The Nimbra Pro Server was unable to communicate with the Keyholm.  Please see your "
         "administrator for help."},
        {255, "", "An unknown error occurred."},
        {1280, "", "An unknown error has occurred."},
        {1536, "", "An unknown error has occurred."},
        {99999, "", "An unknown error has occurred."},
        {256, "Send(): Broken pipe",
         "An error occurred sending the request to the server.  "
         "Send(): Broken pipe"},
        {327680, "", "Not currently connected to host."},
    };
    for (const Case& c : cases) {
        CNBStatusProbe backend;
        backend.Set(c.status, c.errorText);
        CNBString text;
        backend.GetStatusText(text);
        EXPECT_EQ(std::string(text.GetText()), c.expected) << "status " << c.status;
        EXPECT_EQ(backend.IsLoggedOutNoticed(), c.status == 17) << "status " << c.status;
    }
}

TEST_F(BackendTest, SendsNothingBeforeLogonButTheAllowedTypes) {
    Start(AnswerAll);
    CNBTestRequest<7> query;
    std::unique_ptr<CNBRequest> response;
    EXPECT_FALSE(m_backend.TransactDefault(&query, response));
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(m_backend.GetStatus(), kServerStatusNotLoggedOn);

    // The server-database check goes out only with the default time-out.
    CNBTestRequest<286> check;
    EXPECT_FALSE(m_backend.Transact(&check, response, 5));
    EXPECT_EQ(response, nullptr);
    EXPECT_TRUE(m_backend.TransactDefault(&check, response));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->GetSequence(), check.GetSequence());

    EXPECT_EQ(m_pServer->SeenTypes(), std::vector<int16_t>{286});
}

TEST_F(BackendTest, LogonStateFollowsResponses) {
    Start([](const CNBRequest& request) {
        switch (request.GetType()) {
            case 72:
                return Replies(Reply(request, kServerStatusPasswordExpired));
            case 7:
                return Replies(Reply(request, kServerStatusNotLoggedOn, "Session ended."));
            default:
                return AnswerAll(request);
        }
    });
    m_backend.SetSessionId(42);
    std::unique_ptr<CNBRequest> response;

    CNBTestRequest<4> logon;
    EXPECT_TRUE(m_backend.TransactDefault(&logon, response));
    EXPECT_TRUE(m_backend.IsLoggedOn());

    CNBTestRequest<7> query;
    EXPECT_FALSE(m_backend.TransactDefault(&query, response));
    EXPECT_EQ(m_backend.GetStatus(), kServerStatusNotLoggedOn);
    EXPECT_FALSE(m_backend.IsLoggedOn());
    CNBString text;
    m_backend.GetStatusText(text);
    EXPECT_STREQ(text.GetText(), "You are not logged into the project.  Session ended.");
    EXPECT_TRUE(m_backend.IsLoggedOutNoticed());

    CNBTestRequest<72> adminLogon;
    EXPECT_FALSE(m_backend.TransactDefault(&adminLogon, response));
    EXPECT_EQ(m_backend.GetStatus(), kServerStatusPasswordExpired);
    EXPECT_TRUE(m_backend.IsLoggedOn());

    // With a time-out the server's status is folded into 1024 and the
    // logged-on state stays.
    CNBTestRequest<7> again;
    EXPECT_FALSE(m_backend.Transact(&again, response, 5));
    EXPECT_EQ(m_backend.GetStatus(), kBackendStatusRequestFailed);
    EXPECT_STREQ(m_backend.GetErrorText().GetText(), "Session ended.");
    EXPECT_TRUE(m_backend.IsLoggedOn());

    const std::vector<NBSeen> seen = m_pServer->Seen();
    ASSERT_EQ(seen.size(), 4u);
    for (const NBSeen& request : seen) {
        EXPECT_EQ(request.session, 42);
        EXPECT_NE(request.sequence, 0);
    }
    EXPECT_NE(seen[0].sequence, seen[1].sequence);
}

TEST_F(BackendTest, AnswersThatAreNoResponse) {
    Start([](const CNBRequest& request) {
        if (request.GetType() == 72) {
            // The error bit without a status byte.
            auto reply = std::make_unique<CNBRequestResponse>(request);
            reply->SetFlag(kMsgFlagError, true);
            return Replies(std::move(reply));
        }
        auto notResponse = std::make_unique<CNBRequestGetAboutText>();
        notResponse->SetSequence(request.GetSequence());
        return Replies(std::move(notResponse));
    });
    std::unique_ptr<CNBRequest> response;
    CNBTestRequest<263> check;
    EXPECT_FALSE(m_backend.TransactDefault(&check, response));
    EXPECT_EQ(m_backend.GetStatus(), kBackendStatusNotResponse);
    CNBTestRequest<263> checkAgain;
    EXPECT_FALSE(m_backend.Transact(&checkAgain, response, 5));
    EXPECT_EQ(m_backend.GetStatus(), kBackendStatusWrongResponse);

    CNBTestRequest<72> logon;
    EXPECT_FALSE(m_backend.TransactDefault(&logon, response));
    EXPECT_EQ(m_backend.GetStatus(), kServerStatusUnknownError);
    EXPECT_FALSE(m_backend.IsLoggedOn());
}

std::atomic<int32_t> g_nWarnings{0};

void CountWarnings(int32_t kind, const char*, int32_t, const char*, const char*) {
    if (kind == kLogWarning) {
        ++g_nWarnings;
    }
}

TEST_F(BackendTest, SkipsStaleReplies) {
    Start([](const CNBRequest& request) {
        auto stale = std::make_unique<CNBRequestResponse>(request);
        stale->SetSequence(request.GetSequence() + 1000);
        stale->SetMessageText("stale");
        if (request.GetType() == 72) {
            return Replies(std::move(stale));
        }
        return Replies(std::move(stale), Reply(request, 0, "fresh"));
    });
    g_nWarnings = 0;
    NBLogHook previous = SetLogServerMessageHook(&CountWarnings);
    std::unique_ptr<CNBRequest> response;

    CNBTestRequest<263> first;
    EXPECT_TRUE(m_backend.TransactDefault(&first, response));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->GetSequence(), first.GetSequence());
    EXPECT_STREQ(response->GetMessage()->GetText(), "fresh");

    CNBTestRequest<263> second;
    EXPECT_TRUE(m_backend.Transact(&second, response, 5));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->GetSequence(), second.GetSequence());
    EXPECT_STREQ(response->GetMessage()->GetText(), "fresh");

    CNBTestRequest<72> onlyStale;
    EXPECT_FALSE(m_backend.Transact(&onlyStale, response, 1));
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(m_backend.GetStatus(), kBackendStatusRequestFailed);
    EXPECT_FALSE(m_backend.IsLoggedOn());

    SetLogServerMessageHook(previous);
    EXPECT_EQ(g_nWarnings, 3);
}

TEST_F(BackendTest, KeepAliveSendsOneHandshakeWhenIdle) {
    Start(AnswerAll);
    std::unique_ptr<CNBRequest> response;
    CNBTestRequest<263> check;
    ASSERT_TRUE(m_backend.TransactDefault(&check, response));

    EXPECT_TRUE(m_backend.KeepAlive());
    m_backend.GetSocket()->SetLastActivityTime(std::chrono::steady_clock::now() - 11s);
    EXPECT_TRUE(m_backend.KeepAlive());
    EXPECT_TRUE(m_backend.KeepAlive());

    CNBTestRequest<263> marker;
    ASSERT_TRUE(m_backend.TransactDefault(&marker, response));
    EXPECT_EQ(m_pServer->SeenTypes(), (std::vector<int16_t>{263, 3, 263}));

    CNBBackendServer unconnected(&m_factory);
    ASSERT_TRUE(unconnected.Init(true));
    EXPECT_FALSE(unconnected.KeepAlive());
    EXPECT_EQ(unconnected.GetStatus(), kBackendStatusNotConnected);
}

TEST_F(BackendTest, KeepAliveReportsAHandshakeTheServerRefuses) {
    Start([](const CNBRequest& request) {
        return Replies(Reply(request, request.GetType() == kMsgTypeHandshake ? 16 : 0, "no"));
    });
    std::unique_ptr<CNBRequest> response;
    CNBTestRequest<263> check;
    ASSERT_TRUE(m_backend.TransactDefault(&check, response));
    m_backend.GetSocket()->SetLastActivityTime(std::chrono::steady_clock::now() - 11s);
    EXPECT_FALSE(m_backend.KeepAlive());
    EXPECT_STREQ(m_backend.GetErrorText().GetText(), "no");
}

using NBPeerBytes = std::vector<uint8_t>;

// A frame header claiming `length` body bytes, then `sent` bytes of the frame
// in all (header included).
NBPeerBytes FrameStart(int32_t length, int32_t sent) {
    NBPeerBytes bytes(static_cast<size_t>(std::max(sent, kFrameHeaderBytes)), 'x');
    std::memcpy(bytes.data(), "TEST", 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    std::memcpy(bytes.data() + 12, "BRAE", 4);
    bytes.resize(static_cast<size_t>(sent));
    return bytes;
}

// The close that follows sends a reset instead of the end of the stream.
void ArmReset(CNBSocket& connection) {
    linger hard{1, 0};
    setsockopt(connection.GetHandle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

TEST(BackendLostConnection, ThePeerGoneAnywhereInAMessageEndsTheConnection) {
    NBTempFolder folder;
    const std::string file = folder.Path("sent");
    WriteWholeFile(file, std::string(100000, 'f'));
    // A whole answer announcing that file, then part of the file.
    const auto fileCut = [&](const CNBRequest& request) {
        CNBRequestFileTransferResponse answer(request);
        answer.GetTransfer().SetPath(file.c_str());
        NBPeerBytes bytes = NBFrameOf(answer);
        bytes.insert(bytes.end(), 5000, 'f');
        return bytes;
    };
    const auto start = [](int32_t length, int32_t sent) {
        return [=](const CNBRequest&) { return FrameStart(length, sent); };
    };
    struct Case {
        const char* name;
        int16_t type;
        std::function<NBPeerBytes(const CNBRequest&)> sent;  // before the end
        bool reset;
    };
    const Case cases[] = {
        {"closes after reading the request", 7, start(0, 0), false},
        {"closes inside the header", 7, start(1000, 8), false},
        {"closes inside a small body", 7, start(1000, kFrameHeaderBytes + 10), false},
        {"closes inside a grown body", 7, start(100000, kFrameHeaderBytes + 5000), false},
        {"closes inside the trailer", 7, start(20, kFrameHeaderBytes + 20 + 6), false},
        {"closes inside a file section", kBackendFileType, fileCut, false},
        {"resets after reading the request", 7, start(0, 0), true},
        {"resets inside a body", 7, start(100000, kFrameHeaderBytes + 5000), true},
    };
    CNBMessageFactory factory = MakeClientFactory();
    factory.RegisterResponse(kBackendFileType, [] {
        return std::make_unique<CNBRequestFileTransferResponse>(kBackendFileType);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBScriptedServer server(AnswerAll, [&](CNBSocket& connection, const CNBRequest& request) {
            if (request.GetType() != c.type) {
                return NBPeerAct::kAnswer;
            }
            const NBPeerBytes bytes = c.sent(request);
            connection.Send(bytes.data(), static_cast<int64_t>(bytes.size()), 0);
            if (c.reset) {
                ArmReset(connection);
            }
            return NBPeerAct::kEnd;
        });
        CNBBackendServer backend(&factory);
        ASSERT_TRUE(backend.Init(true));
        backend.GetSocket()->SetTempFolder(folder.Root().c_str());
        ASSERT_TRUE(backend.Connect("127.0.0.1", server.GetPort()));
        std::unique_ptr<CNBRequest> response;
        CNBTestRequest<4> logon;
        ASSERT_TRUE(backend.TransactDefault(&logon, response));
        backend.SetSessionId(42);

        CNBTestRequest<7> list;
        CNBTestRequest<kBackendFileType> fetch;
        CNBRequest& query = c.type == 7 ? static_cast<CNBRequest&>(list) : fetch;
        EXPECT_FALSE(backend.TransactDefault(&query, response));
        EXPECT_EQ(backend.GetStatus(), kBackendStatusRequestFailed);
        CNBString text;
        backend.GetStatusText(text);
        const std::string said = text.GetText();
        EXPECT_EQ(said.rfind("The request to the server returned a failure.  ", 0), 0u) << said;
        if (c.reset) {
            EXPECT_FALSE(backend.GetErrorText().IsEmpty());
        } else {
            EXPECT_STREQ(backend.GetErrorText().GetText(), "Socket closed");
        }
        EXPECT_FALSE(backend.IsConnected());
        EXPECT_FALSE(backend.IsLoggedOn());
        EXPECT_EQ(backend.GetSessionId(), -1);
        EXPECT_EQ(backend.GetPort(), -1);

        // Nothing goes out on the closed connection; a new one logs on again.
        CNBTestRequest<263> check;
        EXPECT_FALSE(backend.TransactDefault(&check, response));
        EXPECT_EQ(backend.GetStatus(), kBackendStatusNotConnected);
        ASSERT_TRUE(backend.Connect("127.0.0.1", server.GetPort()));
        CNBTestRequest<4> again;
        EXPECT_TRUE(backend.TransactDefault(&again, response));
        EXPECT_TRUE(backend.IsLoggedOn());
        EXPECT_EQ(server.GetConnectionCount(), 2);
    }
}

TEST_F(BackendTest, ATimedOutRequestKeepsTheConnectionAndItsLateAnswerIsDropped) {
    std::promise<void> lateSent;
    Start(AnswerAll, [&](CNBSocket& connection, const CNBRequest& request) {
        if (request.GetType() != 7 || request.GetSequence() != m_nSlowSequence) {
            return NBPeerAct::kAnswer;
        }
        std::this_thread::sleep_for(1500ms);
        std::unique_ptr<CNBRequest> late = Reply(request);
        late->Validate();
        connection.SendRequest(late.get());
        lateSent.set_value();
        return NBPeerAct::kSilent;
    });
    std::unique_ptr<CNBRequest> response;
    CNBTestRequest<4> logon;
    ASSERT_TRUE(m_backend.TransactDefault(&logon, response));
    m_backend.SetSessionId(42);

    CNBTestRequest<7> slow;
    slow.SetSequence(NextRequestSequence());
    m_nSlowSequence = slow.GetSequence();
    EXPECT_FALSE(m_backend.Transact(&slow, response, 1));
    EXPECT_EQ(m_backend.GetStatus(), kBackendStatusRequestFailed);
    EXPECT_STREQ(m_backend.GetErrorText().GetText(), "Timeout");
    EXPECT_TRUE(m_backend.IsConnected());
    EXPECT_TRUE(m_backend.IsLoggedOn());
    EXPECT_EQ(m_backend.GetSessionId(), 42);

    // The server reads nothing while it answers, so the next request waits
    // for the late answer to be on its way.
    ASSERT_EQ(lateSent.get_future().wait_for(10s), std::future_status::ready);
    CNBTestRequest<7> next;
    ASSERT_TRUE(m_backend.TransactDefault(&next, response));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->GetSequence(), next.GetSequence());
}

TEST_F(BackendTest, DisconnectEndsTheSessionAndANewConnectionHasNone) {
    Start(AnswerAll);
    std::unique_ptr<CNBRequest> response;
    CNBTestRequest<4> logon;
    ASSERT_TRUE(m_backend.TransactDefault(&logon, response));
    m_backend.SetSessionId(42);
    ASSERT_TRUE(m_backend.IsLoggedOn());

    EXPECT_TRUE(m_backend.Disconnect());
    EXPECT_FALSE(m_backend.IsLoggedOn());
    EXPECT_EQ(m_backend.GetSessionId(), -1);
    ASSERT_TRUE(m_backend.Connect("127.0.0.1", m_pServer->GetPort()));
    EXPECT_FALSE(m_backend.IsLoggedOn());
    EXPECT_EQ(m_backend.GetSessionId(), -1);
    CNBTestRequest<7> query;
    EXPECT_FALSE(m_backend.TransactDefault(&query, response));
    EXPECT_EQ(m_backend.GetStatus(), kServerStatusNotLoggedOn);

    ASSERT_TRUE(m_pServer->WaitForSeen(2));
    const std::vector<NBSeen> seen = m_pServer->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].type, kMsgTypeDisconnect);
    EXPECT_EQ(seen[1].session, 42);
}

TEST_F(BackendTest, OnlyASuccessfulLogoffEndsTheLogon) {
    std::atomic<int32_t> logoffs{0};
    Start([&](const CNBRequest& request) {
        if (request.GetType() == 5 && logoffs++ == 0) {
            return Replies(Reply(request, 16, "busy"));
        }
        return AnswerAll(request);
    });
    std::unique_ptr<CNBRequest> response;
    CNBTestRequest<4> logon;
    ASSERT_TRUE(m_backend.TransactDefault(&logon, response));

    CNBTestRequest<5> refused;
    EXPECT_FALSE(m_backend.TransactDefault(&refused, response));
    EXPECT_TRUE(m_backend.IsLoggedOn());
    CNBTestRequest<5> logoff;
    EXPECT_TRUE(m_backend.TransactDefault(&logoff, response));
    EXPECT_FALSE(m_backend.IsLoggedOn());
    EXPECT_TRUE(m_backend.IsConnected());
}

TEST(BackendConnect, KeepsTheSameHostAndPortAndReconnectsOtherwise) {
    CNBMessageFactory factory = MakeClientFactory();
    CNBScriptedServer first(AnswerAll);
    CNBScriptedServer second(AnswerAll);
    std::unique_ptr<CNBRequest> response;
    {
        CNBBackendServer backend(&factory);
        ASSERT_TRUE(backend.Init(true));
        ASSERT_TRUE(backend.Connect("localhost", first.GetPort()));
        EXPECT_TRUE(backend.Connect("LocalHost", first.GetPort()));
        CNBTestRequest<263> check;
        ASSERT_TRUE(backend.TransactDefault(&check, response));
        EXPECT_EQ(first.SeenTypes(), std::vector<int16_t>{263});
        EXPECT_EQ(first.GetConnectionCount(), 1);

        ASSERT_TRUE(backend.Connect("localhost", second.GetPort()));
        EXPECT_EQ(backend.GetPort(), second.GetPort());
        ASSERT_TRUE(backend.TransactDefault(&check, response));
        ASSERT_TRUE(first.WaitForSeen(2));
        EXPECT_EQ(first.SeenTypes(), (std::vector<int16_t>{263, kMsgTypeDisconnect}));
        EXPECT_EQ(second.SeenTypes(), std::vector<int16_t>{263});
    }
    // The destructor said goodbye.
    ASSERT_TRUE(second.WaitForSeen(2));
    EXPECT_EQ(second.SeenTypes(), (std::vector<int16_t>{263, kMsgTypeDisconnect}));
    EXPECT_EQ(first.GetConnectionCount(), 1);
    EXPECT_EQ(second.GetConnectionCount(), 1);
}

TEST(BackendConnect, FailureCarriesTheSocketError) {
    CNBBackendServer backend;
    EXPECT_FALSE(backend.Connect("127.0.0.1", 1));
    EXPECT_EQ(backend.GetStatus(), kBackendStatusNoSocket);

    // Bound but not listening: the port is refused and nobody else can take it.
    CNBSocket closed;
    ASSERT_TRUE(closed.Create(0, SOCK_STREAM, 0, "127.0.0.1"));
    ASSERT_TRUE(backend.Init(true));
    EXPECT_FALSE(backend.Connect("127.0.0.1", closed.GetLocalPort()));
    EXPECT_EQ(backend.GetStatus(), kBackendStatusConnectFailed);
    EXPECT_FALSE(backend.IsConnected());
    EXPECT_EQ(backend.GetPort(), -1);
    EXPECT_FALSE(backend.GetSocket()->HasError());
    const std::string socketText = backend.GetSocket()->GetErrorText().GetText();
    EXPECT_FALSE(socketText.empty());
    EXPECT_EQ(std::string(backend.GetErrorText().GetText()), socketText);
    CNBString text;
    backend.GetStatusText(text);
    EXPECT_EQ(std::string(text.GetText()), "Could not connect to host.  " + socketText);
}

}  // namespace
