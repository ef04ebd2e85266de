// The report window and the list windows' report body against both servers
// as make run starts them: a list report of the project's issues run
// through the document (the run and its result files), printed to PDF on
// the default printer and read back, previewed under "Print Preview [...]"
// and opened as a report window under "Preview Report - ...", the fetched
// files gone with each; a stored distribution report with a chart shown,
// saved and printed through the print dialog; and a run whose style sheet
// is gone asking for another.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/reports/item_report_body.h"
#include "client/reports/report_missing_stylesheet_dlg.h"
#include "client/reports/report_view.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/lists/print_list_dialog.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "tests/support/chart_pixels.h"
#include "tests/support/headless_client.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_report_body_road_test {

class ReportBodyRoadTest : public NBRunHelperSuite, public CNBTestFrame {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ASSERT_TRUE(m_folder.Ok());
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
        ShowFrame(1000, 800);
    }
    void TearDown() override {
        CloseWindows();
        PutBackHost();
        NBGetWindowFactory().Clear();
        m_client.reset();
        NBRunHelperSuite::TearDown();
    }

    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }

    // An issue of the summary (and the priority, 0: none), saved through
    // the document.
    void AddIssue(const std::string& summary, int32_t priority = 0) {
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        auto* issue = dynamic_cast<CDefect*>(made.get());
        ASSERT_NE(issue, nullptr);
        issue->SetSummary(summary.c_str());
        if (priority != 0) {
            issue->SetPriorityID(priority);
        }
        ASSERT_TRUE(Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr))
            << (Boxes().empty() ? "" : Boxes().back());
    }
    // A private list report of the issues' first two columns.
    std::unique_ptr<CNBReportData> ListReport(const char* title) {
        auto report = std::make_unique<CListReport>();
        report->SetRecordID(-1);
        report->SetName("issues");
        report->SetTitle(title);
        report->SetOwnerId(Doc().GetUserID());
        report->SetAccessStat(kReportPrivate);
        report->SetTypeToShow(kReportShowDefects);
        auto columns = std::make_unique<CAdvDynamicArray>(4);
        columns->AppendItem(1);
        columns->AppendItem(2);
        report->SetShowList(std::move(columns));
        report->ApplyDefaultStyleSheet();
        return std::make_unique<CNBItemListReportData>(std::move(report));
    }
    // A distribution of the issues by priority with a bar chart, stored on
    // the server under a name of its own; its id.
    int32_t StoreChartReport(const char* title) {
        auto report = std::make_unique<CDistribReport>();
        report->SetRecordID(-1);
        report->SetName(Unique("weekly ").c_str());
        report->SetTitle(title);
        report->SetOwnerId(Doc().GetUserID());
        report->SetAccessStat(kReportPrivate);
        report->SetReportOn(2);
        report->SetReportByField(5);
        auto chart = std::make_unique<CReportChart>();
        chart->SetChartType(kChartTypeBar);
        // One bar per priority: the row totals.
        auto providers = std::make_unique<CAdvDynamicArray>(4);
        providers->AppendItem(static_cast<ListValue>(kChartProviderRowTotals));
        chart->SetDataProviderList(std::move(providers));
        report->GetChartList().AddChart(std::move(chart));
        report->GetChartList().GetAt(1)->SetPosition(1);
        report->ApplyDefaultStyleSheet();
        EXPECT_TRUE(Doc().SaveItem(kItemKindReport, report.release(), true, false, nullptr))
            << (Boxes().empty() ? "" : Boxes().back());
        // The newest report is the one just stored.
        CNBRecordListData* list = Doc().RefreshRecordList(kItemKindReport, nullptr, true, false);
        int32_t newest = 0;
        for (int32_t row = 1; list != nullptr && list->GetRecordList() != nullptr &&
                              row <= list->GetRecordList()->GetRowCount();
             ++row) {
            int32_t id = 0;
            list->GetRecordList()->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            newest = std::max(newest, id);
        }
        return newest;
    }
    std::unique_ptr<CNBReportData> StoredReportData(int32_t id) {
        CDistribReport stored;
        stored.SetRecordID(id);
        return Doc().GetReportData(stored);
    }
    static std::vector<std::string> FilesOf(const CReportBody& body) {
        std::vector<std::string> paths;
        for (const CNBStringList* list : {&body.GetHtmlFiles(), &body.GetGraphicFiles()}) {
            for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
                paths.push_back(list->GetAt(i)->GetText());
            }
        }
        return paths;
    }
    static std::string Unique(const char* what) {
        static int32_t s_nCount = 0;
        return what + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
    }

    NBTempFolder m_prefs;
    NBTempFolder m_folder;
    std::unique_ptr<CNBHeadlessClient> m_client;
    CNBDesktopServicesRecorder m_desktop;
};

