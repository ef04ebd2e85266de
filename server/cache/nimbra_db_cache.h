#pragma once
// CNimbraDbCache: the in-memory copy of one loaded issue project. It owns the
// project's CNimbraDatabase and every list a session reads without going to
// the database: issues, filters, test configurations, users and customers,
// security groups, tasks, the eight drop-down value tables, options, rules,
// hyperlinks, workflow, link definitions and links. The lock, record locks,
// notifications and the base lists are its bases'.
//
// Every list mirrors the project database: a change is written to the
// database first and to the cached list second, under the cache write lock.
// Readers hold a cache read lock (CHVDbCacheLock) while they use a list.
//
//     CNimbraDbCache cache;
//     int32_t lockStatus = 0;
//     if (cache.Initialize(id, "/srv/NBDbs/P/", false, &lockStatus, 1, -1, uuid)) {
//         CHVDbCacheLock lock(&cache);
//         if (lock.ReadLock()) { ... cache.GetDefectList() ... }
//     }
//     cache.Uninitialize();

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "common/time/date_time.h"
#include "model/reports/data/report_project.h"
#include "server/cache/halvorn_db_cache.h"
#include "serverbase/database/nimbra_database.h"

class CActionOnDefList;
class CAutoAssignRulesManager;
class CDefect;
class CDefectFilterList;
class CDefectHyperlink;
class CEmailNotificationList;
class CEmailTemplate;
class CNBMailMessage;
class CNBMailMessageList;
class CNBStringList;
class CNotifyRule;
class CRecordForm;
class CUser;
class CUserBase;
class CDefectHyperlinkList;
class CDefectList;
class CDefectWorkflow;
class CFieldItemNameList;
class CHVUserList;
class CLinkDefinitionList;
class CLinkManager;
class CNBDbOptions;
class CNBLookup;
class CNotifyRulesManager;
class CSystemList;
class CTaskList;
class CUserGroupList;
class CUserList;
class SCCIProjectPathRecordList;

class CNimbraDbCache : public CHalvornDbCache, public CNBReportProject {
public:
    // The eight drop-down value tables in member order; each has the table
    // code it is asked for by and the item kind its list carries.
    enum DropdownTable : int32_t {
        kDropdownType = 0,
        kDropdownPriority,
        kDropdownSeverity,
        kDropdownProduct,
        kDropdownStatus,  // asked for as 'usta', item kind 'stat'
        kDropdownReproducibility,
        kDropdownComponent,
        kDropdownVersion,
        kDropdownCount
    };

    CNimbraDbCache();
    ~CNimbraDbCache() override;

    // ---- virtual slots in their order

    // lockStatus receives the owner lock's failure code; projectType 1
    // native, 2 RDBMS. A damaged native project is recovered from its log
    // and opened once more, compacted.
    bool Initialize(int32_t projectId, const char* directory, bool compact, int32_t* lockStatus,
                    int16_t projectType, int32_t rdbmsConnectionId,
                    const char* projectUUID) override;
    // Both wait for the attachment converter first. Uninitialize answers
    // false, the tables left open, when the converter does not stop in its
    // bound: the cache must then not be destroyed.
    bool Uninitialize() override;
    bool DestroyRDBMSRecordsForProject(const char* projectUUID, int32_t rdbmsConnectionId) override;
    int32_t GetMaxStandardFieldCode() const override { return 300; }
    // The display names with ids 26001 to 26029. The caller holds the lock.
    void BuildFieldDisplayNameList(CFieldDisplayNameList& list) override;
    // Labels of standard fields rename the issue field definitions too.
    int32_t SaveFieldDisplayNameRecord(CFieldDisplayNameList* currentLabels,
                                       CFieldDisplayNameList* changed, int32_t sessionId) override;
    CHalvornDatabase* GetDatabase() override { return &m_database; }
    int32_t GetDatabaseStatus() override;
    // The issue list for 'dfct'; null for every other type.
    CItemToZazizList* GetCachedListForRecordType(int32_t recordType) override;
    void SetDbOptionsStamp(int16_t stamp, CChangeNotificationList& notifications) override;
    void SetCachedCustomFieldsOnMainWindow(int16_t count,
                                           CChangeNotificationList& notifications) override;
    void UpdateEmailTemplateReferences(const CAdvDynamicArray& removedIds) override;
    void LookupUserNameByID(int32_t userId, CNBString& nameOut) override;
    bool LoadProjectDataIntoCache() override;
    bool IsValidRecordLockType(int32_t& type, int32_t& recordId) override {
        return NormalizeStandardRecordLockType(type, recordId);
    }
    void GetFieldItemListForType(CFieldItemNameList*& listOut, int32_t tableCode) override;
    bool SaveSingleNewFieldItem(int32_t tableCode) override;
    bool IsFieldItemUsedByDefects(int32_t tableCode, int32_t itemId) override;
    bool IsVersionUsedByDefects(const char* versionText,
                                const CNBFieldDefinitionList* customFields) override;
    void ReplaceFieldItemInDefects(int32_t tableCode, int32_t oldId, int32_t newId,
                                   CChangeNotificationList& notifications) override;
    // A copy loaded before a value was deleted with a replacement takes the
    // replacement when it is saved, as the stored issues did.
    void ApplyValueReplacements(CDefect& issue) const;
    void ReplaceDropdownValueInDefects(int32_t recordType, int32_t fieldCode, int32_t oldValue,
                                       int32_t newValue,
                                       CChangeNotificationList& notifications) override;
    void ReplaceVersionFieldItem(const char* oldText, const char* newText,
                                 CChangeNotificationList& notifications) override;

    // ---- the report view; the caller holds the cache's read lock
    CDefectList& GetDefectList() override { return *m_pDefects; }
    CUserList& GetUserList() override { return *m_pUsers; }
    CUserGroupList& GetUserGroupList() override { return *m_pUserGroups; }
    CSystemList& GetSystemList() override { return *m_pSystems; }
    CDefectFilterList& GetFilterList() override { return *m_pFilters; }
    const CNBDbOptions& GetDbOptions() override { return *m_pOptions; }
    // sessionValue is the record id of the security group whose rights the
    // reader has; 0 or less takes the reading user's group.
    std::unique_ptr<CNBReportRecordWriter> CreateReportRecordWriter(
        CNBFile* file, CItemToZazizList* items, const CUser* user,
        CFieldSecurityList* fieldSecurity, int32_t sessionValue) override;
    CNBLookup& GetLookup() override { return *m_pLookup; }
    CReportList& GetReportList() override { return GetReports(); }
    CTaskList& GetTaskList() override { return *m_pTasks; }
    const CLinkManager* GetLinkManager() override { return m_pLinkManager.get(); }

