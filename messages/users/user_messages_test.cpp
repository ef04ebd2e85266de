/*
 * Pins the byte layout of the user, group, customer and history messages. A test fills a message,
 * turns it into bytes and compares them as hex text with a wire built by hand, then in several
 * cases reads the wire back to check the values and who owns the objects. The helpers at the top
 * supply the records to lend and the byte runs that repeat. The last tests cover requests that
 * fail validation and wires that the reader must refuse.
 */
#include "messages/users/user_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/wire/message_test_support.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/items/tracked_item.h"

namespace {

// Records as a session's edit copy holds them; responses borrow them.
struct NBEditCopies {
    // Lending hands over no ownership, so the copies are declared ahead of the responses that
    // borrow them and outlive them.
    CUser user;
    CUserGroup group;
    CSystem system;

    NBEditCopies() {
        user.SetRecordID(4);
        user.SetFirstName("Ada");
        user.SetLoginName("ada");
        // Set so that a test can search the written bytes for it.
        user.SetPassword("s3cret");
        group.SetRecordID(3);
        group.SetName("Testers");
        system.SetRecordID(9);
    }
};

// Writes the user alone in its client form and cuts off the buffer's header, leaving just the
// bytes that a response embeds. Since the expected bytes come from the same writer as the
// response's, the tests pin where the user stands in the message, not the layout of the user
// itself.
NBBytes ClientUserBytes(const CUser& user) {
    CNBReqBuffer buffer;
    user.WriteMembersForClient(buffer);
    return NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                   buffer.GetData() + buffer.GetLength());
}

// An empty pop-up carrier: no items, no selection.
NBWireBuilder& EmptyUserDropdown(NBWireBuilder& b) {
    // Count 0, then selection -1. An empty list that is present takes these two numbers, while an
    // absent one is a single -1.
    return b.Long(0).Long(-1);
}

// Builds a list of one item with nothing selected. Dropdown(3, "Testers") is written as count 1,
// selection -1, id 3 and the text.
std::unique_ptr<CNBDropdownData> Dropdown(int32_t id, const char* text) {
    auto data = std::make_unique<CNBDropdownData>();
    data->InsertItem(-1, id, text);
    return data;
}

// Members 11 to 20 of a user response as the defaults write them, with the
// one field name a web session gets.
NBWireBuilder& UserTail(NBWireBuilder& b, bool withFieldName = false) {
    // The time-zone choice and the offset in seconds.
    b.Short(0).Long(0);
    if (withFieldName) {
        // Count 1, then the three arguments of Add in their order. The list is a plain member and
        // not a held one, so without entries it is written as count 0 and not as -1.
        b.Long(1).Text("%DFUS_L%").Text("Issue").Long(1);
    } else {
        b.Long(0);
    }
    b.Byte(0);
    b.Long(0);  // display information: id, four empty carriers, valid
    for (int i = 0; i < 4; ++i) {
        EmptyUserDropdown(b);
    }
    b.Byte(1);
    EmptyUserDropdown(b);  // notification-rule choices
    // No logged-on user, no global right, the spell-check flag clear, and right 134 set, as it is
    // by default.
    return b.Long(-1).Byte(0).Byte(0).Byte(1);
}

