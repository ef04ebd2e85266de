#pragma once
// The records of a bulk change: one set of field changes applied to many
// selected issues. Each record is one group of the fields (its own
// fields, its reported-by records, their steps to reproduce, their test
// configuration, the events of one event definition, one custom field) and
// computes which field numbers it changes, so that applying the change
// touches, and checks the user's field security for, only those fields.
//
// Texts change one way for every text field: the text to add is appended
// (append set) or put in front; then every occurrence of the text to find is
// replaced by the replacement text.
//
// Wire forms (each record's Members() list below is its form):
//   CBulkChange             int32 record id, byte modified, byte deleted
//   CMultiBulkChange        + byte all records, byte append, string add,
//                           string find, string replacement, int32 version
//                           found, int16 16-bit value
//   CReportedByBulkChange   + int32 found by, date found
//   CStepsToReproduce...    + int32 reproduced
//   CComputerConfig...      + int32 test configuration
//   CDefectEventBulkChange  + int32 event definition, int32 event by, event
//                           date, assigned users (int32 item size 4, int32
//                           count, ids), string time, custom values, byte
//                           keep assignment, int32 resulting state, string
//                           release notes
//   CGeneralBulkChange      record part, string add, byte append, string
//                           find, string replacement, int32 type, product,
//                           entered by, disposition, priority, component,
//                           severity, date entered
//   CCustomFieldBulkChange  record part, int16 field type, int16 date kind,
//                           date, date-time, three strings, int32 number,
//                           int32 pop-up value, pop-up items (CNBDropdownData)
// Dates are a set byte and a double. The changed fields and the computed
// flags never travel.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/custom_value.h"
#include "model/items/tracked_item.h"

class CNBReqBuffer;

// Issue field numbers a bulk change reports.
inline constexpr int32_t kBulkFieldSummary = 2;
inline constexpr int32_t kBulkFieldProduct = 3;
inline constexpr int32_t kBulkFieldType = 4;
inline constexpr int32_t kBulkFieldPriority = 5;
inline constexpr int32_t kBulkFieldDateFound = 8;
inline constexpr int32_t kBulkFieldFoundBy = 9;
inline constexpr int32_t kBulkFieldReproduced = 11;
inline constexpr int32_t kBulkFieldVersionFound = 12;
inline constexpr int32_t kBulkFieldTestConfig = 13;
inline constexpr int32_t kBulkFieldComponent = 24;
inline constexpr int32_t kBulkFieldDateEntered = 27;
inline constexpr int32_t kBulkFieldEnteredBy = 28;
inline constexpr int32_t kBulkFieldSeverity = 33;
inline constexpr int32_t kBulkFieldDisposition = 43;
inline constexpr int32_t kBulkFieldDescription = 54;
inline constexpr int32_t kBulkFieldStepsToReproduce = 58;
inline constexpr int32_t kBulkFieldOtherHwSw = 64;

// Event field numbers; an event's custom field is numbered by its field id.
inline constexpr int32_t kBulkEventFieldBy = 1;
inline constexpr int32_t kBulkEventFieldDate = 2;
inline constexpr int32_t kBulkEventFieldNotes = 3;
inline constexpr int32_t kBulkEventFieldTime = 4;
inline constexpr int32_t kBulkEventFieldResultingState = 5;
inline constexpr int32_t kBulkEventFieldAssignedUsers = 6;
inline constexpr int32_t kBulkEventFieldReleaseNotes = 7;

// Custom field types of CCustomFieldBulkChange, and the date kind that means
// date and time.
inline constexpr int16_t kBulkCustomPopup = 1;
inline constexpr int16_t kBulkCustomText = 2;
inline constexpr int16_t kBulkCustomNumber = 3;
inline constexpr int16_t kBulkCustomDate = 4;
inline constexpr int16_t kBulkDateKindDateTime = 3;

// The one text change of every bulk text field: a non-empty add text is
// appended (append) or put in front; then, for a non-empty find text, every
// occurrence of it is replaced in one pass (a replacement that contains the
// find text is not searched again).
void NBApplyBulkTextChange(CNBString& field, const CNBString& add, const CNBString& find,
                           const CNBString& replacement, bool append);

// ---------------------------------------------------------------- wire slots

// Every refusal below also moves the read to the end of the message, so
// nothing after a broken member is read (or created) from misplaced bytes.

