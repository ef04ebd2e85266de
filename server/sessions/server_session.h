#pragma once
// CNBServerSession: the session of a product-server peer (the source-control
// or the help-desk server) that logged on to one project as one of its users
// (request 1024). It acts with that user's identity and security group; its
// handlers fetch issue lists, filters and reports for the peer and add or
// change issues for it.
//
//     auto session = std::make_unique<CNBServerSession>();
//     session->SetSessionID(id);
//     session->SetServerDB(serverDb);
//     session->SetUserSessionMgr(manager);
//     session->SetThreadMgr(threadMgr);
//     session->SetClientAddress(address);
//     auto answer = session->HandleServerLogonRequest(logon);  // status 0: keep it
//
// Only its connection thread uses it; the dispatcher gives the cache read
// lock up after every request.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "serverbase/app/nb_session.h"

class CDefect;
class CDefectEvent;
class CDefectList;
class CListOfFieldDropdownList;
class CNBCacheReadLock;
class CNBRequestServerLogon;
class CNimbraDbCache;
class CSCMExpandedNBDefectRecordList;
class CSCMNBProDefectEvent;
class CUser;

// The summary a help-desk issue without one takes from its description:
// the first line, or its first 125 characters, with "..." when cut.
void NBSummaryFromDescription(const char* description, CNBString& summary);

class CNBServerSession : public CNBSession {
public:
    // In log texts the peer is named so.
    static constexpr const char kPeerLogName[] = "SCM Server";

    CNBServerSession();
    ~CNBServerSession() override;

    int32_t GetDatabaseID() override { return m_nProjectId; }
    bool IsReportBugSession() const override { return false; }
    void HandleWebTimeout(int32_t) override {}
    void HandleNonWebLogout() override {}
    void HandleChangeNotifications(const CChangeNotificationList&) override {}
    void HandleChangeNotification(const CChangeNotification&) override {}
    void ReleaseCacheReadLock() override {}
    void ReleaseAllLocks() override {}
    void GetDatabaseAndUserName(CNBString&, CNBString&) override {}
    bool IsEditing() override { return false; }
    std::unique_ptr<CNBRequestResponse> HandleRequest(CNBRequest& request) override;
    CHVDbCacheLock* GetCacheReadLock() override;
    CHVDbCacheLock* CreateCacheReadLock() override;
    void DeleteCacheReadLock() override;

    // Request 1024; the thread keeps the session only when the answer's
    // status is 0.
    std::unique_ptr<CNBRequestResponse> HandleServerLogonRequest(CNBRequestServerLogon& request);

    // The locked cache's lists as this session sees them; false when the
    // cache cannot be had.
    bool SetUpLookup();
    // The session's user in the locked cache, or null.
    CUser* GetSessionUser();
    // Rights of the user's security group; none without user or group.
    void SetUpRights();
    // The issue's record lock for this session (true when already held).
    bool LockDefect(int32_t defectId);
    void UnlockDefect(int32_t defectId);
    // The rights and the workflow allow the event on the issue, and the user
    // is assigned, the issue lets anyone, or the user holds right 117.
    bool MayAddEvent(int32_t eventId, const CDefect& issue);
    // The project's list name and the user's display name; false without a
    // server database or project list.
    bool GetDatabaseAndUserName(CNBString& projectName, CNBString& userName, int32_t waitMs);

    // The status and text of a save code as a help-desk add answers it.
    uint8_t GetDefectAddErrorText(int32_t code, CNBString& text) const;
    bool HasSecurityRight(int32_t right) const { return m_security.IsCommandEnabled(right) != 0; }
    int32_t GetServerUserId() const { return m_nServerUserId; }
    CSecurity& GetSecurity() { return m_security; }
    CUserDisplaySettings& GetDisplaySettings() { return m_displaySettings; }
    CNBLookup& GetLookup() { return m_lookup; }
    // The issue-project cache read-locked for the request, or null.
    CNimbraDbCache* GetNimbraDbCache();
    // The user's display settings from the cache; the lookup takes their name order.
    bool RefreshDisplaySettings();
    // The issues the peer sees for the filter id: -1 every issue the user
    // may see, 0 those assigned to the user, another the filter's (none when
    // unknown); null without rights 3 and 104. Not owning, sorted.
    std::unique_ptr<CDefectList> SelectDefects(int32_t filterId);
    std::unique_ptr<CSCMExpandedNBDefectRecordList> BuildExpandedDefectList(int32_t filterId);

protected:
    CHalvornDbCacheCore* FindProjectCache(int32_t projectId) override;

    using Handler = std::unique_ptr<CNBRequestResponse> (CNBServerSession::*)(CNBRequest&);
    // The handlers of a product server's session by type id; every other id
    // answers 15.
    static const std::unordered_map<int16_t, Handler>& DispatchTable();

private:
    std::unique_ptr<CNBRequestResponse> Dispatch(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerLogon(CNBRequest& request);
    CUser* FindNamedUser(const CNBString& loginName);
    // Logs a request the session user's rights refuse (the answer is status 5).
    void LogRefusal(const char* what);
    bool FillFixEventForm(CSCMNBProDefectEvent& form);
    void FillEventCustomFieldValues(const CDefectEvent& event, int32_t eventId,
                                    CListOfFieldDropdownList& values);
    // False when a number field is out of range; each such field's name
    // follows " <BR> " in names.
    bool CollectOutOfRangeFields(CDefectEvent& event, CNBString& names);
    std::unique_ptr<CNBRequestResponse> HandleHandshakeRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerFetchFullDefectDataForNBProIntegration(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerAttachSCMFileToDefectActions(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerFetchDefectListByFilterID(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerFetchDefectFilterList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerFetchDefectEventForNBProIntegration(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerFetchDefectSpecificDataForNBProIntegration(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerSaveDefectEvent(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerDetailReportRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleServerDefectAddRequest(CNBRequest& request);

    int32_t m_nProjectId = 0;
    int32_t m_nServerUserId = 0;
    CSecurity m_security;
    CUserDisplaySettings m_displaySettings;
    std::unique_ptr<CNBCacheReadLock> m_pCacheReadLock;
    CNBLookup m_lookup;
    bool m_bLoggedMissingGroupFilter = false;
};
