// The report window's frame and item view over an offline project
// document, with per-kind views of small counting pages: the kind's view
// and pages replaced on a kind change and kept on the same kind, the
// titles, the name and title checks, a new report's owner and sharing,
// the "Share:" controls by owner and right, a page that refuses to be
// left or saved, change detection and File Print's state.

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>

#include <set>
#include <string>
#include <vector>

#include "client/reports/report_tab_test_support.h"
#include "client/shell/bases/view_frame.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"

namespace nb_report_view_test {

using nb_report_tab_test::NBMakeTestReport;
using nb_report_tab_test::NBReportKindPages;
using nb_report_tab_test::NBReportTestDocument;
using nb_report_tab_test::NBReportTestProject;

// The counting pages are built on this number and SetUp registers a layout under it, so the two
// uses must stay the same for a page to find its layout.
constexpr int32_t kTestPageTemplate = 9471;

// Counts what the view asks; refuses Validate when told to.
class CCountingPage : public CReportTab {
public:
    CCountingPage() : CReportTab(kTestPageTemplate) {}

    // Keeps the bare pointer without owning it, so a test can compare it with the view's
    // GetReport() and see that the page was given the view's own record.
    void ShowReport(CReport* report) override {
        ++m_nShown;
        m_pShown = report;
    }
    // The count goes up before the refusal is decided, so refused attempts are counted as well as
    // passed ones.
    bool Validate() override {
        ++m_nValidated;
        if (m_bRefuse) {
            // On a save the refusing page need not be the current one, so it brings its own tab
            // forward before it answers false. The save test reads the current tab to see which
            // page refused.
            SelectSelf();
            return false;
        }
        return true;
    }
    void OnEnterPage() override { ++m_nEntered; }
    void OnViewReady() override { ++m_nReady; }

    // Tests switch this while the window is open, so the same page can refuse one attempt and
    // allow the next.
    bool m_bRefuse = false;
    int m_nShown = 0;
    int m_nValidated = 0;
    int m_nEntered = 0;
    int m_nReady = 0;
    // Not owned, and null until the first ShowReport.
    CReport* m_pShown = nullptr;
};

// Makes one page maker per label, and the order of the labels is the order of the tabs. Each call
// of a maker builds a new page with its counters at zero, which is how a test tells a rebuilt page
// from a kept one.
std::vector<nb_report_tab_test::NBReportPageMaker> Pages(std::vector<std::string> labels) {
    std::vector<nb_report_tab_test::NBReportPageMaker> pages;
    for (const std::string& label : labels) {
        pages.push_back({label, [] { return std::make_unique<CCountingPage>(); }});
    }
    return pages;
}

class ReportViewTest : public nb_report_tab_test::NBReportWindowTest {
protected:
    void SetUp() override {
        NBReportWindowTest::SetUp();
        NBRegisterTemplate(kTestPageTemplate, {"", QSize(200, 100), [](QWidget& page) {
                                                   // The page is the parent and so owns the edit, which
                                                   // is deleted along with it.
                                                   auto* edit = new QLineEdit(&page);
                                                   edit->setGeometry(10, 10, 100, 20);
                                               }});
    }

    // Reads the labels from the tab strip itself, left to right, so a check sees what the window
    // shows and not merely what the makers were given.
    static std::vector<std::string> TabLabels(CReportViewWindow& window) {
        std::vector<std::string> labels;
        QTabBar* bar = window.View().GetTabCtrl()->GetTabBar();
        for (int i = 0; i < bar->count(); ++i) {
            labels.push_back(bar->tabText(i).toStdString());
        }
        return labels;
    }
    static CCountingPage* Counting(CReportViewWindow& window, int32_t index) {
        return Page<CCountingPage>(window, index);
    }
    // Sends a real press and release at the middle of the tab, so the change passes through the
    // strip's own mouse handling. Calling ChangePage on the kind's view is the other way in, and
    // the refusal test tries both.
    static void ClickTab(CReportViewWindow& window, int index) {
        QTabBar* bar = window.View().GetTabCtrl()->GetTabBar();
        nb_widget_input::Press(bar, bar->tabRect(index).center());
        nb_widget_input::Release(bar, bar->tabRect(index).center());
    }

