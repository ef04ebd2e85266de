// The configuration saves every project cache has: field definitions, value
// tables, relationships, e-mail templates and reports, and the edit objects
// a client edits them through. Each writes through the database first and
// changes the cached list second, under the write lock and the database
// mutex; the notifications go out once the guard is gone.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/fields/field_item_name.h"
#include "model/items/change_notification.h"
#include "model/reports/report.h"
#include "server/cache/halvorn_db_cache.h"
#include "server/cache/nimbra_cache_records.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/locks/db_cache_lock.h"

namespace {

// Report names are cut to this length before they are compared, so two long names that differ only
// past the cut count as the same name.
constexpr int32_t kReportNameLength = 32;
// The largest int32_t. A value list whose last order has reached it takes no further entry,
// because last order + 1 would overflow.
constexpr int32_t kLastOrder = 2147483647;
// Configuration types lock record id 1.
constexpr int32_t kConfigRecord = 1;
// This code and the next serve both as the type of the record lock a session must hold and as the
// kind named in a change notification.
constexpr int32_t kFieldDefinitions = NBKindCode("fdef");
constexpr int32_t kFieldRelationships = NBKindCode("fldr");
// Versions are replaced and looked up in issues by their text, the other value tables by record
// id, so this table takes its own branch wherever values are reassigned or checked for use.
constexpr int32_t kVersionTable = NBKindCode("vrsn");

// The save pattern of a configuration: the lock check, the write lock and
// the database mutex, then write (0 or a save result), the session's lock
// released under the guard when asked, the notifications after it.
// writeLockFirst takes the write lock before the lock check.
int32_t RunConfigSave(CHalvornDbCache& cache, int32_t lockType, int32_t sessionId,
                      bool writeLockFirst, bool releaseLock,
                      const std::function<int32_t(CChangeNotificationList&)>& write) {
    // Declared outside the guarded block so that the collected notifications outlive the lock and
    // can be sent after it is released.
    CChangeNotificationList notifications;
    {
        CHVDbCacheLock lock(&cache);
        // Without writeLockFirst only the intention to write is taken here, so a session that
        // lacks its record lock is turned away before the write lock is asked for. With it, the
        // record lock is checked and the data is read under the full lock.
        if (writeLockFirst ? !lock.WriteLock() || !lock.ObtainDatabaseLock()
                           : !lock.IntentionToWriteLock()) {
            return 1;
        }
        if (!cache.IsRecordNewOrLockedByUserSession(kConfigRecord, lockType, sessionId)) {
            return 4;
        }
        // When writeLockFirst is set the guard already has both locks at this point, so WriteLock
        // and ObtainDatabaseLock have to accept a second call on the same guard.
        if (!lock.WriteLock() || !lock.ObtainDatabaseLock()) {
            return 1;
        }
        // A failed write drops its notifications and leaves the session's record lock in place, so
        // the session can correct its data and save again. An exception from write takes the same
        // course, and the calling method turns it into 1.
        if (const int32_t result = write(notifications); result != 0) {
            return result;
        }
        // The imports pass false because they add value after value under one session lock.
        if (releaseLock) {
            cache.ReleaseRecordLockPrivate(lock, kConfigRecord, lockType, sessionId);
        }
    }
    cache.SendOutChangeNotifications(notifications);
    return 0;
}

// The value whose order the deleted value names for its records; 0 for
// none (order 0, or -1).
int32_t ReplacementFor(const CFieldItemNameList& items, const CFieldItemNameEditObj& deleted) {
    // A deleted value names its successor by order, not by record id, because orders are what the
    // edited list is arranged by. For example, with reassign order 3 and a value of id 17 at order
    // 3 the result is 17; if no value has order 3 the result is 0.
    const int32_t order = deleted.GetReassignTo();
    if (order <= 0) {
        return 0;
    }
    const CFieldItemName* replacement = items.FindByOrder(order);
    return replacement != nullptr ? replacement->GetRecordID() : 0;
}

// The edit object builders return nothing, so this log entry is the only sign that a list may be
// incomplete. Called with "BuildFieldItemEditObjList" it logs the place as
// "CHalvornDbCache::BuildFieldItemEditObjList".
void LogBuilderFailure(const char* name) {
    CNBString place("CHalvornDbCache::");
    place.Append(name);
    LogUnexpectedError(kLogError, place.GetText());
}

}  // namespace

// ---------------------------------------------------------- field definitions

