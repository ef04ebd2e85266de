/*
 * Builds the table of a distribution report, with issues sorted into rows by user, status or field
 * value and counted into columns, and writes it as XML, HTML or wire bytes. PrepareReportData
 * copies the definition's filter into a context and hands it to one of four builders, which fill
 * the shared column and row lists that the writers later read. The builders get their issues
 * through CRowSelector, which runs the project's issue list with MatchesFilterCallback and the
 * scans in CDistribScans. A builder that throws logs its own text and answers false. The data must
 * be prepared or read from a buffer before the writers have a table to show.
 */
#include "model/reports/data/distrib_report_data.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/data/report_project.h"
#include "model/reports/data/trend_report_data.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

constexpr const char* kLogPrepare =
    "Exception encountered in Distribution report PrepareReportData";
constexpr const char* kLogUserAction =
    "Exception encountered in Distribution report PrepareReportOnUserAction";
constexpr const char* kLogReportedBy =
    "Exception encountered in Distribution report PrepareReportOnReportedBy";
constexpr const char* kLogStatusBy =
    "Exception encountered in Distribution report PrepareReportOnStatusBy";
constexpr const char* kLogEventField =
    "Exception encountered in Distribution report PrepareReportOnNewDefectEventField";
constexpr const char* kLogFieldMissing = "Field specified in the Distribution report is missing.";

// The values of GetReportOn, each with its own builder. Another value passes preparation and gives
// an empty table.
constexpr int16_t kOnUserAction = 1;
constexpr int16_t kOnReportedBy = 2;
constexpr int16_t kOnStatusBy = 3;
constexpr int16_t kOnFieldByField = 4;

// The user action that stands for "Found by User", and its column.
constexpr int32_t kFoundByUserAction = 1;
// Used when the action is 1. Another user action gives the column its own field key as id.
constexpr int32_t kFoundByUserColumnId = 92;
constexpr int32_t kFoundColumnId = 98;

// Keys of fields with owner 0. Keys of event fields carry an owner as well, which FieldKeyOwner
// and FieldKeyFieldId take apart again, so the two sorts cannot be compared by field id alone.
constexpr int32_t kFieldProduct = 3;
constexpr int32_t kFieldType = 4;
constexpr int32_t kFieldPriority = 5;
constexpr int32_t kFieldStatus = 6;
constexpr int32_t kFieldDateFound = 8;
constexpr int32_t kFieldFoundBy = 9;
constexpr int32_t kFieldReproducible = 11;
constexpr int32_t kFieldTestConfig = 13;
constexpr int32_t kFieldComponent = 24;
constexpr int32_t kFieldSeverity = 33;
constexpr int32_t kFieldDisposition = 43;
constexpr int32_t kFieldCreationMethod = 52;
// Stands for a pair of values, actual hours first and estimated hours second. As a row or column
// field it is handled by position and takes a path of its own in the field-by-field builder.
constexpr int32_t kFieldHours = 90;
constexpr int32_t kFieldAssignedTo = 101;
constexpr int32_t kFieldAssignedBy = 102;
constexpr int32_t kFieldAssignmentDate = 103;
constexpr int32_t kFieldClosedBy = 104;
constexpr int32_t kFieldClosedDate = 105;

// Value kinds of the column field; hours replace counts only for a status
// column and for values picked by id.
constexpr int32_t kKindText = 2;
constexpr int32_t kKindCheckBox = 5;
constexpr int32_t kKindStatusColumn = 16;
constexpr int32_t kKindIdArray = 42;
constexpr int32_t kKindCustomColumn = 43;

constexpr int32_t kNoSelection = -2;

// A failure the kind logs with its own text.
struct CDistribError : std::exception {};

// Leaves a builder from whatever depth. The catch block at its end writes the log line and turns
// the failure into false, so nothing is logged here.
[[noreturn]] void Fail() {
    throw CDistribError();
}

// The scans a row's issue must pass; a null scan passes. The one pass
// reads what it needs of an issue as it passes, while the issue is at hand.
struct CDistribScans {
    // These pointers are borrowed. The selecting method keeps the scans and the function alive
    // until the issue list has answered.
    const CFilterScan* m_pRow = nullptr;
    const CFilterScan* m_pReport = nullptr;
    const std::function<void(const CDefect&)>* m_pOnPass = nullptr;
};

// Both ends belong to the range and an unset end is open. With no start and an end of 10 March, an
// issue dated 10 March passes and one dated 11 March does not. An unset date fails even when both
// ends are open.
bool InsideRange(const CHVDate& date, const CHVDate& from, const CHVDate& thru) {
    if (!date.IsSet()) {
        return false;
    }
    if (from.IsSet() && date.Compare(from, true) < 0) {
        return false;
    }
    return !thru.IsSet() || date.Compare(thru, true) <= 0;
}

// The date a user field's distribution checks against the period.
int32_t DateFieldOfUserField(int32_t userField) {
    switch (userField) {
        case kFieldFoundBy:
            return kFieldDateFound;
        case kFieldAssignedTo:
        case kFieldAssignedBy:
            return kFieldAssignmentDate;
        case kFieldClosedBy:
            return kFieldClosedDate;
        default:
            // A user field of an event is measured by the date of that same event: the owner is
            // taken from the key and joined with the date field.
            return MakeFieldKey(FieldKeyOwner(userField), kEventFieldDate);
    }
}

// The lookup list of the by-values rows of an own field; 0 for another. The
// group field shows its own pop-up items here.
int32_t ValueListOfField(int32_t fieldKey) {
    constexpr int32_t kFieldGroupValue = 44;
    // An answer of 0 sends the reported-by builder on to its other sources, down to the pop-up
    // items of the field definition.
    return fieldKey == kFieldGroupValue ? 0 : CNBReportData::GetValueListOfField(fieldKey);
}

// A new array for each call, because the restriction takes ownership of the one it is given.
std::unique_ptr<CAdvDynamicArray> SingleId(int32_t id) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    ids->AddUnique(id);
    return ids;
}

// The issue's hours: the sums of the project's actual- and estimated-hours
// fields.
struct CIssueHours {
    // Below zero means that the project has no such field list. Callers therefore test for more
    // than -1, so that a sum of 0 hours still counts as known.
    double m_dActual = -1;
    double m_dEstimated = -1;
};

CIssueHours HoursOf(const CDefect& issue, const CNBDbOptions& options, CHVLookup* lookup) {
    CIssueHours hours;
    const CAdvDynamicArray* actual = options.GetActualHoursFieldsList();
    const CAdvDynamicArray* estimated = options.GetEstimatedHoursFieldsList();
    if (actual) {
        hours.m_dActual = issue.SumFieldValues(*actual, lookup);
    }
    if (estimated) {
        hours.m_dEstimated = issue.SumFieldValues(*estimated, lookup);
    }
    return hours;
}

// Positions start at 1. The entry is read as the common record base and then cast unchecked, so
// the list must hold nothing but issues.
CDefect* IssueAt(const LList& issues, ArrayIndexT index) {
    return static_cast<CDefect*>(issues.PtrAt<CItemToZaziz>(index));
}

using IssueValueFn = int32_t (*)(const CDefect&);

