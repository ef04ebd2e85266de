#include "model/items/file_attachment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double kCreated = 63240000000.0;

// A fresh folder per test, removed afterwards.
class AttachmentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        m_folder = m_temp.Root();
    }
    std::string Path(const char* name) { return m_folder + "/" + name; }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
    static Bytes ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    NBTempFolder m_temp;
    std::string m_folder;
};

// A MacBinary blob: 128-byte header with the big-endian fork lengths, then
// the data fork and the resource fork.
Bytes MacBinary(const Bytes& dataFork, const Bytes& resourceFork, uint32_t claimedData,
                uint32_t claimedResource) {
    Bytes blob(128, 0);
    blob[1] = 4;
    for (int i = 0; i < 4; ++i) {
        blob[83 + i] = static_cast<uint8_t>(claimedData >> (24 - 8 * i));
        blob[87 + i] = static_cast<uint8_t>(claimedResource >> (24 - 8 * i));
    }
    blob.insert(blob.end(), dataFork.begin(), dataFork.end());
    blob.insert(blob.end(), resourceFork.begin(), resourceFork.end());
    return blob;
}

NBWireBuilder GoldenAttachment() {
    NBWireBuilder golden;
    golden.RecordPart(5, true, false)
        .Short(2)
        .Byte(1)
        .Text("crash.log")
        .Long(0x54455854)  // 'TEXT'
        .Long(1061109567)  // '????'
        .Date(true, kCreated)
        .NoDate()
        .Long(-2)  // 4294967294 bytes
        .Text("A0001.arc")
        .Byte(1);
    return golden;
}

TEST(CFileAttachmentWire, GoldenBytesBothWays) {
    CFileAttachment attachment;
    attachment.SetRecordID(5);
    attachment.SetModified();
    attachment.SetType(CFileAttachment::kTypePlain);
    attachment.SetCompressed(true);
    attachment.SetLocalPath("/home/ann/crash.log");
    attachment.SetMacType(0x54455854);
    CHVDateTime created;
    created.SetFromStorageText("2004020309:05:07", true);
    attachment.SetDateCreated(CHVDateTime(created));
    ASSERT_TRUE(attachment.GetDateCreated().IsSet());
    attachment.SetFileSize(4294967294u);
    attachment.SetArchiveFile("A0001.arc");
    attachment.SetInDatabase(true);

    CNBReqBuffer written;
    ASSERT_TRUE(attachment.WriteMembersToReqBuffer(written));
    NBWireBuilder golden;
    golden.RecordPart(5, true, false)
        .Short(2)
        .Byte(1)
        .Text("crash.log")
        .Long(0x54455854)
        .Long(1061109567)
        .Date(true, created.GetValue())
        .NoDate()
        .Long(-2)
        .Text("A0001.arc")
        .Byte(1);
    // The local path stays on this side.
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());

    CNBReqBuffer in;
    GoldenAttachment().LoadInto(in);
    CFileAttachment read("/some/source/path");
    ASSERT_FALSE(read.GetSourcePath().IsEmpty());
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetRecordID(), 5);
    EXPECT_TRUE(read.IsModified());
    EXPECT_FALSE(read.IsDeleted());
    EXPECT_EQ(read.GetType(), CFileAttachment::kTypePlain);
    EXPECT_TRUE(read.IsCompressed());
    EXPECT_EQ(Text(read.GetFileName()), "crash.log");
    EXPECT_EQ(read.GetMacType(), 0x54455854);
    EXPECT_EQ(read.GetMacCreator(), CFileAttachment::kUnknownMacCode);
    EXPECT_EQ(read.GetDateCreated().GetValue(), kCreated);
    EXPECT_FALSE(read.GetDateModified().IsSet());
    EXPECT_EQ(read.GetFileSize(), 4294967294u);
    EXPECT_EQ(Text(read.GetArchiveFile()), "A0001.arc");
    EXPECT_TRUE(read.IsInDatabase());
    // The sender's path means nothing here.
    EXPECT_TRUE(read.GetSourcePath().IsEmpty());
}

