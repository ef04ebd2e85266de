// The server's factory: which class a header's id and response bit build,
// and what the fallbacks keep of a message.

#include <gtest/gtest.h>

#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_registry.h"

namespace {

// Stand-ins for classes later work builds, so the mechanics are shown now:
// one id in both directions, one response class for two ids, one request
// class for two ids, and the testing id.
class CNBStandInRequest : public CNBRequestWithoutMembers<72> {};
// One class answers for 83, 84 and -8739, although its constructor sets 83; the id read from the
// header has to replace that.
class CNBStandInResponse : public CNBRequestResponse {
public:
    CNBStandInResponse() : CNBRequestResponse(83) {}
    template <class Ar>
    void Members(Ar& ar) {
        // The common body comes first, because members are read and written in the order of these
        // calls and m_nValue follows the body on the wire.
        CNBRequestResponse::Members(ar);
        ar.Long(m_nValue);
    }
    NB_MESSAGE_IO
    int32_t m_nValue = 0;
};
class CNBStandInSharedRequest : public CNBRequestWithoutMembers<140> {};
class CNBStandInTesting : public CNBRequestWithoutMembers<-8739> {};

CNBMessageFactory StandInFactory() {
    CNBMessageFactory factory;
    RegisterServerMessages(factory);
    factory.RegisterRequest<CNBStandInRequest>(72);
    factory.RegisterResponse<CNBRequestResponse>(72);
    factory.RegisterResponse<CNBStandInResponse>(83);
    factory.RegisterResponse<CNBStandInResponse>(84);
    factory.RegisterRequest<CNBStandInSharedRequest>(140);
    factory.RegisterRequest<CNBStandInSharedRequest>(141);
    factory.RegisterRequest<CNBStandInTesting>(-8739);
    factory.RegisterResponse<CNBStandInResponse>(-8739);
    return factory;
}

// Header, session id, then the common response body when asked for.
std::unique_ptr<CNBReqBuffer> Frame(int16_t type, int32_t flags, int32_t session,
                                    bool responseBody) {
    // The header is a marker byte, the sequence number 9, the type and the flags. The tests below
    // expect that 9 back, or 0 where the header is dropped.
    NBWireBuilder b;
    b.Byte('g').Long(9).Short(type).Long(flags).Long(session);
    if (responseBody) {
        // Status 5, then a second session id that differs from the header's on purpose: with
        // session 31 it is 32, so a test can tell which of the two a message kept.
        b.Byte(5).Long(session + 1).Text("busy").Long(77);
    }
    auto buffer = std::make_unique<CNBReqBuffer>();
    buffer->LoadReceived(b.Bytes().data(), static_cast<int32_t>(b.Bytes().size()));
    return buffer;
}

// Each case sends one id with or without the response bit and compares the exact class built. Ids
// 72, 1 and -8739 appear in both directions, which shows that the id alone does not decide.
TEST(ServerMessageFactory, IdAndResponseBitChooseTheClass) {
    const CNBMessageFactory factory = StandInFactory();
    struct Case {
        int16_t type;
        bool response;
        // A reference, since type_info objects cannot be copied; what typeid refers to lives until
        // the program ends.
        const std::type_info& expected;
    };
    const Case cases[] = {
        {72, false, typeid(CNBStandInRequest)},
        {72, true, typeid(CNBRequestResponse)},
        {83, true, typeid(CNBStandInResponse)},
        {84, true, typeid(CNBStandInResponse)},
        {141, false, typeid(CNBStandInSharedRequest)},
        {-8739, false, typeid(CNBStandInTesting)},
        {-8739, true, typeid(CNBStandInResponse)},
        {1, false, typeid(CNBRequestConnect)},
        {1, true, typeid(CNBRequestConnectResp)},
        {121, true, typeid(CNBRequestGetAboutTextResp)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.response ? " response" : " request"));
        // The flag and the body go together: a response class reads the common body, a request
        // here has just the session id after its header.
        auto buffer = Frame(c.type, c.response ? kMsgFlagResponse : 0, 31, c.response);
        std::unique_ptr<CNBRequest> message = factory.CreateServerMessage(*buffer);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(typeid(*message), c.expected);
        // The header's id wins over the constructor's (141 builds 140's class).
        EXPECT_EQ(message->GetType(), c.type);
        EXPECT_EQ(message->GetSequence(), 9);
    }
    // 0xDDDD in the header is the testing id.
    auto testing = Frame(static_cast<int16_t>(0xDDDD), 0, 31, false);
    // The type follows the marker byte and the four bytes of the sequence number, so it starts at
    // offset 5. As a signed 16-bit value 0xDDDD is 56797 - 65536 = -8739, and with two equal bytes
    // the byte order does not matter.
    EXPECT_EQ(testing->GetData()[5], 0xDD);
    EXPECT_EQ(factory.CreateServerMessage(*testing)->GetType(), -8739);
}

