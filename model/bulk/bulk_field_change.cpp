/*
 * Turns the code/text pairs of update requests into one pending bulk change, carries that change
 * through a request buffer, and answers which issues and fields applying it may touch.
 * SetFieldFromImportCode first splits codes by the table: a table code goes to SetGroupField and,
 * when refused there, to SetSelectionOrEventField, while a code outside the table goes to
 * SetEventCustomField. The result depends on the order of calls, because 'DFTA' and 'CUST' shift a
 * selected/previous pair and later codes write to the previous one. Event changes are created on
 * first use, but custom field changes must have been added beforehand. Indexes into the lists and
 * arrays start at 1.
 */
#include "model/bulk/bulk_field_change.h"

#include <iterator>

#include "common/archive.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/fields/hv_lookup.h"
#include "model/items/security.h"

namespace {

// Codes whose low 16 bits read below this name no custom field.
constexpr int32_t kFirstCustomFieldCode = 300;

int32_t TextNumber(const CNBString& text) {
    return text.ToInt();
}

// ParseText's answer is not passed on, so a caller that must tell a real date from unreadable text
// checks IsSet on the result, as StoredFieldText does.
CHVDate TextDate(const CNBString& text) {
    CHVDate date;
    date.ParseText(text.GetText());
    return date;
}

// A date and time as the user enters it, in the user's locale, as stored
// (GMT): typed text is the user's time, so it goes the way event entry does;
// unset when the text does not parse.
CHVDateTime EnteredDateTime(const CNBString& text, const CHVLookup* lookup) {
    CHVDateTime parsed;
    if (!parsed.ParseLocaleText(text.GetText())) {
        return CHVDateTime();
    }
    // Without a lookup there is no time zone to convert with, so the time is kept as typed.
    if (!lookup) {
        return parsed;
    }
    CHVDateTime converted;
    lookup->ConvertEnteredTime(parsed, converted);
    return converted;
}

// The custom value an event field keeps for the text: check boxes "Y"/"N",
// dates in their storage form (empty when the text does not parse).
CNBString StoredFieldText(const CNBFieldDefinition& field, const CNBString& text,
                          const CHVLookup* lookup) {
    CNBString stored;
    switch (field.GetFieldType()) {
        case kFieldControlCheckBox:
            // Anything but "N" counts as checked, including an empty text, which
            // SetEventCustomField does pass in.
            stored.Assign(text == "N" ? "N" : "Y");
            break;
        case kFieldControlDate:
            if (field.GetFieldOpts() == kFieldValueDateTime) {
                CHVDateTime value = EnteredDateTime(text, lookup);
                // GetStorageText may fail after IsSet has succeeded, so both are tested and the
                // text is emptied explicitly rather than left as the failed call had it.
                if (!value.IsSet() || !value.GetStorageText(stored)) {
                    stored.Empty();
                }
            } else {
                CHVDate value = TextDate(text);
                if (!value.IsSet() || !value.GetStorageText(stored)) {
                    stored.Empty();
                }
            }
            break;
        default:
            stored = text;
            break;
    }
    return stored;
}

// The user ids of an 'ASST' text, at most kBulkMaxAssignedUsers of them.
void ParseAssignedUsers(const CNBString& text, CAdvDynamicArray& users) {
    CAdvDynamicArray parsed(4);
    parsed.ParseCommaList(text.GetText());
    // Surplus ids are cut off the end without an error: of a list of 400 ids the first 363 are
    // taken. The ids are appended to users, so the caller empties that array first if the text is
    // to replace it.
    const ArrayIndexT count = parsed.GetCount() < static_cast<uint32_t>(kBulkMaxAssignedUsers)
                                  ? parsed.GetCount()
                                  : static_cast<ArrayIndexT>(kBulkMaxAssignedUsers);
    for (ArrayIndexT i = 1; i <= count; ++i) {
        users.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(parsed.GetValue(i))));
    }
}

// The three texts and the append flag of a multi-record change.
bool SetMultiText(CMultiBulkChange& change, int32_t code, const CNBString& text, int32_t add,
                  int32_t find, int32_t replacement, int32_t append) {
    if (code == add) {
        change.SetTextToAdd(text);
    } else if (code == find) {
        change.SetTextToFind(text);
    } else if (code == replacement) {
        change.SetReplacementText(text);
    } else if (code == append) {
        // Append is a choice of two numbers, not a boolean text: "2" turns it on, while "1" or
        // another number turns it off.
        change.SetAppend(TextNumber(text) == 2);
    } else {
        return false;
    }
    return true;
}

