// The recording file system: its durability model, tears and the failing mode.

#include "platform/codebase/crash_file_system_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/codebase/nbcb.h"
#include "tests/support/temp_folder.h"

namespace nbcb::crash {
namespace {

using CFiles = std::map<std::string, std::optional<std::string>>;  // nullopt: absent

// Two temp folders are kept apart because BuildImage empties its target folder first: m_strDir
// below m_folder is the recorded disk, m_image receives the rebuilt one.
class CrashFileSystemTest : public ::testing::Test {
public:
    // Runs before a test constructs its recorder, whose constructor scans the folder, so OLD.NBT
    // and Log belong to the durable baseline and take no write point.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ASSERT_TRUE(m_image.Ok());
        m_strDir = m_folder.Path("db");
        std::filesystem::create_directories(m_strDir + "/Log");
        // Nine bytes long, and tests rely on that: a write at offset 9 appends, and "NEW" at
        // offset 0 gives "NEW bytes".
        WriteWholeFile(m_strDir + "/OLD.NBT", "old bytes");
    }

    std::string At(const std::string& name) const { return m_strDir + "/" + name; }

    // Opening an existing file with kReadWrite records no event, so point numbers start with the
    // call that follows; kCreateNew on an absent name takes a point of its own.
    static std::unique_ptr<CNBFile> OpenOk(CNBFileSystem& fs, const std::string& path,
                                           NBOpenMode mode) {
        std::unique_ptr<CNBFile> file;
        EXPECT_EQ(fs.Open(path, mode, file), kOk) << path;
        return file;
    }

    // What the image after `point` holds of each file named in `expected`.
    void ExpectImage(const CNBRecordingFileSystem& fs, uint64_t point, const CFiles& expected,
                     std::optional<size_t> torn = std::nullopt) {
        const std::string root = m_image.Path("image");
        // A failed ASSERT here leaves only this helper; the calling test goes on to its next
        // check.
        ASSERT_TRUE(fs.BuildImage(point, root, torn));
        for (const auto& [name, bytes] : expected) {
            const std::string path = root + "/" + name;
            // An empty string and nullopt differ: the first wants a file of zero bytes, the second
            // wants no file at all.
            EXPECT_EQ(PathExists(path), bytes.has_value()) << name << " after point " << point;
            if (bytes && PathExists(path)) {
                EXPECT_EQ(ReadWholeFile(path), *bytes) << name << " after point " << point;
            }
        }
    }

