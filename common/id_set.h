#pragma once
// CNBIdSet: whether a record id is among a given few, asked once for each row
// of a long list. Ids close together get a bit each, so a row costs one load;
// ids too far apart for that are sorted and searched.
//
//     const CNBIdSet removed(ids);
//     if (removed.Contains(row.m_nRecordId)) { ... }

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/adv_dynamic_array.h"

class CNBIdSet {
public:
    explicit CNBIdSet(const CAdvDynamicArray& ids) {
        m_sorted.reserve(static_cast<size_t>(ids.GetCount()));
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            m_sorted.push_back(ids.GetValue(i));
        }
        std::sort(m_sorted.begin(), m_sorted.end());
        m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
        if (m_sorted.empty()) {
            return;
        }
        m_nLeast = m_sorted.front();
        const auto range = static_cast<uint64_t>(int64_t{m_sorted.back()} - m_nLeast + 1);
        if (range > std::max<uint64_t>(kMinBits, 64 * uint64_t{m_sorted.size()})) {
            return;
        }
        m_nRange = range;
        m_bits.assign(static_cast<size_t>((range + 63) / 64), 0);
        for (const int32_t id : m_sorted) {
            const auto bit = static_cast<uint64_t>(int64_t{id} - m_nLeast);
            m_bits[bit / 64] |= uint64_t{1} << (bit % 64);
        }
    }

    bool IsEmpty() const { return m_sorted.empty(); }
    size_t GetCount() const { return m_sorted.size(); }

    bool Contains(int32_t id) const {
        if (m_bits.empty()) {
            return std::binary_search(m_sorted.begin(), m_sorted.end(), id);
        }
        const auto bit = static_cast<uint64_t>(int64_t{id} - m_nLeast);
        return bit < m_nRange && ((m_bits[bit / 64] >> (bit % 64)) & 1) != 0;
    }

private:
    // Bits for a range this wide whatever the count: 128 KiB, zeroed in less
    // time than a search per row of a long list takes.
    static constexpr uint64_t kMinBits = uint64_t{1} << 20;
    std::vector<int32_t> m_sorted;
    std::vector<uint64_t> m_bits;
    int64_t m_nLeast = 0;
    uint64_t m_nRange = 0;
};

// CAdvDynamicArray::FindValue's answer for each row of a long list, without
// walking the list per row: a 16-bit list holds an id whose low 16 bits it
// lists, a list of another item size (or none) holds nothing.
//
//     const CNBListedIds selected(selection);
//     listbox.InsertItem(-1, id, selected.Contains(id) ? 1 : 0, name);
class CNBListedIds {
public:
    explicit CNBListedIds(const CAdvDynamicArray* ids)
        : m_set(ids != nullptr && IsUsable(*ids) ? *ids : None()),
          m_bShort(ids != nullptr && ids->GetItemSize() == 2) {}

    bool Contains(int32_t id) const {
        return m_set.Contains(m_bShort ? static_cast<int16_t>(id) : id);
    }

private:
    static bool IsUsable(const CAdvDynamicArray& ids) {
        return ids.GetItemSize() == 2 || ids.GetItemSize() == 4;
    }
    static const CAdvDynamicArray& None() {
        static const CAdvDynamicArray none(4);
        return none;
    }

    CNBIdSet m_set;
    bool m_bShort;
};
