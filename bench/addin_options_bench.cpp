// The add-in options with 500 workspace associations in the user's settings
// store, each against its baseline in the same run:
// - BM_LoadAddInOptions: LoadAddInOptions (every association, its password
//   opened); baseline BM_Baseline_StoreReads: the store's reads of the same
//   keys' values. Target: within 2x.
// - BM_SaveAddInOptions: SaveAddInOptions of the options as loaded;
//   baseline BM_Baseline_StoreWrites: the store's writes of the same values.
//   Target: within 2x.
// - BM_FindWorkspaceLogin: the association of a path that only the last one
//   names; baseline BM_Baseline_FileNameLoop: a plain loop comparing the
//   path's file name with 500 file names, case ignored, byte by byte.
//   Target: within 2x.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "addins/addin_options.h"
#include "bench/bench_ratio.h"
#include "platform/registry/key_store.h"

namespace nb_addin_options_bench {

// Both the load benchmark and the store-read baseline check their results against this count.
constexpr int32_t kAssociations = 500;
// The key with one subkey for each association; the baselines list its subkeys to find them.
const std::string kList = std::string(kAddInOptionsKey) + "\\OverrideList";

// Aborts the whole program, so a step that went wrong never ends in a ratio.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "addin_options_bench: %s\n", what);
    std::abort();
}

// Each index has its own folder and file name: 498 gives
// /home/dev/src/project498/Workspace498.dsw.
std::string Location(int32_t i) {
    return "/home/dev/src/project" + std::to_string(i) + "/Workspace" + std::to_string(i) + ".dsw";
}

// A store holding the options, made once.
class COptionsFixture {
public:
    static COptionsFixture& Get() {
        // Filled on the first call. The benchmarks that use it call Get before their loops, so
        // writing the 500 associations is not timed.
        static COptionsFixture* fixture = new COptionsFixture();
        return *fixture;
    }
    CNBKeyStore& Store() { return m_store; }

private:
    // m_strFolder is declared before m_store, so the folder exists by the time the store is given
    // its path.
    COptionsFixture() : m_strFolder(MakeFolder()), m_store(NBRegHive::kUser, m_strFolder) {
        CAddInOptions options;
        options.m_nWSOpenedOption = kWSOpenedAssociated;
        options.m_defaultLogin.m_strServerName = "Build server";
        options.m_defaultLogin.m_strPassword = "default password";
        for (int32_t i = 0; i < kAssociations; ++i) {
            auto entry = std::make_unique<CWSSpecificLoginInfo>(kWSTypeDevStudio);
            entry->m_strLocation = Location(i).c_str();
            // Set for odd entries and clear for even ones, 250 of each. Entry 498 has it clear,
            // which lets BM_FindWorkspaceLogin find it by file name from another folder.
            entry->m_bSaveFullPath = i % 2;
            entry->m_strServerName = "Build server";
            entry->m_nProjectId = i + 1;
            entry->m_strProjectName = ("Project " + std::to_string(i)).c_str();
            entry->m_strUserName = ("developer" + std::to_string(i)).c_str();
            entry->m_strPassword = "a password of some length";
            options.m_associations.Append(std::move(entry));
        }
        if (!SaveAddInOptions(options, m_store)) {
            Fail("the options were not saved");
        }
    }
    static std::string MakeFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "addin_options_bench_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder's name
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("no folder");
        }
        return pattern;
    }

    std::string m_strFolder;
    CNBKeyStore m_store;
};

void BM_LoadAddInOptions(benchmark::State& state) {
    CNBKeyStore& store = COptionsFixture::Get().Store();
    for (auto _ : state) {
        // New in each pass, so the count below is that of one load; building and destroying the
        // options is part of the measured time.
        CAddInOptions options;
        if (!LoadAddInOptions(options, store) ||
            options.m_associations.GetCount() != static_cast<uint32_t>(kAssociations)) {
            Fail("the options did not load");
        }
    }
}

void BM_Baseline_StoreReads(benchmark::State& state) {
    CNBKeyStore& store = COptionsFixture::Get().Store();
    for (auto _ : state) {
        std::vector<CNBRegNamedValue> values;
        std::vector<std::string> names;
        size_t read = 0;
        store.GetValues(kAddInOptionsKey, values);
        store.GetValues(std::string(kAddInOptionsKey) + "\\DefaultLogin", values);
        store.GetSubkeyNames(kList, names);
        for (const std::string& name : names) {
            // Emptied for each key so that size() counts that key's values alone. The two reads
            // before the loop are timed but not counted.
            values.clear();
            store.GetValues(kList + "\\" + name, values);
            read += values.size();
        }
        // Eight values for each association, 500 * 8 = 4000 in all. Another total means the
        // baseline no longer reads what the options store, and the comparison would not hold.
        if (read != static_cast<size_t>(kAssociations) * 8) {
            Fail("the baseline read other values");
        }
    }
}

