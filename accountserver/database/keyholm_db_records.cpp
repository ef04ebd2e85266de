// The records of the account database: users with their child rows, LDAP
// servers, the message log and the options.

#include <memory>
#include <new>
#include <unordered_map>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/kh_log_message.h"
#include "accountserver/protocol/ldap_server.h"
#include "common/log_hook.h"
#include "common/string_list.h"
#include "common/time/date_time.h"
#include "model/users/hv_user.h"
#include "model/users/user_oldv1.h"
#include "serverbase/database/connection_holder.h"

namespace khtext {

constexpr char kReadUsers[] = "Unable to read the list of users from the database because ";
constexpr char kSaveUser[] = "Unable to save user record because ";
constexpr char kDeleteUser[] = "Unable to delete user record because ";
constexpr char kReadServers[] =
    "Unable to read the list of LDAP Servers from the database because ";
constexpr char kDeleteServer[] = "Unable to delete LDAP Server record because ";
constexpr char kReadLog[] = "Unable to read the list of log messages from the database because ";
constexpr char kReadOptions[] = "Unable to read the database options from the database because ";
constexpr char kSaveOptions[] = "Unable to save database options because ";

}  // namespace khtext

namespace nb_keyholm_db_records {
namespace {

// The users by record id, the first in list order for a repeated id. Built
// once per child table: each child row read takes its own id, which would
// make a shared record-id index recheck the whole list on every row.
std::unordered_map<int32_t, CHVUser*> UsersById(CHVUserList& list) {
    std::unordered_map<int32_t, CHVUser*> users;
    users.reserve(static_cast<size_t>(list.GetCount()));
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        if (CHVUser* user = list.GetUserAt(i)) {
            users.emplace(user->GetRecordID(), user);
        }
    }
    return users;
}

CHVUser* UserWithId(const std::unordered_map<int32_t, CHVUser*>& users, int32_t id) {
    const auto found = users.find(id);
    return found == users.end() ? nullptr : found->second;
}

}  // namespace
}  // namespace nb_keyholm_db_records

using namespace nb_keyholm_db_records;

// ---- Reading the users ---------------------------------------------------------

