// Event fields by key, as lists, filters and sorting read them, and the
// field operations of one event: defaults, import from text, required
// fields, linked-event dates and canonical numbers. The detail and change
// texts are in event_texts.cpp, which shares the helpers of nb_event_fields
// (event_field_support.h).

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <vector>

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/events/event_field_support.h"
#include "model/events/hv_event.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/user.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace nb_event_fields {

const CEventDefinition* FindDefinition(const CWorkflow* workflow, int32_t definitionId) {
    return workflow ? workflow->FindEventDefinition(definitionId) : nullptr;
}

const CNBFieldDefinition* FindField(const CHVLookup* lookup, int32_t kind, int32_t definitionId,
                                    int32_t fieldNumber) {
    return lookup ? lookup->FindFieldDefinition(kind, definitionId, fieldNumber) : nullptr;
}

std::vector<const CNBFieldDefinition*> CustomFieldsByPosition(const CHVLookup* lookup, int32_t kind,
                                                              int32_t definitionId) {
    std::vector<const CNBFieldDefinition*> fields;
    const CNBFieldDefinitionList* all = lookup ? lookup->GetFieldDefinitions() : nullptr;
    if (!all) {
        return fields;
    }
    for (ArrayIndexT i = 1; i <= all->GetCount(); ++i) {
        const CNBFieldDefinition* field = all->GetDefinitionAt(i);
        // A field qualifies when it is not deleted, belongs to this record kind and event
        // definition, and has a number above kEventFieldFirstCustom; that number itself is left
        // out. Inactive fields stay in, so callers that care must test for them.
        if (field && !field->IsDeleted() && field->GetEntityType() == kind &&
            field->GetEntityRID() == definitionId && field->GetFieldID() > kEventFieldFirstCustom) {
            fields.push_back(field);
        }
    }
    // The sort is stable, so fields that share a position keep the order they have in the
    // definition list, and the result does not vary between calls.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const CNBFieldDefinition* a, const CNBFieldDefinition* b) {
                         return a->GetPosition() < b->GetPosition();
                     });
    return fields;
}

void GetUserName(const CHVLookup* lookup, int32_t userId, CNBString& text) {
    text.Empty();
    if (lookup) {
        CNBFieldValue value;
        value.m_nValue = userId;
        lookup->GetItemText(text, value, kItemKindUser, false);
    }
}

void GetPopupItemName(const CNBFieldDefinition& field, int32_t itemId, CNBString& text) {
    text.Empty();
    const CFieldItemNameList* items = field.GetItemList();
    const auto* item =
        items ? dynamic_cast<const CFieldItemName*>(items->FindItemByRecordID(itemId)) : nullptr;
    if (item) {
        text.AssignString(item->GetName());
    }
}

void FormatHours(double hours, bool emptyWhenZero, CNBString& text) {
    // Negative hours mean that none were entered; SetFieldFromText stores -1 for an empty text.
    if (hours < 0.0 || (emptyWhenZero && hours <= 0.0)) {
        text.Empty();
    } else {
        text.SetDouble(hours);
    }
}

}  // namespace nb_event_fields

using namespace nb_event_fields;

namespace {

const char* SkipBlanks(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return text;
}

// Too large and too small refer to the size without the sign: "-1e400" is too large and "1e-400"
// too small.
enum class DecimalParse { kNone, kNumber, kTooLarge, kTooSmall };

// The power of ten of the first significant digit of a decimal text whose
// value a double cannot hold: above 0 it is too large, otherwise too small.
int64_t DecimalMagnitude(const char* p) {
    // Digits before the point are counted from the first nonzero one, and zeros directly after the
    // point are subtracted while no such digit has been seen. "123.4" gives 3, "0.001" gives -2,
    // and "1e400" gives 1 + 400 = 401.
    int64_t magnitude = 0;
    bool significant = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        significant = significant || *p != '0';
        magnitude += significant ? 1 : 0;
    }
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            if (significant) {
                continue;
            }
            significant = *p != '0';
            magnitude -= significant ? 0 : 1;
        }
    }
    if (*p == 'e' || *p == 'E') {
        int64_t exponent = 0;
        // std::from_chars does not accept a leading plus, so the one in "1e+400" is stepped over;
        // a minus is left for it to read.
        std::from_chars(p + 1 + (p[1] == '+'), p + std::strlen(p), exponent);
        magnitude += exponent;
    }
    return magnitude;
}

