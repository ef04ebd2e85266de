/*
 * Implements the base lookup: it holds three project lists, each with a flag telling whether it is
 * owned, and answers display questions from them and from constant tables. Lists arrive through
 * the setters, from a message or from another lookup, and each of these routes ends in Replace,
 * which keeps pointer and flag in step. The virtual operations mostly give empty answers here, yet
 * the shared fillers call them, so a derived lookup changes what those fillers show. The
 * fixed-choice functions are static and need no lookup, while the time conversions depend on the
 * time mode, the offset and the display time option.
 */
#include "model/fields/hv_lookup.h"

#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/id_set.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/tracked_item.h"

namespace {

// One row of a fixed table. The text is a string literal, so the pointers handed out by the name
// functions stay valid for the whole run and must not be freed.
struct CChoice {
    int32_t m_nId;
    const char* m_pszText;
};

constexpr CChoice kPhoneTypes[] = {
    {1, "Work"}, {2, "Fax"}, {3, "Home"}, {4, "Pager"}, {5, "Mobile"},
};
constexpr CChoice kMailTransports[] = {{1, "SMTP"}, {2, "MAPI"}, {3, "Other"}};
constexpr CChoice kPeriodUnits[] = {{1, "Days"}, {2, "Weeks"}, {3, "Months"}, {4, "Years"}};
constexpr CChoice kDateRanges[] = {
    {1, "Today"},
    {2, "This Week"},
    {3, "This Month"},
    {4, "This Year"},
    {5, "Yesterday"},
    {6, "Last Week"},
    {7, "Last Week to Date"},
    {8, "Last Month"},
    {9, "Last Month to Date"},
    {10, "Last Year"},
    {11, "Last Year to Date"},
};
// The ids have a gap: 5 and 6 are not in the table. Entries are therefore found by comparing ids,
// never by using the id as an index.
constexpr CChoice kChartTypes[] = {
    {1, "Pie"},  {2, "3DPie"},  {3, "Bar"},  {4, "3DBar"},
    {7, "Area"}, {8, "3DArea"}, {9, "Line"}, {10, "3DLine"},
};
constexpr CChoice kFontSizes[] = {
    {1, "Very Small"}, {2, "Small"}, {3, "Medium"}, {4, "Large"}, {5, "Very Large"},
};
// Shared first entry of the style tables. Its id is -1 because 0 is already a real choice in each
// of them, such as "Serif" or "Left".
constexpr CChoice kUseXsl = {-1, "<use xsl>"};
// An id is the colour packed as red * 65536 + green * 256 + blue. Red is 255 * 65536 = 16711680,
// and Purple is 128 * 65536 + 128 = 8388736.
constexpr CChoice kColors[] = {
    {0, "Black"},        {128, "Navy"},         {255, "Blue"},        {32768, "Green"},
    {32896, "Teal"},     {65280, "Lime"},       {65535, "Aqua"},      {8388608, "Maroon"},
    {8388736, "Purple"}, {8421376, "Olive"},    {8421504, "Gray"},    {12632256, "Silver"},
    {16711680, "Red"},   {16711935, "Fuchsia"}, {16776960, "Yellow"}, {16777215, "White"},
};
constexpr CChoice kFontFamilies[] = {
    kUseXsl, {0, "Serif"}, {1, "Sans Serif"}, {2, "Cursive"}, {3, "Monospace"}, {4, "Fantasy"},
};
constexpr CChoice kFontWeights[] = {
    kUseXsl,    {0, "100"}, {1, "200"}, {2, "300"}, {3, "400"},
    {4, "500"}, {5, "600"}, {6, "700"}, {7, "800"}, {8, "900"},
};
constexpr CChoice kAlignments[] = {
    kUseXsl, {0, "Left"}, {1, "Center"}, {2, "Right"}, {3, "Justify"},
};
constexpr CChoice kVerticalAlignments[] = {
    kUseXsl, {0, "Top"}, {1, "Middle"}, {2, "Bottom"}, {3, "Baseline"},
};
// The ampersands are stored as entities, as the pages that show them expect.
constexpr CChoice kTimeZones[] = {
    {-43200, "(GMT -12:00) Eniwetok, Kwajalein"},
    {-39600, "(GMT -11:00) Midway Island, Samoa"},
    {-36000, "(GMT -10:00) Hawaii"},
    {-32400, "(GMT -9:00) Alaska"},
    {-28800, "(GMT -8:00) Pacific Time (US &amp; Canada); Tijuana"},
    {-25200, "(GMT -7:00) Mountain Time (US &amp; Canada); Arizona"},
    {-21600, "(GMT -6:00) Central Time (US &amp; Canada); Mexico City, Tegucigalpa"},
    {-18000, "(GMT -5:00) Eastern Time (US &amp; Canada); Bogota, Lima, Quito"},
    {-14400, "(GMT -4:00) Atlantic Time (Canada); Caracas, La Paz"},
    {-12600, "(GMT -3:30) Newfoundland"},
    {-10800, "(GMT -3:00) Brasilia, Buenos Aires, Georgetown"},
    {-7200, "(GMT -2:00) Mid-Atlantic"},
    {-3600, "(GMT -1:00) Azores, Cape Verde Islands"},
    {0, "(GMT) Greenwich Mean Time: Dublin, Edinburgh, Lisbon, London"},
    {3600, "(GMT +1:00) Amsterdam, Madrid, Paris, Berlin, Rome, Stockholm"},
    {7200, "(GMT +2:00) Athens, Istanbul, Minsk, Cairo, Pretoria, Helsinki, Israel"},
    {10800, "(GMT +3:00) Baghdad, Kuwait, Moscow, St. Petersburg, Volgograd"},
    {12600, "(GMT +3:30) Tehran"},
    {14400, "(GMT +4:00) Abu Dhabi, Muscat, Baku, Tbilisi"},
    {16200, "(GMT +4:30) Kabul"},
    {18000, "(GMT +5:00) Ekaterinburg, Islamabad, Karachi, Tashkent"},
    {19800, "(GMT +5:30) New Delhi"},
    {21600, "(GMT +6:00) Almaty, Dhaka, Colombo"},
    {25200, "(GMT +7:00) Bangkok, Hanoi, Jakarta"},
    {28800, "(GMT +8:00) Beijing, Perth, Singapore, Taipei"},
    {32400, "(GMT +9:00) Osaka, Sapporo, Tokyo, Seoul, Yakutsk"},
    {34200, "(GMT +9:30) Adelaide, Darwin"},
    {36000, "(GMT +10:00) Canberra, Port Moresby, Hobart, Vladivostok"},
    {39600, "(GMT +11:00) Magadan, Solomon Islands, New Caledonia"},
    {43200, "(GMT +12:00) Auckland, Wellington, Fiji, Kamchatka, Marshall Islands"},
};

// The table is taken by reference to an array so that its length N is deduced and the loop cannot
// run past it. An id outside the table gives null, which callers either pass on or replace with a
// fallback.
template <size_t N>
const char* NameOf(const CChoice (&table)[N], int32_t id) {
    for (const CChoice& choice : table) {
        if (choice.m_nId == id) {
            return choice.m_pszText;
        }
    }
    return nullptr;
}

// The "nothing selected" marker is INT32_MIN because 0 and -1 are real ids in some tables. With
// the marker, a selection the dropdown already has is left alone.
void SelectChosen(CNBDropdownData& dropdown, int32_t selected) {
    if (selected != kLookupNoSelection) {
        dropdown.SetSelection(dropdown.FindIndexById(selected));
    }
}

// Selection comes last because the index can be looked up only after the entries are in. Existing
// entries are kept, which lets a caller put its own entry in front first.
template <size_t N>
void Fill(CNBDropdownData& dropdown, const CChoice (&table)[N], int32_t selected) {
    for (const CChoice& choice : table) {
        dropdown.InsertItem(-1, choice.m_nId, choice.m_pszText);
    }
    SelectChosen(dropdown, selected);
}

// Code under which ForEachCustomFieldValue asks GetListByCode for the project's versions.
constexpr int32_t kListCodeVersions = NBKindCode("vrsn");
// Stands for leaving a field as it is. It must stay apart from 0, the id of the "not set" entry,
// and from the record ids of real values.
constexpr int32_t kDoNotChangeId = -1;
constexpr const char* kDoNotChangeText = "<Do not change>";

// Takes the list read for a byte-prefixed slot; false for a flag other than 0 or 1.
template <class T>
bool ReadOptionalList(CNBReqBuffer& buffer, std::unique_ptr<T>& list) {
    uint8_t present = buffer.ReadByte();
    // An absent list is a success that leaves the pointer null, so callers tell "no list" from
    // "bad list" by the result alone.
    if (present == 0) {
        return true;
    }
    if (present != 1) {
        return false;
    }
    // The list is stored in the caller's unique_ptr before it is read, so one that fails halfway
    // is freed when the caller returns.
    list = std::make_unique<T>();
    return list->ReadFromReqBuffer(buffer);
}

template <class T>
bool WriteOptionalList(CNBReqBuffer& buffer, const T* list) {
    // The flag goes out even for a null list, since the reader expects one byte per slot whatever
    // follows.
    buffer.WriteByte(list ? 1 : 0);
    return !list || list->WriteToReqBuffer(buffer);
}

// Sets a slot and its ownership flag together. The old list is deleted only if it was owned and is
// not the very list being set; setting the same pointer again just changes the flag, so a borrowed
// list can become owned or the reverse without being destroyed.
template <class T>
void Replace(T*& slot, bool& owned, T* list, bool ownsNew) {
    if (owned && slot != list) {
        delete slot;
    }
    slot = list;
    owned = ownsNew;
}

}  // namespace

