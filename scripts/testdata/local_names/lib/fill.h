#pragma once
// Helpers of the fill files, which use their namespace at global scope.
namespace fixture_fill {
inline constexpr int kRows = 3;
inline int Widen(int value) {
    return value * 2;
}
}  // namespace fixture_fill
