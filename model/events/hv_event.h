#pragma once
// CHVEvent: one workflow event of a tracked item (a state change, an
// assignment, a comment), independent of the item's kind. CHVEventList is the
// ordered event history of one item and the rules that give it meaning: the
// replay that decides the current state and assignment, the resolution of an
// assignment to several users from their responses, how a response joins the
// assignment it answers, and the summary (latest event of each definition,
// closing event, last assignment, cumulative time) through which lists,
// filters and reports reach event fields without scanning.
//
//     CDefectEventList& events = ...;            // positions 1..n, not owned
//     int32_t state = 0;
//     CAdvDynamicArray assigned(4);
//     std::unique_ptr<CHVEvent> generated;
//     if (!events.TryReplayWorkflow(state, startState, assigned, workflow, generated)) ...
//     events.RecalculateEventSummary(workflow, state);
//
// Field keys of events are (definition id << 16) | field number: 1 user,
// 2 date, 3 notes, 4 hours, 5 resulting state, 6 assigned users, 7 release
// version, above 300 custom fields of the definition.

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/fields/field_definition.h"
#include "model/items/custom_value.h"
#include "model/items/date_member.h"
#include "model/items/file_attachment.h"

class CEventDefinition;
class CFieldSecurityList;
class CHVEventList;
class CHVLookup;
class CNBFieldDefinition;
class CNBFile;
class CNBReqBuffer;
class CStateDefinition;
class CWorkflow;
struct CNBFieldValue;

// Raised by CHVEventList::ReplayWorkflow when neither the start state nor the
// workflow's initial state exists. It never leaves the model: callers catch
// it, or use CHVEventList::TryReplayWorkflow.
struct CHVWorkflowReplayError : std::exception {
    const char* what() const noexcept override {
        return "Unable to replay the workflow because neither the start state nor the initial "
               "state exists.";
    }
};

// The fixed event fields are kEventFieldBy .. kEventFieldReleaseVersion
// (field_definition.h); every number from this one up is a custom field.
inline constexpr int32_t kEventFieldFirstCustom = 300;

// The user of the system event that resolves a multi-user assignment.
inline constexpr int32_t kEventUserSystem = -2;
// Generated-by kinds.
inline constexpr int16_t kEventEnteredByUser = 0;
inline constexpr int16_t kEventGeneratedByResolution = 1;
// Resulting state: several possible, not chosen yet.
inline constexpr int32_t kEventStateNotChosen = -2;

inline constexpr const char* kResolutionEventNotes =
    "System event generated as a resolution to a multi-user assignment event.\r\n";
inline constexpr const char* kResolutionEventFutureNotes =
    "The date of the assignment event used to generate this event occurs in the future.\r\n";

// An attachment to take out of an event: its 1-based position is what counts.
struct CHVAttachmentRemoval {
    int32_t ownerKind = 0;
    int32_t position = 0;
    int32_t code = 0;
};
using CHVAttachmentRemovalList = std::vector<CHVAttachmentRemoval>;

