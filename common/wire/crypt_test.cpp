/*
 * Exercises the connection cipher from the raw RC4 key stream up to the enciphered connect
 * handshake. The helpers build keys, messages and reference key streams, and most cipher checks
 * compare a result with the plain bytes XORed with such a stream. ExchangedPair gives two ciphers
 * that already share an agreed key, which the handshake and message tests then replace with a
 * session key. The exchange parameters belong to the whole process, so the test that overrides
 * them puts the defaults back before it ends.
 */
#include "common/wire/crypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/req_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

CNBBuffer MakeKey(const Bytes& bytes) {
    CNBBuffer key(static_cast<int32_t>(bytes.size()));
    std::memcpy(key.GetData(), bytes.data(), bytes.size());
    return key;
}

// Enciphering zeros yields the key stream itself, since 0 XOR s is s. A fresh cipher is used each
// time, so the result starts at the stream's first byte.
Bytes KeyStream(const Bytes& key, int32_t n) {
    CHVCrypt crypt;
    EXPECT_TRUE(crypt.InitCipher(key.data(), static_cast<int32_t>(key.size())));
    Bytes out(static_cast<size_t>(n), 0);
    crypt.CryptBytes(out.data(), n);
    return out;
}

Bytes BufferBytes(const CNBReqBuffer& buffer) {
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// The long of -1 after the header fills the place of the session id, so even a body of 0 bytes has
// the room that a plain connect message needs. The body bytes run 5, 36, 67 and so on; 31 is odd,
// so they repeat only after 256 bytes and a shifted or dropped byte shows up in a comparison.
CNBReqBuffer MakeMessage(int16_t type, int32_t bodyBytes) {
    CNBReqBuffer buffer;
    buffer.SetHeaderSequence(7);
    buffer.SetHeaderType(type);
    buffer.WriteLong(-1);
    for (int32_t i = 0; i < bodyBytes; ++i) {
        buffer.WriteByte(static_cast<uint8_t>(i * 31 + 5));
    }
    return buffer;
}

// Two ends that have exchanged public values.
struct ExchangedPair {
    CHVCrypt client;
    CHVCrypt server;
    ExchangedPair() {
        // Each side's public value is drawn on demand by GetPublicValue. By the second line the
        // server already has its private value, so both directions use the same two private
        // values.
        EXPECT_TRUE(server.SetPeerValue(client.GetPublicValue()));
        EXPECT_TRUE(client.SetPeerValue(server.GetPublicValue()));
    }
};

}  // namespace

// Published key streams (RFC 6229 offset 0, and the classic short keys).
TEST(RC4, KeyStreamMatchesPublishedVectors) {
    struct Case {
        Bytes key;
        Bytes plain;
        Bytes expected;
    };
    // Rows with an all-zero plain text check the bare key stream; the two with text check the XOR
    // as well. The keys of 3, 4, 5 and 16 bytes also cover the repetition of a short key over the
    // 256-byte state.
    const std::vector<Case> cases = {
        {{0x01, 0x02, 0x03, 0x04, 0x05},
         Bytes(32, 0),
         {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27, 0xcc, 0xc3, 0x52,
          0x4a, 0x0a, 0x11, 0x18, 0xa8, 0x69, 0x82, 0x94, 0x4f, 0x18, 0xfc,
          0x82, 0xd5, 0x89, 0xc4, 0x03, 0xa4, 0x7a, 0x0d, 0x09, 0x19}},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
          0x10},
         Bytes(16, 0),
         {0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7, 0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b,
          0x97}},
        {{'K', 'e', 'y'},
         {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'},
         {0xbb, 0xf3, 0x16, 0xe8, 0xd9, 0x40, 0xaf, 0x0a, 0xd3}},
        {{'W', 'i', 'k', 'i'}, {'p', 'e', 'd', 'i', 'a'}, {0x10, 0x21, 0xbf, 0x04, 0x20}},
    };
    for (const Case& c : cases) {
        CHVCrypt crypt;
        ASSERT_TRUE(crypt.InitCipher(c.key.data(), static_cast<int32_t>(c.key.size())));
        Bytes data = c.plain;
        // Two calls continue the stream where the first stopped.
        const int32_t half = static_cast<int32_t>(data.size() / 2);
        // For the 9-byte plain text this enciphers 4 bytes and then 5. A cipher that restarted on
        // the second call would still get the first half right and fail on the rest.
        crypt.CryptBytes(data.data(), half);
        crypt.CryptBytes(data.data() + half, static_cast<int32_t>(data.size()) - half);
        EXPECT_EQ(data, c.expected) << "key of " << c.key.size() << " bytes";
    }
}

