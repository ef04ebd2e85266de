/*
 * Checks the old rules' wire form, their sorted list, the eight lists of a project and the
 * conversion into auto-assignment rules. OldRule makes rules in memory for the list and conversion
 * tests; OldRuleBytes spells out one rule as bytes for the two wire tests. The conversion tests
 * share kTargets, whose state and event ids all differ, so a value taken from the wrong field
 * shows in the result.
 */
#include "model/rules/conversion_assign_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/rules/auto_assign_rule.h"

namespace {

// Names the rule after its order, so order 2 gives "rule 2", which the conversion test expects.
// The default filter 0 is the old value for no filter, and the user id stays 0 until a test sets
// it.
std::unique_ptr<CConversionAssignRule> OldRule(int32_t order, int32_t mode, int32_t filter = 0) {
    auto rule = std::make_unique<CConversionAssignRule>();
    rule->SetName(("rule " + std::to_string(order)).c_str());
    rule->SetOrder(order);
    rule->SetAssignMode(mode);
    rule->SetFilterId(filter);
    return rule;
}

// The flag is the one variable byte. Three int32 follow it and would shift if it were read in
// another width. The values 42, 9, 6, 3 and 2 all differ, so two swapped members change the bytes.
NBWireBuilder OldRuleBytes(uint8_t flag) {
    NBWireBuilder bytes;
    bytes.RecordPart(17, true, false)
        .Text("QA lead")
        .Long(42)  // filter
        .Long(9)   // user
        .Byte(flag)
        .Long(6)   // mode
        .Long(3)   // action kind
        .Long(2);  // order
    return bytes;
}

// Sets the rule to the values of OldRuleBytes, including the modified flag, which is the first of
// the two booleans given to RecordPart.
TEST(CConversionAssignRuleWire, GoldenBytesBothWays) {
    CConversionAssignRule rule;
    rule.SetRecordID(17);
    rule.SetModified(true);
    rule.SetName("QA lead");
    rule.SetFilterId(42);
    rule.SetUserId(9);
    rule.SetFlag(true);
    rule.SetAssignMode(6);
    rule.SetActionKind(3);
    rule.SetOrder(2);
    CNBReqBuffer written;
    ASSERT_TRUE(rule.WriteMembersToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), OldRuleBytes(1).Bytes());

    CNBReqBuffer in;
    OldRuleBytes(1).LoadInto(in);
    CConversionAssignRule read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetRecordID(), 17);
    EXPECT_TRUE(read.IsModified());
    EXPECT_FALSE(read.IsDeleted());
    EXPECT_EQ(Text(read.GetName()), "QA lead");
    EXPECT_EQ(read.GetFilterId(), 42);
    EXPECT_EQ(read.GetUserId(), 9);
    EXPECT_TRUE(read.GetFlag());
    EXPECT_EQ(read.GetAssignMode(), 6);
    EXPECT_EQ(read.GetActionKind(), 3);
    EXPECT_EQ(read.GetOrder(), 2);
}

TEST(CConversionAssignRuleWire, OnlyFlagByteOneReadsSet) {
    const struct {
        uint8_t byte;
        bool set;
    } cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
    for (const auto& c : cases) {
        CNBReqBuffer in;
        OldRuleBytes(c.byte).LoadInto(in);
        CConversionAssignRule read;
        // Starts from the opposite value, so a read that left the flag alone would fail.
        read.SetFlag(!c.set);
        ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
        EXPECT_EQ(read.GetFlag(), c.set) << int(c.byte);
        // The members after the flag stay in step.
        EXPECT_EQ(read.GetOrder(), 2) << int(c.byte);
    }
}

// The built default rule has order -1 and would sort ahead of order 1 if it were put among the
// entries; the count 1 and the comparison with GetRule(1) show that it is not there.
TEST(CConversionAssignRuleList, DefaultRuleIsHeldApart) {
    CConversionAssignRuleList list;
    list.AddRule(OldRule(1, 2));
    CConversionAssignRule* built = list.BuildDefaultRule(5, 3);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(list.GetDefaultRule(), built);
    EXPECT_EQ(Text(built->GetName()), "Default");
    EXPECT_EQ(built->GetOrder(), -1);
    EXPECT_EQ(built->GetFilterId(), -1);
    EXPECT_EQ(built->GetUserId(), 0);
    EXPECT_EQ(built->GetActionKind(), 5);
    EXPECT_EQ(built->GetAssignMode(), 3);
    ASSERT_EQ(list.GetRuleCount(), 1);
    EXPECT_NE(list.GetRule(1), built);
}

