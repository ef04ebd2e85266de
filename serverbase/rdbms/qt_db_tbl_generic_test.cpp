/*
 * Runs the relational table base against a PostgreSQL database and compares what the tables answer
 * with what plain SQL finds in the rows. For each fixture test SetUp loads the schema; the test
 * then usually inserts rows with Exec and calls Open, whose order matters because the id counter
 * starts from the rows stored at that moment. SQL sent after Open stands for another writer, whose
 * changes the open table has not counted. The test tables share one column list,
 * CTestTable::Columns, which serves writing, reading and the name walk of the last test.
 */
#include "serverbase/rdbms/qt_db_tbl_generic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/rdbms/qt_sql_cursor.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_tbl_test {

// A record with one member of each kind the base converts.
class CTestRow : public CItemWithDBRecordId {
public:
    CNBString m_strName;
    CNBString m_strDesc;
    CHVDateTime m_stamp;
    int32_t m_nParent = 0;
    bool m_bFlag = false;
};

// The native spelling "Desc" is "RowDesc" in the relational schema.
template <const char* kName>
struct CTestDesc {
    static constexpr const char* kTableName = kName;
    // The enumerators stand in the order of the kColumns entries, so Desc is 3 in both. A column
    // added to one needs the same place in the other.
    enum Column { idRecord, ProjectID, RowName, Desc, Stamp, Parent, Flag, kColumnCount };
    // The width of RowName, 8, is the length to which the values test expects a longer name to be
    // cut.
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"ProjectID", 'N', 10, 0}, {"RowName", 'C', 8, 0},
        {"Desc", 'M', 10, 0},     {"Stamp", 'T', 8, 0},      {"Parent", 'N', 10, 0},
        {"Flag", 'L', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
    // Keyed by the enumerator, so the member list goes on saying Desc while statements and the
    // signature use RowDesc. DESC is a reserved word in SQL and could not stand unquoted as a
    // column name.
    static constexpr CTableColumnRename kRdbmsNames[] = {{Desc, "RowDesc"}};
};

// Named arrays with linkage, because a string literal cannot be a template argument.
inline constexpr char kGlobalName[] = "NBTESTGLOB";
inline constexpr char kProjectName[] = "NBTESTPROJ";

// Hands itself to the base as a template argument, so the base can reach the static Columns
// without a virtual call. The kind is a plain number rather than a fixed choice, which lets one
// test build a table of the undefined kind 9.
template <class D, int32_t kKind>
class CTestTable : public CQtDbTblRows<D, CTestRow, CTestTable<D, kKind>> {
public:
    CTestTable() : CQtDbTblRows<D, CTestRow, CTestTable<D, kKind>>(kKind) {}
    // One list for every direction: the type of ar decides whether a member is written, read or
    // merely noted. The order of the calls is the order the signature test expects. The key
    // columns are not listed here, though written rows do carry them.
    template <class Ar>
    static void Columns(Ar& ar, CTestRow& r) {
        ar.Text(D::RowName, r.m_strName);
        ar.Text(D::Desc, r.m_strDesc);
        ar.DateTime(D::Stamp, r.m_stamp);
        // On a write the caller's context goes into the column in place of the member: a row read
        // back with parent -1 and written with context 12 is stored with 12. On a read the member
        // receives the column.
        ar.Long(D::Parent, ar.Context1(r.m_nParent));
        ar.Byte(D::Flag, r.m_bFlag);
    }
};
using CGlobalTable = CTestTable<CTestDesc<kGlobalName>, kTableKindGlobal>;
using CProjectTable = CTestTable<CTestDesc<kProjectName>, kTableKindProject>;

// Globals, because the wake hook is a plain function pointer and can carry no state of its own. A
// test that uses them resets them first.
uint32_t g_wakeReason = 0;
int g_wakeCount = 0;
void RecordWake(uint32_t reason) {
    g_wakeReason = reason;
    ++g_wakeCount;
}

class QtDbTblGenericTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a missing schema.
    void SetUp() override {
        ASSERT_TRUE(m_db.Ok()) << m_db.Error();
        ASSERT_TRUE(m_db.RunStatementFile(NB_RDBMS_TESTDATA_DIR "/PostgreSQL/base_tables.sql"))
            << m_db.Error();
    }

    // A table of the kind, initialised and opened on the database.
    template <class T>
    bool Open(T& table, int32_t projectId = 0) {
        // The project must be set before OpenTable: a project table starts its counter from that
        // project's rows only.
        table.SetProjectID(projectId);
        return table.Initialize(&m_db.Manager()) && table.OpenTable(false);
    }
    // The assertion leaves only this helper. The calling test is marked failed but runs on.
    void Exec(const std::string& sql) { ASSERT_TRUE(m_db.Pg().Exec(sql)) << sql; }
    // The answer is one text, with columns parted by a bar and rows by a line break, as the
    // expected values below are written.
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // A negative project leaves PROJECTID out of the statement. Ids inserted after a table was
    // opened are unknown to its counter.
    void InsertIds(const char* table, const std::vector<int>& ids, int project = -1) {
        for (int id : ids) {
            Exec(project < 0
                     ? "INSERT INTO " + std::string(table) + " (IDRECORD) VALUES (" +
                           std::to_string(id) + ")"
                     : "INSERT INTO " + std::string(table) + " (PROJECTID, IDRECORD) VALUES (" +
                           std::to_string(project) + ", " + std::to_string(id) + ")");
        }
    }

    // Outlives the tables under test, which are locals of the test bodies and work through this
    // object's connection manager.
    NBQtTableDatabase m_db;
};