// A body whose run fails after the first chart was fetched.
class BreakingBody : public CReportBody {
public:
    void AddGraphicFile(const CNBString& path) override {
        CReportBody::AddGraphicFile(path);
        throw std::runtime_error("no memory left");
    }
};

TEST_F(ReportBodyRoadTest, AListReportPrintsToTheDefaultPrinterAndItsFilesGo) {
    const std::string summary = Unique("Crane schedule ");
    AddIssue(summary);
    const std::string pdf = m_folder.Path("issues.pdf");
    m_desktop.m_strPdfPath = QString::fromStdString(pdf);
    const std::set<std::string> before = ListTree(Doc().GetTempFolder());
    CItemReportBody body;
    body.SetReportData(ListReport("Issues"));
    body.SetUpReport(Doc(), "Issues");
    ASSERT_TRUE(body.PrepareReport()) << (Boxes().empty() ? "" : Boxes().front());
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const std::string text = NBPdfText(pdf);
    EXPECT_NE(text.find(summary), std::string::npos) << text;
    // The run's files are gone, and no window was made.
    EXPECT_EQ(body.GetHtmlFiles().GetCount(), 0);
    EXPECT_EQ(ListTree(Doc().GetTempFolder()), before);
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());
    EXPECT_EQ(m_client->m_desktop.m_events.front(), "progress: Preparing report...");
}

