/*
 * Picks the restriction kind that fits a field key, builds the restriction object for a kind, and
 * words item list and yes/no restrictions as text. Work on a key starts by splitting it into an
 * owner and a field id: owner 0 is the issue itself, other owners can be events or link
 * definitions, and ids above 300 on an issue or event are custom fields. The field definition
 * found through the lookup then gives the control type, and fixed tables cover fields whose type
 * settles nothing. FamilyOf, the type predicates and CDefectDefinitionSlot::Find also serve the
 * evaluation code, which calls them while testing records.
 */
#include "model/filters/defect_filter.h"
#include "model/filters/defect_restrictions_internal.h"

#include <cstdlib>
#include <iterator>
#include <new>
#include <typeinfo>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/fields/hv_lookup.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user_base.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

// The kind table, the costs, the checked attributes and the descriptions of
// the issue restrictions; their evaluation is in defect_restrictions_eval.cpp.

namespace nb_defect_restriction_internal {

// Sorts a key by owner first, then by id, with 300 as the last fixed id. Owner 0 with id 300 is
// kOwn and with id 301 is kCustom; an event owner splits at the same point. Any other owner, link
// definitions included, ends up as kOther. The result also serves as a column index in
// NBDefectEvaluationCost, so the order of the enum values matters there.
KeyFamily FamilyOf(int32_t key) {
    const int32_t owner = FieldKeyOwner(key);
    const int32_t id = FieldKeyFieldId(key);
    if (owner == 0) {
        return id <= 300 ? KeyFamily::kOwn : KeyFamily::kCustom;
    }
    if (IsEventOwner(owner)) {
        return id <= 300 ? KeyFamily::kEvent : KeyFamily::kEventCustom;
    }
    return KeyFamily::kOther;
}

// Gives the project lookup behind a general one, or null when it is some other class. The exact
// class is compared first so that the usual case avoids a dynamic_cast; derived classes still get
// through by the cast below.
const CNBLookup* AsProjectLookup(const CHVLookup* lookup) {
    if (lookup && typeid(*lookup) == typeid(CNBLookup)) {
        return static_cast<const CNBLookup*>(lookup);
    }
    // A null lookup also comes here, and dynamic_cast turns a null pointer into null, so callers
    // need to check only the result.
    return dynamic_cast<const CNBLookup*>(lookup);
}

// Takes a null definition and answers false, which lets callers pass the result of a failed search
// straight in. IsDecimalEdit and HasType keep to the same rule.
bool IsIntEdit(const CNBFieldDefinition* definition) {
    return definition && definition->GetFieldType() == kFieldControlEdit &&
           definition->GetFieldOpts() == kFieldValueInteger;
}

bool IsDecimalEdit(const CNBFieldDefinition* definition) {
    return definition && definition->GetFieldType() == kFieldControlEdit &&
           definition->GetFieldOpts() == kFieldValueDecimal;
}

bool HasType(const CNBFieldDefinition* definition, int16_t type) {
    return definition && definition->GetFieldType() == type;
}

}  // namespace nb_defect_restriction_internal

using namespace nb_defect_restriction_internal;

namespace {

constexpr int16_t kCheckNotSuited = 2;
constexpr int16_t kCheckEmptyText = 3;

// Searches through the lookup on each call. The restrictions use CDefectDefinitionSlot::Find
// instead when they evaluate, because that remembers the position between records.
const CNBFieldDefinition* DefinitionByKey(const CHVLookup* lookup, int32_t key) {
    return lookup ? lookup->FindFieldDefinitionByKey(kItemKindDefect, key) : nullptr;
}

}  // namespace

// ---- shared helpers --------------------------------------------------------

