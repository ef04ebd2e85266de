/*
 * Carries the web pages' workflow edits: it applies a posted form to an event, keeps snapshots so
 * an edit can be detected or undone, tracks the selected and edited items, and builds the text
 * lists the pages show. Undo rests on serialisation, as the members are written to a buffer before
 * the edit, written again to compare, and read back to restore. Events and transitions share one
 * item buffer, tagged with kind and id, while the workflow and the event fields have their own. A
 * snapshot therefore has to be taken before the matching compare or restore call. The last part is
 * an owning list of pop-up field entries that can be sent through a request buffer and sorted in
 * two ways.
 */
#include "model/workflow/web_workflow_edit.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/compare.h"
#include "common/dropdown_data.h"
#include "common/nb_util.h"
#include "model/fields/field_definition.h"

// ---------------------------------------------------------------- web form

namespace {

// Id 0 passes without a lookup, and so does every id when no state list is given, so filtering
// happens only for callers that supply the states. A state that is still in the list but marked
// deleted counts as not live.
bool IsLiveStateId(int32_t id, const CStateDefinitionList* states) {
    if (id == 0 || !states) {
        return true;
    }
    const CStateDefinition* state = states->FindState(id);
    return state && !state->IsDeleted();
}

// The ids of a comma-separated text, empty pieces skipped and a piece
// without digits read as 0 (as CAdvDynamicArray::ParseCommaList). Ids that
// name no live state are dropped, and the walk stops one id past the limit:
// enough to report it, however long the text.
void ParseResultingStates(const CNBString& text, const CStateDefinitionList* states,
                          CResultingStatesList& output) {
    const char* p = text.GetText();
    while (*p && output.GetCount() <= static_cast<uint32_t>(kMaxWebResultingStates)) {
        // Each round handles the piece up to the next comma, or up to the end of the text. With
        // "12,,7" the first piece has n = 2 and p moves on by 3, the empty piece has n = 0 and p
        // moves by 1, and the last has no comma, so p moves by n = 1 and lands on the terminator,
        // which ends the loop.
        const char* comma = std::strchr(p, ',');
        const size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        if (n > 0) {
            std::string piece(p, n);
            int32_t id = 0;
            ParseLong(piece.c_str(), id);
            if (IsLiveStateId(id, states)) {
                // Going through uint32_t keeps a negative id from being sign-extended where
                // ListValue is wider than 32 bits.
                output.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
            }
        }
        p += comma ? n + 1 : n;
    }
}

}  // namespace

