#pragma once
// Import and export templates: for one record kind and one direction, which
// fields take part and in which order. The text export and import dialogs
// work on the template of the document's cache directly, so ticks and drags
// change the cached template; templates are never sent to the server.
//
//     CImportExportTemplate* shown = cache.FindTemplate(kItemKindUser);
//     if (!shown) {
//         auto fresh = std::make_unique<CImportExportTemplate>(kItemKindUser, lookup,
//                                                              kTemplateExport);
//         if (fresh->IsValid()) { shown = cache.AddTemplate(std::move(fresh)); }
//     }
//     shown->GetEntries()[0].m_nSelected = 0;     // the dialog unticks Name

#include <cstdint>
#include <memory>
#include <vector>

#include "model/items/tracked_item.h"

class CNBFieldDefinitionList;
class CNBLookup;

// Directions.
inline constexpr int32_t kTemplateImport = 0;
inline constexpr int32_t kTemplateExport = 1;

// The document's cache lists of templates.
inline constexpr int32_t kTemplateListImport = NBKindCode("mprt");
inline constexpr int32_t kTemplateListExport = NBKindCode("xprt");

// The field key of an import column that is not imported.
inline constexpr int32_t kTemplateEmptyColumn = -1;

struct CNBTemplateEntry {
    // Issues: owning record id in the high 16 bits, field id in the low 16;
    // other kinds: the kind's field number; kTemplateEmptyColumn.
    int32_t m_nFieldKey = kTemplateEmptyColumn;
    // 1 when the field is exported, or imported from the column at this place.
    uint8_t m_nSelected = 0;

    bool operator==(const CNBTemplateEntry&) const = default;
};

using CNBTemplateEntries = std::vector<CNBTemplateEntry>;

// Imports take issues, users and customers; exports also test
// configurations, filters, reports, security groups and workbook tasks.
bool IsTemplateKindAllowed(int32_t kind, int32_t direction);

// Removes the first entry of each field key the kind no longer has (issue
// field 10, test-configuration field 18); true when one was removed. Files of
// the first two template versions still carry them.
bool RemoveObsoleteTemplateFields(CNBTemplateEntries& entries, int32_t kind);

class CImportExportTemplate : public CItemToZaziz {
public:
    // Valid when there are entries and the kind is allowed for the direction;
    // the entries are taken only then, else left with the caller.
    CImportExportTemplate(int32_t kind, int32_t direction, CNBTemplateEntries&& entries);
    // The default template of the kind (BuildDefault).
    CImportExportTemplate(int32_t kind, const CNBLookup* lookup, int32_t direction);
    ~CImportExportTemplate() override;

    // Issues: the project's definitions that may be imported (exported), in
    // list order, selected as their flags say, then 25 empty columns for an
    // import; users and customers: their fixed rows, then 15 empty import
    // columns; the other kinds every field of the kind, selected. Without a
    // lookup, or for a kind not allowed, the template is left empty with the
    // kind and direction stored; any other failure leaves it empty with kind
    // -1. Answers whether the template is valid.
    bool BuildDefault(int32_t kind, const CNBLookup* lookup, int32_t direction);
    // True when an entry names a definition that is gone or no longer allowed
    // for the direction, or when an active, allowed definition has no entry.
    bool IsOutOfDate(const CNBFieldDefinitionList& issueDefinitions) const;
    // A valid issue template that is out of date gets the default entries;
    // true when it was rebuilt.
    bool RefreshIfFieldsChanged(const CNBLookup* lookup);
    // Takes the entries when there are any; otherwise nothing changes.
    void SetEntries(CNBTemplateEntries&& entries);

    bool IsValid() const { return m_bValid; }
    int32_t GetKind() const { return GetRecordID(); }
    int32_t GetDirection() const { return m_nDirection; }
    const CNBTemplateEntries& GetEntries() const { return m_entries; }
    CNBTemplateEntries& GetEntries() { return m_entries; }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_entries.size()); }

private:
    void ClearEntries(int32_t kind, int32_t direction);
    bool BuildIssueDefaults(const CNBLookup& lookup);
    bool BuildFixedDefaults(const CNBLookup& lookup);
    bool BuildEveryFieldDefault(const CNBLookup& lookup);

    bool m_bValid = false;
    CNBTemplateEntries m_entries;
    int32_t m_nDirection = kTemplateImport;
};

// The cache's list of one direction's templates, at most one per kind; it
// owns them.
class CImportExportTemplateList : public CItemToZazizList {
public:
    CImportExportTemplateList();
    ~CImportExportTemplateList() override;

    CImportExportTemplate* FindTemplate(int32_t kind) const;
    // The list takes the template; a template of the same kind already held
    // is deleted first. Answers the template now held (null for null).
    CImportExportTemplate* AddTemplate(std::unique_ptr<CImportExportTemplate> added);
};

// Every issue definition of the project lookup in list order (link fields
// included), not owned; empty without a lookup or definitions.
void CollectIssueFieldDefinitions(const CNBLookup* lookup, CNBFieldDefinitionList& target);
