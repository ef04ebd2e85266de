/*
 * Checks the record list sort by building small lists, sorting them with SortRecordList and
 * comparing the row ids that come out. Hand-written cases fix the order for particular column
 * kinds, directions and tie-breaks. Others sort the same rows in two ways, placed after a sorted
 * head or sorted whole, and expect one result. The random tests at the end build
 * CNBRecordListSortKeys directly on a list that was just sorted, because the sort is what finds
 * the columns the keys read. Row n of the keys is then row n of the sorted list.
 */
#include "client/shell/record_list_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "client/shell/record_list_test_support.h"
#include "common/compare.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/lookup/lookup_test_support.h"

namespace {

using namespace nb_client_list_test;
using nb_lookup_test::AddTestField;

// Key of the sort column in most lists here. It must differ from the id column's key 1, from 60
// for a second column, and from 77 and 88, which stand for fields that no column has.
constexpr int32_t kSortField = 50;

// The test project with a priority list whose order differs from its names'
// and issue custom fields of every type the sort tells apart: 303 date, 304
// date-time, 305 text, 306 integer, 307 decimal, 308 version, 309 an edit
// format the sort leaves equal; 302 is a check box.
struct SortProject : nb_lookup_test::NBTestProject {
    // In AddNewItem the second argument is the place in the pop-up and the third the value a cell
    // holds. Sorting by place gives Bravo, Charlie, Alpha, or values 2, 3, 1, so a sort by name or
    // by value would be noticed.
    SortProject() {
        auto* priorities = new CFieldItemNameList(NBKindCode("prio"), 0);
        priorities->AddNewItem("Alpha", 3, 1);
        priorities->AddNewItem("Bravo", 1, 2);
        priorities->AddNewItem("Charlie", 2, 3);
        lookup.SetList(NBKindCode("prio"), priorities, true);

        // Extends the standard test fields, so numbers 301 to 305 come from there. Zeta gets place
        // 0 and value 3: an order by value would put it last, the order by place puts it first.
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        // Platform's items: 1 "Linux" and 2 "Windows", and one placed before both.
        fields->FindField(kRecordKindDefect, 0, 301)
            ->AddPopupItem(new CFieldItemName("Zeta", 0, 3));
        AddTestField(*fields, 9006, 0, 306, "COUN", "Count", "Count", kFieldControlEdit,
                     kFieldValueInteger, 6);
        AddTestField(*fields, 9007, 0, 307, "COST", "Cost", "Cost", kFieldControlEdit,
                     kFieldValueDecimal, 7);
        AddTestField(*fields, 9008, 0, 308, "BILD", "Build", "Build", kFieldControlVersionPopup,
                     kFieldValueText, 8);
        AddTestField(*fields, 9009, 0, 309, "MULT", "Multi", "Multi", kFieldControlEdit,
                     kFieldValueDateTime, 9);
        lookup.SetFieldDefinitions(fields, true);
    }
};

CNBRecordListCell Date(int16_t year, int16_t month, int16_t day) {
    return CNBRecordListCell::FromDate(CHVDate(year, month, day));
}

// The field number need not be defined: the cases use 399 for a field that the project doesn't
// have.
CNBRecordListCell Issue(int32_t fieldKey, const char* text) {
    return Custom(kItemKindDefect, fieldKey, text);
}

// An issue list of the id column and one sort column, sorted ascending by it.
CNBRecordList& SortColumnList(CNBRecordList& list, int32_t kind, int32_t fieldKey = kSortField) {
    // Callers chain further setters on the returned list. Direction and secondary field are left
    // at the list's defaults, which the expected orders rely on: ascending, with ids deciding
    // between equal rows.
    list.SetRecordType(kItemKindDefect);
    list.AddColumn(1, 1);
    list.AddColumn(fieldKey, kind);
    list.SetPrimarySortField(fieldKey);
    return list;
}

// One list to build and the ids it must show after the sort. The ids in expected are the 1-based
// places of the cells in rows, so {3, 1, 2} means that the third cell sorts first.
struct SortCase {
    const char* name;
    int32_t kind;
    int32_t fieldKey;
    // Adds rows 1, 2, ... with their sort cells.
    std::function<void(CNBRecordList&)> rows;
    std::vector<int32_t> expected;
    bool naturalOrder = false;
};

// Takes functions that make cells, not cells, because std::function needs a copyable target and a
// captured cell could not be copied.
template <class... Cells>
std::function<void(CNBRecordList&)> SortCells(Cells... cells) {
    // Cells are move-only; each call of the filler makes them again.
    return [=](CNBRecordList& list) {
        // Local to the call, so ids start at 1 for each list that is filled. The fold over the
        // comma operator runs left to right, which makes ids follow the order of the arguments.
        int32_t id = 0;
        auto add = [&](const auto& make) {
            ++id;
            AddCells(list, id, Value(id), make());
        };
        (add(cells), ...);
    };
}

// Wraps an expression so that it is evaluated when the row is added. The lambda captures nothing,
// so the expression can use constants and functions but no local variables of the test.
#define CELL(expr) [] { return expr; }

// Each case gets a new list, while the project and its lookup are shared, so a case must not
// change the project.
TEST(RecordListSort, EachValueKindComparesAsItsColumnSays) {
    SortProject project;
    const int32_t user = kItemKindUser;
    // Equal cells fall back to ids, which several cases use to show what counts as equal. In "date
    // custom field by day alone" rows 2 and 3 share a day, and row 2 stays ahead though its time
    // is later: {2, 3, 1}. Where a kind or field has no order, the result is {1, 2, 3} whatever
    // the cells hold. Numeric fields hold texts such as "10" and "2", chosen so that a text
    // comparison would give the other order.
    const std::vector<SortCase> cases = {
        {"texts without case, a missing text first, ties by id",
         2,
         kSortField,
         SortCells(CELL(Text("beta")), CELL(CNBRecordListCell()), CELL(Text("Alpha")),
                   CELL(Text("ALPHA")), CELL(Text("alpha2"))),
         {2, 3, 4, 5, 1}},
        {"doubles, missing first",
         4,
         kSortField,
         SortCells(CELL(CNBRecordListCell::FromDouble(2.5)), CELL(CNBRecordListCell()),
                   CELL(CNBRecordListCell::FromDouble(-1.0)),
                   CELL(CNBRecordListCell::FromDouble(2.5))),
         {2, 3, 1, 4}},
        {"three states: other values, then 0, then 1",
         5,
         kSortField,
         SortCells(CELL(Value(1)), CELL(Value(0)), CELL(Value(7)), CELL(Value(0))),
         {3, 2, 4, 1}},
        {"signed numbers",
         0,
         kSortField,
         SortCells(CELL(Value(5)), CELL(Value(-3)), CELL(Value(5)), CELL(Value(0))),
         {2, 4, 1, 3}},
        {"dates: missing, unset, then by day",
         25,
         kSortField,
         SortCells(CELL(Date(2024, 3, 5)), CELL(CNBRecordListCell::FromDate(CHVDate())),
                   CELL(CNBRecordListCell()), CELL(Date(2023, 1, 1))),
         {3, 2, 4, 1}},
        {"natural order, a missing text as empty",
         33,
         kSortField,
         SortCells(CELL(Text("item10")), CELL(Text("item2")), CELL(Text("Item 2")),
                   CELL(CNBRecordListCell())),
         {4, 2, 3, 1}},
        {"priorities by the pop-up's order, not by name",
         NBKindCode("prio"),
         kSortField,
         SortCells(CELL(Value(1)), CELL(Value(2)), CELL(Value(3)), CELL(Value(9))),
         {4, 2, 3, 1}},
        {"status: missing, unknown state, state order, then assigned names",
         16,
         kSortField,
         SortCells(CELL(Status(3)), CELL(CNBRecordListCell()), CELL(Status(9)),
                   CELL(Status(1, {2})), CELL(Status(1, {1}))),
         {2, 3, 5, 4, 1}},
        {"users by full name, unknown first",
         user,
         kSortField,
         SortCells(CELL(Value(2)), CELL(Value(1)), CELL(Value(99))),
         {3, 2, 1}},
        {"test configurations by name",
         NBKindCode("scfg"),
         kSortField,
         SortCells(CELL(Value(2)), CELL(Value(1)), CELL(Value(7))),
         {3, 2, 1}},
        {"workflow states by their order, unknown first",
         NBKindCode("wste"),
         kSortField,
         SortCells(CELL(Value(3)), CELL(Value(1)), CELL(Value(8))),
         {3, 2, 1}},
        {"security groups by name",
         NBKindCode("ugrp"),
         kSortField,
         SortCells(CELL(Value(2)), CELL(Value(1))),
         {2, 1}},
        {"an unknown code leaves rows equal",
         NBKindCode("xxxx"),
         kSortField,
         SortCells(CELL(Value(3)), CELL(Value(1)), CELL(Value(2))),
         {1, 2, 3}},
        {"an unknown number kind leaves rows equal",
         99,
         kSortField,
         SortCells(CELL(Value(3)), CELL(Value(1)), CELL(Value(2))),
         {1, 2, 3}},
        {"issue company column by the users' companies",
         17,
         39,
         SortCells(CELL(Value(3)), CELL(Value(1)), CELL(Value(99))),
         {3, 1, 2}},
        {"issue group column by the users' group names",
         18,
         44,
         SortCells(CELL(Value(2)), CELL(Value(1)), CELL(Value(99))),
         {3, 2, 1}},
        {"assigned users by their names",
         42,
         kSortField,
         SortCells(CELL(Ids({2})), CELL(Ids({1})), CELL(CNBRecordListCell())),
         {3, 2, 1}},
        {"phone numbers by their texts",
         7,
         kSortField,
         SortCells(CELL(Phone(1, "555")), CELL(Phone(1, "444")), CELL(CNBRecordListCell())),
         {3, 2, 1}},
        {"phone numbers by their display texts (type name first), not by number or type",
         7,
         kSortField,
         SortCells(CELL(Phone(1, "111")), CELL(Phone(3, "999")), CELL(Phone(2, "555"))),
         {3, 2, 1}},
        {"numeric custom field: empty texts first, then by value",
         43,
         kSortField,
         SortCells(CELL(Issue(306, "10")), CELL(Issue(306, "")), CELL(Issue(306, "2")),
                   CELL(Issue(306, ""))),
         {2, 4, 3, 1}},
        {"decimal custom field",
         43,
         kSortField,
         SortCells(CELL(Issue(307, "2.5")), CELL(Issue(307, "")), CELL(Issue(307, "10.25")),
                   CELL(Issue(307, "-1"))),
         {2, 4, 1, 3}},
        {"pop-up custom field by its items' order",
         43,
         kSortField,
         SortCells(CELL(Issue(301, "2")), CELL(Issue(301, "3")), CELL(Issue(301, "5")),
                   CELL(CNBRecordListCell()), CELL(Issue(301, "1"))),
         {4, 3, 2, 5, 1}},
        {"text and check-box custom fields without case",
         43,
         kSortField,
         SortCells(CELL(Issue(305, "beta")), CELL(Issue(302, "ALPHA")), CELL(Issue(305, "alpha"))),
         {2, 3, 1}},
        {"date-time custom field with the time",
         43,
         kSortField,
         SortCells(CELL(Issue(304, "2024010512:00:00")), CELL(Issue(304, "2024010508:00:00")),
                   CELL(Issue(304, ""))),
         {3, 2, 1}},
        {"date custom field by day alone",
         43,
         kSortField,
         SortCells(CELL(Issue(303, "2024010612:00:00")), CELL(Issue(303, "2024010512:00:00")),
                   CELL(Issue(303, "2024010508:00:00"))),
         {2, 3, 1}},
        {"version custom field without the text order: equal",
         43,
         kSortField,
         SortCells(CELL(Issue(308, "v10")), CELL(Issue(308, "v9")), CELL(Issue(308, "v2"))),
         {1, 2, 3}},
        {"version custom field in natural order",
         43,
         kSortField,
         SortCells(CELL(Issue(308, "v10")), CELL(Issue(308, "v9")), CELL(Issue(308, "v2"))),
         {3, 2, 1},
         true},
        {"edit field of another format and unknown fields: equal",
         43,
         kSortField,
         SortCells(CELL(Issue(309, "b")), CELL(Issue(399, "a")), CELL(Issue(309, "a"))),
         {1, 2, 3}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRecordList list;
        SortColumnList(list, c.kind, c.fieldKey);
        // Set before the sort, since the keys are built with it. Fields such as 308 depend on it:
        // without it v10, v9 and v2 are equal and keep id order, with it they become v2, v9, v10.
        list.SetNaturalTextOrder(c.naturalOrder);
        c.rows(list);
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), c.expected);
    }
}

