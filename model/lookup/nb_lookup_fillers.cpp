// The lookup's fillers of record lists, field values and default-value choices.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/id_set.h"
#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/lookup_filler_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

using namespace nb_lookup_fill;

namespace {

// FillItemListbox compares its code with this one to keep the status list free of special rows,
// even when the caller asks for them.
constexpr int32_t kCodeStatus = NBKindCode("stat");

// The id belongs to a row that stands for no stored record. It differs from 0, the id of the
// not-set row, and from kIdCurrentUser, so one list can hold these rows side by side.
constexpr int32_t kIdUserTestConfig = -3;
// Besides being a row id, this is the value a field definition holds when it has no default;
// FillDefaultValueDropdownForDefinition compares GetDefaultVal() with it.
constexpr int32_t kIdBlankDefault = -4;

constexpr const char* kTextUserTestConfig = "User's Test Config";
constexpr const char* kTextCurrentUser = "<Current User>";

// Lists of named records are offered sorted; value lists keep their order.
bool IsNamedListCode(int32_t code) {
    // A code that is not named here, such as kCodeVersions, is shown in the order in which
    // ForEachListItem visits its items.
    return code == kCodeCustomers || code == kCodeFilters || code == kCodeTestConfigs ||
           code == kCodeGroups || code == kCodeUsers || IsStyleSheetCode(code);
}

}  // namespace

// ---------------------------------------------------------------- record lists

void CNBLookup::AddNotSetItem(CNBDropdownData& dropdown, int32_t position) const {
    // The text comes from the label table, so it follows whatever label is set there; id 0 is what
    // the other methods read as no value.
    CNBString text;
    GetFieldLabel(text, kLabelIdNotSet, 0);
    dropdown.InsertItem(position, 0, text.GetText());
}

void CNBLookup::AddNotSetItem(CNBListboxData& listbox, int32_t position,
                              const CAdvDynamicArray* selection) const {
    CNBString text;
    GetFieldLabel(text, kLabelIdNotSet, 0);
    listbox.InsertItem(position, 0, SelectionKind(selection, 0), text.GetText());
}

// Rows are built from the bottom up: the list's items go in first, then each special row is
// inserted at place 1 and pushes the earlier ones down. Test configs with both flags set thus read
// do not change, not set, User's Test Config, then the sorted configs. The dropdown is not cleared
// here, so rows it already holds stay in it.
void CNBLookup::FillItemDropdown(int32_t code, CNBDropdownData& dropdown, int32_t selectedId,
                                 bool addNotSet, bool addDoNotChange, int32_t styleKind) const {
    const bool sorted = IsNamedListCode(code);
    CNBSortedItems sortedItems;
    // The first flag is false, so deleted items are offered as well; FillItemListbox passes true
    // and leaves them out. The next flag lets customers through when the customers' list itself is
    // asked for.
    ForEachListItem(code, false, code == kCodeCustomers, styleKind,
                    [&dropdown, &sortedItems, sorted](int32_t id, CNBString& name) {
                        if (sorted) {
                            // Each name is built once and its buffer taken, never copied.
                            sortedItems.Take(id, name);
                        } else {
                            dropdown.InsertItem(-1, id, name.GetText());
                        }
                    });
    // For an unsorted code nothing was collected, and the rows inserted above are already
    // complete.
    dropdown.AddItemsSorted(sortedItems);
    if (code == kCodeTestConfigs) {
        dropdown.InsertItem(1, kIdUserTestConfig, kTextUserTestConfig);
    }
    if (addNotSet) {
        // Style sheets and versions keep id 0 for no choice but show their own text for it, so the
        // label of AddNotSetItem is not used for them.
        if (IsStyleSheetCode(code)) {
            dropdown.InsertItem(1, 0, "<choose at run time>");
        } else if (code == kCodeVersions) {
            dropdown.InsertItem(1, 0, "");
        } else {
            AddNotSetItem(dropdown, 1);
        }
    }
    // This has to stay the last insertion, because the row inserted last at place 1 ends up on
    // top.
    if (addDoNotChange) {
        dropdown.InsertItem(1, kIdDoNotChange, kTextDoNotChange);
    }
    // A caller passes kIdCurrentUser to leave the selection as it is. Another id that is missing
    // from the rows would not do the same, since SelectId then sets the selection to 0.
    if (selectedId != kIdCurrentUser) {
        SelectId(dropdown, selectedId);
    }
}

