#pragma once
// The web gateway edits a project's workflow one page request at a time
// while the issue server keeps the copy in the user's session:
//   CWebDefectWorkflowEditObj   the editable issue workflow plus what the
//                               pages need between requests: snapshots that
//                               undo a cancelled dialog, the selection of
//                               each tab, the event whose dialog is open and
//                               the list texts the pages show;
//   CWebDropdownFieldDefEditInfo(List)
//                               the pop-up fields of a project as the web
//                               gateway lists them.
// CEventDefinitionEditObj::ApplyWebForm (declared with the editing copies)
// is defined here too.
//
//     CWebDefectWorkflowEditObj copy;
//     copy.SnapshotEvent(event);                  // the dialog opens
//     event->ApplyWebForm(form, 0, &message, copy.GetStateList());
//     if (cancelled) copy.RestoreEvent(event);    // back as it was

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/sorted_list.h"
#include "model/items/tracked_item.h"
#include "model/workflow/defect_workflow_edit.h"

class CNBDropdownData;

// ---------------------------------------------------------------- web form keys

inline constexpr int32_t kWebFormKeyName = NBWireOrderCode("name");
inline constexpr int32_t kWebFormKeyDescription = NBWireOrderCode("desc");
inline constexpr int32_t kWebFormKeyAssignEffect = NBWireOrderCode("aeff");
inline constexpr int32_t kWebFormKeyTimeTrackingOption = NBWireOrderCode("ttot");
inline constexpr int32_t kWebFormKeyResultingStates = NBWireOrderCode("rsst");
inline constexpr int32_t kWebFormKeyQuickLinkIcon = NBWireOrderCode("wbfl");
inline constexpr int32_t kWebFormKeyInformational = NBWireOrderCode("info");
inline constexpr int32_t kWebFormKeyAllowAttachments = NBWireOrderCode("atch");
inline constexpr int32_t kWebFormKeyTimeTracking = NBWireOrderCode("dttf");
inline constexpr int32_t kWebFormKeyReleaseNotes = NBWireOrderCode("irel");
inline constexpr int32_t kWebFormKeyIncludeIcon = NBWireOrderCode("inic");
inline constexpr int32_t kWebFormKeyEnableForAllGroups = NBWireOrderCode("enfg");

// Web form modes: the dialog tab being posted.
inline constexpr int32_t kWebFormModeGeneral = 0;
inline constexpr int32_t kWebFormModeIcon = 1;

// The most resulting states one event may list from the web.
inline constexpr int32_t kMaxWebResultingStates = 363;

// ---------------------------------------------------------------- editing object

// What a page request says about the selection of its tab.
struct CWebWorkflowSelection {
    bool m_bItemSelected = false;
    int32_t m_nSelectedId = 0;
    // The selected event on the transitions tab.
    int32_t m_nSecondSelection = 0;
};

class CWebDefectWorkflowEditObj : public CDefectWorkflowEditObj {
public:
    enum : int32_t {
        kTabStates = 0,
        kTabEvents = 1,
        kTabTransitions = 2,
        kTabAssignRules = 3,
    };
    enum : int32_t {
        kSnapshotNone = -1,
        kSnapshotEvent = 1,
        kSnapshotTransition = 2,
    };

    CWebDefectWorkflowEditObj() = default;
    ~CWebDefectWorkflowEditObj() override;

    // ---- snapshots
    // The whole copy as configuration begins.
    bool SnapshotWorkflow();
    const CNBReqBuffer& GetWorkflowSnapshot() const { return m_workflowSnapshot; }

    // Each Snapshot... replaces the item snapshot; each Is...Changed compares
    // the record's present form with it; each Restore... reads it back only
    // when it is of that kind and was taken of that record (false otherwise).
    bool SnapshotEvent(const CEventDefinitionEditObj* event);
    bool IsEventChanged(const CEventDefinitionEditObj* event) const;
    bool RestoreEvent(CEventDefinitionEditObj* event);
    // Keyed by the transition's state id.
    bool SnapshotTransition(const CTransition* transition);
    bool IsTransitionChanged(const CTransition* transition) const;
    bool RestoreTransition(CTransition* transition);
    // The assignment rules' snapshot is the issue copy's own
    // (SnapshotAssignRules), shared with the desktop client's editor.
    // The edited event's fields, in their own snapshot; restoring before any
    // snapshot was taken changes nothing and answers false.
    bool SnapshotEventFields(const CNBFieldDefinitionListEditObj& fields);
    bool AreEventFieldsChanged(const CNBFieldDefinitionListEditObj& fields) const;
    bool RestoreEventFields(CNBFieldDefinitionListEditObj& fields);

