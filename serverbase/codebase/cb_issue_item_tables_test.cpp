/*
 * Writes records through the native issue item tables and checks them in three ways: read back as
 * records, compared column by column, and as raw bytes in the table file. The Full and Fill
 * helpers supply records with nearly every member set, and the templates run the same steps over
 * several table types. Further tests cover seeks by parent, archive file use, changes to the
 * current row, link keys on reused ids, and copying an open audit trail. Tests that read the files
 * themselves flush the table first.
 */
#include "serverbase/codebase/cb_issue_item_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "serverbase/codebase/cb_table_test_support.h"

namespace nb_issue_item_tables_test {
namespace {

using namespace nb_cbtable_test;
using nb_table_test::GetLe;

// The project the tables are created for.
constexpr int32_t kProject = 1;

TEST(CbIssueItemTablesLayoutTest, TablesAreCreatedWithTheirTranscribedLayouts) {
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblFileAttachment>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblReportedBy>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblSCCFile>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblHyperlink>();
    nb_cbtable_test::ExpectGoldenLayout<CCbDbTblAuditLog>();
}

TEST(CbIssueItemTablesLayoutTest, MemberListsMatchTheirDescriptions) {
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblFileAttachment>("ATTACHMT");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblReportedBy>("REPORTBY");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblSCCFile>("SCCFILE");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblHyperlink>("HYPRLNK");
    nb_cbtable_test::ExpectColumnsMatchDescription<CCbDbTblAuditLog>("AUDITLOG");
}

// The wire form of each record: what two equal records share.
void WireOf(const CFileAttachment& r, CNBReqBuffer& b) {
    r.WriteMembersToReqBuffer(b);
}
void WireOf(const CReportedByRecord& r, CNBReqBuffer& b) {
    r.WriteAllMembersToReqBuffer(b);
}
void WireOf(const SCCFileRecord& r, CNBReqBuffer& b) {
    r.WriteMembersToReqBuffer(b);
}
void WireOf(const CDefectHyperlink& r, CNBReqBuffer& b) {
    r.WriteMembersToReqBuffer(b);
}
void WireOf(const CAuditEvent& r, CNBReqBuffer& b) {
    r.WriteMembersToReqBuffer(b);
    b.WriteNBString(r.GetAutoReason());  // stored, though never sent
}

CFileAttachment FullAttachment() {
    CFileAttachment a;
    a.SetType(CFileAttachment::kTypePlain);
    a.SetCompressed(true);
    a.SetFileName("crash.log");
    // The row stores both codes as decimal text: 0x54455854 becomes 1413830740 and 0x74747874
    // becomes 1953790068, the numbers the whole-row check below expects.
    a.SetMacType(0x54455854);  // 'TEXT'
    a.SetMacCreator(0x74747874);
    a.SetDateCreated(Stamp(14, 8, 0, 1));
    a.SetDateModified(Stamp(15, 13, 45, 30));
    a.SetFileSize(3221225472u);  // 3 GiB: past int32
    a.SetArchiveFile("00000042.dat");
    return a;
}

// Fills a record the caller owns, so it can be passed as the setter to ExpectStoredColumns and can
// also dirty a record before a read.
void FillReport(CReportedByRecord& r) {
    r.SetOrderNumber(3);
    r.SetFoundByID(12);
    r.SetContact("ann@example.com");
    r.SetDateFound(CHVDate(2026, 12, 14));
    r.SetVersionFound("7.0.1");
    r.SetDescription("Crashes on save.\r\nEvery time.");
    r.SetReproducedID(4);
    r.SetStepsToReproduce("1. Open\r\n2. Save");
    r.SetOtherHwSw("Debian 12");
    r.SetConfigType(CReportedByRecord::kConfigStandard);
    r.SetConfigID(9);
}

CDefectHyperlink FullLink() {
    CDefectHyperlink l;
    l.SetUserId(5);
    l.SetDefectId(77);
    l.SetTimesUsed(3);
    l.SetCreated(Stamp(1, 9, 0, 0));
    l.SetLastLogon(Stamp(15, 13, 45, 30));
    // Exactly ten characters, as many as a row keeps of a key.
    l.SetKeyTail("Ab3-_xYz09");
    return l;
}

CAuditEvent FullAuditEvent() {
    CAuditEvent e;
    e.SetDateTime(Stamp(15, 13, 45, 30));
    e.SetLoginName("ann");
    e.SetFullName("Ann Lee");
    e.SetEntityType(1684431732);
    e.SetEntityId(42);
    e.SetEntityIdentification("Issue 42");
    e.SetAutoReason("workflow");
    e.SetManualReason("customer asked");
    e.SetModSource("client");
    e.SetModType("modify");
    e.SetChanges(std::string(5000, 'c').c_str());  // past any C column
    e.SetHash("3f9a");
    return e;
}

// Writes the record under a new id with the context values, reads the row
// back into a fresh record and compares both wire forms.
template <class Table>
void ExpectRoundTrip(typename Table::Record& record, int32_t context1, int32_t context2) {
    // Names the table in failure messages, since the same steps run for five of them.
    SCOPED_TRACE(Table::kDesc.tableName);
    NativeDatabase db;
    Table table;
    CreateIn(db, table, kProject);
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, context1, context2))
        << table.GetLastErrorText().GetText();
    // The written record takes the id of its row, so that both sides stand for the same stored
    // record when compared.
    record.SetRecordID(id);
    ASSERT_TRUE(table.Flush());
    bool found = false;
    // Finds the row again by its id, so the read does not rest on where the write left the table.
    ASSERT_TRUE(table.SeekByRecordID(id, found));
    ASSERT_TRUE(found);
    typename Table::Record back;
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    CNBReqBuffer expected;
    CNBReqBuffer got;
    WireOf(record, expected);
    WireOf(back, got);
    EXPECT_TRUE(got.IsEqual(expected));
}

