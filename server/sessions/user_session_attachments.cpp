// Files clients attach: the archiving of a received file that the attachment
// requests share, and the attachment of a file to the event being entered
// (246). A received file is a temporary file that belongs to its handler:
// it goes into the archive or is deleted, whatever the answer.

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "common/wire/connect_messages.h"
#include "messages/files/attachment_messages.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace nb_session_attachments {

std::atomic<int64_t> g_maxAttachmentBytes{kDefaultMaxAttachmentBytes};

// The right to attach files to issues.
constexpr int32_t kAddAttachmentRight = 94;
constexpr char kNoArchiveNameText[] = "Error generating archive filename.";
constexpr char kTooLargeText[] =
    "The file is too large to attach. The server accepts files up to %d MB.";

// The file the connection stored for the request; a path the peer named is
// never one.
CNBFile* ReceivedFile(CNBFileTransferData& transfer) {
    if (transfer.IsPathFromPeer() || transfer.GetPath().IsEmpty()) {
        return nullptr;
    }
    return transfer.GetFile();
}

// Deletes what is left of the received file when the handler ends.
class NBReceivedFileGuard {
public:
    explicit NBReceivedFileGuard(CNBFileTransferData& transfer) : m_transfer(transfer) {}
    ~NBReceivedFileGuard() {
        if (CNBFile* file = ReceivedFile(m_transfer)) {
            file->Delete();
        }
    }
    NBReceivedFileGuard(const NBReceivedFileGuard&) = delete;
    NBReceivedFileGuard& operator=(const NBReceivedFileGuard&) = delete;

private:
    CNBFileTransferData& m_transfer;
};

}  // namespace nb_session_attachments

using namespace nb_session_attachments;

void nb_user_session::SetMaxAttachmentBytes(int64_t limit) {
    g_maxAttachmentBytes = limit > 0 ? limit : kDefaultMaxAttachmentBytes;
}

int64_t nb_user_session::GetMaxAttachmentBytes() {
    return g_maxAttachmentBytes;
}

int64_t nb_user_session::ReadMaxAttachmentBytes() {
    CNBRegistry settings(NBProgram::kIssueServer);
    CNBString text;
    if (settings.Load() != 0 && settings.GetValue("MaxAttachmentBytes", text, 0) &&
        !text.IsEmpty()) {
        const long long value = std::atoll(text.GetText());
        return value > 0 ? value : kDefaultMaxAttachmentBytes;
    }
    return kDefaultMaxAttachmentBytes;
}

void nb_user_session::AttachmentDisplayName(const char* clientName, CNBString& name) {
    const char* start = clientName != nullptr ? clientName : "";
    for (const char* c = start; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            start = c + 1;
        }
    }
    name = start;
}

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
        message = kNoArchiveNameText;
        return 12;
    }
    if (!received->MoveTo(path.GetText(), true)) {
        message = "Error creating archive file [";
        message += path.GetText();
        message += "]: ";
        message += received->GetErrorText().GetText();
        return 16;
    }
    // The file now lives under its archive name: the guard leaves it alone.
    transfer.SetPath("");
    return 0;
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
        const int64_t limit = GetMaxAttachmentBytes();
        if (transfer.GetByteCount() > limit) {
            CNBString text;
            text.Format(static_cast<int32_t>(sizeof(kTooLargeText) + 16), kTooLargeText,
                        static_cast<int>(limit >> 20));
            Refuse(*response, 16, text.GetText());
            return response;
        }
        if (IsWebSession()) {
            if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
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
        if (ReceivedFile(transfer) == nullptr) {
            return response;
        }
        const uint32_t size = static_cast<uint32_t>(transfer.GetByteCount());
        CNBString display;
        AttachmentDisplayName(transfer.GetCaption().GetText(), display);
        CNBString name;
        CNBString message;
        const uint8_t status = ArchiveReceivedFile(transfer, name, message);
        if (status != 0) {
            Refuse(*response, status, message.GetText());
            return response;
        }
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetRecordID(-1);
        attachment->SetArchiveFile(name.GetText());
        attachment->SetLocalPath(display.GetText());
        attachment->SetFileSize(size);
        event->AddFileAttachment(std::move(attachment));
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