// Works like FillItemDropdown, but each row also carries a kind, 1 when its id is in the selection
// and 0 otherwise. A null selection gives kind 0 throughout. Deleted items are left out.
void CNBLookup::FillItemListbox(CNBListboxData& listbox, int32_t code,
                                const CAdvDynamicArray* selection, bool addSpecials,
                                bool includeCustomers) const {
    const bool sorted = IsNamedListCode(code);
    CNBSortedItems sortedItems;
    // The ids are prepared once before the walk, so that testing each item does not have to go
    // through the caller's array again.
    const CNBListedIds selected(selection);
    if (const CItemToZazizList* list = GetListByCode(code)) {
        // The list's items and up to two specials.
        listbox.Reserve(static_cast<int32_t>(list->GetCount()) + 2);
    }
    // Each name is built once and its buffer taken, never copied.
    ForEachListItem(code, true, includeCustomers, -1, [&](int32_t id, CNBString& name) {
        const int16_t kind = selected.Contains(id) ? 1 : 0;
        if (sorted) {
            sortedItems.Take(id, name, kind);
        } else {
            listbox.TakeTextItem(id, kind, name);
        }
    });
    listbox.AddItemsSorted(sortedItems);
    // Items are in place by now, so returning here leaves the plain list.
    if (!addSpecials || code == kCodeStatus) {
        return;
    }
    // Users get "<Unknown>" on id 0 in place of the not-set row, and the return keeps a second row
    // with id 0 from being added. "<Unknown>" is inserted after the current user and so stands
    // above it.
    if (code == kCodeUsers) {
        listbox.InsertItem(1, kIdCurrentUser, SelectionKind(selection, kIdCurrentUser),
                           kTextCurrentUser);
        listbox.InsertItem(1, 0, SelectionKind(selection, 0), "<Unknown>");
        return;
    }
    if (code == kCodeTestConfigs) {
        listbox.InsertItem(1, kIdUserTestConfig, SelectionKind(selection, kIdUserTestConfig),
                           kTextUserTestConfig);
    }
    // Inserted last, so it stands above User's Test Config when both are present.
    AddNotSetItem(listbox, 1, selection);
}

void CNBLookup::FillItemListboxWithSpecials(CNBListboxData& listbox, int32_t code,
                                            const CAdvDynamicArray* selection,
                                            bool includeCustomers) const {
    FillItemListbox(listbox, code, selection, true, includeCustomers);
}

// With no selection and no specials, the listbox gets the undeleted records alone, all with kind
// 0; for users the customers are left out.
void CNBLookup::FillListboxDataWithRecords(int32_t code, CNBListboxData& listbox) const {
    FillItemListbox(listbox, code, nullptr, false, false);
}

// ---------------------------------------------------------------- field values

void CNBLookup::AppendVersions(CNBDropdownData& dropdown) const {
    // Deleted versions are included, and the rows are appended, so a blank row inserted by the
    // caller beforehand stays on top.
    ForEachListItem(kCodeVersions, false, false, -1,
                    [&dropdown](int32_t id, const CNBString& name) {
                        dropdown.InsertItem(-1, id, name.GetText());
                    });
}

// Appends the values a definition offers. Version pop-ups hold no values of their own and borrow
// the version list; field types other than the two pop-up kinds add no rows.
void CNBLookup::AppendDefinitionValues(CNBDropdownData& dropdown,
                                       const CNBFieldDefinition& definition) const {
    if (definition.GetFieldType() == kFieldControlVersionPopup) {
        AppendVersions(dropdown);
        return;
    }
    if (definition.GetFieldType() != kFieldControlPopup) {
        return;
    }
    const CFieldItemNameList* items = definition.GetItemList();
    // Places count from 1. A null item list ends the loop before its first pass, and a null entry
    // is skipped without ending it.
    for (ArrayIndexT i = 1; items && i <= items->GetCount(); ++i) {
        const CFieldItemName* item = items->GetItemNameAt(i);
        if (item) {
            dropdown.InsertItem(-1, item->GetRecordID(), item->GetName().GetText());
        }
    }
}

