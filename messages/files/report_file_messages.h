#pragma once
// What a report run leaves for the client: its result file (196), the images
// its style sheet refers to (198) and its data (71).

#include <cstdint>
#include <memory>

#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/files/download_response.h"
#include "messages/files/id_requests.h"
#include "model/reports/data/report_data.h"

enum : int16_t {
    kMsgTypeGetReportData = 71,
    kMsgTypeReportResultFile = 196,
    kMsgTypeGetGraphicFile = 198,
};

// The path on the server of a file a report run produced, as the run named
// it to the client, and the prefix of the name the client shows.
class CNBRequestReportResultFile : public CNBRequest {
public:
    CNBRequestReportResultFile() : CNBRequest(kMsgTypeReportResultFile) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    CNBString& GetPath() { return m_strPath; }
    CNBString& GetNamePrefix() { return m_strNamePrefix; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strPath);
        ar.Text(m_strNamePrefix);
    }

private:
    CNBString m_strPath;
    CNBString m_strNamePrefix;
};

class CNBRequestReportResultFileResp : public CNBDownloadFileResponse {
public:
    CNBRequestReportResultFileResp() : CNBDownloadFileResponse(kMsgTypeReportResultFile) {}
    explicit CNBRequestReportResultFileResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};

// The name of an image a report's style sheet refers to (IsPlainImageName).
class CNBRequestGetGraphicFile : public CNBRequestWithText<kMsgTypeGetGraphicFile> {
public:
    CNBString& GetName() { return m_strText; }
};

class CNBRequestGetGraphicFileResp : public CNBDownloadFileResponse {
public:
    CNBRequestGetGraphicFileResp() : CNBDownloadFileResponse(kMsgTypeGetGraphicFile) {}
    explicit CNBRequestGetGraphicFileResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};

// A report and its style sheet (0: the one the report names).
class CNBRequestGetReportData : public CNBRequestWithTwoIds {
public:
    CNBRequestGetReportData() : CNBRequestWithTwoIds(kMsgTypeGetReportData) {}

    int32_t GetReportId() const { return m_nFirstId; }
    void SetReportId(int32_t id) { m_nFirstId = id; }
    int32_t GetStyleSheetId() const { return m_nSecondId; }
    void SetStyleSheetId(int32_t id) { m_nSecondId = id; }
};

// The report-data class of a report kind (1 detail, 2 distribution, 3 list,
// 4 trend); null for any other kind.
std::unique_ptr<CNBReportData> MakeReportDataOfKind(int16_t kind);

// A presence flag; when set, the data's report kind (int16) and the data in
// its own wire form. A kind without a class refuses the message.
class CNBRequestGetReportDataResp : public CNBRequestResponse {
public:
    CNBRequestGetReportDataResp() : CNBRequestResponse(kMsgTypeGetReportData) {}
    explicit CNBRequestGetReportDataResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    NBHeld<CNBReportData>& GetReportData() { return m_data; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        if (!ar.Presence(m_data)) {
            return;
        }
        if constexpr (!Ar::kReading) {
            m_nReportKind = m_data ? m_data->GetReportKind() : 0;
        }
        ar.Kind16(m_nReportKind, {1, 2, 3, 4});
        ar.Chosen(m_data, [this] { return MakeReportDataOfKind(m_nReportKind); });
    }

private:
    NBHeld<CNBReportData> m_data;
    int16_t m_nReportKind = 0;
};
