#pragma once
// Test support for sessions over a loaded project: the process's server
// database holds one project, whose cache each test loads afresh from one
// seeded native project per suite (admin, ann and bob; four issues).
//
//     class MyTest : public nb_session_test::NBSeededSessionTest {};
//     TEST_F(MyTest, X) { CNimbraDbCache& cache = Cache(); ... }
//
// Tests that save change the suite's stored project: later tests read
// counts from the cache instead of assuming the seeded ones.

#include <gtest/gtest.h>

#include "server/cache/cache_read_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/serverdb/nimbra_server_db.h"

namespace nb_session_test {

constexpr int32_t kProjectId = 1;

class NBOneProjectServerDB : public CNimbraServerDB {
public:
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == kProjectId ? &m_cache : nullptr;
    }
    CNimbraDbCache m_cache;
};

class NBSeededSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pProject = new nb_cache_test::NBSeededProject(); }
    static void TearDownTestSuite() {
        delete s_pProject;
        s_pProject = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        ASSERT_TRUE(m_project.Load(m_db.m_cache));
        SetProcessServerDB(&m_db);
    }
    void TearDown() override {
        SetProcessServerDB(nullptr);
        m_db.m_cache.Uninitialize();
    }
    CNimbraDbCache& Cache() { return m_db.m_cache; }
    // By index into the seeded users: 0 admin, 1 ann, 2 bob.
    CUser* User(int32_t index) {
        return static_cast<CUser*>(
            Cache().GetUserList().FindItemByRecordID(m_project.Users()[index]));
    }
    CDefect* Issue(int32_t recordId) {
        return static_cast<CDefect*>(Cache().GetDefectList().FindItemByRecordID(recordId));
    }
    size_t IssueCount() {
        CNBCacheReadLockInd lock(&Cache());
        return lock.ReadLock() ? Cache().GetDefectList().GetCount() : 0;
    }

    static inline nb_cache_test::NBSeededProject* s_pProject = nullptr;
    const nb_cache_test::NBSeededProject& m_project = *s_pProject;
    NBOneProjectServerDB m_db;
};

}  // namespace nb_session_test
