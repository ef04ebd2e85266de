#pragma once
// CNBSocket: the connection's transport over a TCP socket. Every call is
// non-blocking underneath and waits with poll() on the time left, so a
// time-out holds whatever blocking mode the owner chose.
//
//     CNBSocket listener;
//     listener.Create(0, SOCK_STREAM, 0, "127.0.0.1");
//     listener.Listen();
//     CNBSocket connection(&factory);
//     listener.Accept(connection);

#include <cstdint>
#include <memory>

#include "common/wire/socket_ind.h"

// How long Connect waits for the peer.
constexpr int32_t kConnectTimeout = 20;

class CNBSocket : public CNBSocketInd {
public:
    explicit CNBSocket(const CNBMessageFactory* factory = nullptr);
    ~CNBSocket() override;

    bool Create(int32_t port, int32_t type, int32_t ignored, const char* address) override;
    bool Connect(const char* host, int32_t port) override;
    bool Open(const char* host, int32_t port) override;
    void Close() override;
    // The bytes in within the time-out without progress; 0 when the peer
    // closed first, -1 on failure (error recorded).
    int64_t Receive(void* bytes, int64_t n, int32_t flags, int32_t timeout) override;
    int32_t ReceiveSome(void* bytes, int32_t n, int32_t flags) override;
    // n, or -1 with the error recorded.
    int64_t Send(const void* bytes, int64_t n, int32_t flags) override;
    bool Accept(CNBSocketInd& other) override;
    bool GetPeerAddress(sockaddr_in* address) override;
    bool GetLocalAddress(sockaddr_in* address) override;
    int32_t Detach() override;
    bool IsOpen() const override { return m_nHandle != -1; }
    bool SetBlocking(bool blocking) override;
    int32_t BytesAvailable() override;
    int32_t BytesReadAhead() const override {
        return static_cast<int32_t>(m_nReadAheadEnd - m_nReadAheadAt);
    }
    int32_t DiscardAvailable() override;
    // Waits up to waitMs for bytes and reads them ahead, in one call on a
    // blocking descriptor: the bytes read ahead (those already there answer
    // at once), 0 when the peer closed, -1 on time-out or failure.
    int32_t AwaitReadAhead(int32_t waitMs);
    bool SetSendBufferSize(int32_t n) override;
    bool SetReceiveBufferSize(int32_t n) override;

    bool ConnectAddress(const sockaddr_in* address, int32_t length);
    bool BindAddress(const sockaddr_in* address, int32_t length);
    // Null binds to any address.
    bool Bind(int32_t port, const char* address);
    // Accepted connections wait in the backlog (the protocol's 5 unless the
    // owner asks for more) until the owner accepts them.
    static constexpr int32_t kDefaultBacklog = 5;
    bool Listen(int32_t backlog = kDefaultBacklog);
    // Takes an open descriptor (an accepted or paired socket) as connected.
    void Attach(int32_t handle);
    int32_t GetHandle() const { return m_nHandle; }
    // The bound port, 0 when closed.
    int32_t GetLocalPort();
    // Seconds Connect waits for the peer (kConnectTimeout unless set).
    void SetConnectTimeout(int32_t seconds) { m_nConnectTimeout = seconds > 0 ? seconds : 1; }
    int32_t GetConnectTimeout() const { return m_nConnectTimeout; }

private:
    bool CreateHandle(int32_t type);
    bool SetBufferSize(int option, int32_t n);
    // Records error 1 for the thread's last socket error.
    void RecordSocketError(const char* prefix = nullptr);
    // Waits for the events until the deadline; false on time-out.
    bool WaitFor(short events, std::chrono::steady_clock::time_point deadline);
    // Moves up to n read-ahead bytes out (or only copies them when peeking).
    int64_t TakeReadAhead(uint8_t* target, int64_t n, bool peek);
    // One call for as much as has arrived, up to the read-ahead's size.
    ssize_t FillReadAhead();
    void DropReadAhead() { m_nReadAheadAt = m_nReadAheadEnd = 0; }

    int32_t m_nHandle = -1;
    // A request's header and the body behind it come in with one call when
    // they have arrived together; what the caller did not ask for yet waits
    // here. Made on the first read, so an idle connection holds none.
    std::unique_ptr<uint8_t[]> m_readAhead;
    size_t m_nReadAheadAt = 0;
    size_t m_nReadAheadEnd = 0;
    // The receive time-out last set on the descriptor for AwaitReadAhead;
    // -1 before the first.
    int32_t m_nReceiveWaitMs = -1;
    // The descriptor's mode as last seen: 1 blocking, 0 not, -1 not known.
    int32_t m_nBlocking = -1;
    int32_t m_nConnectTimeout = kConnectTimeout;
};
