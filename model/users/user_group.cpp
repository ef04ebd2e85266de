#include "model/users/user_group.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/fields/value_kinds.h"
#include "model/items/wire_copy.h"
#include "model/users/list_helpers.h"

namespace {


struct KindCommands {
    int32_t nKind;
    std::vector<int32_t> commands;
};

const std::vector<KindCommands>& AccessTable() {
    static const std::vector<KindCommands> kTable = {
        {kItemKindDefect, {1, 2, 3, 4}},
        {kItemKindUser, {5, 6, 7, 8}},
        {kItemKindUserGroup, {9, 10, 11, 12}},
        {kItemKindSystem, {14, 15, 16, 17}},
        {kItemKindTask, {42, 43, 44, 45}},
        {kItemKindCustomer, {56, 57, 58, 59}},
        {kItemKindDefectFilter, {18, 19, 20, 21, 83, 84, 85}},
        {kItemKindReport, {22, 23, 24, 25, 88, 89, 90}},
    };
    return kTable;
}

// The numbers of a comma-separated text; pieces without digits are skipped.
std::vector<int32_t> ParseNumbers(const CNBString& text) {
    std::vector<int32_t> numbers;
    const char* p = text.GetText();
    const char* end = p + text.GetLength();
    while (p < end) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', end - p));
        const char* stop = comma ? comma : end;
        CNBString piece;
        piece.AssignBytes(p, static_cast<int32_t>(stop - p));
        piece.Trim();
        if (!piece.IsEmpty()) {
            numbers.push_back(piece.ToLong());
        }
        p = comma ? comma + 1 : end;
    }
    return numbers;
}

// Pieces of a comma list, empty ones kept, so that FLDS triples stay aligned.
std::vector<int32_t> ParseFields(const CNBString& text) {
    std::vector<int32_t> numbers;
    const char* p = text.GetText();
    const char* end = p + text.GetLength();
    while (p <= end) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', end - p));
        const char* stop = comma ? comma : end;
        CNBString piece;
        piece.AssignBytes(p, static_cast<int32_t>(stop - p));
        numbers.push_back(piece.ToLong());
        if (!comma) {
            break;
        }
        p = comma + 1;
    }
    return numbers;
}

std::unique_ptr<CAdvDynamicArray> EmptyIds() {
    return std::make_unique<CAdvDynamicArray>(4);
}

}  // namespace

// ---------------------------------------------------------------- base

const char* CUserGroupBase::GetDisplayName(CNBString& text) const {
    text.AssignString(m_strName);
    return text.GetText();
}

std::unique_ptr<CUserGroupBase> CUserGroupBase::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

bool CUserGroupBase::DiffersFrom(const CUserGroupBase& other) const {
    return m_nRecordId != other.m_nRecordId || !m_strName.Equals(other.m_strName) ||
           m_bInUserPopups != other.m_bInUserPopups ||
           m_bInCustomerPopups != other.m_bInCustomerPopups;
}

// ---------------------------------------------------------------- group

CUserGroup::CUserGroup()
    : m_pMemberIds(EmptyIds()),
      m_pDeniedCommands(EmptyIds()),
      m_pFieldSecurity(std::make_unique<CFieldSecurityList>()),
      m_pDeniedEvents(EmptyIds()) {}

void CUserGroup::ResetGroupMembers() {
    m_strName.Empty();
    m_bInUserPopups = true;
    m_bInCustomerPopups = false;
    m_strDescription.Empty();
    m_strNotes.Empty();
    m_pMemberIds = EmptyIds();
    m_pDeniedCommands = EmptyIds();
    m_nDefaultFilterId = 0;
    m_bOnlyMyAdded = false;
    m_pFieldSecurity = std::make_unique<CFieldSecurityList>();
    m_pDeniedEvents = EmptyIds();
}

bool CUserGroup::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CUserGroup::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    m_bReadRefused = false;
    if (NBReadMembers(*this, buffer) && !m_bReadRefused) {
        return true;
    }
    CItemWithDBRecordId::Reset();
    ResetGroupMembers();
    return false;
}

bool CUserGroup::ReadIdArray(CNBReqBuffer& buffer, std::unique_ptr<CAdvDynamicArray>& array) {
    // Too short for a size and a count: the rest reads as zeros.
    if (buffer.GetRemaining() < 8) {
        buffer.SetPosition(buffer.GetPosition() + buffer.GetRemaining());
        return true;
    }
    if (!NBReadListOrAbsent(*array, buffer)) {
        return false;
    }
    // An empty block may come with item size 0, which would refuse appends.
    if (array->GetCount() == 0 && array->GetItemSize() != 4) {
        array = EmptyIds();
    }
    return true;
}

