/*
 * Counts a project's issues per day, week or month into a table of states, field values, age
 * buckets or hours, and writes that table as XML or HTML or passes it through a request buffer.
 * PrepareReportData settles the date range, makes one row per period, collects the issues that
 * pass the selection and gives them in a TrendContext to one counting function per report kind.
 * Each of these appends its columns, sizes the row values to match, and only then counts. Rows and
 * columns stay in m_pRows and m_pColumns for the writers, so preparing or reading a buffer comes
 * first.
 */
#include "model/reports/data/trend_report_data.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/data/report_project.h"
#include "model/reports/report.h"
#include "model/users/system.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

constexpr const char* kPrepareFailedText =
    "Exception encountered in Trend report PrepareReportData";
// The month number is added to this base to get the label id, so month 3 reads label 20203.
constexpr int32_t kMonthLabelBase = 20200;
constexpr int32_t kTrendFieldStatus = 6;
constexpr int32_t kFieldActualHours = 19;
constexpr int32_t kFieldEstimatedHours = 31;
constexpr int32_t kFieldAge = 89;
// Upper limit on the age columns, however many entries the dropdown for the age field returns.
constexpr int32_t kAgeBucketCount = 7;
// The value kinds kind 2 tells apart.
constexpr int32_t kValueKindCheckBox = 5;
constexpr int32_t kValueKindStatusColumn = 16;
constexpr int32_t kValueKindIdArray = 42;
constexpr int32_t kValueKindCustomColumn = 43;
// The requesting user's own test configuration.
constexpr int32_t kOwnTestConfigId = -3;

// Raised inside the preparation for the failures the log line reports.
struct TrendPrepareError {};

// Period indexes relative to the report's start; -1 for an unset date.
class TrendPeriods {
public:
    TrendPeriods(const CHVDate& start, int16_t units) : m_start(start), m_nUnits(units) {}

    // Callers have to test for a result below zero, not for -1 alone: day periods return the plain
    // day difference, and a month earlier in the start's own year gives its own negative number,
    // such as -2 for January against a March start.
    int32_t IndexOf(const CHVDate& date) const {
        if (!date.IsSet()) {
            return -1;
        }
        if (m_nUnits == kTrendPeriodMonth) {
            const int32_t years = date.GetYear() - m_start.GetYear();
            if (years < 0) {
                return -1;
            }
            // Only year and month count here, the day plays no part. With a start in November
            // 2025, a date in February 2026 gives 12 * 1 + 2 - 11 = 3.
            return 12 * years + date.GetMonth() - m_start.GetMonth();
        }
        if (!m_start.IsSet()) {
            return -1;
        }
        const int32_t days = date.GetDayNumber() - m_start.GetDayNumber();
        if (m_nUnits == kTrendPeriodWeek) {
            // Integer division rounds towards zero, so without the test a date three days before
            // the start would give -3 / 7 = 0 and land in the first week.
            return days < 0 ? -1 : days / 7;
        }
        return days;
    }

    // The start of period n; unset past the calendar's end.
    CHVDate StartOf(int32_t n) const {
        // Each period is worked out from the report's start and not from the period before it, so
        // StartOf can be called for any n in any order.
        CHVDate date = m_start;
        if (m_nUnits == kTrendPeriodMonth) {
            date.AddMonths(n);
        } else if (m_nUnits == kTrendPeriodWeek) {
            date.AddWeeks(n);
        } else {
            date.AddDays(n);
        }
        return date;
    }

private:
    CHVDate m_start;
    int16_t m_nUnits;
};

// Everything one preparation works with.
struct TrendContext {
    // The references point at locals and members of the running PrepareReportData call, so a
    // context must not be kept beyond it. Rows and columns are reached by 0-based numbers in the
    // counting code, while the lists themselves count from 1.
    CTrendReport& report;
    CNBReportProject& project;
    CNBLookup& lookup;
    const TrendPeriods& periods;
    const std::vector<const CDefect*>& issues;
    CNBReportDataColumnInfoList& columns;
    CNBReportDataRowInfoList& rows;
    bool includeInactive;

