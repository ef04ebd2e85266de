#pragma once
// CNimbraDatabase: the issue tracker's project database, one per loaded
// project, owned and used only by its project cache under the cache's lock.
// It adds the managers of the tracker's own tables to those of the base,
// creates their table objects for the project's storage, checks the
// project's folders when it initialises, archives the audit trail and
// removes a project's rows from an RDBMS. The record operations of each
// topic live in their own source files.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "serverbase/database/halvorn_database.h"
#include "serverbase/tables/db_options_tables.h"
#include "serverbase/tables/issue_id_range.h"
#include "serverbase/tables/user_tables.h"
#include "serverbase/tables/workflow_tables.h"

class CAuditEvent;
class CAutoAssignRule;
class CAutoAssignRulesManager;
class CCustomValueList;
class CDBConnectionSmartPtr;
class CDefect;
class CDefectHyperlink;
class CDefectHyperlinkList;
class CDefectList;
class CFieldDisplayName;
class CFieldItemNameEditObj;
class CFileAttachment;
class CFileAttachmentConverter;
class CFileAttachmentList;
class CFilterRule;
class CHVBaseDateTime;
class CHVDateTime;
class CHVEvent;
class CHVLookup;
class CLink;
class CLinkBehaviorList;
class CLinkBehaviorSet;
class CLinkDefinitionList;
class CLinkList;
class CLinkManager;
class CMergeList;
class CNBDropdownData;
class CNBSccSpecificDbOptions;
class CNBStringList;
class CNotifyRulesManager;
class CRenumberList;
class CReportedByRecord;
class CSystem;
class CSystemList;
class CTask;
class CTaskList;
class CUser;
class CUserDisplaySettings;
class CUserGroup;
class CUserGroupList;
class CUserLexiconInfo;
class CUserList;
class CWorkflow;
class CWorkflowEditObj;
class SCCIProjectPathRecordList;

class CNimbraDatabase : public CHalvornDatabase {
public:
    CNimbraDatabase();
    // The managers go in the reverse order of construction, each with its
    // table object.
    ~CNimbraDatabase() override;

    bool Initialize(int16_t connectionType, int32_t rdbmsConnectionId,
                    const char* databaseDirectory, int32_t* lockStatus, bool flushAfterWrite,
                    const char* projectUUID, uint8_t conversionMode) override;
    // The events' custom values (CSTDEVTVAL), whatever the record type.
    CCustomFieldValueTblMgr* GetCustomFieldValueTblMgr(int32_t recordType) override;
    bool DestroyRDBMSRecordsForProject(const char* projectUUID) override;
    bool SetProjectRecordAsUnused(const char* projectUUID) override;
    void CreateNativeTableObjects(uint8_t conversionMode) override;
    void CreateRDBMSTableObjects(uint8_t conversionMode) override;
    // Project option 57; no connection or transaction of its own.
    bool SetCustomFieldsOnMainWindowCount(int16_t count) override;

    // Project option 34, in a transaction of its own.
    bool UpdateNextSequenceNumber(int32_t number);
    // Moves a native audit trail into the Archive folder and starts an empty
    // one; an RDBMS project answers true at once. The caller holds the
    // cache's write lock.
    bool ArchiveAuditLog();
    bool CreateDbTableWithLogging(CTblMgr* manager);
    void DestroyRDBMSRecordsForConversion();
    // Collects every ATTACHMT row's archive name, then deletes all rows.
    bool CollectAttachmentArchiveNames(CNBStringList& names);
    // Each named archive file goes when no row names it (a failed count keeps
    // it), over a connection of its own; the caller holds the cache's write
    // lock. False when any could not be decided.
    bool DeleteUnusedArchiveFiles(const CNBStringList& archiveNames);
    bool DeleteUserSpellCheckRecord(int32_t recordId, bool* found = nullptr);

