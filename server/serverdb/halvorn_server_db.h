#pragma once
// CHalvornServerDB: the issue server's server database. It opens the
// database on a native directory or in an RDBMS, claims it for this server
// (the exclusive opens of OWNERLCK and SERVERID, which last until the tables
// close), checks that its nine tables are there, caches its options, and
// keeps the project list and the projects' start-up problems. Its record
// operations (server users, the message log, the mail queue, the project and
// RDBMS connection definitions) and those of the project list live in files
// of their own, by topic.
//
//     CNimbraServerDB db;                       // the derived database
//     if (!db.Initialize(kConnectionTypeNative)) {
//         db.GetStatusFlags(-1);                // 2, 6 or 8 tell why
//     }
//     CServerDbOptions options;
//     db.ReadServerDbOptions(options);
//     ...
//     db.CloseAllDatabases();                   // at shutdown
//
// Every failure is logged as "Unable to ... because ..." naming "Server
// Database"; nothing throws to callers. Every table operation holds the
// server-database lock; the project list's lock is taken inside it, never
// the other way round.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "model/items/record_identifier.h"
#include "model/serverdb/listed_projects.h"
#include "model/serverdb/server_db_options.h"
#include "serverbase/serverdb/configurable_server_db.h"
#include "serverbase/tables/identity_tables.h"
#include "serverbase/tables/server_options_tables.h"
#include "serverbase/tables/server_tables.h"
#include "serverbase/tables/tbl_mgr.h"

class CAdvDynamicArray;
class CChangeNotification;
class CDBConnectionSmartPtr;
class CHVBaseDateTime;
class CHVBuildProgressSink;
class CHVDateTimeList;
class CHVDbList;
class CHVDbListItem;
class CNBDbProject;
class CNBDbProjectList;
class CNBDbRDBMSConnectionList;
class CNBDropdownData;
class CNBLogMessageFilteredList;
class CNBLogMessageList;
class CNBMailMessage;
class CNBMailMessageList;
class CNBServerUser;
class CNBServerUserList;
class CNimbraDbCache;
class CQtDbTblServerID;
class CServerDbLocation;

class CHalvornServerDB : public CConfigurableBackendServerDb {
public:
    static constexpr const char* kServerDatabaseVersion = "7.0";
    // The nine required tables are the builder's list
    // (CNBServerDbBuilder::kRequiredTableNames).
    // The few operations that do not wait for the server-database lock
    // without limit.
    static constexpr int32_t kBoundedLockTimeoutMs = 25000;

    CHalvornServerDB();

    // Virtual operations in their slot order; the first five are the base's.
    ~CHalvornServerDB() override;
    void GetDefaultServerDbDirectory(CNBString& target) override;
    void CloseAllTables() override;
    virtual bool LoadNextProjectIntoCache() = 0;
    virtual void AutomaticProjectUpgrades() = 0;
    virtual CNimbraDbCache* GetDbCache(int32_t projectId);
    // Two positions with fixed answers that nothing overrides.
    virtual bool ReservedSlotOne(int32_t argument);
    virtual bool ReservedSlotThree(int32_t first, int32_t second, int32_t third);
    // adminLoginName: the administrator the builder puts into the project.
    virtual uint8_t CreateNewProject(const char* directoryName, bool fromTemplate,
                                     int32_t templateId, const char* adminLoginName) = 0;
    virtual uint8_t CreateRDBMSProject(CNBDbProject* definition, const char* directoryName,
                                       bool fromTemplate, int32_t templateId,
                                       const char* adminLoginName,
                                       CHVBuildProgressSink* progress) = 0;
    virtual CHVDbList* GetDbList();
    virtual int32_t ReservedSlotNone();
    virtual uint8_t CanDatabaseDirectoryBeAdded(const char* directoryName) = 0;
    virtual int16_t GetProjectDefinitionValue(int32_t projectId, bool& found);
    virtual bool IsVersion20g() = 0;
    // The project list of the derived database's kind.
    virtual std::unique_ptr<CHVDbList> CreateDbList() = 0;

