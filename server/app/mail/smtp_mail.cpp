/*
 * Runs a mail exchange with one SMTP host over a single CNBMailStream. Open connects, reads the
 * greeting, negotiates EHLO or HELO, TLS and login, and on failure leaves the stream closed with
 * the last error set. SendMailMessage then walks through MAIL, RCPT, DATA and the final reply for
 * one message, and can be called again on the same connection. Commands go out through SendCommand
 * or AuthStep and replies come back through ReadReply, which has to happen in strict turn to keep
 * the two in step. Header and body bytes share m_dataBuffer, which WriteData fills and FlushData
 * empties.
 */
#include "server/app/mail/smtp_mail.h"

#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/crypto/base64.h"
#include "common/crypto/md5.h"
#include "common/log_hook.h"
#include "model/mail/mail_message.h"
#include "server/app/mail/mail_composer.h"

namespace {

// Shared by all CSMTPMail objects of the process and atomic, so connections opened on different
// threads can test and set it without a lock.
std::atomic<bool> g_smtpClearCredentialsWarned{false};

// The index is the kAuth value, so the order must match the enum in the header;
// ParseAuthMechanisms reads slots 1 to 3.
constexpr const char* kSmtpAuthMechanisms[8] = {"", "PLAIN", "LOGIN", "CRAM-MD5", "", "", "", ""};
// A reply text longer than this is cut: a server cannot make us hold more.
constexpr int32_t kSmtpMaxReplyText = 64 * 1024;

// "  The reply text was "<text>"." or nothing for an empty text.
CNBString SmtpReplySentence(const CNBString& reply) {
    CNBString text;
    if (!reply.IsEmpty()) {
        text.Assign("  The reply text was \"");
        text.AppendString(reply);
        text.Append("\".");
    }
    return text;
}

// The line of the reply text that names the keyword, at a line start.
bool SmtpReplyListsKeyword(const CNBString& reply, const char* keyword) {
    const std::string text(reply.GetText());
    const std::string word(keyword);
    // Walks the text line by line. In "host\nSTARTTLS\nSIZE 1000" the first line starts at 0 and
    // is skipped by start > 0, because it is the host's greeting and not a keyword. A match must
    // be followed by a blank or the line's end, so "STARTTLSX" does not count as STARTTLS.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (start > 0 && end - start >= word.size() &&
            strncasecmp(text.c_str() + start, word.c_str(), word.size()) == 0 &&
            (end - start == word.size() || text[start + word.size()] == ' ')) {
            return true;
        }
        // After the last line end equals text.size(), so start becomes one more than that and the
        // loop ends.
        start = end + 1;
    }
    return false;
}

// Encodes bytes for one protocol line of at most limit characters. On failure or an overlong
// result ok is false and the string is empty, so callers must test ok before sending; an empty
// result alone could also come from empty input.
std::string SmtpBase64(const std::string& bytes, int32_t limit, bool& ok) {
    std::vector<char> out(static_cast<size_t>(limit) + 1);
    int32_t length = 0;
    ok = Base64Encode(bytes.data(), static_cast<int32_t>(bytes.size()), out.data(),
                      static_cast<int32_t>(out.size()), &length) == 0 &&
         length <= limit;
    return ok ? std::string(out.data(), static_cast<size_t>(length)) : std::string();
}

// The challenge of a 334 reply as bytes; false when it is not Base64.
bool SmtpDecodeChallenge(const CNBString& reply, std::string& bytes) {
    const int32_t length = reply.GetLength();
    std::vector<char> out(static_cast<size_t>(length) + 4);
    int32_t count = 0;
    if (Base64Decode(reply.GetText(), length, out.data(), static_cast<int32_t>(out.size()),
                     &count) != 0) {
        // The caller's string is emptied on failure, so no bytes of an earlier challenge remain in
        // it.
        bytes.clear();
        return false;
    }
    bytes.assign(out.data(), static_cast<size_t>(count));
    return true;
}

// A blank and this computer's name (at most 128 characters), or nothing.
std::string SmtpHelloArgument() {
    // The array is zeroed and gethostname gets one byte less than its size, so the last byte stays
    // NUL even when a long name is cut. Without a name the result is empty and EHLO goes out with
    // no argument.
    char name[129] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return {};
    }
    return std::string(" ") + name;
}

}  // namespace

