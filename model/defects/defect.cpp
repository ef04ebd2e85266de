// The issue's life cycle and members: copies, own fields, events,
// reported-by records, history, source-control files, custom values and
// the link state.

#include "model/defects/defect.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_definition.h"
#include "model/items/defect_history_event.h"
#include "model/items/electronic_signature.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/items/security.h"
#include "model/items/wire_copy.h"
#include "model/links/link.h"
#include "model/users/user_base.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// UpdateStateFromEvents compares a state definition's attribute with this value to decide
// m_bClosed; a state with a different attribute counts as open.
constexpr int32_t kStateAttributeClosedValue = 2;

}  // namespace

// ---------------------------------------------------------------- life cycle

CDefect::CDefect()
    : m_pSccFiles(std::make_unique<SCCFileList>()),
      m_pEvents(std::make_unique<CDefectEventList>()),
      m_pHistory(std::make_unique<CDefectHistoryList>()),
      m_pReportedBy(std::make_unique<CReportedByRecordList>()),
      m_pNotifyList(std::make_unique<CAdvDynamicArray>(4)) {
    // Sets the link bytes to their starting values, so a new issue and one whose links were reset
    // look the same.
    ResetLinkState();
}

CDefect::~CDefect() {
    // The event list hands out raw pointers, so the issue deletes the events itself while
    // m_pEvents still exists; members are destroyed only after this body ends.
    DeleteEvents();
}

std::unique_ptr<CDefect> CDefect::CreateCopy() const {
    // The unique_ptr members rule out an implicit copy constructor, so the duplicate is produced
    // by passing the issue through its wire form.
    return NBCopyThroughWire(*this);
}

std::unique_ptr<CItemToZaziz> CDefect::Clone() const {
    // Return types held in unique_ptr cannot be covariant, so this override converts the CDefect
    // pointer to the base pointer type, while CreateCopy keeps the exact type for callers that
    // need it.
    return CreateCopy();
}

// Positions start at 1. The objects are deleted first and the list is emptied afterwards; the
// other order would lose the pointers before they could be freed.
void CDefect::DeleteEvents() {
    for (ArrayIndexT i = 1; i <= m_pEvents->GetCount(); ++i) {
        delete m_pEvents->GetEventAt(i);
    }
    m_pEvents->RemoveAllItems();
}

void CDefect::DeleteHistory() {
    m_pHistory->RemoveAll();
}

void CDefect::DeleteReportedByRecords() {
    m_pReportedBy->EmptyListAndDeleteContents();
}

// ---------------------------------------------------------------- own fields

void CDefect::SetRecordID(int32_t id) {
    CItemToZaziz::SetRecordID(id);
    // A number of -1 means none was given yet. The first record ID then becomes the issue number,
    // and later ID changes leave it alone: ID 57 gives number 57, and a following SetRecordID(80)
    // keeps 57.
    if (m_nDefectNum == -1) {
        m_nDefectNum = id;
    }
}

void CDefect::SetSummary(const char* text) {
    m_strSummary.Assign(text);
    // Texts are 8-bit on the wire, so the limit counts bytes.
    if (m_strSummary.GetLength() > kDefectSummaryMaxLength) {
        m_strSummary.Truncate(kDefectSummaryMaxLength);
    }
}

// Takes ownership; the list held before is freed by the assignment, and a null argument leaves the
// issue without a list.
void CDefect::SetNotifyList(std::unique_ptr<CAdvDynamicArray> list) {
    m_pNotifyList = std::move(list);
}

void CDefect::SetElectronicSignature(std::unique_ptr<CElectronicSignature> signature) {
    m_pSignature = std::move(signature);
}

bool CDefect::IsAssignedToUser(int32_t userId) const {
    // FindValue answers 0 when the user is not in the array, so a nonzero result means assigned.
    // UpdateStateFromEvents passes this same array to the workflow replay.
    return m_assignedUsers.FindValue(userId) != 0;
}

