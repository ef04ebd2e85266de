#pragma once
// A native data file (.NBT) built byte by byte from the file format, never by
// the engine's writer, for tests that compare what the engine or a table
// class writes with the format. Also the reader of a file's field
// descriptors, done the same way.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nb_table_test {

inline void PutLe(std::string& bytes, size_t at, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

inline uint64_t GetLe(const std::string& bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

struct HandField {
    std::string name;
    char type;
    int width;
    int decimals;
};

// Header, one 32-byte descriptor per field, 0x0D, the records, 0x1A.
inline std::string HandBuiltFile(const std::vector<HandField>& fields,
                                 const std::vector<std::string>& records, uint64_t fileId,
                                 bool memo) {
    int recordLength = 1;
    for (const HandField& f : fields) {
        recordLength += f.width;
    }
    const size_t headerLength = 32 + 32 * fields.size() + 1;
    std::string bytes(headerLength, '\0');
    bytes[0] = static_cast<char>(memo ? 0xF5 : 0x03);
    bytes[1] = 126;  // 2026-12-15
    bytes[2] = 12;
    bytes[3] = 15;
    PutLe(bytes, 4, records.size(), 4);
    PutLe(bytes, 8, headerLength, 2);
    PutLe(bytes, 10, static_cast<uint64_t>(recordLength), 2);
    PutLe(bytes, 16, fileId, 8);
    bytes[28] = memo ? 0x02 : 0x00;
    bytes[29] = 0x03;
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t at = 32 + 32 * i;
        std::memcpy(&bytes[at], fields[i].name.data(), fields[i].name.size());
        bytes[at + 11] = fields[i].type;
        PutLe(bytes, at + 12, static_cast<uint64_t>(offset), 4);
        bytes[at + 16] = static_cast<char>(fields[i].width);
        bytes[at + 17] = static_cast<char>(fields[i].decimals);
        offset += fields[i].width;
    }
    bytes[headerLength - 1] = 0x0D;
    for (const std::string& record : records) {
        EXPECT_EQ(record.size(), static_cast<size_t>(recordLength));
        bytes += record;
    }
    bytes += '\x1A';
    return bytes;
}

// The field descriptors of a data file's bytes, up to the 0x0D that ends them.
inline std::vector<HandField> ReadFieldDescriptors(const std::string& bytes) {
    std::vector<HandField> fields;
    for (size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0D'; at += 32) {
        HandField field;
        field.name.assign(&bytes[at], strnlen(&bytes[at], 11));
        field.type = bytes[at + 11];
        field.width = static_cast<uint8_t>(bytes[at + 16]);
        field.decimals = static_cast<uint8_t>(bytes[at + 17]);
        fields.push_back(field);
    }
    return fields;
}

// The data file's id, which its index file must name.
inline uint64_t DataFileId(const std::string& bytes) {
    return bytes.size() >= 24 ? GetLe(bytes, 16, 8) : 0;
}

}  // namespace nb_table_test
