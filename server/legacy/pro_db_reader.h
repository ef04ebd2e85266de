#pragma once
// CVerIndependentNimbraProDB: the version-independent half of every reader of
// an old native project. The reader of a generation derives from it, sets the
// generation number and the pointers of the old tables it has, and fills
// current records from old rows through the virtual reader interface; the
// driver owns the read-only connection on the old directory, the ownership
// lock, the old options table, the target workflow copy and the order of the
// whole upgrade, and saves every converted record into the new project.
//
//     std::unique_ptr<CVerIndependentNimbraProDB> reader = CreateNimbraProDbReader("6.0");
//     reader->Initialize("/srv/NBDbs/Old/");
//     reader->OpenDatabaseTables();
//     CConversionNBDbOptions options;
//     reader->GetNimbraDbOptions(options);
//     // ... build the new project with those options, open it ...
//     reader->ConvertAll(&target, resolvedUsers, false, 0);
//     reader->CloseDatabaseTables();
//     reader->UnitializeDatabaseTables();
//
// An operation a generation lacks answers true and does nothing. Every log
// line names the old directory as its database directory. One thread at a
// time (the upgrade worker's); the driver takes no lock of its own beyond
// the ownership lock on the old directory.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/tables/current_db_connection_mgr.h"

class CAuditEvent;
class CAutoAssignRule;
class CAutoAssignRulesManager;
class CCbDbConnection;
class CCbDbPre7TblNimbraDbOptions;
class CCbDbTblOwnershipLock;
class COldTableDirectory;
class CConversionAssignRule;
class CConversionDefectActionRules;
class CConversionNBDbOptions;
class CConversionUserDisplaySettings;
class CConversionUserGroup;
class CDefect;
class CDefectFilter;
class CDefectHyperlink;
class CDefectWorkflowEditObj;
class CDetailReport;
class CDistribReport;
class CEmailTemplate;
class CFieldDisplayName;
class CFieldDisplayNameList;
class CFieldItemName;
class CGraphingReport;
class CHVUserList;
class CListReport;
class CNBFieldDefinitionList;
class CNBFieldDefinitionListEditObj;
class CNimbraDatabase;
class CNotifyRulesManager;
class CPre7CustomFieldDefinitionEditObjList;
class CPre7NBFieldDefaultList;
class CRelationalFieldRecord;
class CRelationalFieldRecordList;
class CReportSorting;
class CSystem;
class CTask;
class CTblGeneric;
class CTrendReport;
class CUser;
class CUserList;
class LArray;
class SCCIProjectPathRecord;
class SCCIProjectPathRecordList;

// Where the driver's progress texts go: the project converter, which shows
// them as the project's load status text.
class CProDbUpgradeProgress {
public:
    virtual ~CProDbUpgradeProgress() = default;
    virtual void SetStatusText(const char* text) = 0;
};

// One pair of an old pop-up item and the item that replaced it.
struct CFieldItemMapItem {
    int32_t m_nOldId = -1;
    int32_t m_nNewId = -1;
};

// Positions of the builder's default states and events in a new project's
// workflow lists, in the builder's order.
enum NBDefaultStatePosition : int32_t {
    kDefStateOpen,
    kDefStateOpenVerifyFailed,
    kDefStateOpenReOpened,
    kDefStateFixed,
    kDefStateNeedsCustomerVerification,
    kDefStateReleasedToTesting,
    kDefStateReleasedToCustomerTesting,
    kDefStateClosed,
    kDefStateClosedFixed,
    kDefStateClosedVerified,
    kDefStateClosedCustomerVerified,
    kDefStateCount
};
enum NBDefaultEventPosition : int32_t {
    kDefEventAssign,
    kDefEventEstimate,
    kDefEventFix,
    kDefEventReleaseToTesting,
    kDefEventVerify,
    kDefEventReleaseToCustomerTesting,
    kDefEventCustomerVerify,
    kDefEventForceClose,
    kDefEventReOpen,
    kDefEventReleaseNotes,
    kDefEventComment,
    kDefEventCount
};

class CVerIndependentNimbraProDB {
public:
    CVerIndependentNimbraProDB();
    CVerIndependentNimbraProDB(const CVerIndependentNimbraProDB&) = delete;
    CVerIndependentNimbraProDB& operator=(const CVerIndependentNimbraProDB&) = delete;

