// The administration program's options, location and user-file messages
// against bytes built by hand, read back through the account server's
// factory.

#include "accountserver/protocol/account_admin_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accountserver/protocol/keyholm_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// Requests and the answers made from them carry the session id -1.
NBWireBuilder AdminHead(int16_t type, int32_t flags, int32_t sequence, int32_t session = -1) {
    NBWireBuilder b;
    b.Byte('g').Long(sequence).Short(type).Long(flags).Long(session);
    return b;
}

// A native location naming its directory, or an ODBC one with a login.
void FillLocation(CServerDbLocation& location, const char* marker) {
    location.m_nType = CServerDbLocation::kODBC;
    location.m_strDataSource = marker;
    location.m_strUserName = "kh";
    location.m_strPassword = "pw";
    location.m_nVendor = CServerDbLocation::kVendorSQLServer;
}

NBWireBuilder& LocationBytes(NBWireBuilder& b, const std::string& marker) {
    return b.Short(2).Text(marker).Text("kh").Text("pw").Text("").Text("").Short(2).Text("").Text(
        "");
}

template <class T>
std::unique_ptr<T> ReadAsKeyholm(const NBBytes& bytes) {
    CNBReqBuffer received;
    Load(received, bytes);
    std::unique_ptr<CNBRequest> message = CreateKeyholmMessage(received);
    T* typed = dynamic_cast<T*>(message.get());
    EXPECT_NE(typed, nullptr);
    if (!typed) {
        return nullptr;
    }
    message.release();
    return std::unique_ptr<T>(typed);
}

TEST(AccountAdminMessages, OptionsEditObjectSendsTheLocationInUseFirst) {
    CKHReqAdminSaveKHOptionsEditObj sent;
    sent.SetSequence(3);
    CKHOptionsEditObj& edit = sent.m_editObj;
    edit.m_options.SetPort(5100);
    FillLocation(edit.m_configuredLocation, "configured");
    FillLocation(edit.m_currentLocation, "inuse");
    edit.m_nNTSystem = 0;
    edit.m_supportOptions.SetSupportMask(5);
    edit.m_strValidatePooledConnectionMinutes = "7";

    // The options carry their own form (tested with them); the order of
    // what follows is the edit object's.
    CNBReqBuffer options;
    ASSERT_TRUE(edit.m_options.WriteMembersToReqBuffer(options));
    NBWireBuilder expected = AdminHead(2101, 0, 3);
    expected.Append(NBBodyBytes(options));
    LocationBytes(expected, "inuse");
    LocationBytes(expected, "configured");
    expected.Long(0).Long(5).Text("7");
    ASSERT_EQ(WireBytes(sent), expected.Bytes());

    auto read = ReadAsKeyholm<CKHReqAdminSaveKHOptionsEditObj>(expected.Bytes());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_editObj.m_options.GetPort(), 5100);
    EXPECT_STREQ(read->m_editObj.m_currentLocation.m_strDataSource.GetText(), "inuse");
    EXPECT_STREQ(read->m_editObj.m_configuredLocation.m_strDataSource.GetText(), "configured");
    EXPECT_EQ(read->m_editObj.m_supportOptions.GetSupportMask(), 5);
    EXPECT_STREQ(read->m_editObj.m_strValidatePooledConnectionMinutes.GetText(), "7");

    // The answer to 2100 adds the data sources after the object.
    CKHReqAdminGetKHOptionsEditObjResp answer;
    answer.SetSequence(3);
    answer.m_dataSources.AddText("Accounts");
    const NBBytes answerBytes = WireBytes(answer);
    NBWireBuilder tail;
    tail.Long(0).Long(0).Text("").Long(1).Text("Accounts");
    ASSERT_GE(answerBytes.size(), tail.Size());
    EXPECT_EQ(
        NBBytes(answerBytes.end() - static_cast<std::ptrdiff_t>(tail.Size()), answerBytes.end()),
        tail.Bytes());
    auto readAnswer = ReadAsKeyholm<CKHReqAdminGetKHOptionsEditObjResp>(answerBytes);
    ASSERT_TRUE(readAnswer);
    ASSERT_EQ(readAnswer->m_dataSources.GetCount(), 1);
    EXPECT_EQ(WireBytes(*readAnswer), answerBytes);
}

