// The issue window's dependent lists with 40,000 items, offscreen, each
// against a baseline doing the same work with plain containers in the same
// run (goal: within 2x per list):
// - BM_ParentChangeRefillsChild: the product changes and the component list
//   of 40,000 items follows it through the window's enforce path (test,
//   clear, the lookup's relational fill, the drop-down loaded, the value
//   selected). Baseline BM_Baseline_FilterAndLoad: a std::vector of the same
//   40,000 pairs filtered through a std::unordered_set of the removed ids and
//   loaded into a QComboBox by one model reset, the value selected.
// - BM_CascadeChildAndGrandchild: the product change clears the component,
//   whose clearing clears the platform custom field below it (40,000 items
//   each). Baseline BM_Baseline_FilterAndLoadTwice: the baseline's work for
//   both lists.

#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QMainWindow>
#include <QMdiArea>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/offscreen_bench_main.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/custom_value.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace {

constexpr int32_t kItems = 40000;
// Product 1 takes these component ids away, product 2 the next ten.
constexpr int32_t kRemoved = 10;
// Lies among the ids 1 to 10 that product 1 takes away but outside product 2's 11 to 20, so the
// value is allowed at the start and must be cleared once product 1 is chosen. A value above 20
// would survive the change, and the check after the loop would fail.
constexpr int32_t kComponentValue = 5;
// The one platform id that the rule for component 0 takes away, so it goes only once the component
// has been cleared. It also lies within 1 to 10, so the baseline's filter drops it too.
constexpr int32_t kPlatformValue = 7;

// An issue window on a project whose component list and platform custom
// field hold 40,000 items, product -> component -> platform related.
struct RelationalBench {
    // Members are destroyed in reverse order: the document goes before the project, whose workflow
    // pointer its lookup is given, and the window, a raw pointer, is deleted in the destructor's
    // body while the document and the issue still exist.
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CDBDoc> document;
    CNBTestFrame frame;
    CDefectViewWindow* window = nullptr;
    std::unique_ptr<CDefect> issue;

