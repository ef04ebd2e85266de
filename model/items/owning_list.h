#pragma once
// NBOwningList<T>: a list of records it owns, in the order they were added,
// with 1-based positions. It deletes them when emptied or destroyed.
//
//     CElectronicSignatureList list;                 // an NBOwningList
//     list.Append(std::make_unique<CElectronicSignature>());
//     std::unique_ptr<CElectronicSignature> mine = list.TakeAt(1);

#include <cstdint>
#include <memory>
#include <vector>

#include "common/l_array.h"
#include "common/req_buffer.h"

template <class T>
class NBOwningList : public LList {
public:
    NBOwningList() = default;
    ~NBOwningList() override { EmptyListAndDeleteContents(); }

    int32_t GetEntryCount() const { return static_cast<int32_t>(GetCount()); }
    // Null outside 1..count.
    T* GetAt(int32_t position) const {
        if (position < 1 || static_cast<uint32_t>(position) > GetCount()) {
            return nullptr;
        }
        return PtrAt<T>(static_cast<ArrayIndexT>(position));
    }
    // 0 when the record is not held.
    int32_t PositionOf(const T* item) const {
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            if (PtrAt<T>(i) == item) {
                return static_cast<int32_t>(i);
            }
        }
        return 0;
    }
    // Ownership passes to the list; false, and nothing taken, for null.
    bool Append(std::unique_ptr<T> item) {
        if (!item || !AppendItem(reinterpret_cast<ListValue>(item.get()))) {
            return false;
        }
        item.release();
        return true;
    }
    // Out of the list without being deleted; null outside 1..count.
    std::unique_ptr<T> TakeAt(int32_t position) {
        std::unique_ptr<T> taken(GetAt(position));
        if (taken) {
            RemoveItems(1, static_cast<ArrayIndexT>(position));
        }
        return taken;
    }
    std::unique_ptr<T> Take(const T* item) { return TakeAt(PositionOf(item)); }
    // Nothing for a position outside 1..count.
    void DeleteAt(int32_t position) { TakeAt(position).reset(); }
    // int32 count of the entries, then each entry through write(entry, buffer).
    template <class Write>
    void WriteCountedEntries(CNBReqBuffer& buffer, Write write) const {
        int32_t count = 0;
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            count += PtrAt<T>(i) != nullptr ? 1 : 0;
        }
        buffer.WriteLong(count);
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            if (const T* item = PtrAt<T>(i)) {
                write(*item, buffer);
            }
        }
    }
    // Every entry out of the list, in order, without being deleted.
    std::vector<std::unique_ptr<T>> TakeAll() {
        std::vector<std::unique_ptr<T>> taken;
        taken.reserve(GetCount());
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            taken.emplace_back(PtrAt<T>(i));
        }
        RemoveAllItems();
        return taken;
    }
    void EmptyListAndDeleteContents() {
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            delete PtrAt<T>(i);
        }
        RemoveAllItems();
    }

protected:
    // The entry at a position replaced by another; the old one is deleted.
    void ReplaceAt(int32_t position, std::unique_ptr<T> item) {
        T* old = GetAt(position);
        if (old && item) {
            SetItem(static_cast<ArrayIndexT>(position),
                    reinterpret_cast<ListValue>(item.release()));
            delete old;
        }
    }
};
