#pragma once
// Test-side builder of golden wire bytes, written field by field from the
// wire tables, independent of the writers under test.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/req_buffer.h"

class CWireBytes {
public:
    CWireBytes& L(int32_t v) { return Fixed(static_cast<uint32_t>(v), 4); }
    CWireBytes& S(int16_t v) { return Fixed(static_cast<uint16_t>(v), 2); }
    CWireBytes& B(uint8_t v) { return Fixed(v, 1); }
    // int32 count and the bytes.
    CWireBytes& Str(const std::string& text) {
        L(static_cast<int32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Record id, modified byte, deleted byte.
    CWireBytes& Record(int32_t id, bool modified = false, bool deleted = false) {
        return L(id).B(modified ? 1 : 0).B(deleted ? 1 : 0);
    }
    CWireBytes& Cat(const CWireBytes& other) {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

    // A buffer holding the bytes as a received body, positioned at its start.
    void LoadInto(CNBReqBuffer& buffer) const {
        if (!m_bytes.empty()) {
            buffer.AppendBytes(m_bytes.data(), static_cast<int32_t>(m_bytes.size()));
        }
        buffer.RewindToBody();
    }

private:
    CWireBytes& Fixed(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }

    std::vector<uint8_t> m_bytes;
};

// The body a buffer holds after writing, without the header.
inline std::vector<uint8_t> WrittenBody(const CNBReqBuffer& buffer) {
    return std::vector<uint8_t>(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                                buffer.GetData() + buffer.GetLength());
}
