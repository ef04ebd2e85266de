#pragma once
// A new version-4 UUID from the kernel's random source, as the programs store
// identities: braced, upper case, "{8-4-4-4-12}".
#include "common/nb_string.h"

// False (target unchanged) when the random source gives nothing.
[[nodiscard]] bool MakeRandomUUIDText(CNBString& target);
// Whether the text has that form (hexadecimal digits of either case).
bool IsUUIDText(const char* text);