TEST(RecordListSort, DirectionAndTieBreaks) {
    SortProject project;
    // Appends rows in the order given and clears nothing, so a block can call it again to add rows
    // behind those already sorted.
    auto rowsOf = [](CNBRecordList& list, std::vector<std::pair<int32_t, const char*>> rows) {
        for (const auto& [id, text] : rows) {
            AddCells(list, id, Value(id), Text(text));
        }
    };
    {
        SCOPED_TRACE("descending: equal rows by the higher id first");
        CNBRecordList list;
        // Order 2 is descending, and it turns the id tie-break too. The b of row 3 comes first,
        // then the equal texts a, A and a with ids 4, 2, 1.
        SortColumnList(list, 2).SetSortOrder(2);
        rowsOf(list, {{1, "a"}, {3, "b"}, {2, "a"}, {4, "A"}});
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{3, 4, 2, 1}));
    }
    {
        SCOPED_TRACE("no secondary column: equal rows keep their order");
        CNBRecordList list;
        // No column has key 77, so no secondary column is found. Equal rows are then not ordered
        // by id either but stay as they were added: 3, 2, 4 for the three a rows.
        SortColumnList(list, 2).SetSecondarySortField(77);
        rowsOf(list, {{3, "a"}, {1, "b"}, {2, "a"}, {4, "a"}});
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{3, 2, 4, 1}));
        // Starts from 3, 2, 4, 1. Turning the direction moves b to the front but doesn't reverse
        // the equal rows, as simply reading the list backwards would.
        list.SetSortOrder(2);
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{1, 3, 2, 4}));
    }
    {
        SCOPED_TRACE("a sorted list's new rows at its end are sorted in");
        CNBRecordList list;
        SortColumnList(list, 2);
        rowsOf(list, {{1, "a"}, {2, "c"}, {3, "e"}});
        SortRecordList(&list, &project.lookup);
        // Adds b, d, a and f behind the sorted a, c, e. Row 6 ties with row 1 on a and follows it
        // by id, and row 0 comes last because f outranks its low id.
        rowsOf(list, {{5, "b"}, {4, "d"}, {6, "a"}, {0, "f"}});
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{1, 6, 5, 2, 4, 3, 0}));
        // Turning the direction means that the rows sorted so far are no longer in the wanted
        // order, so the result must be the full reverse, ids included.
        list.SetSortOrder(2);
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{0, 3, 4, 2, 5, 6, 1}));
    }
    {
        SCOPED_TRACE("the secondary column decides before the id");
        CNBRecordList list;
        SortColumnList(list, 2);
        list.AddColumn(60, 0);
        // All three texts are equal, so column 60 decides: row 2 holds 4 and leads. Rows 1 and 3
        // both hold 5 and fall through to their ids.
        list.SetSecondarySortField(60);
        AddCells(list, 1, Value(1), Text("a"), Value(5));
        AddCells(list, 2, Value(2), Text("a"), Value(4));
        AddCells(list, 3, Value(3), Text("a"), Value(5));
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{2, 1, 3}));
        // Positions count from 1: the id column, the text column, then this one.
        EXPECT_EQ(list.GetSecondarySortColumn().position, 3);
        EXPECT_EQ(list.GetSecondarySortColumn().valueKind, 0);
    }
    {
        SCOPED_TRACE("no primary column: rows equal on it, ids decide");
        CNBRecordList list;
        // Key 88 matches no column, which shows as position 0. By text the order would be 3, 2, 1,
        // so the expected 1, 2, 3 proves that the text column took no part.
        SortColumnList(list, 2).SetPrimarySortField(88);
        rowsOf(list, {{3, "a"}, {1, "c"}, {2, "b"}});
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(list.GetPrimarySortColumn().position, 0);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{1, 2, 3}));
    }
    {
        SCOPED_TRACE("ids compare unsigned");
        CNBRecordList list;
        SortColumnList(list, 2);
        // As an unsigned number -1 is 4294967295, so that row goes after 5. A signed comparison
        // would put it first.
        rowsOf(list, {{-1, "a"}, {5, "a"}, {0, "a"}});
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{0, 5, -1}));
    }
    {
        SCOPED_TRACE("rows without cells, or short of the column, sort first");
        CNBRecordList list;
        SortColumnList(list, 0);
        // The value is negative on purpose: a missing cell must sort below -5 and must not be read
        // as 0.
        AddCells(list, 1, Value(1), Value(-5));
        // This row has no cells at all, while row 3 has its id cell and nothing for the sort
        // column. Both count as missing, so their ids decide.
        list.AddRow(2, 0, nullptr, true, 0, 0);
        AddCells(list, 3, Value(3));
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{2, 3, 1}));
    }
}

