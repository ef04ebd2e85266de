/*
 * Runs the four filter and list-window tables against a test database and compares the stored
 * rows, fetched with plain SQL, with what the model objects held. Small builders make the filters
 * and windows, and the fixture opens tables for a project. The tests go from the column lists
 * through writing, reading, rewriting and deleting to copying rows between projects. Expected
 * query results join fields with a bar and rows with a newline. Record ids in them depend on the
 * order of the inserts, so adding or moving an insert changes the expected text.
 */
#include "serverbase/rdbms/qt_filter_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/db_record_parent_list.h"
#include "model/fields/column_attribute.h"
#include "model/filters/field_restrictions.h"
#include "model/items/tracked_item.h"
#include "model/users/display_settings.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_filter_tables_test {

constexpr int32_t kProject = 7;
// The second project supplies rows that must stay invisible to the first, and is the target of the
// copies.
constexpr int32_t kOtherProject = 8;
// List ids are kind codes rather than small numbers, so the expected texts below splice them in
// with std::to_string.
constexpr int32_t kIssueList = NBKindCode("dfct");
constexpr int32_t kTaskList = NBKindCode("task");

std::unique_ptr<CFilterRow> IntRow(int32_t field, int32_t from, int32_t to) {
    auto restriction = NBCreateDefectRestriction(kRestrictionIntRange);
    restriction->SetFieldKey(field);
    // The cast is to a reference, so a factory result of another type throws std::bad_cast and
    // fails the test instead of passing on a null pointer.
    dynamic_cast<CIntRangeRestriction&>(*restriction).SetRange(from, to);
    auto row = std::make_unique<CFilterRow>();
    row->m_nConnector = kFilterConnectorAnd;
    row->m_pRestriction = std::move(restriction);
    return row;
}

// A filter with the id and one integer-range row per minimum.
std::unique_ptr<CDefectFilter> FilterOf(int32_t id, const std::vector<int32_t>& minimums) {
    auto filter = std::make_unique<CDefectFilter>();
    filter->SetRecordID(id);
    for (int32_t minimum : minimums) {
        // Row positions start at 1, so count + 1 appends. For minimums {1, 2} the rows land at
        // positions 1 and 2 in the given order.
        filter->InsertRow(filter->GetRowCount() + 1, IntRow(30, minimum, -1));
    }
    return filter;
}

// Expects integer-range conditions only; a row of another kind makes the reference cast throw.
std::vector<int32_t> Minimums(const CFilter& filter) {
    std::vector<int32_t> values;
    for (int32_t i = 1; i <= filter.GetRowCount(); ++i) {
        values.push_back(
            dynamic_cast<const CIntRangeRestriction&>(*filter.GetRow(i)->m_pRestriction)
                .GetMinimum());
    }
    return values;
}

// The fixed values 3, -1, 2 and 4 differ from one another, so two columns swapped in the row
// mapping would show up in the query. The -1 also covers a negative value on its way through the
// database.
std::unique_ptr<CListWindowAttribute> Window(int32_t filterId, const char* events) {
    auto window = std::make_unique<CListWindowAttribute>();
    window->SetFilterID(filterId);
    window->SetPrimarySortField(3);
    window->SetSecondarySortField(-1);
    window->SetSortOrder(2);
    window->SetQuickLinks(4);
    window->GetEventList().ParseCommaList(events);
    return window;
}

class QtFilterTablesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // database.
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    template <class T>
    bool Open(T& table, int32_t projectId = kProject) {
        // The project is set before the table is initialized and opened. The && skips the opening
        // when initializing fails, and callers print the table's last error.
        table.SetProjectID(projectId);
        return table.Initialize(&m_db.Manager()) && table.OpenTable(false);
    }
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // ASSERT_TRUE needs a void function and returns only from this helper. A failed statement
    // marks the test as failed, but the caller's next line still runs.
    void Exec(const std::string& sql) { ASSERT_TRUE(m_db.Pg().Exec(sql)) << sql; }

    // Every row of the user into the settings.
    static void ReadUser(CQtDbTblListWinAttribute& table, int32_t userId,
                         CDisplaySettings& settings) {
        // found tells whether the cursor stands on a row of the user, while the return value tells
        // whether the seek itself worked. A user without rows therefore passes with the settings
        // unchanged.
        bool found = false;
        ASSERT_TRUE(table.SeekByParentID(userId, found));
        while (found) {
            ASSERT_TRUE(table.ReadCurrentRecord(&settings));
            ASSERT_TRUE(table.SeekToNextByParentID(userId, found));
        }
    }

    // GoogleTest builds a new fixture object for each test, so this member is set up anew and
    // record ids can be expected to start at 1.
    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