TEST(CFileAttachmentWire, NewAttachmentDefaults) {
    CFileAttachment attachment;
    CNBReqBuffer written;
    attachment.WriteMembersToReqBuffer(written);
    NBWireBuilder golden;
    golden.RecordPart(-1, false, false)
        .Short(1)
        .Byte(0)
        .Text("")
        .Long(1061109567)
        .Long(1061109567)
        .NoDate()
        .NoDate()
        .Long(0)
        .Text("")
        .Byte(0);
    EXPECT_EQ(NBBodyBytes(written), golden.Bytes());
    EXPECT_EQ(static_cast<int32_t>(golden.Bytes().size()), CFileAttachment::kMinWireBytes);
}

TEST_F(AttachmentFiles, MadeFromALocalFileIsAPlainFileOfItsSize) {
    std::string path = Path("upload.bin");
    std::ofstream(path, std::ios::binary) << std::string(1234, 'x');
    CFileAttachment attachment(path.c_str());
    EXPECT_EQ(attachment.GetType(), CFileAttachment::kTypePlain);
    EXPECT_EQ(attachment.GetFileSize(), 1234u);
    EXPECT_EQ(Text(attachment.GetSourcePath()), path);
    EXPECT_TRUE(attachment.GetFileName().IsEmpty());
    EXPECT_FALSE(attachment.GetDateCreated().IsSet());
}

TEST_F(AttachmentFiles, LocalFileExistsOnlyForAPlainFile) {
    const std::string file = Path("notes.txt");
    std::ofstream(file) << "x";
    std::filesystem::create_directory(Path("folder"));
    std::filesystem::create_symlink(file, Path("to-file"));
    std::filesystem::create_symlink(Path("folder"), Path("to-folder"));
    std::filesystem::create_symlink(Path("gone"), Path("dangling"));
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {file, true},
        {Path("folder"), false},
        {Path("to-file"), true},
        {Path("to-folder"), false},
        {Path("dangling"), false},
        {Path("missing"), false},
        {"", false},
    };
    for (const Case& c : cases) {
        CFileAttachment attachment;
        if (!c.path.empty()) {
            attachment.SetLocalPath(c.path.c_str());
        }
        EXPECT_EQ(attachment.LocalFileExists(), c.exists) << c.path;
    }
}

TEST(CFileAttachment, SetLocalPathTakesTheNameAfterTheLastSeparator) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/ann/report.txt", "report.txt"},
        {"C:\\Documents\\Specs\\spec.doc", "spec.doc"},
        {"Disk:Folder:notes", "notes"},
        {"/mixed\\dir:last.c", "last.c"},
        {"bare.txt", "bare.txt"},
        {"/ends/with/", ""},
    };
    for (const auto& c : cases) {
        CFileAttachment attachment;
        attachment.SetLocalPath(c.path);
        EXPECT_EQ(Text(attachment.GetFileName()), c.name) << c.path;
        EXPECT_EQ(Text(attachment.GetLocalPathString()), c.path);
    }
}

TEST(CFileAttachment, CreateCopyCopiesEveryMember) {
    CFileAttachment attachment("/src/path");
    attachment.SetRecordID(77);
    attachment.SetDeleted();
    attachment.SetLocalPath("/local/a.txt");
    attachment.SetMacCreator(0x4D535744);
    attachment.SetArchiveFile("arc");
    std::unique_ptr<CFileAttachment> copy = attachment.CreateCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRecordID(), 77);
    EXPECT_TRUE(copy->IsDeleted());
    EXPECT_EQ(copy->GetType(), CFileAttachment::kTypePlain);
    EXPECT_EQ(Text(copy->GetLocalPathString()), "/local/a.txt");
    EXPECT_EQ(Text(copy->GetFileName()), "a.txt");
    EXPECT_EQ(Text(copy->GetSourcePath()), "/src/path");
    EXPECT_EQ(copy->GetMacCreator(), 0x4D535744);
    EXPECT_EQ(Text(copy->GetArchiveFile()), "arc");
}

