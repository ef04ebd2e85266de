#pragma once
// Test double of the project cache's core: the issue project's lock types and
// users' names from a small map. Its lock waits are shortened so that a busy
// lock answers within milliseconds.

#include <latch>
#include <map>
#include <string>
#include <thread>

#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/locks/halvorn_db_cache_core.h"

class NBTestCacheCore : public CHalvornDbCacheCore {
public:
    explicit NBTestCacheCore(int32_t projectId = 1, const char* directory = "/projects/alpha") {
        SetProjectId(projectId);
        SetDatabaseDirectory(directory);
        CHVCacheLockTimeouts timeouts;
        timeouts.readRegistrationMs = 200;
        timeouts.writeMutexMs = 200;
        timeouts.drainMs = 200;
        timeouts.drainAfterCleanUpMs = 100;
        timeouts.databaseMutexMs = 200;
        SetLockTimeouts(timeouts);
    }

    bool IsValidRecordLockType(int32_t& type, int32_t& recordId) override {
        return NormalizeStandardRecordLockType(type, recordId);
    }
    void LookupUserNameByID(int32_t userId, CNBString& nameOut) override {
        auto found = userNames.find(userId);
        nameOut = found == userNames.end() ? "" : found->second.c_str();
    }

    std::map<int32_t, std::string> userNames;
};

// Holds the cache's write lock from a thread of its own while it lives, so
// that the test's thread finds the cache busy.
class NBWriterElsewhere {
public:
    explicit NBWriterElsewhere(CHalvornDbCacheCore& cache)
        : m_thread([this, &cache] {
              CHVDbCacheLock lock(&cache);
              m_bHolds = lock.WriteLock();
              m_held.count_down();
              m_done.wait();
          }) {
        m_held.wait();
    }
    ~NBWriterElsewhere() {
        m_done.count_down();
        m_thread.join();
    }
    NBWriterElsewhere(const NBWriterElsewhere&) = delete;
    NBWriterElsewhere& operator=(const NBWriterElsewhere&) = delete;

    bool Holds() const { return m_bHolds; }

private:
    std::latch m_held{1};
    std::latch m_done{1};
    bool m_bHolds = false;
    std::thread m_thread;
};