// Setting null deletes each owned list and merely forgets each borrowed one. The destructor is
// defined here, where the list types are complete, because the header only forward-declares them.
CHVLookup::~CHVLookup() {
    SetLabels(nullptr, false);
    SetFieldDefinitions(nullptr, false);
    SetRelationalFieldRecords(nullptr, false);
}

// ---------------------------------------------------------------- wire form

bool CHVLookup::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(m_nLookupId);
    buffer.WriteShort(m_nNameFormat);
    // The order of labels, definitions and relations must match ReadFromReqBuffer, as nothing in
    // the message names the lists. The chain stops at the first list that fails, and what was
    // written before it stays in the buffer.
    return WriteOptionalList(buffer, m_pLabels) && WriteOptionalList(buffer, m_pFieldDefinitions) &&
           WriteOptionalList(buffer, m_pRelations);
}

// Writes a lookup that may be null. The -1 takes the place of the id, so a real lookup must not
// have that id: the reader would stop there and return false.
bool CHVLookup::WriteToReqBuffer(const CHVLookup* lookup, CNBReqBuffer& buffer) {
    if (!lookup) {
        buffer.WriteLong(-1);
        return true;
    }
    return lookup->WriteToReqBuffer(buffer);
}

bool CHVLookup::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // Id and format, then three flags of a byte each.
    if (buffer.GetRemaining() < 4) {
        // Nothing is taken from the buffer when not even the id fits.
        return false;
    }
    int32_t id = buffer.ReadLong();
    // After the id at least five bytes must follow: two for the name format and one flag for each
    // of the three lists. A message with three absent lists is thus 4 + 2 + 3 = 9 bytes long.
    if (id == -1 || buffer.GetRemaining() < 2 + 3) {
        return false;
    }
    int16_t nameFormat = buffer.ReadShort();
    // The lists are read into local owners first. If the second one is bad, the first is freed on
    // return and the members still hold their former values.
    std::unique_ptr<CFieldDisplayNameList> labels;
    std::unique_ptr<CNBFieldDefinitionList> definitions;
    std::unique_ptr<CRelationalFieldRecordList> relations;
    if (!ReadOptionalList(buffer, labels) || !ReadOptionalList(buffer, definitions) ||
        !ReadOptionalList(buffer, relations)) {
        return false;
    }
    // From here on nothing can fail, so the members change together. A list absent from the
    // message replaces the present one with null; it does not keep the old list.
    m_nLookupId = id;
    m_nNameFormat = nameFormat;
    SetLabels(labels.release(), true);
    SetFieldDefinitions(definitions.release(), true);
    SetRelationalFieldRecords(relations.release(), true);
    return true;
}

