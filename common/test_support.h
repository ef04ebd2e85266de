#pragma once
// Small helpers that tests in every folder share: a string's text as a
// std::string for comparisons, and the body bytes of a built message.

#include <cstdint>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"

inline std::string Text(const CNBString& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

// What a memory file holds.
inline std::string Text(CNBMemFile& file) {
    return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                       static_cast<size_t>(file.GetLength()));
}

// The body of a written message: the bytes after its header.
inline std::vector<uint8_t> NBBodyBytes(const CNBReqBuffer& buffer) {
    const uint8_t* data = buffer.GetData();
    return std::vector<uint8_t>(data + CNBReqBuffer::kHeaderSize, data + buffer.GetLength());
}