TEST_F(ReportBodyRoadTest, ThePreviewAndTheReportWindowRunUnderTheirCaptions) {
    const std::string summary = Unique("Preview road ");
    AddIssue(summary);
    // The print preview of a list window's rows.
    auto* preview = new CItemReportBody;
    preview->SetReportData(ListReport("Issues"));
    QPointer<QMdiSubWindow> guard(preview);
    Doc().ShowPrintPreview(preview, "Issues");
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview [Issues]"));
    EXPECT_EQ(preview->GetDocumentName().GetText(), std::string("Issues"));
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(preview, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(html->toPlainText().contains(QString::fromStdString(summary)));
    const std::vector<std::string> files = FilesOf(*preview);
    ASSERT_FALSE(files.empty());
    // Closing the window deletes what the run fetched.
    delete preview;
    for (const std::string& path : files) {
        EXPECT_FALSE(PathExists(path)) << path;
    }

    // A report of the report list: its own window, under its title.
    NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
    Doc().GetWindowManager()->OpenReportWindow(ListReport("Weekly"));
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* report = dynamic_cast<CReportBody*>(windows.front());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Preview Report - Weekly"));
    EXPECT_TRUE(report->isVisible());
}

TEST_F(ReportBodyRoadTest, AStoredChartReportShowsSavesAndPrintsItsChart) {
    // An issue of the project's first priority gives the chart a bar.
    const CItemToZazizList* priorities = Doc().GetLookup()->GetListByCode(NBKindCode("prio"));
    ASSERT_TRUE(priorities != nullptr && priorities->GetCount() > 0);
    AddIssue(Unique("Chart road "), priorities->GetItemAt(1)->GetRecordID());
    const int32_t id = StoreChartReport("Weekly");
    ASSERT_GT(id, 0);
    NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
    Doc().GetWindowManager()->OpenReportWindow(StoredReportData(id));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* report = dynamic_cast<CReportBody*>(windows.front());
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->GetGraphicFiles().GetCount(), 1);
    const std::string chartPath = report->GetGraphicFiles().GetAt(1)->GetText();
    const QImage chart(QString::fromStdString(chartPath));
    ASSERT_FALSE(chart.isNull()) << chartPath;
    const QRgb bar = NBBarColour(chart);
    ASSERT_NE(bar, 0u);
    // The page shows the chart: the bar's colour is on the screen.
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(report, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    html->resize(900, 1400);
    const QImage shown = html->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(NBCountPixels(shown, bar), 100);

    // Save As: the page and its chart under the chosen name, the page
    // naming the copy; the window's own files stay.
    const std::string saved = m_folder.Path("Weekly.html");
    m_desktop.QueueFileName(QString::fromStdString(saved));
    report->SaveAs();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const std::string copy = m_folder.Path("Weekly_Graphic_1.png");
    ASSERT_TRUE(PathExists(copy));
    EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(chartPath));
    const std::string page = ReadWholeFile(saved);
    EXPECT_NE(page.find("Weekly_Graphic_1.png"), std::string::npos) << page;
    EXPECT_EQ(page.find(std::filesystem::path(chartPath).filename().string()), std::string::npos)
        << page;
    EXPECT_TRUE(PathExists(chartPath));

    // Printed through the print dialog, answered with a PDF printer.
    const std::string pdf = m_folder.Path("weekly.pdf");
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        ASSERT_NE(print, nullptr);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(QString::fromStdString(pdf));
        print->done(QDialog::Accepted);
    });
    const std::set<std::string> before = ListTree(Doc().GetTempFolder());
    CReportBody printed;
    printed.SetReportData(StoredReportData(id));
    printed.SetUpReport(Doc(), "Weekly");
    ASSERT_TRUE(printed.PrepareReport()) << (Boxes().empty() ? "" : Boxes().front());
    EXPECT_EQ(runner.Titles().size(), 1u);
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_NE(NBPdfText(pdf).find("Weekly"), std::string::npos) << NBPdfText(pdf);
    EXPECT_EQ(NBPdfImageCount(ReadWholeFile(pdf)), 1u);
    EXPECT_EQ(ListTree(Doc().GetTempFolder()), before);

    // Cancelled, nothing is printed and the files still go.
    runner.Queue([](QDialog& dialog) { dialog.reject(); });
    CReportBody cancelled;
    cancelled.SetReportData(StoredReportData(id));
    cancelled.SetUpReport(Doc(), "Weekly");
    EXPECT_FALSE(cancelled.PrepareReport());
    EXPECT_EQ(ListTree(Doc().GetTempFolder()), before);

    // A run that breaks off once its page and chart came leaves neither.
    BreakingBody broken;
    broken.SetReportData(StoredReportData(id));
    broken.SetUpReport(Doc(), "Weekly");
    EXPECT_FALSE(broken.PrepareReport());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kReportPrintFailed});
    EXPECT_EQ(ListTree(Doc().GetTempFolder()), before);
}

