// The report list against both servers as make run starts them: B, a
// client of its own, stores reports; A's list window shows what the server
// lets A see, refuses by the rows' bits, narrows an open by the fields A's
// group hides, previews a stored chart report under its title with the
// renderer's picture on the page, and prints it through the print dialog.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/reports/report_body.h"
#include "client/reports/report_list_window.h"
#include "client/reports/report_view.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report_chart.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/chart_pixels.h"
#include "tests/support/group_user.h"
#include "tests/support/pdf_text.h"

namespace nb_report_list_client_test {

class ReportListTest : public NBTwoClientWindowSuite {
protected:
    ReportListTest() : NBTwoClientWindowSuite("rpl") {}
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        ASSERT_TRUE(m_folder.Ok());
        m_pBoxes = std::make_unique<CNBMessageBoxRecorder>();
    }
    void TearDown() override {
        m_pBoxes.reset();
        NBTwoClientWindowSuite::TearDown();
    }
    void RegisterWindows() override {
        NBRegisterReportWindows();
        NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
    }

    static std::string Unique(const char* stem) {
        static int32_t s_nNames = 0;
        return stem + std::to_string(getpid()) + "-" + std::to_string(++s_nNames);
    }

    // A list report of issue columns, owned by the owner.
    static std::unique_ptr<CListReport> ListReport(const std::string& name, int32_t owner,
                                                   int16_t sharing,
                                                   std::initializer_list<int32_t> columns) {
        auto report = std::make_unique<CListReport>();
        report->SetRecordID(-1);
        report->SetName(name.c_str());
        report->SetTitle(("Title of " + name).c_str());
        report->SetOwnerId(owner);
        report->SetAccessStat(sharing);
        report->SetTypeToShow(kReportShowDefects);
        auto shown = std::make_unique<CAdvDynamicArray>(4);
        for (const int32_t column : columns) {
            shown->AppendItem(static_cast<ListValue>(column));
        }
        report->SetShowList(std::move(shown));
        report->ApplyDefaultStyleSheet();
        return report;
    }
    // Issues by priority with one bar a priority.
    static std::unique_ptr<CDistribReport> ChartReport(const std::string& name, int32_t owner) {
        auto report = std::make_unique<CDistribReport>();
        report->SetRecordID(-1);
        report->SetName(name.c_str());
        report->SetTitle(("Chart of " + name).c_str());
        report->SetOwnerId(owner);
        report->SetAccessStat(kReportPrivate);
        report->SetReportOn(2);
        report->SetReportByField(5);
        auto chart = std::make_unique<CReportChart>();
        chart->SetChartType(kChartTypeBar);
        auto providers = std::make_unique<CAdvDynamicArray>(4);
        providers->AppendItem(static_cast<ListValue>(kChartProviderRowTotals));
        chart->SetDataProviderList(std::move(providers));
        report->GetChartList().AddChart(std::move(chart));
        report->GetChartList().GetAt(1)->SetPosition(1);
        report->ApplyDefaultStyleSheet();
        return report;
    }

    // The id of B's new report, 0 when B does not list it.
    int32_t StoredByB(std::unique_ptr<CReport> report) {
        std::vector<int32_t> before;
        EXPECT_TRUE(m_b.ListRecords(kItemKindReport, before)) << m_b.Failure();
        EXPECT_TRUE(m_b.SaveRecord(kItemKindReport, std::move(report))) << m_b.Failure();
        std::vector<int32_t> after;
        EXPECT_TRUE(m_b.ListRecords(kItemKindReport, after)) << m_b.Failure();
        return NewOf(before, after);
    }
    // A's own report, saved through A's document.
    int32_t StoredByA(std::unique_ptr<CReport> report) {
        std::vector<int32_t> before = ListedByA(kItemKindReport);
        EXPECT_TRUE(Doc().SaveItem(kItemKindReport, report.release(), true, false, nullptr));
        return NewOf(before, ListedByA(kItemKindReport));
    }

