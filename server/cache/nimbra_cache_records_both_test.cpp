// The record saves and deletions, a value's removal, renumbering and merging
// on a loaded project of either back end: each answers 0, and a fresh load
// of the project gives back the issues, users' statistics and links the
// cache was left with, and the records it saved or dropped.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_item_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/scc_file_record.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/cache/audit_test_support.h"
#include "server/cache/cache_mirror_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"

namespace nb_cache_records_both_test {
namespace {

using nb_audit_test::NBAuditProject;
using nb_cache_test::NBCacheMirror;

// The locks and the record saves below all name this one session, so a lock taken through Lock
// belongs to the same session that then saves.
constexpr int32_t kSession = 51;

// Each test runs once per back end, on a project and session road of its own, so ids and changes
// never carry over from one test to the other.
class CacheRecordsBothTest : public ::testing::TestWithParam<nb_nimbra_test::NBBackEnd> {
protected:
    // The issues go in before Load, so the cache starts out with them. ASSERT ends the set-up at
    // the first failure, and gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(project.Ok());
        m_nFirst = project.AddIssue("First", 7);
        m_nSecond = project.AddIssue("Second", 8);
        m_nThird = project.AddIssue("Third", 9);
        road.AddSession(kSession, 1);
        ASSERT_TRUE(project.Load());
    }

    CNimbraDbCache& Cache() { return project.Cache(); }
    // Takes the record lock for Ada under kSession. Saving an existing record needs it; a new
    // record has no stored one to lock, which is why the first saves below go without.
    bool Lock(int32_t id, int32_t kind) {
        return Cache().GetRecordLockForUserSession(id, kind, project.AdaId(), kSession, nullptr);
    }
    // The read lock ends with the call, so this can be used between saves. The lock check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    bool Holds(CItemToZazizList& list, int32_t id) {
        CHVDbCacheLock lock(&Cache());
        EXPECT_TRUE(lock.ReadLock());
        return list.FindItemByRecordID(id) != nullptr;
    }
    // The cache given up; the project loaded afresh holds what it held.
    void ExpectReloadToMirrorTheCache() {
        // The snapshot must come before Load, as Cache() afterwards gives the reloaded state. A
        // failed ASSERT here leaves only this helper: the test is marked failed but its body goes
        // on.
        const NBCacheMirror before(Cache());
        ASSERT_TRUE(project.Load());
        before.ExpectSameAs(NBCacheMirror(Cache()));
    }

    NBAuditProject project{GetParam()};
    NBFakeSessionRoad road;
    int32_t m_nFirst = -1;
    int32_t m_nSecond = -1;
    int32_t m_nThird = -1;
};