    // ---- the cached lists and values; read under a cache read lock,
    // changed under its write lock
    CNimbraDatabase& GetNimbraDatabase() { return m_database; }
    CNBDbOptions& GetProjectOptions() { return *m_pOptions; }
    // The table of a table code ('usta' the status list); null for any
    // other code.
    CFieldItemNameList* GetDropdownList(int32_t tableCode);
    CFieldItemNameList& GetDropdownTable(DropdownTable table) { return *m_dropdowns[table]; }
    SCCIProjectPathRecordList& GetSccProjectPaths() { return *m_pSccProjectPaths; }
    CNotifyRulesManager& GetNotifyRulesManager() { return *m_pNotifyRules; }
    CAutoAssignRulesManager& GetAutoAssignRulesManager() { return *m_pAutoAssignRules; }
    CDefectHyperlinkList& GetDefectHyperlinks() { return *m_pHyperlinks; }
    CDefectWorkflow& GetWorkflow() { return *m_pWorkflow; }
    CLinkDefinitionList& GetLinkDefinitions() { return *m_pLinkDefinitions; }
    CLinkManager& GetProjectLinkManager() { return *m_pLinkManager; }
    // Null until the first global-user synchronisation.
    CHVUserList* GetGlobalUsers() { return m_pGlobalUsers.get(); }
    // Serialises the global-user synchronisation.
    CNBMutex& GetGlobalUserMutex() { return m_globalUserMutex; }
    // Set from the option NSEQ at load.
    int32_t GetCachedSequenceNumber() const { return m_nNextSequenceNumber; }
    void SetCachedSequenceNumber(int32_t number) { m_nNextSequenceNumber = number; }
    int32_t GetRdbmsConnectionId() const { return m_nRdbmsConnectionId; }
    // Kept beside the options: a change of it tells the sessions ('dbop').
    int16_t GetDbOptionsStamp() const { return m_nDbOptionsStamp; }
    const CNBString& GetProjectUUID() const { return m_strProjectUUID; }

    int32_t GetProjectRecordId() const { return GetProjectId(); }
    // 1 native, 2 ODBC, 3 Oracle; 0 before the first initialization.
    int16_t GetConnectionType() const { return m_nConnectionType; }

    // ---- the project's maintenance thread
    // Its id, recorded when it starts; 0 when there is none.
    void SetMaintThreadId(uint64_t threadId) { m_nMaintThreadId = threadId; }
    uint64_t GetMaintThreadId() const { return m_nMaintThreadId; }
    // The server installs what wakes that thread (saved options, an import
    // request and a grown audit log ask for it); without a hook nothing is
    // woken. Each wake adds its reasons, which the hook takes.
    static constexpr uint32_t kMaintWakeAuditLog = 1;
    static constexpr uint32_t kMaintWakeOptions = 2;
    static constexpr uint32_t kMaintWakeFenlark = 4;
    static constexpr uint32_t kMaintWakeMailImport = 8;
    void SetMaintThreadWakeHook(std::function<void(uint64_t threadId)> hook);
    void WakeMaintThread(uint32_t reasons = kMaintWakeAuditLog);
    // The reasons posted since the last call, cleared.
    uint32_t TakeMaintWakeReasons() { return m_nMaintWakeReasons.exchange(0); }

    // --- global users: the account server's users merged into the project's
    // The project user takes the global one's data (none, or one marked
    // deleted: a linked user loses its account's enabled flag, in memory
    // only); changed data is stored. False when the store failed.
    bool UpdateCacheUserFromGlobalUser(CUser* user, const class CHVUser* global, bool& changed);
    // The changed global users (the caller keeps the list) into the copy and
    // the project users they match. Notifications go after the locks.
    bool UpdateFromGlobalUserChangeList(const CHVUserList* changed);
    // The full list after a load; on true the cache owns it, otherwise the
    // caller keeps it.
    bool UpdateGlobalUserList(CHVUserList* globalUsers);
    // The maintenance step: waits up to timeoutMs for the global-user mutex
    // (-1, and anything longer, waits 60 s at most), fetches the changes newer than the stamp from
    // the server and applies them; true when it did.
    bool ProcessGlobalUserChanges(int32_t timeoutMs);
    void SetGlobalUserUpdateStamp(const CHVDateTime& when);
    CHVDateTime GetGlobalUserUpdateStamp();
    // Under a read lock of their own.
    bool FindGlobalUserByLoginName(const char* loginName);
    // The account server's id of the global user with the login name, now or
    // formerly; -1 when the copy holds none.
    int32_t GetGlobalUserIdByLoginName(const char* loginName);
    // A new copy owned by the caller, or null.
    std::unique_ptr<CUser> GetUserCopy(int32_t userId);
    // --- end global users

    // --- mail: notification triggers, recipients and messages
    // Mail is enabled when SMON is set and the server has outgoing mail.
    bool IsEmailNotificationEnabled();
    // The collectors and builders take no lock: their caller holds one.
    // ownerUserId is the rules' owner; 0 for the project's rules, whose
    // owner is the acting user.
    int32_t GetRulesBasedNotifications(CEmailNotificationList& list,
                                       const CActionOnDefList& triggers, int32_t actingUserId,
                                       const CDefect* issue);
    int32_t CollectRuleNotifications(CEmailNotificationList& list, const CActionOnDefList& triggers,
                                     CNotifyRulesManager& rules, const CDefect& issue,
                                     int32_t actingUserId, int32_t ownerUserId);
    void AddRuleRecipients(const CNotifyRule& rule, const CDefect& issue, int32_t ownerId,
                           int32_t actingUserId, CEmailNotificationList& list);
    bool AddRuleNotificationForUser(CEmailNotificationList& list, int32_t userId,
                                    const CNotifyRule& rule, const CDefect& issue,
                                    int32_t actingUserId);
    void GetNonRulesBasedNotifications(CEmailNotificationList& list, const CDefect& issue,
                                       const CDefect* previous);
    // Each user of the notify list that exists and may receive mail, once.
    void AddIssueNotifyListUsers(CEmailNotificationList& list, const CDefect& issue,
                                 int32_t templateId);
    // The runs after number assignment, merging and renumbering; each
    // expects the caller's write lock and queues (or hands back) its mail.
    void HandleAssignedNumberDefectEmailNotifications(const CDefect& issue, const CDefect* previous,
                                                      int32_t actingUserId);
    void MergedDefectEmailNotification(const CDefect& merged, int32_t actingUserId,
                                       const char* changeText, CNBMailMessageList& messages);
    // The renumbered issues in the list's order.
    void HandleReNumberDefectEmailNotifications(const class CRenumberList& renumbered,
                                                int32_t actingUserId, const char* reportText);

