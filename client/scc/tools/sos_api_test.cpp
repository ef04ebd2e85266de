/*
 * Tests the soscmd wrapper in two ways. The fixture tests put a fake soscmd in a temporary tool
 * folder and register it before any CNBSosApi is built; they then queue replies by command name,
 * call the wrapper, and compare both the recorded argument lists and the results. The parser tests
 * need no tool: they feed fixed texts to the parser, to ParseProjectTree and to CheckOutput. The
 * database cache and project tree texts are shared by both kinds, so a change to either moves the
 * expectations of several tests.
 */
#include "client/scc/tools/sos_api.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/scc/scc_result.h"
#include "client/scc/scc_source_file_list.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/temp_folder.h"

namespace sos_api_test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// CNBStringList counts from 1, so the loop runs from 1 up to and including GetCount(); an empty
// list gives an empty vector.
Strings ToStrings(const CNBStringList& list) {
    Strings out;
    for (uint32_t i = 1; i <= list.GetCount(); ++i) {
        out.emplace_back(list.GetAt(i)->GetText());
    }
    return out;
}

std::string Text(const CNBString& text) {
    return text.GetText();
}

// The database cache of the SourceOffSite client, as its lines stand: the
// root, then each project's name alone with its working folder below it.
constexpr char kDatabaseCache[] =
    "SOS cache of $/ projects\r\n"
    "$/\r\n"
    "/home/anna/work\r\n"
    "Web\r\n"
    "/home/anna/work/web\r\n"
    "Images\r\n"
    "\r\n"
    "Tools\r\n"
    "/opt/tools\r\n";

// Four blanks make one level, and every line ends in a line feed because the tree parser drops a
// last line that has none. Its four projects match the entries of kDatabaseCache.
constexpr char kProjectTree[] =
    "$/\n"
    "    Web\n"
    "        Images\n"
    "    Tools\n";