TEST(RC4, InitCipherWithoutKeyFailsAndSuccessClearsText) {
    CHVCrypt crypt;
    const uint8_t key[] = {1};
    // A null pointer with a count and a valid pointer with a count of 0 must end in the same
    // error. The later success has to clear the text, or a caller would read a stale error.
    EXPECT_FALSE(crypt.InitCipher(nullptr, 5));
    EXPECT_STREQ(crypt.GetErrorText().GetText(), "Arc4 pKey parameter was NULL");
    EXPECT_FALSE(crypt.InitCipher(key, 0));
    EXPECT_STREQ(crypt.GetErrorText().GetText(), "Arc4 pKey parameter was NULL");
    EXPECT_TRUE(crypt.InitCipher(key, 1));
    EXPECT_TRUE(crypt.GetErrorText().IsEmpty());
}

TEST(DiffieHellman, ModPow) {
    struct Case {
        uint32_t base, exponent, modulus, expected;
    };
    // Worked rows: 2^10 is 1024, which leaves 24 mod 1000; 40000 is first reduced to 7251; 32748
    // is -1 mod 32749, so its square is 1. By Fermat's little theorem 12345^32748 is 1 for the
    // prime 32749. Modulus 1 and modulus 0 both give 0, the latter without a division by zero.
    const Case cases[] = {
        {2, 10, 1000, 24}, {7, 0, 13, 1},        {0, 5, 13, 0},           {5, 3, 1, 0},
        {5, 3, 0, 0},      {32748, 2, 32749, 1}, {40000, 1, 32749, 7251}, {12345, 32748, 32749, 1},
        {3, 200, 50, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModPow(c.base, c.exponent, c.modulus), c.expected)
            << c.base << "^" << c.exponent << " mod " << c.modulus;
    }
}

// 32748 = 4 * 3 * 2729: the generator must have full order so that every
// private value gives a different public value.
TEST(DiffieHellman, DefaultGeneratorIsPrimitiveRoot) {
    EXPECT_EQ(GetCipherModulus(), 32749);
    EXPECT_EQ(GetCipherGenerator(), 2);
    // If the order of 2 were a proper divisor of 32748, it would divide 32748 / q for one of the
    // prime factors q, and that power would be 1. The exponents tried are 16374, 10916 and 12; the
    // last gives 2^12 = 4096.
    for (uint32_t q : {2u, 3u, 2729u}) {
        EXPECT_NE(ModPow(2, 32748 / q, 32749), 1u) << q;
    }
}

TEST(DiffieHellman, BothSidesAgreeOnLittleEndianKey) {
    // The values are random, so one round proves little; 200 rounds make a rare bad draw or a
    // byte-order slip more likely to surface.
    for (int round = 0; round < 200; ++round) {
        ExchangedPair pair;
        const int32_t publicValue = pair.client.GetPublicValue();
        // Asking again must not draw a new private value, because the peer may already have
        // computed its key from the first public value.
        EXPECT_EQ(pair.client.GetPublicValue(), publicValue);
        // Never a value that a peer refuses.
        EXPECT_GE(publicValue, 2);
        EXPECT_LE(publicValue, 32747);
        const int32_t agreed = pair.client.GetAgreedValue();
        ASSERT_NE(agreed, 0);
        ASSERT_EQ(pair.server.GetAgreedValue(), agreed);
        const CNBBuffer& key = pair.client.GetKey();
        ASSERT_EQ(key.GetSize(), 4);
        const uint8_t* k = key.GetData();
        // Rebuilds the agreed value with the lowest byte first. It is below 32749, so the two
        // upper bytes are 0 and the shift by 24 cannot reach the sign bit.
        EXPECT_EQ(k[0] | k[1] << 8 | k[2] << 16 | k[3] << 24, agreed);
        EXPECT_EQ(std::memcmp(k, pair.server.GetKey().GetData(), 4), 0);
    }
}

