/*
 * Fetches mails from a POP3 mailbox and turns them into defects. ImportDefects opens the
 * connection; RunSession logs on, over TLS when offered, and calls ImportMessage for each number,
 * which fetches a mail, gives it to ProcessMessage and then deletes it on the server. SendAndCheck
 * and its helpers leave the last answer in m_status, m_responseCode and m_responseText, from which
 * error texts are built. An error that ends the session is logged and thrown by
 * ReportErrorAndAbort, while an oversized mail or one with too long a line is logged and skipped.
 */
#include "server/app/mail/importing_email.h"

#include <cctype>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "common/log_hook.h"
#include "server/app/mail/mail_import_fields.h"
#include "server/app/mail/pop_mail.h"
#include "server/app/mail/pop_message_reader.h"
#include "server/sessions/user_session_support.h"

#include "platform/mime/mime_header.h"

namespace {

// Thrown by ReportErrorAndAbort once the error is logged.
struct CNBMailImportAbort {};

// Tells whether the line starts with the word as a whole. Only the line is raised to upper case,
// so the word must be passed in capitals: "stls" matches "STLS", "STLSX" does not.
bool PopLineHasWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) {
            return false;
        }
    }
    return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\r' ||
           line[word.size()] == '\n';
}

// The number after the first blank of a status text ("OK 3 1200").
int64_t PopCountAfterBlank(const CNBString& text) {
    const std::string_view view(text.GetText(), static_cast<size_t>(text.GetLength()));
    const size_t blank = view.find(' ');
    if (blank == std::string_view::npos) {
        // No blank means no number, which the caller treats as an empty mailbox.
        return 0;
    }
    int64_t n = 0;
    for (size_t i = blank + 1; i < view.size() && std::isdigit(static_cast<unsigned char>(view[i]));
         ++i) {
        // Capping at every digit keeps the 64-bit product from overflowing, however long the
        // number the server sends. "OK 3 1200" gives 3, as the loop stops at the next blank.
        n = std::min<int64_t>(n * 10 + (view[i] - '0'), INT32_MAX);
    }
    return n;
}

// LIST's size: after the first digit, the first blank, then the number; -1 when missing.
int64_t PopListSize(const CNBString& text) {
    const std::string_view view(text.GetText(), static_cast<size_t>(text.GetLength()));
    size_t i = 0;
    while (i < view.size() && !std::isdigit(static_cast<unsigned char>(view[i]))) {
        ++i;
    }
    // The first digit belongs to the message number, so the size follows the next blank: in "OK 2
    // 1200" the search starts at the 2 and the number read is 1200.
    const size_t blank = view.find(' ', i);
    if (i == view.size() || blank == std::string_view::npos || blank + 1 >= view.size() ||
        !std::isdigit(static_cast<unsigned char>(view[blank + 1]))) {
        return -1;
    }
    int64_t n = 0;
    for (size_t k = blank + 1; k < view.size() && std::isdigit(static_cast<unsigned char>(view[k]));
         ++k) {
        // The cap leaves room for one more step: ten times a sixteenth of the largest value, plus
        // a digit, still fits.
        n = std::min<int64_t>(n * 10 + (view[k] - '0'), INT64_MAX / 16);
    }
    return n;
}

// Control bytes a decoded header word may hold would break the summary and
// any header the text later goes into.
void BlankMailControlBytes(std::string& text) {
    for (char& c : text) {
        // Line breaks, tabs and NUL all fall below 0x20. The cast matters: with a signed char,
        // bytes from 0x80 up would be negative and blanked too, destroying UTF-8 text.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
}

// One Warning per server start and mail server when the password goes in clear.
bool FirstClearPopLogon(const std::string& host) {
    // Both statics live as long as the process and are shared by all imports, hence the mutex. The
    // insert reports true only for a host not yet in the set.
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard<std::mutex> guard(mutex);
    return warned.insert(host).second;
}

}  // namespace

CImportingEmail::CImportingEmail(int32_t enteredBy, int16_t addLocation)
    : m_enteredBy(enteredBy), m_addLocation(addLocation) {}

CImportingEmail::~CImportingEmail() = default;

const char* CImportingEmail::GetLogDirectory() {
    return "";
}

void CImportingEmail::LogImportError(const char* text, int32_t errorNumber) {
    CNBString line("Error importing defects via email.  ");
    line += text != nullptr ? text : "";
    const char* folder = GetLogDirectory();
    LogServerMessage(kLogError, line.GetText(), errorNumber,
                     folder != nullptr && *folder != '\0' ? folder : nullptr);
}

