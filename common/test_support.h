#pragma once
// Small helpers that tests in every folder share: a string's, a memory
// file's, a string list's and an id array's contents as std:: values for
// comparisons, a pop-up's entries as pairs, and the body bytes of a built
// message.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/files/mem_file.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/string_list.h"

inline std::string Text(const CNBString& s) {
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}

// What a memory file holds; an empty file has no bytes at all.
inline std::string Text(CNBMemFile& file) {
    const uint8_t* bytes = file.GetBytes();
    return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                               static_cast<size_t>(file.GetLength()))
                 : std::string();
}

inline std::vector<std::string> Texts(const CNBStringList& list) {
    std::vector<std::string> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.emplace_back(list.GetAt(i)->GetText());
    }
    return out;
}

inline std::vector<int32_t> Values(const CAdvDynamicArray& list) {
    std::vector<int32_t> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        out.push_back(list.GetValue(i));
    }
    return out;
}

// A pop-up's (id, text) entries in order.
using Entries = std::vector<std::pair<int32_t, std::string>>;

inline Entries EntriesOf(const CNBDropdownData& dropdown) {
    Entries out;
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        dropdown.GetItem(i, &id, &text);
        out.emplace_back(id, text.GetText());
    }
    return out;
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