TEST(ServerMessageFactory, UnknownResponsesReadAsPlainWithTheSecondSessionId) {
    const CNBMessageFactory factory = StandInFactory();
    // 9 has only a request class, 5000 nothing; 238 and 175 answer plainly.
    for (int16_t type : {9, 5000, 238, 175}) {
        SCOPED_TRACE(type);
        auto buffer = Frame(type, kMsgFlagResponse | kMsgFlagError, 31, true);
        // Starts at a value other than 0, so the 0 expected below must have been written by the
        // factory.
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> message = factory.CreateServerMessage(*buffer, &answer);
        ASSERT_NE(message, nullptr);
        // typeid asks for exactly CNBRequestResponse, where a dynamic_cast would also accept a
        // derived class. It has to hold before the static_cast in the next line.
        ASSERT_EQ(typeid(*message), typeid(CNBRequestResponse));
        auto* plain = static_cast<CNBRequestResponse*>(message.get());
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(plain->GetStatus(), 5);
        EXPECT_EQ(plain->GetSessionId(), 32) << "the second session id stays";
        EXPECT_STREQ(plain->GetMessageText().GetText(), "busy");
        EXPECT_EQ(plain->GetType(), type);
    }
}

TEST(ServerMessageFactory, UnknownRequestsAreUndefinedWithOnlyTheSessionId) {
    const CNBMessageFactory factory = StandInFactory();
    for (int16_t type : {0, 61, 5000}) {
        SCOPED_TRACE(type);
        // Sequence 9, flags 0x44 and a whole response body are sent, so the zeros expected below
        // show that nothing but the session id is taken over.
        auto buffer = Frame(type, 0x44, 31, true);
        std::unique_ptr<CNBRequest> message = factory.CreateServerMessage(*buffer);
        ASSERT_NE(dynamic_cast<CNBRequestUndefined*>(message.get()), nullptr);
        EXPECT_EQ(message->GetType(), 0);
        EXPECT_EQ(message->GetSequence(), 0);
        EXPECT_EQ(message->GetFlags(), 0);
        EXPECT_EQ(message->GetSessionId(), 31);
        EXPECT_FALSE(message->Validate()) << "dispatchers see type 0";
    }
}

TEST(ServerMessageFactory, AResponseWrittenAndReadKeepsStatusTextAndSession) {
    const CNBMessageFactory factory = StandInFactory();
    CNBRequestConnect request;
    request.SetSequence(4);
    CNBRequestResponse response(request);
    response.CopyHeaderFrom(request);
    response.SetSessionId(19);
    response.SetStatus(12);
    response.SetMessageText("Unable to read the project options.");
    ASSERT_TRUE(response.Validate());
    std::unique_ptr<CNBReqBuffer> buffer;
    ASSERT_EQ(response.GetReqBuffer(&buffer), 0);
    std::unique_ptr<CNBRequest> read = factory.CreateServerMessage(*buffer);
    // Gives null both when nothing was read and when the class is not a response, so the one
    // assertion after it covers both. A class derived from CNBRequestResponse is accepted.
    auto* answer = dynamic_cast<CNBRequestResponse*>(read.get());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), 12);
    EXPECT_EQ(answer->GetSessionId(), 19);
    EXPECT_STREQ(answer->GetMessageText().GetText(), "Unable to read the project options.");
    // No line of this test sets the error flag; it has to come from the response's own handling of
    // its status or text.
    EXPECT_TRUE(answer->HasFlag(kMsgFlagError));
}

}  // namespace
