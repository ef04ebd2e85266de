/*
 * Checks compression, expansion and the decision whether compressing pays, on memory buffers,
 * memory files and disk files. Many expected results come from outside the code under test: LZW
 * streams are written by hand or built by LzwCodes and PackLzw, and zlib itself makes or reads
 * SZLIB streams and supplies the checksums. ExpandFile runs a fresh decompressor over a string and
 * gathers what it leaves behind. SZLIB compression depends on a global switch that the
 * CompressionSZLIB fixture turns on around each of its tests; expansion works with the switch off.
 */
#include "common/wire/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire/szlib_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

// The explicit length of 6 keeps the closing NUL, which belongs to the signature; without it the
// string would stop at five characters.
const std::string kLzw("LZW12\0", 6);
const std::string kSzlib("SZLIB\0", 6);

// A plain LZW writer for fixtures, independent of the code under test.
std::vector<int> LzwCodes(const std::string& data, bool clearWhenFull) {
    std::vector<int> codes;
    // Maps a prefix code and the byte after it, as code * 256 + byte, to the code for the longer
    // string. For "AAA" the first pair 65, 65 becomes 258, so the output is 65, 258, 256.
    std::unordered_map<int, int> dictionary;
    int next = 258;
    int current = -1;
    for (unsigned char byte : data) {
        if (current < 0) {
            current = byte;
            continue;
        }
        auto found = dictionary.find(current * 256 + byte);
        if (found != dictionary.end()) {
            current = found->second;
            continue;
        }
        codes.push_back(current);
        // Codes are 12 bits wide, so 4095 is the last one. Once it is used the dictionary either
        // stays frozen or is dropped after a 257; the pair that found it full is not entered in
        // either case.
        if (next < 4096) {
            dictionary[current * 256 + byte] = next++;
        } else if (clearWhenFull) {
            codes.push_back(257);
            dictionary.clear();
            next = 258;
        }
        current = byte;
    }
    // Empty input leaves current at -1, so the stream is the end code 256 alone.
    if (current >= 0) {
        codes.push_back(current);
    }
    codes.push_back(256);
    return codes;
}

// Two codes in three bytes; an odd last code in two.
std::string PackLzw(const std::vector<int>& codes) {
    std::string out = kLzw;
    for (size_t i = 0; i < codes.size(); i += 2) {
        int a = codes[i];
        // -1 marks a missing partner; 0 would not do, since it is a valid code.
        int b = i + 1 < codes.size() ? codes[i + 1] : -1;
        // The codes 65 and 256 give 04 11 00: the high eight bits of 65, its low four bits beside
        // the high four of 256, then the low eight of 256.
        out += static_cast<char>(a >> 4);
        out += static_cast<char>((a & 15) << 4 | (b < 0 ? 0 : b >> 8));
        if (b >= 0) {
            out += static_cast<char>(b & 255);
        }
    }
    return out;
}

std::string Words(size_t n, unsigned seed) {
    static const char* const kWords[] = {"issue ",    "defect ",  "state ", "open ",  "closed ",
                                         "assigned ", "release ", "build ", "fixed\n"};
    // The standard fixes the sequence mt19937 gives for a seed, and the raw value is used without
    // a library distribution, so a seed gives the same text everywhere.
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < n) {
        text += kWords[rng() % 9];
    }
    text.resize(n);
    return text;
}

std::string Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng());
    }
    return bytes;
}

int32_t ZlibCrc(const std::string& bytes) {
    // zlib's checksum is unsigned; the cast gives it the signed type that GetCRC is compared in.
    return static_cast<int32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void Fill(CNBMemFile& file, const std::string& bytes) {
    file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Without the rewind a reader would start behind the bytes just written.
    file.SeekToStart();
}

std::string ToString(const CNBBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                       static_cast<size_t>(buffer.GetSize()));
}