// Walks the posted key/value pairs once, writing most values straight into the event, and finishes
// with those that can only be settled after the whole form has been seen. A key that is absent
// leaves its text, number or list as it was; for check boxes, absence means off. When a key occurs
// twice, the later text or number wins. The states argument may be null, in which case resulting
// states are not filtered.
bool CEventDefinitionEditObj::ApplyWebForm(const CNBDropdownData& form, int32_t mode,
                                           CNBString* message, const CStateDefinitionList* states) {
    if (mode == kWebFormModeIcon) {
        m_bIncludeEventIcon = false;
    }
    m_bEnableForAllGroups = false;
    // These start as off and are compared with the event after the loop, because a box that is not
    // posted can only be recognised once all keys have been read. The posted value of a box is not
    // looked at; its key being there is enough.
    bool informational = false;
    bool allowAttachments = false;
    bool timeTracking = false;
    bool releaseNotes = false;
    bool hasName = false;
    CNBString name;
    CNBString error;
    bool result = true;

    // Form items are numbered from 1, so the last index equals the count.
    for (int32_t i = 1; i <= form.GetCount(); ++i) {
        int32_t key = 0;
        CNBString value;
        form.GetItem(i, &key, &value);
        switch (key) {
            case kWebFormKeyName:
                name = value;
                name.Truncate(32);
                hasName = true;
                break;
            case kWebFormKeyDescription:
                value.Truncate(255);
                m_strDescription = value;
                break;
            case kWebFormKeyAssignEffect: {
                const int32_t effect = value.ToInt();
                // The check runs on the full 32-bit number, before the cast. Cast first, 65537
                // would become 1 and could pass for a valid effect. A rejected number leaves the
                // current effect in place.
                if (IsValidAssignmentEffect(effect)) {
                    CNBString ignored;
                    SetAssignmentEffect(static_cast<int16_t>(effect), &ignored);
                }
                break;
            }
            case kWebFormKeyTimeTrackingOption: {
                const int32_t option = value.ToInt();
                // Checked before narrowing for the same reason as the assignment effect; an
                // invalid option keeps the old one.
                if (IsValidTimeTrackingOption(option)) {
                    m_nTimeTrackingOption = static_cast<int16_t>(option);
                }
                break;
            }
            case kWebFormKeyResultingStates:
                // The posted list replaces the old one instead of adding to it, so an empty value
                // clears all resulting states.
                m_resultingStates.RemoveAllItems();
                ParseResultingStates(value, states, m_resultingStates);
                // Exceeding the limit does not end the loop: the remaining keys are still applied
                // and nothing is rolled back. A false result therefore does not mean an unchanged
                // event; a snapshot taken beforehand is what can bring the old values back.
                if (m_resultingStates.GetCount() > static_cast<uint32_t>(kMaxWebResultingStates)) {
                    error.Format(
                        128, "The maximum number of resulting states that may be specified is %d",
                        kMaxWebResultingStates);
                    result = false;
                }
                break;
            case kWebFormKeyQuickLinkIcon:
                m_strQuickLinkIconPath = value;
                break;
            case kWebFormKeyInformational:
                informational = true;
                break;
            case kWebFormKeyAllowAttachments:
                allowAttachments = true;
                break;
            case kWebFormKeyTimeTracking:
                timeTracking = true;
                break;
            case kWebFormKeyReleaseNotes:
                releaseNotes = true;
                break;
            case kWebFormKeyIncludeIcon:
                m_bIncludeEventIcon = true;
                break;
            case kWebFormKeyEnableForAllGroups:
                m_bEnableForAllGroups = true;
                break;
            default:
                break;
        }
    }

    // Only the general tab carries the check boxes, so only its post may
    // clear them.
    if (mode == kWebFormModeGeneral) {
        CNBString ignored;
        // Setters run only when a box really differs from the event, so posting an unchanged page
        // does not trigger whatever else they do. Each comparison reads the member at that point,
        // so a change made by an earlier setter is taken into account by the later ones. Their
        // messages are dropped.
        if (informational != m_bInformational) {
            SetInformational(informational, &ignored);
        }
        if (allowAttachments != m_bAllowAttachments) {
            m_bAllowAttachments = allowAttachments;
        }
        if (timeTracking != m_bTimeTracking) {
            SetTimeTracking(timeTracking, &ignored);
        }
        if (releaseNotes != m_bIncludeInReleaseNotes) {
            SetIncludeInReleaseNotes(releaseNotes, &ignored);
        }
    }

    // A tab that does not post the name keeps it: renaming to "" would also
    // regenerate the field texts from an empty name.
    if (hasName) {
        SetName(name);
    }
    // Written on success too, so text the caller left in message does not survive the call. Null
    // is accepted when the caller needs only the result.
    if (message) {
        *message = error;
    }
    return result;
}

// ---------------------------------------------------------------- snapshots

namespace {

// The buffer emptied and rewritten by write.
template <class Write>
bool WriteFresh(CNBReqBuffer& buffer, Write write) {
    buffer.Reset();
    return write(buffer);
}

// Serialises the object again into a temporary buffer and compares that with the snapshot. Only
// what write puts out takes part, so a member it leaves out can change unnoticed, and a value
// changed and then set back counts as unchanged.
template <class Write>
bool DiffersFrom(const CNBReqBuffer& snapshot, Write write) {
    CNBReqBuffer now;
    write(now);
    return !now.IsEqual(snapshot);
}

}  // namespace

CWebDefectWorkflowEditObj::~CWebDefectWorkflowEditObj() = default;

bool CWebDefectWorkflowEditObj::SnapshotWorkflow() {
    return WriteFresh(m_workflowSnapshot,
                      [&](CNBReqBuffer& buffer) { return WriteMembersToReqBuffer(buffer); });
}

// Fills the one buffer shared by events and transitions and records whose data it now holds. A new
// snapshot replaces the previous one: after event 7 and then the transition of state 3, the tag
// names the transition, and event 7 can no longer be restored. The tag is set even when writing
// fails, so the result has to be checked.
template <class Write>
bool CWebDefectWorkflowEditObj::TakeItemSnapshot(int32_t kind, int32_t id, Write write) {
    const bool ok = WriteFresh(m_itemSnapshot, write);
    m_nSnapshotKind = kind;
    m_nSnapshotId = id;
    return ok;
}