    // Answers how many messages the list holds.
    int32_t BuildMessagesForNotifications(CEmailNotificationList& entries,
                                          CNBMailMessageList& messages, const CDefect* issue,
                                          int32_t actingUserId, const char* changeText);
    void BuildTemplateMessages(CNBMailMessageList& messages, CEmailNotificationList& entries,
                               int32_t templateId, int32_t actingUserId, const CDefect* issue,
                               const char* changeText);
    bool FillMessageFromTemplate(CNBMailMessage& message, const CDefect* issue,
                                 const char* changeText, const CEmailTemplate* mailTemplate,
                                 int32_t actingUserId);
    void ExpandNotificationTemplate(CRecordForm& form, const CDefect* issue, const char* text,
                                    int32_t length, bool html);
    void SetMessageSender(CNBMailMessage& message, int32_t actingUserId);
    // True when the user's security group exists and does not deny it.
    bool IsCommandAllowedForUser(const CUserBase& user, int32_t commandId);
    // 0 queued; 30 mail not enabled; 31 some users not reachable; 255 else.
    int32_t SendEmailMessageToUserList(const CAdvDynamicArray* userIds, int32_t senderUserId,
                                       const char* subject, const char* body);
    bool FindEmailTemplateIDByName(const char* name, int32_t& idOut);
    // --- end mail

    // --- link saves
    // 0 saved (linkIdOut the link's id, -1 when it was left empty and so
    // deleted); 1 refused or failed; 4 the session lacks the link's lock;
    // else the database status. sessionId's 'link' lock is released.
    int32_t SaveLinkRecord(const CLink& link, int32_t userId, int32_t sessionId,
                           int32_t* linkIdOut);
    // 0; 1 for id -1 or a lock not had; 2 a session holds the link locked;
    // else the database status.
    int32_t DeleteLinkRecord(int32_t linkId);
    // The cached link's history into the link, with entries for what the
    // edit changed; 1 without a cached link. The caller holds intention.
    int32_t PrepareLinkHistory(CLink& link, const CLink* cached, int32_t userId);
    // The saved link (no parent and no children: deleted) takes the previous
    // one's place in the manager; entries and link states follow. The caller
    // holds the write lock.
    void UpdateLinkInManager(std::unique_ptr<CLink> link, const CLink* previous,
                             CChangeNotificationList& notifications);
    std::unique_ptr<CLinkedItemInfo> GetLinkedItemInfoFor(int32_t itemType, int32_t itemId);
    // --- end link saves

    // --- hyperlinks: issue hyperlinks of notification mail
    // 0, 1 or the database status. The cache owns the hyperlink from then
    // on; keyOut gets the whole key, which only the caller ever sees.
    int32_t AddDefectHyperlink(std::unique_ptr<CDefectHyperlink> link, CNBString& keyOut,
                               bool takeWriteLock);
    // The url of a new personal hyperlink for the user and the issue;
    // false (url empty) when none could be stored. The caller holds the
    // write lock.
    bool CreateDefectHyperlinkURL(int32_t userId, int32_t issueId, CNBString& url);
    int32_t UpdateDefectHyperlink(const CDefectHyperlink& link, bool takeWriteLock);
    // True when a deletion failed.
    bool DeleteDefectHyperlinks(const CAdvDynamicArray& recordIds, bool takeWriteLock);
    // True when the key matches a live hyperlink of that id that has not
    // expired; the copy is filled then.
    bool FindDefectHyperlinkByKey(int32_t recordId, const char* key, CDefectHyperlink& copyOut);
    // The server form, for server code only; issueId -1 copies all.
    bool GetDefectHyperlinkListCopy(CDefectHyperlinkList& list, int32_t issueId = -1);
    bool RemoveExpiredHyperlinks();
    // How many live hyperlinks there are; earliestOut, when any, the earliest
    // creation time.
    int32_t GetEarliestHyperlinkTime(CHVDateTime& earliestOut);

    // The converter's step (no cache lock held): true when the archive went
    // into the database.
    bool ConvertNextFileAttachment(class CFileAttachment& attachment);
    // The file at the attachment's local path becomes the next archive file,
    // never over an existing one; the local path is cleared. True only when
    // the write lock failed.
    bool SaveAttachmentFileToDatabase(CFileAttachment& attachment);
    // The archive file, or a temporary copy from the database (isTemporary
    // set; the caller deletes it); null when neither exists or the name is
    // not an archive name.
    const char* PrepareFileAttachmentForDownload(CNBString& path, const char* archiveName,
                                                 bool& isTemporary);
    // Each named archive file goes unless an attachment row names it; a
    // failed count keeps it. False when any could not be decided.
    bool DeleteUnusedArchiveFiles(const CNBStringList& archiveNames);
    // Files of the archive folder older than the age that no attachment of
    // the loaded issues names go, each unless a row names it after all; one
    // log line counts them. The caller holds the write lock (the load).
    static constexpr int64_t kAbandonedArchiveSeconds = 24 * 60 * 60;
    int32_t DeleteAbandonedArchiveFiles(int64_t minimumAgeSeconds);
    // --- end hyperlinks

