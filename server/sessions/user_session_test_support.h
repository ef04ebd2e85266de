#pragma once
// The fixture of the session tests: a process server database with one
// seeded native project, its cache loaded for each test, and sessions
// logged on to it directly.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session.h"

namespace nb_user_session_test {

constexpr int32_t kProjectId = 1;

// The process's server database with one loaded project.
class NBOneProjectServerDB : public CNimbraServerDB {
public:
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == kProjectId ? &m_cache : nullptr;
    }
    CNimbraDbCache m_cache;
};

// The session's user holds exactly the given rights.
inline void GrantOnly(CNBUserSession& session, std::initializer_list<int32_t> rights) {
    CAdvDynamicArray denied(4);
    for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
        bool granted = false;
        for (int32_t right : rights) {
            granted = granted || right == number;
        }
        if (!granted) {
            denied.AppendItem(number);
        }
    }
    session.GetSecurity().SetDeniedCommands(&denied);
}

class UserSessionTest : public ::testing::Test {
protected:
    // One seeded project for the suite: each test loads its own cache of it.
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
    // Logged on as the seeded user of that index (0 the administrator) with
    // the administrator's rights; low16 tells sessions apart.
    std::unique_ptr<CNBUserSession> LoggedOn(uint32_t flags, int32_t userIndex = 0,
                                             int32_t low16 = 0x1234) {
        auto session = std::make_unique<CNBUserSession>();
        session->SetFlag(flags, true);
        session->SetSessionID((kProjectId << 16) | low16);
        session->SetServerDB(&m_db);
        session->SetLoggedOnUser(kProjectId, m_project.Users()[userIndex], "padmin", "Admin");
        session->SetUpSecurity();
        session->UnlockDbCache();
        return session;
    }

    static inline nb_cache_test::NBSeededProject* s_pProject = nullptr;
    const nb_cache_test::NBSeededProject& m_project = *s_pProject;
    NBOneProjectServerDB m_db;
};

}  // namespace nb_user_session_test
