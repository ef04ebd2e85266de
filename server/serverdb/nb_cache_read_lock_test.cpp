#include "server/serverdb/nb_cache_read_lock.h"

#include <gtest/gtest.h>

#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"
#include "serverbase/database/nimbra_test_support.h"

namespace nb_cache_read_lock_by_id_test {
namespace {

constexpr int32_t kLoadedId = 7;
constexpr int32_t kUnloadedId = 8;

// The process's server database with a project list of two caches: one
// loaded from a real native project, one never loaded.
class NBTwoCacheServerDB : public CNimbraServerDB {
public:
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == kLoadedId     ? &m_loaded
               : projectId == kUnloadedId ? &m_unloaded
                                          : nullptr;
    }
    CNimbraDbCache m_loaded;
    CNimbraDbCache m_unloaded;
};

class CacheReadLockByIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        int32_t lockStatus = 0;
        ASSERT_TRUE(m_db.m_loaded.Initialize(kLoadedId, m_project.Dir().c_str(), false, &lockStatus,
                                             1, -1, nb_nimbra_test::kTestProjectUUID));
        SetProcessServerDB(&m_db);
    }
    void TearDown() override {
        SetProcessServerDB(nullptr);
        m_db.m_loaded.Uninitialize();
    }

    nb_nimbra_test::NBNativeProject m_project;
    NBTwoCacheServerDB m_db;
};

TEST_F(CacheReadLockByIdTest, AProjectThatIsNotLoadedBindsToNoCache) {
    const struct {
        const char* label;
        int32_t projectId;
        bool installed;
    } cases[] = {
        {"no such project", 9999, true},
        {"a project not loaded", kUnloadedId, true},
        {"no server database in the process", kLoadedId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetProcessServerDB(c.installed ? &m_db : nullptr);
        CNBCacheReadLock lock(c.projectId);
        EXPECT_FALSE(lock.ReadLock());
        EXPECT_EQ(lock.GetNimbraDbCache(), nullptr);
    }
}

TEST_F(CacheReadLockByIdTest, ALoadedProjectIsRead) {
    CNBCacheReadLock lock(kLoadedId);
    EXPECT_EQ(lock.GetNimbraDbCache(), nullptr) << "not yet a reader";
    ASSERT_TRUE(lock.ReadLock());
    ASSERT_EQ(lock.GetNimbraDbCache(), &m_db.m_loaded);
    EXPECT_EQ(m_db.m_loaded.GetReaderList().GetCount(), 1);
    lock.ReleaseLock();
    EXPECT_EQ(lock.GetNimbraDbCache(), nullptr);
    EXPECT_EQ(m_db.m_loaded.GetReaderList().GetCount(), 0);
}

}  // namespace
}  // namespace nb_cache_read_lock_by_id_test