    // --- finders: lookups, finders and name checks
    bool AttemptToFindUserIdByNameOrEmail(const char* first, const char* last, const char* email,
                                          int32_t& idOut);
    bool FindFilterIdByName(const char* name, const char* first, const char* last, bool flag,
                            int32_t& idOut);
    bool FindUserGroupIdByName(const char* name, int32_t& idOut);
    bool FindTestConfigIdByName(const char* name, int32_t& idOut);
    bool DoesDefectNumberExist(int32_t number, bool& existsOut);
    // Keeps the by-number index in step with a change to the issue list made
    // under the write lock: number 0 is none, countChange the list's growth.
    void IndexDefectNumber(int32_t recordId, int32_t oldNumber, int32_t newNumber,
                           int32_t countChange);
    // The list was replaced as a whole: the index is rebuilt on the next look-up.
    void ForgetDefectNumbers();
    int32_t ValidateUserRecordForSave(CUser& user);
    // Name checks: 0, 5 login in use, 6 name in use, 7 empty, 11 same names.
    int32_t ValidateUserNames(CUser& user, const CUser* stored);
    int32_t ValidateFilterName(class CFilter& filter, const CFilter* stored);
    int32_t ValidateTestConfigName(class CSystem& config, const CSystem* stored);
    int32_t ValidateUserGroupName(class CUserGroup& group, const CUserGroup* stored);
    // status: 11 the list was not empty, 255 a failure.
    bool FindCustomersBySearchCriteria(CUserList& result, const char* first, const char* last,
                                       const char* company, bool includeUsers,
                                       bool includeCustomers, int32_t& status, bool startsWith);
    std::unique_ptr<CNotifyRulesManager> GetSystemNotifyRulesCopy();
    std::unique_ptr<CAutoAssignRulesManager> GetSystemAutoAssignRulesCopy();
    std::unique_ptr<CLinkDefinitionList> GetLinkDefinitionsCopy();
    bool GetUserDisplaySettings(int32_t userId, class CUserDisplaySettings& settingsOut);
    bool GetSCCIProjectPathsCopy(SCCIProjectPathRecordList& list);
    // --- end finders

    // --- lexicons and style sheets
    // The server program's folder, where "lexicons" and "StyleSheets" lie;
    // unset, the running program's (GetProgramDirectory).
    void SetProgramDirectory(const char* folder);
    // A name in that folder.
    CNBString GetProgramFolderPath(const char* name);
    static void ListLexiconFiles(const char* folder, CNBStringList& paths);
    // Without a lock: the project is being loaded.
    void LoadLexiconsIntoCache();
    // The maintenance step; answers how many lexicons were added.
    int32_t CheckLexiconsForUpdates();
    static void ListStyleSheetFiles(const char* folder, CNBStringList& names);
    void ReadStyleSheetFolder(const char* folder, class CStyleSheetList& list, int16_t kind,
                              int16_t scope);
    // An empty folder takes the process's current one.
    bool ReadStyleSheetsIntoCache(const char* projectFolder);
    // The maintenance step.
    bool ReloadStyleSheets(const char* projectFolder);
    // --- end lexicons and style sheets

    // Writes every modified table of a loaded native project to its files,
    // so that a copy of its folder sees all of it.
    bool FlushDatabase();
    // Under a read lock of their own.
    int32_t GetDefectCount();
    int32_t GetUserCount();

    // --- rules: auto-assignment and notification recipients
    // None takes the cache lock: the caller holds a read lock or stronger.
    // currentUserId is the session's user, for filters that name
    // the current user. Filter id 0 matches every issue, -1 none; a filter
    // the cache does not hold matches none.
    //
    //     bool matched = false;
    //     CAdvDynamicArray users(4);
    //     int32_t eventId = -1;
    //     CNBString ruleName;
    //     cache.ApplyAutoAssignRules(issue, stateId, userId, matched, users, eventId, ruleName);
    bool DoesFilterMatchIssue(int32_t filterId, const class CDefect& issue, int32_t currentUserId);
    // Whether the filter matches one issue of the list (a list of CDefect).
    bool DoesFilterMatchAnyIssue(int32_t filterId, const CItemToZazizList& issues,
                                 int32_t currentUserId);
    // The rules of the state (kind 1), in their order, then the list's
    // default rule without a filter. An inactive or unknown state leaves
    // every output as it was. A rule whose filter or event definition the
    // cache does not hold is skipped (and logged once).
    void ApplyAutoAssignRules(const CDefect& issue, int32_t stateId, int32_t currentUserId,
                              bool& matched, CAdvDynamicArray& users, int32_t& eventDefinitionId,
                              CNBString& ruleName);
    // Its event definition exists, is active, assigns or clears, and does
    // not change the state.
    bool IsAutoAssignRuleUsable(const class CAutoAssignRule& rule);
    // Empties the list, then the users of the rule's actions in order.
    void AddAutoAssignRuleUsers(const CDefect& issue, const CAutoAssignRule& rule,
                                CAdvDynamicArray& users);
    // A user that exists, is not deleted and is active, at most once; true
    // when added.
    bool AddUserToAutoAssignRuleAssignedUsersList(CAdvDynamicArray& users, int32_t userId);
    // (8, user) for each user the new issue's latest assignment names and the
    // old one's (none for a null old issue) did not.
    void DetermineAssignmentChangeActions(class CActionOnDefList& actions, const CDefect& newIssue,
                                          const CDefect* oldIssue);
    // A user that exists, may receive mail and is active; a flag of 1 or more
    // is kept with the entry. True when added.
    bool AddUserNotification(class CEmailNotificationList& list, int32_t userId, int32_t templateId,
                             int32_t flag);
    // Answers how many were added.
    int32_t AddUsersNotifications(CEmailNotificationList& list, const CAdvDynamicArray& userIds,
                                  int32_t templateId);
    // The recipient test of rule-based mail over the issues of one change (a
    // list of CDefect). With checkTemplateGroups a template that is not for
    // all groups must list the user's group.
    bool CanUserReceiveNotification(const class CUserBase& user, const CItemToZazizList& issues,
                                    int32_t changedByUserId, const class CNotifyRule& rule,
                                    bool checkTemplateGroups);
    // While an unassigned, open issue is saved (the working copy): the rules
    // of the states its new events lead into, and for a new issue those of
    // its current state, may add an assignment event.
    void ApplyAutoAssignment(CDefect& issue, int32_t actingUserId);
    // The system's assignment event (user -2), never dated before the
    // issue's latest event, and with HDIL its history line.
    void AddAutoAssignEvent(CDefect& issue, int32_t eventDefinitionId,
                            const CAdvDynamicArray& users, const char* ruleName);
    // Missing rule ids are logged once per rule and id while the cache is
    // loaded; the load calls this so a new load logs them again.
    void ResetRuleFaultLog();
    // --- end rules