CSMTPMail::CSMTPMail() = default;

// Closes without QUIT; a caller that wants the polite ending calls Close first.
CSMTPMail::~CSMTPMail() {
    CloseStream();
}

void CSMTPMail::ResetClearCredentialsWarning() {
    g_smtpClearCredentialsWarned = false;
}

bool CSMTPMail::IsOpen() const {
    return m_stream != nullptr && m_stream->IsOpen();
}

bool CSMTPMail::IsEncrypted() const {
    return IsOpen() && m_stream->IsEncrypted();
}

// Dropping the pointer as well makes IsOpen false at once, and a second call does nothing.
void CSMTPMail::CloseStream() {
    if (m_stream) {
        m_stream->Close();
        m_stream.reset();
    }
}

// Returns false so that a failing step of Open can record its error, close the connection and
// leave in a single return statement.
bool CSMTPMail::FailOpen(const char* text, int32_t code) {
    SetLastErrorText(text, code);
    CloseStream();
    return false;
}

bool CSMTPMail::Close() {
    // A failed QUIT is ignored, since the connection is closed next either way.
    if (IsOpen()) {
        SendCommand("QUIT");
    }
    CloseStream();
    return true;
}

// Command and argument are joined as they stand, so a separating blank has to come from the
// caller: "EHLO" gets " name" from SmtpHelloArgument, while "MAIL FROM:" is followed directly by
// "<address>". Neither part is checked for line breaks here; SendMailMessage checks addresses
// before it passes them on.
bool CSMTPMail::SendCommand(const char* command, const char* argument) {
    if (!IsOpen()) {
        SetLastErrorText("Socket Error occurred: the connection is closed.", 0);
        return false;
    }
    std::string line(command);
    if (argument != nullptr) {
        line += argument;
    }
    line += "\r\n";
    if (!m_stream->Write(line)) {
        SetLastErrorText(("Socket Error occurred: " + m_stream->GetErrorText()).c_str(), 0);
        return false;
    }
    return true;
}

// Parses the reply as a small state machine over the bytes, so line boundaries need not match the
// reads. "250-host\r\n250 STARTTLS\r\n" gives code 250 and the text "host\nSTARTTLS". On a socket
// error text holds the error instead of a reply; after a time-out it is empty. Passing null for
// text discards the wording and still returns the code.
bool CSMTPMail::ReadReply(int32_t& code, CNBString* text) {
    code = 0;
    if (text != nullptr) {
        text->Empty();
    }
    if (!IsOpen()) {
        if (text != nullptr) {
            text->Assign("Socket Error occurred: the connection is closed.");
        }
        return false;
    }
    char bytes[255];
    int32_t position = 0;  // within the current line
    int32_t lineCode = 0;
    // Starts as true so that a bare "250" line, with no fourth character, also ends the reply.
    bool lastLine = true;
    std::string reply;
    const int32_t waitMs = m_replyWaitSeconds * 1000;
    // Each read waits the reply wait, and the whole reply has a bound too, so
    // a host that dribbles bytes cannot hold the server thread.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(int64_t{kReplyBoundFactor} * m_replyWaitSeconds);
    for (;;) {
        // Recomputed before each read. With a wait of 20 seconds a read gets at most 20000 ms and
        // the whole reply 40 seconds, so a read that starts after 35 seconds gets about 5000 ms.
        // When nothing is left, n becomes 0 without a read and takes the time-out path.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int64_t n =
            left.count() <= 0
                ? 0
                : m_stream->Read(bytes, sizeof bytes,
                                 static_cast<int32_t>(std::min<int64_t>(left.count(), waitMs)));
        if (n < 0) {
            if (text != nullptr) {
                text->Assign(("Socket Error occurred: " + m_stream->GetErrorText()).c_str());
            }
            return false;
        }
        if (n == 0) {
            LogServerMessageWithoutMail(
                kLogWarning,
                "Sending an outgoing email failed because the Nimbra Server timed out while "
                "waiting for the SMTP host's reply.");
            return false;
        }
        for (int64_t i = 0; i < n; ++i) {
            const char c = bytes[i];
            // A CR is dropped; the LF ends the line.
            if (c == '\r') {
                continue;
            }
            if (c == '\n') {
                // Overwritten at each line end, so a complete reply reports the code of its last
                // line.
                code = lineCode;
                // Bytes of the same read that follow this LF are discarded with the local buffer.
                // The exchange therefore depends on one reply per command, with no second command
                // sent before the first is answered.
                if (lastLine) {
                    if (text != nullptr) {
                        text->AssignBytes(reply.data(), static_cast<int32_t>(reply.size()));
                    }
                    return true;
                }
                // At the size cap the text stops growing but parsing goes on, because the closing
                // line and its code are still needed.
                if (reply.size() < static_cast<size_t>(kSmtpMaxReplyText)) {
                    reply += '\n';
                }
                position = 0;
                lineCode = 0;
                lastLine = true;
                continue;
            }
            // Positions 0 to 2 build the code: '2', '5', '0' gives 2, 25, 250. A character that is
            // no digit sets it back to 0, so "2x0" ends as 0 and matches no expected code.
            // Position 3 tells whether more lines follow ('-'), and the text starts at position 4.
            if (position < 3) {
                lineCode = c >= '0' && c <= '9' ? lineCode * 10 + (c - '0') : 0;
            } else if (position == 3) {
                lastLine = c != '-';
            } else if (reply.size() < static_cast<size_t>(kSmtpMaxReplyText)) {
                reply += c;
            }
            ++position;
        }
    }
}