    int32_t RowCount() const { return static_cast<int32_t>(rows.GetCount()); }
    // 0-based row of a period index; -1 outside the rows.
    int32_t RowOf(int32_t index) const { return index >= 0 && index < RowCount() ? index : -1; }
    CNBReportDataRowInfo& Row(int32_t zeroBased) const { return *rows.GetAt(zeroBased + 1); }
};

void AppendTrendColumn(CNBReportDataColumnInfoList& columns, const char* label, int32_t id) {
    if (!columns.Append(std::make_unique<CNBReportDataColumnInfo>(label, id))) {
        throw TrendPrepareError{};
    }
}

// Gives each row one value slot per column. It has to run after the last column is appended and
// before the first count, as the slot count is taken from the column list at this moment.
void SizeRowValues(const TrendContext& ctx) {
    const auto count = static_cast<int16_t>(ctx.columns.GetCount());
    for (int32_t r = 0; r < ctx.RowCount(); ++r) {
        ctx.Row(r).SetValueCount(count);
    }
}

// Columns before firstColumn (0-based) keep the total they have, which lets the state report set
// its open-at-start total by its own rule.
void SumColumnTotals(const TrendContext& ctx, int32_t firstColumn) {
    for (int32_t c = firstColumn; c < static_cast<int32_t>(ctx.columns.GetCount()); ++c) {
        double total = 0;
        for (int32_t r = 0; r < ctx.RowCount(); ++r) {
            total += ctx.Row(r).GetValue(c);
        }
        ctx.columns.GetAt(c + 1)->m_dTotal = total;
    }
}

// Adds to the cell and to the row's subtotal together. Amounts that must stay out of the subtotal
// go through AddToValue directly instead, as the open-at-start and hours counts do.
void Count(const TrendContext& ctx, int32_t row, int32_t column, double amount) {
    CNBReportDataRowInfo& info = ctx.Row(row);
    info.AddToValue(column, amount);
    info.m_dSubtotal += amount;
}

// ---------------------------------------------------------------- kind 1

// The closes and reopens of an issue's live top-level events, walked from
// the open condition.
struct OpenSpans {
    // The two lists alternate: reopens[i] follows closes[i], and closes is either as long as
    // reopens or one longer. IsOpenOn depends on this pairing.
    std::vector<CHVDate> closes;
    std::vector<CHVDate> reopens;

    bool WasReopened() const { return !reopens.empty(); }

    // A change takes effect the day after it happens. With a close on January 5 and a reopen on
    // January 10, the issue is open on the 5th, closed from the 6th through the 10th and open
    // again from the 11th. The first close that the day does not lie after decides, so the dates
    // are expected in ascending order.
    bool IsOpenOn(const CHVDate& day) const {
        for (size_t i = 0; i < closes.size(); ++i) {
            if (!day.IsLaterDay(closes[i])) {
                return true;
            }
            if (i >= reopens.size() || !day.IsLaterDay(reopens[i])) {
                return false;
            }
        }
        return true;
    }
};

OpenSpans CollectOpenSpans(const CDefect& issue, const CWorkflow& workflow) {
    OpenSpans spans;
    // An issue counts as open before its first event, so the first entry recorded is always a
    // close.
    bool open = true;
    for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
        const CDefectEvent* event = issue.GetEvent(i);
        if (!event || event->IsDeleted() || !event->IsTopLevel()) {
            continue;
        }
        const CStateDefinition* state =
            workflow.GetStateList()->FindState(event->GetResultingState());
        if (!state || state->IsDeleted()) {
            continue;
        }
        // Only a change of condition is recorded. A second closing event on a closed issue adds
        // nothing, and a state whose attribute is neither open nor closed leaves the condition as
        // it was; this keeps the two lists paired.
        if (open && state->GetStateAttribute() == kStateAttributeClosed) {
            spans.closes.push_back(event->GetDate());
            open = false;
        } else if (!open && state->GetStateAttribute() == kStateAttributeOpen) {
            spans.reopens.push_back(event->GetDate());
            open = true;
        }
    }
    return spans;
}

