// The user-conflict search of a project upgrade: 10,000 project users
// against 10,000 global users through CConvLib::FindUserConflicts, against
// its baseline in the same run: a bare hash join of the same keys (the login
// and old names without case, the name pair, the last name with the
// address) giving the same pairs and kinds in the same order, without
// making conflict records. The pairwise walk would be 10^8 comparisons.
//
// The users: a quarter match a global user by login in another case (with
// the same names, or an old name), a quarter by the name pair, a quarter by
// the last name and address, the rest match nobody.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "common/codepage.h"
#include "model/users/hv_user.h"
#include "model/users/user.h"
#include "model/users/user_conflict.h"
#include "server/upgrade/conv_lib.h"

namespace nb_user_conflict_bench {

// Divisible by 8, so each remainder in the switch of People() gets 1,250 project users.
constexpr int kUsers = 10000;

// Position i of one list is built to go with position i of the other: project user i is meant to
// find the global user with record id i + 1, or nobody.
struct CPeople {
    CUserList project;
    CHVUserList global;
};

CPeople& People() {
    // Built on the first call and kept through a pointer that is never deleted, so references to
    // both lists stay good for the rest of the process. CheckSameLists makes that first call
    // before the timed loops start.
    static CPeople* people = [] {
        auto* made = new CPeople;
        // The fixed seed repeats the generator's sequence in every run, so timings of different
        // runs are over the same names.
        std::mt19937 rng(74);
        std::vector<std::string> firsts, lasts;
        for (int i = 0; i < kUsers; ++i) {
            firsts.push_back(NBBenchNameWord(rng));
            lasts.push_back(NBBenchNameWord(rng));
            auto user = std::make_unique<CHVUser>();
            // Ids start at 1, which leaves 0 free to mean "no global user" in a CPair.
            user->SetRecordID(i + 1);
            user->SetLoginName(("user" + std::to_string(i)).c_str());
            user->SetFirstName(firsts.back().c_str());
            user->SetLastName(lasts.back().c_str());
            auto email = std::make_unique<CEmail>();
            email->SetText(("u" + std::to_string(i) + "@example.com").c_str());
            user->AddEmail(email.release());
            if (i % 10 == 0) {
                user->AddOldUsername(("former" + std::to_string(i)).c_str());
            }
            made->global.AddItem(user.release());
        }
        for (int i = 0; i < kUsers; ++i) {
            auto user = std::make_unique<CUser>();
            std::string login = "local" + std::to_string(i);
            std::string first = "Pat" + std::to_string(i);
            std::string last = "Nobody" + std::to_string(i);
            std::string email = "p" + std::to_string(i) + "@example.org";
            switch (i % 8) {
                case 0:
                    login = "USER" + std::to_string(i);
                    first = firsts[i];
                    last = lasts[i];
                    break;
                case 1:
                    login = i % 10 == 0 ? "Former" + std::to_string(i) : "User" + std::to_string(i);
                    break;
                case 2:
                case 3:
                    first = firsts[i];
                    last = lasts[i];
                    break;
                case 4:
                case 5:
                    last = lasts[i];
                    email = "u" + std::to_string(i) + "@example.com";
                    break;
                default:
                    break;
            }
            user->SetLoginName(login.c_str());
            user->SetFirstName(first.c_str());
            user->SetLastName(last.c_str());
            user->SetEmailAddress(email.c_str());
            made->project.AddItem(user.release());
        }
        return made;
    }();
    return *people;
}

// One conflict as the baseline gives it: project position, global record
// id (0 for none), kind.
using CPair = std::tuple<uint32_t, int32_t, int32_t>;

// Copies by the stored length, not up to a terminator, so a zero byte inside the text would be
// kept.
std::string Text(const CNBString& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// Folds byte by byte in code page 1252, so "USER8" and "user8" give one key. The cast to unsigned
// char keeps bytes above 127 from reaching the fold as negative values.
std::string Lower(const CNBString& text) {
    std::string folded = Text(text);
    for (char& c : folded) {
        c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
    }
    return folded;
}

// The length of the first part goes in front so that different pairs can't run together: "ab" with
// "c" gives "2:abc", while "a" with "bc" gives "1:abc".
std::string Pair(const CNBString& a, const CNBString& b) {
    return std::to_string(a.GetLength()) + ':' + Text(a) + Text(b);
}

// The hash join: each key's global users, the candidates of each project
// user ascending, each pair's kind by the same rules.
std::vector<CPair> HashJoin(const CUserList& project, const CHVUserList& global) {
    using Index = std::unordered_map<std::string, std::vector<uint32_t>>;
    // Each index maps a key to zero-based positions in the global list. They are filled in list
    // order, so the positions under a key ascend.
    Index byLogin, byNames, byAddress;
    // The indexes only propose candidates; these copies, one set per global user, are what the
    // kind is decided from later.
    struct CKeys {
        std::string login;
        std::vector<std::string> oldNames;
        std::string first, last;
        std::vector<std::string> addresses;
    };
    std::vector<CKeys> keys(global.GetCount());
    for (uint32_t g = 0; g < global.GetCount(); ++g) {
        // The lists count from 1, while g and p count from 0, hence the + 1 here and below.
        const CHVUser& user = *global.GetUserAt(g + 1);
        CKeys& k = keys[g];
        k.login = Lower(user.GetLoginName());
        byLogin[k.login].push_back(g);
        const CNBStringList& old = user.GetOldUserNames();
        for (ArrayIndexT n = 1; n <= old.GetCount(); ++n) {
            k.oldNames.push_back(Lower(*old.GetAt(n)));
            // An old name may fold to the user's own login or to another of its old names. As g
            // only grows, a look at the last entry is enough to keep g from going in twice. The
            // empty test must come first, because operator[] may just have made an empty vector.
            if (byLogin[k.oldNames.back()].empty() || byLogin[k.oldNames.back()].back() != g) {
                byLogin[k.oldNames.back()].push_back(g);
            }
        }
        k.first = Text(user.GetFirstName());
        k.last = Text(user.GetLastName());
        byNames[Pair(user.GetFirstName(), user.GetLastName())].push_back(g);
        for (ArrayIndexT e = 1; e <= user.GetEmails().GetCount(); ++e) {
            const CNBString& address = user.GetEmails().GetEntry(e)->GetText();
            k.addresses.push_back(Text(address));
            byAddress[Pair(user.GetLastName(), address)].push_back(g);
        }
    }
    std::vector<CPair> pairs;
    std::vector<uint32_t> candidates;
    // Uses find, so a key that no global user has adds nothing and leaves the index unchanged.
    auto collect = [&](const Index& index, const std::string& key) {
        if (auto found = index.find(key); found != index.end()) {
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
        }
    };
    for (uint32_t p = 0; p < project.GetCount(); ++p) {
        const CUser& user = *project.GetUserAt(p + 1);
        const std::string login = Lower(user.GetLoginName());
        const std::string first = Text(user.GetFirstName());
        const std::string last = Text(user.GetLastName());
        // Only the first address of a project user takes part, though a global user is indexed
        // under all of its addresses.
        const CEmail* email =
            user.GetEmails().GetCount() > 0 ? user.GetEmails().GetEntry(1) : nullptr;
        const std::string address = email != nullptr ? Text(email->GetText()) : "";
        candidates.clear();
        collect(byLogin, login);
        collect(byNames, Pair(user.GetFirstName(), user.GetLastName()));
        if (email != nullptr) {
            collect(byAddress, Pair(user.GetLastName(), email->GetText()));
        }
        // One global user can arrive through several indexes, as global user 8 does for project
        // user 8 by login and by names. Sorting lets unique drop the repeats, and also fixes the
        // ascending order that the comparison in CheckSameLists depends on.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        bool found = false;
        for (const uint32_t g : candidates) {
            const CKeys& k = keys[g];
            const bool firstEqual = first == k.first;
            const bool lastEqual = last == k.last;
            // The strongest match wins, so a pair gets one kind: login first, then both names,
            // then last name with address. Kind 0 means the candidate is dropped, for example when
            // the address key agreed only because the last name is empty on both sides.
            int32_t kind = 0;
            if (login == k.login ||
                std::find(k.oldNames.begin(), k.oldNames.end(), login) != k.oldNames.end()) {
                kind = firstEqual && lastEqual ? kUserConflictSameLoginAndNames
                                               : kUserConflictSameLogin;
            } else if (firstEqual && lastEqual) {
                kind = kUserConflictSameNames;
            } else if (lastEqual && !last.empty() && !address.empty() &&
                       std::find(k.addresses.begin(), k.addresses.end(), address) !=
                           k.addresses.end()) {
                kind = kUserConflictSameLastNameAndEmail;
            }
            if (kind != 0) {
                found = true;
                pairs.emplace_back(p, global.GetUserAt(g + 1)->GetRecordID(), kind);
            }
        }
        // Every project user thus yields at least one entry, matched or not.
        if (!found) {
            pairs.emplace_back(p, 0, kUserConflictNoMatch);
        }
    }
    return pairs;
}

// Turns the conflict list into the same triples HashJoin gives. The position is counted from
// changes of login, which works only while neighbouring project users have different logins and
// none is left out of the list; the users of People() have logins that differ by their number.
std::vector<CPair> Shown(const CNBUserConflictList& conflicts) {
    std::vector<CPair> pairs;
    uint32_t position = 0;
    const CNBString* lastLogin = nullptr;
    for (uint32_t i = 1; i <= conflicts.GetCount(); ++i) {
        const CNBUserConflict& conflict = *conflicts.GetAt(static_cast<int32_t>(i));
        // Project users follow each other; consecutive conflicts of one
        // user share its login.
        const CNBString& login = conflict.GetProjectUser().GetLoginName();
        if (lastLogin != nullptr && !login.Equals(*lastLogin)) {
            ++position;
        }
        lastLogin = &login;
        const int32_t kind = conflict.GetKind();
        // The global user is read only when there is a match; otherwise the id is 0, as in
        // HashJoin.
        pairs.emplace_back(
            position, kind == kUserConflictNoMatch ? 0 : conflict.GetGlobalUser().GetRecordID(),
            kind);
    }
    return pairs;
}

// Runs once per process, whichever benchmark comes first, and aborts on a difference, so no time
// is reported for two sides that disagree.
void CheckSameLists() {
    static const bool checked = [] {
        CConvLib lib(nullptr);
        CNBUserConflictList conflicts;
        if (!lib.FindUserConflicts(&People().project, &People().global, "Bench", &conflicts)) {
            std::fprintf(stderr, "the search failed\n");
            std::abort();
        }
        const std::vector<CPair> shown = Shown(conflicts);
        const std::vector<CPair> joined = HashJoin(People().project, People().global);
        if (shown != joined) {
            // Finds the first entry that differs. If one list is only longer, i stops at the
            // shorter one's end and that side prints "none". Project user 8 against global id 9
            // prints as "8/9/" and the kind.
            size_t i = 0;
            while (i < shown.size() && i < joined.size() && shown[i] == joined[i]) {
                ++i;
            }
            auto text = [](const std::vector<CPair>& pairs, size_t at) {
                if (at >= pairs.size()) {
                    return std::string("none");
                }
                const auto& [p, g, kind] = pairs[at];
                return std::to_string(p) + "/" + std::to_string(g) + "/" + std::to_string(kind);
            };
            std::fprintf(
                stderr, "the search and the hash join differ at %zu of %zu and %zu: %s, %s\n", i,
                shown.size(), joined.size(), text(shown, i).c_str(), text(joined, i).c_str());
            std::abort();
        }
        return true;
    }();
    (void)checked;
}

void BM_FindUserConflicts(benchmark::State& state) {
    CheckSameLists();
    size_t found = 0;
    for (auto _ : state) {
        // The library object and the list are made and destroyed inside the loop, so their cost is
        // part of the measured time.
        CConvLib lib(nullptr);
        CNBUserConflictList conflicts;
        if (!lib.FindUserConflicts(&People().project, &People().global, "Bench", &conflicts)) {
            state.SkipWithError("the search failed");
            break;
        }
        found = conflicts.GetCount();
        benchmark::DoNotOptimize(conflicts);
    }
    state.counters["conflicts"] = static_cast<double>(found);
}

void BM_HashJoinBaseline(benchmark::State& state) {
    CheckSameLists();
    size_t found = 0;
    for (auto _ : state) {
        // The indexes are built anew in each iteration, so the baseline's time covers building
        // them as well as the look-ups.
        std::vector<CPair> pairs = HashJoin(People().project, People().global);
        found = pairs.size();
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["conflicts"] = static_cast<double>(found);
}

BENCHMARK(BM_HashJoinBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUserConflicts)->Unit(benchmark::kMillisecond);

}  // namespace nb_user_conflict_bench
