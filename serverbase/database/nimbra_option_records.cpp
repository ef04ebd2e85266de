// The project-wide settings of a tracker project: its options with the
// project's own spell-check row, the built-in pop-up items with what happens
// to the issues that used a removed or renamed item, the renameable labels,
// the events' values of custom pop-up fields, and the source-control
// settings.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/scc_file_record.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/nimbra_database.h"

namespace {

// The SPELLCHK row of the project itself; users' rows carry their ids.
constexpr int32_t kOptProjectSpellChkId = 2147483647;

// The first two texts join into one log sentence: "Unable to save field item list because invalid
// field item table pointer." The openings end in "because " with the blank, so the reason must
// follow directly.
constexpr const char* kOptSaveItemList = "Unable to save field item list because ";
constexpr const char* kOptInvalidItemTable = "invalid field item table pointer.";
constexpr const char* kOptSavePaths = "Unable to save SCCI Project paths because ";

// The built-in field a renameable label names; 0 for none.
int32_t LabelFieldId(int32_t labelId) {
    // Function-local static, built on the first call. The field ids agree with ItemFieldId where
    // both know the field: label 26010 gives 5, the id that 'prio' has there.
    static const std::map<int32_t, int32_t> kFields = {
        {26007, 2},  {26008, 4},  {26009, 43}, {26010, 5},  {26011, 3}, {26012, 24}, {26013, 25},
        {26014, 33}, {26015, 28}, {26016, 27}, {26017, 6},  {26018, 9}, {26019, 8},  {26021, 12},
        {26023, 54}, {26024, 11}, {26025, 58}, {26026, 13}, {26027, 64}};
    const auto found = kFields.find(labelId);
    return found == kFields.end() ? 0 : found->second;
}

// The FLDDFNTN field id of a built-in pop-up field; 0 for 'vrsn' and others.
int32_t ItemFieldId(int32_t fieldCode) {
    static const std::map<int32_t, int32_t> kFields = {
        {NBKindCode("comp"), 24}, {NBKindCode("prio"), 5},  {NBKindCode("prod"), 3},
        {NBKindCode("rpro"), 11}, {NBKindCode("sevr"), 33}, {NBKindCode("type"), 4},
        {NBKindCode("usta"), 43}};
    const auto found = kFields.find(fieldCode);
    return found == kFields.end() ? 0 : found->second;
}

// Issues and events store a version's text, not an item id, so this code takes its own path in
// SaveOneFieldItem and ApplyRemovedItem: a rename or removal has to rewrite the stored texts.
constexpr int32_t kOptVersionCode = NBKindCode("vrsn");
// A removed version's replacement order that leaves the issues alone.
constexpr int32_t kOptReassignLeaveRecords = -3;

// Replaces each occurrence from left to right. Text put in is not searched again, so replacing "a"
// by "aa" in "aba" gives "aabaa" and ends.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // find() matches an empty string at the current position every time, so without this return
    // the loop would never end.
    if (from.empty()) {
        return;
    }
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

// ---- Options and the project's spell-check row ----

bool CNimbraDatabase::SaveNBDbOptions(CNBDbOptions* options) {
    static constexpr const char* kFirst = "Unable to save project options because ";
    // The flag after the method's name is true in the methods that write and false in the readers.
    // Options and spell-check row are saved in one operation, which fails when either does.
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveNBDbOptions", true, [&] {
        if (options == nullptr) {
            throw std::invalid_argument("no options");
        }
        if (!m_DbOptionsTblMgr.SaveOptions(*options)) {
            LogLastTableError(kFirst, m_DbOptionsTblMgr);
            return false;
        }
        std::string error;
        if (!WriteProjectSpellChk(*options, error)) {
            LogDatabaseMessageWithReason(kLogError, kFirst, error.c_str());
            return false;
        }
        return true;
    });
}

bool CNimbraDatabase::ReadNBDbOptions(CNBDbOptions* options) {
    static constexpr const char* kFirst =
        "Unable to read project options from the project because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::ReadNBDbOptions", false, [&] {
        if (options == nullptr) {
            throw std::invalid_argument("no options");
        }
        if (!m_DbOptionsTblMgr.GetOptions(*options)) {
            LogLastTableError(kFirst, m_DbOptionsTblMgr);
            return false;
        }
        if (!ReadNBDbOptionsSpellChk(options)) {
            LogLastTableError(kFirst, m_SpellChkTblMgr);
            return false;
        }
        return true;
    });
}