void CountOpenAtStart(const TrendContext& ctx, const CDefect& issue, const CWorkflow& workflow) {
    CHVDate found;
    issue.GetDateFound(found);
    CHVDate closed;
    // The far-off date stands for "not closed": its index lies beyond the rows, so the count below
    // runs through the last row.
    closed.SetMaxDate();
    issue.GetClosedDate(closed);
    const int32_t f = ctx.periods.IndexOf(found);
    const int32_t c = ctx.periods.IndexOf(closed);
    // A close before the first period means the issue was not open at the start of any row.
    if (c < 0) {
        return;
    }
    // Rows are 1-based here. An issue is open at the start of a period only if it was found in an
    // earlier one, so counting begins with the row after the found period and still includes the
    // closing period, which began with the issue open. Found in period 0 and closed in period 2
    // gives rows 2 to 3; found and closed in the same period gives none. An issue found before the
    // start, or with no found date, begins at row 1.
    const int32_t first = f < 0 ? 1 : f + 2;
    const int32_t last = c + 1 < ctx.RowCount() ? c + 1 : ctx.RowCount();
    OpenSpans spans;
    // Without this option the spans stay empty, WasReopened is false, and the issue counts as open
    // all the way from its found date to its closed date.
    if (ctx.report.GetIncludeAllStates()) {
        spans = CollectOpenSpans(issue, workflow);
    }
    for (int32_t row = first; row <= last; ++row) {
        CNBReportDataRowInfo& info = ctx.Row(row - 1);
        // The period start, not the label: monthly labels do not read back as dates.
        if (spans.WasReopened() && !spans.IsOpenOn(info.m_date)) {
            continue;
        }
        // Added past Count on purpose of the subtotal: the row's subtotal holds what happened in
        // the period, not the issues carried into it.
        info.AddToValue(0, 1);
    }
}

void CountStateEvent(const TrendContext& ctx,
                     const std::unordered_map<int32_t, int32_t>& stateColumns,
                     const CHVEvent& event) {
    const int32_t index = ctx.periods.IndexOf(event.GetDate());
    if (index <= 0 || ctx.RowOf(index) < 0) {
        return;
    }
    // A state without a column, because it is deleted or is inactive while inactive states are not
    // shown, is passed over.
    const auto column = stateColumns.find(event.GetResultingState());
    if (column != stateColumns.end()) {
        Count(ctx, index, column->second, 1);
    }
}

void PrepareByState(const TrendContext& ctx) {
    const CWorkflow* workflow = ctx.lookup.GetWorkflow();
    if (!workflow || !workflow->GetStateList()) {
        throw TrendPrepareError{};
    }
    const bool openAtStart = ctx.report.GetIncludeOpenAtStart();
    if (openAtStart) {
        // This column has to be appended first: CountOpenAtStart writes to value 0, and the totals
        // below treat column 0 apart.
        AppendTrendColumn(ctx.columns, "Open at Start", kTrendOpenAtStartColumnId);
    }
    CNBString openText;
    CNBFieldValue openValue;
    openValue.m_nValue = 2;
    ctx.lookup.GetItemText(openText, openValue, 12, false);

    // The state columns by state id; the open-at-start column never matches.
    std::unordered_map<int32_t, int32_t> stateColumns;
    const CStateDefinitionList& states = *workflow->GetStateList();
    for (int32_t i = 1; i <= static_cast<int32_t>(states.GetCount()); ++i) {
        const CStateDefinition* state = states.GetAt(i);
        if (!state || state->IsDeleted() || !(ctx.includeInactive || state->IsActive())) {
            continue;
        }
        // The state whose name equals the looked-up text is headed "Found". Only the label
        // changes; the column is still matched by state id.
        const bool isOpen = state->GetName() == openText;
        // The count is read before the append, so it is the 0-based number the new column is about
        // to get. Swapping the two statements would shift every state by one column.
        stateColumns.emplace(state->GetRecordID(), static_cast<int32_t>(ctx.columns.GetCount()));
        AppendTrendColumn(ctx.columns, isOpen ? "Found" : state->GetName().GetText(),
                          state->GetRecordID());
    }
    SizeRowValues(ctx);

    const CEventDefinitionList* definitions = workflow->GetEventList();
    for (const CDefect* issue : ctx.issues) {
        if (openAtStart) {
            CountOpenAtStart(ctx, *issue, *workflow);
        }
        CHVDate found;
        issue->GetDateFound(found);
        const int32_t foundRow = ctx.RowOf(ctx.periods.IndexOf(found));
        // Finding an issue is not an event, so it is counted separately, under the issue's initial
        // state in the period of its found date.
        const auto initial = stateColumns.find(issue->GetInitialState());
        if (foundRow >= 0 && initial != stateColumns.end()) {
            Count(ctx, foundRow, initial->second, 1);
        }
        if (ctx.report.GetIncludeAllStates()) {
            // Each live event counts here, so an issue that enters the same state three times adds
            // three. The branch below instead takes one event per event definition.
            for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
                const CDefectEvent* event = issue->GetEvent(e);
                if (event && !event->IsDeleted()) {
                    CountStateEvent(ctx, stateColumns, *event);
                }
            }
            continue;
        }
        if (!definitions) {
            continue;
        }
        for (int32_t d = 1; d <= static_cast<int32_t>(definitions->GetCount()); ++d) {
            const CEventDefinition* definition = definitions->GetAt(d);
            if (!definition || definition->IsDeleted() || !definition->IsActive()) {
                continue;
            }
            // The last live event in list order wins. An issue assigned in periods 1 and 3 and
            // closed in period 4 adds one for the assignment in period 3 and one for the close in
            // period 4.
            const CDefectEvent* last = nullptr;
            for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
                const CDefectEvent* event = issue->GetEvent(e);
                if (event && !event->IsDeleted() &&
                    event->GetEventDefinitionID() == definition->GetRecordID()) {
                    last = event;
                }
            }
            if (last) {
                CountStateEvent(ctx, stateColumns, *last);
            }
        }
    }

    SumColumnTotals(ctx, openAtStart ? 1 : 0);
    if (openAtStart && ctx.RowCount() > 0) {
        // Adding up the rows would count an issue again for each period it stays open, so the
        // total is the change from first to last row: 4 open at first and 9 at last gives 5, and a
        // shrinking number gives a negative total. The row test above keeps Row from being asked
        // for a row that does not exist.
        ctx.columns.GetAt(1)->m_dTotal =
            ctx.Row(ctx.RowCount() - 1).GetValue(0) - ctx.Row(0).GetValue(0);
    }
}

