#include <atomic>

#include "common/log_hook.h"
#include "serverbase/locks/cache_session_road.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

namespace {

std::atomic<CNBCacheSessionRoad*> g_sessionRoad{nullptr};

}  // namespace

void SetCacheSessionRoad(CNBCacheSessionRoad* road) {
    g_sessionRoad.store(road);
}

CNBCacheSessionRoad* GetCacheSessionRoad() {
    return g_sessionRoad.load();
}

namespace {

// Hands the notifications to the session manager; a road that throws is
// logged and the notifications are lost, which costs the sessions a refresh.
template <class Deliver>
void DeliverChangeNotifications(const CHalvornDbCacheCore& cache, Deliver deliver) {
    try {
        if (CNBCacheSessionRoad* road = GetCacheSessionRoad()) {
            deliver(*road);
        }
    } catch (...) {
        LogUnexpectedError(kLogWarning, "CHalvornDbCache::SendOutChangeNotifications", 0,
                           cache.GetDatabaseDirectory());
    }
}

}  // namespace

void CHalvornDbCacheCore::SendOutChangeNotifications(const CChangeNotificationList& list) {
    DeliverChangeNotifications(*this, [&](CNBCacheSessionRoad& road) {
        road.HandleChangeNotifications(list, m_nProjectId);
    });
}

void CHalvornDbCacheCore::SendOutChangeNotifications(const CChangeNotification& notification) {
    DeliverChangeNotifications(*this, [&](CNBCacheSessionRoad& road) {
        road.HandleChangeNotification(notification, m_nProjectId);
    });
}
