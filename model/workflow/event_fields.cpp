// The field definitions an editable workflow event owns: the built-in event
// fields (ids 1..7) with texts generated from the event's name, the issue
// events' custom fields (301 and up), and the uniqueness checks run before
// the workflow is saved.

#include <cstdint>
#include <memory>

#include "common/string_list.h"
#include "model/fields/field_definition.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_edit.h"

namespace {

// Given to the built-in and custom definitions made here. LoadFields does not set it on the copies
// it takes.
constexpr int32_t kEventFieldAttFlags = 15;

// One row for each built-in event field. A format holds at most one "%s"; a short format without
// it, such as "Hours", gives the field the same name in every event. The code format receives the
// first three characters of the event name, the other two the name itself.
struct CBuiltInEventField {
    int16_t m_nFieldId;
    const char* m_pShortFormat;
    const char* m_pLongFormat;
    const char* m_pCodeFormat;
    int16_t m_nControlType;
    int32_t m_nDataType;
    // The three flags go to the definition's Set in this order; the tests read them back through
    // GetEdtReqDflt, IsRequired and GetAllowDeflt.
    bool m_bFlag2;
    bool m_bFlag3;
    bool m_bFlag4;
    int32_t m_nDefaultValue;
};

// Table order is the order the event dialog lists the fields in.
constexpr CBuiltInEventField kBuiltInEventFields[] = {
    {kEventFieldBy, "%s By", "%s By User", "%sBY", kFieldControlPopup, kFieldValueText, true, true,
     true, kFieldDefaultCurrentUser},
    {kEventFieldDate, "Date", "%s Date", "%sDTE", kFieldControlDate, kFieldValueText, true, true,
     true, 1},
    {kEventFieldNotes, "Notes", "%s Notes", "%sNTE", kFieldControlEdit, kFieldValueMultiLine, true,
     false, false, kFieldDefaultNoDefault},
    {kEventFieldResultingState, "Resulting State", "%s Resulting State", "%sRST",
     kFieldControlPopup, kFieldValueText, true, true, true, 0},
    {kEventFieldAssignTo, "Assign To", "%s To User", "%sASG", kFieldControlPopup, kFieldValueText,
     true, false, false, 0},
    {kEventFieldHours, "Hours", "Hours to %s", "%sHRS", kFieldControlEdit, kFieldValueDecimal, true,
     false, false, 0},
    {kEventFieldReleaseVersion, "Release Version", "%s Release Version", "%sRNV",
     kFieldControlVersionPopup, kFieldValueText, true, false, false, 0},
};

// The fields an event gets whatever its options are. The other three rows of the table depend on
// the time tracking, assignment and release notes options.
constexpr int16_t kBasicEventFieldIds[] = {kEventFieldBy, kEventFieldDate, kEventFieldNotes,
                                           kEventFieldResultingState};

// Null for an id without a row, which includes the custom ids from 301 on; callers turn that into
// a false result. The row is static data, so the pointer stays valid.
const CBuiltInEventField* FindBuiltInField(int32_t fieldId) {
    for (const CBuiltInEventField& field : kBuiltInEventFields) {
        if (field.m_nFieldId == fieldId) {
            return &field;
        }
    }
    return nullptr;
}

// The format with its one "%s" replaced; the argument is never read as a
// format, so a '%' in an event name stays a '%'.
CNBString FillFormat(const char* format, const CNBString& argument) {
    CNBString text(format);
    int32_t at = 0;
    // A format without "%s", such as "Date", comes back unchanged. One search and one replacement
    // are made, so a "%s" inside the argument survives: "%s By" with "100%s" gives "100%s By".
    if (text.Find("%s", at, false)) {
        text.ReplaceRange(at, 2, argument.GetText());
    }
    return text;
}

// Counts the whole format, the two characters of "%s" included.
int32_t FormatLength(const char* format) {
    return CNBString(format).GetLength();
}

// Event field codes all start with the generated prefix and are upper case.
void MakeEventFieldCode(CNBString& code) {
    // The prefix test ignores case, so "z_low" becomes "Z_LOW" and gets no second prefix, while
    // "fixer" becomes "Z_FIXER". Upper-casing comes last so that it also covers a prefix typed in
    // lower case.
    if (code.StartsWith(CNBString(kGeneratedNamePrefix), true)) {
        code.Truncate(kMaxFieldNameLength);
    } else {
        AddGeneratedNamePrefix(code);
    }
    code.MakeUpper();
}

// Works on a copy, so the caller's text stays whole. A shorter text is returned complete: "Go"
// with n = 3 gives "Go".
CNBString FirstCharacters(const CNBString& text, int32_t n) {
    CNBString part(text);
    part.Truncate(n);
    return part;
}

const char* const kReactivatedMessage = "Changing this option reactivates related field(s).";
// The %DFLS_L% token is passed on as written; none of the methods here replaces it.
const char* const kInactivatedMessage =
    "Changing this option inactivates related field(s) that are used in reports, filters, or "
    "%DFLS_L% history.";

// The message is optional: a null pointer means the caller does not want the text.
void SetMessage(CNBString* message, const char* text) {
    if (message) {
        *message = text;
    }
}

}  // namespace

