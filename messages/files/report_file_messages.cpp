/*
 * Puts the result-file request and the report-data response back to an empty state, and makes the
 * empty data object that the response's reader then fills from the wire.
 */
#include "messages/files/report_file_messages.h"

#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/distrib_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/data/trend_report_data.h"
#include "model/reports/report.h"

bool CNBRequestReportResultFile::Init() {
    m_strPath.Empty();
    m_strNamePrefix.Empty();
    return true;
}

std::unique_ptr<CNBReportData> MakeReportDataOfKind(int16_t kind) {
    switch (kind) {
        case kReportKindDetail:
            return std::make_unique<CNBItemDetailReportData>();
        case kReportKindDistrib:
            return std::make_unique<CNBItemDistribReportData>();
        case kReportKindList:
            return std::make_unique<CNBItemListReportData>();
        case kReportKindTrend:
            return std::make_unique<CNBItemTrendReportData>();
        default:
            return nullptr;
    }
}

bool CNBRequestGetReportDataResp::Init() {
    // Data and kind are cleared together: a writer takes the kind from the held data, so neither
    // should outlast the other.
    m_data.Reset();
    m_nReportKind = 0;
    return true;
}
