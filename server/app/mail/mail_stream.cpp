/*
 * Carries mail protocol bytes over one TCP connection that can start in the clear and switch to
 * TLS midway. Open or Attach supplies a non-blocking socket, StartTls may then layer OpenSSL over
 * it through a custom BIO, and Read and Write take the encrypted or the plain path by asking
 * IsEncrypted. Waiting is done with poll against a deadline fixed at the start of the call. Errors
 * on a live connection go through Fail, which records the text and number and closes the stream,
 * so a new Open or Attach is needed afterwards. The free functions prepare the TLS settings and
 * the host and port.
 */
#include "server/app/mail/mail_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <new>

#include "common/log_hook.h"
#include "common/nb_string.h"
#include "common/registry/nb_registry.h"
#include "common/wire/socket.h"
#include "common/wire/winsock_text.h"

namespace {

using MailClock = std::chrono::steady_clock;

std::string MailSocketErrorText(int32_t code) {
    CNBString text;
    GetWinsockErrorTextFor(code, text);
    return text.GetText();
}

// A deadline already past gives 0, so poll checks once and returns. A negative number would make
// poll wait without end. The upper clamp keeps a distant deadline within poll's int.
int32_t MailMsLeft(MailClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - MailClock::now()).count();
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT_MAX));
}

// False when the deadline passed first; a poll error is left to the next
// read or write to report.
bool MailWaitFor(int fd, short events, MailClock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        // The time left is worked out again on each turn, so a signal that interrupts poll does
        // not lengthen the wait.
        const int n = ::poll(&entry, 1, MailMsLeft(deadline));
        if (n > 0) {
            return true;
        }
        if (n == 0) {
            return false;
        }
        if (errno != EINTR) {
            return true;
        }
    }
}

// What the socket BIO knows: its descriptor, and whether the peer hung up,
// which OpenSSL asks for (BIO_CTRL_EOF) to tell an end from an error.
struct MailBioState {
    // Borrowed from the stream's socket; the BIO does not close it. It stays -1 until StartTls
    // fills it in.
    int m_nFd = -1;
    bool m_bEof = false;
};

MailBioState* MailBioStateOf(BIO* bio) {
    return static_cast<MailBioState*>(BIO_get_data(bio));
}

// A socket BIO that sends with MSG_NOSIGNAL: a server that hangs up while
// we write must not end the process with SIGPIPE.
int MailBioWrite(BIO* bio, const char* bytes, int n) {
    // Stale retry flags would make SSL_get_error report a wait after a real failure, so each call
    // starts by clearing them.
    BIO_clear_retry_flags(bio);
    const int fd = MailBioStateOf(bio)->m_nFd;
    const ssize_t sent = ::send(fd, bytes, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        // The retry flag is what turns a full send buffer into SSL_ERROR_WANT_WRITE for the
        // caller. Without it the same result would read as a broken connection.
        BIO_set_retry_write(bio);
    }
    return static_cast<int>(sent);
}

int MailBioRead(BIO* bio, char* bytes, int n) {
    BIO_clear_retry_flags(bio);
    MailBioState* state = MailBioStateOf(bio);
    const ssize_t got = ::recv(state->m_nFd, bytes, static_cast<size_t>(n), MSG_DONTWAIT);
    // A zero-byte request also returns 0, so only a request for at least one byte counts as the
    // peer's end.
    if (got == 0 && n > 0) {
        state->m_bEof = true;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        BIO_set_retry_read(bio);
    }
    return static_cast<int>(got);
}

