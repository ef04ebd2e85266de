// The report window offscreen over a project document without a server
// whose issues have 600 fields a list report may show:
// - BM_OpenListReportEdit: the edit window of a list report showing 363 of
//   them with their column formats, opened and shown. Baseline
//   BM_Baseline_TextsAndWire: the same 237 available and 363 shown texts
//   filled into two std::vector<QString>, and the report written into a
//   CNBReqBuffer and read back. Goal: within 2x.
// - BM_AddThenRemove363: in a new list report, 363 Add clicks, each moving
//   the first available field, then 363 Remove clicks. Baseline
//   BM_Baseline_VectorMoves: the same moves between two std::vector and a
//   std::unordered_set of the shown ids, a removed id going back to its
//   place. Goal: within 3x.
// - BM_NextDetailTrend100: Next from a detail report to a trend report and
//   Previous back, 100 times, in one view window. Baseline
//   BM_Baseline_BuildPages100: the same six pages built 100 times without
//   data. Goal: within 1.5x.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QString>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/reports/detail_report_view.h"
#include "client/reports/list_report_view.h"
#include "client/reports/report_chart_tab.h"
#include "client/reports/report_sorting_tabs.h"
#include "client/reports/report_view.h"
#include "client/reports/trend_report_view.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/windows/items/item_dlg_view.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/report.h"

namespace {

// Measures what a user does in the report window against the bare data work behind it. All
// benchmarks share one BenchWorld, which opens a document from a logon reply made in memory, adds
// fields until 600 are offered, and clicks a wide report together. The texts and ids gathered on
// the way feed the baselines, so both sides handle the same data. The window benchmarks check row
// counts or report kinds and report an error if the clicks had no effect. main destroys the world
// before it compares the times.
constexpr int32_t kAvailable = 600;
constexpr int32_t kShown = 363;
constexpr int32_t kTurns = 100;

// The first button of the id: a page may use an id of the window's own.
QAbstractButton* ButtonOf(QWidget& parent, int32_t id) {
    // findChildren searches the whole tree below parent, so passing a page instead of its window
    // limits the match to that page. Callers click the result without a null check; the id must
    // therefore exist below parent.
    for (QAbstractButton* each : parent.findChildren<QAbstractButton*>()) {
        if (NBGetControlId(each) == id) {
            return each;
        }
    }
    return nullptr;
}

void SelectFirst(CNBDropdownDataListBox& list) {
    // ClearAndSelect drops any earlier selection, so one click moves one row. Selecting through
    // the model is not a user action, so the signal is emitted by hand for the page to react as it
    // would to a mouse click.
    list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    emit list.SelectionChangedByUser();
}

// Holds the document and the data taken from its windows. availableIds is the full list before any
// move, while availableTexts and shownTexts are the two lists after 363 moves.
struct BenchWorld : CNBTestFrame {
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CDBDoc> document = std::make_unique<CDBDoc>();
    std::unique_ptr<CListReport> listReport;
    std::vector<QString> availableTexts;
    std::vector<QString> shownTexts;
    std::vector<int32_t> availableIds;
    int32_t offered = 0;

