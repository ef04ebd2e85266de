#pragma once
// The import of issues from a POP3 mailbox. CImportingEmail runs the POP3
// exchange (greeting, CAPA and STLS when offered, USER, PASS, STAT, then per
// message LIST, RETR, DELE, and QUIT) and decides per message which import
// applies; CNBImportingEmail builds the issue in the project's cache.
//
//     // The project maintenance thread, at the mail-import interval:
//     ImportDefectsFromMail(cache, databaseId, host, account, password, 30, 60, tls);
//
// Mail is hostile input: a message that passes the attachment limit or
// holds an over-long line is read to its end, logged and left in the
// mailbox, and the next one is imported. Every failure is logged as
// "Error importing defects via email.  " + its text; the password reaches no
// log (a failed command is named by its first four characters).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/nb_string.h"
#include "server/app/mail/mail_stream.h"

class CFileAttachment;
class CFileAttachmentList;
class CNBMailDecoder;
class CNimbraDbCache;
class CPOPMail;

class CImportingEmail {
public:
    // m_status values.
    static constexpr int32_t kStatusOk = 0;
    static constexpr int32_t kStatusNoReply = 1;
    static constexpr int32_t kStatusSendFailed = 2;
    static constexpr int32_t kStatusReadError = 3;

    CImportingEmail(int32_t enteredBy, int16_t addLocation);
    virtual ~CImportingEmail();
    CImportingEmail(const CImportingEmail&) = delete;
    CImportingEmail& operator=(const CImportingEmail&) = delete;

    // One exchange with the mailbox at host ("host" or "host:port", 110 by
    // default); true when the mailbox held at least one message.
    bool ImportDefects(int32_t databaseId, const char* host, const char* account,
                       const char* password, int16_t greetingWaitSeconds, int16_t replyWaitSeconds);
    // Turns one received message into an issue (uuencoded, MIME or plain);
    // false when the exchange must stop.
    bool ProcessMessage(const char* data, size_t length);

    // "Error importing defects via email.  " + text, for the project.
    void LogImportError(const char* text, int32_t errorNumber);
    // Logs, sets m_abortRequested and ends the exchange (throws).
    [[noreturn]] void ReportErrorAndAbort(const char* text, int32_t errorNumber);

    // The certificate check of STLS ("MailTLSVerify", "MailCACertFile").
    void SetTlsSettings(const NBMailTlsSettings& settings);
    // The overall bound of one RETR or CAPA answer (0: the connection's own).
    void SetMessageWaitSeconds(int32_t seconds) { m_messageWaitSeconds = seconds; }
    // A CAPA list longer than this ends the run: a server that floods it
    // must not get the password as one that offers no STLS.
    static constexpr uint64_t kMaxCapaBytes = 64 * 1024;

    bool IsAbortRequested() const { return m_abortRequested; }
    int32_t GetEnteredBy() const { return m_enteredBy; }
    int16_t GetAddLocation() const { return m_addLocation; }
    int32_t GetDatabaseId() const { return m_databaseId; }

protected:
    virtual CNimbraDbCache* GetDbCache() = 0;
    virtual bool ImportMimeMessage(std::string_view message) = 0;
    virtual bool ImportUUEncodedMessage(std::string_view message) = 0;
    virtual bool ImportPlainMessage(std::string_view message) = 0;
    // The folder the log entries name; empty without a cache.
    virtual const char* GetLogDirectory();

    // The subject and sender of the message's header block, decoded to
    // Windows-1252 without NUL bytes.
    void ParseHeader(std::string_view message, std::string& subject, std::string& senderName,
                     std::string& senderAddress);
    // One Warning for the mail when a charset was not known.
    void NoteUnknownCharset(const char* charset);

    void SetAbortRequested() { m_abortRequested = true; }
    int32_t m_databaseId = -1;

private:
    void RunSession(const char* account, const char* password);
    // CAPA, and STLS with the TLS set-up when the server lists it.
    void StartTlsWhenOffered();
    // Sends the command and checks the answer; a failure is reported and ends the exchange.
    void SendAndCheck(const char* command);
    void ReportCommandFailure(const char* command);
    void ImportMessage(int32_t number);
    void TakeResponse();
    // QUIT when the connection is still open, after a failed exchange.
    void QuitIfOpen() noexcept;

    std::unique_ptr<CPOPMail> m_connection;
    int32_t m_messageWaitSeconds = 0;
    std::string m_strHostOption;
    int16_t m_responseCode = 0;
    CNBString m_responseText;
    int32_t m_status = kStatusOk;
    bool m_messagesFound = false;
    bool m_abortRequested = false;
    bool m_unknownCharsetLogged = false;
    int32_t m_enteredBy;
    int16_t m_addLocation;
    NBMailTlsSettings m_tlsSettings;
};

// The import into a project's cache. The decoders come from platform/mime;
// attachments are decoded into temporary files of the project's folder,
// which are gone when the message is done.
class CNBImportingEmail : public CImportingEmail {
public:
    static constexpr const char* kHtmlBodyName = "Email.htm";
    static constexpr int32_t kMaxSummaryChars = 255;

    // With a null cache the project's is looked up by database id.
    CNBImportingEmail(CNimbraDbCache* cache, int32_t enteredBy, int16_t addLocation);

    // The new issue (and a customer for an unknown sender); false when it
    // could not be saved. attachments may be null; those not yet stored
    // (a local path) are stored first.
    virtual bool AddEMailDefectToSystem(const std::string& subject, const std::string& senderName,
                                        const std::string& senderAddress, const std::string& body,
                                        CFileAttachmentList* attachments);

protected:
    CNimbraDbCache* GetDbCache() override;
    const char* GetLogDirectory() override;
    bool ImportMimeMessage(std::string_view message) override;
    bool ImportUUEncodedMessage(std::string_view message) override;
    bool ImportPlainMessage(std::string_view message) override;
    virtual bool ImportWithDecoder(std::string_view message, CNBMailDecoder& decoder);
    // The decoded file becomes an archive file of the project; false when
    // it could not be stored.
    virtual bool StoreAttachmentFile(CFileAttachment& attachment);

public:
    // Where decoded attachments go for the time of one message; empty: the
    // system's temporary folder.
    void SetTempFolder(const char* folder) { m_strTempFolder = folder; }

private:
    // A new empty file of the temporary folder (exclusive, 0600), or empty.
    std::string MakeImportTempFile();

    CNimbraDbCache* m_pCache;
    CNBString m_strTempFolder;
};

// The bug-file import a mail's attachment is offered to (installed by the
// bug-file import): project id, the decoded file's path, its name, the
// entered-by user, the mail's text body (first bug file only, else null) and
// the attachment holding the HTML body (or null). True when it made an issue;
// the caller then deletes the file. None installed: no attachment is a bug file.
using NBImportFenlarkMailAttachmentHook = bool (*)(int32_t projectId, const char* path,
                                                   const char* fileName, int32_t enteredBy,
                                                   const char* mailBody,
                                                   const CFileAttachment* extraAttachment);
// Returns the previous hook.
NBImportFenlarkMailAttachmentHook SetImportFenlarkMailAttachmentHook(
    NBImportFenlarkMailAttachmentHook hook);

// The maintenance thread's entry: one import run; true when messages were found.
bool ImportDefectsFromMail(CNimbraDbCache* cache, int32_t databaseId, const char* host,
                           const char* account, const char* password, int16_t greetingWaitSeconds,
                           int16_t replyWaitSeconds, const NBMailTlsSettings& tls);
