#pragma once
// Distribution report data: counts a project's issues in a table whose rows
// are users, states or the values of one field and whose columns are a
// single count or the values of a second field.
//
//     CNBItemDistribReportData data(report->CloneReport());
//     if (data.CheckFieldSecurity(security, &lookup) &&
//         data.PrepareReportData(userId, &project, &lookup, security, nullptr)) {
//         data.WriteXML(file, user, schemaFolder, &lookup, security, &project, 0);
//     }
//
// Kinds (ReportOn): 1 by the users of a user field (column "Found by User"
// 92 or the field itself, rows every user then "Unknown"), 2 by the values
// of a field (column "Found" 98, "Unknown" only when it holds issues), 3 by
// state against type, priority, product or component, 4 one field against
// another (hours replace counts for field 90).
//
// Wire form after the base: int16 1 and the column list, or int16 0; int16 1
// and the row list, or int16 0; the row-heading title as a string.
//
// A row's issues are those the user may see (security-group filter and
// own-issues flag) that match the row's condition, the date condition and
// the definition's filter, all joined by AND: the definition's filter is
// scanned on its own, so an OR in it never loosens the row's condition.

#include <cstdint>
#include <memory>

#include "model/reports/data/report_data.h"

class CDefect;
class CDefectFilter;
class CDistribReport;

class CNBItemDistribReportData : public CNBReportData {
public:
    CNBItemDistribReportData();
    explicit CNBItemDistribReportData(std::unique_ptr<CReport> report);
    ~CNBItemDistribReportData() override;

    int16_t GetReportKind() const override;
    // Also false when the definition's filter (as the lookup or the project
    // holds it) has a row on a hidden field.
    bool CheckFieldSecurity(CFieldSecurityList* fieldSecurity, CNBLookup* lookup) override;
    void WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder, CNBLookup* lookup,
                  CFieldSecurityList* fieldSecurity, CNBReportProject* project,
                  int32_t sessionValue) override;
    // False for a missing or foreign definition, project or lookup, for a
    // definition filter on a hidden field, and when the kind fails (logged).
    bool PrepareReportData(int32_t userId, CNBReportProject* project, CNBLookup* lookup,
                           CFieldSecurityList* fieldSecurity,
                           CDisplaySettings* displaySettings) override;
    bool HasCharts() const override;
    void WriteHTML(CNBFile* file, CNBLookup* lookup, CHVLookup* summaryLookup,
                   void* summaryData) override;
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, the lists gone, for a short or malformed buffer.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;

    // The issue selection's test: false for a deleted issue, else whether it
    // passes the row's scan and the definition filter's scan, which userData
    // carries (null passes every live issue).
    static bool MatchesFilterCallback(CDefect* issue, void* userData, int32_t userId,
                                      CHVLookup* lookup);

    // Rows whose condition is "the field's value is the row's id" come from
    // one pass over the issues; false selects each row on its own, the
    // reference the one pass is checked against.
    void SetOnePassSelection(bool onePass) { m_bOnePassSelection = onePass; }

    const CNBString& GetRowHeadingTitle() const { return m_strRowHeadingTitle; }
    CNBReportDataRowInfoList* GetRowList() const { return m_pRows.get(); }
    CNBReportDataColumnInfoList* GetColumnList() const { return m_pColumns.get(); }

protected:
    // What every kind's preparation reads.
    struct CPrepareContext {
        int32_t m_nUserId = 0;
        CNBReportProject* m_pProject = nullptr;
        CNBLookup* m_pLookup = nullptr;
        CDistribReport* m_pReport = nullptr;
        // A built copy of the definition's filter; null without one.
        std::unique_ptr<CDefectFilter> m_pReportFilter;
    };

    bool PrepareReportOnUserAction(CPrepareContext& context);
    bool PrepareReportOnReportedBy(CPrepareContext& context);
    bool PrepareReportOnStatusBy(CPrepareContext& context);
    bool PrepareReportOnNewDefectEventField(CPrepareContext& context);

private:
    CDistribReport* GetDistribReport() const;
    // The definition's filter as the project holds it; null when unset or
    // not held.
    CDefectFilter* FindReportFilter(CNBReportProject* project) const;

    CNBString m_strRowHeadingTitle;
    std::unique_ptr<CNBReportDataRowInfoList> m_pRows;
    std::unique_ptr<CNBReportDataColumnInfoList> m_pColumns;
    bool m_bOnePassSelection = true;
};
