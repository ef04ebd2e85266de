// The location family: the system ODBC data sources the driver manager
// reports, the validation of an entered location, the web pages' working
// location with its cancel, and the program's check, table creation and
// store on real PostgreSQL databases.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/dropdown_data.h"
#include "common/string_list.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/server_db_location.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_session_location_test {

// unixODBC reads its ini files once per process, so the listing runs in a
// process of its own with a system file and a user file written for it.
void ListSourcesInThisProcess(const std::string& folder) {
    std::ofstream(folder + "/odbc.ini") << "[NimbraSystemSource]\nDriver=PostgreSQL Unicode\n\n"
                                        << "[AnotherSystemSource]\nDriver=PostgreSQL Unicode\n";
    std::ofstream(folder + "/odbcinst.ini") << "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n";
    std::ofstream(folder + "/user.ini") << "[UserOnlySource]\nDriver=PostgreSQL Unicode\n";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder + "/user.ini").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    CNBStringList names;
    if (!CNBAdminSession::ListODBCDataSources(names)) {
        std::exit(2);
    }
    bool system = false;
    bool another = false;
    bool user = false;
    for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
        const std::string name = names.GetAt(i)->GetText();
        system = system || name == "NimbraSystemSource";
        another = another || name == "AnotherSystemSource";
        user = user || name == "UserOnlySource";
    }
    std::exit(system && another && !user ? 0 : 1);
}

TEST(AdminSessionLocation, OnlySystemDataSourcesAreListed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    EXPECT_EXIT(ListSourcesInThisProcess(folder.Root()), ::testing::ExitedWithCode(0), "");
}

TEST(AdminSessionLocation, EntriesTheLocationRefusesAnswerOneWithTheirReason) {
    CNBAdminSession session;
    CServerDbLocation location;
    location.m_nType = CServerDbLocation::kODBC;
    CNBString message;
    EXPECT_EQ(session.ValidateServerDbLocationChange(location, true, message), 1);
    EXPECT_FALSE(message.IsEmpty());
}

TEST(AdminSessionLocation, AKeptPasswordIsHandedOnOnlyToTheStoredLocationsOwnDatabase) {
    CServerDbLocation stored;
    stored.m_nType = CServerDbLocation::kODBC;
    stored.m_strDataSource = "first";
    stored.m_strUserName = "user";
    stored.m_strPassword = "secret";
    CNBString mask(stored.m_strPassword);
    mask.MakeMask();
    struct Case {
        const char* source;
        const char* password;
        const char* expected;
    };
    const Case cases[] = {
        {"first", PasswordPlaceholder.GetText(), "secret"},
        {"first", mask.GetText(), "secret"},
        {"first", "typed", "typed"},
        {"second", PasswordPlaceholder.GetText(), PasswordPlaceholder.GetText()},
        {"second", mask.GetText(), mask.GetText()},
        {"second", "typed", "typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.password);
        CServerDbLocation location;
        ASSERT_TRUE(stored.CopyTo(location));
        CNBDropdownData fields;
        fields.InsertItem(-1, kLocationFieldPassword, c.password);
        fields.InsertItem(-1, kLocationFieldDataSource, c.source);
        CNBAdminSession::ApplyLocationFields(location, fields, stored);
        EXPECT_STREQ(location.m_strPassword.GetText(), c.expected);
        EXPECT_STREQ(location.m_strDataSource.GetText(), c.source);
    }
}

// The stored and the running location as the server's registry and start
// would give them; stores are counted.
class CLocationLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        return m_stored.CopyTo(location);
    }
    bool SaveServerDbLocation(const CServerDbLocation& location, CNBString&) override {
        ++m_nStores;
        return location.CopyTo(m_stored);
    }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    bool GetRunningServerDbLocation(CServerDbLocation& location) override {
        location.Clear();
        location.m_nType = CServerDbLocation::kNative;
        return true;
    }

    CServerDbLocation m_stored;
    int m_nStores = 0;
};

class AdminSessionLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        m_session.SetServerDB(&m_serverDb);
    }
    void TearDown() override { m_serverDb.CloseAllDatabases(); }

    static void PointAt(CServerDbLocation& location, const NBPgTestDatabase& db) {
        location.Clear();
        location.m_nType = CServerDbLocation::kODBC;
        location.m_strDataSource = db.DataSource().c_str();
        location.m_strUserName = db.User().c_str();
        location.m_strPassword = db.Password().c_str();
        location.m_nVendor = kVendorPostgreSQL;
    }
    template <class Response>
    std::unique_ptr<Response> AskFor(CNBRequest& request) {
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(request);
        auto* typed = dynamic_cast<Response*>(answer.get());
        if (typed == nullptr) {
            ADD_FAILURE() << "answer of type " << request.GetType() << " missing";
            return nullptr;
        }
        answer.release();
        return std::unique_ptr<Response>(typed);
    }
    std::string Shown() {
        CNBReqAdminWebDispServerDbLocationPage show;
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(show);
        auto* page = dynamic_cast<CNBReqAdminWebDispServerDbLocationPageResp*>(answer.get());
        return page == nullptr || page->GetStatus() != 0
                   ? std::string("status ") + std::to_string(answer->GetStatus())
                   : page->m_location.m_strDataSource.GetText();
    }

    nb_server_db_test::NBNativeServerDb m_location;
    nb_server_db_test::NBTestServerDB m_serverDb;
    CLocationLink m_link;
    CNBAdminSession m_session{&m_link};
};

