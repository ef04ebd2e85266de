/*
 * Checks notification rules from the single rule up to the manager: wire bytes, defaults, import
 * and the replacing of template ids. MailRule and MailRuleBytes are a pair, one building a rule
 * and the other the bytes it must produce, and a change to one needs the same change in the other.
 * The list and manager tests wrap those bytes in their own counts and keys, and reading them back
 * also shows that the objects created are of the notification classes.
 */
#include "model/rules/notify_rule.h"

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

// Written as a number and not through the rule constant, so the expected bytes do not move along
// if that constant changes.
constexpr int32_t kNtfy = 1853122169;  // 'ntfy'

// An attribute id as the gateway sends it: the letters in reading order.
int32_t CodeInReadingOrder(const char (&code)[5]) {
    // Copying the bytes keeps the letters in memory order. On a little-endian machine "EMTM"
    // becomes 0x4D544D45, the reverse of the 0x454D544D that SetFieldFromImportCode expects.
    int32_t id = 0;
    std::memcpy(&id, code, 4);
    return id;
}

// A rule with one listed-users action.
std::unique_ptr<CNotifyRule> MailRule(int32_t id, int32_t order, int32_t templateId) {
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetRecordID(id);
    rule->SetOrder(order);
    rule->SetModified(false);
    rule->SetName("Mail QA");
    rule->SetFilterId(12);
    rule->SetRuleType(kRuleTypeStateChange);
    rule->SetTypeOption(4);
    rule->SetEmailTemplateId(templateId);
    rule->SetOwnChanges(false);
    rule->SetOnlyIfAssigned(true);
    // This array ends with the function, so the rule has to hold its own copy of the ids.
    CAdvDynamicArray ids(4);
    ids.AddUnique(3);
    ids.AddUnique(9);
    rule->GetOrAddAction(2, kRuleTargetListedUsers, 0, &ids);
    CRuleAction* action = rule->GetActions().GetActionAt(1);
    // GetOrAddAction takes no record id or owner, so these are filled in afterwards to match the
    // action part of MailRuleBytes.
    action->SetRecordID(40);
    action->SetOwnerTableId(kNtfy);
    action->SetOwnerRuleId(id);
    return rule;
}

// MailRule's bytes, in wire order.
NBWireBuilder MailRuleBytes(int32_t id, int32_t order, int32_t templateId) {
    NBWireBuilder bytes;
    bytes.RecordPart(id).Long(order).Text("Mail QA").Long(12).Byte(0);
    bytes.Long(0).Long(0).Long(1);  // two list values, one action
    bytes.RecordPart(40).Long(kNtfy).Long(id).Long(2).Long(kRuleTargetListedUsers);
    bytes.Text("3,9").Long(0).Long(2).Long(3).Long(9);
    bytes.Long(1).Long(4);                   // rule type, type option
    bytes.Long(templateId).Byte(0).Byte(1);  // template, own changes, only if assigned
    return bytes;
}

// Own changes is off and only if assigned is on, both the opposite of a new rule, so a flag that
// was skipped or swapped in reading would be noticed.
TEST(CNotifyRuleWire, GoldenBytesBothWays) {
    std::unique_ptr<CNotifyRule> rule = MailRule(7, 2, 33);
    CNBReqBuffer written;
    ASSERT_TRUE(rule->WriteMembersToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), MailRuleBytes(7, 2, 33).Bytes());

    CNBReqBuffer in;
    MailRuleBytes(7, 2, 33).LoadInto(in);
    CNotifyRule read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetRecordID(), 7);
    EXPECT_EQ(read.GetOrder(), 2);
    EXPECT_EQ(read.GetEmailTemplateId(), 33);
    EXPECT_FALSE(read.GetOwnChanges());
    EXPECT_TRUE(read.GetOnlyIfAssigned());
    ASSERT_NE(read.GetActions().FindByType(kRuleTargetListedUsers), nullptr);
    EXPECT_EQ(read.GetActions().FindByType(kRuleTargetListedUsers)->GetUserIds().GetCount(), 2u);
}

