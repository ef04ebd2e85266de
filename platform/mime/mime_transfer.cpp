#include "platform/mime/mime_transfer.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/crypto/base64.h"
#include "platform/mime/mime_result.h"
#include "platform/mime/mime_text.h"

namespace {

constexpr std::array<bool, 256> MakeMimeBase64Alphabet() {
    std::array<bool, 256> in{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        in[c] = true;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        in[c] = true;
    }
    for (int c = '0'; c <= '9'; ++c) {
        in[c] = true;
    }
    in['+'] = in['/'] = true;
    return in;
}

constexpr std::array<bool, 256> kMimeBase64Alphabet = MakeMimeBase64Alphabet();

// Decoded bytes gathered before they go to the sink.
constexpr size_t kMimeBase64OutChunk = 12288;

// Decodes whole groups of base64 characters into a buffer and hands full
// buffers to the sink.
class CNBMimeBase64Writer {
public:
    explicit CNBMimeBase64Writer(CNBMimeSink& sink) : m_sink(sink) {}

    // Decodes n characters, a multiple of four; kMimeGeneralError when the
    // strict decoder refuses them (a stranger, a misplaced "="), and then
    // nothing of them is kept when n is at most kMaxChars.
    // The most characters one call of the strict decoder takes.
    static constexpr size_t kMaxChars = (kMimeBase64OutChunk - 1) / 3 * 4;

    int32_t Groups(const char* chars, size_t n) {
        while (n > 0) {
            const size_t take = n < kMaxChars ? n : kMaxChars;
            if (m_used + take / 4 * 3 + 1 > kMimeBase64OutChunk) {
                if (const int32_t r = Flush(); r != kMimeSuccess) {
                    return r;
                }
            }
            int32_t count = 0;
            // A refused group writes nothing the buffer keeps.
            if (Base64Decode(chars, static_cast<int32_t>(take), m_bytes + m_used,
                             static_cast<int32_t>(kMimeBase64OutChunk - m_used), &count) != 0) {
                return kMimeGeneralError;
            }
            m_used += static_cast<size_t>(count);
            chars += take;
            n -= take;
        }
        return kMimeSuccess;
    }

    int32_t Flush() {
        const bool ok = m_sink.Write(m_bytes, m_used);
        m_used = 0;
        return ok ? kMimeSuccess : kMimeDataSourceWriteError;
    }

private:
    CNBMimeSink& m_sink;
    char m_bytes[kMimeBase64OutChunk];
    size_t m_used = 0;
};

// Bytes gathered in a small buffer and handed on in full buffers.
class CNBMimeBufferedOut {
public:
    explicit CNBMimeBufferedOut(CNBMimeSink& sink) : m_sink(sink) {}

    void Put(const char* data, size_t n) {
        while (n > 0 && m_ok) {
            if (m_used == sizeof m_buffer) {
                m_ok = m_sink.Write(m_buffer, m_used);
                m_used = 0;
            }
            const size_t take = n < sizeof m_buffer - m_used ? n : sizeof m_buffer - m_used;
            std::memcpy(m_buffer + m_used, data, take);
            m_used += take;
            data += take;
            n -= take;
        }
    }

    int32_t Finish() {
        m_ok = m_ok && m_sink.Write(m_buffer, m_used);
        m_used = 0;
        return m_ok ? kMimeSuccess : kMimeDataSourceWriteError;
    }

private:
    CNBMimeSink& m_sink;
    char m_buffer[16384];
    size_t m_used = 0;
    bool m_ok = true;
};

}  // namespace

bool CNBMimeStringSink::Write(const char* data, size_t n) {
    m_out.append(data, n);
    return true;
}

