#include "messages/admin/admin_user_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive_dump.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/users/hv_user.h"

namespace {

std::unique_ptr<CHVUserList> AdminUsers(const char* login, const char* password) {
    auto list = std::make_unique<CHVUserList>();
    auto user = std::make_unique<CHVUser>();
    user->SetRecordID(12);
    user->SetLoginName(login);
    user->SetPassword(password);
    list->AddItem(user.release());
    return list;
}

NBBytes ClientListBytes(const CHVUserList& list) {
    CNBReqBuffer buffer;
    list.WriteForClient(buffer);
    return NBBodyBytes(buffer);
}

TEST(AdminLogon, GoldenBytesBothWaysAndThePasswordStaysOutOfDumps) {
    CNBRequestAdminLogon logon;
    logon.SetSessionId(-1);
    logon.m_strUserName = "root";
    logon.m_strPassword = "s3cret";
    logon.m_strClientAddress = "10.1.2.3";
    logon.m_bLocationSession = true;
    const NBWireBuilder wire = NBMessageWire(kMsgTypeAdminLogon, 0, -1)
                                   .Text("root")
                                   .Text("s3cret")
                                   .Text("10.1.2.3")
                                   .Byte(0)
                                   .Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(logon)), NBHexText(wire.Bytes()));
    EXPECT_EQ(NBDumpMembers(logon).find("s3cret"), std::string::npos);

    auto read = NBReadAs<CNBRequestAdminLogon>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_strPassword.GetText(), "s3cret");
    EXPECT_TRUE(read->m_bLocationSession);

    CNBRequestAdminLogonResp answer(logon);
    answer.SetSessionId(31);
    answer.m_nStartupStatus = kStartupStatusNeedsUpgrade;
    answer.m_bLocalAdministrator = true;
    EXPECT_EQ(NBHexText(WireBytes(answer)),
              NBHexText(NBResponseWire(kMsgTypeAdminLogon, 31).Long(4).Byte(1).Bytes()));
}

TEST(AdminLogon, ClientAddressLosesControlBytesBeforeTheSessionUsesIt) {
    struct Case {
        std::string sent;
        const char* kept;
    };
    const Case cases[] = {
        {"10.0.0.1", "10.0.0.1"},
        {"10.0.0.1\r\n2026-01-01 Severe Error forged", "10.0.0.12026-01-01 Severe Error forged"},
        {std::string("a\x01\tb\x7f", 5) + "c", "abc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CNBRequestAdminLogon logon;
        logon.m_strClientAddress.AssignBytes(c.sent.data(), static_cast<int32_t>(c.sent.size()));
        EXPECT_STREQ(logon.GetClientAddressForLog().GetText(), c.kept) << c.sent;
    }
}

TEST(AdminUserList, Int16FlagsAndBothListsInTheClientForm) {
    CNBRequestUserListResp answer;
    answer.SetSessionId(3);
    answer.OwnLists(AdminUsers("root", "stored-hash"), nullptr);
    const NBBytes written = WireBytes(answer);
    const NBWireBuilder expected = NBResponseWire(kMsgTypeUserList, 3)
                                       .Short(1)
                                       .Append(ClientListBytes(*answer.GetAdministrators()))
                                       .Short(0);
    EXPECT_EQ(NBHexText(written), NBHexText(expected.Bytes()));
    EXPECT_FALSE(NBHasBytes(written, "stored-hash"));
    EXPECT_TRUE(NBHasBytes(written, PasswordPlaceholder.GetText()));
}

TEST(AdminUserList, ServerLendsTheSessionListsAReaderOwnsWhatItReads) {
    const std::unique_ptr<CHVUserList> administrators = AdminUsers("root", "x");
    const std::unique_ptr<CHVUserList> others = AdminUsers("kim", "");
    NBWireBuilder wire;
    {
        CNBRequestUserListResp lent;
        EXPECT_TRUE(lent.OwnsLists());
        lent.LendLists(administrators.get(), others.get());
        EXPECT_FALSE(lent.OwnsLists());
        EXPECT_TRUE(lent.BorrowsObjects());
        lent.PrepareBuffer();
        wire.Append(WireBytes(lent));
    }
    // The session's lists outlive the response (LSan and ASan watch).
    ASSERT_EQ(administrators->GetCount(), 1u);
    ASSERT_EQ(others->GetCount(), 1u);

    auto read = NBReadAs<CNBRequestUserListResp>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->OwnsLists());
    EXPECT_FALSE(read->BorrowsObjects());
    ASSERT_NE(read->GetOthers(), nullptr);
    EXPECT_STREQ(read->GetOthers()->GetUserAt(1)->GetLoginName().GetText(), "kim");
}

