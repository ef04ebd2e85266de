/*
 * Upper-cases both texts into scratch copies through the code page's table, then compares the
 * copies without stopping at the first difference.
 */
#include "common/crypto/password_compare.h"

#include <openssl/crypto.h>

#include <cstring>
#include <vector>

#include "common/codepage.h"

bool PasswordsEqualIgnoringCase(const char* first, const char* second) {
    const size_t n = first != nullptr ? std::strlen(first) : 0;
    const size_t m = second != nullptr ? std::strlen(second) : 0;
    if (n != m) {
        return false;
    }
    // Nothing to compare, and a null pointer would otherwise go on to the conversion.
    if (n == 0) {
        return true;
    }
    std::vector<char> a(n);
    std::vector<char> b(n);
    Cp1252ToUpperBytes(first, n, a.data());
    Cp1252ToUpperBytes(second, n, b.data());
    const bool equal = CRYPTO_memcmp(a.data(), b.data(), n) == 0;
    OPENSSL_cleanse(a.data(), n);
    OPENSSL_cleanse(b.data(), n);
    return equal;
}
