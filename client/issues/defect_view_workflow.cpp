// The issue's workflow events in the issue window: which events are valid,
// entering one from a command or the Source Code page, viewing, editing and
// deleting them, Override Workflow, and the Activities menu for the issue.
// Every change stays in the working issue until it is saved.

#include <algorithm>
#include <memory>
#include <vector>

#include <QMenu>
#include <QPointer>

#include "client/issues/defect_event_dlg.h"
#include "client/issues/defect_event_entry.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/shell/base/app_base.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/security.h"
// The fetch result the window takes over owns both of these.
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/options/db_options.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// Carries a workflow command from the menu to a change in the working issue.
// OnUpdateWorkflowCommand decides what is enabled and OnWorkflowCommand dispatches to the add,
// view, edit and delete methods. Those that change events ask the user first, then check that the
// window and its issue are still the ones they started with, since a modal loop can outlive both.
// After that they alter the event list, have the issue recompute its state, and end in
// AfterEventChange, which needs that state to be current already.
constexpr int32_t kWorkflowRightOverride = 131;
// Compared with an event's user id: EditEvent opens an event that carries this id for viewing
// only.
constexpr int32_t kWorkflowSystemEvent = -2;
constexpr char kWorkflowDeleteQuestion[] = "Are you sure you want to delete the selected event?";
constexpr char kWorkflowDeleteChildren[] =
    "This event has child events. Do you want to delete the child events with this event?";

// A deleted definition counts as missing, as do a null workflow and an order nobody holds, so
// callers need just one null test.
const CEventDefinition* WorkflowEventByOrder(const CWorkflow* workflow, int32_t order) {
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    const auto* definition = events != nullptr
                                 ? static_cast<const CEventDefinition*>(events->FindByOrder(order))
                                 : nullptr;
    return definition != nullptr && !definition->IsDeleted() ? definition : nullptr;
}

// Whether the issue still holds the event and its children.
bool WorkflowHoldsEvents(const CDefect& defect, const CDefectEvent* event,
                         const std::vector<CDefectEvent*>& children) {
    // Compares addresses and never dereferences the wanted pointer, so the test also works for an
    // event that has been destroyed in the meantime. Positions run from 1 to the count, inclusive.
    const auto holds = [&defect](const CDefectEvent* wanted) {
        for (int32_t position = 1; position <= defect.GetEventCount(); ++position) {
            if (defect.GetEvent(position) == wanted) {
                return true;
            }
        }
        return false;
    };
    return holds(event) && std::all_of(children.begin(), children.end(), holds);
}

// A missing document or missing options read as the option being off.
bool WorkflowProjectOption(const CDBDoc* document, NBDbOptionMember option) {
    const CNBDbOptions* options = document != nullptr ? document->GetProjectOptions() : nullptr;
    return options != nullptr && options->GetFlag(option);
}

}  // namespace

// ---------------------------------------------------------------- validity

bool CDefectView::IsEventValidForIssue(const CEventDefinition* definition) const {
    const CDBDoc* document = GetDBDoc();
    const CDefect* defect = GetDefect();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    if (security == nullptr || defect == nullptr || workflow == nullptr || definition == nullptr) {
        return false;
    }
    // Once the null tests pass, the issue's override flag settles the answer: with it set, both
    // exits below return true. Without it, a missing right, a read-only window or another user's
    // lock gives false, and after that the workflow decides from the current state and from
    // whether the user is assigned.
    const bool override = defect->IsOverrideWorkflow();
    if (!security->IsEventAllowed(definition->GetRecordID()) || IsWindowReadOnly() ||
        IsLockedByOther()) {
        return override;
    }
    const bool assigned = override || defect->IsAssignedToUser(document->GetUserID());
    return override || workflow->IsEventAllowedInState(definition->GetRecordID(),
                                                       defect->GetCurrentState(), assigned);
}

// Code 0 means that no link restriction applies. Informational events and issues under override
// get it whatever their links are; otherwise the issue's two link flags determine the code.
// AddEvent and EditEvent pass the result on to the event dialog.
int32_t CDefectView::GetEventLinkRestriction(const CEventDefinition& definition) const {
    const CDefect* defect = GetDefect();
    if (definition.IsInformational() || defect == nullptr || defect->IsOverrideWorkflow()) {
        return 0;
    }
    return NBLinkRestrictionCode(defect->GetLinkFlagA(), defect->GetLinkFlagB());
}

