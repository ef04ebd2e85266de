/*
 * Starts and ends one engine context on a database directory and looks after the transaction log
 * kept beside the tables. A read-write start follows a fixed order: reset the context, store its
 * settings, move the previous log aside, create a new one, and set m_bInitialized last.
 * Transactions, flushes and file opens then act on that same context. Paths are built by plain
 * appending to m_strText, which Initialize leaves ending in a slash. The log bounds are shared by
 * the whole process and read when a log is created, so they must be set before the Initialize they
 * are meant for.
 */
#include "serverbase/codebase/cb_db_connection.h"

#include <atomic>
#include <cerrno>
#include <string>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "platform/codebase/file_system.h"
#include "platform/codebase/nbcb.h"

namespace {

// True only when no live context holds the log: a log that another process
// has open may still be written, and on Linux renaming it would not stop that.
bool IsLogFree(nbcb::CNBFileSystem& fs, const char* path, std::unique_ptr<nbcb::CNBFile>& probe) {
    // No lock is tried on a file that did not open. The file and its lock stay in the caller's
    // probe, so the lock still stands while the caller renames the log.
    return fs.Open(path, nbcb::NBOpenMode::kRead, probe) == nbcb::kOk &&
           probe->TryLock(nbcb::NBLockKind::kExclusive) == nbcb::kOk;
}

}  // namespace

// The context is started before any directory is known, so GetCode4 can be used to adjust it
// first; Initialize ends it and starts it again.
CCbDbConnection::CCbDbConnection() : m_pCode4(std::make_unique<nbcb::Code4>()) {
    nbcb::code4initLow(m_pCode4.get(), nbcb::kInterfaceVersion);
}

CCbDbConnection::~CCbDbConnection() {
    if (m_bInitialized) {
        Uninitialize();
    }
}

bool CCbDbConnection::StartTransaction() {
    const int32_t rc = nbcb::code4tranStart(m_pCode4.get());
    // A context without a log, as a read-only connection has, fails here too.
    if (rc != nbcb::kOk) {
        LogServerMessage(kLogError, "Unable to start transaction due to database error", rc,
                         m_strText.GetText());
        return false;
    }
    return true;
}

bool CCbDbConnection::CommitTransaction() {
    // The status is asked first, so a commit with no active transaction is false without reaching
    // the engine's commit.
    return nbcb::code4tranStatus(m_pCode4.get()) == nbcb::kTranActive &&
           nbcb::code4tranCommit(m_pCode4.get()) == nbcb::kOk;
}

bool CCbDbConnection::RollbackTransaction() {
    if (nbcb::code4tranStatus(m_pCode4.get()) == nbcb::kTranActive) {
        nbcb::code4tranRollback(m_pCode4.get());
    }
    return true;
}

bool CCbDbConnection::Initialize() {
    return Initialize(m_strText.GetText(), false);
}

bool CCbDbConnection::Initialize(const char* directory, bool readOnly) {
    try {
        // Checked before anything is changed, so a refused second call leaves the running
        // connection its directory, files and log.
        if (m_bInitialized) {
            LogServerMessage(
                kLogError,
                "Unable to initialize CCbDbConnection object because it was already initialized.");
            return false;
        }
        // An empty text is refused like null: the slash added below would turn it into "/", the
        // root folder.
        if (directory == nullptr || directory[0] == '\0') {
            LogServerMessage(
                kLogError,
                "Unable to initialize CCbDbConnection object because database directory is NULL.");
            return false;
        }
        // A copy is needed because Initialize() passes m_strText's own text, which the assignment
        // below overwrites.
        CNBString dir(directory);
        if (!dir.EndsWith("/", false)) {
            dir.AppendChar('/');
        }
        // Stored before the engine starts, so later failures can name the directory and
        // Initialize() can try it again.
        m_strText.AssignString(dir);

        nbcb::Code4& c4 = *m_pCode4;
        // Ends the context begun by the constructor or by an earlier attempt; after Uninitialize
        // it runs on one that has ended already.
        nbcb::code4initUndo(&c4);
        if (nbcb::code4initLow(&c4, nbcb::kInterfaceVersion) != nbcb::kOk) {
            LogServerMessage(kLogError, "Initialization of Code4 object failed.",
                             nbcb::error4code(&c4), m_strText.GetText());
            return false;
        }
        c4.m_nAccessMode = readOnly ? nbcb::kAccessDenyNone : nbcb::kAccessDenyReadWrite;
        c4.m_bReadOnly = readOnly;
        c4.m_bSafety = true;
        c4.m_nCompatibility = readOnly ? 3 : 0;
        c4.m_nOptimize = 0;
        c4.m_nLockAttempts = 30;
        c4.m_nMemExpand = 1;
        c4.m_nFlags = 0;
        m_bReadOnly = readOnly;
        // Uninitialize does nothing while m_bInitialized is false, so a failed log has to end the
        // context here.
        if (!readOnly && !OpenTransactionLog()) {
            nbcb::code4initUndo(&c4);
            return false;
        }
        m_bInitialized = true;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CCbDbConnection::Initialize");
        return false;
    }
}

