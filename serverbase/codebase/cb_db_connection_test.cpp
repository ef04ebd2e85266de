// The native connection on real directories: its log files, its refusals,
// transactions through the connection manager, and the road a database
// object takes after a crashed run.

#include "serverbase/codebase/cb_db_connection.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "platform/codebase/crash_file_system_test_support.h"
#include "platform/codebase/nbcb.h"
#include "platform/codebase/tran_log.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"
#include "tests/support/temp_folder.h"

namespace nb_cbconnection_test {

using namespace nbcb;

// The entry with a null name ends the list. Subject is a fixed 40 characters, which is why Rows
// has to trim it.
const FIELD4INFO kFields[] = {
    {"idRecord", 'N', 10, 0, 0}, {"Subject", 'C', 40, 0, 0}, {nullptr, 0, 0, 0, 0}};
// The unique tag makes a repeated idRecord an error, which the failed commit across two tables
// depends on.
const TAG4INFO kTags[] = {{"tRecordId", "idRecord", nullptr, kErrUnique, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

// Captured lines begin with the level, 2 for kLogError, followed by the text; the error code and
// directory passed to the log call are not part of them.
const char kLiveSentence[] =
    "2 Unable to open database because another application has the database open.  Unable to "
    "create a CodeBase log file.";

std::string Str(const CNBString& s) {
    return s.GetText();
}

// Compares whole lines, so a sentence with anything added or missing does not count.
bool Logged(const nb_log_test::LogCapture& log, const std::string& line) {
    const std::vector<std::string> lines = log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Opens the table with its index, creating both when the data file is missing.
DATA4* OpenTable(CCbDbConnection& conn, const char* name) {
    CNBString path;
    conn.BuildDataFilePath(path, name);
    DATA4* d = nullptr;
    if (conn.OpenDataFile(d, path, CCbDbConnection::kKeepAccessMode)) {
        CNBString index;
        conn.BuildIndexFilePath(index, name);
        // A failed index open gives null while the data file stays open on the context, to be
        // closed with it.
        return i4open(d, index, kTags) ? d : nullptr;
    }
    // Any other error must not lead to creating a table over one that exists. The code is left in
    // the context, where the tests read it for their messages.
    if (error4code(&conn.GetCode4()) != kErrFileNotFound) {
        return nullptr;
    }
    // The not-found code has done its work and must not carry over into d4create.
    error4set(&conn.GetCode4(), 0);
    d = d4create(&conn.GetCode4(), path, kFields, nullptr);
    CNBString index;
    conn.BuildIndexFilePath(index, name);
    return d && i4create(d, index, kTags) ? d : nullptr;
}

// Returns the code of d4appendStart if that failed, otherwise that of d4append, so a single
// comparison with kOk covers both steps.
int32_t Append(DATA4* d, int id, const std::string& subject) {
    int32_t rc = d4appendStart(d, 0);
    d4blank(d);
    Field4(d, "idRecord").AssignLong(id);
    Field4(d, "Subject").Assign(subject.c_str());
    return rc == kOk ? d4append(d) : rc;
}

// Every record in id order as "id subject".
std::vector<std::string> Rows(DATA4* d) {
    std::vector<std::string> rows;
    // Without the tag the records would not be sure to come in id order, and the expected lists
    // depend on that order.
    d4tagSelect(d, d4tag(d, "tRecordId"));
    for (int32_t rc = d4top(d); rc == kOk && !d4eof(d); rc = d4skip(d, 1)) {
        Field4 subject(d, "Subject");
        std::string s(subject.Ptr(), subject.Len());
        // Cuts the blank padding: "kept" has its last non-blank at 3, so the erase starts at 4.
        // For an all-blank field the search gives npos, and npos + 1 wraps to 0, which empties the
        // text.
        s.erase(s.find_last_not_of(' ') + 1);
        rows.push_back(std::to_string(Field4(d, "idRecord").Long()) + " " + s);
    }
    return rows;
}

int WaitChild(pid_t child) {
    int status = 0;
    // A child ended by a signal gives -1, which no exit status from 0 to 255 can equal, so it is
    // not mistaken for one of the child's own codes.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Gives each test an existing, empty database directory. It has to exist beforehand because
// Initialize makes the Log folder but not its parent. A fatal failure in SetUp keeps the test body
// from running.
class CbDbConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.Ok());
        m_strDir = m_temp.Path("db");
        ASSERT_TRUE(std::filesystem::create_directory(m_strDir));
    }
    std::string LogPath(const std::string& name) const { return m_strDir + "/Log/" + name; }
    // The names in Log/, or {"<none>"} when there is no such folder.
    std::set<std::string> LogFolder() const {
        return PathExists(m_strDir + "/Log") ? ListTree(m_strDir + "/Log")
                                             : std::set<std::string>{"<none>"};
    }
    // A finished log of another run, as a clean shutdown leaves it.
    std::string FinishedLog(const char* prefix) {
        // A new directory for each call, so the log comes from a run of its own and cannot meet
        // one left by an earlier call.
        const std::string other = m_temp.Path("other" + std::to_string(++m_nOther));
        std::filesystem::create_directory(other);
        CCbDbConnection conn;
        conn.SetLogNamePrefix(prefix);
        EXPECT_TRUE(conn.Initialize(other.c_str(), false));
        // Ended before the file is read, so the bytes are those of a closed log.
        conn.Uninitialize();
        return ReadWholeFile(other + "/Log/" + prefix + "ACTIVE.LOG");
    }

    NBTempFolder m_temp;
    std::string m_strDir;
    int m_nOther = 0;
};

TEST_F(CbDbConnectionTest, DirectoryGetsOneClosingSeparatorAndEveryPathFollowsIt) {
    // Both spellings must give the same paths. Read-only is enough for that, and neither pass
    // leaves a log for the next one to find.
    for (const std::string& given : {m_strDir, m_strDir + "/"}) {
        CCbDbConnection conn;
        ASSERT_TRUE(conn.Initialize(given.c_str(), true));
        EXPECT_EQ(Str(conn.GetText()), m_strDir + "/") << given;
        CNBString path;
        conn.GetLastLogFilePath(path);
        EXPECT_EQ(Str(path), m_strDir + "/Log/NBLAST.LOG");
        conn.BuildDataFilePath(path, "DEFECTS");
        EXPECT_EQ(Str(path), m_strDir + "/DEFECTS.NBT");
        conn.BuildIndexFilePath(path, "DEFECTS");
        EXPECT_EQ(Str(path), m_strDir + "/DEFECTS.NBI");
        EXPECT_EQ(conn.GetBackEndKind(), kBackEndNative);
        EXPECT_TRUE(conn.TestConnection());
    }
}

TEST_F(CbDbConnectionTest, EngineSettingsFollowTheConnectionKind) {
    CCbDbConnection writer;
    ASSERT_TRUE(writer.Initialize(m_strDir.c_str(), false));
    EXPECT_EQ(writer.GetCode4().m_nAccessMode, kAccessDenyReadWrite);
    EXPECT_FALSE(writer.GetCode4().m_bReadOnly);
    EXPECT_TRUE(writer.GetCode4().m_bSafety);  // off only while the log is created
    EXPECT_EQ(writer.GetCode4().m_nCompatibility, 0);
    writer.Uninitialize();

    CCbDbConnection reader;
    ASSERT_TRUE(reader.Initialize(m_strDir.c_str(), true));
    EXPECT_EQ(reader.GetCode4().m_nAccessMode, kAccessDenyNone);
    EXPECT_TRUE(reader.GetCode4().m_bReadOnly);
    EXPECT_EQ(reader.GetCode4().m_nCompatibility, 3);
    EXPECT_EQ(reader.GetCode4().m_nLockAttempts, 30);
    EXPECT_EQ(reader.GetCode4().m_nMemExpand, 1);
}

// The bounds set for the server reach every log opened after.
TEST_F(CbDbConnectionTest, LogsOpenedLaterAreCheckpointedAtTheBoundsSet) {
    const uint64_t bytes = CCbDbConnection::GetLogBoundBytes();
    const uint32_t seconds = CCbDbConnection::GetLogBoundSeconds();
    // Holds only while no earlier test in the process has left other bounds behind, which is why
    // they are put back below.
    EXPECT_EQ(bytes, 64u << 20);
    EXPECT_EQ(seconds, 600u);
    CCbDbConnection::SetLogBounds(8u << 20, 90);
    CCbDbConnection connection;
    const bool opened = connection.Initialize(m_strDir.c_str(), false);
    // Restored before the assertion, because a failing ASSERT_TRUE returns at once and would leave
    // the small bounds to every later test.
    CCbDbConnection::SetLogBounds(bytes, seconds);
    ASSERT_TRUE(opened);
    EXPECT_EQ(connection.GetCode4().m_pLog->m_nLimit, 8u << 20);
    // The bound is set in seconds and held by the log in microseconds: 90 becomes 90,000,000.
    EXPECT_EQ(connection.GetCode4().m_pLog->m_nMaxAgeMicros, 90u * 1000000u);
}

TEST_F(CbDbConnectionTest, RefusedInitialisationsLogTheirSentence) {
    nb_log_test::LogCapture log;
    CCbDbConnection conn;
    // Null and empty are refused by the same check, before the directory text is stored.
    EXPECT_FALSE(conn.Initialize(nullptr, false));
    EXPECT_FALSE(conn.Initialize("", false));
    EXPECT_TRUE(Logged(log,
                       "2 Unable to initialize CCbDbConnection object because database directory "
                       "is NULL."));
    EXPECT_FALSE(conn.IsInitialized());

    // The folder is not made with missing parents: the directory must exist.
    const std::string missing = m_temp.Path("missing");
    EXPECT_FALSE(conn.Initialize(missing.c_str(), false));
    EXPECT_TRUE(Logged(log, "2 Could not create directory " + missing + "/Log"));
    EXPECT_FALSE(conn.IsInitialized());
    EXPECT_FALSE(conn.GetCode4().m_bInitialised);  // ended again after the failed log

    // The same object is used again on purpose: three refused attempts must not keep it from
    // starting.
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    EXPECT_FALSE(conn.Initialize(missing.c_str(), false));
    EXPECT_TRUE(Logged(log,
                       "2 Unable to initialize CCbDbConnection object because it was already "
                       "initialized."));
    // The first initialisation stands: same directory, log still held.
    EXPECT_TRUE(conn.IsInitialized());
    EXPECT_EQ(Str(conn.GetText()), m_strDir + "/");
    // A table and a transaction are used, not just the flags, to show that the refused call left
    // the engine context and its log working.
    EXPECT_NE(OpenTable(conn, "DEFECTS"), nullptr);
    EXPECT_TRUE(conn.StartTransaction());
    EXPECT_TRUE(conn.CommitTransaction());
}

// Each state the Log folder can be found in, and what opening leaves there.
TEST_F(CbDbConnectionTest, OpeningKeepsThePreviousRunsLogAsTheLastLog) {
    struct Case {
        const char* prefix;
        bool active;
        bool last;
    };
    for (const Case c : {Case{"NB", false, false}, Case{"NB", true, false}, Case{"NB", false, true},
                         Case{"NB", true, true}, Case{"KH", true, false}}) {
        SCOPED_TRACE(std::string(c.prefix) + (c.active ? " active" : "") + (c.last ? " last" : ""));
        // Each case starts without a Log folder. The connection of the case before was destroyed
        // at the end of its pass, so no log is still held.
        std::filesystem::remove_all(m_strDir + "/Log");
        const std::string active = std::string(c.prefix) + "ACTIVE.LOG";
        const std::string last = std::string(c.prefix) + "LAST.LOG";
        std::string activeBytes, lastBytes;
        if (c.active || c.last) {
            std::filesystem::create_directory(m_strDir + "/Log");
        }
        if (c.active) {
            // FinishedLog runs once for each file, so the active and last logs come from different
            // runs and their bytes can tell which one ended up where.
            activeBytes = FinishedLog(c.prefix);
            WriteWholeFile(LogPath(active), activeBytes);
        }
        if (c.last) {
            lastBytes = FinishedLog(c.prefix);
            WriteWholeFile(LogPath(last), lastBytes);
        }

        CCbDbConnection conn;
        conn.SetLogNamePrefix(c.prefix);
        ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
        if (!c.active && !c.last) {
            EXPECT_EQ(LogFolder(), (std::set<std::string>{active}));
            continue;
        }
        EXPECT_EQ(LogFolder(), (std::set<std::string>{active, last}));
        // With only an active log, its bytes must have moved to the last log. With both present,
        // the last log keeps its own bytes and the active one is not moved over it.
        EXPECT_EQ(ReadWholeFile(LogPath(last)), c.last ? lastBytes : activeBytes);
        EXPECT_NE(ReadWholeFile(LogPath(active)), activeBytes);  // this run's own
        CNBString path;
        conn.GetLastLogFilePath(path);
        EXPECT_EQ(Str(path), LogPath(last));
    }
}

TEST_F(CbDbConnectionTest, RotationKeepsOneConfirmedLogTheFormerLastLog) {
    CCbDbConnection conn;
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    conn.RotateLogFiles();  // no last log: nothing to do
    EXPECT_EQ(LogFolder(), (std::set<std::string>{"NBACTIVE.LOG"}));

    // Plain text will do, since rotation moves files by name and does not read them.
    WriteWholeFile(LogPath("NBLAST.LOG"), "the last run");
    WriteWholeFile(LogPath("NBLASTOK.LOG"), "an older run");
    conn.RotateLogFiles();
    // The active log is untouched although the connection still holds it; the older confirmed log
    // was deleted to make room.
    EXPECT_EQ(LogFolder(), (std::set<std::string>{"NBACTIVE.LOG", "NBLASTOK.LOG"}));
    EXPECT_EQ(ReadWholeFile(LogPath("NBLASTOK.LOG")), "the last run");
}

TEST_F(CbDbConnectionTest, ReadOnlyConnectionKeepsNoLog) {
    nb_log_test::LogCapture log;
    CCbDbConnection conn;
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), true));
    EXPECT_EQ(LogFolder(), (std::set<std::string>{"<none>"}));
    // With no log there is nothing to carry a transaction, so the start must fail and say so.
    EXPECT_FALSE(conn.StartTransaction());
    EXPECT_TRUE(Logged(log, "2 Unable to start transaction due to database error"));
}

