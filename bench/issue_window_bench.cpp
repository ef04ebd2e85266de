// The issue window in edit mode on an issue with 200 custom fields (two on
// the main window, 198 on the Custom Fields page), 500 events and 300
// history entries, offscreen, each against a baseline doing the same work on
// plain widgets in the same run:
// - BM_IssueWindowOpen: Setup of the opened window (the issue copied, every
//   page built and filled, the tables loaded) to its first paint. Baseline
//   BM_Baseline_PlainIssueOpen: CDefect::CreateCopy, a QFormLayout of 200
//   alternating QLineEdit and QComboBox rows and a QTableView over a
//   QStandardItemModel of 500 rows by 5 columns, shown and painted
//   (goal: within 2x).
// - BM_IssueIsRecordChanged: the view's IsRecordChanged on the untouched
//   issue (the controls read back, the issue written and compared with its
//   snapshot). Baseline BM_Baseline_TwoWritesCompared: the issue written
//   twice into a CNBReqBuffer and the two compared by memcmp (within 1.2x).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cstring>
#include <memory>
#include <string>

#include "bench/offscreen_bench_main.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view_window.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "common/time/date_time.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/field_item_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace {

constexpr int kFields = 200;
constexpr int kOnMain = 2;
constexpr int kPopupItems = 50;
constexpr int kEvents = 500;
constexpr int kHistory = 300;
constexpr int kEventColumns = 5;

// The project's fixed fields and 200 custom issue fields of four kinds.
CNBFieldDefinitionList* MakeFields() {
    auto* fields = new CNBFieldDefinitionList;
    AddFixedIssueFieldDefinitions(*fields);
    static const int16_t kKinds[] = {kFieldControlPopup, kFieldControlEdit, kFieldControlCheckBox,
                                     kFieldControlDate};
    for (int i = 0; i < kFields; ++i) {
        const std::string name = "Field " + std::to_string(i);
        const int16_t kind = kKinds[i % 4];
        CNBFieldDefinition* definition = nb_lookup_test::AddTestField(
            *fields, 9000 + i, 0, static_cast<int16_t>(301 + i), "BNCH", name.c_str(), name.c_str(),
            kind, kind == kFieldControlPopup ? kFieldValueInteger : kFieldValueText, i + 1);
        if (kind == kFieldControlPopup) {
            definition->CreateItemList();
            for (int item = 1; item <= kPopupItems; ++item) {
                const std::string text = "Item " + std::to_string(item);
                definition->AddPopupItem(new CFieldItemName(text.c_str(), item, item));
            }
        }
    }
    return fields;
}

std::unique_ptr<CDefect> MakeIssue() {
    auto issue = std::make_unique<CDefect>();
    issue->SetRecordID(42);
    issue->SetDefectNum(42);
    issue->SetSummary("Crash on start");
    issue->AddReportedByRecord(std::make_unique<CReportedByRecord>(), true);
    CNBString date;
    CHVDate(2026, 12, 18).GetStorageText(date);
    for (int i = 0; i < kFields; ++i) {
        std::string value;
        switch (i % 4) {
            case 0:
                value = std::to_string(i % kPopupItems + 1);
                break;
            case 1:
                value = "Text of field " + std::to_string(i);
                break;
            case 2:
                value = i % 8 == 2 ? "Y" : "N";
                break;
            default:
                value = date.GetText();
                break;
        }
        issue->GetCustomValueList()->SetValue(static_cast<int16_t>(301 + i), value.c_str());
    }
    for (int i = 0; i < kEvents; ++i) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(i % 2 + 1);
        event->SetUserID(i % 2 + 1);
        event->SetDate(
            CHVDate(2026, static_cast<int16_t>(i % 12 + 1), static_cast<int16_t>(i % 28 + 1)));
        event->SetNotes(("Notes of event " + std::to_string(i)).c_str());
        issue->AddEvent(std::move(event), true, nullptr);
    }
    for (int i = 0; i < kHistory; ++i) {
        auto entry = std::make_unique<CDefectHistoryEvent>();
        entry->SetUserId(i % 2 + 1);
        CHVDateTime when;
        when.SetDateTime(2026, static_cast<int16_t>(i % 12 + 1), static_cast<int16_t>(i % 28 + 1),
                         9, 0, 0);
        entry->SetDate(when);
        entry->SetText(("Field " + std::to_string(i) + " changed").c_str());
        issue->GetHistoryList().AppendItem(reinterpret_cast<ListValue>(entry.release()));
    }
    return issue;
}

// A document without a server on the test project with the 200 fields,
// custom fields two on the main window.
struct IssueBench {
    nb_lookup_test::NBTestProject project;
    std::unique_ptr<CDBDoc> document;
    CNBTestFrame frame;
    std::unique_ptr<CDefect> issue = MakeIssue();

