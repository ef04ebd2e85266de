// A bug file a user loaded, imported into the session's project as a new
// issue (103).

#include <memory>

#include "common/files/nb_file.h"
#include "common/wire/connect_messages.h"
#include "messages/message_texts.h"
#include "messages/numbering/numbering_messages.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "server/upgrade/fenlark_importer.h"

using namespace nb_user_session;

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleImportFenlarkFile(CNBRequest& request) {
    auto& import = static_cast<CNBRequestImportFenlarkFile&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    CNBFileTransferData& transfer = import.GetTransfer();
    // The received file goes on every path.
    NBReceivedFileGuard guard(transfer);
    try {
        if (!HasSecurityRight(kAddIssueRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Checked with or without one sent: a project that requires
        // signatures is not passed by leaving it out.
        uint8_t status = 0;
        std::unique_ptr<CElectronicSignature> signature = ValidateElectronicSignature(
            import.m_signature.Get(), nb_signature_texts::kBugFileImportSignatureLog, status);
        if (status != 0) {
            Refuse(*response, status, kProcessingErrorText);
            return response;
        }
        // The import's saves take the cache's write lock.
        UnlockDbCache();
        CNBFile* received = ReceivedFile(transfer);
        CNBString message;
        if (!ImportFenlarkFileForSession(
                GetDatabaseID(), received != nullptr ? received->GetPathText() : "",
                GetUserRecordID(), message, transfer.GetCaption().GetText(), signature.get(),
                GetMaxAttachmentBytes())) {
            Refuse(*response, 16, message.GetText());
        }
        if (received != nullptr) {
            received->Delete();
        }
        if (IsWebSession()) {
            ProcessChangeNotificationsForWebSession();
        } else {
            ProcessChangeNotificationsForNonWebSession();
        }
    } catch (...) {
        LogHandlerException("HandleImportFenlarkFile");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}
