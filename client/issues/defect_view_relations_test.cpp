// The issue window's dependent lists without a server: a parent's change
// clears the children its new value no longer allows, down the tree and in
// reported-by records not on display, the same values the server's save
// check clears; a cycle among relationships ends; with the keep option the
// values stay; a lookup refresh refills the lists and keeps what the person
// typed or chose.
#include <gtest/gtest.h>

#include <QComboBox>
#include <string>
#include <vector>

#include "client/issues/defect_fields_test_fixture.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect_test_support.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"

namespace nb_defect_view_relations_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_defect_fields_test::NBDefectFieldsProject;
using nb_defect_fields_test::NBDefectFieldsTest;
using nb_defect_fields_test::NBRelation;

// Product "Core" (1) takes component "Server" (2) away; an empty component
// takes platform "Windows" (2) away; type "Feature" (2) takes reproduced
// "Always" (1) away.
const std::vector<NBRelation> kRelationsTree = {
    {3, 24, {{1, {2}}}},
    {24, 301, {{0, {2}}}},
    {4, 11, {{2, {1}}}},
};

// Builds the project most cascade tests share. One flag drives both force options, so a test
// passing false gets the keep behaviour whether it opens an edit or an add window.
NBDefectFieldsProject RelationsProject(bool force = true) {
    NBDefectFieldsProject project;
    // A relation reads as parent field, child field, then pairs of a parent value and the child
    // values it takes away. {24, 301, {{0, {2}}}} thus means that component 0 removes platform 2.
    // A parent value with no pair removes nothing.
    project.relations = kRelationsTree;
    // Platform has to be on the main window here, because the cascade test reads it through
    // kIdDefectCustomMenu1.
    project.customFieldsOnMain = 1;
    project.forceOnEdit = force;
    project.forceOnAdd = force;
    return project;
}

// No product yet, component "Server", platform "Windows", type "Bug", both
// reports reproduced "Always".
std::unique_ptr<CDefect> RelationsIssue() {
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    // Product 0 has no pair in kRelationsTree, nor do component 2 and type 1, so the starting
    // values are all allowed. Opening the window must therefore leave them alone, and only a later
    // choice can clear anything.
    issue->SetProductID(0);
    issue->SetComponentID(2);
    issue->SetTypeID(1);
    issue->GetCustomValueList()->SetValue(301, "2");
    issue->CopyFirstReportedByFields();
    return issue;
}

// Gives null both when the control is absent and when it has another class, since qobject_cast
// passes null through. Callers that use the result directly must name the right widget type.
template <class T>
T* Find(QWidget* parent, int32_t id) {
    return qobject_cast<T*>(NBFindControl(parent, id));
}

// Plays the part of a person picking an entry. The assertions end only this helper, not the test
// that called it, so after a failed pick the caller's own checks still run and fail as well.
void Choose(QComboBox* menu, int32_t id) {
    ASSERT_NE(menu, nullptr);
    const int index = menu->findData(QVariant(id));
    // findData returns -1 when the menu does not offer the id, so this also fails if the entry was
    // filtered out of the list.
    ASSERT_GE(index, 0) << id;
    menu->setCurrentIndex(index);
    // In Qt, setCurrentIndex does not emit activated, which is kept for user interaction. It has
    // to be sent by hand or a handler connected to that signal would not run. It also fires when
    // the entry was already current, as when type 1 is chosen again.
    emit menu->activated(index);
}

// The four child values the relationship tree can touch. The defaulted comparison lets a test
// check them in one step, so a value cleared by mistake shows up along with one that was missed.
struct RelationsValues {
    int32_t component;
    int32_t platform;
    int32_t reproduced1;
    int32_t reproduced2;
    bool operator==(const RelationsValues&) const = default;
};

// The last argument of GetPopupValue picks the place to read: 0 is the issue itself, 1 and 2 are
// its reported-by records, counted from one. Reading both records catches a cascade that only
// handles one of them.
RelationsValues ValuesOf(const CDefect& issue, const CNBLookup* lookup) {
    return {issue.GetComponentID(), issue.GetPopupValue(lookup, 301, 0),
            issue.GetPopupValue(lookup, 11, 1), issue.GetPopupValue(lookup, 11, 2)};
}