// Each test gets its own home, fake tool and box recorder, so replies, calls and registry values
// do not carry over from one test to the next.
class SosApiTest : public ::testing::Test {
protected:
    // Runs before the test body, so a CNBSosApi built there finds a registered tool. The tool is
    // installed first and its folder registered second; a failed ASSERT ends the setup and the
    // test body is not run.
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        ASSERT_TRUE(m_tool.Install(m_home.ToolFolder(), "soscmd"));
        CNBKeyStore machine = m_home.Machine();
        ASSERT_TRUE(CNBFakeSccTool::RegisterSos(machine, m_home.ToolFolder()));
    }

    // Queues an output for the fake tool. The tests key it on the command name, such as
    // "GetFileInfo"; replies stay until ClearReplies, so a test that changes its mind about a
    // command clears them first.
    void Reply(const std::string& match, const std::string& output) {
        CNBFakeSccTool::Reply reply;
        reply.m_strMatch = match;
        reply.m_strOutput = output;
        m_tool.AddReply(reply);
    }

    // The server cache the client keeps for 10.0.0.7.
    void WriteServerCache() {
        const std::string folder = m_home.ToolFolder() + "/servers/010000000007";
        fs::create_directories(folder);
        // In the index a database's name line is followed by the line naming its cache file: Main
        // leads to main.cache. Only that file is written below; other.cache is named but does not
        // exist.
        WriteWholeFile(folder + "/index.sos",
                       "[databases]\nMain\nmain.cache\nOther\nother.cache\n");
        WriteWholeFile(folder + "/main.cache", kDatabaseCache);
    }

    // The options that follow the command name in every call but GetDatabases. The values repeat
    // the constructor arguments used by the tests that call Argv, so both have to change together.
    Strings Common() const {
        return {"-server", "10.0.0.7:8890", "-name", "anna", "-password",
                "pw",      "-database",     "Main"};
    }

    // Builds an expected argument list. head[0] is the command, so head must not be empty; the
    // rest of head comes after the common options, then tail. {"GetFile", "-project", "$/Web"}
    // with {"-file", "a.c"} gives program, -command GetFile, the common options, -project $/Web,
    // -file a.c.
    Strings Argv(const Strings& head, const Strings& tail) const {
        Strings argv{m_tool.GetProgramPath(), "-command", head[0]};
        const Strings common = Common();
        argv.insert(argv.end(), common.begin(), common.end());
        argv.insert(argv.end(), head.begin() + 1, head.end());
        argv.insert(argv.end(), tail.begin(), tail.end());
        return argv;
    }

    // Without any call the answer is an empty list, which makes a comparison fail cleanly; back()
    // on an empty vector would be undefined.
    Strings LastArgv() const {
        const std::vector<CNBFakeSccTool::Call> calls = m_tool.ReadCalls();
        return calls.empty() ? Strings() : calls.back().m_argv;
    }

    // Declared first, so it is destroyed last: the tool living in its folder goes before it.
    CNBFakeSccToolHome m_home;
    CNBFakeSccTool m_tool;
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(SosApiTest, EveryCommandRunsSoscmdWithItsExactArguments) {
    // The third argument, "reserved", turns up in none of the expected argument lists below.
    CNBSosApi sos("10.0.0.7:8890", "Main", "reserved", "anna", "pw");
    EXPECT_EQ(Text(sos.GetSosHome()), m_home.ToolFolder());
    const CNBString file("$/Web/index.html");
    const CNBString rootFile("$/readme.txt");
    const CNBString local("/home/anna/work/web");
    const CNBString noFolder;
    // A quotation mark, a percent sign, an ampersand, a backslash and a line
    // break: one argument, the break a blank.
    const CNBString comment("he said \"50%\" & left\\\r\nnext");
    // A marker: CheckInFile takes this pointer but is expected to leave the text alone, which is
    // checked after the loop.
    CNBString localPath("untouched");
    CNBString out;
    CNBStringList list;
    CNBStringList versions;
    CNBStringList users;
    CNBStringList dates;
    CNBStringList comments;
    CSCCSourceFileList files;
    const std::string home = m_home.ToolFolder();

    struct Case {
        const char* name;
        std::function<void()> run;
        Strings argv;
    };
    // The lambdas hold references to the locals above and run only in the loop below. GetDatabases
    // sends just the server it is given, and GetProjectTree asks for "$/" although a file path is
    // passed. No cache exists here, so the folders stay unknown and the get, check-out, check-in
    // and undo carry -soshome even with a local folder. In the -log text the carriage return and
    // the line feed each become a blank, hence two before "next".
    const std::vector<Case> cases = {
        {"GetDatabases",
         [&] {
             const CNBString server("db.example:9000");
             sos.GetDatabases(&server, &list, nullptr);
         },
         {m_tool.GetProgramPath(), "-command", "GetDatabases", "-server", "db.example:9000"}},
        {"GetSubProjects",
         [&] {
             const CNBString root("$/Web");
             sos.GetSubProjects(&root, &list, nullptr);
         },
         Argv({"GetProjectTree", "-project", "$/Web"}, {})},
        {"GetProjectTree", [&] { sos.GetProjectTree(&file, &list, nullptr); },
         Argv({"GetProjectTree", "-project", "$/"}, {})},
        {"GetFileList",
         [&] {
             const CNBString project("$/Web");
             sos.GetFileList(&project, &files, nullptr);
         },
         Argv({"GetFileList", "-project", "$/Web"}, {})},
        {"GetFile", [&] { sos.GetFile(&file, &local, nullptr); },
         Argv({"GetFile", "-project", "$/Web"}, {"-file", "index.html", "-soshome", home})},
        {"GetFile in the root", [&] { sos.GetFile(&rootFile, &noFolder, nullptr); },
         Argv({"GetFile", "-project", "$/"}, {"-file", "readme.txt", "-soshome", home})},
        {"CheckoutFile", [&] { sos.CheckOutFile(&file, &local, nullptr); },
         Argv({"CheckoutFile", "-project", "$/Web"}, {"-file", "index.html", "-soshome", home})},
        {"CheckinFile", [&] { sos.CheckInFile(&file, &local, &comment, &localPath, nullptr); },
         Argv({"CheckinFile", "-project", "$/Web"},
              {"-log", "he said \"50%\" & left\\  next", "-file", "index.html", "-soshome", home})},
        {"UndoCheckout", [&] { sos.UndoCheckOut(&file, nullptr); },
         Argv({"UndoCheckout", "-project", "$/Web"}, {"-file", "index.html", "-soshome", home})},
        {"GetFileRevision", [&] { sos.GetFileRevision(&file, &out); },
         Argv({"GetFileInfo", "-project", "$/Web"}, {"-file", "index.html"})},
        {"GetCheckOutUser", [&] { sos.GetCheckOutUser(&file, &out, nullptr); },
         Argv({"GetFileInfo", "-project", "$/Web"}, {"-file", "index.html"})},
        {"GetFileHistory",
         [&] { sos.GetFileHistory(&file, &versions, &users, &dates, nullptr, &comments, nullptr); },
         Argv({"GetFileHistory", "-project", "$/Web"}, {"-file", "index.html"})},
    };
    // Clearing the calls first ties the count to one case: each operation must start the tool
    // exactly once. GetFileRevision and GetCheckOutUser both run GetFileInfo afresh, so neither
    // reuses the other's output.
    for (const Case& c : cases) {
        m_tool.ClearCalls();
        c.run();
        ASSERT_EQ(m_tool.ReadCalls().size(), 1u) << c.name;
        EXPECT_EQ(LastArgv(), c.argv) << c.name;
    }
    EXPECT_EQ(Text(localPath), "untouched");
    // The fake tool had no replies queued, and that alone must not raise a message box.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(SosApiTest, TheServerCacheGivesTheWorkingFoldersOfTheTree) {
    WriteServerCache();
    Reply("GetProjectTree", kProjectTree);
    CNBSosApi sos("10.0.0.7:8890", "Main", "", "anna", "pw");
    // Building the wrapper does not read the cache; the folders become known only through
    // GetProjectTree, although the cache file is already there.
    EXPECT_TRUE(sos.AreWorkingFoldersUnknown());
    CNBString folder("old");
    const CNBString web("$\\Web");
    // While the folders are unknown the call still writes its output: "old" is replaced by an
    // empty text, so a caller cannot go on with a stale folder.
    sos.GetCachedWorkingFolder(&web, &folder);
    EXPECT_TRUE(folder.IsEmpty());

    CNBStringList projects;
    // Both the root path and the result may be null. This call lists the projects and, as a side
    // effect, looks up a working folder for each of them.
    ASSERT_TRUE(sos.GetProjectTree(nullptr, &projects, nullptr));
    EXPECT_EQ(ToStrings(projects), (Strings{"$/", "$/Web", "$/Web/Images", "$/Tools"}));
    EXPECT_FALSE(sos.AreWorkingFoldersUnknown());
    // Images has no folder of its own: its parent's, with its name.
    const std::map<std::string, std::string> expected = {
        {"$\\", "/home/anna/work/"},
        {"$\\Web", "/home/anna/work/web/"},
        {"$\\Web\\Images", "/home/anna/work/web/Images/"},
        {"$\\Tools", "/opt/tools/"},
    };
    // The keys use backslashes while the project list uses slashes, and each folder gains a
    // closing slash that the cache lines lack. Comparing the whole map also rules out extra
    // entries.
    EXPECT_EQ(sos.GetWorkingFolders(), expected);
    EXPECT_TRUE(sos.GetCachedWorkingFolder(&web, &folder));
    EXPECT_EQ(Text(folder), "/home/anna/work/web/");

    // Known folders: a file command with a local folder leaves the home out.
    m_tool.ClearCalls();
    const CNBString file("$/Web/index.html");
    const CNBString local("/home/anna/work/web");
    EXPECT_TRUE(sos.GetFile(&file, &local, nullptr));
    EXPECT_EQ(LastArgv(), Argv({"GetFile", "-project", "$/Web"}, {"-file", "index.html"}));
}