const CNBFieldDefinition* CDefectDefinitionSlot::Find(const CHVLookup* lookup,
                                                      int32_t fieldKey) const {
    // Finds the definition for a key and remembers its 1-based position, so that testing many
    // records with one restriction does not scan the list each time. The remembered position is
    // only a hint: it is checked against the key before use, so a changed list or key costs a new
    // scan and does not give a wrong definition.
    const CNBFieldDefinitionList* list = lookup ? lookup->GetFieldDefinitions() : nullptr;
    if (!list) {
        return nullptr;
    }
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t fieldId = FieldKeyFieldId(fieldKey);
    // All three parts must agree, because one field id can occur under several owners and the list
    // can hold definitions of other item kinds.
    auto matches = [&](const CNBFieldDefinition* d) {
        return d && d->GetFieldID() == fieldId && d->GetEntityRID() == owner &&
               d->IsOfKind(kItemKindDefect);
    };
    const int32_t count = list->GetCount();
    // Relaxed order is enough because the index publishes no other data. A thread that reads an
    // old value repeats the scan, and two threads that store at once leave one of two indexes,
    // which the next call checks again.
    const int32_t remembered = m_nIndex.load(std::memory_order_relaxed);
    // Indexes start at 1, so 0 can't be a remembered position. The upper bound guards against a
    // list that has become shorter since the index was stored.
    if (remembered > 0 && remembered <= count) {
        const CNBFieldDefinition* d = list->GetDefinitionAt(remembered);
        if (matches(d)) {
            return d;
        }
    }
    for (int32_t i = 1; i <= count; ++i) {
        const CNBFieldDefinition* d = list->GetDefinitionAt(i);
        if (matches(d)) {
            m_nIndex.store(i, std::memory_order_relaxed);
            return d;
        }
    }
    // A miss is not remembered, so a restriction on a field without a definition scans the whole
    // list on each call.
    return nullptr;
}

// Checks a text against the restriction kind and the field's type before it reaches the
// restriction. Returns 0 when the attribute was handed on, kCheckEmptyText for a refused empty
// text and kCheckNotSuited when field and kind don't go together. On either refusal the
// restriction is left untouched.
int32_t NBSetCheckedDefectAttribute(CFieldRestriction& restriction, int16_t kind, int32_t code,
                                    const CNBString& text, const CHVLookup* lookup) {
    const int32_t key = restriction.GetFieldKey();
    const int32_t id = FieldKeyFieldId(key);
    const CNBFieldDefinition* d = DefinitionByKey(lookup, key);
    const int16_t type = d ? d->GetFieldType() : static_cast<int16_t>(kFieldControlNone);
    bool emptyRefused = text.IsEmpty();
    bool unsuited = false;
    switch (kind) {
        case kRestrictionStringContains:
            // The d guard here and in the cases below accepts a field without a definition, since
            // there is no type to contradict the kind. Company is let through by id because it
            // holds text without being an edit field.
            unsuited = d && id != kFieldCompany && type != kFieldControlEdit;
            break;
        case kRestrictionStringRange:
            emptyRefused = false;
            // There is no d guard in this case: a missing definition is compared as
            // kFieldControlNone.
            unsuited = type != kFieldControlVersionPopup;
            break;
        case kRestrictionDateRange:
            // An empty text is accepted for the from and through codes only; any other date
            // attribute needs a text.
            emptyRefused =
                emptyRefused && code != kRestrictionCodeFrom && code != kRestrictionCodeThrough;
            unsuited = d && type != kFieldControlDate;
            break;
        case kRestrictionIntRange:
            unsuited = d && !IsIntEdit(d);
            break;
        case kRestrictionDoubleRange:
            unsuited = d && !IsDecimalEdit(d);
            break;
        case kRestrictionItems:
            // kFieldControlNone passes as well, because fields such as status or group take an
            // item list through their id and not through a popup type.
            unsuited = d && type != kFieldControlPopup && type != kFieldControlNone;
            break;
        case kRestrictionBistate:
            unsuited = d && id != kFieldUserOrCustomer && type != kFieldControlCheckBox;
            break;
        default:
            break;
    }
    // Emptiness is tested before suitability, so an empty text on an unsuited field reports
    // kCheckEmptyText.
    if (emptyRefused) {
        return kCheckEmptyText;
    }
    if (unsuited) {
        return kCheckNotSuited;
    }
    restriction.SetAttribute(code, text);
    return 0;
}

