#pragma once
// CHalvornDatabase: the base of a project database object, one per loaded
// project, used under its project cache's lock. It holds the connection
// state, the managers of the tables every project has, and what every record
// operation uses: connecting, opening, closing, packing and flushing the
// tables, the flushing commit and the layer's log sentences.
//
//     CNimbraDatabase db;                    // the derived database
//     bool recover = false;
//     if (!db.Initialize(kConnectionTypeNative, -1, "/srv/NBDbs/P/", &lock, true, uuid, 0)) {
//         recover = db.NeedsRecovery();      // OWNERLCK, the first table, asks for it
//     } else if (!db.OpenDatabaseTables(&recover)) { ... }
//     if (recover) {
//         CNBString log;
//         db.GetLogFilePathToRecover(log);
//         db.CloseAllTables();
//         db.Uninitialize(true);
//         FixHalvornDatabase(dir, log.GetText());   // then Initialize and open again
//     }
//     ... record operations ...
//     db.CloseAllTables();
//     db.Uninitialize(false);
//
// Every walk over the all-tables list runs from its last entry to its first.
// Nothing throws to callers: failures are logged with the database directory
// and answered with false.

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "common/l_array.h"
#include "common/nb_string.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/db_connection.h"
#include "serverbase/tables/field_tables.h"
#include "serverbase/tables/filter_tables.h"
#include "serverbase/tables/identity_tables.h"
#include "serverbase/tables/issue_item_tables.h"
#include "serverbase/tables/issue_tables.h"
#include "serverbase/tables/report_tables.h"
#include "serverbase/tables/rule_tables.h"
#include "serverbase/tables/tbl_mgr.h"

class CAddedFieldItem;
class CAddedFieldItemList;
class CAdvDynamicArray;
namespace nbcb {
class CNBFileSystem;
}
class CDBConnectionSmartPtr;
class CDbConnection;
class CEmailTemplateList;
class CFieldDisplayNameList;
class CFilter;
class CFilterList;
class CListWindowAttribute;
class CNBFieldDefinitionList;
class CRelationalFieldRecord;
class CReport;
class CReportList;
class CFieldItemName;
class CFieldItemNameList;
class CNBFieldDefinition;
class CRelationalFieldRecordList;

class CHalvornDatabase {
public:
    static constexpr const char* kDatabaseVersion = "7.0";
    static constexpr int32_t kCustomFieldIDBase = 300;
    // Live rows are counted only in native tables larger than this.
    static constexpr int32_t kCountLiveRowsAbove = 100;

    CHalvornDatabase();
    // Virtual operations in their slot order.
    virtual ~CHalvornDatabase();
    CHalvornDatabase(const CHalvornDatabase&) = delete;
    CHalvornDatabase& operator=(const CHalvornDatabase&) = delete;

    virtual bool DeleteFilterRecord(int32_t filterId);
    // lockStatus receives the owner lock's failure code.
    virtual bool Initialize(int16_t connectionType, int32_t rdbmsConnectionId,
                            const char* databaseDirectory, int32_t* lockStatus,
                            bool flushAfterWrite, const char* projectUUID, uint8_t conversionMode);
    virtual bool SaveFieldItemList(CFieldItemNameList* items,
                                   CRelationalFieldRecordList* relationships) = 0;
    virtual bool SaveFieldItemNameRecord(CFieldItemName* item, int32_t fieldCode) = 0;
    virtual bool SaveFieldDisplayNameRecord(CFieldDisplayNameList* labelsBefore,
                                            CFieldDisplayNameList* labels) = 0;
    virtual CCustomFieldValueTblMgr* GetCustomFieldValueTblMgr(int32_t recordType);
    virtual bool DestroyRDBMSRecordsForProject(const char* projectUUID) = 0;
    virtual bool SetProjectRecordAsUnused(const char* projectUUID) = 0;
    virtual uint8_t GetLastConnectionStatus() const { return m_nLastConnectionStatus.load(); }
    virtual void CreateNativeTableObjects(uint8_t conversionMode);
    virtual void CreateRDBMSTableObjects(uint8_t conversionMode);
    virtual bool SaveCustomFieldItems(int32_t recordType, CNBFieldDefinition* definition,
                                      int32_t removedItemId, int32_t replacementId);
    virtual bool DeleteEmailTemplate(int32_t templateId);
    virtual bool SetCustomFieldsOnMainWindowCount(int16_t count) = 0;
    virtual int32_t GetCustomFieldIDBase() const { return kCustomFieldIDBase; }

