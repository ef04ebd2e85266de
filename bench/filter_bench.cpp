// Issue filters over 100,000 synthetic issues (filter_bench_project.h), by
// shape of the restriction tree:
//   status      Status in {2, 3}                                   1 row
//   user        Currently Assigned To in {current user, 12..16}    1 row
//   last_month  Date Entered "Last Month" (pinned clock)           1 row
//   contains    a Description contains "overflow"                  1 row
//   five        (Status OR Priority) AND Assigned To AND NOT
//               pop-up 301 AND integer 306 in 10..60               5 rows
//   twelve      three OR-ed groups of four AND-ed rows             12 rows
//   twenty      twelve plus a fourth group of eight rows           20 rows
// Every shape is run four ways, each selecting the same issues as Matches
// called per issue (checked once before timing; the run stops when they
// differ):
// - BM_FilterMatch/<shape>: one CFilterScan over the project's issue list
//   (CDefectList), the filter's public call for a pass over many issues
//   (tree guard and relative-date check once, then the tree per issue).
// - BM_FilterTree/<shape>: the prepared tree's Evaluate per issue, to show
//   what Matches adds.
// - BM_FilterHandWritten/<shape>: the same condition written in C++ over the
//   same CDefect accessors, the floor.
// - BM_FilterSqlite/<shape>: the same condition as one SELECT with IN,
//   BETWEEN, LIKE and subqueries over an in-memory SQLite copy of the project
//   (issues, assigned users, reported-by texts, event notes), statement
//   prepared once.
// per_issue is the time per issue; allocs_per_issue counts operator new in
// the timed loop (SQLite allocates with malloc, not counted). The run ends
// with the goal lines of the scan against the hand-written condition.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/filter_bench_project.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"

