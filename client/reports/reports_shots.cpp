// Screenshots of the HTML viewer showing a small report page and a picture,
// and of the picture viewer showing a bitmap larger than its window, each in
// an MDI client of its own; the release-notes dialog over the test project
// and the notes it previews; the Charting page on a bar and on a pie chart; the Report Stylesheet
// Error dialog, and a report window with a chart run on the gallery's server.

#include <fstream>
#include <memory>
#include <vector>

#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/reports/bitmap_preview.h"
#include "client/reports/html_preview.h"
#include "client/reports/release_notes_dlg.h"
#include "client/reports/report_body.h"
#include "client/reports/report_chart_tab.h"
#include "client/reports/report_missing_stylesheet_dlg.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/distrib_report_data.h"
#include "model/reports/data/report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"

namespace nb_reports_shots {

// A main window with an MDI client; the viewer opens once it shows.
NBShotWidget ViewerShot(std::function<void(const QString& folder)> open) {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(760, 540);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area, open](QWidget&) {
        static CNBTestFrameHost* host = new CNBTestFrameHost;  // lives as long as the gallery
        host->m_pArea = area;
        NBSetFrameHost(host);
        static QTemporaryDir* folder = new QTemporaryDir;
        open(folder->path());
    };
    return shot;
}

const NBShotRegistrar kHtmlPage("reports", "CHtmlPreviewWindow", "report-page", [] {
    return ViewerShot([](const QString& folder) {
        const std::string path = (folder + QStringLiteral("/weekly.html")).toStdString();
        std::ofstream(path, std::ios::binary)
            << "<html><body><h2>Open issues by priority</h2>"
               "<table border=1 cellpadding=4><tr><th>Priority</th><th>Issues</th></tr>"
               "<tr><td>Immediate</td><td align=right>3</td></tr>"
               "<tr><td>High</td><td align=right>11</td></tr>"
               "<tr><td>Medium</td><td align=right>27</td></tr>"
               "<tr><td>Low</td><td align=right>8</td></tr></table>"
               "<p>Run on the project <b>Harbour cranes</b>.</p></body></html>";
        OpenHtmlPreviewWindow("Weekly", path.c_str(), true, true);
    });
});

const NBShotRegistrar kBitmap("reports", "CBMPPreviewWindow", "scrolled", [] {
    return ViewerShot([](const QString& folder) {
        QImage image(900, 700, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 700);
        sky.setColorAt(0, QColor(58, 112, 150));
        sky.setColorAt(1, QColor(214, 228, 236));
        painter.fillRect(image.rect(), sky);
        painter.setPen(QPen(QColor(40, 40, 40), 6));
        for (int x = 60; x < 900; x += 160) {
            painter.drawLine(x, 650, x + 40, 200);
            painter.drawLine(x + 40, 200, x + 150, 200);
        }
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
        painter.drawText(QRect(0, 40, 900, 60), Qt::AlignCenter, QStringLiteral("Crane row 4"));
        painter.end();
        const QString path = folder + QStringLiteral("/cranes.bmp");
        image.save(path, "BMP");
        CBMPPreviewWindow* window =
            OpenBitmapPreviewWindow("cranes.bmp", path.toLocal8Bit().constData(), true);
        if (window != nullptr && window->GetPreviewView().GetBitmapWnd() != nullptr) {
            CBitmapWnd* wnd = window->GetPreviewView().GetBitmapWnd();
            wnd->horizontalScrollBar()->setValue(2 * kBitmapLineStep);
            wnd->verticalScrollBar()->setValue(kBitmapLineStep);
        }
    });
});

// An attached photograph-like JPEG in the HTML viewer, as View shows one.
void OpenPictureInHtmlViewer(const QString& folder) {
    QImage image(520, 340, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 340);
    sky.setColorAt(0, QColor(120, 170, 205));
    sky.setColorAt(1, QColor(235, 225, 200));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(0, 270, 520, 70), QColor(70, 90, 110));
    painter.setPen(QPen(QColor(200, 120, 30), 8));
    painter.drawLine(150, 270, 190, 60);
    painter.drawLine(190, 60, 420, 60);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.drawLine(380, 60, 380, 180);
    painter.fillRect(QRect(360, 180, 40, 30), QColor(60, 60, 60));
    painter.end();
    const QString path = folder + QStringLiteral("/crane-row-4.jpg");
    image.save(path, "JPEG", 90);
    OpenHtmlPreviewWindow("crane-row-4.jpg", path.toLocal8Bit().constData(), true, true);
}