// On failure the error is already set and the stream closed by FailOpen, so callers just return
// false.
bool CSMTPMail::ReadHelloReply(int32_t& code, CNBString& text) {
    if (ReadReply(code, &text)) {
        return true;
    }
    // Nothing came back: the connection cannot be used.
    static constexpr char kNoHelloReply[] =
        "Unable to read the reply code after sending the HELO command to the SMTP server.";
    LogServerMessageWithoutMail(kLogWarning, kNoHelloReply, code);
    return FailOpen(kNoHelloReply, code);
}

bool CSMTPMail::Open(const char* host, int32_t port, const char* userName, const char* password) {
    ClearLastError();
    // An object can be opened again: the old connection is dropped first, and the credentials and
    // the EHLO flag are replaced before anything can fail.
    CloseStream();
    m_userName.Assign(userName != nullptr ? userName : "");
    m_password.Assign(password != nullptr ? password : "");
    m_usesEhlo = false;

    std::string hostName;
    int32_t hostPort = port;
    const std::string option(host != nullptr ? host : "");
    // Builds the text for both a host option that cannot be split and a connection that fails. It
    // ends in FailOpen, so its result can be returned from Open directly.
    const auto connectError = [&](const std::string& name, int32_t number, const std::string& why) {
        CNBString text;
        text.Format(64, "Unable to establish the socket connection to port %d on host ", number);
        text.Append(name.c_str());
        text.Append(".  Please verify the host IP address is correct.");
        if (!why.empty()) {
            text.Append("  Socket Error:");
            text.Append(why.c_str());
        }
        return FailOpen(text, 0);
    };
    if (!NBSplitMailHost(option, port, hostName, hostPort)) {
        return connectError(option, port, "");
    }
    m_stream = std::make_unique<CNBMailStream>();
    const CNBMailStream::Connect connected = m_stream->Open(hostName, hostPort);
    if (connected == CNBMailStream::Connect::CreateFailed) {
        CNBString text("Error creating the socket connection.");
        if (!m_stream->GetErrorText().empty()) {
            text.Append("  Socket Error:");
            text.Append(m_stream->GetErrorText().c_str());
        }
        return FailOpen(text, 0);
    }
    if (connected != CNBMailStream::Connect::Ok) {
        return connectError(hostName, hostPort, m_stream->GetErrorText());
    }

    int32_t code = 0;
    CNBString reply;
    if (!ReadReply(code, &reply)) {
        CNBString text("Unable to read the reply code while establishing the socket connection.  ");
        text.AppendString(reply);
        return FailOpen(text, code);
    }
    // This path calls CloseStream itself rather than FailOpen, because the last error already
    // holds the code and the host's text.
    if (code != 220) {
        // A server that does not greet with 220 will not take mail: retry later.
        SetLastErrorWithReply("The SMTP host's reply code to the connection was ", code,
                              ", but it was expected to be 220.", reply);
        SendCommand("QUIT");
        CloseStream();
        return false;
    }

    const std::string hello = SmtpHelloArgument();
    m_usesEhlo = true;
    CNBString ehloReply;
    if (!SendCommand("EHLO", hello.c_str())) {
        return FailOpen(GetLastErrorText(), 0);
    }
    if (!ReadHelloReply(code, ehloReply)) {
        return false;
    }
    // EHLO refused means an older host, so HELO is tried. From here m_usesEhlo is false, and both
    // STARTTLS and AUTH are skipped, as they are announced in the EHLO reply.
    if (code != 250) {
        m_usesEhlo = false;
        if (!SendCommand("HELO", hello.c_str())) {
            return FailOpen(GetLastErrorText(), 0);
        }
        CNBString heloReply;
        if (!ReadHelloReply(code, heloReply)) {
            return false;
        }
        // Any code other than 250 is logged and tolerated here; a host that truly refuses will
        // show it at the MAIL command.
        if (code != 250) {
            CNBString warning;
            warning.Format(
                400,
                "The SMTP host returned an unexpected reply code to the HELO command, but we were "
                "still able to continue communications with the SMTP host.  The reply code was "
                "%d, but it was expected to be 250.",
                code);
            warning.AppendString(SmtpReplySentence(heloReply));
            LogServerMessageWithoutMail(kLogWarning, warning, code);
        }
    }

    // Either one alone counts, so an account with an empty password still leads to a login
    // attempt.
    const bool credentials = !m_userName.IsEmpty() || !m_password.IsEmpty();
    if (m_usesEhlo && SmtpReplyListsKeyword(ehloReply, "STARTTLS")) {
        // StartTls replaces ehloReply with the list sent over TLS, which is the one
        // ParseAuthMechanisms reads below.
        if (!StartTls(hostName, ehloReply)) {
            return false;
        }
    } else if (credentials && !g_smtpClearCredentialsWarned.exchange(true)) {
        LogServerMessageWithoutMail(kLogWarning,
                                    "The SMTP host does not offer TLS (STARTTLS), so the SMTP "
                                    "user name and password travel unencrypted.");
    }

    if (m_usesEhlo && credentials) {
        // A host that lists no AUTH gives kAuthNone and Open succeeds without a login, whereas a
        // list without a supported mechanism gives -1 and fails.
        const int32_t mechanism = ParseAuthMechanisms(ehloReply);
        if (mechanism == -1) {
            return FailOpen(
                "The SMTP host does not support any of the SMTP authentication mechanisms that we "
                "support. We will not be able to perform authentication on this SMTP host.",
                0);
        }
        if (mechanism != kAuthNone && !Authenticate(mechanism)) {
            // Authenticate has already set the error text, so only the connection is closed here.
            CloseStream();
            return false;
        }
    }
    return true;
}

