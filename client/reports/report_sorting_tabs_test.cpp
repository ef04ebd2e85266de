// The Sorting pages over the test project: the fields of the report's
// records (an inactive event's field only while it is the key), the values
// of a distribution field, the secondary key that needs more than one
// choice and a primary key, and the keys a field change resets.

#include "client/reports/report_sorting_tabs.h"

#include <gtest/gtest.h>

#include <QRadioButton>

#include <memory>
#include <string>
#include <vector>

#include "client/reports/report_tab_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_item_name.h"
#include "model/reports/report_column_format.h"
#include "model/workflow/workflow.h"

namespace nb_report_sorting_tabs_test {

using nb_report_tab_test::NBMakeTestReport;
using nb_report_tab_test::NBReportTestDocument;

// The field of Assign (event 1) the test project defines.
constexpr int32_t kAssignCause = MakeFieldKey(1, 301);
// A plain field number, unlike kAssignCause, whose key carries an event number as well.
constexpr int32_t kProductField = 3;

// The pages are tested without a window: the fixture does what the view would do, in the same
// order. A test makes its page with Make, tells it the subject or field with OnReportOnChanged,
// which fills the lists, and then calls ShowReport, which selects the report's keys in them.
class SortingTabTest : public ::testing::Test {
protected:
    void SetUp() override { NBRegisterReportSortingTemplates(); }
    // The template registry is shared by the whole program, so what SetUp added is cleared before
    // the next test.
    void TearDown() override { NBClearTemplates(); }

    // A page told its view, document, mode and report, as a view tells it.
    template <class Page>
    std::unique_ptr<Page> Make(CReport* report, int16_t mode = kItemModeEdit,
                               bool lockedByOther = false) {
        // The page is owned by the test body and so dies before m_view and m_doc, which it is
        // given as plain pointers.
        auto page = std::make_unique<Page>();
        // The view learns the document, mode, lock and report before the page is given the view,
        // so the page can ask it for them from then on.
        m_view.Setup(&m_doc.Doc(), mode, lockedByOther, report->GetReportKind());
        m_view.SetShownReport(report);
        page->SetReportView(&m_view);
        page->SetDocumentAndMode(&m_doc.Doc(), mode);
        return page;
    }
    // Null when the control is of another class, so a wrong id shows up as a null pointer and not
    // as a bad cast.
    CNBDropdownDataMenu* Popup(QWidget& page, int32_t id) {
        return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&page, id));
    }
    QRadioButton* Radio(QWidget& page, int32_t id) {
        return qobject_cast<QRadioButton*>(NBFindControl(&page, id));
    }
    // The texts in row order, so a comparison checks the order and the absence of extra rows too.
    static std::vector<std::string> Items(const CNBDropdownDataMenu& popup) {
        std::vector<std::string> items;
        for (int i = 0; i < popup.count(); ++i) {
            items.push_back(popup.itemText(i).toStdString());
        }
        return items;
    }
    // Searches by the stored id and not by the text. findData gives the row, which is 0 for the
    // first one, and -1 when the id is missing, hence the comparison with zero.
    static bool Lists(const CNBDropdownDataMenu& popup, int32_t id) {
        return popup.findData(id) >= 0;
    }

    // Declared before m_view, so it is destroyed after it: the view holds a pointer to this
    // document.
    NBReportTestDocument m_doc;
    CReportViewBase m_view;
    // Records the message boxes raised while it lives, so a refusal can be counted and its text
    // read.
    CNBMessageBoxRecorder m_boxes;
};

