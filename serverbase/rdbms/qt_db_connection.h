#pragma once
// CQtDbConnection: one connection to a relational database through Qt SQL
// ("QODBC" over unixODBC, or "QOCI"). Its user sets the definition id, the
// login, the data source (the Oracle service name), host, port, driver name,
// the connection UUID it expects and its name, then calls Initialize.
//
//     CQtDbConnection connection;
//     connection.SetDriverName("QODBC");
//     connection.SetDataSource("NimbraDb");
//     connection.SetUserName("nimbra");
//     connection.SetPassword(password);
//     connection.SetConnectionName("NimbraDb7", 0);   // "NimbraDb7_0"
//     if (!connection.Initialize()) { ... connection.GetErrorText() ... }
//
// Each connection holds its own Qt database handle, never looked up by name,
// so a connection that one thread opened can be used by another (one at a
// time). Opening and testing are bounded by login and connection time-outs.
// Neither the connection string nor the password is ever logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/tables/db_connection.h"

class CNBStringList;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QSqlRecord;
class QString;
class QVariant;

// The vendor codes of RDBMSOPTNS's "Vendor" text.
enum : int16_t {
    kVendorUnknown = 0,
    kVendorOracle = 1,
    kVendorSQLServer = 2,
    kVendorPostgreSQL = 3,
};

// A data source as texts and the log may show it: a connection string (which
// may hold a password) is never shown.
std::string RDBMSDataSourceDisplayName(const char* dataSource);

// What RDBMSOPTNS says about the database.
struct CRDBMSOptions {
    int16_t m_nVendor = kVendorUnknown;
    bool m_bForwardOnly = false;
    CNBString m_strConnUUID;

    virtual ~CRDBMSOptions() = default;
    // Exact: "SQL Server", "Oracle", "PostgreSQL"; empty or any other text 0.
    void SetVendorFromText(const char* text);
    // Both flags 0 and no UUID.
    void Clear();
};

// The commits that relational connections of the process made. The
// benchmarks read it as commits per save.
int64_t NBRdbmsCommits();

class CQtDbConnection : public CDbConnection {
public:
    CQtDbConnection();
    ~CQtDbConnection() override;

    void SetUserName(const char* text) { m_strUserName.Assign(text); }
    void SetPassword(const char* text) { m_strPassword.Assign(text); }
    void SetDataSource(const char* text) { m_strDataSource.Assign(text); }
    void SetHostName(const char* text) { m_strHostName.Assign(text); }
    void SetPort(const char* text) { m_strPort.Assign(text); }
    void SetDriverName(const char* text) { m_strDriverName.Assign(text); }
    void SetExpectedConnUUID(const char* text) { m_strExpectedUUID.Assign(text); }
    // The text, "_" and the number; made unique among open connections when
    // the connection opens.
    void SetConnectionName(const char* text, int32_t number);

    const CNBString& GetConnectionName() const { return m_strConnectionName; }
    const CNBString& GetDataSource() const { return m_strDataSource; }
    const CNBString& GetDriverName() const { return m_strDriverName; }
    // The UUID read from the database's RDBMSOPTNS.
    const CNBString& GetConnUUID() const { return m_options.m_strConnUUID; }
    const CRDBMSOptions& GetOptions() const { return m_options; }
    // Why the last initialisation or character-set check failed.
    const CNBString& GetErrorText() const { return m_strErrorText; }

    bool StartTransaction() override;
    bool CommitTransaction() override;
    bool RollbackTransaction() override;
    bool Initialize() override { return Initialize(true, true); }
    // Opens the database and reads its options; with checkUUID and an
    // expected UUID, a database whose stored UUID differs is refused.
    bool Initialize(bool checkUUID, bool logFailure);
    void Uninitialize() override;
    void RotateLogFiles() override {}
    bool Flush() override { return true; }
    void GetLastLogFilePath(CNBString& /*target*/) override {}
    bool IsOpen() override;
    // A query of RDBMSOPTNS, and the stored UUID still the one read at open.
    bool TestConnection() override;
    int16_t GetBackEndKind() const override { return kBackEndRDBMS; }

