// The conversion of the 100,000-issue project of the load benchmarks
// (bench/project_load_fixture.h) native -> PostgreSQL and back through
// CConvLib::ConvertProject, each against its baseline in the same run:
// - BM_Baseline_NativeToPostgres: every table of the project read through
//   the native engine and its rows inserted with one prepared INSERT per
//   table, in one transaction, through CQtDbConnection (target: the
//   conversion within 1.5x);
// - BM_Baseline_PostgresToNative: the relational copy's rows read back and
//   appended by the native engine to the emptied tables of a fresh project
//   in one transaction (target: within 2x).
// Each runs once: a whole conversion takes long. Beside each row its peak
// resident set (reset before it) and the size of the project's rows (its
// .NBT and .FPT files). The cluster is the program's own; it stops, and the
// folders go, when the program ends.
// NB_PROJECT_CONVERSION_BENCH_ISSUES sets the issue count (100000); a
// smaller count takes the first issues of the same project, saved once into
// a project of its own beside the load benchmarks' one.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/native_relational_copy.h"
#include "bench/native_server_db_bench.h"
#include "bench/project_load_fixture.h"
#include "common/log_hook.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/db_project.h"
#include "platform/codebase/nbcb.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/upgrade/conv_lib.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/database/connection_pool.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/halvorn_database.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/rdbms/qt_table_test_support.h"

namespace nb_project_conversion_bench {

namespace fs = std::filesystem;
using nb_native_relational_copy::CopyNativeToRelational;
using nb_native_relational_copy::CTable;
using nb_native_relational_copy::OpenNativeTable;
using nb_native_relational_copy::ReadTables;

constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE74}";
constexpr int32_t kConnectionId = 7401;
constexpr int32_t kSizeLimit = 25;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "project_conversion_bench: %s\n", what.c_str());
    std::abort();
}

// The conversion's log, kept for a failure to be told by.
std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

void QuietLog(int32_t kind, const char* text, int32_t errorNumber, const char*, const char*) {
    std::vector<std::string>& lines = LogLines();
    if (lines.size() >= 50) {
        lines.erase(lines.begin());
    }
    lines.push_back(std::to_string(kind) + " " + (text != nullptr ? text : "") + " (" +
                    std::to_string(errorNumber) + ")");
}

void SkipWithLog(benchmark::State& state, const char* what) {
    for (const std::string& line : LogLines()) {
        std::fprintf(stderr, "project_conversion_bench: %s\n", line.c_str());
    }
    state.SkipWithError(what);
}

int32_t IssueCount() {
    const char* text = std::getenv("NB_PROJECT_CONVERSION_BENCH_ISSUES");
    const int32_t count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 && count < nb_filter_bench::kIssues ? count : nb_filter_bench::kIssues;
}

// The peak resident set from here on; the heap a fixture build freed is
// handed back first, so it does not count as the step's own.
void ResetPeakRss() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0;
}

// The .NBT and .FPT files of a native project.
double RowsMb(const std::string& dir) {
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".NBT" || ext == ".FPT")) {
            bytes += entry.file_size();
        }
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The cluster, the server database and the projects, made once.
class CFixture {
public:
    static CFixture& Get() {
        static CFixture* fixture = [] {
            auto* made = new CFixture();
            // Gone before the pool: the cluster stops and the folders go.
            std::atexit(DeleteAtExit);
            return made;
        }();
        return *fixture;
    }

    CNimbraServerDB& ServerDb() { return m_server.Db(); }
    std::string ProjectsDir() {
        return std::string(ServerDb().GetServerDirectory().GetText()) + "NBDbs/";
    }
    CNBDbProject& Source() { return *m_pSource; }
    const std::vector<CTable>& Tables() const { return m_tables; }
    NBQtTableDatabase& Destination() { return *m_pDestination; }
    std::unique_ptr<CNBDbProject> m_pRelational;
    double m_dRowsMb = 0;

