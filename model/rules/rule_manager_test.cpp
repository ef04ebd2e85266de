#include "model/rules/rule_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

std::unique_ptr<CFilterRule> MakeRule(int32_t type, int32_t option, const char* name,
                                      int32_t id = -1) {
    auto rule = std::make_unique<CFilterRule>();
    rule->SetRecordID(id);
    rule->SetRuleType(type);
    rule->SetTypeOption(option);
    rule->SetName(name);
    rule->GetOrAddAction(2, kRuleTargetEnteredBy, 0);
    return rule;
}

// A rule with no actions, in wire order.
NBWireBuilder RuleBytes(int32_t id, int32_t order, const std::string& name, int32_t type,
                        int32_t option) {
    NBWireBuilder b;
    b.RecordPart(id).Long(order).Text(name).Long(0).Byte(0);
    b.Long(0).Long(0).Long(0);  // action list: two values, no actions
    return b.Long(type).Long(option);
}

}  // namespace

TEST(FilterRulesManagerWire, GoldenBytesBothWays) {
    NBWireBuilder bytes;
    bytes.Long(5).Long(2);
    bytes.Long(1).Cat(RuleBytes(30, 1, "a", 1, 3)).Long(1).Long(3);
    bytes.Long(0).Long(2).Long(0);

    CNBReqBuffer in;
    bytes.LoadInto(in);
    CFilterRulesManager manager;
    ASSERT_TRUE(manager.ReadFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(manager.GetOwnerId(), 5);
    ASSERT_EQ(manager.GetListCount(), 2);
    ASSERT_NE(manager.FindRuleList(1, 3), nullptr);
    EXPECT_EQ(manager.FindRuleList(1, 3)->GetRuleAt(1)->GetRecordID(), 30);
    ASSERT_NE(manager.FindRuleList(2, 0), nullptr);
    EXPECT_EQ(manager.FindRuleList(1, 0), nullptr);

    CNBReqBuffer out;
    ASSERT_TRUE(manager.WriteToReqBuffer(out));
    EXPECT_EQ(NBBodyBytes(out), bytes.Bytes());

    CFilterRulesManager copy;
    copy.AddRule(MakeRule(6, 0, "old"));
    ASSERT_TRUE(manager.CopyInto(copy));
    EXPECT_EQ(copy.GetListCount(), 2);
    EXPECT_EQ(copy.FindRuleList(6, 0), nullptr);
}

// A list that cannot be read leaves the rest of the message out of step; the
// manager keeps nothing of it rather than a half.
TEST(FilterRulesManagerWire, StopsAtTheFirstBadList) {
    NBWireBuilder good;
    good.Long(1).Cat(RuleBytes(30, 1, "a", 1, 3)).Long(1).Long(3);
    struct Case {
        const char* name;
        NBWireBuilder bytes;
    } cases[] = {
        {"negative list count", NBWireBuilder().Long(0).Long(-1)},
        {"list count beyond the message", NBWireBuilder().Long(0).Long(100).Cat(good)},
        {"second list cut off", NBWireBuilder().Long(0).Long(2).Cat(good).Long(1).Long(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        CFilterRulesManager manager;
        manager.AddRule(MakeRule(1, 9, "held"));
        EXPECT_FALSE(manager.ReadFromReqBuffer(in));
        EXPECT_FALSE(manager.HasRuleLists());
    }
}

// Peers write a list they hold none of as the count -1.
TEST(FilterRulesManagerWire, AbsentListReadsEmptyAndReadingGoesOn) {
    NBWireBuilder good;
    good.Long(1).Cat(RuleBytes(30, 1, "a", 1, 3)).Long(1).Long(3);
    struct Case {
        const char* name;
        NBWireBuilder bytes;
        int32_t lists;
        bool ruleRead;
    } cases[] = {
        {"around a list", NBWireBuilder().Long(5).Long(3).Long(-1).Cat(good).Long(-1), 3, true},
        {"the only list", NBWireBuilder().Long(5).Long(1).Long(-1), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        CFilterRulesManager manager;
        ASSERT_TRUE(manager.ReadFromReqBuffer(in));
        EXPECT_EQ(in.GetRemaining(), 0);
        EXPECT_EQ(manager.GetOwnerId(), 5);
        ASSERT_EQ(manager.GetListCount(), c.lists);
        EXPECT_EQ(manager.GetListAt(1)->GetCount(), 0u);
        const CFilterRuleList* list = manager.FindRuleList(1, 3);
        ASSERT_EQ(list != nullptr, c.ruleRead);
        if (list) {
            EXPECT_EQ(list->GetRuleAt(1)->GetRecordID(), 30);
        }
    }
}

TEST(FilterRulesManager, AddRuleKeepsOneListPerTrigger) {
    CFilterRulesManager manager;
    EXPECT_FALSE(manager.AddRule(nullptr));
    ASSERT_TRUE(manager.AddRule(MakeRule(1, 4, "first")));
    ASSERT_TRUE(manager.AddRule(MakeRule(1, 5, "other state")));
    ASSERT_TRUE(manager.AddRule(MakeRule(1, 4, "second")));
    EXPECT_EQ(manager.GetListCount(), 2);
    CFilterRuleList* list = manager.FindRuleList(1, 4);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasKey(1, 4));
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_STREQ(list->GetRuleAt(1)->GetName().GetText(), "first");
    EXPECT_STREQ(list->GetRuleAt(2)->GetName().GetText(), "second");
}

TEST(FilterRulesManager, ValidateRule) {
    CFilterRulesManager manager;
    manager.AddRule(MakeRule(1, 4, "listed"));
    struct Case {
        const char* what;
        std::unique_ptr<CFilterRule> rule;
        bool allowMissing;
        bool valid;
        std::vector<std::string> errors;
    } cases[] = {
        {"null", nullptr, true, false, {"An invalid object was passed in for validation."}},
        {"listed trigger", MakeRule(1, 4, "n"), false, true, {}},
        {"missing list",
         MakeRule(2, 0, "n"),
         false,
         false,
         {"The rule list this rule belongs to was unable to be retrieved."}},
        {"missing list allowed", MakeRule(2, 0, "n"), true, true, {}},
        {"invalid rule, missing list",
         MakeRule(2, 0, ""),
         false,
         false,
         {"Rule names must be between 1 and 100 characters."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBStringList errors;
        EXPECT_EQ(manager.ValidateRule(c.rule.get(), c.allowMissing, errors, false), c.valid);
        std::vector<std::string> texts;
        for (ArrayIndexT i = 1; i <= errors.GetCount(); ++i) {
            texts.emplace_back(errors.GetAt(i)->GetText());
        }
        EXPECT_EQ(texts, c.errors);
    }
}

TEST(FilterRulesManager, UpkeepAcrossLists) {
    CFilterRulesManager manager;
    EXPECT_EQ(manager.ReplaceFilterID(1, 2), 0);
    EXPECT_EQ(manager.DeleteRuleListForState(3), 0);

    auto withEvent = [](int32_t type, int32_t option, int32_t id, int32_t filter, int32_t event,
                        int32_t user) {
        auto rule = MakeRule(type, option, "r", id);
        rule->SetFilterId(filter);
        rule->GetOrAddAction(2, kRuleTargetEventUsers, event);
        rule->GetOrAddAction(2, kRuleTargetListedUsers, 0, NBIdArray({user, 99}).get());
        return rule;
    };
    manager.AddRule(withEvent(1, 3, 10, 7, 5, 4));
    manager.AddRule(withEvent(1, 3, 11, 8, 6, 4));
    manager.AddRule(withEvent(6, 0, 12, 7, 5, 1));
    manager.AddRule(withEvent(1, 8, 13, 7, 5, 4));
    // A deleted rule still counts as held by its list.
    manager.FindRuleList(1, 3)->GetRuleAt(2)->SetDeleted();

    EXPECT_EQ(manager.ReplaceFilterIDs(*NBIdArray({7, 8}), -1), 3);
    EXPECT_EQ(manager.ReplaceEventIDs(*NBIdArray({5, 6}), -1), 3);
    EXPECT_EQ(manager.RemoveUserFromActions(4), 2);
    EXPECT_EQ(manager.RemoveUserFromActions(4), 0);

    EXPECT_EQ(manager.DeleteRuleListsForStates(*NBIdArray({3, 42, 8})), 3);
    EXPECT_EQ(manager.GetListCount(), 1);
    EXPECT_NE(manager.FindRuleList(6, 0), nullptr);
}

TEST(FilterRulesManager, ListsLentAreNotDeleted) {
    auto list = std::make_unique<CFilterRuleList>(2, 0);
    {
        CFilterRulesManager manager;
        manager.SetOwnsLists(false);
        // Appending a lent list keeps it the caller's.
        manager.AddRuleList(std::unique_ptr<CFilterRuleList>(list.get()));
        manager.DeleteAllRuleLists();
        EXPECT_FALSE(manager.HasRuleLists());
    }
    EXPECT_TRUE(list->HasKey(2, 0));
}

// ---------------------------------------------------------------- web editing

namespace {

std::unique_ptr<CFilterRulesManager> OwnedManager(int32_t owner) {
    auto manager = std::make_unique<CFilterRulesManager>();
    manager->SetOwnerId(owner);
    manager->AddRule(MakeRule(1, 3, "existing", 20));
    return manager;
}

}  // namespace

TEST(FilterRulesMgrWebEditObj, GetManagerMatchesTheOwner) {
    CFilterRulesMgrWebEditObj edit;
    edit.BeginManagerEdit(OwnedManager(7).release(), true);
    edit.SetKind(2);
    EXPECT_EQ(edit.GetManager(8), nullptr);
    ASSERT_NE(edit.GetManager(7), nullptr);
    EXPECT_GT(edit.GetManagerSnapshot().GetLength(), CNBReqBuffer::kHeaderSize);
    std::unique_ptr<CFilterRulesManager> detached(edit.DetachManager());
    EXPECT_EQ(detached->GetOwnerId(), 7);
    EXPECT_EQ(edit.GetManager(7), nullptr);
    EXPECT_EQ(edit.GetKind(), 0);
}

TEST(FilterRulesMgrWebEditObj, CommitListAddsANewListOnlyWhenChanged) {
    CFilterRulesMgrWebEditObj edit;
    edit.BeginManagerEdit(OwnedManager(0).release(), true);
    CFilterRulesManager* manager = edit.GetManager(0);

    edit.BeginListEdit(new CFilterRuleList(1, 9), false);
    edit.CommitList();
    EXPECT_EQ(manager->GetListCount(), 1);
    EXPECT_EQ(edit.GetEditedList(), nullptr);

    edit.BeginListEdit(new CFilterRuleList(1, 9), false);
    ASSERT_NE(edit.GetEditedRuleList(1, 9), nullptr);
    EXPECT_EQ(edit.GetEditedRuleList(1, 8), nullptr);
    edit.BeginRuleEdit(MakeRule(1, 9, "new").release(), 77, false);
    EXPECT_EQ(edit.GetEditedRule(1, 9, 76), nullptr);
    ASSERT_NE(edit.GetEditedRule(1, 9, 77), nullptr);
    edit.CommitRule();
    edit.CommitList();
    EXPECT_EQ(manager->GetListCount(), 2);
    ASSERT_NE(manager->FindRuleList(1, 9), nullptr);
    EXPECT_EQ(manager->FindRuleList(1, 9)->GetCount(), 1u);
}

TEST(FilterRulesMgrWebEditObj, CommitRuleInsertsByOrderAndRenumbers) {
    CFilterRulesMgrWebEditObj edit;
    edit.BeginManagerEdit(OwnedManager(0).release(), true);
    CFilterRuleList* list = edit.GetManager(0)->FindRuleList(1, 3);
    list->Renumber();
    edit.BeginListEdit(list, true);
    auto rule = MakeRule(1, 3, "tied");
    rule->SetOrder(1);
    edit.BeginRuleEdit(rule.release(), 1, false);
    edit.CommitRule();
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_STREQ(list->GetRuleAt(1)->GetName().GetText(), "existing");
    EXPECT_EQ(list->GetRuleAt(1)->GetOrder(), 1);
    EXPECT_STREQ(list->GetRuleAt(2)->GetName().GetText(), "tied");
    EXPECT_EQ(list->GetRuleAt(2)->GetOrder(), 2);
}

// Without a list a new rule has nowhere to go: it is deleted (AddressSanitizer
// reports it if not), and a rule of the list survives being let go.
TEST(FilterRulesMgrWebEditObj, ReleasingLevelsDeletesOnlyWhatItOwns) {
    CFilterRulesMgrWebEditObj edit;
    edit.BeginRuleEdit(MakeRule(1, 3, "orphan").release(), 1, false);
    edit.CommitRule();
    EXPECT_EQ(edit.GetEditedRuleObject(), nullptr);

    edit.BeginManagerEdit(OwnedManager(0).release(), true);
    CFilterRuleList* list = edit.GetManager(0)->FindRuleList(1, 3);
    edit.BeginListEdit(list, true);
    edit.BeginRuleEdit(list->GetRuleAt(1), 5, true);
    EXPECT_GT(edit.GetRuleSnapshot().GetLength(), CNBReqBuffer::kHeaderSize);
    edit.ReleaseRule();
    EXPECT_EQ(list->GetCount(), 1u);
    edit.BeginRuleEdit(list->GetRuleAt(1), 5, true);
    // Manager, list and rule go together, the lower levels first.
    edit.ReleaseManager();
    EXPECT_EQ(edit.GetEditedList(), nullptr);
    EXPECT_EQ(edit.GetEditedRuleObject(), nullptr);

    CFilterRulesManager lent;
    lent.AddRule(MakeRule(1, 3, "kept"));
    edit.BeginManagerEdit(&lent, false);
    edit.ReleaseManager();
    EXPECT_EQ(lent.GetListCount(), 1);
}

TEST(FilterRulesMgrWebEditObj, RestoreListUndoesTheEditing) {
    CFilterRulesMgrWebEditObj edit;
    edit.BeginManagerEdit(OwnedManager(0).release(), true);
    CFilterRuleList* list = edit.GetManager(0)->FindRuleList(1, 3);
    edit.BeginListEdit(list, true);
    list->GetRuleAt(1)->SetName("changed");
    list->AddItem(MakeRule(1, 3, "added").release());
    ASSERT_TRUE(edit.RestoreList(list));
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_STREQ(list->GetRuleAt(1)->GetName().GetText(), "existing");
    EXPECT_TRUE(list->HasKey(1, 3));
    EXPECT_FALSE(edit.RestoreList(nullptr));
}
