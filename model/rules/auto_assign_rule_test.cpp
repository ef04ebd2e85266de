/*
 * Pins the wire bytes of auto-assignment rules and lists and checks how the default rule is kept
 * apart from the ordered rules. AssignRule builds a rule in memory and AssignRuleBytes spells out
 * the same rule as bytes, so the two helpers must be changed together; DefaultRuleBytes does this
 * for a default rule made by InitDefaultRule. The golden tests write an object and compare, then
 * load the hand-built bytes into a fresh object and check that nothing remains. The manager tests
 * go through AddRule, where order 0 decides between the default rule and the list.
 */
#include "model/rules/auto_assign_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

// The first letter sits in the highest byte here: 0x61617373, with 0x61 for a and 0x73 for s.
constexpr int32_t kAass = 1633776499;  // 'aass'

// Copies the four characters as they lie in memory, the form in which the import test hands over
// its attribute codes. The number depends on the byte order of the machine: on a little-endian one
// "NAME" gives 0x454D414E, with N in the lowest byte. The parameter takes four characters and the
// terminator, so a literal of another length does not compile.
int32_t ReadingOrder(const char (&code)[5]) {
    int32_t id = 0;
    std::memcpy(&id, code, 4);
    return id;
}

// A rule of state 4 assigning to the last user of event eventUserOf.
std::unique_ptr<CAutoAssignRule> AssignRule(int32_t id, int32_t order, int32_t eventId,
                                            int32_t eventUserOf = 6) {
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetRecordID(id);
    rule->SetOrder(order);
    // The modified flag travels in the record part, so it has to match RecordPart(id) in
    // AssignRuleBytes.
    rule->SetModified(false);
    rule->SetName("To dev");
    rule->SetFilterId(8);
    rule->SetTypeOption(4);
    rule->SetEventId(eventId);
    rule->GetOrAddAction(1, kRuleTargetEventUsers, eventUserOf);
    // Positions are 1-based. The action's record and owner ids get values other than those of a
    // fresh action, so the byte comparison covers them too.
    CRuleAction* action = rule->GetActions().GetActionAt(1);
    action->SetRecordID(50);
    action->SetOwnerTableId(kAass);
    action->SetOwnerRuleId(id);
    return rule;
}

// Repeats the fixed values of AssignRule: the name, filter 8, action record 50 with event 6, state
// 4. The event id stands last because CAutoAssignRule::Members adds it after the base members.
NBWireBuilder AssignRuleBytes(int32_t id, int32_t order, int32_t eventId) {
    NBWireBuilder bytes;
    bytes.RecordPart(id).Long(order).Text("To dev").Long(8).Byte(0);
    bytes.Long(0).Long(0).Long(1);
    bytes.RecordPart(50).Long(kAass).Long(id).Long(1).Long(kRuleTargetEventUsers);
    bytes.Text("").Long(6).Long(0);
    bytes.Long(1).Long(4).Long(eventId);
    return bytes;
}

// The bytes of a fresh default rule of state 4 after InitDefaultRule.
NBWireBuilder DefaultRuleBytes() {
    NBWireBuilder bytes;
    bytes.RecordPart(-1).Long(0).Text("").Long(0).Byte(0);
    bytes.Long(0).Long(0).Long(1);
    bytes.RecordPart(-1).Long(0).Long(0).Long(1).Long(kRuleTargetNobody).Text("").Long(0).Long(0);
    bytes.Long(1).Long(4).Long(0);
    return bytes;
}

TEST(CAutoAssignRuleWire, GoldenBytesBothWays) {
    std::unique_ptr<CAutoAssignRule> rule = AssignRule(7, 1, 11);
    CNBReqBuffer written;
    ASSERT_TRUE(rule->WriteMembersToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), AssignRuleBytes(7, 1, 11).Bytes());

    CNBReqBuffer in;
    AssignRuleBytes(7, 1, 11).LoadInto(in);
    CAutoAssignRule read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetEventId(), 11);
    EXPECT_EQ(read.GetTypeOption(), 4);
    EXPECT_EQ(read.GetActions().GetActionAt(1)->GetOption(), 6);
}

