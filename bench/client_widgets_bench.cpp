// The common controls on the offscreen platform, each beside its baseline:
// - BM_DropdownMenuLoad: CNBDropdownDataMenu::LoadDropdownData of a 40,000-
//   item carrier built by the batch fill, against BM_BaselinePlainComboAddItem
//   (QComboBox::addItem(text, id) per item) and BM_BaselineTextsToQStringList
//   (the same texts converted into a QStringList, the floor);
// - BM_DropdownMenuKeyboardSearch: 200 prefixes typed into the closed control,
//   against BM_BaselinePlainComboKeyboardSearch on the plain QComboBox;
// - BM_DropdownMenuSelectId: SelectId of 10,000 ids, against
//   BM_BaselineUnorderedMapFind (std::unordered_map look-ups of the same ids);
//   BM_DropdownMenuIdLookup is the look-up alone, without the selection;
// - BM_DropdownListBoxExclude: CNBDropdownDataListBox::SetDropdownData of
//   40,000 items with 20,000 excluded, against BM_BaselineUnorderedSetFilter
//   (the same pairs filtered through a std::unordered_set, texts copied);
// - BM_MultiUserComboLoadAndOpen: CMultiUserComboBox::LoadUsers with 40,000
//   users and 1,000 ids to check, opened once, against
//   BM_BaselineStandardItemTree (the same lookup fill, then a
//   QStandardItemModel tree of the same nodes and checks in a QTreeView popup,
//   opened once).
// Has its own main: the QApplication is made before the benchmarks run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStringList>
#include <QTreeView>

#include "bench/bench_support.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/dropdowns/multi_user_combo_box.h"
#include "common/adv_dynamic_array.h"
#include "common/codepage.h"
#include "common/dropdown_data.h"
#include "model/lookup/lookup_test_support.h"

namespace {

constexpr int32_t kItems = 40000;
constexpr int32_t kExcluded = 20000;
constexpr int32_t kSelectIds = 10000;
constexpr int32_t kPrefixes = 200;
constexpr int32_t kCheckedUsers = 1000;

// "Lastname, Firstname" from syllables, ids 1..n in random order; the same
// names in every run.
struct SNames {
    std::vector<std::string> first;
    std::vector<std::string> last;
};

const SNames& GetNames() {
    static const SNames names = [] {
        std::mt19937 rng(20261217);
        auto word = [&rng] { return NBBenchNameWord(rng); };
        SNames made;
        for (int32_t i = 0; i < kItems; ++i) {
            made.first.push_back(word());
            made.last.push_back(word());
        }
        return made;
    }();
    return names;
}

// The pop-up carrier as the lookup fills it: gathered, then one sorted fill.
const CNBDropdownData& GetCarrier() {
    static const std::unique_ptr<CNBDropdownData> carrier = [] {
        const SNames& names = GetNames();
        CNBSortedItems items;
        for (int32_t i = 0; i < kItems; ++i) {
            const std::string text =
                names.last[static_cast<size_t>(i)] + ", " + names.first[static_cast<size_t>(i)];
            items.Add(i + 1, text.c_str());
        }
        auto data = std::make_unique<CNBDropdownData>();
        data->AddItemsSorted(items);
        data->SetSelection(1);
        return data;
    }();
    return *carrier;
}

std::vector<int32_t> SomeIds(int32_t count, uint32_t seed) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= kItems; ++i) {
        ids.push_back(i);
    }
    std::shuffle(ids.begin(), ids.end(), std::mt19937(seed));
    ids.resize(static_cast<size_t>(count));
    return ids;
}

// Two- and three-letter starts of texts in the carrier, as a user types them.
const std::vector<QString>& GetPrefixes() {
    static const std::vector<QString> prefixes = [] {
        std::vector<QString> made;
        std::mt19937 rng(7);
        const CNBDropdownData& data = GetCarrier();
        std::uniform_int_distribution<int32_t> item(1, data.GetCount());
        for (int32_t i = 0; i < kPrefixes; ++i) {
            const QString text = NBToQString(*data.GetItemTextPtr(item(rng)));
            made.push_back(text.left(2 + i % 2).toLower());
        }
        return made;
    }();
    return prefixes;
}

void TypeInto(QComboBox& combo, const QString& prefix) {
    // An empty search ends the one before, so each prefix stands alone
    // however fast they come (a negative input interval means the default).
    combo.view()->keyboardSearch(QString());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, prefix);
    QApplication::sendEvent(&combo, &key);
}