// Each member list walks exactly the schema's columns besides the key.
template <class Table>
std::set<std::string> WalkedColumns() {
    // The signature takes the place of a row reader or writer: Columns visits it with the same
    // member list, and it collects the column names. A default record is enough, since no stored
    // row is involved.
    CQtRowSignature<typename Table::Desc> signature;
    typename Table::Record record;
    Table::Columns(signature, record);
    std::set<std::string> walked;
    for (const auto& entry : signature.Entries()) {
        // PostgreSQL folds unquoted names to lower case in its catalog, so the mixed-case names of
        // the member lists are lowered before the comparison.
        walked.insert(QString::fromStdString(entry.column).toLower().toStdString());
    }
    return walked;
}

TEST_F(QtFilterTablesTest, MemberListsWalkTheSchemaColumns) {
    const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
        {"filter", WalkedColumns<CQtDbTblFilter>()},
        {"filtdisp", WalkedColumns<CQtDbTblFilterDisplayLine>()},
        {"wininfo", WalkedColumns<CQtDbTblListWinAttribute>()},
        {"colinfo", WalkedColumns<CQtDbTblListWinColAttribute>()}};
    for (const auto& [table, walked] : cases) {
        // The project and record id are left out because the member lists do not walk them. The
        // query sorts by name and std::set iterates in order, so the two texts can be compared
        // directly.
        const std::string listed =
            Query("SELECT column_name FROM information_schema.columns WHERE table_name = '" +
                  table + "' AND column_name NOT IN ('projectid', 'idrecord') ORDER BY 1");
        std::string expected;
        for (const std::string& column : walked) {
            expected += (expected.empty() ? "" : "\n") + column;
        }
        EXPECT_EQ(listed, expected) << table;
    }
}

TEST_F(QtFilterTablesTest, AFilterIsStoredUnderItsRelationalNamesAndReadThroughItsInterface) {
    CQtDbTblFilter table;
    ASSERT_TRUE(Open(table)) << table.GetLastErrorText().GetText();
    // Off a row.
    EXPECT_EQ(table.GetAccessState(), 0);
    EXPECT_EQ(table.GetOwnerUserID(), -1);
    EXPECT_FALSE(table.SetOwnerUserID(3));

    CDefectFilter filter;
    filter.SetFilterType(kDefectFilterType);
    // Both texts are longer than their columns: 40 characters are stored as 32 and 300 as 255,
    // which the lengths in the query and the values read back confirm.
    filter.SetName(std::string(40, 'n').c_str());
    filter.SetDescription(std::string(300, 'd').c_str());
    // The owner column shows -1 as 4294967295, which is 2^32 - 1, in the query below.
    // GetOwnerUserID must turn it back into -1.
    filter.SetOwnerId(-1);
    filter.SetAccessStat(kFilterSharedWithUsers);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&filter, id, 0)) << table.GetLastErrorText().GetText();
    // Only the owner is set, so the second row shows the defaults: empty name and description, and
    // 1 for both type and access.
    CDefectFilter unnamed;
    unnamed.SetOwnerId(12);
    int32_t second = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&unnamed, second, 0));
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, FilterType, length(Name), length(FilterDesc), "
                    "idOwner, AccessStat FROM FILTER ORDER BY IDRECORD"),
              "7|1|1|32|255|4294967295|4\n7|2|1|0|0|12|1");

    ASSERT_TRUE(table.Top());
    EXPECT_EQ(table.GetAccessState(), kFilterSharedWithUsers);
    EXPECT_EQ(table.GetOwnerUserID(), -1);
    // Changes the owner of row 1 from -1 to 30. If the update disturbed the selection, the Skip
    // that follows would not reach row 2 with its owner 12.
    ASSERT_TRUE(table.SetOwnerUserID(30));
    ASSERT_TRUE(table.Skip(1));  // the cursor stays on its selection
    EXPECT_EQ(table.GetOwnerUserID(), 12);
    ASSERT_TRUE(table.Top());
    CDefectFilter back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetRecordID(), 1);
    EXPECT_EQ(back.GetFilterType(), kDefectFilterType);
    EXPECT_EQ(std::string(back.GetName().GetText()), std::string(32, 'n'));
    EXPECT_EQ(std::string(back.GetDescription().GetText()), std::string(255, 'd'));
    EXPECT_EQ(back.GetOwnerId(), 30);
    EXPECT_EQ(back.GetAccessStat(), kFilterSharedWithUsers);
}

