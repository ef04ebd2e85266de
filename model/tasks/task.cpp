// CTask and CTaskList: wire form, fields by number, imports, validation and
// the list's sort order.

#include "model/tasks/task.h"

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/fields/field_item_name.h"
#include "model/fields/hv_lookup.h"
#include "model/items/wire_copy.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/list_helpers.h"
#include "model/users/user.h"

namespace {

constexpr int32_t kKindTaskType = 11;
constexpr int32_t kKindTaskStatus = 12;
constexpr int32_t kKindDate = 25;
constexpr int32_t kKindUserIds = 42;
constexpr int32_t kKindPriority = NBKindCode("prio");

// Gives -1, 0 or 1 by comparing, not subtracting, so values far apart cannot overflow the result.
int32_t Sign(int64_t a, int64_t b) {
    return (a > b) - (a < b);
}

// The display order of a priority item; 0 when the lookup has no such item.
int32_t PriorityOrder(const CHVLookup& lookup, int32_t id) {
    const CItemToZazizList* list = lookup.GetListByCode(kKindPriority);
    const auto* item =
        list ? dynamic_cast<const CFieldItemName*>(list->FindItemByRecordID(id)) : nullptr;
    return item ? item->GetOrder() : 0;
}

// Null without a project lookup, for no user and for one it does not know.
const CUser* FirstAssignedUser(const CHVLookup& lookup, const CTask& task) {
    const auto* project = dynamic_cast<const CNBLookup*>(&lookup);
    const int32_t id = task.GetAssignedToUserID();
    if (!project || id == 0) {
        return nullptr;
    }
    return dynamic_cast<const CUser*>(project->FindUser(id));
}

}  // namespace

// ---------------------------------------------------------------- task

CTask::CTask() {
    // A new task counts as assigned today; the other constructor takes that date from its caller
    // instead.
    m_dateAssigned.SetToday();
}

CTask::CTask(const CHVDate& today) : m_dateAssigned(today) {}

bool CTask::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    if (!NBWriteMembers(*this, buffer)) {
        return false;
    }
    // The assigned users come after all the other members, and ReadMembersFromReqBuffer depends on
    // that order.
    return m_assignedUsers.WriteToReqBuffer(buffer);
}

bool CTask::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    const bool read = NBReadMembers(*this, buffer);
    // Tested before the user list is read, because a failed list read would make the whole task
    // fail.
    if (read && buffer.GetRemaining() < 4) {
        // A message that ends early reads as zeros: no assigned users.
        m_assignedUsers.RemoveAllItems();
        return true;
    }
    // Either failure empties the assigned users, so none from an earlier use of the object remain.
    if (!read || !m_assignedUsers.ReadFromReqBuffer(buffer)) {
        m_assignedUsers.RemoveAllItems();
        return false;
    }
    return true;
}

// WriteFieldValueToReqBuffer and GetFieldValue both take their kind from here, so they agree for
// each field. Summary, version due and unknown field numbers all answer text, so the kind alone
// does not show that a field exists.
int32_t CTask::GetFieldValueKind(int32_t field) {
    switch (field) {
        case kFieldStatus:
            return kKindTaskStatus;
        case kFieldType:
            return kKindTaskType;
        case kFieldPriority:
            return kKindPriority;
        case kFieldDueDate:
        case kFieldAssignedDate:
            return kKindDate;
        case kFieldAssignedUsers:
            return kKindUserIds;
        default:
            return kValueKindText;
    }
}

// Only status, type, priority and the assigned users depend on asText; status, for example, gives
// 32 as text and 4 otherwise. An unknown field gives 0.
int32_t CTask::GetFieldMaxLength(int32_t field, bool asText) {
    switch (field) {
        case kFieldStatus:
        case kFieldType:
        case kFieldPriority:
            return asText ? 32 : 4;
        case kFieldSummary:
            return 255;
        case kFieldDueDate:
        case kFieldAssignedDate:
            return 10;
        case kFieldVersionDue:
            return 32;
        case kFieldAssignedUsers:
            return asText ? 32 : 8;
        default:
            return 0;
    }
}

