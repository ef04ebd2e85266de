/*
 * Builds the record list behind a list report and writes it as XML, HTML or wire data. Preparation
 * either adopts a list that came with the report, dropping issue rows the user's group may not
 * see, or selects records from the project, sorts them and turns each into a row of cells. Both
 * routes end with the list in m_pRecordList, whose ownership flag decides who deletes it. The
 * writers turn cells back into field values and let the lookup render them as text, so preparation
 * or a buffer read has to come first for rows to appear.
 */
#include "model/reports/data/list_report_data.h"

#include <utility>
#include <vector>

#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/report_project.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/reports/report_column_format.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

namespace {

// A list page stops growing once it passes this size, checked every so many rows.
constexpr int32_t kHTMLSizeCheckRows = 50;

// Works on a clone, so building the restriction tree leaves the project's own filter as it was.
// Null can mean id 0, an id the project does not hold, or a clone that failed; a caller that must
// tell "no filter" from "filter missing" has to look at the id again, as Prepare does for the
// group filter.
std::unique_ptr<CFilter> BuiltCopy(CNBReportProject& project, int32_t filterId) {
    if (filterId == 0) {
        return nullptr;
    }
    CDefectFilter* held = project.GetFilterList().FindDefectFilter(filterId);
    if (!held) {
        return nullptr;
    }
    std::unique_ptr<CFilter> copy = held->CloneFilter();
    if (copy) {
        copy->BuildRestrictionTree(true);
    }
    return copy;
}

// Customers live in the same list class as users, so the list's item kind cannot tell the two
// apart. The contents kind has to decide for customers; for the other contents the list's own kind
// is right.
int32_t RecordTypeOfContents(int16_t contentsKind, const CItemToZazizList& list) {
    return contentsKind == kReportShowCustomers ? kItemKindCustomer : list.GetItemKind();
}

// The reverse of RecordTypeOfContents. A record type with no case here keeps the caller's
// fallback, so a report is not switched to contents that its list does not match.
int16_t ContentsOfRecordType(int32_t recordType, int16_t fallback) {
    switch (recordType) {
        case kItemKindCustomer:
            return kReportShowCustomers;
        case kItemKindDefect:
            return kReportShowDefects;
        case kItemKindSystem:
            return kReportShowTestConfigs;
        case kItemKindUserGroup:
            return kReportShowUserGroups;
        case kItemKindUser:
            return kReportShowUsers;
        default:
            return fallback;
    }
}

// An issue's summary and assigned users sit in blocks of their own, and the
// users' array lies past the start of the record that the scan asks for.
// The record is asked for first; its blocks a few rows later, once the
// pointers to them have arrived.
constexpr uint32_t kBlockPrefetchDistance = CFilterScan::kPrefetchDistance / 2;

// Takes only the address of the member and reads nothing from the issue, so it can run while the
// record itself is still on its way to the cache.
void AskForIssueArrays(const CDefect& issue) {
    __builtin_prefetch(&issue.GetAssignedUsers());
}

// Reads pointers stored inside the issue, so calling it before the record has arrived would cause
// the very stall it is meant to avoid. If the full distance were 8, row 1 would ask for record 9
// and for the blocks of record 5, which row 1 is reached too late to have requested but later rows
// find already loaded.
void AskForIssueBlocks(const CDefect& issue) {
    __builtin_prefetch(issue.GetSummary().GetData());
    __builtin_prefetch(issue.GetAssignedUsers().GetItemAddress(1));
}

// Kinds held as plain values need a real 0 in the cell; the other forms use a default cell, which
// CellToFieldValue reads as a cleared value.
CNBRecordListCell EmptyCellOfKind(int32_t valueKind) {
    return NBCellFormOfKind(valueKind) == NBCellForm::kValue ? CNBRecordListCell::FromValue(0)
                                                             : CNBRecordListCell();
}

// The ids a value holds, taken out of it.
void TakeIdsOfValue(CNBFieldValue& value, CAdvDynamicArray& ids) {
    // The cast gives null both for a missing object and for one of another type; in either case
    // the target array is left untouched.
    if (auto* held = dynamic_cast<CNBIdListValue*>(value.m_pObject.get())) {
        ids.TakeFrom(held->m_ids);
    }
}

}  // namespace

// ---- issue selection

CNBReportIssueSelection::CNBReportIssueSelection() = default;
CNBReportIssueSelection::~CNBReportIssueSelection() = default;

