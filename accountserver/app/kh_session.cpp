#include "accountserver/app/kh_session.h"

#include "accountserver/database/keyholm_db_cache.h"
#include "model/options/password_options.h"
#include "model/users/hv_user.h"

CKHSession::~CKHSession() = default;

void CKHSession::GetDatabaseAndUserName(CNBString& projectName, CNBString& userName) {
    projectName.Assign(CKeyholmDB::kLogName);
    userName = GetLoginText();
}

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
            text.Assign(row.text);
            return row.status;
        }
    }
    if (code == CKeyholmDbCache::kLDAPAssociationRefused) {
        CKHDbOptions options;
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
    if (user.MustChangePassword()) {
        return true;
    }
    const int32_t period = options.m_nExpiryDays;
    if (period == 0 || !user.GetPasswordChanged().IsSet() || !now.IsSet()) {
        return false;
    }
    return now.DaysSince(user.GetPasswordChanged()) >= period;
}