// A sorted list takes a change list: rows removed (ids named twice, absent
// ones too), the changed and added rows appended, then sorted again. Placing
// the appended rows in the order the removal kept must give exactly what a
// sort of every row gives.
TEST(RecordListSort, PlacedRowsLandWhereASortOfEveryRowPutsThem) {
    // Settings for one pair of runs. The change callback runs after the new rows are appended and
    // before the second sort, so it can make the order of the sorted head out of date.
    struct Case {
        const char* name;
        int32_t kind;
        int16_t order;
        // 0: none found, so equal rows keep their order; else a field.
        int32_t secondary;
        // What changes between the two sorts.
        std::function<void(CNBRecordList&)> change = {};
    };
    const std::vector<Case> cases = {
        {"text with equal values, ids decide", 2, 1, -1},
        {"text descending", 2, 2, -1},
        {"text, equal rows in their order", 2, 1, 0},
        {"numbers descending, equal rows in their order", 0, 2, 0},
        {"numbers, a secondary text column", 0, 1, 60},
        {"the direction turned", 2, 1, -1, [](CNBRecordList& list) { list.SetSortOrder(2); }},
        {"the sort column's kind changed", 2, 1, -1,
         [](CNBRecordList& list) { list.SetColumnType(2, 0); }},
    };
    // Five texts but three different keys, as a and A are equal without case, and so are b and B.
    // With 200 rows this gives long runs of equal rows, where a wrong tie-break shows.
    const char* const texts[] = {"a", "B", "b", "A", "c"};
    // Kind 2 takes one of the texts, other kinds a number from 0 to 4, so ties are just as common
    // in the number columns.
    const auto key = [&](int32_t kind, uint32_t n) {
        return kind == 2 ? Text(texts[n % 5]) : Value(static_cast<int32_t>(n % 5));
    };
    SortProject project;
    for (const Case& c : cases) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            // The same rows and change list twice: placed, and sorted whole.
            const auto run = [&](bool whole) {
                // Seeded again in each run, so both runs build the same rows and the same change
                // list. A draw made in just one of the runs would shift the later ones and make
                // the two results incomparable.
                std::mt19937 random(seed);
                CNBRecordList list;
                SortColumnList(list, c.kind).SetSortOrder(c.order);
                list.AddColumn(60, 2);
                // Case value 0 becomes key 77, which no column has. The value -1 goes through as
                // it is and stands for field 1, the id column.
                list.SetSecondarySortField(c.secondary == 0 ? 77 : c.secondary);
                for (int32_t id = 1; id <= 200; ++id) {
                    AddCells(list, id, Value(id), key(c.kind, random()), key(2, random()));
                }
                // Puts the first 200 rows in order, which gives the second sort a sorted head to
                // place new rows into.
                SortRecordList(&list, &project.lookup);
                CAdvDynamicArray removed(4);
                std::vector<int32_t> appended;
                for (int32_t i = 0; i < 30; ++i) {
                    // Ids run from 1 to 200 and may be drawn more than once.
                    const auto id = static_cast<int32_t>(1 + random() % 200);
                    removed.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
                    // Some deleted, the rest changed.
                    if (random() % 3 != 0) {
                        // About two in three of the removed ids come back below with new cells, as
                        // changed rows. The others stay deleted.
                        appended.push_back(id);
                    }
                }
                // Named twice, not in the list, added.
                removed.AppendItem(removed.GetValue(1));
                // Ids end at 200 here, so this one matches no row and its removal must change
                // nothing.
                removed.AppendItem(static_cast<ListValue>(999u));
                for (int32_t id = 300; id < 310; ++id) {
                    appended.push_back(id);
                }
                // Must come before the rows are appended, since changed rows reuse their old ids
                // and would be removed along with the old ones.
                list.RemoveRowsWithIds(removed);
                std::sort(appended.begin(), appended.end());
                // An id drawn twice may have been pushed twice. Without this it would come back as
                // two rows with the same id. Sorting first is needed because std::unique drops
                // only neighbours.
                appended.erase(std::unique(appended.begin(), appended.end()), appended.end());
                for (const int32_t id : appended) {
                    AddCells(list, id, Value(id), key(c.kind, random()), key(2, random()));
                }
                if (c.change) {
                    c.change(list);
                }
                if (whole) {
                    // Drops what the list knows about its sorted rows, so that the next sort
                    // handles every row from scratch. This is the result that placing is measured
                    // against.
                    list.ForgetSortedOrder();
                }
                SortRecordList(&list, &project.lookup);
                // After either way of sorting, the sorted head must cover the whole list, or the
                // next sort would place rows that are already in order.
                EXPECT_EQ(list.GetSortedHead().rows, static_cast<size_t>(list.GetRowCount()));
                return NBRecordListRowIds(list);
            };
            const std::vector<int32_t> placed = run(false);
            EXPECT_EQ(placed, run(true));
            // At most 30 different ids leave the 200 rows and 10 new ones arrive, so 180 is the
            // least possible. A larger count shows that some ids were drawn twice or came back as
            // changed rows.
            EXPECT_GT(placed.size(), 180u);
        }
    }
    {
        SCOPED_TRACE("one row, then one more, then none");
        CNBRecordList list;
        SortColumnList(list, 2);
        AddCells(list, 2, Value(2), Text("b"));
        SortRecordList(&list, &project.lookup);
        // Has the same text as row 2 and is added behind it, so it has to move in front of the
        // one-row head by its id.
        AddCells(list, 1, Value(1), Text("b"));
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{1, 2}));
        CAdvDynamicArray all(4);
        all.AppendItem(1u);
        all.AppendItem(2u);
        // Empties a list that was sorted before. The sort that follows must cope with a list of no
        // rows.
        list.RemoveRowsWithIds(all);
        SortRecordList(&list, &project.lookup);
        EXPECT_EQ(list.GetRowCount(), 0);
    }
}