    NBTempFolder m_folder;
    NBTempFolder m_image;
    std::string m_strDir;
};

TEST_F(CrashFileSystemTest, OnlySyncedBytesAndDirectorySyncedNamesSurvive) {
    struct Case {
        const char* name;
        std::function<void(CNBFileSystem&, CrashFileSystemTest&)> calls;
        // Only the names listed are checked; other files in the image go unnoticed.
        CFiles expected;  // after the last point
    };
    const Case cases[] = {
        {"a write without sync is gone",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             // The temporary handle is destroyed at the end of this statement. Closing is not a
             // write point and syncs nothing in the model, so the durable bytes stay "old bytes".
             OpenOk(fs, t.At("OLD.NBT"), NBOpenMode::kReadWrite)->WriteAt(0, "NEW", 3);
         },
         {{"OLD.NBT", "old bytes"}}},
        {"a synced write survives, a later one is gone",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             auto file = OpenOk(fs, t.At("OLD.NBT"), NBOpenMode::kReadWrite);
             file->WriteAt(9, " and more", 9);
             file->Sync();
             // Changes only the volatile bytes; the durable copy was taken by the Sync above.
             file->WriteAt(0, "NEW", 3);
         },
         {{"OLD.NBT", "old bytes and more"}}},
        {"a truncate without sync reverts",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             OpenOk(fs, t.At("OLD.NBT"), NBOpenMode::kReadWrite)->Truncate(3);
         },
         {{"OLD.NBT", "old bytes"}}},
        {"a synced create without directory sync is gone",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             auto file = OpenOk(fs, t.At("NEW.NBT"), NBOpenMode::kCreateNew);
             file->WriteAt(0, "new", 3);
             // Makes the bytes durable under the file's identity, but no durable name points to
             // that identity, so the image has no NEW.NBT.
             file->Sync();
         },
         {{"NEW.NBT", std::nullopt}}},
        {"a create made whole lasts, in a subfolder too",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             std::unique_ptr<CNBFile> file;
             // SyncNames copies only names whose direct parent is the synced directory, so A.LOG
             // lasts only if Log itself is synced, not just the root.
             CreateFileWithHeader(fs, t.At("Log/A.LOG"), true, "header", 6, file);
         },
         {{"Log/A.LOG", "header"}}},
        {"a directory-synced create without a file sync is empty",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             OpenOk(fs, t.At("NEW.NBT"), NBOpenMode::kCreateNew)->WriteAt(0, "new", 3);
             // Copies the name into the durable set while the file's durable bytes are still the
             // empty string set at its creation.
             fs.SyncDirectory(t.m_strDir);
         },
         {{"NEW.NBT", ""}}},
        {"a rename without directory sync reverts",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             fs.Rename(t.At("OLD.NBT"), t.At("MOVED.NBT"));
         },
         {{"OLD.NBT", "old bytes"}, {"MOVED.NBT", std::nullopt}}},
        {"a synced rename keeps the file's synced bytes",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             auto file = OpenOk(fs, t.At("OLD.NBT"), NBOpenMode::kReadWrite);
             file->WriteAt(0, "NEW", 3);
             file->Sync();
             fs.Rename(t.At("OLD.NBT"), t.At("MOVED.NBT"));
             fs.SyncDirectory(t.m_strDir);
             // The handle records the file's identity, not its name, so this write still reaches
             // the moved file. Its volatile bytes become "lostbytes", while the durable ones stay
             // "NEW bytes" from the Sync before the rename.
             file->WriteAt(0, "lost", 4);
         },
         {{"OLD.NBT", std::nullopt}, {"MOVED.NBT", "NEW bytes"}}},
        {"a rename over a file without directory sync brings the old one back",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             std::unique_ptr<CNBFile> file;
             CreateFileWithHeader(fs, t.At("OLD.NBT.pack"), true, "packed", 6, file);
             // Only the volatile names change: OLD.NBT now leads to the packed file. The durable
             // names still pair OLD.NBT with its first identity and OLD.NBT.pack with the new one,
             // so both come back.
             fs.Rename(t.At("OLD.NBT.pack"), t.At("OLD.NBT"));
         },
         {{"OLD.NBT", "old bytes"}, {"OLD.NBT.pack", "packed"}}},
        {"a remove without directory sync reverts",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) { fs.Remove(t.At("OLD.NBT")); },
         {{"OLD.NBT", "old bytes"}}},
        {"a synced remove lasts",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             fs.Remove(t.At("OLD.NBT"));
             fs.SyncDirectory(t.m_strDir);
         },
         {{"OLD.NBT", std::nullopt}}},
        {"a file made outside the seam counts as durable",
         [](CNBFileSystem& fs, CrashFileSystemTest& t) {
             // Written after the recorder scanned the folder. The Open below finds the name
             // unknown and adopts the file into the baseline with these bytes, so only the "C"
             // written afterwards is dropped.
             WriteWholeFile(t.At("Log/COPIED.LOG"), "copied");
             OpenOk(fs, t.At("Log/COPIED.LOG"), NBOpenMode::kReadWrite)->WriteAt(0, "C", 1);
         },
         {{"Log/COPIED.LOG", "copied"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the starting files back, and the reset must come before the recorder is
        // built, since its constructor reads the folder.
        std::filesystem::remove_all(m_strDir);
        SetUp();
        CNBRecordingFileSystem fs(m_strDir);
        c.calls(fs, *this);
        ExpectImage(fs, fs.Points(), c.expected);
    }
}

TEST_F(CrashFileSystemTest, EveryPointHasItsOwnImage) {
    CNBRecordingFileSystem fs(m_strDir);
    auto file = OpenOk(fs, At("OLD.NBT"), NBOpenMode::kReadWrite);
    file->WriteAt(0, "one", 3);  // 1
    file->Sync();                // 2
    file->WriteAt(0, "two", 3);  // 3
    file->Sync();                // 4
    fs.Remove(At("OLD.NBT"));    // 5
    fs.SyncDirectory(m_strDir);  // 6
    ASSERT_EQ(fs.Points(), 6u);
    EXPECT_EQ(fs.Event(5).m_op, NBCrashOp::kRemove);
    // Indexed by point, with 0 for the state before any call. A write or remove shows one entry
    // late: "one" is written at 1 but lasts from 2, and the remove at 5 lasts from 6.
    const std::optional<std::string> expected[] = {
        "old bytes", "old bytes", "one bytes", "one bytes", "two bytes", "two bytes", std::nullopt};
    for (uint64_t n = 0; n <= 6; ++n) {
        ExpectImage(fs, n, {{"OLD.NBT", expected[n]}});
    }
    EXPECT_FALSE(fs.BuildImage(7, m_image.Path("image")));
    // The real folder got every call.
    EXPECT_FALSE(PathExists(At("OLD.NBT")));
}

TEST_F(CrashFileSystemTest, TornWriteKeepsOnlyAPrefix) {
    CNBRecordingFileSystem fs(m_strDir);
    auto file = OpenOk(fs, At("OLD.NBT"), NBOpenMode::kReadWrite);
    std::string page(5000, 'x');
    for (size_t i = 0; i < page.size(); ++i) {
        // Varied bytes make a prefix taken from the wrong place visible, which a page of equal
        // bytes would hide.
        page[i] = static_cast<char>('a' + i % 26);
    }
    ASSERT_EQ(file->WriteAt(4, page.data(), page.size()), kOk);
    file->Sync();
    const std::vector<size_t> lengths = fs.TornLengths(1, 7);
    // For 5000 bytes the last sector boundary inside the write is 4999 / 512 * 512 = 4608. The
    // seeded fourth length is left out when it equals one of the others, hence at least three.
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_EQ(lengths[0], 512u);
    EXPECT_EQ(lengths[1], 4096u);
    EXPECT_EQ(lengths[2], 4608u);
    for (size_t length : lengths) {
        ASSERT_GT(length, 0u);
        ASSERT_LT(length, page.size());
        // The write starts at offset 4, so "old " stays in front and a 512-byte tear gives a file
        // of 516 bytes. The expected text holds for tears of at least 5 bytes; a shorter one would
        // leave some of the old "bytes" behind it.
        ExpectImage(fs, 1, {{"OLD.NBT", "old " + page.substr(0, length)}}, length);
    }
    EXPECT_TRUE(fs.TornLengths(2, 7).empty()) << "a sync cannot tear";
    EXPECT_FALSE(fs.BuildImage(2, m_image.Path("image"), 10));
}

TEST_F(CrashFileSystemTest, FailingPointAnswersItsCodeChangesNothingAndRecordingGoesOn) {
    struct Case {
        const char* name;
        std::function<int32_t(CNBFileSystem&, CNBFile&, CrashFileSystemTest&)> call;
        int32_t code;
        // Also compared with the image after point 3, so it must describe both the real folder and
        // the durable state.
        CFiles real;  // the real folder afterwards
    };
    const Case cases[] = {
        {"write",
         [](CNBFileSystem&, CNBFile& f, CrashFileSystemTest&) { return f.WriteAt(0, "X", 1); },
         kErrWrite,
         {{"OLD.NBT", "old bytes"}}},
        {"truncate",
         [](CNBFileSystem&, CNBFile& f, CrashFileSystemTest&) { return f.Truncate(0); },
         kErrTruncate,
         {{"OLD.NBT", "old bytes"}}},
        {"sync",
         [](CNBFileSystem&, CNBFile& f, CrashFileSystemTest&) { return f.Sync(); },
         kErrSync,
         {{"OLD.NBT", "old bytes"}}},
        {"rename",
         [](CNBFileSystem& fs, CNBFile&, CrashFileSystemTest& t) {
             return fs.Rename(t.At("OLD.NBT"), t.At("B.NBT"));
         },
         kErrRename,
         {{"OLD.NBT", "old bytes"}, {"B.NBT", std::nullopt}}},
        {"remove",
         [](CNBFileSystem& fs, CNBFile&, CrashFileSystemTest& t) {
             return fs.Remove(t.At("OLD.NBT"));
         },
         kErrRemove,
         {{"OLD.NBT", "old bytes"}}},
        {"directory sync",
         [](CNBFileSystem& fs, CNBFile&, CrashFileSystemTest& t) {
             return fs.SyncDirectory(t.m_strDir);
         },
         kErrSync,
         {}},
        {"create",
         [](CNBFileSystem& fs, CNBFile&, CrashFileSystemTest& t) {
             std::unique_ptr<CNBFile> file;
             return fs.Open(t.At("C.NBT"), NBOpenMode::kCreateNew, file);
         },
         kErrOpen,
         {{"C.NBT", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is not reset between cases. That works because point 1 writes an "o" over an
        // "o" and the failing call changes nothing, so each case leaves "old bytes" for the next.
        CNBRecordingFileSystem fs(m_strDir);
        auto file = OpenOk(fs, At("OLD.NBT"), NBOpenMode::kReadWrite);
        // The open above takes no point, so the write below is point 1 and the call under test is
        // point 2.
        fs.FailAt(2);
        ASSERT_EQ(file->WriteAt(0, "o", 1), kOk);  // point 1
        EXPECT_EQ(c.call(fs, *file, *this), c.code);
        ASSERT_EQ(file->Sync(), kOk);  // point 3: recording goes on
        // A failed call is recorded too, so it counts as a point.
        ASSERT_EQ(fs.Points(), 3u);
        EXPECT_TRUE(fs.Event(2).m_bFailed);
        for (const auto& [name, bytes] : c.real) {
            EXPECT_EQ(PathExists(At(name)), bytes.has_value()) << name;
            if (bytes) {
                EXPECT_EQ(ReadWholeFile(At(name)), *bytes) << name;
            }
        }
        ExpectImage(fs, 3, c.real);
    }
}

TEST_F(CrashFileSystemTest, LostSyncsAnswerSuccessAndMakeNothingDurable) {
    CNBRecordingFileSystem fs(m_strDir);
    // A non-empty suffix affects file syncs only; directory syncs still work. T.FPT therefore
    // keeps its name but has no bytes in the image.
    fs.LoseSyncs(".FPT");
    std::unique_ptr<CNBFile> memo;
    std::unique_ptr<CNBFile> data;
    ASSERT_EQ(CreateFileWithHeader(fs, At("T.FPT"), true, "memo", 4, memo), kOk);
    ASSERT_EQ(CreateFileWithHeader(fs, At("T.NBT"), true, "data", 4, data), kOk);
    ExpectImage(fs, fs.Points(), {{"T.FPT", ""}, {"T.NBT", "data"}});
}

// The engine answers an injected failure; it never reports success over one.
TEST_F(CrashFileSystemTest, EngineReportsEveryFailedPoint) {
    static const FIELD4INFO kFields[] = {
        {"idRecord", 'N', 10, 0, 0}, {"Notes", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
    static const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                                     {nullptr, nullptr, nullptr, 0, 0}};
    auto run = [&](uint64_t failAt, uint64_t& points) {
        std::filesystem::remove_all(m_strDir);
        std::filesystem::create_directories(m_strDir);
        CNBRecordingFileSystem fs(m_strDir);
        fs.FailAt(failAt);
        Code4 c4;
        // The engine keeps working through this pointer, so fs is declared before c4 and outlives
        // it.
        c4.m_pFileSystem = &fs;
        code4initLow(&c4, kInterfaceVersion);
        bool failed = false;
        DATA4* data = d4create(&c4, At("T.NBT").c_str(), kFields, kTags);
        if (data == nullptr) {
            failed = true;
        } else {
            // The ids differ because the tag on idRecord is declared with kErrUnique; the clean
            // run must not meet a repeated key.
            for (int id = 1; id <= 3; ++id) {
                // Errors are gathered rather than ending the run, so a failure counts whichever
                // call reports it, d4close included.
                failed |= d4appendStart(data, 0) != kOk || d4blank(data) != kOk;
                Field4(data, "idRecord").AssignLong(id);
                Field4memo(data, "Notes").Assign("a memo");
                failed |= d4append(data) != kOk;
            }
            failed |= d4close(data) != kOk;
        }
        code4initUndo(&c4);
        // Read after code4initUndo so that points recorded during shutdown are counted and later
        // failed as well.
        points = fs.Points();
        return failed;
    };
    uint64_t points = 0;
    // Zero switches the failing mode off. This clean run proves the calls succeed by themselves
    // and yields the number of points to try.
    ASSERT_FALSE(run(0, points));
    // Keeps the loop below from passing without having tested anything.
    ASSERT_GT(points, 5u);
    for (uint64_t n = 1; n <= points; ++n) {
        // A run with a failure may record a different number of points, so its count must not
        // replace the loop's bound.
        uint64_t ignored = 0;
        EXPECT_TRUE(run(n, ignored)) << "point " << n << " failed unreported";
    }
}

}  // namespace
}  // namespace nbcb::crash
