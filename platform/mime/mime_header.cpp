/*
 * Cuts the header block off a mail text and reads fields, parameters and encoded words from it. A
 * caller gets the block first, lets the field walk unfold a value, then hands that value to the
 * parameter lookup or the encoded-word decoder. Percent, base64 and Q escapes are undone before
 * the bytes go through NBCharsetToCp1252. No state is kept between calls, and the block is a view
 * into the caller's message, which must outlive it.
 */
#include "platform/mime/mime_header.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/mime/mime_charset.h"
#include "platform/mime/mime_text.h"
#include "platform/mime/mime_transfer.h"

namespace {

// Where the empty line that ends the header block starts, and where the body
// after it starts; npos when the text (up to limit) has none.
std::pair<size_t, size_t> FindEmptyLine(std::string_view text, size_t limit) {
    // In "A: 1\r\n\r\nx" the first line ends at 4 with next at 6; the second has end == pos == 6
    // and next 8, so {6, 8} comes back and the block keeps the break of its last field.
    size_t pos = 0;
    while (pos < text.size() && pos < limit) {
        size_t next = 0;
        const size_t end = nbmime::LineEnd(text, pos, &next);
        if (end == pos && next > pos) {
            return {pos, next};
        }
        pos = next;
    }
    return {std::string_view::npos, std::string_view::npos};
}

// Parameters by lower-case name; the first of a name wins.
using NBMimeParamIndex = std::unordered_map<std::string, std::string>;

// The next parameter after position i of a structured value: its name as
// written and its value, quotes and escapes removed; false at the end.
bool NextParameter(std::string_view value, size_t& i, std::string_view& name, std::string& out) {
    // Goes round again only for an attribute without a value: "; charset; name=x" passes over
    // charset and gives name.
    while (i < value.size()) {
        while (i < value.size() && (nbmime::IsSpace(value[i]) || value[i] == ';')) {
            ++i;
        }
        const size_t nameStart = i;
        while (i < value.size() && value[i] != '=' && value[i] != ';') {
            ++i;
        }
        name = nbmime::Trim(value.substr(nameStart, i - nameStart));
        if (i >= value.size() || value[i] == ';') {
            continue;  // an attribute without a value says nothing
        }
        ++i;
        while (i < value.size() && nbmime::IsSpace(value[i])) {
            ++i;
        }
        out.clear();
        if (i < value.size() && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                out += value[i];
            }
            // Without a closing quote this leaves i one past value.size(), so later code must test
            // i < value.size() before it reads or cuts.
            ++i;
        } else {
            const size_t start = i;
            while (i < value.size() && value[i] != ';') {
                ++i;
            }
            out = nbmime::Trim(value.substr(start, i - start));
        }
        // Whatever follows a quoted value up to the next ";" is not part of it.
        while (i < value.size() && value[i] != ';') {
            ++i;
        }
        return true;
    }
    return false;
}

NBMimeParamIndex ParseParameters(std::string_view value) {
    NBMimeParamIndex params;
    // Starting at the first ";" leaves out the main value, such as "multipart/mixed"; without a
    // ";" i is npos and the result is empty.
    size_t i = value.find(';');
    std::string_view name;
    std::string text;
    while (i != std::string_view::npos && NextParameter(value, i, name, text)) {
        // emplace leaves an existing key alone, which agrees with the first match the quick pass
        // in NBMimeHeaderParameter takes.
        params.emplace(nbmime::AsciiLowerCopy(name), text);
    }
    return params;
}

