#pragma once
// Expected-byte helpers of the message tests: the header and session id as
// NBWireBuilder bytes, a record's member bytes (or a list's list form) from its own writer (for the
// records a message embeds, which their own tests cover), and hex text so
// a failure shows where two byte strings part; the server factory's read.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "common/archive.h"
#include "common/req_buffer.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_registry.h"

inline NBWireBuilder NBMessageHead(int16_t type, int32_t flags, int32_t sequence, int32_t session) {
    NBWireBuilder b;
    b.Byte('g').Long(sequence).Short(type).Long(flags).Long(session);
    return b;
}

template <class T>
NBBytes NBRecordBytes(const T& record) {
    CNBReqBuffer buffer;
    NBWriteObject(record, buffer);
    return NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                   buffer.GetData() + buffer.GetLength());
}

inline std::string NBHexText(const NBBytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
        text += ' ';
    }
    return text;
}

inline bool NBHasBytes(const NBBytes& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// A response's head and its common body: status, session id, text.
inline NBWireBuilder NBResponseHead(int16_t type, int32_t flags, int32_t sequence, int32_t session,
                                    uint8_t status = 0, const std::string& text = "") {
    NBWireBuilder b = NBMessageHead(type, flags, sequence, session);
    b.Byte(status).Long(session).Text(text);
    return b;
}

inline const CNBMessageFactory& NBServerFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
        RegisterServerMessages(made);
        return made;
    }();
    return factory;
}

// The bytes as the issue server receives them, built by its factory.
inline std::unique_ptr<CNBRequest> NBReadThroughServerFactory(const uint8_t* bytes, int32_t n,
                                                              int32_t* answer) {
    CNBReqBuffer received;
    EXPECT_EQ(received.LoadReceived(bytes, n), n);
    return NBServerFactory().CreateServerMessage(received, answer);
}

inline std::unique_ptr<CNBRequest> NBReadThroughServerFactory(const NBBytes& bytes,
                                                              int32_t* answer) {
    return NBReadThroughServerFactory(bytes.data(), static_cast<int32_t>(bytes.size()), answer);
}

// Read as the server reads it; null (and a failure) unless the class is T.
template <class T>
std::unique_ptr<T> NBReadAs(const NBBytes& bytes, int32_t* answer = nullptr) {
    std::unique_ptr<CNBRequest> message = NBReadThroughServerFactory(bytes, answer);
    T* typed = dynamic_cast<T*>(message.get());
    EXPECT_NE(typed, nullptr) << "read as " << (message ? typeid(*message).name() : "nothing");
    if (!typed) {
        return nullptr;
    }
    message.release();
    return std::unique_ptr<T>(typed);
}