// Two independent conditions must both hold, and a missing security object denies the edit. For
// example, a user with the right to edit closed issues, but without the right for issues assigned
// to anyone, may edit a closed issue only when assigned to it.
bool CDefect::IsEditAllowed(const CSecurity* security, int32_t userId) const {
    if (!security) {
        return false;
    }
    const bool closedOk = security->IsCommandEnabled(kRightEditClosedDefect) || !IsClosed();
    const bool assignedOk =
        security->IsCommandEnabled(kRightEditDefectAssignedToAnyone) || IsAssignedToUser(userId);
    return closedOk && assignedOk;
}

// ---------------------------------------------------------------- events

int32_t CDefect::GetEventCount() const {
    return static_cast<int32_t>(m_pEvents->GetCount());
}

// Positions run from 1 to the count, and a position outside that range gives null. The pointer
// stays owned by the issue, so callers must not delete it.
CDefectEvent* CDefect::GetEvent(int32_t position) const {
    if (position < 1 || position > GetEventCount()) {
        return nullptr;
    }
    return static_cast<CDefectEvent*>(m_pEvents->GetEventAt(static_cast<ArrayIndexT>(position)));
}

void CDefect::RemoveEvent(int32_t position) {
    // The pointer must be fetched before the entry is removed, because afterwards the position
    // refers to the next event or to nothing.
    CDefectEvent* event = GetEvent(position);
    if (!event) {
        return;
    }
    m_pEvents->RemoveItems(1, static_cast<ArrayIndexT>(position));
    delete event;
}

// Finds the 1-based place that keeps events in date order, with child events directly behind their
// parent. A top-level event (parent -1) is compared only with other top-level events; a child is
// compared only with its siblings. With top-level events on days 3, 5 and 5 and add orders 1, 2
// and 4, a new one on day 5 with order 3 passes the first two and gets position 3.
int32_t CDefect::FindEventInsertPosition(const CHVEvent& event) const {
    const int32_t parent = event.GetMultiUserParent();
    const CHVDate& date = event.GetDate();
    bool parentSeen = false;
    const int32_t count = GetEventCount();
    for (int32_t p = 1; p <= count; ++p) {
        const CHVEvent* x = m_pEvents->GetEventAt(static_cast<ArrayIndexT>(p));
        // The parent itself is never compared by date: a child goes behind it even when the
        // child's date is earlier.
        if (parent != -1 && x->GetLinkKey() == parent) {
            parentSeen = true;
            continue;
        }
        if (parentSeen) {
            // The first event that is not a sibling ends the parent's group, so a child that sorts
            // after its siblings goes here and not further down.
            if (x->GetMultiUserParent() != parent) {
                return p;
            }
        } else if (parent != -1 || x->GetMultiUserParent() != -1) {
            // Skips events outside the compared group: everything before the parent when placing a
            // child, and other events' children when placing a top-level event. This keeps a
            // top-level event from landing between a parent and its children.
            continue;
        }
        const CHVDate& other = x->GetDate();
        // Undated events sort ahead of dated ones. A dated event therefore passes the undated
        // ones, while an undated event stops at the first dated one and so ends up last among the
        // undated.
        if (date.IsSet()) {
            if (!other.IsSet()) {
                continue;
            }
            // Dates are compared by day first, so the add order decides between events of one day
            // whatever their times are.
            if (date.IsSameDay(other)) {
                if (event.GetAddOrder() < x->GetAddOrder()) {
                    return p;
                }
            } else if (date.IsEarlier(other)) {
                return p;
            }
        } else if (other.IsSet()) {
            return p;
        }
    }
    // Reached when nothing sorts after the event, when the list is empty, or when a child's parent
    // is not in the list; the event then goes to the end.
    return count + 1;
}

