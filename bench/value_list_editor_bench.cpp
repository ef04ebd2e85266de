// The list values editor over a version list of 40,000 values (1,000 more
// deleted, whose replacements chain), offscreen, each against a baseline
// doing the same work on plain data in the same run:
// - BM_ValueListOpen: the dialog started on the list: sorted by order,
//   renumbered, its snapshot written and the list box filled. Baseline
//   BM_Baseline_NameModelFill: a QStandardItemModel filled with the names
//   (goal: within 2x).
// - BM_ValueListNaturalSort: an ascending sort in natural order with the
//   remap of orders and replacements. Baseline BM_Baseline_StableSort:
//   std::stable_sort of the same names by the same comparison (within 2x).
// - BM_ValueListDelete: one value deleted with the renumbering that follows.
//   Baseline BM_Baseline_ReplacementLoop: one loop over every value's
//   replacement (within 2x).
// - BM_ValueListIsModified: the list written anew and compared with the
//   snapshot. Baseline BM_Baseline_PlainWriteCompare: the same fields
//   appended to a byte vector and compared with a copy (within 2x).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/config/fields/setup_item_list_dialog.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/message_box.h"
#include "common/compare.h"
#include "model/fields/field_item_name.h"

namespace {

// Times four operations of the list values editor (start, natural sort, delete, modified check)
// and a plain-data counterpart of each. A shared world, built on first use, keeps one master list
// that the benchmarks leave unchanged: every editor is started on its own copy, and the changes a
// pass makes to it are undone with the clock stopped. The live names taken from the master list
// feed the fill and sort baselines. main has the world built through one callback and, in the
// other, drops it before reporting the ratios.
constexpr int32_t kValueListBenchLive = 40000;
// Added on top of the live ones, so the list holds 41,000 values while the name baselines work on
// 40,000.
constexpr int32_t kValueListBenchDeleted = 1000;

// Answers each message box at once with the default for its style, so that no box waits for a
// click during an offscreen run.
class CValueListBenchQuietBoxes : public CNBMessageBoxSeam {
public:
    int32_t Show(const char*, uint32_t style, int32_t, const char*) override {
        return NBDefaultMessageBoxAnswer(style);
    }
};

// Opens up the dialog's protected parts to the benchmarks: starting on a given list without a
// user, and direct access to that list. The constructor fixes the item kind, which has to match
// the kind the lists are made with.
class CValueListBenchEditor : public CSetupItemListDialog {
public:
    explicit CValueListBenchEditor(CDBDoc* document) { SetDocument(document, NBKindCode("vrsn")); }
    void Start(std::unique_ptr<CFieldItemNameEditObjList> list) {
        StartOnList(std::move(list), true);
    }
    // Dereferences the dialog's pointer, so call it after Start, which is what hands the list
    // over.
    CFieldItemNameEditObjList& List() { return *m_pList; }
};

// Live values in shuffled name order at orders 1..n; each deleted value
// moves its records to the one deleted before it, the first to a live one.
std::unique_ptr<CFieldItemNameEditObjList> MakeValueListBenchList() {
    auto list = std::make_unique<CFieldItemNameEditObjList>(NBKindCode("vrsn"), 0);
    std::vector<int32_t> numbers(kValueListBenchLive);
    for (int32_t i = 0; i < kValueListBenchLive; ++i) {
        numbers[i] = i;
    }
    // The fixed seed gives the same shuffle in every run of the program, so times from different
    // runs refer to the same input order.
    std::mt19937 random(7);
    std::shuffle(numbers.begin(), numbers.end(), random);
    // Counts on through both loops and so stays unique: live values get ids 1 to 40,000, deleted
    // ones 40,001 to 41,000.
    int32_t id = 1;
    for (int32_t i = 0; i < kValueListBenchLive; ++i) {
        auto* value = new CFieldItemNameEditObj;
        // The number 1234 becomes "build 12.34" and 1205 becomes "build 12.5". Without padding,
        // natural order differs from text order: "build 2.0" comes before "build 10.0" by number
        // but after it by characters. No two values share a name.
        value->SetName(
            ("build " + std::to_string(numbers[i] / 100) + "." + std::to_string(numbers[i] % 100))
                .c_str());
        value->SetOrder(i + 1);
        value->SetRecordID(id++);
        value->SetInUse(i % 3 == 0);
        list->AddSorted(value);
    }
    for (int32_t i = 0; i < kValueListBenchDeleted; ++i) {
        auto* value = new CFieldItemNameEditObj;
        value->SetName(("retired " + std::to_string(i)).c_str());
        // Spreads the deleted values through the list on orders that live values hold too: i = 1
        // gives order 38, i = 999 gives 36,964. The remainder keeps the result within 1 to 40,000
        // should the count grow.
        value->SetOrder(1 + (i * 37) % kValueListBenchLive);
        value->SetRecordID(id++);
        value->SetDeleted(true);
        // Gives 54 for i = 1 and 107 for i = 2. From i = 755 on the product passes 40,000 and
        // wraps, so that one yields 16.
        value->SetReassignTo(1 + (i * 53) % kValueListBenchLive);
        list->AddSorted(value);
    }
    return list;
}

// A started editor takes its list over and changes it, so each one needs a copy; the world's list
// remains the state to return to.
std::unique_ptr<CFieldItemNameEditObjList> CopyValueListBenchList(
    const CFieldItemNameEditObjList& list) {
    auto copy = std::make_unique<CFieldItemNameEditObjList>(list.GetItemKind(), 0);
    list.CopyTo(*copy, true);
    return copy;
}

// The message box seam is installed by address before the document is made, so no box can stop the
// setup. quiet is declared first and therefore outlives the document and the list.
struct CValueListBenchWorld {
    CValueListBenchQuietBoxes quiet;
    std::unique_ptr<CDBDoc> document;
    std::unique_ptr<CFieldItemNameEditObjList> list;
    std::vector<std::string> names;