// ---------------------------------------------------------------- kind 2

void CountFieldValue(const TrendContext& ctx, int32_t row, const CDefect& issue, int32_t field) {
    // The callback can run several times for one issue when the field holds a list of ids. The
    // row's subtotal then counts values and may exceed the number of issues placed in the row.
    ForEachFieldValueColumn(issue, field, ctx.columns, &ctx.lookup,
                            [&](int32_t column, int32_t) { Count(ctx, row, column, 1); });
}

void PrepareByFieldValue(const TrendContext& ctx) {
    const int32_t field = ctx.report.GetSecondField();
    CNBDropdownData values;
    CNBReportData::FillValueDropdown(values, field, &ctx.lookup, ctx.includeInactive);
    for (int32_t i = 1; i <= values.GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        values.GetItem(i, &id, &text);
        AppendTrendColumn(ctx.columns, text.GetText(), id);
    }
    // A field that offers no values still gets one blank column, so the table never goes without a
    // column.
    if (ctx.columns.GetCount() == 0) {
        AppendTrendColumn(ctx.columns, "", 0);
    }
    SizeRowValues(ctx);

    std::vector<std::vector<const CDefect*>> placed(static_cast<size_t>(ctx.RowCount()));
    const int32_t state = ctx.report.GetDefiningState();
    for (const CDefect* issue : ctx.issues) {
        CHVDate entered;
        // An issue that never entered the defining state has no period to belong to and is left
        // out.
        if (!issue->GetStateEntryDate(entered, state)) {
            continue;
        }
        const int32_t row = ctx.RowOf(ctx.periods.IndexOf(entered));
        if (row >= 0) {
            placed[static_cast<size_t>(row)].push_back(issue);
        }
    }
    for (int32_t row = 0; row < ctx.RowCount(); ++row) {
        for (const CDefect* issue : placed[static_cast<size_t>(row)]) {
            CountFieldValue(ctx, row, *issue, field);
        }
    }
    // The other kinds total their columns regardless; here the column totals are filled only when
    // the report asks for them.
    if (ctx.report.GetIncludeTotals()) {
        SumColumnTotals(ctx, 0);
    }
}

