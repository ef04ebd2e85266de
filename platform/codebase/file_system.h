#pragma once
// The one interface through which the engine touches storage. Every data,
// memo, index and (later) log byte goes through a CNBFileSystem and the
// CNBFile objects it opens, so that tests can substitute an implementation
// that fails the N-th write or drops what was never synced.
//
//     nbcb::CNBFileSystem& fs = nbcb::DefaultFileSystem();
//     std::unique_ptr<nbcb::CNBFile> file;
//     int32_t rc = fs.Open("/db/DEFECTS.NBT", nbcb::NBOpenMode::kReadWrite, file);
//     if (rc == nbcb::kOk && file->TryLock(nbcb::NBLockKind::kExclusive) == nbcb::kOk) {
//         char header[32];
//         int64_t got = file->ReadAt(0, header, sizeof header);  // < 32 only at end of file
//         ...
//         file->WriteAt(0, header, sizeof header);
//         file->Sync();
//     }
//
// Every call answers an engine code (engine_codes.h): kOk, or kErrFileNotFound,
// kErrFileExists, kErrOpen, kErrRead, kErrWrite, kErrSync, kErrInUse,
// kErrRename, kErrRemove, kErrTruncate. Reads and writes never move a file
// position, so one CNBFile may be read at different offsets in any order.
// A file object is used by one thread at a time.
//
// CNBBlockCache, also here, is the write-back block cache the data and memo
// files read and write through; its bytes count against one process-wide
// budget (the only mutable state shared between contexts).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/codebase/engine_codes.h"

namespace nbcb {

enum class NBOpenMode {
    kRead,            // existing file, reading only
    kReadWrite,       // existing file
    kCreateNew,       // fails with kErrFileExists when the file exists
    kCreateTruncate,  // creates or empties
};

enum class NBLockKind { kShared, kExclusive };

class CNBFile {
public:
    virtual ~CNBFile() = default;

    // Bytes read (fewer than size only at end of file), or a negative code.
    virtual int64_t ReadAt(uint64_t offset, void* data, size_t size) = 0;
    // All bytes or kErrWrite; a write past the end extends the file.
    virtual int32_t WriteAt(uint64_t offset, const void* data, size_t size) = 0;
    // Size in bytes, or a negative code.
    virtual int64_t Size() = 0;
    virtual int32_t Truncate(uint64_t size) = 0;
    // fdatasync: the file's data (and its size) are durable when it answers kOk.
    virtual int32_t Sync() = 0;
    // flock-style, non-blocking: kErrInUse when another open file holds a
    // conflicting lock. The lock belongs to this object (its open file
    // description), so a second open of the same path in this process is
    // refused too. Released by Unlock or when the object is destroyed.
    virtual int32_t TryLock(NBLockKind kind) = 0;
    virtual int32_t Unlock() = 0;
    virtual const std::string& Path() const = 0;
};

class CNBFileSystem {
public:
    virtual ~CNBFileSystem() = default;

    virtual int32_t Open(const std::string& path, NBOpenMode mode,
                         std::unique_ptr<CNBFile>& file) = 0;
    // rename(2): replaces `to` atomically. Callers sync the directory after.
    virtual int32_t Rename(const std::string& from, const std::string& to) = 0;
    virtual int32_t Remove(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // fsync of a directory, so that creates, renames and removes in it last.
    virtual int32_t SyncDirectory(const std::string& directory) = 0;
    // The names (no "." or "..") in a directory; kErrFileNotFound when it is missing.
    virtual int32_t ListDirectory(const std::string& directory,
                                  std::vector<std::string>& names) = 0;
};

// The POSIX implementation, one for the process; it holds no state.
CNBFileSystem& DefaultFileSystem();

// The directory part of a path ("." when there is none), for SyncDirectory.
std::string DirectoryOf(const std::string& path);
// Creates the file with its first bytes, synced together with its directory
// entry; on failure nothing is left behind.
int32_t CreateFileWithHeader(CNBFileSystem& fs, const std::string& path, bool failIfExists,
                             const void* bytes, size_t n, std::unique_ptr<CNBFile>& file);

// Process-wide budget for cached blocks of every open file of every context.
// A pool over its own budget or over the process cap evicts its least
// recently used entries.
class CNBCacheBudget {
public:
    static void SetProcessCap(size_t bytes);
    static size_t ProcessCap();
    static size_t ProcessBytes();
    // Internal to the caches.
    static void Add(int64_t bytes);

private:
    static std::atomic<int64_t> s_nBytes;
    static std::atomic<size_t> s_nCap;
};

// One budget over the caches of several files (a context's tables), with one
// least-recently-used order across them, so that a busy table takes the room
// an idle one does not use. A pool and its caches are used by one thread at a
// time; only the process count is shared.
class CNBCachePool {
public:
    // A cache whose entries the pool may ask back.
    class CUser {
    public:
        // Writes the entry back and drops it; false when it cannot go now (in
        // use, or the write failed: it stays and its owner's flush reports).
        virtual bool EvictFromPool(uint64_t key) = 0;

    protected:
        ~CUser() = default;
    };
    struct CEntry {
        CUser* m_pUser;
        uint64_t m_nKey;
        size_t m_nBytes;
    };
    using Handle = std::list<CEntry>::iterator;