// The codes of update requests; any other code names a custom event field.
constexpr int32_t kTableCodes[] = {
    NBKindCode("SUMT"), NBKindCode("SUMS"), NBKindCode("SUMR"), NBKindCode("SUMA"),
    NBKindCode("TYPE"), NBKindCode("PRDT"), NBKindCode("ENTR"), NBKindCode("DISP"),
    NBKindCode("PRIO"), NBKindCode("COMP"), NBKindCode("SEVE"), NBKindCode("DATE"),
    NBKindCode("APLY"), NBKindCode("DESC"), NBKindCode("DESS"), NBKindCode("DESR"),
    NBKindCode("DAPP"), NBKindCode("FDBY"), NBKindCode("FDAT"), NBKindCode("FVER"),
    NBKindCode("APLS"), NBKindCode("STEP"), NBKindCode("STES"), NBKindCode("STER"),
    NBKindCode("STPA"), NBKindCode("REPR"), NBKindCode("APLG"), NBKindCode("HWSW"),
    NBKindCode("HWSS"), NBKindCode("HWSR"), NBKindCode("OTHA"), NBKindCode("CNFG"),
    NBKindCode("DFTA"), NBKindCode("APLA"), NBKindCode("NOTE"), NBKindCode("NOTS"),
    NBKindCode("NOTR"), NBKindCode("NOTA"), NBKindCode("EVBY"), NBKindCode("EDTE"),
    NBKindCode("TIME"), NBKindCode("RSLT"), NBKindCode("RNOT"), NBKindCode("ASSR"),
    NBKindCode("ASST"), NBKindCode("CUST"), NBKindCode("CUSV"),
};
// Makes a change of the table's length a deliberate step. A new code also needs a branch in
// SetGroupField or SetSelectionOrEventField, since a listed code without one is ignored and still
// answered with kBulkImportDone. A code left out of the table is not reported as unknown either:
// the low half of 'EVBY' is 'BY', 0x4259 or 16985, which is above 300, so it would be taken for a
// custom field.
static_assert(std::size(kTableCodes) == 47);

bool IsTableCode(int32_t code) {
    for (int32_t tableCode : kTableCodes) {
        if (tableCode == code) {
            return true;
        }
    }
    return false;
}

// A code that reaches a missing group recreates it.
template <class T>
T& EnsureGroup(std::unique_ptr<T>& change) {
    if (!change) {
        change = std::make_unique<T>();
    }
    return *change;
}

}  // namespace

// ---------------------------------------------------------------- event changes

CDefectEventBulkChange* CBulkEventChangesList::FindEventChange(int32_t eventDefinitionId) const {
    // Empty slots are skipped, and with two changes for one definition the first in the list wins.
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CDefectEventBulkChange* change = GetAt(i);
        if (change && change->GetEventDefinitionId() == eventDefinitionId) {
            return change;
        }
    }
    return nullptr;
}

CDefectEventBulkChange* CBulkEventChangesList::FindOrAddEventChange(int32_t eventDefinitionId) {
    if (CDefectEventBulkChange* change = FindEventChange(eventDefinitionId)) {
        return change;
    }
    auto change = std::make_unique<CDefectEventBulkChange>(eventDefinitionId);
    // The raw pointer is taken before the move, because change is empty afterwards. The list owns
    // the object, so the pointer is good for as long as the entry stays there. Callers must be
    // ready for null, the answer when Append refuses.
    CDefectEventBulkChange* added = change.get();
    return Append(std::move(change)) ? added : nullptr;
}

// The key is compared with the event definition ids of the listed changes and not with that of the
// new change, so the caller decides what is replaced. Replacing keeps the position in the list.
bool CBulkEventChangesList::AddOrReplaceEventChange(
    int32_t key, std::unique_ptr<CDefectEventBulkChange> change) {
    if (!change) {
        return false;
    }
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CDefectEventBulkChange* listed = GetAt(i);
        if (listed && listed->GetEventDefinitionId() == key) {
            ReplaceAt(i, std::move(change));
            return true;
        }
    }
    return Append(std::move(change));
}

