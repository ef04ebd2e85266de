#pragma once
// CBulkFieldChange: the whole bulk change one user prepares for a set of
// selected issues - the selected issue ids, one change of each field group
// (general, reported-by, steps to reproduce, test configuration), one change
// per event definition and one per custom field. A user session keeps one
// while the user edits it; update requests fill it through ClearFieldGroup
// and SetFieldFromImportCode, one code/text pair at a time.
//
//     CBulkFieldChange change;
//     change.SetFieldFromImportCode(NBKindCode("DFTA"), CNBString("5"), &lookup);
//     change.SetFieldFromImportCode(NBKindCode("DFTA"), CNBString("7"), &lookup);
//     // event codes now change the event change of definition 5, the one
//     // shown before the last selection
//     change.SetFieldFromImportCode(NBKindCode("EVBY"), CNBString("2"), &lookup);
//
// Applying a change (the session's work) must not trust the copy the client
// sent back: before touching an issue it asks MayChangeIssue, and it drops
// the fields the user may not edit with RemoveFieldsNotEditable.
//
// Wire form (Members() below):
//   int32 record id, byte modified, byte deleted;
//   int32 first value, int32 selected event, int32 selected custom field,
//   int32 previous custom field (the previous event does not travel);
//   selected issues (int32 item size 4, int32 count, the ids);
//   general, reported-by, steps, test-configuration change: each a byte
//   present and, when 1, the change's form;
//   the event changes (CBulkEventChangesList form);
//   byte any custom field changes; when 1, int32 count, then per change a
//   byte present and, when 1, the CCustomFieldBulkChange form.
// Reading creates a group change that is missing when its flag is 1 and
// keeps the current object when the flag is 0; custom field changes read are
// appended.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/l_array.h"
#include "model/bulk/bulk_change.h"
#include "model/items/owning_list.h"
#include "model/items/tracked_item.h"

class CDefect;
class CFieldSecurityList;
class CHVLookup;
class CNBReqBuffer;
class CSecurity;

// Results of CBulkFieldChange::SetFieldFromImportCode.
inline constexpr int32_t kBulkImportDone = 0;
inline constexpr int32_t kBulkImportUnknownCode = 1;
inline constexpr int32_t kBulkImportEmptyText = 3;

// Field groups of ClearFieldGroup.
inline constexpr int32_t kBulkGroupReportedBy = 2;
inline constexpr int32_t kBulkGroupSteps = 3;
inline constexpr int32_t kBulkGroupTestConfig = 4;
inline constexpr int32_t kBulkGroupEvent = 5;

// At most this many users from one 'ASST' list: the listed-users limit.
inline constexpr int32_t kBulkMaxAssignedUsers = 363;

// Command rights a bulk change needs besides the issue's own edit check.
inline constexpr int32_t kRightEditDefects = 3;
inline constexpr int32_t kRightBulkChangeDefects = 130;

// The event changes of a bulk change, one per event definition, owned.
class CBulkEventChangesList : public NBOwningList<CDefectEventBulkChange> {
public:
    // Fewest wire bytes of one event change (every text and list empty).
    static constexpr int32_t kMinChangeWireBytes = 68;

    CBulkEventChangesList() = default;

    // Null when no change has that event definition id.
    CDefectEventBulkChange* FindEventChange(int32_t eventDefinitionId) const;
    // A new change with that id is appended when there is none.
    CDefectEventBulkChange* FindOrAddEventChange(int32_t eventDefinitionId);
    // False for null. A listed change whose event definition id is the key
    // is replaced (and deleted); otherwise the change is appended.
    bool AddOrReplaceEventChange(int32_t key, std::unique_ptr<CDefectEventBulkChange> change);

    // int32 count, then each change's form; false at an empty slot.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // The count -1 (a missing list) alone.
    static bool WriteToReqBuffer(const CBulkEventChangesList* list, CNBReqBuffer& buffer);
    // Adds the changes read with AddOrReplaceEventChange under each change's
    // record id (-1 for changes from messages, so they are appended). False
    // for the count -1, a count the message cannot hold and a change that
    // does not read; then nothing is added.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // False for an empty list. The first call computes every change not
    // marked deleted, marks deleted those that change nothing and answers
    // whether any changes something; later calls give that answer again.
    bool ComputeEventChanges();
    bool IsComputed() const { return m_bComputed; }

private:
    bool m_bComputed = false;
    bool m_bHasChanges = false;
};

