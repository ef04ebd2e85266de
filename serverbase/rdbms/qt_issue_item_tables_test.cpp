/*
 * Runs the relational tables for audit events, hyperlinks, reported-by entries, source files and
 * attachments against a PostgreSQL schema. Rows go in through the table classes and are then
 * checked twice: as plain SQL text, which shows what the columns hold, and through the tables' own
 * seeks and reads, which shows what comes back. The tests share a fixture that holds the database
 * and opens tables for a chosen project; a second fixture adds an attachment folder on disk, since
 * archives move between files and ATTARCHIVE. A table has to be initialized, given its project and
 * opened before use, and the current-row calls need a successful seek first.
 */
#include "serverbase/rdbms/qt_issue_item_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "serverbase/rdbms/qt_table_test_support.h"
#include "serverbase/tables/storage_paths.h"
#include "tests/support/temp_folder.h"

namespace qt_issue_item_test {

// Month, minutes and seconds are fixed, so a stored value can be written out by hand: When(2, 0)
// is expected in the column as 2024-03-02 00:05:06.
CHVDateTime When(int16_t day, int16_t hour) {
    CHVDateTime when;
    when.SetDateTime(2024, 3, day, hour, 5, 6);
    return when;
}

// GoogleTest builds a new fixture object for every test, so a test starts with its own m_db and
// may count rows from zero. Tables opened in a test body are locals and go before m_db does, which
// matters because they work through its manager.
class QtIssueItemTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_db.Ok()) << m_db.Error(); }
    // The project is set before the table is opened, and two tables opened with different projects
    // can work on the same database side by side. An ASSERT in here returns from this helper only;
    // the test body carries on after it with the failure recorded.
    template <class Table>
    void Open(Table& table, int32_t projectId = 1) {
        ASSERT_TRUE(table.Initialize(&m_db.Manager()));
        table.SetProjectID(projectId);
        ASSERT_TRUE(table.OpenTable(false));
    }
    // Goes round the table classes, so it shows raw column values. The expected texts rely on its
    // format: columns joined by a bar, rows by a newline, booleans as t or f, and NULL as nothing,
    // as in "99|" for a missing date.
    std::string Query(const std::string& sql) { return m_db.Pg().Query(sql); }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
};

// Most fields are left unset on purpose, to pin what the row holds for them: NULL for the date,
// Unknown for the login name and a single blank for the changes.
TEST_F(QtIssueItemTablesTest, AnAuditRecordIsStoredAsTheRelationalRowsNameIt) {
    CQtDbTblAuditLog table;
    Open(table);
    CAuditEvent event;
    // Longer than the column takes: of the 80 characters, 65 are expected in the row.
    event.SetFullName(std::string(80, 'f').c_str());
    // Negative values land in the column as unsigned 32-bit numbers, so -1 is stored as
    // 4294967295, and the read below has to turn that back into -1.
    event.SetEntityType(-1);
    event.SetEntityId(42);
    event.SetModType("edit");
    int32_t id = -1;
    ASSERT_TRUE(table.WriteRecordToDatabase(&event, id, 0)) << table.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, datetime IS NULL, loginname, length(fullname), entitytype, "
                    "manreason, changes = ' ', modtype FROM AUDITLOG"),
              "1|t|Unknown|65|4294967295||t|edit");

    // The seek reports two things: its return value says whether the lookup ran, found whether
    // there is a row. Both must hold before ReadCurrentRecord has a row to read.
    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    ASSERT_TRUE(found);
    CAuditEvent read;
    ASSERT_TRUE(table.ReadCurrentRecord(&read));
    EXPECT_STREQ(read.GetLoginName().GetText(), "Unknown");
    EXPECT_EQ(read.GetEntityType(), -1);
    EXPECT_EQ(read.GetEntityId(), 42);
    EXPECT_STREQ(read.GetChanges().GetText(), "");
    EXPECT_FALSE(read.GetDateTime().IsSet());
}

