/*
 * Checks the disk file class, the CRC-32 functions and string loading from files against real
 * files, permissions, locks and errors of the running system. Tests that need a path share a
 * fixture, whose folder gives them their file names; the two CRC tests work in memory alone. The
 * usual path is to write a file with a helper, act on it through a CNBFile, then look at the disk
 * through plain system calls or a helper, so the class is not its own witness. Tests that need
 * /dev/full, ACLs or a second file system skip themselves where these are absent.
 */
#include "common/files/nb_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/files/mem_file.h"
#include "common/nb_string.h"
#include "common/test_support.h"
#include "common/time/date_time.h"
#include "tests/support/temp_folder.h"

namespace {

// The published CRC-32 check value, the sum of the nine digits "123456789". It does not fit a
// positive int32_t, so the cast turns it into -873187034, the form in which the functions return
// it.
const int32_t kCheckCrc = static_cast<int32_t>(0xCBF43926u);

// The count includes the "." and ".." entries and the descriptor opendir itself holds, so only the
// difference between two calls means something. Without /proc it gives 0 each time and a
// comparison passes without proving anything.
int CountOpenDescriptors() {
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) {
            ++n;
        }
        ::closedir(dir);
    }
    return n;
}

// googletest builds a new fixture object for each test, so short names such as "a" or "src" can be
// used again in another test. The fatal assertion in SetUp keeps a test body from running without
// its folder.
class CNBFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
    std::string Path(const char* name) const { return m_folder.Path(name); }

    NBTempFolder m_folder;
};

// Compares the three entry points with known sums and with each other, including a sum continued
// over two calls.
TEST(CNBFileCrc, CheckValuesAndContinuation) {
    int32_t crc = -1;
    EXPECT_EQ(Crc32Update("123456789", 9, crc), kCheckCrc);
    EXPECT_EQ(crc, kCheckCrc);

    const char* fox = "The quick brown fox jumps over the lazy dog";
    int32_t split = -1;
    // After this call split holds a finished CRC of "The quick ", not an internal state. The next
    // call has to continue from it and reach the sum of the whole sentence.
    Crc32Update(fox, 10, split);
    Crc32Update(fox + 10, std::strlen(fox) - 10, split);
    EXPECT_EQ(split, static_cast<int32_t>(0x414FA339u));

    int32_t bytewise = -1;
    for (const char* p = "123456789"; *p; ++p) {
        Crc32UpdateByte(static_cast<uint8_t>(*p), bytewise);
    }
    EXPECT_EQ(bytewise, kCheckCrc);

    // With no bytes the running value stays at -1, "nothing summed yet", so a later call still
    // starts a fresh sum.
    int32_t untouched = -1;
    EXPECT_EQ(Crc32Update("x", 0, untouched), -1);

    CNBBuffer buffer(4);
    std::memcpy(buffer.GetData(), "1234", 4);
    int32_t clipped = -1;
    // Asks for 100 bytes of a 4-byte buffer. The count is clipped to 4, so the result equals the
    // direct sum of "1234".
    Crc32UpdateBuffer(buffer, 100, clipped);
    int32_t direct = -1;
    EXPECT_EQ(clipped, Crc32Update("1234", 4, direct));
}

// Long runs take a faster path than short ones: every length and alignment
// around its steps, whole or split, gives the byte-by-byte sum.
TEST(CNBFileCrc, LongRunsMatchTheBytewiseSumAtAnyLengthAndAlignment) {
    // Must stay longer than the largest offset plus the largest length below, 15 + 4093 = 4108.
    std::string bytes(5000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // i * 131 alone would repeat every 256 bytes. Adding i / 7 shifts the pattern along, so
        // blocks that are mixed up or read twice change the sum.
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    }
    for (size_t at : {0, 1, 7, 15}) {
        // Most lengths sit on or next to multiples of 16 and 64, where a block loop hands over to
        // its tail; 1000 and 4093 run through many blocks.
        for (size_t n : {15, 16, 63, 64, 65, 79, 80, 127, 128, 143, 1000, 4093}) {
            SCOPED_TRACE(testing::Message() << at << " " << n);
            const char* start = bytes.data() + at;
            int32_t bytewise = -1;
            for (size_t i = 0; i < n; ++i) {
                Crc32UpdateByte(static_cast<uint8_t>(start[i]), bytewise);
            }
            int32_t whole = -1;
            EXPECT_EQ(Crc32Update(start, n, whole), bytewise);
            int32_t split = -1;
            // Splitting at a third puts the second part at a new alignment and length: 79 bytes
            // become 26 and 53, and neither is a multiple of 16.
            Crc32Update(start, n / 3, split);
            Crc32Update(start + n / 3, n - n / 3, split);
            EXPECT_EQ(split, bytewise);
        }
    }
}

