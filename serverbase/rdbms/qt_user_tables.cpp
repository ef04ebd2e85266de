/*
 * Adds what the user, spelling, configuration, task and group tables need beyond the generic row
 * handling of CQtDbTblRows. The single-column operations share two helpers that read or write one
 * column of the current row, so a seek or a walk has to put the table on a row first. User writes
 * go through the generic code and then, in a conversion, through a second update for the logout.
 * The spelling and configuration reads extend the generic read with the word list and the
 * configuration type.
 */
#include "serverbase/rdbms/qt_user_tables.h"

#include <QtCore/QByteArray>
#include <memory>

#include "common/db_record_parent_list.h"
#include "common/time/date_time.h"

namespace qt_user_rows {

// A 32-bit column of the current row; fallback off a row.
template <class D>
int32_t CurrentLong(CQtDbTblGeneric& table, const char* className, const char* operation,
                    int32_t column, int32_t fallback) {
    // The same fallback goes to GuardOperation and to the branch without a value, so the caller
    // sees one result for both.
    return CQtDbTblGeneric::GuardOperation(className, operation, fallback, [&] {
        QVariant value;
        return table.GetCurrentValue(QtColumnName<D>(column), value) ? QtDbLongFromValue(value)
                                                                     : fallback;
    });
}

// Writes one column of the current row and answers false when there is none.
template <class D>
bool UpdateColumn(CQtDbTblGeneric& table, const char* className, const char* operation,
                  int32_t column, const QVariant& value) {
    return CQtDbTblGeneric::GuardOperation(className, operation, false, [&] {
        return table.UpdateCurrentColumn(QtColumnName<D>(column), value);
    });
}

}  // namespace qt_user_rows

using namespace qt_user_rows;

// USERS

bool CQtDbTblUser::InsertRecordInDatabase(CItemWithDBRecordId* record, int32_t newId,
                                          int32_t context) {
    // The insert is an argument, so it has finished before CopyLogoutInConversion looks for the
    // new row.
    return CopyLogoutInConversion(record,
                                  CQtDbTblRows::InsertRecordInDatabase(record, newId, context));
}

// WriteAllRecordsFromList comes through here, so copied users get their logout too.
bool CQtDbTblUser::WriteEachField(CItemWithDBRecordId* record, int32_t context) {
    return CopyLogoutInConversion(record, CQtDbTblRows::WriteEachField(record, context));
}

bool CQtDbTblUser::WriteAllRecordsFromList(CItemWithDBRecordIdAndParentIdList& list) {
    // List positions start at 1.
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        CItemWithDBRecordId* record = nullptr;
        // The null third argument leaves out the parent value. Records written before a failure
        // are not undone by this loop.
        if (!list.GetItemAt(i, &record, nullptr) || !WriteEachField(record, 0)) {
            return false;
        }
    }
    return true;
}

// A new user's row keeps its NULL logout, also in a conversion.
bool CQtDbTblUser::CopyLogoutInConversion(CItemWithDBRecordId* record, bool written) {
    // A null record also gives a null user here, and the write's own result is then returned.
    const CUser* user = dynamic_cast<const CUser*>(record);
    if (!written || user == nullptr || !GetInsertWithGivenID() || user->IsNew()) {
        return written;
    }
    bool found = false;
    // SetLastLogoutDateTime acts on the current row, so the table is first moved to this user's
    // row. If the row is not found, a write that succeeded is still reported as false.
    return SeekByRecordID(user->GetRecordID(), found) && found &&
           SetLastLogoutDateTime(user->GetLastLogout());
}

int32_t CQtDbTblUser::GetUserGroupRecordID() {
    // A stored -1 and a table off a row give the same answer.
    return CurrentLong<D>(*this, kClassName, "GetUserGroupRecordID", D::idUsrGroup, -1);
}

int32_t CQtDbTblUser::GetTestConfigID() {
    return CurrentLong<D>(*this, kClassName, "GetTestConfigID", D::idTestConf, -1);
}

bool CQtDbTblUser::SetUserGroupRecordID(int32_t id) {
    // An id of -1 is stored as its unsigned 32-bit value, 4294967295.
    return UpdateColumn<D>(*this, kClassName, "SetUserGroupRecordID", D::idUsrGroup,
                           QtDbLongValue(id));
}