// ---------------------------------------------------------------- composing

bool CEventDefinitionEditObj::ComposeEventFieldTexts(CNBString& name, CNBString& longLabel,
                                                     CNBString& code, const char* eventName,
                                                     int32_t fieldId) const {
    // The outputs are emptied first, so an unknown field id leaves three empty texts and not old
    // ones. For the same reason `eventName` must not point into one of them: it would be gone
    // before it is read.
    name.Empty();
    longLabel.Empty();
    code.Empty();
    const CBuiltInEventField* field = FindBuiltInField(fieldId);
    if (!field) {
        return false;
    }
    CNBString trimmed(eventName ? eventName : "");
    trimmed.Trim();
    CNBString forName(trimmed);
    // Cuts the event name, not the finished text, so that the suffix survives. "%s By" has 5
    // characters, so at most 32 - 5 = 27 characters of the name are kept and the result is at most
    // 30 long. The long label below uses the uncut name.
    forName.Truncate(kMaxFieldNameLength - FormatLength(field->m_pShortFormat));

    name = FillFormat(field->m_pShortFormat, forName);
    longLabel = FillFormat(field->m_pLongFormat, trimmed);
    // "Verify" with "%sRST" gives "VerRST", and after the prefix and upper-casing "Z_VERRST".
    // Events whose names share the first three letters get equal codes, which
    // CheckEventFieldUniqueness reports.
    code = FillFormat(field->m_pCodeFormat, FirstCharacters(trimmed, 3));
    // With an empty event name the format leaves " By", and trimming makes that "By".
    name.Trim();
    name.Truncate(kMaxFieldNameLength);
    longLabel.Trim();
    longLabel.Truncate(kMaxFieldLongLabelLength);
    code.Trim();
    code.Truncate(kMaxFieldNameLength);
    AddGeneratedNamePrefix(code);
    code.MakeUpper();
    return true;
}

// ---------------------------------------------------------------- built-in fields

namespace {

// The values of a built-in field; its texts are generated, so the
// texts-fixed mark is clear.
bool FillBuiltInField(const CEventDefinitionEditObj& event, CNBFieldDefinitionEditObj& definition,
                      int32_t fieldId) {
    const CBuiltInEventField* field = FindBuiltInField(fieldId);
    CNBString name;
    CNBString longLabel;
    CNBString code;
    // The texts are composed before the definition is touched, so a false result leaves the
    // definition as it was.
    if (!field ||
        !event.ComposeEventFieldTexts(name, longLabel, code, event.GetName().GetText(), fieldId)) {
        return false;
    }
    // The two -1 values are the maximum size and the position. A built-in field has no place in
    // the numbering of the custom fields, which starts at 1.
    definition.Set(event.GetRecordType(), event.GetDefinitionID(), field->m_nFieldId,
                   code.GetText(), kEventFieldAttFlags, name.GetText(), longLabel.GetText(), "",
                   field->m_nControlType, field->m_nDataType, field->m_bFlag2, field->m_bFlag3,
                   field->m_bFlag4, field->m_nDefaultValue, -1, -1, true);
    definition.SetExisting(false);  // texts fixed: no
    return true;
}

// The event name is a parameter because SetName calls this before the event holds its new name.
// The id decides which formats apply, so a custom field gives false and keeps its texts.
bool RecomposeTexts(const CEventDefinitionEditObj& event, CNBFieldDefinitionEditObj& definition,
                    const char* eventName) {
    CNBString name;
    CNBString longLabel;
    CNBString code;
    if (!event.ComposeEventFieldTexts(name, longLabel, code, eventName, definition.GetFieldID())) {
        return false;
    }
    definition.GetShortName() = name;
    definition.GetLongName() = longLabel;
    definition.GetFieldCode() = code;
    return true;
}

}  // namespace

