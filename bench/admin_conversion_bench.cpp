// The administration session's conversions native -> PostgreSQL through its
// dispatcher in process, on the worker that runs them in the server, each
// against its baseline in the same run:
// - BM_ConvertProject/<issues>: 324, 325 (a conversion, no user moves) and
//   the run awaited, for the filter benchmark's project of 10,000 issues and
//   of NB_ADMIN_CONVERSION_BENCH_ISSUES issues (100000 unless set lower: the
//   first issues of the same project); baseline BM_Baseline_ProjectInserts:
//   every table the project has read through the native engine and its rows
//   inserted with one prepared INSERT per table in one transaction over
//   QODBC. Target: within 2x.
// - BM_ConvertProjectPolled/<issues>: the larger run again with 320 asked ten
//   times a second while it runs. Target: within 2 % of the unpolled run.
// - BM_ConvertServerDb: 318, 319, 320 polled until the end and 321 (release)
//   for the live native server database holding 100,000 log rows and 10,000
//   queued mails; baseline BM_Baseline_ServerDbInserts: the same kind of
//   loop over a copy of its tables. Target: within 2x.
// Each runs once: a whole conversion takes long. Each row shows its ratio to
// the row it is measured against; the polled row also the time its answers
// to 320 took (in_320_ms). On a busy machine one run of each is not enough
// to see 2 %: --benchmark_repetitions=3 and
// --benchmark_enable_random_interleaving=true alternate the two. Every
// destination is a fresh database of the program's own cluster, made
// outside the timing.
#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/native_relational_copy.h"
#include "bench/native_server_db_bench.h"
#include "bench/project_load_fixture.h"
#include "common/log_hook.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/items/wire_copy.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/server_db_location.h"
#include "platform/codebase/nbcb.h"
#include "platform/registry/key_store.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "server/upgrade/upgrade_convert_worker_thread.h"
#include "serverbase/app/user_session_mgr.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace nb_admin_conversion_bench {

namespace fs = std::filesystem;
using nb_native_relational_copy::CopyNativeToRelational;
using nb_native_relational_copy::CTable;
using nb_native_relational_copy::ReadTables;

constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE75}";
constexpr char kServerSchema[] = NB_RDBMS_SQL_DIR "/PostgreSQL/NBServerDB.sql";
constexpr int32_t kSmallIssues = 10000;
constexpr int32_t kLogRows = 100000;
constexpr int32_t kMails = 10000;
constexpr int32_t kRecipients = 2;
constexpr int32_t kConvertedStatus = 11;
constexpr int32_t kPollMs = 100;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "admin_conversion_bench: %s\n", what.c_str());
    std::abort();
}

// Errors only, so a failed run says why.
void QuietLog(int32_t kind, const char* text, int32_t, const char*, const char*) {
    if (kind <= kLogError && text != nullptr) {
        std::fprintf(stderr, "admin_conversion_bench: logged: %s\n", text);
    }
}

int32_t LargeIssueCount() {
    const char* text = std::getenv("NB_ADMIN_CONVERSION_BENCH_ISSUES");
    const int32_t count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 && count < nb_filter_bench::kIssues ? count : nb_filter_bench::kIssues;
}

// ---- The baseline: one prepared INSERT a table, one transaction

// ---- The server around the session

// What the session asks of the server: its worker, the running server
// database's location, the flags.
class CBenchLink : public CNBAdminServerLink {
public:
    bool IsServerDbInitialized() override { return true; }
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        return GetRunningServerDbLocation(location);
    }
    bool SaveServerDbLocation(const CServerDbLocation&, CNBString&) override { return false; }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return &m_worker; }
    CNBUpgradeConvertWorkerThread* GetUpgradeWorker() override { return &m_worker; }
    bool GetRunningServerDbLocation(CServerDbLocation& location) override {
        location.Clear();
        location.m_nType = CServerDbLocation::kNative;
        location.m_strDirectory.Assign(m_strDirectory.c_str());
        return true;
    }
    // A project run is in progress while the worker is busy.
    bool SetProjectUpgradeInProgress(bool inProgress) override {
        return !inProgress || m_worker.IsFinished();
    }

    std::string m_strDirectory;
    CNBUpgradeConvertWorkerThread m_worker;
};

// The cluster, the native server database with its projects, log and mail,
// and the administration session on it; made once.
class CFixture {
public:
    static CFixture& Get() {
        static CFixture* fixture = [] {
            auto* made = new CFixture();
            // Gone at exit: the cluster stops and the folders go.
            std::atexit(DeleteAtExit);
            return made;
        }();
        return *fixture;
    }

    const std::string& Error() const { return m_strError; }
    CNimbraServerDB& ServerDb() { return m_server.Db(); }
    CBenchLink& Link() { return m_link; }
    std::string ServerDir() { return ServerDb().GetServerDirectory().GetText(); }
    std::string ProjectsDir() { return ServerDir() + "NBDbs/"; }