namespace {
// Compares four ways of selecting issues and counts heap allocations while doing so. Each shape
// states one condition three times: as filter rows, as a C++ predicate and as an SQL WHERE text.
// Registration runs before main and needs just the shape names. The first benchmark to run builds
// Data, which loads the SQLite copy, prepares a filter and a query per shape, and stops the
// process unless all ways select the same issues. Run then times one Data method, chosen by member
// pointer, and main prints the ratios.
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// Out of line, so the compiler does not pair the inlined free with a new
// expression and warn.
#define NB_BENCH_NOINLINE __attribute__((noinline))

// malloc(0) may return null, which would look like a failed allocation here, so a size of 0 asks
// for 1 byte.
NB_BENCH_NOINLINE void* operator new(std::size_t size) {
    // Relaxed order is enough: the counter is a plain total, and no other data is published
    // through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
NB_BENCH_NOINLINE void* operator new[](std::size_t size) {
    return operator new(size);
}
// Reports failure by returning null, as callers of the nothrow form expect, and counts the attempt
// just the same.
NB_BENCH_NOINLINE void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
NB_BENCH_NOINLINE void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Memory from the operators above comes from malloc, so each replaced delete has to end in free.
// Over-aligned allocations use the library's own operators and are not counted.
NB_BENCH_NOINLINE void operator delete(void* p) noexcept {
    std::free(p);
}
NB_BENCH_NOINLINE void operator delete[](void* p) noexcept {
    std::free(p);
}
// The size is not needed, since free finds the block from the pointer alone.
NB_BENCH_NOINLINE void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
NB_BENCH_NOINLINE void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
NB_BENCH_NOINLINE void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
NB_BENCH_NOINLINE void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using nb_filter_bench::CFilterBenchProject;
using nb_filter_bench::kCurrentUser;
using nb_filter_bench::kIssues;

// Setup problems end the process with status 1. Data checks all shapes in its constructor, so a
// disagreement stops the run before the first timing.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "filter_bench: %s\n", what.c_str());
    std::exit(1);
}

// ---------------------------------------------------------------- the rows

enum class RowKind { kItems, kIntRange, kDoubleRange, kContains, kLastMonth, kDateRange, kYes };

// The tables below fill this by position, so the member order matters. For example {5, kItems, {1,
// 2}, {}, "", false, 0, 1} is a row without NOT and without an opening parenthesis, but with one
// closing parenthesis.
struct RowSpec {
    int32_t m_nField;
    RowKind m_kind;
    std::vector<int32_t> m_items = {};  // kItems; ints: from, through; dates: yyyymmdd
    std::vector<double> m_range = {};   // kDoubleRange
    const char* m_pText = "";           // kContains
    bool m_bNot = false;
    int16_t m_nOpen = 0;
    int16_t m_nClose = 0;
    // Joins this row to the one after it: in shape five, the OR on the Status row connects it to
    // Priority.
    int16_t m_nConnector = kFilterConnectorAnd;
};

// 20251231 gives year 2025, month 202512 % 100 = 12 and day 31.
CHVDate DateOf(int32_t yyyymmdd) {
    return CHVDate(static_cast<int16_t>(yyyymmdd / 10000),
                   static_cast<int16_t>(yyyymmdd / 100 % 100),
                   static_cast<int16_t>(yyyymmdd % 100));
}

// The filter chooses the restriction class from the field, so the cast checks that the choice fits
// the row's kind. A mismatch stops the run with the field's number instead of passing on a null
// pointer.
template <class T>
T& As(CFieldRestriction& restriction, int32_t field) {
    auto* typed = dynamic_cast<T*>(&restriction);
    if (!typed) {
        Fail("field " + std::to_string(field) + " did not get the restriction kind expected");
    }
    return *typed;
}

void Configure(CFieldRestriction& restriction, const RowSpec& spec) {
    switch (spec.m_kind) {
        case RowKind::kItems: {
            auto items = std::make_unique<CAdvDynamicArray>(4);
            for (int32_t id : spec.m_items) {
                // The entry -2, which stands for the current user in these lists, keeps its bits
                // through the unsigned cast.
                items->AppendItem(static_cast<uint32_t>(id));
            }
            As<CItemsRestriction>(restriction, spec.m_nField).SetItemList(std::move(items));
            break;
        }
        case RowKind::kIntRange:
            // Range kinds read two entries by index, so a row of this kind must list both from and
            // through.
            As<CIntRangeRestriction>(restriction, spec.m_nField)
                .SetRange(spec.m_items[0], spec.m_items[1]);
            break;
        case RowKind::kDoubleRange:
            As<CDoubleRangeRestriction>(restriction, spec.m_nField)
                .SetRange(spec.m_range[0], spec.m_range[1]);
            break;
        case RowKind::kContains:
            As<CStringContainsRestriction>(restriction, spec.m_nField)
                .SetSearchText(CNBString(spec.m_pText));
            break;
        case RowKind::kLastMonth:
            As<CDateRangeRestriction>(restriction, spec.m_nField)
                .SetNamedPeriod(CDateRangeRestriction::kPeriodLastMonth);
            break;
        case RowKind::kDateRange:
            As<CDateRangeRestriction>(restriction, spec.m_nField)
                .SetRange(DateOf(spec.m_items[0]), DateOf(spec.m_items[1]));
            break;
        case RowKind::kYes:
            // State 0 is the "yes" answer: the rows using it pair with HCheck313, which wants "Y",
            // and with HWorkaround.
            As<CBistateRestriction>(restriction, spec.m_nField).SetState(0);
            break;
    }
}

// Returns a filter whose tree is already built, so that timed passes do not pay for the setup. A
// row that cannot be made, validated or prepared ends the process.
std::unique_ptr<CDefectFilter> MakeFilter(const std::vector<RowSpec>& rows, CHVLookup* lookup) {
    auto filter = std::make_unique<CDefectFilter>();
    for (const RowSpec& spec : rows) {
        // The lookup is passed along so that the class can be chosen for custom fields such as 301
        // as well.
        std::unique_ptr<CFieldRestriction> restriction =
            filter->CreateRestrictionForField(spec.m_nField, lookup);
        if (!restriction) {
            Fail("no restriction kind for field " + std::to_string(spec.m_nField));
        }
        restriction->SetFieldKey(spec.m_nField);
        Configure(*restriction, spec);
        auto row = std::make_unique<CFilterRow>();
        row->m_bNot = spec.m_bNot;
        row->m_nOpenParen = spec.m_nOpen;
        row->m_pRestriction = std::move(restriction);
        row->m_nCloseParen = spec.m_nClose;
        row->m_nConnector = spec.m_nConnector;
        // Row positions start at 1, so the count plus 1 appends.
        filter->InsertRow(filter->GetRowCount() + 1, std::move(row));
    }
    // Validated once all rows are in, because a group's parentheses open and close on different
    // rows.
    if (filter->ValidateRows() != kFilterRowsValid) {
        Fail("the benchmark's filter rows do not validate");
    }
    if (!filter->BuildRestrictionTree(true)) {
        Fail("the benchmark's filter could not be prepared");
    }
    return filter;
}

// ---------------------------------------------------------------- hand-written

// Windows-1252 case folding of the ASCII letters, the only ones the data holds.
struct FoldTable {
    std::array<uint8_t, 256> m_fold{};
    FoldTable() {
        for (int i = 0; i < 256; ++i) {
            // 'Q' is 81 and becomes 81 - 65 + 97 = 113, which is 'q'. Bytes outside A to Z map to
            // themselves.
            m_fold[static_cast<size_t>(i)] =
                static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
        }
    }
};
const FoldTable kFold;

// The needle is lower case.
bool ContainsFolded(const CNBString& text, const char* needle, size_t length) {
    // Read as unsigned bytes because they index the fold table; a plain char above 127 could be
    // negative.
    const auto* s = reinterpret_cast<const uint8_t*>(text.GetText());
    const auto n = static_cast<size_t>(text.GetLength());
    // A needle longer than the text can never match, and an empty text ends here too.
    if (length > n) {
        return false;
    }
    // Read without a length test, so the needle must hold at least one character.
    const auto first = static_cast<uint8_t>(needle[0]);
    for (size_t i = 0; i + length <= n; ++i) {
        // Most positions fail on this one table lookup, which spares them the inner loop.
        if (kFold.m_fold[s[i]] != first) {
            continue;
        }
        // Starts at 1, because the first character has just matched. The text is folded but the
        // needle is not.
        size_t k = 1;
        while (k < length && kFold.m_fold[s[i + k]] == static_cast<uint8_t>(needle[k])) {
            ++k;
        }
        if (k == length) {
            return true;
        }
    }
    return false;
}

// These bounds agree with the filter's "Last Month" while the project's clock is pinned in June
// 2026. Moving that clock means changing both days, or Check reports the difference.
const int32_t kMayFirst = CHVDate(2026, 5, 1).GetDayNumber();
const int32_t kMayLast = CHVDate(2026, 5, 31).GetDayNumber();

// A missing value reads as "", so callers can parse or compare the result without a null test. The
// pointer leads into the issue's own data.
const char* CustomText(const CDefect& issue, int32_t field) {
    const CCustomValue* value = issue.GetCustomValues().FindValue(field);
    return value ? value->GetValue().GetText() : "";
}

bool HStatus(const CDefect& d) {
    const int32_t s = d.GetCurrentState();
    return s == 2 || s == 3;
}
bool HUser(const CDefect& d) {
    const CAdvDynamicArray& users = d.GetAssignedUsers();
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const int32_t u = users.GetValue(i);
        // The current user is tested apart from the range 12 to 16, just as the filter row lists
        // -2 beside those IDs.
        if (u == kCurrentUser || (u >= 12 && u <= 16)) {
            return true;
        }
    }
    return false;  // without assignees the test is on 0, not in the list
}
bool HLastMonth(const CDefect& d) {
    const CHVDate& date = d.GetDateEntered();
    const int32_t day = date.GetDayNumber();
    // Both ends count, so issues entered on May 1 and on May 31 are selected. An issue without a
    // date is not.
    return date.IsSet() && day >= kMayFirst && day <= kMayLast;
}
// One matching record is enough, and the search stops there. Records are numbered from 1.
bool HReportedByContains(const CDefect& d, const char* needle) {
    const size_t length = std::strlen(needle);
    for (int32_t i = 1; i <= d.GetReportedByCount(); ++i) {
        if (ContainsFolded(d.GetReportedByRecord(i)->GetDescription(), needle, length)) {
            return true;
        }
    }
    return false;
}
bool HContains(const CDefect& d) {
    return HReportedByContains(d, "overflow");
}
bool HPriority(const CDefect& d) {
    return d.GetPriorityID() <= 2;
}
bool HPopup301(const CDefect& d) {
    // A missing value parses as 0 and so is not 3. Shape five negates this test, which means
    // issues without the value pass it.
    return std::atoi(CustomText(d, 301)) == 3;
}
bool HInt306(const CDefect& d) {
    const char* text = CustomText(d, 306);
    const int32_t v = std::atoi(text);
    // atoi turns a missing value into 0, which 10 to 60 excludes anyway; the test for text keeps
    // that true even for a range that includes 0.
    return *text != '\0' && v >= 10 && v <= 60;
}
bool HType(const CDefect& d) {
    return d.GetTypeID() == 1;
}
bool HPopup302(const CDefect& d) {
    const int32_t v = std::atoi(CustomText(d, 302));
    return v == 1 || v == 2;
}
bool HCheck313(const CDefect& d) {
    return std::strcmp(CustomText(d, 313), "Y") == 0;
}
bool HNumber(const CDefect& d) {
    return d.GetDefectNum() >= 1000 && d.GetDefectNum() <= 60000;
}
bool HDecimal310(const CDefect& d) {
    const char* text = CustomText(d, 310);
    const double v = std::strtod(text, nullptr);
    // Like HInt306, a missing value is told apart from a stored 0. Both limits belong to the
    // range.
    return *text != '\0' && v >= 1.5 && v <= 7.5;
}
bool HNotes(const CDefect& d) {
    for (int32_t i = 1; i <= d.GetEventCount(); ++i) {
        const CDefectEvent* event = d.GetEvent(i);
        // Notes of deleted events do not count. The 7 is the length of "regress" and has to change
        // with the word.
        if (!event->IsDeleted() && ContainsFolded(event->GetNotes(), "regress", 7)) {
            return true;
        }
    }
    return false;
}
bool HWorkaround(const CDefect& d) {
    return d.HasWorkaround();
}
bool HProduct(const CDefect& d) {
    return d.GetProductID() == 1;
}
bool HComponent(const CDefect& d) {
    return d.GetComponentID() == 2 || d.GetComponentID() == 3;
}
bool HSeverity(const CDefect& d) {
    return d.GetSeverityID() == 1;
}
bool HEnteredBy(const CDefect& d) {
    const int32_t u = d.GetEnteredByID();
    // The same set as the filter row's -2 and 1 to 10; the current user is named separately so the
    // two lists can be compared.
    return u == kCurrentUser || (u >= 1 && u <= 10);
}
bool HDate316(const CDefect& d) {
    const char* text = CustomText(d, 316);
    // A text shorter than eight characters cannot hold a yyyymmdd date and counts as no date.
    if (std::strlen(text) < 8) {
        return false;
    }
    int32_t key = 0;
    for (int i = 0; i < 8; ++i) {
        // "20250314" builds up to the number 20250314. Year, month and day stand in falling
        // weight, so comparing the numbers compares the dates.
        key = key * 10 + (text[i] - '0');
    }
    return key >= 20250101 && key <= 20251231;
}
bool HText319(const CDefect& d) {
    // Takes the value itself and not CustomText, because ContainsFolded needs a CNBString with its
    // length.
    const CCustomValue* value = d.GetCustomValues().FindValue(319);
    return value && ContainsFolded(value->GetValue(), "beta", 4);
}
bool HSummary(const CDefect& d) {
    return ContainsFolded(d.GetSummary(), "crash", 5);
}

