#pragma once
// The records of a workflow and the lists that hold them:
//   CStateDefinition   a state an item can be in;
//   CEventDefinition   an event a user can enter on an item;
//   CTransition        one state's entry: the events allowed there, the default
//                      flag and the resulting-state priorities.
// States and events share CWorkflowDefinition (record type, name,
// description, active flag) and their lists share CWorkflowDefinitionList.
// The concrete record kinds (issue states and events) come from the list's
// CreateDefinition, so the lists here are abstract.
//
// Each record has a full form (WriteDefinitionToReqBuffer, which is also what
// WriteMembersToReqBuffer and ReadMembersFromReqBuffer speak) and a summary
// form with the same members, emptied where clients do not need them, so one
// reader serves both.
//
//     CAdvDynamicArray ids(4);
//     states.FillDropdownFromList(dropdown, true, &ids, false, true);  // "Open <Open>"

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/archive.h"
#include "common/db_record.h"
#include "common/files/nb_bitmap.h"
#include "common/nb_string.h"

class CNBDropdownData;
class CNBListboxData;
class CNBReqBuffer;

// 'dfct': issues, the record type that has a workflow.
inline constexpr int32_t kWorkflowRecordTypeDefect = 0x64666374;

// State attributes.
inline constexpr int16_t kStateAttributeOpen = 1;
inline constexpr int16_t kStateAttributeClosed = 2;

// Multiple-assignment rules of a state.
inline constexpr int16_t kMultiAssignFirstResponse = 1;
inline constexpr int16_t kMultiAssignWaitForAll = 2;
inline constexpr int16_t kMultiAssignTopPriority = 3;

// Assignment effects of an event.
inline constexpr int16_t kAssignEffectAssigns = 1;
inline constexpr int16_t kAssignEffectNone = 2;
inline constexpr int16_t kAssignEffectClears = 3;

// Time-tracking options of an event.
inline constexpr int16_t kTimeTrackingSum = 1;
inline constexpr int16_t kTimeTrackingLast = 2;

bool IsValidStateAttribute(int32_t attribute);
// "Open", "Closed", or "" for any other value.
const char* GetStateAttributeName(int32_t attribute);

// ---------------------------------------------------------------- id lists

// Ids of states or events, as int32 items.
class CWorkflowIdList : public CAdvDynamicArray {
public:
    CWorkflowIdList() : CAdvDynamicArray(4) {}
};

class CResultingStatesList : public CWorkflowIdList {};
class CStateAllowedEventList : public CWorkflowIdList {};

// State ids, highest priority first.
class CStatePriorityList : public CWorkflowIdList {
public:
    // Swap with the neighbour; false when absent or already first / last.
    bool MoveUp(int32_t id);
    bool MoveDown(int32_t id);
};

// Every occurrence of oldId becomes newId.
void ReplaceIdInList(CAdvDynamicArray& list, int32_t oldId, int32_t newId);
// Removes the first occurrence of each of the other list's ids.
void RemoveIdsOfList(CAdvDynamicArray& list, const CAdvDynamicArray& other);
// Appends each of the other list's ids that the list lacks.
void AddMissingIdsOfList(CAdvDynamicArray& list, const CAdvDynamicArray& other);

// ---------------------------------------------------------------- wire helpers

// Lets an id list or a member check take part in a member list: a refused
// read fails the record's read.
struct CWorkflowIdListSlot {
    CAdvDynamicArray* list;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return list->WriteToReqBuffer(buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return list->ReadFromReqBuffer(buffer); }
    template <class Ar>
    void Members(Ar& ar) {
        ar.List(list);
    }
};

// Refuses a read when fewer than the given bytes remain, so a cut record is
// not taken for one with zero members.
struct CWorkflowWireGuard {
    int32_t bytes;
    bool WriteMembersToReqBuffer(CNBReqBuffer&) const { return true; }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return buffer.CanHold(1, bytes); }
    template <class Ar>
    void Members(Ar&) {}
};

// Refuses a read when the string that follows claims more bytes than remain
// (the buffer's own string read would take it as empty and go on).
struct CWorkflowTextGuard {
    bool WriteMembersToReqBuffer(CNBReqBuffer&) const { return true; }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar&) {}
};

// A string member with its guard.
template <class Ar>
void WorkflowText(Ar& ar, CNBString& text) {
    CWorkflowTextGuard guard;
    ar.Record(guard);
    ar.Text(text);
}

// ---------------------------------------------------------------- records

