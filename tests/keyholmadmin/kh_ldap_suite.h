#pragma once
// Administration-program tests against the real account server and a real
// slapd (one per suite) holding the service account and Ann Lee, or the
// people a suite gives: the account server's LDAP support mode and the
// slapd as one of its LDAP configurations.
//
//     class MyTest : public NBKeyholmLDAPSuite {};
//     TEST_F(MyTest, X) { SetLDAPSupport(kKHLDAPSupportBoth); int32_t id = SaveFixtureServer(); }
//
// A suite with people of its own starts its slapd with them:
//
//     static void SetUpTestSuite() { SetUpLDAPSuite(kMyPeople); }

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accountserver/protocol/kh_db_options.h"
#include "accountserver/protocol/ldap_server.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/slapd_fixture.h"
#include "tests/support/slapd_people.h"

class NBKeyholmLDAPSuite : public NBKeyholmAdminSuite {
protected:
    static void SetUpTestSuite() { SetUpLDAPSuite(kNBSlapdServiceAndAnnLee); }
    static void SetUpLDAPSuite(const std::string& people) {
        NBKeyholmAdminSuite::SetUpTestSuite();
        s_pSlapd = new NBSlapdFixture;
        s_bSlapd = s_pSlapd->Start(people);
    }
    static void TearDownTestSuite() {
        delete s_pSlapd;
        s_pSlapd = nullptr;
        NBKeyholmAdminSuite::TearDownTestSuite();
    }
    // Logged on as Administrator with the slapd running.
    void SetUp() override {
        NBKeyholmAdminSuite::SetUp();
        ASSERT_TRUE(s_bSlapd) << s_pSlapd->Error();
        ASSERT_TRUE(LogOnAsAdministrator());
    }

    void SetLDAPSupport(int32_t mode) {
        std::unique_ptr<CKHDbOptions> options;
        int32_t value = 0;
        ASSERT_TRUE(Comms().GetServerDbOptions(options, value));
        options->SetLDAPSupportMode(mode);
        ASSERT_TRUE(Comms().SaveServerDbOptions(*options)) << Comms().GetLastErrorText().GetText();
    }
    // The slapd as an LDAP configuration, binding as the service account.
    static std::unique_ptr<CHVLDAPServer> FixtureServer(const char* name = "Fixture") {
        auto server = std::make_unique<CHVLDAPServer>();
        server->SetName(name);
        server->SetHost("127.0.0.1");
        server->SetPort(static_cast<int16_t>(s_pSlapd->Port()));
        server->SetBase(NBSlapdFixture::kPeopleDN);
        server->SetAnonymousLogin(false);
        server->SetUserName("svc");
        server->SetUserDN("uid=svc,ou=people,dc=nimbra,dc=test");
        server->SetPassword("svc pw");
        server->SetUserNameAttribute("uid");
        server->SetEmailAttribute("mail");
        return server;
    }
    // The slapd as the account server's one LDAP configuration; its id.
    int32_t SaveFixtureServer() {
        CHVLDAPServerList list;
        list.AddItem(FixtureServer().release());
        EXPECT_TRUE(Comms().SaveLDAPServerList(list)) << Comms().GetLastErrorText().GetText();
        EXPECT_TRUE(Doc().RefreshLDAPServerList());
        const CHVLDAPServerList* saved = Doc().GetLDAPServerList();
        return saved != nullptr && saved->GetCount() == 1 ? saved->GetServerAt(1)->GetRecordID()
                                                          : -1;
    }

    static inline NBSlapdFixture* s_pSlapd = nullptr;
    static inline bool s_bSlapd = false;
};
