/*
 * Tests the guard's registration before the downcast, so an unregistered guard answers null
 * without asking for the cache core.
 */
#include "server/cache/cache_read_lock.h"

#include "server/cache/nimbra_db_cache.h"

CNBCacheReadLockInd::CNBCacheReadLockInd(CHalvornDbCache* cache) : CHVCacheReadLockInd(cache) {}

CNBCacheReadLockInd::~CNBCacheReadLockInd() = default;

CNimbraDbCache* CNBCacheReadLockInd::GetNimbraDbCache() const {
    return IsReader() ? dynamic_cast<CNimbraDbCache*>(GetCacheCore()) : nullptr;
}
