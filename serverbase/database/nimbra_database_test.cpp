/*
 * Exercises the project database layer against real storage: native projects built in temporary
 * folders and PostgreSQL projects from the shared test support. The usual path is to build a
 * project, open it, append rows through a table manager inside a transaction held by a connection
 * holder, and then compare what the managers, the files or SQL report with the captured log lines.
 * The parameterized cases run one body per back end and branch on Pg() where the outcomes differ.
 * A database has to be initialized before its tables are opened, and the tests close the tables
 * before uninitializing. A database subclass pins the archive clock and makes chosen deletes fail,
 * which keeps archive names and failure paths repeatable.
 */
#include "serverbase/database/nimbra_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/log_test_support.h"
#include "common/time/date_time.h"
#include "model/items/audit_event.h"
#include "model/items/file_attachment.h"
#include "model/items/tracked_item.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "serverbase/codebase/cb_issue_item_tables.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/rdbms/qt_issue_item_tables.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_nimbra_database_test {
namespace {

namespace fs = std::filesystem;

// The database with its tables and the audit archive's seams in reach.
class TestNimbraDatabase : public nb_nimbra_test::NBTestNimbraDatabase {
public:
    using CNimbraDatabase::CheckProjectFolders;
    using CNimbraDatabase::m_AuditLogTblMgr;
    using CNimbraDatabase::m_DbOptionsTblMgr;
    using CNimbraDatabase::m_FileAttachmentTblMgr;
    using CNimbraDatabase::m_HyperlinkTblMgr;
    using CNimbraDatabase::m_SpellChkTblMgr;

    // Archive file names are built from this time. With a fixed value, two archives made in one
    // test fall in the same second and must be told apart by a suffix.
    void GetArchiveTime(CHVDateTime& now) override { now = m_archiveTime; }
    bool DeleteArchiveFile(const char* path) override {
        // Every path ends with the empty string, so without the emptiness check an unset
        // m_strFailDeleteOf would fail each delete. Matching the end lets a test name AUDITLOG.NBT
        // without knowing the temporary folder.
        if (!m_strFailDeleteOf.empty() && std::string(path).ends_with(m_strFailDeleteOf)) {
            return false;
        }
        // Deletes that were not singled out really happen, so the archive works on actual files up
        // to the chosen failure.
        return CNimbraDatabase::DeleteArchiveFile(path);
    }

    // Handed out unchanged by GetArchiveTime, so a test that checks archive names sets it before
    // archiving.
    CHVDateTime m_archiveTime;
    std::string m_strFailDeleteOf;  // a file ending so fails its delete
};

// A HYPRLNK, of either back end, whose rows cannot be removed.
template <class Table>
class FailingHyperlinkTable : public Table {
public:
    bool DeleteAllRecords() override {
        // The removal test expects this text at the end of the logged HYPRLNK message. The call
        // needs this-> because the base class depends on the template parameter.
        this->SetLastError("The rows are held.");
        return false;
    }
};

// A native project in a temporary folder with its three folders.
class NativeProject {
public:
    // subfolder: a path below the temporary folder to build in.
    explicit NativeProject(const std::string& subfolder = "")
        : m_strDir(m_folder.Root() + "/" + (subfolder.empty() ? "" : subfolder + "/")) {
        // Builds each missing level, as the subfolder may itself be a nested path.
        fs::create_directories(m_strDir);
        // The builder lives only as long as this constructor; a test then opens the project with a
        // database object of its own.
        TestNimbraDatabase builder;
        // A constructor has no return value, so the outcome is kept and the tests assert Ok()
        // before they go on.
        m_bOk = builder.BuildNativeProject(Dir());
        // Initialize fails when a project folder is missing, so they have to exist before Open is
        // called.
        for (const char* folder : {"Attach", "Fenlark_In", "Fenlark_Out"}) {
            fs::create_directory(Path(folder));
        }
    }
    // Ends with a slash, which is why Path() can simply append a name.
    const std::string& Dir() const { return m_strDir; }
    std::string Path(const std::string& name) const { return Dir() + name; }
    bool Ok() const { return m_bOk; }

    // Returns the bare result of Initialize and drops the lock status. The tables are still closed
    // afterwards; a test that needs them calls OpenDatabaseTables itself.
    bool Open(TestNimbraDatabase& db, bool flush = true, uint8_t conversionMode = 0) const {
        int32_t lockStatus = 0;
        return db.Initialize(kConnectionTypeNative, -1, Dir().c_str(), &lockStatus, flush,
                             "{5A1C0E2B-0000-4000-8000-000000000001}", conversionMode);
    }

private:
    // Must stay declared above m_strDir: members are initialized in declaration order, and the
    // initializer of m_strDir reads m_folder.Root().
    NBTempFolder m_folder;
    std::string m_strDir;
    bool m_bOk = false;
};

// The record count in a data file's header as it stands on disk.
uint32_t RecordsOnDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Zeroed first, so a file that is missing or empty reads as a count of 0.
    unsigned char header[8] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // The count sits in bytes 4 to 7, lowest byte first: 03 00 00 00 gives 3, and 00 01 00 00
    // gives 256. The top byte is widened to unsigned before the shift, as a value of 0x80 or more
    // would otherwise run into the sign bit of an int.
    return header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
}

