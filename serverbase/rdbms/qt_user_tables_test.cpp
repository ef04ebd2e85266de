/*
 * Tests the people and settings tables against a real PostgreSQL database. Records are written
 * through one table object and read back through another, while plain SQL on the side shows what
 * the columns really hold. The shared helpers open a table for a project, add a record, compare
 * the member lists with the schema and copy project 1 into project 2. The password store key is
 * set before each test, since the sealed columns can only be opened under the key that sealed
 * them.
 */
#include "serverbase/rdbms/qt_user_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/crypto/scramble.h"
#include "common/db_record_parent_list.h"
#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace qt_user_tables_test {

// Built from the stored length, so a zero byte inside the text would show in a comparison.
std::string StdText(const CNBString& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<int32_t> Ids(const CAdvDynamicArray& ids) {
    std::vector<int32_t> values;
    // CAdvDynamicArray counts from 1, the vector from 0.
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        values.push_back(ids.GetValue(i));
    }
    return values;
}

// Each value goes in at kArrayLastIndex, so the array keeps the order given: {9, 4, 5} stays 9, 4,
// 5.
std::unique_ptr<CAdvDynamicArray> IdArray(const std::vector<int32_t>& values) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t value : values) {
        ids->InsertItems(1, kArrayLastIndex, &value);
    }
    return ids;
}

// A time in December 2026: Stamp(5, 10, 30) is stored as 2026-12-05 10:30:00, and Stamp(2) is
// midnight of the 2nd.
CHVDateTime Stamp(int16_t day, int16_t hour = 0, int16_t minute = 0) {
    CHVDateTime when;
    when.SetDateTime(2026, 12, day, hour, minute, 0);
    return when;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own database and
// empty tables, and the first id handed out is 1.
class QtUserTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key must be in place before the first write of a login name or source-control
        // password.
        SetPasswordStoreKey("rdbms user tables key");
        ASSERT_TRUE(m_db.Ok()) << m_db.Error();
    }
    // The key is set by a free function and not held by the fixture, so it would otherwise carry
    // over into later tests. This also ends the other key that the sealing test sets.
    void TearDown() override { SetPasswordStoreKey(CNBString()); }

    // Asks the database directly and not through the table under test. Columns come back joined by
    // '|' and rows by a line break.
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }
    // The key columns pick one row: IDRECORD alone is not enough, since a copy gives two projects
    // the same ids. The texts go into the SQL unescaped, so pass literals only.
    std::string Row(const char* table, const char* columns, int32_t id, uint32_t project = 1) {
        return Query(std::string("SELECT ") + columns + " FROM " + table + " WHERE PROJECTID = " +
                     std::to_string(project) + " AND IDRECORD = " + std::to_string(id));
    }

    // Opens a table on one project without moving it to a row. A failed ASSERT here leaves only
    // this function and the caller goes on.
    template <class Table>
    void Open(Table& table, uint32_t project = 1) {
        ASSERT_TRUE(table.Initialize(&m_db.Manager()));
        // The project is chosen before the table is opened.
        table.SetProjectID(project);
        ASSERT_TRUE(table.OpenTable(false));
    }

    // Writes the record as new; answers its id.
    template <class Table>
    int32_t Add(typename Table::Record& record, int32_t context = 0, uint32_t project = 1) {
        Table table;
        Open(table, project);
        int32_t id = -1;
        // EXPECT and not ASSERT: an ASSERT can only return from a void function, and this one
        // answers an id.
        EXPECT_TRUE(table.WriteRecordToDatabase(&record, id, context))
            << table.GetLastErrorText().GetText();
        // The record now carries its id, so writing the same object again updates its row.
        record.SetRecordID(id);
        return id;
    }

    // Reads the row back through a new table object.
    template <class Table>
    void ReadBack(int32_t id, typename Table::Record& back, uint32_t project = 1) {
        // A new table object holds nothing from the write, so what is read comes from the
        // database.
        Table table;
        Open(table, project);
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(id, found));
        // A successful seek may still find nothing, so both results are checked before the read.
        ASSERT_TRUE(found) << id;
        ASSERT_TRUE(table.ReadCurrentRecord(&back)) << table.GetLastErrorText().GetText();
        EXPECT_EQ(back.GetRecordID(), id);
    }

    // Fills a record, stores it and checks a second record read back from the row. That record
    // starts from its defaults, so fill should use values other than the defaults to prove
    // anything.
    template <class Table>
    void ExpectRoundTrip(const char* label,
                         const std::function<void(typename Table::Record&)>& fill,
                         const std::function<void(const typename Table::Record&)>& check) {
        SCOPED_TRACE(label);
        typename Table::Record in;
        fill(in);
        // Written with context 0 in project 1.
        const int32_t id = Add<Table>(in);
        typename Table::Record back;
        ReadBack<Table>(id, back);
        check(back);
    }

    // The relational columns of a table besides its keys.
    std::set<std::string> SchemaColumns(const char* table) {
        // PostgreSQL folds unquoted names to lower case, so the table name is lowered and the key
        // columns are given that way. The keys are left out because the member lists do not walk
        // them.
        const std::string rows =
            Query("SELECT column_name FROM information_schema.columns WHERE table_name = '" +
                  Lower(table) + "' AND column_name NOT IN ('projectid', 'idrecord')");
        std::set<std::string> names;
        size_t start = 0;
        // Splits the answer at line breaks. For "a\nb" the first pass takes "a" and moves start to
        // 2; the second finds no break, takes "b" up to the end and sets start to 4, which ends
        // the loop.
        while (start < rows.size()) {
            size_t end = rows.find('\n', start);
            if (end == std::string::npos) {
                end = rows.size();
            }
            // Empty lines add no name.
            if (end > start) {
                names.insert(rows.substr(start, end - start));
            }
            start = end + 1;
        }
        return names;
    }

    // Compares the columns a member list walks with those the database has. A column added to only
    // one of the two sides fails here.
    template <class Table>
    void ExpectListWalksTheSchema() {
        using D = typename Table::Desc;
        SCOPED_TRACE(D::kTableName);
        CQtRowSignature<D> signature;
        typename Table::Record record;
        // The signature stands in for a row and collects the column names, so no row is needed.
        Table::Columns(signature, record);
        // A multiset keeps repeats. If a list walked a, a, b over the columns a and b, the sets
        // would be equal but the sizes 3 and 2 would differ.
        std::multiset<std::string> walked;
        for (const auto& entry : signature.Entries()) {
            walked.insert(Lower(entry.column));
        }
        const std::set<std::string> schema = SchemaColumns(D::kTableName);
        EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()), schema);
        EXPECT_EQ(walked.size(), schema.size()) << "a column walked twice";
        // The 2 stands for PROJECTID and IDRECORD, which kColumnCount includes and the walk does
        // not.
        EXPECT_EQ(walked.size() + 2, static_cast<size_t>(D::kColumnCount));
    }

    // Project 1's rows copied into project 2 in conversion mode.
    template <class Table>
    void ExpectCopyKeepsIds(const std::vector<int32_t>& ids) {
        SCOPED_TRACE(Table::Desc::kTableName);
        CItemWithDBRecordIdAndParentIdList rows;
        {
            // The source table is gone before the target opens; the rows live on in the list.
            Table source;
            Open(source, 1);
            ASSERT_TRUE(source.ReadAllRecordsIntoList(rows));
        }
        // Stops before the copy if the source does not hold exactly the rows the caller named.
        ASSERT_EQ(rows.GetCount(), static_cast<int32_t>(ids.size()));
        Table target;
        Open(target, 2);
        // Without this the target would hand out ids of its own. For users it also lets the logout
        // be copied.
        target.SetInsertWithGivenID(true);
        ASSERT_TRUE(target.WriteAllRecordsFromList(rows)) << target.GetLastErrorText().GetText();
        std::string expected;
        // Gives the ids in the form Query answers them: {41, 42} becomes "41\n42". The ids must be
        // in rising order, as the query sorts them.
        for (int32_t id : ids) {
            expected += (expected.empty() ? "" : "\n") + std::to_string(id);
        }
        EXPECT_EQ(Query(std::string("SELECT IDRECORD FROM ") + Table::Desc::kTableName +
                        " WHERE PROJECTID = 2 ORDER BY 1"),
                  expected);
    }

    // Built with the fixture, before SetUp, which then reports a failed start.
    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