    // Builds everything once per benchmark run, outside the timed loop. The order matters: the
    // document is opened from a logon answer, its lookup then gets the large lists and the
    // relations, and only after that is the window set up on it.
    explicit RelationalBench(bool withGrandchild) {
        frame.ShowFrame(1100, 900);
        NBRegisterIssueWindows();
        document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBReqBuffer wire;
        // The project's lookup reaches the logon answer by being written to a buffer and read
        // back, so the document works on a lookup of its own; the lists and relations below are
        // therefore put into the document's lookup, not the project's.
        project.lookup.WriteToReqBuffer(wire);
        wire.RewindToBody();
        logon.m_lookup.Make().ReadFromReqBuffer(wire);
        CNBDbOptions& options = logon.m_options.Make();
        options.SetFlag(kOptAddForceRelNotSet, true);
        options.SetFlag(kOptEditForceRelNotSet, true);
        options.SetNumber(kOptCustomFieldsOnMain, 1);
        logon.m_displaySettings.Make().SetWarnFieldRelation(false);
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        document->OpenDocument(1, logon, nullptr);
        CNBLookup& lookup = *document->GetLookup();
        lookup.SetWorkflow(project.lookup.GetWorkflow());

        auto* components = new CFieldItemNameList(NBKindCode("comp"), 0);
        auto* platform =
            const_cast<CNBFieldDefinition*>(lookup.FindFieldDefinition(kRecordKindDefect, 0, 301));
        // The field's existing items are dropped first, so that the list holds just the 40,000
        // made here, with the same names and ids as the components.
        platform->DeleteItemList();
        platform->CreateItemList();
        for (int32_t id = 1; id <= kItems; ++id) {
            const std::string name = "Item " + std::to_string(id);
            components->AddNewItem(name.c_str(), id, id);
            platform->AddPopupItem(new CFieldItemName(name.c_str(), id, id));
        }
        lookup.SetList(NBKindCode("comp"), components, true);
        lookup.SetList(NBKindCode("prod"),
                       nb_lookup_test::MakeValueList(NBKindCode("prod"), {"Core", "Tools"}), true);

        auto relations = std::make_unique<CRelationalFieldRecordList>();
        auto productToComponent = std::make_unique<CRelationalFieldRecord>(3, 24);
        productToComponent->SetRecordID(1);
        for (int32_t product = 1; product <= 2; ++product) {
            productToComponent->EnsureRuleForParentItem(product);
            // Product 1 gets children 1 to 10 and product 2 gets (2 - 1) * 10 + 1 = 11 to 20. The
            // sets do not overlap, so a change of product always changes which components are
            // left.
            for (int32_t at = 1; at <= kRemoved; ++at) {
                productToComponent->FindRuleForParentItem(product)->AddChild(
                    (product - 1) * kRemoved + at);
            }
        }
        relations->Append(std::move(productToComponent));
        if (withGrandchild) {
            auto componentToPlatform = std::make_unique<CRelationalFieldRecord>(24, 301);
            componentToPlatform->SetRecordID(2);
            // The rule hangs on parent 0, the cleared component, and not on component 5. Platform
            // 7 therefore stays valid until the first relation has cleared the component, which
            // makes the second clearing depend on the first.
            componentToPlatform->EnsureRuleForParentItem(0);
            componentToPlatform->FindRuleForParentItem(0)->AddChild(kPlatformValue);
            relations->Append(std::move(componentToPlatform));
        }
        lookup.SetRelationalFieldRecords(relations.release(), true);

        // Starts in a state that no rule objects to: product 2 allows component 5, and component 5
        // has no rule against platform 7.
        issue = std::make_unique<CDefect>();
        issue->SetRecordID(42);
        issue->SetProductID(2);
        issue->SetComponentID(kComponentValue);
        issue->GetCustomValueList()->SetValue(301, std::to_string(kPlatformValue).c_str());
        issue->AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
        window = new CDefectViewWindow(*document);
        window->Open();
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(42);
        window->Setup(*document, kItemModeEdit, ids, 1, true, issue.get());
    }
    ~RelationalBench() {
        delete window;
        // Deferred deletions normally wait for an event loop, and none runs at this point. They
        // are carried out here, before the host is put back and the members go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.PutBackHost();
    }

    // Back to product 2 with the values product 1 takes away.
    void Rearm() {
        // The values are written straight into the issue the window shows, so the issue says
        // product 2 while the drop-down is set to product 1. That is the state right after a
        // user's pick, and the timed OnFieldChanged call starts from it.
        CDefect* shown = window->View().GetDefect();
        shown->SetProductID(2);
        shown->SetComponentID(kComponentValue);
        shown->GetCustomValueList()->SetValue(301, std::to_string(kPlatformValue).c_str());
        auto* product = qobject_cast<QComboBox*>(NBFindControl(&window->View(), 1089));
        product->setCurrentIndex(product->findData(QVariant(1)));
    }
};

// A list model reset at once from a vector of pairs, as the baseline loads.
class BenchPairModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat list: rows exist only under the invalid root index, and no item has children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const auto& row = m_rows[static_cast<size_t>(index.row())];
        // UserRole is the role QComboBox::findData searches by default. Roles other than these two
        // get an empty QVariant, which leaves them to the view's defaults.
        return role == Qt::DisplayRole ? QVariant(row.second)
               : role == Qt::UserRole  ? QVariant(row.first)
                                       : QVariant();
    }
    void Reset(std::vector<std::pair<int32_t, QString>> rows) {
        // The swap has to sit between the two calls, since indexes into the old rows become
        // invalid. One reset also spares the combo box a notification per row.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // A linear search, but the baseline ends up asking for id 0, which is in row 0. An id that is
    // missing gives -1, which setCurrentIndex takes as no selection.
    int RowOf(int32_t id) const {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].first == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    std::vector<std::pair<int32_t, QString>> m_rows;
};

const std::vector<std::pair<int32_t, std::string>>& BaselinePairs() {
    // Made on the first call and shared by later ones: 40,001 pairs, with id 0 in front. The
    // filter never removes 0, so "<not set>" stays in row 0.
    static const std::vector<std::pair<int32_t, std::string>> pairs = [] {
        std::vector<std::pair<int32_t, std::string>> made;
        made.emplace_back(0, "<not set>");
        for (int32_t id = 1; id <= kItems; ++id) {
            made.emplace_back(id, "Item " + std::to_string(id));
        }
        return made;
    }();
    return pairs;
}

