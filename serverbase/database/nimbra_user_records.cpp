// The people of a project and what hangs on them: users with their settings,
// spell-check options, list windows and own test configuration; security
// groups, free-standing test configurations and tasks. Deleting a user or a
// group clears every reference the rest of the project holds to it.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/log_hook.h"
#include "common/time/date_time.h"
#include "model/fields/column_attribute.h"
#include "model/rules/filter_rule.h"
#include "model/spelling/lexicon.h"
#include "model/tasks/task.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/id_list_edit.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/nimbra_database.h"

namespace {

constexpr const char* kUserInvalidId = "record ID is invalid.";
constexpr const char* kUserListNotEmpty = "the specified list is not empty.";
// Both table parts end in a blank because LogUserTableError joins the table's own error text
// straight onto them.
constexpr const char* kUserSettingsTable = "because of an error in the user settings table ";
constexpr const char* kUserSpellCheckTable = "because of an error in the spell check table ";

// The list kinds of a user's list windows, in the order they are written.
constexpr int32_t kUserListWindowKinds[] = {
    NBKindCode("dfct"), NBKindCode("cust"), NBKindCode("user"), NBKindCode("ugrp"),
    NBKindCode("scfg"), NBKindCode("dflt"), NBKindCode("rprt"), NBKindCode("task")};

// "First Last", the blank only when both are there.
std::string UserFullName(const CUser& user) {
    std::string name = user.GetFirstName().GetText();
    const std::string last = user.GetLastName().GetText();
    if (!name.empty() && !last.empty()) {
        name += ' ';
    }
    return name + last;
}

// Picks the name shown in the save messages: the login name, else the full name, else a single
// blank. A null user also ends at the blank, so SaveUserRecord can build its prefix before it has
// checked the pointer. Login name "ann" gives "Unable to save user record [ann] because ".
std::string UserSavePrefix(const CUser* user) {
    std::string name = user != nullptr ? user->GetLoginName().GetText() : "";
    if (name.empty() && user != nullptr) {
        name = UserFullName(*user);
    }
    if (name.empty()) {
        // Not name = " ": gcc 12 at -O3 takes that for an overlapping copy
        // (-Wrestrict) and fails the release build.
        name.assign(1, ' ');
    }
    return "Unable to save user record [" + name + "] because ";
}

// The column's id holding userId becomes -1.
template <class Get, class Set>
bool ClearUserReference(int32_t userId, Get&& get, Set&& set) {
    // True means the row may be left behind, not that something was changed; false means the
    // setter failed. With userId 7, a column holding 5 returns true without a write, while one
    // holding 7 is set to -1 and returns the setter's result. That lets callers chain several
    // columns with && and stop at the first failed write.
    return get() != userId || set(-1);
}

// The first part, the given words and the table's last error, which this
// clears.
void LogUserTableError(const CHalvornDatabase& db, const char* firstPart, CTblMgr& table,
                       const char* part = "") {
    CNBString error;
    // The number is fetched before the text, because the error is cleared on the way through here
    // and must not be lost before both parts are in hand.
    const int32_t errorNumber = table.GetLastErrorCode();
    table.GetLastError(error);
    const std::string reason = std::string(part) + error.GetText();
    db.LogDatabaseMessageWithReason(kLogError, firstPart, reason.c_str(), errorNumber);
}

// The user's SPELLCHK row overwritten, or inserted under the user's id.
bool WriteUserSpellCheckRow(CTblMgr& spelling, CUserLexiconInfo* info, int32_t userId) {
    if (info == nullptr) {
        // A null is thrown rather than returned as false: on false the callers log the last error
        // of the spell check table, and that table has not been touched yet.
        throw std::invalid_argument("no spell check options");
    }
    bool found = false;
    // A failed seek and a missing row are different outcomes. The first returns false, the second
    // leads to the insert below.
    if (!spelling.SeekByRecordID(userId, found)) {
        return false;
    }
    if (!found) {
        return spelling.InsertRecordInDatabase(info, userId, 0);
    }
    // The row is looked up by the user's id, so the options must carry that id before they are
    // written over it. The id handed back in written is not needed.
    info->SetRecordID(userId);
    int32_t written = -1;
    return spelling.WriteRecordToDatabase(info, written, 0);
}

// Replaces by deleting the user's attribute and column rows and inserting one attribute record for
// each kind in kUserListWindowKinds; a kind left out of that array would be deleted and not
// written back. It opens no transaction and logs nothing itself, so a failure after the deletes
// leaves a half-done state that the caller has to undo. Null settings are refused before the first
// delete.
bool ReplaceUserListWindows(CHalvornDatabase& db, int32_t userId, CUserDisplaySettings* settings) {
    if (settings == nullptr || !db.DeleteUserListWindowAttributes(userId) ||
        !db.DeleteUserListWindowColumns(userId)) {
        return false;
    }
    for (const int32_t kind : kUserListWindowKinds) {
        if (!db.InsertListWindowAttributeRecord(settings->GetListWindowAttribute(kind), userId,
                                                kind)) {
            return false;
        }
    }
    return true;
}

// What a reader logs and how it reserves.
struct SUserTableRead {
    // Opens each message the reader logs; creating and reading below are the reasons that can
    // follow it.
    const char* firstPart;
    const char* creating;
    const char* reading;
    int32_t minimum;  // -1: nothing reserved
    // When set, a record the list refuses still makes the read fail, but without a message.
    // Failures to create or read a record are logged either way.
    bool silentAppendFailure = false;
};

// Reads every live row that takes into the empty list, then orders it by
// record id; added sees each record appended.
template <class Record, class List, class Takes, class Added>
bool ReadUserTableIntoList(CHalvornDatabase& db, const SUserTableRead& read, CTblMgr& table,
                           List* list, Takes&& takes, Added&& added) {
    // The list has to start empty because the sort at the end orders the whole list, and records
    // that were already there would be mixed with the ones read. The null test comes first so that
    // GetCount is not reached without a list.
    if (list == nullptr || list->GetCount() != 0) {
        db.LogDatabaseMessageWithReason(kLogError, read.firstPart, kUserListNotEmpty);
        return false;
    }
    // A minimum of 0 still makes the reservation call; a negative one skips it.
    if (read.minimum >= 0) {
        db.ReserveListCapacity(&table, list, read.minimum, 10);
    }
    // Doubles as the failure flag. Null means no step of a row failed, an empty string means a
    // failure that is not to be logged, and other text is a failure with its reason.
    const char* reason = nullptr;
    ForEachLiveRow(table, [&] {
        // Within the walk, true moves on to the next row and false ends it, so a row that is not
        // wanted is skipped by returning true.
        if (!takes()) {
            return true;
        }
        // The record belongs to this pointer until the list has accepted it, so the early returns
        // below free it.
        std::unique_ptr<Record> record(static_cast<Record*>(list->CreateItem()));
        if (!record) {
            reason = read.creating;
            return false;
        }
        if (!table.ReadCurrentRecord(record.get())) {
            reason = read.reading;
            return false;
        }
        Record* kept = record.get();
        if (list->AddItem(kept) == 0) {
            // AddItem reports failure with 0. The empty reason still makes the function return
            // false further down, but suppresses the message.
            reason = read.silentAppendFailure ? "" : read.reading;
            return false;
        }
        // From here the list holds the record. Releasing before AddItem succeeded would leak a
        // refused record; not releasing at all would delete one the list still points to.
        record.release();
        // Runs in the order of the walk, before the sort below, so whatever the callback collects
        // is not in record id order.
        added(*kept);
        return true;
    });
    // The sort also runs after a failed row. The records read up to then stay in the list, ordered
    // by id, although the caller gets false.
    list->SetPrimarySortField(kSortByRecordId);
    list->SetSecondarySortField(kSortByRecordId);
    list->SetPrimarySortDirection(kSortAscending);
    list->Sort();
    if (reason != nullptr) {
        if (*reason != '\0') {
            db.LogDatabaseMessageWithReason(kLogError, read.firstPart, reason);
        }
        return false;
    }
    return true;
}

template <class Record, class List>
bool ReadUserTableIntoList(CHalvornDatabase& db, const SUserTableRead& read, CTblMgr& table,
                           List* list) {
    // The short form takes each live row and does nothing after an append.
    return ReadUserTableIntoList<Record>(
        db, read, table, list, [] { return true; }, [](Record&) {});
}

// The user's WININFO rows, then its COLINFO rows by ColOrder; a list window
// without stored columns keeps its defaults.
bool ReadUserListWindows(CListWinAttributeTblMgr& windows, CListWinColAttributeTblMgr& columns,
                         CUser& user) {
    const int32_t userId = user.GetRecordID();
    CUserDisplaySettings& settings = user.GetDisplaySettings();
    bool found = false;
    bool ok = windows.SeekByParentID(userId, found);
    while (ok && found) {
        // The rows are read one after another into the same settings object, and the seek moves on
        // only after the current row was read.
        ok = windows.ReadCurrentRecord(&settings) && windows.SeekToNextByParentID(userId, found);
    }
    struct SColumn {
        int16_t order;
        int32_t listId;
        std::unique_ptr<CColumnAttribute> column;
    };
    // Columns are collected first and applied later, for two reasons: they have to be sorted by
    // their stored order, and a read that fails halfway must not have emptied a default list
    // already.
    std::vector<SColumn> read;
    ok = ok && columns.SeekByParentID(userId, found);
    while (ok && found) {
        // The order is taken from the current row, so it must be fetched before the seek below
        // moves to the next one.
        SColumn entry{columns.GetOrder(), 0, std::make_unique<CColumnAttribute>()};
        ok = columns.ReadCurrentUserSettingRecord(entry.column.get(), &entry.listId) &&
             columns.SeekToNextByParentID(userId, found);
        read.push_back(std::move(entry));
    }
    // An entry whose read failed may be in the vector by now; returning here discards it with the
    // others and leaves the default columns as they were.
    if (!ok) {
        return false;
    }
    // Orders compare as unsigned 16-bit values, so a stored -1 counts as 65535 and sorts last: 2,
    // -1, 0 becomes 0, 2, -1. The sort must be stable because of two columns with the same order
    // the one read first has to stay first. Columns of different lists are sorted together, which
    // does no harm since each goes to its own list below.
    std::stable_sort(read.begin(), read.end(), [](const SColumn& a, const SColumn& b) {
        return static_cast<uint16_t>(a.order) < static_cast<uint16_t>(b.order);
    });
    // The stored columns replace the defaults the new user was made with; a
    // column stored twice (as saves of doubled lists left it) keeps its first
    // entry, and the next save of the user's list windows writes it so.
    std::unordered_set<int32_t> replaced;
    for (SColumn& entry : read) {
        CColumnAttributeList* list = settings.GetColumnAttributeList(entry.listId);
        // A list id the settings do not know is skipped; its column is freed with the vector.
        if (list == nullptr) {
            continue;
        }
        // The insert succeeds just for the first column of a list, so the defaults are emptied
        // once. For entries of lists A, B, A the third finds A already marked and is added after
        // the first instead of wiping it.
        if (replaced.insert(entry.listId).second) {
            list->EmptyListAndDeleteContents();
        }
        // A repeated column is dropped. Since the entries are sorted, the one that stays is the
        // one with the lowest order.
        if (!list->ContainsColumn(entry.column->GetColumnId())) {
            list->Append(std::move(entry.column));
        }
    }
    return true;
}

// A missing row counts as gone: the reader accepts such a user, and
// refusing here would keep it for good.
bool DeleteUserSettingsRow(const CHalvornDatabase& db, CTblMgr& settings, int32_t userId) {
    bool found = false;
    // A seek that fails stops the deletion of the user, unlike a row that is merely missing.
    if (!settings.SeekByRecordID(userId, found)) {
        return false;
    }
    if (!found) {
        db.LogDatabaseMessageWithReason(kLogWarning,
                                        "Unable to delete the user settings record because ",
                                        "the record is not in the project.");
        return true;
    }
    return settings.DeleteCurrentRecordFromDatabase(userId);
}

// Walks issues, reports, log and events in turn, each walk starting only if the one before it
// succeeded. The rows themselves stay; the columns naming the user are set to -1 and the user's id
// is taken out of the assigned list of the events.
bool ClearUserFromIssues(CDefectTblMgr& issues, CReportedByTblMgr& reports, CDefectLogTblMgr& log,
                         CDefectEventTblMgr& events, int32_t userId) {
    const bool issuesDone = ForEachLiveRow(issues, [&] {
        return ClearUserReference(
                   userId, [&] { return issues.GetEnteredByID(); },
                   [&](int32_t v) { return issues.SetEnteredByID(v); }) &&
               ClearUserReference(
                   userId, [&] { return issues.GetCreatedByUserID(); },
                   [&](int32_t v) { return issues.SetCreatedByUserID(v); }) &&
               ClearUserReference(
                   userId, [&] { return issues.GetModifiedByUserID(); },
                   [&](int32_t v) { return issues.SetModifiedByUserID(v); });
    });
    const bool reportsDone = issuesDone && ForEachLiveRow(reports, [&] {
                                 return ClearUserReference(
                                     userId, [&] { return reports.GetFoundByID(); },
                                     [&](int32_t v) { return reports.SetFoundByID(v); });
                             });
    const bool logDone = reportsDone && ForEachLiveRow(log, [&] {
                             return ClearUserReference(
                                 userId, [&] { return log.GetUserID(); },
                                 [&](int32_t v) { return log.SetUserID(v); });
                         });
    return logDone && ForEachLiveRow(events, [&] {
               if (!ClearUserReference(
                       userId, [&] { return events.GetEnteredByUserID(); },
                       [&](int32_t v) { return events.SetEnteredByUserID(v); }) ||
                   !ClearUserReference(
                       userId, [&] { return events.GetOverrideWorkflowUserID(); },
                       [&](int32_t v) { return events.SetOverrideWorkflowUserID(v); })) {
                   return false;
               }
               CNBString assigned;
               CNBString edited;
               // A false from EditIdList means there is nothing to write, and the row counts as
               // done. Only an edited list is stored, so events that never named the user cause no
               // write. The ids here are separated by blanks, in contrast to the commas of the
               // email templates' groups.
               return !EditIdList(events.GetStrAssignedUsers(assigned), userId, ' ', nullptr,
                                  edited) ||
                      events.SetStrAssignedUsers(edited.GetText());
           });
}

// The user's notification rules go with their actions.
bool DeleteUserRules(CNotifyRulesTblMgr& rules, CRuleActionsTblMgr& actions, int32_t userId) {
    // An action names its rule, not the rule's owner. The ids are therefore remembered while the
    // rules are deleted; afterwards nothing would tell which actions belonged to this user.
    std::unordered_set<int32_t> deleted;
    const bool ok = ForEachLiveRow(rules, [&] {
        if (rules.GetOwnerID() != userId) {
            return true;
        }
        // Read before the delete, while the walk still stands on the row.
        const int32_t ruleId = rules.GetRecordID();
        deleted.insert(ruleId);
        return rules.DeleteCurrentRecordFromDatabase(ruleId);
    });
    return ok && ForEachLiveRow(actions, [&] {
               // The owner table has to be checked along with the id, as rules of another kind may
               // use the same numbers. If notification rule 12 was deleted, an action for rule 12
               // under another owner kind must survive.
               return actions.GetOwnerTableID() != kRuleOwnerNotify ||
                      deleted.count(actions.GetOwnerRuleID()) == 0 ||
                      actions.DeleteCurrentRecordFromDatabase(actions.GetRecordID());
           });
}

// A user's own configuration stays while another user still names it.
bool DeleteUserTestConfig(CUserTblMgr& users, CTestConfigTblMgr& configs, int32_t configId) {
    // -1 stands for no configuration; DeleteUserRecord also passes it when it could not find the
    // user's row.
    if (configId == -1) {
        return true;
    }
    bool shared = false;
    // Stops at the first user who names the configuration. This relies on the deleted user's own
    // row being gone already, or that row would count as the other user. If the walk does not run
    // to its end, the configuration is kept and the deletion of the user still goes on.
    if (!ForEachLiveRow(users,
                        [&] {
                            shared = users.GetTestConfigID() == configId;
                            return !shared;
                        }) ||
        shared) {
        return true;
    }
    bool found = false;
    if (!configs.SeekByRecordID(configId, found)) {
        return false;
    }
    // Only a configuration of the user type goes with its user. A free-standing one that the user
    // happened to name stays in the project.
    if (!found || configs.GetConfigType() != kConfigTypeUser) {
        return true;
    }
    return configs.DeleteCurrentRecordFromDatabase(configId);
}

// The shared save of groups, test configurations and tasks. The table hands the row's id back
// through recordId, which is then put into the record, so a new record knows its row from then on.
// The flags are reset only after a successful write; after a failure the record still counts as
// modified.
bool SaveOwnRow(const CHalvornDatabase& db, CTblMgr& table, CItemWithDBRecordId* record,
                int32_t context, const char* firstPart, int32_t& recordId) {
    if (record == nullptr || !table.WriteRecordToDatabase(record, recordId, context)) {
        LogUserTableError(db, firstPart, table);
        return false;
    }
    record->SetRecordID(recordId);
    record->SetModified(false);
    record->SetDeleted(false);
    return true;
}

// The shared delete of a single row by id. It removes that row and nothing else, so callers such
// as DeleteUserGroupRecord clear references themselves. An id of -1 is logged and refused before
// the table is asked.
bool DeleteOwnRow(const CHalvornDatabase& db, CTblMgr& table, int32_t recordId,
                  const char* firstPart) {
    if (recordId == -1) {
        db.LogDatabaseMessageWithReason(kLogError, firstPart, kUserInvalidId);
        return false;
    }
    if (!table.DeleteRecordFromDatabase(recordId)) {
        LogUserTableError(db, firstPart, table);
        return false;
    }
    return true;
}

}  // namespace