// The reader of an own field that holds one plain id, as GetFieldValue gives
// it; null for other fields.
IssueValueFn PlainIdOfField(int32_t fieldKey) {
    // A field belongs here when an issue holds exactly one id for it and the row condition
    // compares that id as it stands. Adding a field here switches its rows to the one pass in
    // CRowSelector.
    switch (fieldKey) {
        case kFieldProduct:
            return [](const CDefect& issue) { return issue.GetProductID(); };
        case kFieldType:
            return [](const CDefect& issue) { return issue.GetTypeID(); };
        case kFieldPriority:
            return [](const CDefect& issue) { return issue.GetPriorityID(); };
        case kFieldStatus:
            return [](const CDefect& issue) { return issue.GetCurrentState(); };
        case kFieldComponent:
            return [](const CDefect& issue) { return issue.GetComponentID(); };
        case kFieldSeverity:
            return [](const CDefect& issue) { return issue.GetSeverityID(); };
        case kFieldDisposition:
            return [](const CDefect& issue) { return issue.GetDispositionID(); };
        case kFieldCreationMethod:
            return [](const CDefect& issue) {
                return static_cast<int32_t>(issue.GetCreationMethod());
            };
        default:
            return nullptr;
    }
}

// The working filter of a row: the row's condition and the date condition,
// joined by AND. The definition's filter is scanned beside it.
class CRowSelector {
public:
    // Keeps a reference to the project and a plain pointer to the lookup, so both must outlive the
    // selector.
    CRowSelector(int32_t userId, CNBReportProject& project, CNBLookup* lookup)
        : m_nUserId(userId), m_project(project), m_pLookup(lookup) {}

    // Takes the condition and answers it; null adds no row.
    CFieldRestriction* SetRowCondition(std::unique_ptr<CFieldRestriction> condition) {
        // The pointer is taken before the move. From then on the filter row owns the condition,
        // and the pointer stays valid as long as m_filter keeps that row.
        m_pRowCondition = condition.get();
        if (condition) {
            AddRow(m_filter, std::move(condition));
        }
        // The caller may go on changing the condition through this pointer between two selections,
        // as the field-by-field builder does with its text range.
        return m_pRowCondition;
    }
    // Nothing when neither date is set.
    void AddDateCondition(int32_t dateField, const CHVDate& from, const CHVDate& thru) {
        if (!from.IsSet() && !thru.IsSet()) {
            return;
        }
        auto dates = std::make_unique<CDefectFilterDateRangeRestriction>();
        dates->SetFieldKey(dateField);
        dates->SetRange(from, thru);
        // Two filters each need their own copy: m_filter for selecting row by row, m_dateFilter
        // for the pass without the row condition. The clone has to be made before the original is
        // moved away in the next step.
        AddRow(m_dateFilter, dates->Clone());
        AddRow(m_filter, std::move(dates));
    }
    // False: every row is selected on its own (the reference for the one
    // pass).
    void SetOnePass(bool onePass) { m_bOnePass = onePass; }
    // Replaces the ids of a condition that works on items. With another condition, or none, the
    // working filter stays as it was.
    void SetItemId(int32_t id) {
        if (auto* items = dynamic_cast<CItemsRestriction*>(m_pRowCondition)) {
            items->SetItemList(SingleId(id));
        }
    }
    // The visible issues that pass the rows and the definition's filter scan
    // (null: none) in list order; never null.
    std::unique_ptr<LList> Select(const CFilterScan* reportScan) {
        // Built anew for each selection, because the id or text in the row condition may have
        // changed since the last one.
        if (!m_filter.BuildRestrictionTree(true)) {
            Fail();
        }
        CFilterScan rowScan = m_filter.BeginScan(m_nUserId, m_pLookup);
        if (!rowScan.IsReady()) {
            Fail();
        }
        // No pass function is set here. Both scans are joined by AND in the callback, and a null
        // report scan lets the definition's filter play no part.
        CDistribScans scans{&rowScan, reportScan};
        std::unique_ptr<LList> issues = m_project.GetDefectList().SelectDefectsVisibleToUser(
            &CNBItemDistribReportData::MatchesFilterCallback, &scans, m_nUserId, m_pLookup);
        // A null list is a failure, while an empty list is a valid answer and gives a row without
        // issues.
        if (!issues) {
            Fail();
        }
        return issues;
    }
    // Per row, what SetItemId(id) and Select would give (one list per id),
    // and with a tag function the tag of each of its issues, in list order.
    // When the row condition compares a single value with the row's id, one
    // pass over the issues hands each to the rows of its value, and its value
    // and tag are read as it is selected: the issues lie scattered in memory,
    // and every further pass over them costs about as much as the first.
    struct CRows {
        // Both vectors run parallel to the ids passed in. Without a tag function m_tags has no
        // entries at all and must not be indexed.
        std::vector<std::unique_ptr<LList>> m_lists;
        std::vector<std::vector<int32_t>> m_tags;
    };
    using IssueTagFn = std::function<int32_t(const CDefect&)>;
    CRows SelectEach(const std::vector<int32_t>& ids, const CFilterScan* reportScan,
                     const IssueTagFn& tagOf = nullptr) {
        CRows rows;
        rows.m_lists.reserve(ids.size());
        rows.m_tags.resize(tagOf ? ids.size() : 0);
        // Null, either by SetOnePass(false) or by the kind of condition, leads to the slower path.
        // Both paths must give the same lists and tags.
        const IssueValueFn valueOf = m_bOnePass ? SingleValueOfCondition() : nullptr;
        if (!valueOf) {
            // One full selection for each id. Tags are read afterwards from the finished list, so
            // tag i belongs to issue i of the same row.
            for (size_t row = 0; row < ids.size(); ++row) {
                SetItemId(ids[row]);
                rows.m_lists.push_back(Select(reportScan));
                for (ArrayIndexT i = 1; tagOf && i <= rows.m_lists.back()->GetCount(); ++i) {
                    rows.m_tags[row].push_back(tagOf(*IssueAt(*rows.m_lists.back(), i)));
                }
            }
            return rows;
        }
        // Ids may repeat; each of their rows gets the issue.
        RowsById rowsById;
        rowsById.reserve(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            // Pairs the id with its row number, so that the rows can be found by value after
            // sorting. The ids 7, 3, 7 become (3, 1), (7, 0), (7, 2), and an issue with value 7
            // goes to rows 0 and 2.
            rowsById.emplace_back(ids[i], i);
        }
        std::sort(rowsById.begin(), rowsById.end());
        // Every issue the scans pass, in list order; the visibility rules
        // then drop some of them.
        struct CPassed {
            const CDefect* m_pIssue;
            int32_t m_nValue;
            int32_t m_nTag;
        };
        std::vector<CPassed> passed;
        const std::function<void(const CDefect&)> onPass = [&](const CDefect& issue) {
            // Keeps the address of the issue, which serves below to recognise it in the selected
            // list. The value and tag are copied, so the issue need not be read again.
            passed.push_back({&issue, valueOf(issue), tagOf ? tagOf(issue) : 0});
        };
        std::unique_ptr<LList> issues = SelectWithoutRowCondition(reportScan, &onPass);
        std::vector<const CPassed*> selected;
        selected.reserve(issues->GetCount());
        size_t next = 0;
        for (ArrayIndexT i = 1; i <= issues->GetCount(); ++i) {
            const CDefect* issue = IssueAt(*issues, i);
            // Both sequences are in list order and the selected issues are a part of the passed
            // ones, so one forward walk matches them. With A, B, C, D passed and A, C selected, B
            // is stepped over on the way to C.
            while (next < passed.size() && passed[next].m_pIssue != issue) {
                ++next;
            }
            // A selected issue that cannot be found ahead means the two orders differ. Failing
            // here keeps an issue from being given another one's value and tag.
            if (next == passed.size()) {
                Fail();
            }
            // The pointer stays valid because nothing is added to the passed vector after the
            // selection. Moving on past the entry keeps it from being used twice.
            selected.push_back(&passed[next++]);
        }
        // The rows' sizes first, so each list is allocated once.
        std::vector<uint32_t> sizes(ids.size(), 0);
        // An issue whose value is no row's id gets an empty range and is counted nowhere, just as
        // it would match no row when selected one by one.
        for (const CPassed* issue : selected) {
            auto [first, last] = RowsOfValue(rowsById, issue->m_nValue);
            for (auto it = first; it != last; ++it) {
                ++sizes[it->second];
            }
        }
        for (size_t row = 0; row < ids.size(); ++row) {
            // The second argument is the size counted above, and a row that no issue fell into
            // gets an empty list, not a null one.
            rows.m_lists.push_back(std::make_unique<LList>(sizeof(ListValue), sizes[row]));
            if (tagOf) {
                rows.m_tags[row].reserve(sizes[row]);
            }
        }
        // Walks the issues in the same order as before, so each row's issues come out in list
        // order. Position i of the list belongs to entry i - 1 of the vector.
        for (ArrayIndexT i = 1; i <= issues->GetCount(); ++i) {
            const CPassed* issue = selected[i - 1];
            auto [first, last] = RowsOfValue(rowsById, issue->m_nValue);
            for (auto it = first; it != last; ++it) {
                if (!rows.m_lists[it->second]->AppendItem(issues->ValueAt(i))) {
                    throw std::bad_alloc();
                }
                if (tagOf) {
                    // Appended right beside the issue, which keeps the tags of a row in step with
                    // its list.
                    rows.m_tags[it->second].push_back(issue->m_nTag);
                }
            }
        }
        return rows;
    }

private:
    using RowsById = std::vector<std::pair<int32_t, size_t>>;