// Chooses the kind in three steps: by the whole key when there is no definition, by control type
// when that settles it, and otherwise by the fixed id under the issue or event. Returns 0 when no
// restriction kind fits, and NBCreateDefectRestriction answers null for that value.
int16_t NBDefectRestrictionKindForField(int32_t fieldKey, const CHVLookup* lookup) {
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t id = FieldKeyFieldId(fieldKey);
    const CNBFieldDefinition* definition = DefinitionByKey(lookup, fieldKey);
    if (!definition) {
        switch (fieldKey) {
            case kFieldAllActionNotes:
            case kFieldAllInformationalNotes:
                return kRestrictionStringContains;
            case kFieldBetaTestSite:
            case kFieldStateAttribute:
                return kRestrictionBistate;
            default:
                return 0;
        }
    }
    switch (definition->GetFieldType()) {
        case kFieldControlPopup:
            return kRestrictionItems;
        case kFieldControlEdit:
            // An edit field holds text unless its options say integer or decimal, so unknown
            // options end as a contains restriction.
            if (definition->GetFieldOpts() == kFieldValueInteger) {
                return kRestrictionIntRange;
            }
            return definition->GetFieldOpts() == kFieldValueDecimal ? kRestrictionDoubleRange
                                                                    : kRestrictionStringContains;
        case kFieldControlCheckBox:
            return kRestrictionBistate;
        case kFieldControlDate:
            return kRestrictionDateRange;
        case kFieldControlVersionPopup:
            return kRestrictionStringRange;
        default:
            break;
    }
    // Reached only by definitions whose control type is not in the switch above. The owner has to
    // be checked before the id, because issue and event ids are separate sets: hours on the issue
    // gives kRestrictionDateRangeItems, while hours on an event gives kRestrictionDoubleRange.
    if (owner == 0) {
        switch (id) {
            case kFieldStatus:
            case kFieldGroup:
            case kFieldCreationMethod:
            case kFieldModifiedBy:
                return kRestrictionItems;
            case kFieldCompany:
                return kRestrictionStringContains;
            case kFieldUserOrCustomer:
                return kRestrictionBistate;
            case kFieldOpenAge:
            case kFieldHours:
                return kRestrictionDateRangeItems;
            default:
                return 0;
        }
    }
    if (IsEventOwner(owner)) {
        switch (id) {
            case kEventFieldBy:
            case kEventFieldResultingState:
            case kEventFieldAssignTo:
                return kRestrictionItems;
            case kEventFieldDate:
                return kRestrictionDateRange;
            case kEventFieldNotes:
                return kRestrictionStringContains;
            case kEventFieldHours:
                return kRestrictionDoubleRange;
            case kEventFieldReleaseVersion:
                return kRestrictionStringRange;
            default:
                return 0;
        }
    }
    return 0;
}

// Looks up a relative cost by kind and by where the field is kept. A date restriction on a custom
// issue field is kind 6, so the row is 6 - 4 = 2, the column is 1, and the cost is 66. An unknown
// kind costs 0. Rows must stay in kind order and columns in the order of KeyFamily.
uint16_t NBDefectEvaluationCost(int16_t kind, int32_t fieldKey) {
    // Columns: own, custom, event field, event custom field, other.
    static constexpr uint16_t kCosts[][5] = {
        {101, 192, 80, 106, 15},  // 4 contains
        {138, 192, 34, 34, 15},   // 5 text range
        {9, 66, 16, 17, 4},       // 6 date
        {11, 37, 4, 13, 4},       // 7 integer
        {11, 39, 15, 13, 4},      // 8 decimal
        {13, 46, 15, 18, 7},      // 9 and 11 item list
        {6, 6, 6, 6, 6},          // 10 yes/no
    };
    int32_t row = 0;
    switch (kind) {
        case kRestrictionStringContains:
        case kRestrictionStringRange:
        case kRestrictionDateRange:
        case kRestrictionIntRange:
        case kRestrictionDoubleRange:
        case kRestrictionItems:
            row = kind - kRestrictionStringContains;
            break;
        case kRestrictionDateRangeItems:
            // Kind 11 minus 4 would be row 7, past the last row, so it borrows the item list row.
            row = kRestrictionItems - kRestrictionStringContains;
            break;
        case kRestrictionBistate:
            row = 6;
            break;
        default:
            return 0;
    }
    return kCosts[row][static_cast<int32_t>(FamilyOf(fieldKey))];
}