// Saves the spell-check row alone, without RunRecordOperation. A null argument gives false with no
// log line; a table failure is logged in WriteProjectSpellChk, so the error text can be dropped
// here.
bool CNimbraDatabase::WriteNBDbOptionsSpellChk(CNBDbOptions* options) {
    std::string error;
    return options != nullptr && WriteProjectSpellChk(*options, error);
}

// Updates the project's row when it exists and inserts it otherwise, so saving twice leaves a
// single row. A failure is logged here and its reason also handed back in error.
bool CNimbraDatabase::WriteProjectSpellChk(CNBDbOptions& options, std::string& error) {
    CUserLexiconInfo& lexicon = options.GetLexiconInfo();
    bool found = false;
    // After a failed seek the current row is unknown and may be a user's.
    bool ok = m_SpellChkTblMgr.SeekByRecordID(kOptProjectSpellChkId, found);
    if (ok && found) {
        // The lexicon object may carry an id of its own. It borrows the reserved id so the write
        // goes to the project's row, and gets its own id back whether or not the write worked.
        const int32_t ownId = lexicon.GetRecordID();
        lexicon.SetRecordID(kOptProjectSpellChkId);
        int32_t written = -1;
        ok = m_SpellChkTblMgr.WriteRecordToDatabase(&lexicon, written, 0);
        lexicon.SetRecordID(ownId);
    } else if (ok) {
        // In this mode the object itself takes the reserved id before the insert and keeps it
        // afterwards. In the normal mode the id goes only as an argument to
        // InsertRecordInDatabase.
        if (m_nConversionMode != 0) {
            lexicon.SetRecordID(kOptProjectSpellChkId);
        }
        ok = m_SpellChkTblMgr.InsertRecordInDatabase(&lexicon, kOptProjectSpellChkId, 0);
    }
    if (!ok) {
        error = TakeTableError(m_SpellChkTblMgr);
        LogDatabaseMessageWithReason(
            kLogError, "Unable to save project spell check options to the project because ",
            error.c_str());
    }
    return ok;
}

// The initialization check is made here as well, so a direct call, outside ReadNBDbOptions, fails
// with a logged reason. A null argument or a failed seek returns false without a log line;
// ReadNBDbOptions logs the table's error itself.
bool CNimbraDatabase::ReadNBDbOptionsSpellChk(CNBDbOptions* options) {
    if (!m_bInitialized) {
        LogDatabaseMessageWithReason(
            kLogError, "Unable to read project spell check options from the project because ",
            kNotInitializedReason);
        return false;
    }
    if (options == nullptr) {
        return false;
    }
    bool found = false;
    if (!m_SpellChkTblMgr.SeekByRecordID(kOptProjectSpellChkId, found)) {
        return false;
    }
    // A missing row counts as success and leaves the lexicon unchanged: an object preset to
    // language 42 still holds 42 after the read.
    return !found || m_SpellChkTblMgr.ReadCurrentRecord(&options->GetLexiconInfo());
}

// ---- Built-in pop-up items ----

CFieldItemTblMgr* CNimbraDatabase::GetFieldItemTable(int32_t fieldCode) {
    // Gives a pointer to a table that belongs to this object, so callers must not delete it. An
    // unknown code gives null, which both save methods check before they use the table.
    switch (fieldCode) {
        case NBKindCode("comp"):
            return &m_FieldComponentTblMgr;
        case NBKindCode("prio"):
            return &m_FieldPriorityTblMgr;
        case NBKindCode("prod"):
            return &m_FieldProductTblMgr;
        case NBKindCode("rpro"):
            return &m_FieldReproducedTblMgr;
        case NBKindCode("sevr"):
            return &m_FieldSeverityTblMgr;
        case NBKindCode("type"):
            return &m_FieldDefectTypeTblMgr;
        case NBKindCode("usta"):
            return &m_FieldDispositionTblMgr;
        case kOptVersionCode:
            return &m_FieldVersionTblMgr;
        default:
            return nullptr;
    }
}