int32_t CHalvornDbCache::SaveFieldDefinitionList(int32_t tableCode, CNBFieldDefinitionList* list,
                                                 int32_t mode, int32_t sessionId, int32_t lockType,
                                                 int16_t optionsStamp, int16_t mainWindowCount) {
    // Starts as 1 so that a lock that could not be had needs no branch of its own. This method
    // does not go through RunConfigSave because it releases the session's lock and notifies on
    // failure too.
    int32_t result = 1;
    // Tells the code after the try block whether the session's lock was already released under the
    // guard. It stays false when the cache lock was refused or an exception came first.
    bool released = false;
    CChangeNotificationList notifications;
    try {
        CHVDbCacheLock lock(this);
        if (lock.IntentionToWriteLock()) {
            if (list == nullptr) {
                result = 1;
            } else if (!IsRecordNewOrLockedByUserSession(kConfigRecord, lockType, sessionId)) {
                result = 4;
            } else if (lock.WriteLock() && lock.ObtainDatabaseLock()) {
                bool relationshipsChanged = false;
                // The database is written first; the cache is changed only when this succeeds, so
                // a failed save leaves the cached definitions as they were.
                if (GetDatabase()->SaveCustomFieldDefsList(tableCode, list, mainWindowCount, mode,
                                                           &relationshipsChanged)) {
                    // Runs while the write lock and the mutex are held, since it reads the
                    // definitions back from the database and walks the cached records.
                    ApplyFieldDefinitionChanges(tableCode, *list, optionsStamp, mode,
                                                relationshipsChanged, notifications);
                    if (mainWindowCount != -1) {
                        SetCachedCustomFieldsOnMainWindow(mainWindowCount, notifications);
                    }
                    result = 0;
                } else {
                    // Nothing was applied to the cache on this path, but the session's lock is
                    // still released below.
                    result = GetDatabaseStatus();
                }
            }
            // Released whatever the outcome, and only under the cache lock.
            ReleaseRecordLockPrivate(lock, kConfigRecord, lockType, sessionId);
            released = true;
        }
    } catch (...) {
        LogServerMessage(kLogError,
                         "An unexpected error occurred in CHVDbCache::SaveFieldDefinitionList()");
        result = 1;
    }
    // The guard ended with the try block, so ReleaseRecordLock is called here without it, unlike
    // ReleaseRecordLockPrivate, which is handed the guard. A failure is only logged, and the save
    // result stays what it was.
    if (!released && !ReleaseRecordLock(kConfigRecord, lockType, sessionId)) {
        // The session's end or the dead-session sweep frees it.
        LogCacheMessage(kLogError,
                        "Unable to release the field definition lock after a failed save because "
                        "the cache lock could not be obtained.",
                        0, -1);
    }
    // Added outside the success branch so that clients hear about the definitions even after a
    // failed save. Notifications collected before an exception go out with it.
    notifications.AddNotification(-1, kFieldDefinitions, kChangeChanged);
    SendOutChangeNotifications(notifications);
    return result;
}