std::unique_ptr<CUserGroup> CUserGroup::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

std::unique_ptr<CItemToZaziz> CUserGroup::Clone() const {
    return CreateCopy();
}

int32_t CUserGroup::GetFieldValueKind(int32_t field) {
    return field == kFieldInUserPopups || field == kFieldInCustomerPopups ? kValueKindYesNo
                                                                          : kValueKindText;
}

int32_t CUserGroup::GetFieldMaxLength(int32_t field) {
    switch (field) {
        case kFieldName:
            return 32;
        case kFieldDescription:
            return 255;
        case kFieldInUserPopups:
        case kFieldInCustomerPopups:
            return 4;
        default:
            return 0;
    }
}

bool CUserGroup::WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                            CHVLookup*, int32_t maxLength) const {
    switch (field) {
        case kFieldName:
        case kFieldDescription:
            valueKind = kValueKindText;
            buffer.WriteByte(1);
            NBWriteListText(buffer, field == kFieldName ? m_strName : m_strDescription, maxLength);
            return true;
        case kFieldInUserPopups:
        case kFieldInCustomerPopups:
            valueKind = kValueKindYesNo;
            buffer.WriteLong(field == kFieldInUserPopups ? m_bInUserPopups : m_bInCustomerPopups);
            return true;
        default:
            buffer.WriteByte(0);
            return false;
    }
}

bool CUserGroup::GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                               CHVLookup*) const {
    switch (field) {
        case kFieldName:
            value.m_strText.AssignString(m_strName);
            break;
        case kFieldDescription:
            value.m_strText.AssignString(m_strDescription);
            break;
        case kFieldInUserPopups:
            value.m_nValue = m_bInUserPopups ? 1 : 0;
            break;
        case kFieldInCustomerPopups:
            value.m_nValue = m_bInCustomerPopups ? 1 : 0;
            break;
        default:
            return false;
    }
    valueKind = GetFieldValueKind(field);
    return true;
}

bool CUserGroup::GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const {
    return NBFieldTextThroughLookup(*this, field, text, lookup);
}

int32_t CUserGroup::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    const int32_t done = text.IsEmpty() ? 3 : 0;
    if (code == NBKindCode("NAME")) {
        m_strName.AssignString(text);
    } else if (code == NBKindCode("DESC")) {
        m_strDescription.AssignString(text);
    } else if (code == NBKindCode("NOTE")) {
        m_strNotes.AssignString(text);
    } else if (code == NBKindCode("INCL")) {
        m_bInUserPopups = NBImportFlag(text);
    } else if (code == NBKindCode("INCC")) {
        m_bInCustomerPopups = NBImportFlag(text);
    } else if (code == NBKindCode("DAUS")) {
        m_bOnlyMyAdded = NBImportFlag(text);
    } else if (code == NBKindCode("FILT")) {
        if (text.IsEmpty()) {
            return 2;
        }
        m_nDefaultFilterId = text.ToLong();
    } else if (code == NBKindCode("FLDS")) {
        if (!text.IsEmpty()) {
            const std::vector<int32_t> numbers = ParseFields(text);
            for (size_t i = 0; i < numbers.size(); i += 3) {
                const auto level = [&](size_t at) {
                    return static_cast<int16_t>(at < numbers.size() ? numbers[at] : 0);
                };
                m_pFieldSecurity->SetAccessLevel(numbers[i], kFieldSecurityAdd, level(i + 1));
                m_pFieldSecurity->SetAccessLevel(numbers[i], kFieldSecurityEdit, level(i + 2));
            }
        }
    } else if (code == NBKindCode("SCMD")) {
        bool allowed[kCommandCount + 1] = {};
        for (int32_t number : ParseNumbers(text)) {
            if (number >= 1 && number <= kCommandCount) {
                allowed[number] = true;
            }
        }
        auto denied = EmptyIds();
        for (int32_t number = 1; number <= kCommandCount; ++number) {
            if (!allowed[number]) {
                denied->InsertItems(1, kArrayLastIndex, &number, sizeof(number));
            }
        }
        m_pDeniedCommands = std::move(denied);
    } else if (code == NBKindCode("ESCD")) {
        for (int32_t id : ParseNumbers(text)) {
            AllowEvent(id);
        }
    } else if (code == NBKindCode("AVAL") || code == NBKindCode("INGP")) {
        // Accepted and ignored.
    } else {
        return 1;
    }
    return done;
}

