/*
 * Asks the account server for its global users and keeps the result as one list with a time stamp,
 * both guarded by m_mutexKeyholmUpdate. PerformUpdateFromKeyholm builds the request under the
 * mutex, does the exchange without it, and passes the answer to ApplyUpdateAnswer, which takes the
 * mutex again to merge or replace. The held stamp decides whether an update is due and whether it
 * asks for changes only. The reading methods copy under the same mutex with the shorter timeout.
 */
#include "server/app/keyholm_update.h"

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "common/log_hook.h"
#include "model/users/hv_user.h"

namespace {

// An unset stamp is earlier than every set one.
bool IsStampEarlier(const CHVDateTime& a, const CHVDateTime& b) {
    // Nothing is earlier than an unset stamp, so two unset stamps give false, as do two equal
    // ones. Unset against 10:00 gives true.
    if (!b.IsSet()) {
        return false;
    }
    return !a.IsSet() || a.IsEarlier(b);
}

constexpr int32_t kSortByLoginName = 3;

void SortByLoginName(CHVUserList& list) {
    list.SetPrimarySortField(kSortByLoginName);
    list.SetPrimarySortDirection(kSortAscending);
    list.Sort();
}

}  // namespace

CNBKeyholmUpdate::CNBKeyholmUpdate() = default;

CNBKeyholmUpdate::~CNBKeyholmUpdate() = default;

bool CNBKeyholmUpdate::PerformUpdateFromKeyholm(const CHVDateTime& timeStamp) {
    try {
        CKHRequestUpdateProductServer request;
        {
            // This block ends before the exchange, so readers are not kept waiting while the
            // account server answers.
            CNBMutexMgr guard(&m_mutexKeyholmUpdate);
            if (!guard.GetLock(kCopyLockTimeoutMs)) {
                return false;
            }
            // An equal stamp stops here too, so false can mean "already up to date" as well as a
            // failure.
            if (!IsStampEarlier(m_timeStamp, timeStamp)) {
                return false;
            }
            request.m_bChangesOnly = m_timeStamp.IsSet();
            if (request.m_bChangesOnly) {
                request.m_lastUpdateTimeStamp = m_timeStamp;
            }
        }
        CNBKeyholmConnection connection;
        std::unique_ptr<CNBRequest> answer;
        if (!connection.HandleSendRequest(&request, &answer, {}, false, false, nullptr)) {
            LogServerMessage(kLogWarning, "Keyholm update request returned an error.");
            return false;
        }
        // The cast gives null for a missing answer and for an answer of another type, so one check
        // covers both.
        auto* users = dynamic_cast<CKHUserListResponse*>(answer.get());
        if (users == nullptr || users->GetStatus() != 0) {
            LogServerMessage(kLogWarning, "Keyholm update request returned an error.");
            return false;
        }
        return ApplyUpdateAnswer(*users);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBKeyholmUpdate::PerformUpdateFromKeyholm");
        return false;
    }
}

bool CNBKeyholmUpdate::ApplyUpdateAnswer(CKHUserListResponse& answer) {
    if (!answer.m_users) {
        LogServerMessage(kLogWarning, "Keyholm update did not retrieve valid user list.");
        return false;
    }
    // A read answer owns its list.
    CHVUserList* held = answer.m_users.GetOwned();
    if (held == nullptr) {
        LogServerMessage(kLogWarning, "Keyholm update did not retrieve valid user list.");
        return false;
    }
    CHVUserList& received = *held;
    // Sorting before the lock is taken keeps the time under the mutex short.
    SortByLoginName(received);
    // Declared outside the locked block so that the replaced list is destroyed after the mutex is
    // released.
    std::unique_ptr<CHVUserList> old;
    {
        CNBMutexMgr guard(&m_mutexKeyholmUpdate);
        if (!guard.GetLock(kReplaceLockTimeoutMs)) {
            LogServerMessage(kLogUnusualActivity,
                             "Unable to process an update from the keyholm at this time because "
                             "the server global user list was busy.");
            return false;
        }
        if (m_timeStamp.IsSet() && m_pUsers) {
            m_pUsers->UpdateUsersFrom(received, &answer.m_updateTimeStamp);
        } else {
            // The received list belongs to the answer, so a copy is kept. If copying fails, the
            // held list and stamp are still as they were.
            std::unique_ptr<CHVUserList> taken = received.CreateCopy();
            if (!taken) {
                return false;
            }
            SortByLoginName(*taken);
            // After a full fetch every user counts as changed at the answer's stamp. With a stamp
            // of 10:00, CloneChangedUserList returns them all to a caller at 09:00 and none to a
            // caller at 10:00.
            taken->SetAllModifyDates(answer.m_updateTimeStamp);
            old = std::move(m_pUsers);
            m_pUsers = std::move(taken);
        }
        // Set last: if the merge throws, the old stamp stays and the next request asks for the
        // same changes again.
        m_timeStamp = answer.m_updateTimeStamp;
    }
    return true;
}

