#pragma once
// CNBKeyholmUpdate: the process-wide copy of the account server's global
// users, sorted by login name, and the account server's time stamp of it.
// The first update fetches every user, later ones only the users changed
// since the held time stamp. Callers get copies, never the list itself.
//
//     if (update.IsUpdateNeeded(&projectStamp)) {
//         std::unique_ptr<CHVUserList> changed(update.CloneChangedUserList(projectStamp));
//         ...
//     }
#include <cstdint>
#include <memory>

#include "common/sync/mutex_mgr.h"
#include "common/time/date_time.h"

class CHVUserList;
class CKHUserListResponse;

class CNBKeyholmUpdate {
public:
    static constexpr int32_t kReplaceLockTimeoutMs = 30000;
    static constexpr int32_t kCopyLockTimeoutMs = 5000;

    CNBKeyholmUpdate();
    ~CNBKeyholmUpdate();
    CNBKeyholmUpdate(const CNBKeyholmUpdate&) = delete;
    CNBKeyholmUpdate& operator=(const CNBKeyholmUpdate&) = delete;

    // Fetches the users when the new stamp is later than the held one.
    bool PerformUpdateFromKeyholm(const CHVDateTime& timeStamp);
    // Takes an answer of the account server into the list (the part of the
    // update after the exchange).
    bool ApplyUpdateAnswer(CKHUserListResponse& answer);
    // True when the caller's stamp is earlier than the held one.
    bool IsUpdateNeeded(const CHVDateTime* callerStamp);
    // Owned by the caller; null when the lock cannot be had.
    CHVUserList* CloneUserList(CHVDateTime* timeStamp = nullptr);
    // The users changed after the stamp; null without a list. heldStamp
    // (when given) gets the held stamp the copy was taken at.
    CHVUserList* CloneChangedUserList(const CHVDateTime& timeStamp,
                                      CHVDateTime* heldStamp = nullptr);
    void ClearUserList();
    int32_t GetUserCount();
    CHVDateTime GetTimeStamp();

private:
    CNBMutex m_mutexKeyholmUpdate;
    std::unique_ptr<CHVUserList> m_pUsers;  // under the mutex
    CHVDateTime m_timeStamp;                // under the mutex
};
