/*
 * Checks the byte layout of the rule messages: expected bytes are built by hand, compared with
 * what the message class writes, then handed to the server's reader, and the object that comes out
 * is examined. Because the expectation is written separately, a member written and read in the
 * same wrong order still fails. Other tests cover who owns lent, read and released rules and
 * managers, the refusal of malformed bytes, and which requests a page answers. The helpers at the
 * top build the repeated pieces: a dropdown, a small manager and a request of a chosen type.
 */
#include "messages/rules/rule_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"
#include "model/lookup/lookup_filler_support.h"

namespace {

// The reference points into the object that the caller's unique_ptr still owns, so that pointer
// must outlive it and must not be reset while the reference is in use.
template <class T>
T& RuleMessageAs(std::unique_ptr<CNBRequest>& read) {
    T* typed = dynamic_cast<T*>(read.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// A dropdown's list form: count, selected index, then id and text each.
NBWireBuilder& RuleDropdown(NBWireBuilder& wire, int32_t selection,
                            std::vector<std::pair<int32_t, std::string>> items = {}) {
    // The count comes from the items, so an empty list still writes two values, 0 and the
    // selection. One item {77, "x"} with selection -1 gives 1, -1, 77, "x".
    wire.Long(static_cast<int32_t>(items.size())).Long(selection);
    for (const auto& [id, text] : items) {
        wire.Long(id).Text(text);
    }
    // Returns the builder it was given, so a caller can go on chaining. In a call such as
    // RuleDropdown(wire.Long(9), -1) the argument is evaluated first, which puts the 9 ahead of
    // the dropdown.
    return wire;
}

// A request of any type id: a page answer looks only at type and sequence.
class RulePageRequest : public CNBRequestUndefined {
public:
    explicit RulePageRequest(int16_t type) { SetType(type); }
};

// Builds a manager with a single rule; the type is set before the rule is handed over, and
// ownership moves to the manager with AddRule. A test that reads it back finds the rule as rule 1
// of list 1.
std::unique_ptr<CNotifyRulesManager> RuleTestManager(int32_t ownerId) {
    auto manager = std::make_unique<CNotifyRulesManager>();
    manager->SetOwnerId(ownerId);
    auto rule = std::make_unique<CNotifyRule>();
    rule->SetRecordID(4);
    rule->SetName("Mail QA");
    rule->SetRuleType(kRuleTypeCreated);
    manager->AddRule(std::move(rule));
    return manager;
}

// The requests of the group in wire order, their non-zero defaults
// included (243 and 253 owner -1, 244 owner -1 after the manager).
TEST(RuleMessages, GoldenBytesOfTheRequests) {
    // Both halves of a case are functions: make builds a fresh message, and members appends only
    // what follows the header, which the loop below writes for all cases.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CNBRequest>()> make;
        std::function<void(NBWireBuilder&)> members;
    };
    const Case cases[] = {
        {"get notify manager, default owner",
         [] { return std::make_unique<CNBReqGetNotifyRulesManagerForEdit>(); },
         [](NBWireBuilder& w) { w.Long(-1); }},
        {"end notify edit, no manager",
         [] {
             // The owner is left unset, so its default of -1 closes the message after the save
             // byte 1 and the manager byte 0.
             auto m = std::make_unique<CNBReqEndEditOfNotifyRulesManager>();
             m->SetSave(true);
             return m;
         },
         [](NBWireBuilder& w) { w.Byte(1).Byte(0).Long(-1); }},
        {"edit auto-assign manager",
         [] {
             auto m = std::make_unique<CNBReqEditAutoAssignRulesManager>();
             m->SetForEditing(true);
             return m;
         },
         [](NBWireBuilder& w) { w.Byte(1); }},
        {"save auto-assign manager, none",
         [] { return std::make_unique<CNBReqSaveCancelAutoAssignRulesManager>(); },
         [](NBWireBuilder& w) { w.Byte(0).Byte(0); }},
        {"begin web edit",
         [] {
             // Owner 0 is set explicitly because it differs from the unset owner, which goes out
             // as -1 in the cases that leave it alone.
             auto m = std::make_unique<CNBReqWebBeginEditFilterRulesManager>();
             m->SetOwnerId(0);
             m->SetKind(kRuleSetNotify);
             return m;
         },
         [](NBWireBuilder& w) { w.Long(0).Long(2); }},
        {"list page",
         [] {
             // The list key takes two places on the wire: owner 9, kind 1, then rule type 1 with
             // option 4, and the selected entry 3 at the end.
             auto m = std::make_unique<CNBReqWebDispSetupFilterRuleListPage>();
             m->SetOwnerId(9);
             m->SetKind(kRuleSetAutoAssign);
             m->SetListKey(kRuleTypeStateChange, 4);
             m->SetSelectedEntry(3);
             return m;
         },
         [](NBWireBuilder& w) { w.Long(9).Long(1).Long(1).Long(4).Long(3); }},
        {"end web edit",
         [] {
             auto m = std::make_unique<CNBReqWebEndEditFilterRulesManager>();
             m->SetSave(true);
             m->SetOwnerId(5);
             m->SetKind(kRuleSetUserNotify);
             return m;
         },
         [](NBWireBuilder& w) { w.Byte(1).Long(5).Long(3); }},
        {"list command, defaults",
         [] { return std::make_unique<CNBReqWebHandleSetupRuleSetCmd>(); },
         [](NBWireBuilder& w) {
             // Six plain values come first, of which only the owner has a default other than 0,
             // followed by an empty dropdown with nothing selected.
             RuleDropdown(w.Long(-1).Long(0).Long(0).Long(0).Long(0).Long(0), -1);
         }},
        {"list command with values",
         [] {
             // On the wire this is owner 0, kind 1, list key 1 and 4, rule 2 and command 5, then
             // the dropdown. Inserting a value does not select it, so the selection stays -1.
             auto m = std::make_unique<CNBReqWebHandleSetupRuleSetCmd>();
             m->SetOwnerId(0);
             m->SetKind(kRuleSetAutoAssign);
             m->SetListKey(kRuleTypeStateChange, 4);
             m->SetRule(2);
             m->SetCommand(kRuleListCmdMoveUp);
             m->GetValues().InsertItem(-1, 77, "x");
             return m;
         },
         [](NBWireBuilder& w) {
             RuleDropdown(w.Long(0).Long(1).Long(1).Long(4).Long(2).Long(5), -1, {{77, "x"}});
         }},
        // Rule type and type option first, save after the place.
        {"end rule edit",
         [] {
             // Here the list key leads: rule type 8 and option 12, then owner 3, kind 4, place 1,
             // the save byte and an empty dropdown. The setters run in nearly the same order, but
             // it is the message that fixes the order of the bytes.
             auto m = std::make_unique<CNBReqWebEndFilterRuleEdit>();
             m->SetListKey(kRuleTypeAssigned, 12);
             m->SetOwnerId(3);
             m->SetKind(kRuleSetCustomerNotify);
             m->SetPlace(1);
             m->SetSave(true);
             return m;
         },
         [](NBWireBuilder& w) {
             RuleDropdown(w.Long(8).Long(12).Long(3).Long(4).Long(1).Byte(1), -1);
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CNBRequest> sent = c.make();
        sent->SetSessionId(6);
        // The header takes its type from the message itself, so this comparison is about the
        // session id and the members, not about the type numbers.
        NBWireBuilder wire = NBMessageWire(sent->GetType(), 0, 6);
        c.members(wire);
        EXPECT_EQ(NBHexText(WireBytes(*sent)), NBHexText(wire.Bytes())) << c.name;
        // Starts at -1 so that the 0 expected below can only have been put there by the reader.
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        EXPECT_EQ(answer, 0) << c.name;
        // Has to stop the test here, since typeid on a dereferenced null pointer throws for a
        // polymorphic class.
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(typeid(*read), typeid(*sent)) << c.name;
        // Writing the read message again compares all its wire members at once, without a getter
        // for each: a value lost or misplaced in reading changes these bytes.
        EXPECT_EQ(NBHexText(WireBytes(*read)), NBHexText(wire.Bytes())) << c.name;
    }
}

// A copy of the manager behind its byte, no lock; another session's lock
// alone. Both are owned by a read response, and a saved manager is taken
// over from the request.
TEST(RuleMessages, ManagerCopiesTravelBehindTheirFlags) {
    CNBReqGetNotifyRulesManagerForEditResp response;
    response.SetSessionId(2);
    response.SetManager(RuleTestManager(0));
    NBWireBuilder wire = NBResponseWire(kMsgTypeGetNotifyRulesManagerForEdit, 2);
    // Flag 1 announces the manager's record, and the closing 0 says that no lock follows.
    wire.Byte(1).Append(NBRecordBytes(*response.GetManager())).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(wire.Bytes()));
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = RuleMessageAs<CNBReqGetNotifyRulesManagerForEditResp>(read);
    ASSERT_NE(back.GetManager(), nullptr);
    ASSERT_EQ(back.GetManager()->GetListCount(), 1);
    // Lists and rules are counted from 1 here, so the only list and its only rule are both at
    // index 1.
    EXPECT_EQ(Text(back.GetManager()->GetListAt(1)->GetRuleAt(1)->GetName()), "Mail QA");
    EXPECT_EQ(back.GetLock(), nullptr);

    CNBReqEditAutoAssignRulesManagerResp locked;
    locked.SetLock(std::make_unique<CRecordLock>(0, kLockTypeAutoAssignRules, 17, 5));
    // No session id was set on this response, so the header carries -1. The body is the reverse of
    // the one above: 0 for no manager, then 1 and the lock.
    NBWireBuilder lockWire = NBResponseWire(kMsgTypeEditAutoAssignRulesManager, -1);
    lockWire.Byte(0).Byte(1).Append(NBRecordBytes(*locked.GetLock()));
    const NBBytes lockBytes = WireBytes(locked);
    EXPECT_EQ(NBHexText(lockBytes), NBHexText(lockWire.Bytes()));
    // The lock code with its first letter in the most significant byte.
    EXPECT_TRUE(NBHasBytes(lockBytes, "ssaa"));
    std::unique_ptr<CNBRequest> lockRead = NBReadServerMessage(lockWire);
    auto& lockBack = RuleMessageAs<CNBReqEditAutoAssignRulesManagerResp>(lockRead);
    EXPECT_EQ(lockBack.GetManager(), nullptr);
    ASSERT_NE(lockBack.GetLock(), nullptr);
    EXPECT_EQ(lockBack.GetLock()->GetUserId(), 17);

    CNBReqEndEditOfNotifyRulesManager save;
    save.SetSave(true);
    save.SetOwnerId(12);
    save.SetManager(RuleTestManager(12));
    std::unique_ptr<CNBRequest> saved = NBReadBack(save);
    auto& savedBack = RuleMessageAs<CNBReqEndEditOfNotifyRulesManager>(saved);
    EXPECT_EQ(savedBack.GetOwnerId(), 12);
    // Releasing moves the manager out of the request, so the caller's unique_ptr is now its owner
    // and decides how long it lives.
    std::unique_ptr<CNotifyRulesManager> taken = savedBack.ReleaseManager();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetOwnerId(), 12);
}

// A manager flag other than 0 and 1, and a manager whose list count the
// message cannot hold, refuse the read.
TEST(RuleMessages, BadFlagsAndHostileCountsAreRefused) {
    NBWireBuilder badFlag = NBResponseWire(kMsgTypeGetNotifyRulesManagerForEdit, 2);
    badFlag.Byte(2).Byte(0);
    NBExpectRefused(badFlag, "manager flag 2");

    NBWireBuilder hostile = NBMessageWire(kMsgTypeSaveCancelAutoAssignRulesManager, 0, 1);
    // The save byte and manager flag are valid, so the reader gets as far as the list count. That
    // count is the largest int32_t value, yet the message ends right behind it.
    hostile.Byte(1).Byte(1).Long(0).Long(0x7FFFFFFF);
    NBExpectRefused(hostile, "manager with 2^31-1 lists");

    NBWireBuilder rulePage = NBResponseWire(kMsgTypeWebDispFilterRule, 2);
    // The kind and the empty dropdown are well formed, which leaves the 3 in the place of the rule
    // flag as the only reason to refuse.
    RuleDropdown(rulePage.Long(kRuleSetNotify), -1).Byte(3);
    NBExpectRefused(rulePage, "rule flag 3");
}

// The rule page's reader makes the rule by the kind before it: 1 an
// auto-assignment rule, 2 to 4 a notification rule, any other a filter rule.
TEST(RuleMessages, RulePageReadsTheRuleClassOfItsKind) {
    // Kinds 0 and 9 lie on either side of the range 1 to 4 and stand for the fallback. Keeping a
    // reference to a type_info is fine, as such objects live until the program ends.
    struct Case {
        int32_t kind;
        const std::type_info& made;
    } cases[] = {
        {kRuleSetAutoAssign, typeid(CAutoAssignRule)},
        {kRuleSetNotify, typeid(CNotifyRule)},
        {kRuleSetUserNotify, typeid(CNotifyRule)},
        {kRuleSetCustomerNotify, typeid(CNotifyRule)},
        {0, typeid(CFilterRule)},
        {9, typeid(CFilterRule)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CFilterRule> rule = NBMakeRuleOfKind(c.kind);
        rule->SetRecordID(21);
        rule->SetName("Escalate");
        NBWireBuilder wire = NBResponseWire(kMsgTypeWebDispFilterRule, 4);
        // Behind the rule come a value the page leaves at 0, the feature flags 0x11, place 2, four
        // empty dropdowns and owner 12.
        RuleDropdown(wire.Long(c.kind), -1).Byte(1).Append(NBRecordBytes(*rule));
        wire.Long(0).Short(0x11).Long(2);
        for (int i = 0; i < 4; ++i) {
            RuleDropdown(wire, -1);
        }
        wire.Long(12);

        CNBReqWebDispFilterRuleResp page;
        page.SetSessionId(4);
        page.SetKind(c.kind);
        // The page only borrows the rule; the unique_ptr declared earlier in this loop pass keeps
        // it alive until after the page is destroyed.
        page.LendRule(rule.get());
        page.SetFeatureFlags(0x11);
        page.SetPlace(2);
        page.SetOwnerId(12);
        EXPECT_EQ(NBHexText(WireBytes(page)), NBHexText(wire.Bytes())) << c.kind;

        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        EXPECT_EQ(answer, 0) << c.kind;
        auto& back = RuleMessageAs<CNBReqWebDispFilterRuleResp>(read);
        ASSERT_NE(back.GetRule(), nullptr) << c.kind;
        // Compares the exact class of the object. A dynamic_cast to CFilterRule would also accept
        // the derived rules and so could not tell the kinds apart.
        EXPECT_EQ(typeid(*back.GetRule()), c.made) << c.kind;
        EXPECT_EQ(Text(back.GetRule()->GetName()), "Escalate") << c.kind;
        EXPECT_EQ(back.GetOwnerId(), 12) << c.kind;
    }
}

// The server's rule page refers to the editing object's rule, which
// outlives it; a read page owns its rule (LSan sees a leak otherwise).
TEST(RuleMessages, LentRuleOutlivesThePageAndReadOnesAreOwned) {
    CAutoAssignRule held;
    held.SetName("Kept");
    NBBytes bytes;
    {
        // The inner scope destroys the page before the held rule is looked at again. If the page
        // deleted what it was lent, it would be deleting an object on the stack.
        CNBReqWebDispFilterRuleResp page;
        page.SetKind(kRuleSetAutoAssign);
        page.LendRule(&held);
        bytes = WireBytes(page);
    }
    EXPECT_EQ(Text(held.GetName()), "Kept");
    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, nullptr);
    auto& back = RuleMessageAs<CNBReqWebDispFilterRuleResp>(read);
    // After the release the page's own pointer is null, so the rule has one owner and is deleted
    // once.
    std::unique_ptr<CFilterRule> taken = back.ReleaseRule();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(back.GetRule(), nullptr);
}

// The list page of an auto-assignment list: the rules, labels, flags,
// title, invalid flag, the default rule behind its byte, five choice lists
// and the edit mode (2, view only, by default).
TEST(RuleMessages, GoldenBytesOfTheListPage) {
    CAutoAssignRuleList list(kRuleTypeStateChange, 4);
    // Must come before the default rule is lent below. The rule takes its type option from the
    // list, which is why 4 is expected after reading.
    list.InitDefaultRule();

    CNBReqWebDispSetupFilterRuleListPageResp page;
    page.SetSessionId(3);
    // Checked before any setter runs, so this is the constructor's value and not one left by the
    // test.
    EXPECT_EQ(page.GetEditMode(), kRuleEditModeView);
    page.GetRules().InsertItem(-1, 1, "To dev  [invalid]");
    page.GetRules().SetSelection(0);
    page.GetFieldDisplayNames().Add("%DFUS_L%", "Issue", 1);
    page.SetFeatureFlags(7);
    page.GetTitle() = "Open";
    page.SetSomeRuleInvalid(true);
    page.LendDefaultRule(&list.GetDefaultRule());
    page.GetChoices(kRuleListEvents).InsertItem(-1, 0, nb_lookup_fill::kTextLiteralNotSet);
    page.SetEditMode(kRuleEditModeChange);

    NBWireBuilder wire = NBResponseWire(kMsgTypeWebDispSetupFilterRuleListPage, 3);
    RuleDropdown(wire, 0, {{1, "To dev  [invalid]"}});
    wire.Long(1).Text("%DFUS_L%").Text("Issue").Long(1);
    wire.Short(7).Text("Open").Byte(1).Byte(1).Append(NBRecordBytes(list.GetDefaultRule()));
    RuleDropdown(wire, -1, {{0, "<not set>"}});
    // The events list is the first choice list on the wire and was written above, so the loop
    // starts at 1 for the remaining empty ones.
    for (int i = 1; i < kRuleListChoiceCount; ++i) {
        RuleDropdown(wire, -1);
    }
    wire.Long(1);
    EXPECT_EQ(NBHexText(WireBytes(page)), NBHexText(wire.Bytes()));

    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = RuleMessageAs<CNBReqWebDispSetupFilterRuleListPageResp>(read);
    EXPECT_TRUE(back.GetSomeRuleInvalid());
    ASSERT_NE(back.GetDefaultRule(), nullptr);
    EXPECT_EQ(back.GetDefaultRule()->GetTypeOption(), 4);
    EXPECT_EQ(back.GetChoices(kRuleListEvents).GetCount(), 1);
    EXPECT_EQ(back.GetEditMode(), kRuleEditModeChange);
}

// Which requests each rule page answers: a page is often the answer to a
// request of another type (251 to 253 and 255, 254 to 253).
TEST(RuleMessages, PagesAnswerTheRequestsTheirPageLists) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CNBWebPageResponse>()> make;
        std::vector<int16_t> answers;
    };
    const Case cases[] = {
        {"rule-set page",
         [] { return std::make_unique<CNBReqWebDispEditFilterRulesManagerResp>(); },
         {250, 249, 253}},
        {"list page",
         [] { return std::make_unique<CNBReqWebDispSetupFilterRuleListPageResp>(); },
         {251, 253, 255}},
        {"rule page", [] { return std::make_unique<CNBReqWebDispFilterRuleResp>(); }, {254, 253}},
    };
    for (const Case& c : cases) {
        // Types that no page answers are tried as well. For the rule-set page, 250 must match and
        // 251 must not, though both carry the same sequence.
        for (int16_t type : {243, 244, 249, 250, 251, 252, 253, 254, 255, 257, 258}) {
            RulePageRequest request(type);
            request.SetSequence(31);
            request.SetSessionId(8);
            request.SetFlags(kMsgFlagCompressionAllowed);
            std::unique_ptr<CNBWebPageResponse> page = c.make();
            // Remembered before the header is copied: session and flags come from the request, but
            // the page must keep its own type. A list page answering 253 would otherwise go out as
            // 253.
            const int16_t own = page->GetType();
            page->CopyHeaderFrom(request);
            EXPECT_EQ(page->GetType(), own) << c.name;
            EXPECT_EQ(page->GetSessionId(), 8) << c.name;
            EXPECT_TRUE(page->HasFlag(kMsgFlagCompressionAllowed)) << c.name;
            const bool listed =
                std::find(c.answers.begin(), c.answers.end(), type) != c.answers.end();
            EXPECT_EQ(page->IsResponseTo(request), listed) << c.name << " to " << type;
            // The page copied sequence 31, so with 32 even a listed type no longer matches: type
            // and sequence must both fit.
            request.SetSequence(32);
            EXPECT_FALSE(page->IsResponseTo(request)) << c.name << " to " << type;
        }
    }
}

}  // namespace
