// Transactions, the log, its locks and recovery through the engine calls.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codebase/file_system.h"
#include "platform/codebase/nbcb.h"
#include "platform/codebase/tran_log.h"
#include "tests/support/temp_folder.h"

namespace nbcb {
namespace tran_test {

// Table() creates its tables with this one layout, so Append, Seek and Rows work on whichever
// table they are handed. The row with the null name ends the list.
const FIELD4INFO kFields[] = {{"idRecord", 'N', 10, 0, 0},
                              {"Subject", 'C', 40, 0, 0},
                              {"Notes", 'M', 10, 0, 0},
                              {nullptr, 0, 0, 0, 0}};
// The id tag refuses a duplicate with kErrUnique, while subjects may repeat. The same list serves
// d4create for a new table and i4open for one that exists.
const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                          {"tSubject", "Subject", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// Runs recovery through its command line entry point and returns the exit code, where 0 means the
// log was dealt with. FixAnswersItsErrorCodes goes through the other codes.
int Fix(const std::string& log) {
    const char* argv[] = {"main", "-log", log.c_str()};
    return _mainLog4Fix(3, argv, 0);
}

// A context on one database folder with its log in Log/.
struct CDb {
    explicit CDb(const std::string& dir) : m_strDir(dir) {
        code4initLow(&m_c4, kInterfaceVersion);
        // The context shuts other readers and writers out of its tables, which is what the reader
        // in LiveLogRefusesSecondContextsAndProcesses runs into.
        m_c4.m_nAccessMode = kAccessDenyReadWrite;
        // With safety off, CreateLog may be called where a log file already exists, as the tests
        // that reopen a folder do. With it on, the same call answers kErrFileExists.
        m_c4.m_bSafety = false;
        // Makes the database folder and its Log folder in one call. Folders that already exist are
        // no error, so a second CDb can be built on the same path.
        std::filesystem::create_directories(dir + "/Log");
    }
    std::string Log(const char* name = "NBACTIVE.LOG") const { return m_strDir + "/Log/" + name; }
    // Transactions need this call first: without a log code4tranStart answers kErrTran. It also
    // creates m_pLog, so limits are set on the log after it.
    int32_t CreateLog() { return code4logCreate(&m_c4, Log().c_str(), nullptr); }
    // Opens the table, or creates it when the file is missing. Any other open error returns null
    // with the code left in m_nErrorCode, so a damaged or locked table is not taken for a new one.
    // A table that was opened still needs its tags attached by i4open; a created one gets them
    // from d4create.
    DATA4* Table(const char* name) {
        const std::string path = m_strDir + "/" + name + ".NBT";
        DATA4* d = d4open(&m_c4, path.c_str());
        if (d == nullptr && m_c4.m_nErrorCode == kErrFileNotFound) {
            // The expected not-found code is cleared before the create, so that it does not stay
            // in the context and read as a failure later.
            error4set(&m_c4, 0);
            d = d4create(&m_c4, path.c_str(), kFields, kTags);
        } else if (d != nullptr && i4open(d, nullptr, kTags) == nullptr) {
            return nullptr;
        }
        return d;
    }

    std::string m_strDir;
    Code4 m_c4;
};

// Adds one record and returns the first error. If d4appendStart fails, the fields are still filled
// but d4append is skipped and the start's code is returned. The memo is passed with its length, so
// it does not depend on a terminating zero.
int32_t Append(DATA4* d, int id, const std::string& subject, const std::string& notes) {
    int32_t rc = d4appendStart(d, 0);
    d4blank(d);
    Field4(d, "idRecord").AssignLong(id);
    Field4(d, "Subject").Assign(subject.c_str());
    Field4memo(d, "Notes").Assign(notes.data(), static_cast<uint32_t>(notes.size()));
    return rc == kOk ? d4append(d) : rc;
}

// Finds a record by id and leaves the table positioned on it, with tRecordId still selected.
// Callers then assign fields directly; such an edit is written later, when the position moves or
// the transaction commits, so its errors surface there and not at the assignment.
bool Seek(DATA4* d, int id) {
    d4tagSelect(d, d4tag(d, "tRecordId"));
    return d4seekDouble(d, id) == kSeekFound;
}

// Every record in record order as "id|subject|notes|deleted"; the tags must
// hold exactly the records of the scan.
std::vector<std::string> Rows(DATA4* d) {
    std::vector<std::string> rows;
    std::vector<std::string> keys;
    // No tag means record order, which gives the rows a fixed order whatever the keys are.
    d4tagSelect(d, nullptr);
    // An error ends the loop just as the end of the table does, so a failed read shows up as
    // missing rows in the caller's comparison. An empty table gives an empty list.
    for (int32_t rc = d4top(d); rc == kOk && !d4eof(d); rc = d4skip(d, 1)) {
        Field4 subject(d, "Subject");
        Field4memo notes(d, "Notes");
        std::string s(subject.Ptr(), subject.Len());
        // The field comes back padded to its width of 40. For a subject that is all blanks
        // find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is erased.
        s.erase(s.find_last_not_of(' ') + 1);
        // A live record 1 reads "1|a1|base|", and a deleted one ends in "|*". Deleted records stay
        // in the list.
        rows.push_back(std::to_string(Field4(d, "idRecord").Long()) + "|" + s + "|" +
                       std::string(notes.Ptr(), notes.Len()) + (d4deleted(d) ? "|*" : "|"));
        keys.push_back(s);
    }
    // Walks the table again through each tag and collects subjects. An index entry that is
    // missing, doubled or left from an old state makes this list differ from the scan.
    for (const char* name : {"tRecordId", "tSubject"}) {
        std::vector<std::string> walked;
        d4tagSelect(d, d4tag(d, name));
        for (int32_t rc = d4top(d); rc == kOk && !d4eof(d); rc = d4skip(d, 1)) {
            Field4 subject(d, "Subject");
            std::string s(subject.Ptr(), subject.Len());
            s.erase(s.find_last_not_of(' ') + 1);
            walked.push_back(s);
        }
        std::vector<std::string> scanned = keys;
        // The tags walk in key order and the scan in record order, so both lists are sorted before
        // they are compared. Only the content is checked here, not the order of the walk.
        std::sort(walked.begin(), walked.end());
        std::sort(scanned.begin(), scanned.end());
        // EXPECT is needed because the ASSERT macros return without a value and cannot be used in
        // a function that returns one.
        EXPECT_EQ(walked, scanned) << name;
    }
    // Leaves the table in record order. The caller's position is lost, so code that goes on
    // editing must seek again.
    d4tagSelect(d, nullptr);
    return rows;
}

class TranTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        // The folder is only named here; the CDb constructor creates it.
        m_strDir = m_temp.Root() + "/db";
    }
    NBTempFolder m_temp;
    std::string m_strDir;
};

// Two tables with a committed base, then one transaction of every kind of
// change over both: rolled back it leaves nothing, committed it all survives
// a reopen.
TEST_F(TranTest, CrossTableCommitAndRollbackCoverEveryChange) {
    std::vector<std::string> baseA, baseB, afterA, afterB;
    // Each pass builds its own folder and base from nothing, so the commit pass owes nothing to
    // the rollback pass.
    for (bool commit : {false, true}) {
        NBTempFolder folder;
        CDb db(folder.Root() + "/db");
        ASSERT_EQ(db.CreateLog(), kOk);
        DATA4* a = db.Table("DEFECTS");
        DATA4* b = db.Table("EVENTS");
        ASSERT_TRUE(a && b);
        for (int i = 1; i <= 40; ++i) {
            // Memo lengths run from 7 to 280 bytes, so the base holds memos of many sizes.
            ASSERT_EQ(Append(a, i, "a" + std::to_string(i), std::string(i * 7, 'x')), kOk);
            ASSERT_EQ(Append(b, i, "b" + std::to_string(i), "n"), kOk);
        }
        // Record 5 of the second table is deleted in the base so that the transaction has
        // something to recall.
        ASSERT_TRUE(Seek(b, 5));
        d4delete(b);
        ASSERT_EQ(d4flush(b), kOk);
        baseA = Rows(a);
        baseB = Rows(b);
        const int32_t countA = d4recCountDo2(a, 0);

        ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
        EXPECT_EQ(code4tranStatus(&db.m_c4), kTranActive);
        for (int i = 100; i < 400; ++i) {  // enough to split index pages
            ASSERT_EQ(Append(a, i, "new" + std::to_string(i), std::string(300, 'm')), kOk);
        }
        ASSERT_TRUE(Seek(a, 3));
        // Changes the subject, the memo and the key of one record, so both tags and the memo file
        // are involved. The edit is written when the next Seek moves to record 7.
        Field4(a, "Subject").Assign("changed");
        Field4memo(a, "Notes").Assign("a much longer memo than before, moved to fresh blocks");
        Field4(a, "idRecord").AssignLong(9999);
        ASSERT_TRUE(Seek(a, 7));
        d4delete(a);
        ASSERT_TRUE(Seek(b, 5));
        d4recall(b);
        ASSERT_TRUE(Seek(b, 6));
        // Emptying a memo is a change of its own, apart from growing one as record 3 does.
        Field4memo(b, "Notes").Assign("");
        ASSERT_EQ(Append(b, 500, "b500", "memo"), kOk);
        ASSERT_EQ(d4flush(a), kOk);  // inside a transaction: nothing reaches the files
        if (!commit) {
            ASSERT_EQ(code4tranRollback(&db.m_c4), kOk);
            EXPECT_EQ(code4tranStatus(&db.m_c4), 0);
            EXPECT_EQ(d4recCountDo2(a, 0), countA);
            EXPECT_EQ(Rows(a), baseA);
            EXPECT_EQ(Rows(b), baseB);
            // The id 9999 existed only inside the transaction, so the tag must not find it any
            // more.
            EXPECT_FALSE(Seek(a, 9999));
            // The rolled-back counters are the ones used next.
            ASSERT_EQ(Append(a, 41, "a41", "after"), kOk);
            EXPECT_EQ(d4recCountDo2(a, 0), countA + 1);
            // The first context has to let go of the log before the second can create it; a log in
            // use answers kErrInUse.
            code4initUndo(&db.m_c4);
            CDb again(db.m_strDir);
            ASSERT_EQ(again.CreateLog(), kOk);
            DATA4* a2 = again.Table("DEFECTS");
            ASSERT_NE(a2, nullptr);
            std::vector<std::string> want = baseA;
            // Record 41 follows straight after the 40 base records. A record count left over from
            // the 300 rolled-back appends would show as extra rows.
            want.push_back("41|a41|after|");
            EXPECT_EQ(Rows(a2), want);
        } else {
            ASSERT_EQ(code4tranCommit(&db.m_c4), kOk);
            afterA = Rows(a);
            afterB = Rows(b);
            // Guards the comparisons below: if the transaction had changed nothing, matching rows
            // after the reopen would prove nothing.
            EXPECT_NE(afterA, baseA);
            code4initUndo(&db.m_c4);
            CDb again(db.m_strDir);
            ASSERT_EQ(again.CreateLog(), kOk);
            EXPECT_EQ(Rows(again.Table("DEFECTS")), afterA);
            EXPECT_EQ(Rows(again.Table("EVENTS")), afterB);
        }
    }
}

// Adds up the changes still held in memory over all files the log knows. It needs a created log,
// as it goes through m_pLog.
size_t PendingBytes(Code4& c4) {
    size_t bytes = 0;
    for (internal::CNBFileState* state : c4.m_pLog->All()) {
        bytes += state->PendingBytes();
    }
    return bytes;
}

// A transaction far past the pending bound keeps only about the bound in
// memory, reads its spilled changes back (updates of spilled records
// included), and commits or rolls back whole.
TEST_F(TranTest, SpilledTransactionReadsBackThenCommitsOrRollsBackWhole) {
    for (bool commit : {false, true}) {
        NBTempFolder folder;
        const std::string dir = folder.Root() + "/db";
        // These outlive the inner block, because the rows are compared again after its context is
        // gone and a new one has opened the files.
        std::vector<std::string> base, expected;
        {
            CDb db(dir);
            ASSERT_EQ(db.CreateLog(), kOk);
            // The bound is 32 KiB, while the loop below appends 290 memos of 3000 bytes, about
            // 870,000 bytes, so most of the transaction cannot stay in memory.
            db.m_c4.m_pLog->m_nPendingBound = 32u << 10;
            db.m_c4.m_nTableCacheBytes = 16u << 10;
            DATA4* a = db.Table("DEFECTS");
            DATA4* b = db.Table("EVENTS");
            ASSERT_TRUE(a && b);
            for (int i = 1; i <= 10; ++i) {
                ASSERT_EQ(Append(a, i, "a" + std::to_string(i), "base"), kOk);
            }
            ASSERT_EQ(d4flush(a), kOk);
            base = Rows(a);
            const uint64_t logBefore = db.m_c4.m_pLog->End();
            size_t most = 0;
            ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
            for (int i = 11; i <= 300; ++i) {
                ASSERT_EQ(Append(a, i, "a" + std::to_string(i), std::string(3000, 'm')), kOk);
                ASSERT_EQ(Append(b, i, "b" + std::to_string(i), "n"), kOk);
                // Taken after each pair of appends, so it records the peak during the transaction
                // and not just the amount at the end.
                most = std::max(most, PendingBytes(db.m_c4));
            }
            // Allows 64 KiB over the bound, 98,304 bytes in all, which is still far below the
            // 870,000 bytes of memos.
            EXPECT_LE(most, (32u << 10) + (64u << 10));
            // The log grows before any commit, which shows that the changes left memory for the
            // log and were not dropped.
            EXPECT_GT(db.m_c4.m_pLog->End(), logBefore + 400000u);
            // Record 2 belongs to the base, while 20 and 150 were appended in this transaction, so
            // both older and new records are updated.
            for (int id : {2, 20, 150}) {
                ASSERT_TRUE(Seek(a, id));
                Field4(a, "Subject").Assign(("changed" + std::to_string(id)).c_str());
            }
            ASSERT_TRUE(Seek(a, 200));
            ASSERT_EQ(d4delete(a), kOk);
            expected = Rows(a);
            // 10 base records and 290 new ones. The deleted record 200 counts too, since Rows
            // lists it with a star.
            ASSERT_EQ(expected.size(), 300u);
            // Ids were appended in order from 1, so id 150 sits at index 149.
            EXPECT_EQ(expected[149], "150|changed150|" + std::string(3000, 'm') + "|");
            EXPECT_EQ(expected[199], "200|a200|" + std::string(3000, 'm') + "|*");
            if (commit) {
                ASSERT_EQ(code4tranCommit(&db.m_c4), kOk);
            } else {
                ASSERT_EQ(code4tranRollback(&db.m_c4), kOk);
                // After a rollback the rows read inside the transaction no longer count; the base
                // is what must be found, now and after the reopen.
                expected = base;
            }
            EXPECT_EQ(Rows(a), expected);
            // The second table was empty before the transaction, and ids 11 to 300 make 290
            // records.
            EXPECT_EQ(d4recCountDo2(b, 0), commit ? 290 : 0);
        }
        CDb db(dir);
        ASSERT_EQ(db.CreateLog(), kOk);
        DATA4* a = db.Table("DEFECTS");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(Rows(a), expected) << (commit ? "committed" : "rolled back");
    }
}

// A table outside the transaction commits its own units while the
// transaction spills: a crash before COMMIT keeps those units and none of the
// spilled changes.
TEST_F(TranTest, CrashBeforeASpilledCommitKeepsOnlyTheOutsideUnits) {
    // The child plays the crashing process. It leaves through _exit, which runs no destructors, so
    // nothing is closed or rolled back. Test assertions made in the child would not reach the
    // parent, so each failing step has its own exit code.
    pid_t child = fork();
    if (child == 0) {
        CDb db(m_strDir);
        if (db.CreateLog() != kOk) {
            _exit(2);
        }
        db.m_c4.m_pLog->m_nPendingBound = 16u << 10;
        db.m_c4.m_nTableCacheBytes = 16u << 10;
        DATA4* a = db.Table("DEFECTS");
        DATA4* m = db.Table("MSGLOG");
        // The order matters: record 1 is appended and flushed before the transaction starts, so it
        // is a unit of its own and must survive the crash.
        if (a == nullptr || m == nullptr || Append(a, 1, "a1", "base") != kOk ||
            d4flush(a) != kOk || d4outsideTran(m, 1) != kOk || code4tranStart(&db.m_c4) != kOk) {
            _exit(3);
        }
        for (int i = 2; i <= 1000; ++i) {
            // Every hundredth turn also appends to the outside table, which gives 10 messages for
            // i from 100 to 1000.
            if (Append(a, i, "a" + std::to_string(i), std::string(400, 's')) != kOk ||
                (i % 100 == 0 && Append(m, i, "m" + std::to_string(i), "") != kOk)) {
                _exit(4);
            }
        }
        // The memos alone come to 999 times 400 bytes, about 400,000, so a log under 200,000 bytes
        // means the changes were still in memory and the test would not reach its case.
        if (db.m_c4.m_pLog->End() < 200000u) {
            _exit(6);  // nothing spilled
        }
        // Flushes the last message while the transaction is still open, then exits without commit
        // or rollback.
        _exit(d4flush(m) == kOk ? 0 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // No page of the open transaction reached a table file, and the fix
    // applies none of its frames.
    std::vector<std::string> before;
    for (const char* name : {"/DEFECTS.NBT", "/DEFECTS.FPT", "/DEFECTS.NBI"}) {
        before.push_back(ReadWholeFile(m_strDir + name));
    }
    ASSERT_EQ(Fix(m_strDir + "/Log/NBACTIVE.LOG"), 0);
    std::vector<std::string> after;
    for (const char* name : {"/DEFECTS.NBT", "/DEFECTS.FPT", "/DEFECTS.NBI"}) {
        after.push_back(ReadWholeFile(m_strDir + name));
    }
    // Compared as one bool so that a failure does not print whole table files.
    EXPECT_TRUE(before == after);
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    DATA4* m = db.Table("MSGLOG");
    ASSERT_TRUE(a && m);
    EXPECT_EQ(Rows(a), std::vector<std::string>{"1|a1|base|"});
    EXPECT_EQ(d4recCountDo2(m, 0), 10);
}

TEST_F(TranTest, DeferredDuplicateFailsTheCommitAndRollsBackEveryTable) {
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    DATA4* b = db.Table("EVENTS");
    ASSERT_EQ(Append(a, 1, "one", ""), kOk);
    ASSERT_EQ(Append(a, 2, "two", ""), kOk);
    const std::vector<std::string> baseA = Rows(a);
    const std::vector<std::string> baseB = Rows(b);

    ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
    // This change is valid in itself, but it must go as well when the other table makes the commit
    // fail.
    ASSERT_EQ(Append(b, 10, "ten", "x"), kOk);
    ASSERT_TRUE(Seek(a, 2));
    Field4(a, "idRecord").AssignLong(1);  // refused only when it is written
    // Moving to the top forces the edited record out, and that is when its key 1 collides with the
    // first record.
    EXPECT_EQ(d4top(a), kErrUnique);
    // The failed write does not end the transaction: a later append still succeeds.
    ASSERT_EQ(Append(a, 3, "three", ""), kOk);
    // The commit reports the earlier duplicate although the call just before it succeeded. It also
    // rolls back by itself, so the status is 0 without a call to code4tranRollback.
    EXPECT_EQ(code4tranCommit(&db.m_c4), kErrUnique);
    EXPECT_EQ(code4tranStatus(&db.m_c4), 0);
    EXPECT_EQ(Rows(a), baseA);
    EXPECT_EQ(Rows(b), baseB);
}

TEST_F(TranTest, TransactionCallsOutOfOrderAnswerTranError) {
    CDb db(m_strDir);
    EXPECT_EQ(code4tranStart(&db.m_c4), kErrTran);  // no log
    ASSERT_EQ(db.CreateLog(), kOk);
    EXPECT_EQ(code4tranCommit(&db.m_c4), kErrTran);
    EXPECT_EQ(code4tranRollback(&db.m_c4), kErrTran);
    ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
    // The refused second start leaves the first transaction open, as the commit that follows
    // shows.
    EXPECT_EQ(code4tranStart(&db.m_c4), kErrTran);
    EXPECT_EQ(code4tranCommit(&db.m_c4), kOk);  // empty
    db.m_c4.m_bSafety = true;
    CDb other(m_strDir);
    // The log is both present and in use by the first context. With safety on the answer is
    // kErrFileExists; with safety off, as in LiveLogRefusesSecondContextsAndProcesses, it is
    // kErrInUse.
    other.m_c4.m_bSafety = true;
    EXPECT_EQ(other.CreateLog(), kErrFileExists);
}

// A table marked outside transactions keeps its entries through a rollback.
TEST_F(TranTest, OutsideTableSurvivesRollback) {
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    DATA4* log = db.Table("MSGLOG");
    ASSERT_EQ(d4outsideTran(log, 1), kOk);
    ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
    ASSERT_EQ(Append(a, 1, "one", ""), kOk);
    ASSERT_EQ(Append(log, 1, "Unable to save because of a test.", ""), kOk);
    ASSERT_EQ(code4tranRollback(&db.m_c4), kOk);
    // The table inside the transaction is emptied by the same rollback that leaves the message in
    // place, so the mark works per table.
    EXPECT_TRUE(Rows(a).empty());
    EXPECT_EQ(Rows(log), std::vector<std::string>{"1|Unable to save because of a test.||"});
}

TEST_F(TranTest, LiveLogRefusesSecondContextsAndProcesses) {
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    ASSERT_NE(db.Table("DEFECTS"), nullptr);

    // This context lives in the same process, so the refusal has to hold between contexts as well
    // as between processes.
    CDb second(m_strDir);
    EXPECT_EQ(second.CreateLog(), kErrInUse);

    pid_t child = fork();
    if (child == 0) {
        CDb other(m_strDir);
        // The child must leave by _exit: a normal return would run the destructors of the parent's
        // db, which the child holds a copy of.
        _exit(other.CreateLog() == kErrInUse ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Code4 reader;
    code4initLow(&reader, kInterfaceVersion);
    reader.m_bReadOnly = true;
    // Even a reader that writes nothing and denies nothing is refused, because the first context
    // opened the table denying reads and writes.
    reader.m_nAccessMode = kAccessDenyNone;
    EXPECT_EQ(d4open(&reader, (m_strDir + "/DEFECTS.NBT").c_str()), nullptr);
    EXPECT_EQ(reader.m_nErrorCode, kErrInUse);
}

// A file system whose log sync fails on demand.
class CFailingSyncFs : public CNBFileSystem {
public:
    // Passes each call on to the real file except Sync.
    struct CFile : CNBFile {
        // The flag is held by reference, so setting m_bFail later also affects files that are
        // already open. The file system object must therefore outlive its files.
        CFile(std::unique_ptr<CNBFile> f, const bool& fail) : m_f(std::move(f)), m_fail(fail) {}
        int64_t ReadAt(uint64_t o, void* d, size_t n) override { return m_f->ReadAt(o, d, n); }
        int32_t WriteAt(uint64_t o, const void* d, size_t n) override {
            return m_f->WriteAt(o, d, n);
        }
        int64_t Size() override { return m_f->Size(); }
        int32_t Truncate(uint64_t n) override { return m_f->Truncate(n); }
        // While the flag is set the real sync is not called at all. This holds for any file opened
        // through this object, not just the log.
        int32_t Sync() override { return m_fail ? kErrSync : m_f->Sync(); }
        int32_t TryLock(NBLockKind k) override { return m_f->TryLock(k); }
        int32_t Unlock() override { return m_f->Unlock(); }
        const std::string& Path() const override { return m_f->Path(); }
        std::unique_ptr<CNBFile> m_f;
        const bool& m_fail;
    };
    int32_t Open(const std::string& path, NBOpenMode mode,
                 std::unique_ptr<CNBFile>& file) override {
        std::unique_ptr<CNBFile> real;
        int32_t rc = DefaultFileSystem().Open(path, mode, real);
        // The wrapper is made only after a successful open, so on an error the caller's pointer is
        // left as it was.
        if (rc == kOk) {
            file = std::make_unique<CFile>(std::move(real), m_bFail);
        }
        return rc;
    }
    int32_t Rename(const std::string& a, const std::string& b) override {
        return DefaultFileSystem().Rename(a, b);
    }
    int32_t Remove(const std::string& p) override { return DefaultFileSystem().Remove(p); }
    bool Exists(const std::string& p) override { return DefaultFileSystem().Exists(p); }
    int32_t SyncDirectory(const std::string& d) override {
        return DefaultFileSystem().SyncDirectory(d);
    }
    int32_t ListDirectory(const std::string& d, std::vector<std::string>& n) override {
        return DefaultFileSystem().ListDirectory(d, n);
    }
    bool m_bFail = false;
};

TEST_F(TranTest, FailedLogSyncRefusesWritesUntilStartedAgain) {
    CFailingSyncFs fs;
    CDb db(m_strDir);
    // Set before CreateLog, so that the log file itself is opened through the failing wrapper.
    // Declaring fs ahead of db makes it the last of the two to be destroyed.
    db.m_c4.m_pFileSystem = &fs;
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    ASSERT_EQ(code4tranStart(&db.m_c4), kOk);
    ASSERT_EQ(Append(a, 1, "one", ""), kOk);
    fs.m_bFail = true;
    EXPECT_NE(code4tranCommit(&db.m_c4), kOk);
    fs.m_bFail = false;
    // Syncing works again by now, yet the context keeps refusing: one failed log sync bars new
    // records and new transactions alike.
    EXPECT_EQ(d4appendStart(a, 0), kErrSync);
    EXPECT_EQ(code4tranStart(&db.m_c4), kErrSync);

    // Initialising the context and creating the log again is what lifts the refusal. The table is
    // opened anew, since the old pointer belongs to the state before.
    code4initLow(&db.m_c4, kInterfaceVersion);
    ASSERT_EQ(db.CreateLog(), kOk);
    a = db.Table("DEFECTS");
    ASSERT_NE(a, nullptr);
    // Checks that writing works again. Whether record 1 survived the failed commit is left open
    // here.
    EXPECT_EQ(Append(a, 2, "two", ""), kOk);
}

// The child commits, leaves one transaction open and one unit unflushed, and
// dies without closing anything.
void CrashedRun(const std::string& dir) {
    // The assertion at the end returns from this helper only, so a calling test goes on after a
    // failed child and fails in its own checks.
    pid_t child = fork();
    if (child == 0) {
        CDb db(dir);
        if (db.CreateLog() != kOk) {
            _exit(2);
        }
        DATA4* a = db.Table("DEFECTS");
        DATA4* b = db.Table("EVENTS");
        for (int t = 1; t <= 5; ++t) {
            code4tranStart(&db.m_c4);
            Append(a, t, "a" + std::to_string(t), std::string(t * 100, 'm'));
            Append(b, t, "b" + std::to_string(t), "");
            // Each transaction adds a record and also rewrites record 1, so the same record is
            // changed by five commits and recovery has to end with the last one.
            if (Seek(a, 1)) {
                Field4(a, "Subject").Assign(("a1 by " + std::to_string(t)).c_str());
            }
            if (code4tranCommit(&db.m_c4) != kOk) {
                _exit(3);
            }
        }
        // Outside a transaction a flushed append counts as committed, so id 50 must be found after
        // recovery.
        Append(b, 50, "flushed unit", "");
        d4flush(b);
        code4tranStart(&db.m_c4);
        Append(a, 99, "never committed", "");
        Append(b, 99, "never committed", "");
        // A flush inside a transaction does not commit it; both records with id 99 have to be gone
        // after recovery.
        d4flush(a);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What CrashedRun must leave behind: record 1 carries the subject from transaction 5, memo lengths
// are 100 times the id, and id 99 is absent.
const std::vector<std::string> kCommittedA = {
    "1|a1 by 5|" + std::string(100, 'm') + "|", "2|a2|" + std::string(200, 'm') + "|",
    "3|a3|" + std::string(300, 'm') + "|", "4|a4|" + std::string(400, 'm') + "|",
    "5|a5|" + std::string(500, 'm') + "|"};
const std::vector<std::string> kCommittedB = {"1|b1||", "2|b2||", "3|b3||",
                                              "4|b4||", "5|b5||", "50|flushed unit||"};

TEST_F(TranTest, CrashedRunAnswers200UntilFixedThenShowsExactlyTheCommits) {
    CrashedRun(m_strDir);
    CDb db(m_strDir);
    // As the connection does: the crashed run's log becomes the last log.
    std::filesystem::rename(db.Log(), db.Log("NBLAST.LOG"));
    // A fresh log at the usual path does not make the tables usable: they stay refused until the
    // renamed log has been fixed.
    ASSERT_EQ(db.CreateLog(), kOk);
    EXPECT_EQ(d4open(&db.m_c4, (m_strDir + "/DEFECTS.NBT").c_str()), nullptr);
    EXPECT_EQ(db.m_c4.m_nErrorCode, kErrData);
    // Replacing a table would drop the commits the crashed log holds for it.
    error4set(&db.m_c4, 0);
    EXPECT_EQ(d4create(&db.m_c4, (m_strDir + "/DEFECTS.NBT").c_str(), kFields, kTags), nullptr);
    EXPECT_EQ(db.m_c4.m_nErrorCode, kErrData);
    // Releases the context before recovery works on the files; the same object is initialised
    // again afterwards.
    code4initUndo(&db.m_c4);

    EXPECT_EQ(Fix(db.Log("NBLAST.LOG")), 0);
    EXPECT_EQ(Fix(db.Log("NBLAST.LOG")), 0);  // nothing left to do
    code4initLow(&db.m_c4, kInterfaceVersion);
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    DATA4* b = db.Table("EVENTS");
    ASSERT_TRUE(a && b) << db.m_c4.m_nErrorCode;
    EXPECT_EQ(Rows(a), kCommittedA);
    EXPECT_EQ(Rows(b), kCommittedB);
}

TEST_F(TranTest, UnfinishedLogAtTheCreatePathIsReplayedNotDiscarded) {
    CrashedRun(m_strDir);
    CDb db(m_strDir);
    // No Fix is run here. CreateLog itself replays the log it finds at its path, even though
    // safety is off.
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Rows(a), kCommittedA);
}

// A recovery that stops after applying (before marking the log) and runs
// again ends with the same bytes.
TEST_F(TranTest, ReplayingTwiceEndsTheSame) {
    CrashedRun(m_strDir);
    const std::string copy = m_temp.Root() + "/copy";
    // Copied before any recovery, so both folders start from the same crashed state.
    std::filesystem::copy(m_strDir, copy, std::filesystem::copy_options::recursive);
    const std::string log = m_strDir + "/Log/NBACTIVE.LOG";
    // Read before the first Fix, because the bytes are put back later to make the copy's log look
    // untreated.
    const std::string crashed = ReadWholeFile(log);
    ASSERT_EQ(Fix(log), 0);
    ASSERT_EQ(Fix(copy + "/Log/NBACTIVE.LOG"), 0);
    WriteWholeFile(copy + "/Log/NBACTIVE.LOG", crashed);  // as if the state byte never landed
    // Applies the whole log a second time over files that already hold its changes. Recovery must
    // therefore write the same result whether or not a change is already there.
    ASSERT_EQ(Fix(copy + "/Log/NBACTIVE.LOG"), 0);
    for (const char* name :
         {"DEFECTS.NBT", "DEFECTS.FPT", "DEFECTS.NBI", "EVENTS.NBT", "EVENTS.NBI", "EVENTS.FPT"}) {
        EXPECT_EQ(ReadWholeFile(m_strDir + "/" + name), ReadWholeFile(copy + "/" + name)) << name;
    }
}

// Past its limit the log is checkpointed and restarted at a commit
// boundary; what was committed before and after survives a crash.
TEST_F(TranTest, LogRestartsPastItsLimitAndKeepsEveryCommit) {
    pid_t child = fork();
    if (child == 0) {
        CDb db(m_strDir);
        if (db.CreateLog() != kOk) {
            _exit(2);
        }
        // 200 commits with 500-byte memos write at least 100,000 bytes, about six times this 16
        // KiB limit, so the log has to restart several times.
        db.m_c4.m_pLog->m_nLimit = 16 << 10;
        DATA4* a = db.Table("DEFECTS");
        for (int t = 1; t <= 200; ++t) {
            code4tranStart(&db.m_c4);
            Append(a, t, "a" + std::to_string(t), std::string(500, 'm'));
            if (code4tranCommit(&db.m_c4) != kOk) {
                _exit(3);
            }
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string log = m_strDir + "/Log/NBACTIVE.LOG";
    // Well under the 100,000 bytes written, so the file cannot hold the whole run.
    EXPECT_LT(std::filesystem::file_size(log), 64u << 10);
    ASSERT_EQ(Fix(log), 0);
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> rows = Rows(a);
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows.back(), "200|a200|" + std::string(500, 'm') + "|");
}

// The bounds a caller sets: past the size, and once the oldest frame is as
// old as the age, a commit checkpoints; the counts say what the log wrote.
TEST_F(TranTest, TheLogCheckpointsAtTheBoundsItIsGivenAndCountsWhatItWrote) {
    CDb db(m_strDir);
    // Limits belong to the log, so setting them before CreateLog is refused.
    EXPECT_EQ(code4logLimits(&db.m_c4, 1u << 20, 0), kErrTran);
    ASSERT_EQ(db.CreateLog(), kOk);
    ASSERT_EQ(code4logLimits(&db.m_c4, 64u << 10, 0), kOk);
    DATA4* a = db.Table("DEFECTS");
    ASSERT_NE(a, nullptr);
    // Returns the commit's code only; a failed append would show in the row count at the end.
    auto commit = [&](int id) {
        code4tranStart(&db.m_c4);
        Append(a, id, "a" + std::to_string(id), std::string(500, 'm'));
        return code4tranCommit(&db.m_c4);
    };
    for (int id = 1; id <= 300; ++id) {
        ASSERT_EQ(commit(id), kOk) << id;
    }
    CNBLogCounts counts = code4logCounts(&db.m_c4);
    EXPECT_GE(counts.m_nBytesWritten, 300u * 500u);
    // 300 memos of 500 bytes are 150,000 bytes, more than twice the 65,536 of the bound, hence at
    // least two checkpoints.
    EXPECT_GE(counts.m_nCheckpoints, 2u);
    // One unit past the bound at most, before its commit checkpoints.
    EXPECT_LE(counts.m_nLargest, (64u << 10) + (16u << 10));

    // By age: a commit within the second leaves the log, one after it does not.
    ASSERT_EQ(code4logLimits(&db.m_c4, 1u << 30, 1), kOk);
    // Commits once under the new limits before the count is taken, so a checkpoint caused by
    // frames that are already old falls into the starting value.
    ASSERT_EQ(commit(301), kOk);
    const uint64_t before = code4logCounts(&db.m_c4).m_nCheckpoints;
    ASSERT_EQ(commit(302), kOk);
    EXPECT_EQ(code4logCounts(&db.m_c4).m_nCheckpoints, before);
    ::usleep(1100 * 1000);
    ASSERT_EQ(commit(303), kOk);
    // Exactly one more: the pause of 1.1 seconds takes the oldest frame past the age, and the next
    // commit checkpoints.
    EXPECT_EQ(code4logCounts(&db.m_c4).m_nCheckpoints, before + 1);
    EXPECT_EQ(Rows(a).size(), 303u);
}

// A commit of one small record logs what changed, not what lies between:
// each index page the record joins changes at its count and at the new
// entry, so a commit costs the same into a full page as into an empty one,
// and a crash right after it still finds every commit.
TEST_F(TranTest, ACommitLogsTheChangedPartsOfAPageNotTheBytesBetween) {
    constexpr int kCommits = 151;
    pid_t child = fork();
    if (child == 0) {
        CDb db(m_strDir);
        DATA4* a = db.CreateLog() == kOk ? db.Table("DEFECTS") : nullptr;
        if (a == nullptr) {
            _exit(2);
        }
        uint64_t early = 0;
        uint64_t late = 0;
        for (int id = 1; id <= kCommits; ++id) {
            const uint64_t before = code4logCounts(&db.m_c4).m_nBytesWritten;
            code4tranStart(&db.m_c4);
            // The subjects run from s100001 to s100151, all seven characters long and without
            // memos, so each commit adds the same amount of data and the costs can be compared.
            if (Append(a, id, "s" + std::to_string(100000 + id), "") != kOk ||
                code4tranCommit(&db.m_c4) != kOk) {
                _exit(3);
            }
            const uint64_t bytes = code4logCounts(&db.m_c4).m_nBytesWritten - before;
            // Keeps the cost of the 6th commit and of the last one, the first on nearly empty
            // pages and the second on well filled ones.
            early = id == 6 ? bytes : early;
            late = id == kCommits ? bytes : late;
        }
        // The whole used part of each leaf would be over a kilobyte by now.
        _exit(late < early + 64 && late < 1000 ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Prints the child's code on failure: 4 means the commit cost too much, 2 and 3 that a step
    // before it failed.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    ASSERT_NE(a, nullptr);
    const std::vector<std::string> rows = Rows(a);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kCommits));
    EXPECT_EQ(rows.back(),
              std::to_string(kCommits) + "|s" + std::to_string(100000 + kCommits) + "||");
}

// Frames written before a pack name the old files: recovery applies only
// those written to the packed ones.
TEST_F(TranTest, PackUnderTheLogThenCrashKeepsThePackedTableAndLaterCommits) {
    pid_t child = fork();
    if (child == 0) {
        CDb db(m_strDir);
        if (db.CreateLog() != kOk) {
            _exit(2);
        }
        DATA4* a = db.Table("DEFECTS");
        for (int i = 1; i <= 10; ++i) {
            Append(a, i, "a" + std::to_string(i), "m" + std::to_string(i));
        }
        // Takes out 3 of the 10 records, so the pack moves those behind them: id 3 becomes the
        // second record.
        for (int i : {2, 5, 9}) {
            Seek(a, i);
            d4delete(a);
        }
        if (d4pack(a) != kOk) {
            _exit(3);
        }
        // Writes to the packed files, both a new record and a change to an old one, so the log
        // holds frames from before and after the pack.
        code4tranStart(&db.m_c4);
        Append(a, 11, "a11", "m11");
        Seek(a, 1);
        Field4(a, "Subject").Assign("first");
        if (code4tranCommit(&db.m_c4) != kOk) {
            _exit(4);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(Fix(m_strDir + "/Log/NBACTIVE.LOG"), 0);
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    DATA4* a = db.Table("DEFECTS");
    ASSERT_NE(a, nullptr);
    // Seven records left by the pack and the one appended later. A frame from before the pack, if
    // applied, would put a record in its old place or bring a deleted one back.
    EXPECT_EQ(Rows(a),
              (std::vector<std::string>{"1|first|m1|", "3|a3|m3|", "4|a4|m4|", "6|a6|m6|",
                                        "7|a7|m7|", "8|a8|m8|", "10|a10|m10|", "11|a11|m11|"}));
}

TEST_F(TranTest, FixAnswersItsErrorCodes) {
    CDb db(m_strDir);
    ASSERT_EQ(db.CreateLog(), kOk);
    // Closes the log properly, so that the good file is neither in use nor waiting for recovery
    // and answers 0.
    code4initUndo(&db.m_c4);
    const std::string good = db.Log();
    std::string damaged = ReadWholeFile(good);
    // Flips a single bit and leaves the rest, so this file differs from the good log in one place
    // only.
    damaged[20] ^= 1;
    WriteWholeFile(db.Log("DAMAGED.LOG"), damaged);
    WriteWholeFile(db.Log("FOREIGN.LOG"), std::string(64, 'z'));
    WriteWholeFile(db.Log("SHORT.LOG"), "NBLOG");
    // The paths are kept in named strings because the cases hold bare pointers into them;
    // temporaries would be gone before the loop runs.
    const std::string missing = db.Log("MISSING.LOG");
    const std::string damagedPath = db.Log("DAMAGED.LOG");
    const std::string foreign = db.Log("FOREIGN.LOG");
    const std::string shortPath = db.Log("SHORT.LOG");
    struct {
        int argc;
        std::vector<const char*> argv;
        int want;
    } cases[] = {
        {2, {"main", "-log"}, 1},
        {3, {"main", "-x", good.c_str()}, 1},
        {3, {"main", "-log", ""}, 1},
        {3, {"main", "-log", missing.c_str()}, 2},
        {3, {"main", "-log", foreign.c_str()}, 3},
        {3, {"main", "-log", damagedPath.c_str()}, 3},
        {3, {"main", "-log", shortPath.c_str()}, 3},
        {3, {"main", "-log", good.c_str()}, 0},
    };
    // The codes tell the cases apart: 1 for wrong arguments, an empty path among them, 2 for a
    // file that does not exist, and 3 for a file that is foreign, damaged or too short.
    for (const auto& c : cases) {
        EXPECT_EQ(_mainLog4Fix(c.argc, c.argv.data(), 0), c.want)
            << (c.argv.size() > 2 ? c.argv[2] : "");
    }
    // A null argument list counts as wrong arguments even though the count says three.
    EXPECT_EQ(_mainLog4Fix(3, nullptr, 0), 1);
}

}  // namespace tran_test
}  // namespace nbcb