// A user whose names may hold any bytes, a NUL among them.
struct CBytesNamedUser : CUser {
    // Assigns by length, not as NUL-terminated text, so that bytes after a NUL stay in the name.
    CBytesNamedUser(int32_t id, std::string_view first, std::string_view last) {
        SetRecordID(id);
        m_strFirstName.AssignBytes(first.data(), static_cast<int32_t>(first.size()));
        m_strLastName.AssignBytes(last.data(), static_cast<int32_t>(last.size()));
    }
};

// Sorts by a user column, without and with the same column as the secondary
// (the customer list's name), in both name orders and directions, whole and
// with rows placed after a sorted head; every order must be the one the
// built full names give: an unknown user first, then
// CompareStringsNoCase of the GetFullName texts, then the ids.
TEST(RecordListSort, UserColumnsSortAsTheirBuiltFullNames) {
    using namespace std::string_view_literals;
    // Several pairs hold the same words split at different places, such as "Ann" with "Berg" and
    // "Ann Berg" with an empty last name, so comparing first and last names separately can differ
    // from comparing the built name. Others differ only in case, also for an accented letter.
    // Names with a NUL inside carry the sv suffix, because a string_view made from a plain literal
    // would end at the NUL.
    const std::pair<std::string_view, std::string_view> names[] = {
        {"Ann", "Berg"},      {"ann", "berg"},     {"Ann Berg", ""},
        {"", "Ann Berg"},     {"Berg,", "Ann"},    {"", ""},
        {"Ann", ""},          {"", "Ann"},         {"\xE9mile", "Zola"},
        {"\xC9MILE", "zola"}, {"Emile", "Zola"},   {"An\0x"sv, "Berg"},
        {"An", "Berg"},       {"Ann", "B\0erg"sv}, {"Ann", "B"},
        {"Zed", "Able"}};
    const int32_t kUsers = 6000;
    nb_lookup_test::NBTestProject project;
    auto* users = new CUserList;
    std::mt19937 random(5);
    for (int32_t id = 1; id <= kUsers; ++id) {
        // Sixteen names are spread over 6000 users, so many different users have the same name and
        // the order among them comes down to the record ids.
        const auto& name = names[random() % std::size(names)];
        users->AddItem(new CBytesNamedUser(id, name.first, name.second));
    }
    project.lookup.SetList(kItemKindUser, users, true);
    // More distinct users than the key builder keeps, each named by several rows.
    std::vector<int32_t> values;
    // Two kinds of unknown user are mixed in: every 50th row holds 0, and of the others every 70th
    // holds 6007. User ids run from 1 to 6000, so neither value has a user.
    for (int32_t row = 0; row < 9000; ++row) {
        values.push_back(row % 50 == 0   ? 0
                         : row % 70 == 0 ? kUsers + 7
                                         : static_cast<int32_t>(1 + random() % kUsers));
    }
    // Returns 1 and fills name for a known user. For an unknown one it returns 0 and leaves name
    // with whatever it held before, so the text may be read only when the rank is 1.
    const auto rank = [&](int32_t value, CNBString& name) {
        const CUserBase* user = project.lookup.FindUser(value);
        if (user) {
            user->GetFullName(name, project.lookup.GetNameFormat());
        }
        return user ? 1 : 0;
    };
    for (const bool sameColumn : {false, true}) {
        for (const int16_t format : {kNameOrderFirstLast, kNameOrderLastFirst}) {
            for (const int16_t order : {int16_t{1}, int16_t{2}}) {
                SCOPED_TRACE(testing::Message() << "same column " << sameColumn << ", format "
                                                << format << ", order " << order);
                // The expected order reads the same format from the lookup, so it has to be set
                // before either order is worked out.
                project.lookup.SetNameFormat(format);
                const auto run = [&](bool placed) {
                    CNBRecordList list;
                    list.SetRecordType(kItemKindCustomer);
                    // With key 1 the user column is itself field 1, which the default secondary
                    // sort also uses, so primary and secondary are one column. Otherwise field 1
                    // is a separate id column.
                    const int32_t field = sameColumn ? 1 : kSortField;
                    if (!sameColumn) {
                        list.AddColumn(1, 1);
                    }
                    list.AddColumn(field, kItemKindUser);
                    list.SetPrimarySortField(field);
                    list.SetSortOrder(order);
                    // When placing, the first 8800 of the 9000 rows are sorted on their own and
                    // the last 200 are then added. Otherwise the head is the whole list.
                    const size_t head = placed ? values.size() - 200 : values.size();
                    const auto add = [&](size_t from, size_t to) {
                        for (size_t i = from; i < to; ++i) {
                            const auto id = static_cast<int32_t>(i + 1);
                            // A row needs one cell per column, and the list has a single column
                            // when the user column is field 1.
                            if (sameColumn) {
                                AddCells(list, id, Value(values[i]));
                            } else {
                                AddCells(list, id, Value(id), Value(values[i]));
                            }
                        }
                    };
                    add(0, head);
                    SortRecordList(&list, &project.lookup);
                    // Adds nothing when the head is already the whole list. The sort after it then
                    // runs on a list that is fully sorted and must leave it unchanged.
                    add(head, values.size());
                    SortRecordList(&list, &project.lookup);
                    return NBRecordListRowIds(list);
                };
                std::vector<int32_t> expected(values.size());
                std::iota(expected.begin(), expected.end(), 1);
                // Kept outside the comparison so that their storage can be reused between its many
                // calls.
                CNBString a;
                CNBString b;
                // Ids are all different, so no two elements are equal and std::sort gives a single
                // possible result though it isn't stable.
                std::sort(expected.begin(), expected.end(), [&](int32_t x, int32_t y) {
                    const int32_t rankX = rank(values[static_cast<size_t>(x - 1)], a);
                    const int32_t rankY = rank(values[static_cast<size_t>(y - 1)], b);
                    // Ranks decide first, which puts unknown users ahead. Names are compared when
                    // both ranks are 1. Two unknown users are equal here and go on to the ids.
                    int32_t r = rankX != rankY ? (rankX < rankY ? -1 : 1)
                                : rankX == 1   ? CompareStringsNoCase(&a, &b)
                                               : 0;
                    r = r != 0 ? r : (x > y) - (x < y);
                    // The direction is applied to the finished result, so it turns the ids as
                    // well. Both branches are strict, as std::sort requires: a row never comes
                    // before itself.
                    return order == 2 ? r > 0 : r < 0;
                });
                EXPECT_EQ(run(false), expected);
                EXPECT_EQ(run(true), expected);
            }
        }
    }
}

