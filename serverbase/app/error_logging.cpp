/*
 * Takes log entries from the program-wide hook or from direct calls and sends each down one of
 * three routes: the configured targets, the start-up log file alone, or standard error while no
 * file is ready. LogMessage picks the route and takes the locks; WriteEntry and the writers
 * beneath it rely on m_mutex being held. The levels they compare against are replaced as a whole
 * under that same mutex. SetLogFolder has to run before InitStartupLog, because it builds both
 * file paths.
 */
#include "serverbase/app/error_logging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "common/log_hook.h"
#include "model/mail/mail_message.h"
#include "platform/service/event_log.h"

namespace {

// Also serves as the claim on the hook: it goes from null to one logger by compare-exchange, so at
// most one is installed at a time. g_previousHook is written only by the logger that wins that
// exchange.
std::atomic<CErrorLogging*> g_pHookLogger{nullptr};
NBLogHook g_previousHook = nullptr;

void ErrorLoggingHook(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir,
                      const char* userName) {
    // Read once into a local, so the null test and the call use the same pointer. With no logger
    // installed the entry is dropped.
    if (CErrorLogging* logger = g_pHookLogger.load()) {
        logger->LogMessage(kind, text, errorNumber, dbDir, userName, IsLogEntryWithoutMail());
    }
}

// Each tag is padded to 11 characters, so the texts line up in the file: "<Severe>" takes three
// spaces and "<Activity>" one.
const char* StartupKindTag(int32_t kind) {
    switch (kind) {
        case kLogSevereError:
            return "<Severe>   ";
        case kLogError:
            return "<Error>    ";
        case kLogWarning:
            return "<Warning>  ";
        case kLogUnusualActivity:
            return "<Activity> ";
        case kLogInformation:
        case kLogInformation2:
            return "<Info>     ";
        default:
            return "<Unknown>  ";
    }
}

// Kinds not listed count as information here, while the start-up log tags an unlisted kind as
// unknown.
const char* MailKindSubject(int32_t kind) {
    switch (kind) {
        case kLogSevereError:
            return "Severe Error";
        case kLogError:
            return "Error";
        case kLogWarning:
            return "Warning";
        case kLogUnusualActivity:
            return "Activity";
        default:
            return "Information";
    }
}

// The phrase is set into the middle of a sentence in SendErrorMail, so it has no capital and no
// full stop.
const char* MailKindPhrase(int32_t kind) {
    switch (kind) {
        case kLogSevereError:
            return "a severe error that has occurred";
        case kLogError:
            return "an error that has occurred";
        case kLogWarning:
            return "a warning that has occurred";
        case kLogUnusualActivity:
            return "some activity";
        default:
            return "some information";
    }
}

// Appends with owner read and write permission; the file is closed again.
bool AppendToLogFile(const std::string& path, const std::string& bytes, bool truncate) {
    // O_APPEND puts each write at the current end of the file, even if something else has added to
    // it since the open. The mode 0600 matters only when the file is created; an existing file
    // keeps its permissions.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    const int handle = open(path.c_str(), flags, 0600);
    if (handle < 0) {
        return false;
    }
    size_t done = 0;
    // write may take fewer bytes than it was given, so the loop goes on from done. On a failure
    // the bytes already written stay in the file. Empty input skips the loop but still creates the
    // file.
    while (done < bytes.size()) {
        const ssize_t n = write(handle, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(handle);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return close(handle) == 0;
}

}  // namespace

CErrorLogging::CErrorLogging(const char* startupLogName, const char* oldLogName)
    : m_strStartupLogName(startupLogName), m_strOldLogName(oldLogName) {}

// Without this, g_pHookLogger would go on pointing at a destroyed object. It has no effect if
// another logger holds the hook.
CErrorLogging::~CErrorLogging() {
    RemoveLogHook();
}

void CErrorLogging::SetLogFolder(const std::string& folder) {
    m_strFolder = folder;
    // The empty test comes first because back() must not be called on an empty string. "/var/log"
    // and "/var/log/" both end up with a single slash before the file name.
    if (m_strFolder.empty() || m_strFolder.back() != '/') {
        m_strFolder += '/';
    }
    m_strStartupLogPath = m_strFolder + m_strStartupLogName;
    m_strOldLogPath = m_strFolder + m_strOldLogName;
}

void CErrorLogging::InstallAsLogHook() {
    CErrorLogging* expected = nullptr;
    // Fails if a logger is already installed, this one included. Otherwise a second install would
    // save ErrorLoggingHook as its own predecessor, and removal could not restore the real one.
    // The pointer is set before the hook, so the first hooked call finds its logger.
    if (g_pHookLogger.compare_exchange_strong(expected, this)) {
        g_previousHook = SetLogServerMessageHook(&ErrorLoggingHook);
    }
}

void CErrorLogging::RemoveLogHook() {
    CErrorLogging* expected = this;
    // Succeeds only for the installed logger, so another instance going away leaves the hook
    // alone.
    if (g_pHookLogger.compare_exchange_strong(expected, nullptr)) {
        SetLogServerMessageHook(g_previousHook);
        g_previousHook = nullptr;
    }
}

bool CErrorLogging::InitStartupLog(bool writeBlankLine) {
    // Entries logged during the rename must not recreate the file under its old name, so the file
    // route is closed until the end.
    m_bStartupLogReady.store(false);
    // The results are ignored because on a first run neither file exists.
    std::remove(m_strOldLogPath.c_str());
    std::rename(m_strStartupLogPath.c_str(), m_strOldLogPath.c_str());
    if (writeBlankLine) {
        m_bStartupLogReady.store(AppendToLogFile(m_strStartupLogPath, "\n", true));
    } else {
        // No file is made here; the first entry creates it.
        m_bStartupLogReady.store(true);
    }
    return m_bStartupLogReady.load();
}

bool CErrorLogging::Initialize(bool eventLogAvailable) {
    // Stored before the options are read, because ReadLogOptions uses it to decide whether the
    // event log level is kept. m_bOptionsRead then opens the route to the configured targets in
    // LogMessage.
    m_bEventLogAvailable.store(eventLogAvailable);
    m_bOptionsRead.store(ReadLogOptions());
    return m_bOptionsRead.load();
}

bool CErrorLogging::ReadLogOptions() {
    CErrorLogTargets* targets = m_pTargets.load();
    // Filled without holding m_mutex, so a slow read does not hold up entries. On failure
    // m_options keeps its previous levels.
    SNBLogOptions options;
    if (targets == nullptr || !targets->ReadLogOptions(options)) {
        return false;
    }
    if (!m_bEventLogAvailable.load()) {
        options.m_nEventLogLevel = 0;
    }
    CNBMutexMgr guard(&m_mutex);
    if (!guard.GetLock(kLockTimeoutMs)) {
        return false;
    }
    m_options = options;
    return true;
}

void CErrorLogging::LogMessage(int32_t kind, const char* text, int32_t errorNumber,
                               const char* dbDir, const char* userName, bool withoutMail) {
    // An entry without text is dropped here, so the writers below can use text without a null
    // check.
    if (text == nullptr || *text == '\0') {
        return;
    }
    try {
        CErrorLogTargets* targets = m_pTargets.load();
        if (!m_bStartupLogOnly.load() && m_bOptionsRead.load() && targets != nullptr) {
            // The server database's mutex is taken first and, being declared first, released last.
            // Keep this order: taking the two the other way round could deadlock with a thread
            // that holds the database and logs. The two waits together last at most 30000 ms.
            CNBMutexMgr serverDbGuard(targets->GetServerDbMutex());
            if (targets->GetServerDbMutex() != nullptr && !serverDbGuard.GetLock(kLockTimeoutMs)) {
                return;
            }
            CNBMutexMgr guard(&m_mutex);
            if (!guard.GetLock(kLockTimeoutMs)) {
                return;
            }
            WriteEntry(kind, text, errorNumber, dbDir, userName, withoutMail);
        } else if (m_bStartupLogReady.load()) {
            CNBMutexMgr guard(&m_mutex);
            if (guard.GetLock(kLockTimeoutMs)) {
                WriteToStartupLog(kind, text, errorNumber, dbDir, userName);
            }
        } else {
            // The last resort before InitStartupLog has succeeded: the same record as in the file,
            // but on standard error and without a lock.
            const std::string record =
                FormatStartupRecord(Now(), kind, text, errorNumber, dbDir, userName);
            std::fwrite(record.data(), 1, record.size(), stderr);
        }
    } catch (...) {
        // Logging must never take its caller down.
    }
}

void CErrorLogging::WriteEntry(int32_t kind, const char* text, int32_t errorNumber,
                               const char* dbDir, const char* userName, bool withoutMail) {
    // A target that logs while it writes can come back here on the same thread through the hook.
    // That inner entry is dropped, as it could otherwise recurse without end.
    if (m_bWriting) {
        return;
    }
    m_bWriting = true;
    try {
        // Starts as true so that an entry the level keeps out of the message log does not count as
        // refused, which would send it to the start-up log.
        bool messageLogWritten = true;
        CErrorLogTargets* targets = m_pTargets.load();
        // With a level of 2, kinds 1 and 2 pass and 3 does not. There is no lower bound here, so
        // kind 0 is written even at level 0, while the event log and the mail below require a kind
        // above 0.
        if (kind <= m_options.m_nMessageLogLevel && targets != nullptr) {
            messageLogWritten = targets->WriteLogMessage(kind, text, errorNumber, dbDir, userName);
        }
        if (kind > 0 && kind <= m_options.m_nEventLogLevel) {
            WriteToEventLog(kind, text, errorNumber, dbDir, userName);
        }
        if (kind > 0 && kind <= m_options.m_nErrorMailLevel && !withoutMail) {
            SendErrorMail(kind, text, errorNumber, dbDir, userName);
        }
        if (m_bStartupLogReady.load() &&
            (m_options.m_bWriteAllToStartupLog || m_bStartupPhase.load() || !messageLogWritten)) {
            WriteToStartupLog(kind, text, errorNumber, dbDir, userName);
        }
    } catch (...) {
        // A failing target loses its part of the entry only.
    }
    // Placed after the catch so that a throwing target also gets here; a flag left set would drop
    // all later entries.
    m_bWriting = false;
}

std::string CErrorLogging::FormatLocalStamp(std::time_t when) {
    // localtime_r fills this local struct, so threads do not share a result. tm_mon counts from 0
    // and tm_year from 1900: for 2024 it is 124, printed as 24.
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return stamp;
}

// The first line holds stamp, tag and text. Each detail follows on its own indented line and is
// left out when zero, null or empty, so error 5 adds "    Error number=5". The text itself must
// not be null.
std::string CErrorLogging::FormatStartupRecord(std::time_t when, int32_t kind, const char* text,
                                               int32_t errorNumber, const char* dbDir,
                                               const char* userName) {
    std::string record = FormatLocalStamp(when);
    record += ' ';
    record += StartupKindTag(kind);
    record += text;
    record += '\n';
    if (errorNumber != 0) {
        record += "    Error number=" + std::to_string(errorNumber) + "\n";
    }
    if (dbDir != nullptr && *dbDir != '\0') {
        record += std::string("    DbDir=") + dbDir + "\n";
    }
    if (userName != nullptr && *userName != '\0') {
        record += std::string("    UserName=") + userName + "\n";
    }
    return record;
}

void CErrorLogging::WriteToStartupLog(int32_t kind, const char* text, int32_t errorNumber,
                                      const char* dbDir, const char* userName) {
    const std::string record = FormatStartupRecord(Now(), kind, text, errorNumber, dbDir, userName);
    // The file is opened anew for each record, so no open handle goes on writing to a log that
    // InitStartupLog has renamed.
    if (!AppendToLogFile(m_strStartupLogPath, record, false)) {
        // A log folder that cannot be written must not swallow the entry.
        std::fwrite(record.data(), 1, record.size(), stderr);
    }
}

bool CErrorLogging::AppendToFile(const std::string& text) {
    CNBMutexMgr guard(&m_mutex);
    // The lock is tested first, so the file is not touched without it. No stamp or newline is
    // added, and m_bStartupLogReady is not consulted.
    return guard.GetLock(kLockTimeoutMs) && AppendToLogFile(m_strStartupLogPath, text, false);
}

void CErrorLogging::WriteToEventLog(int32_t kind, const char* text, int32_t errorNumber,
                                    const char* dbDir, const char* userName) {
    if (m_pEventLog == nullptr) {
        return;
    }
    // The event is kept on one line, with the details set off by semicolons. Only null leaves out
    // the directory or user name; an empty string still gets its label.
    std::string event = text;
    if (errorNumber != 0) {
        event += ";    Error number=" + std::to_string(errorNumber);
    }
    if (dbDir != nullptr) {
        event += std::string(";    DB Dir=") + dbDir;
    }
    if (userName != nullptr) {
        event += std::string(";    Username=") + userName;
    }
    m_pEventLog->Write(kind, event);
}

void CErrorLogging::SendErrorMail(int32_t kind, const char* text, int32_t errorNumber,
                                  const char* dbDir, const char* userName) {
    CErrorLogTargets* targets = m_pTargets.load();
    // An empty address turns error mail off whatever the level is. m_options can be read directly
    // because the caller holds m_mutex.
    if (m_options.m_strErrorMailAddress.IsEmpty() || targets == nullptr) {
        return;
    }
    CNBMailMessage message;
    message.SetSenderName("Nimbra Pro Server");
    message.SetSenderAddr(m_options.m_strErrorMailSender.GetText());
    auto recipient = std::make_unique<CNBMailRecipient>();
    recipient->SetName("");
    recipient->SetAddress(m_options.m_strErrorMailAddress.GetText());
    recipient->SetAddrType(m_options.m_nRecipientKind);
    recipient->SetRecipType(1);
    message.AppendRecipient(std::move(recipient));
    message.SetSubject((std::string("Nimbra ") + MailKindSubject(kind)).c_str());
    std::string body = text;
    body += '\n';
    if (errorNumber != 0) {
        body += "\nError number=" + std::to_string(errorNumber);
    }
    if (dbDir != nullptr) {
        body += std::string("\nDatabase directory=") + dbDir;
    }
    if (userName != nullptr) {
        body += std::string("\nNimbra username=") + userName;
    }
    body +=
        "\n\nNOTE: This email is generated by the Nimbra Pro server application to inform you "
        "about ";
    // Completes the sentence begun above, for a warning: "to inform you about a warning that has
    // occurred."
    body += MailKindPhrase(kind);
    body +=
        ".  If you no longer wish to receive these messages, you can disable the server email "
        "notification feature using the Nimbra Pro administration utility.  You may also opt "
        "to change the email notification log level, which would reduce the number of email "
        "notifications sent out.";
    message.SetBody(body.c_str());
    targets->QueueMailMessage(message);
}