// ---------------------------------------------------------------- the cascade

TEST_F(NBDefectFieldsTest, ParentChangeClearsWhatItsNewValueNoLongerAllows) {
    struct Case {
        const char* name;
        bool force;
        int32_t menu;
        int32_t chosen;
        RelationsValues after;
        std::vector<std::string> boxes;
    };
    // In the first case product 1 takes component 2 away, so component becomes 0. That 0 takes
    // platform 2 away in turn, and both reproduced values stay 1 because no type was changed. Both
    // cleared fields appear in one message.
    const Case cases[] = {
        {"grandchild follows its cleared parent",
         true,
         kIdDefectProduct,
         1,
         {0, 0, 1, 1},
         {"The following fields have been forced to not set: Component, Platform."}},
        {"records not on display too",
         true,
         kIdDefectType,
         2,
         {2, 2, 0, 0},
         {"The field Reproducible has been forced to not set."}},
        {"allowed values stay", true, kIdDefectType, 1, {2, 2, 1, 1}, {}},
        {"kept when the option does not force", false, kIdDefectProduct, 1, {2, 2, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        // The force option belongs to the project, so each case needs its own document, and a
        // fresh issue so that no cleared value carries over.
        NBDefectFieldsDocument doc(RelationsProject(c.force));
        std::unique_ptr<CDefect> issue = RelationsIssue();
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        // Confirms that opening changed nothing. Without this, a value cleared at open would look
        // like the result of the choice below.
        ASSERT_EQ(ValuesOf(*view.GetDefect(), &doc.Lookup()), (RelationsValues{2, 2, 1, 1}))
            << c.name;
        // Drops anything shown while opening, so the texts compared below come from the choice
        // alone.
        m_boxes.Clear();
        Choose(Find<QComboBox>(&view, c.menu), c.chosen);
        EXPECT_EQ(ValuesOf(*view.GetDefect(), &doc.Lookup()), c.after) << c.name;
        EXPECT_EQ(m_boxes.Texts(), c.boxes) << c.name;
        // The lists show the values the issue now holds.
        EXPECT_EQ(Find<CNBDropdownDataMenu>(&view, kIdDefectComponent)->GetSelectedId(),
                  c.after.component)
            << c.name;
        EXPECT_EQ(Find<CNBDropdownDataMenu>(&view, kIdDefectCustomMenu1)->GetSelectedId(),
                  c.after.platform)
            << c.name;
    }
}

// The warning option governs the message only. The component must still go to 0, and that check
// also shows that the empty message list is not the result of a cascade that never ran.
TEST_F(NBDefectFieldsTest, NoWarningWhenThePersonTurnedItOff) {
    NBDefectFieldsProject project = RelationsProject();
    project.warnForced = false;
    NBDefectFieldsDocument doc(project);
    std::unique_ptr<CDefect> issue = RelationsIssue();
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    m_boxes.Clear();
    Choose(Find<QComboBox>(&view, kIdDefectProduct), 1);
    EXPECT_EQ(view.GetDefect()->GetComponentID(), 0);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(NBDefectFieldsTest, CyclicRelationshipsEnd) {
    // Component and severity take each other's values away, "no value"
    // included, so that a cleared value is again not allowed.
    NBDefectFieldsProject project;
    // Product 1 clears component 2 to 0. Component 0 disallows severity 1 and also 0, so severity
    // becomes 0 and is still not allowed. Severity 0 disallows component 0 again, which leads back
    // to the start. A walk that repeated until every value was allowed would never finish.
    project.relations = {
        {3, 24, {{1, {2}}}},
        {24, 33, {{0, {0, 1}}}},
        {33, 24, {{0, {0, 2}}}},
    };
    NBDefectFieldsDocument doc(project);
    std::unique_ptr<CDefect> issue = RelationsIssue();
    // Severity must start at a value that component 0 takes away, otherwise the check for 0 below
    // would not show that the cascade reached it.
    issue->SetSeverityID(1);
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    m_boxes.Clear();
    Choose(Find<QComboBox>(&view, kIdDefectProduct), 1);
    EXPECT_EQ(view.GetDefect()->GetComponentID(), 0);
    EXPECT_EQ(view.GetDefect()->GetSeverityID(), 0);
    // Going round the cycle must not repeat the message: the whole cascade reports once.
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

// Runs one parent change along two routes, through the window's menu and through
// ClearInvalidChildFieldValues on a copy, then compares the four child values. A change to the
// clearing rules in just one of them fails here.
TEST_F(NBDefectFieldsTest, WindowAndServerSaveCheckClearTheSameValues) {
    struct Case {
        int32_t menu;
        int32_t field;
        int32_t chosen;
    };
    // Each row pairs a menu's control id with the field number of the same parent, because the
    // window is driven by control and the save check by field.
    const Case cases[] = {{kIdDefectProduct, 3, 1}, {kIdDefectType, 4, 2}};
    for (const Case& c : cases) {
        NBDefectFieldsDocument doc(RelationsProject());
        std::unique_ptr<CDefect> issue = RelationsIssue();
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        Choose(Find<QComboBox>(&view, c.menu), c.chosen);

        // The copy comes from the test's issue and not from the window's record, so the second
        // route does its own clearing. The parent value is then set on the copy before its
        // children are checked against it.
        std::unique_ptr<CDefect> checked = issue->CreateCopy();
        checked->SetPopupValue(&doc.Lookup(), c.field, c.chosen, 0);
        CAdvDynamicArray cleared(4);
        ASSERT_TRUE(checked->ClearInvalidChildFieldValues(c.field, &doc.Lookup(), 2, nullptr, false,
                                                          issue.get(), cleared));
        EXPECT_EQ(ValuesOf(*view.GetDefect(), &doc.Lookup()), ValuesOf(*checked, &doc.Lookup()))
            << c.field;
        // Equal values alone would also result if neither route cleared anything, so the save
        // check must report at least one cleared field.
        EXPECT_GT(cleared.GetCount(), 0u) << c.field;
    }
}

TEST_F(NBDefectFieldsTest, ForcedVersionIsClearedOnScreenAndInTheRecord) {
    // Product "Core" (1) takes version "1.9" away; record 1 found it there.
    for (const int32_t format : {0, 1}) {
        // Both version formats are run because they show the version differently: 0 gives an
        // editable combo, 1 a pick list. The rule names the version by id 2 while the record holds
        // the text "1.9", so clearing it depends on matching the two.
        NBDefectFieldsProject project;
        project.relations = {{3, 12, {{1, {2}}}}};
        project.versionFormat = format;
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = RelationsIssue();
        issue->GetReportedByRecord(1)->SetVersionFound("1.9");
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        ASSERT_EQ(std::string(view.GetVersionText().GetText()), "1.9") << format;
        Choose(Find<QComboBox>(&view, kIdDefectProduct), 1);
        EXPECT_EQ(std::string(view.GetVersionText().GetText()), "") << format;
        EXPECT_EQ(
            std::string(view.GetDefect()->GetReportedByRecord(1)->GetVersionFound().GetText()), "")
            << format;

        // Repeats the change without the window. Field 3 set to 1 on the copy is the same product
        // choice as above, and record 1 must lose its version text here too.
        std::unique_ptr<CDefect> checked = issue->CreateCopy();
        checked->SetPopupValue(&doc.Lookup(), 3, 1, 0);
        CAdvDynamicArray cleared(4);
        ASSERT_TRUE(checked->ClearInvalidChildFieldValues(3, &doc.Lookup(), 2, nullptr, true,
                                                          issue.get(), cleared));
        EXPECT_EQ(std::string(checked->GetReportedByRecord(1)->GetVersionFound().GetText()), "")
            << format;
    }
}

// ---------------------------------------------------------------- custom fields page

// Priority "High" (1) takes platform "Windows" (2) away; platform is on the
// custom fields page.
NBDefectFieldsProject PageChildProject(bool force) {
    // Leaves customFieldsOnMain alone, unlike RelationsProject, so that platform sits on the
    // custom fields page. PagePlatform looks for it there and nowhere else.
    NBDefectFieldsProject project;
    project.relations = {{5, 301, {{1, {2}}}}};
    project.forceOnEdit = force;
    project.forceOnAdd = force;
    return project;
}

// Returns the ids in display order, so comparing them checks the order of the entries as well as
// which are offered. An entry without data would read as 0, the same as the "no value" entry.
std::vector<int32_t> MenuIds(const QComboBox& menu) {
    std::vector<int32_t> ids;
    for (int i = 0; i < menu.count(); ++i) {
        ids.push_back(menu.itemData(i).toInt());
    }
    return ids;
}

// Null when there is no custom fields page or the control is not a dropdown menu. The tests assert
// on the result before using it.
CNBDropdownDataMenu* PagePlatform(CDefectView& view) {
    return view.GetCustomFieldsPage() != nullptr
               ? qobject_cast<CNBDropdownDataMenu*>(
                     view.GetCustomFieldsPage()->FindFieldControl(301))
               : nullptr;
}

// Checks the filter at opening, with no parent change at all. Priority 1 removes platform 2 and
// leaves {0, 1}, while priority 2 has no rule and leaves {0, 1, 2}. The held value 1 is allowed by
// both, so it must stay selected either way.
TEST_F(NBDefectFieldsTest, ThePagesChildOffersOnlyWhatTheIssuesParentValueAllows) {
    NBDefectFieldsDocument doc(PageChildProject(true));
    for (const int32_t priority : {1, 2}) {
        std::unique_ptr<CDefect> issue = RelationsIssue();
        issue->SetPriorityID(priority);
        issue->GetCustomValueList()->SetValue(301, "1");
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        CNBDropdownDataMenu* platform = PagePlatform(view);
        ASSERT_NE(platform, nullptr);
        const std::vector<int32_t> offered =
            priority == 1 ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0, 1, 2};
        EXPECT_EQ(MenuIds(*platform), offered) << priority;
        EXPECT_EQ(platform->GetSelectedId(), 1) << priority;
    }
}

TEST_F(NBDefectFieldsTest, AParentChangeOnTheMainPageRefillsAndForcesThePagesChild) {
    struct Case {
        const char* name;
        bool force;
        bool chosenOnPage;  // Windows picked on the page, not held by the issue
        int32_t after;
        std::vector<int32_t> offered;
        std::vector<std::string> boxes;
    };
    const std::vector<std::string> forced{"The field Platform has been forced to not set."};
    const Case cases[] = {
        {"held value forced", true, false, 0, {0, 1}, forced},
        {"value chosen on the page forced", true, true, 0, {0, 1}, forced},
        {"kept when the option does not force", false, false, 2, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        NBDefectFieldsDocument doc(PageChildProject(c.force));
        std::unique_ptr<CDefect> issue = RelationsIssue();
        // When the value is to be picked on the page, the issue starts with 1, which priority 1
        // allows. Only the later pick of 2 is then there to be forced, so the row fails if the
        // page's own choice is overlooked.
        issue->GetCustomValueList()->SetValue(301, c.chosenOnPage ? "1" : "2");
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        CNBDropdownDataMenu* platform = PagePlatform(view);
        ASSERT_NE(platform, nullptr) << c.name;
        if (c.chosenOnPage) {
            // Must come before priority 1 is chosen: that choice takes 2 off the list, and Choose
            // would no longer find it.
            Choose(platform, 2);
        }
        m_boxes.Clear();
        Choose(Find<QComboBox>(&view, kIdDefectPriority), 1);
        EXPECT_EQ(view.GetDefect()->GetPopupValue(&doc.Lookup(), 301, 0), c.after) << c.name;
        EXPECT_EQ(platform->GetSelectedId(), c.after) << c.name;
        EXPECT_EQ(MenuIds(*platform), c.offered) << c.name;
        EXPECT_EQ(m_boxes.Texts(), c.boxes) << c.name;
        // Back to a priority that allows everything: every value again.
        Choose(Find<QComboBox>(&view, kIdDefectPriority), 2);
        // The same menu pointer is used from opening to here, so the list has to be refilled in
        // place. A page that replaced the control would break this check.
        EXPECT_EQ(MenuIds(*platform), (std::vector<int32_t>{0, 1, 2})) << c.name;
    }
}

// ---------------------------------------------------------------- lookup refresh

TEST_F(NBDefectFieldsTest, LookupRefreshKeepsTypedVersionsAndFallsBackOnThePickList) {
    struct Case {
        int32_t format;
        bool force;
        std::string after;
    };
    const Case cases[] = {
        {0, true, "v9"},   // the editable combo keeps what was typed
        {1, true, ""},     // the pick list falls back to its first entry
        {1, false, "v9"},  // unless the keep option holds
    };
    // No relationships are set in these cases, so a changed version can only come from the lookup
    // refresh and not from a forced child.
    for (const Case& c : cases) {
        NBDefectFieldsProject project;
        project.versionFormat = c.format;
        project.forceOnEdit = c.force;
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = RelationsIssue();
        issue->GetReportedByRecord(1)->SetVersionFound("v9");
        CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
        // Right after opening, even the pick list shows "v9". Losing it is an effect of the
        // refresh, not of the way the control is first filled.
        ASSERT_EQ(std::string(view.GetVersionText().GetText()), "v9");
        view.OnLookupsChanged(0x4000);
        EXPECT_EQ(std::string(view.GetVersionText().GetText()), c.after)
            << c.format << " " << c.force;
    }
}

TEST_F(NBDefectFieldsTest, LookupRefreshWritesTheControlFirstAndKeepsInactivePeople) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = RelationsIssue();
    issue->SetEnteredByID(4);  // inactive
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* priority = Find<CNBDropdownDataMenu>(&view, kIdDefectPriority);
    auto* enteredBy = Find<CNBDropdownDataMenu>(&view, kIdDefectEnteredBy);
    ASSERT_TRUE(priority != nullptr && enteredBy != nullptr);
    // Chosen but not yet read back.
    priority->setCurrentIndex(priority->findData(QVariant(1)));
    for (const int32_t flags : {0x40 | 0x4, 0x10000}) {
        view.OnLookupsChanged(flags);
        EXPECT_EQ(view.GetDefect()->GetPriorityID(), 1) << flags;
        EXPECT_EQ(priority->GetSelectedId(), 1) << flags;
        EXPECT_EQ(enteredBy->GetSelectedId(), 4) << flags;
        // The inactive person is expected as the last entry, after the others, and must still be
        // selected by id above.
        EXPECT_EQ(enteredBy->itemText(enteredBy->count() - 1).toStdString(), "Dan Quiet");
    }
}

TEST_F(NBDefectFieldsTest, StateAndPeopleChangesShowTheStatusAgain) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = RelationsIssue();
    issue->SetCurrentState(1);
    CDefectView& view = doc.Open(kItemModeEdit, issue.get()).View();
    auto* status = NBFindControl(&view, kIdDefectStatus);
    ASSERT_NE(status, nullptr);
    const QString before = status->property("text").toString();
    for (const int32_t flags : {0x10, 0x1000, 0x20000000, 0x40000000}) {
        // Changes the state directly on the record, so the status text on screen is out of date
        // until something shows it again. Whether the text differs from the one saved before the
        // loop tells if this flag did so.
        view.GetDefect()->SetCurrentState(2);
        view.OnLookupsChanged(flags);
        // Only the state, people and workflow flags show it again.
        EXPECT_EQ(status->property("text").toString() != before, flags != 0x10) << flags;
        // Puts state 1 and its text back for the next flag. Otherwise the text for state 2 would
        // still be on screen, and a later flag that refreshed nothing would pass.
        view.GetDefect()->SetCurrentState(1);
        view.ShowStatusText();
    }
}

}  // namespace nb_defect_view_relations_test
