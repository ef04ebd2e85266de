#pragma once
// Pages of the .NBI file: the layout and the accessors shared by the index
// file, its page cache and its cursor. Private to the engine.
//
// File layout (all integers little-endian):
//   page 0, header: "NBI1", u32 page size, u16 version, u16 tag count,
//     u32 page count, u64 data file id, u32 free list head, then at 64 one
//     96-byte slot per tag: name[33], field[33], key type, flags (1 unique,
//     2 descending), u16 key length, u16 0, u32 root page, u32 entry count.
//   tree pages: u8 kind, u8 level (0 = leaf), u8 tag, u8 0, u16 count, u16 0,
//     u32 leftmost child (branch) or next free page (free), u32 0, entries at
//     16. A leaf entry is key + u32 record number; a branch entry adds u32
//     child, the subtree holding entries >= that (key, record number).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/codebase/btree_index.h"

namespace nbcb {

inline constexpr char kMagic[4] = {'N', 'B', 'I', '1'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kTagTableAt = 64;
inline constexpr size_t kTagSlotBytes = 96;
inline constexpr size_t kPageHeaderBytes = 16;
inline constexpr uint8_t kKindLeaf = 1;
inline constexpr uint8_t kKindBranch = 2;
inline constexpr uint8_t kKindFree = 3;
inline constexpr int kMaxLevels = 24;  // also the cursor's path length

static_assert(kTagTableAt + kIndexMaxTags * kTagSlotBytes <= kIndexPageSize);

inline uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t Get64(const uint8_t* p) {
    return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
inline void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Entry geometry of one tag.
struct CShape {
    uint16_t m_nKeyLen;
    bool m_bDescending;
    uint8_t m_nTag;
    size_t LeafBytes() const { return m_nKeyLen + 4u; }
    size_t BranchBytes() const { return m_nKeyLen + 8u; }
    uint16_t LeafCap() const {
        return static_cast<uint16_t>((kIndexPageSize - kPageHeaderBytes) / LeafBytes());
    }
    uint16_t BranchCap() const {
        return static_cast<uint16_t>((kIndexPageSize - kPageHeaderBytes) / BranchBytes());
    }
    // Entry order: key (reversed when descending), then record number.
    int Compare(const uint8_t* entry, const uint8_t* key, uint32_t nRecNo) const {
        int c = std::memcmp(entry, key, m_nKeyLen);
        if (c != 0) {
            return m_bDescending ? -c : c;
        }
        uint32_t n = Get32(entry + m_nKeyLen);
        return n < nRecNo ? -1 : (n > nRecNo ? 1 : 0);
    }
};

struct CPage {
    uint8_t* p;
    uint8_t Kind() const { return p[0]; }
    uint8_t Level() const { return p[1]; }
    uint16_t Count() const { return Get16(p + 4); }
    void SetCount(uint16_t n) { Put16(p + 4, n); }
    uint32_t Leftmost() const { return Get32(p + 8); }
    void SetLeftmost(uint32_t n) { Put32(p + 8, n); }
    uint8_t* Entry(size_t nBytes, size_t i) const { return p + kPageHeaderBytes + i * nBytes; }
    void Init(uint8_t kind, uint8_t level, uint8_t tag) {
        std::memset(p, 0, kIndexPageSize);
        p[0] = kind;
        p[1] = level;
        p[2] = tag;
    }
};

// Index of the first entry in [0, count) not ordered before the target
// (bAfter: ordered after it).
inline size_t LowerBound(const CShape& s, const uint8_t* base, size_t nBytes, size_t nCount,
                         const uint8_t* key, uint32_t nRecNo, bool bAfter) {
    size_t lo = 0, hi = nCount;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = s.Compare(base + mid * nBytes, key, nRecNo);
        if (c < 0 || (bAfter && c == 0)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace nbcb
