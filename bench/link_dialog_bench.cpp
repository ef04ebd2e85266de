// The link dialog over a link of 2,000 children, offscreen, each against a
// baseline doing the same work on plain models in the same run:
// - BM_LinkDialogOpen: an existing link set up and shown for editing: the
//   parent and children lists, the definition's check and the snapshot.
//   Baseline BM_Baseline_ModelFill: a QStandardItemModel filled with the
//   same rows of number, summary and status (goal: within 2x).
// - BM_LinkDialogCompare: OK's compare of the untouched link with the
//   snapshot. Baseline BM_Baseline_Memcmp: memcmp of two buffers of the
//   link's bytes (within 2x).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/issues/defect_links_test_support.h"
#include "client/views/links/link_view_dlg.h"
#include "client/widgets/message_box.h"
#include "common/req_buffer.h"
#include "model/links/link.h"

namespace {

constexpr int32_t kLinkBenchChildren = 2000;
constexpr int32_t kLinkBenchParent = 1;

// The project has no spelling files here; what it would say stays out.
class CLinkBenchQuietBoxes : public CNBMessageBoxSeam {
public:
    int32_t Show(const char*, uint32_t style, int32_t, const char*) override {
        return NBDefaultMessageBoxAnswer(style);
    }
};

CDBDoc* LinkBenchDocument() {
    static CLinkBenchQuietBoxes quiet;
    NBSetMessageBoxSeam(&quiet);
    return nb_defect_links_test::LinkProject({}).release();
}

struct CLinkBenchWorld {
    std::unique_ptr<CDBDoc> document{LinkBenchDocument()};
    std::unique_ptr<CLink> link;
    std::unique_ptr<CLinkedItemInfoList> index;

    CLinkBenchWorld() {
        link = std::make_unique<CLink>();
        link->SetDefinitionID(nb_defect_links_test::kFamilyDefinition);
        index = std::make_unique<CLinkedItemInfoList>();
        for (int32_t id = kLinkBenchParent; id <= kLinkBenchChildren + 1; ++id) {
            auto entry = std::make_unique<CLinkedItemInfo>(kItemKindDefect, id);
            entry->SetNumber(id + 100);
            entry->SetTitle(("Bench issue summary " + std::to_string(id)).c_str());
            entry->m_strStatusText = id % 3 == 0 ? "Closed" : "Open";
            entry->SetOpen(id % 3 != 0);
            index->Append(std::move(entry));
            if (id != kLinkBenchParent) {
                link->AddChild(std::make_unique<CLinkedItem>(kItemKindDefect, id));
            }
        }
        link->SetParent(std::make_unique<CLinkedItem>(kItemKindDefect, kLinkBenchParent));
        link->SetRecordID(77);
    }
    std::unique_ptr<CLinkedItemInfoList> CopyIndex() const {
        auto copy = std::make_unique<CLinkedItemInfoList>();
        for (int32_t i = 1; i <= index->GetEntryCount(); ++i) {
            copy->Append(index->GetEntryAt(i)->Clone());
        }
        return copy;
    }
};

std::unique_ptr<CLinkBenchWorld>& WorldSlot() {
    static std::unique_ptr<CLinkBenchWorld> world;
    return world;
}

CLinkBenchWorld& World() {
    if (WorldSlot() == nullptr) {
        WorldSlot() = std::make_unique<CLinkBenchWorld>();
    }
    return *WorldSlot();
}

void BM_LinkDialogOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CLink> link = World().link->CloneLink();
        std::unique_ptr<CLinkedItemInfoList> index = World().CopyIndex();
        state.ResumeTiming();
        auto dialog = std::make_unique<CLinkViewDlg>();
        dialog->SetData(World().document.get(), kLinkDlgEdit, std::move(link), std::move(index),
                        true);
        dialog->show();
        benchmark::DoNotOptimize(dialog->IsEditable());
        state.PauseTiming();
        if (!dialog->IsEditable()) {
            state.SkipWithError("the link did not open for editing");
            break;
        }
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkDialogOpen)->Unit(benchmark::kMillisecond);

void BM_Baseline_ModelFill(benchmark::State& state) {
    std::vector<QString> numbers;
    std::vector<QString> titles;
    std::vector<QString> states;
    const CLinkedItemInfoList& index = *World().index;
    for (int32_t i = 1; i <= index.GetEntryCount(); ++i) {
        const CLinkedItemInfo* entry = index.GetEntryAt(i);
        numbers.push_back(QString::number(entry->GetNumber()));
        titles.push_back(QString::fromLatin1(entry->GetTitle().GetText()));
        states.push_back(QString::fromLatin1(entry->GetStatusText().GetText()));
    }
    for (auto _ : state) {
        QStandardItemModel parent;
        QStandardItemModel children;
        parent.appendRow({new QStandardItem(numbers[0]), new QStandardItem(titles[0]),
                          new QStandardItem(states[0])});
        for (size_t i = 1; i < numbers.size(); ++i) {
            children.appendRow({new QStandardItem(numbers[i]), new QStandardItem(titles[i]),
                                new QStandardItem(states[i])});
        }
        benchmark::DoNotOptimize(children.rowCount());
    }
}
BENCHMARK(BM_Baseline_ModelFill)->Unit(benchmark::kMillisecond);

void BM_LinkDialogCompare(benchmark::State& state) {
    CLinkViewDlg dialog;
    dialog.SetData(World().document.get(), kLinkDlgEdit, World().link->CloneLink(),
                   World().CopyIndex(), true);
    dialog.show();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dialog.IsLinkChanged());
    }
    if (dialog.IsLinkChanged()) {
        state.SkipWithError("an untouched link counts as changed");
    }
}
BENCHMARK(BM_LinkDialogCompare)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Memcmp(benchmark::State& state) {
    // Two buffers of the link's length, equal to their last byte.
    CNBReqBuffer bytes;
    World().link->WriteMembersToReqBuffer(bytes);
    const std::vector<uint8_t> a(static_cast<size_t>(bytes.GetLength()), 0x5a);
    const std::vector<uint8_t> b = a;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
    }
}
BENCHMARK(BM_Baseline_Memcmp)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)World(); },
        [&runs] {
            WorldSlot().reset();
            runs.Ratio("link_dialog_bench", "open", runs.RealSeconds("BM_LinkDialogOpen"),
                       runs.RealSeconds("BM_Baseline_ModelFill"), "<=", 2);
            runs.Ratio("link_dialog_bench", "ok_compare", runs.RealSeconds("BM_LinkDialogCompare"),
                       runs.RealSeconds("BM_Baseline_Memcmp"), "<=", 2);
        },
        &runs);
}
