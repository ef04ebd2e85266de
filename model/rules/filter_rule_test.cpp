/*
 * Checks filter rules, their actions and the lists holding them: wire bytes in both directions,
 * refusal of malformed input, validation, import from attribute items, and upkeep when a user,
 * event or filter id is removed or replaced. The wire tests spell out the expected bytes with
 * NBWireBuilder, so a changed field order shows up even when writer and reader still agree with
 * each other. The rest build a rule through AddStoredAction or GetOrAddAction, run an operation
 * and look at the resulting state. Positions in lists and arrays count from 1.
 */
#include "model/rules/filter_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"

namespace {

std::vector<int32_t> Ids(const CRuleAction& action) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= action.GetUserIds().GetCount(); ++i) {
        ids.push_back(action.GetUserIds().GetValue(i));
    }
    return ids;
}

// Appending at kArrayLastIndex keeps the order of the braces. The callers use the array as a
// temporary that is freed at the end of the statement, so whatever receives it has to copy the
// ids.
std::unique_ptr<CAdvDynamicArray> IdArray(std::initializer_list<int32_t> values) {
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (int32_t v : values) {
        ids->InsertItems(1, kArrayLastIndex, &v, sizeof(v));
    }
    return ids;
}

// A stored action (so deleting it only marks it).
CRuleAction* AddStoredAction(CFilterRule& rule, int32_t id, int32_t target, int32_t option = 0) {
    auto action = std::make_unique<CRuleAction>();
    action->SetRecordID(id);
    action->SetActionType(2);
    action->SetTarget(target);
    action->SetOption(option);
    // Taken before release() hands the action to the list, which owns it from then on.
    CRuleAction* raw = action.get();
    rule.GetActions().AddItem(action.release());
    return raw;
}

// Expected bytes of an action, in wire order.
NBWireBuilder ActionBytes(int32_t id, bool modified, int32_t table, int32_t ownerRule, int32_t type,
                          int32_t target, const std::string& text, int32_t option,
                          const std::vector<int32_t>& ids) {
    // The user ids travel twice, as text and as a counted list of int32 values. Neither is derived
    // from the other here, so the caller must pass a matching pair such as "3,9" with {3, 9}.
    NBWireBuilder b;
    b.RecordPart(id, modified, false).Long(table).Long(ownerRule).Long(type).Long(target);
    b.Text(text).Long(option).Long(static_cast<int32_t>(ids.size()));
    for (int32_t v : ids) {
        b.Long(v);
    }
    return b;
}

const char* const kListedUsersText =
    "If \"Send to the following user(s)\" is chosen as the action for this rule, \r\n"
    " at least one user must be selected.";

}  // namespace

// The 'n' sits in the top byte of the owner code, so a little-endian int32 sends 'y' first. The
// record part takes the six bytes before it, hence offsets 6 to 9.
TEST(RuleOwnerCodes, AreMostSignificantLetterFirst) {
    EXPECT_EQ(kRuleOwnerNotify, 1853122169);
    EXPECT_EQ(kRuleOwnerAutoAssign, 1633776499);
    CRuleAction action;
    action.SetOwnerTableId(kRuleOwnerNotify);
    CNBReqBuffer buffer;
    action.WriteMembersToReqBuffer(buffer);
    // Little-endian on the wire: the code reads backwards.
    std::vector<uint8_t> body = NBBodyBytes(buffer);
    ASSERT_GE(body.size(), 10u);
    EXPECT_EQ(std::string(body.begin() + 6, body.begin() + 10), "yftn");
}