// Orders go in as 3, -2, 3, 1 and come out as -2, 1, 3, 3. The -2 at the front shows a signed
// comparison, since as unsigned it would be the largest.
TEST(CConversionAssignRuleList, KeepsSignedOrderStably) {
    CConversionAssignRuleList list;
    list.AddRule(OldRule(3, 0));
    list.AddRule(OldRule(-2, 0));
    auto second3 = OldRule(3, 0);
    // Taken before the move, to tell the second rule of order 3 from the first; it must stand at
    // position 4, behind the earlier one.
    CConversionAssignRule* later = second3.get();
    list.AddRule(std::move(second3));
    list.AddRule(OldRule(1, 0));
    EXPECT_FALSE(list.AddRule(nullptr));
    std::vector<int32_t> orders;
    for (int32_t i = 1; i <= list.GetRuleCount(); ++i) {
        orders.push_back(list.GetRule(i)->GetOrder());
    }
    EXPECT_EQ(orders, (std::vector<int32_t>{-2, 1, 3, 3}));
    EXPECT_EQ(list.GetRule(4), later);
    EXPECT_EQ(list.GetRule(5), nullptr);
    EXPECT_EQ(list.GetRule(0), nullptr);
}

TEST(CConversionAssignRuleList, EmptyingDeletesEverything) {
    CConversionAssignRuleList list;
    list.AddRule(OldRule(1, 0));
    list.AddRule(OldRule(2, 0));
    list.SetMarked(true);
    list.Empty();  // no default rule: only the entries go
    EXPECT_EQ(list.GetRuleCount(), 0);
    EXPECT_EQ(list.GetDefaultRule(), nullptr);
    EXPECT_FALSE(list.GetMarked());

    list.AddRule(OldRule(1, 0));
    list.BuildDefaultRule(0, 0);
    list.Empty();
    EXPECT_EQ(list.GetRuleCount(), 0);
    EXPECT_EQ(list.GetDefaultRule(), nullptr);
}

// Kinds 0 and 7 are the outer borders; -1 and 8 give null. After EmptyAll the lists themselves are
// still there and reachable by kind, without rules or default rule.
TEST(CConversionDefectActionRules, EightListsByKind) {
    CConversionDefectActionRules rules;
    for (int32_t kind = 0; kind < 8; ++kind) {
        ASSERT_NE(rules.GetList(kind), nullptr);
        rules.GetList(kind)->AddRule(OldRule(1, 0));
        rules.GetList(kind)->BuildDefaultRule(kind, 0);
    }
    EXPECT_NE(rules.GetList(0), rules.GetList(7));
    EXPECT_EQ(rules.GetList(-1), nullptr);
    EXPECT_EQ(rules.GetList(8), nullptr);
    rules.EmptyAll();
    for (int32_t kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(rules.GetList(kind)->GetRuleCount(), 0);
        EXPECT_EQ(rules.GetList(kind)->GetDefaultRule(), nullptr);
    }
}

// ---------------------------------------------------------------- conversion

constexpr CConversionTargets kTargets{/*state*/ 4, /*assign event*/ 11, /*mode 4*/ 21,
                                      /*mode 5*/ 22};

