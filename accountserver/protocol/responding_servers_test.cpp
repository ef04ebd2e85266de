// The responding-server list's wire form against bytes built by hand.

#include <gtest/gtest.h>

#include <vector>

#include "accountserver/protocol/responding_servers.h"
#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"

namespace {

// Serialises through the static overload so that a null list can be passed too, and cuts the
// buffer's header off so that the result compares directly with a body made by the builder.
NBBytes ListBytes(const CKHRespondingServerList* list) {
    CNBReqBuffer buffer;
    CKHRespondingServerList::WriteToReqBuffer(list, buffer);
    return NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                   buffer.GetData() + buffer.GetLength());
}

// The body goes in behind the fresh buffer's header; the rewind puts the read position on the
// count.
bool ReadServers(const NBBytes& body, CKHRespondingServerList& list) {
    CNBReqBuffer buffer;
    buffer.AppendBytes(body.data(), static_cast<int32_t>(body.size()));
    buffer.RewindToBody();
    return list.ReadFromReqBuffer(buffer);
}

TEST(RespondingServers, AddressThenInt16Port) {
    CKHRespondingServerList list;
    list.Append(std::make_unique<CKHRespondingServer>("192.168.1.20", 5100));
    list.Append(std::make_unique<CKHRespondingServer>("10.0.0.7", 99));
    const NBBytes expected =
        NBWireBuilder().Long(2).Text("192.168.1.20").Short(5100).Text("10.0.0.7").Short(99).Bytes();
    EXPECT_EQ(ListBytes(&list), expected);

    CKHRespondingServerList read;
    ASSERT_TRUE(ReadServers(expected, read));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetAt(2)->m_strAddress, "10.0.0.7");
    EXPECT_EQ(read.GetAt(2)->m_nPort, 99);
    EXPECT_TRUE(read.IsIPAddressInList("192.168.1.20"));
    EXPECT_FALSE(read.IsIPAddressInList("192.168.1.2"));
}

TEST(RespondingServers, AbsentAndDamagedListsReadBackEmpty) {
    EXPECT_EQ(ListBytes(nullptr), NBWireBuilder().Long(-1).Bytes());
    struct Case {
        const char* what;
        NBBytes body;
    };
    // The cut address gets past the count check, since two servers need at least 12 bytes and the
    // body has more. The second server then announces 40 characters that are not there, after the
    // first was already appended.
    const std::vector<Case> cases = {
        {"absent", NBWireBuilder().Long(-1).Bytes()},
        {"negative count", NBWireBuilder().Long(-2).Bytes()},
        {"hostile count", NBWireBuilder().Long(0x7FFFFFFF).Text("1.2.3.4").Short(1).Bytes()},
        {"cut address", NBWireBuilder().Long(2).Text("1.2.3.4").Short(1).Long(40).Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKHRespondingServerList list;
        // The stale entry shows that a failed read also removes what the list held before.
        list.Append(std::make_unique<CKHRespondingServer>("stale", 1));
        EXPECT_FALSE(ReadServers(c.body, list));
        EXPECT_EQ(list.GetCount(), 0);
    }
}

}  // namespace