TEST_F(QtFilterTablesTest, DisplayLinesAreReplacedAsAWholeAndStoredInTheConditionText) {
    CQtDbTblFilterDisplayLine table;
    ASSERT_TRUE(Open(table)) << table.GetLastErrorText().GetText();
    auto text = NBCreateDefectRestriction(kRestrictionStringContains);
    text->SetFieldKey(12);
    CNBString search;
    // The search text holds a comma, which separates the fields of the condition text, and a
    // backslash, which escapes it. In the stored text a,b\c becomes a\,b\\c, and reading must undo
    // both.
    search.Assign("a,b\\c");
    dynamic_cast<CStringContainsRestriction&>(*text).SetSearchText(search);
    auto filter = FilterOf(5, {1, 2});
    auto first = std::make_unique<CFilterRow>();
    first->m_bNot = true;
    first->m_nOpenParen = 2;
    first->m_nCloseParen = 1;
    first->m_nConnector = kFilterConnectorOr;
    first->m_pRestriction = std::move(text);
    // Inserting at position 1 moves the two integer ranges to positions 2 and 3, matching the
    // FiltOrder values expected below.
    filter->InsertRow(1, std::move(first));
    ASSERT_TRUE(table.WriteDisplayLines(filter.get())) << table.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, FilterID, FiltOrder, BNot, OpenParen, CloseParen, "
                    "FilterType, Restrictn FROM FILTDISP ORDER BY IDRECORD"),
              "1|5|1|1|2|1|3|4,0,12,0,a\\,b\\\\c\n"
              "2|5|2|0|0|0|2|7,0,30,0,1,-1\n"
              "3|5|3|0|0|0|2|7,0,30,0,2,-1");

    CDefectFilter back;
    // The id chooses the rows to load. Without it the filter would not find the lines stored for
    // filter 5.
    back.SetRecordID(5);
    ASSERT_TRUE(table.ReadDisplayLines(&back));
    ASSERT_EQ(back.GetRowCount(), 3);
    const CFilterRow& row = *back.GetRow(1);
    EXPECT_TRUE(row.m_bNot);
    EXPECT_EQ(row.m_nOpenParen, 2);
    EXPECT_EQ(row.m_nCloseParen, 1);
    EXPECT_EQ(row.m_nConnector, kFilterConnectorOr);
    EXPECT_STREQ(dynamic_cast<const CStringContainsRestriction&>(*row.m_pRestriction)
                     .GetSearchText()
                     .GetText(),
                 "a,b\\c");

    // Without its middle row: two rows under new ids.
    back.RemoveRow(2);
    // Rows 1 to 3 are replaced, not updated: the remaining conditions get ids 4 and 5, and
    // FiltOrder closes up to 1 and 2.
    ASSERT_TRUE(table.WriteDisplayLines(&back));
    EXPECT_EQ(Query("SELECT IDRECORD, FiltOrder, Restrictn FROM FILTDISP ORDER BY IDRECORD"),
              "4|1|4,0,12,0,a\\,b\\\\c\n5|2|7,0,30,0,2,-1");

    EXPECT_FALSE(table.WriteDisplayLines(nullptr));
    EXPECT_FALSE(table.ReadDisplayLines(nullptr));
}

