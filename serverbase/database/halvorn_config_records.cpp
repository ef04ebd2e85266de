// The configuration record operations of a project database: field
// definitions with their pop-up items, the built-in item tables, display
// names, field relationships, filters, reports, e-mail templates, list-window
// settings, a deleted user's configuration and attachment archive files.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/bulk/bulk_field_change.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/filters/filter.h"
#include "model/mail/email_template.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/tables/storage_paths.h"

namespace {

// Moves a project's configuration between its tables and the in-memory lists that callers pass in.
// Public reads and saves mostly go through RunConfigRead and RunConfigSave, which hand a lambda to
// RunOperation, while the helpers below them work on the tables directly and rely on the caller's
// operation being open. Tables are read through a shared cursor by ForEachLiveRow, whose callback
// returns true to go on and false to stop, so a step inside a walk must not move that same cursor.
// Saves that span several tables write parent rows before the rows that need their ids, and clean
// up references to removed items once the replacement's id is known. In-memory records get their
// new ids during the save; filters and reports have id and marks put back if it fails.
constexpr const char* kConfigNotInitialized = "Project is not initialized.";
constexpr const char* kConfigBaseNotInitialized = "CHalvornDatabase is not initialized.";
constexpr const char* kConfigInvalidId = "record ID is invalid.";
constexpr const char* kConfigListNotEmpty = "the specified list is not empty.";
constexpr const char* kConfigSaveDefinitions = "Unable to save custom field definitions because ";
constexpr const char* kConfigSaveDefinition = "Unable to save custom field definition because ";

// The label id whose text is fixed outside conversion mode.
constexpr int32_t kConfigUserLoginLabelId = 24938;
constexpr const char* kConfigUserLoginLabel = "View User Login";

// List reports that show issues (TypeToShow 0 and 5) carry custom columns.
bool ConfigShowsCustomColumns(int16_t typeToShow) {
    // Decides which list reports are searched for a column of a deleted custom field;
    // DeleteCustomFieldDefinition leaves reports with other values untouched.
    return typeToShow == 0 || typeToShow == 5;
}

// Null for a missing definition and also for one whose item list is not of the edit kind, since
// the pointer form of dynamic_cast yields null on a mismatch. Callers take null to mean that there
// are no item edits to save.
CFieldItemNameEditObjList* GetConfigEditItemList(const CNBFieldDefinition* definition) {
    return definition != nullptr
               ? dynamic_cast<CFieldItemNameEditObjList*>(definition->GetItemList())
               : nullptr;
}

// A record's id and marks as they were before a save, put back when the save
// rolls back so that the record does not name a row that was never kept.
class CConfigRecordState {
public:
    // The state is captured here, so the object must be built before the save runs; built later it
    // would remember the new id. A null record is accepted because the check for null happens
    // inside the save.
    explicit CConfigRecordState(CItemWithDBRecordId* record)
        : m_pRecord(record),
          m_nRecordId(record != nullptr ? record->GetRecordID() : -1),
          m_bModified(record != nullptr && record->IsModified()),
          m_bDeleted(record != nullptr && record->IsDeleted()) {}
    // Puts back the id and the two marks and nothing else. Without the old id, a new record whose
    // save failed would look stored, and the next save would try to update a row that does not
    // exist.
    void Restore() const {
        if (m_pRecord != nullptr) {
            m_pRecord->SetRecordID(m_nRecordId);
            m_pRecord->SetModified(m_bModified);
            m_pRecord->SetDeleted(m_bDeleted);
        }
    }

private:
    CItemWithDBRecordId* m_pRecord;
    int32_t m_nRecordId;
    bool m_bModified;
    bool m_bDeleted;
};

// Gives the caller an order that does not depend on how the table was walked: rows met as 7, 3, 5
// end up as 3, 5, 7. It replaces whatever primary sort field and direction the list had.
void SortConfigListByRecordId(CItemToZazizList& list) {
    list.SetPrimarySortField(kSortByRecordId);
    list.SetPrimarySortDirection(kSortAscending);
    list.Sort();
}

}  // namespace

// Drops the error number and keeps the text. A caller that wants the number in its log line calls
// TakeLastError itself, as ReplaceFieldDefaultValue does.
std::string CHalvornDatabase::TakeTableError(CTblMgr& manager) {
    int32_t errorNumber = 0;
    return TakeLastError(manager, errorNumber);
}

bool CHalvornDatabase::RunConfigRead(const char* name, const char* firstPart,
                                     const char* notInitialized,
                                     const std::function<bool()>& work) {
    // Reads ask for no transaction and no rollback on an exception. They can therefore be called
    // from inside a save, as UpdateRelationshipsForAddedItems does, without ending the work that
    // the save has under way.
    return RunOperation({.name = name,
                         .firstPart = firstPart,
                         .notInitialized = notInitialized,
                         .transaction = false,
                         .rollbackOnException = false},
                        work);
}

bool CHalvornDatabase::RunConfigSave(const char* name, const char* firstPart,
                                     const char* notInitialized, const std::function<bool()>& work,
                                     bool keepStatus) {
    // Leaves the transaction and rollback settings at RunOperation's defaults, unlike the read
    // form. The work reports failure by returning false, so a lambda passed here must not return
    // true after a write that failed.
    return RunOperation({.name = name,
                         .firstPart = firstPart,
                         .notInitialized = notInitialized,
                         .statusOnEveryPath = true,
                         .keepStatus = keepStatus},
                        work);
}

// ---- Field definitions and their items ----

bool CHalvornDatabase::ReadFieldDefinitionList(CNBFieldDefinitionList* list, bool asEditObjects) {
    // Reads in two passes, definitions first and pop-up items second, because an item row names
    // its definition by record id and can be attached only once that definition is in the list.
    constexpr const char* kFirst = "Unable to read the list of field definitions because ";
    return RunConfigRead(
        "CHalvornDatabase::ReadFieldDefinitionList", kFirst, kConfigNotInitialized, [&] {
            if (list == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "an invalid object was encountered in the list.");
                return false;
            }
            // Emptied, not marked: a re-read list must not keep stored
            // definitions as deleted copies beside the ones read again.
            list->RemoveAll();
            ReserveListCapacity(&m_FieldDefinitionsTblMgr, list, 10, 0);
            bool ok = ForEachLiveRow(m_FieldDefinitionsTblMgr, [&] {
                // The edit form is made when the caller means to change the list and save it
                // again. The unique_ptr frees the object if the row cannot be read; release passes
                // it to the list otherwise.
                std::unique_ptr<CNBFieldDefinition> definition =
                    asEditObjects ? std::make_unique<CNBFieldDefinitionEditObj>()
                                  : std::make_unique<CNBFieldDefinition>();
                if (!m_FieldDefinitionsTblMgr.ReadCurrentRecord(definition.get())) {
                    return false;
                }
                return list->AddItem(definition.release());
            });
            // The item pass is skipped after a failed definition pass, since items of definitions
            // that were not reached would find no owner.
            if (ok) {
                m_CustomFieldItemTblMgr.SortByOrder();
                ok = ForEachLiveRow(m_CustomFieldItemTblMgr, [&] {
                    // Items are matched to the definition's record id, not to its field key. The
                    // two are different numbers, and stored field values use the key instead.
                    CNBFieldDefinition* owner = list->FindByRecordId(
                        kRecordKindDefect, m_CustomFieldItemTblMgr.GetFieldDefinitionRecID());
                    // An item whose definition is absent, is not a custom field or is no longer a
                    // pop-up is passed over. Returning true keeps the walk going, so one such row
                    // does not make the whole read fail.
                    if (owner == nullptr || !owner->IsCustomField() ||
                        owner->GetFieldType() != kFieldControlPopup) {
                        return true;
                    }
                    auto item = std::make_unique<CFieldItemName>();
                    if (!m_CustomFieldItemTblMgr.ReadCurrentRecord(item.get())) {
                        return false;
                    }
                    owner->AddPopupItem(item.release());
                    return true;
                });
                // A relational walk starts again in record-id order, so the
                // items are put in their order once read.
                list->SortPopupItemLists();
            }
            if (!ok) {
                // Either walk may have stopped, and ok does not tell which, so the texts of both
                // tables are joined into one reason.
                const std::string error = TakeTableError(m_FieldDefinitionsTblMgr) +
                                          TakeTableError(m_CustomFieldItemTblMgr);
                LogDatabaseMessageWithReason(kLogError, kFirst, error.c_str());
            }
            // The list is sorted after a failure too, so a caller that gets false may still hold
            // the part that was read and must go by the return value, not by the count.
            list->Sort();
            return ok;
        });
}