// Resets everything first, so one selection can be prepared again without rules from the previous
// user or report. It returns false only when there is no lookup, and then no filter is in place,
// so callers must supply one; PrepareReportData checks this before either route gets here. User id
// 0 skips the group rules altogether.
bool CNBReportIssueSelection::Prepare(int32_t userId, CNBReportProject& project, CNBLookup* lookup,
                                      int32_t reportFilterId) {
    m_nUserId = userId;
    m_bOwnIssuesOnly = false;
    m_bNothingPasses = false;
    m_pGroupFilter.reset();
    m_pReportFilter.reset();
    m_groupScan = CFilterScan();
    m_reportScan = CFilterScan();
    if (!lookup) {
        return false;
    }
    if (userId != 0) {
        const auto* user =
            static_cast<const CUser*>(project.GetUserList().FindItemByRecordID(userId));
        const auto* group =
            user ? static_cast<const CUserGroup*>(
                       project.GetUserGroupList().FindItemByRecordID(user->GetGroupId()))
                 : nullptr;
        if (group) {
            m_bOwnIssuesOnly = group->IsOnlyMyAdded();
            const int32_t filterId = group->GetDefaultFilterId();
            m_pGroupFilter = BuiltCopy(project, filterId);
            if (m_pGroupFilter) {
                m_groupScan = m_pGroupFilter->BeginScan(userId, lookup);
            } else if (filterId != 0) {
                // A restriction the project does not hold, or cannot copy,
                // hides everything rather than nothing.
                m_bNothingPasses = true;
            }
        }
    }
    // Unlike the group filter, a report filter that cannot be built does not hide anything: the
    // selection then rests on the group rules alone.
    m_pReportFilter = BuiltCopy(project, reportFilterId);
    if (m_pReportFilter) {
        m_reportScan = m_pReportFilter->BeginScan(userId, lookup);
    }
    return true;
}

// Deleted issues fail for everyone, whatever the filters say. The flag and owner tests come before
// the filter scan, so an issue they reject never costs a scan.
bool CNBReportIssueSelection::PassesGroupRestriction(const CDefect& issue) const {
    if (issue.IsDeleted() || m_bNothingPasses) {
        return false;
    }
    if (m_bOwnIssuesOnly && !issue.IsFoundByUser(m_nUserId)) {
        return false;
    }
    // The scan is consulted only when a group filter exists, because without one m_groupScan is
    // just the default object set by Prepare.
    return !m_pGroupFilter || m_groupScan.Matches(issue);
}

// The report filter can only narrow what the group rules allow; it never brings back an issue the
// group may not see.
bool CNBReportIssueSelection::Passes(const CDefect& issue) const {
    return PassesGroupRestriction(issue) && (!m_pReportFilter || m_reportScan.Matches(issue));
}

// ---- working lists

namespace nb_report_items {

// Makes an empty list of the class that fits the contents, so that the sort compares records by
// that class's fields. Users and customers share one class. Contents without a case give null,
// which BuildRecordList treats as a failure.
std::unique_ptr<CItemToZazizList> CreateWorkingList(int16_t contentsKind) {
    std::unique_ptr<CItemToZazizList> list;
    switch (contentsKind) {
        case kReportShowDefects:
            list = std::make_unique<CDefectList>();
            break;
        case kReportShowUsers:
        case kReportShowCustomers:
            list = std::make_unique<CUserList>();
            break;
        case kReportShowUserGroups:
            list = std::make_unique<CUserGroupList>();
            break;
        case kReportShowTestConfigs:
            list = std::make_unique<CSystemList>();
            break;
        default:
            return nullptr;
    }
    // The list will hold pointers to records that belong to the project. Were it to own them,
    // destroying it after the build would delete the project's data.
    list->SetOwnsItems(false);
    return list;
}

// Has to cover the same contents kinds as CreateWorkingList, since records from this list are
// appended directly to that one.
CItemToZazizList* GetSourceList(CNBReportProject& project, int16_t contentsKind) {
    switch (contentsKind) {
        case kReportShowDefects:
            return &project.GetDefectList();
        case kReportShowUsers:
        case kReportShowCustomers:
            return &project.GetUserList();
        case kReportShowUserGroups:
            return &project.GetUserGroupList();
        case kReportShowTestConfigs:
            return &project.GetSystemList();
        default:
            return nullptr;
    }
}

// Needed because users and customers come from one source list. The comparison serves both
// directions: for a user report the right side is false, so only records that are not customers
// match; for a customer report it is true. A record that is not a CUserBase is refused in both.
bool IsSelectable(const CItemToZaziz& record, int16_t contentsKind) {
    if (record.IsDeleted()) {
        return false;
    }
    if (contentsKind == kReportShowUsers || contentsKind == kReportShowCustomers) {
        const auto* user = dynamic_cast<const CUserBase*>(&record);
        return user && user->IsCustomer() == (contentsKind == kReportShowCustomers);
    }
    return true;
}

// Sets complete defaults first and then overrides each level on its own, so a partly filled
// sorting is still usable. A field of 0 means "not set", and the last resort is field 1. With
// columns 7 and 3 and a sorting whose primary is 0 and secondary is 9, the list sorts by 7
// ascending, then by 9 in the order the sorting gives.
void SetSortFields(CItemToZazizList& list, int32_t primary, int32_t secondary,
                   const CReportSorting* sorting) {
    list.SetPrimarySortField(primary != 0 ? primary : 1);
    list.SetPrimarySortDirection(kSortAscending);
    list.SetSecondarySortField(secondary != 0 ? secondary : 1);
    list.SetSecondarySortDirection(kSortAscending);
    if (!sorting) {
        return;
    }
    if (sorting->GetPrimaryField() != 0) {
        list.SetPrimarySortField(sorting->GetPrimaryField());
        list.SetPrimarySortDirection(sorting->GetPrimaryOrder());
    }
    if (sorting->GetSecondaryField() != 0) {
        list.SetSecondarySortField(sorting->GetSecondaryField());
        list.SetSecondarySortDirection(sorting->GetSecondaryOrder());
    }
}

// The lookup is lent for the duration of the sort and cleared afterwards, so the list does not
// keep a pointer to an object it does not own.
void SortWithLookup(CItemToZazizList& list, CNBLookup* lookup) {
    list.SetLookup(lookup);
    list.Sort();
    list.SetLookup(nullptr);
}

}  // namespace nb_report_items

