/*
 * Keeps numbers of 2 or 4 bytes in one contiguous block and moves them between arrays, message
 * buffers and comma-separated text. Values leave through GetValue as sign-extended 32-bit numbers
 * and come back cut to the receiver's item size, which lets arrays of different sizes exchange
 * items. Searching compares encoded bytes, and the set operations are built on that search. Item
 * size 0 marks an array that can store nothing yet; operations that receive from another array
 * settle its size before they add anything.
 */
#include "common/adv_dynamic_array.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/nb_string.h"
#include "common/nb_util.h"
#include "common/req_buffer.h"

// Items are stored in host order and go to the wire as one block.
static_assert(std::endian::native == std::endian::little, "the wire form is little-endian");

namespace {

// What the archive writes in place of a missing list.
constexpr int32_t kMissingArrayMarker = -1;

// The block comes from malloc, so the unique_ptr has to release it with free instead of delete.
struct FreeBlock {
    void operator()(uint8_t* p) const { std::free(p); }
};

bool IsUsableSize(uint32_t itemSize) {
    return itemSize == 2 || itemSize == 4;
}

}  // namespace

// An unusable size still builds the base with 4, and the body then sets the field to 0: an array
// asked for 3-byte items ends up sizeless.
CAdvDynamicArray::CAdvDynamicArray(uint32_t itemSize)
    : LList(IsUsableSize(itemSize) ? itemSize : 4, 0) {
    if (!IsUsableSize(itemSize)) {
        SetItemSizeField(0);
    }
    m_bSorted = false;
}

// Starts out sizeless, so a block that is refused leaves an empty array of item size 0.
CAdvDynamicArray::CAdvDynamicArray(CNBReqBuffer& buffer) : CAdvDynamicArray(0) {
    if (buffer.GetRemaining() > 0) {
        ReadFromReqBuffer(buffer);
    }
}

void CAdvDynamicArray::SetItemSizeField(uint32_t itemSize) {
    m_nItemSize = itemSize;
    // A caller's comparator stays; the shared ones follow the item size.
    if (!m_bOwnsComparator) {
        m_pComparator =
            itemSize == 4 ? LLongComparator::GetComparator() : LComparator::GetComparator();
    }
}

// An array that has a size keeps it, even when empty; its items are converted to that size on the
// way in.
void CAdvDynamicArray::TakeItemSizeOf(const CAdvDynamicArray& other) {
    if (m_nItemSize == 0 && m_nCount == 0 && IsUsableSize(other.m_nItemSize)) {
        SetItemSizeField(other.m_nItemSize);
    }
}

ArrayIndexT CAdvDynamicArray::InsertItems(uint32_t n, ArrayIndexT index, const void* item,
                                          uint32_t size) {
    // Zero-byte items would give a count without storage.
    if (!HasUsableSize()) {
        return 0;
    }
    return LList::InsertItems(n, index, item, size);
}

int32_t CAdvDynamicArray::GetValue(ArrayIndexT index) const {
    switch (m_nItemSize) {
        case 2:
            // The cast to a signed 16-bit type does the sign extension: stored bytes FF FF give
            // -1, not 65535.
            return static_cast<int16_t>(ValueAt(index));
        case 4:
            return static_cast<int32_t>(ValueAt(index));
        default:
            return 0;
    }
}

ArrayIndexT CAdvDynamicArray::FindValue(int32_t value) const {
    if (!HasUsableSize()) {
        return 0;
    }
    ListValue bytes = 0;
    // The value is encoded once in the stored form, so in a 2-byte array 65535 finds an item added
    // as -1.
    EncodeValue(static_cast<uint32_t>(value), &bytes);
    for (ArrayIndexT i = 1; i <= m_nCount; ++i) {
        if (std::memcmp(ItemAddress(i), &bytes, m_nItemSize) == 0) {
            return i;
        }
    }
    return 0;
}

bool CAdvDynamicArray::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    // The byte count is passed on as an int32, so a larger block is refused before anything is
    // written.
    if (m_nUsedBytes > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    buffer.WriteLong(static_cast<int32_t>(m_nItemSize));
    buffer.WriteLong(static_cast<int32_t>(m_nCount));
    if (m_nUsedBytes > 0) {
        buffer.AppendBytes(m_pStorage, static_cast<int32_t>(m_nUsedBytes));
    }
    return true;
}

bool CAdvDynamicArray::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    if (IsLocked() || buffer.GetRemaining() < 4) {
        return false;
    }
    // Remembered so that a refused block can be handed back unread. The marker returns without
    // going back, which leaves the reader just after it.
    const int32_t start = buffer.GetPosition();
    const int32_t itemSize = buffer.ReadLong();
    if (itemSize == kMissingArrayMarker) {
        return false;
    }
    // With too few bytes left for a count, -1 stands in and is refused below like a negative count
    // from the message.
    const int32_t count = buffer.GetRemaining() >= 4 ? buffer.ReadLong() : -1;
    const bool sizeOk = itemSize == 2 || itemSize == 4 || (itemSize == 0 && count == 0);
    // CanHold multiplies in 64 bits, so a product past 32 bits is refused too.
    if (!sizeOk || !buffer.CanHold(count, itemSize)) {
        buffer.SetPosition(start);
        return false;
    }
    const uint32_t bytes = static_cast<uint32_t>(count) * static_cast<uint32_t>(itemSize);
    std::unique_ptr<uint8_t, FreeBlock> block;
    if (bytes > 0) {
        block.reset(static_cast<uint8_t*>(std::malloc(bytes)));
        if (!block) {
            buffer.SetPosition(start);
            throw std::bad_alloc();
        }
        buffer.ReadBytes(block.get(), static_cast<int32_t>(bytes));
    }
    // The old items go only once the new block is in hand.
    RemoveAllItems();
    SetStorageSize(0);
    SetItemSizeField(static_cast<uint32_t>(itemSize));
    m_pStorage = block.release();
    m_nStorageSize = bytes;
    SetCountFields(static_cast<uint32_t>(count));
    NoteChange();
    // The items arrive in the sender's order, so the array cannot count as sorted.
    m_bSorted = false;
    return true;
}

