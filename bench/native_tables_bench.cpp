// The native issue tables against SQLite on the same records, in one run:
// the 100,000 issues of the filter benchmark's project with their five events
// each (500,000 event rows) saved and reloaded into the model's records.
//
// Native: CCbDbTblDefect and CCbDbTblDefectEvent, saved with
// WriteRecordToDatabase (record id -1, the issue's id as the events'
// context), reloaded by a walk of DEFECTS with ReadCurrentRecord and each
// issue's events through SeekByParentID/SeekToNextByParentID.
// SQLite: tables of the same columns with the same indexes (the record id
// as the key, the issue number, the state, the events' parent), WAL,
// synchronous=NORMAL, prepared statements; the reload selects each issue's
// events through the parent index and fills the same records. Both sides
// commit every 1,000 issues. Only the tables are measured: no database
// object, cache or message stands between.
//
// Durable single save: one issue with its five events a transaction, as a
// session saves one, until it is durable: native, the commit (its log
// synced) and the flush of both tables that a project database runs after
// it; SQLite, BEGIN .. COMMIT with synchronous=FULL. Both start from empty
// tables, and count the fsync and fdatasync calls ("syncs/commit") and the
// bytes written with pwrite ("bytes/commit") of the process per commit.
// Target: native at least SQLite's rate.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/filter_bench_project.h"
#include "bench/io_count.h"
#include "bench/sqlite_bench_support.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/codebase/cb_issue_tables.h"
#include "serverbase/tables/connection_types.h"
#include "serverbase/tables/current_db_connection_mgr.h"

namespace {

using nb_filter_bench::kEventsPerIssue;
using nb_filter_bench::kIssues;

// The save loops step by whole batches and read each batch to its end, so kIssues has to be a
// multiple of this: 100,000 issues make 100 transactions.
constexpr int32_t kIssuesPerTransaction = 1000;

// Built on the first call and then shared by both sides. The save benchmarks call it once before
// their timing loop, so that building the records is not counted.
const nb_filter_bench::CFilterBenchProject& Project() {
    static const nb_filter_bench::CFilterBenchProject project;
    return project;
}

// mkdtemp overwrites the six X characters in place, so it needs the string's own writable buffer,
// and pattern then holds the name of the folder made.
std::string TempDir(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / what).string() + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        abort();
    }
    return pattern;
}

// Does not return: abort ends the process without running destructors, so callers need no path for
// going on after a failure.
void Fail(const char* what) {
    std::fprintf(stderr, "native_tables_bench: %s\n", what);
    abort();
}

// issues is the total over all iterations. A kIsRate counter is divided by the measured time when
// reported, so the undivided count goes in here: 100,000 issues saved in 4 s show as 25,000
// issues/s and 125,000 events/s.
void SetRates(benchmark::State& state, int64_t issues) {
    state.counters["issues/s"] =
        benchmark::Counter(static_cast<double>(issues), benchmark::Counter::kIsRate);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(issues * kEventsPerIssue),
                                                    benchmark::Counter::kIsRate);
}

// The reloaded records, dropped outside the timing.
struct CLoaded {
    std::vector<std::unique_ptr<CDefect>> issues;
    int64_t events = 0;
};

// Guards against a reload that is fast because it stopped early: 100,000 issues and 500,000 events
// must be there. Only the counts are compared, not the contents.
void CheckLoaded(const CLoaded& loaded) {
    if (static_cast<int32_t>(loaded.issues.size()) != kIssues ||
        loaded.events != int64_t{kIssues} * kEventsPerIssue) {
        Fail("the reload did not give every issue and event back");
    }
}

// --- Native ---

struct CNativeProject {
    // The member order matters: dir must exist before the constructor body opens the connection in
    // it, and the tables, which are given the manager's address, are destroyed before the manager
    // and the connection.
    std::string dir = TempDir("native_tables_bench");
    CCbDbConnection connection;
    CCurrentDBConnectionMgr manager;
    CCbDbTblDefect defects;
    CCbDbTblDefectEvent events;

