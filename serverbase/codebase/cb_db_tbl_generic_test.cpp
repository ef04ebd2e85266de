/*
 * Runs a table class built from a description against real data and index files in a test
 * directory. The sample description has a column for each kind the member list can write, and a
 * record goes through that list into the row buffer and back. The fixture initialises the table,
 * sets its project and creates the files before each test, so ids start at 1 in an empty table.
 * Several tests lower the largest id to reach wrapping and reuse with three rows, or close and
 * reopen the table to see what was really stored. Failures are checked by their sentence, the
 * engine's code and the state of the rows afterwards.
 */
#include "serverbase/codebase/cb_db_tbl_generic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/crypto/scramble.h"
#include "common/db_record.h"
#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_cbgeneric_test {

using nb_cbtable_test::NativeDatabase;

// Widths are chosen so that limits are easy to reach: Level holds one digit, Owners ten
// characters, and Secret just one sealed form of a text padded to 32 letters.
struct CSampleDesc {
    static constexpr char kTableName[] = "SAMPLE";
    enum Column {
        idRecord,
        ProjectID,
        ParentId,
        Code,
        Name,
        Active,
        Order,
        Level,
        Ratio,
        Created,
        Due,
        Secret,
        Groups,
        Owners,
        Notes,
        Blob,
        Logout,
        kColumnCount
    };
    // The entries stand in the order of the Column enumerators, which are used as indexes; moving
    // one without the other would bind a wrapper to the wrong column.
    static constexpr CTableColumnDesc kColumns[] = {
        {"idRecord", 'N', 10, 0}, {"ProjectID", 'N', 10, 0}, {"ParentId", 'N', 10, 0},
        {"Code", 'N', 10, 0},     {"Name", 'C', 255, 0},     {"Active", 'L', 1, 0},
        {"Order", 'N', 5, 0},     {"Level", 'N', 1, 0},      {"Ratio", 'F', 8, 2},
        {"Created", 'T', 8, 0},   {"Due", 'T', 8, 0},        {"Secret", 'C', 89, 0},
        {"Groups", 'C', 12, 0},   {"Owners", 'C', 10, 0},    {"Notes", 'M', 10, 0},
        {"Blob", 'M', 10, 0},     {"Logout", 'T', 8, 0}};
    // The tag on Code is unique, so live rows in these tests need different codes. The one on
    // ParentId is not, which lets Write give each row the same parent.
    static constexpr CTableTagDesc kTags[] = {
        {"tRecordId", "idRecord", true}, {"tCode", "Code", true}, {"tParent", "ParentId", false}};
};
using D = CSampleDesc;

// The members start at empty or zero values, so a test sets just what it checks. The record id is
// inherited, and a record without one is stored as a new row.
struct CSampleRecord : CItemWithDBRecordId {
    int32_t m_nParent = 0;
    int32_t m_nCode = 0;
    CNBString m_strName;
    bool m_bActive = false;
    int16_t m_nOrder = 0;
    int32_t m_nLevel = 0;
    double m_dRatio = 0;
    CHVDateTime m_created;
    CHVDateTime m_due;
    CNBString m_strSecret;
    CAdvDynamicArray m_groups{4};
    CAdvDynamicArray m_owners{4};
    CNBString m_strNotes;
    CNBString m_strBlob;
    CHVDateTime m_logout;
};

// The class passes itself to its base, which lets the row writer and reader call the static
// Columns below without a virtual call.
class CSampleTable : public CCbDbTblRows<D, CSampleRecord, CSampleTable> {
public:
    static constexpr int32_t kSecretStrength = 7;

