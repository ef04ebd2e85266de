/*
 * Pins down the byte layout, growth, wiping and short-read behaviour of CNBReqBuffer, mostly by
 * comparing exact bytes and positions. Tests that read back what they wrote rewind to the body
 * first, because writing leaves the position at the end. Many expected numbers include the 11
 * header bytes, so a change to the header size would alter them.
 */
#include "common/req_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "common/nb_string.h"
#include "common/test_support.h"
#include "common/time/date_time.h"

namespace {

// Copies header and body; NBBodyBytes, used further down, is compared with the body fields alone.
std::vector<uint8_t> ReqBufferBytes(const CNBReqBuffer& b) {
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength());
}

TEST(CNBReqBufferTest, NewBufferIsAnEmptyHeader) {
    CNBReqBuffer b;
    EXPECT_EQ(b.GetLength(), 11);
    EXPECT_EQ(b.GetSize(), 512);
    EXPECT_EQ(ReqBufferBytes(b), (std::vector<uint8_t>{0x67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b.CountOddBytes(), 1);  // the marker "g" is odd
}

TEST(CNBReqBufferTest, HeaderFieldsAreLittleEndianInPlace) {
    CNBReqBuffer b;
    b.SetHeaderSequence(0x01020304);
    b.SetHeaderType(-2);
    b.SetHeaderFlags(kMsgFlagResponse | kMsgFlagError);
    // Negative and high-bit values show the byte order: type -2 is FE FF, and flags 0x80000001 are
    // 01 00 00 80.
    EXPECT_EQ(ReqBufferBytes(b),
              (std::vector<uint8_t>{0x67, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0x01, 0, 0, 0x80}));
    EXPECT_EQ(b.GetHeaderSequence(), 0x01020304);
    EXPECT_EQ(b.GetHeaderType(), -2);
    EXPECT_EQ(b.GetHeaderFlags(), static_cast<int32_t>(0x80000001u));
}

TEST(CNBReqBufferTest, FieldEncodings) {
    CNBReqBuffer b;
    b.WriteString("abc");
    b.WriteString(nullptr);
    b.WriteByte(0xAB);
    b.WriteShort(-1);
    b.WriteLong(-2);
    b.WriteDouble(1.0);
    EXPECT_EQ(NBBodyBytes(b), (std::vector<uint8_t>{
                                  0x03, 0,    0,    0,    0x61, 0x62, 0x63,        // "abc"
                                  0,    0,    0,    0,                             // missing text
                                  0xAB,                                            // byte
                                  0xFF, 0xFF,                                      // int16 -1
                                  0xFE, 0xFF, 0xFF, 0xFF,                          // int32 -2
                                  0,    0,    0,    0,    0,    0,    0xF0, 0x3F,  // 1.0
                              }));
    // The reads must follow the order of the writes, since the message carries no field types or
    // names.
    b.RewindToBody();
    CNBString s;
    b.ReadString(s);
    EXPECT_EQ(s, "abc");
    b.ReadString(s);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(b.ReadByte(), 0xAB);
    EXPECT_EQ(b.ReadShort(), -1);
    EXPECT_EQ(b.ReadLong(), -2);
    EXPECT_EQ(b.ReadDouble(), 1.0);
    EXPECT_EQ(b.GetRemaining(), 0);
}

TEST(CNBReqBufferTest, DateTimesTravelAsSetByteAndDouble) {
    CNBReqBuffer b;
    CHVDateTime when;
    // 31622400 is 366 days of 86400 seconds. As a double it is 0x417E285000000000, which gives the
    // eight bytes after the set byte below.
    ASSERT_TRUE(when.SetDateTime(1, 1, 1, 0, 0, 0));  // 31622400 seconds
    b.WriteDateTime(when);
    EXPECT_EQ(NBBodyBytes(b), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0x50, 0x28, 0x7E, 0x41}));
    b.RewindToBody();
    CHVDateTime back;
    EXPECT_TRUE(b.ReadDateTime(back));
    EXPECT_EQ(back.GetValue(), 31622400.0);
}

