// Link saves and deletions on the seeded project: its link has the first
// issue as parent and the second as child.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/session_road_test_support.h"

namespace {

using nb_cache_test::NBSeededProject;
using Notice = NBFakeSessionRoad::Notice;

constexpr int32_t kEditor = 7;
constexpr int32_t kOther = 8;

// Each test gets a freshly seeded project loaded into its own cache and two sessions: kEditor
// makes the changes and holds the link's lock, kOther is where the notices are looked for.
class LinkSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(project.Ok());
        ASSERT_TRUE(project.Load(cache));
        road.AddSession(kEditor, 1);
        road.AddSession(kOther, 1);
        // Without this lock a save of the seeded link would return 4. A successful save gives the
        // lock back, so a test that saves twice must take it again.
        ASSERT_TRUE(cache.GetRecordLockForUserSession(project.LinkId(), kItemKindLink, Admin(),
                                                      kEditor, nullptr));
    }
    void TearDown() override { cache.Uninitialize(); }

    int32_t Admin() const { return project.Users()[0]; }
    int32_t Issue(int32_t n) const { return project.Issues()[n]; }
    // Returns a copy, so a test can edit it without touching what the cache holds, or null when
    // the link is gone.
    std::unique_ptr<CLink> Cached() {
        const CLink* link = cache.GetProjectLinkManager().FindLink(project.LinkId());
        return link != nullptr ? link->CloneLink() : nullptr;
    }
    // The history texts of the cached link, in their order.
    std::vector<std::string> History(int32_t linkId) {
        std::vector<std::string> texts;
        // A link that is not in the manager gives an empty list rather than a failure.
        const CLink* link = cache.GetProjectLinkManager().FindLink(linkId);
        for (ArrayIndexT i = 1; link != nullptr && i <= link->GetHistory().GetCount(); ++i) {
            texts.push_back(link->GetHistory().GetHistoryItemAt(i)->GetInfo().GetText());
        }
        return texts;
    }
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    static bool StartsWith(const std::string& text, const char* prefix) {
        return text.rfind(prefix, 0) == 0;
    }

    // Members are destroyed in reverse order, so the project outlives the cache that was loaded
    // from it.
    NBSeededProject project;
    CNimbraDbCache cache;
    NBFakeSessionRoad road;
};

// The link is new, so no record lock is needed and the history comes from the creation branch of
// SaveLinkRecord, with a single entry.
TEST_F(LinkSaveTest, ANewLinkStartsItsHistoryAndIsAnnounced) {
    auto link = std::make_unique<CLink>();
    link->SetDefinitionID(Cached()->GetDefinitionID());
    link->SetParentChild(true);
    link->SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, Issue(2)));
    link->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, Issue(3)));
    int32_t id = -1;
    ASSERT_EQ(cache.SaveLinkRecord(*link, Admin(), kEditor, &id), 0);
    ASSERT_GT(id, 0);
    const std::vector<std::string> history = History(id);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(StartsWith(history[0], "Initial Creation")) << history[0];
    const std::vector<Notice> notices = road.PendingFor(kOther);
    // Only the presence of these notices is checked; their order and any further ones do not
    // matter.
    for (const Notice& expected :
         {Notice{id, kItemKindLink, 1}, Notice{Issue(2), kItemKindDefect, 11},
          Notice{Issue(3), kItemKindDefect, 11}}) {
        EXPECT_NE(std::find(notices.begin(), notices.end(), expected), notices.end())
            << expected.recordId;
    }
    ASSERT_NE(cache.GetProjectLinkManager().FindItemInfo(kItemKindDefect, Issue(3)), nullptr);
}

