#pragma once
// Editing copies of a workflow. The server builds a CWorkflowEditObj from
// the stored workflow, marks which states, events and event fields are in
// use, hands it to one client, gets it back changed and saves it. Records
// created in the copy carry temporary ids (-1, -2, ... per list) until the
// database layer stores them and replaces the ids everywhere.
//
//     CDefectWorkflowEditObj copy;
//     auto state = std::make_unique<CDefectStateDefinitionEditObj>();
//     state->SetName("Verified");
//     if (!copy.AddState(state, true, &message, false)) ...   // state kept on refusal
//     // after saving: copy.ReplaceStateIdEverywhere(-1, 17);
//
// The concrete issue classes are in defect_workflow_edit.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/fields/field_definition.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

class CNBDropdownData;
class CNBReqBuffer;
class CNBString;
class CNBStringList;

// ---------------------------------------------------------------- records

class CStateDefinitionEditObj : public CStateDefinition {
public:
    // The plain state's fixed members and the three marks.
    static constexpr int32_t kMinWireBytes = CStateDefinition::kMinWireBytes + 4;

    CStateDefinitionEditObj() = default;
    ~CStateDefinitionEditObj() override = default;

    // The temporary id (sign-extended) while new, else the record id.
    int32_t GetKey() const override;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const override;
    // The summary form stays the plain state's.
    bool HasItemsInState() const override { return m_bItemsInState; }
    bool IsUsedInHistory() const override { return m_bUsedInHistory; }

    template <class Ar>
    void Members(Ar& ar) {
        CStateDefinition::FormMembers(ar, false);
        CWorkflowWireGuard marks{4};
        ar.Record(marks);
        ar.Byte(m_bItemsInState);
        ar.Byte(m_bUsedInHistory);
        ar.Short(m_nTemporaryId);
    }

    void SetItemsInState(bool on) { m_bItemsInState = on; }
    void SetUsedInHistory(bool on) { m_bUsedInHistory = on; }
    int16_t GetTemporaryId() const { return m_nTemporaryId; }
    void SetTemporaryId(int16_t id) { m_nTemporaryId = id; }

protected:
    bool m_bItemsInState = false;
    bool m_bUsedInHistory = false;
    int16_t m_nTemporaryId = 0;
};

class CEventDefinitionEditObj : public CEventDefinition {
public:
    // The plain event's fixed members, the three marks and an empty field list.
    static constexpr int32_t kMinWireBytes = CEventDefinition::kMinWireBytes + 4 + 4;

    CEventDefinitionEditObj() = default;
    ~CEventDefinitionEditObj() override = default;

    int32_t GetKey() const override;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const override;
    bool IsUsedInHistory() const override { return m_bUsedInHistory; }

    template <class Ar>
    void Members(Ar& ar) {
        CEventDefinition::FormMembers(ar, false);
        // The marks and the field list's count: a list read past the end
        // would take the missing count for an empty list.
        CWorkflowWireGuard marks{8};
        ar.Record(marks);
        ar.Short(m_nTemporaryId);
        ar.Byte(m_bUsedInHistory);
        ar.Byte(m_bEnableForAllGroups);
        CFieldListSlot fields{&m_fieldDefinitions};
        ar.Record(fields);
    }

    void SetUsedInHistory(bool on) { m_bUsedInHistory = on; }
    // A new event saved with this clear is denied to every existing group.
    bool IsEnableForAllGroups() const { return m_bEnableForAllGroups; }
    void SetEnableForAllGroups(bool on) { m_bEnableForAllGroups = on; }
    int16_t GetTemporaryId() const { return m_nTemporaryId; }
    void SetTemporaryId(int16_t id) { m_nTemporaryId = id; }
    CNBFieldDefinitionListEditObj& GetFieldDefinitions() { return m_fieldDefinitions; }
    const CNBFieldDefinitionListEditObj& GetFieldDefinitions() const { return m_fieldDefinitions; }