TEST(LoadEditUserResponse, GoldenBytesForWindowsAndWebSessions) {
    NBEditCopies copies;
    const NBBytes user = ClientUserBytes(copies.user);
    struct Case {
        const char* name;
        std::function<void(CNBUserLoadResponse&, NBHeld<CNBRecordList>*)> fill;
        std::function<void(NBWireBuilder&)> expected;  // after the user
        // Picks the response class in the loop below, and with it whether there is an issue list
        // to fill.
        int16_t type;
    };
    const Case cases[] = {
        {"a Windows client: the user, every pop-up list absent",
         [&](CNBUserLoadResponse& r, NBHeld<CNBRecordList>*) { r.m_user.Lend(&copies.user); },
         [](NBWireBuilder& b) { UserTail(b.Long(-1).Long(-1).Long(-1)); }, kMsgTypeLoadEditUser},
        {"a web session: the three pop-up lists and the field names",
         [&](CNBUserLoadResponse& r, NBHeld<CNBRecordList>*) {
             // Only the user is lent; the lists are handed over. BorrowsObjects is therefore true
             // on account of the user alone.
             r.m_user.Lend(&copies.user);
             r.m_groups.Own(Dropdown(3, "Testers"));
             r.m_phoneTypes.Own(Dropdown(1, "Work"));
             r.m_mailTransports.Own(Dropdown(2, "SMTP"));
             r.m_fieldDisplayNames.Add("%DFUS_L%", "Issue", 1);
         },
         [](NBWireBuilder& b) {
             b.Long(1).Long(-1).Long(3).Text("Testers");
             b.Long(1).Long(-1).Long(1).Text("Work");
             b.Long(1).Long(-1).Long(2).Text("SMTP");
             UserTail(b, true);
         },
         kMsgTypeLoadEditUser},
        {"a customer: the reported issues after the three lists",
         [&](CNBUserLoadResponse& r, NBHeld<CNBRecordList>* reported) {
             r.m_user.Lend(&copies.user);
             // Make puts an empty list into the holder, so the list is present on the wire
             // although it has no issues.
             reported->Make();
         },
         [](NBWireBuilder& b) {
             CNBRecordList empty;
             // The argument is built before UserTail runs, so the three -1 and the list's bytes
             // come ahead of the tail.
             UserTail(b.Long(-1).Long(-1).Long(-1).Append(NBRecordBytes(empty)));
         },
         kMsgTypeLoadEditCustomer},
        {"a customer opened for adding: the issues absent too",
         [&](CNBUserLoadResponse& r, NBHeld<CNBRecordList>*) { r.m_user.Lend(&copies.user); },
         [](NBWireBuilder& b) { UserTail(b.Long(-1).Long(-1).Long(-1).Long(-1)); },
         kMsgTypeLoadEditCustomer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNBUserLoadResponse> response;
        // Stays null for a user response, whose fill functions do not touch it.
        NBHeld<CNBRecordList>* reported = nullptr;
        if (c.type == kMsgTypeLoadEditCustomer) {
            auto customer = std::make_unique<CNBRequestLoadEditCustomerResp>();
            // Taken before the move, which leaves customer null. The response itself stays where
            // it is on the heap, so the pointer remains good.
            reported = &customer->m_reportedIssues;
            response = std::move(customer);
        } else {
            response = std::make_unique<CNBRequestLoadEditUserResp>();
        }
        c.fill(*response, reported);
        EXPECT_TRUE(response->BorrowsObjects());
        response->PrepareBuffer();
        const NBBytes bytes = WireBytes(*response);
        NBWireBuilder expected = NBResponseWire(c.type, -1);
        // Window flags, lock state, lock holder, no-mail reason and two rights, all at their
        // defaults; the 1 then says that a user follows.
        expected.Short(0).Byte(0).Text("").Text("").Byte(0).Byte(0).Byte(1).Append(user);
        c.expected(expected);
        EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));
        // The comparison above cannot show a password in the user's bytes, because both sides come
        // from the same client writer. This search can.
        EXPECT_FALSE(NBHasBytes(bytes, "s3cret"));
    }
}

TEST(LoadEditUserResponse, ServerFilledLendsTheEditCopyAndReadOwnsAll) {
    NBEditCopies copies;
    NBBytes bytes;
    {
        // The inner block ends the response's life: it frees the lists it owns and must leave the
        // lent user alone.
        CNBRequestLoadEditCustomerResp response;
        response.m_user.Lend(&copies.user);
        response.m_groups.Own(Dropdown(3, "Testers"));
        response.m_reportedIssues.Make();
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    // Still alive: ASan would report a use after free here.
    EXPECT_STREQ(copies.user.GetLoginName().GetText(), "ada");

    // Starts at -1, so the 0 expected below can only come from the reader.
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, &answer);
    // The reader chooses the class by the message type; a null result means that type 14 produced
    // something else.
    auto* response = dynamic_cast<CNBRequestLoadEditCustomerResp*>(read.get());
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(response->m_user && response->m_groups && response->m_reportedIssues);
    // Lists that were never filled travel as -1 and come back as empty holders, not as lists
    // without items.
    EXPECT_FALSE(response->m_phoneTypes || response->m_mailTransports);
    // The sender lent its user, but the reader made its own, so nothing is borrowed on this side.
    EXPECT_FALSE(response->BorrowsObjects());
    EXPECT_EQ(response->m_user->GetRecordID(), 4);
    EXPECT_EQ(response->m_nLoggedOnUserId, -1);
    EXPECT_TRUE(response->m_bHasRight134);
}