    IssueBench() {
        frame.ShowFrame(1100, 900);
        NBRegisterIssueWindows();
        project.lookup.SetFieldDefinitions(MakeFields(), true);
        document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBReqBuffer wire;
        project.lookup.WriteToReqBuffer(wire);
        wire.RewindToBody();
        logon.m_lookup.Make().ReadFromReqBuffer(wire);
        logon.m_options.Make().SetNumber(kOptCustomFieldsOnMain, kOnMain);
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        document->OpenDocument(1, logon, nullptr);
        document->GetLookup()->SetWorkflow(project.lookup.GetWorkflow());
    }
    ~IssueBench() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document.reset();
        frame.PutBackHost();
    }

    // An opened window, not set up yet.
    CDefectViewWindow* NewWindow() {
        auto* window = new CDefectViewWindow(*document);
        window->Open();
        return window;
    }
    void SetUp(CDefectViewWindow& window) {
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(42);
        window.Setup(*document, kItemModeEdit, ids, 1, true, issue.get());
    }
    static bool HasTheIssue(CDefectViewWindow& window) {
        CCustomFieldTab* page = window.View().GetCustomFieldsPage();
        const auto* events = window.findChild<CDefectEventTable*>();
        const auto* history = window.findChild<CDefectLogTable*>();
        return page != nullptr && page->GetControlCount() == kFields - kOnMain &&
               events != nullptr && events->GetItemCount() == kEvents && history != nullptr &&
               history->GetItemCount() == kHistory;
    }
};

// Made after the application and gone before it.
std::unique_ptr<IssueBench>& BenchSlot() {
    static std::unique_ptr<IssueBench> bench;
    return bench;
}
IssueBench& Bench() {
    if (!BenchSlot()) {
        BenchSlot() = std::make_unique<IssueBench>();
    }
    return *BenchSlot();
}

void BM_IssueWindowOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CDefectViewWindow* window = Bench().NewWindow();
        state.ResumeTiming();
        Bench().SetUp(*window);
        benchmark::DoNotOptimize(window->grab());
        state.PauseTiming();
        const bool complete = IssueBench::HasTheIssue(*window);
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!complete) {
            state.SkipWithError("the window lacks the issue's fields or events");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IssueWindowOpen)->Unit(benchmark::kMillisecond);

void BM_Baseline_PlainIssueOpen(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<CDefect> copy = Bench().issue->CreateCopy();
        auto host = std::make_unique<QWidget>();
        host->resize(1000, 800);
        auto* column = new QVBoxLayout(host.get());
        auto* form = new QFormLayout;
        column->addLayout(form);
        for (int i = 0; i < kFields; ++i) {
            const QString label = QStringLiteral("Field %1").arg(i);
            if (i % 2 == 0) {
                auto* combo = new QComboBox;
                for (int item = 1; item <= kPopupItems; ++item) {
                    combo->addItem(QStringLiteral("Item %1").arg(item));
                }
                combo->setCurrentIndex(i % kPopupItems);
                form->addRow(label, combo);
            } else {
                form->addRow(label, new QLineEdit(QStringLiteral("Text of field %1").arg(i)));
            }
        }
        auto* model = new QStandardItemModel(kEvents, kEventColumns, host.get());
        for (int row = 0; row < kEvents; ++row) {
            for (int col = 0; col < kEventColumns; ++col) {
                model->setItem(row, col, new QStandardItem(QStringLiteral("Cell %1").arg(row)));
            }
        }
        auto* table = new QTableView;
        table->setModel(model);
        column->addWidget(table);
        host->show();
        benchmark::DoNotOptimize(host->grab());
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_PlainIssueOpen)->Unit(benchmark::kMillisecond);

void BM_IssueIsRecordChanged(benchmark::State& state) {
    CDefectViewWindow* window = Bench().NewWindow();
    Bench().SetUp(*window);
    CDefectView& view = window->View();
    if (!IssueBench::HasTheIssue(*window)) {
        state.SkipWithError("the window lacks the issue's fields or events");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.IsRecordChanged());
    }
    if (view.IsRecordChanged()) {
        state.SkipWithError("an untouched issue counts as changed");
    }
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_IssueIsRecordChanged)->Unit(benchmark::kMicrosecond);

void BM_Baseline_TwoWritesCompared(benchmark::State& state) {
    const CDefect& issue = *Bench().issue;
    CNBReqBuffer snapshot;
    CNBReqBuffer fresh;
    for (auto _ : state) {
        snapshot.Reset();
        fresh.Reset();
        issue.WriteMembersToReqBuffer(snapshot);
        issue.WriteMembersToReqBuffer(fresh);
        const bool changed = fresh.GetLength() != snapshot.GetLength() ||
                             std::memcmp(fresh.GetData(), snapshot.GetData(),
                                         static_cast<size_t>(fresh.GetLength())) != 0;
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_Baseline_TwoWritesCompared)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return NBRunOffscreenBenchmarks(
        argc, argv, [] { (void)Bench(); }, [] { BenchSlot().reset(); });
}
