#pragma once
// Real projects for the project database's tests, on either back end: a
// native project in a temporary folder (every table created through its
// manager, the owner lock's row) or a PostgreSQL project (a fresh database
// with the project schema, the owner lock's row, the project's row and a
// pooled connection definition), each with the attachment and Fenlark
// folders.
//
//     nb_nimbra_test::NBNativeProject project;   // or NBPgProject
//     nb_nimbra_test::NBTestNimbraDatabase db;
//     ASSERT_TRUE(project.Ok() && project.Open(db));
//
// A test over both back ends takes MakeProject(GetParam()) and is
// instantiated with NB_BOTH_BACK_ENDS(suite).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "serverbase/database/connection_holder.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_table_test_support.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_nimbra_test {

// The project database with its managers in reach of a test.
class NBTestNimbraDatabase : public CNimbraDatabase {
public:
    using CNimbraDatabase::m_AuditLogTblMgr;
    using CNimbraDatabase::m_CustomFieldItemTblMgr;
    using CNimbraDatabase::m_CustomFieldValueTblMgr;
    using CNimbraDatabase::m_DbOptionsTblMgr;
    using CNimbraDatabase::m_DefectEventTblMgr;
    using CNimbraDatabase::m_DetailReportTblMgr;
    using CNimbraDatabase::m_DistributionReportTblMgr;
    using CNimbraDatabase::m_EmailTemplateTblMgr;
    using CNimbraDatabase::m_FieldDefinitionsTblMgr;
    using CNimbraDatabase::m_FieldNameTblMgr;
    using CNimbraDatabase::m_FieldProductTblMgr;
    using CNimbraDatabase::m_FieldRelationshipTblMgr;
    using CNimbraDatabase::m_FileAttachmentTblMgr;
    using CNimbraDatabase::m_FilterDisplayLineTblMgr;
    using CNimbraDatabase::m_FilterTblMgr;
    using CNimbraDatabase::m_HyperlinkTblMgr;
    using CNimbraDatabase::m_ListReportTblMgr;
    using CNimbraDatabase::m_ListWinAttributeTblMgr;
    using CNimbraDatabase::m_ListWinColAttributeTblMgr;
    using CNimbraDatabase::m_ReportChartTblMgr;
    using CNimbraDatabase::m_ReportIdTblMgr;
    using CNimbraDatabase::m_RuleActionsTblMgr;
    using CNimbraDatabase::m_TaskTblMgr;
    using CNimbraDatabase::m_TestConfigTblMgr;
    using CNimbraDatabase::m_TrendReportTblMgr;
    using CNimbraDatabase::m_UserGroupTblMgr;
    using CNimbraDatabase::m_UserSettingsTblMgr;
    using CNimbraDatabase::m_StateTblMgr;
    using CNimbraDatabase::m_EventTblMgr;
    using CNimbraDatabase::m_TransitionTblMgr;

    // Creates every table of a native project through its manager, with the
    // owner lock's row, then lets the directory go again.
    bool BuildNativeProject(const std::string& directory) {
        m_strDatabaseDirectory.Assign(directory.c_str());
        m_nConnectionType = kConnectionTypeNative;
        CreateTableObjects(kConnectionTypeNative, 0);
        if (!InitializeDBConnection()) {
            return false;
        }
        bool ok = true;
        for (uint32_t i = 1; i <= m_allTables.GetCount(); ++i) {
            CTblMgr* manager = m_allTables.PtrAt<CTblMgr>(i);
            manager->SetProjectID(1);
            ok = ok && manager->Initialize(&m_connectionMgr) && CreateDbTableWithLogging(manager);
        }
        ok = ok && m_OwnershipLockTblMgr.Initialize(&m_connectionMgr) &&
             CreateDbTableWithLogging(&m_OwnershipLockTblMgr) &&
             m_OwnershipLockTblMgr.InsertNewOwnerLockRecord(kDatabaseVersion);
        Uninitialize(true);
        return ok;
    }

    // Runs the steps in one transaction of their own, as their callers do;
    // committed only when they all succeed.
    bool RunInTransaction(const std::function<bool()>& steps) {
        CDBConnectionSmartPtr holder;
        if (!GetDBConnection(holder) || !holder.StartTransaction()) {
            return false;
        }
        if (!steps()) {
            holder.RollbackTransaction();
            return false;
        }
        return CommitTransactionWithFileFlushing(holder);
    }
};

inline constexpr char kTestProjectUUID[] = "{5A1C0E2B-0000-4000-8000-000000000001}";

