/*
 * Connects the native tables for report ids, list reports, charts and column formats to the
 * operations callers run on them. Whole-list work goes to the nb_report_rows functions, which get
 * either the table itself or a walk over its rows built by WalkOf. That work runs inside
 * LoggedListOperation, so an exception ends as a log line and a false result. The single-row
 * methods have no such guard here and rely on the table already standing on the row they read or
 * change.
 */
#include "serverbase/codebase/cb_report_tables.h"

#include <functional>

#include "common/log_hook.h"

namespace nb_cbreport {
namespace {

// A list operation that logs an exception as unexpected and answers false.
bool LoggedListOperation(const char* place, const std::function<bool()>& op) {
    try {
        // A plain false from op passes through without a log line here, so the line written below
        // marks an exception apart from an ordinary refusal.
        return op();
    } catch (...) {
        LogUnexpectedError(kLogError, place);
        return false;
    }
}

// The rows of a report from the top of the record id tag; a deletion seeks
// the row by its id, which leaves the walk on that row.
CReportRowWalk WalkOf(CCbDbTblGeneric& table, int32_t reportIdColumn) {
    // The callbacks hold the table by reference, so the walk must not outlive it. The column id is
    // copied, because the parameter is gone once this function returns.
    return {table,
            [&table] {
                // Tag 0 is selected afresh because another tag may be active when the walk starts;
                // Top then means the first row in that tag's order.
                table.SelectTag(table.Tag(0));
                table.Top();
            },
            [&table, reportIdColumn] { return table.Column(reportIdColumn).GetLong(); },
            [&table] { return table.DeleteRecordFromDatabase(table.GetRecordID()); }};
}

}  // namespace
}  // namespace nb_cbreport

// RPIDS

bool CCbDbTblReportIdTbl::WriteEachField(CItemWithDBRecordId* record, int32_t) {
    // A null record and one that is no CReport both give a null pointer, so neither reaches the
    // column.
    const CReport* report = dynamic_cast<CReport*>(record);
    return report != nullptr && Column(D::Type).AssignLong(report->GetReportKind());
}

bool CCbDbTblReportIdTbl::WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t) {
    return WriteEachField(record, context1);
}

bool CCbDbTblReportIdTbl::ReadEachField(CItemWithDBRecordId* record) {
    CReport* report = dynamic_cast<CReport*>(record);
    // Eof is tested before the kind because GetStoredReportKind answers 0 there, which a report of
    // kind 0 would match.
    if (report == nullptr || Eof() || report->GetReportKind() != GetStoredReportKind()) {
        return false;
    }
    report->SetRecordID(GetRecordID());
    return true;
}

int16_t CCbDbTblReportIdTbl::GetStoredReportKind() {
    if (Eof()) {
        return 0;
    }
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::Type).GetLong()); });
}

// RPLIST

bool CCbDbTblListReport::SaveFieldsToShowList(CListReport* report) {
    if (report == nullptr) {
        return false;
    }
    // Just the column list is written from the report; the row's owner, for one, stays as stored.
    return OnCurrentRow(false, [&] {
        CCbRowWriter writer(*this, 0, 0);
        ShowListColumn(writer, *report);
        return writer.Ok();
    });
}

// RPCHRT

bool CCbDbTblReportChart::DeleteChartsForReportFromDatabase(int32_t reportId) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportChart::DeleteChartsForReportFromDatabase", [&] {
            return nb_report_rows::DeleteRowsOfReport(nb_cbreport::WalkOf(*this, D::ChrtRptID),
                                                      reportId);
        });
}

bool CCbDbTblReportChart::ReadChartsForReport(CGraphingReport* report) {
    return nb_cbreport::LoggedListOperation("CCbDbTblReportChart::ReadChartsForReport", [&] {
        return nb_report_rows::ReadChartsForReport(nb_cbreport::WalkOf(*this, D::ChrtRptID),
                                                   report);
    });
}

bool CCbDbTblReportChart::SaveChartsForReport(CGraphingReport* report, int32_t reportId) {
    return nb_cbreport::LoggedListOperation("CCbDbTblReportChart::SaveChartsForReport", [&] {
        return nb_report_rows::SaveChartsForReport(*this, report, reportId);
    });
}

bool CCbDbTblReportChart::ReadChartIntoList(CGraphingReport* report) {
    return nb_report_rows::ReadChartIntoList(*this, report);
}

// RPFRMT

bool CCbDbTblReportFormat::ReadColumnFormatsForReport(CListReport* report) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportFormat::ReadColumnFormatsForReport", [&] {
            // The owner column is named ChrtRptID in this table too, so the walk is built as it is
            // for charts.
            return nb_report_rows::ReadColumnFormatsForReport(
                nb_cbreport::WalkOf(*this, D::ChrtRptID), report);
        });
}

bool CCbDbTblReportFormat::DeleteColumnFormatsForReportFromDatabase(int32_t reportId) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportFormat::DeleteColumnFormatsForReportFromDatabase", [&] {
            return nb_report_rows::DeleteRowsOfReport(nb_cbreport::WalkOf(*this, D::ChrtRptID),
                                                      reportId);
        });
}

bool CCbDbTblReportFormat::SaveColumnFormatsForReport(CListReport* report, int32_t reportId) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportFormat::SaveColumnFormatsForReport",
        [&] { return nb_report_rows::SaveColumnFormatsForReport(*this, report, reportId); });
}

bool CCbDbTblReportFormat::ReadColumnFormatIntoList(CListReport* report) {
    return nb_report_rows::ReadColumnFormatIntoList(*this, report);
}
