#pragma once
// CPOPMail: one connection to a POP3 server over the mail stream. It sends
// commands and reads their status lines ("+OK ..." / "-ERR ..."), and
// receives the multi-line answers (RETR, CAPA) through a message reader.
// Every read waits with poll(2) for at most the greeting or the reply wait;
// bytes that came after a status line stay for what is read next.
//
//     CPOPMail pop(greetingWait, replyWait);
//     CNBString error;
//     if (!pop.Connect("mail.example.com:995", CPOPMail::kDefaultPort, error)) ...
//     pop.ReadGreeting();
//     if (pop.SendCommand("STAT") == CPOPMail::kStatusOk && pop.GetResponseCode() == 1) ...

#include <cstdint>
#include <string>

#include "common/nb_string.h"
#include "server/app/mail/mail_stream.h"

class CNBPopMessageReader;

class CPOPMail {
public:
    static constexpr int32_t kDefaultPort = 110;
    static constexpr int32_t kStatusOk = 0;
    static constexpr int32_t kStatusNoReply = 1;
    static constexpr int32_t kStatusSendFailed = 2;
    static constexpr int32_t kStatusReadError = 3;
    // A status line's text keeps at most this many characters.
    static constexpr int32_t kMaxResponseText = 254;
    // A multi-line answer must end within this many reply waits, however
    // steadily its bytes come.
    static constexpr int32_t kMessageWaitFactor = 10;
    static constexpr int32_t kMinMessageWaitSeconds = 600;
    static constexpr int32_t kStatusTooLong = 4;

    CPOPMail(int16_t greetingWaitSeconds, int16_t replyWaitSeconds);
    ~CPOPMail();
    CPOPMail(const CPOPMail&) = delete;
    CPOPMail& operator=(const CPOPMail&) = delete;

    // hostOption is "host" or "host:port" (port 1..65535, else defaultPort).
    // False with the Part's error text (and the socket's) when no
    // connection could be made.
    bool Connect(const char* hostOption, int32_t defaultPort, CNBString& errorText);
    // The host name connected to (for the certificate check).
    const std::string& GetHost() const { return m_strHost; }
    // Takes an already connected descriptor (tests).
    void Attach(int32_t handle);

    // The greeting; when none comes in time the code is 1, as after "+OK".
    int32_t ReadGreeting();
    // Sends the text and CR LF, then reads the status line.
    int32_t SendCommand(const char* text);
    // The multi-line answer after a positive status line, to its end line:
    // 0, or kStatusReadError on a read error, silence past the reply wait or
    // no end line within the message wait; kStatusTooLong when maxBytes
    // (0: no bound) came without the end line.
    int32_t ReceiveMessage(CNBPopMessageReader& reader, uint64_t maxBytes = 0);
    // The overall bound of one multi-line answer.
    void SetMessageWaitSeconds(int32_t seconds) { m_nMessageWait = seconds; }
    int32_t GetMessageWaitSeconds() const { return m_nMessageWait; }
    bool IsOpen() const { return m_stream.IsOpen(); }
    // TLS in place; false with the reason (the connection is closed then).
    bool StartTls(const NBMailTlsSettings& settings, CNBString& errorText);
    bool IsEncrypted() const { return m_stream.IsEncrypted(); }
    void Close();

    // The last status line: 1 when it began with "+", else -1; its text.
    int16_t GetResponseCode() const { return m_nCode; }
    const CNBString& GetResponseText() const { return m_strText; }
    const std::string& GetSocketErrorText() const { return m_stream.GetErrorText(); }
    int32_t GetSocketErrorNumber() const { return m_stream.GetErrorNumber(); }

private:
    int32_t ReadStatusLine(int32_t waitSeconds);
    // Feeds the held bytes to the status-line parser; true at the line's LF.
    bool ParseHeldBytes();

    CNBMailStream m_stream;
    std::string m_strHost;
    int16_t m_nGreetingWait;
    int16_t m_nReplyWait;
    int32_t m_nMessageWait;
    // Bytes received and not yet consumed.
    std::string m_held;
    size_t m_nHeldStart = 0;
    // The status-line parser, per connection.
    int m_nParseState = 0;
    int16_t m_nCode = 0;
    CNBString m_strText;
    std::string m_textSoFar;
};