bool CHalvornDatabase::SaveCustomFieldDefsList(int32_t recordType, CNBFieldDefinitionList* list,
                                               int16_t mainWindowCount, int32_t writeMode,
                                               bool* relationshipsUpdated) {
    // The whole list is saved as one operation: when any definition, item or relationship write
    // fails, SaveCustomFieldDefinitions returns false and the steps before it are given up as
    // well.
    return RunConfigSave("CHalvornDatabase::SaveCustomFieldDefsList", kConfigSaveDefinitions,
                         kConfigNotInitialized, [&] {
                             return SaveCustomFieldDefinitions(recordType, list, mainWindowCount,
                                                               writeMode, relationshipsUpdated);
                         });
}

void CHalvornDatabase::CollectAddedItems(CNBFieldDefinition* definition,
                                         CAddedFieldItemList& added) {
    // Notes that a field is gaining items, at a time when those items have no record ids yet. The
    // entry starts without values; SaveCustomFieldItemList appends the ids as it writes the rows,
    // and UpdateRelationshipsForAddedItems uses them last.
    CFieldItemNameEditObjList* items = GetConfigEditItemList(definition);
    // Fields whose list has a non-zero option get no entry, so their new items are saved but are
    // not added to any relationship rule.
    if (items != nullptr && items->HasNewItems() && items->GetOption() == 0) {
        added.Append(std::make_unique<CAddedFieldItem>(definition->GetFieldKey()));
    }
}

bool CHalvornDatabase::SaveCustomFieldDefinitions(int32_t recordType, CNBFieldDefinitionList* list,
                                                  int16_t mainWindowCount, int32_t writeMode,
                                                  bool* relationshipsUpdated) {
    // Works in a fixed order: removed definitions, then the note of fields that gain items, then
    // the writes of definitions with their items, and relationships at the end. The flag is
    // cleared first so that each early return leaves it false.
    if (relationshipsUpdated != nullptr) {
        *relationshipsUpdated = false;
    }
    if (list == nullptr) {
        LogDatabaseMessageWithReason(kLogError, kConfigSaveDefinitions,
                                     "unable to read a field definition from the list.");
        return false;
    }
    // A count of -1 means that the caller is not changing the setting. Any other value is stored
    // before the definitions are touched.
    if (mainWindowCount != -1 && !SetCustomFieldsOnMainWindowCount(mainWindowCount)) {
        return false;
    }
    // With exactly this mode the save writes definition settings and nothing else: no removal, no
    // item rows and no relationship update.
    constexpr int32_t kSettingsOnly = kFieldSettingsPart;
    // A bit in writeMode that makes new definitions keep the field id they arrive with instead of
    // being given the next one. It can be combined with the part bits.
    constexpr int32_t kKeepFieldId = 16;
    CAddedFieldItemList added;
    if (writeMode != kSettingsOnly) {
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            CNBFieldDefinition* definition = list->GetDefinitionAt(i);
            if (definition == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kConfigSaveDefinitions,
                                             "unable to read a field definition from the list.");
                return false;
            }
            // Removals come before the writes below. The definition itself stays in the list and
            // is passed over there, so the caller's list still shows it as deleted after the save.
            if (definition->IsDeleted() &&
                !DeleteCustomFieldDefinition(recordType, definition->GetRecordID(),
                                             definition->GetFieldKey())) {
                return false;
            }
        }
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            CNBFieldDefinition* definition = list->GetDefinitionAt(i);
            // The loop above has already refused null entries. New definitions are left out, so
            // the first items of a new field never reach the relationship update; only fields that
            // were stored before can gain items in that sense.
            if (!definition->IsNew() && !definition->IsDeleted() &&
                definition->GetFieldType() == kFieldControlPopup) {
                CollectAddedItems(definition, added);
            }
        }
    }
    for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
        CNBFieldDefinition* definition = list->GetDefinitionAt(i);
        // Already handled by the removal loop, or deliberately left alone in a settings-only save.
        if (definition->IsDeleted()) {
            continue;
        }
        // Each definition has its own mode because a new one needs more written than the caller
        // asked for; changing writeMode itself would carry the extra part over to the definitions
        // that follow.
        int32_t mode = writeMode;
        if (writeMode != kSettingsOnly && definition->IsNew()) {
            // A new row has no stored settings to fall back on, so the settings part is added even
            // if the caller asked for other parts only.
            mode = writeMode | kFieldSettingsPart;
            if (definition->IsCustomField()) {
                SetNewCustomFieldDefaults(definition);
            }
            // Numbers are given only to the project's own fields, those with owner 0, and only
            // without the keep bit. A field that belongs to another entity keeps the number it
            // came with.
            if (definition->GetEntityRID() == 0 && (writeMode & kKeepFieldId) == 0) {
                // The search starts one above the base because AddRulesForParentItems takes a
                // number as custom only when it is greater than the base. With a base of 100 the
                // first candidate is 101, and 100 itself would be read as a built-in field. The id
                // is set on the definition at once, before the next new one asks for its own.
                definition->SetFieldID(
                    static_cast<int16_t>(list->NextCustomFieldId(GetCustomFieldIDBase() + 1)));
            }
        }
        int32_t recordId = -1;
        // Has to come before the item save: for a new definition recordId is known only after this
        // call, and the item rows store it as their link to the definition.
        if (!m_FieldDefinitionsTblMgr.WriteRecordToDatabase(definition, recordId,
                                                            mode & kFieldDefinitionAllParts)) {
            LogDatabaseMessageWithReason(kLogError, kConfigSaveDefinitions,
                                         TakeTableError(m_FieldDefinitionsTblMgr).c_str());
            return false;
        }
        definition->SetRecordID(recordId);
        // The test is on mode, not on writeMode. A field that CollectAddedItems did not note has
        // no entry to find, and SaveCustomFieldItemList accepts null for that case.
        if (mode != kSettingsOnly && definition->GetFieldType() == kFieldControlPopup &&
            !SaveCustomFieldItemList(recordType, definition, recordId,
                                     added.FindByKey(definition->GetFieldKey()))) {
            return false;
        }
    }
    // Relationships are updated after the whole loop, when the ids of all new items have been
    // filled in. Earlier the entries would still be empty and would be skipped.
    if (writeMode != kSettingsOnly && added.GetCount() > 0) {
        if (!UpdateRelationshipsForAddedItems(&added)) {
            return false;
        }
        // True says that the update step ran, not that a rule changed: a field that is no child in
        // any relationship is passed over there without a write. A caller can use it to decide
        // whether to read the relationships again.
        if (relationshipsUpdated != nullptr) {
            *relationshipsUpdated = true;
        }
    }
    return true;
}

void CHalvornDatabase::SetNewCustomFieldDefaults(CNBFieldDefinition* definition) {
    // Pop-up, check box and date fields may carry a default and start with 0. Other kinds start
    // with defaults switched off and the no-default value, so that 0 is not taken for a chosen
    // default.
    switch (definition->GetFieldType()) {
        case kFieldControlPopup:
        case kFieldControlCheckBox:
        case kFieldControlDate:
            definition->SetAllowDeflt(true);
            definition->SetDefaultVal(0);
            break;
        default:
            definition->SetAllowDeflt(false);
            definition->SetDefaultVal(kFieldDefaultNoDefault);
            break;
    }
}

