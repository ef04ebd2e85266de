// The users' issue statistics: computed once at load, then adjusted by each
// issue added, edited or deleted. They are never stored.

#include <algorithm>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/items/change_notification.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"

namespace {

using CUserIds = std::vector<int32_t>;

// A linear search is enough here, as the lists hold the ids taken from a single issue.
bool HoldsId(const CUserIds& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// An assignment names a user once however often the array repeats it.
CUserIds DistinctAssignedUsers(const CDefect& defect) {
    // The array counts from 1, so the loop below runs up to and including GetCount(). Assigned ids
    // 5, 3, 5 give the list 5, 3, in order of first appearance.
    const CAdvDynamicArray& assigned = defect.GetAssignedUsers();
    CUserIds ids;
    ids.reserve(static_cast<size_t>(assigned.GetCount()));
    for (ArrayIndexT i = 1; i <= assigned.GetCount(); ++i) {
        const int32_t id = assigned.GetValue(i);
        if (!HoldsId(ids, id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Someone named in several reports of one issue appears here once, which matches
// CountFoundByRecords: that method raises the count by one per user and issue, so a removal must
// lower it by one as well.
CUserIds DistinctFoundByUsers(const CDefect& defect) {
    CUserIds ids;
    for (int32_t i = 1; i <= defect.GetReportedByCount(); ++i) {
        const int32_t id = defect.GetReportedByRecord(i)->GetFoundByID();
        if (!HoldsId(ids, id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// True when some reported-by record of the issue names the user with a date
// found on or after the given one.
bool IsFoundByUserOnOrAfter(const CDefect& defect, int32_t userId, const CHVDate& date) {
    for (int32_t i = 1; i <= defect.GetReportedByCount(); ++i) {
        const CReportedByRecord* record = defect.GetReportedByRecord(i);
        // A record with an equal date passes too, so a report carried over unchanged by an edit is
        // recognised as one already counted.
        if (record->GetFoundByID() == userId && record->GetDateFound().Compare(date, false) >= 0) {
            return true;
        }
    }
    return false;
}

// Both raising and lowering go through here, so a changed count passes ClampCount before it is
// stored.
void AddToCount(int32_t& count, int32_t delta) {
    count = CUserStats::ClampCount(count + delta);
}

// The date moves forward only, and an equal date changes nothing. Taking a date back therefore
// needs a Clear() and a new pass over the remaining reports, as in LowerFoundCount.
void TakeLaterFoundDate(CUserStats& stats, const CHVDate& found) {
    if (found.Compare(stats.m_lastReported, false) > 0) {
        stats.m_lastReported = found;
    }
}

}  // namespace

CUser* CNimbraDbCache::FindUserForStats(int32_t userId) const {
    // Neither 0 nor -1 names a user, so callers may pass the ids of an issue unfiltered, such as
    // the closing user of an open one.
    if (userId == 0 || userId == -1) {
        return nullptr;
    }
    // The cast gives null when the lookup finds nothing or finds something that is not a CUser, so
    // callers have to test the result.
    return dynamic_cast<CUser*>(m_pLookup->FindUser(userId));
}

// The notification is queued as soon as the user is found, before the caller changes the numbers.
// Fetch a user through here just when a change is to follow. A null list, as in the pass at load,
// skips the notification.
CUser* CNimbraDbCache::UserForStats(int32_t userId, CChangeNotificationList* notifications) {
    CUser* user = FindUserForStats(userId);
    if (user && notifications) {
        notifications->AddNotification(
            userId, user->IsCustomer() ? kItemKindCustomer : kItemKindUser, kChangeUserStatistics);
    }
    return user;
}

bool CNimbraDbCache::GetUserForStats(int32_t userId, CUser*& userOut,
                                     CChangeNotificationList& notifications) {
    // On failure userOut is set to null, so no earlier value is left in it.
    userOut = UserForStats(userId, &notifications);
    return userOut != nullptr;
}

// Call this once per user for an issue that no longer names them as a finder. m_pDefects must
// already reflect the deletion or edit, because a report still in the list would bring its date
// back.
void CNimbraDbCache::LowerFoundCount(CUser& user) {
    CUserStats& stats = user.GetStats();
    AddToCount(stats.m_nReported, -1);
    stats.m_lastReported.Clear();
    // With no reports left there is no date to find, so the date stays cleared and the pass over
    // the issues is saved.
    if (stats.m_nReported == 0) {
        return;
    }
    // The issue that went may have held the latest date: the others decide,
    // as they do at load.
    const int32_t userId = user.GetRecordID();
    for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
        const CDefect* defect = m_pDefects->GetDefectAt(i);
        // The null test is part of the loop condition, so an empty slot in the list is passed
        // over.
        for (int32_t r = 1; defect && r <= defect->GetReportedByCount(); ++r) {
            const CReportedByRecord* record = defect->GetReportedByRecord(r);
            if (record->GetFoundByID() == userId) {
                TakeLaterFoundDate(stats, record->GetDateFound());
            }
        }
    }
}

// An id that leads to no user changes nothing.
void CNimbraDbCache::AdjustUserStatsCount(int32_t userId, StatsCount count, int32_t delta,
                                          CChangeNotificationList* notifications) {
    if (CUser* user = UserForStats(userId, notifications)) {
        CUserStats& stats = user->GetStats();
        AddToCount(count == StatsCount::kAssigned ? stats.m_nAssigned : stats.m_nClosed, delta);
    }
}

// With no old version, the records are all taken as new. With one, a user is counted if the old
// version did not name them, and a later date still moves their last report. Say the old version
// has user 4 on 1 March and the new one adds 5 March: the count stays and the date becomes 5
// March.
void CNimbraDbCache::CountFoundByRecords(const CDefect& defect, const CDefect* oldDefect,
                                         CChangeNotificationList* notifications) {
    CUserIds counted;
    for (int32_t i = 1; i <= defect.GetReportedByCount(); ++i) {
        const CReportedByRecord* record = defect.GetReportedByRecord(i);
        const int32_t id = record->GetFoundByID();
        // The old version already counted this user with this date or a later one.
        if (oldDefect && IsFoundByUserOnOrAfter(*oldDefect, id, record->GetDateFound())) {
            continue;
        }
        // The lookup comes after the skip above, so an edit that leaves a user's reports alone
        // queues no notification for them here.
        CUser* user = UserForStats(id, notifications);
        if (!user) {
            continue;
        }
        CUserStats& stats = user->GetStats();
        // The first test stops a second count across an edit, the second one within the issue. A
        // new issue with user 4 on 2 May and 9 May adds 1 to the count, and the date ends at 9
        // May.
        if (!(oldDefect && oldDefect->IsFoundByUser(id)) && !HoldsId(counted, id)) {
            counted.push_back(id);
            AddToCount(stats.m_nReported, 1);
        }
        TakeLaterFoundDate(stats, record->GetDateFound());
    }
}

// This adds to whatever the counts already hold, so an issue must go through it once. The full
// recount resets the statistics first for that reason.
void CNimbraDbCache::AddDefectToUserStats(const CDefect& defect,
                                          CChangeNotificationList* notifications) {
    for (const int32_t id : DistinctAssignedUsers(defect)) {
        AdjustUserStatsCount(id, StatsCount::kAssigned, 1, notifications);
    }
    AdjustUserStatsCount(defect.GetClosedByUserID(), StatsCount::kClosed, 1, notifications);
    CountFoundByRecords(defect, nullptr, notifications);
}

void CNimbraDbCache::SetUserStatsTotals() {
    // The total is read from the list and not stepped up or down, so the list must already include
    // an added issue and no longer hold a deleted one.
    const int32_t total = static_cast<int32_t>(m_pDefects->GetCount());
    for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
        if (CUser* user = m_pUsers->GetUserAt(i)) {
            user->GetStats().m_nTotal = total;
        }
    }
}

void CNimbraDbCache::ApplyUserStatsForAddedDefect(const CDefect* defect,
                                                  CChangeNotificationList& notifications) {
    if (!defect) {
        return;
    }
    try {
        SetUserStatsTotals();
        AddDefectToUserStats(*defect, &notifications);
    } catch (...) {
        // An exception ends here: it is logged, and the caller carries on.
        LogUnexpectedError(kLogError, "CNimbraDbCache::ApplyUserStatsForAddedDefect", 0,
                           GetDatabaseDirectory());
    }
}

void CNimbraDbCache::ApplyUserStatsForDeletedDefect(const CDefect* defect,
                                                    CChangeNotificationList& notifications) {
    if (!defect) {
        return;
    }
    try {
        // The steps mirror AddDefectToUserStats, except that the found date cannot be subtracted
        // and is worked out again by LowerFoundCount. The deleted issue itself must still be
        // readable through the pointer.
        SetUserStatsTotals();
        for (const int32_t id : DistinctAssignedUsers(*defect)) {
            AdjustUserStatsCount(id, StatsCount::kAssigned, -1, &notifications);
        }
        AdjustUserStatsCount(defect->GetClosedByUserID(), StatsCount::kClosed, -1, &notifications);
        for (const int32_t id : DistinctFoundByUsers(*defect)) {
            if (CUser* user = UserForStats(id, &notifications)) {
                LowerFoundCount(*user);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ApplyUserStatsForDeletedDefect", 0,
                           GetDatabaseDirectory());
    }
}

// The totals are left alone, since an edit does not change the number of issues.
void CNimbraDbCache::ApplyUserStatsForEditedDefect(const CDefect* oldDefect,
                                                   const CDefect* newDefect,
                                                   CChangeNotificationList& notifications) {
    if (!oldDefect || !newDefect) {
        return;
    }
    try {
        const CUserIds oldAssigned = DistinctAssignedUsers(*oldDefect);
        const CUserIds newAssigned = DistinctAssignedUsers(*newDefect);
        // Only the differences are applied. If the assignment goes from users 2, 3 to 3, 5, then
        // user 2 loses one, user 5 gains one, and user 3 is neither changed nor notified for it.
        for (const int32_t id : oldAssigned) {
            if (!HoldsId(newAssigned, id)) {
                AdjustUserStatsCount(id, StatsCount::kAssigned, -1, &notifications);
            }
        }
        for (const int32_t id : newAssigned) {
            if (!HoldsId(oldAssigned, id)) {
                AdjustUserStatsCount(id, StatsCount::kAssigned, 1, &notifications);
            }
        }

        // An open issue has no closing user (0), which no user is.
        const int32_t oldCloser = oldDefect->GetClosedByUserID();
        const int32_t newCloser = newDefect->GetClosedByUserID();
        if (oldCloser != newCloser) {
            AdjustUserStatsCount(newCloser, StatsCount::kClosed, 1, &notifications);
            AdjustUserStatsCount(oldCloser, StatsCount::kClosed, -1, &notifications);
        }

        // This loop handles finders the new version dropped, and CountFoundByRecords handles those
        // it names, so the two steps never touch the same user.
        for (const int32_t id : DistinctFoundByUsers(*oldDefect)) {
            if (newDefect->IsFoundByUser(id)) {
                continue;
            }
            if (CUser* user = UserForStats(id, &notifications)) {
                LowerFoundCount(*user);
            }
        }
        CountFoundByRecords(*newDefect, oldDefect, &notifications);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::ApplyUserStatsForEditedDefect", 0,
                           GetDatabaseDirectory());
    }
}

void CNimbraDbCache::GenerateUserStatsForAllUsers() {
    try {
        const int32_t total = static_cast<int32_t>(m_pDefects->GetCount());
        for (ArrayIndexT i = 1; i <= m_pUsers->GetCount(); ++i) {
            CUser* user = m_pUsers->GetUserAt(i);
            if (!user) {
                continue;
            }
            CUserStats& stats = user->GetStats();
            // The last login does not come from the issues, so the pass below could not restore
            // it. It is kept across the reset.
            const CHVDateTime lastLogin = stats.m_lastLogin;
            // Starting from reset statistics makes the method repeatable: a second call does not
            // add to the results of the first.
            stats.Reset();
            stats.m_lastLogin = lastLogin;
            stats.m_nTotal = total;
        }
        // One pass over the issues; users are found through the lookup's
        // record-id index.
        for (ArrayIndexT i = 1; i <= m_pDefects->GetCount(); ++i) {
            if (const CDefect* defect = m_pDefects->GetDefectAt(i)) {
                AddDefectToUserStats(*defect, nullptr);
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNimbraDbCache::GenerateUserStatsForAllUsers", 0,
                           GetDatabaseDirectory());
    }
}