// No option text is set: SetUserIds derives "3,9" from the ids. Reading starts from the hand-built
// bytes and not from the written buffer, so a mistake shared by writer and reader cannot cancel
// out.
TEST(RuleActionWire, GoldenBytesBothWays) {
    CRuleAction action;
    action.SetRecordID(12);
    action.SetModified();
    action.SetOwnerTableId(kRuleOwnerAutoAssign);
    action.SetOwnerRuleId(7);
    action.SetActionType(2);
    action.SetTarget(kRuleTargetListedUsers);
    action.SetUserIds(*IdArray({3, 9}));
    action.SetOption(0);
    const NBWireBuilder expected =
        ActionBytes(12, true, kRuleOwnerAutoAssign, 7, 2, 5, "3,9", 0, {3, 9});

    CNBReqBuffer buffer;
    ASSERT_TRUE(action.WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    CNBReqBuffer in;
    expected.LoadInto(in);
    CRuleAction read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetRecordID(), 12);
    EXPECT_TRUE(read.IsModified());
    EXPECT_EQ(read.GetOwnerTableId(), kRuleOwnerAutoAssign);
    EXPECT_EQ(read.GetOwnerRuleId(), 7);
    EXPECT_EQ(read.GetTarget(), 5);
    EXPECT_STREQ(read.GetOptionText().GetText(), "3,9");
    EXPECT_EQ(Ids(read), (std::vector<int32_t>{3, 9}));
}

// Actions are nested in the rule and rules in the list, so ruleBytes is checked alone before it is
// embedded. The rule ends with its type and option, 1 and 4, and the list repeats that pair as its
// key after the last rule.
TEST(FilterRuleWire, GoldenRuleAndListBytes) {
    auto rule = std::make_unique<CFilterRule>();
    rule->SetRecordID(40);
    rule->SetOrder(2);
    // Cleared after the order is set, because a change of order can raise the flag, as the ORDR
    // import below shows.
    rule->SetModified(false);
    rule->SetName("Escalate");
    rule->SetFilterId(17);
    rule->SetDisabled(true);
    rule->SetRuleType(kRuleTypeStateChange);
    rule->SetTypeOption(4);
    rule->GetOrAddAction(1, kRuleTargetNobody, 0);
    rule->GetActions().m_nListValueA = 5;
    rule->GetActions().m_nListValueB = 6;

    NBWireBuilder ruleBytes;
    ruleBytes.RecordPart(40).Long(2).Text("Escalate").Long(17).Byte(1);
    // The list values 5 and 6, then the action count. The action comes from GetOrAddAction and has
    // no stored record yet, so it goes out with record id -1 and zero owner fields.
    ruleBytes.Long(5).Long(6).Long(1).Cat(ActionBytes(-1, false, 0, 0, 1, 1, "", 0, {}));
    ruleBytes.Long(1).Long(4);

    CNBReqBuffer buffer;
    ASSERT_TRUE(rule->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), ruleBytes.Bytes());

    CFilterRuleList list(kRuleTypeStateChange, 4);
    list.AddItem(rule.release());
    NBWireBuilder listBytes;
    listBytes.Long(1).Cat(ruleBytes).Long(1).Long(4);
    CNBReqBuffer listBuffer;
    ASSERT_TRUE(list.WriteToReqBuffer(listBuffer));
    EXPECT_EQ(NBBodyBytes(listBuffer), listBytes.Bytes());

    CNBReqBuffer in;
    listBytes.LoadInto(in);
    CFilterRuleList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    ASSERT_EQ(read.GetCount(), 1u);
    EXPECT_TRUE(read.HasKey(1, 4));
    const CFilterRule* got = read.GetRuleAt(1);
    EXPECT_STREQ(got->GetName().GetText(), "Escalate");
    EXPECT_EQ(got->GetFilterId(), 17);
    EXPECT_TRUE(got->IsDisabled());
    EXPECT_EQ(got->GetOrder(), 2);
    EXPECT_EQ(got->GetActions().m_nListValueB, 6);
    ASSERT_EQ(got->GetActions().GetCount(), 1u);
    EXPECT_EQ(got->GetActions().GetActionAt(1)->GetTarget(), kRuleTargetNobody);
}