// Numbers the event or adopts its number, finds its place, and hands it to the list. Without a
// workflow the steps for pending assignments, temporary keys and child events are skipped, leaving
// a plain sorted insert.
void CDefect::AddEvent(std::unique_ptr<CDefectEvent> event, bool numberIt,
                       const CWorkflow* workflow) {
    if (!event || !m_pEvents) {
        return;
    }
    // An event that brings its own order pushes the counter past it, so later numbered events
    // still sort behind it. With the counter at 5, an event with order 7 moves it to 8, while one
    // with order 3 leaves it at 5.
    if (numberIt) {
        event->SetAddOrder(m_nNextEventAddOrder++);
    } else if (event->GetAddOrder() >= m_nNextEventAddOrder) {
        m_nNextEventAddOrder = static_cast<int16_t>(event->GetAddOrder() + 1);
    }
    ArrayIndexT position = static_cast<ArrayIndexT>(FindEventInsertPosition(*event));
    // From here no smart pointer owns the event, so each path below has to put it into the list;
    // FindEventInsertPosition had to run before this line because it reads the event through the
    // unique_ptr.
    CDefectEvent* added = event.release();
    // The list operations below do not replay the workflow, but they share
    // its error type; an issue operation never lets it out.
    bool inserted = false;
    try {
        if (workflow) {
            // An event that overrides the workflow is not tied to a pending assignment, but it
            // still gets a temporary key.
            if (!added->IsOverrideWorkflow()) {
                m_pEvents->LinkToPendingAssignment(*added, *workflow, m_nCurrentState, position);
            }
            m_pEvents->AssignTemporaryKey(*added, *workflow);
        }
        m_pEvents->InsertEventAt(added, position);
        inserted = true;
        if (workflow) {
            m_pEvents->MoveChildrenAfterParent(*added, *workflow, m_nCurrentState, position);
        }
    } catch (const CHVWorkflowReplayError&) {
        // If the error came before the insert, the event is added now, or it would be leaked. If
        // it came from moving the children, the event is already in the list, and a second insert
        // would make DeleteEvents free it twice.
        if (!inserted) {
            m_pEvents->InsertEventAt(added, position);
        }
    }
    m_bEditFlag = 0;
}

// Chooses the state from which a replay starts. A stored initial state is kept as long as the
// workflow still defines it; otherwise the workflow's default becomes both initial and current
// state. Without a workflow both states stay as they are.
void CDefect::SetInitialState(const CWorkflow* workflow) {
    m_bClosed = 0;
    if (m_nInitialState != -1 && workflow && workflow->FindStateDefinition(m_nInitialState)) {
        m_nCurrentState = m_nInitialState;
    } else if (workflow) {
        m_nInitialState = m_nCurrentState = workflow->GetDefaultStateID();
    }
}

// Recomputes the current state, the assigned users and the closed flag by replaying the events
// from the initial state. Callers get false only when the replay fails.
bool CDefect::UpdateStateFromEvents(const CWorkflow* workflow, const CHVDate* today) {
    SetInitialState(workflow);
    if (!workflow) {
        return true;
    }
    std::unique_ptr<CHVEvent> generated;
    // The replay works on a local copy, so after a failure m_nCurrentState still holds the start
    // state chosen by SetInitialState.
    int32_t state = m_nCurrentState;
    // The replay throws when neither start state exists; the issue answers false.
    try {
        if (today) {
            m_pEvents->ReplayWorkflow(state, m_nInitialState, m_assignedUsers, *workflow, generated,
                                      *today);
        } else {
            m_pEvents->ReplayWorkflow(state, m_nInitialState, m_assignedUsers, *workflow,
                                      generated);
        }
    } catch (const CHVWorkflowReplayError&) {
        return false;
    }
    m_nCurrentState = state;
    // The replay may produce an event of its own. It is added with a fresh order number but with a
    // null workflow, so AddEvent only sorts it in and does not link it or move children.
    if (generated) {
        std::unique_ptr<CDefectEvent> system(static_cast<CDefectEvent*>(generated.release()));
        AddEvent(std::move(system), true, nullptr);
    }
    // SetInitialState has already cleared m_bClosed, so a current state that the workflow does not
    // define leaves the issue open.
    if (const CStateDefinition* current = workflow->FindStateDefinition(m_nCurrentState)) {
        m_bClosed = current->GetStateAttribute() == kStateAttributeClosedValue ? 1 : 0;
    }
    // Runs last because it needs the final state and a list that already includes the generated
    // event.
    m_pEvents->RecalculateEventSummary(*workflow, m_nCurrentState);
    return true;
}

