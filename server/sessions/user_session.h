#pragma once
// CNBUserSession: the session of one client working on one project (the
// Windows client, add-ins, the web gateway, SOAP and Tarnwell clients, the
// bug-report page). The connection thread hands it every request whose
// session id is its own; HandleRequest gates the request by the session's
// state, dispatches it by type id to its handler, and stamps the answer with
// the flags that tell the client to fetch changed lookups (0x200) and change
// notifications (0x100).
//
//     std::unique_ptr<CNBRequestResponse> response = session.HandleRequest(request);
//
// Other sessions' saves reach it only through HandleChangeNotification(s),
// which queue under the notification mutex; the session works the queue on
// its own thread before each request.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/string_list.h"
#include "model/fields/field_security.h"
#include "model/items/change_notification.h"
#include "model/items/electronic_signature.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/rules/rule_manager.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "serverbase/app/nb_session.h"

class CDefect;
class CDefectEvent;
class CHVEvent;
class CDefectFilter;
class CFieldRestriction;
class CFieldItemNameEditObjList;
class CNBFieldDefinition;
class CNBFieldDefinitionList;
class CNBRequestAddEditInsertFilterRestrictionResp;
class CNBRequestLoadEditFilter;
class CNBRequestLoadEditFilterResp;
class CFilterBase;
class CNBCacheReadLock;
class CNBDbOptions;
class CNBFileTransferData;
class CNBListboxData;
class CParentFieldValuesList;
class CNBSocketInd;
class CReport;
class CTask;
class CUserBase;
class CNimbraDbCache;
class CItemToZaziz;
class CItemToZazizList;
class CElectronicSignature;
class CLinkedItemInfoList;
class CNBRecordList;
class CNBReportIssueSelection;
class CNBRequestChangeActivation;
class CNBRequestDeleteDefectHistoryLog;
class CNBRequestDeleteRecords;
class CNBRequestDuplicateRecords;
class CNBRequestLoadEditDefect;
class CNBRequestLoadEditDefectResp;
class CNBRequestSaveEditRecord;
class CDisplaySettingsDispInfo;
class CHVUser;
class CHVLookup;
class CNBDropdownData;
class CNBRequestLoadEditUser;
class CNBRequestLoadEditUserGroup;
class CNBRequestLoadEditUserGroupResp;
class CNBRequestPromoteUser;
class CNBUserLoadResponse;
class CUserGroup;
class CNBRequestSaveItemToZaziz;
class CUser;
class CUserGroup;
class CLinkManager;
class CLink;
class CParentFieldValuesList;
class CNBRequestLoadEditToDoResp;
class CNBSessionDataMembers;
class CNBDropdownData;
class CUserGroup;
class CNBListboxData;
class CColumnAttributeList;
class CHVBaseDateTime;
class CWebDefectWorkflowEditObj;
class CNBConfigPageResponse;
class CNBFieldDefinitionListEditObj;
class CRelationalFieldRecord;
class CRelationalFieldRecordList;
template <class Manager>
class CNBRulesManagerSaveRequest;

class CNBUserSession : public CNBSession {
public:
    // How long queueing and working the notification queue wait for its mutex.
    static constexpr int32_t kQueueNotificationMs = 15000;
    static constexpr int32_t kWorkNotificationsMs = 10000;
    // The eight record kinds the session keeps a current list of.
    static constexpr int32_t kListKindCount = 8;
    static const std::array<int32_t, kListKindCount> kListKinds;
    // The most rows of a non-web issue list without the setting.
    static constexpr int32_t kMaxListWindowItems = 100000;

    CNBUserSession();
    ~CNBUserSession() override;

    int32_t GetDatabaseID() override { return m_nDatabaseId; }
    bool IsReportBugSession() const override { return HasFlag(kFlagReportBug); }
    void HandleWebTimeout(int32_t reason) override;
    void HandleNonWebLogout() override;
    void HandleChangeNotifications(const CChangeNotificationList& list) override;
    void HandleChangeNotification(const CChangeNotification& notification) override;
    void ReleaseCacheReadLock() override { UnlockDbCache(); }
    void ReleaseAllLocks() override;
    void GetDatabaseAndUserName(CNBString& projectName, CNBString& userName) override;
    bool IsEditing() override;
    void GetLogNames(CNBString& project, CNBString& user) const override;
    std::unique_ptr<CNBRequestResponse> HandleRequest(CNBRequest& request) override;

    // The catalogue's request ids that no handler of a connection (its read
    // loop, the thread, a user or a server session) answers yet, grouped by
    // the road that serves them or by why none ever will. Each is answered
    // "Unhandled Request!." with status 15 (6 with 16); a road that adds a
    // handler takes its ids out.
    struct SUnservedRequests {
        const char* servedBy;
        std::vector<int16_t> types;
    };
    static const std::vector<SUnservedRequests>& UnservedRequests();
    CHVDbCacheLock* GetCacheReadLock() override;
    CHVDbCacheLock* CreateCacheReadLock() override;
    void DeleteCacheReadLock() override;

    // The issue-project cache read-locked for the request, or without a lock.
    CNimbraDbCache* GetNimbraDbCache();
    CNimbraDbCache* GetNimbraDbCacheWithoutLock();
    // Without a lock, for work under the cache's own locks; null with the
    // response refused 12 when the project has no cache.
    CNimbraDbCache* GetNimbraDbCacheWithoutLockOrRefuse(CNBRequestResponse& response);

    // The save of an edited configuration, one road for every kind: the
    // right, the session's edit object, the edit lock where the kind takes
    // one and the cache, each with its refusal; then the kind's save, the
    // change notifications, the save's answer and the end of the editing.
    // A row per kind says what differs.
    struct SEditedSave {
        const char* pszHandler = "";  // for the log
        // Refuses and answers true without the right; null: checked before.
        std::function<bool(CNBRequestResponse&)> refusedWithoutRight;
        // Refuses and answers false when the session edits no such object.
        std::function<bool(CNBRequestResponse&)> findEdited;
        // A copy opened while another session held the lock is only viewed.
        bool bNeedsEditLock = true;
        bool bLockedCache = false;  // the cache under the session's lock
        uint8_t nNoCacheStatus = 12;
        const char* pszNoCacheText = "";
        std::function<int32_t(CNimbraDbCache&)> save;
        std::function<void()> endEditing;  // saved or not: the cache gave the lock back
    };
    // The opening steps alone: the cache once they all passed, else null
    // with the response refused.
    CNimbraDbCache* BeginEditedSave(CNBRequestResponse& response, const SEditedSave& kind);
    // The whole road, for the kinds whose save ends as most do.
    std::unique_ptr<CNBRequestResponse> SaveEditedConfiguration(CNBRequest& request,
                                                                const SEditedSave& kind);
    // A row's right check: status 5 with the insufficient-rights text.
    std::function<bool(CNBRequestResponse&)> RightCheck(int32_t right) const;

    // The session user's record in the cache (read-locked); null when not
    // logged on or not found.
    CUser* GetCurrentUser();
    // Rights from the user's security group; with no user, none at all.
    void SetUpSecurity();
    bool HasSecurityRight(int32_t right) const { return m_security.IsCommandEnabled(right) != 0; }
    // 15 when the user holds either global-user right, else 0.
    int32_t GetGlobalUserRightsMask() const;
    // The event is allowed for the user, by the workflow in the issue's state,
    // and the user is assigned, the issue lets anyone, right 117, or it is new.
    bool MayAddEvent(int32_t eventId, const CDefect& issue);
    bool HasAnyIssueRight() const;
    bool HasAnyCustomerRight() const;
    bool HasAnyUserRight() const;
    bool HasAnyGroupRight() const;
    bool HasAnyTestConfigRight() const;
    bool HasAnyFilterRight() const;
    bool HasAnyReportRight() const;
    bool HasAnyTaskRight() const;
    bool HasAnyConfigRight() const;
    // The commands the client enables for a record kind's list.
    uint16_t GetKindPermissionMask(int32_t kind) const;
    // options null: the project's options could not be read.
    uint32_t GetConfigurationMask(const CNBDbOptions* options) const;
    uint32_t GetIssueCommandMask() const;
    int32_t GetRight116Mask() const { return HasSecurityRight(116) ? 1 : 0; }
    // Row marks of the list requests; each adds to the row's access (0x1
    // view, 0x4 edit).
    int32_t GetUserRowMask(const CUserBase& user, int32_t& access) const;
    int32_t GetTaskRowMask(const CTask& task, int32_t& access) const;
    // recordKind: the kind of record the report shows, -1 when it needs no view right.
    int32_t GetReportRowMask(const CReport& report, int32_t recordKind, int32_t& access) const;
    int32_t GetFilterRowMask(const CFilterBase& filter, int32_t& access) const;
    void SetMayChangePassword(bool on) { m_bMayChangePassword = on; }
    // The navigation the web gateway shows: the any-of groups, then four
    // project options (all four when the options cannot be read).
    int16_t GetWebNavigationFlags();

    // The signature a save carries, checked against those this session was
    // issued when the project requires signatures. Null with status 16 when
    // refused (logged with logFormat filled with the user's login name);
    // otherwise a copy of the accepted signature (null for none) and status 0.
    std::unique_ptr<CElectronicSignature> ValidateElectronicSignature(
        const CElectronicSignature* signature, const char* logFormat, uint8_t& status);
    CElectronicSignatureList& GetIssuedSignatures() { return m_issuedSignatures; }
    CSecurity& GetSecurity() { return m_security; }
    CFieldSecurityList& GetFieldSecurity() { return m_fieldSecurity; }
    int32_t GetGroupFilterId() const { return m_nGroupFilterId; }
    bool IsGroupOwnIssuesOnly() const { return m_bGroupOwnIssues; }
    void SetRestrictedCommandSet(bool on) { m_bRestrictedCommandSet = on; }

    // The queued notifications turned into the session's own state; the
    // form that does not fit the session does nothing.
    void ProcessChangeNotificationsForNonWebSession();
    void ProcessChangeNotificationsForWebSession();
    // The queue emptied into the caller's hands; nothing when its lock
    // could not be had in time.
    std::vector<std::unique_ptr<CChangeNotification>> TakeQueuedNotifications();
    // True when the notification changed what the client must refresh.
    bool ApplyChangeToLookupUpdate(const CChangeNotification* notification);
    // A header of the record of the full kind (users, groups, test
    // configurations, filters) into the update's list of that kind; a
    // deleted record's is an empty one marked deleted. False when the
    // record is not in the cache.
    bool AddHeaderToLookupUpdate(int32_t fullKind, const CChangeNotification& notification);
    // Header flags 0x200 and 0x100 from session bits 4 and 5.
    void AddResponseNotificationFlags(CNBRequest& response) const;