// A log that a live run holds is neither renamed nor replaced, whether the
// other opener is a connection of this process or another process.
TEST_F(CbDbConnectionTest, LiveDirectoryIsRefusedToASecondOpener) {
    CCbDbConnection first;
    ASSERT_TRUE(first.Initialize(m_strDir.c_str(), false));
    // Taken before the second opener tries, to show at the end that no byte of the held log
    // changed.
    const std::string liveLog = ReadWholeFile(LogPath("NBACTIVE.LOG"));
    {
        nb_log_test::LogCapture log;
        CCbDbConnection second;
        EXPECT_FALSE(second.Initialize(m_strDir.c_str(), false));
        EXPECT_FALSE(second.IsInitialized());
        EXPECT_TRUE(Logged(log, kLiveSentence));
    }
    pid_t child = fork();
    if (child == 0) {
        nb_log_test::LogCapture log;
        CCbDbConnection other;
        const bool refused = !other.Initialize(m_strDir.c_str(), false);
        // The outcome travels in the exit status, since expectations recorded in the child would
        // not reach the parent. _exit also skips the destructors, so the child's copy of the first
        // connection does not roll back, flush or close files that belong to the parent.
        _exit(refused && Logged(log, kLiveSentence) ? 0 : 1);
    }
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_EQ(LogFolder(), (std::set<std::string>{"NBACTIVE.LOG"}));
    EXPECT_EQ(ReadWholeFile(LogPath("NBACTIVE.LOG")), liveLog);

    // Once the holder has ended, the same directory opens: the refusal depends on the lock, not on
    // the file being there.
    first.Uninitialize();
    CCbDbConnection next;
    EXPECT_TRUE(next.Initialize(m_strDir.c_str(), false));
}