TEST_F(SosApiTest, WithoutAServerPortOrACacheTheFoldersStayUnknown) {
    WriteServerCache();
    Reply("GetProjectTree", kProjectTree);
    struct Case {
        const char* server;
        const char* database;
    };
    // Each case breaks one step of the lookup: a server without a port, a host whose folder
    // 010000000008 does not exist, and a database the index does not name.
    const Case cases[] = {{"10.0.0.7", "Main"}, {"10.0.0.8:8890", "Main"}, {"10.0.0.7:1", "None"}};
    for (const Case& c : cases) {
        CNBSosApi sos(c.server, c.database, "", "anna", "pw");
        CNBStringList projects;
        // Failing to learn the folders does not fail the listing itself; only the unknown flag and
        // the empty map tell of it.
        EXPECT_TRUE(sos.GetProjectTree(nullptr, &projects, nullptr)) << c.server;
        EXPECT_TRUE(sos.AreWorkingFoldersUnknown()) << c.server;
        EXPECT_TRUE(sos.GetWorkingFolders().empty()) << c.server;
    }
    // A cache file name that would leave the server's folder is not followed.
    const std::string folder = m_home.ToolFolder() + "/servers/010000000007";
    // The index now names a file one level up. That file is written next with a valid cache text,
    // so the folders can stay unknown only because the name is refused, not because nothing could
    // be read.
    WriteWholeFile(folder + "/index.sos", "Main\n../main.cache\n");
    WriteWholeFile(m_home.ToolFolder() + "/servers/main.cache", kDatabaseCache);
    CNBSosApi sos("10.0.0.7:8890", "Main", "", "anna", "pw");
    CNBStringList projects;
    sos.GetProjectTree(nullptr, &projects, nullptr);
    EXPECT_TRUE(sos.AreWorkingFoldersUnknown());
}