// ---------------------------------------------------------------- lists

void CHVLookup::SetLabels(CFieldDisplayNameList* labels, bool owned) {
    // A null list is never marked as owned, so the flag is true only while there is something to
    // delete.
    Replace(m_pLabels, m_bOwnsLabels, labels, owned && labels);
}

void CHVLookup::SetFieldDefinitions(CNBFieldDefinitionList* definitions, bool owned) {
    Replace(m_pFieldDefinitions, m_bOwnsFieldDefinitions, definitions, owned && definitions);
}

void CHVLookup::SetRelationalFieldRecords(CRelationalFieldRecordList* relations, bool owned) {
    Replace(m_pRelations, m_bOwnsRelations, relations, owned && relations);
}

namespace {

// Moves one list between lookups. After an owned list has moved, the other lookup still points at
// it but no longer deletes it, so this lookup must keep the list as long as the other one uses it.
// If both already point at the same list, neither flag changes.
template <class T>
void TakeList(T*& slot, bool& owned, T*& otherSlot, bool& otherOwned) {
    if (!otherSlot || otherSlot == slot) {
        return;
    }
    Replace(slot, owned, otherSlot, otherOwned);
    otherOwned = false;
}

}  // namespace

void CHVLookup::TakeFieldListsFrom(CHVLookup& other) {
    // Taking from itself has nothing to move, so it ends before any slot is touched.
    if (&other == this) {
        return;
    }
    TakeList(m_pLabels, m_bOwnsLabels, other.m_pLabels, other.m_bOwnsLabels);
    TakeList(m_pFieldDefinitions, m_bOwnsFieldDefinitions, other.m_pFieldDefinitions,
             other.m_bOwnsFieldDefinitions);
    TakeList(m_pRelations, m_bOwnsRelations, other.m_pRelations, other.m_bOwnsRelations);
}