TEST_F(CNBFileTest, ComputeCrcOfFiles) {
    WriteWholeFile(Path("check"), "123456789");
    WriteWholeFile(Path("empty"), "");
    // 100000 bytes take four reads of up to 32768: three full ones make 98304, and the last brings
    // 1696.
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 7 + 3);
    }
    WriteWholeFile(Path("big"), big);

    CNBFile check(Path("check").c_str());
    EXPECT_EQ(check.ComputeCRC(), kCheckCrc);
    EXPECT_FALSE(check.IsOpen());
    CNBFile empty(Path("empty").c_str());
    // An empty file and a missing one both answer -1, so the sum alone does not tell them apart.
    EXPECT_EQ(empty.ComputeCRC(), -1);
    CNBFile missing(Path("missing").c_str());
    EXPECT_EQ(missing.ComputeCRC(), -1);

    // Several blocks through the caller's buffer; an open file keeps its place.
    CNBFile file(Path("big").c_str());
    ASSERT_TRUE(file.OpenRead());
    ASSERT_TRUE(file.Seek(12345));
    CNBBuffer buffer;
    int32_t expected = -1;
    Crc32Update(big.data(), big.size(), expected);
    EXPECT_EQ(file.ComputeCRC(&buffer), expected);
    // The buffer keeps the full block size although the last read filled only 1696 bytes of it;
    // its size is not the number of valid bytes.
    EXPECT_EQ(buffer.GetSize(), CNBFile::kCrcBlockBytes);
    EXPECT_EQ(file.Tell(), 12345);
}

TEST_F(CNBFileTest, ComputeCrcOfAnUnreadableDescriptorFails) {
    CNBFile file(Path("w").c_str());
    // Mode 16 has no read bit and opens write-only, so the sum cannot read back the three bytes
    // just written. The answer is -1 as for an empty file, but here the error text is set.
    ASSERT_TRUE(file.Open(16));
    ASSERT_EQ(file.Write("abc", 3), 3);
    EXPECT_EQ(file.ComputeCRC(), -1);
    EXPECT_TRUE(file.HasError());
}

TEST_F(CNBFileTest, OpenRefusesAnOpenFileAnEmptyPathAndFolders) {
    WriteWholeFile(Path("a"), "abc");
    CNBFile file(Path("a").c_str());
    ASSERT_TRUE(file.OpenRead());
    EXPECT_FALSE(file.Open(4));
    EXPECT_EQ(Text(file.GetErrorText()), "File already open.");
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1);  // the first descriptor is still there
    EXPECT_EQ(c, 'a');

    CNBFile unnamed;
    EXPECT_FALSE(unnamed.Open(4));
    EXPECT_FALSE(unnamed.IsOpen());

    // open(2) accepts a folder when only reading is asked for, so the refusal has to be a check of
    // its own. Exists follows the same rule and answers false for a folder.
    CNBFile folder(m_folder.Root().c_str());
    EXPECT_FALSE(folder.Open(4));
    EXPECT_FALSE(folder.Exists());

    CNBFile missing(Path("missing").c_str());
    // 68 is 64 + 4: only the read bit counts, so a missing file is not created and the system's
    // reason is kept as text.
    EXPECT_FALSE(missing.Open(68));
    EXPECT_EQ(Text(missing.GetErrorText()), "No such file or directory");
}

