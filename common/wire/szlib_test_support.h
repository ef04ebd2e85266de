#pragma once
// SZLIB bytes made by zlib itself rather than by the code under test, with
// whatever plain length the sender chooses to state.

#include <zlib.h>

#include <cstdint>
#include <string>

#include "common/wire/compression.h"

inline std::string NBSzlibByZlib(const std::string& plain, int32_t declared) {
    uLongf size = compressBound(plain.size());
    std::string stream(size, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
              reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9);
    stream.resize(size);
    std::string out(kSZLIBSignature, kCompressSignatureBytes);
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>(static_cast<uint32_t>(declared) >> (8 * i));
    }
    return out + stream;
}
