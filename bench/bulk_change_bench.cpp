// The client's side of a bulk change of 10,000 of 100,000 issues, offscreen,
// over the issue list window on the rows of record_list_fixture.h with
// 10,000 rows selected:
// - BM_BulkChange: the ids taken from the selection; the sheet built with
//   its general, events (one event kind) and custom-fields pages (20 issue
//   custom fields) and collected; the 201 request written; a scripted answer
//   with a progress text every 100 issues and a failing status whose 10,000
//   error lines show in the error list; then the list refilled and the
//   selection taken again (what the issue list decides of it included).
// - BM_Baseline_CopyWriteShowAndList: a std::vector copy of the ids, a
//   memcpy of as many bytes as the request took, QPlainTextEdit::setPlainText
//   of the same error text, and the list benchmark's baseline (an
//   unordered_map's erase and insert of the 10,000 ids, std::sort of 100,000
//   keys, an unordered_set reselection). Goal: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/offscreen_bench_main.h"
#include "bench/prepared_list_backend.h"
#include "bench/record_list_fixture.h"
#include "client/issues/bulk_change_messages.h"
#include "client/issues/bulk_change_sheet.h"
#include "client/issues/defect_list_window.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/wire/backend.h"
#include "messages/bulk/bulk_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/fields/column_attribute.h"
#include "model/items/electronic_signature.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"
#include "platform/process/heap_policy.h"

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kSelected = 10000;
constexpr int32_t kProgressEvery = 100;
constexpr int32_t kCustomFields = 20;
constexpr int32_t kDisplayFields[] = {1, 7, 100, 12};

const bool g_bClientHeap = NBKeepClientHeapWarm();

std::string ErrorText() {
    std::string text;
    for (int32_t i = 1; i <= kSelected; ++i) {
        text += "Defect " + std::to_string(i * (kRows / kSelected)) +
                " was not changed because it is locked by another user.\r\n";
    }
    return text;
}

// Answers the bulk change as the server does for locked issues: progress
// every 100 issues, then a failing status with a line per issue.
class CBulkBackend : public CNBBackendServer {
public:
    bool IsConnected() const override { return true; }
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& callback = {}) override {
        std::unique_ptr<CNBReqBuffer> written;
        request->GetReqBuffer(&written);
        m_nRequestBytes = written != nullptr ? written->GetLength() : 0;
        CNBRequestResponse progress(*request);
        for (int32_t done = kProgressEvery; done <= kSelected; done += kProgressEvery) {
            progress.SetMessageText(
                ("Changed " + std::to_string(done) + " of " + std::to_string(kSelected)).c_str());
            if (callback) {
                callback(&progress);
            }
        }
        auto answer = std::make_unique<CNBRequestResponse>(*request);
        answer->SetStatus(1);
        answer->SetMessageText(m_strErrors.c_str());
        response = std::move(answer);
        return false;
    }

    std::string m_strErrors = ErrorText();
    int32_t m_nRequestBytes = 0;
};

// Shows the error list (its text goes in as it opens) and closes it.
class CShowingRunner : public CNBModalRunner {
public:
    int32_t Run(QDialog& dialog) override {
        dialog.show();
        dialog.hide();
        return 1;
    }
};

struct SBulkBench {
    nb_lookup_test::NBTestProject project;
    CBulkBackend backend;
    CNBBenchFrame frame;
    CShowingRunner runner;
    std::unique_ptr<CPreparedListDocument> document;
    CDefectListWindow* window = nullptr;
    CAdvDynamicArray selected{4};

