/*
 * Moves bytes over an IPv4 socket, with time-outs that hold in either blocking mode. Sends and
 * most receives pass MSG_DONTWAIT and fall back on WaitFor, which polls until a deadline that
 * moves on with progress; AwaitReadAhead has the one receive that may block in the kernel.
 * Incoming bytes can pass through a 4096-byte read-ahead block, so the receiving methods empty it
 * before they read from the descriptor, or bytes would come out of order. The descriptor is owned
 * here until Close or Detach, which also forget the read-ahead and the cached mode. Low-level
 * steps leave their code as the thread's last socket error, and RecordSocketError makes it the
 * connection's error.
 */
#include "common/wire/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "common/wire/winsock_text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kMaxCallBytes = INT32_MAX;
// A request and its answer are mostly well under this; more is read straight
// into the caller's block.
constexpr size_t kReadAheadBytes = 4096;

// A request for 3221225472 bytes becomes a call for 2147483647; the loops in Receive and Send
// count what really moved and ask again for the rest.
int64_t CutToCall(int64_t n) {
    return n > kMaxCallBytes ? kMaxCallBytes : n;
}

// EINTR counts too: an interrupted call moved nothing, so the caller waits and tries again within
// the same deadline.
bool IsWouldBlock(int err) {
    return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// Small frames go out at once instead of waiting for the peer's ACK.
void SetNoDelay(int handle) {
    int on = 1;
    // The result is ignored: a descriptor without TCP underneath, such as one of a local socket
    // pair, refuses the option and still carries data.
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// inet_pton takes a full dotted IPv4 address and no names, so for a host name Connect goes on to a
// lookup, while Bind fails.
bool ParseDotted(const char* text, in_addr& address) {
    return text != nullptr && inet_pton(AF_INET, text, &address) == 1;
}

}  // namespace

CNBSocket::CNBSocket(const CNBMessageFactory* factory) : CNBSocketInd(factory) {}

CNBSocket::~CNBSocket() {
    Close();
}

void CNBSocket::RecordSocketError(const char* prefix) {
    SetError(kSocketErrorWinsock, prefix);
}

// Closes any descriptor held before. A failure is left as the thread's last error for Create to
// record. SOCK_CLOEXEC keeps the descriptor from being inherited by programs started through exec.
bool CNBSocket::CreateHandle(int32_t type) {
    Close();
    int handle = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        SetLastWinsockError(WsaErrorFromErrno(errno));
        return false;
    }
    m_nHandle = handle;
    return true;
}

bool CNBSocket::Create(int32_t port, int32_t type, int32_t, const char* address) {
    if (!CreateHandle(type)) {
        RecordSocketError();
        return false;
    }
    if (!Bind(port, address)) {
        // Close comes between the failure and its recording, so the code is saved and put back for
        // RecordSocketError to build its text from.
        const int32_t code = GetLastWinsockError();
        Close();
        SetLastWinsockError(code);
        RecordSocketError();
        return false;
    }
    return true;
}