    // One list serves both directions: the archive type decides whether a call stores the member
    // or fills it, so a column cannot be written in one order and read in another.
    template <class Ar>
    static void Columns(Ar& ar, CSampleRecord& r) {
        // On a write the caller's context goes into this column in place of the member: a record
        // with parent 0 written with context 99 reads back with parent 99.
        ar.Long(D::ParentId, ar.Context1(r.m_nParent));
        ar.Long(D::Code, r.m_nCode);
        ar.Text(D::Name, r.m_strName);
        ar.Byte(D::Active, r.m_bActive);
        ar.Short(D::Order, r.m_nOrder);
        ar.Long(D::Level, r.m_nLevel);
        ar.Double(D::Ratio, r.m_dRatio);
        ar.DateTime(D::Created, r.m_created);
        ar.Date(D::Due, r.m_due);
        // The text is padded to 32 letters before sealing, so short secrets take the same width.
        // This column comes after Code and Name, which the test of a write failing partway depends
        // on.
        ar.Scrambled(D::Secret, r.m_strSecret, 32, kSecretStrength);
        // The last argument repeats the width from the description; a list is cut at a whole id to
        // stay within it.
        ar.IdList(D::Groups, r.m_groups, CbIdListForm::kBlank, 12);
        ar.IdList(D::Owners, r.m_owners, CbIdListForm::kComma, 10);
        ar.Text(D::Notes, r.m_strNotes);
        ar.MemoBytes(D::Blob, r.m_strBlob);
        // Written by a step of its own (as a logout time is), read with the row.
        if constexpr (Ar::kReading) {
            ar.DateTime(D::Logout, r.m_logout);
        }
    }
    // Lowers the largest id the table gives out, so that a full table takes three rows and not two
    // billion.
    void SetMaxRecId(int32_t maximum) { m_nMaxRecId = maximum; }
};

// A list that names a column the description does not have.
class CBrokenTable : public CCbDbTblRows<D, CSampleRecord, CBrokenTable> {
public:
    template <class Ar>
    static void Columns(Ar& ar, CSampleRecord& r) {
        // kColumnCount is one past the last column, so the lookup throws on both writing and
        // reading, and the calling operation has to turn that into an error text.
        ar.Long(D::kColumnCount, r.m_nCode);
    }
};

// Each id is appended at the end, so the array keeps the order of the list, which the round trip
// compares.
void AddIds(LArray& ids, std::initializer_list<int32_t> values) {
    for (int32_t id : values) {
        ids.InsertItems(1, kArrayLastIndex, &id);
    }
}

std::string Ids(const LArray& ids) {
    CNBString text;
    CTblGeneric::IDListToText(&ids, text);
    return text.GetText();
}

class CbTableTest : public ::testing::Test {
protected:
    // The order matters: the table needs its manager before it can create files, and the project
    // id is set before the first row because rows are stamped with it.
    void SetUp() override {
        SetPasswordStoreKey("codebase test key");
        ASSERT_TRUE(m_db.Ok());
        ASSERT_TRUE(m_table.Initialize(&m_db.Manager()));
        m_table.SetProjectID(1);
        ASSERT_TRUE(m_table.CreateTable()) << m_table.GetLastErrorText().GetText();
    }
    void TearDown() override { SetPasswordStoreKey(CNBString()); }

    // An id of -1 asks for a new row with the next free id; another id names a row to update, or
    // to insert once given ids are allowed. The result starts at -2, which differs from the -1 a
    // failed write leaves.
    int32_t Write(int32_t code, int32_t id = -1) {
        CSampleRecord record;
        record.SetRecordID(id);
        record.m_nCode = code;
        int32_t stored = -2;
        EXPECT_TRUE(m_table.WriteRecordToDatabase(&record, stored, 5))
            << m_table.GetLastErrorText().GetText();
        return stored;
    }
    // Opening again binds the columns anew and works out the next id from the stored rows, so
    // nothing kept in memory can hide a missing write.
    void Reopen() {
        m_table.CloseTable();
        ASSERT_TRUE(m_table.OpenTable(false)) << m_table.GetLastErrorText().GetText();
    }
    std::string LastError() { return m_table.GetLastErrorText().GetText(); }

    NativeDatabase m_db;
    CSampleTable m_table;
};

