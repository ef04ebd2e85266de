/*
 * Cuts a text file into records, finding their start offsets in one pass and reading them back one
 * at a time, and splits a record into fields for display. Indexing and reading share one block
 * reader but scan differently: the index searches whole blocks for the next line end or quote, the
 * record reader goes byte by byte. Both must keep the same rules for quotes, line ends and line
 * feeds, or an indexed offset would no longer match the record read there.
 */
#include "client/config/files/import_file.h"

#include <cstring>
#include <memory>
#include <new>

#include "common/delimited_line_splitter.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"

namespace {

constexpr uint8_t kImportLineFeed = 10;
constexpr uint8_t kImportVerticalTab = 11;
constexpr uint8_t kImportReturn = 13;
constexpr uint8_t kImportQuote = '"';

// The file read forward in blocks; a read error is kept apart from the end.
class CImportBlockReader {
public:
    // Clears an error left by earlier use of the file, so HasError after an empty read speaks of
    // this reader's own reads.
    explicit CImportBlockReader(CNBFile& file) : m_file(file) { m_file.SetError(kNBFileErrorNone); }

    // False at the end of the file or on an error (Failed tells which).
    bool Fill() {
        // The count still belongs to the block before, so it is added to the start before Read
        // replaces it.
        m_nBlockStart += m_nCount;
        m_nCount = m_file.Read(m_block, kTextRecordBlockBytes);
        m_nAt = 0;
        if (m_nCount == 0 && m_file.HasError()) {
            m_bFailed = true;
        }
        return m_nCount > 0;
    }
    bool NextByte(uint8_t& byte) {
        if (m_nAt == m_nCount && !Fill()) {
            return false;
        }
        byte = m_block[m_nAt++];
        return true;
    }
    // The file offset of the next byte NextByte gives.
    int64_t Position() const { return m_nBlockStart + m_nAt; }
    bool Failed() const { return m_bFailed; }

