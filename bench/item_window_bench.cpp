// The custom-fields page of an item window with 200 fields of the five kinds
// (pop-ups of 50 items, one of 40,000 users), offscreen, each against a
// baseline doing the same work on plain widgets in the same run:
// - BM_PageOpen: the page built from its definitions, filled, shown and
//   painted once. Baseline BM_Baseline_PlainOpen: a QWidget with 200
//   QLabel + QLineEdit pairs placed by setGeometry, shown and painted
//   (goal: within 2x).
// - BM_PageNext: the controls filled with the next record's values and the
//   values written into a snapshot buffer. Baseline BM_Baseline_PlainNext:
//   the same texts through setText on the 200 plain edits (within 2x).
// - BM_IssueChanged: an issue with 200 custom values written and compared
//   with its snapshot. Baseline BM_Baseline_IssueWrite: the same issue
//   written into a CNBReqBuffer (within 1.2x).
// - BM_PageResize: a resize that lays the 200 fields out again. Baseline
//   BM_Baseline_PlainResize: setGeometry of 400 plain widgets (within 1.5x).
// The same three through a real item window, the test configuration window
// whose custom-fields page carries the 200 fields (shown page):
// - BM_WindowOpen: Setup of the opened window to its first paint, against
//   BM_Baseline_PlainOpen (within 2x).
// - BM_WindowNext: CItemDlgView::OnNextRecord between two cached records
//   with different values, against BM_Baseline_PlainNext (within 2x).
// - BM_WindowIsRecordChanged: the view's IsRecordChanged (the record and
//   its values serialised and compared with the snapshot), against BM_Baseline_RecordWrite, writing
//   the record and its 200 values into a CNBReqBuffer (within 1.2x).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_text.h"
#include "client/windows/items/custom_field_tab.h"
#include "client/windows/items/test_item_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/items/custom_value.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kFields = 200;
constexpr int kPopupItems = 50;
constexpr int kUsers = 40000;
constexpr int kWidth = 600;
constexpr int kHeight = 400;

// The definitions, the lookup that owns them, and two records' values.
struct BenchProject {
    CNBLookup lookup;
    CNBFieldDefinitionList* fields = nullptr;
    CCustomValueList first;
    CCustomValueList second;
    std::vector<QString> firstTexts;
    std::vector<QString> secondTexts;

    BenchProject() {
        lookup.SetList(NBKindCode("vrsn"),
                       nb_lookup_test::MakeValueList(NBKindCode("vrsn"), {"1.0", "1.1", "2.0"}),
                       true);
        fields = new CNBFieldDefinitionList;
        static const int16_t kKinds[] = {kFieldControlPopup, kFieldControlEdit,
                                         kFieldControlCheckBox, kFieldControlDate,
                                         kFieldControlVersionPopup};
        CNBString date;
        CHVDate(2026, 12, 18).GetStorageText(date);
        for (int i = 0; i < kFields; ++i) {
            const int16_t id = static_cast<int16_t>(301 + i);
            const int16_t kind = kKinds[i % 5];
            const std::string name = "Field " + std::to_string(i);
            CNBFieldDefinition* definition = nb_lookup_test::AddTestField(
                *fields, 9000 + i, 0, id, "BNCH", name.c_str(), name.c_str(), kind, 0, i + 1);
            std::string a;
            std::string b;
            switch (kind) {
                case kFieldControlPopup: {
                    definition->CreateItemList();
                    const int items = i == 0 ? kUsers : kPopupItems;
                    for (int item = 1; item <= items; ++item) {
                        const std::string text = "Item " + std::to_string(item);
                        definition->AddPopupItem(new CFieldItemName(text.c_str(), item, item));
                    }
                    a = "3";
                    b = "7";
                    break;
                }
                case kFieldControlEdit:
                    a = "Text of field " + std::to_string(i);
                    b = "Other text " + std::to_string(i);
                    break;
                case kFieldControlCheckBox:
                    a = "Y";
                    b = "N";
                    break;
                case kFieldControlDate:
                    a = date.GetText();
                    b = "";
                    break;
                default:
                    a = "1.1";
                    b = "2.0";
                    break;
            }
            first.SetValue(id, a.c_str());
            second.SetValue(id, b.c_str());
            firstTexts.push_back(QString::fromStdString(a));
            secondTexts.push_back(QString::fromStdString(b));
        }
        lookup.SetFieldDefinitions(fields, true);
    }
};

BenchProject& Project() {
    static BenchProject project;
    return project;
}

