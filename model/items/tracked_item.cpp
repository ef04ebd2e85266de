#include "model/items/tracked_item.h"

#include <utility>
#include <vector>

#include "common/l_array.h"
#include "common/req_buffer.h"

void CNBFieldValue::Clear() {
    m_nValue = 0;
    m_dValue = 0.0;
    m_strText.Empty();
    m_date.Clear();
    m_pObject.reset();
}

// ---------------------------------------------------------------- tracked item

bool CItemToZaziz::WriteFieldValueToReqBuffer(int32_t, CNBReqBuffer&, int32_t&, CHVLookup*,
                                              int32_t) const {
    return false;
}

std::unique_ptr<CItemToZaziz> CItemToZaziz::Clone() const {
    return nullptr;
}

bool CItemToZaziz::IsAccessibleTo(CHVLookup*, int32_t, int32_t, void*) const {
    return true;
}

bool CItemToZaziz::GetFieldValueAsStringAlt(int32_t field, CNBString& text,
                                            CHVLookup* lookup) const {
    return GetFieldValueAsString(field, text, lookup);
}

bool CItemToZaziz::GetFieldValueAsStringForProject(int32_t field, CNBString& text,
                                                   CHVLookup* projectLookup) const {
    return GetFieldValueAsString(field, text, projectLookup);
}

bool CItemToZaziz::GetFieldValueAsString(int32_t, CNBString&, CHVLookup*) const {
    return false;
}

bool CItemToZaziz::GetFieldValue(int32_t, CNBFieldValue&, int32_t&, CHVLookup*) const {
    return false;
}

int32_t CItemToZaziz::SetFieldFromImportCode(int32_t, const CNBString&) {
    return 1;
}

void CItemToZaziz::ClearFieldGroup(int32_t) {}

const char* CItemToZaziz::GetDisplayNameForSettings(CNBString& text, CHVLookup*) const {
    return GetDisplayName(text);
}

const char* CItemToZaziz::GetDisplayName(CNBString& text) const {
    text.Assign("--Not Set--");
    return text.IsEmpty() ? nullptr : text.GetText();
}

void CItemToZaziz::WriteHTMLSummary(CNBFile*, CHVLookup*, int32_t, void*) const {}

CCustomValueList* CItemToZaziz::GetCustomValueList() {
    return nullptr;
}

void CItemToZaziz::ResetLinkState() {}

bool CItemToZaziz::UpdateLinkState(const CLinkedItemInfo&, int32_t) {
    return false;
}

bool CItemToZaziz::SetLinkAttributes(const CLinkAttributesList*) {
    return false;
}

void CItemToZaziz::GetLinkedItemInfo(CLinkedItemInfo&, CHVLookup*) const {}

bool CItemToZaziz::HasLinks() const {
    return false;
}

void CItemToZaziz::RemoveCustomFieldValue(const CNBFieldDefinition&) {}

bool CItemToZaziz::GetFieldValueAsStringByCode(CHVLookup*, const char*, CNBString&,
                                               const CRecordForm*) const {
    return false;
}

bool CItemToZaziz::IsTaskItem() const {
    return false;
}

void CItemToZaziz::CollectFieldKeys(CAdvDynamicArray&) const {}

// ---------------------------------------------------------------- list

CItemToZazizList::CItemToZazizList(int32_t itemKind, int32_t ownerValue)
    : m_nOwnerValue(ownerValue), m_nItemKind(itemKind) {}

CItemToZazizList::~CItemToZazizList() {
    RemoveAll();
}

void CItemToZazizList::RemoveAll() {
    if (m_bOwnsItems) {
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            delete GetItemAt(i);
        }
    }
    RemoveAllItems();
}

void CItemToZazizList::SetLookup(CHVLookup*) {}

ArrayIndexT CItemToZazizList::AddItem(CItemToZaziz* item) {
    if (!item) {
        return 0;
    }
    return AddSorted(reinterpret_cast<ListValue>(item));
}