TEST(AdminUserList, RefusesAFlagOtherThanZeroOrOne) {
    NBExpectRefused(NBResponseWire(kMsgTypeUserList, 3).Short(2).Short(0), "77 flag 2");
    NBExpectRefused(NBMessageWire(kMsgTypeSaveCancelAdminUsers, 0, 3).Byte(0).Short(-1),
                    "212 flag -1");
    NBExpectRefused(
        NBMessageWire(kMsgTypeSaveCancelAdminUsers, 0, 3).Byte(0).Short(1).Long(0x7FFFFFFF),
        "212 user count beyond the message");
}

TEST(AdminUserEditing, AddRemoveAndSaveCancelLayouts) {
    CNBRequestAddRemoveAdminUsers move;
    move.m_bRemove = true;
    move.m_strIds = "12,0,15";
    EXPECT_EQ(
        NBHexText(WireBytes(move)),
        NBHexText(
            NBMessageWire(kMsgTypeAddRemoveAdminUsers, 0, -1).Byte(1).Text("12,0,15").Bytes()));

    CNBRequestSaveCancelAdminUsers cancel;
    cancel.m_bCancel = true;
    EXPECT_EQ(
        NBHexText(WireBytes(cancel)),
        NBHexText(NBMessageWire(kMsgTypeSaveCancelAdminUsers, 0, -1).Byte(1).Short(0).Bytes()));

    CNBRequestSaveCancelAdminUsers save;
    save.OwnAdministrators(AdminUsers("root", ""));
    const NBWireBuilder withList = NBMessageWire(kMsgTypeSaveCancelAdminUsers, 0, -1)
                                       .Byte(0)
                                       .Short(1)
                                       .Append(ClientListBytes(*save.GetAdministrators()));
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(withList.Bytes()));
    auto read = NBReadAs<CNBRequestSaveCancelAdminUsers>(withList.Bytes());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetAdministrators(), nullptr);
    EXPECT_TRUE(read->OwnsLists());
    read->Init();
    EXPECT_EQ(read->GetAdministrators(), nullptr);
}

TEST(AdminPasswordChecks, OneNumberAnswersAndTheNewPasswordIsSecret) {
    CNBRequestAdminUserWithNoPasswordResp noPassword;
    EXPECT_EQ(noPassword.m_nValue, -1);
    noPassword.m_nValue = 1;
    noPassword.Init();
    EXPECT_EQ(NBHexText(WireBytes(noPassword)),
              NBHexText(NBResponseWire(kMsgTypeAdminUserWithNoPassword, -1).Long(-1).Bytes()));

    CNBRequestAdminUserChangePassword change;
    change.m_strNewPassword = "n3w";
    EXPECT_EQ(NBHexText(WireBytes(change)),
              NBHexText(NBMessageWire(kMsgTypeAdminUserChangePassword, 0, -1).Text("n3w").Bytes()));
    EXPECT_EQ(NBDumpMembers(change).find("n3w"), std::string::npos);

    CNBRequestAdminLogoff logoff;
    logoff.m_bStopWarning = true;
    EXPECT_EQ(NBHexText(WireBytes(logoff)),
              NBHexText(NBMessageWire(kMsgTypeAdminLogoff, 0, -1).Byte(1).Bytes()));
}

}  // namespace