long MailBioCtrl(BIO* bio, int command, long, void*) {
    if (command == BIO_CTRL_EOF) {
        const MailBioState* state = MailBioStateOf(bio);
        return state != nullptr && state->m_bEof ? 1 : 0;
    }
    // Nothing is buffered here, so a flush has nothing to do, but it must report success or the
    // handshake would stop. Other commands answer 0, meaning not supported.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int MailBioCreate(BIO* bio) {
    auto* state = new (std::nothrow) MailBioState;
    if (state == nullptr) {
        // Returning 0 makes BIO_new fail, which StartTls sees as a null BIO.
        return 0;
    }
    BIO_set_data(bio, state);
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

// Runs when the owning SSL is freed, or from BIO_free on an early exit of StartTls. It releases
// the state alone and leaves the socket to the stream.
int MailBioDestroy(BIO* bio) {
    delete MailBioStateOf(bio);
    BIO_set_data(bio, nullptr);
    return 1;
}

BIO_METHOD* MailBioMethod() {
    // Built once on first use and kept for the life of the process, since the BIOs point to it.
    // The static initialiser also makes a first call from several threads at once build a single
    // table.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "nimbra mail socket");
        if (m != nullptr) {
            BIO_meth_set_write(m, MailBioWrite);
            BIO_meth_set_read(m, MailBioRead);
            BIO_meth_set_ctrl(m, MailBioCtrl);
            BIO_meth_set_create(m, MailBioCreate);
            BIO_meth_set_destroy(m, MailBioDestroy);
        }
        return m;
    }();
    return method;
}

// StartTls needs the difference because an address is checked against other certificate entries
// than a name and is not sent as a server name.
bool MailHostIsAddress(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// Returns the oldest queued error, usually the cause, and drops the rest so that a later operation
// on this thread is not blamed for them. The text is empty when nothing was queued.
std::string MailTlsErrorQueueText() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return std::string();
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns the OpenSSL objects of one connection. Both free calls accept null, so a half-built set-up
// can be dropped at any point, and SSL_free also releases the attached BIO.
struct CNBMailStream::Tls {
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    // Set once the handshake has succeeded; until then the stream does not count as encrypted and
    // Close sends no close_notify.
    bool m_bEstablished = false;
    ~Tls() {
        SSL_free(m_ssl);
        SSL_CTX_free(m_context);
    }
};

NBMailTlsSettings NBReadMailTlsSettings(CNBRegistryInd& settings) {
    NBMailTlsSettings result;
    CNBString text;
    if (settings.GetValue(kMailTlsVerifySetting, text, 0)) {
        text.Trim();
        // Checking is switched off only by a value that starts with a digit and reads as zero. "0"
        // turns it off, while "1", an empty value or a word such as "no" leaves it on, so a typing
        // slip does not disable it.
        result.m_bVerify = !(text.GetLength() > 0 && text.ToInt() == 0 &&
                             std::isdigit(static_cast<unsigned char>(text.GetText()[0])));
    }
    text.Empty();
    if (settings.GetValue(kMailCACertFileSetting, text, 0)) {
        text.Trim();
        result.m_strCACertFile = text.GetText();
    }
    return result;
}

void NBWarnIfMailTlsUnverified(const NBMailTlsSettings& settings) {
    if (!settings.m_bVerify) {
        LogServerMessageWithoutMail(
            kLogWarning,
            "The mail servers' TLS certificates are not checked because the setting MailTLSVerify "
            "is 0.  Anyone on the network path to the SMTP or POP3 server can read and change "
            "the mail and the credentials.");
    }
}

// The warning is logged here, when the settings are read, and StartTls does not repeat it for each
// connection.
void CNBMailTlsStartSettings::Read(CNBRegistryInd& settings) {
    m_settings = NBReadMailTlsSettings(settings);
    NBWarnIfMailTlsUnverified(m_settings);
}

// Splits "host" or "host:port" after trimming blanks and tabs. With a default of 25, "mail" gives
// mail and 25, and "mail:2525" gives mail and 2525. A second colon fails the digit test, so a bare
// IPv6 address is refused.
bool NBSplitMailHost(const std::string& option, int32_t defaultPort, std::string& host,
                     int32_t& port) {
    const size_t first = option.find_first_not_of(" \t");
    const size_t last = option.find_last_not_of(" \t");
    const std::string text =
        first == std::string::npos ? std::string() : option.substr(first, last - first + 1);
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        host = text;
        port = defaultPort;
        // A blank option returns false here, with host emptied and port set to the default. The
        // other refusals leave both outputs untouched.
        return !host.empty();
    }
    const std::string digits = text.substr(colon + 1);
    // Five digits are enough for a port and keep std::stoi from overflowing. "99999" passes this
    // test and is refused by the range check below.
    if (colon == 0 || digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return false;
    }
    const int32_t value = std::stoi(digits);
    if (value < 1 || value > 65535) {
        return false;
    }
    host = text.substr(0, colon);
    port = value;
    return true;
}