// Writes one item and puts the id of its row into the item. Unlike SaveFieldItemList it ignores
// the deleted mark and does not carry a renamed version into the issues, so edits that need either
// go through the list.
bool CNimbraDatabase::SaveFieldItemNameRecord(CFieldItemName* item, int32_t fieldCode) {
    static constexpr const char* kFirst = "Unable to save field item name record because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveFieldItemNameRecord", true, [&] {
        CFieldItemTblMgr* table = GetFieldItemTable(fieldCode);
        if (table == nullptr) {
            LogDatabaseMessageWithReason(kLogError, kFirst, kOptInvalidItemTable);
            return false;
        }
        if (item == nullptr) {
            throw std::invalid_argument("no item");
        }
        int32_t recordId = -1;
        if (!table->WriteRecordToDatabase(item, recordId, 0)) {
            LogLastTableError(kFirst, *table);
            return false;
        }
        item->SetRecordID(recordId);
        return true;
    });
}

// Saves an edited list in three steps: each item is written or deleted, then the issues of deleted
// items are moved, then the relationships are saved. The first failure ends the work. Written
// items come back with their record ids.
bool CNimbraDatabase::SaveFieldItemList(CFieldItemNameList* items,
                                        CRelationalFieldRecordList* relationships) {
    static constexpr const char* kName = "CNimbraDatabase::SaveFieldItemList";
    if (items == nullptr) {
        LogUnexpectedError(kLogError, kName, 0, m_strDatabaseDirectory.GetText());
        return false;
    }
    const int32_t fieldCode = items->GetItemKind();
    CFieldItemTblMgr* table = GetFieldItemTable(fieldCode);
    if (table == nullptr) {
        LogDatabaseMessageWithReason(kLogError, kOptSaveItemList, kOptInvalidItemTable);
        return false;
    }
    // A plain CFieldItemNameList has no option to ask, so its new items join no rules. With an
    // edit list the option must be 0; any other value still saves the relationships, only without
    // the new items.
    auto* editList = dynamic_cast<CFieldItemNameEditObjList*>(items);
    const bool addToRules =
        relationships != nullptr && editList != nullptr && editList->GetOption() == 0;
    return RunRecordOperation(kOptSaveItemList, kName, true, [&] {
        // Positions are 1-based. This loop finishes before the first reassignment, so an item
        // added in this save already has its record id when a removed item names it as
        // replacement.
        for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
            if (!SaveOneFieldItem(*table, fieldCode, items->GetItemNameAt(i),
                                  addToRules ? relationships : nullptr)) {
                return false;
            }
        }
        for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
            auto* item = dynamic_cast<CFieldItemNameEditObj*>(items->GetItemNameAt(i));
            if (item != nullptr && item->IsDeleted() &&
                !ApplyRemovedItem(*items, fieldCode, *item)) {
                return false;
            }
        }
        // Comes last because SaveOneFieldItem may have added new values to the rules; an earlier
        // save would store the rules without them.
        if (relationships != nullptr && !SaveFieldRelationshipList(relationships)) {
            return false;
        }
        return true;
    });
}

bool CNimbraDatabase::SaveOneFieldItem(CFieldItemTblMgr& table, int32_t fieldCode,
                                       CFieldItemName* item,
                                       CRelationalFieldRecordList* relationships) {
    if (item == nullptr) {
        LogDatabaseMessageWithReason(kLogError, kOptSaveItemList,
                                     "an invalid object was encountered in the list.");
        return false;
    }
    if (item->IsDeleted()) {
        // An item added and deleted within the same edit has no row, so there is nothing to delete
        // and that is success.
        if (item->IsNew() || table.DeleteRecordFromDatabase(item->GetRecordID())) {
            return true;
        }
        LogLastTableError(kOptSaveItemList, table);
        return false;
    }
    // Read before the write, since the item receives its record id below and the rule step still
    // has to know that it was new.
    const bool isNew = item->IsNew();
    // The old name can only be read while the row still holds it, so this runs before the write.
    // Other fields need no such step: issues refer to their items by id, and a new name leaves the
    // id alone.
    if (fieldCode == kOptVersionCode && !isNew) {
        bool found = false;
        if (!table.SeekByRecordID(item->GetRecordID(), found)) {
            LogLastTableError(kOptSaveItemList, table);
            return false;
        }
        CNBString stored;
        if (found) {
            table.GetStrDescriptor(stored);
        }
        const CNBString& name = item->GetName();
        const bool renamed = std::string(stored.GetText(), stored.GetLength()) !=
                             std::string(name.GetText(), name.GetLength());
        if (found && renamed &&
            !RenameVersionInIssues(stored.GetText(), item->GetName().GetText())) {
            return false;
        }
    }
    int32_t recordId = -1;
    if (!table.WriteRecordToDatabase(item, recordId, 0)) {
        LogLastTableError(kOptSaveItemList, table);
        return false;
    }
    item->SetRecordID(recordId);
    if (isNew && relationships != nullptr) {
        for (ArrayIndexT i = 1; i <= relationships->GetCount(); ++i) {
            if (CRelationalFieldRecord* relationship = relationships->GetAt(i)) {
                relationship->AddChildValueToAllRules(recordId);
            }
        }
    }
    return true;
}

