/*
 * Feeds short literal bodies to the three transfer decoders and compares the whole decoded output.
 * The base64 and quoted-printable helpers gather it through a string sink, while a sink that
 * refuses bytes stands in for a failing write. Tables hold the format rules, one case per row, and
 * separate tests build inputs longer than the decoders' internal buffers to cover the hand-over
 * between them.
 */
#include "platform/mime/mime_transfer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mime/mime_result.h"

namespace {

std::string TransferBase64(std::string_view text, int32_t* result = nullptr) {
    std::string out;
    CNBMimeStringSink sink(out);
    const int32_t r = NBMimeBase64Decode(text, sink);
    if (result) {
        *result = r;
    }
    return out;
}

// Checks with EXPECT, not ASSERT, because a fatal assertion can only be used in a function that
// returns void.
std::string TransferQp(std::string_view text) {
    std::string out;
    CNBMimeStringSink sink(out);
    EXPECT_EQ(NBMimeQuotedPrintableDecode(text, sink), kMimeSuccess);
    return out;
}

// Refuses every write, as a full disk does.
class CNBRefusingSink : public CNBMimeSink {
public:
    // An empty write succeeds because no byte is lost by it; only real data makes the decoder
    // report an error.
    bool Write(const char*, size_t n) override { return n == 0; }
};

struct TransferCase {
    const char* what;
    std::string in;
    std::string out;
};

}  // namespace

TEST(MimeBase64, BodiesAsMailersWriteThem) {
    const TransferCase cases[] = {
        {"RFC 4648 vector", "Zm9vYmFy", "foobar"},
        {"padded one byte", "Zg==", "f"},
        {"padded two bytes", "Zm8=", "fo"},
        {"line breaks and blanks", "Zm9v\r\nYm\n  Fy\r\n", "foobar"},
        {"strangers skipped", "Zm9v*Ym%Fy", "foobar"},
        {"missing padding, two left", "Zm9vZg", "foof"},
        {"missing padding, three left", "Zm9vZm8", "foofo"},
        {"a stray last character carries nothing", "Zm9vZ", "foo"},
        {"data after the padding is not part of it", "Zg==\r\nZm9v", "f"},
        {"empty", "", ""},
        {"8-bit bytes are strangers", "Zm9v\xff\x80YmFy", "foobar"},
        {"a stranger in a line of whole groups", "Zm9v\r\nYm*F\r\nyZm9v\r\n", "foobarfoo"},
        {"lines shorter than the first", "Zm9vYmFy\nZm9v\nYg\n", "foobarfoob"},
        {"padding inside a line ends the data", "Zm9vZg==Zm9v\r\nZm9v", "foof"},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TransferBase64(c.in), c.out);
    }
}

// 2000 lines of 76 characters are 152000 characters and decode to 114000 bytes, against an output
// buffer of 12288, so the sink is written to many times.
TEST(MimeBase64, LongBodyAcrossChunksDecodesWhole) {
    // 76-character lines of "AAEC" (bytes 0 1 2) over many internal chunks.
    std::string text;
    std::string expected;
    for (int line = 0; line < 2000; ++line) {
        for (int g = 0; g < 19; ++g) {
            text += "AAEC";
            // The length is given because the first byte is zero; a plain C string would end there
            // and add nothing.
            expected += std::string("\x00\x01\x02", 3);
        }
        text += "\r\n";
    }
    EXPECT_EQ(TransferBase64(text), expected);
}

TEST(MimeBase64, RefusedWriteIsReported) {
    CNBRefusingSink sink;
    // The six decoded bytes fit in the writer's buffer, so the refusal shows up only in the flush
    // at the end of decoding.
    EXPECT_EQ(NBMimeBase64Decode("Zm9vYmFy", sink), kMimeDataSourceWriteError);
}

TEST(MimeQuotedPrintable, DecodesAsWritten) {
    const TransferCase cases[] = {
        {"escapes either case", "caf=E9 =3d =3D", "caf\xe9 = ="},
        {"soft break CR LF", "long=\r\nline\r\n", "longline\r\n"},
        {"soft break LF", "long=\nline", "longline"},
        {"soft break with blanks after it", "long=  \r\nline", "longline"},
        {"blanks before a break dropped", "text   \r\nnext", "text\r\nnext"},
        {"bad escape kept", "100=%  =G1 =4", "100=%  =G1 =4"},
        {"equals at the data's end", "end=", "end"},
        {"hard breaks kept as they came", "a\rb\nc\r\n", "a\rb\nc\r\n"},
        {"a lone CR is data", "a= \rb =\r\n", "a= \rb "},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TransferQp(c.in), c.out);
    }
}

TEST(MimeQuotedPrintable, BlanksAtALongLinesEndAreDroppedAcrossBuffers) {
    // Lines longer than the decoder's buffer: the blanks that end each are
    // still taken back, wherever the buffer was handed on.
    for (const size_t length : {16380u, 16384u, 40000u}) {
        // 16380 leaves room for four of the blanks before the 16384-byte buffer is full, 16384
        // fills it exactly, and 40000 fills it more than once.
        SCOPED_TRACE(length);
        const std::string line(length, 'x');
        const std::string blanks(40, ' ');
        EXPECT_EQ(TransferQp(line + blanks + "\r\nnext" + blanks), line + "\r\nnext");
        // The encoded blank protects itself and the plain one before it; only the 40 blanks after
        // it go.
        EXPECT_EQ(TransferQp(line + " =20" + blanks + "\r\n"), line + "  \r\n");
    }
}

TEST(MimeUUDecode, LineCountIsBelievedOnlyAsFarAsTheLineGoes) {
    struct Case {
        const char* what;
        std::string line;
        bool ok;
        std::string bytes;
    };
    // "#" is 35 - 32 = 3 bytes. "M" claims 77 - 32 = 45, but four characters carry only three. "!"
    // asks for one byte, which two characters are enough to give.
    const Case cases[] = {
        {"three bytes", "#0V%T", true, "Cat"},
        {"count zero ends the data", "`", true, ""},
        {"count larger than the line", "M0V%T", true, "Cat"},
        {"one byte from a partial group", "!80", true, "a"},
        {"lower-case letters are not uuencode", "#cat", false, ""},
        {"control byte", std::string("#0V\x01T"), false, ""},
        {"empty line", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(NBUUDecodeLine(c.line, out), c.ok);
        EXPECT_EQ(out, c.bytes);
    }
}
