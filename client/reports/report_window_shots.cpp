// Screenshots of the report list with a few reports of each kind, the
// Create Report dialog, and the report window on the gallery's server: a
// detail report's Report On, a distribution report's Charting, a list
// report's Formatting, a trend report's Options and a Sorting page.

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabBar>

#include "client/gallery/shot_logon.h"
#include "client/gallery/shot_registry.h"
#include "client/reports/detail_report_view.h"
#include "client/reports/list_report_view.h"
#include "client/reports/report_chart_tab.h"
#include "client/reports/report_type_dlg.h"
#include "client/reports/report_view.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "model/reports/data/report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"

namespace nb_report_window_shots {

// Two reports of each kind, once per server: both fonts' runs list them.
void SeedReports(CDBDoc& document) {
    // Must not exceed the number of seeds below, which is eight. A first run on an empty list adds
    // eight, and the next run finds eight and returns; with a higher limit each run would add them
    // all again.
    constexpr int32_t kSeededReportsAtLeast = 8;
    CNBRecordListData* reports = document.RefreshRecordList(kItemKindReport, nullptr, true, false);
    // Without a list there is no telling what the server already holds, so nothing is added.
    if (reports == nullptr || reports->GetRecordList() == nullptr ||
        reports->GetRecordList()->GetRowCount() >= kSeededReportsAtLeast) {
        return;
    }
    struct Seed {
        int16_t kind;
        const char* name;
        const char* title;
        int16_t access;
    } const seeds[] = {
        {kReportKindDetail, "Crane faults in full", "Crane faults", kReportSharedWithEveryone},
        {kReportKindDetail, "Yard customers", "Customers of the yard", kReportPrivate},
        {kReportKindDistrib, "Open by priority", "Open issues by priority",
         kReportSharedWithEveryone},
        {kReportKindDistrib, "Assigned by status", "Who has what", kReportSharedWithUsers},
        {kReportKindList, "Weekly list", "Issues this week", kReportSharedWithEveryone},
        {kReportKindList, "My summaries", "My issues", kReportPrivate},
        {kReportKindTrend, "Found and fixed", "Found and fixed by month",
         kReportSharedWithEveryone},
        {kReportKindTrend, "Inspection backlog", "Backlog over the year", kReportPrivate},
    };
    // Each report is filled completely before it is saved. The two casts go by the class created
    // for the kind: a list report gets its columns, a graphing report one bar chart, and the rest
    // keep just their texts.
    for (const Seed& seed : seeds) {
        std::unique_ptr<CReport> report = CReportList::CreateReport(seed.kind);
        report->SetRecordID(-1);
        report->SetName(seed.name);
        report->SetTitle(seed.title);
        report->SetOwnerId(document.GetUserID());
        report->SetAccessStat(seed.access);
        if (auto* list = dynamic_cast<CListReport*>(report.get())) {
            for (const int32_t column : {1, 2, 5, 6}) {
                list->AddColumn(column);
            }
        }
        if (auto* graphing = dynamic_cast<CGraphingReport*>(report.get())) {
            auto chart = std::make_unique<CReportChart>();
            chart->SetChartType(kChartTypeBar);
            chart->SetTitle("Issues");
            auto providers = std::make_unique<CAdvDynamicArray>(4);
            providers->AppendItem(static_cast<ListValue>(kChartProviderRowTotals));
            chart->SetDataProviderList(std::move(providers));
            graphing->GetChartList().AddChart(std::move(chart));
            // The chart was moved into the list, so it is reached through the list from here on.
            // GetAt counts from 1, and this is the report's first chart.
            graphing->GetChartList().GetAt(1)->SetPosition(1);
        }
        report->ApplyDefaultStyleSheet();
        // release() gives up the pointer, so the report must not be used after this call.
        document.SaveItem(kItemKindReport, report.release(), true, false, nullptr);
    }
    // Refreshed again so that the list takes in the rows just saved before a window opens on it.
    document.RefreshRecordList(kItemKindReport, nullptr, true, false);
}

// A frame with an MDI client the shot's windows open in.
NBShotWidget MdiShot(QSize size, std::function<void(CDBDoc&)> open) {
    // With no project to open, the shot is made without a widget.
    CDBDoc* document = NBShotProject();
    if (document == nullptr) {
        return NBShotWidget(nullptr);
    }
    auto main = std::make_unique<QMainWindow>();
    // setCentralWidget makes the main window the owner of the area, so the bare pointer kept for
    // afterShow holds as long as that window does.
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(size);
    NBShotWidget shot(std::move(main));
    // This runs after MdiShot has returned, so it captures copies and no references to locals. The
    // area, the frame host and the window registration have to be in place before open creates any
    // window.
    shot.afterShow = [area, document, open](QWidget&) {
        NBShotApp().m_pArea = area;
        NBSetFrameHost(&NBShotApp());
        NBRegisterReportWindows();
        open(*document);
        // Works off the events still waiting, such as layout and painting, so the new windows have
        // settled before control returns to the gallery.
        QApplication::processEvents();
    };
    return shot;
}

const NBShotRegistrar kList("reports", "CReportListWindow", "", [] {
    return MdiShot(QSize(760, 420), [](CDBDoc& document) {
        // Seeding comes first so the list window opens on a filled list.
        SeedReports(document);
        document.GetWindowManager()->CreateListWindow(kItemKindReport);
    });
});

// The dialog stands by itself and needs no frame around it, but it still needs the document, so
// without one the shot is empty.
const NBShotRegistrar kTypeDlg("reports", "CReportTypeDlg", "", [] {
    CDBDoc* document = NBShotProject();
    return NBShotWidget(document != nullptr ? std::make_unique<CReportTypeDlg>(document) : nullptr);
});

// A new report of the kind with its name and title, on the tab at the index;
// then adjust fills what the shot shows.
NBShotWidget ReportWindowShot(int16_t kind, const char* name, int32_t tab,
                              std::function<void(CReportViewWindow&)> adjust = {}) {
    return MdiShot(QSize(1000, 820), [kind, name, tab, adjust](CDBDoc& document) {
        auto* window = new CReportViewWindow(document, kind);
        if (!window->Open()) {
            return;
        }
        // Add mode with no report makes the window start a new one of the kind given to its
        // constructor.
        window->Setup(document, kItemModeAdd, nullptr, 1, false, nullptr);
        document.GetWindowManager()->AddWindow(window);
        window->View().NameEdit()->setText(QString::fromLatin1(name));
        window->View().TitleEdit()->setText(QString::fromLatin1(name));
        // Shots that need no filling leave this empty, and calling an empty std::function would
        // throw.
        if (adjust) {
            adjust(*window);
        }
        // The tab is changed last because the page being left may refuse until adjust has filled
        // it, as with the list report below. The index counts from 0.
        if (CCustomTabCtrl* tabs = window->View().GetTabCtrl()) {
            tabs->GetTabBar()->setCurrentIndex(tab);
        }
    });
}

const NBShotRegistrar kDetail("reports", "CReportViewWindow", "detail-reporton", [] {
    return ReportWindowShot(
        kReportKindDetail, "Crane faults in full", 0, [](CReportViewWindow& window) {
            CCustomTabCtrl* tabs = window.View().GetTabCtrl();
            auto* on = tabs != nullptr ? dynamic_cast<CDetailReport_ReportOnTab*>(tabs->GetPage(0))
                                       : nullptr;
            // If the page is missing or of another class, the shot is still taken, just without
            // the changes.
            if (on == nullptr) {
                return;
            }
            on->SubjectPopup()->SelectId(kReportSubjectUsers);
            // The page is told of the new subject by hand, after the popup has been set; the other
            // way round it would act on the old choice.
            on->HandleCommand(kDetailCommandSubject);
            if (auto* selected =
                    qobject_cast<QRadioButton*>(NBFindControl(on, kIdDetailPrintSelected))) {
                // click() sends the same signals as a user's click, so the page reacts to it as it
                // would to one.
                selected->click();
            }
        });
});

const NBShotRegistrar kCharting("reports", "CReportViewWindow", "distribution-charting", [] {
    return ReportWindowShot(
        kReportKindDistrib, "Open by priority", 3, [](CReportViewWindow& window) {
            CCustomTabCtrl* tabs = window.View().GetTabCtrl();
            auto* chart =
                tabs != nullptr ? dynamic_cast<CReport_ChartTab*>(tabs->GetPage(3)) : nullptr;
            // The Charting page is brought forward before its new chart is made. Selecting tab 3
            // at the end of ReportWindowShot then finds it already current.
            if (window.View().GetKindView() != nullptr) {
                window.View().GetKindView()->ChangePage(3);
            }
            if (chart != nullptr) {
                chart->OnNewChart();
            }
        });
});

const NBShotRegistrar kFormatting("reports", "CReportViewWindow", "list-formatting", [] {
    // Report On lets go only of a report with a field.
    return ReportWindowShot(kReportKindList, "Weekly list", 3, [](CReportViewWindow& window) {
        CCustomTabCtrl* tabs = window.View().GetTabCtrl();
        auto* on =
            tabs != nullptr ? dynamic_cast<CListReport_ReportOnTab*>(tabs->GetPage(0)) : nullptr;
        auto* add = on != nullptr
                        ? qobject_cast<QAbstractButton*>(NBFindControl(on, kIdListReportAdd))
                        : nullptr;
        // Testing add in the loop condition skips all four rounds when the button was not found.
        // Since add is looked up only through a page that exists, on needs no test of its own
        // inside.
        for (int32_t row = 0; add != nullptr && row < 4; ++row) {
            CNBDropdownDataListBox& available = *on->AvailableList();
            available.selectionModel()->select(available.model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect);
            // A selection made through the model is not a user's, so the signal is sent by hand,
            // and before the click so that Add works on the new row.
            emit available.SelectionChangedByUser();
            add->click();
        }
    });
});

const NBShotRegistrar kTrendOptions("reports", "CReportViewWindow", "trend-options", [] {
    return ReportWindowShot(kReportKindTrend, "Found and fixed", 1);
});

// Leaves Report On directly for the tab at index 2, with the page as a new detail report fills it.
const NBShotRegistrar kSorting("reports", "CReportViewWindow", "sorting", [] {
    return ReportWindowShot(kReportKindDetail, "Crane faults in full", 2);
});

}  // namespace nb_report_window_shots