bool CWebDefectWorkflowEditObj::SnapshotEvent(const CEventDefinitionEditObj* event) {
    if (!event) {
        return false;
    }
    return TakeItemSnapshot(kSnapshotEvent, event->GetKey(), [&](CNBReqBuffer& buffer) {
        return event->WriteMembersToReqBuffer(buffer);
    });
}

// Compares with whatever the shared item buffer holds, without consulting its tag. The answer has
// meaning only while the last item snapshot is the one of this event. A null event is reported as
// unchanged.
bool CWebDefectWorkflowEditObj::IsEventChanged(const CEventDefinitionEditObj* event) const {
    return event && DiffersFrom(m_itemSnapshot, [&](CNBReqBuffer& buffer) {
               return event->WriteMembersToReqBuffer(buffer);
           });
}

bool CWebDefectWorkflowEditObj::RestoreEvent(CEventDefinitionEditObj* event) {
    // The tag must match before anything is read, as the bytes of a transition or of another event
    // would otherwise be loaded into this one.
    if (!event || !IsItemSnapshotOf(kSnapshotEvent, event->GetKey())) {
        return false;
    }
    // Reading starts from the current position, so the buffer goes back to its body first. That
    // also lets the same snapshot be restored more than once.
    m_itemSnapshot.RewindToBody();
    return event->ReadMembersFromReqBuffer(m_itemSnapshot);
}

bool CWebDefectWorkflowEditObj::SnapshotTransition(const CTransition* transition) {
    if (!transition) {
        return false;
    }
    // A transition is tagged with the id of its state, and the restore looks it up by the same id.
    // The kind is what keeps state 5 and event 5 apart.
    return TakeItemSnapshot(
        kSnapshotTransition, transition->GetStateId(),
        [&](CNBReqBuffer& buffer) { return transition->WriteMembersToReqBuffer(buffer); });
}

// As with events, this relies on the last item snapshot being that of the same transition.
bool CWebDefectWorkflowEditObj::IsTransitionChanged(const CTransition* transition) const {
    return transition && DiffersFrom(m_itemSnapshot, [&](CNBReqBuffer& buffer) {
               return transition->WriteMembersToReqBuffer(buffer);
           });
}

bool CWebDefectWorkflowEditObj::RestoreTransition(CTransition* transition) {
    if (!transition || !IsItemSnapshotOf(kSnapshotTransition, transition->GetStateId())) {
        return false;
    }
    m_itemSnapshot.RewindToBody();
    return transition->ReadMembersFromReqBuffer(m_itemSnapshot);
}

bool CWebDefectWorkflowEditObj::SnapshotEventFields(const CNBFieldDefinitionListEditObj& fields) {
    // Marks that a snapshot was taken, which the buffer alone cannot tell apart from never having
    // been written. RestoreEventFields refuses to run without it.
    m_bHasEventFieldsSnapshot = true;
    return WriteFresh(m_eventFieldsSnapshot,
                      [&](CNBReqBuffer& buffer) { return fields.WriteToReqBuffer(buffer); });
}

bool CWebDefectWorkflowEditObj::AreEventFieldsChanged(
    const CNBFieldDefinitionListEditObj& fields) const {
    return DiffersFrom(m_eventFieldsSnapshot,
                       [&](CNBReqBuffer& buffer) { return fields.WriteToReqBuffer(buffer); });
}

bool CWebDefectWorkflowEditObj::RestoreEventFields(CNBFieldDefinitionListEditObj& fields) {
    // An empty snapshot would read as a list of none and empty the fields.
    if (!m_bHasEventFieldsSnapshot) {
        return false;
    }
    m_eventFieldsSnapshot.RewindToBody();
    return fields.ReadFromReqBuffer(m_eventFieldsSnapshot);
}

// ---------------------------------------------------------------- selection

void CWebDefectWorkflowEditObj::SetSelection(const CWebWorkflowSelection& request) {
    // A request without a selected item keeps the earlier selection. Otherwise the current tab
    // decides what the id means, so m_nCurrentTab has to be up to date before this call. Every tab
    // remembers its own choice, and only transitions use the second id, since a state and an event
    // together identify one.
    if (!request.m_bItemSelected) {
        return;
    }
    switch (m_nCurrentTab) {
        case kTabStates:
            m_nSelectedState = request.m_nSelectedId;
            break;
        case kTabEvents:
            m_nSelectedEvent = request.m_nSelectedId;
            break;
        case kTabTransitions:
            m_nSelectedTransitionState = request.m_nSelectedId;
            m_nSelectedTransitionEvent = request.m_nSecondSelection;
            break;
        case kTabAssignRules:
            m_nSelectedAssignRulesState = request.m_nSelectedId;
            break;
        default:
            break;
    }
}