bool CBulkEventChangesList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // The count covers changes marked deleted as well, and they are written too, so count and
    // entries agree. On false, the count and the entries already written have gone into the buffer
    // and nothing here takes them back.
    buffer.WriteLong(GetEntryCount());
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        const CDefectEventBulkChange* change = GetAt(i);
        if (!change || !change->WriteMembersToReqBuffer(buffer)) {
            return false;
        }
    }
    return true;
}

bool CBulkEventChangesList::WriteToReqBuffer(const CBulkEventChangesList* list,
                                             CNBReqBuffer& buffer) {
    if (!list) {
        // -1 keeps a missing list distinct from an empty one, which is written as 0.
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CBulkEventChangesList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (!buffer.CanHold(1, 4)) {
        return false;
    }
    const int32_t count = buffer.ReadLong();
    // The count comes from the message, so it is checked against the bytes the message can hold
    // before the loop creates objects. A count of 1000, for example, needs at least 68000 bytes.
    // If the wire form of an event change gets shorter, kMinChangeWireBytes must follow, or valid
    // lists are refused.
    if (count < 0 || !buffer.CanHold(count, kMinChangeWireBytes)) {
        return false;
    }
    // Read whole before any is added, so a refused list adds nothing.
    NBOwningList<CDefectEventBulkChange> received;
    for (int32_t i = 0; i < count; ++i) {
        auto change = std::make_unique<CDefectEventBulkChange>();
        if (!change->ReadMembersFromReqBuffer(buffer)) {
            return false;
        }
        received.Append(std::move(change));
    }
    while (received.GetEntryCount() > 0) {
        // Taking from the front keeps the order of the message and shortens the list until the
        // loop ends.
        std::unique_ptr<CDefectEventBulkChange> change = received.TakeAt(1);
        // The key is read in its own statement because the next call moves change away, and C++
        // does not fix the order in which arguments are evaluated.
        const int32_t key = change->GetRecordID();
        AddOrReplaceEventChange(key, std::move(change));
    }
    return true;
}

// Call this once the list is complete: the first call on a non-empty list stores its answer, and
// changes added later are neither computed nor counted. An empty list returns before anything is
// stored, so asking too early does no harm there.
bool CBulkEventChangesList::ComputeEventChanges() {
    if (IsEmpty()) {
        return false;
    }
    if (m_bComputed) {
        return m_bHasChanges;
    }
    bool any = false;
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CDefectEventBulkChange* change = GetAt(i);
        if (!change || change->IsDeleted()) {
            continue;
        }
        if (change->ComputeChangedFields()) {
            any = true;
        } else {
            // Marking instead of removing keeps the indexes of the running loop valid and leaves
            // the entry in the list.
            change->SetDeleted(true);
        }
    }
    m_bComputed = true;
    m_bHasChanges = any;
    return any;
}

bool CBulkEventChangesSlot::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return CBulkEventChangesList::WriteToReqBuffer(list, buffer);
}

// ReadFromReqBuffer refuses the count -1, so the form that stands for a missing list is handled by
// the helper instead of by calling that method directly.
bool CBulkEventChangesSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadListOrAbsent(*list, buffer);
}

// ---------------------------------------------------------------- the change

CBulkFieldChange::CBulkFieldChange()
    : m_pGeneralChange(std::make_unique<CGeneralBulkChange>()),
      m_pReportedByChange(std::make_unique<CReportedByBulkChange>()),
      m_pStepsChange(std::make_unique<CStepsToReproduceBulkChange>()),
      m_pTestConfigChange(std::make_unique<CComputerConfigBulkChange>()) {}

CBulkFieldChange::~CBulkFieldChange() = default;

bool CBulkFieldChange::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

// The previous event is not among the members transferred, so in a newly created change it is
// still -1 after reading, and event codes have no effect until the next 'DFTA'.
bool CBulkFieldChange::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadMembers(*this, buffer);
}

