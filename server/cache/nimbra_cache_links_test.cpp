// Link upkeep of a loaded issue project: a native project built with the
// defaults, issues and links seeded through its database, loaded into a
// cache; each change is checked in the cache and, where it writes, again
// after the project is loaded once more.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/change_notification.h"
#include "model/items/record_identifier.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"
#include "model/links/link_manager_test_support.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "serverbase/database/db_builder.h"
#include "serverbase/database/defect_records_test_support.h"
#include "serverbase/database/nimbra_test_support.h"
#include "serverbase/locks/db_cache_lock.h"
#include "serverbase/tables/connection_types.h"
#include "tests/support/temp_folder.h"

namespace nb_cache_links_test {
namespace {

using nb_link_test::kDfct;

// The id must differ from the ids the database gives the seven seeded issues; otherwise kLost
// would resolve to a real issue and no longer load as broken.
constexpr int32_t kMissingIssueId = 9999;
constexpr int32_t kSessionId = 77;

// (record id, record type, change type) of every notification.
using Note = std::tuple<int32_t, int32_t, int16_t>;

std::vector<Note> Notes(const CChangeNotificationList& list) {
    std::vector<Note> notes;
    // These lists count from 1 and their last element sits at GetCount(), so the loop runs to i <=
    // GetCount(); an empty list skips it.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CChangeNotification* note = list.GetAt(i);
        notes.emplace_back(note->GetRecordId(), note->GetRecordKind(), note->GetChangeType());
    }
    return notes;
}

// All three parts must match: a note for the same issue with another change type does not count,
// so the EXPECT_FALSE checks rule out just the one combination they name.
bool HasNote(const CChangeNotificationList& list, int32_t id, int32_t type, int16_t change) {
    for (const Note& note : Notes(list)) {
        if (note == Note(id, type, change)) {
            return true;
        }
    }
    return false;
}

// The newest entry is the last one: with two entries, the text of item 2 is returned. An empty
// history gives an empty string, so a comparison fails cleanly instead of asking for item 0.
std::string LastHistory(const CLink& link) {
    const CLinkHistoryItemList& history = link.GetHistory();
    return history.GetCount() == 0
               ? std::string()
               : std::string(history.GetHistoryItemAt(history.GetCount())->GetInfo().GetText());
}

// The ids keep the order of the link, so comparing with {B, C} also checks the order. The items of
// a parentless link are its children as well, which is how kLone yields {D}.
std::vector<int32_t> ChildIds(const CLink& link) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= link.GetChildren().GetCount(); ++i) {
        ids.push_back(link.GetChildren().GetLinkedItemAt(i)->GetItemID());
    }
    return ids;
}

// The seeded project:
//   kFamily  Parent/Child  parent A, children B and C
//   kLone    Related       D alone
//   kSecond  Parent/Child  parent F, children G and B
//   kLost    Related       C and an issue the project does not hold
// E has no links.
class NimbraCacheLinksTest : public ::testing::Test {
protected:
    // ASSERT_NO_FATAL_FAILURE is needed because a failed ASSERT inside Seed() returns from Seed()
    // alone; without the wrapper SetUp would go on and load a half-seeded project.
    void SetUp() override {
        m_strDir = m_folder.Root() + "/Linked/";
        CNBProjCreateParam destination(kConnectionTypeNative, m_strDir.c_str(), nullptr, nullptr);
        {
            // The extra scope destroys the builder before Seed() opens the same folder with a
            // database object of its own.
            CNBDbBuilder builder;
            ASSERT_EQ(builder.CreateDatabaseWithDefaults(&destination, "padmin"), kBuildOK);
        }
        ASSERT_NO_FATAL_FAILURE(Seed());
        ASSERT_TRUE(Load());
    }
    // Google Test calls TearDown even when SetUp failed, so this can run on a cache whose load
    // never happened or did not succeed. After Reload() it acts on the new cache, since the old
    // one was uninitialized there.
    void TearDown() override { m_pCache->Uninitialize(); }