    // --- stats: user statistics and group memberships
    // Each user whose statistics change is announced once in notifications
    // (user id, 'cust' or 'user', kind 5). The caller holds the write lock.
    // After a new issue was stored and appended to the issue list.
    void ApplyUserStatsForAddedDefect(const CDefect* defect,
                                      CChangeNotificationList& notifications);
    // After an edited issue was stored; oldDefect is the cached state before
    // the edit. Nothing when either is missing. The total stays.
    void ApplyUserStatsForEditedDefect(const CDefect* oldDefect, const CDefect* newDefect,
                                       CChangeNotificationList& notifications);
    // After the issue was removed from the issue list.
    void ApplyUserStatsForDeletedDefect(const CDefect* defect,
                                        CChangeNotificationList& notifications);
    // False for 0, -1 and an id no cached user has; otherwise the user's
    // notification is added.
    bool GetUserForStats(int32_t userId, CUser*& userOut, CChangeNotificationList& notifications);
    // Every user's statistics from the cached issues in one pass (at load);
    // the last logged-in time is kept.
    void GenerateUserStatsForAllUsers();
    // Each group's member list from its users' group ids.
    void RebuildUserGroupMemberships();
    // --- end stats

    // --- links: link manager upkeep
    // Each runs under the caller's write lock (or during the load) and takes
    // no lock of its own; the notifications are the caller's to send. A
    // refreshed item gets its link summary and attributes from the index and
    // is announced as (id, type, 11).

    // At load: every issue entry filled from its issue ("Defect not found in
    // database" for a missing one), every link's state, every summary.
    bool GenerateLinkManagerItemInformation();
    // After an item was edited. For an issue given both ways the entry takes
    // the cached issue's number, summary, status text and open flag.
    void UpdateLinkedItemInManager(int32_t itemType, int32_t itemId, CItemToZaziz* editedCopy,
                                   CItemToZaziz* cachedItem,
                                   CChangeNotificationList& notifications);
    // After the merged issues went into the survivor; the touched links are
    // saved, so heldGuard holds the write lock and the database lock.
    void UpdateMergedItemInManager(const CHVDbCacheLock& heldGuard, int32_t itemType,
                                   int32_t survivorId, int32_t userId, CDefect* survivor,
                                   const CAdvDynamicArray& mergedIds,
                                   CChangeNotificationList& notifications);
    // When an item is deleted: it leaves each of its links with a history
    // entry by the user (a link that loses its parent is broken); links left
    // empty and locked by no session are deleted ('link', 3). Saves and
    // deletes through the project database, so heldGuard holds the write
    // lock and the database lock.
    void RemoveItemFromLinkManager(const CHVDbCacheLock& heldGuard, int32_t itemType,
                                   int32_t itemId, int32_t userId,
                                   CChangeNotificationList& notifications);
    // After a link was edited: an item of its previous version that the link
    // no longer holds loses the link; without links it leaves the index and
    // its summary is reset.
    void LookForRemovedItemInLink(const class CLinkedItem& item, const CLink& link,
                                  CChangeNotificationList& notifications,
                                  class CHalvornRecordIdentifierList& collected);
    // Every item on a link whose definition's behaviours differ between the
    // list and the cached definitions is refreshed.
    void UpdateLinksAfterLinkDefinitionChange(const CLinkDefinitionList& definitions,
                                              CChangeNotificationList& notifications);
    // A copy of the item's entry; for an item without links one built from
    // the cached item; null for an unknown item.
    std::unique_ptr<CLinkedItemInfo> GetLinkedItemInfoCopy(int32_t itemType, int32_t itemId);
    // Sets the in-use flag of each definition some link uses.
    void MarkLinkDefinitionsInUse(CLinkDefinitionList& definitions);
    // Trims the name (cut to 32) and the description (cut to 255); 7 for an
    // empty name, else 0. stored is the cached definition or null.
    int32_t ValidateLinkDefinitionName(class CLinkDefinition& definition,
                                       const CLinkDefinition* stored);
    // Creates or renames the link-state pseudo field of a kind: 1 has a
    // link, 2 has a broken link, 3 is a parent, 4 is a child (the link
    // fields of the same ids); any other kind answers false.
    bool BuildLinkStateFieldDefinition(CNBFieldDefinitionList& fields,
                                       const CLinkDefinition& definition, int32_t kind);
    // --- end links

    // --- records: users, security groups, test configurations, filters and
    // tasks. Each save copies the record it is given (the caller keeps it)
    // and answers 0 saved (idOut, when given, the record id); 1 refused (a
    // deleted record, a lock not had, an exception); 2 (deletions,
    // activation) a session holds the record; 4 the session lacks its
    // record lock; 5, 6, 7, 11 or 19 the validation's answer; else the
    // database status. The session's record lock goes on success only.

    // saveFlag goes to the database (the list-window settings are written
    // too) and keeps the sent display settings over the cached ones.
    int32_t SaveUserRecord(const CUser& user, int32_t sessionId, int32_t* idOut, bool saveFlag);
    int32_t SaveUserGroupRecord(const class CUserGroup& group, int32_t sessionId, int32_t* idOut);
    int32_t SaveTestConfigRecord(const class CSystem& config, int32_t sessionId, int32_t* idOut);
    int32_t SaveFilterRecord(const class CFilter& filter, int32_t sessionId, int32_t* idOut);
    int32_t DeleteUserRecord(int32_t userId, int32_t actingUserId);
    int32_t DeleteUserGroupRecord(int32_t groupId, int32_t actingUserId);
    int32_t ChangeUserActivation(int32_t userId, bool active, int32_t actingUserId);
    // New copies named "name.n" for the first n free (up to 9999).
    int32_t DuplicateUserRecord(const CUser& user, int32_t sessionId, int32_t* idOut);
    int32_t DuplicateUserGroupRecord(const CUserGroup& group, int32_t sessionId, int32_t* idOut);
    int32_t DuplicateTestConfigRecord(const CSystem& config, int32_t sessionId, int32_t* idOut);
    int32_t DuplicateFilterRecord(const CFilter& filter, int32_t newOwnerId, int32_t sessionId,
                                  int32_t* idOut);
    // 0, 1 after an exception, else the database status.
    int32_t SetUserLastLogoutDate(int32_t userId, const CHVDateTime& when);
    // 0 stored; 1 no word was new; 3 no such user; else the database status.
    int32_t AddUserLexiconWords(const class CLexiconWordList& words, int32_t userId);
    // 19 for a task text of blanks.
    int32_t SaveTask(const class CTask& task, int32_t sessionId, int32_t* idOut);
    int32_t DeleteTask(int32_t taskId);
    int32_t DeleteTestConfig(int32_t configId);
    // Rules that named the filter name -1 (no issue) from then on.
    int32_t DeleteFilter(int32_t filterId);
    int32_t SaveUserDisplaySettings(const class CUserDisplaySettings& settings, int32_t sessionId);
    // The user's own session only; no record lock, no notification.
    int32_t SaveListWindowAttributes(int32_t userId, int32_t windowKind,
                                     const class CListWindowAttribute& attributes);
    // The project's rules (owner 0) only; the cached rules are read again.
    int32_t SaveSystemNotifyRules(CNotifyRulesManager& rules, int32_t lockType, int32_t recordId,
                                  int32_t sessionId);
    int32_t SaveSystemAutoAssignRules(CAutoAssignRulesManager& rules, int32_t lockType,
                                      int32_t recordId, int32_t sessionId);
    // --- end records

