#include "common/crypto/system_random.h"

#include <sys/random.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>

bool GetSystemRandomBytes(void* buffer, size_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::getrandom(p + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::memset(buffer, 0, n);
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

bool GetSystemRandomChars(const char* alphabet, size_t alphabetSize, char* out, size_t n) {
    if (alphabetSize == 0 || alphabetSize > 256) {
        return false;
    }
    // Bytes at or above the largest multiple of the size would favour the
    // first characters; they are drawn again.
    const size_t limit = 256 - 256 % alphabetSize;
    uint8_t pool[64];
    size_t used = sizeof pool;
    for (size_t i = 0; i < n;) {
        if (used == sizeof pool) {
            if (!GetSystemRandomBytes(pool, sizeof pool)) {
                std::memset(out, 0, n);
                return false;
            }
            used = 0;
        }
        uint8_t b = pool[used++];
        if (b < limit) {
            out[i++] = alphabet[b % alphabetSize];
        }
    }
    OPENSSL_cleanse(pool, sizeof pool);
    return true;
}