TEST(RecordListSort, WithoutALookupTheListStaysAsItIs) {
    SortProject project;
    CNBRecordList list;
    SortColumnList(list, 2);
    AddCells(list, 2, Value(2), Text("b"));
    AddCells(list, 1, Value(1), Text("a"));
    SortRecordList(&list, &project.lookup);
    EXPECT_EQ(list.GetSortLookup(), &project.lookup);
    EXPECT_EQ(list.GetPrimarySortColumn().position, 2);
    // Asks for descending before the call without a lookup. A sort would now give 2, 1, so the
    // unchanged 1, 2 proves that the rows were left alone, even though the recorded lookup was
    // replaced by null.
    list.SetSortOrder(2);
    SortRecordList(&list, nullptr);
    EXPECT_EQ(list.GetSortLookup(), nullptr);
    EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{1, 2}));
    // Passes when the call returns: a null list has to be accepted.
    SortRecordList(nullptr, &project.lookup);
}

TEST(RecordListSort, ACellThatNoLongerFitsItsColumnCountsAsMissing) {
    SortProject project;
    CNBRecordList list;
    SortColumnList(list, 2);
    AddCells(list, 1, Value(1), Text("b"));
    AddCells(list, 2, Value(2), Text("a"));
    // The column now says status; its text cells hold no status.
    list.SetColumnType(2, 16);
    // Added after the column changed, so this status cell fits. Rows 1 and 2 count as missing,
    // lead the list and are ordered by id. If their texts were still compared, row 2 with "a"
    // would come before row 1 with "b".
    AddCells(list, 3, Value(3), Status(1));
    SortRecordList(&list, &project.lookup);
    EXPECT_EQ(NBRecordListRowIds(list), (std::vector<int32_t>{1, 2, 3}));
}