// ---------------------------------------------------------------- kind 3

void PrepareByAge(const TrendContext& ctx) {
    CNBDropdownData buckets;
    CNBReportData::FillValueDropdown(buckets, kFieldAge, &ctx.lookup, ctx.includeInactive);
    for (int32_t i = 1; i <= buckets.GetCount() && i <= kAgeBucketCount; ++i) {
        int32_t id = 0;
        CNBString text;
        buckets.GetItem(i, &id, &text);
        AppendTrendColumn(ctx.columns, text.GetText(), id);
    }
    SizeRowValues(ctx);

    CHVDate minDate;
    minDate.SetMinDate();
    const int32_t rowCount = ctx.RowCount();
    for (const CDefect* issue : ctx.issues) {
        CHVDate found;
        issue->GetDateFound(found);
        CHVDate closed;
        issue->GetClosedDate(closed);
        const int32_t f = ctx.periods.IndexOf(found);
        // Age is measured at period starts after the found period. An issue found in the last
        // period or later has none left: with 5 rows, index 4 would have to begin at row 6.
        if (f >= rowCount - 1) {
            continue;
        }
        // The same 1-based range as in CountOpenAtStart: from the row after the found period
        // through the closing period. Only the closed date ends it; reopenings in between are not
        // looked at.
        const int32_t first = f < 0 ? 1 : f + 2;
        int32_t last = rowCount;
        if (closed.IsSet()) {
            // A close before the start ends the count there, though its
            // index reads as the -1 of an open issue.
            const int32_t c = ctx.periods.IndexOf(closed);
            if (c < 0) {
                continue;
            }
            last = c < rowCount ? c + 1 : rowCount;
        }
        for (int32_t row = first; row <= last; ++row) {
            // The age is taken afresh at each row's start date, so one issue moves through the
            // buckets from row to row and adds one to each row it is open in. A bucket of 0 or
            // below, or one without a column, adds nothing.
            const int32_t bucket = issue->GetOpenAgeBucket(minDate, ctx.Row(row - 1).m_date);
            const ArrayIndexT column = bucket > 0 ? ctx.columns.FindColumnById(bucket) : 0;
            if (column > 0) {
                Count(ctx, row - 1, static_cast<int32_t>(column) - 1, 1);
            }
        }
    }
    SumColumnTotals(ctx, 0);
}

// ---------------------------------------------------------------- kind 4

void PrepareByHours(const TrendContext& ctx) {
    AppendTrendColumn(ctx.columns, "Actual Hours", kFieldActualHours);
    AppendTrendColumn(ctx.columns, "Estimated Hours", kFieldEstimatedHours);
    SizeRowValues(ctx);

    const CNBDbOptions& options = ctx.project.GetDbOptions();
    const CAdvDynamicArray* actualFields = options.GetActualHoursFieldsList();
    const CAdvDynamicArray* estimatedFields = options.GetEstimatedHoursFieldsList();
    for (const CDefect* issue : ctx.issues) {
        if (!issue->IsClosed()) {
            continue;
        }
        CHVDate closed;
        issue->GetClosedDate(closed);
        const int32_t row = ctx.RowOf(ctx.periods.IndexOf(closed));
        if (row < 0) {
            continue;
        }
        // A missing field list gives -1, which fails the test below, so with either list absent no
        // issue is counted. Both sums have to be above -1 for an issue to add to either column,
        // which keeps the two columns comparable; a sum of 0 still passes.
        const double actual = actualFields ? issue->SumFieldValues(*actualFields, &ctx.lookup) : -1;
        const double estimated =
            estimatedFields ? issue->SumFieldValues(*estimatedFields, &ctx.lookup) : -1;
        if (actual > -1 && estimated > -1) {
            CNBReportDataRowInfo& info = ctx.Row(row);
            info.AddToValue(0, actual);
            info.AddToValue(1, estimated);
            // The subtotal is the overrun and not the sum of both columns, which is why Count is
            // not used: 12 actual against 10 estimated hours adds 2, and finishing under the
            // estimate adds a negative amount.
            info.m_dSubtotal += actual - estimated;
        }
    }
    SumColumnTotals(ctx, 0);
}

// ---------------------------------------------------------------- dates and rows