TEST(DiffieHellman, PeerValuesOutOfRangeAreRefused) {
    const int32_t p = GetCipherModulus();
    // 0, 1 and p - 1 are refused although they are valid residues: their powers are just 0, 1, or
    // 1 and p - 1, whatever the private value is. The others lie outside the residues altogether,
    // including the two extremes of the type.
    for (int32_t peer : {0, 1, p - 1, p, p + 1, -1, -p, INT32_MAX, INT32_MIN}) {
        CHVCrypt crypt;
        EXPECT_FALSE(crypt.SetPeerValue(peer)) << peer;
        // A refusal must leave the cipher as if no exchange had taken place: agreed value 0 and no
        // key bytes. The error text has to name the refused value.
        EXPECT_EQ(crypt.GetAgreedValue(), 0);
        EXPECT_EQ(crypt.GetKey().GetSize(), 0);
        const std::string text = crypt.GetErrorText().GetText();
        EXPECT_NE(text.find(std::to_string(peer)), std::string::npos) << text;
    }
    // The two ends of the accepted range, 2 and 32747 with the default modulus.
    for (int32_t peer : {2, p - 2}) {
        CHVCrypt crypt;
        EXPECT_TRUE(crypt.SetPeerValue(peer)) << peer;
        EXPECT_NE(crypt.GetAgreedValue(), 0);
    }
}

TEST(DiffieHellman, ParametersCanBeOverridden) {
    EXPECT_FALSE(SetCipherExchangeParameters(32767, 2));   // 7 * 31 * 151
    EXPECT_FALSE(SetCipherExchangeParameters(65521, 17));  // prime, but 2^15 or above
    // Generators 1 and modulus - 1 are refused because their powers take at most two values. The
    // check after these calls shows that a refused pair leaves the old parameters in force.
    EXPECT_FALSE(SetCipherExchangeParameters(23, 1));
    EXPECT_FALSE(SetCipherExchangeParameters(23, 22));
    EXPECT_EQ(GetCipherModulus(), 32749);
    ASSERT_TRUE(SetCipherExchangeParameters(23, 5));
    // A modulus this small draws the private value 11 (public 22, refused) often.
    for (int round = 0; round < 200; ++round) {
        ExchangedPair pair;
        // 21 is 23 - 2, the largest value a peer accepts. Since 5^11 is 22 mod 23, the draw has to
        // pass over private value 11, or SetPeerValue on the other side would fail.
        EXPECT_LE(pair.client.GetPublicValue(), 21);
        EXPECT_EQ(pair.client.GetAgreedValue(), pair.server.GetAgreedValue());
    }
    // Later tests in the same process rely on the default pair, so it must be restored here.
    ASSERT_TRUE(SetCipherExchangeParameters(kCipherDefaultModulus, kCipherDefaultGenerator));
}

TEST(CHVCrypt, MakeRandomKeySizesAndByteRange) {
    // Bits are divided by 8 and rounded down, with 1 byte as the floor: 12 bits give 1 byte, 16
    // give 2, while 4, 0 and -8 would give none and are raised to 1.
    const std::pair<int32_t, int32_t> sizes[] = {{512, 64}, {4, 1},  {0, 1},
                                                 {-8, 1},   {12, 1}, {16, 2}};
    for (auto [bits, bytes] : sizes) {
        CNBBuffer key;
        ASSERT_TRUE(MakeRandomKey(key, bits));
        EXPECT_EQ(key.GetSize(), bytes) << bits;
    }
    // 64 000 draws: a 255 would show up about 250 times if it could occur.
    for (int round = 0; round < 1000; ++round) {
        CNBBuffer key;
        ASSERT_TRUE(MakeRandomKey(key, kCipherSessionKeyBits));
        for (int32_t i = 0; i < key.GetSize(); ++i) {
            ASSERT_LT(key.GetData()[i], 255);
        }
    }
}