// Bottom answers true even without a row, so its result alone does not prove that there is a
// current one; Eof and the id -1 tell the difference.
TEST_F(QtDbTblGenericTest, AnEmptySelectionHasNoTopButABottomAtItsEnd) {
    CGlobalTable table;
    EXPECT_EQ(table.GetRecordID(), -1);  // no cursor yet
    EXPECT_TRUE(table.Eof());
    ASSERT_TRUE(Open(table)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(table.GetBackEndKind(), kBackEndRDBMS);
    EXPECT_FALSE(table.Top());
    EXPECT_TRUE(table.Bottom());
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.GetRecordID(), -1);
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST_F(QtDbTblGenericTest, TopBottomAndSkipWalkThePrimaryOrder) {
    // Inserted out of order, so that the walk 3, 5, 7 can come only from the key and not from the
    // order of insertion.
    InsertIds("NBTESTGLOB", {7, 3, 5});
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    ASSERT_TRUE(table.Top());
    EXPECT_EQ(table.GetRecordID(), 3);
    ASSERT_TRUE(table.Skip(1));
    EXPECT_EQ(table.GetRecordID(), 5);
    ASSERT_TRUE(table.Bottom());
    EXPECT_EQ(table.GetRecordID(), 7);
    // A step past the last row fails and leaves the cursor at the end, yet the count below still
    // covers the whole selection.
    EXPECT_FALSE(table.Skip(1));
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecordCount(), 3);

    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(5, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(table.GetRecordID(), 5);
    // The return value says that the seek could run, and found says whether the row exists. A
    // missing id is therefore true with found false.
    ASSERT_TRUE(table.SeekByRecordID(6, found));
    EXPECT_FALSE(found);
    // After a seek the walk covers the whole table again.
    ASSERT_TRUE(table.Top());
    EXPECT_EQ(table.GetRecordID(), 3);
    ASSERT_TRUE(table.Bottom());
    EXPECT_EQ(table.GetRecordID(), 7);
}

TEST_F(QtDbTblGenericTest, IdMinusOneRunsNoStatement) {
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    // Any statement would now fail and mark the connection.
    Exec("DROP TABLE NBTESTGLOB");
    nb_log_test::LogCapture log;
    // Starts as true, so the false checked below must have been set by the call.
    bool found = true;
    EXPECT_FALSE(table.SeekByRecordID(-1, found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(table.DeleteRecordFromDatabase(-1));
    EXPECT_FALSE(m_db.Connection().IsInvalid());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(QtDbTblGenericTest, TheCounterStartsPastTheHighestIdOfItsSelection) {
    struct Case {
        const char* name;
        std::vector<int> ids;
        int32_t minimum;
        int32_t maximum;
        uint64_t next;
    };
    // The counter starts at the greater of the minimum and the highest stored id plus one: 41
    // gives 42, while 12 gives only 13, below 2001, and so 2001.
    const Case cases[] = {
        {"highest 41", {3, 41}, 1, 2147483647, 42},
        {"empty", {}, 1, 2147483647, 1},
        {"empty range", {}, 2001, 3000, 2001},
        {"below the range", {12}, 2001, 3000, 2001},
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM NBTESTGLOB");
        InsertIds("NBTESTGLOB", c.ids);
        CGlobalTable table;
        // Set before Open, since opening computes the counter from the range.
        table.SetRecordIdRange(c.minimum, c.maximum);
        ASSERT_TRUE(Open(table)) << c.name;
        EXPECT_EQ(table.GetNextAvailableValue(), c.next) << c.name;
        EXPECT_FALSE(table.IsIdsWrapped()) << c.name;
    }
    // A project table counts its own project's rows only.
    InsertIds("NBTESTPROJ", {4, 9}, 1);
    InsertIds("NBTESTPROJ", {100}, 2);
    CProjectTable project;
    ASSERT_TRUE(Open(project, 1));
    // The highest id of project 1 is 9, hence 10. Counting project 2 as well would give 101.
    EXPECT_EQ(project.GetNextAvailableValue(), 10u);
}

TEST_F(QtDbTblGenericTest, PastTheMaximumTheLowestFreeIdIsSearched) {
    InsertIds("NBTESTGLOB", {1, 2, 4});
    CGlobalTable table;
    // The highest stored id, 4, is also the maximum, so the counter has no next value and the
    // table opens wrapped. The search then meets 1, 2 and 4 and hands out the gap, 3.
    table.SetRecordIdRange(1, 4);
    ASSERT_TRUE(Open(table));
    EXPECT_TRUE(table.IsIdsWrapped());
    int32_t id = 0;
    bool reused = true;
    ASSERT_TRUE(table.GetNextAvailableRecID(id, reused));
    EXPECT_EQ(id, 3);

    // Ids 1 to 5 are now all taken, which leaves the range 1 to 5 without a gap to find.
    Exec("INSERT INTO NBTESTGLOB (IDRECORD) VALUES (3), (5)");
    CGlobalTable full;
    full.SetRecordIdRange(1, 5);
    ASSERT_TRUE(Open(full));
    EXPECT_FALSE(full.GetNextAvailableRecID(id, reused));
    EXPECT_STREQ(full.GetLastErrorText().GetText(),
                 "the maximum number of records have been reached for this database table.");

    CTestRow row;
    int32_t written = 0;
    // The write replaces the counter's sentence with its own as the last error text, and sets the
    // id to -1.
    EXPECT_FALSE(full.WriteRecordToDatabase(&row, written, 0));
    EXPECT_EQ(written, -1);
    EXPECT_STREQ(full.GetLastErrorText().GetText(),
                 " The next available record id could not be determined.");
}

TEST_F(QtDbTblGenericTest, ASearchEndingBehindTheLastRowGoesBackToTheCounter) {
    InsertIds("NBTESTGLOB", {1, 2, 3, 6});
    CGlobalTable table;
    table.SetRecordIdRange(1, 6);
    ASSERT_TRUE(Open(table));
    // The table opened wrapped because 6 was the maximum. With 6 gone the search passes 1, 2 and 3
    // and ends behind the last row, so 4 and everything above it is free. The counter can take
    // over again, and the second write gets 5 from it.
    Exec("DELETE FROM NBTESTGLOB WHERE IDRECORD = 6");
    CTestRow first;
    CTestRow second;
    int32_t firstId = 0;
    int32_t secondId = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&first, firstId, 0));
    EXPECT_EQ(firstId, 4);
    EXPECT_FALSE(table.IsIdsWrapped());
    ASSERT_TRUE(table.WriteRecordToDatabase(&second, secondId, 0));
    EXPECT_EQ(secondId, 5);
    EXPECT_EQ(Query("SELECT IDRECORD FROM NBTESTGLOB ORDER BY IDRECORD"), "1\n2\n3\n4\n5");
}

TEST_F(QtDbTblGenericTest, ValuesAreStoredByTheirConventionsAndReadBack) {
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    CTestRow row;
    // The accented letter is one byte in Windows-1252, so eight bytes end after the blank behind
    // "au". The database answers in UTF-8, where the same letter takes two bytes.
    row.m_strName.Assign("Caf\xE9 au lait");  // cut to 8 bytes
    row.m_nParent = -1;
    row.m_bFlag = true;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&row, id, -1)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(id, 1);
    // The brackets make blanks visible: the cut name keeps its last blank, and the empty
    // description is stored as a single one.
    EXPECT_EQ(Query("SELECT '[' || RowName || ']', '[' || RowDesc || ']', Parent, Flag, "
                    "Stamp IS NULL FROM NBTESTGLOB"),
              "[Caf\xC3\xA9 au ]|[ ]|4294967295|1|t");

    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(1, found));
    ASSERT_TRUE(found);
    CTestRow back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetRecordID(), 1);
    EXPECT_STREQ(back.m_strName.GetText(), "Caf\xE9 au");  // trailing blank trimmed
    EXPECT_STREQ(back.m_strDesc.GetText(), "");
    EXPECT_EQ(back.m_nParent, -1);
    EXPECT_TRUE(back.m_bFlag);
    EXPECT_FALSE(back.m_stamp.IsSet());

    back.m_stamp.SetDateTime(2004, 1, 15, 13, 7, 42);
    back.m_strDesc.Assign("memo");
    // The record carries id 1 from the read, so this updates its row instead of adding one.
    ASSERT_TRUE(table.WriteRecordToDatabase(&back, id, 12)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT Stamp, RowDesc, Parent FROM NBTESTGLOB"),
              "2004-01-15 13:07:42|memo|12");
    ASSERT_TRUE(table.Top());
    CTestRow again;
    ASSERT_TRUE(table.ReadCurrentRecord(&again));
    CNBString text;
    again.m_stamp.GetStorageText(text);
    // The storage text puts the date digits directly before the time, with no blank between them.
    EXPECT_STREQ(text.GetText(), "2004011513:07:42");
}

