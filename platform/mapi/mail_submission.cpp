#include "platform/mapi/mail_submission.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/process/child_process.h"

bool NBIsSubmissionProgram(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

NBSubmissionResult NBSubmitMail(const std::string& programPath, const std::string& mailText,
                                int32_t timeLimitMs) {
    NBSubmissionResult result;
    if (!NBIsSubmissionProgram(programPath)) {
        return result;
    }
    CNBChildProcess::Options options;
    // -t: the recipients come from the header; -i: a lone "." line is text.
    options.m_arguments = {programPath, "-t", "-i"};
    options.m_environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
    options.m_nTimeoutMs = timeLimitMs;
    // A sanitized or large submission program cannot run under an address
    // space limit; the time limit bounds it.
    options.m_nMemoryBytes = 0;
    // The limits survive exec: a mail program that logs, delivers into a large
    // mailbox or forks a queue run must not die of them.
    options.m_nCpuSeconds = CNBChildProcess::kNoCpuLimit;
    options.m_nMaxFileBytes = CNBChildProcess::kNoFileLimit;
    options.m_input = mailText;
    const CNBChildProcess::Result run = CNBChildProcess::Run(options);
    result.m_strError = run.m_strError;
    switch (run.m_outcome) {
        case CNBChildProcess::Outcome::Exited:
            result.m_nExitStatus = run.m_nExitCode;
            result.m_outcome = run.m_nExitCode == 0 ? NBSubmissionResult::Outcome::Delivered
                                                    : NBSubmissionResult::Outcome::ExitStatus;
            break;
        case CNBChildProcess::Outcome::Signaled:
        case CNBChildProcess::Outcome::TimedOut:
        // Whether it delivered is unknown: not a success.
        case CNBChildProcess::Outcome::Lost:
            result.m_outcome = NBSubmissionResult::Outcome::Stopped;
            break;
        case CNBChildProcess::Outcome::SpawnFailed:
            result.m_outcome = NBSubmissionResult::Outcome::NotRun;
            break;
    }
    return result;
}