    // Attachment records and archives. The first five run inside an issue
    // operation's transaction and take no connection of their own.
    bool SaveReportedByAttachments(CReportedByRecord* report, int32_t reportId,
                                   CFileAttachmentConverter* converter, int32_t sizeLimit);
    bool SaveEventAttachments(CHVEvent* event, int32_t eventId, CFileAttachmentConverter* converter,
                              int32_t sizeLimit);
    bool ReadFileAttachments(CFileAttachmentList* list, int32_t ownerId, int32_t ownerKind);
    bool DeleteFileAttachmentsForOwner(int32_t ownerId, int32_t ownerKind,
                                       CFileAttachmentConverter* converter);
    bool DeleteFileAttachmentRecord(int32_t recordId);
    bool SetFileAttachmentSettingToNotInDB(int32_t recordId);
    bool GetFileAttachmentTempFileFromDatabase(const char* archiveName, CNBString& path);
    int32_t ConvertFileAttachmentArchiveToDatabase(int32_t recordId, bool deleteArchiveFile);
    int32_t StoreFileAttachmentArchiveData(int32_t recordId, const uint8_t* bytes, int32_t length,
                                           bool storeInDatabase);
    static bool IsConversionResultOK(int32_t code);
    // Whether a new attachment is small enough to be kept in the database.
    static bool IsWithinAttachmentSizeLimit(uint32_t fileSize, int32_t limitMegabytes);
    bool ConvertFileAttachmentOnUpgrade(int32_t recordId, const uint8_t* bytes, int32_t length);
    bool ConvertFileAttachmentArchivesFrom(CNimbraDatabase& source);
    bool ConvertFileAttachmentsOnStartup();

    // Issue hyperlinks and audit entries.
    bool SaveDefectHyperlink(CDefectHyperlink* link);
    // key receives the link's whole token; the row keeps only its tail.
    bool AddHyperlinkRecord(CDefectHyperlink* link, int32_t projectId, CNBString& key);
    bool SaveDefectHyperlinks(CDefectHyperlinkList* links);
    bool ReadDefectHyperlinks(CDefectHyperlinkList* links);
    bool DeleteHyperlinkRecord(int32_t recordId);
    // recordId is -1 unless the entry was stored.
    bool SaveAuditLogEvent(CAuditEvent* event, int32_t& recordId);

    // Conversion reads of rows the record operations leave out, and the
    // RPIDS write (nimbra_conversion_rows.cpp).
    // Every live audit-log entry in table order; visit answers false to
    // stop, and so does this then.
    bool ReadEachAuditLogEvent(const std::function<bool(CAuditEvent&)>& visit);
    // A project option's text as its row holds it: sealed, or clear in a
    // native project written before options were sealed; false without the
    // row.
    bool ReadStoredProjectOption(int32_t number, CNBString& stored);
    // The RPIDS rows, each its id and stored kind, in table order.
    bool ReadReportIdRows(std::vector<std::pair<int32_t, int16_t>>& rows);
    // One RPIDS row under its id, for a database in conversion mode.
    bool SaveReportIdRow(int32_t recordId, int16_t kind);