TEST(CbTableDescriptionTest, MemberListsMatchTheirDescriptions) {
    nb_cbtable_test::ExpectColumnsMatchDescription<CSampleTable>("SAMPLE");
}

TEST_F(CbTableTest, EveryKindRoundTripsThroughTheMemberList) {
    CSampleRecord record;
    record.m_nCode = 7;
    record.m_strName.Assign("  Spaced name  ");
    record.m_bActive = true;
    record.m_nOrder = -1;
    record.m_nLevel = 4;
    record.m_dRatio = 2.5;
    record.m_created.SetDateTime(2024, 2, 29, 13, 45, 10);
    // The time of day is set on purpose, to show that it does not come back through a column read
    // as a date.
    record.m_due.SetDateTime(2025, 1, 2, 9, 0, 0);
    record.m_strSecret.Assign("hunter2");
    AddIds(record.m_groups, {12, 7, 300});
    // As text this is "-1,45,67890", 11 characters for a column of 10, so the last id is left out
    // whole and not cut to "6789".
    AddIds(record.m_owners, {-1, 45, 67890});
    record.m_strNotes.Assign("\n a note \n");
    // The explicit length of 5 keeps the zero byte and the two trailing blanks, which a text
    // assignment would lose.
    record.m_strBlob.AssignBytes("a\0b  ", 5);
    int32_t id = -2;
    ASSERT_TRUE(m_table.WriteRecordToDatabase(&record, id, 99)) << LastError();
    EXPECT_EQ(id, 1);

    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(1, found));
    ASSERT_TRUE(found);
    CSampleRecord back;
    ASSERT_TRUE(m_table.ReadCurrentRecord(&back)) << LastError();
    EXPECT_EQ(back.GetRecordID(), 1);
    EXPECT_EQ(back.m_nParent, 99);  // the context went into the parent column
    EXPECT_EQ(m_table.GetRecordProjectID(), 1);
    EXPECT_EQ(back.m_nCode, 7);
    EXPECT_STREQ(back.m_strName.GetText(), "Spaced name");
    EXPECT_TRUE(back.m_bActive);
    EXPECT_EQ(back.m_nOrder, -1);
    EXPECT_EQ(back.m_dRatio, 2.5);
    EXPECT_EQ(back.m_created.Compare(record.m_created, true), 0);
    EXPECT_EQ(back.m_due.GetYear(), 2025);
    EXPECT_EQ(back.m_due.GetDay(), 2);
    EXPECT_EQ(back.m_due.GetSecondsOfDay(), 0);  // only the date is read
    EXPECT_STREQ(back.m_strSecret.GetText(), "hunter2");
    EXPECT_EQ(Ids(back.m_groups), "12 7 300");
    // The comma form keeps "-1,45" and drops the id that would be cut.
    EXPECT_EQ(Ids(back.m_owners), "4294967295 45");
    EXPECT_STREQ(back.m_strNotes.GetText(), "a note");
    EXPECT_EQ(std::string(back.m_strBlob.GetText(), back.m_strBlob.GetLength()),
              std::string("a\0b  ", 5));
    // The list skips Logout when writing, so a new row must hold a blank there that reads as not
    // set.
    EXPECT_FALSE(back.m_logout.IsSet());

    CNBString stored;
    m_table.Column(D::Secret).GetString(stored);
    // Reading trims blanks, so a length of 89 means that the sealed form fills the whole column.
    EXPECT_EQ(stored.GetLength(), 89);
    EXPECT_EQ(std::string(stored.GetText()).find("hunter2"), std::string::npos);
    m_table.Column(D::Owners).GetString(stored);
    EXPECT_STREQ(stored.GetText(), "-1,45");
}

