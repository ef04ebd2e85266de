#pragma once
// Sessions over a project of either back end (nb_audit_test::NBAuditProject)
// that the process's server database hands out as project 1.
//
//     class MyTest : public nb_user_session_test::NBAuditProjectSessionTest {};
//     TEST_P(MyTest, X) { CNimbraDbCache& cache = Cache(); ... }
//     NB_BOTH_BACK_ENDS(MyTest);

#include <gtest/gtest.h>

#include "server/cache/audit_test_support.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class NBProjectServerDB : public CNimbraServerDB {
public:
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == kProjectId ? m_pCache : nullptr;
    }
    CNimbraDbCache* m_pCache = nullptr;
};

class NBAuditProjectSessionTest : public ::testing::TestWithParam<nb_nimbra_test::NBBackEnd> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        ASSERT_TRUE(m_project.Load());
        m_db.m_pCache = &m_project.Cache();
        SetProcessServerDB(&m_db);
    }
    void TearDown() override { SetProcessServerDB(nullptr); }
    CNimbraDbCache& Cache() { return m_project.Cache(); }
    // The project loaded afresh; sessions of the old cache must be gone.
    void Reload() {
        ASSERT_TRUE(m_project.Load());
        m_db.m_pCache = &m_project.Cache();
    }

    nb_audit_test::NBAuditProject m_project{GetParam()};
    NBProjectServerDB m_db;
};

}  // namespace nb_user_session_test
