// An RDBMS project made over loopback on the servers make run starts, in a
// fresh PostgreSQL database: the connection stored through the options save,
// the tables checked and created, the project created with 86 and loaded by
// the running server, let go of by the list and added back as an existing
// database, then destroyed with 297; one more made by the project dialog;
// the connection removed.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/db_list.h"
#include "tests/server/admin_client.h"
#include "tests/support/pg_test_database.h"

namespace nb_admin_rdbms_end_to_end_test {

using namespace nb_admin_client;

class CDestroyRequest : public CNBRequestDestroyRDBMSProject {
public:
    explicit CDestroyRequest(int32_t id) { m_recordIds.AddUnique(id); }
};

class AdminRdbmsEndToEndTest : public NBWithPgDatabase<AdministratorSuite> {
protected:
    uint8_t SaveConnection(const CNBDbRDBMSConnection& connection) {
        return nb_admin_client::SaveConnection(*m_pAdmin, connection);
    }
    std::unique_ptr<CNBDbRDBMSConnection> StoredConnection() {
        return nb_admin_client::StoredConnection(*m_pAdmin, s_pDatabase->DataSource());
    }
    std::unique_ptr<CNBDbProject> Settled(const char* name) {
        return SettledProject(*m_pAdmin, name);
    }
};

TEST_F(AdminRdbmsEndToEndTest, CreatedRDBMSProjectLoadsAndIsDestroyed) {
    CNBDbRDBMSConnection reach;
    reach.m_strDataSource = s_pDatabase->DataSource().c_str();
    reach.m_strUserName = s_pDatabase->User().c_str();
    reach.m_strPassword = s_pDatabase->Password().c_str();
    ASSERT_EQ(SaveConnection(reach), 0) << s_pServers->ServerOutput();
    std::unique_ptr<CNBDbRDBMSConnection> stored = StoredConnection();
    ASSERT_NE(stored, nullptr);
    // The connection comes back with the placeholder, which reaches the
    // stored password for the same database and user.
    ASSERT_TRUE(stored->m_strPassword.Equals(PasswordPlaceholder));

    CNBAdminVerifyTablesExistForRDBMSConnRequest verify;
    verify.m_connection.CopyFrom(*stored);
    auto empty = AnswerAs<CNBAdminVerifyTablesExistForRDBMSConnResponse>(m_pAdmin->Ask(verify));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetStatus(), 0) << empty->GetMessageText().GetText();
    EXPECT_FALSE(empty->m_bTablesExist);