    // ---- The reader interface, in slot order ----
    virtual ~CVerIndependentNimbraProDB();
    // The shared map of old filter field codes (3.0 to 6.0).
    virtual bool ConvertOldFieldCode(int32_t oldCode, int32_t* newId);
    virtual bool ReadDefectRecord(CDefect& issue, CVerIndependentNimbraProDB* driver,
                                  CNimbraDatabase* target) = 0;
    virtual bool ReadTaskRecord(CTask& task) = 0;
    virtual bool ReadUserRecord(CUser& user) = 0;
    // *skip = 1: the row is not saved.
    virtual bool ReadSystemConfigurationRecord(CSystem& configuration, int32_t* skip) = 0;
    virtual bool ReadFilterRecord(CDefectFilter& filter) = 0;
    virtual bool ReadFilterDisplayLines(CDefectFilter& /*filter*/) { return true; }
    virtual bool ReadUserSettingsRecord(CConversionUserDisplaySettings& settings) = 0;
    virtual bool ReadEmailTemplateRecord(CEmailTemplate& emailTemplate) = 0;
    virtual bool ReadUserGroupRecord(CConversionUserGroup& group) = 0;
    virtual bool ReadFieldItemRecord(CTblGeneric* popupTable, CFieldItemName& item) = 0;
    virtual bool ReadCustomFieldDefinitionsIntoList(CPre7CustomFieldDefinitionEditObjList& /*l*/) {
        return true;
    }
    virtual bool ReadDetailReportRecord(CDetailReport& report) = 0;
    virtual bool ReadDistribReportRecord(CDistribReport& report) = 0;
    virtual bool ReadListReportRecord(CListReport& report) = 0;
    virtual bool ReadTrendReportRecord(CTrendReport& report) = 0;
    virtual bool ReadReportCharts(CGraphingReport& /*report*/) { return true; }
    virtual bool ReadReportColumnFormats(CListReport& /*report*/) { return true; }
    virtual bool ReadFieldDefaultsIntoList(CPre7NBFieldDefaultList& /*list*/) { return true; }
    virtual bool ReadFieldRelationshipRecord(CRelationalFieldRecord& /*record*/) { return true; }
    virtual bool ReadSCCIProjectRecord(SCCIProjectPathRecord& /*record*/) { return true; }
    virtual bool ReadFieldDisplayNameRecord(CFieldDisplayName& /*name*/) { return true; }
    virtual bool ReadFieldRelationshipsIntoList(CRelationalFieldRecordList& /*list*/) {
        return true;
    }
    virtual bool ReadSCCIProjectsIntoList(SCCIProjectPathRecordList& /*list*/) { return true; }
    virtual bool ConvertReportSorting(CReportSorting& /*sorting*/) { return true; }
    virtual bool ReadListWindowSettings(int32_t userId,
                                        CConversionUserDisplaySettings& settings) = 0;
    virtual bool SetNewProjectOptionValues(CVerIndependentNimbraProDB* driver,
                                           CConversionNBDbOptions& options,
                                           CCbDbPre7TblNimbraDbOptions* oldOptions) = 0;
    virtual bool GetAttachmentArchiveFileName(CNBString& name) = 0;
    virtual bool IsAttachmentToBeSkipped() { return false; }
    virtual bool ReadDefectActionRules(CConversionDefectActionRules& /*rules*/,
                                       CCbDbPre7TblNimbraDbOptions* /*oldOptions*/) {
        return true;
    }
    virtual bool ReadFieldDisplayNamesIntoList(CFieldDisplayNameList& /*names*/) { return true; }
    virtual const char* GetVersionString() = 0;
    virtual bool ReadAutoAssignRulesManager(CAutoAssignRulesManager& /*manager*/) { return true; }
    // ownerUserId 0: the system rules.
    virtual bool ReadNotifyRulesManagerFor(CNotifyRulesManager& /*manager*/,
                                           int32_t /*ownerUserId*/) {
        return true;
    }
    virtual bool ReadAuditLogRecord(CAuditEvent& /*event*/) { return true; }
    virtual bool ReadHyperlinkRecord(CDefectHyperlink& /*link*/) { return true; }
    virtual bool ReadWorkflowDefinition(CDefectWorkflowEditObj& /*workflow*/) { return true; }
    virtual bool ReadFieldDefintionList(CNBFieldDefinitionListEditObj& /*definitions*/) {
        return true;
    }
    virtual bool AddNewFieldDefintionsToList(CNBFieldDefinitionListEditObj& /*definitions*/,
                                             CNimbraDatabase* /*target*/) {
        return true;
    }