// Refuses a read when fewer than the given bytes remain, so a cut record is
// refused rather than read as zeros.
struct CBulkWireGuard {
    int32_t bytes;
    bool WriteMembersToReqBuffer(CNBReqBuffer&) const { return true; }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar&) {}
};

// A string whose count must be there (the buffer reads a missing count as an
// empty text) and must fit in what remains.
struct CBulkTextSlot {
    CNBString* text;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(*text);
    }
};

template <class Ar>
void BulkTextMember(Ar& ar, CNBString& text) {
    CBulkTextSlot slot{&text};
    ar.Record(slot);
}

// A date member whose read fails on a cut message; a value out of range
// arrives unset.
struct CBulkDateSlot {
    CHVBaseDateTime* date;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        date->Members(ar);
    }
};

// A list member; the list read replaces the held one. Ids are kept as 4-byte
// values; for custom values and pop-up items the count -1 reads as none.
template <class List>
struct CBulkListSlot {
    List* list;
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return list->WriteToReqBuffer(buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    template <class Ar>
    void Members(Ar& ar) {
        ar.List(list);
    }
};

using CBulkIdListSlot = CBulkListSlot<CAdvDynamicArray>;
using CBulkCustomValuesSlot = CBulkListSlot<CCustomValueList>;
using CBulkDropdownSlot = CBulkListSlot<CNBDropdownData>;

template <>
bool CBulkIdListSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
template <>
bool CBulkCustomValuesSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
template <>
bool CBulkDropdownSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

// ---------------------------------------------------------------- records

class CBulkChange : public CItemToZaziz {
public:
    CBulkChange() = default;
    ~CBulkChange() override = default;
    CBulkChange(const CBulkChange&) = delete;
    CBulkChange& operator=(const CBulkChange&) = delete;

    // Fills the changed fields; answers whether there is any.
    virtual bool ComputeChangedFields() = 0;
    // Empties the output, then copies the changed fields into it.
    void GetChangedFields(CAdvDynamicArray& output) const;

    bool IsComputed() const { return m_bComputed; }
    bool HasChanges() const { return m_bHasChanges; }

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CBulkWireGuard guard{CItemWithDBRecordId::kMinWireBytes};
        ar.Record(guard);
        CItemToZaziz::Members(ar);
    }

protected:
    // The computation most records share: the first call empties the changed
    // fields, has AppendChangedFields fill them and keeps the answer; later
    // calls give that answer again.
    bool ComputeOnce();
    virtual void AppendChangedFields() {}
    void AppendChangedField(int32_t field);

    CAdvDynamicArray m_changedFields{4};
    bool m_bComputed = false;
    bool m_bHasChanges = false;
};

// A change of records the issue holds several of.
class CMultiBulkChange : public CBulkChange {
public:
    CMultiBulkChange() = default;

    bool ComputeChangedFields() override { return ComputeOnce(); }

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CBulkChange::Members(ar);
        CBulkWireGuard flags{2};
        ar.Record(flags);
        ar.Byte(m_bAllRecords);
        ar.Byte(m_bAppend);
        BulkTextMember(ar, m_strTextToAdd);
        BulkTextMember(ar, m_strTextToFind);
        BulkTextMember(ar, m_strReplacementText);
        CBulkWireGuard tail{6};
        ar.Record(tail);
        ar.Long(m_nVersionFound);
        ar.Short(m_nShortValue);
    }

    // Any of the three texts is not empty.
    bool HasTextChange() const;
    // The record's text change applied to a field's text.
    void ApplyTextChange(CNBString& field) const;

    // Otherwise only the first reported-by record, or the last event of the
    // definition.
    bool IsAllRecords() const { return m_bAllRecords; }
    void SetAllRecords(bool all) { m_bAllRecords = all; }
    bool IsAppend() const { return m_bAppend; }
    void SetAppend(bool append) { m_bAppend = append; }
    const CNBString& GetTextToAdd() const { return m_strTextToAdd; }
    void SetTextToAdd(const CNBString& text) { m_strTextToAdd = text; }
    const CNBString& GetTextToFind() const { return m_strTextToFind; }
    void SetTextToFind(const CNBString& text) { m_strTextToFind = text; }
    const CNBString& GetReplacementText() const { return m_strReplacementText; }
    void SetReplacementText(const CNBString& text) { m_strReplacementText = text; }
    // Only the reported-by change uses it.
    int32_t GetVersionFound() const { return m_nVersionFound; }
    void SetVersionFound(int32_t id) { m_nVersionFound = id; }
    int16_t GetShortValue() const { return m_nShortValue; }
    void SetShortValue(int16_t value) { m_nShortValue = value; }

