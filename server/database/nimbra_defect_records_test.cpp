/*
 * Checks that an issue and its child records, spread over seven tables, are saved, updated and
 * deleted as one unit. The tests build issues with MakeNewIssue, save them with SaveDefectRecord,
 * which answers the record id or -1, and compare row counts, log lines and the objects in memory.
 * Several then close the database and read the project through a new object, so that nothing held
 * in memory can hide a missing row. The expected counts derive from the rows of one fixture issue,
 * {1, 5, 1, 2, 2, 2, 2}, so a change to that fixture changes numbers throughout. The last test
 * saves in a forked process and kills it, to show that a save which has answered survives.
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
#include "server/codebase/cb_issue_item_tables.h"
#include "server/database/connection_holder.h"
#include "server/database/defect_records_test_support.h"
#include "server/database/nimbra_database.h"
#include "server/database/nimbra_test_support.h"

namespace nb_defect_records_test {
namespace {

using nb_nimbra_test::NBNativeProject;

// Brings the table managers into public reach, so tests can count rows, write to a table directly
// or swap a table for a failing one.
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

    // Live rows per issue table, in save order.
    std::vector<int32_t> LiveRows() {
        // The order is issue, events, event values, custom field values, reports, source files,
        // history. Attachment and audit rows are not among them, so tests that care count those
        // separately.
        return {m_DefectTblMgr.GetUndeletedRecordCount(),
                m_DefectEventTblMgr.GetUndeletedRecordCount(),
                m_CustomEventValueTblMgr.GetUndeletedRecordCount(),
                m_CustomFieldValueTblMgr.GetUndeletedRecordCount(),
                m_ReportedByTblMgr.GetUndeletedRecordCount(),
                m_SCCFileTblMgr.GetUndeletedRecordCount(),
                m_DefectLogTblMgr.GetUndeletedRecordCount()};
    }
};

// An SCCFILE whose writes fail.
class FailingSCCFileTable : public CCbDbTblSCCFile {
public:
    using CCbDbTblSCCFile::WriteRecordToDatabase;
    // Fails the way a refused write does: no id, a false answer, and an error text that must turn
    // up after "because" in the log line of the save.
    bool WriteRecordToDatabase(CItemWithDBRecordId*, int32_t& recordId, int32_t) override {
        recordId = -1;
        SetLastError("The disk refused the row.");
        return false;
    }
};

using nb_defect_records_test_support::kTemporaryKey;
using nb_defect_records_test_support::MakeNewIssue;

// Matches whole lines and ignores any others, for tests where more than the expected line may be
// logged.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Opens the project's tables on a fresh database object.
::testing::AssertionResult OpenProject(const NBNativeProject& project, TestDatabase& db) {
    // The result carries its message into ASSERT_TRUE and also works in a plain condition, as
    // ReadBack uses it.
    if (!project.Open(db)) {
        return ::testing::AssertionFailure() << "the project did not open";
    }
    return ::testing::AssertionSuccess();
}

// Every issue of the project as a new database object reads it.
std::unique_ptr<CDefectList> ReadBack(const NBNativeProject& project) {
    // A new object shares no state with the one that saved, so what it finds comes from the
    // project's files. Callers close their own database before they call this.
    TestDatabase db;
    auto list = std::make_unique<CDefectList>();
    if (!OpenProject(project, db) || !db.ReadAllDefectsIntoDefectList(list.get(), nullptr)) {
        // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
        // and the list is handed back as it is. Callers therefore check the count before they
        // touch an entry.
        ADD_FAILURE() << "the project could not be read";
    }
    db.CloseAllTables();
    db.Uninitialize(false);
    return list;
}

TEST(DefectRecordsTest, ASavedIssueReadsBackWholeWithItsResponsesUnderTheStoredAssignment) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    int32_t recordId = -1;
    {
        // Confined to a block, so the saving database is closed and destroyed before the project
        // is read again.
        TestDatabase db;
        ASSERT_TRUE(OpenProject(project, db));
        std::unique_ptr<CDefect> issue = MakeNewIssue();
        recordId = db.SaveDefectRecord(issue.get(), true, nullptr, 25);
        ASSERT_NE(recordId, -1);
        EXPECT_EQ(issue->GetRecordID(), recordId);
        EXPECT_EQ(db.LiveRows(), (std::vector<int32_t>{1, 5, 1, 2, 2, 2, 2}));
        // The responses name the assignment's record id, not its temporary key.
        const int32_t assignmentId = issue->GetEvent(1)->GetRecordID();
        // Needed for the two checks that follow: if all three ids had stayed at -1 they would
        // still be equal.
        EXPECT_NE(assignmentId, -1);
        // The assignment is event 1 and the responses are 2 and 3. Its row has to be written
        // before theirs, because its record id does not exist until then.
        EXPECT_EQ(issue->GetEvent(2)->GetMultiUserParent(), assignmentId);
        EXPECT_EQ(issue->GetEvent(3)->GetMultiUserParent(), assignmentId);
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
    // Taken from the event as read, so the links are checked among stored records and not against
    // ids remembered from the save.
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

// The number a new issue is stored with, and the counter afterwards.
TEST(DefectRecordsTest, ANewIssueTakesTheCounterKeepsAnImportedNumberOrGetsNone) {
    struct Case {
        const char* name;
        bool assign;
        int32_t counter;  // set before the save
        int16_t addLocation;
        int32_t number;  // carried by the issue
        int32_t storedNumber;
        int32_t counterAfter;
    };
    // In the first case the issue takes 40 and the counter moves to 41. At 2147483647, the largest
    // 32-bit value, the counter cannot move on, so the issue gets 0 and the counter stays. An
    // imported 57 is kept: it lifts a counter of 10 to 58, so that 57 is not handed out again, but
    // leaves one of 90 alone. An issue added by window without assignment loses the number it
    // carried and gets 0.
    const Case cases[] = {
        {"from the counter", true, 40, kDefectAddedByWindow, 0, 40, 41},
        {"counter at its end", true, 2147483647, kDefectAddedByWindow, 0, 0, 2147483647},
        {"XML import keeps", false, 10, kDefectAddedByXmlImport, 57, 57, 58},
        {"text import below the counter", false, 90, kDefectAddedByTextImport, 57, 57, 90},
        {"window without assign", false, 10, kDefectAddedByWindow, 57, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case, so no counter or issue carries over from the case before.
        NBNativeProject project;
        ASSERT_TRUE(project.Ok());
        TestDatabase db;
        ASSERT_TRUE(OpenProject(project, db));
        // Set before the save, which is where the number is drawn.
        ASSERT_TRUE(db.m_DefectTblMgr.SetNextDefectNum(c.counter, false));
        std::unique_ptr<CDefect> issue = MakeNewIssue();
        issue->SetCreationMethod(c.addLocation);
        issue->SetDefectNum(c.number);
        ASSERT_NE(db.SaveDefectRecord(issue.get(), c.assign, nullptr, 25), -1);
        EXPECT_EQ(issue->GetDefectNum(), c.storedNumber);
        EXPECT_EQ(db.m_DefectTblMgr.GetNextDefectNum(), c.counterAfter);
        db.CloseAllTables();
        db.Uninitialize(false);
        std::unique_ptr<CDefectList> list = ReadBack(project);
        ASSERT_EQ(list->GetCount(), 1u);
        // The check above looks at the object in memory, this one at the stored row. The two must
        // agree.
        EXPECT_EQ(list->GetDefectAt(1)->GetDefectNum(), c.storedNumber);
    }
}

TEST(DefectRecordsTest, ASecondSaveUpdatesInPlaceAndDropsOnlyRecordsMarkedDeleted) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> issue = MakeNewIssue();
    ASSERT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);
    // Remembered so the check after the second save can tell an update in place from a delete
    // followed by an insert.
    const int32_t keptReport = issue->GetReportedByRecord(1)->GetRecordID();

    // A stored history entry changed in memory, a new one, a custom value
    // out of the list, the second report and the second file deleted, the
    // comment event deleted.
    issue->GetHistoryEvent(1)->SetText("rewritten");
    auto entry = std::make_unique<CDefectHistoryEvent>();
    entry->SetText("added later");
    entry->SetUserId(2);
    issue->AddHistoryEvent(std::move(entry));
    // The value leaves its list at once, whereas the records below are marked and stay in theirs
    // until the save. With nothing marked deleted, the save leaves its row where it is.
    issue->GetCustomValueList()->RemoveValue(301);
    issue->GetReportedByRecord(2)->SetDeleted(true);
    issue->GetSCCFile(2)->SetDeleted(true);
    issue->GetEvent(4)->SetDeleted(true);
    issue->SetSummary("Crash on second save");
    // Expected change in rows: events 5 to 4, event values 1 to 0, reports and source files 2 to 1
    // each, history 2 to 3. Custom field values stay at 2 although the list in memory holds one
    // fewer.
    ASSERT_NE(db.SaveDefectRecord(issue.get(), true, nullptr, 25), -1);

    // After a successful save the marked records are gone from memory as well, so the lists agree
    // with the tables again.
    EXPECT_EQ(issue->GetReportedByCount(), 1);
    EXPECT_EQ(issue->GetReportedByRecord(1)->GetRecordID(), keptReport);
    EXPECT_EQ(issue->GetSCCFileCount(), 1);
    EXPECT_EQ(issue->GetEventCount(), 4);
    // The removed custom value keeps its row; the comment's value goes
    // with its event.
    EXPECT_EQ(db.LiveRows(), (std::vector<int32_t>{1, 4, 0, 2, 1, 1, 3}));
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
    // The first entry still reads "Imported" and not "rewritten": a save adds new history entries
    // and does not update stored ones, which keeps the history a record of what was written at the
    // time.
    EXPECT_EQ(texts, (std::vector<std::string>{"Imported", "Renumbered", "added later"}));
}

// The second report's archive file, which its deletion would remove.
constexpr const char* kSecondArchive = "00000002.dat";

TEST(DefectRecordsTest, AFailingSourceFileWriteLeavesNoneOfTheSavesRowsAndKeepsTheArchive) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    // The file has to exist before the save that fails, or its survival would prove nothing.
    std::ofstream(project.Path("Attach/") + kSecondArchive) << "archive";
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> stored = MakeNewIssue();
    stored->GetReportedByRecord(2)->GetFileAttachment(1)->SetArchiveFile(kSecondArchive);
    ASSERT_NE(db.SaveDefectRecord(stored.get(), true, nullptr, 25), -1);
    // The baseline for both cases. Each failed save must bring the tables back to exactly these
    // counts.
    const std::vector<int32_t> rowsBefore = db.LiveRows();
    ASSERT_EQ(db.m_FileAttachmentTblMgr.GetUndeletedRecordCount(), 2);

    // Swapped in after the first save, which had to succeed. The new table object has to be
    // initialized and opened before it can be used in a save.
    db.m_SCCFileTblMgr.SetTableObject(std::make_unique<FailingSCCFileTable>(), 1, false);
    ASSERT_TRUE(db.m_SCCFileTblMgr.Initialize(&db.GetConnectionManager()));
    ASSERT_TRUE(db.m_SCCFileTblMgr.OpenTable(false));
    struct Case {
        const char* name;
        std::function<CDefect*()> change;
    };
    std::unique_ptr<CDefect> fresh = MakeNewIssue();
    // The changes are functions so that each is made when its turn comes in the loop. The stored
    // issue is untouched while the new one is tried.
    const Case cases[] = {
        {"a new issue", [&] { return fresh.get(); }},
        {"a stored issue losing a report and gaining an event",
         [&] {
             stored->SetSummary("changed");
             stored->GetReportedByRecord(2)->SetDeleted(true);
             stored->AddEvent(nb_defect_test::MakeEvent(-1, 1, 1, CHVDate(2026, 3, 8), 0, -1, 0),
                              true, nullptr);
             return stored.get();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDefect* issue = c.change();
        nb_log_test::LogCapture log;
        // Source files are sixth of the seven tables in save order, so issue, event and report
        // rows have already been written when this write fails. All of them have to be undone, not
        // just the failing one.
        EXPECT_EQ(db.SaveDefectRecord(issue, true, nullptr, 25), -1);
        // The failing write's sentence ends what the save logs.
        const std::vector<std::string> lines = log.Lines();
        // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
        // was logged.
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().starts_with(
            "2 Unable to save an SCC file record because The disk refused the row."))
            << lines.back();
        EXPECT_EQ(db.LiveRows(), rowsBefore);
        EXPECT_EQ(db.m_FileAttachmentTblMgr.GetUndeletedRecordCount(), 2);
        // The report marked deleted owns this archive. Its row is back after the failure, so its
        // file must not have been removed along the way.
        EXPECT_TRUE(std::filesystem::exists(project.Path("Attach/") + kSecondArchive));
    }
    db.CloseAllTables();
    db.Uninitialize(false);
    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    // The changed summary and the deleted report live on in memory alone. The project still holds
    // the issue as first saved, and the new issue of the other case is not in it.
    EXPECT_STREQ(list->GetDefectAt(1)->GetSummary().GetText(), "Crash on save");
    EXPECT_EQ(list->GetDefectAt(1)->GetReportedByCount(), 2);
}

TEST(DefectRecordsTest, DeletingAnIssueRemovesItsRowsAndLeavesTheAuditTrail) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    TestDatabase db;
    ASSERT_TRUE(OpenProject(project, db));
    std::unique_ptr<CDefect> doomed = MakeNewIssue();
    // A second issue with the same shape shows that the delete goes by record id: exactly one
    // fixture's worth of rows must be left.
    std::unique_ptr<CDefect> kept = MakeNewIssue();
    const int32_t doomedId = db.SaveDefectRecord(doomed.get(), true, nullptr, 25);
    ASSERT_NE(doomedId, -1);
    ASSERT_NE(db.SaveDefectRecord(kept.get(), true, nullptr, 25), -1);
    CAuditEvent audit;
    int32_t auditId = -1;
    {
        // A direct write to a table manager needs a connection held by the caller, and this block
        // gives it back before the delete below.
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder));
        ASSERT_TRUE(db.m_AuditLogTblMgr.WriteRecordToDatabase(&audit, auditId, 0));
    }

    EXPECT_TRUE(db.DeleteDefectRecord(doomedId, nullptr));
    EXPECT_EQ(db.LiveRows(), (std::vector<int32_t>{1, 5, 1, 2, 2, 2, 2}));
    // The reports' attachment rows go with them.
    EXPECT_EQ(db.m_FileAttachmentTblMgr.GetUndeletedRecordCount(), 2);
    EXPECT_EQ(db.m_AuditLogTblMgr.GetUndeletedRecordCount(), 1);
    {
        nb_log_test::LogCapture log;
        // An invalid id is refused with a single log line and never reaches the tables.
        EXPECT_FALSE(db.DeleteDefectRecord(-1, nullptr));
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"2 Unable to delete defect record because record ID is "
                                            "invalid."}));
    }
    db.CloseAllTables();
    db.Uninitialize(false);
    std::unique_ptr<CDefectList> list = ReadBack(project);
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetDefectAt(1)->GetRecordID(), kept->GetRecordID());
}

TEST(DefectRecordsTest, HistoryDeletesTakeEntriesUpToTheDayAndRefuseABadId) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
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
    // issue, the 10th and 11th for the other. The delete by issue takes two and leaves 3, the
    // delete for all issues takes the other issue's two and leaves 1, and the call without a day
    // takes the last.
    const CHVDate day(2026, 2, 11);
    EXPECT_TRUE(db.DeleteDefectHistoryRecordByDefectID(recordId, &day));
    EXPECT_EQ(db.m_DefectLogTblMgr.GetUndeletedRecordCount(), 3);
    EXPECT_TRUE(db.DeleteAllDefectHistory(&day));
    EXPECT_EQ(db.m_DefectLogTblMgr.GetUndeletedRecordCount(), 1);
    EXPECT_TRUE(db.DeleteAllDefectHistory());
    EXPECT_EQ(db.m_DefectLogTblMgr.GetUndeletedRecordCount(), 0);

    nb_log_test::LogCapture log;
    EXPECT_FALSE(db.DeleteDefectHistoryRecordByDefectID(-1));
    CDefectList filled;
    // release() is needed because AddItem is given a plain pointer and the unique_ptr must not
    // delete the issue as well.
    filled.AddItem(MakeNewIssue().release());
    EXPECT_FALSE(db.ReadAllDefectsIntoDefectList(&filled, nullptr));
    // The refused read leaves the list as it was, with neither the old entry dropped nor stored
    // ones added.
    EXPECT_EQ(filled.GetCount(), 1u);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "2 Unable to delete defect log events because record ID is invalid.",
                  "2 Unable to read the list of defects from the project because the specified "
                  "list is not empty."}));
}

TEST(DefectRecordsTest, AnUninitializedDatabaseRefusesEveryOperation) {
    // Nothing is opened on this object, so it has no connection to give and each operation has to
    // stop before it reaches a table.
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
    // A failed save must leave the issue marked as new, or the next attempt would try to update a
    // row that does not exist.
    EXPECT_TRUE(issue->IsNew());
}

// A child saves with flushing on and is killed the moment the save
// answers; the issue must be there whole when the project opens again.
TEST(DefectRecordsTest, AnIssueSavedBeforeAKillIsThereWholeAfterReopening) {
    NBNativeProject project;
    ASSERT_TRUE(project.Ok());
    // Carries the record id from the child to the parent, and its arrival also tells the parent
    // that the save has answered.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Forked before either side opens the database, so no open table or connection is shared
    // between the two processes.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(fds[0]);
        TestDatabase db;
        std::unique_ptr<CDefect> issue = MakeNewIssue();
        // Stays at -1 if the project does not open. It is sent all the same, so the parent is not
        // left waiting and fails on the value.
        int32_t id = -1;
        if (project.Open(db)) {
            id = db.SaveDefectRecord(issue.get(), true, nullptr, 25);
        }
        (void)!write(fds[1], &id, sizeof id);
        // The child stays here until it is killed. Leaving the block would run the destructors and
        // could close the tables in good order, which is what this test has to prevent.
        for (;;) {
            pause();
        }
    }
    // As long as the parent holds its own copy of the write end, a child that died early would not
    // end the read below, and the test would hang.
    close(fds[1]);
    int32_t savedId = -1;
    // Blocks until the child has written, so the kill cannot come before the save has answered.
    ASSERT_EQ(read(fds[0], &savedId, sizeof savedId), static_cast<ssize_t>(sizeof savedId));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, with its files closed by the system, before the same
    // project is opened again.
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_NE(savedId, -1);

    // The killed session's tables open only after the repair from its log.
    TestDatabase db;
    if (!project.Open(db)) {
        // The failed open may have left some tables open, so they are closed before the repair
        // works on the files. The same object is then used for the second attempt.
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
    EXPECT_EQ(read.GetRecordID(), savedId);
    // The counts of the fixture issue again: no child record may be missing from an issue whose
    // save had answered.
    EXPECT_EQ(read.GetEventCount(), 5);
    EXPECT_EQ(read.GetReportedByCount(), 2);
    EXPECT_EQ(read.GetSCCFileCount(), 2);
    EXPECT_EQ(read.GetHistoryEventCount(), 2);
    EXPECT_EQ(read.GetCustomValues().GetCount(), 2u);
}

}  // namespace
}  // namespace nb_defect_records_test
