/*
 * Creates, opens, reads and writes one table file, keeping the header in memory and the records
 * behind a block cache. Create writes a complete empty file and then runs the same Load as Open,
 * so callers receive an object only after its header on disk has passed the checks. Record calls
 * turn a record number into a file offset and go to the cache; a successful write or append also
 * marks the header dirty. Flush depends on that mark and writes the records first and the header
 * last. Reload drops the cached state and loads the file again.
 */
#include "platform/codebase/data_file.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/codebase/byte_order.h"

namespace nbcb {

namespace {

constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr uint8_t kVersionPlain = 0x03;
constexpr uint8_t kVersionMemo = 0xF5;
constexpr uint8_t kCodePage1252 = 0x03;
// Records per cache block aim at this many bytes. Small blocks, because a
// seek or a walk in tag order reads records in random order and every
// cache miss copies a whole block.
constexpr size_t kBlockBytes = 4 << 10;

// Offsets assigned, names checked and unique; kErrLayout otherwise.
int32_t CheckLayout(std::vector<CNBFieldDesc>& fields) {
    // The header length is stored in 16 bits: 2046 fields give 65505 and fit, 2047 give 65537 and
    // do not.
    if (fields.empty() || 32 + 32 * fields.size() + 1 > UINT16_MAX) {
        return kErrLayout;
    }
    // Byte 0 of a record is the live/deleted mark, so fields start at 1. Widths 10, 12 and 8 get
    // offsets 1, 11 and 23, and the final value is the record length.
    uint32_t offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (CheckFieldDesc(fields[i]) != kOk) {
            return kErrLayout;
        }
        for (size_t j = 0; j < i; ++j) {
            // An exact comparison is enough because both callers build the descriptors with
            // MakeFieldDesc, which folds names to upper case.
            if (std::strcmp(fields[i].m_szName, fields[j].m_szName) == 0) {
                return kErrLayout;
            }
        }
        fields[i].m_nOffset = offset;
        offset += fields[i].m_nWidth;
    }
    return offset <= UINT16_MAX ? kOk : kErrLayout;
}

bool HasMemoField(const std::vector<CNBFieldDesc>& fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [](const CNBFieldDesc& f) { return f.m_cType == 'M'; });
}

void StampToday(char* header) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year already counts from 1900; the clamp keeps it in one byte. tm_mon counts from 0,
    // hence the + 1 below.
    header[1] = static_cast<char>(std::clamp(local.tm_year, 0, 255));
    header[2] = static_cast<char>(local.tm_mon + 1);
    header[3] = static_cast<char>(local.tm_mday);
}

}  // namespace

uint64_t NewFileId() {
    uint64_t id = 0;
    // Zero means a file without an id of its own, so both the random draw and the fallback are
    // repeated until the result differs from it.
    while (id == 0) {
        if (::getrandom(&id, sizeof id, 0) != static_cast<ssize_t>(sizeof id)) {
            // No entropy source: still distinct per call and per process.
            static std::atomic<uint64_t> s_nCounter{0};
            // The counter changes on every call and its multiplier is odd, so two calls that read
            // the same clock tick still get different values.
            id =
                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) *
                    0x9E3779B97F4A7C15ull ^
                (s_nCounter.fetch_add(1) + 1) * 0xBF58476D1CE4E5B9ull;
        }
    }
    return id;
}

