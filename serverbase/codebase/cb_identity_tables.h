#pragma once
// The native identity tables (serverbase/tables/identity_tables.h). OWNERLCK and
// SERVERID are held open exclusively by the server that owns the database;
// that open is the only lock between servers. Their one row is written only
// by InsertNewOwnerLockRecord: a generic record write on them fails.
// NBPROJECTS exists for the relational twin; natively it keeps no rows and
// every native project database holds project 1.

#include <cstdint>

#include "serverbase/codebase/cb_db_tbl_generic.h"
#include "serverbase/tables/identity_tables.h"

class CCbDbTblOwnershipLock : public CCbDbTblOf<COwnershipLockDesc>,
                              public COwnershipLockTblGeneric {
public:
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* expectedVersion,
                            int32_t* status, CNBString* storedVersion) override;
    bool InsertNewOwnerLockRecord(const char* version) override;
};

class CCbDbTblServerID : public CCbDbTblOf<CServerIDDesc>, public CServerIDTblGeneric {
public:
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                            int32_t referenceId, int32_t* status) override;
    bool InsertNewOwnerLockRecord() override;
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                            bool& inUse) override;
};

class CCbDbTblNBProjects : public CCbDbTblOf<CNBProjectsDesc>, public CNBProjectsTblGeneric {
public:
    int32_t GetProjectIDByUUID(const char* projectUUID) override;
    // Rows live only in the relational twin.
    bool InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t) override { return true; }
    bool WriteEachField(CItemWithDBRecordId*, int32_t) override { return true; }
    bool ReadEachField(CItemWithDBRecordId*) override { return true; }
};
