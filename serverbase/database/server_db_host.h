#pragma once
// CServerDbHost: what the server database, the project list and the
// builders ask of the server around them: its settings and identity, its
// threads, the account-server link and the session manager. The server
// application installs its own host once per process; until then a default
// host answers harmlessly (not shutting down, no sessions, nothing to wake)
// and reads the registry settings for real.
//
//     class CMyHost : public CServerDbHost { ... };
//     CMyHost host;
//     SetServerDbHost(&host);                 // nullptr: the default again
//     GetServerDbHost().WakeProjectLoader();
//
// The host is not owned; it must outlive every call made through it.
#include <cstdint>

#include "common/nb_string.h"

class CChangeNotification;
class CHVDateTime;
class CHVUserList;
class CNBDbProject;
class CNBDbProjectList;
class CServerDbLocation;

// The database name of the server database's own log entries.
inline constexpr char kServerDatabaseLogName[] = "Server Database";
// The project id that names the server database in the log.
inline constexpr int32_t kServerDatabaseProjectID = -2;

class CServerDbHost {
public:
    static constexpr uint16_t kDefaultMaxCodeBaseProjects = 250;

    CServerDbHost() = default;
    virtual ~CServerDbHost() = default;
    CServerDbHost(const CServerDbHost&) = delete;
    CServerDbHost& operator=(const CServerDbHost&) = delete;

    // Settings and identity.
    virtual bool IsShuttingDown();
    // "FlushFilesAfterWrite": on unless present and the number 0.
    virtual bool GetFlushFilesAfterWrite();
    // The program's directory with its closing separator
    // (GetProgramDirectory).
    virtual void GetAppDirectory(CNBString& target);
    // Where the server writes the files it makes for a while (reports,
    // pictures); the system's temporary folder unless the server has its own.
    virtual void GetTempFolder(CNBString& target);
    // 38 characters with braces.
    virtual void GetServerUUIDText(CNBString& target);
    virtual int32_t GetServerRefID();
    virtual bool UpdateServerRefID(int32_t serverId);
    // "MaxNumberOfCodeBaseDBsToLoad"; 250 when missing, written back.
    virtual uint16_t ReadMaxCodeBaseProjects();
    // "AutoProjectUpgrade" set to a non-zero number.
    virtual bool GetAutoProjectUpgrade();
    // Writes "AutoProjectUpgrade" (a finished run stores "0").
    virtual bool SetAutoProjectUpgrade(const char* value);
    // The server database's location: the type, and its RDBMS settings when
    // the type needs them.
    virtual bool LoadServerDbLocation(CServerDbLocation& location);
    // The five RDBMS connection settings (data source, user name, password,
    // host, port) of the server database for the type. The password is kept
    // sealed; one that fails its check reads empty.
    virtual bool ReadDBOptionsFromRegistry(int16_t connectionType, CServerDbLocation& settings);
    // Stores the five settings and the type, the password sealed.
    virtual bool WriteDBOptionsToRegistry(const CServerDbLocation& settings);
    // "InitialLocalAdminPassword": the local administrator password a new
    // server database starts with; empty when not set.
    virtual void GetInitialLocalAdminPassword(CNBString& target);

    // Upgrades and conversions of projects.
    // False when the flag is already in the asked state.
    virtual bool SetProjectUpgradeInProgress(bool inProgress);
    // The automatic upgrade of every listed project in one run; false when
    // the run was not started.
    virtual bool StartProjectUpgrades(const CNBDbProjectList& projects);

    // Threads.
    virtual void WakeProjectLoader() {}
    virtual void WakeMailThread() {}
    virtual bool StartProjectMaintThread(int32_t /*projectId*/) { return true; }
    virtual void ShutdownSingleMaintThread(int32_t /*projectId*/) {}

    // Account-server link. Without one, projects load without merging the
    // global users; with one, a list that cannot be had fails the load.
    virtual bool HasAccountServerLink() { return false; }
    // A copy of the global user list owned by the caller, or none; timeStamp
    // (when given) gets the list's time stamp.
    virtual CHVUserList* CloneUserList(CHVDateTime* timeStamp);

    // Session manager.
    virtual int32_t GetCountOfSessionsUsingDB(int32_t /*projectId*/) { return 0; }
    // How many sessions were found using the project (0: none left).
    virtual int32_t LogoutSessionsUsingDB(int32_t /*projectId*/) { return 0; }
    // projectId 0: every project.
    virtual void HandleChangeNotification(const CChangeNotification& /*notification*/,
                                          int32_t /*projectId*/) {}
    // The name of a project in the log; empty when unknown (the id is shown).
    virtual void GetProjectLogName(int32_t /*projectId*/, CNBString& target) { target.Empty(); }
};

// The running program's folder with its closing separator, where the files
// shipped with it lie (the default events' icons, the statement files).
CNBString GetProgramDirectory();

// nullptr installs the default host.
void SetServerDbHost(CServerDbHost* host);
CServerDbHost& GetServerDbHost();

// A log entry naming its database by project id: 0 or -1 none, -2 "Server
// Database", else the project's name from the host (its id when unknown).
void LogServerMessageForProject(int32_t kind, const char* text, int32_t errorNumber,
                                int32_t projectId, const char* userName = nullptr);
// "Severe Error", "Error", "Warning", "Unusual Activity", "Information" (5
// and 7), else "<unknown>"; the buffer's text is answered.
const char* GetLogKindText(int32_t kind, CNBString& buffer);