// The list creates each definition with blank texts and keeps it; FillBuiltInField then overwrites
// all the values. The method does not look for fields that are already there, and after a failure
// those created so far stay in the list.
bool CEventDefinitionEditObj::CreateBasicEventFields() {
    for (int16_t fieldId : kBasicEventFieldIds) {
        CNBFieldDefinition* created = m_fieldDefinitions.CreateDefinition(
            GetRecordType(), GetDefinitionID(), fieldId, "", kEventFieldAttFlags, "", "", "",
            kFieldControlNone, kFieldValueText, false, false, false, 0, -1, -1, true);
        // The list hands back the base type. The cast also turns a null result into the failure
        // case.
        auto* definition = dynamic_cast<CNBFieldDefinitionEditObj*>(created);
        if (!definition || !FillBuiltInField(*this, *definition, fieldId)) {
            return false;
        }
    }
    return true;
}

// Only fills the caller's definition; adding it to the event's list is left to the caller. This
// and the next two methods share one signature so that CreateOptionalEventFields can call them
// through a member pointer.
bool CEventDefinitionEditObj::CreateHoursField(CNBFieldDefinitionEditObj& definition) {
    return FillBuiltInField(*this, definition, kEventFieldHours);
}

bool CEventDefinitionEditObj::CreateAssignToField(CNBFieldDefinitionEditObj& definition) {
    return FillBuiltInField(*this, definition, kEventFieldAssignTo);
}

bool CEventDefinitionEditObj::CreateReleaseVersionField(CNBFieldDefinitionEditObj& definition) {
    return FillBuiltInField(*this, definition, kEventFieldReleaseVersion);
}

bool CEventDefinitionEditObj::CreateOptionalEventFields() {
    struct Option {
        bool on;
        bool (CEventDefinitionEditObj::*fill)(CNBFieldDefinitionEditObj&);
    };
    // Reads the options as they stand now, so they must be set before the fields are created. The
    // fields are added in this order, Hours before Assign To, while GetEventFieldDefinitions lists
    // them in table order.
    const Option options[] = {
        {m_bTimeTracking, &CEventDefinitionEditObj::CreateHoursField},
        {m_nAssignmentEffect == kAssignEffectAssigns,
         &CEventDefinitionEditObj::CreateAssignToField},
        {m_bIncludeInReleaseNotes, &CEventDefinitionEditObj::CreateReleaseVersionField},
    };
    for (const Option& option : options) {
        if (!option.on) {
            continue;
        }
        auto definition = std::make_unique<CNBFieldDefinitionEditObj>();
        if (!(this->*option.fill)(*definition) || !m_fieldDefinitions.AddItem(definition.get())) {
            return false;
        }
        // Ownership passes to the list only after AddItem has accepted the pointer. On the failure
        // path above, the unique_ptr still frees the definition.
        definition.release();
    }
    return true;
}

// The basic fields come first in the list; if one of them fails, no optional field is tried.
bool CEventDefinitionEditObj::CreateEventFields() {
    return CreateBasicEventFields() && CreateOptionalEventFields();
}

// Only clears the mark; the texts themselves change at the next SetName. False means that at least
// one of the four fields was not found, but those found have been reset all the same.
bool CEventDefinitionEditObj::ResetBasicFieldTexts() {
    bool allExist = true;
    for (int16_t fieldId : kBasicEventFieldIds) {
        CNBFieldDefinitionEditObj* definition = FindEventField(fieldId);
        if (definition) {
            definition->SetExisting(false);  // texts follow the name again
        } else {
            allExist = false;
        }
    }
    return allExist;
}

