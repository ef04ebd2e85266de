/*
 * Runs a small fake command-line tool through CSCCProviderDataParser and checks what the tool was
 * given and what the client got back, then tests the text and path helpers that need no process.
 * The fixture puts the fake tool under a temporary home and records message boxes. A test queues
 * its replies first, runs the parser, and afterwards compares the recorded calls, the output files
 * in the run folder and the boxes. Some tests change state of the whole process, such as the file
 * size limit or the current folder, and put it back before they end.
 */
#include "client/scc/tools/scc_provider_api.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/scc/scc_source_file_list.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/temp_folder.h"

namespace scc_provider_api_test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// A wrapper with nothing of its own but where its error output goes.
class CTestApi : public CNBSCCProviderApi {
public:
    explicit CTestApi(bool apart) : m_bApart(apart) {}
    // The three listing calls only make the class complete; the tests here use its error output
    // choice and its working folder table.
    bool GetProjectTree(const CNBString*, CNBStringList*, CSCCIResult*) override { return false; }
    bool GetFileList(const CNBString*, CSCCSourceFileList*, CSCCIResult*) override { return false; }
    bool GetSubProjects(const CNBString*, CNBStringList*, CSCCIResult*) override { return false; }
    // True sends the tool's error output to a file of its own, false merges it into the output
    // file.
    bool KeepsErrorOutputApart() const override { return m_bApart; }

private:
    bool m_bApart;
};

// The list counts from 1, so the loop runs up to and including GetCount(); an empty list gives an
// empty vector.
Strings ToStrings(const CNBStringList& list) {
    Strings out;
    for (uint32_t i = 1; i <= list.GetCount(); ++i) {
        out.emplace_back(list.GetAt(i)->GetText());
    }
    return out;
}

// Gives each test its own home folder with the fake tool installed as "p4", and a recorder that is
// in place before the test body runs. A failed ASSERT in SetUp keeps the body from running at all.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        ASSERT_TRUE(m_tool.Install(m_home.ToolFolder(), "p4"));
    }

    CNBString Program() const { return CNBString(m_tool.GetProgramPath().c_str()); }

    // Members are destroyed in reverse order, so the home that holds the installed tool must be
    // declared before the tool and outlives it.
    CNBFakeSccToolHome m_home;
    CNBFakeSccTool m_tool;
    CNBMessageBoxRecorder m_boxes;
};