// The whole buffer, header included, from the start of the key stream.
TEST(CHVCrypt, CryptReqBufferRestartsKeyStreamEveryTime) {
    CHVCrypt crypt;
    crypt.SetKey(MakeKey({1, 2, 3, 4, 5}));
    CNBReqBuffer buffer = MakeMessage(12, 40);
    const Bytes plain = BufferBytes(buffer);
    // Made by a separate cipher from the same key, so the expected bytes do not depend on the
    // state of the cipher under test.
    const Bytes stream = KeyStream({1, 2, 3, 4, 5}, buffer.GetLength());

    ASSERT_TRUE(crypt.CryptReqBuffer(buffer, 0));
    Bytes expected = plain;
    for (size_t i = 0; i < expected.size(); ++i) {
        expected[i] ^= stream[i];
    }
    EXPECT_EQ(BufferBytes(buffer), expected);
    // XOR with the same stream undoes itself, so a second call restores the plain bytes, but only
    // if it restarts at the first stream byte instead of continuing.
    ASSERT_TRUE(crypt.CryptReqBuffer(buffer, 0));
    EXPECT_EQ(BufferBytes(buffer), plain);

    // Beyond the used length means all of it; a count within it only that many.
    ASSERT_TRUE(crypt.CryptReqBuffer(buffer, buffer.GetLength() + 100));
    EXPECT_EQ(BufferBytes(buffer), expected);
    // Back to plain bytes first, so that the next call's effect on just the first 5 bytes can be
    // seen against the untouched rest.
    ASSERT_TRUE(crypt.CryptReqBuffer(buffer, 0));
    ASSERT_TRUE(crypt.CryptReqBuffer(buffer, 5));
    Bytes partly = plain;
    for (size_t i = 0; i < 5; ++i) {
        partly[i] ^= stream[i];
    }
    EXPECT_EQ(BufferBytes(buffer), partly);
}

TEST(CHVCrypt, CryptReqBufferWithoutKeyLeavesBytes) {
    CHVCrypt crypt;
    CNBReqBuffer buffer = MakeMessage(12, 20);
    const CNBReqBuffer original = MakeMessage(12, 20);
    // The failure must come before the first byte is changed; otherwise a caller could send or
    // keep a half-altered message.
    EXPECT_FALSE(crypt.CryptReqBuffer(buffer, 0));
    EXPECT_STREQ(crypt.GetErrorText().GetText(), "Arc4 pKey parameter was NULL");
    EXPECT_TRUE(buffer.IsEqual(original));
    EXPECT_FALSE(crypt.EncipherMessage(buffer));
    EXPECT_TRUE(buffer.IsEqual(original));
}

TEST(CHVCrypt, MessagesRoundTripAndConnectMessagesStayPlain) {
    ExchangedPair pair;
    CNBBuffer sessionKey;
    ASSERT_TRUE(MakeRandomKey(sessionKey, kCipherSessionKeyBits));
    pair.client.SetKey(sessionKey);
    pair.server.SetKey(sessionKey);
    // The sizes cover a message with no bytes after the session id, a single byte, a small body,
    // and one far longer than the 256-byte cipher state.
    for (int32_t bodyBytes : {0, 1, 40, 5000}) {
        CNBReqBuffer message = MakeMessage(12, bodyBytes);
        const CNBReqBuffer original = MakeMessage(12, bodyBytes);
        ASSERT_TRUE(pair.server.EncipherMessage(message));
        EXPECT_FALSE(message.IsEqual(original));
        ASSERT_TRUE(pair.client.DecipherMessage(message));
        EXPECT_TRUE(message.IsEqual(original)) << bodyBytes;
    }
    CNBReqBuffer connect = MakeMessage(1, 30);
    const CNBReqBuffer original = MakeMessage(1, 30);
    // Type 1 carries the exchange itself, before both sides share a key, so both directions must
    // report success and leave the bytes alone even though a key is set here.
    ASSERT_TRUE(pair.server.EncipherMessage(connect));
    EXPECT_TRUE(connect.IsEqual(original));
    ASSERT_TRUE(pair.client.DecipherMessage(connect));
    EXPECT_TRUE(connect.IsEqual(original));
}