// ---------------------------------------------------------------- the menu

void CDefectView::RefreshActivitiesMenu() {
    CDBDoc* document = GetDBDoc();
    CHVWinAppBase* app = NBGetAppBase();
    // With the option off, the menu is left as it is. The helper also returns false for a null
    // document, which is why document can be dereferenced below.
    if (app == nullptr || !WorkflowProjectOption(document, kOptEnabledEventsOnly)) {
        return;
    }
    const CWorkflow* workflow = document->GetWorkflow();
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    CAdvDynamicArray valid(4);
    // The highest order: deleted definitions leave gaps.
    int32_t last = 0;
    // GetAt counts from 1. Looping to the count alone would lose events: with three definitions of
    // orders 1, 2 and 5 the count is 3, but the loop below has to reach 5. A null or empty list
    // leaves last at 0, and an empty array goes to the application.
    for (uint32_t i = 1; events != nullptr && i <= events->GetCount(); ++i) {
        last = std::max(last, events->GetAt(static_cast<int32_t>(i))->GetOrder());
    }
    for (int32_t order = 1; order <= last; ++order) {
        const CEventDefinition* definition = WorkflowEventByOrder(workflow, order);
        if (definition != nullptr && definition->IsActive() && IsEventValidForIssue(definition)) {
            // Going through uint32_t keeps a negative id from being sign-extended should ListValue
            // be wider than 32 bits.
            valid.AppendItem(
                static_cast<ListValue>(static_cast<uint32_t>(definition->GetRecordID())));
        }
    }
    app->RefreshActivitiesMenu(&valid);
}

// ---------------------------------------------------------------- entering

bool CDefectView::RunEventDialog(CDefectEvent& event, int16_t mode, int32_t restriction,
                                 bool readOnly, const char* presetNotes) {
    // The dialog works on the caller's event through a pointer, so the caller must keep that event
    // alive for the whole modal run. Only kIdOk yields true; any other way of closing counts as
    // cancel, and the callers then drop their event or copy.
    CDBDoc* document = GetDBDoc();
    CDefect* defect = GetDefect();
    CDefectEventDlg dialog(this);
    if (presetNotes != nullptr) {
        dialog.SetPresetNotes(presetNotes);
    }
    // The issue's other events are handed over only when editing; for adding and viewing the
    // dialog gets null here.
    const CDefectEventList* events =
        mode == kEventDlgEdit && defect != nullptr ? &defect->GetEventList() : nullptr;
    dialog.SetupDefectEvent(document, mode, document != nullptr ? document->GetWorkflow() : nullptr,
                            restriction, &event, readOnly, events, defect, nullptr);
    return NBRunModal(dialog) == kIdOk;
}

// Common last step of every add, edit and delete. Call it after UpdateStateFromEvents, because it
// copies the issue's current state into m_nStateId. A null select asks for no particular row.
void CDefectView::AfterEventChange(const CHVEvent* select) {
    CDefect* defect = GetDefect();
    if (defect != nullptr) {
        m_nStateId = defect->GetCurrentState();
    }
    SetModified(true);
    // The list is rebuilt before the selection is made, since a newly added or replaced event has
    // no row until then. The selection handler runs only if SelectEvent found the event.
    RefreshEventList();
    if (select != nullptr && m_pEventTable != nullptr && m_pEventTable->SelectEvent(select)) {
        OnEventSelectionChanged();
    }
    // When the update callback is set it runs in place of the direct menu refresh, not in addition
    // to it.
    if (m_eventButtonsUpdate) {
        m_eventButtonsUpdate();
        return;
    }
    RefreshActivitiesMenu();
}

