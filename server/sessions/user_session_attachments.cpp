// Files clients attach: the archiving of a received file that the attachment
// requests share, the attachment of a file to a reported-by entry of the
// edited issue (50) or to the event being entered (246), bare archive files
// (53), and the deleted marks of attachments (51, 247). A received file is a
// temporary file that belongs to its handler: it goes into the archive or is
// deleted, whatever the answer.

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "common/wire/connect_messages.h"
#include "messages/files/archive_file_messages.h"
#include "messages/files/attachment_messages.h"
#include "messages/files/file_names.h"
#include "messages/message_texts.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace nb_session_attachments {

// Moves files received from clients into the archive and hangs them on the issue or event the
// session has in edit, without saving that record. Each upload handler runs its checks first and
// then passes the transfer to ArchiveReceivedFile, which moves the file, blanks the transfer's
// path and registers the archive name with the session. That path is the shared ownership signal:
// as long as it names a received file, the guards delete the file on leaving scope. The removal
// handlers only set a deleted mark. The size limit is one atomic value for the whole process, so a
// change applies to the next check in any session.
std::atomic<int64_t> g_maxAttachmentBytes{kDefaultMaxAttachmentBytes};

// The rights to attach files to issues and to remove attachments.
constexpr int32_t kAddAttachmentRight = 94;
constexpr int32_t kRemoveAttachmentRight = 95;
constexpr char kNoArchiveNameText[] = "Error generating archive filename.";
// Keep this an array: RefuseLargeUpload takes its sizeof to size the formatted text, and a pointer
// would give the wrong length.
constexpr char kTooLargeText[] =
    "The file is too large to attach. The server accepts files up to %d MB.";

}  // namespace nb_session_attachments

using namespace nb_session_attachments;

// Null means either that no file came or that the path was named by the peer. Such a path does not
// belong to this request, so it must be neither moved nor deleted. The guard, the archiving and
// request 246 all ask here instead of calling GetFile themselves.
CNBFile* nb_user_session::ReceivedFile(CNBFileTransferData& transfer) {
    if (transfer.IsPathFromPeer() || transfer.GetPath().IsEmpty()) {
        return nullptr;
    }
    return transfer.GetFile();
}

// The path is looked at when the guard dies, not when it is made. A successful archiving blanks
// it, which disarms every guard on the same transfer, the handler's outer one included. The
// transfer must outlive its guards.
nb_user_session::NBReceivedFileGuard::~NBReceivedFileGuard() {
    if (CNBFile* file = ReceivedFile(m_transfer)) {
        file->Delete();
    }
}

// On null the refusal is already in the response, so callers have nothing to add. Otherwise the
// caller owns the attachment and must put it on a record itself.
std::unique_ptr<CFileAttachment> nb_user_session::ArchiveAsAttachment(
    CNBUserSession& session, CNBFileTransferData& transfer, CNBRequestResponse& response) {
    const uint32_t size = static_cast<uint32_t>(transfer.GetByteCount());
    // Only the file's own name is kept from what the client sent: "C:\Docs\Spec_final.doc" becomes
    // "Spec_final.doc".
    const CNBString display = AttachmentNameFromDisplayName(transfer.GetCaption());
    CNBString name;
    CNBString message;
    const uint8_t status = session.ArchiveReceivedFile(transfer, name, message);
    if (status != 0) {
        Refuse(response, status, message.GetText());
        return nullptr;
    }
    auto attachment = std::make_unique<CFileAttachment>();
    // An ID of -1 marks a record that no save has stored yet.
    attachment->SetRecordID(-1);
    attachment->SetArchiveFile(name.GetText());
    attachment->SetLocalPath(display.GetText());
    attachment->SetFileSize(size);
    return attachment;
}

// Zero and negative limits fall back to the default. Stored as they are, they would make
// RefuseLargeUpload turn away every file that has any content.
void nb_user_session::SetMaxAttachmentBytes(int64_t limit) {
    g_maxAttachmentBytes = limit > 0 ? limit : kDefaultMaxAttachmentBytes;
}

int64_t nb_user_session::GetMaxAttachmentBytes() {
    return g_maxAttachmentBytes;
}

