/*
 * Builds the default field list of a template for a record kind and direction, tells when an issue
 * template no longer fits the project's definitions, and keeps templates in a list by kind. A
 * build first stores kind and direction, which the kind-specific builders then read back from the
 * object, and marks the template valid only at the end. Issue defaults come from definition flags,
 * user and customer defaults from the tables below, and the other kinds from the lookup's own
 * field numbering.
 */
#include "client/config/files/import_export_template.h"

#include <algorithm>
#include <iterator>

#include "common/nb_string.h"
#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"

namespace {

// One default column: the field number and its initial tick. The order of the rows in a table
// becomes the order of the columns.
struct CTemplateDefaultRow {
    int32_t m_nField;
    uint8_t m_nSelected;
};

// Fields 2, 10 and 11 are offered but start unticked, and the import table leaves them out
// altogether.
constexpr CTemplateDefaultRow kTemplateUserExportRows[] = {
    {1, 1}, {3, 1}, {4, 1}, {8, 1}, {9, 1}, {12, 1}, {2, 0}, {10, 0}, {11, 0},
};
constexpr CTemplateDefaultRow kTemplateUserImportRows[] = {
    {1, 1}, {3, 1}, {4, 1}, {8, 1}, {9, 1}, {12, 1},
};
constexpr CTemplateDefaultRow kTemplateCustomerExportRows[] = {
    {1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {12, 1}, {2, 0}, {10, 0},
};
constexpr CTemplateDefaultRow kTemplateCustomerImportRows[] = {
    {1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {12, 1},
};

constexpr int32_t kTemplateIssueEmptyColumns = 25;
constexpr int32_t kTemplateFixedEmptyColumns = 15;

// Attribute-flag bits that let a field into a template, and select it there.
int32_t TemplateAllowedBit(int32_t direction) {
    return direction == kTemplateImport ? kFieldAttImport : kFieldAttExport;
}

int32_t TemplateSelectedBit(int32_t direction) {
    return direction == kTemplateImport ? kFieldAttImportSelected : kFieldAttExportSelected;
}

// A default-made entry has the key kTemplateEmptyColumn and is unselected, so these are spare
// columns that import nothing until a field is put there.
void AppendTemplateEmptyColumns(CNBTemplateEntries& entries, int32_t n) {
    entries.insert(entries.end(), static_cast<size_t>(n), CNBTemplateEntry{});
}

}  // namespace

bool IsTemplateKindAllowed(int32_t kind, int32_t direction) {
    switch (kind) {
        case kItemKindDefect:
        case kItemKindUser:
        case kItemKindCustomer:
            return direction == kTemplateImport || direction == kTemplateExport;
        case kItemKindSystem:
        case kItemKindDefectFilter:
        case kItemKindReport:
        case kItemKindUserGroup:
        case kItemKindTask:
            return direction == kTemplateExport;
        default:
            return false;
    }
}

bool RemoveObsoleteTemplateFields(CNBTemplateEntries& entries, int32_t kind) {
    // 0 stands for a kind with nothing to remove, so it must not become an obsolete field's
    // number.
    const int32_t obsolete = kind == kItemKindDefect ? 10 : kind == kItemKindSystem ? 18 : 0;
    if (obsolete == 0) {
        return false;
    }
    auto found = std::find_if(entries.begin(), entries.end(), [&](const CNBTemplateEntry& entry) {
        return entry.m_nFieldKey == obsolete;
    });
    if (found == entries.end()) {
        return false;
    }
    // Erasing in place keeps the order of the remaining entries, which is the column order.
    entries.erase(found);
    return true;
}

void CollectIssueFieldDefinitions(const CNBLookup* lookup, CNBFieldDefinitionList& target) {
    const CNBFieldDefinitionList* definitions = lookup ? lookup->GetFieldDefinitions() : nullptr;
    if (definitions) {
        definitions->GetFieldsOfRecordType(target, kItemKindDefect);
    } else {
        // Emptied rather than left alone, so a caller's reused list cannot keep definitions from
        // an earlier lookup.
        target.RemoveAll();
    }
}

CImportExportTemplate::CImportExportTemplate(int32_t kind, int32_t direction,
                                             CNBTemplateEntries&& entries) {
    // Runs before the check, so a refused template still reports the kind and direction it was
    // asked for.
    ClearEntries(kind, direction);
    if (!entries.empty() && IsTemplateKindAllowed(kind, direction)) {
        m_entries = std::move(entries);
        m_bValid = true;
    }
}

CImportExportTemplate::CImportExportTemplate(int32_t kind, const CNBLookup* lookup,
                                             int32_t direction) {
    BuildDefault(kind, lookup, direction);
}

CImportExportTemplate::~CImportExportTemplate() = default;

void CImportExportTemplate::ClearEntries(int32_t kind, int32_t direction) {
    m_bValid = false;
    m_entries.clear();
    SetRecordID(kind);
    m_nDirection = direction;
}

bool CImportExportTemplate::BuildDefault(int32_t kind, const CNBLookup* lookup, int32_t direction) {
    ClearEntries(kind, direction);
    if (!lookup || !IsTemplateKindAllowed(kind, direction)) {
        return false;
    }
    bool built = false;
    if (kind == kItemKindDefect) {
        built = BuildIssueDefaults(*lookup);
    } else if (kind == kItemKindUser || kind == kItemKindCustomer) {
        built = BuildFixedDefaults(*lookup);
    } else {
        built = BuildEveryFieldDefault(*lookup);
    }
    if (!built) {
        // A builder may have failed after adding some rows; this drops them, so no half-built list
        // remains.
        ClearEntries(-1, direction);
        return false;
    }
    m_bValid = true;
    return true;
}

// Goes by flags alone and does not ask whether a definition is active. It always answers true, so
// an export with no allowed definition gives a valid template without entries.
bool CImportExportTemplate::BuildIssueDefaults(const CNBLookup& lookup) {
    CNBFieldDefinitionList definitions;
    CollectIssueFieldDefinitions(&lookup, definitions);
    // Positions in definition lists count from 1, so the last one equals the count.
    for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
        const int32_t flags = definition->GetAttFlag();
        if (flags & TemplateAllowedBit(m_nDirection)) {
            m_entries.push_back(
                {definition->GetFieldKey(),
                 static_cast<uint8_t>((flags & TemplateSelectedBit(m_nDirection)) ? 1 : 0)});
        }
    }
    if (m_nDirection == kTemplateImport) {
        AppendTemplateEmptyColumns(m_entries, kTemplateIssueEmptyColumns);
    }
    return true;
}

bool CImportExportTemplate::BuildFixedDefaults(const CNBLookup& lookup) {
    const bool users = GetKind() == kItemKindUser;
    const bool import = m_nDirection == kTemplateImport;
    const CTemplateDefaultRow* first = nullptr;
    const CTemplateDefaultRow* last = nullptr;
    if (users) {
        first = import ? std::begin(kTemplateUserImportRows) : std::begin(kTemplateUserExportRows);
        last = import ? std::end(kTemplateUserImportRows) : std::end(kTemplateUserExportRows);
    } else {
        first = import ? std::begin(kTemplateCustomerImportRows)
                       : std::begin(kTemplateCustomerExportRows);
        last =
            import ? std::end(kTemplateCustomerImportRows) : std::end(kTemplateCustomerExportRows);
    }
    CNBString name;
    for (const CTemplateDefaultRow* row = first; row != last; ++row) {
        // Only the answer counts, the name itself is not used: one row unknown to the lookup fails
        // the whole default.
        if (!lookup.GetFieldName(GetKind(), row->m_nField, name, false)) {
            return false;
        }
        m_entries.push_back({row->m_nField, row->m_nSelected});
    }
    if (import) {
        AppendTemplateEmptyColumns(m_entries, kTemplateFixedEmptyColumns);
    }
    return true;
}

bool CImportExportTemplate::BuildEveryFieldDefault(const CNBLookup& lookup) {
    const int32_t count = lookup.GetFieldCount(GetKind());
    CNBString name;
    for (int32_t index = 1; index <= count; ++index) {
        int32_t key = 0;
        if (!lookup.GetFieldByIndex(nullptr, GetKind(), index, name, key)) {
            return false;
        }
        m_entries.push_back({key, 1});
    }
    // A kind with no fields counts as a failure, and BuildDefault then resets the template to kind
    // -1.
    return !m_entries.empty();
}

// Compares membership only, not order or ticks. With active, allowed fields A and B, the entries
// B, empty, A are current; once an active, allowed C is defined, they are out of date.
bool CImportExportTemplate::IsOutOfDate(const CNBFieldDefinitionList& issueDefinitions) const {
    const int32_t allowed = TemplateAllowedBit(m_nDirection);
    for (const CNBTemplateEntry& entry : m_entries) {
        if (entry.m_nFieldKey == kTemplateEmptyColumn) {
            continue;
        }
        const CNBFieldDefinition* definition =
            issueDefinitions.FindFieldByKey(kItemKindDefect, entry.m_nFieldKey);
        if (!definition || !(definition->GetAttFlag() & allowed)) {
            return true;
        }
    }
    for (ArrayIndexT i = 1; i <= issueDefinitions.GetCount(); ++i) {
        const CNBFieldDefinition* definition = issueDefinitions.GetDefinitionAt(i);
        // Inactive definitions need no entry, yet an entry for one passes the first loop. A
        // default built from the same definitions is therefore current at once, and a refresh does
        // not repeat itself.
        if (!definition->IsActive() || !(definition->GetAttFlag() & allowed)) {
            continue;
        }
        const int32_t key = definition->GetFieldKey();
        if (std::none_of(m_entries.begin(), m_entries.end(),
                         [&](const CNBTemplateEntry& entry) { return entry.m_nFieldKey == key; })) {
            return true;
        }
    }
    return false;
}

bool CImportExportTemplate::RefreshIfFieldsChanged(const CNBLookup* lookup) {
    if (!m_bValid || m_entries.empty() || GetKind() != kItemKindDefect || !lookup) {
        return false;
    }
    CNBFieldDefinitionList definitions;
    CollectIssueFieldDefinitions(lookup, definitions);
    if (!IsOutOfDate(definitions)) {
        return false;
    }
    // The rebuild discards the user's order and ticks. Its answer can be ignored: a valid issue
    // template has an allowed direction, and the issue builder does not fail.
    BuildDefault(GetKind(), lookup, m_nDirection);
    return true;
}

// Leaves the valid mark, kind and direction as they were, so entries given to an invalid template
// do not make it valid.
void CImportExportTemplate::SetEntries(CNBTemplateEntries&& entries) {
    if (!entries.empty()) {
        m_entries = std::move(entries);
    }
}

CImportExportTemplateList::CImportExportTemplateList() : CItemToZazizList(0, 0) {}

CImportExportTemplateList::~CImportExportTemplateList() {
    RemoveAll();
}

CImportExportTemplate* CImportExportTemplateList::FindTemplate(int32_t kind) const {
    // The cast holds only while the list contains nothing but templates, so add them through
    // AddTemplate.
    return static_cast<CImportExportTemplate*>(FindItemByRecordID(kind));
}

CImportExportTemplate* CImportExportTemplateList::AddTemplate(
    std::unique_ptr<CImportExportTemplate> added) {
    if (!added) {
        return nullptr;
    }
    // Replacing deletes the held template, so pointers from an earlier FindTemplate or AddTemplate
    // for this kind must not be used afterwards.
    if (CImportExportTemplate* held = FindTemplate(added->GetKind())) {
        // Taken out of the list before it is deleted, so the list does not keep a pointer to freed
        // memory.
        DeleteItem(held, false);
        delete held;
    }
    CImportExportTemplate* kept = added.release();
    AddItem(kept);
    return kept;
}