// The copy starts with template 99 to show that CopyInto overwrites the mail members, and Reset
// then brings back the values of a new rule.
TEST(CNotifyRule, DefaultsAndCopy) {
    CNotifyRule fresh;
    EXPECT_EQ(fresh.GetEmailTemplateId(), 0);
    EXPECT_TRUE(fresh.GetOwnChanges());
    EXPECT_FALSE(fresh.GetOnlyIfAssigned());

    std::unique_ptr<CNotifyRule> rule = MailRule(7, 2, 33);
    CNotifyRule copy;
    copy.SetEmailTemplateId(99);
    ASSERT_TRUE(rule->CopyInto(copy));
    EXPECT_EQ(copy.GetRecordID(), 7);
    EXPECT_EQ(copy.GetEmailTemplateId(), 33);
    EXPECT_FALSE(copy.GetOwnChanges());
    EXPECT_TRUE(copy.GetOnlyIfAssigned());

    copy.Reset();
    EXPECT_EQ(copy.GetEmailTemplateId(), 0);
    EXPECT_TRUE(copy.GetOwnChanges());
    EXPECT_FALSE(copy.GetOnlyIfAssigned());
}

// The items carry their codes in reading order, and ImportFromAttributeList has to recognise them
// that way. DNOC and OIAC work with an empty text because their presence alone sets the flags.
TEST(CNotifyRule, ImportFromAttributeList) {
    CNBDropdownData attributes;
    attributes.InsertItem(-1, CodeInReadingOrder("NAME"), "On create");
    attributes.InsertItem(-1, CodeInReadingOrder("FILT"), "15");
    attributes.InsertItem(-1, CodeInReadingOrder("EMTM"), "42");
    attributes.InsertItem(-1, CodeInReadingOrder("DNOC"), "");
    attributes.InsertItem(-1, CodeInReadingOrder("OIAC"), "");
    CNotifyRule rule;
    rule.ImportFromAttributeList(attributes, 0);
    EXPECT_EQ(Text(rule.GetName()), "On create");
    EXPECT_EQ(rule.GetFilterId(), 15);
    EXPECT_EQ(rule.GetEmailTemplateId(), 42);
    EXPECT_FALSE(rule.GetOwnChanges());
    EXPECT_TRUE(rule.GetOnlyIfAssigned());
    // Kind 0 gives the rules-owner action.
    ASSERT_EQ(rule.GetActions().CountLiveItems(), 1);
    EXPECT_NE(rule.GetActions().FindByType(kRuleTargetRulesOwner), nullptr);

    // Without the flag items the flags go back to their defaults.
    CNBDropdownData plain;
    plain.InsertItem(-1, CodeInReadingOrder("EMTM"), "7");
    // The same rule is used again on purpose: its flags still differ from the defaults, so only
    // the import itself can have set them back.
    rule.ImportFromAttributeList(plain, 0);
    EXPECT_EQ(rule.GetEmailTemplateId(), 7);
    EXPECT_TRUE(rule.GetOwnChanges());
    EXPECT_FALSE(rule.GetOnlyIfAssigned());
}

// Called directly, SetFieldFromImportCode knows just one byte order: the reading-order code is
// refused and the template stays 12. A code that the mail rule does not know goes to the base,
// which accepts ORDR and refuses 0x41534556.
TEST(CNotifyRule, ImportCodesAreMostSignificantFirst) {
    CNotifyRule rule;
    EXPECT_TRUE(rule.SetFieldFromImportCode(0x454D544D, "12"));  // 'EMTM'
    EXPECT_EQ(rule.GetEmailTemplateId(), 12);
    EXPECT_FALSE(rule.SetFieldFromImportCode(CodeInReadingOrder("EMTM"), "13"));
    EXPECT_FALSE(rule.SetFieldFromImportCode(0x41534556, "5"));  // 'ASEV' is not a mail code
    EXPECT_EQ(rule.GetEmailTemplateId(), 12);
    EXPECT_TRUE(rule.SetFieldFromImportCode(0x4F524452, "3"));  // 'ORDR', the base's
    EXPECT_EQ(rule.GetOrder(), 3);
}

// The list is what decides the class of the rules it reads. A plain filter rule would leave the
// six mail bytes of each rule unread and shift the key behind them.
TEST(CNotifyRuleList, GoldenBytesReadBuildsNotifyRules) {
    NBWireBuilder bytes;
    bytes.Long(1).Cat(MailRuleBytes(7, 1, 33)).Long(1).Long(4);
    CNotifyRuleList list(1, 4);
    list.AddItem(MailRule(7, 1, 33).release());
    CNBReqBuffer written;
    ASSERT_TRUE(list.WriteToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), bytes.Bytes());

    CNBReqBuffer in;
    bytes.LoadInto(in);
    CNotifyRuleList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_TRUE(read.HasKey(1, 4));
    ASSERT_EQ(read.GetCount(), 1u);
    ASSERT_NE(dynamic_cast<CNotifyRule*>(read.GetRuleAt(1)), nullptr);
    EXPECT_EQ(read.GetNotifyRuleAt(1)->GetEmailTemplateId(), 33);
}

