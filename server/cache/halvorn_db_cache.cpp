/*
 * Opens, loads, closes and purges the project database behind an in-memory project cache.
 * InitializeCacheBase runs its steps in a fixed order (initialise, compact on request, open the
 * tables, load) and sets m_bLoaded only after the last one, so the other methods can tell from
 * that flag whether a project is loaded. Uninitialize clears the flag after closing, and
 * DestroyRDBMSRecordsForProject opens the database for itself when the flag is false. Methods that
 * work on an existing cache take the database mutex through CHVDbCacheLock. Exceptions caught in
 * these methods are logged and answered with false.
 */
#include "server/cache/halvorn_db_cache.h"

#include <cstring>

#include "common/log_hook.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"

// The detail list carries the trend kind; its notifications name 'styd'.
CHalvornDbCache::CHalvornDbCache()
    : m_detailStyleSheets(NBKindCode("styt")),
      m_trendStyleSheets(NBKindCode("styt")),
      m_distribStyleSheets(NBKindCode("styb")),
      m_listStyleSheets(NBKindCode("styl")) {}

CHalvornDbCache::~CHalvornDbCache() = default;

void CHalvornDbCache::LogInitializeRefusal(const char* reason) {
    CNBString text("Unable to initialize the database cache object because ");
    text.Append(reason);
    LogServerMessage(kLogError, text.GetText());
}

// Does nothing without a database. It leaves m_bLoaded as it is, so a caller that closes a loaded
// project must clear the flag itself, as Uninitialize does.
void CHalvornDbCache::CloseProjectDatabase() {
    if (CHalvornDatabase* database = GetDatabase()) {
        database->CloseAllTables();
        database->Uninitialize(false);
    }
}

bool CHalvornDbCache::InitializeCacheBase(bool compact, bool* repair, int32_t* lockStatus,
                                          int16_t connectionType, int32_t rdbmsConnectionId,
                                          const char* projectUUID) {
    CHalvornDatabase* database = GetDatabase();
    try {
        const char* directory = GetDatabaseDirectory();
        // A length equal to kMaxDirectoryLength still passes. A null directory skips the test and
        // goes on to the database as it is.
        if (directory != nullptr &&
            static_cast<int32_t>(std::strlen(directory)) > kMaxDirectoryLength) {
            LogInitializeRefusal("the specified directory is too long.");
            CloseProjectDatabase();
            return false;
        }
        if (database == nullptr ||
            !database->Initialize(connectionType, rdbmsConnectionId, directory, lockStatus,
                                  GetServerDbHost().GetFlushFilesAfterWrite(), projectUUID, 0)) {
            // Asked before the close below, while the database still has the state of the failed
            // start.
            if (repair != nullptr && database != nullptr) {
                *repair = database->NeedsRecovery();
            }
            CloseProjectDatabase();
            return false;
        }
        if (compact && !database->CompactDatabaseTables()) {
            CloseProjectDatabase();
            return false;
        }
        bool damaged = false;
        if (!database->OpenDatabaseTables(&damaged)) {
            if (repair != nullptr) {
                *repair = damaged;
            }
            // A damaged database stays initialised: its log names what to
            // recover from.
            if (!damaged) {
                CloseProjectDatabase();
            }
            return false;
        }
        // Calls back into the derived cache, which reads from the tables opened just above.
        if (!LoadProjectDataIntoCache()) {
            CloseProjectDatabase();
            return false;
        }
        m_bLoaded = true;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDbCache::InitializeCacheBase");
        CloseProjectDatabase();
        return false;
    }
}

bool CHalvornDbCache::Uninitialize() {
    try {
        if (!m_bLoaded) {
            return true;
        }
        CHVDbCacheLock lock(this);
        // Without the mutex the project stays loaded and open, so the caller can try again.
        if (!lock.ObtainDatabaseLock()) {
            return false;
        }
        CloseProjectDatabase();
        m_bLoaded = false;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDbCache::Uninitialize");
        return false;
    }
}

bool CHalvornDbCache::DestroyRDBMSRecordsForProject(const char* projectUUID,
                                                    int32_t rdbmsConnectionId) {
    try {
        CHVDbCacheLock lock(this);
        CHalvornDatabase* database = GetDatabase();
        if (database == nullptr || !lock.ObtainDatabaseLock()) {
            return false;
        }
        // Remembers who opened the database. A loaded cache keeps its database open after the
        // deletion, while one opened here is closed again.
        const bool opened = !m_bLoaded;
        if (opened) {
            int32_t lockStatus = 0;
            // The database refuses to start without the project's folder.
            if (!database->Initialize(kConnectionTypeODBC, rdbmsConnectionId,
                                      GetDatabaseDirectory(), &lockStatus, true, projectUUID, 0) ||
                !database->OpenDatabaseTables()) {
                CloseProjectDatabase();
                return false;
            }
        }
        const bool destroyed = database->DestroyRDBMSRecordsForProject(projectUUID);
        if (opened) {
            CloseProjectDatabase();
        }
        return destroyed;
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDbCache::DestroyRDBMSRecordsForProject");
        return false;
    }
}

bool CHalvornDbCache::SetProjectRecordAsUnused(const char* projectUUID) {
    try {
        if (!m_bLoaded) {
            return false;
        }
        CHVDbCacheLock lock(this);
        CHalvornDatabase* database = GetDatabase();
        return database != nullptr && lock.ObtainDatabaseLock() &&
               database->SetProjectRecordAsUnused(projectUUID);
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDbCache::SetProjectRecordAsUnused");
        return false;
    }
}

// The base does nothing with the removed ids; a cache whose records refer to templates overrides
// this.
void CHalvornDbCache::UpdateEmailTemplateReferences(const CAdvDynamicArray& /*removedIds*/) {}
