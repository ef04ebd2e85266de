/*
 * Provides file access through POSIX calls and, on top of it, a write-back block cache whose
 * memory is limited per pool and per process. CNBBlockCache maps file offsets to blocks, loads
 * missing ones with growing read-ahead and keeps changes in memory until Flush or an eviction
 * writes them. Each cached block has an entry in a CNBCachePool, which several caches may share;
 * the pool picks victims and calls back into the owning cache to drop them. Callers must Flush
 * before a cache is cleared or destroyed, and Sync the file if the data has to survive a crash.
 */
#include "platform/codebase/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace nbcb {

namespace {

// Owns the descriptor from construction on and closes it in the destructor, which also releases a
// flock held through it. Reads and writes pass their offset explicitly, so no file position is
// shared between calls.
class CNBPosixFile final : public CNBFile {
public:
    CNBPosixFile(int fd, std::string path) : m_fd(fd), m_strPath(std::move(path)) {}
    ~CNBPosixFile() override { ::close(m_fd); }

    int64_t ReadAt(uint64_t offset, void* data, size_t size) override {
        char* out = static_cast<char*>(data);
        size_t done = 0;
        // pread may return less than asked before the end of the file, so the loop goes on until
        // the buffer is full or a read gives 0. A short count therefore means end of file, not an
        // error.
        while (done < size) {
            ssize_t got = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return kErrRead;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        return static_cast<int64_t>(done);
    }

    int32_t WriteAt(uint64_t offset, const void* data, size_t size) override {
        const char* in = static_cast<const char*>(data);
        size_t done = 0;
        while (done < size) {
            ssize_t put = ::pwrite(m_fd, in + done, size - done, static_cast<off_t>(offset + done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return kErrWrite;
            }
            // Without this a write that makes no progress would loop forever.
            if (put == 0) {
                return kErrWrite;
            }
            done += static_cast<size_t>(put);
        }
        return kOk;
    }

    int64_t Size() override {
        struct stat status;
        if (::fstat(m_fd, &status) != 0) {
            return kErrRead;
        }
        return static_cast<int64_t>(status.st_size);
    }

    int32_t Truncate(uint64_t size) override {
        while (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
            if (errno != EINTR) {
                return kErrTruncate;
            }
        }
        return kOk;
    }

    // fdatasync flushes the data and the metadata needed to read it back, such as the size, but
    // not timestamps.
    int32_t Sync() override {
        while (::fdatasync(m_fd) != 0) {
            if (errno != EINTR) {
                return kErrSync;
            }
        }
        return kOk;
    }

    // Never waits: a conflicting lock answers kErrInUse at once. flock is advisory and belongs to
    // the open file, so a second Open of the same path conflicts even within one process.
    int32_t TryLock(NBLockKind kind) override {
        const int operation = (kind == NBLockKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        while (::flock(m_fd, operation) != 0) {
            if (errno == EWOULDBLOCK) {
                return kErrInUse;
            }
            if (errno != EINTR) {
                return kErrOpen;
            }
        }
        return kOk;
    }

    int32_t Unlock() override { return ::flock(m_fd, LOCK_UN) == 0 ? kOk : kErrOpen; }

    const std::string& Path() const override { return m_strPath; }

private:
    int m_fd;
    std::string m_strPath;
};

class CNBPosixFileSystem final : public CNBFileSystem {
public:
    int32_t Open(const std::string& path, NBOpenMode mode,
                 std::unique_ptr<CNBFile>& file) override {
        // Cleared first, so a failed Open never leaves the caller with the file held before.
        file.reset();
        int flags = O_CLOEXEC;
        switch (mode) {
            case NBOpenMode::kRead:
                flags |= O_RDONLY;
                break;
            case NBOpenMode::kReadWrite:
                flags |= O_RDWR;
                break;
            case NBOpenMode::kCreateNew:
                // O_EXCL makes the test for an existing file and the creation one step; a separate
                // check could be overtaken by another process.
                flags |= O_RDWR | O_CREAT | O_EXCL;
                break;
            case NBOpenMode::kCreateTruncate:
                flags |= O_RDWR | O_CREAT | O_TRUNC;
                break;
        }
        int fd;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno == ENOENT) {
                return kErrFileNotFound;
            }
            return errno == EEXIST ? kErrFileExists : kErrOpen;
        }
        // A directory opens read-only without complaint; it is not a table file.
        struct stat status;
        // No CNBPosixFile owns the descriptor yet, so the failure path closes it by hand.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return kErrOpen;
        }
        file = std::make_unique<CNBPosixFile>(fd, path);
        return kOk;
    }