    bool InitializeDBConnection();
    // manager null: the database's own.
    bool GetDBConnection(CDBConnectionSmartPtr& holder, CCurrentDBConnectionMgr* manager = nullptr);
    void CreateTableObjects(int16_t connectionType, uint8_t conversionMode);
    // needsRecovery is set when a native table's data file is damaged.
    bool OpenDatabaseTables(bool* needsRecovery = nullptr);
    bool OpenDbTableWithLogging(CTblMgr* manager, bool* needsRecovery = nullptr);
    void CloseAllTables();
    bool CommitTransactionWithFileFlushing(CDBConnectionSmartPtr& holder);
    // Group commit of the native connection (CDbConnection::SetCommitLater),
    // under the caller's database lock; an RDBMS database ignores it.
    void SetCommitLater(bool on);
    CDbCommitWait GetCommitWait();
    void Uninitialize(bool force);
    bool CompactDatabaseTables();
    bool PackDbTableWithLogging(CTblMgr* manager);
    // The previous run's log of a native database, named once its connection
    // was made; it stays known after a failed Initialize let the connection go.
    void GetLogFilePathToRecover(CNBString& path);
    // The last Initialize failed because OWNERLCK, the first table a native
    // start opens, waits for the repair from a crashed run's log.
    bool NeedsRecovery() const { return m_bNeedsRecovery; }
    void LogDatabaseMessage(int32_t kind, const char* text, int32_t errorNumber = 0) const;
    // The first part followed directly by the reason.
    void LogDatabaseMessageWithReason(int32_t kind, const char* firstPart, const char* reason,
                                      int32_t errorNumber = 0) const;
    void LogTableErrors(std::initializer_list<CTblMgr*> managers);
    // Pre-sizes the list before the table is read into it.
    void ReserveListCapacity(CTblMgr* manager, LArray* list, int32_t minimum, int32_t percentage);
    // Deletes the named file of the attachment folder when no row names it;
    // false, the file kept, when the rows could not be counted.
    bool DeleteAttachmentArchiveFile(const char* archiveName);
    // A name that could reach outside the attachment folder (a separator, a
    // parent part, a hidden or empty name, a NUL inside its length) is
    // refused before anything is read. length -1: up to the NUL.
    static bool IsSafeArchiveName(const char* name, int32_t length = -1);
    // 1 detail, 2 distribution, 3 list, 4 trend; null for any other kind.
    CReportTblMgr* GetReportTblMgr(int32_t reportKind);

    // Configuration records: field definitions and items, display names,
    // relationships, filters, reports, e-mail templates and list windows.
    bool ReadFieldDefinitionList(CNBFieldDefinitionList* list, bool asEditObjects);
    // mainWindowCount -1 leaves the option; writeMode 2 writes settings only,
    // bit 16 keeps the given field ids of new fields.
    bool SaveCustomFieldDefsList(int32_t recordType, CNBFieldDefinitionList* list,
                                 int16_t mainWindowCount, int32_t writeMode,
                                 bool* relationshipsUpdated);
    bool SaveEventDefDropdownFieldItems(CNBFieldDefinitionList* list, bool* relationshipsUpdated);
    bool SaveCustomFieldItemNameRecord(CFieldItemName* item, int32_t customFieldRef);
    bool ReadFieldItemsIntoItemList(CFieldItemNameList* items, CFieldItemTblMgr* table);
    bool ReadTypeItemsIntoList(CFieldItemNameList* items);
    bool ReadPriorityItemsIntoList(CFieldItemNameList* items);
    bool ReadSeverityItemsIntoList(CFieldItemNameList* items);
    bool ReadProductItemsIntoList(CFieldItemNameList* items);
    bool ReadDispositionItemsIntoList(CFieldItemNameList* items);
    bool ReadReproducedItemsIntoList(CFieldItemNameList* items);
    bool ReadComponentItemsIntoList(CFieldItemNameList* items);
    bool ReadVersionItemsIntoList(CFieldItemNameList* items);
    bool ReadAllFieldDisplayNamesIntoList(CFieldDisplayNameList* list);
    bool SaveFieldRelationshipList(CRelationalFieldRecordList* list);
    bool ReadFieldRelationshipsIntoList(CRelationalFieldRecordList* list);
    int32_t SaveFilterRecord(CFilter* filter);
    bool ReadAllFiltersIntoFilterList(CFilterList* list);
    int32_t SaveReportRecord(CReport* report);
    bool ReadAllDetailReportsIntoReportList(CReportList* list);
    bool ReadAllDistribReportsIntoReportList(CReportList* list);
    bool ReadAllListReportsIntoReportList(CReportList* list);
    bool ReadAllTrendReportsIntoReportList(CReportList* list);
    bool DeleteReportRecord(int32_t reportId, int32_t reportKind);
    bool SaveEmailTemplates(CEmailTemplateList* templates, CAdvDynamicArray* deletedKeys);
    bool ReadEmailTemplates(CEmailTemplateList* templates);
    bool SaveListWindowAttributeRecord(int32_t userId, int32_t listId,
                                       const CListWindowAttribute* attribute);
    int32_t GetNextArchiveFileNumber();
    // Steps inside the caller's transaction.
    bool SaveCustomFieldDefinitions(int32_t recordType, CNBFieldDefinitionList* list,
                                    int16_t mainWindowCount, int32_t writeMode,
                                    bool* relationshipsUpdated);
    bool DeleteCustomFieldDefinition(int32_t recordType, int32_t definitionId, int32_t fieldKey);
    bool SaveCustomFieldItemList(int32_t recordType, CNBFieldDefinition* definition,
                                 int32_t definitionId, CAddedFieldItem* added);
    bool ReplaceFieldDefaultValue(int32_t ownerId, int32_t fieldId, int32_t oldItemId,
                                  int32_t newItemId);
    bool UpdateRelationshipsForAddedItems(CAddedFieldItemList* added);
    bool AddRulesForParentItems(CRelationalFieldRecord* relationship);
    void SetNewCustomFieldDefaults(CNBFieldDefinition* definition);
    bool WriteListWindowAttribute(int32_t userId, int32_t listId,
                                  const CListWindowAttribute* attribute);
    bool WriteListWindowColumns(int32_t userId, int32_t listId,
                                const CListWindowAttribute* attribute);
    bool InsertListWindowAttributeRecord(const CListWindowAttribute* attribute, int32_t userId,
                                         int32_t listId);
    // A deleted user's reports (one kind's table) and filters: those shared
    // with everyone stay with owner 0, the others go with their dependants.
    bool DeleteUserReports(int32_t userId, CReportTblMgr* table);
    bool DeleteUserFilters(int32_t userId);
    bool DeleteUserListWindowAttributes(int32_t userId);
    bool DeleteUserListWindowColumns(int32_t userId);

