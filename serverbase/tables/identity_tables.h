#pragma once
// The identity tables every database carries, as both back ends store them:
// OWNERLCK (the format version, and the lock a server holds on the
// database), SERVERID (the server database's lock) and NBPROJECTS (which
// project a shared database's rows belong to), with their interfaces and
// managers. In native storage a lock is an exclusive open of the table that
// lasts until the table is closed.
//
//     COwnershipLockTblMgr owner;            // given its table by the database
//     int32_t status = 0;
//     CNBString stored;
//     if (!owner.ObtainDatabaseLock(&connMgr, kDatabaseFormatVersion, &status, &stored)) {
//         // status 2: another holder; 4: stored is another version
//     }

#include <cstdint>

#include "common/nb_string.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CCurrentDBConnectionMgr;

// The format version this release writes and expects.
inline constexpr char kDatabaseFormatVersion[] = "7.0";

// Lock statuses.
inline constexpr int32_t kLockStatusOpenFailed = 2;
inline constexpr int32_t kLockStatusVersionMismatch = 4;

struct COwnershipLockDesc {
    static constexpr char kTableName[] = "OWNERLCK";
    enum Column { idRecord, DbVersion, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {{"idRecord", 'N', 10, 0},
                                                    {"DbVersion", 'C', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CServerIDDesc {
    static constexpr char kTableName[] = "SERVERID";
    enum Column { idRecord, ServUUID, RefID, ServStart, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {{"idRecord", 'N', 10, 0},
                                                    {"ServUUID", 'C', 38, 0},
                                                    {"RefID", 'N', 10, 0},
                                                    {"ServStart", 'T', 8, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
};

struct CNBProjectsDesc {
    static constexpr char kTableName[] = "NBPROJECTS";
    enum Column {
        ProjectID,
        idRecord,
        NBProjName,
        NBProjUUID,
        NBProjVers,
        NBServUUID,
        NBServDBID,
        kColumnCount
    };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},   {"NBProjName", 'C', 32, 0},
        {"NBProjUUID", 'C', 38, 0}, {"NBProjVers", 'C', 10, 0}, {"NBServUUID", 'C', 38, 0},
        {"NBServDBID", 'N', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tProjRecId", "ProjectID", true}};
};

class COwnershipLockTblGeneric {
public:
    virtual ~COwnershipLockTblGeneric() = default;
    // Opens the table exclusively and compares its stored version, byte for
    // byte, with the expected one. status (when given): 2 the open failed, 4
    // another version; storedVersion (when given) gets what the table holds.
    // The table stays open after a version mismatch too.
    virtual bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* expectedVersion,
                                    int32_t* status, CNBString* storedVersion) = 0;
    // Appends the one row (id 1) with the version cut to its column.
    virtual bool InsertNewOwnerLockRecord(const char* version) = 0;
};

class CServerIDTblGeneric {
public:
    virtual ~CServerIDTblGeneric() = default;
    // The lock. status (when given): 2 the exclusive open failed.
    virtual bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                                    int32_t referenceId, int32_t* status) = 0;
    virtual bool InsertNewOwnerLockRecord() = 0;
    // The in-use check: true unless the table cannot be initialised; inUse
    // tells whether another holder has the database.
    virtual bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                                    bool& inUse) = 0;
};

class CNBProjectsTblGeneric {
public:
    virtual ~CNBProjectsTblGeneric() = default;
    // The project's id inside the database; 0 when none.
    virtual int32_t GetProjectIDByUUID(const char* projectUUID) = 0;
};

class COwnershipLockTblMgr : public CTypedTblMgr<COwnershipLockTblGeneric> {
public:
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* expectedVersion,
                            int32_t* status, CNBString* storedVersion) {
        return ForwardTyped("COwnershipLockTblMgr::ObtainDatabaseLock", false,
                            &COwnershipLockTblGeneric::ObtainDatabaseLock, manager, expectedVersion,
                            status, storedVersion);
    }
    bool InsertNewOwnerLockRecord(const char* version) {
        return ForwardTyped("COwnershipLockTblMgr::InsertNewOwnerLockRecord", false,
                            &COwnershipLockTblGeneric::InsertNewOwnerLockRecord, version);
    }
};

class CServerIDTblMgr : public CTypedTblMgr<CServerIDTblGeneric> {
public:
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID,
                            int32_t referenceId, int32_t* status) {
        return ForwardTyped(
            "CServerIDTblMgr::ObtainDatabaseLock", false, [&](CServerIDTblGeneric& table) {
                return table.ObtainDatabaseLock(manager, serverUUID, referenceId, status);
            });
    }
    bool InsertNewOwnerLockRecord() {
        return ForwardTyped("CServerIDTblMgr::InsertNewOwnerLockRecord", false,
                            &CServerIDTblGeneric::InsertNewOwnerLockRecord);
    }
    bool ObtainDatabaseLock(CCurrentDBConnectionMgr* manager, const char* serverUUID, bool& inUse) {
        return ForwardTyped("CServerIDTblMgr::ObtainDatabaseLock", false,
                            [&](CServerIDTblGeneric& table) {
                                return table.ObtainDatabaseLock(manager, serverUUID, inUse);
                            });
    }
};

class CNBProjectInfoTblMgr : public CTypedTblMgr<CNBProjectsTblGeneric> {
public:
    int32_t GetProjectIDByUUID(const char* projectUUID) {
        return ForwardTyped("CNBProjectInfoTblMgr::GetProjectIDByUUID", int32_t{0},
                            &CNBProjectsTblGeneric::GetProjectIDByUUID, projectUUID);
    }
};
