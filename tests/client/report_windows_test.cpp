// The report window with its four kinds against both servers as make run
// starts them: A builds one report of each kind through the pages' controls
// and saves it, each reopens untouched into the bytes the server stored and
// closes without a question, B (a client of its own) lists a report only
// once A shares it, Next from a detail to a trend report swaps the pages,
// and a distribution report made from the report list previews its chart.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/reports/detail_report_view.h"
#include "client/reports/distrib_report_view.h"
#include "client/reports/list_report_view.h"
#include "client/reports/report_body.h"
#include "client/reports/report_chart_tab.h"
#include "client/reports/report_list_window.h"
#include "client/reports/report_options_tabs.h"
#include "client/reports/report_type_dlg.h"
#include "client/reports/report_view.h"
#include "client/reports/trend_report_view.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/item_dlg_view.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/items/item_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/chart_pixels.h"

namespace nb_report_windows_test {

// Drives the report window through its own controls and checks what comes out against what the
// server stored. Tests open windows with OpenNew or OpenStored, reach their pages with Page, press
// buttons by id with Click and store through Save, which finds the new id by comparing A's list
// before and after. Fetch and BLists ask the server directly, so their answers don't rest on A's
// windows. Message boxes land in m_pBoxes, which a step clears first when it must prove that no
// question was asked.
class ReportWindowsTest : public NBTwoClientWindowSuite {
protected:
    ReportWindowsTest() : NBTwoClientWindowSuite("rpw") {}
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // Made after the base's SetUp and dropped before its TearDown, so the recorder stands only
        // while the client is up and boxes of the setup itself are not counted.
        m_pBoxes = std::make_unique<CNBMessageBoxRecorder>();
    }
    void TearDown() override {
        m_pBoxes.reset();
        NBTwoClientWindowSuite::TearDown();
    }
    void RegisterWindows() override {
        NBRegisterReportWindows();
        // The preview test casts the window that opens to CReportBody, so the factory has to make
        // that class.
        NBGetWindowFactory().SetReportCreator([](CHVDoc&) -> TWindow* { return new CReportBody; });
    }

    // The process id keeps the names of two runs against one server apart, the counter those
    // within a run: the first call with "detail " in process 4711 gives "detail 4711-1", the next
    // call "-2" whatever its stem.
    static std::string Unique(const char* stem) {
        static int32_t s_nNames = 0;
        return stem + std::to_string(getpid()) + "-" + std::to_string(++s_nNames);
    }
    std::string LastBox() const {
        // Used as the text of failed expectations, so it has to cope with an empty recorder, where
        // back() would be undefined.
        return m_pBoxes->Boxes().empty() ? "" : m_pBoxes->Boxes().back().text;
    }

