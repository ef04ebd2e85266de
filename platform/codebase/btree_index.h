#pragma once
// The .NBI index file: one B+tree per tag in 4 KiB pages behind a small page
// cache. An entry is (key, record number); entries are unique as pairs and
// ordered by key, equal keys by record number ascending, so duplicate keys
// need no special pages. Keys are bytes compared with memcmp: an N key is the
// 8-byte order-preserving form of a double (NBIndexKeyFromDouble), a C key is
// the field's width bytes as stored.
//
//     std::unique_ptr<CNBIndexFile> idx;
//     std::vector<CNBIndexTagInfo> tags = {{"tRecordId", "idRecord", 'N', 8, true, false}};
//     int32_t rc = CNBIndexFile::Create(fs, "/db/DEFECTS.NBI", dataFileId, tags, false, idx);
//     uint8_t key[8];
//     NBIndexKeyFromDouble(42.0, key);
//     idx->Insert(0, key, 7);                 // record 7 has id 42
//     CNBIndexCursor cur(idx.get(), 0);
//     if (cur.Seek(key) == kOk && cur.KeyEquals(key)) { /* cur.RecNo() == 7 */ }
//     idx->Close();
//
// Open answers kErrIndexStale for a file that is not ours (magic, page size)
// or belongs to another data file (id): the caller rebuilds it (Create, then
// Rebuild per tag). A damaged page or header answers kErrData, never a crash:
// every page read is bounds-checked (page number, page type, level, tag,
// entry count). All storage I/O goes through the file-system interface and
// every page write through one place (WritePage), the seam for the log.
//
// The unique flag is stored, not enforced by Insert: only the caller knows
// which records count (deleted ones, the record being rewritten), so it asks
// FindOther first.
//
// Deletion frees pages that become empty but does not merge half-empty ones;
// a tree shrinks back to its packed form on Rebuild (pack).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codebase/engine_codes.h"

namespace nbcb {

class CNBFileSystem;
class CNBFile;
class CNBCachePool;

inline constexpr uint32_t kIndexPageSize = 4096;
inline constexpr int kIndexMaxTags = 32;
inline constexpr size_t kIndexMaxNameBytes = 32;  // tag and field names
inline constexpr uint16_t kIndexMaxKeyBytes = 255;
inline constexpr uint16_t kIndexDoubleKeyBytes = 8;

// Cursor outcome: no entry in that direction; the cursor is unpositioned.
inline constexpr int32_t kIndexEnd = 1;

// The order-preserving form of a double: memcmp order of the 8 bytes equals
// numeric order; -0.0 maps to the key of 0.0 and every NaN to one key above
// +infinity.
void NBIndexKeyFromDouble(double value, uint8_t key[8]);
double NBIndexDoubleFromKey(const uint8_t key[8]);

struct CNBIndexTagInfo {
    std::string m_strName;                      // 1..32 bytes, matched without case
    std::string m_strField;                     // the key field's name, 1..32 bytes
    char m_cKeyType = 'N';                      // 'N' (8-byte double key) or 'C' (width bytes)
    uint16_t m_nKeyLen = kIndexDoubleKeyBytes;  // 8 for N, 1..255 for C
    bool m_bUnique = false;
    bool m_bDescending = false;  // reverses key order; equal keys stay by record number
};

// Entries collected for a bulk build, in any order.
class CNBIndexRun {
public:
    explicit CNBIndexRun(uint16_t nKeyLen) : m_nKeyLen(nKeyLen) {}
    void Reserve(size_t nEntries) { m_bytes.reserve(nEntries * (m_nKeyLen + 4u)); }
    // key: m_nKeyLen bytes
    void Add(const uint8_t* key, int32_t nRecNo);
    size_t Size() const { return m_bytes.size() / (m_nKeyLen + 4u); }
    uint16_t KeyLen() const { return m_nKeyLen; }

private:
    friend class CNBIndexFile;
    uint16_t m_nKeyLen;
    std::vector<uint8_t> m_bytes;  // key, then record number (u32 LE)
};

class CNBIndexFile {
public:
    // Creates the file with empty tags. bFailIfExists: refuse an existing file
    // (kErrFileExists) instead of replacing it. Tag layout faults: kErrLayout.
    static int32_t Create(CNBFileSystem& fs, const std::string& strPath, uint64_t nDataFileId,
                          const std::vector<CNBIndexTagInfo>& tags, bool bFailIfExists,
                          std::unique_ptr<CNBIndexFile>& out);
    // An index without a file, for a stale index on a read-only context.
    static int32_t CreateInMemory(uint64_t nDataFileId, const std::vector<CNBIndexTagInfo>& tags,
                                  std::unique_ptr<CNBIndexFile>& out);
    // kErrFileNotFound, kErrIndexStale (rebuild), kErrData (damaged), I/O codes.
    static int32_t Open(CNBFileSystem& fs, const std::string& strPath, bool bReadOnly,
                        uint64_t nDataFileId, std::unique_ptr<CNBIndexFile>& out);

    ~CNBIndexFile();  // closes; a failing final flush is lost: call Close to see it
    CNBIndexFile(const CNBIndexFile&) = delete;
    CNBIndexFile& operator=(const CNBIndexFile&) = delete;