// The found date of the live issue entered first, moved to the start of its
// week or month for those periods; unset when no issue has an entry date.
CHVDate ComputeStartDate(CNBReportProject& project, int16_t units) {
    // This walks the project's whole issue list and not the report's selection, so the computed
    // start does not move with the filter or the requesting user.
    const CDefectList& issues = project.GetDefectList();
    const CDefect* earliest = nullptr;
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        const auto* issue = static_cast<const CDefect*>(issues.GetItemAt(i));
        if (!issue || issue->IsDeleted() || !issue->GetDateEntered().IsSet()) {
            continue;
        }
        if (!earliest || issue->GetDateEntered().IsEarlier(earliest->GetDateEntered())) {
            earliest = issue;
        }
    }
    CHVDate start;
    if (!earliest) {
        return start;
    }
    // The entry date picks the issue, but its found date gives the start. That date can be unset
    // too, and the caller tests for it.
    earliest->GetDateFound(start);
    if (units == kTrendPeriodWeek) {
        start.SetToStartOfWeek();
    } else if (units == kTrendPeriodMonth) {
        start.SetToStartOfMonth();
    }
    return start;
}

void MakeRows(CNBReportDataRowInfoList& rows, const TrendPeriods& periods, const CHVDate& end,
              int16_t units, CNBLookup& lookup) {
    // The limit ends the loop for very long ranges, at kTrendMaxRowsBeforeStop + 1 rows. Issues
    // dated after the last row made are then dropped by RowOf.
    for (int32_t n = 0; n <= kTrendMaxRowsBeforeStop; ++n) {
        const CHVDate periodStart = periods.StartOf(n);
        // A period that starts on the end date still gets its row: weekly rows from January 1
        // through January 15 are those of the 1st, 8th and 15th.
        if (!periodStart.IsSet() || periodStart.IsLaterDay(end)) {
            break;
        }
        auto row = std::make_unique<CNBReportDataRowInfo>();
        if (units == kTrendPeriodMonth) {
            row->m_strLabel.Format(1024, "%s %d",
                                   lookup.GetLabelText(kMonthLabelBase + periodStart.GetMonth()),
                                   periodStart.GetYear());
        } else {
            CHVDateTime(periodStart).FormatDate(row->m_strLabel);
        }
        // The counting code measures open spans and ages against this date, so it has to be the
        // same start the period index was built on.
        row->m_date = periodStart;
        if (!rows.Append(std::move(row))) {
            throw TrendPrepareError{};
        }
    }
}

}  // namespace

// Finds the columns an issue's field value belongs to and calls onColumn for each with the 0-based
// column number and the value's kind. Text kinds are matched by column label, the others by column
// id, and a check box by position. A value that has no column causes no call.
void ForEachFieldValueColumn(const CDefect& issue, int32_t field,
                             const CNBReportDataColumnInfoList& columns, CNBLookup* lookup,
                             const std::function<void(int32_t, int32_t)>& onColumn) {
    CNBFieldValue value;
    int32_t valueKind = 0;
    if (!issue.GetFieldValue(field, value, valueKind, lookup)) {
        return;
    }
    // The find calls return 1-based positions, with 0 for no match. The upper bound matters for
    // the check box, which names position 1 without a search and may meet an empty column list.
    auto countAt = [&](ArrayIndexT position) {
        if (position > 0 && position <= columns.GetCount()) {
            onColumn(static_cast<int32_t>(position) - 1, valueKind);
        }
    };
    switch (valueKind) {
        case kValueKindText:
            countAt(columns.FindColumnByLabel(value.m_strText.GetText()));
            break;
        case kValueKindCheckBox:
            // A ticked box counts in the first column; an unticked one counts nowhere.
            if (value.m_nValue != 0) {
                countAt(1);
            }
            break;
        case kValueKindStatusColumn:
            countAt(columns.FindColumnById(value.m_nValue));
            break;
        case kValueKindIdArray:
            // The cast gives null for an absent or differently typed object, and the value is then
            // skipped. Each id in the list is looked up for itself, so one issue can reach several
            // columns.
            if (const auto* ids = dynamic_cast<const CNBIdListValue*>(value.m_pObject.get())) {
                for (ArrayIndexT i = 1; i <= ids->m_ids.GetCount(); ++i) {
                    countAt(columns.FindColumnById(ids->m_ids.GetValue(i)));
                }
            }
            break;
        case kValueKindCustomColumn: {
            CNBString text;
            // These columns are matched by the value's text form, so their labels have to be the
            // same text that GetFieldValueAsString produces.
            if (issue.GetFieldValueAsString(field, text, lookup)) {
                countAt(columns.FindColumnByLabel(text.GetText()));
            }
            break;
        }
        case kItemKindSystem:
            // A stored -1 is looked up under the column id -3; other ids are looked up unchanged.
            countAt(
                columns.FindColumnById(value.m_nValue == -1 ? kOwnTestConfigId : value.m_nValue));
            break;
        default:
            countAt(columns.FindColumnById(value.m_nValue));
            break;
    }
}