int32_t CDefect::GetLatestEventByUser(int32_t eventDefinitionId) const {
    CNBFieldValue value;
    int32_t kind = 0;
    // The key holds the event definition ID in the upper 16 bits and the field in the lower 16.
    // Definition 3 contributes 3 * 65536 = 196608, to which kEventFieldBy is added. The unsigned
    // casts keep the shift off signed values.
    const int32_t key = static_cast<int32_t>((static_cast<uint32_t>(eventDefinitionId) << 16) |
                                             static_cast<uint32_t>(kEventFieldBy));
    if (!m_pEvents->GetEventFieldValue(key, value, kind, nullptr, nullptr)) {
        return 0;
    }
    return value.m_nValue;
}

std::unique_ptr<CNBStringList> CDefect::GetEventNotes() const {
    return GetInformationEventNotes(nullptr);
}

// A null lookup gives the notes of all events that are not deleted. With a lookup, only events
// whose definition is informational count, and a lookup that has no workflow gives an empty list,
// since definitions cannot be resolved.
std::unique_ptr<CNBStringList> CDefect::GetInformationEventNotes(const CNBLookup* lookup) const {
    auto notes = std::make_unique<CNBStringList>();
    const CWorkflow* workflow = lookup ? lookup->GetWorkflow() : nullptr;
    if (lookup && !workflow) {
        return notes;
    }
    for (int32_t i = 1; i <= GetEventCount(); ++i) {
        const CDefectEvent* event = GetEvent(i);
        if (event->IsDeleted()) {
            continue;
        }
        if (workflow) {
            const CEventDefinition* definition =
                workflow->FindEventDefinition(event->GetEventDefinitionID());
            if (!definition || !definition->IsInformational()) {
                continue;
            }
        }
        notes->AddText(event->GetNotes().GetText());
    }
    return notes;
}

// Walks backwards so the latest entry into the state wins: if events led to state 2 on day 4,
// state 3 on day 6 and state 2 on day 9, asking for state 2 gives day 9. Deleted events and child
// events are passed over.
bool CDefect::GetStateEntryDate(CHVDate& date, int32_t stateId) const {
    for (int32_t i = GetEventCount(); i >= 1; --i) {
        const CDefectEvent* event = GetEvent(i);
        if (!event->IsDeleted() && event->IsTopLevel() && event->GetResultingState() == stateId) {
            date.Assign(event->GetDate());
            return true;
        }
    }
    // State 1 can be held without any event leading to it, so the date of the first reported-by
    // record stands in. For other states a false answer leaves the caller's date untouched.
    if (stateId == 1) {
        GetDateFound(date);
        return date.IsSet();
    }
    return false;
}

// Writes the date only when the issue is closed and a closing event exists; otherwise the caller's
// value remains, so it should be initialised before the call.
void CDefect::GetClosedDate(CHVDate& date) const {
    if (!IsClosed()) {
        return;
    }
    if (const CHVEvent* closing = m_pEvents->GetClosingEvent()) {
        date.Assign(closing->GetDate());
    }
}

// Returns 0 both for an open issue and for a closed one without a closing event.
int32_t CDefect::GetClosedByUserID() const {
    if (!IsClosed()) {
        return 0;
    }
    const CHVEvent* closing = m_pEvents->GetClosingEvent();
    return closing ? closing->GetUserID() : 0;
}

bool CDefect::HasReleaseNotes() const {
    return m_pEvents->HasReleaseNotes();
}

// ---------------------------------------------------------------- reported by

int16_t CDefect::GetReportedByCount() const {
    return m_pReportedBy ? static_cast<int16_t>(m_pReportedBy->GetEntryCount()) : 0;
}

CReportedByRecord* CDefect::GetReportedByRecord(int32_t position) const {
    return m_pReportedBy ? m_pReportedBy->GetAt(position) : nullptr;
}

void CDefect::RemoveReportedByRecord(int32_t position) {
    if (!m_pReportedBy) {
        return;
    }
    m_pReportedBy->DeleteAt(position);
    // The issue keeps its own copy of the first record's fields. Removing position 1 changes which
    // record is first, so the copy is refreshed; removing a later one cannot affect it.
    if (position == 1) {
        CopyFirstReportedByFields();
    }
}

