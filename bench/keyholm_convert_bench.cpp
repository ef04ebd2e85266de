// The account database converter between native storage and PostgreSQL, on
// users with two phones, one e-mail and three former passwords each and as
// many log rows, against the bare writes of the same rows:
//   - native -> PostgreSQL through ConvertServerDb, against a loop of
//     prepared INSERTs through CQtDbConnection in one transaction;
//   - PostgreSQL -> native through ConvertServerDb, against SaveUserRecord of
//     the same users (and the log rows) in one native transaction;
//   - CKeyholmDbCache::Initialize on the PostgreSQL copy, against bare
//     SELECTs of the same tables through CQtDbConnection.
//
// The PostgreSQL cluster is started through the test fixture program and
// stopped at exit. NB_KH_CONVERT_BENCH_USERS sets the row count (100000).
// The native source is filled in one transaction; the PostgreSQL source is
// the first database the timed native -> PostgreSQL conversion made (made
// by a conversion of its own when that benchmark is filtered out).

#include <benchmark/benchmark.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/keyholm_db_cache.h"
#include "accountserver/database/keyholm_db_converter.h"
#include "accountserver/database/kh_location_test_support.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "accountserver/protocol/kh_log_message.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/pool_test_support.h"
#include "serverbase/rdbms/qt_db_connection.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/temp_folder.h"

namespace {

int UserCount() {
    const char* text = std::getenv("NB_KH_CONVERT_BENCH_USERS");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : 100000;
}

std::unique_ptr<CHVUser> BenchUser(int i) {
    auto user = std::make_unique<CHVUser>();
    const std::string login = "user" + std::to_string(i);
    user->SetFirstName("First");
    user->SetLastName(login.c_str());
    user->SetLoginName(login.c_str());
    user->SetPassword("secret");
    for (int p = 0; p < 2; ++p) {
        auto* phone = new CPhoneNumber;
        phone->SetType(1 + p);
        phone->SetText(("555-01" + std::to_string(i % 100)).c_str());
        user->AddPhone(phone);
    }
    auto* email = new CEmail;
    email->SetText((login + "@example.org").c_str());
    user->AddEmail(email);
    for (int o = 0; o < 3; ++o) {
        auto* former = new COldPassword;
        former->SetPassword(("older" + std::to_string(o)).c_str());
        former->SetLastUsed(CHVDateTime(CHVBaseDateTime::kKindNow));
        user->GetOldPasswords().AddItem(former);
    }
    return user;
}

// The users and as many log rows saved in one transaction of the database.
bool SaveUsersAndLog(CKeyholmDB& db, CHVUserList& users) {
    CDBConnectionSmartPtr scope;
    bool ok = db.GetDBConnection(scope) && scope.StartTransaction();
    for (ArrayIndexT i = 1; ok && i <= users.GetCount(); ++i) {
        ok = db.SaveUserRecord(users.GetUserAt(i), false) > 0 &&
             db.GetKHMessageLogTblMgr().AddLogMessage(nullptr, 5, "a log entry of the run", 0,
                                                      "Administrator", nullptr, nullptr);
    }
    return ok && db.CommitTransactionWithFileFlushing(scope);
}

void FillUsers(CHVUserList& users, int count) {
    for (int i = 0; i < count; ++i) {
        users.AddItem(BenchUser(i).release());
    }
}

// A fresh PostgreSQL database with the account tables, as the
// administration program creates them.
std::unique_ptr<NBPgTestDatabase> FreshPgDatabase() {
    auto pg = std::make_unique<NBPgTestDatabase>();
    if (!pg->Ok()) {
        return nullptr;
    }
    CKHServerDbBuilder builder(false);
    builder.SetLocation(*NBKHPgLocation(*pg));
    builder.SetInsertDefaults(false);
    return builder.BuildServerDb() ? std::move(pg) : nullptr;
}

// The cluster, the seeded native database and its PostgreSQL copy.
struct BenchEnvironment {
    BenchEnvironment() {
        m_host.m_bConverting = true;
        m_strError = NBServeTestDatabasesFrom(m_cluster);
        if (!m_strError.empty()) {
            return;
        }
        m_nUsers = UserCount();
        if (!SeedNative()) {
            m_strError = "the native source could not be written";
        }
    }

    // Null when it could not be made.
    NBPgTestDatabase* PgSource() {
        if (!m_pPgSource) {
            auto pg = FreshPgDatabase();
            CKeyholmDbConverter converter(m_host);
            if (pg && converter.ConvertServerDb(*NBKHNativeLocation(m_strSource),
                                                *NBKHPgLocation(*pg), nullptr) == 0) {
                m_pPgSource = std::move(pg);
            }
        }
        return m_pPgSource.get();
    }

    bool SeedNative() {
        CKeyholmDB db(m_host);
        if (!db.OpenServerDatabase(kConnectionTypeNative, CNBString(m_folder.Root().c_str()),
                                   false)) {
            return false;
        }
        m_strSource = m_folder.Root() + "/KeyholmServDb/";
        CHVUserList users;
        FillUsers(users, m_nUsers);
        const bool ok = SaveUsersAndLog(db, users);
        db.Close();
        db.CleanupForConversionUpgradeMove();
        return ok;
    }