TEST_F(QtFilterTablesTest, DisplayLinesAreReadByPositionWithinTheirFilterAndProject) {
    // Record ids deliberately disagree with positions: ids 3, 1 and 5 hold positions 1, 2 and 3,
    // giving minimums 10, 20 and 30. Id 2 belongs to another filter and id 4 to another project,
    // so neither may appear.
    Exec(
        "INSERT INTO FILTDISP (PROJECTID, IDRECORD, FilterID, FiltOrder, BNot, OpenParen, "
        "CloseParen, FilterType, Restrictn) VALUES "
        "(7, 1, 5, 2, 0, 0, 0, 2, '7,0,30,0,20,-1'), (7, 2, 6, 1, 0, 0, 0, 2, '7,0,30,0,60,-1'),"
        "(7, 3, 5, 1, 0, 0, 0, 2, '7,0,30,0,10,-1'), (8, 4, 5, 4, 0, 0, 0, 2, '7,0,30,0,80,-1'),"
        "(7, 5, 5, 3, 0, 0, 0, 2, '7,0,30,0,30,-1')");
    CQtDbTblFilterDisplayLine table;
    ASSERT_TRUE(Open(table));
    CDefectFilter back;
    back.SetRecordID(5);
    ASSERT_TRUE(table.ReadDisplayLines(&back)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(Minimums(back), (std::vector<int32_t>{10, 20, 30}));

    // A condition cut short refuses the filter: half of it would select
    // other issues than the one saved.
    Exec("UPDATE FILTDISP SET Restrictn = '7,0,30,0,5' WHERE IDRECORD = 1");
    CDefectFilter damaged;
    damaged.SetRecordID(5);
    // The damaged text has five fields where the others have six. It sits at position 2, after a
    // good row, yet the filter must end up with no rows at all, not just the first.
    EXPECT_FALSE(table.ReadDisplayLines(&damaged));
    EXPECT_EQ(damaged.GetRowCount(), 0);
    EXPECT_STREQ(table.GetLastErrorText().GetText(),
                 "the filter row with record ID 1 could not be read.");

    // The delete is bound to both filter and project: filter 6 in project 7 and filter 5 in
    // project 8 keep their rows.
    ASSERT_TRUE(table.DeleteRecordsByParentID(5));
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD FROM FILTDISP ORDER BY IDRECORD"), "7|2\n8|4");
}

TEST_F(QtFilterTablesTest, AListWindowIsStoredInItsRowAndReadIntoTheUsersSettings) {
    CQtDbTblListWinAttribute table;
    ASSERT_TRUE(Open(table)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(table.GetListID(), -1);
    EXPECT_FALSE(table.InsertListWindowRecord(nullptr, 4, kIssueList));
    // The comma list 3,12,7 is stored with blanks as 3 12 7, in the given order. An empty list is
    // stored as a single blank, which the brackets in the query make visible.
    ASSERT_TRUE(table.InsertListWindowRecord(Window(12, "3,12,7").get(), 4, kIssueList))
        << table.GetLastErrorText().GetText();
    ASSERT_TRUE(table.InsertListWindowRecord(Window(-1, "").get(), 4, kTaskList));
    ASSERT_TRUE(table.InsertListWindowRecord(Window(9, "").get(), 5, kIssueList));
    EXPECT_EQ(Query("SELECT IDRECORD, idUser, idList, PriSort, SecSort, SortOrder, QuickLinks, "
                    "Filter, '[' || Events || ']' FROM WININFO ORDER BY IDRECORD"),
              "1|4|" + std::to_string(kIssueList) + "|3|4294967295|2|4|12|[3 12 7]\n" + "2|4|" +
                  std::to_string(kTaskList) + "|3|4294967295|2|4|4294967295|[ ]\n" + "3|5|" +
                  std::to_string(kIssueList) + "|3|4294967295|2|4|9|[ ]");

    CUserDisplaySettings settings;
    // The issue window starts with event 1, to tell adding from replacing when the stored events
    // are read.
    settings.GetEventList(kIssueList)->ParseCommaList("1");
    ReadUser(table, 4, settings);
    const CListWindowAttribute& issues = *settings.GetListWindowAttribute(kIssueList);
    EXPECT_EQ(issues.GetFilterID(), 12);
    EXPECT_EQ(issues.GetPrimarySortField(), 3);
    EXPECT_EQ(issues.GetSecondarySortField(), -1);
    EXPECT_EQ(issues.GetSortOrder(), 2);
    EXPECT_EQ(issues.GetQuickLinks(), 4);
    CNBString ids;
    issues.GetEventList().FormatCommaList(ids);
    EXPECT_STREQ(ids.GetText(), "1,3,12,7");  // added to what the window held
    const CListWindowAttribute& tasks = *settings.GetListWindowAttribute(kTaskList);
    EXPECT_EQ(tasks.GetFilterID(), -1);
    // The single blank stored for an empty event list must read back as no events, not as one
    // event.
    EXPECT_EQ(tasks.GetEventList().GetCount(), 0);
    // A filter is a valid record object but not display settings, so the cast in ReadEachField
    // yields null and the read is refused although the cursor stands on a row.
    CDefectFilter notSettings;
    ASSERT_TRUE(table.Top());
    EXPECT_FALSE(table.ReadCurrentRecord(&notSettings));

    // The user's second window rewritten where it stands, keeping its id.
    bool found = false;
    ASSERT_TRUE(table.SeekByParentID(4, found));
    // Moves from the user's first row, the issue list, to the second, the task list. The write
    // below takes no record id and so hits whatever row the cursor is on.
    ASSERT_TRUE(table.SeekToNextByParentID(4, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(table.GetListID(), kTaskList);
    EXPECT_FALSE(table.WriteCurrentListWindowRecord(nullptr, 4, kTaskList));
    ASSERT_TRUE(table.WriteCurrentListWindowRecord(Window(20, "5").get(), 4, kTaskList));
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, Filter, Events FROM WININFO WHERE idUser = 4 "
                    "ORDER BY IDRECORD"),
              "7|1|12|3 12 7\n7|2|20|5");

    // Both windows of user 4 go, whichever list they belong to; the issue window of user 5 remains
    // as row 3.
    ASSERT_TRUE(table.DeleteRecordsByParentID(4));
    EXPECT_EQ(Query("SELECT IDRECORD FROM WININFO"), "3");
}

// The database layer's save of a window's columns: the rows of the window
// rewritten in place while walking the user's rows, those left over deleted.
TEST_F(QtFilterTablesTest, ColumnsAreRewrittenInPlaceWhileTheUsersRowsAreWalked) {
    CQtDbTblListWinColAttribute table;
    ASSERT_TRUE(Open(table)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(table.GetListID(), -1);
    EXPECT_EQ(table.GetOrder(), 0);
    // The arguments are the column id and its width, stored as idItem and Width.
    const CColumnAttribute a(6, 120), b(9, 80), c(11, 45), other(2, 10);
    EXPECT_FALSE(table.InsertListColumnRecord(nullptr, 4, kIssueList, 1));
    // The five inserts get ids 1 to 5 in this order. The issue-list rows of user 4 are thus 1, 3
    // and 4, with the task-list row 2 between them, so the walk has to step over a foreign row.
    ASSERT_TRUE(table.InsertListColumnRecord(&a, 4, kIssueList, 1));
    ASSERT_TRUE(table.InsertListColumnRecord(&other, 4, kTaskList, 1));
    ASSERT_TRUE(table.InsertListColumnRecord(&b, 4, kIssueList, 2));
    ASSERT_TRUE(table.InsertListColumnRecord(&c, 4, kIssueList, 3));
    ASSERT_TRUE(table.InsertListColumnRecord(&other, 5, kIssueList, 1));

    // Two columns are to remain out of three, in a new order. next is the position to write,
    // starting at 1, hence shown[next - 1].
    const CColumnAttribute* shown[] = {&c, &a};
    int16_t next = 1;
    bool found = false;
    bool ok = table.SeekByParentID(4, found);
    // Row 1 takes column 11 at position 1, row 2 is skipped as another list, row 3 takes column 6
    // at position 2, and row 4 is left over and deleted. next ends at 3.
    while (ok && found) {
        if (table.GetListID() == kIssueList) {
            if (next <= 2) {
                ASSERT_TRUE(
                    table.WriteCurrentUserSettingRecord(shown[next - 1], 4, kIssueList, next))
                    << table.GetLastErrorText().GetText();
                ++next;
            } else {
                // Deletes the row under the cursor in the middle of the walk; the seek below must
                // still be able to go on from there.
                ASSERT_TRUE(table.DeleteCurrentRecordFromDatabase(table.GetRecordID()));
            }
        }
        // Relies on the write having left the cursor on its row. A write that moved it could make
        // the walk skip or repeat rows.
        ok = table.SeekToNextByParentID(4, found);
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, idUser, idList, idItem, Width, ColOrder FROM "
                    "COLINFO ORDER BY IDRECORD"),
              "7|1|4|" + std::to_string(kIssueList) + "|11|45|1\n" + "7|2|4|" +
                  std::to_string(kTaskList) + "|2|10|1\n" + "7|3|4|" + std::to_string(kIssueList) +
                  "|6|120|2\n" + "7|5|5|" + std::to_string(kIssueList) + "|2|10|1");

    ASSERT_TRUE(table.SeekByParentID(4, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(table.GetOrder(), 1);
    CColumnAttribute back;
    int32_t listId = 0;
    EXPECT_FALSE(table.ReadCurrentUserSettingRecord(nullptr, &listId));
    ASSERT_TRUE(table.ReadCurrentUserSettingRecord(&back, &listId));
    EXPECT_EQ(back.GetColumnId(), 11);
    EXPECT_EQ(back.GetWidth(), 45);
    EXPECT_EQ(listId, kIssueList);
    // The list id output is optional, unlike the column.
    EXPECT_TRUE(table.ReadCurrentUserSettingRecord(&back, nullptr));

    ASSERT_TRUE(table.DeleteRecordsByParentID(4));
    EXPECT_EQ(Query("SELECT IDRECORD FROM COLINFO"), "5");
}

// A project copied between databases: every row keeps its id and its
// parent (the filter, the user), read from one project into another.
TEST_F(QtFilterTablesTest, ListCopiesKeepIdsAndParents) {
    {
        // The inner block destroys the four tables before the ids are changed by plain SQL below.
        CQtDbTblFilter filters;
        ASSERT_TRUE(Open(filters));
        CDefectFilter filter;
        filter.SetName("mine");
        filter.SetOwnerId(4);
        int32_t id = 0;
        ASSERT_TRUE(filters.WriteRecordToDatabase(&filter, id, 0));
        CQtDbTblFilterDisplayLine lines;
        ASSERT_TRUE(Open(lines));
        ASSERT_TRUE(lines.WriteDisplayLines(FilterOf(id, {4, 5}).get()));
        CQtDbTblListWinAttribute windows;
        ASSERT_TRUE(Open(windows));
        ASSERT_TRUE(windows.InsertListWindowRecord(Window(1, "").get(), 4, kIssueList));
        CQtDbTblListWinColAttribute columns;
        ASSERT_TRUE(Open(columns));
        // User 9 differs from user 4 of the window, so a parent carried over from the wrong table
        // would be noticed.
        const CColumnAttribute column(6, 120);
        ASSERT_TRUE(columns.InsertListColumnRecord(&column, 9, kIssueList, 1));
    }
    // Moves the ids to values that numbering from 1 would not produce, so a copy that assigned new
    // ids could not pass. FilterID in the display lines stays 1 although the filter becomes 40, so
    // the parent expected below is the one stored in the row.
    Exec(
        "UPDATE FILTER SET IDRECORD = 40; UPDATE FILTDISP SET IDRECORD = IDRECORD + 60;"
        "UPDATE WININFO SET IDRECORD = 70; UPDATE COLINFO SET IDRECORD = 80");

    // Reads project 7 into a list that holds records with their parent ids, then writes that list
    // to project 8. The target must be told to insert with the given ids before writing, as its
    // normal way is to take the next free id.
    const auto copy = [&](auto& source, auto& target) {
        CItemWithDBRecordIdAndParentIdList rows;
        ASSERT_TRUE(Open(source, kProject));
        ASSERT_TRUE(source.ReadAllRecordsIntoList(rows)) << source.GetLastErrorText().GetText();
        ASSERT_TRUE(Open(target, kOtherProject));
        target.SetInsertWithGivenID(true);
        ASSERT_TRUE(target.WriteAllRecordsFromList(rows)) << target.GetLastErrorText().GetText();
    };
    {
        CQtDbTblFilter source, target;
        copy(source, target);
    }
    {
        // Starts with ids 61 and 62, which come from 1 and 2 plus 60; both lines must arrive with
        // their order and condition text unchanged.
        CQtDbTblFilterDisplayLine source, target;
        copy(source, target);
    }
    {
        CQtDbTblListWinAttribute source, target;
        copy(source, target);
    }
    {
        CQtDbTblListWinColAttribute source, target;
        copy(source, target);
    }
    // The source rows still exist in project 7 under the same ids, so these queries must filter by
    // project to see the copies alone.
    EXPECT_EQ(Query("SELECT IDRECORD, Name, idOwner FROM FILTER WHERE PROJECTID = 8"), "40|mine|4");
    EXPECT_EQ(Query("SELECT IDRECORD, FilterID, FiltOrder, Restrictn FROM FILTDISP WHERE "
                    "PROJECTID = 8 ORDER BY 1"),
              "61|1|1|7,0,30,0,4,-1\n62|1|2|7,0,30,0,5,-1");
    EXPECT_EQ(Query("SELECT IDRECORD, idUser, Filter FROM WININFO WHERE PROJECTID = 8"), "70|4|1");
    EXPECT_EQ(Query("SELECT IDRECORD, idUser, idItem FROM COLINFO WHERE PROJECTID = 8"), "80|9|6");
}

}  // namespace qt_filter_tables_test
