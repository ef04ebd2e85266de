// The cache mirrors its project: after a seeded random script of the cache's
// own operations (issue saves, deletions, history deletions, renumberings,
// merges and links; users, groups, test configurations, filters, tasks,
// reports and priorities saved and deleted), an unload and a fresh load of
// the same cache object give back the same issues, users' statistics and
// links.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_item_name.h"
#include "model/filters/defect_filter.h"
#include "model/items/reported_by.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/defect_workflow.h"
#include "server/cache/cache_mirror_test_support.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/session_road_test_support.h"

namespace nb_cache_mirror_test {
namespace {

using nb_cache_test::NBSeededProject;

// Drives a cache loaded from a seeded project through random operations and compares a snapshot
// taken before the unload with one taken after the load. All choices come from one generator, so a
// failure repeats from its seed and step, and an added or moved draw changes every later choice.
// The fixture's id vectors follow what the script has made and deleted, so that later steps pick
// from them. Edits of existing records take a record lock first, change a copy and save that.
constexpr int32_t kSession = 7;
constexpr int32_t kProjectId = 1;

using nb_cache_test::NBCacheMirror;

class CacheMirrorTest : public ::testing::Test {
protected:
    // The checks are fatal because every helper relies on a loaded cache, a non-empty user list
    // and the event id.
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        m_road.AddSession(kSession, kProjectId);
        ASSERT_TRUE(m_project.Load(m_cache));
        m_users = m_project.Users();
        // Looked up by name and not fixed as a number; 0 means that the workflow has no such
        // event, and AddAssignment would then dereference a missing definition.
        m_nAssign = nb_cache_test::EventIdByName(m_cache.GetWorkflow(), "Assign");
        ASSERT_NE(m_nAssign, 0);
    }
    // Unloads the cache while the project and the road it worked with still exist.
    void TearDown() override { m_cache.Uninitialize(); }

    // The list is never empty, since the admin at index 0 is not dropped. The draw may give a
    // deactivated user, because DropUser leaves those in the list.
    int32_t AnyUser() { return m_users[m_random() % m_users.size()]; }
    int32_t Admin() const { return m_users[0]; }

    // An existing issue's id, or -1 when none is left.
    int32_t AnyIssue() {
        // The lock ends with this function and only an id leaves it, so callers look the issue up
        // again before they use it.
        CHVDbCacheLock lock(&m_cache);
        EXPECT_TRUE(lock.ReadLock());
        CDefectList& issues = m_cache.GetDefectList();
        // Also keeps the modulo below from dividing by zero; this path uses up no random number.
        if (issues.GetCount() == 0) {
            return -1;
        }
        // Positions count from 1: with three issues the draw gives 0 to 2 and the position 1 to 3.
        return issues.GetDefectAt(1 + m_random() % issues.GetCount())->GetRecordID();
    }

    void AddAssignment(CDefect& issue) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinition(*m_cache.GetWorkflow().FindEventDefinition(m_nAssign));
        event->SetUserID(AnyUser());
        // Days stop at 28, which is a valid day in any month, so no draw makes an invalid date.
        event->SetDate(CHVDate(2026, 3, 1 + static_cast<int32_t>(m_random() % 28)));
        event->AddAssignedUser(AnyUser());
        if (m_random() % 2 == 0) {
            // The second draw is independent of the first and may name the same user again.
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
        // Gives 1 or 2, so both of the first two priorities are in use by the time DropPriority
        // removes one.
        issue.SetPriorityID(1 + static_cast<int32_t>(m_random() % 2));
        AddReport(issue);
        // Two issues in three start with an assignment, the rest with a report alone.
        if (m_random() % 3 != 0) {
            AddAssignment(issue);
        }
        int32_t id = -1;
        EXPECT_EQ(m_cache.SaveDefectRecord(issue, AnyUser(), kSession, &id), 0) << step;
    }

