// The four report kinds: their wire tails, import codes, shown fields,
// default style sheets and column handling.

#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/req_buffer.h"
#include "model/fields/field_security.h"
#include "model/items/date_member.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/users/list_helpers.h"

namespace {

// Shared by the list, distribution and trend reports; CDetailReport picks a sheet per record kind
// instead.
constexpr const char kNonDetailSheet[] = "NonDetailReport.xslt";
// The field the distribution report counts for "Found by User".
constexpr int32_t kFoundByUserColumn = 92;
// As m_nUserAction of a distribution report, this value is not a field number; GetShowList turns
// it into kFoundByUserColumn.
constexpr int32_t kFoundByUserKindAction = 1;
constexpr int32_t kStatusField = 6;

// One Members() template describes the wire layout for both directions, so a change there alters
// writing and reading together. A Members() body must not alter the report when Ar is the writer,
// because callers pass a const report.
template <class T>
bool WriteReport(const T& report, CNBReqBuffer& buffer) {
    CNBArchiveWriter writer(buffer);
    // Members() is shared with the reader, so it cannot be const.
    return const_cast<T&>(report).Members(writer) && writer.Ok();
}

// Fills the report in place. Members() stops at the first step that fails, so after false the
// report may hold a mix of new and earlier values. Ok() is asked as well because Members() ignores
// the outcome of the single Byte, Short and Long calls.
template <class T>
bool ReadReport(T& report, CNBReqBuffer& buffer) {
    CNBArchiveReader reader(buffer);
    return report.Members(reader) && reader.Ok();
}

// The answer depends on the text alone, not on whether a member changed: a flag code with an empty
// text still assigns its member and yet reports kReportImportEmptyText.
int32_t ImportAnswer(const CNBString& text) {
    return text.IsEmpty() ? kReportImportEmptyText : kReportImportTaken;
}

void AppendValue(CAdvDynamicArray& list, int32_t value) {
    list.InsertItems(1, kArrayLastIndex, &value);
}

// A number member that only a non-empty text changes.
template <class T>
void SetIfGiven(T& member, const CNBString& text) {
    // Empty means "not given" and keeps the present value; a text of "0" counts as given and
    // stores 0.
    if (!text.IsEmpty()) {
        member = static_cast<T>(text.ToLong());
    }
}

// The sort codes of the detail, list and distribution reports; 1 for
// another code.
int32_t SetSortingFromImportCode(CReportSorting& sorting, int32_t code, const CNBString& text) {
    // Callers try this before their own codes and go on only when the answer is
    // kReportImportUnknownCode.
    const bool empty = text.IsEmpty();
    const int32_t number = text.ToLong();
    // Any nonzero number sorts descending, so "1" and "-1" act alike and "0" is ascending.
    const int16_t order = number != 0 ? kSortDescending : kSortAscending;
    if (code == NBKindCode("PSRT")) {
        if (!empty) {
            sorting.SetPrimaryField(number);
        }
    } else if (code == NBKindCode("SSRT")) {
        if (!empty) {
            sorting.SetSecondaryField(number);
        }
    } else if (code == NBKindCode("PDIR")) {
        if (!empty) {
            sorting.SetPrimaryOrder(order);
        }
    } else if (code == NBKindCode("SDIR")) {
        if (!empty) {
            sorting.SetSecondaryOrder(order);
        }
    } else {
        return kReportImportUnknownCode;
    }
    // Reached by the four sort codes even when an empty text changed nothing, so the caller stops
    // here and does not offer the code to another handler.
    return ImportAnswer(text);
}

// Takes a new number list; null leaves an empty one.
void ReplaceNumberList(std::unique_ptr<CAdvDynamicArray>& held,
                       std::unique_ptr<CAdvDynamicArray> list) {
    // A caller may hand back the very array that is held. Letting go of the second ownership
    // avoids a double delete: the assignment below would free the array and leave held pointing at
    // it.
    if (list.get() == held.get()) {
        list.release();
        return;
    }
    // Storing an empty array in place of null lets the reports use their list pointers without a
    // null test.
    held = list ? std::move(list) : std::make_unique<CAdvDynamicArray>(4);
}

// The provider is the record kind itself for detail and list reports, and the fixed
// kStyleProviderDefects for the graphing kinds.
void FillSheet(CStyleSheet& sheet, const char* name, int16_t provider, int16_t reportKind) {
    sheet.SetStyleName(name);
    sheet.SetDataProvider(provider);
    sheet.SetReportKind(reportKind);
    sheet.SetScope(kStyleScopeServer);
}

// The range test relies on the constants from kReportShowDefects to kReportShowCustomers being
// consecutive; a new kind numbered between them would be accepted here without further change.
bool IsListedRecordKind(int16_t type) {
    return (type >= kReportShowDefects && type <= kReportShowCustomers) ||
           type == kReportShowFilters || type == kReportShowReports || type == kReportShowTasks;
}

}  // namespace