TEST_F(CbTableTest, ColumnWrappersConvertAsStored) {
    // The written row stays current, and the wrappers below change its buffer directly, with no
    // seek between.
    Write(1);
    CNBField4& active = m_table.Column(D::Active);
    const struct {
        const char* stored;
        bool logical;
    } logicals[] = {{"t", true},  {"Y", true},  {"T", true}, {"y", true},
                    {"N", false}, {"F", false}, {" ", false}};
    for (const auto& c : logicals) {
        active.AssignString(c.stored);
        EXPECT_EQ(active.GetLogical(), c.logical) << c.stored;
    }
    active.AssignLogical(true);
    EXPECT_EQ(std::string(active.Ptr(), 1), "Y");
    active.AssignLogical(false);
    EXPECT_EQ(std::string(active.Ptr(), 1), "N");

    CNBString text;
    // A text longer than the column is cut to its width without an error: 300 letters become 255.
    m_table.Column(D::Name).AssignString(std::string(300, 'x').c_str());
    EXPECT_EQ(m_table.Column(D::Name).GetString(text), std::string(255, 'x'));
    // Null is stored like an empty text, and the raw bytes checked below show that the whole width
    // is blanked, with no letters left from the earlier value.
    m_table.Column(D::Name).AssignString(nullptr);
    EXPECT_STREQ(m_table.Column(D::Name).GetString(text), "");
    EXPECT_EQ(std::string(m_table.Column(D::Name).Ptr(), 255), std::string(255, ' '));
    // The padding goes, inner blanks stay, and white space other than blanks
    // at either end is trimmed too.
    const struct {
        const char* stored;
        const char* read;
    } texts[] = {{"a  b", "a  b"},
                 {"  lead", "lead"},
                 {"tab\t", "tab"},
                 {"line \r\n", "line"},
                 {" \t ", ""},
                 {"\t x \t y", "x \t y"},
                 {"x          y", "x          y"},
                 {"a          \t", "a"}};
    // The run of ten blanks inside "x          y" is longer than the eight-byte step of the
    // trimming, which must stop at the "y". In the last text a tab follows such a run, so both
    // have to go.
    for (const auto& c : texts) {
        m_table.Column(D::Name).AssignString(c.stored);
        EXPECT_STREQ(m_table.Column(D::Name).GetString(text), c.read) << c.stored;
        // A memo reads trimmed the same way, into a fresh string or a used one.
        m_table.ColumnMemo(D::Notes).AssignString(c.stored);
        // This string owns no block yet, so the all-blank case takes the early return of the
        // trimming, while the reused one still holds text that must be replaced.
        CNBString memo;
        EXPECT_STREQ(m_table.ColumnMemo(D::Notes).GetString(memo), c.read) << c.stored;
        EXPECT_EQ(memo.GetLength(), static_cast<int32_t>(std::strlen(c.read))) << c.stored;
        EXPECT_STREQ(m_table.ColumnMemo(D::Notes).GetString(text), c.read) << c.stored;
    }
}

TEST_F(CbTableTest, AnUnboundColumnThrowsAndEachOperationReportsItsPlace) {
    CNBField4 never;
    EXPECT_THROW(never.GetLong(), CNBUnboundColumn);
    EXPECT_THROW(never.AssignString("x"), CNBUnboundColumn);
    // Name is a text column, so it has a plain wrapper but no memo wrapper, and asking for one
    // throws just as an unbound column does.
    EXPECT_THROW(m_table.ColumnMemo(D::Name), CNBUnboundColumn);

    Write(1);
    CBrokenTable broken;
    // Both objects work on the same SAMPLE files, so the first lets go of them before the second
    // opens them.
    m_table.CloseTable();
    ASSERT_TRUE(broken.Initialize(&m_db.Manager()));
    ASSERT_TRUE(broken.OpenTable(false)) << broken.GetLastErrorText().GetText();
    CSampleRecord record;
    EXPECT_FALSE(broken.InsertRecordInDatabase(&record, 3, 0));
    EXPECT_STREQ(broken.GetLastErrorText().GetText(),
                 "An unknown error occurred in CCbDbTblGeneric::InsertRecordInDatabase");
    // Row 1 exists, so this write is an update that finds its record and gets as far as the member
    // list before it fails.
    record.SetRecordID(1);
    int32_t id = 0;
    EXPECT_FALSE(broken.WriteRecordToDatabase(&record, id, 0));
    EXPECT_STREQ(broken.GetLastErrorText().GetText(),
                 "An unknown error occurred in CCbDbTblGeneric::WriteRecordToDatabase");
    EXPECT_EQ(id, -1);
    // Reading needs a current row; without this step the call could fail before it reached the
    // broken column.
    ASSERT_TRUE(broken.Top());
    EXPECT_FALSE(broken.ReadCurrentRecord(&record));
    EXPECT_STREQ(broken.GetLastErrorText().GetText(),
                 "An unknown error occurred in CCbDbTblGeneric::ReadCurrentRecord");
}