// Compares whole lines, including the leading digit and space the captured lines carry.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For messages whose tail is an error text that the test does not want to pin down.
bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(start); });
}

// Appends rows to a table in one committed transaction; answers their ids
// (empty when any step failed).
template <class Record>
std::vector<int32_t> AppendRows(TestNimbraDatabase& db, CTblMgr& manager, int32_t count) {
    std::vector<int32_t> ids;
    // The holder lives to the end of the function, so the writes and the commit all run on one
    // connection.
    CDBConnectionSmartPtr holder;
    if (!db.GetDBConnection(holder) || !holder.StartTransaction()) {
        // ADD_FAILURE records the failure and goes on, whereas the ASSERT_ macros return without a
        // value and cannot be used in a function that returns ids.
        ADD_FAILURE() << "no transaction";
        return {};
    }
    for (int32_t i = 0; i < count; ++i) {
        Record record;
        // Filled in by the write with the id the new row received.
        int32_t id = -1;
        if (!manager.WriteRecordToDatabase(&record, id, 0)) {
            CNBString error;
            ADD_FAILURE() << manager.GetLastError(error);
            return {};
        }
        ids.push_back(id);
    }
    // Committing through the database rather than the holder brings in its flush setting, which
    // the flushing test relies on.
    if (!db.CommitTransactionWithFileFlushing(holder)) {
        ADD_FAILURE() << "the commit failed";
        return {};
    }
    return ids;
}

// Compares the whole table list, so adding, dropping or moving a table in the database means
// changing the expected names here as well.
TEST(NimbraDatabaseTest, ANativeProjectOpensWithProjectIdOneAndEveryTableInListOrder) {
    NativeProject project;
    ASSERT_TRUE(project.Ok());
    TestNimbraDatabase db;
    ASSERT_TRUE(project.Open(db));
    EXPECT_TRUE(db.IsInitialized());
    EXPECT_EQ(db.GetProjectID(), 1);
    ASSERT_TRUE(db.OpenDatabaseTables());

    const std::vector<std::string> expected = {
        "FLDDFNTN",   "FLDCUSTM",   "CUSTMVAL",   "RPDETL",    "RPDIST",   "EMAILTMP", "FLDCOMP",
        "FLDDISPO",   "DISPNAME",   "FLDPRIOR",   "FLDPROD",   "FIELDREL", "FLDREPRO", "FLDSEVER",
        "FLDVERSN",   "ATTACHMT",   "FILTER",     "FILTDISP",  "RPLIST",   "WININFO",  "COLINFO",
        "RPIDS",      "RPTREND",    "RPCHRT",     "RPFRMT",    "DEFECTS",  "DEFLOG",   "FLDTYPE",
        "REPORTBY",   "SCCFILE",    "SCCPROJ",    "SYSCONF",   "TASK",     "NBDBOPTN", "USERS",
        "USERGRP",    "USERSET",    "NTFYRULE",   "AASGNRULE", "RULEACTN", "STATES",   "EVENTS",
        "TRANSITION", "DEFECTEVTS", "CSTDEVTVAL", "AUDITLOG",  "HYPRLNK",  "SPELLCHK", "LINKDFNTN",
        "LINKWRKFLW", "LINKS",      "LINKITEM",   "LINKHISTRY"};
    std::vector<std::string> listed;
    // The list counts from 1, so the loop runs up to and including GetCount().
    for (uint32_t i = 1; i <= db.GetAllTables().GetCount(); ++i) {
        CTblMgr* manager = db.GetAllTables().PtrAt<CTblMgr>(i);
        CNBString name;
        manager->GetTableName(name);
        listed.push_back(name.GetText());
        EXPECT_TRUE(manager->IsTableOpen()) << name.GetText();
    }
    EXPECT_EQ(listed, expected);

    // A second Initialize is refused and leaves the open tables alone.
    nb_log_test::LogCapture log;
    // Uses the same object while it is still initialized. The log capture starts just before, so
    // the earlier, successful start adds no lines to it.
    EXPECT_FALSE(project.Open(db));
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Unable to initialize Database object because it was already "
                        "initialized."));
    EXPECT_TRUE(db.m_SpellChkTblMgr.IsTableOpen());
    db.CloseAllTables();
    db.Uninitialize(false);
    EXPECT_FALSE(db.IsInitialized());
}

