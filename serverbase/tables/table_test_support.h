/*
 * Stands in for the connection and the table so that code above them can be tested without a
 * database. Both doubles route their scripted operations through a private or protected Answer,
 * which records the call first and then succeeds, fails or throws as m_behaviour says at that
 * moment. A test can therefore change the behaviour between calls and still count the attempts
 * that failed. The table writes into a list owned by the test, so several tables can share one
 * list and show the order of calls across them.
 */
#pragma once
// Test doubles of the table layer: a connection that counts what reaches it
// and a table that records its calls, both told to fail or throw on demand.

#include <stdexcept>
#include <string>
#include <vector>

#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/db_connection.h"
#include "serverbase/tables/tbl_generic.h"

namespace nb_tables_test {

// kFail is the ordinary refusal by return value; kThrow raises std::runtime_error, for callers
// that must survive an exception from below.
enum class Behaviour { kSucceed, kFail, kThrow };

// Only the three transaction calls are counted and scripted; the remaining operations give fixed
// answers whatever m_behaviour is.
class CRecordingConnection : public CDbConnection {
public:
    explicit CRecordingConnection(int16_t kind = kBackEndRDBMS) : m_nKind(kind) {}

    bool StartTransaction() override { return Answer(m_nStarts); }
    bool CommitTransaction() override { return Answer(m_nCommits); }
    bool RollbackTransaction() override { return Answer(m_nRollbacks); }
    bool Initialize() override { return true; }
    void Uninitialize() override {}
    void RotateLogFiles() override {}
    bool Flush() override { return true; }
    void GetLastLogFilePath(CNBString& target) override { target.Empty(); }
    bool TestConnection() override { return true; }
    int16_t GetBackEndKind() const override { return m_nKind; }

    Behaviour m_behaviour = Behaviour::kSucceed;
    int m_nStarts = 0;
    int m_nCommits = 0;
    int m_nRollbacks = 0;

private:
    bool Answer(int& counter) {
        // Counted before the outcome is chosen, so a commit that throws still shows as one commit.
        ++counter;
        if (m_behaviour == Behaviour::kThrow) {
            throw std::runtime_error("connection lost");
        }
        return m_behaviour == Behaviour::kSucceed;
    }

    int16_t m_nKind;
};

// Every call is recorded as "<operation> <table name>" in a log the test owns.
class CFakeTable : public CTblGeneric {
public:
    // The list must outlive the table, because the destructor still writes to it. The name and
    // kind go straight into the base class members, where the base getters find them.
    CFakeTable(const char* name, std::vector<std::string>* calls, int16_t kind = kBackEndNone)
        : m_pCalls(calls) {
        m_strTableName.Assign(name);
        m_nBackEndKind = kind;
    }
    // Uses Note and not Answer, so a table set to throw can still be destroyed; an exception
    // leaving a destructor would end the program.
    ~CFakeTable() override { Note("Delete"); }

    bool Initialize(CCurrentDBConnectionMgr* manager) override {
        // Kept even when the answer is a failure, so a later Uninitialize still unregisters from
        // this manager. The base flags for open and initialised are not touched by this double.
        m_pManager = manager;
        return Answer("Initialize");
    }
    // As an RDBMS table does: it leaves its manager's lists.
    void Uninitialize() override {
        // Noted before unregistering, and without regard to m_behaviour, so teardown is recorded
        // for a failing table too.
        Note("Uninitialize");
        if (m_pManager != nullptr) {
            m_pManager->UnregisterTable(this);
        }
    }
    void ReleaseCursor() override { Note("ReleaseCursor"); }
    bool CreateTable() override { return Answer("CreateTable"); }
    // With no return value a failure shows only in the last error, but a throw still reaches the
    // caller.
    void CloseTable() override { Answer("CloseTable"); }
    bool SeekToNextRecord(const char*, bool& found) override {
        found = true;
        return Answer("SeekToNextRecord");
    }
    bool SeekByRecordID(int32_t, bool& found) override {
        found = true;
        return Answer("SeekByRecordID");
    }
    bool DeleteCurrentRecordFromDatabase(int32_t) override { return Answer("DeleteCurrent"); }
    bool DeleteRecordFromDatabase(int32_t) override { return Answer("DeleteRecord"); }
    bool DeleteAllRecords() override { return Answer("DeleteAll"); }
    // The two overloads log different words, "Write2" for two contexts and "Write1" for one, so a
    // test sees which was called. The id is set before the answer, so it is 5 after a failure as
    // well.
    bool WriteRecordToDatabase(CItemWithDBRecordId*, int32_t& recordId, int32_t, int32_t) override {
        recordId = 5;
        return Answer("Write2");
    }
    bool WriteRecordToDatabase(CItemWithDBRecordId*, int32_t& recordId, int32_t) override {
        recordId = 5;
        return Answer("Write1");
    }
    bool ReadCurrentRecord(CItemWithDBRecordId*) override { return Answer("Read"); }
    bool GetNextAvailableRecID(int32_t& recordId, bool& reused) override {
        recordId = 9;
        reused = false;
        return Answer("NextId");
    }
    // The answer is inverted here and in Eof and Bof: a succeeding table is on a live record and
    // at neither end, while a failing one reports true, which stops a loop that runs until Eof.
    bool IsDeleted() override { return !Answer("IsDeleted"); }
    bool Top() override { return Answer("Top"); }
    bool Bottom() override { return Answer("Bottom"); }
    bool Eof() override { return !Answer("Eof"); }
    bool Bof() override { return !Answer("Bof"); }
    // The total of 4 differs from the undeleted count of 3, so a caller that mixes up the two is
    // noticed. Failure gives 0 for both.
    int32_t RecordCount() override { return Answer("RecordCount") ? 4 : 0; }
    int32_t GetUndeletedRecordCount() override { return Answer("Undeleted") ? 3 : 0; }
    bool Skip(int32_t) override { return Answer("Skip"); }
    int32_t GetRecordID() override { return Answer("GetRecordID") ? 42 : -1; }
    bool OpenTable(bool) override { return Answer("OpenTable"); }
    bool InsertRecordInDatabase(CItemWithDBRecordId*, int32_t, int32_t) override {
        return Answer("Insert");
    }
    bool DoTableFilesExist() override { return Answer("FilesExist"); }
    bool PackDatabaseTable() override { return Answer("Pack"); }
    bool FlushIfModified() override { return Answer("FlushIfModified"); }
    bool Flush() override { return Answer("Flush"); }
    void InsertDefaultRecords() override { Answer("InsertDefaultRecords"); }
    void Recall() override { Answer("Recall"); }
    int32_t GetRecordProjectID() override { return 0; }
    bool SetRecordProjectID(int32_t) override { return false; }

    // A failing call leaves this sentence and code, as a real table would.
    Behaviour m_behaviour = Behaviour::kSucceed;

protected:
    bool Answer(const char* operation) {
        Note(operation);
        if (m_behaviour == Behaviour::kThrow) {
            throw std::runtime_error("engine fault");
        }
        if (m_behaviour == Behaviour::kFail) {
            SetLastError("The engine refused.", 7);
            return false;
        }
        return true;
    }
    // The name is read at call time; for a table called "T" the entry is "Top T".
    void Note(const char* operation) {
        m_pCalls->push_back(std::string(operation) + " " + m_strTableName.GetText());
    }

private:
    std::vector<std::string>* m_pCalls;
    CCurrentDBConnectionMgr* m_pManager = nullptr;
};

}  // namespace nb_tables_test