    // An existing target is replaced in one step, as POSIX rename defines it.
    int32_t Rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) == 0) {
            return kOk;
        }
        return errno == ENOENT ? kErrFileNotFound : kErrRename;
    }

    int32_t Remove(const std::string& path) override {
        if (::unlink(path.c_str()) == 0) {
            return kOk;
        }
        return errno == ENOENT ? kErrFileNotFound : kErrRemove;
    }

    // True for directories too, and false whenever stat fails, for example when a parent directory
    // may not be searched.
    bool Exists(const std::string& path) override {
        struct stat status;
        return ::stat(path.c_str(), &status) == 0;
    }

    // Makes created, renamed or removed names durable. Syncing a file does not ensure that its
    // directory entry has reached the disk.
    int32_t SyncDirectory(const std::string& directory) override {
        int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno == ENOENT ? kErrFileNotFound : kErrSync;
        }
        int rc;
        do {
            rc = ::fsync(fd);
        } while (rc != 0 && errno == EINTR);
        ::close(fd);
        return rc == 0 ? kOk : kErrSync;
    }

    int32_t ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        names.clear();
        DIR* dir = ::opendir(directory.c_str());
        if (dir == nullptr) {
            return errno == ENOENT ? kErrFileNotFound : kErrOpen;
        }
        // Names arrive without their directory and in whatever order readdir gives; callers
        // needing an order must sort.
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
        return kOk;
    }
};

}  // namespace

CNBFileSystem& DefaultFileSystem() {
    static CNBPosixFileSystem s_fs;
    return s_fs;
}

int32_t CreateFileWithHeader(CNBFileSystem& fs, const std::string& path, bool failIfExists,
                             const void* bytes, size_t n, std::unique_ptr<CNBFile>& file) {
    int32_t rc =
        fs.Open(path, failIfExists ? NBOpenMode::kCreateNew : NBOpenMode::kCreateTruncate, file);
    // Returns without removing anything: with failIfExists the path may hold a file that belongs
    // to someone else.
    if (rc != kOk) {
        return rc;
    }
    rc = file->WriteAt(0, bytes, n);
    // Contents first, then the name, so that after a crash a durable directory entry does not
    // point to a file whose header was never synced.
    if (rc == kOk) {
        rc = file->Sync();
    }
    if (rc == kOk) {
        rc = fs.SyncDirectory(DirectoryOf(path));
    }
    // From here on the file was created or truncated by this call, so it is closed and removed
    // rather than left with a partial header. Without failIfExists this also removes a file that
    // existed before.
    if (rc != kOk) {
        file.reset();
        fs.Remove(path);
    }
    return rc;
}

// "a/b.dbf" gives "a", "/b.dbf" gives "/", and a bare name gives ".", so the result can always be
// opened as a directory.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// --- process-wide budget ---------------------------------------------------

std::atomic<int64_t> CNBCacheBudget::s_nBytes{0};
// 256 << 20 is 268435456 bytes, shared by the pools of the process.
std::atomic<size_t> CNBCacheBudget::s_nCap{size_t{256} << 20};