TEST(AccountAdminMessages, LocationAnswerCarriesDataSourcesAndSupportMask) {
    CKHReqAdminGetServerDbLocation request;
    request.SetSequence(9);
    CKHReqAdminGetServerDbLocationResp answer(request);
    FillLocation(answer.m_location, "Accounts");
    answer.m_dataSources.AddText("Accounts");
    answer.m_dataSources.AddText("Spare");
    answer.m_supportOptions.SetSupportMask(3);
    NBWireBuilder expected = AdminHead(2106, 1, 9);
    expected.Byte(0).Long(-1).Text("");
    LocationBytes(expected, "Accounts").Long(2).Text("Accounts").Text("Spare").Long(3);
    ASSERT_EQ(WireBytes(answer), expected.Bytes());

    auto read = ReadAsKeyholm<CKHReqAdminGetServerDbLocationResp>(expected.Bytes());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_location.m_nType, CServerDbLocation::kODBC);
    EXPECT_EQ(read->m_dataSources.GetCount(), 2);
    EXPECT_EQ(read->m_supportOptions.GetSupportMask(), 3);

    // A body cut after the location reads no sources and no storage kinds.
    NBWireBuilder shortBody = AdminHead(2106, 1, 9);
    shortBody.Byte(0).Long(-1).Text("");
    LocationBytes(shortBody, "Accounts");
    auto cut = ReadAsKeyholm<CKHReqAdminGetServerDbLocationResp>(shortBody.Bytes());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->m_dataSources.GetCount(), 0);
    EXPECT_EQ(cut->m_supportOptions.GetSupportMask(), 0);
}

TEST(AccountAdminMessages, UserFileExportAndImportBodies) {
    // Export: passwords encoded unless the administrator says otherwise.
    CKHRequestAdminExportRecords exportRequest;
    exportRequest.SetSequence(5);
    EXPECT_EQ(WireBytes(exportRequest), AdminHead(2069, 0, 5).Byte(1).Bytes());
    auto readExport =
        ReadAsKeyholm<CKHRequestAdminExportRecords>(AdminHead(2069, 0, 5).Byte(0).Bytes());
    ASSERT_TRUE(readExport);
    EXPECT_FALSE(readExport->m_bEncodePasswords);

    // Import: the file-transfer members, then validate only; the file
    // follows (bit 4).
    const NBBytes importBytes = AdminHead(2070, 0x10, 6)
                                    .Text("users.xml")
                                    .Text("/home/admin/users.xml")
                                    .Long(120)
                                    .Long(0)
                                    .Byte(0)
                                    .Byte(0)
                                    .Byte(1)
                                    .Bytes();
    auto readImport = ReadAsKeyholm<CKHRequestAdminImportXMLFile>(importBytes);
    ASSERT_TRUE(readImport);
    EXPECT_TRUE(readImport->m_bValidateOnly);
    EXPECT_EQ(readImport->GetTransfer().GetByteCount(), 120);
    // A path read from the peer is the peer's, not a file here.
    EXPECT_TRUE(readImport->GetTransfer().IsPathFromPeer());
    CKHRequestAdminImportXMLFile fresh;
    EXPECT_FALSE(fresh.m_bValidateOnly);
    EXPECT_TRUE(fresh.HasFlag(kMsgFlagFileFollows));

    // The export answer is a download: a temporary file goes with it.
    NBTempFolder folder;
    const std::string path = folder.Path("export.xml");
    WriteWholeFile(path, "<KeyholmData/>");
    {
        CKHRequestAdminExportRecordsResp answer(exportRequest);
        answer.SendTemporaryCopy(path.c_str());
        // The check before sending counts the file.
        ASSERT_TRUE(answer.IsValid());
        const NBBytes bytes = WireBytes(answer);
        auto read = ReadAsKeyholm<CKHRequestAdminExportRecordsResp>(bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetTransfer().GetByteCount(), 14);
        EXPECT_TRUE(read->HasFlag(kMsgFlagFileFollows));
    }
    EXPECT_FALSE(PathExists(path));
}

}  // namespace