// Returns null both for an unknown kind and when the nothrow allocation fails, so the caller must
// test the pointer and can't tell the two apart. The caller owns the result.
std::unique_ptr<CFieldRestriction> NBCreateDefectRestriction(int16_t kind) {
    switch (kind) {
        case kRestrictionStringContains:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow)
                                                          CDefectStringContainsRestriction);
        case kRestrictionStringRange:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow)
                                                          CDefectStringRangeRestriction);
        case kRestrictionDateRange:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow)
                                                          CDefectFilterDateRangeRestriction);
        case kRestrictionIntRange:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow)
                                                          CDefectIntRangeRestriction);
        case kRestrictionDoubleRange:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow)
                                                          CDefectDoubleRangeRestriction);
        case kRestrictionItems:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow) CDefectItemsRestriction);
        case kRestrictionBistate:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow) CDefectBistateRestriction);
        case kRestrictionDateRangeItems:
            return std::unique_ptr<CFieldRestriction>(new (std::nothrow)
                                                          CDefectDateRangeItemsRestriction);
        default:
            return nullptr;
    }
}

// ---- descriptions ----------------------------------------------------------

void CDefectItemsRestriction::AppendDescription(CNBString& text, CHVLookup* lookup) const {
    AppendItemsDescription(text, lookup);
}

namespace {

// The list a fixed field's values come from; 0 for none.
int32_t ItemListCodeOf(int32_t fieldId) {
    switch (fieldId) {
        case kFieldProduct:
            return NBKindCode("prod");
        case kFieldType:
            return NBKindCode("type");
        case kFieldPriority:
            return NBKindCode("prio");
        case kFieldReproducible:
            return NBKindCode("rpro");
        case kFieldTestConfig:
            return NBKindCode("scfg");
        case kFieldComponent:
            return NBKindCode("comp");
        case kFieldSeverity:
            return NBKindCode("sevr");
        case kFieldDisposition:
            return NBKindCode("usta");
        case kFieldGroup:
            return NBKindCode("ugrp");
        // The fields that name a person share the one user list. Status and creation method give 0
        // here because NBFillRestrictionValueListbox handles them before it looks at the code.
        case kFieldFoundBy:
        case kFieldEnteredBy:
        case kFieldCreatedBy:
        case kFieldModifiedBy:
        case kFieldAssignedTo:
        case kFieldAssignmentBy:
        case kFieldClosedBy:
            return kItemKindUser;
        default:
            return 0;
    }
}

// Adds one row for each workflow state and marks with 1 those whose id is in the selection.
// Without a project, workflow or state list the listbox stays as it came.
void FillStateListbox(CNBListboxData& listbox, const CNBLookup* project,
                      const CAdvDynamicArray& selection) {
    const CWorkflow* workflow = project ? project->GetWorkflow() : nullptr;
    const CStateDefinitionList* states = workflow ? workflow->GetStateList() : nullptr;
    if (!states) {
        return;
    }
    for (ArrayIndexT i = 1; i <= states->GetCount(); ++i) {
        const CStateDefinition* state = states->GetAt(i);
        if (!state) {
            continue;
        }
        const int32_t stateId = state->GetDefinitionID();
        listbox.InsertItem(-1, stateId, selection.FindValue(stateId) ? 1 : 0,
                           state->GetName().GetText());
    }
}

}  // namespace