// Writes "xy" over "hello" in each mode and judges by what is on disk afterwards. Mode 18 (16 | 2)
// replaces only the first two bytes, which gives "xyllo".
TEST_F(CNBFileTest, OpenModes) {
    struct Case {
        int32_t mode;
        const char* written;
        const char* expected;
    } cases[] = {
        {16, "xy", "xy"},         // create and truncate
        {4112, "xy", "xy"},       // the socket layer's receive mode
        {16 | 2, "xy", "xyllo"},  // no truncation
        {4, "xy", "hello"},       // read-only: nothing written
        {4100, "xy", "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteWholeFile(Path("m"), "hello");
        CNBFile file(Path("m").c_str());
        ASSERT_TRUE(file.Open(c.mode));
        // The result is not checked because the read-only modes are expected to fail here; the
        // file's contents decide.
        file.Write(c.written, 2);
        file.Close();
        EXPECT_EQ(ReadWholeFile(Path("m")), c.expected);
    }

    CNBFile created(Path("new").c_str());
    ASSERT_TRUE(created.Open(16));
    created.Close();
    EXPECT_EQ(PermissionBits(Path("new")), 0600u);

    CNBFile temporary(Path("t").c_str());
    ASSERT_TRUE(temporary.Open(16 | kNBOpenTemporary));
    EXPECT_TRUE(PathExists(Path("t")));
    temporary.Close();
    EXPECT_FALSE(PathExists(Path("t")));
    // Delete closes the file first, and closing already removes a temporary one. It must still
    // answer true.
    ASSERT_TRUE(temporary.Open(16 | kNBOpenTemporary));
    EXPECT_TRUE(temporary.Delete());
    EXPECT_FALSE(PathExists(Path("t")));
}

TEST_F(CNBFileTest, ExistsLeavesTheErrorTextAlone) {
    CNBFile file(Path("missing").c_str());
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.HasError());
    // The file appears after the object has already answered false: Exists asks the disk anew on
    // each call and remembers nothing.
    WriteWholeFile(Path("missing"), "x");
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(CNBFileTest, SetPathClosesTheDescriptorItForgets) {
    WriteWholeFile(Path("a"), "abc");
    // Taken before the object exists, so an equal count at the end shows that SetPath closed the
    // descriptor and opened nothing for the new path.
    int before = CountOpenDescriptors();
    CNBFile file(Path("a").c_str());
    ASSERT_TRUE(file.OpenRead());
    file.SetPath(Path("b").c_str());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(CountOpenDescriptors(), before);
    EXPECT_STREQ(file.GetPathText(), Path("b").c_str());
}

// The width is a minimum. "abc" with width 6 gets three blanks, with width 2 it is written whole
// and 3 is returned, and a null text counts as an empty one.
TEST_F(CNBFileTest, WritePadded) {
    struct Case {
        const char* text;
        int32_t width;
        const char* expected;
    } cases[] = {
        {"abc", 6, "abc   "}, {"abc", 2, "abc"},  {"abc", 0, "abc"},
        {"", 3, "   "},       {nullptr, 2, "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CNBFile file(Path("p").c_str());
        ASSERT_TRUE(file.OpenCreate());
        EXPECT_EQ(file.WritePadded(c.text, c.width), static_cast<int32_t>(std::strlen(c.expected)));
        file.Close();
        EXPECT_EQ(ReadWholeFile(Path("p")), c.expected);
    }

    CNBFile file(Path("s").c_str());
    ASSERT_TRUE(file.OpenCreate());
    // The length comes from the string object, not from the first zero byte: 3 characters, then 97
    // blanks. Stopping at the zero would write 1 character and 99 blanks.
    EXPECT_EQ(file.WritePaddedString(CNBString("a\0b", 3), 100), 100);
    file.Close();
    EXPECT_EQ(ReadWholeFile(Path("s")), std::string("a\0b", 3) + std::string(97, ' '));
}

// Follows one position through the ten digits: 4 after the first read, 10 after the short one, 8
// after seeking back from the end.
TEST_F(CNBFileTest, ReadsSeeksAndEndOfFile) {
    WriteWholeFile(Path("r"), "0123456789");
    CNBFile file(Path("r").c_str());
    EXPECT_EQ(file.GetLength(), 10);  // closed: opened and closed again
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Seek(0));

    ASSERT_TRUE(file.OpenRead());
    char bytes[16] = {};
    EXPECT_EQ(file.Read(bytes, 4), 4);
    EXPECT_FALSE(file.IsEndOfFile());
    // Asking for the size of an open file must not move it; Tell still gives 4, and the next read
    // continues there.
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_EQ(file.Tell(), 4);
    // Sixteen bytes are asked for and six are left. The short count is what sets end of file; the
    // full read of 4 before it did not.
    EXPECT_EQ(file.Read(bytes, 16), 6);
    EXPECT_TRUE(file.IsEndOfFile());
    ASSERT_TRUE(file.SeekFromEnd(-2));
    EXPECT_FALSE(file.IsEndOfFile());
    EXPECT_EQ(file.Read(bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), "89");
    EXPECT_FALSE(file.Seek(-1));

    CNBBuffer buffer;
    ASSERT_TRUE(file.SeekToStart());
    EXPECT_EQ(file.ReadIntoBuffer(buffer, 3), 3);
    EXPECT_EQ(buffer.GetSize(), 3);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "012", 3), 0);
}