TEST_F(CbTableTest, AClosedTablesColumnsAreUnboundNotDangling) {
    Write(1);
    ASSERT_TRUE(m_table.Top());
    m_table.CloseTable();
    EXPECT_THROW(m_table.Column(D::Name), CNBUnboundColumn);
    // GetRecordID has no separate result for failure, so it answers -1 and the error text names
    // the place.
    EXPECT_EQ(m_table.GetRecordID(), -1);
    EXPECT_STREQ(m_table.GetLastErrorText().GetText(),
                 "An unknown error occurred in CCbDbTblGeneric::GetRecordID");
    EXPECT_FALSE(m_table.DeleteCurrentRecordFromDatabase(1));
}

TEST_F(CbTableTest, IdsStartAtTheMinimumAndFollowTheHighest) {
    EXPECT_EQ(Write(1), 1);
    // Without this switch a record with an id that no row holds is taken as an update and refused,
    // as the test of bad ids shows for 17.
    m_table.SetInsertWithGivenID(true);
    EXPECT_EQ(Write(2, 41), 41);
    EXPECT_EQ(Write(3), 42);  // the given id moved the next one past it
    Reopen();
    // The next id comes from the highest stored one after opening: 42 is the last row, so 43
    // follows and the gap from 2 to 40 is not filled.
    EXPECT_EQ(Write(4), 43);
    EXPECT_FALSE(m_table.IsIdsWrapped());
}

TEST_F(CbTableTest, InsertAndWriteRefuseBadIdsWithTheirSentences) {
    CSampleRecord record;
    const struct {
        int32_t id;
        // The sentence depends on the id: -1 stands for no id at all, 0 lies below the minimum of
        // 1, and -5 is answered as too large, being 4294967291 when taken as unsigned.
        const char* text;
    } inserts[] = {
        {-1, "an invalid record ID for an insert call"},
        {0, "the Record ID is below the minimum allowed value"},
        {-5, "the Record ID has exceeded the maximum value"},
    };
    for (const auto& c : inserts) {
        EXPECT_FALSE(m_table.InsertRecordInDatabase(&record, c.id, 0));
        EXPECT_EQ(LastError(), c.text) << c.id;
    }
    EXPECT_FALSE(m_table.InsertRecordInDatabase(nullptr, 3, 0));
    EXPECT_EQ(LastError(), "No object information was specified.");

    // No row holds 17 and given ids are not switched on, so the write must fail and not append a
    // row under that id.
    record.SetRecordID(17);
    int32_t id = 0;
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&record, id, 0));
    EXPECT_EQ(LastError(), "Unable to find the record in the database");
    EXPECT_EQ(id, -1);
    EXPECT_EQ(m_table.RecordCount(), 0);
    EXPECT_FALSE(m_table.DeleteRecordFromDatabase(-1));
    EXPECT_EQ(LastError(), "Record ID was invalid.");
    EXPECT_FALSE(m_table.DeleteRecordFromDatabase(17));
    EXPECT_EQ(LastError(), "Unable to find the record in the database");
}

