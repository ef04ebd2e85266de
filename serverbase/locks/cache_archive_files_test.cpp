/*
 * Tests how the cache core numbers attachment archive files and how it checks and joins their
 * paths. The fixture points a test core at a temporary folder with a real Attach directory, so the
 * numbering meets files on disk, and most of its tests check the counter as well as the name. The
 * ArchivePath tests use directories that need not exist, because building a path only checks the
 * name and joins strings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "serverbase/locks/cache_core_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "tests/support/temp_folder.h"

namespace {

// Captured lines are compared whole, so the wording must match the logging code exactly; the
// leading number goes with the level, here kLogError.
const char* const kLockFailedText =
    "2 The file attachment archive number could could not be generated, unable to get cache "
    "write lock.";
const char* const kMaximumText =
    "2 The file attachment archive number has hit the maximum value.  The database cannot accept "
    "any additional file attachments.";

class ArchiveFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test body be skipped, so no test runs without its
        // folder.
        ASSERT_TRUE(folder.Ok());
        std::filesystem::create_directory(folder.Path("Attach"));
        cache.SetDatabaseDirectory(folder.Root().c_str());
    }
    // The content does not matter, since the numbering only asks whether the file exists.
    void PutArchive(const char* name) { WriteWholeFile(folder.Path("Attach/") + name, "x"); }

    NBTempFolder folder;
    NBTestCacheCore cache;
};

TEST_F(ArchiveFilesTest, NumbersOfFilesOnDiskAreSkipped) {
    PutArchive("00000001.dat");
    PutArchive("00000002.dat");
    CNBString name;
    ASSERT_TRUE(cache.GetNextAttachmentArchiveFilename(name));
    EXPECT_STREQ(name.GetText(), "00000003.dat");
    // Numbers 1 and 2 are taken, 3 is handed out, and the counter stands one past it.
    EXPECT_EQ(cache.GetNextArchiveNumber(), 4u);
    // No file 00000003.dat was created in between; the counter alone keeps the number from being
    // given again.
    ASSERT_TRUE(cache.GetNextAttachmentArchiveFilename(name));
    EXPECT_STREQ(name.GetText(), "00000004.dat");
}

// A file we may not read still holds an attachment.
TEST_F(ArchiveFilesTest, AnUnreadableFileIsSkippedToo) {
    PutArchive("00000001.dat");
    // Checking existence needs rights on the folder, not on the file. Run as root, the file stays
    // readable and the test shows no more than the one before.
    std::filesystem::permissions(folder.Path("Attach/00000001.dat"), std::filesystem::perms::none);
    CNBString name;
    ASSERT_TRUE(cache.GetNextAttachmentArchiveFilename(name));
    EXPECT_STREQ(name.GetText(), "00000002.dat");
}

TEST_F(ArchiveFilesTest, TheMaximumIsRefusedAndTheCounterKept) {
    nb_log_test::LogCapture log;
    cache.SetNextArchiveNumber(CHalvornDbCacheCore::kMaxArchiveNumber);
    // The preset text shows that a refusal leaves the caller's name alone.
    CNBString name("kept");
    EXPECT_FALSE(cache.GetNextAttachmentArchiveFilename(name));
    EXPECT_STREQ(name.GetText(), "kept");
    EXPECT_EQ(cache.GetNextArchiveNumber(), CHalvornDbCacheCore::kMaxArchiveNumber);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kMaximumText});

    // The last number handed out is the one below.
    cache.SetNextArchiveNumber(CHalvornDbCacheCore::kMaxArchiveNumber - 1);
    ASSERT_TRUE(cache.GetNextAttachmentArchiveFilename(name));
    // The format's width of eight is a minimum, so this number keeps all ten digits.
    EXPECT_STREQ(name.GetText(), "2147483646.dat");
}

TEST_F(ArchiveFilesTest, AWriterElsewhereMakesTheRequestFailWithItsText) {
    nb_log_test::LogCapture log;
    CNBString name;
    {
        // The constructor returns only after the other thread has tried for the lock, so the call
        // below meets a busy cache and gives up after the shortened wait.
        NBWriterElsewhere writer(cache);
        ASSERT_TRUE(writer.Holds());
        EXPECT_FALSE(cache.GetNextAttachmentArchiveFilename(name));
    }
    // The counter still has its starting value, because the call returned before reaching the
    // increment.
    EXPECT_EQ(cache.GetNextArchiveNumber(), 1u);
    const std::vector<std::string> lines = log.Lines();
    // Only the presence of the line is asked for, so further lines in the log do not fail the
    // test.
    EXPECT_NE(std::find(lines.begin(), lines.end(), kLockFailedText), lines.end());
}

// An attachment save asks for its name while it holds the write lock.
TEST_F(ArchiveFilesTest, ANameIsHandedOutInsideTheCallersWriteLock) {
    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.WriteLock());
    CNBString name;
    ASSERT_TRUE(cache.GetNextAttachmentArchiveFilename(name));
    EXPECT_STREQ(name.GetText(), "00000001.dat");
    // The guard inside the call has come and gone by now, and the outer lock must still be held.
    EXPECT_EQ(lock.GetWriteState(), 2);
}

TEST_F(ArchiveFilesTest, ConcurrentCallersGetUniqueNames) {
    constexpr int kThreads = 8;
    constexpr int kCalls = 1000;
    std::vector<std::vector<std::string>> names(kThreads);
    // The latch lets the threads go together, so that their calls really overlap.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. Each thread appends only to
        // its own list in the presized vector, so the lists need no mutex.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            CNBString name;
            for (int i = 0; i < kCalls; ++i) {
                if (cache.GetNextAttachmentArchiveFilename(name)) {
                    names[t].push_back(name.GetText());
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> unique;
    for (const auto& list : names) {
        // A call that failed, for instance on a lock timeout, shows up here as a short list.
        EXPECT_EQ(list.size(), static_cast<size_t>(kCalls));
        unique.insert(list.begin(), list.end());
    }
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kCalls));
    // Eight threads with 1000 calls take the numbers 1 to 8000 from an empty folder, which leaves
    // the counter at 8001.
    EXPECT_EQ(cache.GetNextArchiveNumber(), static_cast<uint32_t>(kThreads * kCalls + 1));
}

TEST(ArchivePath, JoinsTheFolderAttachAndTheName) {
    NBTestCacheCore cache(1, "/p/proj");
    CNBString path;
    ASSERT_TRUE(cache.BuildAttachmentArchivePath(path, "00000012.dat"));
    EXPECT_STREQ(path.GetText(), "/p/proj/Attach/00000012.dat");
    // A trailing slash on the directory must not double the separator.
    cache.SetDatabaseDirectory("/p/proj/");
    ASSERT_TRUE(cache.BuildAttachmentArchivePath(path, "00000012.dat"));
    EXPECT_STREQ(path.GetText(), "/p/proj/Attach/00000012.dat");
}

TEST(ArchivePath, HostileNamesAreRefused) {
    NBTestCacheCore cache(1, "/p/proj");
    // Several entries pass all checks but one: "0000000a.dat" and "-0000001.dat" fail only on a
    // non-digit, "00000001.DAT" only on the case of its ending.
    const char* const refused[] = {
        "../x.dat",
        "1.dat",
        "0000000a.dat",
        "00000001.dat/..",
        "/00000001.dat",
        "00000001.DAT",
        "000000001.dat",
        "00000001.dat ",
        "-0000001.dat",
        "..\\00000001",
        "",
        nullptr,
    };
    for (const char* name : refused) {
        // The stale text shows that a refusal also empties the path, so no caller can go on with
        // an old one.
        CNBString path("stale");
        EXPECT_FALSE(cache.BuildAttachmentArchivePath(path, name)) << (name ? name : "(null)");
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_FALSE(CHalvornDbCacheCore::IsValidArchiveFileName(name));
    }
    // Only the form counts; neither file exists.
    EXPECT_TRUE(CHalvornDbCacheCore::IsValidArchiveFileName("00000000.dat"));
    EXPECT_TRUE(CHalvornDbCacheCore::IsValidArchiveFileName("99999999.dat"));
}

}  // namespace