    // A fresh PostgreSQL database with the project schema, its OWNERLCK row
    // and a pooled definition under the id.
    std::unique_ptr<NBQtTableDatabase> NewRelational(int32_t connectionId) {
        std::string error;
        auto database = nb_native_relational_copy::MakeProjectDatabase(error);
        if (!error.empty()) {
            Fail(error);
        }
        if (connectionId != 0 && !GetDBConnectionPool().AddRDBMSConnection(
                                     *PoolDefinition(database->Pg(), connectionId, 1, 4))) {
            Fail("the connection was not pooled");
        }
        return database;
    }

private:
    static void DeleteAtExit() {
        GetDBConnectionPool().RemoveRDBMSConnection(kConnectionId);
        delete &Get();
    }

    CFixture() : m_server(kServerUUID, false) {
        if (!m_strError.empty()) {
            Fail(m_strError);
        }
        if (!ServerDb().InitializeHVDatabaseList()) {
            Fail("no project list");
        }
        const std::string source = ProjectsDir() + "Source/";
        fs::create_directories(ProjectsDir());
        fs::copy(nb_project_load::NativeProjectOf(IssueCount()), source,
                 fs::copy_options::recursive);
        m_dRowsMb = RowsMb(source);
        m_pSource = nb_native_relational_copy::DefineNativeProject(ServerDb(), "Source");
        m_pSource->m_strDirectory = source.c_str();
        m_pDestination = NewRelational(kConnectionId);
        m_tables = ReadTables(*m_pDestination->Connection().GetDatabase(), source);
    }

    NBOwnPgCluster m_cluster;
    std::string m_strError = NBServeTestDatabasesFrom(m_cluster);
    CBenchNativeServerDb<CNimbraServerDB> m_server;
    std::unique_ptr<CNBDbProject> m_pSource;
    std::unique_ptr<NBQtTableDatabase> m_pDestination;
    std::vector<CTable> m_tables;
};

// The SQL value into the native field.
void AssignNative(nbcb::FIELD4* field, const QVariant& value) {
    nbcb::Field4memo target(field);
    switch (target.Type()) {
        case 'L':
            target.Field4::Assign(value.toLongLong() != 0 ? "T" : "F");
            break;
        case 'N':
        case 'F':
            if (nbcb::f4decimals(field) > 0) {
                target.AssignDouble(value.toDouble());
            } else {
                target.AssignLong(static_cast<int32_t>(value.toLongLong()));
            }
            break;
        case 'T':
            if (!value.isNull()) {
                target.AssignDateTime(
                    value.toDateTime().toString("yyyyMMddhh:mm:ss").toLatin1().constData());
            }
            break;
        case 'M':
            target.Assign(value.toByteArray().constData());
            break;
        default:
            target.Field4::Assign(value.toString().toLatin1().constData());
            break;
    }
}

// A fresh project built with the defaults, every table emptied.
std::string EmptyNativeProject(const std::string& dir, const std::vector<CTable>& tables) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    CNBProjCreateParam param(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
    if (CNBDbBuilder().CreateDatabaseWithDefaults(&param, "admin") != kBuildOK) {
        Fail("the empty project was not built");
    }
    CCbDbConnection connection;
    if (!connection.Initialize(dir.c_str(), false)) {
        Fail("the empty project did not open");
    }
    for (const CTable& table : tables) {
        nbcb::DATA4* data = OpenNativeTable(connection, table.name, true);
        for (int32_t rc = nbcb::d4top(data); rc == 0 && !nbcb::d4eof(data);
             rc = nbcb::d4skip(data, 1)) {
            nbcb::d4delete(data);
        }
        nbcb::d4pack(data);
        nbcb::d4close(data);
    }
    connection.Uninitialize();
    return dir;
}

// Every row of every table of the relational database appended to the
// native project's tables in one transaction.
void CopyRelationalToNative(QSqlDatabase& db, const std::vector<CTable>& tables,
                            const std::string& dir) {
    CCbDbConnection connection;
    if (!connection.Initialize(dir.c_str(), false)) {
        Fail("the native project did not open");
    }
    nbcb::Code4& c4 = connection.GetCode4();
    nbcb::code4tranStart(&c4);
    std::vector<nbcb::DATA4*> opened;
    for (const CTable& table : tables) {
        nbcb::DATA4* data = OpenNativeTable(connection, table.name, true);
        opened.push_back(data);
        std::vector<nbcb::FIELD4*> fields;
        std::string names;
        for (const std::string& column : table.columns) {
            fields.push_back(nbcb::d4field(data, column.c_str()));
            names += (names.empty() ? "" : ", ") + column;
        }
        QSqlQuery select(db);
        select.setForwardOnly(true);
        if (!select.exec(QString::fromStdString("SELECT " + names + " FROM " + table.name))) {
            Fail("the rows of " + table.name + " were not read");
        }
        while (select.next()) {
            nbcb::d4appendStart(data, 0);
            nbcb::d4blank(data);
            for (size_t i = 0; i < fields.size(); ++i) {
                if (fields[i] != nullptr) {
                    AssignNative(fields[i], select.value(static_cast<int>(i)));
                }
            }
            if (nbcb::d4append(data) != 0) {
                Fail("a row of " + table.name + " was not appended");
            }
        }
    }
    if (nbcb::code4tranCommit(&c4) != 0) {
        Fail("the commit failed");
    }
    for (nbcb::DATA4* data : opened) {
        nbcb::d4close(data);
    }
    connection.Uninitialize();
}