    // Detail and trend both have three tabs and differ only in the last label, so a strip left
    // over from the other kind fails the label check even though its count is right.
    NBReportKindPages m_detail{kReportKindDetail, Pages({"Report On", "Options", "Sorting"})};
    NBReportKindPages m_distrib{kReportKindDistrib, Pages({"Report On", "Options"})};
    NBReportKindPages m_list{kReportKindList, Pages({"Report On", "Options"})};
    NBReportKindPages m_trend{kReportKindTrend, Pages({"Report On", "Options", "Charting"})};
};

TEST_F(ReportViewTest, AnotherKindReplacesTheViewAndEveryPageTheSameKindKeepsThem) {
    NBReportTestDocument doc;
    const auto detail = NBMakeTestReport(kReportKindDetail, 1);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeView, detail.get());
    CReportView& view = window.View();
    EXPECT_EQ(TabLabels(window), (std::vector<std::string>{"Report On", "Options", "Sorting"}));
    // A QPointer turns null when its object is destroyed. The checks further down therefore prove
    // deletion, which comparing plain addresses could not, since a new object may reuse an old
    // address.
    QPointer<CReportViewBase> oldView(view.GetKindView());
    std::vector<QPointer<CReportTab>> oldPages;
    for (int32_t i = 0; i < 3; ++i) {
        oldPages.emplace_back(Counting(window, i));
        // Stops the test here if a page is missing, as the next line already calls through the
        // pointer.
        ASSERT_NE(oldPages.back(), nullptr);
        EXPECT_EQ(oldPages.back()->GetReportView(), oldView.data());
    }
    EXPECT_EQ(Counting(window, 0)->m_pShown, view.GetReport());

    // A second detail report: the same view and pages show it.
    const auto other = NBMakeTestReport(kReportKindDetail, 1, 8, "monthly", "Monthly");
    // The view is handed a clone, so the test's own report stays apart from the one being shown.
    // The record has to be set before DisplayRecord, which brings it to the pages.
    view.SetRecord(other->Clone());
    view.DisplayRecord();
    EXPECT_EQ(view.GetKindView(), oldView.data());
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Counting(window, i), oldPages[i].data());
    }
    // One showing came from Open and one from the DisplayRecord above. A rebuilt page would stand
    // at 1, and a page shown twice for one record would stand at 3.
    EXPECT_EQ(Counting(window, 0)->m_nShown, 2);
    EXPECT_EQ(Counting(window, 0)->m_nReady, 2);
    EXPECT_EQ(Counting(window, 0)->m_pShown, view.GetReport());
    EXPECT_EQ(view.NameEdit()->text(), QStringLiteral("monthly"));

    // A trend report: the old view and all its pages are gone.
    const auto trend = NBMakeTestReport(kReportKindTrend, 1, 9, "trend", "Trend");
    view.SetRecord(trend->Clone());
    view.DisplayRecord();
    EXPECT_TRUE(oldView.isNull());
    for (const QPointer<CReportTab>& page : oldPages) {
        EXPECT_TRUE(page.isNull());
    }
    EXPECT_EQ(TabLabels(window), (std::vector<std::string>{"Report On", "Options", "Charting"}));
    ASSERT_NE(view.GetKindView(), nullptr);
    EXPECT_EQ(view.GetKindView()->GetKind(), kReportKindTrend);
    EXPECT_EQ(view.GetKindView()->GetPages().size(), 3U);
    // The count starts again because this is a new page: had the detail page been kept, this third
    // record would have made it 3.
    EXPECT_EQ(Counting(window, 0)->m_nShown, 1);
    // A page built during a kind change needs the document and the mode as well as the report,
    // just like one built when the window opens.
    EXPECT_EQ(Counting(window, 0)->GetDocument(), &doc.Doc());
    EXPECT_EQ(Counting(window, 0)->GetMode(), kItemModeView);
    EXPECT_EQ(std::string(window.GetTitle().GetText()), "View Trend Report");
    // The per-kind view sits below the title box, under the tab control.
    EXPECT_GT(view.GetKindView()->y(), view.TitleEdit()->geometry().bottom());
}