// Keeps the records sorted by order number and raises the counter in the same way as AddEvent does
// for events.
void CDefect::AddReportedByRecord(std::unique_ptr<CReportedByRecord> record, bool numberIt) {
    if (!record || !m_pReportedBy) {
        return;
    }
    if (numberIt) {
        record->SetOrderNumber(m_nNextReportedByOrder++);
    } else if (record->GetOrderNumber() >= m_nNextReportedByOrder) {
        m_nNextReportedByOrder = static_cast<int16_t>(record->GetOrderNumber() + 1);
    }
    const int32_t count = m_pReportedBy->GetEntryCount();
    int32_t position = count + 1;
    for (int32_t i = 1; i <= count; ++i) {
        // The strict comparison puts a record behind those with an equal number. With orders 1, 2
        // and 5, a new record with order 3 gets position 3; if none is greater, it goes to the
        // end.
        if (m_pReportedBy->GetAt(i)->GetOrderNumber() > record->GetOrderNumber()) {
            position = i;
            break;
        }
    }
    if (m_pReportedBy->InsertAt(position, std::move(record)) == 1) {
        CopyFirstReportedByFields();
    }
}

// Brings the issue's own fields in line with record 1. It has to run after a change to which
// record is first or to the copied fields of that record.
void CDefect::CopyFirstReportedByFields() {
    const CReportedByRecord* first = GetReportedByRecord(1);
    if (!first) {
        m_nFoundBy = 0;
        m_dateFound.Clear();
        m_nTestConfiguration = 0;
        return;
    }
    m_nFoundBy = first->GetFoundByID();
    m_dateFound = first->GetDateFound();
    m_strVersionFound.AssignString(first->GetVersionFound());
    m_strDescription.AssignString(first->GetDescription());
    m_strSteps.AssignString(first->GetStepsToReproduce());
    m_strOtherHwSw.AssignString(first->GetOtherHwSw());
    m_nTestConfiguration = first->GetConfigID();
}

int32_t CDefect::GetFoundByUserID() const {
    const CReportedByRecord* first = GetReportedByRecord(1);
    return first ? first->GetFoundByID() : 0;
}

// AddReportedByRecord sorts by order number, so the last record is the one with the highest
// number, not necessarily the one with the latest date.
int32_t CDefect::GetLastFoundByUserID() const {
    const CReportedByRecord* last = GetReportedByRecord(GetReportedByCount());
    return last ? last->GetFoundByID() : 0;
}

// The pointer refers to the date of the first record and is usable only while that record exists;
// null means there are no records.
const CHVDate* CDefect::GetDateFoundObject() const {
    const CReportedByRecord* first = GetReportedByRecord(1);
    return first ? &first->GetDateFound() : nullptr;
}

void CDefect::GetDateFound(CHVDate& date) const {
    if (const CHVDate* found = GetDateFoundObject()) {
        date = *found;
    } else {
        // Clearing keeps a stale date from surviving in the caller's object; GetStateEntryDate
        // relies on this when it tests IsSet afterwards.
        date.Clear();
    }
}

bool CDefect::IsFoundByUser(int32_t userId) const {
    for (int32_t i = 1; i <= GetReportedByCount(); ++i) {
        if (GetReportedByRecord(i)->GetFoundByID() == userId) {
            return true;
        }
    }
    return false;
}

// Appends one user ID per record without removing duplicates, so a user who reported twice appears
// twice. The optional second array receives the matching record position in the same step, which
// keeps both aligned if they start with equal length. The result is the total size of the user
// array, including what it held before the call.
int32_t CDefect::CollectFoundByUserIDs(CAdvDynamicArray& users, CAdvDynamicArray* numbers) const {
    for (int32_t i = 1; i <= GetReportedByCount(); ++i) {
        const int32_t id = GetReportedByRecord(i)->GetFoundByID();
        users.InsertItems(1, kArrayLastIndex, &id, sizeof(id));
        if (numbers) {
            numbers->InsertItems(1, kArrayLastIndex, &i, sizeof(i));
        }
    }
    return static_cast<int32_t>(users.GetCount());
}

int32_t CDefect::GetReproducedID() const {
    const CReportedByRecord* first = GetReportedByRecord(1);
    return first ? first->GetReproducedID() : 0;
}