bool CHalvornDatabase::DeleteCustomFieldDefinition(int32_t recordType, int32_t definitionId,
                                                   int32_t fieldKey) {
    // A definition that was added and removed before it was ever saved has no rows anywhere, so
    // there is nothing to undo.
    if (definitionId == -1) {
        return true;
    }
    // Takes the table that failed, because each table manager keeps its own last error; asking a
    // different one would log an unrelated or empty reason.
    auto fail = [&](CTblMgr& table) {
        LogDatabaseMessageWithReason(kLogError, kConfigSaveDefinitions,
                                     TakeTableError(table).c_str());
        return false;
    };
    if (!m_FieldDefinitionsTblMgr.DeleteRecordFromDatabase(definitionId)) {
        return fail(m_FieldDefinitionsTblMgr);
    }
    // Item rows are found by the definition's record id, while the values, relationships and
    // report columns below are found by field key. For a definition in row 40 with key 105, this
    // walk looks for 40 and the later ones for 105.
    bool ok = ForEachLiveRow(m_CustomFieldItemTblMgr, [&] {
        // The condition reads as keep or delete: a row of another definition gives true at once
        // and the walk moves on, and a matching row gives the result of its deletion, so a failed
        // deletion stops the walk.
        return m_CustomFieldItemTblMgr.GetFieldDefinitionRecID() != definitionId ||
               m_CustomFieldItemTblMgr.DeleteCurrentRecordFromDatabase(
                   m_CustomFieldItemTblMgr.GetRecordID());
    });
    if (!ok) {
        return fail(m_CustomFieldItemTblMgr);
    }
    // Owner 0 marks a field of the project itself, whose values are in the common value table.
    // Fields with another owner have theirs in the table that belongs to the record type.
    const bool ownField = FieldKeyOwner(fieldKey) == 0;
    CCustomFieldValueTblMgr* values =
        ownField ? &m_CustomFieldValueTblMgr : GetCustomFieldValueTblMgr(recordType);
    // A record type without a value table of its own has no values to delete, which is not an
    // error.
    if (values != nullptr) {
        ok = ForEachLiveRow(*values, [&] {
            return values->GetCustomFieldDefinitionRecID() != fieldKey ||
                   values->DeleteCurrentRecordFromDatabase(values->GetRecordID());
        });
        if (!ok) {
            return fail(*values);
        }
    }
    // A relationship is useless once either side is gone, so the field is looked for both as
    // parent and as child. Relationships exist here only between the project's own issue fields.
    if (ownField && recordType == kRecordKindDefect) {
        ok = ForEachLiveRow(m_FieldRelationshipTblMgr, [&] {
            if (m_FieldRelationshipTblMgr.GetParentFieldID() != fieldKey &&
                m_FieldRelationshipTblMgr.GetChildFieldID() != fieldKey) {
                return true;
            }
            return m_FieldRelationshipTblMgr.DeleteCurrentRecordFromDatabase(
                m_FieldRelationshipTblMgr.GetRecordID());
        });
        if (!ok) {
            return fail(m_FieldRelationshipTblMgr);
        }
    }
    // A write may select its own row (the relational tables do), which would
    // end the walk: the reports are read first and written after it.
    std::vector<std::unique_ptr<CListReport>> changed;
    ok = ForEachLiveRow(m_ListReportTblMgr, [&] {
        auto report = std::make_unique<CListReport>();
        if (!m_ListReportTblMgr.ReadCurrentRecord(report.get())) {
            return false;
        }
        // RemoveColumn is reached only for reports that can show custom columns. Reports it did
        // not change are freed at the end of the callback and are not written again.
        if (ConfigShowsCustomColumns(report->GetTypeToShow()) && report->RemoveColumn(fieldKey)) {
            changed.push_back(std::move(report));
        }
        return true;
    });
    // Runs after the walk has ended and stops at the first report that cannot be written. If the
    // walk itself failed, no report is written at all.
    for (size_t i = 0; ok && i < changed.size(); ++i) {
        int32_t written = -1;
        ok = m_ListReportTblMgr.WriteRecordToDatabase(changed[i].get(), written, 0);
    }
    return ok || fail(m_ListReportTblMgr);
}

bool CHalvornDatabase::SaveCustomFieldItemList(int32_t recordType, CNBFieldDefinition* definition,
                                               int32_t definitionId, CAddedFieldItem* added) {
    // Saves in two passes over the same list. Live items go first so that new ones get record ids;
    // removed items follow, because their stored values may be moved to an item that was created
    // in this same save.
    CFieldItemNameEditObjList* items = GetConfigEditItemList(definition);
    if (items == nullptr) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
        CFieldItemNameEditObj* item = items->GetEditObjAt(i);
        if (item == nullptr || item->IsDeleted()) {
            continue;
        }
        // Remembered before the write, so that the decision below rests on the state the item had
        // when the save began.
        const bool isNew = item->IsNew();
        int32_t recordId = -1;
        if (!m_CustomFieldItemTblMgr.WriteRecordToDatabase(item, recordId, definitionId)) {
            LogDatabaseMessageWithReason(kLogError, kConfigSaveDefinitions,
                                         TakeTableError(m_CustomFieldItemTblMgr).c_str());
            return false;
        }
        if (isNew) {
            item->SetRecordID(recordId);
            // Only ids of newly created items are noted. An item that was merely renamed or moved
            // is already known to the relationship rules under its old id.
            if (added != nullptr) {
                added->AppendValue(recordId);
            }
        }
    }
    for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
        CFieldItemNameEditObj* item = items->GetEditObjAt(i);
        if (item == nullptr || !item->IsDeleted()) {
            continue;
        }
        // Stays 0 when no live item matches, and values that used the removed item are then set to
        // 0.
        int32_t replacementId = 0;
        for (ArrayIndexT j = 1; j <= items->GetCount(); ++j) {
            const CFieldItemNameEditObj* other = items->GetEditObjAt(j);
            // ReassignTo names the replacement by its order in the list, not by id, since a new
            // item had no id when the user chose it. If item 12 is removed with ReassignTo 2 and
            // the live item of order 2 was just stored as 57, values holding 12 become 57.
            if (other != nullptr && !other->IsDeleted() &&
                other->GetOrder() == item->GetReassignTo()) {
                replacementId = other->GetRecordID();
                break;
            }
        }
        if (!SaveCustomFieldItems(recordType, definition, item->GetRecordID(), replacementId)) {
            return false;
        }
    }
    return true;
}

bool CHalvornDatabase::SaveCustomFieldItems(int32_t recordType, CNBFieldDefinition* definition,
                                            int32_t removedItemId, int32_t replacementId) {
    // Removes one item and redirects what pointed to it: first the item row, then the stored issue
    // values, then the field's default. Leaving out one of the later steps would leave numbers
    // that name no item.
    constexpr const char* kFirst = "Unable to save custom field items because ";
    if (definition == nullptr) {
        return false;
    }
    // For other record types this returns before anything is deleted, so the removed item's row
    // stays in the table.
    if (recordType != kRecordKindDefect) {
        return true;
    }
    if (removedItemId != -1 && !m_CustomFieldItemTblMgr.DeleteRecordFromDatabase(removedItemId)) {
        LogDatabaseMessageWithReason(kLogError, kFirst,
                                     TakeTableError(m_CustomFieldItemTblMgr).c_str());
        return false;
    }
    // For a field owned by another entity only the item row is removed; the value table and the
    // default handled below are those of the project's own fields.
    if (definition->GetEntityRID() != 0) {
        return true;
    }
    // Values are looked up by field key and item id together, so values of other fields are not
    // affected even if they hold the same number.
    const bool ok = ReplaceStoredItemValue(m_CustomFieldValueTblMgr, definition->GetFieldKey(),
                                           removedItemId, replacementId);
    if (!ok) {
        LogDatabaseMessageWithReason(kLogError, kFirst,
                                     TakeTableError(m_CustomFieldValueTblMgr).c_str());
        return false;
    }
    // Owner 0 is certain here because of the return above, and the bare field id is passed since
    // definition rows store owner and id in separate columns.
    return ReplaceFieldDefaultValue(0, definition->GetFieldID(), removedItemId, replacementId);
}

bool CHalvornDatabase::ReplaceFieldDefaultValue(int32_t ownerId, int32_t fieldId, int32_t oldItemId,
                                                int32_t newItemId) {
    // The flag carries the outcome because the walk's own result cannot: the callback returns
    // false after a successful change as well, just to stop. No matching row leaves the flag
    // false, which counts as success.
    bool failed = false;
    ForEachLiveRow(m_FieldDefinitionsTblMgr, [&] {
        // Field id, owner and current default must all match. A field whose default is some other
        // item is left as it is, and so is a field with the same id under a different owner.
        if (m_FieldDefinitionsTblMgr.GetFieldID() != fieldId ||
            m_FieldDefinitionsTblMgr.GetEntityRecID() != ownerId ||
            m_FieldDefinitionsTblMgr.GetDefaultValue() != oldItemId) {
            return true;
        }
        // The full record is read before it is written back so that the settings other than the
        // default keep their stored values.
        CNBFieldDefinition definition;
        failed = !m_FieldDefinitionsTblMgr.ReadCurrentRecord(&definition);
        if (!failed) {
            definition.SetDefaultVal(newItemId);
            int32_t recordId = -1;
            failed = !m_FieldDefinitionsTblMgr.WriteRecordToDatabase(&definition, recordId,
                                                                     kFieldSettingsPart);
        }
        return false;  // only the first such row changes
    });
    if (failed) {
        int32_t errorNumber = 0;
        const std::string error = TakeLastError(m_FieldDefinitionsTblMgr, errorNumber);
        LogDatabaseMessageWithReason(kLogError, "Unable to replace default value because ",
                                     error.c_str(), errorNumber);
        return false;
    }
    return true;
}