TEST_F(ReportViewTest, TitleNamesTheModeAndKind) {
    struct Case {
        int16_t mode;
        int16_t kind;
        const char* title;
    };
    // Each mode and each kind appears once. The add-once mode shares the word "Add" with the plain
    // add mode.
    const Case cases[] = {
        {kItemModeAdd, kReportKindDistrib, "Add Distribution Report"},
        {kItemModeEdit, kReportKindTrend, "Edit Trend Report"},
        {kItemModeView, kReportKindList, "View List Report"},
        {kItemModeAddOnce, kReportKindDetail, "Add Detail Report"},
    };
    NBReportTestDocument doc;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.title);
        const auto report = NBMakeTestReport(each.kind, 1);
        // In the two add modes no report is passed and the kind argument decides what is created;
        // in the others the window gets an existing report of that kind.
        const bool add = each.mode == kItemModeAdd || each.mode == kItemModeAddOnce;
        CReportViewWindow& window =
            Open(doc.Doc(), each.mode, add ? nullptr : report.get(), each.kind);
        EXPECT_EQ(std::string(window.GetTitle().GetText()), each.title);
        CNBString text;
        // The text must follow the mode passed in, not the window's own: the first window is in
        // add mode and still has to answer with "Edit " and its kind's title.
        window.View().GetModeText(kItemModeEdit, text);
        EXPECT_EQ(std::string(text.GetText()), std::string("Edit ") + NBReportKindTitle(each.kind));
    }
}

TEST_F(ReportViewTest, BlankNameOrTitleIsRefusedWithItsMessage) {
    struct Case {
        const char* name;
        const char* title;
        const char* message;
    };
    // Spaces and tabs alone count as blank. When both texts are blank the name is reported first
    // and alone, as the last row shows with "  " and "".
    const Case cases[] = {
        {"", "Weekly", kReportNameMissing},
        {"  \t ", "Weekly", kReportNameMissing},
        {"weekly", "   ", kReportTitleMissing},
        {"  ", "", kReportNameMissing},
    };
    NBReportTestDocument doc;
    CReportViewWindow& window = Open(doc.Doc(), kItemModeAdd, nullptr, kReportKindDistrib);
    CReportView& view = window.View();
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.name) + "|" + each.title);
        // Boxes pile up in the recorder, so it is emptied for each case; otherwise the check for
        // exactly one box would fail from the second case on.
        m_boxes.Clear();
        view.NameEdit()->setText(QString::fromLatin1(each.name));
        view.TitleEdit()->setText(QString::fromLatin1(each.title));
        // Carries the typed texts into the report, which is where the padded name is read back
        // from at the end of the test.
        view.CollectRecord(view.GetReport());
        EXPECT_FALSE(view.ValidateRecord());
        ASSERT_EQ(m_boxes.Boxes().size(), 1U);
        EXPECT_EQ(m_boxes.Boxes()[0].text, each.message);
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
        // The texts stay as typed.
        EXPECT_EQ(view.NameEdit()->text(), QString::fromLatin1(each.name));
    }
    // Padded texts pass the check and are stored as typed.
    m_boxes.Clear();
    view.NameEdit()->setText(QStringLiteral(" weekly "));
    view.TitleEdit()->setText(QStringLiteral(" Weekly "));
    view.CollectRecord(view.GetReport());
    EXPECT_TRUE(view.ValidateRecord());
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(std::string(view.GetReport()->GetName().GetText()), " weekly ");
}