// The outcome of one expansion. The error text is copied into a string because the decompressor
// that supplied it is gone once ExpandFile returns.
struct Expanded {
    int32_t rc;
    std::string bytes;
    std::string error;
    int64_t count;
    int32_t crc;
};

Expanded ExpandFile(const std::string& compressed, int64_t limit = 0) {
    CHVDecompressor decompressor;
    // A limit of 0 leaves the decompressor's own default in force.
    if (limit > 0) {
        decompressor.SetMaxOutputBytes(limit);
    }
    CNBMemFile input;
    CNBMemFile output;
    Fill(input, compressed);
    // This must run before the result is built, since the output text, error, count and checksum
    // are read from the state it leaves.
    int32_t rc = decompressor.DecompressFile(input, output);
    return {rc, Text(output), decompressor.GetErrorText(), decompressor.GetByteCount(),
            decompressor.GetCRC()};
}

// Turning the switch off again matters to the plain TESTs in the same process, one of which
// expects compression to fail.
class CompressionSZLIB : public ::testing::Test {
protected:
    void SetUp() override { SetSZLIBCompressionEnabled(true); }
    void TearDown() override { SetSZLIBCompressionEnabled(false); }
};

TEST(CHVDecompressorLzw12, HandWrittenStreams) {
    struct Case {
        const char* name;
        std::string codes;
        std::string plain;
    };
    const Case cases[] = {
        {"65 then end", std::string("\x04\x11\x00", 3), "A"},
        {"end at once", std::string("\x10\x01\x00", 3), ""},
        {"odd last code", std::string("\x04\x10\x42\x10\x00", 5), "AB"},
        // 258 is the code being defined: "A" followed by its own first byte.
        {"code not yet defined", std::string("\x04\x11\x02\x10\x00", 5), "AAA"},
    };
    for (const Case& c : cases) {
        Expanded out = ExpandFile(kLzw + c.codes);
        EXPECT_EQ(out.rc, 0) << c.name;
        EXPECT_EQ(out.bytes, c.plain) << c.name;
        EXPECT_EQ(out.count, static_cast<int64_t>(c.plain.size())) << c.name;
        // With no output the checksum is expected to stay at -1, whereas zlib gives 0 for no
        // bytes.
        EXPECT_EQ(out.crc, c.plain.empty() ? -1 : ZlibCrc(c.plain)) << c.name;
        EXPECT_STREQ(out.error.c_str(), "") << c.name;
    }
}

// The second 258 arrives while it is still being defined: after the clear, 67 gives "C" and 258
// must be "C" plus its own first byte, so the output is "ABAB", "C", "CC".
TEST(CHVDecompressorLzw12, ClearStartsAFreshDictionary) {
    // 258 is "AB" before the clear and "CC" after it.
    Expanded out = ExpandFile(PackLzw({65, 66, 258, 257, 67, 258, 256}));
    EXPECT_EQ(out.rc, 0);
    EXPECT_EQ(out.bytes, "ABABCCC");
}

TEST(CHVDecompressorLzw12, LargeStreamsWithAFullDictionary) {
    // The noise between the two texts matches few entries learnt from words, so a full dictionary
    // has to cope with data it does not suit.
    std::string plain = Words(300000, 3) + Noise(20000, 4) + Words(100000, 5);
    for (bool clear : {false, true}) {
        // There is room for 4096 - 258 = 3838 entries and a code adds at most one, so more than
        // 8000 codes are enough to fill the dictionary twice over.
        std::vector<int> codes = LzwCodes(plain, clear);
        // The fixture must really fill the dictionary (and clear it).
        ASSERT_GT(codes.size(), 8000u);
        ASSERT_EQ(std::count(codes.begin(), codes.end(), 257) > 0, clear);
        Expanded out = ExpandFile(PackLzw(codes));
        EXPECT_EQ(out.rc, 0) << clear;
        // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of kilobytes.
        EXPECT_TRUE(out.bytes == plain) << clear;
        EXPECT_EQ(out.crc, ZlibCrc(plain)) << clear;
    }
}