// Removes folders from a complete project, checks which one the log names, then puts them back and
// opens the project again. With all three gone, Attach must be the one reported, which fixes the
// order of the checks.
TEST(NimbraDatabaseTest, AMissingFolderFailsInitializeNamingTheFirstOneMissing) {
    const struct {
        const char* label;
        std::vector<std::string> removed;
        std::string named;
    } cases[] = {
        {"attachment folder first", {"Attach", "Fenlark_In", "Fenlark_Out"}, "Attach/"},
        {"Fenlark outgoing folder", {"Fenlark_Out"}, "Fenlark_Out/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NativeProject project;
        ASSERT_TRUE(project.Ok());
        for (const std::string& folder : c.removed) {
            // fs::remove deletes a directory only when it is empty, which these still are.
            fs::remove(project.Path(folder));
        }
        nb_log_test::LogCapture log;
        TestNimbraDatabase db;
        EXPECT_FALSE(project.Open(db));
        EXPECT_FALSE(db.IsInitialized());
        EXPECT_TRUE(HasLine(log.Lines(),
                            "2 Project cannot be initialized because the following directory does "
                            "not exist: " +
                                project.Path(c.named)));

        // The failed start let the owner lock go.
        for (const std::string& folder : c.removed) {
            fs::create_directory(project.Path(folder));
        }
        // The failed object is still in scope here, so the lock must have been released by the
        // failing Initialize itself and not by a destructor.
        TestNimbraDatabase again;
        EXPECT_TRUE(project.Open(again));
    }
    // Never given a project directory; the folder check then has nothing to refuse and passes.
    TestNimbraDatabase noDirectory;
    EXPECT_TRUE(noDirectory.CheckProjectFolders());
}

// Opens the stored project and checks that each manager works under the project id of its row,
// then tries a UUID that no row carries.
TEST(NimbraDatabaseTest, APostgresProjectOpensUnderItsRowsProjectIdAndRefusesAnUnknownUUID) {
    nb_nimbra_test::NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    {
        TestNimbraDatabase db;
        // Unlike NativeProject::Open, this one leaves the tables open, so the loop below can check
        // them straight away.
        ASSERT_TRUE(project.Open(db));
        EXPECT_EQ(db.GetProjectID(), nb_nimbra_test::NBPgProject::kProjectId);
        for (uint32_t i = 1; i <= db.GetAllTables().GetCount(); ++i) {
            CTblMgr* manager = db.GetAllTables().PtrAt<CTblMgr>(i);
            CNBString name;
            manager->GetTableName(name);
            EXPECT_TRUE(manager->IsTableOpen()) << name.GetText();
            EXPECT_EQ(manager->GetProjectID(), nb_nimbra_test::NBPgProject::kProjectId)
                << name.GetText();
        }
        nb_nimbra_test::NBTestProject::Close(db);
    }

    nb_log_test::LogCapture log;
    // A fresh object, so the refusal comes from the unknown UUID and not from an earlier
    // Initialize.
    TestNimbraDatabase db;
    EXPECT_FALSE(project.Open(db, 0, "{0BAD0000-0000-4000-8000-00000000FFFF}"));
    EXPECT_FALSE(db.IsInitialized());
    // The UUID is passed in braces, but the message has a space where each brace stood; hence the
    // two spaces before it and the one before the comma.
    EXPECT_TRUE(HasLine(log.Lines(),
                        "2 Project failed to load because the project UUID,  "
                        "0BAD0000-0000-4000-8000-00000000FFFF , was not found in the project "
                        "database."));
}

// Appends three rows and reads the data file's header behind the database's back: 3 means the
// commit reached the file, 0 that the count is still held in memory.
TEST(NimbraDatabaseTest, CommitsFlushModifiedTablesOnlyWhenFlushingIsOn) {
    const struct {
        const char* label;
        bool flush;
        uint8_t conversionMode;
        bool flushes;
    } cases[] = {
        {"flushing on", true, 0, true},
        {"flushing off", false, 0, false},
        {"conversion mode 1 never flushes", true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NativeProject project;
        ASSERT_TRUE(project.Ok());
        TestNimbraDatabase db;
        ASSERT_TRUE(project.Open(db, c.flush, c.conversionMode));
        ASSERT_TRUE(db.OpenDatabaseTables());
        // The setting in effect, not the argument passed: conversion mode 1 turns flushing off
        // even though flush is true.
        EXPECT_EQ(db.GetFlushAfterWrite(), c.flushes);
        AppendRows<CUserLexiconInfo>(db, db.m_SpellChkTblMgr, 3);
        // Read while the tables are still open, since closing them may write the header out
        // whatever the flush setting is.
        EXPECT_EQ(RecordsOnDisk(project.Path("SPELLCHK.NBT")), c.flushes ? 3u : 0u);
        db.CloseAllTables();
        db.Uninitialize(false);
    }
}

// Both cases make OpenDatabaseTables fail on DEFLOG; the recovery flag is what tells a damaged
// file from an absent one.
TEST(NimbraDatabaseTest, OnlyADamagedDataFileAsksForRecovery) {
    const struct {
        const char* label;
        bool damage;  // else the data file is missing
        bool recovery;
    } cases[] = {
        {"damaged header", true, true},
        {"missing file", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NativeProject project;
        ASSERT_TRUE(project.Ok());
        const std::string data = project.Path("DEFLOG.NBT");
        if (c.damage) {
            // Opened for reading and writing together, which keeps the contents; opening for
            // output alone would truncate the file. Just the first 12 bytes are overwritten, and
            // they include the record count.
            std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
            file.write("\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F", 12);
        } else {
            fs::remove(data);
        }
        TestNimbraDatabase db;
        // Initialize still succeeds with a bad data file, because the damage is met when the
        // tables are opened.
        ASSERT_TRUE(project.Open(db));
        nb_log_test::LogCapture log;
        bool recovery = false;
        EXPECT_FALSE(db.OpenDatabaseTables(&recovery));
        EXPECT_EQ(recovery, c.recovery);
        EXPECT_TRUE(HasLineStarting(
            log.Lines(), "5 Unable to open the DEFLOG table due to the following error: "));
    }
}

// Runs the repair twice, with the log the project left behind and with one that does not exist,
// and expects one log line for each outcome.
TEST(NimbraDatabaseTest, TheRepairLogsItsOutcome) {
    // The log path is longer than 269 characters: a cut one would name
    // another file.
    NativeProject project(std::string(150, 'a') + "/" + std::string(150, 'b'));
    ASSERT_TRUE(project.Ok());
    CNBString lastLog;
    {
        TestNimbraDatabase db;
        ASSERT_TRUE(project.Open(db));
        // Asked for while the project is still initialized; the database is then shut down so that
        // the repair works on files nobody has open.
        db.GetLogFilePathToRecover(lastLog);
        db.Uninitialize(false);
    }
    EXPECT_EQ(std::string(lastLog.GetText()), project.Path("Log/NBLAST.LOG"));
    // The subfolder alone has 150 + 1 + 150 = 301 characters. It is split in two because common
    // file systems limit a single name to 255.
    ASSERT_GT(lastLog.GetLength(), 269);
    ASSERT_TRUE(fs::exists(lastLog.GetText()));

    nb_log_test::LogCapture log;
    EXPECT_TRUE(FixHalvornDatabase(project.Dir().c_str(), lastLog.GetText()));
    EXPECT_FALSE(FixHalvornDatabase(project.Dir().c_str(), project.Path("Log/NONE.LOG").c_str()));
    // The lines are compared as a whole list, so the success must be logged first and neither call
    // may add another message.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "3 Database file was successfully recovered.  The database file had to be "
                  "recovered, most likely because of an ungraceful shutdown (ex: machine lost "
                  "power).",
                  "1 The recovery function could not fix the database problem.  Please call "
                  "Halvorn Software for assistance with this problem."}));
}