TEST_F(ReportViewTest, NewReportIsPrivateAndTheUsersAndTheBoxesHoldTheirLimits) {
    // The logged-on user is 2 here and nothing is denied. With an id other than the usual 1, an
    // owner that was fixed instead of taken from the user would show up.
    NBReportTestDocument doc(NBReportTestProject{2, {}});
    CReportViewWindow& window = Open(doc.Doc(), kItemModeAdd, nullptr, kReportKindList);
    CReportView& view = window.View();
    CReport* report = view.GetReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetReportKind(), kReportKindList);
    EXPECT_EQ(report->GetOwnerId(), 2);
    EXPECT_EQ(report->GetAccessStat(), kReportPrivate);
    EXPECT_FALSE(view.SharePopup()->isHidden());
    EXPECT_EQ(view.SharePopup()->GetSelectedId(), kReportPrivate);
    EXPECT_EQ(view.SharePopup()->count(), 4);
    // QLineEdit cuts off input beyond its maxLength, so the limits are kept while typing and need
    // no message of their own.
    EXPECT_EQ(view.NameEdit()->maxLength(), kReportNameLimit);
    EXPECT_EQ(view.TitleEdit()->maxLength(), kReportTitleLimit);
    // The sharing chosen and the owner go into the report.
    view.SharePopup()->SelectId(kReportSharedWithUsers);
    // The owner is spoiled on purpose: CollectRecord must write the user's id back, turning 0 into
    // 2.
    report->SetOwnerId(0);
    view.CollectRecord(report);
    EXPECT_EQ(report->GetAccessStat(), kReportSharedWithUsers);
    EXPECT_EQ(report->GetOwnerId(), 2);
}

