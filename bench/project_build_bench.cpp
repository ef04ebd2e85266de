// Making a native project against copying its files with cp, in one run.
//
// Build: CNBDbBuilder::CreateDatabaseWithDefaults of a new native project
// (folders, 53 tables and the owner lock, the default content).
// Copy: CNBDbBuilder::CreateDatabaseFromTemplate from such a project (the
// template tables' files copied and synced, the data tables created, the
// options reset).
// Baseline: cp of the same project's table files into a new folder, run
// through posix_spawn with an argument vector (no shell).
//
// Each builder benchmark reports its time as a multiple of the baseline
// measured in the same process ("x_cp").

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "serverbase/database/db_builder.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A project built once with the defaults, the template and the cp source.
const std::string& TemplateDir() {
    static NBTempFolder folder;
    static const std::string dir = [] {
        std::string path = folder.Root() + "/Template/";
        CNBProjCreateParam destination(kConnectionTypeNative, path.c_str(), nullptr, nullptr);
        CNBDbBuilder builder;
        if (builder.CreateDatabaseWithDefaults(&destination, "admin") != kBuildOK) {
            std::abort();
        }
        return path;
    }();
    return dir;
}

std::vector<std::string> TableFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(TemplateDir())) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool RunCp(const std::vector<std::string>& files, const std::string& target) {
    std::vector<std::string> args = {"cp", "-p"};
    args.insert(args.end(), files.begin(), files.end());
    args.push_back(target);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One cp of the project's files into a new folder, in seconds.
double CpOnce(const std::vector<std::string>& files) {
    NBTempFolder folder;
    const std::string target = folder.Root() + "/Copy";
    fs::create_directory(target);
    const auto start = std::chrono::steady_clock::now();
    if (!RunCp(files, target)) {
        std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CpSeconds() {
    static const double seconds = [] {
        const std::vector<std::string> files = TableFiles();
        std::vector<double> runs;
        for (int i = 0; i < 9; ++i) {
            runs.push_back(CpOnce(files));
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}

void BM_CpProjectFiles(benchmark::State& state) {
    const std::vector<std::string> files = TableFiles();
    for (auto _ : state) {
        state.SetIterationTime(CpOnce(files));
    }
    state.counters["files"] = static_cast<double>(files.size());
}

template <class Build>
void TimeBuilds(benchmark::State& state, Build build) {
    double total = 0;
    for (auto _ : state) {
        NBTempFolder folder;
        const std::string dir = folder.Root() + "/P/";
        const auto start = std::chrono::steady_clock::now();
        if (build(dir) != kBuildOK) {
            state.SkipWithError("the build failed");
            return;
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        total += took;
    }
    state.counters["x_cp"] = total / static_cast<double>(state.iterations()) / CpSeconds();
}

void BM_BuildWithDefaults(benchmark::State& state) {
    TimeBuilds(state, [](const std::string& dir) {
        CNBProjCreateParam destination(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
        CNBDbBuilder builder;
        return builder.CreateDatabaseWithDefaults(&destination, "admin");
    });
}

void BM_CopyFromTemplate(benchmark::State& state) {
    TimeBuilds(state, [](const std::string& dir) {
        CNBProjCreateParam source(kConnectionTypeNative, TemplateDir().c_str(), nullptr, nullptr);
        CNBProjCreateParam destination(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
        CNBDbBuilder builder;
        return builder.CreateDatabaseFromTemplate(&destination, &source);
    });
}

}  // namespace

BENCHMARK(BM_CpProjectFiles)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_BuildWithDefaults)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_CopyFromTemplate)->UseManualTime()->MinTime(2.0);
