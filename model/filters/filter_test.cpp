/*
 * Rows are built by small helpers, turned into a restriction tree by the filter, and the result is
 * checked as a shape string, a match answer, an expression or raw bytes. CFixedRestriction stands
 * in for real conditions: it answers a value set in the test and counts its preparations in a
 * process-wide counter, which a test resets before the stretch it measures. CTestFilter makes that
 * condition known to the filter code, so rows holding it can also be read back from a message. The
 * date tests also replace the clock and the time zone, and their fixture puts the zone back
 * afterwards. The wire tests compare with hand-built bytes, so a change to the member order must
 * be made there too.
 */
#include "model/filters/filter.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/hv_lookup.h"

namespace {

// Atomic because the shared-filter test calls Matches from several threads, and Prepare may run in
// whichever of them builds the tree.
std::atomic<int32_t> g_prepareCount{0};

// A condition answering a fixed value. Its field key names it in tree shapes
// (1 is A, 2 is B, ...).
class CFixedRestriction : public CFieldRestriction {
public:
    // FixedRestrictionBytes writes this kind as a literal 7, so the two have to change together.
    static constexpr int16_t kKind = 7;

    NB_RESTRICTION_IO
    template <class Ar>
    void Members(Ar& ar) {
        // The visiting order is the wire order: the base members come first, then m_bValue and
        // m_bToday as the last two bytes.
        CFieldRestriction::Members(ar);
        ar.Byte(m_bValue);
        ar.Byte(m_bToday);
    }

    int32_t GetItemType() const override { return kItemKindDefect; }
    int16_t GetRestrictionKind() const override { return kKind; }
    bool Evaluate(const CItemToZaziz&, int32_t, CHVLookup*) const override {
        // A date condition matches only on the day it was prepared for.
        const bool value = m_bToday ? m_nPreparedDay == m_nFieldKey : m_bValue;
        // Comparing with the flag negates when it is set: true with m_bNot gives false, false with
        // m_bNot gives true.
        return value != m_bNot;
    }
    bool Prepare(time_t now) override {
        ++g_prepareCount;
        m_nPreparedDay = NBLocalDayKey(now);
        return true;
    }
    bool DependsOnToday() const override { return m_bToday; }
    std::unique_ptr<CFieldRestriction> Clone() const override { return NBCloneRestriction(*this); }

