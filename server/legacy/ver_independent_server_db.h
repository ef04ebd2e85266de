#pragma once
// CVerIndependentServerDB: the version-independent half of the upgrade of an
// old native server database ("2.0g", "6.0"). The generation's reader puts
// its old table objects into the driver's six managers; the driver owns the
// read-only connection on the old directory, the ownership lock, the order
// of the upgrade, and writes into the new server database.
//
//     std::unique_ptr<CVerIndependentServerDB> reader = std::make_unique<CVer60ServerDB>();
//     if (reader->Initialize("/srv/nb/") && reader->OpenDatabaseTables() &&
//         reader->UpgradeServerDB(&target)) { ... }
//     reader->CloseDatabaseTables();
//     reader->UninitializeDatabaseTables();          // the lock goes here
//     target.CleanupForConversionUpgradeMove();
//     reader->FinishUpgradeTablesViaFileMoves(tempFolder);
//
// The old directory is only read: the connection is read-only (no log, no
// Log folder), and the lock is a non-blocking exclusive flock on its
// OWNERLCK.NBT, held from Initialize to UninitializeDatabaseTables. Every
// text is logged with the old directory as the database directory.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/legacy/old_db_tables.h"

class CCbDbTblGeneric;
class CHalvornServerDB;
class CNBMailMessage;
class CNBMailMessageList;
class CServerDbOptions;

class CVerIndependentServerDB {
public:
    // The managers' roles, in the order of initialization and opening.
    enum ETableRole : int32_t {
        kRoleProjectList,
        kRoleServerUsers,
        kRoleServerOptions,
        kRoleMessageLog,
        kRoleMailMessages,
        kRoleMailRecipients,
        kRoleCount
    };
    // Why Initialize failed: kLockRefused when another holder has OWNERLCK.
    enum : int32_t { kLockOk = 0, kLockRefused = 2, kLockVersion = 4 };

    CVerIndependentServerDB();
    virtual ~CVerIndependentServerDB();
    CVerIndependentServerDB(const CVerIndependentServerDB&) = delete;
    CVerIndependentServerDB& operator=(const CVerIndependentServerDB&) = delete;

    // The reader's part.
    virtual bool CreateDatabaseTables() = 0;
    virtual const char* GetVersionString() = 0;
    virtual bool ReadAllMailMessagesIntoList(CNBMailMessageList& list) = 0;
    virtual bool ReadAllServerDbOptions(CServerDbOptions& options) = 0;

    bool Initialize(const char* directory);
    bool OpenDatabaseTables();
    bool UpgradeServerDB(CHalvornServerDB* target);
    // Copies the file-move list into the target directory, replacing files.
    bool FinishUpgradeTablesViaFileMoves(const CNBString& targetDirectory);
    void CloseDatabaseTables();
    // Also closes and lets go of the ownership lock.
    void UninitializeDatabaseTables();

    // The MAILRECP rows of the message (tag tMailMsg), deleted ones passed
    // over; a row that cannot be read is left out.
    bool ReadMailRecipients(int32_t messageId, CNBMailMessage& message);

    void LogUpgradeMessage(int32_t kind, const char* text, int32_t errorNumber = 0) const;
    void LogUpgradeMessageParts(int32_t kind, const char* first, const char* second,
                                int32_t errorNumber = 0) const;

    // The upgrade steps, in their order.
    bool UpgradeNBDatabase(CHalvornServerDB* target);
    bool UpgradeServerUsers();
    bool UpgradeServerOptions(CHalvornServerDB* target);
    bool ConvertMessageLog(CHalvornServerDB* target);
    bool UpgradeMailMessages(CHalvornServerDB* target);

    // A project's stored version: its OWNERLCK row under the same lock;
    // "Ver ???" when that table cannot be had, empty without a database.
    void ReadProjectVersion(const char* projectDirectory, CNBString& version) const;

    bool IsInitialized() const { return m_bInitialized; }
    int32_t GetLockStatus() const { return m_nLockStatus; }
    const CNBString& GetDirectory() const { return m_strDirectory; }
    const std::vector<CNBString>& GetFileMoveList() const { return m_fileMoves; }

protected:
    // Hands the table to the role's manager (none: the manager is emptied).
    void SetTable(ETableRole role, std::unique_ptr<CCbDbTblGeneric> table) {
        m_old.SetTable(role, std::move(table));
    }
    CCbDbTblGeneric* GetTable(ETableRole role) const { return m_old.GetTable(role); }
    template <class T>
    T* GetTableAs(ETableRole role) const {
        return dynamic_cast<T*>(m_old.GetTable(role));
    }
    // The initial local administrator password the upgraded options take.
    static void GetInitialAdminPassword(CNBString& target);

private:
    bool ObtainOldDatabaseLock();

    CNBString m_strDirectory;
    bool m_bInitialized = false;
    int32_t m_nLockStatus = kLockOk;
    std::vector<CNBString> m_fileMoves;
    // The connection, the ownership lock and the managers of the old tables.
    COldDbTables m_old;
};

// An NBDBS DbPath written on Windows ("\" or a drive letter): "\" becomes
// "/", and an absolute one (a drive letter or "\\") keeps only its last
// component, a name under the server's "NBDbs/". True when it changed.
bool MapOldProjectPath(const char* oldPath, CNBString& mapped);
