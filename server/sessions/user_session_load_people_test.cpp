#include <gtest/gtest.h>

#include <string>

#include "common/dropdown_data.h"
#include "common/wire/message_test_support.h"
#include "messages/items/item_messages.h"
#include "messages/users/user_messages.h"
#include "model/fields/field_security.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_test_support.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_user_session_test {

class LoadPeopleTest : public UserSessionTest {
protected:
    std::unique_ptr<CNBRequestResponse> LoadUser(CNBUserSession& session, int32_t id, uint8_t mode,
                                                 bool displayInfo = false) {
        CNBRequestLoadEditUser load;
        load.m_nRecordId = id;
        load.m_nMode = mode;
        load.m_bIncludeDisplayInfo = displayInfo;
        load.m_nDisplayWindow = kItemKindDefect;
        return session.HandleRequest(load);
    }
    static std::string Bytes(CNBRequest& message) {
        const NBBytes bytes = WireBytes(message);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(LoadPeopleTest, AUserOpensByTheModesRightAndNeverWithItsPassword) {
    User(1)->SetPassword("s3cret!");
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    {
        auto admin = LoggedOn(0);
        std::unique_ptr<CNBRequestResponse> viewed = LoadUser(*admin, ann, kLoadEditView);
        auto* user = dynamic_cast<CNBRequestLoadEditUserResp*>(viewed.get());
        ASSERT_NE(user, nullptr);
        ASSERT_EQ(user->GetStatus(), 0);
        const std::string bytes = Bytes(*user);
        EXPECT_EQ(bytes.find("s3cret!"), std::string::npos);
        EXPECT_NE(bytes.find("********"), std::string::npos);
        EXPECT_FALSE(user->m_bMayChangeLogon) << "viewing never changes the logon";
        EXPECT_EQ(LoadUser(*admin, ann, 9)->GetStatus(), 11);
        // Users and customers share a list; each request opens its own kind.
        CNBRequestLoadEditCustomer asCustomer;
        asCustomer.m_nRecordId = ann;
        asCustomer.m_nMode = kLoadEditView;
        EXPECT_EQ(admin->HandleRequest(asCustomer)->GetStatus(), 6);
    }
    struct Case {
        const char* name;
        int32_t id;
        uint8_t mode;
        std::initializer_list<int32_t> rights;
        uint8_t status;
    };
    const Case cases[] = {
        {"view with 6", ann, kLoadEditView, {6}, 0},
        {"view without", ann, kLoadEditView, {5, 7}, 5},
        {"edit with 7", ann, kLoadEditEdit, {7}, 0},
        {"edit with 6 only", ann, kLoadEditEdit, {6}, 5},
        {"add with 5", -1, kLoadEditAdd, {5}, 0},
        {"add without", -1, kLoadEditAdd, {6, 7}, 5},
        {"unchecked: one's own", bob, kLoadEditAddToo, {}, 0},
        {"unchecked: another's", ann, kLoadEditAddToo, {6, 7}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0, 2, 0x3333);
        GrantOnly(*session, c.rights);
        std::unique_ptr<CNBRequestResponse> response = LoadUser(*session, c.id, c.mode);
        EXPECT_EQ(response->GetStatus(), c.status);
        if (c.status == 0) {
            ASSERT_NE(session->GetEditingRecord(), nullptr);
            EXPECT_EQ(session->GetEditingRecord()->GetRecordID(), c.id);
            EXPECT_EQ(session->HoldsEditRecordLock(), c.mode == kLoadEditEdit);
        }
        EXPECT_EQ(Bytes(*response).find("s3cret!"), std::string::npos);
    }
}

TEST_F(LoadPeopleTest, AnotherSessionsLockAndLogonAreShown) {
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    CNBUserSessionMgr manager;
    auto annSession = LoggedOn(0, 1, 0x5555);
    ASSERT_TRUE(manager.Add(annSession.get()));
    auto holder = LoggedOn(0, 0, 0x2222);
    auto session = LoggedOn(0);
    session->SetUserSessionMgr(&manager);
    ASSERT_EQ(LoadUser(*holder, ann, kLoadEditEdit)->GetStatus(), 0);
    ASSERT_TRUE(holder->HoldsEditRecordLock());

    std::unique_ptr<CNBRequestResponse> second = LoadUser(*session, ann, kLoadEditEdit);
    auto* locked = dynamic_cast<CNBRequestLoadEditUserResp*>(second.get());
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetStatus(), 0);
    EXPECT_EQ(locked->m_nLockState, 'Y');
    CNBString adminName;
    User(0)->GetDisplayName(adminName);
    EXPECT_EQ(std::string(locked->m_strLockHolder.GetText()).rfind(adminName.GetText(), 0), 0u)
        << locked->m_strLockHolder.GetText();
    EXPECT_FALSE(session->HoldsEditRecordLock());
    EXPECT_FALSE(locked->m_bMayChangeLogon) << "ann is logged on";

    std::unique_ptr<CNBRequestResponse> free = LoadUser(*session, bob, kLoadEditEdit);
    auto* bobs = dynamic_cast<CNBRequestLoadEditUserResp*>(free.get());
    ASSERT_NE(bobs, nullptr);
    EXPECT_EQ(bobs->m_nLockState, 0);
    EXPECT_TRUE(bobs->m_bMayChangeLogon);
    EXPECT_TRUE(session->HoldsEditRecordLock());
    manager.Remove(annSession.get());
}

TEST_F(LoadPeopleTest, ACustomerGoesWithItsReportedIssuesAndTheLabels) {
    CUser customer;
    customer.SetRecordID(-1);
    customer.SetCustomer(true);
    customer.SetFirstName("Cara");
    customer.SetLastName("Client");
    int32_t id = 0;
    ASSERT_EQ(Cache().SaveUserRecord(customer, 0, &id, false), 0);
    auto session = LoggedOn(0);
    CNBRequestLoadEditCustomer load;
    load.m_nRecordId = id;
    load.m_nMode = kLoadEditView;
    std::unique_ptr<CNBRequestResponse> response = session->HandleRequest(load);
    auto* viewed = dynamic_cast<CNBRequestLoadEditCustomerResp*>(response.get());
    ASSERT_NE(viewed, nullptr);
    ASSERT_EQ(viewed->GetStatus(), 0);
    ASSERT_TRUE(viewed->m_reportedIssues);
    EXPECT_GT(viewed->m_fieldDisplayNames.GetCount(), 0);
    EXPECT_FALSE(WireBytes(*viewed).empty());

    load.m_nMode = kLoadEditAdd;
    response = session->HandleRequest(load);
    auto* added = dynamic_cast<CNBRequestLoadEditCustomerResp*>(response.get());
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->m_reportedIssues);
    auto* fresh = dynamic_cast<CUser*>(session->GetEditingRecord());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsCustomer());
    EXPECT_EQ(fresh->GetRecordID(), -1);
}

