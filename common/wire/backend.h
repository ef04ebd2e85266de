#pragma once
// CNBBackend: the client end of a connection to a server as its owner sees
// it: the status of the last failure and a text for the user, the session id
// stamped into every request, whether the user is logged on, and the host
// connected to. CNBBackendServer implements it over a CNBSocket:
//
//     CNBBackendServer backend(&factory);
//     backend.Init(true);
//     std::unique_ptr<CNBRequest> response;
//     if (!backend.Connect("127.0.0.1", 5200) || !backend.TransactDefault(&logon, response)) {
//         CNBString text;
//         backend.GetStatusText(text);
//         Show(text);
//     }
//
// Every operation that sends or receives answers true when the status is 0
// afterwards. When the peer is found gone (the end of the stream or a reset,
// anywhere in a frame) the connection is closed and the session and the
// logon go with it; a request that timed out keeps the connection. A back end is used by one thread; the busy flag only keeps
// KeepAlive out of another request's exchange.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/wire/socket_ind.h"

class CNBMessageFactory;
class CNBRequest;
class CNBSocket;

// Status codes the back end sets itself. Any other code is the status byte
// of an error response, set by the server.
enum : int32_t {
    kBackendStatusSendFailed = 0x100,
    kBackendStatusInvalidRequest = 0x200,
    kBackendStatusNoRequest = 0x300,
    kBackendStatusRequestFailed = 0x400,
    kBackendStatusWrongResponse = 0x500,
    kBackendStatusNotResponse = 0x600,
    kBackendStatusNoSocket = 0x10000,
    kBackendStatusWinsockFailed = 0x20000,
    kBackendStatusSocketNotCreated = 0x30000,
    kBackendStatusConnectFailed = 0x40000,
    kBackendStatusNotConnected = 0x50000,
};

// Server status bytes the back end acts on.
enum : int32_t {
    kServerStatusNotLoggedOn = 17,
    kServerStatusPasswordExpired = 148,
    kServerStatusUnknownError = 255,
};

// Seconds.
constexpr int32_t kBackendDefaultTimeout = 120;
constexpr int32_t kKeepAliveIdleSeconds = 10;
constexpr int32_t kKeepAliveTimeout = 5;

class CNBBackend {
public:
    CNBBackend();
    virtual ~CNBBackend();
    CNBBackend(const CNBBackend&) = delete;
    CNBBackend& operator=(const CNBBackend&) = delete;

    virtual bool Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool IsBusy() const { return m_bBusy; }
    // Sends a handshake when the connection has been idle; the owner decides
    // when to call it.
    virtual bool KeepAlive() = 0;
    virtual bool Connect(const char* host, int32_t port) = 0;
    virtual bool IsLoggedOn() const = 0;
    virtual bool SendRequest(CNBRequest* request, const NBProgressCallback& callback = {}) = 0;
    // The response out belongs to the caller; it stays empty when none came.
    virtual bool Transact(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                          int32_t timeout, const NBProgressCallback& callback = {}) = 0;
    virtual bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                 const NBProgressCallback& callback = {}) = 0;
    virtual bool ReceiveResponse(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                 int32_t timeout, const NBProgressCallback& callback = {}) = 0;
    virtual bool ReceiveResponseDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                        const NBProgressCallback& callback = {}) = 0;
    virtual bool Init(bool startWinsock) = 0;

    void ClearStatus();
    int32_t GetStatus() const { return m_nStatus; }
    // The user's text for the status, followed by two spaces and the error
    // text when there is one.
    void GetStatusText(CNBString& text);
    const CNBString& GetErrorText() const { return m_strErrorText; }

    int32_t GetSessionId() const { return m_nSessionId; }
    void SetSessionId(int32_t sessionId) { m_nSessionId = sessionId; }
    // Set once the text for "not logged on" was produced, so the owner asks
    // the user to log on again only once.
    bool IsLoggedOutNoticed() const { return m_bLoggedOutNoticed; }
    void SetLoggedOutNoticed(bool on) { m_bLoggedOutNoticed = on; }
    // Empty and -1 when not connected.
    const CNBString& GetHost() const { return m_strHost; }
    int32_t GetPort() const { return m_nPort; }

protected:
    CNBString m_strStatusText;
    CNBString m_strErrorText;
    int32_t m_nStatus = 0;
    bool m_bBusy = false;
    int32_t m_nSessionId = -1;
    bool m_bLoggedOn = false;
    bool m_bLoggedOutNoticed = false;
    CNBString m_strHost;
    int32_t m_nPort = -1;
};

class CNBBackendServer : public CNBBackend {
public:
    // The factory builds the received messages; each program brings its own.
    explicit CNBBackendServer(const CNBMessageFactory* factory = nullptr);
    ~CNBBackendServer() override;

    bool Disconnect() override;
    bool IsConnected() const override;
    bool KeepAlive() override;
    bool Connect(const char* host, int32_t port) override;
    bool IsLoggedOn() const override;
    bool SendRequest(CNBRequest* request, const NBProgressCallback& callback = {}) override;
    bool Transact(CNBRequest* request, std::unique_ptr<CNBRequest>& response, int32_t timeout,
                  const NBProgressCallback& callback = {}) override;
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& callback = {}) override;
    bool ReceiveResponse(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         int32_t timeout, const NBProgressCallback& callback = {}) override;
    bool ReceiveResponseDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                                const NBProgressCallback& callback = {}) override;
    bool Init(bool startWinsock) override;

    void SetMessageFactory(const CNBMessageFactory* factory);
    // Null before Init.
    CNBSocket* GetSocket() const { return m_pSocket.get(); }

private:
    // Both the gate and the wait of the two Transact forms.
    bool TransactWithin(CNBRequest* request, std::unique_ptr<CNBRequest>& response, int32_t timeout,
                        bool isDefault, const NBProgressCallback& callback);
    // Waits for the message that answers the request; stale replies are
    // logged and dropped within the same time-out. False when none came;
    // failed then tells whether the wait ended in an error (the socket's,
    // taken into the error text, or the time running out on stale replies).
    bool AwaitAnswer(const CNBRequest& request, std::unique_ptr<CNBRequest>& response,
                     int32_t timeout, const NBProgressCallback& callback, bool& failed);
    // Copies the socket's error text and clears its error; false when none.
    // Closes the connection when the error says the peer is gone.
    bool TakeSocketError();
    // Closes the socket and forgets the host, the session and the logon.
    void EndConnection();
    // Sets the status for a missing request or socket.
    bool CanReceive(const CNBRequest* request);
    void NoteLogonAnswer(const CNBRequest& request, const CNBRequest& response);

    std::unique_ptr<CNBSocket> m_pSocket;
    bool m_bStartsWinsock = true;
    bool m_bWinsockStarted = false;
    const CNBMessageFactory* m_pFactory = nullptr;
};
