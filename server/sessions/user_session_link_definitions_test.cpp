// The desktop client's whole save of the link definitions (293, 295) on a
// project of either back end, by a session that is not alone: added and
// re-ordered definitions stay in a fresh load, a changed stored one is
// refused, and the lock keeps a second session to viewing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/links/link_definition_messages.h"
#include "model/items/record_lock.h"
#include "model/links/link_definition.h"
#include "server/sessions/audit_session_test_support.h"

namespace nb_user_session_test {
namespace {

using nb_nimbra_test::NBBackEnd;

// Drives real user sessions through the retrieve and save messages and compares the outcome with
// the project's cache, before and after a reload. Each test logs on two users, so that neither
// works on the project alone. The usual path is Retrieve, then CopyOf for a private editable list,
// then Named to pick an entry, then Save, which gives the list away. A list must therefore be
// fetched again for each save. The tests run once per back end through the parameterised base.
class LinkDefinitionSavesTest : public NBAuditSessionTest {
protected:
    // Fixes the last two arguments of the base's log-on, so that the sessions of a test differ
    // only in user and session number.
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userId, int32_t low16) {
        return NBAuditSessionTest::LoggedOn(userId, low16, false, {136});
    }
    // Reads the project's cache, not a session's answer. The names come in list order, so
    // comparing two results checks the order as well as the content. Lists here count from 1.
    std::vector<std::string> CachedNames() {
        std::vector<std::string> names;
        const CLinkDefinitionList& list = m_project.Cache().GetLinkDefinitions();
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            if (!list.GetDefinitionAt(i)->IsDeleted()) {
                names.emplace_back(list.GetDefinitionAt(i)->GetName().GetText());
            }
        }
        return names;
    }
    // Asking for editing is what takes the lock: a second session that asks meanwhile gets the
    // lock's holder and no definitions.
    static std::unique_ptr<CNBRequestRetrieveLinkDefinitionListResp> Retrieve(
        CNBUserSession& session) {
        CNBRequestRetrieveLinkDefinitionList retrieve;
        retrieve.SetForEditing(true);
        return Typed<CNBRequestRetrieveLinkDefinitionListResp>(session.HandleRequest(retrieve));
    }
    // The list the session was given, for editing.
    static std::unique_ptr<CLinkDefinitionList> CopyOf(
        const CNBRequestRetrieveLinkDefinitionListResp& got) {
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A failed retrieve shows up as null, which callers test before going on.
        EXPECT_EQ(got.GetStatus(), 0);
        EXPECT_FALSE(got.GetExclusive());
        // A clone, since callers pass a temporary response that is gone at the end of their
        // statement.
        return got.GetDefinitions() != nullptr ? got.GetDefinitions()->Clone() : nullptr;
    }
    // Returns the bare status: 0 for a stored list, 5 for the refusals tested below. The list
    // belongs to the request afterwards, so the caller's pointer is empty.
    static int Save(CNBUserSession& session, std::unique_ptr<CLinkDefinitionList> list) {
        CNBRequestSaveLinkDefinitionList save;
        save.SetDefinitions(std::move(list));
        return session.HandleRequest(save)->GetStatus();
    }
    // The pointer leads into the given list and is good only as long as that list lives. Null when
    // no entry has the name.
    static CLinkDefinition* Named(const CLinkDefinitionList& list, const char* name) {
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            if (list.GetDefinitionAt(i)->GetName() == name) {
                return list.GetDefinitionAt(i);
            }
        }
        return nullptr;
    }
};

TEST_P(LinkDefinitionSavesTest, AddsAndMovesStayAndChangesAreRefused) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22);
    // The project may bring definitions of its own, so the expected names are built on what is
    // there at the start.
    const std::vector<std::string> before = CachedNames();

    std::unique_ptr<CLinkDefinitionList> list = CopyOf(*Retrieve(*ada));
    ASSERT_NE(list, nullptr);
    for (const char* name : {"First kind", "Second kind"}) {
        auto added = std::make_unique<CLinkDefinition>();
        added->SetName(name);
        // Counted anew in each pass: with three live definitions the first addition gets order 4
        // and the second 5.
        added->SetOrder(list->CountLiveItems() + 1);
        // The list takes over the raw pointer, so it is released and not merely lent.
        list->AddSortedItem(added.release());
    }
    // Bob may only see who edits.
    std::unique_ptr<CNBRequestRetrieveLinkDefinitionListResp> held = Retrieve(*bob);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetDefinitions(), nullptr);
    ASSERT_NE(held->GetLock(), nullptr);
    EXPECT_EQ(held->GetLock()->GetUserId(), m_project.AdaId());
    // Saving also frees the lock, which lets Bob's next retrieve succeed.
    ASSERT_EQ(Save(*ada, std::move(list)), 0);
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), {"First kind", "Second kind"});

    // Re-ordered by the other session, once the lock is free.
    list = CopyOf(*Retrieve(*bob));
    ASSERT_NE(list, nullptr);
    // The two additions stand last, so moving the second up one place exchanges just these two.
    // The swap on the expected names below mirrors it.
    ASSERT_TRUE(list->MoveItemUp(Named(*list, "Second kind")));
    ASSERT_EQ(Save(*bob, std::move(list)), 0);
    std::swap(expected[expected.size() - 1], expected[expected.size() - 2]);

    // A stored definition changed or deleted without the project alone.
    for (int round = 0; round < 2; ++round) {
        list = CopyOf(*Retrieve(*ada));
        ASSERT_NE(list, nullptr);
        CLinkDefinition* first = Named(*list, "First kind");
        ASSERT_NE(first, nullptr);
        if (round == 0) {
            first->SetActive(false);
        } else {
            first->SetDeleted(true);
        }
        // Ada retrieves again in each round because the list went with the previous save. Bob is
        // still logged on, which is why both changes are refused.
        EXPECT_EQ(Save(*ada, std::move(list)), 5) << "round " << round;
    }
    ada.reset();
    bob.reset();
    // The first pass checks the cache as the saves left it, the second what a fresh load finds. A
    // refused change must show in neither.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "cached" : "reloaded");
        EXPECT_EQ(CachedNames(), expected);
        const CLinkDefinition* first = Named(m_project.Cache().GetLinkDefinitions(), "First kind");
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsActive());
        Reload();
    }
}