    // A becomes a user of a group like the Administrator's without the
    // rights denied and with the fields hidden.
    void LogOnAWithout(const std::set<int32_t>& deniedRights,
                       const std::vector<int32_t>& hiddenFields) {
        const std::string login = Unique("reports-user");
        ASSERT_TRUE(NBAddUserOfNewGroup(Doc(), Unique("reports"), deniedRights, hiddenFields, login,
                                        "reports-pass"));
        ASSERT_TRUE(m_client->CloseProject());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Port(), login, "reports-pass"))
            << m_client->Failure();
    }

    // A's report list, opened as View > Reports opens it.
    CReportListWindow* OpenList() {
        Doc().GetWindowManager()->CreateListWindow(kItemKindReport);
        auto* windows = dynamic_cast<CNBWindowManager*>(Doc().GetWindowManager());
        return windows != nullptr
                   ? dynamic_cast<CReportListWindow*>(windows->GetListWindow(kItemKindReport))
                   : nullptr;
    }
    static std::vector<int32_t> Rows(const CReportListWindow& list) {
        CAdvDynamicArray all(4);
        list.m_view.m_list.GetAllIds(all, 0, nullptr);
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= all.GetCount(); ++i) {
            ids.push_back(all.GetValue(i));
        }
        return ids;
    }
    void Select(CReportListWindow& list, std::initializer_list<int32_t> ids) {
        CAdvDynamicArray chosen(4);
        for (const int32_t id : ids) {
            chosen.AppendItem(static_cast<ListValue>(id));
        }
        list.m_view.m_list.SelectRecordIds(&chosen, false);
        list.UpdateCommandButtons();
        m_pBoxes->Clear();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_pBoxes->Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    static CNBButton* Button(CReportListWindow& list, int32_t id) {
        return qobject_cast<CNBButton*>(NBFindControl(&list.m_view, id));
    }

    NBTempFolder m_folder;
    CNBDesktopServicesRecorder m_desktop;
    std::unique_ptr<CNBMessageBoxRecorder> m_pBoxes;
};

// B's shared report is listed for A, B's private one never; without the
// right to view others' reports A's View names the report's kind, and
// without the right to run them Preview refuses when B's report comes
// first, even beside A's own runnable one.
TEST_F(ReportListTest, ASeesBsSharedReportOnlyAndIsRefusedByItsBits) {
    const int32_t owner = m_b.GetUserId();
    const int32_t shared =
        StoredByB(ListReport(Unique("a shared "), owner, kReportSharedWithEveryone, {1, 2}));
    const int32_t hidden = StoredByB(ListReport(Unique("a private "), owner, kReportPrivate, {1}));
    ASSERT_NE(shared, 0);
    ASSERT_NE(hidden, 0);
    // 23: view others' reports; 26: run them.
    LogOnAWithout({23, 26}, {});
    const int32_t own =
        StoredByA(ListReport(Unique("b own "), Doc().GetUserID(), kReportPrivate, {1}));
    ASSERT_GT(own, shared);

    CReportListWindow* list = OpenList();
    ASSERT_NE(list, nullptr);
    const std::vector<int32_t> rows = Rows(*list);
    EXPECT_NE(std::find(rows.begin(), rows.end(), shared), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), own), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), hidden), rows.end());

    Select(*list, {shared});
    ASSERT_TRUE(Button(*list, CRecordToZazizBaseView::kIdView)->isEnabled());
    const int32_t windows = static_cast<int32_t>(m_pArea->subWindowList().size());
    Button(*list, CRecordToZazizBaseView::kIdView)->click();
    // The server will not hand A the report to name its kind either, and
    // says nothing of it.
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"You don't have permission to view the selected report."});
    EXPECT_EQ(static_cast<int32_t>(m_pArea->subWindowList().size()), windows);

    // Only the first selected counts: B's row leads and lacks the run bit.
    Select(*list, {shared, own});
    CAdvDynamicArray selected(4);
    list->GetSelectedIds(selected);
    ASSERT_EQ(selected.GetCount(), 2u);
    ASSERT_EQ(selected.GetValue(1), shared);
    ASSERT_TRUE(Button(*list, CReportListCtrlView::kIdPreview)->isEnabled());
    Button(*list, CReportListCtrlView::kIdPreview)->click();
    EXPECT_EQ(Texts(), std::vector<std::string>{kReportNoPreview});
    m_pBoxes->Clear();
    list->PrintSelected();
    EXPECT_EQ(Texts(), std::vector<std::string>{kReportNoPrint});
    EXPECT_EQ(static_cast<int32_t>(m_pArea->subWindowList().size()), windows);
}

