/*
 * Drives a memo file through create, write, read, flush and reopen, and compares results with
 * images of the file built by hand, byte by byte. The helpers produce big-endian numbers and
 * binary test data; each test then works on one file in a temporary folder of its own. A block
 * number passed by reference carries a memo's identity: a write reads the old position from it and
 * stores the new one there. The tests pin down the layout, the rule for staying in place or
 * moving, and the answer to damaged files.
 */
#include "platform/codebase/memo_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace nbcb {
namespace {

// Stores the highest byte first, by shifts of 24, 16, 8 and 0, so the result does not depend on
// the host's byte order: 9 becomes 00 00 00 09. The string must already reach at least at + 4
// bytes.
void PutBe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

// Since 7 and 256 share no factor, i * 7 % 256 runs through all 256 values before it repeats; a
// shorter length holds only some of them. A shorter result is a prefix of a longer one.
std::string AllByteValues(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>(i * 7 % 256);
    }
    return bytes;
}

class MemoFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
    std::string Path() const { return m_folder.Path("DEFECTS.FPT"); }

    NBTempFolder m_folder;
    CNBFileSystem& m_fs = DefaultFileSystem();
};

TEST_F(MemoFileTest, FileBytesFollowTheFormat) {
    std::unique_ptr<CNBMemoFile> memo;
    ASSERT_EQ(CNBMemoFile::Create(m_fs, Path(), true, memo), kOk);
    std::string expected(512, '\0');
    // The 512-byte header takes up blocks 0 to 7 of 64 bytes, so the first free block is 8.
    PutBe32(expected, 0, 8);
    expected[7] = 64;
    EXPECT_EQ(ReadWholeFile(Path()), expected);

    uint32_t block = 0;
    // Block 0 stands for no memo yet. The explicit length 5 carries the text past its zero byte.
    ASSERT_EQ(memo->Write(block, "ab\0cd", 5), kOk);
    EXPECT_EQ(block, 8u);
    ASSERT_EQ(memo->Flush(), kOk);
    PutBe32(expected, 0, 9);
    // An entry is a type, a length and the text. Here 8 + 5 = 13 bytes occupy one whole block,
    // zero-filled to 64, which moves the next free block to 9.
    std::string entry(64, '\0');
    PutBe32(entry, 0, 1);
    PutBe32(entry, 4, 5);
    entry.replace(8, 5, std::string("ab\0cd", 5));
    EXPECT_EQ(ReadWholeFile(Path()), expected + entry);
}

TEST_F(MemoFileTest, BinaryMemosRoundTripAndGrownMemosMove) {
    std::unique_ptr<CNBMemoFile> memo;
    ASSERT_EQ(CNBMemoFile::Create(m_fs, Path(), true, memo), kOk);
    const std::string icon = AllByteValues(1000);  // zero bytes included
    const std::string neighbour = "the memo after it";
    uint32_t iconBlock = 0;
    uint32_t neighbourBlock = 0;
    ASSERT_EQ(memo->Write(iconBlock, icon.data(), icon.size()), kOk);
    ASSERT_EQ(memo->Write(neighbourBlock, neighbour.data(), neighbour.size()), kOk);
    // (8 + 1000 + 63) / 64 rounds up to 16 blocks, so the neighbour starts directly behind the
    // icon.
    EXPECT_EQ(neighbourBlock, iconBlock + (8 + 1000 + 63) / 64);

    // Growing within its blocks, then shrinking, keeps the memo in place. (The
    // blocks a memo may use are those its current length fills.)
    uint32_t block = iconBlock;
    // With its 8 leading bytes this makes 1016, still within the 1024 bytes of 16 blocks.
    const std::string fits = AllByteValues(1008);  // fills the last of its blocks
    ASSERT_EQ(memo->Write(block, fits.data(), fits.size()), kOk);
    EXPECT_EQ(block, iconBlock);
    ASSERT_EQ(memo->Write(block, icon.data(), 900), kOk);
    EXPECT_EQ(block, iconBlock);

    // Growing past its blocks moves it to fresh ones and leaves the neighbour alone.
    const std::string grown = AllByteValues(100000);
    // Taken before the write, because a moved memo starts at what was the next free block. The
    // 100008 bytes then need 1563 blocks.
    const uint32_t nextFree = memo->NextFreeBlock();
    ASSERT_EQ(memo->Write(block, grown.data(), grown.size()), kOk);
    EXPECT_EQ(block, nextFree);
    EXPECT_EQ(memo->NextFreeBlock(), nextFree + (8 + 100000 + 63) / 64);

    // Works on a copy: an empty memo is stored as block 0, while block must keep pointing at the
    // grown memo for the reads after reopening.
    uint32_t empty = block;
    ASSERT_EQ(memo->Write(empty, "", 0), kOk);
    EXPECT_EQ(empty, 0u);
    ASSERT_EQ(memo->Flush(), kOk);
    memo.reset();

    ASSERT_EQ(CNBMemoFile::Open(m_fs, Path(), true, memo), kOk);
    std::string bytes;
    ASSERT_EQ(memo->Read(block, bytes), kOk);
    EXPECT_EQ(bytes, grown);
    ASSERT_EQ(memo->Read(neighbourBlock, bytes), kOk);
    EXPECT_EQ(bytes, neighbour);
    ASSERT_EQ(memo->Read(0, bytes), kOk);
    EXPECT_EQ(bytes, "");
    uint32_t length = 0;
    ASSERT_EQ(memo->ReadLength(block, length), kOk);
    EXPECT_EQ(length, 100000u);
    // The file was opened with true as the third argument, which makes it read-only; the damage
    // cases pass false because they write.
    EXPECT_EQ(memo->Write(block, "x", 1), kErrReadOnly);
}

