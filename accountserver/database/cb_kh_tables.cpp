#include "accountserver/database/cb_kh_tables.h"

#include "common/nb_string.h"
#include "common/time/date_time.h"

// KHUSER

bool CCbDbTblKHUser::WriteEachField(CItemWithDBRecordId* record, int32_t context1,
                                    int32_t context2) {
    const CHVUser* user = dynamic_cast<const CHVUser*>(record);
    if (user == nullptr) {
        return false;
    }
    const bool ok = CCbDbTblRows::WriteEachField(record, context1, context2);
    // Otherwise the row keeps the logout its own operation stored.
    if (!GetInsertWithGivenID()) {
        return ok;
    }
    return SetLastLogoutDateTime(user->GetLastLogout()) && ok;
}

bool CCbDbTblKHUser::SetLastLogoutDateTime(const CHVBaseDateTime& when) {
    return OnCurrentRow(false, [&] { return WriteDateTimeField(Column(D::dateLogout), when); });
}

bool CCbDbTblKHUser::SetLastModifyDateTime(const CHVBaseDateTime& when) {
    return OnCurrentRow(false, [&] { return WriteDateTimeField(Column(D::dateModify), when); });
}

bool CCbDbTblKHUser::SetIsUserDeleted(bool deleted) {
    return OnCurrentRow(false, [&] { return Column(D::IsDeleted).AssignLogical(deleted); });
}

bool CCbDbTblKHUser::GetIsUserDeleted() {
    return OnCurrentRow(false, [&] { return Column(D::IsDeleted).GetLogical(); });
}

bool CCbDbTblKHUser::FindLoginAndPassword(const char* loginName, const char* password) {
    return Guarded("FindLoginAndPassword", [&] {
        bool found = false;
        Top();
        while (!found && !Eof()) {
            if (!IsDeleted()) {
                CNBString login;
                CNBString stored;
                Column(D::LoginName).GetUnscrambledString(login, kKHLoginNameStrength);
                Column(D::Password).GetUnscrambledString(stored, kKHUserPasswordStrength);
                found = login.Compare(loginName, true) == 0 && stored.Compare(password, true) == 0;
            }
            if (!Skip(1)) {
                break;
            }
        }
        return found;
    });
}

// OLDUSERNAME

bool CCbDbTblKHOldUsername::FindOldUsername(const char* name, int32_t& recordId) {
    recordId = -1;
    bool found = false;
    Guarded("FindOldUsername", [&] {
        Top();
        while (!found && !Eof()) {
            if (!IsDeleted()) {
                CNBString stored;
                if (GetOldUsername(stored) != nullptr && stored.Compare(name, true) == 0) {
                    recordId = GetRecordID();
                    found = true;
                    break;
                }
            }
            if (!Skip(1)) {
                break;
            }
        }
        return true;
    });
    return found;
}

const char* CCbDbTblKHOldUsername::GetOldUsername(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(), [&] {
        return Column(CKHOldUsernameDesc::Username)
            .GetUnscrambledString(target, kKHLoginNameStrength);
    });
}

// MSGLOG

bool CCbDbTblKHMessageLog::InitializeNextAvailableValues() {
    // A rollback of the connection's transaction must keep the log's entries.
    return nbcb::d4outsideTran(GetDataFile(), 1) == nbcb::kOk;
}

CHVBaseDateTime& CCbDbTblKHMessageLog::GetLogDateTime(CHVBaseDateTime& target) {
    OnCurrentRow(false, [&] { return ReadDateTimeField(Column(D::LogDate), &target) != nullptr; });
    return target;
}

int16_t CCbDbTblKHMessageLog::GetLevel() {
    return OnCurrentRow(int16_t{0},
                        [&] { return static_cast<int16_t>(Column(D::LogLevel).GetLong()); });
}

void CCbDbTblKHMessageLog::ClearLog() {
    Guarded("ClearLog", [&] {
        Top();
        while (!Eof()) {
            MarkRecordModified();
            DeleteCurrentRecord();
            if (!Skip(1)) {
                break;
            }
        }
        return true;
    });
}

bool CCbDbTblKHMessageLog::AddLogMessage(int32_t* recordId, int16_t level, const char* text,
                                         int32_t errorNumber, const char* userName,
                                         const CHVBaseDateTime* when, CDbConnection*) {
    int32_t newId = -1;
    bool ok = false;
    try {
        CKHLogMessage entry;
        entry.Fill(level, text, errorNumber, userName, when);
        ok = WriteRecordToDatabase(&entry, newId, 0);
    } catch (...) {
        ok = false;
    }
    if (recordId != nullptr) {
        *recordId = ok ? newId : -1;
    }
    return ok;
}

// KHLDAPSERVER

bool CCbDbTblKHLDAPServer::BindFields() {
    if (CCbDbTblRows::BindFields()) {
        return true;
    }
    // Refused unless "Secure" is the only column missing.
    for (int32_t i = 0; i < D::kColumnCount; ++i) {
        if (i != D::kOptionalColumn && !Column(i).IsBound()) {
            return false;
        }
    }
    return Tag(0) != nullptr;
}

bool CCbDbTblKHLDAPServer::HasSecureColumn() {
    return OnCurrentRow(false, [&] { return Column(D::kOptionalColumn).IsBound(); });
}

bool CCbDbTblKHLDAPServer::WriteEachField(CItemWithDBRecordId* record, int32_t context1,
                                          int32_t context2) {
    const CHVLDAPServer* server = dynamic_cast<const CHVLDAPServer*>(record);
    if (server == nullptr) {
        return false;
    }
    const bool ok = CCbDbTblRows::WriteEachField(record, context1, context2);
    if (!HasSecureColumn()) {
        return ok;
    }
    return Column(D::kOptionalColumn).AssignLogical(server->IsSecure()) && ok;
}

bool CCbDbTblKHLDAPServer::ReadEachField(CItemWithDBRecordId* record) {
    if (!CCbDbTblRows::ReadEachField(record)) {
        return false;
    }
    CHVLDAPServer* server = static_cast<CHVLDAPServer*>(record);
    server->SetSecure(HasSecureColumn() && Column(D::kOptionalColumn).GetLogical());
    return true;
}
