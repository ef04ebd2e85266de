#pragma once
// The server database builders. A builder makes a new, empty server database
// at a location: natively as a directory of tables, or in an RDBMS where the
// tables come from the vendor's statement file. The base holds the procedure
// and the two identity tables; a product's builder supplies its other
// tables, its statement file, its owner-lock version, its folders and its
// default rows.
//
//     CNBServerDbBuilder builder(true);      // messages go to the server log
//     if (!builder.BuildCodeBaseServerDbInDirectory(directory)) { ... }
//
// A builder serves one build; a build never throws to its caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "common/string_list.h"
#include "model/serverdb/server_db_location.h"
#include "serverbase/tables/identity_tables.h"
#include "serverbase/tables/server_options_tables.h"
#include "serverbase/tables/server_tables.h"
#include "serverbase/tables/tbl_mgr.h"

class CCurrentDBConnectionMgr;
class CDbConnection;
class CQtDbConnection;
class CTblGeneric;

class CHVServerDbBuilder {
public:
    // logToServer: every message goes to the server log; otherwise the
    // messages are collected for GetMessages.
    explicit CHVServerDbBuilder(bool logToServer);
    CHVServerDbBuilder(const CHVServerDbBuilder&) = delete;
    CHVServerDbBuilder& operator=(const CHVServerDbBuilder&) = delete;

    // Virtual operations in their slot order.
    virtual ~CHVServerDbBuilder();
    virtual bool CreateAdditionalDirectories(CNBString& message);
    virtual void CreateTableObjects();
    virtual void GetStatementFileName(CNBString& target) = 0;
    virtual bool CreateDatabaseDirectory(const char* path, CNBString& message) = 0;
    virtual void GetOwnerLockVersion(CNBString& target) = 0;
    virtual const char* const* GetRequiredTableNames() = 0;
    virtual int32_t GetRequiredTableCount() = 0;
    virtual bool InsertDefaultRows() = 0;

    void SetLocation(const CServerDbLocation& location);
    void Reset();
    bool BuildServerDb();
    // A native location with that directory (empty when null), then a build.
    bool BuildCodeBaseServerDbInDirectory(const char* directory);
    bool BuildCodeBaseServerDb();
    bool BuildODBCServerDb(int16_t connectionType);
    // Appends header + "\r\n" (when given), the non-empty messages separated
    // by "\r\n", then the trailer (when given).
    void GetMessages(CNBString& target, const char* header, const char* trailer) const;
    void AddTable(CTblMgr& manager, std::unique_ptr<CTblGeneric> table);
    void LogMessage(int32_t kind, const char* text, bool exception);

    void SetInsertDefaults(bool insert) { m_bInsertDefaults = insert; }
    bool GetInsertDefaults() const { return m_bInsertDefaults; }
    bool IsLocationSet() const { return m_bLocationSet; }
    const CServerDbLocation& GetLocation() const { return m_location; }
    const CNBStringList& GetMessageList() const { return m_messages; }
    const std::vector<CTblMgr*>& GetTableList() const { return m_tables; }
    bool IsLoggingToServer() const { return m_bLogToServer; }

protected:
    bool PrepareDirectories();
    bool CreateTableWithLogging(CTblMgr& manager);
    bool CreateRDBMSTables(int16_t vendor, CQtDbConnection& connection);
    bool WriteInitialRows();
    void CloseAllTables();
    bool IsNativeLocation() const;
    // Whether a table of the build still lacks its first rows: always for a
    // new native database; in an RDBMS, whose tables may have been made
    // before, only when it holds none (false when that cannot be read).
    bool TableIsEmpty(CTblMgr& manager);
    // One build on its own connection manager: an exception is logged with
    // the place, the tables are closed and the connection ends on every path.
    bool RunBuild(CDbConnection& connection, const char* place,
                  const std::function<bool(CCurrentDBConnectionMgr&)>& build);
    // Committed when the step succeeds (the commit's result answers),
    // rolled back otherwise.
    static bool RunInTransaction(CCurrentDBConnectionMgr& connectionMgr,
                                 const std::function<bool()>& step);
    // Natively or in the RDBMS as the location's type says.
    template <class Native, class RDBMS, class... Args>
    void AddTableOf(CTblMgr& manager, const Args&... args) {
        if (IsNativeLocation()) {
            AddTable(manager, std::make_unique<Native>(args...));
        } else {
            AddTable(manager, std::make_unique<RDBMS>(args...));
        }
    }

    bool m_bInsertDefaults = true;
    CServerDbLocation m_location;
    bool m_bLocationSet = false;
    COwnershipLockTblMgr m_OwnershipLockTblMgr;
    CServerIDTblMgr m_ServerIDTblMgr;
    CNBStringList m_messages;
    // Not owning: the managers are members, in build order.
    std::vector<CTblMgr*> m_tables;
    bool m_bLogToServer;
    // The connection manager of the build under way; null between builds.
    CCurrentDBConnectionMgr* m_pConnectionMgr = nullptr;
};

// The folder of a vendor's statement files ("Oracle", "SQLServer",
// "PostgreSQL"); null for any other vendor.
const char* GetStatementFileVendorFolder(int16_t vendor);
// The statement file beside the running program: its folder, the vendor's
// folder, the file. False (target empty) for an unknown vendor.
bool BuildStatementFilePath(CNBString& target, int16_t vendor, const char* fileName);

// The issue server's builder: the server tables beyond the identity pair and
// their default rows.
class CNBServerDbBuilder : public CHVServerDbBuilder {
public:
    static constexpr int32_t kRequiredTableCount = 9;
    // The tables of an issue server database, in build order.
    static const char* const kRequiredTableNames[kRequiredTableCount];

    explicit CNBServerDbBuilder(bool logToServer) : CHVServerDbBuilder(logToServer) {}
    ~CNBServerDbBuilder() override;

    bool CreateAdditionalDirectories(CNBString& message) override;
    void CreateTableObjects() override;
    void GetStatementFileName(CNBString& target) override;
    bool CreateDatabaseDirectory(const char* path, CNBString& message) override;
    void GetOwnerLockVersion(CNBString& target) override;
    const char* const* GetRequiredTableNames() override;
    int32_t GetRequiredTableCount() override { return kRequiredTableCount; }
    bool InsertDefaultRows() override;

protected:
    CNBProjectDefinitionsTblMgr m_NBDatabaseTblMgr;
    CTblMgr m_ServerUsersTblMgr;
    CServerOptionsTblMgr m_ServerOptionsTblMgr;
    CServerLogTblMgr m_MessageLogTblMgr;
    CMailMessageTblMgr m_MailMessageTblMgr;
    CMailRecipientTblMgr m_MailRecipientTblMgr;
    CRDBMSConnectionsTblMgr m_RDBMSConnectionsTblMgr;
};
