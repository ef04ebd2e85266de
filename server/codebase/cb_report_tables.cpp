/*
 * Moves a report's charts and column formats between its in-memory lists and table rows that carry
 * the report's id, and writes small pieces of the report rows themselves. Both child tables share
 * the same helpers: one filtered walk serves reading and deleting, while saving goes through the
 * list entry by entry. The walk positions the table, and its callback then works on the current
 * row, so the per-row readers depend on being called from it. The list operations run inside a
 * wrapper that turns exceptions into a logged false.
 */
#include "server/codebase/cb_report_tables.h"

#include <functional>
#include <new>

#include "common/log_hook.h"

namespace nb_cbreport {
namespace {

// The heads end in "because " with the space, and the reasons complete the sentence, so a reason
// starts in lower case and ends with the full stop.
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

// Calls each on every live row whose ChrtRptID is the report's, in record id
// order, from the top of the table; stops at the first false.
bool ForEachRowOfReport(CCbDbTblGeneric& table, int32_t reportIdColumn, int32_t reportId,
                        const std::function<bool()>& each) {
    // The tag is chosen before Top because it decides which row comes first. The previous order
    // and position are not restored, so a caller that needs its old row must seek it again.
    table.SelectTag(table.Tag(0));
    table.Top();
    while (!table.Eof()) {
        // The report id is compared row by row instead of being sought, so a walk costs the whole
        // table however few rows the report has.
        if (!table.IsDeleted() && table.Column(reportIdColumn).GetLong() == reportId) {
            if (!each()) {
                return false;
            }
        }
        // Running out of rows is a normal end: a report without rows gives true and the callback
        // is not called.
        if (!table.Skip(1)) {
            break;
        }
    }
    return true;
}

// A deletion seeks the row by its id, which leaves the walk on that row.
bool DeleteRowsOfReport(CCbDbTblGeneric& table, int32_t reportIdColumn, int32_t reportId) {
    // A failed deletion ends the walk with false; rows deleted before it are not brought back
    // here.
    return ForEachRowOfReport(table, reportIdColumn, reportId,
                              [&] { return table.DeleteRecordFromDatabase(table.GetRecordID()); });
}

// Writes every entry under the report (marked deleted: deletes its row, the
// result unchecked); only when all went well are the deleted entries dropped
// from the list, last to first.
bool SaveRowsOfReport(CCbDbTblGeneric& table, CItemWithDBRecordIdList& list, int32_t reportId,
                      const char* head, const char* invalidEntry) {
    // List positions count from 1. A null entry or a failed write returns at once: rows written
    // earlier in the loop are not undone here, and entries marked deleted remain in the list
    // because the second loop is not reached.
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
        // Entries are written whether or not they were modified; the report id travels as the
        // write's context.
        if (!table.WriteRecordToDatabase(entry, id, reportId)) {
            LogReportListMessage(head, table.GetLastErrorText().GetText());
            return false;
        }
        // A new entry takes over the id its row was given, so that the object and the row match
        // after the save.
        if (entry->IsNew()) {
            entry->SetRecordID(id);
            entry->SetModified(false);
            entry->SetDeleted(false);
        }
    }
    // Going backwards keeps the positions still to be visited valid. With entries 2 and 3 of 3
    // deleted, i=3 and then i=2 remove them; going forwards, removing 2 would move 3 into its
    // place and i=3 would miss it. Null needs no check, since the first loop has returned on one.
    for (ArrayIndexT i = list.GetCount(); i >= 1; --i) {
        CItemWithDBRecordId* entry = list.GetItemAt(i);
        if (entry->IsDeleted()) {
            list.RemoveItems(1, i);
            // The pointer was fetched before the removal and is freed here only for an owning
            // list; otherwise the object remains its holder's responsibility.
            if (list.m_bOwnsItems) {
                delete entry;
            }
        }
    }
    return true;
}

// A list operation that logs an exception as unexpected and answers false.
bool LoggedListOperation(const char* place, const std::function<bool()>& op) {
    try {
        // A plain false from the operation passes through without a log entry here; the operation
        // logs its own reasons.
        return op();
    } catch (...) {
        LogUnexpectedError(kLogError, place);
        return false;
    }
}

}  // namespace
}  // namespace nb_cbreport

// RPIDS

bool CCbDbTblReportIdTbl::WriteEachField(CItemWithDBRecordId* record, int32_t) {
    // The cast gives null for a null record as well as for one that is not a CReport, and both end
    // in false before the column is touched.
    const CReport* report = dynamic_cast<CReport*>(record);
    return report != nullptr && Column(D::Type).AssignLong(report->GetReportKind());
}

bool CCbDbTblReportIdTbl::WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t) {
    return WriteEachField(record, context1);
}

bool CCbDbTblReportIdTbl::ReadEachField(CItemWithDBRecordId*) {
    return false;
}

// RPLIST

bool CCbDbTblListReport::SaveFieldsToShowList(CListReport* report) {
    if (report == nullptr) {
        return false;
    }
    // Nothing here looks up the report's row, so the table must already stand on it.
    return OnCurrentRow(false, [&] {
        CCbRowWriter writer(*this, 0, 0);
        ShowListColumn(writer, *report);
        return writer.Ok();
    });
}

// RPCHRT

