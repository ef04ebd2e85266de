#pragma once
// The answer that sends a file the server holds (52, 54, 196, 198, 248): the
// file-transfer members and nothing of its own. When the server had to copy
// the file out into a temporary one, it sets delete-on-destruction and the
// copy goes with the message. The flag never travels.

#include <cstdint>

#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "common/wire/connect_messages.h"

class CNBDownloadFileResponse : public CNBRequestFileTransferResponse {
public:
    explicit CNBDownloadFileResponse(int16_t type) : CNBRequestFileTransferResponse(type) {}
    explicit CNBDownloadFileResponse(const CNBRequest& request)
        : CNBRequestFileTransferResponse(request) {}
    ~CNBDownloadFileResponse() override {
        if (!m_bDeleteOnDestruction) {
            return;
        }
        CNBFileTransferData& transfer = GetTransfer();
        if (CNBFile* file = transfer.GetFile()) {
            file->Delete();
        } else if (!transfer.IsPathFromPeer() && !transfer.GetPath().IsEmpty()) {
            // A path read from a message is the peer's: never ours to remove.
            DeletePath(transfer.GetPath().GetText());
        }
    }

    void SetDeleteOnDestruction(bool on) { m_bDeleteOnDestruction = on; }
    bool GetDeleteOnDestruction() const { return m_bDeleteOnDestruction; }

private:
    bool m_bDeleteOnDestruction = false;
};
