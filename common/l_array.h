#pragma once
// LArray: a dynamic array of fixed-size items in one contiguous block, with
// 1-based indexes (0 = not found; kArrayLastIndex = the last item, or the end
// for insertions), an optional comparator, a keep-sorted mode, a lock count
// and cursors that survive insertions and removals. LList is the same array of
// pointer-sized values and is the base of every list in the system.
//
// Indexes and counts are unsigned, so a negative index is simply invalid.
// Not thread-safe: an array is used under its owner's locks.

#include <cstdint>

using ArrayIndexT = uint32_t;
inline constexpr ArrayIndexT kArrayLastIndex = 0x7FFFFFFF;

// A list slot holds a pointer or a number.
using ListValue = uintptr_t;

// Byte-wise compare of unsigned bytes up to the shorter size, then by size.
int32_t CompareBytes(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB);

class LComparator {
public:
    virtual ~LComparator() = default;
    virtual int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const;
    virtual bool IsEqualTo(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const;
    // Arrays searched by key override this; the base complains and answers 1.
    virtual int32_t CompareToKey(const void* item, uint32_t size, const void* key) const;
    virtual bool IsEqualToKey(const void* item, uint32_t size, const void* key) const;

    // Shared instance for the whole process, never deleted.
    static LComparator* GetComparator();
};

// Compares 32-bit signed integers.
class LLongComparator : public LComparator {
public:
    int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
    bool IsEqualTo(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
    static LLongComparator* GetComparator();
};

class LArrayCursor;

class LArray {
public:
    // A given comparator is owned; without one the shared comparator for the
    // item size is used (LLongComparator for 4-byte items).
    explicit LArray(uint32_t itemSize, LComparator* comparator = nullptr, bool keepSorted = false);
    virtual ~LArray();
    LArray(const LArray&) = delete;
    LArray& operator=(const LArray&) = delete;

    virtual uint32_t GetItemSize(ArrayIndexT index = 0) const;
    virtual bool GetItemWithSize(ArrayIndexT index, void* out, uint32_t& size) const;
    virtual bool GetItem(ArrayIndexT index, void* out) const;
    virtual ArrayIndexT IndexOf(const void* item, uint32_t size = 0) const;
    virtual ArrayIndexT InsertItems(uint32_t n, ArrayIndexT index, const void* item,
                                    uint32_t size = 0);
    virtual void RemoveItems(uint32_t n, ArrayIndexT index);
    virtual void SetItems(uint32_t n, ArrayIndexT index, const void* item, uint32_t size = 0);
    virtual void Swap(ArrayIndexT a, ArrayIndexT b);
    virtual void Move(ArrayIndexT from, ArrayIndexT to);
    virtual void RemoveItem(const void* item, uint32_t size = 0);
    // No index check.
    virtual void* ItemAddress(ArrayIndexT index) const;
    // Storage for exactly count + n items (may shrink).
    virtual void Reserve(uint32_t n);
    virtual void Sort();
    virtual ArrayIndexT IndexOfKey(const void* key) const;
    virtual ArrayIndexT FindInsertIndex(const void* item) const;
    virtual ArrayIndexT FindInsertIndexForKey(const void* key) const;
    virtual uint32_t GetItemSizeAt(ArrayIndexT index) const;
    virtual uint32_t GetRangeSize(ArrayIndexT first, ArrayIndexT last) const;

    // The item's address after the index check; null for an invalid index.
    void* GetItemAddress(ArrayIndexT index) const;
    uint32_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    uint32_t GetStorageSize() const { return m_nStorageSize; }
    bool IsSorted() const { return m_bSorted; }
    bool IsKeepSorted() const { return m_bKeepSorted; }
    LComparator* GetComparatorPtr() const { return m_pComparator; }
    void SetAutoSort(bool keepSorted);
    void SetComparator(LComparator* comparator);
    void Lock() { ++m_nLockCount; }
    void Unlock();
    bool IsLocked() const { return m_nLockCount > 0; }
    void RemoveAllItems() { RemoveItems(m_nCount, 1); }

    // Together they name what the array holds, for an index built over it to
    // tell that it is out of date: no two arrays of the process share a
    // serial, and the change count moves with every insertion, removal,
    // replacement or reordering of items (writes through ItemAddress aside).
    uint64_t GetSerial() const { return m_nSerial; }
    uint64_t GetChangeCount() const { return m_nChangeCount; }

protected:
    void NoteChange() { ++m_nChangeCount; }