void BM_SaveAddInOptions(benchmark::State& state) {
    CNBKeyStore& store = COptionsFixture::Get().Store();
    // Loaded once, outside the loop, so that only saving is timed and each pass writes the same
    // options.
    CAddInOptions options;
    if (!LoadAddInOptions(options, store)) {
        Fail("the options did not load");
    }
    for (auto _ : state) {
        if (!SaveAddInOptions(options, store)) {
            Fail("the options were not saved");
        }
    }
}

void BM_Baseline_StoreWrites(benchmark::State& state) {
    CNBKeyStore& store = COptionsFixture::Get().Store();
    // The values as stored, read once.
    std::vector<std::pair<std::string, std::vector<CNBRegNamedValue>>> keys;
    std::vector<std::string> names;
    store.GetSubkeyNames(kList, names);
    // The two fixed keys come first and the associations follow, which makes 502 SetValues calls
    // in each timed pass.
    for (const std::string& path :
         {std::string(kAddInOptionsKey), std::string(kAddInOptionsKey) + "\\DefaultLogin"}) {
        keys.emplace_back(path, std::vector<CNBRegNamedValue>());
        // Read straight into the vector just appended, next to its path, so the timed loop copies
        // nothing.
        store.GetValues(path, keys.back().second);
    }
    for (const std::string& name : names) {
        keys.emplace_back(kList + "\\" + name, std::vector<CNBRegNamedValue>());
        store.GetValues(keys.back().first, keys.back().second);
    }
    for (auto _ : state) {
        for (const auto& [path, values] : keys) {
            if (!store.SetValues(path, values)) {
                Fail("the baseline did not write");
            }
        }
    }
}

void BM_FindWorkspaceLogin(benchmark::State& state) {
    CAddInOptions options;
    if (!LoadAddInOptions(options, COptionsFixture::Get().Store())) {
        Fail("the options did not load");
    }
    // Path-invariant, so every entry is looked at.
    const std::string path = "C:\\elsewhere\\WORKSPACE498.DSW";
    for (auto _ : state) {
        // The path shares only its file name with entry 498, and that in another case. The type
        // has to be the one the fixture gave its entries, or nothing is found.
        const CWSSpecificLoginInfo* found =
            options.m_associations.FindWorkspaceLogin(path.c_str(), kWSTypeDevStudio);
        if (found == nullptr) {
            Fail("the association was not found");
        }
        benchmark::DoNotOptimize(found);
    }
}

// The plain comparison, compiled as the code it is set against.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    // Ends most comparisons of unlike length early. The name looked for has 16 characters, so only
    // Workspace100.dsw to Workspace499.dsw, 400 of the 500, reach the byte loop.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, and a plain char above 127 can
        // be negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

void BM_Baseline_FileNameLoop(benchmark::State& state) {
    std::vector<std::string> fileNames;
    for (int32_t i = 0; i < kAssociations; ++i) {
        const std::string location = Location(i);
        // Location(3) leaves Workspace3.dsw. Without a separator find_last_of gives npos, and npos
        // + 1 is 0, so the whole text would be kept.
        fileNames.push_back(location.substr(location.find_last_of("/\\") + 1));
    }
    const std::string path = "C:\\elsewhere\\WORKSPACE498.DSW";
    for (auto _ : state) {
        // Cut out again in each pass, since a lookup starts from the full path.
        const std::string name = path.substr(path.find_last_of("/\\") + 1);
        const std::string* found = nullptr;
        // No break after a match, so all 500 names are compared although the match is at index
        // 498.
        for (const std::string& candidate : fileNames) {
            if (EqualIgnoringCase(candidate, name)) {
                found = &candidate;
            }
        }
        if (found == nullptr) {
            Fail("the baseline found nothing");
        }
        // Keeps the compiler from dropping the search because its result is otherwise unused.
        benchmark::DoNotOptimize(found);
    }
}

}  // namespace nb_addin_options_bench

using namespace nb_addin_options_bench;

// main looks the times up by these function names, so a renamed benchmark has to be renamed there
// as well.
BENCHMARK(BM_LoadAddInOptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StoreReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAddInOptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StoreWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWorkspaceLogin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_FileNameLoop)->Unit(benchmark::kMicrosecond);

// Goals: each within twice its baseline.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    // The ratios need the kept runs, so they are not reported when this fails.
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    // The benchmark under test comes first and its baseline second: a 3 ms load against 2 ms of
    // reads is 1.5, within the limit of 2.
    runs.Ratio("addin_options_bench", "load_of_store_reads",
               runs.RealSeconds("BM_LoadAddInOptions"), runs.RealSeconds("BM_Baseline_StoreReads"),
               "<=", 2);
    runs.Ratio("addin_options_bench", "save_of_store_writes",
               runs.RealSeconds("BM_SaveAddInOptions"), runs.RealSeconds("BM_Baseline_StoreWrites"),
               "<=", 2);
    runs.Ratio("addin_options_bench", "find_of_file_name_loop",
               runs.RealSeconds("BM_FindWorkspaceLogin"),
               runs.RealSeconds("BM_Baseline_FileNameLoop"), "<=", 2);
    return 0;
}
