#pragma once
// Attachments of the issue a session holds open for editing (50, 51, 52) and
// of the event being entered (246, 247, 248). Adding sends the file after the
// message; removing names the attachment; downloading answers with the file.
// Adding and removing are answered by a plain CNBRequestResponse.

#include <cstdint>

#include "common/dropdown_data.h"
#include "common/wire/connect_messages.h"
#include "messages/files/download_response.h"
#include "messages/files/id_requests.h"

enum : int16_t {
    kMsgTypeAddAttachment = 50,
    kMsgTypeRemoveAttachment = 51,
    kMsgTypeDownloadAttachment = 52,
    kMsgTypeAddEventAttachment = 246,
    kMsgTypeRemoveEventAttachment = 247,
    kMsgTypeDownloadEventAttachment = 248,
};

// The file-transfer members, then the issue and its reported-by entry that
// receives the file.
class CNBRequestAddAttachment : public CNBRequestFileTransfer {
public:
    CNBRequestAddAttachment() : CNBRequestFileTransfer(kMsgTypeAddAttachment) { Init(); }

    bool Init() override;
    NB_MESSAGE_IO

    int32_t GetDefectId() const { return m_nDefectId; }
    void SetDefectId(int32_t id) { m_nDefectId = id; }
    int32_t GetReportedById() const { return m_nReportedById; }
    void SetReportedById(int32_t id) { m_nReportedById = id; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestFileTransfer::Members(ar);
        ar.Long(m_nDefectId);
        ar.Long(m_nReportedById);
    }

private:
    int32_t m_nDefectId = 0;
    int32_t m_nReportedById = 0;
};

class CNBRequestRemoveAttachment : public CNBRequestWithThreeIds {
public:
    CNBRequestRemoveAttachment() : CNBRequestWithThreeIds(kMsgTypeRemoveAttachment) {}
};

class CNBRequestDownloadAttachment : public CNBRequestWithThreeIds {
public:
    CNBRequestDownloadAttachment() : CNBRequestWithThreeIds(kMsgTypeDownloadAttachment) {}
};

class CNBRequestDownloadAttachmentResp : public CNBDownloadFileResponse {
public:
    CNBRequestDownloadAttachmentResp() : CNBDownloadFileResponse(kMsgTypeDownloadAttachment) {}
    explicit CNBRequestDownloadAttachmentResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};

// The file-transfer members, an int32 the server does not read, then the
// values of the event's fields sent with the file (item id: field id, text:
// the value).
class CNBRequestAddEventAttachment : public CNBRequestFileTransfer {
public:
    CNBRequestAddEventAttachment() : CNBRequestFileTransfer(kMsgTypeAddEventAttachment) { Init(); }

    bool Init() override;
    NB_MESSAGE_IO

    int32_t GetUnused() const { return m_nUnused; }
    void SetUnused(int32_t value) { m_nUnused = value; }
    CNBDropdownData& GetFieldValues() { return m_fieldValues; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestFileTransfer::Members(ar);
        ar.Long(m_nUnused);
        NBFreshList(ar, m_fieldValues);
    }

private:
    int32_t m_nUnused = 0;
    CNBDropdownData m_fieldValues;
};

// An int32 the server does not read, then the attachment's 1-based position
// among the attachments of the event being entered (247, 248).
class CNBEventAttachmentRequest : public CNBRequestWithTwoIds {
public:
    explicit CNBEventAttachmentRequest(int16_t type) : CNBRequestWithTwoIds(type) {}

    int32_t GetUnused() const { return m_nFirstId; }
    void SetUnused(int32_t value) { m_nFirstId = value; }
    int32_t GetPosition() const { return m_nSecondId; }
    void SetPosition(int32_t position) { m_nSecondId = position; }
};

class CNBRequestRemoveEventAttachment : public CNBEventAttachmentRequest {
public:
    CNBRequestRemoveEventAttachment() : CNBEventAttachmentRequest(kMsgTypeRemoveEventAttachment) {}
};

class CNBRequestDownloadEventAttachment : public CNBEventAttachmentRequest {
public:
    CNBRequestDownloadEventAttachment()
        : CNBEventAttachmentRequest(kMsgTypeDownloadEventAttachment) {}
};

class CNBRequestDownloadEventAttachmentResp : public CNBDownloadFileResponse {
public:
    CNBRequestDownloadEventAttachmentResp()
        : CNBDownloadFileResponse(kMsgTypeDownloadEventAttachment) {}
    explicit CNBRequestDownloadEventAttachmentResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};