TEST_F(QtDbTblGenericTest, AnUpdateWritesOnlyTheColumnsSet) {
    Exec("INSERT INTO NBTESTGLOB (IDRECORD, RowName, Flag) VALUES (1, 'old', 0)");
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    ASSERT_TRUE(table.Top());
    // Another writer changes the name after the row was read.
    Exec("UPDATE NBTESTGLOB SET RowName = 'theirs'");
    // The buffer stems from the row as it was read and still knows the name "old". Only columns
    // set through SetFieldValue enter the statement, so the other writer's "theirs" survives.
    QSqlRecord* buffer = table.GetCursor()->PrimeUpdate();
    ASSERT_NE(buffer, nullptr);
    CQtDbTblGeneric::SetFieldValue(buffer, "Flag", QVariant(1));
    // The result is the number of rows updated; the argument false keeps the cursor valid on its
    // row.
    EXPECT_EQ(table.GetCursor()->Update(false), 1);
    EXPECT_EQ(Query("SELECT RowName, Flag FROM NBTESTGLOB"), "theirs|1");
    // Not invalidated: the walk goes on from the same row.
    EXPECT_EQ(table.GetRecordID(), 1);
}

TEST_F(QtDbTblGenericTest, AMissingRowIsRefusedOutsideConversionMode) {
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    CTestRow row;
    row.SetRecordID(7);
    int32_t id = 0;
    // A record with an id counts as an update, so a missing row 7 is an error and not a reason to
    // insert.
    EXPECT_FALSE(table.WriteRecordToDatabase(&row, id, 0));
    EXPECT_EQ(id, -1);
    EXPECT_STREQ(table.GetLastErrorText().GetText(), "Record not found in database");

    // With given ids allowed, the same write inserts row 7 and moves the counter to 8, so that a
    // later new record cannot collide with it.
    table.SetInsertWithGivenID(true);
    ASSERT_TRUE(table.WriteRecordToDatabase(&row, id, 0)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(id, 7);
    EXPECT_EQ(table.GetNextAvailableValue(), 8u);
    // The copied record overwrites its row when it is there.
    row.m_strName.Assign("copy");
    ASSERT_TRUE(table.WriteRecordToDatabase(&row, id, 0));
    EXPECT_EQ(Query("SELECT IDRECORD, RowName FROM NBTESTGLOB"), "7|copy");
}

// Ids above every stored or taken one are written without a seek; the others
// still find their row, and no row takes another one's values.
TEST_F(QtDbTblGenericTest, GivenIdWritesUpdateTheirRowsAndInsertTheRest) {
    Exec(
        "INSERT INTO NBTESTGLOB (IDRECORD, RowName, RowDesc) VALUES (2, 'two', 'd2'), "
        "(5, 'five', 'd5')");
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    table.SetInsertWithGivenID(true);
    // Each call writes a fresh record and returns the id it was stored under, so no value can leak
    // from one write into the next.
    const auto write = [&](int32_t given, const char* name, const char* desc) {
        CTestRow row;
        row.SetRecordID(given);
        row.m_strName.Assign(name);
        row.m_strDesc.Assign(desc);
        int32_t id = 0;
        EXPECT_TRUE(table.WriteRecordToDatabase(&row, id, 0)) << table.GetLastErrorText().GetText();
        return id;
    };
    // Above the highest stored id, 5, so no row can hold it and no seek is needed.
    EXPECT_EQ(write(9, "nine", "d9"), 9);
    // Not above the stored ids: the seek finds the row and updates it, and the empty description
    // replaces "d5".
    EXPECT_EQ(write(5, "FIVE", ""), 5);
    // Below the highest id but absent, so only a seek can tell that this is an insert.
    EXPECT_EQ(write(3, "three", ""), 3);
    EXPECT_EQ(write(-1, "new", ""), 10);  // the counter, past the given 9
    // The counter gave out 10 and the row now exists. Were 10 still held to be free, this write
    // would try to insert a duplicate key.
    EXPECT_EQ(write(10, "NEW", ""), 10);
    EXPECT_EQ(write(9, "NINE", ""), 9);
    EXPECT_EQ(write(12, "twelve", ""), 12);
    // Trimming and COALESCE make an empty, blank or NULL description compare alike.
    EXPECT_EQ(Query("SELECT IDRECORD, RowName, RTRIM(COALESCE(RowDesc, '')) FROM NBTESTGLOB "
                    "ORDER BY IDRECORD"),
              "2|two|d2\n3|three|\n5|FIVE|\n9|NINE|\n10|NEW|\n12|twelve|");
}

TEST_F(QtDbTblGenericTest, ConversionModePrimesTheOldIdElseTheNewOne) {
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    struct Case {
        int32_t oldId;
        int32_t newId;
        int32_t used;
    };
    // A valid old id wins, so 7 is kept although 12 is offered; with -1 as the old id the new one,
    // 12, is used.
    for (const Case& c : {Case{7, 12, 7}, Case{-1, 12, 12}}) {
        int32_t out = 0;
        EXPECT_NE(table.DbConversionModePrimeRecord(c.oldId, c.newId, out), nullptr);
        EXPECT_EQ(out, c.used);
        EXPECT_TRUE(table.IsInsertMode());
    }
    int32_t out = 0;
    EXPECT_EQ(table.DbConversionModePrimeRecord(-1, -1, out), nullptr);
    EXPECT_EQ(out, -1);
    EXPECT_STREQ(table.GetLastErrorText().GetText(),
                 "While setting up the new database, both IDs were found to be invalid.");
}

TEST_F(QtDbTblGenericTest, BulkDeletesKeepToTheProject) {
    InsertIds("NBTESTPROJ", {1, 2}, 1);
    InsertIds("NBTESTPROJ", {1}, 2);
    // Gives only row 2 of project 1 the parent 5, so the delete by parent must leave row 1 of the
    // same project standing.
    Exec("UPDATE NBTESTPROJ SET Parent = 5 WHERE IDRECORD = 2");
    CProjectTable project;
    ASSERT_TRUE(Open(project, 1));
    EXPECT_EQ(project.RecordCount(), 2);
    ASSERT_TRUE(project.DeleteAllRecordsForParentID("Parent", 5));
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD FROM NBTESTPROJ ORDER BY 1, 2"), "1|1\n2|1");
    ASSERT_TRUE(project.DeleteAllRecords());
    EXPECT_EQ(Query("SELECT PROJECTID FROM NBTESTPROJ"), "2");

    InsertIds("NBTESTGLOB", {1, 2});
    CGlobalTable global;
    ASSERT_TRUE(Open(global));
    // The kind decides what a bulk delete covers: on a global table a project id narrows nothing,
    // and both rows go.
    global.SetProjectID(1);
    ASSERT_TRUE(global.DeleteAllRecords());
    EXPECT_EQ(Query("SELECT COUNT(*) FROM NBTESTGLOB"), "0");
}

TEST_F(QtDbTblGenericTest, SelectionsFilterByParentAndSortByAColumnOfTheTable) {
    // Row 4 shares the parent 5 but belongs to project 2, so it must appear in neither selection.
    Exec(
        "INSERT INTO NBTESTPROJ (PROJECTID, IDRECORD, RowName, Parent) VALUES "
        "(1, 1, 'b', 5), (1, 2, 'c', 6), (1, 3, 'a', 5), (2, 4, 'z', 5)");
    CProjectTable table;
    ASSERT_TRUE(Open(table, 1));
    bool found = false;
    ASSERT_TRUE(table.SeekToFirstRecord("Parent", 5, &found));
    ASSERT_TRUE(found);
    std::vector<int32_t> ids{table.GetRecordID()};
    while (table.SeekToNextRecord(nullptr, found) && found) {
        ids.push_back(table.GetRecordID());
    }
    // The selection by parent was given no sort column, so the ids are put in order before the
    // comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));

    ASSERT_TRUE(table.SortByColumn("RowName DESC"));
    // First moves within the sorted selection, whereas Top would run a selection of its own.
    ASSERT_TRUE(table.GetCursor()->First());
    ids = {table.GetRecordID()};
    while (table.Skip(1)) {
        ids.push_back(table.GetRecordID());
    }
    // The names c, b, a belong to ids 2, 1, 3. Row 2 has parent 6, which shows that the earlier
    // filter by parent no longer applies.
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 1, 3}));
    // A sort text is a column of the table, never a piece of a statement.
    EXPECT_FALSE(table.SortByColumn("RowName; DROP TABLE NBTESTPROJ"));
    EXPECT_FALSE(table.SortByColumn("Missing"));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM NBTESTPROJ"), "4");
}