// ---- the comparison under random cells of every kind

const int32_t kFuzzKinds[] = {0,
                              1,
                              2,
                              4,
                              5,
                              6,
                              7,
                              8,
                              9,
                              10,
                              11,
                              12,
                              13,
                              14,
                              15,
                              16,
                              17,
                              18,
                              19,
                              21,
                              22,
                              23,
                              24,
                              25,
                              26,
                              28,
                              29,
                              30,
                              31,
                              32,
                              33,
                              40,
                              41,
                              42,
                              43,
                              44,
                              99,
                              NBKindCode("user"),
                              NBKindCode("scfg"),
                              NBKindCode("wste"),
                              NBKindCode("ugrp"),
                              NBKindCode("dflt"),
                              NBKindCode("prio"),
                              NBKindCode("type"),
                              NBKindCode("xxxx")};

// Chosen to come close to each other under different rules: pairs that differ in case, in a space
// or in leading zeros, and an accented word in both cases. Custom fields draw from the same texts,
// so number and date fields also meet values such as "bad" or blanks.
const char* const kFuzzTexts[] = {"",
                                  "a",
                                  "A",
                                  "b",
                                  "a b",
                                  "ab",
                                  "item2",
                                  "Item 10",
                                  "item 2",
                                  "007",
                                  "7",
                                  "\xE9t\xE9",
                                  "\xC9T\xC9",
                                  "x.y",
                                  "x..y",
                                  "10",
                                  "2.5",
                                  "-1",
                                  "2024010512:00:00",
                                  "2024010508:00:00",
                                  "bad",
                                  "  "};

// Makes random cells that can be repeated from the seed. Every draw comes from one engine, so
// adding, removing or moving a draw changes all the data after it.
class CellFuzzer {
public:
    explicit CellFuzzer(uint32_t seed) : m_random(seed) {}

    // Gives 0 to count - 1. The count must be at least 1, as the distribution needs a range that
    // isn't empty.
    int32_t Pick(int32_t count) {
        return std::uniform_int_distribution<int32_t>(0, count - 1)(m_random);
    }
    const char* AnyText() { return kFuzzTexts[Pick(std::size(kFuzzTexts))]; }
    // The two extremes are here because a comparison by subtraction would overflow on them. The
    // values 255 and 256 matter where just the low byte counts: 256 then reads as 0, and 255 as
    // the same as -1.
    int32_t AnyValue() {
        const int32_t values[] = {-3, -1, 0, 1, 2, 3, 4, 5, 255, 256, INT32_MIN, INT32_MAX};
        return values[Pick(std::size(values))];
    }

    // The column's form picks the type of cell, so what is made fits its column. One in six is
    // left empty, except for plain values, which always hold a number.
    CNBRecordListCell Cell(int32_t kind) {
        const NBCellForm form = NBCellFormOfKind(kind);
        if (form != NBCellForm::kValue && Pick(6) == 0) {
            return CNBRecordListCell();
        }
        switch (form) {
            case NBCellForm::kValue:
                return Value(AnyValue());
            case NBCellForm::kText:
                return Text(AnyText());
            case NBCellForm::kDouble: {
                // Negative and positive zero are different bits but equal numbers. NaN is neither
                // less than, equal to nor greater than any number, so the keys have to give it a
                // fixed place.
                const double values[] = {-0.0,
                                         0.0,
                                         1.5,
                                         -1.0,
                                         2.5,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity()};
                return CNBRecordListCell::FromDouble(values[Pick(std::size(values))]);
            }
            case NBCellForm::kPhone:
                return Phone(Pick(4), AnyText());
            case NBCellForm::kStatus:
                return Status(Pick(5), Pick(2) ? std::initializer_list<int32_t>{1}
                                               : std::initializer_list<int32_t>{2, 4});
            case NBCellForm::kDate:
                // One in four dates is unset. The rest fall on one of three days, 5 January,
                // February or March, so equal dates are frequent.
                return Pick(4) == 0 ? CNBRecordListCell::FromDate(CHVDate())
                                    : Date(2024, static_cast<int16_t>(1 + Pick(3)), 5);
            case NBCellForm::kDateTime: {
                CHVDateTime when;
                if (Pick(4) != 0) {
                    // Varies just the hour, from 0 to 2, so that the times of one day have to be
                    // told apart. When this is skipped the value stays unset.
                    when.SetDateTime(2024, 1, 5, static_cast<int16_t>(Pick(3)), 0, 0);
                }
                return CNBRecordListCell::FromDateTime(when);
            }
            case NBCellForm::kPhoneList: {
                auto phones = std::make_unique<CHVPhoneList>();
                phones->Add(static_cast<uint8_t>(Pick(3)), AnyText());
                return CNBRecordListCell::Own(std::move(phones));
            }
            case NBCellForm::kIdArray:
                return Pick(2) ? Ids({1}) : Ids({2, 3});
            case NBCellForm::kCustomField: {
                // Field 399 has no definition. The others cover the field types that the project
                // sets up, and each gets a text picked without regard to its type.
                const int32_t fields[] = {301, 302, 303, 304, 305, 306, 307, 308, 309, 399};
                return Issue(fields[Pick(std::size(fields))], AnyText());
            }
        }
        return CNBRecordListCell();
    }