TEST(SosParserTest, ServerFolderNamesAndWorkingFoldersFromACacheText) {
    // Only a host of four numeric parts with at most three digits each is padded. "1234.1.1.1" has
    // a part too long for that and stays as it is, like the names with letters.
    const std::pair<const char*, const char*> hosts[] = {
        {"10.0.0.7", "010000000007"},
        {"10.1.20.3", "010001020003"},
        {"192.168.100.254", "192168100254"},
        {"sos.example.com", "sos.example.com"},
        {"a1.b", "a1.b"},
        {"1234.1.1.1", "1234.1.1.1"},
    };
    for (const auto& [host, folder] : hosts) {
        EXPECT_EQ(Text(CSCCSosDataParser::ServerFolderName(host)), folder) << host;
    }
    // An empty program and a null owner are enough here, since the test calls only text functions
    // and runs no command.
    CSCCSosDataParser parser(CNBString(), nullptr);
    // Images has a blank folder line, so the parent's folder is used with the name added:
    // /home/anna/work/web/ plus Images/. "$/Missing" is not in the cache at all and falls back the
    // same way to the root's folder, so a true answer does not mean the project was listed.
    const std::pair<const char*, const char*> projects[] = {
        {"$/", "/home/anna/work/"},
        {"$/Tools", "/opt/tools/"},
        {"$/Web/Images", "/home/anna/work/web/Images/"},
        {"$/Missing", "/home/anna/work/Missing/"},
    };
    for (const auto& [project, expected] : projects) {
        CNBString folder;
        EXPECT_TRUE(parser.FindWorkingFolder(kDatabaseCache, project, &folder)) << project;
        EXPECT_EQ(Text(folder), expected) << project;
    }
    // When no folder is found the output keeps its old value, so callers have to go by the return
    // value. The second text has lines but no "$/" root to start from.
    CNBString folder("kept");
    EXPECT_FALSE(parser.FindWorkingFolder("", "$/Web", &folder));
    EXPECT_FALSE(parser.FindWorkingFolder("nothing here\r\n", "$/Web", &folder));
    EXPECT_EQ(Text(folder), "kept");
}