// A record's round trip would not notice a schema column that its list leaves out; this comparison
// does.
TEST_F(QtUserTablesTest, EachMemberListWalksTheRelationalColumnsOfItsTable) {
    ExpectListWalksTheSchema<CQtDbTblUser>();
    ExpectListWalksTheSchema<CQtDbTblUserSettings>();
    ExpectListWalksTheSchema<CQtDbTblSpellChk>();
    ExpectListWalksTheSchema<CQtDbTblSystemConfiguration>();
    ExpectListWalksTheSchema<CQtDbTblTask>();
    ExpectListWalksTheSchema<CQtDbTblUserGroup>();
    ExpectListWalksTheSchema<CQtDbTblSCCIProjects>();
}

// One record of each table with values away from the defaults, negative ids and types among them,
// since a column that lost the sign would give back another number.
TEST_F(QtUserTablesTest, RecordsComeBackAsTheyWereWritten) {
    ExpectRoundTrip<CQtDbTblUser>(
        "USERS",
        [](CUser& u) {
            u.SetActive(false);
            u.SetBetaSite(true);
            u.SetCustomer(true);
            u.SetGlobal(true);
            u.SetGroupId(-1);
            u.SetFirstName("Ann");
            u.SetLastName("Lee");
            // The blanks around the login name are dropped and the check below expects "ann.lee".
            u.SetLoginName("  ann.lee ");
            u.SetCompany("Acme");
            u.SetAddress("1 Main St");
            u.SetPhoneType(0, 3);
            u.SetPhoneNumber(0, "555-0100");
            u.SetPhoneType(1, -1);
            u.SetPhoneNumber(1, "555-0101");
            u.SetEmailType(-2);
            u.SetEmailAddress("ann@example.com");
            // The carriage return and line feed must both survive.
            u.SetNotes("first line\r\nsecond");
            // The user's configuration is stored as its record id.
            u.GetSystem()->SetRecordID(12);
        },
        [](const CUser& back) {
            EXPECT_FALSE(back.IsActive());
            EXPECT_TRUE(back.IsBetaSite());
            EXPECT_TRUE(back.IsCustomer());
            EXPECT_TRUE(back.IsGlobal());
            EXPECT_EQ(back.GetGroupId(), -1);
            EXPECT_EQ(StdText(back.GetFirstName()), "Ann");
            EXPECT_EQ(StdText(back.GetLastName()), "Lee");
            EXPECT_EQ(StdText(back.GetLoginName()), "ann.lee");
            EXPECT_EQ(StdText(back.GetCompany()), "Acme");
            EXPECT_EQ(StdText(back.GetAddress()), "1 Main St");
            EXPECT_EQ(back.GetPhoneType(0), 3);
            EXPECT_STREQ(back.GetPhoneNumberText(0), "555-0100");
            EXPECT_EQ(back.GetPhoneType(1), -1);
            EXPECT_STREQ(back.GetPhoneNumberText(1), "555-0101");
            EXPECT_EQ(back.GetEmailType(), -2);
            CNBString email;
            back.GetEmailAddress(email);
            EXPECT_EQ(StdText(email), "ann@example.com");
            EXPECT_EQ(StdText(back.GetNotes()), "first line\r\nsecond");
            EXPECT_EQ(back.GetSystem()->GetRecordID(), 12);
            // Nothing set a logout, so the NULL column has to read as an unset time.
            EXPECT_FALSE(back.GetLastLogout().IsSet());
        });
    ExpectRoundTrip<CQtDbTblUserSettings>(
        "USERSET",
        [](CUserDisplaySettings& s) {
            s.SetPlaySound(false);
            s.SetShowDialog(true);
            s.SetDoubleClickEdits(false);
            s.SetAssignmentInStatus(false);
            s.SetGreyClosed(false);
            s.SetWarnFieldRelation(false);
            s.SetNameOrder(0);
            s.SetRecordsPerPage(32000);
            s.SetAfterAdd(-2);
            s.SetSccUserName("builder");
            // Sealed on the way in and opened on the way out, both under the key from SetUp.
            s.SetSccPassword("scc pass");
            s.SetSccProjectName("$/Main");
            s.SetSccDatabasePath("/srv/scc");
            s.SetWebTimeZoneOption(CUserDisplaySettings::kWebTimeZoneOffset);
            // A negative offset must keep its sign.
            s.SetWebTimeZoneOffset(-720);
        },
        [](const CUserDisplaySettings& back) {
            EXPECT_FALSE(back.GetPlaySound());
            EXPECT_TRUE(back.GetShowDialog());
            EXPECT_FALSE(back.GetDoubleClickEdits());
            EXPECT_FALSE(back.GetAssignmentInStatus());
            EXPECT_FALSE(back.GetGreyClosed());
            EXPECT_FALSE(back.GetWarnFieldRelation());
            EXPECT_EQ(back.GetNameOrder(), 0);
            EXPECT_EQ(back.GetRecordsPerPage(), 32000);
            EXPECT_EQ(back.GetAfterAdd(), -2);
            EXPECT_EQ(StdText(back.GetSccUserName()), "builder");
            EXPECT_EQ(StdText(back.GetSccPassword()), "scc pass");
            EXPECT_EQ(StdText(back.GetSccProjectName()), "$/Main");
            EXPECT_EQ(StdText(back.GetSccDatabasePath()), "/srv/scc");
            EXPECT_EQ(back.GetWebTimeZoneOption(), CUserDisplaySettings::kWebTimeZoneOffset);
            EXPECT_EQ(back.GetWebTimeZoneOffset(), -720);
        });
    ExpectRoundTrip<CQtDbTblSystemConfiguration>(
        "SYSCONF",
        [](CSystem& s) {
            // Each of the twelve fields gets its own text, so two swapped columns would be
            // noticed.
            for (int32_t field = 1; field <= 12; ++field) {
                s.GetFieldText(field)->Assign(("text " + std::to_string(field)).c_str());
            }
            s.SetLocation("Lab 2");
            s.SetOtherHardware("dongle");
            s.SetMultipleMonitors(true);
            // Three cases of a device: the scanner has a model, the printer has none and the modem
            // is absent.
            s.SetHasDevice(CSystem::kScanner, true);
            s.SetDeviceModel(CSystem::kScanner, "Scan 9");
            s.SetHasDevice(CSystem::kPrinter, true);
        },
        [](const CSystem& back) {
            for (int32_t field = 1; field <= 12; ++field) {
                EXPECT_EQ(StdText(*back.GetFieldText(field)), "text " + std::to_string(field));
            }
            EXPECT_EQ(StdText(back.GetLocation()), "Lab 2");
            EXPECT_EQ(StdText(back.GetOtherHardware()), "dongle");
            EXPECT_TRUE(back.HasMultipleMonitors());
            EXPECT_TRUE(back.HasDevice(CSystem::kScanner));
            EXPECT_EQ(StdText(back.GetDeviceModel(CSystem::kScanner)), "Scan 9");
            EXPECT_TRUE(back.HasDevice(CSystem::kPrinter));
            // A device without a model keeps its flag and reads an empty model.
            EXPECT_EQ(StdText(back.GetDeviceModel(CSystem::kPrinter)), "");
            EXPECT_FALSE(back.HasDevice(CSystem::kModem));
        });
    ExpectRoundTrip<CQtDbTblTask>(
        "TASK",
        [](CTask& t) {
            t.SetType(CTask::kTypeReminder);
            t.SetStatus(-3);
            t.SetPriorityID(-1);
            // The row has one column for the assigned user, so only the first of the three comes
            // back: {9, 4, 5} reads as {9}.
            t.SetAssignedUsers(*IdArray({9, 4, 5}));
            t.SetAssignedByID(2);
            t.SetSummary("Ship it");
            t.SetVersionDue("7.1");
            t.SetDescription("all of it");
            t.SetDueDate(Stamp(24, 17, 30));
            t.SetAssignedDate(Stamp(1, 9));
        },
        [](const CTask& back) {
            EXPECT_EQ(back.GetType(), CTask::kTypeReminder);
            EXPECT_EQ(back.GetStatus(), -3);
            EXPECT_EQ(back.GetPriorityID(), -1);
            EXPECT_EQ(Ids(back.GetAssignedUsers()), (std::vector<int32_t>{9}));
            EXPECT_EQ(back.GetAssignedByID(), 2);
            EXPECT_EQ(StdText(back.GetSummary()), "Ship it");
            EXPECT_EQ(StdText(back.GetVersionDue()), "7.1");
            EXPECT_EQ(StdText(back.GetDescription()), "all of it");
            // IsSameDay compares the day and leaves the time of day out.
            EXPECT_TRUE(back.GetDueDate().IsSameDay(Stamp(24)));
            EXPECT_TRUE(back.GetAssignedDate().IsSameDay(Stamp(1)));
        });
    ExpectRoundTrip<CQtDbTblUserGroup>(
        "USERGRP",
        [](CUserGroup& g) {
            g.SetName("Testers");
            g.SetDescription("QA");
            g.SetNotes("night shift");
            g.SetInUserPopups(false);
            g.SetInCustomerPopups(true);
            g.SetOnlyMyAdded(true);
            g.SetDefaultFilterId(-1);
            // The list must keep its order, a zero and a number beyond 16 bits: 70000 is more than
            // 65535.
            g.SetDeniedCommands(IdArray({3, 0, 70000}));
            g.SetDeniedEvents(IdArray({5, 8}));
            auto security = std::make_unique<CFieldSecurityList>();
            // One entry for adding and one for editing, on different fields, show that field,
            // operation and level stay together.
            security->SetAccessLevel(1001, kFieldSecurityAdd, kFieldAccessHidden);
            security->SetAccessLevel(7, kFieldSecurityEdit, kFieldAccessReadOnly);
            g.SetFieldSecurityList(std::move(security));
        },
        [](const CUserGroup& back) {
            EXPECT_EQ(StdText(back.GetName()), "Testers");
            EXPECT_EQ(StdText(back.GetDescription()), "QA");
            EXPECT_EQ(StdText(back.GetNotes()), "night shift");
            EXPECT_FALSE(back.IsInUserPopups());
            EXPECT_TRUE(back.IsInCustomerPopups());
            EXPECT_TRUE(back.IsOnlyMyAdded());
            EXPECT_EQ(back.GetDefaultFilterId(), -1);
            EXPECT_EQ(Ids(back.GetDeniedCommands()), (std::vector<int32_t>{3, 0, 70000}));
            EXPECT_EQ(Ids(back.GetDeniedEvents()), (std::vector<int32_t>{5, 8}));
            EXPECT_EQ(back.GetFieldSecurityList().GetAccessLevel(1001, kFieldSecurityAdd),
                      kFieldAccessHidden);
            EXPECT_EQ(back.GetFieldSecurityList().GetAccessLevel(7, kFieldSecurityEdit),
                      kFieldAccessReadOnly);
        });
    ExpectRoundTrip<CQtDbTblSCCIProjects>(
        "SCCPROJ", [](SCCIProjectPathRecord& p) { p.SetProjectPath("$/Main/src"); },
        [](const SCCIProjectPathRecord& back) {
            EXPECT_EQ(StdText(back.GetProjectPath()), "$/Main/src");
        });
    ExpectRoundTrip<CQtDbTblSpellChk>(
        "SPELLCHK",
        [](CUserLexiconInfo& l) {
            // 0x40001 has a bit above the lower 16, so a narrower column would lose it.
            l.SetOptionBits(0x40001);
            l.SetLanguageId(24941);
            l.SetLexiconSearch(-2);
            // One word with a replacement and one without; their order is checked too.
            l.GetWords().AddWord(CLexiconWord("teh", "the", 3));
            l.GetWords().AddWord(CLexiconWord("colour", "", 0));
        },
        [](const CUserLexiconInfo& back) {
            EXPECT_EQ(back.GetOptionBits(), 0x40001);
            EXPECT_EQ(back.GetLanguageId(), 24941);
            EXPECT_EQ(back.GetLexiconSearch(), -2);
            // ASSERT, because the lines below dereference the entries at 1 and 2.
            ASSERT_EQ(back.GetWords().GetEntryCount(), 2);
            EXPECT_STREQ(back.GetWords().GetAt(1)->GetWord(), "teh");
            EXPECT_EQ(StdText(back.GetWords().GetAt(1)->GetSecondWord()), "the");
            EXPECT_EQ(back.GetWords().GetAt(1)->GetAction(), 3);
            EXPECT_STREQ(back.GetWords().GetAt(2)->GetWord(), "colour");
        });
}

