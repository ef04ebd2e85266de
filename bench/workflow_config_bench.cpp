// The issue workflow saved whole from the desktop client (205) over loopback:
// 40 states and 60 events, every event allowed in every state, in a project
// with 500 custom fields of issues, answered by a real user session alone
// in the project (a forked copy of this process), beside SQLite writing the
// same state, event, transition and event-field rows in one durable
// transaction (WAL, synchronous=FULL). Each round opens the copy exclusively
// (203) outside the timing and changes every state's and event's
// description. The web gateway's road (221, then 222 with its commit) runs
// beside them on a project of its own. The syncs and bytes written per save
// are the whole process tree's (the servers are forked copies sharing the
// count file), taken around the save's exchange alone.

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/io_count.h"
#include "bench/issue_project_bench_support.h"
#include "bench/server_bench_support.h"
#include "bench/session_bench_server.h"
#include "bench/sqlite_bench_support.h"
#include "messages/web/web_workflow_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow_edit.h"
#include "serverbase/tables/tbl_mgr.h"

namespace {

constexpr int32_t kStateCount = 40;
constexpr int32_t kEventCount = 60;
constexpr int32_t kFieldCount = 500;
constexpr int32_t kSession = (1 << 16) | 11;
constexpr char kDesktopProjectGuid[] = "{6B1D2E4F-3A5C-4E7D-8F90-1A2B3C4D5E6F}";
constexpr char kWebProjectGuid[] = "{7C2E3F50-4B6D-4F8E-9A01-2B3C4D5E6F70}";

// The copy grown to the benchmark's size: states and events added, and every
// state's transition allowing every event.
void GrowWorkflow(CDefectWorkflowEditObj& workflow) {
    CNBString why;
    for (int32_t n = workflow.GetStateEditList()->CountLiveItems(); n < kStateCount; ++n) {
        std::unique_ptr<CStateDefinitionEditObj> state(new CDefectStateDefinitionEditObj());
        state->SetName(("State " + std::to_string(n)).c_str());
        state->SetStateAttribute(kStateAttributeOpen);
        state->SetOrder(n + 1);
        if (!workflow.AddState(state, true, &why, false)) {
            NBBenchSessionFail(why.GetText());
        }
    }
    const int32_t resulting = workflow.GetDefaultStateID();
    for (int32_t n = workflow.GetEventEditList()->CountLiveItems(); n < kEventCount; ++n) {
        std::unique_ptr<CEventDefinitionEditObj> event(new CDefectEventDefinitionEditObj());
        event->SetName(("Event " + std::to_string(n)).c_str());
        event->GetResultingStates().AppendItem(static_cast<ListValue>(resulting));
        if (!workflow.AddEvent(event, true, &why, false)) {
            NBBenchSessionFail(why.GetText());
        }
    }
    CTransitionList& transitions = *workflow.GetTransitionList();
    CEventDefinitionList& events = *workflow.GetEventList();
    for (ArrayIndexT t = 1; t <= transitions.GetCount(); ++t) {
        CTransition* transition = transitions.GetTransitionAt(static_cast<int32_t>(t));
        CStateAllowedEventList& allowed = transition->GetAllowedEvents();
        allowed.RemoveItems(static_cast<uint32_t>(allowed.GetCount()), 1);
        for (ArrayIndexT e = 1; e <= events.GetCount(); ++e) {
            if (!events.GetAt(static_cast<int32_t>(e))->IsDeleted()) {
                transition->AddAllowedEvent(events.GetAt(static_cast<int32_t>(e)));
            }
        }
    }
}

// Every state and event described anew for the round.
void Redescribe(CDefectWorkflowEditObj& workflow, int32_t round) {
    const std::string text = "round " + std::to_string(round);
    for (ArrayIndexT i = 1; i <= workflow.GetStateList()->GetCount(); ++i) {
        workflow.GetStateList()->GetAt(static_cast<int32_t>(i))->SetDescription(text.c_str());
    }
    for (ArrayIndexT i = 1; i <= workflow.GetEventList()->GetCount(); ++i) {
        workflow.GetEventList()->GetAt(static_cast<int32_t>(i))->SetDescription(text.c_str());
    }
}

// The rows one save of the workflow writes.
struct SWorkflowRows {
    int32_t states = 0;
    int32_t events = 0;
    int32_t transitions = 0;
    int32_t allowedPerTransition = 0;
    int32_t eventFields = 0;
};

// A loaded native project with the 500 fields and the grown workflow
// stored; given up by this process before a server forks to open it.
class CWorkflowBenchProject {
public:
    explicit CWorkflowBenchProject(const char* guid)
        : m_strRoot(NBMakeBenchRoot("workflow_bench")), m_strGuid(guid) {
        CNimbraDbCache& cache = m_db.m_cache;
        m_nAdminId = NBLoadBenchProject(cache, GetDir(), "padmin", guid).GetRecordID();
        NBStoreBenchCustomFields(cache, kFieldCount, m_nAdminId, kSession);
        CDefectWorkflowEditObj workflow;
        {
            CHVDbCacheLock lock(&cache);
            if (!lock.ReadLock() || !cache.BuildWorkflowEditObj(workflow, false)) {
                NBBenchSessionFail("no workflow copy");
            }
        }
        GrowWorkflow(workflow);
        if (!cache.GetRecordLockForUserSession(1, kLockTypeWorkflow, m_nAdminId, kSession,
                                               nullptr) ||
            cache.SaveWorkflowDefinition(&workflow, kSession) != 0) {
            NBBenchSessionFail("the workflow was not stored");
        }
        m_rows.states = static_cast<int32_t>(workflow.GetStateList()->GetCount());
        m_rows.events = static_cast<int32_t>(workflow.GetEventList()->GetCount());
        m_rows.transitions = static_cast<int32_t>(workflow.GetTransitionList()->GetCount());
        m_rows.allowedPerTransition = workflow.GetEventEditList()->CountLiveItems();
        for (ArrayIndexT i = 1; i <= workflow.GetEventList()->GetCount(); ++i) {
            auto* event =
                static_cast<CEventDefinitionEditObj*>(workflow.GetEventList()->GetAt(int32_t(i)));
            m_rows.eventFields += static_cast<int32_t>(event->GetFieldDefinitions().GetCount());
        }
        cache.Uninitialize();
    }
    ~CWorkflowBenchProject() { std::filesystem::remove_all(m_strRoot); }
    std::string GetDir() const { return m_strRoot + "/P/"; }
    const std::string& GetGuid() const { return m_strGuid; }
    int32_t GetAdminId() const { return m_nAdminId; }
    const SWorkflowRows& Rows() const { return m_rows; }

private:
    std::string m_strRoot;
    std::string m_strGuid;
    NBBenchServerDB m_db;
    int32_t m_nAdminId = 0;
    SWorkflowRows m_rows;
};

// The rows the servers' table managers wrote, as each last answered: a page
// shared with the forked copies.
std::atomic<int64_t>& ServerRowWrites() {
    static auto* const shared = [] {
        void* page = ::mmap(nullptr, sizeof(std::atomic<int64_t>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) {
            NBBenchSessionFail("no shared page");
        }
        return new (page) std::atomic<int64_t>(0);
    }();
    return *shared;
}

// A project of its own and the forked server that answers for it.
struct SWorkflowBenchSite {
    SWorkflowBenchSite(const char* guid, bool web)
        : project(guid),
          server(project.GetDir(), project.GetAdminId(), project.GetGuid(), kSession, web,
                 [] { ServerRowWrites().store(NBTableRowWrites()); }) {}
    CWorkflowBenchProject project;
    CNBBenchSessionServer server;
};

SWorkflowBenchSite& DesktopSite() {
    static SWorkflowBenchSite site(kDesktopProjectGuid, false);
    return site;
}

SWorkflowBenchSite& WebSite() {
    static SWorkflowBenchSite site(kWebProjectGuid, true);
    return site;
}

// The syncs, bytes and table rows written across the saves of one benchmark.
struct SSaveIo {
    int64_t syncs = 0;
    int64_t bytes = 0;
    int64_t rows = 0;
    int64_t saves = 0;

    template <class Exchange>
    auto Count(Exchange&& exchange) {
        const int64_t syncsBefore = NBSyncCount();
        const int64_t bytesBefore = NBWrittenBytes();
        const int64_t rowsBefore = ServerRowWrites().load();
        auto answer = exchange();
        syncs += NBSyncCount() - syncsBefore;
        bytes += NBWrittenBytes() - bytesBefore;
        rows += ServerRowWrites().load() - rowsBefore;
        ++saves;
        return answer;
    }
    void Report(benchmark::State& state) const {
        const double n = saves > 0 ? static_cast<double>(saves) : 1;
        state.counters["syncs/save"] = static_cast<double>(syncs) / n;
        state.counters["bytes/save"] = static_cast<double>(bytes) / n;
        state.counters["rows_written/save"] = static_cast<double>(rows) / n;
    }
};

// A connected socket; false with the benchmark skipped.
bool Connect(benchmark::State& state, CNBSocket& socket, int32_t port, int32_t& sequence) {
    CNBRequestConnect connect;
    if (!socket.Open("127.0.0.1", port) || !NBBenchExchange(socket, connect, sequence)) {
        state.SkipWithError("no connection");
        return false;
    }
    return true;
}

// The answer's status and text as the skip reason.
void SkipWithAnswer(benchmark::State& state, const char* step, const CNBRequest* answer) {
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer);
    const std::string why = response != nullptr ? std::string(step) + " answered " +
                                                      std::to_string(response->GetStatus()) + ": " +
                                                      response->GetMessageText().GetText()
                                                : std::string(step) + " had no answer";
    state.SkipWithError(why.c_str());
}

void BM_SaveWorkflow205OverLoopback(benchmark::State& state) {
    SWorkflowBenchSite& site = DesktopSite();
    CNBSocket socket(&NBServerBenchFactory());
    int32_t sequence = 0;
    if (!Connect(state, socket, site.server.GetPort(), sequence)) {
        return;
    }
    int32_t round = 0;
    SSaveIo io;
    for (auto _ : state) {
        state.PauseTiming();
        CNBRequestLoadEditWorkflow load;
        std::unique_ptr<CNBRequest> loaded = NBBenchExchange(socket, load, sequence);
        auto* copy = dynamic_cast<CNBRequestLoadEditWorkflowResp*>(loaded.get());
        if (copy == nullptr || !copy->m_bExclusive || !copy->m_workflow.IsOwned()) {
            SkipWithAnswer(state, "203", loaded.get());
            break;
        }
        CNBRequestSaveEditWorkflow save;
        save.m_workflow.Own(copy->m_workflow.Release());
        Redescribe(*save.m_workflow.GetOwned(), ++round);
        state.ResumeTiming();
        std::unique_ptr<CNBRequest> saved =
            io.Count([&] { return NBBenchExchange(socket, save, sequence); });
        auto* answer = dynamic_cast<CNBRequestResponse*>(saved.get());
        if (answer == nullptr || answer->GetStatus() != 0) {
            SkipWithAnswer(state, "205", saved.get());
            break;
        }
    }
    io.Report(state);
    const SWorkflowRows& rows = site.project.Rows();
    state.counters["rows"] = rows.states + rows.events + rows.transitions + rows.eventFields;
    state.counters["rows_changed"] = rows.states + rows.events;
}
BENCHMARK(BM_SaveWorkflow205OverLoopback)
    ->Iterations(50)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The web gateway's road to the same save: the editor opened (221) and
// ended with its commit (222), the pages in between left out.
void BM_SaveWorkflowThroughTheWebRoad(benchmark::State& state) {
    SWorkflowBenchSite& site = WebSite();
    CNBSocket socket(&NBServerBenchFactory());
    int32_t sequence = 0;
    if (!Connect(state, socket, site.server.GetPort(), sequence)) {
        return;
    }
    SSaveIo io;
    for (auto _ : state) {
        CNBReqBeginConfigWorkflow begin;
        std::unique_ptr<CNBRequest> opened = NBBenchExchange(socket, begin, sequence);
        auto* page = dynamic_cast<CNBRequestResponse*>(opened.get());
        if (page == nullptr || page->GetStatus() != 0) {
            SkipWithAnswer(state, "221", opened.get());
            break;
        }
        CNBReqEndConfigWorkflow end;
        end.m_bSave = true;
        end.m_bIgnoreWarnings = true;
        std::unique_ptr<CNBRequest> saved =
            io.Count([&] { return NBBenchExchange(socket, end, sequence); });
        auto* answer = dynamic_cast<CNBRequestResponse*>(saved.get());
        if (answer == nullptr || answer->GetStatus() != 0) {
            SkipWithAnswer(state, "222", saved.get());
            break;
        }
    }
    io.Report(state);
}
BENCHMARK(BM_SaveWorkflowThroughTheWebRoad)
    ->Iterations(50)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same rows, as the native tables' columns, in one durable transaction
// (every row written, as the whole save did before it compared):
// a transition row carries its allowed events as one list.
void BM_SqliteDurableWorkflowRows(benchmark::State& state) {
    const SWorkflowRows& rows = DesktopSite().project.Rows();
    const std::string root = NBMakeBenchRoot("workflow_bench");
    nb_sqlite_bench::CSqliteConnection sqlite;
    sqlite.OpenDurableWal(root + "/workflow.db");
    sqlite.Exec(
        "CREATE TABLE stat (rid INTEGER PRIMARY KEY, rtype INTEGER, name TEXT, descr TEXT, "
        "active INTEGER, ord INTEGER, attr INTEGER, onlyasg INTEGER, multirule INTEGER)");
    sqlite.Exec(
        "CREATE TABLE evnt (rid INTEGER PRIMARY KEY, rtype INTEGER, name TEXT, descr TEXT, "
        "active INTEGER, ord INTEGER, flags INTEGER, effect INTEGER, timetrk INTEGER, "
        "resulting TEXT, icon TEXT)");
    sqlite.Exec(
        "CREATE TABLE tran (rid INTEGER PRIMARY KEY, rtype INTEGER, state INTEGER, dflt INTEGER, "
        "events TEXT, priorities TEXT)");
    sqlite.Exec(
        "CREATE TABLE fdef (rid INTEGER PRIMARY KEY, etype INTEGER, erid INTEGER, fid INTEGER, "
        "ftype INTEGER, shortname TEXT, longname TEXT, fieldcode TEXT, pos INTEGER, "
        "active INTEGER)");
    sqlite3_stmt* stateRow = sqlite.Prepare(
        "INSERT OR REPLACE INTO stat VALUES (?1, 1684432500, ?2, ?3, 1, ?1, 1, 0, 1)");
    sqlite3_stmt* eventRow = sqlite.Prepare(
        "INSERT OR REPLACE INTO evnt VALUES (?1, 1684432500, ?2, ?3, 1, ?1, 0, 0, 0, '1', '')");
    sqlite3_stmt* transitionRow =
        sqlite.Prepare("INSERT OR REPLACE INTO tran VALUES (?1, 1684432500, ?1, 0, ?2, '')");
    sqlite3_stmt* fieldRow = sqlite.Prepare(
        "INSERT OR REPLACE INTO fdef VALUES (?1, 1684432500, ?2, ?1, 2, ?3, ?3, ?3, ?1, 1)");
    std::string allowed;
    for (int32_t e = 1; e <= rows.allowedPerTransition; ++e) {
        allowed += std::to_string(e) + " ";
    }
    const auto named = [](sqlite3_stmt* row, int32_t id, const std::string& name,
                          const std::string& text) {
        sqlite3_bind_int(row, 1, id);
        sqlite3_bind_text(row, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(row, 3, text.c_str(), -1, SQLITE_TRANSIENT);
    };
    const auto step = [&sqlite](sqlite3_stmt* row) {
        nb_sqlite_bench::Check(sqlite3_step(row), sqlite.db);
        sqlite3_reset(row);
    };
    int32_t round = 0;
    const int64_t syncsBefore = NBSyncCount();
    const int64_t bytesBefore = NBWrittenBytes();
    for (auto _ : state) {
        const std::string text = "round " + std::to_string(++round);
        sqlite.Exec("BEGIN");
        for (int32_t n = 1; n <= rows.states; ++n) {
            named(stateRow, n, "State " + std::to_string(n), text);
            step(stateRow);
        }
        for (int32_t n = 1; n <= rows.events; ++n) {
            named(eventRow, n, "Event " + std::to_string(n), text);
            step(eventRow);
        }
        for (int32_t n = 1; n <= rows.transitions; ++n) {
            sqlite3_bind_int(transitionRow, 1, n);
            sqlite3_bind_text(transitionRow, 2, allowed.c_str(), -1, SQLITE_TRANSIENT);
            step(transitionRow);
        }
        for (int32_t n = 1; n <= rows.eventFields; ++n) {
            sqlite3_bind_int(fieldRow, 1, n);
            sqlite3_bind_int(fieldRow, 2, 1 + n % (rows.events > 0 ? rows.events : 1));
            sqlite3_bind_text(fieldRow, 3, ("Field " + std::to_string(n)).c_str(), -1,
                              SQLITE_TRANSIENT);
            step(fieldRow);
        }
        sqlite.Exec("COMMIT");
    }
    const double saves = static_cast<double>(state.iterations());
    state.counters["syncs/save"] = static_cast<double>(NBSyncCount() - syncsBefore) / saves;
    state.counters["bytes/save"] = static_cast<double>(NBWrittenBytes() - bytesBefore) / saves;
    for (sqlite3_stmt* row : {stateRow, eventRow, transitionRow, fieldRow}) {
        sqlite3_finalize(row);
    }
    sqlite.Close();
    std::filesystem::remove_all(root);
    state.counters["rows"] = rows.states + rows.events + rows.transitions + rows.eventFields;
}
BENCHMARK(BM_SqliteDurableWorkflowRows)
    ->Iterations(50)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The forked servers count into the same shared file as this process;
    // the name goes at once, the mapping stays.
    const std::string counts = "/tmp/workflow_config_bench_io." + std::to_string(::getpid());
    ::setenv("NIMBRA_IO_COUNT_FILE", counts.c_str(), 1);
    NBIoCounts();
    ::unlink(counts.c_str());
    ServerRowWrites();
    // The servers are forked from the main thread, which outlives them.
    DesktopSite();
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    const double sqlite = runs.RealSeconds("BM_SqliteDurableWorkflowRows/iterations:50/real_time");
    const auto ratio = [&](const char* name, const char* run) {
        runs.Ratio("workflow_config_bench", name, runs.RealSeconds(run), sqlite, "<=", 2);
    };
    ratio("save_over_loopback", "BM_SaveWorkflow205OverLoopback/iterations:50/real_time");
    ratio("web_road", "BM_SaveWorkflowThroughTheWebRoad/iterations:50/real_time");
    return 0;
}