    uint8_t m_block[kTextRecordBlockBytes];
    int32_t m_nCount = 0;
    int32_t m_nAt = 0;
    int64_t m_nBlockStart = 0;

private:
    CNBFile& m_file;
    bool m_bFailed = false;
};

const uint8_t* FindImportByte(const uint8_t* from, const uint8_t* end, uint8_t byte) {
    const void* found = std::memchr(from, byte, static_cast<size_t>(end - from));
    return found ? static_cast<const uint8_t*>(found) : end;
}

bool HasImportContent(const uint8_t* from, const uint8_t* end) {
    for (; from < end; ++from) {
        if (*from != kImportLineFeed) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IndexTextRecords(CNBFile& file, const CNBTextRecordOptions& options,
                      std::vector<int64_t>& index) {
    index.clear();
    if (!file.SeekToStart()) {
        return false;
    }
    auto reader = std::make_unique<CImportBlockReader>(file);
    bool insideQuotes = false;
    bool hasContent = false;
    bool lineFeedMayFollow = false;
    int64_t recordStart = 0;
    while (reader->Fill()) {
        const uint8_t* const begin = reader->m_block;
        const uint8_t* const end = begin + reader->m_nCount;
        const uint8_t* at = begin;
        // The block before ended with a line end, so the record start was set to, say, 8192; a
        // line feed opening this block belongs to that line end and moves the start to 8193.
        if (lineFeedMayFollow && *at == kImportLineFeed) {
            ++at;
            ++recordStart;
        }
        lineFeedMayFollow = false;
        while (at < end) {
            if (insideQuotes) {
                // Everything up to the closing quote is text.
                at = FindImportByte(at, end, kImportQuote);
                if (at < end) {
                    insideQuotes = false;
                    ++at;
                }
                continue;
            }
            const uint8_t* stop = FindImportByte(at, end, options.m_nLineEnd);
            if (options.m_bHandleQuotes) {
                // The quote is searched only up to the line end found, so stop is whichever comes
                // first.
                stop = FindImportByte(at, stop, kImportQuote);
            }
            hasContent = hasContent || HasImportContent(at, stop);
            if (stop == end) {
                break;
            }
            if (*stop == kImportQuote && options.m_bHandleQuotes) {
                insideQuotes = true;
                // A quote is content by itself, so a record of just "" is indexed.
                hasContent = true;
                at = stop + 1;
                continue;
            }
            if (hasContent) {
                index.push_back(recordStart);
            }
            hasContent = false;
            at = stop + 1;
            // Just one line feed goes with the line end; further ones open the next record but do
            // not count as content.
            if (at < end && *at == kImportLineFeed) {
                ++at;
            } else if (at == end) {
                lineFeedMayFollow = true;
            }
            recordStart = reader->m_nBlockStart + (at - begin);
        }
    }
    const bool failed = reader->Failed();
    // Covers a last record without a line end, and one whose quote never closes and so runs to the
    // end of the file.
    if (!failed && hasContent) {
        index.push_back(recordStart);
    }
    if (failed || !file.SeekToStart()) {
        index.clear();
        return false;
    }
    return true;
}

int32_t ReadNextTextRecord(CNBFile& file, const CNBTextRecordOptions& options, char* buffer,
                           int32_t size, int32_t& length) {
    length = 0;
    if (buffer == nullptr || size < 1) {
        return kTextRecordReadError;
    }
    const int64_t start = file.Tell();
    if (start < 0) {
        return kTextRecordReadError;
    }
    auto reader = std::make_unique<CImportBlockReader>(file);
    reader->m_nBlockStart = start;
    bool insideQuotes = false;
    bool tooLong = false;
    int32_t stored = 0;
    int32_t result = kTextRecordEndOfFile;
    uint8_t byte = 0;
    while (reader->NextByte(byte)) {
        // The order of the tests matters. A quote toggles the state and is still stored; the line
        // end is tested before line feeds are dropped, so 10 can be the line end. The line feed
        // left over from a CR LF before this record is dropped here too.
        if (byte == kImportQuote && options.m_bHandleQuotes) {
            insideQuotes = !insideQuotes;
        } else if (byte == options.m_nLineEnd && !insideQuotes) {
            result = kTextRecordLineEnd;
            break;
        } else if (byte == kImportLineFeed) {
            continue;
        }
        // Mapped after the line end test, so the CR made here stays in the record even when 13 is
        // the line end.
        if (byte == kImportVerticalTab && options.m_bMapVerticalTab) {
            byte = kImportReturn;
        }
        // One byte stays free for the NUL: with size 4, "abcdef" is stored as "abc".
        if (stored == size - 1) {
            // Read on to the record's end so the next record starts right.
            tooLong = true;
            continue;
        }
        buffer[stored++] = static_cast<char>(byte);
    }
    buffer[stored] = '\0';
    // Blocks are read ahead, so the file may stand past the record; seeking back puts it just
    // after the line end.
    if (reader->Failed() || !file.Seek(reader->Position())) {
        return kTextRecordReadError;
    }
    length = tooLong ? size : stored + 1;
    return tooLong ? kTextRecordTooLong : result;
}

int32_t ReadTextRecordAt(CNBFile& file, int64_t offset, const CNBTextRecordOptions& options,
                         char* buffer, int32_t size, int32_t& length) {
    length = 0;
    if (offset < 0 || !file.Seek(offset)) {
        if (buffer && size > 0) {
            buffer[0] = '\0';
        }
        return kTextRecordReadError;
    }
    return ReadNextTextRecord(file, options, buffer, size, length);
}

std::vector<CNBString> SplitTextRecordForPreview(const char* record, int32_t length, char delimiter,
                                                 bool handleQuotes) {
    std::vector<CNBString> fields;
    CDelimitedLineSplitter splitter;
    splitter.SetDelimiter(delimiter);
    splitter.SetMaxFields(CDelimitedLineSplitter::kFieldCapacity);
    splitter.SetText(record, length, handleQuotes);
    CNBString field;
    while (splitter.GetNextField(field)) {
        // TrimBlanks and StripQuotes change the text in place, so each field gets its own copy; if
        // memory runs out, the fields so far are returned.
        std::unique_ptr<char[]> text(new (std::nothrow) char[field.GetLength() + 1]);
        if (!text) {
            break;
        }
        std::memcpy(text.get(), field.GetText(), static_cast<size_t>(field.GetLength()) + 1);
        TrimBlanks(text.get());
        StripQuotes(text.get());
        CNBString shown;
        // Cutting comes last, so blanks and quotes already removed do not use up the 255 bytes.
        shown.AppendText(text.get(),
                         static_cast<int32_t>(strnlen(text.get(), kTextPreviewFieldBytes)));
        fields.push_back(std::move(shown));
    }
    return fields;
}