// A report with no sorting set shows the defaults, and the page's choices then reach the report
// through CollectReport.
TEST_F(SortingTabTest, NewReportShowsNotSetAscendingAndCollectsThat) {
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    auto page = Make<CReport_SortingTab>(report.get());
    page->OnReportOnChanged(kReportSubjectUsers);
    page->ShowReport(report.get());
    auto* primary = Popup(*page, kIdReportPrimarySort);
    auto* secondary = Popup(*page, kIdReportSecondarySort);
    // Stops the test here, since the lines below use the pointer.
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->currentText().toStdString(), "<not set>");
    EXPECT_EQ(secondary->currentText().toStdString(), "<not set>");
    EXPECT_TRUE(Radio(*page, kIdReportPrimaryAscending)->isChecked());
    EXPECT_FALSE(Radio(*page, kIdReportPrimaryDescending)->isChecked());
    EXPECT_TRUE(Radio(*page, kIdReportSecondaryAscending)->isChecked());
    // The users' fields, in their order, after "<not set>".
    const std::vector<std::string> users = Items(*primary);
    // An assertion and not an expectation, because rows 0 to 2 are read next.
    ASSERT_GE(users.size(), 3u);
    EXPECT_EQ(users[0], "<not set>");
    EXPECT_EQ(users[1], "Name");
    EXPECT_EQ(users[2], "Group");
    EXPECT_TRUE(secondary->isEnabled());

    // A choice travels into the report's sorting record.
    ASSERT_TRUE(primary->SelectId(2));
    // Switches the primary pair alone. The secondary pair must stay on ascending, which the last
    // expectation of this test checks.
    Radio(*page, kIdReportPrimaryDescending)->setChecked(true);
    ASSERT_TRUE(secondary->SelectId(1));
    EXPECT_TRUE(page->Validate());
    page->CollectReport(report.get());
    const CReportSorting& sorting = *report->GetSorting();
    EXPECT_EQ(sorting.GetPrimaryField(), 2);
    // Orders are stored as 1 for ascending and 2 for descending.
    EXPECT_EQ(sorting.GetPrimaryOrder(), 2);
    EXPECT_EQ(sorting.GetSecondaryField(), 1);
    EXPECT_EQ(sorting.GetSecondaryOrder(), 1);
}

// Runs the four combinations of keys set and not set through Validate; 0 is the id of "<not set>".
TEST_F(SortingTabTest, SecondaryWithoutPrimaryIsRefused) {
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    auto page = Make<CReport_SortingTab>(report.get());
    page->OnReportOnChanged(kReportSubjectUsers);
    struct Case {
        int32_t primary;
        int32_t secondary;
        bool valid;
    };
    // The pair 0/2 is the one refused: a second key has nothing to refine without a first.
    const Case cases[] = {{0, 0, true}, {1, 0, true}, {1, 2, true}, {0, 2, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Popup(*page, kIdReportPrimarySort)->SelectId(c.primary));
        ASSERT_TRUE(Popup(*page, kIdReportSecondarySort)->SelectId(c.secondary));
        // The recorder keeps its boxes across the cases, so each case is judged by the difference:
        // no new box when valid, exactly one when refused.
        const size_t before = m_boxes.Boxes().size();
        EXPECT_EQ(page->Validate(), c.valid) << c.primary << "/" << c.secondary;
        EXPECT_EQ(m_boxes.Boxes().size(), before + (c.valid ? 0 : 1));
    }
    ASSERT_FALSE(m_boxes.Texts().empty());
    // The valid cases raise no box, so the last text belongs to the 0/2 case. The comparison
    // includes the closing line break.
    EXPECT_EQ(m_boxes.Texts().back(),
              "You must select a primary sort field if there is a secondary sort field "
              "specified.\n");
}

// The primary key is a field the users have, the secondary one is not, so the same page shows both
// outcomes.
TEST_F(SortingTabTest, StoredKeysShowAndAGoneOneShowsAsNotSet) {
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    report->GetSorting()->SetPrimaryField(9);  // "Email Address"
    report->GetSorting()->SetPrimaryOrder(2);
    report->GetSorting()->SetSecondaryField(77);  // no such user field
    auto page = Make<CReport_SortingTab>(report.get());
    page->OnReportOnChanged(kReportSubjectUsers);
    page->ShowReport(report.get());
    EXPECT_EQ(Popup(*page, kIdReportPrimarySort)->currentText().toStdString(), "Email Address");
    EXPECT_TRUE(Radio(*page, kIdReportPrimaryDescending)->isChecked());
    EXPECT_EQ(Popup(*page, kIdReportSecondarySort)->GetSelectedId(), 0);
    // Collecting writes what the page shows, so the stored 77 becomes 0: a key whose field is gone
    // does not survive being shown and collected.
    page->CollectReport(report.get());
    EXPECT_EQ(report->GetSorting()->GetSecondaryField(), 0);
}