// ---- list report data

CNBItemListReportData::CNBItemListReportData() = default;

CNBItemListReportData::CNBItemListReportData(std::unique_ptr<CReport> report)
    : CNBReportData(std::move(report)) {}

CNBItemListReportData::~CNBItemListReportData() {
    ReleaseRecordList();
}

int16_t CNBItemListReportData::GetReportKind() const {
    return kReportKindList;
}

bool CNBItemListReportData::CheckFieldSecurity(CFieldSecurityList*, CNBLookup*) {
    // Hidden columns are dropped while the table is built.
    return true;
}

int16_t CNBItemListReportData::GetContentsKind() const {
    // Without a list report the contents fall back to issues, unless a record list is present to
    // say otherwise.
    const CListReport* report = GetListReport();
    const int16_t defined = report ? report->GetTypeToShow() : kReportShowDefects;
    // A received list shows what its record type says, whatever the definition claims.
    return m_pRecordList ? ContentsOfRecordType(m_pRecordList->GetRecordType(), defined) : defined;
}

// Gives null when there is no report or when it is of another class, so callers test the result
// before using it.
CListReport* CNBItemListReportData::GetListReport() const {
    return dynamic_cast<CListReport*>(m_pReport);
}

// Deletes only an owned list; a borrowed one is merely forgotten. Both members are reset, so
// calling it again, for instance from the destructor, does nothing.
void CNBItemListReportData::ReleaseRecordList() {
    if (m_bOwnsRecordList) {
        delete m_pRecordList;
    }
    m_pRecordList = nullptr;
    m_bOwnsRecordList = false;
}

void CNBItemListReportData::SetRecordList(CNBRecordList* list, bool owned) {
    // Setting the list already held may only change who owns it. Without this branch the release
    // below would delete an owned list and then store the dangling pointer.
    if (list == m_pRecordList) {
        m_bOwnsRecordList = owned && list;
        return;
    }
    ReleaseRecordList();
    m_pRecordList = list;
    // A null list is never marked as owned, so the flag being set implies that there is something
    // to delete.
    m_bOwnsRecordList = owned && list;
}

// Consumes the value: text and id arrays are moved into the cell rather than copied, so the value
// must not be read for them afterwards. AppendRecordRow clears its scratch value before each field
// for that reason. The form of the value kind decides which member of the value is used, and
// CellToFieldValue must read the same form back.
CNBRecordListCell CNBItemListReportData::MakeCell(CNBFieldValue& value, int32_t valueKind,
                                                  int32_t recordType) {
    switch (NBCellFormOfKind(valueKind)) {
        case NBCellForm::kValue:
            return CNBRecordListCell::FromValue(value.m_nValue);
        case NBCellForm::kText: {
            auto text = std::make_unique<CNBString>();
            text->TakeString(value.m_strText);
            return CNBRecordListCell::Own(std::move(text));
        }
        case NBCellForm::kDouble:
            return CNBRecordListCell::FromDouble(value.m_dValue);
        case NBCellForm::kPhone: {
            auto phone = std::make_unique<CPhoneNumber>();
            phone->SetType(value.m_nValue);
            phone->SetText(value.m_strText.GetText());
            return CNBRecordListCell::Own(std::move(phone));
        }
        case NBCellForm::kStatus: {
            // A status needs two parts of the value, the state id from m_nValue and the assigned
            // users from the attached id list. Without that list the column keeps no users from
            // the value.
            auto status = std::make_unique<CNBDefectStatusColumn>();
            status->SetStateId(value.m_nValue);
            TakeIdsOfValue(value, status->GetAssignedTo());
            return CNBRecordListCell::Own(std::move(status));
        }
        case NBCellForm::kDate:
            return CNBRecordListCell::FromDate(CHVDate(value.m_date));
        case NBCellForm::kDateTime:
            return CNBRecordListCell::FromDateTime(value.m_date);
        case NBCellForm::kPhoneList:
            // The phone list cell is created empty, with nothing taken from the value; the reverse
            // conversion likewise leaves the value cleared.
            return CNBRecordListCell::Own(std::make_unique<CHVPhoneList>());
        case NBCellForm::kIdArray: {
            auto ids = std::make_unique<CAdvDynamicArray>(4);
            TakeIdsOfValue(value, *ids);
            return CNBRecordListCell::Own(std::move(ids));
        }
        case NBCellForm::kCustomField: {
            auto column = std::make_unique<CNBCustomFieldColumn>();
            column->SetRecordType(recordType);
            // For custom fields m_nValue carries the field's key, not its content, which is in the
            // text.
            column->SetFieldKey(value.m_nValue);
            column->SetValueText(value.m_strText.GetText());
            return CNBRecordListCell::Own(std::move(column));
        }
    }
    return CNBRecordListCell();
}

