#pragma once
// CAdvDynamicArray: a list of 16- or 32-bit numbers (record ids, codes) in the
// order they were added, with set operations, a wire form and a
// comma-separated text form. Two items are equal when their bytes are.
//
// The item size is 2, 4 or 0. An array read from a buffer without data, or
// built with another size, has item size 0: it holds nothing and refuses
// appends until it receives items from another array, whose size it then takes.
//
//     CAdvDynamicArray ids(4);
//     ids.ParseCommaList("12, 7,,12");   // 12 7 12
//     ids.AddUnique(7);                  // 0: already there
//     CNBString text;
//     ids.FormatCommaList(text);         // "12,7,12"

#include <cstdint>
#include <memory>

#include "common/archive.h"
#include "common/l_array.h"

class CNBString;
class CNBReqBuffer;

class CAdvDynamicArray : public LList {
public:
    explicit CAdvDynamicArray(uint32_t itemSize);
    // Reads the array when the buffer has data left; otherwise item size 0.
    explicit CAdvDynamicArray(CNBReqBuffer& buffer);

    // The item at a 1-based index, sign-extended; 0 for an invalid index.
    int32_t GetValue(ArrayIndexT index) const;
    // The index of an item equal to the value cut to the item size; 0 when none.
    ArrayIndexT FindValue(int32_t value) const;

    // int32 item size, int32 count, then the items as int16 or int32
    // (little-endian); nothing after the count for an empty array.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Replaces the whole array with the block read; storage is exactly its size.
    // Refuses, changing nothing and consuming nothing, a block the rest of the
    // message cannot hold, a negative size or count, an item size other than 2
    // or 4 (or 0 for an empty block), and a locked array. The missing-array
    // marker (item size -1) is refused too, but consumed.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    void CopyFrom(const CAdvDynamicArray& other);
    // CopyFrom, then the other is emptied. When both have one item size and
    // neither is locked, walked or kept sorted, the other's storage itself
    // moves over and nothing is copied.
    void TakeFrom(CAdvDynamicArray& other);
    void AppendAll(const CAdvDynamicArray& other);
    // The new item's index, or 0 when an equal item is present (or none fits).
    ArrayIndexT AddUnique(int32_t value);
    // How many items were added; 0 for none.
    int32_t AddUniqueAll(const CAdvDynamicArray* other);
    // Keeps the items the other array has, then appends the ones it lacks in
    // the other's order; nothing for none.
    void MakeSameAs(const CAdvDynamicArray* other);

    // Appends the numbers of a comma-separated text; empty pieces are skipped,
    // a piece without digits gives 0, 16-bit items keep the low 16 bits.
    void ParseCommaList(const char* text);
    // Appends "3,1,2" to the string (not emptied first).
    void FormatCommaList(CNBString& s) const;

    ArrayIndexT InsertItems(uint32_t n, ArrayIndexT index, const void* item,
                            uint32_t size = 0) override;

private:
    bool HasUsableSize() const { return m_nItemSize == 2 || m_nItemSize == 4; }
    void SetItemSizeField(uint32_t itemSize);
    // An array without an item size takes the size of the one it receives from.
    void TakeItemSizeOf(const CAdvDynamicArray& other);
};

// A held array read from a message holds 4-byte numbers.
template <>
struct NBObjectMaker<CAdvDynamicArray> {
    static std::unique_ptr<CAdvDynamicArray> Make() { return std::make_unique<CAdvDynamicArray>(4); }
};