    CValueListBenchWorld() {
        NBSetMessageBoxSeam(&quiet);
        document = nb_defect_links_test::LinkProject({});
        document->GetLookup()->SetNaturalVersionOrder(true);
        list = MakeValueListBenchList();
        for (ArrayIndexT i = 1; i <= list->GetCount(); ++i) {
            // Deleted values are left out, so names has 40,000 entries, in the list's order.
            if (!list->GetEditObjAt(i)->IsDeleted()) {
                names.emplace_back(list->GetEditObjAt(i)->GetName().GetText());
            }
        }
    }
};

// Holds a pointer so that main can destroy the world, and the document in it, before the program's
// statics go.
std::unique_ptr<CValueListBenchWorld>& ValueListBenchSlot() {
    static std::unique_ptr<CValueListBenchWorld> world;
    return world;
}

CValueListBenchWorld& ValueListBenchWorld() {
    if (ValueListBenchSlot() == nullptr) {
        ValueListBenchSlot() = std::make_unique<CValueListBenchWorld>();
    }
    return *ValueListBenchSlot();
}

// An editor started on a copy of the world's list.
std::unique_ptr<CValueListBenchEditor> StartedValueListBenchEditor() {
    // The world's document is passed by plain pointer, so an editor must be gone before the world
    // is reset; the benchmarks see to that by keeping theirs in a local.
    CValueListBenchWorld& world = ValueListBenchWorld();
    auto dialog = std::make_unique<CValueListBenchEditor>(world.document.get());
    dialog->Start(CopyValueListBenchList(*world.list));
    return dialog;
}

// The editor's list back to the world's, shuffled and whole.
void ResetValueListBenchList(CValueListBenchEditor& dialog) {
    ValueListBenchWorld().list->CopyTo(dialog.List(), true);
}

// Copying the list, constructing the dialog and destroying it are all done with the clock stopped,
// which leaves Start as the measured step.
void BM_ValueListOpen(benchmark::State& state) {
    CValueListBenchWorld& world = ValueListBenchWorld();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = CopyValueListBenchList(*world.list);
        auto dialog = std::make_unique<CValueListBenchEditor>(world.document.get());
        state.ResumeTiming();
        dialog->Start(std::move(list));
        benchmark::DoNotOptimize(dialog->List().GetCount());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ValueListOpen)->Unit(benchmark::kMillisecond);

// The names are converted to QString beforehand, so the loop measures creating and appending the
// items. Each pass fills a new model.
void BM_Baseline_NameModelFill(benchmark::State& state) {
    std::vector<QString> names;
    for (const std::string& name : ValueListBenchWorld().names) {
        names.push_back(QString::fromLatin1(name.c_str()));
    }
    for (auto _ : state) {
        QStandardItemModel model;
        for (const QString& name : names) {
            model.appendRow(new QStandardItem(name));
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_Baseline_NameModelFill)->Unit(benchmark::kMillisecond);

void BM_ValueListNaturalSort(benchmark::State& state) {
    std::unique_ptr<CValueListBenchEditor> dialog = StartedValueListBenchEditor();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, every pass after the first would sort a list that is already in order,
        // which is a different amount of work.
        ResetValueListBenchList(*dialog);
        state.ResumeTiming();
        dialog->List().SortByName(false, true);
        benchmark::DoNotOptimize(dialog->List().GetEditObjAt(1));
    }
}
BENCHMARK(BM_ValueListNaturalSort)->Unit(benchmark::kMillisecond);

void BM_Baseline_StableSort(benchmark::State& state) {
    const std::vector<std::string>& names = ValueListBenchWorld().names;
    for (auto _ : state) {
        state.PauseTiming();
        // Pointers are sorted instead of strings, so the world's names keep their order and the
        // next pass can refill the keys from them unsorted.
        std::vector<const char*> keys;
        keys.reserve(names.size());
        for (const std::string& name : names) {
            keys.push_back(name.c_str());
        }
        state.ResumeTiming();
        std::stable_sort(keys.begin(), keys.end(),
                         [](const char* a, const char* b) { return CompareNatural(a, b) < 0; });
        benchmark::DoNotOptimize(keys.front());
    }
}
BENCHMARK(BM_Baseline_StableSort)->Unit(benchmark::kMillisecond);

// A live value at or after the list position, stepping the way given.
CFieldItemNameEditObj* LiveValueListBenchValue(CFieldItemNameEditObjList& list, ArrayIndexT at,
                                               int step) {
    // There is no check against the ends of the list: a live value must exist in the direction of
    // the step. Positions count from 1.
    while (list.GetEditObjAt(at)->IsDeleted()) {
        at += step;
    }
    return list.GetEditObjAt(at);
}

// What a delete changes in each value, to put back in place: the values
// stay where the dialog's list allocated them.
struct CValueListBenchFields {
    // Points into the dialog's list without owning the value, so the record is usable as long as
    // that dialog lives and its list isn't filled anew.
    CFieldItemNameEditObj* value;
    int32_t order, reassign;
    bool deleted, inUse;
};

// Records the deleted values as well as the live ones, so putting everything back restores the
// whole list. Take it before the first delete.
std::vector<CValueListBenchFields> KeepValueListBenchFields(CFieldItemNameEditObjList& list) {
    std::vector<CValueListBenchFields> kept;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CFieldItemNameEditObj* value = list.GetEditObjAt(i);
        kept.push_back({value, value->GetOrder(), value->GetReassignTo(), value->IsDeleted(),
                        value->IsInUse()});
    }
    return kept;
}

void BM_ValueListDelete(benchmark::State& state) {
    std::unique_ptr<CValueListBenchEditor> dialog = StartedValueListBenchEditor();
    CFieldItemNameEditObjList& list = dialog->List();
    const std::vector<CValueListBenchFields> kept = KeepValueListBenchFields(list);
    // Each delete takes one more value from the middle; the values are put
    // back now and then, outside the time, before 1% of them went.
    int32_t deletes = 0;
    for (auto _ : state) {
        // Counts before testing, so the first put-back falls on pass 400, ahead of that pass's own
        // delete and with 399 values gone. This keeps the list close to its full number of live
        // values in every timed pass.
        if (++deletes % 400 == 0) {
            state.PauseTiming();
            for (const CValueListBenchFields& fields : kept) {
                fields.value->SetOrder(fields.order);
                fields.value->SetReassignTo(fields.reassign);
                fields.value->SetDeleted(fields.deleted);
                fields.value->SetInUse(fields.inUse);
            }
            state.ResumeTiming();
        }
        // With 41,000 values the search starts at position 20,500 and goes up, while the
        // replacement is sought from the end downwards, so the two are far apart. Both searches
        // are inside the time, but they pass over just the deleted values in their way.
        CFieldItemNameEditObj* value = LiveValueListBenchValue(list, list.GetCount() / 2, 1);
        CFieldItemNameEditObj* replacement = LiveValueListBenchValue(list, list.GetCount(), -1);
        list.DeleteValue(*value, replacement, 0, true);
        benchmark::DoNotOptimize(list.GetCount());
    }
}
BENCHMARK(BM_ValueListDelete)->Unit(benchmark::kMicrosecond);

// Mimics the renumbering after the middle value goes: replacements above it move down by one. The
// pointers are collected beforehand, so the loop times the visit to each value and not the list
// access.
void BM_Baseline_ReplacementLoop(benchmark::State& state) {
    std::unique_ptr<CValueListBenchEditor> dialog = StartedValueListBenchEditor();
    std::vector<CFieldItemNameEditObj*> values;
    for (ArrayIndexT i = 1; i <= dialog->List().GetCount(); ++i) {
        values.push_back(dialog->List().GetEditObjAt(i));
    }
    const int32_t gone = kValueListBenchLive / 2;
    for (auto _ : state) {
        for (CFieldItemNameEditObj* value : values) {
            if (value->GetReassignTo() > gone) {
                value->SetReassignTo(value->GetReassignTo() - 1);
            }
        }
        benchmark::DoNotOptimize(values.front()->GetReassignTo());
        state.PauseTiming();
        for (CFieldItemNameEditObj* value : values) {
            // Uses >= where the timed loop uses >, because a replacement of 20,001 has just
            // dropped to 20,000 and must be lifted again. A 20,035 goes to 20,034 and back, so
            // each pass finds the same values to shift.
            if (value->GetReassignTo() >= gone) {
                value->SetReassignTo(value->GetReassignTo() + 1);
            }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_ReplacementLoop)->Unit(benchmark::kMicrosecond);

void BM_ValueListIsModified(benchmark::State& state) {
    std::unique_ptr<CValueListBenchEditor> dialog = StartedValueListBenchEditor();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dialog->IsModified());
    }
    // Checked once more after the loop, outside the time. A list that counts as changed right
    // after Start would mean that the snapshot and the list disagree from the outset.
    if (dialog->IsModified()) {
        state.SkipWithError("an untouched list counts as changed");
    }
}
BENCHMARK(BM_ValueListIsModified)->Unit(benchmark::kMillisecond);

// Copies the fields, deleted values included, into plain structs first, so the loop measures
// writing and comparing bytes without calls to the list's own objects.
void BM_Baseline_PlainWriteCompare(benchmark::State& state) {
    struct Plain {
        int32_t id, order, reassign;
        uint8_t deleted, inUse;
        std::string name;
    };
    std::vector<Plain> values;
    const CFieldItemNameEditObjList& list = *ValueListBenchWorld().list;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        const CFieldItemNameEditObj* value = list.GetEditObjAt(i);
        values.push_back({value->GetRecordID(), value->GetOrder(), value->GetReassignTo(),
                          value->IsDeleted(), value->IsInUse(), value->GetName().GetText()});
    }
    auto write = [&values](std::vector<char>& out) {
        // Clearing a vector keeps its memory, so after the first pass the appends no longer need
        // to allocate.
        out.clear();
        auto put = [&out](const void* data, size_t size) {
            const char* bytes = static_cast<const char*>(data);
            out.insert(out.end(), bytes, bytes + size);
        };
        // Fields are written one by one, which keeps the struct's padding bytes out of the
        // comparison. A value takes 18 bytes plus its name: "build 12.34" has 11 characters and so
        // makes 29.
        for (const Plain& value : values) {
            put(&value.id, 4);
            put(&value.deleted, 1);
            put(&value.order, 4);
            const auto length = static_cast<int32_t>(value.name.size());
            put(&length, 4);
            put(value.name.data(), value.name.size());
            put(&value.inUse, 1);
            put(&value.reassign, 4);
        }
    };
    std::vector<char> snapshot;
    write(snapshot);
    std::vector<char> now;
    for (auto _ : state) {
        write(now);
        // The sizes are compared first, so memcmp reads the shared length and nothing beyond it.
        // Both buffers come from the same writer and are equal, which makes it read them to the
        // end.
        benchmark::DoNotOptimize(now.size() == snapshot.size() &&
                                 std::memcmp(now.data(), snapshot.data(), now.size()) == 0);
    }
}
BENCHMARK(BM_Baseline_PlainWriteCompare)->Unit(benchmark::kMillisecond);

}  // namespace

// Building the world in the first callback keeps its cost, mainly the sorted insertion of 41,000
// values, out of the measured benchmarks.
int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)ValueListBenchWorld(); },
        [&runs] {
            // Dropped before the ratios are worked out, as those need just the times kept in runs.
            // No benchmark may run after this point with a document pointer from the old world.
            ValueListBenchSlot().reset();
            runs.Ratio("value_list_editor_bench", "open", runs.RealSeconds("BM_ValueListOpen"),
                       runs.RealSeconds("BM_Baseline_NameModelFill"), "<=", 2);
            runs.Ratio("value_list_editor_bench", "natural_sort",
                       runs.RealSeconds("BM_ValueListNaturalSort"),
                       runs.RealSeconds("BM_Baseline_StableSort"), "<=", 2);
            runs.Ratio("value_list_editor_bench", "delete", runs.RealSeconds("BM_ValueListDelete"),
                       runs.RealSeconds("BM_Baseline_ReplacementLoop"), "<=", 2);
            runs.Ratio("value_list_editor_bench", "is_modified",
                       runs.RealSeconds("BM_ValueListIsModified"),
                       runs.RealSeconds("BM_Baseline_PlainWriteCompare"), "<=", 2);
        },
        &runs);
}