// ---- detail

CDetailReport::CDetailReport()
    : CReport(kReportKindDetail),
      m_pShowList(std::make_unique<CAdvDynamicArray>(4)),
      m_pSorting(std::make_unique<CReportSorting>()) {}

CDetailReport::~CDetailReport() = default;

template <class Ar>
bool CDetailReport::Members(Ar& ar) {
    // The sum is the size of the four fixed fields below: flag 1, type 2, filter 4, flag 1,
    // together 8 bytes. Keep it in step with the calls, whose order is the wire order.
    if (!CReport::Members(ar) || !HasBytes(ar, 1 + 2 + 4 + 1)) {
        return false;
    }
    ar.Byte(m_bBrkAftItem);
    ar.Short(m_nTypeToShow);
    ar.Long(m_idFilter);
    ar.Byte(m_bPrintAll);
    return NumberList(ar, m_pShowList) && ar.List(m_pSorting.get());
}

bool CDetailReport::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteReport(*this, buffer);
}

bool CDetailReport::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadReport(*this, buffer);
}

int32_t CDetailReport::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    // Codes pass through three stages: sorting, this report's own codes, then the base class. The
    // first stage that knows a code settles the answer.
    const int32_t sortAnswer = SetSortingFromImportCode(*m_pSorting, code, text);
    if (sortAnswer != kReportImportUnknownCode) {
        return sortAnswer;
    }
    const bool empty = text.IsEmpty();
    if (code == NBKindCode("ALLI")) {
        // The import flag has the opposite sense of the member: a true flag turns m_bPrintAll off.
        // 'ALLI' has to arrive before 'LIST', which reads m_bPrintAll to decide whether to keep
        // any ids.
        m_bPrintAll = !NBImportFlag(text);
    } else if (code == NBKindCode("FILT")) {
        SetIfGiven(m_idFilter, text);
    } else if (code == NBKindCode("LIST")) {
        // The old ids go in every case, so with m_bPrintAll set the list ends up empty whatever
        // the text holds.
        m_pShowList->RemoveAllItems();
        if (!m_bPrintAll) {
            CAdvDynamicArray ids(4);
            ids.ParseCommaList(text.GetText());
            for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                // Zero ids are dropped: "12,0,7" leaves 12 and 7. Array positions run from 1 to
                // GetCount().
                if (ids.GetValue(i) != 0) {
                    AppendValue(*m_pShowList, ids.GetValue(i));
                }
            }
        }
        // A list that exactly reaches kReportMaxShowListIds already gets this answer. The ids stay
        // in m_pShowList; only the answer tells the importer about the excess.
        if (!empty && static_cast<int32_t>(m_pShowList->GetCount()) >= kReportMaxShowListIds) {
            return kReportImportTooManyRecords;
        }
    } else if (code == NBKindCode("PGBK")) {
        m_bBrkAftItem = NBImportFlag(text);
    } else if (code == NBKindCode("WHAT")) {
        SetIfGiven(m_nTypeToShow, text);
    } else {
        return CReport::SetFieldFromImportCode(code, text);
    }
    return ImportAnswer(text);
}

void CDetailReport::ClearFieldGroup(int32_t group) {
    CReport::ClearFieldGroup(group);
    if (group == 2) {
        m_bBrkAftItem = false;
    }
}

int32_t CDetailReport::GetShowList(CAdvDynamicArray&) const {
    // A detail report has no columns to name: its m_pShowList holds record ids, not field numbers.
    // The caller's list is left as it was.
    return 0;
}