// Takes effect at the next MakeRoom of a pool; lowering the cap evicts nothing by itself.
void CNBCacheBudget::SetProcessCap(size_t bytes) {
    s_nCap.store(bytes, std::memory_order_relaxed);
}
size_t CNBCacheBudget::ProcessCap() {
    return s_nCap.load(std::memory_order_relaxed);
}
// The counter is signed and cut at 0 here, so a negative sum cannot turn into a huge size_t.
// Relaxed order is enough because the count guards no other data.
size_t CNBCacheBudget::ProcessBytes() {
    return static_cast<size_t>(std::max<int64_t>(0, s_nBytes.load(std::memory_order_relaxed)));
}
void CNBCacheBudget::Add(int64_t bytes) {
    s_nBytes.fetch_add(bytes, std::memory_order_relaxed);
}

// --- pools ------------------------------------------------------------------

CNBCachePool::~CNBCachePool() {
    // Returns what is still counted, so the process total does not keep the bytes of a pool that
    // is gone.
    CNBCacheBudget::Add(-static_cast<int64_t>(m_nBytes));
}

// The front of the list is the most recently used end. The returned iterator is the block's handle
// and stays valid until Remove, whatever happens to other entries. Add enforces no limit, so
// MakeRoom must come first.
CNBCachePool::Handle CNBCachePool::Add(CUser* user, uint64_t key, size_t bytes) {
    m_lru.push_front({user, key, bytes});
    m_nBytes += bytes;
    CNBCacheBudget::Add(static_cast<int64_t>(bytes));
    return m_lru.begin();
}

void CNBCachePool::Remove(Handle entry) {
    m_nBytes -= entry->m_nBytes;
    CNBCacheBudget::Add(-static_cast<int64_t>(entry->m_nBytes));
    m_lru.erase(entry);
}

void CNBCachePool::MakeRoom(size_t incoming) {
    // Two limits apply: this pool's budget and the process cap. Other pools count toward the cap,
    // but eviction can take entries from this one alone.
    auto over = [&] {
        return m_nBytes + incoming > m_nBudget ||
               CNBCacheBudget::ProcessBytes() + incoming > CNBCacheBudget::ProcessCap();
    };
    // A successful eviction erases only the victim, so `next` stays valid.
    auto next = m_lru.end();
    // Walks from the least recently used entry toward the front. A block that cannot be written
    // back refuses and is stepped over, so the loop ends even if nothing can go and the pool then
    // stays above its limit.
    while (next != m_lru.begin() && over()) {
        const auto victim = std::prev(next);
        if (!victim->m_pUser->EvictFromPool(victim->m_nKey)) {
            next = victim;
        }
    }
}

namespace {

// Block buffers are allocated in whole pages, so that the tables' blocks of
// nearly one page (a page's worth of whole records) share one size and an
// evicted buffer of one table serves a miss of another.
size_t SpareCapacity(size_t size) {
    // Rounds up to whole pages: 4000 gives 4096 and 4097 gives 8192.
    constexpr size_t kPage = 4096;
    return (size + kPage - 1) / kPage * kPage;
}

}  // namespace

void CNBCachePool::PutSpare(std::unique_ptr<char[]> bytes, size_t size) {
    // A few: a miss makes room for one block, seldom for more.
    constexpr size_t kMaxSpares = 4;
    // The oldest spare goes first. Spares are not counted in m_nBytes, so this small limit is what
    // bounds them.
    if (m_spares.size() == kMaxSpares) {
        m_spares.erase(m_spares.begin());
    }
    m_spares.push_back({std::move(bytes), SpareCapacity(size)});
}

// Searches from the newest spare. The buffer is not cleared, either way, so callers must track how
// many bytes are valid.
std::unique_ptr<char[]> CNBCachePool::TakeSpare(size_t size) {
    const size_t capacity = SpareCapacity(size);
    for (auto it = m_spares.rbegin(); it != m_spares.rend(); ++it) {
        if (it->m_nSize == capacity) {
            std::unique_ptr<char[]> bytes = std::move(it->m_bytes);
            // Converts the reverse iterator to the forward one for the same element; it.base()
            // alone would point one past it.
            m_spares.erase(std::next(it).base());
            return bytes;
        }
    }
    return std::make_unique_for_overwrite<char[]>(capacity);
}