// Turns a removed item's target, which is another item's order number, into what the issues store:
// text for versions, a record id for other fields. With High (1), Medium (2) and Low (3), removing
// High with target 3 moves its issues to the id of Low.
bool CNimbraDatabase::ApplyRemovedItem(const CFieldItemNameList& items, int32_t fieldCode,
                                       const CFieldItemNameEditObj& removed) {
    // A value never stored was never used: moving "its" issues would touch
    // rows that hold -1, and -1 is a default value of its own.
    if (removed.IsNew()) {
        return true;
    }
    const int32_t order = removed.GetReassignTo();
    const bool isVersion = fieldCode == kOptVersionCode;
    // The leave-alone value is honoured for versions only. For other fields -3 goes into the
    // search below like any other order number.
    if (isVersion && order == kOptReassignLeaveRecords) {
        return true;
    }
    int32_t replacementId = 0;
    CNBString replacementText;
    // Target 0 skips the search, and a target that matches no remaining item finds nothing; either
    // way the id stays 0 and the text empty, which clears the value in the issues. Deleted items
    // are passed over, so issues never move to an item removed in the same save.
    for (ArrayIndexT i = 1; order != 0 && i <= items.GetCount(); ++i) {
        const CFieldItemName* other = items.GetItemNameAt(i);
        if (other != nullptr && !other->IsDeleted() && other->GetOrder() == order) {
            replacementId = other->IsNew() ? 0 : other->GetRecordID();
            replacementText = other->GetName();
            break;
        }
    }
    if (isVersion) {
        return RenameVersionInIssues(removed.GetName().GetText(), replacementText.GetText());
    }
    return ReassignFieldItem(fieldCode, removed.GetRecordID(), replacementId);
}

// Rewrites oldId to newId in the columns listed for the field, then in the field's default value.
// newId 0 stands for no replacement. The work stops at the first column that fails.
bool CNimbraDatabase::ReassignFieldItem(int32_t fieldCode, int32_t oldId, int32_t newId) {
    // The issue columns that hold the field's items, each with its table.
    struct SColumn {
        CTblMgr* table;
        std::function<int32_t()> get;
        std::function<bool(int32_t)> set;
    };
    // Captures the member pointers by value: they are parameters of this helper, and the functions
    // it builds are called after it has returned.
    auto defects = [&](int32_t (CDefectTblMgr::*get)(), bool (CDefectTblMgr::*set)(int32_t)) {
        return SColumn{&m_DefectTblMgr, [this, get] { return (m_DefectTblMgr.*get)(); },
                       [this, set](int32_t id) { return (m_DefectTblMgr.*set)(id); }};
    };
    std::vector<SColumn> columns;
    switch (fieldCode) {
        case NBKindCode("comp"):
            columns.push_back(
                defects(&CDefectTblMgr::GetComponentID, &CDefectTblMgr::SetComponentID));
            break;
        case NBKindCode("prio"):
            columns.push_back(
                defects(&CDefectTblMgr::GetPriorityID, &CDefectTblMgr::SetPriorityID));
            columns.push_back({&m_TaskTblMgr, [this] { return m_TaskTblMgr.GetPriorityID(); },
                               [this](int32_t id) { return m_TaskTblMgr.SetPriorityID(id); }});
            break;
        case NBKindCode("prod"):
            columns.push_back(defects(&CDefectTblMgr::GetProductID, &CDefectTblMgr::SetProductID));
            break;
        case NBKindCode("rpro"):
            columns.push_back(
                {&m_ReportedByTblMgr, [this] { return m_ReportedByTblMgr.GetReproducedID(); },
                 [this](int32_t id) { return m_ReportedByTblMgr.SetReproducedID(id); }});
            break;
        case NBKindCode("sevr"):
            columns.push_back(
                defects(&CDefectTblMgr::GetSeverityID, &CDefectTblMgr::SetSeverityID));
            break;
        case NBKindCode("type"):
            columns.push_back(defects(&CDefectTblMgr::GetTypeID, &CDefectTblMgr::SetTypeID));
            break;
        case NBKindCode("usta"):
            columns.push_back(
                defects(&CDefectTblMgr::GetDispositionID, &CDefectTblMgr::SetDispositionID));
            break;
        default:
            return true;
    }
    for (const SColumn& column : columns) {
        // A row with another id passes without a write. A failed set ends the walk and makes it
        // return false.
        const bool ok = ForEachLiveRow(*column.table,
                                       [&] { return column.get() != oldId || column.set(newId); });
        if (!ok) {
            LogLastTableError(kOptSaveItemList, *column.table);
            return false;
        }
    }
    // Without this the field's default would go on naming the removed item.
    return ReplaceFieldDefaultValue(0, ItemFieldId(fieldCode), oldId, newId);
}