    // Issues are saved first, because the links need their record ids; the definitions are read
    // next, because a link needs its definition id; the links come last.
    void Seed() {
        CNimbraDatabase db;
        int32_t lockStatus = 0;
        ASSERT_TRUE(db.Initialize(kConnectionTypeNative, -1, m_strDir.c_str(), &lockStatus, true,
                                  nb_nimbra_test::kTestProjectUUID, 0) &&
                    db.OpenDatabaseTables());
        // The order of the summaries decides what A() to G() return: "Parent" is stored at
        // position 0 and becomes A(), "Grandchild" at position 6 becomes G(). Insert a new issue
        // at the end, or the letters shift.
        for (const char* summary :
             {"Parent", "Boy", "Girl", "Loner", "Unlinked", "Father", "Grandchild"}) {
            auto issue = nb_defect_records_test_support::MakeNewIssue();
            issue->SetSummary(summary);
            const int32_t id = db.SaveDefectRecord(issue.get(), true, nullptr, 25);
            ASSERT_NE(id, -1) << summary;
            m_ids.push_back(id);
        }
        CLinkDefinitionList definitions;
        ASSERT_TRUE(db.ReadAllLinkDefinitionsIntoList(&definitions));
        // Definitions are told apart by whether they have a parent, not by name. If several of one
        // sort exist, the last one read wins; if there is none, the id stays -1 and the asserts
        // after the loop stop the test.
        for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
            const CLinkDefinition* definition = definitions.GetDefinitionAt(i);
            (definition->HasParent() ? m_nParentChild : m_nRelated) = definition->GetRecordID();
        }
        ASSERT_NE(m_nParentChild, -1);
        ASSERT_NE(m_nRelated, -1);
        // Each seeded link starts with one creation entry in its history. A test that counts
        // entries must include it: one later change makes two.
        auto save = [&](std::unique_ptr<CLink> link, int32_t definition) {
            link->SetDefinitionID(definition);
            auto created = std::make_unique<CLinkHistoryItem>();
            created->InitialCreation(nullptr, -2);
            link->AddHistoryItem(std::move(created));
            return db.SaveLinkRecord(link.get());
        };
        m_nFamily =
            save(nb_link_test::ParentLink(-1, m_nParentChild, A(), {B(), C()}), m_nParentChild);
        m_nLone = save(nb_link_test::PeerLink(-1, {D()}), m_nRelated);
        m_nSecond =
            save(nb_link_test::ParentLink(-1, m_nParentChild, F(), {G(), B()}), m_nParentChild);
        m_nLost = save(nb_link_test::PeerLink(-1, {C(), kMissingIssueId}), m_nRelated);
        // The ids are checked here and not in the lambda, because a fatal ASSERT can only be used
        // where the function returns void and the lambda returns the id.
        for (int32_t id : {m_nFamily, m_nLone, m_nSecond, m_nLost}) {
            ASSERT_NE(id, -1);
        }
        // The seeding database is closed before SetUp loads a cache over the same folder.
        nb_nimbra_test::NBTestProject::Close(db);
    }

    bool Load() {
        int32_t lockStatus = 0;
        return Cache().Initialize(1, m_strDir.c_str(), false, &lockStatus, 1, -1,
                                  nb_nimbra_test::kTestProjectUUID);
    }
    // A fresh cache over what the database holds.
    bool Reload() {
        // Replacing the cache destroys the old one, so a CLink, CDefect or CLinkedItemInfo pointer
        // fetched before this call must not be used after it. The tests look their objects up
        // again.
        m_pCache->Uninitialize();
        m_pCache = std::make_unique<CNimbraDbCache>();
        return Load();
    }

    // The accessors index m_ids without a check, so they are valid once Seed() has stored all
    // seven ids.
    int32_t A() const { return m_ids[0]; }
    int32_t B() const { return m_ids[1]; }
    int32_t C() const { return m_ids[2]; }
    int32_t D() const { return m_ids[3]; }
    int32_t E() const { return m_ids[4]; }
    int32_t F() const { return m_ids[5]; }
    int32_t G() const { return m_ids[6]; }

    CNimbraDbCache& Cache() { return *m_pCache; }
    CLinkManager& Manager() { return Cache().GetProjectLinkManager(); }
    // The cast is unchecked and relies on the defect list holding CDefect objects. NumberText()
    // dereferences the result directly, so it needs an id the list holds.
    CDefect* Issue(int32_t id) {
        return static_cast<CDefect*>(Cache().GetDefectList().FindItemByRecordID(id));
    }
    CLink* Link(int32_t id) { return Manager().FindLink(id); }
    // This is the index entry of an item that at least one link names. An issue without links,
    // such as E, has none and gives null.
    CLinkedItemInfo* Entry(int32_t id) { return Manager().FindItemInfo(kDfct, id); }
    int32_t AdminId() { return Cache().GetUserList().GetUserAt(1)->GetRecordID(); }
    std::string NumberText(int32_t id) { return std::to_string(Issue(id)->GetDefectNum()); }

    // This changes the link side alone: the issue stays in the defect list, so NumberText() still
    // works for it afterwards. Both the write lock and the database lock must be held for the
    // call, and they are released when the function returns. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that a failed lock ends the test.
    void RemoveIssue(int32_t id, CChangeNotificationList& notes) {
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        Cache().RemoveItemFromLinkManager(lock, kDfct, id, AdminId(), notes);
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the cache,
    // declared last, whose files lie in it.
    NBTempFolder m_folder;
    std::string m_strDir;
    std::vector<int32_t> m_ids;
    int32_t m_nParentChild = -1;
    int32_t m_nRelated = -1;
    int32_t m_nFamily = -1;
    int32_t m_nLone = -1;
    int32_t m_nSecond = -1;
    int32_t m_nLost = -1;
    // The cache object exists from construction on, so Load() and TearDown() can use the pointer
    // without a null check.
    std::unique_ptr<CNimbraDbCache> m_pCache = std::make_unique<CNimbraDbCache>();
};