TEST_F(CbTableTest, TheMaximumIdWrapsWithoutOverflow) {
    m_table.SetInsertWithGivenID(true);
    Write(1, 2);
    // The highest id is now the largest int32_t. One more is 2147483648, which the 64-bit counter
    // can hold and compare with the maximum before it wraps to 1.
    Write(2, 2147483647);
    Reopen();
    EXPECT_TRUE(m_table.IsIdsWrapped());
    EXPECT_EQ(m_table.GetNextAvailableValue(), 1);
    EXPECT_EQ(Write(3), 1);
    EXPECT_EQ(Write(4), 3);  // 2 is held; the search goes on above it
}

TEST_F(CbTableTest, AFullTableRefusesAnotherRecordAndStaysAsItWas) {
    m_table.SetMaxRecId(3);
    EXPECT_EQ(Write(1), 1);
    EXPECT_EQ(Write(2), 2);
    EXPECT_EQ(Write(3), 3);
    // Ids 1 to 3 are all held by live rows, so the search after wrapping finds none to take and
    // the write ends before a row is appended.
    CSampleRecord record;
    int32_t id = 0;
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&record, id, 0));
    EXPECT_EQ(LastError(),
              "the maximum number of records have been reached for this database table.");
    EXPECT_EQ(id, -1);
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 3);
    EXPECT_EQ(m_table.RecordCount(), 3);
}

TEST_F(CbTableTest, AReusedIdIsWrittenOverABlankedRecalledRecord) {
    m_table.SetMaxRecId(3);
    Write(1);
    Write(2);
    Write(3);
    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(2, found));
    ASSERT_TRUE(found);
    CHVDateTime logout;
    logout.SetDateTime(2020, 5, 6, 7, 8, 9);
    // Logout is not in the written list, so it is set through its wrapper. Together with project
    // 77 it marks the row, and either value would show up later if the reused row kept old
    // contents.
    m_table.WriteDateTimeField(m_table.Column(D::Logout), logout);
    m_table.Column(D::ProjectID).AssignLong(77);
    ASSERT_TRUE(m_table.DeleteRecordFromDatabase(2));
    ASSERT_TRUE(m_table.SeekByRecordID(2, found));
    EXPECT_FALSE(found);  // a deleted record is not found
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 2);

    // The next id would be 4, above the maximum of 3, so numbering wraps; 1 and 3 are live, which
    // leaves the deleted 2.
    EXPECT_EQ(Write(8), 2);
    EXPECT_EQ(m_table.RecordCount(), 3);  // no second row with id 2
    ASSERT_TRUE(m_table.SeekByRecordID(2, found));
    ASSERT_TRUE(found);
    CSampleRecord back;
    ASSERT_TRUE(m_table.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetRecordID(), 2);
    EXPECT_EQ(back.m_nCode, 8);
    EXPECT_FALSE(back.m_logout.IsSet());  // nothing inherited from the deleted row
    EXPECT_EQ(m_table.GetRecordProjectID(), 1);
}

TEST_F(CbTableTest, AnUpdateThatRepeatsAUniqueKeyFailsAtOnce) {
    Write(1);
    const int32_t second = Write(2);
    CSampleRecord record;
    record.SetRecordID(second);
    // Code 1 belongs to the first row, so updating the second row with it breaks the unique tag.
    record.m_nCode = 1;
    int32_t id = 0;
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&record, id, 0));
    EXPECT_EQ(m_table.GetLastErrorCode(), nbcb::kErrUnique);
    EXPECT_EQ(id, -1);
    bool found = false;
    // Seeking again loads the row as stored: had the refused change stayed in the buffer, this
    // move would have tried to write it.
    ASSERT_TRUE(m_table.SeekByRecordID(second, found));
    EXPECT_EQ(m_table.Column(D::Code).GetLong(), 2);
}