TEST(CHVDecompressorLzw12, DiskFilesAreOpenedAndClosed) {
    NBTempFolder folder;
    std::string plain = Words(100000, 9);
    WriteWholeFile(folder.Path("in"), PackLzw(LzwCodes(plain, true)));
    CNBFile input(folder.Path("in").c_str());
    CNBFile output(folder.Path("out").c_str());
    CHVDecompressor decompressor;
    // The test opens neither file itself, so DecompressFile has to open both and close both before
    // it returns.
    EXPECT_EQ(decompressor.DecompressFile(input, output), 0);
    EXPECT_FALSE(input.IsOpen());
    EXPECT_FALSE(output.IsOpen());
    EXPECT_TRUE(ReadWholeFile(folder.Path("out")) == plain);
    EXPECT_EQ(decompressor.GetByteCount(), 100000);
}

TEST(CHVDecompressorLzw12, BadStreamsFail) {
    std::string large = PackLzw(LzwCodes(Words(50000, 1), false));
    struct Case {
        const char* name;
        std::string input;
        int32_t rc;
        const char* text;
    };
    // Code 3 means the input ran out before the end code, and 1 means the bytes cannot be a valid
    // stream. After 65 the next free code is 258, so 259 points past it. Five bytes are too few
    // for a signature and count as invalid, not as a read error.
    const Case cases[] = {
        {"ends inside a code pair", kLzw + std::string("\x04\x11", 2), 3, "File read error."},
        {"no end code", kLzw + std::string("\x04\x10\x42", 3), 3, "File read error."},
        {"cut in the middle", large.substr(0, large.size() / 2), 3, "File read error."},
        {"code above the next free one", PackLzw({65, 259, 256}), 1, "General error."},
        {"an entry before any byte", PackLzw({258, 256}), 1, "General error."},
        {"five bytes", std::string("LZW12", 5), 1, "General error."},
        {"unknown signature", "LZW13" + std::string("\0\x10\x01\x00", 4), 1, "General error."},
    };
    for (const Case& c : cases) {
        Expanded out = ExpandFile(c.input);
        EXPECT_EQ(out.rc, c.rc) << c.name;
        EXPECT_EQ(out.error, c.text) << c.name;
    }
}

TEST(CHVDecompressorLzw12, LongRunsAndTheOutputLimit) {
    // Strings past the decode buffer's first 1000 bytes.
    std::string plain(700000, 'z');
    // The codes stand for runs of 1, 2, 3 and so on bytes. The first 1182 cover 1182 * 1183 / 2 =
    // 699153 bytes, so the longest string is 1182 bytes.
    std::string packed = PackLzw(LzwCodes(plain, false));
    EXPECT_TRUE(ExpandFile(packed).bytes == plain);
    Expanded out = ExpandFile(packed, 50000);
    EXPECT_EQ(out.rc, 1);
    // Output written before the limit struck may remain, so only its upper bound is checked.
    EXPECT_LE(out.bytes.size(), 50000u);
}