// What states and events have in common.
class CWorkflowDefinition : public COrderedItemWithDBRecordID {
public:
    CWorkflowDefinition() = default;
    ~CWorkflowDefinition() override = default;

    // GetKey; temporary ids of editing copies included.
    virtual int32_t GetDefinitionID() const { return GetKey(); }
    virtual bool WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const = 0;
    virtual bool WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const = 0;
    // Items' history refers to it. Only editing copies know; a plain record
    // is never in use.
    virtual bool IsUsedInHistory() const { return false; }

    int32_t GetRecordType() const { return m_nRecordType; }
    void SetRecordType(int32_t recordType) { m_nRecordType = recordType; }
    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* name) { m_strName = name; }
    const CNBString& GetDescription() const { return m_strDescription; }
    void SetDescription(const char* description) { m_strDescription = description; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }

protected:
    // Record part, order, record type, name, description (empty in the summary).
    template <class Ar>
    void HeadMembers(Ar& ar, bool summary) {
        COrderedItemWithDBRecordID::Members(ar);
        ar.Long(m_nRecordType);
        WorkflowText(ar, m_strName);
        if (summary) {
            CNBString none;
            WorkflowText(ar, none);
        } else {
            WorkflowText(ar, m_strDescription);
        }
    }

    int32_t m_nRecordType = kWorkflowRecordTypeDefect;
    CNBString m_strName;
    CNBString m_strDescription;
    bool m_bActive = true;
};

class CStateDefinition : public CWorkflowDefinition {
public:
    // The fixed members with empty texts.
    static constexpr int32_t kMinWireBytes = 28;

    CStateDefinition() = default;
    ~CStateDefinition() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const override;
    bool WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const override;
    // Items are currently in this state; known only to editing copies.
    virtual bool HasItemsInState() const { return false; }

    template <class Ar>
    void Members(Ar& ar) {
        FormMembers(ar, false);
    }
    template <class Ar>
    void FormMembers(Ar& ar, bool summary) {
        HeadMembers(ar, summary);
        CWorkflowWireGuard tail{6};
        ar.Record(tail);
        ar.Byte(m_bActive);
        ar.Short(m_nAttribute);
        ar.Byte(m_bOnlyAssignedUsers);
        ar.Short(m_nMultiAssignRule);
    }

    int16_t GetStateAttribute() const { return m_nAttribute; }
    void SetStateAttribute(int16_t attribute) { m_nAttribute = attribute; }
    bool IsOnlyAssignedUsers() const { return m_bOnlyAssignedUsers; }
    void SetOnlyAssignedUsers(bool only) { m_bOnlyAssignedUsers = only; }
    int16_t GetMultiAssignRule() const { return m_nMultiAssignRule; }
    void SetMultiAssignRule(int16_t rule) { m_nMultiAssignRule = rule; }
    // The client's texts of the two assignment rules, label macros not yet
    // expanded; the multi-user text is empty for a rule outside 1..3.
    const char* GetAssignRuleText() const;
    const char* GetMultiAssignRuleText() const;

protected:
    int16_t m_nAttribute = kStateAttributeOpen;
    bool m_bOnlyAssignedUsers = false;
    int16_t m_nMultiAssignRule = kMultiAssignFirstResponse;
};

class CEventDefinition : public CWorkflowDefinition {
public:
    // The fixed members with empty texts, list and icon.
    static constexpr int32_t kMinWireBytes = 52;

    CEventDefinition() = default;
    ~CEventDefinition() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const override;
    bool WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const override;

    template <class Ar>
    void Members(Ar& ar) {
        FormMembers(ar, false);
    }
    template <class Ar>
    void FormMembers(Ar& ar, bool summary) {
        HeadMembers(ar, summary);
        CWorkflowWireGuard tail{9};
        ar.Record(tail);
        ar.Byte(m_bActive);
        ar.Byte(m_bInformational);
        ar.Byte(m_bAllowAttachments);
        ar.Byte(m_bTimeTracking);
        ar.Short(m_nTimeTrackingOption);
        ar.Short(m_nAssignmentEffect);
        ar.Byte(m_bIncludeInReleaseNotes);
        CWorkflowIdListSlot states{&m_resultingStates};
        ar.Record(states);
        WorkflowText(ar, m_strQuickLinkIconPath);
        if (summary) {
            CNBBitmap none;
            ar.Record(none);
        } else {
            ar.Record(m_icon);
        }
        CWorkflowWireGuard last{1};
        ar.Record(last);
        ar.Byte(m_bIncludeEventIcon);
    }