// --- block cache -------------------------------------------------------------

CNBBlockCache::CNBBlockCache(CNBFile& file, uint64_t base, size_t blockSize, size_t budgetBytes)
    : m_file(file),
      m_nBase(base),
      m_nBlockSize(std::max<size_t>(blockSize, 1)),
      m_ownPool(std::make_unique<CNBCachePool>(budgetBytes)),
      m_pPool(m_ownPool.get()) {
    // m_nEnd is an absolute file offset, not relative to m_nBase. If the size cannot be read it
    // becomes 0, and reads of one byte or more then fail their bounds check.
    const int64_t size = m_file.Size();
    m_nEnd = size > 0 ? static_cast<uint64_t>(size) : 0;
}

CNBBlockCache::~CNBBlockCache() {
    Clear();
}

// Drops changed blocks without writing them. The pool entries go first, because they are reached
// through the blocks and would otherwise name blocks that no longer exist.
void CNBBlockCache::Clear() {
    for (auto& [index, block] : m_blocks) {
        m_pPool->Remove(block.m_entry);
    }
    m_nCached = 0;
    m_blocks.clear();
    m_dirty.clear();
    m_nLastIndex = UINT64_MAX;
    m_pLast = nullptr;
}

// Moves the accounting and not the buffers, so pointers to blocks stay valid until MakeRoom evicts
// some. The old pool must still be alive here.
void CNBBlockCache::MoveTo(CNBCachePool& pool) {
    if (&pool == m_pPool) {
        return;
    }
    for (auto& [index, block] : m_blocks) {
        m_pPool->Remove(block.m_entry);
        block.m_entry = pool.Add(this, index, m_nBlockSize);
    }
    // Has to be set before MakeRoom, since EvictFromPool removes its entry through m_pPool.
    m_pPool = &pool;
    m_pPool->MakeRoom(0);
}

void CNBBlockCache::SetBudget(size_t bytes) {
    if (m_ownPool) {
        m_ownPool->SetBudget(bytes);
        m_ownPool->MakeRoom(0);
        return;
    }
    // Reached while the cache uses a shared pool: it leaves that pool for one of its own with the
    // given budget.
    auto own = std::make_unique<CNBCachePool>(bytes);
    MoveTo(*own);
    m_ownPool = std::move(own);
}

void CNBBlockCache::SetPool(CNBCachePool& pool) {
    // Entries move before the own pool is destroyed, as MoveTo still removes them from it.
    MoveTo(pool);
    m_ownPool.reset();
}

bool CNBBlockCache::EvictFromPool(uint64_t index) {
    auto found = m_blocks.find(index);
    // Written back before anything is released. If the write fails the block stays cached with its
    // changes, and the pool has to look for another victim.
    if (found == m_blocks.end() || WriteBack(index, found->second) != kOk) {
        return false;
    }
    m_pPool->Remove(found->second.m_entry);
    m_pPool->PutSpare(std::move(found->second.m_data), m_nBlockSize);
    m_blocks.erase(found);
    m_nCached -= m_nBlockSize;
    // Fetch's shortcut would otherwise return a pointer to the erased block.
    if (index == m_nLastIndex) {
        m_nLastIndex = UINT64_MAX;
        m_pLast = nullptr;
    }
    return true;
}

// The index must not be cached yet: an existing block would lose its data and leave its old pool
// entry behind. The pool is charged a full block even when fewer bytes are valid.
CNBBlockCache::CBlock& CNBBlockCache::Insert(uint64_t index, std::unique_ptr<char[]> bytes,
                                             size_t valid) {
    CBlock& block = m_blocks[index];
    block.m_data = std::move(bytes);
    block.m_nValid = valid;
    block.m_entry = m_pPool->Add(this, index, m_nBlockSize);
    m_nCached += m_nBlockSize;
    return block;
}