    std::unique_ptr<CNBRequestResponse> Ask(CNBRequest& request) {
        request.SetSessionId(m_session.GetSessionID());
        std::unique_ptr<CNBRequestResponse> answer = m_session.HandleRequest(request);
        if (answer == nullptr) {
            Fail("no answer to " + std::to_string(request.GetType()));
        }
        return answer;
    }

    // The project of so many issues, copied in and defined once.
    CNBDbProject& Source(int32_t issues) {
        std::unique_ptr<CNBDbProject>& source = m_sources[issues];
        if (source == nullptr) {
            const std::string name = "Source" + std::to_string(issues);
            fs::copy(nb_project_load::NativeProjectOf(issues), ProjectsDir() + name,
                     fs::copy_options::recursive);
            source = nb_native_relational_copy::DefineNativeProject(ServerDb(), name);
        }
        return *source;
    }

    // A fresh PostgreSQL database with the project schema and its OWNERLCK
    // row, kept until the program ends.
    NBQtTableDatabase& NewProjectDatabase() {
        std::string error;
        auto database = nb_native_relational_copy::MakeProjectDatabase(error);
        if (!error.empty()) {
            Fail(error);
        }
        m_databases.push_back(std::move(database));
        return *m_databases.back();
    }

    // The database's connection definition saved in the server database,
    // which pools it, as the administrator's connection list does.
    void SaveConnection(const NBQtTableDatabase& database, CNBDbRDBMSConnection& saved) {
        CNBDbRDBMSConnectionList connections;
        connections.AddItem(PoolDefinition(database.Pg(), -1, 1, 4).release());
        if (!ServerDb().SaveRDBMSConnectionList(&connections) ||
            !NBCopyIntoThroughWire(*connections.GetConnectionAt(1), saved)) {
            Fail("the connection was not saved");
        }
    }

    // A fresh PostgreSQL database with the server schema and its identity
    // rows.
    NBQtTableDatabase& NewServerDatabase() {
        auto database = std::make_unique<NBQtTableDatabase>(kServerSchema);
        if (!database->Ok() ||
            !database->Pg().Exec(
                std::string("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '") +
                CHalvornServerDB::kServerDatabaseVersion + "')") ||
            !database->Pg().Exec(
                "INSERT INTO SERVERID (IDRECORD, ServUUID, RefID) VALUES (1, '', 0)")) {
            Fail("no PostgreSQL server database: " + database->Error());
        }
        m_databases.push_back(std::move(database));
        return *m_databases.back();
    }

    // The log rows and the queued mails, added once.
    void FillLogAndMail() {
        if (m_bFilled) {
            return;
        }
        m_bFilled = true;
        CHVDateTime when(CHVBaseDateTime::kKindNow);
        when.AddSeconds(-kLogRows - 3600.0, 1.0);
        for (int32_t i = 0; i < kLogRows; ++i) {
            const std::string text = "Log entry " + std::to_string(i) + " of the admin benchmark.";
            const std::string user = "admin" + std::to_string(i % 17);
            int32_t id = 0;
            if (!ServerDb().GetMessageLogTblMgr().AddLogMessage(
                    id, 1 + i % 5, text.c_str(), i % 13, "Project", user.c_str(), &when, nullptr)) {
                Fail("a log row could not be added");
            }
            when.AddSeconds(1.0, 1.0);
        }
        CNBMailMessageList queue;
        FillBenchMailQueue(queue, kMails, kRecipients, false);
        if (!ServerDb().SaveMailMessageList(&queue)) {
            Fail("the mails could not be queued");
        }
    }

    // Seconds of the rows measured so far, by name.
    std::map<std::string, double> m_seconds;

private:
    static void DeleteAtExit() { delete &Get(); }

    CFixture() : m_registry(MakeRegistry()), m_server(kServerUUID, false) {
        // Qt's list of connections made before the fixture's exit handler is
        // registered: it then outlives the databases the handler closes.
        QSqlDatabase::connectionNames();
        if (!m_strError.empty()) {
            return;
        }
        if (!ServerDb().InitializeHVDatabaseList()) {
            Fail("no project list");
        }
        fs::create_directories(ProjectsDir());
        m_link.m_strDirectory = ServerDir();
        m_link.m_worker.SetServerDb(&ServerDb());
        m_session.SetServerDB(&ServerDb());
        m_session.SetUserSessionMgr(&m_manager);
        m_session.SetSessionID(m_manager.GenerateSessionCookie(1));
        if (!m_manager.Add(&m_session)) {
            Fail("the session was not added");
        }
    }