    // Fields of the built-in table: 1, 2, 3, 5, 6, 4, 7.
    virtual bool IsEventField(int32_t fieldId) const;
    // 1, 2, 3, 5.
    virtual bool IsBasicEventField(int32_t fieldId) const;
    virtual bool IsValidAssignmentEffect(int32_t effect) const {
        return effect >= 1 && effect <= 3;
    }
    virtual bool IsValidTimeTrackingOption(int32_t option) const {
        return option == kTimeTrackingSum || option == kTimeTrackingLast;
    }
    // Each empties the list, then appends the ids in table order.
    virtual void GetEventFieldIds(CAdvDynamicArray& ids) const;
    virtual void GetBasicEventFieldIds(CAdvDynamicArray& ids) const;
    virtual void GetOptionalEventFieldIds(CAdvDynamicArray& ids) const;
    virtual int32_t GetEventFieldCount() const { return 7; }
    virtual int32_t GetBasicEventFieldCount() const { return 4; }
    virtual int32_t GetOptionalEventFieldCount() const { return 3; }

    // The two readings of whether the event uses a standard field (the
    // fields 1..7 by kind; any other field always): the event dialog's,
    // where Resulting State needs a state other than "<No State Change>",
    // and the lookup's field choices, where it needs a choice of more than
    // one resulting state.
    enum class EFieldUse { kEventDialog, kFieldChoice };
    bool IsFieldInUse(int32_t kind, EFieldUse use = EFieldUse::kEventDialog) const;
    // The names the server and the lookup call.
    bool UsesEventField(int32_t fieldId) const { return IsFieldInUse(fieldId); }
    bool ShowsEventField(int32_t fieldId) const {
        return IsFieldInUse(fieldId, EFieldUse::kFieldChoice);
    }
    void ReplaceResultingState(int32_t oldId, int32_t newId);
    // The icon's file name, or "<not set>" without a picture.
    void GetIconNameText(CNBString& text) const;
    void ClearIcon();

    bool IsInformational() const { return m_bInformational; }
    void SetInformational(bool on) { m_bInformational = on; }
    bool IsAllowAttachments() const { return m_bAllowAttachments; }
    void SetAllowAttachments(bool on) { m_bAllowAttachments = on; }
    bool IsTimeTracking() const { return m_bTimeTracking; }
    void SetTimeTracking(bool on) { m_bTimeTracking = on; }
    int16_t GetTimeTrackingOption() const { return m_nTimeTrackingOption; }
    void SetTimeTrackingOption(int16_t option) { m_nTimeTrackingOption = option; }
    int16_t GetAssignmentEffect() const { return m_nAssignmentEffect; }
    void SetAssignmentEffect(int16_t effect) { m_nAssignmentEffect = effect; }
    bool IsIncludeInReleaseNotes() const { return m_bIncludeInReleaseNotes; }
    void SetIncludeInReleaseNotes(bool on) { m_bIncludeInReleaseNotes = on; }
    bool IsIncludeEventIcon() const { return m_bIncludeEventIcon; }
    void SetIncludeEventIcon(bool on) { m_bIncludeEventIcon = on; }
    const CNBString& GetQuickLinkIconPath() const { return m_strQuickLinkIconPath; }
    void SetQuickLinkIconPath(const char* path) { m_strQuickLinkIconPath = path; }
    CResultingStatesList& GetResultingStates() { return m_resultingStates; }
    const CResultingStatesList& GetResultingStates() const { return m_resultingStates; }
    CNBBitmap& GetIcon() { return m_icon; }
    const CNBBitmap& GetIcon() const { return m_icon; }

protected:
    bool m_bInformational = false;
    bool m_bAllowAttachments = false;
    bool m_bTimeTracking = false;
    int16_t m_nTimeTrackingOption = kTimeTrackingSum;
    int16_t m_nAssignmentEffect = kAssignEffectNone;
    CResultingStatesList m_resultingStates;
    bool m_bIncludeInReleaseNotes = false;
    bool m_bIncludeEventIcon = true;
    CNBString m_strQuickLinkIconPath;
    CNBBitmap m_icon;
};

// Appends the definition's GetDefinitionID; nothing for null.
void AppendDefinitionId(CAdvDynamicArray& list, const CWorkflowDefinition* definition);

class CTransition : public CItemWithDBRecordId {
public:
    // The fixed members with empty lists.
    static constexpr int32_t kMinWireBytes = 31;

