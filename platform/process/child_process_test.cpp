/*
 * Drives the child-process runner with real programs, mostly short /bin/sh scripts, and checks
 * what the returned result says about their end, output and start errors. A test fills an options
 * value, calls the runner, which blocks until the child ends or is killed, and compares the result
 * with known values. Tests of the environment, signal handling and descriptor limits change state
 * of the whole test process, so they put it back as soon as the run is over. Scripts that write
 * files or report their directory work in a private directory, whose own creation and removal are
 * tested here too.
 */
#include "platform/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/process/private_directory.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The shell is named by its full path because the runner calls execve, which does not search PATH;
// the PATH entry is for the commands inside the script. The output cap stays 0 here, so stdout
// goes to /dev/null until a test raises it.
CNBChildProcess::Options Shell(const std::string& script) {
    CNBChildProcess::Options options;
    options.m_arguments = {"/bin/sh", "-c", script};
    options.m_environment = {"PATH=/usr/bin:/bin"};
    options.m_nTimeoutMs = 20000;
    return options;
}

TEST(ChildProcessTest, AnswersExitStatusSignalAndStartFailure) {
    struct Case {
        const char* name;
        std::string script;
        CNBChildProcess::Outcome outcome;
        int exitCode;
        int signal;
    };
    // A signalled child leaves the exit code at its initial -1. In the last case exec puts head in
    // the shell's place, so SIGXFSZ ends the child itself; a shell that waited for head would exit
    // normally with 128 plus the signal number.
    const Case cases[] = {
        {"success", "exit 0", CNBChildProcess::Outcome::Exited, 0, 0},
        {"failure", "exit 3", CNBChildProcess::Outcome::Exited, 3, 0},
        {"signal", "kill -9 $$", CNBChildProcess::Outcome::Signaled, -1, SIGKILL},
        {"file-size limit", "exec head -c 5000 /dev/zero > big", CNBChildProcess::Outcome::Signaled,
         -1, SIGXFSZ},
    };
    CNBPrivateDirectory directory;
    ASSERT_TRUE(directory.Create("", "nimbra-child-test"));
    for (const Case& c : cases) {
        CNBChildProcess::Options options = Shell(c.script);
        // The script writes to the relative name "big", so the working directory decides where the
        // file lands.
        options.m_strDirectory = directory.GetPath();
        // The runner sets the limit one byte higher, to 1001, so that a file of exactly 1000 bytes
        // passes. Of head's 5000 bytes, 1001 are written, and the write that starts at the limit
        // raises the signal.
        options.m_nMaxFileBytes = 1000;
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        EXPECT_EQ(result.m_outcome, c.outcome) << c.name;
        if (c.outcome == CNBChildProcess::Outcome::Exited) {
            EXPECT_EQ(result.m_nExitCode, c.exitCode) << c.name;
        } else {
            EXPECT_EQ(result.m_nSignal, c.signal) << c.name;
        }
    }
    // The file-size limit cut the file at its cap.
    EXPECT_EQ(fs::file_size(fs::path(directory.GetPath()) / "big"), 1001u);

    // The fork succeeds and only execve fails, so this counts as an exit with 127; the errno sent
    // through the exec pipe tells it from a program that itself returns 127.
    CNBChildProcess::Options missing = Shell("");
    missing.m_arguments = {"/no/such/program"};
    const CNBChildProcess::Result result = CNBChildProcess::Run(missing);
    EXPECT_EQ(result.m_outcome, CNBChildProcess::Outcome::Exited);
    EXPECT_EQ(result.m_nExitCode, 127);
    EXPECT_EQ(result.m_nStartError, ENOENT);
    // Without a program path the runner returns before it makes a pipe, with the result's initial
    // outcome.
    EXPECT_EQ(CNBChildProcess::Run(CNBChildProcess::Options{}).m_outcome,
              CNBChildProcess::Outcome::SpawnFailed);
}

