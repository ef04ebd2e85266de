// The issue-project cache's answers to its base's virtual operations that
// work on the cached lists. None takes a cache lock: the callers hold the
// lock that fits (a read lock to look, the write lock to change).

#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_item_name.h"
#include "model/items/change_notification.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "model/rules/notify_rule.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"

namespace {

// Looks up and changes the ids of values, templates and names that cached records hold. The value
// operations share one constant table, which leads from a table's code to its list, its issue
// field, its accessors and its reader. When a value is replaced, the cached issues are changed in
// place, each changed record is added to the caller's notification list, and the replacement is
// remembered. ApplyValueReplacements later uses that memory to bring a single issue up to date.
constexpr int32_t kFirstCachedDisplayNameId = 26001;
constexpr int32_t kLastCachedDisplayNameId = 26029;

// A value table: the code it is asked for by, its list, the issue field
// that holds its ids (255 none), the issue's column (none for 'rpro', held
// per reported-by record, and 'vrsn') and the database's reader.
struct CNBValueTable {
    int32_t code;
    CNimbraDbCache::DropdownTable table;
    int32_t field;
    // Both accessors are null for 'rpro' and 'vrsn', so get has to be tested before either of them
    // is called.
    int32_t (CDefect::*get)() const;
    void (CDefect::*set)(int32_t);
    bool (CHalvornDatabase::*read)(CFieldItemNameList*);
};

// The search returns the first match, so each code may appear only once. Note that 'usta' goes
// with the disposition accessors and reader but with the list called status.
constexpr CNBValueTable kValueTables[] = {
    {NBKindCode("type"), CNimbraDbCache::kDropdownType, 4, &CDefect::GetTypeID, &CDefect::SetTypeID,
     &CHalvornDatabase::ReadTypeItemsIntoList},
    {NBKindCode("prio"), CNimbraDbCache::kDropdownPriority, 5, &CDefect::GetPriorityID,
     &CDefect::SetPriorityID, &CHalvornDatabase::ReadPriorityItemsIntoList},
    {NBKindCode("sevr"), CNimbraDbCache::kDropdownSeverity, 33, &CDefect::GetSeverityID,
     &CDefect::SetSeverityID, &CHalvornDatabase::ReadSeverityItemsIntoList},
    {NBKindCode("prod"), CNimbraDbCache::kDropdownProduct, 3, &CDefect::GetProductID,
     &CDefect::SetProductID, &CHalvornDatabase::ReadProductItemsIntoList},
    {NBKindCode("usta"), CNimbraDbCache::kDropdownStatus, 43, &CDefect::GetDispositionID,
     &CDefect::SetDispositionID, &CHalvornDatabase::ReadDispositionItemsIntoList},
    {NBKindCode("rpro"), CNimbraDbCache::kDropdownReproducibility, 11, nullptr, nullptr,
     &CHalvornDatabase::ReadReproducedItemsIntoList},
    {NBKindCode("comp"), CNimbraDbCache::kDropdownComponent, 24, &CDefect::GetComponentID,
     &CDefect::SetComponentID, &CHalvornDatabase::ReadComponentItemsIntoList},
    {NBKindCode("vrsn"), CNimbraDbCache::kDropdownVersion, 255, nullptr, nullptr,
     &CHalvornDatabase::ReadVersionItemsIntoList},
};

// Returns null for an unknown code, which the callers have to check before they use the entry.
const CNBValueTable* FindValueTable(int32_t code) {
    for (const CNBValueTable& table : kValueTables) {
        if (table.code == code) {
            return &table;
        }
    }
    return nullptr;
}

// Reported-by records holding the old reproducibility take the new one;
// true when any did.
bool ReplaceReproducibility(CDefect& defect, int32_t oldId, int32_t newId) {
    bool changed = false;
    // Goes through all the records without stopping at a match, since several records of one issue
    // can hold the old id.
    for (int32_t i = 1; i <= defect.GetReportedByCount(); ++i) {
        CReportedByRecord* report = defect.GetReportedByRecord(i);
        if (report != nullptr && report->GetReproducedID() == oldId) {
            report->SetReproducedID(newId);
            changed = true;
        }
    }
    return changed;
}

bool UsesReproducibility(const CDefect& defect, int32_t id) {
    for (int32_t i = 1; i <= defect.GetReportedByCount(); ++i) {
        const CReportedByRecord* report = defect.GetReportedByRecord(i);
        if (report != nullptr && report->GetReproducedID() == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Refills the caller's list with copies of the cached names in a fixed id range. The caller's list
// must not be the cached one, because it is emptied before the names are read. An exception is
// logged and not passed on, which can leave the list partly filled.
void CNimbraDbCache::BuildFieldDisplayNameList(CFieldDisplayNameList& list) {
    try {
        list.RemoveAll();
        const CFieldDisplayNameList& names = GetFieldDisplayNames();
        for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
            const auto* name = names.GetRecordAt<CFieldDisplayName>(i);
            // Both ends belong to the range: 26029 is copied, 26030 is not.
            if (name != nullptr && name->GetRecordID() >= kFirstCachedDisplayNameId &&
                name->GetRecordID() <= kLastCachedDisplayNameId) {
                // release() gives up ownership of the copy, which the list then has to hold.
                list.AddItem(name->Clone().release());
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::BuildFieldDisplayNameList");
    }
}

// Translates three connection statuses, for example 216 to 17. Whatever else the database reports
// becomes 1.
int32_t CNimbraDbCache::GetDatabaseStatus() {
    switch (m_database.GetLastConnectionStatus()) {
        case 215:
            return 16;
        case 216:
            return 17;
        case 217:
            return 18;
        default:
            return 1;
    }
}

void CNimbraDbCache::SetDbOptionsStamp(int16_t stamp, CChangeNotificationList& notifications) {
    // An unchanged stamp adds no notification. The options are announced with -1 in the place
    // where issues and tasks give their record id.
    if (stamp != m_nDbOptionsStamp) {
        m_nDbOptionsStamp = stamp;
        notifications.AddNotification(-1, NBKindCode("dbop"), kChangeChanged);
    }
}

void CNimbraDbCache::SetCachedCustomFieldsOnMainWindow(int16_t count,
                                                       CChangeNotificationList& notifications) {
    if (m_pOptions->GetNumber(kOptCustomFieldsOnMain) != count) {
        m_pOptions->SetNumber(kOptCustomFieldsOnMain, count);
        notifications.AddNotification(-1, NBKindCode("dbop"), kChangeChanged);
    }
}

// Puts -1 in place of removed template ids in the users' own rules, the project's rules and the
// options. Removing 7 and 9 gives the pairs (7, -1) and (9, -1), built once because the options
// take them all in one call. Deleted users keep their old ids.
void CNimbraDbCache::UpdateEmailTemplateReferences(const CAdvDynamicArray& removedIds) {
    if (removedIds.GetCount() == 0) {
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> toNone;
    for (ArrayIndexT i = 1; i <= removedIds.GetCount(); ++i) {
        toNone.emplace_back(removedIds.GetValue(i), -1);
    }
    for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
        CUser* user = m_pUsers->GetRecordAt<CUser>(i);
        if (user == nullptr || user->IsDeleted()) {
            continue;
        }
        for (const auto& [removed, none] : toNone) {
            user->GetNotifyRules().ReplaceEmailTemplateID(removed, none);
        }
    }
    for (const auto& [removed, none] : toNone) {
        m_pNotifyRules->ReplaceEmailTemplateID(removed, none);
    }
    m_pOptions->RemapRecordIDs(toNone);
}

void CNimbraDbCache::LookupUserNameByID(int32_t userId, CNBString& nameOut) {
    try {
        // Emptied before anything else, so an uninitialised cache or an unknown id leaves an empty
        // name and not the caller's earlier text.
        nameOut.Empty();
        if (!IsInitialized()) {
            return;
        }
        if (const auto* user = dynamic_cast<const CUser*>(m_pUsers->FindItemByRecordID(userId))) {
            user->GetFullNameFirstLast(nameOut);
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::LookupUserNameByID");
    }
}

// The cache keeps ownership of the list. An unknown code gives null.
CFieldItemNameList* CNimbraDbCache::GetDropdownList(int32_t tableCode) {
    const CNBValueTable* table = FindValueTable(tableCode);
    return table != nullptr ? m_dropdowns[table->table].get() : nullptr;
}

void CNimbraDbCache::GetFieldItemListForType(CFieldItemNameList*& listOut, int32_t tableCode) {
    listOut = GetDropdownList(tableCode);
}

// Runs the table's reader to bring the database's items into the cached list; it is a read,
// whatever the name suggests. The result is the reader's own.
bool CNimbraDbCache::SaveSingleNewFieldItem(int32_t tableCode) {
    const CNBValueTable* table = FindValueTable(tableCode);
    if (table == nullptr) {
        LogServerMessage(kLogError, "SaveSingleNewFieldItem() parameter was an invalid table ID.");
        return false;
    }
    return (m_database.*table->read)(m_dropdowns[table->table].get());
}

// Looks at issues only, so a priority held by nothing but a task gives false. For 'vrsn', which
// has no issue column, the answer is false without a search.
bool CNimbraDbCache::IsFieldItemUsedByDefects(int32_t tableCode, int32_t itemId) {
    const CNBValueTable* table = FindValueTable(tableCode);
    const bool reproducibility = tableCode == NBKindCode("rpro");
    if (table == nullptr || (table->get == nullptr && !reproducibility)) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
        const CDefect* defect = m_pDefects->GetRecordAt<CDefect>(i);
        // Reproducibility is tested first because its entry has no accessor to call.
        if (defect != nullptr && (reproducibility ? UsesReproducibility(*defect, itemId)
                                                  : (defect->*table->get)() == itemId)) {
            return true;
        }
    }
    return false;
}

// Each pass applies every remembered replacement once, in the order the container gives them. Say
// 5 became 3 and later 3 became 8, and the entry for 3 is visited first: an issue with 5 gets 3 in
// the first pass and 8 in the second, and the third changes nothing and returns. Two entries allow
// three passes, and this limit also ends the loop if replacements lead back to each other.
void CNimbraDbCache::ApplyValueReplacements(CDefect& issue) const {
    // A replacement may itself have been deleted later: follow the chain.
    for (size_t pass = 0; pass <= m_valueReplacements.size(); ++pass) {
        bool changed = false;
        for (const auto& [deleted, replacement] : m_valueReplacements) {
            const CNBValueTable* table = FindValueTable(deleted.first);
            if (table == nullptr) {
                continue;
            }
            if (deleted.first == NBKindCode("rpro")) {
                // The call stands to the left of || so that it runs even when changed is already
                // true.
                changed = ReplaceReproducibility(issue, deleted.second, replacement) || changed;
            } else if (table->get != nullptr && (issue.*table->get)() == deleted.second) {
                (issue.*table->set)(replacement);
                changed = true;
            }
        }
        if (!changed) {
            return;
        }
    }
}

// Replaces a value id in the cached issues, for priorities also in the tasks, and last in the
// field definitions' defaults. A newId of 0 is written to the records like any other id.
void CNimbraDbCache::ReplaceFieldItemInDefects(int32_t tableCode, int32_t oldId, int32_t newId,
                                               CChangeNotificationList& notifications) {
    const CNBValueTable* table = FindValueTable(tableCode);
    const bool reproducibility = tableCode == NBKindCode("rpro");
    const bool inIssues = table != nullptr && (table->get != nullptr || reproducibility);
    // Only a change to a real, different value in something issues hold is remembered. Replacing 5
    // by 0 changes the cached issues but leaves no entry for ApplyValueReplacements. A second
    // replacement of the same id overwrites the first.
    if (inIssues && newId != 0 && newId != oldId) {
        m_valueReplacements[{tableCode, oldId}] = newId;
    }
    // inIssues is part of the loop's condition, so the body never runs with a null table or
    // without an accessor, except for reproducibility, which needs none.
    for (ArrayIndexT i = 1; inIssues && i <= m_pDefects->GetCount(); ++i) {
        CDefect* defect = m_pDefects->GetRecordAt<CDefect>(i);
        if (defect == nullptr) {
            continue;
        }
        bool changed = false;
        if (reproducibility) {
            changed = ReplaceReproducibility(*defect, oldId, newId);
        } else if ((defect->*table->get)() == oldId) {
            (defect->*table->set)(newId);
            changed = true;
        }
        if (changed) {
            notifications.AddNotification(defect->GetRecordID(), kItemKindDefect, kChangeChanged);
        }
    }
    // Tasks hold ids from the same priority table as issues, so they have to follow.
    if (tableCode == NBKindCode("prio")) {
        for (ArrayIndexT i = 1; i <= m_pTasks->GetCount(); ++i) {
            CTask* task = m_pTasks->GetRecordAt<CTask>(i);
            if (task != nullptr && task->GetPriorityID() == oldId) {
                task->SetPriorityID(newId);
                notifications.AddNotification(task->GetRecordID(), NBKindCode("task"),
                                              kChangeChanged);
            }
        }
    }
    // An unknown code gets 255, the same mark the table uses for a value without an issue field.
    const int32_t field = table != nullptr ? table->field : 255;
    CNBFieldDefinitionList& definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
        CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
        // Only a popup field of an issue whose default is the old value is changed. For 'sevr'
        // that is field 33. The notification carries this field id, not a record id.
        if (definition != nullptr && definition->GetEntityType() == kRecordKindDefect &&
            definition->GetFieldID() == field && definition->GetFieldType() == kFieldControlPopup &&
            definition->GetDefaultVal() == oldId) {
            definition->SetDefaultVal(newId);
            notifications.AddNotification(field, NBKindCode("fldd"), kChangeChanged);
        }
    }
}

// Does the same for a custom field, which is found by its definition and not through the value
// tables. Other record types and unknown fields change nothing. These replacements are not
// remembered, so ApplyValueReplacements does not repeat them.
void CNimbraDbCache::ReplaceDropdownValueInDefects(int32_t recordType, int32_t fieldCode,
                                                   int32_t oldValue, int32_t newValue,
                                                   CChangeNotificationList& notifications) {
    if (recordType != kRecordKindDefect) {
        return;
    }
    const CNBFieldDefinition* definition =
        GetFieldDefinitions().FindFieldByKey(kRecordKindDefect, fieldCode);
    if (definition == nullptr) {
        return;
    }
    for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
        CDefect* defect = m_pDefects->GetRecordAt<CDefect>(i);
        // The issue itself compares the old value and reports whether it changed, so untouched
        // issues add no notification.
        if (defect != nullptr && defect->ReplaceCustomFieldValue(*definition, oldValue, newValue)) {
            notifications.AddNotification(defect->GetRecordID(), kItemKindDefect, kChangeChanged);
        }
    }
}
