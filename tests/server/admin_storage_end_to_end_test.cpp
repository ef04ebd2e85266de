// The server database moved to other storage over loopback on the servers
// make run starts: the admin lock keeps users out while a conversion is
// set up and a bad destination starts nothing; the live native server
// database goes to PostgreSQL, the issue server starts again on it and
// serves a logon, and it comes back to native the same way, each copy equal
// record by record to what it was made from.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/crypto/scramble.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/upgrade/server_db_compare_test_support.h"
#include "serverbase/database/connection_holder.h"
#include "tests/server/admin_client.h"
#include "tests/server/record_road_client.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_storage_end_to_end_test {

using namespace nb_admin_client;
using nb_server_db_compare::ExpectSameRecords;
using nb_server_db_compare::NBServerDbSnapshot;

constexpr auto kConversionBound = std::chrono::seconds(120);
constexpr int16_t kPostgreSQLVendor = 3;

// The issue server's own key for its sealed columns, taken from its
// settings under the home for as long as this lives.
class CServersKey {
public:
    explicit CServersKey(const std::string& home) : m_home("NIMBRA_HOME", home) {
        CNBRegistry settings(NBProgram::kIssueServer);
        settings.Load();
        ApplyPasswordStoreKey(settings);
    }
    ~CServersKey() { SetPasswordStoreKey(CNBString()); }

private:
    NBScopedEnv m_home;
};

// A server database read where it lies, as a conversion reads its source:
// nothing is claimed or written.
class COpenedServerDb {
public:
    explicit COpenedServerDb(const CServerDbLocation& location) {
        m_db.SetExplicitLocation(true, location.m_strDirectory.GetText());
        CDBConnectionSmartPtr scope;
        m_bOk = m_db.InitializeForConversion(location, false, scope);
    }
    ~COpenedServerDb() { m_db.CleanupForConversionUpgradeMove(); }
    bool Ok() const { return m_bOk; }
    NBServerDbSnapshot Snapshot() { return NBServerDbSnapshot(m_db); }

private:
    CNimbraServerDB m_db;
    bool m_bOk = false;
};