CNBItemTrendReportData::~CNBItemTrendReportData() = default;

// The kind is tested before the cast, so the result is null both without a report and with a
// report of another kind. Callers have to test for that.
CTrendReport* CNBItemTrendReportData::GetTrendReport() const {
    return m_pReport && m_pReport->GetReportKind() == kReportKindTrend
               ? static_cast<CTrendReport*>(m_pReport)
               : nullptr;
}

// Tells whether the user may see the report: false as soon as a field its columns or its filter
// rest on is hidden. Without a field security list or a trend report there is nothing to test and
// the answer is true. PrepareReportData tests only the filter's fields, so the check of the
// reported fields has to be made here.
bool CNBItemTrendReportData::CheckFieldSecurity(CFieldSecurityList* fieldSecurity,
                                                CNBLookup* lookup) {
    const CTrendReport* report = GetTrendReport();
    if (!fieldSecurity || !report) {
        return true;
    }
    switch (report->GetReportOn()) {
        case kTrendByState:
        case kTrendByAge:
            if (fieldSecurity->IsFieldHidden(kTrendFieldStatus)) {
                return false;
            }
            break;
        case kTrendByFieldValue:
            if (fieldSecurity->IsFieldHidden(kTrendFieldStatus) ||
                fieldSecurity->IsFieldHidden(report->GetSecondField())) {
                return false;
            }
            break;
        case kTrendByHours:
            if (fieldSecurity->IsFieldHidden(kFieldEstimatedHours) ||
                fieldSecurity->IsFieldHidden(kFieldActualHours)) {
                return false;
            }
            break;
        default:
            break;
    }
    return !FilterUsesHiddenField(report->GetFilterId(), fieldSecurity, lookup);
}

bool CNBItemTrendReportData::PrepareReportData(int32_t userId, CNBReportProject* project,
                                               CNBLookup* lookup, CFieldSecurityList* fieldSecurity,
                                               CDisplaySettings*) {
    // Failures up to the try block return false without a log line; those inside it are logged as
    // well.
    CTrendReport* report = GetTrendReport();
    if (!report || !project || !lookup) {
        return false;
    }
    // The counts would show what a hidden field holds.
    if (const CDefectFilter* filter =
            project->GetFilterList().FindDefectFilter(report->GetFilterId());
        filter && fieldSecurity && filter->UsesHiddenField(fieldSecurity)) {
        return false;
    }
    try {
        const bool includeInactive = project->GetDbOptions().GetFlag(kOptShowInactiveStates);
        const int16_t units = report->GetPeriodUnits();
        if (units < kTrendPeriodDay || units > kTrendPeriodMonth) {
            throw TrendPrepareError{};
        }
        // Both tables are replaced before anything is counted, so a second run does not add to the
        // first. A run that fails later can leave them partly filled, so they count only when the
        // function returns true.
        m_pRows = std::make_unique<CNBReportDataRowInfoList>();
        m_pColumns = std::make_unique<CNBReportDataColumnInfoList>();

        CNBReportIssueSelection selection;
        if (!selection.Prepare(userId, *project, lookup, report->GetFilterId())) {
            throw TrendPrepareError{};
        }

        CHVDate start = report->GetDateFrom();
        if (!start.IsSet()) {
            start = ComputeStartDate(*project, units);
        }
        CHVDate end = report->GetDateThru();
        if (!end.IsSet()) {
            // A preset m_today takes the place of the system date, which gives an open-ended
            // report a fixed end.
            end = m_today;
            if (!end.IsSet()) {
                end.SetToday();
            }
        }
        // An end on the same day as the start is accepted and gives a single row.
        if (!start.IsSet() || !end.IsSet() || end.IsEarlierDay(start)) {
            throw TrendPrepareError{};
        }

        const TrendPeriods periods(start, units);
        MakeRows(*m_pRows, periods, end, units, *lookup);

        // The pointers are borrowed from the project's defect list and are used only during this
        // call, while the caller holds the cache's read lock.
        std::vector<const CDefect*> issues;
        selection.ForEachPassing(project->GetDefectList(),
                                 [&issues](const CDefect& issue) { issues.push_back(&issue); });

        const TrendContext ctx{*report, *project,    *lookup,  periods,
                               issues,  *m_pColumns, *m_pRows, includeInactive};
        switch (report->GetReportOn()) {
            case kTrendByState:
                PrepareByState(ctx);
                break;
            case kTrendByFieldValue:
                PrepareByFieldValue(ctx);
                break;
            case kTrendByAge:
                PrepareByAge(ctx);
                break;
            case kTrendByHours:
                PrepareByHours(ctx);
                break;
            default:
                break;
        }
        return true;
    } catch (...) {
        LogServerMessage(kLogError, kPrepareFailedText);
        return false;
    }
}

