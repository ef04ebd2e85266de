/*
 * Checks the native option table from two sides: through its own getters and setters, and by
 * reading rows straight from the table file. A golden list gives the expected number, description,
 * kind and default of each option, and the first two tests walk it against a filled and an empty
 * table. The later tests save a whole option set, store unreadable passwords, overflow id lists,
 * call single setters and go through the table manager. DbOptionsTable gives each test its own
 * database, and a test asserts ok before it relies on the table.
 */
#include "serverbase/codebase/cb_db_options_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_dboptions_test {

using nb_cbtable_test::NativeDatabase;

// A new NBDBOPTN in its own database, open, with no rows.
struct DbOptionsTable {
    // The chain stops at the first step that fails and leaves ok false, so one assertion in the
    // test covers the database, the initialization and the creation of the table.
    DbOptionsTable() { ok = db.Ok() && table.Initialize(&db.Manager()) && table.CreateTable(); }
    // Declared before the table, so it is built first and destroyed last: the table uses this
    // database's manager.
    NativeDatabase db;
    CCbDbTblNimbraDbOptions table;
    bool ok = false;
};

using nb_cbtable_test::RawOption;
using nb_cbtable_test::Trimmed;

// Reads the file by its path and not through the open table, so the table must be flushed first or
// recent writes could be missing from the result. The map is keyed by option number.
std::map<int, RawOption> StoredRows(DbOptionsTable& t) {
    t.table.Flush();
    return nb_cbtable_test::ReadRawOptions(t.db.Path("NBDBOPTN.NBT"), true);
}

// Compared as a std::string, so the text decides and not the pointer. No default in the golden
// list is a lone dash, so the marker can't be taken for a value.
constexpr char kNotWritten[] = "-";

// One expected option. The values are written as the stored text, so a number such as "10" goes
// through atoi when it is compared with a typed getter. The kind decides which comparison a test
// uses.
struct GoldenOption {
    int number;
    const char* description;  // as stored
    const char* kind;         // text, scrambled, logical, short, long, datetime, idlist
    const char* defaultValue;
    const char* newProject;  // null: the default; kNotWritten: no row
};