void Report(benchmark::State& state) {
    state.counters["issues"] = IssueCount();
    state.counters["rows_MB"] = CFixture::Get().m_dRowsMb;
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void BM_Baseline_NativeToPostgres(benchmark::State& state) {
    CFixture& fixture = CFixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<NBQtTableDatabase> target = fixture.NewRelational(0);
        ResetPeakRss();
        state.ResumeTiming();
        CopyNativeToRelational(fixture.Source().m_strDirectory.GetText(), fixture.Tables(),
                               *target->Connection().GetDatabase());
    }
    Report(state);
}

void BM_ConvertNativeToPostgres(benchmark::State& state) {
    CFixture& fixture = CFixture::Get();
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    for (auto _ : state) {
        state.PauseTiming();
        auto destination = std::make_unique<CNBDbProject>();
        destination->m_strDescription = "Relational";
        destination->m_strProjectName = "Relational";
        destination->m_nProjectType = CNBDbProject::kRDBMSProject;
        destination->m_nConnectionId = kConnectionId;
        NBCopyIntoThroughWire(*PoolDefinition(fixture.Destination().Pg(), kConnectionId, 1, 4),
                              destination->m_connection);
        destination->m_strDirectory = (fixture.ProjectsDir() + "Relational/").c_str();
        ResetPeakRss();
        state.ResumeTiming();
        CConvLib lib(&fixture.ServerDb());
        if (!lib.ConvertProject(&fixture.Source(), destination.get(), "Source", "Relational", false,
                                kSizeLimit)) {
            SkipWithLog(state, "the conversion failed");
            break;
        }
        state.PauseTiming();
        destination->m_strDirectory = (fixture.ProjectsDir() + "Relational/").c_str();
        fixture.m_pRelational = std::move(destination);
        state.ResumeTiming();
    }
    SetLogServerMessageHook(previous);
    Report(state);
}

void BM_Baseline_PostgresToNative(benchmark::State& state) {
    CFixture& fixture = CFixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir =
            EmptyNativeProject(fixture.ProjectsDir() + "Appended/", fixture.Tables());
        ResetPeakRss();
        state.ResumeTiming();
        CopyRelationalToNative(*fixture.Destination().Connection().GetDatabase(), fixture.Tables(),
                               dir);
    }
    Report(state);
}

void BM_ConvertPostgresToNative(benchmark::State& state) {
    CFixture& fixture = CFixture::Get();
    if (!fixture.m_pRelational) {
        state.SkipWithError("no relational copy to convert back");
        return;
    }
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    for (auto _ : state) {
        state.PauseTiming();
        auto destination = std::make_unique<CNBDbProject>();
        destination->m_strDescription = "Back";
        destination->m_strProjectName = "Back";
        destination->m_strDirectory = (fixture.ProjectsDir() + "Back/").c_str();
        ResetPeakRss();
        state.ResumeTiming();
        CConvLib lib(&fixture.ServerDb());
        if (!lib.ConvertProject(fixture.m_pRelational.get(), destination.get(), "Relational",
                                "Back", false, kSizeLimit)) {
            SkipWithLog(state, "the conversion failed");
            break;
        }
    }
    SetLogServerMessageHook(previous);
    Report(state);
}

BENCHMARK(BM_Baseline_NativeToPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvertNativeToPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Baseline_PostgresToNative)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvertPostgresToNative)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace nb_project_conversion_bench
