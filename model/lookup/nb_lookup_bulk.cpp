// What the bulk change asks of the project lookup.

#include "model/fields/field_definition.h"
#include "model/lookup/nb_lookup.h"

// Fills target with the fields an owner has for a record type; without a definition list, target
// ends up empty and marked as not owning items.
void CNBLookup::GetFieldDefinitionsOfOwner(CNBFieldDefinitionList& target, int32_t recordType,
                                           int32_t owner) const {
    const CNBFieldDefinitionList* definitions = GetFieldDefinitions();
    if (!definitions) {
        target.RemoveAll();
        target.m_bOwnsItems = false;
        return;
    }
    definitions->GetFieldsOfOwner(target, recordType, owner, true);
}