TEST_F(LoadPeopleTest, AWebUserPageCarriesItsListSettingsUnlessAColumnIsHidden) {
    auto web = LoggedOn(CNBSession::kFlagWeb);
    std::unique_ptr<CNBRequestResponse> response =
        LoadUser(*web, m_project.Users()[1], kLoadEditView, true);
    auto* page = dynamic_cast<CNBRequestLoadEditUserResp*>(response.get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetStatus(), 0);
    EXPECT_TRUE(page->m_groups);
    EXPECT_TRUE(page->m_phoneTypes);
    EXPECT_TRUE(page->m_mailTransports);
    // The user's own rule sets, worded for another user than the viewer.
    CNBString assigned;
    EXPECT_TRUE(page->m_notifyRuleChoices.GetTextForId(kRuleTypeAssigned, assigned));
    EXPECT_STREQ(assigned.GetText(), "%DFUS_L% is assigned to user");
    EXPECT_EQ(page->m_notifyRuleChoices.GetSelection(), 1);
    EXPECT_TRUE(page->m_displayInfo.IsValid());
    CNBDropdownData& kinds = page->m_displayInfo.GetRecordTypes();
    ASSERT_GT(kinds.GetCount(), 0);
    EXPECT_EQ(kinds.GetItemId(kinds.GetSelection()), kItemKindDefect);
    const CColumnAttributeList* columns =
        User(1)->GetDisplaySettings().GetColumnAttributeList(kItemKindDefect);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(page->m_displayInfo.GetColumns().GetCount(),
              static_cast<int32_t>(columns->GetCount()));
    EXPECT_FALSE(WireBytes(*page).empty());

    int32_t shown = 0;
    int16_t width = 0;
    ASSERT_TRUE(columns->GetColumnAt(1, shown, width));
    web->GetFieldSecurity().SetAccessLevel(shown, kFieldSecurityAdd, kFieldAccessHidden);
    web->GetFieldSecurity().SetAccessLevel(shown, kFieldSecurityEdit, kFieldAccessHidden);
    CDisplaySettingsDispInfo info;
    int32_t kind = kItemKindDefect;
    EXPECT_EQ(web->FillDisplaySettingsDropdowns(info, User(1), kind, true, nullptr, nullptr), 5);
    EXPECT_FALSE(info.IsValid());
}

TEST_F(LoadPeopleTest, AWebFormGivesTheFieldOfAColumnByItsSwappedCode) {
    CNBDropdownData form;
    // 'COL2' and 'COL5' with their bytes the other way round, as the form sends them.
    form.InsertItem(-1, 0x324C4F43, "12");
    form.InsertItem(-1, 0x354C4F43, "");
    struct Case {
        int32_t column;
        bool found;
        uint32_t number;
    };
    const Case cases[] = {
        {2, true, 12}, {5, false, 0}, {3, false, 0}, {10, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        uint32_t number = 0;
        EXPECT_EQ(CNBUserSession::GetColumnFieldFromForm(form, c.column, number), c.found)
            << c.column;
        EXPECT_EQ(number, c.number) << c.column;
    }
}

TEST_F(LoadPeopleTest, AGroupPageListsRightsAndMembersOnlyWithTheRightToChangeThem) {
    auto* group = static_cast<CUserGroup*>(Cache().GetUserGroupList().GetItemAt(1));
    ASSERT_NE(group, nullptr);
    CNBRequestLoadEditUserGroup load;
    load.m_nRecordId = group->GetRecordID();
    load.m_nMode = kLoadEditView;
    auto web = LoggedOn(CNBSession::kFlagWeb);
    std::unique_ptr<CNBRequestResponse> response = web->HandleRequest(load);
    auto* page = dynamic_cast<CNBRequestLoadEditUserGroupResp*>(response.get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetStatus(), 0);
    ASSERT_TRUE(page->m_commandRights);
    EXPECT_GT(page->m_commandRights->GetCount(), 100);
    ASSERT_TRUE(page->m_members);
    ASSERT_TRUE(page->m_nonMembers);
    int32_t people = 0;
    int32_t members = 0;
    for (ArrayIndexT i = 1; i <= Cache().GetUserList().GetCount(); ++i) {
        const CUser* person = Cache().GetUserList().GetUserAt(i);
        if (person != nullptr && !person->IsDeleted()) {
            ++people;
            members += person->GetGroupId() == group->GetRecordID() ? 1 : 0;
        }
    }
    EXPECT_EQ(page->m_members->GetCount(), members);
    EXPECT_EQ(page->m_members->GetCount() + page->m_nonMembers->GetCount(), people);
    ASSERT_TRUE(page->m_accessLevels);
    EXPECT_EQ(page->m_accessLevels->GetCount(), 3);
    EXPECT_FALSE(WireBytes(*page).empty());

    auto viewer = LoggedOn(CNBSession::kFlagWeb, 0, 0x2222);
    GrantOnly(*viewer, {10});
    response = viewer->HandleRequest(load);
    page = dynamic_cast<CNBRequestLoadEditUserGroupResp*>(response.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetStatus(), 0);
    EXPECT_FALSE(page->m_commandRights);
    load.m_nMode = kLoadEditAddToo;
    GrantOnly(*viewer, {9, 11});
    EXPECT_EQ(viewer->HandleRequest(load)->GetStatus(), 5)
        << "unchecked still needs the view right";
}

TEST_F(LoadPeopleTest, ATestConfigurationOpensNewOrStoredAndAMissingOneIsRefused) {
    auto session = LoggedOn(0);
    CNBRequestLoadEditSystemConfig load;
    load.m_nMode = kLoadEditAdd;
    std::unique_ptr<CNBRequestResponse> response = session->HandleRequest(load);
    auto* added = dynamic_cast<CNBRequestLoadEditSystemConfigResp*>(response.get());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetStatus(), 0);
    ASSERT_TRUE(added->m_system);
    EXPECT_EQ(added->m_system->GetRecordID(), -1);
    EXPECT_GT(added->m_fieldDisplayNames.GetCount(), 0);
    load.m_nMode = kLoadEditView;
    load.m_nRecordId = 987654;
    EXPECT_EQ(session->HandleRequest(load)->GetStatus(), 6);
}

TEST_F(LoadPeopleTest, SavingOnesOwnRecordRefreshesTheSessionsDisplaySettings) {
    // One's own record, saved without the right to edit users.
    User(1)->SetGroupId(Cache().GetUserGroupList().GetItemAt(1)->GetRecordID());
    auto ann = LoggedOn(0, 1, 0x6666);
    GrantOnly(*ann, {6});
    const int32_t annId = m_project.Users()[1];
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(annId, kItemKindUser, annId,
                                                    ann->GetSessionID(), nullptr));
    ann->GetDisplaySettings().SetNameOrder(kNameOrderLastFirst);
    std::unique_ptr<CItemToZaziz> copy = User(1)->Clone();
    auto& own = static_cast<CUser&>(*copy);
    own.GetDisplaySettings().SetNameOrder(kNameOrderFirstLast);
    CNBRequestSaveItemToZaziz save;
    save.m_nRecordKind = kItemKindUser;
    save.m_item.Own(std::move(copy));
    save.m_bCheckOtherSessions = true;
    std::unique_ptr<CNBRequestResponse> saved = ann->HandleRequest(save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(ann->GetDisplaySettings().GetNameOrder(), kNameOrderFirstLast);
}

}  // namespace nb_user_session_test