bool CNBMimeFdSink::Write(const char* data, size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(m_fd, data, n);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

namespace {

// Base64 of a body in two ways: lines of whole groups are gathered into one
// buffer and given to the strict decoder together (the common case: it
// checks them); what it refuses, and every other line, goes the careful way,
// character by character.
class CNBMimeBase64Reader {
public:
    explicit CNBMimeBase64Reader(CNBMimeSink& sink) : m_writer(sink) {}

    int32_t Decode(const unsigned char* p, const unsigned char* end) {
        while (p < end && !m_ended && m_result == kMimeSuccess) {
            const unsigned char* const region = p;
            const size_t n = m_pending == 0 ? GatherLines(p, end) : 0;
            if (n == 0) {
                p = CarefulRun(p, end);
            } else if (const int32_t r = m_writer.Groups(m_lines, n); r == kMimeGeneralError) {
                Careful(region, p);  // a stranger among the lines: nothing was kept
            } else {
                m_result = r;
            }
        }
        if (m_result == kMimeSuccess && m_pending >= 2) {
            // A last group of two or three characters carries one or two
            // bytes; a single stray character carries none.
            while (m_pending < 4) {
                m_group[m_pending++] = '=';
            }
            m_result = m_writer.Groups(m_group, 4);
        }
        const int32_t flushed = m_writer.Flush();
        return m_result != kMimeSuccess ? m_result : flushed;
    }

private:
    // Copies lines of whole groups (CR LF or LF after each) into m_lines
    // and moves p past them; stops before a line that is not so, or ends in
    // "=". Lines are mostly of one length, so the next line end is first
    // looked for where the last one was.
    size_t GatherLines(const unsigned char*& p, const unsigned char* end) {
        size_t n = 0;
        while (p < end) {
            const unsigned char* nl = nullptr;
            if (m_lineLength > 0 && static_cast<size_t>(end - p) >= m_lineLength &&
                p[m_lineLength - 1] == '\n') {
                nl = p + m_lineLength - 1;
            } else {
                nl = static_cast<const unsigned char*>(std::memchr(p, '\n', end - p));
                m_lineLength = nl ? static_cast<size_t>(nl - p + 1) : 0;
            }
            const unsigned char* content = nl ? nl : end;
            if (content > p && content[-1] == '\r') {
                --content;
            }
            const size_t length = static_cast<size_t>(content - p);
            if (length == 0 || length % 4 != 0 || content[-1] == '=' ||
                n + length > CNBMimeBase64Writer::kMaxChars) {
                break;
            }
            std::memcpy(m_lines + n, p, length);
            n += length;
            p = nl ? nl + 1 : end;
        }
        return n;
    }

    void Careful(const unsigned char* p, const unsigned char* end) {
        while (p < end && !m_ended && m_result == kMimeSuccess) {
            p = CarefulRun(p, end);
        }
    }

    // One run of alphabet characters and the strangers after it.
    const unsigned char* CarefulRun(const unsigned char* p, const unsigned char* end) {
        const unsigned char* run = p;
        while (p < end && kMimeBase64Alphabet[*p]) {
            ++p;
        }
        while (m_pending > 0 && m_pending < 4 && run < p) {
            m_group[m_pending++] = static_cast<char>(*run++);
        }
        if (m_pending == 4) {
            m_result = m_writer.Groups(m_group, 4);
            m_pending = 0;
        }
        const size_t whole = static_cast<size_t>(p - run) / 4 * 4;
        if (whole > 0 && m_result == kMimeSuccess) {
            m_result = m_writer.Groups(reinterpret_cast<const char*>(run), whole);
        }
        for (run += whole; run < p; ++run) {
            m_group[m_pending++] = static_cast<char>(*run);
        }
        // Line ends, blanks and other strangers are skipped; the padding
        // ends the data, and what follows it is not part of it.
        while (p < end && !kMimeBase64Alphabet[*p]) {
            if (*p++ == '=') {
                m_ended = true;
                break;
            }
        }
        return p;
    }

    CNBMimeBase64Writer m_writer;
    char m_lines[CNBMimeBase64Writer::kMaxChars];
    char m_group[4];  // a group split by a line break waits here
    size_t m_pending = 0;
    size_t m_lineLength = 0;
    bool m_ended = false;
    int32_t m_result = kMimeSuccess;
};

}  // namespace

int32_t NBMimeBase64Decode(std::string_view text, CNBMimeSink& sink) {
    CNBMimeBase64Reader reader(sink);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    return reader.Decode(p, p + text.size());
}

int32_t NBMimeQuotedPrintableDecode(std::string_view text, CNBMimeSink& sink) {
    // Bytes are copied as they come; at a line end the blanks copied just
    // before it are taken back (they were added in transport). No byte
    // decodes into more than one.
    char buffer[16384];
    char* o = buffer;
    char* lineStart = buffer;  // blanks before here are never taken back
    const char* p = text.data();
    const char* const end = p + text.size();
    auto dropTrailingBlanks = [&](char* at) {
        char* from = at;
        while (from > lineStart && nbmime::IsBlank(from[-1])) {
            --from;
        }
        return from;
    };
    while (p < end) {
        if (o == buffer + sizeof buffer) {
            // Blanks at the buffer's end may yet be a line's last: keep them.
            char* blanks = dropTrailingBlanks(o);
            if (blanks == buffer) {
                blanks = o;
            }
            if (!sink.Write(buffer, static_cast<size_t>(blanks - buffer))) {
                return kMimeDataSourceWriteError;
            }
            const size_t kept = static_cast<size_t>(o - blanks);
            std::memmove(buffer, blanks, kept);
            o = buffer + kept;
            lineStart = buffer;
        }
        // Runs of ordinary bytes go eight at a time: only "=" and LF need a
        // look; blanks are taken back at the line end if they were its last.
        if (end - p >= 8 && buffer + sizeof buffer - o >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t special = nbmime::HasByte(word, '=') | nbmime::HasByte(word, '\n');
            const size_t run = special == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(special)) / 8;
            std::memcpy(o, p, 8);
            o += run;
            p += run;
            if (run == 8) {
                continue;
            }
        }
        const char c = *p++;
        if (c == '=') {
            const int hi = p + 1 < end ? nbmime::HexValue(p[0]) : -1;
            const int lo = hi >= 0 ? nbmime::HexValue(p[1]) : -1;
            if (lo >= 0) {
                *o++ = static_cast<char>(hi << 4 | lo);
                lineStart = o;  // an encoded blank is the text's own
                p += 2;
                continue;
            }
            // "=" with only blanks before the line end is a soft break.
            const char* q = p;
            while (q < end && nbmime::IsBlank(*q)) {
                ++q;
            }
            if (q == end || *q == '\n' || (*q == '\r' && q + 1 < end && q[1] == '\n')) {
                p = q == end ? q : q + (*q == '\r' ? 2 : 1);
                lineStart = o;  // blanks before a soft break are the text's own
                continue;
            }
            *o++ = c;  // not an escape: kept as it came
        } else if (c == '\n') {
            // A line runs to LF; a lone CR is data, as the canonical form has none.
            const bool crlf = o > lineStart && o[-1] == '\r';
            o = dropTrailingBlanks(crlf ? o - 1 : o);
            if (crlf) {
                *o++ = '\r';
            }
            *o++ = '\n';
            lineStart = o;
        } else {
            *o++ = c;
        }
    }
    o = dropTrailingBlanks(o);
    return sink.Write(buffer, static_cast<size_t>(o - buffer)) ? kMimeSuccess
                                                               : kMimeDataSourceWriteError;
}

bool NBUUDecodeLine(std::string_view line, std::string& out) {
    if (line.empty()) {
        return false;
    }
    for (const char c : line) {
        if (c < ' ' || c > '`') {
            return false;
        }
    }
    auto value = [](char c) { return static_cast<uint32_t>((c - ' ') & 63); };
    size_t count = value(line[0]);
    const size_t chars = line.size() - 1;
    // Four characters give three bytes; the count is believed only that far.
    const size_t available = chars / 4 * 3 + (chars % 4 >= 2 ? chars % 4 - 1 : 0);
    if (count > available) {
        count = available;
    }
    const char* c = line.data() + 1;
    for (size_t done = 0; done < count; c += 4) {
        const size_t have = line.data() + line.size() - c;
        const uint32_t v = value(c[0]) << 18 | value(c[1]) << 12 |
                           (have > 2 ? value(c[2]) << 6 : 0) | (have > 3 ? value(c[3]) : 0);
        const char bytes[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                               static_cast<char>(v)};
        const size_t take = count - done < 3 ? count - done : 3;
        out.append(bytes, take);
        done += take;
    }
    return true;
}