    bool m_bValue = true;
    // Matches when prepared on the day the field key holds (yyyymmdd).
    bool m_bToday = false;
    // Left out of Members, so it is never sent. It is 0 until Prepare runs, which equals no
    // yyyymmdd key.
    int32_t m_nPreparedDay = 0;
};

class CTestFilter : public CFilter {
public:
    // Kind 7 is answered here and the rest go to the base class, so a kind such as 42 gets
    // whatever the base class makes of it.
    std::unique_ptr<CRestriction> CreateRestriction(int16_t kind, int32_t itemType) const override {
        if (kind == CFixedRestriction::kKind) {
            return std::make_unique<CFixedRestriction>();
        }
        return CFilter::CreateRestriction(kind, itemType);
    }
    int16_t GetRestrictionKindForField(int32_t, CHVLookup*) const override {
        return CFixedRestriction::kKind;
    }
    void AppendFieldName(CNBString& text, int32_t fieldKey, CHVLookup*) const override {
        text.AppendChar('[');
        // Key 1 gives [A] and key 24 gives [X]; keys outside 1 to 26 do not give a capital letter.
        text.AppendChar(static_cast<char>('A' + fieldKey - 1));
        text.AppendChar(']');
    }
    bool RefusesRestriction(const CFieldRestriction& restriction) const override {
        return restriction.GetFieldKey() == m_nRefusedKey;
    }
    // The default is a key that no test uses, so nothing is refused until a test sets another.
    int32_t m_nRefusedKey = -100;
};

// The condition's own not flag is left alone here; negation in these tests is set on the row.
std::unique_ptr<CFixedRestriction> Fixed(int32_t key, bool value = true) {
    auto restriction = std::make_unique<CFixedRestriction>();
    restriction->SetFieldKey(key);
    restriction->m_bValue = value;
    return restriction;
}

// A row: not, open, key (0: no restriction), close, connector.
void AddRow(CFilter& filter, bool notFlag, int16_t open, int32_t key, int16_t close,
            int16_t connector, bool value = true) {
    auto row = std::make_unique<CFilterRow>();
    row->m_bNot = notFlag;
    row->m_nOpenParen = open;
    // Key 0 leaves m_pRestriction null, which is how the tests make an incomplete row.
    if (key != 0) {
        row->m_pRestriction = Fixed(key, value);
    }
    row->m_nCloseParen = close;
    row->m_nConnector = connector;
    // One past the current count appends. A failed ASSERT leaves just this helper, not the calling
    // test, and it needs a function returning void.
    ASSERT_TRUE(filter.InsertRow(filter.GetRowCount() + 1, std::move(row)));
}

// "AND(A,!NOT(B))": kind, "!" for a set not flag, children in order.
std::string Shape(const CRestriction* node) {
    // Tells a missing tree from a NOT node without children, which prints as "NOT()".
    if (!node) {
        return "none";
    }
    std::string text = node->GetNotFlag() ? "!" : "";
    const auto* complex = dynamic_cast<const CComplexRestriction*>(node);
    if (!complex) {
        // The unchecked cast relies on a node that is not complex being a field restriction.
        const auto* field = static_cast<const CFieldRestriction*>(node);
        return text + static_cast<char>('A' + field->GetFieldKey() - 1);
    }
    // A complex node that is neither AND nor OR prints as NOT, whatever its kind number.
    text += node->GetRestrictionKind() == kRestrictionAnd  ? "AND("
            : node->GetRestrictionKind() == kRestrictionOr ? "OR("
                                                           : "NOT(";
    // Child positions start at 1, like row positions, so the count itself is a valid index.
    for (int32_t i = 1; i <= complex->GetChildCount(); ++i) {
        text += (i > 1 ? "," : "") + Shape(complex->GetChildAt(i));
    }
    return text + ")";
}

// The cases fill this by position, so reordering the members would silently change what the rows
// mean: {true, 2, 1, 0, kAnd} is NOT, two opening parentheses, condition A, none closing, then
// AND.
struct RowSpec {
    bool notFlag;
    int16_t open;
    int32_t key;
    int16_t close;
    int16_t connector;
};

void Fill(CFilter& filter, const std::vector<RowSpec>& rows) {
    for (const RowSpec& r : rows) {
        AddRow(filter, r.notFlag, r.open, r.key, r.close, r.connector);
    }
}

constexpr int16_t kAnd = kFilterConnectorAnd;
constexpr int16_t kOr = kFilterConnectorOr;

// A negated single condition becomes a NOT node with its flag set around the plain condition,
// "!NOT(A)", while a negated group carries the flag on its own AND or OR node. In the
// two-parentheses case, row 2 closes AND(A,B) and row 3 closes the outer OR, which takes the NOT
// from row 1. The last row's connector has nothing to join, so its value leaves the shape
// unchanged.
TEST(FilterTreeTest, RowsBuildTheTreeOfTheirPrecedence) {
    struct Case {
        const char* name;
        std::vector<RowSpec> rows;
        const char* shape;
    };
    const Case cases[] = {
        {"no rows", {}, "none"},
        {"one row", {{false, 0, 1, 0, kAnd}}, "A"},
        {"one row with NOT", {{true, 0, 1, 0, kAnd}}, "!NOT(A)"},
        {"AND binds before OR",
         {{false, 0, 1, 0, kAnd},
          {false, 0, 2, 0, kOr},
          {false, 0, 3, 0, kAnd},
          {false, 0, 4, 0, 0}},
         "OR(AND(A,B),AND(C,D))"},
        {"parenthesised OR",
         {{false, 1, 1, 0, kOr}, {false, 0, 2, 1, kAnd}, {false, 0, 3, 0, 0}},
         "AND(OR(A,B),C)"},
        {"NOT inside parentheses",
         {{false, 1, 1, 0, kAnd}, {true, 0, 2, 1, kOr}, {false, 0, 3, 0, 0}},
         "OR(AND(A,!NOT(B)),C)"},
        {"NOT on a row opening two parentheses negates the outer group",
         {{true, 2, 1, 0, kAnd},
          {false, 0, 2, 1, kOr},
          {false, 0, 3, 1, kAnd},
          {false, 0, 4, 0, 0}},
         "AND(!OR(AND(A,B),C),D)"},
        {"a run of ANDs is one node",
         {{false, 0, 1, 0, kAnd}, {false, 0, 2, 0, kAnd}, {false, 0, 3, 0, kAnd}},
         "AND(A,B,C)"},
        {"connector 0 joins as AND", {{false, 0, 1, 0, 0}, {false, 0, 2, 0, kOr}}, "AND(A,B)"},
        {"parentheses around one row",
         {{true, 1, 1, 1, kOr}, {false, 0, 2, 0, kAnd}},
         "OR(!NOT(A),B)"},
        {"a row without restriction has no operand",
         {{false, 0, 1, 0, kAnd}, {false, 0, 0, 0, kAnd}, {false, 0, 3, 0, kAnd}},
         "AND(A,C)"},
        {"a lone NOT row without restriction", {{true, 0, 0, 0, kAnd}}, "!NOT()"},
    };
    for (const Case& c : cases) {
        CTestFilter filter;
        Fill(filter, c.rows);
        // The filter is new in each pass, so even an unforced build has to build. It also answers
        // true for no rows, where the tree stays null.
        EXPECT_TRUE(filter.BuildRestrictionTree(false)) << c.name;
        EXPECT_EQ(Shape(filter.GetRestrictionTree().get()), c.shape) << c.name;
    }
}

TEST(FilterTreeTest, MatchesEvaluatesTheTreeAndAFilterWithoutRowsMatchesAll) {
    CItemToZaziz record;
    CTestFilter empty;
    EXPECT_TRUE(empty.Matches(record, 1, nullptr));
    EXPECT_EQ(empty.GetRestrictionTree(), nullptr);

    // !(A OR B) AND C with A false, B false, C true.
    CTestFilter filter;
    // (false OR false) is false, the NOT makes it true, and true AND C is true.
    AddRow(filter, true, 1, 1, 0, kOr, false);
    AddRow(filter, false, 0, 2, 1, kAnd, false);
    AddRow(filter, false, 0, 3, 0, 0, true);
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    filter.GetRow(2)->m_pRestriction = Fixed(2, true);
    // The tree holds clones: editing a row changes nothing until a forced build.
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    EXPECT_TRUE(filter.BuildRestrictionTree(false));
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    // A forced build picks up the new row 2: (false OR true) is true, negated false, and false AND
    // C is false. The unforced build above kept the old tree.
    EXPECT_TRUE(filter.BuildRestrictionTree(true));
    EXPECT_FALSE(filter.Matches(record, 1, nullptr));
}

TEST(FilterTreeTest, ASharedFilterBuildsItsTreeOnce) {
    CTestFilter filter;
    // The rows are complete before the first thread starts; the threads only call Matches.
    Fill(filter, {{false, 0, 1, 0, kOr}, {false, 0, 2, 0, kAnd}, {false, 0, 3, 0, 0}});
    g_prepareCount = 0;
    std::atomic<int32_t> matched{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own record, so the filter is what they share.
            CItemToZaziz record;
            for (int i = 0; i < 200; ++i) {
                matched += filter.Matches(record, 1, nullptr) ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // A OR (B AND C) with true conditions matches on each call, so 8 threads with 200 calls each
    // add up to 1600.
    EXPECT_EQ(matched.load(), 8 * 200);
    // One preparation for each of the three conditions. A second thread building its own tree
    // would bring the count to 6.
    EXPECT_EQ(g_prepareCount.load(), 3);
}

time_t g_now = 0;
time_t TestNow() {
    return g_now;
}

// Fixes the zone to UTC and lets a test move time by assigning g_now. Both settings reach the
// whole process, so tests that depend on the day belong in this fixture.
class FilterDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = getenv("TZ");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        m_savedTz = tz ? tz : "";
        // Kept apart from the text because an unset TZ and an empty one mean different things to
        // the C library, and both would be saved as "".
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ value; not every local time function rereads it
        // by itself.
        tzset();
        NBSetFilterClock(&TestNow);
    }
    void TearDown() override {
        NBSetFilterClock(nullptr);
        if (m_hadTz) {
            setenv("TZ", m_savedTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::string m_savedTz;
    bool m_hadTz = false;
};

// 2026-03-15 12:00 UTC.
constexpr time_t kMarch15Noon = 1773576000;

TEST_F(FilterDateTest, LocalDayKeyFollowsTheLocalCalendar) {
    EXPECT_EQ(NBLocalDayKey(kMarch15Noon), 20260315);
    // Noon plus 12 hours less one second is 23:59:59, still the 15th; one second later the key
    // changes.
    EXPECT_EQ(NBLocalDayKey(kMarch15Noon + 12 * 3600 - 1), 20260315);
    EXPECT_EQ(NBLocalDayKey(kMarch15Noon + 12 * 3600), 20260316);
}

TEST_F(FilterDateTest, RelativeDatesArePreparedAgainOnANewDay) {
    CItemToZaziz record;
    CTestFilter filter;
    auto today = Fixed(20260315);
    today->m_bToday = true;
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = std::move(today);
    ASSERT_TRUE(filter.InsertRow(1, std::move(row)));

    g_now = kMarch15Noon;
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    std::shared_ptr<const CRestriction> before = filter.GetRestrictionTree();
    // Reset after the first match has built and prepared the tree, so just later preparations
    // count.
    g_prepareCount = 0;
    // 23:00 on the same day: the tree still holds, and nothing is prepared.
    g_now = kMarch15Noon + 11 * 3600;
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    EXPECT_EQ(g_prepareCount.load(), 0);

    // 01:00 on the 16th. The condition is prepared for 20260316, which no longer equals its key
    // 20260315, and being the single condition it counts once.
    g_now = kMarch15Noon + 13 * 3600;
    EXPECT_FALSE(filter.Matches(record, 1, nullptr));
    EXPECT_EQ(g_prepareCount.load(), 1);
    // The old tree was swapped out, not changed, for whoever still holds it.
    EXPECT_NE(filter.GetRestrictionTree(), before);
    // The held pointer keeps the old tree alive with its prepared day 20260315, so it still
    // answers true after the swap.
    EXPECT_TRUE(before->Evaluate(record, 1, nullptr));
}

TEST_F(FilterDateTest, ADayOfTwentyThreeHoursEndsAtLocalMidnight) {
    // Without the zone file the C library falls back to UTC without an error. There kMarch8Late is
    // already 9 March, and the test would fail for the wrong reason.
    if (access("/usr/share/zoneinfo/America/New_York", R_OK) != 0) {
        GTEST_SKIP() << "no time-zone data";
    }
    setenv("TZ", "America/New_York", 1);
    tzset();
    // Clocks go forward on 2026-03-08; that day has 23 hours.
    constexpr time_t kMarch8NoonLocal = 1772985600;
    constexpr time_t kMarch8Late = 1773027000;   // 23:30 local
    constexpr time_t kMarch9Early = 1773030600;  // 00:30 local
    CItemToZaziz record;
    CTestFilter filter;
    auto today = Fixed(20260308);
    today->m_bToday = true;
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = std::move(today);
    ASSERT_TRUE(filter.InsertRow(1, std::move(row)));
    g_now = kMarch8NoonLocal;
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    g_now = kMarch8Late;
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    // The day began at midnight standard time, and 24 hours later it is 01:00 daylight time on the
    // 9th. A day end reckoned as start plus 86400 seconds would still match at 00:30; the calendar
    // day key does not.
    g_now = kMarch9Early;
    EXPECT_FALSE(filter.Matches(record, 1, nullptr));
}

TEST_F(FilterDateTest, TreesWithoutRelativeDatesAreNotPreparedAgain) {
    CItemToZaziz record;
    CTestFilter filter;
    AddRow(filter, false, 0, 1, 0, 0);
    g_now = kMarch15Noon;
    g_prepareCount = 0;
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    // Forty days on, the count stays at the one preparation made by the first build, since no
    // condition in the tree depends on the day.
    g_now = kMarch15Noon + 40 * 86400;
    EXPECT_TRUE(filter.Matches(record, 1, nullptr));
    EXPECT_EQ(g_prepareCount.load(), 1);
}

TEST(FilterRowsTest, BuildExpressionWritesTheGrid) {
    CTestFilter filter;
    Fill(filter, {{false, 1, 1, 0, kAnd}, {true, 0, 2, 1, kOr}, {false, 0, 3, 0, kOr}});
    CNBString text;
    filter.BuildExpression(text);
    // The numbers are row positions, not field keys. The OR on the last row is left out because no
    // row follows it.
    EXPECT_EQ(Text(text), "([1]&![2])|[3]");
    CTestFilter empty;
    // Reuses the text holding the previous expression, so the empty result also shows that old
    // content is cleared.
    empty.BuildExpression(text);
    EXPECT_EQ(Text(text), "");
}

// 0 means valid, 1 a parenthesis left open, 2 one closed before it was opened, 3 a missing
// connector between rows and 4 a missing restriction. In ") then (" the totals agree, yet the
// depth falls to -1 on row 1. In the last case row 1 also closes too early, but the missing
// restriction wins.
TEST(FilterRowsTest, ValidateRowsAnswersTheFirstProblem) {
    struct Case {
        const char* name;
        std::vector<RowSpec> rows;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty grid", {}, 0},
        {"balanced", {{false, 2, 1, 0, kAnd}, {false, 0, 2, 2, 0}}, 0},
        {"(( then )", {{false, 2, 1, 0, kAnd}, {false, 0, 2, 1, 0}}, 1},
        {") then (", {{false, 0, 1, 1, kAnd}, {false, 1, 2, 0, 0}}, 2},
        {"connector 0 before the last row", {{false, 0, 1, 0, 0}, {false, 0, 2, 0, kAnd}}, 3},
        {"a row without restriction", {{false, 0, 1, 0, kAnd}, {false, 0, 0, 0, 0}}, 4},
        {"the missing restriction comes first", {{false, 0, 0, 1, kAnd}, {false, 0, 2, 0, 0}}, 4},
    };
    for (const Case& c : cases) {
        CTestFilter filter;
        Fill(filter, c.rows);
        EXPECT_EQ(filter.ValidateRows(), c.expected) << c.name;
    }
}

TEST(FilterRowsTest, RowPositionsAreOneBased) {
    CTestFilter filter;
    Fill(filter, {{false, 0, 1, 0, kAnd}, {false, 0, 3, 0, kAnd}});
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = Fixed(2);
    EXPECT_TRUE(filter.InsertRow(2, std::move(row)));
    // With three rows, positions 1 to 4 are accepted and 4 would append; 5 would leave a gap.
    EXPECT_FALSE(filter.InsertRow(5, std::make_unique<CFilterRow>()));
    EXPECT_FALSE(filter.InsertRow(0, std::make_unique<CFilterRow>()));
    EXPECT_EQ(filter.GetRow(0), nullptr);
    EXPECT_EQ(filter.GetRow(4), nullptr);
    EXPECT_EQ(filter.GetRow(2)->m_pRestriction->GetFieldKey(), 2);

    auto replacement = std::make_unique<CFilterRow>();
    replacement->m_pRestriction = Fixed(4);
    EXPECT_TRUE(filter.ReplaceRow(1, std::move(replacement)));
    // The keys are 4, 2, 3 at this point, so removing row 3 leaves 4, 2.
    filter.RemoveRow(3);
    ASSERT_EQ(filter.GetRowCount(), 2);
    EXPECT_EQ(filter.GetRow(1)->m_pRestriction->GetFieldKey(), 4);
    EXPECT_EQ(filter.GetRow(2)->m_pRestriction->GetFieldKey(), 2);

    CAdvDynamicArray keys(4);
    // Key 2 is there beforehand, so collecting from keys 4 and 2 adds just the 4, which lands at
    // one-based position 2.
    keys.AddUnique(2);
    filter.CollectFieldKeys(keys);
    ASSERT_EQ(keys.GetCount(), 2u);
    EXPECT_EQ(keys.GetValue(2), 4);
}

TEST(FilterRowsTest, CheckPrependRestrictionAnswersCodesAndWrap) {
    struct Case {
        const char* name;
        std::vector<RowSpec> rows;
        int32_t key;
        bool ok;
        int32_t code;
        bool wrap;
    };
    // Twelve rows are a full grid, with no place for one more in front.
    std::vector<RowSpec> twelve(12, RowSpec{false, 0, 1, 0, kAnd});
    // Wrap is asked for where an OR outside parentheses would otherwise split from the new
    // condition. Wrapping puts one more parenthesis on the first and last row, so when either
    // already has 4 the answer is code 4, with wrap still true.
    const Case cases[] = {
        {"refused", {{false, 0, 1, 0, kAnd}}, 9, false, 2, false},
        {"full grid", twelve, 1, false, 3, false},
        {"only ANDs",
         {{false, 0, 1, 0, kAnd}, {false, 0, 2, 0, kAnd}, {false, 0, 3, 0, kAnd}},
         1,
         true,
         0,
         false},
        {"top-level OR",
         {{false, 0, 1, 0, kOr}, {false, 0, 2, 0, kAnd}, {false, 0, 3, 0, 0}},
         1,
         true,
         0,
         true},
        {"already one group after an AND",
         {{false, 0, 1, 0, kAnd}, {false, 1, 2, 0, kOr}, {false, 0, 3, 1, 0}},
         1,
         true,
         0,
         false},
        {"two rows joined by OR", {{false, 0, 1, 0, kOr}, {false, 0, 2, 0, 0}}, 1, true, 0, true},
        {"first row opens 4",
         {{false, 4, 1, 0, kOr}, {false, 0, 2, 0, kAnd}, {false, 0, 3, 4, 0}},
         1,
         false,
         4,
         true},
        {"last row closes 4",
         {{false, 0, 1, 0, kAnd}, {false, 0, 2, 0, kOr}, {false, 0, 3, 4, 0}},
         1,
         false,
         4,
         true},
    };
    for (const Case& c : cases) {
        CTestFilter filter;
        filter.m_nRefusedKey = 9;
        Fill(filter, c.rows);
        // Both outputs start with values that differ from most expected ones, so a path that
        // forgets to write them shows up.
        int32_t code = -1;
        bool wrap = true;
        EXPECT_EQ(filter.CheckPrependRestriction(*Fixed(c.key), code, wrap), c.ok) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(wrap, c.wrap) << c.name;
    }
}

TEST(FilterRowsTest, PrependWithWrapKeepsTheOldRowsOneGroup) {
    CItemToZaziz record;
    CTestFilter filter;
    // A OR B, with A true: the search condition X false must still exclude.
    AddRow(filter, false, 0, 1, 0, kOr, true);
    AddRow(filter, false, 0, 2, 0, 0, false);
    int32_t code = 0;
    bool wrap = false;
    ASSERT_TRUE(filter.CheckPrependRestriction(*Fixed(24), code, wrap));
    // AND binds first, so without the wrap this would read ([1]&[2])|[3], and a record matching
    // just the last row would get past the new condition.
    filter.PrependRestriction(Fixed(24, false), wrap);
    CNBString text;
    filter.BuildExpression(text);
    EXPECT_EQ(Text(text), "[1]&([2]|[3])");
    EXPECT_FALSE(filter.Matches(record, 1, nullptr));

    CTestFilter plain;
    AddRow(plain, false, 0, 1, 0, kAnd);
    // A single old row needs no group, so asking for the wrap adds no parentheses.
    plain.PrependRestriction(Fixed(24), true);
    plain.BuildExpression(text);
    EXPECT_EQ(Text(text), "[1]&[2]");
}

TEST(FilterRowsTest, BuildDescriptionNamesFieldsAndConnectors) {
    CTestFilter filter;
    Fill(filter,
         {{true, 1, 1, 0, kAnd}, {false, 0, 2, 1, kOr}, {false, 0, 3, 0, 0}, {false, 0, 4, 0, 0}});
    // The old text must be replaced, not appended to.
    CNBString text("old");
    filter.BuildDescription(text, nullptr);
    // Row 1's NOT stands before its opening parenthesis. Rows 3 and 4 have connector 0, which
    // writes no word between [C] and [D].
    EXPECT_EQ(Text(text), "NOT ( [A]  AND  [B] ) OR  [C]  [D] ");
}

// ---- wire

void FillForWire(CTestFilter& filter) {
    // ExpectedFilterBytes spells out these same values, so a change here needs one there. Row 1
    // has connector 0 on purpose: it is written as AND.
    filter.SetRecordID(17);
    filter.SetFilterType(1);
    filter.SetName("Open bugs");
    filter.SetOwnerId(5);
    filter.SetAccessStat(kFilterSharedWithUsers);
    filter.SetDescription("mine");
    AddRow(filter, true, 1, 0x00010002, 0, 0, true);
    AddRow(filter, false, 0, 3, 1, kOr, false);
}

NBWireBuilder& FixedRestrictionBytes(NBWireBuilder& b, bool notFlag, int32_t key, bool value) {
    // In order: kind, item type, the condition's own not flag, field key, a zero byte from the
    // base part, then m_bValue and m_bToday.
    return b.Short(7).Long(NBKindCode("dfct")).Byte(notFlag).Long(key).Byte(0).Byte(value).Byte(0);
}

NBWireBuilder ExpectedFilterBytes() {
    NBWireBuilder b;
    // The header runs up to the access stat; the description and the row count follow. Each row is
    // its not flag, opening parentheses, restriction, closing parentheses and connector, where 2
    // is AND and 3 is OR.
    b.RecordPart(17).Short(1).Text("Open bugs").Long(5).Short(4).Text("mine").Long(2);
    b.Byte(1).Short(1);
    FixedRestrictionBytes(b, false, 0x00010002, true).Short(0).Short(2);
    b.Byte(0).Short(0);
    FixedRestrictionBytes(b, false, 3, false).Short(1).Short(3);
    return b;
}

TEST(FilterWireTest, FilterWritesHeaderDescriptionAndRows) {
    CTestFilter filter;
    FillForWire(filter);
    CNBReqBuffer buffer;
    ASSERT_TRUE(filter.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), ExpectedFilterBytes().Bytes());
    // A connector other than OR is held as AND once written.
    EXPECT_EQ(filter.GetRow(1)->m_nConnector, kFilterConnectorAnd);

    CTestFilter read;
    // Reading starts from the hand-built bytes rather than the output above, so matching mistakes
    // in writer and reader cannot hide each other.
    ExpectedFilterBytes().LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetRecordID(), 17);
    EXPECT_EQ(Text(read.GetName()), "Open bugs");
    EXPECT_EQ(Text(read.GetDescription()), "mine");
    EXPECT_FALSE(read.Differs(filter));
    ASSERT_EQ(read.GetRowCount(), 2);
    EXPECT_TRUE(read.GetRow(1)->m_bNot);
    EXPECT_EQ(read.GetRow(1)->m_pRestriction->GetFieldKey(), 0x00010002);
    EXPECT_EQ(read.GetRow(2)->m_nCloseParen, 1);
    EXPECT_EQ(read.GetRow(2)->m_nConnector, kFilterConnectorOr);
    CItemToZaziz record;
    // !([1]&[2]) with A true and B false.
    EXPECT_TRUE(read.Matches(record, 1, nullptr));
}

TEST(FilterWireTest, AnIncompleteRowIsNotSent) {
    CTestFilter filter;
    FillForWire(filter);
    // The row has no restriction, so it is skipped and the row count sent stays 2, giving the same
    // bytes as without it.
    AddRow(filter, false, 0, 0, 0, kAnd);
    CNBReqBuffer buffer;
    ASSERT_TRUE(filter.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), ExpectedFilterBytes().Bytes());
}

TEST(FilterWireTest, BadInputLeavesTheFilterEmpty) {
    struct Case {
        const char* name;
        NBWireBuilder bytes;
    };
    // A valid beginning up to the description; each bad message adds its own row count and what
    // follows it.
    NBWireBuilder header;
    header.RecordPart(17).Short(1).Text("Open bugs").Long(5).Short(4).Text("mine");
    NBWireBuilder unknownKind = header;
    unknownKind.Long(1)
        .Byte(0)
        .Short(0)
        .Short(42)
        .Long(NBKindCode("dfct"))
        .Byte(0)
        .Short(0)
        .Short(0)
        .Short(0)
        .Long(0)
        .Long(0);
    NBWireBuilder treeNodeInRow = header;
    treeNodeInRow.Long(1).Byte(0).Short(0).Short(2).Long(0).Byte(0).Long(0).Long(0).Long(0).Long(0);
    NBWireBuilder hugeCount = header;
    hugeCount.Long(100000).Long(0);
    NBWireBuilder negativeCount = header;
    negativeCount.Long(-1);
    NBWireBuilder truncated = ExpectedFilterBytes();
    std::vector<uint8_t> cut = truncated.Bytes();
    // Cuts into the end of the second row, so the first row reads whole and must still be dropped.
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"unknown restriction kind", unknownKind},           {"tree node in a row", treeNodeInRow},
        {"count larger than the message", hugeCount},        {"negative count", negativeCount},
        {"truncated last row", NBWireBuilder().Append(cut)},
    };
    for (const Case& c : cases) {
        CTestFilter filter;
        // Filled beforehand, so the checks show that a failed read clears old content as well as
        // whatever it had read so far.
        FillForWire(filter);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(filter.ReadMembersFromReqBuffer(buffer)) << c.name;
        EXPECT_EQ(filter.GetRowCount(), 0) << c.name;
        EXPECT_EQ(Text(filter.GetDescription()), "") << c.name;
        EXPECT_EQ(Text(filter.GetName()), "") << c.name;
    }
}

