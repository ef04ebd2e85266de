// The base cache's configuration saves on a loaded native project: report
// names, report deletion by the report's own kind, value tables whose
// deleted values are replaced in the issues and tasks, and the field
// definition save that releases its lock whatever happens.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/log_test_support.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "server/cache/cache_saves_test_support.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_cache_config_base_test {
namespace {

// The tests drive configuration saves on the inherited cache and compare three things: the
// returned code, the notices collected by Take(), and the cache's contents. Where storage matters
// as well, the same look-up is repeated on the cache from Reload(). The codes are compared as
// plain numbers, with 0 for a save that went through.
class CacheConfigSaveTest : public nb_cache_test::NBCacheSavesTest {
protected:
    // No record ID is set, so the cache treats the report as new and asks for no record lock; an
    // edit, which carries an ID, does need one.
    int32_t SaveReport(const char* name, int16_t access, int32_t owner, int32_t* idOut = nullptr) {
        CDetailReport report;
        report.SetName(name);
        report.SetAccessStat(access);
        report.SetOwnerId(owner);
        return cache.SaveReport(report, kSession, idOut);
    }
    std::string ReportName(int32_t id) {
        // The read lock lasts until the function returns, so the name is copied into a std::string
        // while the report is still protected.
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        auto* report = static_cast<CReport*>(cache.GetReports().FindItemByRecordID(id));
        // An unknown ID gives an empty string. That cannot be confused with a stored name, because
        // a blank name is refused with 7.
        return report ? std::string(report->GetName().GetText()) : std::string();
    }
};

TEST_F(CacheConfigSaveTest, ReportNamesAreTrimmedCutAndUniqueExceptAmongPrivateOnes) {
    int32_t weekly = -1;
    EXPECT_EQ(SaveReport("  Weekly  ", kReportSharedWithEveryone, Admin(), &weekly), 0);
    EXPECT_EQ(ReportName(weekly), "Weekly");
    int32_t longId = -1;
    // 40 characters go in and the first 32 are kept; the overlong name is shortened, not refused.
    EXPECT_EQ(SaveReport(std::string(40, 'r').c_str(), kReportSharedWithEveryone, Admin(), &longId),
              0);
    EXPECT_EQ(ReportName(longId), std::string(32, 'r'));
    // Trimming leaves nothing of three spaces, and an empty name is refused with 7.
    EXPECT_EQ(SaveReport("   ", kReportSharedWithEveryone, Admin()), 7);
    // The owner differs from that of "Weekly", yet the result is 6: for shared reports the name
    // must be unique across owners.
    EXPECT_EQ(SaveReport("WEEKLY", kReportSharedWithEveryone, Ann()), 6);  // case ignored

    // Two private reports may share a name when their owners differ. The third save is shared with
    // everyone, so it collides with the private ones and gets 6.
    EXPECT_EQ(SaveReport("Mine", kReportPrivate, Admin()), 0);
    EXPECT_EQ(SaveReport("Mine", kReportPrivate, Ann()), 0);
    EXPECT_EQ(SaveReport("Mine", kReportSharedWithEveryone, Ann()), 6);

    int32_t open = -1;
    ASSERT_EQ(SaveReport("Open bugs", kReportSharedWithEveryone, Admin(), &open), 0);
    // This takes the first suffix in advance, so the unique-name save has to step past both "Open
    // bugs" and "Open bugs.1" and end at "Open bugs.2".
    ASSERT_EQ(SaveReport("Open bugs.1", kReportSharedWithEveryone, Admin()), 0);
    CDetailReport source;
    source.SetName("Open bugs");
    int32_t copy = -1;
    EXPECT_EQ(cache.SaveReportWithUniqueName(source, Ann(), kSession, &copy), 0);
    EXPECT_EQ(ReportName(copy), "Open bugs.2");

    // An edit needs the report's lock, which the save gives back.
    CDetailReport edit;
    // With the record ID set, the save is an update of the existing report. Keeping the name
    // "Weekly" also shows that a report does not count as a duplicate of itself.
    edit.SetRecordID(weekly);
    edit.SetName("Weekly");
    edit.SetOwnerId(Admin());
    EXPECT_EQ(cache.SaveReport(edit, kSession, nullptr), 4);
    ASSERT_TRUE(Lock(weekly, kItemKindReport));
    // Discards the notices gathered so far, so that the check after the save sees only what that
    // save announced.
    Take();
    EXPECT_EQ(cache.SaveReport(edit, kSession, nullptr), 0);
    EXPECT_TRUE(Has(Take(), weekly, kItemKindReport, kChangeChanged));
    EXPECT_TRUE(cache.IsRecordNotLocked(weekly, kItemKindReport));
}

TEST_F(CacheConfigSaveTest, AReportIsDeletedWithItsOwnKindsRow) {
    int32_t id = -1;
    ASSERT_EQ(SaveReport("Weekly", kReportSharedWithEveryone, Admin(), &id), 0);
    // The lock belongs to another session, so the delete is refused with 2 and the report must
    // survive for the later steps. An ID that does not exist gives 1 instead.
    ASSERT_TRUE(Lock(id, kItemKindReport, kOther));
    EXPECT_EQ(cache.DeleteReport(id, 1), 2);
    ASSERT_TRUE(cache.ReleaseRecordLock(id, kItemKindReport, kOther));
    EXPECT_EQ(cache.DeleteReport(9999, 1), 1);
    Take();
    // A list report's kind given for a detail report: the detail row goes.
    EXPECT_EQ(cache.DeleteReport(id, 3), 0);
    EXPECT_TRUE(Has(Take(), id, kItemKindReport, kChangeDeleted));
    EXPECT_EQ(ReportName(id), "");
    // The cache is loaded again to show that the stored row is gone too, not just the cached
    // object.
    EXPECT_EQ(Reload()->GetReports().FindItemByRecordID(id), nullptr);
}

TEST_F(CacheConfigSaveTest, ADeletedValueIsReplacedInTheIssuesAndTasks) {
    const int32_t prio = NBKindCode("prio");
    CFieldItemNameEditObjList edit(prio, 0);
    CTask task;
    task.SetSummary("Prioritised");
    int32_t taskId = -1;
    int32_t removedId = 0;
    int32_t keptId = 0;
    {
        // The inner scope gives the read lock back before the saves below use the same cache.
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        cache.BuildFieldItemEditObjList(edit, prio, true);
    }
    ASSERT_GE(edit.GetCount(), 2u);
    // The seeded issues use priorities 1 and 2; the second goes into the first.
    CFieldItemNameEditObj* removed = edit.GetEditObjAt(2);
    // Both IDs are copied now because the checks after the save need them, when the removed value
    // is no longer in the list.
    removedId = removed->GetRecordID();
    keptId = edit.GetEditObjAt(1)->GetRecordID();
    EXPECT_TRUE(removed->IsInUse());
    // Gives a task the doomed priority as well, so the replacement has to reach tasks and not only
    // the seeded issues.
    task.SetPriorityID(removedId);
    ASSERT_EQ(cache.SaveTask(task, kSession, &taskId), 0);
    removed->SetDeleted(true);
    // The replacement is named by its order, not by its record ID.
    removed->SetReassignTo(edit.GetEditObjAt(1)->GetOrder());

    // The list's own lock is missing, so the save returns 4. The edit list is used again unchanged
    // once the lock is held.
    EXPECT_EQ(cache.SaveFieldItemNameList(&edit, kSession), 4);
    // A value list is locked as a whole, under record 1 with the list's kind code, not value by
    // value.
    ASSERT_TRUE(Lock(1, prio));
    Take();
    EXPECT_EQ(cache.SaveFieldItemNameList(&edit, kSession), 0);
    const std::vector<Notice> notices = Take();
    // Record -1 announces the list as a whole; each task or issue whose priority was replaced is
    // announced under its own ID.
    EXPECT_TRUE(Has(notices, -1, prio, kChangeChanged));
    EXPECT_TRUE(Has(notices, taskId, kItemKindTask, kChangeChanged));
    EXPECT_TRUE(cache.IsRecordNotLocked(1, prio));

    // Runs once on the live cache and once on a reloaded one, so the replacement is proved both in
    // memory and in storage. A failed ASSERT in here leaves only the lambda, not the test.
    auto check = [&](CNimbraDbCache& c) {
        CHVDbCacheLock lock(&c);
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_EQ(c.GetDropdownList(prio)->FindItemByRecordID(removedId), nullptr);
        // Positions run from 1 to GetCount() inclusive. Since the seeded issues use only the two
        // priorities involved, every one of them must end on the kept value.
        for (ArrayIndexT i = 1; i <= c.GetDefectList().GetCount(); ++i) {
            EXPECT_EQ(c.GetDefectList().GetDefectAt(i)->GetPriorityID(), keptId);
        }
        EXPECT_EQ(static_cast<CTask*>(c.GetTaskList().FindItemByRecordID(taskId))->GetPriorityID(),
                  keptId);
    };
    check(cache);
    for (int32_t issue : {project.Issues()[1], project.Issues()[3]}) {
        EXPECT_TRUE(Has(notices, issue, kItemKindDefect, kChangeChanged));
    }
    check(*Reload());
}

TEST_F(CacheConfigSaveTest, AddedValuesFollowTheLastOrderAndKeepTheImportersLock) {
    const int32_t type = NBKindCode("type");
    int32_t id = -1;
    EXPECT_EQ(cache.AddFieldItemName("Imported", type, kSession, &id), 4);
    ASSERT_TRUE(Lock(1, type));
    EXPECT_EQ(cache.AddFieldItemName("Imported", type, kSession, &id), 0);
    // Unlike SaveFieldItemNameList, adding a value leaves the list's lock in place, so a caller
    // can add several values under one lock.
    EXPECT_FALSE(cache.IsRecordNotLocked(1, type));
    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.ReadLock());
    CFieldItemNameList* types = cache.GetDropdownList(type);
    const CFieldItemName* last = types->GetItemNameAt(types->GetCount());
    EXPECT_EQ(last->GetRecordID(), id);
    EXPECT_EQ(std::string(last->GetName().GetText()), "Imported");
    // The new value's order is one above its predecessor's: after a last order of 5 it would get
    // 6.
    EXPECT_EQ(last->GetOrder(), types->GetItemNameAt(types->GetCount() - 1)->GetOrder() + 1);
}