CNBMailStream::CNBMailStream() = default;

CNBMailStream::~CNBMailStream() {
    Close();
}

// Callers work out the error code before calling, because Close may change errno. Close leaves the
// text and number alone, so they can still be read afterwards.
void CNBMailStream::Fail(const std::string& text, int32_t errorNumber) {
    m_strError = text;
    m_nErrorNumber = errorNumber;
    Close();
}

// Drops any earlier connection and its error first. The new socket is handed to m_socket only
// after connecting, so after a failure the stream stays closed.
CNBMailStream::Connect CNBMailStream::Open(const std::string& host, int32_t port) {
    Close();
    m_strError.clear();
    m_nErrorNumber = 0;
    auto socket = std::make_unique<CNBSocket>();
    if (!socket->Create(0, SOCK_STREAM, 0, nullptr)) {
        m_nErrorNumber = GetLastWinsockError();
        m_strError = socket->GetErrorText().GetText();
        return Connect::CreateFailed;
    }
    if (!socket->Connect(host.c_str(), port)) {
        m_nErrorNumber = GetLastWinsockError();
        m_strError = MailSocketErrorText(m_nErrorNumber);
        return Connect::ConnectFailed;
    }
    // Switched after the connect, so that call runs in the socket's initial mode; from here on,
    // waiting is left to poll.
    socket->SetBlocking(false);
    m_socket = std::move(socket);
    return Connect::Ok;
}

// Puts an existing handle in the same state as one from Open: non-blocking, unencrypted and with
// no error recorded.
void CNBMailStream::Attach(int32_t handle) {
    Close();
    m_strError.clear();
    m_nErrorNumber = 0;
    m_socket = std::make_unique<CNBSocket>();
    m_socket->Attach(handle);
    m_socket->SetBlocking(false);
}

// Can be called repeatedly and on a stream that was never opened. TLS is taken down before the
// socket because close_notify still has to go out through the descriptor.
void CNBMailStream::Close() {
    if (m_tls && m_tls->m_bEstablished) {
        // close_notify, not waited for: the socket goes next.
        SSL_shutdown(m_tls->m_ssl);
        ERR_clear_error();
    }
    m_tls.reset();
    if (m_socket) {
        m_socket->Close();
        m_socket.reset();
    }
}

bool CNBMailStream::IsOpen() const {
    return m_socket && m_socket->IsOpen();
}

bool CNBMailStream::IsEncrypted() const {
    return m_tls && m_tls->m_bEstablished;
}

// Returns the number of bytes read, 0 when the wait ran out or capacity is not positive, and -1 on
// an error or when the server closed. After a 0 from a timeout the connection stays open and the
// caller may read again.
int64_t CNBMailStream::Read(void* bytes, int64_t capacity, int32_t waitMs) {
    if (!IsOpen()) {
        m_strError = "The connection to the mail server is not open.";
        return -1;
    }
    if (capacity <= 0) {
        return 0;
    }
    const int fd = m_socket->GetHandle();
    const auto deadline = MailClock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    const int n = static_cast<int>(std::min<int64_t>(capacity, INT_MAX));
    for (;;) {
        // Reading comes before waiting: OpenSSL may already hold decrypted bytes while the socket
        // has none, and a poll first would then wait for data that has arrived.
        if (IsEncrypted()) {
            ERR_clear_error();
            // An end reads as SSL_ERROR_SYSCALL with errno 0, never as what an
            // earlier wait left there.
            errno = 0;
            const int got = SSL_read(m_tls->m_ssl, bytes, n);
            if (got > 0) {
                return got;
            }
            const int kind = SSL_get_error(m_tls->m_ssl, got);
            if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
                // TLS may have to send protocol data before it can go on reading, so the event to
                // wait for comes from OpenSSL and not from the direction of the call.
                if (!MailWaitFor(fd, kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) {
                    return 0;
                }
                continue;
            }
            if (kind == SSL_ERROR_ZERO_RETURN || (kind == SSL_ERROR_SYSCALL && errno == 0)) {
                Fail("The mail server closed the connection.", 0);
            } else if (kind == SSL_ERROR_SYSCALL) {
                const int32_t code = WsaErrorFromErrno(errno);
                Fail(MailSocketErrorText(code), code);
            } else {
                Fail("The TLS connection to the mail server failed: " + MailTlsErrorQueueText(), 0);
            }
            return -1;
        }
        const ssize_t got = ::recv(fd, bytes, static_cast<size_t>(n), MSG_DONTWAIT);
        if (got > 0) {
            return got;
        }
        if (got == 0) {
            Fail("The mail server closed the connection.", 0);
            return -1;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!MailWaitFor(fd, POLLIN, deadline)) {
                return 0;
            }
            continue;
        }
        const int32_t code = WsaErrorFromErrno(errno);
        Fail(MailSocketErrorText(code), code);
        return -1;
    }
}

