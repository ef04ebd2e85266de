#include "serverbase/codebase/cb_user_tables.h"

#include "common/time/date_time.h"

// USERS

bool CCbDbTblUser::WriteEachField(CItemWithDBRecordId* record, int32_t context1, int32_t context2) {
    const CUser* user = dynamic_cast<const CUser*>(record);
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

int32_t CCbDbTblUser::GetUserGroupRecordID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idUsrGroup).GetLong(); });
}

int32_t CCbDbTblUser::GetTestConfigID() {
    return OnCurrentRow(int32_t{-1}, [&] { return Column(D::idTestConf).GetLong(); });
}

bool CCbDbTblUser::SetUserGroupRecordID(int32_t id) {
    return OnCurrentRow(false, [&] { return Column(D::idUsrGroup).AssignLong(id); });
}

bool CCbDbTblUser::SetLastLogoutDateTime(const CHVBaseDateTime& when) {
    return OnCurrentRow(false, [&] { return WriteDateTimeField(Column(D::dateLogout), when); });
}

// SPELLCHK

bool CCbDbTblSpellChk::ReadEachField(CItemWithDBRecordId* record) {
    CUserLexiconInfo* info = dynamic_cast<CUserLexiconInfo*>(record);
    if (info == nullptr) {
        return false;
    }
    try {
        if (!CCbDbTblRows::ReadEachField(record)) {
            return false;
        }
        CNBString bytes;
        ColumnMemo(D::dmtlex).GetBytes(bytes);
        return WordListFromBytes(bytes, info->GetWords());
    } catch (...) {
        return false;
    }
}

// SYSCONF

int32_t CCbDbTblSystemConfiguration::GetConfigType() {
    return OnCurrentRow(int32_t{kConfigTypeNone}, [&] { return Column(D::ConfType).GetLong(); });
}

// TASK

int32_t CCbDbTblTask::GetPriorityID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idPriority).GetLong(); });
}

int32_t CCbDbTblTask::GetAssignedToUserID() {
    return OnCurrentRow(int32_t{0}, [&] { return Column(D::idAsgToUsr).GetLong(); });
}

bool CCbDbTblTask::SetPriorityID(int32_t id) {
    return OnCurrentRow(false, [&] { return Column(D::idPriority).AssignLong(id); });
}

// USERGRP

const char* CCbDbTblUserGroup::GetStrEventSecurityDenied(CNBString& target) {
    target.Empty();
    return OnCurrentRow(target.GetText(),
                        [&] { return ColumnMemo(D::EvtDenied).GetString(target); });
}

bool CCbDbTblUserGroup::SetStrEventSecurityDenied(const char* text) {
    return OnCurrentRow(false, [&] { return ColumnMemo(D::EvtDenied).AssignString(text); });
}

// SCCPROJ

bool CCbDbTblSCCIProjects::RecallRecordAtOrAboveID(int32_t recordId) {
    return Guarded("RecallRecordAtOrAboveID", [&] {
        Top();
        while (!Eof()) {
            if (static_cast<uint32_t>(GetRecordID()) >= static_cast<uint32_t>(recordId)) {
                Recall();
                Skip(1);
                return true;
            }
            if (!Skip(1)) {
                break;
            }
        }
        return false;
    });
}