bool CKeyholmDB::ReadAllUsersIntoUserList(CHVUserList* list) {
    if (list == nullptr) {
        return false;
    }
    if (list->GetCount() > 0) {
        LogDb(kLogError, khtext::kReadUsers, "no users records were found.");
        return false;
    }
    bool result = true;
    try {
        ReserveListForTable(m_KHUserTblMgr, *list, kReserveMinimum, kReservePercent);
        CHVDateTime now(CHVBaseDateTime::kKindNow);
        m_KHUserTblMgr.Top();
        while (!m_KHUserTblMgr.Eof()) {
            if (!m_KHUserTblMgr.IsDeleted()) {
                std::unique_ptr<CHVUser> user(new (std::nothrow) CHVUser);
                if (!user) {
                    LogDb(kLogError, khtext::kReadUsers, "creating a user object failed.");
                    result = false;
                } else if (!m_KHUserTblMgr.ReadCurrentRecord(user.get())) {
                    LogDb(kLogError, khtext::kReadUsers, "reading the user object failed");
                    result = false;
                } else {
                    // A clock set back must not leave a change in the future.
                    if (user->GetModifiedDate().IsSet() && now.IsEarlier(user->GetModifiedDate())) {
                        m_KHUserTblMgr.SetLastModifyDateTime(now);
                        user->SetModifiedDate(now);
                    }
                    list->AppendItem(reinterpret_cast<ListValue>(user.release()));
                }
            }
            if (!m_KHUserTblMgr.Skip(1)) {
                break;
            }
        }
        list->SetPrimarySortDirection(kSortAscending);
        list->Sort();
        if (!result) {
            return false;
        }
        if (!ReadEntirePhoneNumberList(list)) {
            LogDb(kLogError, khtext::kReadUsers, "the user phone number list could not be read.");
            return false;
        }
        if (!ReadEntireEmailList(list)) {
            LogDb(kLogError, khtext::kReadUsers, "the user email list could not be read.");
            return false;
        }
        if (!ReadEntireOldPasswordList(list)) {
            LogDb(kLogError, khtext::kReadUsers, "the old password list could not be read.");
            return false;
        }
        if (!ReadEntireOldUsernameList(list)) {
            LogDb(kLogError, khtext::kReadUsers, "the old username list could not be read.");
            return false;
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDatabase::ReadAllUsersIntoUserList", 0, kLogName);
        return false;
    }
    return result;
}

template <class Record, class List>
bool CKeyholmDB::ReadUserChildRows(CHVUserList* list, CTblMgr& table, const char* createFailed,
                                   const char* readFailed, List& (CHVUser::*childList)()) {
    bool result = true;
    const auto owners = UsersById(*list);
    table.Top();
    while (!table.Eof()) {
        if (!table.IsDeleted()) {
            std::unique_ptr<Record> record(new (std::nothrow) Record);
            if (!record) {
                LogDb(kLogError, khtext::kReadUsers, createFailed);
                result = false;
            } else if (!table.ReadCurrentRecord(record.get())) {
                LogDb(kLogError, khtext::kReadUsers, readFailed);
                result = false;
            } else if (CHVUser* user = UserWithId(owners, record->GetUserId())) {
                ((*user).*childList)().AddItem(record.release());
            }
        }
        if (!table.Skip(1)) {
            break;
        }
    }
    return result;
}

bool CKeyholmDB::ReadEntirePhoneNumberList(CHVUserList* list) {
    return ReadUserChildRows<CPhoneNumber>(
        list, m_PhoneNumberTblMgr, "could not create user phone number object.",
        "the phone number could not be read.", &CHVUser::GetPhones);
}

bool CKeyholmDB::ReadEntireEmailList(CHVUserList* list) {
    return ReadUserChildRows<CEmail>(list, m_EmailTblMgr, "could not create user email object.",
                                     "the email could not be read.", &CHVUser::GetEmails);
}

bool CKeyholmDB::ReadEntireOldPasswordList(CHVUserList* list) {
    return ReadUserChildRows<COldPassword>(
        list, m_OldPasswordTblMgr, "could not create old password object.",
        "the old password could not be read.", &CHVUser::GetOldPasswords);
}

bool CKeyholmDB::ReadEntireOldUsernameList(CHVUserList* list) {
    try {
        const auto owners = UsersById(*list);
        m_OldUsernameTblMgr.Top();
        while (!m_OldUsernameTblMgr.Eof()) {
            if (!m_OldUsernameTblMgr.IsDeleted()) {
                CNBString name;
                m_OldUsernameTblMgr.GetOldUsername(name);
                const int32_t userId = m_OldUsernameTblMgr.GetUserID();
                if (CHVUser* user = UserWithId(owners, userId)) {
                    user->AddOldUsername(name.GetText());
                }
            }
            if (!m_OldUsernameTblMgr.Skip(1)) {
                break;
            }
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDB::ReadEntireOldUsernameList", 0, kLogName);
        return false;
    }
}

// ---- Saving a user -------------------------------------------------------------

int32_t CKeyholmDB::SaveUserRecord(CHVUser* user, bool ownTransaction) {
    if (user == nullptr) {
        return -1;
    }
    CDBConnectionSmartPtr scope;
    if (!BeginWrite(khtext::kSaveUser, scope, ownTransaction)) {
        return -1;
    }
    bool ok = false;
    try {
        int32_t recordId = user->GetRecordID();
        if (!m_KHUserTblMgr.WriteRecordToDatabase(user, recordId, 0)) {
            LogTableError(khtext::kSaveUser, m_KHUserTblMgr);
        } else {
            user->SetRecordID(recordId);
            const char* reason = nullptr;
            if (!SavePhoneNumberList(user->GetPhones(), recordId)) {
                reason = "the user phone number list could not be saved.";
            } else if (!SaveEmailList(user->GetEmails(), recordId)) {
                reason = "the user email list could not be saved.";
            } else if (!SaveOldPasswordList(user->GetOldPasswords(), recordId)) {
                reason = "the old password list could not be saved.";
            } else if (!SaveOldUsernameList(user->GetOldUserNames(), recordId,
                                            user->GetLoginName().GetText())) {
                reason = "the old username list could not be saved.";
            }
            if (reason != nullptr) {
                LogDb(kLogError, khtext::kSaveUser, reason);
            } else {
                ok = true;
            }
        }
        ok = EndWrite(scope, ownTransaction, ok);
    } catch (...) {
        if (ownTransaction) {
            scope.RollbackTransaction();
        }
        LogUnexpectedError(kLogError, "CKeyholmDatabase::SaveUserRecord", 0, kLogName);
        return -1;
    }
    if (!ok) {
        return -1;
    }
    user->SetModified(false);
    return user->GetRecordID();
}

int32_t CKeyholmDB::SaveChildRecord(CTblMgr& table, CItemWithDBRecordId* record,
                                    const char* prefix) {
    int32_t recordId = record->GetRecordID();
    if (!table.WriteRecordToDatabase(record, recordId, 0)) {
        LogTableError(prefix, table);
        return -1;
    }
    if (record->IsNew()) {
        record->SetRecordID(recordId);
    }
    return recordId;
}

int32_t CKeyholmDB::SavePhoneNumber(CPhoneNumber* phone) {
    return SaveChildRecord(m_PhoneNumberTblMgr, phone, "Unable to save phone number because ");
}

int32_t CKeyholmDB::SaveEmail(CEmail* email) {
    return SaveChildRecord(m_EmailTblMgr, email, "Unable to save email address because ");
}

int32_t CKeyholmDB::SaveOldPassword(COldPassword* password) {
    return SaveChildRecord(m_OldPasswordTblMgr, password, "Unable to save old password because ");
}

template <class Entry, class List>
bool CKeyholmDB::SaveUserChildList(List& list, int32_t userId,
                                   int32_t (CKeyholmDB::*save)(Entry*)) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        Entry* entry = list.GetEntry(i);
        if (entry->GetUserId() == -1) {
            entry->SetUserId(userId);
        }
        if ((this->*save)(entry) == -1) {
            return false;
        }
    }
    return true;
}

