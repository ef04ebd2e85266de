/*
 * Checks logons, changes passwords and turns the cache's save codes into a status and a text for
 * the account server's sessions. The methods that use accounts work on the session's account
 * cache: they read under a read guard, copy what they need and release the guard before a slow
 * step such as a directory bind or a save. CheckUserLogon and ChangeUserPassword use the cache
 * without testing it for null, so a caller must first make sure that there is one. Results travel
 * as status bytes, with details in the reference arguments.
 */
#include "accountserver/app/kh_session.h"

#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/database/kh_db_cache_lock.h"
#include "accountserver/ldap/ldap_directory.h"
#include "common/crypto/password_compare.h"
#include "common/log_hook.h"
#include "common/wire/loopback_address.h"
#include "model/options/password_options.h"
#include "model/users/hv_user.h"

CKHSession::~CKHSession() = default;

// An account session has no project, so the database's fixed log name takes the place of the
// project name.
void CKHSession::GetDatabaseAndUserName(CNBString& projectName, CNBString& userName) {
    projectName.Assign(CKeyholmDB::kLogName);
    userName = GetLoginText();
}

// Looks the code up in the table and then handles the two cases a table cannot: the LDAP refusal,
// whose text depends on the options, and codes without a row. Code 10 has no row, for example, and
// gives status 12 with "Save error [10] occurred."
uint8_t CKHSession::GetSaveErrorResult(int32_t code, CNBString& text) {
    struct Row {
        int32_t code;
        uint8_t status;
        const char* text;
    };
    static constexpr Row kRows[] = {
        {1, 12, "General error in saving result."},
        {2, 22, "Record was locked."},
        {3, 6, "Record not found."},
        {4, 12, "Record not locked error."},
        {5, 23,
         "The specified username is already in use by another user or customer.  Please enter a "
         "unique username."},
        {6, 23,
         "The specified name is already in use by another item.  Please enter a unique name."},
        {7, 23, "The Name field is a required field.  Please enter a unique name."},
        {8, 34, "Renumber values already in use."},
        {9, 24, "Conflicts during merge."},
        {11, 23,
         "A user or customer already exists with the same first and last name.  Please enter a "
         "unique name."},
        {12, 12,
         "The maximum %DFLS_L% number has been reached.  Please set the Next %DFUS_L% Number to "
         "an acceptable value."},
        {13, 23, "A username must be specified."},
        {CKeyholmDbCache::kPasswordTooLong, 23, "Passwords cannot be longer than 32 characters."},
    };
    for (const Row& row : kRows) {
        if (row.code == code) {
            // Assigned and not formatted, because the text of code 12 contains percent signs that
            // a format call would take for conversions.
            text.Assign(row.text);
            return row.status;
        }
    }
    if (code == CKeyholmDbCache::kLDAPAssociationRefused) {
        CKHDbOptions options;
        // The null test comes first, so the method also works in a session without a cache. No
        // cache or a failed read counts as not LDAP only and selects the second text.
        const bool ldapOnly = m_pDbCache != nullptr && m_pDbCache->ReadKHDbOptions(options) &&
                              options.GetLDAPSupportMode() == kKHLDAPSupportLDAPOnly;
        text.Assign(ldapOnly ? "You cannot add a user without associating it with a LDAP server"
                             : "You cannot add a user that is associated with a LDAP Server");
        return 23;
    }
    text.Format(50, "Save error [%d] occurred.", code);
    return 12;
}

bool CKHSession::IsPasswordChangeRequired(const CHVUser& user, const CNBPasswordOptions& options,
                                          const CHVBaseDateTime& now) {
    // The flag is tested before the dates, so it holds even with a period of 0 or a password
    // without a change date.
    if (user.MustChangePassword()) {
        return true;
    }
    const int32_t period = options.m_nExpiryDays;
    // A password whose change date was never set does not expire, as there is nothing to count
    // from.
    if (period == 0 || !user.GetPasswordChanged().IsSet() || !now.IsSet()) {
        return false;
    }
    // The day on which the period is reached already counts: with a period of 30, an age of 29
    // days passes and 30 asks for a change.
    return now.DaysSince(user.GetPasswordChanged()) >= period;
}

// The format must contain exactly one %s. A null address becomes an empty text, since passing null
// for %s is undefined.
void CKHSession::LogWithAddress(int32_t kind, const char* format, const char* address) {
    CNBString text;
    text.Format(400, format, address != nullptr ? address : "");
    LogServerMessage(kind, text.GetText());
}

bool CKHSession::IsActiveUser(const CHVUser& user) {
    return user.IsActive() && user.IsEnabled();
}

// Without a text the message already in the response stays as it is.
void CKHSession::Fail(CNBRequestResponse& response, uint8_t status, const char* text) {
    response.SetStatus(status);
    if (text != nullptr) {
        response.SetMessageText(text);
    }
}