TEST(CAutoAssignRule, NewRuleIsStateEntered) {
    CAutoAssignRule rule;
    EXPECT_EQ(rule.GetRuleType(), kRuleTypeStateChange);
    EXPECT_EQ(rule.GetEventId(), 0);
    EXPECT_EQ(rule.GetFilterId(), kRuleFilterEveryIssue);
}

// Runs ReplaceEventID(5, -1) over two places where an event id can stand, the rule itself and the
// option of its event-users action. With both at 5 both must become -1, so the first match must
// not end the work.
TEST(CAutoAssignRule, ReplaceEventID) {
    const struct {
        int32_t eventId;
        int32_t eventUserOf;
        bool changed;
        int32_t eventAfter;
        int32_t optionAfter;
    } cases[] = {
        {5, 6, true, -1, 6},   // own event only: still a change
        {6, 5, true, 6, -1},   // the action's event only
        {5, 5, true, -1, -1},  // both
        {6, 7, false, 6, 7},   // neither
    };
    for (const auto& c : cases) {
        std::unique_ptr<CAutoAssignRule> rule = AssignRule(7, 1, c.eventId, c.eventUserOf);
        EXPECT_EQ(rule->ReplaceEventID(5, -1), c.changed) << c.eventId << "/" << c.eventUserOf;
        EXPECT_EQ(rule->GetEventId(), c.eventAfter);
        EXPECT_EQ(rule->GetActions().GetActionAt(1)->GetOption(), c.optionAfter);
    }
}

// The one action comes from the CUBE code, whose text is empty. NAME, ORDR and CUBE are left to
// the base class, since CAutoAssignRule::SetFieldFromImportCode handles just ASEV itself.
TEST(CAutoAssignRule, ImportFromAttributeList) {
    CNBDropdownData attributes;
    attributes.InsertItem(-1, ReadingOrder("NAME"), "Fix");
    attributes.InsertItem(-1, ReadingOrder("ASEV"), "14");
    attributes.InsertItem(-1, ReadingOrder("ORDR"), "2");
    attributes.InsertItem(-1, ReadingOrder("CUBE"), "");
    attributes.InsertItem(-1, ReadingOrder("OIAC"), "");  // a mail code: ignored here
    CAutoAssignRule rule;
    rule.ImportFromAttributeList(attributes, 1);
    EXPECT_EQ(Text(rule.GetName()), "Fix");
    EXPECT_EQ(rule.GetEventId(), 14);
    EXPECT_EQ(rule.GetOrder(), 2);
    ASSERT_EQ(rule.GetActions().CountLiveItems(), 1);
    const CRuleAction* action = rule.GetActions().FindByType(kRuleTargetEnteredBy);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetActionType(), 1);
}

// The key (1, 4) is written between the rules and the default rule. The reading list starts
// without a key, so HasKey(1, 4) shows that the key came from the bytes.
TEST(CAutoAssignRuleList, GoldenBytesWithDefaultRule) {
    CAutoAssignRuleList list(1, 4);
    list.InitDefaultRule();
    ASSERT_TRUE(list.AppendRule(AssignRule(7, 1, 11)));
    NBWireBuilder bytes;
    bytes.Long(1).Cat(AssignRuleBytes(7, 1, 11)).Long(1).Long(4).Cat(DefaultRuleBytes());
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), bytes.Bytes());

    CNBReqBuffer in;
    bytes.LoadInto(in);
    CAutoAssignRuleList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_TRUE(read.HasKey(1, 4));
    ASSERT_EQ(read.GetCount(), 1u);
    ASSERT_NE(dynamic_cast<CAutoAssignRule*>(read.GetRuleAt(1)), nullptr);
    EXPECT_EQ(read.GetAutoAssignRuleAt(1)->GetEventId(), 11);
    EXPECT_EQ(read.GetDefaultRule().GetTypeOption(), 4);
    EXPECT_NE(read.GetDefaultRule().GetActions().FindByType(kRuleTargetNobody), nullptr);
}