    // The rows (sorted by id) whose id is the value.
    static std::pair<RowsById::const_iterator, RowsById::const_iterator> RowsOfValue(
        const RowsById& rows, int32_t value) {
        // The search compares a row with an id in both directions, hence the two overloads. The
        // row number is left out, so that rows with equal ids fall into one range.
        struct Comparer {
            bool operator()(const std::pair<int32_t, size_t>& row, int32_t id) const {
                return row.first < id;
            }
            bool operator()(int32_t id, const std::pair<int32_t, size_t>& row) const {
                return id < row.first;
            }
        };
        return std::equal_range(rows.begin(), rows.end(), value, Comparer{});
    }

    // The issue's value the row condition tests against the row's single
    // id; null when it is not a plain membership test of one value (user
    // fields map unknown ids to 0, reported-by records and assigned users
    // hold several values, custom fields depend on their definition).
    IssueValueFn SingleValueOfCondition() const {
        const CFieldRestriction* condition = m_pRowCondition;
        // The type must match exactly, since a derived condition may test something else. A
        // negated one is ruled out because it picks the other values: not 5 would take an issue
        // with value 3, which the lookup by value would leave out.
        if (!condition || typeid(*condition) != typeid(CDefectItemsRestriction) ||
            condition->GetNegateFlag() || condition->GetNotFlag()) {
            return nullptr;
        }
        return PlainIdOfField(condition->GetFieldKey());
    }

    // The visible issues that pass the date condition and reportScan; onPass
    // sees each that passes the scans.
    std::unique_ptr<LList> SelectWithoutRowCondition(
        const CFilterScan* reportScan, const std::function<void(const CDefect&)>* onPass) {
        // Declared outside the block below because the callback uses it through a pointer for the
        // whole selection.
        CFilterScan dateScan;
        const CFilterScan* dateScanPtr = nullptr;
        // Without dates the filter has no rows, and the scan pointer stays null, which lets every
        // issue through.
        if (m_dateFilter.GetRowCount() > 0) {
            if (!m_dateFilter.BuildRestrictionTree(true)) {
                Fail();
            }
            dateScan = m_dateFilter.BeginScan(m_nUserId, m_pLookup);
            if (!dateScan.IsReady()) {
                Fail();
            }
            dateScanPtr = &dateScan;
        }
        // The date scan takes the place of the row scan. The pass function sees an issue once both
        // scans have accepted it, before it is known whether the user may see it.
        CDistribScans scans{dateScanPtr, reportScan, onPass};
        std::unique_ptr<LList> issues = m_project.GetDefectList().SelectDefectsVisibleToUser(
            &CNBItemDistribReportData::MatchesFilterCallback, &scans, m_nUserId, m_pLookup);
        if (!issues) {
            Fail();
        }
        return issues;
    }

    static void AddRow(CDefectFilter& filter, std::unique_ptr<CFieldRestriction> restriction) {
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = std::move(restriction);
        row->m_nConnector = kFilterConnectorAnd;
        // Positions start at 1, so the row count plus one appends. The filter owns the row and the
        // restriction in it.
        filter.InsertRow(filter.GetRowCount() + 1, std::move(row));
    }

    int32_t m_nUserId;
    CNBReportProject& m_project;
    CNBLookup* m_pLookup;
    CDefectFilter m_filter;
    // The date condition alone, for the one pass.
    CDefectFilter m_dateFilter;
    // Points into a row of m_filter and owns nothing. Null when no condition was set.
    CFieldRestriction* m_pRowCondition = nullptr;
    bool m_bOnePass = true;
};

// The definition filter's scan for one pass; null without a filter.
const CFilterScan* BeginReportScan(CDefectFilter* filter, int32_t userId, CNBLookup* lookup,
                                   CFilterScan& scan) {
    // The scan is stored in the caller's object and the answer points to it, so that object has to
    // live as long as the selections that use it. Beginning it once lets one scan serve a whole
    // table.
    if (!filter) {
        return nullptr;
    }
    scan = filter->BeginScan(userId, lookup);
    if (!scan.IsReady()) {
        Fail();
    }
    return &scan;
}

// The value count must equal the number of columns, because column c of the table reads value c -
// 1 of the row.
std::unique_ptr<CNBReportDataRowInfo> MakeRow(const char* label, int16_t valueCount) {
    auto row = std::make_unique<CNBReportDataRowInfo>();
    row->m_strLabel.Assign(label);
    row->SetValueCount(valueCount);
    return row;
}

void AppendRow(CNBReportDataRowInfoList& rows, std::unique_ptr<CNBReportDataRowInfo> row) {
    if (!rows.Append(std::move(row))) {
        throw std::bad_alloc();
    }
}

void AppendColumn(CNBReportDataColumnInfoList& columns, const char* label, int32_t id) {
    if (!columns.Append(std::make_unique<CNBReportDataColumnInfo>(label, id))) {
        throw std::bad_alloc();
    }
}

// Removes the rows the test picks, deleting them.
template <class Fn>
void RemoveRows(CNBReportDataRowInfoList& rows, Fn&& remove) {
    // Goes from the end to the start, so that a removal moves just the rows already looked at.
    for (ArrayIndexT i = rows.GetCount(); i >= 1; --i) {
        CNBReportDataRowInfo* row = rows.GetAt(i);
        if (row && remove(*row)) {
            // The row is deleted before its slot is taken out, as it can no longer be reached
            // through the list afterwards.
            delete row;
            rows.RemoveItems(1, i);
        }
    }
}