protected:
    bool m_bAllRecords = false;
    bool m_bAppend = false;
    CNBString m_strTextToAdd;
    CNBString m_strTextToFind;
    CNBString m_strReplacementText;
    int32_t m_nVersionFound = -1;
    int16_t m_nShortValue = 1;
};

// The texts change the description (54).
class CReportedByBulkChange : public CMultiBulkChange {
public:
    CReportedByBulkChange() = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CMultiBulkChange::Members(ar);
        CBulkWireGuard guard{4};
        ar.Record(guard);
        ar.Long(m_nFoundBy);
        CBulkDateSlot dateFound{&m_dateFound};
        ar.Record(dateFound);
    }

    int32_t GetFoundBy() const { return m_nFoundBy; }
    void SetFoundBy(int32_t userId) { m_nFoundBy = userId; }
    const CHVDate& GetDateFound() const { return m_dateFound; }
    void SetDateFound(const CHVBaseDateTime& date) { m_dateFound.AssignDateOf(date); }

protected:
    void AppendChangedFields() override;

private:
    int32_t m_nFoundBy = -1;
    CHVDate m_dateFound;
};

// A change of records that carry one pop-up item or record id beside the
// texts: the steps to reproduce and the test configuration.
class CItemMultiBulkChange : public CMultiBulkChange {
public:
    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CMultiBulkChange::Members(ar);
        CBulkWireGuard guard{4};
        ar.Record(guard);
        ar.Long(m_nItem);
    }

protected:
    CItemMultiBulkChange(int32_t itemField, int32_t textField)
        : m_nItemField(itemField), m_nTextField(textField) {}
    void AppendChangedFields() override;

    int32_t m_nItem = -1;

private:
    int32_t m_nItemField;
    int32_t m_nTextField;
};

// The texts change the steps to reproduce (58).
class CStepsToReproduceBulkChange : public CItemMultiBulkChange {
public:
    CStepsToReproduceBulkChange()
        : CItemMultiBulkChange(kBulkFieldReproduced, kBulkFieldStepsToReproduce) {}

    // A pop-up item id.
    int32_t GetReproduced() const { return m_nItem; }
    void SetReproduced(int32_t id) { m_nItem = id; }
};

// The texts change the other hardware and software (64).
class CComputerConfigBulkChange : public CItemMultiBulkChange {
public:
    CComputerConfigBulkChange() : CItemMultiBulkChange(kBulkFieldTestConfig, kBulkFieldOtherHwSw) {}

    // A test configuration's record id.
    int32_t GetTestConfig() const { return m_nItem; }
    void SetTestConfig(int32_t id) { m_nItem = id; }
};

// The events of one event definition; the texts change the notes. Its
// custom values go by the field's number in the definition (301...), as its
// changed fields and their field security do; applying one writes the
// event's value under the field definition's record id.
class CDefectEventBulkChange : public CMultiBulkChange {
public:
    CDefectEventBulkChange() = default;
    explicit CDefectEventBulkChange(int32_t eventDefinitionId)
        : m_nEventDefinitionId(eventDefinitionId) {}