// && stops at the first false test, so the cheap ID comparisons come before the user list and the
// text search. The order differs from the filter rows but cannot change the result.
bool GroupA(const CDefect& d) {
    return HStatus(d) && HPriority(d) && HUser(d) && HContains(d);
}
bool GroupB(const CDefect& d) {
    return HLastMonth(d) && HType(d) && HPopup302(d) && HCheck313(d);
}
bool GroupC(const CDefect& d) {
    return HNumber(d) && !HWorkaround(d) && HDecimal310(d) && HNotes(d);
}
// Eight tests matching the eight rows of GroupRowsD. Number comparisons lead, and the searches in
// the summary and the custom text come last.
bool GroupD(const CDefect& d) {
    return HProduct(d) && HSeverity(d) && HComponent(d) && HEnteredBy(d) && HInt306(d) &&
           HDate316(d) && HSummary(d) && HText319(d);
}

// ---------------------------------------------------------------- the shapes

const char* const kShapeNames[] = {"status", "user",   "last_month", "contains",
                                   "five",   "twelve", "twenty"};
// Comes to 7. Registration uses this count and the names without building Data; the constructor of
// Data later checks that the shape list agrees.
constexpr size_t kShapeCount = sizeof(kShapeNames) / sizeof(kShapeNames[0]);