int32_t CNBDataFile::Create(CNBFileSystem& fs, const std::string& path,
                            const std::vector<CNBFieldDesc>& fields, bool failIfExists,
                            std::unique_ptr<CNBDataFile>& data) {
    // Destroys whatever the caller's pointer held, and a failed call leaves it null. `fields` must
    // therefore not refer into that old object.
    data.reset();
    std::vector<CNBFieldDesc> layout = fields;
    for (CNBFieldDesc& field : layout) {
        field = MakeFieldDesc(field.m_szName, field.m_cType, field.m_nWidth, field.m_nDecimals);
    }
    if (CheckLayout(layout) != kOk) {
        return kErrLayout;
    }
    const bool memo = HasMemoField(layout);
    const size_t headerLength = kDataHeaderSize + kFieldDescriptorSize * layout.size() + 1;
    // One byte more than the header, for the end marker. The zero fill supplies the record count
    // of 0 and the NUL padding of the names. Six fields give a header of 32 + 192 + 1 = 225 bytes
    // and a file of 226.
    std::vector<char> bytes(headerLength + 1, '\0');
    bytes[0] = static_cast<char>(memo ? kVersionMemo : kVersionPlain);
    StampToday(bytes.data());
    internal::StoreLe(&bytes[8], headerLength, 2);
    // CheckLayout has refused an empty list, so back() exists, and has assigned the offsets. A
    // last field at 40 with width 10 gives 50.
    internal::StoreLe(&bytes[10], layout.back().m_nOffset + layout.back().m_nWidth, 2);
    internal::StoreLe(&bytes[16], NewFileId(), 8);
    bytes[28] = memo ? 0x02 : 0x00;
    bytes[29] = kCodePage1252;
    for (size_t i = 0; i < layout.size(); ++i) {
        char* d = &bytes[kDataHeaderSize + kFieldDescriptorSize * i];
        std::memcpy(d, layout[i].m_szName, std::strlen(layout[i].m_szName));
        d[11] = layout[i].m_cType;
        internal::StoreLe(d + 12, layout[i].m_nOffset, 4);
        // The width has a single byte on disk, and Load reads it back as unsigned, so 255 is the
        // largest value that survives.
        d[16] = static_cast<char>(layout[i].m_nWidth);
        d[17] = static_cast<char>(layout[i].m_nDecimals);
    }
    bytes[headerLength - 1] = kHeaderEnd;
    bytes[headerLength] = kFileEnd;
    std::unique_ptr<CNBFile> file;
    int32_t rc = CreateFileWithHeader(fs, path, failIfExists, bytes.data(), bytes.size(), file);
    if (rc != kOk) {
        return rc;
    }
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<CNBDataFile> created(new CNBDataFile());
    created->m_strPath = path;
    created->m_file = std::move(file);
    // Fills the members from the bytes just written, through the same checks as Open, instead of
    // setting them a second way.
    rc = created->Load();
    if (rc != kOk) {
        return rc;
    }
    data = std::move(created);
    return kOk;
}

int32_t CNBDataFile::Open(CNBFileSystem& fs, const std::string& path, bool readOnly,
                          std::unique_ptr<CNBDataFile>& data) {
    data.reset();
    std::unique_ptr<CNBFile> file;
    const int32_t rc = fs.Open(path, readOnly ? NBOpenMode::kRead : NBOpenMode::kReadWrite, file);
    if (rc != kOk) {
        return rc;
    }
    std::unique_ptr<CNBDataFile> opened(new CNBDataFile());
    opened->m_strPath = path;
    opened->m_file = std::move(file);
    opened->m_bReadOnly = readOnly;
    const int32_t loaded = opened->Load();
    if (loaded != kOk) {
        return loaded;
    }
    data = std::move(opened);
    return kOk;
}

CNBDataFile::~CNBDataFile() {
    // Callers flush; this only keeps an oversight from losing records.
    if (m_cache) {
        // The result is lost here, so a caller that needs to know about a failed write must call
        // Flush itself. The cache is null when Load failed, and then there is nothing to write.
        Flush();
    }
}