    // Issues with their events, custom values, reported-by records, source
    // files and history; renumbering and merging stored issues.
    int32_t SaveDefectRecord(CDefect* issue, bool assignNumber, CFileAttachmentConverter* converter,
                             int32_t sizeLimit);
    bool DeleteDefectRecord(int32_t recordId, CFileAttachmentConverter* converter);
    bool ReadAllDefectsIntoDefectList(CDefectList* list, const CWorkflow* workflow);
    // The issues whose record ids lie in the range, each with everything
    // that hangs off it, into the empty list sorted by record id; a whole
    // project read in batches takes its ids from ReadDefectRecordIds.
    bool ReadDefectsInIdRange(CDefectList* list, const CWorkflow* workflow,
                              const CIssueIdRange& range);
    // Every live issue's record id, ascending.
    bool ReadDefectRecordIds(std::vector<int32_t>& ids);
    bool DeleteDefectHistoryRecordByDefectID(int32_t recordId,
                                             const CHVBaseDateTime* day = nullptr);
    bool DeleteAllDefectHistory(const CHVBaseDateTime* day = nullptr);
    bool SaveDefectEvents(CDefect* issue, int32_t recordId, CFileAttachmentConverter* converter,
                          int32_t sizeLimit);
    bool SaveDefectCustomValues(CDefect* issue, int32_t recordId);
    bool SaveEventCustomValues(CHVEvent* event, int32_t recordId);
    bool SaveReportedByRecords(CDefect* issue, int32_t recordId,
                               CFileAttachmentConverter* converter, int32_t sizeLimit);
    bool SaveSCCFiles(CDefect* issue, int32_t recordId);
    bool SaveDefectHistory(CDefect* issue, int32_t recordId);
    // The end of a save: what waits is sent, and a deferred write that
    // failed is logged with its record's sentence. True when everything was
    // written and reached the database.
    bool SendDefectWrites(bool written);
    // Native reads: one issue's children by seeks, or every issue's with
    // one walk of each child table; then what an issue derives from them.
    bool ReadChildrenOfDefect(CDefect* issue);
    bool ReadNativeChildrenOfAll(CDefectList& list);
    void FinishReadDefect(CDefect& issue, const CWorkflow* workflow);
    void LogDeferredAttachmentFailure();
    bool ReadDefectEvents(CDefect* issue);
    bool ReadReportedByRecords(CDefect* issue);
    bool ReadDefectCustomValues(CDefect* issue);
    bool ReadEventCustomValues(CHVEvent* event);
    bool ReadSCCFiles(CDefect* issue);
    bool ReadDefectHistory(CDefect* issue);
    bool DeleteDefectEvents(int32_t recordId, CFileAttachmentConverter* converter);
    bool DeleteReportedByRecords(int32_t recordId, CFileAttachmentConverter* converter);
    bool DeleteReportedByRecord(int32_t recordId, CFileAttachmentConverter* converter);
    bool DeleteSCCFiles(int32_t recordId);
    bool DeleteSCCFileRecord(int32_t recordId);
    bool DeleteDefectCustomValues(int32_t recordId);
    bool DeleteEventCustomValues(int32_t recordId);
    bool RenumberDefectRecord(CRenumberList* list, int32_t userId, const CHVLookup* lookup,
                              bool writeHistory, bool hadNumbers);
    bool MergeDefectRecords(CDefect* target, CMergeList* mergeList,
                            CFileAttachmentConverter* converter);

