// The mail import's issue side: the decoders' parts become the issue's text
// and attachments, the sender its found-by user.
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"
#include "model/defects/defect.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/users/user_base.h"
#include "platform/mime/mail_decoder.h"
#include "platform/mime/mime_result.h"
#include "server/app/mail/importing_email.h"
#include "server/app/mail/mail_import_fields.h"
#include "server/cache/cache_read_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"

namespace {

// Used when the decoder finds no plain text. ImportWithDecoder swaps it for the longer text below
// once an HTML body has been stored as an attachment.
constexpr const char* kNoPlainTextBody = "There was no plain/text portion of this imported email.";
constexpr const char* kNoPlainTextHtmlBody =
    "There was no plain/text portion of this imported email.\nPlease refer to the Email.htm "
    "attachment for the html/text portion of the email.";
constexpr const char* kAttachmentNoWriteLock =
    "Saving the information about an e-mail attachment failed, unable to get cache write lock.";
constexpr const char* kAttachmentInfoFailed =
    "Getting the information about an e-mail attachment failed.";

// Atomic because the hook can be exchanged while an import runs. ImportWithDecoder loads it into a
// local once per attachment, so the null test and the call see the same pointer.
std::atomic<NBImportFenlarkMailAttachmentHook> g_fenlarkMailHook{nullptr};

// The temporary files of one message, removed whatever happens to it.
class CNBMailTempFiles {
public:
    CNBMailTempFiles() = default;
    // Copying is barred because the first copy to be destroyed would unlink files that the other
    // still stands for.
    CNBMailTempFiles(const CNBMailTempFiles&) = delete;
    CNBMailTempFiles& operator=(const CNBMailTempFiles&) = delete;
    ~CNBMailTempFiles() {
        // The result of unlink is ignored. A path can be empty, since callers add what
        // MakeImportTempFile returned before testing it; unlink then just fails and the loop goes
        // on.
        for (const std::string& path : m_paths) {
            ::unlink(path.c_str());
        }
    }
    void Add(const std::string& path) { m_paths.push_back(path); }

private:
    std::vector<std::string> m_paths;
};

// Tells the mail's own HTML text from an HTML file sent along. The type is matched by its start,
// so parameters after "text/html" don't matter. A "text/html" part without a name is the body,
// while one named "report.html" stays an ordinary attachment.
bool IsHtmlBodyPart(const NBMailAttachmentInfo& info) {
    return info.m_strType.starts_with("text/html") &&
           (info.m_strName.empty() || info.m_strName.starts_with("Message Body"));
}

// A file name the client can show: the plain name, cut to what it accepts.
std::string MailAttachmentFileName(const std::string& given) {
    std::string name = NBSafeAttachmentName(given);
    if (name.size() > static_cast<size_t>(kMaxAttachmentFileNameLength)) {
        name.resize(static_cast<size_t>(kMaxAttachmentFileNameLength));
    }
    return name;
}

}  // namespace

NBImportFenlarkMailAttachmentHook SetImportFenlarkMailAttachmentHook(
    NBImportFenlarkMailAttachmentHook hook) {
    // The previous hook is returned so that a caller can put it back later. Passing null turns the
    // hook off, and parts then become plain attachments.
    return g_fenlarkMailHook.exchange(hook);
}

// The cache may be null here. GetDbCache then looks it up from the database id when it is first
// needed.
CNBImportingEmail::CNBImportingEmail(CNimbraDbCache* cache, int32_t enteredBy, int16_t addLocation)
    : CImportingEmail(enteredBy, addLocation), m_pCache(cache) {}

CNimbraDbCache* CNBImportingEmail::GetDbCache() {
    // The lookup runs only while the pointer is null, and a found cache is kept for later calls.
    // The result can still be null when there is no server database, so callers have to test it.
    if (m_pCache == nullptr) {
        if (CNimbraServerDB* serverDb = GetProcessServerDB()) {
            m_pCache = serverDb->GetDbCache(m_databaseId);
        }
    }
    return m_pCache;
}

const char* CNBImportingEmail::GetLogDirectory() {
    CNimbraDbCache* cache = GetDbCache();
    return cache != nullptr ? cache->GetDatabaseDirectory() : "";
}

std::string CNBImportingEmail::MakeImportTempFile() {
    CNBString path;
    // MakeTempFileName reports failure with 0. That becomes an empty string here, which
    // ImportWithDecoder turns into kMimeDataSourceOpenFailed for the part concerned. Without a
    // configured folder, null is passed instead of an empty name.
    if (MakeTempFileName(path, m_strTempFolder.IsEmpty() ? nullptr : m_strTempFolder.GetText()) ==
        0) {
        return std::string();
    }
    return std::string(path.GetText());
}