    // Opening and closing.
    // connectionType: 1 native, 2 ODBC, 3 Oracle.
    bool Initialize(int16_t connectionType);
    // The explicit location must be set first; destination true claims the
    // database and starts the scope's transaction for the transfer.
    bool InitializeForConversion(const CServerDbLocation& location, bool destination,
                                 CDBConnectionSmartPtr& scope);
    bool CreateServerTableObjects(int16_t connectionType);
    // possiblyCorrupt: OWNERLCK could not be opened because a crashed run's
    // log waits to repair it.
    bool GetServerDBLock(bool* possiblyCorrupt = nullptr);
    bool InitializeTables();
    // possiblyCorrupt: a native data file is damaged, a log recovery may help.
    bool OpenDatabaseTables(bool* possiblyCorrupt);
    bool CompactDatabaseTables();
    bool OpenServerDatabase(bool* possiblyCorrupt);
    void CloseDatabaseTables();
    void UnitializeDatabaseTables();
    void CleanupForConversionUpgradeMove();
    void CloseAllDatabases();
    bool CommitTransaction(CDBConnectionSmartPtr& scope);

    // Options.
    bool ReadServerDbOptionsFromDatabase();
    bool ReadServerDbOptions(CServerDbOptions& target);
    // An option's text as its row holds it: sealed, or clear in a native
    // database written before options were sealed; false without the row.
    bool ReadStoredServerOption(int32_t number, CNBString& stored);
    // live false (a conversion or upgrade writing a destination) leaves the
    // cache and the notifications alone.
    bool SaveServerDbOptions(CServerDbOptions& options, bool live);
    bool ReadLogOptions(int16_t& serverDbLogLevel, int16_t& systemLogLevel, int16_t& emailLogLevel,
                        CNBString& emailAddress, CNBString& returnAddress,
                        bool& writeAllToStartupLog, int16_t& emailAddressType);
    bool IsMailSendingEnabled();

    void SendOutChangeNotifications(const CChangeNotification& notification, bool flag);

    // ---- Record operations (halvorn_server_db_records.cpp) ----
    // Local administrator and server users.
    bool ValidateSuperUserPassword(const char* password);
    bool GetSuperUserChangePassword();
    bool DontWarnAboutSuperUserPassword();
    // 0 a server user, 3 not, 128 no live rows, 255 not initialized or failed.
    uint8_t ValidateUserLogin(const char* loginName);
    int32_t GetAdminUserWithNoPassword();
    bool ReadAllServerUsersIntoList(CNBServerUserList* list);
    int32_t SaveServerUserRecord(CNBServerUser* user);
    bool SaveServerUserList(CNBServerUserList* list);
    bool DeleteServerUserRecord(int32_t recordId);
    bool DeleteAllServerUserRecords();
    // Message log.
    bool ReadAllLogMessagesIntoList(CNBLogMessageList* list);
    // filterMode 0 "and More Severe", 1 "and Less Severe", else "Only";
    // pageSize 0: one page.
    bool ReadAllLogMessagesIntoList(int16_t level, int16_t filterMode, int32_t pageNumber,
                                    int32_t pageSize, CNBLogMessageFilteredList* list,
                                    int32_t& totalCount, CHVDateTimeList* pageDates);
    bool DeleteAllLogMessages();
    bool DeleteLogMessagesBefore(const CHVBaseDateTime& when);
    // Mail queue.
    int32_t SaveMailMessageRecord(CNBMailMessage* message);
    bool SaveMailMessageList(CNBMailMessageList* list);
    void SaveMailMessageChanges(CNBMailMessage* message);
    bool GetNextMailMessageToSend(CNBMailMessage* message, int32_t lastRecordId, bool smtpOnly);
    bool DeleteMailMessageRecipients(CNBMailMessage* message);
    bool DeleteMailMessageIfNoRecipients(int32_t recordId);
    bool ReadAllMailMessagesIntoList(CNBMailMessageList* list);
    bool ProcessMailMessages(CAdvDynamicArray* recordIds, bool deleteMessages);
    // Project definitions.
    bool ReadAllDbProjectsIntoList(CNBDbProjectList* list);
    // directory: the project's full directory after the commit.
    int32_t SaveDbProjectRecord(CNBDbProject* project, CNBString& directory);
    bool SwapDbProjectOrder(int32_t firstId, int32_t secondId);
    void SetCompactOnceFlag(int32_t projectId, bool flag);
    // RDBMS connection definitions.
    bool ReadAllRDBMSConnectionsIntoList(CNBDbRDBMSConnectionList* list);
    bool SaveRDBMSConnectionList(CNBDbRDBMSConnectionList* list);
    // The administration list from its kept form (halvorn_server_db_listed.cpp),
    // each project with its load state and session count as they are now;
    // false when the form is not current (a row of either table may have
    // changed since it was kept) or the project list's lock timed out.
    bool GetListedProjects(std::shared_ptr<const CNBListedProjects>& listed,
                           std::vector<CNBListedProjects::SState>& states);
    // Both lists read as ReadAllDbProjectsIntoList and
    // ReadAllRDBMSConnectionsIntoList read them, their results in the flags;
    // their form is kept for GetListedProjects when both were read.
    void ReadListedProjects(CNBDbProjectList& projects, CNBDbRDBMSConnectionList& connections,
                            bool& projectsRead, bool& connectionsRead);

protected:
    // The frame of a read and of a step without a transaction: the
    // initialized check and the server-database lock, each failure logged as
    // the action with its reason; an exception logs the action with
    // exceptionReason, or, without one, the unexpected error at place.
    struct SLockedFrame {
        const char* action = nullptr;
        const char* exceptionReason = nullptr;
        const char* place = nullptr;
        int32_t lockTimeoutMs = -1;
    };
    bool RunLocked(const SLockedFrame& frame, const std::function<bool()>& work);
    // Empties the list, then under the lock reads every live row of the
    // table into a new Record appended to it, after which each record passes
    // through after. A record that cannot be made or read is skipped; the
    // reasons are logged with the action once the walk is over.
    template <class Record, class List, class After>
    bool ReadRecordList(const char* action, const char* exceptionReason, CTblMgr& table, List* list,
                        const char* createFailed, const char* readFailed, After&& after);
    // The recipient rows of the message appended to it.
    bool ReadMailRecipients(CNBMailMessage& message);
    bool DeleteMailRecipientRows(int32_t messageId, CNBString& reason);
    // The MAILMSG row and its MAILRECP rows; messageId gets the row's id.
    bool WriteMailMessageRows(CNBMailMessage& message, int32_t& messageId, CNBString& reason);

public:
    // ---- end of the record operations ----