// Only the pointers are cleared: the flags of these slots are already false, and owned lists stay
// in place. Calling it before new lists are set drops pointers to lists that someone else may
// delete.
void CHVLookup::ReleaseBorrowedLists() {
    if (!m_bOwnsLabels) {
        m_pLabels = nullptr;
    }
    if (!m_bOwnsFieldDefinitions) {
        m_pFieldDefinitions = nullptr;
    }
    if (!m_bOwnsRelations) {
        m_pRelations = nullptr;
    }
}

// ---------------------------------------------------------------- virtual operations

bool CHVLookup::GetItemText(CNBString& text, const CNBFieldValue&, int32_t, bool) const {
    // The text is emptied as well as false returned, so a caller that ignores the result shows
    // nothing instead of what the string held before.
    text.Empty();
    return false;
}

void CHVLookup::ResetStatusList() {}

bool CHVLookup::GetFieldValueText(CNBString& text, const CNBFieldValue&, int32_t) const {
    text.Empty();
    return false;
}

bool CHVLookup::GetUserName(CNBString& text, int32_t) const {
    text.Empty();
    return false;
}

bool CHVLookup::GetUserGroupName(CNBString& text, int32_t) const {
    text.Empty();
    return false;
}

CItemToZaziz* CHVLookup::FindItem(int32_t, int32_t) const {
    return nullptr;
}

bool CHVLookup::GetFieldName(int32_t, int32_t, CNBString& text, bool) const {
    text.Empty();
    return false;
}

int32_t CHVLookup::GetFieldCount(int32_t) const {
    return 0;
}

// Only the text is reset; the key keeps the value the caller gave it, so it has meaning only after
// a true result.
bool CHVLookup::GetFieldByIndex(const CNBFieldDefinitionList*, int32_t, uint32_t, CNBString& text,
                                int32_t&) const {
    text.Empty();
    return false;
}

CItemToZazizList* CHVLookup::GetListByCode(int32_t) const {
    return nullptr;
}

void CHVLookup::FillItemDropdown(int32_t, CNBDropdownData&, int32_t, bool, bool, int32_t) const {}

void CHVLookup::FillFieldGroupListbox(CNBListboxData&, int32_t, const CWorkflow*) const {}

void CHVLookup::FillFieldGroupDropdown(CNBDropdownData&, const CWorkflow*, bool) const {}

void CHVLookup::FillItemListbox(CNBListboxData&, int32_t, const CAdvDynamicArray*, bool,
                                bool) const {}

int32_t CHVLookup::GetFieldIdOfListCode(int32_t) const {
    return 0;
}

void CHVLookup::FillFieldValueDropdown(CNBDropdownData&, int32_t, bool) const {}

void CHVLookup::FillPopupFieldDropdown(CNBDropdownData&, bool, bool) const {}

int32_t CHVLookup::CountPopupFields() const {
    return 0;
}

const char* CHVLookup::GetLabelText(int32_t) const {
    return "???";
}

// The text is left as passed in, so the caller has to look at the result before using it.
bool CHVLookup::GetFieldLabelText(int32_t, CNBString&) const {
    return false;
}

