#pragma once
// A fresh PostgreSQL database per test case on the cluster that the test run
// shares (tests/support/pg_fixture_main.cpp), reached through an ODBC data
// source of its own. The CMake call nimbra_needs_postgres(<tests target>)
// makes CTest start the cluster first and tells the tests where it is.
//
//     NBPgTestDatabase database;                 // or NBPgTestDatabase("LATIN1")
//     ASSERT_TRUE(database.Ok()) << database.Error();
//     database.Exec("CREATE TABLE T (A INT)");
//     connection.SetDataSource(database.DataSource().c_str());
//     connection.SetUserName(database.User().c_str());
//     connection.SetPassword(database.Password().c_str());
//
// Each database gets its own odbc.ini, selected through ODBCINI for as long
// as the object lives, so parallel test processes never write the same file
// and the driver manager never reads a file that changed under it. SQL for
// setting up and checking runs through libpq, apart from the code under test,
// on a connection kept per database (psql for its backslash commands).
// Run a test binary by hand with the cluster started and NIMBRA_PG_FIXTURE
// naming its folder.

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

extern char** environ;

// The name=value lines the fixture program wrote into <folder>/fixture.env.
inline std::map<std::string, std::string> NBReadPgFixtureValues(const std::string& folder) {
    std::map<std::string, std::string> values;
    std::ifstream in(folder + "/fixture.env");
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

// What the fixture wrote about the running cluster.
struct NBPgCluster {
    std::string m_strFolder;
    std::string m_strHost;
    std::string m_strPort;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strBin;

    static const NBPgCluster* Get() {
        static const NBPgCluster* cluster = Load();
        return cluster;
    }

private:
    static const NBPgCluster* Load() {
        const char* folder = std::getenv("NIMBRA_PG_FIXTURE");
        if (folder == nullptr || *folder == '\0') {
            return nullptr;
        }
        std::map<std::string, std::string> values = NBReadPgFixtureValues(folder);
        if (values["port"].empty()) {
            return nullptr;
        }
        auto* cluster = new NBPgCluster;
        cluster->m_strFolder = folder;
        cluster->m_strHost = values["host"];
        cluster->m_strPort = values["port"];
        cluster->m_strUser = values["user"];
        cluster->m_strPassword = ReadWholeFile(values["password_file"]);
        cluster->m_strBin = values["bin"];
        return cluster;
    }
};

// Runs psql itself as the superuser on the database, for a backslash
// command; output: what it printed (unaligned, tuples only). True when psql
// exited with 0.
inline bool NBRunPsqlProgram(const std::string& database, const std::string& sql,
                             std::string* output = nullptr) {
    const NBPgCluster* cluster = NBPgCluster::Get();
    if (cluster == nullptr) {
        return false;
    }
    std::vector<std::string> arguments = {cluster->m_strBin + "/psql",
                                          "-X",
                                          "-q",
                                          "-A",
                                          "-t",
                                          "-v",
                                          "ON_ERROR_STOP=1",
                                          "-h",
                                          cluster->m_strHost,
                                          "-p",
                                          cluster->m_strPort,
                                          "-U",
                                          cluster->m_strUser,
                                          "-d",
                                          database,
                                          "-c",
                                          sql};
    std::vector<std::string> environment = {"PGPASSWORD=" + cluster->m_strPassword,
                                            "PGCONNECT_TIMEOUT=15", "PATH=/usr/bin:/bin",
                                            "PGOPTIONS=-c client_min_messages=warning"};
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = ::read(pipeEnds[0], buffer, sizeof(buffer))) != 0;) {
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The superuser's idle connections of this process, per database. Starting
// psql and logging on again for every statement cost more than most cases
// that set up or check tables. A connection is taken out while in use, so
// threads never share one; a forked child makes its own. Never destroyed: a
// child's exit must not end its parent's sessions.
class NBPgSessions {
public:
    static NBPgSessions& Get() {
        static NBPgSessions* sessions = new NBPgSessions;
        return *sessions;
    }

    PGconn* Take(const std::string& database) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            Own();
            auto& idle = m_idle[database];
            while (!idle.empty()) {
                PGconn* connection = idle.back();
                idle.pop_back();
                if (Alive(connection)) {
                    return connection;
                }
                PQfinish(connection);
            }
        }
        return Connect(database);
    }

    void Give(const std::string& database, PGconn* connection) {
        // As a psql that exits: an open transaction is rolled back and the
        // session's settings and temporary objects go.
        if (PQtransactionStatus(connection) != PQTRANS_IDLE) {
            PQclear(PQexec(connection, "ROLLBACK"));
        }
        PGresult* reset = PQexec(connection, "DISCARD ALL");
        const bool clean = PQresultStatus(reset) == PGRES_COMMAND_OK;
        PQclear(reset);
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!clean || m_nOwner != ::getpid()) {
            PQfinish(connection);
            return;
        }
        m_idle[database].push_back(connection);
    }

    // Ends this process's sessions on the database, before it is renamed or
    // dropped.
    void Close(const std::string& database) {
        std::lock_guard<std::mutex> guard(m_mutex);
        Own();
        for (PGconn* connection : m_idle[database]) {
            PQfinish(connection);
        }
        m_idle.erase(database);
    }