TEST_F(QtDbTblGenericTest, AClosedTableWritesAgainOnceReopened) {
    CProjectTable table;
    ASSERT_TRUE(Open(table, 3));
    CTestRow first;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&first, id, -1));
    // Reopening starts the counter anew from the stored row 1, which gives 2. The project id 3
    // survives the close, as the second row shows.
    table.CloseTable();
    ASSERT_TRUE(table.OpenTable(false));
    CTestRow second;
    ASSERT_TRUE(table.WriteRecordToDatabase(&second, id, -1)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(id, 2);
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD FROM NBTESTPROJ ORDER BY IDRECORD"), "3|1\n3|2");
}

TEST_F(QtDbTblGenericTest, DeletingARowTakesExactlyThatRow) {
    InsertIds("NBTESTGLOB", {1, 2, 3});
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    EXPECT_TRUE(table.DeleteRecordFromDatabase(2));
    // The row is already gone, and a delete that meets no row answers false.
    EXPECT_FALSE(table.DeleteRecordFromDatabase(2));
    ASSERT_TRUE(table.Top());
    EXPECT_FALSE(table.DeleteCurrentRecordFromDatabase(3));  // not the current row
    EXPECT_TRUE(table.DeleteCurrentRecordFromDatabase(1));
    EXPECT_EQ(Query("SELECT IDRECORD FROM NBTESTGLOB"), "3");
}