    // Users, groups, test configurations and tasks
    int32_t SaveUserRecord(CUser* user, bool saveListWindowSettings);
    bool SetUserLastLogoutDate(int32_t userId, const CHVDateTime& when);
    bool SaveUserSettingRecord(CUserDisplaySettings* settings);
    // Replaces every list window of the user with the settings' ones.
    bool SaveUserListWindowSettings(CUserDisplaySettings* settings, int32_t userId);
    bool WriteUserSpellChkOptions(CUserLexiconInfo* info, int32_t userId);
    bool ReadAllUsersIntoUserList(CUserList* list, CNBDropdownData* dropdown = nullptr);
    bool DeleteUserRecord(int32_t userId);
    int32_t SaveUserGroupRecord(CUserGroup* group);
    bool ReadAllUserGroupsIntoUserGroupList(CUserGroupList* list);
    bool DeleteUserGroupRecord(int32_t groupId);
    int32_t SaveTestConfigRecord(CSystem* system);
    bool ReadAllSystemsIntoSystemList(CSystemList* list);
    bool DeleteTestConfigRecord(int32_t recordId);
    int32_t SaveTaskRecord(CTask* task);
    bool ReadAllTasksIntoTaskList(CTaskList* list);
    bool DeleteTaskRecord(int32_t recordId);
    // Options, field items, display names, source control and links
    bool SaveFieldItemList(CFieldItemNameList* items,
                           CRelationalFieldRecordList* relationships) override;
    bool SaveFieldItemNameRecord(CFieldItemName* item, int32_t fieldCode) override;
    bool SaveFieldDisplayNameRecord(CFieldDisplayNameList* labelsBefore,
                                    CFieldDisplayNameList* labels) override;
    // After the base's step, the events' values of the field.
    bool SaveCustomFieldItems(int32_t recordType, CNBFieldDefinition* definition,
                              int32_t removedItemId, int32_t replacementId) override;
    bool SaveNBDbOptions(CNBDbOptions* options);
    bool ReadNBDbOptions(CNBDbOptions* options);
    // The project's own spell-check row; inside the caller's transaction.
    bool WriteNBDbOptionsSpellChk(CNBDbOptions* options);
    bool ReadNBDbOptionsSpellChk(CNBDbOptions* options);
    bool ApplyFieldDisplayNameChangeToFieldDef(CFieldDisplayNameList* labelsBefore,
                                               CFieldDisplayName* label);
    bool ReadSCCIProjectPathsIntoList(SCCIProjectPathRecordList* list);
    bool SaveSCCIProjectPathList(SCCIProjectPathRecordList* list);
    // paths or project may be null: the part not given stays as stored.
    bool SaveSCCIConfigurationInfo(SCCIProjectPathRecordList* paths,
                                   CNBSccSpecificDbOptions* project,
                                   CUserDisplaySettings* userSettings);
    bool SaveLinkDefinitionList(CLinkDefinitionList* list);
    // These two run in the caller's transaction and make no checks.
    bool SaveLinkBehaviorSet(CLinkBehaviorSet* set);
    bool SaveLinkBehaviorList(CLinkBehaviorList& list);
    bool ReadAllLinkDefinitionsIntoList(CLinkDefinitionList* list);
    bool ReadLinkBehaviorsIntoBehaviorSet(CLinkBehaviorSet* set, int32_t definitionId);
    // Leaves the links that use the definition.
    bool DeleteLinkDefinitionRecord(int32_t definitionId);
    // The link's id, or -1.
    int32_t SaveLinkRecord(CLink* link);
    bool DeleteLinkRecord(int32_t linkId);
    // A link whose history or items cannot be read is left out with a warning.
    bool ReadLinkManager(CLinkManager* manager);
    bool ReadLinkHistory(CLink* link, int32_t linkId);
    bool ReadLinkItems(CLink* link, int32_t linkId);
    // Stops at the first link that could not be saved.
    bool SaveLinkList(CLinkList* links);
    // Workflow and rules. Deleting a state, event, template or filter clears
    // what refers to it. SaveWorkflowDefinition, ReadWorkflowDefinition, the
    // SaveSystem... and Read...Manager operations and DeleteFilterRecord
    // take a connection of their own; the others work inside the caller's.
    // With stored (the workflow as the tables hold it now), a state, event
    // or transition whose row would be written unchanged is left alone;
    // rowsWritten gets the rows of those three tables written or deleted.
    bool SaveWorkflowDefinition(CWorkflowEditObj* workflow, bool* customFieldsChanged,
                                CWorkflow* stored = nullptr, int32_t* rowsWritten = nullptr);
    bool ReadWorkflowDefinition(CWorkflow* workflow);
    // The steps of the save, in its transaction: each list in order; a
    // deleted event's references become -1 or leave their lists.
    struct SWorkflowRows {
        CWorkflow* stored = nullptr;
        int32_t written = 0;
    };
    bool SaveStateDefinitions(CWorkflowEditObj& workflow, SWorkflowRows& rows);
    bool SaveEventDefinitions(CWorkflowEditObj& workflow, bool& customFieldsChanged,
                              SWorkflowRows& rows);
    bool SaveTransitionDefinitions(CWorkflowEditObj& workflow, SWorkflowRows& rows);
    bool ClearEventReferences(int32_t eventId);
    virtual bool DeleteStateDefinition(int32_t stateId);
    bool SaveNotifyRulesManager(CNotifyRulesManager* manager);
    bool SaveSystemNotifyRulesManager(CNotifyRulesManager* manager);
    bool ReadNotifyRulesManagerFor(CNotifyRulesManager* manager, int32_t ownerId);
    bool SaveSystemAutoAssignRulesManager(CAutoAssignRulesManager* manager);
    bool SaveAutoAssignRule(CAutoAssignRule* rule);
    bool ReadAutoAssignRulesManager(CAutoAssignRulesManager* manager);
    // Each action gets the owner kind ('ntfy' or 'aass') and the rule's id.
    bool SaveRuleActions(CFilterRule* rule, int32_t ownerKind, int32_t ruleId);
    bool ReadRuleActionsFor(CFilterRule* rule, int32_t ownerKind, int32_t ruleId);
    // The stored actions of the rule of that kind, whether loaded or not.
    bool DeleteRuleActionRows(int32_t ownerKind, int32_t ruleId);
    // A deleted user leaves every listed-users action, each occurrence of
    // it; failures are logged under the caller's first part.
    bool RemoveUserFromRuleActions(int32_t userId, const char* firstPart);
    bool DeleteEmailTemplate(int32_t templateId) override;
    bool DeleteFilterRecord(int32_t filterId) override;
    // The issue table's next issue number, which the project cache mirrors
    // in its options.
    int32_t GetNextDefectNumber() { return m_DefectTblMgr.GetNextDefectNum(); }
    bool SetNextDefectNumber(int32_t number, bool scanTable) {
        return m_DefectTblMgr.SetNextDefectNum(number, scanTable);
    }

private:
    bool WriteProjectSpellChk(CNBDbOptions& options, std::string& error);
    // The table of a built-in pop-up field's items; null for another code.
    CFieldItemTblMgr* GetFieldItemTable(int32_t fieldCode);
    bool SaveOneFieldItem(CFieldItemTblMgr& table, int32_t fieldCode, CFieldItemName* item,
                          CRelationalFieldRecordList* relationships);
    bool ApplyRemovedItem(const CFieldItemNameList& items, int32_t fieldCode,
                          const CFieldItemNameEditObj& removed);
    // Every issue column of the field holding the old id, then the default.
    bool ReassignFieldItem(int32_t fieldCode, int32_t oldId, int32_t newId);
    // Exact matches only.
    bool RenameVersionInIssues(const char* oldText, const char* newText);
    bool ReplaceSCCIProjectPaths(SCCIProjectPathRecordList& list);
    bool SaveLinkItems(CLink& link);
    bool SaveLinkHistory(CLink& link);
    bool DeleteRowsOfLink(CTblMgr& table, int32_t linkId);

protected:
    // The attachment, Fenlark incoming and outgoing folders must exist, in
    // that order; an empty database directory skips the checks.
    bool CheckProjectFolders() const;
    // The seams of the audit archive: its clock (UTC) and its file steps.
    virtual void GetArchiveTime(CHVDateTime& now);
    virtual bool CopyArchiveFile(const char* source, const char* destination);
    virtual bool DeleteArchiveFile(const char* path);