// Creates an event that belongs to this object until it is taken with TakeEditedEvent. The old
// edited event is released first, so a failure before the new one is stored leaves nothing being
// edited. A false result from the last step is different: the new event is already in place and
// stays the edited one.
bool CWebDefectWorkflowEditObj::BeginNewEvent() {
    ReleaseEditedEvent();
    if (!m_pEvents) {
        return false;
    }
    std::unique_ptr<CWorkflowDefinition> created = m_pEvents->CreateDefinition();
    // The base pointer keeps ownership until the cast has succeeded, so a definition of another
    // type is freed on the early return. After that, ownership moves to m_pOwnedEditedEvent, and
    // m_pEditedEvent is just a second, non-owning pointer to the same object.
    auto* event = dynamic_cast<CEventDefinitionEditObj*>(created.get());
    if (!event) {
        return false;
    }
    created.release();
    m_pOwnedEditedEvent.reset(event);
    m_pEditedEvent = event;
    m_nEditingExistingEvent = 0;
    m_bEditedEventAllowedSomewhere = false;
    event->CreateEventFields();
    return event->ResetBasicFieldTexts();
}

// Edits an event that belongs to someone else: m_pOwnedEditedEvent stays empty, and the event must
// outlive the edit. It must not be the event this object currently owns, because the release on
// entry deletes that one. Null is accepted and leaves nothing being edited.
void CWebDefectWorkflowEditObj::BeginEditEvent(CEventDefinitionEditObj* event) {
    ReleaseEditedEvent();
    m_pEditedEvent = event;
    m_nEditingExistingEvent = 1;
    // Worked out once, at the start of the edit, so the value describes the event as it was before
    // any changes. Informational events count as not allowed anywhere, without a look at the
    // transitions.
    m_bEditedEventAllowedSomewhere =
        event && !event->IsInformational() && IsEventInAnyTransition(event);
}

void CWebDefectWorkflowEditObj::ReleaseEditedEvent() {
    m_pOwnedEditedEvent.reset();
    m_pEditedEvent = nullptr;
}

// Gives the edited event only if its key matches, so a request carrying the id of another event
// gets null and not the wrong object.
CEventDefinitionEditObj* CWebDefectWorkflowEditObj::GetEditedEvent(int32_t id) const {
    return m_pEditedEvent && m_pEditedEvent->GetKey() == id ? m_pEditedEvent : nullptr;
}

// Hands over ownership but leaves m_pEditedEvent pointing at the event, which the caller may now
// destroy. ReturnEditedEvent has to follow, with the event or with null, so the pointer does not
// dangle. For an event that is edited but not owned, the result is null.
std::unique_ptr<CEventDefinitionEditObj> CWebDefectWorkflowEditObj::TakeEditedEvent() {
    return std::move(m_pOwnedEditedEvent);
}

void CWebDefectWorkflowEditObj::ReturnEditedEvent(std::unique_ptr<CEventDefinitionEditObj> event) {
    if (!event) {
        // The taken event is gone: nothing is edited any more.
        if (!m_pOwnedEditedEvent) {
            m_pEditedEvent = nullptr;
        }
        return;
    }
    // Both pointers are set again together, so the edited event is once more the owned one, even
    // if a different object comes back.
    m_pOwnedEditedEvent = std::move(event);
    m_pEditedEvent = m_pOwnedEditedEvent.get();
}

// ---------------------------------------------------------------- page lists

namespace {

// Names reach web pages as they were typed.
CNBString Html(const CNBString& text) {
    CNBString encoded(text);
    encoded.EncodeHtmlChars();
    return encoded;
}

const char* YesNo(bool on) {
    return on ? "Yes" : "No";
}

const char* ActiveText(bool active) {
    return active ? "[Active]" : "[Inactive]";
}

// Selects the first row of a filled list. In an empty one the placeholder, if wanted, goes in with
// id 0 and the function returns before the selection, so it is not preselected.
void FinishPageList(CNBDropdownData& dropdown, bool addNoneDefined) {
    if (dropdown.GetCount() == 0) {
        if (addNoneDefined) {
            dropdown.InsertItem(-1, 0, "<None Defined>");
        }
        return;
    }
    dropdown.SetSelection(1);
}

}  // namespace

