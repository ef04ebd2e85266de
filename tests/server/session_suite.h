#pragma once
// A suite over both servers as make run starts them whose tests talk to the
// issue server as the Windows client does: the Administrator's client, the
// issues a test adds (their ids in the order of their summaries), and the
// records that narrow what a second user may do or see: a security group
// copied from the Administrator's and changed, a stored filter, a user who
// sees only what such a group shows him.
//
//     class MyTest : public NBSessionSuite {};
//     std::unique_ptr<CClient> admin = LogOnAdmin();
//     std::vector<int32_t> ids;
//     ASSERT_TRUE(AddIssues(*admin, {"a", "b"}, ids)) << admin->Failure();

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/fields/field_security.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"

namespace nb_record_road_client {

class NBSessionSuite : public NBRunHelperSuite {
public:
    // Names that no other run of the suite on these servers used.
    static std::string Unique(const std::string& stem) {
        return stem + std::to_string(getpid()) + "-" + std::to_string(++s_nNames);
    }

    // Stops both servers, lets change edit the files they left, and starts
    // them again; false when they were not running or the change failed.
    static bool ChangeFilesOfStoppedServers(const std::function<bool()>& change) {
        if (!Servers().IsRunning()) {
            return false;
        }
        Servers().Stop();
        const bool changed = change();
        Servers().Restart();
        return changed;
    }

    static std::unique_ptr<CClient> LogOn(const std::string& user, const std::string& password) {
        auto client = std::make_unique<CClient>();
        client->ConnectAndLogOn(Servers().GetIssueServerPort(), user, password);
        return client;
    }
    static std::unique_ptr<CClient> LogOnAdmin() {
        return LogOn("Administrator", Servers().GetAdminPassword());
    }

    // New records of a list kind: the ids that the second listing has and
    // the first had not.
    static bool NewIds(CClient& client, int32_t kind, const std::vector<int32_t>& before,
                       std::vector<int32_t>& added) {
        std::vector<int32_t> after;
        if (!client.ListRecords(kind, after)) {
            return false;
        }
        const std::set<int32_t> old(before.begin(), before.end());
        added.clear();
        for (int32_t id : after) {
            if (old.count(id) == 0) {
                added.push_back(id);
            }
        }
        return true;
    }

    // Adds an issue for each summary; ids come in the summaries' order.
    static bool AddIssues(CClient& client, const std::vector<std::string>& summaries,
                          std::vector<int32_t>& ids) {
        std::vector<int32_t> before;
        if (!client.ListIssues(before)) {
            return false;
        }
        for (const std::string& summary : summaries) {
            if (!client.AddIssue(summary)) {
                return false;
            }
        }
        std::vector<int32_t> added;
        if (!NewIds(client, kItemKindDefect, before, added)) {
            return false;
        }
        std::map<std::string, int32_t> bySummary;
        for (int32_t id : added) {
            SIssue issue;
            if (!client.GetIssue(id, issue)) {
                return false;
            }
            bySummary[issue.summary] = id;
        }
        ids.clear();
        for (const std::string& summary : summaries) {
            if (bySummary.count(summary) == 0) {
                return client.Fail("added issue not listed", nullptr);
            }
            ids.push_back(bySummary[summary]);
        }
        return true;
    }

    // A copy of the logged-on user's own group under a new name and without
    // members, changed by adjust; its id, or 0 with the failure noted.
    static int32_t AddGroup(CClient& client, const std::function<void(CUserGroup&)>& adjust) {
        std::unique_ptr<CNBRequest> answer;
        const auto* me =
            dynamic_cast<const CUser*>(client.GetRecord(kItemKindUser, client.GetUserId(), answer));
        if (me == nullptr) {
            return 0;
        }
        const int32_t groupId = me->GetGroupId();
        const auto* mine =
            dynamic_cast<const CUserGroup*>(client.GetRecord(kItemKindUserGroup, groupId, answer));
        std::vector<int32_t> before;
        if (mine == nullptr || !client.ListRecords(kItemKindUserGroup, before)) {
            return 0;
        }
        std::unique_ptr<CUserGroup> group = mine->CreateCopy();
        group->SetRecordID(-1);
        group->SetName(Unique("group").c_str());
        group->ClearUserIDs();
        adjust(*group);
        std::vector<int32_t> added;
        if (!client.SaveRecord(kItemKindUserGroup, std::move(group)) ||
            !NewIds(client, kItemKindUserGroup, before, added)) {
            return 0;
        }
        return added.size() == 1 ? added[0] : 0;
    }

    // A new user in the group, and his client logged on.
    static std::unique_ptr<CClient> AddUserInGroup(CClient& admin, int32_t groupId) {
        const std::string login = Unique("user");
        if (!admin.AddUserLikeMe(login, "pass-" + login,
                                 [groupId](CUser& user) { user.SetGroupId(groupId); })) {
            return nullptr;
        }
        return LogOn(login, "pass-" + login);
    }

    // A filter of one row: the issue field contains the text.
    static std::unique_ptr<CDefectFilter> ContainsFilter(int32_t field, const char* text) {
        auto filter = std::make_unique<CDefectFilter>();
        auto restriction = std::make_unique<CDefectStringContainsRestriction>();
        restriction->SetFieldKey(field);
        restriction->SetAttribute(kRestrictionCodeContains, CNBString(text));
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = std::move(restriction);
        filter->InsertRow(1, std::move(row));
        return filter;
    }

    // The filter stored as a shared one of the logged-on user; its id, or 0.
    static int32_t AddStoredFilter(CClient& client, std::unique_ptr<CDefectFilter> filter) {
        std::vector<int32_t> before;
        if (!client.ListRecords(kItemKindDefectFilter, before)) {
            return 0;
        }
        filter->SetRecordID(-1);
        filter->SetName(Unique("filter").c_str());
        filter->SetOwnerId(client.GetUserId());
        filter->SetAccessStat(1);
        std::vector<int32_t> added;
        if (!client.SaveRecord(kItemKindDefectFilter, std::move(filter)) ||
            !NewIds(client, kItemKindDefectFilter, before, added)) {
            return 0;
        }
        return added.size() == 1 ? added[0] : 0;
    }

    // A user who sees only the issues he found whose summary holds the tag
    // (his group's restriction filter and found-by rule), and to whom the
    // group's field security hides the field; his client logged on, or null
    // with the failure noted in the Administrator's client.
    static std::unique_ptr<CClient> AddNarrowedUser(CClient& admin, const std::string& tag,
                                                    int32_t hiddenField) {
        const int32_t filter = AddStoredFilter(admin, ContainsFilter(kSummaryField, tag.c_str()));
        if (filter == 0) {
            return nullptr;
        }
        const int32_t group = AddGroup(admin, [&](CUserGroup& g) {
            g.SetDefaultFilterId(filter);
            g.SetOnlyMyAdded(true);
            g.GetFieldSecurityList().SetAccessLevel(hiddenField, kFieldSecurityEdit,
                                                    kFieldAccessHidden);
        });
        return group != 0 ? AddUserInGroup(admin, group) : nullptr;
    }

private:
    static inline int s_nNames = 0;
};

}  // namespace nb_record_road_client