TEST_F(CompressionSZLIB, CHVCompressorBufferRoundTrip) {
    CNBReqBuffer message;
    std::string body = Words(5000, 2);
    message.AppendBytes(body.data(), static_cast<int32_t>(body.size()));
    CHVCompressor compressor;
    CNBBuffer packed;
    ASSERT_EQ(compressor.CompressBuffer(message, packed), 0);
    std::string bytes = ToString(packed);
    ASSERT_EQ(bytes.substr(0, 6), kSzlib);
    // The layout is six signature bytes, a four-byte length and the zlib stream from offset 10.
    // The length is copied out with memcpy because offset 6 is not aligned for an int32.
    int32_t declared;
    std::memcpy(&declared, bytes.data() + 6, 4);
    EXPECT_EQ(declared, message.GetLength());
    // GetOutputBytes counts the length field and the stream but not the six signature bytes.
    EXPECT_EQ(compressor.GetOutputBytes(), packed.GetSize() - 6);
    EXPECT_EQ(compressor.GetInputBytes(), message.GetLength());

    // An independent inflate reads the stream.
    std::string plain(static_cast<size_t>(declared), '\0');
    uLongf size = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.data() + 10), bytes.size() - 10),
              Z_OK);
    // The whole message is compressed, so 11 bytes of its header come before the body.
    EXPECT_EQ(plain.substr(11), body);

    CHVDecompressor decompressor;
    CNBBuffer unpacked;
    ASSERT_EQ(decompressor.DecompressBuffer(packed, unpacked), 0);
    EXPECT_EQ(ToString(unpacked), plain);
    // The checksum covers the expanded bytes, not the compressed ones.
    EXPECT_EQ(decompressor.GetCRC(), ZlibCrc(plain));
}

TEST_F(CompressionSZLIB, CHVCompressorFileRoundTrip) {
    NBTempFolder folder;
    // The text shrinks and the noise hardly does, so both the input and the packed file are large.
    std::string plain = Words(200000, 6) + Noise(70000, 7);
    WriteWholeFile(folder.Path("plain"), plain);
    CNBFile input(folder.Path("plain").c_str());
    CNBFile packed(folder.Path("packed").c_str());
    CHVCompressor compressor;
    ASSERT_EQ(compressor.CompressFile(input, packed), 0);
    std::string bytes = ReadWholeFile(folder.Path("packed"));
    EXPECT_EQ(bytes.substr(0, 6), kSzlib);
    EXPECT_EQ(compressor.GetOutputBytes() + 6, static_cast<int32_t>(bytes.size()));

    CNBFile expanded(folder.Path("expanded").c_str());
    CHVDecompressor decompressor;
    ASSERT_EQ(decompressor.DecompressFile(packed, expanded), 0);
    EXPECT_TRUE(ReadWholeFile(folder.Path("expanded")) == plain);
    EXPECT_EQ(decompressor.GetByteCount(), static_cast<int64_t>(plain.size()));
    EXPECT_EQ(decompressor.GetCRC(), ZlibCrc(plain));

    // Memory files both ways, the empty file too.
    for (const std::string& data : {plain, std::string()}) {
        CNBMemFile in;
        CNBMemFile out;
        CNBMemFile back;
        Fill(in, data);
        // The same compressor and decompressor serve every round, so a call must not carry counts
        // or stream state over from the one before. The packed file is passed on without a rewind
        // by the test.
        ASSERT_EQ(compressor.CompressFile(in, out), 0);
        ASSERT_EQ(decompressor.DecompressFile(out, back), 0);
        EXPECT_TRUE(Text(back) == data);
    }
}

// A plain TEST, so the switch is off here. Both ways of compressing must report failure, while
// streams made by zlib still expand through the file and the buffer route.
TEST(CHVCompressor, DisabledCompressionFailsButExpansionWorks) {
    CHVCompressor compressor;
    CNBReqBuffer message;
    CNBBuffer packed;
    CNBMemFile in;
    CNBMemFile out;
    Fill(in, Words(2000, 1));
    EXPECT_EQ(compressor.CompressBuffer(message, packed), 1);
    EXPECT_EQ(compressor.CompressFile(in, out), 1);
    EXPECT_STREQ(compressor.GetErrorText(), "General error.");

    std::string plain = Words(3000, 8);
    Expanded file = ExpandFile(NBSzlibByZlib(plain, 3000));
    EXPECT_EQ(file.rc, 0);
    EXPECT_EQ(file.bytes, plain);
    CNBBuffer compressed;
    std::string fixtureBytes = NBSzlibByZlib(plain, 3000);
    compressed.Append(fixtureBytes.data(), static_cast<int32_t>(fixtureBytes.size()));
    CNBBuffer unpacked;
    CHVDecompressor decompressor;
    EXPECT_EQ(decompressor.DecompressBuffer(compressed, unpacked), 0);
    EXPECT_EQ(ToString(unpacked), plain);
}