bool CTask::WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                       CHVLookup*, int32_t maxLength) const {
    // Set before the switch, so the caller gets a kind even when the field is unknown and the
    // answer is false.
    valueKind = GetFieldValueKind(field);
    switch (field) {
        // The three numeric fields are written bare. Text, dates and user ids follow a byte of 1,
        // and an unknown field is a single 0 byte, so a reader must know the field to know the
        // layout.
        case kFieldStatus:
            buffer.WriteLong(m_nStatus);
            return true;
        case kFieldType:
            buffer.WriteLong(m_nType);
            return true;
        case kFieldPriority:
            buffer.WriteLong(m_nPriority);
            return true;
        case kFieldSummary:
        case kFieldVersionDue:
            buffer.WriteByte(1);
            // maxLength is passed on for text only; numbers, dates and ids disregard it.
            NBWriteListText(buffer, field == kFieldSummary ? m_strSummary : m_strVersionDue,
                            maxLength);
            return true;
        case kFieldDueDate:
        case kFieldAssignedDate:
            buffer.WriteByte(1);
            (field == kFieldDueDate ? m_dateDue : m_dateAssigned).WriteToReqBuffer(buffer);
            return true;
        case kFieldAssignedUsers:
            buffer.WriteByte(1);
            m_assignedUsers.WriteToReqBuffer(buffer);
            return true;
        default:
            buffer.WriteByte(0);
            return false;
    }
}

std::unique_ptr<CItemToZaziz> CTask::Clone() const {
    return CreateCopy();
}

std::unique_ptr<CTask> CTask::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

// Sets only the member of value that suits the field, so the caller must go by valueKind to pick
// the right one. For an unknown field both value and valueKind are left as they were.
bool CTask::GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                          CHVLookup*) const {
    switch (field) {
        case kFieldStatus:
            value.m_nValue = m_nStatus;
            break;
        case kFieldType:
            value.m_nValue = m_nType;
            break;
        case kFieldPriority:
            value.m_nValue = m_nPriority;
            break;
        case kFieldSummary:
            value.m_strText.AssignString(m_strSummary);
            break;
        case kFieldVersionDue:
            value.m_strText.AssignString(m_strVersionDue);
            break;
        case kFieldDueDate:
            value.m_date = m_dateDue;
            break;
        case kFieldAssignedDate:
            value.m_date = m_dateAssigned;
            break;
        case kFieldAssignedUsers: {
            // The ids are copied into an object that value then owns, so later changes to the task
            // do not reach it.
            auto ids = std::make_unique<CNBIdListValue>();
            ids->m_ids.CopyFrom(m_assignedUsers);
            value.m_pObject = std::move(ids);
            break;
        }
        default:
            return false;
    }
    valueKind = GetFieldValueKind(field);
    return true;
}

bool CTask::GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const {
    return NBFieldTextThroughLookup(*this, field, text, lookup);
}

// Answers 0 when the text was taken, 1 for an unknown code, 2 for a date that cannot be parsed and
// 3 for empty text. With 3, summary, description and version due have still been overwritten with
// the empty text.
int32_t CTask::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const int32_t answer = text.IsEmpty() ? 3 : 0;
    if (code == NBKindCode("TODO")) {
        m_strSummary.AssignString(text);
    } else if (code == NBKindCode("DESC")) {
        m_strDescription.AssignString(text);
    } else if (code == NBKindCode("BYVR")) {
        m_strVersionDue.AssignString(text);
    } else if (code == NBKindCode("BYDT") || code == NBKindCode("DATE")) {
        // An empty date leaves the stored one alone, unlike the text fields.
        if (text.IsEmpty()) {
            return answer;
        }
        // Parsed into a local first, so a bad date does not disturb the one the task holds.
        CHVDate parsed;
        if (!parsed.ParseText(text.GetText())) {
            return 2;
        }
        (code == NBKindCode("BYDT") ? m_dateDue : m_dateAssigned) = parsed;
    } else if (code == NBKindCode("DONE")) {
        // Exactly "1" means done; any other text, even an empty one, sets the task back to open.
        m_nStatus = text == "1" ? kStatusDone : kStatusOpen;
    } else if (code == NBKindCode("PRIO")) {
        m_nPriority = text.ToInt();
    } else {
        return 1;
    }
    return answer;
}

// The group number is ignored: whichever group is asked for, the status goes back to open and
// nothing else changes.
void CTask::ClearFieldGroup(int32_t) {
    m_nStatus = kStatusOpen;
}

// Only the summary is required. The message is written only on failure, with wording that follows
// the task's type.
bool CTask::Validate(CNBString& message, CHVLookup*, int32_t, int32_t) const {
    if (!m_strSummary.IsEmpty()) {
        return true;
    }
    message.Assign(m_nType == kTypeNotification
                       ? "Please enter a short summary about this notification."
                       : "Please enter a short summary about this task.");
    return false;
}

