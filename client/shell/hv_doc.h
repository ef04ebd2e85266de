#pragma once
// CHVDoc: the base of the client's document, the object that stands for the
// one project the person has open. Every window reaches the server, the
// cache and the window manager through it.
//
// It is the single road of every request (SendRequest: wait cursor, the
// connection test, the transaction, the failure shown, and the two
// follow-ups any answer can ask for: refresh the lookups, fetch the change
// notices); it keeps the logon alive with a handshake every 30 seconds of
// idleness and turns a lost connection into the application's forced
// logoff at the next timer step; it fetches records through the cache and
// the data of list windows.
//
//     std::unique_ptr<CNBRequest> response;
//     CNBRequestUnlockItemToZaziz unlock(kItemKindDefect, 17);
//     if (document.SendRequest(&unlock, response)) { ... }   // shown when it fails
//
// Everything runs on the user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "client/shell/base/app_base.h"
#include "common/nb_string.h"
#include "common/wire/socket_ind.h"

class CAdvDynamicArray;
class CCacheBase;
class CChangeNotificationList;
class CDefectFilter;
class CFieldSecurityList;
class CItemToZaziz;
class CNBBackendServer;
class CNBCache;
class CNBLookup;
class CNBRecordListData;
class CNBReportData;
class CNBRequest;
class CReport;
class TWindow;
class CUserDisplaySettings;
class CWindowManager;

// Modes of a fetch and of an item window.
enum : int32_t {
    kItemModeAdd = 0,
    kItemModeEdit = 1,
    kItemModeView = 2,
    kItemModeAddOnce = 3,
};

// Whole seconds of a steady clock; tests inject their own.
using NBSecondsClock = std::function<uint32_t()>;

// What a record fetch hands back beside the record.
struct CNBRetrieveExtra {
    // Issues: the link manager; links: the linked-item list (handed over).
    std::unique_ptr<class CLinkManager> m_pLinkManager;
    std::unique_ptr<class CLinkedItemInfoList> m_pLinkedItems;
    // Users and customers: true when the user has no session on the server.
    bool m_bNotLoggedOn = false;
    // Reports: the type of report an add window makes (1 to 4).
    int32_t m_nReportType = 0;
};

class CHVDoc : public CHVAppDocument {
public:
    static constexpr int32_t kKeepAliveSeconds = 30;
    // Above the 10 s the server may wait on its notification lock, far
    // below a request's 120 s.
    static constexpr int32_t kHandshakeTimeoutSeconds = 15;
    static constexpr int32_t kFirstTimerMs = 50;
    static constexpr int32_t kTimerMs = 1000;

    CHVDoc();
    ~CHVDoc() override;
    CHVDoc(const CHVDoc&) = delete;
    CHVDoc& operator=(const CHVDoc&) = delete;

    // The derived document takes the project from the logon answer.
    virtual bool OpenDocument(int32_t projectId, class CNBRequestLogonResp& logon,
                              CNBBackendServer* server);
    // Records the open list windows and closes every window; false when the
    // person kept one open.
    virtual bool SaveWorkspace();
    virtual void RetrieveItem(int32_t kind, int32_t id, int32_t mode, CNBRetrieveExtra* extra) = 0;
    // settingsEditable: users and customers, whether the display settings
    // were editable in the window.
    virtual bool SaveItem(int32_t kind, CItemToZaziz* record, bool ownsRecord,
                          bool settingsEditable, const char* text) = 0;
    // lock: when given, the lock the server took for editing them.
    virtual std::unique_ptr<CUserDisplaySettings> GetDisplaySettings(
        int32_t userId, std::unique_ptr<class CRecordLock>* lock) = 0;
    // The logged-on user's settings: kind 0 sends the whole settings, a list
    // kind that list window's.
    virtual bool SaveDisplaySettings(int32_t kind) = 0;
    virtual void RefreshLookups(bool merge, int32_t changeFlags) = 0;
    virtual std::unique_ptr<CNBReportData> GetReportData(const CReport& report) = 0;
    virtual void OnChangeNotifications(const CChangeNotificationList& changes);
    virtual void SetUserSecurity(std::unique_ptr<CAdvDynamicArray> deniedCommands,
                                 std::unique_ptr<CAdvDynamicArray> deniedEvents,
                                 std::unique_ptr<CAdvDynamicArray> deniedGlobalRights) = 0;
    virtual std::unique_ptr<CItemToZaziz> CreateNewItem(int32_t kind) = 0;
    virtual const void* GetKindObject(int32_t kind) = 0;
    // The keep-alive is due now: the next timer step comes after stepMs
    // (the 1000 ms period resumes with the handshake it sends).
    virtual void StartTimer(int32_t stepMs = kFirstTimerMs);

