// The issue's field checks: defaults for a new issue, check-box and numeric
// custom values, required fields, validation and dependent-field clearing.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "model/defects/defect.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/reported_by.h"
#include "model/workflow/workflow.h"

// ---------------------------------------------------------------- defaults

namespace {

// Fills, normalises and checks an issue's field values against the definitions, relations and
// workflow that the project lookup holds. Built-in fields are found by number and custom fields by
// walking the definition list; both helpers treat a missing lookup or list as having no fields.
// Validate first brings numeric custom texts into their stored form, then turns the keys of the
// missing required fields into a message. Dependent-field clearing runs apart from that and resets
// child values their parent no longer allows. The checks can therefore change the issue as well as
// report on it.
const CNBFieldDefinition* FindIssueField(const CNBLookup* lookup, int32_t fieldId) {
    const CNBFieldDefinitionList* fields = lookup ? lookup->GetFieldDefinitions() : nullptr;
    return fields ? fields->FindField(kRecordKindDefect, 0, fieldId) : nullptr;
}

// Issue-level custom fields (owner 0) of the project, in definition order.
template <class Fn>
void ForEachIssueCustomField(const CNBLookup* lookup, Fn fn) {
    const CNBFieldDefinitionList* fields = lookup ? lookup->GetFieldDefinitions() : nullptr;
    if (!fields) {
        return;
    }
    // Positions start at 1, and a null entry is skipped rather than ending the walk.
    for (ArrayIndexT i = 1; i <= fields->GetCount(); ++i) {
        const CNBFieldDefinition* definition = fields->GetDefinitionAt(i);
        if (definition && definition->GetEntityType() == kRecordKindDefect &&
            definition->GetEntityRID() == 0 && definition->IsCustomField()) {
            fn(*definition);
        }
    }
}

void FormatInt(CNBString& text, int32_t value) {
    // The longest result, "-2147483648", takes 12 bytes with its terminator, so 16 never truncate.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    text.Assign(buffer);
}

// Decimal custom values in the stored form the events use too.
void FormatDecimal(CNBString& text, double value) {
    text.SetDouble(value);
}

}  // namespace

// Reads the clock once and hands it on, so the date and date-time defaults of one call agree even
// around midnight.
bool CDefect::ApplyFieldDefaults(const CNBLookup* lookup, int32_t currentUserId, bool keepPopups) {
    CHVDateTime now;
    now.SetNow();
    return ApplyFieldDefaults(lookup, currentUserId, keepPopups, now);
}

// Writes over values already present wherever a definition allows a default, so it belongs before
// the user's own input. Without a lookup the issue's own fields stay as they are, but the
// reported-by records are still asked to apply their defaults.
bool CDefect::ApplyFieldDefaults(const CNBLookup* lookup, int32_t currentUserId, bool keepPopups,
                                 const CHVDateTime& now) {
    if (const CWorkflow* workflow = lookup ? lookup->GetWorkflow() : nullptr) {
        // A new issue has no events yet to move it on, so the current state starts out equal to
        // the initial one.
        m_nCurrentState = m_nInitialState = workflow->GetDefaultStateID();
    }
    CHVDate today;
    today.AssignDateOf(now);
    if (const CNBFieldDefinition* entered = FindIssueField(lookup, 28);
        entered && entered->GetAllowDeflt()) {
        m_nEnteredBy = entered->GetDefaultVal() == kFieldDefaultCurrentUser ? currentUserId : -1;
    }
    if (const CNBFieldDefinition* date = FindIssueField(lookup, 27);
        date && date->GetAllowDeflt()) {
        if (date->GetDefaultVal() == 1) {
            m_dateEntered = today;
        } else {
            // An allowed default other than 1 empties the date instead of leaving the old one.
            m_dateEntered.Clear();
        }
    }
    for (int32_t i = GetReportedByCount(); i >= 1; --i) {
        GetReportedByRecord(i)->ApplyFieldDefaults(const_cast<CNBLookup*>(lookup), currentUserId,
                                                   today);
    }
    // keepPopups protects just these six built-in pop-ups; custom pop-up fields below get their
    // default either way.
    if (!keepPopups) {
        for (int32_t field : {4, 3, 43, 5, 24, 33}) {
            if (const CNBFieldDefinition* definition = FindIssueField(lookup, field);
                definition && definition->GetAllowDeflt()) {
                SetPopupValue(lookup, field, definition->GetDefaultVal(), 0);
            }
        }
    }
    ForEachIssueCustomField(lookup, [&](const CNBFieldDefinition& definition) {
        if (!definition.GetAllowDeflt()) {
            return;
        }
        const int32_t d = definition.GetDefaultVal();
        const int32_t id = definition.GetFieldID();
        CNBString text;
        switch (definition.GetFieldType()) {
            case kFieldControlEdit:
                if (definition.GetFieldOpts() == kFieldValueInteger) {
                    // With no default the text stays empty and is still stored after the switch,
                    // which blanks the field. Plain text fields take the return below instead and
                    // keep what they hold.
                    if (d != kFieldDefaultNoDefault) {
                        FormatInt(text, d);
                    }
                } else if (definition.GetFieldOpts() == kFieldValueDecimal) {
                    if (d != kFieldDefaultNoDefault) {
                        FormatDecimal(text, static_cast<double>(static_cast<uint32_t>(d)));
                    }
                } else {
                    return;
                }
                break;
            case kFieldControlPopup:
                FormatInt(text, d);
                break;
            case kFieldControlCheckBox:
                text.Assign(d != 0 ? "Y" : "N");
                break;
            case kFieldControlDate:
                // As with numbers, a default other than 1 leaves the text empty, and that empty
                // text is stored.
                if (d == 1) {
                    if (definition.GetFieldOpts() == kFieldValueDateTime) {
                        now.GetStorageText(text);
                    } else {
                        today.GetStorageText(text);
                    }
                }
                break;
            default:
                return;
        }
        m_customValues.SetValue(id, text.GetText());
    });
    return true;
}

