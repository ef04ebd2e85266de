// The source-files tab's Get of 100 files of a real cvs working copy (local
// root) in an issue window offscreen: the get dialog skipped by its
// Shift-key option, every file checked for a local change before cvs
// fetches it (an untouched file by its CVS/Entries time stamp, no diff).
// Baseline BM_Baseline_CvsUpdateLoop: the same 100 files, each fetched by
// `cvs -q update -C` through CNBChildProcess in a loop; the child processes
// dominate both, so the tab may add only its checks (goal: within 1.5x).

#include <benchmark/benchmark.h>

#include <QItemSelectionModel>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/event_test_document.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_dialog_base.h"
#include "client/scc/scc_get_dialog.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/scc/tools/cvs_api.h"
#include "client/scc/tools/scc_provider_api.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/scc_controller_table.h"
#include "client/widgets/message_box_recorder.h"
#include "model/items/scc_file_record.h"
#include "platform/registry/key_store.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/temp_folder.h"

namespace scc_get_files_bench {

// Drives the Get of an issue window's source-files tab and compares it with running the same cvs
// updates directly. One fixture creates the repository files, lends its own controller to the
// document through the factory hooks, and opens the window with the rows selected; both benchmarks
// then use that working copy. The hooks must be in place before the document asks for a controller
// and the window builds its page. Set-up errors are kept as text and reported by each benchmark.
// The fixture is torn down explicitly at the end of the run, because it holds widgets and
// process-wide hooks.
constexpr int kFiles = 100;

// Borrowed from GetBench::controller, which owns the object. It is a global because the factory
// hook below is a plain function with no fixture to reach it through.
CSCCIControllerBase* g_pController = nullptr;
CSCCIControllerBase* LendController(CDBDoc&, int32_t) {
    return g_pController;
}
// Left empty because the fixture's unique_ptr owns the controller; deleting it here as well would
// free it twice.
void KeepController(CSCCIControllerBase*) {}

// A working copy of 100 committed files and an add window whose Source
// Code page lists them all, selected.
struct GetBench {
    // Member order matters: user is initialised from hive.Root(), so hive must come first, and it
    // also outlives user.
    NBTempFolder hive;
    NBScopedEnv user{kNBRegistryUserEnv, hive.Root()};
    NBCvsRepository repo;
    std::string wc;
    std::vector<std::string> names;
    CNBTestFrame frame;
    CUserDisplaySettings settings;
    std::unique_ptr<CSCCIMasterController_CmdLineApi> controller;
    std::unique_ptr<nb_issue_event_test::EventDocument> project;
    CDefectViewWindow* window = nullptr;
    CSCCIDefectTab* tab = nullptr;
    CNBMessageBoxRecorder boxes;
    std::string error;