TEST_F(CbDbConnectionTest, LogCreationFailureIsToldByTheLogFilesAccess) {
    struct Case {
        bool present;
        std::string sentence;
    };
    // The same injected failure gives two sentences, because LogCreateFailure looks at the file
    // and not at the cause. With no active log the file is not writable, hence the permission
    // error; with one present it can be written and read, hence the sentence about another
    // application.
    for (const Case& c : {Case{false, "2 Unable to open database because of a permission error"},
                          Case{true, kLiveSentence}}) {
        std::filesystem::remove_all(m_strDir + "/Log");
        std::filesystem::create_directory(m_strDir + "/Log");
        if (c.present) {
            // A last log must be present too. Without it Initialize would rename the active log
            // away, and the case would become the one with no file.
            WriteWholeFile(LogPath("NBLAST.LOG"), FinishedLog("NB"));
            WriteWholeFile(LogPath("NBACTIVE.LOG"), FinishedLog("NB"));
        }
        // The log's first change (its create, or emptying the old one) fails.
        crash::CNBRecordingFileSystem fs(m_strDir);
        fs.FailAt(1);
        nb_log_test::LogCapture log;
        CCbDbConnection conn;
        // Set between construction and Initialize, and still in use after Initialize has restarted
        // the context. The file system is declared before the connection, so it is destroyed after
        // it.
        conn.GetCode4().m_pFileSystem = &fs;
        EXPECT_FALSE(conn.Initialize(m_strDir.c_str(), false));
        EXPECT_TRUE(Logged(log, c.sentence)) << c.sentence;
        EXPECT_FALSE(conn.IsInitialized());
        // Creation failed while the setting was off; it must be on again all the same.
        EXPECT_TRUE(conn.GetCode4().m_bSafety);
    }
}

