// A security group's save looks its members up in a sorted copy of their
// ids; against the same walk over a std::unordered_set, in one run.
//
// Rows: the save's walk over 10,000 users held in memory (record id and
// group id, the two USERS columns the save reads), the group holding every
// other user (5,000 ids, in a shuffled order). Sorted: a sorted copy of the
// ids and a binary search per user, as the save does. Baseline: a
// std::unordered_set of the ids and one look-up per user. Each walk builds
// its look-up from the group's ids every time, as the save does.
// Table: the same two walks over the USERS table of a native project with
// those 10,000 users, in a held connection.
// Save: one whole CNimbraDatabase::SaveUserGroupRecord of that group on the
// same project (the group's row, the walk, the commit with flushing). The
// membership is already stored, so the walk writes no user row.
//
// Each iteration runs both sides one after the other, so a loaded machine
// slows both alike: the walks report the sorted walk's and the
// unordered_set walk's microseconds a run and their ratio
// ("x_unordered_set"); the save reports its own and the unordered_set table
// walk's microseconds and their ratio ("x_table_walk").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "serverbase/database/connection_holder.h"
#include "serverbase/database/live_row_walk.h"
#include "serverbase/database/nimbra_test_support.h"

namespace {

constexpr int kUsers = 10000;

void Fail(const char* what) {
    std::fprintf(stderr, "user_group_save_bench: %s\n", what);
    std::abort();
}

// The save's look-up: a sorted copy of the ids, one binary search a user.
class NBSortedMembers {
public:
    explicit NBSortedMembers(const CAdvDynamicArray& ids) {
        m_ids.reserve(ids.GetCount());
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            m_ids.push_back(ids.GetValue(i));
        }
        std::sort(m_ids.begin(), m_ids.end());
    }
    bool Has(int32_t id) const { return std::binary_search(m_ids.begin(), m_ids.end(), id); }

private:
    std::vector<int32_t> m_ids;
};

// The baseline: a hash set of the same ids.
class NBHashedMembers {
public:
    explicit NBHashedMembers(const CAdvDynamicArray& ids) {
        m_ids.reserve(ids.GetCount());
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            m_ids.insert(ids.GetValue(i));
        }
    }
    bool Has(int32_t id) const { return m_ids.count(id) != 0; }

private:
    std::unordered_set<int32_t> m_ids;
};

// The save's decision for one user: true when its group id would change.
bool WouldChange(bool member, int32_t current, int32_t groupId) {
    return member ? current != groupId : current == groupId;
}

struct NBUserRow {
    int32_t id;
    int32_t group;
};

class NBBenchDatabase : public nb_nimbra_test::NBTestNimbraDatabase {
public:
    using CNimbraDatabase::m_UserTblMgr;
};

// The native project with its users and the saved group, made once.
struct NBGroupProject {
    NBGroupProject() {
        if (!project.Ok() || !project.Open(db)) {
            Fail("the native project did not open");
        }
        const bool written = db.RunInTransaction([&] {
            for (int i = 1; i <= kUsers; ++i) {
                CUser user;
                const std::string login = "user" + std::to_string(i);
                user.SetLoginName(login.c_str());
                int32_t id = -1;
                if (!db.m_UserTblMgr.WriteRecordToDatabase(&user, id, 0)) {
                    return false;
                }
                userIds.push_back(id);
            }
            return true;
        });
        if (!written) {
            Fail("the users were not written");
        }
        // Every other user, the stored rows knowing it once the group is saved.
        auto members = std::make_unique<CAdvDynamicArray>(4);
        std::vector<int32_t> chosen;
        for (size_t i = 0; i < userIds.size(); ++i) {
            rows.push_back({userIds[i], 0});
            if (i % 2 == 0) {
                chosen.push_back(userIds[i]);
            }
        }
        std::shuffle(chosen.begin(), chosen.end(), std::mt19937(42));
        for (int32_t id : chosen) {
            members->AppendItem(static_cast<uint32_t>(id));
        }
        group.SetName("Half");
        group.SetMemberIds(std::move(members));
        groupId = db.SaveUserGroupRecord(&group);
        if (groupId == -1) {
            Fail("the group was not saved");
        }
        for (size_t i = 0; i < rows.size(); i += 2) {
            rows[i].group = groupId;
        }
    }
    ~NBGroupProject() { nb_nimbra_test::NBTestProject::Close(db); }