TEST_F(QtDbTblGenericTest, AStatementThatCannotRunMarksTheConnectionAndWakesMaintenance) {
    CGlobalTable table;
    // With 3 both stored and the maximum, the table opens wrapped, so the request for an id at the
    // end must run a search. That search fails on the dropped table; taken for an empty result, it
    // would hand out 1.
    table.SetRecordIdRange(1, 3);
    InsertIds("NBTESTGLOB", {3});
    ASSERT_TRUE(Open(table));
    ASSERT_TRUE(table.IsIdsWrapped());
    Exec("DROP TABLE NBTESTGLOB");
    // The hook is process-wide, so the previous one is kept and put back at the end.
    const NBMaintWakeHook previous = SetMaintenanceWakeHook(RecordWake);
    g_wakeCount = 0;
    g_wakeReason = 0;
    nb_log_test::LogCapture log;
    EXPECT_FALSE(table.Top());
    const std::string broken =
        "A query for table NBTESTGLOB failed because the RDBMS database connection was broken or "
        "the table is missing.";
    EXPECT_EQ(table.GetLastErrorText().GetText(), broken);
    EXPECT_TRUE(m_db.Connection().IsInvalid());
    EXPECT_EQ(g_wakeCount, 1);
    EXPECT_EQ(g_wakeReason, kMaintWakeValidateRDBMSConnections);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front(), "1 " + broken);
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_FALSE(table.DeleteAllRecords());
    // The failed selection is not taken for an empty one.
    int32_t id = 0;
    bool reused = false;
    EXPECT_FALSE(table.GetNextAvailableRecID(id, reused));
    SetMaintenanceWakeHook(previous);
}