bool CHalvornDatabase::SaveEventDefDropdownFieldItems(CNBFieldDefinitionList* list,
                                                      bool* relationshipsUpdated) {
    // Cleared outside the operation, so the caller sees false even if the operation never gets as
    // far as running the lambda.
    if (relationshipsUpdated != nullptr) {
        *relationshipsUpdated = false;
    }
    return RunConfigSave(
        "CHalvornDatabase::SaveEventDefDropdownFieldItems", kConfigSaveDefinition,
        kConfigNotInitialized, [&] {
            if (list == nullptr) {
                return false;
            }
            CAddedFieldItemList added;
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                CNBFieldDefinition* definition = list->GetDefinitionAt(i);
                // Entries that are null, are not pop-ups or have no editable items are passed
                // over, whereas SaveCustomFieldDefinitions refuses the whole list for a null
                // entry. The definitions themselves are not written here, only their items.
                if (definition == nullptr || definition->GetFieldType() != kFieldControlPopup ||
                    GetConfigEditItemList(definition) == nullptr) {
                    continue;
                }
                // Must come before the item save, which looks up the field's entry in added;
                // without an entry the new ids would not be recorded and the relationship update
                // would miss them.
                CollectAddedItems(definition, added);
                // Items hang on the definition's row, as the read finds them.
                if (!SaveCustomFieldItemList(kRecordKindDefect, definition,
                                             definition->GetRecordID(),
                                             added.FindByKey(definition->GetFieldKey()))) {
                    return false;
                }
            }
            if (added.GetCount() > 0) {
                // Runs once, after the loop, so that several changed fields share one read of the
                // relationships.
                if (!UpdateRelationshipsForAddedItems(&added)) {
                    return false;
                }
                if (relationshipsUpdated != nullptr) {
                    *relationshipsUpdated = true;
                }
            }
            return true;
        });
}

bool CHalvornDatabase::SaveCustomFieldItemNameRecord(CFieldItemName* item, int32_t customFieldRef) {
    // Writes a single item under the definition row given by customFieldRef, the same link that
    // SaveCustomFieldItemList stores. It does not extend relationship rules; a new item that must
    // appear in them has to go through one of the list saves.
    constexpr const char* kFirst = "Unable to save custom field item name record because ";
    return RunConfigSave(
        "CHalvornDatabase::SaveCustomFieldItemNameRecord", kFirst, kConfigNotInitialized, [&] {
            if (item == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "an invalid object was encountered in the list.");
                return false;
            }
            int32_t recordId = -1;
            if (!m_CustomFieldItemTblMgr.WriteRecordToDatabase(item, recordId, customFieldRef)) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_CustomFieldItemTblMgr).c_str());
                return false;
            }
            item->SetRecordID(recordId);
            return true;
        });
}

// ---- Built-in item tables and display names ----

bool CHalvornDatabase::ReadFieldItemsIntoItemList(CFieldItemNameList* items,
                                                  CFieldItemTblMgr* table) {
    // Shared reader for the built-in item tables. The table is a parameter, so the wrappers below
    // and AddRulesForParentItems get the same ordering and the same error handling.
    constexpr const char* kFirst = "Unable to read the list of items from the project because ";
    return RunConfigRead(
        "CHalvornDatabase::ReadFieldItemsIntoItemList", kFirst, kConfigNotInitialized, [&] {
            if (items == nullptr || table == nullptr) {
                return false;
            }
            // The list is emptied before anything is read, so a failed read does not leave the
            // caller with its earlier contents.
            items->RemoveAll();
            ReserveListCapacity(table, items, 0, 10);
            // A failed sort is remembered but does not stop the read. The caller then gets a
            // filled list together with false.
            bool result = true;
            if (!table->SortByOrder()) {
                LogDatabaseMessageWithReason(kLogError, kFirst, "sorting by order failed.");
                result = false;
            }
            const bool ok = ForEachLiveRow(*table, [&] {
                auto item = std::make_unique<CFieldItemName>();
                if (!table->ReadCurrentRecord(item.get())) {
                    return false;
                }
                items->AddItem(item.release());
                return true;
            });
            if (!ok) {
                LogDatabaseMessageWithReason(kLogError, kFirst, TakeTableError(*table).c_str());
            }
            items->Sort();
            return result && ok;
        });
}

bool CHalvornDatabase::ReadTypeItemsIntoList(CFieldItemNameList* items) {
    // This and the readers that follow differ only in the table they pass. The log lines are
    // shared too, so the text does not say which kind of item failed.
    return ReadFieldItemsIntoItemList(items, &m_FieldDefectTypeTblMgr);
}
bool CHalvornDatabase::ReadPriorityItemsIntoList(CFieldItemNameList* items) {
    return ReadFieldItemsIntoItemList(items, &m_FieldPriorityTblMgr);
}
bool CHalvornDatabase::ReadSeverityItemsIntoList(CFieldItemNameList* items) {
    return ReadFieldItemsIntoItemList(items, &m_FieldSeverityTblMgr);
}
bool CHalvornDatabase::ReadProductItemsIntoList(CFieldItemNameList* items) {
    return ReadFieldItemsIntoItemList(items, &m_FieldProductTblMgr);
}
bool CHalvornDatabase::ReadDispositionItemsIntoList(CFieldItemNameList* items) {
    return ReadFieldItemsIntoItemList(items, &m_FieldDispositionTblMgr);
}
bool CHalvornDatabase::ReadReproducedItemsIntoList(CFieldItemNameList* items) {
    return ReadFieldItemsIntoItemList(items, &m_FieldReproducedTblMgr);
}
bool CHalvornDatabase::ReadComponentItemsIntoList(CFieldItemNameList* items) {
    return ReadFieldItemsIntoItemList(items, &m_FieldComponentTblMgr);
}
bool CHalvornDatabase::ReadVersionItemsIntoList(CFieldItemNameList* items) {
    return ReadFieldItemsIntoItemList(items, &m_FieldVersionTblMgr);
}

bool CHalvornDatabase::ReadAllFieldDisplayNamesIntoList(CFieldDisplayNameList* list) {
    // Refuses a list that already has entries instead of emptying it, unlike the item and
    // relationship reads. A caller that reads again must clear the list first.
    constexpr const char* kFirst =
        "Unable to read the list of field display names from the project because ";
    return RunConfigRead(
        "CHalvornDatabase::ReadAllFieldDisplayNamesIntoList", kFirst, kConfigNotInitialized, [&] {
            if (list == nullptr || list->GetCount() != 0) {
                LogDatabaseMessageWithReason(kLogError, kFirst, kConfigListNotEmpty);
                return false;
            }
            ReserveListCapacity(&m_FieldNameTblMgr, list, 0, 0);
            // The fixed label is set before the walk so that the names read below already include
            // it. In conversion mode the table is read as it stands.
            if (m_nConversionMode == 0) {
                m_FieldNameTblMgr.SetFieldDisplayName(kConfigUserLoginLabelId,
                                                      kConfigUserLoginLabel);
                bool hasError = false;
                CNBString error;
                // The call above gives nothing back that is used here, so success is judged by
                // asking the table for its last error afterwards.
                m_FieldNameTblMgr.GetLastError(error, &hasError);
                if (hasError) {
                    LogDatabaseMessageWithReason(kLogError, kFirst, error.GetText());
                    return false;
                }
            }
            const bool ok = ForEachLiveRow(m_FieldNameTblMgr, [&] {
                auto name = std::make_unique<CFieldDisplayName>();
                if (!m_FieldNameTblMgr.ReadCurrentRecord(name.get())) {
                    return false;
                }
                return list->AddItem(name.release());
            });
            if (!ok) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_FieldNameTblMgr).c_str());
            }
            return ok;
        });
}

// ---- Field relationships ----