TEST(ChildProcessTest, RunsWithOnlyTheGivenEnvironmentDirectoryAndDescriptors) {
    CNBPrivateDirectory directory;
    ASSERT_TRUE(directory.Create("", "nimbra-child-test"));
    // Left open across exec on purpose.
    const int inherited = open("/dev/null", O_RDONLY);
    // Below 3 the descriptor would be replaced by the child's own stdin, stdout or stderr, and the
    // test would prove nothing.
    ASSERT_GE(inherited, 3);
    setenv("NIMBRA_CHILD_SECRET", "x", 1);
    // The order of the commands fixes the order of the lines parsed below: variables, directory,
    // mode, then descriptors. The final read fails and gives the script a non-zero status, so only
    // the outcome is checked and not the exit code.
    CNBChildProcess::Options options =
        Shell("env; pwd; stat -c %a .; ls /proc/self/fd; read line && echo read");
    options.m_environment.push_back("SERVER_NAME=nimbra");
    options.m_strDirectory = directory.GetPath();
    options.m_nMaxOutputBytes = 64 * 1024;
    const CNBChildProcess::Result result = CNBChildProcess::Run(options);
    // Undone before the first assertion on the result, since a failed ASSERT leaves the test at
    // once and would pass the variable on to later tests.
    unsetenv("NIMBRA_CHILD_SECRET");
    close(inherited);
    ASSERT_EQ(result.m_outcome, CNBChildProcess::Outcome::Exited) << result.m_strError;

    std::istringstream lines(result.m_strOutput);
    std::string line;
    std::vector<std::string> env;
    std::vector<std::string> fds;
    std::string pwd, mode;
    while (std::getline(lines, line)) {
        // Variables are known by their '=' alone, so the directory's path must not contain one.
        if (line.find('=') != std::string::npos) {
            env.push_back(line);
        } else if (pwd.empty()) {
            pwd = line;
        } else if (mode.empty()) {
            mode = line;
        } else {
            fds.push_back(line);
        }
    }
    // sh adds PWD (and may add SHLVL or _) itself.
    for (const std::string& entry : env) {
        EXPECT_TRUE(entry.rfind("PATH=", 0) == 0 || entry.rfind("SERVER_NAME=", 0) == 0 ||
                    entry.rfind("PWD=", 0) == 0 || entry.rfind("SHLVL=", 0) == 0 ||
                    entry.rfind("_=", 0) == 0 || entry.rfind("OLDPWD=", 0) == 0)
            << entry;
    }
    EXPECT_NE(result.m_strOutput.find("SERVER_NAME=nimbra"), std::string::npos);
    EXPECT_EQ(pwd, directory.GetPath());
    EXPECT_EQ(mode, "700");
    // stdin is /dev/null, so `read` fails and "read" is not printed. ls shows
    // 0, 1, 2 and the one it opened for /proc/self/fd.
    EXPECT_EQ(fds.size(), 4u) << result.m_strOutput;
    EXPECT_EQ(result.m_strOutput.find("read\n"), std::string::npos);
}

TEST(ChildProcessTest, OutputIsCappedAndReadToTheEnd) {
    struct Case {
        const char* name;
        std::string script;
        size_t cap;
        size_t kept;
    };
    // 300000 bytes are far more than a pipe holds: the child only ends when
    // the runner keeps reading past its cap.
    const Case cases[] = {
        {"under the cap", "head -c 100000 /dev/zero", 200000, 100000},
        {"over the cap", "head -c 300000 /dev/zero", 1000, 1000},
        {"at the end", "head -c 300000 /dev/zero", 300000, 300000},
    };
    for (const Case& c : cases) {
        for (const bool toError : {false, true}) {
            CNBChildProcess::Options options = Shell(c.script + (toError ? " >&2" : ""));
            // The stream not under test gets a cap of 10 and not 0: stdout with a cap of 0 would
            // go to /dev/null, and finding it empty would say nothing.
            options.m_nMaxOutputBytes = toError ? 10 : c.cap;
            options.m_nMaxErrorBytes = toError ? c.cap : 10;
            const CNBChildProcess::Result result = CNBChildProcess::Run(options);
            EXPECT_EQ(result.m_outcome, CNBChildProcess::Outcome::Exited) << c.name;
            // A zero status shows that head could write everything; had the runner closed the pipe
            // at the cap, SIGPIPE would have ended it.
            EXPECT_EQ(result.m_nExitCode, 0) << c.name;
            EXPECT_EQ((toError ? result.m_strError : result.m_strOutput).size(), c.kept)
                << c.name << (toError ? " (stderr)" : " (stdout)");
            EXPECT_TRUE((toError ? result.m_strOutput : result.m_strError).empty()) << c.name;
        }
    }
}

