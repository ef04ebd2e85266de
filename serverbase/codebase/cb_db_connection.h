#pragma once
// CCbDbConnection: the connection to one native database, a directory with a
// data and an index file per table. It owns one engine context and, on a
// read-write connection, the transaction log in the directory's "Log/"
// folder, which it holds for the context's life:
//
//     Log/NBACTIVE.LOG   this run's log, locked while the connection lives
//     Log/NBLAST.LOG     the previous run's log, until the tables opened
//     Log/NBLASTOK.LOG   the last log whose run was confirmed
//
// Start-up and recovery as the database objects drive them:
//
//     CCbDbConnection conn;
//     conn.Initialize("/db", false);               // directory text "/db/"
//     // open every table, OWNERLCK first, on conn.GetCode4(); -200 from d4open
//     // means a crashed run's log waits (a live run's log fails Initialize):
//     CNBString last;
//     conn.GetLastLogFilePath(last);               // "/db/Log/NBLAST.LOG"
//     // close the tables, conn.Uninitialize(), _mainLog4Fix on `last`,
//     // conn.Initialize("/db", false) and open again; once all opened:
//     conn.RotateLogFiles();                       // NBLAST.LOG -> NBLASTOK.LOG
//
// A read-only connection (the upgrade's reader of old databases) opens files
// deny-none and keeps no log. One thread at a time; the connection takes no
// lock of its own.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/tables/db_connection.h"

namespace nbcb {
class Code4;
struct DATA4;
}  // namespace nbcb

class CCbDbConnection : public CDbConnection {
public:
    // OpenDataFile's mode that keeps the context's own access mode.
    static constexpr int32_t kKeepAccessMode = -7;

    CCbDbConnection();
    ~CCbDbConnection() override;

    // Logs "Unable to start transaction due to database error" on failure.
    bool StartTransaction() override;
    // False unless a transaction was active and committed; a failed commit
    // has rolled every table back.
    bool CommitTransaction() override;
    // Rolls back an active transaction; always true.
    bool RollbackTransaction() override;
    // Initialize(directory, false) with the stored directory.
    bool Initialize() override;
    // Rolls back, flushes and closes every file, ends the context.
    void Uninitialize() override;
    // The last log becomes the confirmed one; errors are ignored.
    void RotateLogFiles() override;
    bool Flush() override;
    void GetLastLogFilePath(CNBString& target) override;
    bool TestConnection() override { return true; }
    int16_t GetBackEndKind() const override { return kBackEndNative; }
    // The context's m_bCommitLater; the wait is on the log's shared flush.
    void SetCommitLater(bool on) override;
    CDbCommitWait GetCommitWait() override;

    // Starts the context afresh on the directory (a "/" is appended when
    // missing) and, unless read-only, keeps the previous run's log as the
    // last log and creates this run's. Failures are logged; false leaves the
    // connection uninitialised.
    bool Initialize(const char* directory, bool readOnly);
    bool IsInitialized() const { return m_bInitialized; }
    bool IsReadOnly() const { return m_bReadOnly; }

    // The log names begin with this prefix: "NB" (the issue server's
    // default) or "KH" (the account server's KHACTIVE.LOG, KHLAST.LOG,
    // KHLASTOK.LOG). Set before Initialize.
    void SetLogNamePrefix(const char* prefix) { m_strLogPrefix.Assign(prefix); }
    const CNBString& GetLogNamePrefix() const { return m_strLogPrefix; }

    // directory + "Log/" + fileName.
    void BuildLogFilePath(CNBString& target, const char* fileName) const;
    void BuildDataFilePath(CNBString& target, const char* tableName) const;   // ".NBT"
    void BuildIndexFilePath(CNBString& target, const char* tableName) const;  // ".NBI"
    // d4open with this access mode for the one call (kKeepAccessMode keeps
    // the context's). The engine's error code is cleared first; on false the
    // caller reads it from the context (-64: no such file).
    bool OpenDataFile(nbcb::DATA4*& data, const char* path, int32_t accessMode);

    // The context the native tables open their files on.
    nbcb::Code4& GetCode4() { return *m_pCode4; }

    // The size and age at which every log opened later is checkpointed
    // while its server runs (64 MB and 10 minutes until set).
    static void SetLogBounds(uint64_t bytes, uint32_t seconds);
    static uint64_t GetLogBoundBytes();
    static uint32_t GetLogBoundSeconds();

private:
    bool OpenTransactionLog();
    void LogCreateFailure(const CNBString& activeLog);
    void BuildLogName(CNBString& target, const char* suffix) const;

    std::unique_ptr<nbcb::Code4> m_pCode4;
    bool m_bInitialized = false;
    bool m_bReadOnly = false;
    CNBString m_strLogPrefix = "NB";
};