// Modes 4 and 5 differ in the event they take from kTargets, 21 or 22. Mode 7 has no case in the
// conversion, so it yields no action but still event id 11. Mode 0 is the one row with event 0.
TEST(CConversionAssignRuleConvert, EachModeGivesItsAction) {
    const struct {
        int32_t mode;
        int32_t target;  // 0: no action
        int32_t option;
        int32_t listedUser;  // 0: no ids
        int32_t eventId;
        bool kept;
    } cases[] = {
        {0, kRuleTargetNobody, 0, 0, 0, false},       {1, kRuleTargetNobody, 0, 0, 11, true},
        {2, kRuleTargetEnteredBy, 0, 0, 11, false},   {3, kRuleTargetFoundBy, 1, 0, 11, false},
        {4, kRuleTargetEventUsers, 21, 0, 11, false}, {5, kRuleTargetEventUsers, 22, 0, 11, false},
        {6, kRuleTargetListedUsers, 0, 9, 11, false}, {7, 0, 0, 0, 11, false},
    };
    for (const auto& c : cases) {
        auto old = OldRule(2, c.mode, 33);
        // User 9 is set for every mode, so the rows without a listed user also prove that the id
        // is not used there.
        old->SetUserId(9);
        CAutoAssignRule rule;
        // The target's own record id must outlive the Reset inside ConvertInto.
        rule.SetRecordID(70);
        rule.GetOrAddAction(1, kRuleTargetAssignedUsers, 0);  // replaced, not kept
        EXPECT_EQ(old->ConvertInto(rule, kTargets), c.kept) << c.mode;
        EXPECT_EQ(rule.GetRecordID(), 70);
        EXPECT_EQ(Text(rule.GetName()), "rule 2");
        EXPECT_EQ(rule.GetOrder(), 2);
        EXPECT_EQ(rule.GetFilterId(), 33);
        EXPECT_EQ(rule.GetRuleType(), 1);
        EXPECT_EQ(rule.GetTypeOption(), 4);
        EXPECT_EQ(rule.GetEventId(), c.eventId) << c.mode;
        const CRuleActionList& actions = rule.GetActions();
        if (c.target == 0) {
            EXPECT_EQ(actions.CountLiveItems(), 0) << c.mode;
            continue;
        }
        ASSERT_EQ(actions.CountLiveItems(), 1) << c.mode;
        const CRuleAction* action = actions.GetActionAt(1);
        EXPECT_EQ(action->GetActionType(), 1);
        EXPECT_EQ(action->GetTarget(), c.target) << c.mode;
        EXPECT_EQ(action->GetOption(), c.option) << c.mode;
        if (c.listedUser) {
            ASSERT_EQ(action->GetUserIds().GetCount(), 1u);
            EXPECT_EQ(action->GetUserIds().GetValue(1), c.listedUser);
            EXPECT_EQ(Text(action->GetOptionText()), "9");
        } else {
            EXPECT_EQ(action->GetUserIds().GetCount(), 0u) << c.mode;
        }
    }
}

TEST(CConversionAssignRuleConvert, OldNoFilterAppliesToEveryIssue) {
    const struct {
        int32_t oldFilter;
        int32_t newFilter;
    } cases[] = {{0, kRuleFilterEveryIssue}, {-1, kRuleFilterEveryIssue}, {12, 12}};
    for (const auto& c : cases) {
        CAutoAssignRule rule;
        OldRule(1, 2, c.oldFilter)->ConvertInto(rule, kTargets);
        EXPECT_EQ(rule.GetFilterId(), c.newFilter) << c.oldFilter;
    }
}

TEST(CConversionAssignRuleConvert, ListBecomesAutoAssignList) {
    CConversionAssignRuleList old;
    old.AddRule(OldRule(0, 2, 5));
    old.AddRule(OldRule(1, 1, 6));
    // Mode 1 on the second rule and on the default rule makes the kept count 2; the first rule,
    // with mode 2, adds nothing.
    old.BuildDefaultRule(3, 1);  // kept assignment, no filter

    CAutoAssignRuleList list(1, kTargets.nStateId);
    int32_t kept = -1;
    ASSERT_TRUE(old.ConvertInto(list, kTargets, &kept));
    EXPECT_EQ(kept, 2);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAutoAssignRuleAt(1)->GetFilterId(), 5);
    EXPECT_EQ(list.GetAutoAssignRuleAt(2)->GetFilterId(), 6);
    // An old order 0 would mark a default rule; the rules are numbered 1..n.
    EXPECT_EQ(list.GetAutoAssignRuleAt(1)->GetOrder(), 1);
    EXPECT_EQ(list.GetAutoAssignRuleAt(2)->GetOrder(), 2);
    const CAutoAssignRule& fallback = list.GetDefaultRule();
    // The old default order -1 ends as 0, and the old filter -1 as the filter for every issue, not
    // as the new -1 that applies to none.
    EXPECT_EQ(fallback.GetOrder(), 0);
    EXPECT_EQ(Text(fallback.GetName()), "Default");
    EXPECT_EQ(fallback.GetFilterId(), kRuleFilterEveryIssue);
    EXPECT_EQ(fallback.GetEventId(), 11);
    EXPECT_EQ(fallback.GetTypeOption(), 4);
    ASSERT_NE(fallback.GetActions().FindByType(kRuleTargetNobody), nullptr);
}

}  // namespace