    // The plain setters stay reachable beside the editing ones below, which
    // also switch the event's fields.
    using CEventDefinition::SetAssignmentEffect;
    using CEventDefinition::SetIncludeInReleaseNotes;
    using CEventDefinition::SetInformational;
    using CEventDefinition::SetTimeTracking;

    // Fills the event from a posted web form; mode 0 is the event tab, 1
    // the icon tab. Resulting-state ids must name a live state of the given
    // list (null: not checked). Defined with the web editing objects.
    virtual bool ApplyWebForm(const CNBDropdownData& form, int32_t mode, CNBString* message,
                              const CStateDefinitionList* states);

    // ---- event fields
    // The built-in fields (ids 1..7) are owned by the event: record type
    // 'dfct', owner = the event's key. The "texts fixed" mark is the field
    // edit object's IsExisting(): set, the texts no longer follow the name.
    virtual bool CreateEventFields();
    // Fields 1, 2, 3 and 5, texts composed from the current name.
    virtual bool CreateBasicEventFields();
    // Hours, Assign To and Release Version as the options ask.
    virtual bool CreateOptionalEventFields();
    // Clears the texts-fixed mark of the basic fields; true when all four exist.
    virtual bool ResetBasicFieldTexts();
    // Takes the definition; false (and nothing kept) for null.
    virtual bool AddCustomField(std::unique_ptr<CNBFieldDefinitionEditObj> definition) = 0;
    // The new definition stays in the event's list; *out borrows it.
    virtual bool CreateCustomField(CNBFieldDefinitionEditObj** out, const char* label,
                                   int16_t controlType, int32_t dataType, int32_t defaultValue,
                                   bool flag2, bool flag3, int16_t maxSize, bool flag4,
                                   const char* fieldCode) = 0;
    // Fill a given definition with the values of field 6, 4 or 7.
    virtual bool CreateAssignToField(CNBFieldDefinitionEditObj& definition);
    virtual bool CreateHoursField(CNBFieldDefinitionEditObj& definition);
    virtual bool CreateReleaseVersionField(CNBFieldDefinitionEditObj& definition);
    // False, all three empty, for an id outside 1..7.
    virtual bool ComposeEventFieldTexts(CNBString& name, CNBString& longLabel, CNBString& code,
                                        const char* eventName, int32_t fieldId) const;
    virtual bool SetInformational(bool on, CNBString* message);
    virtual bool SetTimeTracking(bool on, CNBString* message);
    virtual bool SetIncludeInReleaseNotes(bool on, CNBString* message);
    virtual bool SetAssignmentEffect(int16_t effect, CNBString* message);
    // Cuts the text to 32 characters in place, renames the generated field
    // texts, then the event.
    virtual bool SetName(CNBString& text);
    bool SetName(const char* text) {
        CNBString copy(text ? text : "");
        return SetName(copy);
    }
    // Copies of the project's definitions of this event, texts fixed: only
    // definitions whose owner (EntityRID) is the event's definition id.
    virtual bool LoadFields(const CNBFieldDefinitionList& projectFields) = 0;
    // Appends (non-owning) the live built-in fields in table order, then the
    // custom fields by position; returns the number appended.
    virtual int32_t GetEventFieldDefinitions(CNBFieldDefinitionList& target) const;

    void ReplaceFieldOwner(int32_t oldId, int32_t newId);
    // The event's definition of a field id (deleted ones included); null when none.
    CNBFieldDefinitionEditObj* FindEventField(int32_t fieldId) const;
    // The smallest id from 301 upward without a live definition.
    int32_t GetFirstFreeCustomFieldId() const;
    // 1 plus the live definitions that are not built-in fields.
    int32_t GetNextCustomFieldPosition() const;
    // Setters used when the default workflow is built; nothing for a missing field.
    bool SetFieldName(int32_t fieldId, const char* text);
    bool SetFieldLongLabel(int32_t fieldId, const char* text);
    // Given the "Z_" prefix, cut to 32 characters, upper-cased.
    bool SetFieldCode(int32_t fieldId, const char* text);

protected:
    // Switches the optional field 4, 6 or 7 on or off, with its message.
    bool SwitchOptionalField(int32_t fieldId, bool on, CNBString* message);
    // ---- end of event fields