// Reads the setting without applying it; the result takes effect only once it is passed to
// SetMaxAttachmentBytes. If the settings do not load, the default is returned.
int64_t nb_user_session::ReadMaxAttachmentBytes() {
    CNBRegistry settings(NBProgram::kIssueServer);
    return settings.Load() != 0 ? NBReadMaxAttachmentBytes(settings) : kDefaultMaxAttachmentBytes;
}

// Returns 0 on success, 12 if no archive name or path could be had and 16 if the move failed, with
// the reason in message. After a 16 archiveName still holds the name that was drawn, so a caller
// that sends it on must empty it.
uint8_t CNBUserSession::ArchiveReceivedFile(CNBFileTransferData& transfer, CNBString& archiveName,
                                            CNBString& message) {
    NBReceivedFileGuard guard(transfer);
    CNBFile* received = ReceivedFile(transfer);
    CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
    CNBString path;
    // The archive number is drawn under the cache's write lock, inside the cache.
    if (received == nullptr || cache == nullptr ||
        !cache->GetNextAttachmentArchiveFilename(archiveName) ||
        !cache->BuildAttachmentArchivePath(path, archiveName.GetText())) {
        // The conditions are tested from left to right, so a request without a received file, or
        // without a cache, uses up no archive number.
        message = kNoArchiveNameText;
        return 12;
    }
    // If the move fails, the transfer still has its path and the guard above deletes the temporary
    // file.
    if (!received->MoveTo(path.GetText(), true)) {
        message = "Error creating archive file [";
        message += path.GetText();
        message += "]: ";
        message += received->GetErrorText().GetText();
        return 16;
    }
    // The file now lives under its archive name: the guard leaves it alone.
    transfer.SetPath("");
    // Until a save takes it, the file is this session's to remove at its end.
    m_registeredArchiveFiles.insert(archiveName.GetText());
    return 0;
}

// True means the refusal is written and the caller should return. The size compared is the byte
// count stated in the transfer, not one measured on disk, and a file of exactly the limit passes.
bool CNBUserSession::RefuseLargeUpload(const CNBFileTransferData& transfer,
                                       CNBRequestResponse& response) {
    const int64_t limit = GetMaxAttachmentBytes();
    if (transfer.GetByteCount() <= limit) {
        return false;
    }
    CNBString text;
    // The 16 extra characters leave room for the number, which needs at most 11 in a 32-bit int.
    // The shift turns bytes into whole megabytes: 1048576 >> 20 gives 1.
    text.Format(static_cast<int32_t>(sizeof(kTooLargeText) + 16), kTooLargeText,
                static_cast<int>(limit >> 20));
    Refuse(response, 16, text.GetText());
    return true;
}