    // ---- The driver (pro_db_reader.cpp) ----
    bool Initialize(const char* directory);
    bool OpenDatabaseTables();
    void CloseDatabaseTables();
    void UnitializeDatabaseTables();
    bool IsInitialized() const { return m_bInitialized; }
    int32_t GetGeneration() const { return m_nGeneration; }
    const CNBString& GetDirectory() const { return m_strDirectory; }
    // Not owned; null: no progress texts.
    void SetProgressSink(CProDbUpgradeProgress* sink) { m_pProgress = sink; }
    void SetStatusText(const char* text);

    bool GetNimbraDbOptions(CConversionNBDbOptions& options);
    // One new CUser per live row of the old user table.
    bool ReadAllUsersIntoList(CUserList& users);

    // Every conversion step in its order; the first failing step ends it.
    // resolvedUsers: the run's project users as resolved, or none.
    bool ConvertAll(CNimbraDatabase* target, CHVUserList* resolvedUsers, bool attachmentsInDatabase,
                    int32_t attachmentSizeLimit);
    // The attachment archive files of the old project into the new one's.
    bool ConvertAllFileAttachmentArchives(CNimbraDatabase* target);

    void LogUpgradeMessage(int32_t kind, const char* text, int32_t errorNumber = 0);
    void LogUpgradeMessageParts(int32_t kind, const char* text1, const char* text2,
                                int32_t errorNumber = 0);
    // An old code no table maps is stored as 0: one Warning per step and code.
    void WarnUnmappedCode(const char* step, int32_t code);

    // ---- Code maps (project_upgrade_codes.cpp) ----
    bool MapOldStateCode(int32_t oldStateCode, int32_t* stateId);
    bool GetDefaultStateID(int32_t position, int32_t* id);
    bool GetDefaultEventID(int32_t position, int32_t* id);
    bool ConvertPre7FieldID(int32_t oldId, int32_t* newId);
    // Code 7: the fixed-resolution pairs, 42: the resolution pairs; else 0.
    int32_t FindMappedFieldItem(int32_t code, int32_t oldItemId) const;

    // ---- The conversion steps (project_upgrade_*.cpp), in ConvertAll's order ----
    bool ConvertAllWorkflowInformation(CNimbraDatabase* target);
    bool ConvertAllProjectSettings(CNimbraDatabase* target, bool attachmentsInDatabase,
                                   int32_t attachmentSizeLimit);
    bool ConvertAllFieldItems(CNimbraDatabase* target, int32_t listCode, CTblGeneric* popupTable,
                              const char* name);
    bool ConvertAllFieldDefinitions(CNimbraDatabase* target);
    bool ConvertAllResolutionItems(CNimbraDatabase* target);
    bool ConvertAllFieldDefaults(CNimbraDatabase* target);
    bool ConvertAllUserGroups(CNimbraDatabase* target);
    bool ConvertAllSystemConfigurations(CNimbraDatabase* target);
    bool ConvertAllUsers(CNimbraDatabase* target, CHVUserList* resolvedUsers);
    bool ConvertAllEmailTemplates(CNimbraDatabase* target);
    bool ConvertAllDefects(CNimbraDatabase* target);
    bool ConvertAllTasks(CNimbraDatabase* target);
    bool ConvertAllFilters(CNimbraDatabase* target);
    bool ConvertAllDetailReports(CNimbraDatabase* target);
    bool ConvertAllDistribReports(CNimbraDatabase* target);
    bool ConvertAllListReports(CNimbraDatabase* target);
    bool ConvertAllTrendReports(CNimbraDatabase* target);
    bool ConvertAllUserSettings(CNimbraDatabase* target);
    bool ConvertAllAutoAssignments(CNimbraDatabase* target);
    bool ConvertAllFieldRelationships(CNimbraDatabase* target);
    bool ConvertAllSCCIProjects(CNimbraDatabase* target);
    bool ConvertAllFieldLabels(CNimbraDatabase* target);
    bool ConvertAllAuditLogs(CNimbraDatabase* target);
    bool ConvertAllHyperLinks(CNimbraDatabase* target);

