// The cache's walks over every issue when a value or a user goes, and its
// renumbering, each against its floor in the same run.
//
// Replace: CNimbraDbCache::ReplaceFieldItemInDefects of a priority over the
// filter benchmark's 100,000 issues (held by a loaded native default
// project), priority 2 to 1 and back. Floor: BM_BareLoopReplacePriority,
// the same walk with the getter, the setter and a vector of changed ids.
// Delete: CNimbraDbCache::DeleteUserRecord of one of the 50 users named by
// those issues (entered-by, found-by, event users and assignees, each then
// recomputing its state), with the database's deletion of the user's rows.
// Floor: BM_BareLoopFindUser, a walk reading the same ids, changing none.
// Renumber: CNimbraDbCache::RenumberDefects of all 10,000 stored issues of
// a native project (alternately from 1 and from 20,001). Floor:
// CNimbraDatabase::RenumberDefectRecord alone on a copy of the project, with
// the same list of new numbers built by hand.
// Notices: CChangeNotificationList::AddUnique of 10,000 distinct issue
// notices and of the same again (all dropped as repeats), against a
// std::unordered_set of (id, kind) pairs.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/filter_bench_project.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/change_notification.h"
#include "model/items/reported_by.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/defect_merge_lists.h"
#include "serverbase/database/nimbra_database.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"

namespace {

constexpr char kUuid[] = "{3E5A7C10-2B4D-4F60-8A1B-C0D2E4F60812}";
constexpr int32_t kRenumberedIssues = 10000;

// Ends the process through abort, which runs no static destructors, so after a failure the folder
// from Root() stays on disk.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "cache_record_ops_bench: %s\n", what);
    std::abort();
}

// A folder of its own, removed at exit.
const std::string& Root() {
    static const struct Folder {
        std::string path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "cache_record_ops_XXXXXX").string();
            // mkdtemp replaces the six X characters in place, which is why it gets the string's
            // own writable buffer; the path is copied only after that.
            if (mkdtemp(pattern.data()) == nullptr) {
                Fail("mkdtemp");
            }
            path = pattern;
        }
        ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    return folder.path;
}

// Returns the folder with its trailing slash, the form in which Load and OpenDatabase receive it.
// Each project needs a name of its own, as the name is the only part that differs under Root().
std::string BuildProject(const char* name) {
    const std::string dir = Root() + "/" + name + "/";
    CNBProjCreateParam destination(kConnectionTypeNative, dir.c_str(), nullptr, nullptr);
    CNBDbBuilder builder;
    if (builder.CreateDatabaseWithDefaults(&destination, "padmin") != kBuildOK) {
        Fail("a project was not built");
    }
    return dir;
}

void Load(CNimbraDbCache& cache, const std::string& dir) {
    int32_t lockStatus = 0;
    if (!cache.Initialize(1, dir.c_str(), false, &lockStatus, kConnectionTypeNative, -1, kUuid)) {
        Fail("a project was not loaded");
    }
}

// --- 100,000 issues in a loaded project

struct CWideProject {
    // The cache plus the ids its saves gave the new users, in saving order; BM_DeleteUserRecord
    // uses them up from the front.
    CNimbraDbCache cache;
    std::vector<int32_t> users;

    CWideProject() {
        Load(cache, BuildProject("Wide"));
        // The project's users take the ids the generated issues name.
        for (int32_t n = 1; n < nb_filter_bench::kUsers; ++n) {
            CUser user;
            const std::string login = "user" + std::to_string(n);
            user.SetLoginName(login.c_str());
            user.SetFirstName("Bench");
            user.SetLastName(login.c_str());
            int32_t id = -1;
            if (cache.SaveUserRecord(user, -1, &id, false) != 0) {
                Fail("a user was not saved");
            }
            users.push_back(id);
        }
        nb_filter_bench::CFilterBenchProject generated;
        // Taken only after the users are saved and the issues generated, so it covers just the
        // change to the list. Declared after the generated project, it is also released before
        // that is destroyed.
        CHVDbCacheLock lock(&cache);
        if (!lock.WriteLock()) {
            Fail("no write lock");
        }
        for (std::unique_ptr<CDefect>& issue : generated.issues) {
            // release() hands the issue over to the list and leaves a null behind, so destroying
            // the generated project does not free it a second time.
            cache.GetDefectList().AddItem(issue.release());
        }
    }
    ~CWideProject() { cache.Uninitialize(); }
};

// Shared by the replace and delete benchmarks and their floors, so each starts from the priorities
// and users the one before it left. Its constructor calls Root(), so the folder is finished first
// and, statics being destroyed in reverse order, is removed only after this cache is
// uninitialized.
CWideProject& Wide() {
    static CWideProject project;
    return project;
}