// Looks at the columns themselves, since a round trip alone would not show how a value is stored:
// cut texts, blanks in place of empty ones, and ids as unsigned numbers.
TEST_F(QtUserTablesTest, RowsHoldTheStoredFormsUnderTheRelationalNames) {
    CUser user;
    // Stored as its unsigned 32-bit value, 2^32 - 1 = 4294967295.
    user.SetGroupId(-1);
    user.SetFirstName(std::string(40, 'f').c_str());
    user.SetNotes(std::string(5000, 'n').c_str());
    const int32_t userId = Add<CQtDbTblUser>(user);
    // The e-mail entry the write gave the user, a cut name, 4000 of the notes.
    EXPECT_EQ(
        Row("USERS", "idUsrGroup, length(FirstName), length(Notes), EMailType, EMailAddr", userId),
        "4294967295|32|4000|1|");

    CTask task;
    // The column takes 32 characters, so 8 of the 40 are cut.
    task.SetVersionDue(std::string(40, 'v').c_str());
    const int32_t taskId = Add<CQtDbTblTask>(task);
    // An empty description is stored as one blank, and a task nobody is assigned to holds user 0.
    EXPECT_EQ(Row("TASK", "length(VersionDue), '[' || TaskDesc || ']', idAsgToUsr", taskId),
              "32|[ ]|0");
    CTask taskBack;
    ReadBack<CQtDbTblTask>(taskId, taskBack);
    // User 0 comes back as one entry, not as an empty list.
    EXPECT_EQ(Ids(taskBack.GetAssignedUsers()), (std::vector<int32_t>{0}));
    // The single blank reads as an empty text again.
    EXPECT_EQ(StdText(taskBack.GetDescription()), "");

    CUserGroup group;
    // Denied commands are stored as decimal numbers with a blank between them.
    group.SetDeniedCommands(IdArray({5, 17, 120}));
    const int32_t groupId = Add<CQtDbTblUserGroup>(group);
    EXPECT_EQ(Row("USERGRP", "CommDenied, '[' || FieldSec || ']', InUserPopup", groupId),
              "5 17 120|[ ]|1");
    CUserGroup groupBack;
    ReadBack<CQtDbTblUserGroup>(groupId, groupBack);
    // The events were never set, so they read as an empty list, as does the field security.
    EXPECT_EQ(Ids(groupBack.GetDeniedEvents()), std::vector<int32_t>{});
    EXPECT_EQ(groupBack.GetFieldSecurityList().GetCount(), 0);

    CSystem system;
    // The name is cut from 100 characters to 63.
    system.GetFieldText(6)->Assign(std::string(100, 'o').c_str());
    system.SetHasDevice(CSystem::kPrinter, true);
    // The write's context becomes ConfType: kConfigTypeTest is stored as 2.
    const int32_t systemId = Add<CQtDbTblSystemConfiguration>(system, kConfigTypeTest);
    EXPECT_EQ(Row("SYSCONF", "ConfType, length(OSName), HasPrint, PrintModel", systemId),
              "2|63|1|");

    SCCIProjectPathRecord longPath;
    longPath.SetProjectPath(std::string(5000, 'p').c_str());
    // An empty path is stored as one blank, while the long one is cut to 4000 characters.
    SCCIProjectPathRecord emptyPath;
    const int32_t longId = Add<CQtDbTblSCCIProjects>(longPath);
    const int32_t emptyId = Add<CQtDbTblSCCIProjects>(emptyPath);
    EXPECT_EQ(Row("SCCPROJ", "length(ProjPath)", longId), "4000");
    EXPECT_EQ(Row("SCCPROJ", "'[' || ProjPath || ']'", emptyId), "[ ]");

    CUserLexiconInfo empty;
    empty.SetLanguageId(24941);
    // The record brings its own id, which is only used because the table is switched to given ids
    // below.
    empty.SetRecordID(CSpellChkDesc::kProjectRecordId);
    CQtDbTblSpellChk spelling;
    Open(spelling);
    spelling.SetInsertWithGivenID(true);
    int32_t spellId = 0;
    ASSERT_TRUE(spelling.WriteRecordToDatabase(&empty, spellId, 0));
    // The id handed back is the one the record brought.
    EXPECT_EQ(spellId, CSpellChkDesc::kProjectRecordId);
    // An empty word list is stored as four zero bytes, a count of 0, and not as NULL.
    EXPECT_EQ(Row("SPELLCHK", "langcode, encode(dmtlex, 'hex')", spellId), "24941|00000000");
    CUserLexiconInfo words;
    words.GetWords().AddWord(CLexiconWord("ab", "", 0));
    const int32_t wordsId = Add<CQtDbTblSpellChk>(words);
    // Count 1, then "ab" and "" each counted, then the kind: little-endian.
    EXPECT_EQ(Row("SPELLCHK", "encode(dmtlex, 'hex')", wordsId),
              "01000000020000006162000000000000");
}