// Writes 210 rows and deletes 10. Counting the deleted ones as well would give 231 in the ten
// percent case instead of 220.
TEST(NimbraDatabaseTest, ListCapacityFollowsTheLiveRows) {
    NativeProject project;
    ASSERT_TRUE(project.Ok());
    TestNimbraDatabase db;
    ASSERT_TRUE(project.Open(db));
    ASSERT_TRUE(db.OpenDatabaseTables());
    AppendRows<CUserLexiconInfo>(db, db.m_SpellChkTblMgr, 210);
    {
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder));
        ASSERT_TRUE(holder.StartTransaction());
        // Relies on a new table numbering its rows from 1, so ids 1 to 10 are the first ten
        // appended.
        for (int32_t id = 1; id <= 10; ++id) {
            ASSERT_TRUE(db.m_SpellChkTblMgr.DeleteRecordFromDatabase(id));
        }
        ASSERT_TRUE(db.CommitTransactionWithFileFlushing(holder));
    }
    const struct {
        const char* label;
        int32_t minimum;
        int32_t percentage;
        uint32_t reserved;
    } cases[] = {
        {"ten percent over the 200 live rows", 10, 10, 220},
        {"no percentage", 10, 0, 200},
        {"a minimum above the row count", 500, 10, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // New for each case, so the capacity reserved by the case before cannot hide a smaller
        // one.
        LList list;
        // For 200 live rows, 10 percent adds 20 and gives 220, which is above the minimum of 10.
        // In the last case the same 220 is below the minimum of 500, so 500 is reserved.
        db.ReserveListCapacity(&db.m_SpellChkTblMgr, &list, c.minimum, c.percentage);
        // The storage size covers the whole list, so the expected number of entries is multiplied
        // by the size of one.
        EXPECT_EQ(list.GetStorageSize(), c.reserved * list.GetItemSize());
    }
}

