// The cache's upkeep on a loaded native project: sequence numbers, the audit
// log's archive step for a caller holding no guard, the maintenance wake-up,
// the project-wide rules' saves, and the workflow edit object.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "model/items/audit_event.h"
#include "model/options/db_options.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/notify_rule.h"
#include "model/workflow/defect_workflow_edit.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/cache_core_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"

namespace nb_cache_upkeep_test {
namespace {

constexpr int32_t kSession = 51;

// Members are destroyed in reverse order, so the cache goes before the session road it is tested
// with and the project it was loaded from. Keep it declared last.
class CacheUpkeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may take a
        // loaded cache for granted.
        ASSERT_TRUE(project.Ok());
        road.AddSession(kSession, 1);
        ASSERT_TRUE(project.Load(cache));
    }
    int32_t Admin() const { return project.Users()[0]; }

    nb_cache_test::NBSeededProject project;
    NBFakeSessionRoad road;
    CNimbraDbCache cache;
};

TEST_F(CacheUpkeepTest, SequenceNumbersFollowEachOtherAndAreStored) {
    const int32_t n = nb_cache_test::kSeededSequenceNumber;
    // Each call answers the current number and stores the next one. Two calls answer n and n + 1
    // and leave n + 2 in the options.
    EXPECT_EQ(cache.GetNextSequenceNumber(), n);
    EXPECT_EQ(cache.GetNextSequenceNumber(), n + 1);
    {
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.ReadLock());
        EXPECT_EQ(cache.GetProjectOptions().GetNumber(kOptNextSequenceNumber), n + 2);
    }
    // The project is closed here before a second cache loads it. That cache shares no memory with
    // the first, so its n + 2 can only come from what was stored.
    ASSERT_TRUE(cache.Uninitialize());
    CNimbraDbCache fresh;
    ASSERT_TRUE(project.Load(fresh));
    EXPECT_EQ(fresh.GetCachedSequenceNumber(), n + 2);

    // A writer elsewhere holds the cache past the bound: 0.
    CHVCacheLockTimeouts quick;
    // The other writer keeps its lock for as long as the call waits, so the call has to run into
    // this bound. 50 ms keeps that wait short.
    quick.writeMutexMs = 50;
    fresh.SetLockTimeouts(quick);
    NBWriterElsewhere writer(fresh);
    ASSERT_TRUE(writer.Holds());
    EXPECT_EQ(fresh.GetNextSequenceNumber(), 0);
}

TEST_F(CacheUpkeepTest, TheAuditLogIsArchivedForACallerWithoutAGuard) {
    CAuditEvent event;
    event.SetEntityId(project.Issues()[0]);
    event.SetModType("Modified");
    {
        // The save needs the write lock and the database lock from its caller. The block ends both
        // before ArchiveAuditLog, which expects a caller without a cache guard.
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        ASSERT_EQ(cache.SaveAuditLogEvent(&event), 0);
    }
    EXPECT_EQ(cache.ArchiveAuditLog(), 0);
    EXPECT_EQ(NBCacheGuardsHeldByCurrentThread(), 0);
    // The next entry starts a fresh log: its row count is 1 again.
    CAuditEvent next;
    next.SetEntityId(project.Issues()[1]);
    next.SetModType("Modified");
    // Starting at -1 ensures that the 1 expected below was set by the call.
    int32_t rows = -1;
    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
    // This goes to the database directly because the cache's own SaveAuditLogEvent does not hand
    // back the row count.
    ASSERT_TRUE(cache.GetNimbraDatabase().SaveAuditLogEvent(&next, rows));
    EXPECT_EQ(rows, 1);
}

TEST_F(CacheUpkeepTest, ImportStepsWakeTheMaintenanceThreadOnlyThroughItsHook) {
    cache.WakeImportSteps();  // no hook: nothing
    uint64_t woken = 0;
    cache.SetMaintThreadId(77);
    uint32_t reasons = 0;
    // The hook runs inside WakeImportSteps on this same thread, so the captured locals can be
    // checked as soon as the call returns.
    cache.SetMaintThreadWakeHook([&](uint64_t id) {
        woken = id;
        reasons = cache.TakeMaintWakeReasons();
    });
    // Reasons are combined as bits and not counted, so asking twice for the bug-file import still
    // reads 4, since 4 | 4 is 4.
    cache.WakeImportSteps();
    EXPECT_EQ(woken, 77u);
    // The thread learns what to run: the bug files, and mail only when it is on.
    EXPECT_EQ(reasons, CNimbraDbCache::kMaintWakeFenlark);
    // Taking the reasons swaps them for 0. The hook has already taken them, so nothing is left
    // here.
    EXPECT_EQ(cache.TakeMaintWakeReasons(), 0u);
}