// The reverse of MakeCell, except that it copies and leaves the cell intact, so the same list can
// be written to XML and HTML in turn. The value is cleared first because the writers reuse one for
// all cells; a cell that lacks the expected object therefore yields an empty value, not the
// previous cell's.
void CNBItemListReportData::CellToFieldValue(const CNBRecordListCell& cell, int32_t valueKind,
                                             CNBFieldValue& value) {
    value.Clear();
    switch (NBCellFormOfKind(valueKind)) {
        case NBCellForm::kValue:
            value.m_nValue = cell.GetValue();
            break;
        case NBCellForm::kText:
            if (const auto* text = cell.GetObject<CNBString>()) {
                value.m_strText = *text;
            }
            break;
        case NBCellForm::kDouble:
            value.m_dValue = cell.GetDouble();
            break;
        case NBCellForm::kPhone:
            if (const auto* phone = cell.GetObject<CPhoneNumber>()) {
                value.m_nValue = phone->GetType();
                value.m_strText = phone->GetText();
            }
            break;
        case NBCellForm::kStatus:
            if (const auto* status = cell.GetObject<CNBDefectStatusColumn>()) {
                value.m_nValue = status->GetStateId();
                auto ids = std::make_unique<CNBIdListValue>();
                // Copied, not taken, because the cell still belongs to the record list.
                ids->m_ids.CopyFrom(status->GetAssignedTo());
                value.m_pObject = std::move(ids);
            }
            break;
        case NBCellForm::kDate:
            if (const CHVDate* date = cell.GetDate()) {
                value.m_date = CHVDateTime(*date);
            }
            break;
        case NBCellForm::kDateTime:
            if (const CHVDateTime* date = cell.GetDateTime()) {
                value.m_date = *date;
            }
            break;
        case NBCellForm::kPhoneList:
            break;
        case NBCellForm::kIdArray:
            if (const auto* held = cell.GetObject<CAdvDynamicArray>()) {
                auto ids = std::make_unique<CNBIdListValue>();
                ids->m_ids.CopyFrom(*held);
                value.m_pObject = std::move(ids);
            }
            break;
        case NBCellForm::kCustomField:
            if (const auto* custom = cell.GetObject<CNBCustomFieldColumn>()) {
                value.m_nValue = custom->GetFieldKey();
                value.m_strText = custom->GetValueText();
            }
            break;
    }
}

// ---- preparation

bool CNBItemListReportData::PrepareReportData(int32_t userId, CNBReportProject* project,
                                              CNBLookup* lookup, CFieldSecurityList* fieldSecurity,
                                              CDisplaySettings* displaySettings) {
    // Picks the route by whether a record list is already present. BuildRecordList stores its
    // result in the same member, so a second call on this object adopts the earlier list and
    // applies the group rules to it again instead of selecting afresh from the project.
    CListReport* report = GetListReport();
    if (!report || !project || !lookup) {
        return false;
    }
    // Turns any exception into a logged failure. The build stores its list only as its last step,
    // so a throw halfway leaves no partial list behind.
    try {
        if (m_pRecordList) {
            return TakeGivenRecordList(*report, userId, *project, lookup, fieldSecurity,
                                       displaySettings);
        }
        return BuildRecordList(*report, userId, *project, lookup, fieldSecurity);
    } catch (...) {
        LogServerMessage(kLogError, "Exception encountered in List report PrepareReportData");
        return false;
    }
}