TEST_F(SortingTabTest, ReadOnlyDisablesBothListsAndAllFourButtons) {
    struct Case {
        const char* what;
        int16_t mode;
        bool lockedByOther;
        bool enabled;
    };
    // The edit case is the counterpart that proves the controls are enabled when nothing forbids
    // it.
    const Case cases[] = {{"edit", kItemModeEdit, false, true},
                          {"view", kItemModeView, false, false},
                          {"locked by another", kItemModeEdit, true, false}};
    for (const Case& c : cases) {
        // A new report and page for each case, since mode and lock are told to the page while Make
        // sets it up.
        auto report = NBMakeTestReport(kReportKindDetail, 1);
        auto page = Make<CReport_SortingTab>(report.get(), c.mode, c.lockedByOther);
        page->OnReportOnChanged(kReportSubjectCustomers);
        // Relies on the ids of the lists and buttons being consecutive. An id added inside this
        // range needs a control on the page or its own skip, as the result of the search is used
        // directly.
        for (int32_t id = kIdReportPrimarySort; id <= kIdReportSecondaryDescending; ++id) {
            if (id == kIdReportSecondaryGroup) {
                continue;
            }
            EXPECT_EQ(NBFindControl(page.get(), id)->isEnabled(), c.enabled) << c.what << id;
        }
    }
}

TEST_F(SortingTabTest, InactiveEventFieldStaysOnlyWhileItIsTheKey) {
    // The definition belongs to the document's own lookup, so switching it off below changes what
    // the page reads at its next fill.
    CEventDefinition* assign = m_doc.Lookup().GetWorkflow()->FindEventDefinition(1);
    ASSERT_NE(assign, nullptr);
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    auto page = Make<CReport_SortingTab>(report.get());
    page->OnReportOnChanged(kReportSubjectIssues);
    // The starting point: while the event is active its field is offered though it is no key.
    EXPECT_TRUE(Lists(*Popup(*page, kIdReportPrimarySort), kAssignCause));

    assign->SetActive(false);
    // Telling the same subject again is enough to rebuild the list.
    page->OnReportOnChanged(kReportSubjectIssues);
    EXPECT_FALSE(Lists(*Popup(*page, kIdReportPrimarySort), kAssignCause));

    // The key is set in the report before the refill, because the fill decides by the report's
    // current key whether the inactive field stays.
    report->GetSorting()->SetPrimaryField(kAssignCause);
    page->OnReportOnChanged(kReportSubjectIssues);
    page->ShowReport(report.get());
    EXPECT_EQ(Popup(*page, kIdReportPrimarySort)->GetSelectedId(), kAssignCause);
    // Only the list whose key it is keeps it.
    EXPECT_FALSE(Lists(*Popup(*page, kIdReportSecondarySort), kAssignCause));
}

// On this page the keys are values of the distribution field and not fields of the records.
TEST_F(SortingTabTest, DistributionValuesWithoutTotalsAndAOneValueFieldHasNoSecondary) {
    auto report = NBMakeTestReport(kReportKindDistrib, 1);
    auto page = Make<CReport_DefectFieldSortingTab>(report.get());
    page->OnReportOnChanged(kReportStatusField);
    // The whole list is compared, so a row for totals would fail here.
    EXPECT_EQ(Items(*Popup(*page, kIdReportPrimarySort)),
              (std::vector<std::string>{"<not set>", "Open", "Assigned", "Closed"}));
    EXPECT_TRUE(Popup(*page, kIdReportSecondarySort)->isEnabled());

    // One product: "<not set>" and "Core".
    page->OnReportOnChanged(kProductField);
    EXPECT_EQ(Items(*Popup(*page, kIdReportSecondarySort)),
              (std::vector<std::string>{"<not set>", "Core"}));
    // With a single value there is nothing left for a second key to order, so its list and buttons
    // are disabled while the primary list stays usable.
    EXPECT_FALSE(Popup(*page, kIdReportSecondarySort)->isEnabled());
    EXPECT_FALSE(Radio(*page, kIdReportSecondaryDescending)->isEnabled());
    EXPECT_EQ(Popup(*page, kIdReportSecondarySort)->GetSelectedId(), 0);
    EXPECT_TRUE(Popup(*page, kIdReportPrimarySort)->isEnabled());
}