TEST_F(NimbraCacheLinksTest, TheLoadFillsTheIndexFromTheIssuesAndGivesEveryIssueItsSummary) {
    ASSERT_EQ(Manager().GetLinkCount(), 4);
    ASSERT_NE(Entry(A()), nullptr);
    // Seeding handed the links nothing but item ids, so the number and the title in the entry must
    // have been filled in from the issue during the load.
    EXPECT_EQ(Entry(A())->GetNumber(), Issue(A())->GetDefectNum());
    EXPECT_STREQ(Entry(A())->GetTitle().GetText(), "Parent");

    EXPECT_TRUE(Issue(A())->HasLinks());
    EXPECT_TRUE(Issue(A())->IsLinkParent());
    EXPECT_FALSE(Issue(A())->IsLinkChild());
    // B is a child in both parent-child links.
    EXPECT_TRUE(Issue(B())->IsLinkChild());
    EXPECT_TRUE(Issue(D())->HasLinks());
    // A link without a parent sets HasLinks() but neither role, because its items are equals.
    EXPECT_FALSE(Issue(D())->IsLinkParent() || Issue(D())->IsLinkChild());
    EXPECT_FALSE(Issue(E())->HasLinks());
    EXPECT_EQ(Entry(E()), nullptr);
    ASSERT_NE(Issue(A())->GetLinkAttributes(), nullptr);
    // A is in kFamily alone, so its first attribute entry must carry the parent-child definition.
    EXPECT_EQ(Issue(A())->GetLinkAttributes()->GetEntryAt(1)->m_nDefinitionId, m_nParentChild);

    // An item the project does not hold breaks its link.
    const CLinkedItemInfo* missing = Entry(kMissingIssueId);
    // The unknown item still gets an index entry, with a marker in place of the number and a
    // message in place of the title.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetNumber(), kLinkedItemNotFound);
    EXPECT_STREQ(missing->GetTitle().GetText(), "Defect not found in database");
    EXPECT_TRUE(Link(m_nLost)->IsBroken());
    EXPECT_TRUE(Issue(C())->HasBrokenLinks());
    EXPECT_FALSE(Issue(A())->HasBrokenLinks());
}

TEST_F(NimbraCacheLinksTest, DeletingTheParentBreaksTheLinkWritesItsHistoryAndTellsBothChildren) {
    // The text is built before the removal, from the number and summary A has at that point.
    const std::string expected =
        "Link Broken - Defect Removed - Defect #" + NumberText(A()) + ", Parent";
    CChangeNotificationList notes;
    ASSERT_NO_FATAL_FAILURE(RemoveIssue(A(), notes));

    const CLink* family = Link(m_nFamily);
    ASSERT_NE(family, nullptr);
    EXPECT_TRUE(family->IsBroken());
    // The link loses its parent but keeps both children in order. A link whose definition wants a
    // parent and that has none counts as broken.
    EXPECT_FALSE(family->HasParent());
    EXPECT_EQ(ChildIds(*family), (std::vector<int32_t>{B(), C()}));
    EXPECT_EQ(LastHistory(*family), expected);
    EXPECT_TRUE(HasNote(notes, B(), kDfct, kChangeLinkState));
    EXPECT_TRUE(HasNote(notes, C(), kDfct, kChangeLinkState));
    EXPECT_FALSE(HasNote(notes, A(), kDfct, kChangeLinkState));
    EXPECT_TRUE(Issue(B())->HasBrokenLinks());
    EXPECT_EQ(Entry(A()), nullptr);

    // What the database holds gives the same link again.
    ASSERT_TRUE(Reload());
    family = Link(m_nFamily);
    ASSERT_NE(family, nullptr);
    EXPECT_FALSE(family->HasParent());
    EXPECT_TRUE(family->IsBroken());
    EXPECT_EQ(ChildIds(*family), (std::vector<int32_t>{B(), C()}));
    EXPECT_EQ(LastHistory(*family), expected);
    // The two entries are the seeded creation and the removal, so the removal was saved exactly
    // once.
    EXPECT_EQ(family->GetHistory().GetCount(), 2u);
}

