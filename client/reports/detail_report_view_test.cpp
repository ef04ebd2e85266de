// The detail report's pages in a real report window over an offline project
// document: the first subject a user may view, chosen records kept through
// the wire form, the list rebuilt on a change of subject, the 363 limit,
// the filter pop-up that only issues show and that outlives a look at
// another subject, and a shown report collected back byte for byte.

#include <QRadioButton>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/reports/detail_report_view.h"
#include "client/reports/report_sorting_tabs.h"
#include "client/reports/report_tab_test_support.h"
#include "client/reports/trend_report_view.h"
#include "client/shell/client_cache.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "model/items/change_notification.h"
#include "model/items/record_lock.h"
#include "model/reports/report_column_format.h"
#include "model/users/user.h"

namespace nb_detail_report_view_test {

using nb_report_tab_test::NBMakeTestReport;
using nb_report_tab_test::NBReportTestDocument;
using nb_report_tab_test::NBReportTestProject;

// The cast is unchecked, so only a report made as the detail kind may be passed. release() hands
// the object over without deleting it, so it has one owner throughout.
std::unique_ptr<CDetailReport> AsDetail(std::unique_ptr<CReport> report) {
    return std::unique_ptr<CDetailReport>(static_cast<CDetailReport*>(report.release()));
}

// LList counts from 1, so the loop runs up to and including GetCount(). The ids keep the order of
// the list, and the tests compare that order too.
std::vector<int32_t> Ids(const LList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(static_cast<int32_t>(list.ValueAt(i)));
    }
    return ids;
}