bool CNBItemListReportData::TakeGivenRecordList(CListReport& report, int32_t userId,
                                                CNBReportProject& project, CNBLookup* lookup,
                                                CFieldSecurityList* fieldSecurity,
                                                CDisplaySettings* displaySettings) {
    const int32_t recordType = m_pRecordList->GetRecordType();
    // The definition is brought into line with the list, since the rows are already fixed and
    // cannot follow the definition.
    report.SetTypeToShow(ContentsOfRecordType(recordType, report.GetTypeToShow()));
    // Columns the report defines itself win; the user's display settings are used only when it has
    // none.
    if (report.GetColumns().GetCount() == 0 && displaySettings) {
        if (const CColumnAttributeList* columns =
                displaySettings->GetColumnAttributeList(recordType)) {
            auto keys = std::make_unique<CAdvDynamicArray>(4);
            int32_t key = 0;
            int16_t width = 0;
            // Runs until GetColumnAt reports that there is no such column. Key 0, hidden issue
            // fields and repeated keys are left out: settings of 5, 0, 5, 8 with 8 hidden give
            // just 5. Field security is consulted for issues only.
            for (ArrayIndexT i = 1; columns->GetColumnAt(i, key, width); ++i) {
                if (key == 0 || (recordType == kItemKindDefect && fieldSecurity &&
                                 fieldSecurity->IsFieldHidden(key))) {
                    continue;
                }
                keys->AddUnique(key);
            }
            report.SetShowList(std::move(keys));
        }
    }
    // A client's list window could hold issues the user's group may not see.
    if (recordType == kItemKindDefect) {
        RestrictGivenIssueRows(userId, project, lookup);
    }
    return true;
}

// Works in two passes. The first only looks for a row that is not allowed; when there is none,
// including for an empty list, the given list stays in place and nothing is copied. Otherwise a
// new list is built from the allowed rows: ids 10, 11, 12 with 11 refused become 10 and 12, in the
// same order.
void CNBItemListReportData::RestrictGivenIssueRows(int32_t userId, CNBReportProject& project,
                                                   CNBLookup* lookup) {
    CNBReportIssueSelection selection;
    // Filter id 0 leaves the report's filter out, so only the group rules cut rows from a list
    // whose contents were already chosen.
    selection.Prepare(userId, project, lookup, 0);
    CDefectList& issues = project.GetDefectList();
    // A row whose id is no longer in the project counts as not allowed, because there is no issue
    // to test the rules against.
    auto allowed = [&](int32_t recordId) {
        const auto* issue = static_cast<const CDefect*>(issues.FindItemByRecordID(recordId));
        return issue && selection.PassesGroupRestriction(*issue);
    };
    bool allPass = true;
    // The allPass condition ends the loop at the first refused row, since the second pass tests
    // each row anyway.
    for (int32_t row = 1; row <= m_pRecordList->GetRowCount() && allPass; ++row) {
        int32_t recordId = 0;
        m_pRecordList->GetRowInfo(row, &recordId, nullptr, nullptr, nullptr, nullptr);
        allPass = allowed(recordId);
    }
    if (allPass) {
        return;
    }
    auto kept = std::make_unique<CNBRecordList>();
    // The list-wide settings and the columns are carried over too, so that the kept rows are read
    // with the same value kinds and the same sort information.
    kept->SetRecordType(m_pRecordList->GetRecordType());
    kept->SetSortOrder(m_pRecordList->GetSortOrder());
    kept->SetPrimarySortField(m_pRecordList->GetPrimarySortField());
    kept->SetSecondarySortField(m_pRecordList->GetSecondarySortField());
    kept->SetMaxTextLength(m_pRecordList->GetMaxTextLength());
    for (int32_t column = 1; column <= m_pRecordList->GetColumnCount(); ++column) {
        kept->AppendColumn(m_pRecordList->GetColumnKey(column),
                           m_pRecordList->GetColumnType(column));
    }
    for (int32_t row = 1; row <= m_pRecordList->GetRowCount(); ++row) {
        int32_t recordId = 0;
        int32_t rowValue = 0;
        int32_t value1 = 0;
        int32_t value2 = 0;
        const CNBRecordListCells* cells = nullptr;
        m_pRecordList->GetRowInfo(row, &recordId, &rowValue, &cells, &value1, &value2);
        if (!allowed(recordId)) {
            continue;
        }
        // Cells are cloned because the old list may be deleted when the new one is set, taking its
        // cell objects with it. A row that had no cells stays without.
        std::unique_ptr<CNBRecordListCells> copy;
        if (cells) {
            copy = std::make_unique<CNBRecordListCells>();
            copy->reserve(cells->size());
            for (const CNBRecordListCell& cell : *cells) {
                copy->push_back(cell.Clone());
            }
        }
        kept->AddRow(recordId, rowValue, std::move(copy), true, value1, value2);
    }
    // Frees the old list if it was owned. The replacement is owned here even when the original was
    // only borrowed.
    SetRecordList(kept.release(), true);
}