// Enciphered bytes whose marker and type happen to read "g" and 1 are still
// deciphered: only a well-formed plain connect message is passed over.
TEST(CHVCrypt, CiphertextReadingAsTypeOneIsDeciphered) {
    // A 4-byte key whose stream starts with 0 keeps the marker "g".
    Bytes key;
    Bytes stream;
    for (uint32_t v = 1;; ++v) {
        // The counter fills the two low key bytes, so each try has a new key of the same length.
        // The search has no random part and ends on the same key in every run.
        key = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0, 0};
        stream = KeyStream(key, 11);
        // The type sits in bytes 5 and 6. If both stream bytes there were 0, the plain type would
        // itself be 1 and EncipherMessage would pass the message over. With stream bytes 0x20 and
        // 0x03, plain type 0x0321 enciphers to 0x0001.
        if (stream[0] == 0 && (stream[5] != 0 || stream[6] != 0)) {
            break;
        }
    }
    // The type that enciphers to 1.
    const auto plainType = static_cast<int16_t>((stream[5] ^ 1) | stream[6] << 8);
    CNBReqBuffer message = MakeMessage(plainType, 20);
    const CNBReqBuffer original = MakeMessage(plainType, 20);
    CHVCrypt crypt;
    crypt.SetKey(MakeKey(key));
    ASSERT_TRUE(crypt.EncipherMessage(message));
    ASSERT_EQ(message.GetHeaderMarker(), 'g');
    ASSERT_EQ(message.GetHeaderType(), 1);
    // Marker and type match and the length is ample, so the flag bits are what give the enciphered
    // message away.
    EXPECT_FALSE(IsPlainConnectMessage(message));
    ASSERT_TRUE(crypt.DecipherMessage(message));
    EXPECT_TRUE(message.IsEqual(original));
}

TEST(CHVCrypt, IsPlainConnectMessage) {
    EXPECT_TRUE(IsPlainConnectMessage(MakeMessage(1, 0)));
    CNBReqBuffer response = MakeMessage(1, 10);
    response.SetHeaderFlags(kMsgFlagResponse | kMsgFlagError);
    EXPECT_TRUE(IsPlainConnectMessage(response));
    response.SetHeaderFlags(kMsgFlagResponse | 0x1000);
    EXPECT_FALSE(IsPlainConnectMessage(response));
    EXPECT_FALSE(IsPlainConnectMessage(MakeMessage(2, 10)));
    // Type 1 but nothing after the header, so the session id has no room.
    CNBReqBuffer headerOnly;
    headerOnly.SetHeaderType(1);
    EXPECT_FALSE(IsPlainConnectMessage(headerOnly));
    CNBReqBuffer wrongMarker = MakeMessage(1, 10);
    wrongMarker.SetHeaderMarker('h');
    EXPECT_FALSE(IsPlainConnectMessage(wrongMarker));
}

TEST(CHVCrypt, FileChunksEachStartTheKeyStreamAfresh) {
    const Bytes keyBytes = {1, 2, 3, 4, 5};
    CHVCrypt crypt;
    crypt.SetKey(MakeKey(keyBytes));
    const Bytes stream = KeyStream(keyBytes, kCipherChunkBytes);
    // Two full chunks and a last one of 100 bytes, all zero, so each enciphered chunk can be
    // compared directly with the start of the key stream.
    Bytes file(static_cast<size_t>(kCipherChunkBytes) * 2 + 100, 0);
    for (size_t at = 0; at < file.size(); at += kCipherChunkBytes) {
        const auto n = static_cast<int32_t>(std::min<size_t>(kCipherChunkBytes, file.size() - at));
        ASSERT_TRUE(crypt.CryptChunk(file.data() + at, n));
    }
    for (size_t at = 0; at < file.size(); at += kCipherChunkBytes) {
        const size_t n = std::min<size_t>(kCipherChunkBytes, file.size() - at);
        EXPECT_TRUE(std::equal(file.begin() + at, file.begin() + at + n, stream.begin())) << at;
    }
    CHVCrypt keyless;
    EXPECT_FALSE(keyless.CryptChunk(file.data(), 10));
    // The bytes still equal the stream from the loop above, so the refused call did not touch
    // them.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 10, stream.begin()));

    // A new key gives its own stream to the next chunk.
    const Bytes otherKey = {9, 8, 7};
    // The cipher keeps the start of its chunk stream between calls. SetKey has to discard it, or
    // this chunk would still be enciphered under the old key.
    crypt.SetKey(MakeKey(otherKey));
    Bytes chunk(100, 0);
    ASSERT_TRUE(crypt.CryptChunk(chunk.data(), 100));
    const Bytes otherStream = KeyStream(otherKey, 100);
    EXPECT_EQ(chunk, otherStream);
}

