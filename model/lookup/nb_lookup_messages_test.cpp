/*
 * Tests the texts, dropdown choices and rule checks of CNBLookup, mostly as tables of inputs with
 * the exact expected output. Status and name lookups are static and run without setup. The other
 * tests mostly use a fixture whose small workflow, users, filters and labels are handed to the
 * lookup before each test, while a lookup named bare, with no workflow, covers the failure paths.
 * Expected strings are compared whole, so a change of wording, order or separator in the lookup
 * fails here. Messages from validation collect in a string list, and several tests check that list
 * once after many calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "common/test_support.h"
#include "model/fields/field_display_name.h"
#include "model/filters/filter.h"
#include "model/lookup/nb_lookup.h"
#include "model/mail/email_template.h"
#include "model/rules/auto_assign_rule.h"
#include "model/rules/filter_rule.h"
#include "model/rules/notify_rule.h"
#include "model/rules/rule_manager.h"
#include "model/users/user.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

// One dropdown row as a value, so a whole dropdown can be compared with a literal vector in a
// single EXPECT_EQ. Both id and text take part in the comparison, and the vector adds row order
// and row count.
struct DropdownEntry {
    int32_t id;
    std::string text;
    bool operator==(const DropdownEntry& other) const {
        return id == other.id && text == other.text;
    }
};

// Copies a dropdown into a vector in display order. Item positions start at 1, so the loop runs
// from 1 up to and including GetCount(); an empty dropdown gives an empty vector.
std::vector<DropdownEntry> DropdownEntries(const CNBDropdownData& dropdown) {
    std::vector<DropdownEntry> out;
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        // Both outputs are declared inside the loop, so no row can inherit the id or text of the
        // row before it.
        int32_t id = 0;
        CNBString text;
        dropdown.GetItem(i, &id, &text);
        out.push_back({id, text.GetText()});
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DropdownEntry. Without it a failed comparison would print the raw bytes of the struct instead of
// its id and text.
void PrintTo(const DropdownEntry& e, std::ostream* os) {
    *os << "{" << e.id << ", \"" << e.text << "\"}";
}

// A project of three states, four events, three users, two filters and two
// mail templates.
class LookupMessagesTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so tests may change m_lookup freely. Ids are spread by
    // kind (states 1 to 3, users 5 to 7, events 10 to 14, filters 40 and 41), so an id used for
    // the wrong kind finds nothing. Mail templates are left out here because one test needs a
    // lookup that has none.
    void SetUp() override {
        m_flow.State(1, "Open");
        m_flow.State(2, "Fixed");
        // Parked is inactive yet still allows event 10 through its transition below. It must
        // therefore be missing from the choice lists because of its own flag and not for want of
        // an event.
        m_flow.State(3, "Parked", kStateAttributeOpen, false);
        // Event 10 is the one that makes Open an auto-assign state: it assigns, it is active, and
        // its only result entry is 0, which leaves the state as it is. Event 11 fails on two
        // counts, having no assign effect and moving to state 2.
        m_flow.Event(10, "Assign", {0}, kAssignEffectAssigns);
        m_flow.Event(11, "Fix", {2});
        // Event 12 matches event 10 except that it is inactive, and event 14 below matches it
        // except that it is deleted. Tests can then tell each of these two conditions apart from
        // an id that does not exist, such as 99.
        CDefectEventDefinition* retired = m_flow.Event(12, "Retired", {0}, kAssignEffectAssigns);
        retired->SetActive(false);
        // No transition uses event 13, yet it is expected among the last-event user choices. That
        // shows those choices come from the list of events and not from what the states allow.
        m_flow.Event(13, "Estimate", {0}, kAssignEffectAssigns);
        m_flow.Event(14, "Dropped", {0}, kAssignEffectAssigns)->SetDeleted(true);
        m_flow.Transition(1, {10, 11});
        m_flow.Transition(2, {11, 12});
        m_flow.Transition(3, {10});
        m_lookup.SetWorkflow(&m_flow.Workflow());

        // Each list is built under a unique_ptr and given away with release(), after which this
        // function no longer frees it. Nothing here may use the list after that call.
        auto users = std::make_unique<CUserList>();
        users->AddItem(MakeUser(5, "Ann", "Lee").release());
        users->AddItem(MakeUser(6, "Bo", "Ng").release());
        users->AddItem(MakeUser(7, "Cy", "Ode").release());
        m_lookup.SetList(NBKindCode("user"), users.release(), true);

        auto filters = std::make_unique<CFilterBaseList>();
        // Filter 40 is the free one in the rule tests. Filter 41 is used by a listed rule in the
        // auto-assign test, and 49 is left undefined to act as an unknown filter.
        for (int32_t id : {40, 41}) {
            auto* filter = new CFilterBase;
            filter->SetRecordID(id);
            filter->SetName(id == 40 ? "Mine" : "Open");
            filters->AddItem(filter);
        }
        m_lookup.SetList(NBKindCode("dflt"), filters.release(), true);

        auto labels = std::make_unique<CFieldDisplayNameList>();
        // The only label set, and the source of the word Reporter in the expected texts for
        // kRuleTargetFoundBy, such as "First Reporter user".
        labels->AddLabel(26018, "Reporter");
        m_lookup.SetLabels(labels.release(), true);
    }

    // Builds a user with both name parts set, because rule descriptions print them joined by a
    // space: user 5 appears as "Ann Lee". The caller owns the result until it releases it into a
    // list.
    static std::unique_ptr<CUser> MakeUser(int32_t id, const char* first, const char* last) {
        auto user = std::make_unique<CUser>();
        user->SetRecordID(id);
        user->SetFirstName(first);
        user->SetLastName(last);
        user->SetEmailType(1);
        user->SetEmailAddress("x@example.org");
        return user;
    }

    // Adds template 70, which is usable, and 72, which is deleted; 71 is left undefined on
    // purpose. A test calls this itself, so it can first check the behaviour without a template
    // list.
    void AttachTemplates() {
        auto templates = std::make_unique<CEmailTemplateBaseList>();
        auto* mail = new CEmailTemplateBase;
        mail->SetRecordID(70);
        mail->SetName("Standard");
        templates->AddItem(mail);
        auto* dropped = new CEmailTemplateBase;
        dropped->SetRecordID(72);
        dropped->SetDeleted(true);
        templates->AddItem(dropped);
        m_lookup.SetEmailTemplates(templates.release(), true);
    }

    // Adds one action to the rule and returns a raw pointer, so a test can still change its type
    // or mark it deleted. The pointer belongs to the rule's action list and must not be deleted or
    // used after the rule is gone.
    static CRuleAction* AddAction(CFilterRule& rule, int32_t target, int32_t option = 0,
                                  std::vector<int32_t> users = {}) {
        auto* action = new CRuleAction;
        // Type 1 is a type that DescribeAssignAction accepts; the describe test sets 0 and 3
        // afterwards to get a failure.
        action->SetActionType(1);
        action->SetTarget(target);
        action->SetOption(option);
        CAdvDynamicArray ids(4);
        for (int32_t id : users) {
            // The step through uint32_t keeps a negative id from being sign-extended if ListValue
            // is wider than 32 bits.
            ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        action->SetUserIds(ids);
        rule.GetActions().AddItem(action);
        return action;
    }

    // Declared before m_lookup so that it is destroyed after it. The lookup is given a pointer to
    // the workflow inside this builder, and swapping the two members would let that workflow die
    // first.
    CWorkflowBuilder m_flow;
    CNBLookup m_lookup;
};

// ---- status codes

struct StatusCase {
    // Each code has one row, but codes may share a title and text, as 3, 4 and 178 do, or 22 and
    // 35.
    int32_t code;
    const char* title;
    const char* text;
};

// clang-format off
const StatusCase kStatusCases[] = {
    {0, "No Error", "No Error occurred."},
    {1, "Error Opening Project", "Either the project is not open on the server or the project name is incorrect."},
    {2, "Parameter Error", "The web page you just accessed is not passing the proper parameters to Nimbra Web."},
    {3, "Unknown Username or Password", "The username or password you entered is not valid for the specified project."},
    {4, "Unknown Username or Password", "The username or password you entered is not valid for the specified project."},
    {178, "Unknown Username or Password", "The username or password you entered is not valid for the specified project."},
    {5, "Security Error", "You do not have sufficient security clearance to perform this function."},
    {6, "Database Error", "The specified record was not found."},
    {7, "Session Error", "The web page submitted a request for a record that is no longer in an active view/edit session. Possibly due to the use of the Back button to access a cached web page."},
    {8, "Login Error", "The specified user is already logged in on another browser or Nimbra client."},
    {9, "Server Error", "Cannot connect to Nimbra Web server. Either the server is down or the connection parameters are invalid."},
    {10, "Network Error", "An error occurred while transferring information between the web server plug-in and Nimbra Web server."},
    {11, "Parameter Error", "The web page you just accessed is passing invalid parameters to Nimbra Web."},
    {12, "Database Error", "An error occurred while accessing the database."},
    {14, "Missing Web Page", "A web page is missing. Please verify your configuration has all Nimbra web pages installed."},
    {15, "Unsupported Command", "A comment specified on a web page is not supported at this time."},
    {16, "Error", "An error occurred."},
    {17, "Not Logged In", "Cannot complete the request. You are not logged into the project. If you were logged in, it is possible your connection timed out."},
    {18, "Error during Multi-Select Operation", "An error occurred while processing one or more of the selected items."},
    {22, "Project Lock Error", "Could not obtain record lock."},
    {35, "Project Lock Error", "Could not obtain record lock."},
    {23, "Data Validation Error", "Invalid data could not be saved."},
    {24, "Merge Warning", "Conflicts detected during merge."},
    {68, "Nimbra Pro", "There were no release notes to return."},
    {86, "Duplicate Name", "An item with that name already exists, please enter a unique name."},
    {100, "Report File Creation Failure", "The server encountered an error creating the report file."},
    {101, "No Style Sheet Available", "The stylesheet selected for the report no longer exists on the server."},
    {102, "Invalid Style Sheet", "The stylesheet selected for the report was invalid. Please verify that the selected stylesheet contains valid xsl for the report selected."},
    {103, "Report Building Error", "An error was encountered building the report. Please verify that the stylesheet selected for the report contains valid xsl for the report selected."},
    {104, "Generated File Too Large", "The generated report file was larger than the maximum report size set for the server."},
    {105, "Data validation error", "A data parameter for this chart is invalid."},
    {107, "Error", ""},
    {108, "Inactive User", "The user is marked inactive for this project."},
    {127, "Login Error", "The Nimbra Pro Server was unable to communicate with the Keyholm.  Please see your administrator for help."},
    {148, "Change Password", "Your password has expired.  You will need to enter a new one on the next screen."},
    {157, "Password Conflict", "Passwords must match."},
    {158, "Promote User Error", "The selected user is already a global user."},
    {171, "Check Spelling", "Unable to check spelling because spell checking has been disabled for the web client."},
    {174, "Invalid Hyperlink", "This Nimbra Pro hyperlink is not valid."},
    {177, "Hyperlink Logon Error", "You are already logged in to Nimbra Pro and editing an item. Please log out and then retry the hyperlink."},
    {179, "Hyperlink Logon Error", "The username specified does not match the username of the user the hyperlink is for."},
    {184, "Valid URL", "The Nimbra Pro CGI URL you entered is valid."},
    {185, "Invalid Signature", "The signature is invalid.  Please re-enter the signature component(s)."},
    {187, "Password Confirmation Failure", "Cannot save this user because the passwords do not match.  Make sure you have typed in the correct password to confirm your password."},
    {196, "Server is Busy", "The request could not be completed because the server was busy."},
    {202, "Too Many List Items Requested", "The list window cannot be displayed because too many items were requested. Try selecting a different filter."},
    {204, "Project Error", "The selected project is currently being loaded, upgraded, or converted. Try again when it has completed."},
    {205, "Login Error", "You cannot logon while an administrative user has the server database locked."},
    {206, "Server Database Conversion", "Unable to lock the server database."},
    {207, "Login Error", "Users cannot login to this server until it is restarted."},
    {208, "Login Error", "Users cannot login to this server while the server database is being converted."},
    {215, "Database Error", "The Nimbra Pro Server was unable to communicate with the RDBMS database server.  Please see your administrator for help."},
    {216, "Database Error", "The request could not be completed because there were no available RDBMS connections. Try again."},
    {217, "Database Error", "The request could not be completed because the RDBMS connection pool was busy. Try again."},
    {218, "Login Error", "Another user is attempting to start the server database conversion process on the keyholm. Logins are not allowed."},
    {219, "Project Creation Error.", "A project with the specified name already exists in the selected database."},
    {221, "Link Definition Error", "The selected link definition is currently in use and cannot be deleted."},
    {255, "Unknown Error", "An unknown error occurred"},
};
// clang-format on

TEST(LookupMessagesStatusTest, EveryListedCodeHasItsTitleAndText) {
    // Guards against a row being dropped or added unnoticed. The number must be changed together
    // with the table, and the next test also depends on the table being complete, since it treats
    // whatever is not listed as unknown.
    ASSERT_EQ(std::size(kStatusCases), 58u);
    for (const StatusCase& c : kStatusCases) {
        // Both strings start with old content to prove that the call replaces it. This matters
        // most for code 107, whose text is empty: a lookup that skipped the assignment would leave
        // "stale" behind.
        CNBString title("stale");
        CNBString text("stale");
        CNBLookup::GetStatusTitleAndText(c.code, title, text);
        EXPECT_STREQ(title.GetText(), c.title) << c.code;
        EXPECT_STREQ(text.GetText(), c.text) << c.code;
    }
}

// Walks the codes from -2 to 300, which covers the negative side, the gaps and the space above
// 255, the highest listed code. Code 13, for example, is in no row and must give "Unknown error 13
// occurred."
TEST(LookupMessagesStatusTest, EveryOtherCodeIsUnknown) {
    std::set<int32_t> listed;
    for (const StatusCase& c : kStatusCases) {
        // Code 255 has the same title as the fallback but a fixed text without a number, so it has
        // to be skipped here like the other listed codes.
        listed.insert(c.code);
    }
    for (int32_t code = -2; code <= 300; ++code) {
        if (listed.count(code)) {
            continue;
        }
        CNBString title;
        CNBString text;
        CNBLookup::GetStatusTitleAndText(code, title, text);
        EXPECT_STREQ(title.GetText(), "Unknown Error") << code;
        EXPECT_EQ(std::string(text.GetText()),
                  "Unknown error " + std::to_string(code) + " occurred.");
    }
}

// ---- change origins and small texts

TEST(LookupMessagesNamesTest, ModificationSourcesAndTypes) {
    // The position in the vector is the code passed to the lookup. The last entry repeats the
    // first on purpose: it stands for code 12, the first one past the known sources, which must
    // fall back to the default text.
    const std::vector<std::string> sources = {"No Modification Source defined",
                                              "Win32 Client/Add-in",
                                              "Web Client",
                                              "SOAP Client",
                                              "Text Import",
                                              "XML Import",
                                              "Manual Fenlark Import",
                                              "Email Import",
                                              "Automatic Fenlark Import",
                                              "Postrill",
                                              "Tarnwell DLL",
                                              "Nimbra Pro Server",
                                              "No Modification Source defined"};
    // Laid out like the sources, with code 19 as the first one out of range. The two numberings
    // are independent: "XML Import" is source 5 but type 10, and "Text Import" is source 4 but
    // type 11.
    const std::vector<std::string> types = {"No Modification Type defined",
                                            "Edit Defect Dialog",
                                            "List Window Defect Events",
                                            "List Window Renumbering",
                                            "List Window Bulk Field Changes",
                                            "List Window Merging Defects",
                                            "List Window Duplicating Defects",
                                            "List Window Deleting Defects",
                                            "Deleting Historical Information",
                                            "System deletion of merged defect",
                                            "XML Import",
                                            "Text Import",
                                            "Manually imported fenlark files",
                                            "Automatic imported E-mail",
                                            "Automatic imported fenlark files",
                                            "Postrill entry",
                                            "Defect Number Assignment",
                                            "Automatic from Tarnwell",
                                            "Automatic from Nimbra Pro",
                                            "No Modification Type defined"};
    // The same string serves every call, so each lookup has to replace the name left by the one
    // before.
    CNBString text;
    for (size_t n = 0; n < sources.size(); ++n) {
        CNBLookup::GetModificationSourceName(static_cast<int32_t>(n), text);
        EXPECT_EQ(text.GetText(), sources[n]) << n;
    }
    for (size_t n = 0; n < types.size(); ++n) {
        CNBLookup::GetModificationTypeName(static_cast<int32_t>(n), text);
        EXPECT_EQ(text.GetText(), types[n]) << n;
    }
    // Negative codes take the same fallback as codes that are too large.
    CNBLookup::GetModificationSourceName(-1, text);
    EXPECT_STREQ(text.GetText(), "No Modification Source defined");
    CNBLookup::GetModificationTypeName(-1, text);
    EXPECT_STREQ(text.GetText(), "No Modification Type defined");
}

TEST(LookupMessagesNamesTest, SmallTexts) {
    CNBString text("x");
    // The function both changes its argument and returns it as a string, so the two results are
    // checked separately.
    EXPECT_STREQ(CNBLookup::SetNotFoundText(text).GetText(), "<not found>");
    EXPECT_STREQ(text.GetText(), "<not found>");
    EXPECT_STREQ(CNBLookup::GetNotSetText(), "<not set>");
    EXPECT_STREQ(CNBLookup::GetNoAutoAssignStatesMessage(),
                 "Auto-assignment rules cannot be configured because no states are in transition "
                 "with an active event that results in a new assignment and only allows <No "
                 "State Change> as the resulting state.");
    // Starts with one row to show that the not-found entry is added after existing rows. It
    // carries the id -1, which sets it apart from the real row with id 4.
    CNBDropdownData dropdown;
    dropdown.InsertItem(-1, 4, "four");
    CNBLookup::AddNotFoundEntry(dropdown);
    EXPECT_EQ(DropdownEntries(dropdown),
              (std::vector<DropdownEntry>{{4, "four"}, {-1, "<not found>"}}));
}

// ---- mail reasons

struct MailCase {
    const char* name;
    // In these rows type 1 can be mailed through SMTP or MAPI, type 2 needs MAPI, and type 3 is
    // refused whatever else is set. Type 0 stands for a type with no rule of its own and only
    // needs some mail transport.
    int32_t type;
    const char* address;
    bool active;
    // The enabled flag counts only when this is true. The row "local disabled ok" has enabled off
    // and global off, and the user can still be mailed.
    bool global;
    bool enabled;
    // Passed as an argument to the call, while smtp and mapi below are settings stored in the
    // lookup.
    bool projectMail;
    bool smtp;
    bool mapi;
    const char* reason;  // empty: the user can be mailed
};

// clang-format off
const MailCase kMailCases[] = {
    // Each row breaks the first rule that applies; the rows below it keep the
    // earlier ones satisfied, so the order is shown as well.
    {"other beats all",    3, "",  false, true,  false, false, false, false, "the selected email address type is 'Other'."},
    {"no address",         1, "",  false, true,  false, false, false, false, "no email address is specified."},
    {"inactive",           1, "a", false, true,  false, false, false, false, "the user is marked as 'inactive'."},
    {"globally inactive",  1, "a", true,  true,  false, false, false, false, "the user is marked as 'globally inactive'."},
    {"local disabled ok",  1, "a", true,  false, false, true,  true,  false, ""},
    {"project off",        1, "a", true,  false, true,  false, false, false, "the sending of mail is not enabled for this project."},
    {"smtp no server",     1, "a", true,  false, true,  true,  false, false, "sending mail via SMTP or MAPI is not configured on the server."},
    {"smtp via mapi",      1, "a", true,  false, true,  true,  false, true,  ""},
    {"smtp ok",            1, "a", true,  false, true,  true,  true,  false, ""},
    {"mapi without mapi",  2, "a", true,  false, true,  true,  true,  false, "sending mail via MAPI is not configured on the server."},
    {"mapi ok",            2, "a", true,  false, true,  true,  false, true,  ""},
    {"other type no mail", 0, "a", true,  false, true,  true,  false, false, "the sending of mail is not enabled on the server."},
    {"other type ok",      0, "a", true,  false, true,  true,  true,  false, ""},
};
// clang-format on

TEST_F(LookupMessagesTest, CannotMailReasonsInOrder) {
    // The settings of the lookup carry over from row to row, so both transport flags are set again
    // for each row. The user is new every time.
    for (const MailCase& c : kMailCases) {
        CUser user;
        user.SetEmailType(c.type);
        user.SetEmailAddress(c.address);
        user.SetActive(c.active);
        user.SetGlobal(c.global);
        user.SetEnabled(c.enabled);
        m_lookup.SetSmtpConfigured(c.smtp);
        m_lookup.SetMapiConfigured(c.mapi);
        // Either transport is enough for the server to count as configured, although a type 2 user
        // still cannot be mailed with SMTP alone.
        EXPECT_EQ(m_lookup.IsServerMailConfigured(), c.smtp || c.mapi);
        // For the rows without a reason the call must clear this text, because an empty result is
        // how it reports that mail is possible.
        CNBString text("stale");
        m_lookup.GetCannotMailReason(&user, false, c.projectMail, text);
        const std::string expected =
            *c.reason ? std::string("This user cannot be sent email because ") + c.reason : "";
        EXPECT_EQ(text.GetText(), expected) << c.name;
    }
}

// Checks the start of the sentence apart from the reason. Address type 3 gives the same first
// reason in both calls, so only the subject can differ.
TEST_F(LookupMessagesTest, CannotMailPrefixes) {
    CUser customer;
    customer.SetCustomer(true);
    customer.SetEmailType(3);
    CNBString text;
    m_lookup.GetCannotMailReason(&customer, false, true, text);
    EXPECT_STREQ(text.GetText(),
                 "This customer cannot be sent email because the selected email address type is "
                 "'Other'.");
    // The second argument addresses the user directly. It wins over the customer flag, so the text
    // begins with "You" and not with "This customer".
    m_lookup.GetCannotMailReason(&customer, true, true, text);
    EXPECT_STREQ(text.GetText(),
                 "You cannot be sent email because the selected email address type is 'Other'.");
    text.Assign("stale");
    // A null user is accepted and gives an empty text, replacing the old content.
    m_lookup.GetCannotMailReason(nullptr, false, true, text);
    EXPECT_TRUE(text.IsEmpty());
}

// ---- rule choices

TEST_F(LookupMessagesTest, NotifyChoicesWithRuleCounts) {
    // Fills a manager with rules in three choices and checks the counts added to the rows. A
    // choice without live rules gets no count at all, not a zero.
    CNotifyRulesManager manager;
    auto created = std::make_unique<CNotifyRule>();
    created->SetRuleType(kRuleTypeCreated);
    manager.AddRule(std::move(created));
    // Two rules for the same choice, the second one disabled. Both count towards the total but
    // only one as enabled, which gives "[2 rules, 1 enabled]".
    for (bool disabled : {false, true}) {
        auto entered = std::make_unique<CNotifyRule>();
        entered->SetRuleType(kRuleTypeStateChange);
        // The option is the id of the state entered. State rows use 101 plus that id, so Fixed,
        // state 2, is row 103 and Open is row 102; row 100 covers any change of state.
        entered->SetTypeOption(2);
        entered->SetDisabled(disabled);
        manager.AddRule(std::move(entered));
    }
    // A deleted rule counts for nothing; its list stays without a count.
    auto gone = std::make_unique<CNotifyRule>();
    gone->SetRuleType(kRuleTypeMerged);
    gone->SetRecordID(3);
    gone->SetDeleted(true);
    manager.AddRule(std::move(gone));

    CNBDropdownData dropdown;
    m_lookup.FillRuleManagerChoices(dropdown, &manager, 3);
    // Row 8 comes first although the ids after it rise from 2. Parked has no row because it is
    // inactive. The %DFUS_L% mark stays in the text as it is, so this call does not replace it.
    EXPECT_EQ(DropdownEntries(dropdown),
              (std::vector<DropdownEntry>{
                  {8, "%DFUS_L% is assigned to me"},
                  {2, "%DFUS_L% is created [1 rules, 1 enabled]"},
                  {3, "%DFUS_L% is merged"},
                  {4, "%DFUS_L% is assigned a number"},
                  {5, "%DFUS_L% is renumbered"},
                  {6, "%DFUS_L% is changed"},
                  {7, "%DFUS_L% has action added, edited, or deleted"},
                  {100, "%DFUS_L% is changing state"},
                  {102, "%DFUS_L% enters Open state"},
                  {103, "%DFUS_L% enters Fixed state [2 rules, 1 enabled]"},
              }));
    // The selection is a position counted from 1 and not an id, so it points at the row with id 8.
    EXPECT_EQ(dropdown.GetSelection(), 1);

    CNBDropdownData assigned;
    // With 1 as the last argument the first row reads "is assigned", where the call above with 3
    // gave "is assigned to me". The id stays 8, so only the wording depends on this value.
    m_lookup.FillNotifyRuleChoices(assigned, 1);
    EXPECT_EQ(DropdownEntries(assigned).front(), (DropdownEntry{8, "%DFUS_L% is assigned"}));
}

TEST_F(LookupMessagesTest, AutoAssignChoicesAndCounts) {
    // Open and Parked allow the in-place assignment event 10; Parked is
    // inactive, Fixed only has the inactive event 12.
    EXPECT_TRUE(m_lookup.HasAutoAssignStates());
    CAutoAssignRulesManager manager;
    auto rule = std::make_unique<CAutoAssignRule>();
    rule->SetTypeOption(1);
    rule->SetOrder(1);
    manager.AddRule(std::move(rule));
    CNBDropdownData dropdown;
    m_lookup.FillRuleManagerChoices(dropdown, &manager, 0);
    // Only Open is left: Parked is inactive, and Fixed has event 11, which does not assign, and
    // event 12, which is inactive. Here the row id is the plain state id 1, matching the rule's
    // type option, without the offset used for notify rules.
    EXPECT_EQ(DropdownEntries(dropdown),
              (std::vector<DropdownEntry>{{1, "%DFUS_L% enters Open state [1 rules, 1 enabled]"}}));

    // The choices depend on the type of the manager. One that is neither for notify nor for
    // auto-assign rules adds no rows.
    CFilterRulesManager plain;
    CNBDropdownData none;
    m_lookup.FillRuleManagerChoices(none, &plain, 0);
    EXPECT_EQ(none.GetCount(), 0);
}

// Uses its own workflow, because the fixture always has a usable state. Event 11 leaves the state
// unchanged here but has no assign effect, so both conditions are needed and not just one.
TEST(LookupMessagesChoicesTest, NoAutoAssignStates) {
    CWorkflowBuilder flow;
    flow.State(1, "Open");
    flow.Event(11, "Fix", {0});  // does not assign
    flow.Transition(1, {11});
    CNBLookup lookup;
    // Asked before a workflow is set, the lookup answers false and does not fail.
    EXPECT_FALSE(lookup.HasAutoAssignStates());
    lookup.SetWorkflow(&flow.Workflow());
    EXPECT_FALSE(lookup.HasAutoAssignStates());
    CNBDropdownData dropdown;
    lookup.FillAutoAssignRuleChoices(dropdown);
    EXPECT_EQ(dropdown.GetCount(), 0);
}

// Events 10, 11 and 13 are listed; 12 is inactive and 14 is deleted. Whether an event assigns
// makes no difference, as Fix is included. The row id is the event id, and the mode, 1 or 2, only
// changes the opening words.
TEST_F(LookupMessagesTest, LastEventUserChoicesByMode) {
    CNBDropdownData assign;
    m_lookup.AddLastEventUserChoices(assign, 1);
    EXPECT_EQ(DropdownEntries(assign),
              (std::vector<DropdownEntry>{
                  {10, "Assign to the last user(s) to enter a(n) Assign event"},
                  {11, "Assign to the last user(s) to enter a(n) Fix event"},
                  {13, "Assign to the last user(s) to enter a(n) Estimate event"}}));
    CNBDropdownData send;
    m_lookup.AddLastEventUserChoices(send, 2);
    ASSERT_EQ(send.GetCount(), 3);
    EXPECT_EQ(DropdownEntries(send)[1],
              (DropdownEntry{11, "Send to the last user(s) to enter a(n) Fix event"}));
}

// ---- rule descriptions

TEST_F(LookupMessagesTest, DescribeAssignActionByTarget) {
    // The text is what the call appends. When ok is false a text is still written, so callers must
    // look at the return value to learn that something was missing.
    struct Case {
        int32_t target;
        int32_t option;
        std::vector<int32_t> users;
        bool ok;
        const char* text;
    };
    const Case cases[] = {
        {kRuleTargetNobody, 0, {}, true, "Make it unassigned"},
        {kRuleTargetEnteredBy, 0, {}, true, "Entered by user"},
        {kRuleTargetFoundBy, 1, {}, true, "First Reporter user"},
        {kRuleTargetFoundBy, 2, {}, true, "Last Reporter user"},
        {kRuleTargetFoundBy, 3, {}, true, "Every Reporter user"},
        {kRuleTargetEventUsers, 11, {}, true, "Last user(s) to enter a(n) Fix event"},
        {kRuleTargetEventUsers, 99, {}, false, "not found"},
        {kRuleTargetEventUsers, 14, {}, false, "not found"},
        {kRuleTargetListedUsers, 0, {5, 7}, true, "Ann Lee;Cy Ode"},
        {kRuleTargetListedUsers, 0, {5, 99}, false, "Ann Lee;not found"},
        {kRuleTargetAssignedUsers, 0, {}, true, "All assigned users"},
    };
    for (const Case& c : cases) {
        // A new rule for each row, because AddAction only ever adds and the earlier actions would
        // otherwise stay in place.
        CFilterRule rule;
        const CRuleAction* action = AddAction(rule, c.target, c.option, c.users);
        // Starts with a prefix to show that the description is appended and the existing text
        // kept. For users 5 and 99 the result is "> Ann Lee;not found": one missing user makes the
        // call fail, but the names that were found remain.
        CNBString text("> ");
        EXPECT_EQ(m_lookup.DescribeAssignAction(action, text), c.ok) << c.text;
        EXPECT_EQ(std::string(text.GetText()), std::string("> ") + c.text);
    }
    // Types 0 and 3 are not described even though the target itself is valid.
    for (int32_t type : {0, 3}) {
        CFilterRule rule;
        CRuleAction* action = AddAction(rule, kRuleTargetNobody);
        action->SetActionType(type);
        CNBString text;
        EXPECT_FALSE(m_lookup.DescribeAssignAction(action, text));
        EXPECT_STREQ(text.GetText(), "not found");
    }
}

TEST_F(LookupMessagesTest, DescribeActionsJoinsLiveOnesAndCuts) {
    CAutoAssignRule rule;
    rule.SetEventId(10);
    AddAction(rule, kRuleTargetEnteredBy);
    // The deleted action sits between two live ones, so the result also shows that skipping it
    // leaves no doubled separator.
    CRuleAction* dropped = AddAction(rule, kRuleTargetNobody);
    dropped->SetRecordID(4);
    dropped->SetDeleted(true);
    AddAction(rule, kRuleTargetAssignedUsers);

    CNBString text;
    // Actions are joined by a semicolon and a space, unlike users within one action, which have no
    // space. A limit of -1 means the text is not cut.
    EXPECT_TRUE(m_lookup.DescribeAssignActions(&rule.GetActions(), text, -1));
    EXPECT_STREQ(text.GetText(), "Entered by user; All assigned users");
    // The text must be emptied between calls because these methods append.
    text.Empty();
    // The limit includes the three dots: "Entered" has 7 characters and the dots bring it to 10.
    // Cutting does not count as a failure, so the result is still true.
    EXPECT_TRUE(m_lookup.DescribeAssignActions(&rule.GetActions(), text, 10));
    EXPECT_STREQ(text.GetText(), "Entered...");

    text.Empty();
    EXPECT_TRUE(m_lookup.DescribeAutoAssignRule(&rule, text, -1));
    EXPECT_STREQ(text.GetText(), "Assign to Entered by user; All assigned users");

    // Event 77 does not exist. The describe call for the actions now returns false, while the one
    // for the whole rule below still returns true, so the latter cannot be used to detect missing
    // references.
    AddAction(rule, kRuleTargetEventUsers, 77);
    text.Empty();
    EXPECT_FALSE(m_lookup.DescribeAssignActions(&rule.GetActions(), text, -1));
    EXPECT_STREQ(text.GetText(), "Entered by user; All assigned users; not found");
    text.Empty();
    EXPECT_TRUE(m_lookup.DescribeAutoAssignRule(&rule, text, -1));

    // Without a workflow the rule gets no description, yet the call returns true. A null rule
    // behaves the same way, so an empty text is the only sign.
    CNBLookup bare;
    text.Empty();
    EXPECT_TRUE(bare.DescribeAutoAssignRule(&rule, text, -1));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(m_lookup.DescribeAutoAssignRule(nullptr, text, -1));
    EXPECT_TRUE(text.IsEmpty());
}

// ---- rule checks

TEST_F(LookupMessagesTest, ValidateRuleParametersAndWorkflow) {
    // The list, the manager and the workflow are needed before a rule can be checked at all. The
    // messages of four calls gather in one list, and the last call, which passes, must add
    // nothing: hence three entries.
    CNotifyRuleList list;
    CNotifyRulesManager manager;
    CNotifyRule rule;
    rule.SetName("r");
    AddAction(rule, kRuleTargetEnteredBy);
    CNBStringList messages;
    EXPECT_FALSE(m_lookup.ValidateRule(&rule, nullptr, &manager, messages, false));
    EXPECT_FALSE(m_lookup.ValidateRule(&rule, &list, nullptr, messages, false));
    CNBLookup bare;
    EXPECT_FALSE(bare.ValidateRule(&rule, &list, &manager, messages, false));
    EXPECT_TRUE(m_lookup.ValidateRule(&rule, &list, &manager, messages, false));
    EXPECT_EQ(Texts(messages),
              (std::vector<std::string>{
                  "Invalid parameters were passed to the CNBLookup::ValidateRule(...).",
                  "Invalid parameters were passed to the CNBLookup::ValidateRule(...).",
                  "The workflow configuration was unable to be retrieved."}));
}

TEST_F(LookupMessagesTest, ValidateRuleChecks) {
    // A row with a null message must pass and leave the message list empty. Each failing row
    // breaks one rule only, so exactly one message is expected.
    struct Case {
        const char* name;
        const char* ruleName;
        int32_t filterId;
        // Filter 0 means no filter and is accepted here, while -1 and the unknown 49 are both
        // refused.
        int32_t target;
        int32_t option;
        int32_t userCount;
        // Leaves out the checks of name and filter but not those of the action. "own checks
        // skipped" passes with a taken name and an unknown filter, while "event gone" still fails
        // with the flag on.
        bool skip;
        const char* message;  // null: passes
    };
    const Case cases[] = {
        {"valid", "Mine", 40, kRuleTargetEnteredBy, 0, 0, false, nullptr},
        {"every issue", "Mine", 0, kRuleTargetEnteredBy, 0, 0, false, nullptr},
        {"manager check", "", 40, kRuleTargetEnteredBy, 0, 0, false,
         "Rule names must be between 1 and 100 characters."},
        {"duplicate name", "Taken", 40, kRuleTargetEnteredBy, 0, 0, false,
         "The rule name you entered is not unique within this rule set.  Please enter a unique "
         "rule name."},
        {"name of a deleted rule", "Gone", 40, kRuleTargetEnteredBy, 0, 0, false, nullptr},
        {"case differs", "taken", 40, kRuleTargetEnteredBy, 0, 0, false, nullptr},
        {"unknown filter", "Mine", 49, kRuleTargetEnteredBy, 0, 0, false,
         "This rule has an invalid filter specified."},
        {"deleted filter mark", "Mine", -1, kRuleTargetEnteredBy, 0, 0, false,
         "This rule has an invalid filter specified."},
        {"own checks skipped", "Taken", 49, kRuleTargetEnteredBy, 0, 0, true, nullptr},
        {"event active", "Mine", 40, kRuleTargetEventUsers, 10, 0, false, nullptr},
        {"event inactive", "Mine", 40, kRuleTargetEventUsers, 12, 0, false,
         "This rule's action is referencing an invalid state."},
        {"event gone", "Mine", 40, kRuleTargetEventUsers, 99, 0, true,
         "This rule's action is referencing an invalid state."},
        {"event deleted", "Mine", 40, kRuleTargetEventUsers, 14, 0, false,
         "This rule's action is referencing an invalid state."},
        {"363 users", "Mine", 40, kRuleTargetListedUsers, 0, 363, false, nullptr},
        {"364 users", "Mine", 40, kRuleTargetListedUsers, 0, 364, false,
         "The maximum number of users that may be specified to assign to is 363."},
    };
    CAutoAssignRuleList list(1, 1);
    // The name of the deleted rule may be used again, while the live one blocks its name. Names
    // are compared with case, so "taken" does not clash with "Taken".
    for (const char* name : {"Taken", "Gone"}) {
        auto listed = std::make_unique<CAutoAssignRule>();
        listed->SetRecordID(name[0] == 'T' ? 1 : 2);
        listed->SetName(name);
        listed->SetDeleted(name[0] == 'G');
        AddAction(*listed, kRuleTargetEnteredBy);
        list.AppendRule(std::move(listed));
    }
    CAutoAssignRulesManager manager;
    for (const Case& c : cases) {
        CAutoAssignRule rule;
        rule.SetName(c.ruleName);
        rule.SetFilterId(c.filterId);
        std::vector<int32_t> users;
        // These ids start at 1000 and belong to no user in the lookup. The row with 363 of them
        // passes, so this check looks at the number of users and not at whether they exist.
        for (int32_t i = 0; i < c.userCount; ++i) {
            users.push_back(1000 + i);
        }
        AddAction(rule, c.target, c.option, users);
        CNBStringList messages;
        const bool ok = m_lookup.ValidateRule(&rule, &list, &manager, messages, c.skip);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        if (c.message) {
            // Comparing the whole list also catches extra messages, which a search for the
            // expected one would miss.
            EXPECT_EQ(Texts(messages), std::vector<std::string>{c.message}) << c.name;
        } else {
            EXPECT_EQ(messages.GetCount(), 0) << c.name;
        }
    }
}

TEST_F(LookupMessagesTest, ValidateNotifyRuleTemplates) {
    CNotifyRuleList list(kRuleTypeCreated, 0);
    CNotifyRulesManager manager;
    CNotifyRule rule;
    rule.SetName("Mail me");
    // Template 71 is never defined. It passes at first because no template list is set, and fails
    // as soon as AttachTemplates() supplies one, with the rule itself unchanged.
    rule.SetEmailTemplateId(71);
    AddAction(rule, kRuleTargetEnteredBy);
    CNBStringList messages;
    // Without a template list the template is not checked.
    EXPECT_TRUE(m_lookup.ValidateNotifyRule(&rule, &list, &manager, messages, false));
    AttachTemplates();
    EXPECT_FALSE(m_lookup.ValidateNotifyRule(&rule, &list, &manager, messages, false));
    // A deleted template is refused just like an unknown one, with the same message.
    rule.SetEmailTemplateId(72);
    EXPECT_FALSE(m_lookup.ValidateNotifyRule(&rule, &list, &manager, messages, false));
    rule.SetEmailTemplateId(70);
    EXPECT_TRUE(m_lookup.ValidateNotifyRule(&rule, &list, &manager, messages, false));
    CAutoAssignRule other;
    // A rule of another type and a null rule are both turned away with a message, so the caller
    // does not have to check the type first.
    EXPECT_FALSE(m_lookup.ValidateNotifyRule(&other, &list, &manager, messages, false));
    EXPECT_FALSE(m_lookup.ValidateNotifyRule(nullptr, &list, &manager, messages, false));
    // Four messages from six calls: the two calls that passed, before the templates were attached
    // and with template 70, added none.
    EXPECT_EQ(Texts(messages),
              (std::vector<std::string>{"This rule has an invalid email template specified.",
                                        "This rule has an invalid email template specified.",
                                        "Invalid rule type passed in for validation",
                                        "Invalid rule type passed in for validation"}));
}

TEST_F(LookupMessagesTest, ValidateAutoAssignRuleChecks) {
    CAutoAssignRuleList list(1, 1);
    auto listed = std::make_unique<CAutoAssignRule>();
    listed->SetRecordID(1);
    listed->SetName("First");
    // Takes filter 41, so that a second rule with this filter breaks the rule of one filter per
    // set. Filter 40 stays free.
    listed->SetFilterId(41);
    AddAction(*listed, kRuleTargetEnteredBy);
    list.AppendRule(std::move(listed));
    CAutoAssignRulesManager manager;

    struct Case {
        const char* name;
        int32_t filterId;
        // Must name an existing event unless the action makes the item unassigned, in which case 0
        // is accepted.
        int32_t eventId;
        int32_t target;
        // Drops the demands for a chosen and unique filter but keeps the event check. The last row
        // shows both: filter 41 is taken and not reported, event 99 is unknown and reported.
        bool skip;
        // Checking goes on after a failure, so one rule can give several messages. With filter 0
        // and event 99 the filter message comes first and the event message second, and the order
        // is compared too.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"valid", 40, 10, kRuleTargetEnteredBy, false, {}},
        {"filter taken",
         41,
         10,
         kRuleTargetEnteredBy,
         false,
         {"The selected filter is not unique within this rule set."}},
        {"no filter", 0, 10, kRuleTargetEnteredBy, false, {"A filter must be selected"}},
        {"no event",
         40,
         0,
         kRuleTargetEnteredBy,
         false,
         {"An assignment type event must be selected"}},
        {"unassign needs no event", 40, 0, kRuleTargetNobody, false, {}},
        {"deleted event",
         40,
         14,
         kRuleTargetEnteredBy,
         false,
         {"An assignment type event must be selected"}},
        {"every step reports",
         0,
         99,
         kRuleTargetEnteredBy,
         false,
         {"A filter must be selected", "An assignment type event must be selected"}},
        {"skipped own checks", 0, 10, kRuleTargetEnteredBy, true, {}},
        {"skip keeps the event check",
         41,
         99,
         kRuleTargetEnteredBy,
         true,
         {"An assignment type event must be selected"}},
    };
    for (const Case& c : cases) {
        CAutoAssignRule rule;
        rule.SetName("New");
        rule.SetFilterId(c.filterId);
        rule.SetEventId(c.eventId);
        AddAction(rule, c.target);
        CNBStringList messages;
        EXPECT_EQ(m_lookup.ValidateAutoAssignRule(&rule, &list, &manager, messages, c.skip),
                  c.messages.empty())
            << c.name;
        EXPECT_EQ(Texts(messages), c.messages) << c.name;
    }

    CNotifyRule wrong;
    CNBStringList messages;
    // A rule of the wrong type gives this one message and no others, as no further check is
    // reported for it.
    EXPECT_FALSE(m_lookup.ValidateAutoAssignRule(&wrong, &list, &manager, messages, false));
    EXPECT_EQ(Texts(messages),
              std::vector<std::string>{"Invalid rule type passed in for validation"});

    CAutoAssignRule rule;
    rule.SetName("New");
    rule.SetFilterId(40);
    AddAction(rule, kRuleTargetEnteredBy);
    CNBLookup bare;
    CNBStringList bareMessages;
    // The missing workflow is reported twice by a single call, because the checks continue after
    // the first failure and a later one needs the workflow as well. Stopping early would change
    // this expected list.
    EXPECT_FALSE(bare.ValidateAutoAssignRule(&rule, &list, &manager, bareMessages, false));
    EXPECT_EQ(Texts(bareMessages),
              (std::vector<std::string>{"The workflow configuration was unable to be retrieved.",
                                        "The workflow configuration was unable to be retrieved."}));
}

}  // namespace
