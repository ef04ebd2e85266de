/*
 * Encodes Windows-1252 text for a mail in two independent ways: quoted-printable for bodies and
 * "Q" encoded words for header values. Both go through the input byte by byte and measure each
 * output token before adding it, so a line or word limit can't split an escape. For headers,
 * NBEncodeHeaderWords returns text that needs no encoding as it is and hands the rest to
 * NBEncodeHeaderWordsAlways.
 */
#include "platform/mime/mime_encode.h"

namespace {

constexpr char kMimeHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, unsigned char c) {
    out += '=';
    out += kMimeHexDigits[c >> 4];
    out += kMimeHexDigits[c & 15];
}

// Characters left as they are inside a "Q" word that may stand in a phrase.
bool IsPhraseSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
           c == '*' || c == '+' || c == '-' || c == '/';
}

}  // namespace

std::string NBQuotedPrintableEncode(std::string_view text) {
    // A soft break's "=" is the 76th character at most.
    constexpr size_t kMaxContent = 75;
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 16);
    size_t column = 0;
    char token[3];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // CRLF, a lone CR and a lone LF each come out as one CRLF.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\r\n";
            column = 0;
            continue;
        }
        // A blank before a line end could be stripped on the way, so "a " at the end of a line
        // becomes "a=20".
        const bool atLineEnd = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
        size_t n = 0;
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd)) {
            token[n++] = static_cast<char>(c);
        } else {
            token[n++] = '=';
            token[n++] = kMimeHexDigits[c >> 4];
            token[n++] = kMimeHexDigits[c & 15];
        }
        // At column 74 a three-character escape would reach 77, so the soft break goes in first.
        if (column + n > kMaxContent) {
            out += "=\r\n";
            column = 0;
        }
        out.append(token, n);
        column += n;
    }
    return out;
}

bool NBHeaderNeedsEncoding(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 126 || (c < 32 && c != '\t')) {
            return true;
        }
    }
    // Plain text that happens to hold "=?" could be read as an encoded word, so it is encoded as
    // well.
    return text.find("=?") != std::string_view::npos;
}

std::string NBEncodeHeaderWords(std::string_view text) {
    if (!NBHeaderNeedsEncoding(text)) {
        return std::string(text);
    }
    return NBEncodeHeaderWordsAlways(text);
}

std::string NBEncodeHeaderWordsAlways(std::string_view text) {
    static constexpr std::string_view kOpen = "=?windows-1252?Q?";
    static constexpr std::string_view kClose = "?=";
    // 75 less 17 for the opening and 2 for the closing leaves 56 characters.
    constexpr size_t kMaxPayload = 75 - kOpen.size() - kClose.size();
    std::string out;
    std::string word;
    auto finishWord = [&] {
        if (!out.empty()) {
            // Readers drop the white space between adjacent encoded words, so this fold adds
            // nothing to the decoded text.
            out += "\r\n ";
        }
        out += kOpen;
        out += word;
        out += kClose;
        word.clear();
    };
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const size_t n = (IsPhraseSafe(c) || c == ' ') ? 1 : 3;
        if (word.size() + n > kMaxPayload) {
            finishWord();
        }
        if (c == ' ') {
            word += '_';
        } else if (n == 1) {
            word += ch;
        } else {
            AppendHexByte(word, c);
        }
    }
    // Empty input still gives one word with an empty payload.
    if (!word.empty() || out.empty()) {
        finishWord();
    }
    return out;
}
