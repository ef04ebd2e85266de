// The issue's fields by field key: values and kinds, list-window cells,
// widths, and setting fields from texts.

#include <array>
#include <cstdlib>
#include <cstring>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/events/hv_event.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/lookup/nb_lookup.h"

namespace {

// These codes serve two purposes: as value kinds in the field table below, and as list codes
// handed to FindItemIdByName when a name is turned into an ID. A field's kind and its list must
// therefore stay the same code.
constexpr int32_t kCodeProduct = NBKindCode("prod");
constexpr int32_t kCodeType = NBKindCode("type");
constexpr int32_t kCodePriority = NBKindCode("prio");
constexpr int32_t kCodeReproducible = NBKindCode("rpro");
constexpr int32_t kCodeTestConfig = NBKindCode("scfg");
constexpr int32_t kCodeComponent = NBKindCode("comp");
constexpr int32_t kCodeSeverity = NBKindCode("sevr");
constexpr int32_t kCodeDisposition = NBKindCode("usta");
constexpr int32_t kCodeUser = kItemKindUser;
// Matched exactly, including case, and only after a lookup by name has failed; see field 13 in
// SetFieldFromText.
constexpr const char* kUserTestConfigText = "User's Test Config";

// One table row. GetFieldMaxLength picks narrow or wide by its flag; rows with equal numbers, such
// as 75 and 75 for field 2, ignore that flag in effect.
struct CDefectFieldInfo {
    int32_t field;
    int32_t kind;
    int32_t narrow;
    int32_t wide;
};

// The own fields: value kind and width (narrow / wide).
constexpr CDefectFieldInfo kDefectFields[] = {
    {1, 19, 4, 4},
    {2, 2, 75, 75},
    {3, kCodeProduct, 4, 32},
    {4, kCodeType, 4, 32},
    {5, kCodePriority, 4, 32},
    {6, 16, 9, 128},
    {8, 25, 10, 10},
    {9, kCodeUser, 4, 32},
    {11, kCodeReproducible, 4, 4},
    {12, 2, 16, 16},
    {13, kCodeTestConfig, 4, 32},
    {24, kCodeComponent, 4, 32},
    {25, 2, 16, 16},
    {26, 0, 4, 4},
    {27, 25, 10, 10},
    {28, kCodeUser, 4, 32},
    {33, kCodeSeverity, 4, 32},
    {34, 5, 4, 4},
    {35, 5, 4, 4},
    {37, 26, 10, 10},
    {39, 17, 4, 32},
    {43, kCodeDisposition, 4, 32},
    {44, 18, 4, 32},
    {45, 5, 4, 4},
    {50, 26, 10, 10},
    {51, kCodeUser, 4, 32},
    {52, 22, 4, 32},
    {53, kCodeUser, 4, 32},
    {54, 13, 256, 256},
    {55, 13, 256, 256},
    {58, 13, 256, 256},
    {64, 13, 32, 32},
    {88, 5, 4, 4},
    {89, 45, 4, 4},
    {100, 44, 4, 4},
    {101, 42, 4, 32},
    {102, kCodeUser, 4, 32},
    {103, 25, 10, 10},
    {104, kCodeUser, 4, 32},
    {105, 25, 10, 10},
    {107, 5, 4, 4},
    {108, 5, 4, 4},
    {109, 5, 4, 4},
    {110, 5, 4, 4},
};

// Every list cell looks its field up: an index by field key, not a search.
constexpr int32_t kHighestOwnField = 110;
// Built at compile time. A row whose key is above kHighestOwnField would write past the array and
// stop the build, so raise that constant together with the table.
constexpr auto kFieldInfoIndex = [] {
    std::array<int8_t, kHighestOwnField + 1> index{};
    // -1 marks a key without a row. Zero cannot do that, because it is the position of the first
    // row.
    index.fill(-1);
    // Backwards, so the first entry of a key is the one found.
    for (size_t i = std::size(kDefectFields); i-- > 0;) {
        // For example, field 6 is the sixth row, so index[6] becomes 5, while index[7] keeps its
        // -1.
        index[static_cast<size_t>(kDefectFields[i].field)] = static_cast<int8_t>(i);
    }
    return index;
}();
// Positions are stored as int8_t, whose highest value is 127; a longer table would need a wider
// index type.
static_assert(std::size(kDefectFields) < 128);

// Null for keys outside 0 to 110 and for gaps such as 7. The range check must come before the cast
// to size_t, which would turn a negative key into a huge index.
const CDefectFieldInfo* FindFieldInfo(int32_t field) {
    if (field < 0 || field > kHighestOwnField) {
        return nullptr;
    }
    const int8_t at = kFieldInfoIndex[static_cast<size_t>(field)];
    return at >= 0 ? &kDefectFields[static_cast<size_t>(at)] : nullptr;
}

// Kind numbers and field keys are separate number ranges: kind 43 here has nothing to do with
// field 43 in the table, and link kind 5 nothing with field 5.
constexpr int32_t kCustomFieldKind = 43;
constexpr int32_t kCustomFieldWidth = 40;
constexpr int32_t kLinkFieldKind = 5;
constexpr int32_t kLinkFieldWidth = 4;

// Null both for a null lookup and for one of another class, so a single check by the caller covers
// both cases.
const CNBLookup* AsProject(const CHVLookup* lookup) {
    return dynamic_cast<const CNBLookup*>(lookup);
}

const CWorkflow* WorkflowOf(const CHVLookup* lookup) {
    const CNBLookup* project = AsProject(lookup);
    return project ? project->GetWorkflow() : nullptr;
}

// The list the pop-up field's ids come from; 0 for other fields.
int32_t PopupListOfField(int32_t field) {
    // Only fields held by the issue itself are listed. Fields 11 and 13 also take names from a
    // list, but they are set on a reported-by record, so SetFieldFromText handles them separately.
    switch (field) {
        case 3:
            return kCodeProduct;
        case 4:
            return kCodeType;
        case 5:
            return kCodePriority;
        case 24:
            return kCodeComponent;
        case 33:
            return kCodeSeverity;
        case 43:
            return kCodeDisposition;
        default:
            return 0;
    }
}

// The issue's own number field of that key, read straight from the issue;
// false for any other field.
bool PlainNumberFieldOf(const CDefect& issue, int32_t field, int32_t& number) {
    // On false, number is left untouched. GetFieldValue relies on this when it passes its cleared
    // m_nValue here and then goes on to its own switch.
    switch (field) {
        case 1:
            number = issue.GetDefectNum();
            return true;
        case 3:
            number = issue.GetProductID();
            return true;
        case 4:
            number = issue.GetTypeID();
            return true;
        case 5:
            number = issue.GetPriorityID();
            return true;
        // Three keys read the same ID and differ in the kind the table gives them: the user code
        // for 9, 17 for 39 and 18 for 44.
        case 9:
        case 39:
        case 44:
            number = issue.GetFoundByID();
            return true;
        case 24:
            number = issue.GetComponentID();
            return true;
        case 28:
            number = issue.GetEnteredByID();
            return true;
        case 33:
            number = issue.GetSeverityID();
            return true;
        case 43:
            number = issue.GetDispositionID();
            return true;
        case 51:
            number = issue.GetCreatedByID();
            return true;
        case 52:
            number = issue.GetCreationMethod();
            return true;
        case 53:
            number = issue.GetModifiedByID();
            return true;
        default:
            return false;
    }
}

// The issue's own text field of that key; null for any other field.
const CNBString* TextFieldOf(const CDefect& issue, int32_t field) {
    // Returns the address of the string the getter refers to, without a copy, so use it before the
    // issue is changed.
    switch (field) {
        case 2:
            return &issue.GetSummary();
        case 12:
            return &issue.GetVersionFound();
        case 25:
            return &issue.GetReference();
        case 54:
            return &issue.GetDescription();
        case 55:
            return &issue.GetWorkaround();
        case 58:
            return &issue.GetStepsToReproduce();
        case 64:
            return &issue.GetOtherHardwareSoftware();
        default:
            return nullptr;
    }
}

// Decides the cell layout: these fields are written as a bare long with no leading presence byte.
// Moving a key in or out of this list changes the bytes a reader must expect. Keys that
// PlainNumberFieldOf knows are already written before this test; it matters for the rest, such as
// 11, 26 or 107.
bool IsListNumberField(int32_t field) {
    switch (field) {
        case 1:
        case 3:
        case 4:
        case 5:
        case 9:
        case 11:
        case 13:
        case 24:
        case 26:
        case 28:
        case 33:
        case 34:
        case 35:
        case 39:
        case 43:
        case 44:
        case 45:
        case 51:
        case 52:
        case 53:
        case 88:
        case 89:
        case 100:
        case 102:
        case 104:
        case 107:
        case 108:
        case 109:
        case 110:
            return true;
        default:
            return false;
    }
}

// Consulted only for fields SetFieldFromText has no setter for. A key listed here is accepted
// without a change, while an unlisted one is answered with 1.
bool IsReadOnlyField(int32_t field) {
    switch (field) {
        case 1:
        case 6:
        case 10:
        case 26:
        case 34:
        case 37:
        case 88:
            return true;
        default:
            return (field >= 50 && field <= 53) || (field >= 100 && field <= 105) ||
                   (field >= 107 && field <= 110);
    }
}

// The text as a list cell: a maximum length above 3 cuts a longer text to
// that many bytes, the last three "...".
void WriteCellText(CNBReqBuffer& buffer, const CNBString& text, int32_t maxLength) {
    // The leading 1 says that a value follows; fields without one write a 0 byte instead.
    buffer.WriteByte(1);
    if (maxLength > 3 && text.GetLength() > maxLength) {
        // The length has to equal the bytes appended after it. With a maximum of 10 and a text of
        // 25 bytes, this writes 10, then 7 bytes of text, then the 3 dots.
        buffer.WriteLong(maxLength);
        buffer.AppendBytes(text.GetText(), maxLength - 3);
        buffer.AppendBytes("...", 3);
        return;
    }
    buffer.WriteNBString(text);
}

// Leading digits count and the rest is ignored: "12abc" gives 12, while an empty text or one
// without a number gives 0.
int32_t TextToInt(const char* text) {
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

}  // namespace

// ---------------------------------------------------------------- kinds and widths

int32_t CDefect::GetFieldValueKind(int32_t fieldKey) {
    // Event and link keys are sorted out first, since they are composite keys with their own
    // meaning; only then are the plain number ranges tested.
    if (IsEventFieldKey(fieldKey)) {
        return CHVEventList::GetEventFieldValueKind(FieldKeyFieldId(fieldKey));
    }
    if (IsLinkFieldKey(fieldKey)) {
        return kLinkFieldKind;
    }
    // The owner test keeps composite keys, which can also be greater than 300, from being taken
    // for custom fields.
    if (FieldKeyOwner(fieldKey) == 0 && fieldKey > 300) {
        return kCustomFieldKind;
    }
    const CDefectFieldInfo* info = FindFieldInfo(fieldKey);
    // An unknown key is given kind 2, the kind of the summary, whereas GetFieldMaxLength answers 0
    // for it.
    return info ? info->kind : 2;
}

// Tests the key in the same order as GetFieldValueKind, so both always classify it alike. Field 9,
// for example, is 4 narrow and 32 wide.
int32_t CDefect::GetFieldMaxLength(int32_t fieldKey, bool wide) {
    if (IsEventFieldKey(fieldKey)) {
        return CHVEventList::GetEventFieldMaxLength(FieldKeyFieldId(fieldKey), wide);
    }
    if (IsLinkFieldKey(fieldKey)) {
        return kLinkFieldWidth;
    }
    if (FieldKeyOwner(fieldKey) == 0 && fieldKey > 300) {
        return kCustomFieldWidth;
    }
    const CDefectFieldInfo* info = FindFieldInfo(fieldKey);
    if (!info) {
        return 0;
    }
    return wide ? info->wide : info->narrow;
}

// ---------------------------------------------------------------- values

int32_t CDefect::GetOpenAgeBucket(const CHVDate& start, const CHVDate& end) const {
    const CHVDate* found = GetDateFoundObject();
    CHVDate from = start;
    // Counting begins at the later of start and the found date; an unset found date leaves start
    // in force.
    if (found && found->IsSet() && found->Compare(start, false) > 0) {
        from = *found;
    }
    int32_t days = end.GetDayNumber() - from.GetDayNumber();
    if (IsClosed()) {
        CHVDate closed;
        GetClosedDate(closed);
        if (closed.IsSet() && closed.Compare(start, false) <= 0 && found && found->IsSet() &&
            found->Compare(end, false) >= 0) {
            days = -1;
        }
    }
    // Bucket 0 stands for no open days in the range, for example when the found date lies after
    // end.
    if (days < 0) {
        return 0;
    }
    // Buckets are 15 days wide: 0 to 14 days give 1, 15 to 29 give 2, 75 to 89 give 6, and 90 or
    // more give 7.
    return days >= 90 ? 7 : 1 + days / 15;
}

// False means the key is not known; true does not promise that there is a value. A missing record,
// event or definition leaves the cleared value in place and still returns true with the kind set.
bool CDefect::GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                            CHVLookup* lookup) const {
    value.Clear();
    valueKind = kFieldValueKindNone;
    if (IsEventFieldKey(field)) {
        return m_pEvents->GetEventFieldValue(field, value, valueKind, lookup, WorkflowOf(lookup));
    }
    if (IsLinkFieldKey(field)) {
        const int32_t sub = FieldKeyFieldId(field);
        // Sub-field 1 stands for the link itself and is always 1; 2 to 4 are flags read from the
        // link's attributes.
        if (sub < 1 || sub > 4) {
            return false;
        }
        valueKind = kLinkFieldKind;
        if (sub == 1) {
            value.m_nValue = 1;
            return true;
        }
        const CLinkAttributes* attributes =
            m_pLinkAttributes ? m_pLinkAttributes->FindById(FieldKeyOwner(field)) : nullptr;
        // Without attributes the flag keeps its cleared value, and the call still succeeds.
        if (attributes) {
            const bool bytes[] = {attributes->m_bBroken, attributes->m_bIsParent,
                                  attributes->m_bIsChild};
            // Sub-fields 2 to 4 map to positions 0 to 2, so 3 reads m_bIsParent. The range check
            // above keeps the index inside the array.
            value.m_nValue = bytes[sub - 2] ? 1 : 0;
        }
        return true;
    }
    if (FieldKeyOwner(field) != 0 || field < 1) {
        return false;
    }
    if (field > 300) {
        valueKind = kCustomFieldKind;
        const CCustomValue* custom = m_customValues.FindValue(field);
        // The text is filled in only when a value is stored and the lookup still has a definition
        // for the field. A null lookup therefore yields an empty value. m_nValue carries the field
        // key, not a number taken from the text.
        if (custom && lookup && lookup->FindFieldDefinition(kRecordKindDefect, 0, field)) {
            value.m_nValue = field;
            value.m_strText.AssignString(custom->GetValue());
        }
        return true;
    }
    const CDefectFieldInfo* info = FindFieldInfo(field);
    if (!info) {
        return false;
    }
    // Set before the early returns below, so that texts and plain numbers report their kind as
    // well.
    valueKind = info->kind;
    if (const CNBString* text = TextFieldOf(*this, field)) {
        value.m_strText.AssignString(*text);
        return true;
    }
    if (PlainNumberFieldOf(*this, field, value.m_nValue)) {
        return true;
    }
    switch (field) {
        case 6: {
            value.m_nValue = m_nCurrentState;
            // The value owns a copy of the user IDs, so later changes to the issue's assignments
            // do not reach it.
            auto users = std::make_unique<CNBIdListValue>();
            users->m_ids.CopyFrom(m_assignedUsers);
            value.m_pObject = std::move(users);
            break;
        }
        case 8:
            // Records are numbered from 1. Fields 8, 11 and 13 speak for the first record only,
            // and an issue without records leaves them blank or 0.
            if (const CReportedByRecord* first = GetReportedByRecord(1)) {
                value.m_date = first->GetDateFound();
            }
            break;
        case 11: {
            const CReportedByRecord* first = GetReportedByRecord(1);
            value.m_nValue = first ? first->GetReproducedID() : 0;
            break;
        }
        case 13: {
            const CReportedByRecord* first = GetReportedByRecord(1);
            value.m_nValue = first ? first->GetConfigID() : 0;
            break;
        }
        case 26:
            value.m_nValue = GetReportedByCount();
            break;
        case 27:
            value.m_date = m_dateEntered;
            break;
        case 34:
            value.m_nValue = HasWorkaround() ? 1 : 0;
            break;
        case 35:
            value.m_nValue = m_pEvents->HasReleaseNotes() ? 1 : 0;
            break;
        case 37:
            value.m_date = m_dateModified;
            break;
        case 45:
            value.m_nValue = HasAttachments() ? 1 : 0;
            break;
        case 50:
            value.m_date = m_dateCreated;
            break;
        case 88:
            value.m_nValue = GetSCCFileCount() > 0 ? 1 : 0;
            break;
        case 89: {
            CHVDate start;
            start.SetMinDate();
            CHVDate today;
            today.SetToday();
            value.m_nValue = GetOpenAgeBucket(start, today);
            break;
        }
        case 100:
            // 1 for open and 2 for closed, so 0 is never a state here.
            value.m_nValue = IsClosed() ? 2 : 1;
            break;
        case 101: {
            auto users = std::make_unique<CNBIdListValue>();
            users->m_ids.CopyFrom(m_assignedUsers);
            value.m_pObject = std::move(users);
            break;
        }
        case 102:
        case 103:
            // The last assignment event counts only while somebody is assigned. Once the list is
            // empty, both fields stay blank even if such an event exists.
            // WriteFieldValueToReqBuffer repeats this condition for field 103.
            if (m_assignedUsers.GetCount() > 0) {
                if (const CHVEvent* event = m_pEvents->GetLastAssignmentEvent()) {
                    value.m_nValue = field == 102 ? event->GetUserID() : 0;
                    if (field == 103) {
                        value.m_date = event->GetDate();
                    }
                }
            }
            break;
        case 104:
        case 105:
            if (const CHVEvent* event = m_pEvents->GetClosingEvent()) {
                value.m_nValue = field == 104 ? event->GetUserID() : 0;
                if (field == 105) {
                    value.m_date = event->GetDate();
                }
            }
            break;
        case 107:
            value.m_nValue = m_bHasLinks;
            break;
        case 108:
            value.m_nValue = m_bHasBrokenLinks;
            break;
        case 109:
            value.m_nValue = m_bIsLinkParent;
            break;
        case 110:
            value.m_nValue = m_bIsLinkChild;
            break;
        // A row added to the table without a case here would return true with a cleared value.
        default:
            break;
    }
    return true;
}