// Covers the two comparisons in PrepareLinkHistory that are easiest to get wrong: a swap must not
// also appear as a removal and an addition, and a reorder must be seen among children that stayed.
TEST_F(LinkSaveTest, ASwapOfParentAndChildIsOneReplacementAndAReorderIsNoted) {
    std::unique_ptr<CLink> edit = Cached();
    ASSERT_NE(edit, nullptr);
    // The old child becomes the parent, the old parent a new child.
    edit->GetChildren().DeleteAllItems();
    edit->SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, Issue(1)));
    edit->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, Issue(0)));
    ASSERT_EQ(cache.SaveLinkRecord(*edit, Admin(), kEditor, nullptr), 0);
    // The seeded link has no history of its own.
    std::vector<std::string> history = History(project.LinkId());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(StartsWith(history[0], "The previous parent defect #")) << history[0];

    // Two more children, then the first two of them change places.
    ASSERT_TRUE(cache.GetRecordLockForUserSession(project.LinkId(), kItemKindLink, Admin(), kEditor,
                                                  nullptr));
    edit = Cached();
    edit->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, Issue(2)));
    edit->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, Issue(3)));
    ASSERT_EQ(cache.SaveLinkRecord(*edit, Admin(), kEditor, nullptr), 0);
    // The replacement entry plus one addition for each of the two new children makes three.
    EXPECT_EQ(History(project.LinkId()).size(), 3u);
    ASSERT_TRUE(cache.GetRecordLockForUserSession(project.LinkId(), kItemKindLink, Admin(), kEditor,
                                                  nullptr));
    edit = Cached();
    // The children go from issues 0, 2, 3 to 2, 0, 3. The set is the same and only the order
    // differs, so exactly one entry joins the three.
    edit->GetChildren().Move(1, 2);
    ASSERT_EQ(cache.SaveLinkRecord(*edit, Admin(), kEditor, nullptr), 0);
    history = History(project.LinkId());
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history.back(), "The defects in the link were reordered");

    // What was saved is what a new load reads.
    const size_t count = history.size();
    cache.Uninitialize();
    ASSERT_TRUE(project.Load(cache));
    EXPECT_EQ(History(project.LinkId()).size(), count);
    EXPECT_EQ(Cached()->GetParent()->GetItemID(), Issue(1));
}

TEST_F(LinkSaveTest, ALinkLeftEmptyIsDeletedAndItsEditorGetsNoId) {
    std::unique_ptr<CLink> edit = Cached();
    edit->SetParent(nullptr);
    edit->GetChildren().DeleteAllItems();
    // Starts at 0 so that the -1 expected below must have been written by the save.
    int32_t id = 0;
    ASSERT_EQ(cache.SaveLinkRecord(*edit, Admin(), kEditor, &id), 0);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(cache.GetProjectLinkManager().FindLink(project.LinkId()), nullptr);
    // The seeded link was the only one of this issue, so its index entry goes with it.
    EXPECT_EQ(cache.GetProjectLinkManager().FindItemInfo(kItemKindDefect, Issue(0)), nullptr);
    const std::vector<Notice> notices = road.PendingFor(kOther);
    EXPECT_NE(std::find(notices.begin(), notices.end(), Notice{project.LinkId(), kItemKindLink, 3}),
              notices.end());
}

TEST_F(LinkSaveTest, ASaveNeedsTheLinksLockAndADeletionNeedsItFree) {
    std::unique_ptr<CLink> edit = Cached();
    // The lock belongs to kEditor, so the same edit from another session is refused.
    EXPECT_EQ(cache.SaveLinkRecord(*edit, Admin(), kOther, nullptr), 4);
    // The deletion is refused while the editor holds the lock and succeeds with the same id once
    // it is released.
    EXPECT_EQ(cache.DeleteLinkRecord(project.LinkId()), 2);
    EXPECT_EQ(cache.DeleteLinkRecord(-1), 1);
    ASSERT_TRUE(cache.ReleaseRecordLock(project.LinkId(), kItemKindLink, kEditor));
    EXPECT_EQ(cache.DeleteLinkRecord(project.LinkId()), 0);
    EXPECT_EQ(cache.GetProjectLinkManager().FindLink(project.LinkId()), nullptr);
    // Loading again shows that the row is gone from the database and not just from the cache.
    cache.Uninitialize();
    ASSERT_TRUE(project.Load(cache));
    EXPECT_EQ(cache.GetProjectLinkManager().FindLink(project.LinkId()), nullptr);
}

}  // namespace
