#pragma once
// Value kinds that several record classes give their fields: what a value
// is on the wire and in a list cell.

#include <cstdint>

inline constexpr int32_t kValueKindText = 2;
inline constexpr int32_t kValueKindYesNo = 5;