// Selects records, sorts pointers to them, fixes the columns and only then fills the rows. Sorting
// works on the records themselves, because cells hold values already converted for the list.
bool CNBItemListReportData::BuildRecordList(CListReport& report, int32_t userId,
                                            CNBReportProject& project, CNBLookup* lookup,
                                            CFieldSecurityList* fieldSecurity) {
    const int16_t contents = report.GetTypeToShow();
    std::unique_ptr<CItemToZazizList> working = nb_report_items::CreateWorkingList(contents);
    CItemToZazizList* source = nb_report_items::GetSourceList(project, contents);
    if (!working || !source) {
        // Other contents arrive with their record list.
        return false;
    }
    const CAdvDynamicArray& columns = report.GetColumns();
    const int32_t count = static_cast<int32_t>(columns.GetCount());
    // The first two report columns serve as default sort fields. With fewer columns the missing
    // one is passed as 0, which SetSortFields replaces with field 1.
    nb_report_items::SetSortFields(*working, count >= 1 ? columns.GetValue(1) : 0,
                                   count >= 2 ? columns.GetValue(2) : 0, report.GetSorting());

    if (contents == kReportShowDefects) {
        CNBReportIssueSelection selection;
        selection.Prepare(userId, project, lookup, report.GetFilterId());
        selection.ForEachPassing(static_cast<CDefectList&>(*source), [&](const CDefect& issue) {
            // Only the pointer is stored, so the project's records must stay alive until the rows
            // have been made.
            working->AppendItem(reinterpret_cast<ListValue>(&issue));
        });
    } else {
        for (ArrayIndexT i = 1; i <= source->GetCount(); ++i) {
            CItemToZaziz* record = source->GetItemAt(i);
            if (record && nb_report_items::IsSelectable(*record, contents)) {
                working->AppendItem(reinterpret_cast<ListValue>(record));
            }
        }
    }
    nb_report_items::SortWithLookup(*working, lookup);

    auto list = std::make_unique<CNBRecordList>();
    // Taken from the contents rather than from the list alone, as a customer report would
    // otherwise be labelled with the user list's kind.
    const int32_t recordType = RecordTypeOfContents(contents, *working);
    list->SetRecordType(recordType);
    list->ReserveRows(static_cast<int32_t>(working->GetCount()));
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t key = columns.GetValue(i);
        // Hidden fields get no column at all, so from here on positions follow the record list and
        // not the report: with fields 4, 9, 12 and 9 hidden, field 12 is column 2.
        if (contents == kReportShowDefects && fieldSecurity && fieldSecurity->IsFieldHidden(key)) {
            continue;
        }
        // Text is only a starting kind; AppendRecordRow sets the real one when a record supplies a
        // value.
        list->AddColumn(key, kRecordListKindText);
    }
    const bool issues = contents == kReportShowDefects;
    // Shared by all rows so that a new value is not constructed for each field.
    CNBFieldValue value;
    for (ArrayIndexT i = 1; i <= working->GetCount(); ++i) {
        const CItemToZaziz* record = working->GetItemAt(i);
        // Near the end there is no record that far ahead; the null result simply skips the
        // request.
        if (const CItemToZaziz* ahead = working->GetItemAt(i + CFilterScan::kPrefetchDistance)) {
            CFilterScan::Prefetch(ahead);
            if (issues) {
                AskForIssueArrays(*static_cast<const CDefect*>(ahead));
            }
        }
        if (issues) {
            // Asked for a while ago, so reading its pointers does not stall.
            if (const CItemToZaziz* near = working->GetItemAt(i + kBlockPrefetchDistance)) {
                AskForIssueBlocks(*static_cast<const CDefect*>(near));
            }
        }
        AppendRecordRow(*list, *record, lookup, value);
    }
    // Stored only once complete, so the writers cannot meet a half-filled list.
    SetRecordList(list.release(), true);
    return true;
}

// Adds one row with exactly one cell per list column, whether or not the record has a value there,
// so that a cell's position always identifies its column.
void CNBItemListReportData::AppendRecordRow(CNBRecordList& list, const CItemToZaziz& record,
                                            CNBLookup* lookup, CNBFieldValue& scratch) {
    constexpr int32_t kNaturalTextKind = 33;
    auto cells = std::make_unique<CNBRecordListCells>();
    cells->reserve(list.GetColumnCount());
    for (int32_t column = 1; column <= list.GetColumnCount(); ++column) {
        scratch.Clear();
        int32_t valueKind = kRecordListKindText;
        if (record.GetFieldValue(list.GetColumnKey(column), scratch, valueKind, lookup)) {
            // The kind a value reports becomes the column's kind, and later rows may change it
            // again. The exception is a column already of kind 33: a value of text form leaves it
            // so, while a value of any other form replaces it.
            if (list.GetColumnType(column) != kNaturalTextKind ||
                NBCellFormOfKind(valueKind) != NBCellForm::kText) {
                list.SetColumnType(column, valueKind);
            }
            cells->push_back(MakeCell(scratch, valueKind, list.GetRecordType()));
        } else {
            // The empty cell follows the column's kind as known so far. If the first row has no
            // value, that is still the initial text kind; after a row with a plain value it would
            // be a 0.
            cells->push_back(EmptyCellOfKind(list.GetColumnType(column)));
        }
    }
    list.AddRow(record.GetRecordID(), 0, std::move(cells), false, 0, 0);
}

// ---- XML