// One condition in three notations. A change to one of them has to be made in the other two, or
// Check ends the run.
struct Shape {
    const char* m_pName;
    std::vector<RowSpec> m_rows;
    // A plain function pointer, so the lambdas given here must not capture anything.
    bool (*m_pHand)(const CDefect&);
    std::string m_sqlWhere;
};

// The first row opens the group's parenthesis and the last one closes it. The last row's
// connector, OR, then ties the whole group to the next one.
std::vector<RowSpec> GroupRowsA() {
    return {{6, RowKind::kItems, {2, 3}, {}, "", false, 1},
            {101, RowKind::kItems, {-2, 12, 13, 14, 15, 16}},
            {5, RowKind::kItems, {1, 2}},
            {54, RowKind::kContains, {}, {}, "overflow", false, 0, 1, kFilterConnectorOr}};
}
std::vector<RowSpec> GroupRowsB() {
    return {{27, RowKind::kLastMonth, {}, {}, "", false, 1},
            {4, RowKind::kItems, {1}},
            {302, RowKind::kItems, {1, 2}},
            {313, RowKind::kYes, {}, {}, "", false, 0, 1, kFilterConnectorOr}};
}
// The caller gives the last connector: in shape twelve no group follows, while in shape twenty OR
// leads on to group D. The workaround row carries the NOT.
std::vector<RowSpec> GroupRowsC(int16_t connector) {
    return {{1, RowKind::kIntRange, {1000, 60000}, {}, "", false, 1},
            {310, RowKind::kDoubleRange, {}, {1.5, 7.5}},
            {87, RowKind::kContains, {}, {}, "regress"},
            {34, RowKind::kYes, {}, {}, "", true, 0, 1, connector}};
}
std::vector<RowSpec> GroupRowsD() {
    return {{3, RowKind::kItems, {1}, {}, "", false, 1},
            {24, RowKind::kItems, {2, 3}},
            {33, RowKind::kItems, {1}},
            {28, RowKind::kItems, {-2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
            {306, RowKind::kIntRange, {10, 60}},
            {316, RowKind::kDateRange, {20250101, 20251231}},
            {319, RowKind::kContains, {}, {}, "beta"},
            {2, RowKind::kContains, {}, {}, "crash", false, 0, 1}};
}

// Puts the groups' rows one after the other, copying them because an initializer_list hands out
// const elements. At least one row is needed, since the last one is changed afterwards.
std::vector<RowSpec> Join(std::initializer_list<std::vector<RowSpec>> groups) {
    std::vector<RowSpec> rows;
    for (const auto& group : groups) {
        rows.insert(rows.end(), group.begin(), group.end());
    }
    // The last row has nothing after it to connect to, so an OR left over from its group is set
    // back to the default.
    rows.back().m_nConnector = kFilterConnectorAnd;
    return rows;
}

// The assigned-user list as an IN subquery, which SQLite builds once per
// statement; the text tests as correlated EXISTS, which SQLite runs only
// for the issues that passed the cheaper terms (an IN subquery would scan
// every text first). Each is the faster form here.
const char* const kSqlAssigned =
    "i.id IN (SELECT a.issue FROM assigned a WHERE a.user IN (7,12,13,14,15,16))";
// LIKE ignores the case of ASCII letters by default in SQLite, which agrees with the folding in
// ContainsFolded.
const char* const kSqlOverflow =
    "EXISTS (SELECT 1 FROM reported r WHERE r.issue = i.id AND r.descr LIKE '%overflow%')";
const char* const kSqlRegress =
    "EXISTS (SELECT 1 FROM events e WHERE e.issue = i.id AND e.notes LIKE '%regress%')";

// The outer parentheses keep the group whole when MakeShapes joins several with OR.
std::string SqlA() {
    std::string sql = "(i.state IN (2,3) AND ";
    sql += kSqlAssigned;
    sql += " AND i.prio IN (1,2) AND ";
    sql += kSqlOverflow;
    sql += ")";
    return sql;
}
std::string SqlB() {
    std::string sql = "(i.date_entered BETWEEN ";
    // date_entered holds the numbers of GetDayNumber(), so these limits are day numbers too and
    // not yyyymmdd values.
    sql += std::to_string(kMayFirst);
    sql += " AND ";
    sql += std::to_string(kMayLast);
    sql += " AND i.type IN (1) AND i.c302 IN (1,2) AND i.c313 = 'Y')";
    return sql;
}
std::string SqlC() {
    std::string sql = "(i.num BETWEEN 1000 AND 60000 AND i.c310 BETWEEN 1.5 AND 7.5 AND ";
    sql += kSqlRegress;
    sql += " AND NOT (i.workaround = 1))";
    return sql;
}
// The 7 in the user list is the current user, written out because SQL has no counterpart to the
// filter's -2. c316 is compared as yyyymmdd, the form StorageDateKey stores.
std::string SqlD() {
    return "(i.prod IN (1) AND i.comp IN (2,3) AND i.sevr IN (1) AND i.entered_by IN "
           "(7,1,2,3,4,5,6,8,9,10) AND i.c306 BETWEEN 10 AND 60 AND i.c316 BETWEEN 20250101 AND "
           "20251231 AND i.c319 LIKE '%beta%' AND i.summary LIKE '%crash%')";
}

// The shapes must come in the order of kShapeNames, because a benchmark finds its shape by index.
std::vector<Shape> MakeShapes() {
    std::vector<Shape> shapes;
    shapes.push_back({"status", {{6, RowKind::kItems, {2, 3}}}, &HStatus, "i.state IN (2,3)"});
    shapes.push_back(
        {"user", {{101, RowKind::kItems, {-2, 12, 13, 14, 15, 16}}}, &HUser, kSqlAssigned});
    {
        std::string sql = "i.date_entered BETWEEN ";
        sql += std::to_string(kMayFirst);
        sql += " AND ";
        sql += std::to_string(kMayLast);
        shapes.push_back({"last_month", {{27, RowKind::kLastMonth}}, &HLastMonth, sql});
    }
    shapes.push_back(
        {"contains", {{54, RowKind::kContains, {}, {}, "overflow"}}, &HContains, kSqlOverflow});
    {
        // AND binds tighter than OR in SQL, so Status OR Priority needs its own parentheses here,
        // as it does in the filter rows.
        std::string sql = "(i.state IN (2,3) OR i.prio IN (1,2)) AND ";
        sql += kSqlAssigned;
        sql += " AND NOT (i.c301 IN (3)) AND i.c306 BETWEEN 10 AND 60";
        shapes.push_back({"five",
                          {{6, RowKind::kItems, {2, 3}, {}, "", false, 1, 0, kFilterConnectorOr},
                           {5, RowKind::kItems, {1, 2}, {}, "", false, 0, 1},
                           {101, RowKind::kItems, {-2, 12, 13, 14, 15, 16}},
                           {301, RowKind::kItems, {3}, {}, "", true},
                           {306, RowKind::kIntRange, {10, 60}}},
                          [](const CDefect& d) {
                              return (HStatus(d) || HPriority(d)) && HUser(d) && !HPopup301(d) &&
                                     HInt306(d);
                          },
                          sql});
    }
    // Three groups of four rows make 12. AND inside a group and OR between groups read the same in
    // the rows, the lambda and the SQL.
    shapes.push_back({"twelve", Join({GroupRowsA(), GroupRowsB(), GroupRowsC(kFilterConnectorAnd)}),
                      [](const CDefect& d) { return GroupA(d) || GroupB(d) || GroupC(d); },
                      SqlA() + " OR " + SqlB() + " OR " + SqlC()});
    // The 12 rows above and the eight of group D. Group C ends in OR this time, as another group
    // follows.
    shapes.push_back(
        {"twenty", Join({GroupRowsA(), GroupRowsB(), GroupRowsC(kFilterConnectorOr), GroupRowsD()}),
         [](const CDefect& d) { return GroupA(d) || GroupB(d) || GroupC(d) || GroupD(d); },
         SqlA() + " OR " + SqlB() + " OR " + SqlC() + " OR " + SqlD()});
    return shapes;
}

// ---------------------------------------------------------------- SQLite

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string what = "SQLite: ";
        what += error ? error : "?";
        // sqlite3_exec allocated the message, so it has to be released with sqlite3_free, after
        // its text was copied into what.
        sqlite3_free(error);
        Fail(what);
    }
}

