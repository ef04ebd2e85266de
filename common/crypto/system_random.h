#pragma once
// Bytes from the kernel's random source (getrandom), for nonces and
// credentials. Never the run-time library's rand().

#include <cstddef>
#include <cstdint>

// Fills the buffer; false (buffer zeroed) when the kernel gives nothing.
[[nodiscard]] bool GetSystemRandomBytes(void* buffer, size_t n);

// n characters drawn uniformly from the alphabet (rejection sampling, so no
// character is favoured); false when the random source fails. The alphabet
// has 1 to 256 characters.
[[nodiscard]] bool GetSystemRandomChars(const char* alphabet, size_t alphabetSize, char* out,
                                        size_t n);
