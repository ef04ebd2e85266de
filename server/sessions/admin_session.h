#pragma once
// CNBAdminSession: the session of the administration program, or of the web
// gateway for a web administrator, logged on to the server database rather
// than a project. It owns what an administrator edits over several requests
// (the working copies of the server options, the RDBMS connections, a
// project definition and the server-database location, the administrator
// lists) and answers every administration request through one dispatcher.
//
//     CNBAdminSession session(link);          // by CNBThread::CreateAdminSession
//     session.SetSessionID(cookie);           // ... the thread's set-up
//     auto answer = session.HandleRequest(logon);   // never null
//
// The handlers live by family in admin_session_<family>.cpp; a family not
// built yet keeps its rows in the table with no handler, which answers 16
// "Unhandled Request!.". Only its connection thread drives a session, so the
// members need no lock of their own.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/req_buffer.h"
#include "server/app/base/nb_session.h"
#include "server/app/base/user_session_mgr.h"

class CHVUserList;
class CNBAdminServerLink;
class CNBDbProject;
class CNBDbRDBMSConnection;
class CNBDbRDBMSConnectionList;
class CNBRequestAdminLogonResp;
class CNBStringList;
class CRecordLock;
class CServerDbLocation;
class CServerDbOptions;

class CNBAdminSession : public CNBSession, public CNBServerDbAdminLockHolder {
public:
    static constexpr const char kNotLoggedInText[] = "Admin Session Not Logged In";
    static constexpr const char kSetLocationText[] = "Set Db Location Session";
    static constexpr const char kLoggedOutText[] = "Admin Session Logged Out";
    static constexpr const char kLocalAdminText[] = "su";
    static constexpr const char kServerDbName[] = "Server Database";
    static constexpr const char kSetLocationOnlyText[] =
        "This command is not supported while logged in to edit the server database location.";
    static constexpr const char kExceptionText[] = "Exception Occurred While Processing Request";

    explicit CNBAdminSession(CNBAdminServerLink* link = nullptr);
    ~CNBAdminSession() override;

    // ---- CNBSession
    int32_t GetDatabaseID() override { return 0; }
    bool IsReportBugSession() const override { return false; }
    void HandleWebTimeout(int32_t reason) override;
    void HandleNonWebLogout() override {}
    void HandleChangeNotifications(const CChangeNotificationList&) override {}
    void HandleChangeNotification(const CChangeNotification&) override {}
    void ReleaseCacheReadLock() override {}
    void ReleaseAllLocks() override {}
    void GetDatabaseAndUserName(CNBString&, CNBString&) override {}
    bool IsEditing() override { return false; }
    std::unique_ptr<CNBRequestResponse> HandleRequest(CNBRequest& request) override;
    CHVDbCacheLock* GetCacheReadLock() override { return nullptr; }
    CHVDbCacheLock* CreateCacheReadLock() override { return nullptr; }
    void DeleteCacheReadLock() override {}
    void GetLogNames(CNBString& project, CNBString& user) const override;

    // ---- CNBServerDbAdminLockHolder (the session manager's, under its mutex)
    bool SetServerDbAdminLock(bool held) override;
    bool HasServerDbAdminLock() const override { return m_pServerDbAdminLock != nullptr; }

    // ---- state the families and tests read
    bool IsSetLocationSession() const { return m_bSetLocationSession; }
    bool IsLocalAdministrator() const { return m_bLocalAdministrator; }
    bool WasKeyholmReachable() const { return m_bKeyholmReachable; }
    bool HasEditedOptions() const { return m_pEditedOptions != nullptr; }
    bool HasConnectionUnderEdit() const { return m_pConnectionUnderEdit != nullptr; }
    bool HasConversionDestination() const { return m_pConversionDestination != nullptr; }
    bool HasKeptUserLists() const { return m_pAdministrators != nullptr; }
    const CHVUserList* GetKeptAdministrators() const { return m_pAdministrators.get(); }
    const CHVUserList* GetKeptAvailableUsers() const { return m_pAvailableUsers.get(); }
    const CServerDbLocation* GetEditedLocation() const { return m_pEditedLocation.get(); }
    // The connection's own address: the client address without the web
    // gateway's "::" and carried address.
    CNBString GetPeerAddress() const;
    // The web gateway's carried address, empty for the program.
    const CNBString& GetCarriedAddress() const { return m_strCarriedAddress; }