// The numbers have gaps and serve as row keys, not as positions. No description is longer than 32
// characters, and several stop in mid-word there, as "Email Import Time To Wait Initia" does. Only
// three entries differ in a new project: 74 starts as Y instead of N, and 87 and 88 get no row.
const GoldenOption kGoldenDbOptions[] = {
    {1, "Project Name", "text", "", nullptr},
    {2, "Project Description", "text", "", nullptr},
    {3, "Creation Date", "datetime", "now", nullptr},
    {4, "Postrill web page", "text", "postrill.htm", nullptr},
    {10, "Enable sending of mail", "logical", "Y", nullptr},
    {11, "Import defects via email", "logical", "N", nullptr},
    {12, "Import Email POP3 host", "text", "", nullptr},
    {13, "Import Email account name", "text", "", nullptr},
    {14, "Import Email password", "scrambled", "", nullptr},
    {15, "Import Email look interval", "short", "10", nullptr},
    {16, "Import Email send acknowldgmnt", "logical", "Y", nullptr},
    {17, "Import Email seq in ref field", "logical", "Y", nullptr},
    {18, "Fenlark Import look interval", "short", "9", nullptr},
    {19, "Fenlark Import look in directory", "text", "Fenlark_In", nullptr},
    {20, "Fenlark Import after importing", "short", "1", nullptr},
    {21, "Fenlark Import move directory", "text", "Fenlark_Out", nullptr},
    {22, "Fenlark Import send acknowldgmnt", "logical", "Y", nullptr},
    {23, "Fenlark Import seq in ref field", "logical", "Y", nullptr},
    {24, "Return Email address", "text", "", nullptr},
    {28, "Number defects added by NB users", "logical", "Y", nullptr},
    {29, "Number defects in Fenlark import", "logical", "Y", nullptr},
    {30, "Number defects in email import", "logical", "Y", nullptr},
    {31, "Number defects for Postrill", "logical", "Y", nullptr},
    {32, "Next defect number", "long", "1", nullptr},
    {33, "Column text limit for truncation", "short", "128", nullptr},
    {34, "Next sequence number", "long", "1", nullptr},
    {35, "Postrill enabled", "logical", "N", nullptr},
    {36, "Postrill send acknowldgmnt", "logical", "Y", nullptr},
    {37, "Postrill seq in ref field", "logical", "Y", nullptr},
    {38, "Number defects in text import", "logical", "Y", nullptr},
    {54, "Version field format", "short", "0", nullptr},
    {55, "Log historical defect info", "logical", "Y", nullptr},
    {56, "Hide web nav button if no access", "logical", "N", nullptr},
    {57, "# of custom fields on main win", "short", "0", nullptr},
    {58, "SCC check in comments template", "text", "", nullptr},
    {59, "Wendmere integration enabled", "logical", "N", nullptr},
    {60, "Wendmere server IP", "text", "", nullptr},
    {61, "Wendmere server port", "long", "0", nullptr},
    {62, "Wendmere database ID", "long", "0", nullptr},
    {63, "Wendmere password", "scrambled", "", nullptr},
    {65, "Notification return email rule", "short", "0", nullptr},
    {66, "Return email name", "text", "Nimbra", nullptr},
    {67, "Add: force fld rel to <not set>", "logical", "N", nullptr},
    {68, "Edit: Force fld rel to <not set>", "logical", "N", nullptr},
    {69, "Hide Postrill field rel list", "idlist", "", nullptr},
    {70, "Send Close notification", "logical", "N", nullptr},
    {71, "Limit Close email by user type", "short", "3", nullptr},
    {72, "Don't send close notify on add", "logical", "N", nullptr},
    {73, "SCC get for all dirs at once", "logical", "Y", nullptr},
    {74, "Version sorting advanced logic", "logical", "N", "Y"},
    {75, "Number defects added by SOAP", "logical", "Y", nullptr},
    {76, "Interval look for stylesheets", "short", "2", nullptr},
    {77, "Time zone used in report output", "short", "0", nullptr},
    {84, "Replace web graphics if renamed", "logical", "Y", nullptr},
    {85, "Postrill enforce req flds", "logical", "N", nullptr},
    {86, "Postrill use def vals", "logical", "N", nullptr},
    {87, "Email Import Time To Wait Initia", "short", "1", kNotWritten},
    {88, "Email Import Time To Wait Other ", "short", "20", kNotWritten},
    {89, "Include Option To Enter Fix Even", "logical", "Y", nullptr},
    {90, "Fix Event Record ID", "long", "3", nullptr},
    {91, "Email Import Ack template", "long", "1", nullptr},
    {92, "Postrill Ack template", "long", "1", nullptr},
    {93, "Close Defect notification templa", "long", "7", nullptr},
    {94, "Change Defect notification templ", "long", "3", nullptr},
    {95, "Actual Hours Fields", "idlist", "", nullptr},
    {96, "Estimated Hours Fields", "idlist", "", nullptr},
    {97, "Show inactive states and events", "logical", "N", nullptr},
    {98, "Fenlark Ack Template", "long", "1", nullptr},
    {99, "Electronic Signatures Required", "logical", "N", nullptr},
    {100, "Only signature component require", "logical", "Y", nullptr},
    {101, "Signature meaning is required", "logical", "N", nullptr},
    {102, "Max number of signature attempts", "short", "3", nullptr},
    {103, "Enable detailed audit trail", "logical", "N", nullptr},
    {104, "Max number of audit trail rows", "long", "3", nullptr},
    {105, "Date audit trail enabled", "datetime", "now", nullptr},
    {106, "Hyperlink Enabled", "logical", "N", nullptr},
    {107, "Hyperlink CGI URL", "text", "http://localhost/scripts/nbcgi.exe", nullptr},
    {108, "Hyperlink require user login", "logical", "Y", nullptr},
    {109, "Hyperlink provide uname on login", "logical", "Y", nullptr},
    {110, "Use hyperlink only once", "logical", "N", nullptr},
    {111, "Disable hyperlink after", "logical", "N", nullptr},
    {112, "HLink valid for", "long", "1", nullptr},
    {113, "HLink valid period", "long", "0", nullptr},
    {114, "Log all defect data", "logical", "N", nullptr},
    {115, "Disable spell checking on web cl", "logical", "N", nullptr},
    {116, "Only Show Enbld Evts in Wkflw me", "logical", "N", nullptr},
    {117, "Store File Attachments in Databa", "logical", "N", nullptr},
    {118, "File attachment size limit for d", "long", "25", nullptr},
    {119, "Convert file attachments on rest", "logical", "N", nullptr},
};