// The command id encodes the definition's order as an offset from kDefectEventCommandFirst: first
// + 3 looks up order 3. An order with no live definition does nothing.
void CDefectView::AddEvent(int32_t command) {
    CDBDoc* document = GetDBDoc();
    CDefect* defect = GetDefect();
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    const CEventDefinition* definition =
        WorkflowEventByOrder(workflow, command - kDefectEventCommandFirst);
    if (definition == nullptr || defect == nullptr) {
        return;
    }
    const int32_t restriction = GetEventLinkRestriction(*definition);
    // Tested before the dialog opens, so the user is not asked to fill in an event that the links
    // would then forbid. A non-null definition implies a non-null workflow here.
    if (!workflow->IsEventAllowedForLinkRestriction(definition, restriction)) {
        LabelMessageBox(kDefectLinkRestricted, kMbOk | kMbIconExclamation);
        return;
    }
    auto event = std::make_unique<CDefectEvent>();
    event->SetEventDefinition(*definition);
    // Under override the event itself records the fact and the user who entered it.
    if (defect->IsOverrideWorkflow()) {
        event->SetOverrideWorkflow(true);
        event->SetOverrideUserID(document->GetUserID());
    }
    QPointer<CDefectView> alive(this);
    const bool ok = RunEventDialog(*event, kEventDlgAdd, restriction, false, nullptr);
    // The order of these tests matters: alive has to be checked before GetDefect, which would
    // otherwise run on a destroyed view. The comparison with defect catches a window that took
    // over another issue while the dialog was open. On this return the unique_ptr frees the new
    // event.
    if (!ok || alive.isNull() || GetDefect() != defect) {
        return;
    }
    // Ownership passes to the issue. The state is recomputed only after the event is in the list,
    // so that AfterEventChange sees its effect.
    defect->AddEvent(std::move(event), true, workflow);
    defect->UpdateStateFromEvents(workflow);
    AfterEventChange(nullptr);
}

// Unlike AddEvent, this finds the definition by its id rather than by its order, and presets the
// notes with the given text.
void CDefectView::AddEventFromSourceControl(int32_t definitionId, const char* text) {
    CDBDoc* document = GetDBDoc();
    CDefect* defect = GetDefect();
    const CWorkflow* workflow = document != nullptr ? document->GetWorkflow() : nullptr;
    const CEventDefinition* definition =
        workflow != nullptr ? workflow->FindEventDefinition(definitionId) : nullptr;
    if (definition == nullptr || defect == nullptr) {
        return;
    }
    // This path knows no code 3 and does not look at the override flag.
    int32_t restriction = 0;
    if (!definition->IsInformational()) {
        // Flag A is looked at first: with A unset the code is 1, whatever B says; with A set and B
        // unset it is 2; with both set it is 0.
        restriction = !defect->GetLinkFlagA() ? 1 : !defect->GetLinkFlagB() ? 2 : 0;
    }
    if (!workflow->IsEventAllowedForLinkRestriction(definition, restriction)) {
        LabelMessageBox(kDefectLinkRestricted, kMbOk | kMbIconExclamation);
        return;
    }
    auto event = std::make_unique<CDefectEvent>();
    event->SetEventDefinition(*definition);
    QPointer<CDefectView> alive(this);
    // Null text is replaced by a non-null string, because RunEventDialog skips SetPresetNotes for
    // null.
    const bool ok =
        RunEventDialog(*event, kEventDlgAdd, restriction, false, text != nullptr ? text : "");
    if (!ok || alive.isNull() || GetDefect() != defect) {
        return;
    }
    defect->AddEvent(std::move(event), true, workflow);
    defect->UpdateStateFromEvents(workflow);
    AfterEventChange(nullptr);
}

// ---------------------------------------------------------------- the selected event

bool CDefectView::CanEditSelectedEvent() const {
    const CDBDoc* document = GetDBDoc();
    const CDefect* defect = GetDefect();
    const CDefectEvent* event =
        m_pEventTable != nullptr ? m_pEventTable->GetSelectedEvent() : nullptr;
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    // The security object comes from the document, so a non-null security also proves document
    // non-null for GetUserID. The answer takes in whether the issue is closed, who entered the
    // event and who is asking.
    return event != nullptr && defect != nullptr && security != nullptr &&
           security->CanEditEvent(defect->IsClosed(), event->GetUserID(), document->GetUserID(),
                                  event->GetRecordID());
}

// Same pattern as CanEditSelectedEvent, but no user ids are passed, so who entered the event is
// not part of this question.
bool CDefectView::CanDeleteSelectedEvent() const {
    const CDBDoc* document = GetDBDoc();
    const CDefect* defect = GetDefect();
    const CDefectEvent* event =
        m_pEventTable != nullptr ? m_pEventTable->GetSelectedEvent() : nullptr;
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return event != nullptr && defect != nullptr && security != nullptr &&
           security->CanDeleteEvent(defect->IsClosed(), event->GetRecordID());
}