void CBulkFieldChange::ClearFieldGroup(int32_t group) {
    CMultiBulkChange* change = nullptr;
    switch (group) {
        case kBulkGroupReportedBy:
            change = m_pReportedByChange.get();
            break;
        case kBulkGroupSteps:
            change = m_pStepsChange.get();
            break;
        case kBulkGroupTestConfig:
            change = m_pTestConfigChange.get();
            break;
        case kBulkGroupEvent:
            // This uses the selected event, while the event codes write to the previous one. The
            // two meet when the clearing comes before the next selection: with 5 selected,
            // clearing the group resets 5, then 'DFTA' "7" makes 5 the previous event and 'APLA'
            // can set its flag again.
            change = m_eventChanges.FindOrAddEventChange(m_nSelectedEvent);
            break;
        default:
            break;
    }
    // A group that was taken away stays null here; unlike SetGroupField, clearing does not
    // recreate it.
    if (change) {
        change->SetAllRecords(false);
    }
}

CCustomFieldBulkChange* CBulkFieldChange::FindCustomFieldChange(int32_t fieldId) const {
    for (int32_t i = 1; i <= m_customFieldChanges.GetEntryCount(); ++i) {
        CCustomFieldBulkChange* change = m_customFieldChanges.GetAt(i);
        if (change && change->GetRecordID() == fieldId) {
            return change;
        }
    }
    return nullptr;
}

// Duplicates are not checked. FindCustomFieldChange returns the first match, so a second change
// for the same field would not be reached by 'CUSV'.
bool CBulkFieldChange::AddCustomFieldChange(std::unique_ptr<CCustomFieldBulkChange> change) {
    return m_customFieldChanges.Append(std::move(change));
}

int32_t CBulkFieldChange::SetFieldFromImportCode(int32_t code, const CNBString& text,
                                                 CHVLookup* lookup) {
    if (!IsTableCode(code)) {
        return SetEventCustomField(code, text, lookup);
    }
    if (text.IsEmpty()) {
        return kBulkImportEmptyText;
    }
    // The order matters: SetGroupField returns false without changing a field for codes it does
    // not know, and these fall through to the selection and event codes. kBulkImportDone means the
    // code and text were accepted, not that a value changed; an event code with no previous event
    // gives it too.
    if (!SetGroupField(code, text)) {
        SetSelectionOrEventField(code, text, lookup);
    }
    return kBulkImportDone;
}

bool CBulkFieldChange::SetGroupField(int32_t code, const CNBString& text) {
    // The groups are ensured before the code is looked at, so a selection or event code also
    // brings back a missing group.
    CGeneralBulkChange& general = EnsureGroup(m_pGeneralChange);
    CReportedByBulkChange& reported = EnsureGroup(m_pReportedByChange);
    CStepsToReproduceBulkChange& steps = EnsureGroup(m_pStepsChange);
    CComputerConfigBulkChange& config = EnsureGroup(m_pTestConfigChange);
    const int32_t number = TextNumber(text);
    switch (code) {
        case NBKindCode("SUMT"):
            general.SetSummaryToAdd(text);
            break;
        case NBKindCode("SUMS"):
            general.SetSummaryToFind(text);
            break;
        case NBKindCode("SUMR"):
            general.SetSummaryReplacement(text);
            break;
        case NBKindCode("SUMA"):
            general.SetAppend(number == 2);
            break;
        case NBKindCode("TYPE"):
            general.SetType(number);
            break;
        case NBKindCode("PRDT"):
            general.SetProduct(number);
            break;
        case NBKindCode("ENTR"):
            general.SetEnteredBy(number);
            break;
        case NBKindCode("DISP"):
            general.SetDisposition(number);
            break;
        case NBKindCode("PRIO"):
            general.SetPriority(number);
            break;
        case NBKindCode("COMP"):
            general.SetComponent(number);
            break;
        case NBKindCode("SEVE"):
            general.SetSeverity(number);
            break;
        case NBKindCode("DATE"):
            general.SetDateEntered(TextDate(text));
            break;
        case NBKindCode("APLY"):
            // The text is not examined: whatever it holds, the code's arrival sets the flag. The
            // same goes for 'APLS', 'APLG' and 'APLA', and turning the flag off is the work of
            // ClearFieldGroup.
            reported.SetAllRecords(true);
            break;
        case NBKindCode("FDBY"):
            reported.SetFoundBy(number);
            break;
        case NBKindCode("FDAT"):
            reported.SetDateFound(TextDate(text));
            break;
        case NBKindCode("FVER"):
            reported.SetVersionFound(number);
            break;
        case NBKindCode("APLS"):
            steps.SetAllRecords(true);
            break;
        case NBKindCode("REPR"):
            steps.SetReproduced(number);
            break;
        case NBKindCode("APLG"):
            config.SetAllRecords(true);
            break;
        case NBKindCode("CNFG"):
            config.SetTestConfig(number);
            break;
        default:
            // The three groups use separate sets of four codes, so at most one call accepts the
            // code and || stops there. If none does, the false result sends the code on to
            // SetSelectionOrEventField.
            return SetMultiText(reported, code, text, NBKindCode("DESC"), NBKindCode("DESS"),
                                NBKindCode("DESR"), NBKindCode("DAPP")) ||
                   SetMultiText(steps, code, text, NBKindCode("STEP"), NBKindCode("STES"),
                                NBKindCode("STER"), NBKindCode("STPA")) ||
                   SetMultiText(config, code, text, NBKindCode("HWSW"), NBKindCode("HWSS"),
                                NBKindCode("HWSR"), NBKindCode("OTHA"));
    }
    return true;
}