    // Attachment archives: the pending conversion of the project options
    // (cleared only when it succeeded); the RDBMS attachment table an
    // operation with a table of its own makes.
    bool RunPendingAttachmentConversion();
    virtual std::unique_ptr<CTblGeneric> MakeRDBMSFileAttachmentTable();

    CDefectTblMgr m_DefectTblMgr;
    CDefectLogTblMgr m_DefectLogTblMgr;
    CReportedByTblMgr m_ReportedByTblMgr;
    CSCCFileTblMgr m_SCCFileTblMgr;
    CSCCIProjectsTblMgr m_SCCIProjectsTblMgr;
    CTestConfigTblMgr m_TestConfigTblMgr;
    CTaskTblMgr m_TaskTblMgr;
    CUserTblMgr m_UserTblMgr;
    CUserGroupTblMgr m_UserGroupTblMgr;
    CDefectEventTblMgr m_DefectEventTblMgr;
    CHyperlinkTblMgr m_HyperlinkTblMgr;
    CNimbraDbOptionsTblMgr m_DbOptionsTblMgr;
    CCustomFieldValueTblMgr m_CustomEventValueTblMgr;
    CNotifyRulesTblMgr m_NotifyRulesTblMgr;
    CAutoAssignRulesTblMgr m_AutoAssignRulesTblMgr;
    CRuleActionsTblMgr m_RuleActionsTblMgr;
    CTblMgr m_StateTblMgr;
    CTblMgr m_EventTblMgr;
    CTblMgr m_TransitionTblMgr;
    CTblMgr m_UserSettingsTblMgr;
    CTblMgr m_AuditLogTblMgr;
    CTblMgr m_SpellChkTblMgr;
    CTblMgr m_LinkDefinitionTblMgr;
    CLinkWorkflowTblMgr m_LinkWorkflowTblMgr;
    CTblMgr m_LinksTblMgr;
    CTblMgr m_LinkItemTblMgr;
    CTblMgr m_LinkHistoryTblMgr;

private:
    // The tables a project's removal empties, in their order.
    std::vector<CTblMgr*> GetProjectTablesToEmpty();
    bool EmptyProjectTables(CNBStringList& archiveNames, bool stopAtFailure);
    // The frame of the two destroy operations, with their own reasons.
    static SOperationFrame DestroyFrame(const char* name);
    bool DeleteProjectRow(const char* projectUUID);
    void LogDestroyFailure(CTblMgr& manager, const char* tableName);
    bool RestoreAuditFile(const std::string& archived, const std::string& target, int32_t kind,
                          const char* failure);
    bool ReopenAuditLog();