int32_t CNBDataFile::Load() {
    const int64_t size = m_file->Size();
    if (size < 0) {
        return static_cast<int32_t>(size);
    }
    if (static_cast<uint64_t>(size) < kDataHeaderSize) {
        return kErrData;
    }
    const int64_t got = m_file->ReadAt(0, m_header, kDataHeaderSize);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    if (got != static_cast<int64_t>(kDataHeaderSize)) {
        return kErrData;
    }
    const uint32_t count = static_cast<uint32_t>(internal::GetLe(m_header + 4, 4));
    const uint16_t headerLength = static_cast<uint16_t>(internal::GetLe(m_header + 8, 2));
    const uint16_t recordLength = static_cast<uint16_t>(internal::GetLe(m_header + 10, 2));
    // At least one descriptor and the end byte, and all of it inside the file.
    if (headerLength < kDataHeaderSize + kFieldDescriptorSize + 1 ||
        headerLength > static_cast<uint64_t>(size) || recordLength < 2) {
        return kErrData;
    }
    // The length was checked against the file size above, so the buffer is no larger than the
    // file.
    std::vector<char> header(headerLength);
    if (m_file->ReadAt(0, header.data(), headerLength) != headerLength) {
        return kErrData;
    }
    std::vector<CNBFieldDesc> fields;
    size_t pos = kDataHeaderSize;
    while (pos < headerLength && header[pos] != kHeaderEnd) {
        // With a header length of 144, the fourth descriptor starts at 128 and would end at 160,
        // so it is refused before its bytes are read.
        if (pos + kFieldDescriptorSize >= headerLength) {
            return kErrData;  // a descriptor cut off, or no room for the end byte
        }
        const char* d = &header[pos];
        // The name is handled as a C string from here on; without a NUL in its 11 bytes, reading
        // it would run into the type and offset.
        if (std::memchr(d, '\0', 11) == nullptr) {
            return kErrData;
        }
        CNBFieldDesc field =
            MakeFieldDesc(d, d[11], static_cast<uint8_t>(d[16]), static_cast<uint8_t>(d[17]));
        // Offsets are recomputed from the widths: older writers stored memory
        // addresses there.
        fields.push_back(field);
        pos += kFieldDescriptorSize;
    }
    if (pos >= headerLength || fields.empty()) {
        return kErrData;
    }
    // A bad layout found in a file is damage, not a caller's mistake, so kErrLayout becomes
    // kErrData.
    if (CheckLayout(fields) != kOk) {
        return kErrData;
    }
    if (fields.back().m_nOffset + fields.back().m_nWidth != recordLength) {
        return kErrData;
    }
    // The sum needs 64 bits: a count of 0xFFFFFFFF with 50-byte records and a 225-byte header
    // would wrap to 175 in 32 bits and pass. Extra bytes after the records are accepted, and the
    // end marker is not required.
    if (headerLength + uint64_t{count} * recordLength > static_cast<uint64_t>(size)) {
        return kErrData;
    }
    m_fields = std::move(fields);
    m_nRecordCount = count;
    // Counts as marked even if the file has no end marker; Flush writes one only once the count
    // changes.
    m_nMarkedCount = count;
    m_nHeaderLength = headerLength;
    m_nRecordLength = recordLength;
    m_nFileId = internal::GetLe(m_header + 16, 8);
    m_bHasMemo = HasMemoField(m_fields);
    // Blocks hold whole records, so no record straddles two blocks: 50-byte records go 81 to a
    // block of 4050 bytes. A record longer than the target gets a block to itself.
    const size_t perBlock = std::max<size_t>(1, kBlockBytes / recordLength);
    m_cache = std::make_unique<CNBBlockCache>(*m_file, headerLength, perBlock * recordLength,
                                              kDefaultCacheBudget);
    return kOk;
}

int32_t CNBDataFile::Reload() {
    // The new cache starts with the default budget, so a budget or pool set before has to be set
    // again. If Load fails the cache stays null, and record calls must not follow.
    m_cache.reset();
    m_bHeaderDirty = false;
    return Load();
}

int32_t CNBDataFile::Lock(NBLockKind kind) {
    return m_file->TryLock(kind);
}

