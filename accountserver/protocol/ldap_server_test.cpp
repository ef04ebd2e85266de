// The LDAP server record and its list against bytes built by hand.

#include "accountserver/protocol/ldap_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/archive.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace ldap_server_test {

// Every member set apart from its default, the secure flag among them.
NBWireBuilder ServerBytes(int32_t id, int32_t order, const char* name) {
    // The calls follow the order of CHVLDAPServer::Members, because the tests compare whole byte
    // sequences. Ports 636 and 1636 and the anonymous flag 0 differ from the defaults 389 and
    // true, so a member that is skipped in reading shows up.
    NBWireBuilder b;
    b.RecordPart(id, true, false).Long(order).Byte(1);
    b.Text(name).Text("dc=example,dc=org").Text("ldap1.example.org").Short(636);
    b.Text("ldap2.example.org").Short(1636);
    b.Byte(1).Byte(0);  // secure, anonymous
    b.Text("binder").Text("cn=binder,dc=example,dc=org").Text("s3cret");
    b.Byte(1).Text("uid").Text("mail");
    return b;
}

// A list of servers 5 (order 1) and 6 (order 0).
NBWireBuilder TwoServersBytes() {
    // The order values run against the positions, so a list that sorted itself while reading would
    // give 6, 5 instead of 5, 6.
    return NBWireBuilder().Long(2).Cat(ServerBytes(5, 1, "B")).Cat(ServerBytes(6, 0, "C"));
}

std::unique_ptr<CHVLDAPServer> MakeServer(int32_t id, int32_t order, const char* name) {
    // The caller owns the result and passes it on with release() when a list is to take it.
    auto server = std::make_unique<CHVLDAPServer>();
    server->SetRecordID(id);
    server->SetOrder(order);
    server->SetName(name);
    return server;
}

// Record ids by position, so that one comparison checks which servers are in the list and in what
// order.
std::vector<int32_t> Ids(const CHVLDAPServerList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetServerAt(i)->GetKey());
    }
    return ids;
}