// True for a row without values as well, which is the case when the table has no columns.
bool AllValuesZero(const CNBReportDataRowInfo& row) {
    for (int32_t i = 0; i < row.GetValueCount(); ++i) {
        if (row.GetValue(i) != 0) {
            return false;
        }
    }
    return true;
}

// Sums each column over the rows.
void SumColumns(CNBReportDataColumnInfoList& columns, const CNBReportDataRowInfoList& rows) {
    for (ArrayIndexT c = 1; c <= columns.GetCount(); ++c) {
        CNBReportDataColumnInfo* column = columns.GetAt(c);
        if (!column) {
            continue;
        }
        // Starts from 0, so calling this again for changed rows gives a fresh total and does not
        // add to the old one.
        column->m_dTotal = 0;
        for (ArrayIndexT r = 1; r <= rows.GetCount(); ++r) {
            if (const CNBReportDataRowInfo* row = rows.GetAt(r)) {
                column->m_dTotal += row->GetValue(static_cast<int32_t>(c - 1));
            }
        }
    }
}

// A row's single value and subtotal are its issue count; with hideEmpty the
// empty rows go. The single column's total sums the rest.
void CountSingleColumn(CNBReportDataColumnInfoList& columns, CNBReportDataRowInfoList& rows,
                       bool hideEmpty) {
    // Counts first, since the removal below tests the subtotal set here. The removed rows hold 0,
    // so dropping them does not change the column's total. A row without a list counts as 0.
    for (ArrayIndexT i = 1; i <= rows.GetCount(); ++i) {
        if (CNBReportDataRowInfo* row = rows.GetAt(i)) {
            const LList* issues = row->GetItemListIfAny();
            const double count = issues ? issues->GetCount() : 0;
            row->SetValue(0, count);
            row->m_dSubtotal = count;
        }
    }
    if (hideEmpty) {
        RemoveRows(rows, [](const CNBReportDataRowInfo& row) { return row.m_dSubtotal == 0; });
    }
    SumColumns(columns, rows);
}

// Keeps the issues with a reported-by record of the user found in the period.
void KeepFoundInPeriod(LList& issues, int32_t userId, const CHVDate& from, const CHVDate& thru) {
    for (ArrayIndexT i = issues.GetCount(); i >= 1; --i) {
        const CDefect* issue = IssueAt(issues, i);
        bool kept = false;
        for (int32_t r = 1; issue && r <= issue->GetReportedByCount() && !kept; ++r) {
            const CReportedByRecord* record = issue->GetReportedByRecord(r);
            // User and date must come from the same record. If user 4 found the issue on 1 March
            // and user 5 on 10 March, a period starting on 5 March keeps it in the row of user 5
            // and drops it from that of user 4.
            kept = record && record->GetFoundByID() == userId &&
                   InsideRange(record->GetDateFound(), from, thru);
        }
        if (!kept) {
            issues.RemoveItems(1, i);
        }
    }
}

}  // namespace

CNBItemDistribReportData::CNBItemDistribReportData() {
    m_nReportKind = kReportKindDistrib;
}

CNBItemDistribReportData::CNBItemDistribReportData(std::unique_ptr<CReport> report)
    : CNBReportData(std::move(report)) {
    m_nReportKind = kReportKindDistrib;
}

CNBItemDistribReportData::~CNBItemDistribReportData() = default;

int16_t CNBItemDistribReportData::GetReportKind() const {
    return kReportKindDistrib;
}

CDistribReport* CNBItemDistribReportData::GetDistribReport() const {
    // Null when there is no definition or when it is one of another report type. The methods here
    // check for it before they use the definition.
    return dynamic_cast<CDistribReport*>(m_pReport);
}

CDefectFilter* CNBItemDistribReportData::FindReportFilter(CNBReportProject* project) const {
    const CDistribReport* report = GetDistribReport();
    // Filter id 0 means that the definition has no filter. A filter that is found still belongs to
    // the project, so callers must not change or delete it.
    if (!report || !project || report->GetFilterId() == 0) {
        return nullptr;
    }
    return project->GetFilterList().FindDefectFilter(report->GetFilterId());
}

bool CNBItemDistribReportData::HasCharts() const {
    const CDistribReport* report = GetDistribReport();
    return report && report->GetChartList().CountLiveCharts() > 0;
}

bool CNBItemDistribReportData::MatchesFilterCallback(CDefect* issue, void* userData, int32_t,
                                                     CHVLookup*) {
    // Deleted issues are refused before anything else, even when no scans were handed over.
    if (!issue || issue->IsDeleted()) {
        return false;
    }
    const auto* scans = static_cast<const CDistribScans*>(userData);
    if (!scans) {
        return true;
    }
    // The row scan runs first, so the report scan is spared for issues that are not in the row or
    // period.
    if ((scans->m_pRow && !scans->m_pRow->Matches(*issue)) ||
        (scans->m_pReport && !scans->m_pReport->Matches(*issue))) {
        return false;
    }
    // Called last, so that the one pass records no issue that a scan has refused.
    if (scans->m_pOnPass) {
        (*scans->m_pOnPass)(*issue);
    }
    return true;
}

bool CNBItemDistribReportData::CheckFieldSecurity(CFieldSecurityList* fieldSecurity,
                                                  CNBLookup* lookup) {
    const CDistribReport* report = GetDistribReport();
    // Without security data or a distribution definition there is nothing to refuse, so the answer
    // is true.
    if (!fieldSecurity || !report) {
        return true;
    }
    auto hidden = [fieldSecurity](int32_t field) { return fieldSecurity->IsFieldHidden(field); };
    switch (report->GetReportOn()) {
        case kOnUserAction:
            // Action 1 is no field key of its own and is checked as the found-by field. Other
            // actions are field keys already.
            if (hidden(report->GetUserAction() == kFoundByUserAction ? kFieldFoundBy
                                                                     : report->GetUserAction())) {
                return false;
            }
            break;
        case kOnReportedBy:
            if (hidden(report->GetReportByField())) {
                return false;
            }
            break;
        case kOnStatusBy: {
            // The position in this table is the definition's column choice less one, so choice 2
            // is checked as priority. The order must stay the same as in the status builder.
            static constexpr int32_t kColumnFields[] = {kFieldType, kFieldPriority, kFieldProduct,
                                                        kFieldComponent};
            const int16_t which = report->GetStatsByField();
            // The rows show the status whatever the column choice is, so a hidden status refuses
            // the report even when the choice is out of range.
            if (hidden(kFieldStatus) ||
                (which >= 1 && which <= 4 && hidden(kColumnFields[which - 1]))) {
                return false;
            }
            break;
        }
        case kOnFieldByField:
            if (hidden(report->GetXAxisField()) || hidden(report->GetYAxisField())) {
                return false;
            }
            break;
        default:
            break;
    }
    // Fields that the table does not show can still be read out of the counts through the
    // definition's filter, so its fields are checked too.
    return !FilterUsesHiddenField(report->GetFilterId(), fieldSecurity, lookup);
}

// ---------------------------------------------------------------- wire form

bool CNBItemDistribReportData::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    if (!CNBReportData::WriteToReqBuffer(buffer) ||
        !WriteReportTables(buffer, m_pColumns.get(), m_pRows.get())) {
        return false;
    }
    // The heading comes after the tables, and the reader takes the parts in this same order.
    buffer.WriteNBString(m_strRowHeadingTitle);
    return true;
}