// Fills the listbox with the values a field can take, with the given selection marked. The
// branches run from special to general: states, creation methods, fixed lists, event users, then
// the values of a custom definition. A field that fits none of them adds no rows.
void NBFillRestrictionValueListbox(CNBListboxData& listbox, int32_t fieldKey,
                                   const CAdvDynamicArray& selection, CHVLookup* lookup) {
    if (!lookup) {
        return;
    }
    const CNBLookup* project = AsProjectLookup(lookup);
    const int32_t owner = FieldKeyOwner(fieldKey);
    const int32_t id = FieldKeyFieldId(fieldKey);
    // The fixed list applies only to the issue's own fields. For another owner the code is forced
    // to 0, so an event field whose id equals that of an issue field doesn't get the issue's list.
    const int32_t code = owner == 0 ? ItemListCodeOf(id) : 0;
    if (owner == 0 && id == kFieldStatus) {
        FillStateListbox(listbox, project, selection);
    } else if (owner == 0 && id == kFieldCreationMethod) {
        // Without a project lookup no rows are added, and the later branches are not tried for
        // this field.
        if (project) {
            project->FillCreationMethodListbox(listbox, &selection);
        }
    } else if (code != 0) {
        lookup->FillItemListbox(listbox, code, &selection, true, true);
    } else if (IsEventOwner(owner) && (id == kEventFieldAssignTo || id == kEventFieldBy)) {
        lookup->FillItemListbox(listbox, kItemKindUser, &selection, true, true);
    } else if (const CNBFieldDefinition* definition = DefinitionByKey(lookup, fieldKey)) {
        lookup->FillCustomFieldValueListbox(listbox, definition, &selection, false, false);
    }
}

// Appends the restriction as text, taking the item names from the listbox rows. Selected High and
// Low on a field labelled Priority read "Priority is in list {High; Low }". Nothing is appended
// when the key is -1, the lookup is missing or the field has no label.
void CDefectItemsRestriction::AppendItemsDescription(CNBString& text, CHVLookup* lookup) const {
    if (m_nFieldKey == -1 || !lookup) {
        return;
    }
    CNBString name;
    lookup->GetFieldLabelText(m_nFieldKey, name);
    if (name.IsEmpty()) {
        return;
    }
    CNBListboxData listbox;
    NBFillRestrictionValueListbox(listbox, m_nFieldKey, *m_pItems, lookup);
    text += name;
    text += m_bNegate ? " is not in list {" : " is in list {";
    bool first = true;
    CNBString item;
    for (int32_t i = 1; i <= listbox.GetCount(); ++i) {
        int16_t kind = 0;
        // The listbox holds the unselected values too; only rows whose kind is 1 belong in the
        // sentence. A row that can't be read is passed over and adds no separator.
        if (!listbox.GetItem(i, nullptr, &kind, &item) || kind != 1) {
            continue;
        }
        if (!first) {
            text += "; ";
        }
        text += item;
        first = false;
    }
    text += " }";
}

void CDefectBistateRestriction::AppendDescription(CNBString& text, CHVLookup* lookup) const {
    AppendStateDescription(text, lookup);
}

namespace {

// Pairs a field id with its two wordings. The first is used unless the state is 1, the second when
// it is 1.
struct CStateSentences {
    int32_t m_nField;
    const char* m_pFirst;
    const char* m_pSecond;
};

// The parts between percent signs are label macros that the lookup replaces, so they must stay
// intact when a sentence is edited. The order of a pair matters: for kFieldUserOrCustomer state 1
// means customer, which is also what the evaluation compares with.
constexpr CStateSentences kFixedSentences[] = {
    {kFieldHasWorkaround, "%DFUS_L% has a workaround", "%DFUS_L% does not have a workaround"},
    {kFieldHasReleaseNotes, "%DFUS_L% has release notes", "%DFUS_L% does not have release notes"},
    {kFieldHasAttachments, "%DFUS_L% has attachments", "%DFUS_L% does not have attachments"},
    {kFieldUserOrCustomer, "%FNDB_L% User", "%FNDB_L% Customer"},
    {kFieldHasSccFiles, "%DFUS_L% has SCC files", "%DFUS_L% does not have SCC files"},
    {kFieldBetaTestSite, "Customer is a Beta Test Site", "Customer is not a Beta Test Site"},
    {kFieldStateAttribute, "State Attribute is Open", "State Attribute is Closed"},
    {kFieldHasLinks, "%DFUS_L% has links", "%DFUS_L% does not have links"},
    {kFieldHasBrokenLinks, "%DFUS_L% has broken links", "%DFUS_L% does not have broken links"},
    {kFieldIsLinkParent, "%DFUS_L% is a link parent", "%DFUS_L% is not a link parent"},
    {kFieldIsLinkChild, "%DFUS_L% is a link child", "%DFUS_L% is not a link child"},
};

// Link sub-fields 1 to 4; "%s" is the link definition's name.
constexpr CStateSentences kLinkSentences[] = {
    {1, "%DFUS_L% has %s links", "%DFUS_L% does not have %s link"},
    {2, "%DFUS_L% has broken %s links", "%DFUS_L% does not have broken %s links"},
    {3, "%DFUS_L% is a %s link parent", "%DFUS_L% is not a %s link parent"},
    {4, "%DFUS_L% is a %s link child", "%DFUS_L% is not a %s link child"},
};

// Returns a pointer into the static table, or null for a field without a sentence, which both
// callers check.
const CStateSentences* FindSentences(const CStateSentences* table, size_t count, int32_t field) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].m_nField == field) {
            return &table[i];
        }
    }
    return nullptr;
}