// A settings record that nobody changed writes the defaults of its constructor, so a changed
// default shows up here.
TEST_F(QtUserTablesTest, NewSettingsAreStoredWithTheirDefaults) {
    CUserDisplaySettings settings;
    const int32_t id = Add<CQtDbTblUserSettings>(settings);
    // The values stand in the order of the columns: 20 records per page, for example, and no
    // dialog for a notification.
    EXPECT_EQ(Row("USERSET",
                  "NameOrder, RecPerPage, NotfSound, NotfDialog, DblClkEdit, AsgnInStat, "
                  "GrayClosed, WarnFldRel, AftDefAdd, WebTzOpt, WebTzOff",
                  id),
              "1|20|1|0|1|1|1|1|1|0|0");
}

// Searches the stored rows for the clear texts, then opens the password under the right key and
// under a wrong one.
TEST_F(QtUserTablesTest, SecretsAreSealedAndNoLoginPasswordIsStored) {
    CUser user;
    user.SetLoginName("ann.lee");
    user.SetPassword("hunter2-login");
    const int32_t userId = Add<CQtDbTblUser>(user);
    CUserDisplaySettings settings;
    // Settings live under their user's id, so the table must accept the given id instead of
    // handing out one.
    settings.SetRecordID(userId);
    settings.SetSccPassword("scc-secret-pw");
    CQtDbTblUserSettings table;
    Open(table);
    table.SetInsertWithGivenID(true);
    int32_t settingsId = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&settings, settingsId, 0));
    EXPECT_EQ(settingsId, userId);

    // Parts of the secrets are enough: finding "hunter2" would already give away the login
    // password.
    for (const char* clear : {"ann.lee", "hunter2", "scc-secret"}) {
        SCOPED_TRACE(clear);
        for (const char* name : {"USERS", "USERSET"}) {
            // Casting the whole row to text covers every column, so a secret in an unexpected
            // place is found too.
            EXPECT_EQ(Query(std::string("SELECT count(*) FROM ") + name +
                            " t WHERE t::text LIKE '%" + clear + "%'"),
                      "0");
        }
    }
    // The clear password has 13 characters and the login name 7, so lengths above 64 and 32 can
    // only come from the sealed forms.
    EXPECT_EQ(Row("USERSET", "length(SCCIPwd) > 64", settingsId), "t");
    EXPECT_EQ(Row("USERS", "length(LoginName) > 32", userId), "t");

    CUserDisplaySettings back;
    // Read before the key changes, to show that the right key still opens the password.
    ReadBack<CQtDbTblUserSettings>(settingsId, back);
    EXPECT_EQ(StdText(back.GetSccPassword()), "scc-secret-pw");

    // Under another installation's key the password opens to nothing, with
    // an Error that names the column.
    SetPasswordStoreKey("another installation");
    // Capturing starts before the read, whose log lines are wanted.
    nb_log_test::LogCapture log;
    CUserDisplaySettings other;
    // The read must clear this text; leaving it would pass off an old password as the stored one.
    other.SetSccPassword("left over");
    // ReadBack asserts success: a password that cannot be opened does not fail the whole row.
    ReadBack<CQtDbTblUserSettings>(settingsId, other);
    EXPECT_EQ(StdText(other.GetSccPassword()), "");
    bool named = false;
    for (const std::string& line : log.Lines()) {
        // Table and column must stand in the same line, and that line must not show the clear
        // password.
        named = named || (line.find("USERSET") != std::string::npos &&
                          line.find("SCCIPwd") != std::string::npos &&
                          line.find("scc-secret") == std::string::npos);
    }
    EXPECT_TRUE(named);
}