    // --- upkeep
    // The current number, the next one stored; 0 when the lock failed.
    int32_t GetNextSequenceNumber();
    // The maintenance loop's audit-log step; the caller holds no cache guard.
    // 0, 1 when the locks were not had, else the database status.
    int32_t ArchiveAuditLog();
    // The maintenance thread's bug-file import, and its mail import when the
    // POP3 option is on.
    void WakeImportSteps();
    // The caller holds the write lock.
    void UpdateDefectCacheListAfterWorkflowChange();
    // Every live group denies each event once, is stored and announced.
    void DenyEventsForAllGroups(const std::vector<class CEventDefinitionEditObj*>& events,
                                CChangeNotificationList& notifications);
    // Under the database mutex; the caller holds a read lock. An issue
    // workflow with usage is marked from the cached issues, reports and
    // filters.
    bool BuildWorkflowEditObj(class CWorkflowEditObj& workflow, bool withUsage);
    // --- end upkeep

    // --- configuration: options, source control, workflow, labels, link
    // definitions. Results: 0, 1, 4, 6, or the database status.
    // The source-control settings keep their cached values; a placeholder
    // secret keeps the cached one.
    int32_t SaveProjectOptions(const CNBDbOptions& options, int32_t sessionId);
    // paths or settings null: that part is not changed. request holds the
    // user's four source-control texts: user name, password, project name,
    // database path.
    int32_t SaveSCCIConfiguration(SCCIProjectPathRecordList* paths,
                                  class CNBSccSpecificDbOptions* settings,
                                  class CNBReqBuffer& request, int32_t userId, int32_t sessionId);
    int32_t SaveWorkflowDefinition(CWorkflowEditObj* workflow, int32_t sessionId);
    // Deleted states and events leave the rules, the options and the groups.
    // The caller holds the write lock.
    void HandleWorkflowDefinitionDeletions(const CWorkflowEditObj& workflow,
                                           CChangeNotificationList& notifications);
    int32_t SaveLinkDefinitionList(CLinkDefinitionList& definitions, int32_t lockRecordId,
                                   int32_t sessionId);
    // 0, or 6 for a name in use (a name check's failure answers 6 too).
    int32_t ValidateLinkDefinitionList(CLinkDefinitionList& definitions);
    // The link-state pseudo fields of every cached link definition, into
    // fields ('lfld'); false when one could not be built.
    bool CheckLinkDefinitionFields(CNBFieldDefinitionList& fields);
    // A drop-down issue field of the owner (an event definition id, 0 the
    // issue) found by field id or by position, with the items some cached
    // event uses marked; null otherwise. Takes its own read lock.
    std::unique_ptr<CNBFieldDefinitionEditObj> BuildFieldDefinitionEditObjWithUsage(
        int32_t ownerId, int32_t fieldIdOrPosition, bool byPosition);
    void MarkFieldItemsUsedByEvents(CNBFieldDefinitionEditObj& definition);
    // --- end configuration

    // --- renumber: renumbering, number assignment and merging of issues.
    // 0 done; 1 a lock or list not had; 2 (merge) an issue is locked; 8
    // (renumber) numbers in the range are used and refuseOnConflict is set;
    // 9 (merge) merged, but a source's merge text failed; 12 past the
    // largest number; else the database status.
    int32_t RenumberDefects(const CAdvDynamicArray& issueIds, int32_t startNumber,
                            bool refuseOnConflict, int32_t userId,
                            const class CElectronicSignature* signature);
    int32_t AssignDefectNumbers(const CAdvDynamicArray& issueIds, int32_t userId,
                                const CElectronicSignature* signature);
    // mergedIdOut the survivor's record id, -1 when nothing was merged.
    int32_t MergeDefects(const CAdvDynamicArray& issueIds, int32_t userId,
                         const CElectronicSignature* signature, int32_t* mergedIdOut);
    // --- end renumber

    // --- save: the issue save
    // The issue the client sent is copied (the caller keeps it); sessionId
    // is the saving session's, whose 'dfct' lock an edited issue needs. 0
    // saved (recordIdOut, when given, receives the id); 1 refused or failed;
    // 4 the session lacks the lock; else the database status.
    int32_t SaveDefectRecord(const CDefect& issue, int32_t userId, int32_t sessionId,
                             int32_t* recordIdOut);
    // The save's preparation of its working copy, under intention-to-write;
    // 0, or 1 when the copy cannot be stored.
    int32_t PrepareDefectForAdd(CDefect& copy, int32_t userId);
    // cached and index: the cached issue the copy replaces.
    int32_t PrepareDefectForUpdate(CDefect& copy, CDefect*& cached, ArrayIndexT& index,
                                   bool& eventsChanged, int32_t userId);
    // --- end save

    // --- audit: audit trail, issue and history deletion
    // The entry of a change of the issue; previous is its version before the
    // change (null for none). A previous version older than the audit trail
    // first gets an initial entry of its own, stored here. The caller holds
    // the write lock and the database mutex.
    void BuildDefectAuditEvent(class CAuditEvent& event, const class CDefect& issue,
                               const class CDefect* previous, int32_t userId, bool isNew,
                               CNBUserSession* session);
    // Appends the entry to the audit log; a log grown past the options'
    // limit wakes the maintenance thread. 0, 1 after an exception, or the
    // database status. The caller holds the write lock and the database mutex.
    int32_t SaveAuditLogEvent(class CAuditEvent* event);
    // BuildDefectAuditEvent, then SaveAuditLogEvent.
    int32_t StoreDefectAuditEvent(const class CDefect& issue, const class CDefect* previous,
                                  int32_t userId, bool isNew, CNBUserSession* session);
    // 0 deleted; 1 for id -1, an issue the cache does not hold, a lock not
    // obtained or an exception; 2 while a session holds the issue locked;
    // else the database status.
    int32_t DeleteDefectRecord(int32_t issueId, int32_t userId,
                               const class CElectronicSignature* signature);
    // Without a cut-off day all history goes; with one, the entries of that
    // day and earlier. 0, 1 (id -1, lock, exception) or the database status.
    int32_t DeleteDefectHistoryForDefect(int32_t userId, int32_t issueId,
                                         const class CElectronicSignature* signature,
                                         const CHVBaseDateTime* cutoff);
    // True when it failed; one closed issue the database refuses is skipped.
    bool DeleteHistoryOfClosedDefects(int32_t userId, const class CElectronicSignature* signature,
                                      const CHVBaseDateTime* cutoff);
    int32_t DeleteAllDefectHistory(int32_t userId, const class CElectronicSignature* signature,
                                   const CHVBaseDateTime* cutoff);
    // --- end audit

