/*
 * Maps a type id and a direction to a maker function and uses it to turn a received buffer into a
 * message object. CreateServerMessage looks at the header to pick the class, then lets the object
 * read itself. Registration changes the map without a lock, so it must be finished before other
 * threads create messages.
 */
#include "common/wire/message_factory.h"

#include <utility>

#include "common/req_buffer.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"

CNBMessageFactory::CNBMessageFactory() = default;

CNBMessageFactory::~CNBMessageFactory() = default;

// Packs type and direction into one key: type 300 gives 600 for the request and 601 for the
// response. The cast to uint16_t keeps a negative type from extending its sign into the upper
// bits.
int32_t CNBMessageFactory::Key(int16_t type, bool response) {
    return (static_cast<int32_t>(static_cast<uint16_t>(type)) << 1) | (response ? 1 : 0);
}

void CNBMessageFactory::RegisterRequest(int16_t type, Maker maker) {
    m_makers[Key(type, false)] = std::move(maker);
}

void CNBMessageFactory::RegisterResponse(int16_t type, Maker maker) {
    m_makers[Key(type, true)] = std::move(maker);
}

std::unique_ptr<CNBRequest> CNBMessageFactory::Create(int16_t type, bool response) const {
    auto found = m_makers.find(Key(type, response));
    return found == m_makers.end() ? nullptr : found->second();
}

std::unique_ptr<CNBRequest> CNBMessageFactory::CreateServerMessage(CNBReqBuffer& buffer,
                                                                   int32_t* readAnswer) const {
    bool response = (buffer.GetHeaderFlags() & kMsgFlagResponse) != 0;
    std::unique_ptr<CNBRequest> message = Create(buffer.GetHeaderType(), response);
    if (!message && !response) {
        // Type, sequence and flags stay 0, so dispatchers see it for what it
        // is; only the session id is read, the body is left alone.
        auto undefined = std::make_unique<CNBRequestUndefined>();
        buffer.SetPosition(CNBReqBuffer::kHeaderSize);
        undefined->SetSessionId(buffer.ReadLong());
        if (readAnswer) {
            *readAnswer = 0;
        }
        return undefined;
    }
    if (!message && m_bPlainResponses) {
        // Made without a type; ReadFromBuffer below fills in the one from the header.
        message = std::make_unique<CNBRequestResponse>();
    }
    if (!message) {
        // readAnswer is not written on this path, so callers must test the pointer first.
        return nullptr;
    }
    // A refused member does not discard the message: it is returned partly read, and only
    // readAnswer tells.
    int32_t answer = message->ReadFromBuffer(buffer);
    if (readAnswer) {
        *readAnswer = answer;
    }
    return message;
}

void RegisterConnectionMessages(CNBMessageFactory& factory) {
    factory.RegisterRequest<CNBRequestConnect>(kMsgTypeConnect);
    factory.RegisterResponse<CNBRequestConnectResp>(kMsgTypeConnect);
    factory.RegisterRequest<CNBRequestDisconnect>(kMsgTypeDisconnect);
    factory.RegisterRequest<CNBRequestHandshake>(kMsgTypeHandshake);
    factory.RegisterRequest<CNBRequestGetAboutText>(kMsgTypeGetAboutText);
    factory.RegisterResponse<CNBRequestGetAboutTextResp>(kMsgTypeGetAboutText);
}