// Checks in a fixed order: the name, the user's state, then the password or the directory. The
// state comes first, so a disabled user gets 108 even with a wrong password. The argument passed
// is filled before the directory is asked, so its values count only when 0 is returned.
uint8_t CKHSession::CheckUserLogon(const SKHLogonTexts& texts, const SKHLogonRules& rules,
                                   const char* loginName, const char* password, const char* address,
                                   const CHVBaseDateTime& now, SKHLogonUser& passed) {
    CKeyholmDbCache& cache = *GetKHDbCache();
    // Lives outside the guarded block, because the bind after it needs the copy. It stays null for
    // a local user, which then skips the bind.
    std::unique_ptr<CHVLDAPServer> server;
    {
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            return 106;
        }
        // A null or empty name is never looked up and ends as an unknown user.
        const CHVUser* user = loginName != nullptr && *loginName != '\0'
                                  ? cache.GetUsers().FindUserByLoginName(loginName)
                                  : nullptr;
        if (user == nullptr || (rules.deletedAsUnknown && user->IsDeleted())) {
            // The guard is released before the log line is written, so that logging does not hold
            // up other users of the cache. After that, user must no longer be read.
            lock.ReleaseAllLocks();
            LogWithAddress(kLogUnusualActivity, texts.unknown, address);
            return 3;
        }
        if (user->IsDeleted() || !IsActiveUser(*user)) {
            lock.ReleaseAllLocks();
            LogWithAddress(kLogUnusualActivity, texts.inactive, address);
            return 108;
        }
        if (user->GetLdapServerId() != -1) {
            const CHVLDAPServer* found =
                cache.GetLDAPServers().FindServerByRecordID(user->GetLdapServerId());
            if (found == nullptr) {
                return 3;
            }
            // The found server belongs to the cache and may change once the guard is gone, so the
            // bind works on a copy.
            server = found->CreateCopy();
        } else if (user->GetPassword().IsEmpty() &&
                   user->GetLoginName().Compare(kKHBuiltInAdministrator, true) == 0 &&
                   (rules.builtInNeedsPassword || !IsLoopbackAddressText(address))) {
            // Reached only while the built-in administrator has no password. From a loopback
            // address, where the rules allow it, the check goes on to the normal comparison
            // instead, so the password sent must be empty too.
            lock.ReleaseAllLocks();
            LogWithAddress(
                kLogUnusualActivity,
                "A logon of the built-in Administrator from [%s] was refused because it has no "
                "password yet; without one it may log on only from the account server's own "
                "computer.",
                address);
            return 4;
        } else if (!PasswordsEqualIgnoringCase(user->GetPassword().GetText(), password)) {
            lock.ReleaseAllLocks();
            LogWithAddress(kLogUnusualActivity, texts.password, address);
            return 4;
        }
        // Copied while the guard still protects the user, because callers need these values after
        // it is released.
        passed.userId = user->GetRecordID();
        passed.mustChangePassword =
            IsPasswordChangeRequired(*user, cache.GetOptions().GetPasswordOptions(), now);
        passed.commandsDenied = user->GetCommandsDenied();
    }
    if (server) {
        // The bind runs without a cache guard: it may take its whole time-out.
        LDAPResult result;
        CNBString error;
        if (!AuthenticateLDAPUser(*server, loginName, password, result, error)) {
            CNBString text;
            text.Format(600, texts.directoryRefused, address != nullptr ? address : "",
                        result.m_bSASL ? "SASL" : "LDAP", result.m_nCode, error.GetText());
            LogServerMessage(kLogUnusualActivity, text.GetText());
            return 4;
        }
    }
    return 0;
}

// Checks the new password under the read guard and saves after it. Nothing is saved unless 0 or 12
// is returned, and only 12 comes with a save code other than 0.
uint8_t CKHSession::ChangeUserPassword(const char* loginName, const char* password,
                                       uint8_t busyStatus, CNBString& message, int32_t& saveCode) {
    CKeyholmDbCache& cache = *GetKHDbCache();
    saveCode = 0;
    std::unique_ptr<CHVUser> copy;
    {
        CKHDbCacheLock lock(&cache.GetLockState());
        if (!lock.ReadLock()) {
            return busyStatus;
        }
        const CHVUser* user = cache.GetUsers().FindUserByLoginName(loginName);
        if (user == nullptr) {
            return 16;
        }
        if (user->GetPassword().Compare(password) == 0) {
            message.Assign(
                "The current password cannot be reused.  Please select another "
                "password.");
            return 148;
        }
        // A read guard does not allow the cached user to be changed, so the password is set and
        // checked on a copy. A broken rule simply drops the copy and leaves the stored user as it
        // was.
        copy = user->CreateCopy();
        copy->SetPassword(password);
        if (!copy->CheckPasswordRules(message, cache.GetOptions().GetPasswordOptions())) {
            return 4;
        }
    }
    // The guard ended with the block above; the copy is owned here and stays valid without it. The
    // raw code goes back to the caller, who can get its text from GetSaveErrorResult.
    saveCode = cache.SaveUser(copy.get(), nullptr);
    return saveCode == 0 ? 0 : 12;
}