TEST(FilterWireTest, HeaderCopyAndDiffers) {
    CTestFilter filter;
    FillForWire(filter);
    std::unique_ptr<CFilterBase> header = filter.CreateHeaderCopy();
    ASSERT_NE(header, nullptr);
    // The header copy has neither description nor rows, so Differs called on it compares header
    // fields alone.
    EXPECT_FALSE(header->Differs(filter));
    EXPECT_EQ(header->GetOwnerId(), 5);
    EXPECT_EQ(header->GetAccessStat(), kFilterSharedWithUsers);

    CFilterBase other;
    CNBReqBuffer buffer;
    header->WriteMembersToReqBuffer(buffer);
    NBWireBuilder expected;
    expected.RecordPart(17).Short(1).Text("Open bugs").Long(5).Short(4);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    other.SetName("open bugs");
    EXPECT_TRUE(other.Differs(*header));
    header->SetName("open bugs");
    header->SetRecordID(-1);
    header->SetFilterType(0);
    header->SetOwnerId(0);
    // The access stat is now the one compared field still apart from the untouched header; setting
    // it to kFilterSharedWithEveryone ends the difference.
    EXPECT_TRUE(other.Differs(*header));
    header->SetAccessStat(kFilterSharedWithEveryone);
    EXPECT_FALSE(other.Differs(*header));
}

