/*
 * Checks the hyperlink messages against exact wire bytes built by hand, so a member moved, added
 * or resized in a Members template fails here. The list test sends a two-link list through both
 * list responses, compares the bytes, then reads them back and takes the list out. The remaining
 * tests pin the requests' defaults and the logon pair.
 */
#include "messages/hyperlinks/hyperlink_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive_dump.h"
#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

// Two links, ids 3 and 8, for issues 53 and 58. Their key tail is a distinctive string, so a
// search of the message bytes can tell whether it was sent.
std::unique_ptr<CDefectHyperlinkList> HyperlinkTestList() {
    auto list = std::make_unique<CDefectHyperlinkList>();
    for (int32_t id : {3, 8}) {
        auto* link = new CDefectHyperlink;
        link->SetRecordID(id);
        link->SetUserId(4);
        link->SetDefectId(50 + id);
        link->SetKeyTail("Zq9-_tailx");
        list->AddItem(link);
    }
    return list;
}

// One hyperlink as clients get it: the key tail empty.
NBWireBuilder& HyperlinkTestClientEntry(NBWireBuilder& b, int32_t id) {
    // For id 3 this gives user 4 and issue 53, as HyperlinkTestList sets them; the zero and the
    // two absent dates are members it leaves unset.
    return b.RecordPart(id, false, false).Long(4).Long(50 + id).Long(0).NoDate().NoDate().Text("");
}

TEST(HyperlinkListResponses, SendEveryKeyTailEmpty) {
    const CNBReqGetDefectHyperlinkList listRequest;
    CNBReqGetDefectHyperlinkListResp list(listRequest);
    CNBReqDeleteDefectHyperlinkResp remaining;
    // Both share the base class's Members. The first takes its type from a request and the second
    // from its default constructor, so both ways of construction are covered.
    CNBHyperlinkListResponse* const responses[] = {&list, &remaining};
    for (CNBHyperlinkListResponse* response : responses) {
        SCOPED_TRACE(response->GetType());
        response->SetList(HyperlinkTestList());
        const NBBytes bytes = WireBytes(*response);
        NBWireBuilder expected = NBResponseWire(response->GetType(), -1);
        // The presence flag, then the count of links, which follow in list order.
        expected.Byte(1).Long(2);
        HyperlinkTestClientEntry(expected, 3);
        HyperlinkTestClientEntry(expected, 8);
        EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));
        EXPECT_FALSE(NBHasBytes(bytes, "Zq9-_tailx"));
        // The sender's copy keeps its tails.
        EXPECT_STREQ(response->GetList()->GetHyperlinkAt(1)->GetKeyTail().GetText(), "Zq9-_tailx");

        std::unique_ptr<CNBRequest> read = NBReadBack(*response);
        auto* typed = dynamic_cast<CNBHyperlinkListResponse*>(read.get());
        ASSERT_NE(typed, nullptr);
        std::unique_ptr<CDefectHyperlinkList> taken = typed->TakeList();
        ASSERT_NE(taken, nullptr);
        // Positions count from 1, so 2 is the last link. TakeList has handed the list over, so it
        // is checked through taken and no longer through the response.
        EXPECT_EQ(taken->GetHyperlinkAt(2)->GetRecordID(), 8);
    }
    // Without the list (275 with return-the-list 0): the flag alone.
    CNBReqDeleteDefectHyperlinkResp none;
    // With no SetList call the held list is empty, so Members writes a presence flag of 0 and
    // neither count nor links.
    EXPECT_EQ(NBHexText(WireBytes(none)),
              NBHexText(NBResponseWire(kMsgTypeDeleteDefectHyperlink, -1).Byte(0).Bytes()));
    // The flag promises a list and the count claims 2147483647 links, but no bytes follow; the
    // reader has to refuse the message.
    NBExpectRefused(NBResponseWire(kMsgTypeGetDefectHyperlinkList, -1).Byte(1).Long(0x7FFFFFFF),
                    "273: a count the message cannot hold");
}

TEST(HyperlinkRequests, GoldenBytesWithTheirDefaults) {
    CNBReqDeleteDefectHyperlink remove;
    remove.m_recordIds.ParseCommaList("3,8");
    struct Case {
        CNBRequest& request;
        NBWireBuilder members;
    };
    CNBReqGetDefectHyperlinkList list;
    CNBReqWebGetEditHyperlinkList page;
    // The cases below hold these requests by reference. For remove, the count 2 precedes the ids 3
    // and 8, and the return flag closes the message as 0.
    Case cases[] = {
        {list, NBWireBuilder().Byte(1)},
        {remove, NBWireBuilder().Long(4).Long(2).Long(3).Long(8).Byte(0)},
        {page, NBWireBuilder().Long(4).Long(1)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.request.GetType());
        NBWireBuilder expected = NBMessageWire(c.request.GetType(), 0, -1);
        expected.Cat(c.members);
        EXPECT_EQ(NBHexText(WireBytes(c.request)), NBHexText(expected.Bytes()));
    }
}

TEST(HyperlinkLogon, CarriesTheLogonMembersThenTheKeyAndMasksThePassword) {
    CNBRequestHyperlinkLogon logon;
    logon.m_nProjectId = 2;
    logon.m_strUserName = "ada";
    logon.m_strPassword = "s3cret";
    logon.m_strHyperlinkKey = "AbCdEf0123456789";
    NBWireBuilder expected = NBMessageWire(kMsgTypeHyperlinkLogon, 0, -1);
    // Project, user name and password come from the test; the empty text, the two zero bytes and
    // the 4 are logon members left at their defaults. The key comes last because Members runs the
    // base class first.
    expected.Long(2).Text("ada").Text("s3cret").Text("").Byte(0).Byte(0).Short(4);
    expected.Text("AbCdEf0123456789");
    EXPECT_EQ(NBHexText(WireBytes(logon)), NBHexText(expected.Bytes()));
    // The password has to be in the wire bytes, as checked above, but must not appear in a dump of
    // the members.
    const std::string dump = NBDumpMembers(logon);
    EXPECT_EQ(dump.find("s3cret"), std::string::npos) << dump;

    auto read = NBReadAs<CNBRequestHyperlinkLogon>(expected.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_strHyperlinkKey.GetText(), "AbCdEf0123456789");

    // Building the answer from the request copies neither key nor user name: both stay empty until
    // the caller sets them, with issue -1 and open mode 1.
    CNBRequestHyperlinkLogonResp answer(logon);
    EXPECT_EQ(NBHexText(WireBytes(answer)), NBHexText(NBResponseWire(kMsgTypeHyperlinkLogon, -1)
                                                          .Text("")
                                                          .Text("")
                                                          .Text("")
                                                          .Long(-1)
                                                          .Long(kHyperlinkOpenEdit)
                                                          .Bytes()));
}

}  // namespace
