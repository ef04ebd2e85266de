/*
 * Drives CTblMgr and CTypedTblMgr against a fake table whose behaviour can be switched to fail or
 * throw and which logs calls into a vector. A table of operations, each reduced to an integer
 * answer, is run without a table, through a working one, through a throwing one and through one
 * that lacks the typed interface. Single tests then pin the order in which errors are reported and
 * cleared, the replacement of tables, and the rules of Initialize. LastError consumes the error it
 * returns, so the order of the checks matters.
 */
#include "serverbase/tables/tbl_mgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/db_record.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "serverbase/tables/table_test_support.h"

namespace nb_tblmgr_test {

using nb_tables_test::Behaviour;
using nb_tables_test::CFakeTable;
using nb_tables_test::CRecordingConnection;
using ::testing::ElementsAre;

// Both texts are written out again because the manager's constants sit in an unnamed namespace of
// its own source. Changed wording there makes these tests fail.
constexpr char kNoTable[] =
    "CTblMgr command could not be completed because table object was not set.";
constexpr char kInvalidConnection[] =
    "An invalid connection object was passed in for initialization.";

// Reading clears the error, so a second call in a row gives "" unless something failed in between.
// The result is copied into a std::string before the local text goes away.
std::string LastError(CTblMgr& mgr) {
    CNBString text;
    return mgr.GetLastError(text);
}

// Every forwarding operation with its answer as an int.
struct Operation {
    // Used only to label a failing case; it need not equal the method's name, as "Write2" shows.
    const char* name;
    std::function<int32_t(CTblMgr&)> call;
    // Without a table, and through a table that succeeds.
    int32_t noTable;
    // These values come from the fake's answers, such as 4 for RecordCount, and have to change
    // together with it.
    int32_t forwarded;
};

std::vector<Operation> Operations() {
    // Static storage lets the lambdas use the record without capturing it, and keeps it alive
    // after this function returns.
    static CItemWithDBRecordId record;
    return {
        {"Uninitialize", [](CTblMgr& m) { return m.Uninitialize(); }, 0, 1},
        {"CreateTable", [](CTblMgr& m) { return m.CreateTable(); }, 0, 1},
        {"CloseTable", [](CTblMgr& m) { return m.CloseTable(); }, 0, 1},
        {"SeekToNextRecord",
         [](CTblMgr& m) {
             bool found = false;
             // The answer is 1 only if the call succeeded and the table set found through the
             // reference, so both are checked at once.
             return m.SeekToNextRecord("key", found) && found;
         },
         0, 1},
        {"SeekByRecordID",
         [](CTblMgr& m) {
             bool found = false;
             return m.SeekByRecordID(3, found) && found;
         },
         0, 1},
        {"DeleteCurrent", [](CTblMgr& m) { return m.DeleteCurrentRecordFromDatabase(3); }, 0, 1},
        {"DeleteRecord", [](CTblMgr& m) { return m.DeleteRecordFromDatabase(3); }, 0, 1},
        {"DeleteAll", [](CTblMgr& m) { return m.DeleteAllRecords(); }, 0, 1},
        {"Write2",
         [](CTblMgr& m) {
             // The id starts at -1, so the expected 5 shows that the table's value came back
             // through the reference. A failed call gives 0 instead.
             int32_t id = -1;
             return m.WriteRecordToDatabase(&record, id, 1, 2) ? id : 0;
         },
         0, 5},
        {"Write1",
         [](CTblMgr& m) {
             int32_t id = -1;
             return m.WriteRecordToDatabase(&record, id, 1) ? id : 0;
         },
         0, 5},
        {"Read", [](CTblMgr& m) { return m.ReadCurrentRecord(&record); }, 0, 1},
        {"NextId",
         [](CTblMgr& m) {
             int32_t id = -1;
             // The id alone forms the answer; the reused flag is passed because the call needs it
             // and is not checked.
             bool reused = true;
             return m.GetNextAvailableRecID(id, reused) ? id : 0;
         },
         0, 9},
        {"IsDeleted", [](CTblMgr& m) { return m.IsDeleted(); }, 1, 0},
        {"Top", [](CTblMgr& m) { return m.Top(); }, 0, 1},
        {"Bottom", [](CTblMgr& m) { return m.Bottom(); }, 0, 1},
        {"Eof", [](CTblMgr& m) { return m.Eof(); }, 1, 0},
        {"Bof", [](CTblMgr& m) { return m.Bof(); }, 1, 0},
        {"RecordCount", [](CTblMgr& m) { return m.RecordCount(); }, 0, 4},
        {"Undeleted", [](CTblMgr& m) { return m.GetUndeletedRecordCount(); }, 0, 3},
        {"Skip", [](CTblMgr& m) { return m.Skip(2); }, 0, 1},
        {"GetRecordID", [](CTblMgr& m) { return m.GetRecordID(); }, -1, 42},
        {"OpenTable", [](CTblMgr& m) { return m.OpenTable(true); }, 0, 1},
        {"Insert", [](CTblMgr& m) { return m.InsertRecordInDatabase(&record, 3, 0); }, 0, 1},
        {"FilesExist", [](CTblMgr& m) { return m.DoTableFilesExist(); }, 0, 1},
        {"Pack", [](CTblMgr& m) { return m.PackDatabaseTable(); }, 0, 1},
        {"FlushIfModified", [](CTblMgr& m) { return m.FlushIfModified(); }, 0, 1},
        {"Flush", [](CTblMgr& m) { return m.Flush(); }, 0, 1},
        {"InsertDefaultRecords", [](CTblMgr& m) { return m.InsertDefaultRecords(); }, 0, 1},
        {"Recall", [](CTblMgr& m) { return m.Recall(); }, 0, 1},
        {"IsTableOpen", [](CTblMgr& m) { return m.IsTableOpen(); }, 0, 0},
        {"GetInsertWithGivenID", [](CTblMgr& m) { return m.GetInsertWithGivenID(); }, 0, 1},
    };
}

// One manager serves the whole loop. That works because each round reads and thereby clears the
// error before the next operation runs.
TEST(TblMgrTest, WithoutATableEveryOperationAnswersItsFixedValueAndTheError) {
    CTblMgr mgr;
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        EXPECT_EQ(operation.call(mgr), operation.noTable);
        // The code is read while the manager's own error is still pending, which has no engine
        // number and so gives 0.
        EXPECT_EQ(mgr.GetLastErrorCode(), 0);
        bool hasError = false;
        CNBString text;
        EXPECT_STREQ(mgr.GetLastError(text, &hasError), kNoTable);
        EXPECT_TRUE(hasError);
        // The second read must be empty, as the first one cleared the error.
        EXPECT_EQ(LastError(mgr), "");
    }
    CNBString name;
    EXPECT_STREQ(mgr.GetTableName(name), "Inv Tbl Obj");
    EXPECT_EQ(mgr.GetProjectID(), 0);
}