    // ---- shared operations of the location, options and conversion families
    // The names of the system ODBC data sources appended; false when the
    // driver manager cannot be asked.
    static bool ListODBCDataSources(CNBStringList& names);
    // 0 usable, else 1 (the entries refused, their message kept) or the
    // validator's result with "There is a problem with the server database
    // configuration." and its text.
    int16_t ValidateServerDbLocationChange(const CServerDbLocation& location, bool checkOtherServer,
                                           CNBString& message);
    // The location into the registry (26 with its text on failure), then the
    // server's id into an RDBMS location's SERVERID table (16); else 0. The
    // registry may hold the new location when the second step fails.
    uint8_t StoreServerDbLocation(const CServerDbLocation& location, CNBString& message);

    using Handler = std::unique_ptr<CNBRequestResponse> (CNBAdminSession::*)(CNBRequest&);
    // Every administration request id with its handler; null for a family
    // that is not built yet (answered as a handler that returns null).
    static const std::vector<std::pair<int16_t, Handler>>& DispatchTable();
    static Handler FindHandler(int16_t type, bool& known);

protected:
    CHalvornDbCacheCore* FindProjectCache(int32_t) override { return nullptr; }

private:
    // Steps 1 to 4 of every request; the refusal when the set-location gate
    // stops it, else null.
    std::unique_ptr<CNBRequestResponse> PassGates(const CNBRequest& request);
    void DropConversionDestination(int16_t type);
    void ApplyOptionsEditScope(int16_t type);
    void EndOptionsEdit();
    // A line the logon handler writes: the session is not attached yet, so
    // it passes the peer log limiter under the connection's address.
    void LogLogonLine(int32_t kind, const char* format, const char* user);
    bool IsLoopbackPeer() const;

    // ---- the session's own rows
    std::unique_ptr<CNBRequestResponse> HandleHandshakeRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminServerOSTypeRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminRunAnalyzeReportHTML(CNBRequest& request);

    // ---- logon and administrators (admin_session_logon.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminLogonRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminLogoffRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminUserListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminUserWithNoPasswordRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminServerStartupStatus(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddRemoveAdminUsers(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveCancelAdminUsers(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminCheckSuperUserPassword(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminIsSuperUser(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminUserChangePassword(CNBRequest& request);

    // ---- server options (admin_session_options.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminServerDbOptionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminServerMAPIOptionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminSaveServerDbOptionsRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminLoadEditServerDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminUpdateEditServerDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminCancelEditServerDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminSaveEditServerDbOptions(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminTestConnection(CNBRequest& request);
    // 146: the working copies, ports and address dropped.
    void CancelOptionsEdit();
    // The location stored in the registry, a native one with the server
    // database's default directory.
    void LoadStoredLocation(CServerDbLocation& location);
    // The stored location differs from the one the server runs on.
    bool IsLocationChangePending(const CServerDbLocation& stored);
    // The Reboot value of each setting, else the plain one, else the default.
    void ReadRebootSettings(int32_t& serverPort, int32_t& keyholmPort, CNBString& keyholmAddress);
    // 145's page-3 check of the new local administrator password; a typed
    // current password is verified against the stored hash.
    bool CheckLocalPasswordChange(const CNBString& newPassword, const CNBString& confirmation,
                                  CNBString& message);
    // The save's steps 1 to 4 (147, 90): a location that differs from the
    // stored one, the options, the connections and the Reboot values (the
    // server port only when given). 0, or the first failure's status and
    // text; a failed registry write lets the later writes run.
    uint8_t SaveServerSettings(CServerDbOptions& options, CNBDbRDBMSConnectionList& connections,
                               const CServerDbLocation& location, const int32_t* serverPort,
                               int32_t keyholmPort, const CNBString& keyholmAddress,
                               CNBString& message);