    // Computed anew on every call: the event fields to show follow the
    // selected event while the user edits.
    bool ComputeChangedFields() override;
    CCustomValueList* GetCustomValueList() override { return &m_customValues; }
    const CCustomValueList& GetCustomValues() const { return m_customValues; }

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CMultiBulkChange::Members(ar);
        CBulkWireGuard guard{8};
        ar.Record(guard);
        ar.Long(m_nEventDefinitionId);
        ar.Long(m_nEventBy);
        CBulkDateSlot eventDate{&m_eventDate};
        ar.Record(eventDate);
        CBulkIdListSlot users{&m_assignedUsers};
        ar.Record(users);
        BulkTextMember(ar, m_strTime);
        CBulkCustomValuesSlot values{&m_customValues};
        ar.Record(values);
        CBulkWireGuard middle{5};
        ar.Record(middle);
        ar.Byte(m_bKeepAssignment);
        ar.Long(m_nResultingState);
        BulkTextMember(ar, m_strReleaseNotes);
    }

    // The key of the change in its list.
    int32_t GetEventDefinitionId() const { return m_nEventDefinitionId; }
    void SetEventDefinitionId(int32_t id) { m_nEventDefinitionId = id; }
    int32_t GetEventBy() const { return m_nEventBy; }
    void SetEventBy(int32_t userId) { m_nEventBy = userId; }
    const CHVDate& GetEventDate() const { return m_eventDate; }
    void SetEventDate(const CHVBaseDateTime& date) { m_eventDate.AssignDateOf(date); }
    const CAdvDynamicArray& GetAssignedUsers() const { return m_assignedUsers; }
    CAdvDynamicArray& GetAssignedUsers() { return m_assignedUsers; }
    const CNBString& GetTime() const { return m_strTime; }
    void SetTime(const CNBString& text) { m_strTime = text; }
    // Set: the event leaves the assignment as it is.
    bool IsKeepAssignment() const { return m_bKeepAssignment; }
    void SetKeepAssignment(bool keep) { m_bKeepAssignment = keep; }
    int32_t GetResultingState() const { return m_nResultingState; }
    void SetResultingState(int32_t stateId) { m_nResultingState = stateId; }
    const CNBString& GetReleaseNotes() const { return m_strReleaseNotes; }
    void SetReleaseNotes(const CNBString& text) { m_strReleaseNotes = text; }

private:
    int32_t m_nEventDefinitionId = -1;
    int32_t m_nEventBy = -1;
    CHVDate m_eventDate;
    CAdvDynamicArray m_assignedUsers{4};
    CNBString m_strTime;
    CCustomValueList m_customValues;
    bool m_bKeepAssignment = true;
    int32_t m_nResultingState = -1;
    CNBString m_strReleaseNotes;
};

// The issue's own fields; the summary texts change the summary (2).
class CGeneralBulkChange : public CBulkChange {
public:
    CGeneralBulkChange() = default;

    bool ComputeChangedFields() override { return ComputeOnce(); }

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CBulkChange::Members(ar);
        BulkTextMember(ar, m_strSummaryToAdd);
        CBulkWireGuard flag{1};
        ar.Record(flag);
        ar.Byte(m_bAppend);
        BulkTextMember(ar, m_strSummaryToFind);
        BulkTextMember(ar, m_strSummaryReplacement);
        CBulkWireGuard ids{7 * 4};
        ar.Record(ids);
        ar.Long(m_nType);
        ar.Long(m_nProduct);
        ar.Long(m_nEnteredBy);
        ar.Long(m_nDisposition);
        ar.Long(m_nPriority);
        ar.Long(m_nComponent);
        ar.Long(m_nSeverity);
        CBulkDateSlot dateEntered{&m_dateEntered};
        ar.Record(dateEntered);
    }

    bool HasSummaryChange() const;
    void ApplySummaryChange(CNBString& summary) const;

    const CNBString& GetSummaryToAdd() const { return m_strSummaryToAdd; }
    void SetSummaryToAdd(const CNBString& text) { m_strSummaryToAdd = text; }
    bool IsAppend() const { return m_bAppend; }
    void SetAppend(bool append) { m_bAppend = append; }
    const CNBString& GetSummaryToFind() const { return m_strSummaryToFind; }
    void SetSummaryToFind(const CNBString& text) { m_strSummaryToFind = text; }
    const CNBString& GetSummaryReplacement() const { return m_strSummaryReplacement; }
    void SetSummaryReplacement(const CNBString& text) { m_strSummaryReplacement = text; }
    // Pop-up item ids, the entered-by user id; -1 changes nothing.
    int32_t GetType() const { return m_nType; }
    void SetType(int32_t id) { m_nType = id; }
    int32_t GetProduct() const { return m_nProduct; }
    void SetProduct(int32_t id) { m_nProduct = id; }
    int32_t GetEnteredBy() const { return m_nEnteredBy; }
    void SetEnteredBy(int32_t userId) { m_nEnteredBy = userId; }
    int32_t GetDisposition() const { return m_nDisposition; }
    void SetDisposition(int32_t id) { m_nDisposition = id; }
    int32_t GetPriority() const { return m_nPriority; }
    void SetPriority(int32_t id) { m_nPriority = id; }
    int32_t GetComponent() const { return m_nComponent; }
    void SetComponent(int32_t id) { m_nComponent = id; }
    int32_t GetSeverity() const { return m_nSeverity; }
    void SetSeverity(int32_t id) { m_nSeverity = id; }
    const CHVDate& GetDateEntered() const { return m_dateEntered; }
    void SetDateEntered(const CHVBaseDateTime& date) { m_dateEntered.AssignDateOf(date); }