    // Reads RDBMSOPTNS; an empty "ConnUUID" gets a new one, stored. The
    // failure's sentence replaces errorText.
    bool ReadRDBMSOptions(CRDBMSOptions& options, CNBString& errorText, bool logFailures);
    // ReadRDBMSOptions into this connection's options; a failure's sentence
    // is appended to message.
    bool LoadRDBMSOptions(CNBString& message);
    // Whether the database stores text in a Unicode character set.
    bool IsUnicodeCharset(int16_t vendor);
    // foundCount: names some table of the database has as its unqualified
    // name (ignoring case), listed in found when given; a name that more
    // than one table contains is logged. True too when there is nothing to
    // look in.
    bool FindExistingTables(const char* const* names, int32_t count, int32_t& foundCount,
                            CNBStringList* found);
    // presentCount: names some table of the database has as its unqualified
    // name (ignoring case); the others go to missing when given.
    bool FindMissingTables(const char* const* names, int32_t count, int32_t& presentCount,
                           CNBStringList* missing);
    // Runs the ";"-separated statements of a file in order; each failure
    // adds its sentence to messages.
    bool ExecuteSQLStatementFile(const char* path, bool stopAtFirstFailure,
                                 CNBStringList& messages);

    // The Qt database for the RDBMS tables, the writes waiting sent first;
    // null before the first open.
    QSqlDatabase* GetDatabase();
    // The same without sending: for keeping, not for a statement now.
    QSqlDatabase* DatabaseHandle();
    // The columns of a table as the driver describes them, kept from the
    // last time they were asked while the connection stays open; asked
    // afresh when told, or when the table was not found.
    QSqlRecord TableRecord(const QString& table, bool afresh = false);
    // The statement prepared on this connection once and kept for the next
    // call with the same text; null (the reason in error) when it cannot be
    // prepared. Values are bound by position before each exec.
    QSqlQuery* PreparedQuery(const QString& statement, QSqlError& error);
    // A kept statement whose last run failed is prepared again next time.
    void ForgetPreparedQuery(const QString& statement);
    // Drops the kept columns and statements, as after a change of schema.
    void ForgetSchema();

    // Writes that travel together. From DeferWrites to SendDeferredWrites
    // (or the transaction's end) a write queued with its failure report
    // waits and counts as one row written; the writes waiting go out in one
    // message before any other statement runs on the connection (every way
    // to one passes GetDatabase, PreparedQuery or TableRecord, and cursors
    // send before they select), at SendDeferredWrites and at commit. A write
    // that fails there, or writes other than one row, is told through its
    // report, as its own run would have said it, and ends the deferral.
    // Only PostgreSQL's driver runs a text of several statements with their
    // values bound in one round trip, so elsewhere, and outside a
    // transaction, nothing waits.
    using WriteFailed = std::function<void(const QSqlError&)>;
    void DeferWrites();
    bool IsDeferringWrites() const;
    void QueueWrite(const QString& statement, std::vector<QVariant> values, WriteFailed failed);
    // Sends what waits and ends the deferral; false when a write deferred
    // since DeferWrites failed.
    bool SendDeferredWrites();
    // Sends what waits, as any statement does first.
    void SendWaitingWrites();

private:
    // The data source as texts may name it: never a connection string.
    std::string DisplayName() const;
    // The data-source name and the quoted login as the ODBC driver takes
    // them; false with the reason in the error text for a refused name.
    bool BuildDatabaseName(std::string& databaseName);
    bool RunTransactionStep(bool (QSqlDatabase::*step)(), const char* failure);
    // Back to no deferral and nothing waiting, as a transaction starts or
    // ends.
    void ForgetDeferredWrites();

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    CNBString m_strUserName;
    CNBString m_strPassword;
    CNBString m_strDataSource;
    CNBString m_strHostName;
    CNBString m_strPort;
    CNBString m_strDriverName;
    CNBString m_strExpectedUUID;
    CNBString m_strConnectionName;
    CNBString m_strErrorText;
    CRDBMSOptions m_options;
};
