#pragma once
// CNBIndexFile::Impl, shared by the index file (btree_index.cpp) and its
// cursor (btree_cursor.cpp). Private to the engine.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/codebase/btree_index.h"
#include "platform/codebase/btree_page.h"
#include "platform/codebase/file_system.h"

namespace nbcb {

inline constexpr size_t kMinFrames = 16;
inline constexpr size_t kDefaultFrames = 512;  // 2 MiB

// The page cache and the tree algorithms. Frames are only evicted at the end
// of a public call (Trim here, or another cache of the pool making room while
// this file is idle), so a page pointer stays valid for the whole call.
struct CNBIndexFile::Impl final : CNBCachePool::CUser {
    struct CFrame {
        std::unique_ptr<uint8_t[]> m_data;
        bool m_bDirty = false;
        CNBCachePool::Handle m_entry;
    };

    explicit Impl(CNBIndexFile& owner) : m_owner(owner) {}
    ~Impl() { Drop(); }

    CNBIndexFile& m_owner;
    std::unordered_map<uint32_t, std::unique_ptr<CFrame>> m_frames;
    std::unique_ptr<CNBCachePool> m_ownPool =
        std::make_unique<CNBCachePool>(kDefaultFrames * kIndexPageSize);
    CNBCachePool* m_pPool = m_ownPool.get();
    int m_nBusy = 0;                // inside a call that runs the caller's code (FindOther)
    std::vector<uint32_t> m_dirty;  // pages made dirty since the last write-out, repeats allowed
    uint32_t m_nPageCount = 1;
    uint32_t m_nFreeHead = 0;

    void Drop() {
        for (auto& [nPage, frame] : m_frames) {
            m_pPool->Remove(frame->m_entry);
        }
        m_frames.clear();
        m_dirty.clear();
    }

    // A flush looks at these pages only, not at every cached one.
    void MarkDirty(uint32_t nPage) {
        CFrame& frame = *m_frames[nPage];
        if (!frame.m_bDirty) {
            frame.m_bDirty = true;
            m_dirty.push_back(nPage);
        }
    }

    CFrame& AddFrame(uint32_t nPage) {
        auto frame = std::make_unique<CFrame>();
        frame->m_data = std::make_unique<uint8_t[]>(kIndexPageSize);
        frame->m_entry = m_pPool->Add(this, nPage, kIndexPageSize);
        return *m_frames.emplace(nPage, std::move(frame)).first->second;
    }

    void MoveTo(CNBCachePool& pool) {
        if (&pool == m_pPool) {
            return;
        }
        for (auto& [nPage, frame] : m_frames) {
            m_pPool->Remove(frame->m_entry);
            frame->m_entry = pool.Add(this, nPage, kIndexPageSize);
        }
        m_pPool = &pool;
    }

    bool EvictFromPool(uint64_t key) override {
        auto it = m_frames.find(static_cast<uint32_t>(key));
        if (m_nBusy > 0 || !m_owner.m_pFile || it == m_frames.end()) {
            return false;
        }
        // a page that cannot be written stays dirty; Flush retries it and reports
        if (it->second->m_bDirty && WritePage(it->first, it->second->m_data.get()) != kOk) {
            return false;
        }
        Forget(it->first);
        return true;
    }

    // Every page write of the file passes here.
    int32_t WritePage(uint32_t nPage, const uint8_t* data) {
        return m_owner.m_pFile->WriteAt(static_cast<uint64_t>(nPage) * kIndexPageSize, data,
                                        kIndexPageSize);
    }

    int32_t Get(uint32_t nPage, uint8_t*& data) {
        if (nPage == 0 || nPage >= m_nPageCount) {
            return kErrData;
        }
        auto it = m_frames.find(nPage);
        if (it != m_frames.end()) {
            m_pPool->Touch(it->second->m_entry);
            data = it->second->m_data.get();
            return kOk;
        }
        if (!m_owner.m_pFile) {
            return kErrData;
        }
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
        if (rc == kOk) {
            MarkDirty(nPage);
        }
        return rc;
    }

    // A tree page checked against what the walk expects of it.
    int32_t GetTree(uint32_t nPage, const CShape& s, int nLevel, CPage& page) {
        uint8_t* data = nullptr;
        int32_t rc = Get(nPage, data);
        if (rc != kOk) {
            return rc;
        }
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
        if (it == m_frames.end()) {
            return;
        }
        m_pPool->Remove(it->second->m_entry);
        m_frames.erase(it);
    }

    int32_t Allocate(uint32_t& nPage, uint8_t*& data) {
        if (m_nFreeHead != 0) {
            uint32_t n = m_nFreeHead;
            int32_t rc = GetDirty(n, data);
            if (rc != kOk) {
                return rc;
            }
            if (data[0] != kKindFree) {
                return kErrData;
            }
            m_nFreeHead = Get32(data + 8);
            nPage = n;
        } else {
            if (m_nPageCount == UINT32_MAX) {
                return kErrTooLarge;
            }
            nPage = m_nPageCount++;
            CFrame& frame = AddFrame(nPage);
            data = frame.m_data.get();
            MarkDirty(nPage);
        }
        m_owner.m_bHeaderDirty = true;
        return kOk;
    }

    int32_t Release(uint32_t nPage) {
        uint8_t* data = nullptr;
        int32_t rc = GetDirty(nPage, data);
        if (rc != kOk) {
            return rc;
        }
        CPage page{data};
        page.Init(kKindFree, 0, 0);
        page.SetLeftmost(m_nFreeHead);
        m_nFreeHead = nPage;
        m_owner.m_bHeaderDirty = true;
        return kOk;
    }

    // Writes back and drops the least recently used pages over the budgets.
    void Trim() {
        if (m_owner.m_pFile) {
            m_pPool->MakeRoom(0);
        }
    }

    int32_t WriteDirty() {
        std::sort(m_dirty.begin(), m_dirty.end());
        m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
        for (size_t i = 0; i < m_dirty.size(); ++i) {
            auto it = m_frames.find(m_dirty[i]);
            if (it == m_frames.end() || !it->second->m_bDirty) {
                continue;  // written back by eviction meanwhile
            }
            int32_t rc = WritePage(m_dirty[i], it->second->m_data.get());
            if (rc != kOk) {
                m_dirty.erase(m_dirty.begin(), m_dirty.begin() + static_cast<std::ptrdiff_t>(i));
                return rc;
            }
            it->second->m_bDirty = false;
        }
        m_dirty.clear();
        return kOk;
    }

    CShape Shape(int nTag) const {
        const CTag& tag = m_owner.m_tags[nTag];
        return {tag.m_info.m_nKeyLen, tag.m_info.m_bDescending, static_cast<uint8_t>(nTag)};
    }

    int32_t RootLevel(uint32_t nRoot, int& nLevel) {
        uint8_t* data = nullptr;
        int32_t rc = Get(nRoot, data);
        if (rc != kOk) {
            return rc;
        }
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
        if (rc != kOk) {
            return rc;
        }
        nDepth = 0;
        for (;;) {
            CPage page;
            rc = GetTree(nPage, s, nLevel, page);
            if (rc != kOk) {
                return rc;
            }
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

}  // namespace nbcb
