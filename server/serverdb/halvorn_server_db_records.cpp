// The server database's stored records besides its options: the local
// administrator and the server users, the message log, the mail queue, the
// project definitions and the RDBMS connection definitions. Writes go through
// the common write frame; reads and the steps that stand on their own take
// the server-database lock through RunLocked.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/crypto/system_random.h"
#include "common/log_hook.h"
#include "common/registry/program_keys.h"
#include "common/time/date_time.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_user.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/server_db_host.h"
#include "serverbase/tables/secret_columns.h"
#include "serverbase/tables/storage_paths.h"

namespace {

constexpr char kRecordsNotInitialized[] = "CHalvornServerDB is not initialized.";
constexpr char kRecordsLockFailed[] = "error getting server database lock.";
constexpr char kRecordsInvalidRecordId[] = "record ID is invalid.";
// The local administrator's fixed login name, which may keep an empty
// password while the server warns about it.
constexpr char kLocalAdminLoginName[] = "Administrator";
// A queued message is not tried again within this many minutes of its last
// try, nor after this many tries.
constexpr double kMailRetryMinutes = 60.0;
constexpr int16_t kMailMaxTries = 3;

bool IsCurrentProjectVersionText(const CNBString& version) {
    return version.Equals(CNBString(CHalvornServerDB::kServerDatabaseVersion));
}

// 16 random bytes as a version-4 UUID: upper case, with braces.
bool MakeNewProjectUUID(CNBString& target) {
    uint8_t bytes[16];
    if (!GetSystemRandomBytes(bytes, sizeof bytes)) {
        return false;
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    char text[39];
    std::snprintf(
        text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
        bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
        bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    target.Assign(text);
    return true;
}

// A project folder may not be reached through "." or "..", nor be hidden:
// no part of its path starts with a dot. A native project names its folder:
// an empty name would be the project folder itself.
bool IsAcceptableProjectDirectory(const CNBDbProject& project) {
    const std::string path(project.m_strDirectory.GetText());
    if (project.m_nProjectType == CNBDbProject::kNativeProject &&
        path.find_first_not_of(" \t") == std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start && path[start] == '.') {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The common write frame with the action, and the exception reason when
// given.
template <class Frame>
Frame RecordsWriteFrame(const char* action, const char* exceptionReason = nullptr) {
    Frame frame{};
    frame.action = action;
    if (exceptionReason != nullptr) {
        frame.exceptionReason = exceptionReason;
    }
    return frame;
}

}  // namespace

// ---- The frame of the unframed steps ---------------------------------------

bool CHalvornServerDB::RunLocked(const SLockedFrame& frame, const std::function<bool()>& work) {
    try {
        if (!m_bInitialized) {
            if (frame.action != nullptr) {
                LogServerDbMessage(kLogError, frame.action, kRecordsNotInitialized);
            }
            return false;
        }
        CNBMutexMgr lock(&m_serverDbLock);
        if (!lock.GetLock(frame.lockTimeoutMs)) {
            if (frame.action != nullptr) {
                LogServerDbMessage(kLogError, frame.action, kRecordsLockFailed);
            }
            return false;
        }
        return work();
    } catch (...) {
        if (frame.exceptionReason != nullptr) {
            LogServerDbMessage(kLogError, frame.action, frame.exceptionReason);
        } else {
            LogUnexpectedError(kLogError, frame.place, 0, kServerDatabaseLogName);
        }
        return false;
    }
}

template <class Record, class List, class After>
bool CHalvornServerDB::ReadRecordList(const char* action, const char* exceptionReason,
                                      CTblMgr& table, List* list, const char* createFailed,
                                      const char* readFailed, After&& after) {
    if (list == nullptr) {
        return false;
    }
    list->RemoveAll();
    // Logged after the walk: an entry written during a walk of MSGLOG would
    // move its cursor.
    std::vector<std::string> failures;
    const bool ok = RunLocked({.action = action, .exceptionReason = exceptionReason}, [&] {
        ForEachLiveRow(table, [&] {
            std::unique_ptr<Record> record(new (std::nothrow) Record);
            if (!record) {
                failures.emplace_back(createFailed);
            } else if (!table.ReadCurrentRecord(record.get())) {
                CNBString error;
                table.GetLastError(error);
                failures.emplace_back(readFailed);
            } else if (const char* reason = after(*record)) {
                failures.emplace_back(reason);
            } else {
                list->AddItem(record.release());
            }
            return true;
        });
        return true;
    });
    for (const std::string& reason : failures) {
        LogServerDbMessage(kLogError, action, reason.c_str());
    }
    return ok && failures.empty();
}

// ---- Local administrator and server users ----------------------------------

// The hash is read under the server-database lock and checked after it is
// let go: the check takes a fifth of a second, and the lock guards the log.
bool CHalvornServerDB::ValidateSuperUserPassword(const char* password) {
    CNBString stored;
    const bool read = RunLocked({.place = "CHalvornServerDB::ValidateSuperUserPassword"}, [&] {
        m_ServerOptionsTblMgr.GetLocalAdminPassword(stored);
        return true;
    });
    return read && VerifyLoginPassword(password != nullptr ? password : "", stored.GetText());
}

bool CHalvornServerDB::GetSuperUserChangePassword() {
    bool warn = false;
    CNBString stored;
    const bool read = RunLocked({.place = "CHalvornServerDB::GetSuperUserChangePassword"}, [&] {
        warn = m_ServerOptionsTblMgr.GetWarnAboutNoLocalAdminPassword();
        if (warn) {
            m_ServerOptionsTblMgr.GetLocalAdminPassword(stored);
        }
        return true;
    });
    if (!read || !warn) {
        return false;
    }
    CNBString initial;
    GetServerDbHost().GetInitialLocalAdminPassword(initial);
    return VerifyLoginPassword(initial.GetText(), stored.GetText());
}

bool CHalvornServerDB::DontWarnAboutSuperUserPassword() {
    return RunWrite(RecordsWriteFrame<SWriteFrame>(
                        "Unable to turn off the local administrator password warning because "),
                    [&](CNBString& reason) {
                        int32_t errorNumber = 0;
                        if (!m_ServerOptionsTblMgr.SetWarnAboutNoLocalAdminPassword(false)) {
                            reason = TakeLastError(m_ServerOptionsTblMgr, errorNumber);
                            return false;
                        }
                        return true;
                    });
}

uint8_t CHalvornServerDB::ValidateUserLogin(const char* loginName) {
    uint8_t answer = 255;
    RunLocked({.place = "CHalvornServerDB::ValidateUserLogin"}, [&] {
        // A relational table without rows answers false to Top.
        m_ServerUsersTblMgr.Top();
        if (m_ServerUsersTblMgr.GetUndeletedRecordCount() == 0) {
            answer = 128;
            return true;
        }
        answer = 3;
        ForEachLiveRow(m_ServerUsersTblMgr, [&] {
            CNBServerUser user;
            if (m_ServerUsersTblMgr.ReadCurrentRecord(&user) &&
                user.m_strUserName.Compare(loginName != nullptr ? loginName : "", true) == 0) {
                answer = 0;
                return false;
            }
            return true;
        });
        return true;
    });
    return answer;
}

int32_t CHalvornServerDB::GetAdminUserWithNoPassword() {
    int32_t found = -1;
    RunLocked({.place = "CHalvornServerDB::GetAdminUserWithNoPassword"}, [&] {
        if (!m_ServerOptionsTblMgr.GetWarnAboutNoAdminPassword()) {
            return true;
        }
        ForEachLiveRow(m_ServerUsersTblMgr, [&] {
            CNBServerUser user;
            if (m_ServerUsersTblMgr.ReadCurrentRecord(&user) &&
                user.m_strUserName.Compare(kLocalAdminLoginName, true) == 0 &&
                user.m_strPassword.IsEmpty()) {
                found = m_ServerUsersTblMgr.GetRecordID();
                return false;
            }
            return true;
        });
        return true;
    });
    return found;
}

bool CHalvornServerDB::ReadAllServerUsersIntoList(CNBServerUserList* list) {
    return ReadRecordList<CNBServerUser>(
        "Unable to read the list of server users from the project because ",
        "an unexpected error occurred in CHalvornServerDB::ReadAllServerUsersIntoList.",
        m_ServerUsersTblMgr, list, "creating a server user object failed.",
        "reading the server user object failed",
        [](CNBServerUser&) -> const char* { return nullptr; });
}

int32_t CHalvornServerDB::SaveServerUserRecord(CNBServerUser* user) {
    int32_t storedId = -1;
    const bool ok =
        RunWrite(RecordsWriteFrame<SWriteFrame>("Unable to save server user record because "),
                 [&](CNBString& reason) {
                     if (user == nullptr) {
                         reason.Assign("an invalid object was encountered in the list.");
                         return false;
                     }
                     int32_t errorNumber = 0;
                     if (!m_ServerUsersTblMgr.WriteRecordToDatabase(user, storedId, 0)) {
                         reason = TakeLastError(m_ServerUsersTblMgr, errorNumber);
                         return false;
                     }
                     return true;
                 });
    if (!ok) {
        return -1;
    }
    user->SetRecordID(storedId);
    return storedId;
}

bool CHalvornServerDB::SaveServerUserList(CNBServerUserList* list) {
    return RunWrite(RecordsWriteFrame<SWriteFrame>(
                        "Unable to save server user list because ",
                        "an unexpected error occurred in CHalvornServerDB::SaveServerUserList."),
                    [&](CNBString& reason) {
                        if (list == nullptr || list->GetCount() < 1) {
                            return true;
                        }
                        int32_t errorNumber = 0;
                        bool ok = ForEachLiveRow(m_ServerUsersTblMgr, [&] {
                            return m_ServerUsersTblMgr.DeleteCurrentRecordFromDatabase(
                                m_ServerUsersTblMgr.GetRecordID());
                        });
                        for (ArrayIndexT i = 1; ok && i <= list->GetCount(); ++i) {
                            CNBServerUser* user = list->GetUserAt(i);
                            if (user == nullptr) {
                                reason.Assign("an invalid object was encountered in the list.");
                                return false;
                            }
                            // Every row is gone: each user is stored as a new row.
                            int32_t storedId = -1;
                            user->SetRecordID(-1);
                            ok = m_ServerUsersTblMgr.WriteRecordToDatabase(user, storedId, 0);
                            user->SetRecordID(storedId);
                        }
                        if (!ok) {
                            reason = TakeLastError(m_ServerUsersTblMgr, errorNumber);
                        }
                        return ok;
                    });
}

bool CHalvornServerDB::DeleteServerUserRecord(int32_t recordId) {
    static constexpr char kAction[] = "Unable to delete server user record because ";
    return RunLocked({.action = kAction, .place = "CHalvornServerDB::DeleteServerUserRecord"}, [&] {
        if (!m_ServerUsersTblMgr.DeleteRecordFromDatabase(recordId)) {
            int32_t errorNumber = 0;
            LogServerDbMessage(kLogError, kAction,
                               TakeLastError(m_ServerUsersTblMgr, errorNumber).GetText(),
                               errorNumber);
            return false;
        }
        return true;
    });
}

bool CHalvornServerDB::DeleteAllServerUserRecords() {
    return RunWrite(
        RecordsWriteFrame<SWriteFrame>(
            "Unable to delete the server users from the project because ",
            "an unexpected error occurred in CHalvornServerDB::DeleteAllServerUserRecords."),
        [&](CNBString& reason) {
            const bool ok = ForEachLiveRow(m_ServerUsersTblMgr, [&] {
                return m_ServerUsersTblMgr.DeleteCurrentRecordFromDatabase(
                    m_ServerUsersTblMgr.GetRecordID());
            });
            if (!ok) {
                int32_t errorNumber = 0;
                reason = TakeLastError(m_ServerUsersTblMgr, errorNumber);
            }
            return ok;
        });
}

// ---- Message log -----------------------------------------------------------

namespace {
constexpr char kReadLogAction[] =
    "Unable to read the list of log messages from the server database because ";
constexpr char kCreateLogFailed[] = "creating a log message object failed.";
constexpr char kReadLogFailed[] = "reading the log message object failed";
constexpr char kReadLogException[] =
    "an unexpected error occurred in CHalvornServerDB::ReadAllLogMessagesIntoList.";
}  // namespace

bool CHalvornServerDB::ReadAllLogMessagesIntoList(CNBLogMessageList* list) {
    return ReadRecordList<CNBLogMessage>(kReadLogAction, kReadLogException, m_MessageLogTblMgr,
                                         list, kCreateLogFailed, kReadLogFailed,
                                         [](CNBLogMessage&) -> const char* { return nullptr; });
}

bool CHalvornServerDB::ReadAllLogMessagesIntoList(int16_t level, int16_t filterMode,
                                                  int32_t pageNumber, int32_t pageSize,
                                                  CNBLogMessageFilteredList* list,
                                                  int32_t& totalCount, CHVDateTimeList* pageDates) {
    totalCount = 0;
    if (list == nullptr) {
        return false;
    }
    list->EmptyListAndDeleteContents();
    std::vector<std::string> failures;
    // The current row into the list when its level passes the filter.
    auto takeRow = [&] {
        const int16_t rowLevel = m_MessageLogTblMgr.GetLogLevel();
        const bool passes = rowLevel == level || (filterMode == 0 && rowLevel < level) ||
                            (filterMode == 1 && rowLevel > level);
        if (!passes) {
            return;
        }
        std::unique_ptr<CNBLogMessage> message(new (std::nothrow) CNBLogMessage);
        if (!message) {
            failures.emplace_back(kCreateLogFailed);
        } else if (!m_MessageLogTblMgr.ReadCurrentRecord(message.get())) {
            CNBString error;
            m_MessageLogTblMgr.GetLastError(error);
            failures.emplace_back(kReadLogFailed);
        } else {
            list->AddItem(message.release());
        }
    };
    // With the live ids listed, only the page's rows and each page's first
    // row are read; any row not where the list puts it falls back to the walk.
    auto readListed = [&](const std::vector<int32_t>& ids) {
        auto atRow = [&](size_t index) {
            bool reached = false;
            ForEachLiveRowAfter(m_MessageLogTblMgr, ids[index] - 1, [&] {
                reached = m_MessageLogTblMgr.GetRecordID() == ids[index];
                return false;
            });
            return reached;
        };
        const size_t pageLength = static_cast<size_t>(pageSize);
        std::vector<std::unique_ptr<CHVDateTime>> dates;
        for (size_t first = 0; pageDates != nullptr && first < ids.size(); first += pageLength) {
            if (!atRow(first)) {
                return false;
            }
            auto date = std::make_unique<CHVDateTime>();
            m_MessageLogTblMgr.GetLogDate(*date);
            dates.push_back(std::move(date));
        }
        const size_t pageStart = static_cast<size_t>(pageNumber) * pageLength;
        if (pageNumber >= 0 && pageStart < ids.size()) {
            if (!atRow(pageStart)) {
                return false;
            }
            size_t index = pageStart;
            ForEachLiveRowFromHere(m_MessageLogTblMgr, [&] {
                takeRow();
                return ++index < ids.size() && index < pageStart + pageLength;
            });
        }
        for (std::unique_ptr<CHVDateTime>& date : dates) {
            pageDates->Add(date.release());
        }
        totalCount = static_cast<int32_t>(ids.size());
        return true;
    };
    const bool ok =
        RunLocked({.action = kReadLogAction, .exceptionReason = kReadLogException}, [&] {
            std::vector<int32_t> ids;
            if (pageSize > 0 && m_MessageLogTblMgr.ListLiveRecordIds(ids) && readListed(ids)) {
                return failures.empty();
            }
            list->EmptyListAndDeleteContents();
            failures.clear();
            int32_t count = 0;
            int32_t previousPage = -1;
            ForEachLiveRow(m_MessageLogTblMgr, [&] {
                ++count;
                const int32_t page = pageSize > 0 ? (count - 1) / pageSize : 0;
                if (page != previousPage) {
                    previousPage = page;
                    if (pageDates != nullptr) {
                        auto date = std::make_unique<CHVDateTime>();
                        m_MessageLogTblMgr.GetLogDate(*date);
                        pageDates->Add(date.release());
                    }
                }
                if (page == pageNumber) {
                    takeRow();
                }
                return true;
            });
            totalCount = count;
            return failures.empty();
        });
    for (const std::string& reason : failures) {
        LogServerDbMessage(kLogError, kReadLogAction, reason.c_str());
    }
    return ok;
}

bool CHalvornServerDB::DeleteAllLogMessages() {
    return RunLocked({.place = "CHalvornServerDB::DeleteAllLogMessages"}, [&] {
        m_MessageLogTblMgr.ClearLog();
        return true;
    });
}

bool CHalvornServerDB::DeleteLogMessagesBefore(const CHVBaseDateTime& when) {
    return RunLocked({.place = "CHalvornServerDB::DeleteLogMessagesBefore"},
                     [&] { return when.IsSet() && m_MessageLogTblMgr.ClearLogByDate(when); });
}

// ---- Mail queue ------------------------------------------------------------

bool CHalvornServerDB::ReadMailRecipients(CNBMailMessage& message) {
    const int32_t messageId = message.GetRecordID();
    bool found = false;
    if (!m_MailRecipientTblMgr.SeekByParentID(messageId, found)) {
        return false;
    }
    while (found) {
        auto recipient = std::make_unique<CNBMailRecipient>();
        if (!m_MailRecipientTblMgr.ReadCurrentRecord(recipient.get())) {
            return false;
        }
        message.AppendRecipient(std::move(recipient));
        if (!m_MailRecipientTblMgr.SeekToNextByParentID(messageId, found)) {
            return false;
        }
    }
    return true;
}

bool CHalvornServerDB::DeleteMailRecipientRows(int32_t messageId, CNBString& reason) {
    bool found = false;
    bool ok = m_MailRecipientTblMgr.SeekByParentID(messageId, found);
    while (ok && found) {
        ok = m_MailRecipientTblMgr.DeleteCurrentRecordFromDatabase(
                 m_MailRecipientTblMgr.GetRecordID()) &&
             m_MailRecipientTblMgr.SeekToNextByParentID(messageId, found);
    }
    if (!ok) {
        int32_t errorNumber = 0;
        reason = TakeLastError(m_MailRecipientTblMgr, errorNumber);
    }
    return ok;
}

bool CHalvornServerDB::WriteMailMessageRows(CNBMailMessage& message, int32_t& messageId,
                                            CNBString& reason) {
    int32_t errorNumber = 0;
    if (!m_MailMessageTblMgr.WriteRecordToDatabase(&message, messageId, 0)) {
        reason = TakeLastError(m_MailMessageTblMgr, errorNumber);
        return false;
    }
    if (!DeleteMailRecipientRows(messageId, reason)) {
        return false;
    }
    CNBMailRecipientList& recipients = message.GetRecipients();
    for (ArrayIndexT i = 1; i <= recipients.GetCount(); ++i) {
        CNBMailRecipient* recipient = recipients.GetRecipientAt(i);
        if (recipient == nullptr) {
            reason.Assign("an invalid object was encountered in the list.");
            return false;
        }
        // The old rows are gone: every recipient is a new row.
        recipient->SetRecordID(-1);
        int32_t recipientId = -1;
        if (!m_MailRecipientTblMgr.WriteRecordToDatabase(recipient, recipientId, messageId)) {
            reason = TakeLastError(m_MailRecipientTblMgr, errorNumber);
            return false;
        }
        recipient->SetRecordID(recipientId);
    }
    return true;
}

namespace {
constexpr char kSaveMailAction[] = "Unable to save mail message record because ";
constexpr char kMailDeleted[] = "mail message is marked as deleted.";
}  // namespace

int32_t CHalvornServerDB::SaveMailMessageRecord(CNBMailMessage* message) {
    int32_t storedId = -1;
    const bool ok =
        RunWrite(RecordsWriteFrame<SWriteFrame>(kSaveMailAction), [&](CNBString& reason) {
            if (message == nullptr) {
                reason.Assign("an invalid object was encountered in the list.");
                return false;
            }
            if (message->IsDeleted()) {
                LogServerDbMessage(kLogWarning, kSaveMailAction, kMailDeleted);
                return false;
            }
            return WriteMailMessageRows(*message, storedId, reason);
        });
    if (!ok) {
        return -1;
    }
    message->SetRecordID(storedId);
    return storedId;
}

bool CHalvornServerDB::SaveMailMessageList(CNBMailMessageList* list) {
    // The ids are given to the messages only once the whole list is stored.
    std::vector<std::pair<CNBMailMessage*, int32_t>> stored;
    const bool ok =
        RunWrite(RecordsWriteFrame<SWriteFrame>(kSaveMailAction), [&](CNBString& reason) {
            if (list == nullptr) {
                reason.Assign("list of mail messages has a NULL pointer.");
                return false;
            }
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                CNBMailMessage* message = list->GetMessageAt(i);
                if (message == nullptr) {
                    reason.Assign("an invalid object was encountered in the list.");
                    return false;
                }
                if (message->IsDeleted()) {
                    continue;
                }
                int32_t storedId = -1;
                if (!WriteMailMessageRows(*message, storedId, reason)) {
                    return false;
                }
                stored.emplace_back(message, storedId);
            }
            return true;
        });
    if (ok) {
        for (auto& [message, id] : stored) {
            message->SetRecordID(id);
        }
    }
    return ok;
}

void CHalvornServerDB::SaveMailMessageChanges(CNBMailMessage* message) {
    static constexpr char kAction[] = "Unable to save mail message record changes because ";
    if (message != nullptr && message->IsDeleted()) {
        LogServerDbMessage(kLogWarning, kAction, kMailDeleted);
        return;
    }
    RunWrite(RecordsWriteFrame<SWriteFrame>(kAction), [&](CNBString& reason) {
        if (message == nullptr) {
            reason.Assign("an invalid object was encountered in the list.");
            return false;
        }
        int32_t storedId = -1;
        int32_t errorNumber = 0;
        if (!m_MailMessageTblMgr.WriteRecordToDatabase(message, storedId, 0)) {
            reason = TakeLastError(m_MailMessageTblMgr, errorNumber);
            return false;
        }
        return true;
    });
}

bool CHalvornServerDB::GetNextMailMessageToSend(CNBMailMessage* message, int32_t lastRecordId,
                                                bool smtpOnly) {
    if (message == nullptr) {
        return false;
    }
    bool picked = false;
    RunLocked({.action = "Unable to get next mail message record because ",
               .place = "CHalvornServerDB::GetNextMailMessageToSend"},
              [&] {
                  CHVDateTime cutoff(CHVBaseDateTime::kKindNow);
                  cutoff.AddSeconds(-kMailRetryMinutes, 60.0);
                  int32_t last = lastRecordId;
                  // The rows up to the last one handed out are not walked
                  // again: draining the queue stays one pass.
                  ForEachLiveRowAfter(m_MailMessageTblMgr, lastRecordId, [&] {
                      const int32_t id = m_MailMessageTblMgr.GetRecordID();
                      if (id <= last) {
                          return true;
                      }
                      last = id;
                      CNBMailRecipientList& recipients = message->GetRecipients();
                      recipients.RemoveAll();
                      if (!m_MailMessageTblMgr.ReadCurrentRecord(message) ||
                          !ReadMailRecipients(*message)) {
                          return true;
                      }
                      if (recipients.GetCount() == 0) {
                          m_MailMessageTblMgr.DeleteCurrentRecordFromDatabase(id);
                          return true;
                      }
                      const CHVDateTime& lastTry = message->GetLastTry();
                      if (message->GetNumOfTries() > kMailMaxTries ||
                          (lastTry.IsSet() && lastTry.IsLater(cutoff))) {
                          return true;
                      }
                      recipients.RemoveRefused();
                      if (smtpOnly) {
                          recipients.RemoveNonInternet();
                      }
                      picked = recipients.GetCount() > 0;
                      return !picked;
                  });
                  return true;
              });
    return picked;
}

bool CHalvornServerDB::DeleteMailMessageRecipients(CNBMailMessage* message) {
    static constexpr char kAction[] = "Unable to delete mail message recipient record because ";
    return RunLocked({.action = kAction, .place = "CHalvornServerDB::DeleteMailMessageRecipients"},
                     [&] {
                         if (message == nullptr || message->GetRecordID() == -1) {
                             LogServerDbMessage(kLogError, kAction, kRecordsInvalidRecordId);
                             return false;
                         }
                         bool ok = true;
                         const CNBMailRecipientList& recipients = message->GetRecipients();
                         for (ArrayIndexT i = 1; i <= recipients.GetCount(); ++i) {
                             const CNBMailRecipient* recipient = recipients.GetRecipientAt(i);
                             if (recipient == nullptr) {
                                 ok = false;
                                 continue;
                             }
                             const int32_t id = recipient->GetRecordID();
                             if (recipient->CouldNotSend()) {
                                 bool found = false;
                                 ok = m_MailRecipientTblMgr.SeekByRecordID(id, found) && found &&
                                      m_MailRecipientTblMgr.SetCouldNotSend(true) && ok;
                             } else {
                                 ok = m_MailRecipientTblMgr.DeleteRecordFromDatabase(id) && ok;
                             }
                         }
                         return ok;
                     });
}

bool CHalvornServerDB::DeleteMailMessageIfNoRecipients(int32_t recordId) {
    static constexpr char kAction[] = "Unable to delete mail message record because ";
    return RunLocked(
        {.action = kAction, .place = "CHalvornServerDB::DeleteMailMessageIfNoRecipients"}, [&] {
            if (recordId == -1) {
                LogServerDbMessage(kLogError, kAction, kRecordsInvalidRecordId);
                return false;
            }
            bool found = false;
            if (m_MailRecipientTblMgr.SeekByParentID(recordId, found) && found) {
                return true;
            }
            return m_MailMessageTblMgr.DeleteRecordFromDatabase(recordId);
        });
}

bool CHalvornServerDB::ReadAllMailMessagesIntoList(CNBMailMessageList* list) {
    return ReadRecordList<CNBMailMessage>(
        "Unable to read the list of mail messages from the server database because ",
        "an unexpected error occurred in CHalvornServerDB::ReadAllMailMessagesIntoList.",
        m_MailMessageTblMgr, list, "creating a mail message object failed.",
        "reading the project mail message failed", [&](CNBMailMessage& message) -> const char* {
            return ReadMailRecipients(message) ? nullptr
                                               : "of an error reading the list of mail recipients";
        });
}

bool CHalvornServerDB::ProcessMailMessages(CAdvDynamicArray* recordIds, bool deleteMessages) {
    auto frame = RecordsWriteFrame<SWriteFrame>("Unable to process mail message records because ");
    if (!deleteMessages) {
        frame.afterCommit = [] { GetServerDbHost().WakeMailThread(); };
    }
    return RunWrite(frame, [&](CNBString& reason) {
        if (recordIds == nullptr) {
            reason.Assign("list of mail messages has a NULL pointer.");
            return false;
        }
        int32_t errorNumber = 0;
        for (ArrayIndexT i = 1; i <= recordIds->GetCount(); ++i) {
            const int32_t id = recordIds->GetValue(i);
            if (deleteMessages) {
                if (!m_MailMessageTblMgr.DeleteRecordFromDatabase(id)) {
                    reason = TakeLastError(m_MailMessageTblMgr, errorNumber);
                    return false;
                }
                if (!DeleteMailRecipientRows(id, reason)) {
                    return false;
                }
                continue;
            }
            bool found = false;
            if (!m_MailMessageTblMgr.SeekByRecordID(id, found)) {
                reason = TakeLastError(m_MailMessageTblMgr, errorNumber);
                return false;
            }
            if (found && (!m_MailMessageTblMgr.SetNumberOfTries(0) ||
                          !m_MailMessageTblMgr.SetLastTryDate(CHVDateTime()))) {
                reason = TakeLastError(m_MailMessageTblMgr, errorNumber);
                return false;
            }
            bool ok = m_MailRecipientTblMgr.SeekByParentID(id, found);
            while (ok && found) {
                ok = m_MailRecipientTblMgr.SetCouldNotSend(false) &&
                     m_MailRecipientTblMgr.SeekToNextByParentID(id, found);
            }
            if (!ok) {
                reason = TakeLastError(m_MailRecipientTblMgr, errorNumber);
                return false;
            }
        }
        return true;
    });
}

// ---- Project definitions ---------------------------------------------------

bool CHalvornServerDB::ReadAllDbProjectsIntoList(CNBDbProjectList* list) {
    static constexpr char kAction[] =
        "Unable to read the list of database projects from the server database because ";
    // Taken at the first row, inside the server-database lock, as every path
    // takes the two. It outlives the server-database lock, so what is logged
    // goes out once it is let go.
    NBDeferredLogScope deferLog;
    CNBMutexMgr listLock(m_pDbList ? &m_pDbList->GetListMutex() : nullptr);
    bool listTried = false;
    bool listFailed = false;
    bool connectionFailed = false;
    const bool ok = ReadRecordList<CNBDbProject>(
        kAction, "an unexpected error occurred in CHalvornServerDB::ReadAllDbProjectsIntoList.",
        m_NBDatabaseTblMgr, list, "creating a database project object failed.",
        "reading the database project object failed", [&](CNBDbProject& project) {
            project.m_bNeedsUpgrade = !IsCurrentProjectVersionText(project.m_strProjectVersion);
            if (m_pDbList && !listTried) {
                listTried = true;
                if (!listLock.GetLock(ListLockTimeoutMs())) {
                    listFailed = true;
                    LogServerDbMessage(kLogError, kAction, "list mutex could not be locked.");
                }
            }
            if (listLock.IsLocked()) {
                if (const CHVDbListItem* item =
                        m_pDbList->FindItemByProjectId(project.GetRecordID())) {
                    project.m_nLoadStatus = item->m_nLoadStatus;
                    item->GetLoadStatusText(project.m_strLoadStatusText);
                }
            }
            const int32_t connectionId = project.m_nConnectionId;
            if (connectionId == 0 || connectionId == -1) {
                return static_cast<const char*>(nullptr);
            }
            // The project is listed without its connection's copy.
            bool found = false;
            if (!m_RDBMSConnectionsTblMgr.SeekByRecordID(connectionId, found) || !found ||
                !m_RDBMSConnectionsTblMgr.ReadCurrentRecord(&project.m_connection)) {
                connectionFailed = true;
                LogServerDbMessage(kLogError, kAction,
                                   "reading the RDBMS connection object failed.");
            }
            return static_cast<const char*>(nullptr);
        });
    // The session manager's mutex is never taken under the two locks.
    listLock.Unlock();
    for (ArrayIndexT i = 1; ok && i <= list->GetCount(); ++i) {
        CNBDbProject* project = list->GetProjectAt(i);
        if (project->m_nConnectionId != 0 && project->m_nConnectionId != -1) {
            project->m_nSessionCount =
                GetServerDbHost().GetCountOfSessionsUsingDB(project->GetRecordID());
        }
    }
    return ok && !listFailed && !connectionFailed;
}

int32_t CHalvornServerDB::SaveDbProjectRecord(CNBDbProject* project, CNBString& directory) {
    int32_t storedId = -1;
    auto frame = RecordsWriteFrame<SWriteFrame>("Unable to save database project record because ");
    frame.afterCommit = [&] {
        BuildProjectDirectoryPath(m_strServerDirectory.GetText(), project->m_strDirectory.GetText(),
                                  directory);
        project->SetRecordID(storedId);
    };
    const bool ok = RunWrite(frame, [&](CNBString& reason) {
        if (project == nullptr) {
            reason.Assign("an invalid object was encountered in the list.");
            return false;
        }
        if (!IsAcceptableProjectDirectory(*project)) {
            reason.Assign("the project directory name is invalid.");
            return false;
        }
        if (project->GetRecordID() == -1) {
            int16_t highest = 0;
            bool taken = false;
            ForEachLiveRow(m_NBDatabaseTblMgr, [&] {
                const int16_t order = m_NBDatabaseTblMgr.GetListOrder();
                taken = taken || order == project->m_nListOrder;
                highest = std::max(highest, order);
                return true;
            });
            if (taken || project->m_nListOrder < 1) {
                project->m_nListOrder = static_cast<int16_t>(highest + 1);
            }
            if (project->m_strProjectVersion.IsEmpty()) {
                project->m_strProjectVersion.Assign(kServerDatabaseVersion);
            }
            if (project->m_strProjectUUID.IsEmpty() &&
                !MakeNewProjectUUID(project->m_strProjectUUID)) {
                reason.Assign("a project UUID could not be made.");
                return false;
            }
        }
        int32_t errorNumber = 0;
        if (!m_NBDatabaseTblMgr.WriteRecordToDatabase(project, storedId, 0)) {
            reason = TakeLastError(m_NBDatabaseTblMgr, errorNumber);
            return false;
        }
        return true;
    });
    return ok ? storedId : -1;
}

bool CHalvornServerDB::SwapDbProjectOrder(int32_t firstId, int32_t secondId) {
    auto frame =
        RecordsWriteFrame<SWriteFrame>("Unable to swap order of database project records because ");
    frame.afterCommit = [&] {
        if (!m_pDbList) {
            return;
        }
        CNBMutexMgr listLock(&m_pDbList->GetListMutex());
        if (!listLock.GetLock(ListLockTimeoutMs())) {
            LogServerDbMessage(kLogError, frame.action, "list mutex could not be locked.");
            return;
        }
        m_pDbList->SwapItems(firstId, secondId);
    };
    return RunWrite(frame, [&](CNBString& reason) {
        int32_t errorNumber = 0;
        auto seek = [&](int32_t id) {
            bool found = false;
            if (!m_NBDatabaseTblMgr.SeekByRecordID(id, found)) {
                reason = TakeLastError(m_NBDatabaseTblMgr, errorNumber);
                return false;
            }
            if (!found) {
                reason.Assign("unable to find the record in the project.");
            }
            return found;
        };
        auto setOrder = [&](int32_t id, int32_t order) {
            if (!seek(id)) {
                return false;
            }
            if (!m_NBDatabaseTblMgr.SetListOrder(order)) {
                reason = TakeLastError(m_NBDatabaseTblMgr, errorNumber);
                return false;
            }
            return true;
        };
        if (!seek(firstId)) {
            return false;
        }
        const int16_t firstOrder = m_NBDatabaseTblMgr.GetListOrder();
        if (!seek(secondId)) {
            return false;
        }
        const int16_t secondOrder = m_NBDatabaseTblMgr.GetListOrder();
        // List orders are unique: the first row steps aside while the second
        // takes its order.
        return setOrder(firstId, -1) && setOrder(secondId, firstOrder) &&
               setOrder(firstId, secondOrder);
    });
}

void CHalvornServerDB::SetCompactOnceFlag(int32_t projectId, bool flag) {
    static constexpr char kAction[] = "Failed to update the compact project flag because ";
    RunLocked({.action = kAction,
               .place = "CHalvornServerDB::SetCompactOnceFlag",
               .lockTimeoutMs = kBoundedLockTimeoutMs},
              [&] {
                  bool found = false;
                  if (!m_NBDatabaseTblMgr.SeekByRecordID(projectId, found) || !found) {
                      LogServerDbMessage(kLogError, kAction,
                                         "the project was not found in the server db.");
                      return false;
                  }
                  return m_NBDatabaseTblMgr.SetCompactOnce(flag);
              });
}

// ---- RDBMS connection definitions ------------------------------------------

bool CHalvornServerDB::ReadAllRDBMSConnectionsIntoList(CNBDbRDBMSConnectionList* list) {
    return ReadRecordList<CNBDbRDBMSConnection>(
        "Unable to read the list of RDBMS connections from the server database because ",
        "an unexpected error occurred in CHalvornServerDB::ReadAllRDBMSConnectionsIntoList.",
        m_RDBMSConnectionsTblMgr, list, "creating a RDBMS connection object failed.",
        "reading the RDBMS connection object failed.",
        [](CNBDbRDBMSConnection&) -> const char* { return nullptr; });
}

bool CHalvornServerDB::SaveRDBMSConnectionList(CNBDbRDBMSConnectionList* list) {
    return RunWrite(
        RecordsWriteFrame<SWriteFrame>("Unable to save RDBMS connections because "),
        [&](CNBString& reason) {
            if (list == nullptr) {
                reason.Assign("an invalid object was encountered in the list.");
                return false;
            }
            bool ok = true;
            int32_t errorNumber = 0;
            CNBString message;
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                CNBDbRDBMSConnection* definition = list->GetConnectionAt(i);
                if (definition == nullptr) {
                    reason.Assign("an invalid object was encountered in the list.");
                    return false;
                }
                if (definition->IsDeleted()) {
                    if (!m_RDBMSConnectionsTblMgr.DeleteRecordFromDatabase(
                            definition->GetRecordID())) {
                        reason = TakeLastError(m_RDBMSConnectionsTblMgr, errorNumber);
                        ok = false;
                    }
                    if (!GetDBConnectionPool().RemoveRDBMSConnection(definition->GetRecordID())) {
                        message.Format(definition->m_strDataSource.GetLength() + 128,
                                       "The server failed to remove a deleted connection from the "
                                       "connection pool for the datasource: %s.",
                                       definition->m_strDataSource.GetText());
                        LogServerDbMessage(kLogError, message.GetText(), "");
                        ok = false;
                    }
                    continue;
                }
                int32_t storedId = -1;
                if (!m_RDBMSConnectionsTblMgr.WriteRecordToDatabase(definition, storedId, 0)) {
                    reason = TakeLastError(m_RDBMSConnectionsTblMgr, errorNumber);
                    return false;
                }
                definition->SetRecordID(storedId);
                if (!GetDBConnectionPool().AddRDBMSConnection(*definition)) {
                    message.Format(definition->m_strDataSource.GetLength() + 128,
                                   "The server was unable to create database connection for the "
                                   "datasource: %s.",
                                   definition->m_strDataSource.GetText());
                    LogServerDbMessage(kLogError, message.GetText(), "");
                    ok = false;
                }
            }
            return ok;
        });
}
