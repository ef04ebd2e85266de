/*
 * Stores memos as runs of fixed-size blocks in one file, reached through a block cache. Create and
 * Open both end in Load, which checks the header and builds the cache that the other methods need.
 * Reads of a memo pass through ReadEntryHeader, which checks the block number and the stored
 * length before they are used, and Write asks it too before reusing old blocks. An append moves
 * m_nNextFree in memory, and Flush later brings the file's header up to date.
 */
#include "platform/codebase/memo_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace nbcb {

namespace {

constexpr uint32_t kMemoTypePicture = 0;
constexpr uint32_t kMemoTypeText = 1;
constexpr size_t kCacheBlockBytes = 16 << 10;

uint32_t LoadBe32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t{u[0]} << 24 | uint32_t{u[1]} << 16 | uint32_t{u[2]} << 8 | uint32_t{u[3]};
}

void StoreBe32(char* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

}  // namespace

int32_t CNBMemoFile::Create(CNBFileSystem& fs, const std::string& path, bool failIfExists,
                            std::unique_ptr<CNBMemoFile>& memo, uint64_t dataFileId) {
    memo.reset();
    char header[kMemoHeaderSize] = {};
    // 512 / 64 = 8, the first block after the header, so Load accepts the new file as one that
    // holds no memos yet.
    StoreBe32(header, kMemoHeaderSize / kMemoBlockSize);
    header[6] = static_cast<char>(kMemoBlockSize >> 8);
    header[7] = static_cast<char>(kMemoBlockSize & 0xFF);
    for (int i = 0; i < 8; ++i) {
        header[16 + i] = static_cast<char>(dataFileId >> (8 * i));
    }
    std::unique_ptr<CNBFile> file;
    int32_t rc = CreateFileWithHeader(fs, path, failIfExists, header, sizeof header, file);
    if (rc != kOk) {
        return rc;
    }
    std::unique_ptr<CNBMemoFile> created(new CNBMemoFile());
    created->m_strPath = path;
    created->m_file = std::move(file);
    rc = created->Load();
    if (rc != kOk) {
        return rc;
    }
    memo = std::move(created);
    return kOk;
}

int32_t CNBMemoFile::Open(CNBFileSystem& fs, const std::string& path, bool readOnly,
                          std::unique_ptr<CNBMemoFile>& memo) {
    memo.reset();
    std::unique_ptr<CNBFile> file;
    const int32_t rc = fs.Open(path, readOnly ? NBOpenMode::kRead : NBOpenMode::kReadWrite, file);
    if (rc != kOk) {
        return rc;
    }
    std::unique_ptr<CNBMemoFile> opened(new CNBMemoFile());
    opened->m_strPath = path;
    opened->m_file = std::move(file);
    opened->m_bReadOnly = readOnly;
    const int32_t loaded = opened->Load();
    if (loaded != kOk) {
        return loaded;
    }
    memo = std::move(opened);
    return kOk;
}

CNBMemoFile::~CNBMemoFile() {
    // Callers flush; this only keeps an oversight from losing memos.
    if (m_cache) {
        Flush();
    }
}

int32_t CNBMemoFile::Load() {
    const int64_t size = m_file->Size();
    if (size < 0) {
        return static_cast<int32_t>(size);
    }
    char header[24];
    if (static_cast<uint64_t>(size) < kMemoHeaderSize) {
        return kErrData;
    }
    const int64_t got = m_file->ReadAt(0, header, sizeof header);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    if (got != static_cast<int64_t>(sizeof header)) {
        return kErrData;
    }
    const uint32_t nextFree = LoadBe32(header);
    const uint16_t blockSize = static_cast<uint16_t>(static_cast<unsigned char>(header[6]) << 8 |
                                                     static_cast<unsigned char>(header[7]));
    // FirstBlock and BlocksFor divide by this value.
    if (blockSize == 0) {
        return kErrData;
    }
    // Stored before the next test, because FirstBlock uses it. With 64-byte blocks and next free
    // block 10, block 9 starts at 576, so the file must be longer than 576 bytes.
    m_nBlockSize = blockSize;
    // The last memo need not fill its last block, so only block nextFree - 1
    // has to start inside the file.
    if (nextFree < FirstBlock() || (nextFree > FirstBlock() && uint64_t{nextFree - 1} * blockSize >=
                                                                   static_cast<uint64_t>(size))) {
        return kErrData;
    }
    m_nNextFree = nextFree;
    m_nDataFileId = 0;
    // Shifts in the bytes from the highest down, undoing the low-byte-first loop in Create.
    for (int i = 7; i >= 0; --i) {
        m_nDataFileId = m_nDataFileId << 8 | static_cast<unsigned char>(header[16 + i]);
    }
    m_cache = std::make_unique<CNBBlockCache>(*m_file, kMemoHeaderSize, kCacheBlockBytes,
                                              kDefaultCacheBudget);
    return kOk;
}

int32_t CNBMemoFile::Reload() {
    // The cache goes before Load so that blocks read under the old header are not served
    // afterwards; the flag is cleared because m_nNextFree is about to be replaced from the file.
    m_cache.reset();
    m_bHeaderDirty = false;
    return Load();
}

