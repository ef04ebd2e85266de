/*
 * Checks the message base classes through their wire bytes. A small sample request stands for a
 * class with members of its own; messages are written with WireBytes, compared with hex text, or
 * loaded into a buffer and read back. The cases cover the header layout, the life of a prepared
 * buffer, short input, the link between status and error bit, and the numbering of sub-messages.
 * The tests share no objects, so they can run in any order.
 */
#include "common/wire/message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"

namespace {

using Bytes = NBBytes;

// A request with members of its own, and a switch for its check.
class CNBSampleRequest : public CNBRequest {
public:
    // Type 40 shows up as 28 00 in the hex texts below.
    explicit CNBSampleRequest(int16_t type = 40) : CNBRequest(type) {}
    bool Init() override {
        m_nValue = 0;
        return true;
    }
    // Lets a test decide the outcome of Validate without touching the other members.
    bool IsValid() override { return m_bValid; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nValue);
        ar.Text(m_strName);
    }

    int32_t m_nValue = 0;
    CNBString m_strName;
    bool m_bValid = true;
};

TEST(CNBRequestBase, NewRequestDefaultsAndWireForm) {
    CNBSampleRequest request;
    EXPECT_EQ(request.GetFlags(), 0);
    EXPECT_EQ(request.GetSequence(), 0);
    EXPECT_EQ(request.GetSessionId(), -1);
    EXPECT_EQ(request.GetMessage(), nullptr);
    request.SetSequence(7);
    request.SetSessionId(5);
    request.m_nValue = 0x01020304;
    request.m_strName = "ab";
    // Numbers are little-endian. After the leading byte come sequence 7, type 40 and four flag
    // bytes, eleven header bytes in all; then session id 5, the value, and the text as length 2
    // followed by its characters.
    EXPECT_EQ(WireBytes(request), Hex("67 07 00 00 00 28 00 00 00 00 00"
                                      " 05 00 00 00 04 03 02 01 02 00 00 00 61 62"));
    EXPECT_EQ(request.GetReqBuffer(nullptr), 1);
}

TEST(CNBRequestBase, ValidateSetsOrClearsTheCheckedBit) {
    CNBSampleRequest untyped(0);
    // Set beforehand to prove that Validate removes the bit for type 0 rather than just not
    // setting it.
    untyped.SetFlags(kMsgFlagValidated);
    EXPECT_FALSE(untyped.Validate());
    EXPECT_FALSE(untyped.HasFlag(kMsgFlagValidated));

    CNBSampleRequest request;
    EXPECT_TRUE(request.Validate());
    EXPECT_TRUE(request.HasFlag(kMsgFlagValidated));
    // The bit is still set from the passing check, so this also covers a message that turns
    // invalid later.
    request.m_bValid = false;
    EXPECT_FALSE(request.Validate());
    EXPECT_FALSE(request.HasFlag(kMsgFlagValidated));
}

TEST(CNBRequestBase, PreparedBytesAreSentUntilPreparedAgain) {
    CNBSampleRequest request;
    request.m_nValue = 1;
    request.PrepareBuffer();
    // Takes the first prepared buffer away, so the second PrepareBuffer starts with none held.
    Bytes prepared = WireBytes(request);
    request.m_nValue = 2;
    request.PrepareBuffer();
    // Changed after preparing, so the bytes read next must still show 2.
    request.m_nValue = 3;
    Bytes second = WireBytes(request);
    EXPECT_FALSE(request.HasPreparedBuffer());
    // Index 15 is the low byte of m_nValue: eleven header bytes and four of the session id come
    // before it.
    EXPECT_EQ(prepared[15], 1);
    EXPECT_EQ(second[15], 2);
    // Handed out once: the next buffer is made from the members.
    EXPECT_EQ(WireBytes(request)[15], 3);
}

TEST(CNBRequestBase, ReadFromBufferTakesHeaderAndSession) {
    CNBReqBuffer buffer;
    Load(buffer, Hex("67 09 00 00 00 28 00 02 00 00 00 0c 00 00 00 05 00 00 00"
                     " 01 00 00 00 78"));
    // Built with type 0, so the 40 checked below can only come from the buffer.
    CNBSampleRequest request(0);
    EXPECT_EQ(request.ReadFromBuffer(buffer), 0);
    EXPECT_EQ(request.GetSequence(), 9);
    EXPECT_EQ(request.GetType(), 40);
    EXPECT_EQ(request.GetFlags(), 2);
    EXPECT_EQ(request.GetSessionId(), 12);
    EXPECT_EQ(request.m_nValue, 5);
    EXPECT_STREQ(request.m_strName.GetText(), "x");
}

TEST(CNBRequestBase, TruncatedBodyReadsZeros) {
    CNBReqBuffer buffer;
    // The body stops after two of the four bytes of m_nValue. The 05 that did arrive is not used:
    // the value reads as 0, and the text, which has no bytes left at all, reads as empty.
    Load(buffer, Hex("67 09 00 00 00 28 00 00 00 00 00 0c 00 00 00 05 00"));
    CNBSampleRequest request;
    // Values other than the defaults show that reading overwrites the members instead of skipping
    // them.
    request.m_nValue = 99;
    request.m_strName = "old";
    request.ReadFromBuffer(buffer);
    EXPECT_EQ(request.GetSessionId(), 12);
    EXPECT_EQ(request.m_nValue, 0);
    EXPECT_TRUE(request.m_strName.IsEmpty());
}