int32_t CNBBlockCache::Fetch(uint64_t index, CBlock*& block) {
    // Repeated access to one block skips both the lookup and the move to the front of the list.
    // UINT64_MAX marks that there is no last block.
    if (index == m_nLastIndex) {
        block = m_pLast;
        return kOk;
    }
    auto found = m_blocks.find(index);
    if (found != m_blocks.end()) {
        block = &found->second;
        m_pPool->Touch(block->m_entry);
    } else {
        const int32_t rc = LoadRun(index, ReadAheadCount(index));
        if (rc != kOk) {
            return rc;
        }
        block = &m_blocks.find(index)->second;
    }
    m_nLastIndex = index;
    m_pLast = block;
    return kOk;
}

size_t CNBBlockCache::ReadAheadCount(uint64_t index) {
    // A miss right after the previous miss's blocks, or after a cached block
    // the walk passed, is a walk forward: each such miss reads twice as far
    // ahead, up to kMaxReadAhead, so a walk over a file costs a few large
    // reads instead of one read per block. Any other miss reads its block
    // alone.
    constexpr size_t kMaxReadAhead = 128 << 10;
    const bool forward = index == m_nNextMiss || (index > 0 && m_blocks.contains(index - 1));
    m_nAhead = forward ? std::max<size_t>(2, m_nAhead * 2) : 1;
    // With 4096-byte blocks and a budget of 1 MiB the limit is 131072 / 4096 = 32 blocks, so a
    // walk reads 1, 2, 4, 8, 16, then 32. A quarter of a small budget may be less than one block,
    // hence the minimum of 1.
    const size_t most =
        std::max<size_t>(1, std::min(kMaxReadAhead, m_pPool->Budget() / 4) / m_nBlockSize);
    m_nAhead = std::min(m_nAhead, most);
    size_t n = 1;
    // Stops at the end of the data and before a cached block, which must not be loaded again
    // because it may hold unwritten changes.
    while (n < m_nAhead && m_nBase + (index + n) * m_nBlockSize < m_nEnd &&
           !m_blocks.contains(index + n)) {
        ++n;
    }
    m_nNextMiss = index + n;
    return n;
}

int32_t CNBBlockCache::LoadRun(uint64_t first, size_t n) {
    // Made before the blocks are added, so the block in use is never the victim.
    m_pPool->MakeRoom(n * m_nBlockSize);
    const uint64_t start = m_nBase + first * m_nBlockSize;
    if (n == 1) {
        std::unique_ptr<char[]> bytes = m_pPool->TakeSpare(m_nBlockSize);
        size_t valid = 0;
        // A block wholly past the end, as when appending, starts with no valid bytes and needs no
        // read.
        if (start < m_nEnd) {
            const int64_t got = m_file.ReadAt(start, bytes.get(), m_nBlockSize);
            if (got < 0) {
                m_pPool->PutSpare(std::move(bytes), m_nBlockSize);
                return static_cast<int32_t>(got);
            }
            valid = static_cast<size_t>(got);
        }
        Insert(first, std::move(bytes), valid);
        return kOk;
    }
    m_run.resize(n * m_nBlockSize);
    const int64_t got = m_file.ReadAt(start, m_run.data(), m_run.size());
    if (got < 0) {
        // The blocks ahead are no reason to fail the one asked for.
        return LoadRun(first, 1);
    }
    for (size_t k = 0; k < n; ++k) {
        const size_t from = k * m_nBlockSize;
        // A run may end inside a block: 10000 bytes over three 4096-byte blocks leave 4096, 4096
        // and 1808 valid.
        const size_t valid = static_cast<size_t>(std::clamp<int64_t>(
            got - static_cast<int64_t>(from), 0, static_cast<int64_t>(m_nBlockSize)));
        auto bytes = m_pPool->TakeSpare(m_nBlockSize);
        std::memcpy(bytes.get(), m_run.data() + from, valid);
        Insert(first + k, std::move(bytes), valid);
    }
    return kOk;
}