TEST_F(CbTableTest, AScrambledFormWiderThanItsColumnIsRefused) {
    CSampleRecord record;
    record.m_strSecret.Assign(std::string(40, 's').c_str());  // 40 > 32 letters to pad to
    int32_t id = 0;
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&record, id, 0));
    EXPECT_EQ(LastError(), "Writing the record values failed");
    EXPECT_EQ(m_table.RecordCount(), 0);
}

TEST_F(CbTableTest, AWriteFailingPartwayLeavesTheStoredRowAsItWas) {
    // With the maximum at 3 the table is full, so the new record further down can only get the id
    // of the deleted row.
    m_table.SetMaxRecId(3);
    const int32_t first = Write(1);
    Write(2);
    Write(3);
    CSampleRecord change;
    change.SetRecordID(first);
    change.m_nCode = 9;
    change.m_strName.Assign("changed");
    change.m_strSecret.Assign(std::string(40, 's').c_str());  // refused after Code and Name
    int32_t id = 0;
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&change, id, 0));
    ASSERT_TRUE(m_table.Top());  // a reposition stores whatever the buffer kept
    Reopen();
    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(first, found));
    ASSERT_TRUE(found);
    CSampleRecord back;
    ASSERT_TRUE(m_table.ReadCurrentRecord(&back));
    // Code and Name stand before Secret in the list, so both were already in the buffer when the
    // write was refused, yet neither may reach the file.
    EXPECT_EQ(back.m_nCode, 1);
    EXPECT_TRUE(back.m_strName.IsEmpty());

    // A recalled id whose write fails stays a deleted record.
    ASSERT_TRUE(m_table.DeleteRecordFromDatabase(2));
    CSampleRecord fresh;
    fresh.m_nCode = 7;
    fresh.m_strSecret.Assign(std::string(40, 's').c_str());
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&fresh, id, 0));
    EXPECT_EQ(id, -1);
    ASSERT_TRUE(m_table.Top());
    Reopen();
    EXPECT_EQ(m_table.RecordCount(), 3);
    // Rows 1 and 3 are live; had the recall of row 2 outlived the failed write, this would be 3.
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 2);
    ASSERT_TRUE(m_table.SeekByRecordID(2, found));
    EXPECT_FALSE(found);
}

TEST_F(CbTableTest, ANumberTooWideForItsColumnIsStoredAsStarAndWarned) {
    nb_log_test::LogCapture log;
    CSampleRecord record;
    // Level is one digit wide, so 12 cannot be stored. The write still succeeds, and the single
    // log line is the only sign of the lost value.
    record.m_nLevel = 12;
    int32_t id = 0;
    EXPECT_TRUE(m_table.WriteRecordToDatabase(&record, id, 0));
    EXPECT_THAT(log.Lines(), testing::ElementsAre(testing::AllOf(
                                 testing::StartsWith("3 "), testing::HasSubstr("12"),
                                 testing::HasSubstr("Level"), testing::HasSubstr("SAMPLE"))));
    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(id, found));
    // The raw byte is compared because a numeric read would convert the star instead of showing
    // it.
    EXPECT_EQ(std::string(m_table.Column(D::Level).Ptr(), 1), "*");
}

