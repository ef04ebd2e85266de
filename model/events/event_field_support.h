#pragma once
// Helpers the event field values and the event texts share; defined in
// event_field_values.cpp.

#include <cstdint>
#include <vector>

#include "common/nb_string.h"

class CEventDefinition;
class CHVLookup;
class CNBFieldDefinition;
class CWorkflow;

namespace nb_event_fields {
const CEventDefinition* FindDefinition(const CWorkflow* workflow, int32_t definitionId);
const CNBFieldDefinition* FindField(const CHVLookup* lookup, int32_t kind, int32_t definitionId,
                                    int32_t fieldNumber);
// Live custom fields of the event definition, by Position.
std::vector<const CNBFieldDefinition*> CustomFieldsByPosition(const CHVLookup* lookup, int32_t kind,
                                                              int32_t definitionId);
// The name from the lookup's users; empty without one.
void GetUserName(const CHVLookup* lookup, int32_t userId, CNBString& text);
// Empty when the field has no item list or no such item.
void GetPopupItemName(const CNBFieldDefinition& field, int32_t itemId, CNBString& text);
// The shortest "%lf" form; empty below 0 (or at 0 with the flag).
void FormatHours(double hours, bool emptyWhenZero, CNBString& text);
}  // namespace nb_event_fields