bool CDefect::GetFieldValueAsStringForProject(int32_t field, CNBString& text,
                                              CHVLookup* projectLookup) const {
    text.Empty();
    CNBFieldValue value;
    int32_t kind = kFieldValueKindNone;
    if (!GetFieldValue(field, value, kind, projectLookup)) {
        return false;
    }
    const CNBLookup* project = AsProject(projectLookup);
    // The text has already been emptied at this point, so a caller gets an empty string along with
    // the false.
    if (!project) {
        return false;
    }
    project->GetItemText(text, value, kind, false);
    return true;
}

bool CDefect::GetFieldValueAsStringByCode(CHVLookup* lookup, const char* fieldCode, CNBString& text,
                                          const CRecordForm*) const {
    const CNBLookup* project = AsProject(lookup);
    if (!project || !fieldCode || !*fieldCode) {
        return false;
    }
    bool found = false;
    const int32_t field = project->FindFieldKeyByCode(fieldCode, false, found);
    if (!found) {
        return false;
    }
    // Emptied only once the code is known: with an unknown code or no project, the caller's text
    // stays as it was.
    text.Empty();
    CNBFieldValue value;
    int32_t kind = kFieldValueKindNone;
    if (!GetFieldValue(field, value, kind, lookup)) {
        return false;
    }
    // Kind 13, used by fields 54, 55, 58 and 64, is passed on as kind 2 here, so these long texts
    // are formatted like the summary. GetFieldValueAsStringForProject passes the kind unchanged.
    project->GetItemText(text, value, kind == 13 ? 2 : kind, false);
    return true;
}