    // A new report window of the kind, as Create Report opens it.
    CReportViewWindow* OpenNew(int16_t kind) {
        // Null both when no window opened and when the one that did is of another class; callers
        // assert on it before use.
        return dynamic_cast<CReportViewWindow*>(Opened([&] {
            CNBRetrieveExtra extra;
            extra.m_nReportType = kind;
            Doc().OpenItemWindow(kItemKindReport, kItemModeAdd, nullptr, 1, false, &extra);
        }));
    }
    // The stored report in a new window of the mode, as the list opens it.
    CReportViewWindow* OpenStored(int32_t id, int16_t mode) {
        return dynamic_cast<CReportViewWindow*>(Opened([&] {
            auto* ids = new CAdvDynamicArray(4);
            ids->AppendItem(static_cast<ListValue>(id));
            Doc().OpenItemWindow(kItemKindReport, mode, ids, 1, true, nullptr);
        }));
    }
    template <class T>
    static T* Page(CReportViewWindow& window, int32_t index) {
        // The index counts tabs from 0. A page of another type gives null just as a missing tab
        // control does, so an ASSERT_NE on the result also checks that the expected page sits at
        // that place.
        CCustomTabCtrl* tabs = window.View().GetTabCtrl();
        return tabs != nullptr ? dynamic_cast<T*>(tabs->GetPage(index)) : nullptr;
    }
    // Labels from left to right, so comparing the whole vector checks the order of the pages as
    // well as their presence. The window must have a tab control.
    static std::vector<std::string> Tabs(CReportViewWindow& window) {
        std::vector<std::string> labels;
        QTabBar* bar = window.View().GetTabCtrl()->GetTabBar();
        for (int i = 0; i < bar->count(); ++i) {
            labels.push_back(bar->tabText(i).toStdString());
        }
        return labels;
    }
    // The first button of the id: a page may use an id of the window's
    // own buttons for another control (the Formatting page's size unit is
    // 1047, as Save).
    static void Click(QWidget* parent, int32_t id) {
        QAbstractButton* button = nullptr;
        for (QAbstractButton* each : parent->findChildren<QAbstractButton*>()) {
            // The loop runs on after a match; the null test is what keeps the first button and
            // passes over later ones with the same id.
            if (button == nullptr && NBGetControlId(each) == id) {
                button = each;
            }
        }
        // A failed ASSERT leaves this function but not its caller, which goes on as if the click
        // had happened unless it checks for a fatal failure.
        ASSERT_NE(button, nullptr) << id;
        // Qt ignores click() on a disabled button. Without this check the test would fail later,
        // at a place that says nothing of the button.
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // A new chart on the page, its first data value checked as a person does.
    static void NewChart(CReport_ChartTab& page) {
        Click(&page, kIdChartNew);
        CNBMultiSelectDropdownDataMenu* data = page.DataPopup();
        ASSERT_GT(data->count(), 0);
        data->SetCheck(0, true);
        // The signal is sent by hand after the check mark is set, since the page has to react as
        // it would to a user's choice. The chart type is left alone, so the chart keeps its
        // default.
        emit data->selectionChanged();
    }
    // The row of the list box, selected as a click selects it.
    static void SelectRow(CNBDropdownDataListBox& list, int32_t row) {
        // ClearAndSelect drops the earlier row, so an Add that follows a call moves the one row
        // given, counted from 0.
        list.selectionModel()->select(list.model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect);
        emit list.SelectionChangedByUser();
    }

    // Name and title, then the save; the id of the new report.
    int32_t Save(CReportViewWindow& window, const std::string& name) {
        window.View().NameEdit()->setText(QString::fromStdString(name));
        window.View().TitleEdit()->setText(QString::fromStdString("Title of " + name));
        // Read before the click: NewOf finds the new report as the id in the second list that the
        // first lacks. Callers check for 0, which also catches a click that failed inside Click.
        const std::vector<int32_t> before = ListedByA(kItemKindReport);
        // Boxes from earlier steps would otherwise fail the expectation below.
        m_pBoxes->Clear();
        Click(&window.View(), kIdItemSave);
        EXPECT_TRUE(m_pBoxes->Boxes().empty()) << LastBox();
        return NewOf(before, ListedByA(kItemKindReport));
    }
    // The report as the server holds it, past A's cache.
    std::unique_ptr<CNBRequest> Fetch(int32_t id, const CReport*& report) {
        CNBRequestGetItemToZaziz request;
        request.SetRecordKind(kItemKindReport);
        request.SetRecordId(id);
        // A plain read: the same report is opened for editing right after.
        request.SetLock(false);
        std::unique_ptr<CNBRequest> answer;
        EXPECT_TRUE(Doc().SendRequest(&request, answer));
        const auto* item = dynamic_cast<const CNBRequestGetItemToZazizResp*>(answer.get());
        report = item != nullptr ? dynamic_cast<const CReport*>(item->m_item.Get()) : nullptr;
        return answer;
    }
    static std::string Bytes(const CItemToZaziz& record) {
        CNBReqBuffer buffer;
        record.WriteMembersToReqBuffer(buffer);
        // Built with an explicit length because the data is binary; a string made from the pointer
        // alone would end at the first zero byte and miss differences behind it.
        return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                           static_cast<size_t>(buffer.GetLength()));
    }
    // A failed request leaves the list empty and returns false, but the expectation has then
    // already marked the test as failed, so EXPECT_FALSE on the result cannot hide it.
    bool BLists(int32_t id) {
        std::vector<int32_t> ids;
        EXPECT_TRUE(m_b.ListRecords(kItemKindReport, ids)) << m_b.Failure();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    CNBDesktopServicesRecorder m_desktop;
    std::unique_ptr<CNBMessageBoxRecorder> m_pBoxes;
};

// Each kind built through its pages and saved; reopened untouched it writes
// what the server stored and closes without asking; B lists none of them
// until A shares one.
TEST_F(ReportWindowsTest, EachKindBuiltInTheWindowReopensAsStoredAndBListsItOnceShared) {
    const int32_t first = AddCustomer(Unique("cust-a"));
    const int32_t second = AddCustomer(Unique("cust-b"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // One row a kind: the name stem and the steps on its pages. The steps hold ASSERTs, which need
    // a function returning void and leave only the lambda; the loop below turns such a failure
    // into the end of the test.
    struct Kind {
        int16_t kind;
        const char* name;
        std::function<void(CReportViewWindow&)> build;
    } const kinds[] = {
        {kReportKindDetail, "detail ",
         [&](CReportViewWindow& window) {
             auto* on = Page<CDetailReport_ReportOnTab>(window, 0);
             ASSERT_NE(on, nullptr);
             // The subject comes first, as the two ids checked below are customers and the item
             // list has to offer customers by then. HandleCommand passes the choice on to the
             // page.
             ASSERT_TRUE(on->SubjectPopup()->SelectId(kReportSubjectCustomers));
             on->HandleCommand(kDetailCommandSubject);
             Click(on, kIdDetailPrintSelected);
             CAdvDynamicArray chosen(4);
             chosen.AddUnique(first);
             chosen.AddUnique(second);
             on->ItemList()->CheckListedItems(chosen);
         }},
        {kReportKindDistrib, "distribution ",
         [&](CReportViewWindow& window) {
             auto* on = Page<CDistribReport_ReportOnTab>(window, 0);
             ASSERT_NE(on, nullptr);
             on->ModeButton(3)->click();
             auto* chart = Page<CReport_ChartTab>(window, 3);
             ASSERT_NE(chart, nullptr);
             // Brings the page to the front before its buttons are pressed, as a user would. Its
             // place differs by kind: Charting is tab 3 here and tab 2 on a trend report.
             window.View().GetTabCtrl()->GetTabBar()->setCurrentIndex(3);
             NewChart(*chart);
         }},
        {kReportKindList, "list ",
         [&](CReportViewWindow& window) {
             auto* on = Page<CListReport_ReportOnTab>(window, 0);
             ASSERT_NE(on, nullptr);
             // Added out of row order on purpose of the comparison below: a reopened page that put
             // the columns back into the list's order would no longer write the stored bytes.
             for (int32_t row : {3, 0, 1}) {
                 SelectRow(*on->AvailableList(), row);
                 Click(on, kIdListReportAdd);
             }
             EXPECT_EQ(on->ShownList()->GetCount(), 3);
         }},
        {kReportKindTrend, "trend ",
         [&](CReportViewWindow& window) {
             auto* chart = Page<CReport_ChartTab>(window, 2);
             ASSERT_NE(chart, nullptr);
             window.View().GetTabCtrl()->GetTabBar()->setCurrentIndex(2);
             NewChart(*chart);
         }},
    };
    for (const Kind& each : kinds) {
        SCOPED_TRACE(each.name);
        CReportViewWindow* window = OpenNew(each.kind);
        ASSERT_NE(window, nullptr);
        ASSERT_NO_FATAL_FAILURE(each.build(*window));
        const int32_t id = Save(*window, Unique(each.name));
        ASSERT_NE(id, 0);
        // Closed before the report is opened again, so the second window has to build its pages
        // from the stored record.
        delete window;
        const CReport* stored = nullptr;
        // Has to stay in scope until the byte comparison, because stored points into it.
        const std::unique_ptr<CNBRequest> answer = Fetch(id, stored);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetReportKind(), each.kind);
        EXPECT_EQ(stored->GetAccessStat(), kReportPrivate);
        if (const auto* detail = dynamic_cast<const CDetailReport*>(stored)) {
            EXPECT_EQ(detail->GetTypeToShow(), kReportSubjectCustomers);
            EXPECT_EQ(detail->GetRecordIds().GetCount(), 2u);
        }
        // The cast picks the kinds that carry charts, and the others pass by. One chart is
        // expected, the one NewChart made, and its bar type is the default of a new chart.
        if (const auto* graphing = dynamic_cast<const CGraphingReport*>(stored)) {
            ASSERT_EQ(graphing->GetChartList().GetCount(), 1);
            EXPECT_EQ(graphing->GetChartList().GetAt(1)->GetChartType(), kChartTypeBar);
        }

        CReportViewWindow* reopened = OpenStored(id, kItemModeEdit);
        ASSERT_NE(reopened, nullptr);
        CReportView& view = reopened->View();
        // The pages write their controls into a copy, which is then compared with the server's
        // record. A control that loads a value wrongly, or does not give it back as loaded, shows
        // up as a difference in the bytes.
        std::unique_ptr<CItemToZaziz> collected = view.GetReport()->Clone();
        view.CollectRecord(collected.get());
        EXPECT_EQ(Bytes(*collected), Bytes(*stored));
        EXPECT_FALSE(view.IsRecordChanged());
        m_pBoxes->Clear();
        // The question about unsaved changes would come from here, so the recorder was emptied
        // just before.
        EXPECT_TRUE(view.CanClose());
        EXPECT_TRUE(m_pBoxes->Boxes().empty()) << LastBox();
        delete reopened;
        // Still private at this point, for the list kind too; the sharing comes after.
        EXPECT_FALSE(BLists(id));

        // Shared, B finds it.
        if (each.kind == kReportKindList) {
            CReportViewWindow* shared = OpenStored(id, kItemModeEdit);
            ASSERT_NE(shared, nullptr);
            // isVisibleTo asks whether the popup would show if the window did, so the answer does
            // not depend on the window itself being on screen.
            ASSERT_TRUE(shared->View().SharePopup()->isVisibleTo(shared));
            ASSERT_TRUE(shared->View().SharePopup()->SelectId(kReportSharedWithEveryone));
            // Save is not used here: it would rename the report and look for a new id, while this
            // report keeps the one it has.
            Click(&shared->View(), kIdItemSave);
            EXPECT_TRUE(m_pBoxes->Boxes().empty()) << LastBox();
            EXPECT_TRUE(BLists(id));
            delete shared;
        }
    }
}

// Next from the detail report to the trend report in one edit window: the
// detail's own pages and Sorting go, the trend's and Charting come.
TEST_F(ReportWindowsTest, NextFromADetailToATrendReportSwapsThePagesAndTheTitle) {
    CReportViewWindow* detail = OpenNew(kReportKindDetail);
    ASSERT_NE(detail, nullptr);
    // No page is touched, so a new report has to be storable with its defaults. The leading "a"
    // and "b" of the two names put the detail before the trend in a list ordered by name, and the
    // test needs the detail to open first.
    const int32_t detailId = Save(*detail, Unique("a detail "));
    delete detail;
    CReportViewWindow* trend = OpenNew(kReportKindTrend);
    ASSERT_NE(trend, nullptr);
    const int32_t trendId = Save(*trend, Unique("b trend "));
    delete trend;
    ASSERT_NE(detailId, 0);
    ASSERT_NE(trendId, 0);

    Doc().GetWindowManager()->CreateListWindow(kItemKindReport);
    auto* windows = dynamic_cast<CNBWindowManager*>(Doc().GetWindowManager());
    auto* list = dynamic_cast<CReportListWindow*>(windows->GetListWindow(kItemKindReport));
    ASSERT_NE(list, nullptr);
    list->Refresh();
    CAdvDynamicArray chosen(4);
    chosen.AppendItem(static_cast<ListValue>(detailId));
    chosen.AppendItem(static_cast<ListValue>(trendId));
    list->m_view.m_list.SelectRecordIds(&chosen, false);
    // Both selected ids go to one window: it opens on the first and keeps the second for Next.
    // EditSelected is called directly, so the list's buttons need no update after the selection.
    auto* window = dynamic_cast<CReportViewWindow*>(Opened([&] { list->EditSelected(); }));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetRecordId(), detailId);
    EXPECT_EQ(Tabs(*window), (std::vector<std::string>{"Report On", "Options", "Sorting"}));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Edit Detail Report")))
        << window->windowTitle().toStdString();

    Click(&window->View(), kIdItemNext);
    // Nothing was edited, so moving on must not ask about saving.
    EXPECT_TRUE(m_pBoxes->Boxes().empty()) << LastBox();
    // The checks from here on use the same window pointer as before the click: the pages are
    // exchanged inside the window and no second one is opened.
    EXPECT_EQ(window->GetRecordId(), trendId);
    EXPECT_NE(dynamic_cast<CTrendReportView*>(window->View().GetKindView()), nullptr);
    EXPECT_EQ(Tabs(*window), (std::vector<std::string>{"Report On", "Options", "Charting"}));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Edit Trend Report")))
        << window->windowTitle().toStdString();
}

// As a person does it after make run and make client: View > Reports,
// Create > Distribution, a new chart on Charting, Add, then Preview from
// the list shows the page with the chart the server drew.
TEST_F(ReportWindowsTest, ADistributionReportMadeFromTheListPreviewsItsChart) {
    const CItemToZazizList* priorities = Doc().GetLookup()->GetListByCode(NBKindCode("prio"));
    ASSERT_TRUE(priorities != nullptr && priorities->GetCount() > 0);
    // Gives the chart at least one issue to count; the picture is later searched for a bar.
    ASSERT_NE(AddIssue(Unique("Crane ")), 0);
    Doc().GetWindowManager()->CreateListWindow(kItemKindReport);
    auto* windows = dynamic_cast<CNBWindowManager*>(Doc().GetWindowManager());
    auto* list = dynamic_cast<CReportListWindow*>(windows->GetListWindow(kItemKindReport));
    ASSERT_NE(list, nullptr);
    // Compared before the new report exists, so the list starts out level with what A may see.
    EXPECT_EQ(list->m_view.m_list.GetRowCount(),
              static_cast<int32_t>(ListedByA(kItemKindReport).size()));

    CNBScriptedModalRunner runner;
    // Queued before the click, because the dialog is modal: the click on Add does not return until
    // the dialog has closed.
    runner.Queue([](QDialog& dialog) {
        auto* kinds =
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, CReportTypeDlg::kIdKinds));
        ASSERT_NE(kinds, nullptr);
        ASSERT_TRUE(kinds->SelectId(kReportKindDistrib));
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, CReportTypeDlg::kIdOk))->click();
    });
    auto* window = dynamic_cast<CReportViewWindow*>(
        Opened([&] { Click(&list->m_view, CRecordToZazizBaseView::kIdAdd); }));
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Create Report"});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Add Distribution Report")))
        << window->windowTitle().toStdString();

    // A sheet of the server's instead of the choice at run time.
    auto* options = Page<CReport_OptionsTab>(*window, 1);
    ASSERT_NE(options, nullptr);
    window->View().GetTabCtrl()->GetTabBar()->setCurrentIndex(1);
    // Row 0 is the choice at run time, so there must be a second row for the server's first sheet.
    ASSERT_GT(options->StyleSheetPopup()->count(), 1);
    options->StyleSheetPopup()->setCurrentIndex(1);
    // setCurrentIndex does not send activated, which Qt keeps for choices made by the user, so the
    // page would not hear of the new sheet without this.
    emit options->StyleSheetPopup()->activated(1);
    auto* charting = Page<CReport_ChartTab>(*window, 3);
    ASSERT_NE(charting, nullptr);
    window->View().GetTabCtrl()->GetTabBar()->setCurrentIndex(3);
    // The steps of NewChart are written out here so that the chart's defaults can be checked
    // before a data value is chosen.
    Click(charting, kIdChartNew);
    ASSERT_EQ(charting->ChartList()->count(), 1);
    EXPECT_EQ(charting->ChartList()->item(0)->text().toStdString(), "Chart_1");
    const CReportChart* chart = charting->GetShownChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetChartType(), kChartTypeBar);
    EXPECT_EQ(chart->GetWidth(), 400);
    EXPECT_EQ(chart->GetHeight(), 400);
    CNBMultiSelectDropdownDataMenu* data = charting->DataPopup();
    ASSERT_GT(data->count(), 0);
    data->SetCheck(0, true);
    emit data->selectionChanged();
    const int32_t id = Save(*window, Unique("by status "));
    ASSERT_NE(id, 0);
    // The open list takes up the saved report a little later, not within the save. Selecting at
    // once could find no such row. Positions in the array count from 1, so a result of 1 or more
    // means found.
    TickUntil([&] {
        CAdvDynamicArray all(4);
        list->m_view.m_list.GetAllIds(all, 0, nullptr);
        return all.FindValue(id) >= 1;
    });
    CAdvDynamicArray chosen(4);
    chosen.AppendItem(static_cast<ListValue>(id));
    list->m_view.m_list.SelectRecordIds(&chosen, false);
    // The selection was made in code, so the buttons are brought up to date by hand; Click refuses
    // a Preview button that is still disabled.
    list->UpdateCommandButtons();
    auto* report = dynamic_cast<CReportBody*>(
        Opened([&] { Click(&list->m_view, CReportListCtrlView::kIdPreview); }));
    ASSERT_NE(report, nullptr) << LastBox();
    EXPECT_TRUE(m_pBoxes->Boxes().empty()) << LastBox();
    ASSERT_EQ(report->GetGraphicFiles().GetCount(), 1);
    // The entry's text is the path of the picture file, which QImage loads. One chart in the
    // report means one entry.
    const QImage drawn(QString::fromStdString(report->GetGraphicFiles().GetAt(1)->GetText()));
    // The colour is taken from the drawn picture instead of being fixed in the test. An opaque
    // pixel has its alpha bits set and so is not 0, which leaves 0 free to mean that no bar was
    // found.
    const QRgb bar = NBBarColour(drawn);
    ASSERT_NE(bar, 0u);
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(report, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    // grab() takes just the visible part of the page, so the control is made large enough for the
    // 400 by 400 chart to fit in below the heading.
    html->resize(900, 1400);
    // RGB32 gives the pixels full alpha, so they can be compared with the bar's colour as whole
    // values.
    const QImage shown = html->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A 400 by 400 picture has 160,000 pixels. More than 100 in the bar's colour rules out a few
    // stray matches and still allows for scaling on the page.
    EXPECT_GT(NBCountPixels(shown, bar), 100);
}

}  // namespace nb_report_windows_test