// ---- Users ----

int32_t CNimbraDatabase::SaveUserRecord(CUser* user, bool saveListWindowSettings) {
    // The prefix is kept in this scope because first points into its text and is used by the
    // lambdas below; a temporary would leave that pointer dangling.
    const std::string prefix = UserSavePrefix(user);
    const char* first = prefix.c_str();
    int32_t result = -1;
    // Logs and returns false, so that a failing step can leave with a single return statement.
    auto tableFailure = [&](CTblMgr& table, const char* part) {
        LogUserTableError(*this, first, table, part);
        return false;
    };
    const bool ok = RunRecordOperation(first, "CNimbraDatabase::SaveUserRecord", true, [&] {
        // A null user and a user without a configuration object take the same exit with the same
        // message.
        CSystem* system = user != nullptr ? user->GetSystem() : nullptr;
        if (system == nullptr) {
            LogDatabaseMessageWithReason(kLogError, first,
                                         "user record has no test configuration object.");
            return false;
        }
        // Decided once, before ids are assigned further down, since the later steps depend on what
        // the user was when the save began.
        const bool isNew = user->IsNew();
        if (isNew) {
            // Drops an id the configuration may have brought along, for example from a copied
            // user, so that a new user does not write over a configuration that already exists.
            system->SetRecordID(-1);
        }
        int32_t configId = -1;
        if (!m_TestConfigTblMgr.WriteRecordToDatabase(system, configId, kConfigTypeUser)) {
            LogUserTableError(*this, "Unable to save test configuration for user record because ",
                              m_TestConfigTblMgr);
            return false;
        }
        // The configuration is written before the user because the user's row names it by id. That
        // id must be in the object by the time the user is written.
        system->SetRecordID(configId);
        CUserDisplaySettings& settings = user->GetDisplaySettings();
        CUserLexiconInfo& lexicon = user->GetLexiconInfo();
        int32_t userId = user->GetRecordID();
        // A new user has no id until its own row is written. The settings, list windows and spell
        // check rows are stored under that id, so they can only follow.
        if (isNew) {
            settings.SetRecordID(-1);
            lexicon.SetRecordID(-1);
            if (!m_UserTblMgr.WriteRecordToDatabase(user, userId, 0)) {
                return tableFailure(m_UserTblMgr, "");
            }
            if (!m_UserSettingsTblMgr.InsertRecordInDatabase(&settings, userId, 0)) {
                return tableFailure(m_UserSettingsTblMgr, kUserSettingsTable);
            }
            // The list windows of a new user are written regardless of saveListWindowSettings, as
            // there are no earlier rows that could be kept.
            if (!ReplaceUserListWindows(*this, userId, &settings)) {
                return false;
            }
            if (!m_SpellChkTblMgr.InsertRecordInDatabase(&lexicon, userId, 0)) {
                return tableFailure(m_SpellChkTblMgr, kUserSpellCheckTable);
            }
            user->SetRecordID(userId);
            settings.SetRecordID(userId);
            lexicon.SetRecordID(userId);
            // The rules take their owner from this id, so it has to be set before they are saved.
            user->GetNotifyRules().SetOwnerId(userId);
            if (!SaveNotifyRulesManager(&user->GetNotifyRules())) {
                return false;
            }
        } else {
            if (!m_UserTblMgr.WriteRecordToDatabase(user, userId, 0)) {
                return tableFailure(m_UserTblMgr, "");
            }
            user->GetNotifyRules().SetOwnerId(userId);
            if (!SaveNotifyRulesManager(&user->GetNotifyRules())) {
                return false;
            }
            // With a conversion mode other than 0, the stored settings and list windows of an
            // existing user are left as they are. The user's row, rules and spell check options
            // are still saved.
            if (m_nConversionMode == 0) {
                settings.SetRecordID(userId);
                int32_t written = -1;
                if (!m_UserSettingsTblMgr.WriteRecordToDatabase(&settings, written, 0)) {
                    return tableFailure(m_UserSettingsTblMgr, kUserSettingsTable);
                }
                if (saveListWindowSettings && !ReplaceUserListWindows(*this, userId, &settings)) {
                    return false;
                }
            }
            // An existing user's spell check row is written only when the options changed.
            // WriteUserSpellCheckRow inserts the row if the user had none.
            if (user->IsLexiconChanged()) {
                const bool written = WriteUserSpellCheckRow(m_SpellChkTblMgr, &lexicon, userId);
                user->SetLexiconChanged(false);
                if (!written) {
                    return tableFailure(m_SpellChkTblMgr, kUserSpellCheckTable);
                }
            }
        }
        result = userId;
        return true;
    });
    // Covers the steps above as well as a failure of the operation around them. The user keeps its
    // modified flag then, and a null user never gets past this point.
    if (!ok) {
        return -1;
    }
    user->SetModified(false);
    user->SetDeleted(false);
    return result;
}