bool CNBImportingEmail::StoreAttachmentFile(CFileAttachment& attachment) {
    CNimbraDbCache* cache = GetDbCache();
    // SaveAttachmentFileToDatabase is negated: a true result counts as failure. Success also needs
    // an archive file name on the attachment afterwards, so an entry without stored content is not
    // taken for stored.
    return cache != nullptr && !cache->SaveAttachmentFileToDatabase(attachment) &&
           !attachment.GetArchiveFile().IsEmpty();
}

bool CNBImportingEmail::ImportPlainMessage(std::string_view message) {
    std::string subject;
    std::string name;
    std::string address;
    ParseHeader(message, subject, name, address);
    std::string body(message.substr(NBPlainMailBodyOffset(message)));
    // The description is later handed over as a C string, which would end at the first NUL and
    // lose the rest of the text.
    NBReplaceNulBytes(body);
    AddEMailDefectToSystem(subject, name, address, body, nullptr);
    // True even if the issue could not be saved. AddEMailDefectToSystem calls SetAbortRequested on
    // each of its failure paths, and that is how a failed save is reported.
    return true;
}

bool CNBImportingEmail::ImportMimeMessage(std::string_view message) {
    CNBMimeDecoder decoder;
    return ImportWithDecoder(message, decoder);
}

bool CNBImportingEmail::ImportUUEncodedMessage(std::string_view message) {
    CNBUUDecoder decoder;
    return ImportWithDecoder(message, decoder);
}

// Shared by the MIME and uuencode imports, which differ only in the decoder. False means that the
// decoder could not load the message and nothing was created. After that point the result is true:
// part errors are logged and save errors go through the abort request.
bool CNBImportingEmail::ImportWithDecoder(std::string_view message, CNBMailDecoder& decoder) {
    if (decoder.Load(message) != kMimeSuccess) {
        return false;
    }
    std::string subject;
    std::string senderName;
    std::string senderAddress;
    ParseHeader(message, subject, senderName, senderAddress);
    if (decoder.HasUnknownCharset()) {
        NoteUnknownCharset(decoder.GetUnknownCharset().c_str());
    }
    const bool hasBody = decoder.HasPlainText();
    std::string body = hasBody ? decoder.GetPlainText() : std::string(kNoPlainTextBody);
    const int32_t count = decoder.GetAttachmentCount();
    if (count == 0) {
        AddEMailDefectToSystem(subject, senderName, senderAddress, body, nullptr);
        return true;
    }

    // Declared before the attachment objects, so it is destroyed after them, and the files still
    // exist while AddEMailDefectToSystem stores them from their local paths.
    CNBMailTempFiles temporary;
    std::unique_ptr<CFileAttachment> htmlBody;
    int32_t htmlIndex = -1;
    // A first pass looks for the HTML body alone, because the hook in the second pass gets it with
    // each part, even when it comes later in the mail. Setting htmlIndex ends the loop at the
    // first match, also when decoding or storing that part then fails.
    for (int32_t i = 0; i < count && htmlIndex < 0; ++i) {
        NBMailAttachmentInfo info;
        if (decoder.GetAttachmentInfo(i, info) != kMimeSuccess) {
            LogImportError((std::string(kAttachmentInfoFailed) + " (HTML Body)").c_str(), 0);
            continue;
        }
        if (!IsHtmlBodyPart(info)) {
            continue;
        }
        htmlIndex = i;
        const std::string path = MakeImportTempFile();
        temporary.Add(path);
        const int32_t result =
            path.empty() ? kMimeDataSourceOpenFailed : decoder.DecodeAttachmentToFile(i, path);
        if (result != kMimeSuccess) {
            LogImportError((std::string(NBMimeResultText(result)) +
                            " Attachment File: HTML Body Type: " + info.m_strType)
                               .c_str(),
                           result);
            continue;
        }
        auto attachment = std::make_unique<CFileAttachment>(path.c_str());
        attachment->SetLocalPath(path.c_str());
        attachment->SetFileName(kHtmlBodyName);
        if (!StoreAttachmentFile(*attachment)) {
            LogImportError(kAttachmentNoWriteLock, 0);
            continue;
        }
        htmlBody = std::move(attachment);
        // Changed only after the file has been stored, so the text never points to an Email.htm
        // that isn't attached. Real plain text is left alone.
        if (!hasBody) {
            body = kNoPlainTextHtmlBody;
        }
    }

    CFileAttachmentList attachments;
    // The plain text goes to the hook until it accepts a part, and then no more. With two accepted
    // parts the first gets the body and the second null. A refused part leaves the text on offer
    // for the next one.
    bool bodyOffered = false;
    int32_t bugFiles = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i == htmlIndex) {
            // Null when the HTML part was found but could not be decoded or stored. It was logged
            // in the first pass and is left out here.
            if (htmlBody) {
                // A copy, since later rounds of this loop still pass htmlBody to the hook.
                attachments.Append(htmlBody->CreateCopy());
            }
            continue;
        }
        NBMailAttachmentInfo info;
        if (decoder.GetAttachmentInfo(i, info) != kMimeSuccess) {
            LogImportError((std::string(kAttachmentInfoFailed) + " (Unknown)").c_str(), 0);
            continue;
        }
        std::string name = MailAttachmentFileName(info.m_strName);
        const std::string path = MakeImportTempFile();
        temporary.Add(path);
        const int32_t result =
            path.empty() ? kMimeDataSourceOpenFailed : decoder.DecodeAttachmentToFile(i, path);
        if (result != kMimeSuccess) {
            LogImportError((std::string(NBMimeResultText(result)) + " Attachment File: " + name +
                            " Type: " + info.m_strType)
                               .c_str(),
                           result);
            continue;
        }
        const NBImportFenlarkMailAttachmentHook hook = g_fenlarkMailHook.load();
        // A true result means the hook has taken the part over, and the issue doesn't get it. The
        // file at the path is removed when this function returns, so the hook can't rely on it
        // beyond that.
        if (hook != nullptr &&
            hook(m_databaseId, path.c_str(), name.c_str(), GetEnteredBy(),
                 hasBody && !bodyOffered ? body.c_str() : nullptr, htmlBody.get())) {
            bodyOffered = bodyOffered || hasBody;
            ++bugFiles;
            continue;
        }
        // The BinHex data is kept as it came, and the added ending tells the reader so: "old.sit"
        // is attached as "old.sit.hqx".
        if (info.m_strType == "application/mac-binhex40") {
            LogImportError(
                ("Decoding failed for this e-mail attachment: " + name + " " + info.m_strType)
                    .c_str(),
                0);
            name += ".hqx";
        }
        auto attachment = std::make_unique<CFileAttachment>(path.c_str());
        attachment->SetLocalPath(path.c_str());
        attachment->SetFileName(name.c_str());
        attachments.Append(std::move(attachment));
    }
    // Only a mail whose attachments all went to the bug-file import makes no
    // issue of its own; one whose parts could not be decoded keeps its text.
    if (attachments.GetEntryCount() > 0 || bugFiles == 0) {
        AddEMailDefectToSystem(subject, senderName, senderAddress, body, &attachments);
    }
    return true;
}