TEST_F(CNBFileTest, FailedReadsAndWritesSetTheErrorText) {
    CNBFile file(Path("w").c_str());
    char c = 0;
    EXPECT_EQ(file.Write("a", 1), 0);  // not open
    ASSERT_TRUE(file.Open(16));
    // A failed read answers 0 and sets end of file, so a loop waiting for either one stops. Only
    // the error text tells it from a real end.
    EXPECT_EQ(file.Read(&c, 1), 0);
    EXPECT_TRUE(file.IsEndOfFile());
    EXPECT_EQ(Text(file.GetErrorText()), "Bad file descriptor");
}

TEST_F(CNBFileTest, AFullDeviceStopsThePaddingWithTheReason) {
    if (!PathExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    CNBFile full("/dev/full");
    // Every write to /dev/full fails with "no space", which gives a disk error on demand. Bit 2
    // leaves out truncation, which has no use on a device.
    ASSERT_TRUE(full.Open(16 | 2));
    EXPECT_EQ(full.WritePadded("abc", 6), 0);
    EXPECT_EQ(Text(full.GetErrorText()), "No space left on device");
}

TEST_F(CNBFileTest, CopyFromCopiesInBlocksWithItsCrc) {
    // Three full blocks and a tail of 17 bytes, 24593 in all, so both whole and short blocks are
    // copied. The zero byte at index 5 would cut the data short if it were handled as text.
    std::string data(3 * CNBFile::kCopyBlockBytes + 17, 'q');
    data[5] = '\0';
    WriteWholeFile(Path("src"), data);
    CNBFile source(Path("src").c_str());
    CNBFile target(Path("dst").c_str());
    int32_t crc = 0;
    ASSERT_TRUE(target.CopyFrom(source, &crc));
    EXPECT_EQ(ReadWholeFile(Path("dst")), data);
    // crc went in as 0, yet equals the sum of the whole source: CopyFrom stores a fresh sum and
    // does not continue the caller's value.
    EXPECT_EQ(crc, source.ComputeCRC());
    EXPECT_FALSE(source.IsOpen());
    EXPECT_FALSE(target.IsOpen());

    CNBFile missing(Path("missing").c_str());
    EXPECT_FALSE(target.CopyFrom(missing, nullptr));
}

TEST_F(CNBFileTest, CopyFromIgnoresAStaleSourceError) {
    WriteWholeFile(Path("src"), "payload");
    CNBFile source(Path("src").c_str());
    ASSERT_TRUE(source.OpenRead());
    // Leaves an error text on the source that has nothing to do with the copy. Only read errors of
    // the copy itself may make CopyFrom fail, not HasError being true from before.
    EXPECT_FALSE(source.Open(4));  // leaves "File already open."
    source.Close();
    CNBFile target(Path("dst").c_str());
    ASSERT_TRUE(target.CopyFrom(source, nullptr));
    EXPECT_EQ(ReadWholeFile(Path("dst")), "payload");
}

TEST_F(CNBFileTest, CopyFromRefusesWhatWouldLoseTheSource) {
    WriteWholeFile(Path("src"), "payload");
    CNBFile source(Path("src").c_str());
    // Two objects, one file. Comparing object addresses would not notice it, and opening the
    // target for writing would truncate the source before its first byte was read.
    CNBFile same(Path("src").c_str());
    EXPECT_FALSE(same.CopyFrom(source, nullptr));
    EXPECT_EQ(ReadWholeFile(Path("src")), "payload");

    CNBFile unreachable(Path("no/such/folder/dst").c_str());
    EXPECT_FALSE(unreachable.CopyFrom(source, nullptr));
}

TEST_F(CNBFileTest, WriteFromMemFile) {
    CNBMemFile memory;
    memory.Write("123456789", 9);
    CNBFile file(Path("out").c_str());
    int32_t crc = 0;
    ASSERT_TRUE(file.WriteFromMemFile(memory, &crc));
    EXPECT_EQ(crc, kCheckCrc);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadWholeFile(Path("out")), "123456789");

    CNBMemFile empty;
    // A marker that shows whether the CRC is stored: with no bytes written the caller's value
    // stays 77.
    int32_t untouched = 77;
    ASSERT_TRUE(file.WriteFromMemFile(empty, &untouched));
    EXPECT_EQ(untouched, 77);
    // The file held "123456789" from the first call. Creating it truncates it even though there is
    // nothing to write.
    EXPECT_EQ(ReadWholeFile(Path("out")), "");
}