bool CDetailReport::GetDefaultStyleSheet(CStyleSheet& sheet) const {
    const char* name = nullptr;
    // Each record kind has its own sheet. For any other kind the function returns false before
    // FillSheet, so the caller's sheet stays untouched.
    switch (m_nTypeToShow) {
        case kReportShowDefects:
            name = "DefectDetailReport.xslt";
            break;
        case kReportShowUsers:
            name = "UserDetailReport.xslt";
            break;
        case kReportShowUserGroups:
            name = "UserGroupDetailReport.xslt";
            break;
        case kReportShowTestConfigs:
            name = "TestConfigDetailReport.xslt";
            break;
        case kReportShowCustomers:
            name = "CustomerDetailReport.xslt";
            break;
        case kReportShowFilters:
            name = "FilterDetailReport.xslt";
            break;
        case kReportShowReports:
            name = "ReportDetailReport.xslt";
            break;
        case kReportShowTasks:
            name = "WorkbookDetailReport.xslt";
            break;
        default:
            return false;
    }
    FillSheet(sheet, name, m_nTypeToShow, kStyleReportDetail);
    return true;
}

void CDetailReport::SetShowList(std::unique_ptr<CAdvDynamicArray> list) {
    ReplaceNumberList(m_pShowList, std::move(list));
}

// Goes back to printing all records in default order. The record kind and the filter id are kept.
void CDetailReport::ResetSelection() {
    m_pShowList->RemoveAllItems();
    m_bPrintAll = true;
    m_pSorting->Reset();
}

// ---- list

CListReport::CListReport()
    : CReport(kReportKindList),
      m_pShowList(std::make_unique<CAdvDynamicArray>(4)),
      m_pSorting(std::make_unique<CReportSorting>()),
      m_pFormats(std::make_unique<CReportColumnFormatList>()) {
    // No record kind has been chosen yet, so 0 is passed; ResetColumns makes the same call with
    // the real kind.
    m_pFormats->EnsureSectionFormats(0);
}

CListReport::~CListReport() = default;

template <class Ar>
bool CListReport::Members(Ar& ar) {
    if (!CReport::Members(ar) || !HasBytes(ar, 2 + 1 + 4)) {
        return false;
    }
    ar.Short(m_nTypeToShow);
    ar.Byte(m_bGridLines);
    ar.Long(m_idFilter);
    // The two lists and the formats vary in length, so the first size check cannot cover
    // m_nSelectedFormat behind them; its 4 bytes are checked once they have been passed.
    if (!NumberList(ar, m_pShowList) || !ar.List(m_pSorting.get()) || !ar.List(m_pFormats.get()) ||
        !HasBytes(ar, 4)) {
        return false;
    }
    ar.Long(m_nSelectedFormat);
    return true;
}

bool CListReport::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteReport(*this, buffer);
}

bool CListReport::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadReport(*this, buffer);
}

int32_t CListReport::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const int32_t sortAnswer = SetSortingFromImportCode(*m_pSorting, code, text);
    if (sortAnswer != kReportImportUnknownCode) {
        return sortAnswer;
    }
    if (code == NBKindCode("FILT")) {
        SetIfGiven(m_idFilter, text);
    } else if (code == NBKindCode("GRID")) {
        m_bGridLines = NBImportFlag(text);
    } else if (code == NBKindCode("LIST")) {
        // In this report 'LIST' chooses a column format by number, whereas in a detail report it
        // carries record ids. Later codes that the report does not know go to the chosen format,
        // so 'LIST' must come before them.
        SetIfGiven(m_nSelectedFormat, text);
    } else if (code == NBKindCode("AVAL")) {
        // The client's list of available fields; the columns come with 'LIST'.
    } else if (code == NBKindCode("WHAT")) {
        SetIfGiven(m_nTypeToShow, text);
    } else {
        // The selected format is asked before the base class and so wins for a code both know. If
        // no format has the selected number, the code goes straight to the base class.
        if (CReportColumnFormat* format = m_pFormats->FindFormat(m_nSelectedFormat)) {
            const int32_t answer = format->SetFieldFromImportCode(code, text);
            if (answer != kReportImportUnknownCode) {
                return answer;
            }
        }
        return CReport::SetFieldFromImportCode(code, text);
    }
    return ImportAnswer(text);
}

void CListReport::ClearFieldGroup(int32_t group) {
    CReport::ClearFieldGroup(group);
    m_bGridLines = false;
}

