/*
 * Checks the memory file through the calls a disk file answers too. The tests fill a file with
 * Write, move about with Seek and SeekFromEnd, and compare the contents by way of Text. Several
 * compare GetBytes before and after a call, which tells a kept block from a new or freed one. Two
 * use a temporary folder: one as the source of a copy, the other to show that the fixed path never
 * reaches the disk.
 */
#include "common/files/mem_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/test_support.h"
#include "common/time/date_time.h"
#include "tests/support/temp_folder.h"

namespace {

// An offset past the end is pulled back and succeeds, while offsets before the start, or past the
// end counted from the end, fail. With 1000 bytes, Seek(5000) lands on 1000, and SeekFromEnd takes
// -1000 but not -1001 or 1.
TEST(CNBMemFile, SeekClampsAndReadAtTheEndSetsEndOfFile) {
    CNBMemFile file;
    std::string data(1000, 'm');
    ASSERT_EQ(file.Write(data.data(), 1000), 1000);
    EXPECT_EQ(file.GetLength(), 1000);
    EXPECT_TRUE(file.Seek(5000));
    EXPECT_EQ(file.Tell(), 1000);
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 0);
    EXPECT_TRUE(file.IsEndOfFile());

    EXPECT_FALSE(file.SeekFromEnd(1));
    EXPECT_FALSE(file.SeekFromEnd(-1001));
    EXPECT_FALSE(file.Seek(-1));
    ASSERT_TRUE(file.SeekFromEnd(-1000));
    EXPECT_EQ(file.Tell(), 0);
    // The successful seek has cleared the flag that the empty read set.
    EXPECT_FALSE(file.IsEndOfFile());

    // Reaching the length is the end, even without a short read.
    char bytes[10];
    ASSERT_TRUE(file.SeekFromEnd(-10));
    EXPECT_EQ(file.Read(bytes, 10), 10);
    EXPECT_TRUE(file.IsEndOfFile());
}

// Two writes give 4 + 3000 = 3004 bytes. Overwriting at 2 leaves that length alone; writing 4
// bytes from 3003 replaces the last byte and ends at 3007.
TEST(CNBMemFile, WritesGrowOverwriteAndExtend) {
    CNBMemFile file;
    EXPECT_EQ(file.Write(nullptr, 5), 0);
    std::string big(3000, 'b');
    ASSERT_EQ(file.Write("head", 4), 4);
    ASSERT_EQ(file.Write(big.data(), 3000), 3000);
    ASSERT_TRUE(file.Seek(2));
    ASSERT_EQ(file.Write("XY", 2), 2);
    EXPECT_EQ(file.GetLength(), 3004);
    EXPECT_EQ(Text(file), "heXY" + big);
    ASSERT_TRUE(file.SeekFromEnd(-1));
    ASSERT_EQ(file.Write("tail", 4), 4);
    EXPECT_EQ(file.GetLength(), 3007);
    EXPECT_EQ(Text(file).substr(3003), "tail");
}

// The modes that empty here, 20 and 4112, both contain bit 16, which 4 and 68 lack. OpenCreate and
// Delete go further and give up the block itself.
TEST(CNBMemFile, OpenModesEmptyOrRewind) {
    CNBMemFile file;
    file.Write("abc", 3);
    EXPECT_TRUE(file.Open(4));
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetLength(), 3);
    EXPECT_TRUE(file.Open(68));
    EXPECT_EQ(file.GetLength(), 3);

    const uint8_t* block = file.GetBytes();
    EXPECT_TRUE(file.OpenReadWrite());  // mode 20 empties, keeping the block
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_EQ(file.GetBytes(), block);

    file.Write("abc", 3);
    EXPECT_TRUE(file.Open(4112));
    EXPECT_EQ(file.GetLength(), 0);

    file.Write("abc", 3);
    EXPECT_TRUE(file.OpenCreate());
    EXPECT_EQ(file.GetBytes(), nullptr);
    file.Write("abc", 3);
    EXPECT_TRUE(file.Delete());
    EXPECT_EQ(file.GetBytes(), nullptr);
    EXPECT_EQ(file.GetLength(), 0);
}

