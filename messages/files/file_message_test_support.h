#pragma once
// Test helpers of the file and lookup messages: the header and session id
// every golden message starts with, and bytes read back through the issue
// server's factory as a received message is.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_registry.h"

namespace nb_file_msg_test {

// 'g', int32 sequence, int16 type, int32 flags, then the int32 session id.
inline NBWireBuilder MessageHead(int32_t sequence, int16_t type, int32_t flags, int32_t session) {
    return NBMessageHead(type, flags, sequence, session);
}

// The common response body after the head: status, session id, text.
inline NBWireBuilder ResponseHead(int32_t sequence, int16_t type, int32_t flags, int32_t session,
                                  uint8_t status = 0, const char* text = "") {
    return NBResponseHead(type, flags, sequence, session, status, text);
}

// The message the server's factory makes of the bytes; the read answer in
// answer when given.
inline std::unique_ptr<CNBRequest> ReadAsServer(const NBBytes& bytes, int32_t* answer = nullptr) {
    return NBReadThroughServerFactory(bytes, answer);
}

// The name the file message tests know it by.
template <class T>
std::unique_ptr<T> ReadAs(const NBBytes& bytes, int32_t* answer = nullptr) {
    return NBReadAs<T>(bytes, answer);
}

// A response body after the common one, and whether the reader refuses it.
struct TailCase {
    const char* name;
    NBBytes tail;
    bool refused;
};

// Reads each tail as a response of type T; an accepted one must hold
// nothing (holds(read) false), as a flag 0 or a message cut before it says.
template <class T, class Holds>
void ExpectTailsRead(int16_t type, const std::vector<TailCase>& cases, Holds holds) {
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NBBytes bytes = ResponseHead(0, type, kMsgFlagResponse, 4).Append(c.tail).Bytes();
        int32_t answer = -1;
        std::unique_ptr<T> read = ReadAs<T>(bytes, &answer);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(answer, c.refused ? kMessageReadRefused : 0);
        if (!c.refused) {
            EXPECT_FALSE(holds(*read));
        }
    }
}

}  // namespace nb_file_msg_test
