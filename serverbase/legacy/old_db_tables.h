#pragma once
// COldDbTables: what every upgrade of an old native database holds while it
// reads the old directory: the read-only connection without a log (through
// the directory of upper-case names), its connection manager, the ownership
// lock table, and one table manager per role that a version's reader fills
// with its old table object. Nothing is ever written into the old
// directory.
//
//     COldDbTables old;
//     old.CreateManagers(kRoleCount);
//     if (!old.OpenConnection("/srv/old/")) { ... }
//     old.SetTable(kRoleUsers, std::make_unique<CCbDb60TblServerUsers>());
//     old.InitializeTables() && old.OpenTables([](CTblMgr& failed) { ... });
//     WalkLiveRows(*old.GetTable(kRoleUsers), [&] { ...; return true; });
//     old.CloseTables();
//     old.Uninitialize();                      // the lock and the connection go

#include <cstdint>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_identity_tables.h"
#include "serverbase/legacy/old_table_files.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/tbl_mgr.h"

class CCbDbTblGeneric;

class COldDbTables {
public:
    COldDbTables();
    ~COldDbTables();
    COldDbTables(const COldDbTables&) = delete;
    COldDbTables& operator=(const COldDbTables&) = delete;

    // Sets the connection on the manager as a native one (also before a
    // refusal, so that the manager is never left without it).
    void BindConnection();
    // False when the directory cannot be read or the connection opened
    // (the connection logs its own reason).
    bool OpenConnection(const char* directory);

    // count managers without table objects.
    void CreateManagers(int32_t count);
    // Hands the table to the role's manager (none: the manager is emptied).
    void SetTable(int32_t role, std::unique_ptr<CCbDbTblGeneric> table);
    CCbDbTblGeneric* GetTable(int32_t role) const;

    // Every manager with a table object, in role order; false at the first
    // failure.
    bool InitializeTables();
    // Opens in role order in the connection's default access mode; at the
    // first failure the rest stay closed and failure holds "Unable to open
    // the <table> table due to the following error: <reason>" with its code.
    bool OpenTables(CNBString& failure, int32_t& errorCode);
    // The managers' tables, then the ownership lock table.
    void CloseTables();
    // Uninitialises the tables and the lock, closes the connection.
    void Uninitialize();

    // Copies each named file of the old directory (its name's case ignored)
    // into the target directory, replacing what is there. False at the first
    // copy that fails, with its name in failed; the rest are not copied.
    static bool CopyFiles(const CNBString& oldDirectory, const std::vector<CNBString>& names,
                          const CNBString& targetDirectory, CNBString& failed);

    CCurrentDBConnectionMgr& GetConnectionMgr() { return m_connectionMgr; }
    CCbDbTblOwnershipLock& GetOwnerLock() { return m_ownerLock; }

private:
    CCurrentDBConnectionMgr m_connectionMgr;
    CCbDbConnection m_connection;
    COldTableDirectory m_tableDirectory;
    CCbDbTblOwnershipLock m_ownerLock;
    std::vector<std::unique_ptr<CTblMgr>> m_managers;
    std::vector<CCbDbTblGeneric*> m_tables;
};

// Visits every row not marked deleted from the top; a row answering false
// stops the walk. False when a row stopped it or a move failed.
template <class Row>
bool WalkLiveRows(CCbDbTblGeneric& table, Row&& row) {
    if (!table.Top()) {
        return table.Eof();
    }
    while (!table.Eof()) {
        if (!table.IsDeleted() && !row()) {
            return false;
        }
        if (!table.Skip(1) && !table.Eof()) {
            return false;
        }
    }
    return true;
}