void BaselineFilterAndLoad(QComboBox& combo, BenchPairModel& model, int32_t value) {
    std::unordered_set<int32_t> removed;
    for (int32_t id = 1; id <= kRemoved; ++id) {
        removed.insert(id);
    }
    // Decided before the rows are loaded, as the window's path tests the value before refilling.
    // For value 5 the set holds 1 to 10, so allowed is false, 40,001 - 10 = 39,991 rows are loaded
    // and row 0 is selected.
    const bool allowed = removed.count(value) == 0;
    std::vector<std::pair<int32_t, QString>> rows;
    rows.reserve(BaselinePairs().size());
    for (const auto& [id, text] : BaselinePairs()) {
        if (removed.count(id) == 0) {
            rows.emplace_back(id, QString::fromStdString(text));
        }
    }
    model.Reset(std::move(rows));
    // Must follow the reset, which discards the combo box's earlier selection.
    combo.setCurrentIndex(model.RowOf(allowed ? value : 0));
}

void BM_ParentChangeRefillsChild(benchmark::State& state) {
    RelationalBench bench(false);
    CDefectView& view = bench.window->View();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass clears the component, so without rearming the later passes would find nothing
        // to clear and measure less work.
        bench.Rearm();
        state.ResumeTiming();
        // Field 3 is the parent in the product relation; the drop-down already shows product 1
        // when this runs.
        view.OnFieldChanged(3);
    }
    // Looks at the state the last pass left, so a run in which the enforce path did nothing is
    // reported as an error and not as a fast time.
    if (view.GetDefect()->GetComponentID() != 0) {
        state.SkipWithError("the component was not cleared");
    }
}
BENCHMARK(BM_ParentChangeRefillsChild)->Unit(benchmark::kMillisecond);

void BM_Baseline_FilterAndLoad(benchmark::State& state) {
    QComboBox combo;
    auto* model = new BenchPairModel;
    combo.setModel(model);
    for (auto _ : state) {
        // Needs no rearming: each call filters the full list again and replaces all the model's
        // rows.
        BaselineFilterAndLoad(combo, *model, kComponentValue);
    }
}
BENCHMARK(BM_Baseline_FilterAndLoad)->Unit(benchmark::kMillisecond);

void BM_CascadeChildAndGrandchild(benchmark::State& state) {
    RelationalBench bench(true);
    CDefectView& view = bench.window->View();
    for (auto _ : state) {
        state.PauseTiming();
        bench.Rearm();
        state.ResumeTiming();
        // One call covers both levels: product 1 takes component 5 away, the component becomes 0,
        // and the rule for 0 then takes platform 7 away.
        view.OnFieldChanged(3);
    }
    CDefect* shown = view.GetDefect();
    // Both values are checked, because a cascade that stopped after the component would otherwise
    // pass as a quicker run.
    if (shown->GetComponentID() != 0 || shown->GetPopupValue(nullptr, 301, 0) != 0) {
        state.SkipWithError("the cascade did not clear both");
    }
}
BENCHMARK(BM_CascadeChildAndGrandchild)->Unit(benchmark::kMillisecond);

void BM_Baseline_FilterAndLoadTwice(benchmark::State& state) {
    QComboBox child;
    QComboBox grandchild;
    auto* childModel = new BenchPairModel;
    auto* grandchildModel = new BenchPairModel;
    child.setModel(childModel);
    grandchild.setModel(grandchildModel);
    for (auto _ : state) {
        // Each list has its own combo box and model, so both loads are done in full. Values 5 and
        // 7 are both in the removed range, so each call ends on "<not set>".
        BaselineFilterAndLoad(child, *childModel, kComponentValue);
        BaselineFilterAndLoad(grandchild, *grandchildModel, kPlatformValue);
    }
}
BENCHMARK(BM_Baseline_FilterAndLoadTwice)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return NBRunOffscreenBenchmarks(argc, argv);
}