CCustomFieldSetup PageSetup(CCustomValueList* values) {
    CCustomFieldSetup setup;
    setup.nMode = 1;
    setup.pDefinitions = Project().fields;
    setup.pValues = values;
    setup.pLookup = &Project().lookup;
    return setup;
}

// A plain host with the page filling it.
struct PageHost {
    QWidget host;
    CCustomFieldEditViewTab* page;
    explicit PageHost(CCustomValueList* values) : page(new CCustomFieldEditViewTab(&host)) {
        host.resize(kWidth, kHeight);
        page->setGeometry(0, 0, kWidth, kHeight);
        page->CreateFieldControls(PageSetup(values));
        host.show();
    }
};

struct PlainHost {
    QWidget host;
    std::vector<QLabel*> labels;
    std::vector<QLineEdit*> edits;
    void Build(const std::vector<QString>& texts) {
        host.resize(kWidth, kHeight);
        for (int i = 0; i < kFields; ++i) {
            auto* label = new QLabel(QStringLiteral("Field %1:  ").arg(i), &host);
            label->setGeometry(0, i * 25, 100, 20);
            auto* edit = new QLineEdit(texts[static_cast<size_t>(i)], &host);
            edit->setGeometry(100, i * 25, kWidth - 130, 20);
            labels.push_back(label);
            edits.push_back(edit);
        }
        host.show();
    }
};

// Copies of the two records, as Next clones the fetched record.
void CopyValues(const CCustomValueList& from, CCustomValueList& to) {
    to.EmptyListAndDeleteContents();
    for (ArrayIndexT i = 1; i <= from.GetCount(); ++i) {
        const CCustomValue* value = from.GetValueAt(i);
        to.SetValue(value->GetFieldId(), value->GetValue().GetText());
    }
}

