#pragma once
// CPointerIndex: an integer key to a non-null pointer, held in one block of
// slots (open addressing, linear probing). A find reads one slot, or a few
// neighbours in the same cache line, where a node-based map reads a bucket
// and then a node elsewhere in memory; an insertion allocates nothing until
// the block grows, and Reserve makes that growth one allocation.
//
// A key's home slot is the key modulo the block's size, a prime: record ids
// come in sequence, and sequential keys then fill neighbouring slots (one
// cache miss per line of them while a list is loaded), while keys in any
// power-of-two stride still spread over the whole block.
//
// Erase moves later slots of the run back (no tombstones), so a find never
// walks past slots that were emptied. Not thread-safe for writers; const
// members only read, so readers may share an index nobody writes.
//
//     CPointerIndex<int32_t, CLink> byId;
//     byId.Reserve(links);
//     byId.Insert(link->GetRecordID(), link);
//     CLink* found = byId.Find(12);

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

template <class Key, class T>
class CPointerIndex {
    static_assert(std::is_integral_v<Key> && sizeof(Key) <= 8, "the key is an integer");

public:
    // Null when absent.
    T* Find(Key key) const {
        if (m_nCount == 0) {
            return nullptr;
        }
        for (size_t i = Home(key);; i = Next(i)) {
            const Slot& slot = m_slots[i];
            if (!slot.value) {
                return nullptr;
            }
            if (slot.key == key) {
                return slot.value;
            }
        }
    }

    // False, the held pointer kept, when the key is held; a null value is
    // not held.
    bool Insert(Key key, T* value) {
        if (!value) {
            return false;
        }
        Slot& slot = SlotFor(key);
        if (slot.value) {
            return false;
        }
        slot = Slot{key, value};
        ++m_nCount;
        return true;
    }

    // The key held with this value from now on; a null value erases it.
    void Assign(Key key, T* value) {
        if (!value) {
            Erase(key);
            return;
        }
        Slot& slot = SlotFor(key);
        if (!slot.value) {
            ++m_nCount;
        }
        slot = Slot{key, value};
    }

    // False when the key is not held.
    bool Erase(Key key) {
        if (m_nCount == 0) {
            return false;
        }
        size_t hole = Home(key);
        while (m_slots[hole].value && m_slots[hole].key != key) {
            hole = Next(hole);
        }
        if (!m_slots[hole].value) {
            return false;
        }
        // A later slot of the run moves into the hole unless its home lies
        // cyclically after the hole, up to the slot itself.
        for (size_t next = Next(hole); m_slots[next].value; next = Next(next)) {
            const size_t home = Home(m_slots[next].key);
            const bool stays =
                hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (!stays) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = Slot{};
        --m_nCount;
        return true;
    }

    // Room for count keys without growing.
    void Reserve(size_t count) {
        if (count > Capacity()) {
            Rehash(SlotsFor(count));
        }
    }

    // Empty, the block kept.
    void Clear() {
        if (m_nCount > 0) {
            m_slots.assign(m_slots.size(), Slot{});
            m_nCount = 0;
        }
    }

    size_t Size() const { return m_nCount; }

private:
    struct Slot {
        Key key = 0;
        T* value = nullptr;
    };

    // Keys the block holds before it grows: three quarters of it.
    size_t Capacity() const { return m_slots.size() - m_slots.size() / 4; }

    // The smallest block (a prime, the largest below a power of two) that
    // holds count keys.
    static size_t SlotsFor(size_t count) {
        static constexpr uint32_t kPrimes[] = {
            7,         13,        31,        61,         127,         251,
            509,       1021,      2039,      4093,       8191,        16381,
            32749,     65521,     131071,    262139,     524287,      1048573,
            2097143,   4194301,   8388593,   16777213,   33554393,    67108859,
            134217689, 268435399, 536870909, 1073741789, 2147483647u, 4294967291u};
        for (uint32_t blockSize : kPrimes) {
            if (blockSize - blockSize / 4 >= count) {
                return blockSize;
            }
        }
        throw std::bad_alloc();
    }

    size_t Home(Key key) const {
        using Unsigned = std::make_unsigned_t<Key>;
        return static_cast<size_t>(static_cast<uint64_t>(static_cast<Unsigned>(key)) %
                                   m_slots.size());
    }
    size_t Next(size_t i) const { return i + 1 == m_slots.size() ? 0 : i + 1; }

    // The key's slot, or the empty slot where it goes (growing first when
    // one more key would pass the load).
    Slot& SlotFor(Key key) {
        if (m_nCount + 1 > Capacity()) {
            Rehash(SlotsFor(2 * m_nCount + 1));
        }
        size_t i = Home(key);
        while (m_slots[i].value && m_slots[i].key != key) {
            i = Next(i);
        }
        return m_slots[i];
    }

    void Rehash(size_t blockSize) {
        std::vector<Slot> old(blockSize);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.value) {
                size_t i = Home(slot.key);
                while (m_slots[i].value) {
                    i = Next(i);
                }
                m_slots[i] = slot;
            }
        }
    }

    std::vector<Slot> m_slots;
    size_t m_nCount = 0;
};