TEST(SosParserTest, ProjectTreeLevelsComeFromFourColumnIndents) {
    struct Case {
        const char* text;
        Strings projects;
    };
    // The level is the count of leading blanks divided by four, rounded up: 1 blank gives 1, 5
    // give 2, 4 give 1. A line at level 0 starts a path of its own, which is why the tabbed D
    // comes out without "$/".
    const Case cases[] = {
        {kProjectTree, {"$/", "$/Web", "$/Web/Images", "$/Tools"}},
        // One to four blanks are one level, five to eight two; a tab is none,
        // so its line stands beside the root.
        {"$/\n A\n     B\n    C\n\tD\n", {"$/", "$/A", "$/A/B", "$/C", "D"}},
        // Two levels back at once; a last line without a line feed is dropped.
        {"$/\n    A\n        B\n            C\n    E\nLast",
         {"$/", "$/A", "$/A/B", "$/A/B/C", "$/E"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CNBStringList projects;
        CNBSosApi::ParseProjectTree(c.text, &projects);
        EXPECT_EQ(ToStrings(projects), c.projects) << c.text;
    }
}

TEST(SosParserTest, OutputsAreJudgedByTheirMarkers) {
    struct Case {
        const char* output;
        bool ok;
        int32_t code;
        const char* message;  // null: the code's own
    };
    // The same status gives the same code in either form, "Server response = 402" or "Error: 402".
    // Unmapped ones become kSCCResultSosError with the tool's own text, trimmed: "  Busy server  "
    // gives "Busy server". The text before "Error Num=" is the exception and keeps its closing
    // blank. Statuses 201 and 304 count as success even behind "Error:", while 305 does not.
    const Case cases[] = {
        {"", true, 0, nullptr},
        {"Getting file index.html\nDone\n", true, 0, nullptr},
        {"Error:  Server response = 402 File is locked\n", false, kSCCResultNotCheckedOut, nullptr},
        {"Error:  Server response = 411 Bad login\n", false, kSCCResultInvalidPassword, nullptr},
        {"Error:  Server response = 200  Busy server  \nExiting...\n", false, kSCCResultSosError,
         "Busy server"},
        {"Error:  Server response = 420 x\n", false, kSCCResultLoginFailed, nullptr},
        // The success statuses: the operation went through.
        {"Error:  Server response = 304 fine\n", true, kSCCResultOk, nullptr},
        {"Error:  Server response = 201 created\n", true, kSCCResultOk, nullptr},
        {"Error:  Server response = 305 odd\n", false, kSCCResultSosError, "odd"},
        {"Login Failed.\n", false, kSCCResultInvalidPassword, nullptr},
        {"Unexpected server message: User \"bob\" unknown", false, kSCCResultInvalidUserName,
         nullptr},
        {"Unexpected server message but got a 410(x) Server Message Body = Locked. More", false,
         kSCCResultCheckedOutExclusively, nullptr},
        {"Unexpected server message but got a 250(x) Server Message Body = Strange. More", false,
         kSCCResultSosError, "Strange"},
        {"Error: nonsense and no end", false, kSCCResultSosError,
         "An unknown error occurred while trying to perform the requested operation."},
        {"Error: 402 nope Exiting...", false, kSCCResultNotCheckedOut, nullptr},
        {"Error: 999 Disk trouble  Exiting...", false, kSCCResultSosError, "Disk trouble"},
        {"The GetDatabases command requires a valid -server parameter.", false, kSCCResultSosError,
         "Unable to connect to given SourceOffSite server. Please make sure the server is "
         "running."},
        {"The GetFile command requires a valid -project", false, kSCCResultSosError,
         "Unable to execute the command on the SourceOffSite server, because the format is not "
         "valid."},
        {"File Not Checked In:  You do not have this file checked out.", false,
         kSCCResultNotCheckedOut, nullptr},
        {"Could not change to working directory /w.  Error 3", false, kSCCResultSosWorkingFolder,
         "Could not change to working directory /w"},
        {"Disk is gone Error Num=12", false, kSCCResultSosError, "Disk is gone "},
        {"Unable to decrypt /home/anna/.sos/x.key because", false, kSCCResultSosError,
         "Unable to decrypt /home/anna/.sos/x.key"},
        {"Unable to decrypt the password", false, kSCCResultSosError,
         "Unable to decrypt the password"},
    };
    CNBSosApi sos("", "", "", "", "");
    for (const Case& c : cases) {
        // A new result for each case, so a code left by the case before cannot satisfy the check.
        CSCCIResult result;
        EXPECT_EQ(sos.CheckOutput(c.output, &result), c.ok) << c.output;
        EXPECT_EQ(result.GetCode(), c.code) << c.output;
        // The answer does not hang on whether a result was asked for.
        EXPECT_EQ(sos.CheckOutput(c.output, nullptr), c.ok) << c.output;
        if (c.message) {
            EXPECT_EQ(Text(result.GetMessage()), c.message) << c.output;
        }
    }
}

TEST(SosParserTest, FileListsInfoAndHistoriesReadTheirLineForms) {
    CSCCSosDataParser parser(CNBString(), nullptr);
    CSCCSourceFileList files;
    // Four lines a file; a blank name line still takes its four.
    ASSERT_TRUE(parser.ParseFileList(CNBString("index.html\n1\n2\n3\n \n1\n2\n3\n"
                                               "  style.css \n1\n2\n3\nlast.txt"),
                                     "$/Web", &files));
    // The text holds a record for index.html, one with a blank name that is skipped as a whole,
    // and one for style.css, whose name is trimmed. last.txt lacks its three further lines and is
    // not listed.
    CNBStringList names;
    files.GetFileNamesInFolder("$/Web", names);
    EXPECT_EQ(ToStrings(names), (Strings{"index.html", "style.css"}));

    CNBString version("old");
    CNBString holder("old");
    EXPECT_TRUE(
        parser.ParseFileInfo("Name: a.c\nVersion:  12 \nRemote Date: x\nLocked By: "
                             "bob smith \nMore\n",
                             &version, &holder));
    EXPECT_EQ(Text(version), "12");
    EXPECT_EQ(Text(holder), "bob smith");
    // The two outputs behave differently when their markers are missing: the version keeps its
    // earlier value, "12", while the holder is emptied, so a file without a lock line does not
    // inherit the previous holder.
    EXPECT_TRUE(parser.ParseFileInfo("Name: a.c\n", &version, &holder));
    EXPECT_EQ(Text(version), "12");
    EXPECT_EQ(Text(holder), "");
    EXPECT_FALSE(parser.ParseFileInfo("", &version, &holder));
}

TEST_F(SosApiTest, HistoryRevisionAndLockHolderComeFromTheToolsOutput) {
    // Five lines make one entry: version, user, date, comment and a closing line that is not
    // returned. The blank line where the third version would stand ends the reading, so "ignored"
    // reaches no list.
    Reply("GetFileHistory",
          "3\nanna\n07/04/2003 14:05\nFixed the header\n-\n"
          "2\nbob\n12/31/2002 09:30\nFirst\n-\n"
          "\nignored\n");
    Reply("GetFileInfo", "Version: 3\nRemote Date: 07/04/2003\nLocked By: bob\n");
    CNBSosApi sos("10.0.0.7:8890", "Main", "", "anna", "pw");
    const CNBString file("$/Web/index.html");
    CNBStringList versions;
    CNBStringList users;
    CNBStringList dates;
    CNBStringList actions;
    CNBStringList comments;
    ASSERT_TRUE(sos.GetFileHistory(&file, &versions, &users, &dates, &actions, &comments, nullptr));
    EXPECT_EQ(ToStrings(versions), (Strings{"3", "2"}));
    EXPECT_EQ(ToStrings(users), (Strings{"anna", "bob"}));
    EXPECT_EQ(ToStrings(comments), (Strings{"Fixed the header", "First"}));
    // The actions list is accepted but gets no entries, so it cannot be indexed in step with the
    // versions.
    EXPECT_EQ(actions.GetCount(), 0u);
    // The expected dates go through the date class's own formatter instead of being spelled out.
    // The tool writes the month first: 07/04/2003 is the 4th of July.
    CHVDateTime first;
    first.SetDateTime(2003, 7, 4, 14, 5, 0);
    CHVDateTime second;
    second.SetDateTime(2002, 12, 31, 9, 30, 0);
    CNBString firstText;
    CNBString secondText;
    first.FormatDateTime(firstText, false, false);
    second.FormatDateTime(secondText, false, false);
    EXPECT_EQ(ToStrings(dates), (Strings{Text(firstText), Text(secondText)}));

    CNBString revision;
    EXPECT_TRUE(sos.GetFileRevision(&file, &revision));
    EXPECT_EQ(Text(revision), "3");
    CNBString user;
    EXPECT_TRUE(sos.GetCheckOutUser(&file, &user, nullptr));
    EXPECT_EQ(Text(user), "bob");
}

TEST_F(SosApiTest, AnUndoWithoutAWorkingFolderGetsTheFileInstead) {
    // This text is judged as kSCCResultSosWorkingFolder, the failure that makes UndoCheckOut go on
    // to a GetFile of the same file.
    Reply("UndoCheckout", "Could not change to working directory /gone.  Error 2\n");
    Reply("GetFile", "Got index.html\n");
    CNBSosApi sos("10.0.0.7:8890", "Main", "", "anna", "pw");
    const CNBString file("$/Web/index.html");
    CSCCIResult result;
    EXPECT_TRUE(sos.UndoCheckOut(&file, &result));
    // The get's outcome replaces that of the undo, so the result must not still hold the working
    // folder error from the first run.
    EXPECT_EQ(result.GetCode(), 0);
    const std::vector<CNBFakeSccTool::Call> calls = m_tool.ReadCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].m_argv, Argv({"GetFile", "-project", "$/Web"},
                                    {"-file", "index.html", "-soshome", m_home.ToolFolder()}));

    // The get's own failure is the answer.
    m_tool.ClearReplies();
    Reply("UndoCheckout", "Could not change to working directory /gone.  Error 2\n");
    // Status 401 comes back as kSCCResultFileNotInProvider, which shows that the code stems from
    // the second command and not from the undo.
    Reply("GetFile", "Error:  Server response = 401 no such file\n");
    CSCCIResult failed;
    EXPECT_FALSE(sos.UndoCheckOut(&file, &failed));
    EXPECT_EQ(failed.GetCode(), kSCCResultFileNotInProvider);
}