    // Stops at the first failure and leaves its reason in error. The members set later then stay
    // null, which the destructor allows for.
    GetBench() {
        if (!repo.Ok()) {
            error = repo.Error();
            return;
        }
        wc = repo.CheckOut("wc");
        // All names go into one argument list, so a single cvs add covers the 100 files.
        std::vector<std::string> add = {"add"};
        for (int i = 0; i < kFiles; ++i) {
            names.push_back("f" + std::to_string(i) + ".c");
            WriteWholeFile(wc + "/" + names.back(), "int f" + std::to_string(i) + ";\n");
            add.push_back(names.back());
        }
        // The commit runs only when the add succeeded.
        if (!repo.Cvs(add, wc).Ok() || !repo.Cvs({"commit", "-m", "files"}, wc).Ok()) {
            error = "cvs add or commit failed";
            return;
        }
        CNBCvsApi::ResetLoginInProgress();
        // Written only after the members hive and user have set the registry environment variable
        // to the temporary folder, and before the tab exists.
        CSCCIShiftKeyOption(kSCCClientKeyPath, CSCCIGetDialog::kValueName).Write(false);
        frame.ShowFrame(1000, 800);
        NBRegisterIssueWindows();
        controller = std::make_unique<CSCCIMasterController_CmdLineApi>();
        CSCCIConfiguration* configuration = controller->GetConfigurationController();
        configuration->SetProviderKind(kSCCProviderCVS, true);
        configuration->SetProjectName(wc.c_str());
        configuration->SetUserSettings(&settings);
        // Set before CreateSCCController is called below, since LendController hands out whatever
        // this pointer holds at that moment.
        g_pController = controller.get();
        NBSetSCCControllerFactory({LendController, KeepController, nullptr});
        // Must be registered before the window is set up, or the window would have no such page to
        // give back further down.
        NBSetDefectSourceCodePageCreator([](CDefectView& view) -> QWidget* {
            auto* page = new CSCCIDefectTab(&view);
            page->AttachAnchors();
            page->Initialize(view.GetDBDoc());
            return page;
        });
        project = std::make_unique<nb_issue_event_test::EventDocument>();
        project->Doc().EditUserDisplaySettings()->SetSccDatabasePath(repo.Root().c_str());
        auto path = std::make_unique<SCCIProjectPathRecord>();
        path->SetProjectPath((wc + "/").c_str());
        project->Doc().EditSCCProjectPaths()->AddRecord(std::move(path));
        project->Doc().CreateSCCController(kSCCProviderCVS);
        window = new CDefectViewWindow(project->Doc());
        window->Open();
        window->Setup(project->Doc(), kItemModeAdd, nullptr, 1, true, nullptr);
        // Null both when the view has no such page and when the page is of another type.
        tab = dynamic_cast<CSCCIDefectTab*>(window->View().GetSourceCodePage());
        if (tab == nullptr) {
            error = "no Source Code page";
            return;
        }
        tab->AcquireController();
        for (const std::string& name : names) {
            tab->AddFile((wc + "/" + name).c_str());
        }
        tab->GetList()->selectAll();
        // The later count of updates assumes 100 selected rows, so a shorter selection is caught
        // here as a set-up error.
        if (tab->GetList()->selectionModel()->selectedRows().size() != kFiles) {
            error = "the rows are not all listed";
        }
        // The window's own set-up without a server is no part of the Get.
        boxes.Clear();
    }
    // The window goes first, as it was built on the project's document. The hooks and the global
    // are cleared before the members are destroyed, so neither still leads to the controller when
    // it is freed.
    ~GetBench() {
        delete window;
        // Objects passed to deleteLater normally wait for the event loop; this deletes them now,
        // while the project still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        project.reset();
        NBSetDefectSourceCodePageCreator({});
        NBSetSCCControllerFactory({});
        g_pController = nullptr;
        frame.PutBackHost();
    }
};

// The slot is reachable from outside so that main can destroy the fixture at a chosen moment, not
// during static destruction.
std::unique_ptr<GetBench>& BenchSlot() {
    static std::unique_ptr<GetBench> bench;
    return bench;
}

// Builds the fixture on the first call. The set-up callback in main makes that call, which keeps
// the cost out of the benchmarks.
GetBench& Bench() {
    if (!BenchSlot()) {
        BenchSlot() = std::make_unique<GetBench>();
    }
    return *BenchSlot();
}

void BM_TabGetFiles(benchmark::State& state) {
    GetBench& bench = Bench();
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    // A Get that fetched fewer files than asked would pass for a fast one.
    int64_t updates = 0;
    int64_t diffs = 0;
    NBSetSCCRunnerArgvRecorder(
        [&updates, &diffs](const std::vector<std::string>& argv, const std::string&) {
            // Counts "update" directly followed by "-C", so cvs -q update -C f0.c adds one.
            // Writing the bound as at + 1 keeps an empty argument list from wrapping below zero.
            for (size_t at = 0; at + 1 < argv.size(); ++at) {
                updates += argv[at] == "update" && argv[at + 1] == "-C" ? 1 : 0;
            }
            diffs += std::find(argv.begin(), argv.end(), "diff") != argv.end() ? 1 : 0;
        });
    for (auto _ : state) {
        if (!bench.tab->GetFiles(nullptr)) {
            state.SkipWithError("the Get failed");
            break;
        }
    }
    // The recorder refers to this function's local counters, so it has to be removed before they
    // go out of scope, also after a failed Get.
    NBSetSCCRunnerArgvRecorder({});
    if (!bench.boxes.Texts().empty()) {
        state.SkipWithError(bench.boxes.Texts()[0].c_str());
    } else if (updates != state.iterations() * kFiles) {
        state.SkipWithError("the Get did not fetch every file");
    }
    const double gets =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["updates_per_get"] = static_cast<double>(updates) / gets;
    state.counters["diffs_per_get"] = static_cast<double>(diffs) / gets;
}
// The fixed count limits the child processes, as each iteration starts at least 100. It also adds
// "/iterations:3" to the name that main looks up.
BENCHMARK(BM_TabGetFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Baseline_CvsUpdateLoop(benchmark::State& state) {
    GetBench& bench = Bench();
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    for (auto _ : state) {
        for (const std::string& name : bench.names) {
            // The names are relative, so the command has to run inside the working copy. Each file
            // gets its own process, as in the tab's Get.
            if (!bench.repo.Cvs({"update", "-C", name}, bench.wc).Ok()) {
                state.SkipWithError("cvs update failed");
                return;
            }
        }
    }
}
BENCHMARK(BM_Baseline_CvsUpdateLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace scc_get_files_bench

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { scc_get_files_bench::Bench(); },
        [&runs] {
            runs.Ratio("scc_get_files_bench", "tab_get_vs_cvs_update_loop",
                       runs.RealSeconds("BM_TabGetFiles/iterations:3"),
                       runs.RealSeconds("BM_Baseline_CvsUpdateLoop/iterations:3"), "<", 1.5);
            // Destroys the window and restores the hooks here, after the times have been read and
            // before main returns.
            scc_get_files_bench::BenchSlot().reset();
        },
        &runs);
}