bool CNBKeyholmUpdate::IsUpdateNeeded(const CHVDateTime* callerStamp) {
    if (callerStamp == nullptr) {
        return false;
    }
    try {
        CNBMutexMgr guard(&m_mutexKeyholmUpdate);
        // A lock that cannot be had also gives false, so a busy list looks like "no update needed"
        // until the caller asks again.
        return guard.GetLock(kCopyLockTimeoutMs) && IsStampEarlier(*callerStamp, m_timeStamp);
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBKeyholmUpdate::IsUpdateNeeded");
        return false;
    }
}

CHVUserList* CNBKeyholmUpdate::CloneUserList(CHVDateTime* timeStamp) {
    CNBMutexMgr guard(&m_mutexKeyholmUpdate);
    if (!guard.GetLock(kCopyLockTimeoutMs)) {
        LogServerMessage(kLogUnusualActivity, "Could not get lock on mutex m_mutexKeyholmUpdate.");
        return nullptr;
    }
    // The stamp is read under the same lock as the list, so the two belong together. It is filled
    // in even when there is no list and null is returned.
    if (timeStamp != nullptr) {
        *timeStamp = m_timeStamp;
    }
    if (!m_pUsers) {
        return nullptr;
    }
    std::unique_ptr<CHVUserList> copy = m_pUsers->CreateCopy();
    if (copy) {
        SortByLoginName(*copy);
    }
    return copy.release();
}

CHVUserList* CNBKeyholmUpdate::CloneChangedUserList(const CHVDateTime& timeStamp,
                                                    CHVDateTime* heldStamp) {
    CNBMutexMgr guard(&m_mutexKeyholmUpdate);
    if (!guard.GetLock(kCopyLockTimeoutMs)) {
        LogServerMessage(kLogError,
                         "Unable to get required lock when checking for global users changes to "
                         "merge into the cache.");
        return nullptr;
    }
    if (heldStamp != nullptr) {
        *heldStamp = m_timeStamp;
    }
    if (!m_pUsers) {
        return nullptr;
    }
    try {
        // A copy of the whole list gives up the users not changed since.
        std::unique_ptr<CHVUserList> result = m_pUsers->CreateCopy();
        if (!result) {
            return nullptr;
        }
        // Positions start at 1. Walking from the end keeps the positions still to be visited
        // unchanged when a user is taken out.
        for (ArrayIndexT i = result->GetCount(); i >= 1; --i) {
            CHVUser* user = result->GetUserAt(i);
            // Only strictly later dates stay: for a stamp of 10:00, a user changed at 10:00 is
            // dropped and one changed at 10:01 is kept.
            if (user == nullptr || !user->GetModifiedDate().IsLater(timeStamp)) {
                result->DeleteItem(user, false);
                delete user;
            }
        }
        SortByLoginName(*result);
        return result.release();
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBKeyholmUpdate::CloneUserList");
        return nullptr;
    }
}

void CNBKeyholmUpdate::ClearUserList() {
    try {
        CNBMutexMgr guard(&m_mutexKeyholmUpdate);
        if (guard.GetLock(kReplaceLockTimeoutMs)) {
            m_pUsers.reset();
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CNBKeyholmUpdate::ClearUserList");
    }
}

int32_t CNBKeyholmUpdate::GetUserCount() {
    CNBMutexMgr guard(&m_mutexKeyholmUpdate);
    // 0 stands for an empty list, no list or a lock not obtained; callers cannot tell these apart.
    if (!guard.GetLock(kCopyLockTimeoutMs) || !m_pUsers) {
        return 0;
    }
    return static_cast<int32_t>(m_pUsers->GetCount());
}

CHVDateTime CNBKeyholmUpdate::GetTimeStamp() {
    CNBMutexMgr guard(&m_mutexKeyholmUpdate);
    // Without the lock the result is an unset stamp, which IsStampEarlier ranks before every set
    // one.
    return guard.GetLock(kCopyLockTimeoutMs) ? m_timeStamp : CHVDateTime();
}