bool CKeyholmDB::SavePhoneNumberList(CPhoneNumberList& list, int32_t userId) {
    return SaveUserChildList(list, userId, &CKeyholmDB::SavePhoneNumber);
}

bool CKeyholmDB::SaveEmailList(CEmailList& list, int32_t userId) {
    return SaveUserChildList(list, userId, &CKeyholmDB::SaveEmail);
}

bool CKeyholmDB::SaveOldPasswordList(COldPasswordList& list, int32_t userId) {
    return SaveUserChildList(list, userId, &CKeyholmDB::SaveOldPassword);
}

bool CKeyholmDB::SaveOldUsernameList(const CNBStringList& names, int32_t userId,
                                     const char* loginName) {
    // A name the user has taken back stops being a former one. A conversion
    // copies rows the source already kept so: the search would only cost a
    // scan of the table per user.
    if (!m_bConversionMode && !DeleteOldUsername(loginName)) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
        CHVOldUsername record;
        record.SetUserId(userId);
        record.SetUserName(names.GetAt(i)->GetText());
        if (SaveOldUsername(&record) == -1) {
            return false;
        }
    }
    return true;
}

int32_t CKeyholmDB::SaveOldUsername(CHVOldUsername* name) {
    if (name->IsDeleted()) {
        bool found = false;
        if (!m_OldUsernameTblMgr.SeekByRecordID(name->GetRecordID(), found)) {
            return -1;
        }
        if (!found) {
            return 0;
        }
        return m_OldUsernameTblMgr.DeleteCurrentRecordFromDatabase(name->GetRecordID())
                   ? name->GetRecordID()
                   : -1;
    }
    int32_t existing = -1;
    if (m_OldUsernameTblMgr.FindOldUsername(name->GetUserName().GetText(), existing)) {
        if (name->IsNew()) {
            name->SetRecordID(existing);
        }
        return existing;
    }
    int32_t recordId = -1;
    name->SetRecordID(-1);
    if (!m_OldUsernameTblMgr.WriteRecordToDatabase(name, recordId, 0)) {
        LogTableError("Unable to save the old username because ", m_OldUsernameTblMgr);
        return -1;
    }
    name->SetRecordID(recordId);
    return recordId;
}

bool CKeyholmDB::DeleteOldUsername(const char* userName) {
    try {
        int32_t recordId = -1;
        if (!m_OldUsernameTblMgr.FindOldUsername(userName, recordId)) {
            return true;
        }
        if (!m_OldUsernameTblMgr.DeleteRecordFromDatabase(recordId)) {
            LogDb(kLogError, "Unable to delete old username: ", userName);
            return false;
        }
        return true;
    } catch (...) {
        // A failure here must fail the save around it.
        LogUnexpectedError(kLogError, "CKeyholmDB::DeleteOldUsername", 0, kLogName);
        return false;
    }
}

// ---- Deleting a user -----------------------------------------------------------