    SBulkBench() {
        // The project's five issue custom fields and fifteen more.
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        for (int16_t n = 0; n < kCustomFields - 5; ++n) {
            const std::string name = "Extra " + std::to_string(n);
            nb_lookup_test::AddTestField(*fields, 9100 + n, 0, static_cast<int16_t>(310 + n),
                                         "EXTR", name.c_str(), name.c_str(), kFieldControlEdit,
                                         kFieldValueText, 10 + n);
        }
        project.lookup.SetFieldDefinitions(fields, true);
        NBSetModalRunner(&runner);
        NBRegisterBulkDialogEntries();
        document = std::make_unique<CPreparedListDocument>(
            project.lookup, &backend,
            std::vector<int32_t>(std::begin(kDisplayFields), std::end(kDisplayFields)));
        NBRegisterIssueListWindow();
        nb_list_window_test::NBSetTestListData(*document, kItemKindDefect, [](CNBRecordList& list) {
            FillBenchRecordList(list, kRows);
        });
        window = new CDefectListWindow;
        for (int32_t id = 1; id <= kSelected; ++id) {
            selected.AppendItem(static_cast<ListValue>(id * (kRows / kSelected)));
        }
        NBShowBenchListWindow(*window, *document, selected);
    }
};

SBulkBench& Bench() {
    static SBulkBench* bench = new SBulkBench;
    return *bench;
}

constexpr int kGeneralPage = 0;
constexpr int kEventsPage = 4;
constexpr int kCustomPage = 5;

void BM_BulkChange(benchmark::State& state) {
    SBulkBench& bench = Bench();
    int32_t customs = 0;
    for (auto _ : state) {
        CAdvDynamicArray ids(4);
        bench.window->GetSelectedIds(ids);
        BulkChangeSheet sheet(nullptr);
        sheet.SetDocument(bench.document.get());
        sheet.CreatePages();
        for (const int page : {kGeneralPage, kEventsPage, kCustomPage}) {
            sheet.GetPage(page)->OnInitDialog();
        }
        for (int32_t page = 0; page < sheet.GetPageCount(); ++page) {
            if (sheet.GetPage(page)->IsCreated()) {
                sheet.GetPage(page)->Collect(sheet.GetBulkFieldChange());
            }
        }
        customs = sheet.GetBulkFieldChange().GetCustomFieldChanges().GetEntryCount();
        bench.document->SaveBulkFieldChanges(sheet.TakeBulkFieldChange(), &ids,
                                             &sheet.GetSignature());
        bench.window->FillList();
        bench.window->m_view.m_list.SelectRecordIds(&ids, false);
    }
    if (customs != kCustomFields || bench.window->GetSelectedCount() != kSelected ||
        bench.backend.m_nRequestBytes < kSelected * 4) {
        state.SkipWithError("the change, the request or the selection is not what was asked");
    }
}

void BM_Baseline_CopyWriteShowAndList(benchmark::State& state) {
    SBulkBench& bench = Bench();
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= kSelected; ++i) {
        ids.push_back(i * (kRows / kSelected));
    }
    const std::vector<char> request(
        static_cast<size_t>(std::max(bench.backend.m_nRequestBytes, kSelected * 4)), 'x');
    std::vector<char> written(request.size());
    const QString errors = QString::fromLatin1(bench.backend.m_strErrors.c_str());
    QPlainTextEdit edit;
    edit.resize(600, 400);
    edit.show();
    SNBBaselineRows baseline(kRows);
    std::unordered_map<int32_t, int32_t>& rows = baseline.rows;
    const std::vector<int32_t>& keys = baseline.keys;
    std::vector<int32_t> sorted;
    for (auto _ : state) {
        std::vector<int32_t> copy = ids;
        benchmark::DoNotOptimize(copy.data());
        std::memcpy(written.data(), request.data(), request.size());
        benchmark::DoNotOptimize(written.data());
        edit.setPlainText(errors);
        for (const int32_t id : ids) {
            rows.erase(id);
        }
        for (const int32_t id : ids) {
            rows.emplace(id, id);
        }
        sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        std::unordered_set<int32_t> reselected(ids.begin(), ids.end());
        int32_t hits = 0;
        for (const int32_t key : sorted) {
            hits += reselected.count(key) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_BulkChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_CopyWriteShowAndList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    (void)g_bClientHeap;
    return NBRunOffscreenBenchmarks(argc, argv, [] { (void)Bench(); });
}