int32_t CNBMemoFile::ReadEntryHeader(uint32_t block, uint32_t& length) {
    length = 0;
    if (block < FirstBlock() || block >= m_nNextFree) {
        return kErrData;
    }
    // Multiplied in 64 bits: a 32-bit block number times the block size can pass 4 GiB.
    const uint64_t start = uint64_t{block} * m_nBlockSize;
    if (start + kMemoEntryHeaderSize > m_cache->End()) {
        return kErrData;
    }
    char entry[kMemoEntryHeaderSize];
    const int32_t rc = m_cache->Read(start, entry, sizeof entry);
    if (rc != kOk) {
        return rc;
    }
    const uint32_t type = LoadBe32(entry);
    const uint32_t stored = LoadBe32(entry + 4);
    const uint64_t end = start + kMemoEntryHeaderSize + stored;
    if ((type != kMemoTypeText && type != kMemoTypePicture) || stored > kMemoMaxLength ||
        end > uint64_t{m_nNextFree} * m_nBlockSize || end > m_cache->End()) {
        return kErrData;
    }
    length = stored;
    return kOk;
}

int32_t CNBMemoFile::ReadLength(uint32_t block, uint32_t& length) {
    length = 0;
    return block == 0 ? kOk : ReadEntryHeader(block, length);
}

int32_t CNBMemoFile::Read(uint32_t block, std::string& bytes) {
    bytes.clear();
    if (block == 0) {
        return kOk;
    }
    uint32_t length = 0;
    int32_t rc = ReadEntryHeader(block, length);
    if (rc != kOk) {
        return rc;
    }
    bytes.resize(length);
    rc = m_cache->Read(uint64_t{block} * m_nBlockSize + kMemoEntryHeaderSize, bytes.data(), length);
    if (rc != kOk) {
        bytes.clear();
    }
    return rc;
}

int32_t CNBMemoFile::Write(uint32_t& block, const char* bytes, size_t length) {
    if (m_bReadOnly) {
        return kErrReadOnly;
    }
    if (length > kMemoMaxLength) {
        return kErrTooLarge;
    }
    if (length == 0) {
        block = 0;
        return kOk;
    }
    // Room is counted in blocks, entry header included: 56 bytes fill one 64-byte block and 57
    // need two, so a 57-byte memo cannot replace a 50-byte one in place. The old room is judged by
    // the stored length, so a memo rewritten shorter gives up its spare blocks for later reuse.
    const uint64_t needed = BlocksFor(length);
    uint32_t target = 0;
    uint32_t oldLength = 0;
    // An old reference that does not hold a memo (damaged) is left alone and
    // the memo goes to fresh blocks.
    if (block != 0 && ReadEntryHeader(block, oldLength) == kOk && BlocksFor(oldLength) >= needed) {
        target = block;
    } else {
        // Added in 64 bits so the sum cannot wrap; the next free block has to stay a 32-bit
        // number.
        if (uint64_t{m_nNextFree} + needed > UINT32_MAX) {
            return kErrTooLarge;
        }
        target = m_nNextFree;
    }
    const uint64_t start = uint64_t{target} * m_nBlockSize;
    char entry[kMemoEntryHeaderSize];
    StoreBe32(entry, kMemoTypeText);
    StoreBe32(entry + 4, static_cast<uint32_t>(length));
    int32_t rc = m_cache->Write(start, entry, sizeof entry);
    if (rc == kOk) {
        rc = m_cache->Write(start + kMemoEntryHeaderSize, bytes, length);
    }
    // The second test holds only for an append, since ReadEntryHeader refuses blocks at or past
    // m_nNextFree. With 64-byte blocks a 100-byte memo uses 108 of 128 bytes, so 20 zeros follow.
    if (rc == kOk && target == m_nNextFree) {
        // Fill the last block so that the next memo starts on a block boundary
        // inside the file.
        const uint64_t used = kMemoEntryHeaderSize + length;
        const size_t pad = static_cast<size_t>(needed * m_nBlockSize - used);
        if (pad > 0) {
            const std::vector<char> zeros(pad, '\0');
            rc = m_cache->Write(start + used, zeros.data(), pad);
        }
        if (rc == kOk) {
            // Moves only after every write has succeeded, so a failed append leaves its blocks to
            // be taken by the next one.
            m_nNextFree = static_cast<uint32_t>(m_nNextFree + needed);
            m_bHeaderDirty = true;
        }
    }
    if (rc != kOk) {
        return rc;
    }
    block = target;
    return kOk;
}

int32_t CNBMemoFile::Flush() {
    if (m_bReadOnly) {
        return kOk;
    }
    // Blocks go first: if that fails, the header is not written and still names the older next
    // free block, and the flag stays as it was for another try.
    int32_t rc = m_cache->Flush();
    if (rc != kOk || !m_bHeaderDirty) {
        return rc;
    }
    char next[4];
    StoreBe32(next, m_nNextFree);
    rc = m_file->WriteAt(0, next, sizeof next);
    if (rc == kOk) {
        m_bHeaderDirty = false;
    }
    return rc;
}

// Reaches only what has been written to the file; cached blocks and a moved next free block need
// Flush first.
int32_t CNBMemoFile::Sync() {
    return m_bReadOnly ? kOk : m_file->Sync();
}

}  // namespace nbcb