// The general write path must fail for a link and leave no row, because both
// InsertRecordInDatabase overrides return false; AddHyperlinkRecord is then the way in.
TEST_F(QtIssueItemTablesTest, AHyperlinkRowIsMadeOnlyWithItsKeyAndKeepsItsTail) {
    CQtDbTblHyperlink table;
    Open(table, 7);
    CDefectHyperlink link;
    link.SetUserId(5);
    link.SetDefectId(9);
    link.SetCreated(When(1, 10));
    int32_t refused = 0;
    EXPECT_FALSE(table.WriteRecordToDatabase(&link, refused, 0));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM HYPRLNK"), "0");

    CNBString key;
    ASSERT_TRUE(table.AddHyperlinkRecord(link, 7, key)) << table.GetLastErrorText().GetText();
    // The refused write took an id of its own.
    const std::string id = std::to_string(link.GetRecordID());
    // Guards the substr below, whose start would wrap round for a key shorter than the tail. Being
    // strictly longer also means the row holds less than the caller was given.
    ASSERT_GT(key.GetLength(), kHyperlinkKeyTailLength);
    const std::string whole(key.GetText());
    const std::string tail = whole.substr(whole.size() - kHyperlinkKeyTailLength);
    EXPECT_EQ(Query("SELECT PROJECTID, IDRECORD, UserID, DefectID, Other, DTLastLogn IS NULL "
                    "FROM HYPRLNK"),
              "7|" + id + "|5|9|" + tail + "|t");
    // The link that was just added accepts the whole key, not just the stored part.
    EXPECT_TRUE(link.MatchesToken(key.GetText()));

    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(link.GetRecordID(), found));
    CDefectHyperlink read;
    ASSERT_TRUE(found && table.ReadCurrentRecord(&read));
    // An object filled from the row knows only the tail, yet it must still match the full key;
    // otherwise a link could not be checked after being loaded again.
    EXPECT_TRUE(read.MatchesToken(key.GetText()));
    CNBString stored;
    CNBString expected;
    ASSERT_TRUE(read.GetCreated().GetStorageText(stored) && When(1, 10).GetStorageText(expected));
    EXPECT_STREQ(stored.GetText(), expected.GetText());
}

// Several values sit on an edge: the finder is -1, and the 70-character contact is expected to be
// cut to 63. Description, steps and other hardware stay unset, which the storage test expects as
// one blank in the row.
void FillReport(CReportedByRecord& report, int16_t order, const char* version) {
    report.SetFoundByID(-1);
    report.SetOrderNumber(order);
    report.SetVersionFound(version);
    report.SetContact(std::string(70, 'c').c_str());
    report.SetReproducedID(3);
    report.SetDateFound(When(2, 0));
}