    NBOwnPgCluster m_cluster;
    std::string m_strError;
    NBTempFolder m_folder;
    NBKHTestDbHost m_host;
    int m_nUsers = 0;
    std::string m_strSource;
    std::unique_ptr<NBPgTestDatabase> m_pPgSource;
};

BenchEnvironment& Environment() {
    static BenchEnvironment environment;
    return environment;
}

// Each iteration runs the step, which times only its work; a false answer
// ends the benchmark with the failure.
template <class Step>
void RunIterations(benchmark::State& state, const char* failure, Step&& step) {
    if (!Environment().m_strError.empty()) {
        state.SkipWithError(Environment().m_strError.c_str());
        return;
    }
    for (auto _ : state) {
        if (!step()) {
            state.SkipWithError(failure);
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Environment().m_nUsers);
}

// What an iteration made goes only after the run, outside the timing.
template <class T>
using Kept = std::vector<std::unique_ptr<T>>;

void BM_ConvertNativeToPostgreSQL(benchmark::State& state) {
    BenchEnvironment& env = Environment();
    Kept<NBPgTestDatabase> kept;
    RunIterations(state, "the conversion failed", [&] {
        state.PauseTiming();
        auto& pg = kept.emplace_back(FreshPgDatabase());
        state.ResumeTiming();
        CKeyholmDbConverter converter(env.m_host);
        const bool converted = pg && converter.ConvertServerDb(*NBKHNativeLocation(env.m_strSource),
                                                               *NBKHPgLocation(*pg), nullptr) == 0;
        if (converted && !env.m_pPgSource) {
            env.m_pPgSource = std::move(pg);
        }
        return converted;
    });
}

// The rows of the users and the log through prepared INSERTs on the open
// transaction; the sealed columns get texts of their stored width.
bool InsertRowsPrepared(CQtDbConnection& connection, int userCount) {
    QSqlError error;
    QSqlQuery* user = connection.PreparedQuery(
        "INSERT INTO KHUSER (IDRECORD, FirstName, LastName, LoginName, Password, IsCustomer, "
        "LDAPSrvID, IsDisabled, PwdMustChg, IsDeleted, CanChngPwd, Notes, dateModify) VALUES "
        "(?, ?, ?, ?, ?, 0, -1, 0, 0, 0, 1, ' ', ?)",
        error);
    QSqlQuery* phone = connection.PreparedQuery(
        "INSERT INTO PHONENUM (IDRECORD, TypeID, UserID, Num) VALUES (?, ?, ?, ?)", error);
    QSqlQuery* email = connection.PreparedQuery(
        "INSERT INTO EMAIL (IDRECORD, TypeID, UserID, Address) VALUES (?, 0, ?, ?)", error);
    QSqlQuery* former = connection.PreparedQuery(
        "INSERT INTO OLDPASSWORD (IDRECORD, UserID, Password, dtLastUsed) VALUES (?, ?, ?, ?)",
        error);
    QSqlQuery* log = connection.PreparedQuery(
        "INSERT INTO MSGLOG (IDRECORD, LogLevel, Message, ErrorNum, UserName, LogDate) VALUES "
        "(?, 5, 'a log entry of the run', 0, 'Administrator', ?)",
        error);
    if (user == nullptr || phone == nullptr || email == nullptr || former == nullptr ||
        log == nullptr) {
        return false;
    }
    const QString when("2026-12-19 22:00:00");
    const QString sealed(88, QChar('x'));
    bool ok = true;
    qlonglong phoneId = 0;
    qlonglong formerId = 0;
    for (int i = 0; ok && i < userCount; ++i) {
        const qlonglong id = i + 1;
        const QString login = QString("user%1").arg(i);
        user->bindValue(0, id);
        user->bindValue(1, QString("First"));
        user->bindValue(2, login);
        user->bindValue(3, sealed);
        user->bindValue(4, sealed);
        user->bindValue(5, when);
        ok = user->exec();
        for (int p = 0; ok && p < 2; ++p) {
            phone->bindValue(0, ++phoneId);
            phone->bindValue(1, 1 + p);
            phone->bindValue(2, id);
            phone->bindValue(3, QString("555-01%1").arg(i % 100));
            ok = phone->exec();
        }
        email->bindValue(0, id);
        email->bindValue(1, id);
        email->bindValue(2, login + "@example.org");
        ok = ok && email->exec();
        for (int o = 0; ok && o < 3; ++o) {
            former->bindValue(0, ++formerId);
            former->bindValue(1, id);
            former->bindValue(2, sealed);
            former->bindValue(3, when);
            ok = former->exec();
        }
        log->bindValue(0, id);
        log->bindValue(1, when);
        ok = ok && log->exec();
    }
    return ok;
}

void BM_PreparedInsertsBaseline(benchmark::State& state) {
    BenchEnvironment& env = Environment();
    Kept<NBPgTestDatabase> kept;
    RunIterations(state, "the inserts failed", [&] {
        state.PauseTiming();
        auto& pg = kept.emplace_back(FreshPgDatabase());
        CQtDbConnection connection;
        if (pg) {
            connection.SetDriverName("QODBC");
            connection.SetDataSource(pg->DataSource().c_str());
            connection.SetUserName(pg->User().c_str());
            connection.SetPassword(pg->Password().c_str());
            connection.SetConnectionName("KHConvertBaseline", 0);
        }
        state.ResumeTiming();
        return pg && connection.Initialize(false, true) && connection.StartTransaction() &&
               InsertRowsPrepared(connection, env.m_nUsers) && connection.CommitTransaction();
    });
}

void BM_ConvertPostgreSQLToNative(benchmark::State& state) {
    BenchEnvironment& env = Environment();
    Kept<NBTempFolder> kept;
    RunIterations(state, "the conversion failed", [&] {
        state.PauseTiming();
        const NBTempFolder& folder = *kept.emplace_back(std::make_unique<NBTempFolder>());
        NBPgTestDatabase* source = env.PgSource();
        state.ResumeTiming();
        CKeyholmDbConverter converter(env.m_host);
        return source != nullptr &&
               converter.ConvertServerDb(*NBKHPgLocation(*source),
                                         *NBKHNativeLocation(folder.Root() + "/copy/"),
                                         nullptr) == 0;
    });
}

// The same users and log rows saved into a fresh native database in one
// transaction.
void BM_NativeSaveLoopBaseline(benchmark::State& state) {
    BenchEnvironment& env = Environment();
    Kept<NBTempFolder> folders;
    Kept<CHVUserList> lists;
    RunIterations(state, "a save failed", [&] {
        state.PauseTiming();
        const NBTempFolder& folder = *folders.emplace_back(std::make_unique<NBTempFolder>());
        CHVUserList& users = *lists.emplace_back(std::make_unique<CHVUserList>());
        FillUsers(users, env.m_nUsers);
        state.ResumeTiming();
        CKeyholmDB db(env.m_host);
        const bool ok =
            db.OpenServerDatabase(kConnectionTypeNative, CNBString(folder.Root().c_str()), true) &&
            SaveUsersAndLog(db, users);
        db.Close();
        db.CleanupForConversionUpgradeMove();
        return ok;
    });
}

// The account database's host with the PostgreSQL copy as its stored
// relational location.
class CPgSourceHost : public NBKHTestDbHost {
public:
    bool ReadServerDbLocation(int16_t /*connectionType*/, CServerDbLocation& location) override {
        NBPgTestDatabase* source = Environment().PgSource();
        return source != nullptr && NBKHPgLocation(*source)->CopyTo(location);
    }
};

void BM_CacheInitializeOnPostgreSQL(benchmark::State& state) {
    CPgSourceHost host;
    Kept<CKeyholmDbCache> kept;
    RunIterations(state, "the cache did not open", [&] {
        state.PauseTiming();
        const bool ready = Environment().PgSource() != nullptr;
        state.ResumeTiming();
        CKeyholmDbCache& cache = *kept.emplace_back(std::make_unique<CKeyholmDbCache>(host));
        return ready &&
               cache.Initialize(kConnectionTypeODBC, Environment().m_folder.Root().c_str(), false);
    });
    // The caches close after the timed loop.
}

// The same rows read through bare SELECTs, every value taken.
void BM_BareSelectBaseline(benchmark::State& state) {
    Kept<CQtDbConnection> kept;
    RunIterations(state, "the reads failed", [&] {
        state.PauseTiming();
        const NBPgTestDatabase* source = Environment().PgSource();
        state.ResumeTiming();
        if (source == nullptr) {
            return false;
        }
        const NBPgTestDatabase& pg = *source;
        CQtDbConnection& connection = *kept.emplace_back(std::make_unique<CQtDbConnection>());
        connection.SetDriverName("QODBC");
        connection.SetDataSource(pg.DataSource().c_str());
        connection.SetUserName(pg.User().c_str());
        connection.SetPassword(pg.Password().c_str());
        connection.SetConnectionName("KHCacheBaseline", 0);
        if (!connection.Initialize(false, true)) {
            return false;
        }
        int64_t values = 0;
        for (const char* table : {"KHUSER", "PHONENUM", "EMAIL", "OLDPASSWORD", "OLDUSERNAME",
                                  "KHLDAPSERVER", "SERVOPTN"}) {
            QSqlError error;
            QSqlQuery* query =
                connection.PreparedQuery(QString("SELECT * FROM %1").arg(table), error);
            if (query == nullptr || !query->exec()) {
                return false;
            }
            const int columns = query->record().count();
            while (query->next()) {
                for (int c = 0; c < columns; ++c) {
                    values += query->value(c).toString().size();
                }
            }
        }
        benchmark::DoNotOptimize(values);
        return true;
    });
}

BENCHMARK(BM_ConvertNativeToPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PreparedInsertsBaseline)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ConvertPostgreSQLToNative)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_NativeSaveLoopBaseline)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_CacheInitializeOnPostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BareSelectBaseline)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