    // ---- Project list operations (halvorn_server_db_list.cpp) ----
    bool InitializeHVDatabaseList();
    CNimbraDbCache* GetDbCacheForProject(int32_t projectId);
    bool SetProjectLoadStatus(CNBDbProject* definition, int32_t code);
    bool SetProjectLoadStatus(int32_t projectId, const char* detail);
    int32_t GetDatabaseStartupStatus();
    void UpdateDbProjectInList(CNBDbProject* definition, bool& placed, int32_t& value);
    bool DeleteDbProjectRecord(int32_t projectId, CNBString& directory, bool destroy,
                               const char* projectUUID);
    bool IsHVDbDirInUse(const char* directory);
    bool GetAvailableProjectDirectories(CNBDropdownData* dropdown);
    // A native project's cache was loaded (true) or let go (false).
    void CountNativeProjectLoaded(bool loaded);
    // How long a deletion waits for the project's sessions to log out.
    void SetSessionLogoutBoundMs(int32_t bound) { m_nSessionLogoutBoundMs = bound; }
    // The project list's own bound (25000 ms unless a test shortened it).
    int32_t ListLockTimeoutMs() const;
    // ---- end of the project list operations ----

    // Set by the conversion before it initializes at a location of its own.
    void SetExplicitLocation(bool explicitLocation, const char* directory);
    bool IsExplicitLocation() const { return m_bExplicitLocation; }
    const CNBString& GetStoredVersion() const { return m_strStoredVersion; }
    const CNBString& GetServerDirectory() const { return m_strServerDirectory; }
    bool GetFlushAfterCommit() const { return m_bFlushAfterCommit; }
    int16_t GetNativeProjectsLoaded() const { return m_nNativeProjectsLoaded.load(); }

protected:
    // The action followed by the reason, naming "Server Database".
    void LogServerDbMessage(int32_t kind, const char* action, const char* reason,
                            int32_t errorNumber = 0) const;
    // The manager's last error text, which this clears, and its number.
    static CNBString TakeLastError(CTblMgr& manager, int32_t& errorNumber);
    // The seven data tables in the order they are initialized, opened,
    // compacted and flushed.
    CTblMgr* const* GetDataTables() const { return m_dataTables; }
    static constexpr int32_t kDataTableCount = 7;