// Reads a number from the start of the text and ignores what follows it, so "12.5 h" gives 12.5.
// The value is set for each answer except kNone, which leaves the caller's variable as it was.
// Beyond the range of a double it is DBL_MAX or 0 with the sign applied, so "-1e400" gives
// -DBL_MAX.
DecimalParse ParseDecimal(const char* text, double& value) {
    const char* p = SkipBlanks(text ? text : "");
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    // A digit, or a point followed by a digit, must come next. Without this check std::from_chars
    // would also take "inf" and "nan", and a second minus sign after the one already removed.
    if (!((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))) {
        return DecimalParse::kNone;
    }
    double magnitude = 0.0;
    const std::errc error = std::from_chars(p, p + std::strlen(p), magnitude).ec;
    DecimalParse answer = DecimalParse::kNumber;
    if (error == std::errc::result_out_of_range) {
        // The library reports overflow and underflow with the same error code, so the digits are
        // examined again to tell them apart.
        const bool tooLarge = DecimalMagnitude(p) > 0;
        answer = tooLarge ? DecimalParse::kTooLarge : DecimalParse::kTooSmall;
        magnitude = tooLarge ? DBL_MAX : 0.0;
    } else if (error != std::errc()) {
        return DecimalParse::kNone;
    }
    value = negative ? -magnitude : magnitude;
    return answer;
}

constexpr int32_t kValueKindState = NBKindCode("wste");
constexpr int32_t kValueKindVersion = NBKindCode("vrsn");
constexpr int32_t kValueKindNone = 20;
constexpr double kLargestHours = 2147483647.99;

const CUser* FindUser(const CHVLookup* lookup, int32_t userId) {
    const auto* project = dynamic_cast<const CNBLookup*>(lookup);
    // A null lookup, or one that is not a CNBLookup, yields null here, and CompareUsers passes
    // that null on to CompareByName in place of a user.
    return project ? dynamic_cast<const CUser*>(project->FindUser(userId)) : nullptr;
}

int32_t CompareUsers(const CHVLookup* lookup, int32_t a, int32_t b) {
    const int16_t order = lookup ? lookup->GetNameFormat() : 0;
    return CompareSign(CUser::CompareByName(FindUser(lookup, a), FindUser(lookup, b), order));
}

// A whole number from the start of a text, held to the int32 range.
int32_t LeadingLong(const char* text) {
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Capping at 2^32 on each digit keeps the next multiplication far from int64 overflow
        // however long the text is, and still leaves the result outside the int32 range.
        // "99999999999" stops at 4294967296 and is then clamped to 2147483647; with a minus sign
        // it becomes -2147483648. A text without leading digits gives 0.
        magnitude = std::min<int64_t>(magnitude * 10 + (*p - '0'), int64_t{1} << 32);
    }
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t TextToNumber(const char* text) {
    return CustomValueTextToInt32(text);
}

// The version pop-up item's text; empty for 0 or an unknown item.
void GetVersionText(const CHVLookup* lookup, int32_t itemId, CNBString& text) {
    text.Empty();
    if (lookup && itemId != 0) {
        CNBFieldValue value;
        value.m_nValue = itemId;
        // A failed lookup may have left something in the text, so it is emptied again to keep the
        // rule that an unknown item has no text.
        if (!lookup->GetItemText(text, value, kValueKindVersion, false)) {
            text.Empty();
        }
    }
}

void WriteDisplayText(CNBReqBuffer& buffer, const CNBString& text, int32_t displayWidth) {
    // The width includes the three dots: a text of 20 bytes at width 10 is written as length 10,
    // its first 7 bytes and "...". Widths of 3 or less do not shorten, as they would leave no room
    // for text before the dots.
    if (displayWidth > 3 && displayWidth < text.GetLength()) {
        buffer.WriteLong(displayWidth);
        buffer.AppendBytes(text.GetText(), displayWidth - 3);
        buffer.AppendBytes("...", 3);
        return;
    }
    buffer.WriteNBString(text);
}

}  // namespace

// ---------------------------------------------------------------- by key