TEST_F(NimbraCacheLinksTest, DeletingAChildLeavesTheParentIntactWithARemovalEntry) {
    CChangeNotificationList notes;
    ASSERT_NO_FATAL_FAILURE(RemoveIssue(G(), notes));
    const CLink* second = Link(m_nSecond);
    ASSERT_NE(second, nullptr);
    // Losing a child does not break a parent-child link: kSecond goes from F with {G, B} to F with
    // {B} and stays whole.
    EXPECT_FALSE(second->IsBroken());
    EXPECT_EQ(second->GetParent()->GetItemID(), F());
    EXPECT_EQ(ChildIds(*second), (std::vector<int32_t>{B()}));
    EXPECT_EQ(LastHistory(*second), "Defect Removed - Defect #" + NumberText(G()) + ", Grandchild");
    // B's other link reaches A and C: they are refreshed too.
    for (int32_t id : {F(), B(), A(), C()}) {
        EXPECT_TRUE(HasNote(notes, id, kDfct, kChangeLinkState)) << id;
    }
}

TEST_F(NimbraCacheLinksTest, DeletingTheOnlyItemOfAParentlessLinkDeletesTheLink) {
    CChangeNotificationList notes;
    ASSERT_NO_FATAL_FAILURE(RemoveIssue(D(), notes));
    // D was the one item of kLone. With it gone nothing is left to link, so the link itself is
    // dropped and reported as deleted.
    EXPECT_EQ(Link(m_nLone), nullptr);
    EXPECT_TRUE(HasNote(notes, m_nLone, kItemKindLink, kChangeDeleted));
    EXPECT_EQ(Entry(D()), nullptr);
    ASSERT_TRUE(Reload());
    EXPECT_EQ(Link(m_nLone), nullptr);
    // Four links were seeded and one was deleted, in the database as well as in the cache.
    EXPECT_EQ(Manager().GetLinkCount(), 3);
}

TEST_F(NimbraCacheLinksTest, AnEmptiedLinkASessionHoldsLockedStays) {
    // The check runs under the write lock the caller holds.
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(m_nLone, kItemKindLink, AdminId(), kSessionId,
                                                    nullptr));
    CChangeNotificationList notes;
    ASSERT_NO_FATAL_FAILURE(RemoveIssue(D(), notes));
    ASSERT_NE(Link(m_nLone), nullptr);
    EXPECT_EQ(Link(m_nLone)->GetChildren().GetCount(), 0u);
    EXPECT_FALSE(HasNote(notes, m_nLone, kItemKindLink, kChangeDeleted));
    // The link is kept but still edited: D is taken out and the removal is entered in the history.
    EXPECT_EQ(LastHistory(*Link(m_nLone)),
              "Defect Removed - Defect #" + NumberText(D()) + ", Loner");
    // Saved empty, it comes back empty.
    ASSERT_TRUE(Reload());
    ASSERT_NE(Link(m_nLone), nullptr);
    EXPECT_EQ(Link(m_nLone)->GetChildren().GetCount(), 0u);
}

