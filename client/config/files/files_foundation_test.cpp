/*
 * Checks the big-endian number helpers, the power-of-two helper and the replacing file against
 * real bytes. The number tests write through a memory file, rewind it and read back, so they
 * depend on where each call leaves the file position. The replacing-file tests work in a temporary
 * folder, and compare the target's content before and after a commit.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/config/files/big_endian.h"
#include "client/config/files/replacing_file.h"
#include "common/files/mem_file.h"
#include "tests/support/temp_folder.h"

namespace {

// Rewinds first, so the answer covers the whole file wherever the caller stood. The position is
// left after the last byte read, and callers that read on must seek again.
std::string BytesOf(CNBMemFile& file) {
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToStart();
    file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

TEST(BigEndianFile, NumbersGoMostSignificantByteFirst) {
    CNBMemFile file;
    ASSERT_TRUE(WriteBigEndianU16(file, 3));
    ASSERT_TRUE(WriteBigEndianU32(file, 258));
    // 258 is 1 * 256 + 2, hence 00 00 01 02. The explicit length 6 is needed because the literal
    // starts with a zero byte and would otherwise end there.
    EXPECT_EQ(BytesOf(file), std::string("\x00\x03\x00\x00\x01\x02", 6));

    file.SeekToStart();
    uint16_t small = 0;
    uint32_t wide = 0;
    uint8_t byte = 9;
    ASSERT_TRUE(ReadBigEndianU16(file, small));
    ASSERT_TRUE(ReadBigEndianU32(file, wide));
    EXPECT_EQ(small, 3);
    EXPECT_EQ(wide, 258u);
    // The file is used up: a short read is a failure and leaves the value.
    EXPECT_FALSE(ReadByteFromFile(file, byte));
    EXPECT_EQ(byte, 9);
}

TEST(BigEndianFile, ShortReadsAndFailedWritesAnswerFalse) {
    CNBMemFile file;
    // Three bytes are one short of a 32-bit number; 77 is a marker that shows whether the failed
    // read touched the value.
    file.Write("\x01\x02\x03", 3);
    file.SeekToStart();
    uint32_t wide = 77;
    EXPECT_FALSE(ReadBigEndianU32(file, wide));
    EXPECT_EQ(wide, 77u);

    NBTempFolder folder;
    const std::string path = folder.Path("read-only");
    {
        CNBFile create(path.c_str());
        ASSERT_TRUE(create.OpenCreate());
    }
    CNBFile reading(path.c_str());
    ASSERT_TRUE(reading.OpenRead());
    EXPECT_FALSE(WriteBigEndianU16(reading, 3));
}

TEST(BigEndianFile, PowersOfTwo) {
    const struct {
        int32_t n;
        // The edges matter here: negative exponents answer 1, 31 is the highest bit that fits, and
        // 32 answers 0, which a plain 32-bit shift by 32 would not guarantee.
        uint32_t power;
    } cases[] = {{0, 1}, {-1, 1}, {-40, 1}, {7, 128}, {31, 0x80000000u}, {32, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PowerOfTwo(c.n), c.power) << c.n;
    }
}

TEST(CNBReplacingFile, TargetKeepsItsBytesUntilTheCommit) {
    NBTempFolder folder;
    const std::string path = folder.Path("export.txt");
    {
        CNBFile old(path.c_str());
        ASSERT_TRUE(old.OpenCreate());
        // Longer than the later "new", so any tail left over from the old content would show in
        // the last comparison.
        old.Write("old bytes that are longer", 25);
    }
    {
        CNBReplacingFile file;
        ASSERT_TRUE(file.OpenBeside(path.c_str()));
        file.Write("new", 3);
        // Dropped without a commit: the old file stays whole, no temporary.
    }
    EXPECT_EQ(ReadWholeFile(path), "old bytes that are longer");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()),
                            std::filesystem::directory_iterator()),
              1);

    CNBReplacingFile file;
    ASSERT_TRUE(file.OpenBeside(path.c_str()));
    file.Write("new", 3);
    ASSERT_TRUE(file.CommitReplace());
    EXPECT_EQ(ReadWholeFile(path), "new");
}

TEST(CNBReplacingFile, AFolderThatCannotBeWrittenRefusesAtOnce) {
    // Root is not held back by permission bits, so the refusal could not be provoked.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into any folder";
    }
    NBTempFolder folder;
    const std::string locked = folder.Path("locked");
    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
    CNBReplacingFile file;
    EXPECT_FALSE(file.OpenBeside((locked + "/x.txt").c_str()));
    EXPECT_FALSE(file.CommitReplace());
}

}  // namespace