    // ---- Record conversions ----
    void SetNewGroupSecurityItems(CConversionUserGroup& group);
    bool ConvertUserDisplaySettings(CConversionUserDisplaySettings& settings);
    bool ConvertNotificationRules(int32_t ownerUserId, CConversionUserDisplaySettings& settings,
                                  CNotifyRulesManager& manager);
    bool ConvertAutoAssignmentRules(CConversionDefectActionRules& rules,
                                    CAutoAssignRulesManager& manager, bool* workflowChanged);
    std::unique_ptr<CAutoAssignRule> ConvertAutoAssignRule(CConversionAssignRule& rule);
    bool ConvertCustomFieldDefinitions(CNBFieldDefinitionList& definitions,
                                       CPre7CustomFieldDefinitionEditObjList& oldList);
    bool ConvertFieldDefaults(CNBFieldDefinitionList& definitions,
                              CPre7NBFieldDefaultList& defaults);
    bool ConvertEmailTemplate(CEmailTemplate& emailTemplate);
    bool ConvertEmailTemplateMacros(CEmailTemplate& emailTemplate);
    bool ReadAllUserGroupIds(LArray& ids);
    bool ConvertDistribReportAction(CDistribReport& report);
    bool ConvertListReport(CListReport& report);
    bool ConvertTrendReport(CTrendReport& report);
    bool ConvertFieldRelationshipRecord(CRelationalFieldRecord* record);

    // The target workflow copy and the driver's copy of the new project's
    // field definitions.
    CDefectWorkflowEditObj& GetTargetWorkflow() { return *m_pWorkflow; }
    bool IsWorkflowLoaded() const { return m_bWorkflowLoaded; }
    void SetWorkflowLoaded(bool loaded) { m_bWorkflowLoaded = loaded; }
    CNBFieldDefinitionList& GetTargetFieldDefinitions() { return *m_pFieldDefinitions; }
    CCbDbPre7TblNimbraDbOptions* GetOldOptionsTable() { return m_pOptions.get(); }

protected:
    // The reader's constructor sets these; the tables are the reader's.
    int32_t m_nGeneration = 0;