int32_t CListReport::GetShowList(CAdvDynamicArray& list) const {
    // The caller's list is emptied first, so the result holds just the columns in display order.
    // The graphing reports append instead.
    list.RemoveAllItems();
    for (ArrayIndexT i = 1; i <= m_pShowList->GetCount(); ++i) {
        AppendValue(list, m_pShowList->GetValue(i));
    }
    return static_cast<int32_t>(list.GetCount());
}

bool CListReport::GetDefaultStyleSheet(CStyleSheet& sheet) const {
    if (!IsListedRecordKind(m_nTypeToShow)) {
        return false;
    }
    FillSheet(sheet, kNonDetailSheet, m_nTypeToShow, kStyleReportList);
    return true;
}

void CListReport::ApplyUpgradeStyleSheet() {
    CReport::ApplyUpgradeStyleSheet();
    // Turns the report-wide grid flag into a border on the first detail table format that is not
    // deleted. Clearing the flag afterwards keeps a second call from setting the border again; if
    // no such format exists, the flag stays set.
    if (!m_bGridLines) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pFormats->GetCount(); ++i) {
        CReportColumnFormat* format = m_pFormats->GetFormatAt(i);
        if (!format->IsDeleted() && format->GetFormatType() == kReportSectionDetailTable) {
            format->SetBorderSize(1);
            m_bGridLines = false;
            return;
        }
    }
}

// Filters, reports and tasks give 0, as does an unknown value, even though a list report can show
// those three. A caller must therefore treat 0 as "no item kind", not as an error in the report.
int32_t NBItemKindOfReportContents(int32_t contents) {
    switch (contents) {
        case kReportShowDefects:
            return kItemKindDefect;
        case kReportShowUsers:
            return kItemKindUser;
        case kReportShowUserGroups:
            return kItemKindUserGroup;
        case kReportShowTestConfigs:
            return kItemKindSystem;
        case kReportShowCustomers:
            return kItemKindCustomer;
        default:
            return 0;
    }
}

int32_t CListReport::GetItemTypeToShow() const {
    return NBItemKindOfReportContents(m_nTypeToShow);
}

bool CListReport::SetShowList(std::unique_ptr<CAdvDynamicArray> list) {
    // The order matters: SetUpFormats builds from m_pShowList, so the new list must be in place
    // and the old formats gone. Sorting is reset because it may name a field that is no longer a
    // column. The result is that of SetUpFormats; the list is replaced either way.
    ReplaceNumberList(m_pShowList, std::move(list));
    m_pSorting->Reset();
    m_pFormats->EmptyListAndDeleteContents();
    return m_pFormats->SetUpFormats(m_pShowList.get(), kReportKindList);
}

bool CListReport::AddColumn(int32_t field) {
    // FindValue gives a position from 1, or 0 when absent. Refusing a field already listed keeps
    // one column per field, which matters because formats are looked up by field.
    if (m_pShowList->FindValue(field) != 0) {
        return false;
    }
    AppendValue(*m_pShowList, field);
    return m_pFormats->AddColumnFormats(field);
}

bool CListReport::RemoveColumn(int32_t field) {
    bool found = false;
    // Walking backwards lets every match go without skipping one. With 5, 5 a forward loop would
    // remove the first, the second would move to position 1, and the loop would go on at 2.
    for (ArrayIndexT i = m_pShowList->GetCount(); i >= 1; --i) {
        if (m_pShowList->GetValue(i) == field) {
            m_pShowList->RemoveItems(1, i);
            found = true;
        }
    }
    // Runs even if the field was not in the list, so leftover formats are removed too. Sorting
    // that uses the field is reset as a whole, since it must not refer to a missing column.
    m_pFormats->DeleteFormatsForField(field);
    if (m_pSorting->UsesField(field)) {
        m_pSorting->Reset();
    }
    return found;
}

bool CListReport::MoveColumn(int32_t field, bool up) {
    const ArrayIndexT at = m_pShowList->FindValue(field);
    // Refuses a field that is not shown, the first column moving up and the last moving down, so
    // that the neighbour's position below always exists.
    if (at == 0 || (up && at == 1) || (!up && at == m_pShowList->GetCount())) {
        return false;
    }
    const ArrayIndexT to = up ? at - 1 : at + 1;
    // Formats are swapped first because the neighbour's field is read from the list; after Swap
    // that position would hold the moved field itself. With columns 4, 6, 9, moving 6 up gives at
    // 2 and to 1: the formats of 6 and 4 change places, then the list becomes 6, 4, 9.
    m_pFormats->SwapColumnFormats(field, m_pShowList->GetValue(to));
    m_pShowList->Swap(at, to);
    return true;
}

