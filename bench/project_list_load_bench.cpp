// 250 small native projects loaded through the project list, as the server
// loads them at start-up: what the process holds afterwards.
//
// A native server database built by CNBServerDbBuilder in a temporary
// program folder; one project made there by CreateNewProject (the project
// builder's defaults) and copied to 249 more folders; one NBDBS row each.
// Then InitializeHVDatabaseList and LoadNextProjectIntoCache until it
// answers false, each project into the list's stand-in cache.
//
// Counters: the projects loaded, the resident set (VmRSS) and its peak
// (VmHWM), and the open descriptors (the entries of /proc/self/fd), each
// before the list is built (the baseline: the server database open, the
// projects on disk) and after the last load, with the growth per project
// and the descriptor limit. A project that fails to load is named on stderr
// with its status, and the lines logged up to the first failure.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench/server_db_bench_host.h"
#include "common/log_hook.h"
#include "model/serverdb/db_project.h"
#include "model/users/hv_user.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/serverdb/server_db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kProjects = 250;
constexpr char kServerUUID[] = "{0C0FFEE0-0000-4000-8000-00000000BE02}";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "project_list_load_bench: %s\n", what.c_str());
    std::abort();
}

// What was logged up to the first failed load, for its report.
constexpr char kNotLoaded[] = "was not loaded";
std::mutex g_logMutex;
std::vector<std::string> g_log;
bool g_bFailureSeen = false;
void KeepLog(int32_t kind, const char* text, int32_t errorNumber, const char* dbDir, const char*) {
    std::lock_guard<std::mutex> guard(g_logMutex);
    if (g_bFailureSeen || text == nullptr) {
        return;
    }
    char line[1024];
    std::snprintf(line, sizeof line, "[%d] %s (%d) %s", static_cast<int>(kind), text,
                  static_cast<int>(errorNumber), dbDir != nullptr ? dbDir : "");
    g_log.emplace_back(line);
    g_bFailureSeen = std::string(text).find(kNotLoaded) != std::string::npos;
}

// A kB figure of /proc/self/status.
double StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr);
        }
    }
    return 0;
}

double OpenDescriptors() {
    double count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    // The iterator's own descriptor.
    return count - 1;
}

std::string ProjectName(int32_t i) {
    char text[16];
    std::snprintf(text, sizeof text, "P%03d", static_cast<int>(i));
    return text;
}

void BM_LoadNativeProjectsThroughTheList(benchmark::State& state) {
    NBTempFolder folder;
    if (!folder.Ok()) {
        Fail("no temporary folder");
    }
    const std::string appDir = folder.Root() + "/";
    const std::string serverDir = appDir + "NBServDb/";
    {
        CNBServerDbBuilder builder(false);
        if (!builder.BuildCodeBaseServerDbInDirectory(serverDir.c_str())) {
            Fail("the server database could not be built");
        }
    }
    const NBLogHook previous = SetLogServerMessageHook(KeepLog);
    for (auto _ : state) {
        CBenchServerDbHost host(appDir, kServerUUID);
        CNimbraServerDB db;
        if (!db.Initialize(kConnectionTypeNative)) {
            Fail("the server database did not open");
        }
        if (db.CreateNewProject(ProjectName(0).c_str(), false, 0, "admin") != 0) {
            Fail("the first project could not be built");
        }
        const std::string projects = serverDir + "NBDbs/";
        for (int32_t i = 1; i < kProjects; ++i) {
            fs::copy(projects + ProjectName(0), projects + ProjectName(i),
                     fs::copy_options::recursive);
        }
        for (int32_t i = 0; i < kProjects; ++i) {
            CNBDbProject definition;
            definition.m_strDescription.Assign(ProjectName(i).c_str());
            definition.SetDbPath(ProjectName(i).c_str());
            definition.m_nListOrder = static_cast<int16_t>(i + 1);
            definition.m_strProjectVersion.Assign(CHalvornServerDB::kServerDatabaseVersion);
            CNBString directory;
            if (db.SaveDbProjectRecord(&definition, directory) == -1) {
                Fail("the definition of " + ProjectName(i) + " could not be saved");
            }
        }
        g_log.clear();
        g_bFailureSeen = false;
        const double rssBefore = StatusKb("VmRSS");
        const double peakBefore = StatusKb("VmHWM");
        const double fdsBefore = OpenDescriptors();

        const auto start = std::chrono::steady_clock::now();
        if (!db.InitializeHVDatabaseList()) {
            Fail("the project list was not built");
        }
        int32_t rounds = 0;
        while (db.LoadNextProjectIntoCache()) {
            ++rounds;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        const double rssAfter = StatusKb("VmRSS");
        const double peakAfter = StatusKb("VmHWM");
        const double fdsAfter = OpenDescriptors();
        int32_t loaded = 0;
        int32_t failed = 0;
        CHVDbList* list = db.GetDbList();
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            const CHVDbListItem* item = list->GetItemAt(i);
            if (item->m_nLoadStatus == kLoadStatusLoaded) {
                ++loaded;
                continue;
            }
            if (failed++ == 0) {
                CNBString text;
                item->GetLoadStatusText(text);
                std::fprintf(stderr,
                             "project_list_load_bench: first not loaded: %s (list position "
                             "%d), status %d %s\n",
                             item->m_strProjectName.GetText(), static_cast<int>(i),
                             static_cast<int>(item->m_nLoadStatus), text.GetText());
            }
        }
        if (failed > 0) {
            std::fprintf(stderr, "project_list_load_bench: %d of %d not loaded\n",
                         static_cast<int>(failed), static_cast<int>(kProjects));
        }
        if (g_bFailureSeen) {
            // The lines that led to the first failure.
            const size_t first = g_log.size() > 12 ? g_log.size() - 12 : 0;
            for (size_t i = first; i < g_log.size(); ++i) {
                std::fprintf(stderr, "project_list_load_bench: logged: %s\n", g_log[i].c_str());
            }
        }
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);

        state.SetIterationTime(seconds);
        state.counters["projects"] = kProjects;
        state.counters["loaded"] = loaded;
        state.counters["rounds"] = rounds;
        state.counters["rss_before_MB"] = rssBefore / 1024;
        state.counters["rss_after_MB"] = rssAfter / 1024;
        state.counters["peak_before_MB"] = peakBefore / 1024;
        state.counters["peak_after_MB"] = peakAfter / 1024;
        state.counters["rss_per_project_kB"] = loaded > 0 ? (rssAfter - rssBefore) / loaded : 0;
        state.counters["fds_before"] = fdsBefore;
        state.counters["fds_after"] = fdsAfter;
        state.counters["fds_per_project"] = loaded > 0 ? (fdsAfter - fdsBefore) / loaded : 0;
        state.counters["fd_limit"] = static_cast<double>(limit.rlim_cur);
        db.CloseAllDatabases();
    }
    SetLogServerMessageHook(previous);
}
BENCHMARK(BM_LoadNativeProjectsThroughTheList)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