    // --- converter: the attachment converter thread
    // The project database's attachment operations queue through it; a save
    // of an RDBMS project with attachments in the database starts it
    // (SpawnThread). It is built first and so destroyed last: the
    // destructor stops it before the lists it works on go.
    class CFileAttachmentConverterThread& GetAttachmentConverter();
    // Asks the converter to stop and waits up to its bound (60 s; tests
    // shorten it on the converter). False, logged, when it still runs: what
    // it works on, the tables above all, must stay as they are.
    bool StopAttachmentConverter();
    // --- end converter

protected:
    // The style sheets, then the lexicons, read once the lists are in.
    virtual bool LoadStyleSheetsAndLexicons();

private:
    // (value table, deleted value) to the value its issues took; written
    // under the write lock, read under the intention to write.
    std::map<std::pair<int32_t, int32_t>, int32_t> m_valueReplacements;
    // Empty lists in place of the loaded ones (the base's emptied too), the
    // lookup bound to them; a second load starts from here.
    void ResetProjectLists();
    // The lookup bound to the cache's lists, none of them loaded yet.
    void BindLookupToLists();
    // Reads every list in load order; false at the first failure.
    bool ReadProjectLists();
    // Logs each table's last error text.
    void LogTableErrors();

    // --- rules (private)
    class CFilter* FindCachedFilter(int32_t filterId);
    // Each false, logged once, when the rule names a filter or an action
    // names an event definition the cache does not hold.
    bool IsRuleFilterKnown(const class CFilterRule& rule);
    bool AreActionEventsKnown(const CAutoAssignRule& rule);
    void LogRuleFaultOnce(const CFilterRule& rule, int32_t faultKind, int32_t id);
    bool TryAutoAssignRule(const CDefect& issue, const CAutoAssignRule& rule, bool withFilter,
                           int32_t currentUserId, CAdvDynamicArray& users);
    void BuildAutoAssignHistoryText(const CDefect& issue, const CAdvDynamicArray& users,
                                    const char* ruleName, const CHVDate& eventDate,
                                    CNBString& text);
    CNBMutex m_ruleFaultMutex;
    // Made on first use; shared_ptr so the header needs no complete type.
    std::shared_ptr<struct CNBRuleFaultLog> m_pRuleFaults;
    // --- end rules (private)

    // --- stats (private)
    // Null for 0, -1 and unknown ids; found through the lookup's index.
    CUser* FindUserForStats(int32_t userId) const;
    // FindUserForStats, announcing the user when notifications is given.
    CUser* UserForStats(int32_t userId, CChangeNotificationList* notifications);
    enum class StatsCount { kAssigned, kClosed };
    void AdjustUserStatsCount(int32_t userId, StatsCount count, int32_t delta,
                              CChangeNotificationList* notifications);
    // Found counts and last-found dates of the issue's reported-by records;
    // with an old version, only what it did not count already.
    void CountFoundByRecords(const CDefect& defect, const CDefect* oldDefect,
                             CChangeNotificationList* notifications);
    void AddDefectToUserStats(const CDefect& defect, CChangeNotificationList* notifications);
    // Every user's total becomes the number of cached issues.
    void SetUserStatsTotals();
    // Found - 1; the last found date from the cached issues' records, none
    // at 0. The changed issue is already in its final place in the list.
    void LowerFoundCount(CUser& user);
    // --- end stats (private)

    // --- links (private)
    // Number, summary, status text and open flag of the issue.
    void FillLinkedItemInfoFromIssue(CLinkedItemInfo& entry, const CDefect& issue);
    // The given item when it is the one asked for, else from its type's list.
    CItemToZaziz* FindLinkedCachedItem(int32_t itemType, int32_t itemId, CItemToZaziz* given);
    // Recomputes the link states and gives each collected item with an entry
    // its summary; with resetUnindexed the others lose theirs.
    void RefreshLinkedItems(const CHalvornRecordIdentifierList& collected, CItemToZaziz* given,
                            bool resetUnindexed, CChangeNotificationList& notifications);
    // Saves the changed copy of a held link; once stored, the items leaving
    // go out of it and it takes the held link's place. False when the write
    // failed: the held link stays as the database still has it.
    bool StoreChangedLink(std::unique_ptr<CLink> changed, int32_t itemType,
                          const std::vector<int32_t>& leaving);
    // The item's entry keeps only the links that still hold it, and goes
    // when none does; kept for an item the cache no longer holds, it reads
    // "not found", as a load shows it.
    void ForgetLinkedItem(int32_t itemType, int32_t itemId);
    // --- end links (private)

    // --- save (private)
    // Whether the database numbers the new issue; an import kind whose
    // option is off loses the number it brought.
    static bool ChooseNumberingForNewDefect(const CNBDbOptions& options, CDefect& issue);
    // Cached children the copy no longer holds go into it marked deleted,
    // so that the database deletes them.
    static void AddDeletedClonesOfRemovedChildren(CDefect& copy, const CDefect& cached);
    static void MarkRenumberedEventsModified(CDefect& copy, const CDefect& cached);
    // ('user', id, 7) for each user assigned now and not before.
    static void AddNewAssigneeNotifications(const CDefect& saved, const CDefect* previous,
                                            CChangeNotificationList& notifications);
    // The notification mail of a save, built under the write lock, taken
    // under the read lock and queued once the save is durable and the lock
    // released; the mail itself comes with the notification templates.
    void BuildDefectSaveMail(const CDefect& saved, const CDefect* previous, bool isNew,
                             bool eventsChanged, int32_t userId);
    std::shared_ptr<CNBMailMessageList> TakeDefectSaveMail();
    // --- end save (private)