// Must run before authentication so that the credentials travel encrypted. On failure the stream
// is closed and the last error set, and there is no falling back to plain text.
bool CSMTPMail::StartTls(const std::string& host, CNBString& ehloReply) {
    int32_t code = 0;
    CNBString reply;
    if (!SendCommand("STARTTLS")) {
        return FailOpen(GetLastErrorText(), 0);
    }
    ReadReply(code, &reply);
    // The handshake may start only after 220; with any other code the host goes on talking plain
    // SMTP and would not understand it.
    if (code != 220) {
        SetLastErrorWithReply("The SMTP host's reply code to the STARTTLS command was ", code,
                              ", but it was expected to be 220.", reply);
        CloseStream();
        return false;
    }
    if (!m_stream->StartTls(host, m_tlsSettings, m_replyWaitSeconds)) {
        CNBString text("Unable to set up TLS with the SMTP host.  ");
        text.Append(m_stream->GetErrorText().c_str());
        return FailOpen(text, 0);
    }
    // What the host announced before TLS no longer counts, so EHLO is repeated. ReadReply empties
    // ehloReply first, which keeps old keywords from mixing with the new list.
    if (!SendCommand("EHLO", SmtpHelloArgument().c_str())) {
        return FailOpen(GetLastErrorText(), 0);
    }
    if (!ReadHelloReply(code, ehloReply)) {
        return false;
    }
    if (code != 250) {
        SetLastErrorWithReply("The SMTP host's reply code to the EHLO command after STARTTLS was ",
                              code, ", but it was expected to be 250.", ehloReply);
        CloseStream();
        return false;
    }
    return true;
}