    // The common frame of a write: a connection scope, then the checks in
    // their order (initialized, connection, server-database lock, the inner
    // lock when given, transaction), each failure logged with the action and
    // its reason; then the work. A false answer rolls back and logs the
    // action with the reason the work left (none: nothing logged); an
    // exception rolls back and logs the exception reason; otherwise
    // CommitTransaction decides, and afterCommit runs when it succeeded,
    // still under the locks.
    struct SWriteFrame {
        const char* action;
        const char* exceptionReason = "an unexpected error occurred.";
        CNBMutex* innerLock = nullptr;
        const char* innerLockReason = nullptr;
        std::function<void()> afterCommit = {};
    };
    bool RunWrite(const SWriteFrame& frame, const std::function<bool(CNBString& reason)>& work);

    bool m_bExplicitLocation = false;
    CNBString m_strExplicitDirectory;
    CNBString m_strStoredVersion;
    bool m_bFlushAfterCommit = true;
    std::unique_ptr<CHVDbList> m_pDbList;
    std::atomic<std::shared_ptr<const CNBListedProjects>> m_listedProjects;
    CNBString m_strServerDirectory;
    CServerDbOptions m_cachedOptions;
    CValueByRecordIdList m_startupProblems;
    COwnershipLockTblMgr m_OwnershipLockTblMgr;
    CServerIDTblMgr m_ServerIDTblMgr;
    CNBProjectDefinitionsTblMgr m_NBDatabaseTblMgr;
    CTblMgr m_ServerUsersTblMgr;
    CServerOptionsTblMgr m_ServerOptionsTblMgr;
    CMailMessageTblMgr m_MailMessageTblMgr;
    CMailRecipientTblMgr m_MailRecipientTblMgr;
    CRDBMSConnectionsTblMgr m_RDBMSConnectionsTblMgr;
    CNBMutex m_optionsCacheLock;
    // Loaded native projects, counted against the limit; the loader and the
    // upkeep change it from different threads.
    std::atomic<int16_t> m_nNativeProjectsLoaded{0};

private:
    // Gives the connection's log to the repair and opens once more.
    bool RecoverAndReopen();
    // The connection becomes the database's and its manager's.
    void AdoptConnection(std::unique_ptr<CDbConnection> connection);
    // Adopts it and checks the required tables; false when none is there.
    bool AdoptRDBMSConnection(std::unique_ptr<CQtDbConnection> connection);
    // Logs the invalid type at the kind and marks the start failed; false.
    bool RefuseConnectionType(int32_t kind);
    bool CheckRequiredTables(CQtDbConnection& connection);
    void AddConnectionsToPool();
    void SwitchToGivenIds();
    void LogSaveOptionsChanges(const CServerDbOptions& options);

    CTblMgr* m_dataTables[kDataTableCount];
    // The relational SERVERID table while the manager holds it: its claim is
    // cleared before the database moves.
    CQtDbTblServerID* m_pRDBMSServerIDTable = nullptr;

    // ---- Project list helpers (halvorn_server_db_list.cpp) ----
protected:
    void SetStartupProblem(int32_t projectId, bool problem);

private:
    // Reads the definition's RDBMS connection, noting a missing or unreadable
    // one of an RDBMS project as a start-up problem.
    void ReadProjectConnection(CNBDbProject& definition);
    void RestoreProjectVersion(int32_t projectId, const CNBString& version);
    // The item under the taken list lock, or none with the status sentence.
    CHVDbListItem* LockStatusItem(CNBMutexMgr& listLock, int32_t projectId);
    // Stops the maintenance thread of a loaded inactive project that no
    // session uses, before its cache is unloaded; true when it was stopped.
    bool StopMaintThreadToUnload(int32_t projectId);
    // True when no session uses the project any more within the bound.
    bool LogoutSessionsWithin(int32_t projectId);
    // Holds an owner lock and is neither the server directory, "/" nor an
    // ancestor of either.
    bool IsRemovableProjectDirectory(const char* directory) const;

    int32_t m_nSessionLogoutBoundMs = 15000;
};