bool CHVEventList::GetEventFieldValue(int32_t fieldKey, CNBFieldValue& value, int32_t& valueKind,
                                      const CHVLookup* lookup, const CWorkflow*) const {
    // The kind is set even when the event is missing, so a caller can still tell what sort of
    // column it has. A missing event is not a failure; false is returned for an unknown field
    // number and for a defined custom field that the event holds no value for.
    value.Clear();
    const CHVEvent* event = GetEventByFieldKey(fieldKey);
    const int32_t number = FieldKeyFieldId(fieldKey);
    if (number >= kEventFieldFirstCustom) {
        valueKind = kRecordListKindCustom;
        if (!event) {
            return true;
        }
        const CNBFieldDefinition* field =
            FindField(lookup, event->GetItemKind(), FieldKeyOwner(fieldKey), number);
        if (!field) {
            return true;
        }
        const CCustomValue* held = event->GetCustomFieldInt(lookup, number);
        if (!held) {
            return false;
        }
        // The key in the number marks that a custom value was really found. GetEventFieldCell and
        // WriteEventFieldValueToReqBuffer test for it, because the true answer also covers a
        // missing event and a missing field definition.
        value.m_nValue = fieldKey;
        value.m_strText.AssignString(held->GetValue());
        return true;
    }
    switch (number) {
        case kEventFieldBy:
            valueKind = kItemKindUser;
            if (event) {
                value.m_nValue = event->GetUserID();
            }
            return true;
        case kEventFieldDate:
            valueKind = kRecordListKindDate;
            if (event) {
                value.m_date = event->GetDate();
            }
            return true;
        case kEventFieldNotes:
        case kEventFieldReleaseVersion:
            valueKind = 13;
            if (event) {
                value.m_strText.AssignString(
                    number == kEventFieldNotes ? event->GetNotes() : event->GetReleaseVersion());
            }
            return true;
        case kEventFieldHours:
            valueKind = kRecordListKindDouble;
            if (event) {
                // This is the total from GetTotalTimeSpent, which is also what sorting and the
                // wire output use, whereas SetFieldFromText sets m_dTimeSpent.
                value.m_dValue = event->GetTotalTimeSpent();
            }
            return true;
        case kEventFieldResultingState:
            valueKind = kValueKindState;
            if (event) {
                value.m_nValue = event->GetResultingState();
            }
            return true;
        case kEventFieldAssignTo:
            valueKind = kRecordListKindIdArray;
            if (event) {
                // The value gets its own list of user ids, filled from the event, so changing that
                // list does not change the event's assigned users.
                auto users = std::make_unique<CNBIdListValue>();
                users->m_ids.AppendAll(event->GetAssignedUsers());
                value.m_pObject = std::move(users);
            }
            return true;
        default:
            valueKind = kValueKindNone;
            return false;
    }
}

bool CHVEventList::GetEventFieldCell(int32_t fieldKey, CNBRecordListCell& cell, int32_t& valueKind,
                                     const CHVLookup* lookup, const CWorkflow* workflow) const {
    CNBFieldValue value;
    const bool answer = GetEventFieldValue(fieldKey, value, valueKind, lookup, workflow);
    // The event is fetched again because the cleared value alone cannot show whether it was
    // missing or simply holds zero or an empty text. For dates, texts, hours and user lists a
    // missing event leaves the cell as it was reset just below.
    const CHVEvent* event = GetEventByFieldKey(fieldKey);
    cell = CNBRecordListCell();
    switch (valueKind) {
        case kRecordListKindCustom:
            if (event && value.m_nValue == fieldKey) {
                auto column = std::make_unique<CNBCustomFieldColumn>();
                column->SetRecordType(event->GetItemKind());
                column->SetFieldKey(fieldKey);
                column->SetValueText(value.m_strText.GetText());
                cell = CNBRecordListCell::Own(std::move(column));
            }
            break;
        case kRecordListKindDate:
            if (event) {
                cell = CNBRecordListCell::FromDate(event->GetDate());
            }
            break;
        case 13:
            if (event) {
                cell = CNBRecordListCell::Own(std::make_unique<CNBString>(value.m_strText));
            }
            break;
        case kRecordListKindDouble:
            if (event) {
                cell = CNBRecordListCell::FromDouble(value.m_dValue);
            }
            break;
        case kRecordListKindIdArray:
            if (event) {
                auto users = std::make_unique<CAdvDynamicArray>(4);
                users->AppendAll(event->GetAssignedUsers());
                cell = CNBRecordListCell::Own(std::move(users));
            }
            break;
        case kValueKindNone:
            break;
        default:
            // Users and states arrive here. Their cell is made even without an event and then
            // carries the number of the cleared value.
            cell = CNBRecordListCell::FromValue(value.m_nValue);
            break;
    }
    return answer;
}

