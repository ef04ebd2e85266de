#include "server/legacy/ver50_reader.h"

#include "common/log_hook.h"
#include "model/reports/report.h"
#include "model/reports/report_column_format.h"

CVer50NimbraProDB::CVer50NimbraProDB() {
    m_nGeneration = 5;
    m_pTblListWinAttributes = &m_tblListWinAttributes5;
    m_pTblDetailReports = &m_tblDetailReports5;
    m_pTblDistribReports = &m_tblDistribReports5;
    m_pTblListReports = &m_tblListReports5;
    m_pTblTrendReports = &m_tblTrendReports5;
    m_pTblReportCharts = &m_tblReportCharts;
    m_pTblReportFormats = &m_tblReportFormats;
    m_pTblAutoAssign = &m_tblAutoAssign;
}

CVer50NimbraProDB::~CVer50NimbraProDB() = default;

bool CVer50NimbraProDB::ReadDetailReportRecord(CDetailReport& report) {
    return m_tblDetailReports5.ReadRecord(report, *this);
}

bool CVer50NimbraProDB::ReadDistribReportRecord(CDistribReport& report) {
    return m_tblDistribReports5.ReadRecord(report, *this);
}

bool CVer50NimbraProDB::ReadListReportRecord(CListReport& report) {
    return m_tblListReports5.ReadRecord(report, *this);
}

bool CVer50NimbraProDB::ReadTrendReportRecord(CTrendReport& report) {
    return m_tblTrendReports5.ReadRecord(report, *this);
}

bool CVer50NimbraProDB::ReadReportCharts(CGraphingReport& report) {
    return m_tblReportCharts.ReadReportCharts(&report);
}

bool CVer50NimbraProDB::ReadReportColumnFormats(CListReport& report) {
    return m_tblReportFormats.ReadReportColumnFormats(&report);
}

bool CVer50NimbraProDB::ConvertReportSorting(CReportSorting& sorting) {
    try {
        // The shared map writes a stand-in for a code it does not know; the
        // sorting takes 0 for such a code.
        int32_t primary = 0;
        if (!ConvertOldFieldCode(sorting.GetPrimaryField(), &primary)) {
            primary = 0;
        }
        int32_t secondary = 0;
        if (!ConvertOldFieldCode(sorting.GetSecondaryField(), &secondary)) {
            secondary = 0;
        }
        sorting.SetPrimaryField(primary);
        sorting.SetSecondaryField(secondary);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentNimbraProDB::ConvertReportSorting");
        return false;
    }
}

bool CVer50NimbraProDB::ReadListWindowSettings(int32_t userId,
                                               CConversionUserDisplaySettings& settings) {
    auto* columns = RoleAs<CCbDb5TblListWinColAttribute>(m_pTblListWinColAttributes);
    return columns != nullptr &&
           ReadVer20ListWindowSettings(userId, settings, m_tblListWinAttributes5, *columns,
                                       false) &&
           m_tblListWinAttributes5.ReadRowsOfUser(userId, settings);
}

bool CVer50NimbraProDB::ReadDefectActionRules(CConversionDefectActionRules& rules,
                                              CCbDbPre7TblNimbraDbOptions*) {
    return ReadVer50DefectActionRules(*this, m_tblAutoAssign, rules);
}
