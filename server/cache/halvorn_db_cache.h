#pragma once
// CHalvornDbCache: the abstract base of a loaded project's in-memory cache.
// Beside what the core holds (lock, record locks, archive numbering, the
// notification road) it owns the lists every kind of project caches, reaches
// the project database through GetDatabase, and opens, loads and closes the
// project. A derived cache's Initialize keeps its arguments and the folder,
// then calls InitializeCacheBase, which calls back LoadProjectDataIntoCache:
//
//     SetProjectId(id);
//     SetDatabaseDirectory(directory);
//     bool repair = false;
//     if (InitializeCacheBase(compact, &repair, lockStatus, type, connectionId, uuid))
//         return true;
//     if (repair) ...   // recover from the log, close, then try once more
//
// The lists are read under a cache read lock and changed under its write
// lock (CHVDbCacheLock); the database is worked under the database mutex.

#include <atomic>
#include <cstdint>

#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/relational_field_record.h"
#include "model/mail/email_template.h"
#include "model/reports/report.h"
#include "model/reports/style_sheet.h"
#include "model/spelling/lexicon_list.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

class CAdvDynamicArray;
class CFieldItemNameList;
class CHalvornDatabase;
class CItemToZazizList;
class CFieldItemNameEditObjList;
class CNBFieldDefinitionListEditObj;
class CNBUserSession;

class CHalvornDbCache : public CHalvornDbCacheCore {
public:
    CHalvornDbCache();
    ~CHalvornDbCache() override;

    // Virtual operations in their slot order (LookupUserNameByID and
    // IsValidRecordLockType are the core's).

    // Opens and loads the project. lockStatus receives the owner lock's
    // failure code; projectType 1 native, 2 RDBMS.
    virtual bool Initialize(int32_t projectId, const char* directory, bool compact,
                            int32_t* lockStatus, int16_t projectType, int32_t rdbmsConnectionId,
                            const char* projectUUID) = 0;
    // Under the database mutex: closes the tables and the database. Nothing
    // while the cache is not loaded. False when the tables stay open.
    virtual bool Uninitialize();
    // Under the database mutex: every row of the project in its relational
    // database goes. An unloaded cache opens the database for it first.
    virtual bool DestroyRDBMSRecordsForProject(const char* projectUUID, int32_t rdbmsConnectionId);
    // Field codes above it are custom fields.
    virtual int32_t GetMaxStandardFieldCode() const = 0;
    virtual void BuildFieldDisplayNameList(CFieldDisplayNameList& list) = 0;
    // A cache result (0 done).
    virtual int32_t SaveFieldDisplayNameRecord(CFieldDisplayNameList* currentLabels,
                                               CFieldDisplayNameList* changed,
                                               int32_t sessionId) = 0;
    virtual CHalvornDatabase* GetDatabase() = 0;
    // The cache result to answer after a database failure.
    virtual int32_t GetDatabaseStatus() = 0;
    // Null for a type this cache serves no list of.
    virtual CItemToZazizList* GetCachedListForRecordType(int32_t recordType) = 0;
    virtual void SetDbOptionsStamp(int16_t stamp, CChangeNotificationList& notifications) = 0;
    // The cached options take the stored count; 'dbop' is announced when it changed.
    virtual void SetCachedCustomFieldsOnMainWindow(int16_t count,
                                                   CChangeNotificationList& notifications) = 0;
    // References to removed e-mail templates become -1.
    virtual void UpdateEmailTemplateReferences(const CAdvDynamicArray& removedIds);
    // Reads the whole project into the cache once its tables are open.
    virtual bool LoadProjectDataIntoCache() = 0;
    // listOut null for a table code without a value table.
    virtual void GetFieldItemListForType(CFieldItemNameList*& listOut, int32_t tableCode) = 0;
    // Reads the value table again from the database.
    virtual bool SaveSingleNewFieldItem(int32_t tableCode) = 0;
    virtual bool IsFieldItemUsedByDefects(int32_t tableCode, int32_t itemId) = 0;
    virtual bool IsVersionUsedByDefects(const char* versionText,
                                        const CNBFieldDefinitionList* customFields) = 0;
    virtual void ReplaceFieldItemInDefects(int32_t tableCode, int32_t oldId, int32_t newId,
                                           CChangeNotificationList& notifications) = 0;
    virtual void ReplaceDropdownValueInDefects(int32_t recordType, int32_t fieldCode,
                                               int32_t oldValue, int32_t newValue,
                                               CChangeNotificationList& notifications) = 0;
    // A null new text empties the matching values.
    virtual void ReplaceVersionFieldItem(const char* oldText, const char* newText,
                                         CChangeNotificationList& notifications) = 0;

    // Checks the folder, initialises the database with the server's
    // flush-after-write setting, compacts its tables when asked, opens them
    // and loads the project. repair is set when a native table is damaged
    // or a crashed run's log waits (OWNERLCK, the first table, says so);
    // the caller then asks the database for the log to recover from and
    // closes it. Any other failure closes the database.
    bool InitializeCacheBase(bool compact, bool* repair, int32_t* lockStatus,
                             int16_t connectionType, int32_t rdbmsConnectionId,
                             const char* projectUUID);
    // Under the database mutex, when loaded.
    bool SetProjectRecordAsUnused(const char* projectUUID);