// Changes a single column of the stored row without needing a user object. The seek puts the table
// on the user's row, and the setter then works on that current row.
bool CNimbraDatabase::SetUserLastLogoutDate(int32_t userId, const CHVDateTime& when) {
    constexpr const char* kFirst = "Unable to save last logout value because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SetUserLastLogoutDate", true, [&] {
        bool found = false;
        if (!m_UserTblMgr.SeekByRecordID(userId, found)) {
            LogDatabaseMessageWithReason(kLogError, kFirst,
                                         "of an error seeking for the record ID.");
            return false;
        }
        // Having no such user is reported apart from a seek that failed; writing on would hit
        // whatever row the table stands on.
        if (!found) {
            LogDatabaseMessageWithReason(kLogError, kFirst,
                                         "we are unable to find the record in the project");
            return false;
        }
        return m_UserTblMgr.SetLastLogoutDateTime(when);
    });
}

// Saves the settings row alone. List windows go through SaveUserListWindowSettings, and the
// settings must already carry their user's id.
bool CNimbraDatabase::SaveUserSettingRecord(CUserDisplaySettings* settings) {
    constexpr const char* kFirst = "Unable to save user settings record because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveUserSettingRecord", true, [&] {
        if (settings == nullptr) {
            throw std::invalid_argument("no user settings");
        }
        if (settings->IsNew()) {
            LogDatabaseMessageWithReason(kLogError, kFirst,
                                         "cannot save user settings without a user ID.");
            return false;
        }
        int32_t written = -1;
        if (!m_UserSettingsTblMgr.WriteRecordToDatabase(settings, written, 0)) {
            LogUserTableError(*this, kFirst, m_UserSettingsTblMgr);
            return false;
        }
        return true;
    });
}