TEST(TblMgrTest, EveryOperationReachesTheTableAndAThrowBecomesTheUnknownError) {
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        // Declared before the manager so that it outlives the table, whose deletion is logged here
        // too.
        std::vector<std::string> calls;
        auto table = std::make_unique<CFakeTable>("DEFECTS", &calls);
        // Ownership moves to the manager below; this plain pointer allows the fake to be switched
        // later and is good only while the manager holds the table.
        CFakeTable* fake = table.get();
        CTblMgr mgr;
        // The true flag is what the GetInsertWithGivenID entry expects to read back as 1.
        mgr.SetTableObject(std::move(table), 3, true);
        EXPECT_EQ(operation.call(mgr), operation.forwarded);
        EXPECT_EQ(LastError(mgr), "");

        // These read the table's own fields or call nothing that can throw.
        const std::string name = operation.name;
        if (name == "Uninitialize" || name == "IsTableOpen" || name == "GetInsertWithGivenID") {
            continue;
        }
        // The switch comes after the successful call, so the same manager and table show both
        // outcomes.
        fake->m_behaviour = Behaviour::kThrow;
        EXPECT_EQ(operation.call(mgr), operation.noTable);
        // Only the start is compared because the labels differ from the method names; the next
        // test checks two full texts.
        EXPECT_THAT(LastError(mgr),
                    ::testing::StartsWith("An unknown error occurred in CTblMgr::"));
    }
}

