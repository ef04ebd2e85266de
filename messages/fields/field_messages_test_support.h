#pragma once
// What the field message tests share: a request against the bytes a peer
// writes, and read back through the server factory as its own class.

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"

inline void NBExpectFieldRequestWire(CNBRequest& request, const NBWireBuilder& expected) {
    const NBBytes bytes = WireBytes(request);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes())) << request.GetType();
    std::unique_ptr<CNBRequest> back = NBReadBack(request);
    ASSERT_NE(back, nullptr) << request.GetType();
    EXPECT_EQ(typeid(*back), typeid(request));
    EXPECT_EQ(WireBytes(*back), bytes) << request.GetType();
}