// The emptied link is saved before it is deleted; a database that takes
// neither leaves the link with its item in the cache too.
TEST_F(NimbraCacheLinksTest, ALinkTheDatabaseCannotChangeStaysInTheCache) {
    CChangeNotificationList notes;
    {
        nb_log_test::LogCapture log;
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        // With the tables closed, the writes made by the next call fail while both locks are still
        // properly held. The failure therefore comes from the database and not from the locking.
        Cache().GetNimbraDatabase().CloseAllTables();
        Cache().RemoveItemFromLinkManager(lock, kDfct, D(), AdminId(), notes);
        // The tables are opened again before the scope gives up the locks, so the closed state
        // does not outlast the call under test.
        ASSERT_TRUE(Cache().GetNimbraDatabase().OpenDatabaseTables());
        bool logged = false;
        for (const std::string& line : log.Lines()) {
            // The search covers just the fixed start of the message, so the reason after "because"
            // may vary.
            logged = logged || line.find("Unable to save link record because") != std::string::npos;
        }
        EXPECT_TRUE(logged);
    }
    ASSERT_NE(Link(m_nLone), nullptr);
    // Finding D here shows that the failed save left no half-done removal behind in the cached
    // link.
    EXPECT_EQ(ChildIds(*Link(m_nLone)), (std::vector<int32_t>{D()}));
    EXPECT_FALSE(HasNote(notes, m_nLone, kItemKindLink, kChangeDeleted));
    // Nothing was written: the next load has the link as it was.
    ASSERT_TRUE(Reload());
    ASSERT_NE(Link(m_nLone), nullptr);
    EXPECT_EQ(ChildIds(*Link(m_nLone)), (std::vector<int32_t>{D()}));
}

// A link write that fails leaves every cached link as the database still
// holds it: the deleted parent and the merged child stay in their links.
TEST_F(NimbraCacheLinksTest, LinksTheDatabaseCannotSaveStayAsTheDatabaseHoldsThem) {
    // The whole link manager is turned into bytes, so one comparison covers all it writes out and
    // not just the links a test names. The string is built with an explicit length because the
    // bytes may contain zeros.
    auto managerBytes = [&] {
        CNBReqBuffer buffer;
        Manager().WriteToReqBuffer(buffer);
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    };
    const struct {
        const char* name;
        // This is a position in m_ids and not a record id: 0 selects A, the parent of kFamily, and
        // 2 selects C, one of its children.
        int32_t item;  // the removed or merged issue
        bool merge;
    } cases[] = {{"removed parent", 0, false}, {"merged child", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t item = m_ids[static_cast<size_t>(c.item)];
        const std::string before = managerBytes();
        CChangeNotificationList notes;
        {
            nb_log_test::LogCapture log;
            CHVDbCacheLock lock(&Cache());
            ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
            Cache().GetNimbraDatabase().CloseAllTables();
            if (c.merge) {
                // The list names the surviving issue B as well as the issue merged into it.
                CAdvDynamicArray ids(4);
                ids.AppendItem(B());
                ids.AppendItem(item);
                Cache().UpdateMergedItemInManager(lock, kDfct, B(), AdminId(), Issue(B()), ids,
                                                  notes);
            } else {
                Cache().RemoveItemFromLinkManager(lock, kDfct, item, AdminId(), notes);
            }
            ASSERT_TRUE(Cache().GetNimbraDatabase().OpenDatabaseTables());
        }
        EXPECT_EQ(managerBytes(), before);
        ASSERT_NE(Entry(item), nullptr);
        EXPECT_FALSE(Link(m_nFamily)->IsBroken());
        // The reload serves two ends: it shows that the database holds the same links, and it
        // gives the next case a fresh cache to start from.
        ASSERT_TRUE(Reload());
        EXPECT_EQ(managerBytes(), before);
    }
}

TEST_F(NimbraCacheLinksTest, MergingOneChildIntoAnotherLeavesTheSurvivorInTheLinkOnce) {
    const std::string merged = "Defect Merged - Defect #" + NumberText(C()) +
                               " was merged into Defect #" + NumberText(B());
    CChangeNotificationList notes;
    {
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        CAdvDynamicArray ids(4);
        ids.AppendItem(B());
        ids.AppendItem(C());
        Cache().UpdateMergedItemInManager(lock, kDfct, B(), AdminId(), Issue(B()), ids, notes);
    }
    // The same checks run twice. Pass 0 looks at the live cache and ends with a reload; pass 1
    // looks at what was saved. The notes belong to the call itself, so they are checked in pass 0
    // alone.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "cache" : "reloaded");
        const CLink* family = Link(m_nFamily);
        ASSERT_NE(family, nullptr);
        // Replacing C by B in {B, C} would list B twice; the duplicate is dropped and {B} remains.
        EXPECT_EQ(ChildIds(*family), (std::vector<int32_t>{B()}));
        EXPECT_EQ(LastHistory(*family), merged);
        // The link C had without B passes to B.
        const CLink* lost = Link(m_nLost);
        ASSERT_NE(lost, nullptr);
        // B takes over the place C had: {C, missing} becomes {B, missing}.
        EXPECT_EQ(ChildIds(*lost), (std::vector<int32_t>{B(), kMissingIssueId}));
        EXPECT_EQ(LastHistory(*lost), merged);
        ASSERT_NE(Entry(B()), nullptr);
        EXPECT_TRUE(Entry(B())->HasLinkID(m_nLost));
        // B was in two whole links before the merge. It now counts as having broken links because
        // it inherited kLost.
        EXPECT_TRUE(Issue(B())->HasBrokenLinks());
        if (pass == 0) {
            EXPECT_EQ(Entry(C()), nullptr);
            EXPECT_TRUE(HasNote(notes, B(), kDfct, kChangeLinkState));
            EXPECT_TRUE(HasNote(notes, A(), kDfct, kChangeLinkState));
            ASSERT_TRUE(Reload());
        }
    }
}

