#include "common/crypto/uuid_text.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "common/crypto/system_random.h"

bool MakeRandomUUIDText(CNBString& target) {
    uint8_t bytes[16];
    if (!GetSystemRandomBytes(bytes, sizeof bytes)) {
        return false;
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    target.Format(40, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                  bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                  bytes[15]);
    return true;
}

bool IsUUIDText(const char* text) {
    static const char kPattern[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (text == nullptr || std::strlen(text) != sizeof kPattern - 1) {
        return false;
    }
    for (size_t i = 0; i < sizeof kPattern - 1; ++i) {
        if (kPattern[i] == 'x' ? !std::isxdigit(static_cast<unsigned char>(text[i]))
                               : text[i] != kPattern[i]) {
            return false;
        }
    }
    return true;
}