// The object is emptied before reading and again on failure. A refused read also drops the
// definition that the base reader may already have set, so no half of a message stays behind.
bool CNBItemDistribReportData::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    m_pColumns.reset();
    m_pRows.reset();
    m_strRowHeadingTitle.Empty();
    auto refuse = [this]() {
        m_pColumns.reset();
        m_pRows.reset();
        m_strRowHeadingTitle.Empty();
        SetReport(nullptr);
        return false;
    };
    if (!CNBReportData::ReadFromReqBuffer(buffer) ||
        !ReadReportTables(buffer, m_pColumns, m_pRows)) {
        return refuse();
    }
    // A missing count would read as an empty title.
    if (buffer.GetRemaining() < 4 || !buffer.ReadString(m_strRowHeadingTitle)) {
        return refuse();
    }
    return true;
}

// ---------------------------------------------------------------- writers

void CNBItemDistribReportData::WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder,
                                        CNBLookup* lookup, CFieldSecurityList*,
                                        CNBReportProject* project, int32_t) {
    CDistribReport* report = GetDistribReport();
    if (!file || !report) {
        return;
    }
    const bool includeTotals = report->GetIncludeTotals();
    const bool skipEmptyColumns = report->GetHideEmptyColumns();
    WriteXMLHeader(file, schemaFolder);
    WriteName(file, report->GetName());
    WriteTitle(file, report->GetTitle());
    WriteTabularReportBody(file, m_pColumns.get(), m_pRows.get(), includeTotals, skipEmptyColumns);
    // Charts are left out when empty rows are hidden and none is left. With empty rows shown, the
    // chart step still runs for a table without rows.
    const bool noRowLeft = !m_pRows || m_pRows->GetCount() == 0;
    if (!(report->GetHideEmptyRows() && noRowLeft)) {
        WriteCharts(file, m_pColumns.get(), m_pRows.get(), skipEmptyColumns);
    }
    WriteUser(file, user);
    WriteDate(file);
    WriteReportPeriod(file, lookup, report->GetDateFrom(), report->GetDateThru());
    // The filter is looked up in the project again just for its name. Without a project or a
    // filter id the element is left out.
    if (const CDefectFilter* filter = FindReportFilter(project)) {
        WriteEscapedElement(file, "filter", filter->GetName());
    }
    CNBString perPage;
    perPage.Format(16, "%d", static_cast<int32_t>(report->GetRecordsPerPage()));
    WriteTextElement(file, "rows_per_page", perPage.GetText());
    WriteRootEnd(file);
}

void CNBItemDistribReportData::WriteHTML(CNBFile* file, CNBLookup*, CHVLookup*, void*) {
    if (!file) {
        return;
    }
    // The definition may be missing here: the table is then written without totals and the frame
    // stays the same.
    const CDistribReport* report = GetDistribReport();
    WriteHTMLFrameStart(file, "Untitled Distribution Report");
    WriteTabularHTMLBody(file, m_pColumns.get(), m_pRows.get(),
                         report && report->GetIncludeTotals());
    WriteHTMLFrameEnd(file);
}

// ---------------------------------------------------------------- preparation

bool CNBItemDistribReportData::PrepareReportData(int32_t userId, CNBReportProject* project,
                                                 CNBLookup* lookup,
                                                 CFieldSecurityList* fieldSecurity,
                                                 CDisplaySettings*) {
    CDistribReport* report = GetDistribReport();
    if (!report || !project || !lookup) {
        return false;
    }
    // Clears the result of an earlier call before anything can fail. A failure further down may
    // leave part of a new table, so the return value tells whether the data can be used, not the
    // presence of the lists.
    m_pColumns.reset();
    m_pRows.reset();
    m_strRowHeadingTitle.Empty();
    try {
        m_pColumns = std::make_unique<CNBReportDataColumnInfoList>();
        m_pRows = std::make_unique<CNBReportDataRowInfoList>();
        // Lends the project, lookup and definition to the builder for this one call. The copy of
        // the filter is owned by the context and goes with it.
        CPrepareContext context;
        context.m_nUserId = userId;
        context.m_pProject = project;
        context.m_pLookup = lookup;
        context.m_pReport = report;
        if (CDefectFilter* held = FindReportFilter(project)) {
            // A filter on a field the user may not see would reveal it
            // through the counts.
            if (held->UsesHiddenField(fieldSecurity)) {
                return false;
            }
            // Works on a copy, because building the restriction tree changes the filter and this
            // one belongs to the project.
            std::unique_ptr<CFilter> copy = held->CloneFilter();
            // For a moment both pointers hold the copy. If the cast gives null, the first one
            // still owns it and deletes it when the failure leaves the block. If it succeeds, the
            // release below ends that ownership before either goes out of scope.
            context.m_pReportFilter.reset(dynamic_cast<CDefectFilter*>(copy.get()));
            if (!context.m_pReportFilter) {
                Fail();
            }
            copy.release();
            context.m_pReportFilter->BuildRestrictionTree(true);
        }
        switch (report->GetReportOn()) {
            case kOnUserAction:
                return PrepareReportOnUserAction(context);
            case kOnReportedBy:
                return PrepareReportOnReportedBy(context);
            case kOnStatusBy:
                return PrepareReportOnStatusBy(context);
            case kOnFieldByField:
                return PrepareReportOnNewDefectEventField(context);
            default:
                return true;
        }
    } catch (...) {
        // Reached for failures in the steps before the builders, as these catch their own
        // exceptions and log their own text.
        LogServerMessage(kLogError, kLogPrepare);
        return false;
    }
}

