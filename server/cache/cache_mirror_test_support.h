#pragma once
// What a project cache holds that a fresh load of its project must give back:
// every issue, every user's statistics and the link manager, each record in
// its wire form.
//
//     const nb_cache_test::NBCacheMirror before(cache);
//     cache.Uninitialize();
//     ASSERT_TRUE(project.Load(cache));
//     before.ExpectSameAs(nb_cache_test::NBCacheMirror(cache));

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/locks/db_cache_lock.h"

namespace nb_cache_test {

class NBCacheMirror {
public:
    // Taken under a read lock.
    explicit NBCacheMirror(CNimbraDbCache& cache) {
        CHVDbCacheLock lock(&cache);
        EXPECT_TRUE(lock.ReadLock());
        CDefectList& issues = cache.GetDefectList();
        for (ArrayIndexT i = 1; i <= issues.GetCount(); ++i) {
            const CDefect* issue = issues.GetDefectAt(i);
            CNBReqBuffer buffer;
            issue->WriteMembersToReqBuffer(buffer);
            m_issues[issue->GetRecordID()] = Bytes(buffer);
        }
        CUserList& users = cache.GetUserList();
        for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
            const CUser* user = users.GetUserAt(i);
            CNBReqBuffer buffer;
            user->GetStats().WriteToReqBuffer(buffer);
            m_userStats[user->GetRecordID()] = Bytes(buffer);
        }
        const CLinkManager& manager = cache.GetProjectLinkManager();
        for (int32_t i = 1; i <= manager.GetEntryCount(); ++i) {
            const CLinkedItemInfo* entry = manager.GetIndex().GetEntryAt(i);
            CNBReqBuffer buffer;
            entry->WriteToReqBuffer(buffer);
            m_linkEntries[entry->GetItemID()] = Bytes(buffer);
        }
        for (ArrayIndexT i = 1; i <= manager.GetLinks().GetCount(); ++i) {
            const CLink* link = manager.GetLinks().GetLinkAt(i);
            CNBReqBuffer buffer;
            link->WriteMembersToReqBuffer(buffer);
            m_linkRecords[link->GetRecordID()] = Bytes(buffer);
        }
    }

    void ExpectSameAs(const NBCacheMirror& after) const {
        ExpectSame(m_issues, after.m_issues, "issue");
        ExpectSame(m_userStats, after.m_userStats, "user");
        ExpectSame(m_linkEntries, after.m_linkEntries, "link entry of item");
        ExpectSame(m_linkRecords, after.m_linkRecords, "link");
    }

    size_t IssueCount() const { return m_issues.size(); }

private:
    using Wires = std::map<int32_t, std::string>;

    static std::string Bytes(const CNBReqBuffer& buffer) {
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    }
    static void ExpectSame(const Wires& before, const Wires& after, const char* what) {
        EXPECT_EQ(after.size(), before.size()) << what;
        for (const auto& [id, wire] : before) {
            auto found = after.find(id);
            EXPECT_TRUE(found != after.end() && found->second == wire) << what << " " << id;
        }
    }

    Wires m_issues;
    Wires m_userStats;
    // The index by item (issues only here): the index itself is in the order
    // items first got a link, which a load cannot know.
    Wires m_linkEntries;
    Wires m_linkRecords;
};

}  // namespace nb_cache_test