bool CCbDbTblReportChart::DeleteChartsForReportFromDatabase(int32_t reportId) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportChart::DeleteChartsForReportFromDatabase",
        [&] { return nb_cbreport::DeleteRowsOfReport(*this, D::ChrtRptID, reportId); });
}

bool CCbDbTblReportChart::ReadChartsForReport(CGraphingReport* report) {
    return nb_cbreport::LoggedListOperation("CCbDbTblReportChart::ReadChartsForReport", [&] {
        if (report == nullptr) {
            return false;
        }
        // Rows are appended, so a filled list would end up with its charts twice. A walk that
        // fails midway leaves the charts read so far, and a second attempt is refused here until
        // the list is emptied.
        if (report->GetChartList().GetCount() != 0) {
            nb_cbreport::LogReportListMessage(nb_cbreport::kReadChartsHead,
                                              nb_cbreport::kListNotEmpty);
            return false;
        }
        return nb_cbreport::ForEachRowOfReport(*this, D::ChrtRptID, report->GetRecordID(),
                                               [&] { return ReadChartIntoList(report); });
    });
}

bool CCbDbTblReportChart::SaveChartsForReport(CGraphingReport* report, int32_t reportId) {
    return nb_cbreport::LoggedListOperation("CCbDbTblReportChart::SaveChartsForReport", [&] {
        // Rows are stored under the reportId argument, not the report's own id, whereas reading
        // looks for the report's own id.
        return report != nullptr &&
               nb_cbreport::SaveRowsOfReport(*this, report->GetChartList(), reportId,
                                             nb_cbreport::kSaveChartsHead,
                                             "a CReportChart object pointer was invalid.");
    });
}

bool CCbDbTblReportChart::ReadChartIntoList(CGraphingReport* report) {
    if (report == nullptr) {
        return false;
    }
    // A failed allocation gives null here and gets its own message; the unique_ptr frees the chart
    // on every early return.
    std::unique_ptr<CReportChart> chart(new (std::nothrow) CReportChart);
    if (!chart) {
        nb_cbreport::LogReportListMessage(nb_cbreport::kReadChartsHead,
                                          "creating a CReportChart object failed.");
        return false;
    }
    if (!ReadCurrentRecord(chart.get())) {
        return false;
    }
    if (!report->GetChartList().AddChart(std::move(chart))) {
        nb_cbreport::LogReportListMessage(nb_cbreport::kReadChartsHead,
                                          "adding the CReportChart object to the list failed.");
        return false;
    }
    return true;
}

// RPFRMT

bool CCbDbTblReportFormat::ReadColumnFormatsForReport(CListReport* report) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportFormat::ReadColumnFormatsForReport", [&] {
            if (report == nullptr) {
                return false;
            }
            // A report without a format list has nothing to fill, which counts as success; the
            // per-row reader treats the same case as an error.
            CReportColumnFormatList* formats = report->GetColumnFormatList();
            if (formats == nullptr) {
                return true;
            }
            // Unlike the charts, existing formats are discarded first, so reading again replaces
            // them.
            formats->EmptyListAndDeleteContents();
            return nb_cbreport::ForEachRowOfReport(*this, D::ChrtRptID, report->GetRecordID(), [&] {
                return ReadColumnFormatIntoList(report);
            });
        });
}

bool CCbDbTblReportFormat::DeleteColumnFormatsForReportFromDatabase(int32_t reportId) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportFormat::DeleteColumnFormatsForReportFromDatabase",
        [&] { return nb_cbreport::DeleteRowsOfReport(*this, D::ChrtRptID, reportId); });
}

bool CCbDbTblReportFormat::SaveColumnFormatsForReport(CListReport* report, int32_t reportId) {
    return nb_cbreport::LoggedListOperation(
        "CCbDbTblReportFormat::SaveColumnFormatsForReport", [&] {
            if (report == nullptr) {
                return false;
            }
            // Without a list there is nothing to store.
            CReportColumnFormatList* formats = report->GetColumnFormatList();
            return formats == nullptr ||
                   nb_cbreport::SaveRowsOfReport(
                       *this, *formats, reportId, nb_cbreport::kSaveFormatsHead,
                       "a CReportColumnFormat object pointer was invalid.");
        });
}

bool CCbDbTblReportFormat::ReadColumnFormatIntoList(CListReport* report) {
    if (report == nullptr) {
        return false;
    }
    CReportColumnFormatList* formats = report->GetColumnFormatList();
    if (formats == nullptr) {
        nb_cbreport::LogReportListMessage(nb_cbreport::kReadFormatsHead,
                                          "the column format list for the report object is NULL.");
        return false;
    }
    std::unique_ptr<CReportColumnFormat> format(new (std::nothrow) CReportColumnFormat);
    if (!format) {
        nb_cbreport::LogReportListMessage(nb_cbreport::kReadFormatsHead,
                                          "creating a CReportColumnFormat object failed.");
        return false;
    }
    if (!ReadCurrentRecord(format.get())) {
        return false;
    }
    if (!formats->AddItem(format.get())) {
        nb_cbreport::LogReportListMessage(
            nb_cbreport::kReadFormatsHead,
            "adding the CReportColumnFormat object to the list failed.");
        return false;
    }
    // AddItem took a raw pointer, so ownership is given up only after it succeeded; on failure the
    // unique_ptr still deletes the format.
    format.release();
    return true;
}
