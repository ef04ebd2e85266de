#pragma once
// A real native project in a temporary folder for the project database's
// tests: every table created through its manager, the owner lock's row, and
// the attachment and Fenlark folders.
//
//     nb_nimbra_test::NBNativeProject project;
//     nb_nimbra_test::NBTestNimbraDatabase db;
//     ASSERT_TRUE(project.Ok() && project.Open(db));

#include <filesystem>
#include <string>

#include "server/database/nimbra_database.h"
#include "server/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_nimbra_test {

// The project database with its managers in reach of a test.
class NBTestNimbraDatabase : public CNimbraDatabase {
public:
    using CNimbraDatabase::m_AuditLogTblMgr;
    using CNimbraDatabase::m_CustomFieldItemTblMgr;
    using CNimbraDatabase::m_CustomFieldValueTblMgr;
    using CNimbraDatabase::m_DbOptionsTblMgr;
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
    using CNimbraDatabase::m_TrendReportTblMgr;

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
};

class NBNativeProject {
public:
    NBNativeProject() : m_strDir(m_folder.Root() + "/") {
        NBTestNimbraDatabase builder;
        m_bOk = builder.BuildNativeProject(m_strDir);
        for (const char* folder : {"Attach", "Fenlark_In", "Fenlark_Out"}) {
            std::filesystem::create_directory(Path(folder));
        }
    }
    const std::string& Dir() const { return m_strDir; }
    std::string Path(const std::string& name) const { return m_strDir + name; }
    bool Ok() const { return m_bOk; }

    bool Open(CNimbraDatabase& db, uint8_t conversionMode = 0) const {
        int32_t lockStatus = 0;
        return db.Initialize(kConnectionTypeNative, -1, m_strDir.c_str(), &lockStatus, true,
                             "{5A1C0E2B-0000-4000-8000-000000000001}", conversionMode) &&
               db.OpenDatabaseTables();
    }
    static void Close(CNimbraDatabase& db) {
        db.CloseAllTables();
        db.Uninitialize(false);
    }

private:
    NBTempFolder m_folder;
    std::string m_strDir;
    bool m_bOk = false;
};

}  // namespace nb_nimbra_test