    // One column per kind; issue columns 39 and 44 for kinds 17 and 18.
    void Fill(CNBRecordList& list, int32_t rows) {
        list.SetRecordType(kItemKindDefect);
        list.AddColumn(1, 1);
        for (int32_t kind : kFuzzKinds) {
            // The count is read before the column is added, so with the id column alone the first
            // key is 101 and later keys rise from there. Keys have to be unique, because SetSort
            // selects columns by key.
            list.AppendColumn(kind == 17   ? 39
                              : kind == 18 ? 44
                                           : 100 + list.GetColumnCount(),
                              kind);
        }
        for (int32_t r = 0; r < rows; ++r) {
            // Ids come from 0 to rows / 2, so some must repeat: 28 rows share 15 possible ids.
            // Rows can thus be equal on the id as well.
            const int32_t id = Pick(rows / 2 + 1);
            // One row in twenty has no cells at all.
            if (Pick(20) == 0) {
                list.AddRow(id, 0, nullptr, true, 0, 0);
                continue;
            }
            auto cells = std::make_unique<CNBRecordListCells>();
            cells->push_back(Value(id));
            // About one row in thirty is cut short, so that its later columns have no cell. If 0
            // or 1 is drawn the loop below doesn't run and the row keeps just its id cell.
            const int32_t count =
                Pick(30) == 0 ? Pick(list.GetColumnCount()) : list.GetColumnCount();
            for (int32_t c = 2; c <= count; ++c) {
                cells->push_back(Cell(list.GetColumnType(c)));
            }
            list.AddRow(id, 0, std::move(cells), true, 0, 0);
        }
    }

private:
    std::mt19937 m_random;
};

// The list sorted by a column, the secondary column given or none.
void SetSort(CNBRecordList& list, int32_t column, int32_t secondaryColumn, int16_t order) {
    // Columns are given by their position, counted from 1, which leaves 0 free to mean no
    // secondary column. Key 9999 is used for that, as it belongs to no column.
    list.SetPrimarySortField(list.GetColumnKey(column));
    list.SetSecondarySortField(secondaryColumn > 0 ? list.GetColumnKey(secondaryColumn) : 9999);
    list.SetSortOrder(order);
}

// Checks the comparison itself, for every pair and every triple of rows. Few rows are used because
// the triples grow with the cube: 28 rows give 21952 per column.
TEST(RecordListSortFuzz, TheComparisonIsAStrictWeakOrderForEveryKind) {
    SortProject project;
    CellFuzzer fuzzer(20261217);
    CNBRecordList list;
    fuzzer.Fill(list, 28);
    // Without this, version fields would compare equal and their text order would go untested.
    list.SetNaturalTextOrder(true);
    const auto rows = static_cast<uint32_t>(list.GetRowCount());
    for (int32_t column = 2; column <= list.GetColumnCount(); ++column) {
        SCOPED_TRACE(list.GetColumnType(column));
        // Half of the columns are sorted without a secondary column. The others get any column of
        // the list, possibly the id column or the primary column again.
        const int32_t secondary = fuzzer.Pick(2) ? 1 + fuzzer.Pick(list.GetColumnCount()) : 0;
        SetSort(list, column, secondary, fuzzer.Pick(2) ? 2 : 1);
        SortRecordList(&list, &project.lookup);
        // Built after the sort, which finds the columns and settles the row order. The check at
        // the end of the loop relies on index a meaning sorted row a.
        const CNBRecordListSortKeys keys(list, project.lookup);
        int32_t broken = 0;
        for (uint32_t a = 0; a < rows; ++a) {
            broken += keys.CompareRows(a, a) != 0;
            for (uint32_t b = 0; b < rows; ++b) {
                const int32_t ab = keys.CompareRows(a, b);
                // Swapping the rows must flip the sign, and two equal rows must be equal both
                // ways.
                broken += ab != -keys.CompareRows(b, a);
                for (uint32_t c = 0; c < rows; ++c) {
                    const int32_t bc = keys.CompareRows(b, c);
                    const int32_t ac = keys.CompareRows(a, c);
                    // Both less-than and equality have to carry over from a to b to c. If NaN were
                    // equal to everything, 1.5 and NaN would be equal, NaN and 2.5 too, yet 1.5 is
                    // less than 2.5, and this line would count it.
                    broken += (ab < 0 && bc < 0 && ac >= 0) || (ab == 0 && bc == 0 && ac != 0);
                }
            }
        }
        EXPECT_EQ(broken, 0);
        // The sorted rows are in order.
        for (uint32_t a = 1; a < rows; ++a) {
            EXPECT_LE(keys.CompareRows(a - 1, a), 0) << "row " << a;
        }
    }
}

