/*
 * Drives the upgrade of an old server database into a new CHalvornServerDB, while a derived reader
 * supplies the old table objects, the expected version, the options and the mail. Initialize opens
 * the old directory, takes its ownership lock, compares the stored version and only then lets the
 * reader create its tables. After the tables are opened, UpgradeServerDB runs five steps in a
 * fixed order and stops at the first that fails. Projects, options, log rows and mail go through
 * the target's own save calls, while the user table is merely queued as file names.
 * FinishUpgradeTablesViaFileMoves copies those files later, working from the directory and list
 * that stay in the object after the tables are uninitialized.
 */
#include "server/legacy/ver_independent_server_db.h"

#include <cctype>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/sync/mutex_mgr.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/server_db_options.h"
#include "server/legacy/old_server_tables.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/storage_paths.h"

namespace nb_ver_independent_server_db {

// Takes OWNERLCK of a read-only connection exclusively (a flock the engine
// takes without waiting) and reads its stored version.
bool LockOwnerTable(CCbDbTblOwnershipLock& lock, CCurrentDBConnectionMgr& manager,
                    CNBString& version) {
    version.Empty();
    if (!lock.OpenTable(static_cast<int32_t>(CCbDbTblGeneric::kExclusiveAccess))) {
        return false;
    }
    // An OWNERLCK without a row still counts as locked: the result is true and the version stays
    // empty. ObtainOldDatabaseLock then turns it down by comparing versions, while
    // ReadProjectVersion hands the empty text on.
    if (lock.Top() && !lock.Eof()) {
        lock.Column(COwnershipLockDesc::DbVersion).GetString(version);
    }
    (void)manager;
    // The table is left open on success, because the lock lives with it; the caller ends it by
    // uninitializing the lock object.
    return true;
}

// The path must not be null. An empty one is fine: isalpha fails on the terminator, so path[1] is
// not read. The cast is needed because isalpha is undefined for negative char values, which bytes
// above 127 may have.
bool IsDriveLetterPath(const char* path) {
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace nb_ver_independent_server_db

using namespace nb_ver_independent_server_db;

// On false, mapped holds an unchanged copy of the path, or nothing for null. Examples: "sub\proj"
// becomes "sub/proj", "C:\Data\Proj1\" becomes "Proj1", and "/srv/p" is returned as it was with
// false.
bool MapOldProjectPath(const char* oldPath, CNBString& mapped) {
    mapped.Assign(oldPath != nullptr ? oldPath : "");
    if (oldPath == nullptr) {
        return false;
    }
    const bool driveLetter = IsDriveLetterPath(oldPath);
    int32_t position = 0;
    if (!driveLetter && !mapped.Find("\\", position, false)) {
        return false;
    }
    // This looks at oldPath, not at mapped, so it is independent of the slash replacement below. A
    // single leading backslash does not count as absolute; such a path only gets its slashes
    // turned.
    const bool absolute = driveLetter || (oldPath[0] == '\\' && oldPath[1] == '\\');
    mapped.ReplaceChar('\\', '/');
    if (absolute) {
        // Trailing slashes go first, or the last component would come out empty: "C:/Data/Proj1/"
        // has nothing after its final slash.
        while (mapped.GetLength() > 0 && mapped.GetAt(mapped.GetLength() - 1) == '/') {
            mapped.Truncate(mapped.GetLength() - 1);
        }
        int32_t slash = 0;
        if (mapped.ReverseFindChar('/', slash)) {
            CNBString name;
            mapped.CopyMid(name, slash + 1, 0, true);
            mapped.TakeString(name);
        } else if (driveLetter) {
            // No slash is left, as in "C:proj", so the two characters of the drive are cut off and
            // "proj" remains. A bare "C:\" has been trimmed to "C:" by now and yields an empty
            // name.
            CNBString name;
            mapped.CopyMid(name, 2, 0, true);
            mapped.TakeString(name);
        }
    }
    return true;
}

CVerIndependentServerDB::CVerIndependentServerDB() = default;

// Releases the ownership lock even when the caller left early, for example after a failed
// Initialize. No virtual method is called on this path, which matters because the derived reader
// is already destroyed here.
CVerIndependentServerDB::~CVerIndependentServerDB() {
    UninitializeDatabaseTables();
}

void CVerIndependentServerDB::LogUpgradeMessage(int32_t kind, const char* text,
                                                int32_t errorNumber) const {
    // Until Initialize has stored the directory, messages go out with a null database name instead
    // of an empty one.
    LogServerMessage(kind, text, errorNumber,
                     m_strDirectory.IsEmpty() ? nullptr : m_strDirectory.GetText());
}

void CVerIndependentServerDB::LogUpgradeMessageParts(int32_t kind, const char* first,
                                                     const char* second,
                                                     int32_t errorNumber) const {
    // The parts are joined without a separator, so the first one has to end in its own space. A
    // null part counts as empty.
    CNBString text(first != nullptr ? first : "");
    text.Append(second != nullptr ? second : "");
    LogUpgradeMessage(kind, text.GetText(), errorNumber);
}

void CVerIndependentServerDB::GetInitialAdminPassword(CNBString& target) {
    GetServerDbHost().GetInitialLocalAdminPassword(target);
}

// Needs the open connection, since the lock table is initialized on its manager. On false,
// m_nLockStatus tells the reason: kLockRefused if the table object could not be set up or the lock
// not be had, kLockVersion if the lock was obtained but the version differs.
bool CVerIndependentServerDB::ObtainOldDatabaseLock() {
    m_nLockStatus = kLockOk;
    CCbDbTblOwnershipLock& ownerLock = m_old.GetOwnerLock();
    if (!ownerLock.Initialize(&m_old.GetConnectionMgr())) {
        m_nLockStatus = kLockRefused;
        LogUpgradeMessage(
            kLogError, "Error opening database due to CCbDbTblOwnershipLock initialization error");
        return false;
    }
    CNBString stored;
    if (!LockOwnerTable(ownerLock, m_old.GetConnectionMgr(), stored)) {
        m_nLockStatus = kLockRefused;
        LogUpgradeMessageParts(
            kLogError,
            "Unable to obtain an exclusive lock on database due to the following error: ",
            ownerLock.GetLastErrorText().GetText(), ownerLock.GetLastErrorCode());
        return false;
    }
    // The versions must match exactly: a stored "2.0g" is refused by a reader that returns "6.0".
    // The lock is still held after this refusal and goes with UninitializeDatabaseTables.
    if (!(stored == GetVersionString())) {
        m_nLockStatus = kLockVersion;
        CNBString text("Error opening database tables. Tables have a version of ");
        text.AppendString(stored);
        text.Append(" but the server was expecting a version of ");
        text.Append(GetVersionString());
        text.Append(".");
        LogUpgradeMessage(kLogError, text.GetText());
        return false;
    }
    return true;
}

// A failure on the way does not undo the earlier steps; the connection and a lock already taken
// stay until UninitializeDatabaseTables or the destructor runs. The flag is set last, so
// IsInitialized is true only when the whole sequence succeeded.
bool CVerIndependentServerDB::Initialize(const char* directory) {
    try {
        m_old.BindConnection();
        if (m_bInitialized) {
            LogUpgradeMessage(kLogError,
                              "Unable to initialize CVerIndependentServerDB object because it was "
                              "already initialized.");
            return false;
        }
        if (directory == nullptr) {
            LogUpgradeMessage(kLogError,
                              "Unable to initialize CVerIndependentServerDB object because "
                              "directory parameter is NULL.");
            return false;
        }
        if (!m_old.OpenConnection(directory)) {
            return false;
        }
        // Stored before the lock attempt so that the messages about a refused lock or a wrong
        // version already name the directory.
        m_strDirectory.Assign(directory);
        if (!ObtainOldDatabaseLock()) {
            return false;
        }
        // The managers must exist before CreateDatabaseTables, where the reader hands its tables
        // to them by role, and InitializeTables in turn needs those tables in place.
        m_old.CreateManagers(kRoleCount);
        if (!CreateDatabaseTables()) {
            return false;
        }
        if (!m_old.InitializeTables()) {
            LogUpgradeMessage(kLogError,
                              "The CVerIndependentServerDB object's table initialization failed.");
            return false;
        }
        m_bInitialized = true;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentServerDB::Initialize", 0,
                           m_strDirectory.IsEmpty() ? nullptr : m_strDirectory.GetText());
        return false;
    }
}

bool CVerIndependentServerDB::OpenDatabaseTables() {
    CNBString failure;
    int32_t code = 0;
    if (!m_old.OpenTables(failure, code)) {
        // The text and code come from the table set itself. The entry is only informational, so
        // the caller has to go by the return value.
        LogUpgradeMessage(kLogInformation, failure.GetText(), code);
        return false;
    }
    return true;
}

void CVerIndependentServerDB::CloseDatabaseTables() {
    m_old.CloseTables();
}

// Clears the initialized flag but keeps m_strDirectory and m_fileMoves, which the later file copy
// still reads. Clearing them here would leave that copy without a source and a list.
void CVerIndependentServerDB::UninitializeDatabaseTables() {
    m_old.Uninitialize();
    m_bInitialized = false;
}

// The && chain fixes the order and skips the rest after a failure. What earlier steps wrote to the
// target is not taken back here, so a false result can leave a partly filled target.
bool CVerIndependentServerDB::UpgradeServerDB(CHalvornServerDB* target) {
    return UpgradeNBDatabase(target) && UpgradeServerUsers() && UpgradeServerOptions(target) &&
           ConvertMessageLog(target) && UpgradeMailMessages(target);
}

void CVerIndependentServerDB::ReadProjectVersion(const char* projectDirectory,
                                                 CNBString& version) const {
    version.Empty();
    COldTableDirectory tables;
    CCbDbConnection connection;
    // The conditions build on each other: the connection is opened on the path that tables.Open
    // has found. If one fails, the version stays empty and nothing is logged here.
    if (projectDirectory == nullptr || !IsFolder(projectDirectory, 'r') ||
        !tables.Open(projectDirectory) ||
        !connection.Initialize(tables.GetPath().GetText(), true)) {
        return;
    }
    CCurrentDBConnectionMgr manager;
    manager.SetDBConnection(&connection, kConnectionTypeNative);
    CCbDbTblOwnershipLock lock;
    if (!lock.Initialize(&manager)) {
        version.Assign("Ver ???");
        LogUpgradeMessage(kLogError,
                          "Unable to initialize a projects OwnershipLock table while looking for "
                          "version information.");
    } else if (!LockOwnerTable(lock, manager, version)) {
        version.Assign("Ver ???");
        LogUpgradeMessage(kLogError,
                          "Unable to open a projects OwnershipLock table while looking for "
                          "version information.");
    }
    // The lock goes before the connection because its table works through the manager that points
    // to that connection.
    lock.Uninitialize();
    connection.Uninitialize();
}

bool CVerIndependentServerDB::UpgradeNBDatabase(CHalvornServerDB* target) {
    try {
        // The cast is dynamic, so the pointer is null both when the role has no table and when the
        // reader installed one of another type.
        auto* table = GetTableAs<CCbDb60TblNBDatabase>(kRoleProjectList);
        if (table == nullptr || target == nullptr) {
            LogUpgradeMessage(kLogError, "TblNBDatabase wasn't set when upgrading the table.");
            return false;
        }
        return WalkLiveRows(*table, [&] {
            CNBDbProject project;
            // Returning true means "go on with the next row", so an unreadable project is left out
            // and the walk continues.
            if (!table->ReadDbProject(&project)) {
                return true;
            }
            CNBString mapped;
            if (MapOldProjectPath(project.m_strDirectory.GetText(), mapped)) {
                CNBString text("The project path ");
                text.AppendString(project.m_strDirectory);
                text.Append(" was written for Windows; it becomes ");
                text.AppendString(mapped);
                text.Append(".");
                // Logged before TakeString, while the project still holds the old path and the
                // message can show both.
                LogUpgradeMessage(kLogWarning, text.GetText());
                project.m_strDirectory.TakeString(mapped);
            }
            CNBString directory;
            BuildProjectDirectoryPath(m_strDirectory.GetText(), project.m_strDirectory.GetText(),
                                      directory);
            ReadProjectVersion(directory.GetText(), project.m_strProjectVersion);
            // A project that cannot be saved is logged by the save and does
            // not stop the list.
            target->SaveDbProjectRecord(&project, directory);
            return true;
        });
    } catch (...) {
        LogUpgradeMessage(kLogError,
                          "CVerIndependentServerDB::UpgradeNBDatabase unexpectedly failed");
        return false;
    }
}

// Converts no rows: the user table and its index are taken over as whole files. The names are only
// queued here, and FinishUpgradeTablesViaFileMoves does the copying.
bool CVerIndependentServerDB::UpgradeServerUsers() {
    m_fileMoves.emplace_back("SERVUSER.NBT");
    m_fileMoves.emplace_back("SERVUSER.NBI");
    return true;
}

bool CVerIndependentServerDB::UpgradeServerOptions(CHalvornServerDB* target) {
    try {
        CServerDbOptions options;
        // The target is tested first, so a null one ends the step before the reader is asked for
        // anything.
        return target != nullptr && ReadAllServerDbOptions(options) &&
               target->SaveServerDbOptions(options, false);
    } catch (...) {
        LogUpgradeMessage(kLogError,
                          "CVerIndependentServerDB::UpgradeServerOptions unexpectedly failed");
        return false;
    }
}

bool CVerIndependentServerDB::ConvertMessageLog(CHalvornServerDB* target) {
    try {
        auto* table = GetTableAs<CCbDb60TblMessageLog>(kRoleMessageLog);
        if (table == nullptr || target == nullptr) {
            LogUpgradeMessage(kLogError, "TblMessageLog wasn't set when upgrading the table.");
            return false;
        }
        // The rows go through the target's log table as its own writer puts
        // them. The new database is not current until its files replace the
        // old ones, so the table takes what may be a million rows unlogged
        // and syncs them once at the end (a crash before that leaves only
        // the temporary folder); the rows before a failure are kept.
        CNBMutexMgr lock(&target->GetServerDbLock());
        // The wait is bounded, so a busy target makes the step fail instead of hanging. Once
        // taken, the lock is held through the walk and the closing sync.
        if (!lock.GetLock(CHalvornServerDB::kBoundedLockTimeoutMs)) {
            LogUpgradeMessage(kLogError, "Unable to write a log message during table upgrade.");
            return false;
        }
        CServerLogTblMgr& log = target->GetMessageLogTblMgr();
        const bool bulk = log.BeginBulkAppend();
        // Records that the callback failed and has already logged why. A walk that fails by itself
        // leaves it true, and only then is the read error logged below, so one failure gives one
        // message.
        bool ok = true;
        const bool walked = WalkLiveRows(*table, [&] {
            CNBLogMessage message;
            if (!table->ReadLogMessage(&message)) {
                LogUpgradeMessage(kLogError, "Unable to read a log message during table upgrade.");
                ok = false;
                return false;
            }
            // Starts at -1 for each row and is not read afterwards; the old record numbers are not
            // carried over.
            int32_t recordId = -1;
            if (!log.AddLogMessage(recordId, message.m_nLogLevel, message.m_strMessage.GetText(),
                                   message.m_nErrorNumber,
                                   CNBLogMessage::TextOrNull(message.m_strDatabaseName),
                                   message.GetUserNameText(), &message.m_logDate, nullptr)) {
                LogUpgradeMessage(kLogError, "Unable to write a log message during table upgrade.");
                ok = false;
                return false;
            }
            return true;
        });
        if (!walked && ok) {
            LogUpgradeMessage(kLogError, "Unable to read a log message during table upgrade.");
        }
        // Runs after a failed walk too, which is how the rows before the failure are kept. Without
        // bulk mode a flush is enough; with it, the step fails if the closing sync does.
        if (!bulk) {
            log.Flush();
        } else if (!log.EndBulkAppend()) {
            LogUpgradeMessage(kLogError, "Unable to write a log message during table upgrade.");
            return false;
        }
        return walked && ok;
    } catch (...) {
        LogUpgradeMessage(kLogError,
                          "CVerIndependentServerDB::ConvertMessageLog unexpectedly failed");
        return false;
    }
}

bool CVerIndependentServerDB::UpgradeMailMessages(CHalvornServerDB* target) {
    try {
        CNBMailMessageList list;
        if (target == nullptr || !ReadAllMailMessagesIntoList(list)) {
            return false;
        }
        // These lists count from 1, so the last index is GetCount() itself. All messages are
        // prepared before the single save, so a null entry ends the step with no mail written.
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            CNBMailMessage* message = list.GetMessageAt(i);
            if (message == nullptr) {
                LogUpgradeMessage(kLogError,
                                  "There was a problem fetching a mail message during the server "
                                  "db upgrade.");
                return false;
            }
            // The old numbers belong to the old tables and are dropped for messages and recipients
            // alike. The recipients must already be attached, since ReadMailRecipients finds them
            // by the old message number.
            message->SetRecordID(-1);
            CNBMailRecipientList& recipients = message->GetRecipients();
            for (ArrayIndexT r = 1; r <= recipients.GetCount(); ++r) {
                CNBMailRecipient* recipient = recipients.GetRecipientAt(r);
                if (recipient == nullptr) {
                    LogUpgradeMessage(kLogError,
                                      "There was a problem fetching a mail recipient during the "
                                      "server db upgrade.");
                    return false;
                }
                recipient->SetRecordID(-1);
            }
        }
        return target->SaveMailMessageList(&list);
    } catch (...) {
        LogUpgradeMessage(kLogError, "CVerIndependentServerDB::UpgradeMailMessages failed");
        return false;
    }
}

