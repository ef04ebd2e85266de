/*
 * Loads, saves and deletes the charts and column formats that belong to one report. Reading and
 * deletion share one row loop that picks out the rows by report id: reading hands it a callback
 * that builds one object from each matching row, deletion hands it the walk's own delete function.
 * Saving goes through the report's list instead and works by record, so it needs the table but no
 * walk. Failures are answered with false, and nothing here undoes what was read, written or
 * deleted before the failure.
 */
#include "serverbase/tables/report_columns.h"

#include <new>

#include "common/log_hook.h"

namespace nb_report_rows {
namespace {

// The heads end in "because " with a trailing space, so a reason is appended as it is: with
// kListNotEmpty this one reads "... from the database because the specified list is not empty."
constexpr char kReadChartsHead[] = "Unable to read the list of charts from the database because ";
constexpr char kReadFormatsHead[] =
    "Unable to read the list of report column formats from the database because ";
constexpr char kSaveChartsHead[] = "Unable to save the charts for a report because ";
constexpr char kSaveFormatsHead[] = "Unable to save the column formats for a report because ";
constexpr char kListNotEmpty[] = "the specified list is not empty.";

// One Error entry of a head and its reason, without an error number.
void LogReportListMessage(const char* head, const char* reason) {
    CNBString text(head);
    text.Append(reason);
    LogServerMessage(kLogError, text.GetText());
}

// Calls each on every live row whose report id is the report's, in record id
// order; stops at the first false.
bool ForEachRowOfReport(const CReportRowWalk& walk, int32_t reportId,
                        const std::function<bool()>& each) {
    walk.selectAll();
    while (!walk.table.Eof()) {
        // The deleted test comes first, so a deleted row is not asked for its report id.
        if (!walk.table.IsDeleted() && walk.rowReportId() == reportId) {
            if (!each()) {
                return false;
            }
        }
        // Skip follows the callback after a deletion too, so deleteCurrent must leave the cursor
        // where Skip(1) reaches the following row. A false from Skip ends the loop, and the walk
        // still answers true.
        if (!walk.table.Skip(1)) {
            break;
        }
    }
    return true;
}

// Writes every entry under the report (marked deleted: deletes its row, the
// result unchecked); only when all went well are the deleted entries dropped
// from the list, last to first.
bool SaveRowsOfReport(CTblGeneric& table, CItemWithDBRecordIdList& list, int32_t reportId,
                      const char* head, const char* invalidEntry) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CItemWithDBRecordId* entry = list.GetItemAt(i);
        if (entry == nullptr) {
            LogReportListMessage(head, invalidEntry);
            return false;
        }
        if (entry->IsDeleted()) {
            table.DeleteRecordFromDatabase(entry->GetRecordID());
            continue;
        }
        int32_t id = -1;
        if (!table.WriteRecordToDatabase(entry, id, reportId)) {
            LogReportListMessage(head, table.GetLastErrorText().GetText());
            return false;
        }
        // A new entry takes over the id of its row and loses its modified and deleted marks.
        if (entry->IsNew()) {
            entry->SetRecordID(id);
            entry->SetModified(false);
            entry->SetDeleted(false);
        }
    }
    // Reached only when the first loop met no null entry, so entry is not tested again. Counting
    // down keeps the positions still to visit valid: with entries 1 and 3 of three marked, 3 goes,
    // 2 stays, then 1 goes. Counting up, the removal of 1 would move entry 2 into its place and
    // the loop would pass over it.
    for (ArrayIndexT i = list.GetCount(); i >= 1; --i) {
        CItemWithDBRecordId* entry = list.GetItemAt(i);
        if (entry->IsDeleted()) {
            list.RemoveItems(1, i);
            // The pointer was fetched before the removal because position i may name another entry
            // afterwards.
            if (list.m_bOwnsItems) {
                delete entry;
            }
        }
    }
    return true;
}

}  // namespace

