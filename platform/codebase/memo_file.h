#pragma once
// CNBMemoFile: one .FPT memo file beside a data file.
//
//   0    u32 BE  next free block
//   6    u16 BE  block size (64)
//   16   u64 LE  id of the data file it belongs to (0: not known)
//   ...  zero up to 512 bytes (the header takes blocks 0..7)
//   a memo at block b (offset b × 64):
//        u32 BE type (1 = text), u32 BE length, then the bytes, padded to whole blocks
//
// A memo is addressed by its first block; block 0 means no memo (the data
// file's M field holds blanks). Writing a memo over an old one reuses the old
// blocks when the new bytes fit in them, else appends fresh blocks at the
// next free one; the old blocks become garbage that pack / memo compress
// reclaims. Every length and block number read from the file is checked
// against the file's size and the next free block (kErrData otherwise), so
// a damaged file never sizes an allocation.
//
//     std::unique_ptr<nbcb::CNBMemoFile> memo;
//     nbcb::CNBMemoFile::Create(fs, "/db/DEFECTS.FPT", true, memo);
//     uint32_t block = 0;                          // no memo yet
//     memo->Write(block, "ab\0cd", 5);             // block is now 8
//     std::string bytes;
//     memo->Read(block, bytes);                    // the five bytes, zero byte included
//     memo->Flush();
//
// One object is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codebase/engine_codes.h"
#include "platform/codebase/file_system.h"

namespace nbcb {

inline constexpr size_t kMemoHeaderSize = 512;
inline constexpr uint16_t kMemoBlockSize = 64;
inline constexpr size_t kMemoEntryHeaderSize = 8;
// Longest memo this engine writes or reads.
inline constexpr uint32_t kMemoMaxLength = 256u << 20;

class CNBMemoFile {
public:
    static constexpr size_t kDefaultCacheBudget = 256 << 10;

    // As CNBDataFile::Create: the file, its header, synced with its directory.
    static int32_t Create(CNBFileSystem& fs, const std::string& path, bool failIfExists,
                          std::unique_ptr<CNBMemoFile>& memo, uint64_t dataFileId = 0);
    // kErrFileNotFound, kErrOpen, kErrRead, or kErrData for a damaged header
    // (block size 0, next free block before the header or past the file's end).
    // Block sizes other than 64 written by other programs are read.
    static int32_t Open(CNBFileSystem& fs, const std::string& path, bool readOnly,
                        std::unique_ptr<CNBMemoFile>& memo);

    ~CNBMemoFile();
    CNBMemoFile(const CNBMemoFile&) = delete;
    CNBMemoFile& operator=(const CNBMemoFile&) = delete;

    const std::string& Path() const { return m_strPath; }
    uint32_t NextFreeBlock() const { return m_nNextFree; }
    uint16_t BlockSize() const { return m_nBlockSize; }
    uint64_t DataFileId() const { return m_nDataFileId; }
    // Forgets every cached byte, changed ones included, and reads the header again.
    int32_t Reload();

    // The memo at `block`; block 0 gives an empty memo. kErrData when the
    // block lies in the header or past the next free block, or the length
    // runs past it or past kMemoMaxLength.
    int32_t Read(uint32_t block, std::string& bytes);
    // Only the length (for f4memoLen without reading the bytes).
    int32_t ReadLength(uint32_t block, uint32_t& length);

    // Stores `length` bytes as the memo that was at `block` (0: none) and sets
    // `block` to where it now is; an empty memo sets block 0 and frees nothing.
    // kErrTooLarge past kMemoMaxLength or when block numbers would overflow.
    int32_t Write(uint32_t& block, const char* bytes, size_t length);

    // Dirty blocks, then the header when the next free block moved. No sync.
    int32_t Flush();
    int32_t Sync();
    void SetCacheBudget(size_t bytes) { m_cache->SetBudget(bytes); }
    void SetCachePool(CNBCachePool& pool) { m_cache->SetPool(pool); }

private:
    CNBMemoFile() = default;
    int32_t Load();
    int32_t ReadEntryHeader(uint32_t block, uint32_t& length);
    // The header takes the blocks before this one.
    uint32_t FirstBlock() const {
        return static_cast<uint32_t>((kMemoHeaderSize + m_nBlockSize - 1) / m_nBlockSize);
    }
    uint64_t BlocksFor(uint64_t length) const {
        return (kMemoEntryHeaderSize + length + m_nBlockSize - 1) / m_nBlockSize;
    }

    std::string m_strPath;
    std::unique_ptr<CNBFile> m_file;
    std::unique_ptr<CNBBlockCache> m_cache;
    bool m_bReadOnly = false;
    bool m_bHeaderDirty = false;
    uint32_t m_nNextFree = 0;
    uint16_t m_nBlockSize = kMemoBlockSize;
    uint64_t m_nDataFileId = 0;
};

}  // namespace nbcb