TEST_F(SosApiTest, EmptyOutputsAndAnswersWithoutRunning) {
    Reply("", "");
    CNBSosApi sos("10.0.0.7:8890", "Main", "", "anna", "pw");
    const CNBString file("$/Web/index.html");
    const CNBString empty;
    CSCCIResult result;
    // For a file command an empty output means success, as no error marker was found.
    EXPECT_TRUE(sos.GetFile(&file, &empty, &result));
    EXPECT_TRUE(sos.CheckOutFile(&file, &empty, &result));
    CNBStringList projects;
    // A listing needs output, so the same empty reply makes it fail. The code stays 0, so the
    // return value is the only sign of the failure.
    EXPECT_FALSE(sos.GetProjectTree(nullptr, &projects, &result));
    EXPECT_EQ(result.GetCode(), 0);
    // From here on nothing may start the tool: an empty file, an empty project and a wrapper
    // without a server are each turned down beforehand. Clearing the calls lets the last check
    // cover just these three.
    m_tool.ClearCalls();
    EXPECT_FALSE(sos.GetFile(&empty, &empty, &result));
    EXPECT_FALSE(sos.GetFileList(&empty, nullptr, &result));
    CNBSosApi unset("", "", "", "", "");
    EXPECT_FALSE(unset.GetProjectTree(nullptr, &projects, &result));
    EXPECT_TRUE(m_tool.ReadCalls().empty());
}