namespace {
std::atomic<uint64_t> g_nLogBoundBytes{64ull << 20};
std::atomic<uint32_t> g_nLogBoundSeconds{600};
}  // namespace

// Logs already open are not touched; OpenTransactionLog hands the values over once, right after
// creating a log.
void CCbDbConnection::SetLogBounds(uint64_t bytes, uint32_t seconds) {
    g_nLogBoundBytes.store(bytes);
    g_nLogBoundSeconds.store(seconds);
}

uint64_t CCbDbConnection::GetLogBoundBytes() {
    return g_nLogBoundBytes.load();
}

uint32_t CCbDbConnection::GetLogBoundSeconds() {
    return g_nLogBoundSeconds.load();
}

bool CCbDbConnection::OpenTransactionLog() {
    nbcb::Code4& c4 = *m_pCode4;
    CNBString folder(m_strText);
    folder.Append("Log");
    CNBString activeLog;
    CNBString lastLog;
    BuildLogName(activeLog, "ACTIVE.LOG");
    BuildLogName(lastLog, "LAST.LOG");
    try {
        // Makes this one level and no parents, so a missing database directory fails here.
        if (!IsFolder(folder.GetText(), 'e') && !MakeFolder(folder.GetText(), false)) {
            CNBString text("Could not create directory ");
            text.AppendString(folder);
            LogServerMessage(kLogError, text.GetText(), errno, m_strText.GetText());
            return false;
        }
        // An existing last log has not been confirmed yet and may still be needed for a repair, so
        // it is never replaced. The active log then stays where it is and code4logCreate meets it.
        if (!CheckPathAccess(lastLog.GetText(), 'e') && CheckPathAccess(activeLog.GetText(), 'e')) {
            // A held log belongs to a live run: leave it, and creation below
            // reports the database as open elsewhere.
            std::unique_ptr<nbcb::CNBFile> probe;
            // A free log that cannot be renamed stops the start, rather than let code4logCreate
            // take over the file at the active path.
            if (IsLogFree(*c4.m_pFileSystem, activeLog.GetText(), probe) &&
                !RenamePathLogged(activeLog.GetText(), lastLog.GetText(), kLogError)) {
                return false;
            }
        }
        // The active file may still exist here, so creation must be allowed to take it over. The
        // setting goes back on before the result is looked at, which keeps it for the tables on
        // both outcomes.
        c4.m_bSafety = false;
        const int32_t rc = nbcb::code4logCreate(&c4, activeLog.GetText(), nullptr);
        c4.m_bSafety = true;
        if (rc != nbcb::kOk) {
            // Must run before Initialize ends the context, because it reads the engine's error
            // code.
            LogCreateFailure(activeLog);
            return false;
        }
        nbcb::code4logLimits(&c4, GetLogBoundBytes(), GetLogBoundSeconds());
        return true;
    } catch (...) {
        // The exception may have come while the setting was off.
        c4.m_bSafety = true;
        LogServerMessage(kLogError,
                         "Unable to create a CodeBase log file due to an unexpected error.",
                         nbcb::error4code(&c4), m_strText.GetText());
        return false;
    }
}