// The input is far more than a pipe holds, so the child only ends when the
// runner writes and reads at the same time; a child that never reads its
// input must neither block the runner nor end it with SIGPIPE.
TEST(ChildProcessTest, InputReachesTheChildWhetherItReadsItOrNot) {
    std::string big;
    for (int i = 0; big.size() < 1000000; ++i) {
        big += "line " + std::to_string(i) + "\n";
    }
    struct Case {
        const char* name;
        std::optional<std::string> input;
        std::string script;
        std::string output;
    };
    const Case cases[] = {
        {"read whole", big, "cat", big},
        {"empty input ends at once", std::string(), "cat; echo done", "done\n"},
        {"not read", big, "echo early", "early\n"},
        {"read in part", big, "head -c 10", big.substr(0, 10)},
        {"without input: /dev/null", std::nullopt, "cat; echo done", "done\n"},
    };
    for (const Case& c : cases) {
        CNBChildProcess::Options options = Shell(c.script);
        options.m_input = c.input;
        // Twice the input's size, so the cap cannot shorten what cat sends back.
        options.m_nMaxOutputBytes = 2 * big.size();
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        EXPECT_EQ(result.m_outcome, CNBChildProcess::Outcome::Exited) << c.name;
        EXPECT_EQ(result.m_nExitCode, 0) << c.name;
        EXPECT_EQ(result.m_strOutput, c.output) << c.name;
    }
}

TEST(ChildProcessTest, TimeOutKillsTheProcessGroup) {
    CNBPrivateDirectory directory;
    ASSERT_TRUE(directory.Create("", "nimbra-child-test"));
    const std::string pidFile = directory.GetPath() + "/pid";
    CNBChildProcess::Options options =
        Shell("sleep 300 & echo $! > '" + pidFile + "'; echo started >&2; sleep 300");
    options.m_nTimeoutMs = 1000;
    const CNBChildProcess::Result result = CNBChildProcess::Run(options);
    EXPECT_EQ(result.m_outcome, CNBChildProcess::Outcome::TimedOut);
    // After a time-out the runner does not drain the pipes again, so this text must have been
    // collected while the child was still running.
    EXPECT_EQ(result.m_strError, "started\n");

    pid_t grandchild = 0;
    std::ifstream(pidFile) >> grandchild;
    // A missing or empty pid file leaves 0 here, which would make the wait below look at no real
    // process.
    ASSERT_GT(grandchild, 0);
    // Reparented and reaped by init; a zombie in between counts as gone.
    bool gone = false;
    // Waits up to 5 seconds, 500 rounds of 10 ms, because the kill is delivered and the process
    // reaped on their own time.
    for (int i = 0; i < 500 && !gone; ++i) {
        std::ifstream statFile("/proc/" + std::to_string(grandchild) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), {});
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // last ')' is the fixed point. In "123 (sleep) S 1" it is at index 10 and the state letter
        // at 12. An empty text means the process entry no longer exists.
        const size_t close = stat.rfind(')');
        gone = stat.empty() || (close != std::string::npos && stat.size() > close + 2 &&
                                (stat[close + 2] == 'Z' || stat[close + 2] == 'X'));
        if (!gone) {
            usleep(10000);
        }
    }
    EXPECT_TRUE(gone) << "the background child survived the time-out";
}

