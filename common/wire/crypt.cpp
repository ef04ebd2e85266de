#include "common/wire/crypt.h"

#include <atomic>
#include <cstring>

#include "common/crypto/system_random.h"
#include "common/req_buffer.h"

namespace {

std::atomic<int32_t> g_nModulus{kCipherDefaultModulus};
std::atomic<int32_t> g_nGenerator{kCipherDefaultGenerator};

constexpr int32_t kKnownFlags = kMsgFlagResponse | kMsgFlagValidated | kMsgFlagProgress |
                                kMsgFlagFileFollows | kMsgFlagSubMessages |
                                kMsgFlagCompressionAllowed | kMsgFlagNotificationsWaiting |
                                kMsgFlagLookupsChanged | kMsgFlagError;

bool IsPrime(int32_t n) {
    if (n < 2) {
        return false;
    }
    for (int32_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) {
            return false;
        }
    }
    return true;
}

// A uniform value in 1 .. range; false when the random source fails.
bool DrawFromOne(uint32_t range, uint32_t& value) {
    // Values at or above the largest multiple of the range would favour the low ones.
    const uint64_t limit = (uint64_t{1} << 32) / range * range;
    uint32_t r = 0;
    do {
        if (!GetSystemRandomBytes(&r, sizeof r)) {
            return false;
        }
    } while (r >= limit);
    value = r % range + 1;
    return true;
}

}  // namespace

bool SetCipherExchangeParameters(int32_t modulus, int32_t generator) {
    if (modulus < 5 || modulus > 32767 || !IsPrime(modulus) || generator < 2 ||
        generator > modulus - 2) {
        return false;
    }
    g_nModulus = modulus;
    g_nGenerator = generator;
    return true;
}

int32_t GetCipherModulus() {
    return g_nModulus;
}

int32_t GetCipherGenerator() {
    return g_nGenerator;
}

uint32_t ModPow(uint32_t base, uint32_t exponent, uint32_t modulus) {
    if (modulus <= 1) {
        return 0;
    }
    uint32_t result = 1;
    base %= modulus;
    while (exponent != 0) {
        if (exponent & 1) {
            result = result * base % modulus;
        }
        base = base * base % modulus;
        exponent >>= 1;
    }
    return result;
}

bool MakeRandomKey(CNBBuffer& buffer, int32_t bits) {
    const int32_t n = bits / 8 > 1 ? bits / 8 : 1;
    char alphabet[255];
    for (int i = 0; i < 255; ++i) {
        alphabet[i] = static_cast<char>(i);
    }
    buffer.Allocate(n);
    return GetSystemRandomChars(alphabet, sizeof alphabet,
                                reinterpret_cast<char*>(buffer.GetData()), static_cast<size_t>(n));
}

bool IsPlainConnectMessage(const CNBReqBuffer& buffer) {
    return buffer.GetLength() >= CNBReqBuffer::kHeaderSize + 4 &&
           buffer.GetHeaderMarker() == CNBReqBuffer::kMarker && buffer.GetHeaderType() == 1 &&
           (buffer.GetHeaderFlags() & ~kKnownFlags) == 0;
}

int32_t CHVCrypt::GetPublicValue() {
    if (m_nPublicValue != 0) {
        return m_nPublicValue;
    }
    const auto modulus = static_cast<uint32_t>(g_nModulus.load());
    const auto generator = static_cast<uint32_t>(g_nGenerator.load());
    uint32_t privateValue = 0;
    uint32_t publicValue = 0;
    // A public value of 1 or modulus - 1 would be refused by the peer: draw again.
    do {
        if (!DrawFromOne(modulus - 3, privateValue)) {
            m_sErrorText =
                "Unable to start the key exchange because the system's random source failed.";
            return 0;
        }
        publicValue = ModPow(generator, privateValue, modulus);
    } while (publicValue < 2 || publicValue > modulus - 2);
    m_nPrivateValue = static_cast<int32_t>(privateValue);
    m_nPublicValue = static_cast<int32_t>(publicValue);
    return m_nPublicValue;
}

bool CHVCrypt::SetPeerValue(int32_t peer) {
    const int32_t modulus = g_nModulus;
    // 1 and modulus - 1 would force the agreed value to 1 or +-1.
    if (peer < 2 || peer > modulus - 2) {
        m_sErrorText.Format(128,
                            "Unable to accept the peer's key-exchange value %d because it lies "
                            "outside 2 to %d.",
                            peer, modulus - 2);
        return false;
    }
    if (GetPublicValue() == 0) {
        return false;
    }
    m_nAgreedValue = static_cast<int32_t>(ModPow(static_cast<uint32_t>(peer),
                                                 static_cast<uint32_t>(m_nPrivateValue),
                                                 static_cast<uint32_t>(modulus)));
    SetSharedValue(m_nAgreedValue);
    return InitFromKey();
}

void CHVCrypt::SetKey(const CNBBuffer& key) {
    m_chunkStream.clear();
    m_key.Allocate(key.GetSize());
    if (key.GetSize() > 0) {
        std::memcpy(m_key.GetData(), key.GetData(), static_cast<size_t>(key.GetSize()));
    }
}