    CTransition() = default;
    ~CTransition() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    // Both forms are the full form.
    virtual bool WriteDefinitionToReqBuffer(CNBReqBuffer& buffer) const;
    virtual bool WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const;

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        CWorkflowWireGuard fixed{9};
        ar.Record(fixed);
        ar.Long(m_nRecordType);
        ar.Long(m_nStateId);
        ar.Byte(m_bDefault);
        CWorkflowIdListSlot events{&m_allowedEvents};
        ar.Record(events);
        CWorkflowIdListSlot priorities{&m_priorities};
        ar.Record(priorities);
    }

    // Append the definition's GetDefinitionID; nothing for null.
    void AddAllowedEvent(const CEventDefinition* event);
    void AddPriorityState(const CStateDefinition* state);
    // The first occurrence only; false when absent.
    bool RemoveAllowedEvent(const CEventDefinition* event);
    // The state id when it is oldId, and every occurrence in the priorities.
    void ReplaceStateId(int32_t oldId, int32_t newId);
    // Every occurrence in the allowed events.
    void ReplaceEventId(int32_t oldId, int32_t newId);
    void ClearLists();

    int32_t GetRecordType() const { return m_nRecordType; }
    void SetRecordType(int32_t recordType) { m_nRecordType = recordType; }
    int32_t GetStateId() const { return m_nStateId; }
    void SetStateId(int32_t stateId) { m_nStateId = stateId; }
    bool IsDefault() const { return m_bDefault; }
    void SetDefault(bool on) { m_bDefault = on; }
    CStateAllowedEventList& GetAllowedEvents() { return m_allowedEvents; }
    const CStateAllowedEventList& GetAllowedEvents() const { return m_allowedEvents; }
    CStatePriorityList& GetPriorities() { return m_priorities; }
    const CStatePriorityList& GetPriorities() const { return m_priorities; }

protected:
    int32_t m_nRecordType = kWorkflowRecordTypeDefect;
    int32_t m_nStateId = 0;
    bool m_bDefault = false;
    CStateAllowedEventList m_allowedEvents;
    CStatePriorityList m_priorities;
};

// ---------------------------------------------------------------- lists

// States or events in ascending order; owns them.
class CWorkflowDefinitionList : public COrderedItemWithDBRecordIDList {
public:
    CWorkflowDefinitionList() = default;
    ~CWorkflowDefinitionList() override = default;

    // A new empty element of the concrete kind, stamped with the record type.
    virtual std::unique_ptr<CWorkflowDefinition> CreateDefinition() const = 0;
    CItemWithDBRecordId* CreateItem() const override { return CreateDefinition().release(); }
    // Orders compared as unsigned numbers.
    int32_t CompareValues(ListValue a, ListValue b) const override;

    // Empties the list; int32 record type, int32 count, then each element in
    // arrival order. False with the list empty for the count -1, a count the
    // message cannot hold, or a refused element.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    // The list form, so the base list's writer and reader agree.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override {
        return WriteDefinitionsToReqBuffer(buffer);
    }
    // int32 record type, int32 count of every element, each in full form.
    virtual bool WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const;
    // int32 record type, int32 count of the active elements, those in summary form.
    virtual bool WriteSummariesToReqBuffer(CNBReqBuffer& buffer) const;

    // 1-based; null outside 1..count.
    CWorkflowDefinition* GetDefinitionAt(int32_t index) const;
    // The first element, deleted ones included, with exactly that name.
    CWorkflowDefinition* FindDefinitionByName(const char* name) const;
    // The element whose GetKey is the id.
    CWorkflowDefinition* FindDefinition(int32_t id) const;

    int32_t GetRecordType() const { return m_nRecordType; }
    void SetRecordType(int32_t recordType) { m_nRecordType = recordType; }

protected:
    // With atItsOrder, before the first element whose order is not lower;
    // otherwise appended. Then renumbered when asked. False for null.
    // Editing copies give new records their temporary ids here.
    virtual bool AddDefinitionItem(std::unique_ptr<CWorkflowDefinition> definition, bool renumber,
                                   bool atItsOrder);

    int32_t m_nRecordType = kWorkflowRecordTypeDefect;
};

// False when another live element has exactly the same name and another key.
bool IsDefinitionNameUnique(const CWorkflowDefinitionList& list,
                            const CWorkflowDefinition* definition);
// Elements whose active byte is set, deleted ones included.
int32_t CountActiveItems(const CWorkflowDefinitionList& list);

// The typed face of a definition list of T.
template <class T>
class CWorkflowDefinitionListOf : public CWorkflowDefinitionList {
public:
    int32_t GetMinItemWireBytes() const override { return T::kMinWireBytes; }

