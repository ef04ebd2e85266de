#pragma once
// CNimbraDbCache: the cache of one issue-tracker project as the project list
// and the server database see it. It owns the project's CNimbraDatabase and
// reads what loading a project reads (workflow, project options, issues,
// users); opening, closing and the cache lock are its base's. The rest of
// the issue-project cache comes later; its slots answer failure until then.
//
//     CNimbraDbCache cache;
//     int32_t lockStatus = 0;
//     if (cache.Initialize(id, "/srv/NBDbs/P/", false, &lockStatus, 1, -1, uuid)) {
//         ...
//         cache.Uninitialize();
//     }

#include <cstdint>
#include <memory>

#include "common/time/date_time.h"
#include "server/cache/halvorn_db_cache.h"
#include "server/database/nimbra_database.h"

class CDefectList;
class CHVUserList;
class CNBDbOptions;
class CUserList;
class CWorkflow;

class CNimbraDbCache : public CHalvornDbCache {
public:
    CNimbraDbCache();
    ~CNimbraDbCache() override;

    // A damaged native project is recovered from its log and opened once
    // more, compacted.
    bool Initialize(int32_t projectId, const char* directory, bool compact, int32_t* lockStatus,
                    int16_t projectType, int32_t rdbmsConnectionId,
                    const char* projectUUID) override;
    bool LoadProjectDataIntoCache() override;
    CHalvornDatabase* GetDatabase() override { return &m_database; }
    int32_t GetMaxStandardFieldCode() const override { return 300; }

    bool IsValidRecordLockType(int32_t& type, int32_t& recordId) override {
        return NormalizeStandardRecordLockType(type, recordId);
    }

    // Not built yet: each answers its failure value or does nothing.
    void BuildFieldDisplayNameList(CFieldDisplayNameList& /*list*/) override {}
    int32_t SaveFieldDisplayNameRecord(CFieldDisplayNameList*, CFieldDisplayNameList*,
                                       CNBUserSession*) override {
        return 1;
    }
    int32_t GetDatabaseStatus() override { return 1; }
    CItemToZazizList* GetCachedListForRecordType(int32_t) override { return nullptr; }
    void SetDbOptionsStamp(int16_t, CChangeNotificationList&) override {}
    void LookupUserNameByID(int32_t, CNBString& nameOut) override { nameOut.Empty(); }
    void GetFieldItemListForType(CFieldItemNameList*& listOut, int32_t) override {
        listOut = nullptr;
    }
    bool SaveSingleNewFieldItem(int32_t) override { return false; }
    bool IsFieldItemUsedByDefects(int32_t, int32_t) override { return false; }
    bool IsVersionUsedByDefects(const char*, const CNBFieldDefinitionList*) override {
        return false;
    }
    void ReplaceFieldItemInDefects(int32_t, int32_t, int32_t, CChangeNotificationList&) override {}
    void ReplaceDropdownValueInDefects(int32_t, int32_t, int32_t, int32_t,
                                       CChangeNotificationList&) override {}
    void ReplaceVersionFieldItem(const char*, const char*, CChangeNotificationList&) override {}

    int32_t GetProjectRecordId() const { return GetProjectId(); }
    // 1 native, 2 ODBC, 3 Oracle; 0 before the first initialization.
    int16_t GetConnectionType() const { return m_nConnectionType; }

    // False for no list or when the cache's write lock cannot be taken.
    bool UpdateGlobalUserList(const CHVUserList* globalUsers);
    void SetGlobalUserUpdateTime(const CHVDateTime& when);
    const CHVDateTime& GetGlobalUserUpdateTime() const { return m_globalUserUpdateTime; }
    // Writes every modified table of a loaded native project to its files,
    // so that a copy of its folder sees all of it.
    bool FlushDatabase();

    int32_t GetDefectCount();
    int32_t GetUserCount();

private:
    CNimbraDatabase m_database;
    std::unique_ptr<CWorkflow> m_pWorkflow;
    std::unique_ptr<CNBDbOptions> m_pOptions;
    std::unique_ptr<CDefectList> m_pDefects;
    std::unique_ptr<CUserList> m_pUsers;
    CHVDateTime m_globalUserUpdateTime;
    int16_t m_nConnectionType = 0;
};