TEST_F(CompressionSZLIB, CHVCompressorSizeLimit) {
    // Random bytes do not deflate, so 8000 of them stay above the limit of 6000.
    std::string noise = Noise(8000, 11);
    CHVCompressor compressor;
    compressor.SetSizeLimit(6000);
    CNBMemFile in;
    CNBMemFile out;
    Fill(in, noise);
    EXPECT_EQ(compressor.CompressFile(in, out), 5);
    EXPECT_STREQ(compressor.GetErrorText(), "Max compressed size exceeded.");

    CNBReqBuffer message;
    message.AppendBytes(noise.data(), static_cast<int32_t>(noise.size()));
    CNBBuffer packed;
    // The limit belongs to the compressor and holds for buffers as well as files.
    EXPECT_EQ(compressor.CompressBuffer(message, packed), 5);

    // Text shrinks well below the same limit.
    CNBMemFile text;
    Fill(text, Words(8000, 12));
    // A success after two failures also shows that the old error is cleared.
    EXPECT_EQ(compressor.CompressFile(text, out), 0);
    EXPECT_STREQ(compressor.GetErrorText(), "");
}

TEST(CHVDecompressorSZLIB, BadDataIsRefused) {
    std::string plain = Words(4000, 13);
    std::string good = NBSzlibByZlib(plain, 4000);
    std::string corrupt = good;
    // Offset 20 is the eleventh byte of the zlib stream, past its two-byte header. XOR with a
    // nonzero value is sure to change the byte.
    corrupt[20] = static_cast<char>(corrupt[20] ^ 0x55);
    struct Case {
        const char* name;
        std::string input;
        int32_t fileRc;
    };
    // A stated length must match the data exactly, so one byte more or less fails. Deflate yields
    // at most 258 bytes for two bits, or 1032 per byte of input, which is the source of the factor
    // in the overlong case. Input that ends early gives 3 from a file.
    const Case cases[] = {
        {"declared longer than the data", NBSzlibByZlib(plain, 4001), 1},
        {"declared shorter than the data", NBSzlibByZlib(plain, 3999), 1},
        {"declared over the limit", NBSzlibByZlib(plain, 0x7FFFFFFF), 1},
        {"declared negative", NBSzlibByZlib(plain, -5), 1},
        {"declared past what deflate makes of the bytes",
         NBSzlibByZlib(plain, static_cast<int32_t>(1032 * (good.size() - 10) + 1025)), 1},
        {"corrupt stream", corrupt, 1},
        {"stream cut short", good.substr(0, good.size() - 30), 3},
        {"no length", kSzlib + "\x01", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandFile(c.input).rc, c.fileRc) << c.name;
        CNBBuffer compressed;
        compressed.Append(c.input.data(), static_cast<int32_t>(c.input.size()));
        CNBBuffer output;
        CHVDecompressor decompressor;
        // The buffer route reports 1 even where the file route tells a short read apart with 3.
        EXPECT_EQ(decompressor.DecompressBuffer(compressed, output), 1) << c.name;
        EXPECT_STREQ(decompressor.GetErrorText(), "General error.") << c.name;
        // A failed call must leave no partly expanded data in the output.
        EXPECT_EQ(output.GetData(), nullptr) << c.name;
    }
}

