// Savers and readers of one loaded cache at once. The race-detector build
// runs this file alone (nimbra_server_cache_tsan_tests), so it stays small.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/reported_by.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "platform/codebase/gated_log_test_support.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"

namespace nb_cache_concurrent_save_test {
namespace {

// Builds an unsaved issue that carries exactly one report, the count the reader thread checks for.
// The caller owns it and may still change it, as the flush test does with the summary.
std::unique_ptr<CDefect> NewIssue(int32_t foundBy) {
    auto issue = std::make_unique<CDefect>();
    issue->SetSummary("parallel");
    issue->SetCreationMethod(kDefectAddedByWindow);
    auto report = std::make_unique<CReportedByRecord>();
    report->SetFoundByID(foundBy);
    report->SetDateFound(CHVDate(2026, 5, 4));
    report->SetDescription("It crashes.");
    issue->AddReportedByRecord(std::move(report), true);
    return issue;
}

TEST(CacheConcurrentSaveTest, ConcurrentSaversAndReadersSeeWholeIssues) {
    constexpr int kWriters = 4;
    constexpr int kSavesEach = 5;
    nb_cache_test::NBSeededProject project;
    ASSERT_TRUE(project.Ok());
    NBFakeSessionRoad road;
    // Each saver thread gets a session of its own, 100 to 103, and all are registered before any
    // thread starts.
    for (int w = 0; w < kWriters; ++w) {
        road.AddSession(100 + w, 1);
    }
    CNimbraDbCache cache;
    ASSERT_TRUE(project.Load(cache));
    const int32_t admin = project.Users()[0];

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int s = 0; s < kSavesEach; ++s) {
                int32_t id = -1;
                // The temporary issue lives until the call returns. Failures go into an atomic
                // counter that the main thread checks after the joins.
                if (cache.SaveDefectRecord(*NewIssue(admin), admin, 100 + w, &id) != 0) {
                    ++failures;
                }
            }
        });
    }
    // Every issue a reader sees is whole: the seeded ones and the saved ones
    // carry one report each.
    std::thread reader([&] {
        while (!done) {
            // The lock is taken anew on each pass and dropped at its end, so savers get their turn
            // at the write lock between two walks.
            CHVDbCacheLock lock(&cache);
            if (!lock.ReadLock()) {
                ++failures;
                continue;
            }
            const CDefectList& issues = cache.GetDefectList();
            for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
                const CDefect* issue = issues.GetDefectAt(i);
                // The summary picks out the issues the savers made. One visible without its report
                // would mean a half-finished save was seen.
                if (issue->GetSummary() == "parallel" && issue->GetReportedByCount() != 1) {
                    ++failures;
                }
            }
        }
    });
    // The savers are joined before done is set, so the reader keeps walking the list for as long
    // as saves are running.
    for (std::thread& t : threads) {
        t.join();
    }
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        // A set drops duplicates, so the size fits only if no two issues share a number: 4 writers
        // times 5 saves is 20, plus the seeded issues.
        std::set<int32_t> numbers;
        for (ArrayIndexT i = 1; i <= cache.GetDefectList().GetCount(); ++i) {
            numbers.insert(cache.GetDefectList().GetDefectAt(i)->GetDefectNum());
        }
        EXPECT_EQ(numbers.size(),
                  static_cast<size_t>(kWriters * kSavesEach + nb_cache_test::kSeededIssueCount));
    }
    cache.Uninitialize();
}

// The user's words and list windows change under the write lock: a reader
// walking the same user's dictionary and settings meanwhile sees no race.
TEST(CacheConcurrentSaveTest, WordsAndListWindowsChangeUnderTheWriteLock) {
    nb_cache_test::NBSeededProject project;
    ASSERT_TRUE(project.Ok());
    NBFakeSessionRoad road;
    CNimbraDbCache cache;
    ASSERT_TRUE(project.Load(cache));
    const int32_t bob = project.Users()[2];
    const int32_t kind = CUserDisplaySettings::kListKinds[0];

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            CHVDbCacheLock lock(&cache);
            if (!lock.ReadLock()) {
                // A missed lock is simply tried again. The check on reads at the end fails if the
                // reader never got through.
                continue;
            }
            // The user is looked up again under each read lock, and the pointer is not kept past
            // it.
            auto* user = static_cast<CUser*>(cache.GetUserList().FindItemByRecordID(bob));
            const int32_t words =
                static_cast<int32_t>(user->GetLexiconInfo().GetWords().GetCount());
            const int32_t filter =
                user->GetDisplaySettings().GetListWindowAttribute(kind)->GetFilterID();
            // The writer stores filters 0 to 9, so any filter of -1 or more counts as a good read.
            reads += words >= 0 && filter >= -1 ? 1 : 0;
        }
    });
    // Each round adds a different word, word0 to word9, and overwrites the filter of the same list
    // window, so both kinds of write alternate while the reader runs.
    for (int i = 0; i < 10; ++i) {
        CLexiconWordList words;
        const std::string word = "word" + std::to_string(i);
        words.AddWord(word.c_str());
        EXPECT_EQ(cache.AddUserLexiconWords(words, bob), 0);
        CListWindowAttribute window;
        window.SetFilterID(i);
        EXPECT_EQ(cache.SaveListWindowAttributes(bob, kind, window), 0);
    }
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    cache.Uninitialize();
}