// Collects the entries in a sorted helper and adds them to the dropdown in one go. A field with
// code SUMM and short name Summary gives "%SUMM% --- Summary". Without definitions the dropdown is
// left untouched.
void CHVLookup::FillPlaceholderDropdown(int32_t kind, CNBDropdownData& dropdown) const {
    if (!m_pFieldDefinitions) {
        return;
    }
    CNBSortedItems placeholders;
    for (ArrayIndexT i = 1; i <= m_pFieldDefinitions->GetCount(); ++i) {
        const auto* definition = m_pFieldDefinitions->GetRecordAt<CNBFieldDefinition>(i);
        if (!definition || definition->GetEntityType() != kind ||
            definition->GetFieldCode().IsEmpty()) {
            continue;
        }
        CNBString text;
        // A code that already begins with a percent sign is taken as it stands, so the signs are
        // not doubled. GetAt(0) is valid because empty codes were skipped above.
        if (definition->GetFieldCode().GetAt(0) != '%') {
            text += '%';
            text += definition->GetFieldCode();
            text += '%';
        } else {
            text += definition->GetFieldCode();
        }
        text += " --- ";
        CNBString name(definition->GetShortName());
        // This is a virtual call on a copy of the name: a derived lookup can put in the project's
        // labels, while the base leaves macros as they are and the definition itself is not
        // changed.
        ReplaceLabelMacros(name);
        text += name;
        placeholders.Add(definition->GetRecordID(), text.GetText());
    }
    dropdown.AddItemsSorted(placeholders);
}

void CHVLookup::ReplaceLabelMacrosInDropdown(CNBDropdownData&) const {}

void CHVLookup::ReplaceLabelMacros(CNBString&) const {}

// The leading :: is needed to reach the free function of the same name; without it the call would
// find this member instead.
void CHVLookup::BuildFieldLabelTokens(CFieldDisplayNameLookupList& tokens) const {
    ::BuildFieldLabelTokens(m_pLabels, tokens);
}

// Base and offset are added in 64 bits because two large int32 values could overflow, which is
// undefined for signed integers. The sum is narrowed to 32 bits only afterwards.
bool CHVLookup::GetFieldLabel(CNBString& text, int32_t baseId, int32_t offset) const {
    text.Empty();
    const CNBString* label =
        m_pLabels
            ? m_pLabels->GetDisplayName(static_cast<int32_t>(static_cast<int64_t>(baseId) + offset))
            : nullptr;
    if (!label) {
        return false;
    }
    text = *label;
    return true;
}

// ---------------------------------------------------------------- field definitions

const CNBFieldDefinition* CHVLookup::FindFieldDefinitionByKey(int32_t kind, int32_t key) const {
    return m_pFieldDefinitions ? m_pFieldDefinitions->FindFieldByKey(kind, key) : nullptr;
}

const CNBFieldDefinition* CHVLookup::FindFieldDefinition(int32_t kind, int32_t owner,
                                                         int32_t fieldId) const {
    return m_pFieldDefinitions ? m_pFieldDefinitions->FindField(kind, owner, fieldId) : nullptr;
}

const CNBFieldDefinition* CHVLookup::FindFieldDefinitionByPosition(int32_t kind, int32_t owner,
                                                                   int32_t position) const {
    return m_pFieldDefinitions ? m_pFieldDefinitions->FindByPosition(kind, owner, position)
                               : nullptr;
}

int32_t CHVLookup::CountCustomFieldsOfOwner(int32_t kind, int32_t owner) const {
    return m_pFieldDefinitions ? m_pFieldDefinitions->CountCustomFieldsOfOwner(kind, owner) : 0;
}

int32_t CHVLookup::FindFieldKeyByCode(const char* code, bool strip, bool& found) const {
    // Cleared before the list is checked, so that found has a definite value when there are no
    // definitions and 0 is returned.
    found = false;
    return m_pFieldDefinitions ? m_pFieldDefinitions->FindFieldKeyByCode(code, strip, found) : 0;
}

// ---------------------------------------------------------------- fixed choices

const char* CHVLookup::GetPhoneTypeName(int32_t number, const char* fallback) {
    const char* name = NameOf(kPhoneTypes, number);
    return name ? name : fallback;
}

const char* CHVLookup::GetMailTransportName(int32_t number) {
    return NameOf(kMailTransports, number);
}

