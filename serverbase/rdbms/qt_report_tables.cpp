#include "serverbase/rdbms/qt_report_tables.h"

#include <memory>

#include "common/db_record_parent_list.h"
#include "common/log_hook.h"
#include "serverbase/rdbms/qt_sql_cursor.h"

// RPIDS

bool CQtDbTblReportIdTbl::WriteRow(CItemWithDBRecordId* record, int32_t newId) {
    return GuardOperation(kClassName, "WriteEachField", false, [&] {
        const CReport* report = dynamic_cast<CReport*>(record);
        if (report == nullptr) {
            return false;
        }
        PrepareForWrite();
        if (GetCursor() == nullptr) {
            return false;
        }
        QSqlRecord* buffer = nullptr;
        int32_t id = -1;
        if (GetInsertWithGivenID()) {
            buffer = DbConversionModePrimeRecord(report->GetRecordID(), newId, id);
        } else if (report->IsNew()) {
            id = newId;
            buffer = GetCursor()->PrimeInsert();
        } else if (GetCursor()->IsValid()) {
            id = report->GetRecordID();
            buffer = GetCursor()->PrimeUpdate();
            SetInsertMode(false);
        }
        if (buffer == nullptr || id == -1) {
            return false;
        }
        SetFieldValue(buffer, "IDRECORD", QtDbLongValue(id));
        SetFieldValue(buffer, "PROJECTID", QtDbLongValue(m_nProjectId));
        SetFieldValue(buffer, QtColumnName<D>(D::Type),
                      QVariant(static_cast<int>(report->GetReportKind())));
        if ((IsInsertMode() ? GetCursor()->Insert(true) : GetCursor()->Update(true)) != 1) {
            LogDatabaseMessage();
            return false;
        }
        return true;
    });
}

bool CQtDbTblReportIdTbl::ReadEachField(CItemWithDBRecordId* record) {
    return GuardOperation(kClassName, "ReadEachField", false, [&] {
        CReport* report = dynamic_cast<CReport*>(record);
        if (report == nullptr || GetCursor() == nullptr || !GetCursor()->IsValid() ||
            report->GetReportKind() != GetStoredReportKind()) {
            return false;
        }
        report->SetRecordID(GetRecordID());
        return true;
    });
}

int16_t CQtDbTblReportIdTbl::GetStoredReportKind() {
    return GuardOperation(kClassName, "GetStoredReportKind", int16_t{0}, [&] {
        QVariant kind;
        if (GetCursor() == nullptr || !GetCursor()->IsValid() ||
            !GetCurrentValue(QtColumnName<D>(D::Type), kind)) {
            return int16_t{0};
        }
        return static_cast<int16_t>(kind.toInt());
    });
}

bool CQtDbTblReportIdTbl::WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) {
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        CItemWithDBRecordId* record = nullptr;
        if (!list.GetItemAt(i, &record) || !WriteEachField(record, 0)) {
            return false;
        }
    }
    return true;
}

bool CQtDbTblReportIdTbl::ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) {
    return GuardOperation(kClassName, "ReadAllRecordsIntoList", false, [&] {
        ClearLastError();
        if (!Top()) {
            // An empty table reads nothing; a failed selection left its text.
            return GetLastErrorText().GetLength() == 0;
        }
        while (!Eof()) {
            QVariant kind;
            if (!GetCurrentValue(QtColumnName<D>(D::Type), kind)) {
                return false;
            }
            std::unique_ptr<CReport> report =
                CReportList::CreateReport(static_cast<int16_t>(kind.toInt()));
            if (!report || !ReadEachField(report.get()) || !list.AddItem(std::move(report))) {
                return false;
            }
            Skip(1);
        }
        return true;
    });
}

// RPLIST

bool CQtDbTblListReport::SaveFieldsToShowList(CListReport* report) {
    return GuardOperation(kClassName, "SaveFieldsToShowList", false, [&] {
        if (report == nullptr) {
            return false;
        }
        CNBString text;
        CTblGeneric::IDListToText(&report->GetColumns(), text);
        return UpdateCurrentColumn(QtColumnName<D>(D::ShowList), QtDbText(text.GetText()));
    });
}

// RPCHRT

bool CQtDbTblReportChart::DeleteChartsForReportFromDatabase(int32_t reportId) {
    return GuardOperation(kClassName, "DeleteChartsForReportFromDatabase", false,
                          [&] { return nb_report_rows::DeleteRowsOfReport(Walk(), reportId); });
}

bool CQtDbTblReportChart::ReadChartsForReport(CGraphingReport* report) {
    return GuardOperation(kClassName, "ReadChartsForReport", false,
                          [&] { return nb_report_rows::ReadChartsForReport(Walk(), report); });
}

bool CQtDbTblReportChart::SaveChartsForReport(CGraphingReport* report, int32_t reportId) {
    return GuardOperation(kClassName, "SaveChartsForReport", false, [&] {
        return nb_report_rows::SaveChartsForReport(*this, report, reportId);
    });
}

// RPFRMT

bool CQtDbTblReportFormat::ReadColumnFormatsForReport(CListReport* report) {
    return GuardOperation(kClassName, "ReadColumnFormatsForReport", false, [&] {
        return nb_report_rows::ReadColumnFormatsForReport(Walk(), report);
    });
}

bool CQtDbTblReportFormat::DeleteColumnFormatsForReportFromDatabase(int32_t reportId) {
    return GuardOperation(kClassName, "DeleteColumnFormatsForReportFromDatabase", false,
                          [&] { return nb_report_rows::DeleteRowsOfReport(Walk(), reportId); });
}

bool CQtDbTblReportFormat::SaveColumnFormatsForReport(CListReport* report, int32_t reportId) {
    return GuardOperation(kClassName, "SaveColumnFormatsForReport", false, [&] {
        return nb_report_rows::SaveColumnFormatsForReport(*this, report, reportId);
    });
}