TEST_F(AttachmentFiles, WriteContentsToFile) {
    const Bytes data = {'d', 'a', 't', 'a'};
    const Bytes resource = {'r', 's', 'r', 'c', '!'};
    const Bytes withResource = MacBinary(data, resource, 4, 5);
    const Bytes dataOnly = MacBinary(data, {}, 4, 0);
    const Bytes emptyForks = MacBinary({}, {}, 0, 0);
    const Bytes plain = {'p', 'l', 'a', 'i', 'n'};
    const struct {
        const char* what;
        int16_t type;
        Bytes contents;
        Bytes expected;
    } cases[] = {
        {"MacBinary with a resource fork: whole", 1, withResource, withResource},
        {"MacBinary with a data fork only: without the header", 1, dataOnly, data},
        {"MacBinary without forks: whole", 1, emptyForks, emptyForks},
        {"plain: whole", 2, plain, plain},
        {"plain and empty", 2, {}, {}},
    };
    for (const auto& c : cases) {
        CFileAttachment attachment;
        attachment.SetType(c.type);
        std::string path = Path("out.bin");
        const Bytes before = c.contents;
        EXPECT_EQ(attachment.WriteContentsToFile(path.c_str(), c.contents.data(),
                                                 static_cast<int32_t>(c.contents.size())),
                  0)
            << c.what;
        EXPECT_EQ(ReadAll(path), c.expected) << c.what;
        EXPECT_EQ(c.contents, before) << c.what << ": the caller's bytes stay as they were";
    }
}

TEST_F(AttachmentFiles, WriteContentsToFileRefusesDamagedMacBinary) {
    const Bytes data = {'d', 'a', 't', 'a'};
    const struct {
        const char* what;
        Bytes contents;
    } cases[] = {
        {"shorter than the header", Bytes(127, 0)},
        {"data fork beyond the blob", MacBinary(data, {}, 5, 0)},
        {"resource fork beyond the blob", MacBinary(data, {'r'}, 4, 2)},
        {"lengths that wrap 32 bits", MacBinary(data, {}, 0xFFFFFFFFu, 5)},
        {"huge data fork", MacBinary(data, {}, 0x7FFFFFFFu, 0)},
    };
    for (const auto& c : cases) {
        CFileAttachment attachment;
        std::string path = Path("bad.bin");
        EXPECT_EQ(attachment.WriteContentsToFile(path.c_str(), c.contents.data(),
                                                 static_cast<int32_t>(c.contents.size())),
                  1)
            << c.what;
        EXPECT_FALSE(Exists(path)) << c.what;
    }
    CFileAttachment attachment;
    EXPECT_EQ(attachment.WriteContentsToFile(Path("neg.bin").c_str(), data.data(), -1), 1);
    EXPECT_EQ(attachment.WriteContentsToFile(Path("null.bin").c_str(), nullptr, 200), 1);
}

TEST_F(AttachmentFiles, WriteContentsToFileAnswersOneWhenTheFileCannotBeOpened) {
    CFileAttachment attachment;
    attachment.SetType(CFileAttachment::kTypePlain);
    const Bytes plain = {'x'};
    std::string path = m_folder + "/missing/folder/out.bin";
    EXPECT_EQ(attachment.WriteContentsToFile(path.c_str(), plain.data(), 1), 1);
    EXPECT_EQ(attachment.WriteContentsToFile(m_folder.c_str(), plain.data(), 1), 1);
}

// ---------------------------------------------------------------- CFileAttachmentList