bool CKeyholmDB::DeleteUserRecord(int32_t recordId, const CHVDateTime& modified) {
    CDBConnectionSmartPtr scope;
    try {
        if (!m_bInitialized) {
            LogDb(kLogError, khtext::kDeleteUser, kNotInitialized);
            return false;
        }
        if (recordId == -1) {
            LogDb(kLogError, khtext::kDeleteUser, "reading the user object failed");
            return false;
        }
        bool found = false;
        if (!m_KHUserTblMgr.SeekByRecordID(recordId, found)) {
            LogDb(kLogError, khtext::kDeleteUser, "of an error seeking for the record ID.");
            return false;
        }
        if (!found) {
            LogDb(kLogError, khtext::kDeleteUser, "the user record was not found.");
            return false;
        }
        if (!BeginWrite(khtext::kDeleteUser, scope, true)) {
            return false;
        }
        // Seek again: attaching the connection may have moved the table.
        m_KHUserTblMgr.SeekByRecordID(recordId, found);
        bool ok = true;
        if (found && !m_KHUserTblMgr.GetIsUserDeleted()) {
            ok = m_KHUserTblMgr.SetIsUserDeleted(true) &&
                 m_KHUserTblMgr.SetLastModifyDateTime(modified);
            if (ok) {
                m_KHUserTblMgr.Flush();
            }
        }
        return EndWrite(scope, true, ok);
    } catch (...) {
        if (scope.HasStartedTransaction()) {
            scope.RollbackTransaction();
        }
        LogUnexpectedError(kLogError, "CKeyholmDatabase::DeleteUserRecord", 0, kLogName);
        return false;
    }
}

// ---- LDAP servers --------------------------------------------------------------

