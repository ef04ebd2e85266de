/*
 * Checks how header blocks are bounded, fields unfolded, parameters joined and encoded words
 * decoded. Most tests are tables of inputs with the exact result, malformed forms among them,
 * which must come back unchanged or be skipped. Two tests feed about 1 MiB of repeated fragments
 * to hold the decoder to its bounds on sections and word length, so they depend on the constants
 * in the header.
 */
#include "platform/mime/mime_header.h"

#include <gtest/gtest.h>

#include <string>

TEST(MimeHeaderBlock, EndsAtTheFirstEmptyLine) {
    struct Case {
        const char* what;
        std::string message;
        std::string block;
        std::string body;
    };
    // block and body leave out just the empty line itself: the break that ends the last field
    // belongs to the block, and a second empty line belongs to the body.
    const Case cases[] = {
        {"CR LF", "A: 1\r\nB: 2\r\n\r\nbody\r\n", "A: 1\r\nB: 2\r\n", "body\r\n"},
        {"LF", "A: 1\n\nbody", "A: 1\n", "body"},
        {"CR only", "A: 1\r\rbody", "A: 1\r", "body"},
        {"no empty line", "A: 1\r\nB: 2", "A: 1\r\nB: 2", ""},
        {"no header at all", "\r\nbody", "", "body"},
        {"second empty line is body", "A: 1\r\n\r\n\r\nx", "A: 1\r\n", "\r\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NBMimeHeaderBlock(c.message), c.block);
        EXPECT_EQ(c.message.substr(NBMimeBodyOffset(c.message)), c.body);
    }
}

TEST(MimeHeaderBlock, OnlyTheFirstMebibyteIsParsedButTheBodyIsFound) {
    // A 2 MB header block: fields past the bound are not read, and the body
    // still starts after the empty line, not inside the headers.
    std::string message = "Subject: early\r\n";
    // The first line has 16 bytes and each filler 112, so the limit falls inside a filler line and
    // the block ends in the middle of a field.
    while (message.size() < 2 * 1024 * 1024) {
        message += "X-Filler: " + std::string(100, 'f') + "\r\n";
    }
    message += "From: late@example.com\r\n\r\nthe body";
    const std::string_view block = NBMimeHeaderBlock(message);
    EXPECT_EQ(block.size(), kMimeHeaderBlockLimit);
    std::string value;
    EXPECT_TRUE(NBMimeHeaderValue(block, "Subject", value));
    EXPECT_FALSE(NBMimeHeaderValue(block, "From", value));
    // The body offset ignores the limit; if it stopped there, the remaining filler lines would be
    // taken for body.
    EXPECT_EQ(message.substr(NBMimeBodyOffset(message)), "the body");
}

TEST(MimeHeaderValue, FieldsAtLineStartOnlyUnfoldedAndTrimmed) {
    // The first two lines hold "Subject" where it must not match: as the end of a longer name and
    // inside another field's value.
    const std::string block =
        "X-Subject: not this\r\n"
        "Received: from x; Subject: nor this\r\n"
        "SUBJECT :  First  \r\n"
        "\tcontinued\r\n"
        " again\r\n"
        "Subject: second\r\n"
        "From: a@example.com\r\n"
        "Empty:\r\n";
    struct Case {
        const char* name;
        bool found;
        std::string value;
    };
    // Only the breaks go when lines are joined, so the two blanks after "First" and the tab of the
    // next line all stay.
    const Case cases[] = {
        {"Subject", true, "First  \tcontinued again"},
        {"subject", true, "First  \tcontinued again"},
        {"From", true, "a@example.com"},
        {"Empty", true, ""},
        {"To", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value;
        EXPECT_EQ(NBMimeHeaderValue(block, c.name, value), c.found);
        EXPECT_EQ(value, c.value);
    }
    // The length is given because a string built from the bare literal would end at the NUL.
    const std::string nul = std::string("From: a\0b@example.com\r\n", 24);
    std::string value;
    ASSERT_TRUE(NBMimeHeaderValue(nul, "From", value));
    EXPECT_EQ(value, "a?b@example.com");
}

TEST(MimeHeaderParameter, PlainQuotedExtendedAndContinued) {
    struct Case {
        const char* what;
        std::string value;
        std::string name;
        bool found;
        std::string out;
    };
    // out starts empty, so "" in a row that is not found shows that the lookup wrote nothing. In
    // "100%.txt%4" the first "%" has no hex digit after it and the last has only one.
    const Case cases[] = {
        {"token", "multipart/mixed; boundary=abc", "boundary", true, "abc"},
        {"quoted with escapes and ;", R"(text/plain; name="a \"b\"; c.txt")", "name", true,
         "a \"b\"; c.txt"},
        {"case of the name", "text/plain; CharSet=UTF-8", "charset", true, "UTF-8"},
        {"missing", "text/plain", "charset", false, ""},
        {"attribute without a value", "text/plain; charset; name=x", "charset", false, ""},
        {"extended utf-8", "attachment; filename*=utf-8''Gr%C3%BC%C3%9Fe.txt", "filename", true,
         "Gr\xfc\xdf"
         "e.txt"},
        {"extended wins over plain", "attachment; filename=a.txt; filename*=''b.txt", "filename",
         true, "b.txt"},
        {"continued", "attachment; filename*0=\"long \"; filename*1=name.txt", "filename", true,
         "long name.txt"},
        {"continued and encoded", "a; filename*0*=iso-8859-1''caf%E9; filename*1*=%20x", "filename",
         true, "caf\xe9 x"},
        {"broken percent kept", "a; filename*=''100%.txt%4", "filename", true, "100%.txt%4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(NBMimeHeaderParameter(c.value, c.name, out), c.found);
        EXPECT_EQ(out, c.out);
    }
}

// A 1 MiB Content-Disposition of tiny sections: the value is joined in one
// walk over the parameters, and from at most the section bound.
TEST(MimeHeaderParameter, AHostileRunOfSectionsIsBounded) {
    std::string value = "attachment";
    size_t sections = 0;
    while (value.size() < 1024 * 1024) {
        value += ";filename*" + std::to_string(sections++) + "*=a";
    }
    // A section takes 14 to 18 bytes, so over 58,000 of them fit, far more than may be joined.
    ASSERT_GT(sections, 50 * kMimeMaxParamSections);
    std::string out;
    ASSERT_TRUE(NBMimeHeaderParameter(value, "filename", out));
    // One "a" from each of the first 1000 sections; the others are dropped and the call still
    // succeeds.
    EXPECT_EQ(out, std::string(kMimeMaxParamSections, 'a'));
}

// A 1 MiB Subject of "=?" openings that never close: each failed word looks
// only within the span, and a longer word stays as it is.
TEST(MimeHeaderWords, AFailedWordCostsAtMostTheSpan) {
    // No "?=" occurs anywhere in this text, so each opening is searched to the end of its span
    // before it fails.
    std::string hostile;
    while (hostile.size() < 1024 * 1024) {
        hostile += "=?a?q? ";
    }
    EXPECT_EQ(NBMimeDecodeHeaderWords(hostile), hostile);

    // Builds a word of exactly length characters: 13 for the opening, 2 for the "?=" and the rest
    // "x".
    const auto word = [](size_t length) {
        const std::string open = "=?us-ascii?q?";
        return open + std::string(length - open.size() - 2, 'x') + "?=";
    };
    EXPECT_EQ(NBMimeDecodeHeaderWords(word(kMimeEncodedWordSpan)),
              std::string(kMimeEncodedWordSpan - 15, 'x'));
    // One character more puts the final "=" outside the span, so no end is found and the word
    // stays as text.
    EXPECT_EQ(NBMimeDecodeHeaderWords(word(kMimeEncodedWordSpan + 1)),
              word(kMimeEncodedWordSpan + 1));
}

TEST(MimeHeaderWords, DecodesWordsOfEveryCharsetAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // The euro sign is byte 0x80 in Windows-1252, whether it comes from three UTF-8 bytes or from
    // 0xA4 in ISO-8859-15. In "=0Ab" the escape takes two digits, so the "b" is text.
    const Case cases[] = {
        {"B utf-8", "=?UTF-8?B?R3LDvMOfZQ==?=",
         "Gr\xfc\xdf"
         "e"},
        {"Q iso-8859-1 with underscore", "=?iso-8859-1?q?caf=E9_au_lait?=", "caf\xe9 au lait"},
        {"text around a word", "Re: =?utf-8?Q?=E2=82=AC?= 5", "Re: \x80 5"},
        {"blanks between words dropped", "=?utf-8?Q?a?= \r\n =?utf-8?Q?b?=", "ab"},
        {"blanks between word and text kept", "=?utf-8?Q?a?= b", "a b"},
        {"language tag", "=?utf-8*en?Q?x?=", "x"},
        {"unknown encoding kept", "=?utf-8?X?abc?=", "=?utf-8?X?abc?="},
        {"unclosed kept", "=?utf-8?Q?abc", "=?utf-8?Q?abc"},
        {"blank inside kept", "=?utf-8?Q?a b?=", "=?utf-8?Q?a b?="},
        {"CR LF and NUL decoded made harmless", "=?utf-8?Q?a=0D=0Ab=00?=", "a  b?"},
        {"iconv charset", "=?iso-8859-15?Q?=A4?=", "\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string unknown;
        EXPECT_EQ(NBMimeDecodeHeaderWords(c.in, &unknown), c.out);
        // Words that are kept as they stand report no charset either, as they fail before the
        // conversion.
        EXPECT_EQ(unknown, "");
    }
    std::string unknown;
    // An unknown charset does not make the word fail: its ASCII survives, the 8-bit byte becomes
    // "?" and the name is reported.
    EXPECT_EQ(NBMimeDecodeHeaderWords("=?x-no-such?Q?a=E9?=", &unknown), "a?");
    EXPECT_EQ(unknown, "x-no-such");
}