// Cuts the caller's string in place, so the caller sees the name that is really stored. Only
// built-in fields without fixed texts are recomposed; custom fields keep theirs. False reports a
// text that could not be composed, yet the event is renamed even then.
bool CEventDefinitionEditObj::SetName(CNBString& text) {
    text.Truncate(kMaxFieldNameLength);
    bool recomposed = true;
    for (const CBuiltInEventField& field : kBuiltInEventFields) {
        CNBFieldDefinitionEditObj* definition = FindEventField(field.m_nFieldId);
        // Takes the new name from `text`, since GetName still returns the old one until the base
        // class is called below.
        if (definition && !definition->IsExisting() &&
            !RecomposeTexts(*this, *definition, text.GetText())) {
            recomposed = false;
        }
    }
    CWorkflowDefinition::SetName(text.GetText());
    return recomposed;
}

// ---------------------------------------------------------------- optional fields

bool CEventDefinitionEditObj::SwitchOptionalField(int32_t fieldId, bool on, CNBString* message) {
    // An optional field can be absent, active, kept but inactive, or marked deleted. Switching on
    // creates or revives it; switching off deletes it when nothing uses it and otherwise keeps it
    // inactive, so that reports, filters and history can still refer to it. The result is false
    // only when a new field could not be made or added.
    CNBFieldDefinitionEditObj* definition = FindEventField(fieldId);
    if (on) {
        if (!definition) {
            auto created = std::make_unique<CNBFieldDefinitionEditObj>();
            if (!FillBuiltInField(*this, *created, fieldId) ||
                !m_fieldDefinitions.AddItem(created.get())) {
                return false;
            }
            created.release();
            return true;
        }
        // Must be read before SetActive, or the message below would never be set.
        const bool wasInactive = !definition->IsActive();
        definition->SetActive(true);
        // Generated texts are composed again from the current event name. Texts that were loaded
        // or set by hand stay.
        if (!definition->IsExisting()) {
            RecomposeTexts(*this, *definition, GetName().GetText());
        }
        // This test must come first: switching off also deactivates a field before deleting it, so
        // a deleted field is inactive too and would otherwise be announced as reactivated.
        if (definition->IsDeleted()) {
            definition->SetDeleted(false);
        } else if (wasInactive) {
            // Only a field that was kept inactive comes back visibly.
            SetMessage(message, kReactivatedMessage);
        }
        return true;
    }
    // Nothing to switch off. An absent or deleted field counts as success and produces no message.
    if (!definition || definition->IsDeleted()) {
        return true;
    }
    // Remembered so that switching off an already inactive field a second time gives no message.
    const bool wasActive = definition->IsActive();
    definition->SetActive(false);
    if (definition->IsNotInUse()) {
        // DeleteItem takes the address of a base class pointer, hence the local variable. A stored
        // field is only marked deleted, but a new one is removed from the list, so `definition`
        // must not be used after this call.
        CItemWithDBRecordId* item = definition;
        m_fieldDefinitions.DeleteItem(&item);
    } else if (wasActive) {
        SetMessage(message, kInactivatedMessage);
    }
    return true;
}

// The message is written only when a field in use becomes inactive or an inactive one returns. In
// all other cases the caller's text stays as it was, so a caller that reuses the string has to
// empty it first. The same holds for the next two setters.
bool CEventDefinitionEditObj::SetTimeTracking(bool on, CNBString* message) {
    SwitchOptionalField(kEventFieldHours, on, message);
    m_bTimeTracking = on;
    return true;
}

bool CEventDefinitionEditObj::SetIncludeInReleaseNotes(bool on, CNBString* message) {
    SwitchOptionalField(kEventFieldReleaseVersion, on, message);
    m_bIncludeInReleaseNotes = on;
    return true;
}

// Only kAssignEffectAssigns needs the Assign To field. Every other effect, kAssignEffectClears
// included, switches it off.
bool CEventDefinitionEditObj::SetAssignmentEffect(int16_t effect, CNBString* message) {
    SwitchOptionalField(kEventFieldAssignTo, effect == kAssignEffectAssigns, message);
    m_nAssignmentEffect = effect;
    return true;
}

// Switching on drops the Assign To field and replaces the resulting states by a single 0.
// Switching off only clears the mark: the former states and the assignment effect do not come
// back.
bool CEventDefinitionEditObj::SetInformational(bool on, CNBString* message) {
    bool result = true;
    if (on) {
        result = SetAssignmentEffect(kAssignEffectNone, message);
        m_resultingStates.RemoveAllItems();
        m_resultingStates.AppendItem(0);
    }
    m_bInformational = on;
    return result;
}