TEST_F(NimbraCacheLinksTest, MergingAParentIntoItsChildBreaksTheLink) {
    CChangeNotificationList notes;
    {
        CHVDbCacheLock lock(&Cache());
        ASSERT_TRUE(lock.WriteLock() && lock.ObtainDatabaseLock());
        CAdvDynamicArray ids(4);
        // Here the list holds just the merged issue; the survivor C is passed as a separate
        // argument.
        ids.AppendItem(A());
        Cache().UpdateMergedItemInManager(lock, kDfct, C(), AdminId(), Issue(C()), ids, notes);
    }
    const CLink* family = Link(m_nFamily);
    ASSERT_NE(family, nullptr);
    // C is already a child of this link and does not move up to replace A. The link is left
    // without a parent and so is broken, while its children stay {B, C}.
    EXPECT_FALSE(family->HasParent());
    EXPECT_TRUE(family->IsBroken());
    EXPECT_EQ(ChildIds(*family), (std::vector<int32_t>{B(), C()}));
    EXPECT_EQ(LastHistory(*family), "Link Broken - The parent defect #" + NumberText(A()) +
                                        " was merged into child defect #" + NumberText(C()));
    EXPECT_TRUE(HasNote(notes, B(), kDfct, kChangeLinkState));
}

TEST_F(NimbraCacheLinksTest, ChangedBehavioursRefreshEveryItemOfEveryLinkOfTheirDefinition) {
    // The update compares the list it is given with the definitions in the cache. An untouched
    // clone equals them, so the first call must produce no notes at all.
    std::unique_ptr<CLinkDefinitionList> saved = Cache().GetLinkDefinitions().Clone();
    ASSERT_NE(saved, nullptr);
    CChangeNotificationList unchanged;
    Cache().UpdateLinksAfterLinkDefinitionChange(*saved, unchanged);
    EXPECT_EQ(unchanged.GetCount(), 0u);

    // The behavior is added to the clone and the cached definitions stay as they are; the
    // difference between the two is what triggers the refresh.
    saved->FindDefinition(m_nParentChild)
        ->GetBehaviors()
        .AddBehavior(std::make_unique<CLinkWorkflowBehavior>(kLinkRelationParentRestricts,
                                                             kLinkChildrenClosedBeforeParent));
    CChangeNotificationList notes;
    Cache().UpdateLinksAfterLinkDefinitionChange(*saved, notes);
    // These are the items of kFamily and kSecond together, with B in both. D is linked through the
    // other definition and must not be told.
    for (int32_t id : {A(), B(), C(), F(), G()}) {
        EXPECT_TRUE(HasNote(notes, id, kDfct, kChangeLinkState)) << id;
    }
    EXPECT_FALSE(HasNote(notes, D(), kDfct, kChangeLinkState));
}