void CBulkFieldChange::SetSelectionOrEventField(int32_t code, const CNBString& text,
                                                CHVLookup* lookup) {
    switch (code) {
        case NBKindCode("DFTA"):
            // The old selection must be saved before it is overwritten. Starting from selected 1
            // and previous -1, 'DFTA' "5" gives previous 1 and selected 5, and 'DFTA' "7" then
            // gives previous 5 and selected 7, so a following 'EVBY' changes event 5.
            m_nPreviousEvent = m_nSelectedEvent;
            m_nSelectedEvent = TextNumber(text);
            return;
        case NBKindCode("CUST"):
            m_nPreviousCustomField = m_nSelectedCustomField;
            m_nSelectedCustomField = TextNumber(text);
            return;
        case NBKindCode("CUSV"):
            SetCustomFieldValue(text, lookup);
            return;
        default:
            break;
    }
    // Before a second selection there is no previous event to change.
    if (m_nPreviousEvent == -1) {
        return;
    }
    CDefectEventBulkChange* event = m_eventChanges.FindOrAddEventChange(m_nPreviousEvent);
    if (!event) {
        return;
    }
    switch (code) {
        case NBKindCode("APLA"):
            event->SetAllRecords(true);
            break;
        case NBKindCode("EVBY"):
            event->SetEventBy(TextNumber(text));
            break;
        case NBKindCode("EDTE"):
            event->SetEventDate(TextDate(text));
            break;
        case NBKindCode("TIME"):
            event->SetTime(text);
            break;
        case NBKindCode("RSLT"):
            event->SetResultingState(TextNumber(text));
            break;
        case NBKindCode("RNOT"):
            event->SetReleaseNotes(text);
            break;
        case NBKindCode("ASSR"):
            // 'ASSR' is expected before 'ASST'. "1" keeps the present assignment and empties the
            // user list, and a later 'ASST' then adds nobody. With another number, 'ASST' fills
            // the list; an 'ASSR' "1" arriving after it would discard those users.
            if (TextNumber(text) == 1) {
                event->GetAssignedUsers().RemoveAllItems();
                event->SetKeepAssignment(true);
            } else {
                event->SetKeepAssignment(false);
            }
            break;
        case NBKindCode("ASST"):
            event->GetAssignedUsers().RemoveAllItems();
            if (!event->IsKeepAssignment()) {
                ParseAssignedUsers(text, event->GetAssignedUsers());
            }
            break;
        default:
            SetMultiText(*event, code, text, NBKindCode("NOTE"), NBKindCode("NOTS"),
                         NBKindCode("NOTR"), NBKindCode("NOTA"));
            break;
    }
}

void CBulkFieldChange::SetCustomFieldValue(const CNBString& text, CHVLookup* lookup) {
    // Until a second 'CUST' there is no previous custom field.
    if (m_nPreviousCustomField == -1) {
        return;
    }
    CCustomFieldBulkChange* change = FindCustomFieldChange(m_nPreviousCustomField);
    // Nothing is created here, because a new change would need a field type and date kind that the
    // request does not carry. A value for a field without a change is dropped.
    if (!change) {
        return;
    }
    switch (change->GetFieldType()) {
        case kBulkCustomText:
            change->SetTextValue(text);
            break;
        case kBulkCustomNumber:
            change->SetNumberValue(TextNumber(text));
            break;
        case kBulkCustomPopup:
            change->SetPopupValue(TextNumber(text));
            break;
        case kBulkCustomDate:
            if (change->GetDateKind() == kBulkDateKindDateTime) {
                CHVDateTime value = EnteredDateTime(text, lookup);
                // Text that does not parse leaves the date-time already held by the change as it
                // was.
                if (value.IsSet()) {
                    change->SetDateTimeValue(value);
                }
            } else {
                change->SetDateValue(TextDate(text));
            }
            break;
        default:
            break;
    }
}