// The first pass merges the two priorities; later passes move the merged group back and forth.
// With 3 issues at priority 2 and 4 at priority 1, the first pass changes 3 and each later one 7.
// The "changed" counter holds the count of the last pass.
void BM_ReplaceFieldItemInDefects(benchmark::State& state) {
    CWideProject& project = Wide();
    const int32_t prio = NBKindCode("prio");
    int32_t from = 2;
    int32_t to = 1;
    size_t changed = 0;
    for (auto _ : state) {
        CChangeNotificationList notifications;
        // Held by the caller around the replacement and taken again in each iteration, so its cost
        // is part of the time; the bare loop takes no lock.
        CHVDbCacheLock lock(&project.cache);
        if (!lock.WriteLock()) {
            Fail("no write lock");
        }
        project.cache.ReplaceFieldItemInDefects(prio, from, to, notifications);
        changed = static_cast<size_t>(notifications.GetEntryCount());
        std::swap(from, to);
    }
    state.counters["changed"] = static_cast<double>(changed);
    state.SetItemsProcessed(state.iterations() * project.cache.GetDefectList().GetCount());
}
BENCHMARK(BM_ReplaceFieldItemInDefects)->Unit(benchmark::kMillisecond);

void BM_BareLoopReplacePriority(benchmark::State& state) {
    CDefectList& issues = Wide().cache.GetDefectList();
    int32_t from = 2;
    int32_t to = 1;
    for (auto _ : state) {
        std::vector<int32_t> changed;
        // List positions run from 1 to GetCount() inclusive, here and in the other walks.
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            CDefect* issue = issues.GetDefectAt(i);
            if (issue->GetPriorityID() == from) {
                issue->SetPriorityID(to);
                // Collecting the ids stands in for the notices the cache gathers, so that the
                // floor also pays for recording each change.
                changed.push_back(issue->GetRecordID());
            }
        }
        benchmark::DoNotOptimize(changed.data());
        std::swap(from, to);
    }
    state.SetItemsProcessed(state.iterations() * issues.GetCount());
}
BENCHMARK(BM_BareLoopReplacePriority)->Unit(benchmark::kMillisecond);

// One user deleted per iteration: the iterations are fixed so that every
// one finds a user the issues name.
void BM_DeleteUserRecord(benchmark::State& state) {
    CWideProject& project = Wide();
    size_t next = 0;
    for (auto _ : state) {
        // Checked before users[next++] so that raising the iteration count past the number of
        // saved users stops the run instead of reading beyond the vector.
        if (next == project.users.size()) {
            Fail("no user left to delete");
        }
        if (project.cache.DeleteUserRecord(project.users[next++], 1) != 0) {
            Fail("a user was not deleted");
        }
    }
    state.SetItemsProcessed(state.iterations() * project.cache.GetDefectList().GetCount());
}
BENCHMARK(BM_DeleteUserRecord)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BareLoopFindUser(benchmark::State& state) {
    CDefectList& issues = Wide().cache.GetDefectList();
    int32_t userId = 1;
    for (auto _ : state) {
        int32_t found = 0;
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const CDefect* issue = issues.GetDefectAt(i);
            // Each comparison adds 0 or 1, so the walk reads every id without branching on the
            // result.
            found += issue->GetEnteredByID() == userId;
            for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
                found += issue->GetReportedByRecord(r)->GetFoundByID() == userId;
            }
            for (int32_t e = 1; e <= issue->GetEventCount(); ++e) {
                const CDefectEvent* event = issue->GetEvent(e);
                found += event->GetUserID() == userId;
                // FindValue's result is compared with 0, which counts as not found.
                found += event->GetAssignedUsers().FindValue(userId) != 0;
            }
        }
        benchmark::DoNotOptimize(found);
        // Steps through 1 to kUsers and wraps: with 50 users, 49 % 50 + 1 is 50 and 50 % 50 + 1 is
        // 1.
        userId = userId % nb_filter_bench::kUsers + 1;
    }
    state.SetItemsProcessed(state.iterations() * issues.GetCount());
}
BENCHMARK(BM_BareLoopFindUser)->Unit(benchmark::kMillisecond);

// --- renumbering 10,000 stored issues

void OpenDatabase(CNimbraDatabase& db, const std::string& dir) {
    int32_t lockStatus = 0;
    if (!db.Initialize(kConnectionTypeNative, -1, dir.c_str(), &lockStatus, false, kUuid, 0) ||
        !db.OpenDatabaseTables()) {
        Fail("a project did not open");
    }
}