TEST_F(SosApiTest, AMissingToolIsReportedAsTheProvidersErrorWithoutABox) {
    CNBKeyStore machine = m_home.Machine();
    // Relative to the folder the client runs in, the tool would be anyone's.
    const fs::path previous = fs::current_path();
    fs::current_path(m_home.Path(""));
    ASSERT_TRUE(machine.SetText("Software\\SourceOffSite\\SourceOffSite", "SCCServerPath",
                                "tools/scc_provider.so"));
    // The first round has the relative path registered, the second has no entry at all; both must
    // end in the same message. The order matters, since the deletion is not undone.
    for (const bool registered : {true, false}) {
        if (!registered) {
            machine.DeleteKey("Software\\SourceOffSite");
        }
        CNBSosApi sos("10.0.0.7:8890", "Main", "", "anna", "pw");
        const CNBString server("10.0.0.7:8890");
        CNBStringList databases;
        CSCCIResult result;
        EXPECT_FALSE(sos.GetDatabases(&server, &databases, &result));
        EXPECT_EQ(result.GetCode(), kSCCResultSosError);
        EXPECT_EQ(Text(result.GetMessage()),
                  "Cannot locate a copy of soscmd. Please make sure the executable is on your "
                  "computer, and can be found in the path settings.");
    }
    // The current folder belongs to the whole process, so later tests need the old one back.
    fs::current_path(previous);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_tool.ReadCalls().empty());
}

