#pragma once
// Trend report data: one row per period (day, week or month) from a start
// date to an end date, one column per state, field value, age bucket or
// hours kind, and in each cell the issues (or hours) of that period and
// column.
//
// Wire form after the base: int16 1 and the column list, or int16 0; then
// int16 1 and the row list, or int16 0.
//
//     CNBItemTrendReportData data(report->CloneReport());
//     if (data.CheckFieldSecurity(security, &lookup) &&
//         data.PrepareReportData(userId, &project, &lookup, security, nullptr)) {
//         data.WriteXML(file, user, folder, &lookup, security, &project, 0);
//     }

#include <cstdint>
#include <functional>
#include <memory>

#include "common/time/date_time.h"
#include "model/reports/data/report_data.h"

class CDefect;
class CTrendReport;

// Trend kinds (ReportOn) and period units (PerdUnits).
inline constexpr int16_t kTrendByState = 1;
inline constexpr int16_t kTrendByFieldValue = 2;
inline constexpr int16_t kTrendByAge = 3;
inline constexpr int16_t kTrendByHours = 4;
inline constexpr int16_t kTrendPeriodDay = 1;
inline constexpr int16_t kTrendPeriodWeek = 2;
inline constexpr int16_t kTrendPeriodMonth = 3;

// Column id of the issues open at the start of each period.
inline constexpr int32_t kTrendOpenAtStartColumnId = 91;
// Rows are made while no more than this many exist.
inline constexpr int32_t kTrendMaxRowsBeforeStop = 800;

// Calls onColumn(0-based column, value kind) for each column that the
// issue's value of the field selects: a text by label, a check box that is
// set the first column, a status column by state id, an id array once per
// id, a custom field column by the issue's display text, a test
// configuration by id with -1 read as -3 (the user's own), any other value
// by id. Values that match no column call nothing.
void ForEachFieldValueColumn(const CDefect& issue, int32_t field,
                             const CNBReportDataColumnInfoList& columns, CNBLookup* lookup,
                             const std::function<void(int32_t, int32_t)>& onColumn);

class CNBItemTrendReportData : public CNBReportData {
public:
    CNBItemTrendReportData() = default;
    explicit CNBItemTrendReportData(std::unique_ptr<CReport> report)
        : CNBReportData(std::move(report)) {}
    ~CNBItemTrendReportData() override;

    int16_t GetReportKind() const override { return 4; }
    // Also false when the definition's filter uses a field the user may not
    // see, so the counts cannot reveal it.
    bool CheckFieldSecurity(CFieldSecurityList* fieldSecurity, CNBLookup* lookup) override;
    // False, logged, for a period outside 1-3, an unset start or end date
    // and an end before the start; the lists made until then stay. False
    // without a log when the definition's filter uses a hidden field.
    bool PrepareReportData(int32_t userId, CNBReportProject* project, CNBLookup* lookup,
                           CFieldSecurityList* fieldSecurity,
                           CDisplaySettings* displaySettings) override;
    void WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder, CNBLookup* lookup,
                  CFieldSecurityList* fieldSecurity, CNBReportProject* project,
                  int32_t sessionValue) override;
    void WriteHTML(CNBFile* file, CNBLookup* lookup, CHVLookup* summaryLookup,
                   void* summaryData) override;
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, both lists gone, for a bad list flag or list.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;

    // The local day an unset end date stands for; the clock's unless set.
    void SetToday(const CHVDate& today) { m_today = today; }

    CNBReportDataColumnInfoList* GetColumnList() const { return m_pColumns.get(); }
    CNBReportDataRowInfoList* GetRowList() const { return m_pRows.get(); }

private:
    CTrendReport* GetTrendReport() const;

    std::unique_ptr<CNBReportDataRowInfoList> m_pRows;
    std::unique_ptr<CNBReportDataColumnInfoList> m_pColumns;
    CHVDate m_today;
};
