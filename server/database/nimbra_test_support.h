#pragma once
// A real native project in a temporary folder for the record operations'
// tests: every table created through its manager, the owner lock's row, and
// the project's three folders.
//
//     nb_nimbra_test::NativeProject project;
//     nb_nimbra_test::TestNimbraDatabase db;
//     ASSERT_TRUE(project.Ok() && project.Open(db) && db.OpenDatabaseTables());

#include <filesystem>
#include <string>

#include "server/database/nimbra_database.h"
#include "server/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_nimbra_test {

// The database with its managers in reach.
class TestNimbraDatabase : public CNimbraDatabase {
public:
    using CNimbraDatabase::m_AuditLogTblMgr;
    using CNimbraDatabase::m_DbOptionsTblMgr;
    using CNimbraDatabase::m_FileAttachmentTblMgr;
    using CNimbraDatabase::m_HyperlinkTblMgr;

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

class NativeProject {
public:
    NativeProject() : m_strDir(m_folder.Root() + "/") {
        TestNimbraDatabase builder;
        m_bOk = builder.BuildNativeProject(m_strDir);
        for (const char* folder : {"Attach", "Fenlark_In", "Fenlark_Out"}) {
            std::filesystem::create_directory(Path(folder));
        }
    }
    const std::string& Dir() const { return m_strDir; }
    std::string Path(const std::string& name) const { return m_strDir + name; }
    bool Ok() const { return m_bOk; }

    // Initialized with its tables open.
    bool Open(CNimbraDatabase& db) const {
        int32_t lockStatus = 0;
        return db.Initialize(kConnectionTypeNative, -1, m_strDir.c_str(), &lockStatus, true,
                             "{5A1C0E2B-0000-4000-8000-000000000001}", 0) &&
               db.OpenDatabaseTables();
    }

private:
    NBTempFolder m_folder;
    std::string m_strDir;
    bool m_bOk = false;
};

}  // namespace nb_nimbra_test
