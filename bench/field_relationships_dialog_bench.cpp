// The rules dialog of one relationship between two fields of 2,000 values
// each, offscreen, against a baseline doing the same work on plain
// containers in the same run:
// - BM_RelateStepParents: 200 parent values stepped through, each storing
//   the checks of the one left and showing those of the one chosen.
//   Baseline BM_Baseline_UnorderedSetChecks: the same stores and shows on a
//   vector of checks, each show through a std::unordered_set of the rule's
//   child ids (goal: within 2x).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/config/relationships/relate_parent_child_records_dlg.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/fields/relational_field_record.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Measures how fast the relationship dialog swaps the child checks as the chosen parent value
// changes. One CRelateBenchWorld holds the lookup and the relationship the dialog edits; main
// builds it before the runs and drops it afterwards. The baseline makes a relationship of its own
// with equal rules, so edits by the dialog cannot change its work. In both, stepping to a parent
// first writes the current checks back into the rule of the parent being left.
constexpr int32_t kRelateBenchValues = 2000;
constexpr int32_t kRelateBenchSteps = 200;
constexpr int32_t kRelateBenchParent = 5;  // Priority
constexpr int32_t kRelateBenchChild = 33;  // Severity

// Item IDs run from 1 to 2000 and appear in the names, as in "Priority 17". The list is returned
// as a raw pointer for the caller to hand on.
CFieldItemNameList* RelateBenchValues(int32_t code, const char* prefix) {
    auto* list = new CFieldItemNameList(code, 0);
    for (int32_t id = 1; id <= kRelateBenchValues; ++id) {
        list->AddNewItem((std::string(prefix) + " " + std::to_string(id)).c_str(), id, id);
    }
    return list;
}

// Every other parent value takes 100 child values away.
std::unique_ptr<CRelationalFieldRecord> RelateBenchRelationship() {
    auto relation = std::make_unique<CRelationalFieldRecord>(kRelateBenchParent, kRelateBenchChild);
    relation->SetRecordID(1);
    // Odd parents 1 to 1999 get a rule, 1,000 in all; even ones have none. Of the 200 parents
    // stepped through, 100 have a rule.
    for (int32_t parent = 1; parent <= kRelateBenchValues; parent += 2) {
        auto rule = std::make_unique<CParentChildRule>(parent);
        // Parent 1 excludes children 2 to 101, and parent 1999 excludes 100 to 199, since 1999 %
        // 1900 is 99. The modulo keeps the highest child at 1999, within the 2,000 values.
        for (int32_t child = parent % 1900 + 1; child <= parent % 1900 + 100; ++child) {
            rule->AddChild(child);
        }
        relation->AddRule(std::move(rule));
    }
    return relation;
}

struct CRelateBenchWorld {
    CNBLookup lookup;
    // Built by its initializer before the constructor body fills the lookup.
    std::unique_ptr<CRelationalFieldRecord> relation = RelateBenchRelationship();

    CRelateBenchWorld() {
        auto labels = CFieldDisplayNameList::CreateDefaults();
        lookup.SetLabels(labels.release(), true);
        auto* fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*fields);
        lookup.SetFieldDefinitions(fields, true);
        lookup.SetList(NBKindCode("prio"), RelateBenchValues(NBKindCode("prio"), "Priority"), true);
        lookup.SetList(NBKindCode("sevr"), RelateBenchValues(NBKindCode("sevr"), "Severity"), true);
    }
};

// The pointer sits in a slot of its own so that main can drop the world before static destruction.
// A call of World() after that would build a new one.
std::unique_ptr<CRelateBenchWorld>& WorldSlot() {
    static std::unique_ptr<CRelateBenchWorld> world;
    return world;
}

CRelateBenchWorld& World() {
    if (WorldSlot() == nullptr) {
        WorldSlot() = std::make_unique<CRelateBenchWorld>();
    }
    return *WorldSlot();
}

void BM_RelateStepParents(benchmark::State& state) {
    CRelateParentChildRecordsDlg dialog;
    // The dialog gets plain pointers; the world keeps the relationship and must outlive the
    // dialog.
    dialog.Init(&World().lookup, World().relation.get());
    dialog.show();
    // Handles the pending show and paint events here, so that they do not fall into the first
    // timed iteration.
    QApplication::processEvents();
    for (auto _ : state) {
        // Rows 1..200 are parent values 1..200 (row 0 is no value).
        for (int32_t row = 1; row <= kRelateBenchSteps; ++row) {
            dialog.SelectParentRow(row);
        }
        // Leaving parent 200 stores its checks too, and the next iteration starts from no value
        // again.
        dialog.SelectParentRow(0);
        benchmark::DoNotOptimize(dialog.GetCurrentParentValue());
    }
    dialog.hide();
    // The relationship started with 1,000 rules, so a count of 0 means that storing the checks
    // destroyed them.
    if (World().relation->GetRuleCount() == 0) {
        state.SkipWithError("the rules were lost");
    }
}
BENCHMARK(BM_RelateStepParents)->Unit(benchmark::kMillisecond);

void BM_Baseline_UnorderedSetChecks(benchmark::State& state) {
    std::unique_ptr<CRelationalFieldRecord> relation = RelateBenchRelationship();
    std::vector<int32_t> childIds;
    for (int32_t id = 1; id <= kRelateBenchValues; ++id) {
        childIds.push_back(id);
    }
    std::vector<char> checks(childIds.size(), 1);
    // A rule lists the children taken away, so only unchecked values are written. Parent 0 and
    // even parents have no rule and store nothing.
    auto store = [&](int32_t parent) {
        CParentChildRule* rule = relation->FindRuleForParentItem(parent);
        if (rule == nullptr) {
            return;
        }
        // Emptied first, because the loop adds the complete set of unchecked children again.
        rule->RemoveAllItems();
        for (size_t i = 0; i < childIds.size(); ++i) {
            if (!checks[i]) {
                rule->AddChild(childIds[i]);
            }
        }
    };
    // Without a rule the set stays empty and all checks become 1. For parent 1, children 2 to 101
    // get 0, and storing that writes the same rule back, so iterations do equal work.
    auto show = [&](int32_t parent) {
        const CParentChildRule* rule = relation->FindRuleForParentItem(parent);
        std::unordered_set<int32_t> listed;
        for (ArrayIndexT i = 1; rule != nullptr && i <= rule->GetCount(); ++i) {
            listed.insert(rule->GetChildAt(i));
        }
        for (size_t i = 0; i < childIds.size(); ++i) {
            checks[i] = listed.count(childIds[i]) == 0 ? 1 : 0;
        }
    };
    for (auto _ : state) {
        int32_t current = 0;
        for (int32_t parent = 1; parent <= kRelateBenchSteps; ++parent) {
            // The first store is for parent 0, which has no rule; from then on it saves the parent
            // shown in the pass before.
            store(current);
            current = parent;
            show(current);
        }
        store(current);
        // Sets all checks back to 1, the counterpart of the dialog's return to row 0.
        show(0);
        benchmark::DoNotOptimize(checks.data());
    }
}
BENCHMARK(BM_Baseline_UnorderedSetChecks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            // Drops the world before the results are compared; the ratio needs nothing but the
            // times kept in runs.
            WorldSlot().reset();
            runs.Ratio("field_relationships_dialog_bench", "step_parents",
                       runs.RealSeconds("BM_RelateStepParents"),
                       runs.RealSeconds("BM_Baseline_UnorderedSetChecks"), "<=", 2);
        },
        &runs);
}