const char* CHVLookup::GetPeriodUnitName(int32_t number) {
    return NameOf(kPeriodUnits, number);
}

const char* CHVLookup::GetDateRangeName(int32_t number) {
    return NameOf(kDateRanges, number);
}

void CHVLookup::FillPhoneTypeDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kPhoneTypes, selected);
}
void CHVLookup::FillMailTransportDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kMailTransports, selected);
}
void CHVLookup::FillPeriodUnitDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kPeriodUnits, selected);
}
void CHVLookup::FillDateRangeDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kDateRanges, selected);
}
void CHVLookup::FillChartTypeDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kChartTypes, selected);
}
void CHVLookup::FillFontSizeDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kFontSizes, selected);
}
void CHVLookup::FillColorDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kColors, selected);
}
void CHVLookup::FillStyleColorDropdown(CNBDropdownData& dropdown, int32_t selected) {
    // The extra entry goes in before Fill so that it stands first and can be selected: Fill looks
    // up the selection at its end, when both this entry and the colours are present. Its id -1
    // cannot clash with a colour, as those start at 0.
    dropdown.InsertItem(-1, kUseXsl.m_nId, kUseXsl.m_pszText);
    Fill(dropdown, kColors, selected);
}
void CHVLookup::FillFontFamilyDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kFontFamilies, selected);
}
void CHVLookup::FillFontWeightDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kFontWeights, selected);
}
void CHVLookup::FillAlignmentDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kAlignments, selected);
}
void CHVLookup::FillVerticalAlignmentDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kVerticalAlignments, selected);
}
// An id is the zone's offset in seconds, the same unit SetTimeZone takes: 3 hours 30 minutes west
// is -(3 * 3600 + 1800) = -12600. The texts contain &amp; already, so encoding them again would
// show the entity itself.
void CHVLookup::FillTimeZoneDropdown(CNBDropdownData& dropdown, int32_t selected) {
    Fill(dropdown, kTimeZones, selected);
}

// ---------------------------------------------------------------- custom field values

template <class AddFn>
void CHVLookup::ForEachCustomFieldValue(const CNBFieldDefinition* definition, AddFn add) const {
    // A missing definition adds no values, which lets callers pass the result of a find function
    // straight on.
    if (!definition) {
        return;
    }
    if (definition->GetFieldType() == kFieldControlPopup) {
        const CFieldItemNameList* items = definition->GetItemList();
        // Lists count from 1. The null test sits in the loop condition, so a pop-up field without
        // an item list simply runs zero times.
        for (ArrayIndexT i = 1; items && i <= items->GetCount(); ++i) {
            const CFieldItemName* item = items->GetItemNameAt(i);
            if (item) {
                add(item->GetRecordID(), item->GetName());
            }
        }
    } else if (definition->GetFieldType() == kFieldControlVersionPopup) {
        // Version fields keep no items of their own; their values come from the project's version
        // list through a virtual call. The base returns null there, so values appear only in a
        // lookup that overrides GetListByCode. Other field types fall through and add nothing.
        const CItemToZazizList* versions = GetListByCode(kListCodeVersions);
        for (ArrayIndexT i = 1; versions && i <= versions->GetCount(); ++i) {
            const CItemToZaziz* version = versions->GetItemAt(i);
            if (version) {
                CNBString name;
                version->GetDisplayName(name);
                add(version->GetRecordID(), name);
            }
        }
    }
}

void CHVLookup::FillCustomFieldValueDropdown(CNBDropdownData& dropdown,
                                             const CNBFieldDefinition* definition,
                                             int32_t selectedId, bool addDoNotChange,
                                             bool addNotSet) const {
    if (addNotSet) {
        // The label may be missing, in which case the text is empty, but the entry is still added
        // so that id 0 can be selected.
        CNBString notSet;
        GetFieldLabel(notSet, kLabelIdNotSet, 0);
        dropdown.InsertItem(-1, 0, notSet.GetText());
    }
    ForEachCustomFieldValue(definition, [&dropdown](int32_t id, const CNBString& name) {
        dropdown.InsertItem(-1, id, name.GetText());
    });
    if (addDoNotChange) {
        // Inserted at position 1 instead of being appended, and only after the values, so it does
        // not depend on how many there are.
        dropdown.InsertItem(1, kDoNotChangeId, kDoNotChangeText);
    }
    // A selection of -1 makes sense only if its entry was added. Otherwise it becomes 0, the "not
    // set" id, before the index is looked up.
    if (selectedId == kDoNotChangeId && !addDoNotChange) {
        selectedId = 0;
    }
    dropdown.SetSelection(dropdown.FindIndexById(selectedId));
}