// Replaces the dropdown's rows with the values of one field. The key is split into an owner, 0 for
// the issue itself or else an event, and a field id. Fixed fields take their values from a list
// code, the others from their definition.
void CNBLookup::FillFieldValueDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                       bool addNotSet) const {
    dropdown.RemoveAll();
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t fieldId = FieldKeyFieldId(fieldKey);
    const CNBFieldDefinition* definition = FindFieldDefinitionByKey(kRecordKindDefect, fieldKey);
    // An event's release-notes version takes its values from the versions.
    const bool eventVersion = owner != 0 && fieldId == kEventFieldReleaseVersion;
    if (addNotSet) {
        // The three tests cover the fixed version field, an event's release version and a custom
        // version pop-up. All of them show an empty text for id 0 where other fields show the
        // not-set label.
        const bool versionField =
            (owner == 0 && fieldId == 12) || eventVersion ||
            (definition && definition->GetFieldType() == kFieldControlVersionPopup);
        if (versionField) {
            dropdown.InsertItem(-1, 0, "");
        } else {
            AddNotSetItem(dropdown, -1);
        }
    }
    // Issue fields below 300 are resolved through their list code. A code of 0 means the field has
    // no list: field 2 with addNotSet ends up with the not-set row alone.
    if (owner == 0 && fieldId < 300) {
        const int32_t code = ListCodeOfFixedField(fieldId);
        // Appended before the list is walked, so the row follows the not-set row and precedes the
        // stored configs.
        if (code == kCodeTestConfigs) {
            dropdown.InsertItem(-1, kIdUserTestConfig, kTextUserTestConfig);
        }
        if (code != 0) {
            ForEachListItem(code, false, false, -1, [&dropdown](int32_t id, const CNBString& name) {
                dropdown.InsertItem(-1, id, name.GetText());
            });
        }
        return;
    }
    // Tested before the definition, so the release version gets the versions whether or not a
    // definition was found for its key.
    if (eventVersion) {
        AppendVersions(dropdown);
    } else if (definition) {
        AppendDefinitionValues(dropdown, *definition);
    }
}

// Hands out the definition's own item list, so a caller can show it without copying. Null tells
// the caller to use FillFieldValueDropdown. The conditions must match that method's: a field that
// gets its values from another list, or gains extra rows there, has to give null here.
const CFieldItemNameList* CNBLookup::FindFieldValueItems(int32_t fieldKey) const {
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t fieldId = FieldKeyFieldId(fieldKey);
    if ((owner == 0 && fieldId < 300) || (owner != 0 && fieldId == kEventFieldReleaseVersion)) {
        return nullptr;
    }
    const CNBFieldDefinition* definition = FindFieldDefinitionByKey(kRecordKindDefect, fieldKey);
    return definition != nullptr && definition->GetFieldType() == kFieldControlPopup
               ? definition->GetItemList()
               : nullptr;
}

// Fills in all values of the field, then takes out those that the rule for the parent's value
// lists. The result is the value that remains valid: current, or 0 when its row is gone. With a
// rule listing 2, current 2 and keepCurrentValue false, row 2 is removed and 0 is returned.
int32_t CNBLookup::FillRelationalValues(CNBDropdownData& dropdown, int32_t fieldKey,
                                        int32_t current, int32_t parentValue,
                                        bool keepCurrentValue) const {
    FillFieldValueDropdown(dropdown, fieldKey, true);
    const CRelationalFieldRecordList* relations = GetRelationalFieldRecords();
    const CRelationalFieldRecord* relation =
        relations ? relations->FindRelationForChildField(fieldKey) : nullptr;
    const CParentChildRule* rule =
        relation ? relation->FindRuleForParentItem(parentValue) : nullptr;
    // Runs backwards so that a removal shifts only rows already visited. Without a rule the loop
    // does not start and all values stay.
    for (int32_t i = dropdown.GetCount(); rule && i >= 1; --i) {
        const int32_t id = dropdown.GetItemId(i);
        // A row goes when the rule does list its id. The not-set row is exempt, and so is the
        // current value if it is to be kept.
        if (id != 0 && !rule->IsChildNotListed(id) && !(keepCurrentValue && id == current)) {
            dropdown.RemoveItem(i);
        }
    }
    // keepCurrentValue only spares a row that was filled in. A value whose row never existed
    // becomes 0 here regardless.
    if (current != 0 && dropdown.FindIndexById(current) == 0) {
        current = 0;
    }
    // For field 12 the selection is left as it was; the returned value still tells the caller what
    // is valid.
    if (fieldKey != 12) {
        SelectId(dropdown, current);
    }
    return current;
}

