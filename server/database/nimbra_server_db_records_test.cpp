/*
 * Checks that server users are brought into line with a list of global users. The fixture opens a
 * server database, the helpers fill both sides, and ServerUsers reads the result back as name and
 * password pairs in list order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/serverdb/server_user.h"
#include "model/users/hv_user.h"
#include "server/database/nimbra_server_db.h"
#include "server/database/server_db_test_support.h"

namespace nb_nimbra_server_db_records_test {

using nb_server_db_test::NBNativeServerDb;

class GlobalUserSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_db.Initialize(m_location.ConnectionType()));
    }
    // Runs even when SetUp failed, as GoogleTest calls TearDown in either case.
    void TearDown() override { m_db.CloseAllDatabases(); }

    void AddServerUser(const char* name, const char* password) {
        CNBServerUser user;
        user.m_strUserName.Assign(name);
        user.m_strPassword.Assign(password);
        // The save returns -1 on failure. ASSERT_NE needs a void function and ends only this
        // helper, not the calling test.
        ASSERT_NE(m_db.SaveServerUserRecord(&user), -1);
    }
    static CHVUser* AddGlobal(CHVUserList& list, const char* login, const char* password,
                              const char* formerName = nullptr) {
        auto* user = new CHVUser;
        user->SetLoginName(login);
        user->SetPassword(password);
        if (formerName != nullptr) {
            user->AddOldUsername(formerName);
        }
        list.AddItem(user);
        return user;
    }
    std::vector<std::pair<std::string, std::string>> ServerUsers() {
        CNBServerUserList users;
        // EXPECT and not ASSERT, because this function returns a value.
        EXPECT_TRUE(m_db.ReadAllServerUsersIntoList(&users));
        std::vector<std::pair<std::string, std::string>> out;
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            out.emplace_back(users.GetUserAt(i)->m_strUserName.GetText(),
                             users.GetUserAt(i)->m_strPassword.GetText());
        }
        return out;
    }

    NBNativeServerDb m_location;
    CNimbraServerDB m_db;
};

// "kim" matches "Kim" despite the case and takes the new spelling and password. "bob" is found
// through robert's former name and renamed in place. "zed" matches no server user and is not
// added, while Administrator, absent from the global list, stays as it was.
TEST_F(GlobalUserSyncTest, ServerUsersFollowTheirGlobalUsers) {
    AddServerUser("kim", "old-hash");
    AddServerUser("same", "same-hash");
    AddServerUser("bob", "bob-hash");

    // Given in an order that is not the login order.
    CHVUserList global;
    AddGlobal(global, "zed", "z");
    AddGlobal(global, "robert", "robert-hash", "bob");
    AddGlobal(global, "Kim", "new-hash");
    AddGlobal(global, "same", "same-hash");

    ASSERT_TRUE(m_db.UpdateServerUsersFromGlobalUserList(&global));
    EXPECT_EQ(ServerUsers(),
              (std::vector<std::pair<std::string, std::string>>{{"Administrator", ""},
                                                                {"Kim", "new-hash"},
                                                                {"same", "same-hash"},
                                                                {"robert", "robert-hash"}}));

    // A null list and a database that was never initialized are both refused.
    EXPECT_FALSE(m_db.UpdateServerUsersFromGlobalUserList(nullptr));
    CNimbraServerDB closed;
    EXPECT_FALSE(closed.UpdateServerUsersFromGlobalUserList(&global));
}

}  // namespace nb_nimbra_server_db_records_test
