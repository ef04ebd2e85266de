#pragma once
// The fixed time zones a user picks his offset from on the web preferences
// page, west to east. The names are HTML text ("&amp;" for "&").

#include <cstdint>

class CNBDropdownData;

struct NBTimeZone {
    int32_t nOffsetSeconds;
    const char* pszName;
};

inline constexpr int kTimeZoneCount = 30;
extern const NBTimeZone kTimeZones[kTimeZoneCount];

// Appends one item per zone in table order (id the offset in seconds, text
// the name); nothing is selected: the client selects by the user's offset.
void NBFillTimeZones(CNBDropdownData& zones);