TEST_F(QtIssueItemTablesTest, ReportedByEntriesAreStoredPerIssueAndProject) {
    CQtDbTblReportedBy table;
    Open(table);
    // An owner id of -1 is refused and must leave nothing behind; the other writes in this test
    // use real issue ids.
    CReportedByRecord refused;
    FillReport(refused, 1, "1.0");
    int32_t id = 0;
    EXPECT_FALSE(table.WriteRecordToDatabase(&refused, id, -1));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM REPORTBY"), "0");

    // Issue 10 gets its second entry before its first, so the order checked after the bulk read
    // cannot come from the order of insertion. The 40-character version is expected to be cut to
    // 32.
    for (const auto& [issue, order] :
         std::vector<std::pair<int32_t, int16_t>>{{10, 2}, {10, 1}, {11, 1}}) {
        CReportedByRecord report;
        FillReport(report, order, std::string(40, 'v').c_str());
        ASSERT_TRUE(table.WriteRecordToDatabase(&report, id, issue))
            << table.GetLastErrorText().GetText();
    }
    // Project 2 also has an entry for issue 10. If a seek or bulk read forgot the project, the
    // counts of 2 below would become 3.
    CQtDbTblReportedBy other;
    Open(other, 2);
    CReportedByRecord elsewhere;
    FillReport(elsewhere, 1, "2.0");
    ASSERT_TRUE(other.WriteRecordToDatabase(&elsewhere, id, 10));
    EXPECT_EQ(
        Query("SELECT idFoundBy, length(VersnFound), length(Contact), Descrptn = ' ', "
              "ReproSteps = ' ', OtherHwSw = ' ', dateFound FROM REPORTBY WHERE PROJECTID = 1 "
              "ORDER BY IDRECORD LIMIT 1"),
        "4294967295|32|63|t|t|t|2024-03-02 00:05:06");

    // The parent seek walks one issue's entries of the table's project.
    bool found = false;
    ASSERT_TRUE(table.SeekByParentID(10, found));
    int32_t seen = 0;
    // Running out of rows is not an error: the last call returns true and clears found, which ends
    // the loop.
    while (found) {
        ++seen;
        ASSERT_TRUE(table.SeekToNextByParentID(10, found));
    }
    EXPECT_EQ(seen, 2);

    CDefect first;
    first.SetRecordID(10);
    // Issue 12 has no rows and must stay empty, while the row of issue 11 has no issue in the list
    // and is dropped. So of project 1's three rows, two arrive.
    CDefect second;
    second.SetRecordID(12);
    CDefectList issues;
    // The issues live on the stack, so the list must not delete them.
    issues.SetOwnsItems(false);
    issues.AppendItem(reinterpret_cast<ListValue>(&first));
    issues.AppendItem(reinterpret_cast<ListValue>(&second));
    CReportedByRecordList reports;
    ASSERT_TRUE(table.ReadAllReportedByIntoDefects(issues, reports));
    ASSERT_EQ(first.GetReportedByCount(), 2);
    EXPECT_EQ(first.GetReportedByRecord(1)->GetOrderNumber(), 1);
    EXPECT_EQ(first.GetReportedByRecord(2)->GetOrderNumber(), 2);
    // The next free order has to lie above the highest one read, here 2, or a new entry would
    // share a number with an old one.
    EXPECT_GE(first.GetNextReportedByOrder(), 3);
    EXPECT_STREQ(first.GetReportedByRecord(1)->GetDescription().GetText(), "");
    EXPECT_EQ(first.GetReportedByRecord(1)->GetFoundByID(), -1);
    EXPECT_EQ(second.GetReportedByCount(), 0);
    // The issues own what the collection lists.
    EXPECT_EQ(reports.GetEntryCount(), 2);
    // Empties the collection while the issues are still alive, so that its own end does not touch
    // entries that belong to them.
    reports.RemoveItems(reports.GetCount(), 1);
}

TEST_F(QtIssueItemTablesTest, ReportedByGettersAndSettersWorkOnTheCurrentRow) {
    CQtDbTblReportedBy table;
    Open(table);
    // Without a current row the text getter leaves the caller's string as it was, the id getters
    // give -1 and a setter returns false.
    CNBString version("kept");
    EXPECT_STREQ(table.GetStrVersionFound(version), "kept");
    EXPECT_EQ(table.GetFoundByID(), -1);
    EXPECT_EQ(table.GetReproducedID(), -1);
    EXPECT_FALSE(table.SetFoundByID(4));

    CReportedByRecord report;
    FillReport(report, 1, "1.0");
    // Replaces the -1 from FillReport, which could not be told apart from the answer for no
    // current row.
    report.SetFoundByID(8);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&report, id, 10));
    bool found = false;
    ASSERT_TRUE(table.SeekByRecordID(id, found) && found);
    EXPECT_STREQ(table.GetStrVersionFound(version), "1.0");
    EXPECT_EQ(table.GetFoundByID(), 8);
    EXPECT_EQ(table.GetReproducedID(), 3);

    // The column may be any SQL expression, such as a length or a comparison, which lets one loop
    // check texts as well as numbers. The lambdas capture nothing, so they convert to the plain
    // function pointer.
    struct Case {
        const char* name;
        bool (*set)(CQtDbTblReportedBy&);
        const char* column;
        const char* stored;
    };
    // Setters differ from a full write: the 40-character version is kept whole instead of cut to
    // 32, and an empty description stays empty instead of becoming a blank. Ids of -1 turn into
    // 4294967295, while the order number keeps its sign.
    const Case cases[] = {
        {"issue", [](CQtDbTblReportedBy& t) { return t.SetDefectRecID(-1); }, "idDefRec",
         "4294967295"},
        {"order", [](CQtDbTblReportedBy& t) { return t.SetShowOrder(-3); }, "OrderNum", "-3"},
        {"description", [](CQtDbTblReportedBy& t) { return t.SetStrDescription(""); },
         "Descrptn = ''", "t"},
        {"version",
         [](CQtDbTblReportedBy& t) { return t.SetStrVersionFound(std::string(40, 'w').c_str()); },
         "length(VersnFound)", "40"},
        {"found by", [](CQtDbTblReportedBy& t) { return t.SetFoundByID(6); }, "idFoundBy", "6"},
        {"reproduced", [](CQtDbTblReportedBy& t) { return t.SetReproducedID(-1); }, "idReprod",
         "4294967295"},
    };
    // The table holds one row, so the query needs no condition. The changes pile up on that row
    // from case to case.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.set(table)) << c.name;
        EXPECT_EQ(Query(std::string("SELECT ") + c.column + " FROM REPORTBY"), c.stored) << c.name;
    }
    // The setters leave the cursor on its row.
    EXPECT_EQ(table.GetRecordID(), id);
}