// Long runs deflate about as far as deflate goes; the bound on a stated
// length must still let them through.
TEST(CHVDecompressorSZLIB, RunsAtDeflatesBestRatioExpand) {
    // The largest size is 8388608 zeros, which need a little over 8000 compressed bytes at 1032 to
    // 1.
    for (size_t n : {size_t{1}, size_t{1000}, size_t{8} << 20}) {
        SCOPED_TRACE(n);
        const std::string plain(n, '\0');
        const std::string input = NBSzlibByZlib(plain, static_cast<int32_t>(n));
        EXPECT_EQ(ExpandFile(input).bytes, plain);
        CNBBuffer compressed;
        compressed.Append(input.data(), static_cast<int32_t>(input.size()));
        CNBBuffer output;
        CHVDecompressor decompressor;
        ASSERT_EQ(decompressor.DecompressBuffer(compressed, output), 0);
        EXPECT_EQ(ToString(output), plain);
    }
}

TEST(CHVDecompressorSZLIB, BufferNeedsTheSignatureAndSevenBytes) {
    CHVDecompressor decompressor;
    CNBBuffer output;
    // The signature alone is one byte short. The LZW stream is valid for DecompressFile, but the
    // buffer route takes SZLIB only.
    for (const std::string& input : {kSzlib, kLzw + std::string("\x10\x01\x00", 3)}) {
        CNBBuffer compressed;
        compressed.Append(input.data(), static_cast<int32_t>(input.size()));
        EXPECT_FALSE(IsSZLIBData(compressed));
        EXPECT_EQ(decompressor.DecompressBuffer(compressed, output), 1);
    }
    CNBBuffer seven;
    // The temporary string lives to the end of the full expression, so its pointer holds during
    // Append. Seven bytes pass this check although they cannot hold the four-byte length.
    seven.Append((kSzlib + "x").data(), 7);
    EXPECT_TRUE(IsSZLIBData(seven));
}

TEST(CHVCompressor, ErrorTexts) {
    const char* const compressorTexts[] = {"General error.",
                                           "File write error.",
                                           "File read error.",
                                           "Memory error.",
                                           "Max compressed size exceeded.",
                                           "Undefined error."};
    CHVCompressor compressor;
    CHVDecompressor decompressor;
    // Code 6 stands for a number without a text of its own. Code 5 has one only in the compressor,
    // as the decompressor calls it undefined.
    for (int32_t code = 1; code <= 6; ++code) {
        compressor.SetError(code);
        decompressor.SetError(code);
        EXPECT_STREQ(compressor.GetErrorText(), compressorTexts[code - 1]) << code;
        EXPECT_STREQ(decompressor.GetErrorText(),
                     code == 5 ? "Undefined error." : compressorTexts[code - 1])
            << code;
    }
    compressor.SetError(0);
    decompressor.SetError(0);
    EXPECT_FALSE(compressor.HasError());
    EXPECT_FALSE(decompressor.HasError());
}