TEST(CAutoAssignRuleList, DefaultRuleIsReadAfterCountMinusOne) {
    NBWireBuilder bytes;
    bytes.Long(-1).Cat(DefaultRuleBytes()).Long(0x5A5A5A5A);
    CNBReqBuffer in;
    bytes.LoadInto(in);
    CAutoAssignRuleList read;
    // A rule already held shows that absent rules empty the list: the count goes from 1 to 0.
    read.AppendRule(AssignRule(7, 1, 11));
    // Absent rules: the list is still there, with its default rule.
    EXPECT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(read.GetCount(), 0u);
    EXPECT_TRUE(read.HasKey(0, 0));  // no key after -1
    EXPECT_EQ(read.GetDefaultRule().GetTypeOption(), 4);
    EXPECT_NE(read.GetDefaultRule().GetActions().FindByType(kRuleTargetNobody), nullptr);
    // The reader stands right behind the default rule.
    EXPECT_EQ(in.ReadLong(), 0x5A5A5A5A);
}

TEST(CAutoAssignRuleList, RefusedCountReadsNothingMore) {
    NBWireBuilder bytes;
    bytes.Long(500).Cat(DefaultRuleBytes());
    CNBReqBuffer in;
    bytes.LoadInto(in);
    CAutoAssignRuleList read(1, 4);
    // Gives the default rule an action and state 4 first, so the zeros checked below prove that
    // the failed read cleared it.
    read.InitDefaultRule();
    EXPECT_FALSE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(read.GetCount(), 0u);
    EXPECT_EQ(read.GetDefaultRule().GetActions().GetCount(), 0u);
    EXPECT_EQ(read.GetDefaultRule().GetTypeOption(), 0);
}

// The second call finds the nobody action through GetOrAddAction, so the count stays 1.
TEST(CAutoAssignRuleList, InitDefaultRuleIsIdempotent) {
    CAutoAssignRuleList list(1, 9);
    list.InitDefaultRule();
    list.InitDefaultRule();
    const CAutoAssignRule& fallback = list.GetDefaultRule();
    EXPECT_EQ(fallback.GetRuleType(), 1);
    EXPECT_EQ(fallback.GetTypeOption(), 9);
    EXPECT_EQ(fallback.GetOrder(), 0);
    ASSERT_EQ(fallback.GetActions().GetCount(), 1u);
    EXPECT_EQ(fallback.GetActions().GetActionAt(1)->GetActionType(), 1);
    EXPECT_EQ(fallback.GetActions().GetActionAt(1)->GetTarget(), kRuleTargetNobody);
}

// The rules with orders 1 and 2 stay in the list, while record 30 with order 0 goes into the
// default rule. All three share the key (1, 4), which gives one list.
TEST(CAutoAssignRulesManager, OrderZeroRuleBecomesDefaultRule) {
    CAutoAssignRulesManager manager;
    EXPECT_FALSE(manager.AddRule(nullptr));
    ASSERT_TRUE(manager.AddRule(AssignRule(7, 1, 11)));
    ASSERT_TRUE(manager.AddRule(AssignRule(8, 2, 11)));
    ASSERT_TRUE(manager.AddRule(AssignRule(30, 0, 12)));
    ASSERT_EQ(manager.GetListCount(), 1);
    CAutoAssignRuleList* list = manager.FindAutoAssignRuleList(1, 4);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetRuleAt(1)->GetRecordID(), 7);
    EXPECT_EQ(list->GetRuleAt(2)->GetRecordID(), 8);
    EXPECT_EQ(list->GetDefaultRule().GetRecordID(), 30);
    EXPECT_EQ(list->GetDefaultRule().GetEventId(), 12);
    EXPECT_EQ(Text(list->GetDefaultRule().GetName()), "To dev");

    // An order-0 rule of a new state makes that state's list.
    std::unique_ptr<CAutoAssignRule> other = AssignRule(31, 0, 12);
    // Changed before AddRule, because the manager takes the list key from the rule as it is added.
    other->SetTypeOption(5);
    ASSERT_TRUE(manager.AddRule(std::move(other)));
    ASSERT_NE(manager.FindAutoAssignRuleList(1, 5), nullptr);
    EXPECT_EQ(manager.FindAutoAssignRuleList(1, 5)->GetCount(), 0u);
    EXPECT_EQ(manager.FindAutoAssignRuleList(1, 5)->GetDefaultRule().GetRecordID(), 31);
}