bool CHalvornDatabase::SaveFieldRelationshipList(CRelationalFieldRecordList* list) {
    // Saves the marks in the list as they stand: removed relationships are deleted and the others
    // written. It stops at the first failure, and the entries stay in the list even when their
    // rows are deleted.
    constexpr const char* kFirst = "Unable to save field relationship definitions because ";
    return RunConfigSave(
        "CHalvornDatabase::SaveFieldRelationshipList", kFirst, kConfigNotInitialized, [&] {
            if (list == nullptr) {
                return false;
            }
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                CRelationalFieldRecord* relationship = list->GetAt(i);
                bool ok = true;
                if (relationship == nullptr) {
                    LogDatabaseMessageWithReason(kLogError, kFirst,
                                                 "an invalid object was encountered in the list.");
                    return false;
                }
                // A relationship that was both added and removed before the save has no row, and
                // the test for new keeps a deletion from being tried with an id that does not
                // exist.
                if (relationship->IsDeleted()) {
                    ok =
                        relationship->IsNew() || m_FieldRelationshipTblMgr.DeleteRecordFromDatabase(
                                                     relationship->GetRecordID());
                } else {
                    int32_t recordId = -1;
                    ok = m_FieldRelationshipTblMgr.WriteRecordToDatabase(relationship, recordId, 0);
                    if (ok) {
                        // Without the stored id, a second save of the same list would treat the
                        // relationship as new and add another row.
                        relationship->SetRecordID(recordId);
                    }
                }
                if (!ok) {
                    LogDatabaseMessageWithReason(kLogError, kFirst,
                                                 TakeTableError(m_FieldRelationshipTblMgr).c_str());
                    return false;
                }
            }
            return true;
        });
}

bool CHalvornDatabase::ReadFieldRelationshipsIntoList(CRelationalFieldRecordList* list) {
    // Replaces the list's contents. If a row cannot be read the walk stops, and the list keeps the
    // relationships read up to that point.
    constexpr const char* kFirst =
        "Unable to read the list of field relationships from the project because ";
    return RunConfigRead(
        "CHalvornDatabase::ReadFieldRelationshipsIntoList", kFirst, kConfigNotInitialized, [&] {
            if (list == nullptr) {
                return false;
            }
            list->DeleteAll();
            ReserveListCapacity(&m_FieldRelationshipTblMgr, list, 0, 10);
            const bool ok = ForEachLiveRow(m_FieldRelationshipTblMgr, [&] {
                auto relationship = std::make_unique<CRelationalFieldRecord>();
                if (!m_FieldRelationshipTblMgr.ReadCurrentRecord(relationship.get())) {
                    return false;
                }
                return list->Append(std::move(relationship));
            });
            if (!ok) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_FieldRelationshipTblMgr).c_str());
            }
            return ok;
        });
}

bool CHalvornDatabase::UpdateRelationshipsForAddedItems(CAddedFieldItemList* added) {
    // Works on a fresh copy read from the tables, not on a list the caller may hold, so any such
    // list is out of date afterwards. That is what the relationshipsUpdated flag of the two saves
    // is for.
    CRelationalFieldRecordList relationships;
    if (added == nullptr || !ReadFieldRelationshipsIntoList(&relationships)) {
        return false;
    }
    for (int32_t i = 1; i <= added->GetEntryCount(); ++i) {
        CAddedFieldItem* entry = added->GetAt(i);
        // A field was noted but no new item row was written for it, so there is nothing to allow.
        if (entry == nullptr || entry->GetCount() == 0) {
            continue;
        }
        // The field is looked up as the child only. Where it is the parent, its new items have no
        // rule here; AddRulesForParentItems supplies those when the relationship is next extended
        // from the child's side.
        CRelationalFieldRecord* relationship =
            relationships.FindRelationForChildField(entry->GetFieldKey());
        if (relationship == nullptr) {
            continue;
        }
        // Comes before the children are added, so that parent items which had no rule yet get one
        // and receive the new children as well.
        AddRulesForParentItems(relationship);
        for (ArrayIndexT v = 1; v <= entry->GetCount(); ++v) {
            // New items become allowed under each parent item. Two added items and three rules
            // give six AddChild calls, after which the relationship is written once.
            for (ArrayIndexT r = 1; r <= relationship->GetRuleCount(); ++r) {
                relationship->GetRuleAt(r)->AddChild(entry->GetValue(v));
            }
        }
        int32_t recordId = -1;
        if (!m_FieldRelationshipTblMgr.WriteRecordToDatabase(relationship, recordId, 0)) {
            LogDatabaseMessageWithReason(kLogError, kConfigSaveDefinition,
                                         TakeTableError(m_FieldRelationshipTblMgr).c_str());
            return false;
        }
    }
    return true;
}

int32_t CHalvornDatabase::FindCustomFieldDefinitionRecID(int32_t fieldKey) {
    // Translates a field key into the record id that item rows use. The key combines owner and
    // field id, and both halves are compared with the row's own columns. The result is -1 when no
    // issue field has that key.
    int32_t found = -1;
    ForEachLiveRow(m_FieldDefinitionsTblMgr, [&] {
        if (m_FieldDefinitionsTblMgr.GetEntityType() == kRecordKindDefect &&
            m_FieldDefinitionsTblMgr.GetEntityRecID() == FieldKeyOwner(fieldKey) &&
            m_FieldDefinitionsTblMgr.GetFieldID() == FieldKeyFieldId(fieldKey)) {
            found = m_FieldDefinitionsTblMgr.GetRecordID();
            return false;
        }
        return true;
    });
    return found;
}

bool CHalvornDatabase::AddRulesForParentItems(CRelationalFieldRecord* relationship) {
    // A relationship must be stored and have a parent field before rules can be completed. False
    // covers these cases as well as a failed read.
    if (relationship == nullptr || relationship->IsNew() ||
        relationship->GetParentFieldKey() == 0) {
        return false;
    }
    const int32_t parentKey = relationship->GetParentFieldKey();
    const int32_t parentField = FieldKeyFieldId(parentKey);
    // Custom fields are numbered above the base, as SaveCustomFieldDefinitions assigns them;
    // numbers up to and including the base are built-in fields with tables of their own.
    if (parentField > GetCustomFieldIDBase()) {
        // FLDCUSTM names its field by the definition's record id.
        const int32_t definitionId = FindCustomFieldDefinitionRecID(parentKey);
        const bool ok = ForEachLiveRow(m_CustomFieldItemTblMgr, [&] {
            // The id cannot change during the walk, but -1 has to be excluded so that an unknown
            // field does not match rows by accident.
            if (definitionId != -1 &&
                m_CustomFieldItemTblMgr.GetFieldDefinitionRecID() == definitionId) {
                relationship->EnsureRuleForParentItem(m_CustomFieldItemTblMgr.GetRecordID());
            }
            return true;
        });
        // Adds a rule for value 0 too, which is what a value holds after its item was removed
        // without a replacement.
        relationship->EnsureRuleForParentItem(0);
        return ok;
    }
    CFieldItemTblMgr* table = nullptr;
    // Maps the number of a built-in field to the table with its items. A new built-in field that
    // can act as a parent needs a case here, or its relationships get no further rules.
    switch (parentField) {
        case 3:
            table = &m_FieldProductTblMgr;
            break;
        case 4:
            table = &m_FieldDefectTypeTblMgr;
            break;
        case 5:
            table = &m_FieldPriorityTblMgr;
            break;
        case 24:
            table = &m_FieldComponentTblMgr;
            break;
        case 33:
            table = &m_FieldSeverityTblMgr;
            break;
        case 43:
            table = &m_FieldDispositionTblMgr;
            break;
        default:
            // Built-in fields that are not listed, such as those behind the Reproduced and Version
            // tables, have no rules added.
            return false;
    }
    CFieldItemNameList items(0, 0);
    // This starts a read of its own inside the caller's save, which works because RunConfigRead
    // asks for no transaction.
    if (!ReadFieldItemsIntoItemList(&items, table)) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= items.GetCount(); ++i) {
        relationship->EnsureRuleForParentItem(items.GetItemNameAt(i)->GetRecordID());
    }
    return true;
}

// ---- Filters ----

int32_t CHalvornDatabase::SaveFilterRecord(CFilter* filter) {
    constexpr const char* kFirst = "Unable to save ticket record because ";
    // Set only as the last step of the work, so the id that is returned belongs to a save in which
    // the filter row and its display lines were both written.
    int32_t result = -1;
    const CConfigRecordState before(filter);
    const bool ok =
        RunConfigSave("CHalvornDatabase::SaveFilterRecord", kFirst, kConfigBaseNotInitialized, [&] {
            // The null test can wait until here because CConfigRecordState accepts a null record.
            if (filter == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "an invalid object was encountered in the list.");
                return false;
            }
            int32_t recordId = -1;
            if (!m_FilterTblMgr.WriteRecordToDatabase(filter, recordId, 0)) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_FilterTblMgr).c_str());
                return false;
            }
            // Must precede the display lines: WriteDisplayLines receives only the filter, so this
            // is where a new filter's row id becomes available to it.
            filter->SetRecordID(recordId);
            if (!m_FilterDisplayLineTblMgr.WriteDisplayLines(filter)) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_FilterDisplayLineTblMgr).c_str());
                return false;
            }
            // The marks are cleared only when both tables have been written; until then the filter
            // still counts as changed.
            filter->SetModified(false);
            filter->SetDeleted(false);
            result = recordId;
            return true;
        });
    // Also covers a failure after the lambda has returned true, for example when the operation
    // cannot be completed. By then the filter already carries its new id and cleared marks.
    if (!ok) {
        before.Restore();
        return -1;
    }
    return result;
}