TEST(CNBReqBufferTest, WritingAfterRewindCutsTheRest) {
    CNBReqBuffer b;
    b.WriteLong(1);
    b.WriteLong(2);
    b.SetPosition(11);
    b.WriteShort(7);
    // Two int32 values made the message 19 bytes long; an int16 written at 11 ends it at 13,
    // dropping the rest of the first value and all of the second.
    EXPECT_EQ(b.GetLength(), 13);
}

TEST(CNBReqBufferTest, ResetWipesEverythingTheMessageHeld) {
    CNBReqBuffer b;
    std::vector<uint8_t> ones(5000, 1);
    b.AppendBytes(ones.data(), 5000);
    b.RewindToBody();
    b.WriteLong(-1);  // cuts the message to 15 bytes
    b.Reset();
    EXPECT_EQ(b.GetLength(), 11);
    // The check runs to 5011, the length before the cut, and not to 15: bytes beyond a cut message
    // must be wiped too. It starts at 1 because byte 0 holds the marker.
    EXPECT_TRUE(std::all_of(b.GetData() + 1, b.GetData() + 5011, [](uint8_t v) { return v == 0; }));
}

TEST(CNBReqBufferTest, GrowthKeepsSmallStepsAndGoesGeometricForLargeMessages) {
    CNBReqBuffer b;
    std::vector<uint8_t> chunk(600, 0x5A);
    b.AppendBytes(chunk.data(), 600);
    // 612 bytes are needed, and one default step of 1024 on top of 512 covers them.
    EXPECT_EQ(b.GetSize(), 1536);

    CNBReqBuffer custom;
    custom.SetGrowthStep(4096);
    custom.AppendBytes(chunk.data(), 600);
    EXPECT_EQ(custom.GetSize(), 512 + 4096);

    CNBReqBuffer big;
    int growths = 0;
    int32_t size = big.GetSize();
    for (int i = 0; i < 20000; ++i) {
        big.AppendBytes(chunk.data(), 600);
        if (big.GetSize() != size) {
            size = big.GetSize();
            ++growths;
        }
    }
    EXPECT_EQ(big.GetLength(), 11 + 20000 * 600);
    // Fixed steps of 1024 would take more than 11,000 growths to hold these 12,000,011 bytes, so a
    // count under 100 shows that the step widens with the block.
    EXPECT_LT(growths, 100);
    // The last byte shows that the contents kept their place through the moves.
    EXPECT_EQ(big.GetData()[big.GetLength() - 1], 0x5A);
}

TEST(CNBReqBufferTest, ShortReadsGiveZerosAndKeepThePosition) {
    CNBReqBuffer b;
    b.AppendBytes("\x01\x02\x03", 3);
    b.RewindToBody();
    // Three bytes remain and an int32 needs four, so nothing is consumed, not even the bytes that
    // are there.
    EXPECT_EQ(b.ReadLong(), 0);
    EXPECT_EQ(b.GetPosition(), 11);
    uint8_t target[4] = {9, 9, 9, 9};
    EXPECT_EQ(b.ReadBytes(target, 4), 0);
    EXPECT_EQ(target[0], 0);
    // Both failed reads left the position at 11, so the first body byte is still next.
    EXPECT_EQ(b.ReadByte(), 1);
}

TEST(CNBReqBufferTest, TextCountPastTheEndGivesEmptyTextAndSkipsTheCount) {
    CNBReqBuffer b;
    b.WriteLong(100);
    b.AppendBytes("0123456789", 10);
    b.RewindToBody();
    CNBString s("old");
    b.ReadString(s);
    EXPECT_TRUE(s.IsEmpty());
    // 11 plus the 4 bytes of the count: the refused text's ten bytes are not skipped and would be
    // read as the next field.
    EXPECT_EQ(b.GetPosition(), 15);

    CNBReqBuffer huge;
    huge.WriteLong(-5);  // 0xFFFFFFFB as a count
    huge.RewindToBody();
    s = "x";
    huge.ReadString(s);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CNBReqBufferTest, ThrowFlagRaisesOnShortReads) {
    CNBReqBuffer b;
    b.SetThrowOnShortRead(true);
    // A new buffer has its position at its end, 11, so even the first read is short.
    EXPECT_THROW(b.ReadLong(), CNBShortReadError);
    CNBString s;
    EXPECT_THROW(b.ReadString(s), CNBShortReadError);
}

