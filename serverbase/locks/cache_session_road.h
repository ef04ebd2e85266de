#pragma once
// What the project caches need of the user-session manager, installed once
// per process by the manager. With none installed, notifications are dropped
// and every session counts as gone. The cache calls it only without any
// cache lock held, so the manager may take its own mutex.

#include <cstdint>

class CChangeNotification;
class CChangeNotificationList;

class CNBCacheSessionRoad {
public:
    virtual ~CNBCacheSessionRoad() = default;
    // Queues the notifications for every logged-in session of the project
    // (every session for project id 0), the originating one included.
    virtual void HandleChangeNotifications(const CChangeNotificationList& list,
                                           int32_t projectId) = 0;
    virtual void HandleChangeNotification(const CChangeNotification& notification,
                                          int32_t projectId) = 0;
    // True when a live session has this id.
    virtual bool FindUserSessionUsingCookie(int32_t sessionId) = 0;
};

// Null uninstalls.
void SetCacheSessionRoad(CNBCacheSessionRoad* road);
CNBCacheSessionRoad* GetCacheSessionRoad();