private:
    NBPgSessions() {
        std::atexit([] { Get().CloseAll(); });
    }

    // The connections a forked child inherited are its parent's.
    void Own() {
        if (m_nOwner != ::getpid()) {
            m_idle.clear();
            m_nOwner = ::getpid();
        }
    }

    void CloseAll() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_nOwner != ::getpid()) {
            return;
        }
        for (auto& [database, idle] : m_idle) {
            for (PGconn* connection : idle) {
                PQfinish(connection);
            }
        }
        m_idle.clear();
    }

    // False once the server ended the session (pg_terminate_backend, DROP
    // DATABASE WITH (FORCE)): its last message is already waiting then.
    static bool Alive(PGconn* connection) {
        pollfd waiting = {PQsocket(connection), POLLIN, 0};
        if (::poll(&waiting, 1, 0) > 0) {
            PQconsumeInput(connection);
        }
        return PQstatus(connection) == CONNECTION_OK;
    }

    static PGconn* Connect(const std::string& database) {
        const NBPgCluster* cluster = NBPgCluster::Get();
        const char* keys[] = {"host",    "port",    "user",       "password",        "dbname",
                              "options", "sslmode", "gssencmode", "connect_timeout", nullptr};
        const char* values[] = {cluster->m_strHost.c_str(),
                                cluster->m_strPort.c_str(),
                                cluster->m_strUser.c_str(),
                                cluster->m_strPassword.c_str(),
                                database.c_str(),
                                "-c client_min_messages=warning",
                                "disable",
                                "disable",
                                "15",
                                nullptr};
        PGconn* connection = PQconnectdbParams(keys, values, 0);
        if (PQstatus(connection) != CONNECTION_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(connection));
            PQfinish(connection);
            return nullptr;
        }
        return connection;
    }

    std::mutex m_mutex;
    pid_t m_nOwner = ::getpid();
    std::map<std::string, std::vector<PGconn*>> m_idle;
};

// Runs SQL as the superuser on the database, as psql -c would; output: the
// rows of every statement that returned some, one a line, columns joined by
// "|" (psql's unaligned, tuples-only form). True when every statement ran.
inline bool NBRunPsql(const std::string& database, const std::string& sql,
                      std::string* output = nullptr) {
    if (NBPgCluster::Get() == nullptr) {
        return false;
    }
    if (!sql.empty() && sql.front() == '\\') {
        return NBRunPsqlProgram(database, sql, output);
    }
    NBPgSessions& sessions = NBPgSessions::Get();
    PGconn* connection = sessions.Take(database);
    if (connection == nullptr) {
        return false;
    }
    bool ok = PQsendQuery(connection, sql.c_str()) == 1;
    if (!ok) {
        std::fprintf(stderr, "%s", PQerrorMessage(connection));
    }
    std::string text;
    for (PGresult* result; ok && (result = PQgetResult(connection)) != nullptr; PQclear(result)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK) {
            for (int row = 0; row < PQntuples(result); ++row) {
                for (int column = 0; column < PQnfields(result); ++column) {
                    text += column == 0 ? "" : "|";
                    text += PQgetvalue(result, row, column);
                }
                text += '\n';
            }
        } else if (status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
            std::fprintf(stderr, "%s", PQresultErrorMessage(result));
            // psql reads on to the end and exits with 1.
            for (PGresult* rest; (rest = PQgetResult(connection)) != nullptr;) {
                PQclear(rest);
            }
            PQclear(result);
            ok = false;
            break;
        }
    }
    sessions.Give(database, connection);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (output != nullptr) {
        *output = text;
    }
    return ok;
}

