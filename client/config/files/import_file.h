#pragma once
// The records of a delimited text import file. A record is the text up to a
// line end outside quotes, or to the end of the file; line feeds are never
// part of it. The import dialog indexes the file once (record count and
// preview) and the import run reads each record at its indexed offset, so
// both see the same records and skip the same empty lines. The bytes are
// the file's own (Windows-1252); nothing is converted here.
//
//     CNBTextRecordOptions options{13, handleQuotes, mapVerticalTab};
//     std::vector<int64_t> index;
//     if (!IndexTextRecords(file, options, index)) { ... the file could not be read ... }
//     std::vector<char> buffer(kTextRecordBufferBytes);
//     int32_t length = 0;
//     int32_t result = ReadTextRecordAt(file, index[0], options, buffer.data(),
//                                       kTextRecordBufferBytes, length);
//     if (result == kTextRecordTooLong) { ... listed and skipped ... }

#include <cstdint>
#include <vector>

#include "common/nb_string.h"

class CNBFile;

// A record holds at most 32,767 bytes of text and its NUL.
inline constexpr int32_t kTextRecordBufferBytes = 32768;
// The index reads the file in blocks of this size.
inline constexpr int32_t kTextRecordBlockBytes = 8192;
// Preview fields are cut to this many bytes.
inline constexpr int32_t kTextPreviewFieldBytes = 255;

// Results of reading one record.
enum : int32_t {
    // The record ended at a line end.
    kTextRecordLineEnd = 0,
    // The file ended; the buffer holds what was read before it.
    kTextRecordEndOfFile = -39,
    // The record does not fit the buffer; it was read to its end and the
    // buffer holds its first bytes, never a cut record to be sent on.
    kTextRecordTooLong = -40,
    // The file could not be read.
    kTextRecordReadError = -41,
};

struct CNBTextRecordOptions {
    uint8_t m_nLineEnd = 13;
    // Double quotes switch in and out of quotes, where line ends and
    // delimiters are text; the quotes stay in the record.
    bool m_bHandleQuotes = false;
    // A vertical tab is read as CR and never ends the record.
    bool m_bMapVerticalTab = false;
};

// The start offsets of the records that hold anything besides their line
// end and line feeds, in file order. The file is read from its start and
// left there. False, with an empty index, when the file could not be read.
bool IndexTextRecords(CNBFile& file, const CNBTextRecordOptions& options,
                      std::vector<int64_t>& index);

// Reads the record at the current position into the buffer as a
// NUL-terminated text; length is its bytes plus one (the buffer's size for a
// record too long). The file is left after the record's line end.
int32_t ReadNextTextRecord(CNBFile& file, const CNBTextRecordOptions& options, char* buffer,
                           int32_t size, int32_t& length);
// Moves to the offset first.
int32_t ReadTextRecordAt(CNBFile& file, int64_t offset, const CNBTextRecordOptions& options,
                         char* buffer, int32_t size, int32_t& length);

// The record's fields as the import preview shows them: cut at the
// delimiters outside quotes (at most 128 cuts, the last field takes the
// rest), blanks trimmed, a leading quote and its closing one stripped, at
// most 255 bytes each.
std::vector<CNBString> SplitTextRecordForPreview(const char* record, int32_t length, char delimiter,
                                                 bool handleQuotes);