    bool IsInitialized() const { return m_bInitialized; }
    bool GetFlushAfterWrite() const { return m_bFlushAfterWrite; }
    uint8_t GetConversionMode() const { return m_nConversionMode; }
    int16_t GetConnectionType() const { return m_nConnectionType; }
    int32_t GetProjectID() const { return m_nProjectId; }
    const CNBString& GetProjectUUID() const { return m_strProjectUUID; }
    const CNBString& GetDatabaseDirectory() const { return m_strDatabaseDirectory; }
    CCurrentDBConnectionMgr& GetConnectionManager() { return m_connectionMgr; }
    // The listed managers; index 1 is the first.
    const LList& GetAllTables() const { return m_allTables; }

protected:
    template <class Table>
    static void GiveNativeTable(CTblMgr& manager, uint8_t conversionMode) {
        manager.SetTableObject(std::make_unique<Table>(), 1, conversionMode == 1);
    }
    // Project id 0 until Initialize reads the project's row.
    template <class Table>
    static void GiveRDBMSTable(CTblMgr& manager, uint8_t conversionMode) {
        manager.SetTableObject(std::make_unique<Table>(), 0, conversionMode == 1);
    }
    static std::string GetTableNameText(const CTblMgr& manager);
    // The manager's last error text, which this clears, and its number.
    static std::string TakeLastError(CTblMgr& manager, int32_t& errorNumber);

    void AddToAllTables(CTblMgr& manager);
    void SetLastConnectionStatus(uint8_t status) { m_nLastConnectionStatus.store(status); }
    // The managers of the list with a table object each, OWNERLCK's included.
    bool AreTableObjectsSet();

    // The layer's order of an operation with its own connection: borrow,
    // initialized check, transaction, the work (which logs its own failures),
    // commit or roll back, last connection status, release.
    struct SOperationFrame {
        const char* name;  // logged with an exception
        const char* firstPart;
        const char* noConnection = nullptr;    // logged after a failed borrow; nullptr: silent
        const char* notInitialized = nullptr;  // nullptr: no initialized check
        bool transaction = true;
        bool rollbackOnException = true;  // without a transaction it marks the outer one
        bool commitAlways = false;        // commit whatever the work answered
        bool statusOnEveryPath = false;   // after a failed borrow or an exception as well
        bool keepStatus = false;          // put back the status from before the borrow
    };
    bool RunOperation(const SOperationFrame& frame, const std::function<bool()>& work);