const NBShotRegistrar kHtmlPicture("reports", "CHtmlPreviewWindow", "picture",
                                   [] { return ViewerShot(OpenPictureInHtmlViewer); });

// ---- release notes

// The test project opened without a server; lives as long as the gallery.
CDBDoc& ReleaseNotesDocument() {
    static auto* project = new nb_lookup_test::NBTestProject;
    static CDBDoc* document = [] {
        auto* opened = new CDBDoc;
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBReqBuffer wire;
        project->lookup.WriteToReqBuffer(wire);
        wire.RewindToBody();
        logon.m_lookup.Make().ReadFromReqBuffer(wire);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        // The test project has no lexicon folder; its note is no part of the shot.
        CNBMessageBoxRecorder quiet;
        opened->OpenDocument(1, logon, nullptr);
        return opened;
    }();
    return *document;
}

const NBShotRegistrar kReleaseNotesDlg("reports", "CCreateReleaseNotesDlg", "", [] {
    static ReleaseNotesSettings settings;
    settings.strFromVersion = "4.1";
    settings.strThroughVersion = "4.2";
    settings.bBlankLine = true;
    settings.nProductId = 1;
    return NBShotWidget(
        std::make_unique<CCreateReleaseNotesDlg>(ReleaseNotesDocument(), settings, nullptr));
});

const NBShotRegistrar kReleaseNotesPreview("reports", "CTextPreviewWindow", "release-notes", [] {
    return ViewerShot([](const QString& folder) {
        const std::string path = (folder + QStringLiteral("/notes.txt")).toStdString();
        std::ofstream(path, std::ios::binary)
            << "version 4.1\r\n--------------\r\n"
               "- The boom stops at its limit switch instead of the end stop.\r\n\r\n"
               "- Hook loads over 40 t are logged.\r\n\r\n"
               "\r\nversion 4.2\r\n--------------\r\n"
               "- The cab display shows the wind speed.\r\n\r\n";
        ShowReleaseNotesPreview(std::make_unique<CNBFile>(path.c_str()));
    });
});

// ---- the Charting page

// A distribution report by assignee with a bar and a pie chart; the page
// shows the one at the row.
NBShotWidget ChartTabShot(int row) {
    NBRegisterReportChartTemplate();
    static auto* report = [] {
        auto* made = new CDistribReport;
        const auto add = [made](const char* title, int32_t type, std::vector<uint32_t> ids) {
            auto chart = std::make_unique<CReportChart>();
            chart->SetTitle(CNBString(title));
            chart->SetChartType(type);
            chart->SetDataFieldID(9);
            for (uint32_t id : ids) {
                chart->GetDataProviderList()->AppendItem(id);
            }
            chart->SetPosition(made->GetChartList().CountLiveCharts() + 1);
            made->GetChartList().AddChart(std::move(chart));
        };
        add("Open issues by assignee", kChartTypeBar, {1, 2, 4});
        add("Share of the work", kChartTypePie, {1});
        made->GetChartList().GetAt(1)->SetBarXTitle(CNBString("Assigned to"));
        made->GetChartList().GetAt(1)->SetBarYTitle(CNBString("Issues"));
        return made;
    }();
    auto page = std::make_unique<CReport_ChartTab>();
    CNBTabCtrl::CreatePage(*page, kReportChartTemplate);
    page->LoadControls();
    page->SetDocumentAndMode(&ReleaseNotesDocument(), kItemModeEdit);
    page->InitControls();
    page->OnReportOnChanged(9);
    page->ShowReport(report);
    page->ChartList()->setCurrentRow(row);
    return NBShotWidget(std::move(page));
}

const NBShotRegistrar kChartTabBar("reports", "CReport_ChartTab", "bar",
                                   [] { return ChartTabShot(0); });
const NBShotRegistrar kChartTabPie("reports", "CReport_ChartTab", "pie",
                                   [] { return ChartTabShot(1); });

}  // namespace nb_reports_shots

// ---- the style-sheet error dialog and a report window with its chart