    BenchWorld() {
        ShowFrame(1100, 900);
        NBRegisterReportWindows();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBReqBuffer wire;
        // Writing the lookup out and reading it back gives the logon reply a lookup of its own,
        // filled from the test project's. The buffer is rewound between the two so that reading
        // starts at the body.
        project.lookup.WriteToReqBuffer(wire);
        wire.RewindToBody();
        logon.m_lookup.Make().ReadFromReqBuffer(wire);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        document->OpenDocument(1, logon, nullptr);
        document->GetLookup()->SetWorkflow(project.lookup.GetWorkflow());
        // Custom text fields until a list report offers 600.
        const int32_t before = OfferedFields();
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        // Adds just the fields still lacking: if 80 were offered before, the loop runs 520 times
        // and gives the ids 20000 to 20519. BM_OpenListReportEdit later checks that the total
        // really is 600.
        for (int32_t i = 0; i < kAvailable - before; ++i) {
            const std::string name = "Bench field " + std::to_string(i);
            nb_lookup_test::AddTestField(*fields, 20000 + i, 0, static_cast<int16_t>(1000 + i),
                                         "BNCH", name.c_str(), name.c_str(), kFieldControlEdit,
                                         kFieldValueText, 100 + i);
        }
        document->GetLookup()->SetFieldDefinitions(fields, true);
        // Needs the new field definitions in place, because it records what a new window offers.
        BuildListReport();
        StoreNavigationReports();
    }
    // Windows refer to the document, so they go first. Widgets due for deferred deletion are freed
    // only when that event is delivered, hence the explicit sendPostedEvents before the document
    // is reset.
    ~BenchWorld() {
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    // The caller deletes the returned window. The ids array is handed over, as no caller frees it,
    // but a report passed in stays with its owner and is used again for the next window.
    CReportViewWindow* OpenWindow(int16_t mode, int16_t kind, const CReport* report,
                                  CAdvDynamicArray* ids) {
        auto* window = new CReportViewWindow(*document, kind);
        window->Open();
        window->Setup(*document, mode, ids, 1, true, const_cast<CReport*>(report));
        return window;
    }
    static CListReport_ReportOnTab* ListPage(CReportViewWindow& window) {
        CCustomTabCtrl* tabs = window.View().GetTabCtrl();
        // Gives null if the first tab is not a list report page, which callers turn into a count
        // of 0 or a skipped step.
        return tabs != nullptr ? dynamic_cast<CListReport_ReportOnTab*>(tabs->GetPage(0)) : nullptr;
    }

    int32_t OfferedFields() {
        // Opens a new list report just to count its rows, so the number is what the window really
        // offers and not the number of field definitions.
        CReportViewWindow* window = OpenWindow(kItemModeAdd, kReportKindList, nullptr, nullptr);
        CListReport_ReportOnTab* page = ListPage(*window);
        const int32_t count = page != nullptr ? page->AvailableList()->GetCount() : 0;
        delete window;
        return count;
    }
    // The report as the window collects it after 363 Add clicks, so that
    // its columns and formats are the window's own.
    void BuildListReport() {
        CReportViewWindow* window = OpenWindow(kItemModeAdd, kReportKindList, nullptr, nullptr);
        CListReport_ReportOnTab* page = ListPage(*window);
        offered = page != nullptr ? page->AvailableList()->GetCount() : 0;
        // Recorded before the first Add click, in the window's order; BM_Baseline_VectorMoves
        // starts from this full list.
        for (int32_t row = 0; page != nullptr && row < offered; ++row) {
            availableIds.push_back(page->AvailableList()->GetItemId(row));
        }
        for (int32_t i = 0; page != nullptr && i < kShown; ++i) {
            SelectFirst(*page->AvailableList());
            ButtonOf(*page, kIdListReportAdd)->click();
        }
        window->View().NameEdit()->setText(QStringLiteral("wide"));
        window->View().TitleEdit()->setText(QStringLiteral("Wide"));
        // CollectRecord fills the window's own report from its controls. The copy is needed
        // because the window is deleted at the end of this method while the report is opened again
        // and again.
        CReport* shown = window->View().GetReport();
        window->View().CollectRecord(shown);
        listReport.reset(static_cast<CListReport*>(shown->Clone().release()));
        listReport->SetRecordID(11);
        // Read after the clicks: with 600 offered and 363 moved, 237 texts are left here and 363
        // are in the shown list.
        for (int32_t row = 0; page != nullptr && row < page->AvailableList()->GetCount(); ++row) {
            availableTexts.push_back(
                QString::fromLatin1(page->AvailableList()->GetItemText(row).GetText()));
        }
        for (int32_t row = 0; page != nullptr && row < page->ShownList()->GetCount(); ++row) {
            shownTexts.push_back(
                QString::fromLatin1(page->ShownList()->GetItemText(row).GetText()));
        }
        delete window;
    }
    void StoreNavigationReports() {
        for (const int16_t kind : {kReportKindDetail, kReportKindTrend}) {
            std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
            // The detail report gets 1 and the trend report 2. BM_NextDetailTrend100 lists the ids
            // in that order and looks up the report with id 1 as its start.
            report->SetRecordID(kind == kReportKindDetail ? 1 : 2);
            report->SetName(kind == kReportKindDetail ? "detail" : "trend");
            report->SetTitle("Bench");
            report->SetOwnerId(1);
            report->SetAccessStat(kReportPrivate);
            report->ApplyDefaultStyleSheet();
            document->StoreCachedItem(kItemKindReport, std::move(report));
        }
    }
};

// Keeps the pointer reachable for main, which can then destroy the world itself rather than leave
// it to static destruction after main has returned.
std::unique_ptr<BenchWorld>& WorldSlot() {
    static std::unique_ptr<BenchWorld> world;
    return world;
}
BenchWorld& World() {
    // Builds the world when the slot is empty, so a call after main has reset the slot would build
    // a second one.
    if (!WorldSlot()) {
        WorldSlot() = std::make_unique<BenchWorld>();
    }
    return *WorldSlot();
}

void BM_OpenListReportEdit(benchmark::State& state) {
    BenchWorld& world = World();
    int32_t shown = 0;
    for (auto _ : state) {
        // A new array for every window, holding just the id of the wide report.
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(world.listReport->GetRecordID()));
        CReportViewWindow* window =
            world.OpenWindow(kItemModeEdit, kReportKindList, world.listReport.get(), ids);
        window->show();
        // Delivers the events that show() has queued, so that they count towards the opening time.
        QCoreApplication::processEvents();
        CListReport_ReportOnTab* page = BenchWorld::ListPage(*window);
        shown = page != nullptr ? page->ShownList()->GetCount() : 0;
        state.PauseTiming();
        delete window;
        // Flushes the deferred deletions while the clock is stopped; otherwise the next iteration
        // would pay for them in its processEvents.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["offered"] = world.offered;
    state.counters["shown"] = shown;
    // A world with other numbers would not match the baseline's work, so the result becomes an
    // error instead of a misleading time.
    if (world.offered != kAvailable || shown != kShown) {
        state.SkipWithError("the window does not offer 600 fields and show 363");
    }
}
BENCHMARK(BM_OpenListReportEdit)->Unit(benchmark::kMillisecond);

void BM_Baseline_TextsAndWire(benchmark::State& state) {
    BenchWorld& world = World();
    for (auto _ : state) {
        std::vector<QString> available;
        std::vector<QString> shown;
        available.reserve(world.availableTexts.size());
        shown.reserve(world.shownTexts.size());
        for (const QString& text : world.availableTexts) {
            // QString shares its data when copied, so a plain copy would only count a reference.
            // Going through Latin-1 and back makes a new string for each row, as filling a list
            // from stored text does.
            available.push_back(QString::fromLatin1(text.toLatin1()));
        }
        for (const QString& text : world.shownTexts) {
            shown.push_back(QString::fromLatin1(text.toLatin1()));
        }
        CNBReqBuffer wire;
        world.listReport->WriteMembersToReqBuffer(wire);
        // Writing and reading use the same buffer, so it is rewound before the report is read
        // back.
        wire.RewindToBody();
        CListReport read;
        read.ReadMembersFromReqBuffer(wire);
        benchmark::DoNotOptimize(available.data());
        benchmark::DoNotOptimize(shown.data());
        benchmark::DoNotOptimize(&read);
    }
}
BENCHMARK(BM_Baseline_TextsAndWire)->Unit(benchmark::kMillisecond);

void BM_AddThenRemove363(benchmark::State& state) {
    BenchWorld& world = World();
    bool moved = true;
    for (auto _ : state) {
        state.PauseTiming();
        CReportViewWindow* window =
            world.OpenWindow(kItemModeAdd, kReportKindList, nullptr, nullptr);
        CListReport_ReportOnTab* page = BenchWorld::ListPage(*window);
        // Both buttons are looked up once with the clock stopped, so the search through the widget
        // tree is not part of the 726 timed clicks.
        QAbstractButton* add = ButtonOf(*page, kIdListReportAdd);
        QAbstractButton* remove = ButtonOf(*page, kIdListReportRemove);
        state.ResumeTiming();
        for (int32_t i = 0; i < kShown; ++i) {
            SelectFirst(*page->AvailableList());
            add->click();
        }
        // One count after all the Add clicks is enough: a click that moved nothing leaves fewer
        // than 363 rows. Once false, moved stays false through later iterations.
        moved = moved && page->ShownList()->GetCount() == kShown;
        for (int32_t i = 0; i < kShown; ++i) {
            SelectFirst(*page->ShownList());
            remove->click();
        }
        moved = moved && page->ShownList()->GetCount() == 0;
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (!moved) {
        state.SkipWithError("the clicks did not move one field each");
    }
}
BENCHMARK(BM_AddThenRemove363)->Unit(benchmark::kMillisecond);

void BM_Baseline_VectorMoves(benchmark::State& state) {
    BenchWorld& world = World();
    for (auto _ : state) {
        std::vector<int32_t> available = world.availableIds;
        std::vector<int32_t> shown;
        std::unordered_set<int32_t> shownIds;
        for (int32_t i = 0; i < kShown; ++i) {
            const int32_t id = available.front();
            // Erasing at the front shifts all remaining ids, 599 of them on the first move from a
            // list of 600.
            available.erase(available.begin());
            shown.push_back(id);
            shownIds.insert(id);
        }
        for (int32_t i = 0; i < kShown; ++i) {
            const int32_t id = shown.front();
            shown.erase(shown.begin());
            shownIds.erase(id);
            // lower_bound needs the ids in ascending order. With {3, 5, 8} and two ids moved, {8}
            // is left; putting back 3 gives {3, 8}, and 5 then lands between them, restoring the
            // start.
            available.insert(std::lower_bound(available.begin(), available.end(), id), id);
        }
        benchmark::DoNotOptimize(available.data());
    }
}
BENCHMARK(BM_Baseline_VectorMoves)->Unit(benchmark::kMillisecond);

void BM_NextDetailTrend100(benchmark::State& state) {
    BenchWorld& world = World();
    bool swapped = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto* ids = new CAdvDynamicArray(4);
        // The order of the ids makes Next go from the detail report to the trend report and
        // Previous go back.
        ids->AppendItem(1);
        ids->AppendItem(2);
        CReportViewWindow* window = world.OpenWindow(
            kItemModeView, kReportKindDetail,
            static_cast<const CReport*>(world.document->FindCachedItem(kItemKindReport, 1)), ids);
        // Looked up once and clicked 100 times each, so both buttons have to outlive every change
        // of report kind in the window.
        QAbstractButton* next = ButtonOf(window->View(), kIdItemNext);
        QAbstractButton* previous = ButtonOf(window->View(), kIdItemPrevious);
        state.ResumeTiming();
        for (int32_t turn = 0; turn < kTurns; ++turn) {
            next->click();
            // Every Next is checked for having reached the trend report; the way back is checked
            // once, after the last turn.
            swapped = swapped && window->View().GetReportKind() == kReportKindTrend;
            previous->click();
        }
        swapped = swapped && window->View().GetReportKind() == kReportKindDetail;
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (!swapped) {
        state.SkipWithError("Next did not swap the kinds");
    }
}
BENCHMARK(BM_NextDetailTrend100)->Unit(benchmark::kMillisecond);

void BM_Baseline_BuildPages100(benchmark::State& state) {
    (void)World();
    // Only a parent for the pages and never shown, so the baseline contains no layout or painting
    // for display.
    QWidget host;
    host.resize(700, 500);
    for (auto _ : state) {
        for (int32_t turn = 0; turn < kTurns; ++turn) {
            for (const bool detail : {true, false}) {
                // The vector owns the pages and frees them before the next kind is built, so
                // destroying them is timed as well. A page leaves its parent when destroyed, so
                // host does not delete it again. One iteration builds 100 x 6 = 600 pages.
                std::vector<std::unique_ptr<CReportTab>> pages;
                if (detail) {
                    pages.push_back(std::make_unique<CDetailReport_ReportOnTab>());
                    pages.push_back(std::make_unique<CDetailReport_OptionTab>());
                    pages.push_back(std::make_unique<CReport_SortingTab>());
                } else {
                    pages.push_back(std::make_unique<CTrendReport_ReportOnTab>());
                    pages.push_back(std::make_unique<CTrendReport_OptionTab>());
                    pages.push_back(std::make_unique<CTrendReport_GraphingTab>());
                }
                for (const std::unique_ptr<CReportTab>& page : pages) {
                    page->setParent(&host);
                    page->LoadControls();
                }
            }
        }
    }
}
BENCHMARK(BM_Baseline_BuildPages100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Declared before the call because the closing callback holds it by reference and reads the
    // times kept in it.
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            // Takes the windows and the document down before the results are compared. The names
            // below must match the registered benchmarks exactly, as the times are looked up by
            // name.
            WorldSlot().reset();
            runs.Ratio("report_window_bench", "open_list_report_edit",
                       runs.RealSeconds("BM_OpenListReportEdit"),
                       runs.RealSeconds("BM_Baseline_TextsAndWire"), "<=", 2);
            runs.Ratio("report_window_bench", "add_remove_363",
                       runs.RealSeconds("BM_AddThenRemove363"),
                       runs.RealSeconds("BM_Baseline_VectorMoves"), "<=", 3);
            // The limit itself passes: 30 ms against a baseline of 20 ms is exactly 1.5.
            runs.Ratio("report_window_bench", "next_detail_trend_100",
                       runs.RealSeconds("BM_NextDetailTrend100"),
                       runs.RealSeconds("BM_Baseline_BuildPages100"), "<=", 1.5);
        },
        &runs);
}