TEST_F(QtIssueItemTablesTest, SourceFilesGoToTheirIssuesWithoutTheBlanksAround) {
    CQtDbTblSCCFile table;
    Open(table);
    SCCFileRecord file;
    file.SetFileName("main.c");
    file.SetRevisionFixed("1.4");
    file.SetDateFixed(When(3, 9));
    int32_t id = 0;
    EXPECT_FALSE(table.WriteRecordToDatabase(&file, id, -1));
    ASSERT_TRUE(table.WriteRecordToDatabase(&file, id, 10)) << table.GetLastErrorText().GetText();
    // Issue 99 is not in the list read below, so this file reaches no issue, but the row stays in
    // the table and is part of the copy. Its unset date is stored as NULL.
    SCCFileRecord orphan;
    ASSERT_TRUE(table.WriteRecordToDatabase(&orphan, id, 99));
    ASSERT_TRUE(m_db.Pg().Exec("UPDATE SCCFILE SET FileName = '  main.c' WHERE IDRECORD = 1"));
    EXPECT_EQ(Query("SELECT idDefRec, dateFixed FROM SCCFILE ORDER BY IDRECORD"),
              "10|2024-03-03 09:05:06\n99|");

    CDefect issue;
    issue.SetRecordID(10);
    CDefectList issues;
    issues.SetOwnsItems(false);
    issues.AppendItem(reinterpret_cast<ListValue>(&issue));
    ASSERT_TRUE(table.ReadAllSCCFilesIntoDefects(issues));
    ASSERT_EQ(issue.GetSCCFileCount(), 1);
    EXPECT_STREQ(issue.GetSCCFile(1)->GetFileName().GetText(), "main.c");
    EXPECT_STREQ(issue.GetSCCFile(1)->GetRevisionFixed().GetText(), "1.4");

    // A copy keeps ids and parents.
    CItemWithDBRecordIdAndParentIdList rows;
    ASSERT_TRUE(table.ReadAllRecordsIntoList(rows));
    ASSERT_EQ(rows.GetCount(), 2);
    CQtDbTblSCCFile copy;
    Open(copy, 3);
    // Has to be set before the list is written, so that the rows keep their ids instead of getting
    // new ones. The same ids can stand in project 1 and project 3 at once, as the rows are told
    // apart by project too.
    copy.SetInsertWithGivenID(true);
    ASSERT_TRUE(copy.WriteAllRecordsFromList(rows)) << copy.GetLastErrorText().GetText();
    EXPECT_EQ(Query("SELECT IDRECORD, idDefRec FROM SCCFILE WHERE PROJECTID = 3 ORDER BY 1"),
              "2|10\n3|99");
}