protected:
    void AppendChangedFields() override;

private:
    CNBString m_strSummaryToAdd;
    bool m_bAppend = false;
    CNBString m_strSummaryToFind;
    CNBString m_strSummaryReplacement;
    int32_t m_nType = -1;
    int32_t m_nProduct = -1;
    int32_t m_nEnteredBy = -1;
    int32_t m_nDisposition = -1;
    int32_t m_nPriority = -1;
    int32_t m_nComponent = -1;
    int32_t m_nSeverity = -1;
    CHVDate m_dateEntered;
};

// The new value of one custom field of the issue; the record id is the
// custom field's id. It reports no changed field: its value is applied
// through the custom field itself.
class CCustomFieldBulkChange : public CBulkChange {
public:
    CCustomFieldBulkChange() = default;
    explicit CCustomFieldBulkChange(int32_t fieldId) { SetRecordID(fieldId); }

    // Sets computed; always false.
    bool ComputeChangedFields() override;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CBulkChange::Members(ar);
        CBulkWireGuard kinds{4};
        ar.Record(kinds);
        ar.Short(m_nFieldType);
        ar.Short(m_nDateKind);
        CBulkDateSlot date{&m_dateValue};
        ar.Record(date);
        CBulkDateSlot dateTime{&m_dateTimeValue};
        ar.Record(dateTime);
        BulkTextMember(ar, m_strTextValue);
        BulkTextMember(ar, m_strSecondText);
        BulkTextMember(ar, m_strThirdText);
        CBulkWireGuard numbers{8};
        ar.Record(numbers);
        ar.Long(m_nNumberValue);
        ar.Long(m_nPopupValue);
        CBulkDropdownSlot items{&m_popupItems};
        ar.Record(items);
    }

    // kBulkCustomPopup, kBulkCustomText, kBulkCustomNumber, kBulkCustomDate.
    int16_t GetFieldType() const { return m_nFieldType; }
    void SetFieldType(int16_t type) { m_nFieldType = type; }
    // For date fields: kBulkDateKindDateTime, anything else date only.
    int16_t GetDateKind() const { return m_nDateKind; }
    void SetDateKind(int16_t kind) { m_nDateKind = kind; }
    const CHVDate& GetDateValue() const { return m_dateValue; }
    void SetDateValue(const CHVBaseDateTime& date) { m_dateValue.AssignDateOf(date); }
    const CHVDateTime& GetDateTimeValue() const { return m_dateTimeValue; }
    void SetDateTimeValue(const CHVBaseDateTime& value) { m_dateTimeValue.Assign(value); }
    const CNBString& GetTextValue() const { return m_strTextValue; }
    void SetTextValue(const CNBString& text) { m_strTextValue = text; }
    const CNBString& GetSecondText() const { return m_strSecondText; }
    void SetSecondText(const CNBString& text) { m_strSecondText = text; }
    const CNBString& GetThirdText() const { return m_strThirdText; }
    void SetThirdText(const CNBString& text) { m_strThirdText = text; }
    int32_t GetNumberValue() const { return m_nNumberValue; }
    void SetNumberValue(int32_t value) { m_nNumberValue = value; }
    // A pop-up item id.
    int32_t GetPopupValue() const { return m_nPopupValue; }
    void SetPopupValue(int32_t id) { m_nPopupValue = id; }
    // For display only.
    const CNBDropdownData& GetPopupItems() const { return m_popupItems; }
    CNBDropdownData& GetPopupItems() { return m_popupItems; }

private:
    int16_t m_nFieldType = 0;
    int16_t m_nDateKind = 0;
    CHVDate m_dateValue;
    CHVDateTime m_dateTimeValue;
    CNBString m_strTextValue;
    CNBString m_strSecondText;
    CNBString m_strThirdText;
    int32_t m_nNumberValue = -4;
    int32_t m_nPopupValue = -1;
    CNBDropdownData m_popupItems;
};