    // --- configuration saves. Each answers a save result: 0 saved; 1 a
    // lock not had, a missing argument, an exception; 2 (deletions) a
    // session holds the record; 4 the session lacks its record lock; 6 the
    // name is used; 7 the name is empty; else the database status. The
    // session's record lock goes on success only, unless said otherwise.

    // mode is the database's write mode (2: only the definitions' own rows).
    // Whatever the outcome, the session's lock of lockType is released and
    // (-1, 'fdef', 2) is sent. optionsStamp -1 leaves the stamp alone; a
    // mainWindowCount other than -1 is stored as the number of custom fields
    // the main window shows.
    int32_t SaveFieldDefinitionList(int32_t tableCode, CNBFieldDefinitionList* list, int32_t mode,
                                    int32_t sessionId, int32_t lockType, int16_t optionsStamp,
                                    int16_t mainWindowCount = -1);
    int32_t SaveEventDropdownFieldItems(CNBFieldDefinitionList* items, int32_t sessionId);
    int32_t SaveFieldRelationships(CRelationalFieldRecordList* list, int32_t sessionId);
    // The list's item kind is its table code; a deleted value's records take
    // the value its reassignment order names (none: 0).
    int32_t SaveFieldItemNameList(CFieldItemNameEditObjList* list, int32_t sessionId);
    // For imports: one value appended after the last order; the session keeps
    // its lock.
    int32_t AddFieldItemName(const char* name, int32_t tableCode, int32_t sessionId,
                             int32_t* idOut);
    int32_t AddCustomFieldItemName(const char* name, int32_t fieldKey, int32_t sessionId,
                                   int32_t* idOut);
    int32_t SaveEmailTemplates(CEmailTemplateList* list, int32_t sessionId);
    // The report is copied; the caller keeps it.
    int32_t SaveReport(const CReport& report, int32_t sessionId, int32_t* idOut);
    // reportKind names the kind's own table; the cached report's kind is used
    // where they differ. 1 for a report the cache does not hold.
    int32_t DeleteReport(int32_t reportId, int32_t reportKind);
    // A new copy owned by the user, named "name.n" for the first n free.
    int32_t SaveReportWithUniqueName(const CReport& report, int32_t ownerUserId, int32_t sessionId,
                                     int32_t* idOut);

    // --- edit objects; the caller holds the lock it needs
    void BuildFieldDefinitionListEditObjForTable(int32_t tableCode,
                                                 CNBFieldDefinitionListEditObj& list);
    // The 'dfct' definitions; with checkUsage a drop-down value is in use
    // only when a cached issue holds it.
    void BuildCustomFieldDefsEditObjList(CNBFieldDefinitionListEditObj& list, bool checkUsage);
    void BuildFieldItemEditObjList(CFieldItemNameEditObjList& list, int32_t tableCode,
                                   bool checkUsage);

    // --- after a stored field-definition save, under the caller's write lock
    // True when something changed; (-1, 'fldr', 2) is then added.
    bool ApplyFieldDefinitionChanges(int32_t tableCode, CNBFieldDefinitionList& list,
                                     int16_t optionsStamp, int32_t mode, bool relationshipsChanged,
                                     CChangeNotificationList& notifications);
    // The field's values leave the cached records, relationships and list
    // reports.
    void RemoveDeletedFieldFromCache(int32_t tableCode, int32_t fieldCode);
    void ReplaceDefaultFieldValue(int32_t tableCode, int32_t fieldCode, int32_t oldId,
                                  int32_t newId, CChangeNotificationList& notifications);

    // The loaded flag.
    bool IsInitialized() const { return m_bLoaded; }

    CReportList& GetReports() { return m_reports; }
    CNBFieldDefinitionList& GetFieldDefinitions() { return m_fieldDefinitions; }
    CRelationalFieldRecordList& GetFieldRelationships() { return m_fieldRelationships; }
    CEmailTemplateList& GetEmailTemplates() { return m_emailTemplates; }
    CFieldDisplayNameList& GetFieldDisplayNames() { return m_fieldDisplayNames; }
    CDetailStyleSheetList& GetDetailStyleSheets() { return m_detailStyleSheets; }
    CTrendStyleSheetList& GetTrendStyleSheets() { return m_trendStyleSheets; }
    CDistribStyleSheetList& GetDistribStyleSheets() { return m_distribStyleSheets; }
    CListStyleSheetList& GetListStyleSheets() { return m_listStyleSheets; }
    CLexiconList& GetLexicons() { return m_lexicons; }

protected:
    // Trimmed and cut to 32; 7 empty, 6 used by another report (two private
    // reports of different owners may share one), else 0. An unchanged
    // name, scope and owner of the stored report pass as they are.
    int32_t ValidateReportName(CReport& report, const CReport* stored);
    // "Unable to initialize the database cache object because " + reason.
    static void LogInitializeRefusal(const char* reason);
    // Closes the tables and uninitialises the database; the caller holds
    // the database mutex or has the cache to itself.
    void CloseProjectDatabase();

private:
    std::atomic<bool> m_bLoaded{false};
    CReportList m_reports;
    CNBFieldDefinitionList m_fieldDefinitions;
    CRelationalFieldRecordList m_fieldRelationships;
    CEmailTemplateList m_emailTemplates;
    CFieldDisplayNameList m_fieldDisplayNames;
    CDetailStyleSheetList m_detailStyleSheets;
    CTrendStyleSheetList m_trendStyleSheets;
    CDistribStyleSheetList m_distribStyleSheets;
    CListStyleSheetList m_listStyleSheets;
    CLexiconList m_lexicons;
};
