#pragma once
// The bytes a message takes on the connection (the bytes written, frame
// included), for raw baselines of the same sizes and for tests that count
// what went over the wire; and the frame itself as a plain connection sends
// it, for scripted peers. The message is validated first, so one not yet
// sent counts as it will go out.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/message.h"
#include "common/wire/socket_ind.h"

inline int64_t NBFrameBytes(CNBRequest& message) {
    message.Validate();
    std::unique_ptr<CNBReqBuffer> buffer;
    message.GetReqBuffer(&buffer);
    return buffer
               ? static_cast<int64_t>(kFrameHeaderBytes + buffer->GetLength() + kFrameTrailerBytes)
               : 0;
}

// Header, body and trailer, neither compressed nor enciphered; a file
// section, when one follows, is not included.
inline std::vector<uint8_t> NBFrameOf(CNBRequest& message) {
    message.Validate();
    std::unique_ptr<CNBReqBuffer> body;
    message.GetReqBuffer(&body);
    if (!body) {
        return {};
    }
    const int32_t length = body->GetLength();
    const int32_t checksum = body->CountOddBytes();
    std::vector<uint8_t> frame(
        static_cast<size_t>(kFrameHeaderBytes + length + kFrameTrailerBytes));
    uint8_t* at = frame.data();
    std::memcpy(at, "TEST", 4);
    std::memcpy(at + 4, &length, 4);
    std::memcpy(at + 8, &checksum, 4);
    std::memcpy(at + 12, "BRAE", 4);
    std::memcpy(at + kFrameHeaderBytes, body->GetData(), static_cast<size_t>(length));
    at += kFrameHeaderBytes + length;
    std::memcpy(at, "test", 4);
    std::memcpy(at + 4, &checksum, 4);
    std::memcpy(at + 8, "brae", 4);
    return frame;
}