// The issues with this summary a reader sees.
int CountIssues(CNimbraDbCache& cache, const char* summary) {
    // Takes its own read lock, so the caller must not rely on the count staying true afterwards.
    // Without the lock it returns -1, which no real count can equal.
    CHVDbCacheLock lock(&cache);
    if (!lock.ReadLock()) {
        return -1;
    }
    int count = 0;
    const CDefectList& issues = cache.GetDefectList();
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        count += issues.GetDefectAt(i)->GetSummary() == summary ? 1 : 0;
    }
    return count;
}

// A save waits for the disk with no cache lock held: while its flush hangs,
// a reader takes the cache and three more saves get through the write lock
// into the log. No save is answered before the flush that holds it, and the
// three share the next one.
TEST(CacheConcurrentSaveTest, SavesDuringAFlushShareTheNextAndReadersNeverWaitForIt) {
    constexpr int kLater = 3;
    nb_cache_test::NBSeededProject project;
    ASSERT_TRUE(project.Ok());
    NBFakeSessionRoad road;
    // One session for the save that hangs and one for each of the three later ones, 100 to 103.
    for (int w = 0; w <= kLater; ++w) {
        road.AddSession(100 + w, 1);
    }
    // Declared before the cache, so it is destroyed after the cache that was given its address.
    nbcb::CGatedLogFileSystem files;
    CNimbraDbCache cache;
    cache.GetDatabase()->SetNativeFileSystem(&files);
    ASSERT_TRUE(project.Load(cache));
    const int32_t admin = project.Users()[0];

    std::atomic<int> answers[kLater + 1];
    std::vector<std::thread> savers;
    auto save = [&](int w) {
        // Set before the thread starts, so -1 reliably means that the save has not been answered
        // yet.
        answers[w] = -1;
        savers.emplace_back([&, w] {
            std::unique_ptr<CDefect> issue = NewIssue(admin);
            issue->SetSummary("grouped");
            answers[w] = cache.SaveDefectRecord(*issue, admin, 100 + w, nullptr);
        });
    };
    // Taken as a base because syncs may have happened before this point; the checks below count
    // from here.
    const int before = files.Syncs();
    files.Shut();
    save(0);
    // The later saves start only once the first flush is under way, so they cannot be part of it.
    ASSERT_TRUE(files.WaitForSyncs(before + 1));
    EXPECT_EQ(CountIssues(cache, "grouped"), 1);
    for (int w = 1; w <= kLater; ++w) {
        save(w);
    }
    // The later saves reach the cache at their own pace, so the count is polled. The deadline
    // turns a save stuck behind the flush into a failed check instead of an endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (CountIssues(cache, "grouped") != kLater + 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(CountIssues(cache, "grouped"), kLater + 1);
    // The issues are already visible to readers, yet all four savers must still be waiting for
    // their flush.
    for (int w = 0; w <= kLater; ++w) {
        EXPECT_EQ(answers[w], -1) << w;
    }
    // Has to come before the joins, because the savers cannot finish while the gate is shut.
    files.Release();
    for (std::thread& t : savers) {
        t.join();
    }
    for (int w = 0; w <= kLater; ++w) {
        EXPECT_EQ(answers[w], 0) << w;
    }
    // One sync for the first save and one shared by the other three. A flush for each save would
    // give before + 4.
    EXPECT_EQ(files.Syncs(), before + 2);
    cache.Uninitialize();
}

}  // namespace
}  // namespace nb_cache_concurrent_save_test
