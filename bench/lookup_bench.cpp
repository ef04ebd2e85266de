// Finding users by record id in a project of 10,000 users, as filters and
// reports do once or more per issue:
//
// - BM_LookupFindUser: CNBLookup::FindUser of 100,000 ids (90% present,
//   the rest unknown ids and 0 for "not set").
// - BM_HashMapFind: the floor, std::unordered_map<int32_t, CUser*>::find of
//   the same ids in a map of the same users.
// - BM_ListWalkFind: the user list's own find, a walk over the list, which
//   is what every find cost before the lookup indexed its lists (one
//   thousandth of the ids, so the run stays short; per find it is the same).
// - BM_LookupUserText: GetItemText of a user value for the same ids, the
//   name a report cell shows.
//
// items are finds. Every find is checked once against the floor before
// timing; the run stops when they differ.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"

namespace {

constexpr int32_t kUsers = 10000;
constexpr int32_t kFinds = 100000;
constexpr int32_t kWalkFinds = kFinds / 1000;

struct Data {
    CNBLookup lookup;
    CUserList* users = new CUserList;
    std::unordered_map<int32_t, CUser*> byId;
    std::vector<int32_t> ids;

    Data() {
        // Ids 1..20000 in steps of two, added in a shuffled order.
        std::vector<int32_t> order(kUsers);
        for (int32_t i = 0; i < kUsers; ++i) {
            order[static_cast<size_t>(i)] = 2 * i + 1;
        }
        std::mt19937 random(42);
        std::shuffle(order.begin(), order.end(), random);
        for (int32_t id : order) {
            const std::string first = "User" + std::to_string(id);
            CUser* user = nb_lookup_test::AddTestUser(*users, id, first.c_str(), "Tester",
                                                      first.c_str(), 1, false);
            byId.emplace(id, user);
        }
        lookup.SetList(kItemKindUser, users, true);
        ids.reserve(kFinds);
        for (int32_t i = 0; i < kFinds; ++i) {
            const uint32_t pick = random() % 10;
            ids.push_back(pick == 0   ? 0
                          : pick == 1 ? 2 * static_cast<int32_t>(random() % kUsers) + 2
                                      : 2 * static_cast<int32_t>(random() % kUsers) + 1);
        }
        for (int32_t id : ids) {
            const auto found = byId.find(id);
            const CUser* expected = found == byId.end() ? nullptr : found->second;
            if (lookup.FindUser(id) != expected) {
                std::fprintf(stderr, "lookup_bench: FindUser(%d) differs from the map\n", id);
                std::exit(1);
            }
        }
    }
};

Data& TheData() {
    static Data data;
    return data;
}

void BM_LookupFindUser(benchmark::State& state) {
    Data& data = TheData();
    for (auto _ : state) {
        for (int32_t id : data.ids) {
            benchmark::DoNotOptimize(data.lookup.FindUser(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFinds);
}

void BM_HashMapFind(benchmark::State& state) {
    Data& data = TheData();
    for (auto _ : state) {
        for (int32_t id : data.ids) {
            const auto found = data.byId.find(id);
            benchmark::DoNotOptimize(found == data.byId.end() ? nullptr : found->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFinds);
}

void BM_ListWalkFind(benchmark::State& state) {
    Data& data = TheData();
    for (auto _ : state) {
        for (int32_t i = 0; i < kWalkFinds; ++i) {
            benchmark::DoNotOptimize(
                data.users->FindItemByRecordID(data.ids[static_cast<size_t>(i)]));
        }
    }
    state.SetItemsProcessed(state.iterations() * kWalkFinds);
}

void BM_LookupUserText(benchmark::State& state) {
    Data& data = TheData();
    CNBFieldValue value;
    CNBString text;
    for (auto _ : state) {
        for (int32_t id : data.ids) {
            value.m_nValue = id;
            data.lookup.GetItemText(text, value, kItemKindUser, false);
            benchmark::DoNotOptimize(text.GetText());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFinds);
}

BENCHMARK(BM_LookupFindUser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMapFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWalkFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupUserText)->Unit(benchmark::kMillisecond);

}  // namespace