    // The configuration operations' uses of the frame: a read takes no
    // transaction, a save writes the status on every path.
    bool RunConfigRead(const char* name, const char* firstPart, const char* notInitialized,
                       const std::function<bool()>& work);
    bool RunConfigSave(const char* name, const char* firstPart, const char* notInitialized,
                       const std::function<bool()>& work, bool keepStatus = false);
    static std::string TakeTableError(CTblMgr& manager);
    void CollectAddedItems(CNBFieldDefinition* definition, CAddedFieldItemList& added);
    int32_t FindCustomFieldDefinitionRecID(int32_t fieldKey);
    bool SaveReportParts(CReport* report, int32_t reportId);
    bool ReadReportsOfKind(CReportList* list, int16_t kind, const char* firstPart,
                           const char* name);
    // RPIDS, charts and formats of the report, then its row in table (none:
    // left to the caller).
    bool DeleteReportRows(int32_t reportId, CReportTblMgr* table);

    bool m_bInitialized = false;
    bool m_bNeedsRecovery = false;
    bool m_bFlushAfterWrite = true;
    uint8_t m_nConversionMode = 0;
    // The native connection lives here while the database is initialised;
    // declared before the managers so their tables close before it goes.
    std::unique_ptr<CDbConnection> m_pNativeConnection;
    CCurrentDBConnectionMgr m_connectionMgr;
    // The project cache reads it while the converter's thread writes it.
    std::atomic<uint8_t> m_nLastConnectionStatus{0};
    int16_t m_nConnectionType = 0;
    int32_t m_nRDBMSConnectionId = -1;
    CNBString m_strProjectUUID;
    int32_t m_nProjectId = 0;

    CNBProjectInfoTblMgr m_NBProjectsTblMgr;
    CCustomFieldItemTblMgr m_CustomFieldItemTblMgr;
    CCustomFieldValueTblMgr m_CustomFieldValueTblMgr;
    CFieldRelationshipTblMgr m_FieldRelationshipTblMgr;
    CEmailTemplateTblMgr m_EmailTemplateTblMgr;
    CReportIdTblMgr m_ReportIdTblMgr;
    CFieldItemTblMgr m_FieldComponentTblMgr;
    CFieldItemTblMgr m_FieldDispositionTblMgr;
    CFieldItemTblMgr m_FieldPriorityTblMgr;
    CFieldItemTblMgr m_FieldProductTblMgr;
    CFieldItemTblMgr m_FieldReproducedTblMgr;
    CFieldItemTblMgr m_FieldSeverityTblMgr;
    CFieldItemTblMgr m_FieldVersionTblMgr;
    CFieldItemTblMgr m_FieldDefectTypeTblMgr;
    CReportTblMgr m_DetailReportTblMgr;
    CReportTblMgr m_DistributionReportTblMgr;
    CListReportTblMgr m_ListReportTblMgr;
    CReportTblMgr m_TrendReportTblMgr;
    CReportChartTblMgr m_ReportChartTblMgr;
    CReportFormatTblMgr m_ReportFormatTblMgr;
    COwnershipLockTblMgr m_OwnershipLockTblMgr;
    CFilterTblMgr m_FilterTblMgr;
    CFilterDisplayLineTblMgr m_FilterDisplayLineTblMgr;
    CFieldDefinitionsTblMgr m_FieldDefinitionsTblMgr;
    CFileAttachmentTblMgr m_FileAttachmentTblMgr;
    CFieldNameTblMgr m_FieldNameTblMgr;
    CListWinAttributeTblMgr m_ListWinAttributeTblMgr;
    CListWinColAttributeTblMgr m_ListWinColAttributeTblMgr;

    CNBString m_strDatabaseDirectory;
    CNBString m_strRecoveryLogPath;
    LList m_allTables;

public:
    // The file system a native connection made from now on works through
    // (the process default unless set; null resets). Tests fail its writes.
    void SetNativeFileSystem(nbcb::CNBFileSystem* fileSystem) { m_pNativeFileSystem = fileSystem; }

private:
    nbcb::CNBFileSystem* m_pNativeFileSystem = nullptr;
};

// One save's group commit, made and ended under the database lock: while it
// lives the database's commits answer once they are in the log; TakeWait
// says what to wait for once the locks are released, before the save is
// acknowledged.
class CHVCommitLaterScope {
public:
    explicit CHVCommitLaterScope(CHalvornDatabase& database) : m_database(database) {
        m_database.SetCommitLater(true);
    }
    ~CHVCommitLaterScope() { m_database.SetCommitLater(false); }
    CHVCommitLaterScope(const CHVCommitLaterScope&) = delete;
    CHVCommitLaterScope& operator=(const CHVCommitLaterScope&) = delete;

    CDbCommitWait TakeWait() { return m_database.GetCommitWait(); }

private:
    CHalvornDatabase& m_database;
};

// Repairs a native database from its transaction log; the whole log path is
// passed on. True when the repair succeeded.
bool FixHalvornDatabase(const char* databaseDirectory, const char* logFilePath);
