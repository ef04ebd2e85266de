#pragma once
// Byte helpers for message tests: golden bytes written as hex text, a
// message's wire bytes, and a received buffer loaded from bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/message.h"

using NBBytes = std::vector<uint8_t>;

inline NBBytes Hex(const std::string& text) {
    std::istringstream in(text);
    NBBytes bytes;
    std::string pair;
    while (in >> pair) {
        bytes.push_back(static_cast<uint8_t>(std::strtoul(pair.c_str(), nullptr, 16)));
    }
    return bytes;
}

inline std::unique_ptr<CNBReqBuffer> Written(CNBRequest& message) {
    std::unique_ptr<CNBReqBuffer> buffer;
    EXPECT_EQ(message.GetReqBuffer(&buffer), 0);
    return buffer;
}

inline NBBytes WireBytes(CNBRequest& message) {
    std::unique_ptr<CNBReqBuffer> buffer = Written(message);
    return NBBytes(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

inline void Load(CNBReqBuffer& buffer, const NBBytes& bytes) {
    ASSERT_EQ(buffer.LoadReceived(bytes.data(), static_cast<int32_t>(bytes.size())),
              static_cast<int32_t>(bytes.size()));
}
