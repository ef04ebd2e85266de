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
// The page stands in a plain host widget here: the item frame and view are
// measured around it once they carry a concrete record view.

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

#include "client/widgets/control_text.h"
#include "client/windows/items/custom_field_tab.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/fields/field_item_name.h"
#include "model/fields/field_security.h"
#include "model/items/custom_value.h"
#include "model/lookup/lookup_test_support.h"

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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    (void)Project();
    (void)BenchIssue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