    // ---- message log and mail queue (admin_session_log.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminLogListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminDeleteLogRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminFilteredLogList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminMailListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminMailProcessRequest(CNBRequest& request);

    // ---- discovery (admin_session_discovery.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminFindKeyholms(CNBRequest& request);

    // ---- project definitions (admin_session_projects.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminDatabaseListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminAddEditDatabaseRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminDeleteDatabaseRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminSwapDatabaseRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminCreateDatabaseRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminAddDBListRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminDestroyRDBMSProject(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebActivateProjectList(CNBRequest& request);

public:
    // The directory text of a project: with "AllowPathForDB" 1 a text
    // starting with "/" is a full path, any other a bare name below the
    // project folder. False with the character message of its kind when it
    // breaks a rule, before anything touches the disk.
    bool CheckDirectoryCharacters(const CNBString& directory, CNBString& message);
    // 0 with the project's full directory; 11 with the message of
    // CheckDirectoryCharacters, 27 when the project folder cannot be made,
    // 220 when the style-sheet distribution folder would be too long, 28
    // when the directory exists.
    uint8_t BuildAndCheckProjectDirectory(const CNBString& directory, CNBString& fullPath,
                                          CNBString& message);

private:
    // A registry value of the server's key read as a number; 0 when unset.
    int32_t ReadSettingNumber(const char* name);
    // 0, or 11 with the text of the definition's first fault.
    uint8_t ValidateProjectDefinition(const CNBDbProject& project, CNBString& message);
    // The built native project saved and entered into the project list.
    uint8_t HandleAdminCreateNativeProjectRequest(CNBDbProject& project, const CNBString& fullPath,
                                                  bool fromTemplate, int32_t templateId);
    // The definition saved and entered into the project list: 0, 255 when
    // it cannot be saved, 111 when the list refuses an older version, else 63.
    uint8_t SaveAndListProject(CNBDbProject& project, CNBString& directory);
    // 84 and 297 (record-id requests): each listed project deleted, the
    // last failure's status.
    uint8_t DeleteListedProjects(CNBRequest& request, bool destroy);

    // The three ways in; each fills the answer.
    void LogonForLocation(const CNBString& password, CNBRequestAdminLogonResp& answer);
    void LogonAsLocalAdministrator(const CNBString& password, CNBRequestAdminLogonResp& answer);
    void LogonAsNamedAdministrator(const CNBString& userName, const CNBString& password,
                                   CNBRequestAdminLogonResp& answer);
    // A mismatch of the local administrator password: 4 and its line.
    void RefuseLocalPassword(CNBRequestAdminLogonResp& answer);
    void DropKeptUserLists();

    CNBAdminServerLink* m_pLink;
    std::unique_ptr<CServerDbOptions> m_pEditedOptions;
    std::unique_ptr<CServerDbLocation> m_pEditedLocation;
    std::unique_ptr<CServerDbLocation> m_pConversionDestination;
    CNBReqBuffer m_locationSnapshot;
    std::unique_ptr<CHVUserList> m_pAvailableUsers;
    std::unique_ptr<CHVUserList> m_pAdministrators;
    bool m_bLocalAdministrator = false;
    bool m_bKeyholmReachable = false;
    int32_t m_nEditedServerPort = 0;
    int32_t m_nEditedKeyholmPort = 0;
    CNBString m_strEditedKeyholmAddress;
    std::unique_ptr<CNBDbRDBMSConnectionList> m_pEditedConnections;
    std::unique_ptr<CNBDbRDBMSConnection> m_pConnectionUnderEdit;
    int32_t m_nEditedConnectionIndex = 0;
    std::unique_ptr<CNBDbProject> m_pEditedProject;
    int32_t m_nTemplateProjectId = -1;
    int32_t m_nProjectEditMode = 0;
    bool m_bSetLocationSession = false;
    std::unique_ptr<CRecordLock> m_pServerDbAdminLock;
    CNBString m_strCarriedAddress;
};
