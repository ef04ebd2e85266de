#pragma once
// Helpers for the tests of the users' statistics and group member lists: a
// project cache whose lists a test fills by hand (the lookup bound to them as
// a load binds it), issues replayed against a three-state workflow, and a
// plain recount of every user's statistics from the cached issues.
//
//     nb_stats_test::NBStatsCache cache;
//     cache.AddUser(1, false);
//     CDefect* issue = cache.Add(cache.MakeIssue(10, {1}, 0, {Found(1, CHVDate(2026, 3, 1))}));
//     cache.ApplyUserStatsForAddedDefect(issue, notes);
//     EXPECT_EQ(CountStats(cache), Recount(cache));

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/defects/defect_test_support.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow_test_fixture.h"
#include "server/cache/nimbra_db_cache.h"

namespace nb_stats_test {

// Per user: id, total, assigned, closed, found.
using CUserCounts = std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>>;

inline std::pair<int32_t, CHVDate> Found(int32_t userId, const CHVDate& date) {
    return {userId, date};
}

// What the cache's users carry.
inline CUserCounts CountStats(CNimbraDbCache& cache) {
    CUserCounts counts;
    CUserList& users = cache.GetUserList();
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const CUser* user = users.GetUserAt(i);
        const CUserStats& s = user->GetStats();
        counts.emplace_back(user->GetRecordID(), s.m_nTotal, s.m_nAssigned, s.m_nClosed,
                            s.m_nReported);
    }
    return counts;
}

// Every user against every issue.
inline CUserCounts Recount(CNimbraDbCache& cache) {
    CUserCounts counts;
    CUserList& users = cache.GetUserList();
    CDefectList& issues = cache.GetDefectList();
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const int32_t id = users.GetUserAt(i)->GetRecordID();
        int32_t assigned = 0;
        int32_t closed = 0;
        int32_t found = 0;
        for (ArrayIndexT d = 1; d <= issues.GetCount(); ++d) {
            const CDefect* issue = issues.GetDefectAt(d);
            assigned += issue->IsAssignedToUser(id) ? 1 : 0;
            closed += issue->IsClosed() && issue->GetClosedByUserID() == id ? 1 : 0;
            found += issue->IsFoundByUser(id) ? 1 : 0;
        }
        counts.emplace_back(id, static_cast<int32_t>(issues.GetCount()), assigned, closed, found);
    }
    return counts;
}

// The latest date found of the user's reported-by records; unset for none.
inline CHVDate RecountLastFound(CNimbraDbCache& cache, int32_t userId) {
    CHVDate latest;
    CDefectList& issues = cache.GetDefectList();
    for (ArrayIndexT d = 1; d <= issues.GetCount(); ++d) {
        const CDefect* issue = issues.GetDefectAt(d);
        for (int32_t r = 1; r <= issue->GetReportedByCount(); ++r) {
            const CReportedByRecord* record = issue->GetReportedByRecord(r);
            if (record->GetFoundByID() == userId &&
                record->GetDateFound().Compare(latest, false) > 0) {
                latest = record->GetDateFound();
            }
        }
    }
    return latest;
}

class NBStatsCache : public CNimbraDbCache {
public:
    static constexpr int32_t kOpen = 1;
    static constexpr int32_t kAssigned = 2;
    static constexpr int32_t kClosed = 3;
    static constexpr int32_t kAssignEvent = 1;
    static constexpr int32_t kCloseEvent = 2;

    NBStatsCache() {
        m_workflow.State(kOpen, "Open");
        m_workflow.State(kAssigned, "Assigned");
        m_workflow.State(kClosed, "Closed", kStateAttributeClosed);
        m_workflow.Event(kAssignEvent, "Assign", {kAssigned}, kAssignEffectAssigns);
        m_workflow.Event(kCloseEvent, "Close", {kClosed}, kAssignEffectClears);
        GetLookup().SetList(kItemKindUser, &GetUserList(), false);
        GetLookup().SetList(NBKindCode("ugrp"), &GetUserGroupList(), false);
    }

    CUser* AddUser(int32_t id, bool customer, int32_t group = 0) {
        return nb_lookup_test::AddTestUser(GetUserList(), id, "First", "Last", "", group, customer);
    }
    CUser* User(int32_t id) { return dynamic_cast<CUser*>(GetLookup().FindUser(id)); }

    CUserGroup* AddGroup(int32_t id, const char* name) {
        auto* group = new CUserGroup;
        group->SetRecordID(id);
        group->SetName(name);
        GetUserGroupList().AddItem(group);
        return group;
    }

    // Assigned by user 1 when any user is listed, then closed by the closer
    // when one is given; the state, closing event and assignment come from
    // the replay.
    template <class Assigned = std::initializer_list<int32_t>,
              class Reports = std::initializer_list<std::pair<int32_t, CHVDate>>>
    std::unique_ptr<CDefect> MakeIssue(int32_t id, const Assigned& assigned, int32_t closer,
                                       const Reports& found) {
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(id);
        issue->SetInitialStateID(kOpen);
        int16_t order = 1;
        if (std::size(assigned) > 0) {
            auto assign = nb_defect_test::MakeEvent(id * 10 + 1, kAssignEvent, 1,
                                                    CHVDate(2026, 4, 1), kAssigned, -1, order++);
            for (int32_t user : assigned) {
                assign->AddAssignedUser(user);
            }
            issue->AddEvent(std::move(assign), false, nullptr);
        }
        if (closer != 0) {
            issue->AddEvent(nb_defect_test::MakeEvent(id * 10 + 2, kCloseEvent, closer,
                                                      CHVDate(2026, 4, 2), kClosed, -1, order++),
                            false, nullptr);
        }
        int16_t report = 1;
        for (const auto& [user, date] : found) {
            auto record = std::make_unique<CReportedByRecord>();
            record->SetRecordID(id * 10 + report);
            record->SetOrderNumber(report++);
            record->SetFoundByID(user);
            record->SetDateFound(date);
            issue->AddReportedByRecord(std::move(record), false);
        }
        EXPECT_TRUE(issue->UpdateStateFromEvents(&m_workflow.Workflow()));
        return issue;
    }

    CDefect* Add(std::unique_ptr<CDefect> issue) {
        CDefect* raw = issue.release();
        GetDefectList().AddItem(raw);
        return raw;
    }
    CDefect* Find(int32_t id) {
        return static_cast<CDefect*>(GetDefectList().FindItemByRecordID(id));
    }
    // Out of the list, handed to the caller.
    std::unique_ptr<CDefect> Remove(CDefect* issue) {
        GetDefectList().DeleteItem(issue, false);
        return std::unique_ptr<CDefect>(issue);
    }
    // The new version in the list; the old one handed back.
    std::unique_ptr<CDefect> Replace(CDefect* old, std::unique_ptr<CDefect> issue) {
        std::unique_ptr<CDefect> previous = Remove(old);
        Add(std::move(issue));
        return previous;
    }

private:
    CWorkflowBuilder m_workflow;
};

}  // namespace nb_stats_test
