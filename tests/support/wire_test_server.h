#pragma once
// Forked loopback servers for integration tests and benchmarks. Start binds
// 127.0.0.1 on an ephemeral port and forks; the child serves every accepted
// connection on a thread of its own, the parent keeps the pid and the port.
//
//     NBTestServerOptions options;
//     options.m_bEncrypt = true;
//     CNBTestWireServer server;
//     ASSERT_TRUE(server.Start(options));
//     CNBSocket socket(&factory);
//     socket.Open("127.0.0.1", server.GetPort());
//
// The child is killed when the thread that called Start ends (the parent-
// death signal follows the thread, not the process), so call Start from a
// thread that outlives the server: a test body, a benchmark's main thread.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CNBMessageFactory;
class CNBSocket;

// Test message types: the request carries a file (CNBRequestFileTransfer).
// Echo answers a CNBRequestFileTransferResponse with the same bytes after one
// progress message; upload answers a plain response once the file is in.
constexpr int16_t kTestMsgTypeFileEcho = 9001;
constexpr int16_t kTestMsgTypeFileUpload = 9002;

constexpr uint8_t kTestStatusConnectRefused = 9;
constexpr uint8_t kTestStatusUnknownType = 15;

constexpr const char* kTestEchoProgressText = "Echoing file.";
constexpr const char* kTestWrongLevelText =
    "Unable to connect because the client's protocol level does not match the server's.";
constexpr const char* kTestKeyExchangeText =
    "Unable to connect because the server requires an encrypted connection and the key "
    "exchange failed.";

struct NBTestServerOptions {
    // Connect requests must carry a key-exchange value; the connection is
    // enciphered from the connect response on.
    bool m_bEncrypt = false;
    std::string m_strAboutText = "Nimbra test server";
    // Where received files go; empty for the system's temporary folder.
    std::string m_strTempFolder;
};

// The connection messages, a response class for the handshake and the two
// file messages; both ends register the same.
void RegisterTestWireMessages(CNBMessageFactory& factory);

class CNBRequest;

// Reads each request of a server-side connection through the factory and
// hands it to answer, until the peer closes, the stream breaks, the child
// stops or answer returns false. A damaged frame is skipped (the next receive
// resynchronises).
using NBRequestHandler = std::function<bool(CNBRequest& request)>;
void NBServeRequests(CNBSocket& connection, const CNBMessageFactory& factory,
                     const NBRequestHandler& answer);

// The fork, the accept loop and the shutdown that every test server shares.
// The child ends on SIGTERM: it stops accepting, shuts the open connections
// down and exits 0 once their threads have finished.
class CNBForkedServer {
public:
    // Runs in the child, on the connection's own thread.
    using Handler = std::function<void(CNBSocket& connection)>;

    CNBForkedServer() = default;
    ~CNBForkedServer() { Stop(); }
    CNBForkedServer(const CNBForkedServer&) = delete;
    CNBForkedServer& operator=(const CNBForkedServer&) = delete;

    bool Start(Handler handler);
    // True when the child exited 0 within the bound (or none ran).
    bool Stop();
    bool IsRunning() const { return m_nPid > 0; }
    int32_t GetPort() const { return m_nPort; }
    pid_t GetPid() const { return m_nPid; }

private:
    pid_t m_nPid = -1;
    int32_t m_nPort = 0;
};

// Answers connect, handshake, about text, disconnect, the file messages and,
// for any other type, status 15.
class CNBTestWireServer {
public:
    bool Start(const NBTestServerOptions& options);
    bool Stop() { return m_server.Stop(); }
    int32_t GetPort() const { return m_server.GetPort(); }
    pid_t GetPid() const { return m_server.GetPid(); }

private:
    CNBForkedServer m_server;
};

// Plain TCP for baselines: on each connection, over and over, reads
// requestBytes and answers responseBytes of zeros.
class CNBTestRawServer {
public:
    bool Start(int64_t requestBytes, int32_t responseBytes);
    bool Stop() { return m_server.Stop(); }
    int32_t GetPort() const { return m_server.GetPort(); }

private:
    CNBForkedServer m_server;
};