    // CHVAppDocument
    void OnTimer() override;
    bool IsTimerActive() const override { return m_bTimerActive; }
    const CHVLookup* GetProjectLookup() const override;
    const CUserDisplaySettings* GetUserDisplaySettings() const override {
        return m_pUserSettings.get();
    }

    // ---- the road to the server
    // True when the transaction went through and the answer's error bit is
    // clear; the caller owns the response either way.
    bool SendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                     const NBProgressCallback& callback = {}, int32_t changeFlags = 0,
                     bool quiet = false);
    void ReportBackendError();
    void BeginBusy();
    void EndBusy();
    int32_t GetSessionID() const;

    // ---- keep-alive
    void KeepAliveIfIdle();
    void SendKeepAlive() override;
    void ResetKeepAliveDeadline();

    // ---- change notices
    void CheckForChanges();

    // ---- records and item windows
    // The record stays the cache's.
    CItemToZaziz* GetItem(int32_t kind, int32_t id, int32_t mode, CNBRetrieveExtra* extra);
    CItemToZaziz* FindCachedItem(int32_t kind, int32_t id) const;
    void StoreCachedItem(int32_t kind, std::unique_ptr<CItemToZaziz> record);
    // The cache's import ('mprt') or export ('xprt') templates for the
    // project's lifetime; null for another code.
    class CImportExportTemplateList* GetCachedTemplates(int32_t listCode) const;
    void ForgetLock(int32_t id, int32_t kind);
    const CUserDisplaySettings* FindUserDisplaySettings(int32_t userId) const;
    void OpenItemWindow(int32_t kind, int32_t mode, const CAdvDynamicArray* ids, int32_t position,
                        bool ownsIds, CNBRetrieveExtra* extra);
    void OpenReportWindow(const CReport& report);
    void ShowPrintPreview(TWindow* previewWindow, const char* title);

    // ---- lists
    void GetRecordList(int32_t kind, const CAdvDynamicArray* ids, bool byIds);
    CNBRecordListData* RefreshRecordList(int32_t kind, const CAdvDynamicArray* ids, bool force,
                                         bool byIds);

    // ---- generic requests (hv_doc_requests.cpp)
    // Each goes through SendRequest; what the caller gets is the caller's.
    // Id lists leave out -1, and nothing is sent when no id remains.

    // A column of an export template as the template holds it: 8 bytes.
    struct CNBExportColumn {
        int32_t m_nFieldId;
        uint8_t m_bChosen;
    };

    std::unique_ptr<class CItemToZazizList> GetItemList(int32_t kind, const CAdvDynamicArray* ids);
    // Ends the server's edit lock of the record.
    void UnlockItem(int32_t kind, int32_t id);
    // The ids become the reports whose fields the person may see; unchanged
    // when the request fails.
    void FilterReportListByHiddenFields(CAdvDynamicArray& reportIds);
    void DeleteRecords(int32_t kind, const CAdvDynamicArray* ids,
                       const class CElectronicSignature* signature);
    // Uploads the local file; the server's archive name goes into the
    // attachment.
    bool ArchiveFile(class CFileAttachment& attachment);
    // Quiet. The received file's path goes into the attachment, which then
    // answers for the file.
    bool RetrieveArchivedFile(CFileAttachment& attachment);
    void SendEmail(const CAdvDynamicArray* recipients, const char* subject, const char* message);
    // structureChangeable: no other user is logged on. The outputs are
    // zero when the request fails.
    std::unique_ptr<class CNBFieldDefinitionListEditObj> GetCustomFieldDefinitions(
        int32_t recordType, bool* structureChangeable, int16_t* mainPageCount,
        std::unique_ptr<class CRecordLock>* lock);
    bool SaveCustomFieldDefinitions(const CNBFieldDefinitionListEditObj& definitions,
                                    int16_t mainPageCount);
    std::unique_ptr<CNBFieldDefinitionListEditObj> GetRequiredFieldDefaults(
        int32_t recordType, std::unique_ptr<CRecordLock>* lock);
    bool SaveRequiredFieldDefaults(const CNBFieldDefinitionListEditObj& definitions);
    bool GetActiveSessions(std::unique_ptr<class CNBDropdownData>* webSessions,
                           std::unique_ptr<CNBDropdownData>* otherSessions);
    // Ends the listed sessions; the lists after it as GetActiveSessions.
    bool TimeoutSessions(const CAdvDynamicArray& webSessionIds,
                         const CAdvDynamicArray& otherSessionIds,
                         std::unique_ptr<CNBDropdownData>* webSessions,
                         std::unique_ptr<CNBDropdownData>* otherSessions);
    std::unique_ptr<class CEmailTemplateList> GetEmailTemplates(std::unique_ptr<CRecordLock>* lock,
                                                                bool* usesMAPI);
    // False when the server refused the save; it keeps the templates' lock then.
    bool SaveEmailTemplates(const CEmailTemplateList& templates);
    // exactUseMarks: each value says whether records use it.
    std::unique_ptr<class CFieldItemNameEditObjList> GetListValues(
        int32_t field, bool* exactUseMarks, std::unique_ptr<CRecordLock>* lock);
    // False when the server refused the save; it keeps the list's lock then.
    bool SaveListValues(const CFieldItemNameEditObjList& values);
    std::unique_ptr<class CRelationalFieldRecordList> GetFieldRelationships(
        std::unique_ptr<CRecordLock>* lock);
    bool SaveFieldRelationships(const CRelationalFieldRecordList& relationships);
    std::unique_ptr<class CFieldDisplayNameList> GetFieldLabels(std::unique_ptr<CRecordLock>* lock);
    bool SaveFieldLabels(const CFieldDisplayNameList& labels);
    // The field ids of the chosen columns; every id of the selection.
    std::unique_ptr<class CNBRecordList> GetExportRecordList(int32_t kind, int32_t columnCount,
                                                             const CNBExportColumn* columns,
                                                             const CAdvDynamicArray* selection);
    // activation: 1 active here, 2 inactive here, 3 active everywhere, 4
    // inactive everywhere.
    void ChangeActivation(int32_t kind, const CAdvDynamicArray* ids, int32_t activation);
    // The server's file is copied onto the target path.
    void ExportRecordsToXML(bool selectedOnly, bool withHistory, const char* targetPath,
                            const CAdvDynamicArray* kinds, const CAdvDynamicArray* selection);
    // A progress dialog above 10 ids.
    void DuplicateRecords(int32_t kind, const CAdvDynamicArray* ids,
                          const CElectronicSignature* signature);
    // importNumbers: the issue numbers come from the file; addMissingItems:
    // pop-up values the project lacks are added, else the field's default
    // stands.
    void ImportXMLFile(const char* path, bool importNumbers, bool addMissingItems,
                       bool validateOnly, const CElectronicSignature* signature);

    // ---- state
    int32_t GetProjectID() const { return m_projectID; }
    int32_t GetUserID() const { return m_userID; }
    CNBBackendServer* GetServer() const { return m_pServer; }
    CNBCache* GetCache() const { return m_pCache.get(); }
    CWindowManager* GetWindowManager() const { return m_pWindowManager.get(); }
    // The criteria of the last Advanced Find or find; null before one.
    const CDefectFilter* GetSearchFilter() const { return m_pFindFilter.get(); }
    CNBLookup* GetLookup() const { return m_pLookup.get(); }
    const CFieldSecurityList* GetFieldSecurity() const { return m_pFieldSecurity.get(); }
    bool IsConnectionLost() const { return m_bConnectionLost; }
    // The session ends: the next timer step logs off by force.
    void MarkLoggingOff() { m_bConnectionLost = true; }
    // The back end lost the connection: the same, and the status bar no
    // longer names a logged-on user.
    void NoteConnectionLost();
    bool IsCheckingChanges() const { return m_bCheckingChanges; }
    uint32_t GetNextKeepAlive() const { return m_nextKeepAlive; }

    // Tests: the clock and the handshake's wait.
    void SetClock(NBSecondsClock clock) { m_clock = std::move(clock); }
    void SetHandshakeTimeout(int32_t seconds) { m_handshakeTimeoutSeconds = seconds; }
    uint32_t Now() const;
    // Tests: told the type of each request that goes to the server.
    void SetRequestWatcher(std::function<void(int32_t type)> watcher) {
        m_requestWatcher = std::move(watcher);
    }