TEST_F(MemoFileTest, DamageAnswersDataError) {
    // Header, then one memo of 5 bytes at block 8; next free block 9.
    std::string good(512 + 64, '\0');
    PutBe32(good, 0, 9);
    good[7] = 64;
    PutBe32(good, 512, 1);
    PutBe32(good, 516, 5);
    good.replace(520, 5, "hello");

    struct Case {
        const char* label;
        std::function<void(std::string&)> damage;
        uint32_t block;  // what the record points at
        // True where the header itself is unusable and Open refuses it; otherwise the damage shows
        // only when the memo is read.
        bool openFails;
    };
    // Limits worked out: length 57 needs 65 bytes and crosses into block 9, where 56 would just
    // fit. A length of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits. Cutting at 522 leaves the
    // entry's 8 leading bytes and two of its five letters.
    const std::vector<Case> cases = {
        {"block in the header", [](std::string&) {}, 3, false},
        {"block at the next free block", [](std::string&) {}, 9, false},
        {"block far past the end", [](std::string&) {}, 0xFFFFFFF0u, false},
        {"length past the next free block", [](std::string& b) { PutBe32(b, 516, 57); }, 8, false},
        {"length of 4 GiB", [](std::string& b) { PutBe32(b, 516, 0xFFFFFFFFu); }, 8, false},
        {"unknown memo type", [](std::string& b) { PutBe32(b, 512, 7); }, 8, false},
        {"memo cut off by the file's end", [](std::string& b) { b.resize(522); }, 8, false},
        {"next free block past the file", [](std::string& b) { PutBe32(b, 0, 40); }, 8, true},
        {"next free block inside the header", [](std::string& b) { PutBe32(b, 0, 2); }, 8, true},
        {"block size 0", [](std::string& b) { b[7] = 0; }, 8, true},
        {"file shorter than the header", [](std::string& b) { b.resize(300); }, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = good;
        c.damage(bytes);
        WriteWholeFile(Path(), bytes);
        std::unique_ptr<CNBMemoFile> memo;
        const int32_t rc = CNBMemoFile::Open(m_fs, Path(), false, memo);
        if (c.openFails) {
            EXPECT_EQ(rc, kErrData);
            continue;
        }
        ASSERT_EQ(rc, kOk);
        // A non-empty start value proves that a failed read clears the output.
        std::string read = "stale";
        EXPECT_EQ(memo->Read(c.block, read), kErrData);
        EXPECT_EQ(read, "");
        // A damaged old memo is not reused: the new one goes to fresh blocks.
        uint32_t block = c.block;
        ASSERT_EQ(memo->Write(block, "new", 3), kOk);
        // Three bytes need a single block, so a memo placed at the end is the last one before the
        // next free block.
        EXPECT_EQ(block, memo->NextFreeBlock() - 1);
        ASSERT_EQ(memo->Read(block, read), kOk);
        EXPECT_EQ(read, "new");
    }

    // The undamaged image must read back, which shows that the failures above come from the damage
    // and not from the image.
    WriteWholeFile(Path(), good);
    std::unique_ptr<CNBMemoFile> memo;
    ASSERT_EQ(CNBMemoFile::Open(m_fs, Path(), true, memo), kOk);
    std::string read;
    ASSERT_EQ(memo->Read(8, read), kOk);
    EXPECT_EQ(read, "hello");
}

}  // namespace
}  // namespace nbcb
