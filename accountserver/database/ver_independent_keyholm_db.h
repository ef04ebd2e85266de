#pragma once
// CVerIndependentKeyholmDB: the version-independent half of the upgrade of
// an old native account database. The version's reader puts its old table
// objects into the managers; this class owns the read-only connection on the
// old directory and its ownership lock, writes the tables whose layout
// changed row by row into the new database and takes the others over as
// files.
//
//     CVer10bKeyholmDB old;
//     if (old.Initialize("/srv/kh/KeyholmServDb/") && old.OpenAllTables() &&
//         old.UpgradeTables(newDb)) { ... }
//     old.CloseDatabaseTables();
//     old.UninitializeDatabaseTables();            // the lock goes here
//     newDb.CleanupForConversionUpgradeMove();
//     old.FinishUpgradeTablesViaFileMoves(buildFolder);
//
// The old directory is only read: no log, no Log folder. Every text goes to
// the server log as an Error with the old directory as its database
// directory.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/legacy/old_db_tables.h"

class CCbDbTblGeneric;
class CKeyholmDB;

class CVerIndependentKeyholmDB {
public:
    // The managers in member order: initialisation, opening and closing go
    // this way. KHLDAPSERVER, OLDUSERNAME and the spare one stay empty for
    // versions without them.
    enum ETableRole : int32_t {
        kRoleUser,
        kRoleOptions,
        kRolePhoneEmailType,
        kRolePhoneNumber,
        kRoleEmail,
        kRoleOldPassword,
        kRoleMessageLog,
        kRoleLDAPServer,
        kRoleOldUsername,
        kRoleSpare,
        kRoleCount
    };

    CVerIndependentKeyholmDB();
    // Virtual operations in their slot order.
    virtual ~CVerIndependentKeyholmDB();
    virtual bool CreateVersionTables() = 0;
    virtual const char* GetVersionString() = 0;

    CVerIndependentKeyholmDB(const CVerIndependentKeyholmDB&) = delete;
    CVerIndependentKeyholmDB& operator=(const CVerIndependentKeyholmDB&) = delete;

    // The directory ends in "/".
    bool Initialize(const char* directory);
    bool OpenAllTables();
    // KHUSER and MSGLOG row by row into the new database; the unchanged
    // tables go onto the file-move list.
    bool UpgradeTables(CKeyholmDB& target);
    // Copies the file-move list into the new database's directory, replacing
    // the files its builder made; call it once the new database has let go
    // of its tables.
    bool FinishUpgradeTablesViaFileMoves(const CNBString& targetDirectory);
    void CloseDatabaseTables();
    // Also lets go of the ownership lock and the connection.
    void UninitializeDatabaseTables();

    // The row-by-row steps of UpgradeTables.
    bool UpgradeKHUser(CKeyholmDB& target);
    bool UpgradeKHMessageLog(CKeyholmDB& target);

    bool IsInitialized() const { return m_bInitialized; }
    const CNBString& GetDirectory() const { return m_strDirectory; }
    const std::vector<CNBString>& GetFileMoveList() const { return m_fileMoves; }

    void LogUpgradeMessage(int32_t kind, const char* text, int32_t errorNumber = 0) const;

protected:
    // Hands the table to the role's manager.
    void SetTable(ETableRole role, std::unique_ptr<CCbDbTblGeneric> table) {
        m_old.SetTable(role, std::move(table));
    }
    template <class T>
    T* GetTableAs(ETableRole role) const {
        return dynamic_cast<T*>(m_old.GetTable(role));
    }

private:
    bool m_bInitialized = false;
    std::vector<CNBString> m_fileMoves;
    CNBString m_strDirectory;
    // The connection, the ownership lock and the managers of the old tables.
    COldDbTables m_old;
};