// ---------------------------------------------------------------- lookups

CNBFieldDefinitionEditObj* CEventDefinitionEditObj::FindEventField(int32_t fieldId) const {
    // A live definition wins over a deleted one with the same id. Both can be present, because the
    // id of a deleted custom field is given out again. The first deleted one is the fallback,
    // which lets SwitchOptionalField restore it; callers that want only live fields must test
    // IsDeleted themselves.
    CNBFieldDefinitionEditObj* deleted = nullptr;
    for (ArrayIndexT i = 1; i <= m_fieldDefinitions.GetCount(); ++i) {
        CNBFieldDefinitionEditObj* definition = m_fieldDefinitions.GetEditObjAt(i);
        if (definition->GetFieldID() != fieldId) {
            continue;
        }
        if (!definition->IsDeleted()) {
            return definition;
        }
        deleted = deleted ? deleted : definition;
    }
    return deleted;
}

// Appends the live built-in fields in table order, then the live custom fields by position, and
// returns how many were appended. The definitions stay with the event, so the target must not be
// used after the event is gone.
int32_t CEventDefinitionEditObj::GetEventFieldDefinitions(CNBFieldDefinitionList& target) const {
    // The target borrows the definitions; an owning target that already
    // holds its own could not tell them apart when it is destroyed.
    if (target.m_bOwnsItems) {
        if (target.GetCount() != 0) {
            return 0;
        }
        target.m_bOwnsItems = false;
    }
    int32_t appended = 0;
    for (const CBuiltInEventField& field : kBuiltInEventFields) {
        CNBFieldDefinitionEditObj* definition = FindEventField(field.m_nFieldId);
        if (definition && !definition->IsDeleted() && target.AddItem(definition)) {
            ++appended;
        }
    }
    const int32_t builtIn = appended;
    // An upper bound for the custom positions: everything in the list that was not appended above.
    // Deleted fields make it larger than needed, which costs only a fruitless search. A custom
    // field with a position beyond it would not be listed, so positions have to stay free of large
    // gaps.
    const int32_t lastPosition = static_cast<int32_t>(m_fieldDefinitions.GetCount()) - builtIn;
    for (int32_t position = 1; position <= lastPosition; ++position) {
        for (ArrayIndexT i = 1; i <= m_fieldDefinitions.GetCount(); ++i) {
            CNBFieldDefinitionEditObj* definition = m_fieldDefinitions.GetEditObjAt(i);
            // The id test keeps built-in fields out even if one carries a positive position. The
            // search ends at the first match, so of two custom fields sharing a position only one
            // would be listed.
            if (!definition->IsDeleted() && definition->GetPosition() == position &&
                !IsEventField(definition->GetFieldID())) {
                if (target.AddItem(definition)) {
                    ++appended;
                }
                break;
            }
        }
    }
    return appended;
}

// Every definition carries the id of its event as owner. When a new event's temporary id gives way
// to a stored one, the fields must follow, for example from -1 to 17.
void CEventDefinitionEditObj::ReplaceFieldOwner(int32_t oldId, int32_t newId) {
    m_fieldDefinitions.ReplaceOwnerId(oldId, newId);
}

// The list is not sorted by id, so the scan starts over each time an id turns out to be taken.
// With 301 and 303 in use, 301 is raised to 302 and the second scan finds that free. Deleted
// fields do not hold their ids. The INT16_MAX bound keeps the result within the int16_t the
// callers cast it to.
int32_t CEventDefinitionEditObj::GetFirstFreeCustomFieldId() const {
    int32_t id = kFirstCustomFieldId;
    for (bool taken = true; taken && id < INT16_MAX;) {
        taken = false;
        for (ArrayIndexT i = 1; i <= m_fieldDefinitions.GetCount(); ++i) {
            const CNBFieldDefinitionEditObj* definition = m_fieldDefinitions.GetEditObjAt(i);
            if (!definition->IsDeleted() && definition->GetFieldID() == id) {
                taken = true;
                ++id;
                break;
            }
        }
    }
    return id;
}

