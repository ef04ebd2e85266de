// The administration session's project definitions through its dispatcher in
// process, on a native server database, each against its baseline in the
// same run:
// - BM_CreateNativeProject: 86 creating a native project with the defaults
//   (checks, directory, build, record, list entry); baseline
//   BM_Baseline_CreateDatabaseWithDefaults: the builder alone on the same
//   disk. Target: within 1.1x of the baseline.
// - BM_ProjectList: 82 over 250 project definitions and 20 RDBMS connection
//   definitions, its answer's bytes written and sent over a socket pair;
//   baseline BM_Baseline_RawProjectList: a raw send of as many bytes over
//   the same pair. Target: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/drained_pair.h"
#include "bench/native_server_db_bench.h"
#include "common/req_buffer.h"
#include "messages/admin/server_log_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/admin_session.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/tables/connection_types.h"

namespace {

// Two request and baseline pairs run here against one shared fixture that holds a native server
// database, an administration session and a socket pair. Requests go straight into the session's
// HandleRequest, with no connection between. The creating pair builds and removes a project each
// round, while the listing pair first fills the database with definitions and then reads and sends
// the whole list. A wrong or missing answer aborts the program, so no ratio is worked out from
// failed work. Benchmarks run in the order they are registered, so creating is measured before the
// listed projects are added.
constexpr int32_t kListedProjects = 250;
constexpr int32_t kConnections = 20;
constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE86}";

// Being noreturn, it lets callers use an answer right after the check without a further null test.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "admin_projects_bench: %s\n", what.c_str());
    std::abort();
}

// A native server database with its project list, its session and a drained
// pair, made once.
class CProjectsFixture {
public:
    // Built on the first call and never deleted, so no destructor of the server or session runs at
    // exit. The benchmarks call it before their timed loops, which keeps the building out of the
    // figures.
    static CProjectsFixture& Get() {
        static CProjectsFixture* fixture = new CProjectsFixture();
        return *fixture;
    }

    CNBAdminSession& Session() { return m_session; }
    CNimbraServerDB& ServerDb() { return m_server.Db(); }
    CDrainedPair& Pair() { return m_pair; }
    const std::string& Root() const { return m_server.Root(); }

private:
    // The project list has to be open before the session is handed the database, because requests
    // read and change that list. The session gets a pointer only, so m_server must live as long as
    // m_session.
    CProjectsFixture() : m_server(kServerUUID) {
        if (!m_server.Db().InitializeHVDatabaseList()) {
            Fail("the project list did not open");
        }
        m_session.SetServerDB(&m_server.Db());
    }

    CBenchNativeServerDb<CNimbraServerDB> m_server;
    CNBAdminSession m_session;
    CDrainedPair m_pair;
};

// ---- 86

void BM_CreateNativeProject(benchmark::State& state) {
    CProjectsFixture& fixture = CProjectsFixture::Get();
    // Numbers start again at 1 with each call of this function. That works because every round
    // removes its project, so a name such as Bench1 is free again.
    int32_t made = 0;
    for (auto _ : state) {
        CNBRequestCreateDataBase create;
        const std::string name = "Bench" + std::to_string(++made);
        create.m_project.m_strDescription = name.c_str();
        create.m_project.m_strDirectory = name.c_str();
        std::unique_ptr<CNBRequestResponse> answer = fixture.Session().HandleRequest(create);
        // Both a missing answer and a nonzero status count as failure. The test is inside the
        // timed part, but costs nothing beside building a database.
        if (answer == nullptr || answer->GetStatus() != 0) {
            Fail("86 did not create " + name);
        }
        state.PauseTiming();
        // Removed again, so that every round creates into the same list.
        CNBDbProjectList projects;
        // The request's own object is not relied on for the new record's id; the list is read back
        // and the project found by its directory name, which is unique to the round.
        if (!fixture.ServerDb().ReadAllDbProjectsIntoList(&projects)) {
            Fail("the projects were not read");
        }
        // List positions count from 1 to GetCount() inclusive, unlike the zero-based loops
        // elsewhere in this file.
        for (ArrayIndexT i = 1; i <= projects.GetCount(); ++i) {
            const CNBDbProject* project = projects.GetProjectAt(i);
            CNBString directory;
            if (project->m_strDirectory.Compare(name.c_str()) == 0 &&
                !fixture.ServerDb().DeleteDbProjectRecord(project->GetRecordID(), directory, false,
                                                          project->m_strProjectUUID.GetText())) {
                Fail("the new project was not deleted");
            }
        }
        // The project's files go as well, so the disk does not fill up over the rounds. remove_all
        // does not treat a missing folder as an error.
        std::filesystem::remove_all(fixture.Root() + "/NBServDb/NBDbs/" + name);
        state.ResumeTiming();
    }
}

// Each round builds into a folder of its own below the same root as the server database, so both
// sides write to one file system. Only the builder's work and the making of its parameters are
// timed; removing the folder is not.
void BM_Baseline_CreateDatabaseWithDefaults(benchmark::State& state) {
    CProjectsFixture& fixture = CProjectsFixture::Get();
    int32_t made = 0;
    for (auto _ : state) {
        const std::string path = fixture.Root() + "/Baseline" + std::to_string(++made) + "/";
        CNBProjCreateParam destination(kConnectionTypeNative, path.c_str(), nullptr, nullptr);
        CNBDbBuilder builder;
        if (builder.CreateDatabaseWithDefaults(&destination, "admin") != kBuildOK) {
            Fail("the builder failed");
        }
        state.PauseTiming();
        std::filesystem::remove_all(path);
        state.ResumeTiming();
    }
}

