#pragma once
// Helpers of the fill file, which uses their namespace.
namespace fixture_fill {
inline constexpr int kRows = 3;
inline int Widen(int value) {
    return value * 2;
}
}  // namespace fixture_fill