// The caller gets the statement and has to finalize it if it is to go before the connection does.
// A failed prepare prints the SQL along with the error.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        Fail(std::string("SQLite prepare: ") + sqlite3_errmsg(db) + " in " + sql);
    }
    return statement;
}

void Step(sqlite3* db, sqlite3_stmt* statement) {
    // An INSERT returns no rows, so a successful step answers SQLITE_DONE at once.
    if (sqlite3_step(statement) != SQLITE_DONE) {
        Fail(std::string("SQLite insert: ") + sqlite3_errmsg(db));
    }
    // Makes the statement ready for the next row; without the reset the following binds would be
    // refused.
    sqlite3_reset(statement);
}

// Stops at the first character that is not a digit. A missing value gives 0, which lies outside
// the year range that SqlD asks for.
int32_t StorageDateKey(const char* text) {
    int32_t key = 0;
    for (int i = 0; i < 8 && text[i] >= '0' && text[i] <= '9'; ++i) {
        key = key * 10 + (text[i] - '0');
    }
    return key;
}

void BindText(sqlite3_stmt* statement, int column, const CNBString& text) {
    // SQLITE_STATIC keeps the pointer without copying, so the text must stay unchanged until the
    // row has been stepped. Parameters are numbered from 1.
    sqlite3_bind_text(statement, column, text.GetText(), text.GetLength(), SQLITE_STATIC);
}

