// Field names, fixed field tables and label macros of the project lookup.

#include "common/compare.h"
#include "common/dropdown_data.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/record_form.h"
#include "model/lookup/nb_lookup.h"

namespace {

struct FixedField {
    int32_t m_nFieldId;
    const char* m_pszName;
    // Nonzero: the name is this label's text.
    int32_t m_nLabelId;
};

constexpr FixedField kUserFields[] = {
    {1, "Name", 0},       {2, "Group", 0},         {3, "Phone 1", 0},        {4, "Phone 2", 0},
    {8, "Email Type", 0}, {9, "Email Address", 0}, {10, "Found by User", 0}, {11, "Assigned", 0},
    {12, "Active", 0},    {13, "Type", 0},
};
constexpr FixedField kCustomerFields[] = {
    {1, "Name", 0},          {2, "Group", 0},          {3, "Phone 1", 0},   {4, "Phone 2", 0},
    {5, "Company", 0},       {6, "Address", 0},        {7, "Beta Site", 0}, {8, "Email Type", 0},
    {9, "Email Address", 0}, {10, "Found by User", 0}, {12, "Active", 0},   {13, "Type", 0},
};
constexpr FixedField kGroupFields[] = {
    {1, "Name", 0},
    {2, "Description", 0},
    {3, "Users in Pop-ups?", 0},
    {4, "Customers in Pop-ups?", 0},
};
constexpr FixedField kConfigFields[] = {
    {1, "Name", 0},
    {2, "Brand", 0},
    {3, "Model", 0},
    {4, "CPU Type", 0},
    {5, "CPU Speed", 0},
    {6, "OS Name", 0},
    {7, "OS Version", 0},
    {8, "RAM", 0},
    {9, "ROM", 0},
    {10, "Hard Disk Type", 0},
    {11, "Hard Disk Size", 0},
    {12, "Video Controller", 0},
    {13, "Mult. Monitors", 0},
    {14, "CD ROM", 0},
    {15, "Scanner", 0},
    {16, "Modem", 0},
    {17, "Printer", 0},
};
constexpr FixedField kTaskFields[] = {
    {1, "Status", 0},       {2, "Type", 0},         {3, "Priority", 26010},
    {4, "Summary", 0},      {5, "Need By Date", 0}, {6, "Need By Version", 0},
    {7, "Date Entered", 0}, {8, "Assigned to", 0},
};
constexpr FixedField kFilterFields[] = {
    {1, "Name", 0}, {2, "Description", 0}, {3, "Owner", 0}, {4, "Access", 0}};
constexpr FixedField kReportFields[] = {
    {1, "Name", 0}, {2, "Title", 0}, {3, "Type", 0}, {4, "Owner", 0}, {5, "Access", 0}};

struct FixedTable {
    const FixedField* m_pFields;
    int32_t m_nCount;
};

template <size_t N>
constexpr FixedTable TableOf(const FixedField (&fields)[N]) {
    return {fields, static_cast<int32_t>(N)};
}

FixedTable FixedTableOfKind(int32_t kind) {
    switch (kind) {
        case kItemKindUser:
            return TableOf(kUserFields);
        case kItemKindCustomer:
            return TableOf(kCustomerFields);
        case kItemKindUserGroup:
            return TableOf(kGroupFields);
        case kItemKindSystem:
            return TableOf(kConfigFields);
        case kItemKindTask:
            return TableOf(kTaskFields);
        case kItemKindDefectFilter:
            return TableOf(kFilterFields);
        case kItemKindReport:
            return TableOf(kReportFields);
        default:
            return {nullptr, 0};
    }
}

struct LabelField {
    int32_t m_nLabelId;
    int32_t m_nFieldId;
};

constexpr LabelField kLabelFields[] = {
    {26007, 2},  {26008, 4},  {26009, 43}, {26010, 5},  {26011, 3},  {26012, 24}, {26013, 25},
    {26014, 33}, {26015, 28}, {26016, 27}, {26017, 6},  {26018, 9},  {26019, 8},  {26021, 12},
    {26023, 54}, {26024, 11}, {26025, 58}, {26026, 13}, {26027, 64},
};

// Event and link fields are named by their long name.
bool UsesLongName(const CNBFieldDefinition& definition) {
    return definition.IsEventField() || definition.IsLinkField();
}

int32_t CompareNumbers(int32_t a, int32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

int32_t CompareFieldDefinitions(ListValue va, ListValue vb, void* userData) {
    const auto* a = reinterpret_cast<const CNBFieldDefinition*>(va);
    const auto* b = reinterpret_cast<const CNBFieldDefinition*>(vb);
    const bool ascending = *static_cast<const bool*>(userData);
    // Groups: own fixed fields, own custom fields, then fields of owners.
    auto group = [](const CNBFieldDefinition* d) {
        if (d->GetEntityRID() != 0) {
            return 2;
        }
        return d->GetFieldID() <= 300 ? 0 : 1;
    };
    int32_t result = CompareNumbers(group(a), group(b));
    if (result == 0) {
        switch (group(a)) {
            case 0:
                result = CompareSign(
                    CompareNatural(a->GetLongName().GetText(), b->GetLongName().GetText()));
                break;
            case 1:
                result = CompareNumbers(a->GetPosition(), b->GetPosition());
                break;
            default:
                result = CompareNumbers(a->GetEntityRID(), b->GetEntityRID());
                if (result == 0) {
                    result = CompareNumbers(a->GetPosition(), b->GetPosition());
                }
                break;
        }
    }
    return ascending ? result : -result;
}

}  // namespace

// ---------------------------------------------------------------- field names

bool CNBLookup::GetFieldName(int32_t recordKind, int32_t fieldKey, CNBString& text,
                             bool shortNameOnly) const {
    text = "??";
    if (recordKind == kItemKindDefect) {
        const CNBFieldDefinition* definition = FindFieldDefinitionByKey(kItemKindDefect, fieldKey);
        if (!definition) {
            return false;
        }
        text.AssignString(UsesLongName(*definition) && !shortNameOnly ? definition->GetLongName()
                                                                      : definition->GetShortName());
        return true;
    }
    FixedTable table = FixedTableOfKind(recordKind);
    for (int32_t i = 0; i < table.m_nCount; ++i) {
        const FixedField& field = table.m_pFields[i];
        if (field.m_nFieldId == fieldKey) {
            text = field.m_nLabelId ? GetLabelText(field.m_nLabelId) : field.m_pszName;
            return true;
        }
    }
    return false;
}

int32_t CNBLookup::GetFieldCount(int32_t kind) const {
    if (kind == kItemKindDefect) {
        const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
        return definitions ? definitions->CountFieldsOfRecordType(kItemKindDefect) : 0;
    }
    return FixedTableOfKind(kind).m_nCount;
}

bool CNBLookup::GetFieldByIndex(const CNBFieldDefinitionList* definitions, int32_t kind,
                                ArrayIndexT index, CNBString& text, int32_t& key) const {
    text.Empty();
    if (kind == kItemKindDefect) {
        const CNBFieldDefinition* definition =
            definitions && index >= 1 && index <= definitions->GetCount()
                ? definitions->GetDefinitionAt(index)
                : nullptr;
        if (!definition) {
            return false;
        }
        if (UsesLongName(*definition)) {
            text.AssignString(definition->GetLongName());
            ReplaceLabelMacros(text);
        } else {
            text.AssignString(definition->GetShortName());
        }
        key = definition->GetFieldKey();
        return true;
    }
    FixedTable table = FixedTableOfKind(kind);
    if (index < 1 || index > static_cast<ArrayIndexT>(table.m_nCount)) {
        return false;
    }
    const FixedField& field = table.m_pFields[index - 1];
    text = field.m_nLabelId ? GetLabelText(field.m_nLabelId) : field.m_pszName;
    key = field.m_nFieldId;
    return true;
}

bool CNBLookup::GetFieldLabelText(int32_t fieldKey, CNBString& text) const {
    text = "??";
    if (const CNBFieldDefinition* definition =
            FindFieldDefinitionByKey(kItemKindDefect, fieldKey)) {
        text.AssignString(UsesLongName(*definition) ? definition->GetLongName()
                                                    : definition->GetShortName());
        return true;
    }
    const char* name = nullptr;
    switch (fieldKey) {
        case 87:
            name = "All Action Notes";
            break;
        case 99:
            name = "Beta Test Site?";
            break;
        case 100:
            name = "State Attribute";
            break;
        case 106:
            name = "All Informational Notes";
            break;
        default:
            return false;
    }
    text = name;
    ReplaceLabelMacros(text);
    return false;
}

int32_t CNBLookup::GetFieldIdOfListCode(int32_t code) const {
    static constexpr struct {
        int32_t m_nCode;
        int32_t m_nFieldId;
    } kCodes[] = {
        {NBKindCode("type"), 4},  {NBKindCode("prod"), 3},  {NBKindCode("usta"), 43},
        {NBKindCode("prio"), 5},  {NBKindCode("comp"), 24}, {NBKindCode("sevr"), 33},
        {NBKindCode("vrsn"), 12}, {NBKindCode("rpro"), 11}, {NBKindCode("scfg"), 13},
    };
    for (const auto& entry : kCodes) {
        if (entry.m_nCode == code) {
            return entry.m_nFieldId;
        }
    }
    return 0;
}

bool CNBLookup::FieldIdOfLabel(int32_t labelId, int32_t& fieldId) {
    for (const LabelField& entry : kLabelFields) {
        if (entry.m_nLabelId == labelId) {
            fieldId = entry.m_nFieldId;
            return true;
        }
    }
    return false;
}

void CNBLookup::SortFieldDefinitions(CNBFieldDefinitionList& definitions, bool ascending) {
    definitions.SortBy(&CompareFieldDefinitions, &ascending);
}

void CNBLookup::GetRecordKindName(int32_t kind, CNBString& text) const {
    switch (kind) {
        case 0:
            text = GetLabelText(26003);
            break;
        case 1:
            text = "Users";
            break;
        case 2:
            text = "Security Groups";
            break;
        case 3:
            text = "Test Configs";
            break;
        case 4:
            text = "Customers";
            break;
        default:
            text.Empty();
            break;
    }
}

// ---------------------------------------------------------------- labels

const char* CNBLookup::GetLabelText(int32_t labelId) const {
    const CFieldDisplayNameList* labels = GetLabels();
    const CNBString* label = labels ? labels->GetDisplayName(labelId) : nullptr;
    return label ? label->GetText() : "???";
}

void CNBLookup::ReplaceLabelMacros(CNBString& text) const {
    if (!GetLabels()) {
        return;
    }
    CFieldDisplayNameLookupList tokens;
    BuildFieldLabelTokens(tokens);
    tokens.ReplaceTokens(text);
}

void CNBLookup::ReplaceLabelMacrosInDropdown(CNBDropdownData& dropdown) const {
    if (!GetLabels() || dropdown.GetCount() == 0) {
        return;
    }
    CFieldDisplayNameLookupList tokens;
    BuildFieldLabelTokens(tokens);
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        const CNBString* current = dropdown.GetItemTextPtr(i);
        if (!current) {
            continue;
        }
        CNBString text(*current);
        tokens.ReplaceTokens(text);
        dropdown.SetItemText(i, text.GetText());
    }
}