// Builds rows such as "[2] Open [attribute] [Yes] [Active]", where 2 is the state's order and Yes
// means only assigned users. Each row carries the state's key, not its position, so skipping
// deleted states does not shift what a selection refers to. Rows are added to whatever the
// dropdown already holds.
void CWebDefectWorkflowEditObj::FillStateList(CNBDropdownData& dropdown) const {
    if (m_pStates) {
        for (int32_t i = 1; i <= static_cast<int32_t>(m_pStates->GetCount()); ++i) {
            const CStateDefinition* state = m_pStates->GetAt(i);
            if (!state || state->IsDeleted()) {
                continue;
            }
            CNBString text("[");
            text.AppendInt(state->GetOrder());
            text += "] ";
            text += Html(state->GetName());
            text += " [";
            text += GetStateAttributeName(state->GetStateAttribute());
            text += "] [";
            text += YesNo(state->IsOnlyAssignedUsers());
            text += "] ";
            text += ActiveText(state->IsActive());
            dropdown.AppendItemString(state->GetKey(), &text);
        }
    }
    FinishPageList(dropdown, true);
}

// Rows look like "[3] Fix [description] [Active]" and carry the event's key.
void CWebDefectWorkflowEditObj::FillEventList(CNBDropdownData& dropdown) const {
    if (m_pEvents) {
        for (int32_t i = 1; i <= static_cast<int32_t>(m_pEvents->GetCount()); ++i) {
            const CEventDefinition* event = m_pEvents->GetAt(i);
            if (!event || event->IsDeleted()) {
                continue;
            }
            // Shortened before encoding, so no entity is cut.
            CNBString description(event->GetDescription());
            description.TruncateWithEllipsis(32);
            CNBString text("[");
            text.AppendInt(event->GetOrder());
            text += "] ";
            text += Html(event->GetName());
            text += " [";
            text += Html(description);
            text += "] ";
            text += ActiveText(event->IsActive());
            dropdown.AppendItemString(event->GetKey(), &text);
        }
    }
    FinishPageList(dropdown, true);
}

// Lists the same states as FillStateList, but without order and attribute: "Open [Yes] [Active]".
void CWebDefectWorkflowEditObj::FillAssignRulesList(CNBDropdownData& dropdown) const {
    if (m_pStates) {
        for (int32_t i = 1; i <= static_cast<int32_t>(m_pStates->GetCount()); ++i) {
            const CStateDefinition* state = m_pStates->GetAt(i);
            if (!state || state->IsDeleted()) {
                continue;
            }
            CNBString text(Html(state->GetName()));
            text += " [";
            text += YesNo(state->IsOnlyAssignedUsers());
            text += "] ";
            text += ActiveText(state->IsActive());
            dropdown.AppendItemString(state->GetKey(), &text);
        }
    }
    FinishPageList(dropdown, true);
}

void CWebDefectWorkflowEditObj::FillEventFieldList(CNBDropdownData& dropdown,
                                                   const CEventDefinitionEditObj* event) const {
    if (event) {
        CNBFieldDefinitionList fields;
        // The definitions belong to the event and the local list only borrows them; as their owner
        // it would delete them on leaving this block.
        fields.m_bOwnsItems = false;
        event->GetEventFieldDefinitions(fields);
        for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
            const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
            if (!field) {
                continue;
            }
            // The field code is shown between percent signs, so a code abc appears as %abc%. It is
            // encoded as a whole, after the signs have been added.
            CNBString code("%");
            code += field->GetFieldCode();
            code += "%";
            CNBString text(Html(field->GetShortName()));
            text += " [";
            text += Html(field->GetLongName());
            text += "] [";
            text += Html(code);
            text += "] ";
            text += ActiveText(field->IsActive());
            dropdown.AppendItemString(field->GetFieldID(), &text);
        }
    }
    // No placeholder here: a null event, or one without fields, adds no row at all.
    FinishPageList(dropdown, false);
}

// ---------------------------------------------------------------- pop-up fields

void CWebDropdownFieldDefEditInfo::Init(const char* text, int32_t kind, int32_t ownerId,
                                        int32_t ownerOrder, int32_t position) {
    m_strText = text ? text : "";
    m_nKind = kind;
    m_nOwnerId = ownerId;
    m_nOwnerOrder = ownerOrder;
    m_nPosition = position;
}