TEST_F(CacheUpkeepTest, ProjectRulesNeedTheLockAndAreReadBackWithTheirIds) {
    CNotifyRulesManager owned;
    // An owner other than 0 makes these a user's own rules, which the project-wide save refuses
    // with 1.
    owned.SetOwnerId(5);
    EXPECT_EQ(cache.SaveSystemNotifyRules(owned, NBKindCode("ntfy"), 1, kSession), 1);

    CAutoAssignRulesManager rules;
    std::unique_ptr<CFilterRuleList> list = rules.CreateRuleList();
    auto* rule = static_cast<CFilterRule*>(list->CreateItem());
    // Filter id 0 matches every issue, so the rule does not depend on a filter the cache would
    // have to hold.
    rule->SetFilterId(0);
    rule->SetOrder(1);
    list->AddItem(rule);
    rules.AddRuleList(std::move(list));
    const int32_t aass = NBKindCode("aass");
    // Three answers are told apart here: 1 for a record id that is not the rules' own, 4 for the
    // right id without its record lock, and 0 once the session holds that lock. The successful
    // save also releases it.
    EXPECT_EQ(cache.SaveSystemAutoAssignRules(rules, aass, -1, kSession), 1);
    EXPECT_EQ(cache.SaveSystemAutoAssignRules(rules, aass, 1, kSession), 4);
    ASSERT_TRUE(cache.GetRecordLockForUserSession(1, aass, Admin(), kSession, nullptr));
    EXPECT_EQ(cache.SaveSystemAutoAssignRules(rules, aass, 1, kSession), 0);
    EXPECT_TRUE(cache.IsRecordNotLocked(1, aass));
    CHVDbCacheLock lock(&cache);
    ASSERT_TRUE(lock.ReadLock());
    CAutoAssignRulesManager& cached = cache.GetAutoAssignRulesManager();
    ASSERT_EQ(cached.GetListCount(), 1);
    ASSERT_EQ(cached.GetListAt(1)->GetCount(), 1u);
    // A positive record id shows that the cached rule was read again from the database after the
    // save.
    EXPECT_GT(cached.GetListAt(1)->GetRuleAt(1)->GetRecordID(), 0);
}

TEST_F(CacheUpkeepTest, TheWorkflowEditObjectIsTheStoredWorkflowMarkedByTheIssues) {
    CDefectWorkflowEditObj plain;
    CDefectWorkflowEditObj marked;
    {
        CHVDbCacheLock lock(&cache);
        // Both objects are built under one read lock, so they describe the same cached state and
        // differ only in the usage marks.
        ASSERT_TRUE(lock.ReadLock());
        ASSERT_TRUE(cache.BuildWorkflowEditObj(plain, false));
        ASSERT_TRUE(cache.BuildWorkflowEditObj(marked, true));
    }
    EXPECT_GT(plain.GetStateList()->GetCount(), 0u);
    EXPECT_EQ(plain.GetItemCount(), 0);
    EXPECT_EQ(marked.GetItemCount(), nb_cache_test::kSeededIssueCount);
    // The seeded issues used "Assign": the marked copy says so.
    int32_t assign = 0;
    // These lists count from 1, so the last index is the count itself. If no event has the name,
    // assign stays 0 and the null check below is there to stop the test before the pointer is
    // used.
    for (ArrayIndexT i = 1; i <= marked.GetEventList()->GetCount(); ++i) {
        if (marked.GetEventList()->GetAt(i)->GetName().Compare("Assign") == 0) {
            assign = marked.GetEventList()->GetAt(i)->GetRecordID();
        }
    }
    const CEventDefinition* event = marked.FindEventDefinition(assign);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->IsUsedInHistory());
    EXPECT_FALSE(plain.FindEventDefinition(assign)->IsUsedInHistory());
}

}  // namespace
}  // namespace nb_cache_upkeep_test