bool CNimbraDatabase::SaveUserListWindowSettings(CUserDisplaySettings* settings, int32_t userId) {
    constexpr const char* kFirst = "Unable to save user list window settings because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveUserListWindowSettings", true, [&] {
        if (settings == nullptr) {
            throw std::invalid_argument("no user settings");
        }
        // Without this check the rows would be stored under -1, an id that belongs to no user.
        if (userId == -1) {
            LogDatabaseMessageWithReason(kLogError, kFirst,
                                         "cannot save user settings without a user ID.");
            return false;
        }
        return ReplaceUserListWindows(*this, userId, settings);
    });
}

bool CNimbraDatabase::WriteUserSpellChkOptions(CUserLexiconInfo* info, int32_t userId) {
    constexpr const char* kFirst =
        "Unable to save user spell check options to the project because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::WriteUserSpellChkOptions", true, [&] {
        // Null options do not reach the message below, because the helper throws for them instead
        // of returning false.
        if (!WriteUserSpellCheckRow(m_SpellChkTblMgr, info, userId)) {
            LogUserTableError(*this, kFirst, m_SpellChkTblMgr);
            return false;
        }
        return true;
    });
}

// Works in two passes: the users' own rows are first read into the list and sorted, then each user
// is completed from the other tables by its id. Only the first pass can make the read fail;
// trouble in the second ends in warnings.
bool CNimbraDatabase::ReadAllUsersIntoUserList(CUserList* list, CNBDropdownData* dropdown) {
    const SUserTableRead read{"Unable to read the list of users from the project because ",
                              "creating a user object failed.", "reading the user object failed",
                              50};
    // A failing step of a user's completion is a warning: the user stays in
    // the list and the next user is completed.
    auto complete = [&](CUser& user) {
        const int32_t userId = user.GetRecordID();
        const std::string name = UserFullName(user);
        auto warn = [&](const std::string& text) { LogDatabaseMessage(kLogWarning, text.c_str()); };
        CUserDisplaySettings& settings = user.GetDisplaySettings();
        bool found = false;
        // Here a missing settings row counts as a failure, so the user is left with its defaults
        // and the spell check options, rules and configuration are not read either.
        bool ok = m_UserSettingsTblMgr.SeekByRecordID(userId, found) && found;
        if (ok) {
            for (const int32_t kind : kUserListWindowKinds) {
                // The default events are removed before the row is read, so that none of them
                // remain among the stored ones. A kind without an event list is passed over.
                if (CAdvDynamicArray* events = settings.GetEventList(kind)) {
                    events->RemoveAllItems();
                }
            }
            ok = m_UserSettingsTblMgr.ReadCurrentRecord(&settings) &&
                 ReadUserListWindows(m_ListWinAttributeTblMgr, m_ListWinColAttributeTblMgr, user);
        }
        if (!ok) {
            warn("No user settings record for user " + name);
            return;
        }
        // A user without a spell check row is accepted and keeps the default options. Only a
        // failed seek or a failed read ends the completion.
        if (!m_SpellChkTblMgr.SeekByRecordID(userId, found) ||
            (found && !m_SpellChkTblMgr.ReadCurrentRecord(&user.GetLexiconInfo()))) {
            warn("There is spell check options record for user" + name);
            return;
        }
        // Unlike the steps before it, a failure here does not end the completion; the
        // configuration is still read.
        if (!ReadNotifyRulesManagerFor(&user.GetNotifyRules(), userId)) {
            warn("Unable to retrieve notification rules for user: " + name);
        }
        CSystem* system = user.GetSystem();
        // The system already carries the id of its row from reading the user. If that row is
        // missing or is not of the user type, the object is left as it is, without a warning.
        if (system != nullptr && m_TestConfigTblMgr.SeekByRecordID(system->GetRecordID(), found) &&
            found && m_TestConfigTblMgr.GetConfigType() == kConfigTypeUser) {
            m_TestConfigTblMgr.ReadCurrentRecord(system);
        }
    };
    return RunRecordOperation(
        read.firstPart, "CNimbraDatabase::ReadAllUsersIntoUserList", false, [&] {
            if (!ReadUserTableIntoList<CUser>(
                    *this, read, m_UserTblMgr, list, [] { return true; },
                    [&](CUser& user) {
                        // The dropdown is optional and receives global users only, in the order of
                        // the table rather than by record id.
                        if (dropdown != nullptr && user.IsGlobal()) {
                            dropdown->AppendItemString(user.GetRecordID(), &user.GetLoginName());
                        }
                    })) {
                return false;
            }
            // List positions start at 1, so the count itself is the last valid index.
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                if (CUser* user = list->GetUserAt(i)) {
                    complete(*user);
                }
            }
            return true;
        });
}