TEST_F(ReportBodyRoadTest, ARunWhoseStyleSheetIsGoneAsksForAnotherAndCancelRunsNothing) {
    CNBDialogEntries saved = NBGetDialogEntries();
    NBRegisterReportStylesheetDlg();
    const std::string detail = m_folder.Path("detail.xslt");
    WriteWholeFile(detail, "<xsl:template match=\"NimbraData\"><a x=\"defect\"/></xsl:template>");
    const std::string gone = m_folder.Path("gone.xslt");
    std::unique_ptr<CNBReportData> data = ListReport("Weekly");
    CStyleSheet& sheet = data->GetReport()->GetStyleSheet();
    sheet.SetStyleName(gone.c_str());
    sheet.SetStyleDir("");
    sheet.SetScope(kStyleScopeWithData);
    sheet.SetReportKind(kStyleReportList);

    std::vector<std::string> messages;
    auto message = [&](QDialog& dialog) {
        auto* label =
            qobject_cast<QLabel*>(NBFindControl(&dialog, CReportMissingStylesheetDlg::kIdMessage));
        messages.push_back(label != nullptr ? label->text().toStdString() : "");
    };
    auto click = [](QDialog& dialog, int32_t id) {
        qobject_cast<QPushButton*>(NBFindControl(&dialog, id))->click();
    };
    CNBScriptedModalRunner runner;
    bool stayed = false;
    runner.Queue([&](QDialog& dialog) {
        message(dialog);
        click(dialog, CReportMissingStylesheetDlg::kIdContinue);
        stayed = dialog.isVisible();
        m_desktop.QueueFileName(QString::fromStdString(detail));
        click(dialog, CReportMissingStylesheetDlg::kIdBrowse);
        click(dialog, CReportMissingStylesheetDlg::kIdContinue);
    });
    // The detail sheet does not fit a list report: asked again, cancelled.
    runner.Queue([&](QDialog& dialog) {
        message(dialog);
        click(dialog, CReportMissingStylesheetDlg::kIdCancel);
    });
    const std::set<std::string> before = ListTree(Doc().GetTempFolder());
    NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
    Doc().GetWindowManager()->OpenReportWindow(std::move(data));
    NBGetDialogEntries() = saved;

    EXPECT_EQ(runner.Titles(), (std::vector<std::string>(2, "Report Stylesheet Error")));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0],
              "The stylesheet specified for the selected report is no longer available.\nPlease "
              "select another stylesheet.\n" +
                  gone + "\n");
    EXPECT_EQ(messages[1],
              "The stylesheet selected is for a detail report.\nPlease select a stylesheet for a "
              "non-detail report.\n" +
                  detail + "\n");
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());
    EXPECT_EQ(ListTree(Doc().GetTempFolder()), before);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// The report window's File Print in view mode: the stored definition as a
// one-item detail report titled "Reports", on the default printer.
TEST_F(ReportBodyRoadTest, TheReportWindowPrintsItsStoredDefinition) {
    NBRegisterReportWindows();
    NBGetWindowFactory().SetPreviewCreator([](CHVDoc&) -> TWindow* { return new CItemReportBody; });
    const int32_t id = StoreChartReport("Printed definition");
    ASSERT_NE(id, 0);
    const auto* stored =
        dynamic_cast<const CReport*>(Doc().GetItem(kItemKindReport, id, kItemModeView, nullptr));
    ASSERT_NE(stored, nullptr);
    const std::string name = stored->GetName().GetText();
    // As the window manager opens it from the list.
    auto* window = new CReportViewWindow(Doc(), 0);
    ASSERT_TRUE(window->Open());
    auto* ids = new CAdvDynamicArray(4);
    ids->AppendItem(static_cast<ListValue>(id));
    window->Setup(Doc(), kItemModeView, ids, 1, true, const_cast<CReport*>(stored));
    EXPECT_EQ(window->View().NameEdit()->text(), QString::fromStdString(name));
    // What is typed but not saved does not print.
    window->View().TitleEdit()->setText(QStringLiteral("not saved"));

    const std::string pdf = m_folder.Path("definition.pdf");
    m_desktop.m_strPdfPath = QString::fromStdString(pdf);
    CNBScriptedModalRunner runner;
    int32_t choice = -1;
    runner.Queue([&choice](QDialog& ask) {
        choice = static_cast<CPrintListWindowDlg&>(ask).m_nPrintKind;
        ask.done(CPrintListWindowDlg::kIdPrint);
    });
    window->View().OnCommand(kIdItemPrint);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(runner.LeftOpen(), 0);
    const std::string text = NBPdfText(pdf);
    EXPECT_NE(text.find("Detail Report"), std::string::npos) << text;
    EXPECT_NE(text.find(name), std::string::npos) << text;
    EXPECT_EQ(text.find("not saved"), std::string::npos) << text;

    // Preview instead: the same body under the document's preview.
    runner.Queue([](QDialog& ask) { ask.done(CPrintListWindowDlg::kIdPreview); });
    window->View().OnCommand(kIdItemPrint);
    EXPECT_EQ(runner.LeftOpen(), 0);
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows.back()->windowTitle(), QStringLiteral("Print Preview [Reports]"));
}

}  // namespace nb_report_body_road_test