// The returned pointer belongs to the caller's text and holds only until that string is changed or
// destroyed. An ID that is not found gives the project's own label, or a fixed one without a
// lookup.
const char* CDefect::GetPopupItemText(const CHVLookup* lookup, int32_t listCode, int32_t id,
                                      CNBString& text) {
    text.Empty();
    const CItemToZaziz* item = lookup ? lookup->FindItem(listCode, id) : nullptr;
    if (item) {
        item->GetDisplayName(text);
    } else {
        text = lookup ? lookup->GetLabelText(kLabelIdNotSet) : "<not set>";
    }
    return text.GetText();
}

// ---------------------------------------------------------------- list cells

bool CDefect::WriteFieldValueToReqBuffer(int32_t fieldKey, CNBReqBuffer& buffer, int32_t& valueKind,
                                         CHVLookup* lookup, int32_t maxLength) const {
    if (IsEventFieldKey(fieldKey)) {
        return m_pEvents->WriteEventFieldValueToReqBuffer(fieldKey, buffer, valueKind, lookup,
                                                          maxLength, WorkflowOf(lookup));
    }
    // Texts, plain numbers and assigned users are written from the issue
    // itself: a copied value per cell would cost allocations in every row.
    if (const CNBString* text = TextFieldOf(*this, fieldKey)) {
        // These short paths bypass GetFieldValue, which would otherwise set the kind, so each must
        // set it itself.
        valueKind = GetFieldValueKind(fieldKey);
        WriteCellText(buffer, *text, maxLength);
        return true;
    }
    if (int32_t number = 0; PlainNumberFieldOf(*this, fieldKey, number)) {
        valueKind = GetFieldValueKind(fieldKey);
        buffer.WriteLong(number);
        return true;
    }
    // Both cells start with 1 and end with the user list, but only field 6 puts the state number
    // between them.
    if (fieldKey == 6 || fieldKey == 101) {
        valueKind = GetFieldValueKind(fieldKey);
        buffer.WriteByte(1);
        if (fieldKey == 6) {
            buffer.WriteLong(m_nCurrentState);
        }
        m_assignedUsers.WriteToReqBuffer(buffer);
        return true;
    }
    CNBFieldValue value;
    if (!GetFieldValue(fieldKey, value, valueKind, lookup)) {
        // A failed cell still takes up one byte, which keeps the following cells of the row in
        // step.
        buffer.WriteByte(0);
        return false;
    }
    if (IsLinkFieldKey(fieldKey) || IsListNumberField(fieldKey)) {
        buffer.WriteLong(value.m_nValue);
        return true;
    }
    // Fields 27, 37 and 50 are always marked as present, even when the date is not set; the next
    // group uses the first byte to say whether its date has a source.
    switch (fieldKey) {
        case 27:
        case 37:
        case 50:
            buffer.WriteByte(1);
            buffer.WriteDateTime(value.m_date);
            return true;
        case 8:
        case 103:
        case 105: {
            // These conditions mirror the ones under which GetFieldValue fills in the date. Change
            // both together, or a cell could announce a date that was never set.
            const bool hasSource = fieldKey == 8 ? GetReportedByCount() > 0
                                   : fieldKey == 103
                                       ? m_assignedUsers.GetCount() > 0 &&
                                             m_pEvents->GetLastAssignmentEvent() != nullptr
                                       : m_pEvents->GetClosingEvent() != nullptr;
            if (!hasSource) {
                buffer.WriteByte(0);
                // No source is an ordinary empty cell, so the answer is true, unlike for an
                // unknown key.
                return true;
            }
            buffer.WriteByte(1);
            buffer.WriteDateTime(value.m_date);
            return true;
        }
        default:
            break;
    }
    if (fieldKey > 300) {
        // Reads the stored value directly, so it is written even when the lookup has no definition
        // for the field. The text is not cut to maxLength.
        if (const CCustomValue* custom = m_customValues.FindValue(fieldKey)) {
            buffer.WriteByte(1);
            buffer.WriteLong(kItemKindDefect);
            buffer.WriteLong(fieldKey);
            buffer.WriteNBString(custom->GetValue());
            return true;
        }
    }
    // Reached by a custom field with no stored value; valueKind has already been set by
    // GetFieldValue.
    buffer.WriteByte(0);
    return false;
}

