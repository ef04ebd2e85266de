/*
 * Compares written item messages and the allowed-report-types response with hand-built byte
 * images, then reads bytes back through the server's factory to see what is accepted and who owns
 * the result. The records come from a fixture that lends them to the messages, so the fixture has
 * to outlive each message pointing into it. Before writing, a message that holds lent records must
 * say so through BorrowsObjects; after reading, the objects it holds must be its own. Refused
 * input still yields a message of the type named in the head, and only the answer tells the
 * refusal.
 */
#include "messages/items/item_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "model/filters/defect_filter.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

namespace {

// Records as a project cache holds them; responses borrow them.
struct NBCachedItems {
    CUser user;
    CUserGroup group;
    CDefectFilter filter;
    // The kind chosen here is the 3 written before the report in the golden bytes, and it is why
    // the saved report is read back as a CListReport.
    std::unique_ptr<CReport> report = CReportList::CreateReport(kReportKindList);

    NBCachedItems() {
        user.SetRecordID(1);
        user.SetFirstName("Ada");
        user.SetLoginName("ada");
        // A text that is easy to find again: the golden test searches the written bytes for it, so
        // a client form that carried the password would fail there.
        user.SetPassword("s3cret");
        user.SetGroupId(3);
        group.SetRecordID(3);
        group.SetName("Testers");
        filter.SetRecordID(5);
        filter.SetName("My Open");
        report->SetRecordID(8);
        report->SetName("Weekly");
    }
};

// Builds what the expected item responses share: the message head, the response part (byte 0, long
// -1, empty text) and the record kind. The caller goes on with the item's presence byte.
NBWireBuilder ItemResponseHead(int32_t kind) {
    NBWireBuilder b = NBMessageHead(kMsgTypeGetItemToZaziz, 1, 0, -1);
    b.Byte(0).Long(-1).Text("").Long(kind);
    return b;
}

TEST(GetItemResponse, GoldenBytesPerFamily) {
    NBCachedItems cache;
    NBBytes clientUser;
    {
        // Gets the user's client form by writing it to a scratch buffer and cutting off the
        // buffer's header, since inside a message only the members appear. GetLength serves as an
        // offset from the start of the data, header included.
        CNBReqBuffer buffer;
        cache.user.WriteMembersForClient(buffer);
        clientUser.assign(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                          buffer.GetData() + buffer.GetLength());
    }
    struct Case {
        const char* name;
        std::function<void(CNBRequestGetItemToZazizResp&)> fill;
        NBWireBuilder expected;
    };
    const Case cases[] = {
        {"a user with its group, in the client form",
         [&](CNBRequestGetItemToZazizResp& r) {
             r.m_nRecordKind = kItemKindUser;
             r.m_item.Lend(&cache.user);
             r.m_bNotLoggedOn = true;
             r.m_userGroup.Lend(&cache.group);
         },
         ItemResponseHead(NBKindCode("user"))
             .Byte(1)
             .Append(clientUser)
             .Byte(0)   // no other session's lock
             .Long(-1)  // no record list
             .Byte(1)   // not logged on
             .Byte(1)
             .Append(NBRecordBytes(cache.group))
             .Byte(0)
             .Byte(0)},
        {"a filter: the group flag is 0 whatever is held",
         [&](CNBRequestGetItemToZazizResp& r) {
             r.m_nRecordKind = kItemKindDefectFilter;
             r.m_item.Lend(&cache.filter);
             // Lent although a filter travels without a group: the writer has to go by the record
             // kind and not by the pointer. The reader mirrors this and refuses a filter followed
             // by group flag 1.
             r.m_userGroup.Lend(&cache.group);
         },
         ItemResponseHead(NBKindCode("dflt"))
             .Byte(1)
             .Append(NBRecordBytes(cache.filter))
             .Byte(0)
             .Long(-1)
             .Byte(0)
             .Byte(0)
             .Byte(0)
             .Byte(0)},
        {"a report after its int16 report kind",
         [&](CNBRequestGetItemToZazizResp& r) {
             r.m_nRecordKind = kItemKindReport;
             r.m_item.Lend(cache.report.get());
             // Held by session 17; an unset time keeps the bytes fixed.
             r.m_recordLock.Make(8, kItemKindReport, 2, 17).GetLockTime() = CHVDateTime();
         },
         ItemResponseHead(NBKindCode("rprt"))
             .Byte(1)
             .Short(3)
             .Append(NBRecordBytes(*cache.report))
             .Byte(1)
             .Long(8)
             .Long(NBKindCode("rprt"))
             .Long(2)
             .Long(17)
             .NoDate()
             .Long(-1)
             .Byte(0)
             .Byte(0)
             .Byte(0)
             .Byte(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRequestGetItemToZazizResp response;
        c.fill(response);
        // One lent object is enough to count as borrowing: the report case also holds a lock the
        // response made itself, yet its lent report decides the result.
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        NBBytes bytes = WireBytes(response);
        EXPECT_EQ(NBHexText(bytes), NBHexText(c.expected.Bytes()));
        EXPECT_FALSE(NBHasBytes(bytes, "s3cret"));
    }
}

// The lent records must survive the response that pointed at them, while the message read from its
// bytes must hold objects of its own. A record of kind customer is expected to come back as a
// CUser, like one of kind user.
TEST(GetItemResponse, ServerFilledLendsTheItemAndGroupAndReadOwnsAll) {
    NBCachedItems cache;
    NBBytes bytes;
    {
        CNBRequestGetItemToZazizResp response;
        response.m_nRecordKind = kItemKindCustomer;
        response.m_item.Lend(&cache.user);
        response.m_userGroup.Lend(&cache.group);
        // An empty record list is still a present one and has to come back non-null; an absent
        // list is written as the long -1 seen in the golden bytes.
        response.m_pRecordList = std::make_unique<CNBRecordList>();
        response.m_linkedItems.Make();
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    // Still alive: ASan would report a use after free here.
    EXPECT_STREQ(cache.group.GetName().GetText(), "Testers");

    // Starts at -1 so that an answer left untouched cannot pass for the 0 of a successful read.
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, &answer);
    auto* response = dynamic_cast<CNBRequestGetItemToZazizResp*>(read.get());
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(response->m_item && response->m_userGroup && response->m_linkedItems);
    EXPECT_TRUE(response->m_item.IsOwned() && response->m_userGroup.IsOwned());
    EXPECT_NE(dynamic_cast<const CUser*>(response->m_item.Get()), nullptr);
    EXPECT_NE(response->m_pRecordList, nullptr);
    EXPECT_FALSE(response->BorrowsObjects());
}

// Both messages are written unfilled, so their content does not explain a block this large. The
// check concerns the size of the block, not the length of the message.
TEST(ItemMessages, WritersMakeTheBlockAtLeast2048Bytes) {
    CNBRequestGetItemToZazizResp response;
    EXPECT_GE(Written(response)->GetSize(), 2048);
    CNBRequestSaveItemToZaziz save;
    EXPECT_GE(Written(save)->GetSize(), 2048);
}

// A request has 0 in the head where a response has 1, and it lacks the byte, long and text of the
// response part. The check byte follows the presence flag directly when there is no item.
TEST(SaveItemRequest, WithoutAnItemWritesFlagThenCheckByteAndName) {
    CNBRequestSaveItemToZaziz save;
    save.m_nRecordKind = kItemKindUser;
    save.m_bCheckOtherSessions = true;
    save.m_strFormerLoginName = "ada";
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(NBMessageHead(kMsgTypeSaveItemToZaziz, 0, 0, -1)
                                                        .Long(NBKindCode("user"))
                                                        .Byte(0)
                                                        .Byte(1)
                                                        .Text("ada")
                                                        .Bytes()));
}

// The report kind stands between the presence flag and the record because the reader must know
// which report class to create before it can read the members.
TEST(SaveItemRequest, AReportTravelsAfterItsKindAndIsOwnedWhenRead) {
    NBCachedItems cache;
    CNBRequestSaveItemToZaziz save;
    save.m_nRecordKind = kItemKindReport;
    save.m_item.Lend(cache.report.get());
    const NBBytes bytes = WireBytes(save);
    EXPECT_EQ(NBHexText(bytes), NBHexText(NBMessageHead(kMsgTypeSaveItemToZaziz, 0, 0, -1)
                                              .Long(NBKindCode("rprt"))
                                              .Byte(1)
                                              .Short(kReportKindList)
                                              .Append(NBRecordBytes(*cache.report))
                                              .Byte(0)
                                              .Text("")
                                              .Bytes()));
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, &answer);
    auto* got = dynamic_cast<CNBRequestSaveItemToZaziz*>(read.get());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(got->m_item.IsOwned());
    EXPECT_NE(dynamic_cast<const CListReport*>(got->m_item.Get()), nullptr);
}

TEST(ItemMessages, RefuseWhatCannotBeRead) {
    NBCachedItems cache;
    // Well-formed records that follow several of the bad bytes below, so that in those cases the
    // refusal does not merely come from running out of input.
    const NBBytes group = NBRecordBytes(cache.group);
    const NBBytes filter = NBRecordBytes(cache.filter);
    struct Case {
        const char* name;
        bool response;
        NBWireBuilder bytes;
        int32_t answer;
    };
    // The kind matters only once an item follows: 'zzzz' with presence flag 1 is refused, while
    // the same kind with flag 0 reads with answer 0.
    const Case cases[] = {
        {"unknown kind after a set flag", true,
         ItemResponseHead(NBKindCode("zzzz")).Byte(1).Append(filter), kMessageReadRefused},
        {"report kind 7", true,
         ItemResponseHead(NBKindCode("rprt")).Byte(1).Short(7).Append(filter), kMessageReadRefused},
        {"item presence byte 2", true, ItemResponseHead(NBKindCode("dflt")).Byte(2).Append(filter),
         kMessageReadRefused},
        {"lock presence byte 2", true, ItemResponseHead(NBKindCode("dflt")).Byte(0).Byte(2),
         kMessageReadRefused},
        {"a group after a filter", true,
         ItemResponseHead(NBKindCode("dflt"))
             .Byte(0)
             .Byte(0)
             .Long(-1)
             .Byte(0)
             .Byte(1)
             .Append(group)
             .Byte(0)
             .Byte(0),
         kMessageReadRefused},
        {"unknown kind without an item reads", true,
         ItemResponseHead(NBKindCode("zzzz"))
             .Byte(0)
             .Byte(0)
             .Long(-1)
             .Byte(0)
             .Byte(0)
             .Byte(0)
             .Byte(0),
         0},
        {"save with an unknown kind after a set flag", false,
         NBMessageHead(kMsgTypeSaveItemToZaziz, 0, 0, -1).Long(0).Byte(1).Append(filter),
         kMessageReadRefused},
    };
    for (const Case& c : cases) {
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(c.bytes.Bytes(), &answer);
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(read->GetType(), c.response ? kMsgTypeGetItemToZaziz : kMsgTypeSaveItemToZaziz)
            << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
        // For a save request the cast gives null and the check is skipped. For responses it also
        // covers the filter followed by group bytes: a refused group must not stay behind in the
        // message.
        if (auto* response = dynamic_cast<CNBRequestGetItemToZazizResp*>(read.get())) {
            EXPECT_FALSE(response->m_userGroup) << c.name;
        }
    }
}

// Reads the bytes into the same response that wrote them and still holds its lists. If reading
// appended, the second write would carry two report kinds and two display names and differ from
// the first.
TEST(AllowedReportTypesResponse, ReadReplacesTheCarriers) {
    CNBRequestGetAllowedReportTypesResp response;
    response.m_nFeatureFlags = 0x11;
    response.m_reportKinds.InsertItem(-1, kReportKindDistrib, "Distribution");
    response.m_fieldDisplayNames.Add("%DFUS_L%", "Bug", 1);
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(NBMessageHead(kMsgTypeGetAllowedReportTypes, 1, 0, -1)
                                              .Byte(0)
                                              .Long(-1)
                                              .Text("")
                                              .Short(0x11)
                                              .Long(1)
                                              .Long(-1)
                                              .Long(2)
                                              .Text("Distribution")
                                              .Long(1)
                                              .Text("%DFUS_L%")
                                              .Text("Bug")
                                              .Long(1)
                                              .Bytes()));
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    EXPECT_EQ(response.ReadFromBuffer(buffer), 0);
    EXPECT_EQ(WireBytes(response), bytes);
}

}  // namespace