// ------------------------------------------------------------ 50

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddAttachmentRequest(
    CNBRequest& request) {
    auto& add = static_cast<CNBRequestAddAttachment&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    CNBFileTransferData& transfer = add.GetTransfer();
    // Every refusal deletes the received file.
    NBReceivedFileGuard guard(transfer);
    try {
        // The checks run from the cheapest answer to the archiving: 7 if this issue is not in
        // edit, 5 without the right, 6 for an unknown entry, 16 for size. Archiving comes last, so
        // a request refused by them moves no file and draws no number.
        CDefect* issue = GetEditedIssue(add.GetDefectId());
        if (issue == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (!HasSecurityRight(kAddAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CReportedByRecord* report = issue->GetReportedByRecord(add.GetReportedById());
        if (report == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        if (RefuseLargeUpload(transfer, *response)) {
            return response;
        }
        std::unique_ptr<CFileAttachment> attachment =
            ArchiveAsAttachment(*this, transfer, *response);
        // Null needs no branch of its own, because ArchiveAsAttachment has already refused. An
        // attached file stays registered with the session until the issue is saved.
        if (attachment) {
            report->AddFileAttachment(std::move(attachment));
        }
    } catch (...) {
        // If the exception came after the move, the guard finds no path and leaves the archived
        // file alone; its registered name is what gets it removed at the session's end.
        LogHandlerException("HandleAddAttachmentRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 53

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleArchiveFileRequest(CNBRequest& request) {
    auto& archive = static_cast<CNBRequestArchiveFile&>(request);
    auto response = StartResponse<CNBRequestArchiveFileResp>(request);
    CNBFileTransferData& transfer = archive.GetTransfer();
    NBReceivedFileGuard guard(transfer);
    try {
        if (!HasSecurityRight(kAddAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (RefuseLargeUpload(transfer, *response)) {
            return response;
        }
        CNBString message;
        // The name is written straight into the response. This request needs no issue in edit,
        // since the client gets the bare name to use later.
        const uint8_t status = ArchiveReceivedFile(transfer, response->GetArchiveName(), message);
        if (status != 0) {
            // A failed move leaves the drawn name here, and the client must not receive the name
            // of a file that was never archived.
            response->GetArchiveName().Empty();
            Refuse(*response, status, message.GetText());
        }
    } catch (...) {
        LogHandlerException("HandleArchiveFileRequest");
        response->GetArchiveName().Empty();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 51, 247

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRemoveAttachmentRequest(
    CNBRequest& request) {
    auto& remove = static_cast<CNBRequestRemoveAttachment&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CDefect* issue = GetEditedIssue(remove.GetDefectId());
        if (issue == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (!HasSecurityRight(kRemoveAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CReportedByRecord* report = issue->GetReportedByRecord(remove.GetReportedById());
        // A missing entry and a missing attachment both end in status 6, so the client cannot tell
        // which of the two was wrong.
        CFileAttachment* attachment =
            report != nullptr ? report->GetFileAttachment(remove.GetAttachmentId()) : nullptr;
        if (attachment == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        // The record stays in the list; the issue's save removes it.
        attachment->SetDeleted();
    } catch (...) {
        LogHandlerException("HandleRemoveAttachmentRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRemoveEventAttachmentRequest(
    CNBRequest& request) {
    auto& remove = static_cast<CNBRequestRemoveEventAttachment&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        CDefectEvent* event = m_pEditingEvent.get();
        // Without an event in edit this request answers 6, whereas adding an attachment to an
        // event answers 7. Clients see the difference, so keep the two apart.
        if (event == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        if (!HasSecurityRight(kRemoveAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CFileAttachment* attachment = event->GetFileAttachment(remove.GetPosition());
        if (attachment == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        attachment->SetDeleted();
    } catch (...) {
        LogServerMessage(kLogError, nb_archive_file_texts::kRemoveEventAttachmentFailed);
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 246

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddEventAttachmentRequest(
    CNBRequest& request) {
    auto& add = static_cast<CNBRequestAddEventAttachment&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    CNBFileTransferData& transfer = add.GetTransfer();
    NBReceivedFileGuard guard(transfer);
    try {
        CDefectEvent* event = m_pEditingEvent.get();
        if (event == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (!HasSecurityRight(kAddAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // The size is checked before the web values are applied, so a file that is too large
        // leaves the event's fields as they were.
        if (RefuseLargeUpload(transfer, *response)) {
            return response;
        }
        // A web session sends the event's field values along with the file, and they are applied
        // first. A new event is checked against the add rights of its fields, an existing one
        // against the edit rights.
        if (IsWebSession()) {
            if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
                // Caught below in this method, where it is logged as a busy server and its number
                // becomes the response's status.
                throw NBRaisedStatus{106};
            }
            CNBString message;
            const uint8_t status = ApplyWebEventValues(
                *event, add.GetFieldValues(),
                event->IsNew() ? kFieldSecurityAdd : kFieldSecurityEdit, message);
            if (status != 0) {
                Refuse(*response, status, message.GetText());
                return response;
            }
        }
        // No file is not an error here: a web request may bring only field values. Request 50
        // differs, since it goes on to the archiving and is refused with 12.
        if (ReceivedFile(transfer) == nullptr) {
            return response;
        }
        std::unique_ptr<CFileAttachment> attachment =
            ArchiveAsAttachment(*this, transfer, *response);
        if (attachment) {
            event->AddFileAttachment(std::move(attachment));
        }
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to add a defect event attachment because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogServerMessage(
            kLogError, "Exception encountered while uploading an attachment for a defect action.");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