// ---------------------------------------------------------------- setting from text

int32_t CDefect::SetFieldFromText(int32_t field, const char* text, int32_t reportedBy, int32_t,
                                  CHVLookup* lookup, bool byName) {
    if (!text) {
        text = "";
    }
    if (field >= 300) {
        return SetCustomFieldFromText(field, text, lookup, byName);
    }
    const bool empty = *text == '\0';
    // The answer to a handled field is 0 for a text and 3 for an empty one. A field that cannot be
    // set is answered with 1, and a missing reported-by record with 0.
    const int32_t answer = empty ? 3 : 0;
    const CNBLookup* project = AsProject(lookup);

    if (const int32_t list = PopupListOfField(field)) {
        if (!empty) {
            // With a project the text is a name; without one it is the ID itself. "7" sets ID 7
            // without a project, but is looked up as the name "7" with one. An empty text never
            // reaches this point, so it does not clear a pop-up.
            const int32_t id = project ? project->FindItemIdByName(list, text) : TextToInt(text);
            // An unknown name leaves the value as it was.
            if (!project || id > 0) {
                SetPopupValue(lookup, field, id, 0);
            }
        }
        return answer;
    }
    // Fields stored on the issue itself, which need no reported-by record. Fields 8 to 64 that
    // belong to a record drop through to the checks below.
    switch (field) {
        case 2:
            SetSummary(text);
            return answer;
        case 25:
            m_strReference.Assign(text);
            return answer;
        case 55:
            m_strWorkaround.Assign(text);
            return answer;
        case 27: {
            CHVDate date;
            // A text that cannot be parsed clears the date instead of keeping the old one.
            if (date.ParseText(text)) {
                m_dateEntered = date;
            } else {
                m_dateEntered.Clear();
            }
            return answer;
        }
        case 28:
            // Taken as a number even when a project is at hand, so a user name would give 0.
            m_nEnteredBy = TextToInt(text);
            return answer;
        default:
            break;
    }

    // Lets through only the fields kept on a reported-by record. For the others nothing is
    // changed: field 1 with a text answers 0 because it is read-only, field 7 answers 1.
    switch (field) {
        case 8:
        case 9:
        case 11:
        case 12:
        case 13:
        case 54:
        case 58:
        case 64:
            break;
        default:
            return IsReadOnlyField(field) ? answer : 1;
    }
    // reportedBy counts from 1. A number outside the range gives no record, and the call then
    // returns 0 without setting anything, even for an empty text.
    CReportedByRecord* record = reportedBy >= 1 && reportedBy <= GetReportedByCount()
                                    ? GetReportedByRecord(reportedBy)
                                    : nullptr;
    if (!record) {
        return 0;
    }
    switch (field) {
        case 8: {
            CHVDate date;
            if (!date.ParseText(text)) {
                date.Clear();
            }
            record->SetDateFound(date);
            break;
        }
        case 9:
            record->SetFoundByID(TextToInt(text));
            break;
        case 11:
            if (!empty) {
                const int32_t id =
                    project ? project->FindItemIdByName(kCodeReproducible, text) : TextToInt(text);
                // Same rule as for the pop-up fields above: an unknown name keeps the old ID,
                // while without a project the number is taken as it is.
                if (!project || id > 0) {
                    record->SetReproducedID(id);
                }
            }
            break;
        case 12:
            record->SetVersionFound(text);
            break;
        case 13:
            if (empty) {
                break;
            }
            if (project) {
                int32_t id = project->FindItemIdByName(kCodeTestConfig, text);
                // The special text is tried only after the lookup fails, so a listed configuration
                // with the same name wins.
                if (id <= 0 && std::strcmp(text, kUserTestConfigText) == 0) {
                    record->SetConfigType(CReportedByRecord::kConfigOwn);
                    record->SetConfigID(CReportedByRecord::kOwnConfigId);
                } else {
                    record->SetConfigType(CReportedByRecord::kConfigStandard);
                    // An unknown name resets the configuration to standard with ID 0, unlike field
                    // 11, where it changes nothing. Type and ID are always set as a pair so that
                    // they cannot disagree.
                    record->SetConfigID(id > 0 ? id : 0);
                }
            } else {
                const int32_t id = TextToInt(text);
                // Without a project the ID alone decides the type: kOwnConfigId means the record's
                // own configuration, any other number a standard one.
                record->SetConfigType(id == CReportedByRecord::kOwnConfigId
                                          ? CReportedByRecord::kConfigOwn
                                          : CReportedByRecord::kConfigStandard);
                record->SetConfigID(id);
            }
            break;
        case 54:
            record->SetDescription(text);
            break;
        case 58:
            record->SetStepsToReproduce(text);
            break;
        case 64:
            record->SetOtherHwSw(text);
            break;
        default:
            break;
    }
    return answer;
}