    explicit CNBCachePool(size_t budgetBytes) : m_nBudget(budgetBytes) {}
    ~CNBCachePool();
    CNBCachePool(const CNBCachePool&) = delete;
    CNBCachePool& operator=(const CNBCachePool&) = delete;

    void SetBudget(size_t bytes) { m_nBudget = bytes; }
    size_t Budget() const { return m_nBudget; }
    size_t Bytes() const { return m_nBytes; }

    // Internal to the caches.
    Handle Add(CUser* user, uint64_t key, size_t bytes);
    void Touch(Handle entry) { m_lru.splice(m_lru.begin(), m_lru, entry); }
    void Remove(Handle entry);
    // Evicts the least recently used entries until `incoming` more bytes fit
    // the budget and the process cap, or nothing more can go.
    void MakeRoom(size_t incoming);
    // An evicted block's buffer, kept for the next miss of any cache of the
    // pool: the cache that evicts is seldom the one that needs a block.
    void PutSpare(std::unique_ptr<char[]> bytes, size_t size);
    // A kept buffer for a block of `size` bytes, or a new one.
    std::unique_ptr<char[]> TakeSpare(size_t size);

private:
    struct CSpare {
        std::unique_ptr<char[]> m_bytes;
        size_t m_nSize;
    };
    size_t m_nBudget;
    size_t m_nBytes = 0;
    std::list<CEntry> m_lru;       // most recent first
    std::vector<CSpare> m_spares;  // a few, outside the budget
};

// A write-back cache of fixed-size blocks over one file. Block i covers the
// bytes [base + i * blockSize, base + (i + 1) * blockSize). Written blocks
// stay dirty in memory until Flush (or until evicted, when they are written
// first). Bytes past the end of the file read as absent: Read answers
// kErrRead for a range that neither the file nor earlier writes cover.
//
//     CNBBlockCache cache(*file, /*base=*/headerLength, /*blockSize=*/32 * recordLength);
//     cache.Read(offset, buffer, recordLength);
//     cache.Write(offset, buffer, recordLength);   // no syscall
//     cache.Flush();                              // dirty blocks in file order
class CNBBlockCache final : private CNBCachePool::CUser {
public:
    // budgetBytes: the cache's own pool, until SetPool shares one.
    CNBBlockCache(CNBFile& file, uint64_t base, size_t blockSize, size_t budgetBytes);
    ~CNBBlockCache();
    CNBBlockCache(const CNBBlockCache&) = delete;
    CNBBlockCache& operator=(const CNBBlockCache&) = delete;

    int32_t Read(uint64_t offset, void* data, size_t size);
    // The same, but the blocks not cached are read from the file straight
    // into `data` and not kept: a scan of the whole file neither pushes out
    // every other block nor pays for blocks it reads once.
    int32_t ReadThrough(uint64_t offset, void* data, size_t size);
    int32_t Write(uint64_t offset, const void* data, size_t size);
    // Loads the blocks holding these offsets (ascending) that are not cached,
    // each run of neighbouring blocks with one read. Stops short of what the
    // pool could keep.
    int32_t Prefetch(const std::vector<uint64_t>& offsets);
    // Writes every dirty block (dirty bytes only), lowest offset first.
    int32_t Flush();
    // Forgets every block, dirty ones included (after Flush, or to drop changes).
    void Clear();
    // The logical end: the larger of the file's size at construction and the
    // end of the furthest write.
    uint64_t End() const { return m_nEnd; }
    // A pool of its own with this budget.
    void SetBudget(size_t bytes);
    // Shares `pool` (which must outlive the cache).
    void SetPool(CNBCachePool& pool);
    size_t CachedBytes() const { return m_nCached; }

private:
    struct CBlock {
        std::unique_ptr<char[]> m_data;
        size_t m_nValid = 0;  // bytes from the block's start that hold file or written data
        size_t m_nDirtyFrom = 0;
        size_t m_nDirtyTo = 0;  // empty range: clean
        CNBCachePool::Handle m_entry;
    };

    bool EvictFromPool(uint64_t index) override;
    int32_t Fetch(uint64_t index, CBlock*& block);
    // How many blocks from a missing `index` one read loads (1 unless the
    // misses walk forward); none of them is cached.
    size_t ReadAheadCount(uint64_t index);
    // Loads the n neighbouring blocks from `first`, none of them cached.
    int32_t LoadRun(uint64_t first, size_t n);
    CBlock& Insert(uint64_t index, std::unique_ptr<char[]> bytes, size_t valid);
    int32_t WriteBack(uint64_t index, CBlock& block);
    void MoveTo(CNBCachePool& pool);

    CNBFile& m_file;
    uint64_t m_nBase;
    size_t m_nBlockSize;
    std::unique_ptr<CNBCachePool> m_ownPool;
    CNBCachePool* m_pPool;
    size_t m_nCached = 0;
    uint64_t m_nEnd = 0;
    std::unordered_map<uint64_t, CBlock> m_blocks;
    std::vector<uint64_t> m_dirty;  // blocks made dirty since the last Flush, repeats allowed
    uint64_t m_nLastIndex = UINT64_MAX;
    CBlock* m_pLast = nullptr;
    uint64_t m_nNextMiss = UINT64_MAX;  // the block after the last miss's read
    size_t m_nAhead = 1;                // blocks the last miss read
    std::vector<char> m_run;            // a read of several blocks, before they are split
};

}  // namespace nbcb