    nb_nimbra_test::NBNativeProject project;
    NBBenchDatabase db;
    std::vector<int32_t> userIds;
    std::vector<NBUserRow> rows;
    CUserGroup group;
    int32_t groupId = -1;
};

NBGroupProject& Project() {
    static NBGroupProject project;
    return project;
}

template <class Lookup>
int WalkRows(const NBGroupProject& p) {
    const Lookup members(p.group.GetMemberIds());
    int changes = 0;
    for (const NBUserRow& row : p.rows) {
        changes += WouldChange(members.Has(row.id), row.group, p.groupId);
    }
    return changes;
}

template <class Lookup>
int WalkTable(NBGroupProject& p) {
    const Lookup members(p.group.GetMemberIds());
    CUserTblMgr& users = p.db.m_UserTblMgr;
    int changes = 0;
    ForEachLiveRow(users, [&] {
        changes +=
            WouldChange(members.Has(users.GetRecordID()), users.GetUserGroupRecordID(), p.groupId);
        return true;
    });
    return changes;
}

// One run's seconds; a run whose walk would change a row fails.
template <class Fn>
double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    if (fn() != 0) {
        Fail("the stored membership is not the group's");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the sorted walk, then its unordered_set twin; the
// sorted one is the benchmark's time, and both are reported per run with
// their ratio, so the load of a shared machine falls on both alike.
template <class Sorted, class Hashed>
void TimePair(benchmark::State& state, Sorted&& sorted, Hashed&& hashed) {
    double sortedTotal = 0;
    double hashedTotal = 0;
    for (auto _ : state) {
        const double took = Seconds(sorted);
        state.SetIterationTime(took);
        sortedTotal += took;
        hashedTotal += Seconds(hashed);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sorted_us"] = sortedTotal / runs * 1e6;
    state.counters["unordered_set_us"] = hashedTotal / runs * 1e6;
    state.counters["x_unordered_set"] = sortedTotal / hashedTotal;
    state.counters["users"] = kUsers;
}

void BM_RowsWalk(benchmark::State& state) {
    NBGroupProject& p = Project();
    TimePair(
        state, [&] { return WalkRows<NBSortedMembers>(p); },
        [&] { return WalkRows<NBHashedMembers>(p); });
}

void BM_TableWalk(benchmark::State& state) {
    NBGroupProject& p = Project();
    CDBConnectionSmartPtr holder;
    if (!p.db.GetDBConnection(holder)) {
        Fail("no connection");
    }
    TimePair(
        state, [&] { return WalkTable<NBSortedMembers>(p); },
        [&] { return WalkTable<NBHashedMembers>(p); });
}

// The whole save, each run followed by the unordered_set walk of the table.
void BM_SaveUserGroupRecord(benchmark::State& state) {
    NBGroupProject& p = Project();
    double saveTotal = 0;
    double walkTotal = 0;
    for (auto _ : state) {
        const double took =
            Seconds([&] { return p.db.SaveUserGroupRecord(&p.group) == p.groupId ? 0 : 1; });
        state.SetIterationTime(took);
        saveTotal += took;
        CDBConnectionSmartPtr holder;
        if (!p.db.GetDBConnection(holder)) {
            Fail("no connection");
        }
        walkTotal += Seconds([&] { return WalkTable<NBHashedMembers>(p); });
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["save_us"] = saveTotal / runs * 1e6;
    state.counters["table_walk_us"] = walkTotal / runs * 1e6;
    state.counters["x_table_walk"] = saveTotal / walkTotal;
    state.counters["users"] = kUsers;
}

}  // namespace

BENCHMARK(BM_RowsWalk)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_TableWalk)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_SaveUserGroupRecord)->UseManualTime()->MinTime(2.0);