    void EditIssue(int32_t step, int32_t id) {
        // Drawn once and kept, because the record lock and the save must name the same user.
        const int32_t userId = AnyUser();
        // The record lock comes before the copy, so the copy cannot be outdated by another
        // holder's save. The check is fatal, since a save without the lock would test something
        // else.
        ASSERT_TRUE(
            m_cache.GetRecordLockForUserSession(id, kItemKindDefect, userId, kSession, nullptr));
        std::unique_ptr<CDefect> copy;
        {
            // The read lock covers only the lookup and the copying. The scope ends it before the
            // save, which works on the copy and not on the cached issue.
            CHVDbCacheLock lock(&m_cache);
            ASSERT_TRUE(lock.ReadLock());
            const auto* cached =
                static_cast<const CDefect*>(m_cache.GetDefectList().FindItemByRecordID(id));
            ASSERT_TRUE(cached);
            copy = cached->CreateCopy();
        }
        const std::string summary = "edited at " + std::to_string(step);
        copy->SetSummary(summary.c_str());
        // A third of the edits add an assignment, a third add a report and the rest change only
        // the summary.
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
            // Of ten values, 0 to 2 add an issue, 3 to 6 edit one, 7 and 8 delete one and 9
            // deletes an issue's history.
            const uint32_t kind = m_random() % 10;
            // An adding step skips the lookup. AnyIssue also answers -1 when no issue is left, so
            // an emptied project turns any step into an addition.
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
            // Asked for after each step with the answer dropped; no test here checks what the
            // session is told.
            m_road.PendingFor(kSession);
        }
    }

    // The cache unloaded and loaded again holds what it held.
    void ExpectReloadToMirrorTheCache() {
        // The snapshot must be taken before the unload, which empties the cache it describes.
        const NBCacheMirror before(m_cache);
        m_cache.Uninitialize();
        // The same object is filled again, so anything the unload failed to clear would show up as
        // a difference too.
        ASSERT_TRUE(m_project.Load(m_cache));
        before.ExpectSameAs(NBCacheMirror(m_cache));
    }

    // --- the script of every operation

