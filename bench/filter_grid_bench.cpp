// The filter window's grid with 12 rows whose criteria are far too long for
// their cells, offscreen in a 760 x 560 window:
// - BM_FilterGridRefresh: RefreshGrid, every row's texts rebuilt and each
//   criteria cut to its cell with ":".
//   Baseline BM_Baseline_ElidedText: QFontMetrics::elidedText of the same
//   12 criteria texts at the cell's width. Goal: within 3x.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/issues/filter_grid.h"
#include "client/issues/filter_view.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/grid/grid_cells.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/filters/defect_filter.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace {

// Both the key store and the temp folder's environment override point at the same folder, so a run
// reads its settings from there.
class BenchApp : public CHVWinAppBase {
public:
    explicit BenchApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

// A document without a server, with the built-in field labels, and a
// filter window holding 12 "Summary contains" rows of long texts.
struct GridWorld : CNBTestFrame {
    // The order of these members matters: user and app take registry.Root() in their initialisers,
    // and members are destroyed in reverse order, so the folder outlives both.
    NBTempFolder registry;
    NBScopedEnv user{kNBRegistryUserEnv, registry.Root()};
    BenchApp app{registry.Root()};
    std::unique_ptr<CDBDoc> document = std::make_unique<CDBDoc>();
    // Plain pointer that nothing here deletes; the destructor closes the window while the document
    // still exists.
    CFilterViewWindow* window = nullptr;
    // The descriptions in row order, kept as the baseline's input so both benchmarks work on the
    // same texts.
    std::vector<QString> criteria;

    GridWorld() {
        ShowFrame(1000, 800);
        NBRegisterFilterWindows();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        lookup.SetLabels(labels.release(), true);
        // These parts are made before OpenDocument, which receives the finished logon answer.
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        document->OpenDocument(1, logon, nullptr);

        window = new CFilterViewWindow(*document, kFilterWindowKindFilter);
        window->Open();
        window->Setup(*document, kItemModeAdd, nullptr, 1, false, nullptr);
        document->GetWindowManager()->AddWindow(window);
        window->resize(760, 560);
        for (int32_t row = 0; row < CFilterGridView::kRows; ++row) {
            auto restriction = NBCreateDefectRestriction(kRestrictionStringContains);
            restriction->SetFieldKey(2);
            const std::string text =
                "row " + std::to_string(row) +
                " the crane on the north quay stops halfway through its lift whenever the "
                "wind sensor reports gusts above the limit set in the harbour's safety plan";
            restriction->SetAttribute(kRestrictionCodeContains, CNBString(text.c_str()));
            CNBString description;
            // The description has to be taken before the std::move below, which leaves restriction
            // null.
            restriction->AppendDescription(description, document->GetLookup());
            criteria.push_back(QString::fromUtf8(description.GetText()));
            window->View().AddRestriction(std::move(restriction));
        }
        // Handles the events that opening and resizing queued, so the cells have their final width
        // before anything is timed.
        QApplication::processEvents();
    }
    // Teardown runs from the outside in: windows first, then the document they were built on, then
    // the factory's registrations and the templates.
    ~GridWorld() {
        CloseWindows();
        // Qt's processEvents leaves deferred deletes waiting, so they are sent explicitly; the
        // null receiver covers all objects. This happens before the document goes, as widgets
        // being deleted may still refer to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    CFilterGridView& Grid() const { return *window->View().GetGrid(); }
    // True when every row shows its criteria cut with ":".
    bool AllCut() const {
        for (int32_t row = 0; row < CFilterGridView::kRows; ++row) {
            // The criteria's own text ends in "safety plan", so a colon at the end comes from the
            // cutting. One uncut row fails the whole check.
            if (!Grid().Cell(CFilterGridView::kCriteria, row)->text().endsWith(':')) {
                return false;
            }
        }
        return true;
    }
};

// Hands out the pointer itself, so main can destroy the world explicitly instead of leaving
// widgets to static destruction after main returns.
std::unique_ptr<GridWorld>& WorldSlot() {
    static std::unique_ptr<GridWorld> world;
    return world;
}
// Built on first use. A call after the slot was reset would build a second world.
GridWorld& World() {
    if (!WorldSlot()) {
        WorldSlot() = std::make_unique<GridWorld>();
    }
    return *WorldSlot();
}

void BM_FilterGridRefresh(benchmark::State& state) {
    CFilterGridView& grid = World().Grid();
    for (auto _ : state) {
        grid.RefreshGrid();
    }
    // Checked after the loop, so it costs no measured time. If the texts fitted, the figure would
    // leave out the cutting and the ratio would mean nothing.
    if (!World().AllCut()) {
        state.SkipWithError("the criteria were not cut to their cells");
    }
}
BENCHMARK(BM_FilterGridRefresh)->Unit(benchmark::kMicrosecond);

void BM_Baseline_ElidedText(benchmark::State& state) {
    // Font and width come from row 0 and serve all the criteria. They are read before the loop, so
    // the baseline times the eliding alone.
    const CGridStatic* cell = World().Grid().Cell(CFilterGridView::kCriteria, 0);
    const QFontMetrics metrics = cell->fontMetrics();
    const int room = cell->contentsRect().width();
    // One iteration elides the full set of texts, to match one RefreshGrid, which covers all rows.
    for (auto _ : state) {
        for (const QString& text : World().criteria) {
            benchmark::DoNotOptimize(metrics.elidedText(text, Qt::ElideRight, room));
        }
    }
}
BENCHMARK(BM_Baseline_ElidedText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Declared outside the call because the runner fills it and the closing callback reads it.
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            // The world is freed before the ratio is worked out. With a refresh of 30 us and a
            // baseline of 12 us the ratio is 2.5, within the limit of 3.
            WorldSlot().reset();
            runs.Ratio("filter_grid_bench", "refresh_grid",
                       runs.RealSeconds("BM_FilterGridRefresh"),
                       runs.RealSeconds("BM_Baseline_ElidedText"), "<=", 3);
        },
        &runs);
}
