// The user file's import (2070) against the account server run as a
// program, from a kind-22 client over loopback: the server's own export
// read back, progress every ten records, hostile files that must read
// nothing, open nothing and keep memory bounded, and a program whose DTD
// is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accountserver/protocol/account_admin_messages.h"
#include "common/files/nb_file.h"
#include "common/wire/download_response.h"
#include "tests/accountserver/keyholm_admin_client.h"
#include "tests/support/hostile_input_probes.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_admin_xml_test {

using namespace nb_keyholm_admin_client;

// In ISO-8859-1 each byte is a character, so the case with broken UTF-8 needs a declaration of its
// own to be malformed.
constexpr char kDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n";
// Kept apart from the XML declaration so that hostile files can put their own DOCTYPE in its
// place, with entities added or another DTD named.
constexpr char kDoctype[] = "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n";

// Wraps the records in a complete, acceptable file. The hostile cases build their text by hand
// where they need a different head or no proper end.
std::string File(const std::string& records) {
    return std::string(kDeclaration) + kDoctype + "<KeyholmData>" + records + "</KeyholmData>";
}

// The names go in without escaping. The hostile cases use this to get references such as "&file;"
// and malformed bytes through to the parser.
std::string User(const std::string& last, const std::string& login) {
    return "<user><full-name><last-name>" + last +
           "</last-name><first-name>Xml</first-name></full-name><login-name>" + login +
           "</login-name></user>";
}

struct SAnswer {
    // Remains -1 if no response of the expected type came back, which keeps that apart from the 0
    // of a successful import.
    int status = -1;
    std::string text;
    std::vector<std::string> progress;
};

// An account server on a home of its own, and its administration program.
class CKeyholmUnderTest {
public:
    // The steps are joined with &&, so the first that fails skips the rest and leaves Started()
    // false. A test has to check Started() and then LogOn() before it sends anything.
    explicit CKeyholmUnderTest(const std::string& program,
                               std::vector<std::pair<std::string, std::string>> settings = {})
        : m_server(program) {
        m_env.emplace(kNBRegistryMachineEnv, m_home.Path("registry"));
        m_nPort = NBFreeLoopbackPort();
        m_bStarted = WriteLoopbackKeyholmSettings(m_home, m_nPort, std::move(settings)) &&
                     m_server.Start(m_home.Root()) && WaitForKeyholmStart(m_home);
    }
    // The client is closed first, then the server is killed. The members are destroyed after that
    // in reverse order, so the home folder disappears only when the process and the registry
    // variable no longer need it.
    ~CKeyholmUnderTest() {
        m_admin.reset();
        m_server.Kill();
    }
    // The built-in administrator logged on with the empty first password.
    bool LogOn() {
        // Send uses this client without checking it, so LogOn has to come first.
        m_admin = std::make_unique<AdminClient>(m_nPort);
        return m_admin->Connected() && m_admin->Logon("Administrator", "") == 0;
    }
    std::unique_ptr<CNBRequest> Send(CNBRequest& request, const NBProgressCallback& progress = {}) {
        return m_admin->Send(request, progress);
    }
    // Writes the bytes to a temporary file, uploads it and gathers the progress lines and the
    // final answer. The folder lives until the method returns, so the file is there for the whole
    // transfer.
    SAnswer Import(const std::string& bytes, bool validateOnly) {
        NBTempFolder folder;
        const std::string path = folder.Path("users.xml");
        WriteWholeFile(path, bytes);
        CKHRequestAdminImportXMLFile request;
        request.m_bValidateOnly = validateOnly;
        request.GetTransfer().SetPath(path.c_str());
        // A full Windows path as the client's name for the file. The tests expect the server's
        // messages to say just "users.xml", so the server has to drop the folders.
        request.GetTransfer().GetCaption() = "C:\\Exports\\users.xml";
        SAnswer seen;
        auto answer = Send(request, [&](CNBRequest* update) {
            // The upload's own progress names the file; the import's its records.
            auto* status = dynamic_cast<CNBRequestResponse*>(update);
            if (status != nullptr &&
                std::string(status->GetMessageText().GetText()).rfind("Processed ", 0) == 0) {
                seen.progress.push_back(status->GetMessageText().GetText());
            }
        });
        if (auto* response = dynamic_cast<CNBRequestResponse*>(answer.get())) {
            seen.status = response->GetStatus();
            seen.text = response->GetMessageText().GetText();
        }
        return seen;
    }
    // Returns an empty string when no file came back. The downloaded file is read while the answer
    // that refers to it is still alive.
    std::string Export() {
        CKHRequestAdminExportRecords request;
        request.m_bEncodePasswords = true;
        auto answer = Send(request);
        auto* download = dynamic_cast<CNBDownloadFileResponse*>(answer.get());
        if (download == nullptr || download->GetTransfer().GetFile() == nullptr) {
            return "";
        }
        return ReadWholeFile(download->GetTransfer().GetFile()->GetPathText());
    }
    // A record id of -1 lists everybody. A failed request also counts as 0, so the tests compare
    // the count before an import with the count after it.
    size_t UserCount() {
        CKHRequestAdminUserList request;
        request.m_nRecordId = -1;
        auto answer = Send(request);
        auto* list = dynamic_cast<CKHRequestAdminUserListResp*>(answer.get());
        return list != nullptr && list->m_object ? static_cast<size_t>(list->m_object->GetCount())
                                                 : 0;
    }
    bool Started() const { return m_bStarted; }
    pid_t Pid() const { return m_server.GetPid(); }
    NBTempFolder& Home() { return m_home; }

private:
    // Declared first so that it is destroyed last, after the server process and the variable that
    // points into it.
    NBTempFolder m_home;
    std::optional<NBScopedEnv> m_env;
    int32_t m_nPort = 0;
    NBServerProcess m_server;
    std::unique_ptr<AdminClient> m_admin;
    bool m_bStarted = false;
};