// Replaces one version text in three places: the version found in the reports, the release version
// of events, and the events' custom values of version pop-up fields. Only whole texts match, so
// "1.0" leaves "1.0.1" alone. An empty new text clears the value, which is how a removal without
// replacement works.
bool CNimbraDatabase::RenameVersionInIssues(const char* oldText, const char* newText) {
    const std::string from = oldText;
    bool ok = ForEachLiveRow(m_ReportedByTblMgr, [&] {
        CNBString value;
        m_ReportedByTblMgr.GetStrVersionFound(value);
        return from != value.GetText() || m_ReportedByTblMgr.SetStrVersionFound(newText);
    });
    if (!ok) {
        LogLastTableError(kOptSaveItemList, m_ReportedByTblMgr);
        return false;
    }
    // CSTDEVTVAL names its field by the field definition's record id.
    std::set<int32_t> versionFields;
    // Collected before the events are walked, so each custom value needs only a set lookup. A text
    // field that happens to hold "1.0" is not in the set and keeps its text.
    ForEachLiveRow(m_FieldDefinitionsTblMgr, [&] {
        if (m_FieldDefinitionsTblMgr.GetEntityType() == kRecordKindDefect &&
            m_FieldDefinitionsTblMgr.GetType() == kFieldControlVersionPopup) {
            versionFields.insert(m_FieldDefinitionsTblMgr.GetRecordID());
        }
        return true;
    });
    // Names the table whose error is logged if the walk fails. It switches to the custom values
    // while those are read and back to the events before the next row, because moving to that row
    // can fail as well.
    CTblMgr* failed = &m_DefectEventTblMgr;
    ok = ForEachLiveRow(m_DefectEventTblMgr, [&] {
        CNBString value;
        m_DefectEventTblMgr.GetReleaseNotesVersion(value);
        if (from == value.GetText() && !m_DefectEventTblMgr.SetReleaseNotesVersion(newText)) {
            return false;
        }
        const int32_t eventId = m_DefectEventTblMgr.GetRecordID();
        bool found = false;
        failed = &m_CustomEventValueTblMgr;
        if (!m_CustomEventValueTblMgr.SeekByParentID(eventId, found)) {
            return false;
        }
        // Goes through the custom values of the event. Deleted rows are tested for here because
        // these seeks go by parent id, not through ForEachLiveRow.
        while (found) {
            CNBString text;
            m_CustomEventValueTblMgr.GetStrValue(text);
            if (!m_CustomEventValueTblMgr.IsDeleted() && from == text.GetText() &&
                versionFields.count(m_CustomEventValueTblMgr.GetCustomFieldDefinitionRecID()) !=
                    0 &&
                !m_CustomEventValueTblMgr.SetStrValue(newText)) {
                return false;
            }
            if (!m_CustomEventValueTblMgr.SeekToNextByParentID(eventId, found)) {
                return false;
            }
        }
        failed = &m_DefectEventTblMgr;
        return true;
    });
    if (!ok) {
        LogLastTableError(kOptSaveItemList, *failed);
        return false;
    }
    return true;
}