// Without keepSecurity the moved file brings its own mode 0600 along, and the object takes the new
// path.
TEST_F(CNBFileTest, MoveToReplacesTheFileAtTheNewPath) {
    WriteWholeFile(Path("new"), "new");
    WriteWholeFile(Path("old"), "old");
    ::chmod(Path("new").c_str(), 0600);
    ::chmod(Path("old").c_str(), 0640);
    CNBFile file(Path("new").c_str());
    ASSERT_TRUE(file.MoveTo(Path("old").c_str(), false));
    EXPECT_STREQ(file.GetPathText(), Path("old").c_str());
    EXPECT_EQ(ReadWholeFile(Path("old")), "new");
    EXPECT_FALSE(PathExists(Path("new")));
    EXPECT_EQ(PermissionBits(Path("old")), 0600u);  // its own, without keep security

    // A failed move changes nothing: the object keeps its old path, and the file at the
    // destination is still there with its contents.
    CNBFile missing(Path("missing").c_str());
    EXPECT_FALSE(missing.MoveTo(Path("old").c_str(), true));
    EXPECT_STREQ(missing.GetPathText(), Path("missing").c_str());
    EXPECT_EQ(Text(missing.GetErrorText()), "No such file or directory");
    EXPECT_EQ(ReadWholeFile(Path("old")), "new");
}

// Mode 0654 is unlike the incoming file's 0600 and unlike common defaults, so finding it
// afterwards means it was copied from the replaced file.
TEST_F(CNBFileTest, MoveToKeepsTheReplacedFilesOwnerAndMode) {
    WriteWholeFile(Path("incoming"), "new");
    WriteWholeFile(Path("stored"), "old");
    ::chmod(Path("incoming").c_str(), 0600);
    ::chmod(Path("stored").c_str(), 0654);
    bool root = ::geteuid() == 0;
    // Giving a file to another user needs privileges, so the owner and group are checked only when
    // running as root; the mode is checked in both cases.
    if (root) {
        ASSERT_EQ(::chown(Path("stored").c_str(), 4242, 4343), 0);
    }
    CNBFile file(Path("incoming").c_str());
    ASSERT_TRUE(file.MoveTo(Path("stored").c_str(), true));
    struct stat status;
    ASSERT_EQ(::stat(Path("stored").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0654u);
    if (root) {
        EXPECT_EQ(status.st_uid, 4242u);
        EXPECT_EQ(status.st_gid, 4343u);
    }
    EXPECT_EQ(ReadWholeFile(Path("stored")), "new");
}

TEST_F(CNBFileTest, MoveToANewNameTakesTheFoldersSecurity) {
    ASSERT_EQ(::mkdir(Path("shared").c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, so chmod sets the exact bits the expected value rests
    // on.
    ASSERT_EQ(::chmod(Path("shared").c_str(), 0777), 0);
    bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(Path("shared").c_str(), 4242, 4343), 0);
    }
    WriteWholeFile(Path("incoming"), "new");
    ::chmod(Path("incoming").c_str(), 0600);
    CNBFile file(Path("incoming").c_str());
    ASSERT_TRUE(file.MoveTo(Path("shared/a.txt").c_str(), true));
    struct stat status;
    ASSERT_EQ(::stat(Path("shared/a.txt").c_str(), &status), 0);
    // The folder's 0777 loses its execute bits, giving 0666, and then the write bit for others,
    // giving 0664.
    EXPECT_EQ(status.st_mode & 07777, 0664u);  // read/write bits, never others' write
    if (root) {
        EXPECT_EQ(status.st_uid, 4242u);
        EXPECT_EQ(status.st_gid, 4343u);
    }
}

// Compares the raw attribute bytes before and after the move, so the entry for a named user must
// survive, not just the nine permission bits.
TEST_F(CNBFileTest, MoveToCarriesTheReplacedFilesAccessAcl) {
    // user::rw- user:4242:r-- group::r-- mask::r-- other::---
    const uint8_t acl[] = {2,    0, 0, 0,                           // version
                           0x01, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // user::rw-
                           0x02, 0, 4, 0, 0x92, 0x10, 0,    0,      // user:4242:r--
                           0x04, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // group::r--
                           0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // mask::r--
                           0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // other::---
    WriteWholeFile(Path("stored"), "old");
    WriteWholeFile(Path("incoming"), "new");
    if (::setxattr(Path("stored").c_str(), "system.posix_acl_access", acl, sizeof acl, 0) != 0) {
        GTEST_SKIP() << "no POSIX ACLs here: " << std::strerror(errno);
    }
    CNBFile file(Path("incoming").c_str());
    ASSERT_TRUE(file.MoveTo(Path("stored").c_str(), true));
    // Larger than the ACL written above, so one that came back with an extra entry shows up as a
    // different length.
    uint8_t read[64];
    ssize_t n = ::getxattr(Path("stored").c_str(), "system.posix_acl_access", read, sizeof read);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof acl));
    EXPECT_EQ(std::memcmp(read, acl, sizeof acl), 0);
}