TEST(CHVLDAPServerTest, ReadsAndWritesItsWireForm) {
    CNBReqBuffer buffer;
    ServerBytes(7, 3, "Main").LoadInto(buffer);
    CHVLDAPServer server;
    ASSERT_TRUE(server.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(server.GetKey(), 7);
    EXPECT_EQ(server.GetOrder(), 3);
    EXPECT_TRUE(server.IsDisabled());
    EXPECT_EQ(server.GetName(), "Main");
    EXPECT_EQ(server.GetBase(), "dc=example,dc=org");
    EXPECT_EQ(server.GetHost(), "ldap1.example.org");
    EXPECT_EQ(server.GetPort(), 636);
    EXPECT_EQ(server.GetBackupHost(), "ldap2.example.org");
    EXPECT_EQ(server.GetBackupPort(), 1636);
    EXPECT_TRUE(server.IsSecure());
    EXPECT_FALSE(server.IsAnonymousLogin());
    EXPECT_EQ(server.GetUserName(), "binder");
    EXPECT_EQ(server.GetUserDN(), "cn=binder,dc=example,dc=org");
    EXPECT_EQ(server.GetPassword(), "s3cret");
    EXPECT_TRUE(server.IsActiveDirectory());
    EXPECT_EQ(server.GetUserNameAttribute(), "uid");
    EXPECT_EQ(server.GetEmailAttribute(), "mail");

    // Comparing bytes also covers the two record flags, which the getters above do not check.
    CNBReqBuffer again;
    ASSERT_TRUE(server.WriteMembersToReqBuffer(again));
    EXPECT_EQ(NBBodyBytes(again), ServerBytes(7, 3, "Main").Bytes());

    // The clone is held by its base type, so writing it must reach the members of CHVLDAPServer
    // and not just the record part.
    std::unique_ptr<CItemToZaziz> clone = server.Clone();
    ASSERT_NE(clone, nullptr);
    CNBReqBuffer cloned;
    clone->WriteMembersToReqBuffer(cloned);
    EXPECT_EQ(NBBodyBytes(cloned), ServerBytes(7, 3, "Main").Bytes());
}

// Each field apart from the record part tells two servers apart, texts by
// letter case too; the record id and the record flags do not.
TEST(CHVLDAPServerTest, IsSameAsComparesEveryFieldButTheRecordPart) {
    CNBReqBuffer buffer;
    ServerBytes(7, 3, "Main").LoadInto(buffer);
    CHVLDAPServer server;
    ASSERT_TRUE(server.ReadMembersFromReqBuffer(buffer));

    std::unique_ptr<CHVLDAPServer> copy = server.CreateCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(server.IsSameAs(*copy));
    // The record id is part of the wire form and so of the copy, but changing it to 99 must not
    // make the servers differ.
    copy->SetRecordID(99);
    EXPECT_TRUE(server.IsSameAs(*copy));
    EXPECT_TRUE(copy->IsSameAs(server));

    struct Case {
        const char* what;
        void (*change)(CHVLDAPServer&);
    } const cases[] = {
        {"order", [](CHVLDAPServer& s) { s.SetOrder(4); }},
        {"disabled", [](CHVLDAPServer& s) { s.SetDisabled(false); }},
        {"name case", [](CHVLDAPServer& s) { s.SetName("main"); }},
        {"base", [](CHVLDAPServer& s) { s.SetBase("dc=example,dc=com"); }},
        {"host case", [](CHVLDAPServer& s) { s.SetHost("LDAP1.example.org"); }},
        {"port", [](CHVLDAPServer& s) { s.SetPort(637); }},
        {"backup host", [](CHVLDAPServer& s) { s.SetBackupHost(""); }},
        {"backup port", [](CHVLDAPServer& s) { s.SetBackupPort(-25536); }},
        {"secure", [](CHVLDAPServer& s) { s.SetSecure(false); }},
        {"anonymous", [](CHVLDAPServer& s) { s.SetAnonymousLogin(true); }},
        {"user name", [](CHVLDAPServer& s) { s.SetUserName("Binder"); }},
        {"user DN", [](CHVLDAPServer& s) { s.SetUserDN("cn=binder"); }},
        {"password case", [](CHVLDAPServer& s) { s.SetPassword("S3cret"); }},
        {"active directory", [](CHVLDAPServer& s) { s.SetActiveDirectory(false); }},
        {"user-name attribute", [](CHVLDAPServer& s) { s.SetUserNameAttribute("uid "); }},
        {"e-mail attribute", [](CHVLDAPServer& s) { s.SetEmailAttribute("Mail"); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the difference to one field, and the comparison has to
        // notice it from either side.
        std::unique_ptr<CHVLDAPServer> changed = server.CreateCopy();
        c.change(*changed);
        EXPECT_FALSE(server.IsSameAs(*changed)) << c.what;
        EXPECT_FALSE(changed->IsSameAs(server)) << c.what;
    }
}

TEST(CHVLDAPServerTest, NewServerHasItsDefaults) {
    CHVLDAPServer server;
    EXPECT_EQ(server.GetPort(), 389);
    EXPECT_EQ(server.GetBackupPort(), 389);
    EXPECT_TRUE(server.IsAnonymousLogin());
    EXPECT_FALSE(server.IsSecure());
    // The signature pins the wire layout: "int32 byte byte" is the record part, the next int32 and
    // byte are order and disabled, and so on through Members. Moving or retyping a member
    // generally changes this text.
    EXPECT_EQ(NBMemberSignature(server),
              "int32 byte byte int32 byte text text text int16 text int16 byte byte text text "
              "text byte text text");
}

TEST(CHVLDAPServerTest, ShortRecordIsRefused) {
    std::vector<uint8_t> bytes = ServerBytes(1, 0, "A").Bytes();
    // The last text is "mail", so dropping three bytes cuts into it while the members before it
    // are still complete.
    bytes.resize(bytes.size() - 3);
    CNBReqBuffer buffer;
    NBWireBuilder().Append(bytes).LoadInto(buffer);
    CHVLDAPServer server;
    EXPECT_FALSE(server.ReadMembersFromReqBuffer(buffer));
}

TEST(CHVLDAPServerListTest, ReadAppendsAndRefusesBadCounts) {
    CHVLDAPServerList list;
    // A server already in the list shows that reading appends: 1 stays in front of 5 and 6.
    list.AddItem(MakeServer(1, 0, "Old").release());

    CNBReqBuffer buffer;
    TwoServersBytes().LoadInto(buffer);
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 5, 6}));

    list.RemoveServerAt(1, true);
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), TwoServersBytes().Bytes());

    struct Case {
        const char* what;
        NBWireBuilder bytes;
    };
    // In the last case the first server is complete and the second announces a name of 40 bytes
    // that do not follow. Server 8 must not be left in the list either; the target has to hold
    // just server 1 as before.
    std::vector<Case> refused = {
        {"missing list", NBWireBuilder().Long(-1)},
        {"negative count", NBWireBuilder().Long(-2)},
        {"count the message cannot hold",
         NBWireBuilder().Long(1000000).Cat(ServerBytes(8, 0, "X"))},
        {"second server cut short in its name", NBWireBuilder()
                                                    .Long(2)
                                                    .Cat(ServerBytes(8, 0, "X"))
                                                    .RecordPart(9)
                                                    .Long(0)
                                                    .Byte(0)
                                                    .Long(40)},
    };
    for (const Case& c : refused) {
        CHVLDAPServerList target;
        target.AddItem(MakeServer(1, 0, "Kept").release());
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        EXPECT_FALSE(target.ReadFromReqBuffer(in)) << c.what;
        EXPECT_EQ(Ids(target), (std::vector<int32_t>{1})) << c.what;
    }

    CNBReqBuffer missing;
    // This overload takes the list as a pointer and writes -1 for a null one, the same count that
    // the first refused case reads.
    CHVLDAPServerList::WriteToReqBuffer(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
}