void CHVCrypt::SetSharedValue(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    m_chunkStream.clear();
    m_key.Allocate(4);
    std::memcpy(m_key.GetData(), bytes, sizeof bytes);
}

bool CHVCrypt::InitCipher(const uint8_t* key, int32_t count) {
    m_sErrorText.Empty();
    if (key == nullptr || count <= 0) {
        m_sErrorText = "Arc4 pKey parameter was NULL";
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        m_state[i] = static_cast<uint8_t>(i);
    }
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_state[i] + key[i % count]);
        std::swap(m_state[i], m_state[j]);
    }
    m_nI = 0;
    m_nJ = 0;
    return true;
}

void CHVCrypt::CryptBytes(uint8_t* bytes, int32_t n) {
    // Locals let the compiler keep the indexes in registers.
    uint8_t i = m_nI;
    uint8_t j = m_nJ;
    for (int32_t k = 0; k < n; ++k) {
        i = static_cast<uint8_t>(i + 1);
        const uint8_t si = m_state[i];
        j = static_cast<uint8_t>(j + si);
        const uint8_t sj = m_state[j];
        m_state[i] = sj;
        m_state[j] = si;
        bytes[k] ^= m_state[static_cast<uint8_t>(si + sj)];
    }
    m_nI = i;
    m_nJ = j;
}

bool CHVCrypt::InitFromKey() {
    return InitCipher(m_key.GetData(), m_key.GetSize());
}

bool CHVCrypt::CryptReqBuffer(CNBReqBuffer& buffer, int32_t n) {
    if (!InitFromKey()) {
        return false;
    }
    const int32_t used =
        buffer.GetLength() < buffer.GetSize() ? buffer.GetLength() : buffer.GetSize();
    if (n <= 0 || n > used) {
        n = used;
    }
    CryptBytes(buffer.GetData(), n);
    return true;
}

bool CHVCrypt::EncipherMessage(CNBReqBuffer& buffer) {
    if (buffer.GetHeaderType() == 1) {
        return true;
    }
    return CryptReqBuffer(buffer, 0);
}

bool CHVCrypt::DecipherMessage(CNBReqBuffer& buffer) {
    if (IsPlainConnectMessage(buffer)) {
        return true;
    }
    return CryptReqBuffer(buffer, 0);
}

bool CHVCrypt::CryptChunk(uint8_t* bytes, int32_t n) {
    if (n > kCipherChunkBytes) {
        if (!InitFromKey()) {
            return false;
        }
        CryptBytes(bytes, n);
        return true;
    }
    // Each chunk starts the same key stream afresh: it is made once per key.
    if (m_chunkStream.empty()) {
        if (!InitFromKey()) {
            return false;
        }
        m_chunkStream.assign(static_cast<size_t>(kCipherChunkBytes), 0);
        CryptBytes(m_chunkStream.data(), kCipherChunkBytes);
    }
    // Eight bytes a step: a file goes through here chunk by chunk.
    const uint8_t* stream = m_chunkStream.data();
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t word;
        uint64_t key;
        std::memcpy(&word, bytes + k, 8);
        std::memcpy(&key, stream + k, 8);
        word ^= key;
        std::memcpy(bytes + k, &word, 8);
    }
    for (; k < n; ++k) {
        bytes[k] ^= stream[k];
    }
    return true;
}

bool CHVCrypt::RequireAgreedKey(const char* what) {
    if (m_nAgreedValue == 0) {
        m_sErrorText.Format(128,
                            "Unable to %s the connect response because no key exchange "
                            "has completed.",
                            what);
        return false;
    }
    // The wrapper always travels under the agreed key, whatever key was set since.
    SetSharedValue(m_nAgreedValue);
    return InitFromKey();
}

bool CHVCrypt::WrapConnectResponse(const CNBReqBuffer& inner, const CNBBuffer& sessionKey,
                                   CNBBuffer& block) {
    if (!RequireAgreedKey("encipher")) {
        return false;
    }
    const int32_t n = inner.GetLength();
    block.Allocate(n);
    std::memcpy(block.GetData(), inner.GetData(), static_cast<size_t>(n));
    CryptBytes(block.GetData(), n);
    if (sessionKey.GetSize() > 0) {
        SetKey(sessionKey);
    }
    return true;
}

bool CHVCrypt::UnwrapConnectResponse(const uint8_t* block, int32_t n, CNBReqBuffer& inner) {
    if (!RequireAgreedKey("decipher")) {
        return false;
    }
    if (n <= CNBReqBuffer::kHeaderSize || block == nullptr) {
        m_sErrorText = "Unable to decipher the connect response because it is too short.";
        return false;
    }
    inner.LoadReceived(block, n);
    CryptBytes(inner.GetData(), n);
    if (inner.GetHeaderMarker() != CNBReqBuffer::kMarker) {
        m_sErrorText = "Unable to decipher the connect response because the keys do not match.";
        return false;
    }
    return true;
}