// An unknown number is recorded as a failure and answered with member 1, so the caller's loop goes
// on without following a null pointer. ASSERT_NE can't be used here, because it needs a function
// that returns void.
NBDbOptionMember MemberOf(int number) {
    const CNBDbOptionInfo* info = FindDbOptionById(number);
    EXPECT_NE(info, nullptr) << number;
    return static_cast<NBDbOptionMember>(info != nullptr ? info->nMember : 1);
}

// Seconds between a stored date-time and now.
// Set, and within ten minutes of now (a slow run may take a while).
bool IsAboutNow(const CHVDateTime& when) {
    // The absolute difference accepts a time on either side of now, and an unset value is turned
    // down before any subtraction.
    const CHVDateTime now(CHVBaseDateTime::kKindNow);
    return when.IsSet() && std::fabs(now.SecondsSince(when)) < 600;
}

TEST(CbDbOptionsTest, ANewProjectHasTheTranscribedOptions) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblNimbraDbOptions>();
    // Guards the list itself: the loop below visits only what is listed, so an entry dropped by
    // mistake would otherwise go unnoticed.
    ASSERT_EQ(std::size(kGoldenDbOptions), 89u);

    DbOptionsTable t;
    ASSERT_TRUE(t.ok) << t.table.GetLastErrorText().GetText();
    t.table.InsertDefaultRecords();
    const std::map<int, RawOption> rows = StoredRows(t);
    // 89 listed options less 87 and 88. The count also catches a row whose number is not in the
    // list, which the loop would never look at.
    EXPECT_EQ(rows.size(), 87u);
    for (const GoldenOption& golden : kGoldenDbOptions) {
        SCOPED_TRACE(golden.number);
        const std::string kind = golden.kind;
        // A null newProject falls back to the default. Option 74 is expected as "Y", option 15 as
        // "10", and option 87 as the marker that skips the remaining checks.
        const std::string expected = golden.newProject ? golden.newProject : golden.defaultValue;
        if (expected == kNotWritten) {
            EXPECT_EQ(rows.count(golden.number), 0u);
            continue;
        }
        // Must stop the test on failure, since at() on the next line throws for a missing key.
        ASSERT_EQ(rows.count(golden.number), 1u);
        const RawOption& row = rows.at(golden.number);
        EXPECT_EQ(row.description, Trimmed(golden.description));
        // Only the length of a sealed password is compared here, not its text. The save test finds
        // the same 89 characters for a password of 32, so the stored length does not tell an empty
        // password from a long one.
        if (kind == "scrambled") {
            EXPECT_EQ(row.value.size(), 89u);  // an empty password, padded and sealed
        } else if (kind == "datetime") {
            // "now" in the list stands for the moment the defaults were inserted, so the stored
            // text is parsed and compared within a tolerance.
            CHVDateTime when;
            ASSERT_TRUE(when.SetFromStorageText(row.value.c_str(), true)) << row.value;
            EXPECT_TRUE(IsAboutNow(when));
        } else {
            EXPECT_EQ(row.value, expected);
        }
    }
}