    // What request 56 and 68 hand over; null when nothing gathered.
    CNBLookup* GetLookupUpdate() const { return m_pLookupUpdate.get(); }
    int32_t GetLookupUpdateFlags() const { return m_nLookupUpdateFlags; }
    const CChangeNotificationList* GetClientNotifications() const {
        return m_pClientNotifications.get();
    }
    size_t GetQueuedNotificationCount();

    // The current list of one of the eight kinds (null when dropped or never built).
    CItemToZazizList* GetShownList(int32_t kind) const;
    void SetShownList(int32_t kind, std::unique_ptr<CItemToZazizList> list);
    void DropShownList(int32_t kind);

    // The login state the logon handler fills.
    void SetLoggedOnUser(int32_t databaseId, int32_t userRecordId, const char* loginName,
                         const char* displayName);
    // The issue list's current filter (the user's display settings).
    void SetCurrentIssueFilterId(int32_t filterId) { m_nCurrentIssueFilterId = filterId; }
    const CNBString& GetLoginName() const { return m_strLoginName; }
    const CNBString& GetUserDisplayName() const { return m_strUserDisplayName; }
    // Another session of the same user was there when this one logged on.
    void SetRepeatedLogon(bool on) { m_bRepeatedLogon = on; }
    bool IsRepeatedLogon() const { return m_bRepeatedLogon; }
    // The pause before an invalid hyperlink is answered, so that keys cannot
    // be tried quickly; tests shorten it.
    static constexpr int32_t kInvalidHyperlinkWaitMs = 10000;
    static void WaitAfterInvalidHyperlink();
    static void SetInvalidHyperlinkWaitForTest(int32_t ms);
    // The account server's user logon (its status; 71 also marks the
    // account server as not connected) and logoff.
    uint8_t LogonGlobalUser(const char* userName, const char* password, CNBString& errorText);
    uint8_t LogoffFromKeyholm(const char* loginName, const char* clientAddress, CNBString& text);
    // Ends this session's logon at the account server once; 0 when done or
    // nothing was to be done. text may be null.
    uint8_t LogoffCurrentUserFromKeyholm(CNBString* text, bool log);
    bool IsLoggedOnAtKeyholm() const { return m_bLoggedOnAtKeyholm && !m_bLoggedOffAtKeyholm; }
    int16_t GetLogonRights() const { return m_nLogonRights; }
    int16_t GetClientLogonValue() const { return m_nClientLogonValue; }
    CUserDisplaySettings& GetDisplaySettings() { return m_displaySettings; }
    // Stores the session's display settings for the user: one list window's
    // (listKind) or, for 0, all of them. True without a loaded project.
    bool SaveUserDisplaySettings(int32_t listKind);
    // The user's logout time in the project.
    void RecordSessionEnd();
    // The issue list leaves the temporary filter for the one it had.
    void RestoreIssueListFilter();
    // Files the session's reports wrote; removed at its end.
    CNBStringList& GetTemporaryReportFiles() { return m_temporaryReportFiles; }
    void DeleteTemporaryReportFiles();
    // The server's temporary folder (the host's), and "images" under the
    // program's folder, each with a closing separator.
    static void GetTempFolder(CNBString& folder);
    static void GetImagesFolder(CNBString& folder);
    // A new empty file (0600, made exclusively) in the temporary folder, put
    // on the session's list; false when it cannot be made.
    bool CreateTemporaryReportFile(CNBString& path);
    // The listed file's path with the suffix appended, made the same way
    // (never over an existing file) and listed.
    bool CreateTemporaryFileBeside(const CNBString& path, const char* suffix, CNBString& beside);
    // Deletes the file when it is there and takes it off the list.
    void DeleteTemporaryReportFile(const char* path);
    // True when the path is exactly one on the session's list.
    bool IsTemporaryReportFile(const char* path) const;

    // ---- the editing slot: the one record or configuration edit object the
    // session holds between a load for editing and its save or cancel
    // Starts editing the record (kind and record) or ends it (0, null); the
    // session owns the record.
    CItemToZaziz* SetEditingRecord(int32_t kind, std::unique_ptr<CItemToZaziz> record);
    // The user whose record the session's forms are editing (0 clears); the
    // next user save tells the cache whether that user is logged on nowhere.
    void MarkUserEdit(int32_t userRecordId) {
        m_bUserEditMarked = userRecordId != 0;
        m_nUserEditMarkId = userRecordId;
    }
    bool IsUserEditMarked() const { return m_bUserEditMarked; }
    // A working copy of the stored record, with its record lock when wished
    // and to be had; null with status 6 (missing, deleted, id -1) or 12.
    CItemToZaziz* SetEditingRecord(int32_t kind, int32_t recordId, bool takeLock, uint8_t* status);
    CItemToZaziz* GetEditingRecord() const { return m_pEditingRecord.get(); }
    int32_t GetEditingKind() const { return m_nEditingKind; }
    bool HoldsEditRecordLock() const { return m_bEditRecordLocked; }
    // True when another session holds the lock of what is edited: its
    // holder's name and the time it was taken.
    bool GetEditRecordLockInfo(CNBString& holder, CHVDateTime& lockTime);
    // True when the record is locked: its holder's display name and the
    // time it was taken, each when asked.
    bool GetRecordLockInfo(int32_t recordId, int32_t kind, CNBString* holder = nullptr,
                           CHVDateTime* lockTime = nullptr);
    // A copy of the project's options under a read lock of its own, not the
    // session's; false (logged) when the project's cache cannot be read.
    bool GetNBDbOptionsCopyFromCache(CNBDbOptions& options);
    // False only while the session holds the lock and its copy equals the stored record.
    bool GetHasEditRecordChanged();
    // Starts, continues or ends (kind 0) the editing of a configuration; the
    // object stays the session's. Null with status 12 (or 16, 106) when it
    // cannot be built.
    void* SetEditingObject(int32_t kind, int32_t key, bool takeLock, uint8_t* status = nullptr,
                           bool* adminLock = nullptr, int32_t extra = 0);
    void* GetEditingObject() const { return m_pEditingObject.get(); }
    // The editing object when the kind and key are the edited ones, else null.
    void* GetCachedListFor(int32_t kind, int32_t key) const;
    // The workflow being edited; null with status 12 (or 5 without right
    // 125) set on the response when given.
    CWebDefectWorkflowEditObj* GetWorkflowEditObj(CNBRequestResponse* response = nullptr);
    // Added (0x2) or changed (0x4) after the reference date (null: now),
    // closed, assigned, unnumbered and link marks of an issue's list row.
    int32_t GetIssueRowMask(const CDefect& issue, int32_t& access,
                            const CHVBaseDateTime* reference = nullptr) const;
    // The list-window settings by list id (record kind). Web sessions merge
    // the columns they send into the stored ones, others replace them.
    CColumnAttributeList* GetColumnAttributeList(int32_t listKind);
    bool SetColumnAttributes(int32_t listKind, CColumnAttributeList& columns);
    int16_t GetSortOrder(int32_t listKind) const;
    void SetSortOrder(int32_t listKind, int16_t order);
    int32_t GetPrimarySortField(int32_t listKind) const;
    void SetPrimarySortField(int32_t listKind, int32_t field);
    int32_t GetSecondarySortField(int32_t listKind) const;
    void SetSecondarySortField(int32_t listKind, int32_t field);
    int32_t GetQuickLinks(int32_t listKind) const;
    void SetQuickLinks(int32_t listKind, int32_t value);
    bool IsFieldHidden(int32_t field) const;
    // The read-locked cache's options; null without a cache.
    CNBDbOptions* GetProjectOptions();
    // The list-cell text limit the list requests pass on; 0 without options.
    int16_t GetProjectOptionValue();

    // ---- current lists of the eight kinds (built when missing)
    CItemToZazizList* GetCurrentList(int32_t kind);
    // Again from the ids (every record for null).
    bool RebuildCurrentList(int32_t kind, const CAdvDynamicArray* ids);
    // The cache's list of a kind ('cust' and 'user' share one; 'stat' the
    // session's state list); null without a cache or for another kind.
    CItemToZazizList* GetCacheList(int32_t kind);
    CItemToZaziz* FindCacheRecord(int32_t kind, int32_t recordId);
    bool SetUpLookup();
    // The ids the client selected in a list of a kind, for stepping through
    // item windows; the cursor is 1-based (0 before the first step).
    void SetSelection(int32_t kind, std::unique_ptr<CAdvDynamicArray> ids);
    void SetSelectionCursor(int32_t kind, int32_t position);
    void SelectId(int32_t kind, int32_t id);
    // 0 when nothing is selected.
    int32_t GetSelectedId(int32_t kind) const;
    // One step, held to the first and last id; the id there.
    int32_t StepSelection(int32_t kind, bool forward);
    // With more than one id, whether there are ids after and before the cursor.
    const CAdvDynamicArray* GetSelection(int32_t kind, bool& hasNext, bool& hasPrevious) const;
    void SetKindCount(int32_t kind, int32_t count);
    int32_t GetKindCount(int32_t kind) const;
    // The shown record list of the kind replaced by the ids of its records.
    void KeepShownListAsIds(int32_t kind);
    // What KeepShownListAsIds kept; null when none.
    const CAdvDynamicArray* GetShownIds(int32_t kind) const;
    bool HasIssueTask(int32_t issueId) const;
    // Linked issues the user's group may not see become "Hidden because of
    // group security" entries with record id -1.
    void HideRestrictedLinkedItems(CLinkedItemInfoList& index);

    // The help-desk server's connection: connects the caller's socket, logs
    // on as a server to the project there and answers the session id it
    // granted; 0 after a failure (logged, socket closed).
    int32_t ConnectToWendmereServer(CNBSocketInd& socket, const char* address, int32_t port,
                                    int32_t projectId, const char* password);
    // Seconds the help-desk server has for each answer (tests shorten it).
    void SetHelpDeskReplyTimeout(int32_t seconds) { m_nHelpDeskReplySeconds = seconds; }
    // A disconnect message when the socket is connected, then the socket closed;
    // whether the message went out.
    bool DisconnectSocket(CNBSocketInd& socket);