// Mode 2 sets all of the issue's check boxes to "N"; other modes set those whose position is at
// most positionLimit. With a limit of 5, a box at position 5 is set and one at 6 is left alone.
// The present value is not looked at, so a "Y" in range is replaced.
void CDefect::AddUncheckedCheckBoxValues(int32_t mode, const CNBLookup* lookup,
                                         int32_t positionLimit) {
    if (!lookup) {
        return;
    }
    // Cleared before the early return, so the edit flag drops even when no check box is touched; a
    // null lookup leaves it as it was.
    m_bEditFlag = 0;
    if (mode != 2 && positionLimit == 0) {
        return;
    }
    ForEachIssueCustomField(lookup, [&](const CNBFieldDefinition& definition) {
        if (definition.GetFieldType() == kFieldControlCheckBox &&
            (mode == 2 || definition.GetPosition() <= positionLimit)) {
            m_customValues.SetValue(definition.GetFieldID(), "N");
        }
    });
}

// ---------------------------------------------------------------- checks

bool CDefect::CheckNumericCustomValue(const CNBFieldDefinition& definition) {
    // Rewrites the stored text in normal form and answers whether it already had that form. "007"
    // in an integer field becomes "7" and gives false; a second call finds "7" and gives true.
    // Text without leading digits, such as "abc", becomes "0". Empty values and other field types
    // pass unchanged.
    const CNBString* stored = m_customValues.GetValueString(definition.GetFieldID());
    if (definition.GetFieldType() != kFieldControlEdit || CNBString::IsEmpty(stored)) {
        return true;
    }
    CNBString text;
    if (definition.GetFieldOpts() == kFieldValueInteger) {
        // Peers store 32-bit numbers; longer ones saturate as they do there.
        long value = std::strtol(stored->GetText(), nullptr, 10);
        // Matters where long has 64 bits: "3000000000" becomes 2147483647. Where long has 32 bits,
        // strtol has already stopped at the same limits.
        value = value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value);
        FormatInt(text, static_cast<int32_t>(value));
    } else if (definition.GetFieldOpts() == kFieldValueDecimal) {
        FormatDecimal(text, std::atof(stored->GetText()));
    } else {
        return true;
    }
    if (std::strcmp(text.GetText(), stored->GetText()) == 0) {
        return true;
    }
    m_customValues.SetValue(definition.GetFieldID(), text.GetText());
    return false;
}

// Field 0 means all custom fields. Missing definitions give false, since nothing can be checked,
// while an unknown field number gives true.
bool CDefect::CheckNumericCustomValues(int32_t field, const CNBLookup* lookup) {
    if (!lookup || !lookup->GetFieldDefinitions()) {
        return false;
    }
    if (field != 0) {
        const CNBFieldDefinition* definition = FindIssueField(lookup, field);
        return !definition || CheckNumericCustomValue(*definition);
    }
    bool allSame = true;
    ForEachIssueCustomField(lookup, [&](const CNBFieldDefinition& definition) {
        // The call stands left of && so that it runs for the remaining fields after a failure too;
        // the other way round, they would keep their unnormalised text.
        allSame = CheckNumericCustomValue(definition) && allSame;
    });
    return allSame;
}