void CCbDbConnection::LogCreateFailure(const CNBString& activeLog) {
    const char* text = "Unable to create a CodeBase log file.";
    // The cause is judged from the file's access, not from the engine's code. A missing file is
    // not writable and so counts as a permission error; one that can be written and read is taken
    // to be held by another opener.
    if (!CheckPathAccess(activeLog.GetText(), 'w')) {
        text = "Unable to open database because of a permission error";
    } else if (CheckPathAccess(activeLog.GetText(), 'r')) {
        text =
            "Unable to open database because another application has the database open.  Unable "
            "to create a CodeBase log file.";
    }
    LogServerMessage(kLogError, text, nbcb::error4code(m_pCode4.get()), m_strText.GetText());
}

void CCbDbConnection::Uninitialize() {
    if (!m_bInitialized) {
        return;
    }
    // Cleared first, so a repeated call, or the destructor's, returns at once.
    m_bInitialized = false;
    nbcb::Code4* c4 = m_pCode4.get();
    // Rolling back comes before the flush and close, so that uncommitted changes are not written
    // out as finished work.
    if (nbcb::code4tranStatus(c4) == nbcb::kTranActive) {
        nbcb::code4tranRollback(c4);
    }
    nbcb::code4flush(c4);
    nbcb::code4close(c4);
    nbcb::code4initUndo(c4);
}

void CCbDbConnection::RotateLogFiles() {
    CNBString lastLog;
    CNBString confirmedLog;
    BuildLogName(lastLog, "LAST.LOG");
    BuildLogName(confirmedLog, "LASTOK.LOG");
    // Without a last log the confirmed one must stay, since nothing would take its place.
    if (!CheckPathAccess(lastLog.GetText(), 'e')) {
        return;
    }
    if (CheckPathAccess(confirmedLog.GetText(), 'e')) {
        DeletePath(confirmedLog.GetText());
    }
    RenamePath(lastLog.GetText(), confirmedLog.GetText());
}

void CCbDbConnection::SetCommitLater(bool on) {
    m_pCode4->m_bCommitLater = on;
}

CDbCommitWait CCbDbConnection::GetCommitWait() {
    nbcb::CNBLogMark mark = nbcb::code4logMark(m_pCode4.get());
    if (mark.Empty()) {
        return {};
    }
    // The closure copies the mark and the directory text instead of capturing this, so running it
    // later reads no member of the connection.
    return CDbCommitWait([mark, directory = std::string(m_strText.GetText())] {
        const int32_t rc = mark.Wait();
        if (rc != nbcb::kOk) {
            LogServerMessage(kLogError,
                             "Unable to confirm a save because the transaction log could not be "
                             "written to disk.",
                             rc, directory.c_str());
        }
        return rc == nbcb::kOk;
    });
}

bool CCbDbConnection::Flush() {
    return nbcb::code4flush(m_pCode4.get()) == nbcb::kOk;
}

void CCbDbConnection::GetLastLogFilePath(CNBString& target) {
    BuildLogName(target, "LAST.LOG");
}

void CCbDbConnection::BuildLogFilePath(CNBString& target, const char* fileName) const {
    target.AssignString(m_strText);
    target.Append("Log/");
    target.Append(fileName);
}

void CCbDbConnection::BuildLogName(CNBString& target, const char* suffix) const {
    // The prefix is read at each call; changed after Initialize, it would make rotation look for
    // names the existing logs do not have.
    CNBString name(m_strLogPrefix);
    name.Append(suffix);
    BuildLogFilePath(target, name.GetText());
}

void CCbDbConnection::BuildDataFilePath(CNBString& target, const char* tableName) const {
    target.AssignString(m_strText);
    target.Append(tableName);
    target.Append(".NBT");
}

void CCbDbConnection::BuildIndexFilePath(CNBString& target, const char* tableName) const {
    target.AssignString(m_strText);
    target.Append(tableName);
    target.Append(".NBI");
}

bool CCbDbConnection::OpenDataFile(nbcb::DATA4*& data, const char* path, int32_t accessMode) {
    nbcb::Code4& c4 = *m_pCode4;
    const int32_t ownMode = c4.m_nAccessMode;
    if (accessMode != kKeepAccessMode) {
        c4.m_nAccessMode = accessMode;
    }
    // Success is judged by the error code alone, so one left from an earlier call would make a
    // good open look failed.
    nbcb::error4set(&c4, 0);
    data = nbcb::d4open(&c4, path);
    // Restored before returning, whether or not the open succeeded, so the mode does not leak into
    // later opens.
    c4.m_nAccessMode = ownMode;
    return nbcb::error4code(&c4) == nbcb::kOk;
}
