#pragma once
// The relational identity tables (serverbase/tables/identity_tables.h): OWNERLCK,
// the format version of the database's tables, and NBPROJECTS, the projects a
// shared database holds, keyed by their project id. A relational database is
// not locked by holding a table: OWNERLCK only checks the version.

#include <cstdint>

#include "model/serverdb/project_info.h"
#include "serverbase/rdbms/qt_db_tbl_generic.h"
#include "serverbase/rdbms/qt_row_archive.h"
#include "serverbase/tables/identity_tables.h"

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

// What a relational server-database lock answers beyond the version check:
// another server holds the database, the holder's row could not be written,
// the holder presented a stale reference id.
inline constexpr int32_t kLockStatusOtherServer = 8;
inline constexpr int32_t kLockStatusWriteFailed = 16;
inline constexpr int32_t kLockStatusReferenceMismatch = 32;

// SERVERID: which server holds the server database, with the reference id
// that server must present at its next start. A holder takes the database
// again only with the current reference id; another server only after the
// holder has cleared its UUID.
class CQtDbTblServerID : public CQtDbTblGeneric, public CServerIDTblGeneric {
public:
    CQtDbTblServerID() : CQtDbTblGeneric(CServerIDDesc::kTableName, kTableKindGlobal) {}

    // Claims the row: this server's UUID, the reference id plus 1, now.
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                            int32_t referenceId, int32_t* status) override;
    // The one row of a new server database, held by no server.
    bool InsertNewOwnerLockRecord() override;
    // inUse: another server's UUID is stored. Writes nothing.
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                            bool& inUse) override;
    // Releases the database to any server; the reference id stays.
    virtual bool ClearServerUUID();

private:
    // Initialises on the manager and reads the stored UUID; false with the
    // reason as the last error text.
    bool ReadHolder(CCurrentDBConnectionMgr* manager, CNBString& storedUUID);
    // Runs a lock operation; an exception is logged and answers false.
    template <class Op>
    bool GuardLock(Op&& op);
};