// A program that leaves a process behind holding stderr (a background
// delivery, say) has still ended: the runner must not wait for the pipe.
TEST(ChildProcessTest, AnEndIsSeenWhileALeftProcessHoldsStderr) {
    // The background sleep gives up stdin and stdout but keeps stderr, so the error pipe stays
    // open long after the shell has exited.
    CNBChildProcess::Options options = Shell("sleep 300 >/dev/null </dev/null & echo $!; exit 0");
    // More than a pipe holds by default, and the script never reads it, so part of the input is
    // still unsent when the shell ends.
    options.m_input = std::string(100000, 'm');
    options.m_nMaxOutputBytes = 100;
    // Shorter than the 300 second sleep: a runner that waited for the pipe to close would report
    // TimedOut.
    options.m_nTimeoutMs = 60000;
    const CNBChildProcess::Result result = CNBChildProcess::Run(options);
    const pid_t left = static_cast<pid_t>(std::atoi(result.m_strOutput.c_str()));
    // Must stop the test before the kill calls, because a pid of 0 addresses the test's own
    // process group.
    ASSERT_GT(left, 0);
    // Still running when Run came back: its end was not waited for.
    EXPECT_EQ(kill(left, 0), 0);
    kill(left, SIGKILL);
    EXPECT_EQ(result.m_outcome, CNBChildProcess::Outcome::Exited);
    EXPECT_EQ(result.m_nExitCode, 0);
}

TEST(ChildProcessTest, CpuAndFileLimitsCanBeLifted) {
    CNBChildProcess::Options options = Shell("ulimit -f; ulimit -t");
    options.m_nMaxOutputBytes = 100;
    options.m_nCpuSeconds = CNBChildProcess::kNoCpuLimit;
    options.m_nMaxFileBytes = CNBChildProcess::kNoFileLimit;
    EXPECT_EQ(CNBChildProcess::Run(options).m_strOutput, "unlimited\nunlimited\n");
    options.m_nCpuSeconds = 7;
    options.m_nMaxFileBytes = 1023;
    // The shell counts file size in blocks of 512 bytes: 1023 plus the runner's extra byte is
    // 1024, or 2 blocks. CPU time is in seconds and passes unchanged.
    EXPECT_EQ(CNBChildProcess::Run(options).m_strOutput, "2\n7\n");
}

// With SIGCHLD ignored the kernel reaps the child itself; its status is gone
// and must not read as a success.
TEST(ChildProcessTest, UnknownEndIsNotASuccess) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
    const CNBChildProcess::Result result = CNBChildProcess::Run(Shell("exit 0"));
    // Restored before the check, as later tests need the status of their children.
    sigaction(SIGCHLD, &previous, nullptr);
    // waitpid fails and leaves the status at 0, which decoded would look like a normal exit with
    // code 0.
    EXPECT_EQ(result.m_outcome, CNBChildProcess::Outcome::Lost);
}

TEST(PrivateDirectoryTest, IsPrivateAndRemovedWithItsFiles) {
    // No base: the directory goes into $TMPDIR.
    NBTempFolder systemTemp;
    ASSERT_TRUE(systemTemp.Ok());
    NBScopedEnv tmpdir("TMPDIR", systemTemp.Root());
    std::string path;
    {
        CNBPrivateDirectory directory;
        ASSERT_TRUE(directory.Create("", "nimbra-child-test"));
        // Copied because the directory object ends with this block, while the path is still needed
        // to see that the folder is gone.
        path = directory.GetPath();
        EXPECT_EQ(fs::path(path).parent_path(), systemTemp.Root());
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
        std::ofstream(path + "/a") << "x";
        std::ofstream(path + "/b") << "y";
    }
    EXPECT_FALSE(fs::exists(path));
    CNBPrivateDirectory missing;
    EXPECT_FALSE(missing.Create("/no/such/base", "nimbra-child-test"));
    EXPECT_TRUE(missing.GetPath().empty());
}

