// The in-place upgrade of an old native server database ("2.0g", "6.0"):
// the old tables are read through the generation's reader into a new server
// database built in a temporary folder beside them, and the new files then
// take the old ones' place, the old ones going to a backup folder.
#include <memory>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/serverdb/server_db_location.h"
#include "server/legacy/old_server_db_readers.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/upgrade/server_db_converter.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/database_files.h"
#include "serverbase/legacy/old_table_files.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"

namespace nb_server_db_upgrade {

// The reader's tables closed and let go, the lock with them.
void CloseReader(CVerIndependentServerDB& reader) {
    // FindAndLockServerDb also comes here after a failed Initialize, and PerformUpgrade after a
    // failed OpenDatabaseTables, so both calls are made on a reader that may be only partly set
    // up.
    reader.CloseDatabaseTables();
    reader.UninitializeDatabaseTables();
}

// The stored version of the old OWNERLCK, read under the exclusive open.
// 0, or the code of what failed.
int32_t ReadOwnerVersion(const char* directory, CNBString& version) {
    // The locals are destroyed in reverse order, on the early returns too: the lock table goes
    // before the manager and connection it was set up on, and the directory object whose path the
    // connection uses goes last.
    COldTableDirectory tables;
    CCbDbConnection connection;
    CCurrentDBConnectionMgr manager;
    CCbDbTblOwnershipLock lock;
    // The connection gets the path from COldTableDirectory, not the caller's directory. When file
    // names differ in case that path can be a temporary folder of links, so failing to make one
    // also ends as 4.
    if (!tables.Open(directory) || !connection.Initialize(tables.GetPath().GetText(), true)) {
        return 4;
    }
    manager.SetDBConnection(&connection, kConnectionTypeNative);
    if (!lock.Initialize(&manager)) {
        return 4;
    }
    if (!lock.OpenTable(static_cast<int32_t>(CCbDbTblGeneric::kExclusiveAccess))) {
        return 7;
    }
    // Emptied first, so a lock table without a row leaves an empty version, which matches no known
    // generation and becomes 11 in the caller.
    version.Empty();
    if (lock.Top() && !lock.Eof()) {
        lock.Column(COwnershipLockDesc::DbVersion).GetString(version);
    }
    // The caller compares whole strings, so trailing blanks left on "6.0" would make it an unknown
    // version.
    version.TrimRight();
    lock.Uninitialize();
    return 0;
}

}  // namespace nb_server_db_upgrade

using namespace nb_server_db_upgrade;

void CServerDbConverter::SReaderDelete::operator()(CVerIndependentServerDB* reader) const {
    delete reader;
}

// On 0, m_pReader holds an initialized reader that the caller must close with CloseReader.
// Otherwise: 3 no OWNERLCK, 4 a failed initialization, 6 the log in use, 7 the lock table does not
// open, 8 already "7.0", 11 an unknown version or an exception.
int32_t CServerDbConverter::FindAndLockServerDb(const char* directory) {
    try {
        m_pReader.reset();
        CNBString ownerLock;
        if (directory == nullptr || !FindFileIgnoringCase(directory, "OWNERLCK.NBT", ownerLock)) {
            LogDatabaseBuildMessage(
                kLogError, "The server database directory does not have an OwnershipLock table.");
            return 3;
        }
        // The exclusive session with its log: a running server holds it.
        auto session = std::make_unique<CCbDbConnection>();
        // ReadOwnerVersion opens its own second connection while this session is held, so the
        // version is read with a running server shut out.
        if (!session->Initialize(directory, false)) {
            CNBString activeLog;
            JoinPath(directory, "Log/NBACTIVE.LOG", activeLog);
            if (IsRegularFile(activeLog.GetText(), 'e')) {
                LogDatabaseBuildMessage(kLogError,
                                        "Server DB conversion is unable to access the "
                                        "current log file because it is in use.");
                return 6;
            }
            LogDatabaseBuildMessage(kLogError,
                                    "Server DB conversion is unable to access the "
                                    "current log file for an unknown reason.");
            return 11;
        }
        CNBString version;
        const int32_t code = ReadOwnerVersion(directory, version);
        // The session ends before the code is looked at, so none of the returns below leaves it
        // open and the reader starts without it.
        session->Uninitialize();
        session.reset();
        if (code == 4) {
            LogDatabaseBuildMessage(
                kLogError,
                "The Server DB conversion process can not initialize the OwnershipLock table.");
            return 4;
        }
        if (code == 7) {
            LogDatabaseBuildMessage(
                kLogError,
                "The Server DB conversion process can not open the OwnershipLock table.");
            return 7;
        }
        // The match is exact: "2.0" is not "2.0g" and falls through to 11.
        if (version == "2.0g") {
            m_pReader.reset(new CVer20gServerDB);
        } else if (version == "6.0") {
            m_pReader.reset(new CVer60ServerDB);
        } else if (version == "7.0") {
            LogDatabaseBuildMessage(kLogError,
                                    "The Server DB appears to have already been upgraded!");
            return 8;
        } else {
            LogDatabaseBuildMessage(
                kLogError, "The Server DB conversion process has encountered an unknown version!");
            return 11;
        }
        if (!m_pReader->Initialize(directory)) {
            LogDatabaseBuildMessage(kLogError,
                                    "The Server DB conversion process can not initialize "
                                    "the existing server database!");
            CloseReader(*m_pReader);
            m_pReader.reset();
            return 4;
        }
        return 0;
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "CServerDbConverter::FindAndLockServerDb unexpectedly failed.");
        return 11;
    }
}