TEST(CompressionFileKinds, IsCompressibleFile) {
    NBTempFolder folder;
    // The head is padded to size with 'a'; plain and withFlag are the answers expected for a
    // second argument of false and true.
    struct Case {
        const char* name;
        std::string head;
        size_t size;
        bool plain;
        bool withFlag;
    };
    const std::string text = "Steps to reproduce: open the issue list.";
    // 512 bytes is the smallest size accepted. The flag lets GIF, JFIF and compound documents
    // through but not the other known formats. The near misses count as ordinary data: an ID3 size
    // byte has its high bit clear, so 0x83 rules the tag out, and the layer bits 00 and bitrate
    // bits 1111 rule out an MPEG frame.
    const Case cases[] = {
        {"text", text, 600, true, true},
        {"short text", text, 400, false, false},
        {"511 bytes", text, 511, false, false},
        {"512 bytes", text, 512, true, true},
        {"PNG", "\x89PNG\x0D\x0A\x1A\x0A", 600, false, false},
        {"GIF89a", "GIF89a", 600, false, true},
        {"GIF87a", "GIF87a", 600, false, true},
        {"JFIF", std::string("\xFF\xD8\xFF\xE0\x00\x10", 6), 600, false, true},
        {"Exif", "\xFF\xD8\xFF\xE1\x17", 600, false, false},
        {"ZIP", "PK\x03\x04", 600, false, false},
        {"gzip", "\x1F\x8B\x08", 600, false, false},
        {"TIFF", "II*", 600, false, false},
        {"compound document", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 600, false, true},
        {"QuickTime", std::string("\0\0\0\x20moov", 8), 600, false, false},
        {"ID3 tag", std::string("ID3\x03\x00\x00\x01\x02\x03\x04", 10), 600, false, false},
        {"ID3 with a large size byte", std::string("ID3\x03\x00\x00\x01\x02\x83\x04", 10), 600,
         true, true},
        {"MPEG audio", "\xFF\xFB\x90", 600, false, false},
        {"MPEG audio, reserved layer", "\xFF\xF9\x90", 600, true, true},
        {"MPEG audio, bad bitrate", "\xFF\xFB\xF0", 600, true, true},
    };
    for (const Case& c : cases) {
        std::string bytes = c.head + std::string(c.size - c.head.size(), 'a');
        WriteWholeFile(folder.Path("f"), bytes);
        CNBFile file(folder.Path("f").c_str());
        EXPECT_EQ(IsCompressibleFile(file, false), c.plain) << c.name;
        EXPECT_EQ(IsCompressibleFile(file, true), c.withFlag) << c.name;
        // The check opens the file to read its head and must close it again.
        EXPECT_FALSE(file.IsOpen()) << c.name;
    }
    CNBFile missing(folder.Path("missing").c_str());
    EXPECT_FALSE(IsCompressibleFile(missing, true));
}

TEST_F(CompressionSZLIB, CompressionWorthwhileForFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        bool compressed;
    };
    // Noise then zeros: about 1600 bytes compressed, over the limit of 1500.
    const Case cases[] = {
        {"2000 bytes shrinking to about 1600", Noise(1590, 21) + std::string(410, '\0'), false},
        {"2000 bytes of text", Words(2000, 22), true},
        {"400 bytes of text", Words(400, 23), false},
        {"2000 bytes of PNG", "\x89PNG\x0D\x0A" + Words(1994, 24), false},
    };
    // The PNG case is mostly text that would shrink well, so its refusal comes from the leading
    // bytes.
    for (const Case& c : cases) {
        CNBMemFile file;
        CNBMemFile output;
        Fill(file, c.bytes);
        CHVCompressor compressor;
        int32_t count = static_cast<int32_t>(c.bytes.size());
        EXPECT_EQ(CompressFileIfWorthwhile(compressor, file, count, output), c.compressed)
            << c.name;
        if (c.compressed) {
            EXPECT_EQ(output.GetLength(), compressor.GetOutputBytes() + 6) << c.name;
            EXPECT_EQ(ExpandFile(Text(output)).bytes, c.bytes) << c.name;
        }
    }
    // The fixture lies where the limit, not the +6 rule, decides.
    std::string mixed = Noise(1590, 21) + std::string(410, '\0');
    // The size starts as the room available, and compress2 replaces it with the length used. The
    // seed matches the first case, so these are the same 2000 bytes.
    uLongf size = compressBound(2000);
    std::string stream(size, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
              reinterpret_cast<const Bytef*>(mixed.data()), 2000, 9);
    EXPECT_GT(size, 1500u);
    EXPECT_LT(size, 1700u);
}

TEST(CompressionWorthwhile, BodiesOver1023Bytes) {
    CNBReqBuffer message;
    // The header counts towards the length: the message is 1023 bytes with it, and one more byte
    // tips the answer.
    std::string body(1023 - CNBReqBuffer::kHeaderSize, 'b');
    message.AppendBytes(body.data(), static_cast<int32_t>(body.size()));
    EXPECT_FALSE(IsWorthCompressing(message));
    message.WriteByte(1);
    EXPECT_TRUE(IsWorthCompressing(message));
}

}  // namespace
