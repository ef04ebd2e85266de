#pragma once
// CNimbraServerDB: the issue tracker's server database. To the server
// database it adds the project list's items (CNBDbList), the loading of the
// waiting projects into their caches, the automatic upgrades, the questions
// which folders may become projects and the making of new projects through
// the project builder.
//
//     CNimbraServerDB db;
//     db.Initialize(kConnectionTypeNative);
//     db.InitializeHVDatabaseList();
//     while (db.LoadNextProjectIntoCache()) {
//     }
//     CNimbraDbCache* cache = db.GetDbCache(projectId);
//     ...
//     db.CloseAllDatabases();
#include <cstdint>
#include <memory>

#include "common/time/date_time.h"
#include "server/serverdb/halvorn_server_db.h"

class CHVDbListItem;
class CHVUserList;
class CNBDbBuilder;
class CNBDbRDBMSConnection;

class CNimbraServerDB : public CHalvornServerDB {
public:
    CNimbraServerDB();
    ~CNimbraServerDB() override;

    bool LoadNextProjectIntoCache() override;
    void AutomaticProjectUpgrades() override;
    CNimbraDbCache* GetDbCache(int32_t projectId) override;
    uint8_t CreateNewProject(const char* directoryName, bool fromTemplate, int32_t templateId,
                             const char* adminLoginName) override;
    uint8_t CreateRDBMSProject(CNBDbProject* definition, const char* directoryName,
                               bool fromTemplate, int32_t templateId, const char* adminLoginName,
                               CHVBuildProgressSink* progress) override;
    CHVDbList* GetDbList() override;
    uint8_t CanDatabaseDirectoryBeAdded(const char* directoryName) override;
    int16_t GetProjectDefinitionValue(int32_t projectId, bool& found) override;
    bool IsVersion20g() override;
    std::unique_ptr<CHVDbList> CreateDbList() override;

    // The account server's change time of the last global user list applied.
    const CHVDateTime& GetGlobalUserUpdateTime() const { return m_globalUserUpdateTime; }
    // none: now.
    void SetGlobalUserUpdateTime(const CHVDateTime* when);

    // ---- Record operations (nimbra_server_db_records.cpp) ----
    bool UpdateServerUsersFromGlobalUserList(CHVUserList* globalUsers);
    // ---- end of the record operations ----

private:
    struct STemplateRow {
        CNBString directory;
        CNBString uuid;
        int16_t projectType = 0;
        int32_t connectionId = 0;
    };
    bool ReadTemplateRow(int32_t templateId, STemplateRow& row);
    // kBuildOK for a template row of the type, or the refusal already logged.
    uint8_t CheckTemplate(int32_t templateId, int16_t projectType, STemplateRow& row);
    bool ReadConnectionDefinition(int32_t connectionId, CNBDbRDBMSConnection& connection);
    // kBuildOK, or the refusal already logged.
    uint8_t CheckCreation(const char* directoryName);
    void SetItemStatus(CHVDbListItem* item, int32_t code);
    // The builder's directory-in-use question goes to the project list.
    void ConnectBuilder(CNBDbBuilder& builder);
    // Writes a loaded native template's tables to its files before a copy.
    void FlushLoadedTemplate(int32_t templateId);

    CHVDateTime m_globalUserUpdateTime;
};

// The server database of this process, which the cache guards found by
// project id ask; null while none is installed. Not owned.
void SetProcessServerDB(CNimbraServerDB* serverDb);
CNimbraServerDB* GetProcessServerDB();
