/*
 * Checks the MD5 and HMAC-MD5 functions against published test values and checks how they treat
 * misuse. One vector table drives both CMD5Digest and, for messages that fit one block, the
 * hand-written MD5Transform, so the two implementations are held to the same digests. Hex turns
 * raw bytes into text without relying on GetHexDigest. Other tests cover the order of calls,
 * restarts, input in pieces and refused arguments.
 */
#include "common/crypto/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < n; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// The empty vector calls Update with n = 0, which adds nothing, and Finalize still gives the
// digest of no bytes.
std::string HexOfDigest(const std::string& bytes) {
    CMD5Digest digest;
    digest.Update(bytes.data(), static_cast<int32_t>(bytes.size()));
    digest.Finalize();
    return digest.GetHexDigest().GetText();
}

// RFC 1321, appendix A.5.
const struct {
    std::string text;
    const char* hex;
} kMD5Vectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5Test, DigestGivesTheRfc1321Values) {
    for (const auto& v : kMD5Vectors) {
        EXPECT_EQ(HexOfDigest(v.text), v.hex) << v.text;
    }
}

TEST(MD5Test, HexDigestIsEmptyBeforeFinalize) {
    CMD5Digest digest;
    digest.Update("abc", 3);
    EXPECT_FALSE(digest.IsFinalized());
    EXPECT_TRUE(digest.GetHexDigest().IsEmpty());
    EXPECT_EQ(digest.GetDigest(), nullptr);
    digest.Finalize();
    EXPECT_STREQ(digest.GetHexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, DigestIgnoresUpdatesAfterFinalizeAndRestartsOnInit) {
    CMD5Digest digest;
    digest.Update("ab", 2);
    digest.Update(nullptr, 5);  // bad arguments add nothing
    digest.Update("x", -1);
    digest.Update("c", 1);
    digest.Finalize();
    // Neither the late bytes nor the second Finalize may disturb the finished digest of abc.
    digest.Update("more", 4);
    digest.Finalize();
    EXPECT_STREQ(digest.GetHexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    digest.Init();
    EXPECT_TRUE(digest.GetHexDigest().IsEmpty());
    digest.Update("a", 1);
    digest.Finalize();
    EXPECT_STREQ(digest.GetHexDigest(), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(MD5Test, FreeFunctionsHashAMillionBytesFedInOddPieces) {
    const std::string million(1000000, 'a');
    NBMD5Context context;
    ASSERT_TRUE(MD5Init(context));
    // 997 is no multiple of the 64-byte block, so the pieces end at shifting places within blocks.
    // 1003 full pieces cover 999991 bytes and the last one has 9.
    for (size_t at = 0; at < million.size(); at += 997) {
        const size_t n = std::min<size_t>(997, million.size() - at);
        ASSERT_TRUE(MD5Update(context, million.data() + at, static_cast<int32_t>(n)));
    }
    uint8_t digest[kMD5DigestSize];
    ASSERT_TRUE(MD5Final(digest, context));
    EXPECT_EQ(Hex(digest, sizeof digest), "7707d6ae4e027c70eea2a935c2296f21");
    // Reused after a new Init.
    ASSERT_TRUE(MD5Init(context));
    ASSERT_TRUE(MD5Update(context, "abc", 3));
    ASSERT_TRUE(MD5Final(digest, context));
    EXPECT_EQ(Hex(digest, sizeof digest), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, FreeFunctionsRefuseStepsOutOfOrder) {
    NBMD5Context context;
    uint8_t digest[kMD5DigestSize];
    // A non-zero fill shows that the failed MD5Final really writes the zeros.
    std::memset(digest, 0x55, sizeof digest);
    EXPECT_FALSE(MD5Update(context, "abc", 3));
    EXPECT_FALSE(MD5Final(digest, context));
    EXPECT_EQ(Hex(digest, sizeof digest), std::string(32, '0'));
    ASSERT_TRUE(MD5Init(context));
    // These refusals leave the run started, which is why MD5Final below succeeds; it then gives
    // the digest of no bytes.
    EXPECT_FALSE(MD5Update(context, nullptr, 3));
    EXPECT_FALSE(MD5Update(context, "abc", -3));
    ASSERT_TRUE(MD5Final(digest, context));
    EXPECT_FALSE(MD5Final(digest, context));  // finished: needs Init again
}

// One block by hand: the message, 0x80, zeros and the bit count (little-endian).
TEST(MD5Test, TransformOfOnePaddedBlockGivesTheDigest) {
    for (const auto& v : kMD5Vectors) {
        // One block holds at most 55 message bytes, since 0x80 takes one and the bit count eight.
        if (v.text.size() > 55) {
            continue;
        }
        uint8_t block[kMD5BlockSize] = {};
        std::memcpy(block, v.text.data(), v.text.size());
        block[v.text.size()] = 0x80;
        // Two bytes of the count are enough: 55 bytes are 440 bits, 0x1b8, stored as b8 01. The
        // upper six stay zero from the initialiser.
        block[56] = static_cast<uint8_t>(v.text.size() * 8);
        block[57] = static_cast<uint8_t>((v.text.size() * 8) >> 8);
        // The starting state of RFC 1321, which MD5Transform expects from its caller.
        uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
        MD5Transform(state, block);
        uint8_t digest[kMD5DigestSize];
        for (int i = 0; i < 16; ++i) {
            // Each state word is read out lowest byte first; 0x67452301 would give 01 23 45 67.
            digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
        }
        EXPECT_EQ(Hex(digest, sizeof digest), v.hex) << v.text;
    }
}

std::string Hmac(const std::string& text, const std::string& key) {
    uint8_t digest[kMD5DigestSize];
    EXPECT_TRUE(HmacMD5(text.data(), static_cast<int32_t>(text.size()), key.data(),
                        static_cast<int32_t>(key.size()), digest));
    return Hex(digest, sizeof digest);
}

TEST(HMACMD5Test, GivesTheRfc2104Values) {
    // RFC 2104, appendix (the sample code's test vectors).
    EXPECT_EQ(Hmac("Hi There", std::string(16, '\x0b')), "9294727a3638bb1c13f48ef8158bfc9d");
    EXPECT_EQ(Hmac("what do ya want for nothing?", "Jefe"), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(Hmac(std::string(50, '\xdd'), std::string(16, '\xaa')),
              "56be34521d144c88dbb8c733f0e8b3f6");
}

TEST(HMACMD5Test, GivesTheRfc2202Values) {
    std::string key25;
    for (char c = 1; c <= 25; ++c) {
        key25 += c;
    }
    EXPECT_EQ(Hmac(std::string(50, '\xcd'), key25), "697eaf0aca3a3aea3a75164746ffaa79");
    // Keys longer than the 64-byte block.
    EXPECT_EQ(
        Hmac("Test Using Larger Than Block-Size Key - Hash Key First", std::string(80, '\xaa')),
        "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
    EXPECT_EQ(Hmac("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
                   std::string(80, '\xaa')),
              "6f630fad67cda0ee1fb1f562db3aa53e");
}

TEST(HMACMD5Test, KeyOverOneBlockActsAsItsDigest) {
    const std::string longKey(80, 'k');
    CMD5Digest keyDigest;
    keyDigest.Update(longKey.data(), 80);
    keyDigest.Finalize();
    // The raw 16 bytes form the key, not their hex text; the explicit length keeps any zero byte
    // inside it.
    const std::string shortKey(reinterpret_cast<const char*>(keyDigest.GetDigest()),
                               kMD5DigestSize);
    EXPECT_EQ(Hmac("challenge", longKey), Hmac("challenge", shortKey));
    // 64 bytes still fit the block and are used as they are, while 65 are hashed first. Cutting
    // long keys to the block would make the two equal.
    EXPECT_NE(Hmac("challenge", std::string(64, 'k')), Hmac("challenge", std::string(65, 'k')));
}

TEST(HMACMD5Test, EmptyKeyAndTextAreAllowedAndBadArgumentsRefused) {
    uint8_t digest[kMD5DigestSize];
    // A null pointer is allowed when its length is 0.
    ASSERT_TRUE(HmacMD5(nullptr, 0, nullptr, 0, digest));
    EXPECT_EQ(Hex(digest, sizeof digest), "74e6f7298a9c2d168935f58c001bad88");
    // digest still holds the good result from above, so zeros here show that the refusal cleared
    // it.
    EXPECT_FALSE(HmacMD5(nullptr, 3, "k", 1, digest));
    EXPECT_EQ(Hex(digest, sizeof digest), std::string(32, '0'));
    EXPECT_FALSE(HmacMD5("abc", 3, nullptr, 1, digest));
    EXPECT_FALSE(HmacMD5("abc", -1, "k", 1, digest));
    EXPECT_FALSE(HmacMD5("abc", 3, "k", -1, digest));
}

}  // namespace
