#include "accountserver/database/ver_independent_keyholm_db.h"

#include "accountserver/database/cb_10b_kh_tables.h"
#include "accountserver/database/keyholm_db.h"
#include "accountserver/protocol/kh_log_message.h"
#include "common/log_hook.h"
#include "common/sync/mutex_mgr.h"
#include "model/users/hv_user.h"

namespace nb_ver_independent_keyholm_db {

// The built-in account keeps the server administrable from its own computer.
constexpr char kBuiltInAdministrator[] = "Administrator";

constexpr char kUnexpectedTable[] = "Unexpected version of table when upgrading the table.";

// A 1.0b secret sealed under another key is not carried over as data: the
// field stays empty, the user must choose a new password and is disabled
// until an administrator looks at it. Only the built-in Administrator stays
// enabled: without a password it logs on from loopback alone.
void ApplyUnreadableSecrets(CHVUser& user, int32_t unreadable, CNBString& message) {
    const bool login = (unreadable & CCbDb10bTblKHUser::kUnreadableLoginName) != 0;
    const bool password = (unreadable & CCbDb10bTblKHUser::kUnreadablePassword) != 0;
    const bool administrator =
        !login && user.GetLoginName().Compare(kBuiltInAdministrator, true) == 0;
    user.SetMustChangePassword(true);
    if (!administrator) {
        user.SetEnabled(false);
    }
    message.Assign("The ");
    message.Append(login && password ? "login name and password"
                   : login           ? "login name"
                                     : "password");
    message.Append(" of user record ");
    message.AppendInt(user.GetRecordID());
    message.Append(" (");
    message.AppendString(user.GetFirstName());
    message.Append(" ");
    message.AppendString(user.GetLastName());
    if (!login) {
        message.Append(", login name ");
        message.AppendString(user.GetLoginName());
    }
    message.Append(") could not be read because ");
    message.Append(login && password ? "they were" : "it was");
    message.Append(" stored under another key; the user is upgraded with ");
    message.Append(login && password ? "those fields" : "that field");
    message.Append(administrator ? " empty and must change the password, and stays enabled."
                                 : " empty, must change the password and is disabled.");
}

}  // namespace nb_ver_independent_keyholm_db

using namespace nb_ver_independent_keyholm_db;

CVerIndependentKeyholmDB::CVerIndependentKeyholmDB() = default;

CVerIndependentKeyholmDB::~CVerIndependentKeyholmDB() {
    UninitializeDatabaseTables();
}

void CVerIndependentKeyholmDB::LogUpgradeMessage(int32_t kind, const char* text,
                                                 int32_t errorNumber) const {
    LogServerMessage(kind, text, errorNumber,
                     m_strDirectory.IsEmpty() ? nullptr : m_strDirectory.GetText());
}

bool CVerIndependentKeyholmDB::Initialize(const char* directory) {
    try {
        m_old.BindConnection();
        if (m_bInitialized) {
            LogUpgradeMessage(kLogError,
                              "Unable to initialize CVerIndependentKeyholmDB object because it "
                              "was already initialized.");
            return false;
        }
        if (directory == nullptr) {
            LogUpgradeMessage(kLogError,
                              "Unable to initialize CVerIndependentKeyholmDB object because "
                              "directory parameter is NULL.");
            return false;
        }
        // Read-only and without a log: nothing is ever written into the old
        // directory.
        if (!m_old.OpenConnection(directory)) {
            return false;
        }
        m_strDirectory.Assign(directory);
        int32_t status = 0;
        CCbDbTblOwnershipLock& lock = m_old.GetOwnerLock();
        if (!lock.ObtainDatabaseLock(&m_old.GetConnectionMgr(), GetVersionString(), &status,
                                     nullptr)) {
            LogUpgradeMessage(kLogError, lock.GetLastErrorText().GetText(),
                              lock.GetLastErrorCode());
            return false;
        }
        m_old.CreateManagers(kRoleCount);
        if (!CreateVersionTables()) {
            return false;
        }
        if (!m_old.InitializeTables()) {
            LogUpgradeMessage(kLogError,
                              "The CVerIndependentKeyholmDB object's table initialization failed.");
            return false;
        }
        m_bInitialized = true;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CVerIndependentKeyholmDB::Initialize");
        return false;
    }
}

bool CVerIndependentKeyholmDB::OpenAllTables() {
    CNBString failure;
    int32_t code = 0;
    if (!m_old.OpenTables(failure, code)) {
        LogUpgradeMessage(kLogError, failure.GetText(), code);
        return false;
    }
    return true;
}

