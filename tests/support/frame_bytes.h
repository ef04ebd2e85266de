#pragma once
// The bytes a message takes on the connection (the bytes written, frame
// included), for raw baselines of the same sizes and for tests that count
// what went over the wire. The message is validated first, so one not yet
// sent counts as it will go out.

#include <cstdint>
#include <memory>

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
