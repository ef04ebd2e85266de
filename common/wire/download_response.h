#pragma once
// CNBDownloadFileResponse: the answer that sends a stored file after it
// (archive files, attachments, report and graphic files). The members are
// the file-transfer members; the server sends the whole file (count and
// offset 0) and an empty path when it has no file, which clears bit 4.
//
// When the file sent is a temporary copy made for the download (an archive
// kept in the database), the response deletes it when it is destroyed, that
// is after sending. A received response never deletes anything: the mark
// does not travel.
//
//     response.SendTemporaryCopy(copyPath);   // gone with the response

#include <cstdint>

#include "common/nb_string.h"
#include "common/wire/connect_messages.h"

class CNBDownloadFileResponse : public CNBRequestFileTransferResponse {
public:
    explicit CNBDownloadFileResponse(int16_t type) : CNBRequestFileTransferResponse(type) {}
    explicit CNBDownloadFileResponse(const CNBRequest& request)
        : CNBRequestFileTransferResponse(request) {}
    ~CNBDownloadFileResponse() override;

    // Sends the file at the path and deletes it with the response.
    void SendTemporaryCopy(const char* path);
    bool DeletesFileOnDestroy() const { return m_bDeleteFileOnDestroy; }
    // The file the response deletes; empty when it deletes none.
    const CNBString& GetFileToDelete() const { return m_strFileToDelete; }

private:
    bool m_bDeleteFileOnDestroy = false;
    CNBString m_strFileToDelete;
};
