// The required fields dialog over a project of 100 custom pop-up fields of
// 1,000 values each, offscreen, against a baseline doing the same widget
// work by hand in the same run:
// - BM_RequiredDialogCustomGroup: the dialog open on the general fields
//   shows the custom fields (100 rows, each pop-up filled with its 1,000
//   defaults), stores them on the way to the general fields, and shows the
//   custom fields again. Baseline BM_Baseline_CheckBoxesAndCombos: 100 check
//   boxes and 100 QComboBoxes made and filled item by item with the same
//   texts and ids, twice (goal: within 2x).

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/config/required/required_dlg.h"
#include "client/config/required/required_rows_view.h"
#include "model/lookup/lookup_test_support.h"

namespace {

// Compares switching the required fields dialog between its groups with building similar rows
// directly from Qt widgets. One lazily built world supplies both sides: its project provides the
// dialog's lookup, and its names and values fill the baseline's labels and combo boxes. main has
// one callback that builds the world and another that frees it and reports the ratio of the two
// times.
constexpr int32_t kReqBenchFields = 100;
constexpr int32_t kReqBenchValues = 1000;
constexpr int32_t kReqBenchCustomGroup = 3;
constexpr int32_t kReqBenchGeneralGroup = 1;

struct CReqBenchWorld {
    nb_lookup_test::NBTestProject project;
    // These two lists keep the texts as QString, so the baseline does not convert them while it is
    // timed.
    std::vector<QString> names;
    std::vector<QString> values;

    CReqBenchWorld() {
        auto* fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*fields);
        for (int32_t v = 1; v <= kReqBenchValues; ++v) {
            values.push_back(QStringLiteral("Value %1").arg(v));
        }
        for (int32_t f = 1; f <= kReqBenchFields; ++f) {
            const std::string name = "Field " + std::to_string(f);
            const std::string code = "F" + std::to_string(f);
            CNBFieldDefinition* field = nb_lookup_test::AddTestField(
                *fields, 9000 + f, 0, static_cast<int16_t>(300 + f), code.c_str(), name.c_str(),
                name.c_str(), kFieldControlPopup, kFieldValueInteger, f);
            field->CreateItemList();
            for (int32_t v = 1; v <= kReqBenchValues; ++v) {
                // Ids start at 1 and the vector at 0, so id 1 carries values[0], "Value 1".
                field->AddPopupItem(
                    new CFieldItemName(values[static_cast<size_t>(v - 1)].toLatin1(), v, v));
            }
            field->SetEdtReqDflt(true);
            field->SetAllowDeflt(true);
            // Keeps the default within the ids 1 to 1,000: field 1 gets 2, field 100 gets 101, and
            // a field 1,000 would wrap to 1.
            field->SetDefaultVal(f % kReqBenchValues + 1);
            names.push_back(QString::fromLatin1(name.c_str()));
        }
        project.lookup.SetFieldDefinitions(fields, true);
    }
};

// Hands out the slot and not the world, so main can destroy the world from its callback instead of
// leaving it to static destruction.
std::unique_ptr<CReqBenchWorld>& WorldSlot() {
    static std::unique_ptr<CReqBenchWorld> world;
    return world;
}

CReqBenchWorld& World() {
    if (WorldSlot() == nullptr) {
        WorldSlot() = std::make_unique<CReqBenchWorld>();
    }
    return *WorldSlot();
}

void BM_RequiredDialogCustomGroup(benchmark::State& state) {
    const CNBLookup& lookup = World().project.lookup;
    auto definitions = std::make_unique<CNBFieldDefinitionListEditObj>();
    // The dialog receives its own definitions object, but the lookup is passed by address, so the
    // world must outlive the dialog.
    definitions->CopyAllDefinitions(*lookup.GetFieldDefinitions());
    CRequiredDlg dialog(nullptr);
    dialog.SetDefinitions(std::move(definitions), &lookup);
    dialog.show();
    for (auto _ : state) {
        dialog.SelectGroup(kReqBenchCustomGroup);
        dialog.SelectGroup(kReqBenchGeneralGroup);
        dialog.SelectGroup(kReqBenchCustomGroup);
        benchmark::DoNotOptimize(dialog.GetRowsView()->GetTotalHeight());
        state.PauseTiming();
        // Has to be read while the custom group is still selected, before the switch back below.
        const bool shown =
            dialog.GetRowsView()->GetRows().size() == static_cast<size_t>(kReqBenchFields);
        // Returns to the general group off the clock, so the next iteration again starts with a
        // real switch to the custom fields.
        dialog.SelectGroup(kReqBenchGeneralGroup);
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the custom fields group did not show every field");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    dialog.done(2);
}
BENCHMARK(BM_RequiredDialogCustomGroup)->Unit(benchmark::kMillisecond);

void BM_Baseline_CheckBoxesAndCombos(benchmark::State& state) {
    const CReqBenchWorld& world = World();
    QWidget panel;
    panel.show();
    for (auto _ : state) {
        // Two rounds match the two times the dialog shows the custom group.
        for (int32_t round = 0; round < 2; ++round) {
            // Leaving the scope deletes each row with its label, check box and combo box, so
            // teardown is timed too. A deleted row detaches itself from panel, so panel does not
            // delete it again.
            std::vector<std::unique_ptr<QWidget>> rows;
            for (int32_t f = 0; f < kReqBenchFields; ++f) {
                auto row = std::make_unique<QWidget>(&panel);
                auto* name = new QLabel(world.names[static_cast<size_t>(f)], row.get());
                auto* box = new QCheckBox(row.get());
                auto* combo = new QComboBox(row.get());
                combo->addItem(QStringLiteral("<not set>"), 0);
                for (int32_t v = 0; v < kReqBenchValues; ++v) {
                    combo->addItem(world.values[static_cast<size_t>(v)], v + 1);
                }
                // Index 0 is "<not set>", so the added 1 makes row 0 select "Value 1" and row 99
                // select "Value 100".
                combo->setCurrentIndex(f % kReqBenchValues + 1);
                box->setChecked(false);
                benchmark::DoNotOptimize(name);
                // Qt does not show a child added to an already visible parent by itself; the label
                // and both boxes appear with their row.
                row->show();
                rows.push_back(std::move(row));
            }
            benchmark::DoNotOptimize(rows.size());
        }
    }
}
BENCHMARK(BM_Baseline_CheckBoxesAndCombos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            WorldSlot().reset();
            // The times are fetched by function name, so renaming a benchmark means changing its
            // string here.
            runs.Ratio("required_fields_dialog_bench", "custom_group_show_store_switch",
                       runs.RealSeconds("BM_RequiredDialogCustomGroup"),
                       runs.RealSeconds("BM_Baseline_CheckBoxesAndCombos"), "<=", 2);
        },
        &runs);
}