// A count of -1 ends the read at once with false. The key from the constructor stays, and the two
// int32 values after the count remain in the buffer, which gives the 8 bytes.
TEST(FilterRuleWire, ListCountMinusOneReadsNoKey) {
    NBWireBuilder bytes;
    bytes.Long(-1).Long(8).Long(3);
    CNBReqBuffer in;
    bytes.LoadInto(in);
    CFilterRuleList list(2, 0);
    EXPECT_FALSE(list.ReadFromReqBuffer(in));
    EXPECT_TRUE(list.HasKey(2, 0));
    EXPECT_EQ(in.GetRemaining(), 8);
}

// Wherever the damage sits, the result is false and an empty list. In the cut-off case a complete
// rule comes first and only the key's option is missing, so even a rule that was read in full must
// not stay.
TEST(FilterRuleWire, BadInputIsRefusedAndLeavesNothing) {
    NBWireBuilder goodRule;
    goodRule.RecordPart(1).Long(1).Text("r").Long(0).Byte(0).Long(0).Long(0).Long(0);
    goodRule.Long(2).Long(0);

    // One rule with one action that is complete up to its user ids: 1000000 are announced, but a
    // single value follows.
    NBWireBuilder actionIdsTooMany;
    actionIdsTooMany.Long(1).RecordPart(1).Long(1).Text("r").Long(0).Byte(0).Long(0).Long(0);
    actionIdsTooMany.Long(1).RecordPart(3).Long(0).Long(0).Long(2).Long(5).Text("").Long(0);
    actionIdsTooMany.Long(1000000).Long(1);

    // Inside a rule, an action count of -1 is an error. The rule type, the option and the list key
    // still follow, so the refusal does not come from running out of bytes.
    NBWireBuilder actionsMissing;
    actionsMissing.Long(1).RecordPart(1).Long(1).Text("r").Long(0).Byte(0).Long(0).Long(0);
    actionsMissing.Long(-1).Long(2).Long(0).Long(2).Long(0);

    struct Case {
        const char* name;
        NBWireBuilder bytes;
    } cases[] = {
        {"negative rule count", NBWireBuilder().Long(-2)},
        {"rule count beyond the message", NBWireBuilder().Long(5000).Cat(goodRule)},
        {"key cut off", NBWireBuilder().Long(1).Cat(goodRule).Long(2)},
        {"user id count beyond the message", actionIdsTooMany},
        {"action list sent as missing", actionsMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBReqBuffer in;
        c.bytes.LoadInto(in);
        CFilterRuleList list;
        EXPECT_FALSE(list.ReadFromReqBuffer(in));
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

// Reset keeps the record id, so the rule still stands for the same record. Everything else checked
// here is emptied, and the filter returns to the value a new rule starts with.
TEST(FilterRule, ResetMeansEveryIssue) {
    CFilterRule rule;
    rule.SetRecordID(9);
    rule.SetName("x");
    rule.SetFilterId(3);
    rule.SetOrder(4);
    rule.GetOrAddAction(1, kRuleTargetNobody, 0);
    rule.Reset();
    EXPECT_EQ(rule.GetRecordID(), 9);
    EXPECT_EQ(rule.GetFilterId(), kRuleFilterEveryIssue);
    EXPECT_EQ(rule.GetOrder(), 0);
    EXPECT_TRUE(rule.GetName().IsEmpty());
    EXPECT_EQ(rule.GetActions().GetCount(), 0u);
    EXPECT_EQ(CFilterRule().GetFilterId(), kRuleFilterEveryIssue);
}

// Validate goes on after the first problem: the name error comes first, then one error for each
// listed-users action without users. The last case therefore expects three texts, two of them
// equal. The length limits are inclusive, so 100 characters pass and 101 fail.
TEST(FilterRuleValidate, CollectsEveryProblem) {
    const std::string lengthText = "Rule names must be between 1 and 100 characters.";
    const std::string noActionText = "At least one action must be specified for this rule.";
    struct Case {
        const char* what;
        std::string name;
        bool skipName;
        int action;  // 0 none, 1 valid, 2 deleted only, 3 two listed-users without users
        bool valid;
        std::vector<std::string> errors;
    } cases[] = {
        {"100 characters", std::string(100, 'a'), false, 1, true, {}},
        {"101 characters", std::string(101, 'a'), false, 1, false, {lengthText}},
        {"empty name", "", false, 1, false, {lengthText}},
        {"empty name skipped", "", true, 1, true, {}},
        {"no action", "n", false, 0, false, {noActionText}},
        {"only a deleted action", "n", false, 2, false, {noActionText}},
        {"two listed-users actions and a bad name",
         "",
         false,
         3,
         false,
         {lengthText, kListedUsersText, kListedUsersText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFilterRule rule;
        rule.SetName(c.name.c_str());
        if (c.action == 1) {
            rule.GetOrAddAction(2, kRuleTargetEnteredBy, 0);
        } else if (c.action == 2) {
            CRuleAction* action = AddStoredAction(rule, 5, kRuleTargetEnteredBy);
            // DeleteItem takes the address of a base class pointer, and the address of a
            // CRuleAction pointer does not convert to that. The extra variable also keeps action
            // pointing at the marked item.
            CItemWithDBRecordId* item = action;
            rule.GetActions().DeleteItem(&item);
            ASSERT_TRUE(action->IsDeleted());
        } else if (c.action == 3) {
            AddStoredAction(rule, 5, kRuleTargetListedUsers);
            AddStoredAction(rule, 6, kRuleTargetListedUsers);
        }
        CNBStringList errors;
        EXPECT_EQ(rule.Validate(errors, c.skipName), c.valid);
        EXPECT_EQ(Texts(errors), c.errors);
    }
}

// Both calls name the same target, so the second updates the first action instead of adding
// another: the type goes from 2 to 1, the option from 0 to 4, and the empty id list becomes 3, 7,
// 9.
TEST(FilterRule, GetOrAddActionUpdatesAndKeepsTextWithIds) {
    CFilterRule rule;
    rule.GetOrAddAction(2, kRuleTargetListedUsers, 0, nullptr);
    rule.GetOrAddAction(1, kRuleTargetListedUsers, 4, IdArray({3, 7, 9}).get());
    ASSERT_EQ(rule.GetActions().GetCount(), 1u);
    const CRuleAction* action = rule.GetActions().GetActionAt(1);
    EXPECT_EQ(action->GetActionType(), 1);
    EXPECT_EQ(action->GetOption(), 4);
    EXPECT_EQ(Ids(*action), (std::vector<int32_t>{3, 7, 9}));
    // The text is what a user deletion rebuilds the ids from.
    EXPECT_STREQ(action->GetOptionText().GetText(), "3,7,9");

    EXPECT_TRUE(rule.RemoveUserFromActions(7));
    EXPECT_STREQ(action->GetOptionText().GetText(), "3,9");
    EXPECT_EQ(Ids(*action), (std::vector<int32_t>{3, 9}));
}

// The actions get only a text, and the ids checked later are derived from it. The unknown user 5
// changes nothing and gives false. The second action holds the text 7 too, but its target is not
// listed users, so it is left alone.
TEST(FilterRule, RemoveUserFromActions) {
    CFilterRule rule;
    CRuleAction* action = AddStoredAction(rule, 1, kRuleTargetListedUsers);
    action->SetOptionText("3,7,9");
    CRuleAction* other = AddStoredAction(rule, 2, kRuleTargetFoundBy);
    other->SetOptionText("7");

    EXPECT_FALSE(rule.RemoveUserFromActions(5));
    EXPECT_STREQ(action->GetOptionText().GetText(), "3,7,9");
    EXPECT_EQ(Ids(*action), (std::vector<int32_t>{3, 7, 9}));

    EXPECT_TRUE(rule.RemoveUserFromActions(7));
    EXPECT_STREQ(action->GetOptionText().GetText(), "3,9");
    EXPECT_EQ(Ids(*action), (std::vector<int32_t>{3, 9}));
    EXPECT_STREQ(other->GetOptionText().GetText(), "7");
}

// An action matches only when its target is event users and its option is the old event id. The
// second call gives false because the one match already holds -1.
TEST(FilterRule, ReplaceEventIdTouchesOnlyThatEventsActions) {
    CFilterRule rule;
    CRuleAction* hit = AddStoredAction(rule, 1, kRuleTargetEventUsers, 5);
    CRuleAction* otherEvent = AddStoredAction(rule, 2, kRuleTargetEventUsers, 6);
    CRuleAction* otherTarget = AddStoredAction(rule, 3, kRuleTargetFoundBy, 5);
    EXPECT_TRUE(rule.ReplaceEventID(5, -1));
    EXPECT_EQ(hit->GetOption(), -1);
    EXPECT_EQ(otherEvent->GetOption(), 6);
    EXPECT_EQ(otherTarget->GetOption(), 5);
    EXPECT_FALSE(rule.ReplaceEventID(5, -1));
}

// A number is read as far as its digits go: "12abc" gives 12, "-3" keeps its sign and "none" gives
// 0. A null name is accepted but leaves "Night" in place. Of these three fields only the order
// marks the rule modified. A code with its letters reversed is unknown and gives false.
TEST(FilterRule, SetFieldFromImportCode) {
    CFilterRule rule;
    EXPECT_TRUE(rule.SetFieldFromImportCode(NBKindCode("FILT"), "12abc"));
    EXPECT_EQ(rule.GetFilterId(), 12);
    EXPECT_TRUE(rule.SetFieldFromImportCode(NBKindCode("NAME"), "Night"));
    EXPECT_TRUE(rule.SetFieldFromImportCode(NBKindCode("NAME"), nullptr));
    EXPECT_STREQ(rule.GetName().GetText(), "Night");
    EXPECT_FALSE(rule.IsModified());
    EXPECT_TRUE(rule.SetFieldFromImportCode(NBKindCode("ORDR"), "-3"));
    EXPECT_EQ(rule.GetOrder(), -3);
    EXPECT_TRUE(rule.IsModified());
    EXPECT_TRUE(rule.SetFieldFromImportCode(NBKindCode("FILT"), "none"));
    EXPECT_EQ(rule.GetFilterId(), 0);
    EXPECT_FALSE(rule.SetFieldFromImportCode(NBKindCode("TLIF"), "1"));
}

namespace {

// Swaps the four bytes, so 'FILT', 0x46494C54, becomes 0x544C4946. The value is made unsigned
// first so that the right shifts bring in zeros and not copies of a sign bit.
int32_t Reversed(int32_t code) {
    auto v = static_cast<uint32_t>(code);
    return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) |
                                (v << 24));
}

}  // namespace

// Kind 0 keeps the actions already there and makes sure one of type 2 exists for the rules owner.
// The second import finds that action, so the live count stays at 2.
TEST(FilterRuleImport, KindZeroOnlyAddsTheOwnerAction) {
    CFilterRule rule;
    AddStoredAction(rule, 1, kRuleTargetEnteredBy);
    CNBDropdownData attributes;
    rule.ImportActions(attributes, 0);
    ASSERT_EQ(rule.GetActions().CountLiveItems(), 2);
    const CRuleAction* owner = rule.GetActions().FindByType(kRuleTargetRulesOwner);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetActionType(), 2);
    EXPECT_NE(rule.GetActions().FindByType(kRuleTargetEnteredBy), nullptr);
    rule.ImportActions(attributes, 0);
    EXPECT_EQ(rule.GetActions().CountLiveItems(), 2);
}

// Stored configuration sends the codes first letter highest; web pages in
// reading order. Both build the same actions.
TEST(FilterRuleImport, KindsOneAndTwoInBothByteOrders) {
    for (bool readingOrder : {false, true}) {
        for (int32_t kind : {1, 2}) {
            SCOPED_TRACE(std::string(readingOrder ? "reading order" : "msb first") + " kind " +
                         std::to_string(kind));
            auto code = [&](const char(&c)[5]) {
                return readingOrder ? Reversed(NBKindCode(c)) : NBKindCode(c);
            };
            CNBDropdownData attributes;
            attributes.InsertItem(-1, code("AUIM"), "");
            attributes.InsertItem(-1, code("CUBF"), "");
            attributes.InsertItem(-1, code("MUBF"), "2");
            attributes.InsertItem(-1, code("CEUL"), "");
            attributes.InsertItem(-1, code("CRUT"), "");
            // The blank and the empty entry between the two commas are dropped, and the text is
            // stored in its tidy form, "4,5,6".
            attributes.InsertItem(-1, code("RSUT"), "4, 5,,6");

            CFilterRule rule;
            // Unlike kind 0, kinds 1 and 2 replace the earlier actions, so neither of these two
            // may be found after the import.
            AddStoredAction(rule, 1, kRuleTargetAssignedUsers);
            AddStoredAction(rule, 2, kRuleTargetEnteredBy);
            rule.ImportActions(attributes, kind);

            const CRuleActionList& actions = rule.GetActions();
            EXPECT_EQ(actions.FindByType(kRuleTargetAssignedUsers), nullptr);
            EXPECT_EQ(actions.FindByType(kRuleTargetEnteredBy), nullptr);
            ASSERT_NE(actions.FindByType(kRuleTargetNobody), nullptr);
            // The nobody action has type 1 for both kinds, while the found-by action takes the
            // kind as its type and the 2 of the MUBF item as its option.
            EXPECT_EQ(actions.FindByType(kRuleTargetNobody)->GetActionType(), 1);
            ASSERT_NE(actions.FindByType(kRuleTargetFoundBy), nullptr);
            EXPECT_EQ(actions.FindByType(kRuleTargetFoundBy)->GetOption(), 2);
            EXPECT_EQ(actions.FindByType(kRuleTargetFoundBy)->GetActionType(), kind);
            ASSERT_NE(actions.FindByType(kRuleTargetEventUsers), nullptr);
            EXPECT_EQ(actions.FindByType(kRuleTargetEventUsers)->GetOption(), 0);
            const CRuleAction* listed = actions.FindByType(kRuleTargetListedUsers);
            ASSERT_NE(listed, nullptr);
            EXPECT_EQ(Ids(*listed), (std::vector<int32_t>{4, 5, 6}));
            EXPECT_STREQ(listed->GetOptionText().GetText(), "4,5,6");
            EXPECT_EQ(actions.CountLiveItems(), 4);
        }
    }
}

// The entries all hold the same id, so a full array also shows that repeated ids are kept. Parsing
// stops at kRuleMaxListedUsers and the 50 entries beyond it are dropped.
TEST(FilterRule, ParsedUserIdsAreCapped) {
    std::string text;
    for (int i = 0; i < kRuleMaxListedUsers + 50; ++i) {
        text += "1,";
    }
    CAdvDynamicArray ids(4);
    NBParseRuleUserIds(text.c_str(), ids);
    EXPECT_EQ(ids.GetCount(), static_cast<uint32_t>(kRuleMaxListedUsers));
}

// The target starts with an action of its own, which the copy must replace and not add to. The
// record id is copied as well, and the uniqueness checks of the list rely on it to recognise an
// edited copy.
TEST(FilterRule, CopyIntoCopiesIdOrderAndActions) {
    CFilterRule source;
    source.SetRecordID(31);
    source.SetOrder(3);
    source.SetName("copy me");
    source.SetRuleType(kRuleTypeAssigned);
    source.SetTypeOption(12);
    source.GetOrAddAction(2, kRuleTargetListedUsers, 0, IdArray({8}).get());
    CFilterRule target;
    target.GetOrAddAction(1, kRuleTargetNobody, 0);
    ASSERT_TRUE(source.CopyInto(target));
    EXPECT_EQ(target.GetRecordID(), 31);
    EXPECT_EQ(target.GetOrder(), 3);
    EXPECT_STREQ(target.GetName().GetText(), "copy me");
    EXPECT_EQ(target.GetTypeOption(), 12);
    ASSERT_EQ(target.GetActions().GetCount(), 1u);
    EXPECT_EQ(Ids(*target.GetActions().GetActionAt(1)), (std::vector<int32_t>{8}));
}

// The three rules share filter 4: one is enabled, one disabled, one deleted. A disabled rule still
// counts as live and has its filter replaced, while a deleted one is passed over and its name is
// free again.
TEST(FilterRuleList, UpkeepCountsLiveRulesOnly) {
    CFilterRuleList list(1, 2);
    auto add = [&](int32_t id, const char* name, int32_t filter, bool disabled) {
        auto rule = std::make_unique<CFilterRule>();
        rule->SetRecordID(id);
        rule->SetName(name);
        rule->SetFilterId(filter);
        rule->SetDisabled(disabled);
        CFilterRule* raw = rule.get();
        list.AddItem(rule.release());
        return raw;
    };
    CFilterRule* a = add(1, "Fix", 4, false);
    add(2, "fix", 4, true);
    CFilterRule* gone = add(3, "Gone", 4, false);
    gone->SetDeleted();

    int32_t enabled = -1;
    EXPECT_EQ(list.CountRules(&enabled), 2);
    EXPECT_EQ(enabled, 1);

    CFilterRule probe;
    probe.SetName("Fix");
    EXPECT_FALSE(list.IsNameUnique(probe));
    // Names are compared with their case: the list holds "Fix" and "fix", yet "FIX" is free.
    probe.SetName("FIX");
    EXPECT_TRUE(list.IsNameUnique(probe));
    probe.SetName("Gone");
    EXPECT_TRUE(list.IsNameUnique(probe));
    // A rule is not its own duplicate, nor is an edited copy of it.
    EXPECT_TRUE(list.IsNameUnique(*a));
    CFilterRule copy;
    a->CopyInto(copy);
    EXPECT_TRUE(list.IsNameUnique(copy));
    // The copy carries record id 1 and so does not clash with rule 1, but rule 2 uses filter 4 as
    // well.
    EXPECT_FALSE(list.IsFilterUnique(copy));

    EXPECT_EQ(list.ReplaceFilterID(4, -1), 2);
    EXPECT_EQ(gone->GetFilterId(), 4);
}

// Type 1 looks at the state name, and null and empty both give the general wording. Type 8 looks
// at the option, where 1 and 2 share a text and null gives the same as 3. Types 0 and 9 give an
// empty text, even with a state and an option set.
TEST(DescribeNotifyTrigger, EveryRow) {
    struct Case {
        int32_t type;
        const char* state;
        const char* option;
        const char* text;
    } cases[] = {
        {1, "Fixed", nullptr, "%DFUS_L% enters Fixed state"},
        {1, nullptr, nullptr, "%DFUS_L% is changing state"},
        {1, "", nullptr, "%DFUS_L% is changing state"},
        {2, nullptr, nullptr, "%DFUS_L% is created"},
        {3, nullptr, nullptr, "%DFUS_L% is merged"},
        {4, nullptr, nullptr, "%DFUS_L% is assigned a number"},
        {5, nullptr, nullptr, "%DFUS_L% is renumbered"},
        {6, nullptr, nullptr, "%DFUS_L% is changed"},
        {7, nullptr, nullptr, "%DFUS_L% has action added, edited, or deleted"},
        {8, nullptr, "1", "%DFUS_L% is assigned"},
        {8, nullptr, "2", "%DFUS_L% is assigned"},
        {8, nullptr, "4", "%DFUS_L% is assigned to user"},
        {8, nullptr, "3", "%DFUS_L% is assigned to me"},
        {8, nullptr, nullptr, "%DFUS_L% is assigned to me"},
        {0, nullptr, nullptr, ""},
        {9, "Fixed", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Filled beforehand, so the rows with an empty result show that old text is cleared and
        // not left standing.
        CNBString out("stale");
        EXPECT_STREQ(DescribeNotifyTrigger(out, c.type, c.state, c.option).GetText(), c.text);
        EXPECT_STREQ(out.GetText(), c.text);
    }
}