// The session must hold the 'eddi' lock, but what changes is the issue field definitions, so the
// cache update and the notification are those of a definition save.
int32_t CHalvornDbCache::SaveEventDropdownFieldItems(CNBFieldDefinitionList* items,
                                                     int32_t sessionId) {
    if (items == nullptr) {
        return 1;
    }
    try {
        return RunConfigSave(
            *this, NBKindCode("eddi"), sessionId, false, true,
            [&](CChangeNotificationList& notifications) {
                bool relationshipsChanged = false;
                if (!GetDatabase()->SaveEventDefDropdownFieldItems(items, &relationshipsChanged)) {
                    return GetDatabaseStatus();
                }
                // The stamp -1 leaves the options stamp alone, and mode 1, being other than 2,
                // lets the whole list be examined for deleted fields and values.
                ApplyFieldDefinitionChanges(kRecordKindDefect, *items, -1, 1, relationshipsChanged,
                                            notifications);
                notifications.AddNotification(-1, kFieldDefinitions, kChangeChanged);
                return 0;
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::SaveEventDropdownFieldItems");
        return 1;
    }
}

// Brings the cache in line with a definition list the database has just stored. The order matters:
// cached records are corrected while the old definitions are still cached, then the definitions
// are read again, and only then are the default values replaced. The result tells whether the
// 'fldr' notification was added; a changed stamp alone does not make it true.
bool CHalvornDbCache::ApplyFieldDefinitionChanges(int32_t tableCode, CNBFieldDefinitionList& list,
                                                  int16_t optionsStamp, int32_t mode,
                                                  bool relationshipsChanged,
                                                  CChangeNotificationList& notifications) {
    if (optionsStamp != -1) {
        SetDbOptionsStamp(optionsStamp, notifications);
    }
    bool changed = false;
    struct Replaced {
        int32_t fieldKey;
        int32_t oldId;
        int32_t newId;
    };
    // Collected during the walk and applied after the definitions are read again; changes made to
    // the cached definitions earlier would be lost to that read.
    std::vector<Replaced> defaults;
    // Mode 2 stored only the definitions' own rows: nothing else changed.
    for (ArrayIndexT i = 1; mode != 2 && i <= list.GetCount(); ++i) {
        CNBFieldDefinition* definition = list.GetDefinitionAt(i);
        if (definition == nullptr) {
            continue;
        }
        // A deleted field needs no look at its single values, since its whole column of values
        // leaves the records.
        if (definition->IsDeleted()) {
            // Must come before the definitions are read again, because the removal looks the field
            // up in the cached definitions.
            RemoveDeletedFieldFromCache(tableCode, definition->GetFieldKey());
            changed = true;
            continue;
        }
        changed = changed || definition->IsModified();
        // Only an edit list knows which values were deleted or added. A plain value list gives
        // null here, and the field is passed over.
        auto* values = dynamic_cast<CFieldItemNameEditObjList*>(definition->GetItemList());
        if (definition->GetFieldType() != kFieldControlPopup || values == nullptr) {
            continue;
        }
        for (ArrayIndexT v = 1; v <= values->GetCount(); ++v) {
            CFieldItemNameEditObj* value = values->GetEditObjAt(v);
            // A value that was both added and deleted in the same edit was never stored, so no
            // record can hold it.
            if (value == nullptr || !value->IsDeleted() || value->IsNew()) {
                continue;
            }
            // For example, when value 12 is deleted with reassign order 2 and value 9 has order 2,
            // records holding 12 take 9. Without a reassignment they take 0.
            const int32_t replacement = ReplacementFor(*values, *value);
            ReplaceDropdownValueInDefects(tableCode, definition->GetFieldKey(),
                                          value->GetRecordID(), replacement, notifications);
            // The field's default may name the deleted value as well, and would go on giving it to
            // new records.
            if (definition->GetDefaultVal() == value->GetRecordID()) {
                defaults.push_back({definition->GetFieldID(), value->GetRecordID(), replacement});
            }
        }
    }
    // Replaces the cached definitions with the stored ones. Pointers into the cached list from
    // before this call must not be used after it.
    GetDatabase()->ReadFieldDefinitionList(&GetFieldDefinitions(), false);
    for (const Replaced& replaced : defaults) {
        ReplaceDefaultFieldValue(tableCode, replaced.fieldKey, replaced.oldId, replaced.newId,
                                 notifications);
    }
    // The database reports whether the save touched the relationships, which spares this read when
    // it did not.
    if (relationshipsChanged) {
        GetDatabase()->ReadFieldRelationshipsIntoList(&GetFieldRelationships());
    }
    if (changed || relationshipsChanged) {
        notifications.AddNotification(-1, kFieldRelationships, kChangeChanged);
        return true;
    }
    return false;
}

// Works on the cache alone and writes nothing. The three parts are independent: if the field is
// not among the cached definitions its record values are left, but relationships and report
// columns are still cleaned.
void CHalvornDbCache::RemoveDeletedFieldFromCache(int32_t tableCode, int32_t fieldCode) {
    const int32_t fieldKey = fieldCode;
    if (CItemToZazizList* records = GetCachedListForRecordType(tableCode)) {
        // The records need the definition itself, not just its key, to remove the value; this is
        // why the field must still be cached when the method runs.
        if (const CNBFieldDefinition* definition =
                GetFieldDefinitions().FindFieldByKey(tableCode, fieldKey)) {
            for (ArrayIndexT i = 1; i <= records->GetCount(); ++i) {
                if (CItemToZaziz* record = records->GetItemAt(i)) {
                    record->RemoveCustomFieldValue(*definition);
                }
            }
        }
    }
    CRelationalFieldRecordList& relationships = GetFieldRelationships();
    // Goes from the end because Delete closes the gap. Removing entry 3 of 5 moves entry 4 to
    // place 3; going forward, the loop would then step to 4 and miss it.
    for (ArrayIndexT i = relationships.GetCount(); i >= 1; --i) {
        const CRelationalFieldRecord* relationship = relationships.GetAt(i);
        // The field can stand on either side of a relationship, and one without its parent or its
        // child has no meaning.
        if (relationship != nullptr && (relationship->GetParentFieldKey() == fieldKey ||
                                        relationship->GetChildFieldKey() == fieldKey)) {
            relationships.Delete(i);
        }
    }
    CReportList& reports = GetReports();
    for (ArrayIndexT i = 1; i <= reports.GetCount(); ++i) {
        // Only list reports have columns to remove; for other report classes the cast gives null.
        auto* report = dynamic_cast<CListReport*>(reports.GetItemAt(i));
        if (report != nullptr &&
            (report->GetTypeToShow() == kReportShowDefects || report->GetTypeToShow() == 5)) {
            report->RemoveColumn(fieldKey);
        }
    }
}

// Changes the cached definition only when its default still equals oldId, so a default that was
// already set to something else in the same save is kept. The 'fldd' notification carries the
// field code as its id, not -1, so clients can tell which field it concerns.
void CHalvornDbCache::ReplaceDefaultFieldValue(int32_t tableCode, int32_t fieldCode, int32_t oldId,
                                               int32_t newId,
                                               CChangeNotificationList& notifications) {
    CNBFieldDefinitionList& definitions = GetFieldDefinitions();
    for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
        CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
        if (definition != nullptr && definition->GetEntityType() == tableCode &&
            definition->GetFieldID() == fieldCode &&
            definition->GetFieldType() == kFieldControlPopup &&
            definition->GetDefaultVal() == oldId) {
            definition->SetDefaultVal(newId);
            notifications.AddNotification(fieldCode, NBKindCode("fldd"), kChangeChanged);
        }
    }
}

// Takes the write lock before checking the session's record lock, and stores the whole list in one
// call.
int32_t CHalvornDbCache::SaveFieldRelationships(CRelationalFieldRecordList* list,
                                                int32_t sessionId) {
    if (list == nullptr) {
        return 1;
    }
    try {
        return RunConfigSave(*this, kFieldRelationships, sessionId, true, true,
                             [&](CChangeNotificationList& notifications) {
                                 CHalvornDatabase& db = *GetDatabase();
                                 if (!db.SaveFieldRelationshipList(list)) {
                                     return GetDatabaseStatus();
                                 }
                                 // The cache takes the relationships as stored and not the
                                 // caller's list, so anything the database set while saving is
                                 // picked up.
                                 db.ReadFieldRelationshipsIntoList(&GetFieldRelationships());
                                 notifications.AddNotification(-1, kFieldRelationships,
                                                               kChangeChanged);
                                 return 0;
                             });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::SaveFieldRelationships");
        return 1;
    }
}

// ---------------------------------------------------------------- value tables

int32_t CHalvornDbCache::SaveFieldItemNameList(CFieldItemNameEditObjList* list, int32_t sessionId) {
    // Tested before the table code is taken from the list.
    if (list == nullptr) {
        return 1;
    }
    const int32_t tableCode = list->GetItemKind();
    try {
        CFieldItemNameList* cached = nullptr;
        GetFieldItemListForType(cached, tableCode);
        // A code without a value table is refused before any lock is taken.
        if (cached == nullptr) {
            return 1;
        }
        return RunConfigSave(
            *this, tableCode, sessionId, false, true, [&](CChangeNotificationList& notifications) {
                // The relationships the database adds the new values to.
                std::unique_ptr<CRelationalFieldRecordList> relationships =
                    GetFieldRelationships().Clone();
                if (!relationships) {
                    return 1;
                }
                if (!GetDatabase()->SaveFieldItemList(list, relationships.get())) {
                    return GetDatabaseStatus();
                }
                // Sent with id -1, which stands for the table as a whole, as the other
                // configuration notifications do.
                notifications.AddNotification(-1, tableCode, kChangeChanged);
                for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                    CFieldItemNameEditObj* value = list->GetEditObjAt(i);
                    // No record can refer to a value that was only just added.
                    if (value == nullptr || value->IsNew()) {
                        continue;
                    }
                    // The value as it was before the save. This works because the cached table is
                    // refreshed only after the loop; earlier, deleted values would be gone and
                    // renamed ones would already show their new name.
                    const auto* before = static_cast<CFieldItemName*>(
                        cached->FindItemByRecordID(value->GetRecordID()));
                    // Tested before the rename, since a value that was renamed and then deleted
                    // only needs its old text or id replaced.
                    if (value->IsDeleted()) {
                        if (tableCode != kVersionTable) {
                            ReplaceFieldItemInDefects(tableCode, value->GetRecordID(),
                                                      ReplacementFor(*list, *value), notifications);
                        } else if (value->GetReassignTo() != -3 && before != nullptr) {
                            const CFieldItemName* replacement =
                                list->FindByOrder(value->GetReassignTo());
                            ReplaceVersionFieldItem(
                                before->GetName().GetText(),
                                replacement != nullptr ? replacement->GetName().GetText() : nullptr,
                                notifications);
                        }
                    } else if (tableCode == kVersionTable && before != nullptr &&
                               before->GetName().Compare(value->GetName().GetText()) != 0) {
                        // A copy, so the old text does not depend on the cached value while the
                        // issues are rewritten.
                        const CNBString oldText(before->GetName());
                        ReplaceVersionFieldItem(oldText.GetText(), value->GetName().GetText(),
                                                notifications);
                    }
                }
                // Must stay behind the loop, which compares the edited values with the old cached
                // ones.
                SaveSingleNewFieldItem(tableCode);
                // With no relationships in the copy there is nothing to read back, and clients
                // need no 'fldr' notification.
                if (relationships->GetCount() > 0) {
                    GetDatabase()->ReadFieldRelationshipsIntoList(&GetFieldRelationships());
                    notifications.AddNotification(-1, kFieldRelationships, kChangeChanged);
                }
                return 0;
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::SaveFieldItemNameList");
        return 1;
    }
}

// Appends one value without replacing the whole table. The write lock is taken before the session
// check, so the last order read inside cannot be taken by another save before the record is
// stored.
int32_t CHalvornDbCache::AddFieldItemName(const char* name, int32_t tableCode, int32_t sessionId,
                                          int32_t* idOut) {
    try {
        CFieldItemNameList* cached = nullptr;
        GetFieldItemListForType(cached, tableCode);
        if (cached == nullptr || name == nullptr) {
            return 1;
        }
        return RunConfigSave(
            *this, tableCode, sessionId, true, false, [&](CChangeNotificationList& notifications) {
                const ArrayIndexT count = cached->GetCount();
                // The table is kept in order, so its last entry carries the highest order. An
                // empty table gives 0, and its first value gets order 1.
                const CFieldItemName* last = count > 0 ? cached->GetItemNameAt(count) : nullptr;
                const int32_t lastOrder = last != nullptr ? last->GetOrder() : 0;
                // For example, a last order of 7 gives the new value 8, while 2147483647 is
                // refused with 1 because adding to it would overflow. A negative order is refused
                // too.
                if (lastOrder >= kLastOrder || lastOrder < 0) {
                    return 1;
                }
                CFieldItemName item(name, lastOrder + 1, -1);
                if (!GetDatabase()->SaveFieldItemNameRecord(&item, tableCode)) {
                    return GetDatabaseStatus();
                }
                SaveSingleNewFieldItem(tableCode);
                // Read after the save, since the item was created without a record id and the
                // database gives it one. The id is optional for the caller.
                if (idOut != nullptr) {
                    *idOut = item.GetRecordID();
                }
                notifications.AddNotification(-1, tableCode, kChangeChanged);
                return 0;
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::AddFieldItemName");
        return 1;
    }
}

// The counterpart of AddFieldItemName for the drop-down values of a custom issue field. The
// session must hold the 'fdef' lock, because the values belong to the field's definition.
int32_t CHalvornDbCache::AddCustomFieldItemName(const char* name, int32_t fieldKey,
                                                int32_t sessionId, int32_t* idOut) {
    if (name == nullptr) {
        return 1;
    }
    try {
        return RunConfigSave(
            *this, kFieldDefinitions, sessionId, true, false,
            [&](CChangeNotificationList& notifications) {
                // The lookup covers issue fields only; an unknown key ends with 1 and nothing is
                // written.
                const CNBFieldDefinition* definition =
                    GetFieldDefinitions().FindFieldByKey(kRecordKindDefect, fieldKey);
                if (definition == nullptr) {
                    return 1;
                }
                // Stays 0 when the field has no values yet, so the first one gets order 1.
                int32_t lastOrder = 0;
                if (const CFieldItemNameList* values = definition->GetItemList();
                    values != nullptr && values->GetCount() > 0) {
                    lastOrder = values->GetItemNameAt(values->GetCount())->GetOrder();
                }
                // The same limits as in AddFieldItemName: no negative order and no step past the
                // largest int32_t.
                if (lastOrder >= kLastOrder || lastOrder < 0) {
                    return 1;
                }
                CFieldItemName item(name, lastOrder + 1, -1);
                // Here the value is stored under the definition's record id, while the lookup
                // above used the field key.
                if (!GetDatabase()->SaveCustomFieldItemNameRecord(&item,
                                                                  definition->GetRecordID())) {
                    return GetDatabaseStatus();
                }
                // The definition pointer found above leads into the list being filled again, so it
                // must not be used after this call.
                GetDatabase()->ReadFieldDefinitionList(&GetFieldDefinitions(), false);
                if (idOut != nullptr) {
                    *idOut = item.GetRecordID();
                }
                notifications.AddNotification(-1, kFieldDefinitions, kChangeChanged);
                return 0;
            });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::AddCustomFieldItemName");
        return 1;
    }
}

// ------------------------------------------------------------ e-mail templates

int32_t CHalvornDbCache::SaveEmailTemplates(CEmailTemplateList* list, int32_t sessionId) {
    // A null list is refused before any lock is taken; an empty list is passed on and leaves the
    // cache without templates.
    if (list == nullptr) {
        return 1;
    }
    try {
        return RunConfigSave(*this, NBKindCode("etmp"), sessionId, true, true,
                             [&](CChangeNotificationList& notifications) {
                                 CAdvDynamicArray removed(4);
                                 // The database fills removed with the ids of the templates that
                                 // are gone, which the reference update below needs.
                                 if (!GetDatabase()->SaveEmailTemplates(list, &removed)) {
                                     return GetDatabaseStatus();
                                 }
                                 // An independent copy, through the wire form.
                                 CNBReqBuffer buffer;
                                 list->WriteToReqBuffer(buffer);
                                 // Writing leaves the buffer at its end; without the rewind the
                                 // read below would not start at the first template.
                                 buffer.RewindToBody();
                                 // Emptied first so that templates deleted in this save do not
                                 // stay in the cache.
                                 GetEmailTemplates().RemoveAll();
                                 GetEmailTemplates().ReadFromReqBuffer(buffer);
                                 // Comes after the database has accepted the removal, so
                                 // references are not cleared for templates that still exist.
                                 UpdateEmailTemplateReferences(removed);
                                 notifications.AddNotification(-1, NBKindCode("etmp"),
                                                               kChangeChanged);
                                 return 0;
                             });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::SaveEmailTemplates");
        return 1;
    }
}

// -------------------------------------------------------------------- reports

int32_t CHalvornDbCache::ValidateReportName(CReport& report, const CReport* stored) {
    // Works on a copy of the name and writes the trimmed and cut form back to the report, so the
    // name that is checked is also the one that gets stored. SaveReport calls it for each save,
    // with the stored report or null for a new one.
    CNBString name(report.GetName());
    name.Trim();
    name.Truncate(kReportNameLength);
    report.SetName(name.GetText());
    // Stands before the empty and duplicate checks on purpose: a report already stored under such
    // a name can still be saved with other changes. Changing its access or owner brings the checks
    // back, since either can create a clash.
    if (stored != nullptr && stored->GetName().CompareString(name, true) == 0 &&
        stored->GetAccessStat() == report.GetAccessStat() &&
        stored->GetOwnerId() == report.GetOwnerId()) {
        return 0;
    }
    if (name.IsEmpty()) {
        return 7;
    }
    CReportList& reports = GetReports();
    for (ArrayIndexT i = 1; i <= reports.GetCount(); ++i) {
        // Deleted reports and the report itself do not count as users of the name.
        const CReport* other = reports.GetRecordAt<CReport>(i);
        if (other == nullptr || other->IsDeleted() ||
            other->GetRecordID() == report.GetRecordID() ||
            other->GetName().CompareString(name, true) != 0) {
            continue;
        }
        // For example, private reports "Open" of users 5 and 9 may exist side by side, but if
        // either is not private, or both belong to user 5, the answer is 6.
        const bool privateApart = other->GetAccessStat() == kReportPrivate &&
                                  report.GetAccessStat() == kReportPrivate &&
                                  other->GetOwnerId() != report.GetOwnerId();
        if (!privateApart) {
            return 6;
        }
    }
    return 0;
}

// Describes the save through three callbacks and leaves locking and the order of steps to
// NBRunRecordSave. The caller's report is const, and the trimmed name and new id go into the
// clone.
int32_t CHalvornDbCache::SaveReport(const CReport& report, int32_t sessionId, int32_t* idOut) {
    try {
        std::unique_ptr<CItemToZaziz> copy = report.Clone();
        CNBRecordSave save;
        save.lockType = kItemKindReport;
        save.list = &GetReports();
        // The stored report is null for a new one; ValidateReportName accepts that and then goes
        // straight to the name checks.
        save.validate = [&](CItemToZaziz& item, CItemToZaziz* stored) {
            return ValidateReportName(static_cast<CReport&>(item), static_cast<CReport*>(stored));
        };
        save.write = [&](CItemToZaziz& item) {
            return GetDatabase()->SaveReportRecord(static_cast<CReport*>(&item));
        };
        // A previous report means the save replaced it, so clients hear of a change; without one
        // the report was added. The id is read from the saved item because a new report has no id
        // before the write.
        save.apply = [](CItemToZaziz& item, CItemToZaziz* previous,
                        CChangeNotificationList& notifications) {
            notifications.AddNotification(item.GetRecordID(), kItemKindReport,
                                          previous != nullptr ? kChangeChanged : kChangeAdded);
        };
        return NBRunRecordSave(*this, std::move(copy), sessionId, idOut, save);
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::SaveReport");
        return 1;
    }
}

// Makes a new report from an existing one by trying names until one is accepted. Each try is a
// complete SaveReport with its own checks, so a name is tested under the same rules as in an
// ordinary save.
int32_t CHalvornDbCache::SaveReportWithUniqueName(const CReport& report, int32_t ownerUserId,
                                                  int32_t sessionId, int32_t* idOut) {
    try {
        std::unique_ptr<CItemToZaziz> item = report.Clone();
        auto* copy = dynamic_cast<CReport*>(item.get());
        // Tested before use, so a failed clone ends with 1.
        if (copy == nullptr) {
            return 1;
        }
        // The id -1 makes the copy a new record; with the original id the save would overwrite the
        // report it was copied from.
        copy->SetRecordID(-1);
        // Set before the first try because the name check compares owners: a private copy may
        // clash with the new owner's reports but not with another user's private ones.
        copy->SetOwnerId(ownerUserId);
        const CNBString base(report.GetName());
        return NBSaveUnderUniqueNames(base.GetText(), [&](const char* name) {
            copy->SetName(name);
            // SaveReport works on a further clone, so copy keeps the id -1 and is ready for the
            // next name when this one is used.
            return SaveReport(*copy, sessionId, idOut);
        });
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::SaveReportWithUniqueName");
        return 1;
    }
}

// Only describes the deletion; NBRunRecordDeletion carries it out and decides when remove is
// called.
int32_t CHalvornDbCache::DeleteReport(int32_t reportId, int32_t reportKind) {
    try {
        CNBRecordDeletion deletion;
        deletion.lockType = kItemKindReport;
        deletion.list = &GetReports();
        deletion.kinds = {kItemKindReport, 0};
        deletion.remove = [&](int32_t id) {
            // The cached report's own kind, so that no row of its kind's
            // table is left behind.
            const auto* cached = static_cast<CReport*>(GetReports().FindItemByRecordID(id));
            // The caller's kind is used only when the report is not found in the cache. The lookup
            // depends on the report still being in the list when remove runs.
            const int32_t kind = cached != nullptr ? cached->GetReportKind() : reportKind;
            return GetDatabase()->DeleteReportRecord(id, kind);
        };
        return NBRunRecordDeletion(*this, reportId, deletion);
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDbCache::DeleteReport");
        return 1;
    }
}

// --------------------------------------------------------------- edit objects

void CHalvornDbCache::BuildFieldDefinitionListEditObjForTable(int32_t tableCode,
                                                              CNBFieldDefinitionListEditObj& list) {
    try {
        // Emptied first, so a list used twice holds no definitions from the earlier call. If an
        // exception ends the loop, the list keeps what was added up to then.
        list.RemoveAll();
        CNBFieldDefinitionList& definitions = GetFieldDefinitions();
        for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
            const CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
            if (definition != nullptr && definition->GetEntityType() == tableCode) {
                // The edit object is built from the cached definition, so the list holds objects
                // of its own and not pointers into the cache.
                list.AddDefinition(new CNBFieldDefinitionEditObj(*definition));
            }
        }
    } catch (...) {
        LogBuilderFailure("BuildFieldDefinitionListEditObjForTable");
    }
}

void CHalvornDbCache::BuildCustomFieldDefsEditObjList(CNBFieldDefinitionListEditObj& list,
                                                      bool checkUsage) {
    try {
        // Fills the list first; the loop below only adds the in-use marks to it.
        BuildFieldDefinitionListEditObjForTable(kRecordKindDefect, list);
        // May be null, in which case no record is searched and, with checkUsage, no value is
        // marked as in use.
        const CItemToZazizList* records = GetCachedListForRecordType(kRecordKindDefect);
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            CNBFieldDefinitionEditObj* definition = list.GetEditObjAt(i);
            auto* values = definition != nullptr
                               ? dynamic_cast<CFieldItemNameEditObjList*>(definition->GetItemList())
                               : nullptr;
            // Only drop-down fields have values that records refer to by id.
            if (values == nullptr || definition->GetFieldType() != kFieldControlPopup) {
                continue;
            }
            for (ArrayIndexT v = 1; v <= values->GetCount(); ++v) {
                CFieldItemNameEditObj* value = values->GetEditObjAt(v);
                if (value == nullptr) {
                    continue;
                }
                // Without checkUsage each value starts, and stays, as in use, and the search below
                // is skipped. This is the cautious answer, given without looking at any record.
                bool used = !checkUsage;
                // Stops at the first record that holds the value. An unused value costs a walk
                // over the whole list: with 20 unused values and 10000 records that is 200000
                // field reads, so checkUsage is worth setting only when the marks are needed.
                for (ArrayIndexT r = 1; !used && records != nullptr && r <= records->GetCount();
                     ++r) {
                    CNBFieldValue field;
                    int32_t kind = 0;
                    const CItemToZaziz* record = records->GetItemAt(r);
                    // The number is compared only after GetFieldValue succeeds, so a record
                    // without a value for this field does not count as a user.
                    used = record != nullptr &&
                           record->GetFieldValue(definition->GetFieldKey(), field, kind, nullptr) &&
                           field.m_nValue == value->GetRecordID();
                }
                value->SetInUse(used);
            }
        }
    } catch (...) {
        LogBuilderFailure("BuildCustomFieldDefsEditObjList");
    }
}

void CHalvornDbCache::BuildFieldItemEditObjList(CFieldItemNameEditObjList& list, int32_t tableCode,
                                                bool checkUsage) {
    try {
        // Done before the table code is checked, so an invalid code leaves the caller with an
        // empty list and not an old one.
        list.DeleteAllItems();
        CFieldItemNameList* cached = nullptr;
        GetFieldItemListForType(cached, tableCode);
        if (cached == nullptr) {
            LogServerMessage(kLogError,
                             "BuildFieldItemEditObjList() parameter was an invalid table ID.");
            return;
        }
        for (ArrayIndexT i = 1; i <= cached->GetCount(); ++i) {
            const CFieldItemName* value = cached->GetItemNameAt(i);
            if (value == nullptr) {
                continue;
            }
            // Held by a unique_ptr until the item is complete, because the usage check below may
            // throw.
            auto item = std::make_unique<CFieldItemNameEditObj>();
            // The item keeps the stored record id, which is how SaveFieldItemNameList later finds
            // the cached value it was made from.
            item->SetRecordID(value->GetRecordID());
            item->SetName(value->GetName().GetText());
            item->SetOrder(value->GetOrder());
            // Without checkUsage the value is reported as in use, as in
            // BuildCustomFieldDefsEditObjList.
            bool used = true;
            if (checkUsage) {
                // Versions are searched by text, and the field definitions go along so that custom
                // fields can be considered too. Values of other tables are searched by record id.
                used =
                    tableCode == kVersionTable
                        ? IsVersionUsedByDefects(value->GetName().GetText(), &GetFieldDefinitions())
                        : IsFieldItemUsedByDefects(tableCode, value->GetRecordID());
            }
            item->SetInUse(used);
            // Ownership passes to the list with release. Sorting on insertion keeps the edit list
            // in order whatever sequence the values arrive in.
            list.AddSorted(item.release());
        }
    } catch (...) {
        LogBuilderFailure("BuildFieldItemEditObjList");
    }
}
