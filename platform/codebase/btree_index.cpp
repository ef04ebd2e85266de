// The index file: create, open, flush and close, and the tree changes
// behind Insert, Remove and Rebuild.

#include "platform/codebase/btree_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_set>

#include "platform/codebase/btree_impl.h"
#include "platform/codebase/btree_page.h"
#include "platform/codebase/file_system.h"

namespace nbcb {

namespace {

// Folds the letters a to z only and ignores the locale; other bytes, such as those of UTF-8
// sequences, must match exactly.
unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Turns a double into eight bytes whose memcmp order is the numeric order, so number keys and text
// keys can share the same byte-wise tree code.
void NBIndexKeyFromDouble(double value, uint8_t key[8]) {
    uint64_t bits;
    if (value == 0.0) {
        value = 0.0;  // -0.0 sorts with 0.0
    }
    std::memcpy(&bits, &value, 8);
    // Every NaN gets the same bits, so all of them form one key. It sorts after positive infinity.
    if (value != value) {
        bits = 0x7FF8000000000000ull;
    }
    // Non-negative values get the top bit set and so sort above negative ones. Negative values are
    // inverted as a whole, because a larger magnitude must sort lower: 1.0 (3FF0...) becomes
    // BFF0..., -1.0 (BFF0...) becomes 400F....
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    for (int i = 0; i < 8; ++i) {
        // Highest byte first, whatever the machine's byte order, since memcmp decides at the first
        // differing byte.
        key[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }
}

// Undoes NBIndexKeyFromDouble. The sign of -0.0 and the original bits of a NaN do not come back,
// as they were dropped on the way in.
double NBIndexDoubleFromKey(const uint8_t key[8]) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits = bits << 8 | key[i];
    }
    // A set top bit marks a value that was not negative, so only that bit is cleared; otherwise
    // all bits are inverted back.
    bits = (bits & 0x8000000000000000ull) ? bits & ~0x8000000000000000ull : ~bits;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// Appends an entry in the layout of a leaf entry, the key followed by the record number, so that
// Build can copy it into a page as it is. Entries may come in any order, as Rebuild sorts them.
void CNBIndexRun::Add(const uint8_t* key, int32_t nRecNo) {
    size_t at = m_bytes.size();
    m_bytes.resize(at + m_nKeyLen + 4);
    // The address is taken after resize, which may have moved the buffer.
    std::memcpy(m_bytes.data() + at, key, m_nKeyLen);
    Put32(m_bytes.data() + at + m_nKeyLen, static_cast<uint32_t>(nRecNo));
}

// Places one (key, record) pair, splitting full pages from the leaf upward. The same key under
// another record number is accepted; the tag's m_bUnique is not looked at here.
int32_t CNBIndexFile::Impl::Insert(int nTag, const uint8_t* key, uint32_t nRecNo) {
    const CShape s = Shape(nTag);
    CTag& tag = m_owner.m_tags[nTag];
    if (tag.m_nRoot == 0) {
        uint32_t nPage;
        uint8_t* data = nullptr;
        int32_t rc = Allocate(nPage, data);
        if (rc != kOk) {
            return rc;
        }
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
    // The path keeps page pointers as well as numbers. They stay valid through the allocations
    // below because this call evicts no frames.
    int32_t rc = Descend(nTag, key, nRecNo, false, path, nDepth);
    if (rc != kOk) {
        return rc;
    }
    CPage leaf{path[nDepth - 1].m_data};
    size_t pos = path[nDepth - 1].m_nSlot;
    // The search stops at the first entry at or after the target, so an equal pair can only be at
    // pos. pos may also equal the count, which means an append.
    if (pos < leaf.Count() && s.Compare(leaf.Entry(s.LeafBytes(), pos), key, nRecNo) == 0) {
        return kErrParam;
    }
    // Pages for every split up the path, taken before anything changes.
    int nSplits = 0;
    // Counts the full pages from the leaf up to the first one with room. A full leaf under a root
    // with room gives 1; two full levels give 2, and then the root splits as well.
    for (int d = nDepth - 1; d >= 0; --d) {
        CPage page{path[d].m_data};
        if (page.Count() < (d == nDepth - 1 ? s.LeafCap() : s.BranchCap())) {
            break;
        }
        ++nSplits;
    }
    if (nSplits == nDepth && nDepth + 1 > kMaxLevels) {
        return kErrTooLarge;
    }
    uint32_t fresh[kMaxLevels + 1];
    uint8_t* freshData[kMaxLevels + 1];
    // A split root needs one page more, for the new root above the two halves: two full levels
    // take three pages.
    int nFresh = nSplits + (nSplits == nDepth ? 1 : 0);
    for (int i = 0; i < nFresh; ++i) {
        rc = Allocate(fresh[i], freshData[i]);
        if (rc != kOk) {
            // Gives back the pages already taken. The tree itself is still unchanged here, so the
            // caller sees a plain failure.
            while (i-- > 0) {
                Release(fresh[i]);
            }
            return rc;
        }
    }
    // Covers the pages that split and the one above them that takes the last separator. If the
    // root splits too, the d >= 0 test ends the loop.
    for (int d = nDepth - 1; d >= 0 && d >= nDepth - 1 - nSplits; --d) {
        MarkDirty(path[d].m_nPage);
    }

    // The entry to place at this level: a leaf entry, then (separator, child).
    uint8_t item[kIndexMaxKeyBytes + 8];
    std::memcpy(item, key, s.m_nKeyLen);
    Put32(item + s.m_nKeyLen, nRecNo);
    size_t nItemBytes = s.LeafBytes();
    int nUsed = 0;
    // Each round puts item into one level. A page with room ends the work; a split makes a new
    // item for the level above.
    for (int d = nDepth - 1; d >= 0; --d) {
        bool bLeaf = d == nDepth - 1;
        CPage page{path[d].m_data};
        size_t nBytes = bLeaf ? s.LeafBytes() : s.BranchBytes();
        size_t cap = bLeaf ? s.LeafCap() : s.BranchCap();
        // If the child at slot 2, which is entry 1's child, has split, its new right sibling
        // belongs at entry 2, so the slot serves as the insert position unchanged.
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
        // The n + 1 entries are put in order in a separate buffer, since the page they come from
        // is overwritten below.
        std::memcpy(all.data(), page.Entry(nBytes, 0), at * nBytes);
        std::memcpy(all.data() + at * nBytes, item, nItemBytes);
        std::memcpy(all.data() + (at + 1) * nBytes, page.Entry(nBytes, at), (n - at) * nBytes);
        // With n = 4, an insert in the middle gives m = 2: a leaf splits into 2 and 3 entries, a
        // branch into 2 and 2 with one moving up. An append gives m = 4, leaving a new leaf with
        // one entry.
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
            // The right leaf's first entry is copied, not moved: leaves hold all entries, and the
            // branch above only needs a boundary.
            std::memcpy(sep, all.data() + m * nBytes, s.LeafBytes());
        } else {
            // entry m moves up; its child becomes the right page's leftmost
            const uint8_t* up = all.data() + m * nBytes;
            page.SetCount(static_cast<uint16_t>(m));
            std::memcpy(page.Entry(nBytes, 0), all.data(), m * nBytes);
            right.SetLeftmost(Get32(up + s.m_nKeyLen + 4));
            // After an append this is 0, a branch with a leftmost child and no entries. The walks
            // accept such a page.
            right.SetCount(static_cast<uint16_t>(n - m));
            std::memcpy(right.Entry(nBytes, 0), up + nBytes, (n - m) * nBytes);
            std::memcpy(sep, up, s.LeafBytes());
        }
        std::memcpy(item, sep, s.LeafBytes());
        // Key, record number and child page together make a branch entry, as the next level
        // expects.
        Put32(item + s.LeafBytes(), nRight);
        nItemBytes = s.BranchBytes();
    }
    // The root split: a new root over the old one and its new sibling.
    CPage root{freshData[nUsed]};
    CPage old{path[0].m_data};
    root.Init(kKindBranch, static_cast<uint8_t>(old.Level() + 1), s.m_nTag);
    // The old root keeps its page number and becomes the left child; item already holds the
    // separator and the right one.
    root.SetLeftmost(path[0].m_nPage);
    std::memcpy(root.Entry(s.BranchBytes(), 0), item, s.BranchBytes());
    root.SetCount(1);
    tag.m_nRoot = fresh[nUsed];
    return kOk;
}

// Takes out one exact (key, record) pair; kIndexEnd means it was not there. Pages that run low are
// not merged or refilled, only emptied ones go. Separators above may outlive the entry they were
// copied from, as they only mark boundaries.
int32_t CNBIndexFile::Impl::Remove(int nTag, const uint8_t* key, uint32_t nRecNo) {
    const CShape s = Shape(nTag);
    CTag& tag = m_owner.m_tags[nTag];
    if (tag.m_nRoot == 0) {
        return kIndexEnd;
    }
    CStep path[kMaxLevels];
    int nDepth;
    int32_t rc = Descend(nTag, key, nRecNo, false, path, nDepth);
    if (rc != kOk) {
        return rc;
    }
    CPage leaf{path[nDepth - 1].m_data};
    size_t pos = path[nDepth - 1].m_nSlot;
    if (pos >= leaf.Count() || s.Compare(leaf.Entry(s.LeafBytes(), pos), key, nRecNo) != 0) {
        return kIndexEnd;
    }
    MarkDirty(path[nDepth - 1].m_nPage);
    uint8_t* at = leaf.Entry(s.LeafBytes(), pos);
    // Closes the gap over the removed entry; memmove because the two ranges overlap.
    std::memmove(at, at + s.LeafBytes(), (leaf.Count() - pos - 1) * s.LeafBytes());
    leaf.SetCount(static_cast<uint16_t>(leaf.Count() - 1));

    // An emptied page leaves its parent; a parent left without children goes too.
    for (int d = nDepth - 1;;) {
        CPage page{path[d].m_data};
        // A leaf is empty at count 0. A branch at count 0 can still have its leftmost child, so it
        // is empty only when that pointer is 0 too.
        bool bEmpty = page.Count() == 0 && (d == nDepth - 1 || page.Leftmost() == 0);
        if (!bEmpty) {
            break;
        }
        Release(path[d].m_nPage);
        if (d == 0) {
            // The last page of the tree is gone; root 0 stands for an empty tree, and the next
            // Insert starts a new leaf.
            tag.m_nRoot = 0;
            return kOk;
        }
        --d;
        CPage parent{path[d].m_data};
        MarkDirty(path[d].m_nPage);
        size_t slot = path[d].m_nSlot;
        size_t nBytes = s.BranchBytes();
        size_t nCount = parent.Count();
        // The child at slot i hangs on entry i - 1, so losing slot 2 drops entry 1. For slot 0 the
        // value wraps around, but it is replaced below before use.
        size_t drop = slot - 1;
        if (slot == 0) {
            if (nCount == 0) {
                // The only child is gone. With the pointer at 0 the next round finds this branch
                // empty and releases it as well.
                parent.SetLeftmost(0);
                continue;
            }
            // The leftmost child has no entry of its own, so entry 0's child takes its place and
            // entry 0 is dropped.
            parent.SetLeftmost(Get32(parent.Entry(nBytes, 0) + s.m_nKeyLen + 4));
            drop = 0;
        }
        uint8_t* e = parent.Entry(nBytes, drop);
        std::memmove(e, e + nBytes, (nCount - drop - 1) * nBytes);
        parent.SetCount(static_cast<uint16_t>(nCount - 1));
    }
    // A root branch with one child hands the root down.
    for (;;) {
        uint8_t* data = nullptr;
        rc = Get(tag.m_nRoot, data);
        if (rc != kOk) {
            return rc;
        }
        CPage root{data};
        if (root.Kind() != kKindBranch || root.Count() != 0) {
            break;
        }
        // Has to be read before Release, which stores the free-list link in the same field.
        uint32_t nChild = root.Leftmost();
        Release(tag.m_nRoot);
        tag.m_nRoot = nChild;
        if (nChild == 0) {
            break;
        }
    }
    return kOk;
}

// Every page of the tag's tree, each once; kErrData for a damaged tree.
int32_t CNBIndexFile::Impl::Collect(int nTag, std::vector<uint32_t>& pages) {
    const CShape s = Shape(nTag);
    uint32_t nRoot = m_owner.m_tags[nTag].m_nRoot;
    if (nRoot == 0) {
        return kOk;
    }
    int nLevel;
    int32_t rc = RootLevel(nRoot, nLevel);
    if (rc != kOk) {
        return rc;
    }
    std::unordered_set<uint32_t> seen;
    // The pages still to visit, each with the level it should have. GetTree holds the page to that
    // level, so pointers that skip a level are found.
    std::vector<std::pair<uint32_t, int>> todo = {{nRoot, nLevel}};
    while (!todo.empty()) {
        auto [nPage, nLev] = todo.back();
        todo.pop_back();
        // In a sound tree each page has one parent; a second visit means a loop or a shared page.
        if (!seen.insert(nPage).second) {
            return kErrData;
        }
        pages.push_back(nPage);
        // leaves are read too: the tag byte keeps a stray pointer off other tags' pages
        CPage page;
        rc = GetTree(nPage, s, nLev, page);
        if (rc != kOk) {
            return rc;
        }
        if (nLev == 0) {
            continue;
        }
        // A leftmost pointer of 0 counts as damage: the next round passes it to GetTree, where Get
        // refuses page 0.
        todo.push_back({page.Leftmost(), nLev - 1});
        for (size_t i = 0; i < page.Count(); ++i) {
            todo.push_back({Get32(page.Entry(s.BranchBytes(), i) + s.m_nKeyLen + 4), nLev - 1});
        }
        // More pages waiting than the file has can't be right; this also bounds the memory that a
        // damaged tree can take.
        if (todo.size() > m_nPageCount) {
            return kErrData;
        }
        Trim();  // only page numbers are held here
    }
    return kOk;
}

// Packs sorted entries into leaves, then branch levels over them.
int32_t CNBIndexFile::Impl::Build(int nTag, const uint8_t* entries,
                                  const std::vector<uint32_t>& order) {
    // Expects order to list the entries sorted and without repeats, as Rebuild prepares them. The
    // root is set only at the very end, so an early return leaves the tag with an empty tree.
    const CShape s = Shape(nTag);
    CTag& tag = m_owner.m_tags[nTag];
    tag.m_nRoot = 0;
    if (order.empty()) {
        return kOk;
    }
    // Leaves 90 % full leave room for later inserts without a split each.
    size_t nLeafFill = std::max<size_t>(1, s.LeafCap() - s.LeafCap() / 10);
    size_t nBranchFill = std::max<size_t>(2, s.BranchCap() - s.BranchCap() / 10);
    // A finished page and the lowest entry below it, which becomes its separator in the level
    // above.
    struct CChild {
        uint32_t m_nPage;
        uint8_t m_first[kIndexMaxKeyBytes + 4];
    };
    std::vector<CChild> level;
    for (size_t i = 0; i < order.size();) {
        uint32_t nPage;
        uint8_t* data = nullptr;
        int32_t rc = Allocate(nPage, data);
        if (rc != kOk) {
            return rc;
        }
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
        // Copied before Trim below, which may write the page out and drop it.
        std::memcpy(child.m_first, page.Entry(s.LeafBytes(), 0), s.LeafBytes());
        level.push_back(child);
        i += n;
        Trim();
    }
    // One level per round, until a single page is left. A tree that fits into one leaf skips the
    // loop, and that leaf is the root.
    for (uint8_t nLevel = 1; level.size() > 1; ++nLevel) {
        if (nLevel >= kMaxLevels) {
            return kErrTooLarge;
        }
        std::vector<CChild> upper;
        for (size_t i = 0; i < level.size();) {
            uint32_t nPage;
            uint8_t* data = nullptr;
            int32_t rc = Allocate(nPage, data);
            if (rc != kOk) {
                return rc;
            }
            CPage page{data};
            page.Init(kKindBranch, nLevel, s.m_nTag);
            // One more child than entries, since the first hangs on the leftmost pointer. With a
            // fill of 90, 92 children make one branch of 91 and one that has only a leftmost
            // child.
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
            // The first child's lowest entry is not stored in this page; it goes up as the
            // boundary of the whole branch.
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

CNBIndexFile::CNBIndexFile() : m_pImpl(std::make_unique<Impl>(*this)) {}

// A failed write can't be reported from here; a caller who needs the result calls Close first.
CNBIndexFile::~CNBIndexFile() {
    if (!m_bClosed) {
        Close();
    }
}

namespace {

// Used both for new tags and for those read from a header. Names may not contain a zero byte
// because LoadHeader reads them back as C strings.
int32_t CheckTags(const std::vector<CNBIndexTagInfo>& tags) {
    if (tags.size() > static_cast<size_t>(kIndexMaxTags)) {
        return kErrLayout;
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        const CNBIndexTagInfo& t = tags[i];
        if (t.m_strName.empty() || t.m_strName.size() > kIndexMaxNameBytes ||
            t.m_strField.empty() || t.m_strField.size() > kIndexMaxNameBytes ||
            t.m_strName.find('\0') != std::string::npos ||
            t.m_strField.find('\0') != std::string::npos) {
            return kErrLayout;
        }
        // Number keys have the one fixed length; text keys may have any length from 1 to the
        // maximum.
        if (t.m_cKeyType == 'N'
                ? t.m_nKeyLen != kIndexDoubleKeyBytes
                : (t.m_cKeyType != 'C' || t.m_nKeyLen == 0 || t.m_nKeyLen > kIndexMaxKeyBytes)) {
            return kErrLayout;
        }
        for (size_t j = 0; j < i; ++j) {
            // Two names that differ only in ASCII case would be one name to FindTag, so they count
            // as duplicates.
            if (NamesEqual(tags[j].m_strName, t.m_strName)) {
                return kErrLayout;
            }
        }
    }
    return kOk;
}

}  // namespace

// Builds the index in memory first, so bad tags are refused before the file is opened. out stays
// null unless the header, the sync and the directory sync all succeed.
int32_t CNBIndexFile::Create(CNBFileSystem& fs, const std::string& strPath, uint64_t nDataFileId,
                             const std::vector<CNBIndexTagInfo>& tags, bool bFailIfExists,
                             std::unique_ptr<CNBIndexFile>& out) {
    out.reset();
    std::unique_ptr<CNBIndexFile> idx;
    int32_t rc = CreateInMemory(nDataFileId, tags, idx);
    if (rc != kOk) {
        return rc;
    }
    rc = fs.Open(strPath, bFailIfExists ? NBOpenMode::kCreateNew : NBOpenMode::kCreateTruncate,
                 idx->m_pFile);
    if (rc != kOk) {
        // Marked closed so that the destructor does not run Close, and with it Flush, on an index
        // that was never handed out.
        idx->m_bClosed = true;
        return rc;
    }
    // CreateInMemory left the header marked dirty, so this writes page 0 even though there are no
    // tree pages yet.
    rc = idx->Flush(true);
    if (rc == kOk) {
        rc = fs.SyncDirectory(DirectoryOf(strPath));
    }
    if (rc != kOk) {
        idx->m_bClosed = true;
        return rc;
    }
    out = std::move(idx);
    return kOk;
}

// An index without a file: Flush then has nothing to write and returns kOk, and Trim leaves the
// pages in the cache, their only place.
int32_t CNBIndexFile::CreateInMemory(uint64_t nDataFileId, const std::vector<CNBIndexTagInfo>& tags,
                                     std::unique_ptr<CNBIndexFile>& out) {
    out.reset();
    int32_t rc = CheckTags(tags);
    if (rc != kOk) {
        return rc;
    }
    std::unique_ptr<CNBIndexFile> idx(new CNBIndexFile());
    for (const CNBIndexTagInfo& info : tags) {
        idx->m_tags.push_back(CTag{info});
    }
    idx->m_nDataFileId = nDataFileId;
    idx->m_bHeaderDirty = true;
    out = std::move(idx);
    return kOk;
}

int32_t CNBIndexFile::Open(CNBFileSystem& fs, const std::string& strPath, bool bReadOnly,
                           uint64_t nDataFileId, std::unique_ptr<CNBIndexFile>& out) {
    out.reset();
    std::unique_ptr<CNBIndexFile> idx(new CNBIndexFile());
    // While this is set the destructor writes nothing, so a file that fails the checks is left as
    // it was found.
    idx->m_bClosed = true;  // until the header checks out
    int32_t rc =
        fs.Open(strPath, bReadOnly ? NBOpenMode::kRead : NBOpenMode::kReadWrite, idx->m_pFile);
    if (rc != kOk) {
        return rc;
    }
    idx->m_bReadOnly = bReadOnly;
    rc = idx->LoadHeader(nDataFileId);
    if (rc != kOk) {
        return rc;
    }
    idx->m_bClosed = false;
    out = std::move(idx);
    return kOk;
}

int32_t CNBIndexFile::Reload() {
    if (m_bClosed || !m_pFile) {
        return kErrParam;
    }
    // Changes not yet flushed are thrown away along with the cached pages, and the file's state
    // takes their place.
    m_pImpl->Drop();
    m_bHeaderDirty = false;
    return LoadHeader(m_nDataFileId);
}

// Reads and checks page 0. kErrIndexStale means another format or another data file; kErrData
// means that the header looks right but its contents do not hold together. The members are
// replaced only after all checks, so a failure keeps the old tags.
int32_t CNBIndexFile::LoadHeader(uint64_t nDataFileId) {
    CNBIndexFile* idx = this;
    uint8_t h[kIndexPageSize];
    int64_t got = idx->m_pFile->ReadAt(0, h, sizeof h);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    if (got < 16 || std::memcmp(h, kMagic, 4) != 0 || Get32(h + 4) != kIndexPageSize ||
        Get16(h + 8) != kVersion) {
        return kErrIndexStale;
    }
    if (got < static_cast<int64_t>(kIndexPageSize)) {
        return kErrData;
    }
    uint64_t nId = Get64(h + 16);
    // An id of 0 is refused even if the caller passes 0 as well.
    if (nId == 0 || nId != nDataFileId) {
        return kErrIndexStale;
    }
    uint16_t nTags = Get16(h + 10);
    uint32_t nPages = Get32(h + 12);
    uint32_t nFree = Get32(h + 24);
    int64_t nSize = idx->m_pFile->Size();
    if (nSize < 0) {
        return static_cast<int32_t>(nSize);
    }
    // Page 0 is the header, so there is at least one page. A free head of 0 means that no page is
    // free. The file may be longer than its pages need, but not shorter.
    if (nTags > kIndexMaxTags || nPages == 0 || nFree >= nPages ||
        static_cast<uint64_t>(nSize) < static_cast<uint64_t>(nPages) * kIndexPageSize) {
        return kErrData;
    }
    std::vector<CNBIndexTagInfo> infos;
    std::vector<CTag> tags;
    for (uint16_t i = 0; i < nTags; ++i) {
        const uint8_t* t = h + kTagTableAt + i * kTagSlotBytes;
        // These zero bytes end the two names at the latest, so the string reads below stay inside
        // the tag's slot.
        if (t[32] != 0 || t[65] != 0) {
            return kErrData;
        }
        CTag tag;
        tag.m_info.m_strName = reinterpret_cast<const char*>(t);
        tag.m_info.m_strField = reinterpret_cast<const char*>(t + 33);
        tag.m_info.m_cKeyType = static_cast<char>(t[66]);
        tag.m_info.m_bUnique = (t[67] & 1) != 0;
        tag.m_info.m_bDescending = (t[67] & 2) != 0;
        tag.m_info.m_nKeyLen = Get16(t + 68);
        tag.m_nRoot = Get32(t + 72);
        tag.m_nCount = Get32(t + 76);
        // Root 0 is an empty tree and must go with a count of 0.
        if (tag.m_nRoot >= nPages || (tag.m_nRoot == 0 && tag.m_nCount != 0)) {
            return kErrData;
        }
        infos.push_back(tag.m_info);
        tags.push_back(tag);
    }
    if (CheckTags(infos) != kOk) {
        return kErrData;
    }
    // Stamps move on, so that cursors of the old tree notice the change.
    for (size_t i = 0; i < tags.size() && i < idx->m_tags.size(); ++i) {
        tags[i].m_nStamp = idx->m_tags[i].m_nStamp + 1;
    }
    // From here on nothing can fail, so tags, page count and free list change together.
    idx->m_tags = std::move(tags);
    idx->m_nDataFileId = nId;
    idx->m_pImpl->m_nPageCount = nPages;
    idx->m_pImpl->m_nFreeHead = nFree;
    return kOk;
}

// Writes the changed tree pages, then the header, then syncs if asked. An index in memory or
// opened read-only has nothing to write and returns kOk. After a failed write the unwritten parts
// stay marked dirty, so a later call tries them again.
int32_t CNBIndexFile::Flush(bool bSync) {
    if (m_bClosed) {
        return kErrParam;
    }
    if (!m_pFile || m_bReadOnly) {
        return kOk;
    }
    Impl& impl = *m_pImpl;
    int32_t rc = impl.WriteDirty();
    if (rc != kOk) {
        return rc;
    }
    if (m_bHeaderDirty) {
        // Cleared to zero, so short names end in a zero byte and the two bytes that LoadHeader
        // tests are 0.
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
        if (rc != kOk) {
            return rc;
        }
        m_bHeaderDirty = false;
    }
    if (bSync) {
        rc = m_pFile->Sync();
        if (rc != kOk) {
            return rc;
        }
    }
    return kOk;
}

int32_t CNBIndexFile::Close() {
    if (m_bClosed) {
        return kErrParam;
    }
    // Flush refuses a closed index, so the flag is set after it. Even if it fails, the index
    // closes and the unwritten pages are dropped; only rc tells the caller.
    int32_t rc = Flush(true);
    m_bClosed = true;
    m_pImpl->Drop();
    m_pFile.reset();
    return rc;
}

int CNBIndexFile::FindTag(std::string_view name) const {
    for (size_t i = 0; i < m_tags.size(); ++i) {
        if (NamesEqual(m_tags[i].m_info.m_strName, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns the counter kept by Insert, Remove and Rebuild, without a walk over the tree. A bad tag
// number gives 0, the same as an empty tag.
int32_t CNBIndexFile::EntryCount(int nTag) const {
    if (nTag < 0 || nTag >= TagCount()) {
        return 0;
    }
    return static_cast<int32_t>(m_tags[nTag].m_nCount);
}

// Changes memory only; the file carries the new id after the next successful Flush.
void CNBIndexFile::SetDataFileId(uint64_t nId) {
    m_nDataFileId = nId;
    m_bHeaderDirty = true;
}

void CNBIndexFile::SetCacheBudget(size_t nPages) {
    // Requests below the minimum are raised: 4 pages become 16.
    const size_t bytes = std::max(nPages, kMinFrames) * kIndexPageSize;
    // An index on a shared pool goes back to one of its own. MoveTo comes first; moving the
    // unique_ptr afterwards leaves the pool at the same address, so m_pPool stays valid.
    if (!m_pImpl->m_ownPool) {
        auto own = std::make_unique<CNBCachePool>(bytes);
        m_pImpl->MoveTo(*own);
        m_pImpl->m_ownPool = std::move(own);
    }
    m_pImpl->m_ownPool->SetBudget(bytes);
    m_pImpl->Trim();
}

// The index keeps only a pointer to the pool and takes its pages out of it on closing, so the pool
// has to outlive the index.
void CNBIndexFile::SetCachePool(CNBCachePool& pool) {
    if (IsInMemory()) {
        return;  // its pages have nowhere to go
    }
    m_pImpl->MoveTo(pool);
    // Only after MoveTo, which still removes each page's entry from the old pool.
    m_pImpl->m_ownPool.reset();
    m_pImpl->Trim();
}

// Record numbers start at 1, which leaves 0 free as a search start in front of a key's entries, as
// FindOther uses it.
int32_t CNBIndexFile::Insert(int nTag, const uint8_t* key, int32_t nRecNo) {
    if (m_bClosed || nTag < 0 || nTag >= TagCount() || !key || nRecNo <= 0) {
        return kErrParam;
    }
    if (m_bReadOnly) {
        return kErrReadOnly;
    }
    int32_t rc = m_pImpl->Insert(nTag, key, static_cast<uint32_t>(nRecNo));
    if (rc == kOk) {
        ++m_tags[nTag].m_nCount;
        // Cursors on this tag see the new stamp and search again instead of following a path that
        // a split may have changed.
        ++m_tags[nTag].m_nStamp;
        m_bHeaderDirty = true;
    }
    m_pImpl->Trim();
    return rc;
}

int32_t CNBIndexFile::Remove(int nTag, const uint8_t* key, int32_t nRecNo) {
    if (m_bClosed || nTag < 0 || nTag >= TagCount() || !key || nRecNo <= 0) {
        return kErrParam;
    }
    if (m_bReadOnly) {
        return kErrReadOnly;
    }
    // A pair that is not in the tree gives kIndexEnd, and count and stamp stay as they are.
    int32_t rc = m_pImpl->Remove(nTag, key, static_cast<uint32_t>(nRecNo));
    if (rc == kOk) {
        CTag& tag = m_tags[nTag];
        if (tag.m_nCount > 0) {
            --tag.m_nCount;
        }
        ++tag.m_nStamp;
        m_bHeaderDirty = true;
    }
    m_pImpl->Trim();
    return rc;
}

// Looks for another record under the same key. pfnCounts may turn candidates down; without it the
// first one counts. Finding nothing is no error: the result is kOk with nFoundRecNo at 0.
int32_t CNBIndexFile::FindOther(int nTag, const uint8_t* key, int32_t nExceptRecNo,
                                int32_t& nFoundRecNo, bool (*pfnCounts)(void*, int32_t),
                                void* pCtx) {
    nFoundRecNo = 0;
    if (m_bClosed || nTag < 0 || nTag >= TagCount() || !key) {
        return kErrParam;
    }
    CNBIndexCursor cur(this, nTag);
    // pfnCounts reads records, and the pool may ask for room meanwhile
    ++m_pImpl->m_nBusy;
    int32_t rc = cur.Seek(key, 0);
    // Equal keys lie next to each other, so the first different key ends the search.
    while (rc == kOk && cur.KeyEquals(key)) {
        if (cur.RecNo() != nExceptRecNo && (!pfnCounts || pfnCounts(pCtx, cur.RecNo()))) {
            nFoundRecNo = cur.RecNo();
            break;
        }
        rc = cur.Next();
    }
    --m_pImpl->m_nBusy;
    m_pImpl->Trim();
    // Running off the end of the tree only means that no other record was found.
    return rc == kIndexEnd ? kOk : rc;
}

// Replaces the tag's whole tree with the entries of run. Sorting and the check for repeats come
// before the old tree is touched, so bad input leaves it in place.
int32_t CNBIndexFile::Rebuild(int nTag, CNBIndexRun& run) {
    if (m_bClosed || nTag < 0 || nTag >= TagCount()) {
        return kErrParam;
    }
    if (m_bReadOnly) {
        return kErrReadOnly;
    }
    const CShape s = m_pImpl->Shape(nTag);
    if (run.KeyLen() != s.m_nKeyLen) {
        return kErrParam;
    }
    if (run.Size() > INT32_MAX) {
        return kErrTooLarge;
    }
    std::vector<uint32_t> order(run.Size());
    std::iota(order.begin(), order.end(), 0u);
    const uint8_t* base = run.m_bytes.data();
    const size_t nBytes = s.LeafBytes();
    // Sorts positions rather than the entries themselves, whose length is known only at run time.
    // Compare takes the right side as key and record number, both read from the same entry.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const uint8_t* eb = base + b * nBytes;
        return s.Compare(base + a * nBytes, eb, Get32(eb + s.m_nKeyLen)) < 0;
    });
    // After sorting, equal pairs are neighbours, so one pass over adjacent entries finds any
    // repeat.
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
            if (rc != kOk) {
                return rc;
            }
            m_pImpl->Trim();
        }
    }
    CTag& tag = m_tags[nTag];
    // Moved on before Build, so cursors drop their old paths even if the build fails.
    ++tag.m_nStamp;
    m_bHeaderDirty = true;
    int32_t rc = m_pImpl->Build(nTag, base, order);
    // A failed build leaves an empty tag: count 0 here and root 0 below, the pair that LoadHeader
    // accepts.
    tag.m_nCount = rc == kOk ? static_cast<uint32_t>(order.size()) : 0;
    if (rc != kOk) {
        tag.m_nRoot = 0;
    }
    m_pImpl->Trim();
    return rc;
}

}  // namespace nbcb