// Returns the first mechanism in the host's own order that is supported, not the strongest one:
// "AUTH LOGIN CRAM-MD5" gives kAuthLogin. Unknown words before it are passed over, so "AUTH GSSAPI
// PLAIN" gives kAuthPlain, while "AUTH GSSAPI" gives -1.
int32_t CSMTPMail::ParseAuthMechanisms(const CNBString& ehloReply) const {
    if (!m_usesEhlo || ehloReply.IsEmpty()) {
        return kAuthNone;
    }
    const std::string text(ehloReply.GetText());
    // The keyword counts at a line start only, never inside the greeting.
    const auto findAtLineStart = [&](const char* word) -> size_t {
        const size_t length = strlen(word);
        // Starting at the first LF leaves out the greeting line. The result is the index of the
        // keyword itself, one past the LF.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            if (strncasecmp(text.c_str() + at + 1, word, length) == 0) {
                return at + 1;
            }
        }
        return std::string::npos;
    };
    size_t list = std::string::npos;
    const size_t spaced = findAtLineStart("AUTH ");
    if (spaced != std::string::npos) {
        list = spaced + 5;
    } else {
        // Fallback for the form "AUTH=LOGIN", taken only from the last line of the reply. In
        // "host\nAUTH=LOGIN" the keyword is at 5, and adding 5 skips "AUTH" and the character
        // after it, so the list starts at 10.
        const size_t equals = findAtLineStart("AUTH");
        if (equals == std::string::npos || text.find('\n', equals) != std::string::npos) {
            return kAuthNone;
        }
        list = equals + 5;
    }
    // A keyword at the very end with no list after it puts list beyond the text, where substr
    // would throw.
    if (list >= text.size()) {
        return kAuthNone;
    }
    size_t end = text.find('\n', list);
    if (end == std::string::npos) {
        end = text.size();
    }
    const std::string words = text.substr(list, end - list);
    if (words.empty()) {
        return kAuthNone;
    }
    int32_t result = kAuthNone;
    size_t start = 0;
    for (;;) {
        size_t blank = words.find(' ', start);
        const std::string word =
            words.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        // Set anew for each word, so after the loop has passed every word without a match the last
        // one decides the result.
        result = -1;
        if (word.empty()) {
            result = kAuthNone;
        }
        for (int32_t i = kAuthPlain; i <= kAuthCramMD5; ++i) {
            if (word == kSmtpAuthMechanisms[i]) {
                return i;
            }
        }
        if (blank == std::string::npos) {
            return result;
        }
        start = blank + 1;
    }
}

// Writes to the stream directly instead of through SendCommand. The expected code, 334 for a
// further challenge or 235 for success, also selects the error wording, and neither wording
// includes the line sent, which may carry the password.
bool CSMTPMail::AuthStep(const std::string& line, int32_t expected, CNBString& reply) {
    if (!IsOpen() || !m_stream->Write(line + "\r\n")) {
        SetLastErrorText(
            ("Socket Error occurred: " + (m_stream ? m_stream->GetErrorText() : std::string()))
                .c_str(),
            0);
        return false;
    }
    int32_t code = 0;
    ReadReply(code, &reply);
    if (code == expected) {
        return true;
    }
    if (expected == 334) {
        SetLastErrorWithReply(
            "The SMTP host returned an unexpected challenge reply code to the AUTH command during "
            "authentication.  The reply code was ",
            code, ", but it was expected to be 334.", reply);
    } else {
        SetLastErrorWithReply(
            "Authentication of the SMTP username/password was unsuccessful.  The reply code to "
            "the AUTH command was ",
            code, ", but it was expected to be 235.", reply);
    }
    return false;
}

// Checks that the host asks for the item about to be sent, so that user name and password cannot
// go out in the wrong order. A challenge that is not Base64 decodes to an empty text and is
// reported as unexpected.
bool CSMTPMail::AuthExpectChallenge(const char* word, const CNBString& reply) {
    std::string challenge;
    SmtpDecodeChallenge(reply, challenge);
    CNBString decoded(challenge.c_str());
    int32_t at = 0;
    // Servers word the user-name prompt either way.
    if (decoded.Find(word, at, true) ||
        (strcmp(word, "Username") == 0 && decoded.Find("User Name", at, true))) {
        return true;
    }
    CNBString text(
        "The SMTP host returned an unexpected challenge to the AUTH LOGIN command during "
        "authentication.  The challenge was ");
    text.AppendString(decoded);
    text.Append(", but it was expected to be \"");
    text.Append(word);
    text.Append(":\".");
    SetLastErrorText(text, 334);
    return false;
}

