/*
 * Keeps the users, LDAP servers and database options in memory in front of the server database,
 * and answers lookups and saves from there. Initialize opens the database and loads the three
 * through ReloadFromDatabase before any session runs. Saves of users, options and servers take the
 * cache lock, then the database lock, write to the database and only then change the cached data,
 * so a failed write leaves memory as it was. User and server changes also move an update stamp
 * that has its own mutex. Password expiry and LDAP resync work on copies and send changed users
 * back through SaveUser.
 */
#include "accountserver/database/keyholm_db_cache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "accountserver/ldap/ldap_directory.h"
#include "accountserver/ldap/ldap_settings.h"
#include "common/compare.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

namespace {

constexpr int32_t kSortByLoginName = 3;
// In seconds, the unit AddSecondsCount takes; it is the smallest step between two update stamps.
constexpr double kOneMillisecond = 0.001;
constexpr char kInitializeFailed[] = "Unable to initialize the database cache object because ";

bool SameTextNoCase(const CNBString& a, const CNBString& b) {
    return CompareTextsNoCase(a.GetText(), b.GetText()) == 0;
}

// Byte for byte in the server form, which keeps the password and its
// history: a changed password must not compare equal.
bool SameServerForm(const CHVUser& a, const CHVUser& b) {
    // The qualified calls bypass virtual dispatch, so both sides are written by CHVUser's own
    // version even if an object is of a derived type. The lengths are compared first, which keeps
    // memcmp from reading past the shorter buffer.
    CNBReqBuffer first;
    CNBReqBuffer second;
    a.CHVUser::WriteMembersToReqBuffer(first);
    b.CHVUser::WriteMembersToReqBuffer(second);
    return first.GetLength() == second.GetLength() &&
           std::memcmp(first.GetData(), second.GetData(), static_cast<size_t>(first.GetLength())) ==
               0;
}

// Changes the text in place. Trimming comes first so that leading blanks do not use up part of the
// kMaxNameLength characters that are kept.
void TrimAndCut(CNBString& text) {
    text.Trim();
    text.Truncate(CKeyholmDbCache::kMaxNameLength);
}

// The set flag is compared along with the value, so an unset date does not match a set one that
// happens to hold the same number.
bool SameStamp(const CHVDateTime& a, const CHVDateTime& b) {
    return a.IsSet() == b.IsSet() && a.GetValue() == b.GetValue();
}

// A host text that names its scheme keeps it; a bare one is ldaps:// only
// when the server is secure.
bool TravelsUnencrypted(const CHVLDAPServer& server, const CNBString& host) {
    // An unset host, such as a server without a backup, carries no traffic and must not cause a
    // warning.
    if (host.IsEmpty()) {
        return false;
    }
    if (host.StartsWith(CNBString("ldaps://"), true)) {
        return false;
    }
    return !server.IsSecure();
}

}  // namespace

CKeyholmDbCache::CKeyholmDbCache(CKHDbHost& host) : m_database(host) {
    // Gives NextStamp a set value to compare with before the first change has been saved.
    m_updateStamp.SetNow();
    // FindUserByLoginName depends on this order. Whoever changes a login name in the list must
    // take the record out and add it again, as SaveUser does.
    m_users.SetPrimarySortField(kSortByLoginName);
    m_users.SetPrimarySortDirection(kSortAscending);
}

CKeyholmDbCache::~CKeyholmDbCache() = default;

// Returns a stamp later than the current update stamp, even if the clock stands still or was set
// back. The result is not stored here: callers pass it to SetUpdateTimeStamp once their change has
// succeeded, so a failed save does not move the stamp. Two calls without that step in between can
// return the same value.
CHVDateTime CKeyholmDbCache::NextStamp() {
    CHVDateTime now;
    // A clock function, when set, replaces the system time. It is called before the mutex is
    // taken, so it may itself read the update stamp without blocking.
    if (m_clock) {
        now = m_clock();
    } else {
        now.SetNow();
    }
    std::lock_guard<std::mutex> hold(m_stampMutex);
    // With a stored stamp of 10:00:00.000 and a clock at 10:00:00.000 or 09:59:59, the result is
    // 10:00:00.001. A clock at 10:00:00.005 is returned unchanged.
    if (!m_updateStamp.IsEarlier(now)) {
        now = m_updateStamp;
        now.AddSecondsCount(kOneMillisecond);
    }
    return now;
}

