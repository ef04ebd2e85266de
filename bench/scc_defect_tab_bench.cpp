// The issue window's Source Code page: filling it with 1,000 files of a
// real cvs working copy (the controller's status for each row, rows painted
// through the page's delegate) against a QStandardItemModel in a QTreeView
// given the same four texts and painted; and the rules over 1,000 selected
// rows with the provider library's status words cached, against the same
// count of std::unordered_map look-ups of status words and the same bit
// tests. The page's pass asks each row what NBSCCTabAskRowStatus asks:
// IsFileCheckedOutByMe (one cached look-up), and IsFileCheckedOutExclusively
// (one more) only for a file the user does not hold; with a fifth of the
// files held by the user that is 1.8 look-ups a row, and so many the
// baseline does.

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTreeView>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_result.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box_recorder.h"
#include "common/string_list.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace {

constexpr int kFiles = 1000;

// A cvs working copy and a document whose CVS controller has it open.
struct CvsFixture {
    CvsFixture() {
        NBInstallSCCControllerFactory();
        if (!repository.Ok()) {
            return;
        }
        workingCopy = repository.CheckOut("wc");
        settings.SetSccUserName("ann");
        settings.SetSccDatabasePath(repository.Root().c_str());
        document.CreateSCCController(kSCCProviderCVS);
        CSCCIControllerBase* controller = document.GetSCCController();
        if (controller == nullptr || workingCopy.empty()) {
            return;
        }
        CSCCIConfiguration* configuration = controller->GetConfigurationController();
        configuration->SetDocument(nullptr);
        configuration->SetProjectName(workingCopy.c_str());
        configuration->SetUserSettings(&settings);
        configuration->SetProjectPaths(&paths);
        CSCCIResult result;
        if (!controller->OpenProject(nullptr, &result)) {
            return;
        }
        for (int index = 0; index < kFiles; ++index) {
            auto record = std::make_unique<SCCFileRecord>();
            record->SetFileName((workingCopy + "/src/file" + std::to_string(index) + ".c").c_str());
            record->SetRevisionFixed(("1." + std::to_string(index % 9 + 1)).c_str());
            CHVDateTime date;
            date.SetDateTime(2026, 12, static_cast<int16_t>(index % 28 + 1), 14, 5, 0);
            record->SetDateFixed(date);
            files.AddFile(std::move(record));
        }
        ready = true;
    }

    NBCvsRepository repository;
    std::string workingCopy;
    CUserDisplaySettings settings;
    SCCIProjectPathRecordList paths;
    CDBDoc document;
    SCCFileList files;
    bool ready = false;
};

std::unique_ptr<CvsFixture>& Cvs() {
    static std::unique_ptr<CvsFixture> fixture;
    return fixture;
}