// Each mechanism ends with a step that expects 235, and on failure the last error is set. The
// connection stays open here; Open closes it.
bool CSMTPMail::Authenticate(int32_t mechanism) {
    const std::string user(m_userName.GetText());
    const std::string password(m_password.GetText());
    const auto tooLong = [this] {
        SetLastErrorText("The SMTP user name or password is too long to be sent.", 0);
        return false;
    };
    bool ok = false;
    CNBString reply;
    switch (mechanism) {
        case kAuthPlain: {
            // PLAIN carries three fields split by NUL bytes: the identity to act as, the login
            // name and the password. The user name fills the first two, so user "bob" with
            // password "pw" gives bob NUL bob NUL pw. push_back is used because appending a "\0"
            // literal would add nothing.
            std::string plain = user;
            plain.push_back('\0');
            plain += user;
            plain.push_back('\0');
            plain += password;
            const std::string encoded = SmtpBase64(plain, 1023, ok);
            if (!ok) {
                return tooLong();
            }
            return AuthStep("AUTH PLAIN " + encoded, 235, reply);
        }
        case kAuthLogin: {
            // The || order keeps the exchange in step: the challenge is examined only after a 334,
            // and the user name is sent only after the right prompt.
            if (!AuthStep("AUTH LOGIN", 334, reply) || !AuthExpectChallenge("Username", reply)) {
                return false;
            }
            const std::string encodedUser = SmtpBase64(user, 1023, ok);
            if (!ok) {
                return tooLong();
            }
            if (!AuthStep(encodedUser, 334, reply) || !AuthExpectChallenge("Password", reply)) {
                return false;
            }
            const std::string encodedPassword = SmtpBase64(password, 1024, ok);
            if (!ok) {
                return tooLong();
            }
            return AuthStep(encodedPassword, 235, reply);
        }
        case kAuthCramMD5: {
            if (!AuthStep("AUTH CRAM-MD5", 334, reply)) {
                return false;
            }
            std::string challenge;
            SmtpDecodeChallenge(reply, challenge);
            uint8_t digest[kMD5DigestSize] = {};
            if (!HmacMD5(challenge.data(), static_cast<int32_t>(challenge.size()), password.data(),
                         static_cast<int32_t>(password.size()), digest)) {
                SetLastErrorText("The CRAM-MD5 answer could not be computed.", 0);
                return false;
            }
            // The answer is the user name, a blank and the digest as lower-case hex, two digits a
            // byte. The 02 keeps a leading zero, so 10 becomes "0a"; hex has room for two digits
            // and the NUL.
            std::string answer = user + " ";
            char hex[3];
            for (const uint8_t byte : digest) {
                snprintf(hex, sizeof hex, "%02x", byte);
                answer += hex;
            }
            const std::string encoded = SmtpBase64(answer, 1024, ok);
            if (!ok) {
                return tooLong();
            }
            return AuthStep(encoded, 235, reply);
        }
        default:
            return true;
    }
}

// Returns true when the bytes are merely stored, so a broken connection may show up only at a
// later call or at the closing flush in SendBody.
bool CSMTPMail::WriteData(const char* bytes, int32_t n) {
    m_dataBuffer.append(bytes, static_cast<size_t>(n));
    return m_dataBuffer.size() < static_cast<size_t>(CNBMailComposer::kChunkBytes) || FlushData();
}

bool CSMTPMail::FlushData() {
    const bool ok = IsOpen() && (m_dataBuffer.empty() || m_stream->Write(m_dataBuffer));
    // Cleared after a failed write too, so the same bytes are not sent again by a later flush.
    m_dataBuffer.clear();
    return ok;
}

// Does not flush: the tail of the header stays in m_dataBuffer and leaves with the body, so
// SendBody has to follow.
bool CSMTPMail::SendHeader(const CNBMailMessage& message) {
    SNBMailComposeOptions options;
    options.m_now = m_clock ? m_clock() : time(nullptr);
    CNBMailComposer composer(message, options);
    return composer.WriteHeader(
        [this](const char* bytes, int32_t n) { return WriteData(bytes, n); });
}