TEST(TblMgrTest, AThrowingTableNamesTheManagersMethod) {
    std::vector<std::string> calls;
    auto table = std::make_unique<CFakeTable>("DEFECTS", &calls);
    table->m_behaviour = Behaviour::kThrow;
    CTblMgr mgr;
    mgr.SetTableObject(std::move(table), 0, false);
    // Eof answers true after the throw, its fixed value, and not false as most operations do.
    EXPECT_TRUE(mgr.Eof());
    EXPECT_EQ(LastError(mgr), "An unknown error occurred in CTblMgr::Eof");
    CItemWithDBRecordId record;
    EXPECT_FALSE(mgr.ReadCurrentRecord(&record));
    EXPECT_EQ(LastError(mgr), "An unknown error occurred in CTblMgr::ReadCurrentRecord");
}

// The failing read leaves two errors, the table's own and the manager's. The manager's is
// reported, and reading it has to clear both, or the table's text would turn up on the next read.
TEST(TblMgrTest, AFailedReadNamesTheTableAndReadingTheTextClearsTheTables) {
    std::vector<std::string> calls;
    auto table = std::make_unique<CFakeTable>("USERS", &calls);
    CFakeTable* users = table.get();
    users->m_behaviour = Behaviour::kFail;
    CTblMgr mgr;
    mgr.SetTableObject(std::move(table), 0, false);
    CItemWithDBRecordId record;
    EXPECT_FALSE(mgr.ReadCurrentRecord(&record));
    // The table's text is still there at this point, because a failed read does not clear it.
    EXPECT_EQ(users->GetLastErrorText(), "The engine refused.");
    // The manager's own error has no engine number.
    EXPECT_EQ(mgr.GetLastErrorCode(), 0);
    EXPECT_EQ(LastError(mgr), "An error occurred while reading a record from table USERS.");
    EXPECT_TRUE(users->GetLastErrorText().IsEmpty());
    EXPECT_EQ(users->GetLastErrorCode(), 0);
    EXPECT_EQ(LastError(mgr), "");
}

TEST(TblMgrTest, TheTablesOwnFailureIsReportedOnceWithItsCode) {
    std::vector<std::string> calls;
    auto table = std::make_unique<CFakeTable>("DEFECTS", &calls);
    table->m_behaviour = Behaviour::kFail;
    CTblMgr mgr;
    mgr.SetTableObject(std::move(table), 0, false);
    EXPECT_FALSE(mgr.Top());
    // No manager error is pending, so the table's code 7 passes through. It must be read before
    // LastError, after which it is 0.
    EXPECT_EQ(mgr.GetLastErrorCode(), 7);
    EXPECT_EQ(LastError(mgr), "The engine refused.");
    EXPECT_EQ(mgr.GetLastErrorCode(), 0);
    EXPECT_EQ(LastError(mgr), "");
}

TEST(TblMgrTest, SetTableObjectDeletesTheOldTableAndHandsOnProjectAndFlag) {
    std::vector<std::string> calls;
    CTblMgr mgr;
    mgr.SetTableObject(std::make_unique<CFakeTable>("OLD", &calls), 4, false);
    auto table = std::make_unique<CFakeTable>("NEW", &calls);
    CFakeTable* fresh = table.get();
    mgr.SetTableObject(std::move(table), 12, true);
    // The log holds the deletion of the old table alone, so replacing it left the new table alive.
    EXPECT_THAT(calls, ElementsAre("Delete OLD"));
    EXPECT_EQ(fresh->GetProjectID(), 12);
    EXPECT_TRUE(fresh->GetInsertWithGivenID());
    EXPECT_EQ(mgr.GetProjectID(), 12);
    // Changes made through the manager after the table is set must reach the table as well.
    mgr.SetProjectID(30);
    EXPECT_EQ(fresh->GetProjectID(), 30);
    mgr.SetInsertWithGivenID(false);
    EXPECT_FALSE(fresh->GetInsertWithGivenID());
    CNBString name;
    EXPECT_STREQ(mgr.GetTableName(name), "NEW");

    // Setting null deletes the table held and brings back the answers of a manager without one.
    mgr.SetTableObject(nullptr, 12, true);
    EXPECT_THAT(calls, ElementsAre("Delete OLD", "Delete NEW"));
    EXPECT_FALSE(mgr.Top());
    EXPECT_EQ(LastError(mgr), kNoTable);
    EXPECT_STREQ(mgr.GetTableName(name), "Inv Tbl Obj");
}

