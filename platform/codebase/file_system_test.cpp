/*
 * Exercises the POSIX file system and the write-back block cache against real files in a temporary
 * folder. The file tests compare the engine code of each call with what is then on disk, while the
 * cache tests compare what the cache returns with what the file holds before and after a flush.
 * Two process-wide values, the cached byte count and the cap, outlive a single test, so checks on
 * them are relative to a value read beforehand, and a changed cap is put back.
 */
#include "platform/codebase/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace nbcb {
namespace {

// googletest builds a new fixture for each test, so each one starts with its own folder and file
// names cannot clash between tests.
class FileSystemTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // Uses EXPECT_EQ because the fatal ASSERT macros only compile in functions returning void. A
    // failed open is reported with its path and the test goes on.
    std::unique_ptr<CNBFile> OpenOk(const std::string& path, NBOpenMode mode) {
        std::unique_ptr<CNBFile> file;
        EXPECT_EQ(m_fs.Open(path, mode, file), kOk) << path;
        return file;
    }

    NBTempFolder m_folder;
    CNBFileSystem& m_fs = DefaultFileSystem();
};

TEST_F(FileSystemTest, OpenModesAndPositionedIo) {
    const std::string path = m_folder.Path("A.NBT");
    std::unique_ptr<CNBFile> file;
    EXPECT_EQ(m_fs.Open(path, NBOpenMode::kRead, file), kErrFileNotFound);
    EXPECT_EQ(m_fs.Open(path, NBOpenMode::kReadWrite, file), kErrFileNotFound);
    // The folder exists but is not a file that can be opened, so the code is kErrOpen and not
    // kErrFileNotFound.
    EXPECT_EQ(m_fs.Open(m_folder.Root(), NBOpenMode::kRead, file), kErrOpen);

    file = OpenOk(path, NBOpenMode::kCreateNew);
    // Written before the head on purpose: the offset alone decides where bytes land, and the file
    // grows to 10 + 4 = 14 bytes.
    ASSERT_EQ(file->WriteAt(10, "tail", 4), kOk);  // past the end: the gap reads as zeros
    ASSERT_EQ(file->WriteAt(0, "head", 4), kOk);
    EXPECT_EQ(file->Size(), 14);
    char buffer[32];
    // 32 bytes are asked for at offset 8 of 14, so 6 come back: gap bytes 8 and 9, then "tail".
    EXPECT_EQ(file->ReadAt(8, buffer, sizeof buffer), 6);  // short only at the end
    // The explicit length is needed because the text starts with NUL bytes, which would otherwise
    // end it at once.
    EXPECT_EQ(std::string(buffer, 6), std::string("\0\0tail", 6));
    // Starting beyond the end is an empty read, not an error.
    EXPECT_EQ(file->ReadAt(100, buffer, sizeof buffer), 0);
    ASSERT_EQ(file->Truncate(4), kOk);
    ASSERT_EQ(file->Sync(), kOk);
    EXPECT_EQ(ReadWholeFile(path), "head");
    file.reset();

    EXPECT_EQ(m_fs.Open(path, NBOpenMode::kCreateNew, file), kErrFileExists);
    file = OpenOk(path, NBOpenMode::kRead);
    EXPECT_EQ(file->WriteAt(0, "x", 1), kErrWrite);
    file = OpenOk(path, NBOpenMode::kCreateTruncate);
    EXPECT_EQ(file->Size(), 0);
}

TEST_F(FileSystemTest, RenameRemoveListAndDirectorySync) {
    const std::string from = m_folder.Path("TMP.NBT");
    const std::string to = m_folder.Path("DEFECTS.NBT");
    WriteWholeFile(from, "new");
    WriteWholeFile(to, "old");
    ASSERT_EQ(m_fs.Rename(from, to), kOk);
    EXPECT_EQ(ReadWholeFile(to), "new");
    EXPECT_FALSE(m_fs.Exists(from));
    // The first rename consumed the source, so repeating it finds nothing to move.
    EXPECT_EQ(m_fs.Rename(from, to), kErrFileNotFound);
    EXPECT_EQ(m_fs.SyncDirectory(DirectoryOf(to)), kOk);
    EXPECT_EQ(m_fs.SyncDirectory(m_folder.Path("none")), kErrFileNotFound);

    std::vector<std::string> names;
    ASSERT_EQ(m_fs.ListDirectory(m_folder.Root(), names), kOk);
    // With a single entry left, the comparison does not depend on the order in which a directory
    // is listed.
    EXPECT_EQ(names, std::vector<std::string>{"DEFECTS.NBT"});
    EXPECT_EQ(m_fs.ListDirectory(m_folder.Path("none"), names), kErrFileNotFound);

    ASSERT_EQ(m_fs.Remove(to), kOk);
    EXPECT_FALSE(m_fs.Exists(to));
    EXPECT_EQ(m_fs.Remove(to), kErrFileNotFound);

    EXPECT_EQ(DirectoryOf("/db/DEFECTS.NBT"), "/db");
    // A file directly under the root must give "/" and not an empty string.
    EXPECT_EQ(DirectoryOf("/DEFECTS.NBT"), "/");
    EXPECT_EQ(DirectoryOf("DEFECTS.NBT"), ".");
}