    CNBAdminCreateTablesForProjectDBRequest tables;
    tables.m_connection.CopyFrom(*stored);
    tables.m_nVendor = 3;
    std::unique_ptr<CNBRequest> made = m_pAdmin->Ask(tables);
    ASSERT_EQ(CAdminClient::Status(made), 0) << CAdminClient::Text(made);
    auto full = AnswerAs<CNBAdminVerifyTablesExistForRDBMSConnResponse>(m_pAdmin->Ask(verify));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetStatus(), 0) << full->GetMessageText().GetText();
    EXPECT_TRUE(full->m_bTablesExist);

    CNBRequestCreateDataBase create;
    create.m_project.m_strDescription = "Remote";
    create.m_project.m_strDirectory = "Remote";
    create.m_project.m_nProjectType = CNBDbProject::kRDBMSProject;
    create.m_project.m_strProjectName = "Remote";
    create.m_project.m_nConnectionId = stored->GetRecordID();
    create.m_project.m_connection.CopyFrom(*stored);
    std::unique_ptr<CNBRequest> created = m_pAdmin->Ask(create);
    ASSERT_EQ(CAdminClient::Status(created), 0) << CAdminClient::Text(created);
    std::unique_ptr<CNBDbProject> remote = Settled("Remote");
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->m_nLoadStatus, kLoadStatusLoaded) << s_pServers->Log();
    EXPECT_EQ(s_pDatabase->Query("SELECT NBProjName, NBServDBID FROM NBPROJECTS"),
              "Remote|" + std::to_string(remote->GetRecordID()));
    // The same name again is taken in the database.
    create.m_project.m_strDescription = "Remote again";
    create.m_project.m_strDirectory = "RemoteAgain";
    EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(create)), 219);

    // This server's listed project is not offered for adding.
    CNBRequestGetAvailProjectsForRDBMS available;
    available.m_connection.CopyFrom(*stored);
    auto offered = AnswerAs<CNBRequestGetAvailProjectsForRDBMSResp>(m_pAdmin->Ask(available));
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->GetStatus(), 0);
    EXPECT_EQ(offered->m_projects.GetCount(), 0);

    // An active project is not destroyed; an inactive one is.
    CDestroyRequest destroy(remote->GetRecordID());
    EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(destroy)), 222);
    CNBWebAdminActivateProjectsRequest deactivate;
    deactivate.m_projectIds.AddUnique(remote->GetRecordID());
    deactivate.m_bActive = false;
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(deactivate)), 0);
    ASSERT_NE(Settled("Remote"), nullptr);

    // Let go of by the list alone (84), the project stays in its database,
    // is offered again and comes back as an existing database (83).
    CNBRequestDeleteDataBase letGo;
    letGo.m_recordIds.AddUnique(remote->GetRecordID());
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(letGo)), 0);
    EXPECT_EQ(Settled("Remote"), nullptr);
    auto again = AnswerAs<CNBRequestGetAvailProjectsForRDBMSResp>(m_pAdmin->Ask(available));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetStatus(), 0);
    EXPECT_EQ(again->m_projects.GetCount(), 1);
    CNBRequestAddEditDataBase add;
    auto existing = std::make_unique<CNBDbProject>();
    existing->SetRecordID(-1);
    existing->m_strDescription = "Remote";
    existing->m_strDirectory = "Remote";
    existing->m_nProjectType = CNBDbProject::kRDBMSProject;
    existing->m_strProjectName = "Remote";
    existing->m_nConnectionId = stored->GetRecordID();
    existing->m_connection.CopyFrom(*stored);
    existing->m_bActive = false;
    add.m_projects.AddInListOrder(existing.release());
    std::unique_ptr<CNBRequest> added = m_pAdmin->Ask(add);
    ASSERT_EQ(CAdminClient::Status(added), 0) << CAdminClient::Text(added);
    remote = Settled("Remote");
    ASSERT_NE(remote, nullptr);
    EXPECT_FALSE(remote->m_strProjectUUID.IsEmpty());
    EXPECT_FALSE(remote->m_bNeedsUpgrade);
    // The row names this server's new record.
    EXPECT_EQ(s_pDatabase->Query("SELECT NBProjName, NBServDBID FROM NBPROJECTS"),
              "Remote|" + std::to_string(remote->GetRecordID()));

    destroy.m_recordIds.RemoveAllItems();
    destroy.m_recordIds.AddUnique(remote->GetRecordID());
    std::unique_ptr<CNBRequest> destroyed = m_pAdmin->Ask(destroy);
    EXPECT_EQ(CAdminClient::Status(destroyed), 0) << CAdminClient::Text(destroyed);
    EXPECT_EQ(Settled("Remote"), nullptr);

    // The project dialog creates one in the same database too (298, 300).
    CNBRequestAdminAddEditProject begin;
    begin.m_nEditMode = kProjectEditNew;
    begin.m_nProjectId = -1;
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(begin)), 0);
    CNBRequestAdminSaveEditProject save;
    save.m_project.m_strDescription = "Dialog";
    save.m_project.m_strDirectory = "Dialog";
    save.m_project.m_nProjectType = CNBDbProject::kRDBMSProject;
    save.m_project.m_strProjectName = "Dialog";
    save.m_project.m_nConnectionId = stored->GetRecordID();
    save.m_project.m_connection.CopyFrom(*stored);
    save.m_nEditMode = kProjectEditNew;
    std::unique_ptr<CNBRequest> saved = m_pAdmin->Ask(save);
    ASSERT_EQ(CAdminClient::Status(saved), 0) << CAdminClient::Text(saved);
    std::unique_ptr<CNBDbProject> dialog = Settled("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_nLoadStatus, kLoadStatusLoaded) << s_pServers->Log();
    deactivate.m_projectIds.RemoveAllItems();
    deactivate.m_projectIds.AddUnique(dialog->GetRecordID());
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(deactivate)), 0);
    ASSERT_NE(Settled("Dialog"), nullptr);

    // Added back through the dialog (mode 3): a claim the database refuses
    // leaves no definition behind; once it is allowed the row names the new
    // definition.
    letGo.m_recordIds.RemoveAllItems();
    letGo.m_recordIds.AddUnique(dialog->GetRecordID());
    ASSERT_EQ(CAdminClient::Status(m_pAdmin->Ask(letGo)), 0);
    ASSERT_TRUE(
        s_pDatabase->Exec("CREATE FUNCTION nb_refuse_claim() RETURNS trigger LANGUAGE plpgsql AS "
                          "$$ BEGIN RAISE EXCEPTION 'claim refused'; END $$; "
                          "CREATE TRIGGER nb_refuse_claim BEFORE UPDATE ON NBPROJECTS FOR EACH ROW "
                          "EXECUTE FUNCTION nb_refuse_claim()"));
    // Let go of, the row names no server.
    const std::string letGoRow = "Dialog|0";
    EXPECT_EQ(s_pDatabase->Query("SELECT NBProjName, NBServDBID FROM NBPROJECTS"), letGoRow);
    auto addBack = [&] {
        CNBRequestAdminAddEditProject again;
        again.m_nEditMode = kProjectEditAddExisting;
        again.m_nProjectId = -1;
        EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(again)), 0);
        save.m_nEditMode = kProjectEditAddExisting;
        save.m_project.m_bActive = false;
        return m_pAdmin->Ask(save);
    };
    std::unique_ptr<CNBRequest> refused = addBack();
    EXPECT_NE(CAdminClient::Status(refused), 0);
    EXPECT_EQ(Settled("Dialog"), nullptr);
    EXPECT_EQ(s_pDatabase->Query("SELECT NBProjName, NBServDBID FROM NBPROJECTS"), letGoRow);
    ASSERT_TRUE(s_pDatabase->Exec("DROP TRIGGER nb_refuse_claim ON NBPROJECTS"));
    std::unique_ptr<CNBRequest> readded = addBack();
    ASSERT_EQ(CAdminClient::Status(readded), 0) << CAdminClient::Text(readded);
    dialog = Settled("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(s_pDatabase->Query("SELECT NBProjName, NBServDBID FROM NBPROJECTS"),
              "Dialog|" + std::to_string(dialog->GetRecordID()));
    destroy.m_recordIds.RemoveAllItems();
    destroy.m_recordIds.AddUnique(dialog->GetRecordID());
    EXPECT_EQ(CAdminClient::Status(m_pAdmin->Ask(destroy)), 0);
    EXPECT_EQ(Settled("Dialog"), nullptr);

    stored->SetDeleted(true);
    EXPECT_EQ(SaveConnection(*stored), 0);
    EXPECT_EQ(StoredConnection(), nullptr);
}

}  // namespace nb_admin_rdbms_end_to_end_test
