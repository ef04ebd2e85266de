/*
 * Runs raw bytes under various charset labels through NBCharsetToCp1252 and checks both the
 * converted text and the unknown-charset flag.
 */
#include "platform/mime/mime_charset.h"

#include <gtest/gtest.h>

#include <string>

TEST(MimeCharset, EveryTextEndsInWindows1252) {
    struct Case {
        const char* charset;
        std::string in;
        std::string out;
        bool unknown;
    };
    // A "?" alone doesn't mean an unknown charset: koi8-r is known, but its letter has no
    // Windows-1252 form, so the flag stays false. The UTF-16 row gives its length because the text
    // holds NUL bytes.
    const Case cases[] = {
        {"", "caf\xe9 \x80", "caf\xe9 \x80", false},
        {"US-ASCII", "plain", "plain", false},
        {"\"windows-1252\"", "\x80\x9f", "\x80\x9f", false},
        {"iso-8859-1", "caf\xe9", "caf\xe9", false},
        {"utf-8", "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80", false},
        {"UTF-8", "\xe4\xb8\xad bad \xc3", "? bad ?", false},  // no cp1252 form; cut sequence
        {"iso-8859-2", "\xb1\xe9", "?\xe9", false},            // a-ogonek has none
        {"koi8-r", "\xc1", "?", false},
        {"utf-16le", std::string("a\0\xe9\0", 4), "a\xe9", false},
        {"shift_jis", "a\x81", "a?", false},  // a lead byte cut off by the end
        {"x-no-such-charset", "a\xe9\x80z", "a??z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        const NBCharsetResult result = NBCharsetToCp1252(c.charset, c.in);
        EXPECT_EQ(result.m_text, c.out);
        EXPECT_EQ(result.m_bUnknownCharset, c.unknown);
    }
}
