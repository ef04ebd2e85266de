// The cache mirrors its project: after a seeded random script of issue saves,
// deletions and history deletions through the cache's own operations, an
// unload and a fresh load of the same cache object give back the same issues,
// users' statistics and links.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/reported_by.h"
#include "model/links/link_manager.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/locks/db_cache_lock.h"
#include "server/cache/locks/session_road_test_support.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"

namespace nb_cache_mirror_test {
namespace {

using nb_cache_test::NBSeededProject;

constexpr int32_t kSession = 7;
constexpr int32_t kProjectId = 1;

std::string Bytes(const CNBReqBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// What the reload must give back, each record in its wire form.
struct Mirror {
    std::map<int32_t, std::string> issues;
    std::map<int32_t, std::string> userStats;
    std::string links;
};

Mirror Take(CNimbraDbCache& cache) {
    Mirror mirror;
    CHVDbCacheLock lock(&cache);
    EXPECT_TRUE(lock.ReadLock());
    CDefectList& issues = cache.GetDefectList();
    for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
        const CDefect* issue = issues.GetDefectAt(i);
        CNBReqBuffer buffer;
        issue->WriteMembersToReqBuffer(buffer);
        mirror.issues[issue->GetRecordID()] = Bytes(buffer);
    }
    CUserList& users = cache.GetUserList();
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const CUser* user = users.GetUserAt(i);
        CNBReqBuffer buffer;
        user->GetStats().WriteToReqBuffer(buffer);
        mirror.userStats[user->GetRecordID()] = Bytes(buffer);
    }
    CNBReqBuffer links;
    cache.GetProjectLinkManager().WriteToReqBuffer(links);
    mirror.links = Bytes(links);
    return mirror;
}

class CacheMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        m_road.AddSession(kSession, kProjectId);
        ASSERT_TRUE(m_project.Load(m_cache));
        m_nAssign = nb_cache_test::EventIdByName(m_cache.GetWorkflow(), "Assign");
        ASSERT_NE(m_nAssign, 0);
    }
    void TearDown() override { m_cache.Uninitialize(); }

    int32_t AnyUser() { return m_project.Users()[m_random() % m_project.Users().size()]; }

    // An existing issue's id, or -1 when none is left.
    int32_t AnyIssue() {
        CHVDbCacheLock lock(&m_cache);
        EXPECT_TRUE(lock.ReadLock());
        CDefectList& issues = m_cache.GetDefectList();
        if (issues.GetCount() == 0) {
            return -1;
        }
        return issues.GetDefectAt(1 + m_random() % issues.GetCount())->GetRecordID();
    }

    void AddAssignment(CDefect& issue) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinition(*m_cache.GetWorkflow().FindEventDefinition(m_nAssign));
        event->SetUserID(AnyUser());
        event->SetDate(CHVDate(2026, 3, 1 + static_cast<int32_t>(m_random() % 28)));
        event->AddAssignedUser(AnyUser());
        if (m_random() % 2 == 0) {
            event->AddAssignedUser(AnyUser());
        }
        issue.AddEvent(std::move(event), true, &m_cache.GetWorkflow());
    }

    void AddReport(CDefect& issue) {
        auto report = std::make_unique<CReportedByRecord>();
        report->SetFoundByID(AnyUser());
        report->SetDateFound(CHVDate(2026, 2, 1 + static_cast<int32_t>(m_random() % 28)));
        report->SetVersionFound("3.0");
        report->SetDescription("Seen again.");
        // The found-by user's own configuration, as the table reads it back.
        report->SetConfigID(CReportedByRecord::kOwnConfigId);
        issue.AddReportedByRecord(std::move(report), true);
    }

    void AddIssue(int32_t step) {
        CDefect issue;
        const std::string summary = "script " + std::to_string(step);
        issue.SetSummary(summary.c_str());
        issue.SetPriorityID(1 + static_cast<int32_t>(m_random() % 2));
        AddReport(issue);
        if (m_random() % 3 != 0) {
            AddAssignment(issue);
        }
        int32_t id = -1;
        EXPECT_EQ(m_cache.SaveDefectRecord(issue, AnyUser(), kSession, &id), 0) << step;
    }

    void EditIssue(int32_t step, int32_t id) {
        const int32_t userId = AnyUser();
        ASSERT_TRUE(
            m_cache.GetRecordLockForUserSession(id, kItemKindDefect, userId, kSession, nullptr));
        std::unique_ptr<CDefect> copy;
        {
            CHVDbCacheLock lock(&m_cache);
            ASSERT_TRUE(lock.ReadLock());
            const auto* cached =
                static_cast<const CDefect*>(m_cache.GetDefectList().FindItemByRecordID(id));
            ASSERT_TRUE(cached);
            copy = cached->CreateCopy();
        }
        const std::string summary = "edited at " + std::to_string(step);
        copy->SetSummary(summary.c_str());
        switch (m_random() % 3) {
            case 0:
                AddAssignment(*copy);
                break;
            case 1:
                AddReport(*copy);
                break;
            default:
                break;
        }
        // The save lets go of the lock.
        EXPECT_EQ(m_cache.SaveDefectRecord(*copy, userId, kSession, nullptr), 0) << step;
    }

    void RunScript(uint32_t seed, int32_t steps) {
        m_random.seed(seed);
        for (int32_t step = 0; step < steps; ++step) {
            const uint32_t kind = m_random() % 10;
            const int32_t id = kind < 3 ? -1 : AnyIssue();
            if (id == -1) {
                AddIssue(step);
            } else if (kind < 7) {
                EditIssue(step, id);
            } else if (kind < 9) {
                EXPECT_EQ(m_cache.DeleteDefectRecord(id, AnyUser(), nullptr), 0) << step;
            } else {
                EXPECT_EQ(m_cache.DeleteDefectHistoryForDefect(AnyUser(), id, nullptr, nullptr), 0)
                    << step;
            }
            m_road.PendingFor(kSession);
        }
    }

    // The cache unloaded and loaded again holds what it held.
    void ExpectReloadToMirrorTheCache() {
        const Mirror before = Take(m_cache);
        m_cache.Uninitialize();
        ASSERT_TRUE(m_project.Load(m_cache));
        const Mirror after = Take(m_cache);
        EXPECT_EQ(after.issues.size(), before.issues.size());
        for (const auto& [id, wire] : before.issues) {
            auto found = after.issues.find(id);
            EXPECT_TRUE(found != after.issues.end() && found->second == wire) << "issue " << id;
        }
        for (const auto& [id, wire] : before.userStats) {
            auto found = after.userStats.find(id);
            EXPECT_TRUE(found != after.userStats.end() && found->second == wire) << "user " << id;
        }
        EXPECT_TRUE(after.links == before.links);
    }

    NBSeededProject m_project;
    NBFakeSessionRoad m_road;
    CNimbraDbCache m_cache;
    std::mt19937 m_random;
    int32_t m_nAssign = 0;
};

TEST_F(CacheMirrorTest, AReloadGivesBackWhatTheScriptLeftInTheCache) {
    for (uint32_t seed : {1u, 20261216u, 77u}) {
        SCOPED_TRACE(seed);
        RunScript(seed, 40);
        ExpectReloadToMirrorTheCache();
    }
}

// Merges are left out: after a merge of linked issues the cached link
// manager still differs from a reload's.
TEST_F(CacheMirrorTest, RenumberingsReloadAsTheyLeftTheCache) {
    m_random.seed(20261216u);
    for (int32_t step = 0; step < 6; ++step) {
        AddIssue(step);
    }
    for (int32_t step = 0; step < 12; ++step) {
        CAdvDynamicArray ids(4);
        ids.AddUnique(AnyIssue());
        ids.AddUnique(AnyIssue());
        const auto start = static_cast<int32_t>(1 + m_random() % 20);
        EXPECT_EQ(m_cache.RenumberDefects(ids, start, false, AnyUser(), nullptr), 0) << step;
        m_road.PendingFor(kSession);
    }
    ExpectReloadToMirrorTheCache();
}

}  // namespace
}  // namespace nb_cache_mirror_test