// Longest link sentence kept once the name has been put in; a long name can cost the end of the
// sentence.
constexpr int32_t kLinkSentenceRoom = 255;

}  // namespace

// Replaces the first "%s" with the name and leaves a sentence without one unchanged. With "Bug has
// %s links" and the name Parent, the mark is at 8, the first 8 characters are kept, and the rest
// is taken from position 10, giving "Bug has Parent links". The name is joined as plain text, so
// percent signs in it have no effect.
void NBPutInLinkName(CNBString& sentence, const CNBString& name) {
    const char* text = sentence.GetText();
    const char* mark = nullptr;
    for (const char* p = text; *p; ++p) {
        // Reading p[1] stays inside the text, since at the last character it is the terminating
        // zero.
        if (p[0] == '%' && p[1] == 's') {
            mark = p;
            break;
        }
    }
    if (!mark) {
        return;
    }
    const int32_t at = static_cast<int32_t>(mark - text);
    CNBString result(sentence);
    result.Truncate(at);
    result += name;
    // The tail is read from the untouched sentence, which is why the new text is built in a
    // separate string and assigned at the end.
    result += sentence.GetText() + at + 2;
    result.Truncate(kLinkSentenceRoom);
    sentence = result;
}

// Words the restriction by owner and id. A fixed field's sentence is added to the text, while a
// link or check box sentence replaces it, and the text is emptied when the link, its sub-field or
// the check box definition can't be found. An unlisted fixed field leaves the text alone.
void CDefectBistateRestriction::AppendStateDescription(CNBString& text, CHVLookup* lookup) const {
    const int32_t owner = FieldKeyOwner(m_nFieldKey);
    const int32_t id = FieldKeyFieldId(m_nFieldKey);
    // State 0 is the positive wording, such as "is checked", and state 1 the opposite one.
    const bool second = GetState() == 1;
    if (owner == 0 && id <= 300) {
        const CStateSentences* sentences =
            FindSentences(kFixedSentences, std::size(kFixedSentences), id);
        if (!sentences) {
            return;
        }
        CNBString sentence(second ? sentences->m_pSecond : sentences->m_pFirst);
        if (lookup) {
            lookup->ReplaceLabelMacros(sentence);
        }
        text += sentence;
        return;
    }
    if (IsLinkOwner(owner)) {
        const CNBLookup* project = AsProjectLookup(lookup);
        const CLinkDefinition* link = project ? project->FindLinkDefinition(owner) : nullptr;
        const CStateSentences* sentences =
            FindSentences(kLinkSentences, std::size(kLinkSentences), id);
        if (!link || !sentences) {
            text.Empty();
            return;
        }
        CNBString sentence(second ? sentences->m_pSecond : sentences->m_pFirst);
        // The lookup needs no check here, because a link definition can only have been found
        // through it. Macros are replaced before the name goes in, so a link name that looks like
        // a macro is kept as written.
        lookup->ReplaceLabelMacros(sentence);
        NBPutInLinkName(sentence, link->GetName());
        text = sentence;
        return;
    }
    const CNBFieldDefinition* definition = DefinitionByKey(lookup, m_nFieldKey);
    // Covers a missing definition as well as a wrong type, so the definition can be used below
    // without another check.
    if (!HasType(definition, kFieldControlCheckBox)) {
        text.Empty();
        return;
    }
    text = definition->GetShortName();
    text += second ? " is not checked" : " is checked";
}