// Gives one row for each person who is not deleted and one for unknown users, with a single column
// that counts the issues.
bool CNBItemDistribReportData::PrepareReportOnUserAction(CPrepareContext& context) {
    try {
        CDistribReport& report = *context.m_pReport;
        CNBLookup* lookup = context.m_pLookup;
        const CHVDate& from = report.GetDateFrom();
        const CHVDate& thru = report.GetDateThru();
        const int32_t userField = report.GetUserAction();
        const bool foundByUser = userField == kFoundByUserAction;
        m_strRowHeadingTitle.Assign("Username");

        CNBString label;
        int32_t columnId = kFoundByUserColumnId;
        int32_t conditionField = kFieldFoundBy;
        if (foundByUser) {
            label.Assign("Found by User");
        } else if (const CNBFieldDefinition* definition =
                       lookup->FindFieldDefinitionByKey(kRecordKindDefect, userField)) {
            definition->GetLongNameText(label);
            // The key from the definition serves both as the id of the column and as the field
            // that the row condition tests.
            columnId = definition->GetFieldKey();
            conditionField = columnId;
        } else {
            // The fixed fields of an event have no definition of their own.
            lookup->GetFieldName(kRecordKindDefect, userField, label, false);
            columnId = userField;
            conditionField = userField;
        }
        lookup->ReplaceLabelMacros(label);
        AppendColumn(*m_pColumns, label.GetText(), columnId);

        // Rows stay selected one by one: a user field maps ids the lookup
        // lacks to "Unknown", and found-by and assigned users hold several.
        CRowSelector selector(context.m_nUserId, *context.m_pProject, lookup);
        auto condition = std::make_unique<CDefectItemsRestriction>();
        // The condition has no ids yet. The row function below puts one in before each selection.
        condition->SetFieldKey(conditionField);
        selector.SetRowCondition(std::move(condition));
        // For found-by the period is checked after selecting, in KeepFoundInPeriod. A date row in
        // the filter would be a test of its own beside the user test, and the date has to belong
        // to the same user's record.
        if (!foundByUser) {
            selector.AddDateCondition(DateFieldOfUserField(userField), from, thru);
        }
        CFilterScan reportScan;
        const CFilterScan* reportScanPtr =
            BeginReportScan(context.m_pReportFilter.get(), context.m_nUserId, lookup, reportScan);

        // Users and customers alike, by full name.
        std::unique_ptr<CItemToZazizList> people =
            context.m_pProject->GetUserList().CreateReferenceCopy();
        if (!people) {
            Fail();
        }
        // Sorting is done on the copy, so the project's own user list keeps its order.
        people->SetPrimarySortField(1);
        people->SetPrimarySortDirection(kSortAscending);
        people->SortWithLookup(lookup);

        auto addRow = [&](int32_t userId, const char* rowLabel) {
            auto row = MakeRow(rowLabel, 1);
            // The id has to be set before Select, which builds its restriction tree from the
            // condition as it stands at that moment.
            selector.SetItemId(userId);
            row->m_pItemList = selector.Select(reportScanPtr);
            if (foundByUser && (from.IsSet() || thru.IsSet())) {
                KeepFoundInPeriod(*row->m_pItemList, userId, from, thru);
            }
            AppendRow(*m_pRows, std::move(row));
        };
        for (ArrayIndexT i = 1; i <= people->GetCount(); ++i) {
            const auto* person = people->GetRecordAt<CUser>(i);
            if (!person || person->IsDeleted()) {
                continue;
            }
            CNBString name;
            person->GetFullName(name, lookup->GetNameFormat());
            addRow(person->GetRecordID(), name.GetText());
        }
        // Id 0 gathers the issues without a known user. This row is added even when it is empty,
        // and it goes in the next step if empty rows are hidden.
        addRow(0, "Unknown");

        CountSingleColumn(*m_pColumns, *m_pRows, report.GetHideEmptyRows());
        SortReportRows(m_pColumns.get(), m_pRows.get(), report.GetSorting());
        return true;
    } catch (...) {
        LogServerMessage(kLogError, kLogUserAction);
        return false;
    }
}

// Gives one row for each value of a chosen field and a single column with the number of issues
// found. The work falls into three steps: collect the values, select the issues for all ids
// together, then turn the lists into rows.
bool CNBItemDistribReportData::PrepareReportOnReportedBy(CPrepareContext& context) {
    try {
        CDistribReport& report = *context.m_pReport;
        CNBLookup* lookup = context.m_pLookup;
        const int32_t fieldKey = report.GetReportByField();
        const CNBFieldDefinition* definition =
            lookup->FindFieldDefinitionByKey(kRecordKindDefect, fieldKey);
        // Returns instead of throwing, so that the log names the missing field and does not get
        // the general text of the catch block as well.
        if (!definition) {
            LogServerMessage(kLogError, kLogFieldMissing);
            return false;
        }
        const int32_t owner = definition->GetEntityRID();
        if (owner != 0) {
            definition->GetLongNameText(m_strRowHeadingTitle);
        } else {
            definition->GetShortName(m_strRowHeadingTitle);
        }
        lookup->ReplaceLabelMacros(m_strRowHeadingTitle);

        const bool includeInactive =
            context.m_pProject->GetDbOptions().GetFlag(kOptShowInactiveStates);
        CNBDropdownData values;
        auto addStates = [&]() {
            const CWorkflow* workflow = lookup->GetWorkflow();
            const CStateDefinitionList* states = workflow ? workflow->GetStateList() : nullptr;
            for (int32_t i = 1; states && i <= static_cast<int32_t>(states->GetCount()); ++i) {
                const CStateDefinition* state = states->GetAt(i);
                // Deleted states give no row. Inactive ones do when the project option asks for
                // them; otherwise their issues have no row of their own here.
                if (state && !state->IsDeleted() && (includeInactive || state->IsActive())) {
                    values.InsertItemString(-1, state->GetRecordID(), &state->GetName());
                }
            }
        };
        auto addUsers = [&]() {
            lookup->FillItemDropdown(NBKindCode("user"), values, kNoSelection, false, false, -1);
        };
        const int32_t fieldId = FieldKeyFieldId(fieldKey);
        // The order of the tests matters: a lookup list wins, then states and users, and the
        // definition's own pop-up items are the last resort. An assigned-to field with owner 0 has
        // no case of its own before the user branch, so it is filled there.
        if (const int32_t code = owner == 0 ? ValueListOfField(fieldKey) : 0) {
            lookup->FillItemDropdown(code, values, kNoSelection, false, false, -1);
        } else if (owner == 0 && fieldKey == kFieldStatus) {
            addStates();
        } else if (owner == 0 && (fieldKey == kFieldAssignedTo || fieldKey == kFieldAssignedBy ||
                                  fieldKey == kFieldClosedBy)) {
            addUsers();
        } else if (owner != 0 && (fieldId == kEventFieldBy || fieldId == kEventFieldAssignTo)) {
            addUsers();
        } else if (owner != 0 && fieldId == kEventFieldResultingState) {
            addStates();
        } else {
            definition->FillPopupItemDropdown(values, false, false);
        }

        CRowSelector selector(context.m_nUserId, *context.m_pProject, lookup);
        selector.SetOnePass(m_bOnePassSelection);
        auto condition = std::make_unique<CDefectItemsRestriction>();
        condition->SetFieldKey(definition->GetFieldKey());
        selector.SetRowCondition(std::move(condition));
        selector.AddDateCondition(kFieldDateFound, report.GetDateFrom(), report.GetDateThru());
        CFilterScan reportScan;
        const CFilterScan* reportScanPtr =
            BeginReportScan(context.m_pReportFilter.get(), context.m_nUserId, lookup, reportScan);

        // The value rows, then "Unknown" (id 0) last.
        std::vector<int32_t> ids;
        std::vector<const CNBString*> labels;
        for (int32_t i = 1; i <= values.GetCount(); ++i) {
            // Entries with id 0 are skipped, because 0 is added once below for the unknown row.
            // Taking both would show the same issues twice.
            if (const int32_t id = values.GetItemId(i); id != 0) {
                ids.push_back(id);
                labels.push_back(values.GetItemTextPtr(i));
            }
        }
        // Makes the ids one longer than the labels, so the last list is the one of the unknown
        // row. With values 4 and 9 the ids are 4, 9, 0 and the labels have two entries.
        ids.push_back(0);
        std::vector<std::unique_ptr<LList>> lists =
            std::move(selector.SelectEach(ids, reportScanPtr).m_lists);
        // The label pointers refer to texts held by the dropdown data, which therefore has to live
        // until the rows are made.
        for (size_t i = 0; i < labels.size(); ++i) {
            auto row = MakeRow(labels[i] ? labels[i]->GetText() : "", 1);
            row->m_pItemList = std::move(lists[i]);
            AppendRow(*m_pRows, std::move(row));
        }
        std::unique_ptr<LList> unknown = std::move(lists.back());
        // Unlike the rows of the values, this one appears just when it has issues, whatever the
        // definition says about empty rows.
        if (unknown->GetCount() > 0) {
            auto row = MakeRow("Unknown", 1);
            row->m_pItemList = std::move(unknown);
            AppendRow(*m_pRows, std::move(row));
        }

        // Has to be added before the counting step, which sums the rows into the columns it finds.
        // The rows were already made with room for one value.
        AppendColumn(*m_pColumns, "Found", kFoundColumnId);
        CountSingleColumn(*m_pColumns, *m_pRows, report.GetHideEmptyRows());
        SortReportRows(m_pColumns.get(), m_pRows.get(), report.GetSorting());
        return true;
    } catch (...) {
        // A half-made table is not a result.
        LogServerMessage(kLogError, kLogReportedBy);
        return false;
    }
}