// The tests share one server with its administrator logged on, and users imported by one test stay
// for the next. Tests that need other settings or another program folder start a server of their
// own.
class KeyholmAdminXmlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new CKeyholmUnderTest(KEYHOLM_SERVER_PROGRAM);
        ASSERT_TRUE(s_server->Started());
        ASSERT_TRUE(s_server->LogOn());
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    static CKeyholmUnderTest* s_server;
};

CKeyholmUnderTest* KeyholmAdminXmlTest::s_server = nullptr;

}  // namespace nb_keyholm_admin_xml_test

using namespace nb_keyholm_admin_xml_test;

TEST_F(KeyholmAdminXmlTest, TheServersOwnExportReadsBackWithProgress) {
    ASSERT_NE(s_server, nullptr);
    std::string records;
    // With 25 records there are two full tens and a rest of five, so progress is due at 10 and at
    // 20 and none is due for the last five.
    for (int i = 1; i <= 25; ++i) {
        records += User("Progress" + std::to_string(i), "progress" + std::to_string(i));
    }
    const size_t before = s_server->UserCount();
    SAnswer answer = s_server->Import(File(records), false);
    EXPECT_EQ(answer.status, 0) << answer.text;
    EXPECT_EQ(answer.text, "");
    EXPECT_EQ(answer.progress,
              (std::vector<std::string>{"Processed User #10", "Processed User #20"}));
    EXPECT_EQ(s_server->UserCount(), before + 25);

    // Every exported record is in the database already: validate-only names
    // each login, the database stays as it was.
    const std::string exported = s_server->Export();
    ASSERT_FALSE(exported.empty());
    // Importing the export over the same database makes each record collide with itself, which
    // shows that the server can read its own format back without anything being added.
    answer = s_server->Import(exported, true);
    EXPECT_EQ(answer.status, 255);
    const std::string taken = " with a User or Customer already in the database.\r\n";
    size_t lines = 0;
    // Counts the conflict lines by their common ending. Searching on from at + 1 passes the match
    // just found, so none is counted twice.
    for (size_t at = answer.text.find(taken); at != std::string::npos;
         at = answer.text.find(taken, at + 1)) {
        ++lines;
    }
    // One line for each user, those from before the import included, so the export must have left
    // nobody out.
    EXPECT_EQ(lines, before + 25) << answer.text.substr(0, 800);
    EXPECT_NE(answer.text.find("User #2 in the XML file has a conflicting Login Name of "),
              std::string::npos);
    EXPECT_EQ(s_server->UserCount(), before + 25);
}

