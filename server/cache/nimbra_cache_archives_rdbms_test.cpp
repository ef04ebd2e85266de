// Attachment archives of a PostgreSQL project that keeps them in its
// database: the cache's own converter step moves each archive in, and a
// download then gets a temporary copy.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "server/cache/file_attachment_converter_thread.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Follows one small archive from the project's folder into the ATTACHMT table and out again as a
// temporary file.
TEST(CacheArchiveRdbmsTest, TheCachesStepMovesAnArchiveInAndADownloadGetsATemporaryCopy) {
    nb_nimbra_test::NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    CNimbraDbCache cache;
    int32_t lockStatus = 0;
    ASSERT_TRUE(cache.Initialize(1, project.Dir().c_str(), false, &lockStatus, 2,
                                 project.ConnectionId(), nb_nimbra_test::kTestProjectUUID));
    // Set before the converter runs, because the step stores nothing while the option is off, as
    // the end of the test shows.
    cache.GetProjectOptions().SetFlag(kOptAttachmentsInDatabase, true);
    CNimbraDatabase& db = cache.GetNimbraDatabase();
    CFileAttachmentConverterThread& converter = cache.GetAttachmentConverter();

    // The length is given because the data holds a zero byte: without it the string would end
    // after the first character. The zero and the 0xFF show that the bytes pass through the
    // database unchanged.
    const std::string data("a\0b\xff", 4);
    const std::string archive = project.Path("Attach/00000001.dat");
    WriteWholeFile(archive, data);
    CReportedByRecord report;
    auto attachment = std::make_unique<CFileAttachment>();
    attachment->SetFileName("crash.log");
    attachment->SetArchiveFile("00000001.dat");
    attachment->SetFileSize(4);
    report.AddFileAttachment(std::move(attachment));
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder) && holder.StartTransaction());
        ASSERT_TRUE(db.SaveReportedByAttachments(&report, 7, &converter, 25));
        // Committed before the converter thread starts, so the row is there for it to find.
        ASSERT_TRUE(db.CommitTransactionWithFileFlushing(holder));
    }
    ASSERT_TRUE(converter.SpawnThread());
    // The thread must have finished before the table and the folder are checked.
    ASSERT_TRUE(converter.WaitWhileRunning(10000));
    EXPECT_EQ(project.Pg().Query("SELECT ArchvFile, AttachInDB FROM ATTACHMT"), "00000001.dat|1");
    // The archive is moved, not copied: once the row is marked as stored, the file is gone.
    EXPECT_FALSE(std::filesystem::exists(archive));

    CNBString path;
    bool temporary = false;
    ASSERT_NE(cache.PrepareFileAttachmentForDownload(path, "00000001.dat", temporary), nullptr);
    EXPECT_TRUE(temporary);
    EXPECT_EQ(ReadWholeFile(path.GetText()), data);
    // The temporary copy is still there after the download call, so the test deletes it.
    std::filesystem::remove(path.GetText());
    // An archive name that was never saved yields null instead of a path.
    EXPECT_EQ(cache.PrepareFileAttachmentForDownload(path, "00000002.dat", temporary), nullptr);

    // With the option off the step stores nothing.
    cache.GetProjectOptions().SetFlag(kOptAttachmentsInDatabase, false);
    CFileAttachment another;
    another.SetRecordID(1);
    EXPECT_FALSE(cache.ConvertNextFileAttachment(another));
    cache.Uninitialize();
}

}  // namespace