class QtAttachmentTableTest : public QtIssueItemTablesTest {
protected:
    // The base set-up comes first because Open needs its database. The folder is made under a
    // temporary project root, the same root that the tests pass to the archive moves.
    void SetUp() override {
        QtIssueItemTablesTest::SetUp();
        Open(m_table);
        BuildAttachmentDirectoryPath(m_folder, m_project.Root().c_str());
        ASSERT_TRUE(MakeFolder(m_folder.GetText(), true));
    }
    // Writes the row only: no file is created and no archive data stored, whatever inDatabase and
    // size say. The checks use EXPECT because an ASSERT cannot stand in a function that returns a
    // value.
    int32_t Write(const char* archive, int32_t owner, int32_t ownerKind, bool inDatabase = false,
                  uint32_t size = 3) {
        CFileAttachment attachment;
        attachment.SetLocalPath("/home/me/report.txt");
        attachment.SetArchiveFile(archive);
        attachment.SetFileSize(size);
        attachment.SetMacType(-1);
        attachment.SetInDatabase(inDatabase);
        int32_t id = -1;
        EXPECT_TRUE(m_table.WriteRecordToDatabase(&attachment, id, owner, ownerKind))
            << m_table.GetLastErrorText().GetText();
        return id;
    }
    // Joins the two without a separator, so m_folder has to end in one.
    std::string ArchivePath(const char* name) { return std::string(m_folder.GetText()) + name; }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call looks for it.
    void WriteArchiveFile(const char* name, const std::string& bytes) {
        std::ofstream(ArchivePath(name), std::ios::binary) << bytes;
    }

    NBTempFolder m_project;
    CNBString m_folder;
    // As a member of the derived fixture it is destroyed before m_db in the base, whose manager it
    // was initialized with.
    CQtDbTblFileAttachment m_table;
};

// Owner ids alone do not name an owner: two rows carry id 3, one for a reported-by entry and one
// of kind 1234. The bulk read must match the kind as well, so the entry gets one attachment. The
// row for owner 99 finds nobody.
TEST_F(QtAttachmentTableTest, AttachmentsGoBackToTheirOwnersByKind) {
    Write("00000007.dat", 3, kAttachmentOwnerReportedBy);
    Write(std::string(30, '1').c_str(), 4, kAttachmentOwnerEvent);
    Write("00000003.dat", 99, kAttachmentOwnerReportedBy);
    Write("00000012.dat", 3, 1234);
    // From the local path just the last part, report.txt, is kept as the file name, and the
    // archive name of 30 characters is cut to 24.
    EXPECT_EQ(
        Query("SELECT EntityRID, EntityType, AttType, FileName, MacType, length(ArchvFile), "
              "AttachInDB FROM ATTACHMT WHERE IDRECORD <= 2 ORDER BY IDRECORD"),
        "3|1684431732|1|report.txt|4294967295|12|0\n4|1684371060|1|report.txt|4294967295|24|0");

    CReportedByRecordList reports;
    auto report = std::make_unique<CReportedByRecord>();
    report->SetRecordID(3);
    CReportedByRecord* owner = report.get();
    reports.Append(std::move(report));
    CDefectEventLoadList events;
    auto* event = new CDefectEvent();
    event->SetRecordID(4);
    events.AddEvent(event);
    ASSERT_TRUE(m_table.ReadAllFileAttachmentsIntoLists(reports, events));
    ASSERT_EQ(owner->GetFileAttachments().GetEntryCount(), 1);
    EXPECT_STREQ(owner->GetFileAttachments().GetAt(1)->GetArchiveFile().GetText(), "00000007.dat");
    EXPECT_EQ(owner->GetFileAttachments().GetAt(1)->GetMacType(), -1);
    EXPECT_EQ(event->GetFileAttachmentCount(), 1);
    // Every row counts, the dropped ones too; the 24 ones read as far more.
    EXPECT_EQ(m_table.GetHighestArchiveFileNumber(), -1);
    // The event list does not own its events, so the test frees this one itself.
    delete event;

    // The parent seek finds rows of both kinds; the caller tells them apart.
    bool found = false;
    ASSERT_TRUE(m_table.SeekByParentID(3, found) && found);
    EXPECT_EQ(m_table.GetEntityType(), kAttachmentOwnerReportedBy);
    ASSERT_TRUE(m_table.SeekToNextByParentID(3, found) && found);
    EXPECT_EQ(m_table.GetEntityType(), 1234);
}