// Empties keys, then appends one key per missing required field: the issue's own fields, the
// reported-by records from last to first, then custom fields. True means none is missing. A field
// without a definition counts as not required.
bool CDefect::ListMissingRequiredFields(const CNBLookup* lookup, CAdvDynamicArray& keys) const {
    keys.RemoveAllItems();
    auto require = [&](int32_t key, int32_t field, bool missing) {
        const CNBFieldDefinition* definition = FindIssueField(lookup, field);
        if (missing && definition && definition->IsRequired()) {
            keys.InsertItems(1, kArrayLastIndex, &key, sizeof(key));
        }
    };
    require(2, 2, m_strSummary.IsEmpty());
    require(28, 28, m_nEnteredBy == 0);
    require(27, 27, !m_dateEntered.IsSet());
    require(25, 25, m_strReference.IsEmpty());
    require(4, 4, m_nType == 0);
    require(3, 3, m_nProduct == 0);
    require(43, 43, m_nDisposition == 0);
    require(5, 5, m_nPriority == 0);
    require(24, 24, m_nComponent == 0);
    require(33, 33, m_nSeverity == 0);
    require(55, 55, m_strWorkaround.IsEmpty());
    for (int32_t n = GetReportedByCount(); n >= 1; --n) {
        const CReportedByRecord* r = GetReportedByRecord(n);
        // The record number goes into the high half of the key, the field number into the low
        // half: field 9 of record 2 gives 2 * 65536 + 9 = 131081. Validate takes it apart again
        // with / and %.
        const int32_t base = n * 65536;
        require(base + 9, 9, r->GetFoundByID() == 0);
        require(base + 8, 8, !r->GetDateFound().IsSet());
        require(base + 12, 12, r->GetVersionFound().IsEmpty());
        require(base + 11, 11, r->GetReproducedID() == 0);
        require(base + 13, 13, r->GetConfigID() == 0);
        require(base + 54, 54, r->GetDescription().IsEmpty());
        require(base + 58, 58, r->GetStepsToReproduce().IsEmpty());
        require(base + 64, 64, r->GetOtherHwSw().IsEmpty());
    }
    ForEachIssueCustomField(lookup, [&](const CNBFieldDefinition& definition) {
        if (!definition.IsRequired()) {
            return;
        }
        const CNBString* value = m_customValues.GetValueString(definition.GetFieldID());
        bool missing = CNBString::IsEmpty(value);
        // A pop-up stores its item id as text, so "0" means no choice even though the text is not
        // empty. The empty test comes first because value may be null.
        if (!missing && definition.GetFieldType() == kFieldControlPopup) {
            missing = std::atol(value->GetText()) == 0;
        }
        if (missing) {
            const int32_t key = definition.GetFieldKey();
            keys.InsertItems(1, kArrayLastIndex, &key, sizeof(key));
        }
    });
    return keys.GetCount() == 0;
}

bool CDefect::Validate(CNBString& message, const CNBLookup* lookup, int32_t context,
                       const CFieldSecurityList* security) {
    // Also guards the code below: a null lookup fails here, before lookup is dereferenced for
    // labels. Because the check rewrites odd numbers as it fails, the same issue can pass this
    // step on the next call.
    if (!CheckNumericCustomValues(0, lookup)) {
        message.Assign("One or more custom fields are invalid");
        return false;
    }
    CAdvDynamicArray keys(4);
    if (ListMissingRequiredFields(lookup, keys)) {
        return true;
    }
    // A nonzero context selects the edit rights, zero the add rights. They decide just how a
    // record is described in the message, not which fields are required.
    const int16_t kind = context != 0 ? kFieldSecurityEdit : kFieldSecurityAdd;
    message.Assign("The following field(s) are required:");
    for (ArrayIndexT i = 1; i <= keys.GetCount(); ++i) {
        const int32_t key = keys.GetValue(i);
        CNBString label;
        lookup->GetFieldName(kRecordKindDefect, key % 65536, label, false);
        message.Append("\n").AppendString(label);
        const int32_t n = key / 65536;
        // Own fields carry no record number, and with a single record there is nothing to tell
        // apart, so the label stands alone.
        if (n == 0 || GetReportedByCount() <= 1) {
            continue;
        }
        const CReportedByRecord* record = GetReportedByRecord(n);
        CNBString who;
        // The record is described by its finder and date, as far as the user may see those fields.
        // If both are hidden, or no security list is given, its number is used so that hidden
        // values do not show up in the message.
        if (security && record) {
            if (security->GetAccessLevel(9, kind) != kFieldAccessHidden) {
                lookup->GetUserName(who, record->GetFoundByID());
            }
            if (security->GetAccessLevel(8, kind) != kFieldAccessHidden &&
                record->GetDateFound().IsSet()) {
                CNBString date;
                FormatDateOrNotSet(lookup, &record->GetDateFound(), date);
                who.Append(" on ").AppendString(date);
            }
        }
        if (who.IsEmpty()) {
            CNBString number;
            FormatInt(number, n);
            message.Append(" (in %FNDB_L% record #").AppendString(number);
        } else {
            message.Append(" (in %FNDB_L% ").AppendString(who);
        }
        message.Append(")");
    }
    return false;
}

