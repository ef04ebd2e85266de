#pragma once
// Small byte and number helpers used throughout the foundation library.

#include <cstddef>
#include <cstdint>

// Copies count bytes; the blocks may overlap.
void MoveBytes(const void* source, void* destination, size_t count);

// Reads a decimal number from the start of text as scanf("%ld") would (blanks
// skipped, sign allowed, stops at the first non-digit); value is 0 when no digits.
// Values beyond the 32-bit range are clamped. Returns the scan count.
int ParseLong(const char* text, int32_t& value);

// A space or a tab: the blanks trimmed around names and tokens.
inline bool NBIsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The run-time library's decimal conversions (atoi/atol/atof) with 32-bit results.
int32_t TextToInt32(const char* text);
double TextToDouble(const char* text);

// Capacity policy shared by the growable containers: small blocks grow by their
// own step (the sizes callers and peers are used to), blocks past this size by
// at least half again, so long runs of appends stay linear.
inline constexpr size_t kGeometricGrowthBytes = 64 * 1024;

// The new capacity for at least `needed` bytes, starting from `current`, adding
// `step` bytes at a time while the block is small.
size_t GrowCapacity(size_t current, size_t needed, size_t step);