TEST_F(SortingTabTest, DistributionFieldChangeResetsTheKeysAndTheSameFieldKeepsThem) {
    auto report = NBMakeTestReport(kReportKindDistrib, 1);
    report->GetSorting()->SetPrimaryField(3);  // "Closed"
    report->GetSorting()->SetSecondaryField(2);
    report->GetSorting()->SetSecondaryOrder(2);
    auto page = Make<CReport_DefectFieldSortingTab>(report.get());
    // The first field told is no change: the report's keys show.
    page->OnReportOnChanged(kReportStatusField);
    // Must follow OnReportOnChanged: the ids 3 and 2 can be selected once the status values are in
    // the lists.
    page->ShowReport(report.get());
    auto* primary = Popup(*page, kIdReportPrimarySort);
    auto* secondary = Popup(*page, kIdReportSecondarySort);
    EXPECT_EQ(primary->GetSelectedId(), 3);
    EXPECT_EQ(secondary->GetSelectedId(), 2);

    // The same field again keeps what the page shows.
    ASSERT_TRUE(primary->SelectId(1));
    page->OnReportOnChanged(kReportStatusField);
    // Nothing has been collected, so the report still holds 3 as its primary key. Finding 1 here
    // shows that the page's own choice was kept and not read back from the report.
    EXPECT_EQ(primary->GetSelectedId(), 1);
    EXPECT_EQ(secondary->GetSelectedId(), 2);
    EXPECT_TRUE(Radio(*page, kIdReportSecondaryDescending)->isChecked());

    // Another field resets both, and the reset reaches the report.
    page->OnReportOnChanged(4);  // type: "Bug", "Feature"
    // The type list has entries with the ids 1 and 2 as well, so a 0 in both lists comes from a
    // real reset and not from ids that dropped out of the list.
    EXPECT_EQ(primary->GetSelectedId(), 0);
    EXPECT_EQ(secondary->GetSelectedId(), 0);
    page->CollectReport(report.get());
    EXPECT_EQ(report->GetSorting()->GetPrimaryField(), 0);
    EXPECT_EQ(report->GetSorting()->GetSecondaryField(), 0);
}

// The keys are held by id, so a renamed value changes its row's text and leaves the selection
// alone.
TEST_F(SortingTabTest, ALookupChangeOfTheFieldsListRefillsKeepingTheChoice) {
    auto report = NBMakeTestReport(kReportKindDistrib, 1);
    auto page = Make<CReport_DefectFieldSortingTab>(report.get());
    page->OnReportOnChanged(4);  // type
    auto* primary = Popup(*page, kIdReportPrimarySort);
    ASSERT_TRUE(primary->SelectId(2));  // "Feature"
    auto* types =
        dynamic_cast<CFieldItemNameList*>(m_doc.Lookup().GetListByCode(NBKindCode("type")));
    ASSERT_NE(types, nullptr);
    // Items count from 1 here, and "Bug" also stands in row 1 of the list because "<not set>"
    // takes row 0.
    auto* bug = dynamic_cast<CFieldItemName*>(types->GetItemAt(1));
    ASSERT_NE(bug, nullptr);
    // Changes the lookup in place; the page goes on showing the old text until it is told.
    bug->SetName("Defect");

    page->OnLookupsChanged(0x40, report.get());  // priorities: not this field's list
    EXPECT_EQ(Items(*primary)[1], "Bug");
    // 0x10 is the flag of the type list, the one field 4 refills on.
    page->OnLookupsChanged(0x10, report.get());
    EXPECT_EQ(Items(*primary)[1], "Defect");
    EXPECT_EQ(primary->GetSelectedId(), 2);
}

// In a real report window: the save asks the page, whose refusal shows
// its tab; view mode leaves nothing to change.
class SortingInWindowTest : public nb_report_tab_test::NBReportWindowTest {
protected:
    void SetUp() override {
        NBReportWindowTest::SetUp();
        // The base's TearDown clears the registry, so this fixture needs none of its own.
        NBRegisterReportSortingTemplates();
    }
    // Opens a window on the report and returns its Sorting page, or null when there is no kind
    // view or tab 1 holds another class.
    CReport_SortingTab* OpenSorting(int16_t mode, const CReport& report) {
        CReportViewWindow& window = Open(m_doc.Doc(), mode, &report);
        CReportViewBase* kindView = window.View().GetKindView();
        // An ASSERT cannot be used in a function that returns a value, so the null case is
        // expected against here and returned by hand below.
        EXPECT_NE(kindView, nullptr);
        if (kindView == nullptr) {
            return nullptr;
        }
        // What the "Report On" page tells before the pages show the report.
        kindView->NotifyReportOnChanged(kReportSubjectUsers);
        // The window's own copy of the report is shown, which is also the one ValidateRecord
        // checks.
        kindView->ShowReport(window.View().GetReport());
        m_pWindow = &window;
        return Page<CReport_SortingTab>(window, 1);
    }