    // ---- selection and the edited event
    // Nothing unless the request says an item is selected; on the
    // transitions tab its second selection is the selected event.
    void SetSelection(const CWebWorkflowSelection& request);

    // A new event of the list's kind, not in the list, with its fields and
    // owned here; the result of letting its basic field texts follow its name.
    bool BeginNewEvent();
    // The event stays in the workflow; it is only borrowed.
    void BeginEditEvent(CEventDefinitionEditObj* event);
    // Destroys an owned event; forgets a borrowed one.
    void ReleaseEditedEvent();
    // The edited event when its key is the id, else null.
    CEventDefinitionEditObj* GetEditedEvent(int32_t id) const;
    CEventDefinitionEditObj* GetEditedEvent() const { return m_pEditedEvent; }
    // Hands an owned new event over (to be added to the workflow); it stays
    // the edited event, borrowed from then on. Null when it was not owned.
    std::unique_ptr<CEventDefinitionEditObj> TakeEditedEvent();
    // Takes back a new event the workflow refused to add: owned and edited again.
    void ReturnEditedEvent(std::unique_ptr<CEventDefinitionEditObj> event);
    bool OwnsEditedEvent() const { return m_pOwnedEditedEvent != nullptr; }
    bool IsEditingExistingEvent() const { return m_nEditingExistingEvent != 0; }
    bool IsEditedEventAllowedSomewhere() const { return m_bEditedEventAllowedSomewhere; }

    // ---- page lists
    // Deleted records are skipped, entry ids are keys, the names are
    // HTML-encoded (they go into web pages). The drop-down is not emptied
    // first; left empty, it gets "<None Defined>" (id 0), else its first
    // entry is selected.
    void FillStateList(CNBDropdownData& dropdown) const;
    void FillEventList(CNBDropdownData& dropdown) const;
    void FillAssignRulesList(CNBDropdownData& dropdown) const;
    // The event's field definitions, ids the field ids; no "<None Defined>".
    void FillEventFieldList(CNBDropdownData& dropdown, const CEventDefinitionEditObj* event) const;

    // ---- page state
    int32_t GetCurrentTab() const { return m_nCurrentTab; }
    void SetCurrentTab(int32_t tab) { m_nCurrentTab = tab; }
    int32_t GetDialogMode() const { return m_nDialogMode; }
    void SetDialogMode(int32_t mode) { m_nDialogMode = mode; }
    int32_t GetSelectedTransitionState() const { return m_nSelectedTransitionState; }
    void SetSelectedTransitionState(int32_t id) { m_nSelectedTransitionState = id; }
    int32_t GetSelectedAssignRulesState() const { return m_nSelectedAssignRulesState; }
    void SetSelectedAssignRulesState(int32_t id) { m_nSelectedAssignRulesState = id; }
    int32_t GetSelectedState() const { return m_nSelectedState; }
    void SetSelectedState(int32_t id) { m_nSelectedState = id; }
    int32_t GetSelectedEvent() const { return m_nSelectedEvent; }
    void SetSelectedEvent(int32_t id) { m_nSelectedEvent = id; }
    // The event selected in the transition and assignment-rules dialogs.
    int32_t GetSelectedTransitionEvent() const { return m_nSelectedTransitionEvent; }
    void SetSelectedTransitionEvent(int32_t id) { m_nSelectedTransitionEvent = id; }
    int32_t GetSnapshotKind() const { return m_nSnapshotKind; }
    int32_t GetSnapshotId() const { return m_nSnapshotId; }
    // The event page's tab (0 general, 1 icon, 2 fields) and the field
    // selected on its fields tab.
    int32_t GetEventDialogTab() const { return m_nEventDialogTab; }
    void SetEventDialogTab(int32_t tab) { m_nEventDialogTab = tab; }
    int16_t GetEventDialogField() const { return m_nEventDialogField; }
    void SetEventDialogField(int16_t fieldId) { m_nEventDialogField = fieldId; }

private:
    // Replaces the item snapshot by what write puts there.
    template <class Write>
    bool TakeItemSnapshot(int32_t kind, int32_t id, Write write);
    bool IsItemSnapshotOf(int32_t kind, int32_t id) const {
        return m_nSnapshotKind == kind && m_nSnapshotId == id;
    }