// The project with its issues saved once, then copied for the floor.
const std::string& NumberedProject(bool copy) {
    static const std::string dir = [] {
        const std::string built = BuildProject("Numbered");
        CNimbraDatabase db;
        OpenDatabase(db, built);
        for (int32_t n = 0; n < kRenumberedIssues; ++n) {
            CDefect issue;
            const std::string summary = "renumbered " + std::to_string(n);
            issue.SetSummary(summary.c_str());
            if (db.SaveDefectRecord(&issue, true, nullptr, 25) == -1) {
                Fail("an issue was not saved");
            }
        }
        // Closed before the folder is copied, so that the copy is not taken from files an open
        // database is still using.
        db.CloseAllTables();
        db.Uninitialize(false);
        std::filesystem::copy(built, Root() + "/Copy/", std::filesystem::copy_options::recursive);
        return built;
    }();
    static const std::string copied = Root() + "/Copy/";
    return copy ? copied : dir;
}

void BM_RenumberDefects(benchmark::State& state) {
    CNimbraDbCache cache;
    Load(cache, NumberedProject(false));
    // Gathered once, before the timed loop: renumbering changes the issue numbers, while the
    // record ids used here stay valid for every pass.
    CAdvDynamicArray ids(4);
    for (ArrayIndexT i = 1; i <= cache.GetDefectList().GetCount(); ++i) {
        ids.AddUnique(cache.GetDefectList().GetDefectAt(i)->GetRecordID());
    }
    int32_t start = 20001;
    for (auto _ : state) {
        if (cache.RenumberDefects(ids, start, false, 1, nullptr) != 0) {
            Fail("the renumbering failed");
        }
        // Alternating keeps the old and new numbers apart. For 10,000 issues one pass uses 20,001
        // to 30,000 and the next 1 to 10,000, so every issue really changes and no new number is
        // still held by another issue.
        start = start == 1 ? 20001 : 1;
    }
    state.SetItemsProcessed(state.iterations() * ids.GetCount());
    cache.Uninitialize();
}
BENCHMARK(BM_RenumberDefects)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_RenumberDefectRecordAlone(benchmark::State& state) {
    CNimbraDatabase db;
    OpenDatabase(db, NumberedProject(true));
    CDefectWorkflow workflow;
    CDefectList issues;
    CNBDbOptions options;
    // The order matters: the workflow needs its lists before it is read, and reading the issues
    // takes the workflow. The options supply the history flag passed to RenumberDefectRecord.
    if (!workflow.CreateLists() || !db.ReadWorkflowDefinition(&workflow) ||
        !db.ReadAllDefectsIntoDefectList(&issues, &workflow) || !db.ReadNBDbOptions(&options)) {
        Fail("the copy was not read");
    }
    const int32_t count = static_cast<int32_t>(issues.GetCount());
    int32_t start = 20001;
    for (auto _ : state) {
        // Built anew in each iteration, so filling the list counts towards the floor.
        CRenumberList list;
        if (!list.Allocate(count)) {
            Fail("no list");
        }
        for (int32_t i = 0; i < count; ++i) {
            // Issues are counted from 1 and entries from 0, so i = 0 pairs entry 0 with issue 1.
            CDefect* issue = issues.GetDefectAt(i + 1);
            CRenumberEntry* entry = list.GetEntry(i);
            entry->m_nRecordId = issue->GetRecordID();
            // Has to be read before SetDefectNum below overwrites it. In the first pass entry 0
            // gets 20,001 as its new number; in the second its old number is 20,001 and its new
            // one 1.
            entry->m_nOldNumber = issue->GetDefectNum();
            entry->m_nNewNumber = start + i;
            entry->m_pDefect = issue;
            issue->SetDefectNum(start + i);
        }
        list.SetCount(count);
        if (!db.RenumberDefectRecord(&list, 1, nullptr, options.GetFlag(kOptLogHistory), true)) {
            Fail("the database renumbering failed");
        }
        start = start == 1 ? 20001 : 1;
    }
    state.SetItemsProcessed(state.iterations() * count);
    db.CloseAllTables();
    db.Uninitialize(false);
}
BENCHMARK(BM_RenumberDefectRecordAlone)->Unit(benchmark::kMillisecond)->Iterations(6);

// --- gathering notices

void BM_AddUnique(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        CChangeNotificationList notifications;
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t id = 1; id <= count; ++id) {
                notifications.AddNotification(id, kItemKindDefect, kChangeChanged);
            }
        }
        benchmark::DoNotOptimize(notifications.GetEntryCount());
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_AddUnique)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_UnorderedSetInsert(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        std::unordered_set<uint64_t> seen;
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t id = 1; id <= count; ++id) {
                // Packs the pair into one key, the id in the upper 32 bits and the kind in the
                // lower; id 3 becomes 3 * 2^32 plus the kind. Both pass through uint32_t first, so
                // a sign bit cannot spread from one half into the other.
                seen.insert(static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32 |
                            static_cast<uint32_t>(kItemKindDefect));
            }
        }
        benchmark::DoNotOptimize(seen.size());
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_UnorderedSetInsert)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
