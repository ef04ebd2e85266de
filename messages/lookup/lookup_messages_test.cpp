/*
 * Tests the lookup request and response: their exact bytes, who owns the lookup, and which damaged
 * responses are refused. A sample lookup is written on its own and appended to a hand-built head,
 * which gives the bytes the response must match. Ownership is checked by counting destructor
 * calls, since a lent lookup must survive the response and an owned one must go with it.
 */
#include "messages/lookup/lookup_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/archive_test_support.h"
#include "messages/files/file_message_test_support.h"
#include "messages/message_samples_test_support.h"

namespace {

using nb_file_msg_test::MessageHead;
using nb_file_msg_test::ReadAs;
using nb_file_msg_test::ResponseHead;

// A lookup that counts its destruction, to see who frees it.
class CountedLookup : public CNBLookup {
public:
    // The counter is held by reference and must outlive the lookup, whose destructor still writes
    // to it.
    explicit CountedLookup(int& destroyed) : m_destroyed(destroyed) {}
    ~CountedLookup() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

NBBytes LookupBytes(const CNBLookup& lookup) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(lookup.WriteToReqBuffer(buffer));
    // Skips the buffer's own header, leaving just the lookup's bytes to place behind a message
    // head.
    return NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                   buffer.GetData() + buffer.GetLength());
}

TEST(LookupMessages, GoldenBytesBothWays) {
    CNBRequestGetLookupObject request;
    request.SetSequence(12);
    request.SetSessionId(4);
    request.SetChangesOnly(true);
    const NBBytes requestBytes = MessageHead(12, 56, 0, 4).Byte(1).Bytes();
    EXPECT_EQ(WireBytes(request), requestBytes);
    auto readRequest = ReadAs<CNBRequestGetLookupObject>(requestBytes);
    ASSERT_NE(readRequest, nullptr);
    EXPECT_TRUE(readRequest->GetChangesOnly());

    CNBLookup cached;
    CNBArchivePopulator fill;
    NBSampleFill(cached, fill);
    CNBRequestGetLookupObjectResp response(request);
    response.SetSessionId(4);
    // Nothing is lent yet, so the response ends with the presence byte 0.
    EXPECT_EQ(WireBytes(response), ResponseHead(12, 56, kMsgFlagResponse, 4).Byte(0).Bytes());

    // The lookup has to be lent before PrepareBuffer, which writes the message as it stands at
    // that moment.
    response.GetLookup().Lend(&cached);
    response.PrepareBuffer();
    std::unique_ptr<CNBReqBuffer> written = Written(response);
    // The step is set by the Writing callback in the response's Members, ahead of the first field.
    EXPECT_EQ(written->GetGrowthStep(), 4096);
    const NBBytes bytes =
        ResponseHead(12, 56, kMsgFlagResponse, 4).Byte(1).Append(LookupBytes(cached)).Bytes();
    EXPECT_EQ(NBBytes(written->GetData(), written->GetData() + written->GetLength()), bytes);

    auto read = ReadAs<CNBRequestGetLookupObjectResp>(bytes);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->GetLookup());
    EXPECT_TRUE(read->GetLookup().IsOwned());
    EXPECT_FALSE(read->BorrowsObjects());
    ASSERT_NE(read->GetLookup()->FindUser(1), nullptr);
    // The read lookup is written again and compared with the source, which covers its contents
    // without a check for each member.
    EXPECT_EQ(LookupBytes(*read->GetLookup().Get()), LookupBytes(cached));
}

// The server's two answers: the session's gathered update handed over (asked
// for changes only), or the project's cached lookup lent.
TEST(LookupMessages, HandedOverUpdateGoesWithTheResponseALentLookupStays) {
    for (bool changesOnly : {true, false}) {
        SCOPED_TRACE(changesOnly);
        int destroyed = 0;
        // Declared after the counter and outside the inner block, so the cached lookup is still
        // alive when the count is checked.
        CountedLookup cached(destroyed);
        {
            CNBRequestGetLookupObject request;
            request.SetChangesOnly(changesOnly);
            CNBRequestGetLookupObjectResp response(request);
            if (request.GetChangesOnly()) {
                response.GetLookup().Own(std::make_unique<CountedLookup>(destroyed));
            } else {
                response.GetLookup().Lend(&cached);
            }
            EXPECT_EQ(response.BorrowsObjects(), !changesOnly);
            response.PrepareBuffer();
            EXPECT_TRUE(response.HasPreparedBuffer());
        }
        // Owned: the response freed its one lookup at the closing brace, giving 1. Lent: nothing
        // has been destroyed yet, giving 0.
        EXPECT_EQ(destroyed, changesOnly ? 1 : 0);
    }
}

TEST(LookupMessages, RefusesABadFlagAndACutLookup) {
    CNBLookup sample;
    CNBArchivePopulator fill;
    NBSampleFill(sample, fill);
    const NBBytes lookup = LookupBytes(sample);
    // Half of the lookup's bytes, so the flag promises an object that ends too early.
    const NBBytes cut(lookup.begin(), lookup.begin() + lookup.size() / 2);
    // The "flag 2" row carries a whole lookup, which leaves the flag as its only fault. An empty
    // tail is grouped with flag 0, not with the damaged ones.
    nb_file_msg_test::ExpectTailsRead<CNBRequestGetLookupObjectResp>(
        56,
        {
            {"flag 2", NBWireBuilder().Byte(2).Append(lookup).Bytes(), true},
            {"flag 255", NBWireBuilder().Byte(255).Bytes(), true},
            {"lookup cut short", NBWireBuilder().Byte(1).Append(cut).Bytes(), true},
            {"flag 0", NBWireBuilder().Byte(0).Bytes(), false},
            {"cut before the flag", NBBytes(), false},
        },
        [](CNBRequestGetLookupObjectResp& read) { return read.GetLookup().IsHeld(); });
}

}  // namespace