TEST(TblMgrTest, SeekToNextByParentIDClearsFoundEvenWithoutATable) {
    CTblMgr mgr;
    // Starting from true shows that the manager itself clears the flag, since there is no table to
    // do it.
    bool found = true;
    EXPECT_FALSE(mgr.SeekToNextByParentID(3, found));
    EXPECT_FALSE(found);
}

TEST(TblMgrTest, InitializeNeedsAConnectionOfTheKindItsTypeNames) {
    struct InitializeCase {
        const char* name;
        int16_t tableKind;
        bool withManager;
        int16_t connectionType;
        int16_t connectionKind;  // kBackEndNone: no connection
        bool accepted;
    };
    // Three things must agree: the connection type, the kind of the connection and the kind of the
    // table. "RDBMS table, native connection" has a matching type 1 and connection and fails on
    // the table alone. Types 0 and 4 name no back end, so they fail even for a table of no kind.
    const InitializeCase cases[] = {
        {"native table, native connection", kBackEndNative, true, 1, kBackEndNative, true},
        {"RDBMS table, ODBC", kBackEndRDBMS, true, 2, kBackEndRDBMS, true},
        {"RDBMS table, Oracle", kBackEndRDBMS, true, 3, kBackEndRDBMS, true},
        {"table of no kind, native", kBackEndNone, true, 1, kBackEndNative, true},
        {"native table on a type-2 manager", kBackEndNative, true, 2, kBackEndRDBMS, false},
        {"native connection with type 3", kBackEndNative, true, 3, kBackEndNative, false},
        {"RDBMS connection with type 1", kBackEndRDBMS, true, 1, kBackEndRDBMS, false},
        {"RDBMS table, native connection", kBackEndRDBMS, true, 1, kBackEndNative, false},
        {"type 0", kBackEndNone, true, 0, kBackEndNative, false},
        {"type 4", kBackEndNone, true, 4, kBackEndRDBMS, false},
        {"no connection", kBackEndNative, true, 1, kBackEndNone, false},
        {"no manager", kBackEndNative, false, 1, kBackEndNative, false},
    };
    for (const InitializeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        CTblMgr mgr;
        mgr.SetTableObject(std::make_unique<CFakeTable>("USERS", &calls, c.tableKind), 0, false);
        // The manager below is given the address of this connection, so the connection is declared
        // first and outlives it.
        CRecordingConnection connection(c.connectionKind);
        CCurrentDBConnectionMgr manager;
        manager.SetDBConnection(c.connectionKind == kBackEndNone ? nullptr : &connection,
                                c.connectionType);
        // Emptying the log here leaves only what Initialize itself causes to be checked.
        calls.clear();
        EXPECT_EQ(mgr.Initialize(c.withManager ? &manager : nullptr), c.accepted);
        if (c.accepted) {
            EXPECT_THAT(calls, ElementsAre("Initialize USERS"));
            EXPECT_EQ(LastError(mgr), "");
        } else {
            // A refusal happens before the table is called, so its log stays empty.
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(LastError(mgr), kInvalidConnection);
        }
    }
}

// A table interface of the test's own, and the typed manager over it.
class ITestLookupTblGeneric {
public:
    virtual ~ITestLookupTblGeneric() = default;
    virtual bool FindByName(const char* name, int32_t& recordId) = 0;
    virtual int32_t CountOwners(int32_t recordId) = 0;
};

// Deriving from both classes lets the dynamic_cast in SetTypedTable get from the CTblGeneric
// pointer to the interface.
class CFakeLookupTable : public CFakeTable, public ITestLookupTblGeneric {
public:
    using CFakeTable::CFakeTable;
    bool FindByName(const char* name, int32_t& recordId) override {
        // The id is assigned before Answer runs, so it changes whenever the call reaches this
        // table. The silent-refusal test uses this when it expects the id to stay 5.
        recordId = std::string(name) == "ada" ? 17 : -1;
        return Answer("FindByName");
    }
    // A failing answer gives -1, which differs from the 0 the manager returns for a refused or
    // throwing call.
    int32_t CountOwners(int32_t) override { return Answer("CountOwners") ? 2 : -1; }
};