int CNBDataFile::FieldIndex(const char* name) const {
    if (name == nullptr || std::strlen(name) > kFieldNameMax) {
        return -1;
    }
    // Only the name matters, folded to upper case like the stored ones; type and width are
    // fillers.
    const CNBFieldDesc wanted = MakeFieldDesc(name, 'C', 1, 0);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (std::strcmp(m_fields[i].m_szName, wanted.m_szName) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CNBDataFile::BlankRecord(char* record) const {
    std::memset(record, ' ', m_nRecordLength);
    record[0] = kRecordLive;
}

int32_t CNBDataFile::ReadRecord(uint32_t recno, char* record) {
    if (recno < 1 || recno > m_nRecordCount) {
        return kErrParam;
    }
    return m_cache->Read(RecordOffset(recno), record, m_nRecordLength);
}

int32_t CNBDataFile::ReadRecords(uint32_t recno, uint32_t count, char* records) {
    // The count is compared first so that the subtraction cannot wrap. With 10 records and a count
    // of 3, the last valid start is 8.
    if (recno < 1 || count > m_nRecordCount || recno > m_nRecordCount - count + 1) {
        return kErrParam;
    }
    return m_cache->ReadThrough(RecordOffset(recno), records,
                                static_cast<size_t>(count) * m_nRecordLength);
}

int32_t CNBDataFile::WriteRecord(uint32_t recno, const char* record) {
    if (m_bReadOnly) {
        return kErrReadOnly;
    }
    if (recno < 1 || recno > m_nRecordCount) {
        return kErrParam;
    }
    const int32_t rc = m_cache->Write(RecordOffset(recno), record, m_nRecordLength);
    if (rc == kOk) {
        // The count is unchanged, but Flush does nothing while the header is clean, so without
        // this the changed block would stay in the cache.
        m_bHeaderDirty = true;
    }
    return rc;
}

int32_t CNBDataFile::AppendRecord(const char* record, uint32_t& recno) {
    recno = 0;
    if (m_bReadOnly) {
        return kErrReadOnly;
    }
    if (m_nRecordCount == UINT32_MAX) {
        return kErrTooLarge;
    }
    // Lands where the end marker stands; Flush writes a new marker behind the last record. The
    // count grows only after the cache took the record, so a failed append leaves the table as it
    // was.
    const int32_t rc = m_cache->Write(RecordOffset(m_nRecordCount + 1), record, m_nRecordLength);
    if (rc != kOk) {
        return rc;
    }
    recno = ++m_nRecordCount;
    m_bHeaderDirty = true;
    return kOk;
}

int32_t CNBDataFile::Prefetch(std::vector<uint32_t>& recnos) {
    // Sorts the caller's own vector, so its order is changed on return.
    std::sort(recnos.begin(), recnos.end());
    std::vector<uint64_t> offsets;
    offsets.reserve(recnos.size());
    for (uint32_t recno : recnos) {
        if (recno >= 1 && recno <= m_nRecordCount) {
            offsets.push_back(RecordOffset(recno));
        }
    }
    return m_cache->Prefetch(offsets);
}

void CNBDataFile::EncodeHeader(char* header32) const {
    // Starts from the header as read, so bytes not set below, such as a foreign version byte, go
    // back unchanged.
    std::memcpy(header32, m_header, kDataHeaderSize);
    StampToday(header32);
    internal::StoreLe(header32 + 4, m_nRecordCount, 4);
    internal::StoreLe(header32 + 16, m_nFileId, 8);
}

int32_t CNBDataFile::AssignNewFileId() {
    if (m_bReadOnly) {
        return kErrReadOnly;
    }
    m_nFileId = NewFileId();
    m_bHeaderDirty = true;
    return kOk;
}

int32_t CNBDataFile::Flush() {
    if (m_bReadOnly || !m_bHeaderDirty) {
        return kOk;
    }
    int32_t rc = kOk;
    // The marker goes through the cache because its position can lie in the same block as the last
    // records.
    if (m_nRecordCount != m_nMarkedCount) {
        rc = m_cache->Write(RecordOffset(m_nRecordCount + 1), &kFileEnd, 1);
    }
    if (rc == kOk) {
        rc = m_cache->Flush();
    }
    if (rc != kOk) {
        return rc;
    }
    char header[kDataHeaderSize];
    EncodeHeader(header);
    // Written after the blocks, so that the count in the file does not cover records that have yet
    // to be written. On failure the header stays dirty and the next Flush tries again.
    rc = m_file->WriteAt(0, header, kDataHeaderSize);
    if (rc != kOk) {
        return rc;
    }
    std::memcpy(m_header, header, kDataHeaderSize);
    m_bHeaderDirty = false;
    m_nMarkedCount = m_nRecordCount;
    return kOk;
}

int32_t CNBDataFile::Sync() {
    return m_bReadOnly ? kOk : m_file->Sync();
}

}  // namespace nbcb
