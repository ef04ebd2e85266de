// The report window and the list windows' report body against both servers
// as make run starts them: a list report of the project's issues run
// through the document (the run and its result files), printed to PDF on
// the default printer and read back, previewed under "Print Preview [...]"
// and opened as a report window under "Preview Report - ...", the fetched
// files gone with each.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/reports/item_report_body.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "model/defects/defect.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/report.h"
#include "tests/support/headless_client.h"
#include "tests/support/pdf_text.h"
#include "tests/support/run_helper_suite.h"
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

    // An issue of the summary, saved through the document.
    void AddIssue(const std::string& summary) {
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        auto* issue = dynamic_cast<CDefect*>(made.get());
        ASSERT_NE(issue, nullptr);
        issue->SetSummary(summary.c_str());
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

}  // namespace nb_report_body_road_test