int32_t CNBBlockCache::Prefetch(const std::vector<uint64_t>& offsets) {
    // Blocks wanted and missing, in file order, no more than the pool keeps
    // beside what it already holds of other blocks.
    std::vector<uint64_t> wanted;
    // Half the budget at most. If not even one block fits, room is 0 and nothing is loaded.
    const size_t room = m_pPool->Budget() / 2 / m_nBlockSize;
    for (uint64_t offset : offsets) {
        if (offset < m_nBase || offset >= m_nEnd) {
            continue;
        }
        const uint64_t index = (offset - m_nBase) / m_nBlockSize;
        // Repeats are found by comparing with the last index alone, so the offsets must come in
        // ascending order.
        if ((wanted.empty() || wanted.back() != index) && !m_blocks.contains(index)) {
            if (wanted.size() == room) {
                break;
            }
            wanted.push_back(index);
        }
    }
    // Joins neighbouring indexes into one read: 3, 4, 5, 9 become a run of three and a single
    // block.
    for (size_t i = 0; i < wanted.size();) {
        size_t j = i + 1;
        while (j < wanted.size() && wanted[j] == wanted[j - 1] + 1) {
            ++j;
        }
        const int32_t rc = LoadRun(wanted[i], j - i);
        if (rc != kOk) {
            return rc;
        }
        i = j;
    }
    return kOk;
}

int32_t CNBBlockCache::WriteBack(uint64_t index, CBlock& block) {
    // The changed bytes are [m_nDirtyFrom, m_nDirtyTo), and an empty range means there is nothing
    // to write. After a failed write the range is kept, so a later attempt repeats it.
    if (block.m_nDirtyFrom >= block.m_nDirtyTo) {
        return kOk;
    }
    const int32_t rc = m_file.WriteAt(m_nBase + index * m_nBlockSize + block.m_nDirtyFrom,
                                      block.m_data.get() + block.m_nDirtyFrom,
                                      block.m_nDirtyTo - block.m_nDirtyFrom);
    if (rc == kOk) {
        block.m_nDirtyFrom = block.m_nDirtyTo = 0;
    }
    return rc;
}

int32_t CNBBlockCache::Read(uint64_t offset, void* data, size_t size) {
    // The last test catches a sum that wraps around and would otherwise look as if it lay before
    // the end.
    if (offset < m_nBase || offset + size > m_nEnd || offset + size < offset) {
        return kErrRead;
    }
    char* out = static_cast<char*>(data);
    while (size > 0) {
        const uint64_t index = (offset - m_nBase) / m_nBlockSize;
        const size_t within = static_cast<size_t>((offset - m_nBase) % m_nBlockSize);
        const size_t take = std::min(size, m_nBlockSize - within);
        CBlock* block = nullptr;
        const int32_t rc = Fetch(index, block);
        if (rc != kOk) {
            return rc;
        }
        if (within + take > block->m_nValid) {
            return kErrRead;  // the file is shorter than it was
        }
        std::memcpy(out, block->m_data.get() + within, take);
        out += take;
        offset += take;
        size -= take;
    }
    return kOk;
}