void CDefectView::ViewEvent() {
    CDBDoc* document = GetDBDoc();
    if (m_pWorkflowPage == nullptr || m_pEventTable == nullptr || document == nullptr ||
        document->GetWorkflow() == nullptr) {
        return;
    }
    if (CDefectEvent* event = m_pEventTable->GetSelectedEvent()) {
        // The dialog gets the event itself and not a copy, hence the read-only flag. The result is
        // ignored because nothing is to be written back.
        RunEventDialog(*event, kEventDlgView, 0, true, nullptr);
    }
}

// Doubles as the view command: a read-only window, a missing edit right and a system event all end
// in ViewEvent. This lets the double click call it without checking rights first.
void CDefectView::EditEvent() {
    if (IsWindowReadOnly()) {
        ViewEvent();
        return;
    }
    CDBDoc* document = GetDBDoc();
    CDefect* defect = GetDefect();
    CDefectEvent* event = m_pEventTable != nullptr ? m_pEventTable->GetSelectedEvent() : nullptr;
    if (event == nullptr || defect == nullptr || document == nullptr) {
        return;
    }
    if (!CanEditSelectedEvent() || event->GetUserID() == kWorkflowSystemEvent) {
        ViewEvent();
        return;
    }
    const CWorkflow* workflow = document->GetWorkflow();
    // The copy carries copies of the attachments: Cancel leaves the event as it was.
    std::unique_ptr<CDefectEvent> copy(static_cast<CDefectEvent*>(event->Clone().release()));
    if (copy == nullptr) {
        return;
    }
    // The wire form leaves the local paths out, and a file attached since
    // the last save would then find nothing to upload.
    copy->GetFileAttachments().CopyFrom(event->GetFileAttachments());
    const CEventDefinition* definition =
        workflow != nullptr ? workflow->FindEventDefinition(event->GetEventDefinitionID())
                            : nullptr;
    const int32_t restriction = definition != nullptr ? GetEventLinkRestriction(*definition) : 0;
    QPointer<CDefectView> alive(this);
    if (!RunEventDialog(*copy, kEventDlgEdit, restriction, false, nullptr) || alive.isNull() ||
        GetDefect() != defect) {
        return;
    }
    // The original is found by address and leaves the list only now, after OK. The loop stops at
    // once, as the removal changes the count it runs against. The event pointer is not used past
    // this point.
    for (int32_t position = 1; position <= defect->GetEventCount(); ++position) {
        if (defect->GetEvent(position) == event) {
            defect->RemoveEvent(position);
            break;
        }
    }
    // Recomputed here with the old event gone, so that AddEvent meets the issue as it stands
    // without it, and once more below with the edited event in place.
    defect->UpdateStateFromEvents(workflow);
    // Taken before the move, which leaves copy null. AfterEventChange uses the pointer to select
    // the edited event again.
    const CDefectEvent* edited = copy.get();
    defect->AddEvent(std::move(copy), false, workflow);
    defect->UpdateStateFromEvents(workflow);
    AfterEventChange(edited);
}