// ---- 82

void FillProjectList(CProjectsFixture& fixture) {
    // The library may call a benchmark function several times while it looks for an iteration
    // count, and two benchmarks share this data. The flag keeps later calls from adding another
    // 250 projects, and 20 connections more would fail the exact count in SendProjectList.
    static bool filled = false;
    if (filled) {
        return;
    }
    filled = true;
    CNBDbRDBMSConnectionList connections;
    for (int32_t i = 0; i < kConnections; ++i) {
        // The list is given raw pointers and nothing here deletes them, so the connections must
        // not be put on the stack.
        auto* connection = new CNBDbRDBMSConnection;
        connection->SetRecordID(-1);
        connection->m_strDataSource = ("bench_source_" + std::to_string(i)).c_str();
        connection->m_strUserName = "bench";
        connection->m_strPassword = "a stored password";
        connections.AddItem(connection);
    }
    if (!fixture.ServerDb().SaveRDBMSConnectionList(&connections)) {
        Fail("the connections were not saved");
    }
    for (int32_t i = 0; i < kListedProjects; ++i) {
        CNBDbProject project;
        const std::string name = "Listed" + std::to_string(i);
        project.SetDbPath(name.c_str());
        project.m_strDescription = ("Listed project " + std::to_string(i)).c_str();
        project.m_strNotes = "A project definition of the administration benchmark.";
        project.m_bActive = false;
        CNBString full;
        // A result of -1 is the failure; any other value is accepted. One project object is made
        // per record, so nothing carries over from the one before.
        if (fixture.ServerDb().SaveDbProjectRecord(&project, full) == -1) {
            Fail("a project definition was not saved");
        }
    }
}

// The answer's bytes, written and sent; their number.
size_t SendProjectList(CProjectsFixture& fixture) {
    // Goes the whole way from request to socket: the session answers, the answer is checked for
    // completeness, written into a buffer and sent. The baseline calls it too, to learn how many
    // bytes to send.
    CNBRequestDataBaseList request;
    std::unique_ptr<CNBRequestResponse> answer = fixture.Session().HandleRequest(request);
    auto* list = dynamic_cast<CNBRequestDataBaseListResp*>(answer.get());
    if (list == nullptr || list->GetStatus() != 0) {
        Fail("the project list was not answered");
    }
    // Read, or from the form the server keeps.
    const bool kept = list->m_pListed != nullptr;
    // An answer with neither form of the list counts as 0 projects and so fails below. Projects
    // need only reach 250, since the database may hold others, but the connections must be exactly
    // 20.
    const auto projects = kept ? static_cast<int64_t>(list->m_pListed->GetProjectCount())
                               : (list->m_projects ? list->m_projects->GetCount() : 0);
    const auto connections =
        kept ? list->m_pListed->GetConnectionCount() : list->m_connections.GetCount();
    if (projects < kListedProjects || connections != kConnections) {
        Fail("the project list was not answered whole");
    }
    std::unique_ptr<CNBReqBuffer> bytes;
    answer->GetReqBuffer(&bytes);
    if (bytes == nullptr) {
        Fail("the project list's answer was not written");
    }
    const auto length = static_cast<size_t>(bytes->GetLength());
    fixture.Pair().Send(bytes->GetData(), length);
    return length;
}

void BM_ProjectList(benchmark::State& state) {
    CProjectsFixture& fixture = CProjectsFixture::Get();
    FillProjectList(fixture);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = SendProjectList(fixture);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Baseline_RawProjectList(benchmark::State& state) {
    CProjectsFixture& fixture = CProjectsFixture::Get();
    FillProjectList(fixture);
    // One real answer is sent before the timed loop, just for its length. The buffer then holds
    // that many filler bytes, so the baseline sends the same amount without any reading or writing
    // of records.
    const std::vector<uint8_t> bytes(SendProjectList(fixture), 'p');
    for (auto _ : state) {
        fixture.Pair().Send(bytes.data(), bytes.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

// The fixed count of 20 becomes part of the benchmark's name, as "/iterations:20". The lookups in
// main use that full name, so a change here has to be made there too.
BENCHMARK(BM_CreateNativeProject)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Baseline_CreateDatabaseWithDefaults)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProjectList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_RawProjectList)->Unit(benchmark::kMicrosecond);

// Goals: a project made within 1.1 times the builder alone, the list within
// twice a raw send of its bytes.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    // The ratios need the kept times, so they are worked out only after a successful run;
    // otherwise the program ends with 1.
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("admin_projects_bench", "create_native_project_of_builder",
               runs.RealSeconds("BM_CreateNativeProject/iterations:20"),
               runs.RealSeconds("BM_Baseline_CreateDatabaseWithDefaults/iterations:20"), "<=", 1.1);
    runs.Ratio("admin_projects_bench", "project_list_of_raw_send",
               runs.RealSeconds("BM_ProjectList"), runs.RealSeconds("BM_Baseline_RawProjectList"),
               "<=", 2);
    return 0;
}
