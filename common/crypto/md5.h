#pragma once
// MD5 (RFC 1321) and HMAC-MD5 (RFC 2104), computed by OpenSSL. MD5 is kept
// for what the system already stores and speaks (electronic-signature texts,
// SMTP CRAM-MD5); it is not collision resistant and new uses should not pick it.
//
//   CMD5Digest digest;
//   digest.Update(text, n);
//   digest.Finalize();
//   CNBString hex = digest.GetHexDigest();  // 32 lower-case hex digits

#include <cstdint>

#include "common/nb_string.h"

struct evp_md_ctx_st;

inline constexpr int32_t kMD5DigestSize = 16;
inline constexpr int32_t kMD5BlockSize = 64;

// Context of the free functions. It owns an OpenSSL digest context, so it is
// neither copied nor moved; MD5Init may be called again to start over.
class NBMD5Context {
public:
    NBMD5Context() = default;
    ~NBMD5Context();
    NBMD5Context(const NBMD5Context&) = delete;
    NBMD5Context& operator=(const NBMD5Context&) = delete;

private:
    friend bool MD5Init(NBMD5Context& context);
    friend bool MD5Update(NBMD5Context& context, const void* bytes, int32_t n);
    friend bool MD5Final(uint8_t digest[kMD5DigestSize], NBMD5Context& context);

    evp_md_ctx_st* m_pContext = nullptr;
    bool m_bStarted = false;
};

// RFC 1321's three steps. Each returns false when OpenSSL fails or the steps
// come out of order (Update or Final without Init); MD5Final then zero-fills
// the digest. After MD5Final the context needs MD5Init again.
bool MD5Init(NBMD5Context& context);
bool MD5Update(NBMD5Context& context, const void* bytes, int32_t n);
bool MD5Final(uint8_t digest[kMD5DigestSize], NBMD5Context& context);

// RFC 1321's compression of one 64-byte block into the four state words
// (little-endian message words). OpenSSL 3 offers this step only through a
// deprecated call, so it is written out here; the digests above do not use it.
void MD5Transform(uint32_t state[4], const uint8_t block[kMD5BlockSize]);

// RFC 2104 with MD5 and a 64-byte block: a key longer than 64 bytes is
// replaced by its MD5. Writes 16 raw bytes; false (digest zero-filled) on a
// negative length, missing bytes with a positive length, or an OpenSSL failure.
bool HmacMD5(const void* text, int32_t textLength, const void* key, int32_t keyLength,
             uint8_t digest[kMD5DigestSize]);

// An MD5 digest fed in pieces, read as hexadecimal after Finalize.
class CMD5Digest {
public:
    CMD5Digest() { Init(); }
    CMD5Digest(const CMD5Digest&) = delete;
    CMD5Digest& operator=(const CMD5Digest&) = delete;

    // Starts over: no bytes, not finalised.
    void Init();
    // Ignored once finalised.
    void Update(const void* bytes, int32_t n);
    // Ignored when already finalised. A failure inside OpenSSL leaves the
    // object unfinalised, so GetHexDigest stays empty.
    void Finalize();
    bool IsFinalized() const { return m_bFinalized; }
    // The 16 bytes, or none before Finalize.
    const uint8_t* GetDigest() const { return m_bFinalized ? m_digest : nullptr; }
    // 32 lower-case hexadecimal digits; an empty text before Finalize.
    CNBString GetHexDigest() const;

private:
    NBMD5Context m_context;
    uint8_t m_digest[kMD5DigestSize] = {};
    bool m_bFinalized = false;
    bool m_bFailed = false;
};