// Takes one user through a new row, the separate setter, a plain update, a copy and a reset.
TEST_F(QtUserTablesTest, TheLogoutChangesThroughItsOwnOperationOrACopy) {
    CUser user;
    // The record has a logout, but a new row must ignore it and keep NULL.
    user.SetLastLogout(Stamp(3, 8));
    const int32_t id = Add<CQtDbTblUser>(user);
    EXPECT_EQ(Row("USERS", "dateLogout IS NULL", id), "t");

    CQtDbTblUser table;
    Open(table);
    bool found = false;
    // The setter works on the current row, so the user is sought first.
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    ASSERT_TRUE(found);
    ASSERT_TRUE(table.SetLastLogoutDateTime(Stamp(5, 10, 30)));
    EXPECT_EQ(Row("USERS", "dateLogout", id), "2026-12-05 10:30:00");

    // An update outside a conversion keeps the stored logout.
    user.SetFirstName("Renamed");
    // A logout other than the stored one, so the update would be seen if it wrote the column.
    user.SetLastLogout(Stamp(9));
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    int32_t written = 0;
    // Add left the id in user, so this updates the row: the new name is stored and the logout
    // stays at the 5th.
    ASSERT_TRUE(table.WriteRecordToDatabase(&user, written, 0));
    EXPECT_EQ(Row("USERS", "FirstName, dateLogout", id), "Renamed|2026-12-05 10:30:00");

    // A copy in conversion mode keeps each user's id and logout.
    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(table.ReadAllRecordsIntoList(rows));
    CQtDbTblUser target;
    Open(target, 2);
    target.SetInsertWithGivenID(true);
    // Each user is written and then sought again for its logout, which is why the copy in project
    // 2 has the time as well.
    ASSERT_TRUE(target.WriteAllRecordsFromList(rows)) << target.GetLastErrorText().GetText();
    EXPECT_EQ(Row("USERS", "FirstName, dateLogout", id, 2), "Renamed|2026-12-05 10:30:00");

    // Reading the list may have left the table on another row, so the user is sought again.
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    // An unset time clears the column to NULL.
    ASSERT_TRUE(table.SetLastLogoutDateTime(CHVDateTime()));
    EXPECT_EQ(Row("USERS", "dateLogout IS NULL", id), "t");
}