TEST(FilterWireTest, ListFieldValuesAreCutToTheirWidth) {
    CTestFilter filter;
    filter.SetName("Name");
    filter.SetDescription("A description of twenty");
    filter.SetOwnerId(12);
    filter.SetAccessStat(kFilterPrivate);
    struct Case {
        int32_t field;
        int32_t maxLength;
        bool written;
        int32_t kind;
        NBWireBuilder bytes;
    };
    // A width of 10 keeps 7 characters and adds three dots, "A descr...". A width of 3 has no room
    // for text beside the dots, so the text goes out whole. Unknown field 5 answers false, writes
    // a single zero byte and leaves the kind as it was.
    const Case cases[] = {
        {1, 32, true, 2, NBWireBuilder().Byte(1).Text("Name")},
        {2, 10, true, 2, NBWireBuilder().Byte(1).Text("A descr...")},
        {2, 3, true, 2, NBWireBuilder().Byte(1).Text("A description of twenty")},
        {3, 32, true, kItemKindUser, NBWireBuilder().Long(12)},
        {4, 32, true, 8, NBWireBuilder().Long(3)},
        {5, 32, false, -7, NBWireBuilder().Byte(0)},
    };
    for (const Case& c : cases) {
        CNBReqBuffer buffer;
        // A marker value, so the last case can show that the kind was not touched.
        int32_t kind = -7;
        EXPECT_EQ(filter.WriteFieldValueToReqBuffer(c.field, buffer, kind, nullptr, c.maxLength),
                  c.written)
            << c.field;
        EXPECT_EQ(kind, c.kind) << c.field;
        EXPECT_EQ(NBBodyBytes(buffer), c.bytes.Bytes()) << c.field;
    }
    filter.SetAccessStat(kFilterSharedWithEveryone);
    filter.ClearFieldGroup(1);
    EXPECT_EQ(filter.GetAccessStat(), kFilterPrivate);
}