void CNBItemTrendReportData::WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder,
                                      CNBLookup* lookup, CFieldSecurityList*,
                                      CNBReportProject* project, int32_t) {
    CTrendReport* report = GetTrendReport();
    if (!file || !report) {
        return;
    }
    WriteXMLHeader(file, schemaFolder);
    WriteName(file, report->GetName());
    WriteTitle(file, report->GetTitle());
    const bool hideEmpty = report->GetHideEmptyColumns();
    // The same hideEmpty value goes to the table and to the charts, so both leave out columns by
    // the same rule.
    WriteTabularReportBody(file, m_pColumns.get(), m_pRows.get(), report->GetIncludeTotals(),
                           hideEmpty);
    WriteCharts(file, m_pColumns.get(), m_pRows.get(), hideEmpty);
    WriteUser(file, user);
    WriteDate(file);
    // These are the dates stored in the report, not the start and end worked out in
    // PrepareReportData, so a date left open there is passed on unset.
    WriteReportPeriod(file, lookup, report->GetDateFrom(), report->GetDateThru());
    if (report->GetFilterId() != 0 && project) {
        if (const CDefectFilter* filter =
                project->GetFilterList().FindDefectFilter(report->GetFilterId())) {
            WriteEscapedElement(file, "filter", filter->GetName());
        }
    }
    m_strScratch.Format(32, "%d", report->GetRecordsPerPage());
    WriteEscapedElement(file, "rows_per_page", m_strScratch);
    WriteRootEnd(file);
}

void CNBItemTrendReportData::WriteHTML(CNBFile* file, CNBLookup*, CHVLookup*, void*) {
    if (!file) {
        return;
    }
    const CTrendReport* report = GetTrendReport();
    WriteHTMLFrameStart(file, "Untitled Trend Report");
    // The tables can be written without a trend report to ask; the totals are then left out.
    WriteTabularHTMLBody(file, m_pColumns.get(), m_pRows.get(),
                         report && report->GetIncludeTotals());
    WriteHTMLFrameEnd(file);
}

// The base part goes first and the tables follow, the order ReadFromReqBuffer depends on. A
// failure in the base part stops the write before the tables.
bool CNBItemTrendReportData::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return CNBReportData::WriteToReqBuffer(buffer) &&
           WriteReportTables(buffer, m_pColumns.get(), m_pRows.get());
}

bool CNBItemTrendReportData::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // The old tables are dropped before reading, so a failed read cannot leave them beside a new
    // report.
    m_pColumns.reset();
    m_pRows.reset();
    if (!CNBReportData::ReadFromReqBuffer(buffer)) {
        return false;
    }
    if (!ReadReportTables(buffer, m_pColumns, m_pRows)) {
        // The base part has already been read at this point, so its report is cleared too;
        // otherwise the object would hold a report without its tables.
        SetReport(nullptr);
        return false;
    }
    return true;
}