enum class NBBackEnd { kNative, kPostgres };

// A project's folder with its attachment and Fenlark folders, and how the
// database opens it.
class NBTestProject {
public:
    NBTestProject() : m_strDir(m_folder.Root() + "/") {
        for (const char* folder : {"Attach", "Fenlark_In", "Fenlark_Out"}) {
            std::filesystem::create_directory(Path(folder));
        }
    }
    virtual ~NBTestProject() = default;
    NBTestProject(const NBTestProject&) = delete;
    NBTestProject& operator=(const NBTestProject&) = delete;

    const std::string& Dir() const { return m_strDir; }
    std::string Path(const std::string& name) const { return m_strDir + name; }
    bool Ok() const { return m_bOk; }
    virtual bool IsNative() const = 0;
    virtual int16_t ConnectionType() const = 0;
    virtual int32_t ConnectionId() const = 0;

    bool Open(CNimbraDatabase& db, uint8_t conversionMode = 0,
              const char* uuid = kTestProjectUUID) const {
        int32_t lockStatus = 0;
        return db.Initialize(ConnectionType(), ConnectionId(), m_strDir.c_str(), &lockStatus, true,
                             uuid, conversionMode) &&
               db.OpenDatabaseTables();
    }
    static void Close(CNimbraDatabase& db) {
        db.CloseAllTables();
        db.Uninitialize(false);
    }

protected:
    bool m_bOk = false;

private:
    NBTempFolder m_folder;
    std::string m_strDir;
};

class NBNativeProject : public NBTestProject {
public:
    NBNativeProject() {
        NBTestNimbraDatabase builder;
        m_bOk = builder.BuildNativeProject(Dir());
    }
    bool IsNative() const override { return true; }
    int16_t ConnectionType() const override { return kConnectionTypeNative; }
    int32_t ConnectionId() const override { return -1; }
};

// The project's row carries project id 3, so a project id of 1 shows a
// database that did not read it.
class NBPgProject : public NBTestProject {
public:
    static constexpr int32_t kProjectId = 3;

    NBPgProject() {
        if (!m_db.Ok()) {
            m_strError = m_db.Error();
            return;
        }
        const std::string version = CHalvornDatabase::kDatabaseVersion;
        if (!m_db.Pg().Exec("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '" + version +
                            "')") ||
            !m_db.Pg().Exec("INSERT INTO NBPROJECTS (PROJECTID, NBProjName, NBProjUUID, "
                            "NBProjVers, NBServUUID, NBServDBID) VALUES (3, 'Test', '" +
                            std::string(kTestProjectUUID) + "', '" + version + "', '', 0)")) {
            m_strError = "the project rows could not be written";
            return;
        }
        m_nDefinitionId = NextDefinitionId();
        if (!GetDBConnectionPool().AddRDBMSConnection(
                *PoolDefinition(m_db.Pg(), m_nDefinitionId, 1, 4))) {
            m_strError = "the connection definition was refused";
            return;
        }
        m_bOk = true;
    }
    ~NBPgProject() override {
        if (m_bOk) {
            GetDBConnectionPool().RemoveRDBMSConnection(m_nDefinitionId);
        }
    }
    bool IsNative() const override { return false; }
    int16_t ConnectionType() const override { return kConnectionTypeODBC; }
    int32_t ConnectionId() const override { return m_nDefinitionId; }
    const std::string& Error() const { return m_strError; }
    const NBPgTestDatabase& Pg() const { return m_db.Pg(); }

private:
    static int32_t NextDefinitionId() {
        static int32_t next = 900;
        return ++next;
    }

    NBQtTableDatabase m_db{kNBPgProjectSchema};
    std::string m_strError;
    int32_t m_nDefinitionId = -1;
};

inline std::unique_ptr<NBTestProject> MakeProject(NBBackEnd backEnd) {
    if (backEnd == NBBackEnd::kNative) {
        return std::make_unique<NBNativeProject>();
    }
    return std::make_unique<NBPgProject>();
}

inline std::string BackEndName(const ::testing::TestParamInfo<NBBackEnd>& info) {
    return info.param == NBBackEnd::kNative ? "Native" : "Postgres";
}

#define NB_BOTH_BACK_ENDS(suite)                                                      \
    INSTANTIATE_TEST_SUITE_P(BothBackEnds, suite,                                     \
                             ::testing::Values(nb_nimbra_test::NBBackEnd::kNative,    \
                                               nb_nimbra_test::NBBackEnd::kPostgres), \
                             nb_nimbra_test::BackEndName)

}  // namespace nb_nimbra_test