TEST(ChildProcessTest, TellsWhyTheProgramDidNotStart) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string plain = folder.Path("plain");
    WriteWholeFile(plain, "#!/bin/sh\nexit 0\n");
    // Without an execute bit execve answers EACCES, although the content is a valid script.
    chmod(plain.c_str(), 0644);
    const std::string garbage = folder.Path("garbage");
    // Executable by its mode, but with no header the kernel knows. execve then fails with ENOEXEC
    // and does not fall back to a shell.
    WriteWholeFile(garbage, "\x7f\x01\x02\x03 not a program");
    chmod(garbage.c_str(), 0755);
    struct Case {
        std::string program;
        std::string directory;
        int error;
    };
    // The program /bin/true exists, so ENOENT in the fifth case can only come from chdir, which
    // reports through the same pipe as execve. In the last case exec closes that pipe with nothing
    // written, and the error stays 0.
    const Case cases[] = {
        {"/no/such/program", "", ENOENT},
        {plain + "/below", "", ENOTDIR},
        {geteuid() == 0 ? "/proc/self/environ" : plain, "", EACCES},
        {garbage, "", ENOEXEC},
        {"/bin/true", folder.Path("missing-folder"), ENOENT},
        {"/bin/true", "", 0},
    };
    for (const Case& c : cases) {
        CNBChildProcess::Options options;
        options.m_arguments = {c.program};
        options.m_strDirectory = c.directory;
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        EXPECT_EQ(result.m_nStartError, c.error) << c.program << " in " << c.directory;
        EXPECT_EQ(result.m_nExitCode, c.error == 0 ? 0 : 127) << c.program;
    }
}

TEST(ChildProcessTest, APipeThatCannotBeMadeGivesItsErrno) {
    // With every descriptor below the limit taken, the first pipe fails.
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    // Frees the number again: it is the lowest one not in use, so everything below it is taken. If
    // 0 to 4 are open, dup gives 5, and a limit of 5 allows just 0 to 4.
    close(lowest);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit tight = previous;
    // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it
    // again afterwards.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    CNBChildProcess::Options options;
    options.m_arguments = {"/bin/true"};
    const CNBChildProcess::Result result = CNBChildProcess::Run(options);
    setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(result.m_outcome, CNBChildProcess::Outcome::SpawnFailed);
    EXPECT_EQ(result.m_nStartError, EMFILE);
}

TEST(ChildProcessTest, RunsInASessionOfItsOwnAndMergesErrorOutputOnRequest) {
    // Field 6 of /proc/self/stat is the session; the child compares it with its pid.
    CNBChildProcess::Options session =
        Shell("read -r _ _ _ _ _ sid _ < /proc/self/stat; echo \"$$ $sid\"; echo late >&2");
    session.m_nMaxOutputBytes = 4096;
    session.m_bNewSession = true;
    const CNBChildProcess::Result own = CNBChildProcess::Run(session);
    std::istringstream ids(own.m_strOutput);
    std::string pid;
    std::string sid;
    ids >> pid >> sid;
    EXPECT_FALSE(pid.empty());
    // The shell's $$ is itself and read(1) runs in it: it leads its session.
    EXPECT_EQ(pid, sid);
    EXPECT_EQ(own.m_strError, "late\n");

    // The child now leads only a process group and stays in the test's session, so the session id
    // is not its pid.
    session.m_bNewSession = false;
    const CNBChildProcess::Result shared = CNBChildProcess::Run(session);
    std::istringstream sharedIds(shared.m_strOutput);
    // Reuses the strings of the first run: if nothing was captured they keep their equal values
    // and the check below fails as well.
    sharedIds >> pid >> sid;
    EXPECT_NE(pid, sid);

    CNBChildProcess::Options merged = Shell("echo one; echo two >&2; echo three");
    merged.m_nMaxOutputBytes = 4096;
    // Both descriptors share one pipe, which keeps the lines in the order written; two pipes could
    // not show that order.
    merged.m_bErrorToOutput = true;
    const CNBChildProcess::Result both = CNBChildProcess::Run(merged);
    EXPECT_EQ(both.m_strOutput, "one\ntwo\nthree\n");
    EXPECT_EQ(both.m_strError, "");
}

}  // namespace