// Archives twice at the same fixed time, with one row and then two, so the row counts show which
// archive is which.
TEST(NimbraDatabaseTest, TheAuditArchiveKeepsEveryArchiveAndStartsAnEmptyTable) {
    NativeProject project;
    ASSERT_TRUE(project.Ok());
    TestNimbraDatabase db;
    ASSERT_TRUE(project.Open(db));
    ASSERT_TRUE(db.OpenDatabaseTables());
    // 15 January 2004, 13:07:42 becomes 2004011513_07_42 in the file name.
    db.m_archiveTime.SetDateTime(2004, 1, 15, 13, 7, 42);

    AppendRows<CAuditEvent>(db, db.m_AuditLogTblMgr, 1);
    ASSERT_TRUE(db.ArchiveAuditLog());
    AppendRows<CAuditEvent>(db, db.m_AuditLogTblMgr, 2);
    ASSERT_TRUE(db.ArchiveAuditLog());

    // A table is stored as a data, an index and a memo file, and the three have to be archived
    // under the same name.
    for (const char* ext : {".NBT", ".NBI", ".FPT"}) {
        EXPECT_TRUE(fs::exists(project.Path("Archive/AUDITLOG2004011513_07_42") + ext)) << ext;
        // The name was already taken by the first archive, so the second gets _1 and does not
        // overwrite it.
        EXPECT_TRUE(fs::exists(project.Path("Archive/AUDITLOG2004011513_07_42_1") + ext)) << ext;
    }
    // One row and then two: the first archive kept its contents, and the second holds only what
    // was written after it.
    EXPECT_EQ(RecordsOnDisk(project.Path("Archive/AUDITLOG2004011513_07_42.NBT")), 1u);
    EXPECT_EQ(RecordsOnDisk(project.Path("Archive/AUDITLOG2004011513_07_42_1.NBT")), 2u);
    EXPECT_TRUE(db.m_AuditLogTblMgr.IsTableOpen());
    EXPECT_EQ(db.m_AuditLogTblMgr.RecordCount(), 0);
    // An empty table that is open might still refuse writes, so a row is added to show that the
    // new one is usable.
    AppendRows<CAuditEvent>(db, db.m_AuditLogTblMgr, 1);
    EXPECT_EQ(db.m_AuditLogTblMgr.RecordCount(), 1);
}

// Fails the delete of each of the table's three files in turn. Wherever the archive stops, the two
// rows must still be there, in an open table.
TEST(NimbraDatabaseTest, AFailedAuditArchiveLeavesTheOldTableOpen) {
    const struct {
        const char* failDelete;
        const char* warning;
    } cases[] = {
        {"AUDITLOG.NBT", "3 Unable to delete AUDITLOG table file during archiving."},
        {"AUDITLOG.NBI", "3 Unable to delete AUDITLOG index file during archiving."},
        {"AUDITLOG.FPT", "3 Unable to delete AUDITLOG memo file during archiving."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failDelete);
        NativeProject project;
        ASSERT_TRUE(project.Ok());
        TestNimbraDatabase db;
        ASSERT_TRUE(project.Open(db));
        ASSERT_TRUE(db.OpenDatabaseTables());
        AppendRows<CAuditEvent>(db, db.m_AuditLogTblMgr, 2);
        // Set once the rows are in place, so nothing but the archive step meets the failing
        // delete.
        db.m_strFailDeleteOf = c.failDelete;
        nb_log_test::LogCapture log;
        EXPECT_FALSE(db.ArchiveAuditLog());
        // An exact match: the warning for the file in question, and no follow-up message from
        // restoring the table.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.warning});
        ASSERT_TRUE(db.m_AuditLogTblMgr.IsTableOpen());
        EXPECT_EQ(db.m_AuditLogTblMgr.RecordCount(), 2);
        // The count alone could be right over unusable files, so one record is read back as well.
        ASSERT_TRUE(db.m_AuditLogTblMgr.Top());
        CAuditEvent back;
        EXPECT_TRUE(db.m_AuditLogTblMgr.ReadCurrentRecord(&back));
    }
}

// A project on either back end, opened with its tables.
class NimbraDatabaseBackEndTest : public ::testing::TestWithParam<nb_nimbra_test::NBBackEnd> {
protected:
    // In googletest a fatal failure here skips the test body, so the tests may take m_project and
    // the open m_db for granted.
    void SetUp() override {
        m_project = nb_nimbra_test::MakeProject(GetParam());
        ASSERT_TRUE(m_project->Ok());
        ASSERT_TRUE(m_project->Open(m_db));
    }
    // The PostgreSQL project, or nullptr for a native one.
    const nb_nimbra_test::NBPgProject* Pg() const {
        // Doubles as the back-end switch: the tests compare the result with nullptr to choose
        // their expectations.
        return dynamic_cast<const nb_nimbra_test::NBPgProject*>(m_project.get());
    }
    // The count of this project's rows as PostgreSQL holds them.
    std::string PgRows(const std::string& table, const std::string& where = "") const {
        // Uses Pg() unchecked, so it may be called for a PostgreSQL project only. The count comes
        // back as text, which lets tests join several into one string.
        return Pg()->Pg().Query("SELECT count(*) FROM " + table + " WHERE PROJECTID = " +
                                std::to_string(nb_nimbra_test::NBPgProject::kProjectId) +
                                (where.empty() ? "" : " AND " + where));
    }

    // Declared before m_db so that it is destroyed after it: the database goes first, while its
    // project still exists.
    std::unique_ptr<nb_nimbra_test::NBTestProject> m_project;
    TestNimbraDatabase m_db;
};

NB_BOTH_BACK_ENDS(NimbraDatabaseBackEndTest);