TEST_F(QtDbTblGenericTest, AWriteTheDatabaseRefusesIsLoggedWithItsText) {
    CGlobalTable table;
    ASSERT_TRUE(Open(table));
    // Another writer takes the id the counter hands out next.
    InsertIds("NBTESTGLOB", {1});
    // The table was empty when opened, so its counter still hands out 1 and the insert meets the
    // row added above.
    nb_log_test::LogCapture log;
    CTestRow row;
    int32_t id = 0;
    EXPECT_FALSE(table.WriteRecordToDatabase(&row, id, 0));
    EXPECT_EQ(id, -1);
    ASSERT_EQ(log.Lines().size(), 1u);
    // A search from the back limited to position 0 tests whether the line begins with this text;
    // the rest is the database's own wording.
    EXPECT_EQ(log.Lines()[0].rfind("2 Table NBTESTGLOB encountered error: ", 0), 0u)
        << log.Lines()[0];
    EXPECT_NE(std::string(table.GetLastErrorText().GetText()).find("duplicate key"),
              std::string::npos)
        << table.GetLastErrorText().GetText();
    // The counter is not moved back.
    EXPECT_EQ(table.GetNextAvailableValue(), 2u);
}

TEST_F(QtDbTblGenericTest, AnUnknownTableKindIsRefusedWhereTheKindDecides) {
    CTestTable<CTestDesc<kGlobalName>, 9> table;
    // Initialize does not look at the kind, so the refusals come from the operations below.
    ASSERT_TRUE(table.Initialize(&m_db.Manager()));
    nb_log_test::LogCapture log;
    EXPECT_FALSE(table.OpenTable(false));
    EXPECT_FALSE(table.Top());
    EXPECT_FALSE(table.Bottom());
    bool found = false;
    EXPECT_FALSE(table.SeekByRecordID(1, found));
    const std::vector<std::string> lines = log.Lines();
    // Looks for each sentence anywhere in the log, so neither the order of the lines nor further
    // lines matter.
    for (const char* operation :
         {"INITIALIZENEXTAVAILABLERECID", "TOP", "BOTTOM", "SELECTRECORDBYRECORDID"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            std::string("1 INVALID TABLETYPE ENCOUNTERED IN ") + operation),
                  lines.end())
            << operation;
    }
}