void CDefectView::DeleteEvent() {
    // The window may go while a question is open (a change list, a forced
    // logoff): nothing of it is used after that.
    QPointer<CDefectView> alive(this);
    if (NBMessageBox(kWorkflowDeleteQuestion, kMbYesNo | kMbIconQuestion | kMbDefButton2) !=
            kIdYes ||
        alive.isNull()) {
        return;
    }
    // Read only after the question has been answered, so the event deleted is the one selected at
    // that moment and no pointer is carried across the message box.
    CDBDoc* document = GetDBDoc();
    CDefect* defect = GetDefect();
    CDefectEvent* event = m_pEventTable != nullptr && m_pWorkflowPage != nullptr
                              ? m_pEventTable->GetSelectedEvent()
                              : nullptr;
    if (event == nullptr || defect == nullptr || document == nullptr) {
        return;
    }
    // Child events: the responses of a multi-user assignment to this one.
    std::vector<CDefectEvent*> children;
    for (int32_t position = 1; position <= defect->GetEventCount(); ++position) {
        CDefectEvent* other = defect->GetEvent(position);
        // A parent of -1 means the event has none. For a selected event with link key 12, events
        // with parent 12 are collected, and those with parent -1 or 7 are not.
        if (other != event && other->GetMultiUserParent() != -1 &&
            other->GetMultiUserParent() == event->GetLinkKey()) {
            children.push_back(other);
        }
    }
    bool withChildren = false;
    if (!children.empty()) {
        // Three outcomes: Yes deletes the children too, No deletes only the selected event and
        // leaves the children, Cancel deletes nothing. The third button, Cancel, is the default.
        const int32_t answer =
            NBMessageBox(kWorkflowDeleteChildren, kMbYesNoCancel | kMbIconQuestion | kMbDefButton3);
        // The pointers gathered above were held across a second message box. They are used again
        // only if the same view still shows the same issue and that issue still lists every one of
        // them.
        if (answer == kIdCancel || alive.isNull() || GetDefect() != defect ||
            !WorkflowHoldsEvents(*defect, event, children)) {
            return;
        }
        withChildren = answer == kIdYes;
    }
    // Searches again for each event, because a removal shifts the positions behind it: with
    // children at 3 and 4, removing the first moves the second to 3. Remembered positions would
    // hit the wrong event.
    const auto remove = [defect](const CDefectEvent* gone) {
        for (int32_t position = 1; position <= defect->GetEventCount(); ++position) {
            if (defect->GetEvent(position) == gone) {
                defect->RemoveEvent(position);
                return;
            }
        }
    };
    if (withChildren) {
        for (const CDefectEvent* child : children) {
            remove(child);
        }
    }
    remove(event);
    // Once is enough, after the last removal, since nothing in between reads the state.
    defect->UpdateStateFromEvents(document->GetWorkflow());
    AfterEventChange(nullptr);
}

// ---------------------------------------------------------------- Override Workflow

void CDefectView::OnOverrideWorkflow() {
    if (CDefect* defect = GetDefect()) {
        // From here on IsEventValidForIssue accepts any definition the workflow offers,
        // GetEventLinkRestriction returns 0, and AddEvent marks new events as overridden.
        defect->SetOverrideWorkflow(true);
    }
}

// Override is offered only where the workflow could hold the user back: an open issue in a state
// reserved for assigned users, or a linked issue whose relevant flag is off.
bool CDefectView::OnUpdateOverrideWorkflow() const {
    const CDBDoc* document = GetDBDoc();
    const CDefect* defect = GetDefect();
    if (defect == nullptr || document == nullptr || !HasRight(kWorkflowRightOverride) ||
        IsWindowReadOnly()) {
        return false;
    }
    const CWorkflow* workflow = document->GetWorkflow();
    const CStateDefinition* state =
        workflow != nullptr ? workflow->FindStateDefinition(defect->GetCurrentState()) : nullptr;
    const bool closed = defect->IsClosed();
    if (state != nullptr && state->IsOnlyAssignedUsers() && !closed) {
        return true;
    }
    // Flag B counts for an open issue and flag A for a closed one. A closed, linked issue with A
    // off gives true; with A on it gives false, whatever B is. A closed issue in a state for
    // assigned users only is decided here as well.
    return defect->HasLinks() &&
           ((!closed && !defect->GetLinkFlagB()) || (closed && !defect->GetLinkFlagA()));
}

// ---------------------------------------------------------------- commands

bool CDefectView::OnWorkflowCommand(int32_t id) {
    // True means the command was handled, even if it changed nothing. Event commands and the
    // override work from any page.
    if (id >= kDefectEventCommandFirst && id <= kDefectEventCommandLast) {
        AddEvent(id);
        return true;
    }
    if (id == kIdDefectOverrideWorkflow) {
        if (OnUpdateOverrideWorkflow()) {
            OnOverrideWorkflow();
        }
        return true;
    }
    // The item commands belong to this code only while the Workflow page is showing; false leaves
    // them to the caller on other pages.
    if (GetCurrentPageCode() != kDefectPageWorkflow) {
        return false;
    }
    switch (id) {
        case kIdDefectViewItem:
            ViewEvent();
            return true;
        case kIdDefectEditItem:
            EditEvent();
            return true;
        case kIdDefectDeleteItem:
            // DeleteEvent does not check the rights itself, so the test has to be here. EditEvent
            // needs none, as it falls back to viewing.
            if (!IsWindowReadOnly() && CanDeleteSelectedEvent()) {
                DeleteEvent();
            }
            return true;
        default:
            return false;
    }
}

