#pragma once
// The fixture of the user-session tests: the seeded project's sessions
// logged on to it directly, and rights narrowed for a test.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/items/item_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/items/defect_history_event.h"
#include "model/users/user_group.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/seeded_session_test_support.h"
#include "server/sessions/user_session.h"

namespace nb_user_session_test {

using nb_session_test::kProjectId;
using nb_session_test::NBOneProjectServerDB;

// The server database of a project loaded elsewhere (an audit project of
// either back end); the cache moves with each reload.
class NBProjectServerDB : public CNimbraServerDB {
public:
    CNimbraDbCache* GetDbCache(int32_t projectId) override {
        return projectId == kProjectId ? m_pCache : nullptr;
    }
    CNimbraDbCache* m_pCache = nullptr;
};

// The session's user holds exactly the given rights.
inline void GrantOnly(CNBUserSession& session, const std::vector<int32_t>& rights) {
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

// The handler's answer as the response class it must be.
template <class Response>
std::unique_ptr<Response> Typed(std::unique_ptr<CNBRequestResponse> response) {
    auto* typed = dynamic_cast<Response*>(response.get());
    EXPECT_NE(typed, nullptr) << "status " << int(response->GetStatus());
    if (typed == nullptr) {
        return nullptr;
    }
    response.release();
    return std::unique_ptr<Response>(typed);
}

// A new filter stored in the cache (and the suite's project); its record id.
inline int32_t SaveTestFilter(CNimbraDbCache& cache, int32_t owner, int16_t access,
                              const char* name) {
    CDefectFilter filter;
    filter.SetRecordID(-1);
    filter.SetName(name);
    filter.SetOwnerId(owner);
    filter.SetAccessStat(access);
    int32_t id = 0;
    EXPECT_EQ(cache.SaveFilterRecord(filter, 0, &id), 0);
    return id;
}

class UserSessionTest : public nb_session_test::NBSeededSessionTest {
protected:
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
    const CDefect* StoredIssue(int32_t id) {
        return static_cast<const CDefect*>(Cache().GetDefectList().FindItemByRecordID(id));
    }
    // Copies of the first issue of ids stored until ids holds count issues.
    void AddIssueCopies(std::vector<int32_t>& ids, size_t count) {
        while (ids.size() < count) {
            std::unique_ptr<CItemToZaziz> copy = StoredIssue(ids[0])->Clone();
            auto& issue = static_cast<CDefect&>(*copy);
            issue.SetRecordID(-1);
            int32_t id = 0;
            EXPECT_EQ(Cache().SaveDefectRecord(issue, m_project.Users()[0], 0, &id), 0);
            ids.push_back(id);
        }
    }
    // The administrator's group then shows only the issues the user found.
    void LimitAdminToOwnIssues() {
        auto* group = static_cast<CUserGroup*>(
            Cache().GetUserGroupList().FindItemByRecordID(User(0)->GetGroupId()));
        ASSERT_NE(group, nullptr);
        group->SetOnlyMyAdded(true);
    }
};

// History entries of the issue by one user, each a day of December 2026 at
// ten and its text.
inline void AddHistoryEntries(CDefect& issue, int32_t userId,
                              std::initializer_list<std::pair<int16_t, const char*>> entries) {
    for (const auto& [day, text] : entries) {
        auto entry = std::make_unique<CDefectHistoryEvent>();
        CHVDateTime when;
        when.SetDateTime(2026, 12, day, 10, 0, 0);
        entry->SetDate(when);
        entry->SetUserId(userId);
        entry->SetText(text);
        issue.AddHistoryEvent(std::move(entry));
    }
}

// The issue window's load (8) of an issue in a mode.
inline std::unique_ptr<CNBRequestLoadEditDefectResp> LoadIssue(CNBUserSession& session, int32_t id,
                                                               uint8_t mode) {
    CNBRequestLoadEditDefect request;
    request.m_nRecordId = id;
    request.m_nMode = mode;
    std::unique_ptr<CNBRequestResponse> response = session.HandleRequest(request);
    auto* typed = dynamic_cast<CNBRequestLoadEditDefectResp*>(response.get());
    EXPECT_NE(typed, nullptr);
    response.release();
    return std::unique_ptr<CNBRequestLoadEditDefectResp>(typed);
}

// A user saved as a client sends it: the record as it received it, with the
// login name it had before when that changed.
inline std::unique_ptr<CNBRequestResponse> SaveUserAsClient(CNBUserSession& session,
                                                            const CUser& user,
                                                            const char* formerLogin = "") {
    CNBRequestSaveItemToZaziz request;
    request.m_nRecordKind = kItemKindUser;
    CNBReqBuffer wire;
    user.WriteMembersForClient(wire);
    wire.RewindToBody();
    auto sent = std::make_unique<CUser>();
    EXPECT_TRUE(sent->ReadMembersFromReqBuffer(wire));
    request.m_item.Own(std::move(sent));
    request.m_strFormerLoginName = formerLogin;
    return session.HandleRequest(request);
}

}  // namespace nb_user_session_test