bool CHVEventList::WriteEventFieldValueToReqBuffer(int32_t fieldKey, CNBReqBuffer& buffer,
                                                   int32_t& valueKind, const CHVLookup* lookup,
                                                   int32_t displayWidth,
                                                   const CWorkflow* workflow) const {
    CNBFieldValue value;
    const bool known = GetEventFieldValue(fieldKey, value, valueKind, lookup, workflow);
    const CHVEvent* event = GetEventByFieldKey(fieldKey);
    switch (valueKind) {
        case kItemKindUser:
        case kValueKindState:
            // Users and states are written as a bare number without a presence byte, so a reader
            // has to know the value kind before it can read the rest.
            buffer.WriteLong(value.m_nValue);
            return true;
        case kRecordListKindDate:
        case kRecordListKindDouble:
        case kRecordListKindIdArray:
            // From here on one byte tells whether a value follows. After a 0 nothing more is
            // written for this field.
            buffer.WriteByte(event ? 1 : 0);
            if (!event) {
                return true;
            }
            if (valueKind == kRecordListKindDate) {
                event->GetDate().WriteToReqBuffer(buffer);
            } else if (valueKind == kRecordListKindDouble) {
                buffer.WriteDouble(event->GetTotalTimeSpent());
            } else {
                event->GetAssignedUsers().WriteToReqBuffer(buffer);
            }
            return true;
        case 13:
            buffer.WriteByte(event ? 1 : 0);
            if (event) {
                // The display width applies to notes and release versions; the text of a custom
                // value is written in full below.
                WriteDisplayText(buffer, value.m_strText, displayWidth);
            }
            return true;
        case kRecordListKindCustom:
            if (!event || value.m_nValue != fieldKey) {
                buffer.WriteByte(0);
                return true;
            }
            buffer.WriteByte(1);
            buffer.WriteLong(event->GetItemKind());
            buffer.WriteLong(fieldKey);
            buffer.WriteNBString(value.m_strText);
            return true;
        default:
            // An unknown field still takes up its one byte, so the output keeps a place for it,
            // and the answer passes on what GetEventFieldValue said.
            buffer.WriteByte(0);
            return known;
    }
}