TEST(CNBReqBufferTest, LoadReceived) {
    // Sequence 1, type 3, flags 1, then an int32 of -1; the five elements not listed are zero,
    // which fills the message to 20 bytes.
    const uint8_t message[20] = {'g', 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    CNBReqBuffer b;
    EXPECT_EQ(b.LoadReceived(message, 11), 11);
    // One byte short of a header. The call returns before it touches the block, so the message
    // loaded above would remain.
    EXPECT_EQ(b.LoadReceived(message, 10), 0);
    EXPECT_EQ(b.LoadReceived(message, 20), 20);
    EXPECT_EQ(b.GetHeaderType(), 3);
    EXPECT_EQ(b.ReadLong(), -1);

    uint8_t wrong[20];
    std::copy(message, message + 20, wrong);
    wrong[0] = 'G';
    EXPECT_EQ(b.LoadReceived(wrong, 20), 0);
    EXPECT_EQ(b.GetLength(), 20);  // the bytes are kept
    EXPECT_EQ(b.GetHeaderMarker(), 'G');
}

TEST(CNBReqBufferTest, CountOddBytesAndIsEqual) {
    CNBReqBuffer a;
    std::vector<uint8_t> bytes(1001);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The product wraps at 256, but 7 is odd, so each byte has the parity of i and odd and
        // even bytes alternate.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    a.AppendBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The leading 1 is the marker; the other ten header bytes are zero. The 1012 used bytes are
    // 126 words and 4 bytes over, so both counting loops run.
    int expected = 1 + static_cast<int>(std::count_if(bytes.begin(), bytes.end(),
                                                      [](uint8_t v) { return v & 1; }));
    EXPECT_EQ(a.CountOddBytes(), expected);

    CNBReqBuffer b;
    b.AppendBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_TRUE(a.IsEqual(b));
    b.WriteByte(0);
    // One extra zero byte is enough to differ, since the lengths are compared before the contents.
    EXPECT_FALSE(a.IsEqual(b));

    // Every byte odd: eight to a word, the most one word can count.
    CNBReqBuffer allOdd;
    const std::vector<uint8_t> ones(1001, 0xFF);
    allOdd.AppendBytes(ones.data(), static_cast<int32_t>(ones.size()));
    EXPECT_EQ(allOdd.CountOddBytes(), 1 + 1001);
}

TEST(CNBReqBufferTest, CanHoldGuardsCountsFromMessages) {
    CNBReqBuffer b;
    b.AppendBytes("123456789012", 12);
    b.RewindToBody();
    EXPECT_TRUE(b.CanHold(2, 6));
    EXPECT_FALSE(b.CanHold(3, 6));
    EXPECT_FALSE(b.CanHold(-1, 6));
    // The product, 12884901882, does not fit in 32 bits, so this fails if the multiplication is
    // ever narrowed.
    EXPECT_FALSE(b.CanHold(INT32_MAX, 6));
}

TEST(CNBReqBufferTest, SequenceNumbersAreUniqueAcrossThreads) {
    std::vector<std::vector<int32_t>> got(4);
    std::vector<std::thread> threads;
    for (auto& out : got) {
        // Each thread fills a vector of its own, so no lock is needed; the vectors are read only
        // after the joins.
        threads.emplace_back([&out] {
            for (int i = 0; i < 1000; ++i) {
                out.push_back(NextRequestSequence());
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    std::set<int32_t> all;
    for (const auto& out : got) {
        all.insert(out.begin(), out.end());
    }
    // The set drops duplicates, so 4000 entries mean that no number was handed out twice. The
    // values themselves are not checked, because the counter is shared by the whole process and
    // may have moved before this test.
    EXPECT_EQ(all.size(), 4000u);
}

}  // namespace
