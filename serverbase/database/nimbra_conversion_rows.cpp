// The rows a project conversion copies beyond the record operations: the
// audit log walked whole, an option's stored text, and the RPIDS rows no
// report stands behind.

#include <memory>
#include <string>

#include "common/log_hook.h"
#include "model/items/audit_event.h"
#include "model/reports/report.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/nimbra_database.h"

// The visitor can end the walk by answering false, and that counts as a failure of the whole read.
// It gets each event as a changeable reference to an object built anew for that row, so nothing
// carries over between rows.
bool CNimbraDatabase::ReadEachAuditLogEvent(const std::function<bool(CAuditEvent&)>& visit) {
    constexpr const char* kFirst = "Unable to read the audit log because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::ReadEachAuditLogEvent", false, [&] {
        // Keeps a failed read or a refusing visitor apart from the walk's own answer. The
        // assignment inside each return records the result and hands it to the walk in one step.
        bool ok = true;
        const bool walked = ForEachLiveRow(m_AuditLogTblMgr, [&] {
            CAuditEvent event;
            if (!m_AuditLogTblMgr.ReadCurrentRecord(&event)) {
                LogLastTableError(kFirst, m_AuditLogTblMgr);
                return ok = false;
            }
            return ok = visit(event);
        });
        return walked && ok;
    });
}

bool CNimbraDatabase::ReadStoredProjectOption(int32_t number, CNBString& stored) {
    // Emptied before the operation starts, so a failure does not leave the caller with the text of
    // an earlier option.
    stored.Empty();
    return RunRecordOperation("Unable to read a project option because ",
                              "CNimbraDatabase::ReadStoredProjectOption", false,
                              [&] { return m_DbOptionsTblMgr.ReadStoredOption(number, stored); });
}

// The old content of rows is dropped first. When the answer is false, rows may hold only the part
// read before the failure.
bool CNimbraDatabase::ReadReportIdRows(std::vector<std::pair<int32_t, int16_t>>& rows) {
    rows.clear();
    return RunRecordOperation("Unable to read the report ids of the project because ",
                              "CNimbraDatabase::ReadReportIdRows", false, [&] {
                                  return ForEachLiveRow(m_ReportIdTblMgr, [&] {
                                      rows.emplace_back(m_ReportIdTblMgr.GetRecordID(),
                                                        m_ReportIdTblMgr.GetStoredReportKind());
                                      return true;
                                  });
                              });
}

// The report object is only a carrier: it is created from the kind, given the id and written, with
// nothing else filled in. A kind that CreateReport cannot build and an id of -1 are both refused
// with the same message.
bool CNimbraDatabase::SaveReportIdRow(int32_t recordId, int16_t kind) {
    constexpr const char* kFirst = "Unable to save report record because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveReportIdRow", true, [&] {
        std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
        if (!report || recordId == -1) {
            LogDatabaseMessageWithReason(kLogError, kFirst, "unknown report type.");
            return false;
        }
        report->SetRecordID(recordId);
        int32_t stored = -1;
        if (!m_ReportIdTblMgr.WriteRecordToDatabase(report.get(), stored, 0)) {
            LogLastTableError(kFirst, m_ReportIdTblMgr);
            return false;
        }
        return true;
    });
}