TEST_F(QtDbTblGenericTest, AMissingTableDoesNotInitialize) {
    CProjectTable table;
    // Dropped before Initialize, which reads the column descriptions and so is the first step to
    // notice the loss.
    Exec("DROP TABLE NBTESTPROJ");
    nb_log_test::LogCapture log;
    EXPECT_FALSE(table.Initialize(&m_db.Manager()));
    const std::string text =
        "Unable to initialize the database table NBTESTPROJ.  Check that the table exists and "
        "contains the necessary columns.";
    EXPECT_EQ(table.GetLastErrorText().GetText(), text);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 " + text});
    // A table whose Initialize failed cannot be opened either.
    EXPECT_FALSE(table.OpenTable(false));
}

TEST_F(QtDbTblGenericTest, AllRowsCopyIntoAnotherTableWithTheirIds) {
    Exec(
        "INSERT INTO NBTESTPROJ (PROJECTID, IDRECORD, RowName, Parent) VALUES "
        "(1, 4, 'four', 9), (1, 8, 'eight', 9)");
    CProjectTable source;
    ASSERT_TRUE(Open(source, 1));
    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 2);

    CProjectTable target;
    ASSERT_TRUE(Open(target, 3));
    // Without this the ids 4 and 8 would be taken for updates of rows that project 3 does not
    // have. The same ids can stand in both projects, as the key holds the project too.
    target.SetInsertWithGivenID(true);
    ASSERT_TRUE(target.WriteAllRecordsFromList(rows)) << target.GetLastErrorText().GetText();
    EXPECT_EQ(
        Query("SELECT IDRECORD, RowName, Parent FROM NBTESTPROJ WHERE PROJECTID = 3 ORDER BY 1"),
        "4|four|9\n8|eight|9");
    // The copied ids count as taken, so the counter stands behind the highest of them, 8.
    EXPECT_EQ(target.GetNextAvailableValue(), 9u);
}

// Uses no fixture, since walking the names needs no database.
TEST(QtRowSignatureTest, TheMemberListWalksTheRelationalNames) {
    CQtRowSignature<CTestDesc<kGlobalName>> signature;
    CTestRow row;
    // The signature takes the place of the reader or writer and notes each column's relational
    // name and kind.
    CGlobalTable::Columns(signature, row);
    std::vector<std::string> walked;
    for (const auto& entry : signature.Entries()) {
        walked.push_back(entry.column + ":" + entry.kind);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"RowName:text", "RowDesc:text", "Stamp:datetime",
                                                "Parent:int32", "Flag:byte"}));
}

}  // namespace qt_tbl_test
