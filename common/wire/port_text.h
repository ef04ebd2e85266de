#pragma once
// A TCP or UDP port written as text, as settings, option pages and the
// discovery answer carry it.

#include <charconv>
#include <cstdint>
#include <cstring>

// The port of a text of decimal digits only, 0 to 65535; 0 for anything
// else (a sign, blanks, other characters, an empty or null text).
inline int32_t NBReadPortText(const char* text) {
    if (text == nullptr || *text < '0' || *text > '9') {
        return 0;
    }
    const char* end = text + std::strlen(text);
    int32_t port = 0;
    const auto [stop, error] = std::from_chars(text, end, port);
    if (error != std::errc() || stop != end || port > 65535) {
        return 0;
    }
    return port;
}