// Runs the same calls twice, first with the tables open but on no row and then on a known row.
TEST_F(QtUserTablesTest, TheSingleColumnOperationsWorkOnTheCurrentRowOnly) {
    CUser user;
    user.SetGroupId(7);
    user.GetSystem()->SetRecordID(-1);
    const int32_t userId = Add<CQtDbTblUser>(user);
    CTask task;
    task.SetPriorityID(4);
    task.SetAssignedUsers(*IdArray({11}));
    const int32_t taskId = Add<CQtDbTblTask>(task);
    CUserGroup group;
    group.SetDeniedEvents(IdArray({5, 8}));
    const int32_t groupId = Add<CQtDbTblUserGroup>(group);
    CSystem system;
    const int32_t systemId = Add<CQtDbTblSystemConfiguration>(system, kConfigTypeUser);

    CQtDbTblUser users;
    CQtDbTblTask tasks;
    CQtDbTblUserGroup groups;
    CQtDbTblSystemConfiguration systems;
    CQtDbTblSCCIProjects paths;
    // Opening alone does not select a row; the first half of the test depends on that.
    Open(users);
    Open(tasks);
    Open(groups);
    Open(systems);
    Open(paths);
    // A text to recognise, so it shows whether a read off a row touched the target.
    CNBString denied("former");
    // The lambdas hold the tables by reference, so one entry serves before and after the seeks.
    // Each states the answer it expects off a row and on it.
    const struct {
        const char* label;
        std::function<int64_t()> get;
        int64_t offRow;
        int64_t onRow;
    } getters[] = {
        {"GetUserGroupRecordID", [&] { return users.GetUserGroupRecordID(); }, -1, 7},
        {"GetTestConfigID", [&] { return users.GetTestConfigID(); }, -1, -1},
        {"GetPriorityID", [&] { return tasks.GetPriorityID(); }, -1, 4},
        {"GetAssignedToUserID", [&] { return tasks.GetAssignedToUserID(); }, -1, 11},
        {"GetConfigType", [&] { return systems.GetConfigType(); }, 0, kConfigTypeUser},
    };
    // Each setter must fail off a row and succeed on it, and its value differs from the stored
    // one, so a write that should not happen would show.
    const struct {
        const char* label;
        std::function<bool()> set;
    } setters[] = {
        {"SetUserGroupRecordID", [&] { return users.SetUserGroupRecordID(-1); }},
        {"SetLastLogoutDateTime", [&] { return users.SetLastLogoutDateTime(Stamp(2)); }},
        {"SetPriorityID", [&] { return tasks.SetPriorityID(9); }},
        {"SetStrEventSecurityDenied", [&] { return groups.SetStrEventSecurityDenied("1 2 3"); }},
    };
    // Off a row: defaults, the caller's text kept, and nothing written.
    for (const auto& g : getters) {
        EXPECT_EQ(g.get(), g.offRow) << g.label;
    }
    EXPECT_STREQ(groups.GetStrEventSecurityDenied(denied), "former");
    for (const auto& s : setters) {
        EXPECT_FALSE(s.set()) << s.label;
    }
    EXPECT_FALSE(paths.RecallRecordAtOrAboveID(1));
    // The false results are not proof enough; the rows must still hold their first values.
    EXPECT_EQ(Row("USERS", "idUsrGroup, dateLogout IS NULL", userId), "7|t");
    EXPECT_EQ(Row("TASK", "idPriority", taskId), "4");
    EXPECT_EQ(Row("USERGRP", "EvtDenied", groupId), "5 8");

    bool found = false;
    // The && reads found only after the seek has set it.
    ASSERT_TRUE(users.SeekByRecordID(userId, found) && found);
    ASSERT_TRUE(tasks.SeekByRecordID(taskId, found) && found);
    ASSERT_TRUE(groups.SeekByRecordID(groupId, found) && found);
    ASSERT_TRUE(systems.SeekByRecordID(systemId, found) && found);
    // The getters run before the setters, which change the same columns.
    for (const auto& g : getters) {
        EXPECT_EQ(g.get(), g.onRow) << g.label;
    }
    EXPECT_STREQ(groups.GetStrEventSecurityDenied(denied), "5 8");
    CSystem systemBack;
    int32_t configType = 0;
    // The form with two arguments reads the row and its configuration type together.
    ASSERT_TRUE(systems.ReadEachField(&systemBack, configType));
    EXPECT_EQ(configType, kConfigTypeUser);
    for (const auto& s : setters) {
        EXPECT_TRUE(s.set()) << s.label;
    }
    // The -1 is stored as 4294967295, and Stamp(2) as midnight of the 2nd.
    EXPECT_EQ(Row("USERS", "idUsrGroup, dateLogout", userId), "4294967295|2026-12-02 00:00:00");
    EXPECT_EQ(Row("TASK", "idPriority", taskId), "9");
    EXPECT_EQ(Row("USERGRP", "EvtDenied", groupId), "1 2 3");
    // A denied-event text is set as given, not cut.
    ASSERT_TRUE(groups.SetStrEventSecurityDenied(std::string(3600, '7').c_str()));
    EXPECT_EQ(Row("USERGRP", "length(EvtDenied)", groupId), "3600");
}