// The inherited save runs first, even for a null definition, and its failure ends the call. Only
// issue fields with a non-zero entity id need more: the removed item is replaced in the events'
// values and in the default.
bool CNimbraDatabase::SaveCustomFieldItems(int32_t recordType, CNBFieldDefinition* definition,
                                           int32_t removedItemId, int32_t replacementId) {
    if (!CHalvornDatabase::SaveCustomFieldItems(recordType, definition, removedItemId,
                                                replacementId) ||
        definition == nullptr) {
        return false;
    }
    if (definition->GetEntityRID() == 0 || recordType != kRecordKindDefect) {
        return true;
    }
    // An event's value names its field by the definition's record id.
    const bool ok = ReplaceStoredItemValue(m_CustomEventValueTblMgr, definition->GetRecordID(),
                                           removedItemId, replacementId);
    if (!ok) {
        LogLastTableError("Unable to save custom field items because ", m_CustomEventValueTblMgr);
        return false;
    }
    return ReplaceFieldDefaultValue(definition->GetEntityRID(), definition->GetFieldID(),
                                    removedItemId, replacementId);
}

// ---- Display names ----

bool CNimbraDatabase::SaveFieldDisplayNameRecord(CFieldDisplayNameList* labelsBefore,
                                                 CFieldDisplayNameList* labels) {
    static constexpr const char* kFirst = "Unable to save field display name record list because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveFieldDisplayNameRecord", true, [&] {
        if (labels == nullptr) {
            throw std::invalid_argument("no labels");
        }
        for (ArrayIndexT i = 1; i <= labels->GetCount(); ++i) {
            CFieldDisplayName* label = labels->GetLabelAt(i);
            if (label == nullptr) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "an invalid object was encountered in the list.");
                return false;
            }
            m_FieldNameTblMgr.SetFieldDisplayName(label->GetRecordID(), label->GetText().GetText());
            bool hasError = false;
            CNBString error;
            m_FieldNameTblMgr.GetLastError(error, &hasError);
            if (hasError) {
                LogDatabaseMessageWithReason(kLogError, kFirst, error.GetText());
                return false;
            }
            if (labelsBefore != nullptr &&
                !ApplyFieldDisplayNameChangeToFieldDef(labelsBefore, label)) {
                LogLastTableError(kFirst, m_FieldDefinitionsTblMgr);
                return false;
            }
        }
        return true;
    });
}

// Sets the short name of the label's field to the new text and replaces the old label inside the
// long name. A label without a field is success with nothing to do, and so is a field with no
// matching row.
bool CNimbraDatabase::ApplyFieldDisplayNameChangeToFieldDef(CFieldDisplayNameList* labelsBefore,
                                                            CFieldDisplayName* label) {
    if (labelsBefore == nullptr || label == nullptr) {
        return false;
    }
    const int32_t fieldId = LabelFieldId(label->GetRecordID());
    if (fieldId == 0) {
        return true;
    }
    bool ok = true;
    // The callback returns false after the first match to end the walk, so the walk's own result
    // cannot tell success from failure; ok carries it instead.
    ForEachLiveRow(m_FieldDefinitionsTblMgr, [&] {
        if (m_FieldDefinitionsTblMgr.GetEntityType() != kRecordKindDefect ||
            m_FieldDefinitionsTblMgr.GetEntityRecID() != 0 ||
            m_FieldDefinitionsTblMgr.GetFieldID() != fieldId) {
            return true;
        }
        ok = m_FieldDefinitionsTblMgr.SetShortName(label->GetText().GetText());
        // The long name can contain the old label anywhere: with "Severity" becoming "Impact",
        // "Severity of the Severity issue" turns into "Impact of the Impact issue". If the old
        // text is not known, the long name stays.
        const CNBString* before = labelsBefore->GetDisplayName(label->GetRecordID());
        if (ok && before != nullptr) {
            CNBString longName;
            m_FieldDefinitionsTblMgr.GetLongName(longName);
            std::string text(longName.GetText(), longName.GetLength());
            ReplaceAll(text, before->GetText(), label->GetText().GetText());
            ok = m_FieldDefinitionsTblMgr.SetLongName(text.c_str());
        }
        return false;  // only the first such row
    });
    return ok;
}

// ---- Source control ----