TEST_F(CNBFileTest, MoveToAnotherFileSystemCopiesAndDeletes) {
    struct stat here;
    struct stat shm;
    // rename(2) works only within one file system. Two different device numbers are what forces
    // the move to copy and delete instead.
    if (::stat(m_folder.Root().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second file system to move across";
    }
    // /dev/shm is shared by the whole machine, unlike the test's own folder; the process id keeps
    // parallel runs off each other's file.
    std::string source = "/dev/shm/nbfile_move_" + std::to_string(::getpid());
    WriteWholeFile(source, "across");
    WriteWholeFile(Path("target"), "old");
    CNBFile file(source.c_str());
    // The result is kept and asserted only after the unlink, because a fatal assertion would
    // return at once and leave the file behind in /dev/shm.
    bool moved = file.MoveTo(Path("target").c_str(), false);
    ::unlink(source.c_str());
    ASSERT_TRUE(moved) << Text(file.GetErrorText());
    EXPECT_FALSE(PathExists(source));
    EXPECT_EQ(ReadWholeFile(Path("target")), "across");
}

TEST_F(CNBFileTest, MakeTempPathCreatesAPrivateUniqueFile) {
    CNBFile a;
    CNBFile b;
    // One folder is given with a trailing slash and one without. The path must hold a single slash
    // before the name, which the comparison with Root() + "/" checks below.
    ASSERT_TRUE(a.MakeTempPath((m_folder.Root() + "/").c_str()));
    ASSERT_TRUE(b.MakeTempPath(m_folder.Root().c_str()));
    EXPECT_STRNE(a.GetPathText(), b.GetPathText());
    CNBString name;
    a.GetFileName(name);
    EXPECT_EQ(Text(name).substr(0, 3), "NBf");
    EXPECT_EQ(std::string(a.GetPathText()), m_folder.Root() + "/" + Text(name));
    EXPECT_EQ(PermissionBits(a.GetPathText()), 0600u);
    EXPECT_FALSE(a.IsOpen());

    CNBFile nowhere;
    EXPECT_FALSE(nowhere.MakeTempPath(Path("missing").c_str()));
    EXPECT_TRUE(nowhere.HasError());
}

// Root may write to a file whatever its mode, so asking the system for write access would never
// report read-only for root. The answer has to come from the mode bits.
TEST_F(CNBFileTest, ReadOnlyIsTheAbsenceOfWriteBitsEvenForRoot) {
    WriteWholeFile(Path("f"), "x");
    CNBFile file(Path("f").c_str());
    EXPECT_FALSE(file.IsNotReadWrite());
    ASSERT_TRUE(file.SetReadOnly());
    EXPECT_TRUE(file.IsNotReadWrite());
    EXPECT_EQ(PermissionBits(Path("f")) & 0222, 0u);
    ASSERT_TRUE(file.ClearReadOnly());
    EXPECT_FALSE(file.IsNotReadWrite());
}

// Two threads and three descriptors compete for one file. It takes a second or more, since the
// waiter sleeps between attempts.
TEST_F(CNBFileTest, LockRangeWaitsForTheHolder) {
    WriteWholeFile(Path("l"), std::string(100, 'x'));
    CNBFile holder(Path("l").c_str());
    CNBFile waiter(Path("l").c_str());
    ASSERT_TRUE(holder.OpenReadWrite());
    ASSERT_TRUE(waiter.OpenReadWrite());
    // Locks bytes 10 to 14 and leaves the position at 10, because LockRange seeks to the offset
    // first.
    ASSERT_EQ(holder.LockRange(10, 5), 0);
    EXPECT_EQ(holder.Tell(), 10);

    // The lock belongs to the open file, so another descriptor of this very
    // process is kept out.
    int probe = ::open(Path("l").c_str(), O_RDWR);
    // Open file description locks require l_pid to be 0, which the empty braces provide; the zero
    // l_whence means offsets from the start. Byte 12 lies inside the held range.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_start = 12;
    lock.l_len = 1;
    EXPECT_EQ(::fcntl(probe, F_OFD_SETLK, &lock), -1);
    ::close(probe);

    // The holder lets go after about 1.2 seconds. Attempts at roughly 0 and 1 seconds fail and the
    // one at 2 succeeds, well within the ten allowed.
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        holder.UnlockRange(10, 5);
    });
    // Succeeds only by retrying: the range is held when the first attempt runs.
    EXPECT_EQ(waiter.LockRange(12, 1), 0);
    // The thread uses holder by reference, so it must end before holder goes out of scope.
    release.join();
    EXPECT_EQ(waiter.UnlockRange(12, 1), 0);

    EXPECT_EQ(waiter.LockRange(0, 0), -1);  // a length of 0 would mean the whole file
    CNBFile closed(Path("l").c_str());
    EXPECT_EQ(closed.LockRange(0, 1), -1);
    EXPECT_EQ(closed.Commit(), -1);
    EXPECT_EQ(waiter.Commit(), 0);
}