    CNBReqBuffer m_workflowSnapshot;
    CNBReqBuffer m_itemSnapshot;
    CNBReqBuffer m_eventFieldsSnapshot;
    bool m_bHasEventFieldsSnapshot = false;
    int32_t m_nCurrentTab = kTabStates;
    int32_t m_nDialogMode = 2;
    int32_t m_nSelectedTransitionState = 0;
    int32_t m_nSelectedAssignRulesState = 0;
    int32_t m_nSelectedState = 0;
    int32_t m_nSelectedEvent = 0;
    int32_t m_nSelectedTransitionEvent = 0;
    int32_t m_nSnapshotKind = kSnapshotNone;
    int32_t m_nSnapshotId = 0;
    int32_t m_nEventDialogTab = 0;
    int16_t m_nEventDialogField = 0;
    // The edited event; when owned, m_pOwnedEditedEvent holds the same one.
    CEventDefinitionEditObj* m_pEditedEvent = nullptr;
    std::unique_ptr<CEventDefinitionEditObj> m_pOwnedEditedEvent;
    int32_t m_nEditingExistingEvent = 0;
    bool m_bEditedEventAllowedSomewhere = false;
};

// ---------------------------------------------------------------- pop-up fields

// 'eddi': a field of a workflow event; 'zddc': an issue field.
inline constexpr int32_t kWebDropdownKindEventField = 0x65646469;
inline constexpr int32_t kWebDropdownKindIssueField = 0x7A646463;

class CWebDropdownFieldDefEditInfo {
public:
    // Text count and four int32.
    static constexpr int32_t kMinWireBytes = 20;

    CWebDropdownFieldDefEditInfo() = default;

    // A null text is empty.
    void Init(const char* text, int32_t kind, int32_t ownerId, int32_t ownerOrder,
              int32_t position);

    // String text; int32 kind, owner id, position, owner order. The read
    // refuses a cut entry and an unknown kind.
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    template <class Ar>
    void Members(Ar& ar) {
        WorkflowText(ar, m_strText);
        CWorkflowWireGuard numbers{16};
        ar.Record(numbers);
        ar.Long(m_nKind);
        ar.Long(m_nOwnerId);
        ar.Long(m_nPosition);
        ar.Long(m_nOwnerOrder);
    }

    const CNBString& GetText() const { return m_strText; }
    int32_t GetKind() const { return m_nKind; }
    // The owning event's record id and order; 0 for issue fields.
    int32_t GetOwnerId() const { return m_nOwnerId; }
    int32_t GetOwnerOrder() const { return m_nOwnerOrder; }
    int32_t GetPosition() const { return m_nPosition; }

private:
    CNBString m_strText;
    int32_t m_nKind = kWebDropdownKindIssueField;
    int32_t m_nOwnerId = 0;
    int32_t m_nOwnerOrder = 0;
    int32_t m_nPosition = 0;
};

// Owns its entries.
class CWebDropdownFieldDefEditInfoList : public USortedList {
public:
    enum : int32_t { kSortByText = 1, kSortByOwner = 2 };

    CWebDropdownFieldDefEditInfoList() = default;
    ~CWebDropdownFieldDefEditInfoList() override;
    CWebDropdownFieldDefEditInfoList(const CWebDropdownFieldDefEditInfoList&) = delete;
    CWebDropdownFieldDefEditInfoList& operator=(const CWebDropdownFieldDefEditInfoList&) = delete;

    bool AddEntry(const char* text, int32_t kind, int32_t ownerId, int32_t ownerOrder,
                  int32_t position);
    void DeleteAll();
    CWebDropdownFieldDefEditInfo* GetEntryAt(ArrayIndexT index) const {
        return PtrAt<CWebDropdownFieldDefEditInfo>(index);
    }

    // int32 count, then every entry.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends the entries read; the count -1 reads nothing. A negative
    // count, one the message cannot hold or a refused entry answers false
    // with nothing added.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // Mode 1: by text without case. Mode 2: by kind, then owner order, then
    // text without case. Any other mode: all equal.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    void SortByText();
    void SortByOwner();
    int32_t GetSortMode() const { return m_nSortMode; }
    void SetSortMode(int32_t mode) { m_nSortMode = mode; }

private:
    int32_t m_nSortMode = kSortByText;
};