TEST_F(FileSystemTest, LocksConflictBetweenOpensOfOneProcess) {
    const std::string path = m_folder.Path("LOCKED.NBT");
    WriteWholeFile(path, "x");
    std::unique_ptr<CNBFile> first = OpenOk(path, NBOpenMode::kReadWrite);
    std::unique_ptr<CNBFile> second = OpenOk(path, NBOpenMode::kRead);
    ASSERT_EQ(first->TryLock(NBLockKind::kShared), kOk);
    EXPECT_EQ(second->TryLock(NBLockKind::kShared), kOk);
    EXPECT_EQ(second->Unlock(), kOk);
    // Turns the shared lock into an exclusive one on the same object. This succeeds only because
    // the second object unlocked just before.
    ASSERT_EQ(first->TryLock(NBLockKind::kExclusive), kOk);
    EXPECT_EQ(second->TryLock(NBLockKind::kShared), kErrInUse);
    EXPECT_EQ(second->TryLock(NBLockKind::kExclusive), kErrInUse);
    first.reset();  // closing releases
    // The second object was opened for reading only, yet may hold the exclusive lock: the lock
    // kind is independent of the open mode.
    EXPECT_EQ(second->TryLock(NBLockKind::kExclusive), kOk);
}

TEST_F(FileSystemTest, BlockCacheWritesBackOnlyAtFlushOrEviction) {
    const std::string path = m_folder.Path("CACHE.BIN");
    WriteWholeFile(path, std::string(16, 'h') + std::string(40, 'r'));
    std::unique_ptr<CNBFile> file = OpenOk(path, NBOpenMode::kReadWrite);
    const size_t before = CNBCacheBudget::ProcessBytes();
    {
        // Offsets passed to the cache are file offsets, with block 0 starting at 16. The read at
        // 20 for 20 bytes below covers 4 to 24 relative to that base, hence blocks 0, 1 and 2.
        CNBBlockCache cache(*file, 16, 8, 1 << 20);
        char bytes[20];
        EXPECT_EQ(cache.Read(10, bytes, 4), kErrRead);   // below the cached range
        EXPECT_EQ(cache.Read(50, bytes, 10), kErrRead);  // past the end
        ASSERT_EQ(cache.Read(20, bytes, 20), kOk);       // spans three blocks
        EXPECT_EQ(std::string(bytes, 20), std::string(20, 'r'));

        // Covers the last two bytes of block 1 and all of block 2, so a partly dirty block must
        // keep its other bytes.
        ASSERT_EQ(cache.Write(30, "WWWWWWWWWW", 10), kOk);
        ASSERT_EQ(cache.Write(56, "appended", 8), kOk);  // at the end
        EXPECT_EQ(cache.End(), 64u);
        EXPECT_EQ(ReadWholeFile(path).size(), 56u);  // nothing written yet
        EXPECT_EQ(CNBCacheBudget::ProcessBytes(), before + cache.CachedBytes());
        ASSERT_EQ(cache.Flush(), kOk);
        EXPECT_EQ(ReadWholeFile(path), std::string(16, 'h') + std::string(14, 'r') +
                                           std::string(10, 'W') + std::string(16, 'r') +
                                           "appended");

        // With a budget of one block every further block evicts the previous
        // one, dirty ones written first.
        cache.SetBudget(8);
        // Writes five blocks, at 16, 24, 32, 40 and 48. The first four are evicted and reach the
        // file; the one at 48 stays in memory, dirty.
        for (uint64_t at = 16; at < 56; at += 8) {
            ASSERT_EQ(cache.Write(at, "abcdefgh", 8), kOk);
        }
        EXPECT_EQ(cache.CachedBytes(), 8u);
        ASSERT_EQ(cache.Read(48, bytes, 8), kOk);
        EXPECT_EQ(std::string(bytes, 8), "abcdefgh");
        cache.Clear();  // drops the last dirty block
        std::string expected = std::string(16, 'h');
        for (int i = 0; i < 4; ++i) {
            expected += "abcdefgh";
        }
        // Bytes 48 to 55 still hold the old 'r' because their block was cleared before any
        // write-back.
        EXPECT_EQ(ReadWholeFile(path), expected + std::string(8, 'r') + "appended");
    }
    // The inner scope ends the cache first, so its bytes must have left the process count by now.
    EXPECT_EQ(CNBCacheBudget::ProcessBytes(), before);
}