// Does not return. Callers rely on that and go on as if the checked condition held. The flag is
// set before the throw so that a handler which catches everything knows the error is already
// logged.
void CImportingEmail::ReportErrorAndAbort(const char* text, int32_t errorNumber) {
    LogImportError(text, errorNumber);
    m_abortRequested = true;
    throw CNBMailImportAbort();
}

// Must be called before ImportDefects, since the settings are read when the session switches to
// TLS.
void CImportingEmail::SetTlsSettings(const NBMailTlsSettings& settings) {
    m_tlsSettings = settings;
}

// The result tells whether STAT reported mails, not whether they were imported: it stays true when
// the session breaks off after that, and is false for an empty mailbox or a failed logon.
bool CImportingEmail::ImportDefects(int32_t databaseId, const char* host, const char* account,
                                    const char* password, int16_t greetingWaitSeconds,
                                    int16_t replyWaitSeconds) {
    // Both flags are reset because the same object may run more than one import.
    m_messagesFound = false;
    m_abortRequested = false;
    m_databaseId = databaseId;
    m_strHostOption = host != nullptr ? host : "";
    try {
        if (GetDbCache() == nullptr) {
            LogImportError("Unable to obtain a pointer to the database cache.", 0);
            return false;
        }
        m_connection = std::make_unique<CPOPMail>(greetingWaitSeconds, replyWaitSeconds);
        // Zero or less keeps the connection's own waiting time.
        if (m_messageWaitSeconds > 0) {
            m_connection->SetMessageWaitSeconds(m_messageWaitSeconds);
        }
        CNBString error;
        if (!m_connection->Connect(host, CPOPMail::kDefaultPort, error)) {
            LogImportError(error.GetText(), m_connection->GetSocketErrorNumber());
            m_connection.reset();
            return m_messagesFound;
        }
        try {
            RunSession(account, password);
        } catch (const CNBMailImportAbort&) {
            // Logged where it was raised.
            QuitIfOpen();
        } catch (...) {
            // With the flag set the error was already logged by ReportErrorAndAbort, so a second,
            // vaguer line is left out.
            if (!m_abortRequested) {
                LogImportError("An unexpected error occurred while talking to the POP3 server.", 0);
            }
            QuitIfOpen();
        }
        m_connection.reset();
    } catch (...) {
        QuitIfOpen();
        m_connection.reset();
        LogImportError("An unexpected error occurred in ImportDefects().", 0);
    }
    return m_messagesFound;
}

void CImportingEmail::QuitIfOpen() noexcept {
    // Only QUIT makes the server remove the mails DELEted so far; without it
    // they would be imported again next time. Its answer does not matter.
    try {
        // The handlers can get here before a connection exists or after it is closed, so both are
        // checked. Nothing may escape, as the method is noexcept and runs inside catch blocks.
        if (m_connection != nullptr && m_connection->IsOpen()) {
            m_connection->SendCommand("QUIT");
        }
    } catch (...) {
    }
}

void CImportingEmail::TakeResponse() {
    m_responseCode = m_connection->GetResponseCode();
    m_responseText = m_connection->GetResponseText();
}

// Builds the error text from the last answer and ends the session through ReportErrorAndAbort, so
// it does not return.
void CImportingEmail::ReportCommandFailure(const char* command) {
    CNBString text;
    text.Format(120,
                "The error occurred sending information to the POP3 server.  Status=%d  "
                "Response code=%d",
                static_cast<int>(m_status), static_cast<int>(m_responseCode));
    if (!m_responseText.IsEmpty()) {
        text += "  Response string='";
        text += m_responseText;
        text += "'";
    }
    if (m_connection->GetSocketErrorNumber() != 0) {
        text += "  SocketError=";
        text += m_connection->GetSocketErrorText().c_str();
    }
    // Only the command's name: the password never reaches the log.
    const std::string name = std::string(command).substr(0, 4);
    text += "  Command='";
    text += name.c_str();
    text += "'";
    if (name == "DELE") {
        text +=
            ".  The defect was imported, but the email message could not be deleted from "
            "the mail server.";
    }
    ReportErrorAndAbort(text.GetText(), m_status);
}

// Sends a command that must succeed: the exchange has to work and the server's answer has to be
// positive (code 1). On return m_responseText holds that answer, which the callers of STAT and
// LIST then parse.
void CImportingEmail::SendAndCheck(const char* command) {
    m_status = m_connection->SendCommand(command);
    TakeResponse();
    if (m_status != kStatusOk || m_responseCode != 1) {
        ReportCommandFailure(command);
    }
}