TEST(CbIssueItemTablesRowTest, EveryTableReadsBackWhatItWrote) {
    CFileAttachment attachment = FullAttachment();
    // The context values are the owner's id and, for an attachment, the owner's kind. Links and
    // audit events have no owner and pass 0.
    ExpectRoundTrip<CCbDbTblFileAttachment>(attachment, 7, kAttachmentOwnerEvent);
    CReportedByRecord report;
    FillReport(report);
    ExpectRoundTrip<CCbDbTblReportedBy>(report, 7, 0);
    SCCFileRecord file;
    file.SetFileName("src/save.cpp");
    file.SetRevisionFixed("1.4, 1.5");
    file.SetDateFixed(Stamp(15, 13, 45, 30));
    ExpectRoundTrip<CCbDbTblSCCFile>(file, 7, 0);
    CDefectHyperlink link = FullLink();
    ExpectRoundTrip<CCbDbTblHyperlink>(link, 0, 0);
    CAuditEvent event = FullAuditEvent();
    ExpectRoundTrip<CCbDbTblAuditLog>(event, 0, 0);
}

TEST(CbIssueItemTablesRowTest, AnAttachmentRowHoldsItsOwnerAndNeverClaimsTheDatabase) {
    NativeDatabase db;
    CCbDbTblFileAttachment table;
    CreateIn(db, table, kProject);
    CFileAttachment a = FullAttachment();
    // The record claims its file is in the database, yet the stored row must end in "N".
    a.SetInDatabase(true);
    // An unset date has to be stored as eight blanks, which the whole-row check looks for.
    a.SetDateCreated(CHVDateTime());
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&a, id, 9, kAttachmentOwnerReportedBy));
    // Only the form with the owner's kind writes a row.
    CFileAttachment other = FullAttachment();
    // This form reaches the override that returns false, and the single row expected below shows
    // that nothing was stored for it.
    EXPECT_FALSE(table.WriteRecordToDatabase(&other, id, 9));
    // The raw file is read next, so the row must be on disk and the table closed.
    table.Flush();
    table.CloseTable();
    const std::vector<std::string> rows = StoredRecords(db.Path("ATTACHMT.NBT"));
    ASSERT_EQ(rows.size(), 1u);
    // The leading blank marks a row that is not deleted. Then come project 1, record 1, owner 9
    // and the owner's kind, each right-aligned in 10 characters, then the type and the name padded
    // to 200. The closing "Y" is the compressed flag and "N" the in-database flag.
    EXPECT_EQ(rows[0], " " + Right("1", 10) + Right("1", 10) + Right("9", 10) +
                           Right("1684431732", 10) + "2" + Pad("crash.log", 200) +
                           Right("1413830740", 10) + Right("1953790068", 10) + std::string(8, ' ') +
                           kStampBytes + Right("3221225472", 10) + Pad("00000042.dat", 24) + "Y" +
                           "N");
}