    // Leaves the tables neither created nor open; Create or Open has to follow. Project id 1
    // matches the 1 that the SQLite inserts bind to ProjectID.
    CNativeProject() {
        if (!connection.Initialize(dir.c_str(), false)) {
            Fail("no native connection");
        }
        manager.SetDBConnection(&connection, kConnectionTypeNative);
        defects.Initialize(&manager);
        events.Initialize(&manager);
        defects.SetProjectID(1);
        events.SetProjectID(1);
    }
    ~CNativeProject() {
        // The tables close before their connection ends, and the folder goes last, when nothing
        // works in it any more. After a benchmark that has already called Close, this closes the
        // tables a second time.
        Close();
        connection.Uninitialize();
        std::filesystem::remove_all(dir);
    }
    void Close() {
        defects.CloseTable();
        events.CloseTable();
    }
    void Create() {
        if (!defects.CreateTable() || !events.CreateTable()) {
            Fail(defects.GetLastErrorText().GetText());
        }
    }
    void Open() {
        if (!defects.OpenTable(false) || !events.OpenTable(false)) {
            Fail(defects.GetLastErrorText().GetText());
        }
    }
};

// The issue goes in as a new record and keeps its id afterwards.
void WriteNativeIssue(CNativeProject& db, CDefect& issue) {
    // The records belong to the shared project and are used again by later saves, so the ids
    // changed for writing are put back afterwards.
    const int32_t keep = issue.GetRecordID();
    issue.SetRecordID(-1);
    // Filled by the write with the id the table gave the new record; the events below need it as
    // their parent, so the issue has to be written first.
    int32_t issueId = -1;
    if (!db.defects.WriteRecordToDatabase(&issue, issueId, 0)) {
        Fail(db.defects.GetLastErrorText().GetText());
    }
    // Events are counted from 1, so the last index is GetEventCount() itself.
    for (int32_t e = 1; e <= issue.GetEventCount(); ++e) {
        CDefectEvent* event = issue.GetEvent(e);
        const int32_t keepEvent = event->GetRecordID();
        event->SetRecordID(-1);
        int32_t eventId = -1;
        if (!db.events.WriteRecordToDatabase(event, eventId, issueId)) {
            Fail(db.events.GetLastErrorText().GetText());
        }
        event->SetRecordID(keepEvent);
    }
    issue.SetRecordID(keep);
}

// Issues first..first+count-1 in one transaction.
void SaveNativeIssues(CNativeProject& db, int32_t first, int32_t count) {
    // The range must lie within the project's issues, as the index is not checked. The bulk save
    // passes 1,000 issues at a time, the durable single save passes one.
    if (!db.manager.StartTransaction()) {
        Fail("no transaction");
    }
    for (int32_t i = first; i < first + count; ++i) {
        WriteNativeIssue(db, *Project().issues[i]);
    }
    if (!db.manager.CommitTransaction()) {
        Fail("the commit failed");
    }
}

// Both tables are flushed once after the last commit, within the measured time, whereas the
// durable benchmark flushes after each commit.
void SaveNative(CNativeProject& db) {
    for (int32_t first = 0; first < kIssues; first += kIssuesPerTransaction) {
        SaveNativeIssues(db, first, kIssuesPerTransaction);
    }
    if (!db.defects.Flush() || !db.events.Flush()) {
        Fail("the flush failed");
    }
}

void ReloadNative(CNativeProject& db, CLoaded& loaded) {
    // Walks the issues in table order. The event seeks below move only the events table, so the
    // position in defects stays on the current issue.
    db.defects.Top();
    while (!db.defects.Eof()) {
        // A deleted record is passed over, but the Skip at the loop's end still has to run for it,
        // or the walk would stay on that record.
        if (!db.defects.IsDeleted()) {
            auto issue = std::make_unique<CDefect>();
            if (!db.defects.ReadCurrentRecord(issue.get())) {
                Fail("an issue did not read");
            }
            bool found = false;
            // found carries the state of the inner walk: the seek sets it for the first event,
            // each further seek sets it again, and an issue without events leaves the loop
            // unentered.
            db.events.SeekByParentID(issue->GetRecordID(), found);
            while (found) {
                auto event = std::make_unique<CDefectEvent>();
                if (!db.events.ReadCurrentRecord(event.get())) {
                    Fail("an event did not read");
                }
                // Set from the parent at hand, just as the SQLite reload does, so both sides do
                // the same work on each event.
                event->SetDefectID(issue->GetRecordID());
                // The issue takes over the event, so event is empty after this line and must not
                // be used again.
                issue->AddEvent(std::move(event), false, nullptr);
                ++loaded.events;
                db.events.SeekToNextByParentID(issue->GetRecordID(), found);
            }
            loaded.issues.push_back(std::move(issue));
        }
        if (!db.defects.Skip(1)) {
            break;
        }
    }
}

