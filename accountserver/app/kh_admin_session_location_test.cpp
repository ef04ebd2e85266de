// The administration session's location, options edit object and
// conversion requests on a real native account database, with the account
// server around it given by a recording host and settings in memory.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "accountserver/app/kh_admin_session.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/server_db_location.h"
#include "serverbase/app/upgrade_convert_worker.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/map_settings.h"
#include "tests/support/temp_folder.h"

namespace kh_admin_session_location_test {

class RecordingHost : public CKHAdminLocationHost {
public:
    void LoadServerDbLocation(CServerDbLocation& location) override {
        m_configured.CopyTo(location);
    }
    bool SaveServerDbLocation(const CServerDbLocation& location, CNBString&) override {
        ++m_nSaves;
        location.CopyTo(m_configured);
        return true;
    }
    void GetServerDbLocationInUse(CServerDbLocation& location) override {
        m_inUse.CopyTo(location);
    }
    void GetDbSupportOptions(CConfigDbSupportOptions& options) override { options.SetAll(); }
    void GetInitialAdminPassword(CNBString& password) override { password.Empty(); }
    void GetServerUUIDText(CNBString& uuid) override {
        uuid.Assign("{61111111-2222-4333-8444-555555555555}");
    }
    bool StartServerDbConversion(const CServerDbLocation&, bool, const char* adminName,
                                 CNBString&) override {
        m_strStartedBy = adminName;
        return true;
    }
    CHVUpgradeConvertWorkerThread* GetUpgradeWorker() override { return &m_worker; }

    CServerDbLocation m_configured;
    CServerDbLocation m_inUse;
    int32_t m_nSaves = 0;
    std::string m_strStartedBy;
    CHVUpgradeConvertWorkerThread m_worker;
};

class KHAdminSessionLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_cache.Initialize(kConnectionTypeNative, m_folder.Root().c_str(), true));
        m_host.m_configured.m_nType = CServerDbLocation::kNative;
        m_cache.GetDatabase().GetDefaultServerDbDirectory(m_host.m_configured.m_strDirectory);
        m_host.m_configured.CopyTo(m_host.m_inUse);
        m_session.SetKHDbCache(&m_cache);
        m_session.SetSettings(&m_settings);
        m_session.SetLocationHost(&m_host);
        m_session.SetUserRecordID(1);
    }
    void TearDown() override { m_cache.GetDatabase().Close(); }

    template <class Request>
    std::unique_ptr<CNBRequestResponse> Send(Request& request) {
        return m_session.HandleRequest(request);
    }
    std::unique_ptr<CNBRequestResponse> SaveLocation(const CServerDbLocation& location) {
        CKHReqAdminSaveServerDbLocation save;
        location.CopyTo(save.m_location);
        return Send(save);
    }

    NBTempFolder m_folder;
    NBTempFolder m_otherFolder;
    NBKHTestDbHost m_dbHost;
    CKeyholmDbCache m_cache{m_dbHost};
    NBWritableMapSettings m_settings;
    RecordingHost m_host;
    CKHAdminSession m_session;
};

