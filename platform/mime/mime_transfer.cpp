#include "platform/mime/mime_transfer.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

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

// Characters gathered per call of Base64Decode: a multiple of four.
constexpr size_t kMimeBase64Chunk = 8192;

// Decodes the whole groups of chars[0, n) and hands the bytes on.
int32_t FlushMimeBase64(const char* chars, size_t n, CNBMimeSink& sink) {
    if (n == 0) {
        return kMimeSuccess;
    }
    char bytes[kMimeBase64Chunk / 4 * 3 + 1];
    int32_t count = 0;
    // The text holds only alphabet characters and a well-placed padding, so
    // the strict decoder cannot refuse it.
    if (Base64Decode(chars, static_cast<int32_t>(n), bytes, sizeof bytes, &count) != 0) {
        return kMimeGeneralError;
    }
    return sink.Write(bytes, static_cast<size_t>(count)) ? kMimeSuccess : kMimeDataSourceWriteError;
}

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

int32_t NBMimeBase64Decode(std::string_view text, CNBMimeSink& sink) {
    char chars[kMimeBase64Chunk];
    size_t n = 0;
    const auto* c = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = c + text.size();
    for (; c < end; ++c) {
        if (kMimeBase64Alphabet[*c]) {
            chars[n++] = static_cast<char>(*c);
            if (n == kMimeBase64Chunk) {
                if (const int32_t r = FlushMimeBase64(chars, n, sink); r != kMimeSuccess) {
                    return r;
                }
                n = 0;
            }
        } else if (*c == '=') {
            break;  // the padding ends the data; what follows is not part of it
        }
    }
    // A last group of two or three characters carries one or two bytes; a
    // single stray character carries none.
    const size_t rest = n % 4;
    if (rest == 1) {
        --n;
    } else if (rest > 1) {
        chars[n++] = '=';
        if (rest == 2) {
            chars[n++] = '=';
        }
    }
    return FlushMimeBase64(chars, n, sink);
}

int32_t NBMimeQuotedPrintableDecode(std::string_view text, CNBMimeSink& sink) {
    std::string out;
    out.reserve(text.size() < 65536 ? text.size() : 65536);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = 0;
        size_t end = nbmime::LineEnd(text, pos, &next);
        const bool hasBreak = end < text.size();
        // Blanks at a line's end were added in transport.
        while (end > pos && nbmime::IsBlank(text[end - 1])) {
            --end;
        }
        bool soft = false;
        for (size_t i = pos; i < end; ++i) {
            const char c = text[i];
            if (c != '=') {
                out += c;
                continue;
            }
            if (i + 1 == end) {
                soft = true;
                break;
            }
            const int hi = i + 2 < end ? nbmime::HexValue(text[i + 1]) : -1;
            const int lo = hi >= 0 ? nbmime::HexValue(text[i + 2]) : -1;
            if (lo < 0) {
                out += c;
                continue;
            }
            out += static_cast<char>(hi << 4 | lo);
            i += 2;
        }
        if (hasBreak && !soft) {
            // The line end exactly as it came (after the blanks dropped).
            size_t breakStart = end;
            while (breakStart < next && text[breakStart] != '\r' && text[breakStart] != '\n') {
                ++breakStart;
            }
            out.append(text.substr(breakStart, next - breakStart));
        }
        pos = next;
        if (out.size() >= 65536) {
            if (!sink.Write(out.data(), out.size())) {
                return kMimeDataSourceWriteError;
            }
            out.clear();
        }
    }
    return sink.Write(out.data(), out.size()) ? kMimeSuccess : kMimeDataSourceWriteError;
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