TEST(CFileAttachmentList, RoundTripInOrder) {
    CFileAttachmentList list;
    for (int32_t id : {9, 3}) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetRecordID(id);
        attachment->SetFileName(id == 9 ? "nine" : "three");
        ASSERT_TRUE(list.Append(std::move(attachment)));
    }
    EXPECT_FALSE(list.Append(nullptr));
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    buffer.RewindToBody();

    CFileAttachmentList read;
    read.Append(std::make_unique<CFileAttachment>());
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetEntryCount(), 2);
    EXPECT_EQ(read.GetAt(1)->GetRecordID(), 9);
    EXPECT_EQ(Text(read.GetAt(2)->GetFileName()), "three");
    EXPECT_EQ(read.FindByRecordID(3), read.GetAt(2));
    EXPECT_EQ(read.GetAt(0), nullptr);
    EXPECT_EQ(read.GetAt(3), nullptr);

    CFileAttachmentList copy;
    copy.CopyFrom(read);
    ASSERT_EQ(copy.GetEntryCount(), 2);
    EXPECT_NE(copy.GetAt(1), read.GetAt(1));
    EXPECT_EQ(copy.GetAt(1)->GetRecordID(), 9);

    std::unique_ptr<CFileAttachment> taken = copy.Take(copy.GetAt(1));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetRecordID(), 9);
    copy.DeleteAt(5);
    EXPECT_EQ(copy.GetEntryCount(), 1);
    copy.DeleteAt(1);
    EXPECT_EQ(copy.GetEntryCount(), 0);
}

TEST(CFileAttachmentList, RefusesCountsTheMessageCannotHold) {
    NBWireBuilder oneAttachment;
    oneAttachment.RecordPart(1, false, false)
        .Short(1)
        .Byte(0)
        .Text("")
        .Long(0)
        .Long(0)
        .NoDate()
        .NoDate()
        .Long(0)
        .Text("")
        .Byte(0);
    const struct {
        const char* what;
        int32_t count;
    } cases[] = {{"-1", -1}, {"-7", -7}, {"two for one", 2}, {"huge", 0x7FFFFFFF}};
    for (const auto& c : cases) {
        NBWireBuilder message;
        message.Long(c.count);
        CNBReqBuffer buffer;
        message.LoadInto(buffer);
        buffer.AppendBytes(oneAttachment.Bytes().data(),
                           static_cast<int32_t>(oneAttachment.Bytes().size()));
        buffer.RewindToBody();
        CFileAttachmentList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(buffer)) << c.what;
        EXPECT_EQ(list.GetEntryCount(), 0) << c.what;
        EXPECT_EQ(list.GetStorageSize(), 0u) << c.what << ": nothing reserved";
    }
}

TEST(CFileAttachmentList, EveryTruncationReadsSafely) {
    CFileAttachmentList list;
    for (int32_t id : {1, 2, 3}) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetRecordID(id);
        attachment->SetFileName("name.txt");
        attachment->SetArchiveFile("archive");
        list.Append(std::move(attachment));
    }
    CNBReqBuffer whole;
    list.WriteToReqBuffer(whole);
    const Bytes body = NBBodyBytes(whole);
    for (size_t n = 0; n <= body.size(); ++n) {
        CNBReqBuffer in;
        if (n > 0) {
            in.AppendBytes(body.data(), static_cast<int32_t>(n));
        }
        in.RewindToBody();
        CFileAttachmentList read;
        bool ok = read.ReadFromReqBuffer(in);
        if (n < 4) {
            // No count at all reads as 0, as every short field does.
            EXPECT_TRUE(ok) << n;
            EXPECT_EQ(read.GetEntryCount(), 0) << n;
            continue;
        }
        // A count the rest cannot hold at the smallest attachment is refused,
        // and so is a text cut inside its bytes; a cut before a count reads
        // the rest as zeros.
        if (n < 4 + 3 * static_cast<size_t>(CFileAttachment::kMinWireBytes)) {
            EXPECT_FALSE(ok) << n;
        }
        if (n == body.size()) {
            EXPECT_TRUE(ok);
        }
        EXPECT_EQ(read.GetEntryCount(), ok ? 3 : 0) << n;
    }
}

}  // namespace