void CAdvDynamicArray::CopyFrom(const CAdvDynamicArray& other) {
    if (&other == this) {
        return;
    }
    RemoveAllItems();
    AppendAll(other);
}

void CAdvDynamicArray::TakeFrom(CAdvDynamicArray& other) {
    if (&other == this) {
        return;
    }
    TakeItemSizeOf(other);
    // The block can change hands only if its bytes mean the same in both arrays. Differing item
    // sizes need each value converted, and a kept-sorted target has to place each item itself, so
    // these go through CopyFrom.
    const bool movable = m_nItemSize == other.m_nItemSize && !IsLocked() && !other.IsLocked() &&
                         !m_pFirstCursor && !other.m_pFirstCursor && !m_bKeepSorted &&
                         !other.m_bKeepSorted;
    if (!movable) {
        CopyFrom(other);
        other.RemoveAllItems();
        return;
    }
    SetStorageSize(0);
    m_pStorage = other.m_pStorage;
    m_nStorageSize = other.m_nStorageSize;
    SetCountFields(other.m_nCount);
    m_bSorted = other.m_bSorted;
    NoteChange();
    // Until this is cleared, both arrays point at the same block.
    other.m_pStorage = nullptr;
    other.m_nStorageSize = 0;
    other.SetCountFields(0);
    other.NoteChange();
}

void CAdvDynamicArray::AppendAll(const CAdvDynamicArray& other) {
    TakeItemSizeOf(other);
    // Taken before the loop so that appending an array to itself ends: 4 items become 8, and the
    // new ones are not appended again.
    const uint32_t n = other.GetCount();
    // One allocation for the lot rather than one per item.
    if (HasUsableSize() && m_nStorageSize < (static_cast<uint64_t>(m_nCount) + n) * m_nItemSize) {
        Reserve(n);
    }
    // Goes by value and not by raw bytes, so a 2-byte -1 becomes a 4-byte -1.
    for (ArrayIndexT i = 1; i <= n; ++i) {
        AppendItem(static_cast<uint32_t>(other.GetValue(i)));
    }
}

ArrayIndexT CAdvDynamicArray::AddUnique(int32_t value) {
    if (FindValue(value) != 0) {
        return 0;
    }
    return AppendItem(static_cast<uint32_t>(value)) ? GetCount() : 0;
}

int32_t CAdvDynamicArray::AddUniqueAll(const CAdvDynamicArray* other) {
    if (!other) {
        return 0;
    }
    TakeItemSizeOf(*other);
    int32_t added = 0;
    const uint32_t n = other->GetCount();
    // Each search also sees what this loop has added, so a number repeated in the other array goes
    // in once.
    for (ArrayIndexT i = 1; i <= n; ++i) {
        if (AddUnique(other->GetValue(i)) != 0) {
            ++added;
        }
    }
    return added;
}

void CAdvDynamicArray::MakeSameAs(const CAdvDynamicArray* other) {
    if (!other || other == this) {
        return;
    }
    TakeItemSizeOf(*other);
    // Runs from the end, so a removal shifts only items that have already been checked.
    for (ArrayIndexT i = m_nCount; i >= 1; --i) {
        if (other->FindValue(GetValue(i)) == 0) {
            RemoveItems(1, i);
        }
    }
    // With {1, 2, 3, 4} and other {4, 5, 2, 6}, the first loop leaves {2, 4} and this one appends
    // 5 and 6.
    for (ArrayIndexT i = 1; i <= other->GetCount(); ++i) {
        if (FindValue(other->GetValue(i)) == 0) {
            AppendItem(static_cast<uint32_t>(other->GetValue(i)));
        }
    }
}

void CAdvDynamicArray::ParseCommaList(const char* text) {
    if (!text || !HasUsableSize()) {
        return;
    }
    while (*text) {
        const char* comma = std::strchr(text, ',');
        const size_t n = comma ? static_cast<size_t>(comma - text) : std::strlen(text);
        if (n > 0) {
            // ParseLong wants the piece on its own, so it cannot read past the comma.
            std::string piece(text, n);
            int32_t value = 0;
            ParseLong(piece.c_str(), value);
            AppendItem(static_cast<uint32_t>(value));
        }
        // Steps over the comma too; after the last piece it lands on the terminating zero, which
        // ends the loop.
        text += comma ? n + 1 : n;
    }
}

void CAdvDynamicArray::FormatCommaList(CNBString& s) const {
    for (ArrayIndexT i = 1; i <= m_nCount; ++i) {
        if (i > 1) {
            s.AppendChar(',');
        }
        s.AppendInt(GetValue(i));
    }
}