TEST_F(CNBFileTest, SetModificationTime) {
    WriteWholeFile(Path("t"), "x");
    CNBFile file(Path("t").c_str());
    CHVDateTime when;
    ASSERT_TRUE(when.SetDateTime(2004, 1, 5, 9, 3, 7));
    ASSERT_TRUE(file.SetModificationTime(when));
    struct stat status;
    ASSERT_EQ(::stat(Path("t").c_str(), &status), 0);
    // 2004-01-05 09:03:07 read as UTC: 1073260800 for midnight plus 32587 seconds. The local time
    // zone plays no part.
    EXPECT_EQ(status.st_mtime, 1073293387);
    EXPECT_EQ(status.st_atime, 1073293387);

    ASSERT_TRUE(when.SetDateTime(1960, 1, 1, 0, 0, 0));
    ASSERT_TRUE(file.SetModificationTime(when));
    ASSERT_EQ(::stat(Path("t").c_str(), &status), 0);
    // A date before 1970 is stored as -1, not as its true negative count of seconds, which would
    // be -315619200 for the start of 1960.
    EXPECT_EQ(status.st_mtime, -1);

    CNBFile missing(Path("missing").c_str());
    EXPECT_FALSE(missing.SetModificationTime(when));
    EXPECT_TRUE(missing.HasError());
}

TEST_F(CNBFileTest, DeleteClosesAndRemoves) {
    WriteWholeFile(Path("d"), "x");
    CNBFile file(Path("d").c_str());
    ASSERT_TRUE(file.OpenRead());
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(PathExists(Path("d")));
    // The path is still set but the file is gone, so a second Delete fails. An object without a
    // path has nothing to remove and answers true.
    EXPECT_FALSE(file.Delete());
    CNBFile unnamed;
    EXPECT_TRUE(unnamed.Delete());
}

// Loading replaces the string's old text, keeps zero bytes and closes the file. The string is
// changed only on success: after the missing file it still holds the 40000 bytes.
TEST_F(CNBFileTest, StringLoadFromFile) {
    std::string data(40000, 'z');
    data[7] = '\0';
    WriteWholeFile(Path("s"), data);
    CNBFile file(Path("s").c_str());
    CNBString s("before");
    ASSERT_TRUE(s.LoadFromFile(file));
    EXPECT_EQ(Text(s), data);
    EXPECT_FALSE(file.IsOpen());

    CNBFile missing(Path("missing").c_str());
    EXPECT_FALSE(s.LoadFromFile(missing));
    EXPECT_EQ(Text(s), data);

    CNBMemFile memory;
    memory.Write("in memory", 9);
    // The memory file is passed straight after the write, with no seek back to its start, and the
    // whole text must still arrive.
    ASSERT_TRUE(s.LoadFromFile(memory));
    EXPECT_EQ(Text(s), "in memory");
}

}  // namespace
