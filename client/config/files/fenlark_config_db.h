#pragma once
// The bug reporter's Palm OS configuration database: a record database whose
// numbers are big-endian, a 78-byte header (the name "Fenlark-Config"
// NUL-padded to 32, attributes, version, three dates in seconds since
// 1904-01-01, ids, type "rsrc", creator "FNLK", the record count), a list of
// 18 record entries (4-byte offset, attribute byte, 3-byte unique id), then
// the records without gaps: 0 the free-form flags (a byte per field), 1-6
// the value lists (NUL-terminated texts and one more NUL), 7-9 the title,
// the instructions (LF line ends) and the file name prefix, each with a NUL,
// 10-15 the names followed by ":" and a NUL, 16 and 17 the required and
// visible flags. A version-0 database holds records 0 to 9 only.
//
//     FenlarkConfigHeader header;           // a new database
//     CNBReplacingFile file;
//     if (file.OpenBeside(path) && WriteFenlarkConfig(file, header, config) &&
//         file.CommitReplace()) { ... }

#include <cstdint>

#include "client/config/files/fenlark_config.h"

class CNBFile;

inline constexpr int32_t kFenlarkRecordCount = 18;
inline constexpr int32_t kFenlarkHeaderBytes = 78;
inline constexpr int32_t kFenlarkRecordListBytes = kFenlarkRecordCount * 8;
// Seconds from 1904-01-01 to 1970-01-01.
inline constexpr uint32_t kPalmEpochOffset = 2082844800u;

struct FenlarkRecordEntry {
    uint32_t m_nOffset = 0;
    uint8_t m_nAttributes = 0;
    uint8_t m_uniqueId[3] = {};
};

// The header and record list of one database, kept between a read and the
// next write so that a database read is written back over its own values.
class FenlarkConfigHeader {
public:
    // A new database's header: attributes 8, version 1, type "rsrc", creator
    // "FNLK", 18 entries with the unique ids 1 to 18.
    FenlarkConfigHeader();

    uint16_t GetVersion() const { return m_nVersion; }
    uint16_t GetRecordCount() const { return m_nRecordCount; }
    const FenlarkRecordEntry& GetEntry(int32_t record) const { return m_entries[record]; }
    // Bytes 0 to 71 as the file holds them (the version at 34 aside).
    const uint8_t* GetHeaderBytes() const { return m_header; }

private:
    friend bool WriteFenlarkConfig(CNBFile& file, FenlarkConfigHeader& header,
                                   const NBFenlarkConfig& config);
    friend bool ReadFenlarkConfig(CNBFile& file, FenlarkConfigHeader& header,
                                  NBFenlarkConfig& config);

    uint8_t m_header[72] = {};
    uint16_t m_nVersion = 1;
    uint16_t m_nRecordCount = kFenlarkRecordCount;
    FenlarkRecordEntry m_entries[kFenlarkRecordCount];
};

// The time as seconds since 1904-01-01 (unsigned 32-bit, big-endian) into
// the four bytes.
void SetPalmDateNow(uint8_t* date);
void SetPalmDate(uint8_t* date, int64_t unixSeconds);

// The whole database from the file's current position (its start), with
// the dates now and version 1. False when a write failed.
bool WriteFenlarkConfig(CNBFile& file, FenlarkConfigHeader& header, const NBFenlarkConfig& config);

// False when the file is not a Fenlark configuration database: another
// name, a record count above 18, record offsets before the record list's
// end, going backwards or past the file's end, or a file error; then the
// header and the configuration stay as they were. Otherwise the header
// holds what was read (GetVersion: the caller decides what a version above
// 1 means) and the configuration what the database holds: records 0 to 9,
// and from version 1 on the names and flags (a missing flag record: all
// set). A version-0 database, or one above 1, leaves the names and the
// required and visible flags alone.
bool ReadFenlarkConfig(CNBFile& file, FenlarkConfigHeader& header, NBFenlarkConfig& config);

// Appends a copy of each NUL-terminated text of the block to the list, up to
// the first empty one or the block's end.
void SplitMultiString(const char* block, int32_t n, CNBFenlarkValueList& list);