// The same project in SQLite, copied from the CDefect objects.
sqlite3* LoadSqlite(const CFilterBenchProject& project) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        Fail("SQLite: cannot open an in-memory database");
    }
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // The WITHOUT ROWID tables are stored in primary key order, starting with the issue. The
    // EXISTS subqueries can therefore go straight to one issue's texts.
    Exec(db,
         "CREATE TABLE issues(id INTEGER PRIMARY KEY, num INT, state INT, prio INT, type INT, "
         "prod INT, comp INT, sevr INT, entered_by INT, date_entered INT, summary TEXT, "
         "workaround INT, c301 INT, c302 INT, c306 INT, c310 REAL, c313 TEXT, c316 INT, "
         "c319 TEXT);"
         "CREATE TABLE assigned(issue INT, user INT, PRIMARY KEY(issue, user)) WITHOUT ROWID;"
         "CREATE TABLE reported(issue INT, ord INT, descr TEXT, PRIMARY KEY(issue, ord)) "
         "WITHOUT ROWID;"
         "CREATE TABLE events(issue INT, ord INT, notes TEXT, PRIMARY KEY(issue, ord)) "
         "WITHOUT ROWID;");
    // One transaction around the whole load spares a commit for each inserted row.
    Exec(db, "BEGIN");
    sqlite3_stmt* issue =
        Prepare(db, "INSERT INTO issues VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* assigned = Prepare(db, "INSERT INTO assigned VALUES(?,?)");
    sqlite3_stmt* reported = Prepare(db, "INSERT INTO reported VALUES(?,?,?)");
    sqlite3_stmt* events = Prepare(db, "INSERT INTO events VALUES(?,?,?)");
    for (const auto& d : project.issues) {
        const int32_t id = d->GetRecordID();
        const CCustomValueList& values = d->GetCustomValues();
        // c walks the 19 columns in the order of CREATE TABLE; a column added in the middle needs
        // its bind at the same place.
        int c = 1;
        sqlite3_bind_int(issue, c++, id);
        sqlite3_bind_int(issue, c++, d->GetDefectNum());
        sqlite3_bind_int(issue, c++, d->GetCurrentState());
        sqlite3_bind_int(issue, c++, d->GetPriorityID());
        sqlite3_bind_int(issue, c++, d->GetTypeID());
        sqlite3_bind_int(issue, c++, d->GetProductID());
        sqlite3_bind_int(issue, c++, d->GetComponentID());
        sqlite3_bind_int(issue, c++, d->GetSeverityID());
        sqlite3_bind_int(issue, c++, d->GetEnteredByID());
        sqlite3_bind_int(issue, c++, d->GetDateEntered().GetDayNumber());
        BindText(issue, c++, d->GetSummary());
        sqlite3_bind_int(issue, c++, d->HasWorkaround() ? 1 : 0);
        sqlite3_bind_int(issue, c++, values.GetValueAsInt(301));
        sqlite3_bind_int(issue, c++, values.GetValueAsInt(302));
        sqlite3_bind_int(issue, c++, values.GetValueAsInt(306));
        sqlite3_bind_double(issue, c++, std::strtod(values.GetValueText(310), nullptr));
        sqlite3_bind_text(issue, c++, values.GetValueText(313), -1, SQLITE_STATIC);
        // Stored as a yyyymmdd number, so BETWEEN can compare it as an integer.
        sqlite3_bind_int(issue, c++, StorageDateKey(values.GetValueText(316)));
        sqlite3_bind_text(issue, c++, values.GetValueText(319), -1, SQLITE_STATIC);
        Step(db, issue);
        const CAdvDynamicArray& users = d->GetAssignedUsers();
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            sqlite3_bind_int(assigned, 1, id);
            // Issue and user form the primary key, so a user listed twice on one issue would fail
            // in Step and end the run.
            sqlite3_bind_int(assigned, 2, users.GetValue(i));
            Step(db, assigned);
        }
        for (int32_t i = 1; i <= d->GetReportedByCount(); ++i) {
            sqlite3_bind_int(reported, 1, id);
            // The position completes the key, which lets one issue have several texts.
            sqlite3_bind_int(reported, 2, i);
            BindText(reported, 3, d->GetReportedByRecord(i)->GetDescription());
            Step(db, reported);
        }
        for (int32_t i = 1; i <= d->GetEventCount(); ++i) {
            sqlite3_bind_int(events, 1, id);
            sqlite3_bind_int(events, 2, i);
            BindText(events, 3, d->GetEvent(i)->GetNotes());
            Step(db, events);
        }
    }
    sqlite3_finalize(issue);
    sqlite3_finalize(assigned);
    sqlite3_finalize(reported);
    sqlite3_finalize(events);
    Exec(db, "COMMIT");
    return db;
}

