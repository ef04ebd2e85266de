#pragma once
// Report definitions edited by the web gateway (39 to 41), reports run to
// HTML (42) or on report data the client sends (195), and the workflow (260)
// and link (347) diagrams drawn as images. The files a run or a drawing
// produces stay on the server; the answers carry their names.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/files/report_file_messages.h"
#include "messages/lists/record_list_messages.h"
#include "model/fields/field_display_name.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"

enum : int16_t {
    kMsgTypeLoadEditReport = 39,
    kMsgTypeModifyReportField = 40,
    kMsgTypeUpdateReport = 41,
    kMsgTypeRunReportHTML = 42,
    kMsgTypeRunReportHTMLFiles = 195,
    kMsgTypeRunWorkflowGraph = 260,
    kMsgTypeGenerateLinkDiagram = 347,
};

// How a report is opened.
enum : uint8_t {
    kReportOpenAdd = 0,
    kReportOpenEdit = 1,
    kReportOpenView = 2,
};

// The lock state of a loaded report.
enum : uint8_t {
    kReportLockedByOther = 89,
    kReportHasHiddenFields = 72,
};

class CNBRequestLoadEditReport : public CNBRequest {
public:
    CNBRequestLoadEditReport() : CNBRequest(kMsgTypeLoadEditReport) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Byte(m_nMode);
        ar.Short(m_nReportKind);
    }

    int32_t m_nRecordId = 0;
    uint8_t m_nMode = kReportOpenAdd;
    // The kind of a new report.
    int16_t m_nReportKind = 0;
};

// The choices of a loaded report. The report is the session's edit copy,
// lent by the server; a read response owns the one it made.
class CNBRequestLoadEditReportResp : public CNBRequestResponse {
public:
    static constexpr int kChoiceLists = 21;
    static constexpr int kFormatLists = 5;

    CNBRequestLoadEditReportResp() : CNBRequestResponse(kMsgTypeLoadEditReport) {}
    explicit CNBRequestLoadEditReportResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_report && !m_report.IsOwned(); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(kGrowthStep); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nItemWindowFlags);
        ar.Byte(m_nLockState);
        ar.Text(m_strLockHolder);
        ar.Byte(m_bMayChangeSharing);
        if (ar.Presence(m_report)) {
            int16_t kind = m_report ? m_report->GetReportKind() : 0;
            ar.Kind16(kind,
                      {kReportKindDetail, kReportKindDistrib, kReportKindList, kReportKindTrend});
            ar.Chosen(m_report, [&] { return CReportList::CreateReport(kind); });
        }
        nb_lists::FreshList(ar, m_reportOn);
        nb_lists::FreshList(ar, m_filters);
        nb_lists::FreshList(ar, m_fields);
        nb_lists::FreshList(ar, m_columns);
        for (CNBDropdownData& list : m_choices) {
            nb_lists::FreshList(ar, list);
        }
        nb_lists::FreshList(ar, m_formatElements);
        for (CNBDropdownData& list : m_formats) {
            nb_lists::FreshList(ar, list);
        }
        nb_lists::FreshList(ar, m_displayNames);
    }

    int16_t m_nItemWindowFlags = 0;
    uint8_t m_nLockState = 0;
    // The lock holder's name, or the hidden-fields text with state 72.
    CNBString m_strLockHolder;
    bool m_bMayChangeSharing = false;
    NBHeld<CReport> m_report;
    // What a detail or list report is on.
    CNBDropdownData m_reportOn;
    CNBDropdownData m_filters;
    // The fields, columns to add or chart values the report can take.
    CNBListboxData m_fields;
    // A list report's columns.
    CNBListboxData m_columns;
    // By position: kChoiceDistribUserFields ... kChoiceChartSeries.
    CNBDropdownData m_choices[kChoiceLists];
    // A list report's format elements with a sub-element per column.
    CNBListboxData m_formatElements;
    // Font family, weight, horizontal and vertical alignment, colour.
    CNBDropdownData m_formats[kFormatLists];
    CFieldDisplayNameLookupList m_displayNames;

private:
    static constexpr int32_t kGrowthStep = 4096;
};

// Positions in the response's choice lists.
enum : int {
    kChoiceDistribUserFields = 0,
    kChoiceDistribFields = 1,
    kChoiceDistribStatistics = 2,
    kChoiceTrendStates = 3,
    kChoiceTrendFields = 4,
    kChoicePeriodUnits = 5,
    kChoiceSharing = 6,
    kChoiceDefectSortFields = 7,
    kChoiceUserSortFields = 8,
    kChoiceCustomerSortFields = 9,
    kChoiceGroupSortFields = 10,
    kChoiceTestConfigSortFields = 11,
    kChoiceStyleSheets = 12,
    kChoiceFirstDistribField = 13,
    kChoiceSecondDistribField = 14,
    kChoiceFirstSort = 15,
    kChoiceSecondSort = 16,
    kChoiceChartTypes = 17,
    kChoiceChartColours = 18,
    kChoiceChartSizes = 19,
    kChoiceChartSeries = 20,
};

// Actions on a list report's columns.
enum : int32_t {
    kReportColumnsRemove = 0,
    kReportColumnsAdd = 1,
    kReportColumnsUp = 2,
    kReportColumnsDown = 3,
    kReportColumnsNoAction = 4,
};

