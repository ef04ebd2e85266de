// Archive files sent to a client: an attachment of the edited issue (52), of
// the event in edit (248), or an archive file by name (54), which the
// session hands out only for an issue the user may see or for its own
// uploads. The session's uploads stay registered until its end, when those
// that no attachment names are deleted.

#include <memory>
#include <string>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "messages/files/archive_file_messages.h"
#include "messages/files/attachment_messages.h"
#include "messages/files/file_names.h"
#include "messages/message_texts.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace nb_session_archive_files {

// The right to fetch attachments.
constexpr int32_t kDownloadAttachmentRight = 96;

// A name with no drive, separator or parent part.
bool IsPlainArchiveName(const CNBString& name) {
    int32_t colon = 0;
    return IsPlainImageName(name) && !name.ReverseFindChar(':', colon);
}

// The steps the three downloads share once the cache prepared the file
// (path empty when it could not): the file probed, then named by the
// response; an extracted copy goes with the response, or at once when the
// probe fails. attachment null: a bare archive file, sent whole. 0, or 16
// with the text.
uint8_t FillDownload(const CNBString& path, bool temporary, const CFileAttachment* attachment,
                     CNBDownloadFileResponse& response, CNBString& message) {
    CNBFile probe(path.GetText());
    if (path.IsEmpty() || !probe.OpenRead()) {
        message = nb_archive_file_texts::kArchiveFileError;
        message += probe.GetErrorText().GetText();
        message += " [";
        message += path.GetText();
        message += " ]";
        if (temporary) {
            probe.Delete();
        }
        return 16;
    }
    probe.Close();
    CNBFileTransferData& transfer = response.GetTransfer();
    if (temporary) {
        response.SendTemporaryCopy(path.GetText());
    } else {
        transfer.SetPath(path.GetText());
    }
    transfer.GetCaption() = attachment != nullptr ? attachment->GetFileName().GetText() : "";
    transfer.SetOffset(0);
    transfer.SetByteCount(attachment != nullptr ? static_cast<int32_t>(attachment->GetFileSize())
                                                : 0);
    return 0;
}

// 52 and 248 on the attachment found: 6 for a name that is not plain.
void SendAttachment(CNimbraDbCache* cache, const CFileAttachment& attachment,
                    CNBDownloadFileResponse& response) {
    if (!IsPlainArchiveName(attachment.GetArchiveFile())) {
        Refuse(response, 6);
        return;
    }
    CNBString path;
    bool temporary = false;
    if (cache != nullptr) {
        cache->PrepareFileAttachmentForDownload(path, attachment.GetArchiveFile().GetText(),
                                                temporary);
    }
    CNBString message;
    const uint8_t status = FillDownload(path, temporary, &attachment, response, message);
    if (status != 0) {
        Refuse(response, status, message.GetText());
    }
}

}  // namespace nb_session_archive_files

using namespace nb_session_archive_files;

// ------------------------------------------------------------ 52, 248

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDownloadAttachmentRequest(
    CNBRequest& request) {
    auto& download = static_cast<CNBRequestDownloadAttachment&>(request);
    auto response = StartResponse<CNBRequestDownloadAttachmentResp>(request);
    try {
        CDefect* issue = GetEditedIssue(download.GetDefectId());
        if (issue == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        if (!HasSecurityRight(kDownloadAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CReportedByRecord* report = issue->GetReportedByRecord(download.GetReportedById());
        const CFileAttachment* attachment =
            report != nullptr ? report->GetFileAttachment(download.GetAttachmentId()) : nullptr;
        if (attachment == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        // The archive numbering takes the cache's write lock itself.
        SendAttachment(GetNimbraDbCacheWithoutLock(), *attachment, *response);
    } catch (...) {
        LogHandlerException("HandleDownloadAttachmentRequest");
        response->GetTransfer().Reset();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleDownloadEventAttachmentRequest(
    CNBRequest& request) {
    auto& download = static_cast<CNBRequestDownloadEventAttachment&>(request);
    auto response = StartResponse<CNBRequestDownloadEventAttachmentResp>(request);
    try {
        const CDefectEvent* event = m_pEditingEvent.get();
        if (event == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        if (!HasSecurityRight(kDownloadAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        const CFileAttachment* attachment = event->GetFileAttachment(download.GetPosition());
        if (attachment == nullptr) {
            Refuse(*response, 6);
            return response;
        }
        SendAttachment(GetNimbraDbCacheWithoutLock(), *attachment, *response);
    } catch (...) {
        LogServerMessage(kLogError, nb_archive_file_texts::kDownloadEventAttachmentFailed);
        response->GetTransfer().Reset();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 54

bool CNBUserSession::MayRetrieveArchiveFile(const CNBString& archiveName) {
    if (m_registeredArchiveFiles.count(archiveName.GetText()) != 0) {
        return true;
    }
    CNimbraDbCache* cache = GetNimbraDbCache();
    if (cache == nullptr) {
        return false;
    }
    const CDefectList& issues = cache->GetDefectList();
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        const CDefect* issue = issues.GetDefectAt(i);
        if (issue->IsDeleted()) {
            continue;
        }
        bool names = false;
        issue->ForEachFileAttachment([&](const CFileAttachment& attachment) {
            names = names || attachment.GetArchiveFile() == archiveName;
        });
        // Archive names are sequential: any other issue's would be a guess.
        if (names && IsIssueVisible(*issue)) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleRetrieveArchivedFileRequest(
    CNBRequest& request) {
    auto& retrieve = static_cast<CNBRequestRetrieveArchivedFile&>(request);
    auto response = StartResponse<CNBRequestRetrieveArchivedFileResp>(request);
    try {
        if (!HasSecurityRight(kDownloadAttachmentRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        const CNBString& name = retrieve.GetArchiveName();
        const bool allowed = IsArchiveFileName(name) && MayRetrieveArchiveFile(name);
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        CNBString path;
        bool temporary = false;
        if (!allowed || cache == nullptr ||
            cache->PrepareFileAttachmentForDownload(path, name.GetText(), temporary) == nullptr) {
            Refuse(*response, 12, nb_archive_file_texts::kInvalidFileName);
            return response;
        }
        CNBString message;
        const uint8_t status = FillDownload(path, temporary, nullptr, *response, message);
        if (status != 0) {
            Refuse(*response, status, message.GetText());
        }
    } catch (...) {
        LogHandlerException("HandleRetrieveArchivedFileRequest");
        response->GetTransfer().Reset();
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ the register

void CNBUserSession::DeleteUnsavedArchiveFiles() {
    if (m_registeredArchiveFiles.empty()) {
        return;
    }
    CNBStringList names;
    for (const std::string& name : m_registeredArchiveFiles) {
        names.AddText(name.c_str());
    }
    m_registeredArchiveFiles.clear();
    // A name a save stored stays, as does one whose attachments cannot be counted.
    if (CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock()) {
        cache->DeleteUnusedArchiveFiles(names);
    }
}
