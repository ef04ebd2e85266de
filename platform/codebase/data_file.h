#pragma once
// CNBDataFile: one .NBT data file (xBase layout).
//
//   0   u8   version: 0x03, or 0xF5 when the table has memo fields
//   1   u8×3 date of the last update: years since 1900, month, day
//   4   u32  record count (little-endian, as every number here)
//   8   u16  header length = 32 + 32 × fields + 1
//   10  u16  record length = 1 + Σ widths
//   16  u64  file id (random, never 0; 0 = written by another program)
//   28  u8   0x02 when the table has memo fields
//   29  u8   code page 0x03 (Windows-1252)
//   32  32-byte field descriptors: name (≤10, NUL-padded, upper case), type,
//       u32 offset in the record, width, decimals
//       0x0D
//       records: ' ' live / '*' deleted, then the fields
//       0x1A
//
// Open checks every header value (record length, header length, count ×
// length against the file size, each descriptor's type and width) and
// answers kErrData for anything out of bounds, so that a damaged or hostile
// file is never read past its end nor used to size an allocation. Other
// version bytes, a zero file id and a missing 0x1A are tolerated.
//
// Records are numbered from 1. Reads and writes go through a write-back
// block cache; WriteRecord is the one place where record bytes are changed
// (the seam for the transaction log), AppendRecord adds at count + 1, and
// Flush writes dirty blocks, the header and the end marker.
//
//     std::vector<nbcb::CNBFieldDesc> fields = {
//         nbcb::MakeFieldDesc("idRecord", 'N', 10, 0),
//         nbcb::MakeFieldDesc("Subject", 'C', 255, 0)};
//     std::unique_ptr<nbcb::CNBDataFile> data;
//     int32_t rc = nbcb::CNBDataFile::Create(fs, "/db/DEFECTS.NBT", fields, true, data);
//     std::vector<char> record(data->RecordLength());
//     data->BlankRecord(record.data());
//     nbcb::AssignLong(data->Fields()[0], record.data() + data->Fields()[0].m_nOffset, 42);
//     uint32_t recno = 0;
//     rc = data->AppendRecord(record.data(), recno);  // recno == 1
//     rc = data->Flush();
//     rc = data->Sync();
//
// One object is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/engine_codes.h"
#include "platform/codebase/field_codec.h"
#include "platform/codebase/file_system.h"

namespace nbcb {

inline constexpr size_t kDataHeaderSize = 32;
inline constexpr size_t kFieldDescriptorSize = 32;
inline constexpr char kRecordLive = ' ';
inline constexpr char kRecordDeleted = '*';

class CNBDataFile {
public:
    // Default cache budget of one data file.
    static constexpr size_t kDefaultCacheBudget = 1 << 20;

    // Creates the file (kCreateNew when `failIfExists`, else replacing it)
    // with a new random file id, writes its header and end marker and syncs
    // the file and its directory. kErrLayout for an empty or invalid field
    // list (CheckFieldDesc, duplicate names, record longer than 65535).
    // The fields' offsets are assigned here; the names are upper-cased.
    static int32_t Create(CNBFileSystem& fs, const std::string& path,
                          const std::vector<CNBFieldDesc>& fields, bool failIfExists,
                          std::unique_ptr<CNBDataFile>& data);

    // kErrFileNotFound, kErrOpen, kErrRead, or kErrData for a damaged header.
    // Takes no lock (Lock does).
    static int32_t Open(CNBFileSystem& fs, const std::string& path, bool readOnly,
                        std::unique_ptr<CNBDataFile>& data);

    ~CNBDataFile();
    CNBDataFile(const CNBDataFile&) = delete;
    CNBDataFile& operator=(const CNBDataFile&) = delete;

    // Non-blocking flock on the file: kErrInUse when another opener holds it.
    int32_t Lock(NBLockKind kind);

    const std::string& Path() const { return m_strPath; }
    bool ReadOnly() const { return m_bReadOnly; }
    uint64_t FileId() const { return m_nFileId; }
    bool HasMemo() const { return m_bHasMemo; }
    uint32_t RecordCount() const { return m_nRecordCount; }
    uint16_t RecordLength() const { return m_nRecordLength; }
    uint16_t HeaderLength() const { return m_nHeaderLength; }
    const std::vector<CNBFieldDesc>& Fields() const { return m_fields; }
    // Index into Fields() of the field of that name (any case), or -1.
    int FieldIndex(const char* name) const;

    // A live record of blanks (RecordLength() bytes).
    void BlankRecord(char* record) const;

    // Copies record `recno` (1..count) into `record`: kErrParam out of range,
    // kErrRead when the file lost bytes it should have.
    int32_t ReadRecord(uint32_t recno, char* record);
    // Copies `count` records from `recno` on into `records`; what the cache
    // does not hold comes from the file and is not kept (a scan).
    int32_t ReadRecords(uint32_t recno, uint32_t count, char* records);
    // Overwrites record `recno` (1..count) in the cache. kErrReadOnly on a
    // read-only file.
    int32_t WriteRecord(uint32_t recno, const char* record);
    // Adds the record at count + 1; `recno` receives its number.
    // kErrTooLarge when the count would pass UINT32_MAX.
    int32_t AppendRecord(const char* record, uint32_t& recno);

    // Loads the blocks of these records (any order, out of range ignored)
    // that are not cached, in file order, neighbours with one read.
    int32_t Prefetch(std::vector<uint32_t>& recnos);

    // Writes dirty blocks, then the header (count, date) and the end marker
    // when the count changed. No sync.
    int32_t Flush();
    // fdatasync of the file (after Flush).
    int32_t Sync();

    // Gives a file written by another program (id 0) or one whose index must
    // stop matching a fresh random id; written with the header at Flush.
    int32_t AssignNewFileId();

    // Forgets every cached byte, changed ones included, and reads the header
    // again (the file's bytes after a rollback).
    int32_t Reload();

    void SetCacheBudget(size_t bytes) { m_cache->SetBudget(bytes); }
    void SetCachePool(CNBCachePool& pool) { m_cache->SetPool(pool); }
    size_t CachedBytes() const { return m_cache->CachedBytes(); }

    // The header as it would be written now (for tests and the next issue's log).
    void EncodeHeader(char* header32) const;

private:
    CNBDataFile() = default;
    int32_t Load();
    uint64_t RecordOffset(uint32_t recno) const {
        return m_nHeaderLength + static_cast<uint64_t>(recno - 1) * m_nRecordLength;
    }

    std::string m_strPath;
    std::unique_ptr<CNBFile> m_file;
    std::unique_ptr<CNBBlockCache> m_cache;
    std::vector<CNBFieldDesc> m_fields;
    bool m_bReadOnly = false;
    bool m_bHasMemo = false;
    bool m_bHeaderDirty = false;
    char m_header[kDataHeaderSize] = {};  // as read; bytes we do not own are kept
    uint32_t m_nRecordCount = 0;
    uint32_t m_nMarkedCount = 0;  // count when the end marker was last written
    uint16_t m_nHeaderLength = 0;
    uint16_t m_nRecordLength = 0;
    uint64_t m_nFileId = 0;
};

// A random, non-zero 64-bit file id (getrandom).
uint64_t NewFileId();

}  // namespace nbcb