class CHVEvent : public CItemWithDBRecordId {
public:
    CHVEvent();
    ~CHVEvent() override = default;
    CHVEvent(const CHVEvent&) = delete;
    CHVEvent& operator=(const CHVEvent&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // Empties the attachments and custom values first; false for a refused
    // list or array (a short message still reads as zeros).
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    template <class Ar>
    void Members(Ar& ar);

    // ---- left to the concrete kind
    // A copy through the wire form.
    virtual std::unique_ptr<CHVEvent> Clone() const = 0;
    // The record kind whose field definitions describe the event's fields.
    virtual int32_t GetItemKind() const = 0;
    // Command rights to add, remove and view or extract attachments.
    virtual int32_t GetAddAttachmentsRight() const = 0;
    virtual int32_t GetRemoveAttachmentsRight() const = 0;
    virtual int32_t GetViewAttachmentsRight() const = 0;

    virtual CCustomValueList& GetCustomValueList() { return m_customValues; }
    // In the user, the override user and the first place among the assigned
    // users; true when any was replaced.
    virtual bool ReplaceUserID(int32_t oldId, int32_t newId);
    // Sets the field's value to newValue when it reads as oldValue.
    virtual bool ReplaceCustomValue(const CNBFieldDefinition* field, int32_t oldValue,
                                    int32_t newValue);
    // A never-stored attachment is deleted, a stored one marked deleted.
    // Positions are taken highest first, so earlier removals never shift later ones.
    virtual void RemoveFileAttachments(const CHVAttachmentRemovalList& removals);
    // True when every live attachment's local file exists; otherwise the
    // message lists the missing ones and the removal list names them.
    virtual bool CheckAttachedFilesExist(CNBString& message, CHVAttachmentRemovalList& removals,
                                         int32_t ownerKind, int32_t code) const;
    // True when no new attachment (not deleted, no archive name) has lost its
    // local file. Otherwise the names are listed in text, the last attachment
    // first: an empty text gets the heading and, at the end, the question; a
    // text an issue began is only appended to. Entries take the event's index.
    virtual bool ListMissingAttachmentFiles(CNBString& text, CMissingAttachmentFileList* missing,
                                            int32_t eventIndex) const;
    // Empties the assigned users and, with a lookup, sets each check-box
    // custom field of the definition to "N".
    virtual void ClearMultiValueFields(const CHVLookup* lookup);

    // ---- field values and texts (built in a file of their own)
    void WriteDetailText(CNBFile& file, const CHVLookup* lookup, int32_t ignored,
                         const CFieldSecurityList* security, const CWorkflow* workflow) const;
    // 3 for an empty text, 4 for hours above 2147483647.99 (still stored), else 0.
    int32_t SetFieldFromText(int32_t fieldKey, const char* text, const CHVLookup* lookup);
    bool ApplyFieldDefaults(const CHVLookup* lookup, int32_t currentUserId,
                            const CEventDefinition* definition);
    // The same with the clock given (date defaults take today or now from it).
    bool ApplyFieldDefaults(const CHVLookup* lookup, int32_t currentUserId,
                            const CEventDefinition* definition, const CHVDateTime& now,
                            const CHVDate& today);
    // False when a key was appended.
    bool ListMissingRequiredFields(const CHVLookup* lookup, CAdvDynamicArray& keys) const;
    // False when an integer was rewritten or a decimal held to the largest double.
    bool CheckNumericCustomValues(const CHVLookup* lookup);
    // Appends warnings only; always true.
    bool ValidateDates(const CHVEventList& events, CNBString& message) const;
    // Both on the older version; true when anything differs.
    bool BuildChangeText(const CHVLookup* lookup, const CHVEvent& newer, CNBString& text,
                         const CWorkflow* workflow, CAdvDynamicArray* changedKeys) const;
    bool BuildChangeSummary(const CHVLookup* lookup, const CHVEvent& newer, CNBString& text,
                            const CWorkflow* workflow) const;
    // The one-line text of the issue window's event table: an override
    // prefix, then " label: value" for each field the user may see.
    void FormatEventText(CNBString& text, const CHVLookup* lookup,
                         const CFieldSecurityList* security, const CWorkflow* workflow) const;

    // ---- other operations
    // Id and assignment effect from the definition; the resulting state 0,
    // the single one, or "not chosen" for several (a chosen state stays).
    void SetEventDefinition(const CEventDefinition& definition);
    // The temporary key while new, else the record id; responses hold it.
    int32_t GetLinkKey() const { return IsNew() ? m_nTemporaryKey : m_nRecordId; }
    void GetReleaseNotesVersion(CNBString& text) const { text.AssignString(m_strReleaseVersion); }

    int32_t GetFileAttachmentCount() const { return m_attachments.GetEntryCount(); }
    CFileAttachment* GetFileAttachment(int32_t position) const {
        return m_attachments.GetAt(position);
    }
    CFileAttachment* FindFileAttachmentByKey(int32_t key) const {
        return m_attachments.FindByKey(key);
    }
    bool AddFileAttachment(std::unique_ptr<CFileAttachment> attachment) {
        return m_attachments.Append(std::move(attachment));
    }
    // Out of the event without being deleted; null when not held.
    std::unique_ptr<CFileAttachment> RemoveFileAttachment(const CFileAttachment* attachment) {
        return m_attachments.Take(attachment);
    }
    void RemoveFileAttachmentAt(int32_t position) { m_attachments.DeleteAt(position); }
    const CFileAttachmentList& GetFileAttachments() const { return m_attachments; }
    // For the event dialog's page, which edits the list in place.
    CFileAttachmentList& GetFileAttachments() { return m_attachments; }

    void SetAssignedUsers(const CAdvDynamicArray& users);
    const CAdvDynamicArray& GetAssignedUsers() const { return m_assignedUsers; }
    void AddAssignedUser(int32_t userId);

    // The value of a custom field (number above 300) of the event's
    // definition; null without a definition or a value.
    CCustomValue* GetCustomFieldInt(const CHVLookup* lookup, int32_t fieldNumber) const;
    void SetCustomFieldInt(const CHVLookup* lookup, int32_t fieldNumber, int32_t value);

    int32_t GetMultiUserParent() const { return m_nMultiUserParent; }
    void SetMultiUserParent(int32_t key) { m_nMultiUserParent = key; }
    bool IsTopLevel() const { return m_nMultiUserParent == -1; }
    int32_t GetTemporaryKey() const { return m_nTemporaryKey; }
    void SetTemporaryKey(int32_t key) { m_nTemporaryKey = key; }
    int32_t GetEventDefinitionID() const { return m_nEventDefinition; }
    void SetEventDefinitionID(int32_t id) { m_nEventDefinition = id; }
    int32_t GetUserID() const { return m_nUser; }
    void SetUserID(int32_t id) { m_nUser = id; }
    const CHVDate& GetDate() const { return m_date; }
    void SetDate(const CHVBaseDateTime& date) { m_date.AssignDateOf(date); }
    const CNBString& GetNotes() const { return m_strNotes; }
    void SetNotes(const char* text) { m_strNotes.Assign(text); }
    // The Take forms take the text's block, leaving it empty.
    void TakeNotes(CNBString& text) { m_strNotes.TakeString(text); }
    int16_t GetAddOrder() const { return m_nAddOrder; }
    void SetAddOrder(int16_t order) { m_nAddOrder = order; }
    double GetTimeSpent() const { return m_dTimeSpent; }
    void SetTimeSpent(double hours) { m_dTimeSpent = hours; }
    int32_t GetResultingState() const { return m_nResultingState; }
    void SetResultingState(int32_t id) { m_nResultingState = id; }
    const CNBString& GetReleaseVersion() const { return m_strReleaseVersion; }
    void SetReleaseVersion(const char* text) { m_strReleaseVersion.Assign(text); }
    void TakeReleaseVersion(CNBString& text) { m_strReleaseVersion.TakeString(text); }
    int16_t GetAssignmentEffect() const { return m_nAssignmentEffect; }
    void SetAssignmentEffect(int16_t effect) { m_nAssignmentEffect = effect; }
    int16_t GetGeneratedBy() const { return m_nGeneratedBy; }
    void SetGeneratedBy(int16_t kind) { m_nGeneratedBy = kind; }
    int32_t GetCreatorID() const { return m_nCreator; }
    void SetCreatorID(int32_t id) { m_nCreator = id; }
    double GetTotalTimeSpent() const { return m_dTotalTime; }
    void SetTotalTimeSpent(double hours) { m_dTotalTime = hours; }
    bool IsOverrideWorkflow() const { return m_bOverrideWorkflow; }
    void SetOverrideWorkflow(bool on) { m_bOverrideWorkflow = on; }
    int32_t GetOverrideUserID() const { return m_nOverrideUser; }
    void SetOverrideUserID(int32_t id) { m_nOverrideUser = id; }

protected:
    int32_t m_nMultiUserParent = -1;
    int32_t m_nTemporaryKey = -1;
    int32_t m_nEventDefinition = -1;
    int32_t m_nUser = -1;
    CHVDate m_date;
    CNBString m_strNotes;
    int16_t m_nAddOrder = 0;
    CAdvDynamicArray m_assignedUsers{4};
    double m_dTimeSpent = -1.0;
    int32_t m_nResultingState = 0;
    CFileAttachmentList m_attachments;
    CCustomValueList m_customValues;
    CNBString m_strReleaseVersion;
    int16_t m_nAssignmentEffect = 2;
    int16_t m_nGeneratedBy = kEventEnteredByUser;
    int32_t m_nCreator = -1;
    double m_dTotalTime = -1.0;
    bool m_bOverrideWorkflow = false;
    int32_t m_nOverrideUser = 0;
};

// The date's display text, or label 24710 ("<not set>") when null or unset.
const char* FormatDateOrNotSet(const CHVLookup* lookup, const CHVBaseDateTime* date,
                               CNBString& text);

// ---------------------------------------------------------------- wire slots

// Members that read themselves and whose refusal fails the event's read.
struct CHVEventAssignedUsersSlot {
    CAdvDynamicArray* users;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.List(users);
    }
};