bool CNimbraDatabase::DeleteUserRecord(int32_t userId) {
    constexpr const char* kFirst = "Unable to delete user record because ";
    // The third argument is false for an id of -1, the case in which the steps below write
    // nothing.
    return RunRecordOperation(kFirst, "CNimbraDatabase::DeleteUserRecord", userId != -1, [&] {
        if (userId == -1) {
            LogDatabaseMessageWithReason(kLogError, kFirst, kUserInvalidId);
            return false;
        }
        // The configuration's id stands in the user's row and has to be fetched before that row is
        // deleted. If the row is not found it stays -1, which DeleteUserTestConfig takes as
        // nothing to do.
        bool found = false;
        int32_t configId = -1;
        if (m_UserTblMgr.SeekByRecordID(userId, found) && found) {
            configId = m_UserTblMgr.GetTestConfigID();
        }
        // The user's row goes first and the rows stored under its id follow. The first step that
        // fails ends the chain and makes the whole deletion return false.
        if (!m_UserTblMgr.DeleteRecordFromDatabase(userId) ||
            !DeleteUserSettingsRow(*this, m_UserSettingsTblMgr, userId) ||
            !DeleteUserSpellCheckRecord(userId) || !DeleteUserListWindowAttributes(userId) ||
            !DeleteUserListWindowColumns(userId) || !DeleteUserFilters(userId)) {
            return false;
        }
        // Detail, distribution, list and trend reports, in that order.
        for (int32_t kind = 1; kind <= 4; ++kind) {
            if (!DeleteUserReports(userId, GetReportTblMgr(kind))) {
                return false;
            }
        }
        if (!ClearUserFromIssues(m_DefectTblMgr, m_ReportedByTblMgr, m_DefectLogTblMgr,
                                 m_DefectEventTblMgr, userId)) {
            return false;
        }
        // Tasks assigned to the user are deleted with it, whereas issues are kept and merely lose
        // the reference.
        const bool tasks = ForEachLiveRow(m_TaskTblMgr, [&] {
            return m_TaskTblMgr.GetAssignedToUserID() != userId ||
                   m_TaskTblMgr.DeleteCurrentRecordFromDatabase(m_TaskTblMgr.GetRecordID());
        });
        // The user's own rules and their actions go before the user is taken out of the actions
        // that remain. The configuration comes last, when the user's row no longer counts among
        // those naming it.
        return tasks && DeleteUserRules(m_NotifyRulesTblMgr, m_RuleActionsTblMgr, userId) &&
               RemoveUserFromRuleActions(userId, kFirst) &&
               DeleteUserTestConfig(m_UserTblMgr, m_TestConfigTblMgr, configId);
    });
}

