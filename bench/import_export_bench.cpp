// The interchange export (122) of the 100,000-issue project of
// bench/project_load_fixture.h and the text import (102) of 10,000 lines,
// through a logged-on session's dispatcher in process, in one run with
// their baselines:
// - BM_ExportAllIssues: the whole project's issues written into the export
//   file and handed to the response; baseline BM_Baseline_XmlTextWriter:
//   libxml2's xmlTextWriter writing the same issue elements (number,
//   summary, users as name children, dates, pop-up texts, custom values,
//   reported-by records, events) from the same cached records to a file.
//   Target: at or near 1x, at most 1.5x.
// - BM_ImportLines: 10,000 import requests, one line each, into a fresh
//   project; baseline BM_Baseline_SqliteInsertEach: SQLite (WAL,
//   synchronous=FULL) inserting the same 10,000 rows, one durable
//   transaction each. Target: at or near its rate.

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/issue_project_bench_support.h"
#include "bench/project_load_fixture.h"
#include "bench/sqlite_bench_support.h"
#include "common/wire/download_response.h"
#include "messages/mail/mail_messages.h"
#include "messages/numbering/numbering_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"

namespace {

// Shared by the import, its baseline and both rate counters, so the two rates stay comparable.
constexpr int32_t kImportLines = 10000;

// Ends the process through abort, so no destructors run. Being noreturn, it lets callers use a
// checked pointer straight after the test.
[[noreturn]] void Stop(const char* what) {
    std::fprintf(stderr, "import_export_bench: %s\n", what);
    std::abort();
}

// Creates a new, uniquely named directory and returns its path; removing it is up to the caller.
std::string TempRoot(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "_XXXXXX";
    // mkdtemp needs the six X at the end and overwrites them in place, so pattern holds the real
    // directory name afterwards, such as import_bench_a1B2c3 for import_bench_XXXXXX.
    if (mkdtemp(pattern.data()) == nullptr) {
        Stop("mkdtemp");
    }
    return pattern;
}

// Puts a session into the logged-on state by direct calls, without a logon request. The database
// and the user are set before SetUpSecurity, which works on the session they were given to. The
// session id is 65536 + 119 = 65655.
void LogOn(CNBUserSession& session, CNimbraServerDB& db, int32_t userId) {
    session.SetSessionID((1 << 16) | 0x77);
    session.SetServerDB(&db);
    session.SetLoggedOnUser(1, userId, "admin", "admin");
    session.SetUpSecurity();
    session.UnlockDbCache();
}

// ---- the export over the large project

class CExportProject {
public:
    // Opens the shared fixture project in its own directory, not a copy, which is why main has to
    // uninitialize the cache at the end.
    CExportProject() {
        int32_t lockStatus = 0;
        if (!m_db.m_cache.Initialize(
                1, nb_project_load::NativeDir(nb_project_load::Fixture()).c_str(), false,
                &lockStatus, kConnectionTypeNative, -1, nb_project_load::kProjectUUID)) {
            Stop("the project did not load");
        }
        // This pointer is process-wide. BM_ImportLines replaces it and finally sets it to null, so
        // the export benchmark has to run before the import, as the registration order below
        // arranges.
        SetProcessServerDB(&m_db);
        // The user id can be looked up only now, after the cache has loaded its users.
        const int32_t admin = NBFindBenchUserId(m_db.m_cache, "admin");
        LogOn(m_session, m_db, admin);
        // The directory is made before TMPDIR changes, so it lies in the usual temp folder. From
        // then on temp_directory_path follows TMPDIR, so the later import roots are created inside
        // this one.
        m_strRoot = TempRoot("export_bench");
        ::setenv("TMPDIR", m_strRoot.c_str(), 1);
    }