TEST_P(CacheRecordsBothTest, RecordsSavedAndDeletedReloadAsTheCacheLeftThem) {
    CUserGroup group;
    group.SetName("Testers");
    int32_t groupId = -1;
    ASSERT_EQ(Cache().SaveUserGroupRecord(group, kSession, &groupId), 0);
    CUser user;
    user.SetLoginName("cy");
    user.SetFirstName("Cy");
    user.SetLastName("Young");
    // The group has to be saved first, because its id is known only once the save has filled
    // groupId.
    user.SetGroupId(groupId);
    int32_t userId = -1;
    ASSERT_EQ(Cache().SaveUserRecord(user, kSession, &userId, false), 0);
    CSystem config;
    config.SetName("Linux");
    int32_t configId = -1;
    ASSERT_EQ(Cache().SaveTestConfigRecord(config, kSession, &configId), 0);
    // Bob's shared filter stays without him, his own one goes with him.
    int32_t sharedFilter = -1;
    int32_t ownFilter = -1;
    // The int16_t casts give both entries the same tuple type, which the braced list needs. out is
    // a pointer, so each save fills the variable outside the loop although the tuple is copied.
    for (auto [name, access, out] : {std::tuple{"Shared", int16_t{1}, &sharedFilter},
                                     std::tuple{"Own", int16_t{3}, &ownFilter}}) {
        CDefectFilter filter;
        filter.SetName(name);
        filter.SetOwnerId(project.BobId());
        filter.SetAccessStat(access);
        ASSERT_EQ(Cache().SaveFilterRecord(filter, kSession, out), 0);
    }
    // This task is never deleted directly; it is expected to go when Bob does. The report belongs
    // to Ada and so needs a deletion of its own.
    CTask task;
    task.SetSummary("Bob's task");
    task.SetAssignedToUserID(project.BobId());
    int32_t taskId = -1;
    ASSERT_EQ(Cache().SaveTask(task, kSession, &taskId), 0);
    CDetailReport report;
    report.SetName("Weekly");
    report.SetOwnerId(project.AdaId());
    int32_t reportId = -1;
    ASSERT_EQ(Cache().SaveReport(report, kSession, &reportId), 0);
    ExpectReloadToMirrorTheCache();
    EXPECT_TRUE(Holds(Cache().GetUserGroupList(), groupId));
    EXPECT_TRUE(Holds(Cache().GetUserList(), userId));
    EXPECT_TRUE(Holds(Cache().GetSystemList(), configId));
    EXPECT_TRUE(Holds(Cache().GetFilterList(), ownFilter));
    EXPECT_TRUE(Holds(Cache().GetTaskList(), taskId));
    EXPECT_TRUE(Holds(Cache().GetReports(), reportId));

    // An edit, an inactivation and the deletions.
    std::unique_ptr<CUser> edited;
    {
        // The record is copied under the read lock, and the block gives that lock up before the
        // save, which takes the write lock itself. The edit is made on the copy, so the cached
        // record changes only through the save.
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.ReadLock());
        edited =
            static_cast<CUser*>(Cache().GetUserList().FindItemByRecordID(userId))->CreateCopy();
    }
    edited->SetLastName("Younger");
    ASSERT_TRUE(Lock(userId, kItemKindUser));
    EXPECT_EQ(Cache().SaveUserRecord(*edited, kSession, nullptr, false), 0);
    // This follows the saved edit, and the checks at the end want both the inactive state and the
    // new last name, so neither change may undo the other.
    EXPECT_EQ(Cache().ChangeUserActivation(userId, false, project.AdaId()), 0);
    EXPECT_EQ(Cache().DeleteTestConfig(configId), 0);
    EXPECT_EQ(Cache().DeleteReport(reportId, 1), 0);
    // Cy was saved with this group and still exists, and the deletion is expected to answer 0 all
    // the same.
    EXPECT_EQ(Cache().DeleteUserGroupRecord(groupId, project.AdaId()), 0);
    // Bob is named by the issues' events, reports and assignments.
    EXPECT_EQ(Cache().DeleteUserRecord(project.BobId(), project.AdaId()), 0);
    ExpectReloadToMirrorTheCache();
    EXPECT_FALSE(Holds(Cache().GetUserGroupList(), groupId));
    EXPECT_FALSE(Holds(Cache().GetSystemList(), configId));
    EXPECT_FALSE(Holds(Cache().GetFilterList(), ownFilter));
    EXPECT_FALSE(Holds(Cache().GetTaskList(), taskId));
    EXPECT_FALSE(Holds(Cache().GetUserList(), project.BobId()));
    EXPECT_FALSE(Holds(Cache().GetReports(), reportId));
    // Held to the end of the test because shared and cy point into the cached lists. It is taken
    // after the last reload and the last Holds call.
    CHVDbCacheLock lock(&Cache());
    ASSERT_TRUE(lock.ReadLock());
    auto* shared = static_cast<CFilter*>(Cache().GetFilterList().FindItemByRecordID(sharedFilter));
    ASSERT_NE(shared, nullptr);
    // The shared filter outlives its owner with owner id 0 in place of Bob's.
    EXPECT_EQ(shared->GetOwnerId(), 0);
    auto* cy = static_cast<CUser*>(Cache().GetUserList().FindItemByRecordID(userId));
    ASSERT_NE(cy, nullptr);
    EXPECT_FALSE(cy->IsActive());
    EXPECT_EQ(std::string(cy->GetLastName().GetText()), "Younger");
}