// Stores a definition with one behaviour, then tries to take over that behaviour's record from
// another definition and to delete it from its own. Both saves must be refused and leave the
// stored record as it was.
TEST_P(LinkDefinitionSavesTest, ASentBehaviourMustBeNewOrItsDefinitionsOwn) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22);
    // Makes a new object per call, since AddBehavior takes ownership of what it is given.
    const auto behaviour = [] {
        return std::make_unique<CLinkWorkflowBehavior>(kLinkRelationParentRestricts,
                                                       kLinkChildrenClosedBeforeParent);
    };
    std::unique_ptr<CLinkDefinitionList> list = CopyOf(*Retrieve(*ada));
    ASSERT_NE(list, nullptr);
    auto owner = std::make_unique<CLinkDefinition>();
    owner->SetName("Owner kind");
    owner->SetOrder(list->CountLiveItems() + 1);
    owner->GetBehaviors().AddBehavior(behaviour());
    list->AddSortedItem(owner.release());
    ASSERT_EQ(Save(*ada, std::move(list)), 0);
    const CLinkDefinition* stored = Named(m_project.Cache().GetLinkDefinitions(), "Owner kind");
    ASSERT_NE(stored, nullptr);
    const CLinkBehaviorList* own = stored->GetBehaviors().GetList(kLinkRelationParentRestricts);
    ASSERT_TRUE(own != nullptr && own->GetEntryCount() == 1);
    // Kept by value, because the pointers into the cache are looked up again after the reload. An
    // ID above 0 shows that the save gave the behaviour a record.
    const int32_t ownedId = own->GetAt(1)->GetRecordID();
    ASSERT_GT(ownedId, 0);

    // A new definition claiming the stored behaviour's row, and the stored
    // definition deleting it, while another user is logged on.
    for (int round = 0; round < 2; ++round) {
        list = CopyOf(*Retrieve(*ada));
        ASSERT_NE(list, nullptr);
        if (round == 0) {
            auto thief = std::make_unique<CLinkDefinition>();
            thief->SetName("Thief kind");
            thief->SetOrder(list->CountLiveItems() + 1);
            std::unique_ptr<CLinkWorkflowBehavior> claimed = behaviour();
            // The behaviour has the same kind and settings as the stored one; only this ID turns
            // it from a new behaviour into a claim on an existing record.
            claimed->SetRecordID(ownedId);
            thief->GetBehaviors().AddBehavior(std::move(claimed));
            list->AddSortedItem(thief.release());
        } else {
            CLinkDefinition* sent = Named(*list, "Owner kind");
            ASSERT_NE(sent, nullptr);
            sent->GetBehaviors().GetList(kLinkRelationParentRestricts)->GetAt(1)->SetDeleted(true);
        }
        EXPECT_EQ(Save(*ada, std::move(list)), 5) << "round " << round;
    }
    // From here on the checks see what was stored. The owner must still have its one behaviour
    // under the same ID, and the refused definition must be absent altogether.
    Reload();
    stored = Named(m_project.Cache().GetLinkDefinitions(), "Owner kind");
    ASSERT_NE(stored, nullptr);
    own = stored->GetBehaviors().GetList(kLinkRelationParentRestricts);
    ASSERT_TRUE(own != nullptr && own->GetEntryCount() == 1);
    EXPECT_EQ(own->GetAt(1)->GetRecordID(), ownedId);
    EXPECT_EQ(Named(m_project.Cache().GetLinkDefinitions(), "Thief kind"), nullptr);
}

// Without this instantiation the parameterised tests above would have no back end to run on.
NB_BOTH_BACK_ENDS(LinkDefinitionSavesTest);

}  // namespace
}  // namespace nb_user_session_test
