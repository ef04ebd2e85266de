/*
 * Writes a configuration as a Palm OS record database and reads it back. The file holds a header,
 * a list of eight-byte record entries and then the record bytes, with numbers stored highest byte
 * first. Writing builds the records in memory, notes where each starts and sends the whole image
 * in one write. Reading checks the header and the offsets first, then fills a scratch
 * configuration that replaces the caller's once everything has been read. Both directions rely on
 * the same fixed record order, so a change to one needs the same change in the other.
 */
#include "client/config/files/fenlark_config_db.h"

#include <cstring>
#include <ctime>
#include <string>

#include "common/files/nb_file.h"

namespace {

constexpr char kFenlarkDbName[] = "Fenlark-Config";
constexpr int32_t kFenlarkDbNameBytes = 32;
constexpr int32_t kFenlarkDbVersionAt = 34;
constexpr int32_t kFenlarkDbCreatedAt = 36;
constexpr int32_t kFenlarkDbModifiedAt = 40;
constexpr int32_t kFenlarkDbBackupAt = 44;
constexpr int32_t kFenlarkFlagBytes = kFenlarkFieldCount;
// The records of a version-0 database.
constexpr int32_t kFenlarkV0Records = 10;

void FenlarkDbPutU32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

uint32_t FenlarkDbGetU32(const uint8_t* at) {
    // The bytes are widened to unsigned first; as plain ints, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

uint16_t FenlarkDbGetU16(const uint8_t* at) {
    return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

void FenlarkDbText(std::string& image, const CNBString& text) {
    image.append(text.GetText(), static_cast<size_t>(text.GetLength()));
    image += '\0';
}

// One byte per field in table order, with any non-zero flag stored as 1.
void FenlarkDbFlags(std::string& image, const uint16_t* flags) {
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        image += static_cast<char>(flags[field] != 0 ? 1 : 0);
    }
}

// The record's bytes, [offset, end) of the file.
bool FenlarkDbRecord(CNBFile& file, uint32_t offset, uint32_t end, std::string& bytes) {
    // An empty range succeeds with no bytes and no file access, which is how a record the database
    // lacks is read.
    bytes.assign(end > offset ? end - offset : 0, '\0');
    if (bytes.empty()) {
        return true;
    }
    return file.Seek(offset) &&
           file.Read(bytes.data(), static_cast<int32_t>(bytes.size())) ==
               static_cast<int32_t>(bytes.size()) &&
           !file.HasError();
}

// Up to the first NUL, within the record.
void FenlarkDbTextOf(const std::string& bytes, CNBString& text) {
    const size_t nul = bytes.find('\0');
    const size_t n = nul == std::string::npos ? bytes.size() : nul;
    text.AssignBytes(bytes.data(), static_cast<int32_t>(n));
}

// Fields past the end of the record take the missing value: a record of 4 bytes sets fields 0 to 3
// from the file and fields 4 and 5 from missing.
void FenlarkDbFlagsOf(const std::string& bytes, uint16_t* flags, uint16_t missing) {
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        flags[field] = static_cast<size_t>(field) < bytes.size()
                           ? static_cast<uint16_t>(static_cast<uint8_t>(bytes[field]))
                           : missing;
    }
}

}  // namespace

FenlarkConfigHeader::FenlarkConfigHeader() {
    std::memcpy(m_header, kFenlarkDbName, sizeof kFenlarkDbName - 1);
    m_header[33] = 8;
    m_header[35] = 1;
    SetPalmDateNow(m_header + kFenlarkDbCreatedAt);
    std::memcpy(m_header + kFenlarkDbModifiedAt, m_header + kFenlarkDbCreatedAt, 4);
    std::memcpy(m_header + 60, "rsrc", 4);
    std::memcpy(m_header + 64, "FNLK", 4);
    for (int32_t record = 0; record < kFenlarkRecordCount; ++record) {
        m_entries[record].m_uniqueId[2] = static_cast<uint8_t>(record + 1);
    }
}

// Palm OS dates count seconds from the start of 1904 in an unsigned 32-bit number, so the offset
// is added in 64 bits before narrowing.
void SetPalmDate(uint8_t* date, int64_t unixSeconds) {
    FenlarkDbPutU32(date, static_cast<uint32_t>(unixSeconds + kPalmEpochOffset));
}

void SetPalmDateNow(uint8_t* date) {
    SetPalmDate(date, static_cast<int64_t>(std::time(nullptr)));
}