    // Declared before the session, which keeps a pointer to it; reverse destruction would then end
    // the session first.
    NBBenchServerDB m_db;
    CNBUserSession m_session;
    std::string m_strRoot;
};

// Stays null until an export benchmark asks for the project. It is not deleted; main uses it to
// tell whether there is a cache to close.
CExportProject* g_pExportProject = nullptr;

// Loads the project on the first call, so a run filtered to the imports skips that cost. Both
// export benchmarks call it before their loop, which keeps the load out of the timing.
CExportProject& ExportProject() {
    if (g_pExportProject == nullptr) {
        g_pExportProject = new CExportProject();
    }
    return *g_pExportProject;
}

void BM_ExportAllIssues(benchmark::State& state) {
    CExportProject& project = ExportProject();
    int64_t bytes = 0;
    for (auto _ : state) {
        // Building the request belongs to the measured time, as does freeing the response at the
        // end of each iteration.
        CNBRequestExportRecords request;
        auto kinds = std::make_unique<CAdvDynamicArray>(4);
        kinds->AppendItem(static_cast<uint32_t>(kItemKindDefect));
        request.SetTables(std::move(kinds));
        std::unique_ptr<CNBRequestResponse> response = project.m_session.HandleRequest(request);
        // The cast gives null for any other kind of response, so a failure answer stops the run
        // instead of being timed as a fast export.
        auto* file = dynamic_cast<CNBDownloadFileResponse*>(response.get());
        if (response->GetStatus() != 0 || file == nullptr) {
            Stop("the export failed");
        }
        // Read while the response is alive, since the file name comes from it. The size of the
        // last iteration is the one reported.
        bytes = static_cast<int64_t>(std::filesystem::file_size(file->GetFileToDelete().GetText()));
    }
    // Decimal megabytes: 250,000,000 bytes show as 250.
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Writes a user as an element with two name children. An id without a user still gets both
// children, with empty text, so the element structure is the same for every record.
void WriteName(xmlTextWriterPtr writer, const char* element, CUserList& users, int32_t id) {
    const auto* user = static_cast<const CUser*>(users.FindItemByRecordID(id));
    xmlTextWriterStartElement(writer, BAD_CAST element);
    xmlTextWriterWriteElement(writer, BAD_CAST "last-name",
                              BAD_CAST(user != nullptr ? user->GetLastName().GetText() : ""));
    xmlTextWriterWriteElement(writer, BAD_CAST "first-name",
                              BAD_CAST(user != nullptr ? user->GetFirstName().GetText() : ""));
    xmlTextWriterEndElement(writer);
}

void BM_Baseline_XmlTextWriter(benchmark::State& state) {
    CExportProject& project = ExportProject();
    CNimbraDbCache& cache = project.m_db.m_cache;
    CNBLookup& lookup = cache.GetLookup();
    const std::string path = project.m_strRoot + "/baseline.xml";
    // One buffer for dates and field texts alike; each text is written out before the next call
    // overwrites it.
    CNBString text;
    for (auto _ : state) {
        // Opening by file name starts the file afresh in each iteration, so the size read at the
        // end is that of one document. The 0 turns compression off.
        xmlTextWriterPtr writer = xmlNewTextWriterFilename(path.c_str(), 0);
        xmlTextWriterSetIndent(writer, 1);
        xmlTextWriterStartDocument(writer, "1.0", "iso-8859-1", "no");
        xmlTextWriterStartElement(writer, BAD_CAST "NimbraData");
        CDefectList& issues = cache.GetDefectList();
        // These lists count from 1, so the loop runs up to and including GetCount(). The loops
        // over custom values, reported-by records and events follow the same rule.
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const CDefect& issue = *issues.GetDefectAt(i);
            xmlTextWriterStartElement(writer, BAD_CAST "defect");
            xmlTextWriterWriteFormatElement(writer, BAD_CAST "defect-number", "%d",
                                            issue.GetDefectNum());
            xmlTextWriterWriteElement(writer, BAD_CAST "summary",
                                      BAD_CAST issue.GetSummary().GetText());
            WriteName(writer, "entered-by", cache.GetUserList(), issue.GetEnteredByID());
            CHVDateTime(issue.GetDateEntered()).FormatDate(text);
            xmlTextWriterWriteElement(writer, BAD_CAST "date-entered", BAD_CAST text.GetText());
            // The issue holds ids for these four fields. Each is turned into its display text
            // through the lookup, with the code telling which list the id belongs to, so the
            // baseline pays for that step too.
            for (const auto& [element, code, id] :
                 {std::tuple{"type", NBKindCode("type"), issue.GetTypeID()},
                  std::tuple{"product", NBKindCode("prod"), issue.GetProductID()},
                  std::tuple{"priority", NBKindCode("prio"), issue.GetPriorityID()},
                  std::tuple{"severity", NBKindCode("sevr"), issue.GetSeverityID()}}) {
                // A new value for each field, so nothing is carried over from the one before.
                CNBFieldValue value;
                value.m_nValue = id;
                lookup.GetItemText(text, value, code, false);
                xmlTextWriterWriteElement(writer, BAD_CAST element, BAD_CAST text.GetText());
            }
            const CCustomValueList& values = issue.GetCustomValues();
            for (ArrayIndexT v = 1; v <= values.GetCount(); ++v) {
                xmlTextWriterStartElement(writer, BAD_CAST "custom-field-value");
                // The field is written as its numeric id, without a lookup of its label.
                xmlTextWriterWriteFormatAttribute(writer, BAD_CAST "field-name", "%d",
                                                  values.GetValueAt(v)->GetFieldId());
                xmlTextWriterWriteAttribute(writer, BAD_CAST "field-value",
                                            BAD_CAST values.GetValueAt(v)->GetValue().GetText());
                xmlTextWriterEndElement(writer);
            }
            for (int32_t r = 1; r <= issue.GetReportedByCount(); ++r) {
                const CReportedByRecord& record = *issue.GetReportedByRecord(r);
                xmlTextWriterStartElement(writer, BAD_CAST "reported-by-record");
                WriteName(writer, "found-by", cache.GetUserList(), record.GetFoundByID());
                xmlTextWriterWriteElement(writer, BAD_CAST "version-found",
                                          BAD_CAST record.GetVersionFound().GetText());
                xmlTextWriterWriteElement(writer, BAD_CAST "description",
                                          BAD_CAST record.GetDescription().GetText());
                xmlTextWriterEndElement(writer);
            }
            for (int32_t e = 1; e <= issue.GetEventCount(); ++e) {
                const CDefectEvent& event = *issue.GetEvent(e);
                xmlTextWriterStartElement(writer, BAD_CAST "defect-event");
                xmlTextWriterWriteFormatElement(writer, BAD_CAST "event-name", "%d",
                                                event.GetEventDefinitionID());
                CHVDateTime(event.GetDate()).FormatDate(text);
                xmlTextWriterWriteElement(writer, BAD_CAST "event-date", BAD_CAST text.GetText());
                WriteName(writer, "event-author", cache.GetUserList(), event.GetUserID());
                xmlTextWriterWriteElement(writer, BAD_CAST "notes",
                                          BAD_CAST event.GetNotes().GetText());
                xmlTextWriterEndElement(writer);
            }
            xmlTextWriterEndElement(writer);
        }
        // Closes elements that are still open, here the NimbraData root, which has no end call of
        // its own.
        xmlTextWriterEndDocument(writer);
        // Freeing the writer also closes its file, so file_size after the loop sees the complete
        // output.
        xmlFreeTextWriter(writer);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

// ---- the import into a fresh project

std::string ImportLine(int32_t n) {
    return "Imported line " + std::to_string(n) + "\tREF-" + std::to_string(n) + "\tProduct " +
           std::to_string(n % 5) + "\tFirst line\r\nsecond line\tFinder" + std::to_string(n % 10) +
           ", Fay";
}

// Each iteration builds and removes a whole project of its own, because imported lines stay in the
// project and would make a later iteration start from a larger one. Set-up and teardown run with
// the timer paused.
void BM_ImportLines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = TempRoot("import_bench");
        auto db = std::make_unique<NBBenchServerDB>();
        // A reference to the administrator that the loader returns; it is used for the logon here
        // and not after the cache is closed.
        CUser& admin =
            NBLoadBenchProject(db->m_cache, root + "/Project/", "Administrator", "{IMPORT-BENCH}");
        SetProcessServerDB(db.get());
        auto session = std::make_unique<CNBUserSession>();
        LogOn(*session, *db, admin.GetRecordID());
        state.ResumeTiming();
        for (int32_t n = 1; n <= kImportLines; ++n) {
            CNBRequestImportDefect request;
            // The codes stand in the order of ImportLine's columns, beginning with the summary
            // under code 2. Reordering one without the other would put texts into the wrong
            // fields.
            for (const int32_t code : {2, 25, 3, 54, 9}) {
                request.m_fieldIds.AppendItem(static_cast<uint32_t>(code));
            }
            request.m_strLine = ImportLine(n).c_str();
            // The response is a temporary, freed at the end of the condition. A refused line ends
            // the run, so the rate counts accepted lines only.
            if (session->HandleRequest(request)->GetStatus() != 0) {
                Stop("a line was refused");
            }
        }
        state.PauseTiming();
        // The session goes first because it points at the database. The process-wide pointer is
        // cleared next, so it does not outlive the object, then the cache is closed, and the files
        // are removed last.
        session.reset();
        SetProcessServerDB(nullptr);
        db->m_cache.Uninitialize();
        db.reset();
        std::filesystem::remove_all(root);
        // The timer has to be running again here, because the benchmark loop stops it itself when
        // it ends.
        state.ResumeTiming();
    }
    // The value is per iteration: the library multiplies it by the iteration count and divides by
    // the time, so 10,000 lines in 20 seconds show as 500.
    state.counters["lines/s"] =
        benchmark::Counter(kImportLines, benchmark::Counter::kIsIterationInvariantRate);
}

// Mirrors the import's shape: a fresh database per iteration, with creating and removing it left
// out of the timing.
void BM_Baseline_SqliteInsertEach(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = TempRoot("import_sqlite");
        nb_sqlite_bench::CSqliteConnection connection;
        connection.OpenDurableWal(root + "/issues.db");
        connection.Exec(
            "CREATE TABLE issue(id INTEGER PRIMARY KEY, summary TEXT, reference TEXT, product "
            "INTEGER, finder INTEGER)");
        connection.Exec("CREATE TABLE report(id INTEGER PRIMARY KEY, issue INTEGER, text TEXT)");
        // Prepared once before the timer starts, so the loop measures running the statements and
        // not parsing them. The NULL id makes SQLite assign the next row id.
        sqlite3_stmt* issue = connection.Prepare("INSERT INTO issue VALUES(NULL, ?, ?, ?, ?)");
        sqlite3_stmt* report = connection.Prepare("INSERT INTO report VALUES(NULL, ?, ?)");
        state.ResumeTiming();
        for (int32_t n = 1; n <= kImportLines; ++n) {
            const std::string summary = "Imported line " + std::to_string(n);
            const std::string reference = "REF-" + std::to_string(n);
            // The explicit transaction joins both inserts into one commit. Without it each insert
            // would commit by itself, giving two durable writes per line.
            connection.Exec("BEGIN");
            // SQLITE_TRANSIENT makes SQLite copy the text, as the binding outlasts these strings,
            // which end with the loop body.
            sqlite3_bind_text(issue, 1, summary.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(issue, 2, reference.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(issue, 3, n % 5);
            sqlite3_bind_int(issue, 4, n % 10);
            nb_sqlite_bench::Check(sqlite3_step(issue), connection.db);
            // A statement that has been stepped must be reset before it can take new bindings in
            // the next round.
            sqlite3_reset(issue);
            // Has to be read between the two inserts, since the report's own insert changes the
            // last row id. For the first line it is 1, which links report 1 to issue 1.
            sqlite3_bind_int64(report, 1, sqlite3_last_insert_rowid(connection.db));
            // SQLITE_STATIC avoids a copy, which suits a literal that lives as long as the
            // program.
            sqlite3_bind_text(report, 2, "First line\r\nsecond line", -1, SQLITE_STATIC);
            nb_sqlite_bench::Check(sqlite3_step(report), connection.db);
            sqlite3_reset(report);
            connection.Exec("COMMIT");
        }
        state.PauseTiming();
        // Statements are finalized before the connection closes, because SQLite does not fully
        // close a connection that still has some open.
        sqlite3_finalize(issue);
        sqlite3_finalize(report);
        connection.Close();
        std::filesystem::remove_all(root);
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(kImportLines, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Registration order is the run order, so both export benchmarks finish before the import takes
// over the process-wide database. The fixed iteration counts keep the library from repeating these
// long runs to reach its minimum time.
BENCHMARK(BM_ExportAllIssues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_XmlTextWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Baseline_SqliteInsertEach)->Unit(benchmark::kMillisecond)->Iterations(1);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Closed properly, so the next program finds the shared project as it was.
    if (g_pExportProject != nullptr) {
        g_pExportProject->m_db.m_cache.Uninitialize();
        // Comes after the cache is closed. It also takes along the baseline XML file and anything
        // else left below the redirected TMPDIR.
        std::filesystem::remove_all(g_pExportProject->m_strRoot);
    }
    benchmark::Shutdown();
    return 0;
}