void CUserGroup::ClearFieldGroup(int32_t group) {
    if (group == 1) {
        m_bInUserPopups = false;
        m_bInCustomerPopups = false;
    } else if (group == 3) {
        m_bOnlyMyAdded = false;
    }
}

bool CUserGroup::IsCommandDenied(int32_t number) const {
    return m_pDeniedCommands->FindValue(number) != 0;
}

void CUserGroup::DenyCommand(int32_t number) {
    m_pDeniedCommands->InsertItems(1, kArrayLastIndex, &number, sizeof(number));
}

void CUserGroup::AllowCommand(int32_t number) {
    const ArrayIndexT at = m_pDeniedCommands->FindValue(number);
    if (at != 0) {
        m_pDeniedCommands->RemoveItems(1, at);
    }
}

void CUserGroup::NormalizeDeniedCommands() {
    std::vector<int32_t> numbers;
    for (ArrayIndexT i = 1; i <= m_pDeniedCommands->GetCount(); ++i) {
        numbers.push_back(m_pDeniedCommands->GetValue(i));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    auto sorted = EmptyIds();
    for (int32_t number : numbers) {
        sorted->InsertItems(1, kArrayLastIndex, &number, sizeof(number));
    }
    m_pDeniedCommands = std::move(sorted);
}

bool CUserGroup::CanAccessItemKind(int32_t kind) const {
    for (const KindCommands& entry : AccessTable()) {
        if (entry.nKind != kind) {
            continue;
        }
        for (int32_t number : entry.commands) {
            if (!IsCommandDenied(number)) {
                return true;
            }
        }
        return false;
    }
    return false;
}

bool CUserGroup::IsEventDenied(int32_t id) const {
    return m_pDeniedEvents->FindValue(id) != 0;
}

int32_t CUserGroup::DenyEvents(const CAdvDynamicArray& ids) {
    int32_t added = 0;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const int32_t id = ids.GetValue(i);
        if (!IsEventDenied(id)) {
            m_pDeniedEvents->InsertItems(1, kArrayLastIndex, &id, sizeof(id));
            ++added;
        }
    }
    return added;
}

bool CUserGroup::AllowEvent(int32_t id) {
    const ArrayIndexT at = m_pDeniedEvents->FindValue(id);
    if (at == 0) {
        return false;
    }
    m_pDeniedEvents->RemoveItems(1, at);
    return true;
}

bool CUserGroup::AllowEvents(const CAdvDynamicArray& ids) {
    bool removed = false;
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        removed = AllowEvent(ids.GetValue(i)) || removed;
    }
    return removed;
}

bool CUserGroup::HasUserID(int32_t id) const {
    return m_pMemberIds->FindValue(id) != 0;
}

void CUserGroup::AddUserID(int32_t id) {
    if (!HasUserID(id)) {
        m_pMemberIds->InsertItems(1, 1, &id, sizeof(id));
    }
}

bool CUserGroup::RemoveUserID(int32_t id) {
    const ArrayIndexT at = m_pMemberIds->FindValue(id);
    if (at == 0) {
        return false;
    }
    m_pMemberIds->RemoveItems(1, at);
    return true;
}

void CUserGroup::ClearUserIDs() {
    m_pMemberIds->RemoveAllItems();
}

void CUserGroup::SetMemberIds(std::unique_ptr<CAdvDynamicArray> ids) {
    m_pMemberIds = ids ? std::move(ids) : EmptyIds();
}

void CUserGroup::SetDeniedCommands(std::unique_ptr<CAdvDynamicArray> ids) {
    m_pDeniedCommands = ids ? std::move(ids) : EmptyIds();
}

void CUserGroup::SetDeniedEvents(std::unique_ptr<CAdvDynamicArray> ids) {
    m_pDeniedEvents = ids ? std::move(ids) : EmptyIds();
}

void CUserGroup::SetFieldSecurityList(std::unique_ptr<CFieldSecurityList> list) {
    m_pFieldSecurity = list ? std::move(list) : std::make_unique<CFieldSecurityList>();
}

// ---------------------------------------------------------------- lists

int32_t NBCompareUserListValues(const CItemToZazizList& list, const CItemToZaziz* a,
                                const CItemToZaziz* b) {
    if (!a || !b) {
        return (a != nullptr) - (b != nullptr);
    }
    const int32_t primary = list.GetPrimarySortField();
    int32_t result = list.CompareItemsByField(primary, a, b);
    if (result == 0) {
        if (list.GetSecondarySortField() != -1) {
            result = list.CompareItemsByField(list.GetSecondarySortField(), a, b);
        } else if (primary != 1) {
            result = list.CompareItemsByField(1, a, b);
        }
    }
    return list.GetPrimarySortDirection() == kSortDescending ? -result : result;
}

