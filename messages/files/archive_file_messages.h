#pragma once
// The project's attachment archive: a client uploads a file, which the
// server stores under the next archive name and answers that name (53); a
// client fetches an archived file by that name (54).
//
//     CNBRequestArchiveFile upload;
//     upload.GetTransfer().SetPath(localPath);   // the file follows the message

#include <cstdint>

#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/files/download_response.h"

enum : int16_t {
    kMsgTypeArchiveFile = 53,
    kMsgTypeRetrieveArchivedFile = 54,
};

// Archive names are eight digits and ".dat"; a received name that is not
// one names no archive file (and so no path outside the archive).
bool IsArchiveFileName(const CNBString& name);

class CNBRequestArchiveFile : public CNBRequestFileTransfer {
public:
    CNBRequestArchiveFile() : CNBRequestFileTransfer(kMsgTypeArchiveFile) {}
};

class CNBRequestArchiveFileResp : public CNBRequestOneTextResp {
public:
    CNBRequestArchiveFileResp() : CNBRequestOneTextResp(kMsgTypeArchiveFile) {}
    explicit CNBRequestArchiveFileResp(const CNBRequest& request) : CNBRequestOneTextResp(request) {}

    // The name under which the server stored the file.
    CNBString& GetArchiveName() { return m_strText; }
};

class CNBRequestRetrieveArchivedFile : public CNBRequestWithText<kMsgTypeRetrieveArchivedFile> {
public:
    CNBString& GetArchiveName() { return m_strText; }
};

class CNBRequestRetrieveArchivedFileResp : public CNBDownloadFileResponse {
public:
    CNBRequestRetrieveArchivedFileResp() : CNBDownloadFileResponse(kMsgTypeRetrieveArchivedFile) {}
    explicit CNBRequestRetrieveArchivedFileResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};