TEST(CHVLDAPServerListTest, FindsRemovesAndSwapsByOneBasedIndex) {
    CHVLDAPServerList list;
    list.AddItem(MakeServer(10, 0, "A").release());
    list.AddItem(MakeServer(20, 0, "B").release());
    list.AddItem(MakeServer(30, 0, "C").release());

    // 99 is neither expected result, so the checks show that a hit writes the position and a miss
    // writes 0.
    ArrayIndexT index = 99;
    ASSERT_NE(list.FindServerByRecordID(20, &index), nullptr);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(list.FindServerByRecordID(40, &index), nullptr);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(list.FindServerByRecordID(30)->GetName(), "C");

    EXPECT_FALSE(list.SwapServers(0, 1));
    EXPECT_FALSE(list.SwapServers(1, 4));
    EXPECT_TRUE(list.SwapServers(1, 3));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{30, 20, 10}));

    EXPECT_TRUE(list.RemoveServerAt(7, true));
    EXPECT_EQ(list.GetCount(), 3u);
    // The pointer is taken before the removal, as the server can no longer be found through the
    // list afterwards. Position 2 still holds server 20 after the swap of 1 and 3; removing it
    // without deletion leaves kept as the one owner.
    std::unique_ptr<CHVLDAPServer> kept(list.GetServerAt(2));
    EXPECT_TRUE(list.RemoveServerAt(2, false));  // handed to `kept`
    // This deletes server 30, which the swap brought to the front.
    EXPECT_TRUE(list.RemoveServerAt(1, true));
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{10}));
    EXPECT_EQ(kept->GetKey(), 20);
}

TEST(CHVLDAPServerListTest, SortByOrderKeepsEqualOrdersInPlace) {
    CHVLDAPServerList list;
    // Pairs of record id and order. Sorted, order 0 gives 2 and 5, order 1 gives 4, and order 2
    // gives 1, 3 and 6, each group in the sequence in which it was added.
    const int32_t orders[][2] = {{1, 2}, {2, 0}, {3, 2}, {4, 1}, {5, 0}, {6, 2}};
    for (const auto& entry : orders) {
        list.AddItem(MakeServer(entry[0], entry[1], "S").release());
    }
    list.SortByOrder();
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 5, 4, 1, 3, 6}));
}

TEST(CHVLDAPServerListTest, ComparesByNameOrderAndRecordId) {
    CHVLDAPServerList list;
    std::unique_ptr<CHVLDAPServer> a = MakeServer(2, 9, "alpha");
    std::unique_ptr<CHVLDAPServer> b = MakeServer(1, 3, "beta");
    struct Case {
        int32_t field;
        int32_t expected;
    };
    // alpha sorts before beta, but its order 9 and id 2 are larger than 3 and 1, so the name gives
    // -1 and the other two give 1. Fields 3 and 0 are unknown and give 0, also with the sides
    // exchanged.
    for (Case c : {Case{1, -1}, Case{2, 1}, Case{23456, 1}, Case{3, 0}, Case{0, 0}}) {
        EXPECT_EQ(list.CompareItemsByField(c.field, a.get(), b.get()), c.expected) << c.field;
        EXPECT_EQ(list.CompareItemsByField(c.field, b.get(), a.get()), -c.expected) << c.field;
    }
    EXPECT_EQ(list.CompareItemsByField(1, a.get(), nullptr), 0);
}

TEST(CHVLDAPServerListTest, AssignFromCopiesAndSelfAssignKeepsTheServers) {
    CHVLDAPServerList source;
    CNBReqBuffer buffer;
    TwoServersBytes().LoadInto(buffer);
    ASSERT_TRUE(source.ReadFromReqBuffer(buffer));

    CHVLDAPServerList target;
    target.AddItem(MakeServer(1, 0, "Gone").release());
    target.AssignFrom(source);
    EXPECT_EQ(Ids(target), (std::vector<int32_t>{5, 6}));
    // Different pointers show that the servers were copied, not shared; otherwise both lists would
    // own the same objects.
    EXPECT_NE(target.GetServerAt(1), source.GetServerAt(1));
    EXPECT_TRUE(target.GetServerAt(1)->IsSecure());

    // Emptying the target before reading the source would lose both servers here.
    target.AssignFrom(target);
    EXPECT_EQ(Ids(target), (std::vector<int32_t>{5, 6}));

    target.EmptyListAndDeleteContents();
    EXPECT_EQ(target.GetCount(), 0u);
}

}  // namespace ldap_server_test
