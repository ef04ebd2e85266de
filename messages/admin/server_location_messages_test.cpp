#include "messages/admin/server_location_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"

namespace {

TEST(ServerLocationMessages, FormFieldCodesSpellTheirLettersOnTheWire) {
    CNBReqAdminWebUpdateServerDbConvDest update;
    update.AddField(kLocationFieldConnectionType, "3");
    update.AddField(kLocationFieldDataSource, "orcl");
    update.AddField(kLocationFieldUserName, "nb");
    update.AddField(kLocationFieldPassword, "******");
    update.AddField(kLocationFieldHostName, "db1");
    update.AddField(kLocationFieldPort, "1521");
    NBWireBuilder expected = NBMessageWire(322, 0, -1).Long(6).Long(-1);
    expected.Raw("DBTP", 4).Text("3").Raw("xdst", 4).Text("orcl").Raw("UNME", 4).Text("nb");
    expected.Raw("PSWD", 4).Text("******").Raw("HNME", 4).Text("db1").Raw("PORT", 4).Text("1521");
    EXPECT_EQ(WireBytes(update), expected.Bytes());

    NBWireBuilder sent = NBMessageWire(303, 0, -1).Long(1).Long(-1).Raw("DBTP", 4).Text("2");
    auto read = NBReadServerMessage(sent);
    auto* typed = dynamic_cast<CNBReqAdminWebUpdateServerDbLocation*>(read.get());
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(typed->m_fields.GetCount(), 1);
    EXPECT_EQ(typed->m_fields.GetItemId(1), kLocationFieldConnectionType);
}

TEST(ServerLocationMessages, EndEditSendsFieldsThenItsTwoBools) {
    CNBReqAdminWebEndServerDbLocationEdit end;
    end.AddField(kLocationFieldHostName, "db2");
    end.m_bSave = true;
    EXPECT_EQ(WireBytes(end), NBMessageWire(304, 0, -1)
                                  .Long(1)
                                  .Long(-1)
                                  .Raw("HNME", 4)
                                  .Text("db2")
                                  .Byte(0)
                                  .Byte(1)
                                  .Bytes());
}

// Both answers hold the flag or the type first; the wire has the result first.
TEST(ServerLocationMessages, CheckResultPrecedesTheFlagAndTheType) {
    CNBReqAdminWebEndServerDbLocationEditResp ended;
    EXPECT_EQ(ended.m_nResult, 1);
    ended.m_nResult = 3;
    ended.m_bFlag = true;
    ended.m_nConnectionType = 2;
    EXPECT_EQ(WireBytes(ended), NBResponseWire(304, -1).Short(3).Byte(1).Short(2).Bytes());

    CNBReqBuffer received;
    Load(received, NBResponseWire(319, -1).Short(4).Byte(1).Short(3).Bytes());
    auto converted = std::make_unique<CNBReqAdminConvertServerDbResp>();
    ASSERT_EQ(converted->ReadFromBuffer(received), 0);
    EXPECT_EQ(converted->m_nResult, 4);
    EXPECT_TRUE(converted->WasRefused());
    EXPECT_EQ(converted->m_nConnectionType, 3);

    converted->Init();
    EXPECT_EQ(converted->m_nResult, 0);
    ended.Init();
    EXPECT_EQ(ended.m_nResult, 1);
    EXPECT_FALSE(ended.IsLocationSession());
}

}  // namespace
