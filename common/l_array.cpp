#include "common/l_array.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/log_hook.h"
#include "common/nb_util.h"

namespace {

// Arrays this large grow geometrically instead of one item at a time.
constexpr uint32_t kArrayGeometricBytes = 4096;

uint64_t NextArraySerial() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

int32_t CompareBytes(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) {
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    uint32_t n = sizeA < sizeB ? sizeA : sizeB;
    for (uint32_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) {
            return static_cast<int32_t>(pa[i]) - static_cast<int32_t>(pb[i]);
        }
    }
    return static_cast<int32_t>(static_cast<int64_t>(sizeA) - static_cast<int64_t>(sizeB));
}

int32_t LComparator::Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const {
    return CompareBytes(a, b, sizeA, sizeB);
}

bool LComparator::IsEqualTo(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const {
    return Compare(a, b, sizeA, sizeB) == 0;
}

int32_t LComparator::CompareToKey(const void*, uint32_t, const void*) const {
    DebugSignal("CompareToKey not implemented");
    return 1;
}

bool LComparator::IsEqualToKey(const void* item, uint32_t size, const void* key) const {
    return CompareToKey(item, size, key) == 0;
}

LComparator* LComparator::GetComparator() {
    static LComparator shared;
    return &shared;
}

int32_t LLongComparator::Compare(const void* a, const void* b, uint32_t, uint32_t) const {
    int32_t x;
    int32_t y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return (x > y) - (x < y);
}

bool LLongComparator::IsEqualTo(const void* a, const void* b, uint32_t, uint32_t) const {
    return std::memcmp(a, b, 4) == 0;
}

LLongComparator* LLongComparator::GetComparator() {
    static LLongComparator shared;
    return &shared;
}

// ---------------------------------------------------------------- LArray

LArray::LArray(uint32_t itemSize, LComparator* comparator, bool keepSorted)
    : m_nItemSize(itemSize == 0 ? 1 : itemSize),
      m_bKeepSorted(keepSorted),
      m_nSerial(NextArraySerial()) {
    if (comparator) {
        m_pComparator = comparator;
        m_bOwnsComparator = true;
    } else if (m_nItemSize == 4) {
        m_pComparator = LLongComparator::GetComparator();
    } else {
        m_pComparator = LComparator::GetComparator();
    }
}

LArray::~LArray() {
    for (LArrayCursor* c = m_pFirstCursor; c; c = c->m_pNext) {
        c->m_nCurrent = LArrayCursor::kArrayGone;
        c->m_pArray = nullptr;
    }
    if (m_bOwnsComparator) {
        delete m_pComparator;
    }
    std::free(m_pStorage);
}

uint32_t LArray::GetItemSize(ArrayIndexT) const {
    return m_nItemSize;
}
uint32_t LArray::GetItemSizeAt(ArrayIndexT) const {
    return m_nItemSize;
}

uint32_t LArray::GetRangeSize(ArrayIndexT first, ArrayIndexT last) const {
    return last < first ? 0 : (last - first + 1) * m_nItemSize;
}

ArrayIndexT LArray::CheckIndex(ArrayIndexT index) const {
    if (index == kArrayLastIndex) {
        index = m_nCount;
    }
    return (index >= 1 && index <= m_nCount) ? index : 0;
}

void* LArray::ItemAddress(ArrayIndexT index) const {
    return m_pStorage + static_cast<size_t>(index - 1) * m_nItemSize;
}

void* LArray::GetItemAddress(ArrayIndexT index) const {
    index = CheckIndex(index);
    return index ? ItemAddress(index) : nullptr;
}

void LArray::CopyItemOut(ArrayIndexT index, void* out) const {
    const void* p = ItemAddress(index);
    if (m_nItemSize == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        std::memcpy(out, &v, 4);
    } else {
        std::memcpy(out, p, m_nItemSize);
    }
}

void LArray::CopyItemIn(ArrayIndexT index, const void* item, uint32_t size) {
    void* p = ItemAddress(index);
    if (size >= m_nItemSize) {
        std::memcpy(p, item, m_nItemSize);
    } else {
        std::memcpy(p, item, size);
        std::memset(static_cast<uint8_t*>(p) + size, 0, m_nItemSize - size);
    }
}

bool LArray::GetItem(ArrayIndexT index, void* out) const {
    index = CheckIndex(index);
    if (!index) {
        return false;
    }
    CopyItemOut(index, out);
    return true;
}

bool LArray::GetItemWithSize(ArrayIndexT index, void* out, uint32_t& size) const {
    index = CheckIndex(index);
    if (!index) {
        return false;
    }
    if (size == m_nItemSize) {
        CopyItemOut(index, out);
    } else {
        size = size < m_nItemSize ? size : m_nItemSize;
        std::memcpy(out, ItemAddress(index), size);
    }
    return true;
}

ArrayIndexT LArray::Bisect(const void* item, const void* key, bool& found) const {
    found = false;
    LArrayLock lock(*this);
    int64_t low = 1;
    int64_t high = m_nCount;
    int64_t middle = 1;
    int32_t r = 0;
    while (high >= low) {
        middle = (low + high) / 2;
        const void* p = ItemAddress(static_cast<ArrayIndexT>(middle));
        r = key ? m_pComparator->CompareToKey(p, m_nItemSize, key)
                : m_pComparator->Compare(p, item, m_nItemSize, m_nItemSize);
        if (r == 0) {
            found = true;
            break;
        }
        if (r < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return static_cast<ArrayIndexT>(r < 0 ? middle + 1 : middle);
}

ArrayIndexT LArray::IndexOf(const void* item, uint32_t size) const {
    if (m_nCount == 0 || item == nullptr) {
        return 0;
    }
    if (size == 0) {
        size = m_nItemSize;
    }
    if (m_bSorted) {
        bool found = false;
        ArrayIndexT at = Bisect(item, nullptr, found);
        return found ? at : 0;
    }
    LArrayLock lock(*this);
    for (ArrayIndexT i = 1; i <= m_nCount; ++i) {
        if (m_pComparator->IsEqualTo(item, ItemAddress(i), size, m_nItemSize)) {
            return i;
        }
    }
    return 0;
}

ArrayIndexT LArray::IndexOfKey(const void* key) const {
    if (m_nCount == 0) {
        return 0;
    }
    if (m_bSorted) {
        bool found = false;
        ArrayIndexT at = Bisect(nullptr, key, found);
        return found ? at : 0;
    }
    LArrayLock lock(*this);
    for (ArrayIndexT i = 1; i <= m_nCount; ++i) {
        if (m_pComparator->IsEqualToKey(ItemAddress(i), m_nItemSize, key)) {
            return i;
        }
    }
    return 0;
}

ArrayIndexT LArray::FindInsertIndex(const void* item) const {
    if (!m_bSorted) {
        return kArrayLastIndex;
    }
    if (m_nCount == 0) {
        return 1;
    }
    bool found = false;
    return Bisect(item, nullptr, found);
}

ArrayIndexT LArray::FindInsertIndexForKey(const void* key) const {
    if (!m_bSorted) {
        return kArrayLastIndex;
    }
    if (m_nCount == 0) {
        return 1;
    }
    bool found = false;
    return Bisect(nullptr, key, found);
}

void LArray::SetCountFields(uint32_t count) {
    m_nCount = count;
    m_nUsedBytes = count * m_nItemSize;
}

void LArray::SetStorageSize(uint32_t bytes) {
    if (bytes == m_nStorageSize) {
        return;
    }
    if (bytes == 0) {
        std::free(m_pStorage);
        m_pStorage = nullptr;
        m_nStorageSize = 0;
        return;
    }
    void* p = std::realloc(m_pStorage, bytes);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    m_pStorage = static_cast<uint8_t*>(p);
    m_nStorageSize = bytes;
}

void LArray::ResizeForCount(int64_t delta) {
    int64_t count = static_cast<int64_t>(m_nCount) + delta;
    uint64_t used = static_cast<uint64_t>(count) * m_nItemSize;
    if (count < 0 || used > UINT32_MAX) {
        throw std::bad_alloc();
    }
    if (used > m_nStorageSize) {
        uint64_t slack = m_nItemSize;
        if (used >= kArrayGeometricBytes) {
            slack = used / 2;
        }
        uint64_t storage = used + slack;
        SetStorageSize(static_cast<uint32_t>(storage > UINT32_MAX ? used : storage));
    } else if (delta < 0) {
        // Removal gives back exactly what it removed and keeps the slack.
        SetStorageSize(
            static_cast<uint32_t>(m_nStorageSize - static_cast<uint64_t>(-delta) * m_nItemSize));
    }
    SetCountFields(static_cast<uint32_t>(count));
}

void LArray::ResizeWithGrowStep(int64_t delta, uint32_t growItems) {
    int64_t count = static_cast<int64_t>(m_nCount) + delta;
    uint64_t used = static_cast<uint64_t>(count) * m_nItemSize;
    if (count < 0 || used > UINT32_MAX) {
        throw std::bad_alloc();
    }
    uint64_t grow = static_cast<uint64_t>(growItems) * m_nItemSize;
    // Large lists grow by half again, and keep that much slack on removal, so
    // neither a run of appends nor a run of removals reallocates every time.
    uint64_t big = used >= kArrayGeometricBytes ? used / 2 : 0;
    if (used > m_nStorageSize) {
        uint64_t storage = used + (grow > big ? grow : big);
        SetStorageSize(static_cast<uint32_t>(storage > UINT32_MAX ? used : storage));
    } else if (count == 0) {
        SetStorageSize(0);
    } else if (delta < 0 && m_nStorageSize - used > (grow > big * 2 ? grow : big * 2)) {
        uint64_t keep = big ? big : (static_cast<uint64_t>(growItems / 2) * m_nItemSize);
        SetStorageSize(static_cast<uint32_t>(used + keep));
    }
    SetCountFields(static_cast<uint32_t>(count));
}

void LArray::Reserve(uint32_t n) {
    uint64_t bytes = (static_cast<uint64_t>(m_nCount) + n) * m_nItemSize;
    if (bytes > UINT32_MAX) {
        throw std::bad_alloc();
    }
    SetStorageSize(static_cast<uint32_t>(bytes));
}

void LArray::StoreItems(uint32_t n, ArrayIndexT index, const void* item, uint32_t size) {
    if (item == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        CopyItemIn(index + i, item, size);
    }
}

ArrayIndexT LArray::InsertItems(uint32_t n, ArrayIndexT index, const void* item, uint32_t size) {
    if (n == 0) {
        return 0;
    }
    if (m_nLockCount > 0) {
        DebugSignal("Can't insert into a locked Array");
        return 0;
    }
    if (size == 0) {
        size = m_nItemSize;
    }
    if (m_bKeepSorted && item) {
        index = FindInsertIndex(item);
    }
    if (index > m_nCount) {
        index = m_nCount + 1;
    } else if (index == 0) {
        index = 1;
    }
    uint32_t oldCount = m_nCount;
    ResizeForCount(n);
    if (index <= oldCount) {
        MoveBytes(ItemAddress(index), ItemAddress(index + n),
                  static_cast<size_t>(oldCount - index + 1) * m_nItemSize);
    }
    m_bSorted = m_bKeepSorted;
    StoreItems(n, index, item, size);
    NoteChange();
    for (LArrayCursor* c = m_pFirstCursor; c; c = c->m_pNext) {
        c->ItemsInserted(index, n);
    }
    return index;
}

void LArray::RemoveItems(uint32_t n, ArrayIndexT index) {
    if (n == 0) {
        return;
    }
    if (m_nLockCount > 0) {
        DebugSignal("Can't remove from a locked Array");
        return;
    }
    index = CheckIndex(index);
    if (!index) {
        return;
    }
    if (n > m_nCount - index + 1) {
        n = m_nCount - index + 1;
    }
    uint32_t after = m_nCount - (index + n - 1);
    if (after > 0) {
        MoveBytes(ItemAddress(index + n), ItemAddress(index),
                  static_cast<size_t>(after) * m_nItemSize);
    }
    ResizeForCount(-static_cast<int64_t>(n));
    NoteChange();
    for (LArrayCursor* c = m_pFirstCursor; c; c = c->m_pNext) {
        c->ItemsRemoved(index, n);
    }
}

void LArray::RemoveItem(const void* item, uint32_t size) {
    if (ArrayIndexT at = IndexOf(item, size)) {
        RemoveItems(1, at);
    }
}

void LArray::SetItems(uint32_t n, ArrayIndexT index, const void* item, uint32_t size) {
    index = CheckIndex(index);
    if (!index || n == 0) {
        return;
    }
    if (size == 0) {
        size = m_nItemSize;
    }
    if (m_bKeepSorted) {
        if (n > m_nCount - index + 1) {
            n = m_nCount - index + 1;
        }
        RemoveItems(n, index);
        InsertItems(n, index, item, size);
        return;
    }
    uint32_t last = m_nCount < index + n - 1 ? m_nCount : index + n - 1;
    StoreItems(last - index + 1, index, item, size);
    NoteChange();
    m_bSorted = false;
}

void LArray::DoSwap(ArrayIndexT a, ArrayIndexT b) {
    TempBlock temp(m_nItemSize);
    std::memcpy(temp.Get(), ItemAddress(a), m_nItemSize);
    std::memcpy(ItemAddress(a), ItemAddress(b), m_nItemSize);
    std::memcpy(ItemAddress(b), temp.Get(), m_nItemSize);
}

void LArray::Swap(ArrayIndexT a, ArrayIndexT b) {
    a = CheckIndex(a);
    b = CheckIndex(b);
    if (m_bKeepSorted || !a || !b) {
        return;
    }
    if (a != b) {
        DoSwap(a, b);
        NoteChange();
    }
    m_bSorted = false;
}

void LArray::DoMove(ArrayIndexT from, ArrayIndexT to) {
    TempBlock temp(m_nItemSize);
    std::memcpy(temp.Get(), ItemAddress(from), m_nItemSize);
    if (from < to) {
        MoveBytes(ItemAddress(from + 1), ItemAddress(from),
                  static_cast<size_t>(to - from) * m_nItemSize);
    } else {
        MoveBytes(ItemAddress(to), ItemAddress(to + 1),
                  static_cast<size_t>(from - to) * m_nItemSize);
    }
    std::memcpy(ItemAddress(to), temp.Get(), m_nItemSize);
}

void LArray::Move(ArrayIndexT from, ArrayIndexT to) {
    from = CheckIndex(from);
    to = CheckIndex(to);
    if (m_bKeepSorted || !from || !to || from == to) {
        return;
    }
    DoMove(from, to);
    NoteChange();
    m_bSorted = false;
}

void LArray::ShellSort() {
    uint32_t h = 1;
    while (h < m_nCount / 9) {
        h = 3 * h + 1;
    }
    TempBlock held(m_nItemSize);
    LArrayLock lock(*this);
    NoteChange();
    for (; h > 0; h /= 3) {
        for (ArrayIndexT i = h + 1; i <= m_nCount; ++i) {
            std::memcpy(held.Get(), ItemAddress(i), m_nItemSize);
            ArrayIndexT j = i;
            while (j > h && m_pComparator->Compare(held.Get(), ItemAddress(j - h), m_nItemSize,
                                                   m_nItemSize) < 0) {
                std::memcpy(ItemAddress(j), ItemAddress(j - h), m_nItemSize);
                j -= h;
            }
            std::memcpy(ItemAddress(j), held.Get(), m_nItemSize);
        }
    }
}

void LArray::Sort() {
    if (m_bSorted || m_nCount < 2) {
        return;
    }
    ShellSort();
    m_bSorted = true;
}

void LArray::SetAutoSort(bool keepSorted) {
    m_bKeepSorted = keepSorted;
    if (keepSorted) {
        Sort();
    }
}

void LArray::SetComparator(LComparator* comparator) {
    if (comparator == nullptr) {
        DebugSignal("nil Comparator not allowed");
        return;
    }
    if (comparator == m_pComparator) {
        return;
    }
    if (m_bOwnsComparator) {
        delete m_pComparator;
    }
    m_pComparator = comparator;
    m_bOwnsComparator = true;
    if (m_nCount > 1) {
        m_bSorted = false;
    }
    if (m_bKeepSorted) {
        Sort();
    }
}

void LArray::Unlock() {
    if (m_nLockCount > 0) {
        --m_nLockCount;
    }
}

void LArray::AttachCursor(LArrayCursor* cursor) {
    cursor->m_pNext = m_pFirstCursor;
    m_pFirstCursor = cursor;
}

void LArray::DetachCursor(LArrayCursor* cursor) {
    for (LArrayCursor** p = &m_pFirstCursor; *p; p = &(*p)->m_pNext) {
        if (*p == cursor) {
            *p = cursor->m_pNext;
            cursor->m_pNext = nullptr;
            return;
        }
    }
}

// ---------------------------------------------------------------- LArrayCursor

LArrayCursor::LArrayCursor(LArray& array, int32_t start) : m_pArray(&array) {
    array.AttachCursor(this);
    MoveTo(start);
}

LArrayCursor::~LArrayCursor() {
    if (m_pArray) {
        m_pArray->DetachCursor(this);
    }
}

void LArrayCursor::SetNextFromCurrent() {
    if (m_nCurrent == kPastEnd ||
        static_cast<int64_t>(m_nCurrent) + 1 > static_cast<int64_t>(m_pArray->GetCount())) {
        m_nNextIndex = kPastEnd;
    } else {
        m_nNextIndex = m_nCurrent + 1;
    }
}

void LArrayCursor::MoveTo(int32_t index) {
    if (!m_pArray) {
        return;
    }
    if (index < 0 || static_cast<uint32_t>(index) > m_pArray->GetCount()) {
        m_nCurrent = kPastEnd;
    } else {
        m_nCurrent = index;
    }
    SetNextFromCurrent();
}

bool LArrayCursor::Next(void* out) {
    if (!m_pArray) {
        return false;
    }
    if (m_nCurrent != kRemoved) {
        SetNextFromCurrent();
    }
    m_nCurrent = m_nNextIndex;
    SetNextFromCurrent();
    if (m_nCurrent == kPastEnd) {
        return false;
    }
    return m_pArray->GetItem(static_cast<ArrayIndexT>(m_nCurrent), out);
}

bool LArrayCursor::Previous(void* out) {
    if (!m_pArray) {
        return false;
    }
    int32_t count = static_cast<int32_t>(m_pArray->GetCount());
    if (m_nCurrent == kRemoved) {
        m_nCurrent = m_nNextIndex == kPastEnd ? count : m_nNextIndex - 1;
    } else if (m_nCurrent == kPastEnd) {
        m_nCurrent = count;
    } else if (m_nCurrent > 0) {
        --m_nCurrent;
    }
    SetNextFromCurrent();
    if (m_nCurrent <= 0) {
        return false;
    }
    return m_pArray->GetItem(static_cast<ArrayIndexT>(m_nCurrent), out);
}

bool LArrayCursor::GetCurrent(void* out) const {
    if (!m_pArray || m_nCurrent <= 0) {
        return false;
    }
    return m_pArray->GetItem(static_cast<ArrayIndexT>(m_nCurrent), out);
}

void LArrayCursor::ItemsInserted(uint32_t index, uint32_t n) {
    if (m_nCurrent == kRemoved) {
        if (m_nNextIndex != kPastEnd && static_cast<uint32_t>(m_nNextIndex) >= index) {
            m_nNextIndex += static_cast<int32_t>(n);
        }
    } else if (m_nCurrent > 0 && static_cast<uint32_t>(m_nCurrent) >= index) {
        m_nCurrent += static_cast<int32_t>(n);
    }
}

void LArrayCursor::ItemsRemoved(uint32_t index, uint32_t n) {
    uint32_t last = index + n - 1;
    uint32_t count = m_pArray->GetCount();
    auto landing = [&]() { return index > count ? kPastEnd : static_cast<int32_t>(index); };
    if (m_nCurrent == kRemoved) {
        if (m_nNextIndex == kPastEnd) {
            return;
        }
        uint32_t next = static_cast<uint32_t>(m_nNextIndex);
        if (next > last) {
            m_nNextIndex = static_cast<int32_t>(next - n);
        } else if (next >= index) {
            m_nNextIndex = landing();
        }
        return;
    }
    if (m_nCurrent <= 0) {
        return;
    }
    uint32_t current = static_cast<uint32_t>(m_nCurrent);
    if (current > last) {
        m_nCurrent = static_cast<int32_t>(current - n);
    } else if (current >= index) {
        m_nCurrent = kRemoved;
        m_nNextIndex = landing();
    }
}

// ---------------------------------------------------------------- LList

LList::LList(uint32_t itemSize, uint32_t reserveItems)
    : LArray(itemSize <= sizeof(ListValue) ? itemSize : sizeof(ListValue)) {
    if (reserveItems) {
        Reserve(reserveItems);
    }
}

void LList::EncodeValue(ListValue value, void* out) const {
    switch (m_nItemSize) {
        case 2: {
            uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(out, &v, 2);
            break;
        }
        case 4: {
            uint32_t v = static_cast<uint32_t>(value);
            std::memcpy(out, &v, 4);
            break;
        }
        default:
            std::memcpy(out, &value, m_nItemSize);
            break;
    }
}

void LList::SetItem(ArrayIndexT index, ListValue value) {
    ListValue item;
    EncodeValue(value, &item);
    SetItems(1, index, &item, m_nItemSize);
}

bool LList::AppendItem(ListValue value) {
    ListValue item;
    EncodeValue(value, &item);
    return InsertItems(1, kArrayLastIndex, &item, m_nItemSize) != 0;
}

bool LList::AssignValues(const ListValue* values, uint32_t count) {
    if (IsLocked()) {
        return false;
    }
    RemoveAllItems();
    // Inserting without an item makes the room; the values go in after.
    if (count > 0 && InsertItems(count, 1, nullptr) == 0) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        EncodeValue(values[i], ItemAddress(i + 1));
    }
    return true;
}

ListValue LList::ValueAt(ArrayIndexT index) const {
    const void* p = GetItemAddress(index);
    if (!p) {
        return 0;
    }
    switch (m_nItemSize) {
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            ListValue v = 0;
            std::memcpy(&v, p, m_nItemSize);
            return v;
        }
    }
}

// ---------------------------------------------------------------- TempBlock

TempBlock::TempBlock(uint32_t size) : m_p(std::malloc(size ? size : 1)) {
    if (!m_p) {
        throw std::bad_alloc();
    }
}

TempBlock::~TempBlock() {
    std::free(m_p);
}