    // Lets the field list take part in the member list.
    struct CFieldListSlot {
        CNBFieldDefinitionListEditObj* list;
        bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
            return list->WriteToReqBuffer(buffer);
        }
        bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
            return list->ReadFromReqBuffer(buffer);
        }
        template <class Ar>
        void Members(Ar& ar) {
            ar.List(list);
        }
    };

    int16_t m_nTemporaryId = 0;
    bool m_bUsedInHistory = false;
    bool m_bEnableForAllGroups = true;
    CNBFieldDefinitionListEditObj m_fieldDefinitions;
};

class CTransitionEditObj : public CTransition {};

// ---------------------------------------------------------------- lists

// Next temporary ids run -1, -2, ...; an add is refused once the next id
// is INT16_MIN, so the int16 never wraps into the positive ids.
class CStateDefinitionListEditObj : public CStateDefinitionList {
public:
    CStateDefinitionListEditObj() = default;

    int32_t GetMinItemWireBytes() const override { return CStateDefinitionEditObj::kMinWireBytes; }
    // The list form, then int16 next temporary id.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const override;

    // AddDefinition refuses (false, the definition destroyed) a plain state
    // and an add once the temporary ids are used up; a new state takes the
    // next one.
    // Appended, marked modified when the order is not 0; null when refused.
    CStateDefinitionEditObj* AddStateFromValues(const char* name, const char* description,
                                                bool active, int32_t order, int16_t attribute,
                                                bool onlyAssignedUsers, int16_t multiAssignRule);
    CStateDefinitionEditObj* GetEditAt(int32_t index) const;
    CStateDefinitionEditObj* FindEditState(int32_t id) const;

    int16_t GetNextTemporaryId() const { return m_nNextTemporaryId; }
    void SetNextTemporaryId(int16_t id) { m_nNextTemporaryId = id; }

protected:
    bool AddDefinitionItem(std::unique_ptr<CWorkflowDefinition> definition, bool renumber,
                           bool atItsOrder) override;

    int16_t m_nNextTemporaryId = -1;
};

class CEventDefinitionListEditObj : public CEventDefinitionList {
public:
    CEventDefinitionListEditObj() = default;

    int32_t GetMinItemWireBytes() const override { return CEventDefinitionEditObj::kMinWireBytes; }
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const override;

    // As the state variant, then the event's fields are created.
    CEventDefinitionEditObj* AddEventFromValues(
        const char* name, const char* description, bool active, int32_t order, bool informational,
        bool allowAttachments, bool timeTracking, int16_t timeTrackingOption,
        int16_t assignmentEffect, const char* quickLinkIconPath, bool includeInReleaseNotes);
    CEventDefinitionEditObj* GetEditAt(int32_t index) const;
    CEventDefinitionEditObj* FindEditEvent(int32_t id) const;

    int16_t GetNextTemporaryId() const { return m_nNextTemporaryId; }
    void SetNextTemporaryId(int16_t id) { m_nNextTemporaryId = id; }

protected:
    bool AddDefinitionItem(std::unique_ptr<CWorkflowDefinition> definition, bool renumber,
                           bool atItsOrder) override;

    int16_t m_nNextTemporaryId = -1;
};

class CTransitionListEditObj : public CTransitionList {
public:
    CTransitionListEditObj() = default;

    std::unique_ptr<CTransition> CreateDefinition() const override;
    // A new editable transition, appended; null when the append failed.
    CTransitionEditObj* AddNewTransition(int32_t stateId, bool isDefault);
};

// ---------------------------------------------------------------- workflow

// Shown before an event allowed nowhere is saved as informational.
const char* GetInformationalEventNotice();

class CWorkflowEditObj : public CWorkflow {
public:
    // The live states and live events a copy may hold.
    static constexpr int32_t kMaxStates = 1000;
    static constexpr int32_t kMaxEvents = 1000;

    CWorkflowEditObj() = default;
    ~CWorkflowEditObj() override = default;