// Every prefix must land on an item it starts: else the searches ran into
// each other and the figures would measure something else.
bool SearchesHold(QComboBox& combo) {
    for (const QString& prefix : GetPrefixes()) {
        TypeInto(combo, prefix);
        if (!combo.currentText().startsWith(prefix, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

void FillPlainCombo(QComboBox& combo) {
    const CNBDropdownData& data = GetCarrier();
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        combo.addItem(NBToQString(*data.GetItemTextPtr(i)), data.GetItemId(i));
    }
}

void BM_DropdownMenuLoad(benchmark::State& state) {
    const CNBDropdownData& data = GetCarrier();
    CNBDropdownDataMenu menu;
    for (auto _ : state) {
        menu.LoadDropdownData(&data);
        benchmark::DoNotOptimize(menu.count());
    }
    state.SetItemsProcessed(state.iterations() * data.GetCount());
}

void BM_BaselinePlainComboAddItem(benchmark::State& state) {
    const CNBDropdownData& data = GetCarrier();
    QComboBox combo;
    for (auto _ : state) {
        combo.clear();
        FillPlainCombo(combo);
        benchmark::DoNotOptimize(combo.count());
    }
    state.SetItemsProcessed(state.iterations() * data.GetCount());
}

void BM_BaselineTextsToQStringList(benchmark::State& state) {
    const CNBDropdownData& data = GetCarrier();
    for (auto _ : state) {
        QStringList texts;
        texts.reserve(data.GetCount());
        for (int32_t i = 1; i <= data.GetCount(); ++i) {
            texts.append(NBToQString(*data.GetItemTextPtr(i)));
        }
        benchmark::DoNotOptimize(texts.size());
    }
    state.SetItemsProcessed(state.iterations() * data.GetCount());
}

// The 200 prefixes typed into a filled, closed combo.
void RunKeyboardSearch(benchmark::State& state, QComboBox& combo) {
    if (!SearchesHold(combo)) {
        state.SkipWithError("a typed prefix did not select a matching item");
        return;
    }
    for (auto _ : state) {
        for (const QString& prefix : GetPrefixes()) {
            TypeInto(combo, prefix);
        }
        benchmark::DoNotOptimize(combo.currentIndex());
    }
    state.SetItemsProcessed(state.iterations() * kPrefixes);
}

void BM_DropdownMenuKeyboardSearch(benchmark::State& state) {
    CNBDropdownDataMenu menu;
    menu.LoadDropdownData(&GetCarrier());
    RunKeyboardSearch(state, menu);
}

void BM_BaselinePlainComboKeyboardSearch(benchmark::State& state) {
    QComboBox combo;
    FillPlainCombo(combo);
    RunKeyboardSearch(state, combo);
}

void BM_DropdownMenuSelectId(benchmark::State& state) {
    CNBDropdownDataMenu menu;
    menu.LoadDropdownData(&GetCarrier());
    const std::vector<int32_t> ids = SomeIds(kSelectIds, 11);
    for (auto _ : state) {
        for (int32_t id : ids) {
            benchmark::DoNotOptimize(menu.SelectId(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSelectIds);
}

void BM_DropdownMenuIdLookup(benchmark::State& state) {
    CNBDropdownDataMenu menu;
    menu.LoadDropdownData(&GetCarrier());
    const CNBIdTextModel* model = menu.GetItemModel();
    const std::vector<int32_t> ids = SomeIds(kSelectIds, 11);
    for (auto _ : state) {
        for (int32_t id : ids) {
            benchmark::DoNotOptimize(model->FirstRowOfId(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSelectIds);
}

void BM_BaselineUnorderedMapFind(benchmark::State& state) {
    const CNBDropdownData& data = GetCarrier();
    std::unordered_map<int32_t, int> rows;
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        rows.emplace(data.GetItemId(i), i - 1);
    }
    const std::vector<int32_t> ids = SomeIds(kSelectIds, 11);
    for (auto _ : state) {
        for (int32_t id : ids) {
            auto it = rows.find(id);
            benchmark::DoNotOptimize(it == rows.end() ? -1 : it->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSelectIds);
}

void BM_DropdownListBoxExclude(benchmark::State& state) {
    const CNBDropdownData& data = GetCarrier();
    CAdvDynamicArray excluded(4);
    for (int32_t id : SomeIds(kExcluded, 13)) {
        excluded.AppendItem(static_cast<uint32_t>(id));
    }
    CNBDropdownDataListBox box;
    for (auto _ : state) {
        box.SetDropdownData(&data, &excluded, true);
        benchmark::DoNotOptimize(box.GetCount());
    }
    state.counters["rows"] = box.GetCount();
    state.SetItemsProcessed(state.iterations() * data.GetCount());
}

void BM_BaselineUnorderedSetFilter(benchmark::State& state) {
    const CNBDropdownData& data = GetCarrier();
    const std::vector<int32_t> excluded = SomeIds(kExcluded, 13);
    size_t kept = 0;
    for (auto _ : state) {
        const std::unordered_set<int32_t> leaveOut(excluded.begin(), excluded.end());
        std::vector<std::pair<int32_t, std::string>> rows;
        rows.reserve(static_cast<size_t>(data.GetCount()));
        for (int32_t i = 1; i <= data.GetCount(); ++i) {
            const int32_t id = data.GetItemId(i);
            if (leaveOut.count(id) == 0) {
                const CNBString* text = data.GetItemTextPtr(i);
                rows.emplace_back(
                    id, std::string(text->GetText(), static_cast<size_t>(text->GetLength())));
            }
        }
        kept = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * data.GetCount());
}

// The test project with 40,000 more users in a group shown in user pop-ups.
struct SUserProject {
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CAdvDynamicArray> checked = std::make_unique<CAdvDynamicArray>(4);
    // The window the combo and the baseline's tree open from.
    QWidget dialog;

    SUserProject() {
        dialog.resize(400, 300);
        dialog.show();
        auto* users = static_cast<CUserList*>(project.lookup.GetListByCode(kItemKindUser));
        const SNames& names = GetNames();
        for (int32_t i = 0; i < kItems; ++i) {
            nb_lookup_test::AddTestUser(*users, 100 + i,
                                        names.first[static_cast<size_t>(i)].c_str(),
                                        names.last[static_cast<size_t>(i)].c_str(), "", 1, false);
        }
        for (int32_t id : SomeIds(kCheckedUsers, 17)) {
            checked->AppendItem(static_cast<uint32_t>(id + 99));
        }
    }
};

// Never destroyed: its window must not outlive the QApplication's end.
SUserProject& GetUserProject() {
    static SUserProject* const project = new SUserProject;
    return *project;
}

void BM_MultiUserComboLoadAndOpen(benchmark::State& state) {
    SUserProject& users = GetUserProject();
    QWidget& dialog = users.dialog;
    int32_t nodes = 0;
    for (auto _ : state) {
        auto combo = std::make_unique<CMultiUserComboBox>(&dialog);
        combo->setGeometry(10, 10, 200, 24);
        combo->LoadUsers(users.project.lookup, users.checked.get(), true, true, true);
        combo->ToggleDropDown();
        QApplication::processEvents();
        nodes = combo->GetItemCount();
        CCheckComboBox::CloseOpenDropDown();
    }
    state.counters["nodes"] = nodes;
}

void BM_BaselineStandardItemTree(benchmark::State& state) {
    SUserProject& users = GetUserProject();
    QWidget& dialog = users.dialog;
    int32_t nodes = 0;
    for (auto _ : state) {
        CNBDropdownData people;
        CNBDropdownData customers;
        users.project.lookup.FillUserAndCustomerDropdowns(people, true, customers, true, true,
                                                          users.checked.get());
        std::unordered_set<int32_t> ticked;
        for (ArrayIndexT i = 1; i <= users.checked->GetCount(); ++i) {
            ticked.insert(users.checked->GetValue(i));
        }
        auto model = std::make_unique<QStandardItemModel>();
        auto* root = new QStandardItem(QStringLiteral("<Everyone>"));
        root->setCheckable(true);
        model->appendRow(root);
        nodes = 1;
        for (auto [group, data] : {std::pair<const char*, CNBDropdownData*>{"<Users>", &people},
                                   {"<Customers>", &customers}}) {
            auto* heading = new QStandardItem(QString::fromLatin1(group));
            heading->setCheckable(true);
            QList<QStandardItem*> rows;
            rows.reserve(data->GetCount());
            for (int32_t i = 1; i <= data->GetCount(); ++i) {
                auto* item = new QStandardItem(NBToQString(*data->GetItemTextPtr(i)));
                item->setCheckable(true);
                item->setData(data->GetItemId(i), Qt::UserRole);
                item->setCheckState(ticked.count(data->GetItemId(i)) ? Qt::Checked : Qt::Unchecked);
                rows.append(item);
            }
            heading->appendRows(rows);
            root->appendRow(heading);
            nodes += 1 + data->GetCount();
        }
        QTreeView tree(&dialog);
        tree.setWindowFlags(Qt::Popup);
        tree.setHeaderHidden(true);
        tree.setUniformRowHeights(true);
        tree.setModel(model.get());
        tree.expandAll();
        tree.setGeometry(QRect(dialog.mapToGlobal(QPoint(10, 34)), QSize(300, 220)));
        tree.show();
        QApplication::processEvents();
        tree.hide();
    }
    state.counters["nodes"] = nodes;
}

// ---- CCustomListCtrl: 10,000 rows filled and painted once, against a
// QStandardItemModel in a QTreeView. The list controls' benchmark goes here.
// ---- end of the list-control benchmark's place.

}  // namespace

BENCHMARK(BM_DropdownMenuLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselinePlainComboAddItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineTextsToQStringList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropdownMenuKeyboardSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselinePlainComboKeyboardSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropdownMenuSelectId)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropdownMenuIdLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineUnorderedMapFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropdownListBoxExclude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineUnorderedSetFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiUserComboLoadAndOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineStandardItemTree)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepNumericLocaleC();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