protected:
    // Status bar panes.
    static constexpr int32_t kPaneMessage = 0;
    static constexpr int32_t kPaneUser = 1;
    static constexpr int32_t kPaneFive = 5;

    // The application, or null when none is made.
    static CHVWinAppBase* App() { return NBGetAppBase(); }
    void SetTimer(int32_t intervalMs);
    void SetStatusText(int32_t pane, const char* text);

    int32_t m_projectID = -1;
    int32_t m_userID = -1;
    CNBBackendServer* m_pServer = nullptr;
    std::unique_ptr<CNBCache> m_pCache;
    std::unique_ptr<CWindowManager> m_pWindowManager;
    std::unique_ptr<CNBLookup> m_pLookup;
    std::unique_ptr<CFieldSecurityList> m_pFieldSecurity;
    std::unique_ptr<CUserDisplaySettings> m_pUserSettings;
    bool m_bCheckingChanges = false;
    bool m_bWorkspaceSaved = false;
    bool m_bConnectionLost = false;
    int32_t m_keepAliveSeconds = kKeepAliveSeconds;
    uint32_t m_nextKeepAlive = 0;
    std::unique_ptr<CDefectFilter> m_pFindFilter;
    bool m_bTimerActive = false;

private:
    void ShowConnectionLost();
    bool Transact(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                  const NBProgressCallback& callback);

    NBSecondsClock m_clock;
    std::function<void(int32_t)> m_requestWatcher;
    int32_t m_handshakeTimeoutSeconds = kHandshakeTimeoutSeconds;
    int32_t m_nBusy = 0;
};

// The text's label macros through the document's lookup; without a document
// or a lookup, the built-in texts.
void ExpandDocFieldLabels(const CHVDoc* document, CNBString& text);

// The request's progress callback: the status text into the open progress
// dialog.
void OnRequestProgress(CNBRequest* status);

// Holds the wait cursor while it lives.
class CNBBusyScope {
public:
    explicit CNBBusyScope(CHVDoc& document) : m_document(document) { m_document.BeginBusy(); }
    ~CNBBusyScope() { m_document.EndBusy(); }
    CNBBusyScope(const CNBBusyScope&) = delete;
    CNBBusyScope& operator=(const CNBBusyScope&) = delete;

private:
    CHVDoc& m_document;
};