TEST_F(CbDbConnectionTest, OpenDataFileUsesTheGivenModeForOneCall) {
    CCbDbConnection conn;
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    ASSERT_NE(OpenTable(conn, "DEFECTS"), nullptr);
    // Closes the files OpenTable left open, so that the next open of the same table is judged by
    // its own mode.
    code4close(&conn.GetCode4());

    CNBString path;
    conn.BuildDataFilePath(path, "DEFECTS");
    DATA4* d = nullptr;
    ASSERT_TRUE(conn.OpenDataFile(d, path, kAccessDenyWrite));
    // The connection's own mode is back although the file is still open under the other one.
    EXPECT_EQ(conn.GetCode4().m_nAccessMode, kAccessDenyReadWrite);
    d4close(d);

    error4set(&conn.GetCode4(), kErrRead);  // a stale error does not fail the next open
    EXPECT_TRUE(conn.OpenDataFile(d, path, CCbDbConnection::kKeepAccessMode));
    d4close(d);

    conn.BuildDataFilePath(path, "NOSUCH");
    EXPECT_FALSE(conn.OpenDataFile(d, path, CCbDbConnection::kKeepAccessMode));
    // The pointer still held the table closed above, so null shows that a failed open overwrites
    // it too.
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(error4code(&conn.GetCode4()), kErrFileNotFound);
}