int32_t CHVEventList::CompareEventFieldValues(int32_t fieldKey, const CHVEventList& other,
                                              const CHVLookup* lookup,
                                              const CWorkflow* workflow) const {
    const CEventDefinition* definition = FindDefinition(workflow, FieldKeyOwner(fieldKey));
    // Without a definition the two sides count as equal. The check also covers a null workflow,
    // for which FindDefinition returns null, so the state lookups below can use the pointer
    // without testing it again.
    if (!definition) {
        return 0;
    }
    const CHVEvent* a = GetEventByFieldKey(fieldKey);
    const CHVEvent* b = other.GetEventByFieldKey(fieldKey);
    switch (FieldKeyFieldId(fieldKey)) {
        case kEventFieldBy:
            // A missing event is compared as user 0.
            return CompareUsers(lookup, a ? a->GetUserID() : 0, b ? b->GetUserID() : 0);
        case kEventFieldDate: {
            // A date that was not set stands in for a missing event, so both sides can go through
            // the same comparison.
            const CHVDate none;
            return CompareSign((a ? a->GetDate() : none).Compare(b ? b->GetDate() : none, false));
        }
        case kEventFieldNotes: {
            const CNBString none;
            return CompareSign(
                CompareStringsNoCase(a ? &a->GetNotes() : &none, b ? &b->GetNotes() : &none));
        }
        case kEventFieldHours: {
            if (!definition->IsTimeTracking()) {
                return 0;
            }
            // A missing event takes -1 and so sorts before one with 0 hours. Definitions without
            // time tracking were already treated as equal.
            const double x = a ? a->GetTotalTimeSpent() : -1.0;
            const double y = b ? b->GetTotalTimeSpent() : -1.0;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case kEventFieldResultingState: {
            const CStateDefinition* x =
                a ? workflow->FindStateDefinition(a->GetResultingState()) : nullptr;
            const CStateDefinition* y =
                b ? workflow->FindStateDefinition(b->GetResultingState()) : nullptr;
            // Two unknown states are equal, since both pointers are null. If just one is known, it
            // sorts after the unknown one; a missing event counts as unknown.
            if (!x || !y) {
                return x == y ? 0 : (x ? 1 : -1);
            }
            // The orders are compared as unsigned numbers, so a negative one sorts after those
            // from 0 up: -1 becomes 4294967295.
            const uint32_t ox = static_cast<uint32_t>(x->GetOrder());
            const uint32_t oy = static_cast<uint32_t>(y->GetOrder());
            return ox < oy ? -1 : (ox > oy ? 1 : 0);
        }
        case kEventFieldAssignTo: {
            if (definition->GetAssignmentEffect() != kAssignEffectAssigns) {
                return 0;
            }
            // At least one event is missing: two missing ones are equal, otherwise the missing one
            // comes first.
            if (!a || !b) {
                return a == b ? 0 : (a ? 1 : -1);
            }
            const CAdvDynamicArray& x = a->GetAssignedUsers();
            const CAdvDynamicArray& y = b->GetAssignedUsers();
            // The lists are compared user by user and the first difference decides. If one list is
            // the beginning of the other, the shorter comes first: {4, 7} sorts before {4, 7, 9}.
            const ArrayIndexT shorter = std::min(x.GetCount(), y.GetCount());
            for (ArrayIndexT i = 1; i <= shorter; ++i) {
                if (int32_t r = CompareUsers(lookup, x.GetValue(i), y.GetValue(i))) {
                    return r;
                }
            }
            return x.GetCount() < y.GetCount() ? -1 : (x.GetCount() > y.GetCount() ? 1 : 0);
        }
        case kEventFieldReleaseVersion: {
            if (!definition->IsIncludeInReleaseNotes()) {
                return 0;
            }
            const CNBString none;
            const CNBString& x = a ? a->GetReleaseVersion() : none;
            const CNBString& y = b ? b->GetReleaseVersion() : none;
            const auto* project = dynamic_cast<const CNBLookup*>(lookup);
            // The natural order needs a CNBLookup that asks for it. With another lookup or none,
            // versions are compared as plain text without regard to case.
            if (project && project->UsesNaturalVersionOrder()) {
                return CompareSign(CompareNatural(x.GetText(), y.GetText()));
            }
            return CompareSign(CompareStringsNoCase(&x, &y));
        }
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- one event

bool CHVEvent::ApplyFieldDefaults(const CHVLookup* lookup, int32_t currentUserId,
                                  const CEventDefinition* definition) {
    // The clock is read here and handed on, so the overload below depends on its arguments alone
    // and can be run with fixed times.
    CHVDateTime now;
    now.SetNow();
    CHVDate today;
    today.SetToday();
    return ApplyFieldDefaults(lookup, currentUserId, definition, now, today);
}

bool CHVEvent::ApplyFieldDefaults(const CHVLookup* lookup, int32_t currentUserId,
                                  const CEventDefinition* definition, const CHVDateTime& now,
                                  const CHVDate& today) {
    if (definition) {
        // This must come before the loop, which picks fields by m_nEventDefinition. Without a
        // definition the event keeps its present one and its fields are used.
        m_nEventDefinition = definition->GetDefinitionID();
        m_nAssignmentEffect = definition->GetAssignmentEffect();
    }
    const CNBFieldDefinitionList* all = lookup ? lookup->GetFieldDefinitions() : nullptr;
    if (!all) {
        return true;
    }
    const int32_t kind = GetItemKind();
    for (ArrayIndexT i = 1; i <= all->GetCount(); ++i) {
        const CNBFieldDefinition* field = all->GetDefinitionAt(i);
        // Fields that do not allow a default are passed over, which leaves whatever the event
        // already holds in them.
        if (!field || field->IsDeleted() || field->GetEntityType() != kind ||
            field->GetEntityRID() != m_nEventDefinition || !field->GetAllowDeflt()) {
            continue;
        }
        const int32_t deflt = field->GetDefaultVal();
        const int32_t number = field->GetFieldID();
        CNBString text;
        switch (number) {
            case kEventFieldBy:
                // A default other than the current user clears the field to -1, which
                // ListMissingRequiredFields counts as not filled in.
                m_nUser = deflt == kFieldDefaultCurrentUser ? currentUserId : -1;
                continue;
            case kEventFieldDate:
                if (deflt == 1) {
                    m_date.AssignDateOf(today);
                } else {
                    m_date.Clear();
                }
                continue;
            case kEventFieldAssignTo:
                if (deflt == kFieldDefaultCurrentUser) {
                    // The current user is added to those already assigned, while a different
                    // default empties the list.
                    AddAssignedUser(currentUserId);
                } else {
                    m_assignedUsers.RemoveAllItems();
                }
                continue;
            case kEventFieldResultingState:
                if (definition) {
                    const CResultingStatesList& states = definition->GetResultingStates();
                    // A single possible state is taken whatever the default says. With several, a
                    // positive default is used and anything else marks the state as not chosen, so
                    // that the user is asked for it. With none, the state stays as it is.
                    if (states.GetCount() == 1) {
                        m_nResultingState = states.GetValue(1);
                    } else if (states.GetCount() > 1) {
                        m_nResultingState = deflt > 0 ? deflt : kEventStateNotChosen;
                    }
                }
                continue;
            case kEventFieldReleaseVersion:
                GetVersionText(lookup, deflt, m_strReleaseVersion);
                continue;
            default:
                break;
        }
        // Built-in fields without a case above, such as notes and hours, come this far and get no
        // default.
        if (number <= kEventFieldFirstCustom) {
            continue;
        }
        const int32_t valueId = field->GetRecordID();
        switch (field->GetFieldType()) {
            case kFieldControlEdit:
                if (field->GetFieldOpts() != kFieldValueInteger &&
                    field->GetFieldOpts() != kFieldValueDecimal) {
                    // Skipping here leaves the held value alone, unlike a break, which goes on to
                    // SetValue even when the text is still empty. Edit fields that are neither
                    // integer nor decimal are therefore not touched.
                    continue;
                }
                if (deflt != kFieldDefaultNoDefault) {
                    text.Format(16, "%d", deflt);
                }
                break;
            case kFieldControlPopup:
                // "None" (-1) and "no default" (-4) name no item: a value
                // holding them would satisfy a required pop-up.
                if (deflt > 0) {
                    text.SetInt(deflt);
                }
                break;
            case kFieldControlVersionPopup:
                GetVersionText(lookup, deflt, text);
                break;
            case kFieldControlCheckBox:
                text.Assign(deflt != 0 ? "Y" : "N");
                break;
            case kFieldControlDate:
                // Default 1 stands for the current day, or the current moment for a date-time
                // field. With a different default the text stays empty and is stored that way.
                if (deflt == 1) {
                    if (field->GetFieldOpts() == kFieldValueDateTime) {
                        now.GetStorageText(text);
                    } else {
                        today.GetStorageText(text);
                    }
                }
                break;
            default:
                continue;
        }
        m_customValues.SetValue(valueId, text.GetText());
    }
    return true;
}

int32_t CHVEvent::SetFieldFromText(int32_t fieldKey, const char* text, const CHVLookup* lookup) {
    if (!text) {
        text = "";
    }
    // The answer is 3 for an empty text, 4 for hours above the limit and 0 otherwise. It does not
    // tell whether something was stored: a key of another event definition or an unknown field
    // changes nothing and still gives 3 or 0.
    int32_t answer = *text == '\0' ? 3 : 0;
    if (FieldKeyOwner(fieldKey) != m_nEventDefinition) {
        return answer;
    }
    const int32_t number = FieldKeyFieldId(fieldKey);
    switch (number) {
        case kEventFieldBy:
            m_nUser = TextToNumber(text);
            return answer;
        case kEventFieldDate: {
            // Parsing goes into a fresh date that then replaces the event's own, so the old date
            // does not survive a text that cannot be read.
            CHVDate date;
            date.ParseText(text);
            m_date = date;
            return answer;
        }
        case kEventFieldNotes:
            m_strNotes.Assign(text);
            return answer;
        case kEventFieldHours: {
            double hours = 0.0;
            // An empty text means no hours entered, stored as -1, and negative input is brought to
            // the same mark. A text that is not a number gives 0. Hours above the limit are stored
            // as parsed and reported with 4: "1e400" stores DBL_MAX and answers 4.
            if (*text == '\0') {
                hours = -1.0;
            } else if (ParseDecimal(text, hours) != DecimalParse::kNone) {
                if (hours > kLargestHours) {
                    answer = 4;
                }
                if (hours < 0.0) {
                    hours = -1.0;
                }
            } else {
                hours = 0.0;
            }
            m_dTimeSpent = hours;
            return answer;
        }
        case kEventFieldResultingState:
            m_nResultingState = TextToNumber(text);
            return answer;
        case kEventFieldAssignTo:
            // The number 0 names no user and is ignored. Otherwise the user is added to those
            // already assigned, so several texts can build up the list one by one.
            if (int32_t user = TextToNumber(text)) {
                AddAssignedUser(user);
            }
            return answer;
        case kEventFieldReleaseVersion:
            m_strReleaseVersion.Assign(text);
            return answer;
        default:
            break;
    }
    if (number < kEventFieldFirstCustom) {
        return answer;
    }
    const CNBFieldDefinition* field = FindField(lookup, GetItemKind(), m_nEventDefinition, number);
    if (!field) {
        return answer;
    }
    CNBString stored;
    switch (field->GetFieldType()) {
        case kFieldControlCheckBox:
            stored.Assign(std::strcmp(text, "N") == 0 ? "N" : "Y");
            break;
        case kFieldControlDate:
            if (field->GetFieldOpts() == kFieldValueDateTime) {
                // Entered in the user's time; stored as the are.
                CHVDateTime parsed;
                if (parsed.ParseLocaleText(text)) {
                    CHVDateTime converted;
                    // The lookup cannot be null at this point, because FindField would have found
                    // no field without one.
                    lookup->ConvertEnteredTime(parsed, converted);
                    if (!converted.IsSet() || !converted.GetStorageText(stored)) {
                        stored.Empty();
                    }
                }
            } else {
                CHVDate parsed;
                // A text that cannot be read as a date leaves an empty value behind, not the raw
                // text.
                if (!parsed.ParseText(text) || !parsed.GetStorageText(stored)) {
                    stored.Empty();
                }
            }
            break;
        default:
            stored.Assign(text);
            break;
    }
    // Values are kept under the record id of the field definition, not under the field number in
    // the key.
    m_customValues.SetValue(field->GetRecordID(), stored.GetText());
    return answer;
}

bool CHVEvent::ListMissingRequiredFields(const CHVLookup* lookup, CAdvDynamicArray& keys) const {
    const int32_t kind = GetItemKind();
    bool complete = true;
    auto missing = [&](int32_t number) {
        // The key goes through an unsigned type first, so that one with its top bit set is not
        // sign-extended when ListValue is wider than 32 bits.
        keys.AppendItem(static_cast<ListValue>(
            static_cast<uint32_t>(MakeFieldKey(m_nEventDefinition, number))));
        complete = false;
    };
    const auto* project = dynamic_cast<const CNBLookup*>(lookup);
    const CEventDefinition* definition =
        FindDefinition(project ? project->GetWorkflow() : nullptr, m_nEventDefinition);
    // Missing keys are reported in this order, followed by the custom fields by position.
    static constexpr int32_t kOrder[] = {
        kEventFieldBy,    kEventFieldDate,           kEventFieldAssignTo,
        kEventFieldHours, kEventFieldReleaseVersion, kEventFieldResultingState,
        kEventFieldNotes};
    for (int32_t number : kOrder) {
        const CNBFieldDefinition* field = FindField(lookup, kind, m_nEventDefinition, number);
        // A field without a definition is not checked at all, not even the date, which is
        // otherwise demanded whether or not it is marked as required.
        if (!field) {
            continue;
        }
        const bool required = field->IsRequired();
        bool absent = false;
        switch (number) {
            case kEventFieldBy:
                absent = required && (m_nUser == 0 || m_nUser == -1);
                break;
            case kEventFieldDate:
                absent = !m_date.IsSet();
                break;
            case kEventFieldAssignTo:
                absent = required && m_assignedUsers.GetCount() == 0;
                break;
            case kEventFieldHours:
                // Zero hours count as entered; a negative number is the mark for none.
                absent = required && m_dTimeSpent < 0.0;
                break;
            case kEventFieldReleaseVersion:
                absent = required && m_strReleaseVersion.IsEmpty();
                break;
            case kEventFieldResultingState:
                // With more than one possible state a choice is needed even if the field is not
                // marked as required. With two states and nothing chosen the field is reported.
                // Without a workflow definition this check is left out, because the possible
                // states are unknown.
                absent = definition &&
                         (required || definition->GetResultingStates().GetCount() > 1) &&
                         (m_nResultingState == kEventStateNotChosen || m_nResultingState == -1);
                break;
            case kEventFieldNotes:
                absent = required && m_strNotes.IsEmpty();
                break;
        }
        if (absent) {
            missing(number);
        }
    }
    for (const CNBFieldDefinition* field :
         CustomFieldsByPosition(lookup, kind, m_nEventDefinition)) {
        if (!field->IsActive() || !field->IsRequired()) {
            continue;
        }
        const CCustomValue* value = m_customValues.FindValue(field->GetRecordID());
        bool absent = !value || value->GetValue().IsEmpty();
        if (!absent && field->GetFieldType() == kFieldControlPopup) {
            // A pop-up value names an item by its id, and 0 names none, so a stored "0" counts as
            // missing although its text is not empty.
            absent = value->GetIntValue() == 0;
        }
        if (absent) {
            missing(field->GetFieldID());
        }
    }
    return complete;
}

bool CHVEvent::ValidateDates(const CHVEventList& events, CNBString& message) const {
    // The flags are gathered over the whole list, so each warning appears at most once however
    // many events conflict. Events without a date on either side are not compared.
    bool parentLater = false;
    bool childEarlier = false;
    const int32_t key = GetLinkKey();
    for (ArrayIndexT i = 1; i <= events.GetCount(); ++i) {
        const CHVEvent* other = events.GetEventAt(i);
        if (!other || other == this || !other->GetDate().IsSet() || !m_date.IsSet()) {
            continue;
        }
        // A parent of -1 means the event has none. If the parent is dated the 5th and this event
        // the 3rd, the first warning applies; seen from the parent, the same pair gives the second
        // one.
        if (m_nMultiUserParent != -1 && other->GetLinkKey() == m_nMultiUserParent &&
            other->GetDate().IsLaterDay(m_date)) {
            parentLater = true;
        }
        if (key != -1 && other->GetMultiUserParent() == key &&
            other->GetDate().IsEarlierDay(m_date)) {
            childEarlier = true;
        }
    }
    if (parentLater) {
        message.Append("The date of this event occurs prior to the date of its parent event.\r\n");
    }
    if (childEarlier) {
        message.Append(
            "The date of this event occurs after the date of one or more child events.\r\n");
    }
    // The dates do not block anything: the answer is true in each case, and a caller learns of a
    // conflict from the text appended to the message.
    return true;
}

bool CHVEvent::CheckNumericCustomValues(const CHVLookup* lookup) {
    // False tells the caller that an integer was rewritten or that a decimal was too large.
    // Tidying the form of a decimal that fits still answers true.
    bool unchanged = true;
    for (const CNBFieldDefinition* field :
         CustomFieldsByPosition(lookup, GetItemKind(), m_nEventDefinition)) {
        CCustomValue* value = m_customValues.FindValue(field->GetRecordID());
        // Empty values are left empty, since turning them into a number would make an unfilled
        // field look filled in.
        if (!value || value->GetValue().IsEmpty() || field->GetFieldType() != kFieldControlEdit) {
            continue;
        }
        const char* stored = value->GetValue().GetText();
        CNBString canonical;
        if (field->GetFieldOpts() == kFieldValueInteger) {
            // The value is cut down to its leading whole number, so "12abc" becomes "12" and a
            // text without digits becomes "0". Even a pure change of form, such as "007" to "7",
            // counts as a change here.
            canonical.Format(16, "%d", LeadingLong(stored));
            if (!(canonical == value->GetValue())) {
                value->SetValue(canonical.GetText());
                unchanged = false;
            }
        } else if (field->GetFieldOpts() == kFieldValueDecimal) {
            double number = 0.0;
            const DecimalParse parsed = ParseDecimal(stored, number);
            // Texts that are not numbers, or whose size is below what a double can hold, stay
            // exactly as entered and do not affect the answer.
            if (parsed == DecimalParse::kNone || parsed == DecimalParse::kTooSmall) {
                continue;
            }
            canonical.SetDouble(number);
            // The number is DBL_MAX here, or its negative, so the rewrite below changes the value
            // itself and not just its form, and the caller must be told. DBL_MIN in the next test
            // is the smallest positive normal double, not the most negative one, so ordinary
            // positive numbers skip the read-back.
            if (parsed == DecimalParse::kTooLarge) {
                unchanged = false;
            } else if (number < DBL_MIN) {
                // Zero and negative values: only a rewrite that reads back
                // as the same number is taken ("%lf" would turn -1e-7 into -0).
                double back = 0.0;
                if (ParseDecimal(canonical.GetText(), back) != DecimalParse::kNumber ||
                    back != number) {
                    continue;
                }
            }
            if (!(canonical == value->GetValue())) {
                value->SetValue(canonical.GetText());
            }
        }
    }
    return unchanged;
}