bool CQtDbTblUser::SetLastLogoutDateTime(const CHVBaseDateTime& when) {
    // A null value that still has the QDateTime type; it stays so for an unset time and clears the
    // column to NULL.
    QVariant value{QMetaType::fromType<QDateTime>()};
    if (when.IsSet()) {
        QDateTime stored;
        FormatDateTimeForDb(when, stored);
        value = QVariant(stored);
    }
    return UpdateColumn<D>(*this, kClassName, "SetLastLogoutDateTime", D::dateLogout, value);
}

// SPELLCHK

bool CQtDbTblSpellChk::ReadEachField(CItemWithDBRecordId* record) {
    // A null record or one of another type is refused before any column is read.
    CUserLexiconInfo* info = dynamic_cast<CUserLexiconInfo*>(record);
    if (info == nullptr || !CQtDbTblRows::ReadEachField(record)) {
        return false;
    }
    return GuardOperation(kClassName, "ReadEachField", false, [&] {
        QVariant value;
        if (!GetCurrentValue(QtColumnName<D>(D::dmtlex), value)) {
            return false;
        }
        // The bytes can hold zeros, so the size is passed along instead of relying on a
        // terminator.
        const QByteArray stored = value.toByteArray();
        CNBString bytes;
        bytes.AssignBytes(stored.constData(), static_cast<int32_t>(stored.size()));
        // A damaged list fails the whole read, although the other columns are already in the
        // record by then.
        return WordListFromBytes(bytes, info->GetWords());
    });
}

// SYSCONF

bool CQtDbTblSystemConfiguration::ReadEachField(CItemWithDBRecordId* record, int32_t& configType) {
    // On failure configType keeps the caller's value.
    if (!ReadEachField(record)) {
        return false;
    }
    configType = GetConfigType();
    return true;
}

bool CQtDbTblSystemConfiguration::ReadAllRecordsIntoList(CItemWithDBRecordIdAndParentIdList& list) {
    // An old error text would make an empty table look like a failed selection below.
    ClearLastError();
    if (!Top()) {
        // An empty table reads nothing; a failed selection left its text.
        return GetLastErrorText().GetLength() == 0;
    }
    while (!Eof()) {
        auto record = std::make_unique<CSystem>();
        int32_t configType = kConfigTypeNone;
        if (!ReadEachField(record.get(), configType)) {
            // Records added before the failing row stay in the list.
            return false;
        }
        // The list takes over the record; its configuration type travels as the parent value,
        // which a copy needs to write ConfType again.
        list.AddItem(std::move(record), &configType);
        Skip(1);
    }
    return true;
}

int32_t CQtDbTblSystemConfiguration::GetConfigType() {
    return CurrentLong<D>(*this, kClassName, "GetConfigType", D::ConfType, kConfigTypeNone);
}

// TASK

int32_t CQtDbTblTask::GetPriorityID() {
    return CurrentLong<D>(*this, kClassName, "GetPriorityID", D::idPriority, -1);
}

int32_t CQtDbTblTask::GetAssignedToUserID() {
    return CurrentLong<D>(*this, kClassName, "GetAssignedToUserID", D::idAsgToUsr, -1);
}

bool CQtDbTblTask::SetPriorityID(int32_t id) {
    return UpdateColumn<D>(*this, kClassName, "SetPriorityID", D::idPriority, QtDbLongValue(id));
}

// USERGRP

const char* CQtDbTblUserGroup::GetStrEventSecurityDenied(CNBString& target) {
    // The result is not needed: without a value the target is untouched and its former text is
    // returned.
    GuardOperation(kClassName, "GetStrEventSecurityDenied", false, [&] {
        QVariant value;
        if (!GetCurrentValue(QtColumnName<D>(D::EvtDenied), value)) {
            return false;
        }
        QtDbTextFromValue(value, target);
        return true;
    });
    // The pointer comes from target, so target must outlive its use.
    return target.GetText();
}

bool CQtDbTblUserGroup::SetStrEventSecurityDenied(const char* text) {
    // A null pointer is stored like an empty text.
    return UpdateColumn<D>(*this, kClassName, "SetStrEventSecurityDenied", D::EvtDenied,
                           QtDbText(text != nullptr ? text : ""));
}