void CKeyholmDbCache::SetUpdateTimeStamp(const CHVDateTime& stamp) {
    std::lock_guard<std::mutex> hold(m_stampMutex);
    m_updateStamp = stamp;
}

// Needs the stamp mutex alone, so a reader can ask whether something has changed without waiting
// for the cache lock.
void CKeyholmDbCache::GetUpdateTimeStamp(CHVDateTime& stamp) {
    std::lock_guard<std::mutex> hold(m_stampMutex);
    stamp = m_updateStamp;
}

// Returns true once the database is open and loaded. LDAP trouble afterwards does not make it
// fail: users whose directory entry could not be confirmed just get kLDAPIssueBit.
bool CKeyholmDbCache::Initialize(int16_t databaseType, const char* directory,
                                 bool flushAfterCommit) {
    if (m_bInitialized) {
        LogMessage(kLogError, kInitializeFailed, "it was already initialized.");
        return false;
    }
    if (directory == nullptr) {
        LogMessage(kLogError, kInitializeFailed, "the directory parameter was NULL.");
        return false;
    }
    try {
        m_strDirectory.Assign(directory);
        m_nDatabaseType = databaseType;
        m_strDatabasePath.Assign(directory);
        // Both "/data" and "/data/" give "/data/" followed by kDatabaseDirName. The database
        // itself is opened with the directory as it was passed in; the joined path serves the log
        // messages.
        if (!m_strDatabasePath.EndsWith(CNBString("/"), false)) {
            m_strDatabasePath += '/';
        }
        m_strDatabasePath += kDatabaseDirName;
        if (!m_database.OpenServerDatabase(databaseType, m_strDirectory, flushAfterCommit)) {
            return false;
        }
        if (!ReloadFromDatabase()) {
            return false;
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::Initialize", 0, m_strDatabasePath);
        return false;
    }
    // Has to follow the load, because it walks m_ldapServers.
    WarnAboutUnencryptedServers();
    try {
        // Before any session: nothing else reads the lists yet, and the
        // lookups hold no guard.
        const bool ldapUsed = m_options.GetLDAPSupportMode() != kKHLDAPSupportNone;
        std::vector<int32_t> unreachable;
        for (ArrayIndexT i = 1; i <= m_users.GetCount(); ++i) {
            CHVUser* user = m_users.GetUserAt(i);
            // A server id of -1 marks a user who is not linked to LDAP, so there is nothing to
            // confirm.
            if (user == nullptr || user->GetLdapServerId() == -1) {
                continue;
            }
            const int32_t serverId = user->GetLdapServerId();
            const CHVLDAPServer* server = m_ldapServers.FindServerByRecordID(serverId);
            bool confirmed = false;
            // When LDAP support is off, or the server is unknown, deleted or disabled, no lookup
            // is made and the user stays unconfirmed. If three users share server 5 and the first
            // lookup cannot reach it, the other two are flagged without a network call.
            if (ldapUsed && server != nullptr && !server->IsDeleted() && !server->IsDisabled() &&
                std::find(unreachable.begin(), unreachable.end(), serverId) == unreachable.end()) {
                std::unique_ptr<CHVLDAPDataRecord> record;
                if (!LookUpInDirectory(*server, user->GetLoginName(), record)) {
                    // Its other users would each pay the whole time-out again.
                    unreachable.push_back(serverId);
                }
                // A server that answers but has no entry for the login name leaves the record
                // null, so that user is flagged too, while the server stays in use for the others.
                confirmed = record != nullptr;
            }
            if (!confirmed) {
                // The bit is added with OR because the reserved field may hold other flags. Here
                // it changes in memory only; nothing is written to the database.
                user->SetReserved(user->GetReserved() | kLDAPIssueBit);
            }
        }
    } catch (...) {
        // The check ends early; the cache is loaded all the same.
    }
    // Set last. Until then LookupUserNameByID gives empty names, and an Initialize that returned
    // false earlier can be called again without being refused as a repeat.
    m_bInitialized = true;
    return true;
}

void CKeyholmDbCache::WarnAboutUnencryptedServers() {
    if (!GetLDAPSettings().m_bTLSVerify) {
        LogMessage(kLogWarning,
                   "LDAPTLSVerify is 0: the certificates of the LDAP servers are not checked.", 0,
                   -1);
    }
    for (ArrayIndexT i = 1; i <= m_ldapServers.GetCount(); ++i) {
        const CHVLDAPServer* server = m_ldapServers.GetServerAt(i);
        if (server == nullptr || server->IsDeleted()) {
            continue;
        }
        // The two hosts share one condition, so a server with both of them unencrypted is reported
        // once.
        if (TravelsUnencrypted(*server, server->GetHost()) ||
            TravelsUnencrypted(*server, server->GetBackupHost())) {
            CNBString text;
            text.Format(512,
                        "Passwords travel unencrypted to the LDAP server \"%s\". Mark it secure "
                        "to use StartTLS or ldaps.",
                        server->GetName().GetText());
            LogMessage(kLogWarning, text, 0, -1);
        }
    }
}

bool CKeyholmDbCache::ReloadFromDatabase() {
    // Declared before the lock and therefore destroyed after it, which puts the end of the log
    // deferral outside the locked section. The save methods use the same order.
    NBDeferredLogScope deferLog;
    CKHDbCacheLock lock(&m_lockState);
    if (!lock.WriteLock() || !lock.GetDatabaseLock()) {
        return false;
    }
    // The reads stop at the first failure, so after false the users may already be loaded while
    // the options or servers are not.
    return m_database.ReadAllUsersIntoUserList(&m_users) && m_database.ReadKHDbOptions(m_options) &&
           m_database.ReadAllLDAPServers(&m_ldapServers);
}

bool CKeyholmDbCache::NeedsUpgrade() {
    constexpr int32_t kOtherVersion = 8;
    constexpr int32_t kUpgradeBit = 16;
    // Either bit is enough: flags of 8, 16 or 24 give true, flags of 4 give false.
    return (m_database.GetStatusFlags(-1) & (kOtherVersion | kUpgradeBit)) != 0;
}

// Gives two separate answers. The return value tells whether the server was reached, and callers
// use false to skip that server for the rest of their pass; a non-null record tells that the user
// was found. True with a null record therefore means reached but not found.
bool CKeyholmDbCache::LookUpInDirectory(const CHVLDAPServer& server, const char* loginName,
                                        std::unique_ptr<CHVLDAPDataRecord>& record) {
    record.reset();
    CNBString error;
    const bool reached = FindLDAPUserByUsername(server, loginName, record, nullptr, error);
    if (!reached) {
        // Drops anything a failed lookup may have left behind, so that callers can test the record
        // alone to confirm a user.
        record.reset();
    }
    return reached;
}

// Takes no cache lock, because LogMessage reaches it from code that already holds one, such as
// DeleteUser. The name stays empty for an unknown id, and exceptions are logged here instead of
// being passed on to the code that was logging.
void CKeyholmDbCache::LookupUserNameByID(int32_t userId, CNBString& name) {
    name.Empty();
    if (!m_bInitialized) {
        return;
    }
    try {
        ArrayIndexT at = 0;
        if (const CHVUser* user = m_users.FindUserByRecordID(userId, at)) {
            user->GetFullNameFirstLast(name);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::LookupUserNameByID", 0, m_strDatabasePath);
    }
}

void CKeyholmDbCache::LogMessage(int16_t level, const char* text, int32_t errorNumber,
                                 int32_t userId) {
    CNBString name;
    // An id of -1 means that no user is behind the message. An empty name is handed on as a null
    // pointer, so an unknown user is logged in the same way as none.
    if (userId != -1) {
        LookupUserNameByID(userId, name);
    }
    LogServerMessage(level, text, errorNumber, m_strDatabasePath,
                     name.IsEmpty() ? nullptr : name.GetText());
}

void CKeyholmDbCache::LogMessage(int16_t level, const char* first, const char* second) {
    CNBString text(first);
    text += second;
    LogMessage(level, text, 0, -1);
}

// Hands out copies that the caller owns, since pointers into the lists are only good while the
// lock is held. True means the user was found; the server may still be null if the user has no
// LDAP link or the linked record is not in the list.
bool CKeyholmDbCache::CopyUserAndLDAPServer(const char* loginName, std::unique_ptr<CHVUser>& user,
                                            std::unique_ptr<CHVLDAPServer>& server) {
    user.reset();
    server.reset();
    CKHDbCacheLock lock(&m_lockState);
    if (!lock.ReadLock()) {
        return false;
    }
    const CHVUser* cached = m_users.FindUserByLoginName(loginName);
    if (cached == nullptr) {
        return false;
    }
    user = cached->CreateCopy();
    if (const CHVLDAPServer* found =
            m_ldapServers.FindServerByRecordID(cached->GetLdapServerId())) {
        server = NBCopyThroughWire(*found);
    }
    return user != nullptr;
}

int32_t CKeyholmDbCache::ValidateNewUserRecord(CHVUser* user) {
    if (user == nullptr) {
        return kSaveFailed;
    }
    return ValidateUserRecordForSave(user, nullptr);
}

// Reads m_users and m_options without locking; SaveUser and CheckUserForImport call it with the
// cache lock held. It also writes to the record, storing the trimmed and cut names back into it. A
// null existing record means that the user is checked as a new one.
int32_t CKeyholmDbCache::ValidateUserRecordForSave(CHVUser* user, const CHVUser* existing) {
    // An edit that leaves the three names alone, apart from letter case, returns here, which
    // spares it the scan of the whole list. The names are then neither trimmed nor cut.
    if (existing != nullptr && SameTextNoCase(user->GetLoginName(), existing->GetLoginName()) &&
        SameTextNoCase(user->GetFirstName(), existing->GetFirstName()) &&
        SameTextNoCase(user->GetLastName(), existing->GetLastName())) {
        return kSaveOk;
    }
    CNBString login(user->GetLoginName());
    CNBString first(user->GetFirstName());
    CNBString last(user->GetLastName());
    TrimAndCut(login);
    TrimAndCut(first);
    TrimAndCut(last);
    user->SetLoginName(login);
    user->SetFirstName(first);
    user->SetLastName(last);
    // Tested after trimming, so names made up of blanks count as missing. One of the two is
    // enough: "Ann" with an empty last name passes.
    if (first.IsEmpty() && last.IsEmpty()) {
        return kNameMissing;
    }
    if (login.IsEmpty()) {
        return kLoginNameMissing;
    }
    const bool loginChanged =
        existing == nullptr || !SameTextNoCase(login, existing->GetLoginName());
    const int32_t mode = m_options.GetLDAPSupportMode();
    // LDAP-only mode refuses users without a server link, and mode none refuses users with one.
    // Other modes accept both.
    if ((mode == kKHLDAPSupportLDAPOnly && user->GetLdapServerId() == -1) ||
        (mode == kKHLDAPSupportNone && user->GetLdapServerId() != -1)) {
        return kLDAPAssociationRefused;
    }
    for (ArrayIndexT i = 1; i <= m_users.GetCount(); ++i) {
        const CHVUser* other = m_users.GetUserAt(i);
        // A record must not collide with its own cached version, which has the same id.
        if (other == nullptr || other->GetRecordID() == user->GetRecordID()) {
            continue;
        }
        // Another user's former login names are blocked as well. The test is left out when the
        // login name is unchanged, so a user who only changes the last name is not refused over a
        // login name already held.
        if (loginChanged &&
            (SameTextNoCase(login, other->GetLoginName()) || other->HasOldUsername(login))) {
            return kLoginNameTaken;
        }
        // Both parts must match: "Ann Lee" and "Ann Moor" can exist together, "Ann Lee" and "ann
        // lee" cannot.
        if (SameTextNoCase(first, other->GetFirstName()) &&
            SameTextNoCase(last, other->GetLastName())) {
            return kFirstAndLastNameTaken;
        }
    }
    return kSaveOk;
}

int32_t CKeyholmDbCache::CheckUserForImport(const CHVUser& user) {
    // The check reads the names and the LDAP link alone: a probe of those,
    // not a whole copy, keeps a large file's validation near the parser.
    CHVUser probe;
    // With -1 the probe matches no stored record's id, so it is compared with the existing users
    // as a new one would be. Trimming also lands on the probe and leaves the caller's record
    // untouched.
    probe.SetRecordID(-1);
    probe.SetLoginName(user.GetLoginName());
    probe.SetFirstName(user.GetFirstName());
    probe.SetLastName(user.GetLastName());
    probe.SetLdapServerId(user.GetLdapServerId());
    CKHDbCacheLock lock(&m_lockState);
    if (!lock.ReadLock()) {
        return kSaveFailed;
    }
    const int32_t code = ValidateUserRecordForSave(&probe, nullptr);
    if (code != kSaveOk) {
        return code;
    }
    // Read from the caller's record, as the probe has no password. A length of exactly
    // kMaxPasswordLength is accepted.
    return user.GetPassword().GetLength() > kMaxPasswordLength ? kPasswordTooLong : kSaveOk;
}

// Moves the cached password into the history of the record about to be saved, so it has to run
// before SaveUserRecord for both to be stored together. True also covers the case of nothing to
// record: a new user or an unchanged password.
bool CKeyholmDbCache::AddOldPassword(CHVUser& user, const CHVUser* cached) {
    if (cached == nullptr || SameTextNoCase(user.GetPassword(), cached->GetPassword())) {
        return true;
    }
    auto former = std::unique_ptr<COldPassword>(new (std::nothrow) COldPassword);
    if (!former) {
        return false;
    }
    CHVDateTime now(CHVBaseDateTime::kKindNow);
    former->SetPassword(cached->GetPassword());
    former->SetLastUsed(now);
    former->SetUserId(user.GetRecordID());
    // The list owns the entry only after AddItem succeeds. Until release() the unique_ptr still
    // frees it, so the failure path does not leak.
    if (!user.GetOldPasswords().AddItem(former.get())) {
        return false;
    }
    former.release();
    user.SetPasswordChanged(now);
    // A new password fulfils the demand to change it. Saves that keep the password return earlier,
    // so the flag set by CheckUserPasswordsForExpiration survives them.
    user.SetMustChangePassword(false);
    return true;
}

// Works on its own copy, so the caller keeps its record and the names trimmed by validation do not
// show up there. The recordId pointer may be null and is filled only when kSaveOk is returned.
int32_t CKeyholmDbCache::SaveUser(const CHVUser* user, int32_t* recordId) {
    if (user == nullptr) {
        return kSaveFailed;
    }
    NBDeferredLogScope deferLog;
    // Declared ahead of the lock, so the old record is destroyed after the lock has been released.
    std::unique_ptr<CHVUser> replaced;
    try {
        std::unique_ptr<CHVUser> copy = user->CreateCopy();
        if (!copy || copy->IsDeleted()) {
            return kSaveFailed;
        }
        CKHDbCacheLock lock(&m_lockState);
        // Validation and the comparison run under this weaker lock; the write lock and the
        // database lock are requested only once there is something to store.
        if (!lock.IntentionToWriteLock()) {
            return kSaveFailed;
        }
        ArrayIndexT position = 0;
        CHVUser* cached =
            copy->IsNew() ? nullptr : m_users.FindUserByRecordID(copy->GetRecordID(), position);
        const int32_t code = ValidateUserRecordForSave(copy.get(), cached);
        if (code != kSaveOk) {
            return code;
        }
        if (copy->GetPassword().GetLength() > kMaxPasswordLength) {
            return kPasswordTooLong;
        }
        // An unchanged record still counts as saved, but causes no database write, no new stamp
        // and no list change. The modified date is set further down, because setting it earlier
        // would make the two forms differ.
        if (cached != nullptr && SameServerForm(*copy, *cached)) {
            if (recordId != nullptr) {
                *recordId = cached->GetRecordID();
            }
            return kSaveOk;
        }
        if (!lock.WriteLock() || !lock.GetDatabaseLock() || !AddOldPassword(*copy, cached)) {
            return kSaveFailed;
        }
        const CHVDateTime stamp = NextStamp();
        copy->SetModifiedDate(stamp);
        const int32_t id = m_database.SaveUserRecord(copy.get(), true);
        // Nothing in the cache has changed yet, so a refused write leaves the old record in place.
        if (id == -1) {
            return kSaveFailed;
        }
        // Out and in again, so that a renamed user keeps the login-name
        // order that the lookups bisect.
        if (cached != nullptr) {
            // Takes the entry out of the list by the position found earlier. The object itself
            // then belongs to replaced, which frees it.
            m_users.RemoveItems(1, position);
            replaced.reset(cached);
        }
        m_users.AddItem(copy.release());
        SetUpdateTimeStamp(stamp);
        if (recordId != nullptr) {
            *recordId = id;
        }
        return kSaveOk;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::SaveUser", 0, m_strDatabasePath);
        return kSaveFailed;
    }
}

// Marks the user as deleted but leaves the record in m_users, so code that walks the list must
// test IsDeleted itself. actingUserId serves only to name the person in the log message.
int32_t CKeyholmDbCache::DeleteUser(int32_t userId, int32_t actingUserId) {
    if (userId == -1) {
        return kSaveFailed;
    }
    NBDeferredLogScope deferLog;
    try {
        CKHDbCacheLock lock(&m_lockState);
        if (!lock.WriteLock() || !lock.GetDatabaseLock()) {
            return kSaveFailed;
        }
        const CHVDateTime now = NextStamp();
        if (!m_database.DeleteUserRecord(userId, now)) {
            return kSaveFailed;
        }
        ArrayIndexT at = 0;
        if (CHVUser* cached = m_users.FindUserByRecordID(userId, at)) {
            // Deleting a user twice keeps the modified date of the first deletion.
            if (!cached->IsDeleted()) {
                cached->SetModifiedDate(now);
            }
            cached->SetDeleted(true);
            CNBString name;
            cached->GetFullNameFirstLast(name);
            CNBString text(cached->IsCustomer()
                               ? "A customer was deleted from the database.  The customer's "
                                 "internal record ID was "
                               : "A user was deleted from the database.  The user's internal "
                                 "record ID was ");
            text.AppendInt(userId);
            text += " and the first/last name was ";
            text += name;
            text += ".";
            LogMessage(kLogInformation, text, 0, actingUserId);
        }
        SetUpdateTimeStamp(now);
        return kSaveOk;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::DeleteUser", 0, m_strDatabasePath);
        return kSaveFailed;
    }
}

// Writes the users whose modified date equals the given stamp. This relies on SaveUser and
// DeleteUser putting the stamp from NextStamp on the record, and on those stamps differing from
// one change to the next.
void CKeyholmDbCache::SaveChangedUsers(const CHVDateTime& stamp) {
    try {
        for (ArrayIndexT i = 1; i <= m_users.GetCount(); ++i) {
            CHVUser* user = m_users.GetUserAt(i);
            if (user != nullptr && SameStamp(user->GetModifiedDate(), stamp)) {
                m_database.SaveUserRecord(user, true);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::SaveChangedUsers", 0, m_strDatabasePath);
    }
}

// Works on the caller's lock object, so the read lock is still held when this returns true and
// ends with the caller's scope.
bool CKeyholmDbCache::ReadLockForOptions(CKHDbCacheLock& lock) {
    if (lock.ReadLock()) {
        return true;
    }
    LogMessage(kLogError,
               "Unable to read the server database options from cache because of an error "
               "getting the cache lock.",
               0, -1);
    return false;
}

// The output arguments are left as they were if the lock cannot be had.
bool CKeyholmDbCache::GetLogOptions(int16_t& databaseLevel, int16_t& systemLevel,
                                    int16_t& mailLevel, CNBString& first, CNBString& second,
                                    bool& writeAllToStartupLog, int16_t& last) {
    try {
        CKHDbCacheLock lock(&m_lockState);
        if (!ReadLockForOptions(lock)) {
            return false;
        }
        databaseLevel = m_options.GetMessageLogLevel();
        systemLevel = m_options.GetEventLogLevel();
        // The account server sends no error mail.
        mailLevel = 0;
        first.Empty();
        second.Empty();
        writeAllToStartupLog = m_options.GetWriteAllToStartupLog();
        last = 1;
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::GetLogOptions", 0, m_strDatabasePath);
        return false;
    }
}

bool CKeyholmDbCache::ReadKHDbOptions(CKHDbOptions& options) {
    try {
        CKHDbCacheLock lock(&m_lockState);
        if (!ReadLockForOptions(lock)) {
            return false;
        }
        return m_options.CopyTo(options);
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::ReadKHDbOptions", 0, m_strDatabasePath);
        return false;
    }
}

int32_t CKeyholmDbCache::SaveKHDbOptions(const CKHDbOptions& options) {
    try {
        {
            NBDeferredLogScope deferLog;
            CKHDbCacheLock lock(&m_lockState);
            // The order matters: m_options is overwritten only after the database has accepted the
            // new options.
            if (!lock.WriteLock() || !lock.GetDatabaseLock() ||
                !m_database.SaveNBDbOptions(options, true) || !options.CopyTo(m_options)) {
                return kSaveFailed;
            }
        }
        // Called after the inner block has released the locks, so the callback can call
        // ReadKHDbOptions or GetLogOptions, which take the cache lock themselves. It does not run
        // after a failed save.
        if (m_optionsChanged) {
            m_optionsChanged();
        }
        return kSaveOk;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::SaveKHDbOptions", 0, m_strDatabasePath);
        return kSaveFailed;
    }
}

// The list given replaces the cached one as a whole. It is first built up in working, so a
// password that is too long or a failed copy returns before anything has changed.
int32_t CKeyholmDbCache::SaveLDAPServerList(const CHVLDAPServerList& list) {
    NBDeferredLogScope deferLog;
    try {
        CKHDbCacheLock lock(&m_lockState);
        if (!lock.IntentionToWriteLock()) {
            return kSaveFailed;
        }
        CHVLDAPServerList working;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            const CHVLDAPServer* server = list.GetServerAt(i);
            if (server == nullptr) {
                continue;
            }
            if (server->GetPassword().GetLength() > kMaxPasswordLength) {
                return kPasswordTooLong;
            }
            std::unique_ptr<CHVLDAPServer> copy = NBCopyThroughWire(*server);
            if (!copy) {
                return kSaveFailed;
            }
            // A key the cache does not know becomes -1, which marks the record as new. With
            // servers 1 and 2 cached, an incoming key of 7 is saved as -1, while 2 keeps its id.
            if (m_ldapServers.FindServerByRecordID(server->GetKey()) == nullptr) {
                copy->SetRecordID(-1);
            }
            working.AddItem(copy.release());
        }
        if (!lock.WriteLock() || !lock.GetDatabaseLock() ||
            !m_database.SaveLDAPServerRecord(&working, true)) {
            return kSaveFailed;
        }
        // Taken from working and not from the argument, because working holds the adjusted ids and
        // is the object the database save was given.
        m_ldapServers.AssignFrom(working);
        // NextStamp has released the stamp mutex by the time SetUpdateTimeStamp locks it. The
        // mutex is not recursive, so the two must not be nested.
        SetUpdateTimeStamp(NextStamp());
        return kSaveOk;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::SaveLDAPServerList", 0, m_strDatabasePath);
        return kSaveFailed;
    }
}

void CKeyholmDbCache::CheckUserPasswordsForExpiration() {
    try {
        CHVDateTime now(CHVBaseDateTime::kKindNow);
        if (m_clock) {
            now = m_clock();
        }
        std::unique_ptr<CHVUserList> copy;
        CNBPasswordOptions rules;
        {
            CKHDbCacheLock lock(&m_lockState);
            if (!lock.ReadLock()) {
                return;
            }
            // Copied so that the read lock ends with this block. SaveUser below takes its own
            // locks and replaces entries in m_users, which would upset a walk over the live list.
            copy = m_users.CreateCopy();
            rules = m_options.GetPasswordOptions();
        }
        if (!copy) {
            return;
        }
        const int32_t days = rules.m_nExpiryDays;
        for (ArrayIndexT i = 1; i <= copy->GetCount(); ++i) {
            CHVUser* user = copy->GetUserAt(i);
            // Users linked to an LDAP server are passed over along with disabled and deleted ones;
            // their passwords are not subject to the local rules.
            if (user == nullptr || !user->IsEnabled() || user->IsDeleted() ||
                user->GetLdapServerId() != -1) {
                continue;
            }
            CNBString message;
            // With 90 expiry days, a password 90 days old passes and one 91 days old has expired.
            // A setting of 0 turns the age test off, but the password rules below still apply.
            const bool expired = days > 0 && now.DaysSince(user->GetPasswordChanged()) > days;
            if (expired || !user->CheckPasswordRules(message, rules)) {
                user->SetMustChangePassword(true);
                SaveUser(user, nullptr);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::CheckUserPasswordsForExpiration", 0,
                           m_strDatabasePath);
    }
}

// Sets or clears the one bit in the cached record and keeps the other flags. It takes the write
// lock itself, so the caller must have let go of its own lock first. The database and the update
// stamp are not touched.
void CKeyholmDbCache::MarkLDAPIssue(int32_t userId, bool issue) {
    CKHDbCacheLock lock(&m_lockState);
    if (!lock.WriteLock()) {
        return;
    }
    ArrayIndexT at = 0;
    if (CHVUser* cached = m_users.FindUserByRecordID(userId, at)) {
        const int32_t flags = cached->GetReserved();
        cached->SetReserved(issue ? (flags | kLDAPIssueBit) : (flags & ~kLDAPIssueBit));
    }
}

// Compares each enabled LDAP user with the directory, saves what differs and updates
// kLDAPIssueBit. The cache lock is given up during each lookup, so a slow server does not hold up
// other threads. False is returned only after an exception; a lock that cannot be had ends the
// pass with true.
bool CKeyholmDbCache::ResyncLDAPUsers() {
    try {
        CKHDbCacheLock lock(&m_lockState);
        if (!lock.ReadLock()) {
            LogMessage(kLogError,
                       "CKeyholmDbCache::ResyncLDAPUsers - failed to aquire cache read lock.", 0,
                       -1);
            return true;
        }
        // The ids taken now: a save re-sorts the list, and walking positions
        // would then skip or repeat users.
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= m_users.GetCount(); ++i) {
            if (const CHVUser* user = m_users.GetUserAt(i)) {
                ids.push_back(user->GetRecordID());
            }
        }
        std::vector<int32_t> unreachable;
        for (const int32_t id : ids) {
            ArrayIndexT at = 0;
            // Looked up afresh in each round, since the user may have been removed or replaced
            // while the lock was released.
            const CHVUser* user = m_users.FindUserByRecordID(id, at);
            if (user == nullptr || user->GetLdapServerId() == -1 || !user->IsEnabled()) {
                continue;
            }
            const int32_t serverId = user->GetLdapServerId();
            std::unique_ptr<CHVUser> userCopy = user->CreateCopy();
            std::unique_ptr<CHVLDAPServer> serverCopy;
            if (const CHVLDAPServer* server = m_ldapServers.FindServerByRecordID(serverId)) {
                serverCopy = NBCopyThroughWire(*server);
            }
            // From here on user must not be used, as another thread may free the record. The code
            // below works with id, serverId and the two copies.
            lock.ReleaseAllLocks();
            bool confirmed = false;
            if (userCopy && serverCopy &&
                std::find(unreachable.begin(), unreachable.end(), serverId) == unreachable.end()) {
                std::unique_ptr<CHVLDAPDataRecord> record;
                if (!LookUpInDirectory(*serverCopy, userCopy->GetLoginName(), record)) {
                    unreachable.push_back(serverId);
                }
                if (record) {
                    confirmed = true;
                    CHVUser working;
                    working.CopyFrom(*userCopy);
                    CNBString error;
                    if (record->CopyToUser(working, false, error)) {
                        // Ensures that SaveUser finds the cached record this copy came from,
                        // whatever the copy from the directory did to the id.
                        working.SetRecordID(userCopy->GetRecordID());
                        // Without this test a pass over unchanged users would go through
                        // SaveUser's validation for each of them.
                        if (!SameServerForm(working, *userCopy)) {
                            SaveUser(&working, nullptr);
                        }
                    }
                }
            }
            // A confirmed user without the bit needs no write lock. The call is made to set the
            // bit on an unconfirmed user, or to clear it on one who is confirmed again.
            if (!confirmed || (userCopy && (userCopy->GetReserved() & kLDAPIssueBit) != 0)) {
                MarkLDAPIssue(id, !confirmed);
            }
            // The next round reads m_users again, so the pass cannot go on without the lock. Users
            // already handled keep their results.
            if (!lock.ReadLock()) {
                LogMessage(
                    kLogError,
                    "CKeyholmDbCache::ResyncLDAPUsers - failed to re-aquire cache read lock.", 0,
                    -1);
                break;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDbCache::ResyncLDAPUsers", 0, m_strDatabasePath);
        return false;
    }
}