// Also updates the caller's header: dates, version, record count and offsets are renewed, while
// its other bytes, the record attributes and the ids go out as they stand. A header read from a
// version-0 database is therefore written back as version 1.
bool WriteFenlarkConfig(CNBFile& file, FenlarkConfigHeader& header, const NBFenlarkConfig& config) {
    uint8_t* const bytes = header.m_header;
    SetPalmDateNow(bytes + kFenlarkDbCreatedAt);
    std::memcpy(bytes + kFenlarkDbModifiedAt, bytes + kFenlarkDbCreatedAt, 4);
    FenlarkDbPutU32(bytes + kFenlarkDbBackupAt, 0);
    header.m_nVersion = 1;
    header.m_nRecordCount = kFenlarkRecordCount;
    bytes[kFenlarkDbVersionAt] = 0;
    bytes[kFenlarkDbVersionAt + 1] = 1;

    std::string records;
    uint32_t offsets[kFenlarkRecordCount];
    int32_t record = 0;
    // Must run just before a record's bytes are appended, as it takes the current size for the
    // start. Record 0 begins right after the record list, and record 1 begins 6 bytes later, after
    // the six free-form flags.
    const auto next = [&] {
        offsets[record++] =
            static_cast<uint32_t>(kFenlarkHeaderBytes + kFenlarkRecordListBytes + records.size());
    };
    next();
    FenlarkDbFlags(records, config.m_freeForm);
    for (const CNBFenlarkValueList& values : config.m_values) {
        next();
        for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
            if (const char* value = values.TextAt(i); value != nullptr) {
                records.append(value);
                records += '\0';
            }
        }
        // A lone NUL closes the list: 1.0 and 1.1 take 3 + 1 + 3 + 1 + 1 = 9 bytes, and a field
        // without values takes 1.
        records += '\0';
    }
    // The file keeps bare LF line ends, so a copy is converted and the configuration stays as it
    // is; reading restores CR LF.
    CNBString instructions(config.m_strInstructions);
    instructions.Replace("\r\n", "\n");
    const CNBString* const texts[] = {&config.m_strTitle, &instructions, &config.m_strPrefix};
    for (const CNBString* text : texts) {
        next();
        FenlarkDbText(records, *text);
    }
    for (const CNBString& name : config.m_names) {
        next();
        records.append(name.GetText(), static_cast<size_t>(name.GetLength()));
        // The length of 2 includes the literal's own NUL. Type is stored as its four letters, a
        // colon and a NUL, and the reader cuts the name at the colon.
        records.append(":", 2);
    }
    next();
    FenlarkDbFlags(records, config.m_required);
    next();
    FenlarkDbFlags(records, config.m_visible);

    std::string image(reinterpret_cast<const char*>(bytes), sizeof header.m_header);
    // The last two of these bytes, 76 and 77, take the record count, high byte first.
    image.append(6, '\0');
    image[76] = 0;
    image[77] = static_cast<char>(kFenlarkRecordCount);
    for (int32_t i = 0; i < kFenlarkRecordCount; ++i) {
        FenlarkRecordEntry& entry = header.m_entries[i];
        entry.m_nOffset = offsets[i];
        uint8_t raw[8];
        FenlarkDbPutU32(raw, entry.m_nOffset);
        raw[4] = entry.m_nAttributes;
        std::memcpy(raw + 5, entry.m_uniqueId, 3);
        image.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    image += records;
    const auto n = static_cast<int32_t>(image.size());
    // Written at the file's current position, while the record offsets count from the start of the
    // image, so the caller must have the file at its start.
    return file.Write(image.data(), n) == n && !file.HasError();
}