    // The settings a run writes ("AutoProjectUpgrade") stay in a folder of
    // the program's own.
    static std::string MakeRegistry() {
        static NBTempFolder folder;
        ::setenv(kNBRegistryMachineEnv, folder.Path("machine").c_str(), 1);
        ::setenv(kNBRegistryUserEnv, folder.Path("user").c_str(), 1);
        return folder.Root();
    }

    std::string m_registry;
    NBOwnPgCluster m_cluster;
    std::string m_strError = NBServeTestDatabasesFrom(m_cluster);
    CBenchNativeServerDb<CNimbraServerDB> m_server;
    CBenchLink m_link;
    CNBUserSessionMgr m_manager;
    CNBAdminSession m_session{&m_link};
    std::map<int32_t, std::unique_ptr<CNBDbProject>> m_sources;
    std::vector<std::unique_ptr<NBQtTableDatabase>> m_databases;
    bool m_bFilled = false;
};

// True, with the row skipped, when the cluster did not start.
bool SkippedWithoutCluster(benchmark::State& state, const CFixture& fixture) {
    if (fixture.Error().empty()) {
        return false;
    }
    state.SkipWithError(fixture.Error().c_str());
    return true;
}

// The row's time kept, with its ratio to the row it is measured against.
void Report(benchmark::State& state, const std::string& name, double seconds,
            const std::string& against) {
    CFixture& fixture = CFixture::Get();
    fixture.m_seconds[name] = seconds;
    auto other = fixture.m_seconds.find(against);
    if (other != fixture.m_seconds.end() && other->second > 0) {
        state.counters["x_" + against] = seconds / other->second;
    }
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// 324 and 325 for the source into a fresh database, then the run awaited,
// with 320 asked every 100 ms when polled.
void ConvertProject(benchmark::State& state, bool polled) {
    CFixture& fixture = CFixture::Get();
    if (SkippedWithoutCluster(state, fixture)) {
        return;
    }
    const int32_t issues = static_cast<int32_t>(state.range(0));
    CNBDbProject& source = fixture.Source(issues);
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    double seconds = 0;
    int64_t polls = 0;
    double pollSeconds = 0;
    for (auto _ : state) {
        NBQtTableDatabase& target = fixture.NewProjectDatabase();
        auto destination = std::make_unique<CNBDbProject>();
        fixture.SaveConnection(target, destination->m_connection);
        const int32_t connectionId = destination->m_connection.GetRecordID();
        const std::string name = "Relational" + std::to_string(connectionId);
        destination->m_strDescription = name.c_str();
        destination->m_strProjectName = name.c_str();
        destination->m_nProjectType = CNBDbProject::kRDBMSProject;
        destination->m_nConnectionId = connectionId;
        destination->SetDbPath(name.c_str());
        CNBConfirmUpgradeNBProjectRequest confirm;
        confirm.m_bConvert = true;
        confirm.m_sources.AddInListOrder(NBCopyThroughWire(source).release());
        confirm.m_destinations.AddInListOrder(destination.release());
        CNBUpgradeNBProjectRequest upgrade;
        upgrade.m_sources.AddInListOrder(NBCopyThroughWire(source).release());

        const auto start = std::chrono::steady_clock::now();
        if (fixture.Ask(upgrade)->GetStatus() != 0) {
            Fail("324 was refused");
        }
        if (auto answer = fixture.Ask(confirm); answer->GetStatus() != 0) {
            Fail(std::string("325 was refused: ") + answer->GetMessage()->GetText());
        }
        CNBUpgradeConvertWorkerThread& worker = fixture.Link().m_worker;
        if (polled) {
            while (!worker.WaitUntilIdle(10, kPollMs)) {
                const auto asked = std::chrono::steady_clock::now();
                CNBReqAdminGetServerDbConvertStatus status;
                if (fixture.Ask(status)->GetStatus() != 0) {
                    Fail("320 was refused");
                }
                pollSeconds += Seconds(asked);
                ++polls;
            }
        } else if (!worker.WaitUntilIdle(10, -1)) {
            Fail("the run did not end");
        }
        seconds = Seconds(start);
        state.SetIterationTime(seconds);
        CHVDbListItem* item =
            fixture.ServerDb().GetDbList()->FindItemByProjectId(source.GetRecordID());
        if (item == nullptr || item->m_nLoadStatus != kConvertedStatus) {
            Fail("the project was not converted");
        }
    }
    SetLogServerMessageHook(previous);
    state.counters["issues"] = issues;
    if (polled) {
        state.counters["polls"] = static_cast<double>(polls);
        // The time the answers to 320 took, of the run's.
        state.counters["in_320_ms"] = pollSeconds * 1000.0;
        Report(state, "polled" + std::to_string(issues), seconds,
               "convert" + std::to_string(issues));
    } else {
        Report(state, "convert" + std::to_string(issues), seconds,
               "baseline" + std::to_string(issues));
    }
}

// The baseline's loop from the native folder into a fresh database each
// round.
template <class NewDatabase>
void RunInserts(benchmark::State& state, const std::string& dir, NewDatabase newDatabase,
                const std::string& name) {
    double seconds = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        QSqlDatabase& db = *newDatabase().Connection().GetDatabase();
        const std::vector<CTable> tables = ReadTables(db, dir);
        const auto start = std::chrono::steady_clock::now();
        rows = CopyNativeToRelational(dir, tables, db);
        seconds = Seconds(start);
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = static_cast<double>(rows);
    Report(state, name, seconds, "");
}

void BM_Baseline_ProjectInserts(benchmark::State& state) {
    CFixture& fixture = CFixture::Get();
    if (SkippedWithoutCluster(state, fixture)) {
        return;
    }
    const int32_t issues = static_cast<int32_t>(state.range(0));
    state.counters["issues"] = issues;
    RunInserts(
        state, nb_project_load::NativeProjectOf(issues),
        [&]() -> auto& { return fixture.NewProjectDatabase(); },
        "baseline" + std::to_string(issues));
}

void BM_ConvertProject(benchmark::State& state) {
    ConvertProject(state, false);
}

void BM_ConvertProjectPolled(benchmark::State& state) {
    ConvertProject(state, true);
}

void BM_Baseline_ServerDbInserts(benchmark::State& state) {
    CFixture& fixture = CFixture::Get();
    if (SkippedWithoutCluster(state, fixture)) {
        return;
    }
    fixture.FillLogAndMail();
    // The live folder allows no second context: the baseline reads a copy.
    const std::string copy = fixture.ServerDir() + "../BaselineCopy/";
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(fixture.ServerDir())) {
        if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), copy + entry.path().filename().string());
        }
    }
    RunInserts(
        state, copy, [&]() -> auto& { return fixture.NewServerDatabase(); }, "server_baseline");
}