TEST_F(CacheConfigSaveTest, TheMainWindowCountOfASaveIsStoredCachedAndAnnounced) {
    const int32_t cudf = NBKindCode("cudf");
    const int32_t dbop = NBKindCode("dbop");
    CNBFieldDefinitionListEditObj definitions;
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        cache.BuildCustomFieldDefsEditObjList(definitions, false);
    }
    const int32_t before = cache.GetProjectOptions().GetNumber(kOptCustomFieldsOnMain);
    // Adding 3 guarantees a value different from the current one, so a save that ignored the count
    // would fail the check; 2 would become 5, for example.
    const int16_t count = static_cast<int16_t>(before + 3);
    ASSERT_TRUE(Lock(1, cudf));
    Take();
    EXPECT_EQ(cache.SaveFieldDefinitionList(kRecordKindDefect, &definitions, 1, kSession, cudf, -1,
                                            count),
              0);
    EXPECT_EQ(cache.GetProjectOptions().GetNumber(kOptCustomFieldsOnMain), count);
    EXPECT_TRUE(Has(Take(), -1, dbop, kChangeChanged));

    // -1 leaves the count as it is and announces no options change.
    ASSERT_TRUE(Lock(1, cudf));
    EXPECT_EQ(cache.SaveFieldDefinitionList(kRecordKindDefect, &definitions, 1, kSession, cudf, -1),
              0);
    EXPECT_EQ(cache.GetProjectOptions().GetNumber(kOptCustomFieldsOnMain), count);
    EXPECT_FALSE(Has(Take(), -1, dbop, kChangeChanged));
    EXPECT_EQ(Reload()->GetProjectOptions().GetNumber(kOptCustomFieldsOnMain), count);
}