// Every column holds a value of its own, so one written into another
// column's place shows. The attachment row is checked whole above.
TEST(CbIssueItemTablesRowTest, EveryColumnIsStoredInItsOwnPlace) {
    constexpr int32_t kOtherProject = 30;  // not the first record id
    const StoredTable inProject{.projectId = kOtherProject};
    // Fixed columns are compared with their padding, while the long texts such as Descrptn have
    // none. The trailing 7 is the owner passed to the write and comes back in idDefRec. A date
    // without a time is stored as a stamp at midnight.
    ExpectStoredColumns<CCbDbTblReportedBy>(
        {{FillReport,
          {{"ProjectID", Right(kOtherProject, 10)},
           {"idRecord", Right(1, 10)},
           {"idDefRec", Right(7, 10)},
           {"idFoundBy", Right(12, 10)},
           {"dateFound", StampBytes(14, 0, 0, 0)},
           {"OrderNum", Right(3, 5)},
           {"VersnFound", Pad("7.0.1", 32)},
           {"Descrptn", "Crashes on save.\r\nEvery time."},
           {"idReprod", Right(4, 10)},
           {"ReproSteps", "1. Open\r\n2. Save"},
           {"TstConType", Right(CReportedByRecord::kConfigStandard, 5)},
           {"idConfig", Right(9, 10)},
           {"OtherHwSw", "Debian 12"},
           {"Contact", Pad("ann@example.com", 63)}},
          7}},
        inProject);
    ExpectStoredColumns<CCbDbTblSCCFile>({{[](SCCFileRecord& file) {
                                               file.SetFileName("src/save.cpp");
                                               file.SetRevisionFixed("1.4, 1.5");
                                               file.SetDateFixed(Stamp());
                                           },
                                           {{"ProjectID", Right(kOtherProject, 10)},
                                            {"idRecord", Right(1, 10)},
                                            {"idDefRec", Right(7, 10)},
                                            {"FileName", Pad("src/save.cpp", 255)},
                                            {"FixedRev", Pad("1.4, 1.5", 255)},
                                            {"dateFixed", kStampBytes}},
                                           7}},
                                         inProject);
    // No owner is passed, because the issue number is a member of the link itself. The column
    // named Other holds the key's tail.
    ExpectStoredColumns<CCbDbTblHyperlink>({{[](CDefectHyperlink& link) { link = FullLink(); },
                                             {{"ProjectID", Right(kOtherProject, 10)},
                                              {"idRecord", Right(1, 10)},
                                              {"DTCreated", StampBytes(1, 9, 0, 0)},
                                              {"UserID", Right(5, 10)},
                                              {"DefectID", Right(77, 10)},
                                              {"NmTimesUsd", Right(3, 10)},
                                              {"DTLastLogn", kStampBytes},
                                              {"Other", "Ab3-_xYz09"}}}},
                                           inProject);
    // The reason that is not sent over the wire is still stored, and the 5000 characters of
    // changes come back uncut.
    ExpectStoredColumns<CCbDbTblAuditLog>({{[](CAuditEvent& event) { event = FullAuditEvent(); },
                                            {{"ProjectID", Right(kOtherProject, 10)},
                                             {"idRecord", Right(1, 10)},
                                             {"datetime", kStampBytes},
                                             {"loginname", Pad("ann", 89)},
                                             {"fullname", Pad("Ann Lee", 65)},
                                             {"entitytype", Right(1684431732, 10)},
                                             {"entityid", Right(42, 10)},
                                             {"entityiden", Pad("Issue 42", 255)},
                                             {"autoreason", Pad("workflow", 255)},
                                             {"manreason", Pad("customer asked", 255)},
                                             {"modsource", Pad("client", 255)},
                                             {"modtype", Pad("modify", 255)},
                                             {"changes", std::string(5000, 'c')},
                                             {"hash", Pad("3f9a", 255)}}}},
                                          inProject);
}

// A date read keeps what the target held where the row has none.
TEST(CbIssueItemTablesRowTest, AReportWithoutADateReadsAsUnsetWhateverTheRecordHeld) {
    NativeDatabase db;
    CCbDbTblReportedBy table;
    CreateIn(db, table, kProject);
    CReportedByRecord undated;
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&undated, id, 7));
    CReportedByRecord back;
    // The target starts with a date set, so an unset date afterwards can come only from the read.
    FillReport(back);
    ASSERT_TRUE(back.GetDateFound().IsSet());
    ASSERT_TRUE(table.ReadCurrentRecord(&back));
    EXPECT_FALSE(back.GetDateFound().IsSet());
}