TEST(LoadEditUserGroupResponse, ListboxDataTravelsOnlyWhereFilled) {
    NBEditCopies copies;
    CNBRequestLoadEditUserGroupResp response;
    response.m_group.Lend(&copies.group);
    // Make creates the list inside the holder, which owns it, and returns it for filling.
    CNBListboxData& rights = response.m_commandRights.Make();
    // Position -1 appends, so the rights are written in the order 1, 2. The third argument is the
    // kind: right 1 is granted, right 2 denied.
    rights.InsertItem(-1, 1, 1, "");
    rights.InsertItem(-1, 2, 0, "");
    response.m_bSpellCheckOff = true;
    response.PrepareBuffer();
    const NBBytes bytes = WireBytes(response);
    NBWireBuilder expected = NBResponseWire(kMsgTypeLoadEditUserGroup, -1);
    // The group is embedded in its ordinary record form; only the user has a separate client form.
    expected.Short(0).Byte(0).Text("").Byte(1).Append(NBRecordBytes(copies.group));
    expected.Long(-1).Long(-1).Long(-1);  // members, others, filters
    // A listbox writes no selection after its count, unlike a dropdown. Each item is its id, its
    // kind as a short, and its text.
    expected.Long(2).Long(1).Short(1).Text("").Long(2).Short(0).Text("");  // rights
    expected.Long(-1).Long(-1).Long(-1);  // field groups, fields, access levels
    // No field names, the events absent, then the spell-check flag set above and right 134 at its
    // default.
    expected.Long(0).Long(-1).Byte(1).Byte(1);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    // Reads the wire built by hand and not the bytes just written, so the reader is checked
    // independently of the writer.
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(expected);
    auto* got = dynamic_cast<CNBRequestLoadEditUserGroupResp*>(read.get());
    ASSERT_NE(got, nullptr);
    ASSERT_TRUE(got->m_group && got->m_commandRights);
    EXPECT_EQ(got->m_commandRights->GetCount(), 2);
    EXPECT_FALSE(got->m_members || got->m_events);
}