// Adds to cleared without emptying it first, so the caller decides what it starts with. The result
// is false just for parent field 12, which is not handled as a parent; true does not mean that
// nothing was cleared.
bool CDefect::ClearInvalidChildFieldValues(int32_t parentField, const CNBLookup* lookup,
                                           int32_t settingKind, const CFieldSecurityList* security,
                                           bool checkVersions, const CDefect* before,
                                           CAdvDynamicArray& cleared) {
    const CRelationalFieldRecordList* relations =
        lookup ? lookup->GetRelationalFieldRecords() : nullptr;
    if (!relations) {
        return true;
    }
    // Parent 0 sweeps all relations not deleted. A parent with several relations is visited
    // repeatedly, which AddUnique keeps from listing a field twice.
    if (parentField == 0) {
        for (ArrayIndexT i = relations->GetCount(); i >= 1; --i) {
            const CRelationalFieldRecord* relation = relations->GetAt(i);
            if (relation && !relation->IsDeleted()) {
                ClearInvalidChildFieldValues(relation->GetParentFieldKey(), lookup, settingKind,
                                             security, checkVersions, before, cleared);
            }
        }
        return true;
    }
    if (parentField == 12) {
        return false;
    }
    // With an earlier copy given, an unchanged parent ends the work here, so old combinations that
    // are no longer allowed survive an edit that did not touch the parent.
    if (before &&
        GetPopupValue(lookup, parentField, 0) == before->GetPopupValue(lookup, parentField, 0)) {
        return true;
    }
    std::unique_ptr<CRelationalFieldRecordRefList> children =
        relations->GetRelationsForParentField(parentField);
    if (!children) {
        return true;
    }
    for (ArrayIndexT i = children->GetCount(); i >= 1; --i) {
        const CRelationalFieldRecord* relation = children->GetAt(i);
        const int32_t child = relation->GetChildFieldKey();
        // A child the user may not write keeps its value even if it is no longer allowed, and the
        // chain is not followed through it. A null security list means no such limit.
        if (security && security->GetAccessLevel(child, static_cast<int16_t>(settingKind)) !=
                            kFieldAccessReadWrite) {
            continue;
        }
        // Fields 11 and 13 belong to the reported-by records, so the test is made per record, and
        // one record can lose its value while another keeps it.
        if (child == 11 || child == 13) {
            for (int32_t n = GetReportedByCount(); n >= 1; --n) {
                if (!relation->IsChildAllowed(GetPopupValue(lookup, parentField, n),
                                              GetPopupValue(lookup, child, n))) {
                    SetPopupValue(lookup, child, 0, n);
                    cleared.AddUnique(child);
                }
            }
        } else if (child == 12) {
            if (!checkVersions) {
                continue;
            }
            for (int32_t n = GetReportedByCount(); n >= 1; --n) {
                CReportedByRecord* record = GetReportedByRecord(n);
                // The version is held as text while relations compare ids, so the name is looked
                // up first.
                const int32_t version = lookup->FindItemIdByName(
                    NBKindCode("vrsn"), record->GetVersionFound().GetText());
                if (!relation->IsChildAllowed(GetPopupValue(lookup, parentField, n), version)) {
                    record->SetVersionFound("");
                    cleared.AddUnique(12);
                }
            }
            // The issue holds its own copy of the first record's version, which would otherwise
            // still show the text just cleared.
            CopyFirstReportedByFields();
        } else if (!relation->IsChildAllowed(GetPopupValue(lookup, parentField, 0),
                                             GetPopupValue(lookup, child, 0))) {
            SetPopupValue(lookup, child, 0, 0);
            cleared.AddUnique(child);
            // Clearing this child may invalidate its own children, so it now acts as the parent.
            // Passing null for before skips the unchanged-parent test and forces the check.
            ClearInvalidChildFieldValues(child, lookup, settingKind, security, checkVersions,
                                         nullptr, cleared);
        }
    }
    return true;
}