int32_t CDefect::SetCustomFieldFromText(int32_t field, const char* text, CHVLookup* lookup,
                                        bool byName) {
    if (!text) {
        text = "";
    }
    const CNBFieldDefinition* definition =
        lookup ? lookup->FindFieldDefinition(kRecordKindDefect, 0, field) : nullptr;
    // Also catches a null lookup, so the code below may use lookup freely. Nothing is stored, yet
    // the result is 0, the same as after a successful call.
    if (!definition) {
        return 0;
    }
    CNBString stored;
    switch (definition->GetFieldType()) {
        case kFieldControlCheckBox:
            // Only an exact "N" gives "N"; any other text, including an empty one, is stored as
            // "Y".
            stored = std::strcmp(text, "N") == 0 ? "N" : "Y";
            break;
        case kFieldControlDate:
            if (definition->GetFieldOpts() == kFieldValueDateTime) {
                CHVDateTime entered;
                CHVDateTime converted;
                if (entered.ParseLocaleText(text)) {
                    lookup->ConvertEnteredTime(entered, converted);
                }
                // If the text did not parse, converted was never filled in and is still unset, so
                // the field ends up empty.
                if (!converted.IsSet() || !converted.GetStorageText(stored)) {
                    stored.Empty();
                }
            } else {
                CHVDate date;
                // The full storage form, which readers of date values expect.
                if (!date.ParseText(text) || !date.GetStorageText(stored)) {
                    stored.Empty();
                }
            }
            break;
        case kFieldControlPopup:
            if (byName) {
                // The item's ID is stored as decimal text. Without byName the text is taken to be
                // in stored form already.
                stored.SetInt(definition->FindPopupItemIdByName(text));
            } else {
                stored = text;
            }
            break;
        default:
            stored = text;
            break;
    }
    // Called for an empty result too, so a date that could not be parsed replaces the earlier
    // value instead of leaving it.
    m_customValues.SetValue(field, stored.GetText());
    return 0;
}