// Joins the rule-based filling to an issue: it reads the field and its parent there, and writes
// the field back if its value did not survive.
void CNBLookup::FillRelationalFieldDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                            CFieldValueAccess& issue, bool keepCurrentValue,
                                            int32_t reportedByIndex) const {
    const CRelationalFieldRecordList* relations = GetRelationalFieldRecords();
    const int32_t parentKey = relations ? relations->GetParentField(fieldKey) : 0;
    const int32_t current = issue.GetValueId(fieldKey, reportedByIndex);
    // A field without a parent is looked up with parent value 0.
    const int32_t parentValue = parentKey ? issue.GetValueId(parentKey, reportedByIndex) : 0;
    const int32_t kept =
        FillRelationalValues(dropdown, fieldKey, current, parentValue, keepCurrentValue);
    // The issue is written to only when the value changed, so filling a dropdown normally leaves
    // it alone.
    if (kept != current) {
        issue.SetValueId(fieldKey, reportedByIndex, kept);
    }
}

void CNBLookup::FillEventFieldValueDropdown(CNBDropdownData& dropdown, int32_t fieldKey,
                                            CFieldValueAccess& event,
                                            const CFieldValueAccess& issue, bool keepCurrentValue,
                                            int32_t reportedByIndex) const {
    const CRelationalFieldRecordList* relations = GetRelationalFieldRecords();
    const int32_t parentKey = relations ? relations->GetParentField(fieldKey) : 0;
    const int32_t current = event.GetValueId(fieldKey, reportedByIndex);
    int32_t parentValue = 0;
    if (parentKey != 0) {
        // The parent may lie in the same event or in the issue. Equal owners mean the same event;
        // a field of event 1 whose parent is field 5 has owners 1 and 0, so the parent is read
        // from the issue.
        parentValue = FieldKeyOwner(parentKey) == FieldKeyOwner(fieldKey)
                          ? event.GetValueId(parentKey, reportedByIndex)
                          : issue.GetValueId(parentKey, reportedByIndex);
    }
    const int32_t kept =
        FillRelationalValues(dropdown, fieldKey, current, parentValue, keepCurrentValue);
    if (kept != current) {
        event.SetValueId(fieldKey, reportedByIndex, kept);
    }
}

// Picks the filler by where the field lives. Without a definition, for another record kind, or for
// an event field with no event given, the dropdown is not touched or cleared.
void CNBLookup::FillIssueFieldValueDropdown(CNBDropdownData& dropdown,
                                            const CNBFieldDefinition* definition,
                                            CFieldValueAccess& issue, CFieldValueAccess* event,
                                            bool keepCurrentValue, int32_t reportedByIndex) const {
    if (!definition || definition->GetEntityType() != kRecordKindDefect) {
        return;
    }
    if (definition->IsEventField()) {
        if (event) {
            FillEventFieldValueDropdown(dropdown, definition->GetFieldKey(), *event, issue,
                                        keepCurrentValue, reportedByIndex);
        }
        return;
    }
    FillRelationalFieldDropdown(dropdown, definition->GetFieldKey(), issue, keepCurrentValue,
                                reportedByIndex);
}

// ---------------------------------------------------------------- default-value choices

void CNBLookup::FillDateDefaultDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown,
                  std::array<CFixedChoice, 2>{{{0, kTextLiteralNotSet}, {1, "<current date>"}}});
}

void CNBLookup::FillUserDefaultDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, std::array<CFixedChoice, 2>{
                                {{0, kTextLiteralNotSet}, {kIdCurrentUser, kTextCurrentUser}}});
}

void CNBLookup::FillDateTimeDefaultDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, std::array<CFixedChoice, 2>{
                                {{0, kTextLiteralNotSet}, {1, "<current date/time>"}}});
}

// One row with the no-default id, used wherever a field has no list of default values to offer.
void CNBLookup::FillEditBoxDefaultDropdown(CNBDropdownData& dropdown) {
    dropdown.InsertItem(-1, kIdBlankDefault, "<blank>");
}

// The ids are the check box's own values, so a stored default can be passed to SelectId unchanged.
void CNBLookup::FillCheckBoxDefaultDropdown(CNBDropdownData& dropdown) {
    AppendChoices(dropdown, std::array<CFixedChoice, 2>{{{0, "<unchecked>"}, {1, "<checked>"}}});
}

// The blank row has id 0 here, not kIdBlankDefault, so it stands for an empty version and not for
// a missing default.
void CNBLookup::FillVersionDefaultDropdown(CNBDropdownData& dropdown, bool addBlank) const {
    if (addBlank) {
        dropdown.InsertItem(-1, 0, "<blank>");
    }
    AppendVersions(dropdown);
}

