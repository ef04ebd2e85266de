/*
 * Turns label ids, item ids and dates of an issue into display text by asking the project lookup,
 * with a built-in label table to fall back on. The public text methods of CHistoryTexts funnel
 * into the lookup's GetItemText with a kind code, or into Label when there is nothing to show. The
 * lookup is borrowed, may be null, and has to outlive the object. IssueCustomFields stands apart
 * and collects the custom field definitions a caller can then pass to Custom.
 */
#pragma once
// Helpers the issue's change texts and its merge share: the field labels a
// lookup without labels falls back to, and the display texts of values.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/defects/defect.h"
#include "model/fields/field_definition.h"

namespace nb_defect_internal {

enum : int32_t {
    kLabelNotSet = 24710,
    kLabelSummary = 26007,
    kLabelType = 26008,
    kLabelDisposition = 26009,
    kLabelPriority = 26010,
    kLabelProduct = 26011,
    kLabelComponent = 26012,
    kLabelReference = 26013,
    kLabelSeverity = 26014,
    kLabelEnteredBy = 26015,
    kLabelDateEntered = 26016,
    kLabelFoundBy = 26018,
    kLabelDateFound = 26019,
    kLabelVersionFound = 26021,
    kLabelDescription = 26023,
    kLabelReproduced = 26024,
    kLabelSteps = 26025,
    kLabelComputerConfig = 26026,
    kLabelOtherHwSw = 26027,
};

// The texts a new project's database stores, for a lookup without labels.
struct CLabelDefault {
    int32_t id;
    const char* text;
};
inline constexpr CLabelDefault kLabelDefaults[] = {
    {kLabelNotSet, "<not set>"},
    {kLabelSummary, "Summary"},
    {kLabelType, "Type"},
    {kLabelDisposition, "Disposition"},
    {kLabelPriority, "Priority"},
    {kLabelProduct, "Product"},
    {kLabelComponent, "Component"},
    {kLabelReference, "Reference"},
    {kLabelSeverity, "Severity"},
    {kLabelEnteredBy, "Entered by"},
    {kLabelDateEntered, "Date Entered"},
    {kLabelFoundBy, "Found by"},
    {kLabelDateFound, "Date Found"},
    {kLabelVersionFound, "Version Found"},
    {kLabelDescription, "Description"},
    {kLabelReproduced, "Reproduced"},
    {kLabelSteps, "Steps to Reproduce"},
    {kLabelComputerConfig, "Computer Config"},
    {kLabelOtherHwSw, "Other Hardware and Software"},
};

inline constexpr int32_t kValueKindDate = 25;
inline constexpr int32_t kValueKindDateTime = 26;

// Display texts of values, all through the project lookup.
class CHistoryTexts {
public:
    explicit CHistoryTexts(const CNBLookup* lookup) : m_lookup(lookup) {}

    // The project's own label wins; the table is searched only when there is no lookup or it has
    // no label for the id. An id missing from the table as well gives no default text.
    CNBString Label(int32_t id) const {
        CNBString text;
        if (m_lookup && m_lookup->GetFieldLabel(text, id, 0)) {
            return text;
        }
        for (const CLabelDefault& label : kLabelDefaults) {
            if (label.id == id) {
                text = label.text;
                break;
            }
        }
        return text;
    }

    // The label macros expanded.
    CNBString Expand(const char* pattern) const {
        CNBString text(pattern);
        if (m_lookup) {
            m_lookup->ReplaceLabelMacros(text);
        }
        return text;
    }

    // The item is looked for first, so an id whose item does not exist reads as the not-set label
    // instead of whatever GetItemText makes of it.
    CNBString Popup(int32_t kind, int32_t id) const {
        if (!m_lookup || !m_lookup->FindItem(kind, id)) {
            return Label(kLabelNotSet);
        }
        return ItemText(kind, id);
    }

    CNBString User(int32_t id) const { return ItemText(NBKindCode("user"), id); }

    // An empty name is taken to mean that the user could not be resolved.
    CNBString UserOrUnknown(int32_t id) const {
        CNBString text = User(id);
        if (text.IsEmpty()) {
            text = "Unknown";
        }
        return text;
    }

    CNBString Config(int32_t id) const { return ItemText(NBKindCode("scfg"), id); }

    // An unset date gives the not-set label here, while DateTime passes the value on without that
    // check.
    CNBString Date(const CHVBaseDateTime& date) const {
        if (!date.IsSet()) {
            return Label(kLabelNotSet);
        }
        CNBFieldValue value;
        value.m_date.Assign(date);
        CNBString text;
        if (m_lookup) {
            m_lookup->GetItemText(text, value, kValueKindDate, false);
        }
        return text;
    }

    CNBString DateTime(const CHVBaseDateTime& date) const {
        CNBFieldValue value;
        value.m_date.Assign(date);
        CNBString text;
        if (m_lookup) {
            m_lookup->GetItemText(text, value, kValueKindDateTime, false);
        }
        return text;
    }

    // The issue's text of a custom field; false when it gives none.
    bool Custom(const CDefect& issue, const CNBFieldDefinition& field, CNBString& text) const {
        // Emptied before the lookup test, so a caller's earlier text does not survive a false
        // result.
        text.Empty();
        // The field texts take a mutable lookup; they only read through it.
        return m_lookup && issue.GetFieldValueAsStringForProject(field.GetFieldKey(), text,
                                                                 const_cast<CNBLookup*>(m_lookup));
    }

private:
    CNBString ItemText(int32_t kind, int32_t id) const {
        CNBString text;
        if (m_lookup) {
            CNBFieldValue value;
            // The id travels in m_nValue, as the dates above travel in m_date; the kind code tells
            // GetItemText how to read the value.
            value.m_nValue = id;
            m_lookup->GetItemText(text, value, kind, false);
        }
        return text;
    }

    const CNBLookup* m_lookup;
};

// The custom field definitions of the issue itself, by position.
inline std::vector<const CNBFieldDefinition*> IssueCustomFields(const CNBLookup* lookup,
                                                                int32_t limit) {
    std::vector<const CNBFieldDefinition*> fields;
    if (!lookup) {
        return fields;
    }
    // The limit caps the positions that are asked for, not the fields found: with 5 fields and a
    // limit of 3, positions 1 to 3 are read.
    const int32_t count = std::min(lookup->CountCustomFieldsOfOwner(kRecordKindDefect, 0), limit);
    for (int32_t position = 1; position <= count; ++position) {
        // Positions start at 1, and one without a definition is skipped, so an index in the result
        // need not be the field's position less one.
        if (const CNBFieldDefinition* field =
                lookup->FindFieldDefinitionByPosition(kRecordKindDefect, 0, position)) {
            fields.push_back(field);
        }
    }
    return fields;
}

}  // namespace nb_defect_internal
