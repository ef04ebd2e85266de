#pragma once
// Hands a finished mail (header block, empty line, body) to the local mail
// submission program as "sendmail -t -i": the program reads the recipients
// from the header and takes a lone "." line as text. It runs as a confined
// child (argument vector, no shell, a fixed PATH, a time limit) with the
// mail on its stdin. Knows no mail record.
//
//     if (!NBIsSubmissionProgram(path)) ... not available
//     const NBSubmissionResult result = NBSubmitMail(path, mailText);
//     if (result.m_outcome != NBSubmissionResult::Outcome::Delivered) ...

#include <cstdint>
#include <string>

constexpr const char* kDefaultSendmailPath = "/usr/sbin/sendmail";
constexpr int32_t kSubmissionTimeLimitMs = 60000;

struct NBSubmissionResult {
    enum class Outcome {
        Delivered,   // exit status 0
        ExitStatus,  // another exit status, in m_nExitStatus
        Stopped,     // a signal or the time limit ended it
        NotRun,      // it could not be started
    };
    Outcome m_outcome = Outcome::NotRun;
    int32_t m_nExitStatus = -1;
    // What the program wrote to stderr (capped), for the log.
    std::string m_strError;
};

// True when the path names an executable regular file.
bool NBIsSubmissionProgram(const std::string& path);

// Runs the program with "-t -i" and the mail text on its stdin.
NBSubmissionResult NBSubmitMail(const std::string& programPath, const std::string& mailText,
                                int32_t timeLimitMs = kSubmissionTimeLimitMs);