// Returns false, with the dropdown untouched, for record kinds other than defects; otherwise at
// least one filler has run. Rows are added without clearing the dropdown first.
bool CNBLookup::FillDefaultValueDropdown(int32_t recordKind, int32_t fieldKey,
                                         CNBDropdownData& dropdown) const {
    if (recordKind != kRecordKindDefect) {
        return false;
    }
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t fieldId = FieldKeyFieldId(fieldKey);
    if (owner == 0 && fieldId <= 300) {
        const int32_t code = ListCodeOfFixedField(fieldId);
        // Field 12 is kept out of this branch so that its id 0 reads "<blank>" instead of an empty
        // text. kIdCurrentUser as the selected id leaves the selection alone.
        if (code != 0 && fieldId != 12) {
            FillItemDropdown(code, dropdown, kIdCurrentUser, true, false, -1);
        } else if (fieldId == 8 || fieldId == 27) {
            FillDateDefaultDropdown(dropdown);
        } else if (fieldId == 9 || fieldId == 28) {
            FillUserDefaultDropdown(dropdown);
        } else if (fieldId == 12) {
            FillVersionDefaultDropdown(dropdown, true);
        } else {
            FillEditBoxDefaultDropdown(dropdown);
        }
        return true;
    }
    // The states an event can lead to come from the workflow. When there is no workflow, or the
    // event is no longer in it, the blank choice takes their place.
    if (IsEventOwner(owner) && fieldId == kEventFieldResultingState) {
        const CEventDefinition* event =
            GetWorkflow() ? GetWorkflow()->FindEventDefinition(owner) : nullptr;
        if (event) {
            GetWorkflow()->FillStateDropdown(dropdown, event, true, false);
        } else {
            FillEditBoxDefaultDropdown(dropdown);
        }
        return true;
    }
    FillDefaultValueDropdownForDefinition(FindFieldDefinitionByKey(kRecordKindDefect, fieldKey),
                                          dropdown);
    return true;
}

void CNBLookup::FillDefaultValueDropdownForDefinition(const CNBFieldDefinition* definition,
                                                      CNBDropdownData& dropdown) const {
    if (!definition) {
        FillEditBoxDefaultDropdown(dropdown);
        return;
    }
    const int32_t defaultValue = definition->GetDefaultVal();
    // This comes before the switch because such a field can have the pop-up type, which would
    // offer its own items in place of the user choices.
    if (definition->IsEventField() && definition->GetFieldID() == kEventFieldBy) {
        if (defaultValue == kIdBlankDefault) {
            FillEditBoxDefaultDropdown(dropdown);
        } else {
            FillUserDefaultDropdown(dropdown);
        }
        return;
    }
    switch (definition->GetFieldType()) {
        case kFieldControlPopup:
            // A pop-up without a default offers the blank choice alone, and nothing is selected.
            if (defaultValue == kIdBlankDefault) {
                FillEditBoxDefaultDropdown(dropdown);
            } else {
                AddNotSetItem(dropdown, -1);
                AppendDefinitionValues(dropdown, *definition);
                SelectId(dropdown, defaultValue);
            }
            return;
        case kFieldControlCheckBox:
            FillCheckBoxDefaultDropdown(dropdown);
            // Both check box rows stay even without a default; just the selection is skipped.
            if (defaultValue != kIdBlankDefault) {
                SelectId(dropdown, defaultValue);
            }
            return;
        case kFieldControlDate:
            FillDateTimeDefaultDropdown(dropdown);
            if (defaultValue != kIdBlankDefault) {
                SelectId(dropdown, defaultValue);
            }
            return;
        case kFieldControlVersionPopup:
            if (defaultValue == kIdBlankDefault) {
                FillEditBoxDefaultDropdown(dropdown);
            } else {
                FillVersionDefaultDropdown(dropdown, true);
            }
            return;
        default:
            FillEditBoxDefaultDropdown(dropdown);
            return;
    }
}

// Turns the dropdown rows into an item list. Each item's order is its row place, counted from 1,
// and its record id is the row's id. On false the items are unchanged; on true they are added
// behind any already there.
bool CNBLookup::FillDefaultValueList(int32_t recordKind, int32_t fieldKey,
                                     CFieldItemNameList& items) const {
    CNBDropdownData choices;
    if (!FillDefaultValueDropdown(recordKind, fieldKey, choices)) {
        return false;
    }
    for (int32_t i = 1; i <= choices.GetCount(); ++i) {
        const CNBString* text = choices.GetItemTextPtr(i);
        items.AddNewItem(text ? text->GetText() : "", i, choices.GetItemId(i));
    }
    return true;
}