TEST_F(KeyholmAdminXmlTest, HostileFilesReadNothingAndSaveNothing) {
    ASSERT_NE(s_server, nullptr);
    NBTempFolder folder;
    // The external entity points at this file. If the parser opened it, its text would end up in
    // the user's last name and so in the export.
    const std::string marker = folder.Path("marker.txt");
    WriteWholeFile(marker, "MARKER-CONTENT");
    // Listens on a loopback port, and both the entities and the foreign DOCTYPE name its address.
    // A single attempt to fetch either would be noticed.
    NBLoopbackProbe probe;
    const std::string url = "http://127.0.0.1:" + std::to_string(probe.Port()) + "/x";
    const std::string laughs = NBBillionLaughsEntities();
    // The external entity case is the only one expected to import, because its references are
    // dropped and a valid user remains. In the UTF-8 case the byte 0xE9 opens a sequence that 0xFF
    // cannot continue, so the text is malformed.
    struct Case {
        const char* name;
        std::string file;
        std::string start;  // how the answer's text begins; empty: a clean import
    } cases[] = {
        {"billion laughs",
         std::string(kDeclaration) + "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\" [" + laughs +
             "]>\r\n<KeyholmData>" + User("Laughs&l10;", "laughs") + "</KeyholmData>",
         "Fatal Error in file users.xml, line "},
        {"external entities",
         std::string(kDeclaration) + "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\" [" +
             "<!ENTITY file SYSTEM \"file://" + marker + "\"><!ENTITY net SYSTEM \"" + url +
             "\"><!ENTITY % remote SYSTEM \"" + url + "\">%remote;]>\r\n<KeyholmData>" +
             User("Entity&file;&net;", "entity") + "</KeyholmData>",
         ""},
        {"another DTD",
         std::string(kDeclaration) + "<!DOCTYPE KeyholmData SYSTEM \"" + url + "\">\r\n" +
             "<KeyholmData>" + User("Other", "otherdtd") + "</KeyholmData>",
         "File \"users.xml\" has an invalid XML or DOCTYPE declaration. Please see "
         "documentation.\r\n"},
        {"broken UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + std::string(kDoctype) +
             "<KeyholmData>" + User("Broken\xe9\xff", "broken") + "</KeyholmData>",
         "Fatal Error in file users.xml, line "},
        {"a truncated file",
         std::string(kDeclaration) + kDoctype + "<KeyholmData><user><full-name><last-name>cut",
         "Fatal Error in file users.xml, line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, since the external entity case adds a user to the shared
        // database.
        const size_t before = s_server->UserCount();
        const SAnswer answer = s_server->Import(c.file, false);
        const bool imports = c.start.empty();
        EXPECT_EQ(answer.status, imports ? 0 : 255) << answer.text;
        // Checks how the text begins. An empty start matches whatever the text is, so for the
        // clean import the status and the user count decide.
        EXPECT_EQ(answer.text.rfind(c.start, 0), 0u) << answer.text;
        EXPECT_EQ(s_server->UserCount(), before + (imports ? 1u : 0u)) << answer.text;
    }
    EXPECT_FALSE(probe.WasContacted());
    const std::string exported = s_server->Export();
    // This would also hold for an empty export, but the check after it would then fail.
    EXPECT_EQ(exported.find("MARKER-CONTENT"), std::string::npos);
    // The entities resolved to nothing, so only the name's own text stayed.
    EXPECT_NE(exported.find("<last-name>Entity</last-name>"), std::string::npos);
}

TEST_F(KeyholmAdminXmlTest, AHundredMegabyteTextIsRefusedWithBoundedMemory) {
    ASSERT_NE(s_server, nullptr);
    // 100 shifted left by 20 bits is 104,857,600 bytes.
    const size_t hostile = size_t{100} << 20;
    std::string file = std::string(kDeclaration) + kDoctype +
                       "<KeyholmData><user><full-name><last-name>Big</last-name><first-name>"
                       "Node</first-name></full-name><login-name>bignode</login-name><notes>";
    file.append(hostile, 'x');
    file += "</notes></user></KeyholmData>";
    // Peak memory never falls during the life of a process, so the value before the import is the
    // baseline for the growth measured after it.
    const long before = NBPeakResidentKiB(s_server->Pid());
    const size_t users = s_server->UserCount();
    const SAnswer answer = s_server->Import(file, false);
    // Frees the test's own copy. The measurement concerns the server process, so this does not
    // change it.
    file.clear();
    file.shrink_to_fit();
    EXPECT_EQ(answer.status, 255);
    // The record is named by its number and its full name, which the server had read before it met
    // the oversized notes.
    EXPECT_EQ(answer.text,
              "User #1, \"Big, Node\", in the XML file could not be imported.  Error message is "
              "\"A value is longer than 65536 characters.\"\r\n");
    EXPECT_EQ(s_server->UserCount(), users);
    const long grown = NBPeakResidentKiB(s_server->Pid()) - before;
    // The bound is 104,857,600 / 1024 / 2 = 51,200 KiB, half the size of the text, so a server
    // that gathered the whole value before refusing it would exceed it.
    EXPECT_LT(grown, static_cast<long>(hostile / 1024 / 2)) << grown << " KiB";
}

TEST_F(KeyholmAdminXmlTest, AnUploadOverTheServersLimitIsNeverImported) {
    // A server of its own, because the lower limit would get in the way of the other tests'
    // uploads.
    CKeyholmUnderTest limited(KEYHOLM_SERVER_PROGRAM, {{"MaxAttachmentBytes", "65536"}});
    ASSERT_TRUE(limited.Started());
    ASSERT_TRUE(limited.LogOn());
    const size_t users = limited.UserCount();
    std::string records;
    // Runs until the records alone exceed 65536 bytes, so the file with its head and root element
    // is over the limit as well.
    for (int i = 0; records.size() <= 65536; ++i) {
        records += User("Over" + std::to_string(i), "over" + std::to_string(i));
    }
    const SAnswer over = limited.Import(File(records), false);
    // The upload is refused with 16, not with the 255 that errors in a file's content get.
    EXPECT_EQ(over.status, 16);
    EXPECT_EQ(limited.UserCount(), users);
    // The stream stayed in step: a file within the limit still imports.
    const SAnswer within = limited.Import(File(User("Under", "under")), false);
    EXPECT_EQ(within.status, 0) << within.text;
    EXPECT_EQ(limited.UserCount(), users + 1);
}

TEST_F(KeyholmAdminXmlTest, AProgramWithoutItsDtdSaysWhereItLooked) {
    // A copy of the program in a folder of its own, so that the shared
    // build folder keeps its DTD for the other shards.
    NBTempFolder program;
    const std::string copy = program.Path("keyholm-server");
    // Copies the executable alone, so there is no KeyholmData.dtd beside it.
    std::filesystem::copy_file(KEYHOLM_SERVER_PROGRAM, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    CKeyholmUnderTest bare(copy);
    ASSERT_TRUE(bare.Started());
    // The missing DTD must not prevent the start or the logon; it matters only once a file is
    // imported.
    ASSERT_TRUE(bare.LogOn());
    const SAnswer answer = bare.Import(File(User("Lee", "nodtd")), false);
    EXPECT_EQ(answer.status, 16);
    // The server reports the folder with links resolved, so the expected path is resolved too.
    // Otherwise a temporary folder reached through a link would not compare equal.
    const std::string folder = std::filesystem::canonical(program.Root()).string();
    EXPECT_EQ(answer.text, "The Keyholm DTD definition file, " + folder +
                               "/KeyholmData.dtd was not found.  Please contact your Keyholm "
                               "Administrator.");
}
