/*
 * Looks up, changes and serializes per-field access levels held as owned entries in a 1-based
 * pointer list. Lookup and change both scan from the last slot down, so where reading has appended
 * a second entry for a field and kind, the newer one counts. Reading fills a scratch list first
 * and hands its entries over once the whole input has passed, and copying is a write followed by a
 * read.
 */
#include "model/fields/field_security.h"

#include "common/archive.h"
#include "common/req_buffer.h"

namespace {

// An entry's members: int32 field, int16 setting kind, int16 access level.
constexpr int32_t kEntryWireBytes = 4 + 2 + 2;

}  // namespace

CFieldSecurityList::~CFieldSecurityList() {
    DeleteAll();
}

void CFieldSecurityList::DeleteAll() {
    // Empty slots come back as null, which delete ignores. The pointers dangle until the list is
    // emptied below.
    for (ArrayIndexT i = m_entries.GetCount(); i >= 1; --i) {
        delete GetAt(i);
    }
    m_entries.RemoveAllItems();
}

int16_t CFieldSecurityList::GetAccessLevel(int32_t field, int16_t settingKind) const {
    for (ArrayIndexT i = m_entries.GetCount(); i >= 1; --i) {
        const CFieldSecurity* entry = GetAt(i);
        if (entry && entry->m_nField == field && entry->m_nSettingKind == settingKind) {
            return entry->m_nAccessLevel;
        }
    }
    return kFieldAccessReadWrite;
}

void CFieldSecurityList::SetAccessLevel(int32_t field, int16_t settingKind, int16_t accessLevel) {
    for (ArrayIndexT i = m_entries.GetCount(); i >= 1; --i) {
        CFieldSecurity* entry = GetAt(i);
        if (!entry || entry->m_nField != field || entry->m_nSettingKind != settingKind) {
            continue;
        }
        if (accessLevel == kFieldAccessReadWrite) {
            m_entries.RemoveItems(1, i);
            // The pointer was fetched before its slot went away, so the entry can still be freed
            // here.
            delete entry;
        } else {
            entry->m_nAccessLevel = accessLevel;
        }
        return;
    }
    if (accessLevel != kFieldAccessReadWrite) {
        auto* entry = new CFieldSecurity(field, settingKind, accessLevel);
        // The list owns the entry once the append succeeds; until then it must be freed here.
        if (!m_entries.AppendItem(reinterpret_cast<ListValue>(entry))) {
            delete entry;
        }
    }
}

bool CFieldSecurityList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // The count includes empty slots, matching the one presence byte written per slot below.
    buffer.WriteLong(GetCount());
    for (ArrayIndexT i = 1; i <= m_entries.GetCount(); ++i) {
        const CFieldSecurity* entry = GetAt(i);
        buffer.WriteByte(entry ? 1 : 0);
        if (entry) {
            NBWriteMembers(*entry, buffer);
        }
    }
    return true;
}

bool CFieldSecurityList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    if (count == 0) {
        return true;
    }
    // Every slot is at least its presence byte.
    if (count < 0 || !buffer.CanHold(count, 1)) {
        // Rewinding lets the caller find the buffer where it was before the count was read.
        buffer.SetPosition(start);
        return false;
    }
    // On an early return this list's destructor frees the entries read so far.
    CFieldSecurityList read;
    read.m_entries.Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // A slot the message does not wholly hold is refused: past the end the
        // buffer answers zeros and keeps its place, so the next member would
        // take the bytes of a cut one.
        const uint8_t present = buffer.CanHold(1, 1) ? buffer.ReadByte() : 2;
        if (present > 1 || (present && !buffer.CanHold(1, kEntryWireBytes))) {
            buffer.SetPosition(start);
            return false;
        }
        CFieldSecurity* entry = nullptr;
        if (present) {
            entry = new CFieldSecurity;
            NBReadMembers(*entry, buffer);
        }
        if (!read.m_entries.AppendItem(reinterpret_cast<ListValue>(entry))) {
            delete entry;
            buffer.SetPosition(start);
            return false;
        }
    }
    m_entries.Reserve(read.m_entries.GetCount());
    for (ArrayIndexT i = 1; i <= read.m_entries.GetCount(); ++i) {
        m_entries.AppendItem(read.m_entries.ValueAt(i));
    }
    // Both lists hold the same pointers now; emptying this one keeps its destructor from deleting
    // entries the target owns.
    read.m_entries.RemoveAllItems();
    return true;
}

std::unique_ptr<CFieldSecurityList> CFieldSecurityList::Clone() const {
    auto copy = std::make_unique<CFieldSecurityList>();
    copy->CopyFrom(this);
    return copy;
}

void CFieldSecurityList::CopyFrom(const CFieldSecurityList* other) {
    // Without this check, DeleteAll would empty the source before it is written.
    if (other == this) {
        return;
    }
    DeleteAll();
    if (!other) {
        return;
    }
    CNBReqBuffer buffer;
    other->WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    ReadFromReqBuffer(buffer);
}