    void SomeIssues(CAdvDynamicArray& ids, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            ids.AddUnique(AnyIssue());
        }
    }

    void MergeIssues(int32_t step) {
        CAdvDynamicArray ids(4);
        // Two or three draws, with repeats folded together.
        SomeIssues(ids, 2 + static_cast<int32_t>(m_random() % 2));
        int32_t merged = -1;
        const int32_t result = m_cache.MergeDefects(ids, AnyUser(), nullptr, &merged);
        // 9: merged, the sources' differing values noted.
        EXPECT_TRUE(result == 0 || result == 9) << step << ": " << result;
    }

    void LinkIssues(int32_t step) {
        const int32_t parent = AnyIssue();
        const int32_t child = AnyIssue();
        // One check for -1 is enough, as nothing is deleted between the two draws. An issue is not
        // linked to itself; such a step does nothing.
        if (parent == -1 || parent == child) {
            return;
        }
        CLink link;
        // Takes the first link definition, so the project must have at least one.
        link.SetDefinitionID(m_cache.GetLinkDefinitions().GetDefinitionAt(1)->GetRecordID());
        link.SetParentChild(true);
        link.SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, parent));
        link.AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, child));
        int32_t id = -1;
        EXPECT_EQ(m_cache.SaveLinkRecord(link, AnyUser(), kSession, &id), 0) << step;
    }

    void SaveUser(int32_t step) {
        if (m_random() % 2 == 0) {
            CUser user;
            // Run and step together keep the login unique: step 17 of the second run gives
            // "user2.17", though steps start from 0 in each run.
            const std::string login = "user" + std::to_string(m_nRun) + "." + std::to_string(step);
            user.SetLoginName(login.c_str());
            user.SetFirstName("Scripted");
            user.SetLastName(login.c_str());
            // Only groups made by the script are used; until there is one, the user is saved
            // without a group.
            if (!m_groups.empty()) {
                user.SetGroupId(m_groups[m_random() % m_groups.size()]);
            }
            int32_t id = -1;
            // Fatal, so that a failed save does not put an invalid id into the list that AnyUser
            // draws from.
            ASSERT_EQ(m_cache.SaveUserRecord(user, kSession, &id, false), 0) << step;
            m_users.push_back(id);
            return;
        }
        const int32_t id = AnyUser();
        // The lock is taken in the admin's name, but the save below passes only the session, which
        // is the same in both.
        ASSERT_TRUE(
            m_cache.GetRecordLockForUserSession(id, kItemKindUser, Admin(), kSession, nullptr));
        std::unique_ptr<CUser> copy;
        {
            CHVDbCacheLock lock(&m_cache);
            ASSERT_TRUE(lock.ReadLock());
            copy = static_cast<CUser*>(m_cache.GetUserList().FindItemByRecordID(id))->CreateCopy();
        }
        const std::string last = "renamed " + std::to_string(m_nRun) + "." + std::to_string(step);
        copy->SetLastName(last.c_str());
        EXPECT_EQ(m_cache.SaveUserRecord(*copy, kSession, nullptr, false), 0) << step;
    }

    void DropUser(int32_t step) {
        // With fewer than three users nothing is dropped, so at least two remain, the admin among
        // them.
        if (m_users.size() < 3) {
            return;
        }
        // Leaves index 0, the admin, out: with four users the draw gives 1 to 3.
        const size_t at = 1 + m_random() % (m_users.size() - 1);
        if (m_random() % 2 == 0) {
            // A deactivated user stays in the list and can still be drawn as finder, assignee or
            // owner, or be deactivated again.
            EXPECT_EQ(m_cache.ChangeUserActivation(m_users[at], false, Admin()), 0) << step;
            return;
        }
        EXPECT_EQ(m_cache.DeleteUserRecord(m_users[at], Admin()), 0) << step;
        // The id leaves the list with the user, or later steps would draw a user who is gone.
        m_users.erase(m_users.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // A user's deletion takes some of what the script made with it.
    template <class List>
    bool Holds(List& list, int32_t id) {
        CHVDbCacheLock lock(&m_cache);
        EXPECT_TRUE(lock.ReadLock());
        return list.FindItemByRecordID(id) != nullptr;
    }

    // A new one, or the deletion of the last one made.
    template <class Save, class Drop>
    void SaveOrDrop(std::vector<int32_t>& made, int32_t step, Save save, Drop drop) {
        // An empty vector forces a save, and because of the short circuit it does so without using
        // up a random number. Otherwise two steps in three save and one deletes.
        if (made.empty() || m_random() % 3 != 0) {
            int32_t id = -1;
            EXPECT_EQ(save(step, &id), 0) << step;
            made.push_back(id);
        } else {
            // Save and drop answer a status with 0 for success. The id is removed even if the
            // deletion fails, so one failure does not repeat in later steps.
            EXPECT_EQ(drop(made.back()), 0) << step;
            made.pop_back();
        }
    }

    void SaveOrDropRecord(int32_t step) {
        const std::string name = "scripted " + std::to_string(m_nRun) + "." + std::to_string(step);
        switch (m_random() % 5) {
            case 0:
                // The lambdas capture the name by reference, which holds because SaveOrDrop runs
                // them before this function returns.
                SaveOrDrop(
                    m_groups, step,
                    [&](int32_t, int32_t* id) {
                        CUserGroup group;
                        group.SetName(name.c_str());
                        return m_cache.SaveUserGroupRecord(group, kSession, id);
                    },
                    [&](int32_t id) { return m_cache.DeleteUserGroupRecord(id, Admin()); });
                break;
            case 1:
                SaveOrDrop(
                    m_configs, step,
                    [&](int32_t, int32_t* id) {
                        CSystem config;
                        config.SetName(name.c_str());
                        return m_cache.SaveTestConfigRecord(config, kSession, id);
                    },
                    [&](int32_t id) { return m_cache.DeleteTestConfig(id); });
                break;
            case 2:
                SaveOrDrop(
                    m_filters, step,
                    [&](int32_t, int32_t* id) {
                        CDefectFilter filter;
                        filter.SetName(name.c_str());
                        // The owner is any listed user, so that a later deletion of that user can
                        // meet filters the script has made.
                        filter.SetOwnerId(AnyUser());
                        filter.SetAccessStat(m_random() % 2 == 0 ? 1 : 3);
                        return m_cache.SaveFilterRecord(filter, kSession, id);
                    },
                    [&](int32_t id) {
                        return Holds(m_cache.GetFilterList(), id) ? m_cache.DeleteFilter(id) : 0;
                    });
                break;
            case 3:
                SaveOrDrop(
                    m_tasks, step,
                    [&](int32_t, int32_t* id) {
                        CTask task;
                        task.SetSummary(name.c_str());
                        task.SetAssignedToUserID(AnyUser());
                        task.SetPriorityID(1 + static_cast<int32_t>(m_random() % 2));
                        return m_cache.SaveTask(task, kSession, id);
                    },
                    [&](int32_t id) {
                        return Holds(m_cache.GetTaskList(), id) ? m_cache.DeleteTask(id) : 0;
                    });
                break;
            default:
                SaveOrDrop(
                    m_reports, step,
                    [&](int32_t, int32_t* id) {
                        CDetailReport report;
                        report.SetName(name.c_str());
                        report.SetAccessStat(kReportSharedWithEveryone);
                        report.SetOwnerId(AnyUser());
                        return m_cache.SaveReport(report, kSession, id);
                    },
                    [&](int32_t id) {
                        return Holds(m_cache.GetReports(), id) ? m_cache.DeleteReport(id, 3) : 0;
                    });
                break;
        }
    }

    // The second priority goes; its issues and tasks take the first.
    void DropPriority(int32_t step) {
        const int32_t prio = NBKindCode("prio");
        // Working list of the priorities: changes are made in it and take effect only with the
        // save at the end.
        CFieldItemNameEditObjList edit(prio, 0);
        {
            CHVDbCacheLock lock(&m_cache);
            ASSERT_TRUE(lock.ReadLock());
            m_cache.BuildFieldItemEditObjList(edit, prio, true);
        }
        // Two entries are needed, one to remove and one to take over. Once a single priority is
        // left, later calls do nothing.
        if (edit.GetCount() < 2) {
            return;
        }
        CFieldItemNameEditObj* removed = edit.GetEditObjAt(2);
        removed->SetDeleted(true);
        // The replacement is named by its order value and not by a record id.
        removed->SetReassignTo(edit.GetEditObjAt(1)->GetOrder());
        // The record lock is taken on id 1 of the priority kind, whichever entry is removed. It
        // comes after the read lock's scope has ended.
        ASSERT_TRUE(m_cache.GetRecordLockForUserSession(1, prio, Admin(), kSession, nullptr));
        EXPECT_EQ(m_cache.SaveFieldItemNameList(&edit, kSession), 0) << step;
    }

    void RunEveryOperation(uint32_t seed, int32_t steps) {
        m_random.seed(seed);
        // Raised for every run, because the steps start again at 0 while the records of earlier
        // runs are still in the cache.
        ++m_nRun;
        for (int32_t step = 0; step < steps; ++step) {
            // Sixteen values share out the work: 0 and 1 add, 2 and 3 edit, 4 deletes, 5 merges, 6
            // links, 7 renumbers, 8 and 9 save a user, 10 drops one, 11 to 14 save or drop another
            // record and 15 may remove a priority. With no issue left, each of them adds one
            // instead.
            const uint32_t kind = m_random() % 16;
            const int32_t id = kind < 2 ? -1 : AnyIssue();
            if (id == -1) {
                AddIssue(step);
            } else if (kind < 4) {
                EditIssue(step, id);
            } else if (kind < 5) {
                EXPECT_EQ(m_cache.DeleteDefectRecord(id, AnyUser(), nullptr), 0) << step;
            } else if (kind < 6) {
                MergeIssues(step);
            } else if (kind < 7) {
                LinkIssues(step);
            } else if (kind < 8) {
                CAdvDynamicArray ids(4);
                SomeIssues(ids, 2);
                const auto start = static_cast<int32_t>(1 + m_random() % 30);
                EXPECT_EQ(m_cache.RenumberDefects(ids, start, false, AnyUser(), nullptr), 0)
                    << step;
            } else if (kind < 10) {
                SaveUser(step);
            } else if (kind < 11) {
                DropUser(step);
            } else if (kind < 15) {
                SaveOrDropRecord(step);
            } else if (step > steps / 2) {
                DropPriority(step);
            }
            m_road.PendingFor(kSession);
        }
    }

    // Members are destroyed in reverse order, so the cache goes before the road and the project.
    NBSeededProject m_project;
    NBFakeSessionRoad m_road;
    CNimbraDbCache m_cache;
    std::mt19937 m_random;
    int32_t m_nAssign = 0;
    // Names stay unique over the runs of one test.
    int32_t m_nRun = 0;
    // Live users, admin first; what the script made and may delete.
    std::vector<int32_t> m_users;
    // The vectors are not cleared between the runs of one test, so a later run may delete what an
    // earlier one made.
    std::vector<int32_t> m_groups;
    std::vector<int32_t> m_configs;
    std::vector<int32_t> m_filters;
    std::vector<int32_t> m_tasks;
    std::vector<int32_t> m_reports;
};

TEST_F(CacheMirrorTest, AReloadGivesBackWhatTheScriptLeftInTheCache) {
    // The seeds build on each other: the second script starts from the state the first one left
    // and the reload gave back, not from a fresh project.
    for (uint32_t seed : {1u, 20261216u, 77u}) {
        SCOPED_TRACE(seed);
        RunScript(seed, 40);
        ExpectReloadToMirrorTheCache();
    }
}

TEST_F(CacheMirrorTest, RenumberingsReloadAsTheyLeftTheCache) {
    m_random.seed(20261216u);
    // Makes sure there are several issues to renumber, whatever the seeded project holds.
    for (int32_t step = 0; step < 6; ++step) {
        AddIssue(step);
    }
    for (int32_t step = 0; step < 12; ++step) {
        CAdvDynamicArray ids(4);
        ids.AddUnique(AnyIssue());
        ids.AddUnique(AnyIssue());
        // Starts between 1 and 20 over a handful of issues let new numbers meet ones that are
        // already in use.
        const auto start = static_cast<int32_t>(1 + m_random() % 20);
        EXPECT_EQ(m_cache.RenumberDefects(ids, start, false, AnyUser(), nullptr), 0) << step;
        m_road.PendingFor(kSession);
    }
    ExpectReloadToMirrorTheCache();
}

// The seeded link's parent and child merged, as the first step of the script
// can leave them, then every operation mixed.
TEST_F(CacheMirrorTest, MergesLinksAndRecordSavesReloadAsTheyLeftTheCache) {
    CAdvDynamicArray linked(4);
    linked.AddUnique(m_project.Issues()[0]);
    linked.AddUnique(m_project.Issues()[1]);
    int32_t merged = -1;
    const int32_t result = m_cache.MergeDefects(linked, Admin(), nullptr, &merged);
    EXPECT_TRUE(result == 0 || result == 9) << result;
    // Compared on its own before the mixed runs, so a fault in merging linked issues is not hidden
    // among the operations that follow.
    ExpectReloadToMirrorTheCache();
    // Five runs of 60 steps on the same project, with a reload after each that narrows a
    // difference down to one seed.
    for (uint32_t seed : {5u, 20261217u, 31u, 1u, 7u}) {
        SCOPED_TRACE(seed);
        RunEveryOperation(seed, 60);
        ExpectReloadToMirrorTheCache();
    }
}

}  // namespace
}  // namespace nb_cache_mirror_test
