/*
 * Runs NBSubmitMail against small shell scripts written into a temporary folder, then checks what
 * the child was given and which outcome its ending produced. A script saves its arguments,
 * environment and stdin under its own path plus a suffix, so a test reads them back through the
 * program path. The folder object must therefore live until those files have been read.
 */
#include "platform/mapi/mail_submission.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

// A stand-in submission program: records its arguments, environment and
// stdin beside itself, then does what the test asks.
std::string SubmissionProgram(const NBTempFolder& folder, const std::string& ending) {
    const std::string path = folder.Path("sendmail");
    WriteWholeFile(path,
                   "#!/bin/sh\n"
                   "echo \"$@\" > \"$0.args\"\n"
                   "env > \"$0.env\"\n"
                   "cat > \"$0.input\"\n" +
                       ending + "\n");
    ::chmod(path.c_str(), 0700);
    return path;
}

TEST(MailSubmission, TheMailGoesOnStdinOfSendmailTI) {
    NBTempFolder folder;
    const std::string program = SubmissionProgram(folder, "exit 0");
    // A lone dot line is text to "-i", and the mail is bigger than a pipe.
    std::string mail = "To: dana@nimbra.test\r\nSubject: s\r\n\r\n.\r\n";
    // The script's "cat" reads all of this before it exits, so the parent has to keep feeding
    // stdin while the child runs.
    mail += std::string(200000, 'm') + "\r\n";
    const NBSubmissionResult result = NBSubmitMail(program, mail);
    EXPECT_EQ(result.m_outcome, NBSubmissionResult::Outcome::Delivered);
    EXPECT_EQ(result.m_nExitStatus, 0);
    EXPECT_EQ(ReadWholeFile(program + ".args"), "-t -i\n");
    EXPECT_EQ(ReadWholeFile(program + ".input"), mail);
    const std::string environment = ReadWholeFile(program + ".env");
    EXPECT_NE(environment.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos);
    // A shell may add variables of its own, such as PWD, so single entries are looked up instead
    // of comparing the whole environment.
    EXPECT_EQ(environment.find("HOME="), std::string::npos) << "nothing of ours passes";
}

TEST(MailSubmission, EveryOtherEndIsAFailure) {
    struct Case {
        const char* name;
        std::string ending;
        // Only the hang gets a short limit; the generous 20000 ms keeps a slow machine from
        // turning an exit status into Stopped.
        int32_t limitMs;
        NBSubmissionResult::Outcome outcome;
        // -1 is the initial value of m_nExitStatus, which stays when the program did not exit by
        // itself.
        int32_t status;
    } const cases[] = {
        {"exit 75", "echo queue full >&2; exit 75", 20000, NBSubmissionResult::Outcome::ExitStatus,
         75},
        {"exit 1", "exit 1", 20000, NBSubmissionResult::Outcome::ExitStatus, 1},
        {"a signal", "kill -TERM $$", 20000, NBSubmissionResult::Outcome::Stopped, -1},
        {"a hang", "sleep 30", 300, NBSubmissionResult::Outcome::Stopped, -1},
    };
    for (const Case& c : cases) {
        NBTempFolder folder;
        const NBSubmissionResult result = NBSubmitMail(SubmissionProgram(folder, c.ending),
                                                       "To: a@b.test\r\n\r\nx\r\n", c.limitMs);
        EXPECT_EQ(result.m_outcome, c.outcome) << c.name;
        EXPECT_EQ(result.m_nExitStatus, c.status) << c.name;
    }
    // The stderr text must reach the caller on a failing exit as well.
    NBTempFolder folder;
    EXPECT_EQ(
        NBSubmitMail(SubmissionProgram(folder, "echo queue full >&2; exit 75"), "x").m_strError,
        "queue full\n");
}

// The runner's defaults suit renderers; a mail program that logs, delivers
// into a large mailbox or forks a queue run must not die of them.
TEST(MailSubmission, RunsWithoutCpuOrFileSizeLimit) {
    NBTempFolder folder;
    // The two ulimit calls print one line each, file size before CPU time.
    const NBSubmissionResult result =
        NBSubmitMail(SubmissionProgram(folder, "ulimit -f >&2; ulimit -t >&2"), "x");
    EXPECT_EQ(result.m_outcome, NBSubmissionResult::Outcome::Delivered);
    EXPECT_EQ(result.m_strError, "unlimited\nunlimited\n");
}

TEST(MailSubmission, OnlyAnExecutableFileIsAProgram) {
    NBTempFolder folder;
    WriteWholeFile(folder.Path("plain"), "#!/bin/sh\nexit 0\n");
    ::chmod(folder.Path("plain").c_str(), 0600);
    // The folder itself passes stat and may pass the execute check, so the regular file test has
    // to refuse it; the plain file fails for want of an execute bit, and the empty path before any
    // system call.
    for (const std::string& path :
         {folder.Path("missing"), folder.Root(), folder.Path("plain"), std::string()}) {
        EXPECT_FALSE(NBIsSubmissionProgram(path)) << path;
        EXPECT_EQ(NBSubmitMail(path, "x").m_outcome, NBSubmissionResult::Outcome::NotRun) << path;
    }
    EXPECT_TRUE(NBIsSubmissionProgram(SubmissionProgram(folder, "exit 0")));
}

}  // namespace