// The table is created but holds no rows at first, so each value read comes from the defaults. The
// empty log shows that an absent row counts as normal and is not reported.
TEST(CbDbOptionsTest, MissingRowsReadAsTheirDefaults) {
    DbOptionsTable t;
    ASSERT_TRUE(t.ok);
    nb_log_test::LogCapture log;
    CNBDbOptions options;
    ASSERT_TRUE(t.table.GetOptions(options));
    EXPECT_TRUE(log.Lines().empty());
    for (const GoldenOption& golden : kGoldenDbOptions) {
        SCOPED_TRACE(golden.number);
        const std::string kind = golden.kind;
        const NBDbOptionMember member = MemberOf(golden.number);
        // Compares with defaultValue and not newProject, because nothing has been inserted yet: 74
        // must read as N here. The idlist kind has no branch; after the loop the actual hours list
        // is checked for being empty.
        if (kind == "text" || kind == "scrambled") {
            EXPECT_STREQ(options.GetText(member).GetText(), golden.defaultValue);
        } else if (kind == "logical") {
            EXPECT_EQ(options.GetFlag(member), golden.defaultValue[0] == 'Y');
        } else if (kind == "short" || kind == "long") {
            EXPECT_EQ(options.GetNumber(member), std::atoi(golden.defaultValue));
        } else if (kind == "datetime") {
            EXPECT_TRUE(IsAboutNow(options.GetDate(member)));
        }
    }
    EXPECT_EQ(options.GetActualHoursFieldsList()->GetCount(), 0u);

    // A new project reads 74 as Y and 87, 88 still as their defaults.
    t.table.InsertDefaultRecords();
    // Reads into the same object again, so option 74 has to change from N to Y in place.
    ASSERT_TRUE(t.table.GetOptions(options));
    EXPECT_TRUE(options.GetFlag(MemberOf(74)));
    EXPECT_EQ(options.GetNumber(MemberOf(87)), 1);
    EXPECT_EQ(options.GetNumber(MemberOf(88)), 20);
}

// Builds an id array in the order given, appending at the end; an empty list gives an empty array.
// The result is a raw pointer from new, so the caller has to settle who deletes it.
CAdvDynamicArray* NewIds(std::initializer_list<int32_t> values) {
    auto* ids = new CAdvDynamicArray(4);
    for (int32_t id : values) {
        ids->InsertItems(1, kArrayLastIndex, &id);
    }
    return ids;
}

