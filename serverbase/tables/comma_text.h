#pragma once
// The comma-separated texts that stored filter rows and older formats use:
// one value after another, each ended by a comma. Every reader starts at a
// byte position of a NUL-terminated text, reads one value, moves the
// position past the next comma (or to the end) and says through the found
// flag whether a value was there. No reader looks past the text's end.
//
//     int32_t pos = 0;
//     bool found = false;
//     int32_t kind = ReadCommaDelimitedLong("4,0,12,", pos, &found);  // 4, pos 2
//
// Free texts escape "," and "\" with a "\" (AppendEscapedText), which
// ReadCommaDelimitedString undoes.

#include <cstdint>

#include "common/nb_string.h"

class CHVBaseDateTime;

// atoi at the position (blanks and a sign accepted, stops at the first
// non-digit; a number beyond 32 bits is held at the nearest end). At the end
// of the text, or without one: 0, not found, position unchanged.
int32_t ReadCommaDelimitedLong(const char* text, int32_t& position, bool* found);
// The same with atof.
double ReadCommaDelimitedDouble(const char* text, int32_t& position, bool* found);
// A number as ReadCommaDelimitedLong reads it, true when not 0.
bool ReadCommaDelimitedBool(const char* text, int32_t& position, bool* found);
// Empties the target and copies up to the next unescaped comma; "\" takes
// the next character as it is, a "\" ending the text is dropped. Found is
// false only without a text; at the end the target stays empty.
CNBString& ReadCommaDelimitedString(const char* text, int32_t& position, bool* found,
                                    CNBString& target);
// The next 16 characters in the storage form "YYYYMMDDHH:MM:SS", then one
// separator. Found when 16 characters are left and they parse; otherwise
// the position stays.
CHVBaseDateTime& ReadCommaDelimitedStorageDate(const char* text, int32_t& position, bool& found,
                                               CHVBaseDateTime& date);
inline CHVBaseDateTime& ReadCommaDelimitedDate(const char* text, int32_t& position, bool& found,
                                               CHVBaseDateTime& date) {
    return ReadCommaDelimitedStorageDate(text, position, found, date);
}
// Appends the text with each "," and "\" preceded by "\"; no text appends
// nothing.
void AppendEscapedText(CNBString& out, const char* text);