// An update in the middle of a walk must not move the table or repeat a row, or the count and the
// priorities below would be wrong.
TEST_F(QtUserTablesTest, SettingThePriorityWhileWalkingGoesOnToTheNextTask) {
    for (int32_t i = 0; i < 3; ++i) {
        CTask task;
        task.SetPriorityID(i);
        Add<CQtDbTblTask>(task);
    }
    // A task of project 2, which a walk over project 1 must neither visit nor change.
    CTask otherProject;
    Add<CQtDbTblTask>(otherProject, 0, 2);
    CQtDbTblTask tasks;
    Open(tasks);
    ASSERT_TRUE(tasks.Top());
    int32_t walked = 0;
    while (!tasks.Eof()) {
        // The rows get 50, 51 and 52, so one visited twice or skipped would leave a gap.
        EXPECT_TRUE(tasks.SetPriorityID(50 + walked));
        ++walked;
        tasks.Skip(1);
    }
    EXPECT_EQ(walked, 3);
    // The walk has ended and there is no current row, so the update must fail.
    EXPECT_FALSE(tasks.SetPriorityID(1));
    // Project 2's task keeps its priority of 0.
    EXPECT_EQ(Query("SELECT PROJECTID, idPriority FROM TASK ORDER BY 1, 2"),
              "1|50\n1|51\n1|52\n2|0");
}