// ---------------------------------------------------------------- the runs

struct PreparedShape {
    std::unique_ptr<CDefectFilter> m_pFilter;
    // Holds a share in the filter's tree, so the Tree way can evaluate it directly.
    std::shared_ptr<const CRestriction> m_pTree;
    sqlite3_stmt* m_pQuery = nullptr;
};

struct Data {
    // Declared first and so destroyed last: the filters were made with its lookup, and issueList
    // points to its issues.
    CFilterBenchProject project;
    std::vector<Shape> shapes = MakeShapes();
    std::vector<PreparedShape> prepared;
    sqlite3* db = nullptr;
    // The issues as list windows and reports hold them; not owning.
    CDefectList issueList;

    Data() {
        // The issues belong to project.issues; a list that owned them as well would delete them a
        // second time.
        issueList.SetOwnsItems(false);
        issueList.Reserve(static_cast<uint32_t>(project.issues.size()));
        for (const auto& issue : project.issues) {
            issueList.AppendItem(reinterpret_cast<ListValue>(issue.get()));
        }
        // Benchmarks are registered by position in kShapeNames, so a differing count or order
        // would time one shape under the name of another.
        if (shapes.size() != kShapeCount) {
            Fail("the shape list and the registered names differ");
        }
        for (size_t i = 0; i < kShapeCount; ++i) {
            if (std::strcmp(shapes[i].m_pName, kShapeNames[i]) != 0) {
                Fail("the shape list and the registered names differ");
            }
        }
        // The tables have to exist before the queries on them can be prepared below.
        db = LoadSqlite(project);
        for (const Shape& shape : shapes) {
            PreparedShape p;
            p.m_pFilter = MakeFilter(shape.m_rows, &project.lookup);
            p.m_pTree = p.m_pFilter->GetRestrictionTree();
            if (!p.m_pTree) {
                Fail(std::string("no tree for shape ") + shape.m_pName);
            }
            std::string sql = "SELECT i.id FROM issues i WHERE ";
            sql += shape.m_sqlWhere;
            p.m_pQuery = Prepare(db, sql);
            prepared.push_back(std::move(p));
        }
        // Runs after the loop above, because each way reads its filter, tree or query from
        // prepared.
        for (size_t i = 0; i < shapes.size(); ++i) {
            Check(i);
        }
    }

    void Match(size_t shape, std::vector<int32_t>& out) {
        // BeginScan is inside the timed call, so its work done once per pass is spread over all
        // issues in per_issue.
        const CFilterScan scan =
            prepared[shape].m_pFilter->BeginScan(kCurrentUser, &project.lookup);
        // issueList was filled in the order of project.issues, so the result can be compared with
        // the other ways without sorting.
        scan.ForEachMatch(
            issueList, [&out](const CItemToZaziz& issue) { out.push_back(issue.GetRecordID()); });
    }
    // Matches per issue, for the check only.
    void MatchEach(size_t shape, std::vector<int32_t>& out) {
        CDefectFilter& filter = *prepared[shape].m_pFilter;
        for (const auto& issue : project.issues) {
            if (filter.Matches(*issue, kCurrentUser, &project.lookup)) {
                out.push_back(issue->GetRecordID());
            }
        }
    }
    void Tree(size_t shape, std::vector<int32_t>& out) {
        const CRestriction& tree = *prepared[shape].m_pTree;
        for (const auto& issue : project.issues) {
            if (tree.Evaluate(*issue, kCurrentUser, &project.lookup)) {
                out.push_back(issue->GetRecordID());
            }
        }
    }
    void Hand(size_t shape, std::vector<int32_t>& out) {
        // Fetched once per pass; the call through the pointer for each issue is part of the
        // measured time.
        bool (*predicate)(const CDefect&) = shapes[shape].m_pHand;
        for (const auto& issue : project.issues) {
            if (predicate(*issue)) {
                out.push_back(issue->GetRecordID());
            }
        }
    }
    void Sql(size_t shape, std::vector<int32_t>& out) {
        sqlite3_stmt* query = prepared[shape].m_pQuery;
        int rc;
        while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
            out.push_back(sqlite3_column_int(query, 0));
        }
        // The loop ends on errors as well as at the last row, and the return code tells the two
        // apart.
        if (rc != SQLITE_DONE) {
            Fail(std::string("SQLite query: ") + sqlite3_errmsg(db));
        }
        // Rewinds the query, so the next iteration runs it again without preparing it anew.
        sqlite3_reset(query);
    }

    // The hand-written result is the reference for the others. Comparing whole vectors means that
    // the IDs and their order must both agree.
    void Check(size_t shape) {
        std::vector<int32_t> match, each, tree, hand, sql;
        Match(shape, match);
        MatchEach(shape, each);
        Tree(shape, tree);
        Hand(shape, hand);
        Sql(shape, sql);
        // The SELECT has no ORDER BY, so SQLite may return rows in any order. Sorting fits the
        // reference because that one lists the issues by rising record ID.
        std::sort(sql.begin(), sql.end());
        const char* name = shapes[shape].m_pName;
        auto differ = [&](const char* what, const std::vector<int32_t>& other) {
            if (other == hand) {
                return;
            }
            size_t at = 0;
            while (at < other.size() && at < hand.size() && other[at] == hand[at]) {
                ++at;
            }
            std::string text = "shape ";
            text += name;
            text += ": ";
            text += what;
            text += " selects ";
            text += std::to_string(other.size());
            text += " issues, the hand-written predicate ";
            text += std::to_string(hand.size());
            text += "; first difference near issue ";
            // With {4, 9} against the reference {4, 7, 9}, the vectors part at index 1 and 9 is
            // named. If the other list is a shorter prefix, the reference's next ID is used; 0
            // cannot come up for lists that differ.
            text +=
                std::to_string(at < other.size() ? other[at] : (at < hand.size() ? hand[at] : 0));
            Fail(text);
        };
        differ("CFilterScan", match);
        differ("CDefectFilter::Matches", each);
        differ("the prepared tree", tree);
        differ("SQLite", sql);
        // Five empty results would agree with each other and prove nothing, so a shape has to
        // select at least one issue.
        if (hand.empty()) {
            Fail(std::string("shape ") + name + " selects no issue");
        }
        std::fprintf(stderr, "shape %-10s %6zu of %d issues selected by every way\n", name,
                     hand.size(), kIssues);
    }
};