// Just the standard kind keeps the id in the column. The own kind and the unset kind 0 both read
// as kOwnConfigId, although the row holds 55.
TEST(CbIssueItemTablesRowTest, AReportOfTheUsersOwnConfigurationReadsItsStandInId) {
    const struct {
        int16_t kind;
        int32_t storedId;
        int32_t readId;
    } cases[] = {
        {CReportedByRecord::kConfigOwn, 55, CReportedByRecord::kOwnConfigId},
        {CReportedByRecord::kConfigStandard, 55, 55},
        {0, 55, CReportedByRecord::kOwnConfigId},
    };
    NativeDatabase db;
    CCbDbTblReportedBy table;
    CreateIn(db, table, kProject);
    CReportedByRecord report;
    FillReport(report);
    // Longer than the column's 63 characters, to check the cut in the same pass.
    report.SetContact(std::string(100, 'x').c_str());
    int32_t id = 0;
    ASSERT_TRUE(table.WriteRecordToDatabase(&report, id, 7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Sets the two columns directly on the current row, so each case tests the read with
        // exactly this pair, whatever the write would have stored.
        ASSERT_TRUE(table.Column(CReportedByDesc::TstConType).AssignLong(c.kind));
        ASSERT_TRUE(table.Column(CReportedByDesc::idConfig).AssignLong(c.storedId));
        CReportedByRecord back;
        ASSERT_TRUE(table.ReadCurrentRecord(&back));
        EXPECT_EQ(back.GetConfigType(), c.kind);
        EXPECT_EQ(back.GetConfigID(), c.readId);
        // 100 characters went in and 63 come back.
        EXPECT_EQ(back.GetContact().GetLength(), 63);  // cut to the column
    }
}

// A value of each row the parent seeks find for the parent, in tag order.
template <class Table, class Value>
std::vector<int32_t> ParentRows(Table& table, int32_t parent, Value value) {
    // Collects one value per row, taken while the table stands on that row, before the next seek
    // moves it. The loop ends both on an error and when no row is left, so ok is checked
    // afterwards to tell the two apart.
    std::vector<int32_t> values;
    bool found = false;
    bool ok = table.SeekByParentID(parent, found);
    while (ok && found) {
        values.push_back(value());
        ok = table.SeekToNextByParentID(parent, found);
    }
    EXPECT_TRUE(ok) << table.GetLastErrorText().GetText();
    return values;
}

// The three child tables, each with rows 1 to 5 under parents 7, 8, 7, 7
// and 7, the first and the last deleted.
template <class Table>
void ExpectParentSeekSkipsDeletedRows(typename Table::Record& record) {
    SCOPED_TRACE(Table::kDesc.tableName);
    NativeDatabase db;
    Table table;
    CreateIn(db, table, kProject);
    for (int32_t parent : {7, 8, 7, 7, 7}) {
        // The same record object is written five times; -1 asks for a new id each time, giving
        // rows 1 to 5.
        record.SetRecordID(-1);
        int32_t id = 0;
        // The owner's kind matters to attachments alone, but the template passes it for each
        // table.
        ASSERT_TRUE(table.WriteRecordToDatabase(&record, id, parent, kAttachmentOwnerEvent))
            << table.GetLastErrorText().GetText();
    }
    // Rows 1 and 5 are the first and last of parent 7's rows, so both the opening seek and the
    // step to the next row must pass over a deleted one.
    ASSERT_TRUE(table.DeleteRecordFromDatabase(1));
    ASSERT_TRUE(table.DeleteRecordFromDatabase(5));

    const auto id = [&] { return table.GetRecordID(); };
    // Parent 7 had rows 1, 3, 4 and 5; without the two deleted ones 3 and 4 are left.
    EXPECT_EQ(ParentRows(table, 7, id), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(ParentRows(table, 8, id), (std::vector<int32_t>{2}));
    // A parent without rows is an ordinary empty result, not an error.
    EXPECT_EQ(ParentRows(table, 9, id), (std::vector<int32_t>{}));
}

TEST(CbIssueItemTablesSeekTest, ParentSeeksPassOverDeletedRows) {
    CFileAttachment attachment = FullAttachment();
    ExpectParentSeekSkipsDeletedRows<CCbDbTblFileAttachment>(attachment);
    CReportedByRecord report;
    FillReport(report);
    ExpectParentSeekSkipsDeletedRows<CCbDbTblReportedBy>(report);
    SCCFileRecord file;
    file.SetFileName("a.cpp");
    ExpectParentSeekSkipsDeletedRows<CCbDbTblSCCFile>(file);
}

TEST(CbIssueItemTablesSeekTest, AnOwnersAttachmentsOfBothKindsAreFoundTogether) {
    NativeDatabase db;
    CCbDbTblFileAttachment table;
    CreateIn(db, table, kProject);
    for (int32_t kind : {kAttachmentOwnerReportedBy, kAttachmentOwnerEvent}) {
        CFileAttachment a = FullAttachment();
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&a, id, 7, kind));
    }
    // The seek goes by the owner's id alone, so a reported-by entry and an event that share id 7
    // are found together. A caller has to look at the kind to tell their attachments apart.
    EXPECT_EQ(ParentRows(table, 7, [&] { return table.GetEntityType(); }),
              (std::vector<int32_t>{kAttachmentOwnerReportedBy, kAttachmentOwnerEvent}));
}