TEST(CNBRequestResponse, BuiltFromRequestThenHeaderCopied) {
    CNBSampleRequest request(121);
    request.SetSequence(7);
    request.SetSessionId(5);
    CNBRequestResponse response(request);
    EXPECT_EQ(response.GetFlags(), kMsgFlagResponse);
    EXPECT_EQ(response.GetSequence(), 7);
    EXPECT_EQ(response.GetType(), 121);
    // The constructor leaves the session id alone; the 5 arrives only with CopyHeaderFrom.
    EXPECT_EQ(response.GetSessionId(), -1);
    EXPECT_EQ(response.GetStatus(), 0);
    response.CopyHeaderFrom(request);
    EXPECT_EQ(response.GetSessionId(), 5);
    EXPECT_FALSE(response.HasFlag(kMsgFlagCompressionAllowed));
    request.SetFlag(kMsgFlagCompressionAllowed, true);
    response.CopyHeaderFrom(request);
    EXPECT_TRUE(response.HasFlag(kMsgFlagCompressionAllowed));
}

TEST(CNBRequestResponse, IsResponseTo) {
    CNBSampleRequest request(121);
    request.SetSequence(7);
    struct Case {
        const char* name;
        int32_t flags;
        int16_t type;
        int32_t sequence;
        bool answer;
    };
    // Each row after the first changes one thing from the matching one, so a failure points at a
    // single condition of IsResponseTo.
    const Case cases[] = {
        {"match", kMsgFlagResponse, 121, 7, true},
        {"error response", kMsgFlagResponse | kMsgFlagError, 121, 7, false},
        {"no response bit", 0, 121, 7, false},
        {"other type", kMsgFlagResponse, 122, 7, false},
        {"other sequence", kMsgFlagResponse, 121, 8, false},
    };
    for (const Case& c : cases) {
        CNBRequestResponse response(c.type);
        response.SetFlags(c.flags);
        response.SetSequence(c.sequence);
        EXPECT_EQ(response.IsResponseTo(request), c.answer) << c.name;
    }
}

TEST(CNBRequestResponse, StatusDrivesTheErrorBitAndTravels) {
    CNBRequestResponse response(121);
    response.SetStatus(16);
    response.SetMessageText("No such project.");
    EXPECT_TRUE(response.HasFlag(kMsgFlagError));

    CNBReqBuffer received;
    // The error bit travels in the header flags and the status in the body, so both must survive
    // the trip.
    Load(received, WireBytes(response));
    CNBRequestResponse read;
    EXPECT_EQ(read.ReadFromBuffer(received), 0);
    EXPECT_EQ(read.GetStatus(), 16);
    EXPECT_TRUE(read.HasFlag(kMsgFlagError));
    EXPECT_STREQ(read.GetMessageText().GetText(), "No such project.");
    CNBString copy;
    read.CopyMessageTo(copy);
    EXPECT_STREQ(copy.GetText(), "No such project.");

    // Only the error bit may change; the response bit has to stay.
    read.SetStatus(0);
    EXPECT_FALSE(read.HasFlag(kMsgFlagError));
    EXPECT_TRUE(read.HasFlag(kMsgFlagResponse));
}

TEST(CNBRequestResponse, SecondSessionIdStands) {
    CNBReqBuffer buffer;
    // The id is 5 right after the header and 9 after the status byte. The base reads the first,
    // then the response members overwrite it.
    Load(buffer, Hex("67 01 00 00 00 79 00 01 00 00 00 05 00 00 00 00 09 00 00 00"
                     " 00 00 00 00"));
    CNBRequestResponse response;
    response.ReadFromBuffer(buffer);
    EXPECT_EQ(response.GetSessionId(), 9);
}

TEST(CNBRequestStatusResponse, GoldenBytes) {
    CNBSampleRequest request(121);
    request.SetSequence(9);
    CNBRequestStatusResponse progress(request);
    progress.SetSessionId(4);
    progress.SetMessageText("Sending");
    EXPECT_EQ(progress.GetFlags(), kMsgFlagResponse | kMsgFlagProgress);
    // Flags are 05, response and progress together. Session id 4 appears on both sides of the
    // status byte 00, then the text with its length 7.
    EXPECT_EQ(WireBytes(progress), Hex("67 09 00 00 00 79 00 05 00 00 00"
                                       " 04 00 00 00 00 04 00 00 00"
                                       " 07 00 00 00 53 65 6e 64 69 6e 67"));
    EXPECT_EQ(CNBRequestStatusResponse().GetFlags(), 5);
}

TEST(CNBRequestBase, SubMessagesAreOneBased) {
    CNBRequestResponse response(50);
    response.AddSubResponse(std::make_unique<CNBRequestResponse>(51));
    response.AddSubResponse(std::make_unique<CNBRequestStatusResponse>(52));
    EXPECT_EQ(response.GetSubMessageCount(), 2);
    // Index 0 is already out of range, and with two entries so is 3.
    EXPECT_EQ(response.GetSubResponseAt(0), nullptr);
    EXPECT_EQ(response.GetSubResponseAt(3), nullptr);
    // Stops the test on null, since the next line uses the pointer.
    ASSERT_NE(response.GetSubResponseAt(2), nullptr);
    EXPECT_EQ(response.GetSubResponseAt(2)->GetType(), 52);

    CNBSampleRequest request;
    // Requests and responses share one list and one count, so the same numbering from 1 is checked
    // on a request.
    request.AddSubRequest(std::make_unique<CNBSampleRequest>(41));
    ASSERT_NE(request.GetSubRequestAt(1), nullptr);
    EXPECT_EQ(request.GetSubRequestAt(1)->GetType(), 41);
    EXPECT_EQ(request.GetSubMessageCount(), 1);
}

}  // namespace
