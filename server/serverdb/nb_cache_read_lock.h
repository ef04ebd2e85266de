#pragma once
// CNBCacheReadLock: a read guard on the cache of the project with the given
// id, found through the process's server database. A project that is not
// loaded (or no server database installed) binds it to no cache: ReadLock
// answers false and GetNimbraDbCache null.
//
//     CNBCacheReadLock lock(projectId);
//     if (lock.ReadLock()) {
//         CNimbraDbCache* cache = lock.GetNimbraDbCache();
//         ...
//     }

#include <cstdint>

#include "server/cache/cache_read_lock.h"

class CNBCacheReadLock : public CNBCacheReadLockInd {
public:
    explicit CNBCacheReadLock(int32_t projectId);
    ~CNBCacheReadLock() override;
};