// The server wraps its connect response under the agreed key and switches to
// the session key; the client unwraps it and takes the session key from it.
TEST(CHVCrypt, ConnectResponseWrapsUnderAgreedKeyThenSessionKeyTakesOver) {
    ExchangedPair pair;
    CNBBuffer sessionKey;
    ASSERT_TRUE(MakeRandomKey(sessionKey, kCipherSessionKeyBits));
    CNBReqBuffer inner = MakeMessage(1, 50);
    inner.SetHeaderFlags(kMsgFlagResponse);
    // Appends a 4-byte count and then the 64 key bytes at the end of the message, which is where
    // the client side of this test looks for them.
    inner.AppendCounted(sessionKey.GetData(), sessionKey.GetSize());

    CNBBuffer block;
    ASSERT_TRUE(pair.server.WrapConnectResponse(inner, sessionKey, block));
    ASSERT_EQ(block.GetSize(), inner.GetLength());
    Bytes expected = BufferBytes(inner);
    // Taken from the client because the server has already moved on to the session key, while the
    // client still holds the 4 agreed bytes.
    const Bytes agreedKey(pair.client.GetKey().GetData(), pair.client.GetKey().GetData() + 4);
    const Bytes stream = KeyStream(agreedKey, inner.GetLength());
    for (size_t i = 0; i < expected.size(); ++i) {
        expected[i] ^= stream[i];
    }
    EXPECT_EQ(Bytes(block.GetData(), block.GetData() + block.GetSize()), expected);
    ASSERT_EQ(pair.server.GetKey().GetSize(), 64);

    CNBReqBuffer unwrapped;
    // The client must unwrap before it sets the session key, since the block is enciphered under
    // the agreed one.
    ASSERT_TRUE(pair.client.UnwrapConnectResponse(block.GetData(), block.GetSize(), unwrapped));
    EXPECT_TRUE(unwrapped.IsEqual(inner));
    // Steps back from the end over 64 key bytes and their 4-byte count, so ReadLong yields 64 and
    // sizes the buffer for the key that follows.
    unwrapped.SetPosition(inner.GetLength() - 4 - sessionKey.GetSize());
    CNBBuffer received(unwrapped.ReadLong());
    unwrapped.ReadBytes(received.GetData(), received.GetSize());
    pair.client.SetKey(received);
    ASSERT_EQ(pair.client.GetKey().GetSize(), 64);
    EXPECT_EQ(std::memcmp(pair.client.GetKey().GetData(), sessionKey.GetData(), 64), 0);

    CNBReqBuffer message = MakeMessage(30, 100);
    ASSERT_TRUE(pair.server.EncipherMessage(message));
    ASSERT_TRUE(pair.client.DecipherMessage(message));
    EXPECT_TRUE(message.IsEqual(MakeMessage(30, 100)));
}

TEST(CHVCrypt, UnwrapRefusesWithoutExchangeOrShortBlock) {
    CHVCrypt lone;
    CNBReqBuffer inner;
    const uint8_t block[20] = {};
    // The block has a plausible size, so the refusal here comes from the missing exchange; the
    // pair below has exchanged values and is refused for the block itself.
    EXPECT_FALSE(lone.UnwrapConnectResponse(block, sizeof block, inner));
    EXPECT_FALSE(lone.GetErrorText().IsEmpty());
    CNBBuffer out;
    EXPECT_FALSE(lone.WrapConnectResponse(MakeMessage(1, 4), CNBBuffer(), out));

    ExchangedPair pair;
    EXPECT_FALSE(pair.client.UnwrapConnectResponse(block, 10, inner));
    EXPECT_FALSE(pair.client.UnwrapConnectResponse(nullptr, 20, inner));
}