namespace nb_report_run_shots {

// Detail style sheets of the project's lookup when there is a server, else
// a small list of our own.
const CNBLookup* ShotLookup() {
    if (CDBDoc* document = NBShotProject(); document != nullptr && document->GetLookup()) {
        return document->GetLookup();
    }
    static CNBLookup* lookup = [] {
        auto* made = new CNBLookup;
        auto* sheets = new CListStyleSheetList;
        for (const char* name : {"NonDetailReport.xslt", "Wide list.xslt"}) {
            auto sheet = std::make_unique<CStyleSheet>();
            sheet->SetStyleName(name);
            sheet->SetReportKind(kStyleReportList);
            sheet->SetScope(kStyleScopeServer);
            sheets->AddSheet(std::move(sheet));
        }
        made->SetList(kStyleSheetCodeList, sheets, true);
        return made;
    }();
    return lookup;
}

const NBShotRegistrar kMissingSheet("reports", "CReportMissingStylesheetDlg", "", [] {
    auto dialog = std::make_unique<CReportMissingStylesheetDlg>(ShotLookup());
    dialog->SetMessage(
        "The stylesheet specified for the selected report is no longer available.\nPlease select "
        "another stylesheet.\nWeekly cranes.xslt\n");
    dialog->SetReportKind(kStyleReportList, -1);
    return NBShotWidget(std::move(dialog));
});

// The issues by priority with a bar of each priority's count.
std::unique_ptr<CNBReportData> PriorityChartReport(int32_t owner) {
    auto report = std::make_unique<CDistribReport>();
    report->SetRecordID(-1);
    report->SetName("Weekly");
    report->SetTitle("Open issues by priority");
    report->SetOwnerId(owner);
    report->SetAccessStat(kReportPrivate);
    report->SetReportOn(2);
    report->SetReportByField(5);
    report->SetIncludeTotals(true);
    auto chart = std::make_unique<CReportChart>();
    chart->SetPosition(1);
    chart->SetChartType(kChartTypeBar);
    chart->SetTitle("Issues");
    auto providers = std::make_unique<CAdvDynamicArray>(4);
    providers->AppendItem(static_cast<ListValue>(kChartProviderRowTotals));
    chart->SetDataProviderList(std::move(providers));
    report->GetChartList().AddChart(std::move(chart));
    report->ApplyDefaultStyleSheet();
    return std::make_unique<CNBItemDistribReportData>(std::move(report));
}

// The gallery's project holds only the few issues other shots add, none with
// a priority, so its chart would show one bar: a few issues of each priority
// are added once (the second font's run finds them).
void SeedIssuesOfPriorities(CDBDoc& document) {
    // Fewer than the seed adds, more than the other shots add.
    constexpr int32_t kSeededIssuesAtLeast = 10;
    CNBRecordListData* issues = document.RefreshRecordList(kItemKindDefect, nullptr, true, false);
    if (issues == nullptr || issues->GetRecordList() == nullptr ||
        issues->GetRecordList()->GetRowCount() >= kSeededIssuesAtLeast) {
        return;
    }
    const CItemToZazizList* priorities = document.GetLookup()->GetListByCode(NBKindCode("prio"));
    for (ArrayIndexT i = 1; priorities != nullptr && i <= priorities->GetCount(); ++i) {
        for (ArrayIndexT n = 0; n < 1 + (i * 3) % 5; ++n) {
            std::unique_ptr<CItemToZaziz> made = document.CreateNewItem(kItemKindDefect);
            auto* issue = dynamic_cast<CDefect*>(made.get());
            if (issue == nullptr) {
                return;
            }
            issue->SetSummary("Crane inspection overdue");
            issue->SetPriorityID(priorities->GetItemAt(i)->GetRecordID());
            document.SaveItem(kItemKindDefect, made.release(), true, false, nullptr);
        }
    }
}

const NBShotRegistrar kChartReport("reports", "CReportBody", "distribution-chart", [] {
    CDBDoc* document = NBShotProject();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    SeedIssuesOfPriorities(*document);
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(820, 760);
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area, document](QWidget&) {
        NBShotApp().m_pArea = area;
        NBSetFrameHost(&NBShotApp());
        NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
        document->GetWindowManager()->OpenReportWindow(PriorityChartReport(document->GetUserID()));
    };
    return shot;
});

}  // namespace nb_report_run_shots
