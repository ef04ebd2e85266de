#pragma once
// CSMTPMail: the SMTP transport. It opens one connection to the mail server
// (the greeting, EHLO or HELO, STARTTLS then EHLO again when the server
// offers it, AUTH PLAIN, LOGIN or CRAM-MD5 when an account is configured),
// sends queued messages with the shared composer and closes with QUIT.
//
//     CSMTPMail smtp;
//     smtp.SetReplyWaitSeconds(20);
//     if (smtp.Open("mail.example.com:587", CSMTPMail::kDefaultPort, user, password)) {
//         smtp.SendMailMessage(message);
//         smtp.Close();
//     }
//
// The password lives only in this object; no command line of the exchange
// is ever logged.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "common/nb_string.h"
#include "server/app/mail/mail_server.h"
#include "server/app/mail/mail_stream.h"

class CNBMailMessage;

class CSMTPMail : public CNBMailServer {
public:
    static constexpr int32_t kDefaultPort = 25;
    static constexpr int32_t kMinReplyWaitSeconds = 20;
    // A whole reply, however many lines and reads, ends within this many
    // reply waits.
    static constexpr int32_t kReplyBoundFactor = 2;
    // Mechanism indexes of ParseAuthMechanisms: 0 none wanted, -1 none
    // supported.
    enum : int32_t { kAuthNone = 0, kAuthPlain = 1, kAuthLogin = 2, kAuthCramMD5 = 3 };

    CSMTPMail();
    ~CSMTPMail() override;
    CSMTPMail(const CSMTPMail&) = delete;
    CSMTPMail& operator=(const CSMTPMail&) = delete;

    bool SendMailMessage(CNBMailMessage& message) override;
    bool SendsOnlyInternetRecipients() const override { return true; }
    const char* GetTransportName() const override { return "SMTP"; }

    // The host option is "host" or "host:port"; a plain name uses port.
    bool Open(const char* host, int32_t port, const char* userName, const char* password);
    // QUIT (no reply read) and the connection closed; always true.
    bool Close();
    bool IsOpen() const;

    // One reply within the reply wait: the last line's code, the lines'
    // texts joined by LF. False on a socket error or a time-out (logged).
    bool ReadReply(int32_t& code, CNBString* text);
    // The command and its argument as one line ending CR LF.
    bool SendCommand(const char* command, const char* argument = nullptr);
    bool SendHeader(const CNBMailMessage& message);
    bool SendBody(const CNBMailMessage& message);
    int32_t ParseAuthMechanisms(const CNBString& ehloReply) const;
    bool Authenticate(int32_t mechanism);

    void SetReplyWaitSeconds(int32_t seconds) { m_replyWaitSeconds = seconds; }
    int32_t GetReplyWaitSeconds() const { return m_replyWaitSeconds; }
    void SetTlsSettings(const NBMailTlsSettings& settings) { m_tlsSettings = settings; }
    // The time the Date and Message-Id headers carry; tests fix it.
    void SetClock(std::function<time_t()> clock) { m_clock = std::move(clock); }
    bool UsesEhlo() const { return m_usesEhlo; }
    bool IsEncrypted() const;

    // The warning about credentials sent in clear comes once per process.
    static void ResetClearCredentialsWarning();

private:
    void CloseStream();
    bool FailOpen(const char* text, int32_t code);
    bool ReadHelloReply(int32_t& code, CNBString& text);
    bool StartTls(const std::string& host, CNBString& ehloReply);
    // One AUTH step: send the line, the reply must carry the code.
    bool AuthStep(const std::string& line, int32_t expected, CNBString& reply);
    bool AuthExpectChallenge(const char* word, const CNBString& reply);
    // The header and body gather into pieces of about kChunkBytes, so a
    // message goes in a few writes rather than one a header line.
    bool WriteData(const char* bytes, int32_t n);
    bool FlushData();

    std::unique_ptr<CNBMailStream> m_stream;
    bool m_usesEhlo = false;
    CNBString m_userName;
    CNBString m_password;
    int32_t m_replyWaitSeconds = kMinReplyWaitSeconds;
    NBMailTlsSettings m_tlsSettings;
    std::function<time_t()> m_clock;
    std::string m_dataBuffer;
};
