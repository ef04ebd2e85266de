// The in-place upgrade of a "1.0b" native account database of 100,000 users
// (one phone number and one e-mail address each, which travel as files),
// against its baseline: the same users saved by the native save loop
// (CKeyholmDB::SaveUserRecord, one transaction each, as the upgrade saves
// them) into a freshly built account database, plus copying the unchanged
// table files beside them. The old database is written once by the tests'
// old-table writer and copied afresh for each upgrade. NB_BENCH_USERS
// overrides the user count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "accountserver/database/keyholm_db.h"
#include "accountserver/database/keyholm_db_converter.h"
#include "accountserver/database/kh_server_db_builder.h"
#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "model/serverdb/server_db_location.h"
#include "model/users/hv_user.h"
#include "serverbase/tables/connection_types.h"
#include "tests/fixtures/keyholm10b/keyholm10b_layouts.h"
#include "tests/support/kh_test_db_host.h"
#include "tests/support/temp_folder.h"

namespace nb_keyholm_upgrade_bench {

namespace fs = std::filesystem;
using nb_keyholm10b_fixture::OldRow;

size_t UserCount() {
    const char* text = std::getenv("NB_BENCH_USERS");
    return text != nullptr && std::atol(text) > 0 ? static_cast<size_t>(std::atol(text)) : 100000;
}

// Gigabytes of copies: gone when the program ends.
const std::string& Root() {
    static const NBTempFolder folder;
    return folder.Root();
}

std::string Login(size_t i) {
    return "user" + std::to_string(i);
}

nb_keyholm10b_fixture::User10b BenchUser(size_t i) {
    nb_keyholm10b_fixture::User10b user(static_cast<int>(i + 1), "First" + std::to_string(i),
                                        "Last" + std::to_string(i), Login(i), "Harbour7");
    user.company = "Example Ltd";
    user.address = "1 Main Street";
    user.passwordChanged = "2019030410:11:12";
    return user;
}

// The old database, written once.
const std::string& Template() {
    static const std::string dir = [] {
        using namespace nb_keyholm10b_fixture;
        const std::string folder = Root() + "/template/";
        fs::create_directories(folder);
        const size_t count = UserCount();
        nb_legacy_fixture::WriteOldTable(folder, OwnerLockTable("1.0b"));
        nb_legacy_fixture::WriteOldTable(folder, UserTable(), true, count,
                                         [](size_t i) { return UserRow(BenchUser(i)); });
        for (const char* last : {"Number", "Address"}) {
            const std::string name = std::string(last) == "Number" ? "PHONENUM" : "EMAIL";
            nb_legacy_fixture::WriteOldTable(folder, ContactTable(name, last), true, count,
                                             [&](size_t i) {
                                                 const std::string id = std::to_string(i + 1);
                                                 return OldRow({id, id, "1", Login(i) + "@x.test"});
                                             });
        }
        for (const OldTable& table :
             {ServerOptionsTable(), PhoneEmailTypeTable(), OldPasswordTable(), MessageLogTable()}) {
            nb_legacy_fixture::WriteOldTable(folder, table);
        }
        return folder;
    }();
    return dir;
}

void CopyFolder(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

void QuietLog(int32_t, const char*, int32_t, const char*, const char*) {}

void BM_UpgradeInPlace(benchmark::State& state) {
    NBKHTestDbHost host;
    const std::string dir = Root() + "/upgrade/";
    Template();
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    for (auto _ : state) {
        state.PauseTiming();
        CopyFolder(Template(), dir);
        state.ResumeTiming();
        CKeyholmDbConverter converter(host);
        const int32_t code = converter.PerformUpgrade(CNBString(dir.c_str()));
        if (code != 0) {
            state.SkipWithError(("the upgrade failed with code " + std::to_string(code)).c_str());
            break;
        }
    }
    SetLogServerMessageHook(previous);
    state.counters["users"] = static_cast<double>(UserCount());
}

// The same users saved one by one into a new account database opened as
// the upgrade opens its own, then the unchanged tables copied beside it.
void BM_SaveLoopBaseline(benchmark::State& state) {
    NBKHTestDbHost host;
    const std::string dir = Root() + "/baseline/";
    const size_t count = UserCount();
    Template();
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        CKHServerDbBuilder builder(false);
        builder.SetInsertDefaults(false);
        if (!builder.BuildCodeBaseServerDbInDirectory(dir.c_str())) {
            state.SkipWithError("the build failed");
            break;
        }
        std::vector<std::unique_ptr<CHVUser>> users;
        users.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const nb_keyholm10b_fixture::User10b old = BenchUser(i);
            auto user = std::make_unique<CHVUser>();
            user->SetRecordID(old.id);
            user->SetFirstName(old.first.c_str());
            user->SetLastName(old.last.c_str());
            user->SetLoginName(old.login.c_str());
            user->SetPassword(old.password.c_str());
            user->SetCompany(old.company.c_str());
            user->SetAddress(old.address.c_str());
            CHVDateTime changed;
            changed.SetFromStorageText(old.passwordChanged.c_str(), true);
            user->SetPasswordChanged(changed);
            users.push_back(std::move(user));
        }
        CServerDbLocation location;
        location.m_nType = kConnectionTypeNative;
        location.m_strDirectory.Assign(dir.c_str());
        auto db = std::make_unique<CKeyholmDB>(host);
        db->SetConversionMode(true);
        state.ResumeTiming();
        if (!db->Initialize(location, true, true)) {
            state.SkipWithError("the new database did not open");
            break;
        }
        for (const std::unique_ptr<CHVUser>& user : users) {
            if (db->SaveUserRecord(user.get(), true) == -1) {
                state.SkipWithError("a save failed");
                break;
            }
        }
        db->CleanupForConversionUpgradeMove();
        for (const char* table :
             {"SERVOPTN", "PHONEEMAILTYPE", "PHONENUM", "EMAIL", "OLDPASSWORD"}) {
            for (const char* extension : {".NBT", ".NBI"}) {
                const std::string name = std::string(table) + extension;
                CopyPath((Template() + name).c_str(), (dir + name).c_str(), false);
            }
        }
        state.PauseTiming();
        db.reset();
        users.clear();
        state.ResumeTiming();
    }
    SetLogServerMessageHook(previous);
    state.counters["users"] = static_cast<double>(count);
}

BENCHMARK(BM_SaveLoopBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpgradeInPlace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace nb_keyholm_upgrade_bench