template <class Table>
void ExpectWriteWithoutParentRefused() {
    SCOPED_TRACE(Table::kDesc.tableName);
    NativeDatabase db;
    Table table;
    CreateIn(db, table, kProject);
    typename Table::Record record;
    int32_t id = 0;
    // A parent of -1 stands for no owner, and the row write must refuse it.
    EXPECT_FALSE(table.WriteRecordToDatabase(&record, id, -1));
    // The id was 0 before the call, so a refused write sets it to -1 itself.
    EXPECT_EQ(id, -1);
    // No half-written row may stay behind after the refusal.
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_STREQ(table.GetLastErrorText().GetText(), "Writing the record values failed");
}

// Entries and source files need their issue; an attachment takes any owner.
TEST(CbIssueItemTablesRowTest, OnlyAttachmentsAreWrittenWithoutAParent) {
    ExpectWriteWithoutParentRefused<CCbDbTblReportedBy>();
    ExpectWriteWithoutParentRefused<CCbDbTblSCCFile>();

    NativeDatabase db;
    CCbDbTblFileAttachment attachments;
    CreateIn(db, attachments, kProject);
    CFileAttachment a;
    int32_t id = 0;
    ASSERT_TRUE(attachments.WriteRecordToDatabase(&a, id, -1, kAttachmentOwnerEvent));
    bool found = false;
    // For attachments -1 is a parent value like any other, and the seek finds it.
    ASSERT_TRUE(attachments.SeekByParentID(-1, found));
    EXPECT_TRUE(found);
}

TEST(CbFileAttachmentTableTest, TheHighestArchiveNumberOnlyGrowsWithTheRowsRead) {
    NativeDatabase db;
    CCbDbTblFileAttachment table;
    CreateIn(db, table, kProject);
    // The largest number comes first, so a later row that lowered the mark would show.
    for (const char* archive : {"00000042.dat", "00000007.dat", "notes.dat"}) {
        CFileAttachment a;
        a.SetArchiveFile(archive);
        int32_t id = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&a, id, 1, kAttachmentOwnerEvent));
    }
    // Writing rows does not raise the mark, so it covers just the rows this table object has read.
    EXPECT_EQ(table.GetHighestArchiveFileNumber(), 0);  // nothing read yet
    // Rows 1 to 3 in id order: 42, then 7 and a name without a number.
    for (int32_t id = 1; id <= 3; ++id) {
        bool found = false;
        ASSERT_TRUE(table.SeekByRecordID(id, found));
        CFileAttachment back;
        // This read is what raises the mark; the seek before it only moves to the row.
        ASSERT_TRUE(table.ReadCurrentRecord(&back));
        EXPECT_EQ(table.GetHighestArchiveFileNumber(), 42) << "after row " << id;
    }

    // The fifth name is exactly the largest int32 and is returned as it is, while the last one is
    // far beyond it and is held at the same value. A letter in front gives 0, since digits count
    // only from the start.
    const struct {
        const char* name;
        int32_t number;
    } names[] = {{"00000042.dat", 42},
                 {"", 0},
                 {"x12", 0},
                 {"12x34", 12},
                 {"2147483647", std::numeric_limits<int32_t>::max()},
                 {"99999999999999999999", std::numeric_limits<int32_t>::max()}};
    for (const auto& n : names) {
        EXPECT_EQ(CCbDbTblFileAttachment::ArchiveNumberOf(n.name), n.number) << n.name;
    }
}

