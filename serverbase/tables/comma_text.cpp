/*
 * Reads comma-separated values one at a time from a NUL-terminated text and writes free text in
 * escaped form. The caller owns the position, so a row is read by calling the readers in the order
 * its values were written. The number readers share one bounds check and one skip to the next
 * comma; the string reader walks the characters itself, because an escaped comma must not end a
 * value.
 */
#include "serverbase/tables/comma_text.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/time/date_time.h"

namespace {

constexpr int32_t kStorageDateLength = 16;

// False for a null text, a negative position and a position at or past the terminator.
// SkipPastComma does no check of its own and relies on this one having passed.
bool AtValue(const char* text, int32_t position) {
    return text != nullptr && position >= 0 &&
           static_cast<size_t>(position) < std::strlen(text);
}

// Past the next comma, or to the end of the text.
void SkipPastComma(const char* text, int32_t& position) {
    const char* comma = std::strchr(text + position, ',');
    position = comma != nullptr ? static_cast<int32_t>(comma - text) + 1
                                : static_cast<int32_t>(std::strlen(text));
}

}  // namespace

int32_t ReadCommaDelimitedLong(const char* text, int32_t& position, bool* found) {
    if (!AtValue(text, position)) {
        if (found != nullptr) {
            *found = false;
        }
        return 0;
    }
    long value = std::strtol(text + position, nullptr, 10);
    // Where long has 64 bits, 99999999999 fits it and is held here at 2147483647; the cast alone
    // would keep only its low 32 bits.
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    } else if (value < std::numeric_limits<int32_t>::min()) {
        value = std::numeric_limits<int32_t>::min();
    }
    // Whatever follows the digits is skipped with the value: "12x,5" gives 12 and position 4.
    SkipPastComma(text, position);
    if (found != nullptr) {
        *found = true;
    }
    return static_cast<int32_t>(value);
}

double ReadCommaDelimitedDouble(const char* text, int32_t& position, bool* found) {
    if (!AtValue(text, position)) {
        if (found != nullptr) {
            *found = false;
        }
        return 0.0;
    }
    double value = std::atof(text + position);
    SkipPastComma(text, position);
    if (found != nullptr) {
        *found = true;
    }
    return value;
}

bool ReadCommaDelimitedBool(const char* text, int32_t& position, bool* found) {
    return ReadCommaDelimitedLong(text, position, found) != 0;
}

CNBString& ReadCommaDelimitedString(const char* text, int32_t& position, bool* found,
                                    CNBString& target) {
    target.Empty();
    if (found != nullptr) {
        *found = text != nullptr;
    }
    if (!AtValue(text, position)) {
        return target;
    }
    const char* p = text + position;
    while (*p != '\0' && *p != ',') {
        // In a\,b,c the backslash is dropped, the comma after it is copied and the second comma
        // ends the loop: the target is a,b and the position 5.
        if (*p == '\\') {
            ++p;
            if (*p == '\0') {
                break;
            }
        }
        target.AppendChar(*p);
        ++p;
    }
    if (*p == ',') {
        ++p;
    }
    position = static_cast<int32_t>(p - text);
    return target;
}

CHVBaseDateTime& ReadCommaDelimitedStorageDate(const char* text, int32_t& position, bool& found,
                                               CHVBaseDateTime& date) {
    found = false;
    if (!AtValue(text, position) ||
        std::strlen(text + position) < static_cast<size_t>(kStorageDateLength)) {
        return date;
    }
    char stored[kStorageDateLength + 1];
    std::memcpy(stored, text + position, kStorageDateLength);
    stored[kStorageDateLength] = '\0';
    // The move below does not depend on this result: 16 characters that form no date are passed
    // over too, with found false.
    found = date.SetFromStorageText(stored, true);
    // The date and its separator; a date that ends the text leaves the
    // position at the end.
    const auto rest = static_cast<int32_t>(std::strlen(text + position));
    position += rest > kStorageDateLength ? kStorageDateLength + 1 : kStorageDateLength;
    return date;
}

// Writes no separator; the caller appends the comma that ends the value.
void AppendEscapedText(CNBString& out, const char* text) {
    if (text == nullptr) {
        return;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ',' || *p == '\\') {
            out.AppendChar('\\');
        }
        out.AppendChar(*p);
    }
}