// Stores both values, reads them by SQL where possible, and then again through a second database
// object.
TEST_P(NimbraDatabaseBackEndTest, TheSequenceNumberAndCustomFieldCountAreStoredOptions) {
    {
        TestNimbraDatabase& db = m_db;
        CDBConnectionSmartPtr holder;
        ASSERT_TRUE(db.GetDBConnection(holder));
        ASSERT_TRUE(holder.StartTransaction());
        ASSERT_TRUE(db.m_DbOptionsTblMgr.InsertDefaultRecords());
        // The count joins the caller's transaction.
        ASSERT_TRUE(db.SetCustomFieldsOnMainWindowCount(4));
        ASSERT_TRUE(db.CommitTransactionWithFileFlushing(holder));
        // Gives up the connection, so the next update runs on its own and not inside a transaction
        // of this test.
        holder.ReleaseDBConnection();
        EXPECT_TRUE(db.UpdateNextSequenceNumber(77));
        if (Pg() != nullptr) {
            const std::string select =
                "SELECT IDRECORD, OptValue FROM NBDBOPTN WHERE PROJECTID = " +
                std::to_string(nb_nimbra_test::NBPgProject::kProjectId) +
                " AND IDRECORD IN (34, 57) ORDER BY IDRECORD";
            // Columns are joined by a bar and rows by a newline: option 34 holds the sequence
            // number 77 and option 57 the custom field count 4.
            EXPECT_EQ(Pg()->Pg().Query(select), "34|77\n57|4");
        }
        nb_nimbra_test::NBTestProject::Close(db);

        nb_log_test::LogCapture log;
        // The database is closed by now. The call must report this by returning false and logging,
        // and 77 has to remain the stored value.
        EXPECT_FALSE(db.UpdateNextSequenceNumber(78));
        EXPECT_TRUE(
            HasLineStarting(log.Lines(), "2 Unable to update the next sequence number because "));
    }
    // A new object holds nothing from before, so the values checked below must come from storage.
    TestNimbraDatabase reopened;
    ASSERT_TRUE(m_project->Open(reopened));
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(reopened.GetDBConnection(holder));
    CNBDbOptions options;
    ASSERT_TRUE(reopened.m_DbOptionsTblMgr.GetOptions(options));
    EXPECT_EQ(options.GetNumber(kOptNextSequenceNumber), 77);
    EXPECT_EQ(options.GetNumber(kOptCustomFieldsOnMain), 4);
}

// The return value says whether the deletion ran without error, and the flag whether there was a
// row to delete. An absent id is therefore a success with found set to false.
TEST_P(NimbraDatabaseBackEndTest, DeletingASpellCheckRecordTellsWhetherItWasThere) {
    const std::vector<int32_t> ids = AppendRows<CUserLexiconInfo>(m_db, m_db.m_SpellChkTblMgr, 2);
    ASSERT_EQ(ids.size(), 2u);
    // The user's deletion holds the connection this runs on.
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    // Starts as true, so the first check passes only if the call really writes false.
    bool found = true;
    // Forty above the higher of the two ids, so no row has it.
    EXPECT_TRUE(m_db.DeleteUserSpellCheckRecord(ids[1] + 40, &found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(m_db.DeleteUserSpellCheckRecord(ids[0], &found));
    EXPECT_TRUE(found);
    // Again starts as the opposite of what is expected: the seek itself must succeed and report
    // the row as gone.
    bool still = true;
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.SeekByRecordID(ids[0], still));
    EXPECT_FALSE(still);
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.SeekByRecordID(ids[1], still));
    EXPECT_TRUE(still);
    if (Pg() != nullptr) {
        EXPECT_EQ(PgRows("SPELLCHK"), "1");
        EXPECT_EQ(PgRows("SPELLCHK", "IDRECORD = " + std::to_string(ids[1])), "1");
    }
}

// Two attachment rows with their archive files, and rows in SPELLCHK and
// AUDITLOG, which come after HYPRLNK in the removal order.
void FillProjectToRemove(TestNimbraDatabase& db, const nb_nimbra_test::NBTestProject& project) {
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(db.GetDBConnection(holder));
    ASSERT_TRUE(holder.StartTransaction());
    for (const char* archive : {"00000001.dat", "00000002.dat"}) {
        CFileAttachment attachment;
        attachment.SetFileName("crash.log");
        attachment.SetArchiveFile(archive);
        int32_t id = -1;
        // Owned by issue 1's report.
        ASSERT_TRUE(
            db.m_FileAttachmentTblMgr.WriteRecordToDatabase(&attachment, id, 1, kItemKindDefect));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the removal looks for it.
        std::ofstream(project.Path(std::string("Attach/") + archive)) << "archived";
    }
    ASSERT_TRUE(db.CommitTransactionWithFileFlushing(holder));
    // AppendRows takes a connection and starts a transaction of its own, so this one is given back
    // first.
    holder.ReleaseDBConnection();
    AppendRows<CUserLexiconInfo>(db, db.m_SpellChkTblMgr, 2);
    AppendRows<CAuditEvent>(db, db.m_AuditLogTblMgr, 2);
}