// Returns true only when all the bytes were accepted for sending. On a failure part of them may
// already be out, which is why a timeout closes the stream here, unlike in Read.
bool CNBMailStream::Write(std::string_view bytes) {
    if (!IsOpen()) {
        m_strError = "The connection to the mail server is not open.";
        return false;
    }
    const int fd = m_socket->GetHandle();
    // One deadline covers the whole call, not each piece, and is at least one second away.
    const auto deadline = MailClock::now() + std::chrono::seconds(std::max(m_nWriteSeconds, 1));
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t left = std::min<size_t>(bytes.size() - done, INT_MAX);
        short waitEvent = POLLOUT;
        if (IsEncrypted()) {
            ERR_clear_error();
            const int sent = SSL_write(m_tls->m_ssl, bytes.data() + done, static_cast<int>(left));
            if (sent > 0) {
                // A TLS record holds at most 16384 bytes, so with partial writes 20000 bytes can
                // go as 16384 and then 3616. When OpenSSL asks to wait, done stays put and the
                // next turn offers the same bytes again, as SSL_write requires.
                done += static_cast<size_t>(sent);
                continue;
            }
            const int kind = SSL_get_error(m_tls->m_ssl, sent);
            if (kind == SSL_ERROR_WANT_READ) {
                waitEvent = POLLIN;
            } else if (kind != SSL_ERROR_WANT_WRITE) {
                const int32_t code = kind == SSL_ERROR_SYSCALL ? WsaErrorFromErrno(errno) : 0;
                Fail(code != 0 ? MailSocketErrorText(code)
                               : "The TLS connection to the mail server failed: " +
                                     MailTlsErrorQueueText(),
                     code);
                return false;
            }
        } else {
            const ssize_t sent = ::send(fd, bytes.data() + done, left, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0) {
                done += static_cast<size_t>(sent);
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                const int32_t code = WsaErrorFromErrno(errno);
                Fail(MailSocketErrorText(code), code);
                return false;
            }
        }
        if (!MailWaitFor(fd, waitEvent, deadline)) {
            Fail("Sending to the mail server timed out.", 0);
            return false;
        }
    }
    return true;
}

