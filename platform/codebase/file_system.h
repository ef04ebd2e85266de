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
// A cache over its own budget or over the process cap evicts its own least
// recently used blocks; it always keeps the block in use.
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
class CNBBlockCache {
public:
    CNBBlockCache(CNBFile& file, uint64_t base, size_t blockSize, size_t budgetBytes);
    ~CNBBlockCache();
    CNBBlockCache(const CNBBlockCache&) = delete;
    CNBBlockCache& operator=(const CNBBlockCache&) = delete;

    int32_t Read(uint64_t offset, void* data, size_t size);
    int32_t Write(uint64_t offset, const void* data, size_t size);
    // Writes every dirty block (dirty bytes only), lowest offset first.
    int32_t Flush();
    // Forgets every block, dirty ones included (after Flush, or to drop changes).
    void Clear();
    // The logical end: the larger of the file's size at construction and the
    // end of the furthest write.
    uint64_t End() const { return m_nEnd; }
    void SetBudget(size_t bytes) { m_nBudget = bytes; }
    size_t CachedBytes() const { return m_nCached; }

private:
    struct CBlock {
        std::vector<char> m_data;
        size_t m_nValid = 0;  // bytes from the block's start that hold file or written data
        size_t m_nDirtyFrom = 0;
        size_t m_nDirtyTo = 0;  // empty range: clean
        std::list<uint64_t>::iterator m_lru;
    };

    int32_t Fetch(uint64_t index, CBlock*& block);
    int32_t WriteBack(uint64_t index, CBlock& block);
    int32_t EvictIfOver();

    CNBFile& m_file;
    uint64_t m_nBase;
    size_t m_nBlockSize;
    size_t m_nBudget;
    size_t m_nCached = 0;
    uint64_t m_nEnd = 0;
    std::unordered_map<uint64_t, CBlock> m_blocks;
    std::list<uint64_t> m_lru;  // most recent first
    uint64_t m_nLastIndex = UINT64_MAX;
    CBlock* m_pLast = nullptr;
};

}  // namespace nbcb