bool CSMTPMail::SendBody(const CNBMailMessage& message) {
    SNBMailComposeOptions options;
    options.m_now = m_clock ? m_clock() : time(nullptr);
    CNBMailComposer composer(message, options);
    // The && chain writes the end-of-data line only after a complete body. If composing or writing
    // fails, the host does not get the closing dot from here and has no finished message to
    // accept.
    return composer.WriteBody(
               [this](const char* bytes, int32_t n) { return WriteData(bytes, n); }) &&
           WriteData("\r\n.\r\n", 5) && FlushData();
}

// False means the message as a whole failed, and the connection is left open for the caller to
// deal with. True means the exchange went through; recipients that were refused are marked on the
// message, so the caller must look at those marks as well.
bool CSMTPMail::SendMailMessage(CNBMailMessage& message) {
    ClearLastError();
    // An empty sender goes as the null reverse-path, "MAIL FROM:<>".
    if (!NBIsAcceptableSenderAddress(message.GetSenderAddr())) {
        SetLastErrorText(kMailSenderNotValidText, 0);
        return false;
    }
    int32_t code = 0;
    CNBString reply;
    const std::string from = "<" + std::string(message.GetSenderAddr().GetText()) + ">";
    // If the command cannot be sent, code stays 0 and the test below reports the failure.
    if (SendCommand("MAIL FROM:", from.c_str())) {
        ReadReply(code, &reply);
    }
    if (code != 250) {
        SetLastErrorWithReply("The SMTP host's reply code to the MAIL command was ", code,
                              ", but it was expected to be 250.", reply);
        return false;
    }
    int32_t accepted = 0;
    CNBMailRecipientList& recipients = message.GetRecipients();
    // The recipient list counts from 1, hence the start at 1 and the <= at the end.
    for (ArrayIndexT i = 1; i <= recipients.GetCount(); ++i) {
        CNBMailRecipient* recipient = recipients.GetRecipientAt(i);
        if (recipient == nullptr) {
            continue;
        }
        // An address that could carry a second command never goes out.
        if (!NBIsSafeMailAddress(recipient->GetAddress())) {
            recipient->SetCouldNotSend(true);
            continue;
        }
        const std::string to = "<" + std::string(recipient->GetAddress().GetText()) + ">";
        code = 0;
        // Only a reply refuses a recipient; a lost connection fails the message.
        if (!SendCommand("RCPT TO:", to.c_str()) || !ReadReply(code, &reply)) {
            SetLastErrorWithReply("The SMTP host's reply code to the RCPT command was ", code,
                                  ", but it was expected to be 250.", reply);
            return false;
        }
        // Written for both outcomes, so a mark left by an earlier attempt is removed once the host
        // accepts the address.
        recipient->SetCouldNotSend(code != 250);
        accepted += code == 250 ? 1 : 0;
    }
    if (accepted == 0) {
        // The transaction stays open without DATA; RSET so the next MAIL is taken.
        if (SendCommand("RSET")) {
            ReadReply(code, nullptr);
        }
        // With no recipient accepted the result is still true: each refusal is recorded on its
        // recipient, and an error from the RSET exchange must not look like a failure of the
        // message.
        ClearLastError();
        return true;
    }
    code = 0;
    if (SendCommand("DATA")) {
        ReadReply(code, &reply);
    }
    if (code != 354) {
        SetLastErrorWithReply("The SMTP host's reply code to the DATA command was ", code,
                              ", but it was expected to be 354.", reply);
        return false;
    }
    // An earlier message that failed midway can have left bytes here, and they would otherwise go
    // out ahead of this header.
    m_dataBuffer.clear();
    if (!SendHeader(message)) {
        SetLastErrorText("Sending SMTP header failed.", 0);
        return false;
    }
    if (!SendBody(message)) {
        SetLastErrorText("Sending SMTP body failed.", 0);
        return false;
    }
    code = 0;
    ReadReply(code, &reply);
    // Only this reply says that the host has taken the message; the 250s before it accepted just
    // the sender and recipients. Recipients accepted above keep their cleared mark when this
    // fails, so the false result is what tells the caller.
    if (code != 250) {
        SetLastErrorWithReply("After sending the message body, the SMTP host's reply code was ",
                              code, ", but it was expected to be 250.", reply);
        return false;
    }
    return true;
}
