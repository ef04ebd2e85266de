#include "model/users/hv_user.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/items/wire_copy.h"

namespace {

constexpr int32_t kSortByLoginName = 3;
constexpr int32_t kWriteReservePerUser = 1000;
constexpr int32_t kWriteGrowthPerUser = 500;

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Hands the entries to another list without deleting them.
void MoveEntries(CItemWithDBRecordIdList& from, CItemWithDBRecordIdList& to) {
    for (ArrayIndexT i = 1; i <= from.GetCount(); ++i) {
        to.AppendItem(from.ValueAt(i));
    }
    from.RemoveAllItems();
}

}  // namespace

// ---------------------------------------------------------------- entries

const char* CPhoneNumber::GetTypeName(int32_t type) {
    static const char* const kNames[] = {"Work", "Fax", "Home", "Pager", "Mobile"};
    return type >= 1 && type <= 5 ? kNames[type - 1] : "Other";
}

bool CEmailList::ContainsAddress(const char* text) const {
    const CNBString wanted(text);
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CEmail* email = GetEntry(i);
        if (email && email->GetText().Equals(wanted)) {
            return true;
        }
    }
    return false;
}

bool AreContactEntriesEqual(const CUserContactEntry* a, const CUserContactEntry* b) {
    if (a && b) {
        return a->GetType() == b->GetType() && a->GetText().Equals(b->GetText());
    }
    if (a) {
        return a->GetText().IsEmpty();
    }
    if (b) {
        return b->GetText().IsEmpty();
    }
    return true;
}

// ---------------------------------------------------------------- user

CHVUser::CHVUser() {
    m_passwordChanged.SetNow();
}

void CHVUser::ResetHVUserMembers() {
    m_strPassword.Empty();
    m_strNotes.Empty();
    m_lastLogout.Clear();
    m_strAddress.Empty();
    m_phones.RemoveAll();
    m_emails.RemoveAll();
    m_strCommandsDenied.Assign("1,2");
    m_passwordChanged.SetNow();
    m_bMustChangePassword = false;
    m_oldPasswords.RemoveAll();
    m_nLdapServerId = -1;
    m_nReserved = 0;
    m_oldUserNames.DeleteAll();
    m_modified.Clear();
}

bool CHVUser::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CHVUser::WriteMembersForClient(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    const_cast<CHVUser*>(this)->Members(writer, true);
    return writer.Ok();
}

bool CHVUser::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    if (NBReadMembers(*this, buffer)) {
        return true;
    }
    CItemWithDBRecordId::Reset();
    ResetUserBaseMembers();
    ResetHVUserMembers();
    return false;
}

bool CHVUser::ReadMembersFromClient(CNBReqBuffer& buffer) {
    const CNBString stored(m_strPassword);
    COldPasswordList history;
    MoveEntries(m_oldPasswords, history);
    if (!CHVUser::ReadMembersFromReqBuffer(buffer)) {
        return false;
    }
    const CNBString received(m_strPassword);
    m_strPassword.AssignString(stored);
    m_strPassword.AssignUnlessPlaceholder(received);
    m_oldPasswords.RemoveAll();
    MoveEntries(history, m_oldPasswords);
    return true;
}

std::unique_ptr<CItemToZaziz> CHVUser::Clone() const {
    return CreateCopy();
}

std::unique_ptr<CHVUser> CHVUser::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

void CHVUser::CopyFrom(const CHVUser& other) {
    CNBReqBuffer buffer;
    other.CHVUser::WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    CHVUser::ReadMembersFromReqBuffer(buffer);
}

bool CHVUser::Validate(CNBString& message, int32_t, int32_t, int32_t) const {
    bool valid = true;
    if (m_strFirstName.IsEmpty() || m_strLastName.IsEmpty()) {
        message.Assign(
            "Please enter a unique name for this user to distinguish her or him from other "
            "users.");
        valid = false;
    }
    if (m_strLoginName.IsEmpty()) {
        message.Assign("Please enter a unique login name for this user.");
        return false;
    }
    return valid;
}

bool CHVUser::HasSameData(const CHVUser& other) const {
    return m_strFirstName.Equals(other.m_strFirstName) &&
           m_strLastName.Equals(other.m_strLastName) &&
           m_strLoginName.Equals(other.m_strLoginName) && m_strNotes.Equals(other.m_strNotes) &&
           m_bCustomer == other.m_bCustomer && m_strCompany.Equals(other.m_strCompany) &&
           m_strAddress.Equals(other.m_strAddress) &&
           AreContactEntriesEqual(m_phones.GetEntry(1), other.m_phones.GetEntry(1)) &&
           AreContactEntriesEqual(m_phones.GetEntry(2), other.m_phones.GetEntry(2)) &&
           AreContactEntriesEqual(m_emails.GetEntry(1), other.m_emails.GetEntry(1));
}