// Reads without adding blocks or touching the pool, so a large scan does not push out what is
// cached. Cached blocks still supply their own part.
int32_t CNBBlockCache::ReadThrough(uint64_t offset, void* data, size_t size) {
    if (offset < m_nBase || offset + size > m_nEnd || offset + size < offset) {
        return kErrRead;
    }
    char* out = static_cast<char*>(data);
    while (size > 0) {
        uint64_t index = (offset - m_nBase) / m_nBlockSize;
        const size_t within = static_cast<size_t>((offset - m_nBase) % m_nBlockSize);
        size_t take = std::min(size, m_nBlockSize - within);
        // A cached block may hold writes the file has not seen yet.
        if (auto found = m_blocks.find(index); found != m_blocks.end()) {
            if (within + take > found->second.m_nValid) {
                return kErrRead;  // the file is shorter than it was
            }
            std::memcpy(out, found->second.m_data.get() + within, take);
        } else {
            // Extends one file read over the following uncached blocks. With 4096-byte blocks,
            // 10000 bytes from position 1000 grow as 3096, 7192, 10000. index is spent here and
            // computed anew on the next pass.
            while (take < size && !m_blocks.contains(++index)) {
                take += std::min(size - take, m_nBlockSize);
            }
            const int64_t got = m_file.ReadAt(offset, out, take);
            if (got < 0) {
                return static_cast<int32_t>(got);
            }
            if (static_cast<size_t>(got) < take) {
                return kErrRead;
            }
        }
        out += take;
        offset += take;
        size -= take;
    }
    return kOk;
}

// Changes go to cached blocks, and the file sees them at Flush or eviction. If a later block
// cannot be fetched, the parts already copied stay in the cache.
int32_t CNBBlockCache::Write(uint64_t offset, const void* data, size_t size) {
    if (offset < m_nBase || offset + size < offset) {
        return kErrWrite;
    }
    const char* in = static_cast<const char*>(data);
    while (size > 0) {
        const uint64_t index = (offset - m_nBase) / m_nBlockSize;
        const size_t within = static_cast<size_t>((offset - m_nBase) % m_nBlockSize);
        const size_t take = std::min(size, m_nBlockSize - within);
        CBlock* block = nullptr;
        const int32_t rc = Fetch(index, block);
        if (rc != kOk) {
            return rc;
        }
        if (within > block->m_nValid) {
            // A gap would be written as zero bytes; the data and memo files
            // only ever write at or before their end.
            std::memset(block->m_data.get() + block->m_nValid, 0, within - block->m_nValid);
        }
        std::memcpy(block->m_data.get() + within, in, take);
        // A block is listed in m_dirty when it turns from clean to changed. Two separate writes
        // merge into one range: 10..20 and 100..110 become 10..110.
        if (block->m_nDirtyFrom >= block->m_nDirtyTo) {
            m_dirty.push_back(index);
            block->m_nDirtyFrom = within;
            block->m_nDirtyTo = within + take;
        } else {
            block->m_nDirtyFrom = std::min(block->m_nDirtyFrom, within);
            block->m_nDirtyTo = std::max(block->m_nDirtyTo, within + take);
        }
        // Has to run before m_nValid is raised below. With 100 valid bytes and a write at 120, the
        // zeros from 100 on must be written too, so the range starts at 100.
        if (within > block->m_nValid) {
            block->m_nDirtyFrom = std::min(block->m_nDirtyFrom, block->m_nValid);
        }
        block->m_nValid = std::max(block->m_nValid, within + take);
        in += take;
        offset += take;
        size -= take;
        // Raised at once, so reads can reach appended data that is still in the cache alone.
        m_nEnd = std::max(m_nEnd, offset);
    }
    return kOk;
}

int32_t CNBBlockCache::Flush() {
    // Ascending order makes the writes run forward through the file. A block evicted and then
    // changed again is listed twice, hence the unique step.
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    for (size_t i = 0; i < m_dirty.size(); ++i) {
        auto found = m_blocks.find(m_dirty[i]);
        if (found == m_blocks.end()) {
            continue;  // written back by eviction meanwhile
        }
        const int32_t rc = WriteBack(m_dirty[i], found->second);
        if (rc != kOk) {
            // Drops the entries already handled and keeps the failed one and those after it, so
            // the next Flush resumes there.
            m_dirty.erase(m_dirty.begin(), m_dirty.begin() + static_cast<std::ptrdiff_t>(i));
            return rc;
        }
    }
    m_dirty.clear();
    return kOk;
}

}  // namespace nbcb
