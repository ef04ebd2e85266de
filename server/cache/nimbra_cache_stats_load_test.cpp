// The statistics of a real project: a native project built with the
// defaults, seeded with users and issues through the project database,
// loaded into a cache and counted in one pass.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/items/reported_by.h"
#include "model/users/user.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/nimbra_cache_stats_test_support.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace {

// Users 2..7 (three of them customers) and 60 issues: assigned to up to
// three users, some closed, with up to three reports by any of them or by
// the administrator.
class SeededProject {
public:
    SeededProject() : m_strDir(m_folder.Root() + "/Seeded/") {
        CNBProjCreateParam destination(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
        // The builder lets the project go when it is destroyed.
        const uint8_t built = CNBDbBuilder().CreateDatabaseWithDefaults(&destination, "padmin");
        EXPECT_EQ(built, kBuildOK);
        // Seeding is tried only on a project that was built. A constructor cannot return a result,
        // so the test has to check Ok() before it uses the directory.
        m_bOk = built == kBuildOK && Seed();
    }
    bool Ok() const { return m_bOk; }
    const std::string& Dir() const { return m_strDir; }

private:
    bool Seed() {
        CNimbraDatabase db;
        int32_t lockStatus = 0;
        if (!db.Initialize(kConnectionTypeNative, -1, m_strDir.c_str(), &lockStatus, true,
                           nb_nimbra_test::kTestProjectUUID, 0) ||
            !db.OpenDatabaseTables()) {
            return false;
        }
        const bool ok = SeedRecords(db);
        // The database is closed whether or not the seeding worked, and before the constructor
        // ends, so the test's cache opens the directory after this connection is done with it.
        nb_nimbra_test::NBTestProject::Close(db);
        return ok;
    }

    bool SeedRecords(CNimbraDatabase& db) {
        CDefectWorkflow workflow;
        if (!workflow.CreateLists() || !db.ReadWorkflowDefinition(&workflow)) {
            return false;
        }
        // The ids are looked up by name in the workflow just read from the project, so the seed
        // does not depend on fixed record numbers.
        const int32_t assign = nb_cache_test::EventIdByName(workflow, "Assign");
        const int32_t close = nb_cache_test::EventIdByName(workflow, "Force Close");
        const CStateDefinition* open = workflow.FindStateByName("Open");
        const CStateDefinition* closed = workflow.FindStateByName("Closed");
        if (assign == 0 || close == 0 || !open || !closed) {
            return false;
        }
        std::vector<int32_t> users;
        CUserList stored;
        // A project built with the defaults holds one user, the administrator. Any other number
        // means the seed would not start from the expected state.
        if (!db.ReadAllUsersIntoUserList(&stored) || stored.GetCount() != 1) {
            return false;
        }
        // The administrator takes index 0, which the assignment events below rely on for their
        // user, and also takes part in the random draws.
        users.push_back(stored.GetUserAt(1)->GetRecordID());
        for (int32_t i = 0; i < 6; ++i) {
            CUser user;
            const std::string login = "user" + std::to_string(i);
            user.SetLoginName(login.c_str());
            user.SetFirstName("Seeded");
            user.SetLastName(login.c_str());
            // Odd values of i make customers, so user1, user3 and user5 are the three.
            user.SetCustomer(i % 2 == 1);
            const int32_t id = db.SaveUserRecord(&user, true);
            if (id <= 0) {
                return false;
            }
            users.push_back(id);
        }

        // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
        std::mt19937 random(4711);
        auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
        for (int32_t n = 0; n < 60; ++n) {
            auto issue = std::make_unique<CDefect>();
            issue->SetRecordID(-1);
            issue->SetSummary("seeded");
            issue->SetInitialStateID(open->GetRecordID());
            auto event = std::make_unique<CDefectEvent>();
            event->SetEventDefinitionID(assign);
            event->SetUserID(users[0]);
            // The assignment is dated a day before the closing event below and is added first, so
            // the order of adding and the order of dates agree.
            event->SetDate(CHVDate(2026, 2, 1));
            event->SetResultingState(open->GetRecordID());
            // pick(4) is drawn once, at the start of the loop, and gives 0 to 3 rounds. The same
            // user can be drawn twice for one issue, and an issue can stay without an assignment.
            for (size_t a = pick(4); a > 0; --a) {
                event->AddAssignedUser(users[pick(users.size())]);
            }
            issue->AddEvent(std::move(event), true, nullptr);
            // One value in three closes the issue, which leaves a mix of open and closed ones. The
            // closer is drawn from all seven users, customers included.
            if (pick(3) == 0) {
                auto closing = std::make_unique<CDefectEvent>();
                closing->SetEventDefinitionID(close);
                closing->SetUserID(users[pick(users.size())]);
                closing->SetDate(CHVDate(2026, 2, 2));
                closing->SetResultingState(closed->GetRecordID());
                issue->AddEvent(std::move(closing), true, nullptr);
            }
            // Two reports of one issue can name the same user with different dates. That is the
            // case where the count must rise once while the later date wins.
            for (size_t r = pick(4); r > 0; --r) {
                auto report = std::make_unique<CReportedByRecord>();
                report->SetFoundByID(users[pick(users.size())]);
                // The month falls in 1 to 12 and the day in 1 to 28, so each draw is a real date,
                // February included.
                report->SetDateFound(CHVDate(2025, static_cast<int16_t>(1 + pick(12)),
                                             static_cast<int16_t>(1 + pick(28))));
                report->SetDescription("found");
                issue->AddReportedByRecord(std::move(report), true);
            }
            // The state is worked out from the events before the issue is saved, so the stored
            // record carries the result. The first failure ends the seeding.
            if (!issue->UpdateStateFromEvents(&workflow) ||
                db.SaveDefectRecord(issue.get(), true, nullptr, 25) == -1) {
                return false;
            }
        }
        return true;
    }

    // This must stay declared before m_strDir: members are initialised in order of declaration,
    // and the path is built from the folder's root.
    NBTempFolder m_folder;
    std::string m_strDir;
    bool m_bOk = false;
};

TEST(UserStatsLoadTest, ASeededProjectsStatisticsEqualARecountOfItsIssues) {
    // Declared before the cache, the project and its temporary folder outlive it.
    SeededProject project;
    ASSERT_TRUE(project.Ok());
    CNimbraDbCache cache;
    int32_t lockStatus = 0;
    ASSERT_TRUE(cache.Initialize(1, project.Dir().c_str(), false, &lockStatus, 1, -1,
                                 nb_nimbra_test::kTestProjectUUID));
    {
        // The lock lives in its own block, so it is gone before Uninitialize() is called below.
        CHVDbCacheLock lock(&cache);
        ASSERT_TRUE(lock.WriteLock());
        ASSERT_EQ(cache.GetDefectList().GetCount(), 60u);
        // Seven users are the administrator and the six seeded ones. Checking both sizes first
        // shows that the whole seed was loaded before any counts are compared.
        ASSERT_EQ(cache.GetUserList().GetCount(), 7u);
        // Counted again here, so that the check holds whatever the load did.
        cache.GenerateUserStatsForAllUsers();

        const nb_stats_test::CUserCounts counts = nb_stats_test::CountStats(cache);
        EXPECT_EQ(counts, nb_stats_test::Recount(cache));
        // Two sets of zeros would also be equal, so the sums are kept to show that the comparison
        // had something to compare.
        int32_t assigned = 0;
        int32_t closed = 0;
        int32_t found = 0;
        for (const auto& [id, total, a, c, f] : counts) {
            assigned += a;
            closed += c;
            found += f;
            // The tuple of counts carries no date, so the last report is compared separately for
            // each user.
            const CHVDate latest = nb_stats_test::RecountLastFound(cache, id);
            const CUser* user = dynamic_cast<CUser*>(cache.GetLookup().FindUser(id));
            ASSERT_NE(user, nullptr);
            EXPECT_EQ(user->GetStats().m_lastReported.Compare(latest, false), 0) << id;
        }
        // The seed reached every kind of count.
        EXPECT_GT(assigned, 0);
        EXPECT_GT(closed, 0);
        EXPECT_GT(found, 0);
    }
    cache.Uninitialize();
}

}  // namespace