void CImportingEmail::StartTlsWhenOffered() {
    // Not sent through SendAndCheck, because a server may refuse CAPA. Only a failed exchange ends
    // the session; a refusal counts as "TLS not offered".
    m_status = m_connection->SendCommand("CAPA");
    TakeResponse();
    if (m_status != kStatusOk) {
        ReportCommandFailure("CAPA");
    }
    bool offered = false;
    if (m_responseCode == 1) {
        CNBPopMessageReader reader(0, static_cast<int64_t>(kMaxCapaBytes));
        const int32_t received = m_connection->ReceiveMessage(reader, kMaxCapaBytes);
        if (received == CPOPMail::kStatusTooLong || reader.IsOverLimit() ||
            reader.GetLongLineLength() != 0) {
            ReportErrorAndAbort("The POP3 server's CAPA list is too long.", 0);
        }
        if (received != kStatusOk) {
            ReportErrorAndAbort("The POP3 server's CAPA list could not be read.",
                                m_connection->GetSocketErrorNumber());
        }
        const std::string& list = reader.GetMessage();
        // Takes the list line by line. In "USER\r\nSTLS\r\n" the first line ends at 5 and the next
        // starts at 6; the "\r" left on "STLS\r" is accepted by PopLineHasWord. A last line
        // without "\n" runs to the end of the text.
        for (size_t at = 0; at < list.size();) {
            const size_t lf = list.find('\n', at);
            const size_t end = lf == std::string::npos ? list.size() : lf;
            offered =
                offered || PopLineHasWord(std::string_view(list).substr(at, end - at), "STLS");
            at = end + 1;
        }
    }
    if (!offered) {
        // Stored configurations and local servers rely on the clear exchange.
        if (FirstClearPopLogon(m_strHostOption)) {
            CNBString warning("The POP3 server ");
            warning += m_strHostOption.c_str();
            warning +=
                " does not offer TLS: the mail import's account name and password travel "
                "unencrypted.";
            const char* folder = GetLogDirectory();
            LogServerMessage(kLogWarning, warning.GetText(), 0,
                             folder != nullptr && *folder != '\0' ? folder : nullptr);
        }
        return;
    }
    // The handshake may start only after the server has agreed to STLS. From here on a failure
    // ends the session before USER is sent; there is no return to the clear exchange.
    SendAndCheck("STLS");
    CNBString reason;
    if (!m_connection->StartTls(m_tlsSettings, reason)) {
        CNBString text("The TLS set-up with the POP3 server failed.  ");
        text += reason;
        ReportErrorAndAbort(text.GetText(), 0);
    }
}

void CImportingEmail::RunSession(const char* account, const char* password) {
    m_status = m_connection->ReadGreeting();
    TakeResponse();
    if (m_responseCode != 1) {
        CNBString text("GetExtraResponse failed with response string = ");
        text += m_responseText;
        ReportErrorAndAbort(text.GetText(), m_responseCode);
    }
    // Has to come before USER, so that the account name and the password are encrypted when the
    // server offers TLS.
    StartTlsWhenOffered();
    std::string command = "USER ";
    command += account != nullptr ? account : "";
    SendAndCheck(command.c_str());
    command = "PASS ";
    command += password != nullptr ? password : "";
    try {
        SendAndCheck(command.c_str());
    } catch (...) {
        command.assign(command.size(), '\0');
        throw;
    }
    command.assign(command.size(), '\0');
    SendAndCheck("STAT");
    const int64_t count = PopCountAfterBlank(m_responseText);
    if (count > 0) {
        m_messagesFound = true;
    }
    // Counting up stays right although mails are deleted on the way, because POP3 only marks them
    // at DELE and keeps the numbers until QUIT.
    for (int32_t number = 1; number <= count && !m_abortRequested; ++number) {
        ImportMessage(number);
    }
    // Also reached when the loop stopped on m_abortRequested without a throw. The deletions take
    // effect here; after a throw QuitIfOpen does the same.
    m_connection->SendCommand("QUIT");
}