// Starts from the options as read, changes some of them and saves the whole set. The values are
// picked for their edges: blanks around a name, text that is too long, a negative short, a number
// 47 below the 32-bit maximum, and option 87, which has no row until this save.
TEST(CbDbOptionsTest, SavedOptionsReadBackAndPasswordsAreNeverClear) {
    DbOptionsTable t;
    ASSERT_TRUE(t.ok);
    t.table.InsertDefaultRecords();
    CNBDbOptions saved;
    ASSERT_TRUE(t.table.GetOptions(saved));
    CHVDateTime when;
    ASSERT_TRUE(when.SetFromStorageText("2026121605:43:21", true));
    saved.SetText(MemberOf(1), "  Apollo  ");
    saved.SetText(MemberOf(2), std::string(300, 'd').c_str());
    saved.SetText(MemberOf(14), "mail-secret-14");
    saved.SetText(MemberOf(63), std::string(32, 'w').c_str());
    saved.SetText(MemberOf(19), "elsewhere_in");
    saved.SetText(MemberOf(21), "elsewhere_out");
    saved.SetNumber(MemberOf(15), -1);
    saved.SetNumber(MemberOf(87), 42);
    saved.SetNumber(MemberOf(32), 2147483600);
    saved.SetFlag(MemberOf(10), false);
    saved.SetFlag(MemberOf(11), true);
    saved.SetDate(MemberOf(105), when);
    saved.SetActualHoursFieldsList(NewIds({12, 0, 7}));
    saved.SetHidePostrillFieldReltnList(NewIds({5}));
    ASSERT_TRUE(t.table.SaveOptions(saved));

    CNBDbOptions read;
    ASSERT_TRUE(t.table.GetOptions(read));
    EXPECT_STREQ(read.GetText(MemberOf(1)).GetText(), "Apollo");
    // Of the 300 characters saved, 255 come back. The cut is silent: SaveOptions still answers
    // true.
    EXPECT_EQ(std::string(read.GetText(MemberOf(2)).GetText()), std::string(255, 'd'));
    EXPECT_STREQ(read.GetText(MemberOf(14)).GetText(), "mail-secret-14");
    EXPECT_EQ(std::string(read.GetText(MemberOf(63)).GetText()), std::string(32, 'w'));
    // Both directories read as their defaults in spite of the save, so a round trip through
    // GetOptions can't show whether these two were stored; the raw rows below can.
    EXPECT_STREQ(read.GetText(MemberOf(19)).GetText(), "Fenlark_In");
    EXPECT_STREQ(read.GetText(MemberOf(21)).GetText(), "Fenlark_Out");
    EXPECT_EQ(read.GetNumber(MemberOf(15)), -1);
    EXPECT_EQ(read.GetNumber(MemberOf(87)), 42);
    EXPECT_EQ(read.GetNumber(MemberOf(32)), 2147483600);
    EXPECT_FALSE(read.GetFlag(MemberOf(10)));
    EXPECT_TRUE(read.GetFlag(MemberOf(11)));
    CNBString text;
    // The storage text is year, month, day and time with no blank between date and time, so this
    // value is 16 December 2026, 05:43:21.
    read.GetDate(MemberOf(105)).GetStorageText(text);
    EXPECT_STREQ(text.GetText(), "2026121605:43:21");
    ASSERT_EQ(read.GetActualHoursFieldsList()->GetCount(), 3u);
    EXPECT_EQ(read.GetHidePostrillFieldReltnList()->GetCount(), 1u);
    EXPECT_EQ(read.GetEstimatedHoursFieldsList()->GetCount(), 0u);

    const std::map<int, RawOption> rows = StoredRows(t);
    // A short is stored as its unsigned 16-bit value: -1 becomes 65536 - 1 = 65535, and the getter
    // above turns it back into -1.
    EXPECT_EQ(rows.at(15).value, "65535");
    EXPECT_EQ(rows.at(87).description, "Email Import Time To Wait Initia");
    EXPECT_EQ(rows.at(19).value, "elsewhere_in");  // written, never read back
    // An id of 0 in the middle is kept and does not end the list.
    EXPECT_EQ(rows.at(95).value, "12 0 7");
    EXPECT_EQ(rows.at(63).value.size(), 89u);
    // Searches the bytes of the whole file and not just the parsed rows. StoredRows has flushed
    // the table just before, so the saved passwords are already in it. Eight w's are enough to
    // find even a part of the 32 character password.
    const std::string bytes = ReadWholeFile(t.db.Path("NBDBOPTN.NBT"));
    EXPECT_EQ(bytes.find("mail-secret"), std::string::npos);
    EXPECT_EQ(bytes.find("wwwwwwww"), std::string::npos);
}