template <class Table>
void FailHyperlinkDeletes(TestNimbraDatabase& db) {
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(db.GetDBConnection(holder));
    // The new table object is not open yet, so it has to be initialized and opened like the one it
    // replaces. It derives from the back end's real table class, and just the deletion of all rows
    // behaves differently.
    db.m_HyperlinkTblMgr.SetTableObject(std::make_unique<FailingHyperlinkTable<Table>>(),
                                        db.GetProjectID(), false);
    ASSERT_TRUE(db.m_HyperlinkTblMgr.Initialize(&db.GetConnectionManager()));
    ASSERT_TRUE(db.m_HyperlinkTblMgr.OpenTable(false));
}

// Puts the same failing HYPRLNK table in the way of both kinds of removal. The first must undo
// everything; the second must pass over the failure and empty the remaining tables.
TEST_P(NimbraDatabaseBackEndTest, RemovingAProjectStopsAtTheFirstFailingTableButAConversionGoesOn) {
    TestNimbraDatabase& db = m_db;
    FillProjectToRemove(db, *m_project);
    // The failing table has to derive from the class of the back end in use, so the template
    // argument is chosen at run time.
    if (Pg() == nullptr) {
        FailHyperlinkDeletes<CCbDbTblHyperlink>(db);
    } else {
        FailHyperlinkDeletes<CQtDbTblHyperlink>(db);
    }
    const auto archiveKept = [&](const char* name) {
        return fs::exists(m_project->Path(std::string("Attach/") + name));
    };
    // Counting needs a connection. Without one the result is -1, which cannot be mistaken for an
    // empty table.
    const auto liveRows = [&](CTblMgr& manager) {
        CDBConnectionSmartPtr holder;
        return db.GetDBConnection(holder) ? manager.GetUndeletedRecordCount() : -1;
    };

    {
        nb_log_test::LogCapture log;
        EXPECT_FALSE(db.DestroyRDBMSRecordsForProject(db.GetProjectUUID().GetText()));
        // Taken once, before the row checks, so messages logged by those checks do not count.
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(
            "2 Unable to delete the project's records because HYPRLNK returned the following "
            "error The rows are held."))
            << lines[0];
        // Rolled back: every row is there, the attachments' too, and so are
        // their archive files.
        EXPECT_EQ(liveRows(db.m_SpellChkTblMgr), 2);
        EXPECT_EQ(liveRows(db.m_AuditLogTblMgr), 2);
        EXPECT_EQ(liveRows(db.m_FileAttachmentTblMgr), 2);
        EXPECT_TRUE(archiveKept("00000001.dat") && archiveKept("00000002.dat"));
        if (Pg() != nullptr) {
            // Three counts joined as text: two attachments, two SPELLCHK rows and one project row.
            EXPECT_EQ(PgRows("ATTACHMT") + PgRows("SPELLCHK") + PgRows("NBPROJECTS"), "221");
        }
    }
    {
        nb_log_test::LogCapture log;
        // Returns no result, so its outcome is read from the log and the remaining rows. HYPRLNK
        // still fails here, but no line may mention it.
        db.DestroyRDBMSRecordsForConversion();
        // Natively the project has no NBPROJECTS row: only that is reported.
        const std::vector<std::string> lines = log.Lines();
        if (Pg() == nullptr) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(
                lines[0].starts_with("2 Unable to delete the project's records because "
                                     "NBProjects returned the following error "))
                << lines[0];
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{});
            // Four joined counts, all zero: the tables after HYPRLNK were reached, and so was the
            // project row.
            EXPECT_EQ(
                PgRows("ATTACHMT") + PgRows("SPELLCHK") + PgRows("AUDITLOG") + PgRows("NBPROJECTS"),
                "0000");
        }
        EXPECT_EQ(liveRows(db.m_SpellChkTblMgr), 0);
        EXPECT_EQ(liveRows(db.m_AuditLogTblMgr), 0);
        EXPECT_EQ(liveRows(db.m_FileAttachmentTblMgr), 0);
        // The archive files go together with their rows this time, whereas the rolled-back removal
        // had to keep them.
        EXPECT_FALSE(archiveKept("00000001.dat") || archiveKept("00000002.dat"));
    }
}