    // The windows use this document; the base's TearDown deletes them before the fixture's members
    // are destroyed.
    NBReportTestDocument m_doc;
    // The first page holds tab 0, so Sorting starts out hidden and a refusal that brings it to the
    // front can be seen.
    nb_report_tab_test::NBReportKindPages m_pages{
        kReportKindDetail,
        std::vector<nb_report_tab_test::NBReportPageMaker>{
            {"Report On", [] { return std::make_unique<CReportTab>(kReportSortingTemplate); }},
            {"Sorting", [] { return std::make_unique<CReport_SortingTab>(); }}}};
    CReportViewWindow* m_pWindow = nullptr;
};

TEST_F(SortingInWindowTest, SaveRefusesASecondaryKeyAloneOnTheSortingTab) {
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    report->GetSorting()->SetSecondaryField(2);
    CReport_SortingTab* page = OpenSorting(kItemModeEdit, *report);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->SecondaryPopup()->GetSelectedId(), 2);
    CCustomTabCtrl* tabs = m_pWindow->View().GetTabCtrl();
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // The test report has a name and a title, so the view's own two checks pass and the refusal
    // comes from the page.
    EXPECT_FALSE(m_pWindow->View().ValidateRecord());
    ASSERT_FALSE(m_boxes.Texts().empty());
    EXPECT_EQ(m_boxes.Texts().back(), kReportSecondaryWithoutPrimary);
    EXPECT_EQ(tabs->GetCurSel(), 1);

    // Picking a primary key on the same page is enough to make the next check pass.
    ASSERT_TRUE(page->PrimaryPopup()->SelectId(1));
    EXPECT_TRUE(m_pWindow->View().ValidateRecord());
}

TEST_F(SortingInWindowTest, ViewModeDisablesEveryControl) {
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    CReport_SortingTab* page = OpenSorting(kItemModeView, *report);
    ASSERT_NE(page, nullptr);
    // CReportView hands this on to the kind view's EnableControls, which reaches the pages.
    m_pWindow->View().UpdateControlStates();
    for (int32_t id :
         {kIdReportPrimarySort, kIdReportPrimaryAscending, kIdReportPrimaryDescending,
          kIdReportSecondarySort, kIdReportSecondaryAscending, kIdReportSecondaryDescending}) {
        EXPECT_FALSE(NBFindControl(page, id)->isEnabled()) << id;
    }
}

// Pairs a field with the lookup flags that make its value list stale; 0 means that no flag refills
// it.
TEST(ReportFieldListChanged, EachFieldRefillsOnItsListsFlagsOnly) {
    struct Case {
        int32_t field;
        int32_t flags;
    };
    // Some fields have two bits: 0x20000004 is 0x20000000 and 0x4, and either one alone must
    // trigger a refill. A custom field counts by its event key: 301 within event 1 refills on
    // 0x4000, while a bare 301 refills on nothing.
    const Case cases[] = {
        {3, 0x80},
        {4, 0x10},
        {5, 0x40},
        {9, 0x20000004},
        {28, 0x20000004},
        {51, 0x20000004},
        {53, 0x20000004},
        {101, 0x20000004},
        {102, 0x20000004},
        {104, 0x20000004},
        {11, 0x100},
        {12, 0x4000},
        {13, 0x1},
        {24, 0x200},
        {33, 0x400},
        {43, 0x800},
        {44, 0x4},
        {6, 0},
        {2, 0},
        {-1, 0},
        {MakeFieldKey(1, 1), 0x20000004},
        {MakeFieldKey(2, 6), 0x20000004},
        {MakeFieldKey(1, 7), 0x4000},
        {MakeFieldKey(1, 301), 0x4000},
        {MakeFieldKey(1, 5), 0},
        {MakeFieldKey(1, 2), 0},
        {301, 0},
    };
    for (const Case& c : cases) {
        // Tries the bits 0 to 30 one by one and leaves out the sign bit of the 32-bit flags. Field
        // 4 with 0x10 must therefore answer true for bit 4 and false for the other thirty.
        for (int bit = 0; bit < 31; ++bit) {
            const int32_t flag = int32_t{1} << bit;
            EXPECT_EQ(NBReportFieldListChanged(c.field, flag), (c.flags & flag) != 0)
                << c.field << " 0x" << std::hex << flag;
        }
    }
}

}  // namespace nb_report_sorting_tabs_test