bool ReadFenlarkConfig(CNBFile& file, FenlarkConfigHeader& header, NBFenlarkConfig& config) {
    const int64_t length = file.GetLength();
    uint8_t head[kFenlarkHeaderBytes];
    // The comparison includes the name's NUL, so a longer name that merely begins the same way is
    // refused.
    if (length < kFenlarkHeaderBytes || !file.SeekToStart() ||
        file.Read(head, kFenlarkHeaderBytes) != kFenlarkHeaderBytes || file.HasError() ||
        std::memcmp(head, kFenlarkDbName, sizeof kFenlarkDbName) != 0) {
        return false;
    }
    const uint16_t count = FenlarkDbGetU16(head + 76);
    const int64_t listEnd = kFenlarkHeaderBytes + int64_t{count} * 8;
    // Tested before the entries are read, because the list buffer has room for kFenlarkRecordCount
    // of them and no more.
    if (count > kFenlarkRecordCount || listEnd > length) {
        return false;
    }
    uint8_t list[kFenlarkRecordListBytes];
    if (file.Read(list, static_cast<int32_t>(count) * 8) != static_cast<int32_t>(count) * 8 ||
        file.HasError()) {
        return false;
    }
    FenlarkRecordEntry entries[kFenlarkRecordCount];
    uint32_t ends[kFenlarkRecordCount];
    int64_t previous = listEnd;
    for (int32_t i = 0; i < kFenlarkRecordCount; ++i) {
        FenlarkRecordEntry& entry = entries[i];
        if (i < count) {
            entry.m_nOffset = FenlarkDbGetU32(list + i * 8);
            entry.m_nAttributes = list[i * 8 + 4];
            std::memcpy(entry.m_uniqueId, list + i * 8 + 5, 3);
            // Offsets may repeat but not go back, nor point into the record list or past the
            // file's end. That keeps each record's end at or after its start; two equal offsets
            // make the first record empty.
            if (entry.m_nOffset < previous || entry.m_nOffset > length) {
                return false;
            }
            previous = entry.m_nOffset;
        } else {
            // A record the database does not hold is empty, at its end.
            entry.m_nOffset = static_cast<uint32_t>(length);
            entry.m_uniqueId[2] = static_cast<uint8_t>(i + 1);
        }
    }
    // The file stores no record lengths, so a record ends where the next begins. With 10 records,
    // entry 10 lies at the file's end and closes record 9.
    for (int32_t i = 0; i < kFenlarkRecordCount; ++i) {
        ends[i] =
            i + 1 < kFenlarkRecordCount ? entries[i + 1].m_nOffset : static_cast<uint32_t>(length);
    }
    const uint16_t version = FenlarkDbGetU16(head + kFenlarkDbVersionAt);
    if (version == 0) {
        // Record 9, the prefix, is the last one used in version 0 and runs to the end of the file
        // whatever further entries say.
        ends[kFenlarkV0Records - 1] = static_cast<uint32_t>(length);
    }

    NBFenlarkConfig read;
    // Starting from the caller's configuration keeps its names, required flags and visible flags
    // when the version is not 1, since they are read for version 1 alone.
    read.CopyFrom(config);
    std::string bytes;
    const auto record = [&](int32_t i) {
        return FenlarkDbRecord(file, entries[i].m_nOffset, ends[i], bytes);
    };
    if (!record(0)) {
        return false;
    }
    FenlarkDbFlagsOf(bytes, read.m_freeForm, 0);
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        if (!record(1 + field)) {
            return false;
        }
        // SplitMultiString appends, so the values copied from the caller have to go first.
        read.m_values[field].RemoveAllTexts();
        SplitMultiString(bytes.data(), static_cast<int32_t>(bytes.size()), read.m_values[field]);
    }
    CNBString* const texts[] = {&read.m_strTitle, &read.m_strInstructions, &read.m_strPrefix};
    for (int32_t i = 0; i < 3; ++i) {
        if (!record(7 + i)) {
            return false;
        }
        FenlarkDbTextOf(bytes, *texts[i]);
    }
    read.m_strInstructions.ToCRLF();
    if (version == 1) {
        for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
            if (!record(10 + field)) {
                return false;
            }
            FenlarkDbTextOf(bytes, read.m_names[field]);
            int32_t colon = 0;
            if (read.m_names[field].Find(":", colon, false)) {
                read.m_names[field].Truncate(colon);
            }
        }
        if (!record(16)) {
            return false;
        }
        FenlarkDbFlagsOf(bytes, read.m_required, 1);
        if (!record(17)) {
            return false;
        }
        // A field without a byte here counts as visible, so a database lacking this record hides
        // nothing.
        FenlarkDbFlagsOf(bytes, read.m_visible, 1);
    }
    // Every check and read is behind us; an earlier return leaves both the caller's header and
    // configuration unchanged.
    std::memcpy(header.m_header, head, sizeof header.m_header);
    header.m_nVersion = version;
    header.m_nRecordCount = count;
    std::memcpy(header.m_entries, entries, sizeof entries);
    config.CopyFrom(read);
    return true;
}

// Appends each NUL-terminated text up to an empty one or the end of the block. For A, NUL, B, C,
// NUL, NUL it takes A at 0 and BC at 2, then stops at 5. A last text without a NUL runs to n, and
// a null block adds nothing.
void SplitMultiString(const char* block, int32_t n, CNBFenlarkValueList& list) {
    if (block == nullptr) {
        return;
    }
    int32_t at = 0;
    while (at < n && block[at] != '\0') {
        const void* nul = std::memchr(block + at, '\0', static_cast<size_t>(n - at));
        const int32_t end =
            nul == nullptr ? n : static_cast<int32_t>(static_cast<const char*>(nul) - block);
        list.AppendBytes(block + at, end - at);
        at = end + 1;
    }
}