TEST_F(ReportViewTest, ShareShowsOnlyForTheOwnerAndNeedsItsRight) {
    struct Case {
        const char* what;
        int32_t owner;
        std::set<int32_t> denied;
        int16_t mode;
        bool shown;
        bool enabled;
    };
    // The user is 1 in every row. The owner alone decides whether the controls show; whether they
    // are enabled also depends on the right and the mode, so rows two and three each take away one
    // of these.
    const Case cases[] = {
        {"own, add", 1, {}, kItemModeAdd, true, true},
        {"own, without 87", 1, {kReportRightMarkShared}, kItemModeAdd, true, false},
        {"own, viewed", 1, {}, kItemModeView, true, false},
        {"another's", 5, {}, kItemModeView, false, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // The denied rights differ by row, so each pass has its own document, which is destroyed
        // at the end of the pass.
        NBReportTestDocument doc(NBReportTestProject{1, each.denied});
        auto report = NBMakeTestReport(kReportKindTrend, each.owner);
        // A value other than the private default, so sharing that got lost or reset on the way
        // would be noticed.
        report->SetAccessStat(kReportSharedWithCustomers);
        CReportViewWindow& window =
            Open(doc.Doc(), each.mode, each.mode == kItemModeAdd ? nullptr : report.get(),
                 kReportKindTrend);
        CReportView& view = window.View();
        // isHidden() tells the widget's own state, so a control is not taken for hidden just
        // because a parent is not on the screen.
        EXPECT_EQ(!view.SharePopup()->isHidden(), each.shown);
        EXPECT_EQ(!view.ShareLabel()->isHidden(), each.shown);
        EXPECT_EQ(view.SharePopup()->isEnabled(), each.enabled);
        EXPECT_EQ(view.ShareLabel()->isEnabled(), each.enabled);
        // Another's sharing is kept as it was.
        view.CollectRecord(view.GetReport());
        // The add row was given no report, so its new one still has the private default. The
        // viewed rows must keep the customers value, whoever the owner is.
        EXPECT_EQ(view.GetReport()->GetAccessStat(),
                  each.mode == kItemModeAdd ? kReportPrivate : kReportSharedWithCustomers);
        // The windows were opened on this pass's document, so they have to go before it does.
        DeleteWindows();
    }
}

TEST_F(ReportViewTest, RefusingPageKeepsItsTabAndStopsTheSaveInTabOrder) {
    NBReportTestDocument doc;
    CReportViewWindow& window = Open(doc.Doc(), kItemModeAdd, nullptr, kReportKindDetail);
    CReportView& view = window.View();
    CCustomTabCtrl* tabs = view.GetTabCtrl();
    CCountingPage* first = Counting(window, 0);
    CCountingPage* second = Counting(window, 1);
    CCountingPage* third = Counting(window, 2);
    ASSERT_NE(third, nullptr);
    // Opening the window already enters the first page once, while the other pages must still be
    // at zero when the first refuses.
    EXPECT_EQ(first->m_nEntered, 1);

    first->m_bRefuse = true;
    ClickTab(window, 1);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // At least once, because how often a single click asks the page is left open; what counts is
    // that it was asked.
    EXPECT_GE(first->m_nValidated, 1);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(second->m_nEntered, 0);
    // The same refusal when the tab is chosen without the strip.
    view.GetKindView()->ChangePage(2);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(third->m_nEntered, 0);

    // The same click now succeeds, which shows that the refusal was the only thing holding the tab
    // back.
    first->m_bRefuse = false;
    ClickTab(window, 1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(view.GetKindView()->GetCurrentPage(), second);
    EXPECT_EQ(second->m_nEntered, 1);
    EXPECT_FALSE(second->isHidden());

    // The save asks the pages in tab order and stops at the first refusal,
    // which shows its tab.
    view.NameEdit()->setText(QStringLiteral("weekly"));
    // Both texts are filled because a blank one makes ValidateRecord fail by itself, and the false
    // below would then say nothing about the pages.
    view.TitleEdit()->setText(QStringLiteral("Weekly"));
    view.CollectRecord(view.GetReport());
    // The clicks above have already raised these counts, so they are cleared to let the exact
    // numbers below belong to the save alone.
    first->m_nValidated = second->m_nValidated = third->m_nValidated = 0;
    third->m_bRefuse = true;
    // With the first and third pages both refusing while the second is current, the first must
    // win: the third stays at 0 and tab 0 comes forward. Once the first gives way, the next save
    // reaches the third and ends on tab 2.
    first->m_bRefuse = true;
    EXPECT_FALSE(view.ValidateRecord());
    EXPECT_EQ(first->m_nValidated, 1);
    EXPECT_EQ(third->m_nValidated, 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    first->m_bRefuse = false;
    EXPECT_FALSE(view.ValidateRecord());
    EXPECT_EQ(third->m_nValidated, 1);
    EXPECT_EQ(tabs->GetCurSel(), 2);
}

TEST_F(ReportViewTest, UntouchedReportIsNotChangedAndCloseAsksNothing) {
    NBReportTestDocument doc;
    const auto report = NBMakeTestReport(kReportKindDistrib, 1);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeAdd, nullptr, kReportKindDistrib);
    CReportView& view = window.View();
    // A new report has blank texts that would fail the name check, yet it counts as unchanged, so
    // closing it asks nothing and reports nothing.
    EXPECT_FALSE(view.CollectAndCompare());
    m_boxes.Clear();
    EXPECT_TRUE(view.CanClose());
    EXPECT_TRUE(m_boxes.Boxes().empty());

    view.TitleEdit()->setText(QStringLiteral("Weekly"));
    EXPECT_TRUE(view.CollectAndCompare());
    // The answer is queued before the call because the question comes up inside CanClose. Cancel
    // means the window stays open, hence the false.
    m_boxes.QueueAnswer(kIdCancel);
    EXPECT_FALSE(view.CanClose());
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_EQ(m_boxes.Boxes()[0].text, kItemSaveQuestion);
}

TEST_F(ReportViewTest, FilePrintIsOnlyForViewMode) {
    NBReportTestDocument doc;
    const auto report = NBMakeTestReport(kReportKindList, 1);
    for (const int16_t mode : {kItemModeAdd, kItemModeAddOnce, kItemModeEdit, kItemModeView}) {
        SCOPED_TRACE(mode);
        const bool add = mode == kItemModeAdd || mode == kItemModeAddOnce;
        CReportViewWindow& window =
            Open(doc.Doc(), mode, add ? nullptr : report.get(), kReportKindList);
        // A fresh rule for each mode, so an enabled state left by an earlier pass cannot carry
        // over.
        CNBCommandRule rule;
        // The enabled flag means something only if the view handles the command, so the test stops
        // here when it does not.
        ASSERT_TRUE(window.View().OnUpdateCommand(kIdItemPrint, rule));
        EXPECT_EQ(rule.bEnabled, mode == kItemModeView);
        // The help message opens a page in view and edit mode only.
        const char* topic = window.View().GetHelpMessageTopic();
        // A null topic is read as an empty string, so in the add modes either one passes and the
        // comparison never gets a null pointer.
        EXPECT_STREQ(topic != nullptr ? topic : "", mode == kItemModeView   ? kReportHelpView
                                                    : mode == kItemModeEdit ? kReportHelpEdit
                                                                            : "");
    }
}

}  // namespace nb_report_view_test