    // Grows or shrinks the storage for a change of count and sets the count.
    virtual void ResizeForCount(int64_t delta);
    // Reallocates the block to exactly bytes (0 frees it).
    virtual void SetStorageSize(uint32_t bytes);
    virtual void StoreItems(uint32_t n, ArrayIndexT index, const void* item, uint32_t size);
    virtual void DoSwap(ArrayIndexT a, ArrayIndexT b);
    virtual void DoMove(ArrayIndexT from, ArrayIndexT to);
    virtual void CopyItemOut(ArrayIndexT index, void* out) const;
    virtual void CopyItemIn(ArrayIndexT index, const void* item, uint32_t size);
    virtual void DetachCursor(LArrayCursor* cursor);

    // Replaces the last index by count; 0 when the index is not 1..count.
    ArrayIndexT CheckIndex(ArrayIndexT index) const;
    void SetCountFields(uint32_t count);
    // Binary search; found is the index on an exact match.
    ArrayIndexT Bisect(const void* item, const void* key, bool& found) const;
    void ShellSort();
    // Storage policy of the growable lists: grow by `growItems`, free when
    // emptied, trim back when a removal leaves more than `growItems` of slack.
    void ResizeWithGrowStep(int64_t delta, uint32_t growItems);

    uint32_t m_nItemSize;
    uint32_t m_nCount = 0;
    uint32_t m_nUsedBytes = 0;
    uint32_t m_nStorageSize = 0;
    uint8_t* m_pStorage = nullptr;
    mutable uint32_t m_nLockCount = 0;
    LArrayCursor* m_pFirstCursor = nullptr;
    LComparator* m_pComparator = nullptr;
    bool m_bOwnsComparator = false;
    bool m_bSorted = true;
    bool m_bKeepSorted = false;

private:
    friend class LArrayCursor;
    const uint64_t m_nSerial;
    uint64_t m_nChangeCount = 0;
    void AttachCursor(LArrayCursor* cursor);
};

// Raises an array's lock count for the length of a scope.
class LArrayLock {
public:
    explicit LArrayLock(const LArray& array) : m_array(const_cast<LArray&>(array)) {
        m_array.Lock();
    }
    ~LArrayLock() { m_array.Unlock(); }
    LArrayLock(const LArrayLock&) = delete;
    LArrayLock& operator=(const LArrayLock&) = delete;

private:
    LArray& m_array;
};

// Walks an array. Besides 0 (before the first item) and 1..count the current
// index takes the markers below; insertions and removals shift it so that a
// walk that removes the item it stands on visits every other item once.
class LArrayCursor {
public:
    static constexpr int32_t kPastEnd = -2;
    static constexpr int32_t kRemoved = -4;
    static constexpr int32_t kArrayGone = -6;

    // Start 0 is before the first item (forward walk), -1 past the end (backward walk).
    explicit LArrayCursor(LArray& array, int32_t start = 0);
    ~LArrayCursor();
    LArrayCursor(const LArrayCursor&) = delete;
    LArrayCursor& operator=(const LArrayCursor&) = delete;

    bool Next(void* out);
    bool Previous(void* out);
    bool GetCurrent(void* out) const;
    // -1 or an index past count means past the end.
    void MoveTo(int32_t index);
    int32_t GetCurrentIndex() const { return m_nCurrent; }

private:
    friend class LArray;
    void ItemsInserted(uint32_t index, uint32_t n);
    void ItemsRemoved(uint32_t index, uint32_t n);
    void SetNextFromCurrent();

    LArrayCursor* m_pNext = nullptr;
    LArray* m_pArray;
    int32_t m_nCurrent = 0;
    int32_t m_nNextIndex = 1;
};

// An array of pointer-sized values, or of 1- to 4-byte numbers with an item size.
class LList : public LArray {
public:
    LList() : LArray(sizeof(ListValue)) {}
    LList(uint32_t itemSize, uint32_t reserveItems);

    void SetItem(ArrayIndexT index, ListValue value);
    bool AppendItem(ListValue value);
    // The value at an index, zero-extended from the item size; 0 when invalid.
    ListValue ValueAt(ArrayIndexT index) const;
    // Every item replaced by the count values, in one pass; false, and the
    // list unchanged, while it is locked.
    bool AssignValues(const ListValue* values, uint32_t count);

    template <class T>
    T* PtrAt(ArrayIndexT index) const {
        return reinterpret_cast<T*>(ValueAt(index));
    }

protected:
    // Item bytes of a value in this list's item size.
    void EncodeValue(ListValue value, void* out) const;
};

// Holds a block for the length of one operation.
class TempBlock {
public:
    explicit TempBlock(uint32_t size);
    ~TempBlock();
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;
    void* Get() const { return m_p; }

private:
    void* m_p;
};
