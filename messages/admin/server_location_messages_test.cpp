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

namespace {

CServerDbLocation& OracleLocation(CServerDbLocation& location) {
    location.m_nType = CServerDbLocation::kOracle;
    location.m_strDataSource = "orcl";
    location.m_strUserName = "nb";
    location.m_strPassword = "tiger";
    location.m_nVendor = CServerDbLocation::kVendorOracle;
    location.m_strHostName = "db1";
    location.m_strPort = "1521";
    return location;
}

// The location as the administration program receives it.
NBWireBuilder& AppendOracleLocation(NBWireBuilder& b, const std::string& password) {
    return b.Short(3)
        .Text("orcl")
        .Text("nb")
        .Text(password)
        .Text("")
        .Text("")
        .Short(1)
        .Text("db1")
        .Text("1521");
}

TEST(ServerLocationMessages, AnswersSendStoredPasswordsAsThePlaceholder) {
    CNBReqAdminWebDispServerDbLocationPageResp page;
    OracleLocation(page.m_location);
    page.m_dataSources.AddText("Nimbra");
    NBWireBuilder expected = NBResponseWire(302, -1);
    AppendOracleLocation(expected, "********").Long(1).Text("Nimbra").Short(1);
    EXPECT_EQ(WireBytes(page), expected.Bytes());

    CNBReqGetCurServDbLocationForEditResp current;
    OracleLocation(current.m_location);
    current.m_bOtherLocationStored = true;
    NBWireBuilder currentWire = NBResponseWire(315, -1);
    AppendOracleLocation(currentWire, "********").Long(0).Byte(1);
    EXPECT_EQ(WireBytes(current), currentWire.Bytes());
}

TEST(ServerLocationMessages, RequestsCarryTheLocationAsSentAndTheirTrailingMembers) {
    CNBReqSaveServerDbLocation save;
    OracleLocation(save.m_location);
    NBWireBuilder saved = NBMessageWire(316, 0, -1);
    AppendOracleLocation(saved, "tiger").Byte(0);
    EXPECT_EQ(WireBytes(save), saved.Bytes());

    CNBRequestAdminCreateServerDbTablesOnRDBMS create;
    EXPECT_TRUE(create.m_bInsertDefaultRecords);
    NBWireBuilder created = NBMessageWire(314, 0, -1);
    created.Short(0).Text("").Text("").Text("").Text("").Text("").Short(0).Text("").Text("");
    created.Byte(1).Long(0);
    EXPECT_EQ(WireBytes(create), created.Bytes());

    CNBReqAdminEndServDbConvProcess end;
    end.m_bUseConverted = true;
    OracleLocation(end.m_destination);
    NBWireBuilder ended = NBMessageWire(321, 0, -1).Byte(1);
    AppendOracleLocation(ended, "tiger");
    EXPECT_EQ(WireBytes(end), ended.Bytes());

    // A placeholder sent back is read as it came: the handler keeps the
    // stored password.
    NBWireBuilder back = NBMessageWire(319, 0, -1);
    AppendOracleLocation(back, "********");
    auto read = NBReadServerMessage(back);
    auto* convert = dynamic_cast<CNBReqAdminConvertServerDb*>(read.get());
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convert->m_destination.m_strPassword, "********");
}

TEST(ServerLocationMessages, DestinationPageWithNothingIsTwoZeroBytesAndTwoNumbers) {
    CNBReqAdminWebDispServerDbConvDestPageResp empty;
    const NBBytes expected = NBResponseWire(323, -1).Byte(0).Byte(0).Short(0).Short(1).Bytes();
    EXPECT_EQ(WireBytes(empty), expected);
    auto read = NBReadServerMessage(NBWireBuilder().Append(expected));
    auto* page = dynamic_cast<CNBReqAdminWebDispServerDbConvDestPageResp*>(read.get());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->m_destination);
    EXPECT_FALSE(page->m_dataSources);

    // 318's answer is the same body under its own type.
    CNBReqAdminBeginServDbConvDestConfigResp begin;
    EXPECT_EQ(WireBytes(begin), NBResponseWire(318, -1).Byte(0).Byte(0).Short(0).Short(1).Bytes());
}

TEST(ServerLocationMessages, LentDestinationOutlivesTheAnswerAndAReadOneIsOwned) {
    auto working = std::make_unique<CServerDbLocation>();
    OracleLocation(*working);
    NBBytes bytes;
    {
        CNBReqAdminWebDispServerDbConvDestPageResp page;
        page.m_destination.Lend(working.get());
        page.m_nCurrentConnectionType = CServerDbLocation::kNative;
        EXPECT_TRUE(page.BorrowsObjects());
        page.PrepareBuffer();
        bytes = WireBytes(page);
    }
    EXPECT_EQ(working->m_strPassword, "tiger");
    NBWireBuilder expected = NBResponseWire(323, -1).Byte(1);
    AppendOracleLocation(expected, "********").Byte(0).Short(1).Short(1);
    EXPECT_EQ(bytes, expected.Bytes());

    auto read = NBReadServerMessage(expected);
    auto* page = dynamic_cast<CNBReqAdminWebDispServerDbConvDestPageResp*>(read.get());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->m_destination.IsOwned());
    EXPECT_EQ(page->m_destination->m_strHostName, "db1");
    NBExpectRefused(NBResponseWire(323, -1).Byte(2), "presence 2");
}

}  // namespace