// One run checks everything a child process gets: arguments, folder, environment and standard
// input. It also checks where the two output streams land and with which file permissions.
TEST_F(RunnerTest, RunsTheToolWithItsArgvFolderEnvironmentAndNoInput) {
    CNBFakeSccTool::Reply reply;
    reply.m_strOutput = "line one\nline two\n";
    reply.m_strError = "warning\n";
    reply.m_files = {{"fetched.c", "int x;\n"}};
    m_tool.AddReply(reply);
    CTestApi api(true);
    CSCCProviderDataParser parser(Program(), {"-s", "fixed option"}, &api);
    Strings recorded;
    std::string recordedFolder;
    // The recorder writes into two locals of this test by reference. It has to be cleared before
    // they go out of scope, or a later run would write through dangling references.
    NBSetSCCRunnerArgvRecorder([&](const Strings& argv, const std::string& folder) {
        recorded = argv;
        recordedFolder = folder;
    });
    const CNBString folder(m_home.Path("").c_str());
    CNBString output;
    CNBString error;
    // p4's connection settings pass; what else the client has does not.
    NBScopedEnv port("P4PORT", "ssl:p4.example:1666");
    NBScopedEnv client("P4CLIENT", "anna-ws");
    // A variable that is on no pass list; the exact comparison of environments below fails if it
    // reaches the tool.
    NBScopedEnv other("NIMBRA_SECRET_SETTING", "x");
    // What a shell would have split or expanded stays one argument each.
    parser.RunToolCommandWithPrefix(&folder, {"say", "it's \"50%\" & more", "$HOME;x", ""}, &output,
                                    &error);
    NBSetSCCRunnerArgvRecorder({});

    // The full program path comes first, then the two fixed arguments of the constructor, then the
    // four of this call. The empty last one counts too, which makes seven.
    const Strings argv{
        m_tool.GetProgramPath(), "-s", "fixed option", "say", "it's \"50%\" & more", "$HOME;x", ""};
    const std::vector<CNBFakeSccTool::Call> calls = m_tool.ReadCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].m_argv, argv);
    EXPECT_EQ(recorded, argv);
    // Both sides are made canonical because the tool may see its folder under another spelling,
    // for example when the temporary folder lies behind a symbolic link. The recorder gets the
    // text as passed, so that one is compared as it stands.
    EXPECT_EQ(fs::canonical(calls[0].m_strDirectory), fs::canonical(m_home.Path("")));
    EXPECT_EQ(recordedFolder, folder.GetText());
    EXPECT_EQ(calls[0].m_strInput, "");
    // The reply's file has a relative name, so finding it here shows that the tool really worked
    // in the folder it was given.
    EXPECT_EQ(ReadWholeFile(m_home.Path("fetched.c")), "int x;\n");
    EXPECT_TRUE(parser.LastRunStarted());
    EXPECT_EQ(parser.GetLastExitCode(), 0);

    const std::string runFolder = m_home.RunFolder();
    EXPECT_EQ(output.GetText(), runFolder + "/nbproscc.txt");
    EXPECT_EQ(error.GetText(), runFolder + "/nbsccerr.txt");
    EXPECT_EQ(ReadWholeFile(runFolder + "/nbproscc.txt"), reply.m_strOutput);
    EXPECT_EQ(ReadWholeFile(runFolder + "/nbsccerr.txt"), reply.m_strError);
    // The output may hold repository contents, so the folder is open to its owner alone and the
    // files have no execute bit either.
    EXPECT_EQ(PermissionBits(runFolder), 0700u);
    EXPECT_EQ(PermissionBits(runFolder + "/nbproscc.txt"), 0600u);
    EXPECT_EQ(PermissionBits(runFolder + "/nbsccerr.txt"), 0600u);

    // Three variables are expected whatever the client has: its own PATH, a fixed locale and a CVS
    // password file inside the run folder.
    Strings expected{"PATH=" + std::string(std::getenv("PATH")), "LC_ALL=C",
                     "CVS_PASSFILE=" + runFolder + "/cvspass"};
    for (const char* name : {"HOME", "USER", "LOGNAME", "CVS_RSH", "SSH_AUTH_SOCK", "P4PORT",
                             "P4USER", "P4CLIENT", "P4CONFIG", "P4TICKETS"}) {
        // A name the client itself lacks must be absent from the tool's environment, not present
        // with an empty value.
        if (const char* value = std::getenv(name)) {
            expected.push_back(std::string(name) + "=" + value);
        }
    }
    Strings environment = calls[0].m_environment;
    // The order of an environment means nothing, so both lists are sorted; equality then still
    // catches a missing, extra or doubled entry.
    std::sort(environment.begin(), environment.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(environment, expected);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(RunnerTest, WithoutAFolderRunsInTheRunFolderAndMergesErrorsForMostTools) {
    CNBFakeSccTool::Reply reply;
    reply.m_strOutput = "out\n";
    reply.m_strError = "err\n";
    m_tool.AddReply(reply);
    // Having no owner and having an owner that does not keep errors apart must behave alike. The
    // second owner lives on the heap and is deleted at the end of the pass; deleting the null one
    // does nothing.
    for (CTestApi* owner : {static_cast<CTestApi*>(nullptr), new CTestApi(false)}) {
        // Calls of the first pass would otherwise make the count of one below fail in the second.
        m_tool.ClearCalls();
        CSCCProviderDataParser parser(Program(), {}, owner);
        CNBString output;
        // The preset text shows that the error path is left alone when both streams share one
        // file.
        CNBString error("untouched");
        parser.RunToolCommand({"x"}, &output, &error);
        EXPECT_EQ(error.GetText(), std::string("untouched"));
        CNBString text;
        ASSERT_TRUE(parser.ReadOutputFile(&output, &text));
        EXPECT_EQ(std::string(text.GetText()), "out\nerr\n");
        ASSERT_EQ(m_tool.ReadCalls().size(), 1u);
        EXPECT_EQ(fs::canonical(m_tool.ReadCalls()[0].m_strDirectory),
                  fs::canonical(m_home.RunFolder()));
        delete owner;
    }
}

// The secret goes through standard input and must not turn up among the arguments, which are just
// the program and "login". Of the 5000 bytes the tool writes, the first 1000 are kept.
TEST_F(RunnerTest, InputGoesToStdinAndTheOutputIsCapped) {
    CNBFakeSccTool::Reply reply;
    reply.m_strOutput = std::string(5000, 'x');
    m_tool.AddReply(reply);
    CSCCProviderDataParser parser(Program(), {}, nullptr);
    parser.SetOutputCap(1000);
    CNBString output;
    CNBString error;
    parser.RunToolCommandWithInput(nullptr, {"login"}, "s3cret\n", &output, &error);
    ASSERT_EQ(m_tool.ReadCalls().size(), 1u);
    EXPECT_EQ(m_tool.ReadCalls()[0].m_strInput, "s3cret\n");
    EXPECT_EQ(m_tool.ReadCalls()[0].m_argv, (Strings{m_tool.GetProgramPath(), "login"}));
    EXPECT_EQ(ReadWholeFile(output.GetText()), std::string(1000, 'x'));
}

// The fourth constructor argument is the time limit in milliseconds. The tool writes one line,
// starts a child and hangs; after 2.5 seconds both must be dead and the line still readable.
TEST_F(RunnerTest, TheTimeOutKillsTheToolWithWhatItStartedAndKeepsItsOutput) {
    CNBFakeSccTool::Reply reply;
    reply.m_strOutput = "partial\n";
    reply.m_bHangWithChild = true;
    m_tool.AddReply(reply);
    CSCCProviderDataParser parser(Program(), {}, nullptr, 2500);
    CNBString output;
    CNBString error;
    parser.RunToolCommand({"hang"}, &output, &error);
    EXPECT_TRUE(parser.LastRunTimedOut());
    EXPECT_EQ(ReadWholeFile(output.GetText()), "partial\n");
    const pid_t grandchild = m_tool.ReadGrandchildPid();
    ASSERT_GT(grandchild, 0);
    // Killed with the group; its reaping by init may take a moment.
    const auto gone = [grandchild] {
        // The state letter stands two characters after the closing bracket of the process name.
        // The last bracket is searched because the name may contain brackets itself. In "4242 (sh)
        // Z 1" the bracket is at 8 and the state at 10. Z is a zombie, dead but not yet reaped,
        // and an empty read means that the entry has gone.
        const std::string stat = ReadWholeFile("/proc/" + std::to_string(grandchild) + "/stat");
        const size_t close = stat.rfind(')');
        return stat.empty() ||
               (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z');
    };
    // A steady clock keeps the 20 second wait right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone());
    // When the expectation has failed, the process is ended here so that it does not outlive the
    // test run.
    if (!gone()) {
        kill(grandchild, SIGKILL);
    }
}

// The mask has as many stars as the password has characters: "s3cret99" gives eight and "xyz"
// gives three. The user name before the colon stays readable.
TEST_F(RunnerTest, AStartFailureShowsTheReasonWithThePasswordsMasked) {
    const std::string plain = m_home.Path("not-executable");
    WriteWholeFile(plain, "#!/bin/sh\n");
    // Without an execute bit the file exists but cannot be started, which leads to the access
    // reason and not to the one for a missing file.
    chmod(plain.c_str(), 0644);
    // `shown` is the masked command as the box prints it; `reason` starts with a blank of its own.
    struct Case {
        std::string program;
        CSCCToolArgs args;
        std::string shown;
        std::string reason;
    };
    // With an empty program the shown command starts at the first argument, without a leading
    // blank. The last case takes another path when run as root, but expects the same reason.
    const std::vector<Case> cases = {
        {"",
         {"-q", "-d", ":pserver:anna:s3cret99@host:/cvs", "history"},
         "-q -d :pserver:anna:********@host:/cvs history",
         " because the file could not be found"},
        {m_home.Path("missing/p4"),
         {"-password", "pw word", "-name", "anna"},
         m_home.Path("missing/p4") + " -password ******* -name anna",
         " because the file could not be found"},
        {geteuid() == 0 ? "/proc/self/environ" : plain,
         {"-id", "anna:abcdefgh", "-idbob:xyz"},
         std::string(geteuid() == 0 ? "/proc/self/environ" : plain) +
             " -id anna:******** -idbob:***",
         " because access has been denied to this process"},
    };
    for (const Case& c : cases) {
        // A recorder for each case makes the count of one box belong to that case alone.
        CNBMessageBoxRecorder boxes;
        CSCCProviderDataParser parser(CNBString(c.program.c_str()), {}, nullptr);
        // Stale paths show that a failed start empties both, so a caller cannot go on to read the
        // files of an earlier run.
        CNBString output("stale");
        CNBString error("stale");
        parser.RunToolCommand(c.args, &output, &error);
        EXPECT_TRUE(output.IsEmpty());
        EXPECT_TRUE(error.IsEmpty());
        EXPECT_FALSE(parser.LastRunStarted());
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.program;
        // The blank after the closing quote and the blank that begins the reason both stay, so the
        // expected text has two in a row.
        EXPECT_EQ(boxes.Texts()[0], "Unable to execute the following command \"" + c.shown + "\" " +
                                        c.reason +
                                        ". Make sure that you have permission to run command "
                                        "line utilities, and that they are configured properly.");
    }
}

// Nothing is started here; only the text for display is built. Each occurrence is masked, so
// "pa55pa55" becomes eight stars, while "pa5" is only part of the secret and stays.
TEST_F(RunnerTest, ASecretTheWrapperNamesIsMaskedWhereverItStands) {
    CSCCProviderDataParser parser(CNBString("/bin/tool"), {"-c"}, nullptr);
    parser.AddSecret("pa55");
    EXPECT_EQ(std::string(parser.BuildShownCommand({"x=pa55", "pa55pa55", "pa5"}).GetText()),
              "/bin/tool -c x=**** ******** pa5");
}

TEST_F(RunnerTest, AnUnsafeRunFolderIsNotUsed) {
    const std::string runFolder = m_home.RunFolder();
    ASSERT_FALSE(NBSCCRunFolder().IsEmpty());
    // Access for the group is enough to have the folder refused, although it still belongs to this
    // user.
    chmod(runFolder.c_str(), 0750);
    EXPECT_TRUE(NBSCCRunFolder().IsEmpty());
    fs::remove_all(runFolder);
    fs::create_directories(m_home.Path("elsewhere"));
    // The link's target has the right permissions, so the refusal must come from the link itself.
    chmod(m_home.Path("elsewhere").c_str(), 0700);
    fs::create_directory_symlink(m_home.Path("elsewhere"), runFolder);
    EXPECT_TRUE(NBSCCRunFolder().IsEmpty());

    CSCCProviderDataParser parser(Program(), {}, nullptr);
    CNBString output;
    CNBString error;
    parser.RunToolCommand({"x"}, &output, &error);
    // Without a run folder the tool is not started at all. The one box comes from this run, which
    // also shows that the direct calls above reported nothing.
    EXPECT_TRUE(output.IsEmpty());
    EXPECT_TRUE(m_tool.ReadCalls().empty());
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_TRUE(fs::is_empty(m_home.Path("elsewhere")));
}

// The first run leaves a complete output file. The second must neither hand back that old text nor
// leave its own cut one behind.
TEST_F(RunnerTest, AnOutputFileThatCannotBeWrittenWholeFailsTheCallAndIsRemoved) {
    CNBFakeSccTool::Reply small;
    // The match text selects the reply by the command's argument, so each of the two runs gets its
    // own output.
    small.m_strMatch = "first";
    small.m_strOutput = "old run\n";
    m_tool.AddReply(small);
    CNBFakeSccTool::Reply big;
    big.m_strMatch = "second";
    big.m_strOutput = std::string(5000, 'x');
    m_tool.AddReply(big);
    CSCCProviderDataParser parser(Program(), {}, nullptr);
    CNBString output;
    CNBString error;
    parser.RunToolCommand({"first"}, &output, &error);
    const std::string file = m_home.RunFolder() + "/nbproscc.txt";
    ASSERT_EQ(ReadWholeFile(file), "old run\n");

    // The client may write no more than 1000 bytes: the second output is cut.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit tight = previous;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard
    // limit again.
    tight.rlim_cur = 1000;
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the client can handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    parser.RunToolCommand({"second"}, &output, &error);
    // Limit and handler are put back before the checks, so that the test's own later writes are
    // not cut.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(output.IsEmpty());
    EXPECT_FALSE(PathExists(file));
    EXPECT_EQ(m_boxes.Texts(),
              Strings{"An error occurred while trying to retrieve SCC provider data; a failure "
                      "occurred while trying to read from file " +
                      file + "."});
}

TEST_F(RunnerTest, EachProcessHasItsOwnRunFolderGoneWhenItEnds) {
    // A folder left by an ended process of this id: nothing of it is kept.
    const std::string mine = m_home.RunFolder();
    // The folder is made in advance under this process's id, with the permissions the client
    // demands, so only its contents are stale.
    fs::create_directories(mine);
    chmod(fs::path(mine).parent_path().c_str(), 0700);
    chmod(mine.c_str(), 0700);
    WriteWholeFile(mine + "/nbproscc.txt", "someone else's output\n");
    WriteWholeFile(mine + "/cvspass", "/1 :pserver:anna@host:/cvs Aabc\n");
    // The call answers with the same path but must have emptied the folder, including the old
    // password file.
    ASSERT_EQ(std::string(NBSCCRunFolder().GetText()), mine);
    EXPECT_TRUE(fs::is_empty(mine));
    EXPECT_EQ(PermissionBits(mine), 0700u);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The child asks for its run folder under its own id and sends the path back through the pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        const std::string folder = NBSCCRunFolder().GetText();
        const ssize_t ignored = write(pipeFds[1], folder.data(), folder.size());
        (void)ignored;
        close(pipeFds[1]);
        // std::exit runs the exit handlers, unlike _exit, but does not destroy local objects. The
        // child therefore leaves the fixture's home folder in place for the parent.
        std::exit(0);
    }
    // As long as the parent held a write end open, the read loop would never see the end of the
    // data.
    close(pipeFds[1]);
    std::string theirs;
    char chunk[512];
    for (ssize_t n = 0; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        theirs.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // Waiting comes first: only after the child has ended can its folder be expected to be gone,
    // while the parent's must still be there.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(theirs, m_home.Path("home") + "/run/scc/" + std::to_string(child));
    EXPECT_FALSE(PathExists(theirs));
    EXPECT_TRUE(fs::is_directory(mine));
}

TEST_F(RunnerTest, OutputFilesReadWholeToTheirFirstNulOrReportWhy) {
    const std::string empty = m_home.Path("empty.txt");
    WriteWholeFile(empty, "");
    const std::string withNul = m_home.Path("nul.txt");
    // The length is given because the literal would otherwise end at its embedded NUL. The text
    // then stops at "ab", but the byte count covers all 6 bytes read.
    WriteWholeFile(withNul, std::string("ab\0cd\n", 6));
    CSCCProviderDataParser parser(Program(), {}, nullptr);
    CNBString text("old");
    int32_t bytes = -1;
    const CNBString emptyPath(empty.c_str());
    EXPECT_TRUE(parser.ReadOutputFile(&emptyPath, &text, &bytes));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(bytes, 0);
    const CNBString nulPath(withNul.c_str());
    EXPECT_TRUE(parser.ReadOutputFile(&nulPath, &text, &bytes));
    EXPECT_EQ(std::string(text.GetText()), "ab");
    EXPECT_EQ(bytes, 6);
    EXPECT_TRUE(m_boxes.Texts().empty());

    const std::string link = m_home.Path("link.txt");
    // The target exists and can be read, so the access message comes from the refusal to follow a
    // link.
    fs::create_symlink(empty, link);
    struct Case {
        std::string path;
        std::string cause;
    };
    const Case cases[] = {
        {m_home.Path("missing.txt"),
         " file " + m_home.Path("missing.txt") + " could not be found."},
        {link, " access has been denied to file " + link + "."},
    };
    for (const Case& c : cases) {
        CNBMessageBoxRecorder boxes;
        const CNBString path(c.path.c_str());
        EXPECT_FALSE(parser.ReadOutputFile(&path, &text));
        EXPECT_EQ(
            boxes.Texts(),
            Strings{"An error occurred while trying to retrieve SCC provider data;" + c.cause});
    }
}

TEST(ProviderParserTest, SplitsTextIntoLinesAsEachFormWants) {
    CSCCProviderDataParser parser(CNBString(), {}, nullptr);
    // The last line lacks its line feed: the file list takes it, the strings do not.
    const CNBString text("  $/a/one.c  \n\n\t\n$/b/two.c");
    // White space around a line is trimmed and blank lines are dropped. The 0 passed here sets no
    // byte limit.
    CNBStringList strings;
    parser.ParseOutputTextToStrings(text, &strings, 0);
    EXPECT_EQ(ToStrings(strings), Strings{"$/a/one.c"});
    CSCCSourceFileList files;
    parser.ParseOutputText(text, &files);
    CNBStringList folders;
    files.GetFolders(folders);
    EXPECT_EQ(ToStrings(folders), (Strings{"$/a", "$/b"}));

    // A byte count stops the lines that start at or past it.
    CNBStringList counted;
    // The lines start at bytes 0, 4 and 8. With a count of 5, "two" is still taken whole although
    // it ends past the limit, and "three" is left out.
    parser.ParseOutputTextToStrings(CNBString("one\ntwo\nthree\n"), &counted, 5);
    EXPECT_EQ(ToStrings(counted), (Strings{"one", "two"}));
}

// A path is looked up as given and then with its trailing separator added or removed. Case
// matters, and an unknown path comes back unchanged with a true answer, so the caller cannot tell
// it from a hit by the answer alone.
TEST(ProviderApiTest, WorkingFolderLookupTriesTheOtherTrailingSeparatorOnce) {
    CTestApi api(false);
    api.SetWorkingFolder("$/Proj/Sub", "/work/sub");
    api.SetWorkingFolder("$\\Proj\\Web\\", "/work/web");
    api.SetWorkingFolder("Plain", "/work/plain");
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"$/Proj/Sub/", "/work/sub"},
        {"$/Proj/Sub", "/work/sub"},
        {"$\\Proj\\Web", "/work/web"},
        {"Plain", "/work/plain"},
        {"Plain/", "/work/plain"},
        {"$/proj/sub", "$/proj/sub"},
        {"Other", "Other"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CNBString folder("old");
        const CNBString path(c.path);
        EXPECT_TRUE(api.GetWorkingFolder(&path, &folder));
        EXPECT_EQ(std::string(folder.GetText()), c.folder) << c.path;
    }
}

TEST(ProviderApiTest, DoubleColonTextsJoinAndSplitAtTheFirstPair) {
    CNBString joined("x");
    EXPECT_TRUE(JoinWithDoubleColon("main", "//depot/a", &joined));
    EXPECT_EQ(std::string(joined.GetText()), "main:://depot/a");
    // Appending puts no separator between the old text and the new pair, hence "ab::c" at the end.
    EXPECT_TRUE(AppendJoinedWithDoubleColon("b", "c", &joined));
    EXPECT_EQ(std::string(joined.GetText()), "main:://depot/ab::c");

    CNBString first("keep");
    CNBString second("keep");
    EXPECT_TRUE(SplitAtDoubleColon("a::b::c", &first, &second));
    EXPECT_EQ(std::string(first.GetText()), "a");
    EXPECT_EQ(std::string(second.GetText()), "b::c");
    // Both are preset again to show that a failed split leaves its outputs untouched.
    first = "keep";
    second = "keep";
    EXPECT_FALSE(SplitAtDoubleColon("a:b", &first, &second));
    EXPECT_EQ(std::string(first.GetText()), "keep");
    EXPECT_EQ(std::string(second.GetText()), "keep");

    CNBString branch;
    CNBString folder;
    CNBString name;
    EXPECT_TRUE(SplitBranchFolderAndName("dev::repo/src/main.c", &branch, &folder, &name));
    EXPECT_EQ(std::string(branch.GetText()), "dev");
    // The folder keeps its trailing slash, so folder and name joined give the path back.
    EXPECT_EQ(std::string(folder.GetText()), "repo/src/");
    EXPECT_EQ(std::string(name.GetText()), "main.c");
    EXPECT_FALSE(SplitBranchFolderAndName("repo/src/main.c", &branch, &folder, &name));
}

TEST(ProviderApiTest, ToolsAreFoundOnlyInAbsolutePathEntries) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    fs::create_directories(folder.Path("bin"));
    const std::string tool = folder.Path("bin/cvs");
    WriteWholeFile(tool, "#!/bin/sh\n");
    chmod(tool.c_str(), 0755);
    {
        // The relative entry comes first and must be passed over; the answer is the full path from
        // the absolute one.
        NBScopedEnv path("PATH", "bin:" + folder.Path("bin"));
        EXPECT_EQ(std::string(NBFindSCCToolOnPath("cvs").GetText()), tool);
    }
    {
        // Found relative to the current folder only through "bin".
        const fs::path previous = fs::current_path();
        // From here "bin/cvs" does exist, so an empty answer shows that the relative entry was
        // skipped and not just searched in vain.
        fs::current_path(folder.Root());
        NBScopedEnv path("PATH", "bin:/nonexistent");
        EXPECT_TRUE(NBFindSCCToolOnPath("cvs").IsEmpty());
        fs::current_path(previous);
    }
    // A trailing slash on the folder is not doubled in the result.
    EXPECT_EQ(std::string(NBSCCToolInFolder(folder.Path("bin/").c_str(), "cvs").GetText()), tool);
    EXPECT_TRUE(NBSCCToolInFolder(folder.Path("bin").c_str(), "p4").IsEmpty());
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Root());
    // The file can be reached from the current folder, yet a relative folder is refused here too.
    EXPECT_TRUE(NBSCCToolInFolder("bin", "cvs").IsEmpty());
    fs::current_path(previous);
}

}  // namespace
}  // namespace scc_provider_api_test