bool CHalvornDatabase::ReadAllFiltersIntoFilterList(CFilterList* list) {
    constexpr const char* kFirst = "Unable to read the list of filters from the project because ";
    return RunConfigRead(
        "CHalvornDatabase::ReadAllFiltersIntoFilterList", kFirst, kConfigBaseNotInitialized, [&] {
            if (list == nullptr || list->GetCount() != 0) {
                LogDatabaseMessageWithReason(kLogError, kFirst, kConfigListNotEmpty);
                return false;
            }
            ReserveListCapacity(&m_FilterTblMgr, list, 20, 10);
            // Doubles as the failure flag: each place where the callback stops the walk sets it
            // first. The log line is written after the walk and the sort.
            const char* reason = nullptr;
            ForEachLiveRow(m_FilterTblMgr, [&] {
                // The list makes the object, so the filter is of whatever kind the list wants.
                // Until AddItem takes it over, the unique_ptr frees it on the early returns.
                std::unique_ptr<CFilter> filter(static_cast<CFilter*>(list->CreateItem()));
                if (!filter) {
                    reason = "creating a filter object failed.";
                    return false;
                }
                // A filter counts as read only with its display lines. The first one that fails
                // ends the walk, and the filters added before it remain in the list.
                if (!m_FilterTblMgr.ReadCurrentRecord(filter.get()) ||
                    !m_FilterDisplayLineTblMgr.ReadDisplayLines(filter.get())) {
                    reason = "reading the filter object failed";
                    return false;
                }
                list->AddItem(filter.release());
                return true;
            });
            SortConfigListByRecordId(*list);
            if (reason != nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst, reason);
                return false;
            }
            return true;
        });
}

bool CHalvornDatabase::DeleteFilterRecord(int32_t filterId) {
    constexpr const char* kFirst = "Unable to delete filter record because ";
    return RunConfigSave(
        "CHalvornDatabase::DeleteFilterRecord", kFirst, kConfigBaseNotInitialized,
        [&] {
            // The value -1 marks a record that was never stored, so it is refused and logged
            // instead of being passed on as a deletion that finds nothing.
            if (filterId == -1) {
                LogDatabaseMessageWithReason(kLogError, kFirst, kConfigInvalidId);
                return false;
            }
            if (!m_FilterTblMgr.DeleteRecordFromDatabase(filterId)) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_FilterTblMgr).c_str());
                return false;
            }
            // Display lines name the filter as their parent and would be left without an owner if
            // only the filter row were deleted.
            if (!m_FilterDisplayLineTblMgr.DeleteRecordsByParentID(filterId)) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_FilterDisplayLineTblMgr).c_str());
                return false;
            }
            return true;
        },
        true);
}

// ---- Reports ----

bool CHalvornDatabase::SaveReportParts(CReport* report, int32_t reportId) {
    // Writes the rows that hang on a report: charts for distribution and trend reports, column
    // formats for list reports. Other kinds have none and succeed at once. The casts rely on the
    // kind matching the object's class, so a class must not report a kind that is not its own.
    switch (report->GetReportKind()) {
        case kReportKindDistrib:
        case kReportKindTrend:
            return m_ReportChartTblMgr.SaveChartsForReport(static_cast<CGraphingReport*>(report),
                                                           reportId);
        case kReportKindList:
            return m_ReportFormatTblMgr.SaveColumnFormatsForReport(
                static_cast<CListReport*>(report), reportId);
        default:
            return true;
    }
}

int32_t CHalvornDatabase::SaveReportRecord(CReport* report) {
    constexpr const char* kFirst = "Unable to save report record because ";
    int32_t result = -1;
    // Taken before the save because the report's id and marks are changed before its charts or
    // column formats are written, and that later step can still fail.
    const CConfigRecordState before(report);
    const bool ok =
        RunConfigSave("CHalvornDatabase::SaveReportRecord", kFirst, kConfigNotInitialized, [&] {
            // A null report gives a null table, so one test and one message cover both a missing
            // report and a kind that has no table.
            CReportTblMgr* table =
                report != nullptr ? GetReportTblMgr(report->GetReportKind()) : nullptr;
            if (table == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst, "unknown report type.");
                return false;
            }
            auto fail = [&](CTblMgr& failed) {
                LogDatabaseMessageWithReason(kLogError, kFirst, TakeTableError(failed).c_str());
                return false;
            };
            int32_t recordId = report->GetRecordID();
            if (report->IsNew()) {
                // A new report gets its id from the common id table, and its row in the kind's
                // table is then inserted under that same id. Ids are therefore not repeated
                // between kinds, and charts and column formats can refer to a report by id alone.
                if (!m_ReportIdTblMgr.WriteRecordToDatabase(report, recordId, 0)) {
                    return fail(m_ReportIdTblMgr);
                }
                // An insert is asked for explicitly: recordId is already a real number at this
                // point, while no row with it exists in the kind's table yet.
                if (!table->InsertRecordInDatabase(report, recordId, 0)) {
                    return fail(*table);
                }
            } else {
                // Kept apart from recordId so that the id-table write in conversion mode cannot
                // change the id used for the report itself.
                int32_t idsId = -1;
                // A report that is already stored normally has its row in the id table, so that
                // table is written again only in conversion mode.
                if (m_nConversionMode != 0 &&
                    !m_ReportIdTblMgr.WriteRecordToDatabase(report, idsId, 0)) {
                    return fail(m_ReportIdTblMgr);
                }
                if (!table->WriteRecordToDatabase(report, recordId, 0)) {
                    return fail(*table);
                }
            }
            report->SetRecordID(recordId);
            report->SetModified(false);
            report->SetDeleted(false);
            // The id is passed on its own as well, and for a new report it is the one just given
            // out by the id table.
            if (!SaveReportParts(report, recordId)) {
                return false;  // rolled back without a line of its own
            }
            result = recordId;
            return true;
        });
    if (!ok) {
        before.Restore();
        return -1;
    }
    return result;
}

bool CHalvornDatabase::ReadReportsOfKind(CReportList* list, int16_t kind, const char* firstPart,
                                         const char* name) {
    return RunConfigRead(name, firstPart, kConfigNotInitialized, [&] {
        CReportTblMgr* table = GetReportTblMgr(kind);
        if (list == nullptr || table == nullptr) {
            return false;
        }
        bool result = true;
        // A report that cannot be created or read is logged and skipped, and the walk goes on. One
        // bad row costs the caller that report but not the others; false then means that the list
        // is incomplete. The filter read stops at the first failure instead.
        ForEachLiveRow(*table, [&] {
            std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
            if (!report) {
                LogDatabaseMessageWithReason(kLogError, firstPart,
                                             "creating a report object failed.");
                result = false;
                return true;
            }
            bool read = table->ReadCurrentRecord(report.get());
            // The parts are read for the same kinds for which SaveReportParts writes them. The two
            // must be changed together, or stored parts would not come back.
            if (read && (kind == kReportKindDistrib || kind == kReportKindTrend)) {
                read = m_ReportChartTblMgr.ReadChartsForReport(
                    static_cast<CGraphingReport*>(report.get()));
            } else if (read && kind == kReportKindList) {
                read = m_ReportFormatTblMgr.ReadColumnFormatsForReport(
                    static_cast<CListReport*>(report.get()));
            }
            if (!read) {
                LogDatabaseMessageWithReason(kLogError, firstPart,
                                             "reading the report object failed");
                result = false;
                // Returning here frees the half-read report, so the list never holds one without
                // its charts or column formats.
                return true;
            }
            list->AddItem(report.release());
            return true;
        });
        SortConfigListByRecordId(*list);
        return result;
    });
}

bool CHalvornDatabase::ReadAllDetailReportsIntoReportList(CReportList* list) {
    // The kind selects the table, the class that is created and the parts that are read. The
    // readers add to the list without emptying it, so one list can collect the reports of several
    // kinds.
    return ReadReportsOfKind(list, kReportKindDetail,
                             "Unable to read the list of detail reports from the project because ",
                             "CHalvornDatabase::ReadAllDetailReportsIntoReportList");
}

