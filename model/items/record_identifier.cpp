/*
 * Two lists of owned pointers work here: one of kind-and-id pairs that travels in request buffers,
 * and one that attaches a number to a record id. Both keep raw pointers in 1-based slots, so
 * whoever drops a slot must also delete what it pointed to. Pairs read from a buffer and pairs
 * added by a caller go in through the same AddIdentifier, which frees a pair it cannot insert.
 */
#include "model/items/record_identifier.h"

#include <memory>
#include <vector>

#include "common/req_buffer.h"

bool CHalvornRecordIdentifierList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // Kept so that a refused count can be unread. A count of -1 is not put back: the buffer then
    // stands just after it.
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    if (count == -1) {
        return false;
    }
    // Must come before Reserve, so that a false count never sets the size of the allocation. A
    // count of 2 needs 16 bytes, 8 for each pair.
    if (!buffer.CanHold(count, CHalvornRecordIdentifier::kWireBytes)) {
        buffer.SetPosition(start);
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto identifier = std::make_unique<CHalvornRecordIdentifier>();
        identifier->ReadFromReqBuffer(buffer);
        AddIdentifier(identifier.release());
    }
    return true;
}

bool CHalvornRecordIdentifierList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetAt(i)->WriteToReqBuffer(buffer);
    }
    return true;
}

bool CHalvornRecordIdentifierList::WriteToReqBuffer(const CHalvornRecordIdentifierList* list,
                                                    CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

// Does not look for an equal pair; only FindOrAddIdentifier does, so a list read from a buffer can
// hold the same pair twice.
bool CHalvornRecordIdentifierList::AddIdentifier(CHalvornRecordIdentifier* identifier) {
    if (!identifier) {
        return false;
    }
    if (!AddSorted(reinterpret_cast<ListValue>(identifier))) {
        delete identifier;
        return false;
    }
    return true;
}

CHalvornRecordIdentifier* CHalvornRecordIdentifierList::FindIdentifier(int32_t itemKind,
                                                                       int32_t recordId) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CHalvornRecordIdentifier* identifier = GetAt(i);
        if (identifier->GetItemKind() == itemKind && identifier->GetRecordID() == recordId) {
            return identifier;
        }
    }
    return nullptr;
}

CHalvornRecordIdentifier* CHalvornRecordIdentifierList::FindOrAddIdentifier(int32_t itemKind,
                                                                            int32_t recordId) {
    if (CHalvornRecordIdentifier* found = FindIdentifier(itemKind, recordId)) {
        return found;
    }
    auto* identifier = new CHalvornRecordIdentifier(itemKind, recordId);
    // On failure AddIdentifier has already deleted the pair, so its pointer must not be handed
    // out.
    return AddIdentifier(identifier) ? identifier : nullptr;
}

void CHalvornRecordIdentifierList::EmptyListAndDeleteContents() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetAt(i);
    }
    RemoveAllItems();
}

// ---------------------------------------------------------------- values by record id

CValueByRecordIdList::~CValueByRecordIdList() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        delete GetEntryAt(i);
    }
    RemoveAllItems();
}

int32_t CValueByRecordIdList::GetValueAt(ArrayIndexT index) const {
    const CValueByRecordId* entry = GetEntryAt(index);
    return entry ? entry->m_nValue : 0;
}

void CValueByRecordIdList::SetValue(int32_t recordId, int32_t value) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CValueByRecordId* entry = GetEntryAt(i);
        if (entry->m_nRecordId == recordId) {
            entry->m_nValue = value;
            return;
        }
    }
    auto entry = std::make_unique<CValueByRecordId>(recordId, value);
    ListValue slot = reinterpret_cast<ListValue>(entry.get());
    // The unique_ptr gives up the entry only after the insert succeeds; otherwise the entry is
    // freed on return.
    if (InsertItems(1, 1, &slot, sizeof(slot))) {
        entry.release();
    }
}

void CValueByRecordIdList::RemoveValue(int32_t recordId) {
    // Runs backwards because a removal shifts the later slots down by one. With matches at 1 and
    // 3, slot 3 goes first and slot 1 keeps its index.
    for (ArrayIndexT i = GetCount(); i >= 1; --i) {
        CValueByRecordId* entry = GetEntryAt(i);
        if (entry->m_nRecordId == recordId) {
            RemoveItems(1, i);
            delete entry;
        }
    }
}