// ---- Security groups ----

int32_t CNimbraDatabase::SaveUserGroupRecord(CUserGroup* group) {
    constexpr const char* kFirst = "Unable to save security group record because ";
    int32_t groupId = -1;
    const bool ok = RunRecordOperation(kFirst, "CNimbraDatabase::SaveUserGroupRecord", true, [&] {
        // The group is written first because a new group gets its id here, and the members are
        // compared with that id below. A null group is refused in this call, so it can be used
        // afterwards.
        if (!SaveOwnRow(*this, m_UserGroupTblMgr, group, 0, kFirst, groupId)) {
            return false;
        }
        // Looked up once per user: a sorted copy makes each a binary search.
        const CAdvDynamicArray& memberIds = group->GetMemberIds();
        std::vector<int32_t> members;
        members.reserve(memberIds.GetCount());
        for (ArrayIndexT i = 1; i <= memberIds.GetCount(); ++i) {
            members.push_back(memberIds.GetValue(i));
        }
        // The binary search requires this order. An id listed twice does no harm.
        std::sort(members.begin(), members.end());
        return ForEachLiveRow(m_UserTblMgr, [&] {
            const bool member =
                std::binary_search(members.begin(), members.end(), m_UserTblMgr.GetRecordID());
            const int32_t current = m_UserTblMgr.GetUserGroupRecordID();
            // A user holds one group id, so joining this group takes the user out of another. For
            // group 4 with members 2 and 9, user 2 in group 1 is set to 4, user 5 in group 4 is
            // set to 0, and user 9 already in 4 is not written.
            if (member && current != groupId) {
                return m_UserTblMgr.SetUserGroupRecordID(groupId);
            }
            if (!member && current == groupId) {
                // A user without a group holds 0, not the -1 used for cleared user references.
                return m_UserTblMgr.SetUserGroupRecordID(0);
            }
            return true;
        });
    });
    return ok ? groupId : -1;
}