TEST_F(AdminSessionLocationTest, TheWebPagesEditTheWorkingLocationAndCancelRestoresIt) {
    m_session.SetFlag(CNBSession::kFlagWeb, true);
    m_link.m_stored.m_nType = CServerDbLocation::kODBC;
    m_link.m_stored.m_strDataSource = "no_such_source";
    m_link.m_stored.m_strUserName = "user";
    m_link.m_stored.m_strPassword = "secret";
    EXPECT_EQ(Shown(), "status 7");

    CNBRequestAdminLoadEditServerDbOptions load;
    ASSERT_EQ(m_session.HandleRequest(load)->GetStatus(), 0);
    EXPECT_EQ(Shown(), "no_such_source");
    CNBReqAdminWebUpdateServerDbLocation update;
    update.AddField(kLocationFieldDataSource, "another_source");
    update.AddField(kLocationFieldPassword, PasswordPlaceholder.GetText());
    ASSERT_EQ(m_session.HandleRequest(update)->GetStatus(), 0);
    EXPECT_EQ(Shown(), "another_source");
    EXPECT_TRUE(m_session.GetEditedLocation()->m_strPassword.Equals(PasswordPlaceholder));

    CNBReqAdminWebEndServerDbLocationEdit cancel;
    auto cancelled = AskFor<CNBReqAdminWebEndServerDbLocationEditResp>(cancel);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->GetStatus(), 0);
    EXPECT_FALSE(cancelled->IsLocationSession());
    EXPECT_EQ(Shown(), "no_such_source");
    EXPECT_STREQ(m_session.GetEditedLocation()->m_strPassword.GetText(), "secret");

    // Unchanged values are not checked: the data source does not exist.
    CNBReqAdminWebEndServerDbLocationEdit save;
    save.m_bSave = true;
    auto saved = AskFor<CNBReqAdminWebEndServerDbLocationEditResp>(save);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetStatus(), 0);
    EXPECT_EQ(saved->m_nResult, 0);
    EXPECT_EQ(saved->m_nConnectionType, CServerDbLocation::kODBC);
    // A changed one is, and refused with its reason.
    save.AddField(kLocationFieldDataSource, "still_no_such_source");
    auto refused = AskFor<CNBReqAdminWebEndServerDbLocationEditResp>(save);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetStatus(), 23);
    EXPECT_NE(refused->m_nResult, 0);
    EXPECT_EQ(std::string(refused->GetMessageText().GetText())
                  .rfind("There is a problem with the server database configuration.\r\n", 0),
              0u)
        << refused->GetMessageText().GetText();
    EXPECT_EQ(m_link.m_nStores, 0);

    // The conversion destination is not there yet.
    CNBRequestAdminCreateServerDbTablesOnRDBMS tables;
    tables.m_nWorkingLocation = 1;
    EXPECT_EQ(m_session.HandleRequest(tables)->GetStatus(), 7);
}

TEST_F(AdminSessionLocationTest, TheProgramChecksCreatesAndStoresALocation) {
    NBPgTestDatabase db;
    ASSERT_TRUE(db.Ok()) << db.Error();

    CNBRequestValidateServerDBLocationChanges validate;
    PointAt(validate.m_location, db);
    auto empty = AskFor<CNBRequestValidateServerDBLocationChangesResp>(validate);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetStatus(), 23);
    EXPECT_EQ(empty->m_nValue, 2);
    EXPECT_NE(
        std::string(empty->GetMessageText().GetText()).find("The required tables were not found."),
        std::string::npos)
        << empty->GetMessageText().GetText();

    CNBRequestAdminCreateServerDbTablesOnRDBMS create;
    PointAt(create.m_location, db);
    auto created = AskFor<CNBRequestAdminCreateServerDbTablesOnRDBMSResp>(create);
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->GetStatus(), 0) << created->GetMessageText().GetText();
    EXPECT_FALSE(created->m_bLocationSession);
    auto usable = AskFor<CNBRequestValidateServerDBLocationChangesResp>(validate);
    ASSERT_NE(usable, nullptr);
    EXPECT_EQ(usable->GetStatus(), 0) << usable->GetMessageText().GetText();
    EXPECT_EQ(usable->m_nValue, 0);
    // A database the builder cannot reach fails with its reasons.
    create.m_location.m_strUserName = "no_such_user";
    auto refused = AskFor<CNBRequestAdminCreateServerDbTablesOnRDBMSResp>(create);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetStatus(), 12);
    EXPECT_EQ(std::string(refused->GetMessageText().GetText())
                  .rfind("There was an error in creating the server database tables on the "
                         "configured RDBMS.\r\n",
                         0),
              0u)
        << refused->GetMessageText().GetText();

    // Stored for the next start, which claims the database anew: another
    // server's claim is let go of.
    ASSERT_TRUE(db.Exec("UPDATE SERVERID SET ServUUID = '{0B0B0B0B-0000-4000-8000-00000000000B}'"));
    CNBReqSaveServerDbLocation save;
    PointAt(save.m_location, db);
    ASSERT_EQ(m_session.HandleRequest(save)->GetStatus(), 0);
    EXPECT_EQ(m_link.m_nStores, 1);
    EXPECT_STREQ(m_link.m_stored.m_strDataSource.GetText(), db.DataSource().c_str());
    EXPECT_EQ(db.Query("SELECT ServUUID FROM SERVERID"), "");
    // The placeholder the program got back stands for the stored password;
    // the same location again is not stored again.
    save.m_location.m_strPassword = PasswordPlaceholder;
    ASSERT_EQ(m_session.HandleRequest(save)->GetStatus(), 0);
    EXPECT_EQ(m_link.m_nStores, 1);

    CNBReqGetCurServDbLocationForEdit current;
    auto shown = AskFor<CNBReqGetCurServDbLocationForEditResp>(current);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetStatus(), 0);
    EXPECT_STREQ(shown->m_location.m_strDataSource.GetText(), db.DataSource().c_str());
    EXPECT_TRUE(shown->m_bOtherLocationStored);
}

}  // namespace nb_admin_session_location_test
