#pragma once
// The native report tables (serverbase/tables/report_tables.h), each a member
// list over its description. The four kind tables share CCbDbTblReport: the
// eleven common columns and the operations on them. RPCHRT and RPFRMT have no
// index on the owning report's id, so every operation on one report's charts
// or formats walks the whole table; that is the file format.

#include <cstdint>

#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/tables/report_columns.h"
#include "serverbase/tables/report_tables.h"

// RPIDS: a report of any kind, its id and kind.
class CCbDbTblReportIdTbl : public CCbDbTblOf<CReportIdsDesc>, public CReportIdTblGeneric {
public:
    using D = CReportIdsDesc;

    bool WriteEachField(CItemWithDBRecordId* record, int32_t context) override;
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override;
    // The record id only: the kind is the report's class, so a row of
    // another kind does not read into it.
    bool ReadEachField(CItemWithDBRecordId* record) override;
    int16_t GetStoredReportKind() override;
};

// What the four report kinds' tables share: the operations on the common
// columns (their member list is CReportColumns).
template <class D, class R, class Table>
class CCbDbTblReport : public CCbDbTblRows<D, R, Table>, public CReportTblGeneric {
public:
    int16_t GetAccessState() override {
        return this->OnCurrentRow(int16_t{0}, [&] {
            return static_cast<int16_t>(this->Column(D::AccessStat).GetLong());
        });
    }
    bool SetOwnerUserID(int32_t userId) override {
        return this->OnCurrentRow(false,
                                  [&] { return this->Column(D::idOwner).AssignLong(userId); });
    }
    int32_t GetOwnerUserID() override {
        return this->OnCurrentRow(int32_t{-1}, [&] { return this->Column(D::idOwner).GetLong(); });
    }
};

class CCbDbTblDetailReport
    : public CCbDbTblReport<CDetailReportDesc, CDetailReport, CCbDbTblDetailReport>,
      public CDetailReportColumns {
public:
    using D = CDetailReportDesc;
};

class CCbDbTblDistributionReport
    : public CCbDbTblReport<CDistributionReportDesc, CDistribReport, CCbDbTblDistributionReport>,
      public CDistributionReportColumns {
public:
    using D = CDistributionReportDesc;
};

class CCbDbTblListReport : public CCbDbTblReport<CListReportDesc, CListReport, CCbDbTblListReport>,
                           public CListReportTblGeneric,
                           public CListReportColumns {
public:
    using D = CListReportDesc;

    bool SaveFieldsToShowList(CListReport* report) override;
};

class CCbDbTblTrendReport
    : public CCbDbTblReport<CTrendReportDesc, CTrendReport, CCbDbTblTrendReport>,
      public CTrendReportColumns {
public:
    using D = CTrendReportDesc;
};

// What RPCHRT and RPFRMT share: rows owned by a report whose id the write
// takes as its context, -1 refused.
template <class D, class R, class Table>
class CCbDbTblReportRows : public CCbDbTblRows<D, R, Table> {
public:
    bool WriteEachField(CItemWithDBRecordId* record, int32_t reportId, int32_t context2) override {
        return reportId != -1 &&
               CCbDbTblRows<D, R, Table>::WriteEachField(record, reportId, context2);
    }
    using CCbDbTblRows<D, R, Table>::WriteEachField;
};

class CCbDbTblReportChart
    : public CCbDbTblReportRows<CReportChartDesc, CReportChart, CCbDbTblReportChart>,
      public CReportChartTblGeneric,
      public CReportChartColumns {
public:
    using D = CReportChartDesc;

    bool DeleteChartsForReportFromDatabase(int32_t reportId) override;
    bool ReadChartsForReport(CGraphingReport* report) override;
    bool SaveChartsForReport(CGraphingReport* report, int32_t reportId) override;
    // A new chart from the current row, appended to the report's list.
    virtual bool ReadChartIntoList(CGraphingReport* report);
};

class CCbDbTblReportFormat
    : public CCbDbTblReportRows<CReportFormatDesc, CReportColumnFormat, CCbDbTblReportFormat>,
      public CReportFormatTblGeneric,
      public CReportFormatColumns {
public:
    using D = CReportFormatDesc;

    bool ReadColumnFormatsForReport(CListReport* report) override;
    bool DeleteColumnFormatsForReportFromDatabase(int32_t reportId) override;
    bool SaveColumnFormatsForReport(CListReport* report, int32_t reportId) override;
    // A new format from the current row, appended to the report's list.
    virtual bool ReadColumnFormatIntoList(CListReport* report);
};