TEST(CbFileAttachmentTableTest, AnArchiveFileCountsAsUsedOnlyByALiveRowNamingItExactly) {
    NativeDatabase db;
    CFileAttachmentTblMgr manager;
    manager.SetTableObject(std::make_unique<CCbDbTblFileAttachment>(), 1, false);
    // The table object exists but is not initialised, so the answer is -1 and cannot be mistaken
    // for an unused file.
    EXPECT_EQ(manager.CountOfAttachmentsUsingArchiveFile("00000001.dat"), -1);  // no table yet
    ASSERT_TRUE(manager.Initialize(&db.Manager()));
    ASSERT_TRUE(manager.CreateTable());
    for (const char* archive : {"00000001.dat", "00000002.dat"}) {
        CFileAttachment a;
        a.SetArchiveFile(archive);
        int32_t id = 0;
        ASSERT_TRUE(manager.WriteRecordToDatabase(&a, id, 1, kAttachmentOwnerEvent));
    }
    // The deleted row still names 00000001.dat, but must no longer count.
    ASSERT_TRUE(manager.DeleteRecordFromDatabase(1));
    const struct {
        const char* name;
        int32_t count;
    } cases[] = {{"00000002.dat", 1}, {"00000001.dat", 0}, {"00000002", 0}, {"00000002.DAT", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(manager.CountOfAttachmentsUsingArchiveFile(c.name), c.count) << c.name;
    }
    bool found = false;
    // The scans above left the table wherever they stopped, so it is put on row 2 before the
    // getters read the current row.
    ASSERT_TRUE(manager.SeekByRecordID(2, found));
    CNBString archive;
    EXPECT_STREQ(manager.GetStrArchivedFileName(archive), "00000002.dat");
    EXPECT_FALSE(manager.GetFileAttachmentInDB());
    EXPECT_EQ(manager.GetEntityType(), kAttachmentOwnerEvent);
}

TEST(CbReportedByTableTest, TheInterfaceWritesTheCurrentRow) {
    NativeDatabase db;
    CReportedByTblMgr manager;
    manager.SetTableObject(std::make_unique<CCbDbTblReportedBy>(), 1, false);
    ASSERT_TRUE(manager.Initialize(&db.Manager()));
    ASSERT_TRUE(manager.CreateTable());
    CReportedByRecord report;
    FillReport(report);
    int32_t id = 0;
    ASSERT_TRUE(manager.WriteRecordToDatabase(&report, id, 7));
    // The write left its new row current, and this and the following setters change that row.
    // Moving it from parent 7 to 8 also has to move it in the parent tag, which the seek below
    // relies on.
    ASSERT_TRUE(manager.SetDefectRecID(8));
    ASSERT_TRUE(manager.SetShowOrder(2));
    ASSERT_TRUE(manager.SetStrDescription("Now with steps."));
    // 40 characters go in and the column keeps 32.
    ASSERT_TRUE(manager.SetStrVersionFound(std::string(40, 'v').c_str()));
    ASSERT_TRUE(manager.SetFoundByID(21));
    ASSERT_TRUE(manager.SetReproducedID(6));
    ASSERT_TRUE(manager.Flush());

    bool found = false;
    ASSERT_TRUE(manager.SeekByParentID(8, found));
    ASSERT_TRUE(found);
    CNBString version;
    EXPECT_EQ(std::string(manager.GetStrVersionFound(version)), std::string(32, 'v'));
    EXPECT_EQ(manager.GetFoundByID(), 21);
    EXPECT_EQ(manager.GetReproducedID(), 6);
    CReportedByRecord back;
    ASSERT_TRUE(manager.ReadCurrentRecord(&back));
    EXPECT_EQ(back.GetOrderNumber(), 2);
    // The long text is replaced whole, with nothing left of the earlier description.
    EXPECT_STREQ(back.GetDescription().GetText(), "Now with steps.");
}

// Gives each link test a fresh database with an empty link table created for kProject.
class CbHyperlinkTableTest : public ::testing::Test {
protected:
    void SetUp() override { CreateIn(m_db, m_table, kProject); }

    // The link stored under id, as read back.
    CDefectHyperlink Stored(int32_t id) {
        bool found = false;
        // EXPECT is used because a function that returns a value cannot contain the fatal ASSERT
        // checks.
        EXPECT_TRUE(m_table.SeekByRecordID(id, found));
        EXPECT_TRUE(found);
        CDefectHyperlink back;
        EXPECT_TRUE(m_table.ReadCurrentRecord(&back));
        return back;
    }

    NativeDatabase m_db;
    CCbDbTblHyperlink m_table;
};

TEST_F(CbHyperlinkTableTest, ARowKeepsOnlyTheLastTenCharactersOfItsKey) {
    CDefectHyperlink link = FullLink();
    // The tail is cleared first, so the one found in the row must come from the key made while
    // adding.
    link.SetKeyTail("");
    CNBString key;
    // The key is made for project 3 although the table was created for project 1, which shows that
    // the argument decides.
    ASSERT_TRUE(m_table.AddHyperlinkRecord(link, 3, key)) << m_table.GetLastErrorText().GetText();
    EXPECT_EQ(link.GetRecordID(), 1);
    ASSERT_GT(key.GetLength(), 10);
    uint32_t project = 0;
    uint32_t hyperlink = 0;
    // The key can be parsed back into its project and link id, here 3 and 1.
    ASSERT_TRUE(ParseHyperlinkKeyText(key.GetText(), project, hyperlink));
    EXPECT_EQ(project, 3u);
    EXPECT_EQ(hyperlink, 1u);

    const CDefectHyperlink back = Stored(1);
    // The row holds just the tail, and that is enough to recognise the whole key.
    EXPECT_TRUE(back.MatchesToken(key.GetText()));
    EXPECT_EQ(back.GetDefectId(), 77);
    m_table.Flush();
    m_table.CloseTable();
    const std::vector<std::string> rows = StoredRecords(m_db.Path("HYPRLNK.NBT"));
    ASSERT_EQ(rows.size(), 1u);
    const std::string whole = key.GetText();
    // The key text starts at 67: one byte for the deletion mark, 20 for the project and record
    // ids, 8 for the creation stamp, 30 for user, issue and use count, and 8 for the last logon.
    EXPECT_EQ(rows[0].substr(67, 10), whole.substr(whole.size() - 10));
    // The front part of the key must appear nowhere in the row.
    EXPECT_EQ(rows[0].find(whole.substr(0, whole.size() - 10)), std::string::npos);
}

TEST_F(CbHyperlinkTableTest, ALinkTakingADeletedLinksIdReplacesThatRowWhole) {
    CDefectHyperlink first = FullLink();
    CNBString firstKey;
    ASSERT_TRUE(m_table.AddHyperlinkRecord(first, 1, firstKey));
    // Lets the next write keep the id its record carries, so the largest possible id can be stored
    // at once.
    m_table.SetInsertWithGivenID(true);
    CDefectHyperlink last = FullLink();
    last.SetRecordID(2147483647);
    int32_t id = 0;
    ASSERT_TRUE(m_table.WriteRecordToDatabase(&last, id, 0));  // ids now wrap
    m_table.SetInsertWithGivenID(false);
    // Deleting row 1 makes id 1 the next free one after the wrap.
    ASSERT_TRUE(m_table.DeleteRecordFromDatabase(1));

    // A link with few members set: the deleted one had been used 3 times and had a last logon, so
    // anything left over from it would show.
    CDefectHyperlink link;
    link.SetUserId(8);
    link.SetDefectId(90);
    CNBString key;
    ASSERT_TRUE(m_table.AddHyperlinkRecord(link, 1, key)) << m_table.GetLastErrorText().GetText();
    EXPECT_EQ(link.GetRecordID(), 1);
    // One row for the largest id and one for id 1, which was written over in place.
    EXPECT_EQ(m_table.RecordCount(), 2);  // no second row with id 1
    const CDefectHyperlink back = Stored(1);
    EXPECT_EQ(back.GetUserId(), 8);
    EXPECT_EQ(back.GetTimesUsed(), 0);  // nothing of the deleted link
    EXPECT_FALSE(back.GetLastLogon().IsSet());
    EXPECT_TRUE(back.MatchesToken(key.GetText()));
    // The deleted link's key must not open the new link that took its id.
    EXPECT_FALSE(back.MatchesToken(firstKey.GetText()));
    EXPECT_EQ(m_table.GetRecordProjectID(), 1);
}

// A hyperlink table whose row writes fail when told to.
class CFailingHyperlinkTable : public CCbDbTblHyperlink {
public:
    // Fails before a column is written or a key is made, so the table sees a row write that went
    // wrong after an id was already taken.
    bool WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) override {
        return !m_bFail && CCbDbTblHyperlink::WriteEachField(record, context1, context2);
    }
    using CCbDbTblHyperlink::WriteEachField;
    bool m_bFail = false;
};