    // Writes dirty pages and the header; bSync adds fdatasync.
    int32_t Flush(bool bSync);
    // Flush(true), then releases the file. Later calls answer kErrParam.
    int32_t Close();
    // Forgets every cached page, changed ones included, and reads the header
    // again (the file's bytes after a rollback).
    int32_t Reload();

    int TagCount() const { return static_cast<int>(m_tags.size()); }
    const CNBIndexTagInfo& TagInfo(int nTag) const { return m_tags[nTag].m_info; }
    int FindTag(std::string_view name) const;  // case-insensitive; -1 when none
    int32_t EntryCount(int nTag) const;
    uint64_t DataFileId() const { return m_nDataFileId; }
    void SetDataFileId(uint64_t nId);
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsInMemory() const { return m_pFile == nullptr; }

    // key: the tag's KeyLen bytes. Insert of a pair already present: kErrParam.
    int32_t Insert(int nTag, const uint8_t* key, int32_t nRecNo);
    // Remove of a pair not present: kIndexEnd, nothing changed.
    int32_t Remove(int nTag, const uint8_t* key, int32_t nRecNo);
    // The first record (by number) with this key other than nExceptRecNo for
    // which pfnCounts (when given) answers true; nFoundRecNo = 0 when none.
    int32_t FindOther(int nTag, const uint8_t* key, int32_t nExceptRecNo, int32_t& nFoundRecNo,
                      bool (*pfnCounts)(void* pCtx, int32_t nRecNo) = nullptr,
                      void* pCtx = nullptr);
    // Replaces the tag's entries with the run's (sorted here; pages packed).
    // The unique flag is not checked. Run of another key length: kErrParam.
    int32_t Rebuild(int nTag, CNBIndexRun& run);

    // Page cache budget of this file, in pages (at least 16). Cached pages also
    // count against the process-wide CNBCacheBudget (file_system.h); over
    // either, the cache evicts its own least recently used unpinned pages.
    void SetCacheBudget(size_t nPages);
    // Shares the pool of a context instead (it must outlive the file); an
    // in-memory index keeps its own.
    void SetCachePool(CNBCachePool& pool);

    struct Impl;  // page cache and tree code (btree_index.cpp)

private:
    friend class CNBIndexCursor;
    friend struct Impl;
    struct CTag {
        CNBIndexTagInfo m_info;
        uint32_t m_nRoot = 0;  // 0: no entries
        uint32_t m_nCount = 0;
        uint32_t m_nStamp = 0;  // changes on every modification (cursor revalidation)
    };
    CNBIndexFile();
    int32_t LoadHeader(uint64_t nDataFileId);

    std::unique_ptr<CNBFile> m_pFile;  // null: in memory
    std::unique_ptr<Impl> m_pImpl;
    std::vector<CTag> m_tags;
    uint64_t m_nDataFileId = 0;
    bool m_bReadOnly = false;
    bool m_bHeaderDirty = false;
    bool m_bClosed = false;
};

// A position in one tag. Every move answers kOk (on an entry), kIndexEnd (no
// entry there) or an error (kErrData, kErrRead). Seek, First and Last
// answering kIndexEnd leave the cursor unpositioned; Next and Prev leave it
// on the entry it was on (Next at the last entry stays there). A cursor stays
// valid across changes of its tag: when the tree changed since it moved, Next
// and Prev go to the neighbour of the entry it was on, even when that entry
// was removed meanwhile.
class CNBIndexCursor {
public:
    CNBIndexCursor() = default;
    CNBIndexCursor(CNBIndexFile* pFile, int nTag) { Bind(pFile, nTag); }
    void Bind(CNBIndexFile* pFile, int nTag);

    int32_t First();
    int32_t Last();
    // First entry >= (key, nRecNo) in the tag's order.
    int32_t Seek(const uint8_t* key, int32_t nRecNo = 0);
    int32_t Next();
    int32_t Prev();

    bool IsPositioned() const { return m_bPositioned; }
    const uint8_t* Key() const { return m_key; }
    int32_t RecNo() const { return m_nRecNo; }
    bool KeyEquals(const uint8_t* key) const;
    // The leaf the cursor is on (0 when unpositioned or out of date) and the
    // record numbers of all its entries, for reading their records ahead.
    uint32_t LeafPage() const;
    int32_t LeafRecNos(std::vector<uint32_t>& out);

private:
    struct CLevel {
        uint32_t m_nPage;
        uint16_t m_nIndex;  // entry in a leaf; child slot (0 = leftmost) in a branch
    };
    bool Usable() const;
    int32_t Descend(const uint8_t* key, int32_t nRecNo, bool bAfter, bool bBefore);
    int32_t Edge(bool bLast);
    int32_t Step(bool bForward);
    int32_t Move(bool bForward);
    int32_t LoadCurrent();

    CNBIndexFile* m_pFile = nullptr;
    int m_nTag = -1;
    bool m_bPositioned = false;
    uint32_t m_nStamp = 0;
    int m_nDepth = 0;
    CLevel m_path[24] = {};
    uint8_t m_key[kIndexMaxKeyBytes] = {};
    int32_t m_nRecNo = 0;
};

}  // namespace nbcb
