#pragma once
// CDbConnection: the connection to one database, a native directory or one
// RDBMS connection. Each back end answers its own kind, so a table manager
// can refuse a table of the other back end without knowing either class.
//
// A connection is used by one thread at a time: the database object that
// holds it, or the borrower that the RDBMS pool lent it to.

#include <cstdint>
#include <functional>
#include <utility>

#include "common/nb_string.h"
#include "common/time/date_time.h"

// Which back end a table object or connection belongs to.
enum : int16_t {
    kBackEndNone = 0,
    kBackEndNative = 1,
    kBackEndRDBMS = 2,
};

// A wait for commits that answered before the disk had them, run on any
// thread without the connection; empty when there is nothing to wait for.
class CDbCommitWait {
public:
    CDbCommitWait() = default;
    explicit CDbCommitWait(std::function<bool()> wait) : m_wait(std::move(wait)) {}
    // True once the commits are durable; false when they never will be.
    bool Wait() const { return !m_wait || m_wait(); }

private:
    std::function<bool()> m_wait;
};

class CDbConnection {
public:
    CDbConnection();
    virtual ~CDbConnection() = default;
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;

    virtual bool StartTransaction() = 0;
    virtual bool CommitTransaction() = 0;
    virtual bool RollbackTransaction() = 0;
    // Opens the connection with the settings it holds.
    virtual bool Initialize() = 0;
    // Closes it; an open transaction is rolled back.
    virtual void Uninitialize() = 0;
    // Keeps the previous run's transaction log as the last good one (native).
    virtual void RotateLogFiles() = 0;
    // Writes buffered changes of every table to disk.
    virtual bool Flush() = 0;
    virtual void GetLastLogFilePath(CNBString& target) = 0;
    virtual bool IsOpen() { return true; }
    // Proves that the database answers.
    virtual bool TestConnection() = 0;
    // kBackEndNative or kBackEndRDBMS.
    virtual int16_t GetBackEndKind() const = 0;
    // Group commit: while on, a commit may answer once it is ordered, before
    // the disk has it, so that the caller can release its locks first;
    // GetCommitWait then says what to wait for before acknowledging. A
    // connection whose commits are durable on return (RDBMS) ignores it.
    virtual void SetCommitLater(bool) {}
    virtual CDbCommitWait GetCommitWait() { return {}; }

    // Set when talking to the database failed; the pool re-opens the
    // connection before it lends it again.
    void SetInvalid(bool invalid) { m_bInvalid = invalid; }
    bool IsInvalid() const { return m_bInvalid; }

    // A native database's directory, always with its closing separator.
    const CNBString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText.Assign(text); }
    // The RDBMS connection definition it was opened for; -1 when none.
    int32_t GetDefinitionID() const { return m_nDefinitionId; }
    void SetDefinitionID(int32_t id) { m_nDefinitionId = id; }
    // Now (UTC) at construction; the pool resets it when it re-opens the
    // connection.
    const CHVDateTime& GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(const CHVDateTime& stamp) { m_timeStamp = stamp; }
    void SetTimeStampNow() { m_timeStamp.SetNow(); }

protected:
    CNBString m_strText;
    int32_t m_nDefinitionId = -1;
    CHVDateTime m_timeStamp;
    bool m_bInvalid = false;
};