void CListReport::ResetColumns() {
    m_pShowList->RemoveAllItems();
    m_pSorting->Reset();
    m_pFormats->EmptyListAndDeleteContents();
    // Emptying the list also removes the section formats, so they are made again for the current
    // record kind. Set m_nTypeToShow before calling this.
    m_pFormats->EnsureSectionFormats(m_nTypeToShow);
}

bool CListReport::UsesHiddenField(const CFieldSecurityList* security) const {
    // Without a security list nothing counts as hidden, and field security is applied to defect
    // reports only.
    if (!security || m_nTypeToShow != kReportShowDefects) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= m_pShowList->GetCount(); ++i) {
        if (security->IsFieldHidden(m_pShowList->GetValue(i))) {
            return true;
        }
    }
    return false;
}

// ---- the graphing kinds

int32_t CGraphingReport::SetPeriodFieldFromImportCode(int32_t code, const CNBString& text,
                                                      const PeriodMembers& members) {
    // PeriodMembers refers to the calling report's own members, so an assignment through the const
    // struct changes the report. This lets two unrelated sets of fields share one parser.
    if (code == NBKindCode("FILT")) {
        members.filterId = text.ToLong();
    } else if (code == NBKindCode("FROM")) {
        members.from.ParseText(text.GetText());
    } else if (code == NBKindCode("THRU")) {
        members.thru.ParseText(text.GetText());
    } else if (code == NBKindCode("HECC")) {
        members.hideEmptyColumns = NBImportFlag(text);
    } else if (code == NBKindCode("TOTL")) {
        members.includeTotals = NBImportFlag(text);
    } else if (code == NBKindCode("RPON")) {
        if (!text.IsEmpty()) {
            // Chart data belongs to the old subject of the report, so it is dropped when the
            // subject changes and kept when the same value comes again. The comparison must
            // precede the assignment, which overwrites the old value.
            const int32_t reportOn = text.ToLong();
            if (reportOn != members.reportOn) {
                EmptyChartDataLists();
            }
            members.reportOn = static_cast<int16_t>(reportOn);
        }
    } else {
        return kReportImportUnknownCode;
    }
    return ImportAnswer(text);
}

// ---- distribution

CDistribReport::CDistribReport()
    : CGraphingReport(kReportKindDistrib),
      m_pSorting(std::make_unique<CReportSorting>()),
      m_pExclCols(std::make_unique<CAdvDynamicArray>(4)) {}

CDistribReport::~CDistribReport() = default;

template <class Ar>
bool CDistribReport::Members(Ar& ar) {
    constexpr int32_t kDates = 2 * CHVBaseDateTime::kWireBytes;
    // After the two dates come 25 bytes in the order of the calls below. The sum and the calls
    // must change together.
    if (!CReport::Members(ar) || !HasBytes(ar, kDates + 2 + 4 + 4 + 2 + 1 + 4 + 4 + 4)) {
        return false;
    }
    NBDateMember(ar, m_datePrFrom);
    NBDateMember(ar, m_datePrThru);
    ar.Short(m_nReportOn);
    ar.Long(m_nUserAction);
    ar.Long(m_nReprtByFld);
    ar.Short(m_nStatsByFld);
    ar.Byte(m_bIncTotals);
    ar.Long(m_idFilter);
    ar.Long(m_nXAxisFldID);
    ar.Long(m_nYAxisFldID);
    // Sorting and charts vary in length, so the 6 bytes behind them, the selected chart and two
    // flags, get their own check.
    if (!ar.List(m_pSorting.get()) || !ar.List(m_pCharts.get()) || !HasBytes(ar, 4 + 1 + 1)) {
        return false;
    }
    ar.Long(m_nSelectedChart);
    ar.Byte(m_bHideEmptyR);
    ar.Byte(m_bHideEmptyC);
    return NumberList(ar, m_pExclCols);
}

bool CDistribReport::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteReport(*this, buffer);
}

bool CDistribReport::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadReport(*this, buffer);
}