TEST_F(CacheConfigSaveTest, ASavedListReadBackHoldsEachDefinitionOnce) {
    // Each round saves a list built from what the previous save left cached.
    const int32_t cudf = NBKindCode("cudf");
    size_t stored = 0;
    // The second round is the telling one: its edit list is built from a cache that already holds
    // the first round's definition.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CNBFieldDefinitionListEditObj definitions;
        {
            CHVDbCacheLock lock(&cache);
            ASSERT_TRUE(lock.ReadLock());
            cache.BuildCustomFieldDefsEditObjList(definitions, false);
        }
        const std::string name = "Round " + std::to_string(round);
        definitions.CreateDefinition(kRecordKindDefect, 0, 0,
                                     ("Z_R" + std::to_string(round)).c_str(), 15, name.c_str(),
                                     (name + " label").c_str(), "", kFieldControlEdit, 0, true,
                                     false, true, -1, 20, round + 1, true);
        ASSERT_TRUE(Lock(1, cudf));
        ASSERT_EQ(
            cache.SaveFieldDefinitionList(kRecordKindDefect, &definitions, 1, kSession, cudf, -1),
            0);
        // Taken only after the save has finished, and released at the end of each round, before
        // the next round saves again.
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        const CNBFieldDefinitionList& cached = cache.GetFieldDefinitions();
        std::set<int32_t> ids;
        for (ArrayIndexT i = 1; i <= cached.GetCount(); ++i) {
            EXPECT_FALSE(cached.GetDefinitionAt(i)->IsDeleted());
            // insert() reports false in second when the ID is already in the set, which exposes a
            // definition cached twice.
            EXPECT_TRUE(ids.insert(cached.GetDefinitionAt(i)->GetRecordID()).second)
                << "record " << cached.GetDefinitionAt(i)->GetRecordID() << " twice";
        }
        // The first round has no earlier count to compare with. In the second, exactly one more
        // definition is expected; a higher count would mean that old entries were kept beside the
        // new ones.
        if (round > 0) {
            EXPECT_EQ(cached.GetCount(), stored + 1);
        }
        stored = cached.GetCount();
    }
}