namespace {

int32_t CompareGroupBases(int32_t field, const CUserGroupBase& x, const CUserGroupBase& y) {
    switch (field) {
        case CUserGroup::kFieldName:
            return CompareStringsNoCase(&x.GetName(), &y.GetName());
        case CUserGroup::kFieldInUserPopups:
            return CompareTriState(x.IsInUserPopups(), y.IsInUserPopups());
        case CUserGroup::kFieldInCustomerPopups:
            return CompareTriState(x.IsInCustomerPopups(), y.IsInCustomerPopups());
        case kSortByRecordId:
            return CompareLongs(x.GetRecordID(), y.GetRecordID());
        default:
            return 0;
    }
}

}  // namespace

CUserGroupList::CUserGroupList(int32_t ownerValue)
    : CNBItemToZazizList(kItemKindUserGroup, ownerValue) {
    m_nPrimarySortField = 1;
}

int32_t CUserGroupList::CompareValues(ListValue a, ListValue b) const {
    return NBCompareUserListValues(*this, reinterpret_cast<const CItemToZaziz*>(a),
                                   reinterpret_cast<const CItemToZaziz*>(b));
}

CItemToZaziz* CUserGroupList::CreateItem() const {
    return new CUserGroup;
}

std::unique_ptr<CItemToZazizList> CUserGroupList::CreateEmptyList() const {
    return std::make_unique<CUserGroupList>(m_nOwnerValue);
}

int32_t CUserGroupList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                            const CItemToZaziz* b) const {
    const auto* x = static_cast<const CUserGroup*>(a);
    const auto* y = static_cast<const CUserGroup*>(b);
    if (field == CUserGroup::kFieldDescription) {
        return CompareStringsNoCase(&x->GetDescription(), &y->GetDescription());
    }
    return CompareGroupBases(field, *x, *y);
}

void CUserGroupList::AllowEventsInAllGroups(const CAdvDynamicArray& ids, CAdvDynamicArray* groups) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CUserGroup* group = GetGroupAt(i);
        if (!group || group->IsDeleted()) {
            continue;
        }
        group->AllowEvents(ids);
        if (groups) {
            const int32_t id = group->GetRecordID();
            groups->InsertItems(1, kArrayLastIndex, &id, sizeof(id));
        }
    }
}

bool CUserGroupList::WriteAsBaseList(const CUserGroupList* list, CNBReqBuffer& buffer) {
    CUserGroupBaseList header;
    return NBWriteAsBaseList<CUserGroup>(list, header, buffer,
                                         [](const CUserGroup& group, CNBReqBuffer& out) {
                                             group.CUserGroupBase::WriteMembersToReqBuffer(out);
                                         });
}

CUserGroupBaseList::CUserGroupBaseList(int32_t ownerValue)
    : CNBItemToZazizList(kItemKindUserGroupBase, ownerValue) {
    m_nPrimarySortField = 1;
}

CItemToZaziz* CUserGroupBaseList::CreateItem() const {
    return new CUserGroupBase;
}

// The light user list's order: the primary field; on a tie the secondary
// field in its own direction when set, else field 1.
int32_t CUserGroupBaseList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CItemToZaziz*>(a);
    const auto* y = reinterpret_cast<const CItemToZaziz*>(b);
    if (!x || !y) {
        return (x != nullptr) - (y != nullptr);
    }
    const int32_t result = CompareByField(m_nPrimarySortField, m_nPrimarySortDirection, x, y);
    if (result != 0) {
        return result;
    }
    if (m_nSecondarySortField != -1) {
        return CompareByField(m_nSecondarySortField, m_nSecondarySortDirection, x, y);
    }
    return m_nPrimarySortField != 1 ? CompareByField(1, m_nPrimarySortDirection, x, y) : 0;
}

std::unique_ptr<CItemToZazizList> CUserGroupBaseList::CreateEmptyList() const {
    return std::make_unique<CUserGroupBaseList>(m_nOwnerValue);
}

int32_t CUserGroupBaseList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                                const CItemToZaziz* b) const {
    return CompareGroupBases(field, *static_cast<const CUserGroupBase*>(a),
                             *static_cast<const CUserGroupBase*>(b));
}
