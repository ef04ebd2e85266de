#pragma once
// Test-side builder of expected wire bytes, written field by field in wire
// order and independent of the records' own writers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <initializer_list>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"

class NBWireBuilder {
public:
    NBWireBuilder& Byte(uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    NBWireBuilder& Short(int16_t v) { return Little(static_cast<uint16_t>(v), 2); }
    NBWireBuilder& Long(int32_t v) { return Little(static_cast<uint32_t>(v), 4); }
    NBWireBuilder& Double(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof(bits));
        return Little(bits, 8);
    }
    NBWireBuilder& Text(const std::string& s) {
        Long(static_cast<int32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    NBWireBuilder& Date(bool set, double seconds) {
        Byte(set ? 1 : 0);
        return Double(seconds);
    }
    // The unset date: flag 0, value 0.
    NBWireBuilder& NoDate() { return Date(false, 0.0); }
    // An id array in its own form: item size 4, count, the ids.
    NBWireBuilder& IdArray(std::initializer_list<int32_t> ids) {
        Long(4).Long(static_cast<int32_t>(ids.size()));
        for (int32_t id : ids) {
            Long(id);
        }
        return *this;
    }
    // An id, modified and deleted flags.
    NBWireBuilder& RecordPart(int32_t id, bool modified = false, bool deleted = false) {
        Long(id);
        Byte(modified ? 1 : 0);
        return Byte(deleted ? 1 : 0);
    }
    NBWireBuilder& Raw(const void* bytes, size_t n) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return *this;
    }
    NBWireBuilder& Append(const std::vector<uint8_t>& more) {
        return Raw(more.data(), more.size());
    }
    NBWireBuilder& Cat(const NBWireBuilder& other) { return Append(other.m_bytes); }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }
    // The buffer emptied, then holding these bytes as a received body,
    // positioned at its start.
    void LoadInto(CNBReqBuffer& buffer) const {
        buffer.Reset();
        if (!m_bytes.empty()) {
            buffer.AppendBytes(m_bytes.data(), static_cast<int32_t>(m_bytes.size()));
        }
        buffer.RewindToBody();
    }

private:
    NBWireBuilder& Little(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) {
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};
