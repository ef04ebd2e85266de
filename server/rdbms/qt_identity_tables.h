#pragma once
// The relational identity tables (server/tables/identity_tables.h): OWNERLCK,
// the format version of the database's tables, and NBPROJECTS, the projects a
// shared database holds, keyed by their project id. A relational database is
// not locked by holding a table: OWNERLCK only checks the version.

#include <cstdint>

#include "model/serverdb/project_info.h"
#include "server/rdbms/qt_db_tbl_generic.h"
#include "server/rdbms/qt_row_archive.h"
#include "server/tables/identity_tables.h"

class CQtDbTblOwnershipLock : public CQtDbTblGeneric, public COwnershipLockTblGeneric {
public:
    CQtDbTblOwnershipLock() : CQtDbTblGeneric(COwnershipLockDesc::kTableName, kTableKindGlobal) {}

    // An empty stored version passes any expected one.
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* expectedVersion,
                            int32_t* status, CNBString* storedVersion) override;
    bool InsertNewOwnerLockRecord(const char* version) override;
};

class CQtDbTblNBProjects : public CQtDbTblRows<CNBProjectsDesc, CNBProjectInfo, CQtDbTblNBProjects>,
                           public CNBProjectsTblGeneric {
public:
    using D = CNBProjectsDesc;
    static constexpr char kClassName[] = "CQtDbTblNBProjects";

    CQtDbTblNBProjects() : CQtDbTblRows(kTableKindProjectList) {}

    // The project id is the row's key, written by the frame.
    template <class Ar>
    static void Columns(Ar& ar, CNBProjectInfo& r) {
        ar.Text(D::NBProjName, r.m_strName);
        ar.Text(D::NBProjUUID, r.m_strUUID);
        ar.Text(D::NBProjVers, r.m_strVersion);
        ar.Text(D::NBServUUID, r.m_strServerUUID);
        ar.Long(D::NBServDBID, r.m_nServerDbId);
    }
    static int32_t RowId(const CNBProjectInfo& r) { return r.m_nProjectId; }
    static void SetRowId(CNBProjectInfo& r, int32_t id) { r.m_nProjectId = id; }

    // 0 when no row holds the UUID (compared exactly).
    int32_t GetProjectIDByUUID(const char* projectUUID) override;
};