// One more than the number of live custom fields. This is the next position only as long as the
// positions in use run from 1 without gaps; AddCustomField depends on it for its shift.
int32_t CEventDefinitionEditObj::GetNextCustomFieldPosition() const {
    int32_t custom = 0;
    for (ArrayIndexT i = 1; i <= m_fieldDefinitions.GetCount(); ++i) {
        const CNBFieldDefinitionEditObj* definition = m_fieldDefinitions.GetEditObjAt(i);
        if (!definition->IsDeleted() && !IsEventField(definition->GetFieldID())) {
            ++custom;
        }
    }
    return custom + 1;
}

// ---------------------------------------------------------------- text setters

bool CEventDefinitionEditObj::SetFieldName(int32_t fieldId, const char* text) {
    // The mark belongs to the whole definition: fixing one text also stops the other two from
    // following the event's name. An id the event has no field for is ignored and still gives
    // true. Both points hold for the next two setters as well.
    if (CNBFieldDefinitionEditObj* definition = FindEventField(fieldId)) {
        definition->GetShortName() = text ? text : "";
        definition->SetExisting(true);  // texts fixed
    }
    return true;
}

bool CEventDefinitionEditObj::SetFieldLongLabel(int32_t fieldId, const char* text) {
    if (CNBFieldDefinitionEditObj* definition = FindEventField(fieldId)) {
        definition->GetLongName() = text ? text : "";
        definition->SetExisting(true);  // texts fixed
    }
    return true;
}

bool CEventDefinitionEditObj::SetFieldCode(int32_t fieldId, const char* text) {
    if (CNBFieldDefinitionEditObj* definition = FindEventField(fieldId)) {
        CNBString code(text ? text : "");
        // Brings a typed code into the generated form, so "fixer" is stored as "Z_FIXER".
        MakeEventFieldCode(code);
        definition->GetFieldCode() = code;
        definition->SetExisting(true);  // texts fixed
    }
    return true;
}

// ---------------------------------------------------------------- issue events

bool CDefectEventDefinitionEditObj::LoadFields(const CNBFieldDefinitionList& projectFields) {
    // Only the event's own issue fields: link fields (owners 2001..3000)
    // belong to the link definitions, not to every event.
    const int32_t owner = GetDefinitionID();
    bool loaded = true;
    for (ArrayIndexT i = 1; i <= projectFields.GetCount(); ++i) {
        const CNBFieldDefinition* source = projectFields.GetDefinitionAt(i);
        // Both tests are needed, because definitions of another record kind can carry the same
        // owner number.
        if (source->GetEntityRID() != owner || source->GetEntityType() != kRecordKindDefect) {
            continue;
        }
        // The event edits its own copy; the project's definition is not changed by later setters.
        auto copy = std::make_unique<CNBFieldDefinitionEditObj>(*source);
        copy->SetExisting(true);  // texts fixed
        if (m_fieldDefinitions.AddItem(copy.get())) {
            copy.release();
        } else {
            // The remaining fields are still loaded, so false means an incomplete list, not an
            // empty one.
            loaded = false;
        }
    }
    return loaded;
}

// Takes ownership in every case: on failure the definition is freed. The id, owner, record kind
// and flags of the caller are overwritten; the position decides the place. A caller that needs the
// object afterwards must take the raw pointer before the call and use it only when the result is
// true.
bool CDefectEventDefinitionEditObj::AddCustomField(
    std::unique_ptr<CNBFieldDefinitionEditObj> definition) {
    if (!definition) {
        return false;
    }
    // The free id is looked up while the new definition is still outside the list, so its old id
    // cannot influence the search.
    definition->SetFieldID(static_cast<int16_t>(GetFirstFreeCustomFieldId()));
    definition->SetEntityRID(GetDefinitionID());
    definition->SetEntityType(GetRecordType());
    definition->SetAttFlag(kEventFieldAttFlags);
    const int32_t position = definition->GetPosition();
    // Position 0 means "append as it is": no default value rules, and no other field is moved.
    if (position == 0) {
        if (!m_fieldDefinitions.AddItem(definition.get())) {
            return false;
        }
        definition.release();
        return true;
    }
    definition->ApplyDefaultValueRules();
    // The custom fields from that position on move up one, so no two share
    // a position and the event dialog lists every one.
    const int32_t next = GetNextCustomFieldPosition();
    // With custom fields at 1 and 2, `next` is 3. A new field for position 2 moves the old second
    // one to 3, while the first stays. At `next` or beyond there is nothing to make room for.
    if (position > 0 && position < next) {
        m_fieldDefinitions.MoveToPosition(definition.get(), next);
    }
    // The position serves here as an index into the whole list, which also holds the built-in
    // fields. The new field may therefore land between them; that does not matter for the display,
    // since GetEventFieldDefinitions goes by field id and position.
    ArrayIndexT at = static_cast<ArrayIndexT>(position);
    // The test for a position below 1 covers negative values before the converted index is used.
    if (position < 1 || at > m_fieldDefinitions.GetCount()) {
        at = kArrayLastIndex;
    }
    // The list stores its items as plain values, so the pointer itself is handed over. A result of
    // 0 means nothing was inserted, and the unique_ptr then frees the definition.
    ListValue value = reinterpret_cast<ListValue>(definition.get());
    if (m_fieldDefinitions.InsertItems(1, at, &value, sizeof value) == 0) {
        return false;
    }
    definition.release();
    return true;
}