bool CNimbraDatabase::DeleteUserGroupRecord(int32_t groupId) {
    constexpr const char* kFirst = "Unable to delete security group record because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::DeleteUserGroupRecord", groupId != -1, [&] {
        if (!DeleteOwnRow(*this, m_UserGroupTblMgr, groupId, kFirst)) {
            return false;
        }
        // Starts only after the group's row is gone. Its users stay in the project and fall back
        // to group 0.
        const bool users = ForEachLiveRow(m_UserTblMgr, [&] {
            return m_UserTblMgr.GetUserGroupRecordID() != groupId ||
                   m_UserTblMgr.SetUserGroupRecordID(0);
        });
        // Every occurrence: one left behind would name a later group.
        return users && ForEachLiveRow(m_EmailTemplateTblMgr, [&] {
                   CNBString groups;
                   CNBString edited;
                   // Templates without the group are not written. The ids are separated by commas,
                   // and "-1" is passed along as well, where the events' user list passes null.
                   return !EditIdList(m_EmailTemplateTblMgr.GetStrUserGroupsField(groups), groupId,
                                      ',', "-1", edited) ||
                          m_EmailTemplateTblMgr.SetStrUserGroups(edited.GetText());
               });
    });
}

bool CNimbraDatabase::ReadAllUserGroupsIntoUserGroupList(CUserGroupList* list) {
    const SUserTableRead read{
        "Unable to read the list of security groups from the project because ",
        "creating a security group object failed.", "reading the security group object failed", 2};
    return RunRecordOperation(
        read.firstPart, "CNimbraDatabase::ReadAllUserGroupsIntoUserGroupList", false,
        [&] { return ReadUserTableIntoList<CUserGroup>(*this, read, m_UserGroupTblMgr, list); });
}