    bool AddDefinition(std::unique_ptr<T> definition, bool renumber, bool atItsOrder) {
        return AddDefinitionItem(std::move(definition), renumber, atItsOrder);
    }
    T* GetAt(int32_t index) const { return static_cast<T*>(GetDefinitionAt(index)); }
    T* FindByName(const char* name) const { return static_cast<T*>(FindDefinitionByName(name)); }

protected:
    T* FindTyped(int32_t id) const { return static_cast<T*>(FindDefinition(id)); }
};

class CStateDefinitionList : public CWorkflowDefinitionListOf<CStateDefinition> {
public:
    CStateDefinitionList() = default;

    CStateDefinition* FindState(int32_t id) const { return FindTyped(id); }

    // The live state of each order 1..count; with activeOnly the inactive
    // ones are left out except the one whose key is keptId. Ids GetRecordID.
    void FillDropdown(CNBDropdownData& dropdown, bool activeOnly, int32_t keptId) const;
    // With ids and onlyListed: the listed live states in list order, ids as
    // listed. Otherwise every live state in list order but those listed (ids
    // GetDefinitionID). showAttribute appends " <Open>" / " <Closed>".
    void FillDropdownFromList(CNBDropdownData& dropdown, bool activeOnly,
                              const CAdvDynamicArray* ids, bool onlyListed,
                              bool showAttribute) const;
    // The live state of each order; with activeOnly only active or listed ones.
    void FillDropdownActiveOrListed(CNBDropdownData& dropdown, bool activeOnly,
                                    const CAdvDynamicArray* ids) const;
    // For each listed id, the live active state unless its attribute is the given one.
    void AppendListedStates(CNBDropdownData& dropdown, const CAdvDynamicArray& ids,
                            int32_t attribute) const;
    // As FillDropdownFromList, rows checked (kind 1) when in checkedIds; in the
    // all-states mode by order, activeOnly keeping checked states too.
    void FillListbox(CNBListboxData& listbox, const CAdvDynamicArray* checkedIds, bool activeOnly,
                     const CAdvDynamicArray* ids, bool onlyListed, bool showAttribute) const;
};

class CEventDefinitionList : public CWorkflowDefinitionListOf<CEventDefinition> {
public:
    CEventDefinitionList() = default;

    CEventDefinition* FindEvent(int32_t id) const { return FindTyped(id); }

    // As the state variant, without attribute texts; informational events
    // only withInformational.
    void FillDropdownFromList(CNBDropdownData& dropdown, bool activeOnly,
                              const CAdvDynamicArray* ids, bool onlyListed,
                              bool withInformational) const;

    // The resulting states of the listed events (missing and informational
    // ones passed over), in order; skipOne passes over the event skippedId,
    // replaceZero writes replacementId for 0, unique appends an id once.
    void CollectResultingStates(const CAdvDynamicArray& eventIds, CAdvDynamicArray& output,
                                bool unique, bool skipOne, int32_t skippedId, bool replaceZero,
                                int32_t replacementId) const;
};

// Transitions in insertion order; owns them.
class CTransitionList : public CItemWithDBRecordIdList {
public:
    CTransitionList() = default;
    ~CTransitionList() override = default;

    virtual std::unique_ptr<CTransition> CreateDefinition() const;
    CItemWithDBRecordId* CreateItem() const override { return CreateDefinition().release(); }
    int32_t GetMinItemWireBytes() const override { return CTransition::kMinWireBytes; }

    // As the definition lists, but appends to what the list holds (read only
    // into an empty list).
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override {
        return WriteDefinitionsToReqBuffer(buffer);
    }
    virtual bool WriteDefinitionsToReqBuffer(CNBReqBuffer& buffer) const;
    // Only the transitions of states active in the state list.
    virtual bool WriteSummariesToReqBuffer(CNBReqBuffer& buffer,
                                           const CStateDefinitionList* states) const;
    // Ownership passes to the list; false for null.
    virtual bool AddTransition(std::unique_ptr<CTransition> transition);

    CTransition* GetTransitionAt(int32_t index) const;

    int32_t GetRecordType() const { return m_nRecordType; }
    void SetRecordType(int32_t recordType) { m_nRecordType = recordType; }

protected:
    int32_t m_nRecordType = kWorkflowRecordTypeDefect;
};

// The first transition with that state id, deleted ones included; null when none.
CTransition* FindTransitionOfState(const CTransitionList& transitions, int32_t stateId);
// Transitions whose state is in the state list and active.
int32_t CountTransitionsOfActiveStates(const CTransitionList& transitions,
                                       const CStateDefinitionList& states);