// Gives one row for each status and one column for each type, priority, product or component. Each
// issue is sorted to its row by status, and the tag read in the same pass says which column it
// counts in.
bool CNBItemDistribReportData::PrepareReportOnStatusBy(CPrepareContext& context) {
    try {
        CDistribReport& report = *context.m_pReport;
        CNBLookup* lookup = context.m_pLookup;
        m_strRowHeadingTitle.Assign("Status");

        static constexpr int32_t kColumnFields[] = {kFieldType, kFieldPriority, kFieldProduct,
                                                    kFieldComponent};
        // Runs parallel to the field table above: the same choice picks the field to read and the
        // list that supplies the columns.
        static constexpr int32_t kColumnLists[] = {NBKindCode("type"), NBKindCode("prio"),
                                                   NBKindCode("prod"), NBKindCode("comp")};
        const int16_t which = report.GetStatsByField();
        // Another choice gives no columns. The status rows are still made, but they hold no
        // values.
        const bool validColumnKind = which >= 1 && which <= 4;
        if (validColumnKind) {
            CNBDropdownData items;
            lookup->FillItemDropdown(kColumnLists[which - 1], items, kNoSelection, false, false,
                                     -1);
            for (int32_t i = 1; i <= items.GetCount(); ++i) {
                const CNBString* text = items.GetItemTextPtr(i);
                // The column's id is the id of the list entry. It is what an issue's value is
                // compared with further down.
                AppendColumn(*m_pColumns, text ? text->GetText() : "", items.GetItemId(i));
            }
        }
        // Taken after the last column was added, since the rows are sized by it.
        const int16_t columnCount = static_cast<int16_t>(m_pColumns->GetCount());

        CRowSelector selector(context.m_nUserId, *context.m_pProject, lookup);
        selector.SetOnePass(m_bOnePassSelection);
        auto condition = std::make_unique<CDefectItemsRestriction>();
        condition->SetFieldKey(kFieldStatus);
        selector.SetRowCondition(std::move(condition));
        selector.AddDateCondition(kFieldDateFound, report.GetDateFrom(), report.GetDateThru());
        CFilterScan reportScan;
        const CFilterScan* reportScanPtr =
            BeginReportScan(context.m_pReportFilter.get(), context.m_nUserId, lookup, reportScan);

        const CWorkflow* workflow = lookup->GetWorkflow();
        const CStateDefinitionList* states = workflow ? workflow->GetStateList() : nullptr;
        std::vector<const CStateDefinition*> rowStates;
        std::vector<int32_t> ids;
        for (int32_t s = 1; states && s <= static_cast<int32_t>(states->GetCount()); ++s) {
            const CStateDefinition* state = states->GetAt(s);
            // Inactive states are kept at this point, because issues may still be in them. Whether
            // such a row stays is decided once the counts are known.
            if (state && !state->IsDeleted()) {
                rowStates.push_back(state);
                ids.push_back(state->GetRecordID());
            }
        }
        // A row keeps the issues the definition's filter refuses; they are
        // only left out of the counts. An issue's tag is its column (1-based),
        // 0 when it counts nowhere.
        const IssueValueFn columnValue =
            validColumnKind ? PlainIdOfField(kColumnFields[which - 1]) : nullptr;
        // FindColumnById's answers from a plain array of the columns' ids, not
        // through the column records per issue.
        std::vector<std::pair<int32_t, int32_t>> columnOfId;
        for (ArrayIndexT c = 1; c <= m_pColumns->GetCount(); ++c) {
            if (const CNBReportDataColumnInfo* column = m_pColumns->GetAt(c)) {
                columnOfId.emplace_back(column->m_nId, static_cast<int32_t>(c));
            }
        }
        // With column ids 5, 8, 9 an issue of value 8 gets tag 2. If an id occurs twice, the first
        // column takes the issue, and a value without a column gives 0.
        auto columnOf = [&](const CDefect& issue) -> int32_t {
            if (reportScanPtr && !reportScanPtr->Matches(issue)) {
                return 0;
            }
            const int32_t id = columnValue(issue);
            for (const auto& [columnId, column] : columnOfId) {
                if (columnId == id) {
                    return column;
                }
            }
            return 0;
        };
        // The report scan is not passed on, so the lists also hold the issues it refuses. The tag
        // function applies it instead and gives those issues 0.
        CRowSelector::CRows selected = selector.SelectEach(
            ids, nullptr, columnValue ? CRowSelector::IssueTagFn(columnOf) : nullptr);
        // Rows of inactive states go when they count nothing.
        std::vector<bool> inactive;
        for (size_t s = 0; s < rowStates.size(); ++s) {
            const CStateDefinition* state = rowStates[s];
            auto row = MakeRow(state->GetName().GetText(), columnCount);
            row->m_pItemList = std::move(selected.m_lists[s]);
            // The test of the reader comes first: without one there are no tags, and the vector
            // must not be indexed.
            for (size_t i = 0; columnValue && i < selected.m_tags[s].size(); ++i) {
                if (const int32_t column = selected.m_tags[s][i]) {
                    // Tags count from 1 and values from 0, so tag 2 raises value 1. The subtotal
                    // grows with it and ends as the number of counted issues.
                    row->AddToValue(column - 1, 1);
                    row->m_dSubtotal += 1;
                }
            }
            // Noted by position while the rows are still in the order of the states. The removal
            // below relies on that.
            inactive.push_back(!state->IsActive());
            AppendRow(*m_pRows, std::move(row));
        }
        SumColumns(*m_pColumns, *m_pRows);

        const bool hideEmpty = report.GetHideEmptyRows();
        // Going backwards keeps position i - 1 of the flags matched to row i, because a removal
        // moves just the rows behind it. Sorting has to wait until this is done for the same
        // reason.
        for (ArrayIndexT i = m_pRows->GetCount(); i >= 1; --i) {
            CNBReportDataRowInfo* row = m_pRows->GetAt(i);
            // A row with a count stays even if its state is inactive. A row without one goes when
            // empty rows are hidden or the state is inactive. The column totals were summed
            // before, and zero rows do not change them.
            if (row && AllValuesZero(*row) && (hideEmpty || inactive[i - 1])) {
                delete row;
                m_pRows->RemoveItems(1, i);
            }
        }
        SortReportRows(m_pColumns.get(), m_pRows.get(), report.GetSorting());
        return true;
    } catch (...) {
        LogServerMessage(kLogError, kLogStatusBy);
        return false;
    }
}