TEST(CNBMemFile, CrcAndPaddedWrites) {
    CNBMemFile file;
    EXPECT_EQ(file.ComputeCRC(), -1);
    file.WritePadded("123456789", 0);
    // The standard CRC-32 check value for the digits 1 to 9, so the sum agrees with other
    // implementations.
    EXPECT_EQ(file.ComputeCRC(), static_cast<int32_t>(0xCBF43926u));

    CNBMemFile padded;
    EXPECT_EQ(padded.WritePadded("abc", 6), 6);
    // A width below the text's length adds nothing and cuts nothing: both characters are written.
    EXPECT_EQ(padded.WritePaddedString(CNBString("de"), 1), 2);
    EXPECT_EQ(Text(padded), "abc   de");
}

TEST(CNBMemFile, CopyFromReadsTheWholeSource) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::string data(70000, 'c');
    // A zero byte inside the data shows that the copy goes by length and not as text.
    data[3] = '\0';
    WriteWholeFile(folder.Path("src"), data);
    CNBFile source(folder.Path("src").c_str());
    CNBMemFile file;
    file.Write("old contents", 12);
    int32_t crc = 0;
    ASSERT_TRUE(file.CopyFrom(source, &crc));
    EXPECT_EQ(Text(file), data);
    EXPECT_EQ(file.Tell(), 70000);
    EXPECT_EQ(crc, source.ComputeCRC());
    // Both the copy and ComputeCRC opened the source for themselves, so both had to close it
    // again.
    EXPECT_FALSE(source.IsOpen());

    CNBFile missing(folder.Path("missing").c_str());
    EXPECT_FALSE(file.CopyFrom(missing, nullptr));

    CNBMemFile other;
    ASSERT_TRUE(other.WriteFromMemFile(file, &crc));
    EXPECT_EQ(Text(other), data);
}

TEST(CNBMemFile, ReserveKeepsTheContents) {
    CNBMemFile file;
    ASSERT_TRUE(file.Reserve(10));
    file.Write("abc", 3);
    ASSERT_TRUE(file.Reserve(100000));
    EXPECT_EQ(Text(file), "abc");
    const uint8_t* block = file.GetBytes();
    // At most 90003 bytes are in use afterwards, within the 100000 reserved, so the pointer must
    // not change.
    std::string fill(90000, 'f');
    file.Write(fill.data(), 90000);
    EXPECT_EQ(file.GetBytes(), block);  // no growth within the reserved room
}

TEST(CNBMemFile, AnswersForAFileWithoutAPath) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // "MemoryFile" is a relative name, so the test works inside the temporary folder, where a
    // stray disk access would hit the file made below.
    ASSERT_EQ(::chdir(folder.Root().c_str()), 0);

    CNBMemFile file;
    file.SetPath("/somewhere/else");
    EXPECT_STREQ(file.GetPathText(), "MemoryFile");
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.IsMemoryFile());
    EXPECT_FALSE(file.IsNotReadWrite());
    EXPECT_TRUE(file.SetReadOnly());
    EXPECT_TRUE(file.MakeTempPath());
    EXPECT_EQ(file.Commit(), 0);
    EXPECT_EQ(file.LockRange(0, 10), 0);
    EXPECT_TRUE(file.SetModificationTime(CHVDateTime()));
    // Neither may touch a disk file that happens to be called "MemoryFile".
    WriteWholeFile(folder.Path("MemoryFile"), "disk");
    EXPECT_FALSE(file.MoveTo(folder.Path("moved").c_str(), false));
    EXPECT_EQ(ReadWholeFile(folder.Path("MemoryFile")), "disk");
    EXPECT_FALSE(PathExists(folder.Path("moved")));

    // The working directory belongs to the whole process, so later tests need it back.
    ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace
