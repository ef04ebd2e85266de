#include <gtest/gtest.h>

#include "messages/items/item_messages.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

using GroupSaveTest = UserSessionTest;

namespace {

std::unique_ptr<CNBRequestResponse> SaveGroup(CNBUserSession& session, const CUserGroup& group) {
    CNBRequestSaveItemToZaziz request;
    request.m_nRecordKind = kItemKindUserGroup;
    request.m_item.Own(group.CreateCopy());
    return session.HandleRequest(request);
}

std::vector<int32_t> Ids(const CAdvDynamicArray& array) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        ids.push_back(array.GetValue(i));
    }
    return ids;
}

// Every field the security pages edit, changed.
void ChangeSecurity(CUserGroup& group) {
    group.DenyCommand(30);
    group.DenyCommand(7);
    CAdvDynamicArray events(4);
    events.AppendItem(4242);
    group.DenyEvents(events);
    group.GetFieldSecurityList().SetAccessLevel(12, kFieldSecurityEdit, kFieldAccessHidden);
    group.SetDefaultFilterId(99);
    group.SetOnlyMyAdded(true);
}

}  // namespace

TEST_F(GroupSaveTest, WithoutRight13ASavedGroupKeepsItsSecurityAndTakesTheRest) {
    CUserGroup seed;
    seed.SetRecordID(-1);
    seed.SetName("Testers");
    seed.DenyCommand(75);
    int32_t id = 0;
    ASSERT_EQ(Cache().SaveUserGroupRecord(seed, 0, &id), 0);

    struct Case {
        const char* name;
        std::vector<int32_t> rights;
        bool changes;
    };
    const Case cases[] = {
        {"edit right alone", {11}, false},
        {"with the security tabs", {11, 13}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0);
        GrantOnly(*session, c.rights);
        ASSERT_TRUE(Cache().GetRecordLockForUserSession(
            id, kItemKindUserGroup, User(0)->GetRecordID(), session->GetSessionID(), nullptr));
        const auto* stored =
            static_cast<const CUserGroup*>(Cache().GetUserGroupList().FindItemByRecordID(id));
        std::unique_ptr<CUserGroup> edited = stored->CreateCopy();
        edited->SetDescription(c.name);
        ChangeSecurity(*edited);
        auto saved = SaveGroup(*session, *edited);
        ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
        stored = static_cast<const CUserGroup*>(Cache().GetUserGroupList().FindItemByRecordID(id));
        EXPECT_STREQ(stored->GetDescription().GetText(), c.name);
        if (c.changes) {
            EXPECT_TRUE(stored->IsCommandDenied(30));
            EXPECT_TRUE(stored->IsEventDenied(4242));
            EXPECT_EQ(stored->GetFieldSecurityList().GetAccessLevel(12, kFieldSecurityEdit),
                      kFieldAccessHidden);
            EXPECT_EQ(stored->GetDefaultFilterId(), 99);
            EXPECT_TRUE(stored->IsOnlyMyAdded());
        } else {
            EXPECT_EQ(Ids(stored->GetDeniedCommands()), std::vector<int32_t>{75});
            EXPECT_TRUE(Ids(stored->GetDeniedEvents()).empty());
            EXPECT_EQ(stored->GetFieldSecurityList().GetAccessLevel(12, kFieldSecurityEdit),
                      kFieldAccessReadWrite);
            EXPECT_EQ(stored->GetDefaultFilterId(), 0);
            EXPECT_FALSE(stored->IsOnlyMyAdded());
        }
        Cache().ReleaseAllRecordLocksForUserSession(session->GetSessionID());
    }
}

TEST_F(GroupSaveTest, WithoutRight13ANewGroupGetsANewGroupsSecurity) {
    auto session = LoggedOn(0);
    GrantOnly(*session, {9});
    CUserGroup added;
    added.SetRecordID(-1);
    added.SetName("Newcomers");
    ChangeSecurity(added);
    auto saved = SaveGroup(*session, added);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    const CUserGroup* stored = nullptr;
    const CUserGroupList& groups = Cache().GetUserGroupList();
    for (ArrayIndexT i = 1; i <= groups.GetCount(); ++i) {
        if (groups.GetGroupAt(i)->GetName() == "Newcomers") {
            stored = groups.GetGroupAt(i);
        }
    }
    ASSERT_NE(stored, nullptr);
    const CUserGroup fresh;
    EXPECT_EQ(Ids(stored->GetDeniedCommands()), Ids(fresh.GetDeniedCommands()));
    EXPECT_TRUE(Ids(stored->GetDeniedEvents()).empty());
    EXPECT_EQ(stored->GetFieldSecurityList().GetAccessLevel(12, kFieldSecurityEdit),
              kFieldAccessReadWrite);
    EXPECT_EQ(stored->GetDefaultFilterId(), fresh.GetDefaultFilterId());
    EXPECT_FALSE(stored->IsOnlyMyAdded());
}

}  // namespace nb_user_session_test
