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
#include "model/serverdb/listed_projects.h"
#include "serverbase/app/nb_session.h"
#include "serverbase/app/user_session_mgr.h"
#include "serverbase/serverdb/server_db_location_change.h"

class CHVUserList;
class CNBAdminServerLink;
class CNBDropdownData;
class CNBDbProject;
class CNBDbProjectList;
class CNBDbProjectUpgrade;
class CNBReqAdminWebDispServerDbConvDestPageResp;
class CNBUserConflictList;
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
    // The page's fields into a working location. A password sent back as the
    // placeholder or the mask keeps the one the location holds only while
    // the page names the type, data source, host and user of stored;
    // otherwise it is used as sent.
    static void ApplyLocationFields(CServerDbLocation& location, const CNBDropdownData& fields,
                                    const CServerDbLocation& stored);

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

    // ---- server-database location (admin_session_location.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminWebDispServerDbLocationPage(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebUpdateServerDbLocation(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebEndServerDbLocationEdit(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleValidateServerDBLocationChanges(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCreateServerDbTablesOnRDBMS(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleGetCurServDbLocationForEdit(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleSaveServDbLocation(CNBRequest& request);
    // The location at the start of the edit; false when there is none.
    bool ReadLocationSnapshot(CServerDbLocation& location);
    // A location from the program whose password came back as the
    // placeholder: the stored one's password for the same database and
    // user, else none.
    void ResolveLocationPassword(CServerDbLocation& location);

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

    // ---- project databases in an RDBMS (admin_session_rdbms.cpp)
    std::unique_ptr<CNBRequestResponse> HandleGetAvailProjectForRDBMS(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminVerifyTablesExistForRDBMSConn(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminCreateTablesForProjectDB(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminVerifyProjectNameAndDirAreUnique(
        CNBRequest& request);
    // True when the database can hold a project: tablesExist tells whether
    // its project tables are there; false with the message of the fault.
    bool VerifyTablesExistForRDBMSConn(const CNBDbRDBMSConnection& connection, bool& tablesExist,
                                       CNBString& message);
    // The projects of the connection's database this server may add: 0, 12,
    // 16 or 223.
    uint8_t GetAvailableProjectsForRDBMSConnection(const CNBDbRDBMSConnection& connection,
                                                   CNBDropdownData& projects);
    // An RDBMS definition's UUID read from its database by project name, and
    // the project claimed there for this server: 0, 12, 16 or 223 (native: 0).
    uint8_t GetProjectUUIDByProjectName(CNBDbProject& project);
    uint8_t SetProjectServerUUIDByProjectName(CNBDbProject& project);
    // The version of an existing project database, marking the definition
    // for upgrade when it is older: 0, 1, 12, 16 or 223.
    uint8_t GetProjectVersionForAddExisting(CNBDbProject& project);
    // 219 when the connection's database holds a project of that name; 0,
    // 12, 16, 223 or 255.
    uint8_t DoesProjectDbContainProjectName(const char* name,
                                            const CNBDbRDBMSConnection& connection);
    // The directory check's code, or for an RDBMS project the name check's.
    uint8_t DoVerifyProjectNameAndDirAreUnique(const CNBString& directory, bool native,
                                               const CNBDbRDBMSConnection* connection);
    // An RDBMS project created in its database, saved and listed: 0 or a
    // status, the message of a refusal in message.
    uint8_t HandleAdminCreateODBCProjectRequest(CNBDbProject& project, const CNBString& fullPath,
                                                bool fromTemplate, int32_t templateId,
                                                CNBString& message);
    // The project the web upgrade is settling now, or null.
    CNBDbProject* GetWebUpgradeProject();
    // The upgrade's current project settled: none is current any more.
    void ClearWebUpgradeProject();
    // A connection sent back with the password placeholder takes the stored
    // definition's password (definition id, else the connection's own id)
    // only when it names the same kind, data source, host and user.
    void TakeStoredPassword(CNBDbRDBMSConnection& connection, int32_t definitionId);
    // The connection 328 and 329 work on: for a web session the stored
    // definition of the upgrade's current project, else of the edited one
    // (that project in webProject; 16 without a project, 12 without its
    // definition); else the one sent, its password as TakeStoredPassword
    // leaves it. 0 when chosen.
    uint8_t ChooseRequestConnection(const CNBDbRDBMSConnection& sent, CNBDbProject*& webProject,
                                    CNBDbRDBMSConnection& connection);

    // Where the vendor folders of the statement files lie; empty: beside
    // the program.
    CNBString m_strStatementFolder;

public:
    // The tables of a project database, as its statement file makes them.
    static const char* const* GetProjectTableNames(int32_t& count);
    // Tests point the statement files elsewhere.
    void SetStatementFolder(const char* folder) { m_strStatementFolder.Assign(folder); }

private:
    // ---- end of project databases in an RDBMS

    // ---- RDBMS connection definitions (admin_session_connections.cpp)
    std::unique_ptr<CNBRequestResponse> HandleTestConnection(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAddEditRDBMSConnection(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleDeleteRDBMSConnection(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleUpdateRDBMSConnection(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleCancelRDBMSConnection(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminUpdateOnRDBMSConnectionChange(
        CNBRequest& request);
    // The definition of the working list at a 1-based index, unless it is
    // marked deleted; else null.
    CNBDbRDBMSConnection* FindLiveEditedConnection(int32_t index) const;
    // 287 and 350: the connection under edit becomes the sent definition,
    // its password resolved, and the edited index the sent one. False with
    // the refusal's text when the definition's texts are refused.
    bool TakeConnectionUnderEdit(const CNBDbRDBMSConnection& sent, int32_t index,
                                 int32_t locationKind, CNBString& message);
    // The data source and, unless kept as stored, the connection options of
    // a sent definition; false with the refusal's text.
    bool CheckConnectionTexts(const CNBDbRDBMSConnection& sent, const CNBDbRDBMSConnection* stored,
                              CNBString& message);
    // Whether projects use the stored definition: active ones, else any.
    // Both when the project list cannot be read.
    void FindConnectionUse(int32_t recordId, bool& usedByActive, bool& used);
    // The test of a definition as sent: the validator's result and report.
    int32_t TestRDBMSConnection(const CNBDbRDBMSConnection& connection, CNBString& report);

public:
    // Whether a received definition names a stored one's own connection:
    // the same kind, data source, host and user. Only then may the
    // placeholder or mask stand for the stored password.
    template <class Received, class Stored>
    static bool NamesSameConnection(const Received& received, int16_t receivedKind,
                                    const Stored& stored, int16_t storedKind) {
        return NamesSameServerDbConnection(received, receivedKind, stored, storedKind);
    }

    // A placeholder is never handed on to a connection or location that
    // names another database or user: it keeps the stored password only for
    // the same kind, data source, host and user, and is emptied otherwise.
    template <class T>
    static void KeepSecretOfSameIdentity(T& received, const T* stored) {
        KeepPlaceholderOfSameConnection(received, received.m_nType, stored,
                                        stored != nullptr ? stored->m_nType : int16_t{0});
    }

private:
    // ---- end of RDBMS connection definitions

    // ---- project edit (admin_session_project_edit.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminAddEditProject(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminUpdateEditProject(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminSaveEditProject(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminCancelEditProject(CNBRequest& request);
    void DropProjectEdit();
    // The dialog's part of 298 and 299: the working copy, the connections
    // and for mode 3 what can be added. 0, 16 without the connections, else
    // the listing's code (the first failure ends the list when
    // stopAtFailure is set) or 255 for the directories.
    template <class Dialog>
    uint8_t FillProjectDialog(Dialog& answer, int32_t mode, bool stopAtFailure);
    // 300 for modes 0 and 1 (keep: the working copy as it stands), and for
    // modes 2 and 3 (directoryExists: the saved project's directory is there).
    uint8_t SaveNewEditedProject(int32_t mode, const CNBDbProject& sent, bool keep,
                                 CNBString& message);
    uint8_t SaveExistingEditedProject(int32_t mode, const CNBDbProject& sent, bool& directoryExists,
                                      CNBString& message);
    // The stored definition of the project's RDBMS connection copied into
    // it: 0, or 255 when there is none.
    uint8_t CopyStoredConnection(CNBDbProject& project);
    // ---- end of project edit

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
    // 0 when the template may serve a new project of the type; 11 with the
    // refusal's text, or 12 when the projects cannot be read.
    uint8_t CheckProjectTemplate(int32_t templateId, int16_t projectType, CNBString& message);
    // 0, or 11 with the text of the definition's first fault.
    uint8_t ValidateProjectDefinition(const CNBDbProject& project, CNBString& message);
    // The built native project saved and entered into the project list.
    uint8_t HandleAdminCreateNativeProjectRequest(CNBDbProject& project, const CNBString& fullPath,
                                                  bool fromTemplate, int32_t templateId);
    // The definition saved and entered into the project list: 0, 255 when
    // it cannot be saved, 111 when the list refuses an older version, else 63.
    // With claimRow (a new RDBMS definition) the project's row in its
    // database is claimed for this server after the save; a failed claim
    // deletes the saved record again and is the status.
    uint8_t SaveAndListProject(CNBDbProject& project, CNBString& directory, bool claimRow = false);
    // 84 and 297 (record-id requests): each listed project deleted, the
    // last failure's status.
    uint8_t DeleteListedProjects(CNBRequest& request, bool destroy);
    // Load states that refuse a change, and those that also refuse removal.
    static bool IsBusyForChange(int32_t status);
    static bool IsBusyForRemoval(int32_t status);
    // 0 when the list took the project, else 111 for an older version or 63.
    static uint8_t ListingStatus(bool placed, int32_t value);
    // Kind 2 "Exception encountered in %s." with the handler's name.
    static void LogException(const char* place);
    static constexpr uint8_t kLocalAdminNoProjects = 129;
    static constexpr uint8_t kUnknownFailure = 255;
    static constexpr uint8_t kReadFailed = 12;
    static constexpr uint8_t kOlderVersion = 111;
    static constexpr uint8_t kListFailed = 63;
    static constexpr uint8_t kProjectBusy = 204;
    static constexpr const char kProjectNameTakenText[] =
        "A project with the specified name already exists on the server.";

    // The three ways in; each fills the answer.
    void LogonForLocation(const CNBString& password, CNBRequestAdminLogonResp& answer);
    void LogonAsLocalAdministrator(const CNBString& password, CNBRequestAdminLogonResp& answer);
    void LogonAsNamedAdministrator(const CNBString& userName, const CNBString& password,
                                   CNBRequestAdminLogonResp& answer);
    // A mismatch of the local administrator password: 4 and its line.
    void RefuseLocalPassword(CNBRequestAdminLogonResp& answer);
    void DropKeptUserLists();

    // ---- server-database conversion (admin_session_conversion.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminBeginServDbConvDestConfig(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminConvertServerDb(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminGetServerDbConvertStatus(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminEndServDbConvProcess(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebUpdateServerDbConvDest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebDisplayServerDbConvDest(CNBRequest& request);
    // The destination lent to 318's and 323's answer, with the type of the
    // location the server runs on and the data sources.
    void FillConversionDestinationPage(CNBReqAdminWebDispServerDbConvDestPageResp& answer);
    // The location the server runs on; false when it is unknown.
    bool GetConversionSource(CServerDbLocation& source);
    // Set while this session holds the server's conversion-in-progress byte.
    bool m_bConversionByteSet = false;
    // ---- end of server-database conversion

    // ---- project upgrade and conversion (admin_session_upgrade.cpp)
    std::unique_ptr<CNBRequestResponse> HandleAdminNBProjectUpgrade(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminConfirmNBProjectUpgrade(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminCancelNBProjectUpgrade(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminContinueNBProjectUpgrade(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebNBProjectUpgrade(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebConfirmNBProjectUpgrade(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebContinueNBProjectUpgrade(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebGetProjectInfoForDestination(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebSaveProjectDestination(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebGetUserConflictList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebGetUserConflict(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebSaveUserConflict(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleAdminWebCancelUserConflict(CNBRequest& request);
    // The server's project-upgrade flag taken for this session; false when
    // another upgrade or conversion holds it.
    bool TakeProjectUpgradeFlag();
    // The flag given back (when this session holds it) and the web state
    // deleted: every refusal, 326 and the session's end.
    void EndProjectUpgrade();
    // The run handed to the worker, which gives the flag back when it ends;
    // a refusal ends the upgrade and answers 16 with the worker's message.
    uint8_t StartProjectRun(bool upgrade, const CNBDbProjectList& destinations,
                            const CNBDbProjectList& sources, int32_t startMode, int32_t optionValue,
                            std::unique_ptr<CNBUserConflictList> conflicts, bool optionByte,
                            int32_t optionNumber, CNBString& message);
    // 334 for several projects: the numbered directories (and names) of
    // every destination; 0 or the status that ends the request.
    uint8_t NumberProjectDestinations(int16_t type, const CNBDbRDBMSConnection* connection,
                                      bool tablesExist, CNBString& message);
    // The upgrade summary of 329 and 334.
    template <class Answer>
    void FillUpgradeSummary(Answer& answer) const;
    std::unique_ptr<CNBDbProjectUpgrade> m_pProjectUpgrade;
    // Set while this session holds the server's project-upgrade flag.
    bool m_bUpgradeFlagSet = false;

public:
    const CNBDbProjectUpgrade* GetProjectUpgrade() const { return m_pProjectUpgrade.get(); }
    bool HoldsProjectUpgradeFlag() const { return m_bUpgradeFlagSet; }

private:
    // ---- end of project upgrade and conversion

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
    CNBListedProjectsMemo m_listedMemo;
};