// Sets the rule for the same ids that OnWorkflowCommand handles, with the same page test and
// return values; keep the two in step when adding a command.
bool CDefectView::OnUpdateWorkflowCommand(int32_t id, CNBCommandRule& rule) {
    if (id >= kDefectEventCommandFirst && id <= kDefectEventCommandLast) {
        const CDefect* defect = GetDefect();
        const CDBDoc* document = GetDBDoc();
        const bool override = defect != nullptr && defect->IsOverrideWorkflow();
        const CEventDefinition* definition = WorkflowEventByOrder(
            document != nullptr ? document->GetWorkflow() : nullptr, id - kDefectEventCommandFirst);
        rule.bEnabled = override || (definition != nullptr && IsEventValidForIssue(definition));
        return true;
    }
    if (id == kIdDefectOverrideWorkflow) {
        rule.bEnabled = OnUpdateOverrideWorkflow();
        return true;
    }
    if (GetCurrentPageCode() != kDefectPageWorkflow) {
        return false;
    }
    const bool selected = m_pEventTable != nullptr && m_pEventTable->GetSelectedEvent() != nullptr;
    // Expands field labels in a local CNBString and returns a std::string, so the text outlives
    // the local. The part after the tab is the shortcut.
    const auto expanded = [](const char* text) {
        CNBString label(text);
        ExpandFieldLabels(label);
        return std::string(label.GetText());
    };
    switch (id) {
        case kIdDefectViewItem:
            rule.strText = expanded("View Event...\tAlt+Enter");
            rule.bEnabled = selected;
            return true;
        case kIdDefectEditItem:
            rule.strText = expanded("Edit Event...\tCtrl+E");
            // Stricter than EditEvent, which would still open the event for viewing; that is what
            // the View command is for.
            rule.bEnabled = selected && !IsWindowReadOnly() && CanEditSelectedEvent();
            return true;
        case kIdDefectDeleteItem:
            rule.strText = expanded("Delete Event\tAlt+Del");
            rule.bEnabled = selected && !IsWindowReadOnly() && CanDeleteSelectedEvent();
            return true;
        default:
            return false;
    }
}

void CDefectView::ShowEventContextMenu(const QPoint& globalPos) {
    if (GetCurrentPageCode() != kDefectPageWorkflow || m_pEventTable == nullptr ||
        m_pEventTable->GetSelectedEvent() == nullptr) {
        return;
    }
    // No Qt parent: the view may go while the menu runs, and only this
    // frame deletes the menu.
    QPointer<CDefectView> alive(this);
    QMenu menu;
    QAction* view = menu.addAction(QStringLiteral("View Event...\tAlt+Enter"));
    QAction* edit = menu.addAction(QStringLiteral("Edit Event...\tCtrl+E"));
    QAction* remove = menu.addAction(QStringLiteral("Delete Event\tAlt+Del"));
    edit->setEnabled(!IsWindowReadOnly() && CanEditSelectedEvent());
    remove->setEnabled(!IsWindowReadOnly() && CanDeleteSelectedEvent());
    // Runs its own event loop until the menu closes and returns null if nothing was chosen. The
    // action pointers remain valid afterwards because menu, which owns them, is still in scope.
    QAction* chosen = menu.exec(globalPos);
    if (alive.isNull() || chosen == nullptr) {
        return;
    }
    // Goes through OnWorkflowCommand rather than calling the methods directly, so the page and the
    // right to delete are tested again after the menu has closed.
    if (chosen == view) {
        OnWorkflowCommand(kIdDefectViewItem);
    } else if (chosen == edit) {
        OnWorkflowCommand(kIdDefectEditItem);
    } else if (chosen == remove) {
        OnWorkflowCommand(kIdDefectDeleteItem);
    }
}

// Call once per table: each call adds further connections, and a second one would open the menu
// and the dialog twice.
void CDefectView::ConnectWorkflowPage() {
    if (m_pEventTable == nullptr) {
        return;
    }
    // Without this policy Qt does not emit customContextMenuRequested.
    m_pEventTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the signal gives the point in viewport coordinates, so it is mapped from
    // the viewport; mapping from the table would be off by its headers. With this as context
    // object, Qt drops the connection when the view is destroyed.
    connect(m_pEventTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowEventContextMenu(m_pEventTable->viewport()->mapToGlobal(at));
    });
    connect(m_pEventTable, &QAbstractItemView::doubleClicked, this, [this] { EditEvent(); });
}
