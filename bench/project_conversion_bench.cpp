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
// .NBT and .FPT files). The cluster is the program's own.
#include <benchmark/benchmark.h>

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

#include "bench/native_server_db_bench.h"
#include "bench/project_load_fixture.h"
#include "common/log_hook.h"
#include "model/items/wire_copy.h"
#include "model/serverdb/db_project.h"
#include "platform/codebase/nbcb.h"
#include "server/codebase/cb_db_connection.h"
#include "server/database/connection_pool.h"
#include "server/database/db_builder.h"
#include "server/database/halvorn_database.h"
#include "server/database/pool_test_support.h"
#include "server/rdbms/qt_db_connection.h"
#include "server/rdbms/qt_table_test_support.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/upgrade/conv_lib.h"

namespace nb_project_conversion_bench {

namespace fs = std::filesystem;

constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE74}";
constexpr int32_t kConnectionId = 7401;
constexpr int32_t kSizeLimit = 25;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "project_conversion_bench: %s\n", what.c_str());
    std::abort();
}

void QuietLog(int32_t, const char*, int32_t, const char*, const char*) {}

// The peak resident set from here on.
void ResetPeakRss() {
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

// One table of the relational schema that the native project has too: its
// columns with their SQL types.
struct CTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::string> types;
};

// The cluster, the server database and the projects, made once.
class CFixture {
public:
    static CFixture& Get() {
        static CFixture* fixture = new CFixture();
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
        auto database = std::make_unique<NBQtTableDatabase>(kNBPgProjectSchema);
        if (!database->Ok() ||
            !database->Pg().Exec(
                std::string("INSERT INTO OWNERLCK (IDRECORD, DbVersion) VALUES (1, '") +
                CHalvornDatabase::kDatabaseVersion + "')")) {
            Fail("no PostgreSQL database: " + database->Error());
        }
        if (connectionId != 0 && !GetDBConnectionPool().AddRDBMSConnection(
                                     *PoolDefinition(database->Pg(), connectionId, 1, 4))) {
            Fail("the connection was not pooled");
        }
        return database;
    }

private:
    CFixture() : m_server(kServerUUID, false) {
        if (!m_strError.empty()) {
            Fail(m_strError);
        }
        if (!ServerDb().InitializeHVDatabaseList()) {
            Fail("no project list");
        }
        const std::string source = ProjectsDir() + "Source/";
        fs::create_directories(ProjectsDir());
        fs::copy(nb_project_load::NativeDir(nb_project_load::Fixture()), source,
                 fs::copy_options::recursive);
        m_dRowsMb = RowsMb(source);
        m_pSource = std::make_unique<CNBDbProject>();
        m_pSource->m_strDescription = "Source";
        m_pSource->m_strProjectName = "Source";
        m_pSource->m_strProjectUUID = nb_project_load::kProjectUUID;
        m_pSource->SetDbPath("Source");
        CNBString full;
        if (ServerDb().SaveDbProjectRecord(m_pSource.get(), full) == -1) {
            Fail("the source was not defined");
        }
        bool placed = false;
        int32_t value = 0;
        ServerDb().UpdateDbProjectInList(m_pSource.get(), placed, value);
        m_pSource->m_strDirectory = source.c_str();
        m_pDestination = NewRelational(kConnectionId);
        ReadTables(source);
    }

    void ReadTables(const std::string& source) {
        QSqlDatabase* db = m_pDestination->Connection().GetDatabase();
        QSqlQuery query(*db);
        if (!query.exec("SELECT table_name, column_name, data_type FROM information_schema.columns "
                        "WHERE table_schema = 'public' ORDER BY table_name, ordinal_position")) {
            Fail("the schema could not be read");
        }
        while (query.next()) {
            const std::string table = query.value(0).toString().toUpper().toStdString();
            if (table == "OWNERLCK" || !fs::exists(source + table + ".NBT")) {
                continue;
            }
            if (m_tables.empty() || m_tables.back().name != table) {
                m_tables.push_back({table, {}, {}});
            }
            m_tables.back().columns.push_back(query.value(1).toString().toStdString());
            m_tables.back().types.push_back(query.value(2).toString().toStdString());
        }
    }

    NBOwnPgCluster m_cluster;
    std::string m_strError = NBServeTestDatabasesFrom(m_cluster);
    CBenchNativeServerDb<CNimbraServerDB> m_server;
    std::unique_ptr<CNBDbProject> m_pSource;
    std::unique_ptr<NBQtTableDatabase> m_pDestination;
    std::vector<CTable> m_tables;
};

