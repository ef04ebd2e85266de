#pragma once
// CKeyholmDbCache: the account server's global users, its options and its
// LDAP servers in memory, in front of the account database. Handlers read
// them under a read guard and change them only through the operations here:
// every change writes the database first, then replaces the cached copy and
// moves the update stamp that product servers poll.
//
//     CKHDbCacheLock lock(&cache.GetLockState());
//     if (!lock.ReadLock()) return busy;
//     const CHVUser* user = cache.GetUsers().FindUserByLoginName(name);
//     ...
//     lock.ReleaseAllLocks();
//     int32_t id = -1;
//     int32_t code = cache.SaveUser(&edited, &id);   // 0 saved, else a code
//
// A directory call never runs under a cache guard: a search can take its
// whole time-out while every writer waits. Copy first, release, then call:
//
//     std::unique_ptr<CHVUser> user;
//     std::unique_ptr<CHVLDAPServer> server;
//     if (cache.CopyUserAndLDAPServer(name, user, server) && server)
//         AuthenticateLDAPUser(*server, ...);   // no guard held

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"

class CKeyholmDbCache {
public:
    // Validation codes of SaveUser besides 0 and 1.
    enum : int32_t {
        kSaveOk = 0,
        kSaveFailed = 1,
        kLoginNameTaken = 5,
        kNameMissing = 7,
        kFirstAndLastNameTaken = 11,
        kLoginNameMissing = 13,
        kLDAPAssociationRefused = 20,
        kPasswordTooLong = 21,
    };
    // Bit 0 of a user's status flags: its entry was not confirmed in its
    // directory. Never stored.
    static constexpr int32_t kLDAPIssueBit = 0x1;
    static constexpr int32_t kMaxNameLength = 32;
    static constexpr int32_t kMaxPasswordLength = 32;
    static constexpr char kDatabaseDirName[] = "KeyholmDir/";

    using Clock = std::function<CHVDateTime()>;

    // The host is the database's and must outlive the cache.
    explicit CKeyholmDbCache(CKHDbHost& host);
    virtual ~CKeyholmDbCache();
    CKeyholmDbCache(const CKeyholmDbCache&) = delete;
    CKeyholmDbCache& operator=(const CKeyholmDbCache&) = delete;

    // Opens the database, loads everything and checks the LDAP users; once.
    bool Initialize(int16_t databaseType, const char* directory, bool flushAfterCommit);
    bool IsInitialized() const { return m_bInitialized; }
    // The database's status word holds another version (8) or 16.
    bool NeedsUpgrade();

    // The stamp as one value, never half old and half new.
    void GetUpdateTimeStamp(CHVDateTime& stamp);
    // The caller holds a cache guard.
    void LookupUserNameByID(int32_t userId, CNBString& name);
    // Copies of the user of this login name and of its LDAP server (null when
    // it has none), taken under a read guard that is released before the
    // answer. False when the guard or the user is not had.
    bool CopyUserAndLDAPServer(const char* loginName, std::unique_ptr<CHVUser>& user,
                               std::unique_ptr<CHVLDAPServer>& server);

    int32_t ValidateNewUserRecord(CHVUser* user);
    // Trims and cuts the names of the user it is given; 0 or a code.
    int32_t ValidateUserRecordForSave(CHVUser* user, const CHVUser* existing);
    // Whether the user could be added as a new one (the import's check):
    // names trimmed and cut on a copy, then 0 or the save's code, 21 for a
    // password too long; 1 when the read guard is not had.
    int32_t CheckUserForImport(const CHVUser& user);
    // The user is not taken over; recordId (optional) receives its id.
    int32_t SaveUser(const CHVUser* user, int32_t* recordId);
    int32_t DeleteUser(int32_t userId, int32_t actingUserId);
    // Writes every cached user whose modify date is the stamp.
    void SaveChangedUsers(const CHVDateTime& stamp);

    bool GetLogOptions(int16_t& databaseLevel, int16_t& systemLevel, int16_t& mailLevel,
                       CNBString& first, CNBString& second, bool& writeAllToStartupLog,
                       int16_t& last);
    bool ReadKHDbOptions(CKHDbOptions& options);
    int32_t SaveKHDbOptions(const CKHDbOptions& options);
    int32_t SaveLDAPServerList(const CHVLDAPServerList& list);

    void CheckUserPasswordsForExpiration();
    bool ResyncLDAPUsers();

    void LogMessage(int16_t level, const char* text, int32_t errorNumber, int32_t userId);
    void LogMessage(int16_t level, const char* first, const char* second);

    // What handlers read under a guard.
    CKHDbCacheLockState& GetLockState() { return m_lockState; }
    const CHVUserList& GetUsers() const { return m_users; }
    const CKHDbOptions& GetOptions() const { return m_options; }
    const CHVLDAPServerList& GetLDAPServers() const { return m_ldapServers; }
    CKeyholmDB& GetDatabase() { return m_database; }
    const CNBString& GetDatabasePath() const { return m_strDatabasePath; }

    // Called after the options were saved and the locks released: the
    // application wakes its maintenance thread and lets its log writer read
    // the options again.
    void SetOptionsChangedHook(std::function<void()> hook) { m_optionsChanged = std::move(hook); }
    // Tests set the clock; the default is the system's.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

private:
    bool ReloadFromDatabase();
    // A read guard for the options; the options' failure text otherwise.
    bool ReadLockForOptions(CKHDbCacheLock& lock);
    bool AddOldPassword(CHVUser& user, const CHVUser* cached);
    // The clock's time, or the stamp plus 1 ms when the clock is not later.
    CHVDateTime NextStamp();
    void SetUpdateTimeStamp(const CHVDateTime& stamp);
    // Sets or clears the LDAP issue bit of the cached user under a write
    // guard.
    void MarkLDAPIssue(int32_t userId, bool issue);
    // The entry of the user in the server; false for a connection or search
    // failure. No cache guard may be held.
    bool LookUpInDirectory(const CHVLDAPServer& server, const char* loginName,
                           std::unique_ptr<CHVLDAPDataRecord>& record);
    void WarnAboutUnencryptedServers();

    bool m_bInitialized = false;
    CKHDbCacheLockState m_lockState;
    std::mutex m_stampMutex;
    CHVDateTime m_updateStamp;
    CNBString m_strDatabasePath;
    CNBString m_strDirectory;
    CKeyholmDB m_database;
    int16_t m_nDatabaseType = 0;
    CHVUserList m_users;
    CKHDbOptions m_options;
    CHVLDAPServerList m_ldapServers;
    std::function<void()> m_optionsChanged;
    Clock m_clock;
};