TEST_F(CacheConfigSaveTest, AFieldDefinitionSaveAlwaysReleasesAndAnnounces) {
    const int32_t fdef = NBKindCode("fdef");
    ASSERT_TRUE(Lock(1, fdef));
    Take();
    // A null list makes the save fail with 1, but the lock is still given back and the change
    // still announced, so a failed save does not leave the definitions locked.
    EXPECT_EQ(cache.SaveFieldDefinitionList(kRecordKindDefect, nullptr, 0, kSession, fdef, -1), 1);
    EXPECT_TRUE(cache.IsRecordNotLocked(1, fdef));
    EXPECT_TRUE(Has(Take(), -1, fdef, kChangeChanged));

    CNBFieldDefinitionListEditObj definitions;
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        cache.BuildFieldDefinitionListEditObjForTable(kRecordKindDefect, definitions);
    }
    ASSERT_GT(definitions.GetCount(), 0u);
    ASSERT_TRUE(Lock(1, fdef));
    EXPECT_EQ(cache.SaveFieldDefinitionList(kRecordKindDefect, &definitions, 2, kSession, fdef, -1),
              0);
    EXPECT_TRUE(cache.IsRecordNotLocked(1, fdef));

    // With the cache held elsewhere past the bounds the lock cannot be
    // released: it stays, and that is logged.
    ASSERT_TRUE(Lock(1, fdef));
    // Must come before the blocked save, which would otherwise wait out the normal bounds before
    // giving up.
    ShortenLockWaits();
    nb_log_test::LogCapture log;
    {
        // Holds the cache until the block ends, so the save inside fails with 1. The lock is
        // examined only after the writer has gone.
        NBWriterElsewhere writer(cache);
        ASSERT_TRUE(writer.Holds());
        EXPECT_EQ(
            cache.SaveFieldDefinitionList(kRecordKindDefect, &definitions, 2, kSession, fdef, -1),
            1);
    }
    EXPECT_FALSE(cache.IsRecordNotLocked(1, fdef));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Unable to release the field definition lock") != std::string::npos;
    }));
}

}  // namespace
}  // namespace nb_cache_config_base_test