void BM_PageOpen(benchmark::State& state) {
    CCustomValueList values;
    for (auto _ : state) {
        state.PauseTiming();
        CopyValues(Project().first, values);
        state.ResumeTiming();
        auto host = std::make_unique<PageHost>(&values);
        benchmark::DoNotOptimize(host->host.grab());
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageOpen)->Unit(benchmark::kMillisecond);

void BM_Baseline_PlainOpen(benchmark::State& state) {
    for (auto _ : state) {
        auto host = std::make_unique<PlainHost>();
        host->Build(Project().firstTexts);
        benchmark::DoNotOptimize(host->host.grab());
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_PlainOpen)->Unit(benchmark::kMillisecond);

void BM_PageNext(benchmark::State& state) {
    CCustomValueList values;
    CopyValues(Project().first, values);
    PageHost host(&values);
    CNBReqBuffer snapshot;
    bool second = false;
    for (auto _ : state) {
        state.PauseTiming();
        second = !second;
        CopyValues(second ? Project().second : Project().first, values);
        state.ResumeTiming();
        host.page->LoadFieldValues(&values, 0, false);
        snapshot.Reset();
        values.WriteToReqBuffer(snapshot);
        benchmark::DoNotOptimize(snapshot.GetLength());
    }
}
BENCHMARK(BM_PageNext)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PlainNext(benchmark::State& state) {
    PlainHost host;
    host.Build(Project().firstTexts);
    bool second = false;
    for (auto _ : state) {
        second = !second;
        const std::vector<QString>& texts = second ? Project().secondTexts : Project().firstTexts;
        for (int i = 0; i < kFields; ++i) {
            host.edits[static_cast<size_t>(i)]->setText(texts[static_cast<size_t>(i)]);
        }
        benchmark::DoNotOptimize(host.edits.back()->text());
    }
}
BENCHMARK(BM_Baseline_PlainNext)->Unit(benchmark::kMicrosecond);

CDefect& BenchIssue() {
    static const std::unique_ptr<CDefect> issue = [] {
        auto made = std::make_unique<CDefect>();
        made->SetRecordID(42);
        CopyValues(Project().first, *made->GetCustomValueList());
        return made;
    }();
    return *issue;
}

void BM_IssueChanged(benchmark::State& state) {
    CNBReqBuffer snapshot;
    BenchIssue().WriteMembersToReqBuffer(snapshot);
    CNBReqBuffer fresh;
    for (auto _ : state) {
        fresh.Reset();
        BenchIssue().WriteMembersToReqBuffer(fresh);
        const bool changed = fresh.GetLength() != snapshot.GetLength() ||
                             std::memcmp(fresh.GetData(), snapshot.GetData(),
                                         static_cast<size_t>(fresh.GetLength()));
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_IssueChanged)->Unit(benchmark::kMicrosecond);

void BM_Baseline_IssueWrite(benchmark::State& state) {
    CNBReqBuffer fresh;
    for (auto _ : state) {
        fresh.Reset();
        BenchIssue().WriteMembersToReqBuffer(fresh);
        benchmark::DoNotOptimize(fresh.GetLength());
    }
}
BENCHMARK(BM_Baseline_IssueWrite)->Unit(benchmark::kMicrosecond);

void BM_PageResize(benchmark::State& state) {
    CCustomValueList values;
    CopyValues(Project().first, values);
    PageHost host(&values);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        host.page->resize(wide ? kWidth + 100 : kWidth, kHeight);
        QCoreApplication::sendPostedEvents(host.page);
    }
}
BENCHMARK(BM_PageResize)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PlainResize(benchmark::State& state) {
    PlainHost host;
    host.Build(Project().firstTexts);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        const int width = wide ? kWidth + 100 : kWidth;
        for (int i = 0; i < kFields; ++i) {
            host.labels[static_cast<size_t>(i)]->setGeometry(0, i * 25, 100, 20);
            host.edits[static_cast<size_t>(i)]->setGeometry(100, i * 25, width - 130, 20);
        }
    }
}
BENCHMARK(BM_Baseline_PlainResize)->Unit(benchmark::kMicrosecond);

// ---- the item window

class BenchApp : public CHVWinAppBase {
public:
    explicit BenchApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

// The test configuration view, with the custom values of the record shown:
// configuration 1 has the first record's values, any other the second's.
class BenchSystemView : public nb_item_window_test::CTestSystemView {
public:
    void DisplayRecord() override {
        CopyValues(GetRecordId() == 1 ? Project().first : Project().second, m_customValues);
        CTestSystemView::DisplayRecord();
    }
};

class BenchSystemWindow : public CItemDlgBase {
public:
    explicit BenchSystemWindow(CHVDoc& document) : CItemDlgBase(document) {
        SetViewTemplateId(nb_item_window_test::kTestSystemItemTemplate);
        SetPositionValueName("BenchSystemWindowPos");
    }
    TView* GetView() override { return &m_view; }
    BenchSystemView& View() { return m_view; }

private:
    BenchSystemView m_view;
};

// A document without a server whose lookup has the 200 fields as custom
// issue fields (the ones the test view's page shows), and two cached
// configurations.
struct BenchWindowWorld : CNBTestFrame {
    NBTempFolder registry;
    NBScopedEnv user{kNBRegistryUserEnv, registry.Root()};
    BenchApp app{registry.Root()};
    std::unique_ptr<CDBDoc> document = std::make_unique<CDBDoc>();

    BenchWindowWorld() {
        ShowFrame(1000, 800);
        nb_item_window_test::NBRegisterTestItemWindows();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        lookup.SetLabels(labels.release(), true);
        lookup.SetList(NBKindCode("vrsn"),
                       nb_lookup_test::MakeValueList(NBKindCode("vrsn"), {"1.0", "1.1", "2.0"}),
                       true);
        auto* fields = new CNBFieldDefinitionList;
        for (ArrayIndexT i = 1; i <= Project().fields->GetCount(); ++i) {
            const CNBFieldDefinition* from = Project().fields->GetDefinitionAt(i);
            auto* field = new CNBFieldDefinition;
            field->Set(kRecordKindDefect, 0, from->GetFieldID(), from->GetFieldCode().GetText(), 0,
                       from->GetShortName().GetText(), from->GetLongName().GetText(), "",
                       from->GetFieldType(), from->GetFieldOpts(), false, false, false, 0, 0,
                       static_cast<int32_t>(i), true);
            field->SetRecordID(from->GetRecordID());
            if (from->GetFieldType() == kFieldControlPopup) {
                field->CreateItemList();
                const int items = i == 1 ? kUsers : kPopupItems;
                for (int item = 1; item <= items; ++item) {
                    const std::string text = "Item " + std::to_string(item);
                    field->AddPopupItem(new CFieldItemName(text.c_str(), item, item));
                }
            }
            fields->AddDefinition(field);
        }
        lookup.SetFieldDefinitions(fields, true);
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        document->OpenDocument(1, logon, nullptr);
        for (const int32_t id : {1, 2}) {
            auto system = std::make_unique<CSystem>();
            system->SetRecordID(id);
            system->SetName(id == 1 ? "One" : "Two");
            document->StoreCachedItem(kItemKindSystem, std::move(system));
        }
    }
    ~BenchWindowWorld() {
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    // An opened window, not set up yet.
    BenchSystemWindow* NewWindow() {
        auto* window = new BenchSystemWindow(*document);
        window->Open();
        return window;
    }
    // Setup on a list of the two records repeated, shown from position 1,
    // with the custom-fields page as the shown page.
    void SetUp(BenchSystemWindow& window, int32_t entries) {
        auto* list = new CAdvDynamicArray(4);
        for (int32_t at = 0; at < entries; ++at) {
            list->AppendItem(static_cast<ListValue>(at % 2 + 1));
        }
        window.SetExtraData(nullptr);
        window.Setup(*document, kItemModeView, list, 1, true,
                     document->FindCachedItem(kItemKindSystem, 1));
        window.View().SelectTab(1);
    }
    static bool HasAllFields(BenchSystemWindow& window) {
        return window.View().m_customPage.GetControlCount() == kFields;
    }
};

// Made after the application and gone before it.
std::unique_ptr<BenchWindowWorld>& WorldSlot() {
    static std::unique_ptr<BenchWindowWorld> world;
    return world;
}
BenchWindowWorld& World() {
    if (!WorldSlot()) {
        WorldSlot() = std::make_unique<BenchWindowWorld>();
    }
    return *WorldSlot();
}

void BM_WindowOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchSystemWindow* window = World().NewWindow();
        state.ResumeTiming();
        World().SetUp(*window, 2);
        benchmark::DoNotOptimize(window->View().grab());
        state.PauseTiming();
        if (!BenchWindowWorld::HasAllFields(*window)) {
            state.SkipWithError("the page does not show the 200 fields");
            break;
        }
        World().CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond);

void BM_WindowNext(benchmark::State& state) {
    constexpr int32_t kEntries = 1 << 20;
    BenchSystemWindow* window = World().NewWindow();
    World().SetUp(*window, kEntries);
    BenchSystemView& view = window->View();
    if (!BenchWindowWorld::HasAllFields(*window)) {
        state.SkipWithError("the page does not show the 200 fields");
    }
    for (auto _ : state) {
        if (view.GetPosition() >= static_cast<uint32_t>(kEntries)) {
            state.SkipWithError("the navigation list ran out");
            break;
        }
        view.OnNextRecord();
    }
    if (view.GetRecordId() != 1 && view.GetRecordId() != 2) {
        state.SkipWithError("Next did not show a record");
    }
    World().CloseWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_WindowNext)->Unit(benchmark::kMicrosecond);

void BM_WindowIsRecordChanged(benchmark::State& state) {
    BenchSystemWindow* window = World().NewWindow();
    World().SetUp(*window, 2);
    BenchSystemView& view = window->View();
    if (!BenchWindowWorld::HasAllFields(*window)) {
        state.SkipWithError("the page does not show the 200 fields");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.IsRecordChanged());
    }
    if (view.IsRecordChanged()) {
        state.SkipWithError("an untouched record counts as changed");
    }
    World().CloseWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_WindowIsRecordChanged)->Unit(benchmark::kMicrosecond);

void BM_Baseline_RecordWrite(benchmark::State& state) {
    const CItemToZaziz* record = World().document->FindCachedItem(kItemKindSystem, 1);
    CNBReqBuffer fresh;
    for (auto _ : state) {
        fresh.Reset();
        record->WriteMembersToReqBuffer(fresh);
        Project().first.WriteToReqBuffer(fresh);
        benchmark::DoNotOptimize(fresh.GetLength());
    }
}
BENCHMARK(BM_Baseline_RecordWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv,
        [] {
            (void)Project();
            (void)BenchIssue();
            (void)World();
        },
        [&runs] {
            WorldSlot().reset();
            const double plainOpen = runs.RealSeconds("BM_Baseline_PlainOpen");
            runs.Ratio("item_window_bench", "page_open", runs.RealSeconds("BM_PageOpen"), plainOpen,
                       "<=", 2);
            runs.Ratio("item_window_bench", "window_open", runs.RealSeconds("BM_WindowOpen"),
                       plainOpen, "<=", 2);
            runs.Ratio("item_window_bench", "resize", runs.RealSeconds("BM_PageResize"),
                       runs.RealSeconds("BM_Baseline_PlainResize"), "<=", 1.5);
        },
        &runs);
}
