#pragma once
// Test-side wire of whole messages: the header, the session id and the
// common response body as a peer writes them (built with NBWireBuilder,
// never by the writers under test), and a read through the server factory.

#include <cstdint>
#include <memory>
#include <string>

#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "messages/message_registry.h"
#include "messages/message_bytes_test_support.h"
#include "common/wire_test_builder.h"

inline constexpr int32_t kWireResponseFlag = 1;

// 'g', sequence, type, flags, then the session id.
inline NBWireBuilder NBMessageWire(int16_t type, int32_t flags, int32_t sessionId,
                                   int32_t sequence = 0) {
    return NBMessageHead(type, flags, sequence, sessionId);
}

// A response's header and its common body: status, session id, text.
inline NBWireBuilder NBResponseWire(int16_t type, int32_t sessionId, uint8_t status = 0,
                                    const std::string& text = "",
                                    int32_t flags = kWireResponseFlag) {
    return NBResponseHead(type, flags, 0, sessionId, status, text);
}

// The message the issue server's factory makes of the bytes; the answer of
// its member read goes to answer.
inline std::unique_ptr<CNBRequest> NBReadServerMessage(const NBWireBuilder& wire,
                                                       int32_t* answer = nullptr) {
    return NBReadThroughServerFactory(wire.Bytes(), answer);
}

// A sent message read back through the factory.
inline std::unique_ptr<CNBRequest> NBReadBack(CNBRequest& sent, int32_t* answer = nullptr) {
    NBWireBuilder wire;
    wire.Append(WireBytes(sent));
    return NBReadServerMessage(wire, answer);
}

// The factory makes the message of the bytes and its read refuses them.
inline void NBExpectRefused(const NBWireBuilder& wire, const char* name) {
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
    ASSERT_NE(read, nullptr) << name;
    EXPECT_EQ(answer, kMessageReadRefused) << name;
}