// The record read back carries the id of its row, which makes the second write an update rather
// than an insert. It must fail, log a message and leave the old archive name in place.
TEST_F(QtAttachmentTableTest, AStoredAttachmentIsNeverUpdatedInPlace) {
    nb_log_test::LogCapture log;
    const int32_t id = Write("00000001.dat", 3, kAttachmentOwnerReportedBy);
    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(id, found) && found);
    CFileAttachment read;
    ASSERT_TRUE(m_table.ReadCurrentRecord(&read));
    read.SetArchiveFile("00000002.dat");
    int32_t out = 0;
    EXPECT_FALSE(m_table.WriteRecordToDatabase(&read, out, 3, kAttachmentOwnerReportedBy));
    const std::vector<std::string> lines = log.Lines();
    // Looks for the text anywhere in a line, so whatever the log puts around it does not matter.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.find(
                                          "An unexpected update to the file attachments "
                                          "table was encountered.") != std::string::npos;
                           }),
              lines.end());
    EXPECT_EQ(Query("SELECT ArchvFile FROM ATTACHMT"), "00000001.dat");
    // Deleting by id or by parent is refused even for a row that exists, as the overrides just
    // return false; a row goes through DeleteCurrentRecordFromDatabase.
    EXPECT_FALSE(m_table.DeleteRecordFromDatabase(id));
    EXPECT_FALSE(m_table.DeleteAllRecordsForParentID("EntityRID", 3));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ATTACHMT"), "1");
}

TEST_F(QtAttachmentTableTest, ASharedArchiveInTheDatabaseLivesUntilItsLastRowGoes) {
    const int32_t first = Write("00000005.dat", 3, kAttachmentOwnerReportedBy);
    const int32_t second = Write("00000005.dat", 4, kAttachmentOwnerReportedBy);
    // The explicit length of 4 keeps the zero byte and what follows it. The hex text 610062ff
    // below proves that neither the zero nor the 0xff is lost on the way.
    const std::string bytes("a\0b\xff", 4);
    // The second move finds the archive already stored and adds no data, but still marks its row:
    // one archive, two rows with AttachInDB set.
    for (const int32_t id : {first, second}) {
        EXPECT_EQ(m_table.ConvertArchiveFileToDatabase(
                      id, m_project.Root().c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                      4, true),
                  kArchiveMoveDone);
    }
    EXPECT_EQ(Query("SELECT COUNT(*), string_agg(encode(FileData, 'hex'), ',') FROM ATTARCHIVE"),
              "1|610062ff");
    EXPECT_EQ(Query("SELECT SUM(AttachInDB) FROM ATTACHMT"), "2");
    std::vector<uint8_t> read;
    ASSERT_TRUE(m_table.GetArchiveDataAsByteArray(second, read));
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);

    bool found = false;
    ASSERT_TRUE(m_table.SeekByRecordID(first, found) && found);
    // The cursor is on the first row, so naming the second is refused. The id must agree with the
    // current row before anything is deleted.
    EXPECT_FALSE(m_table.DeleteCurrentRecordFromDatabase(second));
    EXPECT_STREQ(m_table.GetLastErrorText().GetText(),
                 "deleting current file attachment record failed because an invalid record id "
                 "was specified.");
    // The second row still uses the archive, so the data stays; it goes along with that row
    // further down.
    ASSERT_TRUE(m_table.DeleteCurrentRecordFromDatabase(first));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ATTARCHIVE"), "1");
    ASSERT_TRUE(m_table.SeekByRecordID(second, found) && found);
    ASSERT_TRUE(m_table.DeleteCurrentRecordFromDatabase(second));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ATTARCHIVE"), "0");
}