TEST_F(SosApiTest, ThePasswordIsMaskedInTheShownCommand) {
    // The tool must still be runnable at this point. Taking its execute permission away only
    // afterwards leads to a failed start, which shows the command in a box, and not to the missing
    // tool message, which shows none.
    CNBSosApi sos("10.0.0.7:8890", "Main", "", "anna", "s3cr3t");
    // The tool goes after the wrapper found it: the start fails.
    chmod(m_tool.GetProgramPath().c_str(), 0644);
    const CNBString file("$/Web/a.c");
    const CNBString empty;
    EXPECT_FALSE(sos.GetFile(&file, &empty, nullptr));
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    const std::string box = m_boxes.Texts()[0];
    EXPECT_EQ(box.find("s3cr3t"), std::string::npos) << box;
    // Only the password's value is replaced; the option names and the database around it stay
    // readable in the box.
    EXPECT_NE(box.find("-password ****** -database Main"), std::string::npos) << box;
}

TEST_F(SosApiTest, DatabasesAreTheTrimmedLinesOfTheListing) {
    Reply("GetDatabases", "  Main  \n\nTest\n");
    // The wrapper has no settings of its own here: GetDatabases works with the server passed to
    // it, so databases can be listed before one is chosen.
    CNBSosApi sos("", "", "", "", "");
    const CNBString server("db.example:9000");
    CNBStringList databases;
    CSCCIResult result;
    ASSERT_TRUE(sos.GetDatabases(&server, &databases, &result));
    EXPECT_EQ(ToStrings(databases), (Strings{"Main", "Test"}));

    m_tool.ClearReplies();
    Reply("GetDatabases", "Login Failed.\n");
    // A fresh list, so the count of 0 proves that the error text was not taken for a database
    // name.
    CNBStringList none;
    EXPECT_FALSE(sos.GetDatabases(&server, &none, &result));
    EXPECT_EQ(result.GetCode(), kSCCResultInvalidPassword);
    EXPECT_EQ(none.GetCount(), 0u);
}

}  // namespace
}  // namespace sos_api_test