class AdminStorageEndToEndTest : public NBWithPgDatabase<AdministratorSuite> {
protected:
    static void SetPgLocation(CServerDbLocation& location) {
        location.Clear();
        location.m_nType = CServerDbLocation::kODBC;
        location.m_strDataSource = s_pDatabase->DataSource().c_str();
        location.m_strUserName = s_pDatabase->User().c_str();
        location.m_strPassword = s_pDatabase->Password().c_str();
        location.m_nVendor = kPostgreSQLVendor;
    }
    static void SetNativeLocation(CServerDbLocation& location) {
        location.Clear();
        location.m_nType = CServerDbLocation::kNative;
        location.m_strDirectory = s_pServers->Home().Path("NBServDb").c_str();
    }
    // A user's logon on the default project: empty when it was taken.
    static std::string UserLogonFailure() {
        nb_record_road_client::CClient user;
        if (!user.ConnectAndLogOn(Port(), "Administrator", s_pServers->GetAdminPassword())) {
            return user.Failure();
        }
        user.LogOff();
        return std::string();
    }
    // 319 to the destination, then 320 until the worker ends; its lines.
    std::string Convert(const CServerDbLocation& destination) {
        CNBReqAdminConvertServerDb convert;
        destination.CopyTo(convert.m_destination);
        std::unique_ptr<CNBRequest> started = m_pAdmin->Ask(convert);
        EXPECT_EQ(CAdminClient::Status(started), 0) << CAdminClient::Text(started);
        std::string lines;
        const auto deadline = std::chrono::steady_clock::now() + kConversionBound;
        int32_t code = kConvertStatusRunning;
        while (code == kConvertStatusRunning && std::chrono::steady_clock::now() < deadline) {
            auto status = AnswerAs<CNBReqAdminGetServerDbConvertStatusResp>(
                m_pAdmin->AskType(kMsgTypeAdminGetServerDbConvertStatus));
            if (status == nullptr) {
                ADD_FAILURE() << "no status answer";
                break;
            }
            code = status->m_nConvertStatus;
            if (!status->m_strNotes.IsEmpty()) {
                lines += std::string(status->m_strNotes.GetText()) + "\r\n";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(code, kConvertStatusDone) << lines << s_pServers->Log();
        return lines;
    }
    // 321 storing the destination, then giving the lock back.
    void StoreAndRelease(const CServerDbLocation& destination) {
        CNBReqAdminEndServDbConvProcess store;
        store.m_bUseConverted = true;
        destination.CopyTo(store.m_destination);
        std::unique_ptr<CNBRequest> stored = m_pAdmin->Ask(store);
        ASSERT_EQ(CAdminClient::Status(stored), 0) << CAdminClient::Text(stored);
        EXPECT_NE(UserLogonFailure().find("status 205"), std::string::npos);
        CNBReqAdminEndServDbConvProcess release;
        EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(release)), 0);
        // Nobody logs on until the restart.
        EXPECT_NE(UserLogonFailure().find("status 207"), std::string::npos);
        m_pAdmin->LogOff();
        m_pAdmin.reset();
    }
    // The servers started again on the stored location, and logged on to;
    // projectsLoad: the default project is loaded and takes a user.
    void RestartAndLogOn(int16_t type, bool projectsLoad) {
        s_pServers->Restart();
        if (projectsLoad) {
            ASSERT_TRUE(s_pServers->IsRunning()) << s_pServers->Output() << s_pServers->Log();
            EXPECT_EQ(UserLogonFailure(), "");
        } else {
            ASSERT_NE(s_pServers->Output().find(
                          "The issue server listens on 127.0.0.1:" + std::to_string(Port()) + "."),
                      std::string::npos)
                << s_pServers->Output();
        }
        m_pAdmin = std::make_unique<CAdminClient>(Port());
        std::unique_ptr<CNBRequest> answer =
            m_pAdmin->LogOn("Administrator", s_pServers->GetAdminPassword());
        ASSERT_EQ(CAdminClient::Status(answer), 0) << CAdminClient::Text(answer);
        auto running = AnswerAs<CNBReqGetCurServDbLocationForEditResp>(
            m_pAdmin->AskType(kMsgTypeGetCurServDbLocationForEdit));
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->m_location.m_nType, type);
        EXPECT_FALSE(running->m_bOtherLocationStored);
    }
};

TEST_F(AdminStorageEndToEndTest, TheLockKeepsUsersOutAndABadDestinationStartsNothing) {
    // A user on a project keeps the lock away.
    nb_record_road_client::CClient user;
    ASSERT_TRUE(user.ConnectAndLogOn(Port(), "Administrator", s_pServers->GetAdminPassword()))
        << user.Failure();
    std::unique_ptr<CNBRequest> refused = m_pAdmin->AskType(kMsgTypeAdminBeginServDbConvDestConfig);
    EXPECT_EQ(CAdminClient::Status(refused), 206);
    EXPECT_EQ(CAdminClient::Text(refused),
              "You cannot convert the server database while other users are logged in.");
    EXPECT_TRUE(user.LogOff());

    // Without the lock nothing is converted.
    CNBReqAdminConvertServerDb convert;
    SetPgLocation(convert.m_destination);
    EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(convert)), 5);

    ASSERT_EQ(CAdminClient::Status(m_pAdmin->AskType(kMsgTypeAdminBeginServDbConvDestConfig)), 0);
    EXPECT_NE(UserLogonFailure().find("status 205"), std::string::npos);

    struct Case {
        const char* label;
        CServerDbLocation destination;
    };
    Case cases[2];
    cases[0].label = "native to native";
    SetNativeLocation(cases[0].destination);
    cases[0].destination.m_strDirectory = s_pServers->Home().Path("Elsewhere").c_str();
    cases[1].label = "a data source that does not answer";
    SetPgLocation(cases[1].destination);
    cases[1].destination.m_strDataSource = "nimbra-no-such-source";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.destination.CopyTo(convert.m_destination);
        auto answer = AnswerAs<CNBReqAdminConvertServerDbResp>(m_pAdmin->Ask(convert));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetStatus(), 23);
        EXPECT_TRUE(answer->WasRefused());
        EXPECT_NE(answer->m_nResult, 0);
        EXPECT_FALSE(answer->GetMessageText().IsEmpty());
        auto status = AnswerAs<CNBReqAdminGetServerDbConvertStatusResp>(
            m_pAdmin->AskType(kMsgTypeAdminGetServerDbConvertStatus));
        ASSERT_NE(status, nullptr);
        EXPECT_NE(status->m_nConvertStatus, kConvertStatusRunning);
        EXPECT_TRUE(status->m_strNotes.IsEmpty()) << status->m_strNotes.GetText();
    }

    // Given back, the lock lets users in again.
    CNBReqAdminEndServDbConvProcess release;
    EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(release)), 0);
    EXPECT_EQ(UserLogonFailure(), "");
}