bool CNBImportingEmail::AddEMailDefectToSystem(const std::string& subject,
                                               const std::string& senderName,
                                               const std::string& senderAddress,
                                               const std::string& body,
                                               CFileAttachmentList* attachments) {
    try {
        CNimbraDbCache* cache = GetDbCache();
        if (cache == nullptr) {
            LogImportError("Invalid database cache pointer.", 0);
            SetAbortRequested();
            return false;
        }
        bool numberInReference = false;
        bool signaturesRequired = false;
        {
            // The lock covers just the reading of the two options. They are copied into locals so
            // that it is released before the sequence number, the attachments and the records are
            // dealt with.
            CNBCacheReadLockInd lock(cache);
            if (!lock.ReadLock()) {
                LogImportError("Unable to get a read lock from database cache.", 0);
                SetAbortRequested();
                return false;
            }
            numberInReference = cache->GetDbOptions().GetFlag(kOptMailImportSeqInRef);
            signaturesRequired = cache->GetDbOptions().GetFlag(kOptSignaturesRequired);
        }

        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(-1);
        if (!subject.empty()) {
            // Cuts a long subject to the summary's limit. An empty subject sets no summary.
            issue->SetSummary(subject.substr(0, kMaxSummaryChars).c_str());
        }
        const CHVDate today(CHVBaseDateTime::kKindToday);
        issue->SetDateEntered(today);
        issue->SetEnteredByID(GetEnteredBy());
        issue->SetCreationMethod(GetAddLocation());
        if (numberInReference) {
            issue->SetReference(std::to_string(cache->GetNextSequenceNumber()).c_str());
        }
        if (signaturesRequired) {
            auto signature = std::make_unique<CElectronicSignature>();
            signature->SetDateSigned(CHVDateTime(CHVBaseDateTime::kKindNow));
            signature->SetCompletionFlag(7);
            signature->SetReservedB(13);
            issue->SetElectronicSignature(std::move(signature));
        }

        auto record = std::make_unique<CReportedByRecord>();
        // The same date object as the entry date, so the two can't differ when the import runs
        // over midnight.
        record->SetDateFound(today);
        record->SetContact(senderAddress.c_str());
        // A failure here costs only the text: the issue is still saved, with a note in its steps.
        // Without this inner block the outer handler would abort the import.
        try {
            CNBString description(body.data(), static_cast<int32_t>(body.size()));
            // The conversion also gives the built-in two-line text its CRLF.
            record->SetDescription(description.ToCRLF().GetText());
        } catch (...) {
            record->SetStepsToReproduce(
                "An error was encountered importing comments for this email.");
            LogImportError("An exception was encountered importing email comments.", 0);
        }
        if (attachments != nullptr) {
            while (attachments->GetEntryCount() > 0) {
                // Entries count from 1. TakeAt removes the entry and hands over ownership, so the
                // list shrinks in each round and the loop ends even when an attachment is dropped.
                std::unique_ptr<CFileAttachment> attachment = attachments->TakeAt(1);
                // An entry with a local path has to get into the archive first. If that fails it
                // is logged and left out, and the issue is saved without it.
                if (!attachment->GetLocalPathString().IsEmpty() &&
                    !StoreAttachmentFile(*attachment)) {
                    LogImportError(kAttachmentNoWriteLock, 0);
                    continue;
                }
                record->AddFileAttachment(std::move(attachment));
            }
        }

        CNBString first;
        CNBString last;
        SplitPersonName(senderName.c_str(), first, last);
        // A sender without a display name is looked up, and if need be created, with the address
        // as first name.
        if (senderName.empty()) {
            first = senderAddress.c_str();
        }
        int32_t foundBy = 0;
        // With neither name nor address no customer is made, and the found-by field stays unset.
        if (!first.IsEmpty() || !last.IsEmpty() || !senderAddress.empty()) {
            cache->AttemptToFindUserIdByNameOrEmail(first.GetText(), last.GetText(),
                                                    senderAddress.c_str(), foundBy);
            // Both 0 and -1 count as "no such user", so a new customer is created from the mail's
            // sender.
            if (foundBy == 0 || foundBy == -1) {
                CUser customer;
                customer.SetRecordID(-1);
                customer.SetCustomer(true);
                const bool named = !first.IsEmpty() || !last.IsEmpty();
                customer.SetFirstName(named ? first.GetText() : senderAddress.c_str());
                customer.SetLastName(last.GetText());
                customer.SetEmailAddress(senderAddress.c_str());
                customer.SetEmailType(1);
                // Cleared so that a leftover -1 is not mistaken for the new id. Saving must return
                // 0 and also give a positive id. Otherwise the import stops before an issue
                // without its finder is saved.
                foundBy = 0;
                if (cache->SaveUserRecord(customer, 0, &foundBy, false) != 0 || foundBy <= 0) {
                    LogImportError("A SaveUserRecord error occurred in AddEMailDefectToSystem.", 0);
                    SetAbortRequested();
                    return false;
                }
            }
            record->SetFoundByID(foundBy);
        }
        issue->AddReportedByRecord(std::move(record), true);
        // Has to follow the line above, as it copies from the record just added.
        issue->CopyFirstReportedByFields();
        if (cache->SaveDefectRecord(*issue, GetEnteredBy(), 0, nullptr) != 0) {
            LogImportError("A SaveDefectRecord error occurred in AddEMailDefectToSystem.", 0);
            SetAbortRequested();
            return false;
        }
        return true;
    } catch (...) {
        // The mail stays in the mailbox rather than being deleted unimported.
        LogImportError("An unexpected error occurred in AddEMailDefectToSystem.", 0);
        SetAbortRequested();
        return false;
    }
}

bool ImportDefectsFromMail(CNimbraDbCache* cache, int32_t databaseId, const char* host,
                           const char* account, const char* password, int16_t greetingWaitSeconds,
                           int16_t replyWaitSeconds, const NBMailTlsSettings& tls) {
    // The -1 becomes the issue's entered-by id and the 4 its creation method.
    CNBImportingEmail importer(cache, -1, 4);
    importer.SetTlsSettings(tls);
    return importer.ImportDefects(databaseId, host, account, password, greetingWaitSeconds,
                                  replyWaitSeconds);
}