    // ---- events and attachments of issues
    // Progress texts of long requests go to the client ahead of the answer,
    // or to the observer when one is set; false when one could not be sent.
    bool SendProgressText(const char* text);
    void SetProgressObserver(std::function<bool(const char*)> observer) {
        m_progressObserver = std::move(observer);
    }
    // The event being entered or edited for the issues of the event window;
    // null when none.
    CDefectEvent* GetEditingEvent() const { return m_pEditingEvent.get(); }
    void SetEditingEvent(std::unique_ptr<CDefectEvent> event);
    // One line per event of the issue, as the issue window lists them.
    void BuildEventSummaryList(CNBDropdownData* output, const CDefect* issue,
                               const CNBLookup* lookup, const CFieldSecurityList& security);
    // The active events of the issue workflow, kind 0 where the group denies them.
    void BuildGroupEventList(CNBListboxData* output, const CUserGroup* group);
    // The received file moved into the project's attachment archive under
    // a new name: 0, or 12 or 16 with the text; the received file does not
    // stay behind on any path.
    uint8_t ArchiveReceivedFile(CNBFileTransferData& transfer, CNBString& archiveName,
                                CNBString& message);
    // Each listed parent field's value over the issues (-2 where they
    // differ); 11 for a kind other than issues, 0 when done.
    uint8_t CollectParentFieldValues(CParentFieldValuesList& values, const CAdvDynamicArray& ids,
                                     int32_t kind, int32_t eventDefinitionId);
    // One script row per parent value of each field relationship among the
    // form's fields (an event form's with eventMode), then each child's whole
    // value list; fields hidden in the form mode or excluded are left out.
    void PopulateRelationalDataDropdown(CNBDropdownData& output, const CNBLookup& lookup,
                                        bool textMode, int16_t formMode,
                                        const CFieldSecurityList& security,
                                        const CAdvDynamicArray* excluded, int32_t recordKind,
                                        bool eventMode);

protected:
    CHalvornDbCacheCore* FindProjectCache(int32_t projectId) override;