// The manager's transaction reaches both tables as one unit.
TEST_F(CbDbConnectionTest, ManagerTransactionsCommitAndRollBackAcrossTables) {
    CCbDbConnection conn;
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    // With nothing active a commit is refused while a rollback counts as done, so callers may roll
    // back without asking first.
    EXPECT_FALSE(conn.CommitTransaction());  // none active
    EXPECT_TRUE(conn.RollbackTransaction());
    CCurrentDBConnectionMgr mgr;
    mgr.SetDBConnection(&conn, kConnectionTypeNative);
    DATA4* a = OpenTable(conn, "DEFECTS");
    DATA4* b = OpenTable(conn, "EVENTS");
    ASSERT_TRUE(a && b);

    ASSERT_TRUE(mgr.StartTransaction());
    ASSERT_EQ(Append(a, 1, "kept"), kOk);
    ASSERT_EQ(Append(b, 1, "kept"), kOk);
    ASSERT_TRUE(mgr.CommitTransaction());

    // This unit holds new records in both tables and an edit of an existing one, so the rollback
    // has to undo both kinds of change.
    ASSERT_TRUE(mgr.StartTransaction());
    ASSERT_EQ(Append(a, 2, "dropped"), kOk);
    d4tagSelect(b, d4tag(b, "tRecordId"));
    ASSERT_EQ(d4seekDouble(b, 1), kSeekFound);
    Field4(b, "Subject").Assign("changed");
    ASSERT_EQ(Append(b, 2, "dropped"), kOk);
    ASSERT_TRUE(mgr.RollbackTransaction());
    EXPECT_EQ(Rows(a), (std::vector<std::string>{"1 kept"}));
    EXPECT_EQ(Rows(b), (std::vector<std::string>{"1 kept"}));

    // A duplicate id that only the commit meets fails the whole unit.
    ASSERT_TRUE(mgr.StartTransaction());
    // Id 3 is free when it is appended. Record 1 of the second table is then renumbered to 3 as
    // well, and no call writes that edit before the commit, so the unique tag meets the clash
    // there. The first table did nothing wrong but must lose its record too.
    ASSERT_EQ(Append(a, 3, "dropped"), kOk);
    ASSERT_EQ(Append(b, 3, "dropped"), kOk);
    // Needs no d4tagSelect of its own, because Rows left tRecordId selected on this table.
    ASSERT_EQ(d4seekDouble(b, 1), kSeekFound);
    Field4(b, "idRecord").AssignLong(3);
    EXPECT_FALSE(mgr.CommitTransaction());
    // The failed commit has already ended the transaction, so a second attempt finds none active.
    EXPECT_FALSE(conn.CommitTransaction());
    EXPECT_EQ(Rows(a), (std::vector<std::string>{"1 kept"}));
    EXPECT_EQ(Rows(b), (std::vector<std::string>{"1 kept"}));

    // Reopening shows what the files hold, rather than what the open context still had in memory.
    conn.Uninitialize();
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    EXPECT_EQ(Rows(OpenTable(conn, "DEFECTS")), (std::vector<std::string>{"1 kept"}));
    EXPECT_EQ(Rows(OpenTable(conn, "EVENTS")), (std::vector<std::string>{"1 kept"}));
}

