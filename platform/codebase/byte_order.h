#pragma once
// Little-endian integers of 1..8 bytes in the engine's files: one set of
// helpers for the data, memo, index and log files.

#include <cstdint>
#include <string>

namespace nbcb::internal {

inline uint64_t GetLe(const char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(p[i]);
    }
    return value;
}

inline void StoreLe(char* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        p[i] = static_cast<char>(value >> (8 * i));
    }
}

inline void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

}  // namespace nbcb::internal