void CNBLookup::ReplaceLabelMacrosInListbox(CNBListboxData& listbox) const {
    if (!GetLabels() || listbox.GetCount() == 0) {
        return;
    }
    CFieldDisplayNameLookupList tokens;
    BuildFieldLabelTokens(tokens);
    for (ArrayIndexT i = 1; i <= tokens.GetCount(); ++i) {
        const CFieldDisplayNameLookupItem* token = tokens.GetItemAt(i);
        listbox.ReplaceInTexts(token->m_strToken.GetText(), token->m_strText.GetText(), false);
    }
}

void CNBLookup::ReplaceFieldMacrosInForm(CRecordForm& form) const {
    if (const CNBFieldDefinitionList* definitions = GetFieldDefinitions()) {
        for (ArrayIndexT i = 1; i <= definitions->GetCount(); ++i) {
            const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
            if (!definition || definition->GetEntityType() != kItemKindDefect ||
                !definition->IsActive() || definition->IsDeleted() ||
                definition->GetFieldCode().IsEmpty()) {
                continue;
            }
            CNBString macro;
            form.ReplaceAll(definition->GetLongLabelMacro(macro).GetText(),
                            definition->GetLongName().GetText());
            form.ReplaceAll(definition->GetLabelMacro(macro).GetText(),
                            definition->GetShortName().GetText());
        }
    }
    if (!GetLabels()) {
        return;
    }
    CFieldDisplayNameLookupList tokens;
    BuildFieldLabelTokens(tokens);
    for (ArrayIndexT i = 1; i <= tokens.GetCount(); ++i) {
        const CFieldDisplayNameLookupItem* token = tokens.GetItemAt(i);
        form.ReplaceAll(token->m_strToken.GetText(), token->m_strText.GetText());
    }
}