ArrayIndexT CItemToZazizList::IndexOfItem(const CItemToZaziz* item) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetItemAt(i) == item) {
            return i;
        }
    }
    return 0;
}

void CItemToZazizList::DeleteItem(CItemToZaziz* item, bool keep) {
    if (!item) {
        return;
    }
    item->SetDeleted(true);
    if (keep) {
        return;
    }
    // By pointer: RemoveValue would take the first record that merely
    // compares equal under the sort fields.
    if (ArrayIndexT at = IndexOfItem(item)) {
        RemoveItems(1, at);
    }
}

CItemToZaziz* CItemToZazizList::CreateItem() const {
    return nullptr;
}

std::unique_ptr<CItemToZazizList> CItemToZazizList::CreateEmptyList() const {
    return std::make_unique<CItemToZazizList>(m_nItemKind, m_nOwnerValue);
}

std::unique_ptr<CItemToZazizList> CNBItemToZazizList::CreateEmptyList() const {
    return std::make_unique<CNBItemToZazizList>(m_nItemKind, m_nOwnerValue);
}

int32_t CItemToZazizList::CompareItemsByField(int32_t, const CItemToZaziz*,
                                              const CItemToZaziz*) const {
    return 0;
}

int32_t CItemToZazizList::CompareByField(int32_t field, int16_t direction, const CItemToZaziz* a,
                                         const CItemToZaziz* b) const {
    int32_t result;
    if (field == kSortByRecordId) {
        uint32_t x = static_cast<uint32_t>(a->GetRecordID());
        uint32_t y = static_cast<uint32_t>(b->GetRecordID());
        result = (x > y) - (x < y);
    } else {
        result = CompareItemsByField(field, a, b);
    }
    return direction == kSortDescending ? -result : result;
}

int32_t CItemToZazizList::CompareValues(ListValue a, ListValue b) const {
    const auto* x = reinterpret_cast<const CItemToZaziz*>(a);
    const auto* y = reinterpret_cast<const CItemToZaziz*>(b);
    if (!x || !y) {
        return (x != nullptr) - (y != nullptr);
    }
    int32_t result = CompareByField(m_nPrimarySortField, m_nPrimarySortDirection, x, y);
    if (result == 0 && m_nSecondarySortField != -1) {
        result = CompareByField(m_nSecondarySortField, m_nSecondarySortDirection, x, y);
    }
    return result;
}

std::unique_ptr<LList> CItemToZazizList::SelectItems(ItemSelectFn test, void* value1, void* value2,
                                                     void* userData) const {
    if (!test) {
        return nullptr;
    }
    auto selected = std::make_unique<LList>();
    uint32_t n = 0;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CItemToZaziz* item = GetItemAt(i);
        if (!item) {
            break;
        }
        if (!test(item, value1, value2, userData)) {
            continue;
        }
        if (n % 10 == 0) {
            selected->Reserve(10);
        }
        selected->AppendItem(reinterpret_cast<ListValue>(item));
        ++n;
    }
    return selected;
}

bool CItemToZazizList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    CNBArchiveWriter writer(buffer);
    const_cast<CItemToZazizList*>(this)->HeaderMembers(writer);
    bool ok = true;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        ok = WriteItemToReqBuffer(*GetItemAt(i), buffer) && ok;
    }
    return ok;
}

bool CItemToZazizList::WriteItemToReqBuffer(const CItemToZaziz& item, CNBReqBuffer& buffer) const {
    return item.WriteMembersToReqBuffer(buffer);
}