// A run that commits through the manager and dies without closing; its last
// transaction spans both tables, with one of them flushed, and is never
// committed.
void CrashedRun(const std::string& dir) {
    pid_t child = fork();
    if (child == 0) {
        CCbDbConnection conn;
        CCurrentDBConnectionMgr mgr;
        mgr.SetDBConnection(&conn, kConnectionTypeNative);
        if (!conn.Initialize(dir.c_str(), false)) {
            // Each failure in the child has its own exit code, 2 for the start and 3 for a commit,
            // so the parent's assertion shows which step went wrong.
            _exit(2);
        }
        DATA4* a = OpenTable(conn, "DEFECTS");
        DATA4* b = OpenTable(conn, "EVENTS");
        // Three committed units give ids 1 to 3 in both tables; these rows must survive the
        // repair.
        for (int t = 1; t <= 3; ++t) {
            mgr.StartTransaction();
            Append(a, t, "a" + std::to_string(t));
            Append(b, t, "b" + std::to_string(t));
            if (!mgr.CommitTransaction()) {
                _exit(3);
            }
        }
        mgr.StartTransaction();
        Append(a, 9, "never committed");
        Append(b, 9, "never committed");
        // Pushes the uncommitted record towards this table's file while the other table is not
        // flushed, so the two are left in different states and a repair has to remove the record
        // as well as keep the commits.
        d4flush(a);
        // _exit skips the connection's destructor, which would otherwise roll back, flush and
        // close as a proper shutdown does.
        _exit(0);
    }
    ASSERT_EQ(WaitChild(child), 0);
}