// A deleted link is a revoked credential: a failed add must not bring its
// row back.
TEST(CbHyperlinkFailureTest, AFailedAddLeavesADeletedLinkDeleted) {
    NativeDatabase db;
    CFailingHyperlinkTable table;
    CreateIn(db, table, kProject);
    table.SetInsertWithGivenID(true);
    for (int32_t id : {1, 2147483647}) {  // the second makes the ids wrap
        CDefectHyperlink old = FullLink();
        old.SetRecordID(id);
        int32_t written = 0;
        ASSERT_TRUE(table.WriteRecordToDatabase(&old, written, 0));
    }
    table.SetInsertWithGivenID(false);
    // The deleted row's id is now the one the next add will take, so the failing write hits that
    // very row.
    ASSERT_TRUE(table.DeleteRecordFromDatabase(1));

    // Switched on only now, since the rows above had to be written normally.
    table.m_bFail = true;
    CDefectHyperlink link = FullLink();
    CNBString key;
    EXPECT_FALSE(table.AddHyperlinkRecord(link, 1, key));
    // The caller must not be left with a key for a link that was not stored.
    EXPECT_STREQ(key.GetText(), "");
    EXPECT_EQ(link.GetRecordID(), -1);
    // Starts as true, so the seek has to clear it.
    bool found = true;
    ASSERT_TRUE(table.SeekByRecordID(1, found));
    EXPECT_FALSE(found);
    // Only the row with the largest id still counts; the one with id 1 is as deleted as before.
    EXPECT_EQ(table.GetUndeletedRecordCount(), 1);
}