    bool IsEditable() const override { return true; }
    // The workflow's full form, then int32 item count.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // The plain check, then for an editable event its field texts.
    bool ValidateEvent(const CEventDefinition* event, CNBString& message) const override;

    // ---- event field checks
    virtual bool CheckEventFieldUniqueness(const CEventDefinitionEditObj* event,
                                           const CNBFieldDefinition* definition,
                                           CNBStringList& problems) const;
    virtual bool ValidateEventField(const CEventDefinitionEditObj* event,
                                    const CNBFieldDefinition* definition, CNBString& message) const;
    virtual bool ValidateEventFields(const CEventDefinitionEditObj* event,
                                     CNBString& message) const;
    // ---- end of event field checks

    // Each message may be null. The add operations take the record only on
    // success; on refusal it stays with the caller.
    virtual bool AddState(std::unique_ptr<CStateDefinitionEditObj>& state, bool renumber,
                          CNBString* message, bool atItsOrder);
    // Events are always renumbered; the second argument is not used.
    virtual bool AddEvent(std::unique_ptr<CEventDefinitionEditObj>& event, bool unused,
                          CNBString* message, bool atItsOrder);
    // The record is already the changed one; these only check it.
    virtual bool UpdateEvent(const CEventDefinition* event, CNBString* message);
    virtual bool UpdateState(const CStateDefinition* state, CNBString* message);
    // A stored record is marked deleted, a new one removed and destroyed.
    virtual bool DeleteEvent(CEventDefinition* event, CNBString* message);
    virtual bool DeleteState(CStateDefinition* state, CNBString* message);
    virtual bool DeactivateState(CStateDefinition* state, CNBString* message);
    virtual bool DeactivateEvent(CEventDefinition* event, CNBString* message);
    // Keeps only the default state, with an empty transition. Refused while
    // the project holds items.
    virtual bool ResetToDefaultState(CNBString* message = nullptr);

    // Both append in list order and return the list's size.
    int32_t GetEventsLeadingToState(int32_t stateId, std::vector<CEventDefinition*>& events) const;
    int32_t GetStatesAllowingEvent(int32_t eventId, std::vector<CStateDefinition*>& states) const;
    // Both return the number of lists changed.
    int32_t RemoveStateFromResultingStates(int32_t stateId);
    int32_t RemoveEventFromTransitions(int32_t eventId);

    // True, with the text in the message, when something is affected;
    // false with the message untouched otherwise.
    bool ConfirmDeleteState(CNBString& message, const CStateDefinition* state) const;
    bool ConfirmDeactivateState(CNBString& message, const CStateDefinition* state) const;
    bool ConfirmDeleteEvent(CNBString& message, const CEventDefinition* event) const;
    bool ConfirmDeactivateEvent(CNBString& message, const CEventDefinition* event) const;

    void LoadEventFields(const CNBFieldDefinitionList& projectFields);
    void ReplaceStateIdEverywhere(int32_t oldId, int32_t newId);
    void ReplaceEventIdEverywhere(int32_t oldId, int32_t newId);

    int32_t GetItemCount() const { return m_nItemCount; }
    void SetItemCount(int32_t count) { m_nItemCount = count; }
    // The project's field definitions for the uniqueness checks; null when
    // none were given. The owning form keeps them for the copy's lifetime,
    // the borrowing form leaves them with the caller.
    const CNBFieldDefinitionList* GetFieldDefinitions() const { return m_pFieldDefinitions; }
    void SetFieldDefinitions(std::unique_ptr<CNBFieldDefinitionList> definitions);
    void SetBorrowedFieldDefinitions(const CNBFieldDefinitionList* definitions);

    // Null when the list is not of the editable kind.
    CStateDefinitionListEditObj* GetStateEditList() const;
    CEventDefinitionListEditObj* GetEventEditList() const;
    CTransitionListEditObj* GetTransitionEditList() const;

protected:
    int32_t m_nItemCount = 0;
    std::unique_ptr<CNBFieldDefinitionList> m_pOwnedFieldDefinitions;
    const CNBFieldDefinitionList* m_pFieldDefinitions = nullptr;
};