TEST_F(CbDbConnectionTest, CrashedRunIsRepairedFromTheLastLogAndOpensWithItsCommits) {
    CrashedRun(m_strDir);

    CCbDbConnection conn;
    // Succeeds although the run crashed: its lock went with its process, so the log counts as free
    // and becomes the last log. The damage shows only when a table is opened.
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    EXPECT_EQ(LogFolder(), (std::set<std::string>{"NBACTIVE.LOG", "NBLAST.LOG"}));
    CNBString path;
    conn.BuildDataFilePath(path, "DEFECTS");
    DATA4* d = nullptr;
    EXPECT_FALSE(conn.OpenDataFile(d, path, CCbDbConnection::kKeepAccessMode));
    EXPECT_EQ(error4code(&conn.GetCode4()), kErrData);
    // Compaction opens deny-write first; a new table would replace one whose
    // commits are still in the crashed log.
    EXPECT_FALSE(conn.OpenDataFile(d, path, kAccessDenyWrite));
    EXPECT_EQ(error4code(&conn.GetCode4()), kErrData);
    // OpenDataFile clears the error by itself, but d4create is called directly. Without this the
    // code expected below could be the one left by the open above.
    error4set(&conn.GetCode4(), 0);
    conn.BuildDataFilePath(path, "SCRATCH");
    EXPECT_EQ(d4create(&conn.GetCode4(), path, kFields, nullptr), nullptr);
    EXPECT_EQ(error4code(&conn.GetCode4()), kErrData);

    CNBString lastLog;
    conn.GetLastLogFilePath(lastLog);
    EXPECT_EQ(Str(lastLog), LogPath("NBLAST.LOG"));
    // The context must let go of the files before the repair works on them. The log's path stays
    // valid, as it was built into a string of the test's own.
    conn.Uninitialize();
    // Laid out like a command line: a program name in the first place, then the option and its
    // path, three entries in all.
    const char* argv[] = {"main", "-log", lastLog.GetText()};
    ASSERT_EQ(_mainLog4Fix(3, argv, 0), 0);

    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    DATA4* a = OpenTable(conn, "DEFECTS");
    DATA4* b = OpenTable(conn, "EVENTS");
    ASSERT_TRUE(a && b) << error4code(&conn.GetCode4());
    // Ids 1 to 3 are back and 9 is gone, including from the table that was flushed with it.
    EXPECT_EQ(Rows(a), (std::vector<std::string>{"1 a1", "2 a2", "3 a3"}));
    EXPECT_EQ(Rows(b), (std::vector<std::string>{"1 b1", "2 b2", "3 b3"}));
    // Done only now that both tables have opened, because until then the last log could still be
    // needed for another repair.
    conn.RotateLogFiles();
    EXPECT_EQ(LogFolder(), (std::set<std::string>{"NBACTIVE.LOG", "NBLASTOK.LOG"}));

    // The next start finds nothing to repair.
    conn.Uninitialize();
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    EXPECT_NE(OpenTable(conn, "DEFECTS"), nullptr) << error4code(&conn.GetCode4());
}

// A last log that was never rotated keeps its name, so the crashed run's log
// stays at the active path: creating this run's log replays it first.
TEST_F(CbDbConnectionTest, CrashedRunBesideAnUnrotatedLastLogKeepsItsCommits) {
    CrashedRun(m_strDir);
    const std::string lastBytes = FinishedLog("NB");
    // With this name taken, Initialize does not rename the crashed log, so no last log describes
    // the crash and _mainLog4Fix would have nothing to work from.
    WriteWholeFile(LogPath("NBLAST.LOG"), lastBytes);

    CCbDbConnection conn;
    ASSERT_TRUE(conn.Initialize(m_strDir.c_str(), false));
    // The foreign last log is neither replayed into nor replaced; its bytes are the ones written
    // above.
    EXPECT_EQ(ReadWholeFile(LogPath("NBLAST.LOG")), lastBytes);
    // Both tables open straight away, with no repair call in this test, because the replay took
    // place inside Initialize.
    DATA4* a = OpenTable(conn, "DEFECTS");
    DATA4* b = OpenTable(conn, "EVENTS");
    ASSERT_TRUE(a && b) << error4code(&conn.GetCode4());
    EXPECT_EQ(Rows(a), (std::vector<std::string>{"1 a1", "2 a2", "3 a3"}));
    EXPECT_EQ(Rows(b), (std::vector<std::string>{"1 b1", "2 b2", "3 b3"}));
}

}  // namespace nb_cbconnection_test