// ---- lists

class CNameLookup : public CHVLookup {
public:
    bool GetItemText(CNBString& text, const CNBFieldValue& value, int32_t kind,
                     bool) const override {
        // Gives user 1 the later name, so sorting owners by name runs opposite to sorting them by
        // id.
        text.Assign(kind == kItemKindUser && value.m_nValue == 1 ? "zed" : "amy");
        return true;
    }
};

TEST(FilterListTest, WriteAsBaseListSendsHeadersOnly) {
    CFilterList list(kItemKindDefectFilter, 3);
    auto filter = std::make_unique<CTestFilter>();
    FillForWire(*filter);
    list.AddItem(filter.release());
    CNBReqBuffer buffer;
    ASSERT_TRUE(CFilterList::WriteAsBaseList(&list, buffer));
    NBWireBuilder expected;
    // After the list's own fields comes the filter's header up to the access stat, without its
    // description and rows.
    expected.Long(1).Short(1).Long(1).Long(-1).Long(3).Long(NBKindCode("fltb")).Byte(1).Short(0);
    expected.RecordPart(17).Short(1).Text("Open bugs").Long(5).Short(4);
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    // Reading has to start again at the body, because the buffer was just written.
    buffer.RewindToBody();
    CFilterBaseList headers;
    ASSERT_TRUE(headers.ReadFromReqBuffer(buffer));
    ASSERT_NE(headers.FindFilter(17), nullptr);
    EXPECT_EQ(Text(headers.FindFilter(17)->GetName()), "Open bugs");

    CNBReqBuffer none;
    CFilterList::WriteAsBaseList(nullptr, none);
    // A null list is sent as a lone -1, which differs from a list with a count of 0.
    EXPECT_EQ(NBBodyBytes(none), NBWireBuilder().Long(-1).Bytes());
}