    // Attachment and hyperlink helpers.
    bool SaveOwnerAttachments(const CFileAttachmentList& list, int32_t ownerId, int32_t ownerKind,
                              CFileAttachmentConverter* converter, int32_t sizeLimit,
                              const std::function<void(int32_t)>& removeAt);
    // The archive's path in the attachment folder; false (logged) for a name
    // that could leave it.
    bool BuildArchiveFilePath(const char* directory, const CNBString& name, CNBString& path) const;
    // The walk over the source's rows; false ends the conversion.
    bool CopyArchivesFrom(CNimbraDatabase& source, bool storeInDatabase);
    // On a new RDBMS attachment table and a connection of its own, outside
    // the database's transaction; failure is the answer of every failure.
    int32_t RunOnOwnAttachmentTable(
        const char* firstPart, const char* place, int32_t failure,
        const std::function<int32_t(CFileAttachmentTblMgr&, CTblGeneric&)>& work);
    static constexpr const char* kNoPoolConnectionReason =
        "unable to get a connection from the connection pool.";
    static constexpr const char* kNotInitializedReason = "CNimbraDatabase is not initialized.";
    // The frame with these reasons, the transaction optional.
    bool RunRecordOperation(const char* firstPart, const char* place, bool transaction,
                            const std::function<bool()>& work);
    // The first part and the manager's last error text, which this clears.
    void LogLastTableError(const char* firstPart, CTblMgr& manager);

    // Issue storage: deletes each live row of the parent, and with each what hangs on it.
    bool DeleteRowsOfParent(CTblMgr& manager, int32_t parentId,
                            const std::function<bool(int32_t)>& dependents);
    bool SaveCustomValueList(CCustomValueList& values, CTblMgr& manager, int32_t parentId,
                             const char* firstPart);
    bool ReadNativeDefects(CDefectList* list, const CWorkflow* workflow,
                           const CIssueIdRange& range);
    bool ReadRDBMSDefects(CDefectList* list, const CWorkflow* workflow, const CIssueIdRange& range);
};
