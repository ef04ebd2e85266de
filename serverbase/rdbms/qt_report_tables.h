#pragma once
// The relational report tables (serverbase/tables/report_tables.h) over the
// member lists both back ends share (serverbase/tables/report_columns.h). RPIDS
// hands out the ids that a report's row in its kind table then takes; RPCHRT
// and RPFRMT point to their report through ChrtRptID, without an index, so
// one report's rows are found by walking the project's rows.
//
//     CQtDbTblReportChart charts;              // initialized and opened
//     charts.SaveChartsForReport(&report, report.GetRecordID());
//     charts.ReadChartsForReport(&copy);        // the list must be empty

#include <QtCore/QVariant>
#include <cstdint>

#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/report_columns.h"
#include "serverbase/tables/report_tables.h"

// RPIDS: a report of any kind, its id and kind. A report's kind is its
// class, so a row reads back as a report of its stored kind.
class CQtDbTblReportIdTbl : public CQtDbTblGeneric, public CReportIdTblGeneric {
public:
    using D = CReportIdsDesc;
    static constexpr char kClassName[] = "CQtDbTblReportIdTbl";

    CQtDbTblReportIdTbl() : CQtDbTblGeneric(D::kTableName, kTableKindProject) {}

    using CQtDbTblGeneric::InsertRecordInDatabase;
    using CQtDbTblGeneric::WriteEachField;
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId, int32_t) override {
        return WriteRow(record, newId);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t) override {
        return WriteRow(record, -1);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t, int32_t) override {
        return WriteRow(record, -1);
    }
    // The record id only: the kind is the record's class, so a row of
    // another kind does not read into it.
    bool ReadEachField(CItemWithDBRecordId* record) override;
    int16_t GetStoredReportKind() override;
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) override;
    bool ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) override;

private:
    bool WriteRow(CItemWithDBRecordId* record, int32_t newId);
};

// What the four report kinds' tables share: the operations on the common
// columns (their member list is CReportColumns).
template <class D, class R, class Table>
class CQtDbTblReport : public CQtDbTblRows<D, R, Table>, public CReportTblGeneric {
public:
    static constexpr char kReportClassName[] = "CQtDbTblReport";

    int16_t GetAccessState() override {
        return this->GuardOperation(kReportClassName, "GetAccessState", int16_t{0}, [&] {
            QVariant value;
            return this->GetCurrentValue(QtColumnName<D>(D::AccessStat), value)
                       ? static_cast<int16_t>(value.toInt())
                       : int16_t{0};
        });
    }
    bool SetOwnerUserID(int32_t userId) override {
        return this->GuardOperation(kReportClassName, "SetOwnerUserID", false, [&] {
            return this->UpdateCurrentColumn(QtColumnName<D>(D::idOwner), QtDbLongValue(userId));
        });
    }
    int32_t GetOwnerUserID() override {
        return this->GuardOperation(kReportClassName, "GetOwnerUserID", int32_t{-1}, [&] {
            QVariant value;
            return this->GetCurrentValue(QtColumnName<D>(D::idOwner), value)
                       ? QtDbLongFromValue(value)
                       : int32_t{-1};
        });
    }
};

class CQtDbTblDetailReport
    : public CQtDbTblReport<CDetailReportDesc, CDetailReport, CQtDbTblDetailReport>,
      public CDetailReportColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblDetailReport";
};

class CQtDbTblDistributionReport
    : public CQtDbTblReport<CDistributionReportDesc, CDistribReport, CQtDbTblDistributionReport>,
      public CDistributionReportColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblDistributionReport";
};

class CQtDbTblListReport : public CQtDbTblReport<CListReportDesc, CListReport, CQtDbTblListReport>,
                           public CListReportTblGeneric,
                           public CListReportColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblListReport";

    // Unlike a full row write, an empty list is stored as an empty text.
    bool SaveFieldsToShowList(CListReport* report) override;
};

class CQtDbTblTrendReport
    : public CQtDbTblReport<CTrendReportDesc, CTrendReport, CQtDbTblTrendReport>,
      public CTrendReportColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblTrendReport";
};

// What RPCHRT and RPFRMT share: rows owned by a report whose id every write
// takes as its first context, -1 refused.
template <class D, class R, class Table>
class CQtDbTblReportRows : public CQtDbTblRows<D, R, Table> {
    using Base = CQtDbTblRows<D, R, Table>;

public:
    using Base::InsertRecordInDatabase;
    using Base::WriteEachField;
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId,
                                int32_t reportId) override {
        return reportId != -1 && Base::InsertRecordInDatabase(record, newId, reportId);
    }
    bool InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId, int32_t reportId,
                                int32_t context2) override {
        return reportId != -1 && Base::InsertRecordInDatabase(record, newId, reportId, context2);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t reportId) override {
        return reportId != -1 && Base::WriteEachField(record, reportId);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t reportId, int32_t context2) override {
        return reportId != -1 && Base::WriteEachField(record, reportId, context2);
    }
    bool WriteEachField(CItemWithDBRecordId* record, int32_t reportId, int32_t context2,
                        int32_t newId) override {
        return reportId != -1 && Base::WriteEachField(record, reportId, context2, newId);
    }
    // Each record under its parent value, its report's id; an item without
    // one stops the copy.
    bool WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) override {
        for (int32_t i = 1; i <= list.GetCount(); ++i) {
            CItemWithDBRecordId* record = nullptr;
            int32_t reportId = -1;
            if (!list.GetItemAt(i, &record, &reportId) || record == nullptr ||
                !WriteEachField(record, reportId)) {
                return false;
            }
        }
        return true;
    }

    // The current row's ChrtRptID; -1 off a row.
    int32_t GetReportRecordID() {
        return this->GuardOperation(Table::kClassName, "GetReportRecordID", int32_t{-1}, [&] {
            QVariant value;
            return this->GetCurrentValue(QtColumnName<D>(D::ChrtRptID), value)
                       ? QtDbLongFromValue(value)
                       : int32_t{-1};
        });
    }

protected:
    // The project's rows in record-id order; a row is deleted where it
    // stands, so the walk goes on with the next row of the same selection.
    CReportRowWalk Walk() {
        return {*this, [this] { this->Top(); }, [this] { return GetReportRecordID(); },
                [this] { return this->DeleteCurrentRecordFromDatabase(this->GetRecordID()); }};
    }
};

class CQtDbTblReportChart
    : public CQtDbTblReportRows<CReportChartDesc, CReportChart, CQtDbTblReportChart>,
      public CReportChartTblGeneric,
      public CReportChartColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblReportChart";

    bool DeleteChartsForReportFromDatabase(int32_t reportId) override;
    bool ReadChartsForReport(CGraphingReport* report) override;
    bool SaveChartsForReport(CGraphingReport* report, int32_t reportId) override;
};

class CQtDbTblReportFormat
    : public CQtDbTblReportRows<CReportFormatDesc, CReportColumnFormat, CQtDbTblReportFormat>,
      public CReportFormatTblGeneric,
      public CReportFormatColumns {
public:
    static constexpr char kClassName[] = "CQtDbTblReportFormat";

    bool ReadColumnFormatsForReport(CListReport* report) override;
    bool DeleteColumnFormatsForReportFromDatabase(int32_t reportId) override;
    bool SaveColumnFormatsForReport(CListReport* report, int32_t reportId) override;
};