struct CHVEventCustomValuesSlot {
    CCustomValueList* values;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.List(values);
    }
};

struct CHVEventAttachmentsSlot {
    CFileAttachmentList* attachments;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.List(attachments);
    }
};

template <class Ar>
void CHVEvent::Members(Ar& ar) {
    CItemWithDBRecordId::Members(ar);
    ar.Long(m_nMultiUserParent);
    ar.Long(m_nEventDefinition);
    ar.Long(m_nUser);
    NBDateMember(ar, m_date);
    ar.Text(m_strNotes);
    ar.Short(m_nAddOrder);
    ar.Double(m_dTimeSpent);
    ar.Long(m_nResultingState);
    ar.Long(m_nTemporaryKey);
    ar.Text(m_strReleaseVersion);
    ar.Short(m_nGeneratedBy);
    ar.Long(m_nCreator);
    ar.Double(m_dTotalTime);
    ar.Byte(m_bOverrideWorkflow);
    ar.Long(m_nOverrideUser);
    ar.Short(m_nAssignmentEffect);
    CHVEventAssignedUsersSlot users{&m_assignedUsers};
    ar.Record(users);
    CHVEventCustomValuesSlot values{&m_customValues};
    ar.Record(values);
    CHVEventAttachmentsSlot attachments{&m_attachments};
    ar.Record(attachments);
}

