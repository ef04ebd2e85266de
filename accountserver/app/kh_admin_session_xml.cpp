// The user file's import (2070): the upload checked against the account
// server's own DTD, then validated or saved record by record as new users
// and customers.
#include <memory>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/app/xml/kh_xml_import_handlers.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "serverbase/app/xml_import_support.h"
#include "serverbase/database/server_db_host.h"

namespace kh_admin_session_xml {

constexpr char kNotInitialized[] =
    "XML Import library failed initialization. Please contact your administrator.";

// The file the connection stored for the request, deleted when the handler
// ends; a path the peer named is never read or deleted.
class CKHUploadedFile {
public:
    // The pointer stays null for a path from the peer and for an empty path, so the destructor has
    // nothing to delete and the handler can test Get() for a missing upload.
    explicit CKHUploadedFile(CNBFileTransferData& transfer)
        : m_pFile(transfer.IsPathFromPeer() || transfer.GetPath().IsEmpty() ? nullptr
                                                                            : transfer.GetFile()) {}
    ~CKHUploadedFile() {
        if (m_pFile != nullptr) {
            m_pFile->Delete();
        }
    }
    // A copy would hold the same pointer, and both destructors would then delete the file.
    CKHUploadedFile(const CKHUploadedFile&) = delete;
    CKHUploadedFile& operator=(const CKHUploadedFile&) = delete;
    CNBFile* Get() const { return m_pFile; }

private:
    // Borrowed from the transfer, so the request has to outlive this object.
    CNBFile* m_pFile;
};

}  // namespace kh_admin_session_xml

using namespace kh_admin_session_xml;

std::unique_ptr<CNBRequestResponse> CKHAdminSession::HandleKHAdminImportXMLFile(
    CNBRequest& request) {
    auto& import = static_cast<CKHRequestAdminImportXMLFile&>(request);
    auto response = MakeResponse(request);
    CNBFileTransferData& transfer = import.GetTransfer();
    // Created before the first check, so each early return below deletes the upload as well.
    const CKHUploadedFile upload(transfer);
    SKHImportFile file;
    file.dtdPath = GetProgramDirectory();
    file.dtdPath.Append(kKeyholmDtdName);
    if (!NBIsXmlPlatformInitialized()) {
        Fail(*response, 16, kNotInitialized);
        return response;
    }
    if (!CanOpenFile(file.dtdPath.GetText())) {
        CNBString text("The Keyholm DTD definition file, ");
        text.AppendString(file.dtdPath);
        text.Append(" was not found.  Please contact your Keyholm Administrator.");
        Fail(*response, 16, text.GetText());
        return response;
    }
    if (!m_bImportExportAllowed) {
        Fail(*response, 5);
        return response;
    }
    CKeyholmDbCache* cache = GetKHDbCache();
    if (cache == nullptr || upload.Get() == nullptr) {
        Fail(*response, 16, "General database error.");
        return response;
    }
    file.path = upload.Get()->GetPathText();
    file.displayName = transfer.GetCaption();
    StripFolderPart(file.displayName);
    CNBString message;
    const bool parserFailed =
        KHRunUserImportPasses(cache, this, import.m_bValidateOnly, message, file);
    // Status 16 remains only if the parser failed without leaving a message. With a message, Fail
    // below replaces it with 255, which is also the answer when the parser succeeded but some
    // records were refused.
    if (parserFailed) {
        response->SetStatus(16);
    }
    if (!message.IsEmpty()) {
        Fail(*response, 255, message.GetText());
    }
    return response;
}