void BM_ConvertServerDb(benchmark::State& state) {
    CFixture& fixture = CFixture::Get();
    if (SkippedWithoutCluster(state, fixture)) {
        return;
    }
    fixture.FillLogAndMail();
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    double seconds = 0;
    for (auto _ : state) {
        NBQtTableDatabase& target = fixture.NewServerDatabase();
        CNBReqAdminConvertServerDb convert;
        convert.m_destination.m_nType = CServerDbLocation::kODBC;
        convert.m_destination.m_strDataSource.Assign(target.Pg().DataSource().c_str());
        convert.m_destination.m_strUserName.Assign(target.Pg().User().c_str());
        convert.m_destination.m_strPassword.Assign(target.Pg().Password().c_str());

        const auto start = std::chrono::steady_clock::now();
        CNBReqAdminBeginServDbConvDestConfig begin;
        if (fixture.Ask(begin)->GetStatus() != 0) {
            Fail("318 was refused");
        }
        if (auto answer = fixture.Ask(convert); answer->GetStatus() != 0) {
            Fail(std::string("319 was refused: ") + answer->GetMessage()->GetText());
        }
        int32_t code = kConvertStatusRunning;
        std::string lines;
        while (code == kConvertStatusRunning || code == kConvertStatusUnknown) {
            fixture.Link().m_worker.WaitUntilIdle(10, kPollMs);
            CNBReqAdminGetServerDbConvertStatus status;
            auto answer = fixture.Ask(status);
            auto& progress = dynamic_cast<CNBReqAdminGetServerDbConvertStatusResp&>(*answer);
            code = progress.m_nConvertStatus;
            lines += std::string(progress.m_strNotes.GetText()) + "\n";
        }
        CNBReqAdminEndServDbConvProcess end;
        if (fixture.Ask(end)->GetStatus() != 0) {
            Fail("321 was refused");
        }
        seconds = Seconds(start);
        state.SetIterationTime(seconds);
        if (code != kConvertStatusDone) {
            Fail("the server database was not converted:\n" + lines);
        }
    }
    SetLogServerMessageHook(previous);
    state.counters["log_rows"] = kLogRows;
    state.counters["mails"] = kMails;
    Report(state, "server_convert", seconds, "server_baseline");
}

void ProjectSizes(benchmark::internal::Benchmark* bench) {
    const int32_t large = LargeIssueCount();
    if (large > kSmallIssues) {
        bench->Arg(kSmallIssues);
    }
    bench->Arg(large);
}

void LargeSize(benchmark::internal::Benchmark* bench) {
    bench->Arg(LargeIssueCount());
}

BENCHMARK(BM_Baseline_ProjectInserts)
    ->Apply(ProjectSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ConvertProject)
    ->Apply(ProjectSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ConvertProjectPolled)
    ->Apply(LargeSize)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_Baseline_ServerDbInserts)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ConvertServerDb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace nb_admin_conversion_bench
