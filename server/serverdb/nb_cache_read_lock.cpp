#include "server/serverdb/nb_cache_read_lock.h"

#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"

namespace {

CHalvornDbCache* LoadedCacheOfProject(int32_t projectId) {
    CNimbraServerDB* serverDb = GetProcessServerDB();
    CNimbraDbCache* cache = serverDb != nullptr ? serverDb->GetDbCache(projectId) : nullptr;
    return cache != nullptr && cache->IsInitialized() ? cache : nullptr;
}

}  // namespace

CNBCacheReadLock::CNBCacheReadLock(int32_t projectId)
    : CNBCacheReadLockInd(LoadedCacheOfProject(projectId)) {}

CNBCacheReadLock::~CNBCacheReadLock() = default;