// False means a missing table or a failed seek; a message without recipients gives true.
// Recipients appended before a failed seek stay in the message. With three rows of which the
// second is unreadable, the message gets two and the result is true.
bool CVerIndependentServerDB::ReadMailRecipients(int32_t messageId, CNBMailMessage& message) {
    auto* table = GetTableAs<CCbDb60TblMailRecipient>(kRoleMailRecipients);
    if (table == nullptr) {
        return false;
    }
    bool found = false;
    if (!table->SeekByKey(table->GetMailMsgTag(), messageId, found)) {
        return false;
    }
    while (found) {
        // The seeks pass deleted rows over.
        auto recipient = std::make_unique<CNBMailRecipient>();
        if (table->ReadMailRecipient(recipient.get())) {
            message.AppendRecipient(std::move(recipient));
        }
        if (!table->SeekToNextRecord(messageId, found)) {
            return false;
        }
    }
    return true;
}

bool CVerIndependentServerDB::FinishUpgradeTablesViaFileMoves(const CNBString& targetDirectory) {
    try {
        CNBString failed;
        // Reads the old directory by path, not through the table objects, so it works after they
        // are uninitialized. Only names queued by UpgradeServerUsers are in the list.
        if (!COldDbTables::CopyFiles(m_strDirectory, m_fileMoves, targetDirectory, failed)) {
            LogUpgradeMessageParts(
                kLogError,
                "Unable to copy the following file during an upgrade: ", failed.GetText());
            return false;
        }
        return true;
    } catch (...) {
        LogUpgradeMessage(kLogError,
                          "CVerIndependentServerDB::FinishUpgradeTablesViaFileMoves unexpectedly "
                          "failed");
        return false;
    }
}