bool CKeyholmDB::ReadAllLDAPServers(CHVLDAPServerList* list) {
    if (list == nullptr) {
        return false;
    }
    if (!m_bInitialized) {
        LogDb(kLogError, khtext::kReadServers, kNotInitialized);
        return false;
    }
    if (list->GetCount() > 0) {
        LogDb(kLogError, khtext::kReadServers, "no LDAP Server records were found.");
        return false;
    }
    bool result = true;
    try {
        ReserveListForTable(m_LDAPServerTblMgr, *list, kReserveMinimum, kReservePercent);
        m_LDAPServerTblMgr.Top();
        while (!m_LDAPServerTblMgr.Eof()) {
            if (!m_LDAPServerTblMgr.IsDeleted()) {
                std::unique_ptr<CHVLDAPServer> server(new (std::nothrow) CHVLDAPServer);
                if (!server) {
                    LogDb(kLogError, khtext::kReadServers, "creating a LDAP Server object failed.");
                    result = false;
                } else if (!m_LDAPServerTblMgr.ReadCurrentRecord(server.get())) {
                    LogDb(kLogError, khtext::kReadServers, "reading the LDAP Server object failed");
                    result = false;
                } else {
                    list->AddItem(server.release());
                }
            }
            if (!m_LDAPServerTblMgr.Skip(1)) {
                break;
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDatabase::ReadAllLDAPServers", 0, kLogName);
        return false;
    }
    return result;
}

bool CKeyholmDB::SaveLDAPServerRecord(CHVLDAPServerList* list, bool ownTransaction) {
    if (list == nullptr) {
        return false;
    }
    CDBConnectionSmartPtr scope;
    // The LDAP save shares the user save's sentences.
    if (!BeginWrite(khtext::kSaveUser, scope, ownTransaction)) {
        return false;
    }
    try {
        bool ok = true;
        ArrayIndexT i = 1;
        while (ok && i <= list->GetCount()) {
            CHVLDAPServer* server = list->GetServerAt(i);
            if (server->IsDeleted()) {
                ok = server->IsNew() || DeleteLDAPServerRecord(server->GetRecordID());
                if (ok) {
                    // The next entry moves into this place.
                    list->RemoveServerAt(i, true);
                }
                continue;
            }
            int32_t recordId = server->GetRecordID();
            if (!m_LDAPServerTblMgr.WriteRecordToDatabase(server, recordId, 0)) {
                LogTableError(khtext::kSaveUser, m_LDAPServerTblMgr);
                ok = false;
                break;
            }
            server->SetRecordID(recordId);
            server->SetModified(false);
            server->SetDeleted(false);
            ++i;
        }
        return EndWrite(scope, ownTransaction, ok);
    } catch (...) {
        if (ownTransaction) {
            scope.RollbackTransaction();
        }
        LogUnexpectedError(kLogError, "CKeyholmDatabase::SaveLDAPServerRecord", 0, kLogName);
        return false;
    }
}

bool CKeyholmDB::DeleteLDAPServerRecord(int32_t recordId) {
    try {
        if (!m_bInitialized) {
            LogDb(kLogError, khtext::kDeleteServer, kNotInitialized);
            return false;
        }
        if (recordId == -1) {
            LogDb(kLogError, khtext::kDeleteServer, "reading the LDAP Server object failed");
            return false;
        }
        return m_LDAPServerTblMgr.DeleteRecordFromDatabase(recordId);
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDB::DeleteLDAPServerRecord", 0, kLogName);
        return false;
    }
}

// ---- Message log ---------------------------------------------------------------

bool CKeyholmDB::ReadAllLogMessagesIntoList(CKHLogMessageList* list) {
    if (list == nullptr) {
        return false;
    }
    CNBMutexMgr lock(&m_messageLogLock);
    lock.GetLock(-1);
    list->EmptyListAndDeleteContents();
    if (!m_bInitialized) {
        return false;
    }
    bool result = true;
    try {
        m_KHMessageLogTblMgr.Top();
        while (!m_KHMessageLogTblMgr.Eof()) {
            if (!m_KHMessageLogTblMgr.IsDeleted()) {
                std::unique_ptr<CKHLogMessage> message(new (std::nothrow) CKHLogMessage);
                if (!message) {
                    LogDb(kLogError, khtext::kReadLog, "creating a log message object failed.");
                    result = false;
                } else if (!m_KHMessageLogTblMgr.ReadCurrentRecord(message.get())) {
                    LogDb(kLogError, khtext::kReadLog, "reading the log message object failed");
                    result = false;
                } else {
                    list->AddMessage(message.release());
                }
            }
            if (!m_KHMessageLogTblMgr.Skip(1)) {
                break;
            }
        }
    } catch (...) {
        LogDb(kLogError, khtext::kReadLog,
              "an unexpected error occurred in CKeyholmDB::ReadAllLogMessagesIntoList.");
        return false;
    }
    return result;
}

bool CKeyholmDB::DeleteAllLogMessages() {
    CNBMutexMgr lock(&m_messageLogLock);
    lock.GetLock(-1);
    if (!m_bInitialized) {
        return false;
    }
    try {
        m_KHMessageLogTblMgr.ClearLog();
        m_KHMessageLogTblMgr.Flush();
        return true;
    } catch (...) {
        return false;
    }
}

bool CKeyholmDB::DeleteLogMessagesUpTo(const CHVDateTime& cutoff) {
    CNBMutexMgr lock(&m_messageLogLock);
    lock.GetLock(-1);
    if (!m_bInitialized || !cutoff.IsSet()) {
        return false;
    }
    try {
        m_KHMessageLogTblMgr.Top();
        while (!m_KHMessageLogTblMgr.Eof()) {
            if (!m_KHMessageLogTblMgr.IsDeleted()) {
                CHVDateTime logged;
                m_KHMessageLogTblMgr.GetLogDateTime(logged);
                if (cutoff.Compare(logged, true) >= 0 &&
                    !m_KHMessageLogTblMgr.DeleteRecordFromDatabase(
                        m_KHMessageLogTblMgr.GetRecordID())) {
                    return false;
                }
            }
            if (!m_KHMessageLogTblMgr.Skip(1)) {
                break;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool CKeyholmDB::WriteLogMessageForConversion(const CKHLogMessage& message) {
    CNBMutexMgr lock(&m_messageLogLock);
    lock.GetLock(-1);
    if (!m_host.IsServerDbConversionRunning() || !m_bInitialized) {
        return false;
    }
    try {
        return m_KHMessageLogTblMgr.AddLogMessage(
            nullptr, message.GetLevel(), message.GetText().GetText(), message.GetErrorNumber(),
            message.GetUserName().GetText(), &message.GetLogDate(), nullptr);
    } catch (...) {
        return false;
    }
}

// ---- Options -------------------------------------------------------------------

bool CKeyholmDB::ReadKHDbOptions(CKHDbOptions& options) {
    if (!m_bInitialized) {
        LogDb(kLogError, khtext::kReadOptions, kNotInitialized);
        return false;
    }
    try {
        if (!m_KHDbOptionsTblMgr.ReadDbOptions(options)) {
            LogTableError(khtext::kReadOptions, m_KHDbOptionsTblMgr);
            return false;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CKeyholmDatabase::ReadKHDbOptions", 0, kLogName);
        return false;
    }
}

bool CKeyholmDB::SaveNBDbOptions(const CKHDbOptions& options, bool ownTransaction) {
    CDBConnectionSmartPtr scope;
    if (!BeginWrite(khtext::kSaveOptions, scope, ownTransaction)) {
        return false;
    }
    try {
        const bool ok = m_KHDbOptionsTblMgr.SaveDbOptions(options);
        if (!ok) {
            LogTableError(khtext::kSaveOptions, m_KHDbOptionsTblMgr);
        }
        return EndWrite(scope, ownTransaction, ok);
    } catch (...) {
        if (ownTransaction) {
            scope.RollbackTransaction();
        }
        LogUnexpectedError(kLogError, "CKeyholmDatabase::SaveNBDbOptions", 0, kLogName);
        return false;
    }
}