// Upgrades the open connection in place and returns true at once if it is already encrypted. A
// failed set-up closes the stream, so the caller cannot carry on in the clear over the same
// connection.
bool CNBMailStream::StartTls(const std::string& host, const NBMailTlsSettings& settings,
                             int32_t waitSeconds) {
    if (!IsOpen()) {
        m_strError = "The connection to the mail server is not open.";
        return false;
    }
    if (IsEncrypted()) {
        return true;
    }
    ERR_clear_error();
    auto tls = std::make_unique<Tls>();
    tls->m_context = SSL_CTX_new(TLS_client_method());
    BIO* bio = MailBioMethod() != nullptr ? BIO_new(MailBioMethod()) : nullptr;
    if (tls->m_context == nullptr || bio == nullptr) {
        // Until SSL_set_bio the BIO belongs to this function, so each earlier exit frees it by
        // hand. BIO_free accepts null.
        BIO_free(bio);
        Fail("The TLS set-up with the mail server failed: " + MailTlsErrorQueueText(), 0);
        return false;
    }
    SSL_CTX_set_min_proto_version(tls->m_context, TLS1_2_VERSION);
    // A server that hangs up without close_notify reads as closed, not as a TLS fault.
    SSL_CTX_set_options(tls->m_context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Partial writes let SSL_write report progress piece by piece, which the loop in Write adds
    // up.
    SSL_CTX_set_mode(tls->m_context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (settings.m_bVerify) {
        const bool loaded =
            settings.m_strCACertFile.empty()
                ? SSL_CTX_set_default_verify_paths(tls->m_context) == 1
                : SSL_CTX_load_verify_locations(tls->m_context, settings.m_strCACertFile.c_str(),
                                                nullptr) == 1;
        if (!loaded) {
            BIO_free(bio);
            Fail(
                "The TLS set-up with the mail server failed: the CA certificates could not be "
                "read" +
                    (settings.m_strCACertFile.empty() ? std::string()
                                                      : " from " + settings.m_strCACertFile) +
                    ".",
                0);
            return false;
        }
        SSL_CTX_set_verify(tls->m_context, SSL_VERIFY_PEER, nullptr);
    } else {
        SSL_CTX_set_verify(tls->m_context, SSL_VERIFY_NONE, nullptr);
    }
    tls->m_ssl = SSL_new(tls->m_context);
    if (tls->m_ssl == nullptr) {
        BIO_free(bio);
        Fail("The TLS set-up with the mail server failed: " + MailTlsErrorQueueText(), 0);
        return false;
    }
    const int fd = m_socket->GetHandle();
    MailBioStateOf(bio)->m_nFd = fd;
    // The SSL takes over the BIO here, for both directions with a single reference. Freeing it by
    // hand after this line would free it twice.
    SSL_set_bio(tls->m_ssl, bio, bio);
    const bool isAddress = MailHostIsAddress(host);
    // The server name extension carries host names only, so an address is not sent.
    if (!isAddress) {
        SSL_set_tlsext_host_name(tls->m_ssl, host.c_str());
    }
    // A valid chain alone would also accept a certificate issued for another host, so the expected
    // name or address is set before the handshake. The flag refuses wildcards that cover part of a
    // label, such as "ma*".
    if (settings.m_bVerify) {
        X509_VERIFY_PARAM* param = SSL_get0_param(tls->m_ssl);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        const int set = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                                  : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        if (set != 1) {
            Fail("The TLS set-up with the mail server failed: the host name " + host +
                     " cannot be checked.",
                 0);
            return false;
        }
    }
    // The limit is for the whole handshake, however many round trips it takes, and is at least one
    // second.
    const auto deadline = MailClock::now() + std::chrono::seconds(std::max(waitSeconds, 1));
    for (;;) {
        ERR_clear_error();
        errno = 0;
        const int result = SSL_connect(tls->m_ssl);
        if (result == 1) {
            break;
        }
        const int kind = SSL_get_error(tls->m_ssl, result);
        // When the wait runs out, kind still holds the WANT value, and the first branch below uses
        // that to report a timeout.
        if ((kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) &&
            MailWaitFor(fd, kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) {
            continue;
        }
        std::string reason;
        const long verify = SSL_get_verify_result(tls->m_ssl);
        if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
            reason = "the server did not answer in time";
        } else if (verify != X509_V_OK) {
            reason = std::string("the server's certificate was refused (") +
                     X509_verify_cert_error_string(verify) + ")";
        } else {
            reason = MailTlsErrorQueueText();
            if (reason.empty()) {
                reason = kind == SSL_ERROR_SYSCALL && errno != 0
                             ? MailSocketErrorText(WsaErrorFromErrno(errno))
                             : "the server closed the connection";
            }
        }
        Fail("The TLS set-up with the mail server failed: " + reason + ".", 0);
        return false;
    }
    tls->m_bEstablished = true;
    // Handed over only after success. On the failure paths m_tls stays empty and the local object
    // is freed on return.
    m_tls = std::move(tls);
    return true;
}