void CNBItemListReportData::GetColumnLabel(CNBLookup* lookup, int32_t fieldKey,
                                           CNBString& label) const {
    // Emptied before the checks because callers reuse one string for all columns; without it a
    // missing lookup would leave the previous label in place.
    label.Empty();
    if (!lookup || !m_pRecordList) {
        return;
    }
    int32_t recordType = m_pRecordList->GetRecordType();
    if (recordType == kItemKindUser && GetContentsKind() == kReportShowCustomers) {
        recordType = kItemKindCustomer;
    }
    lookup->GetFieldName(recordType, fieldKey, label, false);
}

void CNBItemListReportData::WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder,
                                     CNBLookup* lookup, CFieldSecurityList*,
                                     CNBReportProject* project, int32_t) {
    // Only the file and the report are required. Without a record list the body still comes out,
    // with an empty header and no rows.
    CListReport* report = GetListReport();
    if (!file || !report) {
        return;
    }
    WriteXMLHeader(file, schemaFolder);
    WriteName(file, report->GetName());
    WriteTitle(file, report->GetTitle());
    WriteListReportBody(file, lookup);
    WriteUser(file, user);
    WriteDate(file);
    if (report->GetFilterId() != 0 && project) {
        // The definition holds just the filter's id, so the name has to come from the project; if
        // the filter is not found, the element is left out.
        if (const CDefectFilter* filter =
                project->GetFilterList().FindDefectFilter(report->GetFilterId())) {
            WriteEscapedElement(file, "filter", filter->GetName());
        }
    }
    CNBString rows;
    rows.Format(16, "%d", report->GetRecordsPerPage());
    WriteTextElement(file, "rows_per_page", rows.GetText());
    WriteReportHeader(file);
    WriteReportFooter(file);
    WriteRootEnd(file);
}

void CNBItemListReportData::WriteListReportBody(CNBFile* file, CNBLookup* lookup) {
    WriteStartTag(file, "Report");
    WriteListTableHeader(file, lookup);
    WriteListDataRows(file, lookup);
    const CListReport* report = GetListReport();
    WriteShowGrid(file, report && report->GetGridLines() ? 1 : 0);
    WriteTableFormat(file, kReportSectionDetailTable);
    WriteEndTag(file, "Report");
}

// Heading ids are column numbers from 1, the same numbers WriteListDataRows gives to its cells, so
// a reader can match the two.
void CNBItemListReportData::WriteListTableHeader(CNBFile* file, CNBLookup* lookup) {
    WriteStartTag(file, "TableHeader");
    const int32_t columns = m_pRecordList ? m_pRecordList->GetColumnCount() : 0;
    CNBString id;
    CNBString label;
    for (int32_t i = 1; i <= columns; ++i) {
        const int32_t key = m_pRecordList->GetColumnKey(i);
        id.SetInt(i);
        WriteStartTag(file, "ColHeading", "ID", id.GetText());
        GetColumnLabel(lookup, key, label);
        WriteEscapedElement(file, "Label", label);
        WriteColumnFormat(file, kReportSectionColumnHeading, key);
        WriteEndTag(file, "ColHeading");
    }
    WriteEndTag(file, "TableHeader");
}

void CNBItemListReportData::WriteListDataRows(CNBFile* file, CNBLookup* lookup) {
    WriteStartTag(file, "DataRows");
    const int32_t rows = m_pRecordList ? m_pRecordList->GetRowCount() : 0;
    const int32_t columns = m_pRecordList ? m_pRecordList->GetColumnCount() : 0;
    // Formats depend on the column only, so they are resolved once here rather than for each cell.
    // The vector counts from 0 while columns count from 1, hence the column - 1 in both places.
    std::vector<CColumnFormatElements> formats(static_cast<size_t>(columns));
    for (int32_t column = 1; column <= columns; ++column) {
        ResolveColumnFormat(kReportSectionDataCells, m_pRecordList->GetColumnKey(column),
                            formats[static_cast<size_t>(column - 1)]);
    }
    CNBString id;
    CNBString text;
    CNBFieldValue value;
    for (int32_t row = 1; row <= rows; ++row) {
        id.SetInt(row);
        WriteStartTag(file, "Row", "ID", id.GetText());
        for (int32_t column = 1; column <= columns; ++column) {
            id.SetInt(column);
            WriteStartTag(file, "Col", "ID", id.GetText());
            const CNBRecordListCell* cell = nullptr;
            int32_t valueKind = 0;
            // When the list gives no cell, the column's element is still written, only empty, so
            // the numbering in the row has no gaps.
            if (m_pRecordList->GetCell(row, column, &cell, &valueKind)) {
                CellToFieldValue(*cell, valueKind, value);
                // The string is shared by all cells; without a lookup this leaves the data empty
                // instead of repeating the cell before.
                text.Empty();
                if (lookup) {
                    lookup->GetItemText(text, value, valueKind, true);
                }
                text.EncodeHtmlChars();
                WriteTextElement(file, "DataType", "String");
                WriteEscapedElement(file, "Data", text);
                WriteColumnFormat(file, formats[static_cast<size_t>(column - 1)]);
            }
            WriteEndTag(file, "Col");
        }
        WriteEndTag(file, "Row");
    }
    WriteEndTag(file, "DataRows");
}