    using Handler = std::unique_ptr<CNBRequestResponse> (CNBUserSession::*)(CNBRequest&);
    // The handlers of a logged-on session by type id.
    static const std::unordered_map<int16_t, Handler>& DispatchTable();

private:
    std::unique_ptr<CNBRequestResponse> Dispatch(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleHandshakeRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLogonRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLogoffRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleHyperlinkLogonRequest(CNBRequest& request);
    // Steps of the logons. The user is copied from the read-locked cache.
    bool FindUserForLogon(const CNBString& loginName, CUser& copy);
    void ReadProjectName();
    // The user's display settings and the issue list's current filter.
    void RefreshDisplaySettings();
    int16_t ComputeLogonRights() const;
    // Drops the issue list's columns the user's field security hides.
    void TrimHiddenIssueColumns();
    // The session's login text and display name; markKind adds the kind.
    void NameSessionAfter(const CUser& user, bool markKind);
    // The account server stores the user (given login name: the former
    // one); the answer's data then go into the user. Without the cache's
    // read lock. 0 or the account server's or connection's status.
    uint8_t SaveGlobalUser(CUser& user, CNBString* errorText, const char* loginName);
    std::unique_ptr<CNBRequestResponse> HandleGetLookupObjectRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetChangeNotificationsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleHasDefectEditRecordChanged(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUserChangePassword(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetProjectListRequest(CNBRequest& request);
    // The project's copy of the session user takes the new password.
    void StoreChangedPassword(const CNBString& password);
    // The shown list of a kind built from the ids (all records for null).
    bool BuildKindList(int32_t kind, const CAdvDynamicArray* ids);
    // Sort settings of the user's list window of the kind, then sorted.
    void SortAsListWindow(CItemToZazizList& list, int32_t kind, bool sortNow);
    void ReleaseEditRecordLock();
    // The edit object of a configuration kind; null with failure set.
    std::shared_ptr<void> BuildEditingObject(CNimbraDbCache& cache, int32_t kind, int32_t key,
                                             int32_t extra, bool admin, uint8_t& failure);
    // The index of a kind in kListKinds, or -1.
    static int32_t KindSlot(int32_t kind);
    // Sharing kind 1, the user's own, 4 for users and 5 for customers.
    bool IsSharedWith(int16_t access, int32_t ownerId, bool customer) const;
    // Stored tasks that keepStored takes and the issues assigned to the user, as owned copies.
    bool BuildTaskList(CNimbraDbCache& cache, const CAdvDynamicArray* ids,
                       const std::function<bool(CItemToZaziz&)>& keepStored);
    // Whether the client of a non-web session hears of the notification.
    bool IsPassedToClient(const CChangeNotification& notification, CNimbraDbCache* cache);
    void ApplyWebNotification(const CChangeNotification& notification, CNimbraDbCache* cache);
    bool FillLookupObject();

    // ---- filters, restrictions and finds (user_session_filters.cpp, user_session_filter_edit.cpp)
public:
    // The session's scratch filters: the find filter, which the issue list
    // shows under filter id -2, and the linked-item search filter (record id
    // -3). Null until a request makes them; deleted with the session.
    CDefectFilter* GetFindFilter() const { return m_pFindFilter.get(); }
    CDefectFilter* GetLinkedItemSearchFilter() const { return m_pLinkedItemSearchFilter.get(); }
    // The linked-item list's filter id; -3 once it shows the search filter.
    int32_t GetLinkedItemListFilterId() const { return m_nLinkedItemListFilterId; }
    // The issue list's filter id in the display settings; -2 the find filter.
    int32_t GetIssueListFilterId() const;

private:
    static constexpr int32_t kFindFilterId = -2;
    static constexpr int32_t kLinkedItemSearchFilterId = -3;
    // Any id but -2 also becomes the filter the list goes back to after a find.
    void SetIssueListFilterId(int32_t filterId);
    // The filter replaces the find filter and the issue list shows it afresh.
    void ShowFindFilter(std::unique_ptr<CDefectFilter> filter);
    // The issue list shows the find filter afresh.
    void ShowFindList();
    // The filter a request names: the find filter, the linked-item search
    // filter, or else the edited filter when it has the id and is new or
    // record-locked by the session. Null when there is none.
    CDefectFilter* PickRequestFilter(bool findFilter, bool linkFilter, int32_t filterId);
    // The edited 'dflt' record when it has the id and is new or locked here.
    CItemToZaziz* GetEditedFilterRecord(int32_t filterId) const;
    std::unique_ptr<CNBRequestResponse> HandleUserFilterRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleFindDefectsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateMainFilterViewRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveFilterRestrictionRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleValidateEditingFilterRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleExecuteAdvancedSearchRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleClearFilterRestrictionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleConvertAdvancedSearchToFilterRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdvancedFindDefectsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditFilterRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddEditInsertFilterRestrictionRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleFilterEditableReportListRequest(CNBRequest& request);
    // 38's steps: the filter the request opens (null with the response
    // refused), whether it is a scratch filter, and the web page's texts.
    CDefectFilter* ChooseFilterToOpen(const CNBRequestLoadEditFilter& load,
                                      CNBRequestResponse& response, bool& scratch);
    bool MayOpenStoredFilter(const CDefectFilter& filter, uint8_t mode);
    void FillFilterWebPage(const CNBRequestLoadEditFilter& load, const CDefectFilter& filter,
                           CNBRequestLoadEditFilterResp& response);
    // 112's answer for the field's restriction kind: 0, or a refusal's status.
    uint8_t FillRestrictionEditor(const CFieldRestriction* edited, int32_t fieldKey, int16_t kind,
                                  CNBRequestAddEditInsertFilterRestrictionResp& response);

    // The record road: generic fetch, save and unlock.
    std::unique_ptr<CNBRequestResponse> HandleGetItemToZazizRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveItemToZazizRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUnlockItemToZazizRequest(CNBRequest& request);
    void SaveItemToZaziz(CNBRequestSaveItemToZaziz& save, CNBRequestResponse& response);
    // The kinds whose saves the cache's people and configuration operations make.
    int32_t SaveOtherItemToZaziz(CNBRequestSaveItemToZaziz& save, int32_t kind,
                                 CItemToZaziz* stored, CNBRequestResponse& response);
    // A user or customer the client sent, read over the stored record.
    int32_t SaveUserFromClient(CNBRequestSaveItemToZaziz& save, int32_t kind, CUser& received,
                               const CUser* stored, CNBRequestResponse& response);
    static bool IsLookupTableKind(int32_t kind);

    // Lists, export and finding an issue.
    std::unique_ptr<CNBRequestResponse> HandleGetRecordListRequest(CNBRequest& request);
    // 0..7 for the eight list kinds, 0 for another.
    static int32_t ListKindSlot(int32_t kind);
    std::unique_ptr<CNBRequestResponse> HandleGetListAvailFlagsAndFieldLookupList(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetExportRecordlistRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDefectNumberToRecordNumberRequest(
        CNBRequest& request);
    // The group's filter and found-by limit for this user; false without a cache.
    bool PrepareIssueSelection(CNBReportIssueSelection& selection);
    // The ids of a client's list whose issues the user may see, in order.
    void VisibleIssueIds(const CAdvDynamicArray& ids, CAdvDynamicArray& visible);
    // List-window settings, item lists, selection and history sort; finds of
    // an issue or task and the global user list.
    std::unique_ptr<CNBRequestResponse> HandleSaveColumnHeadingsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSortOnColumnRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetDisplaySettingsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetItemToZazizListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetNextPrevSelectedRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSetDefectHistorySortColumnRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRequestFindTaskBySummary(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRequestFindDefectBySummaryOrID(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetKHUserList(CNBRequest& request);
    // The change made to the kind's list window, stored, and the shown list
    // dropped: 0, 11 for a kind without a window, or 12 (the window as it
    // was) when the store fails; the answer's status and text from it.
    uint8_t ChangeListWindow(int32_t listKind,
                             const std::function<void(CListWindowAttribute&)>& change);
    static void AnswerListWindowChange(CNBRequestResponse& response, uint8_t status);
    // The record's lock for this session, asked for without the read lock;
    // the other session's lock when it holds it, else null.
    std::unique_ptr<class CRecordLock> LockRecordForSession(int32_t recordId, int32_t kind);
    // Whether an item list of the kind may hold any record, and whether it
    // may hold every one (issues: the prepared selection decides the rest).
    bool MayListRecords(int32_t kind, const CNBReportIssueSelection& issues, bool& everyRecord);

    // Issue numbers.
    std::unique_ptr<CNBRequestResponse> HandleMergeDefectsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleNumberDefectsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadRenumberRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRenumberDefectsRequest(CNBRequest& request);
    // Right, signature and visible ids, then operation(cache, ids, signature)
    // without the read lock; its result becomes status and text.
    template <class Operation>
    void RunNumberingOperation(CNBRequestResponse& response, int32_t right,
                               const CAdvDynamicArray& requestedIds,
                               const CElectronicSignature* signature, const char* signatureLog,
                               Operation&& operation);

    // Deleting, duplicating and activating the selected records.
    std::unique_ptr<CNBRequestResponse> HandleDeleteRecordsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDuplicateRecordsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleToggleUserCustomerRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleChangeActivationRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDeleteDefectHistoryLogRequest(CNBRequest& request);
    void DeleteRecords(CNBRequestDeleteRecords& remove, CNBRequestResponse& response);
    void DeleteDefectHistory(CNBRequestDeleteDefectHistoryLog& remove,
                             CNBRequestResponse& response);
    void ToggleUserCustomer(int32_t id, bool toCustomer, CNBRequestResponse& response);
    void ChangeActivation(CNBRequestChangeActivation& change, CNBRequestResponse& response);
    void DuplicateRecords(CNBRequestDuplicateRecords& duplicate, CNBRequestResponse& response);
    // Bulk field changes: the dialog's load and page updates, and the save
    // that locks, changes and stores each selected issue alone.
    std::unique_ptr<CNBRequestResponse> HandleLoadEditBulkFieldChanges(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateEditBulkFieldChanges(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditBulkFieldChanges(CNBRequest& request);
    void FillBulkChangeDialog(class CNBRequestLoadEditBulkFieldChangesResp& response,
                              CNimbraDbCache& cache);
    void SaveBulkChange(const CElectronicSignature* signature, CNBRequestResponse& response);
    // One issue of the save, visible when the selection lets it through: false
    // with the line that names it when it was left unchanged for a reason the
    // user must hear.
    bool SaveBulkChangeOnIssue(int32_t recordId, const class CBulkChangeApplier& applier,
                               const CNBReportIssueSelection* visible,
                               const CElectronicSignature* signature, CNBString& line);

public:
    // The bulk change the session holds between a load and a save; null when none.
    class CBulkFieldChange* GetBulkChange() const {
        return m_pBulkChange.get();
    }

private:
    // The copy made ready for its save; false (with the response marked)
    // when the user may not duplicate the original.
    bool PrepareDuplicate(int32_t kind, const CItemToZaziz& original, CItemToZaziz& copy,
                          const CElectronicSignature* signature, CNBRequestResponse& response);
    int32_t SaveDuplicate(int32_t kind, const CItemToZaziz& copy);
    // The cache's code as status and text (a lock's text of the kind when
    // given); 18 when more than one record was selected.
    void RecordSelectionFailure(CNBRequestResponse& response, int32_t code, const char* lockedText,
                                int32_t selected);
    // A filter's or report's owner may with ownRight; another user with
    // otherRight when it is shared with this user.
    bool MayTouchSharedRecord(int32_t owner, int16_t access, int32_t ownRight, int32_t otherRight);
    // The web or non-web form, whichever fits the session.
    void ProcessChangeNotifications();

    // The item windows: load, update and save of the edited record.
    std::unique_ptr<CNBRequestResponse> HandleLoadEditDefectRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateDefectRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateRecordRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditRecordRequest(CNBRequest& request);
    CDefect* LoadIssueForEditing(CNBRequestLoadEditDefect& load,
                                 CNBRequestLoadEditDefectResp& response);
    CDefect* StartNewIssue();
    void FillIssueWindow(CNBRequestLoadEditDefect& load, CDefect& issue,
                         CNBRequestLoadEditDefectResp& response);
    // The issue window's rights bits.
    int32_t GetIssueWindowRights();
    // Kind, no edit object, a working copy of the request's id, and its
    // lock unless new; else status 7.
    bool PassesEditedRecordChecks(CNBRequestSaveEditRecord& save, int32_t kind,
                                  CNBRequestResponse& response);
    void SaveEditedIssue(CNBRequestSaveEditRecord& save, CNBRequestResponse& response);
    void SaveEditedUser(CNBRequestSaveEditRecord& save, CNBRequestResponse& response);
    // Reports, groups, filters, test configurations and tasks.
    void SaveEditedRecord(CNBRequestSaveEditRecord& save, CNBRequestResponse& response);
    // "The following field(s) are required:" and each label after " <BR> ".
    void BuildMissingFieldsText(const CDefect& issue, const CAdvDynamicArray& missing,
                                CNBString& message);
    // False with the names of the required date fields that are empty or
    // not dates.
    bool CheckRequiredDateFields(const CDefect& issue, CNBString& message);
    // The pop-ups of the user's last added issue, for the next new one.
    void SavePopupValues(const CDefect& issue);
    void RestorePopupValues(CDefect& issue);

    // People.
    std::unique_ptr<CNBRequestResponse> HandleFindCustomerRequest(CNBRequest& request);

    // Events, reported-by records and event attachments of issues.
    std::unique_ptr<CNBRequestResponse> HandleAddRemoveReportedByRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandledLoadAddDefectActionRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleEditDefectActionRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveDefectActionRequest(CNBRequest& request);
    // Issue edits' pieces (events, notify list), group members, record
    // cancels and one's own preferences.
    std::unique_ptr<CNBRequestResponse> HandleCancelEditDefectRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddRemoveUsersRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddRemoveNotifyUserRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDeleteDefectActionRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelAddEditDefectActionRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditRecordRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateEditPrefsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditPrefsRequest(CNBRequest& request);
    // The record the session edits on its own (no configuration edit) when
    // it is of the kind, else null.
    CItemToZaziz* GetEditedRecordOfKind(int32_t kind) const;
    // A preference request's values over the session's own edited user:
    // 0, 16 for another request, 7 without that edit, or a refusal with its
    // text (a password over 32 characters).
    uint8_t ApplyPrefsUpdate(CNBRequest& request, CNBString& message);
    // A user stored at the account server (global users) and in the project,
    // the project's lock and name checks first so that a refused save
    // changes neither; stored is a copy of the record before, null for a
    // new one. 0, or the status with its text.
    uint8_t StoreUserRecord(CUser& user, const CUser* stored, const char* formerLogin, bool alone,
                            CNBString& message);
    std::unique_ptr<CNBRequestResponse> HandleAddEventAttachmentRequest(CNBRequest& request);
    // Attachments of the edited issue and of the event in edit, and archive
    // files by name; the archive names this session's uploads made.
    std::unique_ptr<CNBRequestResponse> HandleAddAttachmentRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRemoveAttachmentRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDownloadAttachmentRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleArchiveFileRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRetrieveArchivedFileRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRemoveEventAttachmentRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDownloadEventAttachmentRequest(CNBRequest& request);
    // 16 with the limit's text when the received file is over it.
    bool RefuseLargeUpload(const CNBFileTransferData& transfer, CNBRequestResponse& response);
    // An archive name of this session's uploads, or of an attachment of an
    // issue the user may see.
    bool MayRetrieveArchiveFile(const CNBString& archiveName);
    // At the session's end: each registered archive file that no attachment
    // names goes.
    void DeleteUnsavedArchiveFiles();
    // The issue the session edits when it is the request's, else null.
    CDefect* GetEditedIssue(int32_t recordId) const;
    // The session's copy of an issue it edits, else the cached issue; null
    // when neither.
    CDefect* ResolveIssue(int32_t recordId);
    // What the two event windows share: pop-ups, options, workflow, rights.
    template <class Response>
    void FillEventWindow(Response& response, const CDefectEvent& event, int32_t mode,
                         const CAdvDynamicArray& issueIds);
    // A web form's values over the event, for the fields the user may change.
    uint8_t ApplyWebEventValues(CDefectEvent& event, const CNBDropdownData& values, int16_t mode,
                                CNBString& message);
    // The save of 29 on several issues, each locked and stored in turn.
    void SaveEventOnIssues(const CDefectEvent& event, const CAdvDynamicArray& ids,
                           const CElectronicSignature* signature, CNBRequestResponse& response);
    // List windows' selections, SOAP lists and web list-window settings; the
    // to-do window; a SOAP client's session data, relational parent values
    // and the item lists of event drop-down fields.
    std::unique_ptr<CNBRequestResponse> HandleSaveSelectedListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetSoapRecordListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditToDoRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRequestRetrieveSOAPInfo(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetRelationalParentFieldValues(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetEventDropdownFieldDefForItemListEdit(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEventDropdownFieldItemList(CNBRequest& request);
    // The project's list-cell length limit; 0 without a cache.
    int16_t GetListCellLengthLimit();
    // The ids of the kind's current list (built when missing), which then
    // stays as ids; false without one.
    bool CurrentListIds(int32_t kind, CAdvDynamicArray& ids);
    // A filter or report the user may select for viewing (view) or editing.
    bool MaySelectRecord(int32_t kind, int32_t recordId, bool view);
    // The list window a web form names ('BTSD') gets the form's columns;
    // 5, and the window as it was, when a value is missing.
    int32_t ApplyWebListWindowSettings(CDisplaySettings& settings, const CNBDropdownData& form);
    // The lookup, options, display settings and source-control paths a
    // client's session data start from; false when the lookup cannot be copied.
    bool FillClientSessionData(CNBSessionDataMembers& data, CNimbraDbCache& cache);
    // The project administrator lock when this is the project's only
    // session; whether it is held.
    bool TakeAdminLockWhenAlone(CNimbraDbCache& cache);
    // The manager's linked items the user's group may not see, hidden.
    void PrepareLinkManager(CLinkManager& links);
    static constexpr int kIssuePopupCount = 12;
    // The issue pop-ups the item and to-do windows share; versions gets field 12's.
    void FillIssuePopups(CDefect& issue, int32_t reportedBy,
                         NBHeld<CNBDropdownData> (&popups)[kIssuePopupCount],
                         NBHeld<CNBDropdownData>& versions);
    // The to-do list's entry with the record id, searched from the end.
    CTask* FindToDoEntry(int32_t recordId);
    void FillToDoWindow(uint8_t mode, CTask& task, CDefect* issue,
                        CNBRequestLoadEditToDoResp& response);
    // Opening users, customers, security groups and test configurations,
    // and making project users global.
    std::unique_ptr<CNBRequestResponse> HandleLoadEditUserRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditUserGroupRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditCustomerRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditSystemConfigRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandlePromoteUser(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditPromoteUser(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditAddGlobalUser(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveAddGlobalUsers(CNBRequest& request);
    // The mode's right, then the record as the editing record (fresh for
    // adding); null with the response refused.
    CItemToZaziz* OpenRecordForEditing(int32_t kind, int32_t recordId, uint8_t mode,
                                       std::unique_ptr<CItemToZaziz> fresh,
                                       CNBRequestResponse& response);
    // Navigation and selection bits of an item window, and the lock held
    // elsewhere ('Y' with its holder and time).
    int16_t GetItemWindowFlags(int32_t kind, uint8_t mode, uint8_t& lockState,
                               CNBString& lockHolder);
    // Whether the opened user may change the logon: not logged on, or new.
    bool NoteOpenedUser(int32_t recordId, uint8_t mode);
    // reported: the customer's issues, null for a user.
    void LoadPerson(CNBRequestLoadEditUser& load, CNBUserLoadResponse& response,
                    NBHeld<CNBRecordList>* reported);
    void FillPersonWebPage(CNBRequestLoadEditUser& load, CUser& user,
                           CNBUserLoadResponse& response);
    void FillGroupWebPage(CNBRequestLoadEditUserGroup& load, const CUserGroup& group,
                          CNBRequestLoadEditUserGroupResp& response);
    void PromoteUser(CNBRequestPromoteUser& promote, CNBRequestResponse& response);
    void AddGlobalUsers(const CAdvDynamicArray& ids, CNBRequestResponse& response);
    // A global-user right and the right to edit (or add) users or customers.
    bool MayManageGlobalUsers(bool customers, bool adding) const;
    // A project user has the global user's login name.
    bool IsProjectLoginName(const CHVUser& global);
    // The cache and lookup (106 raised), then 0, 11 for a kind other than
    // 'user' and 'cust', or 5 without the rights.
    uint8_t StartGlobalUserList(int32_t recordType, bool adding, bool& customers);
    // The cache's global users of the kind whose login no project user has.
    void ForEachFreeGlobalUser(bool customers, const std::function<void(const CHVUser&)>& take);
    // After one's own user record was saved: rights and display settings.
    void RefreshOwnUserState();

public:
    // Column 0 to 9 of a web form ('COL0' to 'COL9'); false when the form
    // holds none.
    static bool GetColumnFieldFromForm(const CNBDropdownData& form, int32_t column,
                                       uint32_t& number);
    // The list-window settings of a user's web page: 0, or 5 when they
    // cannot be shown (the info then disabled when a column is hidden).
    uint8_t FillDisplaySettingsDropdowns(CDisplaySettingsDispInfo& info, CUser* record,
                                         int32_t& recordKind, bool selectGivenKind,
                                         const CUserGroup* kindRestriction,
                                         const CFieldSecurityList* recordSecurity);

private:
    // Shared by the handlers: "Exception encountered in %s for client %s.",
    // the busy-server sentence with project and user, and a response that
    // lends cache objects fixed into its buffer while the read lock is held.
    void LogHandlerException(const char* handler);
    void LogBusyServer(const char* sentence);
    bool FinishLentResponse(CNBRequestResponse& response, const char* handler);
    // A stored record of the kind (links from the link manager); a user is
    // not found as a customer and the other way round.
    CItemToZaziz* FindRecordOfKind(int32_t kind, int32_t recordId);
    // Sharing kind 1, the user's own, 4 for users and 5 for customers.
    bool IsSharedWithSessionUser(int16_t access, int32_t ownerId);
    // Right 2, the group's filter and its found-by limit.
    bool IsIssueVisible(const CDefect& issue);
    bool MayViewRecord(int32_t kind, const CItemToZaziz& item);
    // A new record (id -1) by the kind's add right; one's own user record
    // needs none.
    bool MayEditRecord(int32_t kind, const CItemToZaziz& item);
    // Another user's record, and this session lacks the right to see logins.
    bool WithholdsLoginOf(const CItemToZaziz& user) const;
    // Issue fields 1, 8, 2, 25 and 6 of the issues the user found, as texts.
    void BuildReportedIssuesTable(CNBRecordList& table, int32_t userRecordId);

    // The issue window's and the forms' lists (user_session_issue_window.cpp).
    // The issue's history: a headings row (id 0, the sort column marked "'"),
    // then one row per entry, sorted by the session's history sort.
    void BuildHistoryTable(CNBRecordList& table, const CDefect& issue, CNBLookup& lookup);
    // The project's users that are not deleted: chosen when among the ids,
    // else available when active (or, by mail test, when they take mail).
    void BuildUserChooserLists(const CAdvDynamicArray* chosenIds, CNBListboxData& chosen,
                               CNBListboxData& available, bool byMailTest);
    // The kind's fields (lookup order) that are not chosen, then the chosen
    // ones by name. Issue fields hidden from the user are not offered (a
    // chosen one shows as hidden); an event's field needs 'SIWF' and its
    // event.
    void BuildFieldChooserLists(CNBListboxData& available, CNBListboxData& chosen,
                                int32_t recordKind, const CAdvDynamicArray& chosenIds);
    // The issue's events by name, child events after "- ", by link key.
    void FillIssueEventList(CNBDropdownData& list, const CDefect& issue);
    // Page 2 of the group form: every active event denied until the form's
    // codes allow it; inactive events keep their state.
    void RebuildDeniedEventsForForm(CUserGroup& group);
    // The project's style sheet put on the report, then the charts' data
    // checked: false (status 105) for a chart left without data.
    bool PrepareReportForSave(CReport& report, CNBRequestResponse& response);

    // ---- report definitions, release notes and the help-desk report
    // (user_session_report_edit.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleLoadEditReportRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleModifyReportFieldRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateReportRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetAllowedReportTypesRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGenerateReleaseNotesRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadReleaseNotesRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerDetailReportRequest(CNBRequest& request);
    // The submission page's bug-report session (user_session_submission.cpp).
    std::unique_ptr<CNBRequestResponse> HandleReportBugScreenRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleReportBugRequest(CNBRequest& request);
    // The release-notes events of the issues (all cached ones when ids is
    // null or empty) of the product (0: any) passing the filter (0: none),
    // in the issues' order; 0, or 12 or 106.
    uint8_t CollectReleaseNoteEvents(std::vector<const CHVEvent*>& events,
                                     const CAdvDynamicArray* issueIds, const CNBString& fromVersion,
                                     const CNBString& toVersion, int32_t filterId,
                                     int32_t productId);
    // The events sorted by version (stable) and written as CRLF text.
    static void WriteReleaseNotes(std::vector<const CHVEvent*>& events, bool natural,
                                  bool newestFirst, bool blankLine, const CNBString& prefix,
                                  std::string& text);
    // The web forms' small pieces (user_session_form_helpers.cpp). 'COL0' to
    // 'COL9' for columns 0 to 9, else 0.
    static int32_t GetColumnCode(int32_t column);
    // Rights 1 to 142 by number with their names; kind 1 marks one without a name.
    static void FillCommandRightsList(CNBListboxData& list, const CSecurity& names,
                                      const CHVLookup* lookup);
    // Splits the text in place at its first ':' or blank: the first part
    // and the rest; a text of more digits than letters is the second part
    // alone. Both null for null.
    static void SplitNameText(char* text, char*& first, char*& second);
    // Clears the text and the flag; every record passes.
    static bool CheckUserText(const CItemToZaziz& record, CNBString& text, bool& flag);

private:
    // The report of 39 as the editing record, by the mode's rights, its
    // ownership and sharing and the view right of its records; 0 or the status.
    uint8_t OpenReportForEditing(const class CNBRequestLoadEditReport& load, CReport*& report);
    // A web editor's lists of the report: its records or columns, the
    // kind's field and chart choices, the sort fields, the style sheets
    // (the report takes a sheet found by name) and a list report's formats.
    void FillReportEditorChoices(class CNBRequestLoadEditReportResp& response, CReport& report);
    // A list report's section formats, each followed by its columns indented.
    void FillColumnFormatList(CNBListboxData& elements, const class CListReport& report);
    // The submission's issue and customer saved: 0, or the status with its
    // text in message (106 raised).
    uint8_t SubmitReportedBug(class CNBRequestReportBug& report, CNBString& message);
    // The summary mailed where "SpecialPostrillEmail" says, when it is set.
    void QueueSubmissionMail(const CDefect& issue, const CNBString& first, const CNBString& last,
                             const CNBString& email, const CNBString& company,
                             const CNBString& phone);

    // ---- running reports and handing out their files (user_session_report_run.cpp)
public:
    // The style sheets of a report kind (1 detail, 2 distribution, 3 list,
    // 4 trend) as a pop-up whose ids are the sheets' places in the project's
    // list. The detail list is built afresh on each call with selectedId
    // selected; the others once per session, with nothing selected. done
    // becomes true for the four kinds only.
    void GetStyleSheetDropdown(CNBDropdownData& carrier, bool& done, int16_t reportKind,
                               int32_t selectedId);
    // The project's sheet of the kind named by the id in the session's pop-up
    // of that kind (owned by the cache); null before that pop-up was built or
    // when no entry has the id.
    class CStyleSheet* FindStyleSheetForReportKind(int16_t reportKind, int32_t styleSheetId);

    // The session's report worker (its test seams are set here before a run).
    class CNBReportWorkerThread& GetReportWorker();
    // The wait for a run sends a progress text every five ticks.
    void SetReportTickForTest(int32_t ms) { m_nReportTickMs = ms; }

private:
    std::unique_ptr<CNBRequestResponse> HandleRunReportHTMLFilesRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetReportDataRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRunReportHTMLRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDynamicReportHTMLRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDownloadReportResultFileRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetGraphicFileRequest(CNBRequest& request);
    // 195's steps. xmlPath and textSheetPath get the run's temporary files,
    // which the handler deletes on every path.
    void RunReportFiles(class CNBRequestRunReportHTMLFiles& run,
                        class CNBRequestRunReportHTMLFilesResp& response, CNBString& xmlPath,
                        CNBString& textSheetPath);
    // A failed send marks the answer 18 and the session to end with its
    // connection; later texts are not sent.
    bool SendReportProgress(const char* text, CNBRequestResponse& response, bool& clientGone);
    // The owner's right 91, or right 26 for a report shared with the user.
    bool MayRunReport(CNimbraDbCache& cache, const CReport& report);
    // 0, or 5 when the user's group may not view the records or a field is hidden.
    uint8_t CheckReportDataRights(CNimbraDbCache& cache, class CNBReportData& data);
    // The sheet's path by its form: 0, or 100, 101, 102; a sheet sent as
    // text goes into textSheetPath.
    uint8_t PrepareReportStyleSheet(const class CNBReportData& data, CNimbraDbCache& cache,
                                    CNBString& sheetPath, CNBString& textSheetPath);
    // The renderer on the worker, waited for with progress texts: 0, 16 or
    // 103 with the renderer's text.
    uint8_t TransformReport(const CNBString& xmlPath, const CNBString& sheetPath,
                            const CNBString& stylesFolder, const CNBString& linkPrefix,
                            bool hasCharts, int64_t maxReportBytes, CNBRequestResponse& response,
                            bool& clientGone);
    // Web sessions link images through the gateway, others to the temporary folder.
    void GetReportImageLinkPrefix(const CNBString& gateway, const CNBString& cookie,
                                  CNBString& prefix);
    // 195 run on the data for 42 and 108; null when no answer of its class came.
    std::unique_ptr<class CNBRequestRunReportHTMLFilesResp> RunReportDirectly(
        const CNBRequest& outer, std::unique_ptr<class CNBReportData> data,
        const CNBString& prefix);
    // 108's report of a record kind (contents) over the chosen or current records.
    std::unique_ptr<class CNBReportData> BuildChosenRecordsReport(
        class CNBRequestDynamicReportHTML& page, int16_t contents);
    // A detail report gathered with an item, or a list with a row.
    bool HasReportPages(class CNBReportData& data);

    std::array<std::unique_ptr<CNBDropdownData>, 4> m_styleSheetLists;
    std::shared_ptr<struct CNBSessionReportWorker> m_pReportWorker;
    int32_t m_nReportTickMs = 1000;

    // ---- diagrams, links and issue hyperlinks (user_session_links.cpp)
    // (user_session_diagrams.cpp, user_session_hyperlinks.cpp)
public:
    // The drawing program and its wall-clock limit (tests use a stand-in).
    void SetDrawingProgram(const char* path, int32_t timeoutMs) {
        m_strDrawingProgram = path;
        m_nDrawingTimeoutMs = timeoutMs;
    }
    // The link the session edits and the index entries of its items; null
    // when none.
    CLink* GetEditingLink() const { return m_pEditingLink.get(); }
    CLinkedItemInfoList* GetEditingLinkItems() const { return m_pEditingLinkItems.get(); }

private:
    std::unique_ptr<CNBRequestResponse> HandleRunWorkflowGraphRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGenerateLinkDiagram(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRetrieveLinkedItemInfo(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRetrieveLinkedItemInfoForFilter(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebRetrieveLinkedItemInfoForFilter(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditLinkRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateEditLinkRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditLinkRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditLinkRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadAddDefectsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddItemListToLink(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleRetrieveLinkManager(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetDefectHyperlinkList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDeleteDefectHyperlink(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebGetEditHyperlinkList(CNBRequest& request);
    // Draws the graph text as a JPEG beside a listed description file, with
    // no cache lock held: 0 with the picture's path (a web session: its file
    // name) in picture, else 100 or 16 (dot's error logged).
    uint8_t DrawGraphPicture(const CNBString& graph, CNBString& picture);
    // The item's links cut out of the project's manager, restricted items
    // hidden; null when the item is not in the session's list of its kind
    // or has no links. The cache read-locked.
    std::unique_ptr<CLinkManager> BuildItemLinkManager(int32_t kind, int32_t recordId);
    // The issues that pass the filter (every issue for null) and the
    // group's restriction, as new index entries.
    std::unique_ptr<CLinkedItemInfoList> BuildLinkedItemInfoListForFilter(CDefectFilter* filter);
    // A copy of the find filter (-2) or of a cached filter (an id); a new
    // empty filter when there is none and orNew is set, else null.
    std::unique_ptr<CDefectFilter> CopyChosenFilter(int32_t filterId, bool orNew);
    // A contains restriction on the field put in front of the filter's
    // rows; false with the refusal (16) on the response.
    bool PrependContainsRestriction(CDefectFilter& filter, int32_t field, const CNBString& text,
                                    CNBRequestResponse& response);
    // The session's link lock released and its link, index and search
    // filter dropped; the search selection back to -1.
    void DropEditingLink();
    // A copy of the project's hyperlinks into the answer: false with 106
    // and the busy text when the cache cannot be had.
    bool CopyHyperlinksInto(class CNBHyperlinkListResponse& response);

    std::shared_ptr<CLink> m_pEditingLink;
    std::shared_ptr<CLinkedItemInfoList> m_pEditingLinkItems;
    bool m_bEditingLinkLocked = false;
    // 348's filter: -1 not chosen yet, 0 none, -3 a copy of the find filter.
    int32_t m_nAddIssuesFilterId = -1;
    std::unique_ptr<CDefectFilter> m_pAddIssuesFilter;
    std::string m_strDrawingProgram = "/usr/bin/dot";
    int32_t m_nDrawingTimeoutMs = 30000;

    // ---- spelling, signatures, the submission page and bug-file imports
    // (user_session_spelling.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleCheckSpelling(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddUserLexiconWords(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadAddEditLexiconWords(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateLexiconWords(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditLexiconWords(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditLexiconWords(CNBRequest& request);
    // (user_session_signatures.cpp)
    std::unique_ptr<CNBRequestResponse> HandleValidateSignatureRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditElectronicSignature(CNBRequest& request);
    int32_t GetFailedSignatureAttempts() const { return m_nFailedSignatureAttempts; }
    // (user_session_bug_import.cpp)
    std::unique_ptr<CNBRequestResponse> HandleImportFenlarkFile(CNBRequest& request);
    // The installed language lexicons as id 0 "<not set>" then each
    // language by name; always true.
    bool FillLexiconDropdown(CNBDropdownData& dropdown);
    // Whether an installed language lexicon has the language id (-1 never).
    bool IsLexiconAvailable(int32_t lexiconId);

private:
    // The dictionary of the user record or project options being edited;
    // null for any other edit (a customer's included).
    CUserLexiconInfo* GetEditedLexiconInfo();
    // 270's change of the working list: 0, or 2, 11, 15.
    uint8_t ApplyLexiconUpdate(const class CNBRequestUpdateLexiconWords& update);
    // The component against the user's password: the project's copy, or the
    // account server for a directory user (waited set when it was refused
    // and the logon wait taken).
    bool IsSignatureComponentRight(const CUser& user, const char* component, bool& waited);
    // Between 269 and 272 or 271.
    std::unique_ptr<CLexiconWordList> m_pLexiconWorkingList;
    // Misses since the last good signature.
    int32_t m_nFailedSignatureAttempts = 0;

    // ---- value lists, pop-up list editing and labels (user_session_value_lists.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleGetFieldItemNameEditObjListRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveFieldItemNameEditObjListRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleMoveEditPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSortEditPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddEditPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDeleteEditPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDeleteCheckPopupList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetFieldDisplayNameListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveFieldDisplayNameListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditFieldDisplayNameList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetSessionSecurityAndRenamableFields(
        CNBRequest& request);

    // How a step of the pop-up list editor finds its list.
    struct SPopupListEdit {
        CFieldItemNameEditObjList* list = nullptr;
        bool viewOnly = false;
        // The session holds the project administrator lock.
        bool holdsAdminLock = false;
        uint8_t status = 0;
        CNBString message;
    };
    // Starts editing a value list ('eddi': of the event drop-down field; the
    // custom codes: a working copy of the custom field's values); 22 with the
    // holder's name in message when another session holds its lock.
    uint8_t BeginEditPopupList(int32_t code, int32_t owner, int32_t field, CNBString& message);
    // The list a step works on; status 12 when there is none, 11 for a code
    // the editor does not know.
    SPopupListEdit GetEditPopupList(int32_t code, int32_t owner, int32_t field);
    // The value lists of the pop-up fields ('comp' to 'vrsn').
    static bool IsPopupListCode(int32_t code);

private:
    // The custom field whose values are edited, among the edited custom
    // field definitions ('cudf', or the workflow's edited event for 'wflw').
    CNBFieldDefinition* FindEditedCustomField(int32_t code, int32_t owner, int32_t field);
    CNBFieldDefinitionList* GetEditedCustomFields(int32_t code);
    // The request's right: 93 for the version list, else 29.
    bool MayEditValueList(int32_t code) const;
    // The list a step of 154 to 158 changes, after the right; null with the
    // response refused (status byte 16) when there is none, it is view only
    // or the administrator lock is needed and not held.
    CFieldItemNameEditObjList* StartPopupListStep(CNBRequest& request, bool needsAdminLock,
                                                  CNBRequestResponse& response);
    // 153 for a custom field's values: the definition's texts and place
    // (with the administrator lock), the values into it; 'zddc' saves the
    // definitions at once. A status with its message.
    uint8_t SaveCustomFieldValues(CNBRequest& save, SPopupListEdit& edit, CNBString& message);
    std::shared_ptr<CFieldItemNameEditObjList> m_pPopupItemsCopy;
    int32_t m_nPopupItemsCode = 0;
    int32_t m_nPopupItemsOwner = 0;
    int32_t m_nPopupItemsField = 0;

    // ---- custom field definitions (user_session_custom_fields.cpp)
public:
    // The definitions a custom-field request addresses: the event's being
    // edited in the workflow for 'wflw', else the 'cudf' edit object's. Null
    // with status and text set; editMode (2 view only) and owningId (0, or
    // the event's key) may be null.
    class CNBFieldDefinitionListEditObj* GetCustomFieldListForEdit(int32_t ownerKind,
                                                                   CNBString& errorText,
                                                                   uint8_t& status,
                                                                   int32_t* editMode,
                                                                   int32_t* owningId);
    // Whether the changed definition may stay in the list: lengths with the
    // code prefixed, then the uniqueness among the issue and event custom
    // fields ('dfct') or the workflow's field check ('wflw'). False with
    // status and text set; the read lock is given back.
    bool ValidateCustomFieldDefinition(const class CNBFieldDefinition* definition,
                                       class CNBFieldDefinitionList* list, int32_t ownerKind,
                                       CNBString& errorText, uint8_t& status);
    // One row per live definition of the owner by position ("[pos] name
    // [type] [%code%]", with eventFields the basic event fields left out and
    // " [Active]" or " [Inactive]" added); "<None Defined>" (0) when none.
    void FillCustomFieldRows(CNBDropdownData& rows, const class CNBFieldDefinitionList& fields,
                             int32_t ownerId, bool eventFields);
    // The event page of the workflow's edited event (eventId -1: whichever
    // is edited), its tab's data, page mode, navigation and labels; status
    // 12 when that event is not the edited one, 16 without a lookup.
    std::unique_ptr<class CNBReqDispEventDefinitionDlgResp> BuildEventDefinitionDlgResp(
        const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t eventId);

private:
    std::unique_ptr<CNBRequestResponse> HandleGetCustomFieldDefinitionEditObjListRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveCustomFieldDefinitionEditObjListRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditCustomFields(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditCustomFields(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditCustomFields(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleMoveEditCustomFields(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddCustomField(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDeleteEditCustomFields(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateCustomFieldsOptionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleEditCustomField(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleEditCustomFieldEdit(CNBRequest& request);
    // The project administrator lock is this session's.
    bool HoldsProjectAdminLock();
    // The issue custom fields stored under this session's 'cudf' lock (which
    // the cache gives back), with the main window's count when the session
    // holds the administrator lock; the cache's result.
    int32_t SaveIssueCustomFields(CNimbraDbCache& cache, class CNBFieldDefinitionList& definitions,
                                  int16_t mainWindowCount);
    // The issue custom fields' uniqueness against the project's event custom
    // fields (read-locked cache): 0, 12 without a cache or 86.
    uint8_t CheckIssueCustomFieldUniqueness(const class CNBFieldDefinition& definition,
                                            const class CNBFieldDefinitionList& list,
                                            CNBString& errorText);
    // After a save or cancel the next load takes the count from the project.
    void ResetCustomFieldCount() { m_bCustomFieldCountFromCache = true; }

    // The number of custom fields the main window shows, as the client set
    // it while editing; taken from the project while the flag is set.
    int16_t m_nCustomFieldsOnMainWindow = 0;
    bool m_bCustomFieldCountFromCache = true;
    // The workflow's edited event whose fields a 'wflw' load snapshot (for
    // the cancel) until that editing is saved or cancelled.
    bool m_bEventFieldsSnapshotTaken = false;
    int32_t m_nEventFieldsSnapshotKey = 0;

    // ---- required fields, defaults and field relationships (user_session_relationships.cpp)
    std::unique_ptr<CNBRequestResponse> HandleRequestGetFieldDefListForReqFldsDefValsEdit(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveReqFldsDefValsEdit(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditFieldDefaultListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateFieldDefaultListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditFieldDefaultListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelWebEditFieldDefaultsList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetFieldRelationshipsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveFieldRelationshipsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadFormFieldRelationshipsRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditFieldRelationshipsRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleReportFieldRelationshipsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateFieldRelationshipsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateFieldValueRelationshipsRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditFieldRelationshipsRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditFieldRelationshipsRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelTempFieldRelationshipsRequest(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddFieldRelationshipsRequest(CNBRequest& request);
    // The edited definitions or relationships when the session edits that
    // configuration, else null.
    CNBFieldDefinitionListEditObj* GetEditedFieldDefaults() const;
    CRelationalFieldRecordList* GetEditedRelationships() const;
    // A cache save's failure code answered with its status and text.
    void RefuseSaveResult(CNBRequestResponse& response, int32_t code);
    // 22 when another session holds the lock of what is edited; the page
    // then shows 'Y' and the holder's name.
    uint8_t NoteLockHeldElsewhere(CNBConfigPageResponse& response);
    // "parent&nbsp;-&gt;&nbsp;child" with both names encoded; false when a
    // field has no name.
    bool GetRelationshipTitle(const CRelationalFieldRecord& relationship, CNBString& title,
                              CNBString* parentName = nullptr, CNBString* childName = nullptr);
    // The possible parents (issue and event pop-ups) and the children the
    // selected parent may take, over the edited relationships.
    void FillRelationshipFieldDropdowns(const CRelationalFieldRecordList& relationships,
                                        int32_t parentKey, CNBDropdownData& parents,
                                        CNBDropdownData& children);
    // The relationship being edited gets the rows of its rules' HTML table.
    void AppendRelationshipTable(CNBString& table, const CNBString& parentName,
                                 const CNBString& childName);

public:
    // A web choice over the rule of one parent value: every child value
    // chosen (or a choice text starting "Select") removes the rule; else the
    // rule lists exactly the child values not chosen (childIds are
    // comma-separated).
    void UpdateParentChildRule(CRelationalFieldRecord& relationship, const CNBString& childIds,
                               const CNBString& choice, int32_t parentItemId);
    // One relationship's rows of an HTML table: each parent value with "All
    // Fields", or spanning the rows of the child values its rule allows.
    // Nothing when the lookup cannot be had.
    void AppendFieldRelationshipHtmlRows(CNBString& html,
                                         const CRelationalFieldRecord& relationship);
    // The working copy of the one relationship whose value rules the web
    // gateway edits; null when none.
    CRelationalFieldRecord* GetEditingRelationship() const { return m_pEditingRelationship.get(); }

private:
    // A shared pointer: its class stays out of this header.
    std::shared_ptr<CRelationalFieldRecord> m_pEditingRelationship;

    // ---- session administration, mail to users, import and export (user_session_admin.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleGetActiveSessionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleTimeoutSessionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSendEmailRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetUsernameRequest(CNBRequest& request);
    // (user_session_import_export.cpp, user_session_export.cpp)
    std::unique_ptr<CNBRequestResponse> HandleImportDefect(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandlePerformServerImport(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleImportUserOrCustomer(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleExportRecordsRequest(CNBRequest& request);
    // (user_session_xml_import.cpp)
    std::unique_ptr<CNBRequestResponse> HandleImportXMLFileRequest(CNBRequest& request);
    // One issue from one delimited line (columns: issue field codes); the
    // response gets status 16 and the failure's text when the line fails.
    void ImportDefectFromTextLine(const CAdvDynamicArray& columns, char delimiter, bool quoted,
                                  const char* line, int32_t length, bool keepsVersionList,
                                  CNBRequestResponse& response,
                                  const CElectronicSignature* signature);

private:
    // The project's web and other user sessions into the response.
    void FillActiveSessionLists(class CNBSessionListResponse& response);
    // The id of a pop-up custom field's value named so (added when missing).
    int32_t FindOrAddImportCustomItem(CNimbraDbCache& cache, int32_t fieldKey,
                                      const CNBString& name);
    // The user a text names (created when unknown); -1 when it names nobody.
    int32_t FindOrAddImportUser(CNimbraDbCache& cache, const CNBString& text);
    // The id of the value named in the list (added when missing).
    int32_t FindOrAddImportItem(CNimbraDbCache& cache, int32_t listCode, const CNBString& text);

    // ---- project options (user_session_options.cpp)
    std::unique_ptr<CNBRequestResponse> HandleGetNBDbOptionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveNBDbOptionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditNBDBOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateEditNBDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditNBDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditNBDbOptions(CNBRequest& request);
    // The options the session edits under 'dbop' (key 0); null when none.
    CNBDbOptions* GetEditedOptions() const;
    // The options sheet's choice lists, labels and dictionaries; the lookup
    // is set up and the cache read-locked.
    void FillOptionsSheetChoices(CNimbraDbCache& cache, const CNBDbOptions& options,
                                 class CNBRequestLoadEditNBDbOptionsResp& response);

    // ---- e-mail templates, source control, preferences and display settings
    // (user_session_settings.cpp)
public:
    // The pop-up custom fields of the definitions as web edit entries: owner
    // given, those of that owner (match) or of every other one (no match),
    // or all owners; event fields carry their event's order in the workflow.
    static void FillDropdownFieldEditList(class CWebDropdownFieldDefEditInfoList& list,
                                          const CNBFieldDefinitionList& definitions,
                                          const class CWorkflow* workflow, int32_t owner,
                                          bool match, bool allOwners);

private:
    // A non-zero cache result as the answer's status and text.
    void RefuseWithRecordError(CNBRequestResponse& response, int32_t result) const;
    std::unique_ptr<CNBRequestResponse> HandleLoadEditColumnHeadingsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetSessionSecurityListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveDisplaySettingsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveSCCIConfigurationDataRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetSCCIConfigurationDataRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetEmailTemplatesListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEmailTemplateListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditEmailTemplateRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateEmailTemplatesRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditEmailTemplateRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditEmailTemplatesRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetProjectAdminRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditBulkFieldChanges(CNBRequest& request);
    // The column choices of a list window: "-- Not Used --", then the kind's
    // fields the user may show.
    void FillColumnChoices(int32_t kind, CNBDropdownData& choices);
    // The session's 'etmp' copy; null when it edits something else.
    class CEmailTemplateList* GetEditedEmailTemplates();

    // ---- the workflow from the Windows client (user_session_workflow.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleGetDefectWorkflowDefinition(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditWorkflow(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelEditWorkflow(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveEditWorkflow(CNBRequest& request);

private:
    // The editing has ended: the copies go, and the 'wflw' lock and the
    // administrator lock are given back.
    void EndWindowsWorkflowEdit(CNimbraDbCache& cache);
    // The pending copy checked against the server's marks and saved; false
    // with the response refused.
    bool SavePendingWorkflow(CNimbraDbCache& cache, CNBRequestResponse& response);
    // The desktop dialog's copy (203 to 204), apart from the editing slot,
    // and the copy a save (205) received; shared pointers keep their class
    // out of this header.
    std::shared_ptr<class CDefectWorkflowEditObj> m_pWorkflowEdit;
    std::shared_ptr<CDefectWorkflowEditObj> m_pPendingWorkflow;

    // ---- the workflow from the web gateway (user_session_web_workflow.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleWebBeginConfigWorkflow(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEndConfigWorkflow(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebDispConfigWorkflowDlg(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEvalWorkflow(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebCfgWfTabPageAction(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebAddCommitEditStateDefinition(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEditStateTransition(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEditWorkflowAssignRules(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebResetWorkflowEditObj(CNBRequest& request);
    // (user_session_web_workflow_events.cpp)
    std::unique_ptr<CNBRequestResponse> HandleWebEventDefinitionEditAction(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateEventDefWinIconFile(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleEventDefFieldEditAction(CNBRequest& request);
    // The main workflow page: the edited copy's tab, mode and the lists of
    // that tab, navigation and labels (status 16 without a lookup).
    std::unique_ptr<class CNBReqDispConfigWorkflowDlgResp> BuildDispConfigWorkflowDlgResp(
        const CNBRequest& request, CWebDefectWorkflowEditObj& workflow);

private:
    // The navigation flags and the field labels of a workflow page; false
    // with status 16 on the page when the lookup cannot be had.
    bool FillWorkflowPageLabels(CNBRequestResponse& page, int16_t& flags,
                                class CFieldDisplayNameLookupList& labels);
    // 226 on the states (list 0) and events (list 1) tabs.
    std::unique_ptr<CNBRequestResponse> HandleWebCfgWfStateEventsTabCmd(
        CNBRequest& request, CWebDefectWorkflowEditObj& workflow);
    // The state page: a new state (stateId 0) or the copy's state, lent.
    std::unique_ptr<CNBRequestResponse> HandleBeginAddEditViewStateDefinition(
        const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t stateId);
    std::unique_ptr<CNBRequestResponse> BuildStateTransitionDlgResp(
        const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t stateId);
    std::unique_ptr<CNBRequestResponse> BuildWorkflowAssignRulesDlgResp(
        const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t stateId);
    std::unique_ptr<CNBRequestResponse> BuildEventDefFieldEditDlgResp(
        const CNBRequest& request, CWebDefectWorkflowEditObj& workflow, int32_t eventId,
        int16_t fieldId);
    // The event page's posted values into the edited event: a status, with
    // its text in message.
    uint8_t HandleUpdateEventDefinitionEditRequest(
        const class CNBReqUpdateEventDefinitionEdit& page, CWebDefectWorkflowEditObj& workflow,
        CNBString& message);
    // A warning the page confirms by sending its request again; its line
    // breaks become HTML breaks.
    static std::unique_ptr<class CNBReqConfigWorkflowWarningResp> BuildWorkflowWarningResp(
        const CNBRequest& request, const CNBString& text);
    // Whether the event being edited was informational when its editing began.
    bool m_bWebEventBeganInformational = false;

    // ---- notification and auto-assignment rules (user_session_rules.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleGetNotifyRulesManagerForEdit(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleEndEditOfNotifyRulesManager(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleEditAutoAssignRulesManager(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveCancelAutoAssignRulesManager(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebBeginEditFilterRulesManager(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEndEditFilterRulesManager(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebDispSetupFilterRuleListPage(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebSetupRuleSetCmd(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEndFilterRuleEdit(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleLoadEditPrefsRequest(CNBRequest& request);
    // The rule-set choices of a kind (1 and 2 the manager the web editor
    // holds, 3 and 4 the user's own rules), the remembered one selected or
    // else the first; nothing for kind 0.
    void FillRuleManagerPage(CNBDropdownData& dropdown, int32_t kind, const CUser* user);

private:
    // The record lock held or taken now; false with the holder's lock on
    // the response (status 0) when another session has it.
    template <class Response>
    bool TakeRulesLock(int32_t recordId, int32_t lockType, Response& response);
    // The Windows client's end of a manager edit: right, lock, save, release.
    template <class Manager>
    void SaveRulesManagerAndUnlock(CNBRulesManagerSaveRequest<Manager>& request, int32_t right,
                                   int32_t lockType, int32_t recordId,
                                   CNBRequestResponse& response);
    // The web editor's manager of (id, kind) and its page mode; null with the
    // response refused.
    CFilterRulesManager* GetFilterRulesManagerFromWebEO(int32_t managerId, int32_t kind,
                                                        CNBRequestResponse& response,
                                                        int32_t& pageMode);
    // The session's user for project rules, the edited user for personal ones.
    const CUser* GetRulesOwner(int32_t kind);
    void BuildEditFilterRulesManagerResp(class CNBReqWebDispEditFilterRulesManagerResp& page,
                                         int32_t kind);
    void BuildWebDispSetupFilterRuleListPageResp(
        class CNBReqWebDispSetupFilterRuleListPageResp& page, CFilterRuleList& list,
        const CFilterRulesManager& manager, int32_t kind);
    // 0, or 16 when a personal rule's page names another user's rules.
    uint8_t BuildWebDispFilterRuleResp(class CNBReqWebDispFilterRuleResp& page, CFilterRule& rule,
                                       const CFilterRulesManager& manager, int32_t kind,
                                       int32_t place);
    // Name, filter, description and state of a rule's row, not encoded.
    void AppendRuleRowText(CNBString& row, const CFilterRule& rule, int32_t kind);
    bool CheckRule(const CFilterRule& rule, const CFilterRuleList& list,
                   const CFilterRulesManager& manager, int32_t kind, CNBStringList& problems,
                   bool skipOwnChecks) const;
    std::unique_ptr<CNBRequestResponse> RunRuleListCommand(
        class CNBReqWebHandleSetupRuleSetCmd& cmd, CFilterRulesManager& manager, int32_t kind,
        int32_t mode, std::unique_ptr<CNBRequestResponse> plain);
    // OK (commit) or Cancel of the list page.
    std::unique_ptr<CNBRequestResponse> CloseRuleList(class CNBReqWebHandleSetupRuleSetCmd& cmd,
                                                      CFilterRuleList& list,
                                                      CFilterRulesManager& manager, int32_t kind,
                                                      bool commit,
                                                      std::unique_ptr<CNBRequestResponse> plain);
    void FillPrefsResponse(class CNBRequestLoadEditPrefsResp& response, CUser& user,
                           const CNBDbOptions& options);
    // The rule-set page's choice last opened, selected when it is shown again.
    int32_t m_nRuleManagerChoice = 0;

    // ---- link definitions (user_session_link_definitions.cpp)
public:
    std::unique_ptr<CNBRequestResponse> HandleRetrieveLinkDefinitionList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUnlockLinkDefinitionList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveLinkDefinitionList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebBeginEditLinkDefinitionList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEditLinkDefinitionList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebEditLinkDefinition(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleWebViewLinkDefinition(CNBRequest& request);

private:
    // The steps of 308: the list commands, the page of one definition, the
    // end of editing.
    std::unique_ptr<CNBRequestResponse> HandleDispEditLinkDefinitionListResponse(
        class CNBReqWebEditLinkDefinitionList& request);
    std::unique_ptr<CNBRequestResponse> HandleDispLinkDefinitionResponse(
        class CNBReqWebEditLinkDefinitionList& request);
    std::unique_ptr<CNBRequestResponse> HandleEndEditLinkDefinitionListResponse(
        class CNBReqWebEditLinkDefinitionList& request);
    // Field labels, navigation, the rows and the row of the definition at
    // the 1-based place selected (none for 0); the lock flags are the caller's.
    void BuildLinkDefinitionListPage(class CNBReqWebDispLinkDefinitionListResp& response,
                                     class CLinkDefinitionList& list, int32_t selectedPlace);
    // One row per live definition, its place as id, its texts HTML-encoded.
    static void FillLinkDefinitionRows(CNBDropdownData& rows,
                                       const class CLinkDefinitionList& list);
    // The web edit object when it is the link definitions, else null.
    class CLinkDefinitionList* GetLinkDefinitionEditObj() const;
    // Whether the session may add and re-order (holds 'ldfn') and whether it
    // may also change and delete (holds the project alone).
    void GetLinkDefinitionEditRights(bool& holdsLock, bool& exclusive);
    // Right 136 and the web edit object for a step of the pages, with the
    // two rights; null with the response refused.
    class CLinkDefinitionList* StartLinkDefinitionStep(CNBRequestResponse& response,
                                                       bool& holdsLock, bool& exclusive);
    // The Windows client's copy dropped, its 'ldfn' lock and the exclusive
    // lock given back.
    void EndLinkDefinitionEditing();
    // A sent list checked against the cached one: 0, 5 for a stored
    // definition changed or deleted without the exclusive lock, 221 for one
    // deleted that links use.
    uint8_t CheckSentLinkDefinitions(CNimbraDbCache& cache, class CLinkDefinitionList& sent,
                                     CNBString& text);

    // The Windows client's copy between 293 and 295 or 294.
    std::shared_ptr<class CLinkDefinitionList> m_pLinkDefinitionsCopy;

    // Under the notification mutex; a time-out drops them and logs it.
    void QueueNotifications(const std::function<void(CChangeNotificationList&)>& add);
    // Ends the session's work: account-server logoff, locks, the log line.
    void EndSession(int32_t reason, const char* place, const char* logText);

    int32_t m_nDatabaseId = 0;
    CNBString m_strLoginName;
    CNBString m_strUserDisplayName;
    CNBString m_strProjectName;
    bool m_bRestrictedCommandSet = false;
    bool m_bMayChangePassword = false;
    bool m_bRepeatedLogon = false;
    bool m_bLoggedOnAtKeyholm = false;
    bool m_bLoggedOffAtKeyholm = false;
    int16_t m_nLogonRights = 0;
    int16_t m_nClientLogonValue = 0;
    CUserDisplaySettings m_displaySettings;
    CSecurity m_security;
    CFieldSecurityList m_fieldSecurity;
    int32_t m_nGroupFilterId = 0;
    bool m_bGroupOwnIssues = false;
    int32_t m_nCurrentIssueFilterId = 0;
    // The scratch filters and the linked-item list's filter id.
    std::unique_ptr<CDefectFilter> m_pFindFilter;
    std::unique_ptr<CDefectFilter> m_pLinkedItemSearchFilter;
    int32_t m_nLinkedItemListFilterId = 0;
    CNBLookup m_lookup;
    std::unique_ptr<CNBLookup> m_pLookupUpdate;
    int32_t m_nLookupUpdateFlags = 0;
    std::unique_ptr<CChangeNotificationList> m_pClientNotifications;
    std::array<std::unique_ptr<CItemToZazizList>, kListKindCount> m_shownLists;
    CNBStringList m_temporaryReportFiles;
    int32_t m_nHelpDeskReplySeconds = 120;
    // The editing slot.
    int32_t m_nEditingKind = 0;
    int32_t m_nEditingKey = 0;
    std::unique_ptr<CItemToZaziz> m_pEditingRecord;
    std::shared_ptr<void> m_pEditingObject;  // its kind names its class
    bool m_bEditRecordLocked = false;
    CFilterRulesMgrWebEditObj m_webRuleEditor;
    // Per kind of kListKinds: the selection, its cursor and the client's count.
    std::array<std::unique_ptr<CAdvDynamicArray>, kListKindCount> m_selections;
    std::array<int32_t, kListKindCount> m_selectionCursors{};
    std::array<int32_t, kListKindCount> m_kindCounts{};
    // Ids kept in place of a shown list (KeepShownListAsIds).
    std::array<std::unique_ptr<CAdvDynamicArray>, kListKindCount> m_shownIds;
    CElectronicSignatureList m_issuedSignatures;
    // The bulk change being prepared (a shared pointer: its class stays out of this header).
    std::shared_ptr<class CBulkFieldChange> m_pBulkChange;
    std::unique_ptr<CNBCacheReadLock> m_pCacheReadLock;
    std::vector<int32_t> m_rememberedPopups;
    // The first row a web page of each list kind showed (1-based).
    std::array<int32_t, kListKindCount> m_firstVisible{};
    std::unique_ptr<CDefectEvent> m_pEditingEvent;
    // The archive files this session's uploads made (50, 53, 246).
    std::unordered_set<std::string> m_registeredArchiveFiles;
    std::function<bool(const char*)> m_progressObserver;
    // The user last opened and whether it may change its logon.
    bool m_bOpenUserNotLoggedOn = false;
    int32_t m_nOpenUserId = -1;
    bool m_bUserEditMarked = false;
    int32_t m_nUserEditMarkId = 0;
    // The issue-history sort for this session: column 1..3, direction 1
    // ascending or 2 descending.
    int32_t m_nHistorySortColumn = 1;
    int32_t m_nHistorySortDirection = 2;
    CNBMutex m_mutexNotifications;
    CChangeNotificationList m_queuedNotifications;  // under m_mutexNotifications
};