TEST_F(CbTableTest, OpenNamesWhatIsMissingOrNotWritable) {
    m_table.CloseTable();
    const std::string data = m_db.Path("SAMPLE.NBT");
    const std::string index = m_db.Path("SAMPLE.NBI");

    ASSERT_EQ(::chmod(data.c_str(), 0444), 0);
    EXPECT_FALSE(m_table.OpenTable(false));
    EXPECT_EQ(LastError(), "Lacking proper 'write' permission to open the data file " + data);
    // The mode is put back before the index is tried, since the data file is checked first and
    // would stop the open again.
    ASSERT_EQ(::chmod(data.c_str(), 0644), 0);

    ASSERT_EQ(::chmod(index.c_str(), 0444), 0);
    EXPECT_FALSE(m_table.OpenTable(false));
    EXPECT_EQ(LastError(), "Lacking proper 'write' permission to open the index file " + index);
    ASSERT_EQ(::chmod(index.c_str(), 0644), 0);

    ASSERT_TRUE(m_table.OpenTable(false)) << LastError();
    EXPECT_FALSE(m_table.OpenTable(false));
    EXPECT_EQ(LastError(), "Unable to open table because the table is already open.");
    EXPECT_FALSE(m_table.PackDatabaseTable());
    EXPECT_EQ(LastError(), "The table is already open.");
    m_table.CloseTable();

    ASSERT_EQ(::unlink(index.c_str()), 0);
    EXPECT_FALSE(m_table.OpenTable(false));
    EXPECT_EQ(LastError(), "Unable to find the index file " + index);
    // The data file was still present, so a failed open must also let go of whatever it had
    // already opened.
    EXPECT_FALSE(m_table.IsOpen());

    ASSERT_EQ(::unlink(data.c_str()), 0);
    // Both files are gone now, and the message names the data file because that is looked for
    // first.
    EXPECT_FALSE(m_table.OpenTable(false));
    EXPECT_EQ(LastError(), "Unable to find the data file " + data);
    EXPECT_EQ(m_table.GetLastErrorCode(), nbcb::kErrFileNotFound);
    EXPECT_FALSE(m_table.DoTableFilesExist());
}

TEST_F(CbTableTest, APackBeforeOpeningKeepsTheEnginesCode) {
    Write(1);
    Write(2);
    ASSERT_TRUE(m_table.DeleteRecordFromDatabase(1));
    m_table.CloseTable();
    ASSERT_TRUE(m_table.PackDatabaseTable()) << LastError();
    ASSERT_TRUE(m_table.OpenTable(false));
    // Packing removes the deleted row for good: two rows were written, one was deleted, and one is
    // left in the file.
    EXPECT_EQ(m_table.RecordCount(), 1);
    m_table.CloseTable();

    // The data file is overwritten with bytes that form no table. The sentence names the step that
    // failed, while the engine's code tells the real reason.
    WriteWholeFile(m_db.Path("SAMPLE.NBT"), std::string(600, 'z'));
    EXPECT_FALSE(m_table.PackDatabaseTable());
    EXPECT_EQ(LastError(), "Unable to open the data file with an exclusive lock.");
    EXPECT_EQ(m_table.GetLastErrorCode(), nbcb::kErrData);
}

TEST_F(CbTableTest, AForeignIndexIsRebuiltFromTheExpectedTags) {
    Write(1);
    Write(2);
    m_table.CloseTable();
    // An index of zero bytes has none of the expected tags, so opening builds them again from the
    // rows in the data file.
    WriteWholeFile(m_db.Path("SAMPLE.NBI"), std::string(4096, '\0'));
    ASSERT_TRUE(m_table.OpenTable(false)) << LastError();
    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(2, found));
    EXPECT_TRUE(found);
    // Getting 3 shows that the rebuilt record-id tag also gives the right highest id, not just
    // working seeks.
    EXPECT_EQ(Write(3), 3);
}

TEST_F(CbTableTest, DeleteAllRecordsMarksEveryLiveRecord) {
    Write(1);
    Write(2);
    Write(3);
    // One row is already deleted, so the call below has to pass over it and mark the other two.
    ASSERT_TRUE(m_table.DeleteRecordFromDatabase(2));
    EXPECT_TRUE(m_table.DeleteAllRecords());
    EXPECT_EQ(m_table.GetUndeletedRecordCount(), 0);
    // Deleting only marks the rows; they keep their place in the file until a pack.
    EXPECT_EQ(m_table.RecordCount(), 3);
    EXPECT_TRUE(m_table.DeleteAllRecords());  // nothing live left

    m_table.CloseTable();
    EXPECT_FALSE(m_table.DeleteAllRecords());
    EXPECT_EQ(LastError(), "The table is not open.");
}

}  // namespace nb_cbgeneric_test
