// The in-place upgrade of a 6.0 server database holding 1,000,000 log rows
// and 10,000 queued messages (one recipient each), against its baseline:
// the engine appending the same rows to the fresh tables of a new server
// database in one transaction. The old database is written once by the
// tests' fixture writer and copied afresh for each upgrade; the peak RSS
// of the run is printed beside the rows' size, and each side's syncs and
// bytes written, which bound the work.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_ratio.h"
#include "bench/io_count.h"
#include "bench/server_db_bench_host.h"
#include "common/log_hook.h"
#include "platform/codebase/nbcb.h"
#include "server/upgrade/server_db_converter.h"
#include "serverbase/codebase/cb_db_connection.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "tests/fixtures/legacy/old_server_db_fixture.h"

namespace nb_server_db_upgrade_bench {

namespace fs = std::filesystem;

constexpr size_t kLogRows = 1000000;
constexpr size_t kMails = 10000;

// Never destroyed, so that the exit handler still finds it.
const std::string& Root() {
    static const std::string& root = *new std::string([] {
        std::string pattern = fs::temp_directory_path().string() + "/nbupgbench.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        // Gigabytes of copies: gone when the program ends.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Root(), ignored);
        });
        return pattern;
    }());
    return root;
}

// The old database, written once.
const std::string& Template() {
    static const std::string dir = [] {
        const std::string folder = Root() + "/template/";
        fs::create_directories(folder);
        nb_legacy_fixture::OldServerDb db;
        db.bulkLog = kLogRows;
        db.bulkMail = kMails;
        nb_legacy_fixture::WriteOldServerDb(folder, db);
        return folder;
    }();
    return dir;
}

void CopyFolder(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

long PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void QuietLog(int32_t, const char*, int32_t, const char*, const char*) {}

// The syncs and bytes written from its making.
struct SIoMark {
    int64_t syncs = NBSyncCount();
    int64_t bytes = NBWrittenBytes();
};

// The syncs and bytes of the timed parts, per iteration.
struct SIoSpent {
    int64_t syncs = 0;
    int64_t bytes = 0;
    void Add(const SIoMark& mark) {
        syncs += NBSyncCount() - mark.syncs;
        bytes += NBWrittenBytes() - mark.bytes;
    }
    void Report(benchmark::State& state) const {
        const double runs = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1;
        state.counters["syncs"] = static_cast<double>(syncs) / runs;
        state.counters["written_MB"] = static_cast<double>(bytes >> 20) / runs;
    }
};

void BM_UpgradeInPlace(benchmark::State& state) {
    CBenchServerDbHost host(Root() + "/", "{0C0FFEE0-0000-4000-8000-00000000BE01}");
    host.m_bFlush = false;
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    const std::string dir = Root() + "/upgrade/";
    SIoSpent spent;
    for (auto _ : state) {
        state.PauseTiming();
        CopyFolder(Template(), dir);
        state.ResumeTiming();
        const SIoMark mark;
        CServerDbConverter converter;
        const int32_t code = converter.PerformUpgrade(dir.c_str());
        spent.Add(mark);
        if (code != 0) {
            state.SkipWithError(("the upgrade failed with code " + std::to_string(code)).c_str());
            break;
        }
    }
    SetLogServerMessageHook(previous);
    state.counters["rows"] = static_cast<double>(kLogRows + 2 * kMails);
    state.counters["old_MB"] = static_cast<double>(fs::file_size(Template() + "MSGLOG.NBT") >> 20);
    state.counters["peak_rss_MB"] = static_cast<double>(PeakRssMb());
    spent.Report(state);
}

// The same rows appended by the engine itself to a new server database's
// tables, indexes kept, in one transaction.
void BM_EngineAppendBaseline(benchmark::State& state) {
    CBenchServerDbHost host(Root() + "/", "{0C0FFEE0-0000-4000-8000-00000000BE02}");
    const NBLogHook previous = SetLogServerMessageHook(QuietLog);
    const std::string dir = Root() + "/baseline/";
    SIoSpent spent;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        CNBServerDbBuilder builder(true);
        builder.SetInsertDefaults(false);
        if (!builder.BuildCodeBaseServerDbInDirectory(dir.c_str())) {
            state.SkipWithError("the build failed");
            break;
        }
        state.ResumeTiming();
        const SIoMark mark;
        CCbDbConnection connection;
        connection.Initialize(dir.c_str(), false);
        nbcb::Code4& c4 = connection.GetCode4();
        auto open = [&](const char* table) {
            nbcb::DATA4* data = nullptr;
            CNBString path;
            connection.BuildDataFilePath(path, table);
            connection.OpenDataFile(data, path.GetText(), CCbDbConnection::kKeepAccessMode);
            connection.BuildIndexFilePath(path, table);
            nbcb::i4open(data, path.GetText());
            return data;
        };
        nbcb::DATA4* log = open("MSGLOG");
        nbcb::DATA4* mail = open("MAILMSG");
        nbcb::DATA4* recipients = open("MAILRECP");
        nbcb::code4tranStart(&c4);
        auto append = [](nbcb::DATA4* data, const nb_legacy_fixture::OldRow& row,
                         const std::vector<const char*>& names) {
            nbcb::d4appendStart(data, 0);
            nbcb::d4blank(data);
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == nullptr) {
                    continue;
                }
                nbcb::Field4memo field(data, names[i]);
                if (field.Type() == 'T') {
                    field.AssignDateTime(row.values[i].c_str());
                } else if (field.Type() == 'M') {
                    field.Assign(row.values[i].c_str());
                } else {
                    field.Field4::Assign(row.values[i].c_str());
                }
            }
            nbcb::d4append(data);
        };
        for (size_t i = 0; i < kLogRows; ++i) {
            append(log, nb_legacy_fixture::BulkLogRow(i),
                   {"idRecord", "LogDate", "Level", "Message", "ErrorNum", "Database", "UserName"});
        }
        for (size_t i = 0; i < kMails; ++i) {
            append(mail, nb_legacy_fixture::BulkMailRow(i, true),
                   {"idRecord", "dateSent", "SenderAddr", "SenderName", "Subject", "BodyText",
                    "MsgPerRecp", "dateLstTry", "NumOfTries", "MsgHTML"});
            append(recipients, nb_legacy_fixture::BulkRecipientRow(i),
                   {"idRecord", "idMailMsg", "Name", "Address", "AddrType", "RecipType",
                    "CldNotSend"});
        }
        if (nbcb::code4tranCommit(&c4) != 0) {
            state.SkipWithError("the commit failed");
        }
        nbcb::d4close(log);
        nbcb::d4close(mail);
        nbcb::d4close(recipients);
        connection.Uninitialize();
        spent.Add(mark);
    }
    SetLogServerMessageHook(previous);
    state.counters["rows"] = static_cast<double>(kLogRows + 2 * kMails);
    state.counters["peak_rss_MB"] = static_cast<double>(PeakRssMb());
    spent.Report(state);
}

BENCHMARK(BM_EngineAppendBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpgradeInPlace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace nb_server_db_upgrade_bench

// Goal: the upgrade within 1.5 times the engine's own append of its rows.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("server_db_upgrade_bench", "upgrade_of_engine_append",
               runs.RealSeconds("BM_UpgradeInPlace/iterations:1"),
               runs.RealSeconds("BM_EngineAppendBaseline/iterations:1"), "<=", 1.5);
    return 0;
}
