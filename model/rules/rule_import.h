#pragma once
// The attribute import shared by the rule kinds: older configuration hands a
// rule its fields as (code, text) items whose ids spell the code in reading
// order, so each id is reversed before the rule's SetFieldFromImportCode;
// the actions are then built from the same items.

#include <cstdint>

class CFilterRule;
class CNBDropdownData;

void NBImportRuleAttributes(CFilterRule& rule, const CNBDropdownData& attributes, int32_t kind);