TEST_F(NimbraCacheLinksTest, ASavedWorkingCopyGetsItsLinkSummaryFromTheManager) {
    // A copy through the wire carries no link attributes, and a client's
    // link bytes count for nothing.
    std::unique_ptr<CDefect> copy = Issue(A())->CreateCopy();
    ASSERT_EQ(copy->GetLinkAttributes(), nullptr);
    copy->SetLinkBytes(false, false, false, false, true, true);
    copy->SetSummary("Parent renamed");
    CDefect* cached = copy.get();
    CDefect* old = Issue(A());
    // With false the list lets go of the object without freeing it, hence the delete that follows.
    // The old issue has to leave before the copy enters, so that the list does not hold two issues
    // with the same id.
    Cache().GetDefectList().DeleteItem(old, false);
    delete old;
    // The list takes ownership here; the raw pointer in cached, fetched before the release,
    // remains valid for the checks below.
    Cache().GetDefectList().AddItem(copy.release());

    CChangeNotificationList notes;
    Cache().UpdateLinkedItemInManager(kDfct, A(), cached, cached, notes);
    EXPECT_TRUE(cached->HasLinks());
    EXPECT_TRUE(cached->IsLinkParent());
    ASSERT_NE(cached->GetLinkAttributes(), nullptr);
    // The index entry follows the new summary, and all items of the link are refreshed, the
    // renamed one included.
    EXPECT_STREQ(Entry(A())->GetTitle().GetText(), "Parent renamed");
    for (int32_t id : {A(), B(), C()}) {
        EXPECT_TRUE(HasNote(notes, id, kDfct, kChangeLinkState)) << id;
    }

    // An issue without links keeps none.
    CChangeNotificationList none;
    Cache().UpdateLinkedItemInManager(kDfct, E(), Issue(E()), Issue(E()), none);
    EXPECT_FALSE(Issue(E())->HasLinks());
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(NimbraCacheLinksTest, AnItemTheEditedLinkNoLongerHoldsLosesTheLink) {
    CHalvornRecordIdentifierList collected;
    CChangeNotificationList notes;
    // C leaves the family but stays in the lost link.
    const CLinkedItem boy(kDfct, C());
    // RemoveItem() changes the link alone. The index entry of C still lists the link until the
    // next call compares the item with what the link now holds.
    Link(m_nFamily)->RemoveItem(kDfct, C());
    Cache().LookForRemovedItemInLink(boy, *Link(m_nFamily), notes, collected);
    EXPECT_TRUE(HasNote(notes, C(), kDfct, kChangeLinkState));
    ASSERT_NE(Entry(C()), nullptr);
    EXPECT_FALSE(Entry(C())->HasLinkID(m_nFamily));
    // C keeps its entry and its links because kLost still names it.
    EXPECT_TRUE(Issue(C())->HasLinks());

    // D leaves its only link: out of the index, summary reset.
    const CLinkedItem loner(kDfct, D());
    Link(m_nLone)->RemoveItem(kDfct, D());
    Cache().LookForRemovedItemInLink(loner, *Link(m_nLone), notes, collected);
    EXPECT_EQ(Entry(D()), nullptr);
    EXPECT_FALSE(Issue(D())->HasLinks());
    // An item that ends up with no links is also collected, so the caller can learn which items
    // dropped out.
    EXPECT_NE(collected.FindIdentifier(kDfct, D()), nullptr);

    // An item the link still holds is left alone.
    CChangeNotificationList quiet;
    Cache().LookForRemovedItemInLink(CLinkedItem(kDfct, B()), *Link(m_nFamily), quiet, collected);
    EXPECT_EQ(quiet.GetCount(), 0u);
}

TEST_F(NimbraCacheLinksTest, AnEntryCopyIsTheIndexEntryOrOneBuiltFromTheIssue) {
    std::unique_ptr<CLinkedItemInfo> linked = Cache().GetLinkedItemInfoCopy(kDfct, A());
    ASSERT_NE(linked, nullptr);
    // The result is a separate object owned by the caller, so changing it leaves the index alone.
    EXPECT_NE(linked.get(), Entry(A()));
    EXPECT_TRUE(linked->HasLinkID(m_nFamily));

    std::unique_ptr<CLinkedItemInfo> fresh = Cache().GetLinkedItemInfoCopy(kDfct, E());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetItemID(), E());
    EXPECT_EQ(fresh->GetNumber(), Issue(E())->GetDefectNum());
    EXPECT_STREQ(fresh->GetTitle().GetText(), "Unlinked");
    EXPECT_EQ(fresh->GetLinkIDCount(), 0);

    // An id no issue has gives null, and so does a real record id paired with the link kind, as in
    // the next check.
    EXPECT_EQ(Cache().GetLinkedItemInfoCopy(kDfct, 123456), nullptr);
    EXPECT_EQ(Cache().GetLinkedItemInfoCopy(kItemKindLink, m_nFamily), nullptr);
}

TEST_F(NimbraCacheLinksTest, DefinitionsSomeLinkUsesAreMarkedInUse) {
    std::unique_ptr<CLinkDefinitionList> definitions = Cache().GetLinkDefinitions().Clone();
    // The extra definition goes into the clone, so the cached definitions do not change. No link
    // uses it, so it must stay unmarked.
    nb_link_test::AddDefinition(*definitions, 2999, "Unused", false, {});
    Cache().MarkLinkDefinitionsInUse(*definitions);
    EXPECT_TRUE(definitions->FindDefinition(m_nParentChild)->IsInUse());
    EXPECT_TRUE(definitions->FindDefinition(m_nRelated)->IsInUse());
    EXPECT_FALSE(definitions->FindDefinition(2999)->IsInUse());
}