bool CNimbraDatabase::ReadSCCIProjectPathsIntoList(SCCIProjectPathRecordList* list) {
    static constexpr const char* kFirst =
        "Unable to read the SCCI project paths from the project because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::ReadSCCIProjectPathsIntoList", false, [&] {
        if (list == nullptr) {
            throw std::invalid_argument("no list");
        }
        list->EmptyListAndDeleteContents();
        return ForEachLiveRow(m_SCCIProjectsTblMgr, [&] {
            auto record = std::make_unique<SCCIProjectPathRecord>();
            // Each row goes to the front: the list ends in reverse table order.
            if (!m_SCCIProjectsTblMgr.ReadCurrentRecord(record.get()) ||
                list->Insert(1, std::move(record)) == 0) {
                LogDatabaseMessageWithReason(kLogError, kFirst,
                                             "reading the SCCI project path object failed");
                return false;
            }
            return true;
        });
    });
}

// Rewrites the table from the list: the rows are deleted, then each record not marked deleted is
// written. A failed record is logged and the loop goes on, but the result is false, so the
// caller's operation fails. Both SCCI save methods call it inside their own RunRecordOperation.
bool CNimbraDatabase::ReplaceSCCIProjectPaths(SCCIProjectPathRecordList& list) {
    if (!m_SCCIProjectsTblMgr.DeleteAllRecords()) {
        LogLastTableError(kOptSavePaths, m_SCCIProjectsTblMgr);
        return false;
    }
    bool ok = true;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        SCCIProjectPathRecord* record = list.GetAt(i);
        if (record->IsDeleted()) {
            continue;
        }
        // A stored record tries to get its former row back, so that its id can survive the
        // deletion above. If that fails it gets -1, and the id from the write replaces it below.
        // New records and the conversion mode skip the attempt.
        if (m_nConversionMode == 0 && !record->IsNew() &&
            !m_SCCIProjectsTblMgr.RecallRecordAtOrAboveID(record->GetRecordID())) {
            record->SetRecordID(-1);
        }
        int32_t recordId = -1;
        if (!m_SCCIProjectsTblMgr.WriteRecordToDatabase(record, recordId, 0)) {
            LogLastTableError(kOptSavePaths, m_SCCIProjectsTblMgr);
            ok = false;
            continue;
        }
        record->SetRecordID(recordId);
    }
    return ok;
}

bool CNimbraDatabase::SaveSCCIProjectPathList(SCCIProjectPathRecordList* list) {
    return RunRecordOperation("Unable to save SCCI project paths because ",
                              "CNimbraDatabase::SaveSCCIProjectPathList", true, [&] {
                                  if (list == nullptr) {
                                      throw std::invalid_argument("no list");
                                  }
                                  return ReplaceSCCIProjectPaths(*list);
                              });
}

// Saves up to three parts in one operation. The user's settings are required; null paths or a null
// project leaves the stored part unchanged.
bool CNimbraDatabase::SaveSCCIConfigurationInfo(SCCIProjectPathRecordList* paths,
                                                CNBSccSpecificDbOptions* project,
                                                CUserDisplaySettings* userSettings) {
    static constexpr const char* kFirst = "Unable to save SCCI configuration info because ";
    return RunRecordOperation(kFirst, "CNimbraDatabase::SaveSCCIConfigurationInfo", true, [&] {
        if (userSettings == nullptr) {
            throw std::invalid_argument("no user settings");
        }
        int32_t recordId = -1;
        if (!m_UserSettingsTblMgr.WriteRecordToDatabase(userSettings, recordId, 0)) {
            LogLastTableError(kFirst, m_UserSettingsTblMgr);
            return false;
        }
        if (paths != nullptr && !ReplaceSCCIProjectPaths(*paths)) {
            return false;
        }
        if (project != nullptr &&
            !(m_DbOptionsTblMgr.SetSccGetAllDirsAtOnce(project->m_bGetAllDirsAtOnce) &&
              m_DbOptionsTblMgr.SetSccCheckInCommentsTemplate(
                  project->m_strCheckInCommentsTemplate.GetText()) &&
              m_DbOptionsTblMgr.SetIncludeFixEventOption(project->m_bIncludeFixEventOption) &&
              m_DbOptionsTblMgr.SetFixEventID(project->m_nFixEventId))) {
            LogLastTableError(kFirst, m_DbOptionsTblMgr);
            return false;
        }
        return true;
    });
}