// Crosses two fields: the values of one give the rows, those of the other the columns. Cells count
// issues, except that the hours field, as row or column, puts sums of hours in place of counts.
bool CNBItemDistribReportData::PrepareReportOnNewDefectEventField(CPrepareContext& context) {
    try {
        CDistribReport& report = *context.m_pReport;
        CNBLookup* lookup = context.m_pLookup;
        const CNBDbOptions& options = context.m_pProject->GetDbOptions();
        const bool includeInactive = options.GetFlag(kOptShowInactiveStates);
        const int32_t rowField = report.GetXAxisField();
        const int32_t columnField = report.GetYAxisField();

        CRowSelector selector(context.m_nUserId, *context.m_pProject, lookup);
        selector.SetOnePass(m_bOnePassSelection);
        std::unique_ptr<CFieldRestriction> condition =
            CDefectFilter().CreateRestrictionForField(rowField, lookup);
        if (condition) {
            condition->SetFieldKey(rowField);
            switch (condition->GetRestrictionKind()) {
                case kRestrictionStringRange:
                case kRestrictionItems:
                case kRestrictionBistate:
                    break;
                case kRestrictionDateRangeItems:
                    // The cast rests on the kind just tested. The condition receives the project's
                    // own hours fields, as it cannot know them from the field key.
                    static_cast<CDefectDateRangeItemsRestriction&>(*condition)
                        .SetFieldLists(options.GetActualHoursFieldsList(),
                                       options.GetEstimatedHoursFieldsList());
                    break;
                default:
                    // Contains, date, integer and decimal ranges cannot be
                    // split into rows of values.
                    Fail();
            }
        }
        // Keeps hold of the condition after giving it away, because a text range has to be changed
        // for each row. It is null when the field has no condition.
        CFieldRestriction* rowCondition = selector.SetRowCondition(std::move(condition));
        selector.AddDateCondition(kFieldDateFound, report.GetDateFrom(), report.GetDateThru());
        CFilterScan reportScan;
        const CFilterScan* reportScanPtr =
            BeginReportScan(context.m_pReportFilter.get(), context.m_nUserId, lookup, reportScan);

        CNBDropdownData columnValues;
        FillValueDropdown(columnValues, columnField, lookup, includeInactive);
        for (int32_t i = 1; i <= columnValues.GetCount(); ++i) {
            const CNBString* text = columnValues.GetItemTextPtr(i);
            AppendColumn(*m_pColumns, text ? text->GetText() : "", columnValues.GetItemId(i));
        }
        const int16_t columnCount = static_cast<int16_t>(m_pColumns->GetCount());

        CNBDropdownData rowValues;
        FillValueDropdown(rowValues, rowField, lookup, includeInactive);
        const bool hoursColumns = columnField == kFieldHours;
        const bool hoursRows = rowField == kFieldHours;
        // Gives null for a missing condition as well as for one of another kind, and both then
        // take the path by ids.
        auto* range = dynamic_cast<CStringRangeRestriction*>(rowCondition);
        std::vector<std::unique_ptr<LList>> lists;
        if (!range) {
            std::vector<int32_t> ids;
            for (int32_t r = 1; r <= rowValues.GetCount(); ++r) {
                // Every value is taken, including one with id 0, so that list r - 1 belongs to
                // value r in the loop below.
                ids.push_back(rowValues.GetItemId(r));
            }
            lists = std::move(selector.SelectEach(ids, nullptr).m_lists);
        }
        for (int32_t r = 1; r <= rowValues.GetCount(); ++r) {
            const CNBString* text = rowValues.GetItemTextPtr(r);
            const CNBString label(text ? text->GetText() : "");
            auto row = MakeRow(label.GetText(), columnCount);
            if (range) {
                // Equal ends narrow the range to the row's own text. It must be set before the
                // selection that follows, which reads it.
                range->SetRange(label, label);
                row->m_pItemList = selector.Select(nullptr);
            } else {
                row->m_pItemList = std::move(lists[r - 1]);
            }
            const LList& issues = *row->m_pItemList;
            for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
                const CDefect* issue = IssueAt(issues, i);
                // Issues that the definition's filter refuses stay in the row's list and are just
                // left out of the figures, as in the status table.
                if (!issue || (reportScanPtr && !reportScanPtr->Matches(*issue))) {
                    continue;
                }
                if (hoursColumns) {
                    if (!issue->IsClosed()) {
                        continue;
                    }
                    const CIssueHours hours = HoursOf(*issue, options, lookup);
                    // Both sums must be known, or the issue adds nothing. An issue with 12 actual
                    // and 10 estimated hours adds 12 to the first column and 10 to the second.
                    if (hours.m_dActual > -1 && hours.m_dEstimated > -1 && columnCount >= 2) {
                        row->AddToValue(0, hours.m_dActual);
                        row->AddToValue(1, hours.m_dEstimated);
                    }
                    continue;
                }
                ForEachFieldValueColumn(
                    *issue, columnField, *m_pColumns, lookup,
                    [&](int32_t column, int32_t valueKind) {
                        // The first two rows of the hours field hold hours, not counts. The four
                        // kinds named here go on counting issues even in those rows.
                        const bool byHours = hoursRows && r <= 2 && valueKind != kKindText &&
                                             valueKind != kKindCheckBox &&
                                             valueKind != kKindIdArray &&
                                             valueKind != kKindCustomColumn;
                        if (!byHours) {
                            row->AddToValue(column, 1);
                            // Grows once per column reported, so an issue that has values in two
                            // columns adds 2 to the subtotal.
                            row->m_dSubtotal += 1;
                            return;
                        }
                        // Under a status column, hours are taken from closed issues alone, as with
                        // the hours columns above.
                        if (valueKind == kKindStatusColumn && !issue->IsClosed()) {
                            return;
                        }
                        const CIssueHours hours = HoursOf(*issue, options, lookup);
                        // Row 1 holds the actual and row 2 the estimated hours. A value of -1
                        // means that the project has no such field list and is not added.
                        const double value = r == 1 ? hours.m_dActual : hours.m_dEstimated;
                        if (value > -1) {
                            row->AddToValue(column, value);
                            row->m_dSubtotal += value;
                        }
                    });
            }
            if (hoursColumns) {
                // Shows the difference in place of a sum: 12 actual and 10 estimated hours give 2,
                // and a negative figure means less time was used than estimated.
                row->m_dSubtotal = row->GetValue(0) - row->GetValue(1);
            }
            AppendRow(*m_pRows, std::move(row));
        }

        if (hoursRows) {
            // Takes the two hours rows by position, so this has to happen before empty rows are
            // removed and the rows are sorted.
            const CNBReportDataRowInfo* actual = m_pRows->GetAt(1);
            const CNBReportDataRowInfo* estimated = m_pRows->GetAt(2);
            for (ArrayIndexT c = 1; c <= m_pColumns->GetCount(); ++c) {
                const int32_t index = static_cast<int32_t>(c - 1);
                // The column's total is actual less estimated hours: 30 in the first row and 25 in
                // the second give 5. A missing row counts as 0.
                m_pColumns->GetAt(c)->m_dTotal = (actual ? actual->GetValue(index) : 0) -
                                                 (estimated ? estimated->GetValue(index) : 0);
            }
        } else {
            SumColumns(*m_pColumns, *m_pRows);
        }
        if (report.GetHideEmptyRows()) {
            RemoveRows(*m_pRows,
                       [](const CNBReportDataRowInfo& row) { return row.m_dSubtotal == 0; });
        }
        // Comes last, because the steps before it find rows by their position.
        SortReportRows(m_pColumns.get(), m_pRows.get(), report.GetSorting());
        return true;
    } catch (...) {
        LogServerMessage(kLogError, kLogEventField);
        return false;
    }
}