TEST(FilterListTest, CompareByField) {
    CFilterBaseList list;
    CFilterBase a;
    a.SetName("alpha");
    a.SetOwnerId(1);
    a.SetAccessStat(3);
    a.SetRecordID(-1);
    CFilterBase b;
    b.SetName("Beta");
    b.SetOwnerId(2);
    b.SetAccessStat(1);
    b.SetRecordID(4);
    // Case is ignored: compared by bytes, "Beta" would come before "alpha".
    EXPECT_LT(list.CompareItemsByField(1, &a, &b), 0);
    EXPECT_EQ(list.CompareItemsByField(3, &a, &b), 0);  // no lookup
    CNameLookup lookup;
    list.SetLookup(&lookup);
    EXPECT_GT(list.CompareItemsByField(3, &a, &b), 0);  // "zed" after "amy"
    EXPECT_GT(list.CompareItemsByField(4, &a, &b), 0);
    EXPECT_GT(list.CompareItemsByField(23456, &a, &b), 0);  // -1 as unsigned
    // An unknown field makes the two items equal instead of failing.
    EXPECT_EQ(list.CompareItemsByField(9, &a, &b), 0);

    CFilterList filters(kItemKindDefectFilter, 0);
    CTestFilter x;
    x.SetDescription("Zebra");
    CTestFilter y;
    y.SetDescription("apple");
    EXPECT_GT(filters.CompareItemsByField(2, &x, &y), 0);
    // The list cannot make a filter by itself, so callers have to expect null here.
    EXPECT_EQ(filters.CreateItem(), nullptr);
    auto empty = filters.CreateEmptyList();
    EXPECT_EQ(empty->GetItemKind(), kItemKindDefectFilter);
}

}  // namespace
