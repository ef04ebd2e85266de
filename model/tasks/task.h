#pragma once
// CTask: a to-do item of a project — summary, description, type, status,
// priority, due date and version, when and by whom it was assigned and to
// whom. A task made from an issue keeps the issue's record id (linked issue)
// and a link code; both travel on the wire but are not stored.
//
// Wire form (type before status):
//     base part, int16 type, int16 status, int32 priority, text summary,
//     text description, text version due, date due, date assigned,
//     int32 assigned by, int16 link code, int32 linked issue,
//     assigned users (int32 item size 4, int32 count, int32 per user).
//
//     CTask task(today);                 // open, type 0, assigned today
//     task.SetFieldFromImportCode(NBKindCode("DONE"), CNBString("1"));   // done

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/tracked_item.h"

class CDefect;
class CHVLookup;
class CNBReqBuffer;

class CTask : public CItemToZaziz {
public:
    static constexpr int16_t kStatusOnHold = 1;
    static constexpr int16_t kStatusOpen = 2;
    static constexpr int16_t kStatusDone = 3;
    static constexpr int16_t kTypeNone = 0;
    static constexpr int16_t kTypeIssue = 1;
    static constexpr int16_t kTypeReminder = 2;
    static constexpr int16_t kTypeNotification = 3;
    static constexpr int16_t kDefaultLinkCode = 3;

    // Field numbers.
    static constexpr int32_t kFieldStatus = 1;
    static constexpr int32_t kFieldType = 2;
    static constexpr int32_t kFieldPriority = 3;
    static constexpr int32_t kFieldSummary = 4;
    static constexpr int32_t kFieldDueDate = 5;
    static constexpr int32_t kFieldVersionDue = 6;
    static constexpr int32_t kFieldAssignedDate = 7;
    static constexpr int32_t kFieldAssignedUsers = 8;

    // Base, type, status, priority, three texts, two dates, assigned by,
    // link code, linked issue, array item size and count.
    static constexpr int32_t kMinWireBytes = 6 + 2 + 2 + 4 + 3 * 4 + 2 * 9 + 4 + 2 + 4 + 8;

    // Assigned today by the local calendar.
    CTask();
    // Assigned on the day given.
    explicit CTask(const CHVDate& today);
    ~CTask() override = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, with the assigned users empty, for a user array the rest of
    // the message cannot hold.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    // The members before the assigned users, in wire order; the users'
    // array follows them.
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Short(m_nType);
        ar.Short(m_nStatus);
        ar.Long(m_nPriority);
        ar.Text(m_strSummary);
        ar.Text(m_strDescription);
        ar.Text(m_strVersionDue);
        NBDateMember(ar, m_dateDue);
        NBDateMember(ar, m_dateAssigned);
        ar.Long(m_nAssignedBy);
        ar.Short(m_nLinkCode);
        ar.Long(m_nLinkedIssue);
    }

    bool WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                    CHVLookup* lookup, int32_t maxLength) const override;
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    // Empties the text; false for fields outside 1..8.
    bool GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const override;
    bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                       CHVLookup* lookup) const override;
    // 0 set, 3 set from an empty text (dates stay), 2 an unparseable date
    // (the date stays), 1 an unknown code.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    // Every group: the status back to open.
    void ClearFieldGroup(int32_t group) override;
    bool IsTaskItem() const override { return true; }
    // An empty summary fails with the message to show.
    virtual bool Validate(CNBString& message, CHVLookup* lookup, int32_t unused1,
                          int32_t unused2) const;

    // A copy made through the wire form.
    std::unique_ptr<CTask> CreateCopy() const;

    // 2 for numbers outside 1..8.
    static int32_t GetFieldValueKind(int32_t field);
    // 0 outside 1..8.
    static int32_t GetFieldMaxLength(int32_t field, bool asText);

    // The first assigned user; 0 when none.
    int32_t GetAssignedToUserID() const;
    // The id becomes the only assigned user.
    void SetAssignedToUserID(int32_t id);
    // Ties the task to the issue: its record id, priority and a copy of its
    // currently assigned users. Nothing for null.
    void InitFromDefect(const CDefect* defect);

    int16_t GetStatus() const { return m_nStatus; }
    void SetStatus(int16_t status) { m_nStatus = status; }
    int16_t GetType() const { return m_nType; }
    void SetType(int16_t type) { m_nType = type; }
    int32_t GetPriorityID() const { return m_nPriority; }
    void SetPriorityID(int32_t id) { m_nPriority = id; }
    const CNBString& GetSummary() const { return m_strSummary; }
    void SetSummary(const char* text) { m_strSummary.Assign(text); }
    const CNBString& GetDescription() const { return m_strDescription; }
    void SetDescription(const char* text) { m_strDescription.Assign(text); }
    const CHVDate& GetDueDate() const { return m_dateDue; }
    void SetDueDate(const CHVBaseDateTime& date) { m_dateDue = CHVDate(date); }
    const CHVDate& GetAssignedDate() const { return m_dateAssigned; }
    void SetAssignedDate(const CHVBaseDateTime& date) { m_dateAssigned = CHVDate(date); }
    const CNBString& GetVersionDue() const { return m_strVersionDue; }
    void SetVersionDue(const char* text) { m_strVersionDue.Assign(text); }
    int32_t GetAssignedByID() const { return m_nAssignedBy; }
    void SetAssignedByID(int32_t id) { m_nAssignedBy = id; }
    int16_t GetLinkCode() const { return m_nLinkCode; }
    void SetLinkCode(int16_t code) { m_nLinkCode = code; }
    int32_t GetLinkedIssueID() const { return m_nLinkedIssue; }
    void SetLinkedIssueID(int32_t id) { m_nLinkedIssue = id; }
    const CAdvDynamicArray& GetAssignedUsers() const { return m_assignedUsers; }
    void SetAssignedUsers(const CAdvDynamicArray& users) { m_assignedUsers.CopyFrom(users); }

private:
    int16_t m_nStatus = kStatusOpen;
    int16_t m_nType = kTypeNone;
    int32_t m_nPriority = 0;
    CNBString m_strSummary;
    CNBString m_strDescription;
    CHVDate m_dateDue;
    CHVDate m_dateAssigned;
    CNBString m_strVersionDue;
    int32_t m_nAssignedBy = 0;
    int16_t m_nLinkCode = kDefaultLinkCode;
    int32_t m_nLinkedIssue = 0;
    CAdvDynamicArray m_assignedUsers{4};
};

// The tasks of a project, owned; sorted by type first.
class CTaskList : public CNBItemToZazizList {
public:
    explicit CTaskList(int32_t ownerValue = 0);

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t GetMinItemWireBytes() const override { return CTask::kMinWireBytes; }
    // Priorities by their display order and users by name need the lookup
    // set on the list; without one they compare equal.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    // Without a secondary field a tie goes to the type, in the primary
    // direction (unless the type is the primary field).
    int32_t CompareValues(ListValue a, ListValue b) const override;

    CTask* GetTaskAt(ArrayIndexT index) const { return GetRecordAt<CTask>(index); }
};
