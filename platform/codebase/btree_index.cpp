#include "platform/codebase/btree_index.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "platform/codebase/file_system.h"

// File layout (all integers little-endian):
//   page 0, header: "NBI1", u32 page size, u16 version, u16 tag count,
//     u32 page count, u64 data file id, u32 free list head, then at 64 one
//     96-byte slot per tag: name[33], field[33], key type, flags (1 unique,
//     2 descending), u16 key length, u16 0, u32 root page, u32 entry count.
//   tree pages: u8 kind, u8 level (0 = leaf), u8 tag, u8 0, u16 count, u16 0,
//     u32 leftmost child (branch) or next free page (free), u32 0, entries at
//     16. A leaf entry is key + u32 record number; a branch entry adds u32
//     child, the subtree holding entries >= that (key, record number).

namespace nbcb {

namespace {

constexpr char kMagic[4] = {'N', 'B', 'I', '1'};
constexpr uint16_t kVersion = 1;
constexpr size_t kTagTableAt = 64;
constexpr size_t kTagSlotBytes = 96;
constexpr size_t kPageHeaderBytes = 16;
constexpr uint8_t kKindLeaf = 1;
constexpr uint8_t kKindBranch = 2;
constexpr uint8_t kKindFree = 3;
constexpr int kMaxLevels = 24;  // also the cursor's path length
constexpr size_t kMinFrames = 16;
constexpr size_t kDefaultFrames = 512;  // 2 MiB

static_assert(kTagTableAt + kIndexMaxTags * kTagSlotBytes <= kIndexPageSize);

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) {
    return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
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
        if (c != 0)
            return m_bDescending ? -c : c;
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
size_t LowerBound(const CShape& s, const uint8_t* base, size_t nBytes, size_t nCount,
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

}  // namespace

void NBIndexKeyFromDouble(double value, uint8_t key[8]) {
    uint64_t bits;
    if (value == 0.0)
        value = 0.0;  // -0.0 sorts with 0.0
    std::memcpy(&bits, &value, 8);
    if (value != value)
        bits = 0x7FF8000000000000ull;
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    for (int i = 0; i < 8; ++i) key[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
}

double NBIndexDoubleFromKey(const uint8_t key[8]) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | key[i];
    bits = (bits & 0x8000000000000000ull) ? bits & ~0x8000000000000000ull : ~bits;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void CNBIndexRun::Add(const uint8_t* key, int32_t nRecNo) {
    size_t at = m_bytes.size();
    m_bytes.resize(at + m_nKeyLen + 4);
    std::memcpy(m_bytes.data() + at, key, m_nKeyLen);
    Put32(m_bytes.data() + at + m_nKeyLen, static_cast<uint32_t>(nRecNo));
}

// The page cache and the tree algorithms. Frames are only evicted by Trim at
// the end of a public call, so a page pointer stays valid for the whole call.
struct CNBIndexFile::Impl {
    struct CFrame {
        std::unique_ptr<uint8_t[]> m_data;
        bool m_bDirty = false;
        std::list<uint32_t>::iterator m_lru;
    };

    explicit Impl(CNBIndexFile& owner) : m_owner(owner) {}
    ~Impl() { Drop(); }

    CNBIndexFile& m_owner;
    std::unordered_map<uint32_t, std::unique_ptr<CFrame>> m_frames;
    std::list<uint32_t> m_lru;  // most recent first
    size_t m_nBudget = kDefaultFrames;
    uint32_t m_nPageCount = 1;
    uint32_t m_nFreeHead = 0;

    void Drop() {
        CNBCacheBudget::Add(-static_cast<int64_t>(m_frames.size() * kIndexPageSize));
        m_frames.clear();
        m_lru.clear();
    }

    CFrame& AddFrame(uint32_t nPage) {
        auto frame = std::make_unique<CFrame>();
        frame->m_data = std::make_unique<uint8_t[]>(kIndexPageSize);
        m_lru.push_front(nPage);
        frame->m_lru = m_lru.begin();
        CNBCacheBudget::Add(kIndexPageSize);
        return *m_frames.emplace(nPage, std::move(frame)).first->second;
    }

    // Every page write of the file passes here.
    int32_t WritePage(uint32_t nPage, const uint8_t* data) {
        return m_owner.m_pFile->WriteAt(static_cast<uint64_t>(nPage) * kIndexPageSize, data,
                                        kIndexPageSize);
    }

    int32_t Get(uint32_t nPage, uint8_t*& data) {
        if (nPage == 0 || nPage >= m_nPageCount)
            return kErrData;
        auto it = m_frames.find(nPage);
        if (it != m_frames.end()) {
            m_lru.splice(m_lru.begin(), m_lru, it->second->m_lru);
            data = it->second->m_data.get();
            return kOk;
        }
        if (!m_owner.m_pFile)
            return kErrData;
        CFrame& frame = AddFrame(nPage);
        int64_t got = m_owner.m_pFile->ReadAt(static_cast<uint64_t>(nPage) * kIndexPageSize,
                                              frame.m_data.get(), kIndexPageSize);
        if (got != static_cast<int64_t>(kIndexPageSize)) {
            Forget(nPage);
            return got < 0 ? static_cast<int32_t>(got) : kErrData;
        }
        data = frame.m_data.get();
        return kOk;
    }

    int32_t GetDirty(uint32_t nPage, uint8_t*& data) {
        int32_t rc = Get(nPage, data);
        if (rc == kOk)
            m_frames[nPage]->m_bDirty = true;
        return rc;
    }

    // A tree page checked against what the walk expects of it.
    int32_t GetTree(uint32_t nPage, const CShape& s, int nLevel, CPage& page) {
        uint8_t* data = nullptr;
        int32_t rc = Get(nPage, data);
        if (rc != kOk)
            return rc;
        page.p = data;
        uint8_t kind = nLevel == 0 ? kKindLeaf : kKindBranch;
        uint16_t cap = nLevel == 0 ? s.LeafCap() : s.BranchCap();
        if (page.Kind() != kind || page.Level() != nLevel || data[2] != s.m_nTag ||
            page.Count() > cap) {
            return kErrData;
        }
        return kOk;
    }

    void Forget(uint32_t nPage) {
        auto it = m_frames.find(nPage);
        if (it == m_frames.end())
            return;
        m_lru.erase(it->second->m_lru);
        m_frames.erase(it);
        CNBCacheBudget::Add(-static_cast<int64_t>(kIndexPageSize));
    }

    int32_t Allocate(uint32_t& nPage, uint8_t*& data) {
        if (m_nFreeHead != 0) {
            uint32_t n = m_nFreeHead;
            int32_t rc = GetDirty(n, data);
            if (rc != kOk)
                return rc;
            if (data[0] != kKindFree)
                return kErrData;
            m_nFreeHead = Get32(data + 8);
            nPage = n;
        } else {
            if (m_nPageCount == UINT32_MAX)
                return kErrTooLarge;
            nPage = m_nPageCount++;
            CFrame& frame = AddFrame(nPage);
            frame.m_bDirty = true;
            data = frame.m_data.get();
        }
        m_owner.m_bHeaderDirty = true;
        return kOk;
    }

    int32_t Release(uint32_t nPage) {
        uint8_t* data;
        int32_t rc = GetDirty(nPage, data);
        if (rc != kOk)
            return rc;
        CPage page{data};
        page.Init(kKindFree, 0, 0);
        page.SetLeftmost(m_nFreeHead);
        m_nFreeHead = nPage;
        m_owner.m_bHeaderDirty = true;
        return kOk;
    }

    // Writes back and drops the least recently used pages over the budgets.
    void Trim() {
        if (!m_owner.m_pFile)
            return;
        auto over = [this] {
            if (m_frames.size() > m_nBudget)
                return true;
            return m_frames.size() > kMinFrames &&
                   CNBCacheBudget::ProcessBytes() > CNBCacheBudget::ProcessCap();
        };
        auto it = m_lru.end();
        while (over() && it != m_lru.begin()) {
            --it;
            uint32_t nPage = *it;
            CFrame& frame = *m_frames[nPage];
            if (frame.m_bDirty) {
                // a page that cannot be written stays dirty; Flush retries it and reports
                if (WritePage(nPage, frame.m_data.get()) != kOk)
                    continue;
            }
            it = std::next(it);
            Forget(nPage);
        }
    }

    int32_t WriteDirty() {
        std::vector<uint32_t> dirty;
        for (auto& [nPage, frame] : m_frames) {
            if (frame->m_bDirty)
                dirty.push_back(nPage);
        }
        std::sort(dirty.begin(), dirty.end());
        for (uint32_t nPage : dirty) {
            CFrame& frame = *m_frames[nPage];
            int32_t rc = WritePage(nPage, frame.m_data.get());
            if (rc != kOk)
                return rc;
            frame.m_bDirty = false;
        }
        return kOk;
    }

    CShape Shape(int nTag) const {
        const CTag& tag = m_owner.m_tags[nTag];
        return {tag.m_info.m_nKeyLen, tag.m_info.m_bDescending, static_cast<uint8_t>(nTag)};
    }

    int32_t RootLevel(uint32_t nRoot, int& nLevel) {
        uint8_t* data;
        int32_t rc = Get(nRoot, data);
        if (rc != kOk)
            return rc;
        nLevel = data[1];
        return nLevel < kMaxLevels ? kOk : kErrData;
    }

    struct CStep {
        uint32_t m_nPage;
        uint8_t* m_data;
        size_t m_nSlot;  // leaf: entry position; branch: 0 leftmost, i + 1 entry i's child
    };

    // Walks from the root to the leaf that holds the target's position.
    int32_t Descend(int nTag, const uint8_t* key, uint32_t nRecNo, bool bAfter, CStep* path,
                    int& nDepth) {
        const CShape s = Shape(nTag);
        uint32_t nPage = m_owner.m_tags[nTag].m_nRoot;
        int nLevel;
        int32_t rc = RootLevel(nPage, nLevel);
        if (rc != kOk)
            return rc;
        nDepth = 0;
        for (;;) {
            CPage page;
            rc = GetTree(nPage, s, nLevel, page);
            if (rc != kOk)
                return rc;
            if (nLevel == 0) {
                size_t pos = LowerBound(s, page.Entry(s.LeafBytes(), 0), s.LeafBytes(),
                                        page.Count(), key, nRecNo, bAfter);
                path[nDepth++] = {nPage, page.p, pos};
                return kOk;
            }
            // the last separator at or before the target picks the child
            size_t n = LowerBound(s, page.Entry(s.BranchBytes(), 0), s.BranchBytes(), page.Count(),
                                  key, nRecNo, true);
            path[nDepth++] = {nPage, page.p, n};
            nPage = n == 0 ? page.Leftmost()
                           : Get32(page.Entry(s.BranchBytes(), n - 1) + s.m_nKeyLen + 4);
            --nLevel;
        }
    }

    int32_t Insert(int nTag, const uint8_t* key, uint32_t nRecNo);
    int32_t Remove(int nTag, const uint8_t* key, uint32_t nRecNo);
    int32_t Collect(int nTag, std::vector<uint32_t>& pages);
    int32_t Build(int nTag, const uint8_t* entries, const std::vector<uint32_t>& order);
};

int32_t CNBIndexFile::Impl::Insert(int nTag, const uint8_t* key, uint32_t nRecNo) {
    const CShape s = Shape(nTag);
    CTag& tag = m_owner.m_tags[nTag];
    if (tag.m_nRoot == 0) {
        uint32_t nPage;
        uint8_t* data;
        int32_t rc = Allocate(nPage, data);
        if (rc != kOk)
            return rc;
        CPage page{data};
        page.Init(kKindLeaf, 0, s.m_nTag);
        std::memcpy(page.Entry(s.LeafBytes(), 0), key, s.m_nKeyLen);
        Put32(page.Entry(s.LeafBytes(), 0) + s.m_nKeyLen, nRecNo);
        page.SetCount(1);
        tag.m_nRoot = nPage;
        return kOk;
    }
    CStep path[kMaxLevels];
    int nDepth;
    int32_t rc = Descend(nTag, key, nRecNo, false, path, nDepth);
    if (rc != kOk)
        return rc;
    CPage leaf{path[nDepth - 1].m_data};
    size_t pos = path[nDepth - 1].m_nSlot;
    if (pos < leaf.Count() && s.Compare(leaf.Entry(s.LeafBytes(), pos), key, nRecNo) == 0) {
        return kErrParam;
    }
    // Pages for every split up the path, taken before anything changes.
    int nSplits = 0;
    for (int d = nDepth - 1; d >= 0; --d) {
        CPage page{path[d].m_data};
        if (page.Count() < (d == nDepth - 1 ? s.LeafCap() : s.BranchCap()))
            break;
        ++nSplits;
    }
    if (nSplits == nDepth && nDepth + 1 > kMaxLevels)
        return kErrTooLarge;
    uint32_t fresh[kMaxLevels + 1];
    uint8_t* freshData[kMaxLevels + 1];
    int nFresh = nSplits + (nSplits == nDepth ? 1 : 0);
    for (int i = 0; i < nFresh; ++i) {
        rc = Allocate(fresh[i], freshData[i]);
        if (rc != kOk) {
            while (i-- > 0) Release(fresh[i]);
            return rc;
        }
    }
    for (int d = nDepth - 1; d >= 0 && d >= nDepth - 1 - nSplits; --d) {
        m_frames[path[d].m_nPage]->m_bDirty = true;
    }

    // The entry to place at this level: a leaf entry, then (separator, child).
    uint8_t item[kIndexMaxKeyBytes + 8];
    std::memcpy(item, key, s.m_nKeyLen);
    Put32(item + s.m_nKeyLen, nRecNo);
    size_t nItemBytes = s.LeafBytes();
    int nUsed = 0;
    for (int d = nDepth - 1; d >= 0; --d) {
        bool bLeaf = d == nDepth - 1;
        CPage page{path[d].m_data};
        size_t nBytes = bLeaf ? s.LeafBytes() : s.BranchBytes();
        size_t cap = bLeaf ? s.LeafCap() : s.BranchCap();
        size_t at = path[d].m_nSlot;  // in a branch: right after the child that split
        size_t n = page.Count();
        if (n < cap) {
            uint8_t* dst = page.Entry(nBytes, at);
            std::memmove(dst + nBytes, dst, (n - at) * nBytes);
            std::memcpy(dst, item, nItemBytes);
            page.SetCount(static_cast<uint16_t>(n + 1));
            return kOk;
        }
        // Split: n + 1 entries over two pages. An append at the end leaves
        // the left page full, so ascending keys pack their pages.
        std::vector<uint8_t> all((n + 1) * nBytes);
        std::memcpy(all.data(), page.Entry(nBytes, 0), at * nBytes);
        std::memcpy(all.data() + at * nBytes, item, nItemBytes);
        std::memcpy(all.data() + (at + 1) * nBytes, page.Entry(nBytes, at), (n - at) * nBytes);
        size_t m = at == n ? n : (n + 1) / 2;
        uint32_t nRight = fresh[nUsed];
        CPage right{freshData[nUsed]};
        ++nUsed;
        right.Init(bLeaf ? kKindLeaf : kKindBranch, page.Level(), s.m_nTag);
        uint8_t sep[kIndexMaxKeyBytes + 8];
        if (bLeaf) {
            page.SetCount(static_cast<uint16_t>(m));
            std::memcpy(page.Entry(nBytes, 0), all.data(), m * nBytes);
            right.SetCount(static_cast<uint16_t>(n + 1 - m));
            std::memcpy(right.Entry(nBytes, 0), all.data() + m * nBytes, (n + 1 - m) * nBytes);
            std::memcpy(sep, all.data() + m * nBytes, s.LeafBytes());
        } else {
            // entry m moves up; its child becomes the right page's leftmost
            const uint8_t* up = all.data() + m * nBytes;
            page.SetCount(static_cast<uint16_t>(m));
            std::memcpy(page.Entry(nBytes, 0), all.data(), m * nBytes);
            right.SetLeftmost(Get32(up + s.m_nKeyLen + 4));
            right.SetCount(static_cast<uint16_t>(n - m));
            std::memcpy(right.Entry(nBytes, 0), up + nBytes, (n - m) * nBytes);
            std::memcpy(sep, up, s.LeafBytes());
        }
        std::memcpy(item, sep, s.LeafBytes());
        Put32(item + s.LeafBytes(), nRight);
        nItemBytes = s.BranchBytes();
    }
    // The root split: a new root over the old one and its new sibling.
    CPage root{freshData[nUsed]};
    CPage old{path[0].m_data};
    root.Init(kKindBranch, static_cast<uint8_t>(old.Level() + 1), s.m_nTag);
    root.SetLeftmost(path[0].m_nPage);
    std::memcpy(root.Entry(s.BranchBytes(), 0), item, s.BranchBytes());
    root.SetCount(1);
    tag.m_nRoot = fresh[nUsed];
    return kOk;
}

int32_t CNBIndexFile::Impl::Remove(int nTag, const uint8_t* key, uint32_t nRecNo) {
    const CShape s = Shape(nTag);
    CTag& tag = m_owner.m_tags[nTag];
    if (tag.m_nRoot == 0)
        return kIndexEnd;
    CStep path[kMaxLevels];
    int nDepth;
    int32_t rc = Descend(nTag, key, nRecNo, false, path, nDepth);
    if (rc != kOk)
        return rc;
    CPage leaf{path[nDepth - 1].m_data};
    size_t pos = path[nDepth - 1].m_nSlot;
    if (pos >= leaf.Count() || s.Compare(leaf.Entry(s.LeafBytes(), pos), key, nRecNo) != 0) {
        return kIndexEnd;
    }
    m_frames[path[nDepth - 1].m_nPage]->m_bDirty = true;
    uint8_t* at = leaf.Entry(s.LeafBytes(), pos);
    std::memmove(at, at + s.LeafBytes(), (leaf.Count() - pos - 1) * s.LeafBytes());
    leaf.SetCount(static_cast<uint16_t>(leaf.Count() - 1));

    // An emptied page leaves its parent; a parent left without children goes too.
    for (int d = nDepth - 1;;) {
        CPage page{path[d].m_data};
        bool bEmpty = page.Count() == 0 && (d == nDepth - 1 || page.Leftmost() == 0);
        if (!bEmpty)
            break;
        Release(path[d].m_nPage);
        if (d == 0) {
            tag.m_nRoot = 0;
            return kOk;
        }
        --d;
        CPage parent{path[d].m_data};
        m_frames[path[d].m_nPage]->m_bDirty = true;
        size_t slot = path[d].m_nSlot;
        size_t nBytes = s.BranchBytes();
        size_t nCount = parent.Count();
        size_t drop = slot - 1;
        if (slot == 0) {
            if (nCount == 0) {
                parent.SetLeftmost(0);
                continue;
            }
            parent.SetLeftmost(Get32(parent.Entry(nBytes, 0) + s.m_nKeyLen + 4));
            drop = 0;
        }
        uint8_t* e = parent.Entry(nBytes, drop);
        std::memmove(e, e + nBytes, (nCount - drop - 1) * nBytes);
        parent.SetCount(static_cast<uint16_t>(nCount - 1));
    }
    // A root branch with one child hands the root down.
    for (;;) {
        uint8_t* data;
        rc = Get(tag.m_nRoot, data);
        if (rc != kOk)
            return rc;
        CPage root{data};
        if (root.Kind() != kKindBranch || root.Count() != 0)
            break;
        uint32_t nChild = root.Leftmost();
        Release(tag.m_nRoot);
        tag.m_nRoot = nChild;
        if (nChild == 0)
            break;
    }
    return kOk;
}

// Every page of the tag's tree, each once; kErrData for a damaged tree.
int32_t CNBIndexFile::Impl::Collect(int nTag, std::vector<uint32_t>& pages) {
    const CShape s = Shape(nTag);
    uint32_t nRoot = m_owner.m_tags[nTag].m_nRoot;
    if (nRoot == 0)
        return kOk;
    int nLevel;
    int32_t rc = RootLevel(nRoot, nLevel);
    if (rc != kOk)
        return rc;
    std::unordered_set<uint32_t> seen;
    std::vector<std::pair<uint32_t, int>> todo = {{nRoot, nLevel}};
    while (!todo.empty()) {
        auto [nPage, nLev] = todo.back();
        todo.pop_back();
        if (!seen.insert(nPage).second)
            return kErrData;
        pages.push_back(nPage);
        // leaves are read too: the tag byte keeps a stray pointer off other tags' pages
        CPage page;
        rc = GetTree(nPage, s, nLev, page);
        if (rc != kOk)
            return rc;
        if (nLev == 0)
            continue;
        todo.push_back({page.Leftmost(), nLev - 1});
        for (size_t i = 0; i < page.Count(); ++i) {
            todo.push_back({Get32(page.Entry(s.BranchBytes(), i) + s.m_nKeyLen + 4), nLev - 1});
        }
        if (todo.size() > m_nPageCount)
            return kErrData;
        Trim();  // only page numbers are held here
    }
    return kOk;
}

// Packs sorted entries into leaves, then branch levels over them.
int32_t CNBIndexFile::Impl::Build(int nTag, const uint8_t* entries,
                                  const std::vector<uint32_t>& order) {
    const CShape s = Shape(nTag);
    CTag& tag = m_owner.m_tags[nTag];
    tag.m_nRoot = 0;
    if (order.empty())
        return kOk;
    // Leaves 90 % full leave room for later inserts without a split each.
    size_t nLeafFill = std::max<size_t>(1, s.LeafCap() - s.LeafCap() / 10);
    size_t nBranchFill = std::max<size_t>(2, s.BranchCap() - s.BranchCap() / 10);
    struct CChild {
        uint32_t m_nPage;
        uint8_t m_first[kIndexMaxKeyBytes + 4];
    };
    std::vector<CChild> level;
    for (size_t i = 0; i < order.size();) {
        uint32_t nPage;
        uint8_t* data;
        int32_t rc = Allocate(nPage, data);
        if (rc != kOk)
            return rc;
        CPage page{data};
        page.Init(kKindLeaf, 0, s.m_nTag);
        size_t n = std::min(nLeafFill, order.size() - i);
        for (size_t j = 0; j < n; ++j) {
            std::memcpy(page.Entry(s.LeafBytes(), j), entries + order[i + j] * s.LeafBytes(),
                        s.LeafBytes());
        }
        page.SetCount(static_cast<uint16_t>(n));
        CChild child;
        child.m_nPage = nPage;
        std::memcpy(child.m_first, page.Entry(s.LeafBytes(), 0), s.LeafBytes());
        level.push_back(child);
        i += n;
        Trim();
    }
    for (uint8_t nLevel = 1; level.size() > 1; ++nLevel) {
        if (nLevel >= kMaxLevels)
            return kErrTooLarge;
        std::vector<CChild> upper;
        for (size_t i = 0; i < level.size();) {
            uint32_t nPage;
            uint8_t* data;
            int32_t rc = Allocate(nPage, data);
            if (rc != kOk)
                return rc;
            CPage page{data};
            page.Init(kKindBranch, nLevel, s.m_nTag);
            size_t n = std::min(nBranchFill + 1, level.size() - i);  // children
            page.SetLeftmost(level[i].m_nPage);
            for (size_t j = 1; j < n; ++j) {
                uint8_t* e = page.Entry(s.BranchBytes(), j - 1);
                std::memcpy(e, level[i + j].m_first, s.LeafBytes());
                Put32(e + s.LeafBytes(), level[i + j].m_nPage);
            }
            page.SetCount(static_cast<uint16_t>(n - 1));
            CChild child;
            child.m_nPage = nPage;
            std::memcpy(child.m_first, level[i].m_first, s.LeafBytes());
            upper.push_back(child);
            i += n;
            Trim();
        }
        level.swap(upper);
    }
    tag.m_nRoot = level[0].m_nPage;
    return kOk;
}

// ---------------------------------------------------------------------------

CNBIndexFile::CNBIndexFile() : m_pImpl(std::make_unique<Impl>(*this)) {}

CNBIndexFile::~CNBIndexFile() {
    if (!m_bClosed)
        Close();
}

namespace {

int32_t CheckTags(const std::vector<CNBIndexTagInfo>& tags) {
    if (tags.size() > static_cast<size_t>(kIndexMaxTags))
        return kErrLayout;
    for (size_t i = 0; i < tags.size(); ++i) {
        const CNBIndexTagInfo& t = tags[i];
        if (t.m_strName.empty() || t.m_strName.size() > kIndexMaxNameBytes ||
            t.m_strField.empty() || t.m_strField.size() > kIndexMaxNameBytes ||
            t.m_strName.find('\0') != std::string::npos ||
            t.m_strField.find('\0') != std::string::npos) {
            return kErrLayout;
        }
        if (t.m_cKeyType == 'N'
                ? t.m_nKeyLen != kIndexDoubleKeyBytes
                : (t.m_cKeyType != 'C' || t.m_nKeyLen == 0 || t.m_nKeyLen > kIndexMaxKeyBytes)) {
            return kErrLayout;
        }
        for (size_t j = 0; j < i; ++j) {
            if (NamesEqual(tags[j].m_strName, t.m_strName))
                return kErrLayout;
        }
    }
    return kOk;
}

}  // namespace

int32_t CNBIndexFile::Create(CNBFileSystem& fs, const std::string& strPath, uint64_t nDataFileId,
                             const std::vector<CNBIndexTagInfo>& tags, bool bFailIfExists,
                             std::unique_ptr<CNBIndexFile>& out) {
    out.reset();
    std::unique_ptr<CNBIndexFile> idx;
    int32_t rc = CreateInMemory(nDataFileId, tags, idx);
    if (rc != kOk)
        return rc;
    rc = fs.Open(strPath, bFailIfExists ? NBOpenMode::kCreateNew : NBOpenMode::kCreateTruncate,
                 idx->m_pFile);
    if (rc != kOk) {
        idx->m_bClosed = true;
        return rc;
    }
    rc = idx->Flush(true);
    if (rc == kOk)
        rc = fs.SyncDirectory(DirectoryOf(strPath));
    if (rc != kOk) {
        idx->m_bClosed = true;
        return rc;
    }
    out = std::move(idx);
    return kOk;
}

int32_t CNBIndexFile::CreateInMemory(uint64_t nDataFileId, const std::vector<CNBIndexTagInfo>& tags,
                                     std::unique_ptr<CNBIndexFile>& out) {
    out.reset();
    int32_t rc = CheckTags(tags);
    if (rc != kOk)
        return rc;
    std::unique_ptr<CNBIndexFile> idx(new CNBIndexFile());
    for (const CNBIndexTagInfo& info : tags) idx->m_tags.push_back(CTag{info});
    idx->m_nDataFileId = nDataFileId;
    idx->m_bHeaderDirty = true;
    out = std::move(idx);
    return kOk;
}

int32_t CNBIndexFile::Open(CNBFileSystem& fs, const std::string& strPath, bool bReadOnly,
                           uint64_t nDataFileId, std::unique_ptr<CNBIndexFile>& out) {
    out.reset();
    std::unique_ptr<CNBIndexFile> idx(new CNBIndexFile());
    idx->m_bClosed = true;  // until the header checks out
    int32_t rc =
        fs.Open(strPath, bReadOnly ? NBOpenMode::kRead : NBOpenMode::kReadWrite, idx->m_pFile);
    if (rc != kOk)
        return rc;
    uint8_t h[kIndexPageSize];
    int64_t got = idx->m_pFile->ReadAt(0, h, sizeof h);
    if (got < 0)
        return static_cast<int32_t>(got);
    if (got < 16 || std::memcmp(h, kMagic, 4) != 0 || Get32(h + 4) != kIndexPageSize ||
        Get16(h + 8) != kVersion) {
        return kErrIndexStale;
    }
    if (got < static_cast<int64_t>(kIndexPageSize))
        return kErrData;
    uint64_t nId = Get64(h + 16);
    if (nId == 0 || nId != nDataFileId)
        return kErrIndexStale;
    uint16_t nTags = Get16(h + 10);
    uint32_t nPages = Get32(h + 12);
    uint32_t nFree = Get32(h + 24);
    int64_t nSize = idx->m_pFile->Size();
    if (nSize < 0)
        return static_cast<int32_t>(nSize);
    if (nTags > kIndexMaxTags || nPages == 0 || nFree >= nPages ||
        static_cast<uint64_t>(nSize) < static_cast<uint64_t>(nPages) * kIndexPageSize) {
        return kErrData;
    }
    std::vector<CNBIndexTagInfo> infos;
    std::vector<CTag> tags;
    for (uint16_t i = 0; i < nTags; ++i) {
        const uint8_t* t = h + kTagTableAt + i * kTagSlotBytes;
        if (t[32] != 0 || t[65] != 0)
            return kErrData;
        CTag tag;
        tag.m_info.m_strName = reinterpret_cast<const char*>(t);
        tag.m_info.m_strField = reinterpret_cast<const char*>(t + 33);
        tag.m_info.m_cKeyType = static_cast<char>(t[66]);
        tag.m_info.m_bUnique = (t[67] & 1) != 0;
        tag.m_info.m_bDescending = (t[67] & 2) != 0;
        tag.m_info.m_nKeyLen = Get16(t + 68);
        tag.m_nRoot = Get32(t + 72);
        tag.m_nCount = Get32(t + 76);
        if (tag.m_nRoot >= nPages || (tag.m_nRoot == 0 && tag.m_nCount != 0))
            return kErrData;
        infos.push_back(tag.m_info);
        tags.push_back(tag);
    }
    if (CheckTags(infos) != kOk)
        return kErrData;
    idx->m_tags = std::move(tags);
    idx->m_nDataFileId = nId;
    idx->m_bReadOnly = bReadOnly;
    idx->m_pImpl->m_nPageCount = nPages;
    idx->m_pImpl->m_nFreeHead = nFree;
    idx->m_bClosed = false;
    out = std::move(idx);
    return kOk;
}

int32_t CNBIndexFile::Flush(bool bSync) {
    if (m_bClosed)
        return kErrParam;
    if (!m_pFile || m_bReadOnly)
        return kOk;
    Impl& impl = *m_pImpl;
    int32_t rc = impl.WriteDirty();
    if (rc != kOk)
        return rc;
    if (m_bHeaderDirty) {
        uint8_t h[kIndexPageSize] = {};
        std::memcpy(h, kMagic, 4);
        Put32(h + 4, kIndexPageSize);
        Put16(h + 8, kVersion);
        Put16(h + 10, static_cast<uint16_t>(m_tags.size()));
        Put32(h + 12, impl.m_nPageCount);
        Put64(h + 16, m_nDataFileId);
        Put32(h + 24, impl.m_nFreeHead);
        for (size_t i = 0; i < m_tags.size(); ++i) {
            uint8_t* t = h + kTagTableAt + i * kTagSlotBytes;
            const CTag& tag = m_tags[i];
            std::memcpy(t, tag.m_info.m_strName.data(), tag.m_info.m_strName.size());
            std::memcpy(t + 33, tag.m_info.m_strField.data(), tag.m_info.m_strField.size());
            t[66] = static_cast<uint8_t>(tag.m_info.m_cKeyType);
            t[67] = static_cast<uint8_t>((tag.m_info.m_bUnique ? 1 : 0) |
                                         (tag.m_info.m_bDescending ? 2 : 0));
            Put16(t + 68, tag.m_info.m_nKeyLen);
            Put32(t + 72, tag.m_nRoot);
            Put32(t + 76, tag.m_nCount);
        }
        rc = impl.WritePage(0, h);
        if (rc != kOk)
            return rc;
        m_bHeaderDirty = false;
    }
    if (bSync) {
        rc = m_pFile->Sync();
        if (rc != kOk)
            return rc;
    }
    return kOk;
}

int32_t CNBIndexFile::Close() {
    if (m_bClosed)
        return kErrParam;
    int32_t rc = Flush(true);
    m_bClosed = true;
    m_pImpl->Drop();
    m_pFile.reset();
    return rc;
}

int CNBIndexFile::FindTag(std::string_view name) const {
    for (size_t i = 0; i < m_tags.size(); ++i) {
        if (NamesEqual(m_tags[i].m_info.m_strName, name))
            return static_cast<int>(i);
    }
    return -1;
}

int32_t CNBIndexFile::EntryCount(int nTag) const {
    if (nTag < 0 || nTag >= TagCount())
        return 0;
    return static_cast<int32_t>(m_tags[nTag].m_nCount);
}

void CNBIndexFile::SetDataFileId(uint64_t nId) {
    m_nDataFileId = nId;
    m_bHeaderDirty = true;
}

void CNBIndexFile::SetCacheBudget(size_t nPages) {
    m_pImpl->m_nBudget = std::max(nPages, kMinFrames);
    m_pImpl->Trim();
}

int32_t CNBIndexFile::Insert(int nTag, const uint8_t* key, int32_t nRecNo) {
    if (m_bClosed || nTag < 0 || nTag >= TagCount() || !key || nRecNo <= 0)
        return kErrParam;
    if (m_bReadOnly)
        return kErrReadOnly;
    int32_t rc = m_pImpl->Insert(nTag, key, static_cast<uint32_t>(nRecNo));
    if (rc == kOk) {
        ++m_tags[nTag].m_nCount;
        ++m_tags[nTag].m_nStamp;
        m_bHeaderDirty = true;
    }
    m_pImpl->Trim();
    return rc;
}

int32_t CNBIndexFile::Remove(int nTag, const uint8_t* key, int32_t nRecNo) {
    if (m_bClosed || nTag < 0 || nTag >= TagCount() || !key || nRecNo <= 0)
        return kErrParam;
    if (m_bReadOnly)
        return kErrReadOnly;
    int32_t rc = m_pImpl->Remove(nTag, key, static_cast<uint32_t>(nRecNo));
    if (rc == kOk) {
        CTag& tag = m_tags[nTag];
        if (tag.m_nCount > 0)
            --tag.m_nCount;
        ++tag.m_nStamp;
        m_bHeaderDirty = true;
    }
    m_pImpl->Trim();
    return rc;
}

int32_t CNBIndexFile::FindOther(int nTag, const uint8_t* key, int32_t nExceptRecNo,
                                int32_t& nFoundRecNo, bool (*pfnCounts)(void*, int32_t),
                                void* pCtx) {
    nFoundRecNo = 0;
    if (m_bClosed || nTag < 0 || nTag >= TagCount() || !key)
        return kErrParam;
    CNBIndexCursor cur(this, nTag);
    int32_t rc = cur.Seek(key, 0);
    while (rc == kOk && cur.KeyEquals(key)) {
        if (cur.RecNo() != nExceptRecNo && (!pfnCounts || pfnCounts(pCtx, cur.RecNo()))) {
            nFoundRecNo = cur.RecNo();
            return kOk;
        }
        rc = cur.Next();
    }
    return rc == kIndexEnd ? kOk : rc;
}

int32_t CNBIndexFile::Rebuild(int nTag, CNBIndexRun& run) {
    if (m_bClosed || nTag < 0 || nTag >= TagCount())
        return kErrParam;
    if (m_bReadOnly)
        return kErrReadOnly;
    const CShape s = m_pImpl->Shape(nTag);
    if (run.KeyLen() != s.m_nKeyLen)
        return kErrParam;
    if (run.Size() > INT32_MAX)
        return kErrTooLarge;
    std::vector<uint32_t> order(run.Size());
    std::iota(order.begin(), order.end(), 0u);
    const uint8_t* base = run.m_bytes.data();
    const size_t nBytes = s.LeafBytes();
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const uint8_t* eb = base + b * nBytes;
        return s.Compare(base + a * nBytes, eb, Get32(eb + s.m_nKeyLen)) < 0;
    });
    for (size_t i = 1; i < order.size(); ++i) {
        const uint8_t* e = base + order[i] * nBytes;
        if (s.Compare(base + order[i - 1] * nBytes, e, Get32(e + s.m_nKeyLen)) == 0) {
            return kErrParam;  // the same (key, record) twice
        }
    }
    // The old tree's pages are reused; a damaged old tree is left unreachable.
    std::vector<uint32_t> old;
    if (m_pImpl->Collect(nTag, old) == kOk) {
        for (uint32_t nPage : old) {
            int32_t rc = m_pImpl->Release(nPage);
            if (rc != kOk)
                return rc;
            m_pImpl->Trim();
        }
    }
    CTag& tag = m_tags[nTag];
    ++tag.m_nStamp;
    m_bHeaderDirty = true;
    int32_t rc = m_pImpl->Build(nTag, base, order);
    tag.m_nCount = rc == kOk ? static_cast<uint32_t>(order.size()) : 0;
    if (rc != kOk)
        tag.m_nRoot = 0;
    m_pImpl->Trim();
    return rc;
}

// ---------------------------------------------------------------------------

void CNBIndexCursor::Bind(CNBIndexFile* pFile, int nTag) {
    m_pFile = pFile;
    m_nTag = nTag;
    m_bPositioned = false;
    m_nDepth = 0;
}

bool CNBIndexCursor::KeyEquals(const uint8_t* key) const {
    return m_bPositioned && std::memcmp(m_key, key, m_pFile->m_tags[m_nTag].m_info.m_nKeyLen) == 0;
}

bool CNBIndexCursor::Usable() const {
    return m_pFile && !m_pFile->m_bClosed && m_nTag >= 0 && m_nTag < m_pFile->TagCount();
}

// Loads the path's leaf entry into m_key / m_nRecNo; the path is fresh.
int32_t CNBIndexCursor::LoadCurrent() {
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    const CShape s = impl.Shape(m_nTag);
    uint8_t* data;
    int32_t rc = impl.Get(m_path[m_nDepth - 1].m_nPage, data);
    if (rc != kOk)
        return rc;
    const uint8_t* e = CPage{data}.Entry(s.LeafBytes(), m_path[m_nDepth - 1].m_nIndex);
    std::memcpy(m_key, e, s.m_nKeyLen);
    m_nRecNo = static_cast<int32_t>(Get32(e + s.m_nKeyLen));
    m_bPositioned = true;
    m_nStamp = m_pFile->m_tags[m_nTag].m_nStamp;
    return kOk;
}

// Fills the path to the first (bLast: last) leaf below the path's deepest
// level. The deepest level is a branch slot already chosen.
static int32_t FollowEdge(CNBIndexFile::Impl& impl, const CShape& s, bool bLast, uint32_t nPage,
                          int nLevel, uint32_t* pages, uint16_t* slots, int& nDepth) {
    for (;;) {
        CPage page;
        int32_t rc = impl.GetTree(nPage, s, nLevel, page);
        if (rc != kOk)
            return rc;
        uint16_t n = page.Count();
        pages[nDepth] = nPage;
        if (nLevel == 0) {
            // an empty leaf (only in a damaged tree) is skipped by the caller
            slots[nDepth] = bLast ? static_cast<uint16_t>(n == 0 ? 0 : n - 1) : 0;
            ++nDepth;
            return n == 0 ? kIndexEnd : kOk;
        }
        slots[nDepth] = bLast ? n : 0;
        ++nDepth;
        uint16_t slot = bLast ? n : 0;
        nPage = slot == 0 ? page.Leftmost()
                          : Get32(page.Entry(s.BranchBytes(), slot - 1) + s.m_nKeyLen + 4);
        --nLevel;
    }
}

int32_t CNBIndexCursor::Edge(bool bLast) {
    m_bPositioned = false;
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    const CShape s = impl.Shape(m_nTag);
    uint32_t nRoot = m_pFile->m_tags[m_nTag].m_nRoot;
    if (nRoot == 0)
        return kIndexEnd;
    int nLevel;
    int32_t rc = impl.RootLevel(nRoot, nLevel);
    if (rc != kOk)
        return rc;
    uint32_t pages[kMaxLevels];
    uint16_t slots[kMaxLevels];
    m_nDepth = 0;
    rc = FollowEdge(impl, s, bLast, nRoot, nLevel, pages, slots, m_nDepth);
    for (int d = 0; d < m_nDepth; ++d) m_path[d] = {pages[d], slots[d]};
    if (rc == kIndexEnd) {
        // the edge leaf is empty: move inward from it
        m_nStamp = m_pFile->m_tags[m_nTag].m_nStamp;
        return Step(!bLast);
    }
    if (rc != kOk)
        return rc;
    return LoadCurrent();
}

// Moves one entry along a fresh path. After kIndexEnd the path is spent.
int32_t CNBIndexCursor::Step(bool bForward) {
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    const CShape s = impl.Shape(m_nTag);
    for (;;) {
        uint8_t* data;
        CLevel& leaf = m_path[m_nDepth - 1];
        int32_t rc = impl.Get(leaf.m_nPage, data);
        if (rc != kOk)
            return rc;
        uint16_t nCount = CPage{data}.Count();
        if (bForward && leaf.m_nIndex + 1 < nCount) {
            ++leaf.m_nIndex;
            return LoadCurrent();
        }
        if (!bForward && leaf.m_nIndex > 0 && nCount > 0) {
            leaf.m_nIndex = static_cast<uint16_t>(std::min<int>(leaf.m_nIndex, nCount) - 1);
            return LoadCurrent();
        }
        // up to the nearest branch with a child on that side
        int d = m_nDepth - 2;
        for (; d >= 0; --d) {
            rc = impl.Get(m_path[d].m_nPage, data);
            if (rc != kOk)
                return rc;
            uint16_t n = CPage{data}.Count();
            if (bForward ? m_path[d].m_nIndex < n : m_path[d].m_nIndex > 0)
                break;
        }
        if (d < 0)
            return kIndexEnd;
        CPage branch{data};
        uint16_t slot = static_cast<uint16_t>(m_path[d].m_nIndex + (bForward ? 1 : -1));
        m_path[d].m_nIndex = slot;
        uint32_t nChild = slot == 0
                              ? branch.Leftmost()
                              : Get32(branch.Entry(s.BranchBytes(), slot - 1) + s.m_nKeyLen + 4);
        uint32_t pages[kMaxLevels];
        uint16_t slots[kMaxLevels];
        int nDepth = d + 1;
        rc = FollowEdge(impl, s, !bForward, nChild, branch.Level() - 1, pages, slots, nDepth);
        if (rc != kOk && rc != kIndexEnd)
            return rc;
        for (int i = d + 1; i < nDepth; ++i) m_path[i] = {pages[i], slots[i]};
        m_nDepth = nDepth;
        if (rc == kOk)
            return LoadCurrent();
        // an empty leaf (damaged tree): its index 0 makes the next round climb on
    }
}

int32_t CNBIndexCursor::Descend(const uint8_t* key, int32_t nRecNo, bool bAfter, bool bBefore) {
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    if (m_pFile->m_tags[m_nTag].m_nRoot == 0) {
        m_bPositioned = false;
        return kIndexEnd;
    }
    CNBIndexFile::Impl::CStep path[kMaxLevels];
    int nDepth;
    int32_t rc = impl.Descend(m_nTag, key, static_cast<uint32_t>(nRecNo), bAfter, path, nDepth);
    if (rc != kOk)
        return rc;
    for (int d = 0; d < nDepth; ++d) {
        m_path[d] = {path[d].m_nPage, static_cast<uint16_t>(path[d].m_nSlot)};
    }
    m_nDepth = nDepth;
    uint16_t nCount = CPage{path[nDepth - 1].m_data}.Count();
    if (bBefore)
        return Step(false);  // the entry before the target's position
    if (m_path[nDepth - 1].m_nIndex < nCount)
        return LoadCurrent();
    // past this leaf's end: the answer opens the next leaf
    if (nCount > 0)
        m_path[nDepth - 1].m_nIndex = static_cast<uint16_t>(nCount - 1);
    return Step(true);
}

int32_t CNBIndexCursor::First() {
    if (!Usable())
        return kErrParam;
    int32_t rc = Edge(false);
    if (rc != kOk)
        m_bPositioned = false;
    m_pFile->m_pImpl->Trim();
    return rc;
}

int32_t CNBIndexCursor::Last() {
    if (!Usable())
        return kErrParam;
    int32_t rc = Edge(true);
    if (rc != kOk)
        m_bPositioned = false;
    m_pFile->m_pImpl->Trim();
    return rc;
}

int32_t CNBIndexCursor::Seek(const uint8_t* key, int32_t nRecNo) {
    if (!Usable() || !key)
        return kErrParam;
    int32_t rc = Descend(key, nRecNo, false, false);
    if (rc != kOk)
        m_bPositioned = false;
    m_pFile->m_pImpl->Trim();
    return rc;
}

int32_t CNBIndexCursor::Next() {
    return Move(true);
}

int32_t CNBIndexCursor::Prev() {
    return Move(false);
}

int32_t CNBIndexCursor::Move(bool bForward) {
    if (!Usable())
        return kErrParam;
    if (!m_bPositioned)
        return kIndexEnd;
    uint8_t key[kIndexMaxKeyBytes];
    std::memcpy(key, m_key, sizeof key);
    int32_t nRecNo = m_nRecNo;
    int32_t rc = m_nStamp == m_pFile->m_tags[m_nTag].m_nStamp
                     ? Step(bForward)
                     : Descend(key, nRecNo, bForward, !bForward);
    if (rc != kOk) {
        // stay on the old entry; the path is no longer trusted
        std::memcpy(m_key, key, sizeof key);
        m_nRecNo = nRecNo;
        m_bPositioned = rc == kIndexEnd;
        m_nStamp = m_pFile->m_tags[m_nTag].m_nStamp - 1;
    }
    m_pFile->m_pImpl->Trim();
    return rc;
}

}  // namespace nbcb