// The old tables stay in place until the last call. Before it, a failure returns 1 for the
// temporary folder, the build or the new database's initialization, 5 when the old tables do not
// open, and 9 for the copy, the commit or the file step. Codes of FindAndLockServerDb pass through
// unchanged.
int32_t CServerDbConverter::PerformUpgrade(const char* directory) {
    try {
        int32_t code = FindAndLockServerDb(directory);
        if (code != 0) {
            return code;
        }
        CNBString temp;
        if (!CreateUniqueNumberedFolder(directory, "temp", temp)) {
            LogDatabaseBuildMessageWithText(kLogError, "Unable to create a temp directory:\r\n\t",
                                            directory);
            CloseReader(*m_pReader);
            return 1;
        }
        CNBServerDbBuilder builder(true);
        builder.SetInsertDefaults(false);
        if (!builder.BuildCodeBaseServerDbInDirectory(temp.GetText())) {
            LogDatabaseBuildMessageWithText(kLogError, "Building the new server database failed.",
                                            temp.GetText());
            CloseReader(*m_pReader);
            return 1;
        }
        m_pNewLocation = std::make_unique<CServerDbLocation>();
        m_pNewLocation->m_nType = CServerDbLocation::kNative;
        m_pNewLocation->m_strDirectory.AssignString(temp);

        // Declared ahead of both branches because the shared error path rolls it back even when
        // the old tables did not open and no database was ever attached to it.
        CDBConnectionSmartPtr scope;
        code = 0;
        if (!m_pReader->OpenDatabaseTables()) {
            LogDatabaseBuildMessage(kLogError,
                                    "The Server DB conversion process could not open "
                                    "Input Server Database tables.");
            code = 5;
        } else {
            m_pOutput = std::make_unique<CNimbraServerDB>();
            m_pOutput->SetExplicitLocation(true, temp.GetText());
            if (!m_pOutput->InitializeForConversion(*m_pNewLocation, true, scope)) {
                LogDatabaseBuildMessage(kLogError,
                                        "The Server DB conversion process could not "
                                        "initialize the new server database.");
                code = 1;
            }
        }
        if (code != 0) {
            scope.RollbackTransaction();
            CloseReader(*m_pReader);
            if (m_pOutput) {
                m_pOutput->CleanupForConversionUpgradeMove();
            }
            return code;
        }
        // The result is kept so that the reader's tables are closed on success and failure alike.
        // The reader object itself must stay, since FinishUpgradeTablesViaFileMoves is called on
        // it after the commit.
        const bool copied = m_pReader->UpgradeServerDB(m_pOutput.get());
        CloseReader(*m_pReader);
        if (!copied) {
            // The rollback does not clear the temporary folder: log rows copied before the failure
            // were written outside this transaction and remain in its files.
            scope.RollbackTransaction();
            m_pOutput->CleanupForConversionUpgradeMove();
            return 9;
        }
        if (!m_pOutput->CommitTransaction(scope)) {
            m_pOutput->CleanupForConversionUpgradeMove();
            return 9;
        }
        // The connection is released and the new database cleaned up before its folder is touched
        // as plain files by the two steps that follow.
        scope.ReleaseDBConnection();
        m_pOutput->CleanupForConversionUpgradeMove();
        // Some tables, such as SERVUSER, come over as files and not row by row. A missing one
        // gives 9 even though the transaction is already committed, with the old tables still in
        // place.
        if (!m_pReader->FinishUpgradeTablesViaFileMoves(temp)) {
            return 9;
        }
        // Its code is the final result, 10 among them when no backup folder name is free.
        return MoveFilesIntoPlace(directory, temp.GetText());
    } catch (...) {
        LogDatabaseBuildMessage(kLogError,
                                "CServerDbConverter::PerformUpgrade unexpectedly failed.");
        return 11;
    }
}
