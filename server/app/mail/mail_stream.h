#pragma once
// CNBMailStream: the connection the mail transports (SMTP, POP3) talk over.
// A TCP connection to the mail server with a bounded connect, reads that wait
// with poll(2) for at most the time asked, whole writes with a bound, and an
// upgrade to TLS in place (STARTTLS, STLS) that checks the server's
// certificate and host name. A failed upgrade closes the stream: nothing
// more goes over it in clear.
//
//     CNBMailStream stream;
//     if (stream.Open(host, port) != CNBMailStream::Connect::Ok) ... stream.GetErrorText()
//     stream.Write("EHLO me\r\n");
//     char bytes[256];
//     const int64_t n = stream.Read(bytes, sizeof bytes, 1000);  // 0: nothing within 1 s
//     if (!stream.StartTls(host, NBReadMailTlsSettings(settings))) ... // stream closed
//
// One thread uses a stream at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CNBRegistryInd;
class CNBSocket;

// The TLS settings of the mail transports.
struct NBMailTlsSettings {
    // "MailTLSVerify": 0 turns the certificate and host-name check off.
    bool m_bVerify = true;
    // "MailCACertFile": a PEM file of trusted certificates; empty: the
    // system's CA store.
    std::string m_strCACertFile;
};

constexpr const char* kMailTlsVerifySetting = "MailTLSVerify";
constexpr const char* kMailCACertFileSetting = "MailCACertFile";

// Reads "MailTLSVerify" (default 1) and "MailCACertFile" (default empty).
NBMailTlsSettings NBReadMailTlsSettings(CNBRegistryInd& settings);

// Logs the Warning that certificates go unchecked when "MailTLSVerify" is 0.
void NBWarnIfMailTlsUnverified(const NBMailTlsSettings& settings);

// The TLS settings as the server read them at start, with the Warning. The
// transports use these for the whole run, so the Warning at start always
// tells the truth; a changed setting waits for the next start. Read runs
// before the threads that Get start.
class CNBMailTlsStartSettings {
public:
    void Read(CNBRegistryInd& settings);
    const NBMailTlsSettings& Get() const { return m_settings; }

private:
    NBMailTlsSettings m_settings;
};

// Splits a host option "host" or "host:port". A plain name keeps the default
// port. False when the host is empty or the port is not a decimal 1..65535.
bool NBSplitMailHost(const std::string& option, int32_t defaultPort, std::string& host,
                     int32_t& port);

class CNBMailStream {
public:
    enum class Connect {
        Ok,
        CreateFailed,   // no socket ("Error creating the socket connection.")
        ConnectFailed,  // refused, unreachable, unknown host or the bound passed
    };

    static constexpr int32_t kDefaultHandshakeSeconds = 20;
    static constexpr int32_t kDefaultWriteSeconds = 60;

    CNBMailStream();
    ~CNBMailStream();
    CNBMailStream(const CNBMailStream&) = delete;
    CNBMailStream& operator=(const CNBMailStream&) = delete;

    // Opens a TCP connection within the socket's connect bound (20 s); an
    // open stream is closed first.
    Connect Open(const std::string& host, int32_t port);
    // Takes a connected descriptor (a socketpair end in tests) as the stream.
    void Attach(int32_t handle);
    // Shuts TLS down (close_notify, unanswered) and closes the socket.
    void Close();
    bool IsOpen() const;
    bool IsEncrypted() const;

    // Bytes read, waiting up to waitMs for the first; 0 when nothing came in
    // that time; -1 on an error or when the server closed (the stream is
    // then closed, GetErrorText says which).
    int64_t Read(void* bytes, int64_t capacity, int32_t waitMs);
    // All of the bytes, or false with the error text (the stream closed)
    // when they cannot go within the write bound.
    bool Write(std::string_view bytes);
    void SetWriteSeconds(int32_t seconds) { m_nWriteSeconds = seconds; }

    // TLS client hand-shake within waitSeconds, checking the certificate and
    // the host name (a name or an IP address) unless the settings turn the
    // check off. Call it when the server has offered TLS and nothing of its
    // reply is left unread. False closes the stream.
    bool StartTls(const std::string& host, const NBMailTlsSettings& settings,
                  int32_t waitSeconds = kDefaultHandshakeSeconds);

    // The last failure as a sentence for the transports' error texts: the
    // socket's error text, or why the TLS set-up failed.
    const std::string& GetErrorText() const { return m_strError; }
    // The socket error code of the last failure (the log's Winsock numbering),
    // 0 when the failure was not the socket's.
    int32_t GetErrorNumber() const { return m_nErrorNumber; }

private:
    struct Tls;

    void Fail(const std::string& text, int32_t errorNumber);

    std::unique_ptr<CNBSocket> m_socket;
    std::unique_ptr<Tls> m_tls;
    int32_t m_nWriteSeconds = kDefaultWriteSeconds;
    std::string m_strError;
    int32_t m_nErrorNumber = 0;
};