TEST_F(FileSystemTest, ProcessCapBoundsEveryCache) {
    const std::string path = m_folder.Path("CAP.BIN");
    WriteWholeFile(path, std::string(4096, 'x'));
    std::unique_ptr<CNBFile> file = OpenOk(path, NBOpenMode::kReadWrite);
    const size_t oldCap = CNBCacheBudget::ProcessCap();
    // Leaves room for four 64-byte blocks on top of what is already counted.
    CNBCacheBudget::SetProcessCap(CNBCacheBudget::ProcessBytes() + 256);
    {
        CNBBlockCache a(*file, 0, 64, 1 << 20);
        CNBBlockCache b(*file, 0, 64, 1 << 20);
        char byte;
        for (uint64_t at = 0; at < 4096; at += 64) {
            ASSERT_EQ(a.Read(at, &byte, 1), kOk);
            ASSERT_EQ(b.Read(at, &byte, 1), kOk);
        }
        // Each cache has its own pool with a budget far above the file size, so only the shared
        // cap can hold them down. The bound allows one block beyond it.
        EXPECT_LE(a.CachedBytes() + b.CachedBytes(), 256u + 64u);
        EXPECT_GE(a.CachedBytes(), 64u);  // the block in use stays
    }
    // The cap belongs to the process, so later tests would inherit the small one.
    CNBCacheBudget::SetProcessCap(oldCap);
}

// Counts the reads that reach the file.
class CCountingFile final : public CNBFile {
public:
    explicit CCountingFile(CNBFile& real) : m_real(real) {}
    int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
        // Counts calls, not bytes: one read covering several neighbouring blocks adds one.
        ++m_nReads;
        return m_real.ReadAt(offset, data, size);
    }
    int32_t WriteAt(uint64_t offset, const void* data, size_t size) override {
        return m_real.WriteAt(offset, data, size);
    }
    int64_t Size() override { return m_real.Size(); }
    int32_t Truncate(uint64_t size) override { return m_real.Truncate(size); }
    int32_t Sync() override { return m_real.Sync(); }
    int32_t TryLock(NBLockKind kind) override { return m_real.TryLock(kind); }
    int32_t Unlock() override { return m_real.Unlock(); }
    const std::string& Path() const override { return m_real.Path(); }

    int m_nReads = 0;

private:
    // Borrowed, so the wrapped file must outlive this object.
    CNBFile& m_real;
};

TEST_F(FileSystemTest, BlockCacheReadsAheadOnlyWhenAWalkGoesForward) {
    // 64 blocks of 16 bytes, each filled with its own letter.
    constexpr size_t kBlock = 16;
    constexpr uint64_t kBlocks = 64;
    std::string content;
    for (uint64_t i = 0; i < kBlocks; ++i) {
        // Letters repeat after 26 blocks, but neighbours always differ, so a run split at the
        // wrong place shows up.
        content += std::string(kBlock, static_cast<char>('a' + i % 26));
    }
    const std::string path = m_folder.Path("AHEAD.BIN");
    WriteWholeFile(path, content);
    std::unique_ptr<CNBFile> real = OpenOk(path, NBOpenMode::kReadWrite);
    CCountingFile file(*real);
    char bytes[kBlock];

    {
        // Every third block: each miss reads its own block and no more.
        CNBBlockCache cache(file, 0, kBlock, 1 << 20);
        for (uint64_t i = 0; i < kBlocks; i += 3) {
            ASSERT_EQ(cache.Read(i * kBlock, bytes, kBlock), kOk);
            EXPECT_EQ(std::string(bytes, kBlock), content.substr(i * kBlock, kBlock));
        }
        // Blocks 0, 3, up to 63 make 22 misses, and an equal number of reads shows that nothing
        // was fetched ahead.
        EXPECT_EQ(file.m_nReads, 22);
        EXPECT_EQ(cache.CachedBytes(), 22 * kBlock);
    }

    // A forward walk takes a few reads, and a written block it meets keeps
    // what was written rather than the file's older bytes.
    file.m_nReads = 0;
    {
        CNBBlockCache cache(file, 0, kBlock, 1 << 20);
        ASSERT_EQ(cache.Write(20 * kBlock, "WRITTEN-NOT-SYNC", kBlock), kOk);
        std::string expected = content;
        expected.replace(20 * kBlock, kBlock, "WRITTEN-NOT-SYNC");
        // Steps of 4 bytes touch each block four times, 256 cache reads in all, which must cost at
        // most 12 file reads for 64 blocks.
        for (uint64_t at = 0; at < kBlocks * kBlock; at += 4) {
            ASSERT_EQ(cache.Read(at, bytes, 4), kOk);
            ASSERT_EQ(std::string(bytes, 4), expected.substr(at, 4)) << at;
        }
        EXPECT_LE(file.m_nReads, 12);
        EXPECT_EQ(cache.CachedBytes(), kBlocks * kBlock);
        ASSERT_EQ(cache.Flush(), kOk);
        EXPECT_EQ(ReadWholeFile(path), expected);
    }

    // A pool with room for a few blocks reads no further ahead than it keeps.
    {
        CNBBlockCache cache(file, 0, kBlock, 4 * kBlock);
        for (uint64_t at = 0; at < kBlocks * kBlock; at += kBlock) {
            ASSERT_EQ(cache.Read(at, bytes, kBlock), kOk);
            // Checked after each read, so a read-ahead that overfills the four-block budget is
            // caught at the step where it happens.
            EXPECT_LE(cache.CachedBytes(), 4 * kBlock);
        }
    }
}

}  // namespace
}  // namespace nbcb