// ---- HTML

void CNBItemListReportData::WriteHTML(CNBFile* file, CNBLookup* lookup, CHVLookup*, void*) {
    // The report itself is optional here and only decides the shading, but without a record list
    // nothing is written, not even the page frame.
    if (!file || !m_pRecordList) {
        return;
    }
    WriteHTMLFrameStart(file, "Untitled List Report");
    WriteHTMLText(file, "<TR><TD><TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n");
    WriteHTMLText(file, "<TR BGCOLOR=#99CCFF>");
    const int32_t columns = m_pRecordList->GetColumnCount();
    CNBString text;
    for (int32_t column = 1; column <= columns; ++column) {
        WriteHTMLText(file, "<TD ALIGN=LEFT>");
        GetColumnLabel(lookup, m_pRecordList->GetColumnKey(column), text);
        WriteHTMLEncoded(file, text);
        // Each column takes two table cells, its text and a spacer. The data rows write the same
        // pair, which keeps headings above their values.
        WriteHTMLText(file, "</TD><TD>&nbsp;</TD>");
    }
    WriteHTMLText(file, "</TR>\n");

    const CListReport* report = GetListReport();
    const bool grid = report && report->GetGridLines();
    CNBFieldValue value;
    for (int32_t row = 1; row <= m_pRecordList->GetRowCount(); ++row) {
        // With grid lines on, odd rows are grey and even rows white: row 1 grey, row 2 white. With
        // them off every row is white.
        WriteHTMLText(file, grid && row % 2 == 1 ? "<TR BGCOLOR=#EEEEEE>" : "<TR BGCOLOR=#FFFFFF>");
        for (int32_t column = 1; column <= columns; ++column) {
            const CNBRecordListCell* cell = nullptr;
            int32_t valueKind = 0;
            if (!m_pRecordList->GetCell(row, column, &cell, &valueKind)) {
                continue;
            }
            CellToFieldValue(*cell, valueKind, value);
            text.Empty();
            if (lookup) {
                lookup->GetItemText(text, value, valueKind, false);
            }
            WriteHTMLText(file, "<TD ALIGN=LEFT VALIGN=TOP>");
            // An empty result gets a non-breaking space so that the table cell still has content
            // to display.
            if (text.IsEmpty()) {
                WriteHTMLText(file, "&nbsp;");
            } else {
                WriteHTMLEncoded(file, text);
            }
            WriteHTMLText(file, "</TD><TD>&nbsp;</TD>");
        }
        WriteHTMLText(file, "</TR>\n");
        // The length is looked at only after rows 50, 100 and so on, so the page can exceed the
        // limit by the rows written since the last check. Leaving the loop still reaches the
        // closing markup below, which keeps a shortened page well formed.
        if (row % kHTMLSizeCheckRows == 0 && file->GetLength() > kMaxHTMLBytes) {
            break;
        }
    }
    WriteHTMLText(file, "</TABLE>\n</TD></TR>");
    WriteHTMLFrameEnd(file);
}

// ---- wire

bool CNBItemListReportData::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // The order is the base data, the flag byte, a short of 0 or 1 for the presence of a list,
    // then the list itself. ReadFromReqBuffer expects exactly this sequence, so the two must
    // change together.
    if (!CNBReportData::WriteToReqBuffer(buffer)) {
        return false;
    }
    buffer.WriteByte(m_nCarriedFlag);
    if (!m_pRecordList) {
        buffer.WriteShort(0);
        return true;
    }
    buffer.WriteShort(1);
    return m_pRecordList->WriteToReqBuffer(buffer);
}

bool CNBItemListReportData::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // The old list and flag go first, so a failed read leaves the object without a list rather
    // than with one from an earlier report.
    ReleaseRecordList();
    m_nCarriedFlag = 0;
    if (!CNBReportData::ReadFromReqBuffer(buffer)) {
        return false;
    }
    // One byte for the flag and two for the presence marker must remain. With only 2 bytes left
    // the read is refused before anything is taken.
    if (buffer.GetRemaining() < 1 + 2) {
        return false;
    }
    const uint8_t carried = buffer.ReadByte();
    const int16_t present = buffer.ReadShort();
    if (present == 0) {
        m_nCarriedFlag = carried;
        return true;
    }
    // Only 0 and 1 are written as markers, so any other value means that the data does not have
    // this layout.
    if (present != 1) {
        return false;
    }
    // Read into a local list first; if that fails it is destroyed here and neither the flag nor
    // m_pRecordList changes.
    auto list = std::make_unique<CNBRecordList>();
    if (!list->ReadFromReqBuffer(buffer)) {
        return false;
    }
    m_nCarriedFlag = carried;
    SetRecordList(list.release(), true);
    return true;
}
