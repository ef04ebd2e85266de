/*
 * Keeps the installed road in one atomic pointer, so that threads read it without a lock.
 */
#include "server/cache/cache_server_road.h"

#include <atomic>

namespace {

std::atomic<CNBCacheServerRoad*> g_serverRoad{nullptr};

}  // namespace

void SetCacheServerRoad(CNBCacheServerRoad* road) {
    g_serverRoad.store(road);
}

CNBCacheServerRoad* GetCacheServerRoad() {
    return g_serverRoad.load();
}
