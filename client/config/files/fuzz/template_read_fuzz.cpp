// libFuzzer target: the template reader over the input as a whole file, in
// both directions, with a cached issue template so the replace and rebuild
// paths are reached. Whatever loads must save and read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "client/config/files/template_file.h"
#include "common/files/mem_file.h"
#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Built on the first call and kept for the whole process, so every input meets the same field
// definitions without paying for them again.
CNBLookup& FuzzLookup() {
    static CNBLookup* lookup = [] {
        auto* made = new CNBLookup;
        auto* definitions = new CNBFieldDefinitionList;
        const int32_t all = kFieldAttImport | kFieldAttExport | kFieldAttImportSelected;
        definitions->CreateDefinition(kItemKindDefect, 0, 2, "S", all, "S", "S", "",
                                      kFieldControlEdit, kFieldValueText, true, false, true, -4, 32,
                                      1, true);
        // This field carries the export flag alone, so a default import template leaves it out
        // while an export template lists it. The two directions therefore start from different
        // entries.
        definitions->CreateDefinition(kItemKindDefect, 0, 301, "C", kFieldAttExport, "C", "C", "",
                                      kFieldControlEdit, kFieldValueText, true, false, true, -4, 32,
                                      2, true);
        made->SetFieldDefinitions(definitions, true);
        return made;
    }();
    return *lookup;
}

// Writes the loaded template and reads it back in the same direction. The conditions run in order,
// so nothing is read unless the write succeeded, and contents are compared only after a successful
// read. A mismatch aborts, which libFuzzer reports as a crash.
void CheckSavedCopy(const CImportExportTemplate& loaded, const CNBTemplateFileOptions& options) {
    CNBMemFile saved;
    saved.OpenCreate();
    CNBTemplateFileContents contents;
    CNBTemplateFileOptions back = options;
    if (!WriteTemplateFile(saved, loaded, options) ||
        !ReadTemplateFile(saved, loaded.GetDirection(), contents, back) ||
        contents.m_entries != loaded.GetEntries() || contents.m_nKind != loaded.GetKind() ||
        !(back == options)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNBMemFile file;
    file.OpenCreate();
    // Empty input skips the write and still goes on, so the loader also meets a file of no bytes.
    if (size > 0 && file.Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        return 0;
    }
    for (int32_t direction : {kTemplateImport, kTemplateExport}) {
        // The cache is made anew for each direction, so what the import pass puts in it cannot
        // influence the export pass.
        CImportExportTemplateList cache;
        cache.AddTemplate(
            std::make_unique<CImportExportTemplate>(kItemKindDefect, &FuzzLookup(), direction));
        CNBTemplateFileOptions options;
        const CNBTemplateLoadResult loaded =
            LoadTemplateFromFile(file, "fuzz", direction, cache, &FuzzLookup(), options);
        // No template means the input was refused, an ordinary outcome for arbitrary bytes; only
        // accepted input has to survive the round trip.
        if (loaded.m_pTemplate) {
            CheckSavedCopy(*loaded.m_pTemplate, options);
        }
    }
    return 0;
}