// "%C3" gives the byte 12 << 4 | 3 = 0xC3. A "%" without two hex digits after it is copied, so
// "100%.txt%4" passes unchanged.
std::string PercentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int hi = text[i] == '%' && i + 2 < text.size() ? nbmime::HexValue(text[i + 1]) : -1;
        const int lo = hi >= 0 ? nbmime::HexValue(text[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi << 4 | lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An extended value's charset'language'text, the text percent-decoded into
// Windows-1252; charset gets its charset.
std::string DecodeExtendedValue(std::string_view value, std::string* charset) {
    const size_t first = value.find('\'');
    const size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    // Without two apostrophes there is no charset prefix: the whole value is text and *charset is
    // left as it was.
    if (second == std::string_view::npos) {
        return PercentDecode(value);
    }
    *charset = value.substr(0, first);
    return PercentDecode(value.substr(second + 1));
}

// The pointer leads into params and is valid only while that map lives.
const std::string* FindParam(const NBMimeParamIndex& params, const std::string& name) {
    const auto found = params.find(name);
    return found == params.end() ? nullptr : &found->second;
}

// One encoded word starting at text[pos] ("=?"): its decoded bytes in
// Windows-1252 and where it ends; false when it is not a well-formed word.
bool DecodeOneWord(std::string_view text, size_t pos, std::string& out, size_t* end,
                   std::string* unknownCharset) {
    // Only a bounded span is searched, so a value full of "=?" that never
    // closes costs no more than its length times the span.
    text = text.substr(0, std::min(text.size(), pos + kMimeEncodedWordSpan));
    const size_t q1 = text.find('?', pos + 2);
    // The encoding must be exactly one character between two "?".
    if (q1 == std::string_view::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?') {
        return false;
    }
    // Starts after the third "?", as in "?Q?=FC?=" that "?" and the "=" of the first escape would
    // otherwise pass for the end of the word.
    const size_t close = text.find("?=", q1 + 3);
    if (close == std::string_view::npos) {
        return false;
    }
    std::string_view charset = text.substr(pos + 2, q1 - pos - 2);
    charset = charset.substr(0, charset.find('*'));  // a language tag after "*"
    const char encoding = nbmime::AsciiLower(text[q1 + 1]);
    const std::string_view data = text.substr(q1 + 3, close - q1 - 3);
    if (charset.empty() || data.find_first_of(" \t\r\n") != std::string_view::npos) {
        return false;
    }
    std::string bytes;
    if (encoding == 'b') {
        CNBMimeStringSink sink(bytes);
        NBMimeBase64Decode(data, sink);
    } else if (encoding == 'q') {
        for (size_t i = 0; i < data.size(); ++i) {
            const int hi =
                data[i] == '=' && i + 2 < data.size() ? nbmime::HexValue(data[i + 1]) : -1;
            const int lo = hi >= 0 ? nbmime::HexValue(data[i + 2]) : -1;
            if (lo >= 0) {
                bytes += static_cast<char>(hi << 4 | lo);
                i += 2;
            } else {
                // In Q "_" stands for a blank; an "=" without two hex digits stays as it is.
                bytes += data[i] == '_' ? ' ' : data[i];
            }
        }
    } else {
        return false;
    }
    // The failed exits above leave out, *end and unknownCharset untouched, so the caller can carry
    // on from pos.
    NBCharsetResult converted = NBCharsetToCp1252(charset, bytes);
    if (converted.m_bUnknownCharset && unknownCharset && unknownCharset->empty()) {
        *unknownCharset = charset;
    }
    out += converted.m_text;
    *end = close + 2;
    return true;
}

}  // namespace

NBMimeHeaderSplit NBMimeSplitHeader(std::string_view message, size_t limit) {
    // The search covers the whole message, not just limit bytes, because the body offset needs the
    // real empty line.
    const auto [emptyLine, body] = FindEmptyLine(message, message.size());
    NBMimeHeaderSplit split;
    // npos is the largest size_t, so std::min drops it when there is no empty line.
    split.m_block = message.substr(0, std::min({emptyLine, limit, message.size()}));
    split.m_nBodyOffset = body == std::string_view::npos ? message.size() : body;
    return split;
}

std::string_view NBMimeHeaderBlock(std::string_view message, size_t limit) {
    // Here the search can stop at limit, since an empty line past it would not shorten the block.
    const size_t emptyLine = FindEmptyLine(message, limit).first;
    return message.substr(0, std::min({emptyLine, limit, message.size()}));
}

size_t NBMimeBodyOffset(std::string_view message) {
    const size_t body = FindEmptyLine(message, message.size()).second;
    return body == std::string_view::npos ? message.size() : body;
}

void NBMimeVisitHeaderFields(std::string_view block,
                             const std::function<bool(std::string_view, std::string&)>& visit) {
    size_t pos = 0;
    // One buffer serves all fields. visit may move it away, as assign fills it anew for the next
    // field.
    std::string value;
    while (pos < block.size()) {
        size_t next = 0;
        const size_t end = nbmime::LineEnd(block, pos, &next);
        const std::string_view line = block.substr(pos, end - pos);
        pos = next;
        const size_t colon = line.find(':');
        // Continuations of a field are consumed below, so a line starting with a blank here has no
        // field to belong to.
        if (line.empty() || nbmime::IsBlank(line[0]) || colon == std::string_view::npos) {
            continue;
        }
        value.assign(line.substr(colon + 1));
        // Continuation lines start with a blank; unfolding drops only the break.
        while (pos < block.size() && nbmime::IsBlank(block[pos])) {
            const size_t contEnd = nbmime::LineEnd(block, pos, &next);
            value.append(block.substr(pos, contEnd - pos));
            pos = next;
        }
        const std::string_view trimmed = nbmime::Trim(value);
        value.assign(trimmed);
        nbmime::NulsToQuestionMarks(value);
        std::string_view name = line.substr(0, colon);
        // "SUBJECT :" gives the name "SUBJECT".
        while (!name.empty() && nbmime::IsBlank(name.back())) {
            name.remove_suffix(1);
        }
        if (!visit(name, value)) {
            return;
        }
    }
}

bool NBMimeHeaderValue(std::string_view block, std::string_view name, std::string& value) {
    bool found = false;
    // True goes on to the next field and false ends the walk, so the first match wins; without a
    // match value keeps its old content.
    NBMimeVisitHeaderFields(block, [&](std::string_view field, std::string& fieldValue) {
        if (!nbmime::AsciiEqualNoCase(field, name)) {
            return true;
        }
        value = std::move(fieldValue);
        found = true;
        return false;
    });
    return found;
}

bool NBMimeHeaderParameter(std::string_view value, std::string_view name, std::string& out) {
    // Most values hold only plain parameters: one pass, nothing kept.
    bool extended = false;
    bool plainFound = false;
    {
        size_t i = value.find(';');
        std::string_view field;
        std::string text;
        while (i != std::string_view::npos && NextParameter(value, i, field, text)) {
            // For "filename" both "filename*" and "filename*0*" lead to the slower path below,
            // while "filenames" does not.
            if (nbmime::AsciiStartsNoCase(field, name) && field.size() > name.size() &&
                field[name.size()] == '*') {
                extended = true;
                break;
            }
            if (!plainFound && nbmime::AsciiEqualNoCase(field, name)) {
                plainFound = true;
                out = std::move(text);
            }
        }
    }
    // From here on out may already hold the plain value; an extended form overwrites it.
    if (!extended) {
        return plainFound;
    }
    const NBMimeParamIndex params = ParseParameters(value);
    const std::string key = nbmime::AsciiLowerCopy(name);
    // An extended or continued value (name*=, name*0=, name*0*=) is preferred.
    std::string charset;
    if (const std::string* ext = FindParam(params, key + "*")) {
        const std::string text = DecodeExtendedValue(*ext, &charset);
        out = NBCharsetToCp1252(charset, text).m_text;
        return true;
    }
    std::string joined;
    bool found = false;
    // Sections are looked up by number, so their order in the value does not matter. The first gap
    // ends the join: of *0 and *2 only *0 is used.
    for (size_t n = 0; n < std::min(params.size(), kMimeMaxParamSections); ++n) {
        const std::string index = key + "*" + std::to_string(n);
        if (const std::string* plain = FindParam(params, index)) {
            joined += *plain;
        } else if (const std::string* coded = FindParam(params, index + "*")) {
            // The charset prefix is read from section 0 alone; an apostrophe in a later section is
            // plain text.
            joined += n == 0 ? DecodeExtendedValue(*coded, &charset) : PercentDecode(*coded);
        } else {
            break;
        }
        found = true;
    }
    if (found) {
        // Converted only after joining, as a multi-byte character may be split between two
        // sections.
        out = NBCharsetToCp1252(charset, joined).m_text;
        return true;
    }
    // Reached when the starred name was neither form: "filename*x=1; filename=a.txt" still gives
    // "a.txt".
    if (const std::string* plain = FindParam(params, key)) {
        out = *plain;
        return true;
    }
    return false;
}

std::string NBMimeDecodeHeaderWords(std::string_view value, std::string* unknownCharset) {
    std::string out;
    size_t pos = 0;
    size_t pendingBlanks = std::string_view::npos;  // blanks after a decoded word
    bool afterWord = false;
    while (pos < value.size()) {
        size_t wordEnd = 0;
        if (value[pos] == '=' && pos + 1 < value.size() && value[pos + 1] == '?') {
            std::string decoded;
            if (DecodeOneWord(value, pos, decoded, &wordEnd, unknownCharset)) {
                // Blanks between two encoded words are not part of the text.
                if (afterWord && pendingBlanks != std::string_view::npos) {
                    // In "=?utf-8?Q?a?= \r\n =?utf-8?Q?b?=" out has grown from "a" to 5
                    // characters; cutting it back to 1 gives "ab".
                    out.resize(pendingBlanks);
                }
                out += decoded;
                pos = wordEnd;
                afterWord = true;
                pendingBlanks = std::string_view::npos;
                continue;
            }
        }
        // Blanks after a word are copied at once and only their start is remembered: they stay if
        // plain text follows and are cut if a word does.
        if (afterWord && nbmime::IsSpace(value[pos])) {
            if (pendingBlanks == std::string_view::npos) {
                pendingBlanks = out.size();
            }
        } else {
            afterWord = false;
            pendingBlanks = std::string_view::npos;
        }
        // A "=?" that did not decode also ends here: one character is copied and the scan goes on
        // behind it.
        out += value[pos++];
    }
    // Run over the finished text, this covers breaks in the plain parts as well as decoded ones;
    // CR LF becomes two blanks.
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        } else if (c == '\0') {
            c = '?';
        }
    }
    return out;
}