// Builds the texts, then creates the field at the end of the event's list. The list owns it;
// `*out` is only a view, and is null after a failure.
bool CDefectEventDefinitionEditObj::CreateCustomField(CNBFieldDefinitionEditObj** out,
                                                      const char* label, int16_t controlType,
                                                      int32_t dataType, int32_t defaultValue,
                                                      bool flag2, bool flag3, int16_t maxSize,
                                                      bool flag4, const char* fieldCode) {
    if (!out) {
        return false;
    }
    *out = nullptr;
    CNBString name(label ? label : "");
    name.Truncate(kMaxFieldNameLength);
    CNBString eventName(GetName());
    eventName.Trim();
    CNBString longLabel(eventName);
    longLabel.Append(" ");
    longLabel.Append(label);
    longLabel.Truncate(kMaxFieldLongLabelLength);
    CNBString code(fieldCode ? fieldCode : "");
    // Without a given code, three letters of the event and three of the label are joined: "Fixed"
    // and "Root cause" give "FixRoo", which becomes "Z_FIXROO".
    if (code.IsEmpty()) {
        code = FirstCharacters(eventName, 3);
        code.AppendString(FirstCharacters(CNBString(label ? label : ""), 3));
    }
    code.Truncate(kMaxFieldNameLength);
    MakeEventFieldCode(code);

    // The free id and the next position are worked out before the call runs, so the new field is
    // not counted in either.
    CNBFieldDefinition* created = m_fieldDefinitions.CreateDefinition(
        GetRecordType(), GetDefinitionID(), static_cast<int16_t>(GetFirstFreeCustomFieldId()),
        code.GetText(), kEventFieldAttFlags, name.GetText(), longLabel.GetText(), "", controlType,
        dataType, flag2, flag3, flag4, defaultValue, maxSize, GetNextCustomFieldPosition(), true);
    *out = dynamic_cast<CNBFieldDefinitionEditObj*>(created);
    return *out != nullptr;
}

// ---------------------------------------------------------------- checks

namespace {

// The tail follows the closing quote directly, so it has to begin with a blank.
void AddFieldProblem(CNBStringList& problems, const CNBFieldDefinition& definition,
                     const char* tail) {
    CNBString problem("The field named \"");
    problem.AppendString(definition.GetShortName());
    problem.Append("\"");
    problem.Append(tail);
    problems.AddText(problem.GetText());
}

// Only ever sets the flags, so the results of several lists add up. The short name is left out on
// purpose: it has to be unique within one event only, and each event has a "Date" field.
void NoteClashes(const CNBFDefUniquenessCheckResults& results, bool& longLabelClash,
                 bool& codeClash) {
    longLabelClash = longLabelClash || !results.m_bLongLabelUnique;
    codeClash = codeClash || !results.m_bFieldCodeUnique;
}

}  // namespace

