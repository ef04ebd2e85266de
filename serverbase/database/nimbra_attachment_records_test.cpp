/*
 * Checks how a Nimbra database saves, reads, deletes and converts attachment records together with
 * the archive files they name, for the most part on both a native and a relational project. Rows
 * go in through SaveReport, in one committed transaction, and are read back through
 * ReadAttachments into a fresh list, so the checks see what was stored and not what the saved
 * object remembers. Tests that watch a transaction midway open it themselves on a connection
 * holder and commit through the database. Expected messages are compared with a log capture
 * started after the setup, so setup output does not count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "serverbase/codebase/cb_issue_item_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/file_attachment_converter.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"
#include "tests/support/temp_folder.h"

namespace nb_attachment_records_test {
namespace {

namespace fs = std::filesystem;
using nb_nimbra_test::NBBackEnd;
using nb_nimbra_test::NBNativeProject;
using nb_nimbra_test::NBPgProject;
using nb_nimbra_test::NBTestNimbraDatabase;
using nb_nimbra_test::NBTestProject;

// Keeps the record ids it is handed, in call order, and converts nothing, so a test can compare
// exactly which records a save or delete reported.
class RecordingConverter : public CFileAttachmentConverter {
public:
    void QueueAttachment(const CFileAttachment& attachment) override {
        // The id is read at the moment of the call, so a save that queued an attachment before
        // giving it its id would fail the comparison with the saved ids.
        m_queued.push_back(attachment.GetRecordID());
    }
    void RemoveQueuedAttachment(int32_t recordId) override { m_removed.push_back(recordId); }

    std::vector<int32_t> m_queued;
    std::vector<int32_t> m_removed;
};

// Builds the record only and writes no archive file; a test that needs one puts it under Attach
// itself. No record id is set, so the save has to add a row and supply the id. The default of 10
// bytes is far within the 25 limit used by the saves.
std::unique_ptr<CFileAttachment> MakeAttachment(const char* archive, uint32_t size = 10) {
    auto attachment = std::make_unique<CFileAttachment>();
    attachment->SetFileName("crash.log");
    attachment->SetArchiveFile(archive);
    attachment->SetFileSize(size);
    return attachment;
}

// The attachments' rows written in one committed transaction.
bool SaveReport(NBTestNimbraDatabase& db, CReportedByRecord& report, int32_t reportId,
                CFileAttachmentConverter* converter) {
    // The holder has to outlive both the save and the commit, since the transaction was started on
    // it.
    CDBConnectionSmartPtr holder;
    if (!db.GetDBConnection(holder) || !holder.StartTransaction()) {
        return false;
    }
    // The limit of 25 counts units of 1,048,576 bytes, so the largest size within it is
    // 26,214,400.
    if (!db.SaveReportedByAttachments(&report, reportId, converter, 25)) {
        // One save can delete, update and add rows. Rolling back undoes the steps that succeeded
        // before the one that failed.
        holder.RollbackTransaction();
        return false;
    }
    // Commits through the database and not through the holder, because this is the call that also
    // removes the archive files of deleted rows.
    return db.CommitTransactionWithFileFlushing(holder);
}

// A read on a borrowed connection, as the issue reads make it.
bool ReadAttachments(NBTestNimbraDatabase& db, CFileAttachmentList* list, int32_t ownerId,
                     int32_t ownerKind) {
    // Without a connection the read is not attempted and the answer is false. When the caller
    // already has a transaction open, the read sees its uncommitted changes, which the rollback
    // test relies on.
    CDBConnectionSmartPtr holder;
    return db.GetDBConnection(holder) && db.ReadFileAttachments(list, ownerId, ownerKind);
}

// Matches a whole line, including the number at its start; a partial match does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs its tests on the back end given as the parameter. Members are destroyed in reverse order,
// so m_db goes before the project it was opened on.
class AttachmentRecordsTest : public ::testing::TestWithParam<NBBackEnd> {
protected:
    void SetUp() override {
        // A failed assertion here makes the test framework skip the test body, so tests can rely
        // on an open database and a correct m_bNative.
        ASSERT_TRUE(m_pProject->Ok() && m_pProject->Open(m_db));
        m_bNative = m_pProject->IsNative();
    }
    // The cast is unchecked and valid only for a relational project, so callers must test
    // m_bNative first.
    const NBPgTestDatabase& Pg() const { return static_cast<const NBPgProject&>(*m_pProject).Pg(); }

    std::unique_ptr<NBTestProject> m_pProject = nb_nimbra_test::MakeProject(GetParam());
    // Refers to the object m_pProject owns and so must stay declared after it.
    NBTestProject& m_project = *m_pProject;
    NBTestNimbraDatabase m_db;
    bool m_bNative = true;
};
NB_BOTH_BACK_ENDS(AttachmentRecordsTest);

// What only a native project does.
class AttachmentRecordsNativeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_project.Ok() && m_project.Open(m_db)); }

    NBNativeProject m_project;
    NBTestNimbraDatabase m_db;
};

// The sizes sit on both sides of the limit: 25 * 1,048,576 = 26,214,400 still fits, and one byte
// more does not. The second half then deletes, keeps and updates one record each in a single save.
TEST_P(AttachmentRecordsTest, SavedAttachmentsReadBackByOwnerAndKindAndDeletedOnesLeaveTheList) {
    RecordingConverter converter;
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    report.AddFileAttachment(MakeAttachment("00000002.dat", 26214400));
    report.AddFileAttachment(MakeAttachment("00000003.dat", 26214401));
    ASSERT_TRUE(SaveReport(m_db, report, 7, &converter));
    // Positions in the attachment lists start at 1, and the ids exist only once the save has
    // assigned them.
    const int32_t first = report.GetFileAttachment(1)->GetRecordID();
    const int32_t flagged = report.GetFileAttachment(2)->GetRecordID();
    EXPECT_GT(flagged, first);
    // A native project keeps every archive as a file; a relational one
    // flags and queues what is within the limit.
    EXPECT_EQ(report.GetFileAttachment(1)->IsInDatabase(), !m_bNative);
    EXPECT_EQ(report.GetFileAttachment(2)->IsInDatabase(), !m_bNative);
    EXPECT_FALSE(report.GetFileAttachment(3)->IsInDatabase());
    // The oversized third record must not be queued, and the order must be that of saving.
    EXPECT_EQ(converter.m_queued,
              m_bNative ? std::vector<int32_t>{} : (std::vector<int32_t>{first, flagged}));
    if (!m_bNative) {
        EXPECT_EQ(Pg().Query("SELECT ArchvFile, AttachInDB FROM ATTACHMT ORDER BY IDRECORD"),
                  "00000001.dat|1\n00000002.dat|1\n00000003.dat|0");
    }

    CFileAttachmentList read;
    ASSERT_TRUE(ReadAttachments(m_db, &read, 7, kAttachmentOwnerReportedBy));
    ASSERT_EQ(read.GetEntryCount(), 3);
    EXPECT_STREQ(read.GetAt(2)->GetArchiveFile().GetText(), "00000002.dat");
    // Owner 7 is asked for again under another kind. The empty answer shows that an owner id alone
    // does not select rows.
    CFileAttachmentList otherKind;
    ASSERT_TRUE(ReadAttachments(m_db, &otherKind, 7, kAttachmentOwnerEvent));
    EXPECT_EQ(otherKind.GetEntryCount(), 0);

    // A modified stored attachment saves on both; it is never flagged, and a
    // relational row keeps what was written first.
    report.GetFileAttachment(1)->SetDeleted();
    // With 5 bytes the record would now be within the limit. That it is still neither flagged nor
    // queued shows that the size is not judged again for a row already stored.
    report.GetFileAttachment(3)->SetFileSize(5);
    report.GetFileAttachment(3)->SetModified();
    // Cleared so that the later check covers the second save alone; m_removed needs no clearing,
    // as the first save deleted nothing.
    converter.m_queued.clear();
    ASSERT_TRUE(SaveReport(m_db, report, 7, &converter));
    // A successful save drops the deleted record from the list, so the others move up: the old
    // second is now at 1 and the old third at 2.
    ASSERT_EQ(report.GetFileAttachmentCount(), 2);
    EXPECT_EQ(report.GetFileAttachment(1)->GetRecordID(), flagged);
    EXPECT_FALSE(report.GetFileAttachment(2)->IsModified());
    EXPECT_TRUE(converter.m_queued.empty());
    EXPECT_EQ(converter.m_removed, std::vector<int32_t>{first});
    CFileAttachmentList after;
    ASSERT_TRUE(ReadAttachments(m_db, &after, 7, kAttachmentOwnerReportedBy));
    ASSERT_EQ(after.GetEntryCount(), 2);
    EXPECT_FALSE(after.GetAt(2)->IsInDatabase());
    // The update reaches the native row, which now reads 5, while the relational row still has
    // 26214401.
    EXPECT_EQ(after.GetAt(2)->GetFileSize(), m_bNative ? 5U : 26214401U);
}

// The delete of the first record succeeds and the write after it fails. The save must then leave
// the list as it was, with the deleted entry still in it, because the rollback brings its row
// back.
TEST_P(AttachmentRecordsTest, AFailedSaveKeepsTheDeletedAttachmentInItsList) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 3, nullptr));
    report.GetFileAttachment(1)->SetDeleted();
    std::string expected;
    if (m_bNative) {
        // A stored record the table no longer finds fails the write after it.
        auto ghost = MakeAttachment("00000009.dat");
        // No row has id 99. Having an id and being marked modified makes the save look for an
        // existing row instead of adding one.
        ghost->SetRecordID(99);
        ghost->SetModified();
        report.AddFileAttachment(std::move(ghost));
        expected = "Unable to find the record in the database";
    } else {
        // A row the database refuses fails the write after it.
        ASSERT_TRUE(
            Pg().Exec("ALTER TABLE ATTACHMT ADD CONSTRAINT SMALLONLY CHECK (FILESIZE < 1000)"));
        // The stored row of 10 bytes meets the new constraint, so adding it succeeds; 5000 is not
        // below 1000, so this insert is refused.
        report.AddFileAttachment(MakeAttachment("00000009.dat", 5000));
    }
    nb_log_test::LogCapture log;
    EXPECT_FALSE(SaveReport(m_db, report, 3, nullptr));
    // The two entries are the record marked deleted and the one that could not be written.
    EXPECT_EQ(report.GetFileAttachmentCount(), 2);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Only the native case adds a fixed reason; for the relational one the text after
        // "because" is left open.
        return line.rfind("2 Unable to save a file attachment record because " + expected, 0) == 0;
    })) << ::testing::PrintToString(lines);
    CFileAttachmentList left;
    ASSERT_TRUE(ReadAttachments(m_db, &left, 3, kAttachmentOwnerReportedBy));
    EXPECT_EQ(left.GetEntryCount(), 1);
}

// Both deletes run in one transaction, and the converter is checked before the commit, so it has
// to be told during the delete itself.
TEST_P(AttachmentRecordsTest, DeletesByRecordAndByOwnerTouchOnlyTheirRows) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    report.AddFileAttachment(MakeAttachment("00000002.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 5, nullptr));
    const std::vector<int32_t> ids = {report.GetFileAttachment(1)->GetRecordID(),
                                      report.GetFileAttachment(2)->GetRecordID()};
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    ASSERT_TRUE(holder.StartTransaction());
    // A negative id is refused, whereas an id without a row counts as success, since there is
    // nothing left to delete.
    EXPECT_FALSE(m_db.DeleteFileAttachmentRecord(-1));
    EXPECT_TRUE(m_db.DeleteFileAttachmentRecord(42));
    // Same owner id, other kind: nothing of the reported-by rows goes.
    RecordingConverter converter;
    EXPECT_TRUE(m_db.DeleteFileAttachmentsForOwner(5, kAttachmentOwnerEvent, &converter));
    EXPECT_TRUE(converter.m_removed.empty());
    EXPECT_TRUE(m_db.DeleteFileAttachmentsForOwner(5, kAttachmentOwnerReportedBy, &converter));
    EXPECT_EQ(converter.m_removed, ids);
    ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    CFileAttachmentList left;
    ASSERT_TRUE(ReadAttachments(m_db, &left, 5, kAttachmentOwnerReportedBy));
    EXPECT_EQ(left.GetEntryCount(), 0);
}

// The third case guards against overflow: 4096 * 1,048,576 is 4,294,967,296, one more than 32 bits
// can hold, so a 32-bit product would wrap to 0 and reject the size. The last case shows that a
// limit of 0 admits not even one byte and does not mean unlimited.
TEST(AttachmentRulesTest, SizeLimitAndConversionCodes) {
    struct SizeCase {
        uint32_t size;
        int32_t limit;
        bool within;
    };
    const SizeCase sizes[] = {
        {26214400, 25, true}, {26214401, 25, false}, {0xFFFFFFFFU, 4096, true}, {1, 0, false}};
    for (const SizeCase& c : sizes) {
        EXPECT_EQ(CNimbraDatabase::IsWithinAttachmentSizeLimit(c.size, c.limit), c.within)
            << c.size << " at " << c.limit;
    }
    // Runs one step past the codes at both ends. A code of 3, which storing data answers for an
    // unknown record, still counts as acceptable, while 2, its answer for a failed write, does
    // not.
    for (int32_t code = -1; code <= 5; ++code) {
        EXPECT_EQ(CNimbraDatabase::IsConversionResultOK(code),
                  code == 0 || code == 1 || code == 3 || code == 4)
            << code;
    }
}

// The two calls that need an archive in the database answer false, while the conversions succeed
// with nothing to do, even though no row was stored. None of them may log.
TEST_F(AttachmentRecordsNativeTest, ANativeProjectHasNoDatabaseArchives) {
    nb_log_test::LogCapture log;
    // Filled beforehand to show that a failed call still clears the output path.
    CNBString path("left");
    EXPECT_FALSE(m_db.SetFileAttachmentSettingToNotInDB(1));
    EXPECT_FALSE(m_db.GetFileAttachmentTempFileFromDatabase("00000001.dat", path));
    EXPECT_STREQ(path.GetText(), "");
    EXPECT_EQ(m_db.ConvertFileAttachmentArchiveToDatabase(1, true), 0);
    EXPECT_TRUE(m_db.ConvertFileAttachmentsOnStartup());
    EXPECT_TRUE(log.Lines().empty());
}

// Stores the named archives' rows for owner 1 and answers their ids.
std::vector<int32_t> StoreRows(NBTestNimbraDatabase& db, const std::vector<std::string>& names) {
    // Uses owner 1 on each call and stores the names exactly as given, valid or not. A failed save
    // gives an empty list, which is why callers check the size before indexing.
    CReportedByRecord report;
    for (const std::string& name : names) {
        report.AddFileAttachment(MakeAttachment(name.c_str()));
    }
    std::vector<int32_t> ids;
    if (SaveReport(db, report, 1, nullptr)) {
        for (int32_t i = 1; i <= report.GetFileAttachmentCount(); ++i) {
            ids.push_back(report.GetFileAttachment(i)->GetRecordID());
        }
    }
    return ids;
}

// Covers the three outcomes on a native project: 0 when the file is written or already there, 2
// when it cannot be written, and 3 when the record does not exist.
TEST_F(AttachmentRecordsNativeTest, StoringArchiveDataWritesOnlyMissingSafeFiles) {
    const std::vector<int32_t> ids =
        StoreRows(m_db, {"00000001.dat", "00000002.dat", "../escape.dat", ".hidden"});
    ASSERT_EQ(ids.size(), 4U);
    // This archive already exists, so storing must report success and leave the old content in
    // place.
    WriteWholeFile(m_project.Path("Attach/00000002.dat"), "old");
    const uint8_t bytes[] = {'n', 'e', 'w'};
    nb_log_test::LogCapture log;
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[0], bytes, 3, true), 0);
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000001.dat")), "new");
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[1], bytes, 3, false), 0);
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000002.dat")), "old");
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[2], bytes, 3, false), 2);
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[3], bytes, 3, false), 2);
    // Seen from Attach, "../escape.dat" would land in the project folder itself, so that is where
    // its absence is checked.
    EXPECT_FALSE(fs::exists(m_project.Path("escape.dat")));
    EXPECT_FALSE(fs::exists(m_project.Path("Attach/.hidden")));
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(77, bytes, 3, false), 3);
    EXPECT_TRUE(HasLine(log.Lines(),
                        "4 Unable to convert all file attachments between databases because an "
                        "orphaned file attachment record was found in the source database."));

    // A write that cannot happen is answered, and leaves nothing behind.
    fs::remove(m_project.Path("Attach/00000001.dat"));
    // With the folder gone the file cannot be created. The call must answer 2 and must not create
    // the folder again.
    fs::remove_all(m_project.Path("Attach"));
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[0], bytes, 3, false), 2);
    EXPECT_FALSE(fs::exists(m_project.Path("Attach")));
}

// An upgrade answers true in each case, so one bad record does not stop the rest; problems show
// only in the log.
TEST_F(AttachmentRecordsNativeTest, AnUpgradeReportsMissingArchivesAndOrphansAndGoesOn) {
    const std::vector<int32_t> ids = StoreRows(m_db, {"00000001.dat", "00000002.dat"});
    ASSERT_EQ(ids.size(), 2U);
    WriteWholeFile(m_project.Path("Attach/00000001.dat"), "kept");
    nb_log_test::LogCapture log;
    // No data is passed, but the file is already in place, so this is not worth a message.
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(ids[0], nullptr, 0));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(ids[1], nullptr, 0));
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(50, nullptr, 0));
    const uint8_t bytes[] = {'u', 'p'};
    // The record reported as missing a moment ago is filled in once data comes with the call.
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(ids[1], bytes, 2));
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000002.dat")), "up");
    // Comparing the full log also proves that the two calls with a usable archive wrote nothing.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "3 No archive data was found for " + m_project.Path("Attach/00000002.dat") +
                      " during project conversion.",
                  "4 While upgrading  an orphaned file attachment record was found in the source "
                  "database."}));
}

// The three source rows give three outcomes: the first has a file and is copied, the second has
// none, and the third has no matching row in the target. The last two are logged and the
// conversion still answers true.
TEST_F(AttachmentRecordsNativeTest, AConversionCopiesArchivesAndReportsWhatIsMissing) {
    NBNativeProject sourceProject;
    NBTestNimbraDatabase source;
    ASSERT_TRUE(sourceProject.Ok() && sourceProject.Open(source));
    ASSERT_EQ(StoreRows(source, {"00000001.dat", "00000002.dat", "00000003.dat"}).size(), 3U);
    ASSERT_EQ(StoreRows(m_db, {"00000001.dat", "00000002.dat"}).size(), 2U);
    WriteWholeFile(sourceProject.Path("Attach/00000001.dat"), "one");
    nb_log_test::LogCapture log;
    EXPECT_TRUE(m_db.ConvertFileAttachmentArchivesFrom(source));
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000001.dat")), "one");
    EXPECT_FALSE(fs::exists(m_project.Path("Attach/00000002.dat")));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "3 No archive data was found for " + sourceProject.Path("Attach/00000002.dat") +
                      " during project conversion.",
                  "4 An orphaned file attachment record, 00000003.dat, was found in the source "
                  "database."}));
}

// Attachment tables whose conversion of every archive fails.
class FailingConversionTable : public CCbDbTblFileAttachment {
public:
    bool ConvertAllFileAttachments(bool, int32_t, const char*) override { return false; }
};
class FailingQtConversionTable : public CQtDbTblFileAttachment {
public:
    bool ConvertAllFileAttachments(bool, int32_t, const char*) override { return false; }
};

// Swaps in an attachment table whose conversion fails, for either back end, and makes the pending
// conversion callable from the test. m_bFailConversion is read while the table objects are
// created, so it has to be set before the database is opened.
class ConversionDatabase : public NBTestNimbraDatabase {
public:
    using CNimbraDatabase::RunPendingAttachmentConversion;
    void CreateNativeTableObjects(uint8_t conversionMode) override {
        // The base call has to come first: it creates the full set of tables, and run later it
        // would replace the failing one again.
        NBTestNimbraDatabase::CreateNativeTableObjects(conversionMode);
        if (m_bFailConversion) {
            GiveNativeTable<FailingConversionTable>(m_FileAttachmentTblMgr, conversionMode);
        }
    }
    void CreateRDBMSTableObjects(uint8_t conversionMode) override {
        NBTestNimbraDatabase::CreateRDBMSTableObjects(conversionMode);
        if (m_bFailConversion) {
            GiveRDBMSTable<FailingQtConversionTable>(m_FileAttachmentTblMgr, conversionMode);
        }
    }
    bool m_bFailConversion = false;
};

class AttachmentConversionTest : public ::testing::TestWithParam<NBBackEnd> {};
NB_BOTH_BACK_ENDS(AttachmentConversionTest);

// Runs once with a failing and once with a working conversion, on a new project each time so that
// no option carries over.
TEST_P(AttachmentConversionTest, OnlyASucceededConversionClearsThePendingOption) {
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "succeeding");
        std::unique_ptr<NBTestProject> project = nb_nimbra_test::MakeProject(GetParam());
        ConversionDatabase db;
        db.m_bFailConversion = fail;
        ASSERT_TRUE(project->Ok() && project->Open(db));
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder));
        // The options record must exist before the pending flag can be set in it.
        ASSERT_TRUE(db.m_DbOptionsTblMgr.InsertDefaultRecords());
        ASSERT_TRUE(db.m_DbOptionsTblMgr.SetConvertAttachmentsOnRestart(true));
        EXPECT_EQ(db.RunPendingAttachmentConversion(), !fail);
        // The load's first step: a failed conversion still lets it go on.
        EXPECT_TRUE(db.ConvertFileAttachmentsOnStartup());
        CNBDbOptions options;
        ASSERT_TRUE(db.m_DbOptionsTblMgr.GetOptions(options));
        // The flag survives a failure, so the conversion remains pending; after a success it is
        // gone.
        EXPECT_EQ(options.GetFlag(kOptConvertAttachments), fail);
    }
}

// ---- Archive files and their rows ----

bool ArchiveExists(const NBTestProject& project, const char* name) {
    return fs::exists(project.Path(std::string("Attach/") + name));
}

// A reported-by row and an event row name the same archive. Deleting the first must leave the
// file, because the second still needs it.
TEST_P(AttachmentRecordsTest, ASharedArchiveGoesOnlyWithItsLastRowAndOnlyOnCommit) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 2, nullptr));
    CDefectEvent event;
    event.AddFileAttachment(MakeAttachment("00000001.dat"));
    {
        // The inner scope gives this connection back before the saves that follow take their own.
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
        ASSERT_TRUE(m_db.SaveEventAttachments(&event, 8, nullptr, 25));
        ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    }
    WriteWholeFile(m_project.Path("Attach/00000001.dat"), "shared");

    report.GetFileAttachment(1)->SetDeleted();
    ASSERT_TRUE(SaveReport(m_db, report, 2, nullptr));
    EXPECT_EQ(report.GetFileAttachmentCount(), 0);
    EXPECT_TRUE(ArchiveExists(m_project, "00000001.dat"));

    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
    ASSERT_TRUE(m_db.DeleteFileAttachmentsForOwner(8, kAttachmentOwnerEvent, nullptr));
    // The last row is deleted but not yet committed. The file must still be there, since a removed
    // file could not be brought back by a rollback.
    EXPECT_TRUE(ArchiveExists(m_project, "00000001.dat"));
    ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    EXPECT_FALSE(ArchiveExists(m_project, "00000001.dat"));
}

// Takes both ways of deleting, through a save with a record marked deleted and by owner, and rolls
// each back.
TEST_P(AttachmentRecordsTest, ARolledBackDeleteKeepsTheRowAndItsArchive) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 4, nullptr));
    WriteWholeFile(m_project.Path("Attach/00000001.dat"), "kept");
    const std::function<bool()> deletes[] = {
        [&] {
            report.GetFileAttachment(1)->SetDeleted();
            return m_db.SaveReportedByAttachments(&report, 4, nullptr, 25);
        },
        [&] { return m_db.DeleteFileAttachmentsForOwner(4, kAttachmentOwnerReportedBy, nullptr); },
    };
    for (const auto& remove : deletes) {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
        ASSERT_TRUE(remove());
        CFileAttachmentList during;
        ASSERT_TRUE(ReadAttachments(m_db, &during, 4, kAttachmentOwnerReportedBy));
        // Inside the open transaction the row is already gone, which proves that the delete took
        // effect before it was undone.
        EXPECT_EQ(during.GetEntryCount(), 0);
        // The rollback has to drop the pending file removal as well as restore the row.
        ASSERT_TRUE(holder.RollbackTransaction());
        EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000001.dat")), "kept");
        CFileAttachmentList left;
        ASSERT_TRUE(ReadAttachments(m_db, &left, 4, kAttachmentOwnerReportedBy));
        ASSERT_EQ(left.GetEntryCount(), 1);
        EXPECT_STREQ(left.GetAt(1)->GetArchiveFile().GetText(), "00000001.dat");
    }
}

// Such names can be stored, so the name is checked again when the row is deleted. The rows must go
// and the files they point to must stay.
TEST_P(AttachmentRecordsTest, AHostileStoredArchiveNameDeletesNothingWhenItsRowGoes) {
    const std::vector<std::string> names = {"../x", "a/b", ".hidden"};
    const std::vector<int32_t> ids = StoreRows(m_db, names);
    ASSERT_EQ(ids.size(), names.size());
    // Where each name would point from the attachment folder.
    const std::vector<std::string> targets = {m_project.Path("x"), m_project.Path("Attach/a/b"),
                                              m_project.Path("Attach/.hidden")};
    fs::create_directory(m_project.Path("Attach/a"));
    for (const std::string& target : targets) {
        WriteWholeFile(target, "victim");
    }
    nb_log_test::LogCapture log;
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
    // Removes the first row by its id and leaves the other two to the delete by owner, so both
    // paths meet such a name.
    EXPECT_TRUE(m_db.DeleteFileAttachmentRecord(ids[0]));
    EXPECT_TRUE(m_db.DeleteFileAttachmentsForOwner(1, kAttachmentOwnerReportedBy, nullptr));
    ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    for (const std::string& target : targets) {
        EXPECT_EQ(ReadWholeFile(target), "victim") << target;
    }
    CFileAttachmentList left;
    ASSERT_TRUE(ReadAttachments(m_db, &left, 1, kAttachmentOwnerReportedBy));
    EXPECT_EQ(left.GetEntryCount(), 0);
    // One identical message is expected for each of the three names.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(
                               names.size(),
                               "2 Unable to delete the attachment archive file because its name "
                               "is not a valid archive file name."));
}

// ---- Archive data kept in a relational database ----

class AttachmentArchiveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok() && m_project.Open(m_db)) << m_project.Error();
    }
    // Gives one digit per row in id order, so "1\n0\n0" means that only the first archive is in
    // the database.
    std::string InDatabase() const {
        return m_project.Pg().Query("SELECT AttachInDB FROM ATTACHMT ORDER BY IDRECORD");
    }

    NBPgProject m_project;
    NBTestNimbraDatabase m_db;
};

// Two rows share one archive, and moving the first must leave the file for the second. An open
// transaction and a selected row on the main database show that the move disturbs neither.
TEST_F(AttachmentArchiveDataTest, AMoveRunsOnItsOwnTableAndConnectionAndKeepsASharedFile) {
    const std::vector<int32_t> ids =
        StoreRows(m_db, {"00000001.dat", "00000001.dat", "00000002.dat"});
    ASSERT_EQ(ids.size(), 3U);
    // The explicit length of 10 keeps the bytes after the embedded zero. The literal is split
    // because \xff would otherwise take in the digits after it as part of the escape.
    const std::string data(
        "a\0b\xff"
        "567890",
        10);
    WriteWholeFile(m_project.Path("Attach/00000001.dat"), data);

    // The database's own transaction and current row are not the move's.
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
    bool found = false;
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.SeekByRecordID(ids[2], found) && found);
    EXPECT_EQ(m_db.ConvertFileAttachmentArchiveToDatabase(ids[0], true), 0);
    CNBString current;
    m_db.m_FileAttachmentTblMgr.GetStrArchivedFileName(current);
    // The table still stands on the third row, sought before the move of the first.
    EXPECT_STREQ(current.GetText(), "00000002.dat");
    ASSERT_TRUE(holder.RollbackTransaction());
    holder.ReleaseDBConnection();
    // The moved row keeps its flag although the outer transaction was rolled back, so the move was
    // committed on a connection of its own.
    EXPECT_EQ(InDatabase(), "1\n0\n0");
    // The second row still reads the file.
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000001.dat")), data);

    EXPECT_EQ(m_db.ConvertFileAttachmentArchiveToDatabase(ids[1], true), 0);
    EXPECT_EQ(InDatabase(), "1\n1\n0");
    // No row reads the file any longer, so the second move removes it.
    EXPECT_FALSE(fs::exists(m_project.Path("Attach/00000001.dat")));
    CNBString path;
    ASSERT_TRUE(m_db.GetFileAttachmentTempFileFromDatabase("00000001.dat", path));
    EXPECT_EQ(ReadWholeFile(path.GetText()), data);
    // The temporary file is left to the caller to delete.
    fs::remove(path.GetText());

    EXPECT_TRUE(m_db.SetFileAttachmentSettingToNotInDB(ids[0]));
    // Clearing the flag by record id leaves the other row with the same archive name untouched.
    EXPECT_EQ(InDatabase(), "0\n1\n0");
    EXPECT_EQ(m_db.ConvertFileAttachmentArchiveToDatabase(77, true), 3);
    EXPECT_FALSE(m_db.SetFileAttachmentSettingToNotInDB(77));
}

// On a relational project the bytes go into the archive table and set the row's flag, and no file
// appears under Attach. The zero in the middle shows that the given length counts and not a
// terminator.
TEST_F(AttachmentArchiveDataTest, StoredBytesGoIntoTheArchiveTableAndReadBack) {
    const std::vector<int32_t> ids = StoreRows(m_db, {"00000004.dat"});
    ASSERT_EQ(ids.size(), 1U);
    const uint8_t bytes[] = {'n', 0, 'w'};
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[0], bytes, 3, true), 0);
    EXPECT_EQ(InDatabase(), "1");
    EXPECT_EQ(m_project.Pg().Query("SELECT COUNT(*) FROM ATTARCHIVE"), "1");
    EXPECT_FALSE(fs::exists(m_project.Path("Attach/00000004.dat")));
    std::vector<uint8_t> read;
    ASSERT_TRUE(m_db.m_FileAttachmentTblMgr.GetArchiveDataAsByteArray(ids[0], read));
    EXPECT_EQ(read, std::vector<uint8_t>(bytes, bytes + 3));
}

}  // namespace
}  // namespace nb_attachment_records_test
