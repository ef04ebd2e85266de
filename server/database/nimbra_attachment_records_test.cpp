/*
 * Pins how attachment rows and their archive files behave in a native project when they are saved,
 * read, deleted and converted. Many tests put a report through SaveReport, which runs the save in
 * a transaction of its own, and then compare the in-memory list, the rows read back and the files
 * in the project's Attach folder. Archive files are checked on both sides of a commit or rollback,
 * because a file must share the fate of the last row that names it. Log lines are compared by
 * their exact text, so rewording a message breaks these tests. Several expectations rely on record
 * ids counting up from 1 in a fresh project.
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
#include "server/codebase/cb_issue_item_tables.h"
#include "server/database/connection_holder.h"
#include "server/database/file_attachment_converter.h"
#include "server/database/nimbra_database.h"
#include "server/database/nimbra_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_attachment_records_test {
namespace {

namespace fs = std::filesystem;
using nb_nimbra_test::NBNativeProject;
using nb_nimbra_test::NBTestNimbraDatabase;

// Keeps the record ids it is handed, in call order, so a test can see which rows were queued or
// withdrawn. Tests with no interest in this pass null instead, which the save and delete calls
// accept.
class RecordingConverter : public CFileAttachmentConverter {
public:
    // Copies the id rather than keeping the reference, since a later save may drop the attachment
    // from its list.
    void QueueAttachment(const CFileAttachment& attachment) override {
        m_queued.push_back(attachment.GetRecordID());
    }
    void RemoveQueuedAttachment(int32_t recordId) override { m_removed.push_back(recordId); }

    std::vector<int32_t> m_queued;
    std::vector<int32_t> m_removed;
};

// The file name is the same for each attachment, so tests tell rows apart by archive name. The
// record id is left unset, which makes the next save insert a row and write the new id back into
// the object.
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
    // The save below is not given the holder. Its writes join the transaction through the database
    // object, so the transaction has to be started before the save and the holder has to live
    // until the commit.
    CDBConnectionSmartPtr holder;
    if (!db.GetDBConnection(holder) || !holder.StartTransaction()) {
        return false;
    }
    // The limit of 25 is in megabytes of 1048576 bytes, as the size table further down shows.
    if (!db.SaveReportedByAttachments(&report, reportId, converter, 25)) {
        // Undoes rows written before the failure, so a false answer means that the table is as it
        // was.
        holder.RollbackTransaction();
        return false;
    }
    // Commits through the database and not through the holder: archive files whose last row went
    // in this transaction are removed by this call.
    return db.CommitTransactionWithFileFlushing(holder);
}

// Matches a whole line, with its leading number and final full stop, and ignores whatever else was
// logged.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// gtest builds a new fixture for each test, so each starts with an empty project and ids from 1.
class AttachmentRecordsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a database that did not open.
    void SetUp() override { ASSERT_TRUE(m_project.Ok() && m_project.Open(m_db)); }

    // Declared before m_db because members are destroyed in reverse order: the database goes
    // first, while its project still exists.
    NBNativeProject m_project;
    NBTestNimbraDatabase m_db;
};

TEST_F(AttachmentRecordsTest, SavedAttachmentsReadBackByOwnerAndKindAndDeletedOnesLeaveTheList) {
    RecordingConverter converter;
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    // Exactly at the limit SaveReport passes: 25 x 1048576 = 26214400.
    report.AddFileAttachment(MakeAttachment("00000002.dat", 26214400));
    ASSERT_TRUE(SaveReport(m_db, report, 7, &converter));
    // List positions count from 1, and here they happen to equal the new record ids. The two part
    // ways once an entry is deleted.
    EXPECT_EQ(report.GetFileAttachment(1)->GetRecordID(), 1);
    EXPECT_EQ(report.GetFileAttachment(2)->GetRecordID(), 2);
    // A native project keeps every archive as a file.
    EXPECT_FALSE(report.GetFileAttachment(2)->IsInDatabase());
    EXPECT_TRUE(converter.m_queued.empty());

    CFileAttachmentList read;
    ASSERT_TRUE(m_db.ReadFileAttachments(&read, 7, kAttachmentOwnerReportedBy));
    ASSERT_EQ(read.GetEntryCount(), 2);
    EXPECT_STREQ(read.GetAt(2)->GetArchiveFile().GetText(), "00000002.dat");
    // The same owner id under another kind finds nothing, so an owner is the pair of id and kind.
    // A query by id alone would mix reports with events.
    CFileAttachmentList otherKind;
    ASSERT_TRUE(m_db.ReadFileAttachments(&otherKind, 7, kAttachmentOwnerEvent));
    EXPECT_EQ(otherKind.GetEntryCount(), 0);

    // This sets a mark and no more. The row and the list entry go with the next successful save.
    report.GetFileAttachment(1)->SetDeleted();
    ASSERT_TRUE(SaveReport(m_db, report, 7, &converter));
    ASSERT_EQ(report.GetFileAttachmentCount(), 1);
    // The surviving attachment moves up to position 1 and keeps record id 2.
    EXPECT_EQ(report.GetFileAttachment(1)->GetRecordID(), 2);
    // The converter is told of the deleted row even though that row was never queued, so it must
    // cope with ids it does not know.
    EXPECT_EQ(converter.m_removed, std::vector<int32_t>{1});
    CFileAttachmentList after;
    ASSERT_TRUE(m_db.ReadFileAttachments(&after, 7, kAttachmentOwnerReportedBy));
    EXPECT_EQ(after.GetEntryCount(), 1);
}

TEST_F(AttachmentRecordsTest, AFailedSaveKeepsTheDeletedAttachmentInItsList) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 3, nullptr));
    // Marked before the failing save, so that the save has both a delete to carry out and a write
    // that fails.
    report.GetFileAttachment(1)->SetDeleted();
    // A stored record the table no longer finds fails the write after it.
    auto ghost = MakeAttachment("00000009.dat");
    // An id together with the modified mark sends the save down the update path, where no row 99
    // exists. Without the id it would be inserted and the save would succeed.
    ghost->SetRecordID(99);
    ghost->SetModified();
    report.AddFileAttachment(std::move(ghost));
    nb_log_test::LogCapture log;
    EXPECT_FALSE(SaveReport(m_db, report, 3, nullptr));
    // Both entries stay. The rollback keeps the row of the deleted attachment, so dropping it from
    // the list now would lose the pending delete and a retry could not repeat it.
    EXPECT_EQ(report.GetFileAttachmentCount(), 2);
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Unable to save a file attachment record because Unable to find the "
                        "record in the database"));
}

TEST_F(AttachmentRecordsTest, DeletesByRecordAndByOwnerTouchOnlyTheirRows) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    report.AddFileAttachment(MakeAttachment("00000002.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 5, nullptr));
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    // The delete calls below are made directly, so the test supplies the transaction that
    // SaveReport would otherwise open.
    ASSERT_TRUE(holder.StartTransaction());
    // An invalid id is refused, whereas a valid id with no row, 42 here, counts as success: the
    // row is gone either way.
    EXPECT_FALSE(m_db.DeleteFileAttachmentRecord(-1));
    EXPECT_TRUE(m_db.DeleteFileAttachmentRecord(42));
    // Same owner id, other kind: nothing of the reported-by rows goes.
    RecordingConverter converter;
    EXPECT_TRUE(m_db.DeleteFileAttachmentsForOwner(5, kAttachmentOwnerEvent, &converter));
    EXPECT_TRUE(converter.m_removed.empty());
    EXPECT_TRUE(m_db.DeleteFileAttachmentsForOwner(5, kAttachmentOwnerReportedBy, &converter));
    // One notice per deleted row, in the order the rows were saved.
    EXPECT_EQ(converter.m_removed, (std::vector<int32_t>{1, 2}));
    ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    CFileAttachmentList left;
    ASSERT_TRUE(m_db.ReadFileAttachments(&left, 5, kAttachmentOwnerReportedBy));
    EXPECT_EQ(left.GetEntryCount(), 0);
}

TEST(AttachmentRulesTest, SizeLimitAndConversionCodes) {
    struct SizeCase {
        uint32_t size;
        int32_t limit;
        bool within;
    };
    // The first two rows sit on either side of the 25 MB edge. In the third, 4096 MB is 2^32
    // bytes, one more than the size given; a product kept in 32 bits would wrap to 0 and turn the
    // file away. A limit of 0 admits not even one byte.
    const SizeCase sizes[] = {
        {26214400, 25, true}, {26214401, 25, false}, {0xFFFFFFFFU, 4096, true}, {1, 0, false}};
    for (const SizeCase& c : sizes) {
        EXPECT_EQ(CNimbraDatabase::IsWithinAttachmentSizeLimit(c.size, c.limit), c.within)
            << c.size << " at " << c.limit;
    }
    // Runs one step past both ends of the codes 0 to 4. In the store test below, 2 answers a
    // refused or failed write and 3 an id without a row, so an orphan does not count as a failed
    // conversion while a lost write does.
    for (int32_t code = -1; code <= 5; ++code) {
        EXPECT_EQ(CNimbraDatabase::IsConversionResultOK(code),
                  code == 0 || code == 1 || code == 3 || code == 4)
            << code;
    }
}

TEST_F(AttachmentRecordsTest, ANativeProjectHasNoDatabaseArchives) {
    nb_log_test::LogCapture log;
    // Filled beforehand so that the check for an empty string proves the failing call clears its
    // output.
    CNBString path("left");
    EXPECT_FALSE(m_db.SetFileAttachmentSettingToNotInDB(1));
    EXPECT_FALSE(m_db.GetFileAttachmentTempFileFromDatabase("00000001.dat", path));
    EXPECT_STREQ(path.GetText(), "");
    EXPECT_EQ(m_db.ConvertFileAttachmentArchiveToDatabase(1, true), 0);
    EXPECT_TRUE(m_db.ConvertFileAttachmentsOnStartup());
    // All the calls above answer quietly: having no archives in the database is normal for a
    // native project, not an error to log.
    EXPECT_TRUE(log.Lines().empty());
}

// Stores the named archives' rows for owner 1 and answers their ids.
std::vector<int32_t> StoreRows(NBTestNimbraDatabase& db, const std::vector<std::string>& names) {
    CReportedByRecord report;
    for (const std::string& name : names) {
        report.AddFileAttachment(MakeAttachment(name.c_str()));
    }
    std::vector<int32_t> ids;
    // A failed save yields an empty vector, which is why callers assert the size before they index
    // it.
    if (SaveReport(db, report, 1, nullptr)) {
        for (int32_t i = 1; i <= report.GetFileAttachmentCount(); ++i) {
            ids.push_back(report.GetFileAttachment(i)->GetRecordID());
        }
    }
    return ids;
}

TEST_F(AttachmentRecordsTest, StoringArchiveDataWritesOnlyMissingSafeFiles) {
    // All four rows are stored, odd names included. An archive name is judged when a file is about
    // to be written, not when its row is saved.
    const std::vector<int32_t> ids =
        StoreRows(m_db, {"00000001.dat", "00000002.dat", "../escape.dat", ".hidden"});
    ASSERT_EQ(ids.size(), 4U);
    WriteWholeFile(m_project.Path("Attach/00000002.dat"), "old");
    const uint8_t bytes[] = {'n', 'e', 'w'};
    nb_log_test::LogCapture log;
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[0], bytes, 3, true), 0);
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000001.dat")), "new");
    // A file already in place is left as it is and still answered with 0, so a conversion that is
    // run again does not overwrite archives.
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[1], bytes, 3, false), 0);
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000002.dat")), "old");
    EXPECT_TRUE(log.Lines().empty());

    // Both names are refused with 2, the same code as a failed write.
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[2], bytes, 3, false), 2);
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[3], bytes, 3, false), 2);
    // Seen from Attach, "../escape.dat" would land in the project folder itself, so that is where
    // the test looks.
    EXPECT_FALSE(fs::exists(m_project.Path("escape.dat")));
    EXPECT_FALSE(fs::exists(m_project.Path("Attach/.hidden")));
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(77, bytes, 3, false), 3);
    EXPECT_TRUE(HasLine(log.Lines(),
                        "4 Unable to convert all file attachments between databases because an "
                        "orphaned file attachment record was found in the source database."));

    // A write that cannot happen is answered, and leaves nothing behind.
    fs::remove(m_project.Path("Attach/00000001.dat"));
    // With the folder gone the write has nowhere to go. The call must answer 2 and must not create
    // the folder again.
    fs::remove_all(m_project.Path("Attach"));
    EXPECT_EQ(m_db.StoreFileAttachmentArchiveData(ids[0], bytes, 3, false), 2);
    EXPECT_FALSE(fs::exists(m_project.Path("Attach")));
}

TEST_F(AttachmentRecordsTest, AnUpgradeReportsMissingArchivesAndOrphansAndGoesOn) {
    const std::vector<int32_t> ids = StoreRows(m_db, {"00000001.dat", "00000002.dat"});
    ASSERT_EQ(ids.size(), 2U);
    WriteWholeFile(m_project.Path("Attach/00000001.dat"), "kept");
    nb_log_test::LogCapture log;
    // Null data with length 0 means that no archive came along. The file is already in Attach, so
    // there is nothing to report.
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(ids[0], nullptr, 0));
    EXPECT_TRUE(log.Lines().empty());
    // Here the file is missing and no data came, and the next call names a row that does not
    // exist. Both are logged and answered true, so one bad attachment does not stop an upgrade.
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(ids[1], nullptr, 0));
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(50, nullptr, 0));
    const uint8_t bytes[] = {'u', 'p'};
    // The earlier report left no file behind, so data arriving later for the same row is still
    // written.
    EXPECT_TRUE(m_db.ConvertFileAttachmentOnUpgrade(ids[1], bytes, 2));
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000002.dat")), "up");
    // Compares the whole log, so it also proves that the last call added no line. The two spaces
    // after "upgrading" are part of the expected text.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "3 No archive data was found for " + m_project.Path("Attach/00000002.dat") +
                      " during project conversion.",
                  "4 While upgrading  an orphaned file attachment record was found in the source "
                  "database."}));
}

TEST_F(AttachmentRecordsTest, AConversionCopiesArchivesAndReportsWhatIsMissing) {
    NBNativeProject sourceProject;
    NBTestNimbraDatabase source;
    ASSERT_TRUE(sourceProject.Ok() && sourceProject.Open(source));
    // The source has one row more than the target, and one file for three rows. That gives each
    // outcome once: copied, archive missing, and no matching row in the target.
    ASSERT_EQ(StoreRows(source, {"00000001.dat", "00000002.dat", "00000003.dat"}).size(), 3U);
    ASSERT_EQ(StoreRows(m_db, {"00000001.dat", "00000002.dat"}).size(), 2U);
    WriteWholeFile(sourceProject.Path("Attach/00000001.dat"), "one");
    nb_log_test::LogCapture log;
    EXPECT_TRUE(m_db.ConvertFileAttachmentArchivesFrom(source));
    EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000001.dat")), "one");
    EXPECT_FALSE(fs::exists(m_project.Path("Attach/00000002.dat")));
    // The third archive has no file either, yet it is reported once, as an orphan, and not a
    // second time as missing data.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "3 No archive data was found for " + sourceProject.Path("Attach/00000002.dat") +
                      " during project conversion.",
                  "4 An orphaned file attachment record, 00000003.dat, was found in the source "
                  "database."}));
}

// An attachment table whose conversion of every archive fails.
class FailingConversionTable : public CCbDbTblFileAttachment {
public:
    // Answers failure at once and touches no row, which leaves the caller's handling of a failed
    // conversion as the thing under test.
    bool ConvertAllFileAttachments(bool, int32_t, const char*) override { return false; }
};

// Makes the conversion step callable from a test and can swap in the failing table. The flag is
// read while the tables are being created, so it has to be set before the project is opened.
class ConversionDatabase : public NBTestNimbraDatabase {
public:
    using CNimbraDatabase::RunPendingAttachmentConversion;
    void CreateNativeTableObjects(uint8_t conversionMode) override {
        // The base call comes first so that the failing table replaces the regular one; in the
        // other order the regular table would take its place again.
        NBTestNimbraDatabase::CreateNativeTableObjects(conversionMode);
        if (m_bFailConversion) {
            GiveNativeTable<FailingConversionTable>(m_FileAttachmentTblMgr, conversionMode);
        }
    }
    bool m_bFailConversion = false;
};

TEST(AttachmentConversionTest, OnlyASucceededConversionClearsThePendingOption) {
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "succeeding");
        NBNativeProject project;
        ConversionDatabase db;
        db.m_bFailConversion = fail;
        ASSERT_TRUE(project.Ok() && project.Open(db));
        // The default options record goes in first, so that there is a record for the pending flag
        // to be set in.
        ASSERT_TRUE(db.m_DbOptionsTblMgr.InsertDefaultRecords());
        ASSERT_TRUE(db.m_DbOptionsTblMgr.SetConvertAttachmentsOnRestart(true));
        EXPECT_EQ(db.RunPendingAttachmentConversion(), !fail);
        CNBDbOptions options;
        ASSERT_TRUE(db.m_DbOptionsTblMgr.GetOptions(options));
        // After a failure the option stays set, leaving the conversion pending. After a success it
        // is cleared, so the work is not repeated.
        EXPECT_EQ(options.GetFlag(kOptConvertAttachments), fail);
    }
}

// ---- Archive files and their rows ----

bool ArchiveExists(const NBNativeProject& project, const char* name) {
    return fs::exists(project.Path(std::string("Attach/") + name));
}

TEST_F(AttachmentRecordsTest, ASharedArchiveGoesOnlyWithItsLastRowAndOnlyOnCommit) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 2, nullptr));
    CDefectEvent event;
    event.AddFileAttachment(MakeAttachment("00000001.dat"));
    {
        // The block ends this holder's life before the saves below take a connection of their own.
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
        ASSERT_TRUE(m_db.SaveEventAttachments(&event, 8, nullptr, 25));
        ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    }
    WriteWholeFile(m_project.Path("Attach/00000001.dat"), "shared");

    report.GetFileAttachment(1)->SetDeleted();
    ASSERT_TRUE(SaveReport(m_db, report, 2, nullptr));
    EXPECT_EQ(report.GetFileAttachmentCount(), 0);
    // The event's row still names the file, so deleting the report's row must not take it away,
    // even though that delete has been committed.
    EXPECT_TRUE(ArchiveExists(m_project, "00000001.dat"));

    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
    ASSERT_TRUE(m_db.DeleteFileAttachmentsForOwner(8, kAttachmentOwnerEvent, nullptr));
    // No row names the file any more, but the transaction is still open. Removing it now could not
    // be undone by a rollback.
    EXPECT_TRUE(ArchiveExists(m_project, "00000001.dat"));
    ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    EXPECT_FALSE(ArchiveExists(m_project, "00000001.dat"));
}

TEST_F(AttachmentRecordsTest, ARolledBackDeleteKeepsTheRowAndItsArchive) {
    CReportedByRecord report;
    report.AddFileAttachment(MakeAttachment("00000001.dat"));
    ASSERT_TRUE(SaveReport(m_db, report, 4, nullptr));
    WriteWholeFile(m_project.Path("Attach/00000001.dat"), "kept");
    // Two routes to the same delete. The first uses its object up, since a successful save drops
    // the attachment from the report's list; the second goes by owner id and needs no object.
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
        // Read inside the transaction, where the delete already shows. This proves that the
        // rollback had something to undo.
        ASSERT_TRUE(m_db.ReadFileAttachments(&during, 4, kAttachmentOwnerReportedBy));
        EXPECT_EQ(during.GetEntryCount(), 0);
        // The rollback must restore the row and also drop the pending file delete; otherwise the
        // restored row would name a file that is gone.
        ASSERT_TRUE(holder.RollbackTransaction());
        EXPECT_EQ(ReadWholeFile(m_project.Path("Attach/00000001.dat")), "kept");
        CFileAttachmentList left;
        ASSERT_TRUE(m_db.ReadFileAttachments(&left, 4, kAttachmentOwnerReportedBy));
        ASSERT_EQ(left.GetEntryCount(), 1);
        EXPECT_STREQ(left.GetAt(1)->GetArchiveFile().GetText(), "00000001.dat");
    }
}

TEST_F(AttachmentRecordsTest, AHostileStoredArchiveNameDeletesNothingWhenItsRowGoes) {
    const std::vector<std::string> names = {"../x", "a/b", ".hidden"};
    const std::vector<int32_t> ids = StoreRows(m_db, names);
    ASSERT_EQ(ids.size(), names.size());
    // Where each name would point from the attachment folder.
    const std::vector<std::string> targets = {m_project.Path("x"), m_project.Path("Attach/a/b"),
                                              m_project.Path("Attach/.hidden")};
    // "a/b" needs its folder to exist before a file can be put where that name points.
    fs::create_directory(m_project.Path("Attach/a"));
    for (const std::string& target : targets) {
        WriteWholeFile(target, "victim");
    }
    nb_log_test::LogCapture log;
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder) && holder.StartTransaction());
    // Both delete routes are covered: one row goes by its id, the other two by their owner.
    EXPECT_TRUE(m_db.DeleteFileAttachmentRecord(ids[0]));
    EXPECT_TRUE(m_db.DeleteFileAttachmentsForOwner(1, kAttachmentOwnerReportedBy, nullptr));
    ASSERT_TRUE(m_db.CommitTransactionWithFileFlushing(holder));
    // Checked after the commit, because that is when archive files are removed.
    for (const std::string& target : targets) {
        EXPECT_EQ(ReadWholeFile(target), "victim") << target;
    }
    CFileAttachmentList left;
    ASSERT_TRUE(m_db.ReadFileAttachments(&left, 1, kAttachmentOwnerReportedBy));
    EXPECT_EQ(left.GetEntryCount(), 0);
    // One line for each row, three in all. A refused name costs a log line but does not stop the
    // row from being deleted.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(
                               names.size(),
                               "2 Unable to delete the attachment archive file because its name "
                               "is not a valid archive file name."));
}

}  // namespace
}  // namespace nb_attachment_records_test