TEST(CAutoAssignRulesManager, ListWithAbsentRulesKeepsItsDefaultRule) {
    NBWireBuilder bytes;
    // The first list has rule count -1 and so no key. Its default rule names state 4, yet looking
    // up (1, 4) must find the second list.
    bytes.Long(0).Long(2).Long(-1).Cat(DefaultRuleBytes());
    bytes.Long(1).Cat(AssignRuleBytes(7, 1, 11)).Long(1).Long(4).Cat(DefaultRuleBytes());
    CNBReqBuffer in;
    bytes.LoadInto(in);
    CAutoAssignRulesManager manager;
    ASSERT_TRUE(manager.ReadFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    ASSERT_EQ(manager.GetListCount(), 2);
    EXPECT_EQ(manager.GetListAt(1)->GetCount(), 0u);
    CAutoAssignRuleList* list = manager.FindAutoAssignRuleList(1, 4);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAutoAssignRuleAt(1)->GetEventId(), 11);
}

TEST(CAutoAssignRulesManager, UpkeepReachesTheDefaultRule) {
    CAutoAssignRulesManager manager;
    manager.AddRule(AssignRule(7, 1, 11));
    std::unique_ptr<CAutoAssignRule> fallback = AssignRule(30, 0, 5);
    CAdvDynamicArray ids(4);
    ids.AddUnique(3);
    ids.AddUnique(7);
    fallback->GetOrAddAction(1, kRuleTargetListedUsers, 0, &ids);
    manager.AddRule(std::move(fallback));
    CAutoAssignRuleList* list = manager.FindAutoAssignRuleList(1, 4);
    ASSERT_NE(list, nullptr);

    // The default rule alone has event 5; the listed rule has 11, and the event-user actions of
    // both name event 6. Hence the count 1.
    EXPECT_EQ(manager.ReplaceEventID(5, -1), 1);
    EXPECT_EQ(list->GetDefaultRule().GetEventId(), -1);
    EXPECT_EQ(manager.RemoveUserFromActions(7), 1);
    const CRuleAction* listed =
        list->GetDefaultRule().GetActions().FindByType(kRuleTargetListedUsers);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(Text(listed->GetOptionText()), "3");
    // Both rules come from AssignRule with filter 8, so the listed rule and the default rule give
    // 2.
    EXPECT_EQ(manager.ReplaceFilterID(8, -1), 2);
    EXPECT_EQ(list->GetDefaultRule().GetFilterId(), -1);
}

TEST(CAutoAssignRulesManager, CopyKeepsListClassAndDefaultRule) {
    CAutoAssignRulesManager manager;
    manager.AddRule(AssignRule(7, 1, 11));
    manager.AddRule(AssignRule(30, 0, 12));
    CAutoAssignRulesManager copy;
    // This rule has the same key as the source's list; it must disappear, not be merged, when the
    // contents are replaced.
    copy.AddRule(AssignRule(99, 1, 1));
    ASSERT_TRUE(manager.CopyInto(copy));
    ASSERT_EQ(copy.GetListCount(), 1);
    CAutoAssignRuleList* list = copy.FindAutoAssignRuleList(1, 4);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetAutoAssignRuleAt(1)->GetEventId(), 11);
    EXPECT_EQ(list->GetDefaultRule().GetRecordID(), 30);
}

}  // namespace