// ---- Test configurations and tasks ----

int32_t CNimbraDatabase::SaveTestConfigRecord(CSystem* system) {
    constexpr const char* kFirst = "Unable to save test configuration record because ";
    int32_t recordId = -1;
    const bool ok = RunRecordOperation(kFirst, "CNimbraDatabase::SaveTestConfigRecord", true, [&] {
        // The type passed as context marks the row as free-standing. ReadAllSystemsIntoSystemList
        // leaves out rows of the user type, so one saved under that type would not come back in
        // its list.
        return SaveOwnRow(*this, m_TestConfigTblMgr, system, kConfigTypeTest, kFirst, recordId);
    });
    return ok ? recordId : -1;
}

bool CNimbraDatabase::ReadAllSystemsIntoSystemList(CSystemList* list) {
    const SUserTableRead read{"Unable to read the list of systems from the project because ",
                              "creating a system object failed.",
                              "reading the system object failed", -1};
    return RunRecordOperation(
        read.firstPart, "CNimbraDatabase::ReadAllSystemsIntoSystemList", false, [&] {
            // Users' own configurations are read with their users.
            return ReadUserTableIntoList<CSystem>(
                *this, read, m_TestConfigTblMgr, list,
                [&] { return m_TestConfigTblMgr.GetConfigType() != kConfigTypeUser; },
                [](CSystem&) {});
        });
}

bool CNimbraDatabase::DeleteTestConfigRecord(int32_t recordId) {
    constexpr const char* kFirst = "Unable to delete test configuration record because ";
    return RunRecordOperation(
        kFirst, "CNimbraDatabase::DeleteTestConfigRecord", recordId != -1,
        [&] { return DeleteOwnRow(*this, m_TestConfigTblMgr, recordId, kFirst); });
}

int32_t CNimbraDatabase::SaveTaskRecord(CTask* task) {
    constexpr const char* kFirst = "Unable to save task record because ";
    int32_t recordId = -1;
    const bool ok = RunRecordOperation(kFirst, "CNimbraDatabase::SaveTaskRecord", true, [&] {
        // The id reaches the caller twice: as the return value and inside the task, where
        // SaveOwnRow puts it.
        return SaveOwnRow(*this, m_TaskTblMgr, task, 0, kFirst, recordId);
    });
    return ok ? recordId : -1;
}

bool CNimbraDatabase::ReadAllTasksIntoTaskList(CTaskList* list) {
    SUserTableRead read{"Unable to read the list of tasks from the project because ",
                        "creating a task object failed.", "reading the task object failed", 0};
    // A task the list refuses ends the read with false but without a message, unlike in the other
    // lists read here.
    read.silentAppendFailure = true;
    return RunRecordOperation(
        read.firstPart, "CNimbraDatabase::ReadAllTasksIntoTaskList", false,
        [&] { return ReadUserTableIntoList<CTask>(*this, read, m_TaskTblMgr, list); });
}

bool CNimbraDatabase::DeleteTaskRecord(int32_t recordId) {
    constexpr const char* kFirst = "Unable to delete task record because ";
    // An id of -1 still enters the operation, so that DeleteOwnRow can log it as invalid.
    return RunRecordOperation(kFirst, "CNimbraDatabase::DeleteTaskRecord", recordId != -1,
                              [&] { return DeleteOwnRow(*this, m_TaskTblMgr, recordId, kFirst); });
}