bool CWebDropdownFieldDefEditInfo::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CWebDropdownFieldDefEditInfo::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // An entry with an unknown kind is refused even if all its members could be read. The members
    // have been overwritten by then, so an entry that failed to read should be discarded.
    return NBReadMembers(*this, buffer) &&
           (m_nKind == kWebDropdownKindEventField || m_nKind == kWebDropdownKindIssueField);
}

// The list stores plain pointers as ListValue and owns what they point to, so the entries must be
// deleted here and not merely dropped.
CWebDropdownFieldDefEditInfoList::~CWebDropdownFieldDefEditInfoList() {
    DeleteAll();
}

bool CWebDropdownFieldDefEditInfoList::AddEntry(const char* text, int32_t kind, int32_t ownerId,
                                                int32_t ownerOrder, int32_t position) {
    auto entry = std::make_unique<CWebDropdownFieldDefEditInfo>();
    entry->Init(text, kind, ownerId, ownerOrder, position);
    // The unique_ptr lets go only after the list has taken the pointer. If appending fails, the
    // entry is freed on return and the list stays as it was.
    if (!AppendItem(reinterpret_cast<ListValue>(entry.get()))) {
        return false;
    }
    entry.release();
    return true;
}

void CWebDropdownFieldDefEditInfoList::DeleteAll() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetEntryAt(i);
    }
    // Emptying the list right after the deletes keeps it from holding freed pointers, and makes a
    // second call harmless.
    RemoveAllItems();
}

bool CWebDropdownFieldDefEditInfoList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // The write stands left of && so that it runs even after an earlier failure. With ok
        // first, the remaining entries would be skipped and the buffer would hold fewer than the
        // count written ahead of them.
        ok = GetEntryAt(i)->WriteMembersToReqBuffer(buffer) && ok;
    }
    return ok;
}

// Reads a count and then that many entries, adding them behind those already in the list. A count
// of -1 stands for no list: it succeeds and changes nothing.
bool CWebDropdownFieldDefEditInfoList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    const int32_t count = buffer.ReadLong();
    if (count == -1) {
        return true;
    }
    // The count comes from the buffer, so it is tested against what the buffer can hold before
    // memory is reserved for it.
    if (count < 0 || !buffer.CanHold(count, CWebDropdownFieldDefEditInfo::kMinWireBytes)) {
        return false;
    }
    // Entries are gathered here first. If the third of five cannot be read, the two before it are
    // freed with the vector and the list itself is untouched.
    std::vector<std::unique_ptr<CWebDropdownFieldDefEditInfo>> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CWebDropdownFieldDefEditInfo>();
        if (!entry->ReadMembersFromReqBuffer(buffer)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    Reserve(static_cast<uint32_t>(count));
    for (auto& entry : entries) {
        // Only an appended entry changes owner; one the list did not take is freed together with
        // the vector.
        if (AppendItem(reinterpret_cast<ListValue>(entry.get()))) {
            entry.release();
        }
    }
    return true;
}

// The order depends on m_nSortMode, which has to be set before sorting. By text, "Alpha" with
// owner order 2 comes before "Beta" with owner order 1; by owner, within one kind, Beta comes
// first. Text then only breaks ties, so owners of the same kind that share an order number have
// their entries mixed by text. Any other mode treats all entries as equal.
int32_t CWebDropdownFieldDefEditInfoList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CWebDropdownFieldDefEditInfo*>(a);
    const auto* y = reinterpret_cast<const CWebDropdownFieldDefEditInfo*>(b);
    switch (m_nSortMode) {
        case kSortByText:
            return CompareStringsNoCase(&x->GetText(), &y->GetText());
        case kSortByOwner:
            if (int32_t c = CompareLongs(x->GetKind(), y->GetKind())) {
                return c;
            }
            if (int32_t c = CompareLongs(x->GetOwnerOrder(), y->GetOwnerOrder())) {
                return c;
            }
            return CompareStringsNoCase(&x->GetText(), &y->GetText());
        default:
            return 0;
    }
}

void CWebDropdownFieldDefEditInfoList::SortByText() {
    m_nSortMode = kSortByText;
    Sort();
}

void CWebDropdownFieldDefEditInfoList::SortByOwner() {
    m_nSortMode = kSortByOwner;
    Sort();
}
