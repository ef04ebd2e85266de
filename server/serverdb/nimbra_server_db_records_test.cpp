#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/serverdb/server_user.h"
#include "model/users/hv_user.h"
#include "server/serverdb/db_list.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/serverdb/server_db_test_support.h"

namespace nb_nimbra_server_db_records_test {

using nb_server_db_test::NBNativeServerDb;

class NimbraServerDbRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_db.Initialize(m_location.ConnectionType()));
    }
    void TearDown() override { m_db.CloseAllDatabases(); }

    void AddServerUser(const char* name, const char* password) {
        CNBServerUser user;
        user.m_strUserName.Assign(name);
        user.m_strPassword.Assign(password);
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

TEST_F(NimbraServerDbRecordsTest, ServerUsersFollowTheirGlobalUsers) {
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

    EXPECT_FALSE(m_db.UpdateServerUsersFromGlobalUserList(nullptr));
    CNimbraServerDB closed;
    EXPECT_FALSE(closed.UpdateServerUsersFromGlobalUserList(&global));
}

TEST_F(NimbraServerDbRecordsTest, ProjectDefinitionsCarryTheirListItemsLoadStatus) {
    CNBDbProject project;
    project.SetDbPath("listed");
    CNBString full;
    const int32_t id = m_db.SaveDbProjectRecord(&project, full);
    ASSERT_NE(id, -1);
    ASSERT_TRUE(m_db.InitializeHVDatabaseList());
    int32_t status = -1;
    CNBString text;
    {
        CNBMutexMgr guard(&m_db.GetDbList()->GetListMutex());
        ASSERT_TRUE(guard.GetLock(CHVDbList::kListLockMs));
        CHVDbListItem* item = m_db.GetDbList()->FindItemByProjectId(id);
        ASSERT_NE(item, nullptr);
        item->SetLoadStatus(kLoadStatusLoadFailed);
        status = item->m_nLoadStatus;
        item->GetLoadStatusText(text);
    }
    CNBDbProjectList list;
    ASSERT_TRUE(m_db.ReadAllDbProjectsIntoList(&list));
    ASSERT_NE(list.FindProject(id), nullptr);
    EXPECT_EQ(list.FindProject(id)->m_nLoadStatus, status);
    EXPECT_EQ(list.FindProject(id)->m_strLoadStatusText, text);
    EXPECT_FALSE(text.IsEmpty());
}

}  // namespace nb_nimbra_server_db_records_test
