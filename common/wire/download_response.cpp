/*
 * Marks a temporary copy for sending and removes it in the destructor, so the response has to live
 * until sending is finished.
 */
#include "common/wire/download_response.h"

#include "common/files/fs_helpers.h"

CNBDownloadFileResponse::~CNBDownloadFileResponse() {
    if (!m_bDeleteFileOnDestroy) {
        return;
    }
    // Let go of the file before it goes.
    GetTransfer().Reset();
    DeletePath(m_strFileToDelete.GetText());
}

void CNBDownloadFileResponse::SendTemporaryCopy(const char* path) {
    GetTransfer().SetPath(path);
    m_bDeleteFileOnDestroy = true;
    m_strFileToDelete = path;
}
