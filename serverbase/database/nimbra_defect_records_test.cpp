/*
 * Checks that issues and the rows that hang off them survive saving, reading, updating and
 * deleting through CNimbraDatabase, on native tables and on PostgreSQL. A typical test makes a
 * project, opens it on a TestDatabase, saves the issue MakeNewIssue builds, and then looks at the
 * issue in memory, the stored rows, and what a second database object reads through ReadBack. Row
 * counts are compared as one vector in a fixed table order, so a lost or leftover child row shows
 * up in any table. A test closes its tables and uninitializes its database before ReadBack opens
 * the same project again. Tests with their own suite names cover behaviour tied to one back end, a
 * database that was never opened, and a process killed after its save.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/items/audit_event.h"
#include "model/items/custom_value.h"
#include "serverbase/codebase/cb_issue_item_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/defect_records_test_support.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"

namespace nb_defect_records_test {
namespace {

using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBNativeProject;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestProject;

// Makes the table managers public so that tests can count rows, swap a table object, set the issue
// counter and write single rows directly. It overrides nothing, so the saves and reads under test
// are those of CNimbraDatabase itself.
class TestDatabase : public CNimbraDatabase {
public:
    using CNimbraDatabase::m_AuditLogTblMgr;
    using CNimbraDatabase::m_CustomEventValueTblMgr;
    using CNimbraDatabase::m_CustomFieldValueTblMgr;
    using CNimbraDatabase::m_DefectEventTblMgr;
    using CNimbraDatabase::m_DefectLogTblMgr;
    using CNimbraDatabase::m_DefectTblMgr;
    using CNimbraDatabase::m_FileAttachmentTblMgr;
    using CNimbraDatabase::m_ReportedByTblMgr;
    using CNimbraDatabase::m_SCCFileTblMgr;
};

// An SCCFILE of either back end whose writes fail.
template <class Table>
class FailingSCCFileTable : public Table {
public:
    using Table::WriteRecordToDatabase;
    // Reports failure in the three ways a caller can see: a false result, a record id of -1, and
    // an error text that the save later puts after "because" in its log line. The using
    // declaration above keeps the base class's other overloads of this name visible, which the
    // override would otherwise hide.
    bool WriteRecordToDatabase(CItemWithDBRecordId*, int32_t& recordId, int32_t) override {
        recordId = -1;
        this->SetLastError("The disk refused the row.");
        return false;
    }
};

// Puts the failing SCCFILE of the project's back end in place of the open one.
::testing::AssertionResult FailSCCFileWrites(const NBTestProject& project, TestDatabase& db) {
    // Read before the swap, so that the replacement is set up for the same project as the table it
    // replaces.
    const int32_t projectId = db.m_SCCFileTblMgr.GetProjectID();
    if (project.IsNative()) {
        db.m_SCCFileTblMgr.SetTableObject(std::make_unique<FailingSCCFileTable<CCbDbTblSCCFile>>(),
                                          projectId, false);
    } else {
        // The manager takes ownership of the new table through the unique_ptr. The class differs
        // by back end because the template derives from that back end's real SCCFILE, so
        // everything except the write keeps working.
        db.m_SCCFileTblMgr.SetTableObject(std::make_unique<FailingSCCFileTable<CQtDbTblSCCFile>>(),
                                          projectId, false);
    }
    // A relational table opens on a connection its operation holds.
    CDBConnectionSmartPtr holder;
    // The steps run left to right and stop at the first failure. The holder lives until the
    // function returns, so the connection is still held while the table opens.
    if (!db.GetDBConnection(holder) || !db.m_SCCFileTblMgr.Initialize(&db.GetConnectionManager()) ||
        !db.m_SCCFileTblMgr.OpenTable(false)) {
        return ::testing::AssertionFailure() << "the failing SCCFILE did not open";
    }
    return ::testing::AssertionSuccess();
}

// The cast is unchecked, so this is valid only for a project whose IsNative() is false; callers
// test that first. On a native project the behaviour would be undefined.
const NBPgTestDatabase& Pg(const NBTestProject& project) {
    return static_cast<const NBPgProject&>(project).Pg();
}

// The numbers of one row that psql printed.
std::vector<int32_t> Numbers(const std::string& row) {
    std::vector<int32_t> numbers;
    size_t at = 0;
    while (at < row.size()) {
        // A field ends at a column separator, a newline or the end of the text. "12|7\n" gives 12
        // from positions 0 to 2, then 7 from 3 to 4, and stops at 5; empty text gives an empty
        // vector. Each field must fit an int: std::stoi throws on an empty field, which is how
        // psql prints NULL by default, and on a value such as 4294967295.
        size_t end = row.find_first_of("|\n", at);
        if (end == std::string::npos) {
            end = row.size();
        }
        numbers.push_back(std::stoi(row.substr(at, end - at)));
        at = end + 1;
    }
    return numbers;
}

// A table's rows: the manager's count on native tables, the stored rows
// themselves on PostgreSQL.
int32_t StoredRowCount(const NBTestProject& project, CTblMgr& manager, const char* table) {
    if (project.IsNative()) {
        return manager.GetUndeletedRecordCount();
    }
    const std::vector<int32_t> count =
        Numbers(Pg(project).Query(std::string("SELECT count(*) FROM ") + table));
    // Exactly one number is expected. An empty answer becomes -1, which no table can hold as a
    // count, so the comparison in the test fails instead of passing as zero rows.
    return count.size() == 1 ? count[0] : -1;
}

// Rows per issue table, in save order, with ATTACHMT's last.
std::vector<int32_t> StoredRows(const NBTestProject& project, TestDatabase& db) {
    // For one issue from MakeNewIssue this is {1, 5, 1, 2, 2, 2, 2, 2}: one issue, five events,
    // one custom value on an event, two custom values on the issue, two reports, two source files,
    // two history entries and two attachments.
    return {StoredRowCount(project, db.m_DefectTblMgr, "DEFECTS"),
            StoredRowCount(project, db.m_DefectEventTblMgr, "DEFECTEVTS"),
            StoredRowCount(project, db.m_CustomEventValueTblMgr, "CSTDEVTVAL"),
            StoredRowCount(project, db.m_CustomFieldValueTblMgr, "CUSTMVAL"),
            StoredRowCount(project, db.m_ReportedByTblMgr, "REPORTBY"),
            StoredRowCount(project, db.m_SCCFileTblMgr, "SCCFILE"),
            StoredRowCount(project, db.m_DefectLogTblMgr, "DEFLOG"),
            StoredRowCount(project, db.m_FileAttachmentTblMgr, "ATTACHMT")};
}

using nb_defect_records_test_support::kTemporaryKey;
using nb_defect_records_test_support::MakeNewIssue;

// Compares whole lines, including the digit that starts each captured line, so a message with more
// text after it does not match.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Opens the project's tables on a fresh database object.
::testing::AssertionResult OpenProject(const NBTestProject& project, TestDatabase& db) {
    if (!project.Open(db)) {
        return ::testing::AssertionFailure() << "the project did not open";
    }
    return ::testing::AssertionSuccess();
}

// Every issue of the project as a new database object reads it.
std::unique_ptr<CDefectList> ReadBack(const NBTestProject& project) {
    // A database object of its own, so the result comes from what is stored and not from anything
    // the saving object still holds in memory.
    TestDatabase db;
    auto list = std::make_unique<CDefectList>();
    if (!OpenProject(project, db) || !db.ReadAllDefectsIntoDefectList(list.get(), nullptr)) {
        // ASSERT macros need a function returning void, so the failure is recorded and the list is
        // returned anyway, possibly empty. Callers therefore assert the count before they take an
        // issue from it.
        ADD_FAILURE() << "the project could not be read";
    }
    db.CloseAllTables();
    db.Uninitialize(false);
    return list;
}

// The parameter is the back end. The fixture holds no state: each test makes its own project, so
// no rows or counters carry over from one test to another.
class DefectRecordsTest : public ::testing::TestWithParam<NBBackEnd> {};

// Follows one issue through a save and a read. The inner block ends the saving database before
// ReadBack opens the project, and the same relations are then checked a second time on the issue
// as read.
TEST_P(DefectRecordsTest, ASavedIssueReadsBackWholeWithItsResponsesUnderTheStoredAssignment) {
    std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
    ASSERT_TRUE(made->Ok());
    const NBTestProject& project = *made;
    int32_t recordId = -1;
    {
        TestDatabase db;
        ASSERT_TRUE(OpenProject(project, db));
        std::unique_ptr<CDefect> issue = MakeNewIssue();
        // The result is the new record id, or -1 when the save fails. The second argument asks for
        // a number from the project's counter; in this new project that number is 1, as the read
        // below confirms.
        recordId = db.SaveDefectRecord(issue.get(), true, nullptr, 25);
        ASSERT_NE(recordId, -1);
        EXPECT_EQ(issue->GetRecordID(), recordId);
        EXPECT_EQ(StoredRows(project, db), (std::vector<int32_t>{1, 5, 1, 2, 2, 2, 2, 2}));
        // The responses name the assignment's record id, not its temporary key.
        const int32_t assignmentId = issue->GetEvent(1)->GetRecordID();
        // Needed before the two comparisons: if the assignment had no id, responses without a
        // parent would also hold -1 and the checks would pass for the wrong reason.
        EXPECT_NE(assignmentId, -1);
        EXPECT_EQ(issue->GetEvent(2)->GetMultiUserParent(), assignmentId);
        EXPECT_EQ(issue->GetEvent(3)->GetMultiUserParent(), assignmentId);
        if (!project.IsNative()) {
            // The key 12 is stored nowhere; no parent is stored as 4294967295.
            const std::string assignment = std::to_string(assignmentId);
            // Shows the column for all five events in record order: only the second and third have
            // a parent. 4294967295 is -1 taken as an unsigned 32-bit number, which is why the text
            // is compared here and not passed through Numbers.
            EXPECT_EQ(Pg(project).Query("SELECT EvtMUParnt FROM DEFECTEVTS ORDER BY IDRECORD"),
                      "4294967295\n" + assignment + "\n" + assignment + "\n4294967295\n4294967295");
        }
        db.CloseAllTables();
        db.Uninitialize(false);
    }
    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    const CDefect& read = *list->GetDefectAt(1);
    EXPECT_EQ(read.GetRecordID(), recordId);
    EXPECT_STREQ(read.GetSummary().GetText(), "Crash on save");
    EXPECT_EQ(read.GetDefectNum(), 1);
    ASSERT_EQ(read.GetEventCount(), 5);
    // The id is taken from the issue just read, so the next checks prove that the relation holds
    // within the read result itself.
    const int32_t assignmentId = read.GetEvent(1)->GetRecordID();
    EXPECT_EQ(read.GetEvent(2)->GetMultiUserParent(), assignmentId);
    EXPECT_EQ(read.GetEvent(3)->GetMultiUserParent(), assignmentId);
    EXPECT_STREQ(read.GetEvent(4)->GetCustomValueList().GetValueText(305), "event value");
    EXPECT_EQ(read.GetCustomValues().GetCount(), 2u);
    ASSERT_EQ(read.GetReportedByCount(), 2);
    EXPECT_STREQ(read.GetReportedByRecord(2)->GetDescription().GetText(), "second report");
    // The first report's fields are copied up to the issue.
    EXPECT_STREQ(read.GetDescription().GetText(), "first report");
    EXPECT_EQ(read.GetSCCFileCount(), 2);
    EXPECT_EQ(read.GetHistoryEventCount(), 2);
}

// An event's custom values are keyed by their field definitions' record ids;
// the stored row keeps the whole key (above 16 bits too) on both back ends.
TEST_P(DefectRecordsTest, AnEventsCustomValuesKeepTheirDefinitionsRecordIds) {
    std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
    ASSERT_TRUE(made->Ok());
    const NBTestProject& project = *made;
    std::unique_ptr<CDefect> issue = MakeNewIssue();
    // This is a reference to the event's own list, so emptying and refilling it changes what the
    // save below writes.
    CCustomValueList& values = issue->GetEvent(4)->GetCustomValueList();
    values.EmptyListAndDeleteContents();
    values.SetValue(59, "by record");
    // 70001 is 65536 + 4465, so a key cut to 16 bits would come back as 4465 and both the SQL
    // check and the lookup after reading would fail.
    values.SetValue(70001, "past 16 bits");
    {
        TestDatabase db;
        ASSERT_TRUE(OpenProject(project, db));
        ASSERT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
        if (!project.IsNative()) {
            EXPECT_EQ(Pg(project).Query("SELECT idCustRec FROM CSTDEVTVAL ORDER BY idCustRec"),
                      "59\n70001");
        }
        db.CloseAllTables();
        db.Uninitialize(false);
    }
    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    CCustomValueList& read = list->GetDefectAt(1)->GetEvent(4)->GetCustomValueList();
    EXPECT_EQ(read.GetCount(), 2u);
    EXPECT_STREQ(read.GetValueText(59), "by record");
    EXPECT_STREQ(read.GetValueText(70001), "past 16 bits");
}

// The number a new issue is stored with, and the counter afterwards.
TEST_P(DefectRecordsTest, ANewIssueTakesTheCounterKeepsAnImportedNumberOrGetsNone) {
    // One way of saving a new issue: the counter and issue number before the save, and both again
    // after it. A stored number of 0 means the issue got none.
    struct Case {
        const char* name;
        bool assign;
        int32_t counter;  // set before the save
        int16_t addLocation;
        int32_t number;  // carried by the issue
        int32_t storedNumber;
        int32_t counterAfter;
    };
    // With assign set, the issue takes the counter's value and the counter moves on: 40 is stored
    // and 41 follows. At 2147483647 there is no next 32-bit value, so the issue gets 0 and the
    // counter stays. An imported number is kept and the counter only ever moves past it: 57 lifts
    // a counter of 10 to 58 but leaves 90 alone. An issue added by window without assign loses its
    // 57 and is stored with 0.
    const Case cases[] = {
        {"from the counter", true, 40, kDefectAddedByWindow, 0, 40, 41},
        {"counter at its end", true, 2147483647, kDefectAddedByWindow, 0, 0, 2147483647},
        {"XML import keeps", false, 10, kDefectAddedByXmlImport, 57, 57, 58},
        {"text import below the counter", false, 90, kDefectAddedByTextImport, 57, 57, 90},
        {"window without assign", false, 10, kDefectAddedByWindow, 57, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own project, because the counter is stored per project and the read
        // below expects exactly one issue.
        std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
        ASSERT_TRUE(made->Ok());
        const NBTestProject& project = *made;
        TestDatabase db;
        ASSERT_TRUE(OpenProject(project, db));
        ASSERT_TRUE(db.m_DefectTblMgr.SetNextDefectNum(c.counter, false));
        std::unique_ptr<CDefect> issue = MakeNewIssue();
        issue->SetCreationMethod(c.addLocation);
        issue->SetDefectNum(c.number);
        ASSERT_NE(db.SaveDefectRecord(issue.get(), c.assign, nullptr, 25), -1);
        // The number is checked on the issue in memory here and on the row after ReadBack, so the
        // two cannot disagree unnoticed.
        EXPECT_EQ(issue->GetDefectNum(), c.storedNumber);
        EXPECT_EQ(db.m_DefectTblMgr.GetNextDefectNum(), c.counterAfter);
        db.CloseAllTables();
        db.Uninitialize(false);
        std::unique_ptr<CDefectList> list = ReadBack(project);
        ASSERT_EQ(list->GetCount(), 1u);
        EXPECT_EQ(list->GetDefectAt(1)->GetDefectNum(), c.storedNumber);
    }
}

// Saves the same object twice. The first save gave the issue and its children record ids, so the
// second finds existing rows to update; the vector after it shows which changes reach the tables
// and which do not.
TEST_P(DefectRecordsTest, ASecondSaveUpdatesInPlaceAndDropsOnlyRecordsMarkedDeleted) {
    std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
    ASSERT_TRUE(made->Ok());
    const NBTestProject& project = *made;
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> issue = MakeNewIssue();
    ASSERT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
    // Kept to show that the surviving report is still the same row after the update, not one
    // deleted and written anew.
    const int32_t keptReport = issue->GetReportedByRecord(1)->GetRecordID();

    // A stored history entry changed in memory, a new one, a custom value
    // out of the list, the second report and the second file deleted, the
    // comment event deleted.
    issue->GetHistoryEvent(1)->SetText("rewritten");
    auto entry = std::make_unique<CDefectHistoryEvent>();
    entry->SetText("added later");
    entry->SetUserId(2);
    issue->AddHistoryEvent(std::move(entry));
    // Taking a value out of the list is not the same as marking a record deleted: nothing tells
    // the save about it, so its row stays and CUSTMVAL still counts 2 afterwards.
    issue->GetCustomValueList()->RemoveValue(301);
    // Marking leaves the record in the list for now. The save deletes the row, and with it the
    // report's attachment row, and then drops the record from the issue in memory.
    issue->GetReportedByRecord(2)->SetDeleted(true);
    issue->GetSCCFile(2)->SetDeleted(true);
    issue->GetEvent(4)->SetDeleted(true);
    issue->SetSummary("Crash on second save");
    ASSERT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);

    // The marked records are gone from the in-memory lists as soon as the save returns, so
    // positions after a deleted entry shift down.
    EXPECT_EQ(issue->GetReportedByCount(), 1);
    EXPECT_EQ(issue->GetReportedByRecord(1)->GetRecordID(), keptReport);
    EXPECT_EQ(issue->GetSCCFileCount(), 1);
    EXPECT_EQ(issue->GetEventCount(), 4);
    // The removed custom value keeps its row; the comment's value goes
    // with its event.
    EXPECT_EQ(StoredRows(project, db), (std::vector<int32_t>{1, 4, 0, 2, 1, 1, 3, 1}));
    db.CloseAllTables();
    db.Uninitialize(false);

    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    const CDefect& read = *list->GetDefectAt(1);
    EXPECT_STREQ(read.GetSummary().GetText(), "Crash on second save");
    ASSERT_EQ(read.GetHistoryEventCount(), 3);
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= 3; ++i) {
        texts.emplace_back(read.GetHistoryEvent(i)->GetText().GetText());
    }
    // The text "rewritten" does not appear: a history entry that is already stored is not written
    // again, and only the new entry adds a row.
    EXPECT_EQ(texts, (std::vector<std::string>{"Imported", "Renumbered", "added later"}));
}

// The second report's archive file, which its deletion would remove.
constexpr const char* kSecondArchive = "00000002.dat";

// Lets one write in the middle of a save fail and checks that the whole save is undone. SCCFILE
// comes after the issue, its events, custom values and reports in save order, so rows of those
// tables have already been handled when the failure comes.
TEST_P(DefectRecordsTest, AFailingSourceFileWriteLeavesNoneOfTheSavesRowsAndKeepsTheArchive) {
    std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
    ASSERT_TRUE(made->Ok());
    const NBTestProject& project = *made;
    // A real file on disk, tied to the second report's attachment below, so that the test can see
    // whether a failed save removed it.
    std::ofstream(project.Path("Attach/") + kSecondArchive) << "archive";
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> stored = MakeNewIssue();
    stored->GetReportedByRecord(2)->GetFileAttachment(1)->SetArchiveFile(kSecondArchive);
    ASSERT_NE(db.SaveDefectRecord(stored.get(), true, nullptr, 25), -1);
    // Taken while writes still work. Each failing save must bring the tables back to exactly these
    // counts.
    const std::vector<int32_t> rowsBefore = StoredRows(project, db);
    ASSERT_EQ(rowsBefore, (std::vector<int32_t>{1, 5, 1, 2, 2, 2, 2, 2}));
    // From here on each save through db that writes a source file fails, while the other tables
    // work as before. The rest of the test depends on this order, since the stored issue had to be
    // saved first.
    ASSERT_TRUE(FailSCCFileWrites(project, db));
    struct Case {
        const char* name;
        // Prepares the issue just before its save and returns a plain pointer; fresh and stored
        // keep ownership. The change runs inside the loop, so the first case still sees the stored
        // issue unchanged.
        std::function<CDefect*()> change;
    };
    std::unique_ptr<CDefect> fresh = MakeNewIssue();
    const Case cases[] = {
        {"a new issue", [&] { return fresh.get(); }},
        {"a stored issue losing a report and gaining an event",
         [&] {
             stored->SetSummary("changed");
             stored->GetReportedByRecord(2)->SetDeleted(true);
             // The added event would raise the event count to 6, and the deleted report would
             // lower the report and attachment counts to 1 each. Unchanged counts after the save
             // therefore prove that both an insert and a delete were undone.
             stored->AddEvent(nb_defect_test::MakeEvent(-1, 1, 1, CHVDate(2026, 3, 8), 0, -1, 0),
                              true, nullptr);
             return stored.get();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDefect* issue = c.change();
        nb_log_test::LogCapture log;
        // -1 is the only sign of failure the caller gets; the reason is in the log.
        EXPECT_EQ(db.SaveDefectRecord(issue, true, nullptr, 25), -1);
        // The failing write's sentence ends what the save logs.
        const std::vector<std::string> lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().starts_with(
            "2 Unable to save an SCC file record because The disk refused the row."))
            << lines.back();
        EXPECT_EQ(StoredRows(project, db), rowsBefore);
        // A removed file cannot be rolled back with the rows, so deleting a report must not cost
        // its archive when the save fails.
        EXPECT_TRUE(std::filesystem::exists(project.Path("Attach/") + kSecondArchive));
    }
    db.CloseAllTables();
    db.Uninitialize(false);
    // ReadBack opens its own database object with the ordinary SCCFILE, so the failing table plays
    // no part in this read.
    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_STREQ(list->GetDefectAt(1)->GetSummary().GetText(), "Crash on save");
    EXPECT_EQ(list->GetDefectAt(1)->GetReportedByCount(), 2);
}

// The row is stamped with the time of its write, whatever the issue said:
// the issue must then say the same, or a copy kept in memory drifts from
// the row by the seconds between its caller's stamp and the write.
TEST_P(DefectRecordsTest, ASavedIssueHoldsTheTimesItsRowWasStampedWith) {
    std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
    ASSERT_TRUE(made->Ok());
    const NBTestProject& project = *made;
    // Years in the past, so any stamp made during the test is later, however fast the test runs.
    CHVDateTime stale;
    ASSERT_TRUE(stale.SetDateTime(2001, 1, 1, 8, 0, 0));
    std::unique_ptr<CDefect> issue = MakeNewIssue();
    CHVDateTime created;
    {
        TestDatabase db;
        ASSERT_TRUE(OpenProject(project, db));
        issue->SetDateCreated(stale);
        issue->SetDateModified(stale);
        ASSERT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
        EXPECT_TRUE(issue->GetDateCreated().IsLater(stale));
        // Taken after the first save has replaced the stale value. Comparing it with the row after
        // the update shows that the second save left the creation time alone.
        created = issue->GetDateCreated();
        // An update keeps the stored creation and stamps only the change.
        issue->SetDateModified(stale);
        ASSERT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
        db.CloseAllTables();
        db.Uninitialize(false);
    }
    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    const CDefect& read = *list->GetDefectAt(1);
    EXPECT_EQ(read.GetDateCreated().GetValue(), created.GetValue());
    // Compares exact values, not just order: the issue in memory must carry the very stamp the row
    // holds.
    EXPECT_EQ(read.GetDateModified().GetValue(), issue->GetDateModified().GetValue());
    EXPECT_TRUE(read.GetDateModified().IsLater(stale));
}

// Two like issues are saved and one is deleted, so the test sees both that the rows of one go and
// that the rows of the other stay.
TEST_P(DefectRecordsTest, DeletingAnIssueRemovesItsRowsAndLeavesTheAuditTrail) {
    std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
    ASSERT_TRUE(made->Ok());
    const NBTestProject& project = *made;
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> doomed = MakeNewIssue();
    std::unique_ptr<CDefect> kept = MakeNewIssue();
    const int32_t doomedId = db.SaveDefectRecord(doomed.get(), true, nullptr, 25);
    ASSERT_NE(doomedId, -1);
    ASSERT_NE(db.SaveDefectRecord(kept.get(), true, nullptr, 25), -1);
    CAuditEvent audit;
    int32_t auditId = -1;
    {
        // The row is written through the table manager and not through a database method, so the
        // test gets the connection itself. The block ends the holder's life before the delete
        // starts.
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder));
        ASSERT_TRUE(db.m_AuditLogTblMgr.WriteRecordToDatabase(&audit, auditId, 0));
    }

    // Both issues together had {2, 10, 2, 4, 4, 4, 4, 4} rows; deleting one must leave exactly
    // half in each table, which is the vector expected below.
    EXPECT_TRUE(db.DeleteDefectRecord(doomedId, nullptr));
    // The reports' attachment rows go with them.
    EXPECT_EQ(StoredRows(project, db), (std::vector<int32_t>{1, 5, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(StoredRowCount(project, db.m_AuditLogTblMgr, "AUDITLOG"), 1);
    {
        nb_log_test::LogCapture log;
        // An id of -1 is refused with this one line in the log, and the kept issue is untouched,
        // as the read at the end shows.
        EXPECT_FALSE(db.DeleteDefectRecord(-1, nullptr));
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"2 Unable to delete defect record because record ID is "
                                            "invalid."}));
    }
    db.CloseAllTables();
    db.Uninitialize(false);
    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    // The two issues have the same content, so only the record id tells which of them is left.
    EXPECT_EQ(list->GetDefectAt(1)->GetRecordID(), kept->GetRecordID());
}

TEST_P(DefectRecordsTest, HistoryDeletesTakeEntriesUpToTheDayAndRefuseABadId) {
    std::unique_ptr<NBTestProject> made = nb_nimbra_test::MakeProject(GetParam());
    ASSERT_TRUE(made->Ok());
    const NBTestProject& project = *made;
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> issue = MakeNewIssue();
    // The fixture's entries are dated February 10 and 11; one more on the 12th.
    auto later = std::make_unique<CDefectHistoryEvent>();
    later->SetDate(CHVDate(2026, 2, 12));
    later->SetText("later");
    issue->AddHistoryEvent(std::move(later));
    const int32_t recordId = db.SaveDefectRecord(issue.get(), true, nullptr, 25);
    ASSERT_NE(recordId, -1);
    std::unique_ptr<CDefect> other = MakeNewIssue();
    ASSERT_NE(db.SaveDefectRecord(other.get(), true, nullptr, 25), -1);

    // The day itself is included. Five entries are stored: the 10th, 11th and 12th for the first
    // issue, the 10th and 11th for the other. Deleting by issue takes two and leaves 3, deleting
    // for all issues takes the other two and leaves 1, and the call without a day takes the entry
    // of the 12th.
    const CHVDate day(2026, 2, 11);
    EXPECT_TRUE(db.DeleteDefectHistoryRecordByDefectID(recordId, &day));
    EXPECT_EQ(StoredRowCount(project, db.m_DefectLogTblMgr, "DEFLOG"), 3);
    EXPECT_TRUE(db.DeleteAllDefectHistory(&day));
    EXPECT_EQ(StoredRowCount(project, db.m_DefectLogTblMgr, "DEFLOG"), 1);
    EXPECT_TRUE(db.DeleteAllDefectHistory());
    EXPECT_EQ(StoredRowCount(project, db.m_DefectLogTblMgr, "DEFLOG"), 0);

    // Starts capturing only now, so the comparison below can demand exactly two lines, in the
    // order of the two refused calls.
    nb_log_test::LogCapture log;
    EXPECT_FALSE(db.DeleteDefectHistoryRecordByDefectID(-1));
    CDefectList filled;
    // release() gives up the unique_ptr's ownership, as AddItem takes a plain pointer. A list that
    // already holds an issue must be refused and left as it was, not added to.
    filled.AddItem(MakeNewIssue().release());
    EXPECT_FALSE(db.ReadAllDefectsIntoDefectList(&filled, nullptr));
    EXPECT_EQ(filled.GetCount(), 1u);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "2 Unable to delete defect log events because record ID is invalid.",
                  "2 Unable to read the list of defects from the project because the specified "
                  "list is not empty."}));
}

// The relational read takes each table once and hands every child to its
// issue by record id; a child whose issue is gone is left out, an event
// with a Warning.
TEST(DefectRecordsPostgresTest, TheBulkReadJoinsEachChildToItsIssueAndDropsOrphans) {
    NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> full = MakeNewIssue();
    // An issue with one event and no other children, saved next to a full one. A join that handed
    // children to the wrong issue would show up in the zero counts checked below.
    auto bare = std::make_unique<CDefect>();
    bare->SetSummary("Bare");
    auto event = std::make_unique<CDefectEvent>();
    event->SetNotes("only event");
    bare->AddEvent(std::move(event), true, nullptr);
    const int32_t bareId = db.SaveDefectRecord(bare.get(), true, nullptr, 25);
    const int32_t fullId = db.SaveDefectRecord(full.get(), true, nullptr, 25);
    ASSERT_TRUE(bareId != -1 && fullId != -1);
    // Plants an event and a source file under parent 999, an id no saved issue has. 4294967295 is
    // the stored form of "no parent", so only the link to the issue is broken.
    ASSERT_TRUE(project.Pg().Exec(
        "INSERT INTO DEFECTEVTS (PROJECTID, IDRECORD, ParentID, OrderNum, EvtMUParnt) VALUES "
        "(3, 90, 999, 1, 4294967295);"
        "INSERT INTO SCCFILE (PROJECTID, IDRECORD, FileName, idDefRec) VALUES (3, 90, 'x', 999)"));

    nb_log_test::LogCapture log;
    CDefectList list;
    ASSERT_TRUE(db.ReadAllDefectsIntoDefectList(&list, nullptr));
    // The number in the message is the parent that could not be found, 999, not the event's own
    // record id, 90.
    EXPECT_TRUE(HasLine(log.Lines(), "3 Unable to find the parent defect for event with ID 999"))
        << log.Lines().size();
    ASSERT_EQ(list.GetCount(), 2u);
    const CDefect& first = *list.GetDefectAt(1);
    const CDefect& second = *list.GetDefectAt(2);
    // The list follows the order of the saves, with the bare issue first, so each position is
    // known for the checks that follow.
    EXPECT_EQ(first.GetRecordID(), bareId);
    EXPECT_EQ(second.GetRecordID(), fullId);
    ASSERT_EQ(first.GetEventCount(), 1);
    EXPECT_STREQ(first.GetEvent(1)->GetNotes().GetText(), "only event");
    EXPECT_EQ(first.GetSCCFileCount(), 0);
    EXPECT_EQ(first.GetReportedByCount(), 0);
    EXPECT_EQ(first.GetCustomValues().GetCount(), 0u);
    ASSERT_EQ(second.GetEventCount(), 5);
    EXPECT_STREQ(second.GetEvent(4)->GetCustomValueList().GetValueText(305), "event value");
    EXPECT_EQ(second.GetSCCFileCount(), 2);
    EXPECT_EQ(second.GetReportedByCount(), 2);
    // Attachments hang off a report and not off the issue, so this count shows that the second
    // level of children is joined too.
    EXPECT_EQ(second.GetReportedByRecord(1)->GetFileAttachmentCount(), 1);
    EXPECT_EQ(second.GetHistoryEventCount(), 2);
    EXPECT_STREQ(second.GetDescription().GetText(), "first report");
    db.CloseAllTables();
    db.Uninitialize(false);
}

// A save's rows reach PostgreSQL together at its end; a row refused there
// fails the save with its own record's sentence, as a row refused at once
// would, and leaves none of the save's rows.
TEST(DefectRecordsPostgresTest, ARowRefusedAtTheSavesEndFailsItWithItsRecordsSentence) {
    NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    // Each table an issue save writes to, with the start of the sentence the log must hold when
    // that table refuses its row.
    const std::pair<const char*, const char*> cases[] = {
        {"DEFECTS", "Unable to save defect record because "},
        {"DEFECTEVTS", "Unable to save a defect event record because "},
        {"CSTDEVTVAL", "Unable to save a custom value for an event because "},
        {"CUSTMVAL", "Unable to save a custom value because "},
        {"REPORTBY", "Unable to save a reported by record because "},
        {"SCCFILE", "Unable to save an SCC file record because "},
        {"DEFLOG", "Unable to save a defect history record because "},
        {"ATTACHMT", "Unable to save a file attachment record because "},
    };
    for (const auto& [table, firstPart] : cases) {
        SCOPED_TRACE(table);
        // NOT VALID makes PostgreSQL skip the rows already there but still check new ones. Record
        // ids are not negative, so the next row written to this table is refused, while the other
        // tables accept theirs.
        ASSERT_TRUE(project.Pg().Exec(std::string("ALTER TABLE ") + table +
                                      " ADD CONSTRAINT refused CHECK (IDRECORD < 0) NOT VALID"));
        std::unique_ptr<CDefect> issue = MakeNewIssue();
        nb_log_test::LogCapture log;
        EXPECT_EQ(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
        const std::vector<std::string> lines = log.Lines();
        // Two lines are needed because the table logs its own error first and the record's
        // sentence follows as the last line.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(lines.back().starts_with(std::string("2 ") + firstPart)) << lines.back();
        EXPECT_NE(lines.back().find("violates check constraint \"refused\""), std::string::npos)
            << lines.back();
        EXPECT_TRUE(lines[lines.size() - 2].starts_with(std::string("2 Table ") + table +
                                                        " encountered error: "))
            << lines[lines.size() - 2];
        // Parentheses matter here: they make eight zeros, where braces would make a vector of the
        // two numbers 8 and 0.
        EXPECT_EQ(StoredRows(project, db), (std::vector<int32_t>(8, 0)));
        // Must go before the next round, or this table would go on refusing rows and the next case
        // would fail for the wrong table.
        ASSERT_TRUE(
            project.Pg().Exec(std::string("ALTER TABLE ") + table + " DROP CONSTRAINT refused"));
    }
    // The same database object has been through eight failed saves by now. One that succeeds with
    // the usual counts shows that no pending rows or errors were carried over.
    std::unique_ptr<CDefect> issue = MakeNewIssue();
    EXPECT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
    EXPECT_EQ(StoredRows(project, db), (std::vector<int32_t>{1, 5, 1, 2, 2, 2, 2, 2}));
}

// What a read gave of each issue and everything that hangs off it, in order.
std::string DumpIssues(const CDefectList& list) {
    // Turning a read into text lets two lists be compared with one equality check, and a failure
    // prints the difference. Record ids are included, so a child given to the wrong issue or in
    // another order changes the text.
    std::string text;
    const auto values = [&](const CCustomValueList& values) {
        for (ArrayIndexT v = 1; v <= values.GetCount(); ++v) {
            // A value of field 305 appears as " v305=event value". The same helper serves events
            // and issues, since both keep their values in the same kind of list.
            text += " v" + std::to_string(values.GetValueAt(v)->GetFieldId()) + "=" +
                    values.GetValueAt(v)->GetValue().GetText();
        }
    };
    const auto attachments = [&](const CFileAttachmentList& list) {
        for (int32_t a = 1; a <= list.GetEntryCount(); ++a) {
            text += std::string(" a:") + list.GetAt(a)->GetFileName().GetText();
        }
    };
    // These lists count from 1, so the loops run up to and including the count.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CDefect* issue = list.GetDefectAt(i);
        text += "issue " + std::to_string(issue->GetRecordID()) + "\n";
        for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
            CDefectEvent* event = issue->GetEvent(e);
            text += " event " + std::to_string(event->GetRecordID()) + " " +
                    event->GetNotes().GetText();
            values(event->GetCustomValueList());
            attachments(event->GetFileAttachments());
            text += "\n";
        }
        text += " values";
        values(*issue->GetCustomValueList());
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            text += "\n report " + std::to_string(issue->GetReportedByRecord(r)->GetRecordID());
            attachments(issue->GetReportedByRecord(r)->GetFileAttachments());
        }
        for (int32_t f = 1; f <= issue->GetSCCFileCount(); ++f) {
            text += std::string("\n file ") + issue->GetSCCFile(f)->GetFileName().GetText();
        }
        for (int32_t h = 1; h <= issue->GetHistoryEventCount(); ++h) {
            text += std::string("\n history ") + issue->GetHistoryEvent(h)->GetText().GetText();
        }
        text += "\n";
    }
    return text;
}

// A whole project is read a child table at a time; it must give what the
// issue-by-issue read of a range gives: rows of several issues interleaved
// in the files, rows marked deleted and rows whose parent is gone.
TEST(DefectRecordsNativeTest, AWholeReadGivesWhatTheIssueByIssueReadGives) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> first = MakeNewIssue();
    std::unique_ptr<CDefect> second = MakeNewIssue();
    std::unique_ptr<CDefect> third = MakeNewIssue();
    // Saved one after the other, so the rows of the three issues follow each other in each child
    // table.
    for (CDefect* issue : {first.get(), second.get(), third.get()}) {
        ASSERT_NE(db.SaveDefectRecord(issue, true, nullptr, 25), -1);
    }
    // The first issue's later rows lie behind the others' in the files.
    first->GetEvent(2)->SetDeleted(true);
    first->AddEvent(nb_defect_test::MakeEvent(-1, 1, 1, CHVDate(2026, 3, 8), 0, -1, 0), true,
                    nullptr);
    first->GetCustomValueList()->SetValue(306, "late value");
    first->GetReportedByRecord(1)->SetDeleted(true);
    ASSERT_NE(db.SaveDefectRecord(first.get(), true, nullptr, 25), -1);
    // Removes an issue after its neighbours were saved, so both reads have to pass over its rows.
    ASSERT_TRUE(db.DeleteDefectRecord(third->GetRecordID(), nullptr));
    // A value whose issue never was.
    CCustomValue orphan;
    // Uses a field id that occurs in real values but parent 999, so only the absent issue can keep
    // it out of the result.
    orphan.SetFieldId(305);
    orphan.SetValue("orphan");
    int32_t written = -1;
    ASSERT_TRUE(db.m_CustomFieldValueTblMgr.WriteRecordToDatabase(&orphan, written, 999));

    CDefectList whole;
    ASSERT_TRUE(db.ReadAllDefectsIntoDefectList(&whole, nullptr));
    CDefectList byIssue;
    // The range is wide enough for all issues saved here, so the two reads cover the same issues
    // by different paths.
    ASSERT_TRUE(db.ReadDefectsInIdRange(&byIssue, nullptr, CIssueIdRange{1, 1000}));
    ASSERT_EQ(whole.GetCount(), 2u);
    EXPECT_EQ(DumpIssues(whole), DumpIssues(byIssue));
    // Equal texts alone would also result if both reads made the same mistake, so one value that
    // must be there and one that must not be are looked for by name.
    EXPECT_NE(DumpIssues(whole).find("late value"), std::string::npos);
    EXPECT_EQ(DumpIssues(whole).find("orphan"), std::string::npos);
    db.CloseAllTables();
    db.Uninitialize(false);
}

TEST(DefectRecordsNoConnectionTest, AnUninitializedDatabaseRefusesEveryOperation) {
    // No project is opened on it, so there is no connection to be had and each operation has to
    // stop with a failure result and its own sentence in the log.
    TestDatabase db;
    std::unique_ptr<CDefect> issue = MakeNewIssue();
    CDefectList list;
    nb_log_test::LogCapture log;
    EXPECT_EQ(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
    EXPECT_FALSE(db.ReadAllDefectsIntoDefectList(&list, nullptr));
    const std::vector<std::string> lines = log.Lines();
    const char* pool = "because unable to get a connection from the connection pool.";
    EXPECT_TRUE(HasLine(lines, std::string("2 Unable to save defect record ") + pool));
    EXPECT_TRUE(HasLine(
        lines, std::string("2 Unable to read the list of defects from the project ") + pool));
    // A failed save must not leave the issue looking stored, or a later save would take it for an
    // existing record.
    EXPECT_TRUE(issue->IsNew());
}

// A child saves with flushing on and is killed the moment the save
// answers; the issue must be there whole when the project opens again.
TEST(DefectRecordsNativeTest, AnIssueSavedBeforeAKillIsThereWholeAfterReopening) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    // The pipe carries the record id from child to parent, and its arrival tells the parent that
    // the save has returned.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(fds[0]);
        TestDatabase db;
        std::unique_ptr<CDefect> issue = MakeNewIssue();
        // Stays -1 if opening or saving fails. It is sent even then, so the parent gets an answer
        // and does not wait for one that never comes.
        int32_t id = -1;
        if (project.Open(db)) {
            id = db.SaveDefectRecord(issue.get(), true, nullptr, 25);
        }
        (void)!write(fds[1], &id, sizeof id);
        // The child must not run on into the test framework or close its tables. pause() returns
        // after a handled signal, hence the loop; only the kill ends it.
        for (;;) {
            pause();
        }
    }
    // With the parent's copy of the write end closed, read() returns 0 if the child dies before it
    // answers, instead of blocking for ever.
    close(fds[1]);
    int32_t savedId = -1;
    ASSERT_EQ(read(fds[0], &savedId, sizeof savedId), static_cast<ssize_t>(sizeof savedId));
    // SIGKILL cannot be caught, so no destructor or table close runs in the child and the files
    // stay just as the save left them.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the process is really gone, so that its open files and locks are released before
    // the tables are opened again.
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_NE(savedId, -1);

    // The killed session's tables open only after the repair from its log.
    TestDatabase db;
    // Both outcomes are allowed: if the tables open at once, no repair is needed. Otherwise the
    // half-opened database is closed first, the files are repaired from the log, and the same
    // object then opens the project, which must now succeed.
    if (!project.Open(db)) {
        db.CloseAllTables();
        db.Uninitialize(true);
        const std::string log = project.Dir() + "Log/NBLAST.LOG";
        ASSERT_TRUE(FixHalvornDatabase(project.Dir().c_str(), log.c_str()));
        ASSERT_TRUE(OpenProject(project, db));
    }
    CDefectList list;
    ASSERT_TRUE(db.ReadAllDefectsIntoDefectList(&list, nullptr));
    ASSERT_EQ(list.GetCount(), 1u);
    const CDefect& read = *list.GetDefectAt(1);
    // The issue must have the id the child reported, and each kind of child must have its full
    // count, so a save that reached the disk only in part fails here.
    EXPECT_EQ(read.GetRecordID(), savedId);
    EXPECT_EQ(read.GetEventCount(), 5);
    EXPECT_EQ(read.GetReportedByCount(), 2);
    EXPECT_EQ(read.GetSCCFileCount(), 2);
    EXPECT_EQ(read.GetHistoryEventCount(), 2);
    EXPECT_EQ(read.GetCustomValues().GetCount(), 2u);
}

// Runs the tests written with TEST_P once per back end; without an instantiation their bodies
// would not run at all. The tests written with TEST do not depend on it.
NB_BOTH_BACK_ENDS(DefectRecordsTest);

}  // namespace
}  // namespace nb_defect_records_test