void CImportingEmail::ImportMessage(int32_t number) {
    CNBString command;
    command.Format(32, "LIST %d", static_cast<int>(number));
    SendAndCheck(command.GetText());
    const int64_t size = PopListSize(m_responseText);
    // Covers both a missing size (-1) and an empty mail (0): it is passed over without a log line
    // and stays in the mailbox.
    if (size <= 0) {
        return;
    }
    const int64_t limit = nb_user_session::GetMaxAttachmentBytes();
    std::unique_ptr<CNBPopMessageReader> reader;
    try {
        reader = std::make_unique<CNBPopMessageReader>(size, limit);
    } catch (const std::bad_alloc&) {
        CNBString text;
        // The text is formatted with %d, so the 64-bit size is capped to the int range first.
        text.Format(80, "Cannot allocate space to hold message. Size = %d",
                    static_cast<int>(std::min<int64_t>(size, INT32_MAX)));
        ReportErrorAndAbort(text.GetText(), 0);
    }
    command.Format(32, "RETR %d", static_cast<int>(number));
    SendAndCheck(command.GetText());
    // A broken read ends the session, unlike the two checks below. Those run after the mail has
    // been read to its end, so the connection is ready for the next command and only this mail is
    // skipped.
    if (m_connection->ReceiveMessage(*reader) != kStatusOk) {
        CNBString text("ReceiveData failed with read error. ");
        text += m_connection->GetSocketErrorText().c_str();
        ReportErrorAndAbort(text.GetText(), m_connection->GetSocketErrorNumber());
    }
    // A bad mail stays in the mailbox and the next one is imported.
    if (reader->GetLongLineLength() != 0) {
        CNBString text;
        text.Format(120,
                    "Unable to process email import data because the SMTP line is too long.  "
                    "Length is %d",
                    static_cast<int>(std::min<size_t>(reader->GetLongLineLength(), INT32_MAX)));
        LogImportError(text.GetText(), 0);
        return;
    }
    if (reader->IsOverLimit()) {
        CNBString text;
        text.Format(200,
                    "The email message %d is larger than the attachment limit of %lld bytes "
                    "(\"MaxAttachmentBytes\") and was left on the mail server.",
                    static_cast<int>(number), static_cast<long long>(limit));
        LogImportError(text.GetText(), 0);
        return;
    }
    std::string data;
    // The swap takes the bytes without copying them, and the reader is freed before the import
    // starts.
    data.swap(reader->GetMessage());
    reader.reset();
    ProcessMessage(data.data(), data.size());
    // The return value of ProcessMessage is not needed, as it is just this flag. Deleting comes
    // after the import, so a session that breaks in between leads to a second import rather than a
    // lost mail.
    if (!m_abortRequested) {
        command.Format(32, "DELE %d", static_cast<int>(number));
        SendAndCheck(command.GetText());
    }
}

// Tries the formats in order: uuencoded, then MIME, and plain text when neither accepts the mail.
// The result is false only when an abort was requested, so true does not tell which format was
// used. Null data is read as an empty message, whatever the length says.
bool CImportingEmail::ProcessMessage(const char* data, size_t length) {
    // Reset for each mail, so NoteUnknownCharset warns at most once per mail.
    m_unknownCharsetLogged = false;
    const std::string_view message(data != nullptr ? data : "", data != nullptr ? length : 0);
    if (!ImportUUEncodedMessage(message) && !ImportMimeMessage(message)) {
        ImportPlainMessage(message);
    }
    return !m_abortRequested;
}

void CImportingEmail::ParseHeader(std::string_view message, std::string& subject,
                                  std::string& senderName, std::string& senderAddress) {
    // Only the header block is searched, so a line in the body that looks like "Subject:" is not
    // taken.
    const std::string_view block = NBMimeHeaderBlock(message);
    std::string unknownCharset;
    std::string value;
    subject.clear();
    if (NBMimeHeaderValue(block, "Subject", value)) {
        subject = NBMimeDecodeHeaderWords(value, &unknownCharset);
    }
    // The string still holds the subject's raw text; without clearing it, a mail with no From line
    // could get the subject as its sender.
    value.clear();
    if (NBMimeHeaderValue(block, "From", value)) {
        value = NBMimeDecodeHeaderWords(value, &unknownCharset);
    }
    NBReplaceNulBytes(subject);
    // Must follow the decoding, since an encoded word can hide a line break: "=?utf-8?Q?a=0Ab?="
    // decodes to two lines and becomes "a b" here.
    BlankMailControlBytes(subject);
    NBReplaceNulBytes(value);
    BlankMailControlBytes(value);
    // The value is split after blanking, so both the name and the address come from the cleaned
    // text. Without a From line the split gets an empty string.
    NBSplitMailSender(value, senderName, senderAddress);
    if (!unknownCharset.empty()) {
        NoteUnknownCharset(unknownCharset.c_str());
    }
}

void CImportingEmail::NoteUnknownCharset(const char* charset) {
    if (m_unknownCharsetLogged) {
        return;
    }
    m_unknownCharsetLogged = true;
    CNBString text("An imported email uses a character set the server does not know");
    if (charset != nullptr) {
        text += " (\"";
        text += charset;
        text += "\")";
    }
    text += "; its characters outside ASCII became \"?\".";
    const char* folder = GetLogDirectory();
    LogServerMessage(kLogWarning, text.GetText(), 0,
                     folder != nullptr && *folder != '\0' ? folder : nullptr);
}
