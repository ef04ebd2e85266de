// Every row of the account catalogue through the account server's factory:
// a new object's bytes read back into the row's class and write the same
// bytes again; unknown ids as the factory answers them.

#include "accountserver/protocol/keyholm_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "accountserver/protocol/account_headers.inc"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"

namespace {

struct NBNone;

struct SFactoryRow {
    int16_t id;
    bool response;
    const std::type_info* type;
    std::function<std::unique_ptr<CNBRequest>()> make;
};

template <class T>
void AddRow(std::vector<SFactoryRow>& rows, int16_t id, bool response) {
    if constexpr (!std::is_same_v<T, NBNone>) {
        rows.push_back({id, response, &typeid(T), [] { return std::make_unique<T>(); }});
    }
}

std::vector<SFactoryRow> FactoryRows() {
    std::vector<SFactoryRow> rows;
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    if (id != kMsgTypeKHChangeActivation) {                     \
        AddRow<request>(rows, id, false);                       \
        AddRow<response>(rows, id, true);                       \
    }
#define NB_KEYHOLM_ONLY(id, request, response) \
    AddRow<request>(rows, id, false);          \
    AddRow<response>(rows, id, true);
#include "accountserver/protocol/account_catalogue.inc"
#undef NB_MESSAGE
    return rows;
}

// The bytes of a message with a session id to find again.
NBBytes RowBytes(CNBRequest& message) {
    message.SetSessionId(4711);
    return WireBytes(message);
}

TEST(KeyholmFactoryTest, EveryRowReadsBackIntoItsClassWithEqualBytes) {
    const std::vector<SFactoryRow> rows = FactoryRows();
    EXPECT_GE(rows.size(), 60u);
    for (const SFactoryRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + (row.response ? " response" : " request"));
        std::unique_ptr<CNBRequest> made = row.make();
        // Each class names its own id (2086's answer is 2085's class).
        EXPECT_EQ(made->GetType(), row.response && row.id == 2086 ? 2085 : row.id);
        EXPECT_EQ(made->HasFlag(kMsgFlagResponse), row.response);
        const NBBytes written = RowBytes(*made);
        CNBReqBuffer received;
        Load(received, written);
        std::unique_ptr<CNBRequest> read = CreateKeyholmMessage(received);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(typeid(*read), *row.type);
        EXPECT_EQ(WireBytes(*read), written);
    }
}

TEST(KeyholmFactoryTest, UnknownIdsGiveAnUndefinedRequestOrAPlainResponse) {
    // 2058 is a row of the issue server's catalogue only: an unknown type here.
    for (int16_t id : {int16_t{2058}, int16_t{2200}}) {
        CNBRequestWithoutMembers<0> sent;
        NBBytes bytes = RowBytes(sent);
        // The type id sits after the marker and the sequence.
        bytes[5] = static_cast<uint8_t>(id & 0xFF);
        bytes[6] = static_cast<uint8_t>(id >> 8);
        CNBReqBuffer received;
        Load(received, bytes);
        std::unique_ptr<CNBRequest> read = CreateKeyholmMessage(received);
        ASSERT_NE(read, nullptr) << id;
        EXPECT_NE(dynamic_cast<CNBRequestUndefined*>(read.get()), nullptr) << id;
        EXPECT_EQ(read->GetSessionId(), 4711) << id;
    }
    CNBResponseWithoutMembers<2200> answer;
    answer.SetStatus(4);
    const NBBytes bytes = RowBytes(answer);
    CNBReqBuffer received;
    Load(received, bytes);
    std::unique_ptr<CNBRequest> read = CreateKeyholmMessage(received);
    auto* plain = dynamic_cast<CNBRequestResponse*>(read.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetStatus(), 4);
}

}  // namespace
