#pragma once
// CNimbraDbCache: the cache of one issue-tracker project as the project list
// and the server database see it. It owns the project's CNimbraDatabase, opens
// it and reads what loading a project reads (workflow, project options,
// issues, users), and answers the few questions the list asks of it. The full
// cache with its record locks and sessions replaces this class; until then
// its own lock stands for the cache's write lock.
//
//     CNimbraDbCache cache;
//     int32_t lockStatus = 0;
//     if (cache.Initialize(id, "/srv/NBDbs/P/", false, &lockStatus, 1, -1, uuid)) {
//         ...
//         cache.Uninitialize();
//     }

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "common/time/date_time.h"

class CDefectList;
class CHVUserList;
class CNBDbOptions;
class CNimbraDatabase;
class CUserList;
class CWorkflow;

class CNimbraDbCache {
public:
    // A directory of this length or more is refused.
    static constexpr int32_t kMaxDirectoryLength = 241;

    CNimbraDbCache();
    ~CNimbraDbCache();
    CNimbraDbCache(const CNimbraDbCache&) = delete;
    CNimbraDbCache& operator=(const CNimbraDbCache&) = delete;

    // Opens and loads the project. lockStatus receives the owner lock's
    // failure code; projectType 1 native, 2 RDBMS.
    bool Initialize(int32_t projectId, const char* directory, bool repair, int32_t* lockStatus,
                    int16_t projectType, int32_t rdbmsConnectionId, const char* projectUUID);
    // Closes the project database when it is open.
    void Uninitialize();

    bool IsInitialized() const { return m_bInitialized; }
    int32_t GetProjectRecordId() const { return m_nProjectId; }
    const char* GetDatabaseDirectory() const { return m_strDirectory.GetText(); }
    // 1 native, 2 ODBC, 3 Oracle; 0 before the first initialization.
    int16_t GetConnectionType() const { return m_nConnectionType; }

    // Opens the project's database on the connection first when the cache
    // holds no loaded project.
    bool DestroyRDBMSRecordsForProject(const char* projectUUID, int32_t rdbmsConnectionId);
    bool SetProjectRecordAsUnused(const char* projectUUID);
    // False for no list or when the cache's lock cannot be taken.
    bool UpdateGlobalUserList(const CHVUserList* globalUsers);
    void SetGlobalUserUpdateTime(const CHVDateTime& when);
    const CHVDateTime& GetGlobalUserUpdateTime() const { return m_globalUserUpdateTime; }
    // Writes every modified table of a loaded native project to its files,
    // so that a copy of its folder sees all of it.
    bool FlushDatabase();

    int32_t GetDefectCount() const;
    int32_t GetUserCount() const;

private:
    bool OpenDatabase(int16_t connectionType, int32_t rdbmsConnectionId, const char* directory,
                      bool repair, int32_t* lockStatus, const char* projectUUID);
    bool ReadProject();
    void CloseDatabase();
    void LogRefusal(const char* reason) const;

    CNBMutex m_lock;
    std::unique_ptr<CNimbraDatabase> m_pDatabase;
    std::unique_ptr<CWorkflow> m_pWorkflow;
    std::unique_ptr<CNBDbOptions> m_pOptions;
    std::unique_ptr<CDefectList> m_pDefects;
    std::unique_ptr<CUserList> m_pUsers;
    CNBString m_strDirectory;
    CHVDateTime m_globalUserUpdateTime;
    int32_t m_nProjectId = 0;
    int16_t m_nConnectionType = 0;
    bool m_bInitialized = false;
};
