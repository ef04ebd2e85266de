#pragma once
// For the user and customer list benchmarks: people of name-like names in
// the lookup, their phone cells, and the Name column's sort keys that the
// std::sort baselines sort.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/record_list_sort_keys.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"

// Phone entry 0 or 1 of the person, typed Work and Fax.
inline std::unique_ptr<CPhoneNumber> NBBenchPhone(int32_t id, int32_t entry) {
    auto phone = std::make_unique<CPhoneNumber>();
    phone->SetUserId(id);
    phone->SetType(entry + 1);
    CNBString number;
    number.Format(32, "+1 555 %04d %d", id % 10000, entry);
    phone->SetText(number.GetText());
    return phone;
}

// People 1..count in the project's lookup, every seventh inactive here.
inline void NBAddBenchPeople(CNBLookup& lookup, int32_t count, uint32_t seed, bool customers) {
    auto* users = new CUserList;
    std::mt19937 rng(seed);
    for (int32_t id = 1; id <= count; ++id) {
        const std::string first = NBBenchNameWord(rng);
        const std::string last = NBBenchNameWord(rng);
        nb_lookup_test::AddTestUser(*users, id, first.c_str(), last.c_str(), "", 1 + id % 3,
                                    customers)
            ->SetActive(id % 7 != 0);
    }
    lookup.SetList(kItemKindUser, users, true);
}

// The Name column's sort keys of people 1..count, in id order.
inline std::vector<CNBBenchSortKey> NBBenchNameKeys(const CNBLookup& lookup, int32_t count) {
    std::vector<CNBBenchSortKey> keys;
    keys.reserve(static_cast<size_t>(count));
    CNBString name;
    for (int32_t id = 1; id <= count; ++id) {
        lookup.FindUser(id)->GetFullName(name, lookup.GetNameFormat());
        keys.emplace_back(0, NBBenchUpperText(name), static_cast<uint32_t>(id));
    }
    return keys;
}