TEST_F(KHAdminSessionLocationTest, SavingALocationWritesOnlyAValidChange) {
    CServerDbLocation same;
    m_host.m_configured.CopyTo(same);
    CServerDbLocation noDataSource;
    noDataSource.m_nType = CServerDbLocation::kODBC;
    noDataSource.m_strUserName = "kh";
    CServerDbLocation other;
    other.m_nType = CServerDbLocation::kNative;
    other.m_strDirectory = (m_otherFolder.Root() + "/").c_str();
    struct Case {
        const char* name;
        const CServerDbLocation* location;
        uint8_t status;
        int32_t saves;
    };
    const Case cases[] = {
        {"equal", &same, 0, 0},
        {"ODBC without a data source", &noDataSource, 23, 0},
        {"another directory", &other, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = m_host.m_nSaves;
        auto answer = SaveLocation(*c.location);
        EXPECT_EQ(answer->GetStatus(), c.status) << answer->GetMessageText().GetText();
        EXPECT_EQ(answer->GetMessageText().IsEmpty(), c.status == 0);
        EXPECT_EQ(m_host.m_nSaves - before, c.saves);
    }
    EXPECT_STREQ(m_host.m_configured.m_strDirectory.GetText(), other.m_strDirectory.GetText());
}

TEST_F(KHAdminSessionLocationTest, TheEditObjectShowsRestartPendingAndHidesPasswords) {
    m_settings.m_values["ValidatePooledConnectionMinutes"] = "15";
    CKHDbOptions options;
    ASSERT_TRUE(m_cache.ReadKHDbOptions(options));
    options.SetCommPassword("wire secret");
    ASSERT_EQ(m_cache.SaveKHDbOptions(options), 0);
    const auto fetch = [this] {
        CKHReqAdminGetKHOptionsEditObj get;
        auto answer = Send(get);
        EXPECT_EQ(answer->GetStatus(), 0);
        return std::unique_ptr<CKHReqAdminGetKHOptionsEditObjResp>(
            static_cast<CKHReqAdminGetKHOptionsEditObjResp*>(answer.release()));
    };
    auto before = fetch();
    const CKHOptionsEditObj& edit = before->m_editObj;
    EXPECT_EQ(edit.m_configuredLocation.m_nReserved, 0);
    EXPECT_EQ(edit.m_nNTSystem, 2);
    EXPECT_EQ(edit.m_supportOptions.GetSupportMask(), -1);
    EXPECT_STREQ(edit.m_strValidatePooledConnectionMinutes.GetText(), "15");
    EXPECT_TRUE(edit.m_options.GetCommPassword().Equals(PasswordPlaceholder));

    CServerDbLocation relational;
    relational.m_nType = CServerDbLocation::kODBC;
    relational.m_strDataSource = "khdata";
    relational.m_strUserName = "kh";
    relational.m_strPassword = "db secret";
    relational.CopyTo(m_host.m_configured);
    auto after = fetch();
    EXPECT_EQ(after->m_editObj.m_configuredLocation.m_nReserved, 1);
    EXPECT_TRUE(after->m_editObj.m_configuredLocation.m_strPassword.Equals(PasswordPlaceholder));

    CKHReqAdminGetServerDbLocation get;
    auto location = Send(get);
    ASSERT_EQ(location->GetStatus(), 0);
    EXPECT_TRUE(
        static_cast<CKHReqAdminGetServerDbLocationResp&>(*location).m_location.m_strPassword.Equals(
            PasswordPlaceholder));

    // The placeholder coming back keeps the stored password: the location
    // is equal, so it is neither checked (its data source is not there) nor
    // written again.
    CServerDbLocation sent;
    relational.CopyTo(sent);
    sent.m_strPassword.AssignString(PasswordPlaceholder);
    const int32_t saves = m_host.m_nSaves;
    CKHReqAdminSaveKHOptionsEditObj store;
    after->m_editObj.m_options.CopyTo(store.m_editObj.m_options);
    sent.CopyTo(store.m_editObj.m_configuredLocation);
    store.m_editObj.m_strValidatePooledConnectionMinutes = "20";
    auto stored = Send(store);
    EXPECT_EQ(stored->GetStatus(), 0) << stored->GetMessageText().GetText();
    EXPECT_EQ(m_host.m_nSaves, saves);
    EXPECT_STREQ(m_host.m_configured.m_strPassword.GetText(), "db secret");
    EXPECT_EQ(m_settings.m_values["ValidatePooledConnectionMinutes"], "20");
    ASSERT_TRUE(m_cache.ReadKHDbOptions(options));
    EXPECT_STREQ(options.GetCommPassword().GetText(), "wire secret");
}

TEST_F(KHAdminSessionLocationTest, TheEditObjectsFailuresComeBackWithTheirStatus) {
    CKHReqAdminSaveKHOptionsEditObj store;
    ASSERT_TRUE(m_cache.ReadKHDbOptions(store.m_editObj.m_options));
    m_host.m_configured.CopyTo(store.m_editObj.m_configuredLocation);
    m_settings.m_bRefuse = true;
    auto refused = Send(store);
    EXPECT_EQ(refused->GetStatus(), 26);
    EXPECT_STREQ(refused->GetMessageText().GetText(), "The settings are read-only.");

    m_settings.m_bRefuse = false;
    store.m_editObj.m_configuredLocation.m_nType = CServerDbLocation::kODBC;
    auto invalid = Send(store);
    EXPECT_EQ(invalid->GetStatus(), 23);
    EXPECT_EQ(m_host.m_nSaves, 0);

    m_session.SetKHDbCache(nullptr);
    CKHReqAdminGetKHOptionsEditObj get;
    EXPECT_EQ(Send(get)->GetStatus(), 1);
    CKHReqAdminGetServerDbLocation location;
    EXPECT_EQ(Send(location)->GetStatus(), 255);
}

TEST_F(KHAdminSessionLocationTest, ACheckAnswersItsResultAndTheProblem) {
    CKHReqAdminValidateServDbLocChanges check;
    check.m_location.m_nType = CServerDbLocation::kODBC;
    auto answer = Send(check);
    EXPECT_EQ(answer->GetStatus(), 23);
    EXPECT_EQ(static_cast<CKHReqAdminValidateServDbLocChangesResp&>(*answer).m_nResult, 1);

    m_host.m_configured.CopyTo(check.m_location);
    answer = Send(check);
    EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    EXPECT_EQ(static_cast<CKHReqAdminValidateServDbLocChangesResp&>(*answer).m_nResult, 0);
}

TEST_F(KHAdminSessionLocationTest, AConversionToAFailingDestinationStartsNothing) {
    CKHAdminRequestStartServerDBConversion start;
    m_host.m_inUse.CopyTo(start.m_location);
    auto answer = Send(start);
    auto& result = static_cast<CKHAdminRequestStartServerDBConversionResp&>(*answer);
    EXPECT_EQ(answer->GetStatus(), 23);
    EXPECT_TRUE(result.m_bValidationFailed);
    EXPECT_NE(result.m_nResult, 0);
    EXPECT_FALSE(answer->GetMessageText().IsEmpty());
    EXPECT_TRUE(m_host.m_strStartedBy.empty());
}

TEST_F(KHAdminSessionLocationTest, EachStatusPollGetsOnlyTheNewLines) {
    m_host.m_worker.SetStatusText("Converting users", 12);
    CKHAdminRequestGetServerDBConvertStatus poll;
    auto first = Send(poll);
    auto& firstStatus = static_cast<CKHAdminRequestGetServerDBConvertStatusResp&>(*first);
    EXPECT_EQ(first->GetStatus(), 0);
    EXPECT_EQ(firstStatus.m_nStatus, 12);
    const std::string notes = firstStatus.m_strNotes.GetText();
    EXPECT_EQ(notes.front(), '[');
    EXPECT_NE(notes.find("] Converting users"), std::string::npos);
    auto second = Send(poll);
    auto& secondStatus = static_cast<CKHAdminRequestGetServerDBConvertStatusResp&>(*second);
    EXPECT_EQ(secondStatus.m_nStatus, 12);
    EXPECT_TRUE(secondStatus.m_strNotes.IsEmpty());
}

TEST_F(KHAdminSessionLocationTest, ALocationSessionServesOnlyTheLocationRequests) {
    m_session.SetState(CKHAdminSession::kStateDbLocation);
    CKHReqAdminGetKHOptionsEditObj edit;
    auto refused = Send(edit);
    EXPECT_EQ(refused->GetStatus(), 15);
    EXPECT_STREQ(refused->GetMessageText().GetText(),
                 "This command is not supported while logged in to edit the server database "
                 "location.");
    CKHReqAdminGetServerDbLocation get;
    EXPECT_EQ(Send(get)->GetStatus(), 0);
}

}  // namespace kh_admin_session_location_test