void CHVUser::SetNotes(const char* text) {
    m_strNotes.Assign(text);
    m_strNotes.Truncate(kMaxNotesLength);
}

bool CHVUser::HasOldUsername(const char* text) const {
    ArrayIndexT index = 0;
    return m_oldUserNames.Find(text, true, index);
}

void CHVUser::AddOldUsername(const char* text) {
    if (!HasOldUsername(text)) {
        m_oldUserNames.AddText(text);
    }
}

bool CHVUser::RemoveOldUsername(const char* text, bool ignoreCase) {
    return m_oldUserNames.RemoveText(text, ignoreCase);
}

void CHVUser::AddEmail(CEmail* email) {
    if (email) {
        m_emails.AddItem(email);
    }
}

void CHVUser::AddPhone(CPhoneNumber* phone) {
    if (phone) {
        m_phones.AddItem(phone);
    }
}

bool IsCommandsDeniedAll(const CNBString& denied) {
    return denied == "1,2";
}

bool IsCommandsDeniedSecondOnly(const CNBString& denied) {
    return denied == "2";
}

bool IsCommandsDeniedNone(const CNBString& denied) {
    return denied.IsEmpty();
}

// ---------------------------------------------------------------- list

CHVUserList::CHVUserList(int32_t ownerValue)
    : CNBItemToZazizList(kItemKindGlobalUser, ownerValue) {}

CItemToZaziz* CHVUserList::CreateItem() const {
    return nullptr;
}

std::unique_ptr<CItemToZazizList> CHVUserList::CreateEmptyList() const {
    return std::make_unique<CHVUserList>(m_nOwnerValue);
}

int32_t CHVUserList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CItemToZaziz*>(a);
    const auto* y = reinterpret_cast<const CItemToZaziz*>(b);
    if (!x || !y) {
        return (x != nullptr) - (y != nullptr);
    }
    return CompareByField(m_nPrimarySortField, m_nPrimarySortDirection, x, y);
}

int32_t CHVUserList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                         const CItemToZaziz* b) const {
    const auto* x = static_cast<const CHVUser*>(a);
    const auto* y = static_cast<const CHVUser*>(b);
    switch (field) {
        case 1:
            return CompareStringsNoCase(x->GetFirstName(), y->GetFirstName());
        case 2:
            return CompareStringsNoCase(x->GetLastName(), y->GetLastName());
        case kSortByLoginName:
            return CompareStringsNoCase(x->GetLoginName(), y->GetLoginName());
        case 4:
            return CompareStringsNoCase(x->GetCompany(), y->GetCompany());
        default:
            break;
    }
    const int16_t order = m_pLookup ? m_pLookup->GetNameFormat() : kNameOrderFirstLast;
    CNBString nameX;
    CNBString nameY;
    x->GetFullName(nameX, order);
    y->GetFullName(nameY, order);
    return CompareStringsNoCase(nameX, nameY);
}

bool CHVUserList::WriteUsers(CNBReqBuffer& buffer, bool forClient) const {
    const int64_t count = GetCount();
    buffer.WriteLong(static_cast<int32_t>(count));
    buffer.EnsureSize(ClampToInt32(buffer.GetLength() + count * kWriteReservePerUser), true);
    buffer.SetGrowthStep(ClampToInt32(count * kWriteGrowthPerUser));
    bool all = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CHVUser* user = GetUserAt(i);
        if (!user) {
            all = false;
            continue;
        }
        if (forClient) {
            user->WriteMembersForClient(buffer);
        } else {
            user->WriteMembersToReqBuffer(buffer);
        }
    }
    return all;
}

bool CHVUserList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteUsers(buffer, false);
}

bool CHVUserList::WriteForClient(CNBReqBuffer& buffer) const {
    return WriteUsers(buffer, true);
}

