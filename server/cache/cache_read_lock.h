#pragma once
// CNBCacheReadLockInd: a read guard on an issue-project cache with the typed
// accessor code outside a request handler reads through.
//
//     CNBCacheReadLockInd lock(cache);
//     if (CNimbraDbCache* nimbra = lock.ReadLock() ? lock.GetNimbraDbCache() : nullptr)
//         ...   // read; the destructor ends the read
//
// CNBCacheReadLock (server/serverdb/nb_cache_read_lock.h) finds the cache by
// project id.

#include "serverbase/locks/db_cache_lock.h"

class CHalvornDbCache;
class CNimbraDbCache;

class CNBCacheReadLockInd : public CHVCacheReadLockInd {
public:
    explicit CNBCacheReadLockInd(CHalvornDbCache* cache);
    ~CNBCacheReadLockInd() override;

    // The cache while this guard is a registered reader and the cache an
    // issue-project cache; else null.
    CNimbraDbCache* GetNimbraDbCache() const;
};