int32_t CDistribReport::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const int32_t sortAnswer = SetSortingFromImportCode(*m_pSorting, code, text);
    if (sortAnswer != kReportImportUnknownCode) {
        return sortAnswer;
    }
    // Filled by position, so the order must match PeriodMembers. The two dates share a type, as do
    // the two flags; swapping either pair would still compile and store values in the wrong
    // member.
    const PeriodMembers members{m_datePrFrom, m_datePrThru, m_nReportOn,
                                m_bIncTotals, m_idFilter,   m_bHideEmptyC};
    const int32_t periodAnswer = SetPeriodFieldFromImportCode(code, text, members);
    if (periodAnswer != kReportImportUnknownCode) {
        return periodAnswer;
    }
    if (code == NBKindCode("HERC")) {
        m_bHideEmptyR = NBImportFlag(text);
    } else if (code == NBKindCode("POP1")) {
        // The five 'POP' codes fill separate members whatever the report is on; m_nReportOn
        // decides later, in GetShowList, which of them count.
        SetIfGiven(m_nUserAction, text);
    } else if (code == NBKindCode("POP2")) {
        SetIfGiven(m_nReprtByFld, text);
    } else if (code == NBKindCode("POP3")) {
        SetIfGiven(m_nStatsByFld, text);
    } else if (code == NBKindCode("POP4")) {
        SetIfGiven(m_nXAxisFldID, text);
    } else if (code == NBKindCode("POP5")) {
        SetIfGiven(m_nYAxisFldID, text);
    } else {
        return CGraphingReport::SetFieldFromImportCode(code, text);
    }
    return ImportAnswer(text);
}

void CDistribReport::ClearFieldGroup(int32_t group) {
    CReport::ClearFieldGroup(group);
    if (group == 2) {
        m_bIncTotals = false;
        m_bHideEmptyR = false;
        m_bHideEmptyC = false;
    } else if (group == 4) {
        // Group 4 belongs to the selected chart rather than to the report, and nothing happens
        // when no chart is selected. A trend report uses group 3 for the same purpose.
        if (CReportChart* chart = GetSelectedChart()) {
            chart->ClearCheckFlags(group);
        }
    }
}

int32_t CDistribReport::GetShowList(CAdvDynamicArray& list) const {
    // Fields are appended to whatever the caller's list already holds. An m_nReportOn outside 1 to
    // 4 adds nothing.
    switch (m_nReportOn) {
        case 1:
            // An action of 1 gives field 92; another action is itself the field number, so 7 gives
            // 7.
            AppendValue(
                list, m_nUserAction == kFoundByUserKindAction ? kFoundByUserColumn : m_nUserAction);
            return 1;
        case 2:
            AppendValue(list, m_nReprtByFld);
            return 1;
        case 3: {
            // Type, priority, product, component.
            static constexpr int32_t kStatsFields[] = {4, 5, 3, 24};
            AppendValue(list, kStatusField);
            // m_nStatsByFld counts from 1, so 3 reads kStatsFields[2], field 3, and 4 reads field
            // 24. The test keeps the index inside the table.
            if (m_nStatsByFld >= 1 && m_nStatsByFld <= 4) {
                AppendValue(list, kStatsFields[m_nStatsByFld - 1]);
            }
            return 2;
        }
        case 4:
            AppendValue(list, m_nXAxisFldID);
            AppendValue(list, m_nYAxisFldID);
            return 2;
        default:
            return 0;
    }
}

bool CDistribReport::GetDefaultStyleSheet(CStyleSheet& sheet) const {
    // Graphing reports have no record kind of their own and draw on defects, so unlike the detail
    // and list versions this cannot fail.
    FillSheet(sheet, kNonDetailSheet, kStyleProviderDefects, kStyleReportDistrib);
    return true;
}

void CDistribReport::SetExcludedColumns(std::unique_ptr<CAdvDynamicArray> list) {
    // Takes ownership of the list; passing null clears the exclusions.
    ReplaceNumberList(m_pExclCols, std::move(list));
}

// ---- trend

CTrendReport::CTrendReport()
    : CGraphingReport(kReportKindTrend),
      m_pNumbers(std::make_unique<CAdvDynamicArray>(4)),
      m_pExclCols(std::make_unique<CAdvDynamicArray>(4)) {}

CTrendReport::~CTrendReport() = default;