    CTblGeneric* m_pTblEmailTemplates = nullptr;
    CTblGeneric* m_pTblDefects = nullptr;
    CTblGeneric* m_pTblReportedBy = nullptr;
    CTblGeneric* m_pTblCustomValues = nullptr;
    CTblGeneric* m_pTblType = nullptr;
    CTblGeneric* m_pTblResolution = nullptr;
    CTblGeneric* m_pTblPriority = nullptr;
    CTblGeneric* m_pTblSeverity = nullptr;
    CTblGeneric* m_pTblProduct = nullptr;
    CTblGeneric* m_pTblDisposition = nullptr;
    CTblGeneric* m_pTblReproduced = nullptr;
    CTblGeneric* m_pTblComponent = nullptr;
    CTblGeneric* m_pTblCustomFieldItems = nullptr;
    CTblGeneric* m_pTblAttachments = nullptr;
    CTblGeneric* m_pTblFilters = nullptr;
    CTblGeneric* m_pTblListWinAttributes = nullptr;
    CTblGeneric* m_pTblListWinColAttributes = nullptr;
    CTblGeneric* m_pTblReportIds = nullptr;
    CTblGeneric* m_pTblDetailReports = nullptr;
    CTblGeneric* m_pTblDistribReports = nullptr;
    CTblGeneric* m_pTblListReports = nullptr;
    CTblGeneric* m_pTblTrendReports = nullptr;
    CTblGeneric* m_pTblTestConfigs = nullptr;
    CTblGeneric* m_pTblTasks = nullptr;
    CTblGeneric* m_pTblUsers = nullptr;
    CTblGeneric* m_pTblUserSettings = nullptr;
    CTblGeneric* m_pTblUserGroups = nullptr;
    // 2.0 to 5.0
    CTblGeneric* m_pTblCustomFieldDefs = nullptr;
    CTblGeneric* m_pTblAssignEvents = nullptr;
    CTblGeneric* m_pTblReopenEvents = nullptr;
    CTblGeneric* m_pTblCommentEvents = nullptr;
    CTblGeneric* m_pTblReleaseNoteEvents = nullptr;
    CTblGeneric* m_pTblReleaseTestEvents = nullptr;
    CTblGeneric* m_pTblEstimatedEvents = nullptr;
    CTblGeneric* m_pTblFixedEvents = nullptr;
    CTblGeneric* m_pTblVerifyEvents = nullptr;
    CTblGeneric* m_pTblClosedEvents = nullptr;
    // Later generations
    CTblGeneric* m_pTblVersion = nullptr;
    CTblGeneric* m_pTblFixedResolution = nullptr;
    CTblGeneric* m_pTblDefectLog = nullptr;
    CTblGeneric* m_pTblFieldDefaults = nullptr;
    CTblGeneric* m_pTblFilterDisplay = nullptr;
    CTblGeneric* m_pTblFieldRelationships = nullptr;
    CTblGeneric* m_pTblSCCFiles = nullptr;
    CTblGeneric* m_pTblSCCProjects = nullptr;
    CTblGeneric* m_pTblFieldDisplayNames = nullptr;
    CTblGeneric* m_pTblReportCharts = nullptr;
    CTblGeneric* m_pTblReportFormats = nullptr;
    CTblGeneric* m_pTblAutoAssign = nullptr;
    CTblGeneric* m_pTblAutoAssignRules = nullptr;
    CTblGeneric* m_pTblAuditLog = nullptr;
    CTblGeneric* m_pTblCustomEventFields = nullptr;
    CTblGeneric* m_pTblDefectEvents = nullptr;
    CTblGeneric* m_pTblEventDefinitions = nullptr;
    CTblGeneric* m_pTblFieldDefinitions = nullptr;
    CTblGeneric* m_pTblHyperlinks = nullptr;
    CTblGeneric* m_pTblNotifyRules = nullptr;
    CTblGeneric* m_pTblRuleActions = nullptr;
    CTblGeneric* m_pTblSpellCheck = nullptr;
    CTblGeneric* m_pTblStates = nullptr;
    CTblGeneric* m_pTblTransitions = nullptr;

    // The slots of the tables every generation has, in the driver's open
    // order from the reported-by entries on (templates and issues come
    // first), and of the further ones.
    std::vector<CTblGeneric**> RequiredTableSlots();
    std::vector<CTblGeneric**> OptionalTableSlots();

private:
    bool ReadOldUserGroup(CConversionUserGroup& group);
    bool OpenOptionalTable(CTblGeneric** slot, const char* fileName);
    void DropTable(CTblGeneric** slot);
    void LogOpenFailure(CTblGeneric& table);
    bool ReadTargetWorkflow(CNimbraDatabase* target);
    bool RereadTargetFieldDefinitions(CNimbraDatabase* target);
    bool ConvertResolutionPopup(CNimbraDatabase* target, int32_t oldFieldId,
                                CTblGeneric* popupTable, const char* name,
                                std::vector<CFieldItemMapItem>& pairs);

    std::unique_ptr<COldTableDirectory> m_pTableDirectory;
    std::unique_ptr<CCbDbConnection> m_pConnection;
    CCurrentDBConnectionMgr m_connMgr;
    CNBString m_strDirectory;
    std::unique_ptr<CCbDbTblOwnershipLock> m_pOwnerLock;
    std::unique_ptr<CCbDbPre7TblNimbraDbOptions> m_pOptions;
    std::unique_ptr<CNBFieldDefinitionList> m_pFieldDefinitions;
    std::vector<CFieldItemMapItem> m_fixedResolutionItems;
    std::vector<CFieldItemMapItem> m_resolutionItems;
    std::unique_ptr<CDefectWorkflowEditObj> m_pWorkflow;
    bool m_bWorkflowLoaded = false;
    bool m_bInitialized = false;
    CProDbUpgradeProgress* m_pProgress = nullptr;
    std::set<std::pair<std::string, int32_t>> m_unmappedWarned;
};
