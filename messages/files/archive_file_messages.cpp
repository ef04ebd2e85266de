/*
 * Accepts a name only if it is exactly eight ASCII digits followed by lowercase ".dat".
 */
#include "messages/files/archive_file_messages.h"

bool IsArchiveFileName(const CNBString& name) {
    static constexpr int32_t kDigits = 8;
    static constexpr char kExtension[] = ".dat";
    // "00000012.dat" has the required 12 characters; "12.dat" fails here, before any character is
    // read.
    if (name.GetLength() != kDigits + 4 || !name.GetText()) {
        return false;
    }
    const char* text = name.GetText();
    for (int32_t i = 0; i < kDigits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (text[kDigits + i] != kExtension[i]) {
            return false;
        }
    }
    return true;
}