// Answered with a plain response.
class CNBRequestModifyReportField : public CNBRequest {
public:
    CNBRequestModifyReportField() : CNBRequest(kMsgTypeModifyReportField) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nAction);
        ar.Long(m_nRecordId);
        ar.Short(m_nUnused);
        ar.Text(m_strFieldKeys);
    }

    int32_t m_nAction = kReportColumnsNoAction;
    int32_t m_nRecordId = 0;
    // Sent, not read by the server.
    int16_t m_nUnused = 0;
    // The columns' field keys, separated by ",".
    CNBString m_strFieldKeys;
};

// The changed values of one page of the report's settings; answered with a
// plain response.
class CNBRequestUpdateReport : public CNBRequest {
public:
    CNBRequestUpdateReport() : CNBRequest(kMsgTypeUpdateReport) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nRecordId);
        ar.Byte(m_bExisting);
        ar.Short(m_nUnused);
        ar.Byte(m_bResetStyleSettings);
        ar.Short(m_nFieldGroup);
        nb_lists::FreshList(ar, m_values);
    }

    int32_t m_nRecordId = 0;
    bool m_bExisting = false;
    // Sent, not read by the server.
    int16_t m_nUnused = 0;
    // A changed style sheet resets the settings that depend on it.
    bool m_bResetStyleSettings = false;
    int16_t m_nFieldGroup = 0;
    // Per value its import code, first letter in the lowest byte.
    CNBDropdownData m_values;
};

class CNBRequestRunReportHTML : public CNBRequest {
public:
    CNBRequestRunReportHTML() : CNBRequest(kMsgTypeRunReportHTML) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_reportIds);
        ar.Text(m_strCookie);
        ar.Text(m_strCommandPage);
        ar.Long(m_nStyleSheetId);
    }

    // The first is run.
    CAdvDynamicArray m_reportIds{4};
    CNBString m_strCookie;
    // The gateway's command page, for the chart addresses.
    CNBString m_strCommandPage;
    // 0: the report's own.
    int32_t m_nStyleSheetId = 0;
};

class CNBRequestRunReportHTMLResp : public CNBRequestResponse {
public:
    CNBRequestRunReportHTMLResp() : CNBRequestResponse(kMsgTypeRunReportHTML) {}
    explicit CNBRequestRunReportHTMLResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(kGrowthStep); });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nUnused);
        ar.Text(m_strHtml);
        nb_lists::FreshList(ar, m_displayNames);
        nb_lists::FreshList(ar, m_styleSheets);
    }

    int16_t m_nUnused = 0;
    // The report's first page.
    CNBString m_strHtml;
    CFieldDisplayNameLookupList m_displayNames;
    // Sent instead of a page when the report has no style sheet.
    CNBDropdownData m_styleSheets;

private:
    static constexpr int32_t kGrowthStep = 16384;
};

class CNBRequestRunReportHTMLFiles : public CNBRequest {
public:
    CNBRequestRunReportHTMLFiles() : CNBRequest(kMsgTypeRunReportHTMLFiles) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        if (ar.Presence(m_data)) {
            int16_t kind = m_data ? m_data->GetReportKind() : 0;
            ar.Kind16(kind,
                      {kReportKindDetail, kReportKindDistrib, kReportKindList, kReportKindTrend});
            ar.Chosen(m_data, [&] { return MakeReportDataOfKind(kind); });
        }
        ar.Text(m_strChartPrefix);
    }

    NBHeld<CNBReportData> m_data;
    // Put before each chart's address.
    CNBString m_strChartPrefix;
};

class CNBRequestRunReportHTMLFilesResp : public CNBRequestResponse {
public:
    CNBRequestRunReportHTMLFilesResp() : CNBRequestResponse(kMsgTypeRunReportHTMLFiles) {}
    explicit CNBRequestRunReportHTMLFilesResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        nb_lists::FreshList(ar, m_htmlFiles);
        nb_lists::FreshList(ar, m_imageFiles);
    }

    CNBStringList m_htmlFiles;
    // The chart files and the server's image files.
    CNBStringList m_imageFiles;
};

// Empty: the project's issue workflow (or the workflow editor's copy).
class CNBRequestRunWorkflowGraph : public CNBRequestWithText<kMsgTypeRunWorkflowGraph> {
public:
    CNBString& GetGraph() { return m_strText; }
};

// The image's full path, or its file name for a web-gateway session.
class CNBRequestRunWorkflowGraphResp : public CNBRequestOneTextResp {
public:
    CNBRequestRunWorkflowGraphResp() : CNBRequestOneTextResp(kMsgTypeRunWorkflowGraph) {}
    explicit CNBRequestRunWorkflowGraphResp(const CNBRequest& request)
        : CNBRequestOneTextResp(request) {}

    CNBString& GetImageFile() { return m_strText; }
};

class CNBRequestGenerateLinkDiagram : public CNBRequest {
public:
    CNBRequestGenerateLinkDiagram() : CNBRequest(kMsgTypeGenerateLinkDiagram) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nStyle);
        ar.Long(m_nRecordKind);
        ar.Long(m_nRecordId);
    }

    // 0 or 1.
    int16_t m_nStyle = 0;
    int32_t m_nRecordKind = 0;
    int32_t m_nRecordId = -1;
};

class CNBRequestGenerateLinkDiagramResp : public CNBRequestOneTextResp {
public:
    CNBRequestGenerateLinkDiagramResp() : CNBRequestOneTextResp(kMsgTypeGenerateLinkDiagram) {}
    explicit CNBRequestGenerateLinkDiagramResp(const CNBRequest& request)
        : CNBRequestOneTextResp(request) {}

    CNBString& GetImageFile() { return m_strText; }
};
