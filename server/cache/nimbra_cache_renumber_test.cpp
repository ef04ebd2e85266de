// Renumbering, number assignment and merging on the seeded native project
// (issues #1 to #4, next number 5): numbers skipped below the next one,
// the refusal, unnumbered issues numbered in list order, the merge survivor,
// what a fresh load shows, and the by-number look-up through all of these.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/reported_by.h"
#include "server/cache/cache_saves_test_support.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_cache_renumber_test {
namespace {

// Turns a braced list into the id array the cache calls take, keeping its order, which the
// numbering tests depend on. Written as *MakeIds(...) inside a call, the temporary lives until
// that whole statement ends, so the callee can read it throughout. An empty list gives an array
// with no items.
std::unique_ptr<CAdvDynamicArray> MakeIds(std::initializer_list<int32_t> ids) {
    auto array = std::make_unique<CAdvDynamicArray>(4);
    for (const int32_t id : ids) {
        array->AppendItem(id);
    }
    return array;
}

// Searches each captured line for the text as a substring, so a test can name just the part with
// the numbers and ignore the rest of the message.
bool Logged(const nb_log_test::LogCapture& log, const std::string& text) {
    const std::vector<std::string> lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

class CacheRenumberTest : public nb_cache_test::NBCacheSavesTest {
protected:
    // The index counts from 0 while issue numbers start at 1: Issue(0) is seeded as #1 and
    // Issue(3) as #4. The result is the record id, which stays the same when the number changes.
    int32_t Issue(int32_t n) const { return project.Issues()[n]; }
    // Takes its own read lock for the look-up. A result of -1 means the list holds no issue with
    // that record id, which is how the merge test recognises an issue that was merged away.
    int32_t Number(CNimbraDbCache& from, int32_t id) {
        CHVDbCacheLock lock(&from);
        EXPECT_TRUE(lock.ReadLock());
        auto* issue = static_cast<CDefect*>(from.GetDefectList().FindItemByRecordID(id));
        return issue != nullptr ? issue->GetDefectNum() : -1;
    }
    // Stores an issue without a number behind the cache's back, then loads
    // the project again.
    int32_t AddUnnumberedIssue(const char* summary) {
        // The cache lets go of the project before a second database object opens the same
        // directory, and loads it again only after that object has been closed.
        EXPECT_TRUE(cache.Uninitialize());
        nb_nimbra_test::NBTestNimbraDatabase db;
        int32_t lockStatus = 0;
        int32_t id = -1;
        if (db.Initialize(kConnectionTypeNative, -1, project.Dir().c_str(), &lockStatus, true,
                          nb_nimbra_test::kTestProjectUUID, 0) &&
            db.OpenDatabaseTables()) {
            CDefect issue;
            issue.SetRecordID(-1);
            issue.SetSummary(summary);
            // No number was set on the issue, so it is stored without one. If the database could
            // not be opened, this is never reached and the caller gets -1.
            id = db.SaveDefectRecord(&issue, false, nullptr, 25);
            nb_nimbra_test::NBTestProject::Close(db);
        }
        EXPECT_TRUE(project.Load(cache));
        return id;
    }
};

TEST_F(CacheRenumberTest, NumbersBelowTheNextOneSkipThoseOfOtherIssues) {
    ASSERT_EQ(cache.RenumberDefects(*MakeIds({Issue(3)}), 10, true, Admin(), nullptr), 0);
    EXPECT_EQ(Number(cache, Issue(3)), 10);
    // Now #1, #2, #3 and #10, next 11: from 2, the 3 is taken.
    EXPECT_EQ(cache.RenumberDefects(*MakeIds({Issue(0), Issue(1)}), 2, true, Admin(), nullptr), 8);
    // The refusal with 8 covers the whole request: the 2 was usable for the first issue, yet it
    // still has its old number 1.
    EXPECT_EQ(Number(cache, Issue(0)), 1);
    nb_log_test::LogCapture log;
    Take();
    // With false in place of true, taken numbers are skipped. The 2 belongs to Issue(1), which is
    // being renumbered itself, so Issue(0) may have it; 3 belongs to Issue(2) and is passed over;
    // 4 is free since the last issue moved to 10. The unknown id 9999 does not make the call fail.
    EXPECT_EQ(
        cache.RenumberDefects(*MakeIds({Issue(0), Issue(1), 9999}), 2, false, Admin(), nullptr), 0);
    EXPECT_EQ(Number(cache, Issue(0)), 2);
    EXPECT_EQ(Number(cache, Issue(1)), 4);
    // The message lists the numbers the issues had before the call, not the new 2 and 4.
    EXPECT_TRUE(Logged(log, "were renumbered: #1, 2"));
    const std::vector<Notice> notices = Take();
    EXPECT_TRUE(Has(notices, Issue(0), kItemKindDefect, kChangeChanged));
    EXPECT_TRUE(Has(notices, Issue(1), kItemKindDefect, kChangeChanged));

    EXPECT_EQ(cache.RenumberDefects(*MakeIds({}), 1, false, Admin(), nullptr), 0);
    // The largest int32_t can still be given to a single issue. Two issues starting there would
    // need a number beyond the range, so the next call answers 12 and changes neither, as the
    // reloaded numbers 2 and 4 confirm.
    EXPECT_EQ(cache.RenumberDefects(*MakeIds({Issue(2)}), 2147483647, false, Admin(), nullptr), 0);
    EXPECT_EQ(
        cache.RenumberDefects(*MakeIds({Issue(0), Issue(1)}), 2147483647, false, Admin(), nullptr),
        12);

    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    EXPECT_EQ(Number(*fresh, Issue(0)), 2);
    EXPECT_EQ(Number(*fresh, Issue(1)), 4);
    EXPECT_EQ(Number(*fresh, Issue(2)), 2147483647);
}

TEST_F(CacheRenumberTest, OnlyUnnumberedIssuesAreNumberedInListOrder) {
    const int32_t first = AddUnnumberedIssue("first");
    const int32_t second = AddUnnumberedIssue("second");
    nb_log_test::LogCapture log;
    // List order decides, not the order of creation: second comes first and gets 5, Issue(0) keeps
    // its 1 without using up a number, and first gets 6.
    EXPECT_EQ(cache.AssignDefectNumbers(*MakeIds({second, Issue(0), first}), Admin(), nullptr), 0);
    EXPECT_EQ(Number(cache, second), 5);
    EXPECT_EQ(Number(cache, first), 6);
    EXPECT_EQ(Number(cache, Issue(0)), 1);
    EXPECT_TRUE(Logged(log, "number: #5, 6"));
    EXPECT_EQ(cache.AssignDefectNumbers(*MakeIds({first}), Admin(), nullptr), 0);  // numbered now
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    EXPECT_EQ(Number(*fresh, first), 6);
    CHVDbCacheLock lock(fresh.get());
    ASSERT_TRUE(lock.ReadLock());
    // Two numbers were handed out from 5, so the stored next one is 7. The repeated call for an
    // issue that already had a number did not advance it.
    EXPECT_EQ(fresh->GetProjectOptions().GetNumber(kOptNextDefectNumber), 7);
}

TEST_F(CacheRenumberTest, AMergeKeepsTheLowestNumberAndRefusesALockedIssue) {
    const int32_t unnumbered = AddUnnumberedIssue("loose");
    ASSERT_TRUE(Lock(Issue(2), kItemKindDefect, kOther));
    int32_t merged = 0;
    // One issue locked by someone else stops the whole merge. The output is set to -1 although it
    // came in as 0, and the locked issue keeps its number.
    EXPECT_EQ(cache.MergeDefects(*MakeIds({Issue(1), Issue(2)}), Admin(), nullptr, &merged), 2);
    EXPECT_EQ(merged, -1);
    EXPECT_EQ(Number(cache, Issue(2)), 3);
    EXPECT_EQ(cache.MergeDefects(*MakeIds({Issue(1)}), Admin(), nullptr, &merged), 0);

    nb_log_test::LogCapture log;
    Take();
    // #2's priority differs from #1's: merged, with 9 for the conflict.
    EXPECT_EQ(
        cache.MergeDefects(*MakeIds({unnumbered, Issue(1), Issue(0)}), Admin(), nullptr, &merged),
        9);
    EXPECT_EQ(merged, Issue(0));
    EXPECT_TRUE(Logged(log, " #1: 2, 0"));
    const std::vector<Notice> notices = Take();
    EXPECT_TRUE(Has(notices, Issue(0), kItemKindDefect, kChangeChanged));
    EXPECT_TRUE(Has(notices, Issue(1), kItemKindDefect, kChangeDeleted));
    EXPECT_TRUE(Has(notices, unnumbered, kItemKindDefect, kChangeDeleted));
    EXPECT_EQ(Number(cache, Issue(1)), -1);
    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    EXPECT_EQ(Number(*fresh, Issue(0)), 1);
    EXPECT_EQ(Number(*fresh, Issue(1)), -1);
    EXPECT_EQ(Number(*fresh, unnumbered), -1);
}

// Which of the numbers 1 to 12 the cache answers as taken.
std::vector<int32_t> TakenNumbers(CNimbraDbCache& from) {
    std::vector<int32_t> taken;
    for (int32_t n = 1; n <= 12; ++n) {
        bool exists = false;
        EXPECT_TRUE(from.DoesDefectNumberExist(n, exists));
        if (exists) {
            taken.push_back(n);
        }
    }
    return taken;
}

TEST_F(CacheRenumberTest, TheNumberLookupFollowsEveryChangeToTheIssues) {
    using Numbers = std::vector<int32_t>;
    EXPECT_EQ(TakenNumbers(cache), (Numbers{1, 2, 3, 4}));
    ASSERT_EQ(cache.RenumberDefects(*MakeIds({Issue(3)}), 10, true, Admin(), nullptr), 0);
    EXPECT_EQ(TakenNumbers(cache), (Numbers{1, 2, 3, 10}));
    ASSERT_EQ(cache.DeleteDefectRecord(Issue(2), Admin(), nullptr), 0);
    EXPECT_EQ(TakenNumbers(cache), (Numbers{1, 2, 10}));

    CDefect added;
    added.SetSummary("added");
    added.SetCreationMethod(kDefectAddedByWindow);
    auto report = std::make_unique<CReportedByRecord>();
    report->SetFoundByID(Admin());
    report->SetDateFound(CHVDate(2026, 5, 4));
    added.AddReportedByRecord(std::move(report), true);
    int32_t addedId = 0;
    ASSERT_EQ(cache.SaveDefectRecord(added, Admin(), 7, &addedId), 0);
    // The renumbering to 10 moved the next number on to 11. The freed 3 and 4 are not handed out
    // again.
    ASSERT_EQ(Number(cache, addedId), 11);
    EXPECT_EQ(TakenNumbers(cache), (Numbers{1, 2, 10, 11}));

    int32_t merged = 0;
    EXPECT_EQ(cache.MergeDefects(*MakeIds({Issue(1), Issue(0)}), Admin(), nullptr, &merged), 9);
    EXPECT_EQ(TakenNumbers(cache), (Numbers{1, 10, 11}));
    // An issue put into the list by hand is found too.
    {
        // The inner block ends the write lock before TakenNumbers queries the cache again.
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(9000);
        issue->SetDefectNum(12);
        // The list takes over the released issue and is responsible for deleting it from here on.
        cache.GetDefectList().AddItem(issue.release());
    }
    EXPECT_EQ(TakenNumbers(cache), (Numbers{1, 10, 11, 12}));

    std::unique_ptr<CNimbraDbCache> fresh = Reload();
    // The 12 is gone after a reload because that issue was put into the cached list and never
    // stored.
    EXPECT_EQ(TakenNumbers(*fresh), (Numbers{1, 10, 11}));
}

}  // namespace
}  // namespace nb_cache_renumber_test