    // --- audit (private)
    void ExpandAuditLabels(const char* text, CNBString& out) const;
    // Names of the acting user, record kind and id, and the number text.
    void FillAuditUserAndRecord(class CAuditEvent& event, const class CDefect& issue,
                                int32_t userId) const;
    // The issue as an interchange fragment, limited to the fields when given.
    bool WriteDefectAuditXml(const class CDefect& issue, const CAdvDynamicArray* includedFields,
                             CNBString& xml);
    int32_t StoreInitialAuditEvent(const class CDefect& previous, int32_t userId,
                                   const CHVBaseDateTime& when);
    // The cached issue's history up to the cut-off goes, with its audit entry.
    void RemoveCachedDefectHistory(class CDefect& issue, int32_t userId,
                                   const class CElectronicSignature* signature,
                                   const CHVBaseDateTime* cutoff);
    void BuildDeletionLogText(const class CDefect& issue, CNBString& text) const;
    // --- end audit (private)

    // --- records (private)
    void MoveUserToGroup(int32_t userId, int32_t oldGroupId, int32_t newGroupId);
    // Members of the saved group join it; the previous version's others
    // leave it.
    void ApplyGroupMembers(class CUserGroup& group, const CUserGroup* previous,
                           CChangeNotificationList& notifications);
    // A public (scope 1) filter or report keeps its place without an owner.
    void RemoveOwnedFiltersAndReports(int32_t userId, CChangeNotificationList& notifications);
    void RemoveUserFromDefects(int32_t userId, CChangeNotificationList& notifications);
    // --- end records (private)

    // --- upkeep (private)
    // The project's rules: the lock check, the write, then the cached rules
    // read again.
    int32_t SaveProjectRules(class CFilterRulesManager& rules, int32_t lockType, int32_t recordId,
                             int32_t sessionId, const std::function<bool()>& write,
                             const std::function<bool()>& reread);
    // --- end upkeep (private)

    // --- renumber (private)
    // The label macros of the project expanded in place.
    void ExpandLabels(CNBString& text) const;
    // --- end renumber (private)

    // --- finders (private)
    template <class T>
    std::unique_ptr<T> CopyUnderReadLock(const T& source);
    // --- end finders (private)

    // --- mail (private)
    // The recipient of an entry: the cached user, or a stand-in with the
    // reported-by record's own address; null when it has no address.
    const CUser* FindEntryRecipient(const class CEmailNotification& entry, const CDefect* issue,
                                    CUser& standIn);
    bool AnyUserAllowedHyperlinkLogon(const CEmailNotificationList& entries);
    void AddRecipientsToMessage(std::unique_ptr<CNBMailMessage> message,
                                const CEmailNotificationList& entries, const CDefect* issue,
                                CNBMailMessageList& messages);
    bool BuildPersonalMessages(const CNBMailMessage& filled, const CEmailNotificationList& entries,
                               const CDefect* issue, CNBMailMessageList& messages);
    void AddHyperlinkToMessage(CNBMailMessage& message, const CUser& recipient,
                               const CDefect* issue);
    void QueueMailMessages(CNBMailMessageList& messages);
    // The save's messages, built under its write lock, taken under its read
    // lock; shared_ptr so the header needs no complete type.
    std::shared_ptr<CNBMailMessageList> m_pSaveMail;
    // --- end mail (private)

    // --- global users (private)
    // The two notifications of a changed user.
    static void AddUserChangedNotifications(const CUser& user,
                                            CChangeNotificationList& notifications);
    // --- end global users (private)

    // --- lexicons and style sheets (private)
    std::mutex m_programDirectoryMutex;
    CNBString m_strProgramDirectory;
    // --- end lexicons and style sheets (private)

    // --- converter (private)
    // Held by pointer so that this header needs not the converter's.
    static std::shared_ptr<CFileAttachmentConverterThread> MakeAttachmentConverter(
        CNimbraDbCache* cache);
    std::shared_ptr<CFileAttachmentConverterThread> m_pAttachmentConverter =
        MakeAttachmentConverter(this);
    // --- end converter (private)

    // Members in construction order; destroyed in reverse.
    CNBMutex m_globalUserMutex;
    CNimbraDatabase m_database;
    int32_t m_nNextSequenceNumber = 1;
    std::unique_ptr<CNBLookup> m_pLookup;
    std::unique_ptr<CDefectList> m_pDefects;
    std::unique_ptr<CDefectFilterList> m_pFilters;
    std::unique_ptr<CSystemList> m_pSystems;
    std::unique_ptr<CUserList> m_pUsers;
    std::unique_ptr<CHVUserList> m_pGlobalUsers;
    std::unique_ptr<CUserGroupList> m_pUserGroups;
    std::unique_ptr<CTaskList> m_pTasks;
    std::array<std::unique_ptr<CFieldItemNameList>, kDropdownCount> m_dropdowns;
    std::unique_ptr<SCCIProjectPathRecordList> m_pSccProjectPaths;
    std::unique_ptr<CNBDbOptions> m_pOptions;
    int16_t m_nDbOptionsStamp = 0;
    int32_t m_nRdbmsConnectionId = -1;
    CNBString m_strProjectUUID;
    std::unique_ptr<CNotifyRulesManager> m_pNotifyRules;
    std::unique_ptr<CAutoAssignRulesManager> m_pAutoAssignRules;
    std::unique_ptr<CDefectHyperlinkList> m_pHyperlinks;
    CHVDateTime m_globalUserUpdateTime;
    std::mutex m_globalUserStampMutex;
    std::unique_ptr<CDefectWorkflow> m_pWorkflow;
    // The workflow tables as last read whole and not written since, or
    // null when not known: a save leaves the rows it matches alone.
    std::unique_ptr<CDefectWorkflow> m_pStoredWorkflow;
    std::unique_ptr<CLinkDefinitionList> m_pLinkDefinitions;
    std::unique_ptr<CLinkManager> m_pLinkManager;
    int16_t m_nConnectionType = 0;
    std::atomic<uint64_t> m_nMaintThreadId{0};
    std::mutex m_maintWakeMutex;
    std::function<void(uint64_t)> m_maintWakeHook;
    std::atomic<uint32_t> m_nMaintWakeReasons{0};
    // Issue numbers to record ids. Entries are checked against the list when
    // read, and a list whose count moved past the index (an issue put in by
    // hand) makes it rebuild; -1 is not built.
    std::mutex m_defectNumberMutex;
    std::unordered_multimap<int32_t, int32_t> m_defectNumbers;
    int64_t m_nIndexedDefectCount = -1;
};