bool CHalvornDatabase::ReadAllDistribReportsIntoReportList(CReportList* list) {
    return ReadReportsOfKind(
        list, kReportKindDistrib,
        "Unable to read the list of distribution reports from the project because ",
        "CHalvornDatabase::ReadAllDistribReportsIntoReportList");
}

bool CHalvornDatabase::ReadAllListReportsIntoReportList(CReportList* list) {
    return ReadReportsOfKind(list, kReportKindList,
                             "Unable to read the list of list reports from the project because ",
                             "CHalvornDatabase::ReadAllListReportsIntoReportList");
}

bool CHalvornDatabase::ReadAllTrendReportsIntoReportList(CReportList* list) {
    return ReadReportsOfKind(list, kReportKindTrend,
                             "Unable to read the list of trend reports from the project because ",
                             "CHalvornDatabase::ReadAllTrendReportsIntoReportList");
}

bool CHalvornDatabase::DeleteReportRows(int32_t reportId, CReportTblMgr* table) {
    // Removes the id row, charts and column formats without asking for the kind, since a report
    // has no rows in the part tables that do not apply to it. The || chain stops at the first
    // deletion that fails.
    if (!m_ReportIdTblMgr.DeleteRecordFromDatabase(reportId) ||
        !m_ReportChartTblMgr.DeleteChartsForReportFromDatabase(reportId) ||
        !m_ReportFormatTblMgr.DeleteColumnFormatsForReportFromDatabase(reportId)) {
        return false;
    }
    // A null table leaves the kind's own row in place. DeleteUserReports uses this because it is
    // walking that table and has to delete the row through the cursor.
    return table == nullptr || table->DeleteRecordFromDatabase(reportId);
}

bool CHalvornDatabase::DeleteReportRecord(int32_t reportId, int32_t reportKind) {
    constexpr const char* kFirst = "Unable to delete report record because ";
    return RunConfigSave("CHalvornDatabase::DeleteReportRecord", kFirst, kConfigNotInitialized,
                         [&] {
                             if (reportId == -1) {
                                 LogDatabaseMessageWithReason(kLogError, kFirst, kConfigInvalidId);
                                 return false;
                             }
                             // The kind is needed only to find the table with the report's own
                             // row; the other rows are found by id alone.
                             return DeleteReportRows(reportId, GetReportTblMgr(reportKind));
                         });
}

// ---- E-mail templates ----

bool CHalvornDatabase::SaveEmailTemplates(CEmailTemplateList* templates,
                                          CAdvDynamicArray* deletedKeys) {
    constexpr const char* kFirst = "Unable to save email templates because ";
    return RunConfigSave(
        "CHalvornDatabase::SaveEmailTemplates", kFirst, kConfigNotInitialized, [&] {
            if (templates == nullptr) {
                return false;
            }
            // Walks backwards because entries are taken out on the way. With entries 2 and 4 of
            // four marked, removing 4 and then 2 leaves the positions still to be visited
            // unchanged; a forward walk would skip the entry that moves up.
            for (ArrayIndexT i = templates->GetCount(); i >= 1; --i) {
                CEmailTemplate* entry = templates->GetFullTemplateAt(i);
                if (entry == nullptr || !entry->IsDeleted()) {
                    continue;
                }
                if (!DeleteEmailTemplate(entry->GetRecordID())) {
                    return false;
                }
                // The key has to be taken before the entry is freed below. It tells the caller
                // which templates went, since they are no longer in the list afterwards.
                if (deletedKeys != nullptr) {
                    deletedKeys->AddUnique(entry->GetKey());
                }
                // The entry is taken out of the list before it is freed, so the list does not keep
                // a pointer to memory that is gone.
                templates->RemoveItems(1, i);
                delete entry;
            }
            // What is left needs to be written, and the positions have closed up, so the count is
            // asked for again.
            for (ArrayIndexT i = 1; i <= templates->GetCount(); ++i) {
                CEmailTemplate* entry = templates->GetFullTemplateAt(i);
                int32_t recordId = -1;
                if (!m_EmailTemplateTblMgr.WriteRecordToDatabase(entry, recordId, 0)) {
                    LogDatabaseMessageWithReason(kLogError, kFirst,
                                                 TakeTableError(m_EmailTemplateTblMgr).c_str());
                    return false;
                }
                entry->SetRecordID(recordId);
            }
            return true;
        });
}

bool CHalvornDatabase::ReadEmailTemplates(CEmailTemplateList* templates) {
    constexpr const char* kFirst = "Unable to read email templates from the project because ";
    return RunConfigRead(
        "CHalvornDatabase::ReadEmailTemplates", kFirst, kConfigNotInitialized, [&] {
            if (templates == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst, "creating a report object failed.");
                return false;
            }
            // The first row that cannot be read ends the walk. Templates read before it stay in
            // the list, which was not emptied beforehand.
            const bool ok = ForEachLiveRow(m_EmailTemplateTblMgr, [&] {
                auto entry = std::make_unique<CEmailTemplate>();
                if (!m_EmailTemplateTblMgr.ReadCurrentRecord(entry.get())) {
                    return false;
                }
                return templates->AddItem(entry.release());
            });
            if (!ok) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             TakeTableError(m_EmailTemplateTblMgr).c_str());
            }
            return ok;
        });
}

bool CHalvornDatabase::DeleteEmailTemplate(int32_t templateId) {
    constexpr const char* kFirst = "Unable to delete the email template because ";
    // Does not go through RunOperation, so it carries its own checks and its own catch and starts
    // no transaction. Called from SaveEmailTemplates, it is part of that save, whose false return
    // then gives up the other changes too.
    try {
        if (!m_bInitialized) {
            LogDatabaseMessageWithReason(kLogError, kFirst,
                                         "Unable to open database tables because the Database "
                                         "object is not yet initialized.");
            return false;
        }
        if (templateId == -1) {
            LogDatabaseMessageWithReason(kLogError, kFirst, kConfigInvalidId);
            return false;
        }
        if (!m_EmailTemplateTblMgr.DeleteRecordFromDatabase(templateId)) {
            LogDatabaseMessageWithReason(kLogError, kFirst,
                                         TakeTableError(m_EmailTemplateTblMgr).c_str());
            return false;
        }
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDatabase::DeleteEmailTemplate", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}

// ---- List windows ----

bool CHalvornDatabase::SaveListWindowAttributeRecord(int32_t userId, int32_t listId,
                                                     const CListWindowAttribute* attribute) {
    constexpr const char* kFirst = "Unable to save window attribute record because ";
    return RunConfigSave(
        "CHalvornDatabase::SaveListWindowAttributeRecord", kFirst, kConfigNotInitialized, [&] {
            // A null attribute leaves the work by an exception and not by a false return, so no
            // line with a reason is logged at this point.
            if (attribute == nullptr) {
                throw std::invalid_argument("no list-window attribute");
            }
            if (userId == -1) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "cannot save user settings without a user ID.");
                return false;
            }
            // The window's row comes first and its columns after it. Both helpers only return
            // false, and the log lines here tell which of the two steps failed.
            if (!WriteListWindowAttribute(userId, listId, attribute)) {
                LogDatabaseMessageWithReason(
                    kLogError, kFirst,
                    "of an error writing a list window attribute record to the project.");
                return false;
            }
            if (!WriteListWindowColumns(userId, listId, attribute)) {
                LogDatabaseMessageWithReason(
                    kLogError, kFirst,
                    "of an error writing a list column attribute record to the project.");
                return false;
            }
            return true;
        });
}

bool CHalvornDatabase::WriteListWindowAttribute(int32_t userId, int32_t listId,
                                                const CListWindowAttribute* attribute) {
    // A window is identified by user and list id together, but the table can be searched by user
    // only, so the user's rows are gone through until the list id matches.
    bool found = false;
    bool ok = m_ListWinAttributeTblMgr.SeekByParentID(userId, found);
    while (ok && found) {
        if (m_ListWinAttributeTblMgr.GetListID() == listId) {
            return m_ListWinAttributeTblMgr.WriteCurrentListWindowRecord(attribute, userId, listId);
        }
        ok = m_ListWinAttributeTblMgr.SeekToNextByParentID(userId, found);
    }
    // Reached when no row matched or a search failed. Testing ok first keeps a failed search from
    // being taken for a missing row, which would add a second row for the same window.
    return ok && m_ListWinAttributeTblMgr.InsertListWindowRecord(attribute, userId, listId);
}