TEST_F(AdminStorageEndToEndTest, TheLiveServerDatabaseGoesToPostgreSQLAndBack) {
    CServerDbLocation pg;
    SetPgLocation(pg);
    CServerDbLocation native;
    SetNativeLocation(native);

    // The empty database takes the server tables (314), without the rows a
    // new server database starts with, as a destination must be empty.
    CNBRequestAdminCreateServerDbTablesOnRDBMS tables;
    pg.CopyTo(tables.m_location);
    tables.m_bInsertDefaultRecords = false;
    std::unique_ptr<CNBRequest> made = m_pAdmin->Ask(tables);
    ASSERT_EQ(CAdminClient::Status(made), 0) << CAdminClient::Text(made);

    ASSERT_EQ(CAdminClient::Status(m_pAdmin->AskType(kMsgTypeAdminBeginServDbConvDestConfig)), 0);
    const std::string lines = Convert(pg);
    // Each line carries its time.
    EXPECT_EQ(lines.rfind("[", 0), 0u) << lines;
    EXPECT_NE(lines.find("] Nimbra Pro server database was converted successfully."),
              std::string::npos)
        << lines;
    const CServersKey key(s_pServers->Home().Root());
    COpenedServerDb copy(pg);
    ASSERT_TRUE(copy.Ok());
    const NBServerDbSnapshot onPg = copy.Snapshot();
    ASSERT_NO_FATAL_FAILURE(StoreAndRelease(pg));

    s_pServers->Stop();
    {
        COpenedServerDb source(native);
        ASSERT_TRUE(source.Ok());
        ExpectSameRecords(source.Snapshot(), onPg);
    }
    // The default project's folder is stored relative to the native server
    // database's, and the server on PostgreSQL finds it there.
    ASSERT_NO_FATAL_FAILURE(RestartAndLogOn(CServerDbLocation::kODBC, true));

    // Back to native into the server's own folder, the PostgreSQL records as
    // they stand when the lock keeps everyone out.
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->AskType(kMsgTypeAdminBeginServDbConvDestConfig)), 0);
    const NBServerDbSnapshot before = copy.Snapshot();
    Convert(native);
    ASSERT_NO_FATAL_FAILURE(StoreAndRelease(native));
    s_pServers->Stop();
    {
        COpenedServerDb back(native);
        ASSERT_TRUE(back.Ok());
        ExpectSameRecords(before, back.Snapshot());
    }
    ASSERT_NO_FATAL_FAILURE(RestartAndLogOn(CServerDbLocation::kNative, true));
}

}  // namespace nb_admin_storage_end_to_end_test