bool CDefect::HasBetaSiteCustomerReport(const CNBLookup* lookup) const {
    if (!lookup) {
        return false;
    }
    for (int32_t i = 1; i <= GetReportedByCount(); ++i) {
        const CReportedByRecord* record = GetReportedByRecord(i);
        // Deleted records do not count, even when their user is a beta site customer.
        if (record->IsDeleted()) {
            continue;
        }
        const CUserBase* user = lookup->FindUser(record->GetFoundByID());
        if (user && user->IsCustomer() && user->IsBetaSite()) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<CNBStringList> CDefect::GetReportedByFieldTexts(int32_t field,
                                                                const CNBLookup* lookup) const {
    auto texts = std::make_unique<CNBStringList>();
    for (int32_t i = 1; i <= GetReportedByCount(); ++i) {
        const CReportedByRecord* record = GetReportedByRecord(i);
        // Fields 54, 58 and 64 come from the record itself and are added for each record, empty or
        // not. Field 39 is looked up through the record's user and added only when it has text, so
        // those entries need not line up with record positions.
        switch (field) {
            case 54:
                texts->AddText(record->GetDescription().GetText());
                break;
            case 58:
                texts->AddText(record->GetStepsToReproduce().GetText());
                break;
            case 64:
                texts->AddText(record->GetOtherHwSw().GetText());
                break;
            case 39: {
                const CUserBase* user = lookup ? lookup->FindUser(record->GetFoundByID()) : nullptr;
                if (user && !user->GetCompany().IsEmpty()) {
                    texts->AddText(user->GetCompany().GetText());
                }
                break;
            }
            default:
                break;
        }
    }
    return texts;
}

// ---------------------------------------------------------------- history, files

int32_t CDefect::GetHistoryEventCount() const {
    return m_pHistory ? static_cast<int32_t>(m_pHistory->GetCount()) : 0;
}

CDefectHistoryEvent* CDefect::GetHistoryEvent(int32_t position) const {
    if (!m_pHistory || position < 1 || position > GetHistoryEventCount()) {
        return nullptr;
    }
    return m_pHistory->GetEventAt(static_cast<ArrayIndexT>(position));
}

void CDefect::AddHistoryEvent(std::unique_ptr<CDefectHistoryEvent> event) {
    // The list stores the bare pointer, so ownership is given up only after the append succeeded;
    // on failure the unique_ptr still frees the event.
    if (event && m_pHistory->AppendItem(reinterpret_cast<ListValue>(event.get()))) {
        event.release();
    }
}

int16_t CDefect::GetSCCFileCount() const {
    return m_pSccFiles ? static_cast<int16_t>(m_pSccFiles->GetCount()) : 0;
}

SCCFileRecord* CDefect::GetSCCFile(int32_t position) const {
    if (position < 1 || position > GetSCCFileCount()) {
        return nullptr;
    }
    return m_pSccFiles->GetAt(static_cast<ArrayIndexT>(position));
}

void CDefect::AddSCCFile(std::unique_ptr<SCCFileRecord> record) {
    m_pSccFiles->AddFile(std::move(record));
}

void CDefect::RemoveSCCFile(int32_t position) {
    // GetSCCFile serves as the range check, so an invalid position does nothing.
    if (GetSCCFile(position)) {
        m_pSccFiles->Delete(static_cast<ArrayIndexT>(position));
    }
}

bool CDefect::HasAttachments() const {
    for (int32_t i = 1; i <= GetReportedByCount(); ++i) {
        if (GetReportedByRecord(i)->GetFileAttachmentCount() > 0) {
            return true;
        }
    }
    return m_pEvents->HasAttachments();
}

// Visits the attachments of the reported-by records first, then those of the events, each in list
// order. The callback must not be empty, since calling an empty std::function throws.
void CDefect::ForEachFileAttachment(const std::function<void(const CFileAttachment&)>& take) const {
    for (int32_t i = 1; i <= GetReportedByCount(); ++i) {
        const CReportedByRecord* report = GetReportedByRecord(i);
        for (int32_t a = 1; a <= report->GetFileAttachmentCount(); ++a) {
            take(*report->GetFileAttachment(a));
        }
    }
    for (int32_t n = 1; n <= GetEventCount(); ++n) {
        const CDefectEvent* event = GetEvent(n);
        for (int32_t a = 1; a <= event->GetFileAttachmentCount(); ++a) {
            take(*event->GetFileAttachment(a));
        }
    }
}

// ---------------------------------------------------------------- custom values

void CDefect::RemoveCustomFieldValue(const CNBFieldDefinition& definition) {
    // Only the issue's own custom fields qualify: an entity of 0 and an ID above 300, the same
    // limit that GetPopupValue and SetPopupValue use.
    if (definition.GetEntityRID() == 0 && definition.GetFieldID() > 300) {
        m_customValues.RemoveValue(definition.GetFieldID());
    }
}

bool CDefect::ReplaceCustomFieldValue(const CNBFieldDefinition& definition, int32_t oldId,
                                      int32_t newId) {
    // Values of fields that belong to events are kept in the event list, which may replace several
    // at once; the rest are in m_customValues, where a field has one value to check.
    if (IsEventOwner(definition.GetEntityRID())) {
        return m_pEvents->ReplaceCustomValue(&definition, oldId, newId) > 0;
    }
    const CCustomValue* value = m_customValues.FindValue(definition.GetFieldID());
    // IDs are stored as text, so the stored value is converted before comparing; a stored "12"
    // matches an oldId of 12.
    if (!value || std::atol(value->GetValue().GetText()) != oldId) {
        return false;
    }
    // The longest 32-bit number, -2147483648, takes 11 characters and a terminator, so 16 bytes
    // are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", newId);
    m_customValues.SetValue(definition.GetFieldID(), text);
    return true;
}

// Returns -1 when no field yields a text. The started flag makes the first value replace that
// marker instead of being added to it: "2.5", an empty text and "4" give 6.5, not 5.5.
double CDefect::SumFieldValues(const CAdvDynamicArray& fields, CHVLookup* lookup) const {
    double sum = -1.0;
    bool started = false;
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        CNBString text;
        if (!GetFieldValueAsStringForProject(fields.GetValue(i), text, lookup) || text.IsEmpty()) {
            continue;
        }
        const double value = std::atof(text.GetText());
        sum = started ? sum + value : value;
        started = true;
    }
    return sum;
}

int32_t CDefect::GetPopupValue(const CHVLookup*, int32_t field, int32_t reportedBy) const {
    switch (field) {
        case 3:
            return m_nProduct;
        case 4:
            return m_nType;
        case 5:
            return m_nPriority;
        case 24:
            return m_nComponent;
        case 33:
            return m_nSeverity;
        case 43:
            return m_nDisposition;
        // Fields 11 and 13 are kept per reported-by record, so only they use the reportedBy
        // position; a position without a record gives 0.
        case 11:
        case 13: {
            const CReportedByRecord* record = GetReportedByRecord(reportedBy);
            if (!record) {
                return 0;
            }
            return field == 11 ? record->GetReproducedID() : record->GetConfigID();
        }
        default:
            // IDs above 300 are custom fields; other IDs without a case answer 0.
            return field > 300 ? m_customValues.GetValueAsInt(field) : 0;
    }
}

void CDefect::SetPopupValue(const CHVLookup*, int32_t field, int32_t id, int32_t reportedBy) {
    switch (field) {
        case 3:
            m_nProduct = id;
            return;
        case 4:
            m_nType = id;
            return;
        case 5:
            m_nPriority = id;
            return;
        case 24:
            m_nComponent = id;
            return;
        case 33:
            m_nSeverity = id;
            return;
        case 43:
            m_nDisposition = id;
            return;
        case 11:
        case 13: {
            CReportedByRecord* record = GetReportedByRecord(reportedBy);
            if (!record) {
                return;
            }
            if (field == 11) {
                record->SetReproducedID(id);
            } else if (id == CReportedByRecord::kOwnConfigId) {
                record->SetConfigType(CReportedByRecord::kConfigOwn);
                record->SetConfigID(0);
            } else {
                record->SetConfigType(CReportedByRecord::kConfigStandard);
                record->SetConfigID(id);
            }
            // m_nTestConfiguration is copied from record 1, so editing that record has to refresh
            // the copy.
            if (reportedBy == 1) {
                CopyFirstReportedByFields();
            }
            return;
        }
        default:
            // Custom values are stored as text, so ID 42 is written as "42". Unlisted IDs up to
            // 300 are ignored.
            if (field > 300) {
                char text[16];
                std::snprintf(text, sizeof(text), "%d", id);
                m_customValues.SetValue(field, text);
            }
            return;
    }
}

int32_t CDefect::GetValueId(int32_t fieldKey, int32_t reportedByIndex) const {
    // Only the field ID part of the key selects the value, and no lookup is needed because
    // GetPopupValue ignores that argument.
    return GetPopupValue(nullptr, FieldKeyFieldId(fieldKey), reportedByIndex);
}

void CDefect::SetValueId(int32_t fieldKey, int32_t reportedByIndex, int32_t id) {
    SetPopupValue(nullptr, FieldKeyFieldId(fieldKey), id, reportedByIndex);
}

// ---------------------------------------------------------------- link state

void CDefect::ResetLinkState() {
    m_bHasLinks = m_bHasBrokenLinks = m_bIsLinkParent = m_bIsLinkChild = 0;
    // UpdateLinkState fills these two from MayReOpen and MayClose, so an issue without known links
    // starts with both allowed.
    m_bLinkFlagA = m_bLinkFlagB = 1;
    SetLinkAttributes(nullptr);
}

void CDefect::SetLinkBytes(bool hasLinks, bool broken, bool parent, bool child, bool flagA,
                           bool flagB) {
    m_bHasLinks = hasLinks;
    m_bHasBrokenLinks = broken;
    m_bIsLinkParent = parent;
    m_bIsLinkChild = child;
    m_bLinkFlagA = flagA;
    m_bLinkFlagB = flagB;
}

// Takes over the flags of an index entry and tells whether one of them changed. An entry for
// another item is refused and leaves the issue as it was.
bool CDefect::UpdateLinkState(const CLinkedItemInfo& info, int32_t) {
    if (info.GetItemID() != m_nRecordId) {
        return false;
    }
    bool changed = false;
    auto take = [&changed](uint8_t& mine, bool theirs) {
        const uint8_t value = theirs ? 1 : 0;
        // The assignment stands apart from the || test, so each flag is stored even after an
        // earlier one has already differed.
        changed = changed || mine != value;
        mine = value;
    };
    // The index entry's second flag is its has-links byte.
    take(m_bHasLinks, info.m_bSecondFlag);
    take(m_bLinkFlagA, info.MayReOpen());
    take(m_bLinkFlagB, info.MayClose());
    take(m_bHasBrokenLinks, info.IsInBrokenLink());
    take(m_bIsLinkParent, info.IsParent());
    take(m_bIsLinkChild, info.IsChild());
    return changed;
}

// Replaces the held list with a clone, so the caller keeps its own, and reports whether the
// content changed. With no list held, the answer is true without a comparison.
bool CDefect::SetLinkAttributes(const CLinkAttributesList* list) {
    bool differs = true;
    if (m_pLinkAttributes) {
        CNBReqBuffer held;
        CNBReqBuffer given;
        // Both lists are compared by their encoded bytes, which has to happen before the held one
        // is replaced below.
        CLinkAttributesList::WriteToReqBuffer(m_pLinkAttributes.get(), held);
        CLinkAttributesList::WriteToReqBuffer(list, given);
        differs = !held.IsEqual(given);
    }
    // The clone is finished before the old list is freed, so passing the held list itself works.
    m_pLinkAttributes = list ? list->Clone() : nullptr;
    return differs;
}

// The reverse of UpdateLinkState, pairing the same flags with the same properties. The status
// comes from field 6 as display text, which is why a lookup is passed in.
void CDefect::GetLinkedItemInfo(CLinkedItemInfo& info, CHVLookup* lookup) const {
    CNBString status;
    GetFieldValueAsStringForProject(6, status, lookup);
    info.SetFromIssue(m_nRecordId, m_nDefectNum, m_strSummary.GetText(), status.GetText(),
                      IsClosed());
    info.m_bSecondFlag = m_bHasLinks != 0;
    info.SetInBrokenLink(m_bHasBrokenLinks != 0);
    info.SetIsParent(m_bIsLinkParent != 0);
    info.SetIsChild(m_bIsLinkChild != 0);
    info.SetMayReOpen(m_bLinkFlagA != 0);
    info.SetMayClose(m_bLinkFlagB != 0);
}
