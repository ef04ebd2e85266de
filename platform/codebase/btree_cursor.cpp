// The cursor over one tag: a root-to-leaf path that Next and Prev step
// along, walked again from the root when the tree changed meanwhile.

#include "platform/codebase/btree_index.h"

#include <algorithm>
#include <cstring>

#include "platform/codebase/btree_impl.h"
#include "platform/codebase/btree_page.h"

namespace nbcb {

// Nothing is checked here: a null pFile or a tag number out of range shows up later, when Usable
// makes First, Last, Seek, Next and Prev return kErrParam.
void CNBIndexCursor::Bind(CNBIndexFile* pFile, int nTag) {
    m_pFile = pFile;
    m_nTag = nTag;
    m_bPositioned = false;
    m_nDepth = 0;
}

// Compares the copy that LoadCurrent made, so no page is read. key must hold the tag's full key
// length; the record number plays no part.
bool CNBIndexCursor::KeyEquals(const uint8_t* key) const {
    return m_bPositioned && std::memcmp(m_key, key, m_pFile->m_tags[m_nTag].m_info.m_nKeyLen) == 0;
}

bool CNBIndexCursor::Usable() const {
    return m_pFile && !m_pFile->m_bClosed && m_nTag >= 0 && m_nTag < m_pFile->TagCount();
}

// 0 can stand for "no leaf" because Impl::Get refuses page 0, where the header lives. A stamp that
// differs from the tag's means the tree has changed since LoadCurrent, so the path may name pages
// that were split or freed.
uint32_t CNBIndexCursor::LeafPage() const {
    if (!m_bPositioned || !Usable() || m_nStamp != m_pFile->m_tags[m_nTag].m_nStamp ||
        m_nDepth == 0) {
        return 0;
    }
    return m_path[m_nDepth - 1].m_nPage;
}

int32_t CNBIndexCursor::LeafRecNos(std::vector<uint32_t>& out) {
    out.clear();
    const uint32_t nLeaf = LeafPage();
    if (nLeaf == 0) {
        return kErrParam;
    }
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    const CShape s = impl.Shape(m_nTag);
    uint8_t* data = nullptr;
    int32_t rc = impl.Get(nLeaf, data);
    if (rc == kOk) {
        const CPage page{data};
        out.reserve(page.Count());
        for (uint16_t i = 0; i < page.Count(); ++i) {
            out.push_back(Get32(page.Entry(s.LeafBytes(), i) + s.m_nKeyLen));
        }
    }
    // The record numbers are copied out by now; Trim may evict the page that data points into.
    impl.Trim();
    return rc;
}

// Loads the path's leaf entry into m_key / m_nRecNo; the path is fresh.
int32_t CNBIndexCursor::LoadCurrent() {
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    const CShape s = impl.Shape(m_nTag);
    uint8_t* data = nullptr;
    int32_t rc = impl.Get(m_path[m_nDepth - 1].m_nPage, data);
    if (rc != kOk) {
        return rc;
    }
    const uint8_t* e = CPage{data}.Entry(s.LeafBytes(), m_path[m_nDepth - 1].m_nIndex);
    // Key and record number are copied because the page may leave the cache once the public call
    // ends.
    std::memcpy(m_key, e, s.m_nKeyLen);
    m_nRecNo = static_cast<int32_t>(Get32(e + s.m_nKeyLen));
    m_bPositioned = true;
    // Ties the path to the tree as it is now. Move steps along the path only while this stamp
    // still equals the tag's.
    m_nStamp = m_pFile->m_tags[m_nTag].m_nStamp;
    return kOk;
}

// Fills the path to the first (bLast: last) leaf below the path's deepest
// level. The deepest level is a branch slot already chosen.
static int32_t FollowEdge(CNBIndexFile::Impl& impl, const CShape& s, bool bLast, uint32_t nPage,
                          int nLevel, uint32_t* pages, uint16_t* slots, int& nDepth) {
    // GetTree checks each page against nLevel, which drops by one per round, so the walk ends at
    // level 0 even if a damaged pointer leads back up the tree.
    for (;;) {
        CPage page;
        int32_t rc = impl.GetTree(nPage, s, nLevel, page);
        if (rc != kOk) {
            return rc;
        }
        uint16_t n = page.Count();
        pages[nDepth] = nPage;
        if (nLevel == 0) {
            // an empty leaf (only in a damaged tree) is skipped by the caller
            slots[nDepth] = bLast ? static_cast<uint16_t>(n == 0 ? 0 : n - 1) : 0;
            ++nDepth;
            return n == 0 ? kIndexEnd : kOk;
        }
        // A branch with n entries has n + 1 children: slot 0 is the leftmost pointer, slot i the
        // child of entry i - 1. With n = 3 the last child is slot 3, read from entry 2.
        slots[nDepth] = bLast ? n : 0;
        ++nDepth;
        uint16_t slot = bLast ? n : 0;
        nPage = slot == 0 ? page.Leftmost()
                          : Get32(page.Entry(s.BranchBytes(), slot - 1) + s.m_nKeyLen + 4);
        --nLevel;
    }
}

int32_t CNBIndexCursor::Edge(bool bLast) {
    // Only LoadCurrent sets this again, so an empty tree or a failed read leaves the cursor
    // without a position.
    m_bPositioned = false;
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    const CShape s = impl.Shape(m_nTag);
    uint32_t nRoot = m_pFile->m_tags[m_nTag].m_nRoot;
    if (nRoot == 0) {
        return kIndexEnd;
    }
    int nLevel;
    int32_t rc = impl.RootLevel(nRoot, nLevel);
    if (rc != kOk) {
        return rc;
    }
    uint32_t pages[kMaxLevels];
    uint16_t slots[kMaxLevels];
    m_nDepth = 0;
    rc = FollowEdge(impl, s, bLast, nRoot, nLevel, pages, slots, m_nDepth);
    // Copied whatever rc says, since Step below starts from this path when the edge leaf is empty.
    for (int d = 0; d < m_nDepth; ++d) {
        m_path[d] = {pages[d], slots[d]};
    }
    if (rc == kIndexEnd) {
        // the edge leaf is empty: move inward from it
        m_nStamp = m_pFile->m_tags[m_nTag].m_nStamp;
        return Step(!bLast);
    }
    if (rc != kOk) {
        return rc;
    }
    return LoadCurrent();
}

// Moves one entry along a fresh path. After kIndexEnd the path is spent.
int32_t CNBIndexCursor::Step(bool bForward) {
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    const CShape s = impl.Shape(m_nTag);
    // Each round tries the leaf first, then climbs to a branch with a neighbouring child and comes
    // down along that child's near edge.
    for (;;) {
        uint8_t* data = nullptr;
        CLevel& leaf = m_path[m_nDepth - 1];
        int32_t rc = impl.Get(leaf.m_nPage, data);
        if (rc != kOk) {
            return rc;
        }
        uint16_t nCount = CPage{data}.Count();
        if (bForward && leaf.m_nIndex + 1 < nCount) {
            ++leaf.m_nIndex;
            return LoadCurrent();
        }
        if (!bForward && leaf.m_nIndex > 0 && nCount > 0) {
            // The index may equal nCount after a search that ended past the leaf's last entry:
            // with 5 entries, index 5 becomes 4.
            leaf.m_nIndex = static_cast<uint16_t>(std::min<int>(leaf.m_nIndex, nCount) - 1);
            return LoadCurrent();
        }
        // up to the nearest branch with a child on that side
        int d = m_nDepth - 2;
        for (; d >= 0; --d) {
            rc = impl.Get(m_path[d].m_nPage, data);
            if (rc != kOk) {
                return rc;
            }
            uint16_t n = CPage{data}.Count();
            // Slot n is the last child. With n = 3, slot 2 can still go forward to slot 3, while
            // slot 3 has to climb further.
            if (bForward ? m_path[d].m_nIndex < n : m_path[d].m_nIndex > 0) {
                break;
            }
        }
        if (d < 0) {
            return kIndexEnd;
        }
        CPage branch{data};
        uint16_t slot = static_cast<uint16_t>(m_path[d].m_nIndex + (bForward ? 1 : -1));
        // The path changes before the way down is known to succeed; Move copes by marking the path
        // stale after any failure.
        m_path[d].m_nIndex = slot;
        uint32_t nChild = slot == 0
                              ? branch.Leftmost()
                              : Get32(branch.Entry(s.BranchBytes(), slot - 1) + s.m_nKeyLen + 4);
        uint32_t pages[kMaxLevels];
        uint16_t slots[kMaxLevels];
        int nDepth = d + 1;
        // Going forward enters the neighbour at its first leaf, going back at its last, hence
        // !bForward for bLast.
        rc = FollowEdge(impl, s, !bForward, nChild, branch.Level() - 1, pages, slots, nDepth);
        if (rc != kOk && rc != kIndexEnd) {
            return rc;
        }
        for (int i = d + 1; i < nDepth; ++i) {
            m_path[i] = {pages[i], slots[i]};
        }
        m_nDepth = nDepth;
        if (rc == kOk) {
            return LoadCurrent();
        }
        // an empty leaf (damaged tree): its index 0 makes the next round climb on
    }
}

// Finds the position of (key, nRecNo) from the root. bAfter asks for the first entry beyond the
// target instead of at or after it; bBefore takes the entry in front of that position. Move uses
// these to carry on from an entry that may have been removed meanwhile.
int32_t CNBIndexCursor::Descend(const uint8_t* key, int32_t nRecNo, bool bAfter, bool bBefore) {
    CNBIndexFile::Impl& impl = *m_pFile->m_pImpl;
    if (m_pFile->m_tags[m_nTag].m_nRoot == 0) {
        m_bPositioned = false;
        return kIndexEnd;
    }
    CNBIndexFile::Impl::CStep path[kMaxLevels];
    int nDepth;
    int32_t rc = impl.Descend(m_nTag, key, static_cast<uint32_t>(nRecNo), bAfter, path, nDepth);
    if (rc != kOk) {
        return rc;
    }
    for (int d = 0; d < nDepth; ++d) {
        m_path[d] = {path[d].m_nPage, static_cast<uint16_t>(path[d].m_nSlot)};
    }
    m_nDepth = nDepth;
    uint16_t nCount = CPage{path[nDepth - 1].m_data}.Count();
    if (bBefore) {
        return Step(false);  // the entry before the target's position
    }
    if (m_path[nDepth - 1].m_nIndex < nCount) {
        return LoadCurrent();
    }
    // past this leaf's end: the answer opens the next leaf
    if (nCount > 0) {
        m_path[nDepth - 1].m_nIndex = static_cast<uint16_t>(nCount - 1);
    }
    return Step(true);
}

int32_t CNBIndexCursor::First() {
    if (!Usable()) {
        return kErrParam;
    }
    int32_t rc = Edge(false);
    if (rc != kOk) {
        m_bPositioned = false;
    }
    m_pFile->m_pImpl->Trim();
    return rc;
}

int32_t CNBIndexCursor::Last() {
    if (!Usable()) {
        return kErrParam;
    }
    int32_t rc = Edge(true);
    if (rc != kOk) {
        m_bPositioned = false;
    }
    m_pFile->m_pImpl->Trim();
    return rc;
}

// Lands on the first entry at or after (key, nRecNo), so kOk does not mean that the key exists;
// KeyEquals tells.
int32_t CNBIndexCursor::Seek(const uint8_t* key, int32_t nRecNo) {
    if (!Usable() || !key) {
        return kErrParam;
    }
    int32_t rc = Descend(key, nRecNo, false, false);
    if (rc != kOk) {
        m_bPositioned = false;
    }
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
    if (!Usable()) {
        return kErrParam;
    }
    if (!m_bPositioned) {
        return kIndexEnd;
    }
    uint8_t key[kIndexMaxKeyBytes];
    std::memcpy(key, m_key, sizeof key);
    int32_t nRecNo = m_nRecNo;
    // A matching stamp allows the cheap step along the path. Otherwise the saved key and record
    // number are searched again from the root.
    int32_t rc = m_nStamp == m_pFile->m_tags[m_nTag].m_nStamp
                     ? Step(bForward)
                     : Descend(key, nRecNo, bForward, !bForward);
    if (rc != kOk) {
        // stay on the old entry; the path is no longer trusted
        std::memcpy(m_key, key, sizeof key);
        m_nRecNo = nRecNo;
        // After kIndexEnd the cursor stays on its old entry: Next on the last of three entries
        // fails, and Prev then gives the second. After other errors the position is lost.
        m_bPositioned = rc == kIndexEnd;
        // One less than the tag's stamp can't match it, so the next move searches from the root
        // and LeafPage returns 0.
        m_nStamp = m_pFile->m_tags[m_nTag].m_nStamp - 1;
    }
    m_pFile->m_pImpl->Trim();
    return rc;
}

}  // namespace nbcb