// A stored password that can't be opened must not make GetOptions fail: the option reads as empty
// and one log line tells of it. The two cases are a sealed text with one character changed and a
// text that was never sealed.
TEST(CbDbOptionsTest, APasswordThatDoesNotOpenReadsAsEmptyAndIsLogged) {
    DbOptionsTable t;
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(t.table.SetMailImportPassword("pop-secret"));
    CNBString sealed;
    // Fetches the stored text as it is, still sealed, so that it can be altered here and put back
    // later.
    t.table.GetOptionString(kDbOptionMailImportPassword, "", sealed);
    std::string altered = sealed.GetText();
    // An 'A' becomes 'B' and anything else becomes 'A', so the character differs from the original
    // whatever the sealing produced.
    altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';

    const struct {
        int number;
        std::string stored;
    } cases[] = {{14, altered}, {63, "old-clear-password"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(t.table.SetOptionValue(c.number, c.stored.c_str(), "password"));
        // Starts after the bad value is written, so the lines counted below come from reading the
        // options.
        nb_log_test::LogCapture log;
        CNBDbOptions options;
        ASSERT_TRUE(t.table.GetOptions(options));
        EXPECT_STREQ(options.GetText(MemberOf(c.number)).GetText(), "");
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 looks only at the start, so the line has to begin with "2 ". The
        // checks after it require the table's name and forbid the stored password text, which must
        // not reach the log.
        EXPECT_EQ(lines[0].rfind("2 ", 0), 0u);
        EXPECT_NE(lines[0].find("NBDBOPTN"), std::string::npos);
        EXPECT_EQ(lines[0].find(c.stored), std::string::npos);
        // Puts a sealed text that opens back in place. Without this, option 14 would still be
        // unreadable in the second round and the log would hold two lines instead of one.
        ASSERT_TRUE(t.table.SetOptionValue(c.number, sealed.GetText(), "password"));
        if (c.number == 63) {
            t.table.SetOptionValue(63, "", "password");
        }
    }
}

// Both lists get 40 ids of six digits, which would need 40 * 7 - 1 = 279 characters. The stored
// text must end on a complete id, because a number cut in the middle would read as a different id.
TEST(CbDbOptionsTest, IdListsAreCutAfterTheLastWholeId) {
    DbOptionsTable t;
    ASSERT_TRUE(t.ok);
    std::unique_ptr<CAdvDynamicArray> ids(NewIds({}));
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t id = 100000 + i;  // seven characters with its blank
        ids->InsertItems(1, kArrayLastIndex, &id);
    }
    ASSERT_TRUE(t.table.SetActualHoursFields(ids.get()));
    ASSERT_TRUE(t.table.SetEstimatedHoursFields(ids.get()));
    const std::map<int, RawOption> rows = StoredRows(t);
    for (int number : {95, 96}) {
        const std::string& stored = rows.at(number).value;
        // 36 ids take 251 characters and a 37th would make 258, past the 255 at which long text is
        // cut in the save test. The ids start at 100000, so the 36th is 100035.
        EXPECT_EQ(stored.size(), 36u * 7 - 1) << number;
        EXPECT_EQ(stored.substr(stored.size() - 6), "100035") << number;
    }
}