// Built on first use and then shared by all benchmarks, so the load and the checks happen once.
Data& TheData() {
    static Data data;
    return data;
}

using RunFn = void (Data::*)(size_t, std::vector<int32_t>&);

void Run(benchmark::State& state, size_t shape, RunFn run) {
    // Fetched before the loop, which keeps the building of Data out of the timing and out of the
    // allocation count.
    Data& data = TheData();
    std::vector<int32_t> out;
    // No shape can select more than kIssues, so push_back never has to grow the vector and adds
    // nothing to the count. clear() below keeps the capacity.
    out.reserve(kIssues);
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        out.clear();
        (data.*run)(shape, out);
        // Together with the next line this makes the compiler treat the results as read, so it
        // cannot drop the selection.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - before;
    const double issues = static_cast<double>(state.iterations()) * kIssues;
    state.SetItemsProcessed(static_cast<int64_t>(issues));
    // A rate is issues per second, and inverting it gives seconds per issue: 10,000,000 issues in
    // 0.5 s show as 50 ns.
    state.counters["per_issue"] =
        benchmark::Counter(issues, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_issue"] = static_cast<double>(allocations) / issues;
    // The number left by the last iteration; the iterations of one shape select the same issues.
    state.counters["selected"] = static_cast<double>(out.size());
}

// Returns a value so that the constant below can call it from its initializer.
bool RegisterAll() {
    struct Way {
        const char* m_pPrefix;
        RunFn m_run;
    };
    // The prefixes are repeated in main, which looks the results up by name.
    const Way ways[] = {{"BM_FilterMatch/", &Data::Match},
                        {"BM_FilterTree/", &Data::Tree},
                        {"BM_FilterHandWritten/", &Data::Hand},
                        {"BM_FilterSqlite/", &Data::Sql}};
    for (size_t shape = 0; shape < kShapeCount; ++shape) {
        for (const Way& way : ways) {
            std::string name = way.m_pPrefix;
            name += kShapeNames[shape];
            // Captures by value, because the lambda runs long after these loop variables are gone.
            benchmark::RegisterBenchmark(name.c_str(), [shape, way](benchmark::State& state) {
                Run(state, shape, way.m_run);
            })->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}

// Initialized before main, so the benchmarks are known by the time NBRunKept runs them.
const bool kRegistered = RegisterAll();

}  // namespace

// Goals: the scan on status, on five and on twelve rows at most twice the
// hand-written condition; its allocations per issue stay 0.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    // Without a completed run there are no times to compare, so no goal lines are printed.
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    for (const char* shape : {"status", "five", "twelve"}) {
        // Must spell the name exactly as RegisterAll builds it, prefix and shape.
        const std::string match = std::string("BM_FilterMatch/") + shape;
        const std::string name = std::string("match_of_hand_written_") + shape;
        runs.Ratio("filter_bench", name.c_str(), runs.RealSeconds(match),
                   runs.RealSeconds(std::string("BM_FilterHandWritten/") + shape), "<=", 2);
    }
    // Printed whatever it is: zero allocations is the goal, and the value 0.
    for (const char* shape : {"status", "five", "twelve"}) {
        const std::string name = std::string("allocs_per_issue_") + shape;
        const std::string match = std::string("BM_FilterMatch/") + shape;
        // The line is printed only when a positive time was kept for this benchmark, so a shape
        // without a result does not show up as zero allocations.
        if (runs.RealSeconds(match) > 0) {
            NBPrintRatio("filter_bench", name.c_str(), runs.Counter(match, "allocs_per_issue"),
                         "<=", 0);
        }
    }
    return 0;
}
