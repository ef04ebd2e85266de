#pragma once
// Small helpers that tests in every folder share: a string's text as a
// std::string for comparisons, and the body bytes of a built message.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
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

// An array of 4-byte numbers holding the ids in order.
inline std::unique_ptr<CAdvDynamicArray> NBIdArray(std::initializer_list<int32_t> ids) {
    auto array = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t id : ids) {
        array->AppendItem(static_cast<uint32_t>(id));
    }
    return array;
}