TEST_P(CacheRecordsBothTest, ARemovedPriorityRenumberingAndMergeReloadAsTheCacheLeftThem) {
    const int32_t prio = NBKindCode("prio");
    CFieldItemNameEditObjList edit(prio, 0);
    {
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.ReadLock());
        Cache().BuildFieldItemEditObjList(edit, prio, true);
    }
    // Positions count from 1 and the second value is used next, so a shorter list must stop the
    // test here.
    ASSERT_GE(edit.GetCount(), 2u);
    // The seeded issues have the second priority.
    edit.GetEditObjAt(2)->SetDeleted(true);
    // The replacement is given by its order, not its record id, while the issue checked after the
    // reload holds the record id.
    edit.GetEditObjAt(2)->SetReassignTo(edit.GetEditObjAt(1)->GetOrder());
    // The lock is on the fixed id 1 under the list's kind, as the values are saved together as one
    // list.
    ASSERT_TRUE(Lock(1, prio));
    EXPECT_EQ(Cache().SaveFieldItemNameList(&edit, kSession), 0);
    ExpectReloadToMirrorTheCache();
    EXPECT_EQ(project.CachedCopy(m_nFirst)->GetPriorityID(), edit.GetEditObjAt(1)->GetRecordID());

    // Numbers follow the order of adding: from 20 on, the third issue gets 20 and the first 21.
    // The second is left out.
    CAdvDynamicArray renumbered(4);
    renumbered.AddUnique(m_nThird);
    renumbered.AddUnique(m_nFirst);
    EXPECT_EQ(Cache().RenumberDefects(renumbered, 20, false, project.AdaId(), nullptr), 0);
    ExpectReloadToMirrorTheCache();
    EXPECT_EQ(project.CachedCopy(m_nThird)->GetDefectNum(), 20);
    EXPECT_EQ(project.CachedCopy(m_nFirst)->GetDefectNum(), 21);

    // The second issue is expected to survive although it is added last; the first has number 21
    // by now.
    CAdvDynamicArray merged(4);
    merged.AddUnique(m_nFirst);
    merged.AddUnique(m_nSecond);
    int32_t survivor = -1;
    const int32_t result = Cache().MergeDefects(merged, project.AdaId(), nullptr, &survivor);
    // 9: merged, with the sources' differing values noted.
    EXPECT_TRUE(result == 0 || result == 9) << result;
    EXPECT_EQ(survivor, m_nSecond);
    // An owned copy, so it can still be compared once Load has replaced the cache.
    const std::unique_ptr<CDefect> cached = project.CachedCopy(m_nSecond);
    ASSERT_TRUE(project.Load());
    EXPECT_EQ(project.CachedCopy(m_nFirst), nullptr);
    const std::unique_ptr<CDefect> loaded = project.CachedCopy(m_nSecond);
    ASSERT_TRUE(cached && loaded);
    EXPECT_EQ(loaded->GetReportedByCount(), 4);
    // The events come back in the cache's order, each under its parent.
    const auto events = [](const CDefect& issue) {
        // Pairing each event's id with its parent makes the comparison fail on a changed order as
        // well as on a lost or wrong parent.
        std::vector<std::pair<int32_t, int32_t>> order;
        for (int32_t i = 1; i <= issue.GetEventCount(); ++i) {
            order.emplace_back(issue.GetEvent(i)->GetRecordID(),
                               issue.GetEvent(i)->GetMultiUserParent());
        }
        return order;
    };
    EXPECT_EQ(events(*loaded), events(*cached));
    EXPECT_EQ(loaded->GetModifiedByID(), project.AdaId());
    // A file both issues named keeps the merged revisions.
    ASSERT_EQ(loaded->GetSCCFileCount(), cached->GetSCCFileCount());
    // The counts were asserted equal first, so i is a valid position in both issues.
    for (int32_t i = 1; i <= loaded->GetSCCFileCount(); ++i) {
        EXPECT_EQ(std::string(loaded->GetSCCFile(i)->GetRevisionFixed().GetText()),
                  std::string(cached->GetSCCFile(i)->GetRevisionFixed().GetText()));
    }
    // The loop would also pass if both sides were wrong alike, so the text itself is checked: the
    // repeated 1.4 is kept, not folded into one.
    EXPECT_EQ(std::string(loaded->GetSCCFile(1)->GetRevisionFixed().GetText()), "1.4, 1.4");
}

// A TEST_P body runs only once it is instantiated with parameters, here the back ends.
NB_BOTH_BACK_ENDS(CacheRecordsBothTest);

}  // namespace
}  // namespace nb_cache_records_both_test