void CHVLookup::FillCustomFieldValueDropdownByPosition(CNBDropdownData& dropdown, int32_t position,
                                                       int32_t selectedId, bool addDoNotChange,
                                                       bool addNotSet) const {
    // The position is looked up among the issue fields with owner 0. When no field has it, the
    // null definition leaves just the special entries that were asked for.
    FillCustomFieldValueDropdown(dropdown,
                                 FindFieldDefinitionByPosition(kRecordKindDefect, 0, position),
                                 selectedId, addDoNotChange, addNotSet);
}

void CHVLookup::FillCustomFieldValueListbox(CNBListboxData& listbox,
                                            const CNBFieldDefinition* definition,
                                            const CAdvDynamicArray* selectedIds,
                                            bool addDoNotChange, bool addNotSet) const {
    const CNBListedIds selected(selectedIds);
    // Gives 1 for a selected id and 0 for the rest. With 0 and 7 selected, the "not set" entry and
    // value 7 are marked. The return type is spelled out because the conditional alone would yield
    // an int.
    auto kindOf = [&selected](int32_t id) -> int16_t { return selected.Contains(id) ? 1 : 0; };
    if (addNotSet) {
        CNBString notSet;
        GetFieldLabel(notSet, kLabelIdNotSet, 0);
        listbox.InsertItem(-1, 0, kindOf(0), notSet.GetText());
    }
    ForEachCustomFieldValue(definition, [&](int32_t id, const CNBString& name) {
        listbox.InsertItem(-1, id, kindOf(id), name.GetText());
    });
    // The special entry is marked like any other, so it shows as selected when -1 is among the
    // selected ids.
    if (addDoNotChange) {
        listbox.InsertItem(1, kDoNotChangeId, kindOf(kDoNotChangeId), kDoNotChangeText);
    }
}

// ---------------------------------------------------------------- time conversion

void CHVLookup::ConvertToStoredTime(const CHVBaseDateTime& value, CHVBaseDateTime& result) const {
    if (!value.IsSet()) {
        result.Clear();
        return;
    }
    // Local mode leaves the shift to the date class and ignores m_nTimeOffset.
    if (m_nTimeMode == kTimeModeLocal) {
        CHVDateTime stored;
        stored.FromLocal(value);
        result = stored;
        return;
    }
    result = value;
    if (m_nTimeMode != kTimeModeNone) {
        // The offset counts seconds east of GMT, so it is subtracted on the way to GMT. With
        // -18000, an entered 12:00 gains 18000 seconds and is stored as 17:00. Any mode other than
        // local and none takes this path.
        result.AddSeconds(-static_cast<double>(m_nTimeOffset), 1);
    }
}

// The inverse of ConvertToStoredTime: the same modes are tested in the same order and the offset
// has the opposite sign. A change to one has to be made in the other too, or a value would shift
// each time it is shown and saved.
void CHVLookup::ConvertToUserTime(const CHVBaseDateTime& value, CHVBaseDateTime& result) const {
    if (!value.IsSet()) {
        result.Clear();
        return;
    }
    if (m_nTimeMode == kTimeModeLocal) {
        CHVDateTime(value).ToLocal(result);
        return;
    }
    result = value;
    if (m_nTimeMode != kTimeModeNone) {
        result.AddSeconds(static_cast<double>(m_nTimeOffset), 1);
    }
}

void CHVLookup::ConvertEnteredTime(const CHVBaseDateTime& value, CHVBaseDateTime& result) const {
    // The result is cleared before the value is read, so the two arguments must be different
    // objects. Clearing first is also what leaves the result unset for an option other than 0 or
    // 1.
    result.Clear();
    if (!value.IsSet()) {
        return;
    }
    // The option is read through the pointer on each call, so a change in the session takes effect
    // at once; the variable it points to must outlive its use here. This conversion does not look
    // at the time mode or offset.
    int16_t option = m_pDisplayTimeOption ? *m_pDisplayTimeOption : 0;
    if (option == 0) {
        CHVDateTime stored;
        stored.FromLocal(value);
        result = stored;
    } else if (option == 1) {
        result = value;
    }
}