// Adds rows of a second project, number 4, to the shared tables, so that a deletion not limited to
// one project would show.
TEST(NimbraDatabaseTest, RemovingAPostgresProjectTakesOnlyItsOwnRowsAndThenItsArchiveFiles) {
    nb_nimbra_test::NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    TestNimbraDatabase db;
    ASSERT_TRUE(project.Open(db));
    // Gives the project two rows each in ATTACHMT, SPELLCHK and AUDITLOG, so there is something to
    // remove beside the rows of project 4.
    FillProjectToRemove(db, project);
    // Another project kept in the same database.
    ASSERT_TRUE(project.Pg().Exec(
        "INSERT INTO NBPROJECTS (PROJECTID, NBProjName, NBProjUUID) VALUES (4, 'Other', 'x')"));
    ASSERT_TRUE(project.Pg().Exec(
        "INSERT INTO SPELLCHK (PROJECTID, IDRECORD) VALUES (4, 1);"
        "INSERT INTO ATTACHMT (PROJECTID, IDRECORD, ArchvFile) VALUES (4, 1, 'other.dat')"));

    nb_log_test::LogCapture log;
    EXPECT_TRUE(db.DestroyRDBMSRecordsForProject(nb_nimbra_test::kTestProjectUUID));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(project.Path("Attach/00000001.dat")));
    EXPECT_FALSE(fs::exists(project.Path("Attach/00000002.dat")));
    const auto rows = [&](const char* table) {
        // Selects the owners instead of a count: "4" means that exactly one row is left and that
        // it belongs to project 4.
        return project.Pg().Query(std::string("SELECT PROJECTID FROM ") + table);
    };
    EXPECT_EQ(rows("NBPROJECTS"), "4");
    EXPECT_EQ(rows("SPELLCHK"), "4");
    EXPECT_EQ(rows("ATTACHMT"), "4");
    // Project 4 has no audit rows, so nothing at all may be left here.
    EXPECT_EQ(rows("AUDITLOG"), "");
}

// No row matches this UUID. The call has to treat that as a failure, although looking for a
// missing row is not a database error in itself.
TEST_P(NimbraDatabaseBackEndTest, MarkingAnUnknownProjectUnusedRollsBackAndSaysSo) {
    nb_log_test::LogCapture log;
    EXPECT_FALSE(m_db.SetProjectRecordAsUnused("no-such-project"));
    const std::vector<std::string> lines = log.Lines();
    // Exactly one line, so the rollback must not add a message of its own.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(
        "2 Unable to set the project as unused because  the project was not found in the "
        "database."))
        << lines[0];
    // The holder's status, written after a failure too.
    EXPECT_EQ(m_db.GetLastConnectionStatus(), kDbStatusFailure);
}

TEST(NimbraDatabaseTest, MarkingAPostgresProjectUnusedClearsItsServerInItsRow) {
    nb_nimbra_test::NBPgProject project;
    ASSERT_TRUE(project.Ok()) << project.Error();
    // Gives the row a server first, as otherwise there would be nothing to clear.
    ASSERT_TRUE(project.Pg().Exec(
        "UPDATE NBPROJECTS SET NBServUUID = '{5A1C0E2B-0000-4000-8000-0000000000AA}', "
        "NBServDBID = 12 WHERE PROJECTID = 3"));
    TestNimbraDatabase db;
    ASSERT_TRUE(project.Open(db));
    EXPECT_TRUE(db.SetProjectRecordAsUnused(nb_nimbra_test::kTestProjectUUID));
    // coalesce prints a NULL NBServUUID as the word null, so it can be told from an empty one. The
    // id, name and project UUID are selected too, to show that they are left as they were.
    EXPECT_EQ(project.Pg().Query("SELECT PROJECTID, NBProjName, NBProjUUID, coalesce(NBServUUID, "
                                 "'null'), NBServDBID FROM NBPROJECTS"),
              std::string("3|Test|") + nb_nimbra_test::kTestProjectUUID + "||0");
}

// Writes through two managers and one database operation in a single transaction, then rolls back
// and looks for traces of each.
TEST_P(NimbraDatabaseBackEndTest, ARolledBackTransactionLeavesNothingOfItsWrites) {
    CDBConnectionSmartPtr holder;
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    ASSERT_TRUE(holder.StartTransaction());
    ASSERT_TRUE(m_db.m_DbOptionsTblMgr.InsertDefaultRecords());
    CUserLexiconInfo lexicon;
    int32_t id = -1;
    ASSERT_TRUE(m_db.m_SpellChkTblMgr.WriteRecordToDatabase(&lexicon, id, 0));
    // A layer operation inside joins the caller's transaction: its commit is
    // the caller's.
    ASSERT_TRUE(m_db.UpdateNextSequenceNumber(55));
    // Must also undo UpdateNextSequenceNumber, although that call has already returned true.
    ASSERT_TRUE(holder.RollbackTransaction());
    holder.ReleaseDBConnection();

    // The holder is reused after its release, so the checks run outside the transaction that was
    // rolled back.
    ASSERT_TRUE(m_db.GetDBConnection(holder));
    EXPECT_EQ(m_db.m_SpellChkTblMgr.GetUndeletedRecordCount(), 0);
    CNBDbOptions options;
    // Succeeds with no stored options too: on PostgreSQL the table is empty at this point, as the
    // joined counts below show.
    ASSERT_TRUE(m_db.m_DbOptionsTblMgr.GetOptions(options));
    EXPECT_NE(options.GetNumber(kOptNextSequenceNumber), 55);
    if (Pg() != nullptr) {
        EXPECT_EQ(PgRows("SPELLCHK") + PgRows("NBDBOPTN"), "00");
    }
}

}  // namespace
}  // namespace nb_nimbra_database_test
