// The user conflicts dialog over 10,000 conflicts (kinds 2, 3 and 4, every
// one unresolved), each step against the same work done plainly in the
// same run:
// - the fill of the list, against a QStandardItemModel filled with the same
//   seven texts per row, made before the run;
// - 10,000 resolutions, each stored in its conflict and followed by the
//   count of unresolved conflicts, the Continue button and the changed
//   row's texts, against the same resolutions stored with the standard
//   model's resolution cell set and a counting loop over the conflicts.
// Goal: each within 2x of its baseline.

#include <benchmark/benchmark.h>

#include <QPushButton>
#include <QStandardItemModel>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "model/users/user_conflict.h"
#include "serveradmin/projects/conflicts_dlg.h"

namespace {

constexpr int32_t kConflicts = 10000;
constexpr int32_t kColumns = 7;

// The conflicts are owned here and lent to the dialogs as a raw pointer. texts[i] belongs to the
// conflict at position i + 1, because the list counts from 1.
struct SFixture {
    std::unique_ptr<CNBUserConflictList> conflicts;
    std::vector<std::array<QString, kColumns>> texts;
};
// Shared by the four benchmarks, which change the same conflicts. Whatever resolutions one leaves
// behind, the next one finds.
SFixture* g_pFixture = nullptr;

void FillUser(CHVUser& user, const std::string& login, const std::string& first,
              const std::string& last, const std::string& email) {
    user.SetLoginName(login.c_str());
    user.SetFirstName(first.c_str());
    user.SetLastName(last.c_str());
    auto* entry = new CEmail;
    entry->SetText(email.c_str());
    user.AddEmail(entry);
}

void BuildFixture() {
    g_pFixture = new SFixture;
    SFixture& f = *g_pFixture;
    f.conflicts = std::make_unique<CNBUserConflictList>();
    for (int32_t i = 0; i < kConflicts; ++i) {
        auto conflict = std::make_unique<CNBUserConflict>();
        // i % 3 steps through three consecutive kinds: conflicts 0, 1 and 2 get 2, 3 and 4, and
        // conflict 3 gets 2 again. With 10,000 conflicts the first kind occurs 3,334 times and the
        // other two 3,333 times each.
        const int32_t kind = kUserConflictSameLogin + i % 3;
        const std::string n = std::to_string(i);
        conflict->SetKind(kind);
        conflict->SetProject(("Project " + std::to_string(i % 20)).c_str());
        FillUser(conflict->GetProjectUser(), "user" + n, "First" + n, "Last" + n,
                 "user" + n + "@example.com");
        // Same login and last name as the project user, but another first name and email, whatever
        // the kind is: the kind is set directly and not worked out from the two users.
        FillUser(conflict->GetGlobalUser(), "user" + n, "Other" + n, "Last" + n,
                 "other" + n + "@example.com");
        // One text per column, in column order, with the project user's details rather than the
        // global user's. The resolution comes last, which is the cell the resolve baseline
        // overwrites.
        f.texts.push_back({QString::fromStdString("Project " + std::to_string(i % 20)),
                           QString::fromStdString("user" + n), QString::fromStdString("First" + n),
                           QString::fromStdString("Last" + n),
                           QString::fromStdString("user" + n + "@example.com"),
                           QString::fromLatin1(CConflictsDlg::GetConflictKindName(kind)),
                           QString::fromLatin1("<none>")});
        f.conflicts->AddConflict(std::move(conflict));
    }
}

// Puts every conflict back to unresolved. The resolve benchmarks end with all of them merged, so
// without this a later fill or resolve would start from resolved conflicts.
void ClearResolutions() {
    for (int32_t position = 1; position <= kConflicts; ++position) {
        g_pFixture->conflicts->GetAt(position)->SetResolution(kUserResolutionNone, nullptr, nullptr,
                                                              nullptr, 0);
    }
}

void BM_FillConflictList(benchmark::State& state) {
    ClearResolutions();
    CConflictsDlg dialog(nullptr);
    dialog.SetConflicts(g_pFixture->conflicts.get());
    for (auto _ : state) {
        dialog.FillConflictList();
        dialog.UpdateContinueButton();
        // An exact count also catches a fill that appends instead of replacing: the second
        // iteration would then show 20,000 rows.
        if (dialog.GetList().GetItemCount() != kConflicts) {
            state.SkipWithError("the list did not fill");
        }
    }
}
BENCHMARK(BM_FillConflictList)->Unit(benchmark::kMillisecond);

void FillStandardModel(QStandardItemModel& model) {
    // Deletes the previous round's items, which the model owns, and drops the row and column
    // counts, so both are set again below. From the second iteration on, the fill baseline's time
    // includes this deletion.
    model.clear();
    model.setColumnCount(kColumns);
    model.setRowCount(kConflicts);
    for (int32_t row = 0; row < kConflicts; ++row) {
        const auto& texts = g_pFixture->texts[static_cast<size_t>(row)];
        for (int32_t column = 0; column < kColumns; ++column) {
            model.setItem(row, column, new QStandardItem(texts[static_cast<size_t>(column)]));
        }
    }
}

void BM_Baseline_StandardModelFill(benchmark::State& state) {
    QStandardItemModel model;
    for (auto _ : state) {
        FillStandardModel(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_Baseline_StandardModelFill)->Unit(benchmark::kMillisecond);

void BM_ResolveEveryConflict(benchmark::State& state) {
    CConflictsDlg dialog(nullptr);
    dialog.SetConflicts(g_pFixture->conflicts.get());
    // Null if the control found is not a push button; the check after the loop reports that as an
    // error.
    auto* cont = qobject_cast<QPushButton*>(NBFindControl(&dialog, CConflictsDlg::kIdContinue));
    for (auto _ : state) {
        state.PauseTiming();
        ClearResolutions();
        // Refilled after the clearing, so that the dialog does not go on showing the previous
        // iteration's merged rows. All of this stays outside the measured time.
        dialog.FillConflictList();
        dialog.UpdateContinueButton();
        state.ResumeTiming();
        for (int32_t row = 0; row < kConflicts; ++row) {
            // The row's item data is the conflict's position in the list, so this does not depend
            // on the rows being in list order.
            CNBUserConflict* conflict = g_pFixture->conflicts->GetAt(
                static_cast<int32_t>(dialog.GetList().GetItemData(row)));
            // Read before SetResolution overwrites it: the dialog is told the old kind along with
            // the row and could not get it from the conflict afterwards.
            const int32_t previous = conflict->GetResolution().GetKind();
            conflict->SetResolution(kUserResolutionMerge, nullptr, nullptr, nullptr, 1);
            dialog.NoteResolutionChanged(row, previous);
            // Runs after each resolution, not once at the end. An update that walked all the
            // conflicts would cost 10,000 x 10,000 = 100 million visits per iteration.
            dialog.UpdateContinueButton();
        }
        if (cont == nullptr || !cont->isEnabled()) {
            state.SkipWithError("Continue was not offered");
        }
    }
}
BENCHMARK(BM_ResolveEveryConflict)->Unit(benchmark::kMillisecond);

void BM_Baseline_StandardModelResolve(benchmark::State& state) {
    QStandardItemModel model;
    const QString merged = QString::fromLatin1("Merge user");
    for (auto _ : state) {
        state.PauseTiming();
        ClearResolutions();
        FillStandardModel(model);
        state.ResumeTiming();
        // Counted down by one per resolution, from 10,000 to 0, so the baseline's count takes
        // constant time per row.
        int32_t unresolved = kConflicts;
        for (int32_t row = 0; row < kConflicts; ++row) {
            CNBUserConflict* conflict = g_pFixture->conflicts->GetAt(row + 1);
            conflict->SetResolution(kUserResolutionMerge, nullptr, nullptr, nullptr, 1);
            --unresolved;
            // Column 6, the resolution. The item exists because FillStandardModel has just set
            // every cell, and that refill also brings back the unresolved text for each iteration.
            model.item(row, kColumns - 1)->setText(merged);
        }
        benchmark::DoNotOptimize(unresolved);
        if (unresolved != 0) {
            state.SkipWithError("the count went wrong");
        }
    }
}
BENCHMARK(BM_Baseline_StandardModelResolve)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Lives in main's frame because the runner gets its address and the closing callback reads the
    // kept times from it.
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, BuildFixture,
        [&runs] {
            const char* bench = "admin_conflicts_bench";
            // The times are looked up by name, so these strings must match the registered
            // benchmark functions. A fill of 30 ms against a baseline of 20 ms would be 1.5x,
            // within the limit of 2.
            runs.Ratio(bench, "fill", runs.RealSeconds("BM_FillConflictList"),
                       runs.RealSeconds("BM_Baseline_StandardModelFill"), "<=", 2);
            runs.Ratio(bench, "resolve_10000", runs.RealSeconds("BM_ResolveEveryConflict"),
                       runs.RealSeconds("BM_Baseline_StandardModelResolve"), "<=", 2);
            // Frees the conflicts too. The dialogs that borrowed them were locals of the benchmark
            // functions and are gone by now.
            delete g_pFixture;
            g_pFixture = nullptr;
        },
        &runs);
}
