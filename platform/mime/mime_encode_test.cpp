/*
 * Checks the mail encoders against fixed outputs and by round trip through the project's own
 * decoders. The long inputs go through encoder and decoder, and the result is compared with the
 * input after its line breaks are normalized. EncodedLines cuts the output at CR LF so that line
 * and word lengths can be measured, and WithCrLf builds the text a quoted-printable round trip
 * must give.
 */
#include "platform/mime/mime_encode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/mime/mime_header.h"
#include "platform/mime/mime_transfer.h"

namespace {

// Cuts only at CR LF, so a lone CR or LF stays inside a line, where the character check of the
// round-trip test fails on it.
std::vector<std::string> EncodedLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // pos may equal the size: "a\r\n" gives "a" and a last empty line, and an empty text gives one
    // empty line.
    while (pos <= text.size()) {
        const size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end == std::string::npos ? end : end - pos));
        if (end == std::string::npos) {
            break;
        }
        pos = end + 2;
    }
    return lines;
}

// Every line break of the input as CR LF, which is what comes back.
std::string WithCrLf(const std::string& text) {
    // CR LF is taken as one break and a lone CR or LF as one each, so "a\rb\r\n" becomes
    // "a\r\nb\r\n".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

TEST(MimeQuotedPrintableEncode, GoldenForms) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text unchanged", "<p>Hello</p>", "<p>Hello</p>"},
        {"equals and 8-bit escaped", "a=b \xe9\x80", "a=3Db =E9=80"},
        {"blank before a break and at the end", "x \ry\t", "x=20\r\ny=09"},
        {"every break form becomes CR LF", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
        {"control bytes escaped, tab kept inside", std::string("a\tb\x00", 4), "a\tb=00"},
        {"leading dot left for the transport", ".x", ".x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NBQuotedPrintableEncode(c.in), c.out);
    }
}

TEST(MimeQuotedPrintableEncode, LongLinesAreSoftBrokenAndDecodeBack) {
    // A 2500-character HTML line, an escape at every possible cut, and random
    // bytes: no line is longer than 76, and decoding gives the text back.
    std::string html = "<p>" + std::string(2500, 'x') + "</p>";
    // One-byte and three-byte output units in a mixed rhythm shift the line limit across the
    // escapes, so a cut inside "=E9" would show up.
    std::string escapes;
    for (int i = 0; i < 300; ++i) {
        escapes += (i % 7 == 0) ? "=" : "a\xe9";
    }
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(71);
    std::string noise;
    for (int i = 0; i < 5000; ++i) {
        noise += static_cast<char>(random());
    }
    for (const std::string& text : {html, escapes, noise}) {
        const std::string encoded = NBQuotedPrintableEncode(text);
        for (const std::string& line : EncodedLines(encoded)) {
            ASSERT_LE(line.size(), 76u) << line;
            for (const char c : line) {
                ASSERT_TRUE(c == '\t' || (c >= 32 && c <= 126)) << static_cast<int>(c);
            }
        }
        std::string decoded;
        CNBMimeStringSink sink(decoded);
        NBMimeQuotedPrintableDecode(encoded, sink);
        EXPECT_EQ(decoded, WithCrLf(text));
    }
}

TEST(MimeHeaderWords, OnlyWhatNeedsItIsEncoded) {
    struct Case {
        const char* what;
        std::string in;
        bool needs;
    };
    // The literal is split before the "e" because a hex escape takes all hex digits that follow:
    // "\xdfe" would be one escape.
    const Case cases[] = {
        {"ASCII", "Issue 12: crash on save", false},
        {"tab", "a\tb", false},
        {"8-bit",
         "Gr\xfc\xdf"
         "e",
         true},
        {"looks like an encoded word", "see =?x?q?y?=", true},
        {"control byte", "a\x01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NBHeaderNeedsEncoding(c.in), c.needs);
        if (!c.needs) {
            EXPECT_EQ(NBEncodeHeaderWords(c.in), c.in);
        }
    }
    EXPECT_EQ(NBEncodeHeaderWords("Gr\xfc\xdf"
                                  "e aus K\xf6ln"),
              "=?windows-1252?Q?Gr=FC=DFe_aus_K=F6ln?=");
    // Quotes and specials cannot stand bare in a display name.
    EXPECT_EQ(NBEncodeHeaderWords("\"J\xf6rg\" <x>"), "=?windows-1252?Q?=22J=F6rg=22_=3Cx=3E?=");
}

TEST(MimeHeaderWords, LongValuesFoldIntoShortWordsThatDecodeBack) {
    std::string subject;
    for (int i = 0; i < 255; ++i) {
        subject += static_cast<char>(i % 3 == 0 ? '\xe4' : 'a' + i % 26);
    }
    subject += "\r\nBcc: x@example.com";  // never sent raw
    const std::string encoded = NBEncodeHeaderWords(subject);
    size_t pos = 0;
    for (const std::string& line : EncodedLines(encoded)) {
        // Lines after the first begin with the folding blank, which does not count toward the 75
        // characters.
        const std::string word = pos++ == 0 ? line : line.substr(1);
        EXPECT_LE(word.size(), 75u);
        EXPECT_EQ(word.rfind("=?windows-1252?Q?", 0), 0u) << word;
        EXPECT_EQ(word.substr(word.size() - 2), "?=");
    }
    // The 255 characters take 425 once escaped (85 * 3 + 170), and a word has room for 75 - 17 - 2
    // = 56, so at least eight words are needed.
    EXPECT_GT(pos, 4u);
    // The decoder turns each CR and LF into a blank of its own, so the break before "Bcc" comes
    // back as two blanks.
    std::string expected = subject;
    for (char& c : expected) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    EXPECT_EQ(NBMimeDecodeHeaderWords(encoded), expected);
}