// Uses enough rows for the sort to go through its partitioning steps, which a list of 28 rows
// hardly reaches.
TEST(RecordListSortFuzz, LargeListsSortInRangeAndInOrder) {
    SortProject project;
    CellFuzzer fuzzer(7);
    CNBRecordList list;
    fuzzer.Fill(list, 3000);
    for (int32_t column = 2; column <= list.GetColumnCount(); ++column) {
        SCOPED_TRACE(list.GetColumnType(column));
        SetSort(list, column, fuzzer.Pick(2) ? 1 : 0, 1);
        SortRecordList(&list, &project.lookup);
        const CNBRecordListSortKeys keys(list, project.lookup);
        // std::sort leaves its range when the order is inconsistent.
        std::vector<uint32_t> order(keys.GetRowCount());
        for (uint32_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Sorts positions by the same comparison, apart from the list's own sort, so an order that
        // breaks down at this size shows in either of the two checks below.
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return keys.CompareRows(a, b) < 0; });
        int32_t outOfOrder = 0;
        for (uint32_t a = 1; a < keys.GetRowCount(); ++a) {
            // The first check walks the rows as SortRecordList left them, the second follows the
            // positions from std::sort. Equal neighbours are allowed in both.
            outOfOrder += keys.CompareRows(a - 1, a) > 0;
            outOfOrder += keys.CompareRows(order[a - 1], order[a]) > 0;
        }
        EXPECT_EQ(outOfOrder, 0);
    }
}

// The landed comparison of two cells of a kind, missing cells first; false
// for kinds without one here.
bool ReferenceCompare(int32_t kind, const CNBRecordListCell* a, const CNBRecordListCell* b,
                      int32_t& result) {
    const NBCellForm form = NBCellFormOfKind(kind);
    // A null cell, an empty one and one that doesn't fit the column's form all count as missing.
    auto present = [form](const CNBRecordListCell* cell) {
        return cell && !cell->IsEmpty() && cell->Fits(form);
    };
    // Has to be tested before the general text branch, which compares without case. A missing text
    // is read as an empty one here, so the two are equal.
    if (kind == 33) {
        auto text = [&](const CNBRecordListCell* cell) {
            return present(cell) ? cell->GetObject<CNBString>()->GetText() : "";
        };
        // Reduced to its sign because CompareRows gives -1, 0 or 1 and the results are compared
        // for equality.
        result = CompareSign(CompareNatural(text(a), text(b)));
        return true;
    }
    if (form == NBCellForm::kText) {
        auto text = [&](const CNBRecordListCell* cell) {
            return present(cell) ? cell->GetObject<CNBString>() : nullptr;
        };
        // A missing text is passed as null and not as an empty string, which keeps it apart from a
        // text that is present but empty.
        result = CompareStringsNoCase(text(a), text(b));
        return true;
    }
    // Kinds outside this list, such as those that need the lookup's names, get false, and the
    // caller then skips the pair.
    const int32_t compared[] = {0, 8, 41, 5, 40, 4, 25, 26};
    if (std::find(std::begin(compared), std::end(compared), kind) == std::end(compared)) {
        return false;
    }
    if (!present(a) || !present(b)) {
        // Subtracting the two flags gives -1 when just a is missing, 1 when just b is, and 0 when
        // both are.
        result = static_cast<int32_t>(present(a)) - static_cast<int32_t>(present(b));
        return true;
    }
    switch (kind) {
        case 0:
        case 8:
        case 41:
            result = CompareLongs(a->GetValue(), b->GetValue());
            return true;
        case 5:
        case 40:
            // Compares the low byte alone, so a cell value of 256 counts as 0.
            result = CompareTriState(static_cast<uint8_t>(a->GetValue()),
                                     static_cast<uint8_t>(b->GetValue()));
            return true;
        case 4: {
            const double x = a->GetDouble();
            const double y = b->GetDouble();
            // No reference result is given for NaN. How the keys order it is covered by the strict
            // weak order test instead.
            if (std::isnan(x) || std::isnan(y)) {
                return false;
            }
            result = CompareDoublePtrs(&x, &y);
            return true;
        }
        case 25:
            result = CompareDateTimes(a->GetDate(), b->GetDate(), true);
            return true;
        case 26:
            result = CompareDateTimes(a->GetDateTime(), b->GetDateTime(), true);
            return true;
        default:
            return false;
    }
}

TEST(RecordListSortFuzz, KeysAgreeWithTheLandedComparisons) {
    SortProject project;
    CellFuzzer fuzzer(99);
    CNBRecordList list;
    fuzzer.Fill(list, 60);
    for (int32_t column = 2; column <= list.GetColumnCount(); ++column) {
        const int32_t kind = list.GetColumnType(column);
        SCOPED_TRACE(kind);
        // No secondary column and ascending order, so that CompareRows reports the primary
        // column's result alone. A secondary column would bring in the tie-breaks, and descending
        // would flip the sign.
        SetSort(list, column, 0, 1);
        SortRecordList(&list, &project.lookup);
        const CNBRecordListSortKeys keys(list, project.lookup);
        for (uint32_t a = 0; a < keys.GetRowCount(); ++a) {
            for (uint32_t b = 0; b < keys.GetRowCount(); ++b) {
                const CNBRecordListCell* x = nullptr;
                const CNBRecordListCell* y = nullptr;
                // GetCell counts rows from 1 and the keys from 0. The pointers start as null
                // because a row may have no cell in this column, which ReferenceCompare takes as
                // missing.
                list.GetCell(static_cast<int32_t>(a + 1), column, &x, nullptr);
                list.GetCell(static_cast<int32_t>(b + 1), column, &y, nullptr);
                int32_t expected = 0;
                if (ReferenceCompare(kind, x, y, expected)) {
                    // Stops at the first difference, as one wrong rule could otherwise report
                    // thousands of the 3600 pairs in a column.
                    ASSERT_EQ(keys.CompareRows(a, b), expected) << "rows " << a << ", " << b;
                }
            }
        }
    }
}

}  // namespace