// Puts three different contents into dmtlex by plain SQL, as the table itself would always write a
// whole list.
TEST_F(QtUserTablesTest, AWordListThatIsMissingReadsEmptyAndADamagedOneFailsTheRead) {
    CUserLexiconInfo info;
    // The stored word is replaced by each case, so an entry that still appeared would come from a
    // stale value.
    info.GetWords().AddWord(CLexiconWord("teh", "the", 3));
    const int32_t id = Add<CQtDbTblSpellChk>(info);
    // The last case announces five words and then ends, so the list is not whole and the read must
    // fail.
    const struct {
        const char* label;
        const char* stored;
        bool reads;
    } cases[] = {
        {"no bytes", "''::bytea", true},
        {"NULL", "NULL", true},
        {"a count past the bytes", "'\\x05000000'::bytea", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The statement needs no WHERE, as the table holds one row.
        ASSERT_TRUE(m_db.Pg().Exec(std::string("UPDATE SPELLCHK SET dmtlex = ") + c.stored));
        CQtDbTblSpellChk table;
        Open(table);
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(id, found) && found);
        CUserLexiconInfo back;
        EXPECT_EQ(table.ReadCurrentRecord(&back), c.reads);
        // No case may leave words in the record, the failed read included.
        EXPECT_EQ(back.GetWords().GetEntryCount(), 0);
    }
}

// Copies the rows of every table from project 1 to project 2. Default records are enough, since
// only ids and configuration types are compared.
TEST_F(QtUserTablesTest, ACopyInConversionModeKeepsIdsAndConfigurationKinds) {
    CUser user;
    Add<CQtDbTblUser>(user);
    CUserDisplaySettings settings;
    Add<CQtDbTblUserSettings>(settings);
    CUserLexiconInfo spelling;
    Add<CQtDbTblSpellChk>(spelling);
    // Two tasks and two configurations, so that a list of more than one row is copied.
    CTask task;
    CTask secondTask;
    Add<CQtDbTblTask>(task);
    Add<CQtDbTblTask>(secondTask);
    CUserGroup group;
    Add<CQtDbTblUserGroup>(group);
    SCCIProjectPathRecord path;
    Add<CQtDbTblSCCIProjects>(path);
    CSystem userSystem;
    CSystem testSystem;
    Add<CQtDbTblSystemConfiguration>(userSystem, kConfigTypeUser);
    Add<CQtDbTblSystemConfiguration>(testSystem, kConfigTypeTest);
    // Gaps in the ids show they are kept, not handed out again.
    ASSERT_TRUE(m_db.Pg().Exec("UPDATE TASK SET IDRECORD = IDRECORD + 40"));
    // Ids 1 and 2 become 7 and 14. A target that counted for itself would give 1 and 2 again, and
    // the tasks 41 and 42 would be lost in the same way.
    ASSERT_TRUE(m_db.Pg().Exec("UPDATE SYSCONF SET IDRECORD = IDRECORD * 7"));

    ExpectCopyKeepsIds<CQtDbTblUser>({1});
    ExpectCopyKeepsIds<CQtDbTblUserSettings>({1});
    ExpectCopyKeepsIds<CQtDbTblSpellChk>({1});
    ExpectCopyKeepsIds<CQtDbTblTask>({41, 42});
    ExpectCopyKeepsIds<CQtDbTblUserGroup>({1});
    ExpectCopyKeepsIds<CQtDbTblSCCIProjects>({1});
    ExpectCopyKeepsIds<CQtDbTblSystemConfiguration>({7, 14});
    // The configuration types came along as parent values: 7 is still the user's kind, 1, and 14
    // the test's, 2.
    EXPECT_EQ(Query("SELECT IDRECORD, ConfType FROM SYSCONF WHERE PROJECTID = 2 ORDER BY 1"),
              "7|1\n14|2");

    // An empty project reads an empty list.
    CItemWithDBRecordIdAndParentIdList none;
    // Project 3 has no rows, so Top fails without an error text and the read counts as a success.
    CQtDbTblSystemConfiguration empty;
    Open(empty, 3);
    EXPECT_TRUE(empty.ReadAllRecordsIntoList(none));
    EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace qt_user_tables_test