bool ReadChartsForReport(const CReportRowWalk& walk, CGraphingReport* report) {
    if (report == nullptr) {
        return false;
    }
    if (report->GetChartList().GetCount() != 0) {
        LogReportListMessage(kReadChartsHead, kListNotEmpty);
        return false;
    }
    // Charts added before a failing row stay in the list, so a second call is refused until the
    // list is emptied.
    return ForEachRowOfReport(walk, report->GetRecordID(),
                              [&] { return ReadChartIntoList(walk.table, report); });
}

bool ReadColumnFormatsForReport(const CReportRowWalk& walk, CListReport* report) {
    if (report == nullptr) {
        return false;
    }
    CReportColumnFormatList* formats = report->GetColumnFormatList();
    if (formats == nullptr) {
        return true;
    }
    formats->EmptyListAndDeleteContents();
    return ForEachRowOfReport(walk, report->GetRecordID(),
                              [&] { return ReadColumnFormatIntoList(walk.table, report); });
}

bool DeleteRowsOfReport(const CReportRowWalk& walk, int32_t reportId) {
    // Finding no matching row counts as success. The first failed deletion ends the walk and
    // leaves the later rows in place.
    return ForEachRowOfReport(walk, reportId, walk.deleteCurrent);
}

// The rows go under the reportId passed in, which need not equal the report's own record id.
bool SaveChartsForReport(CTblGeneric& table, CGraphingReport* report, int32_t reportId) {
    return report != nullptr &&
           SaveRowsOfReport(table, report->GetChartList(), reportId, kSaveChartsHead,
                            "a CReportChart object pointer was invalid.");
}

bool SaveColumnFormatsForReport(CTblGeneric& table, CListReport* report, int32_t reportId) {
    if (report == nullptr) {
        return false;
    }
    // Without a list there is nothing to store.
    CReportColumnFormatList* formats = report->GetColumnFormatList();
    return formats == nullptr ||
           SaveRowsOfReport(table, *formats, reportId, kSaveFormatsHead,
                            "a CReportColumnFormat object pointer was invalid.");
}

bool ReadChartIntoList(CTblGeneric& table, CGraphingReport* report) {
    if (report == nullptr) {
        return false;
    }
    // The nothrow form turns a failed allocation into a null pointer, which is logged below
    // instead of thrown.
    std::unique_ptr<CReportChart> chart(new (std::nothrow) CReportChart);
    if (!chart) {
        LogReportListMessage(kReadChartsHead, "creating a CReportChart object failed.");
        return false;
    }
    if (!table.ReadCurrentRecord(chart.get())) {
        return false;
    }
    if (!report->GetChartList().AddChart(std::move(chart))) {
        LogReportListMessage(kReadChartsHead, "adding the CReportChart object to the list failed.");
        return false;
    }
    return true;
}

bool ReadColumnFormatIntoList(CTblGeneric& table, CListReport* report) {
    if (report == nullptr) {
        return false;
    }
    CReportColumnFormatList* formats = report->GetColumnFormatList();
    if (formats == nullptr) {
        LogReportListMessage(kReadFormatsHead,
                             "the column format list for the report object is NULL.");
        return false;
    }
    std::unique_ptr<CReportColumnFormat> format(new (std::nothrow) CReportColumnFormat);
    if (!format) {
        LogReportListMessage(kReadFormatsHead, "creating a CReportColumnFormat object failed.");
        return false;
    }
    if (!table.ReadCurrentRecord(format.get())) {
        return false;
    }
    if (!formats->AddItem(format.get())) {
        LogReportListMessage(kReadFormatsHead,
                             "adding the CReportColumnFormat object to the list failed.");
        return false;
    }
    // The list now holds the raw pointer, so the unique_ptr must let go of it. On the failure
    // returns above it still owns the format and frees it.
    format.release();
    return true;
}

}  // namespace nb_report_rows
