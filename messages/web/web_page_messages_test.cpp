/*
 * Checks that a page answer keeps its own type when made from a request, and which requests it
 * then counts as an answer to. TestPage opens up the protected constructors, and TypedRequest
 * stands in for a request of whatever type a case needs.
 */
#include "messages/web/web_page_messages.h"

#include <gtest/gtest.h>

#include "common/wire/connect_messages.h"

namespace {

// The page keeps only a span of this array, so it has to outlive every TestPage; at namespace
// scope it does.
constexpr int16_t kPageAnswers[] = {40, 41};

class TestPage : public CNBWebPageResponse {
public:
    TestPage() : CNBWebPageResponse(40, kPageAnswers) {}
    explicit TestPage(const CNBRequest& request) : CNBWebPageResponse(40, kPageAnswers, request) {}
};

// A request of any type id; a page answer looks only at the type and sequence.
class TypedRequest : public CNBRequestUndefined {
public:
    explicit TypedRequest(int16_t type) { SetType(type); }
};

std::unique_ptr<CNBRequest> Request(int16_t type, int32_t sequence, int32_t flags = 0) {
    auto request = std::make_unique<TypedRequest>(type);
    request->SetFlags(flags);
    request->SetSequence(sequence);
    request->SetSessionId(77);
    return request;
}

TEST(WebPageResponse, MadeFromARequestKeepsItsOwnTypeId) {
    auto request = Request(41, 9, kMsgFlagCompressionAllowed);
    TestPage page(*request);
    EXPECT_EQ(page.GetType(), 40);
    EXPECT_EQ(page.GetSequence(), 9);
    EXPECT_EQ(page.GetSessionId(), 77);
    EXPECT_TRUE(page.HasFlag(kMsgFlagCompressionAllowed));
    EXPECT_TRUE(page.HasFlag(kMsgFlagResponse));

    TestPage later;
    // The temporary request lives until the end of this statement, which is enough because its
    // header values are copied.
    later.CopyHeaderFrom(*Request(41, 3));
    EXPECT_EQ(later.GetType(), 40);
    EXPECT_EQ(later.GetSequence(), 3);
    EXPECT_FALSE(later.HasFlag(kMsgFlagCompressionAllowed));
}

TEST(WebPageResponse, AnswersTheListedTypesWithTheSameSequence) {
    struct Case {
        int16_t requestType;
        int32_t requestSequence;
        int32_t pageFlags;
        bool answers;
    } cases[] = {
        {40, 5, kMsgFlagResponse, true},
        {41, 5, kMsgFlagResponse, true},
        {42, 5, kMsgFlagResponse, false},
        {41, 6, kMsgFlagResponse, false},
        {41, 5, 0, false},
        {41, 5, kMsgFlagResponse | kMsgFlagError, false},
    };
    for (const Case& c : cases) {
        TestPage page;
        page.SetSequence(5);
        // SetFlags replaces the flags the constructor set, so the row with 0 tests a page without
        // its response bit.
        page.SetFlags(c.pageFlags);
        EXPECT_EQ(page.IsResponseTo(*Request(c.requestType, c.requestSequence)), c.answers)
            << c.requestType << " " << c.requestSequence << " " << c.pageFlags;
    }
}

}  // namespace