// Shows the pattern for a typed manager: each method names itself for the error text, gives the
// fixed answer and passes the interface member on.
class CTestLookupTblMgr : public CTypedTblMgr<ITestLookupTblGeneric> {
public:
    bool FindByName(const char* name, int32_t& recordId) {
        return ForwardTyped("CTestLookupTblMgr::FindByName", false,
                            &ITestLookupTblGeneric::FindByName, name, recordId);
    }
    int32_t CountOwners(int32_t recordId) {
        // The type of this argument fixes the result type of the call, hence int32_t{0}.
        return ForwardTyped("CTestLookupTblMgr::CountOwners", int32_t{0},
                            &ITestLookupTblGeneric::CountOwners, recordId);
    }
};

TEST(TypedTblMgrTest, ForwardsToTheInterfaceAndCatchesWhatItThrows) {
    std::vector<std::string> calls;
    auto table = std::make_unique<CFakeLookupTable>("LOOKUP", &calls);
    CFakeLookupTable* fake = table.get();
    CTestLookupTblMgr mgr;
    mgr.SetTableObject(std::move(table), 0, false);
    int32_t id = 0;
    EXPECT_TRUE(mgr.FindByName("ada", id));
    EXPECT_EQ(id, 17);
    EXPECT_EQ(mgr.CountOwners(17), 2);
    // An inherited operation works through the same manager, because the typed IsTableSet accepts
    // a table that has the interface.
    EXPECT_TRUE(mgr.Top());

    fake->m_behaviour = Behaviour::kThrow;
    // The answer 0 comes from the manager's fixed value, as the fake threw before it could return
    // 2 or -1.
    EXPECT_EQ(mgr.CountOwners(17), 0);
    EXPECT_EQ(LastError(mgr), "An unknown error occurred in CTestLookupTblMgr::CountOwners");
}

TEST(TypedTblMgrTest, ATableWithoutTheInterfaceIsRefusedSilently) {
    std::vector<std::string> calls;
    CTestLookupTblMgr mgr;
    // The plain fake lacks the lookup interface, so the cast gives null although the manager does
    // own a table.
    mgr.SetTableObject(std::make_unique<CFakeTable>("PLAIN", &calls), 0, false);
    int32_t id = 5;
    EXPECT_FALSE(mgr.FindByName("ada", id));
    // The untouched 5 shows that the call did not reach a table.
    EXPECT_EQ(id, 5);
    EXPECT_EQ(mgr.CountOwners(1), 0);
    EXPECT_FALSE(mgr.IsTableSet());
    // Inherited operations are refused too. The typed IsTableSet returns false before the base
    // version can set its text, which is why no error is found after the loop.
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        EXPECT_EQ(operation.call(mgr), operation.noTable);
    }
    EXPECT_TRUE(calls.empty());
    bool hasError = true;
    CNBString text;
    EXPECT_STREQ(mgr.GetLastError(text, &hasError), "");
    EXPECT_FALSE(hasError);

    // Swapping in a table with the interface sets the typed pointer again.
    mgr.SetTableObject(std::make_unique<CFakeLookupTable>("LOOKUP", &calls), 0, false);
    EXPECT_TRUE(mgr.FindByName("ada", id));
    // A null table clears the typed pointer as well, and the refusal stays silent here, where a
    // plain manager would report the missing table.
    mgr.SetTableObject(nullptr, 0, false);
    EXPECT_FALSE(mgr.FindByName("ada", id));
    EXPECT_EQ(LastError(mgr), "");
}

TEST(TypedTblMgrTest, TheRDBMSConnectionsManagerIsAPlainManager) {
    std::vector<std::string> calls;
    CRDBMSConnectionsTblMgr mgr;
    mgr.SetTableObject(std::make_unique<CFakeTable>("RDBMSCNCTS", &calls), 0, false);
    // The answer 4 comes from the fake, so a plain table without any extra interface is accepted
    // here.
    EXPECT_EQ(mgr.RecordCount(), 4);
}

}  // namespace nb_tblmgr_test
