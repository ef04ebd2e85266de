#pragma once
// The desktop client's string resources: texts its code loads by number.

#include <cstdint>

class CNBString;

enum : int32_t {
    kStringNoConnection = 2004,
    // The title words of record windows by mode.
    kStringModeAdd = 23700,
    kStringModeEdit = 23701,
    kStringModeView = 23702,
};

// Null when the program has no string with the id.
const char* NBFindStringResource(int32_t id);
// False, with an empty text, when there is none.
bool NBLoadStringResource(int32_t id, CNBString& text);