// --- SQLite ---

using nb_sqlite_bench::Check;

// The column order is a contract: the insert names no columns and the reload reads SELECT * by
// position. Parameters count from 1 and result columns from 0, so DefectNum, the seventh column,
// is bound as 7 and read as 6. A column added here shifts every number after it in both places.
const char kCreateDefects[] =
    "CREATE TABLE defects(ProjectID INTEGER, idRecord INTEGER PRIMARY KEY, dateCreate TEXT, "
    "idCreateBy INTEGER, dateModify TEXT, idModifyBy INTEGER, DefectNum INTEGER, Summary TEXT, "
    "Status INTEGER, InitStatus INTEGER, idType INTEGER, idProduct INTEGER, Reference TEXT, "
    "idEnterBy INTEGER, idDisposit INTEGER, idPriority INTEGER, idCompon INTEGER, "
    "idSeverity INTEGER, dateEnter TEXT, AddLocat INTEGER, Workaround TEXT, idTicket INTEGER, "
    "Notify TEXT)";
// Eighteen columns under the same rule of position. ParentID, result column 2, is not read back,
// since the reload already knows the issue it selected by.
const char kCreateEvents[] =
    "CREATE TABLE defectevts(ProjectID INTEGER, idRecord INTEGER PRIMARY KEY, ParentID INTEGER, "
    "EvtDefID INTEGER, OrderNum INTEGER, EvtMUParnt INTEGER, idUser INTEGER, dateEvent TEXT, "
    "Notes TEXT, AsgndUsers TEXT, TimeSpent REAL, RsltState INTEGER, RelVersion TEXT, "
    "GenByType INTEGER, CreatorID INTEGER, DefAsgEff INTEGER, OvrWF INTEGER, OvrWFUsrID INTEGER)";

// dir is initialised before the constructor body runs, so Open can already build the database path
// from it.
struct CSqliteProject : nb_sqlite_bench::CSqliteConnection {
    std::string dir = TempDir("native_tables_sqlite");

    CSqliteProject() { Open(); }
    // The connection has to be closed before its folder is removed. Close can have run before, as
    // the benchmarks call it between save and reload.
    ~CSqliteProject() {
        Close();
        std::filesystem::remove_all(dir);
    }
    void Open() { OpenWal(dir + "/project.db"); }
    void Create() {
        Exec(kCreateDefects);
        // The indexes exist before the first row, so their upkeep is part of each timed insert
        // rather than one build at the end.
        Exec("CREATE INDEX tDefNum ON defects(DefectNum)");
        Exec("CREATE INDEX tStatus ON defects(Status)");
        Exec(kCreateEvents);
        // Serves the reload's WHERE ParentID = ?; without it each of the 100,000 issues would scan
        // the whole event table.
        Exec("CREATE INDEX tDefRecId ON defectevts(ParentID)");
    }
};

// The texts the native columns hold, so both sides convert the same.
std::string StorageText(const CHVBaseDateTime& when) {
    CNBString text;
    CHVDateTime(when).GetStorageText(text);
    return text.GetText();
}

std::string IdText(const CAdvDynamicArray* ids) {
    CNBString text;
    CTblGeneric::IDListToText(ids, text);
    return text.GetText();
}

