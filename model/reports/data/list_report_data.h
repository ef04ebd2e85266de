#pragma once
// The list report's data: one row per record and one column per chosen
// field, held as a CNBRecordList. The server builds it for issues, users,
// security groups, test configurations and customers; a client may send the
// contents of a list window instead.
//
// Wire form after the base: byte carried flag; int16 1 and the record list,
// or int16 0.
//
// CNBReportIssueSelection is the issue selection every report over issues
// shares: the report's filter and the requesting user's group restriction.
//
//     CNBReportIssueSelection selection;
//     selection.Prepare(userId, project, &lookup, report.GetFilterId());
//     selection.ForEachPassing(project.GetDefectList(), [&](const CDefect& issue) { ... });

#include <cstdint>
#include <memory>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/filter.h"
#include "model/reports/data/report_data.h"

class CListReport;
class CNBRecordList;
class CNBRecordListCell;
struct CNBFieldValue;

class CNBReportIssueSelection {
public:
    CNBReportIssueSelection();
    ~CNBReportIssueSelection();
    CNBReportIssueSelection(const CNBReportIssueSelection&) = delete;
    CNBReportIssueSelection& operator=(const CNBReportIssueSelection&) = delete;

    // The group restriction applies when a user id is given and the user has
    // a security group: the group's filter (a built copy, when the cache's
    // filter list holds it) and its own-issues flag. The report filter (a
    // built copy) when the id is set and the list holds it. False without a
    // lookup.
    bool Prepare(int32_t userId, CNBReportProject& project, CNBLookup* lookup,
                 int32_t reportFilterId);

    // Not deleted, through the report filter and the group restriction.
    bool Passes(const CDefect& issue) const;
    // Not deleted and through the group restriction only.
    bool PassesGroupRestriction(const CDefect& issue) const;
    bool HasGroupRestriction() const {
        return m_bOwnIssuesOnly || m_bNothingPasses || m_pGroupFilter != nullptr;
    }

    // fn(const CDefect&) for each issue that passes, in list order; answers
    // how many passed.
    template <class Fn>
    int32_t ForEachPassing(const CDefectList& issues, Fn&& fn) const {
        int32_t passed = 0;
        auto visit = [&](const CItemToZaziz& record) {
            const auto& issue = static_cast<const CDefect&>(record);
            if (PassesGroupRestriction(issue)) {
                ++passed;
                fn(issue);
            }
        };
        if (m_pReportFilter) {
            m_reportScan.ForEachMatch(issues, visit);
        } else {
            for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
                const CDefect* issue = issues.GetDefectAt(i);
                if (!issue) {
                    break;
                }
                visit(*issue);
            }
        }
        return passed;
    }

private:
    int32_t m_nUserId = 0;
    bool m_bOwnIssuesOnly = false;
    bool m_bNothingPasses = false;
    std::unique_ptr<CFilter> m_pReportFilter;
    std::unique_ptr<CFilter> m_pGroupFilter;
    CFilterScan m_reportScan;
    CFilterScan m_groupScan;
};

// Shared by the list and detail producers: the working list of a contents
// kind over the cache's records (not owning them), with the sort fields set.
namespace nb_report_items {

// CDefectList, CUserList (users and customers), CUserGroupList or
// CSystemList; null for another contents kind.
std::unique_ptr<CItemToZazizList> CreateWorkingList(int16_t contentsKind);
// The cache list a contents kind reads (the user list for customers); null
// for another kind.
CItemToZazizList* GetSourceList(CNBReportProject& project, int16_t contentsKind);
// Live records of the source; users and customers by their customer flag.
bool IsSelectable(const CItemToZaziz& record, int16_t contentsKind);
// The sort fields (0 keeps field 1), then the report's sorting over them.
void SetSortFields(CItemToZazizList& list, int32_t primary, int32_t secondary,
                   const CReportSorting* sorting);
// The sorting with the lookup set on the list.
void SortWithLookup(CItemToZazizList& list, CNBLookup* lookup);

}  // namespace nb_report_items

class CNBItemListReportData : public CNBReportData {
public:
    CNBItemListReportData();
    explicit CNBItemListReportData(std::unique_ptr<CReport> report);
    ~CNBItemListReportData() override;

    int16_t GetReportKind() const override;
    bool CheckFieldSecurity(CFieldSecurityList* fieldSecurity, CNBLookup* lookup) override;
    void WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder, CNBLookup* lookup,
                  CFieldSecurityList* fieldSecurity, CNBReportProject* project,
                  int32_t sessionValue) override;
    bool PrepareReportData(int32_t userId, CNBReportProject* project, CNBLookup* lookup,
                           CFieldSecurityList* fieldSecurity,
                           CDisplaySettings* displaySettings) override;
    void WriteHTML(CNBFile* file, CNBLookup* lookup, CHVLookup* summaryLookup,
                   void* summaryData) override;
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, and no record list, for a bad presence marker or list.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    // The record type of a held record list; else the definition's
    // TypeToShow, issues without a list definition.
    int16_t GetContentsKind() const override;

    CNBRecordList* GetRecordList() const { return m_pRecordList; }
    // Takes the list when owned; it must outlive the data otherwise.
    void SetRecordList(CNBRecordList* list, bool owned);
    bool OwnsRecordList() const { return m_bOwnsRecordList; }
    uint8_t GetCarriedFlag() const { return m_nCarriedFlag; }
    void SetCarriedFlag(uint8_t flag) { m_nCarriedFlag = flag; }

    // The value GetFieldValue gave as the cell of its value kind (objects
    // owned by the cell; texts and ids are taken from the value, not
    // copied), and back for the lookup's texts.
    static CNBRecordListCell MakeCell(CNBFieldValue& value, int32_t valueKind, int32_t recordType);
    static void CellToFieldValue(const CNBRecordListCell& cell, int32_t valueKind,
                                 CNBFieldValue& value);
    // A row of the record's values in the list's columns, read through the
    // lookup. A column takes the value kind of the value it gets, except that
    // one of kind 33 (texts in natural order) keeps it for a text.
    static void AppendRecordRow(CNBRecordList& list, const CItemToZaziz& record, CNBLookup* lookup,
                                CNBFieldValue& scratch);

protected:
    void WriteListReportBody(CNBFile* file, CNBLookup* lookup);
    void WriteListTableHeader(CNBFile* file, CNBLookup* lookup);
    void WriteListDataRows(CNBFile* file, CNBLookup* lookup);

private:
    CListReport* GetListReport() const;
    void ReleaseRecordList();
    // The column's label: the lookup's field name under the record type
    // ('user' read as 'cust' for a customer report).
    void GetColumnLabel(CNBLookup* lookup, int32_t fieldKey, CNBString& label) const;
    bool TakeGivenRecordList(CListReport& report, int32_t userId, CNBReportProject& project,
                             CNBLookup* lookup, CFieldSecurityList* fieldSecurity,
                             CDisplaySettings* displaySettings);
    // Keeps the rows of issues the user's group may see, checked on the
    // cache's issue of the row's record id.
    void RestrictGivenIssueRows(int32_t userId, CNBReportProject& project, CNBLookup* lookup);
    bool BuildRecordList(CListReport& report, int32_t userId, CNBReportProject& project,
                         CNBLookup* lookup, CFieldSecurityList* fieldSecurity);

    CNBRecordList* m_pRecordList = nullptr;
    bool m_bOwnsRecordList = false;
    uint8_t m_nCarriedFlag = 0;
};
