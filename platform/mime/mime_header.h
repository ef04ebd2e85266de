#pragma once
// Reading a mail's header block: fields found at line start, names compared
// case-insensitively, folded lines joined, and never more than the block's
// bound read.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The header block is parsed only up to this many bytes.
constexpr size_t kMimeHeaderBlockLimit = 1024 * 1024;

// The header block of a message or part: up to the first empty line (CR LF CR
// LF, LF LF or CR CR), the whole text when there is none, at most limit bytes.
std::string_view NBMimeHeaderBlock(std::string_view message, size_t limit = kMimeHeaderBlockLimit);

// Where the body begins: after the first empty line wherever it is (a header
// block past the limit is skipped, not read as body), or the text's end.
size_t NBMimeBodyOffset(std::string_view message);

// The header block and the body offset of a message in one pass.
struct NBMimeHeaderSplit {
    std::string_view m_block;  // as NBMimeHeaderBlock gives it
    size_t m_nBodyOffset = 0;  // as NBMimeBodyOffset gives it
};
NBMimeHeaderSplit NBMimeSplitHeader(std::string_view message, size_t limit = kMimeHeaderBlockLimit);

// Calls visit(name, value) for each field of the block in order, the name
// as written before its ":", the value unfolded and trimmed with NUL bytes
// as "?"; visit returns false to stop. A line without ":" is no field.
void NBMimeVisitHeaderFields(std::string_view block,
                             const std::function<bool(std::string_view, std::string&)>& visit);

// The unfolded value of the first field of that name ("Subject"), trimmed,
// NUL bytes turned into "?"; false when the block has none.
bool NBMimeHeaderValue(std::string_view block, std::string_view name, std::string& value);

// An RFC 2231 value is joined from at most this many sections ("name*0" ...).
constexpr size_t kMimeMaxParamSections = 1000;

// A parameter of a structured value ("boundary" of a Content-Type), quotes
// removed; false when it is missing.
bool NBMimeHeaderParameter(std::string_view value, std::string_view name, std::string& out);

// An encoded word longer than this stays as it is. The standard allows 75;
// some mailers write longer ones, and a failed word costs no more than this.
constexpr size_t kMimeEncodedWordSpan = 1024;

// Decodes RFC 2047 encoded words ("=?utf-8?B?...?=", B or Q) in a header
// value into Windows-1252; blanks between two encoded words are dropped. A
// word that cannot be decoded stays as it is; CR and LF decoded from a word
// become blanks and NUL "?". unknownCharset, when empty, gets the name of the
// first charset iconv does not know.
std::string NBMimeDecodeHeaderWords(std::string_view value, std::string* unknownCharset = nullptr);