// A native table opened with its index on the connection.
nbcb::DATA4* OpenNative(CCbDbConnection& connection, const std::string& table) {
    nbcb::DATA4* data = nullptr;
    CNBString path;
    connection.BuildDataFilePath(path, table.c_str());
    if (!connection.OpenDataFile(data, path.GetText(), CCbDbConnection::kKeepAccessMode) ||
        data == nullptr) {
        Fail("the native table " + table + " did not open");
    }
    connection.BuildIndexFilePath(path, table.c_str());
    nbcb::i4open(data, path.GetText());
    return data;
}

bool IsInteger(const std::string& type) {
    return type == "bigint" || type == "integer" || type == "smallint";
}

// The native field's value as the SQL column takes it; null without a field.
QVariant NativeValue(nbcb::FIELD4* field, const std::string& type) {
    if (field == nullptr) {
        return QVariant();
    }
    nbcb::Field4memo value(field);
    switch (value.Type()) {
        case 'L': {
            const char flag = value.Ptr()[0];
            return QVariant(qlonglong(flag == 'T' || flag == 'Y' ? 1 : 0));
        }
        case 'N':
        case 'F':
            return IsInteger(type) ? QVariant(qlonglong(value.Long())) : QVariant(value.Double());
        case 'T': {
            const std::string text(value.Ptr(), value.Len());
            if (text.find_first_not_of(' ') == std::string::npos) {
                return QVariant(QMetaType(QMetaType::QDateTime));
            }
            return QVariant(
                QDateTime::fromString(QString::fromLatin1(text.c_str()), "yyyyMMddhh:mm:ss"));
        }
        case 'M':
            if (type == "bytea") {
                return QVariant(
                    QByteArray(nbcb::f4memoPtr(field), static_cast<int>(nbcb::f4memoLen(field))));
            }
            return QVariant(QString::fromLatin1(nbcb::f4memoPtr(field),
                                                static_cast<int>(nbcb::f4memoLen(field))));
        default: {
            std::string text(value.Ptr(), value.Len());
            while (!text.empty() && text.back() == ' ') {
                text.pop_back();
            }
            return QVariant(QString::fromLatin1(text.c_str(), static_cast<int>(text.size())));
        }
    }
}

// Every live row of every table into the relational database, one prepared
// INSERT a table, in one transaction.
void CopyNativeToRelational(const std::string& dir, const std::vector<CTable>& tables,
                            QSqlDatabase& db) {
    CCbDbConnection connection;
    if (!connection.Initialize(dir.c_str(), true)) {
        Fail("the native project did not open");
    }
    if (!db.transaction()) {
        Fail("no transaction");
    }
    for (const CTable& table : tables) {
        nbcb::DATA4* data = OpenNative(connection, table.name);
        std::vector<nbcb::FIELD4*> fields;
        std::string names;
        std::string marks;
        for (const std::string& column : table.columns) {
            fields.push_back(column == "projectid" ? nullptr : nbcb::d4field(data, column.c_str()));
            names += (names.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
        }
        QSqlQuery insert(db);
        if (!insert.prepare(QString::fromStdString("INSERT INTO " + table.name + " (" + names +
                                                   ") VALUES (" + marks + ")"))) {
            Fail("the insert into " + table.name + " was not prepared");
        }
        nbcb::d4tagSelect(data, nullptr);
        for (int32_t rc = nbcb::d4top(data); rc == 0 && !nbcb::d4eof(data);
             rc = nbcb::d4skip(data, 1)) {
            if (nbcb::d4deleted(data)) {
                continue;
            }
            for (size_t i = 0; i < fields.size(); ++i) {
                insert.bindValue(static_cast<int>(i), table.columns[i] == "projectid"
                                                          ? QVariant(qlonglong(1))
                                                          : NativeValue(fields[i], table.types[i]));
            }
            if (!insert.exec()) {
                Fail("a row of " + table.name + " was not inserted");
            }
        }
        nbcb::d4close(data);
    }
    if (!db.commit()) {
        Fail("the commit failed");
    }
    connection.Uninitialize();
}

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
        nbcb::DATA4* data = OpenNative(connection, table.name);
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
        nbcb::DATA4* data = OpenNative(connection, table.name);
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
            state.SkipWithError("the conversion failed");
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
            state.SkipWithError("the conversion failed");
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
