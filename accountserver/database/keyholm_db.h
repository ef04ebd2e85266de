#pragma once
// CKeyholmDB: the account server's database object. It owns the connection
// to the account database, the managers of the account tables, the status
// word that connection threads and the administration program read, and the
// ownership lock (OWNERLCK and SERVERID held open) that keeps a second
// server off the database. It keeps no records: every read fills the
// caller's list, every save writes what the caller hands over.
//
//     CKeyholmDB db(host);                        // host: identity, settings
//     if (!db.OpenServerDatabase(kConnectionTypeNative, programDir, true)) {
//         int32_t why = db.GetStatusFlags(-1);    // 6 none, 10 version, 2 owner
//     }
//     CHVUserList users;
//     db.ReadAllUsersIntoUserList(&users);
//     db.SaveUserRecord(user, true);              // user and child rows, one unit
//
// A native location is a directory; a relational one opens at ConnectRDBMS
// on the account tables' relational twins.

#include <cstdint>
#include <functional>

#include "accountserver/database/kh_tables.h"
#include "common/nb_string.h"
#include "common/sync/mutex_mgr.h"
#include "serverbase/serverdb/configurable_server_db.h"
#include "serverbase/tables/identity_tables.h"
#include "serverbase/tables/tbl_mgr.h"

class CDBConnectionSmartPtr;
class CHVDateTime;
class CHVLDAPServer;
class CHVLDAPServerList;
class CHVOldUsername;
class CHVUser;
class CHVUserList;
class CKHDbOptions;
class CKHLogMessage;
class CKHLogMessageList;
class CNBStringList;
class COldPassword;
class COldPasswordList;
class CEmail;
class CEmailList;
class CPhoneNumber;
class CPhoneNumberList;
class CServerDbLocation;
class LArray;

// What the database asks of the account server around it: its identity and
// settings. The application installs its own; tests give a fixed identity.
class CKHDbHost {
public:
    virtual ~CKHDbHost() = default;
    // The program's directory, where the default database lives.
    virtual void GetAppDirectory(CNBString& target) = 0;
    // 38 characters with braces.
    virtual void GetServerUUIDText(CNBString& target) = 0;
    virtual int32_t GetServerRefID() = 0;
    virtual bool UpdateServerRefID(int32_t serverId) = 0;
    // "InitialAdminPassword": the built-in administrator's first password.
    virtual void GetInitialAdminPassword(CNBString& target) = 0;
    // Whether a server-database conversion is running.
    virtual bool IsServerDbConversionRunning() = 0;
    // The stored RDBMS settings of the account database for the type; false
    // when there are none.
    virtual bool ReadServerDbLocation(int16_t /*connectionType*/, CServerDbLocation& /*location*/) {
        return false;
    }
};

class CKeyholmDB : public CConfigurableBackendServerDb {
public:
    enum : int32_t { kStatusAttemptingConversion = 0x40 };
    static constexpr int32_t kMaxDirectoryLength = 240;
    static constexpr int32_t kReserveMinimum = 50;
    static constexpr int32_t kReservePercent = 10;
    static constexpr char kDefaultDirectoryName[] = "KeyholmServDb/";
    static constexpr char kLogName[] = "Server Database";
    // The log files' names begin with it: "KHACTIVE.LOG", "KHLAST.LOG".
    static constexpr char kLogNamePrefix[] = "KH";
    // The reasons several operations share.
    static constexpr char kNotInitialized[] = "CKeyholmDatabase is not initialized.";
    static constexpr char kConnectionBroken[] = "the server database connection has been broken.";
    static constexpr char kNoTransaction[] = "could not start a transaction.";

    // The host is not owned and must outlive the database.
    explicit CKeyholmDB(CKHDbHost& host);
    ~CKeyholmDB() override;

    void GetDefaultServerDbDirectory(CNBString& target) override;
    void CloseAllTables() override;

    // ---- Opening and closing

    // The database below the base directory (KeyholmServDb/); refused in
    // conversion mode.
    bool OpenServerDatabase(int16_t connectionType, const CNBString& baseDirectory,
                            bool flushAfterCommit);
    // Full open also claims the database, packs its tables and rotates the
    // native log; otherwise the tables are only opened.
    bool Initialize(const CServerDbLocation& location, bool flushAfterCommit, bool fullOpen);
    bool GetServerDBLock(const char* location, bool* possiblyCorrupt);
    bool LockAndOpenDatabase(bool* possiblyCorrupt);
    bool InitializeDatabaseTables();
    bool OpenDatabaseTables(bool* possiblyCorrupt);
    bool CompactDatabaseTables();
    void CloseDatabaseTables();
    void UnitializeDatabaseTables();
    void Close();
    void CleanupForConversionUpgradeMove();
    // The directory with a closing separator, then "KeyholmServDb/" unless
    // directoryOnly.
    static void BuildDefaultDbDirectory(const char* directory, CNBString& target,
                                        bool directoryOnly);

    // ---- Status and conversion

    bool IsConversionInProgress(bool& inProgress, CNBString* adminName);
    bool GetPrivilegedAdminName(CNBString& target);
    bool SetPrivilegedAdminName(const char* name);
    bool SetFlagAttemptToStartServerDbConversion(CNBString& message);
    void SetConversionMode(bool on) { m_bConversionMode = on; }
    bool IsConversionMode() const { return m_bConversionMode; }
    void SetConnectionNameOverride(const char* name) { m_strConnectionName.Assign(name); }
    const CNBString& GetLocationText() const { return m_strLocation; }
    bool GetFlushAfterCommit() const { return m_bFlushAfterCommit; }