// SQLITE_TRANSIENT makes SQLite take its own copy during the call. That is needed because callers
// pass temporaries from StorageText and IdText, which are gone before the statement is stepped.
void BindText(sqlite3_stmt* stmt, int column, const std::string& text) {
    sqlite3_bind_text(stmt, column, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// SQLITE_STATIC makes no copy, so the text must stay in place and unchanged until the statement
// has been stepped. Use this only for texts held by the record, not for one built for the call.
void BindText(sqlite3_stmt* stmt, int column, const CNBString& text) {
    sqlite3_bind_text(stmt, column, text.GetText(), text.GetLength(), SQLITE_STATIC);
}

// The two inserts, prepared once, and the last event id given.
struct CSqliteInserts {
    // Both statements belong to this object and to the connection they were prepared on, so it has
    // to be destroyed before that connection closes. The users declare it after the project or in
    // a narrower scope.
    sqlite3_stmt* insertIssue = nullptr;
    sqlite3_stmt* insertEvent = nullptr;
    // Runs on across issues: with five events each, the first issue gets 1 to 5 and the second 6
    // to 10. It starts at 0 with each new object, so the event table must be empty then, or the
    // primary keys would collide.
    int32_t eventId = 0;

    explicit CSqliteInserts(CSqliteProject& db)
        : insertIssue(db.Prepare("INSERT INTO defects VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          insertEvent(db.Prepare("INSERT INTO defectevts VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?)")) {}
    ~CSqliteInserts() {
        sqlite3_finalize(insertIssue);
        sqlite3_finalize(insertEvent);
    }
    // A copy would finalize the same two statements a second time.
    CSqliteInserts(const CSqliteInserts&) = delete;
    CSqliteInserts& operator=(const CSqliteInserts&) = delete;
};

// The issue and its events under the record id issueId.
void InsertSqliteIssue(CSqliteProject& db, CSqliteInserts& inserts, const CDefect& issue,
                       int32_t issueId) {
    sqlite3_stmt* insertEvent = inserts.insertEvent;
    // A reference, so that the count goes on with the next issue instead of starting over.
    int32_t& eventId = inserts.eventId;
    sqlite3_stmt* s = inserts.insertIssue;
    sqlite3_bind_int(s, 1, 1);
    sqlite3_bind_int(s, 2, issueId);
    BindText(s, 3, StorageText(issue.GetDateCreated()));
    sqlite3_bind_int(s, 4, issue.GetCreatedByID());
    BindText(s, 5, StorageText(issue.GetDateModified()));
    sqlite3_bind_int(s, 6, issue.GetModifiedByID());
    sqlite3_bind_int(s, 7, issue.GetDefectNum());
    BindText(s, 8, issue.GetSummary());
    sqlite3_bind_int(s, 9, issue.GetCurrentState());
    sqlite3_bind_int(s, 10, issue.GetInitialState());
    sqlite3_bind_int(s, 11, issue.GetTypeID());
    sqlite3_bind_int(s, 12, issue.GetProductID());
    BindText(s, 13, issue.GetReference());
    sqlite3_bind_int(s, 14, issue.GetEnteredByID());
    sqlite3_bind_int(s, 15, issue.GetDispositionID());
    sqlite3_bind_int(s, 16, issue.GetPriorityID());
    sqlite3_bind_int(s, 17, issue.GetComponentID());
    sqlite3_bind_int(s, 18, issue.GetSeverityID());
    BindText(s, 19, StorageText(issue.GetDateEntered()));
    sqlite3_bind_int(s, 20, issue.GetCreationMethod());
    BindText(s, 21, issue.GetWorkaround());
    sqlite3_bind_int(s, 22, issue.GetTicketID());
    BindText(s, 23, IdText(issue.GetNotifyList()));
    Check(sqlite3_step(s), db.db);
    // A stepped statement must be reset before it can be bound again. The reset keeps the old
    // bindings, which is harmless only because every parameter is bound anew for each row.
    sqlite3_reset(s);
    for (int32_t e = 1; e <= issue.GetEventCount(); ++e) {
        const CDefectEvent& event = *issue.GetEvent(e);
        // From here on s stands for the event statement; its parameter numbers follow the event
        // table's columns.
        s = insertEvent;
        sqlite3_bind_int(s, 1, 1);
        // Raised before it is bound, so the first id is 1.
        sqlite3_bind_int(s, 2, ++eventId);
        sqlite3_bind_int(s, 3, issueId);
        sqlite3_bind_int(s, 4, event.GetEventDefinitionID());
        sqlite3_bind_int(s, 5, event.GetAddOrder());
        sqlite3_bind_int(s, 6, event.GetMultiUserParent());
        sqlite3_bind_int(s, 7, event.GetUserID());
        BindText(s, 8, StorageText(event.GetDate()));
        BindText(s, 9, event.GetNotes());
        BindText(s, 10, IdText(&event.GetAssignedUsers()));
        sqlite3_bind_double(s, 11, event.GetTimeSpent());
        sqlite3_bind_int(s, 12, event.GetResultingState());
        BindText(s, 13, event.GetReleaseVersion());
        sqlite3_bind_int(s, 14, event.GetGeneratedBy());
        sqlite3_bind_int(s, 15, event.GetCreatorID());
        sqlite3_bind_int(s, 16, event.GetAssignmentEffect());
        sqlite3_bind_int(s, 17, event.IsOverrideWorkflow() ? 1 : 0);
        sqlite3_bind_int(s, 18, event.GetOverrideUserID());
        Check(sqlite3_step(s), db.db);
        sqlite3_reset(s);
    }
}

void SaveSqlite(CSqliteProject& db) {
    // Prepared within the measured time, but once for all 100 transactions. The statements are
    // finalized when this function returns, before the benchmark closes the database.
    CSqliteInserts inserts(db);
    for (int32_t first = 0; first < kIssues; first += kIssuesPerTransaction) {
        // Without an explicit transaction each insert would commit on its own, six commits for one
        // issue with five events.
        db.Exec("BEGIN");
        for (int32_t i = first; i < first + kIssuesPerTransaction; ++i) {
            // Record ids count from 1 while the project's issues count from 0, so issue 0 is saved
            // under id 1.
            InsertSqliteIssue(db, inserts, *Project().issues[i], i + 1);
        }
        db.Exec("COMMIT");
    }
}

// Turns SQL NULL into an empty text, as the setters are given a plain C string. The pointer
// belongs to SQLite and is valid only until the statement is next stepped, reset or finalized.
const char* Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Reads back what StorageText wrote, so the reload pays for the conversion from text.
CHVDateTime DateOf(sqlite3_stmt* stmt, int column) {
    CHVDateTime when;
    when.SetFromStorageText(Text(stmt, column), true);
    return when;
}

// Reads back what IdText wrote, into a new list that the caller owns.
std::unique_ptr<CAdvDynamicArray> IdsOf(sqlite3_stmt* stmt, int column) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    CTblGeneric::TextToIDList(Text(stmt, column), ids.get());
    return ids;
}

void ReloadSqlite(CSqliteProject& db, CLoaded& loaded) {
    sqlite3_stmt* issues = db.Prepare("SELECT * FROM defects");
    sqlite3_stmt* events = db.Prepare("SELECT * FROM defectevts WHERE ParentID = ?");
    // An error ends this loop just as the last row does; the benchmark notices it through
    // CheckLoaded, which then finds too few records.
    while (sqlite3_step(issues) == SQLITE_ROW) {
        // Has to be set in every pass, because the event loop below leaves s pointing at the event
        // statement.
        sqlite3_stmt* s = issues;
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(sqlite3_column_int(s, 1));
        issue->SetDateCreated(DateOf(s, 2));
        issue->SetCreatedByID(sqlite3_column_int(s, 3));
        issue->SetDateModified(DateOf(s, 4));
        issue->SetModifiedByID(sqlite3_column_int(s, 5));
        issue->SetDefectNum(sqlite3_column_int(s, 6));
        issue->SetSummary(Text(s, 7));
        issue->SetCurrentState(sqlite3_column_int(s, 8));
        issue->SetInitialStateID(sqlite3_column_int(s, 9));
        issue->SetTypeID(sqlite3_column_int(s, 10));
        issue->SetProductID(sqlite3_column_int(s, 11));
        issue->SetReference(Text(s, 12));
        issue->SetEnteredByID(sqlite3_column_int(s, 13));
        issue->SetDispositionID(sqlite3_column_int(s, 14));
        issue->SetPriorityID(sqlite3_column_int(s, 15));
        issue->SetComponentID(sqlite3_column_int(s, 16));
        issue->SetSeverityID(sqlite3_column_int(s, 17));
        issue->SetDateEntered(DateOf(s, 18));
        issue->SetCreationMethod(static_cast<int16_t>(sqlite3_column_int(s, 19)));
        issue->SetWorkaround(Text(s, 20));
        issue->SetTicketID(sqlite3_column_int(s, 21));
        issue->SetNotifyList(IdsOf(s, 22));

        // The statement is prepared once and run once per issue; only the parent id changes
        // between runs.
        sqlite3_bind_int(events, 1, issue->GetRecordID());
        while (sqlite3_step(events) == SQLITE_ROW) {
            s = events;
            auto event = std::make_unique<CDefectEvent>();
            event->SetRecordID(sqlite3_column_int(s, 1));
            event->SetDefectID(issue->GetRecordID());
            event->SetEventDefinitionID(sqlite3_column_int(s, 3));
            event->SetAddOrder(static_cast<int16_t>(sqlite3_column_int(s, 4)));
            event->SetMultiUserParent(sqlite3_column_int(s, 5));
            event->SetUserID(sqlite3_column_int(s, 6));
            event->SetDate(DateOf(s, 7));
            event->SetNotes(Text(s, 8));
            // This list lives only until the end of the statement, unlike the notify list above,
            // which is handed over together with its ownership.
            event->SetAssignedUsers(*IdsOf(s, 9));
            event->SetTimeSpent(sqlite3_column_double(s, 10));
            event->SetResultingState(sqlite3_column_int(s, 11));
            event->SetReleaseVersion(Text(s, 12));
            event->SetGeneratedBy(static_cast<int16_t>(sqlite3_column_int(s, 13)));
            event->SetCreatorID(sqlite3_column_int(s, 14));
            event->SetAssignmentEffect(static_cast<int16_t>(sqlite3_column_int(s, 15)));
            event->SetOverrideWorkflow(sqlite3_column_int(s, 16) != 0);
            event->SetOverrideUserID(sqlite3_column_int(s, 17));
            issue->AddEvent(std::move(event), false, nullptr);
            ++loaded.events;
        }
        // Makes the statement ready for the next issue's id; binding to it without a reset would
        // be refused.
        sqlite3_reset(events);
        loaded.issues.push_back(std::move(issue));
    }
    sqlite3_finalize(issues);
    sqlite3_finalize(events);
}

// Each side's saved project, which its reload reads and then drops.
template <class P>
std::unique_ptr<P>& Saved() {
    // Each project type gets its own static, so the SQLite and native projects do not replace each
    // other. This is the only link between a save benchmark and its reload.
    static std::unique_ptr<P> saved;
    return saved;
}

template <class P, void (*Save)(P&)>
void BM_Save(benchmark::State& state) {
    Project();
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the project of an earlier iteration together with its folder, while the timer is
        // stopped.
        Saved<P>().reset();
        auto db = std::make_unique<P>();
        db->Create();
        state.ResumeTiming();
        Save(*db);
        state.PauseTiming();
        // Closing is not measured for either side. It also makes the reload open the files afresh
        // instead of using the connection or tables that wrote them.
        db->Close();
        Saved<P>() = std::move(db);
        // The timer has to be running when the loop takes its next step, since the loop itself
        // stops it at the end.
        state.ResumeTiming();
    }
    SetRates(state, kIssues * state.iterations());
}

template <class P, void (*Reload)(P&, CLoaded&)>
void BM_Reload(benchmark::State& state) {
    // Happens when a benchmark filter selects the reload without its save. Returning before the
    // loop is how a skipped benchmark has to end.
    if (!Saved<P>()) {
        state.SkipWithError("nothing saved");
        return;
    }
    for (auto _ : state) {
        CLoaded loaded;
        // Opening is part of the measured reload, closing is not.
        Saved<P>()->Open();
        Reload(*Saved<P>(), loaded);
        state.PauseTiming();
        Saved<P>()->Close();
        CheckLoaded(loaded);
        // Frees the records while the timer is stopped; otherwise the destructor of loaded would
        // do it in measured time at the end of the iteration.
        loaded.issues.clear();
        state.ResumeTiming();
    }
    SetRates(state, kIssues * state.iterations());
    // Removes the saved folder after the loop, outside the measurement. A further run of this
    // reload would need a new save first.
    Saved<P>().reset();
}

// One run each: the save leaves the files the reload reads.
BENCHMARK(BM_Save<CSqliteProject, SaveSqlite>)
    ->Name("SqliteSave")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Benchmarks run in the order they are registered, so each reload has to stay behind the save of
// the same project type.
BENCHMARK(BM_Reload<CSqliteProject, ReloadSqlite>)
    ->Name("SqliteReload")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Save<CNativeProject, SaveNative>)
    ->Name("NativeSave")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Reload<CNativeProject, ReloadNative>)
    ->Name("NativeReload")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- durable single saves ---

