/*
 * Runs the lookup's fillers against a small test project and compares the resulting rows, their
 * order, and often the selection, with literal expectations. GoogleTest builds a new fixture, and
 * with it a new project, for each test, so a test may delete items, switch events off or swap
 * lists without affecting the next. Inside one test such changes last until its end, so the order
 * of its steps matters. Dropdowns and listboxes are first turned into plain vectors, so that one
 * comparison checks ids, texts and places together.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/test_support.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/security.h"
#include "model/lookup/lookup_test_support.h"

namespace {

using nb_lookup_test::NBTestProject;

// A plain copy of one listbox row. The defaulted comparison covers id, kind and text, so a wrong
// kind fails a test just as a wrong text does.
struct ListboxEntry {
    int32_t id;
    int16_t kind;
    std::string text;
    bool operator==(const ListboxEntry&) const = default;
};
using ListboxEntries = std::vector<ListboxEntry>;

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// ListboxEntry. Without it, a failed comparison would print the raw bytes of the rows.
void PrintTo(const ListboxEntry& e, std::ostream* os) {
    *os << "{" << e.id << ", " << e.kind << ", \"" << e.text << "\"}";
}

// Reads the listbox through its out parameters. Rows count from 1 while the vector counts from 0,
// so row 2 is found at index 1.
ListboxEntries EntriesOf(const CNBListboxData& listbox) {
    ListboxEntries entries;
    for (int32_t i = 1; i <= listbox.GetCount(); ++i) {
        int32_t id = 0;
        int16_t kind = 0;
        CNBString text;
        listbox.GetItem(i, &id, &kind, &text);
        entries.push_back({id, kind, text.GetText()});
    }
    return entries;
}

// A selection of 0 or below names no row, and asking for an id there would be meaningless. -999 is
// returned instead because 0, -1, -2 and -3 all occur as ids of real rows.
int32_t SelectedId(const CNBDropdownData& dropdown) {
    return dropdown.GetSelection() > 0 ? dropdown.GetItemId(dropdown.GetSelection()) : -999;
}

constexpr int32_t kScfg = NBKindCode("scfg");
constexpr int32_t kUser = NBKindCode("user");
constexpr int32_t kCust = NBKindCode("cust");
constexpr int32_t kVrsn = NBKindCode("vrsn");
constexpr int32_t kPrio = NBKindCode("prio");
constexpr int32_t kStat = NBKindCode("stat");

// Base of the tests below. Members are initialised in the order they are declared, so the project
// has to come before the reference into it.
class LookupFillersTest : public ::testing::Test {
protected:
    NBTestProject p;
    CNBLookup& lookup = p.lookup;
};

// ---------------------------------------------------------------- record lists

TEST_F(LookupFillersTest, ItemDropdownSpecialsComeBeforeTheSortedItems) {
    // Pairs a list code and its two flags with the complete expected rows, specials included.
    struct Case {
        int32_t code;
        bool notSet;
        bool doNotChange;
        Entries expected;
    };
    const Case cases[] = {
        {kScfg,
         true,
         true,
         {{-1, "<Do not change>"},
          {0, "<not set>"},
          {-3, "User's Test Config"},
          {1, "Build Box"},
          {2, "Laptop"}}},
        {kScfg, false, false, {{-3, "User's Test Config"}, {1, "Build Box"}, {2, "Laptop"}}},
        // Value lists keep their order; the version pop-up's not-set is empty.
        {kVrsn, true, false, {{0, ""}, {1, "1.10"}, {2, "1.9"}, {3, "v2"}}},
        {kPrio, true, true, {{-1, "<Do not change>"}, {0, "<not set>"}, {1, "High"}, {2, "Low"}}},
        // Customers only, by display name.
        {kCust, false, false, {{3, "Carla Diaz"}}},
        // Style sheets: ids are places in the list.
        {kStyleSheetCodeTrend, true, false, {{0, "<choose at run time>"}, {1, "Trend"}}},
    };
    // Each case needs a dropdown of its own, since FillItemDropdown adds to whatever is there and
    // rows of the previous case would stay.
    for (const Case& c : cases) {
        CNBDropdownData dropdown;
        lookup.FillItemDropdown(c.code, dropdown, 0, c.notSet, c.doNotChange, -1);
        EXPECT_EQ(EntriesOf(dropdown), c.expected) << c.code;
    }
}

// Besides the order of the users, this checks three outcomes for the selection: found, missing and
// left alone.
TEST_F(LookupFillersTest, ItemDropdownUsersSortedAndSelection) {
    CNBDropdownData dropdown;
    lookup.FillItemDropdown(kUser, dropdown, 2, false, false, -1);
    // Users only (the customer left out), the deleted ones too for pop-ups.
    EXPECT_EQ(EntriesOf(dropdown),
              (Entries{{1, "Ada Lovelace"}, {2, "Bob Stone"}, {4, "Dan Quiet"}}));
    EXPECT_EQ(SelectedId(dropdown), 2);

    // No user has id 77. SelectId then leaves selection 0, which differs from the -1 of a dropdown
    // whose selection was never set.
    CNBDropdownData none;
    lookup.FillItemDropdown(kUser, none, 77, false, false, -1);
    EXPECT_EQ(none.GetSelection(), 0);

    // -2 leaves the selection alone.
    CNBDropdownData untouched;
    lookup.FillItemDropdown(kUser, untouched, -2, false, false, -1);
    EXPECT_EQ(untouched.GetSelection(), -1);
}

TEST_F(LookupFillersTest, DetailSheetsFilteredByStyleKindKeepTheirPlace) {
    CNBDropdownData dropdown;
    // The last argument limits the sheets to style kind 2, which leaves one row. Its id is still
    // 2, its place in the full list; numbering the filtered rows would have given 1 and broken the
    // selection of sheet 2.
    lookup.FillItemDropdown(kStyleSheetCodeDetail, dropdown, 2, false, false, 2);
    EXPECT_EQ(EntriesOf(dropdown), (Entries{{2, "Detail B"}}));
    EXPECT_EQ(SelectedId(dropdown), 2);
}

// Covers which special rows a list gets and how a selection turns into row kinds.
TEST_F(LookupFillersTest, ItemListboxSpecialsAndSelectionKinds) {
    struct Case {
        int32_t code;
        bool specials;
        bool customers;
        ListboxEntries expected;
    };
    const Case cases[] = {
        {kUser,
         true,
         false,
         {{0, 0, "<Unknown>"},
          {-2, 1, "<Current User>"},
          {1, 0, "Ada Lovelace"},
          {2, 1, "Bob Stone"},
          {4, 0, "Dan Quiet"}}},
        {kUser,
         false,
         true,
         {{1, 0, "Ada Lovelace"}, {2, 1, "Bob Stone"}, {3, 0, "Carla Diaz"}, {4, 0, "Dan Quiet"}}},
        {kScfg,
         true,
         false,
         {{0, 0, "<not set>"},
          {-3, 0, "User's Test Config"},
          {1, 0, "Build Box"},
          {2, 1, "Laptop"}}},
        {kStat, true, false, {{1, 0, "New"}}},
        {kPrio, true, false, {{0, 0, "<not set>"}, {1, 0, "High"}, {2, 1, "Low"}}},
    };
    // One selection serves all cases because ids are matched within the list being filled: 2 marks
    // Bob Stone, Laptop and Low in turn. -2 has a row only for users with specials. 0 is not
    // selected, so "<Unknown>" and "<not set>" get kind 0.
    const auto selection = NBIdArray({2, -2});
    for (const Case& c : cases) {
        CNBListboxData listbox;
        lookup.FillItemListbox(listbox, c.code, selection.get(), c.specials, c.customers);
        EXPECT_EQ(EntriesOf(listbox), c.expected) << c.code;
    }
}

TEST_F(LookupFillersTest, ItemListboxSkipsDeletedItemsThePopupKeeps) {
    // The item stays in the list and is merely flagged. The same list then gives one row in the
    // listbox, "Low", and two in the dropdown, because the two fillers pass different values for
    // the flag about deleted items.
    lookup.FindItem(kPrio, 1)->SetDeleted(true);
    CNBListboxData listbox;
    lookup.FillItemListbox(listbox, kPrio, nullptr, false, false);
    EXPECT_EQ(EntriesOf(listbox), (ListboxEntries{{2, 0, "Low"}}));
    CNBDropdownData dropdown;
    lookup.FillItemDropdown(kPrio, dropdown, 0, false, false, -1);
    EXPECT_EQ(dropdown.GetCount(), 2);
}

TEST_F(LookupFillersTest, MissingListGivesOnlyTheSpecials) {
    // With the list gone there is nothing to walk, and both specials are inserted at place 1 of an
    // empty dropdown. The not-set row goes in second and therefore stands first.
    lookup.SetList(kScfg, nullptr, true);
    CNBDropdownData dropdown;
    lookup.FillItemDropdown(kScfg, dropdown, 0, true, false, -1);
    EXPECT_EQ(EntriesOf(dropdown), (Entries{{0, "<not set>"}, {-3, "User's Test Config"}}));
}

// ---------------------------------------------------------------- field values

TEST_F(LookupFillersTest, FieldValueDropdownByField) {
    // The key is either a plain field id or an event id combined with a field id through
    // MakeFieldKey.
    struct Case {
        int32_t key;
        bool notSet;
        Entries expected;
    };
    // The keys cover each way to find values: fixed fields with a list, a custom pop-up, an
    // event's own pop-up, an event's version and a field without a list. For 13 the config special
    // follows the not-set row because both are appended in that order.
    const Case cases[] = {
        {13, true, {{0, "<not set>"}, {-3, "User's Test Config"}, {1, "Build Box"}, {2, "Laptop"}}},
        {12, true, {{0, ""}, {1, "1.10"}, {2, "1.9"}, {3, "v2"}}},
        {5, false, {{1, "High"}, {2, "Low"}}},
        {301, true, {{0, "<not set>"}, {1, "Linux"}, {2, "Windows"}}},
        {MakeFieldKey(1, 301), false, {}},  // the event's pop-up has no values
        // An event's release-notes version offers the versions.
        {MakeFieldKey(1, kEventFieldReleaseVersion),
         true,
         {{0, ""}, {1, "1.10"}, {2, "1.9"}, {3, "v2"}}},
        {2, true, {{0, "<not set>"}}},  // Summary has no list
    };
    for (const Case& c : cases) {
        CNBDropdownData dropdown;
        // FillFieldValueDropdown clears the dropdown before filling it, so this row must be
        // missing from all the expected results, even the empty one.
        dropdown.InsertItem(-1, 99, "stale");
        lookup.FillFieldValueDropdown(dropdown, c.key, c.notSet);
        EXPECT_EQ(EntriesOf(dropdown), c.expected) << c.key;
    }
}

// Where a field's values are a list shown in place, that list holds exactly
// what the filler would copy, in its order.
TEST_F(LookupFillersTest, FieldValueItemsAreWhatTheFillerCopies) {
    // Field 301, a custom pop-up, is the one key here whose list can be handed out as it is. The
    // others are fixed fields below 300, a key without a definition, and an event's version, which
    // takes its values from the version list.
    const struct {
        int32_t key;
        bool shared;
    } cases[] = {{301, true},
                 {13, false},
                 {12, false},
                 {5, false},
                 {2, false},
                 {999, false},
                 {MakeFieldKey(1, kEventFieldReleaseVersion), false}};
    for (const auto& c : cases) {
        const CFieldItemNameList* items = lookup.FindFieldValueItems(c.key);
        ASSERT_EQ(items != nullptr, c.shared) << c.key;
        // For these keys a null list is the expected answer, already confirmed above, so there is
        // nothing to compare.
        if (items == nullptr) {
            continue;
        }
        Entries shown;
        for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
            shown.emplace_back(items->GetItemNameAt(i)->GetRecordID(),
                               items->GetItemNameAt(i)->GetName().GetText());
        }
        CNBDropdownData dropdown;
        // Filled without the not-set row, because the definition's item list does not contain one.
        lookup.FillFieldValueDropdown(dropdown, c.key, false);
        EXPECT_EQ(shown, EntriesOf(dropdown)) << c.key;
        // Without this check, two empty lists would compare equal and the case would prove
        // nothing.
        EXPECT_FALSE(shown.empty()) << c.key;
    }
}

// An issue's pop-up values by field key.
class FakeIssueValues : public CNBLookup::CFieldValueAccess {
public:
    // Public so that a test can set the starting values and afterwards read what the filler wrote
    // back.
    std::map<int32_t, int32_t> values;
    // An absent key reads as 0, the same as a value that is not set. The second parameter is
    // ignored, so the index of the reported-by record plays no part in these tests.
    int32_t GetValueId(int32_t key, int32_t) const override {
        auto it = values.find(key);
        return it == values.end() ? 0 : it->second;
    }
    void SetValueId(int32_t key, int32_t, int32_t id) override { values[key] = id; }
};

// Checks the rows, the value written back to the issue and the selection together, since all three
// depend on whether the current value survived the rule.
TEST_F(LookupFillersTest, RelationalChildLosesValuesTheParentRules) {
    // Priority "High" (1) rules out Platform "Windows" (2).
    auto relations = std::make_unique<CRelationalFieldRecordList>();
    // The first key is the parent, Priority, and the second the child, Platform. The rule made
    // next applies when the parent's value is 1.
    auto relation = std::make_unique<CRelationalFieldRecord>(5, 301);
    auto rule = std::make_unique<CParentChildRule>(1);
    // Children added to a rule are the ones it takes away: FillRelationalValues keeps an id when
    // the rule does not list it.
    rule->AddChild(2);
    relation->AddRule(std::move(rule));
    relations->Append(std::move(relation));
    // release() ends the unique_ptr's ownership, so the test does not delete the list that the
    // lookup now uses.
    lookup.SetRelationalFieldRecords(relations.release(), true);

    struct Case {
        int32_t priority;
        bool keep;
        Entries expected;
        int32_t valueAfter;
    };
    // The issue starts with Windows (2) each time. Priority 1 without keep removes the row and
    // resets the value to 0. Priority 1 with keep spares the row and the value. Priority 2 has no
    // rule, so nothing is removed.
    const Case cases[] = {
        {1, false, {{0, "<not set>"}, {1, "Linux"}}, 0},
        {1, true, {{0, "<not set>"}, {1, "Linux"}, {2, "Windows"}}, 2},
        {2, false, {{0, "<not set>"}, {1, "Linux"}, {2, "Windows"}}, 2},
    };
    for (const Case& c : cases) {
        // Created anew for each case because the filler may write into it; the reset of the first
        // case would otherwise carry over to the next.
        FakeIssueValues issue;
        issue.values = {{5, c.priority}, {301, 2}};
        CNBDropdownData dropdown;
        lookup.FillRelationalFieldDropdown(dropdown, 301, issue, c.keep, 0);
        EXPECT_EQ(EntriesOf(dropdown), c.expected) << c.priority << " " << c.keep;
        EXPECT_EQ(issue.values[301], c.valueAfter);
        EXPECT_EQ(SelectedId(dropdown), c.valueAfter);
    }

    // A value that is simply gone is reset too.
    FakeIssueValues stale;
    // Id 9 is not among Platform's values. Priority 2 has no rule and keep is true, so the reset
    // comes from the missing row alone and shows that keep cannot hold a value that was never
    // filled in.
    stale.values = {{5, 2}, {301, 9}};
    CNBDropdownData dropdown;
    lookup.FillRelationalFieldDropdown(dropdown, 301, stale, true, 0);
    EXPECT_EQ(stale.values[301], 0);
}

// ---------------------------------------------------------------- default values

TEST_F(LookupFillersTest, DefaultValueChoicesByField) {
    // The lookup hands out its definitions as const. The cast lets the test add fields to the
    // project's own list, which is what the filler reads later.
    auto* fields = const_cast<CNBFieldDefinitionList*>(lookup.GetFieldDefinitions());
    // Both added fields have the pop-up type but should offer user choices. The first has default
    // 0 and gets them; the second has -4 and gets the blank row. The keys MakeFieldKey(1, 1) and
    // MakeFieldKey(2, 1) below look for exactly this.
    nb_lookup_test::AddTestField(*fields, 9101, 1, kEventFieldBy, "", "By", "Assign By",
                                 kFieldControlPopup, kFieldValueInteger, 0);
    nb_lookup_test::AddTestField(*fields, 9102, 2, kEventFieldBy, "", "By", "Close By",
                                 kFieldControlPopup, kFieldValueInteger, 0)
        ->SetDefaultVal(-4);
    struct Case {
        int32_t key;
        Entries expected;
    };
    // The blank texts differ in id: field 12 offers an empty version as 0, while fields without a
    // list of choices give -4. The not-set row of the resulting state carries -2, because the
    // workflow fills that dropdown and uses its own id. Key 777 has no definition and falls back
    // to the blank row.
    const Case cases[] = {
        {5, {{0, "<not set>"}, {1, "High"}, {2, "Low"}}},
        {13, {{0, "<not set>"}, {-3, "User's Test Config"}, {1, "Build Box"}, {2, "Laptop"}}},
        {8, {{0, "<not set>"}, {1, "<current date>"}}},
        {27, {{0, "<not set>"}, {1, "<current date>"}}},
        {9, {{0, "<not set>"}, {-2, "<Current User>"}}},
        {28, {{0, "<not set>"}, {-2, "<Current User>"}}},
        {12, {{0, "<blank>"}, {1, "1.10"}, {2, "1.9"}, {3, "v2"}}},
        {2, {{-4, "<blank>"}}},
        {302, {{0, "<unchecked>"}, {1, "<checked>"}}},
        {303, {{0, "<not set>"}, {1, "<current date/time>"}}},
        {305, {{-4, "<blank>"}}},
        {301, {{0, "<not set>"}, {1, "Linux"}, {2, "Windows"}}},
        // The resulting state of event 2 (Close): not set, no "<Do Not Change>".
        {MakeFieldKey(2, 5), {{-2, "<not set>"}, {3, "Closed"}}},
        // An event that no longer exists.
        {MakeFieldKey(9, 5), {{-4, "<blank>"}}},
        {MakeFieldKey(1, 1), {{0, "<not set>"}, {-2, "<Current User>"}}},
        {MakeFieldKey(2, 1), {{-4, "<blank>"}}},
        {777, {{-4, "<blank>"}}},
    };
    for (const Case& c : cases) {
        CNBDropdownData dropdown;
        // The call sits in an assertion that ends the test, since comparing rows after a refusal
        // would only add a misleading second failure.
        ASSERT_TRUE(lookup.FillDefaultValueDropdown(kRecordKindDefect, c.key, dropdown));
        EXPECT_EQ(EntriesOf(dropdown), c.expected) << c.key;
    }
    CNBDropdownData other;
    // kUser is a record kind without default values here, so the method has to refuse before it
    // adds a row.
    EXPECT_FALSE(lookup.FillDefaultValueDropdown(kUser, 1, other));
    EXPECT_EQ(other.GetCount(), 0);
}

TEST_F(LookupFillersTest, DefaultValueSelection) {
    auto* fields = const_cast<CNBFieldDefinitionList*>(lookup.GetFieldDefinitions());
    // Both fields belong to the issue itself, hence owner 0. The pointers lead into the lookup's
    // own definitions, so a default changed here takes effect at the next fill.
    CNBFieldDefinition* platform = fields->FindField(kRecordKindDefect, 0, 301);
    CNBFieldDefinition* regression = fields->FindField(kRecordKindDefect, 0, 302);

    // Value 2 is the id of Windows, and 1 is the checked state. Both are expected to come back as
    // the selected row's id.
    platform->SetDefaultVal(2);
    regression->SetDefaultVal(1);
    CNBDropdownData popup;
    lookup.FillDefaultValueDropdown(kRecordKindDefect, 301, popup);
    EXPECT_EQ(SelectedId(popup), 2);
    CNBDropdownData check;
    lookup.FillDefaultValueDropdown(kRecordKindDefect, 302, check);
    EXPECT_EQ(SelectedId(check), 1);

    // "No default" turns a pop-up into the edit-box choice and selects nothing.
    platform->SetDefaultVal(-4);
    regression->SetDefaultVal(-4);
    CNBDropdownData blank;
    lookup.FillDefaultValueDropdown(kRecordKindDefect, 301, blank);
    EXPECT_EQ(EntriesOf(blank), (Entries{{-4, "<blank>"}}));
    // The check box keeps its two rows without a default, so the selection is what shows the
    // difference.
    CNBDropdownData unchecked;
    lookup.FillDefaultValueDropdown(kRecordKindDefect, 302, unchecked);
    // Accepts 0 as well as -1, as both mean that no row is selected.
    EXPECT_LE(unchecked.GetSelection(), 0);
}

TEST_F(LookupFillersTest, DefaultValueListCarriesOrderAndIds) {
    // Starts empty, so the orders found afterwards come from the filler alone.
    CFieldItemNameList items(0, 0);
    ASSERT_TRUE(lookup.FillDefaultValueList(kRecordKindDefect, 9, items));
    ASSERT_EQ(items.GetCount(), 2u);
    // Looks the item up by order, which is the row's place in the dropdown, and not by id: the
    // second choice of field 9 carries id -2.
    const CFieldItemName* second = items.FindByOrder(2);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName().GetText(), "<Current User>");
    EXPECT_EQ(second->GetRecordID(), -2);
}

// ---------------------------------------------------------------- field choosers

TEST_F(LookupFillersTest, FieldGroupDropdown) {
    // Groups 1 to 4 are fixed. The event groups follow, where event 1 (Assign) has group id 6 and
    // event 2 (Close) has 7.
    CNBDropdownData dropdown;
    lookup.FillFieldGroupDropdown(dropdown, nullptr, true);
    EXPECT_EQ(EntriesOf(dropdown), (Entries{{1, "General Fields"},
                                            {2, "Found by Fields"},
                                            {3, "Custom Fields"},
                                            {4, "Link Fields"},
                                            {6, "Assign Fields"},
                                            {7, "Close Fields"}}));
    CNBDropdownData withoutLinks;
    // Switching Close off removes group 7, and the last argument removes the link group. Groups 1,
    // 2, 3 and 6 remain.
    p.workflow.Workflow().GetEventList()->GetAt(2)->SetActive(false);
    lookup.FillFieldGroupDropdown(withoutLinks, nullptr, false);
    EXPECT_EQ(withoutLinks.GetCount(), 4);
    EXPECT_EQ(withoutLinks.FindIndexById(4), 0);
    EXPECT_EQ(withoutLinks.FindIndexById(7), 0);
}

// In this listbox the kind does not mean selected: 1 marks a field that cannot be edited, such as
// the defect number, and 0 one that can.
TEST_F(LookupFillersTest, GeneralFieldGroupMarksReadOnlyFields) {
    CNBListboxData listbox;
    lookup.FillFieldGroupListbox(listbox, 1, nullptr);
    // The rows follow a fixed sequence and not the ids, as 43 between 6 and 3 shows. The vector
    // comparison would fail if two neighbours changed places.
    const ListboxEntries expected = {
        {1, 1, "Defect Number"},
        {2, 0, "Summary"},
        {4, 0, "Type"},
        {5, 0, "Priority"},
        {6, 1, "Status"},
        {43, 0, "Disposition"},
        {3, 0, "Product"},
        {24, 0, "Component"},
        {25, 0, "Reference"},
        {33, 0, "Severity"},
        {28, 0, "Entered by"},
        {27, 0, "Date Entered"},
        {45, 1, "Has Attachments?"},
        {34, 1, "Has Workaround?"},
        {88, 1, "Has SCC files?"},
        {55, 0, "Workaround"},
        {50, 1, "Date Created"},
        {51, 1, "Created By"},
        {52, 1, "Creation Method"},
        {37, 1, "Date Last Modified"},
        {53, 1, "Last Modified By"},
        {101, 1, "Currently Assigned To"},
        {102, 1, "Current Assignment By"},
        {103, 1, "Current Assignment Date"},
        {104, 1, "Closed By"},
        {105, 1, "Closed Date"},
        {87, 1, "All Action Notes"},
        {106, 1, "All Informational Notes"},
    };
    EXPECT_EQ(EntriesOf(listbox), expected);
}

TEST_F(LookupFillersTest, FoundByLinkAndEventFieldGroups) {
    CNBListboxData foundBy;
    lookup.FillFieldGroupListbox(foundBy, 2, nullptr);
    // The indexes 1 and 11 below need twelve rows, so a shorter list must stop the test here
    // before they are used.
    ASSERT_EQ(foundBy.GetCount(), 12);
    EXPECT_EQ(EntriesOf(foundBy)[1], (ListboxEntry{44, 1, "Found by Group"}));
    EXPECT_EQ(EntriesOf(foundBy)[11], (ListboxEntry{86, 1, "User or Customer"}));

    CNBListboxData links;
    lookup.FillFieldGroupListbox(links, 4, nullptr);
    // Fields of a link definition have keys with the definition's id in the upper half. For
    // definition 2001 the first one is 2001 * 65536 + 1 = 131137537. The four general link fields
    // come before them.
    const ListboxEntries expectedLinks = {
        {107, 1, "Has Links?"},
        {108, 1, "Has Broken Links?"},
        {109, 1, "Is Link Parent?"},
        {110, 1, "Is Link Child?"},
        {2001 * 65536 + 1, 1, "Is In Duplicate Link?"},
        {2001 * 65536 + 2, 1, "Is In Broken Duplicate Link?"},
        {2001 * 65536 + 3, 1, "Is Duplicate Link Parent?"},
        {2001 * 65536 + 4, 1, "Is Duplicate Link Child?"},
    };
    EXPECT_EQ(EntriesOf(links), expectedLinks);

    // Group 3 holds the issue's own custom fields; the custom field of event 1 is not among them.
    CNBListboxData custom;
    lookup.FillFieldGroupListbox(custom, 3, nullptr);
    EXPECT_EQ(EntriesOf(custom), (ListboxEntries{{301, 0, "Platform"},
                                                 {302, 0, "Regression"},
                                                 {303, 0, "Due Date"},
                                                 {304, 0, "Seen At"},
                                                 {305, 0, "Notes2"}}));

    // The event field 301 shares its field id with the issue's Platform. Its key includes event 1,
    // which keeps the two apart.
    CNBListboxData assign;
    lookup.FillFieldGroupListbox(assign, 6, nullptr);
    EXPECT_EQ(EntriesOf(assign), (ListboxEntries{{MakeFieldKey(1, 301), 0, "Assign Cause"}}));
}

TEST_F(LookupFillersTest, PopupFieldChooser) {
    CNBDropdownData fixedOnly;
    // These flags leave out the version field 12 and the event's pop-up, while the issue's own
    // custom pop-up 301 remains.
    lookup.FillPopupFieldDropdown(fixedOnly, true, false);
    std::vector<int32_t> ids;
    // Only the ids are compared, because the texts are not what this test is about; their sequence
    // still counts.
    for (const auto& [id, text] : EntriesOf(fixedOnly)) {
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 3, 43, 5, 24, 33, 301}));

    CNBDropdownData all;
    // With the flags reversed the version field appears as the seventh row, and the pop-up of
    // event 1 comes last.
    lookup.FillPopupFieldDropdown(all, false, true);
    EXPECT_EQ(all.GetCount(), 11);
    EXPECT_EQ(all.GetItemId(7), 12);
    EXPECT_EQ(all.GetItemId(11), MakeFieldKey(1, 301));
    EXPECT_EQ(lookup.CountPopupFields(), 10);
}

// The two security lists are applied by different rules, which the fields 2, 3 and 4 tell apart.
TEST_F(LookupFillersTest, VisibleFieldsLeaveOutHiddenOnes) {
    CFieldSecurityList first;
    first.SetAccessLevel(2, kFieldSecurityAdd, kFieldAccessHidden);
    first.SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessHidden);
    first.SetAccessLevel(3, kFieldSecurityEdit, kFieldAccessHidden);  // add still visible
    CFieldSecurityList second;
    // Hiding field 4 for editing alone is enough in the second list. In the first list the same
    // setting leaves field 3 visible, because adding is still allowed there.
    second.SetAccessLevel(4, kFieldSecurityEdit, kFieldAccessHidden);
    CNBDropdownData dropdown;
    lookup.FillVisibleFieldDropdown(&first, &second, kRecordKindDefect, true, dropdown);
    // Row 1 is the not-set row that the flag asks for. Field 5 is restricted in neither list and
    // shows that ordinary fields remain.
    EXPECT_EQ(dropdown.GetItemId(1), 0);
    EXPECT_EQ(dropdown.FindIndexById(2), 0);
    EXPECT_NE(dropdown.FindIndexById(3), 0);
    EXPECT_EQ(dropdown.FindIndexById(4), 0);
    EXPECT_NE(dropdown.FindIndexById(5), 0);
}

// Covers the two leading rows, the fields that are left out and the selection, which has to find
// field 5 behind the leading rows.
TEST_F(LookupFillersTest, ChartFieldChooserLeadsWithHoursAndAge) {
    CNBDropdownData dropdown;
    lookup.FillChartFieldDropdown(dropdown, 5, false);
    // Stops the test if there are too few rows, since the lines below index the vector directly.
    ASSERT_GE(dropdown.GetCount(), 3);
    EXPECT_EQ(EntriesOf(dropdown)[0], (std::pair<int32_t, std::string>{89, "Open Defect Age"}));
    EXPECT_EQ(EntriesOf(dropdown)[1],
              (std::pair<int32_t, std::string>{90, "Actual vs. Estimated Hours"}));
    EXPECT_EQ(SelectedId(dropdown), 5);
    // Edit boxes, dates, the number and the summary are not charted.
    for (int32_t left : {1, 2, 8, 27, 303, 305}) {
        EXPECT_EQ(dropdown.FindIndexById(left), 0) << left;
    }
    EXPECT_NE(dropdown.FindIndexById(301), 0);
    EXPECT_NE(dropdown.FindIndexById(MakeFieldKey(1, 301)), 0);
}

TEST_F(LookupFillersTest, DistributionUserFieldChooser) {
    CNBDropdownData dropdown;
    lookup.FillDistributionUserFieldDropdown(dropdown, 101, false);
    // The four rows are field 9, the user fields of events 1 and 2, and field 101. The exact count
    // ensures that no other user field, such as 28 or 51, slips in.
    ASSERT_EQ(dropdown.GetCount(), 4);
    EXPECT_EQ(dropdown.GetItemId(1), 9);
    EXPECT_EQ(dropdown.GetItemId(2), MakeFieldKey(1, 1));
    EXPECT_EQ(dropdown.GetItemId(3), MakeFieldKey(2, 1));
    EXPECT_EQ(dropdown.GetItemId(4), 101);
    EXPECT_EQ(SelectedId(dropdown), 101);
}

TEST_F(LookupFillersTest, IssueFieldChooserLeavesOutHiddenAndReportOnlyFields) {
    CFieldSecurityList security;
    // For this chooser a field hidden for editing is left out even though adding is not
    // restricted.
    security.SetAccessLevel(4, kFieldSecurityEdit, kFieldAccessHidden);
    CNBDropdownData dropdown;
    lookup.FillIssueFieldDropdown(dropdown, &security, 5, false, nullptr);
    EXPECT_EQ(dropdown.FindIndexById(4), 0);
    for (int32_t reportOnly : {89, 90, 91, 92}) {
        EXPECT_EQ(dropdown.FindIndexById(reportOnly), 0) << reportOnly;
    }
    EXPECT_NE(dropdown.FindIndexById(MakeFieldKey(1, 301)), 0);
    const int32_t n = dropdown.GetCount();
    // The closing rows are addressed from the end, so fewer than three rows would give a negative
    // index.
    ASSERT_GE(n, 3);
    EXPECT_EQ(EntriesOf(dropdown)[n - 3],
              (std::pair<int32_t, std::string>{87, "All Action Notes"}));
    EXPECT_EQ(EntriesOf(dropdown)[n - 2],
              (std::pair<int32_t, std::string>{106, "All Informational Notes"}));
    EXPECT_EQ(EntriesOf(dropdown)[n - 1], (std::pair<int32_t, std::string>{99, "Beta Test Site?"}));
    EXPECT_EQ(SelectedId(dropdown), 5);

    // An inactive event's fields only when all events are asked for.
    p.workflow.Workflow().GetEventList()->GetAt(1)->SetActive(false);
    // Event 1 is inactive from here on. The security argument is null in both calls, so the
    // difference in the result comes from the flag for all events alone.
    CNBDropdownData active;
    lookup.FillIssueFieldDropdown(active, nullptr, 0, false, nullptr);
    EXPECT_EQ(active.FindIndexById(MakeFieldKey(1, 301)), 0);
    CNBDropdownData all;
    lookup.FillIssueFieldDropdown(all, nullptr, 0, true, nullptr);
    EXPECT_NE(all.FindIndexById(MakeFieldKey(1, 301)), 0);
}

TEST_F(LookupFillersTest, ColumnsPassFieldSecurity) {
    CUser* ada = static_cast<CUser*>(lookup.FindUser(1));
    CColumnAttributeList* columns =
        ada->GetDisplaySettings().GetColumnAttributeList(kRecordKindDefect);
    ASSERT_NE(columns, nullptr);
    // The user's existing columns are dropped first, so that the keys 1 to 11 added below are the
    // whole list and the count further down can be exact.
    columns->EmptyListAndDeleteContents();
    for (int32_t key = 1; key <= 11; ++key) {
        columns->AddColumn(key, 40);
    }
    // An empty security list restricts nothing, which gives the starting point before field 11 is
    // hidden step by step.
    CFieldSecurityList security;
    EXPECT_TRUE(CNBLookup::ColumnsPassFieldSecurity(&security, &ada->GetDisplaySettings(), false));
    // Hidden for edit alone does not count; hidden for both does.
    security.SetAccessLevel(11, kFieldSecurityEdit, kFieldAccessHidden);
    EXPECT_TRUE(CNBLookup::ColumnsPassFieldSecurity(&security, &ada->GetDisplaySettings(), false));
    security.SetAccessLevel(11, kFieldSecurityAdd, kFieldAccessHidden);
    EXPECT_FALSE(CNBLookup::ColumnsPassFieldSecurity(&security, &ada->GetDisplaySettings(), false));
    // With the last argument true, the same hidden column no longer fails the check. Missing
    // display settings fail it even then.
    EXPECT_TRUE(CNBLookup::ColumnsPassFieldSecurity(&security, &ada->GetDisplaySettings(), true));
    EXPECT_FALSE(CNBLookup::ColumnsPassFieldSecurity(&security, nullptr, true));

    CNBDropdownData dropdown;
    // A column with key 0 stands for an empty place and is shown as "<not set>". It follows the
    // eleven fields, so there are 12 rows and it is found at index 11.
    columns->AddColumn(0, 10);
    ASSERT_TRUE(lookup.FillColumnDropdown(ada, kRecordKindDefect, dropdown));
    EXPECT_EQ(dropdown.GetCount(), 12);
    EXPECT_EQ(EntriesOf(dropdown)[11], (std::pair<int32_t, std::string>{0, "<not set>"}));
    // Without a user there are no columns to list, and the method says so through its result.
    EXPECT_FALSE(lookup.FillColumnDropdown(nullptr, kRecordKindDefect, dropdown));
}

TEST_F(LookupFillersTest, DistributionPopupAndHoursChoosers) {
    CNBDropdownData popups;
    // Both parts of this test look at choosers for distribution data: the first at pop-up fields,
    // the second at hours.
    lookup.FillDistributionPopupFieldDropdown(popups, 0, false);
    ASSERT_GT(popups.GetCount(), 1);
    EXPECT_EQ(EntriesOf(popups)[0], (std::pair<int32_t, std::string>{6, "State"}));
    // User fields, the summary and the check box are not offered, although the check box is also a
    // custom field like 301.
    for (int32_t left : {9, 28, 51, 2, 302}) {
        EXPECT_EQ(popups.FindIndexById(left), 0) << left;
    }
    for (int32_t offered : {4, 5, 301, MakeFieldKey(1, 301)}) {
        EXPECT_NE(popups.FindIndexById(offered), 0) << offered;
    }

    // An event offers its hours field once time tracking is on. Just event 2 has it here, so a
    // single row with its key is expected.
    p.workflow.Workflow().GetEventList()->GetAt(2)->SetTimeTracking(true);
    CNBDropdownData hours;
    lookup.FillEventHoursFieldDropdown(hours);
    ASSERT_EQ(hours.GetCount(), 1);
    EXPECT_EQ(hours.GetItemId(1), MakeFieldKey(2, kEventFieldHours));
}

// ---------------------------------------------------------------- report labels

TEST_F(LookupFillersTest, TotalsPlacesPerFiller) {
    // The place of the totals rows differs between the fillers. Each part of this test fixes the
    // order for one of them, with 400 for the rows and 401 for the columns.
    CNBDropdownData field;
    // The second argument gives the field whose name is the last row, and the third the selected
    // id. 401 is a totals row, which shows that totals can be selected like ordinary values.
    lookup.FillReportFieldDropdown(field, 5, 401, true, true);
    EXPECT_EQ(
        EntriesOf(field),
        (Entries{{0, "<not set>"}, {400, "Row Totals"}, {401, "Column Totals"}, {5, "Priority"}}));
    EXPECT_EQ(SelectedId(field), 401);

    CNBDropdownData status;
    // Here the selected id 2 belongs to the state Assigned, so the search has to pass the not-set
    // row and both totals.
    lookup.FillStatusDropdownWithTotals(status, 2, false, true, true);
    EXPECT_EQ(EntriesOf(status), (Entries{{0, "<not set>"},
                                          {400, "Row Totals"},
                                          {401, "Column Totals"},
                                          {1, "Open"},
                                          {2, "Assigned"},
                                          {3, "Closed"}}));
    EXPECT_EQ(SelectedId(status), 2);

    // Holds a totals id and a value id, to show that both kinds of row are marked from the same
    // selection. Unlike in the dropdowns, Column Totals comes before Row Totals.
    const auto selection = NBIdArray({401, 2});
    CNBListboxData listbox;
    lookup.FillDistributionFieldListbox(listbox, 5, selection.get(), true, false);
    EXPECT_EQ(
        EntriesOf(listbox),
        (ListboxEntries{
            {401, 1, "Column Totals"}, {400, 0, "Row Totals"}, {1, 0, "High"}, {2, 1, "Low"}}));
}

// Goes through the sources a distribution can draw its values from: states, groups, people, fixed
// texts and item lists.
TEST_F(LookupFillersTest, DistributionValuesByField) {
    struct Case {
        int32_t key;
        Entries expected;
    };
    // Some ids need care. Fields 92 and 98 use their own key as the row id, while 45 uses 1. Field
    // 90 lists 19 and 31 for the two kinds of hours. For field 9 the users come first and the
    // customer Carla after them, so the names are not sorted as one list. Event 1 offers just
    // Assigned, the state it leads to.
    const Case cases[] = {
        {100, {{1, "Open"}, {2, "Closed"}}},
        // Named lists in the list's own (name) order.
        {44, {{3, "Customers"}, {1, "Developers"}, {2, "Testers"}}},
        {9, {{1, "Ada Lovelace"}, {2, "Bob Stone"}, {4, "Dan Quiet"}, {3, "Carla Diaz"}}},
        {6, {{1, "Open"}, {2, "Assigned"}, {3, "Closed"}}},
        {45, {{1, "Found by User"}}},
        {92, {{92, "Found by User"}}},
        {98, {{98, "Reported"}}},
        {90, {{19, "Actual Hours"}, {31, "Estimated Hours"}}},
        {89,
         {{1, "< 15 Days"},
          {2, "15 Days"},
          {3, "30 Days"},
          {4, "45 Days"},
          {5, "60 Days"},
          {6, "75 Days"},
          {7, "90+ Days"}}},
        {301, {{1, "Linux"}, {2, "Windows"}}},
        {MakeFieldKey(1, 5), {{2, "Assigned"}}},
    };
    for (const Case& c : cases) {
        CNBDropdownData dropdown;
        // No totals and no not-set row are asked for, so the rows are the field's values alone.
        lookup.FillDistributionFieldDropdown(dropdown, c.key, 0, false, false);
        EXPECT_EQ(EntriesOf(dropdown), c.expected) << c.key;
    }
    CNBDropdownData creation;
    lookup.FillDistributionFieldDropdown(creation, 52, 0, false, false);
    // Row 11 has id 10, so for this field the place of a row must not be taken for its id.
    EXPECT_EQ(creation.GetCount(), 11);
    EXPECT_EQ(creation.GetItemId(11), 10);
}

TEST_F(LookupFillersTest, AgeBucketTextsAndFoundByUser) {
    // Buckets are numbered 1 to 7. The numbers just outside, 0 and 8, give null and no text, so a
    // caller has to test the pointer before it uses the result.
    EXPECT_STREQ(CNBLookup::GetAgeBucketText(1), "< 15 Days");
    EXPECT_STREQ(CNBLookup::GetAgeBucketText(7), "90+ Days");
    EXPECT_EQ(CNBLookup::GetAgeBucketText(0), nullptr);
    EXPECT_EQ(CNBLookup::GetAgeBucketText(8), nullptr);

    CNBDropdownData dropdown;
    // Called with false, this adds no rows; the single row found below comes from the second call.
    CNBLookup::AddTotals(dropdown, false);
    CNBLookup::FillFoundByUserDropdown(dropdown, 1);
    EXPECT_EQ(EntriesOf(dropdown), (Entries{{1, "Found by User"}}));
}

TEST_F(LookupFillersTest, ReportKindsNeedARecordRight) {
    // A CSecurity as constructed denies nothing, so all four report kinds are offered.
    CSecurity all;
    CNBDropdownData full;
    CNBLookup::FillReportKindDropdown(&all, full);
    EXPECT_EQ(EntriesOf(full),
              (Entries{{1, "Detail"}, {2, "Distribution"}, {3, "List"}, {4, "Trend"}}));

    CSecurity none;
    // Null is not the same as an empty list of denied commands: it leaves no rights at all.
    // Distribution and Trend are still offered, as they do not depend on a right to view records.
    none.SetDeniedCommands(nullptr);
    CNBDropdownData limited;
    CNBLookup::FillReportKindDropdown(&none, limited);
    EXPECT_EQ(EntriesOf(limited), (Entries{{2, "Distribution"}, {4, "Trend"}}));
}

// ---------------------------------------------------------------- people and records

TEST_F(LookupFillersTest, InactiveUserOnlyWhenSelectedOrAsked) {
    // Each case asks about one person, Dan Quiet with id 4, who is inactive in the test project.
    struct Case {
        int32_t selected;
        bool includeInactive;
        bool offered;
    };
    // Dan is offered if he is the selected user or if inactive users are asked for. Selecting user
    // 1 does not bring him in, so the exception applies to the selected person alone.
    const Case cases[] = {{0, false, false}, {4, false, true}, {0, true, true}, {1, false, false}};
    for (const Case& c : cases) {
        CNBDropdownData dropdown;
        lookup.FillUserDropdown(dropdown, false, true, false, c.selected, false, false,
                                c.includeInactive);
        EXPECT_EQ(dropdown.FindIndexById(4) != 0, c.offered)
            << c.selected << " " << c.includeInactive;
    }
}

TEST_F(LookupFillersTest, UserDropdownKindsGroupsAndSpecials) {
    CNBDropdownData dropdown;
    // The selected id -2 leaves the selection untouched, hence the -1 checked below. Dan is
    // missing because he is inactive and not selected.
    lookup.FillUserDropdown(dropdown, true, true, false, -2, true, true, false);
    EXPECT_EQ(EntriesOf(dropdown), (Entries{{-1, "<Do not change>"},
                                            {0, "<not set>"},
                                            {1, "Ada Lovelace"},
                                            {2, "Bob Stone"},
                                            {3, "Carla Diaz"}}));
    EXPECT_EQ(dropdown.GetSelection(), -1);

    // The customers' group does not show customers in pop-ups; the selected one stays.
    CNBDropdownData byGroup;
    // The fourth argument turns on the groups' settings. With nobody selected Carla is dropped,
    // although customers as such are asked for.
    lookup.FillUserDropdown(byGroup, true, true, true, 0, false, false, false);
    EXPECT_EQ(byGroup.FindIndexById(3), 0);
    CNBDropdownData selected;
    // The same call with Carla selected keeps her, so that a record holding her does not lose its
    // value in the pop-up.
    lookup.FillUserDropdown(selected, true, true, true, 3, false, false, false);
    EXPECT_NE(selected.FindIndexById(3), 0);

    CNBDropdownData users;
    CNBDropdownData customers;
    // Several ids may be given as chosen here. Dan is inactive and appears among the users only
    // because he is in this array.
    const auto chosen = NBIdArray({4});
    lookup.FillUserAndCustomerDropdowns(users, true, customers, true, false, chosen.get());
    EXPECT_EQ(EntriesOf(users), (Entries{{1, "Ada Lovelace"}, {2, "Bob Stone"}, {4, "Dan Quiet"}}));
    EXPECT_EQ(EntriesOf(customers), (Entries{{3, "Carla Diaz"}}));
}

// Adds three filters to those of the project, one for each kind of sharing that the tests below
// tell apart. GoogleTest calls SetUp after the project is built and before each test body.
class LookupFilterFillersTest : public LookupFillersTest {
protected:
    void SetUp() override {
        auto* filters = static_cast<CFilterBaseList*>(lookup.GetListByCode(NBKindCode("dflt")));
        const struct {
            int16_t access;
            const char* name;
            int32_t owner;
        } added[] = {
            {kFilterSharedWithUsers, "Users Only", 9},
            {kFilterSharedWithCustomers, "Customers Only", 9},
            {kFilterPrivate, "Bob Private", 2},
        };
        // The project already has filters 1 and 2. The new ones become 3, 4 and 5 in the order of
        // the array, and the expected rows below rely on these ids.
        int32_t id = 3;
        for (const auto& [access, name, owner] : added) {
            auto* filter = new CFilterBase;
            filter->SetRecordID(id++);
            filter->SetName(name);
            filter->SetOwnerId(owner);
            filter->SetAccessStat(access);
            filters->AddItem(filter);
        }
    }
};

TEST_F(LookupFilterFillersTest, SharingDecidesWhoIsOffered) {
    struct Case {
        int32_t user;
        bool customer;
        int32_t selected;
        Entries expected;
    };
    // The rows are sorted by name, so "All Closed" with id 2 stands before "My Open" with id 1. In
    // the third case filter 4 is shared with customers only, yet Ada sees it because it is
    // selected.
    const Case cases[] = {
        // Ada: everyone + her own + shared with users.
        {1, false, 0, {{2, "All Closed"}, {1, "My Open"}, {3, "Users Only"}}},
        // Carla (customer): everyone + shared with customers.
        {3, true, 0, {{2, "All Closed"}, {4, "Customers Only"}}},
        // A selected filter is offered whatever its sharing.
        {1,
         false,
         4,
         {{2, "All Closed"}, {4, "Customers Only"}, {1, "My Open"}, {3, "Users Only"}}},
        // Bob owns the private one.
        {2, false, 0, {{2, "All Closed"}, {5, "Bob Private"}, {3, "Users Only"}}},
    };
    for (const Case& c : cases) {
        CNBDropdownData dropdown;
        lookup.FillFilterDropdown(dropdown, c.user, c.customer, c.selected, false);
        EXPECT_EQ(EntriesOf(dropdown), c.expected) << c.user << " " << c.selected;
    }
}

TEST_F(LookupFilterFillersTest, FindResultsAndNotFiltered) {
    // Both ids stand for find results and get the same text. The row keeps the id it was asked for
    // with, so the selection can find it again.
    for (int32_t findResults : {-2, -3}) {
        CNBDropdownData dropdown;
        lookup.FillFilterDropdown(dropdown, 3, true, findResults, true);
        EXPECT_EQ(EntriesOf(dropdown), (Entries{{0, "Not Filtered"},
                                                {findResults, "Find Results"},
                                                {2, "All Closed"},
                                                {4, "Customers Only"}}));
        EXPECT_EQ(SelectedId(dropdown), findResults);
    }
}

TEST_F(LookupFilterFillersTest, SelectedFilterThatIsGoneOrDeleted) {
    // The filter stays in the list but is flagged as deleted, which is a different case from id 99
    // below, where no such filter exists.
    lookup.FindFilter(5)->SetDeleted(true);
    CNBDropdownData deleted;
    lookup.FillFilterDropdownWithSelection(deleted, 2, false, 5, true);
    EXPECT_EQ(deleted.GetItemId(1), 0);
    EXPECT_EQ(SelectedId(deleted), 5);

    CNBDropdownData gone;
    // For a missing filter a row with id -1 is added and selected, so that the user sees the lost
    // choice. The flag at the end allows this.
    lookup.FillFilterDropdownWithSelection(gone, 2, false, 99, true);
    EXPECT_EQ(SelectedId(gone), -1);
    EXPECT_STREQ(gone.GetItemTextPtr(gone.GetSelection())->GetText(), "<not found>");

    CNBDropdownData quiet;
    // With the flag off no such row is added, and the selection becomes 0, since 99 is not found.
    lookup.FillFilterDropdownWithSelection(quiet, 2, false, 99, false);
    EXPECT_EQ(quiet.FindIndexById(-1), 0);
    EXPECT_EQ(quiet.GetSelection(), 0);
}

TEST_F(LookupFillersTest, SharingChoices) {
    CNBDropdownData some;
    // With false, the choices that include customers are left out, and 4 is both offered and
    // selected.
    CNBLookup::FillSharingDropdown(some, false, 4);
    EXPECT_EQ(EntriesOf(some), (Entries{{3, "Private"}, {4, "Shared With Users"}}));
    EXPECT_EQ(SelectedId(some), 4);
    CNBDropdownData all;
    CNBLookup::FillAllSharingDropdown(all);
    // The rows come in a fixed order of 3, 1, 4, 5, so an id cannot be worked out from its place.
    EXPECT_EQ(EntriesOf(all), (Entries{{3, "Private"},
                                       {1, "Shared With Everyone"},
                                       {4, "Shared With Users"},
                                       {5, "Shared With Customers"}}));
}

TEST_F(LookupFillersTest, RecordKindsByRights) {
    CSecurity rights;
    // Denying these commands takes a kind out of the dropdown. The kinds that stay keep their own
    // ids, which is why 3 follows 1 and can still be selected.
    const auto denied = NBIdArray({57, 10});
    rights.SetDeniedCommands(denied.get());
    CNBDropdownData dropdown;
    lookup.FillRecordKindDropdownByRights(&rights, dropdown, 3);
    EXPECT_EQ(EntriesOf(dropdown), (Entries{{0, "Defects"}, {1, "Users"}, {3, "Test Configs"}}));
    EXPECT_EQ(SelectedId(dropdown), 3);
    EXPECT_TRUE(CNBLookup::CanViewAnyRecordKind(&rights));
    // Missing rights count as no right to view anything.
    EXPECT_FALSE(CNBLookup::CanViewAnyRecordKind(nullptr));
}

TEST_F(LookupFillersTest, RecordTypesWithoutGroup) {
    CNBDropdownData all;
    // The first argument, the group, is null in both calls. The flag decides what that means:
    // without it all eight record types are listed, with it none.
    lookup.FillRecordTypeDropdown(nullptr, false, all, 0);
    ASSERT_EQ(all.GetCount(), 8);
    EXPECT_STREQ(all.GetItemTextPtr(1)->GetText(), "Defects");
    EXPECT_EQ(all.GetItemId(8), NBKindCode("task"));
    EXPECT_EQ(all.GetSelection(), 0);
    CNBDropdownData none;
    lookup.FillRecordTypeDropdown(nullptr, true, none, 0);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(LookupFillersTest, LinkDefinitionsAndMailTemplates) {
    CNBDropdownData links;
    // Nothing is selected, and the not-set row comes before the project's one link definition.
    lookup.FillLinkDefinitionDropdown(links, 0);
    EXPECT_EQ(EntriesOf(links), (Entries{{0, "<not set>"}, {2001, "Duplicate"}}));

    struct Case {
        int32_t selected;
        Entries expected;
        int32_t selectedEntry;
    };
    // An existing template needs no extra row. For 0 the not-set row is added, and for the unknown
    // id 42 a "<not found>" row with id -1. In each case the added row is the one selected.
    const Case cases[] = {
        {1, {{1, "Notice"}}, 1},
        {0, {{0, "<not set>"}, {1, "Notice"}}, 0},
        {42, {{-1, "<not found>"}, {1, "Notice"}}, -1},
    };
    for (const Case& c : cases) {
        CNBDropdownData mail;
        lookup.FillEmailTemplateDropdown(mail, 2, c.selected, false);
        EXPECT_EQ(EntriesOf(mail), c.expected) << c.selected;
        EXPECT_EQ(SelectedId(mail), c.selectedEntry) << c.selected;
    }
}

TEST_F(LookupFillersTest, PlaceholderAddsTheIssueHyperlink) {
    CNBDropdownData dropdown;
    lookup.FillPlaceholderDropdown(kRecordKindDefect, dropdown);
    // Searched by text because the row's id is not what matters here. FindIndexByCText gives 0
    // when there is no such row, as the second half expects for users.
    EXPECT_NE(dropdown.FindIndexByCText("%NURL% --- Defect Hyperlink"), 0);
    CNBDropdownData users;
    lookup.FillPlaceholderDropdown(kUser, users);
    EXPECT_EQ(users.FindIndexByCText("%NURL% --- Defect Hyperlink"), 0);
}

}  // namespace

// A trend report's event and breakdown field stay listed when their event
// is no longer in use; the fields come by label.
TEST_F(LookupFillersTest, TrendEventsAndBreakdownFieldsKeepTheReportsValues) {
    // Event 1 is out of use from the start, so it can only appear where the report itself asks for
    // it.
    p.workflow.Workflow().GetEventList()->GetAt(1)->SetActive(false);
    CNBDropdownData events;
    // The selected event 2 is active, so there is no reason to list event 1.
    lookup.FillWorkflowEventDropdown(events, 2, false);
    EXPECT_EQ(EntriesOf(events), (Entries{{2, "Close"}}));
    CNBDropdownData kept;
    // The same call with event 1 selected brings it back, and in front of Close, its usual place.
    lookup.FillWorkflowEventDropdown(kept, 1, false);
    EXPECT_EQ(EntriesOf(kept), (Entries{{1, "Assign"}, {2, "Close"}}));
    EXPECT_EQ(SelectedId(kept), 1);

    CNBDropdownData fields;
    // Field 4 is an ordinary choice, so the pop-up of the inactive event stays out.
    lookup.FillTrendBreakdownFieldDropdown(fields, 4, false);
    EXPECT_EQ(SelectedId(fields), 4);
    EXPECT_EQ(fields.FindIndexById(MakeFieldKey(1, 301)), 0);
    for (int32_t left : {1, 2, 8}) {
        EXPECT_EQ(fields.FindIndexById(left), 0) << left;
    }
    EXPECT_LT(fields.FindIndexById(5), fields.FindIndexById(4));  // "Priority" before "Type"
    CNBDropdownData keptField;
    // Now the event's field is the selected one and has to be listed although its event is
    // inactive; otherwise the report's stored value would have no row to select.
    lookup.FillTrendBreakdownFieldDropdown(keptField, MakeFieldKey(1, 301), false);
    EXPECT_EQ(SelectedId(keptField), MakeFieldKey(1, 301));
}