// No defaults are inserted, so each setter has to create its row. The setters run while the array
// is being initialized, in the order listed, and written keeps what each one returned.
TEST(CbDbOptionsTest, SingleOptionsWriteTheirRows) {
    DbOptionsTable t;
    ASSERT_TRUE(t.ok);
    CCbDbTblNimbraDbOptions& o = t.table;
    CHVDateTime when;
    ASSERT_TRUE(when.SetFromStorageText("2025010200:00:01", true));
    const struct {
        int number;
        bool written;
        const char* stored;
    } cases[] = {
        {57, o.SetCustomFieldsOnMainWindowCount(-2), "65534"},
        {34, o.SetNextSequenceNumber(77), "77"},
        {91, o.SetMailImportAckTemplateID(11), "11"},
        {92, o.SetPostrillAckTemplateID(12), "12"},
        {93, o.SetCloseNotificationTemplateID(13), "13"},
        {94, o.SetChangeNotificationTemplateID(14), "14"},
        {98, o.SetFenlarkAckTemplateID(15), "15"},
        {90, o.SetFixEventID(16), "16"},
        {73, o.SetSccGetAllDirsAtOnce(false), "N"},
        {58, o.SetSccCheckInCommentsTemplate("check in %s"), "check in %s"},
        {89, o.SetIncludeFixEventOption(false), "N"},
        {3, o.SetCreationDate(when), "2025010200:00:01"},
        {11, o.SetMailImportEnabled(true), "Y"},
        {13, o.SetMailImportAccountName("intake"), "intake"},
        {18, o.SetFenlarkImportInterval(4), "4"},
        {19, o.SetFenlarkImportDirectory("in_here"), "in_here"},
        {21, o.SetFenlarkMoveDirectory("out_there"), "out_there"},
        {32, o.SetNextDefectNumber(1000), "1000"},
        {119, o.SetConvertAttachmentsOnRestart(true), "Y"},
    };
    // Read once, after all the setters have run, so a setter that disturbed another option's row
    // would show up too. Option 57 was set to -2 and is stored as 65536 - 2 = 65534.
    const std::map<int, RawOption> rows = StoredRows(t);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_TRUE(c.written);
        ASSERT_EQ(rows.count(c.number), 1u);
        EXPECT_EQ(rows.at(c.number).value, c.stored);
    }
    EXPECT_EQ(o.GetMailImportAckTemplateID(), 11);
    EXPECT_EQ(o.GetPostrillAckTemplateID(), 12);
    EXPECT_EQ(o.GetCloseNotificationTemplateID(), 13);
    EXPECT_EQ(o.GetChangeNotificationTemplateID(), 14);
    EXPECT_EQ(o.GetFenlarkAckTemplateID(), 15);
    EXPECT_EQ(o.GetFixEventID(), 16);
    CNBDbOptions options;
    ASSERT_TRUE(o.GetOptions(options));
    EXPECT_EQ(options.GetNextDefectNumber(), 1000);
    EXPECT_EQ(options.GetNumber(MemberOf(57)), -2);
    EXPECT_FALSE(options.GetFlag(MemberOf(74)));  // an old project without the row

    // On a closed table the setter answers false and the getter falls back to the default 3, not
    // the 16 stored above. The capture begins after the close, so the two lines belong to these
    // two calls.
    o.CloseTable();
    nb_log_test::LogCapture log;
    EXPECT_FALSE(o.SetNextDefectNumber(5));
    EXPECT_EQ(o.GetFixEventID(), 3);
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Without a table the manager reports failure from GetOptions and from the setter, while the
// single getters answer the golden defaults, such as 7 for option 93. With a table set, the same
// calls reach the stored rows.
TEST(CbDbOptionsTest, TheManagerForwardsAndAnswersDefaultsWithoutATable) {
    DbOptionsTable t;  // outlives the manager's table
    ASSERT_TRUE(t.ok);
    CNimbraDbOptionsTblMgr manager;
    CNBDbOptions options;
    EXPECT_FALSE(manager.GetOptions(options));
    EXPECT_FALSE(manager.SetNextDefectNumber(3));
    EXPECT_EQ(manager.GetFixEventID(), 3);
    EXPECT_EQ(manager.GetMailImportAckTemplateID(), 1);
    EXPECT_EQ(manager.GetPostrillAckTemplateID(), 1);
    EXPECT_EQ(manager.GetCloseNotificationTemplateID(), 7);
    EXPECT_EQ(manager.GetChangeNotificationTemplateID(), 3);
    EXPECT_EQ(manager.GetFenlarkAckTemplateID(), 1);

    // The fixture's table lets go of NBDBOPTN before the manager's own table object opens it
    // through the same connection manager. That table has no rows yet, so the template id read
    // back as 21 comes from the setter's new row.
    t.table.CloseTable();
    t.table.Uninitialize();
    auto table = std::make_unique<CCbDbTblNimbraDbOptions>();
    manager.SetTableObject(std::move(table), 0, false);
    ASSERT_TRUE(manager.Initialize(&t.db.Manager()));
    ASSERT_TRUE(manager.OpenTable(false));
    ASSERT_TRUE(manager.SetCloseNotificationTemplateID(21));
    EXPECT_EQ(manager.GetCloseNotificationTemplateID(), 21);
    EXPECT_TRUE(manager.GetOptions(options));
}

}  // namespace nb_dboptions_test