// ---------------------------------------------------------------- the list

// Orders definition-index entries (list positions) by the definition id of
// the event at each position, compared unsigned; a null event sorts last.
class CHVEventListCacheComparator : public LComparator {
public:
    explicit CHVEventListCacheComparator(const CHVEventList& list) : m_list(list) {}
    int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
    bool IsEqualTo(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override {
        return Compare(a, b, sizeA, sizeB) == 0;
    }
    // The key is an int32 definition id; a null event compares equal.
    int32_t CompareToKey(const void* item, uint32_t size, const void* key) const override;
    bool IsEqualToKey(const void* item, uint32_t size, const void* key) const override {
        return CompareToKey(item, size, key) == 0;
    }

private:
    const CHVEventList& m_list;
};

// The events of one item at positions 1..n. The list does not own them: the
// item does.
class CHVEventList : public LList {
public:
    CHVEventList();
    ~CHVEventList() override = default;

    CHVEvent* GetEventAt(ArrayIndexT position) const { return PtrAt<CHVEvent>(position); }
    bool AppendEvent(CHVEvent* event) { return AppendItem(reinterpret_cast<ListValue>(event)); }
    // At a 1-based position; kArrayLastIndex or count + 1 appends.
    void InsertEventAt(CHVEvent* event, ArrayIndexT position);

    // How many not deleted events answered true.
    virtual int32_t ReplaceUserID(int32_t oldId, int32_t newId);
    virtual int32_t ReplaceCustomValue(const CNBFieldDefinition* field, int32_t oldValue,
                                       int32_t newValue);
    // A new empty event of the concrete kind.
    virtual std::unique_ptr<CHVEvent> CreateEvent() const = 0;
    // Definition index (array form), has attachments, has release notes,
    // closing event, last assignment.
    virtual bool WriteSummaryToReqBuffer(CNBReqBuffer& buffer) const;
    // False, with the summary emptied, for a refused index.
    virtual bool ReadSummaryFromReqBuffer(CNBReqBuffer& buffer);

    CHVEvent* FindEventByRecordID(int32_t recordId, ArrayIndexT& position) const;
    CHVEvent* FindEventOfDefinition(int32_t definitionId) const;
    CHVEvent* FindLastEventOfDefinition(int32_t definitionId) const;
    // Appends every event of the definition, the last first.
    void CollectEventsOfDefinition(int32_t definitionId, CHVEventList& list) const;
    CHVEvent* GetClosingEvent() const;
    CHVEvent* GetLastAssignmentEvent() const;
    // The latest by date among the first event and the later top-level ones
    // (or all, with the flag); a tie goes to the later position.
    CHVEvent* GetLatestEvent(bool includeChildEvents) const;
    void ReplaceParentEventID(int32_t oldKey, int32_t newKey);
    // The latest live event of the key's definition, through the index.
    CHVEvent* GetEventByFieldKey(int32_t fieldKey) const;