// The syncs and bytes written per commit, counted from where it was made.
struct SIoBefore {
    // The counters cover the whole process, so an object made just before the loop takes the state
    // to subtract. Made before Create, it would count the making of the tables too.
    int64_t syncs = NBSyncCount();
    int64_t bytes = NBWrittenBytes();

    void Report(benchmark::State& state, int32_t commits) const {
        // Avoids a division by zero when no commit ran. With 200 syncs counted over 100 commits,
        // the report shows 2.
        const double n = commits > 0 ? commits : 1;
        state.counters["syncs/commit"] = static_cast<double>(NBSyncCount() - syncs) / n;
        state.counters["bytes/commit"] = static_cast<double>(NBWrittenBytes() - bytes) / n;
    }
};

void BM_DurableSingleSave_Sqlite(benchmark::State& state) {
    Project();
    CSqliteProject db;
    // Raises the connection from the NORMAL of the bulk save, so that in WAL mode the log is
    // synced at each commit. The setting belongs to the connection and has to be made outside a
    // transaction.
    db.Exec("PRAGMA synchronous=FULL");
    db.Create();
    CSqliteInserts inserts(db);
    const SIoBefore before;
    int32_t n = 0;
    for (auto _ : state) {
        db.Exec("BEGIN");
        // The data repeats after the last issue but the record id goes on: at n = 100,000 issue 0
        // is saved again under id 100,001. The index on DefectNum is not unique, so the repeated
        // issue number is accepted.
        InsertSqliteIssue(db, inserts, *Project().issues[n % kIssues], n + 1);
        db.Exec("COMMIT");
        ++n;
    }
    state.counters["saves/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    before.Report(state, n);
}
// The minimum time becomes part of the benchmark's full name, by which main looks up the result; a
// change here needs the same change there.
BENCHMARK(BM_DurableSingleSave_Sqlite)->UseRealTime()->MinTime(2.0);

void BM_DurableSingleSave_Native(benchmark::State& state) {
    Project();
    CNativeProject db;
    db.Create();
    const SIoBefore before;
    int32_t n = 0;
    for (auto _ : state) {
        // Starts over at issue 0 after the last one. Each write goes in as a new record with a new
        // id, so repeated data still makes the table grow.
        SaveNativeIssues(db, n % kIssues, 1);
        // Follows the commit and stays within the measured time, because a save counts as done
        // here only when both tables are flushed.
        if (!db.defects.FlushIfModified() || !db.events.FlushIfModified()) {
            Fail("the flush failed");
        }
        ++n;
    }
    state.counters["saves/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    before.Report(state, n);
}
BENCHMARK(BM_DurableSingleSave_Native)->UseRealTime()->MinTime(2.0);

}  // namespace

// Runs the benchmarks first and then sets the native rates against SQLite's. The exit code tells
// only whether the run itself succeeded; the ratios do not change it.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    // The names must match the registered ones with all their suffixes, such as /min_time:2.000
    // and /real_time. The native rate is given first: 3,000 saves/s against 2,000 is a ratio of
    // 1.5 and meets the goal of at least 1.
    runs.Ratio("native_tables_bench", "durable_single_save_of_sqlite",
               runs.Counter("BM_DurableSingleSave_Native/min_time:2.000/real_time", "saves/s"),
               runs.Counter("BM_DurableSingleSave_Sqlite/min_time:2.000/real_time", "saves/s"),
               ">=", 1);
    // Compares the bulk saves by issues/s; the events/s would give the same ratio, being five
    // times the issues on both sides. The reloads are measured but have no goal here.
    runs.Ratio("native_tables_bench", "save_100k_issues_of_sqlite",
               runs.Counter("NativeSave/iterations:1/real_time", "issues/s"),
               runs.Counter("SqliteSave/iterations:1/real_time", "issues/s"), ">=", 1);
    return 0;
}
