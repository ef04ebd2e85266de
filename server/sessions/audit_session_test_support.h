#pragma once
// Sessions logged on directly to the audit project of either back end, for
// the tests of roads that save: what a save stores comes back once the
// project is loaded afresh.
//
//     class MySavesTest : public nb_user_session_test::NBAuditSessionTest {};
//     auto ada = LoggedOn(m_project.AdaId(), 0x11, true, {120});
//     NB_BOTH_BACK_ENDS(MySavesTest);

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "server/cache/audit_test_support.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class NBAuditSessionTest : public ::testing::TestWithParam<nb_nimbra_test::NBBackEnd> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_project.Ok());
        Seed();
        ASSERT_TRUE(m_project.Load());
        m_db.m_pCache = &m_project.Cache();
        SetProcessServerDB(&m_db);
    }
    void TearDown() override { SetProcessServerDB(nullptr); }
    // Records stored before the project is first loaded.
    virtual void Seed() {}
    CNimbraDbCache& Cache() { return m_project.Cache(); }
    // A session of the user holding only the rights: the web gateway's or
    // the Windows client's.
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userId, int32_t low16, bool web,
                                             const std::vector<int32_t>& rights) {
        auto session = std::make_unique<CNBUserSession>();
        session->SetFlag(CNBSession::kFlagWeb, web);
        session->SetSessionID((kProjectId << 16) | low16);
        session->SetServerDB(&m_db);
        session->SetLoggedOnUser(kProjectId, userId, "login", "User");
        session->SetUpSecurity();
        GrantOnly(*session, rights);
        session->UnlockDbCache();
        return session;
    }
    // The project loaded afresh; sessions of the old cache must be gone.
    void Reload() {
        ASSERT_TRUE(m_project.Load());
        m_db.m_pCache = &m_project.Cache();
    }

    nb_audit_test::NBAuditProject m_project{GetParam()};
    NBProjectServerDB m_db;
};

}  // namespace nb_user_session_test