// Checks the definition against its own event, then all live events, then the project's other
// fields, and adds at most one problem of each kind. A null definition gives false without adding
// a problem.
bool CWorkflowEditObj::CheckEventFieldUniqueness(const CEventDefinitionEditObj* event,
                                                 const CNBFieldDefinition* definition,
                                                 CNBStringList& problems) const {
    if (!definition) {
        return false;
    }
    bool nameClash = false;
    bool longLabelClash = false;
    bool codeClash = false;
    CNBFDefUniquenessCheckResults results;
    if (event) {
        // The definition may itself be a member of this list; it does not clash with itself. Only
        // this check looks at the short name.
        event->GetFieldDefinitions().CheckUniqueness(definition, results);
        nameClash = !results.m_bShortNameUnique;
        NoteClashes(results, longLabelClash, codeClash);
    }

    if (const CEventDefinitionList* events = GetEventList()) {
        // The loop meets the definition's own event again, which can only confirm what the check
        // above found. Deleted events are passed over, so their texts are free for use.
        for (ArrayIndexT i = 1; i <= events->GetCount(); ++i) {
            const auto* other = dynamic_cast<const CEventDefinitionEditObj*>(events->GetItemAt(i));
            if (!other || other->IsDeleted()) {
                continue;
            }
            other->GetFieldDefinitions().CheckUniqueness(definition, results);
            // One clash is enough for the check to fail, and the problem text names no event, so
            // the search ends here.
            if (!results.m_bLongLabelUnique || !results.m_bFieldCodeUnique) {
                NoteClashes(results, longLabelClash, codeClash);
                break;
            }
        }
    }

    if (const CNBFieldDefinitionList* project = GetFieldDefinitions()) {
        // The events' fields are checked above in their edited form; the
        // project's stored copies of them may hold texts changed since.
        CNBFieldDefinitionList others;
        // The temporary list only borrows the project's definitions. Without this line its
        // destructor would delete them.
        others.m_bOwnsItems = false;
        for (ArrayIndexT i = 1; i <= project->GetCount(); ++i) {
            CNBFieldDefinition* candidate = project->GetDefinitionAt(i);
            if (!candidate->IsEventField()) {
                others.AddItem(candidate);
            }
        }
        others.CheckUniqueness(definition, results);
        NoteClashes(results, longLabelClash, codeClash);
    }

    // The order of these three blocks is the order the user reads the problems in: name, long
    // label, code.
    if (nameClash) {
        AddFieldProblem(problems, *definition, " has a name that is not unique within this event.");
    }
    if (longLabelClash) {
        AddFieldProblem(
            problems, *definition,
            " has a long label that is not unique across all events and defect fields.");
    }
    if (codeClash) {
        AddFieldProblem(
            problems, *definition,
            " has a field code that is not unique across all events and defect fields.");
    }
    return !nameClash && !longLabelClash && !codeClash;
}

bool CWorkflowEditObj::ValidateEventField(const CEventDefinitionEditObj* event,
                                          const CNBFieldDefinition* definition,
                                          CNBString& message) const {
    CNBStringList problems;
    if (CheckEventFieldUniqueness(event, definition, problems)) {
        return true;
    }
    // The heading already ends with the first bullet, and Join adds the problems to it with the
    // same bullet as separator. The message is replaced only on failure; a valid field leaves it
    // as it was.
    message = "The following problem(s) were found with this field:\r\n\r\n * ";
    problems.Join(message, "\r\n * ", nullptr, nullptr, true, nullptr);
    return false;
}

// Checks the built-in fields only; custom fields are not looked at here. No event counts as valid.
bool CWorkflowEditObj::ValidateEventFields(const CEventDefinitionEditObj* event,
                                           CNBString& message) const {
    if (!event) {
        return true;
    }
    CNBStringList problems;
    bool valid = true;
    for (const CBuiltInEventField& field : kBuiltInEventFields) {
        const CNBFieldDefinitionEditObj* definition = event->FindEventField(field.m_nFieldId);
        // Fixed texts were accepted when they were set or stored.
        if (!definition || definition->IsDeleted() || definition->IsExisting()) {
            continue;
        }
        // One problem list collects the findings of all fields, and the loop goes on after a
        // failure, so the user sees every problem at once.
        if (!CheckEventFieldUniqueness(event, definition, problems)) {
            valid = false;
        }
    }
    if (valid) {
        return true;
    }
    message = "The following problems were found for field(s) in this event:\r\n\r\n * ";
    problems.Join(message, "\r\n * ", nullptr, nullptr, true, nullptr);
    return false;
}