TEST_F(QtAttachmentTableTest, ArchivesMoveIntoTheDatabaseAndBackOut) {
    const int32_t small = Write("00000001.dat", 3, kAttachmentOwnerReportedBy, false, 5);
    // One byte over the limit of 1 MB used below (1024 * 1024 = 1048576). The file written for it
    // has five bytes, so it is the size in the row that decides, not the size on disk.
    const int32_t large = Write("00000002.dat", 3, kAttachmentOwnerReportedBy, false, 1048577);
    // No file is written for this row. The mass move must skip it and still return true, leaving
    // its flag at 0.
    const int32_t missing = Write("00000003.dat", 3, kAttachmentOwnerReportedBy, false, 5);
    WriteArchiveFile("00000001.dat", "hello");
    WriteArchiveFile("00000002.dat", "large");

    ASSERT_TRUE(m_table.ConvertAllFileAttachments(true, 1, m_project.Root().c_str()));
    EXPECT_EQ(Query("SELECT IDRECORD, AttachInDB FROM ATTACHMT ORDER BY 1"),
              std::to_string(small) + "|1\n" + std::to_string(large) + "|0\n" +
                  std::to_string(missing) + "|0");
    // A moved archive leaves the folder, while the one over the limit stays where it was.
    EXPECT_FALSE(CheckPathAccess(ArchivePath("00000001.dat").c_str(), 'e'));
    EXPECT_TRUE(CheckPathAccess(ArchivePath("00000002.dat").c_str(), 'e'));

    CNBString temporary;
    ASSERT_TRUE(m_table.GetFileAttachmentTempFileFromDatabase("00000001.dat", temporary));
    std::ifstream copy(temporary.GetText(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "hello");
    // The temporary file belongs to the caller, so the test removes it.
    DeletePath(temporary.GetText());
    // Names are bound and matched exactly.
    EXPECT_FALSE(m_table.GetFileAttachmentTempFileFromDatabase("%", temporary));
    EXPECT_FALSE(m_table.GetFileAttachmentTempFileFromDatabase("x' OR '1'='1", temporary));

    // The way back writes the file again, clears the flag and empties the archive table, so the
    // data is held in one place at a time.
    ASSERT_TRUE(m_table.ConvertAllFileAttachments(false, 1, m_project.Root().c_str()));
    EXPECT_EQ(Query("SELECT SUM(AttachInDB) FROM ATTACHMT"), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ATTARCHIVE"), "0");
    std::ifstream back(ArchivePath("00000001.dat"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "hello");
}

// The rows themselves are written with these names; it is the move that refuses them, with the
// same code as for a missing record. A leading dot or a backslash is enough for that, even without
// a slash.
TEST_F(QtAttachmentTableTest, AnArchiveNameWithAFolderPartReachesNoPath) {
    nb_log_test::LogCapture log;
    for (const char* name : {"../escape.dat", "sub/x.dat", ".hidden", "a\\b"}) {
        const int32_t id = Write(name, 3, kAttachmentOwnerReportedBy);
        EXPECT_EQ(m_table.ConvertArchiveFileToDatabase(id, m_project.Root().c_str()),
                  kArchiveMoveNoRecord)
            << name;
    }
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ATTARCHIVE"), "0");
}

TEST_F(QtAttachmentTableTest, ArchiveFileCountsCoverTheProjectsRowsOnly) {
    const int32_t first = Write("00000009.dat", 3, kAttachmentOwnerReportedBy);
    // Same archive name, but with its data marked as in the database, so the two rows fall under
    // different counts.
    Write("00000009.dat", 4, kAttachmentOwnerEvent, true);
    CQtDbTblFileAttachment other;
    Open(other, 2);
    EXPECT_EQ(other.CountOfAttachmentsUsingArchiveFile("00000009.dat"), 0);
    // Two rows name the archive, yet the answer is 1: this call says whether there is one, not how
    // many.
    EXPECT_EQ(m_table.CountOfAttachmentsUsingArchiveFile("00000009.dat"), 1);
    // An underscore would stand for any one character in a LIKE pattern; 0 shows that the name is
    // compared exactly.
    EXPECT_EQ(m_table.CountOfAttachmentsUsingArchiveFile("0000000_.dat"), 0);
    // The only other row keeps its data in the database, so the file count gives 0 and the data
    // count 1. Mixing them up would make a file look shared when no other row needs it.
    EXPECT_EQ(m_table.CountOfOtherAttachmentsUsingArchiveFile("00000009.dat", first), 0);
    EXPECT_EQ(m_table.CountOfOtherAttachmentsUsingArchiveData("00000009.dat", first), 1);
    CNBString name;
    EXPECT_EQ(m_table.CountOfOtherAttachmentsUsingArchiveFile(first, name), 0);
    EXPECT_STREQ(name.GetText(), "00000009.dat");
    // No record has id 77. The answer is -1 rather than 0, so a caller can tell a failed lookup
    // from an archive nobody else uses.
    EXPECT_EQ(m_table.CountOfOtherAttachmentsUsingArchiveFile(77, name), -1);
}

}  // namespace qt_issue_item_test