template <class Ar>
bool CTrendReport::Members(Ar& ar) {
    constexpr int32_t kDates = 2 * CHVBaseDateTime::kWireBytes;
    // After the dates come 17 bytes: two shorts, two longs, a flag and the filter id. The layout
    // differs from the distribution report's, so the two cannot read each other's data.
    if (!CReport::Members(ar) || !HasBytes(ar, kDates + 2 + 2 + 4 + 4 + 1 + 4)) {
        return false;
    }
    NBDateMember(ar, m_datePrFrom);
    NBDateMember(ar, m_datePrThru);
    ar.Short(m_nPerdUnits);
    ar.Short(m_nReportOn);
    ar.Long(m_nDefEvtRept);
    ar.Long(m_nSecndField);
    ar.Byte(m_bIncTotals);
    ar.Long(m_idFilter);
    // Fixed fields and variable lists alternate from here on, and each fixed run is checked only
    // after the list before it: 2 bytes after the numbers, 5 after the charts.
    if (!NumberList(ar, m_pNumbers) || !HasBytes(ar, 1 + 1)) {
        return false;
    }
    ar.Byte(m_bIncAllSts);
    ar.Byte(m_bIncTotOp);
    if (!ar.List(m_pCharts.get()) || !HasBytes(ar, 4 + 1)) {
        return false;
    }
    ar.Long(m_nSelectedChart);
    ar.Byte(m_bHideEmptyC);
    return NumberList(ar, m_pExclCols);
}

bool CTrendReport::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteReport(*this, buffer);
}

bool CTrendReport::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadReport(*this, buffer);
}

int32_t CTrendReport::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    // A trend report has no sorting, so the shared period codes come first and sort codes fall
    // through to the base class.
    const PeriodMembers members{m_datePrFrom, m_datePrThru, m_nReportOn,
                                m_bIncTotals, m_idFilter,   m_bHideEmptyC};
    const int32_t periodAnswer = SetPeriodFieldFromImportCode(code, text, members);
    if (periodAnswer != kReportImportUnknownCode) {
        return periodAnswer;
    }
    if (code == NBKindCode("PERI")) {
        SetIfGiven(m_nPerdUnits, text);
    } else if (code == NBKindCode("POP1")) {
        // 'POP1' and 'POP2' fill other members here than in a distribution report, so the same
        // import text means something else depending on the report kind.
        SetIfGiven(m_nDefEvtRept, text);
    } else if (code == NBKindCode("POP2")) {
        SetIfGiven(m_nSecndField, text);
    } else if (code == NBKindCode("STAT")) {
        m_bIncAllSts = NBImportFlag(text);
    } else if (code == NBKindCode("TOTO")) {
        m_bIncTotOp = NBImportFlag(text);
    } else {
        return CGraphingReport::SetFieldFromImportCode(code, text);
    }
    return ImportAnswer(text);
}

void CTrendReport::ClearFieldGroup(int32_t group) {
    CReport::ClearFieldGroup(group);
    // The group numbers are specific to the report kind: group 1 covers the two flags found only
    // in trend reports, and group 3 goes to the selected chart, if there is one.
    if (group == 1) {
        m_bIncAllSts = false;
        m_bIncTotOp = false;
    } else if (group == 2) {
        m_bIncTotals = false;
        m_bHideEmptyC = false;
    } else if (group == 3) {
        if (CReportChart* chart = GetSelectedChart()) {
            chart->ClearCheckFlags(group);
        }
    }
}

int32_t CTrendReport::GetShowList(CAdvDynamicArray& list) const {
    // Only status or the second field can be shown. m_nDefEvtRept is not a shown field and never
    // enters the list, which is appended to, not cleared.
    switch (m_nReportOn) {
        case 1:
            AppendValue(list, kStatusField);
            return 1;
        case 2:
            AppendValue(list, m_nSecndField);
            return 1;
        default:
            return 0;
    }
}

bool CTrendReport::GetDefaultStyleSheet(CStyleSheet& sheet) const {
    FillSheet(sheet, kNonDetailSheet, kStyleProviderDefects, kStyleReportTrend);
    return true;
}

void CTrendReport::SetExcludedColumns(std::unique_ptr<CAdvDynamicArray> list) {
    ReplaceNumberList(m_pExclCols, std::move(list));
}