TEST_F(NimbraCacheLinksTest, LinkStateFieldsAreCreatedOrRenamedForKindsOneToFour) {
    CLinkDefinition definition;
    definition.SetRecordID(2005);
    definition.SetName(CNBString("Family"));
    // One list serves the whole test: the loop adds a field per kind, and the later calls must
    // find those fields again instead of adding more.
    CNBFieldDefinitionList fields;
    const struct {
        int32_t kind;
        const char* name;
    } kCases[] = {{1, "Has A Family Link"},
                  {2, "Has A Broken Family Link"},
                  {3, "Is A Family Link Parent"},
                  {4, "Is A Family Link Child"}};
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(Cache().BuildLinkStateFieldDefinition(fields, definition, entry.kind));
        const CNBFieldDefinition* field = fields.FindField(kRecordKindLinkField, 2005, entry.kind);
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->GetShortName().GetText(), entry.name);
        EXPECT_EQ(field->GetFieldType(), kFieldControlCheckBox);
    }
    ASSERT_EQ(fields.GetCount(), 4u);

    definition.SetName(CNBString("Clan"));
    // A field is found by definition id and kind. Both match an existing field, so the call
    // renames it in place: the count stays at 4, and the long name changes from Family to Clan.
    ASSERT_TRUE(Cache().BuildLinkStateFieldDefinition(fields, definition, 2));
    EXPECT_EQ(fields.GetCount(), 4u);
    EXPECT_STREQ(fields.FindField(kRecordKindLinkField, 2005, kLinkFieldHasBrokenLink)
                     ->GetLongName()
                     .GetText(),
                 "Has A Broken Clan Link");

    // Kinds outside 1 to 4 are refused and leave the list alone.
    for (int32_t kind : {0, 5, -1}) {
        EXPECT_FALSE(Cache().BuildLinkStateFieldDefinition(fields, definition, kind));
    }
    EXPECT_EQ(fields.GetCount(), 4u);
    // Renaming works one kind at a time: kind 2 now says Clan, while kind 1 keeps Family until it
    // is built again.
    EXPECT_STREQ(
        fields.FindField(kRecordKindLinkField, 2005, kLinkFieldHasLink)->GetShortName().GetText(),
        "Has A Family Link");
}

TEST_F(NimbraCacheLinksTest, ALinkDefinitionsNameAndDescriptionAreTrimmedAndCut) {
    const std::string longName(40, 'n');
    const std::string longDescription(300, 'd');
    // Trimming comes before the check for an empty name, so "   " is refused with 7 just like "".
    // Lengths are cut without an error: 40 characters become 32 for the name and 300 become 255
    // for the description. A refused definition still keeps its description, as "text" with length
    // 4 shows.
    const struct {
        std::string name;
        std::string description;
        int32_t result;
        std::string keptName;
        size_t keptDescription;
    } kCases[] = {
        {"  Blocks  ", " why ", 0, "Blocks", 3},
        {longName, longDescription, 0, std::string(32, 'n'), 255},
        {"   ", "", 7, "", 0},
        {"", "text", 7, "", 4},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.name);
        CLinkDefinition definition;
        definition.SetName(CNBString(entry.name.c_str()));
        definition.SetDescription(CNBString(entry.description.c_str()));
        // The call edits the definition it is given, so the trimmed and cut values are read back
        // from the same object.
        EXPECT_EQ(Cache().ValidateLinkDefinitionName(definition, nullptr), entry.result);
        EXPECT_EQ(std::string(definition.GetName().GetText()), entry.keptName);
        EXPECT_EQ(definition.GetDescription().GetLength(), entry.keptDescription);
    }
}

TEST_F(NimbraCacheLinksTest, RemovingAnItemWithoutTheWriteAndDatabaseLocksIsCaught) {
    CChangeNotificationList notes;
    CHVDbCacheLock reader(&Cache());
    ASSERT_TRUE(reader.ReadLock());
    // In a debug build the statement runs in a child process, which must die with this text in its
    // output, so the cache here stays unchanged. With NDEBUG set the statement simply runs and no
    // death is expected, so nothing about the links may be asserted after it.
    EXPECT_DEBUG_DEATH(Cache().RemoveItemFromLinkManager(reader, kDfct, A(), AdminId(), notes),
                       "GetWriteState");
}

}  // namespace
}  // namespace nb_cache_links_test