class CBulkFieldChange : public CItemToZaziz {
public:
    // The four group changes are created; no event or custom field changes.
    CBulkFieldChange();
    ~CBulkFieldChange() override;
    CBulkFieldChange(const CBulkFieldChange&) = delete;
    CBulkFieldChange& operator=(const CBulkFieldChange&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // Stops at the first refused member with false.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    // Clears "all records" of the reported-by (2), steps (3) or
    // test-configuration (4) change, or of the event change of the selected
    // event (5, created when missing); other groups change nothing.
    void ClearFieldGroup(int32_t group) override;
    // Sets one field from an update request's code (MSB-first four
    // characters) and text: kBulkImportEmptyText for an empty text (which
    // changes nothing for the codes of the table), kBulkImportUnknownCode for
    // an unknown code whose low 16 bits read below 300, else kBulkImportDone.
    // Any other code names a custom field of the previous event's change.
    // Event codes change nothing before the first 'DFTA' (which moves the
    // selected event into the previous one), and 'CUSV' nothing before the
    // first 'CUST'. The lookup gives the event's field
    // definitions and the user's time zone; without one, custom event codes
    // find no field and date-times stay as entered.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text, CHVLookup* lookup);
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override {
        return SetFieldFromImportCode(code, text, nullptr);
    }

    // Null when no custom field change has the field id as its record id.
    CCustomFieldBulkChange* FindCustomFieldChange(int32_t fieldId) const;
    // Ownership passes to the change; false (nothing taken) for null.
    bool AddCustomFieldChange(std::unique_ptr<CCustomFieldBulkChange> change);
    const NBOwningList<CCustomFieldBulkChange>& GetCustomFieldChanges() const {
        return m_customFieldChanges;
    }

    // ---- checks of applying the change, for the session
    // Whether applying the change may touch the issue for the user: the
    // issue is one the change selected, the user holds the rights to edit
    // issues (3) and to bulk-change them (130), and the issue's own edit
    // check (closed issues, issues assigned to others) passes. False without
    // a security object.
    bool MayChangeIssue(const CDefect& issue, const CSecurity* security, int32_t userId) const;
    // The same for an issue known to be selected (a pass over the selected
    // ids need not search them again).
    static bool MayChangeSelectedIssue(const CDefect& issue, const CSecurity* security,
                                       int32_t userId);
    // Drops from the changed field numbers of one change those the user's
    // field security leaves read-only or hidden for existing issues (kind 2).
    // The owner is 0 for the issue's own and custom fields and the event
    // definition id for an event change's fields (their security entries are
    // keyed by field key). Null security drops nothing: without field
    // security every field is read/write.
    static void RemoveFieldsNotEditable(CAdvDynamicArray& fields, int32_t owner,
                                        const CFieldSecurityList* security);

    // ---- members
    int32_t GetFirstValue() const { return m_nFirstValue; }
    void SetFirstValue(int32_t value) { m_nFirstValue = value; }
    int32_t GetSelectedEvent() const { return m_nSelectedEvent; }
    void SetSelectedEvent(int32_t eventDefinitionId) { m_nSelectedEvent = eventDefinitionId; }
    // -1 until the first 'DFTA'.
    int32_t GetPreviousEvent() const { return m_nPreviousEvent; }
    int32_t GetSelectedCustomField() const { return m_nSelectedCustomField; }
    void SetSelectedCustomField(int32_t fieldId) { m_nSelectedCustomField = fieldId; }
    // -1 until the first 'CUST'.
    int32_t GetPreviousCustomField() const { return m_nPreviousCustomField; }

    // Null only when a group was taken away; a reader whose flag is 1 and
    // any code of the table recreate it.
    CGeneralBulkChange* GetGeneralChange() const { return m_pGeneralChange.get(); }
    CReportedByBulkChange* GetReportedByChange() const { return m_pReportedByChange.get(); }
    CStepsToReproduceBulkChange* GetStepsChange() const { return m_pStepsChange.get(); }
    CComputerConfigBulkChange* GetTestConfigChange() const { return m_pTestConfigChange.get(); }
    void SetGeneralChange(std::unique_ptr<CGeneralBulkChange> change) {
        m_pGeneralChange = std::move(change);
    }
    void SetReportedByChange(std::unique_ptr<CReportedByBulkChange> change) {
        m_pReportedByChange = std::move(change);
    }
    void SetStepsChange(std::unique_ptr<CStepsToReproduceBulkChange> change) {
        m_pStepsChange = std::move(change);
    }
    void SetTestConfigChange(std::unique_ptr<CComputerConfigBulkChange> change) {
        m_pTestConfigChange = std::move(change);
    }
    CBulkEventChangesList& GetEventChanges() { return m_eventChanges; }
    const CBulkEventChangesList& GetEventChanges() const { return m_eventChanges; }
    // Record ids of the selected issues.
    CAdvDynamicArray& GetSelectedIssues() { return m_selectedIssues; }
    const CAdvDynamicArray& GetSelectedIssues() const { return m_selectedIssues; }

    template <class Ar>
    void Members(Ar& ar);

private:
    // A group change behind a presence byte; a flag of 1 creates a missing one.
    template <class Ar, class T>
    static void GroupMember(Ar& ar, std::unique_ptr<T>& change);
    template <class Ar>
    void CustomFieldChangesMember(Ar& ar);

    // The codes of the general and record groups; false for any other code.
    bool SetGroupField(int32_t code, const CNBString& text);
    // 'DFTA', 'CUST', 'CUSV' and the codes of the previous event's change.
    void SetSelectionOrEventField(int32_t code, const CNBString& text, CHVLookup* lookup);
    // 'CUSV' on the previous custom field's change.
    void SetCustomFieldValue(const CNBString& text, CHVLookup* lookup);
    // A code outside the table: a custom field of the previous event's change.
    int32_t SetEventCustomField(int32_t code, const CNBString& text, CHVLookup* lookup);

    int32_t m_nFirstValue = -1;
    int32_t m_nSelectedEvent = 1;
    int32_t m_nPreviousEvent = -1;
    int32_t m_nSelectedCustomField = 0;
    int32_t m_nPreviousCustomField = -1;
    std::unique_ptr<CGeneralBulkChange> m_pGeneralChange;
    std::unique_ptr<CReportedByBulkChange> m_pReportedByChange;
    std::unique_ptr<CStepsToReproduceBulkChange> m_pStepsChange;
    std::unique_ptr<CComputerConfigBulkChange> m_pTestConfigChange;
    CBulkEventChangesList m_eventChanges;
    NBOwningList<CCustomFieldBulkChange> m_customFieldChanges;
    CAdvDynamicArray m_selectedIssues{4};
};

// The event changes in a bulk field change's form; -1 reads as none.
struct CBulkEventChangesSlot {
    CBulkEventChangesList* list;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.List(list);
    }
};