bool CHVUserList::WriteToReqBuffer(const CHVUserList* list, CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CHVUserList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    if (count == -1) {
        return false;
    }
    if (count < 0 || !buffer.CanHold(count, CHVUser::kMinWireBytes)) {
        buffer.SetPosition(start);
        return false;
    }
    // Read aside so that a refused user leaves the list as it was.
    std::vector<std::unique_ptr<CHVUser>> users;
    users.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto user = std::make_unique<CHVUser>();
        if (!user->ReadMembersFromReqBuffer(buffer)) {
            buffer.SetPosition(start);
            return false;
        }
        users.push_back(std::move(user));
    }
    // Users read here belong to nobody else.
    if (count > 0) {
        m_bOwnsItems = true;
    }
    Reserve(static_cast<uint32_t>(count));
    for (std::unique_ptr<CHVUser>& user : users) {
        AppendItem(reinterpret_cast<ListValue>(user.release()));
    }
    return true;
}

CHVUser* CHVUserList::FindUserByLoginName(const char* text) const {
    ArrayIndexT index = 0;
    return FindUserByLoginNameAndIndex(text, index);
}

CHVUser* CHVUserList::FindUserByLoginNameAndIndex(const char* text, ArrayIndexT& index) const {
    index = 0;
    const char* wanted = text ? text : "";
    // Bisection needs ascending login-name order.
    if (m_nPrimarySortField == kSortByLoginName && m_nPrimarySortDirection != kSortDescending) {
        ArrayIndexT low = 0;
        ArrayIndexT high = GetCount() + 1;
        bool fetched = true;
        while (low < high - 1) {
            const ArrayIndexT middle = low + (high - low) / 2;
            const CHVUser* user = GetUserAt(middle);
            if (!user) {
                fetched = false;
                break;
            }
            const int32_t order = CompareTextsNoCase(wanted, user->GetLoginName().GetText());
            if (order == 0) {
                index = middle;
                return GetUserAt(middle);
            }
            if (order < 0) {
                high = middle;
            } else {
                low = middle;
            }
        }
        if (fetched) {
            return nullptr;
        }
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVUser* user = GetUserAt(i);
        if (user && CompareTextsNoCase(wanted, user->GetLoginName().GetText()) == 0) {
            index = i;
            return user;
        }
    }
    return nullptr;
}

CHVUser* CHVUserList::FindUserByRecordID(int32_t id, ArrayIndexT& index) const {
    index = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVUser* user = GetUserAt(i);
        if (user && user->GetKey() == id) {
            index = i;
            return user;
        }
    }
    return nullptr;
}

CHVUser* CHVUserList::FindUserByOldUsername(const char* text, ArrayIndexT& index) const {
    index = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHVUser* user = GetUserAt(i);
        if (user && user->HasOldUsername(text)) {
            index = i;
            return user;
        }
    }
    return nullptr;
}

std::unique_ptr<CHVUserList> CHVUserList::CreateCopy() const {
    auto copy = std::make_unique<CHVUserList>(m_nOwnerValue);
    CNBReqBuffer buffer;
    WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    copy->ReadFromReqBuffer(buffer);
    return copy;
}

std::unique_ptr<CHVUserList> CHVUserList::CreateSortedView(int32_t sortField, int16_t direction,
                                                           CHVLookup* lookup) const {
    auto view = std::make_unique<CHVUserList>(m_nOwnerValue);
    view->SetOwnsItems(false);
    view->SetPrimarySortField(sortField);
    view->SetPrimarySortDirection(direction);
    view->SetLookup(lookup);
    view->Reserve(GetCount());
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        view->AddItem(GetUserAt(i));
    }
    return view;
}

void CHVUserList::UpdateUsersFrom(const CHVUserList& source, const CHVDateTime* stamp) {
    const bool byLogin = m_nPrimarySortField == kSortByLoginName;
    std::vector<CHVUser*> renamed;
    for (ArrayIndexT i = source.GetCount(); i >= 1; --i) {
        const CHVUser* from = source.GetUserAt(i);
        if (!from) {
            continue;
        }
        ArrayIndexT at = 0;
        CHVUser* user = FindUserByRecordID(from->GetKey(), at);
        if (user) {
            if (byLogin && CompareStringsNoCase(user->GetLoginName(), from->GetLoginName()) != 0) {
                RemoveItems(1, at);
                renamed.push_back(user);
            }
            user->CopyFrom(*from);
            if (stamp) {
                user->SetModifiedDate(*stamp);
            }
            continue;
        }
        auto added = std::make_unique<CHVUser>();
        added->CopyFrom(*from);
        if (stamp) {
            added->SetModifiedDate(*stamp);
        }
        AddItem(added.release());
    }
    for (CHVUser* user : renamed) {
        AddItem(user);
    }
}

void CHVUserList::SetAllModifyDates(const CHVDateTime& stamp) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (CHVUser* user = GetUserAt(i)) {
            user->SetModifiedDate(stamp);
        }
    }
}