std::unique_ptr<CItemToZaziz> CItemToZazizList::ReadItemFromReqBuffer(CNBReqBuffer& buffer) const {
    std::unique_ptr<CItemToZaziz> item(CreateItem());
    if (!item || !item->ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return item;
}

bool CItemToZazizList::WriteToReqBuffer(const CItemToZazizList* list, CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CItemToZazizList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    if (count == -1) {
        return false;
    }
    // The header is read into a scratch list so a refused count leaves this
    // list as it was.
    CItemToZazizList header(m_nItemKind, m_nOwnerValue);
    CNBArchiveReader reader(buffer);
    header.HeaderMembers(reader);
    if (count < 0 || !buffer.CanHold(count, GetMinItemWireBytes())) {
        buffer.SetPosition(start);
        return false;
    }
    // Records are read aside first so that a record that fails to read
    // leaves the list as it was.
    std::vector<std::unique_ptr<CItemToZaziz>> items;
    items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CItemToZaziz> item = ReadItemFromReqBuffer(buffer);
        if (!item) {
            buffer.SetPosition(start);
            return false;
        }
        items.push_back(std::move(item));
    }
    m_nPrimarySortDirection = header.m_nPrimarySortDirection;
    m_nPrimarySortField = header.m_nPrimarySortField;
    m_nSecondarySortField = header.m_nSecondarySortField;
    m_nOwnerValue = header.m_nOwnerValue;
    m_nItemKind = header.m_nItemKind;
    m_bOwnsItems = header.m_bOwnsItems;
    m_nSecondarySortDirection = header.m_nSecondarySortDirection;
    // The records read here belong to nobody else: a list that made them
    // owns them, whatever the sender's list did.
    if (count > 0) {
        m_bOwnsItems = true;
    }
    for (std::unique_ptr<CItemToZaziz>& item : items) {
        if (AddSorted(reinterpret_cast<ListValue>(item.get()))) {
            item.release();
        }
    }
    return true;
}

std::unique_ptr<CItemToZazizList> CItemToZazizList::CreateReferenceCopy() const {
    std::unique_ptr<CItemToZazizList> copy = CreateEmptyList();
    if (!copy) {
        return nullptr;
    }
    copy->m_nPrimarySortField = m_nPrimarySortField;
    copy->m_nPrimarySortDirection = m_nPrimarySortDirection;
    copy->m_nOwnerValue = m_nOwnerValue;
    copy->m_bOwnsItems = false;
    copy->Reserve(GetCount());
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        copy->AppendItem(ValueAt(i));
    }
    return copy;
}

CItemToZaziz* CItemToZazizList::FindItemByRecordIDAndIndex(int32_t id, ArrayIndexT& index) const {
    index = 0;
    // Bisection needs ascending record-id order.
    if (m_nPrimarySortField == kSortByRecordId && m_nPrimarySortDirection != kSortDescending) {
        const uint32_t wanted = static_cast<uint32_t>(id);
        ArrayIndexT low = 0;
        ArrayIndexT high = GetCount() + 1;
        bool fetched = true;
        while (low < high - 1) {
            ArrayIndexT probe = low + (high - low) / 2;
            CItemToZaziz* item = GetItemAt(probe);
            if (!item) {
                fetched = false;
                break;
            }
            const uint32_t held = static_cast<uint32_t>(item->GetRecordID());
            if (held == wanted) {
                index = probe;
                return item;
            }
            if (wanted < held) {
                high = probe;
            } else {
                low = probe;
            }
        }
        if (fetched) {
            return nullptr;
        }
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CItemToZaziz* item = GetItemAt(i);
        if (item && item->GetRecordID() == id) {
            index = i;
            return item;
        }
    }
    return nullptr;
}

CItemToZaziz* CItemToZazizList::FindItemByRecordID(int32_t id) const {
    ArrayIndexT index = 0;
    return FindItemByRecordIDAndIndex(id, index);
}

CItemToZaziz* CItemToZazizList::FindItemByName(const char* text) const {
    CNBString wanted(text);
    CNBString name;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CItemToZaziz* item = GetItemAt(i);
        if (!item) {
            continue;
        }
        item->GetDisplayName(name);
        if (name.CompareString(wanted, false) == 0) {
            return item;
        }
    }
    return nullptr;
}

void CItemToZazizList::SortWithLookup(CHVLookup* lookup) {
    SetLookup(lookup);
    Sort();
    SetLookup(nullptr);
}