// The name of a template database that holds what the statement file makes,
// built once per cluster: running a project's hundred statements for every
// test case cost more than most cases. The name follows the file's text, so
// a changed file gets a template of its own; a test process that loses the
// race to build it uses the winner's.
inline std::string NBPgSchemaTemplate(const std::string& schemaFile, const std::string& encoding) {
    const std::string text = ReadWholeFile(schemaFile);
    if (text.empty()) {
        return std::string();
    }
    char key[17];
    std::snprintf(key, sizeof(key), "%016zx", std::hash<std::string>()(text + '\n' + encoding));
    const std::string name = std::string("nbt_tpl_") + key;
    static std::mutex mutex;
    static std::set<std::string> known;
    std::lock_guard<std::mutex> guard(mutex);
    if (known.count(name) != 0) {
        return name;
    }
    std::string found;
    if (!NBRunPsql("postgres", "SELECT 1 FROM pg_database WHERE datname = '" + name + "'",
                   &found)) {
        return std::string();
    }
    if (found != "1") {
        const std::string build = "nbt_tplb_" + std::to_string(::getpid());
        if (!NBRunPsql("postgres", "CREATE DATABASE " + build + " ENCODING '" + encoding +
                                       "' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
                                       " STRATEGY FILE_COPY")) {
            return std::string();
        }
        bool built = NBRunPsql(build, text);
        NBPgSessions::Get().Close(build);
        built = built && NBRunPsql("postgres", "ALTER DATABASE " + build + " RENAME TO " + name);
        if (!built) {
            NBRunPsql("postgres", "DROP DATABASE IF EXISTS " + build + " WITH (FORCE)");
            if (!NBRunPsql("postgres", "SELECT 1 FROM pg_database WHERE datname = '" + name + "'",
                           &found) ||
                found != "1") {
                return std::string();
            }
        }
    }
    known.insert(name);
    return name;
}

class NBPgTestDatabase {
public:
    // schemaFile: a statement file whose tables the new database holds
    // from the start.
    explicit NBPgTestDatabase(const char* encoding = "UTF8", const char* schemaFile = nullptr) {
        const NBPgCluster* cluster = NBPgCluster::Get();
        if (cluster == nullptr) {
            m_strError =
                "No PostgreSQL test cluster: run through ctest, or start "
                "nimbra_pg_fixture and set NIMBRA_PG_FIXTURE to its folder.";
            return;
        }
        if (!m_folder.Ok()) {
            m_strError = "No temporary folder for the data source.";
            return;
        }
        std::string source = "template0";
        if (schemaFile != nullptr) {
            source = NBPgSchemaTemplate(schemaFile, encoding);
            if (source.empty()) {
                m_strError =
                    std::string("The template database of ") + schemaFile + " could not be made.";
                return;
            }
        }
        static std::atomic<int> counter{0};
        m_strName = "nbt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        // A file copy of the template is several times quicker than logging
        // its pages, and the test cluster keeps nothing across a crash.
        if (!NBRunPsql("postgres", "CREATE DATABASE " + m_strName + " ENCODING '" + encoding +
                                       "' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE " + source +
                                       " STRATEGY FILE_COPY")) {
            m_strError = "CREATE DATABASE " + m_strName + " failed.";
            m_strName.clear();
            return;
        }
        const std::string ini = m_folder.Path("odbc.ini");
        WriteWholeFile(ini, "[" + m_strName +
                                "]\nDriver=PostgreSQL Unicode\nServername=" + cluster->m_strHost +
                                "\nPort=" + cluster->m_strPort + "\nDatabase=" + m_strName + "\n");
        m_odbcIni.emplace("ODBCINI", ini.c_str());
        if (std::getenv("ODBCSYSINI") == nullptr) {
            m_odbcSysIni.emplace("ODBCSYSINI", cluster->m_strFolder.c_str());
        }
    }
    ~NBPgTestDatabase() {
        if (!m_strName.empty()) {
            NBPgSessions::Get().Close(m_strName);
            NBRunPsql("postgres", "DROP DATABASE IF EXISTS " + m_strName + " WITH (FORCE)");
        }
    }
    NBPgTestDatabase(const NBPgTestDatabase&) = delete;
    NBPgTestDatabase& operator=(const NBPgTestDatabase&) = delete;

    bool Ok() const { return !m_strName.empty(); }
    const std::string& Error() const { return m_strError; }
    // The database's name, which is its data source's name too.
    const std::string& Name() const { return m_strName; }
    const std::string& DataSource() const { return m_strName; }
    const std::string& User() const { return NBPgCluster::Get()->m_strUser; }
    const std::string& Password() const { return NBPgCluster::Get()->m_strPassword; }

    bool Exec(const std::string& sql) const { return NBRunPsql(m_strName, sql); }
    // The rows psql printed, one a line, columns joined by "|"; empty when
    // the statement failed.
    std::string Query(const std::string& sql) const {
        std::string output;
        return NBRunPsql(m_strName, sql, &output) ? output : std::string();
    }

private:
    NBTempFolder m_folder;
    std::string m_strName;
    std::string m_strError;
    std::optional<NBScopedEnv> m_odbcIni;
    std::optional<NBScopedEnv> m_odbcSysIni;
};