TEST(CNotifyRuleList, RefusesCountTheMessageCannotHold) {
    // One rule's worth of bytes, but a count of two.
    NBWireBuilder bytes;
    // The first rule is complete, but the second would have to be read from the 8 bytes of the
    // key. The first must not remain in the list either.
    bytes.Long(2).Cat(MailRuleBytes(7, 1, 33)).Long(1).Long(4);
    CNBReqBuffer in;
    bytes.LoadInto(in);
    CNotifyRuleList read;
    EXPECT_FALSE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(read.GetCount(), 0u);

    NBWireBuilder huge;
    huge.Long(1000000).Long(0);
    huge.LoadInto(in);
    EXPECT_FALSE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(read.GetCount(), 0u);
}

// Rules 7, 8 and 9 share the key (1, 4) and rule 10 has another, which makes two lists. Rule 8 is
// deleted and rule 9 uses template 5, so rules 7 and 10 give the count of 2. On the second call no
// live rule holds 33 any more.
TEST(CNotifyRulesManager, ReplaceEmailTemplateIDCountsLiveRules) {
    CNotifyRulesManager manager;
    EXPECT_EQ(manager.ReplaceEmailTemplateID(33, 34), 0);

    manager.AddRule(MailRule(7, 1, 33));
    manager.AddRule(MailRule(8, 2, 33));
    manager.AddRule(MailRule(9, 3, 5));
    std::unique_ptr<CNotifyRule> other = MailRule(10, 1, 33);
    other->SetRuleType(kRuleTypeCreated);
    other->SetTypeOption(0);
    manager.AddRule(std::move(other));
    ASSERT_EQ(manager.GetListCount(), 2);
    auto* first = dynamic_cast<CNotifyRuleList*>(manager.GetListAt(1));
    ASSERT_NE(first, nullptr);
    first->GetNotifyRuleAt(2)->SetDeleted(true);  // rule 8

    EXPECT_EQ(manager.ReplaceEmailTemplateID(33, 34), 2);
    EXPECT_EQ(first->GetNotifyRuleAt(2)->GetEmailTemplateId(), 33);
    EXPECT_EQ(manager.ReplaceEmailTemplateID(33, 34), 0);
}

TEST(CNotifyRulesManager, GoldenBytesAndReadBack) {
    CNotifyRulesManager manager;
    manager.SetOwnerId(21);
    manager.AddRule(MailRule(7, 1, 33));
    NBWireBuilder bytes;
    // Owner 21 and a list count of 1, then the list itself: its rule count, the rule and the key
    // 1, 4.
    bytes.Long(21).Long(1).Long(1).Cat(MailRuleBytes(7, 1, 33)).Long(1).Long(4);
    CNBReqBuffer written;
    ASSERT_TRUE(manager.WriteToReqBuffer(written));
    EXPECT_EQ(NBBodyBytes(written), bytes.Bytes());

    CNBReqBuffer in;
    bytes.LoadInto(in);
    CNotifyRulesManager read;
    ASSERT_TRUE(read.ReadFromReqBuffer(in));
    EXPECT_EQ(read.GetOwnerId(), 21);
    ASSERT_EQ(read.GetListCount(), 1);
    // The cast succeeds only if the manager built its list through its own CreateRuleList while
    // reading.
    auto* list = dynamic_cast<CNotifyRuleList*>(read.FindRuleList(1, 4));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->GetNotifyRuleAt(1)->GetOwnChanges());
    EXPECT_TRUE(list->GetNotifyRuleAt(1)->GetOnlyIfAssigned());
}

// A pair is two int32 values, hence the item size of 8. Positions run from 1, so with two pairs
// index 3 is the first one refused.
TEST(CActionOnDefList, KeepsPairsInOrder) {
    CActionOnDefList changes;
    ASSERT_TRUE(changes.Add(kRuleTypeStateChange, 4));
    ASSERT_TRUE(changes.Add(kRuleTypeChanged, 0));
    ASSERT_EQ(changes.GetCount(), 2u);
    EXPECT_EQ(changes.GetItemSize(), 8u);
    int32_t type = 0;
    int32_t option = 0;
    ASSERT_TRUE(changes.GetPair(1, type, option));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(option, 4);
    ASSERT_TRUE(changes.GetPair(2, type, option));
    EXPECT_EQ(type, 6);
    EXPECT_EQ(option, 0);
    EXPECT_FALSE(changes.GetPair(3, type, option));
}

}  // namespace