bool CNBSocket::Bind(int32_t port, const char* address) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address != nullptr && !ParseDotted(address, where.sin_addr)) {
        SetLastWinsockError(WSAEINVAL);
        RecordSocketError();
        return false;
    }
    // A fixed port may still have old connections in TIME_WAIT, which would make a restarted
    // listener's bind fail. With port 0 the kernel picks a free port.
    if (port != 0) {
        int on = 1;
        setsockopt(m_nHandle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    return BindAddress(&where, sizeof where);
}

bool CNBSocket::BindAddress(const sockaddr_in* address, int32_t length) {
    if (bind(m_nHandle, reinterpret_cast<const sockaddr*>(address),
             static_cast<socklen_t>(length)) != 0) {
        SetLastWinsockError(WsaErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool CNBSocket::Listen(int32_t backlog) {
    if (m_nHandle == -1) {
        return false;
    }
    if (listen(m_nHandle, backlog) != 0) {
        SetLastWinsockError(WsaErrorFromErrno(errno));
        RecordSocketError();
        return false;
    }
    return true;
}

// Tries the host as a dotted address first, which needs no lookup, then asks the resolver for IPv4
// addresses and takes the first. The connect time-out covers ConnectAddress, not the lookup.
bool CNBSocket::Connect(const char* host, int32_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    if (!ParseDotted(host, where.sin_addr)) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (host == nullptr || *host == '\0' || getaddrinfo(host, nullptr, &hints, &found) != 0 ||
            found == nullptr) {
            SetLastWinsockError(WSAEINVAL);
            RecordSocketError();
            return false;
        }
        where.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    return ConnectAddress(&where, sizeof where);
}

bool CNBSocket::ConnectAddress(const sockaddr_in* address, int32_t length) {
    // Without a bound a dead host holds the caller for minutes.
    const int flags = fcntl(m_nHandle, F_GETFL);
    fcntl(m_nHandle, F_SETFL, flags | O_NONBLOCK);
    int result = connect(m_nHandle, reinterpret_cast<const sockaddr*>(address),
                         static_cast<socklen_t>(length));
    // The error is kept in a variable because the fcntl that restores the mode may overwrite
    // errno.
    int err = result == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
        if (!WaitFor(POLLOUT, Clock::now() + std::chrono::seconds(m_nConnectTimeout))) {
            err = ETIMEDOUT;
        } else {
            // Writable means that the attempt has ended, not that it succeeded. SO_ERROR tells
            // which: 0 for a connection, otherwise the reason, such as a refusal.
            socklen_t size = sizeof err;
            if (getsockopt(m_nHandle, SOL_SOCKET, SO_ERROR, &err, &size) != 0) {
                err = errno;
            }
        }
    }
    // Runs on success and failure alike, so the owner's mode, and the copy of it in m_nBlocking,
    // still hold afterwards.
    fcntl(m_nHandle, F_SETFL, flags);
    if (err != 0) {
        SetLastWinsockError(WsaErrorFromErrno(err));
        return false;
    }
    SetNoDelay(m_nHandle);
    return true;
}

// When a descriptor is already held, host and port are not looked at: the socket is just marked as
// connected.
bool CNBSocket::Open(const char* host, int32_t port) {
    if (m_nHandle == -1) {
        if (!Create(0, SOCK_STREAM, 0, nullptr)) {
            return false;
        }
        if (!Connect(host, port)) {
            const int32_t code = GetLastWinsockError();
            Close();
            SetLastWinsockError(code);
            RecordSocketError();
            return false;
        }
    }
    SetFlagBits(kSocketFlagConnected, true);
    return true;
}

// Can be called again on a closed socket. The next descriptor may have another mode and receive
// time-out, so both cached values return to unknown; otherwise AwaitReadAhead would skip a setting
// that the new one lacks. The error's kind is cleared here, but its flag and text are not.
void CNBSocket::Close() {
    if (m_nHandle != -1) {
        close(m_nHandle);
    }
    m_nHandle = -1;
    DropReadAhead();
    m_nBlocking = -1;
    m_nReceiveWaitMs = -1;
    m_nErrorKind = 0;
    SetFlagBits(kSocketFlagCipher | kSocketFlagConnected, false);
}

// Takes ownership: a later Close or the destructor closes the descriptor. Passing -1 leaves the
// socket closed and not connected.
void CNBSocket::Attach(int32_t handle) {
    Close();
    m_nHandle = handle;
    SetNoDelay(handle);
    SetFlagBits(kSocketFlagConnected, handle != -1);
}

// The new descriptor goes to the other socket, which first closes the one it held. On a blocking
// listener accept4 waits for a connection. A failure sets the thread's last error without
// recording it on either socket.
bool CNBSocket::Accept(CNBSocketInd& other) {
    auto* target = dynamic_cast<CNBSocket*>(&other);
    if (m_nHandle == -1 || target == nullptr) {
        return false;
    }
    int handle = accept4(m_nHandle, nullptr, nullptr, SOCK_CLOEXEC);
    if (handle < 0) {
        SetLastWinsockError(WsaErrorFromErrno(errno));
        return false;
    }
    target->Attach(handle);
    return true;
}

bool CNBSocket::GetPeerAddress(sockaddr_in* address) {
    // sizeof does not evaluate its operand, so a null address is not read here; the test below
    // turns it down.
    socklen_t size = sizeof *address;
    return m_nHandle != -1 && address != nullptr &&
           getpeername(m_nHandle, reinterpret_cast<sockaddr*>(address), &size) == 0;
}

bool CNBSocket::GetLocalAddress(sockaddr_in* address) {
    socklen_t size = sizeof *address;
    return m_nHandle != -1 && address != nullptr &&
           getsockname(m_nHandle, reinterpret_cast<sockaddr*>(address), &size) == 0;
}

int32_t CNBSocket::GetLocalPort() {
    sockaddr_in address{};
    return GetLocalAddress(&address) ? ntohs(address.sin_port) : 0;
}

// Hands the descriptor to the caller, who must close it. Bytes read ahead but not yet taken do not
// go with it.
int32_t CNBSocket::Detach() {
    const int32_t handle = m_nHandle;
    m_nHandle = -1;
    DropReadAhead();
    m_nBlocking = -1;
    m_nReceiveWaitMs = -1;
    SetFlagBits(kSocketFlagConnected, false);
    return handle;
}

bool CNBSocket::SetBlocking(bool blocking) {
    if (m_nHandle == -1) {
        return false;
    }
    const int flags = fcntl(m_nHandle, F_GETFL);
    if (flags < 0) {
        return false;
    }
    // Makes AwaitReadAhead ask for the mode again before it chooses how to wait.
    m_nBlocking = -1;
    return fcntl(m_nHandle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// Counts both places where bytes can wait: 300 in the kernel and 100 read ahead give 400.
int32_t CNBSocket::BytesAvailable() {
    int n = 0;
    if (m_nHandle == -1 || ioctl(m_nHandle, FIONREAD, &n) != 0) {
        n = 0;
    }
    return n + BytesReadAhead();
}

int32_t CNBSocket::DiscardAvailable() {
    const int32_t n = BytesAvailable();
    if (n <= 0) {
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    const int32_t got = ReceiveSome(bytes.data(), n, 0);
    return got < 0 ? 0 : got;
}

// Linux cuts a size above the system limit without an error, so the value is read back. With a
// limit of 212992, asking for 1048576 reads back 425984 and returns false, while asking for 65536
// reads back 131072 and returns true.
bool CNBSocket::SetBufferSize(int option, int32_t n) {
    if (n < 0 || m_nHandle == -1) {
        return false;
    }
    if (setsockopt(m_nHandle, SOL_SOCKET, option, &n, sizeof n) != 0) {
        return false;
    }
    int32_t got = 0;
    socklen_t size = sizeof got;
    // The kernel doubles the size it is given for its own book-keeping.
    return getsockopt(m_nHandle, SOL_SOCKET, option, &got, &size) == 0 && size == 4 && got >= n;
}

bool CNBSocket::SetSendBufferSize(int32_t n) {
    return SetBufferSize(SO_SNDBUF, n);
}

bool CNBSocket::SetReceiveBufferSize(int32_t n) {
    return SetBufferSize(SO_RCVBUF, n);
}

bool CNBSocket::WaitFor(short events, Clock::time_point deadline) {
    for (;;) {
        // Rounded up, so that a remaining 0.3 ms polls for 1 ms. Rounding down would give 0 and
        // report a time-out before the deadline. The time left is worked out anew on each pass, so
        // signals do not lengthen the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{m_nHandle, events, 0};
        const int ready =
            poll(&entry, 1, static_cast<int>(left.count() > INT_MAX ? INT_MAX : left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return true;  // the next call reports the failure
        }
    }
}

int64_t CNBSocket::TakeReadAhead(uint8_t* target, int64_t n, bool peek) {
    const int64_t take = std::min<int64_t>(n, BytesReadAhead());
    if (take > 0) {
        std::memcpy(target, m_readAhead.get() + m_nReadAheadAt, static_cast<size_t>(take));
        if (!peek) {
            m_nReadAheadAt += static_cast<size_t>(take);
        }
    }
    // Once empty, both positions go back to 0, and the next fill has the whole block without
    // moving anything.
    if (m_nReadAheadAt == m_nReadAheadEnd) {
        DropReadAhead();
    }
    return take;
}

ssize_t CNBSocket::FillReadAhead() {
    if (!m_readAhead) {
        m_readAhead = std::make_unique<uint8_t[]>(kReadAheadBytes);
    }
    // Unread bytes move to the front so that the free space lies in one piece behind them. The
    // ranges can overlap, hence memmove.
    if (m_nReadAheadAt != 0) {
        std::memmove(m_readAhead.get(), m_readAhead.get() + m_nReadAheadAt,
                     m_nReadAheadEnd - m_nReadAheadAt);
        m_nReadAheadEnd -= m_nReadAheadAt;
        m_nReadAheadAt = 0;
    }
    // No call that could change errno may follow this one, since Receive examines errno after a
    // negative result.
    const ssize_t r = recv(m_nHandle, m_readAhead.get() + m_nReadAheadEnd,
                           kReadAheadBytes - m_nReadAheadEnd, MSG_DONTWAIT);
    if (r > 0) {
        m_nReadAheadEnd += static_cast<size_t>(r);
    }
    return r;
}

// Answers from the read-ahead when it holds bytes. Otherwise a non-blocking descriptor needs poll
// and then recv, while a blocking one needs just recv with SO_RCVTIMEO. That option is set again
// only when waitMs changes, so repeated waits of one length cost a single system call.
int32_t CNBSocket::AwaitReadAhead(int32_t waitMs) {
    if (BytesReadAhead() > 0) {
        return BytesReadAhead();
    }
    if (m_nHandle == -1) {
        return -1;
    }
    if (m_nBlocking < 0) {
        const int flags = fcntl(m_nHandle, F_GETFL);
        m_nBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0 ? 1 : 0;
    }
    if (m_nBlocking == 0) {
        // POLLRDHUP also wakes the wait when the peer shuts down its sending side; recv then
        // returns 0.
        pollfd entry{m_nHandle, POLLIN | POLLRDHUP, 0};
        if (poll(&entry, 1, waitMs) <= 0) {
            return -1;
        }
    } else if (m_nReceiveWaitMs != waitMs) {
        // 2500 ms becomes 2 s and 500000 microseconds.
        timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
        if (setsockopt(m_nHandle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
            return -1;
        }
        m_nReceiveWaitMs = waitMs;
    }
    if (!m_readAhead) {
        m_readAhead = std::make_unique<uint8_t[]>(kReadAheadBytes);
    }
    // Every other receive passes MSG_DONTWAIT; only this one waits.
    const ssize_t r = recv(m_nHandle, m_readAhead.get(), kReadAheadBytes, 0);
    if (r < 0 && IsWouldBlock(errno)) {
        return -1;
    }
    if (r <= 0) {
        return 0;  // closed, or failed as a closed connection would
    }
    m_nReadAheadAt = 0;
    m_nReadAheadEnd = static_cast<size_t>(r);
    return static_cast<int32_t>(r);
}

int32_t CNBSocket::ReceiveSome(void* bytes, int32_t n, int32_t flags) {
    if (m_nHandle == -1) {
        return -1;
    }
    // Bytes read ahead are older than those in the kernel and go first. The answer may be shorter
    // than n even when more has arrived.
    if (BytesReadAhead() > 0) {
        return static_cast<int32_t>(
            TakeReadAhead(static_cast<uint8_t*>(bytes), n, (flags & MSG_PEEK) != 0));
    }
    const ssize_t got = recv(m_nHandle, bytes, static_cast<size_t>(n), flags | MSG_DONTWAIT);
    if (got >= 0) {
        return static_cast<int32_t>(got);
    }
    if (IsWouldBlock(errno)) {
        // Nothing has arrived yet. A peer that closed also gives 0, through the branch above, so 0
        // alone does not tell the two apart.
        return 0;
    }
    SetLastWinsockError(WsaErrorFromErrno(errno));
    RecordSocketError();
    return -1;
}

// Collects n bytes, restarting the time-out whenever some arrive, so a slow but steady peer can
// take longer than the time-out in total. The result may be short after a time-out, a close or a
// late error; callers compare it with n.
int64_t CNBSocket::Receive(void* bytes, int64_t n, int32_t flags, int32_t timeout) {
    if (m_nHandle == -1) {
        return 0;
    }
    NoteActivity(kSocketActivityReceive);
    auto* target = static_cast<uint8_t*>(bytes);
    const bool peek = (flags & MSG_PEEK) != 0;
    const auto wait = std::chrono::seconds(timeout < 0 ? 0 : timeout);
    auto deadline = Clock::now() + wait;
    // Peeked bytes are read ahead and stay there until taken, so a poll
    // waits for more as it would for any.
    int64_t got = peek ? 0 : TakeReadAhead(target, n, false);
    bool first = true;
    while ((peek ? BytesReadAhead() : got) < n) {
        ssize_t r = 0;
        // The read-ahead is empty by now, or it would have met the demand, so reading straight
        // into the caller's block keeps the order. Smaller rests go through the read-ahead: asking
        // for a 16-byte header when 328 bytes have arrived takes 16 and leaves 312 for the next
        // call.
        if (!peek && n - got >= static_cast<int64_t>(kReadAheadBytes)) {
            r = recv(m_nHandle, target + got, static_cast<size_t>(CutToCall(n - got)),
                     flags | MSG_DONTWAIT);
            got += r > 0 ? r : 0;
        } else if ((r = FillReadAhead()) > 0 && !peek) {
            got += TakeReadAhead(target + got, n - got, false);
        }
        if (r > 0) {
            deadline = Clock::now() + wait;
            NoteActivity(kSocketActivityReceive);
            continue;
        }
        if (r == 0) {
            break;  // the peer closed
        }
        if (!IsWouldBlock(errno)) {
            if (first) {
                SetLastWinsockError(WsaErrorFromErrno(errno));
                RecordSocketError("Receive(): ");
                return -1;
            }
            break;
        }
        // A zero time-out asks for what is there now, so the call ends without polling.
        if (first && timeout == 0) {
            SetError(kSocketErrorTimeout);
            return -1;
        }
        first = false;
        if (!WaitFor(POLLIN, deadline)) {
            SetError(kSocketErrorTimeout);
            break;
        }
    }
    return peek ? TakeReadAhead(target, n, true) : got;
}

int64_t CNBSocket::Send(const void* bytes, int64_t n, int32_t flags) {
    if (m_nHandle == -1) {
        return 0;
    }
    NoteActivity(kSocketActivitySend);
    const auto* source = static_cast<const uint8_t*>(bytes);
    const auto wait = std::chrono::seconds(kSendProgressTimeout);
    auto deadline = Clock::now() + wait;
    int64_t sent = 0;
    while (sent < n) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would end the process by default.
        const ssize_t r = send(m_nHandle, source + sent, static_cast<size_t>(CutToCall(n - sent)),
                               flags | MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r >= 0) {
            if (r > 0) {
                sent += r;
                deadline = Clock::now() + wait;
                NoteActivity(kSocketActivitySend);
            }
            continue;
        }
        if (!IsWouldBlock(errno)) {
            SetLastWinsockError(WsaErrorFromErrno(errno));
            RecordSocketError("Send(): ");
            return -1;
        }
        // The deadline restarts whenever bytes are taken, so this means that the peer accepted
        // nothing for the whole of kSendProgressTimeout. How much went out before is not reported.
        if (!WaitFor(POLLOUT, deadline)) {
            SetLastWinsockError(WSAEWOULDBLOCK);
            RecordSocketError("Send(): ");
            return -1;
        }
    }
    return n;
}