// Two reports count as equal when these strings match. EXPECT is used and not ASSERT, since ASSERT
// needs a function that returns void.
std::string WireBytes(const CReport& report) {
    CNBReqBuffer buffer;
    EXPECT_TRUE(report.WriteMembersToReqBuffer(buffer));
    return std::string(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// Opens real report windows through the base fixture and works their pages as a user would. The
// static helpers take the window as an argument, because some tests have two open.
class DetailReportViewTest : public nb_report_tab_test::NBReportWindowTest {
protected:
    void SetUp() override {
        NBReportWindowTest::SetUp();
        // Without this registration the window would have no view to make for the detail kind.
        NBRegisterDetailReportView();
    }

    // Counting, and not just looking for one match, lets a test show that a later step brought up
    // no further box.
    size_t Boxes(const char* text) const {
        size_t count = 0;
        for (const auto& box : m_boxes.Boxes()) {
            count += box.text == text ? 1 : 0;
        }
        return count;
    }

    // Pages are fetched by position: 0 is "Report On", 1 is "Options", and tests below ask for 2
    // to get "Sorting".
    static CDetailReport_ReportOnTab* ReportOn(CReportViewWindow& window) {
        return Page<CDetailReport_ReportOnTab>(window, 0);
    }
    static CDetailReport_OptionTab* Options(CReportViewWindow& window) {
        return Page<CDetailReport_OptionTab>(window, 1);
    }
    // The user picks the subject in "Report contains:".
    static void ChooseSubject(CReportViewWindow& window, int32_t subject) {
        // The choice takes two steps: the pop-up gets the entry, then the page gets the command
        // for a changed subject. A failed ASSERT leaves only this helper, not the test that called
        // it.
        CDetailReport_ReportOnTab* page = ReportOn(window);
        ASSERT_TRUE(page->SubjectPopup()->SelectId(subject));
        page->HandleCommand(kDetailCommandSubject);
    }
    static void ChooseSelected(CReportViewWindow& window) {
        auto* radio =
            qobject_cast<QRadioButton*>(NBFindControl(ReportOn(window), kIdDetailPrintSelected));
        // click() sends clicked() as a user's press does; setChecked() would change the button
        // without that signal.
        radio->click();
    }
    // The numbers are record ids, not rows of the list, unlike the row number that
    // SetItemChecked() takes in the limit test.
    static void CheckIds(CReportViewWindow& window, const std::vector<int32_t>& ids) {
        CAdvDynamicArray list(4);
        for (const int32_t id : ids) {
            list.AddUnique(id);
        }
        ReportOn(window)->ItemList()->CheckListedItems(list);
    }
    static std::vector<int32_t> CheckedIds(CReportViewWindow& window) {
        LList checked;
        ReportOn(window)->ItemList()->GetCheckedItems(checked);
        return Ids(checked);
    }
    // Writes the controls into the view's own report and returns that same object, not a copy. A
    // second call overwrites what an earlier reference shows, and the cast holds only while the
    // view shows a detail report.
    static CDetailReport& Collected(CReportViewWindow& window) {
        CReport* report = window.View().GetReport();
        window.View().CollectRecord(report);
        return *static_cast<CDetailReport*>(report);
    }
};

TEST_F(DetailReportViewTest, UserWithoutIssueRightStartsOnTheFirstSubjectLeft) {
    NBReportTestDocument doc(NBReportTestProject{1, {2}});
    CReportViewWindow& window = Open(doc.Doc(), kItemModeAdd, nullptr, kReportKindDetail);
    CNBDropdownDataMenu* subjects = ReportOn(window)->SubjectPopup();
    // A detail report knows five subjects: issues, users, groups, test configurations and
    // customers. One is missing here, which leaves four, with customers first.
    ASSERT_EQ(subjects->count(), 4);
    EXPECT_EQ(subjects->GetSelectedId(), kReportSubjectCustomers);
    EXPECT_EQ(window.View().GetKindView()->GetCurrentSubject(), kReportSubjectCustomers);
    EXPECT_TRUE(NBFindControl(ReportOn(window), kIdDetailPrintAll)->isVisibleTo(&window));
    EXPECT_EQ(Collected(window).GetTypeToShow(), kReportSubjectCustomers);
    // Position 0 means the title begins with these words; whatever follows them is left open.
    EXPECT_EQ(std::string(window.windowTitle().toStdString()).find("Add Detail Report"), 0u);
}

TEST_F(DetailReportViewTest, SelectedUsersSurviveTheWireAndShowCheckedAgain) {
    NBReportTestDocument doc;
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    ChooseSubject(window, kReportSubjectUsers);
    auto* selected =
        qobject_cast<QRadioButton*>(NBFindControl(ReportOn(window), kIdDetailPrintSelected));
    // The wording of the radio button follows the subject, so this also shows that the command
    // reached the page.
    EXPECT_EQ(selected->text().toStdString(), "Selected Users");
    // The list belongs to the "selected" choice and stays hidden while all users are to be
    // printed. isVisibleTo() tells whether the control would show with the window, so the answer
    // does not depend on the window being on screen.
    EXPECT_FALSE(ReportOn(window)->ItemList()->isVisibleTo(&window));
    ChooseSelected(window);
    EXPECT_TRUE(ReportOn(window)->ItemList()->isVisibleTo(&window));
    // Customers are not users.
    EXPECT_EQ(ReportOn(window)->ItemList()->GetItemCount(), 3);
    CheckIds(window, {1, 2, 4});

    CDetailReport& collected = Collected(window);
    EXPECT_EQ(collected.GetTypeToShow(), kReportSubjectUsers);
    EXPECT_FALSE(collected.GetPrintAll());
    EXPECT_EQ(Ids(collected.GetRecordIds()), (std::vector<int32_t>{1, 2, 4}));

    // The report goes through its wire form into a new object, so the second window can know the
    // subject and the checks only from those bytes. RewindToBody() comes between writing and
    // reading, so that the read starts at the body.
    CNBReqBuffer wire;
    ASSERT_TRUE(collected.WriteMembersToReqBuffer(wire));
    wire.RewindToBody();
    auto reopened = std::make_unique<CDetailReport>();
    ASSERT_TRUE(reopened->ReadMembersFromReqBuffer(wire));
    CReportViewWindow& again = Open(doc.Doc(), kItemModeEdit, reopened.get());
    EXPECT_EQ(ReportOn(again)->SubjectPopup()->GetSelectedId(), kReportSubjectUsers);
    EXPECT_TRUE(ReportOn(again)->ItemList()->isVisibleTo(&again));
    EXPECT_EQ(CheckedIds(again), (std::vector<int32_t>{1, 2, 4}));
}

TEST_F(DetailReportViewTest, ChangingTheSubjectRebuildsTheListUnchecked) {
    NBReportTestDocument doc;
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    ChooseSubject(window, kReportSubjectUsers);
    ChooseSelected(window);
    CheckIds(window, {1, 2});
    // The change to test configurations replaces the three users in the list, and with them the
    // checks on 1 and 2.
    ChooseSubject(window, kReportSubjectTestConfigs);
    EXPECT_EQ(qobject_cast<QRadioButton*>(NBFindControl(ReportOn(window), kIdDetailPrintAll))
                  ->text()
                  .toStdString(),
              "All Test Configs");
    EXPECT_EQ(window.View().GetKindView()->GetCurrentSubject(), kReportSubjectTestConfigs);
    // Coming back fills in the three users again, but their checks are gone: the page does not
    // remember them for each subject.
    ChooseSubject(window, kReportSubjectUsers);
    EXPECT_EQ(ReportOn(window)->ItemList()->GetItemCount(), 3);
    EXPECT_TRUE(CheckedIds(window).empty());
    // Choosing the shown subject again keeps the checks.
    CheckIds(window, {2});
    ChooseSubject(window, kReportSubjectUsers);
    EXPECT_EQ(CheckedIds(window), (std::vector<int32_t>{2}));
}

TEST_F(DetailReportViewTest, AtMost363ItemsSave) {
    NBReportTestDocument doc;
    // Customers are kept in the user list and differ from users only by their customer mark, so
    // the extra ones are added there.
    auto* users = dynamic_cast<CUserBaseList*>(doc.Lookup().GetListByCode(NBKindCode("user")));
    ASSERT_NE(users, nullptr);
    // 363 customers besides the project's own one.
    for (int32_t id = 1000; id < 1363; ++id) {
        auto* customer = new CUser;
        customer->SetRecordID(id);
        customer->SetFirstName("Client");
        customer->SetLastName(std::to_string(id).c_str());
        customer->SetCustomer(true);
        users->AddItem(customer);
    }
    auto report = NBMakeTestReport(kReportKindDetail, 1);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    ChooseSubject(window, kReportSubjectCustomers);
    ChooseSelected(window);
    ReportOn(window)->HandleCommand(kDetailCommandAll);
    ASSERT_EQ(ReportOn(window)->ItemList()->GetItemCount(), 364);
    Collected(window);
    EXPECT_FALSE(window.View().ValidateRecord());
    // The expected text is the header's message with 363 put in for %d.
    EXPECT_EQ(Boxes("The maximum number of items that a detail report may contain is 363."), 1u);

    // Unchecking the first row leaves 364 - 1 = 363 checked. That passes, so the limit itself is
    // still allowed.
    ReportOn(window)->ItemList()->SetItemChecked(1, false);
    EXPECT_EQ(Collected(window).GetRecordIds().GetCount(), 363u);
    EXPECT_TRUE(window.View().ValidateRecord());
    // The count is still 1, so the second validation succeeded without another message.
    EXPECT_EQ(Boxes("The maximum number of items that a detail report may contain is 363."), 1u);
}

TEST_F(DetailReportViewTest, FilterShowsOnlyForIssuesAndOutlivesAnotherSubject) {
    NBReportTestDocument doc;
    auto report = AsDetail(NBMakeTestReport(kReportKindDetail, 1));
    report->SetFilterId(1);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
    // The same pop-up is followed through all changes of subject; it is hidden and shown again,
    // not made anew.
    CNBDropdownDataMenu* filter = Options(window)->FilterPopup();
    EXPECT_EQ(filter->GetSelectedId(), 1);
    // Bob's "All Closed" is shared; no one else's filter is offered.
    EXPECT_EQ(filter->count(), 3);
    // isHidden() tells whether the control itself was hidden. Plain visibility would also be false
    // for each control of a page that lies behind another tab.
    EXPECT_TRUE(!filter->isHidden());
    for (const int32_t subject : {kReportSubjectUsers, kReportSubjectGroups,
                                  kReportSubjectTestConfigs, kReportSubjectCustomers}) {
        ChooseSubject(window, subject);
        EXPECT_FALSE(!filter->isHidden()) << subject;
        EXPECT_FALSE(!NBFindControl(Options(window), kIdDetailFilterLabel)->isHidden());
    }
    // A report on users leaves the filter alone.
    EXPECT_EQ(Collected(window).GetFilterId(), 1);
    ChooseSubject(window, kReportSubjectIssues);
    EXPECT_TRUE(!filter->isHidden());
    EXPECT_EQ(filter->GetSelectedId(), 1);
    filter->SelectId(2);
    // With issues as the subject the chosen filter does reach the report, and the view's kept id
    // has moved from 1 to 2 along with it.
    EXPECT_EQ(Collected(window).GetFilterId(), 2);
    EXPECT_EQ(KindView<CDetailReportView>(window)->GetKeptFilterId(), 2);
}

TEST_F(DetailReportViewTest, ShownReportCollectsBackToTheSameBytes) {
    NBReportTestDocument doc;
    // One round covers the report on issues with its filter, the other two a report on chosen
    // records with its id list.
    for (const int32_t subject :
         {kReportSubjectIssues, kReportSubjectUsers, kReportSubjectTestConfigs}) {
        auto report = AsDetail(NBMakeTestReport(kReportKindDetail, 1));
        report->SetTypeToShow(static_cast<int16_t>(subject));
        report->SetBreakAfterItem(false);
        if (subject == kReportSubjectIssues) {
            report->SetFilterId(2);
        } else {
            report->SetPrintAll(false);
            auto ids = std::make_unique<CAdvDynamicArray>(4);
            ids->AddUnique(subject == kReportSubjectUsers ? 2 : 1);
            // The report takes over the id list; the local pointer is empty afterwards.
            report->SetShowList(std::move(ids));
        }
        CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
        // The clone starts out equal to the report, so a difference in the bytes means that a page
        // wrote back something other than what it was shown.
        std::unique_ptr<CReport> clone = report->CloneReport();
        window.View().CollectRecord(clone.get());
        EXPECT_EQ(WireBytes(*clone), WireBytes(*report)) << subject;
        // Showing a report and reading it back must not count as an edit.
        EXPECT_FALSE(window.View().IsRecordChanged()) << subject;
    }
}

TEST_F(DetailReportViewTest, ViewModeLocksEveryControl) {
    NBReportTestDocument doc;
    auto report = AsDetail(NBMakeTestReport(kReportKindDetail, 1));
    report->SetTypeToShow(kReportSubjectUsers);
    report->SetPrintAll(false);
    CReportViewWindow& window = Open(doc.Doc(), kItemModeView, report.get());
    for (const int32_t id : {kIdDetailContains, kIdDetailPrintAll, kIdDetailPrintSelected,
                             kIdDetailAll, kIdDetailNone}) {
        // Qt sets WA_ForceDisabled when setEnabled(false) is called on the widget itself. A
        // control that is disabled only through its parent does not have it, so this proves that
        // the page locked each control.
        EXPECT_TRUE(NBFindControl(ReportOn(window), id)->testAttribute(Qt::WA_ForceDisabled)) << id;
    }
    // The list is tested by its click setting and not by its enabled state: with 0 a click changes
    // no check.
    EXPECT_EQ(ReportOn(window)->ItemList()->GetToggleOnClick(), 0);
    EXPECT_TRUE(Options(window)->FilterPopup()->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(
        NBFindControl(Options(window), kIdDetailPageBreak)->testAttribute(Qt::WA_ForceDisabled));
}

TEST_F(DetailReportViewTest, NextReadsOnlyTheReportItMovedTo) {
    // Next deletes the shown report and clears the pages before it shows
    // the next one: clearing tells the Sorting page the subject, and it
    // reads the sort keys of the report shown.
    NBRegisterTrendReportView();
    NBReportTestDocument doc;
    auto first = AsDetail(NBMakeTestReport(kReportKindDetail, 1, 7, "first", "First"));
    auto second = AsDetail(NBMakeTestReport(kReportKindDetail, 1, 8, "second", "Second"));
    // The sort field is set only on the second report, so finding 3 on the Sorting page later
    // shows which report was read.
    second->GetSorting()->SetPrimaryField(3);
    const auto trend = NBMakeTestReport(kReportKindTrend, 1, 9, "trend", "Trend");
    // The last argument is the starting place, counted from 1: one step on from it shows the
    // second report, id 8.
    CReportViewWindow& window =
        OpenList(doc.Doc(), kItemModeView, {first.get(), second.get(), trend.get()}, 1);
    CReportView& view = window.View();
    view.OnNextRecord();
    ASSERT_EQ(view.GetRecordId(), 8);
    EXPECT_EQ(view.NameEdit()->text().toStdString(), "second");
    auto* sorting = Page<CReport_SortingTab>(window, 2);
    ASSERT_NE(sorting, nullptr);
    EXPECT_EQ(sorting->PrimaryPopup()->GetSelectedId(), 3);
    // The third report is of another kind, so this step must also replace the kind view. The new
    // view has to point at the report now shown, not at the one before.
    view.OnNextRecord();
    ASSERT_EQ(view.GetRecordId(), 9);
    EXPECT_EQ(view.GetKindView()->GetKind(), kReportKindTrend);
    EXPECT_EQ(view.GetKindView()->GetShownReport(), view.GetReport());
    // Going back changes the kind a second time, from trend to detail.
    view.OnPreviousRecord();
    EXPECT_EQ(view.NameEdit()->text().toStdString(), "second");
}

// Disabled by the page itself, not only by a tab not shown.
bool Disabled(const QWidget* control) {
    return control->testAttribute(Qt::WA_ForceDisabled);
}

// Answers a fetch of a served report as the server would, lock granted
// unless another user's lock is in the cache; every other fetch fails.
class CServingDoc : public CDBDoc {
public:
    void RetrieveItem(int32_t kind, int32_t id, int32_t mode, CNBRetrieveExtra* extra) override {
        (void)mode, (void)extra;
        if (const auto found = m_served.find(id);
            kind == kItemKindReport && found != m_served.end()) {
            // The cache gets a clone, so the test's own report stays untouched. A fetch that finds
            // no report stores nothing, and that is how it fails.
            StoreCachedItem(kind, found->second->Clone());
        }
    }
    // The lock goes straight into the cache's lock list, so it has to be there before the window
    // moves to the report.
    void LockByOther(int32_t id) {
        GetCache()->GetRecordLockList().Append(
            std::make_unique<CRecordLock>(id, kItemKindReport, 5, 4711));
    }

    // The pointers are not owned; the test that fills the map keeps the reports alive.
    std::map<int32_t, const CReport*> m_served;
};

TEST_F(DetailReportViewTest, PagesFollowTheLockAfterTheWindowOpened) {
    auto made = std::make_unique<CServingDoc>();
    // The reference stays good after the move below, because only the pointer changes hands and
    // the object stays where it is.
    CServingDoc& served = *made;
    NBReportTestDocument doc({}, std::move(made));
    auto first = AsDetail(NBMakeTestReport(kReportKindDetail, 1, 7, "first", "First"));
    auto second = AsDetail(NBMakeTestReport(kReportKindDetail, 1, 8, "second", "Second"));
    served.m_served = {{7, first.get()}, {8, second.get()}};
    // Report 8 is locked before the window opens on report 7, which must stay editable.
    served.LockByOther(8);
    CReportViewWindow& window = OpenList(doc.Doc(), kItemModeEdit, {first.get(), second.get()}, 1);
    CReportView& view = window.View();
    // Asks the view, the name box above the pages and one control on each of the three pages, so a
    // page that missed a change of lock shows up by itself.
    const auto pagesReadOnly = [&](bool readOnly) {
        EXPECT_EQ(view.IsReadOnly(), readOnly);
        EXPECT_EQ(Disabled(view.NameEdit()), readOnly);
        EXPECT_EQ(Disabled(ReportOn(window)->SubjectPopup()), readOnly);
        EXPECT_EQ(Disabled(Options(window)->FilterPopup()), readOnly);
        EXPECT_EQ(Disabled(Page<CReport_SortingTab>(window, 2)->PrimaryPopup()), readOnly);
    };
    pagesReadOnly(false);

    // Next to a report another user is editing.
    view.OnNextRecord();
    ASSERT_EQ(view.GetRecordId(), 8);
    ASSERT_TRUE(view.IsLockedByOther());
    pagesReadOnly(true);

    // The other user lets it go.
    doc.Doc().ForgetLock(8, kItemKindReport);
    CChangeNotificationList changes;
    changes.AddNotification(8, kItemKindReport, 2);
    view.OnRecordChanged(changes);
    ASSERT_FALSE(view.IsLockedByOther());
    pagesReadOnly(false);

    // A move whose report cannot be fetched, nor the old one again, loses
    // the lock.
    served.m_served.clear();
    view.OnPreviousRecord();
    // The id is still 8: the step back to 7 failed, so the window stays where it was and becomes
    // read-only.
    ASSERT_EQ(view.GetRecordId(), 8);
    pagesReadOnly(true);
}

}  // namespace nb_detail_report_view_test