    // ---- field values by key (built in a file of their own)
    bool GetEventFieldValue(int32_t fieldKey, CNBFieldValue& value, int32_t& valueKind,
                            const CHVLookup* lookup, const CWorkflow* workflow) const;
    bool WriteEventFieldValueToReqBuffer(int32_t fieldKey, CNBReqBuffer& buffer, int32_t& valueKind,
                                         const CHVLookup* lookup, int32_t displayWidth,
                                         const CWorkflow* workflow) const;
    int32_t CompareEventFieldValues(int32_t fieldKey, const CHVEventList& other,
                                    const CHVLookup* lookup, const CWorkflow* workflow) const;
    // The value as a record-list cell the cell owns (an empty cell, or 0
    // for a number kind, when there is no event); false as GetEventFieldValue.
    bool GetEventFieldCell(int32_t fieldKey, class CNBRecordListCell& cell, int32_t& valueKind,
                           const CHVLookup* lookup, const CWorkflow* workflow) const;

    static int32_t GetEventFieldMaxLength(int32_t fieldNumber, bool shownAsText);
    static int32_t GetEventFieldValueKind(int32_t fieldNumber);

    // ---- multi-user assignment
    // Whether some event answers this one.
    bool HasChildEvents(const CHVEvent* event) const;
    // The pending multi-user assignment and its position; null and 0 when none.
    CHVEvent* FindPendingMultiUserAssignment(const CWorkflow& workflow, int32_t currentStateId,
                                             ArrayIndexT* position = nullptr) const;
    // Makes the event a response of the pending assignment when its user is
    // one of those assigned, and moves the insert position among the responses.
    void LinkToPendingAssignment(CHVEvent& event, const CWorkflow& workflow, int32_t currentStateId,
                                 ArrayIndexT& insertPosition) const;
    // A new assignment event gets the next temporary key: -2, -3, ...
    void AssignTemporaryKey(CHVEvent& event, const CWorkflow& workflow);
    // Moves the responses of an assignment event directly behind it; answers
    // the event's position afterwards.
    ArrayIndexT MoveChildrenAfterParent(const CHVEvent& event, const CWorkflow& workflow,
                                        int32_t currentStateId, ArrayIndexT position);
    // The current state, the current assignment and, for a newly resolved
    // multi-user assignment, the system event that records the resolution
    // (for the caller to add). Throws CHVWorkflowReplayError when neither the
    // start state nor the initial state exists.
    void ReplayWorkflow(int32_t& stateId, int32_t startStateId, CAdvDynamicArray& assignedUsers,
                        const CWorkflow& workflow, std::unique_ptr<CHVEvent>& generated) const;
    // The same with the day taken as today.
    void ReplayWorkflow(int32_t& stateId, int32_t startStateId, CAdvDynamicArray& assignedUsers,
                        const CWorkflow& workflow, std::unique_ptr<CHVEvent>& generated,
                        const CHVDate& today) const;
    // ReplayWorkflow that answers false (outputs unchanged) instead of throwing.
    bool TryReplayWorkflow(int32_t& stateId, int32_t startStateId, CAdvDynamicArray& assignedUsers,
                           const CWorkflow& workflow, std::unique_ptr<CHVEvent>& generated,
                           const CHVDate* today = nullptr) const;
    void RecalculateEventSummary(const CWorkflow& workflow, int32_t currentStateId);

    const CAdvDynamicArray& GetDefinitionIndex() const { return m_definitionIndex; }
    bool HasAttachments() const { return m_bHasAttachments; }
    bool HasReleaseNotes() const { return m_bHasReleaseNotes; }
    int32_t GetClosingEventPosition() const { return m_nClosingEvent; }
    int32_t GetLastAssignmentPosition() const { return m_nLastAssignment; }
    int32_t GetTemporaryKeyCounter() const { return m_nTemporaryKeyCounter; }

private:
    void ClearSummary();
    ArrayIndexT PositionOf(const CHVEvent* event) const;
    // The index entry of the definition by bisection; 0 when absent, with
    // the entry before which it belongs in insertAt.
    ArrayIndexT FindIndexEntry(int32_t definitionId, ArrayIndexT* insertAt) const;
    // Resolves the multi-user assignment at the position (step by step as
    // the responses come); state and assigned users are updated in place.
    void ResolveMultiUserAssignment(ArrayIndexT position, const CWorkflow& workflow,
                                    const CStateDefinition*& state, CAdvDynamicArray& assignedUsers,
                                    std::unique_ptr<CHVEvent>& generated,
                                    const CHVDate& today) const;

    CHVEventListCacheComparator m_comparator;
    int32_t m_nTemporaryKeyCounter = -1;
    CAdvDynamicArray m_definitionIndex{4};
    bool m_bHasAttachments = false;
    bool m_bHasReleaseNotes = false;
    int32_t m_nClosingEvent = 0;
    int32_t m_nLastAssignment = 0;
};