TEST(CbHyperlinkManagerTest, WithoutATableNoLinkIsAdded) {
    CHyperlinkTblMgr manager;
    CDefectHyperlink link;
    CNBString key("stale");
    EXPECT_FALSE(manager.AddHyperlinkRecord(link, 1, key));
    // This manager now holds a table, but of a type that cannot add links, and the call must fail
    // just as it does without one.
    manager.SetTableObject(std::make_unique<CCbDbTblAuditLog>(), 1, false);
    EXPECT_FALSE(manager.AddHyperlinkRecord(link, 1, key));  // no hyperlink table
}

// A flushed audit trail is whole on disk while the table stays open, so a
// copy of its files taken then opens with every entry.
TEST(CbAuditLogTableTest, AFlushedTrailCopiesWhole) {
    NativeDatabase db;
    CTblMgr manager;
    manager.SetTableObject(std::make_unique<CCbDbTblAuditLog>(), 1, false);
    ASSERT_TRUE(manager.Initialize(&db.Manager()));
    ASSERT_TRUE(manager.CreateTable());
    for (int i = 0; i < 3; ++i) {
        CAuditEvent e = FullAuditEvent();
        // Gives the entries the numbers 0 to 2, so that the copy can show which one it returns.
        e.SetEntityId(i);
        int32_t id = 0;
        ASSERT_TRUE(manager.WriteRecordToDatabase(&e, id, 0));
    }
    ASSERT_TRUE(manager.Flush());

    NativeDatabase copy;
    // The rows, their index and the long texts are in separate files, and the copy needs all
    // three.
    for (const char* file : {"AUDITLOG.NBT", "AUDITLOG.NBI", "AUDITLOG.FPT"}) {
        std::filesystem::copy_file(db.Path(file), copy.Path(file));
    }
    CCbDbTblAuditLog archived;
    ASSERT_TRUE(archived.Initialize(&copy.Manager()));
    // Opened shared, as a reader would open an archived copy.
    ASSERT_TRUE(archived.OpenTable(false)) << archived.GetLastErrorText().GetText();
    EXPECT_EQ(archived.GetUndeletedRecordCount(), 3);
    bool found = false;
    ASSERT_TRUE(archived.SeekByRecordID(3, found));
    ASSERT_TRUE(found);
    CAuditEvent back;
    ASSERT_TRUE(archived.ReadCurrentRecord(&back));
    // The row with id 3 is the third entry written, and the loop counted from 0.
    EXPECT_EQ(back.GetEntityId(), 2);
    // The long text comes from the third file, so its full length shows that the flush had reached
    // that file too.
    EXPECT_EQ(back.GetChanges().GetLength(), 5000);
    EXPECT_STREQ(back.GetAutoReason().GetText(), "workflow");
}

}  // namespace
}  // namespace nb_issue_item_tables_test
