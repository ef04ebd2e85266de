/*
 * Runs user sessions against a test cache to check how parent and child fields are tied together
 * and how the two field configuration editors behave. The first fixture builds relationship
 * records in memory and hands them straight to the session, checking the HTML rows written from
 * them and the rule left after a choice. The second sends request objects through HandleRequest
 * and reads the status of the answers. There a session opens an editor, which takes a lock shared
 * through the cache, works on its own copy, then saves or cancels. A second session probes those
 * locks to show whether they are held or free.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "messages/fields/field_default_messages.h"
#include "messages/relations/relation_messages.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {
namespace {

// AddPopupField narrows the id to int16_t for one argument and passes it whole in another, so a
// field id here has to stay within 32767.
constexpr int32_t kParentField = 401;
constexpr int32_t kChildField = 402;
// The parent's values A and B, the child's three values.
constexpr int32_t kValueA = 9101;
// The value ids must differ from 9999, which a case below uses as a child value that does not
// exist.
constexpr int32_t kValueB = 9102;
constexpr int32_t kChild1 = 9201;
constexpr int32_t kChild2 = 9202;
constexpr int32_t kChild3 = 9203;

// Two issue pop-up fields of the cache (not stored) whose values the rows
// name: a parent with A and B, a child with three values, one of them
// needing HTML encoding.
class RelationshipRowsTest : public UserSessionTest {
protected:
    // The base set-up comes first because AddPopupField works on the cache it prepares.
    void SetUp() override {
        UserSessionTest::SetUp();
        AddPopupField(kParentField, "Parent", {{"A", kValueA}, {"B", kValueB}});
        AddPopupField(kChildField, "Child",
                      {{"C1", kChild1}, {"R&D <2>", kChild2}, {"C3", kChild3}});
    }
    // Returns void because ASSERT_NE needs that. A failed assertion leaves just this helper, and
    // SetUp goes on to its next statement.
    void AddPopupField(int32_t id, const char* name,
                       const std::vector<std::pair<const char*, int32_t>>& values) {
        CNBFieldDefinition* field = Cache().GetFieldDefinitions().CreateDefinition(
            kItemKindDefect, 0, static_cast<int16_t>(id), name, 0, name, name, name,
            kFieldControlPopup, 0, true, false, true, kFieldDefaultNoDefault, 0, id, true);
        ASSERT_NE(field, nullptr);
        CFieldItemNameList* items = field->CreateItemList();
        // Order numbers start at 1 and follow the order of the list passed in, which is the order
        // the expected rows and hidden lists rely on.
        int32_t order = 1;
        for (const auto& [text, valueId] : values) {
            items->AddNewItem(text, order++, valueId);
        }
    }
    // Each pair names a parent value and the child values it hides, not those it allows. An empty
    // list gives a record without rules, under which every child value is allowed.
    static std::unique_ptr<CRelationalFieldRecord> Relationship(
        const std::vector<std::pair<int32_t, std::vector<int32_t>>>& rules) {
        auto relationship = std::make_unique<CRelationalFieldRecord>(kParentField, kChildField);
        for (const auto& [parent, hidden] : rules) {
            auto rule = std::make_unique<CParentChildRule>(parent);
            for (int32_t child : hidden) {
                rule->AddChild(child);
            }
            // The rule is given its children before this line, since the move hands it over and
            // leaves the local pointer empty.
            relationship->AddRule(std::move(rule));
        }
        return relationship;
    }
};

// Written out by hand from the row layout, not from the code.
TEST_F(RelationshipRowsTest, RowsSpanTheAllowedChildValuesOfEachParentValue) {
    // The colour changes with each parent value, not with each row, and starts at eeeeee for "not
    // set", whose parent id is 0. A parent that hides nothing gets one "All Fields" row. If A
    // hides 9201, two values are left, so A's cell spans 2 rows and the second row has just the
    // child cell. If B hides all three, one row with an empty cell remains. Hiding 9999 removes
    // nothing, yet the rule exists, so the three values are listed one by one instead of "All
    // Fields".
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, std::vector<int32_t>>> rules;
        std::string rows;
    } cases[] = {
        {"no rules",
         {},
         "<tr bgcolor=\"#eeeeee\"><td valign=\"TOP\">&lt;not set&gt;</td><td>All Fields</td></tr>\n"
         "<tr bgcolor=\"#ffffff\"><td valign=\"TOP\">A</td><td>All Fields</td></tr>\n"
         "<tr bgcolor=\"#eeeeee\"><td valign=\"TOP\">B</td><td>All Fields</td></tr>\n"},
        {"A hides one of three child values",
         {{kValueA, {kChild1}}},
         "<tr bgcolor=\"#eeeeee\"><td valign=\"TOP\">&lt;not set&gt;</td><td>All Fields</td></tr>\n"
         "<tr bgcolor=\"#ffffff\"><td valign=\"TOP\" rowspan=\"2\">A</td>"
         "<td>R&D &lt;2&gt;</td></tr>\n"
         "<tr bgcolor=\"#ffffff\"><td>C3</td></tr>\n"
         "<tr bgcolor=\"#eeeeee\"><td valign=\"TOP\">B</td><td>All Fields</td></tr>\n"},
        // The rule names a value the child no longer has: the span counts
        // the rows written.
        {"B hides every child value, not set a gone one",
         {{kValueB, {kChild3, kChild1, kChild2}}, {0, {9999}}},
         "<tr bgcolor=\"#eeeeee\"><td valign=\"TOP\" rowspan=\"3\">&lt;not set&gt;</td>"
         "<td>C1</td></tr>\n"
         "<tr bgcolor=\"#eeeeee\"><td>R&D &lt;2&gt;</td></tr>\n"
         "<tr bgcolor=\"#eeeeee\"><td>C3</td></tr>\n"
         "<tr bgcolor=\"#ffffff\"><td valign=\"TOP\">A</td><td>All Fields</td></tr>\n"
         "<tr bgcolor=\"#eeeeee\"><td valign=\"TOP\">B</td><td></td></tr>\n"},
    };
    std::unique_ptr<CNBUserSession> session = LoggedOn(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from text that is already there shows that the rows are appended and do not
        // replace what the caller wrote before.
        CNBString html("<table>");
        // The temporary record lives until the end of this full expression, so it outlasts the
        // call that reads it.
        session->AppendFieldRelationshipHtmlRows(html, *Relationship(c.rules));
        EXPECT_EQ(std::string(html.GetText()), "<table>" + c.rows);
    }
}

TEST_F(RelationshipRowsTest, AChoiceLeavesTheRuleListingTheValuesNotChosen) {
    // The rule left behind holds the child's values minus the chosen ones, in the child's own
    // order. Choosing "9201,9203" from 9201, 9202 and 9203 leaves 9202 hidden. The order of the
    // chosen ids does not matter: "9203,9202,9201" leaves nothing to hide, so the rule goes away.
    // With "Select All" as the button the rule goes too, although the choice names just 9201.
    const struct {
        const char* name;
        std::vector<int32_t> before;  // empty: no rule
        const char* chosen;
        const char* button;
        bool ruled;
        std::vector<int32_t> hidden;
    } cases[] = {
        {"two chosen make a rule", {}, "9201,9203", "Save", true, {kChild2}},
        {"a rule is replaced", {kChild1, kChild3}, "9201", "Save", true, {kChild2, kChild3}},
        {"none chosen hides all", {}, "", "Save", true, {kChild1, kChild2, kChild3}},
        {"every value chosen removes it", {kChild1}, "9203,9202,9201", "Save", false, {}},
        {"a Select button removes it", {kChild1}, "9201", "Select All", false, {}},
    };
    std::unique_ptr<CNBUserSession> session = LoggedOn(0);
    ASSERT_TRUE(session->SetUpLookup());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRelationalFieldRecord> owned =
            c.before.empty() ? Relationship({}) : Relationship({{kValueA, c.before}});
        // The rule found further down belongs to this record, so the owning pointer stays in scope
        // until the checks are done.
        CRelationalFieldRecord& relationship = *owned;
        session->UpdateParentChildRule(relationship, CNBString(c.chosen), CNBString(c.button),
                                       kValueA);
        const CParentChildRule* rule = relationship.FindRuleForParentItem(kValueA);
        ASSERT_EQ(rule != nullptr, c.ruled);
        std::vector<int32_t> hidden;
        // Children are counted from 1, so the last one sits at GetCount(). The null test lets the
        // loop pass over cases that end without a rule.
        for (ArrayIndexT i = 1; rule != nullptr && i <= rule->GetCount(); ++i) {
            hidden.push_back(rule->GetChildAt(i));
        }
        EXPECT_EQ(hidden, c.hidden);
        // A count of 1 after a replacement shows that the earlier rule for this parent value was
        // not left beside the new one.
        EXPECT_EQ(relationship.GetRuleCount(), c.ruled ? 1u : 0u);
    }
}

// ---------------------------------------------------------------- the editing roads

// 140 shares 141's class, which a client makes with the type of 141.
class NBRemoveRelationshipRequest : public CNBRequestUpdateFieldValueRelationships {
public:
    // The base constructor has run by now, so the type set here is the one the session sees.
    NBRemoveRelationshipRequest() { SetType(kMsgTypeDeleteFieldRelationship); }
};

// Holds the steps shared by the editing tests. Status 0 means the step went through; the other
// numbers are compared as they come back, and each test shows the situation that yields them.
class FieldConfigEditingTest : public UserSessionTest {
protected:
    // Ann's session, allowed both editors.
    std::unique_ptr<CNBUserSession> Other() {
        std::unique_ptr<CNBUserSession> session = LoggedOn(0, 1, 0x2222);
        // 119 is the right the field defaults requests need and 105 the one for relationships, as
        // the table in EveryRequestNeedsItsConfigurationRight pairs them.
        GrantOnly(*session, {105, 119});
        return session;
    }
    // Keeps the status and drops the rest of the answer. Tests that need the body call
    // HandleRequest themselves and cast with Typed.
    static uint8_t Send(CNBUserSession& session, CNBRequest& request) {
        return session.HandleRequest(request)->GetStatus();
    }
    // The issue fields' definitions for the Windows client (215): whether
    // the list came, the lock being free.
    static bool TakesFieldDefaults(CNBUserSession& session) {
        // This probe has an effect: when it returns true, the session asking now holds the lock.
        // AViewOnlyCopyIsNeverSaved uses it for just that.
        CNBRequestGetFieldDefListForReqFldsDefValsEdit get;
        get.m_nValue = kItemKindDefect;
        auto got =
            Typed<CNBRequestGetFieldDefListForReqFldsDefValsEditResp>(session.HandleRequest(get));
        return got != nullptr && got->GetStatus() == 0 && got->m_definitions;
    }
    // As with the defaults, true leaves the lock with the asking session. Here a refusal shows as
    // a lock record in the answer, so the status alone is not enough.
    static bool TakesRelationships(CNBUserSession& session) {
        CNBRequestGetFieldRelationships get;
        auto got = Typed<CNBRequestGetFieldRelationshipsResp>(session.HandleRequest(get));
        return got != nullptr && got->GetStatus() == 0 && !got->m_recordLock;
    }
    // Answers 0 when the session gets the lock and 22 when another session holds it, in which case
    // the copy is for viewing.
    static uint8_t OpenDefaults(CNBUserSession& session) {
        CNBRequestLoadEditFieldDefaultList load;
        return Send(session, load);
    }
    // Loading the form is what starts the editing: adding a relationship before it is answered
    // with 7.
    static uint8_t OpenRelationships(CNBUserSession& session) {
        CNBRequestLoadFormFieldRelationships form;
        return Send(session, form);
    }
    // Product to component, added to the session's copy (161); its index.
    static std::string AddProductToComponent(CNBUserSession& session) {
        // Needs OpenRelationships to have answered 0 first. The keys are field ids sent as text, 3
        // for the product and 24 for the component.
        CNBRequestAddFieldRelationships add;
        add.m_strParentFieldKey = "3";
        add.m_strChildFieldKey = "24";
        auto added = Typed<CNBRequestAddFieldRelationshipsResp>(session.HandleRequest(add));
        EXPECT_EQ(added->GetStatus(), 0);
        // Returned as text because the later requests carry the index in string members.
        return std::to_string(added->m_nRelationshipIndex);
    }
};

TEST_F(FieldConfigEditingTest, EveryRequestNeedsItsConfigurationRight) {
    std::unique_ptr<CNBUserSession> session = LoggedOn(CNBSession::kFlagWeb);
    // The table holds factories rather than requests, so each one is built fresh just before it is
    // sent.
    const struct {
        int32_t right;
        std::vector<std::function<std::unique_ptr<CNBRequest>()>> requests;
    } cases[] = {
        {119,
         {[] { return std::make_unique<CNBRequestGetFieldDefListForReqFldsDefValsEdit>(); },
          [] { return std::make_unique<CNBRequestSaveReqFldsDefValsEdit>(); },
          [] { return std::make_unique<CNBRequestLoadEditFieldDefaultList>(); },
          [] { return std::make_unique<CNBRequestUpdateFieldDefaultList>(); },
          [] { return std::make_unique<CNBRequestSaveEditFieldDefaultList>(); },
          [] { return std::make_unique<CNBRequestCancelEditFieldDefaultList>(); }}},
        {105,
         {[] { return std::make_unique<CNBRequestGetFieldRelationships>(); },
          [] { return std::make_unique<CNBRequestSaveFieldRelationships>(); },
          [] { return std::make_unique<CNBRequestLoadFormFieldRelationships>(); },
          [] { return std::make_unique<CNBRequestLoadEditFieldRelationships>(); },
          [] { return std::make_unique<CNBRequestReportFieldRelationships>(); },
          [] { return std::make_unique<NBRemoveRelationshipRequest>(); },
          [] { return std::make_unique<CNBRequestUpdateFieldValueRelationships>(); },
          [] { return std::make_unique<CNBRequestSaveEditFieldRelationships>(); },
          [] { return std::make_unique<CNBRequestCancelEditFieldRelationships>(); },
          [] { return std::make_unique<CNBRequestCancelTempFieldRelationships>(); },
          [] { return std::make_unique<CNBRequestAddFieldRelationships>(); }}},
    };
    for (const auto& c : cases) {
        // Every other right is held.
        std::vector<int32_t> others;
        // Granting all the rights but one proves that no other right can stand in for the missing
        // one. Rights are numbered from 1, so the upper bound is included.
        for (int32_t right = 1; right <= CSecurity::kCommandCount; ++right) {
            if (right != c.right) {
                others.push_back(right);
            }
        }
        GrantOnly(*session, others);
        for (const auto& make : c.requests) {
            std::unique_ptr<CNBRequest> request = make();
            SCOPED_TRACE(request->GetType());
            std::unique_ptr<CNBRequestResponse> answer = session->HandleRequest(*request);
            // Even a refusal carries the type of the request it answers.
            EXPECT_EQ(answer->GetType(), request->GetType());
            EXPECT_EQ(answer->GetStatus(), 5);
        }
        EXPECT_TRUE(session->GetEditingObject() == nullptr) << "nothing was opened";
    }
    // Nothing was locked either.
    std::unique_ptr<CNBUserSession> other = Other();
    // Both probes succeed only if none of the refused requests left a lock behind.
    EXPECT_TRUE(TakesFieldDefaults(*other));
    EXPECT_TRUE(TakesRelationships(*other));
}

TEST_F(FieldConfigEditingTest, CancelsEndTheEditingAndGiveTheLockBack) {
    std::unique_ptr<CNBUserSession> web = LoggedOn(CNBSession::kFlagWeb);
    std::unique_ptr<CNBUserSession> other = Other();

    ASSERT_EQ(OpenDefaults(*web), 0);
    // A refused probe takes no lock, so the session being tested still holds it.
    EXPECT_FALSE(TakesFieldDefaults(*other));
    CNBRequestCancelEditFieldDefaultList cancelDefaults;
    EXPECT_EQ(Send(*web, cancelDefaults), 0);
    CNBRequestUpdateFieldDefaultList update;
    EXPECT_EQ(Send(*web, update), 12) << "nothing is edited any more";
    EXPECT_TRUE(TakesFieldDefaults(*other));

    ASSERT_EQ(OpenRelationships(*web), 0);
    const std::string index = AddProductToComponent(*web);
    CNBRequestLoadEditFieldRelationships open;
    open.m_strRelationshipIndex = index.c_str();
    ASSERT_EQ(Send(*web, open), 0);
    ASSERT_NE(web->GetEditingRelationship(), nullptr);
    // Dropping the open relationship keeps the copy it came from.
    CNBRequestCancelTempFieldRelationships drop;
    EXPECT_EQ(Send(*web, drop), 0);
    EXPECT_EQ(web->GetEditingRelationship(), nullptr);
    CNBRequestReportFieldRelationships report;
    // The report reads the index from m_strText, unlike the other requests, which use
    // m_strRelationshipIndex.
    report.m_strText = index.c_str();
    // The report still finds the relationship by its index, so the copy outlived the drop.
    EXPECT_EQ(Send(*web, report), 0);

    // The lock belongs to the whole editing, not to the one open relationship, so it is still held
    // at this point.
    EXPECT_FALSE(TakesRelationships(*other));
    CNBRequestCancelEditFieldRelationships cancel;
    EXPECT_EQ(Send(*web, cancel), 0);
    // The same report that worked a moment ago now fails, because the cancel took the whole copy
    // away.
    EXPECT_EQ(Send(*web, report), 7);
    EXPECT_TRUE(TakesRelationships(*other));
    // The added relationship lived in the session's copy alone, so the cache never saw it.
    EXPECT_EQ(Cache().GetFieldRelationships().GetCount(), 0u) << "nothing was saved";
}

TEST_F(FieldConfigEditingTest, AFailedDefaultsSaveAnswersItsErrorAndEndsTheEditing) {
    std::unique_ptr<CNBUserSession> web = LoggedOn(CNBSession::kFlagWeb);
    ASSERT_EQ(OpenDefaults(*web), 0);
    // The lock is gone under the session (the dead-session sweep, say).
    ASSERT_TRUE(Cache().ReleaseRecordLock(1, kLockCodeFieldDefaults, web->GetSessionID()));
    CNBRequestSaveEditFieldDefaultList save;
    std::unique_ptr<CNBRequestResponse> answer = web->HandleRequest(save);
    EXPECT_EQ(answer->GetStatus(), 12);
    EXPECT_STREQ(answer->GetMessageText().GetText(),
                 "Record not locked error. Use Cancel to continue.");
    // The failed save has already closed the editing, which is why a second save gets 7 and not 12
    // again.
    EXPECT_EQ(web->GetEditingObject(), nullptr);
    EXPECT_EQ(Send(*web, save), 7);
}

TEST_F(FieldConfigEditingTest, AViewOnlyCopyIsNeverSaved) {
    std::unique_ptr<CNBUserSession> holder = Other();
    // These two calls take the locks for the holder, and they must come before the web session
    // opens anything.
    ASSERT_TRUE(TakesFieldDefaults(*holder));
    ASSERT_TRUE(TakesRelationships(*holder));
    std::unique_ptr<CNBUserSession> web = LoggedOn(CNBSession::kFlagWeb);
    // With the lock held elsewhere the editor still opens, but 22 marks the copy as view-only.
    // Saving it is then answered with 5, the same status as a missing right.
    EXPECT_EQ(OpenDefaults(*web), 22);
    CNBRequestSaveEditFieldDefaultList saveDefaults;
    EXPECT_EQ(Send(*web, saveDefaults), 5);
    EXPECT_EQ(OpenRelationships(*web), 22);
    CNBRequestAddFieldRelationships add;
    EXPECT_EQ(Send(*web, add), 22);
    CNBRequestSaveEditFieldRelationships save;
    EXPECT_EQ(Send(*web, save), 5);
}

TEST_F(FieldConfigEditingTest, RelationshipStepsRefuseWhatIsNotThere) {
    std::unique_ptr<CNBUserSession> web = LoggedOn(CNBSession::kFlagWeb);
    CNBRequestLoadEditFieldRelationships open;
    open.m_strRelationshipIndex = "1";
    EXPECT_EQ(Send(*web, open), 7) << "no copy is edited";
    CNBRequestAddFieldRelationships add;
    EXPECT_EQ(Send(*web, add), 7);
    ASSERT_EQ(OpenRelationships(*web), 0);
    CNBRequestUpdateFieldValueRelationships store;
    store.m_strRelationshipIndex = "1";
    EXPECT_EQ(Send(*web, store), 6) << "no relationship is open";
    // Valid indexes run from 1 to the number of relationships in the copy, which is still empty
    // here. Empty and non-numeric text get the same answer as a number outside that range.
    for (const char* index : {"", "0", "2", "x"}) {
        SCOPED_TRACE(index);
        open.m_strRelationshipIndex = index;
        EXPECT_EQ(Send(*web, open), 6);
    }
    const std::string index = AddProductToComponent(*web);
    // The first relationship added gets 1, which shows that the copy started empty.
    EXPECT_EQ(index, "1");
    // A deleted relationship cannot be opened, nor listed.
    NBRemoveRelationshipRequest remove;
    remove.m_strRelationshipIndex = index.c_str();
    EXPECT_EQ(Send(*web, remove), 0);
    open.m_strRelationshipIndex = index.c_str();
    // A deleted index is answered like one that never existed.
    EXPECT_EQ(Send(*web, open), 6);
    CNBRequestLoadFormFieldRelationships form;
    auto shown = Typed<CNBRequestLoadFormFieldRelationshipsResp>(web->HandleRequest(form));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->m_relationships);
    EXPECT_EQ(shown->m_relationships->GetCount(), 0);
}

TEST_F(FieldConfigEditingTest, TheFormOffersNoFieldTwiceAsAChild) {
    std::unique_ptr<CNBUserSession> web = LoggedOn(CNBSession::kFlagWeb);
    ASSERT_EQ(OpenRelationships(*web), 0);
    AddProductToComponent(*web);
    // Loading the form a second time keeps the copy, so the relationship added in between is still
    // listed.
    CNBRequestLoadFormFieldRelationships form;
    form.m_nValue = 24;  // the component, now a child of the product
    auto shown = Typed<CNBRequestLoadFormFieldRelationshipsResp>(web->HandleRequest(form));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetStatus(), 0);
    ASSERT_TRUE(shown->m_relationships);
    ASSERT_EQ(shown->m_relationships->GetCount(), 1);
    CNBString title;
    // The list uses the relationship's index as the item id, so 1 is the one just added.
    shown->m_relationships->GetTextForId(1, title);
    EXPECT_NE(std::string(title.GetText()).find("&nbsp;-&gt;&nbsp;"), std::string::npos);
    const CNBDropdownData* parents = shown->m_parentFields.Get();
    // The field sent as m_nValue comes back as the selected parent, and the child list is built
    // for it.
    EXPECT_EQ(parents->GetItemId(parents->GetSelection()), 24);
    const CNBDropdownData* children = shown->m_childFields.Get();
    // Index 0 stands for not found. Offering the product as a child of the component would close a
    // loop, as the component is already the product's child.
    EXPECT_EQ(children->FindIndexById(24), 0) << "itself";
    EXPECT_EQ(children->FindIndexById(3), 0) << "its parent";
    // Without this check an empty child list would pass both lookups above.
    EXPECT_GT(children->GetCount(), 0);
}

}  // namespace
}  // namespace nb_user_session_test
