/*
 * Builds bug files in memory, loads them through CFenlarkImporter and compares the filled
 * structure, the importer's message and the captured log lines with what is expected. Most tests
 * go through the fixture's Read, which starts from a new importer and an empty result; the last
 * one loads by path, because opening the file is what it checks. The log hook and the two mail
 * domains are process-wide, so the fixture sets them before each test and resets them after it.
 * The log list is emptied once per test, so a test that expects different lines from several reads
 * clears it in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/log_hook.h"
#include "server/upgrade/fenlark_file_test_support.h"
#include "server/upgrade/fenlark_importer.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_fenlark_test::NBBugFileBytes;

// Global because the hook is a plain function that gets no pointer to the fixture.
std::vector<std::string> g_logged;
// Joins kind and text with a blank, so kind 2 with "Error x" is kept as "2 Error x"; the other
// arguments are not compared.
void Capture(int32_t kind, const char* text, int32_t, const char*, const char*) {
    g_logged.push_back(std::to_string(kind) + " " + text);
}

// The reader over the bytes as a file, its log lines captured.
class FenlarkReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_logged.clear();
        m_previous = SetLogServerMessageHook(Capture);
        // The domains are appended while a file is read, so they have to be set before the first
        // Read.
        CPersonalInfo::SetServiceDomains("@service-six.example", "@service-seven.example");
    }
    void TearDown() override {
        // The domains are static and would otherwise carry over into tests that run later in the
        // same process.
        CPersonalInfo::SetServiceDomains(nullptr, nullptr);
        SetLogServerMessageHook(m_previous);
    }

    // Loads the bytes as if they were a file named report.bug, the name the "corrupt" messages
    // quote. It does not clear g_logged, so lines of successive reads add up.
    bool Read(const NBBugFileBytes& bytes, int16_t mode = CFenlarkImporter::kModeSession,
              int64_t limit = 1 << 20) {
        CNBMemFile file;
        file.OpenCreate();
        const std::string& data = bytes.Bytes();
        file.Write(data.data(), static_cast<int32_t>(data.size()));
        // Writing leaves the position behind the last byte; the load has to begin at the header.
        file.SeekToStart();
        // A new importer and a new result keep one read's message and fields from passing for the
        // next one's.
        m_importer = CFenlarkImporter();
        m_importer.SetSource(7, mode, "report.bug");
        m_importer.SetMaxAttachmentBytes(limit);
        m_file = SFenlarkBugFile();
        return m_importer.LoadBugInfoFromFile(file, m_file);
    }

    NBLogHook m_previous = nullptr;
    CFenlarkImporter m_importer;
    SFenlarkBugFile m_file;
};

TEST_F(FenlarkReadTest, EveryBlockOfAWholeFileIsRead) {
    NBBugFileBytes bytes;
    // The explicit lengths 13 and 4 keep the NUL bytes inside the strings; a plain literal would
    // end at the NUL, leaving "Crash on" and "ab". "FNLK" shows that a file already marked as
    // imported is read like a new one.
    bytes.Header("FNLK")
        .Bug(3, std::string("Crash on\0save", 13), "Bug", "It fails.\rEvery time.", "Open, save",
             "Editor")
        .Computer("Tower 5", "Linux")
        .Personal("Ann", "Lee", "ann", 6)
        .Attachment("log.txt", std::string("ab\0c", 4), 4)
        .End()
        .Raw("bytes after the end are not read");
    // Stops the test on a failed load, with the importer's message as the explanation, since the
    // field checks below would then mean nothing.
    ASSERT_TRUE(Read(bytes)) << m_importer.GetMessage().GetText();
    EXPECT_TRUE(g_logged.empty());
    const CBugInfo& bug = m_file.bug;
    EXPECT_EQ(bug.m_nVersion, 3);
    EXPECT_STREQ(bug.m_strSummary.GetText(), "Crash on save") << "a NUL byte reads as a blank";
    EXPECT_STREQ(bug.m_strVersionFound.GetText(), "7.0");
    EXPECT_STREQ(bug.m_strType.GetText(), "Bug");
    EXPECT_STREQ(bug.m_strDescription.GetText(), "It fails.\rEvery time.");
    EXPECT_STREQ(bug.m_strSteps.GetText(), "Open, save");
    EXPECT_STREQ(bug.m_strComponent.GetText(), "Editor");
    // The builder writes the found date as an empty short string, which must come out as no date.
    EXPECT_FALSE(bug.m_dateFound.IsSet());
    EXPECT_STREQ(m_file.computer.m_strModel.GetText(), "Tower 5");
    EXPECT_STREQ(m_file.computer.m_strOsName.GetText(), "Linux");
    EXPECT_TRUE(m_file.computer.m_bHasModem);
    EXPECT_STREQ(m_file.computer.m_strModem.GetText(), "56k voice");
    EXPECT_STREQ(m_file.computer.m_strOtherHardware.GetText(), "two screens");
    EXPECT_STREQ(m_file.personal.m_strFirstName.GetText(), "Ann");
    EXPECT_STREQ(m_file.personal.m_strCompanyAddress.GetText(), "1 High St");
    EXPECT_EQ(m_file.personal.m_nPhoneType2, 2);
    EXPECT_STREQ(m_file.personal.m_strPhone2.GetText(), "555-0199");
    // An online service's bare name gets its domain; its type becomes mail.
    EXPECT_STREQ(m_file.personal.m_strEmail.GetText(), "ann@service-six.example");
    EXPECT_EQ(m_file.personal.m_nEmailType, 1);
    const CFenlarkAttachment& attached = m_file.attachment;
    EXPECT_STREQ(attached.m_strFileName.GetText(), "log.txt");
    EXPECT_EQ(attached.m_nKind, 3);
    // Compared by length, not as C text, because the attachment keeps its NUL byte, unlike the
    // strings, where it becomes a blank.
    EXPECT_EQ(std::string(attached.m_data.begin(), attached.m_data.end()), std::string("ab\0c", 4));
    EXPECT_FALSE(attached.m_created.IsSet());
}

// Reading a field that the version lacks would swallow the end tag: for version 1, "**" taken as
// the length of the steps is 0x2A2A, or 10794 bytes, far past the end of the file.
TEST_F(FenlarkReadTest, EarlierBugVersionsLeaveOutTheirLaterFields) {
    NBBugFileBytes first;
    first.Header().Bug(1, "One", "", "Text").End();
    ASSERT_TRUE(Read(first));
    EXPECT_TRUE(m_file.bug.m_strSteps.IsEmpty());
    EXPECT_TRUE(m_file.bug.m_strComponent.IsEmpty());
    NBBugFileBytes second;
    second.Header().Bug(2, "Two", "", "Text", "Steps").End();
    ASSERT_TRUE(Read(second));
    EXPECT_STREQ(m_file.bug.m_strSteps.GetText(), "Steps");
    EXPECT_TRUE(m_file.bug.m_strComponent.IsEmpty());
}

TEST_F(FenlarkReadTest, EmailTypesAreNormalised) {
    const struct {
        int32_t sent;
        const char* address;
        int16_t type;
        const char* kept;
    } cases[] = {
        {1, "a@b.org", 1, "a@b.org"},
        {7, " bob ", 1, "bob@service-seven.example"},
        {6, "bob", 1, "bob@service-six.example"},
        {7, "bob@x.org", 1, "bob@x.org"},
        {2, "Bob", 2, "Bob"},
        {8, "Bob", 2, "Bob"},
        {4, "x", 3, "x"},
        {0, "", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        NBBugFileBytes bytes;
        bytes.Header().Personal("A", "B", c.address, c.sent).End();
        ASSERT_TRUE(Read(bytes));
        EXPECT_EQ(m_file.personal.m_nEmailType, c.type);
        EXPECT_STREQ(m_file.personal.m_strEmail.GetText(), c.kept);
    }
    // Without the setting a bare name is kept as it came.
    CPersonalInfo::SetServiceDomains(nullptr, nullptr);
    NBBugFileBytes bare;
    bare.Header().Personal("A", "B", "bob", 7).End();
    ASSERT_TRUE(Read(bare));
    EXPECT_STREQ(m_file.personal.m_strEmail.GetText(), "bob");
    // The type changes even when there is no domain to append.
    EXPECT_EQ(m_file.personal.m_nEmailType, 1);
}

// A bug block of version 1 up to its description's length.
NBBugFileBytes BugBeforeDescription() {
    NBBugFileBytes bytes;
    bytes.Header().Tag("binf").Int16(1).Short("").Short("S");
    // The two strings above are the date and the summary; these five are product, version found,
    // type, severity and reproducible. The next bytes a caller adds are taken as the description's
    // length.
    for (int i = 0; i < 5; ++i) {
        bytes.Short("");
    }
    return bytes;
}

// What a damaged or hostile file gives: the result, the importer's message
// (session mode) and the log lines.
TEST_F(FenlarkReadTest, DamagedFilesAreRefusedWithTheirTexts) {
    const std::string corrupt =
        "Error importing Fenlark file.  Fenlark file report.bug is corrupt.";
    const std::string invalid =
        "Error importing Fenlark file.  Fenlark file is not in a valid format.";
    const std::string memory =
        "Error importing Fenlark file.  Insufficient memory to load attachment.";
    // The result and the message are separate: an attachment above the limit gives a message
    // although the load succeeds.
    struct Case {
        const char* name;
        NBBugFileBytes bytes;
        bool read;
        std::string message;
        std::vector<std::string> logged;
    };
    const std::string bugReader =
        "2 An unexpected error occurred in CBugInfo::ReadMembersFromStream";
    // A block reader that fails only logs; the load goes on with the next tag. So bug version 4
    // and the length -2 still succeed, as "****" comes right after the refused number, while the
    // length 0x7FFF fails because "short" holds no known tag. An attachment length of 0xFFFFFFFF
    // reads as -1 and makes the file corrupt.
    Case cases[] = {
        {"empty file", NBBugFileBytes(), false, invalid, {}},
        {"other creator", NBBugFileBytes().Header("abcd").End(), false, invalid, {}},
        {"version 2", NBBugFileBytes().Header("fnlk", 2).End(), false, invalid, {}},
        {"unknown tag", NBBugFileBytes().Header().Tag("xinf").End(), false, corrupt, {}},
        {"no end tag", NBBugFileBytes().Header().Bug(1, "S", "", "D"), false, corrupt, {}},
        {"bug block version 4",
         NBBugFileBytes().Header().Tag("binf").Int16(4).End(),
         true,
         "",
         {bugReader}},
        {"long string past the end",
         BugBeforeDescription().Int16(0x7FFF).Raw("short"),
         false,
         corrupt,
         {bugReader}},
        {"negative long string", BugBeforeDescription().Int16(-2).End(), true, "", {bugReader}},
        {"personal block cut short",
         NBBugFileBytes().Header().Tag("pinf").Int16(1).Short("Ann"),
         false,
         corrupt,
         {"2 An unexpected error occurred in CPersonalInfo::ReadMembersFromStream"}},
        {"computer block of version 2",
         NBBugFileBytes().Header().Tag("cinf").Int16(2).End(),
         true,
         "",
         {"2 An unexpected error occurred in CComputerInfo::ReadMembersFromStream"}},
        {"attachment longer than the file",
         NBBugFileBytes().Header().Attachment("a", "abc", 0x7FFFFFF0u).End(),
         false,
         corrupt,
         {}},
        {"attachment of negative length",
         NBBugFileBytes().Header().Attachment("a", "", 0xFFFFFFFFu).End(),
         false,
         corrupt,
         {}},
        {"attachment above the limit",
         NBBugFileBytes().Header().Attachment("a", std::string(2000, 'x'), 2000).End(),
         true,
         memory,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_logged.clear();
        // The limit of 1000 lies below the 2000 bytes of the last case, which the file does hold,
        // so only the limit refuses them.
        EXPECT_EQ(Read(c.bytes, CFenlarkImporter::kModeSession, 1000), c.read);
        EXPECT_EQ(m_importer.GetMessage().GetText(), c.message);
        EXPECT_EQ(g_logged, c.logged);
        EXPECT_TRUE(m_file.attachment.m_data.empty());
    }
}

TEST_F(FenlarkReadTest, OutsideASessionErrorsAreLoggedAndAMailAttachmentIsSilent) {
    NBBugFileBytes other;
    other.Raw("PK\x03\x04 a zip file");
    // In mail mode a file with a foreign header is refused without a log line, yet the error still
    // counts as reported; folder mode logs the same bytes.
    EXPECT_FALSE(Read(other, CFenlarkImporter::kModeMail));
    EXPECT_TRUE(g_logged.empty());
    EXPECT_TRUE(m_importer.WasErrorReported());
    EXPECT_FALSE(Read(other, CFenlarkImporter::kModeFolder));
    EXPECT_EQ(g_logged, std::vector<std::string>{"2 Error importing Fenlark file.  Fenlark file is "
                                                 "not in a valid format."});
    g_logged.clear();
    NBBugFileBytes corrupt;
    // The header is right and only the tag is unknown, so this is a damaged bug file and mail mode
    // logs it too, with its own opening words.
    corrupt.Header().Tag("zzzz");
    EXPECT_FALSE(Read(corrupt, CFenlarkImporter::kModeMail));
    EXPECT_EQ(g_logged,
              std::vector<std::string>{"2 Error importing Fenlark received as an email "
                                       "attachment.  Fenlark file report.bug is corrupt."});
    // Outside a session the text goes to the log and the message stays empty.
    EXPECT_TRUE(m_importer.GetMessage().IsEmpty());
}

TEST_F(FenlarkReadTest, AFileThatCannotBeOpenedIsAnUnexpectedError) {
    CFenlarkImporter importer;
    importer.SetSource(1, CFenlarkImporter::kModeSession, "gone.bug");
    SFenlarkBugFile file;
    // The folder is newly made for this test, so gone.bug cannot exist in it.
    NBTempFolder folder;
    EXPECT_FALSE(importer.LoadBugInfo((folder.Root() + "/gone.bug").c_str(), file));
    EXPECT_STREQ(importer.GetMessage().GetText(),
                 "Error importing Fenlark file.  Unexpected error in LoadBugInfo");
}

}  // namespace