TEST(UserMessages, RequestsWriteTheirMembersInOrder) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CNBRequest>()> make;
        // The whole message, from the common request start to the last member.
        NBWireBuilder expected;
    };
    const Case cases[] = {
        {"11 with the display information of window 2",
         [] {
             auto r = std::make_unique<CNBRequestLoadEditUser>();
             r->m_nRecordId = 4;
             r->m_nMode = kLoadEditEdit;
             r->m_bIncludeDisplayInfo = true;
             r->m_nDisplayWindow = 2;
             return r;
         },
         NBMessageWire(kMsgTypeLoadEditUser, 0, -1).Long(4).Byte(1).Byte(1).Long(2).Byte(0)},
        {"12 with its field group",
         [] {
             auto r = std::make_unique<CNBRequestLoadEditUserGroup>();
             r->m_nRecordId = 3;
             r->m_nMode = kLoadEditView;
             r->m_nFieldGroup = 2;
             return r;
         },
         NBMessageWire(kMsgTypeLoadEditUserGroup, 0, -1).Long(3).Byte(2).Short(2)},
        {"13: the unread number before the ids",
         [] {
             auto r = std::make_unique<CNBRequestAddRemoveUsers>();
             // m_nUnused is left alone, yet its 0 still stands between this flag and the ids;
             // dropping it would shift the text.
             r->m_bRemove = true;
             r->m_strUserIds = "3,17";
             return r;
         },
         NBMessageWire(kMsgTypeAddRemoveUsers, 0, -1).Byte(1).Long(0).Text("3,17")},
        {"25: no number",
         [] {
             auto r = std::make_unique<CNBRequestAddRemoveNotifyUser>();
             r->m_strUserIds = "5";
             return r;
         },
         NBMessageWire(kMsgTypeAddRemoveNotifyUser, 0, -1).Byte(0).Text("5")},
        {"24 removing the second reported-by record",
         [] {
             auto r = std::make_unique<CNBRequestAddRemoveReportedBy>();
             // The setters store into the base class's flag and two numbers, so the members go out
             // as 1, 12, 2.
             r->SetRemove(true);
             r->SetDefectId(12);
             r->SetReportedBy(2);
             return r;
         },
         NBMessageWire(kMsgTypeAddRemoveReportedBy, 0, -1).Byte(1).Long(12).Long(2)},
        {"26 by default: by number, record id -1",
         [] { return std::make_unique<CNBReqGetGotoDefectInfo>(); },
         NBMessageWire(kMsgTypeGetGotoDefectInfo, 0, -1).Long(0).Long(-1).Byte(1)},
        {"32 by default: to customers, the ids' array form",
         [] {
             auto r = std::make_unique<CNBRequestToggleUserCustomer>();
             // The array writes 4 first, the number its member is constructed with, then the count
             // 2 and the ids 7 and 8.
             r->m_recordIds.ParseCommaList("7,8");
             return r;
         },
         NBMessageWire(kMsgTypeToggleUserCustomer, 0, -1).Byte(1).Long(4).Long(2).Long(7).Long(8)},
        {"34",
         [] {
             auto r = std::make_unique<CNBRequestLoadEditSystemConfig>();
             r->m_nRecordId = 9;
             r->m_nMode = kLoadEditEdit;
             return r;
         },
         NBMessageWire(kMsgTypeLoadEditSystemConfig, 0, -1).Long(9).Byte(1)},
        {"124",
         [] {
             auto r = std::make_unique<CNBRequestSetDefectHistorySortColumn>();
             r->m_nColumn = 3;
             return r;
         },
         NBMessageWire(kMsgTypeSetDefectHistorySortColumn, 0, -1).Short(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNBRequest> request = c.make();
        const NBBytes bytes = WireBytes(*request);
        EXPECT_EQ(NBHexText(bytes), NBHexText(c.expected.Bytes()));
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(c.expected, &answer);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(answer, 0);
        // Writing the read message again compares all its members at once: one that was lost or
        // read at the wrong width would change the bytes.
        EXPECT_EQ(NBHexText(WireBytes(*read)), NBHexText(bytes));
    }
}

TEST(UserMessages, SmallResponsesFollowTheCommonBody) {
    CNBRequestAddRemoveReportedByResp reportedBy;
    reportedBy.m_nValue = 1;
    EXPECT_EQ(NBHexText(WireBytes(reportedBy)),
              NBHexText(NBResponseWire(kMsgTypeAddRemoveReportedBy, -1).Long(1).Bytes()));
    CNBReqGetGotoDefectInfoResp gotoInfo;
    gotoInfo.m_nRecordId = 77;
    // The bits 1 and 2 combine to the 3 expected below.
    gotoInfo.m_nCommandFlags = kGotoMayView | kGotoMayAdd;
    EXPECT_EQ(NBHexText(WireBytes(gotoInfo)),
              NBHexText(NBResponseWire(kMsgTypeGetGotoDefectInfo, -1).Long(77).Short(3).Bytes()));
}

TEST(DeleteHistoryRequest, TheDateTravelsOnlyUnderItsFlag) {
    CNBRequestDeleteDefectHistoryLog request;
    request.m_nScope = kHistoryScopeClosed;
    // Scope 2, the empty id array as 4 and 0, the date flag 0 and directly after it the signature
    // flag 0. With the limit off, neither the date nor its text takes up a byte.
    EXPECT_EQ(NBHexText(WireBytes(request)),
              NBHexText(NBMessageWire(kMsgTypeDeleteDefectHistoryLog, 0, -1)
                            .Short(2)
                            .Long(4)
                            .Long(0)
                            .Byte(0)
                            .Byte(0)
                            .Bytes()));

    // The same request is now filled in completely, so the date, its text and the signature all
    // appear.
    request.m_nScope = kHistoryScopeListed;
    request.m_defectIds.ParseCommaList("5");
    request.m_bLimitByDate = true;
    request.m_date.SetDate(2026, 3, 1);
    request.m_strDate = "3/1/2026";
    CElectronicSignature signature;
    // Lent from the stack, so the request must not free it.
    request.m_signature.Lend(&signature);
    const NBBytes bytes = WireBytes(request);
    // With the flag at 1, the date and the typed text stand between it and the signature's own
    // flag.
    EXPECT_EQ(NBHexText(bytes), NBHexText(NBMessageWire(kMsgTypeDeleteDefectHistoryLog, 0, -1)
                                              .Short(1)
                                              .Long(4)
                                              .Long(1)
                                              .Long(5)
                                              .Byte(1)
                                              .Date(true, request.m_date.GetValue())
                                              .Text("3/1/2026")
                                              .Byte(1)
                                              .Append(NBRecordBytes(signature))
                                              .Bytes()));
    int32_t answer = -1;
    NBWireBuilder wire;
    // These bytes were just compared with the hand-built wire, so they can serve as the input.
    wire.Append(bytes);
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
    auto* got = dynamic_cast<CNBRequestDeleteDefectHistoryLog*>(read.get());
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(got->m_date.IsSameDay(request.m_date));
    // Lent on the sending side, but the request that was read made its own signature and has to
    // free it.
    EXPECT_TRUE(got->m_signature.IsOwned());
    EXPECT_TRUE(got->IsValid());
}

TEST(DeleteHistoryRequest, IsValidRefusesWhatCannotBeDone) {
    struct Case {
        const char* name;
        int16_t scope;
        const char* ids;
        bool limitByDate;
        // Kept apart from limitByDate so that a case can ask for a limit without giving a date.
        bool dateSet;
        bool valid;
    };
    // Each refused case breaks a single rule: the first has an id but no scope, the second needs
    // no ids but lacks its date, the third has a scope and no limit but no ids.
    const Case cases[] = {
        {"no scope", 0, "5", false, false, false},
        {"a date limit without a date", kHistoryScopeAll, "", true, false, false},
        {"the listed issues without any", kHistoryScopeListed, "", false, false, false},
        {"the listed issues", kHistoryScopeListed, "5,6", false, false, true},
        {"all closed issues up to a day", kHistoryScopeClosed, "", true, true, true},
        {"all issues", kHistoryScopeAll, "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBRequestDeleteDefectHistoryLog request;
        request.m_nScope = c.scope;
        // An empty text leaves the list without ids, which the third case relies on.
        request.m_defectIds.ParseCommaList(c.ids);
        request.m_bLimitByDate = c.limitByDate;
        if (c.dateSet) {
            request.m_date.SetDate(2026, 3, 1);
        }
        EXPECT_EQ(request.Validate(), c.valid);
    }
}

TEST(UserMessages, RefuseWhatCannotBeRead) {
    NBEditCopies copies;
    const NBBytes user = ClientUserBytes(copies.user);
    NBWireBuilder badUserFlag = NBResponseWire(kMsgTypeLoadEditUser, -1);
    // The flag ahead of the user is 0 or 1, so 2 must stop the read even though a well-formed user
    // follows.
    badUserFlag.Short(0).Byte(0).Text("").Text("").Byte(0).Byte(0).Byte(2).Append(user);
    NBExpectRefused(badUserFlag, "a user flag of 2");

    NBWireBuilder hostileListbox = NBResponseWire(kMsgTypeLoadEditUserGroup, -1);
    // The group is absent, then the member list claims 2147483647 items while the bytes hold just
    // one.
    hostileListbox.Short(0).Byte(0).Text("").Byte(0).Long(0x7FFFFFFF).Long(1).Short(1).Text("");
    NBExpectRefused(hostileListbox, "a listbox count the message cannot hold");

    NBWireBuilder badSignatureFlag = NBMessageWire(kMsgTypeDeleteDefectHistoryLog, 0, -1);
    // Scope 3, no ids and no date limit are all acceptable, so the read gets as far as the
    // signature flag.
    badSignatureFlag.Short(3).Long(4).Long(0).Byte(0).Byte(7);
    NBExpectRefused(badSignatureFlag, "a signature flag of 7");

    NBWireBuilder hostileIds = NBMessageWire(kMsgTypeToggleUserCustomer, 0, -1);
    // The same excessive count in an id array, with the single id 7 behind it.
    hostileIds.Byte(1).Long(4).Long(0x7FFFFFFF).Long(7);
    NBExpectRefused(hostileIds, "an id count the message cannot hold");
}

}  // namespace
