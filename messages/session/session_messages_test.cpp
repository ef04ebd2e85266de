#include "messages/session/session_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/items/tracked_item.h"

namespace {

std::unique_ptr<CNBDropdownData> Sessions(
    std::initializer_list<std::pair<int32_t, const char*>> items) {
    auto data = std::make_unique<CNBDropdownData>();
    for (const auto& [id, text] : items) {
        data->InsertItem(-1, id, text);
    }
    return data;
}

// A group's data as a project cache keeps it.
struct CachedGroup {
    std::unique_ptr<CAdvDynamicArray> commands = NBIdArray({12, 40});
    std::unique_ptr<CAdvDynamicArray> events = NBIdArray({3});
    CFieldSecurityList security;
    CachedGroup() { security.SetAccessLevel(24, kFieldSecurityEdit, kFieldAccessHidden); }
};

TEST(SessionSecurityResponse, GoldenBytesLentAndOwnedMembers) {
    CachedGroup group;
    CNBRequestGetSessionSecurityListResp response;
    response.SetSessionId(5);
    response.GetDeniedCommands().Lend(group.commands.get());
    response.GetGlobalUserRights().Own(NBIdArray({2}));
    response.GetFieldSecurity().Lend(&group.security);
    EXPECT_TRUE(response.BorrowsObjects());
    response.PrepareBuffer();
    NBWireBuilder wire = NBResponseWire(kMsgTypeGetSessionSecurityList, 5);
    wire.Byte(1).Long(4).Long(2).Long(12).Long(40);
    wire.Byte(1).Long(4).Long(1).Long(2);
    wire.Byte(1).Long(1).Byte(1).Long(24).Short(kFieldSecurityEdit).Short(kFieldAccessHidden);
    wire.Byte(0);
    EXPECT_EQ(WireBytes(response), wire.Bytes());

    // A read response owns all it holds (LSan sees a leak).
    int32_t answer = -1;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
    auto& back = static_cast<CNBRequestGetSessionSecurityListResp&>(*read);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(back.BorrowsObjects());
    ASSERT_TRUE(back.GetFieldSecurity().IsOwned());
    EXPECT_TRUE(back.GetFieldSecurity()->IsFieldHidden(24));
    EXPECT_EQ(back.GetDeniedCommands()->GetValue(2), 40);
    EXPECT_FALSE(back.GetDeniedEvents());
}

TEST(SessionSecurityResponse, DestroyedServerResponseLeavesTheGroupsData) {
    CachedGroup group;
    {
        CNBRequestGetSessionSecurityListResp response;
        response.GetDeniedCommands().Lend(group.commands.get());
        response.GetFieldSecurity().Lend(&group.security);
        response.GetDeniedEvents().Lend(group.events.get());
        response.GetGlobalUserRights().Own(NBIdArray({1, 2}));
        response.PrepareBuffer();
    }
    EXPECT_EQ(group.commands->GetCount(), 2u);
    EXPECT_EQ(group.events->GetValue(1), 3);
    EXPECT_EQ(group.security.GetCount(), 1);
    CNBRequestGetSessionSecurityListResp owned;
    owned.GetGlobalUserRights().Own(NBIdArray({1}));
    EXPECT_FALSE(owned.BorrowsObjects());
}

TEST(SessionMessages, GoldenBytesOfUnlockAndNotifications) {
    CNBRequestUnlockItemToZaziz unlock;
    unlock.SetSessionId(3);
    unlock.SetRecordType(kItemKindDefect);
    unlock.SetRecordId(77);
    EXPECT_EQ(
        WireBytes(unlock),
        NBMessageWire(kMsgTypeUnlockItemToZaziz, 0, 3).Long(kItemKindDefect).Long(77).Bytes());
    unlock.Init();
    EXPECT_EQ(WireBytes(unlock),
              NBMessageWire(kMsgTypeUnlockItemToZaziz, 0, 3).Long(0).Long(0).Bytes());

    CNBRequestGetChangeNotificationsResp notifications;
    auto list = std::make_unique<CChangeNotificationList>();
    list->AddNotification(17, kItemKindDefect, kChangeAdded);
    list->AddNotification(-1, kItemKindUser, kChangeAllOfKind);
    notifications.SetNotifications(std::move(list));
    NBWireBuilder wire = NBResponseWire(kMsgTypeGetChangeNotifications, -1);
    wire.Byte(1).Long(2).Long(17).Long(kItemKindDefect).Short(kChangeAdded);
    wire.Long(-1).Long(kItemKindUser).Short(kChangeAllOfKind);
    EXPECT_EQ(WireBytes(notifications), wire.Bytes());
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = static_cast<CNBRequestGetChangeNotificationsResp&>(*read);
    ASSERT_NE(back.GetNotifications(), nullptr);
    EXPECT_EQ(back.GetNotifications()->GetEntryCount(), 2);
}

// Each dropdown data is made and dropped again for the count -1: an absent
// list reads as absent, an empty one as empty; 93 and 94 share the form.
TEST(SessionListResponses, AbsentListsReadAsAbsent) {
    for (int16_t type : {kMsgTypeGetActiveSessions, kMsgTypeTimeoutSessions}) {
        SCOPED_TRACE(type);
        NBWireBuilder wire = NBResponseWire(type, 8);
        wire.Long(-1).Long(2).Long(-1).Long(8).Text("kim at desk").Long(9).Text("lee");
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        auto* back = dynamic_cast<CNBSessionListResponse*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(read->GetType(), type);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(back->GetWebSessions(), nullptr);
        ASSERT_NE(back->GetOtherSessions(), nullptr);
        EXPECT_EQ(back->GetOtherSessions()->GetItemId(2), 9);
        EXPECT_TRUE(Written(*back)->IsEqual(*[&] {
            auto buffer = std::make_unique<CNBReqBuffer>();
            Load(*buffer, wire.Bytes());
            return buffer;
        }()));

        NBWireBuilder empty = NBResponseWire(type, 8);
        empty.Long(0).Long(-1).Long(-1);
        read = NBReadServerMessage(empty);
        back = static_cast<CNBSessionListResponse*>(read.get());
        ASSERT_NE(back->GetWebSessions(), nullptr);
        EXPECT_EQ(back->GetWebSessions()->GetCount(), 0);
        EXPECT_EQ(back->GetOtherSessions(), nullptr);
    }
    CNBRequestTimeoutSessionsResp sent;
    sent.SetWebSessions(Sessions({{4, "web"}}));
    NBWireBuilder wire = NBResponseWire(kMsgTypeTimeoutSessions, -1);
    wire.Long(1).Long(-1).Long(4).Text("web").Long(-1);
    EXPECT_EQ(WireBytes(sent), wire.Bytes());
}

TEST(SessionMessages, GoldenBytesOfTimeoutRequest) {
    CNBRequestTimeoutSessions request;
    request.GetWebSessionIds().CopyFrom(*NBIdArray({11}));
    request.GetOtherSessionIds().CopyFrom(*NBIdArray({12, 13}));
    NBWireBuilder wire = NBMessageWire(kMsgTypeTimeoutSessions, 0, -1);
    wire.Long(4).Long(1).Long(11).Long(4).Long(2).Long(12).Long(13);
    EXPECT_EQ(WireBytes(request), wire.Bytes());
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    EXPECT_EQ(static_cast<CNBRequestTimeoutSessions&>(*read).GetOtherSessionIds().GetValue(2), 13);
}

TEST(SessionMessages, RefuseBadFlagsAndCountsTheMessageCannotHold) {
    const struct {
        const char* name;
        NBWireBuilder wire;
    } cases[] = {
        {"55 flag 2", NBResponseWire(kMsgTypeGetSessionSecurityList, 1).Byte(2)},
        {"55 array count beyond the message",
         NBResponseWire(kMsgTypeGetSessionSecurityList, 1).Byte(1).Long(4).Long(0x7fffffff)},
        {"55 field security count beyond the message",
         NBResponseWire(kMsgTypeGetSessionSecurityList, 1).Byte(0).Byte(0).Byte(1).Long(5000)},
        {"68 flag 255", NBResponseWire(kMsgTypeGetChangeNotifications, 1).Byte(0xff)},
        {"68 negative count", NBResponseWire(kMsgTypeGetChangeNotifications, 1).Byte(1).Long(-2)},
        {"93 dropdown count beyond the message",
         NBResponseWire(kMsgTypeGetActiveSessions, 1).Long(0x40000000).Long(-1)},
        {"94 other list count beyond the message",
         NBResponseWire(kMsgTypeTimeoutSessions, 1).Long(-1).Long(3).Long(-1).Long(1).Text("a")},
        {"94 request id count beyond the message",
         NBMessageWire(kMsgTypeTimeoutSessions, 0, 1).Long(4).Long(0).Long(4).Long(9).Long(1)},
    };
    for (const auto& c : cases) {
        NBExpectRefused(c.wire, c.name);
    }
}

}  // namespace
