#pragma once
// CHVCrypt: the connection cipher. RC4 keyed first by a small Diffie-Hellman
// exchange carried in the connect request and its response, then by the
// session key that the server sends inside the enciphered connect response.
// Peers must speak exactly this, weak as it is: the key schedule restarts for
// every message and every file chunk, so each starts at the beginning of the
// same key stream, and the exchange is only 15 bits wide.

#include <cstdint>
#include <vector>

#include "common/nb_buffer.h"
#include "common/nb_string.h"

class CNBReqBuffer;

// The largest prime below 2^15 and a primitive root of it; every peer must
// use the same pair.
constexpr int32_t kCipherDefaultModulus = 32749;
constexpr int32_t kCipherDefaultGenerator = 2;
// The session key the server draws for every enciphered connection.
constexpr int32_t kCipherSessionKeyBits = 512;
// Attached files are enciphered in chunks of this size, each afresh.
constexpr int32_t kCipherChunkBytes = 32768;

// Overrides the exchange parameters for the whole process, from a setting at
// start-up before any connection exists. False, and nothing changes, unless
// the modulus is a prime from 5 to 32767 and the generator lies in
// 2 .. modulus - 2.
bool SetCipherExchangeParameters(int32_t modulus, int32_t generator);
int32_t GetCipherModulus();
int32_t GetCipherGenerator();

// base ^ exponent mod modulus by square and multiply; 0 for modulus 0 or 1.
// Exact for a modulus up to 2^16.
uint32_t ModPow(uint32_t base, uint32_t exponent, uint32_t modulus);

// The buffer becomes bits / 8 random bytes (at least 1), each below 255.
// False, buffer zeroed, when the system's random source fails.
[[nodiscard]] bool MakeRandomKey(CNBBuffer& buffer, int32_t bits);

// Whether the bytes form a plain connect (type-1) message: marker "g",
// type 1, no flag bits beyond the known ones and room for the session id.
// Enciphered bytes pass by chance about once in 2^47 messages.
bool IsPlainConnectMessage(const CNBReqBuffer& buffer);

class CHVCrypt {
public:
    CHVCrypt() = default;
    CHVCrypt(const CHVCrypt&) = delete;
    CHVCrypt& operator=(const CHVCrypt&) = delete;

    // Draws the private value on the first call; 0 (error text set) when the
    // random source fails, and a later call tries again.
    int32_t GetPublicValue();
    // Accepts 2 .. modulus - 2; the key becomes the agreed value's 4 bytes,
    // little-endian, and the cipher is initialised with it.
    [[nodiscard]] bool SetPeerValue(int32_t peer);
    // The agreed value stays.
    void SetKey(const CNBBuffer& key);
    void SetSharedValue(int32_t value);
    // Without key bytes: false with "Arc4 pKey parameter was NULL".
    bool InitCipher(const uint8_t* key, int32_t count);
    // XORs with the next n bytes of the key stream, continuing the state.
    void CryptBytes(uint8_t* bytes, int32_t n);
    // Afresh from the key; n of 0 or beyond the used length means all of it.
    bool CryptReqBuffer(CNBReqBuffer& buffer, int32_t n);
    const CNBString& GetErrorText() const { return m_sErrorText; }
    // Non-zero once the exchange has completed.
    int32_t GetAgreedValue() const { return m_nAgreedValue; }
    const CNBBuffer& GetKey() const { return m_key; }

    // A message body to send: enciphered whole, header included, unless it
    // is of type 1.
    bool EncipherMessage(CNBReqBuffer& buffer);
    // A received body: deciphered unless it already is a plain connect
    // message, whatever its enciphered type bytes happen to read.
    bool DecipherMessage(CNBReqBuffer& buffer);
    // One chunk of an attached file, afresh from the key.
    bool CryptChunk(uint8_t* bytes, int32_t n);

    // Server side: the inner connect response, header included, enciphered
    // under the agreed key becomes `block` (the wrapper's enclosed block);
    // a non-empty session key then becomes the key.
    bool WrapConnectResponse(const CNBReqBuffer& inner, const CNBBuffer& sessionKey,
                             CNBBuffer& block);
    // Client side: the wrapper's enclosed block deciphered under the agreed
    // key into `inner`, for the message factory. The caller then sets the
    // inner response's enclosed block as the key.
    bool UnwrapConnectResponse(const uint8_t* block, int32_t n, CNBReqBuffer& inner);

private:
    bool InitFromKey();
    bool RequireAgreedKey(const char* what);

    int32_t m_nPublicValue = 0;
    int32_t m_nPrivateValue = 0;
    int32_t m_nAgreedValue = 0;
    CNBString m_sErrorText;
    CNBBuffer m_key;
    // The key stream's first kCipherChunkBytes, with which every file chunk
    // starts; made on the first chunk after the key changed.
    std::vector<uint8_t> m_chunkStream;
    uint8_t m_state[256] = {};
    uint8_t m_nI = 0;
    uint8_t m_nJ = 0;
};