    // Commits, then flushes every modified account table when asked to.
    bool CommitTransactionWithFileFlushing(CDBConnectionSmartPtr& scope);
    // Reserves the live row count plus the percentage (at least the
    // minimum) on the list.
    void ReserveListForTable(CTblMgr& table, LArray& list, int32_t minimum, int32_t percent);

    // ---- Users

    bool ReadAllUsersIntoUserList(CHVUserList* list);
    // The user's record id, -1 on failure (the user and its child rows are
    // saved as one unit).
    int32_t SaveUserRecord(CHVUser* user, bool ownTransaction);
    // Marks the user deleted at the date; its rows stay.
    bool DeleteUserRecord(int32_t recordId, const CHVDateTime& modified);
    bool DeleteOldUsername(const char* userName);
    bool ReadEntirePhoneNumberList(CHVUserList* list);
    bool ReadEntireEmailList(CHVUserList* list);
    bool ReadEntireOldPasswordList(CHVUserList* list);
    bool ReadEntireOldUsernameList(CHVUserList* list);
    bool SavePhoneNumberList(CPhoneNumberList& list, int32_t userId);
    bool SaveEmailList(CEmailList& list, int32_t userId);
    bool SaveOldPasswordList(COldPasswordList& list, int32_t userId);
    bool SaveOldUsernameList(const CNBStringList& names, int32_t userId, const char* loginName);
    int32_t SavePhoneNumber(CPhoneNumber* phone);
    int32_t SaveEmail(CEmail* email);
    int32_t SaveOldPassword(COldPassword* password);
    int32_t SaveOldUsername(CHVOldUsername* name);

    // ---- LDAP servers

    bool ReadAllLDAPServers(CHVLDAPServerList* list);
    bool SaveLDAPServerRecord(CHVLDAPServerList* list, bool ownTransaction);
    bool DeleteLDAPServerRecord(int32_t recordId);

    // ---- Message log

    bool ReadAllLogMessagesIntoList(CKHLogMessageList* list);
    bool DeleteAllLogMessages();
    bool DeleteLogMessagesUpTo(const CHVDateTime& cutoff);
    // Only while a server-database conversion runs.
    bool WriteLogMessageForConversion(const CKHLogMessage& message);

    // ---- Options

    bool ReadKHDbOptions(CKHDbOptions& options);
    bool SaveNBDbOptions(const CKHDbOptions& options, bool ownTransaction);

    // The managers, for the converter and tests.
    CKHUserTblMgr& GetUserTblMgr() { return m_KHUserTblMgr; }
    CKHMessageLogTblMgr& GetKHMessageLogTblMgr() { return m_KHMessageLogTblMgr; }
    CTblMgr& GetLDAPServerTblMgr() { return m_LDAPServerTblMgr; }
    CKHOldUsernameTblMgr& GetOldUsernameTblMgr() { return m_OldUsernameTblMgr; }

protected:
    // Connects to a relational location and checks its tables.
    virtual bool ConnectRDBMS(const CServerDbLocation& location);

private:
    static constexpr int32_t kTableCount = 9;

    bool CreateTableObjects(int16_t connectionType);
    bool OpenTable(CTblMgr& table, bool* possiblyCorrupt);
    bool PackTable(CTblMgr& table);
    // "Unable to <verb> the <table> table due to the following error: ...";
    // the table's error code.
    int32_t LogTableStepError(CTblMgr& table, const char* verb, int32_t kind);
    // The account tables, then SERVERID and OWNERLCK; an exception is logged
    // as a Warning of the place.
    void ForEveryTable(const char* place, const std::function<void(CTblMgr&)>& step);
    bool RecoverAndReopen();
    void LogDb(int32_t kind, const char* prefix, const char* reason, int32_t errorNumber = 0);
    void LogTableError(const char* prefix, CTblMgr& table);
    // The refusals every own-transaction write shares; logged with the prefix.
    bool BeginWrite(const char* prefix, CDBConnectionSmartPtr& scope, bool ownTransaction);
    // Commits or rolls back an own transaction; the result of the unit.
    bool EndWrite(CDBConnectionSmartPtr& scope, bool ownTransaction, bool ok);
    template <class Record, class List>
    bool ReadUserChildRows(CHVUserList* list, CTblMgr& table, const char* createFailed,
                           const char* readFailed, List& (CHVUser::*childList)());
    template <class Entry, class List>
    bool SaveUserChildList(List& list, int32_t userId, int32_t (CKeyholmDB::*save)(Entry*));
    int32_t SaveChildRecord(CTblMgr& table, CItemWithDBRecordId* record, const char* prefix);

    CKHDbHost& m_host;
    bool m_bConversionMode = false;
    bool m_bFlushAfterCommit = true;
    CNBString m_strPrivilegedAdminName;
    CNBString m_strLocation;
    CNBString m_strConnectionName;
    CNBMutex m_messageLogLock;
    CKHUserTblMgr m_KHUserTblMgr;
    CKHDbOptionsTblMgr m_KHDbOptionsTblMgr;
    CTblMgr m_PhoneEmailTypeTblMgr;
    CTblWUserIDTblMgr m_PhoneNumberTblMgr;
    CTblWUserIDTblMgr m_EmailTblMgr;
    CTblWUserIDTblMgr m_OldPasswordTblMgr;
    CKHMessageLogTblMgr m_KHMessageLogTblMgr;
    CTblMgr m_LDAPServerTblMgr;
    CKHOldUsernameTblMgr m_OldUsernameTblMgr;
    CServerIDTblMgr m_ServerIDTblMgr;
    COwnershipLockTblMgr m_OwnershipLockTblMgr;
    // The account tables in the order they are opened, packed and flushed.
    CTblMgr* const m_tables[kTableCount];
};
