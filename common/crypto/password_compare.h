#pragma once
// Password comparison of the server logons, which ignore letter case
// (Windows-1252's case tables), in a time that depends only on the lengths.

// Missing texts count as empty.
[[nodiscard]] bool PasswordsEqualIgnoringCase(const char* first, const char* second);