int32_t CBulkFieldChange::SetEventCustomField(int32_t code, const CNBString& text,
                                              CHVLookup* lookup) {
    // An empty text affects the result but does not stop the work: unlike a table code, an empty
    // custom value is still stored, which is how a text field gets cleared.
    const int32_t result = text.IsEmpty() ? kBulkImportEmptyText : kBulkImportDone;
    CDefectEventBulkChange* event =
        m_nPreviousEvent == -1 ? nullptr : m_eventChanges.FindOrAddEventChange(m_nPreviousEvent);
    // The cast to int16_t is signed, so a low half of 32768 or more reads as negative and is
    // refused as well: 300 passes, 299 does not, and 40000 reads as -25536. The full code, not its
    // low half, is used for the field lookup below.
    if (static_cast<int16_t>(code) < kFirstCustomFieldCode) {
        return kBulkImportUnknownCode;
    }
    if (!event || !lookup) {
        return result;
    }
    const CNBFieldDefinition* field =
        lookup->FindFieldDefinition(kRecordKindDefect, event->GetEventDefinitionId(), code);
    // The definition is looked up for this event's definition id, and without one there is no type
    // to tell how the text is to be stored, so the value is dropped while the result stays the
    // same.
    if (!field) {
        return result;
    }
    const CNBString stored = StoredFieldText(*field, text, lookup);
    event->GetCustomValueList()->SetValue(code, stored.GetText());
    return result;
}

bool CBulkFieldChange::MayChangeIssue(const CDefect& issue, const CSecurity* security,
                                      int32_t userId) const {
    // FindValue gives a 1-based position, with 0 for an id that is not selected. Testing this
    // first spares the rights checks for issues outside the selection.
    return m_selectedIssues.FindValue(issue.GetRecordID()) != 0 &&
           MayChangeSelectedIssue(issue, security, userId);
}

bool CBulkFieldChange::MayChangeSelectedIssue(const CDefect& issue, const CSecurity* security,
                                              int32_t userId) {
    // A missing security object refuses the change here, the reverse of RemoveFieldsNotEditable,
    // where a null list means no restriction. Both command rights are required, and neither
    // replaces the issue's own check.
    if (!security || !security->IsCommandEnabled(kRightEditDefects) ||
        !security->IsCommandEnabled(kRightBulkChangeDefects)) {
        return false;
    }
    return issue.IsEditAllowed(security, userId);
}

void CBulkFieldChange::RemoveFieldsNotEditable(CAdvDynamicArray& fields, int32_t owner,
                                               const CFieldSecurityList* security) {
    if (!security) {
        return;
    }
    // Runs from the end because a removal shifts the later entries down. If entry 2 of 3 is
    // removed, entry 3 becomes entry 2, which has already been checked; a forward loop would step
    // over it. Stopping at 1 also suits an unsigned index.
    for (ArrayIndexT i = fields.GetCount(); i >= 1; --i) {
        const int32_t field = fields.GetValue(i);
        // The issue's own fields are looked up by plain number, and an event's fields by a key
        // combining the owner with the number, so the same field number can have different access
        // under different events.
        const int32_t key = owner == 0 ? field : MakeFieldKey(owner, field);
        // Testing for read/write, rather than for read-only or hidden, means that any other access
        // level also drops the field.
        if (security->GetAccessLevel(key, kFieldSecurityEdit) != kFieldAccessReadWrite) {
            fields.RemoveItems(1, i);
        }
    }
}

// ---------------------------------------------------------------- added field items

CAddedFieldItem* CAddedFieldItemList::FindByKey(int32_t fieldKey) const {
    // A linear search that skips empty slots and returns the first list with the key; the returned
    // pointer stays owned by this list.
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CAddedFieldItem* item = GetAt(i);
        if (item && item->GetFieldKey() == fieldKey) {
            return item;
        }
    }
    return nullptr;
}