void CVerIndependentKeyholmDB::CloseDatabaseTables() {
    m_old.CloseTables();
}

void CVerIndependentKeyholmDB::UninitializeDatabaseTables() {
    m_old.Uninitialize();
    m_bInitialized = false;
}

bool CVerIndependentKeyholmDB::UpgradeTables(CKeyholmDB& target) {
    if (!UpgradeKHUser(target)) {
        return false;
    }
    // Unchanged layouts: their files are taken over, and with them every
    // child row of a user, which keeps pointing at the same record id.
    for (const char* table : {"SERVOPTN", "PHONEEMAILTYPE", "PHONENUM", "EMAIL", "OLDPASSWORD"}) {
        CNBString name(table);
        m_fileMoves.emplace_back(CNBString(name).Append(".NBT"));
        m_fileMoves.emplace_back(name.Append(".NBI"));
    }
    return UpgradeKHMessageLog(target);
}

bool CVerIndependentKeyholmDB::UpgradeKHUser(CKeyholmDB& target) {
    try {
        auto* table = GetTableAs<CCbDb10bTblKHUser>(kRoleUser);
        if (table == nullptr) {
            LogUpgradeMessage(kLogError, kUnexpectedTable);
            return false;
        }
        return WalkLiveRows(*table, [&] {
            CHVUser user;
            if (!table->ReadUserRecord(&user)) {
                LogUpgradeMessage(kLogError, "Unable to read a user record during table upgrade.");
                return false;
            }
            if (table->GetUnreadableSecrets() != 0) {
                CNBString message;
                ApplyUnreadableSecrets(user, table->GetUnreadableSecrets(), message);
                LogUpgradeMessage(kLogError, message.GetText());
            }
            if (target.SaveUserRecord(&user, true) == -1) {
                LogUpgradeMessage(kLogError, "Unable to write a user during table upgrade.");
                return false;
            }
            return true;
        });
    } catch (...) {
        LogUpgradeMessage(kLogError, "CVerIndependentKeyholmDB::UpgradeKHUser unexpectedly failed");
        return false;
    }
}

bool CVerIndependentKeyholmDB::UpgradeKHMessageLog(CKeyholmDB& target) {
    try {
        auto* table = GetTableAs<CCbDb10bTbKHMessageLog>(kRoleMessageLog);
        if (table == nullptr) {
            LogUpgradeMessage(kLogError, kUnexpectedTable);
            return false;
        }
        CNBMutexMgr lock(&target.GetServerDbLock());
        if (!lock.GetLock(-1)) {
            LogUpgradeMessage(kLogError,
                              "Unable to write a log message record during table upgrade.");
            return false;
        }
        CKHMessageLogTblMgr& log = target.GetKHMessageLogTblMgr();
        return WalkLiveRows(*table, [&] {
            CKHLogMessage message;
            if (!table->ReadLogMessage(&message)) {
                LogUpgradeMessage(kLogError,
                                  "Unable to read a log message record during table upgrade.");
                return false;
            }
            // The row gets the next id of the new log.
            int32_t recordId = -1;
            if (!log.AddLogMessage(&recordId, message.GetLevel(), message.GetText().GetText(),
                                   message.GetErrorNumber(), message.GetUserName().GetText(),
                                   &message.GetLogDate(), nullptr) ||
                recordId == -1) {
                LogUpgradeMessage(kLogError,
                                  "Unable to write a log message record during table upgrade.");
                return false;
            }
            return true;
        });
    } catch (...) {
        LogUpgradeMessage(kLogError,
                          "CVerIndependentKeyholmDB::UpgradeKHMessageLog unexpectedly failed");
        return false;
    }
}

bool CVerIndependentKeyholmDB::FinishUpgradeTablesViaFileMoves(const CNBString& targetDirectory) {
    try {
        CNBString failed;
        if (!COldDbTables::CopyFiles(m_strDirectory, m_fileMoves, targetDirectory, failed)) {
            CNBString text("Unable to copy the following file during an upgrade: ");
            text.AppendString(failed);
            LogUpgradeMessage(kLogError, text.GetText());
            return false;
        }
        return true;
    } catch (...) {
        LogUpgradeMessage(kLogError,
                          "CVerIndependentKeyholmDB::FinishUpgradeTablesViaFileMoves unexpectedly "
                          "failed");
        return false;
    }
}