// The first id in the list stands for the whole assignment, and 0 means nobody is assigned.
int32_t CTask::GetAssignedToUserID() const {
    return m_assignedUsers.GetCount() > 0 ? m_assignedUsers.GetValue(1) : 0;
}

// Replaces the whole list: a task assigned to users 5 and 8 and then set to 3 keeps only 3.
void CTask::SetAssignedToUserID(int32_t id) {
    CAdvDynamicArray only(4);
    only.AddUnique(id);
    m_assignedUsers.CopyFrom(only);
}

// Links the task to the defect and takes over its priority and all its assigned users, replacing
// those the task had. A null defect changes nothing.
void CTask::InitFromDefect(const CDefect* defect) {
    if (!defect) {
        return;
    }
    m_nLinkedIssue = defect->GetRecordID();
    m_nPriority = defect->GetPriorityID();
    m_assignedUsers.CopyFrom(defect->GetAssignedUsers());
}

// ---------------------------------------------------------------- list

CTaskList::CTaskList(int32_t ownerValue) : CNBItemToZazizList(kItemKindTask, ownerValue) {
    // Tasks are sorted by type unless another field is chosen; CompareValues also uses type to
    // break ties.
    m_nPrimarySortField = CTask::kFieldType;
}

CItemToZaziz* CTaskList::CreateItem() const {
    return new CTask;
}

std::unique_ptr<CItemToZazizList> CTaskList::CreateEmptyList() const {
    // Only the owner value is handed on; this list's sort fields and directions are not.
    return std::make_unique<CTaskList>(m_nOwnerValue);
}

int32_t CTaskList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                       const CItemToZaziz* b) const {
    // The casts are unchecked, so the list must hold nothing but CTask items, as CreateItem makes
    // them.
    const auto& x = static_cast<const CTask&>(*a);
    const auto& y = static_cast<const CTask&>(*b);
    switch (field) {
        case CTask::kFieldStatus:
            return Sign(x.GetStatus(), y.GetStatus());
        case CTask::kFieldType:
            return Sign(x.GetType(), y.GetType());
        case CTask::kFieldPriority:
            // Priorities compare by display order, not by id: id 7 with order 1 goes before id 3
            // with order 2. Without a lookup they all tie.
            return m_pLookup ? Sign(PriorityOrder(*m_pLookup, x.GetPriorityID()),
                                    PriorityOrder(*m_pLookup, y.GetPriorityID()))
                             : 0;
        case CTask::kFieldSummary:
            return CompareStringsNoCase(&x.GetSummary(), &y.GetSummary());
        case CTask::kFieldVersionDue:
            return CompareStringsNoCase(&x.GetVersionDue(), &y.GetVersionDue());
        case CTask::kFieldDueDate:
            return x.GetDueDate().Compare(y.GetDueDate(), true);
        case CTask::kFieldAssignedDate:
            return x.GetAssignedDate().Compare(y.GetAssignedDate(), true);
        case CTask::kFieldAssignedUsers:
            // Only the first assigned user of each task counts, and without a lookup all tasks
            // tie.
            return m_pLookup ? CUser::CompareByName(FirstAssignedUser(*m_pLookup, x),
                                                    FirstAssignedUser(*m_pLookup, y),
                                                    m_pLookup->GetNameFormat())
                             : 0;
        default:
            return 0;
    }
}

int32_t CTaskList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CItemToZaziz*>(a);
    const auto* y = reinterpret_cast<const CItemToZaziz*>(b);
    if (!x || !y) {
        // A null entry sorts before a task, and two nulls are equal. The sort direction plays no
        // part here.
        return (x != nullptr) - (y != nullptr);
    }
    int32_t result = CompareByField(m_nPrimarySortField, m_nPrimarySortDirection, x, y);
    if (result != 0) {
        return result;
    }
    // A chosen secondary field has the last word: if it ties as well, the tasks are equal and type
    // is not consulted.
    if (m_nSecondarySortField != -1) {
        return CompareByField(m_nSecondarySortField, m_nSecondarySortDirection, x, y);
    }
    // Type has already been compared and found equal, so comparing it again could not change the
    // answer.
    if (m_nPrimarySortField == CTask::kFieldType) {
        return 0;
    }
    // With no secondary field, ties fall back to type in the primary direction, so reversing the
    // sort reverses the tie-break too.
    return CompareByField(CTask::kFieldType, m_nPrimarySortDirection, x, y);
}