// Editing from the list asks the server which reports use a field A may not
// see: a list report on the hidden priority is refused alone and left out
// of the navigation list beside another.
TEST_F(ReportListTest, AnEditOpenLeavesOutReportsOnHiddenFields) {
    const int32_t owner = m_b.GetUserId();
    const int32_t onPriority =
        StoredByB(ListReport(Unique("a priority "), owner, kReportSharedWithEveryone, {1, 5}));
    const int32_t onSummary =
        StoredByB(ListReport(Unique("a summary "), owner, kReportSharedWithEveryone, {1, 2}));
    ASSERT_NE(onPriority, 0);
    ASSERT_NE(onSummary, 0);
    LogOnAWithout({}, {5});
    CReportListWindow* list = OpenList();
    ASSERT_NE(list, nullptr);

    Select(*list, {onPriority});
    QMdiSubWindow* opened = Opened([&] { list->EditSelected(); });
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"You don't have permission to edit the selected List "
                                       "Defects report."});

    Select(*list, {onPriority, onSummary});
    opened = Opened([&] { list->EditSelected(); });
    EXPECT_EQ(Texts(), std::vector<std::string>{kReportNoEditSome});
    auto* window = dynamic_cast<CReportViewWindow*>(opened);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetMode(), kItemModeEdit);
    EXPECT_EQ(window->GetRecordId(), onSummary);
}

// A's distribution report with a bar chart: Preview opens the report window
// under its title with the renderer's chart on the page; Print answers the
// print dialog with a PDF holding the title and the one chart.
TEST_F(ReportListTest, PreviewShowsTheChartAndPrintWritesItToThePrinter) {
    const CItemToZazizList* priorities = Doc().GetLookup()->GetListByCode(NBKindCode("prio"));
    ASSERT_TRUE(priorities != nullptr && priorities->GetCount() > 0);
    {
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        auto* issue = dynamic_cast<CDefect*>(made.get());
        ASSERT_NE(issue, nullptr);
        issue->SetSummary(Unique("Bar of ").c_str());
        issue->SetPriorityID(priorities->GetItemAt(1)->GetRecordID());
        ASSERT_TRUE(Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr));
    }
    const std::string name = Unique("weekly ");
    const int32_t id = StoredByA(ChartReport(name, Doc().GetUserID()));
    ASSERT_NE(id, 0);
    const std::string title = "Chart of " + name;
    m_desktop.m_strPdfPath = QString::fromStdString(m_folder.Path("unused.pdf"));
    CReportListWindow* list = OpenList();
    ASSERT_NE(list, nullptr);
    Select(*list, {id});

    CNBButton* preview = Button(*list, CReportListCtrlView::kIdPreview);
    ASSERT_TRUE(preview != nullptr && preview->isEnabled());
    auto* report = dynamic_cast<CReportBody*>(Opened([&] { preview->click(); }));
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(Texts().empty()) << Texts().front();
    EXPECT_EQ(report->windowTitle().toStdString(), "Preview Report - " + title);
    ASSERT_EQ(report->GetGraphicFiles().GetCount(), 1);
    const QImage chart(QString::fromStdString(report->GetGraphicFiles().GetAt(1)->GetText()));
    ASSERT_FALSE(chart.isNull());
    const QRgb bar = NBBarColour(chart);
    ASSERT_NE(bar, 0u);
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(report, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    html->resize(900, 1400);
    const QImage shown = html->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(NBCountPixels(shown, bar), 100);

    const std::string pdf = m_folder.Path("printed.pdf");
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        ASSERT_NE(print, nullptr);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(QString::fromStdString(pdf));
        print->done(QDialog::Accepted);
    });
    CNBButton* print = Button(*list, CReportListCtrlView::kIdPrint);
    ASSERT_TRUE(print != nullptr && print->isEnabled());
    const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
    print->click();
    EXPECT_EQ(runner.Titles().size(), 1u);
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(Texts().empty()) << Texts().front();
    EXPECT_NE(NBPdfText(pdf).find(title), std::string::npos) << NBPdfText(pdf);
    EXPECT_EQ(NBPdfImageCount(ReadWholeFile(pdf)), 1u);
    EXPECT_EQ(m_pArea->subWindowList(), before);
}

}  // namespace nb_report_list_client_test