template <class Ar, class T>
void CBulkFieldChange::GroupMember(Ar& ar, std::unique_ptr<T>& change) {
    CBulkWireGuard flag{1};
    ar.Record(flag);
    bool present = change != nullptr;
    if (ar.Byte(present)) {
        if constexpr (Ar::kReading) {
            if (!change) {
                change = std::make_unique<T>();
            }
        }
        ar.Record(*change);
    }
}

template <class Ar>
void CBulkFieldChange::CustomFieldChangesMember(Ar& ar) {
    CBulkWireGuard flag{1};
    ar.Record(flag);
    bool any = !m_customFieldChanges.IsEmpty();
    if (!ar.Byte(any) || !ar.Ok()) {
        return;
    }
    CBulkWireGuard countGuard{4};
    ar.Record(countGuard);
    int32_t count = m_customFieldChanges.GetEntryCount();
    // Each entry takes at least its presence byte.
    if (!ar.Ok() || !ar.Count(count, 1)) {
        return;
    }
    for (int32_t i = 1; i <= count && ar.Ok(); ++i) {
        CBulkWireGuard entry{1};
        ar.Record(entry);
        if constexpr (Ar::kReading) {
            bool present = false;
            if (ar.Byte(present) && ar.Ok()) {
                auto change = std::make_unique<CCustomFieldBulkChange>();
                ar.Record(*change);
                if (ar.Ok()) {
                    m_customFieldChanges.Append(std::move(change));
                }
            }
        } else {
            CCustomFieldBulkChange* change = m_customFieldChanges.GetAt(i);
            bool present = change != nullptr;
            if (ar.Byte(present)) {
                ar.Record(*change);
            }
        }
    }
}

template <class Ar>
void CBulkFieldChange::Members(Ar& ar) {
    CBulkWireGuard head{CItemWithDBRecordId::kMinWireBytes + 4 * 4};
    ar.Record(head);
    CItemToZaziz::Members(ar);
    ar.Long(m_nFirstValue);
    ar.Long(m_nSelectedEvent);
    ar.Long(m_nSelectedCustomField);
    ar.Long(m_nPreviousCustomField);
    CBulkIdListSlot issues{&m_selectedIssues};
    ar.Record(issues);
    if (!ar.Ok()) {
        return;
    }
    GroupMember(ar, m_pGeneralChange);
    GroupMember(ar, m_pReportedByChange);
    GroupMember(ar, m_pStepsChange);
    GroupMember(ar, m_pTestConfigChange);
    if (!ar.Ok()) {
        return;
    }
    CBulkEventChangesSlot events{&m_eventChanges};
    ar.Record(events);
    if (!ar.Ok()) {
        return;
    }
    CustomFieldChangesMember(ar);
}

// The values of one field gathered while the database layer saves custom
// field definitions and their pop-up items: 4-byte values, not owned.
class CAddedFieldItem : public LList {
public:
    explicit CAddedFieldItem(int32_t fieldKey) : LList(4, 0), m_nFieldKey(fieldKey) {}

    int32_t GetFieldKey() const { return m_nFieldKey; }
    bool AppendValue(int32_t value) {
        return AppendItem(static_cast<ListValue>(static_cast<uint32_t>(value)));
    }
    // The value at a 1-based index; 0 outside 1..count.
    int32_t GetValue(ArrayIndexT index) const { return static_cast<int32_t>(ValueAt(index)); }

private:
    int32_t m_nFieldKey;
};

// Such lists, owned.
class CAddedFieldItemList : public NBOwningList<CAddedFieldItem> {
public:
    CAddedFieldItemList() = default;

    // Null when no list has the key.
    CAddedFieldItem* FindByKey(int32_t fieldKey) const;
    // Ownership passes to the list; false (nothing taken) for null.
    bool Append(std::unique_ptr<CAddedFieldItem> item) {
        return NBOwningList<CAddedFieldItem>::Append(std::move(item));
    }
};