void BM_DefectTabFill(benchmark::State& state) {
    CvsFixture& fixture = *Cvs();
    if (!fixture.ready) {
        state.SkipWithError("no cvs working copy");
        return;
    }
    CSCCIDefectTab page(nullptr);
    page.AttachAnchors();
    page.Initialize(&fixture.document);
    page.resize(900, 600);
    for (auto _ : state) {
        page.ClearList();
        page.FillRows(fixture.files);
        benchmark::DoNotOptimize(page.GetList()->grab());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_DefectTabFill)->Unit(benchmark::kMillisecond);

void BM_StandardModelFill_Baseline(benchmark::State& state) {
    CvsFixture& fixture = *Cvs();
    if (!fixture.ready) {
        state.SkipWithError("no cvs working copy");
        return;
    }
    QTreeView view;
    view.resize(900, 600);
    for (auto _ : state) {
        QStandardItemModel model(0, 4);
        for (ArrayIndexT position = 1; position <= fixture.files.GetCount(); ++position) {
            const SCCFileRecord* record = fixture.files.GetAt(position);
            CNBString date;
            record->GetDateFixed().FormatDateTime(date, true, true);
            QList<QStandardItem*> row;
            row << new QStandardItem(NBToQString(record->GetFileName()))
                << new QStandardItem(NBToQString(record->GetRevisionFixed()))
                << new QStandardItem(NBToQString(date)) << new QStandardItem(QString());
            model.insertRow(0, row);
        }
        view.setModel(&model);
        benchmark::DoNotOptimize(view.grab());
        view.setModel(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_StandardModelFill_Baseline)->Unit(benchmark::kMillisecond);

// The provider library's controller (Perforce, whose statuses the cache
// keeps) with every file's status word in its cache.
struct ProviderFixture {
    ProviderFixture() : provider(NB_TEST_SCC_PROVIDER) {
        if (!machine.Ok()) {
            return;
        }
        CNBTestSccProvider::Register(
            machine.Root(),
            CSCCIConfiguration::ProviderNameFromKind(kSCCProviderPerforce).GetText(),
            NB_TEST_SCC_PROVIDER);
        provider.SetCapabilities(0x80);
        settings.SetSccUserName("ann");
        settings.SetSccDatabasePath("/db");
        controller = NBMakeSCCController(kSCCProviderPerforce);
        CSCCIConfiguration* configuration = controller->GetConfigurationController();
        configuration->SetProviderKind(kSCCProviderPerforce, true);
        configuration->SetUserSettings(&settings);
        configuration->SetProjectPaths(&paths);
        configuration->SetProjectName("$/Proj");
        if (!controller->OpenProject(nullptr, nullptr)) {
            return;
        }
        controller->BeginStatusCache();
        CNBStringList list;
        for (int index = 0; index < kFiles; ++index) {
            const std::string name = "//depot/src/file" + std::to_string(index) + ".c";
            const int32_t status = index % 5 == 0 ? 0x1003 : 0x1;
            provider.SetStatus(name.c_str(), status);
            list.AddText(name.c_str());
            words.emplace(name, static_cast<uint32_t>(status));
            names.push_back(CNBString(name.c_str()));
        }
        controller->CacheStatusForEvents(list, true);
        ready = controller->GetCachedFileCount() == static_cast<size_t>(kFiles);
    }

    // The p4 tool the opening asks is not installed: its boxes are kept.
    CNBMessageBoxRecorder boxes;
    NBTempFolder machine;
    NBScopedEnv machineEnv{kNBRegistryMachineEnv, machine.Root()};
    CNBTestSccProvider provider;
    CUserDisplaySettings settings;
    SCCIProjectPathRecordList paths;
    std::unique_ptr<CSCCIControllerBase> controller;
    std::unordered_map<std::string, uint32_t> words;
    std::vector<CNBString> names;
    bool ready = false;
};

std::unique_ptr<ProviderFixture>& Provider() {
    static std::unique_ptr<ProviderFixture> fixture;
    return fixture;
}

void BM_SelectionRules(benchmark::State& state) {
    ProviderFixture& fixture = *Provider();
    if (!fixture.ready) {
        state.SkipWithError("no cached status words");
        return;
    }
    std::vector<SCCTabRowState> rows(fixture.names.size());
    for (auto _ : state) {
        // As the page asks for each selected row; check out reads the lock.
        for (size_t at = 0; at < fixture.names.size(); ++at) {
            NBSCCTabAskRowStatus(*fixture.controller, fixture.names[at], true, rows[at]);
        }
        benchmark::DoNotOptimize(NBSCCTabSelectionStates(kSCCProviderPerforce, true, rows));
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SelectionRules)->Unit(benchmark::kMicrosecond);

void BM_StatusWordLookups_Baseline(benchmark::State& state) {
    ProviderFixture& fixture = *Provider();
    if (!fixture.ready) {
        state.SkipWithError("no cached status words");
        return;
    }
    std::vector<std::string> texts;
    for (const CNBString& path : fixture.names) {
        texts.emplace_back(path.GetText());
    }
    for (auto _ : state) {
        bool checkIn = true;
        bool checkOut = true;
        // One look-up per question the page asks: the lock only of a file
        // the user does not hold.
        for (const std::string& name : texts) {
            const bool byMe = (fixture.words.find(name)->second &
                               (kSCCStatusCheckedOut | kSCCStatusOutByUser)) != 0;
            const bool exclusive =
                !byMe && (fixture.words.find(name)->second & kSCCStatusOutExclusive) != 0;
            checkIn = checkIn && byMe;
            checkOut = checkOut && !byMe && !exclusive;
        }
        benchmark::DoNotOptimize(checkIn);
        benchmark::DoNotOptimize(checkOut);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_StatusWordLookups_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv,
        [] {
            Cvs() = std::make_unique<CvsFixture>();
            Provider() = std::make_unique<ProviderFixture>();
        },
        [&runs] {
            runs.Ratio("scc_defect_tab_bench", "fill_1000_vs_standard_model",
                       runs.RealSeconds("BM_DefectTabFill"),
                       runs.RealSeconds("BM_StandardModelFill_Baseline"), "<", 2);
            runs.Ratio("scc_defect_tab_bench", "selection_rules_1000_vs_map_lookups",
                       runs.RealSeconds("BM_SelectionRules"),
                       runs.RealSeconds("BM_StatusWordLookups_Baseline"), "<", 3);
            Provider().reset();
            Cvs().reset();
        },
        &runs);
}
