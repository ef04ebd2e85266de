#pragma once
// What the wire benchmarks share: the bytes a message takes on the
// connection (the bytes written, frame included), for the raw baselines of
// the same sizes.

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