bool CHalvornDatabase::WriteListWindowColumns(int32_t userId, int32_t listId,
                                              const CListWindowAttribute* attribute) {
    // Reuses the rows already stored for the window instead of deleting and inserting them all.
    // With five stored rows and three columns, rows one to three are overwritten and the other two
    // deleted; with two stored rows and three columns, two are overwritten and the third column is
    // inserted.
    const CColumnAttributeList& columns = attribute->GetColumnAttributeList();
    // Serves as the index into the list and as the position stored with the column, so both count
    // from 1 and stay in step.
    ArrayIndexT next = 1;
    bool found = false;
    bool ok = m_ListWinColAttributeTblMgr.SeekByParentID(userId, found);
    while (ok && found) {
        // Rows of the user's other windows are met on the way and must not use up a column, so
        // next moves on only for rows of this list.
        if (m_ListWinColAttributeTblMgr.GetListID() == listId) {
            if (next <= columns.GetCount()) {
                if (!m_ListWinColAttributeTblMgr.WriteCurrentUserSettingRecord(
                        columns.GetAt(next), userId, listId, static_cast<int16_t>(next))) {
                    return false;
                }
                ++next;
            } else if (!m_ListWinColAttributeTblMgr.DeleteCurrentRecordFromDatabase(
                           m_ListWinColAttributeTblMgr.GetRecordID())) {
                return false;
            }
        }
        ok = m_ListWinColAttributeTblMgr.SeekToNextByParentID(userId, found);
    }
    // Continues where the loop above stopped, so only columns without a row are inserted. If a
    // search failed, ok is false and nothing is added.
    for (; ok && next <= columns.GetCount(); ++next) {
        ok = m_ListWinColAttributeTblMgr.InsertListColumnRecord(columns.GetAt(next), userId, listId,
                                                                static_cast<int16_t>(next));
    }
    return ok;
}

bool CHalvornDatabase::InsertListWindowAttributeRecord(const CListWindowAttribute* attribute,
                                                       int32_t userId, int32_t listId) {
    constexpr const char* kFirst = "Unable to save a list window attribute record because ";
    // Inserts without looking for existing rows, so it fits only a user and list that have none
    // stored; otherwise SaveListWindowAttributeRecord is the one to use. It opens no operation of
    // its own, so a failure halfway leaves it to the caller to undo the rows already written.
    if (attribute == nullptr) {
        LogDatabaseMessageWithReason(kLogError, kFirst, "attribute pointer is NULL");
        return false;
    }
    if (!m_ListWinAttributeTblMgr.InsertListWindowRecord(attribute, userId, listId)) {
        LogDatabaseMessageWithReason(kLogError, kFirst,
                                     TakeTableError(m_ListWinAttributeTblMgr).c_str());
        return false;
    }
    const CColumnAttributeList& columns = attribute->GetColumnAttributeList();
    // The loop index is stored as the column's position, which is how the order of the columns is
    // kept.
    for (ArrayIndexT i = 1; i <= columns.GetCount(); ++i) {
        const CColumnAttribute* column = columns.GetAt(i);
        if (column == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kFirst, "error fetching from list");
            return false;
        }
        if (!m_ListWinColAttributeTblMgr.InsertListColumnRecord(column, userId, listId,
                                                                static_cast<int16_t>(i))) {
            LogDatabaseMessageWithReason(kLogError, kFirst,
                                         TakeTableError(m_ListWinColAttributeTblMgr).c_str());
            return false;
        }
    }
    return true;
}

// ---- A deleted user's configuration ----

bool CHalvornDatabase::DeleteUserReports(int32_t userId, CReportTblMgr* table) {
    if (table == nullptr) {
        return false;
    }
    return ForEachLiveRow(*table, [&] {
        // Rows of other users are passed over with true, which keeps the walk going.
        if (table->GetOwnerUserID() != userId) {
            return true;
        }
        // Reports in this access state outlive their owner: they are handed to user 0 and keep
        // their charts and formats. Other reports of the user are deleted.
        if (table->GetAccessState() == 1) {
            return table->SetOwnerUserID(0);
        }
        // The kind table's row goes last, where the walk stands: the others
        // do not move its cursor, and a seek would end the walk.
        const int32_t reportId = table->GetRecordID();
        return DeleteReportRows(reportId, nullptr) &&
               table->DeleteCurrentRecordFromDatabase(reportId);
    });
}

bool CHalvornDatabase::DeleteUserFilters(int32_t userId) {
    // Follows the same rule as the reports: filters in access state 1 pass to user 0 and the rest
    // are deleted.
    return ForEachLiveRow(m_FilterTblMgr, [&] {
        if (m_FilterTblMgr.GetOwnerUserID() != userId) {
            return true;
        }
        if (m_FilterTblMgr.GetAccessState() == 1) {
            return m_FilterTblMgr.SetOwnerUserID(0);
        }
        // The id is read while the cursor is on the row. The display lines are in another table,
        // so deleting them first does not disturb the walk, and the filter's row then goes through
        // the cursor.
        const int32_t filterId = m_FilterTblMgr.GetRecordID();
        return m_FilterDisplayLineTblMgr.DeleteRecordsByParentID(filterId) &&
               m_FilterTblMgr.DeleteCurrentRecordFromDatabase(filterId);
    });
}

bool CHalvornDatabase::DeleteUserListWindowAttributes(int32_t userId) {
    // The user is the parent of these rows, so a single call removes the settings of all the
    // user's list windows. The columns are in a table of their own and need
    // DeleteUserListWindowColumns as well.
    return m_ListWinAttributeTblMgr.DeleteRecordsByParentID(userId);
}

bool CHalvornDatabase::DeleteUserListWindowColumns(int32_t userId) {
    return m_ListWinColAttributeTblMgr.DeleteRecordsByParentID(userId);
}

// ---- Attachment archive files ----

int32_t CHalvornDatabase::GetNextArchiveFileNumber() {
    // One above the highest number in the attachment table: 8 when the highest is 7. Nothing is
    // reserved, so a second call gives the same number until an attachment using it has been
    // stored.
    return m_FileAttachmentTblMgr.GetHighestArchiveFileNumber() + 1;
}

bool CHalvornDatabase::IsSafeArchiveName(const char* name, int32_t length) {
    // Accepts a bare file name only. A leading dot is refused, which covers hidden files as well
    // as the names for the current and parent folder.
    if (name == nullptr || name[0] == '\0' || name[0] == '.') {
        return false;
    }
    const std::string_view text(name);
    // A length of zero or more must equal the text up to the first zero byte. A name of three
    // bytes with a zero in the middle measures 1 and is refused, since the part behind the zero
    // would otherwise go unnoticed. A negative length skips the comparison.
    if (length >= 0 && text.size() != static_cast<size_t>(length)) {
        return false;
    }
    // Both kinds of slash are refused on each platform, so the name cannot point into another
    // folder. Two dots in a row are refused anywhere, so a name such as a..b is turned down too.
    return text.find_first_of("/\\") == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

bool CHalvornDatabase::DeleteAttachmentArchiveFile(const char* archiveName) {
    try {
        // Checked before the name is used in the count or in a path, because the result may be
        // that a file is deleted.
        if (!IsSafeArchiveName(archiveName)) {
            LogDatabaseMessage(kLogError,
                               "Unable to delete the attachment archive file because its name is "
                               "not a valid archive file name.");
            return false;
        }
        // Only a count of exactly none lets the file go: a failed count keeps it.
        const int32_t users =
            m_FileAttachmentTblMgr.CountOfAttachmentsUsingArchiveFile(archiveName);
        if (users < 0) {
            LogDatabaseMessage(kLogError,
                               "Unable to delete the attachment archive file because the "
                               "attachments using it could not be counted.");
            return false;
        }
        // Several attachments can share one archive file. While one of them still uses it the file
        // stays, and the call reports success because nothing went wrong.
        if (users > 0) {
            return true;
        }
        CNBString folder;
        BuildAttachmentDirectoryPath(folder, m_strDatabaseDirectory.GetText());
        CNBString path;
        // A result of 0 means that no path was built, so there is nothing that could be deleted.
        if (JoinPath(folder.GetText(), archiveName, path) == 0) {
            return false;
        }
        // A file that is not there counts as done, so the call can be repeated. The same answer is
        // given if the path names something other than a regular file, which is left alone.
        if (!IsRegularFile(path.GetText(), 'e')) {
            return true;
        }
        // Inside a transaction the file goes only once the outermost scope
        // commits, so a rollback keeps it.
        return m_connectionMgr.DeleteFileAfterCommit(path.GetText());
    } catch (...) {
        LogUnexpectedError(kLogError, "CHalvornDatabase::DeleteAttachmentArchiveFile", 0,
                           m_strDatabaseDirectory.GetText());
        return false;
    }
}
