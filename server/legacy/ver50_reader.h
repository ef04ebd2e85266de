#pragma once
// CVer50NimbraProDB: the reader of a 5.0 project for the project upgrade:
// the 4.0 reader on the 5.0 tables. Its own are the style sheet, sorting and
// further columns of the four report tables, the charts of distribution and
// trend reports, the column formats of list reports, the quick links of list
// windows, the auto-assignment rules of AUTOASGN, field relationships kept
// as stored and the conversion of report sort fields.
//
//     auto reader = CreateNimbraProDbReader("5.0");   // a CVer50NimbraProDB
//     reader->Initialize("/srv/NBDbs/Old/");          // then the driver's steps
//
// One thread at a time (the upgrade worker's); it never writes the old files.

#include <cstdint>

#include "server/legacy/ver40_reader.h"
#include "server/legacy/ver50_tables.h"

// The tables 5.0 kept are the 4.0 reader's objects; the 4.0 objects of the
// tables 5.0 changed stay unused, the driver's roles name the 5.0 twins.
class CVer50NimbraProDB : public CVer40NimbraProDB {
public:
    CVer50NimbraProDB();
    ~CVer50NimbraProDB() override;

    bool ReadDetailReportRecord(CDetailReport& report) override;
    bool ReadDistribReportRecord(CDistribReport& report) override;
    bool ReadListReportRecord(CListReport& report) override;
    bool ReadTrendReportRecord(CTrendReport& report) override;
    bool ReadReportCharts(CGraphingReport& report) override;
    bool ReadReportColumnFormats(CListReport& report) override;
    // The sort fields (old field codes) as new field ids; a code the
    // conversion does not know becomes 0.
    bool ConvertReportSorting(CReportSorting& sorting) override;
    bool ReadListWindowSettings(int32_t userId, CConversionUserDisplaySettings& settings) override;
    // The rules of AUTOASGN; the old options hold none in 5.0.
    bool ReadDefectActionRules(CConversionDefectActionRules& rules,
                               CCbDbPre7TblNimbraDbOptions* oldOptions) override;
    const char* GetVersionString() override { return "5.0"; }

protected:
    const char* GetReaderClassName() const override { return "CVer50NimbraProDB"; }
    // 5.0 relationships keep their field ids as stored.
    bool ConvertReadRelationship(CRelationalFieldRecord*) override { return true; }

    // The tables 5.0 changed or added, in the order of the format's list.
    CCbDb5TblListWinAttribute m_tblListWinAttributes5;
    CCbDb5TblDetailReport m_tblDetailReports5;
    CCbDb5TblDistributionReport m_tblDistribReports5;
    CCbDb5TblListReport m_tblListReports5;
    CCbDb5TblTrendReport m_tblTrendReports5;
    CCbDb5TblReportChart m_tblReportCharts;
    CCbDb5TblReportFormat m_tblReportFormats;
    CCbDb5TblAutoAssign m_tblAutoAssign;
};
