// The LDAP users dialog over a prepared 2085 answer of 10,000 directory
// entries: each search reads the answer through the account server's
// factory, clears the previous search's rows with their entries and makes
// a row per entry that takes it over, sorted by "Name"; against the same
// bytes read, a QTreeWidget cleared and filled with the same three texts
// (made before the run) and sorted, and the entries moved into a vector.
// Goal: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "accountserver/protocol/ldap_data_record.h"
#include "bench/bench_ratio.h"
#include "bench/keyholm_admin_prepared.h"
#include "bench/offscreen_bench_main.h"
#include "client/widgets/control_text.h"
#include "common/req_buffer.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace kh_ldap_bench {

constexpr int32_t kEntries = 10000;

struct SFixture {
    NBTempFolder registry;
    std::unique_ptr<NBScopedEnv> user;
    std::vector<uint8_t> answer;
    // Three texts per entry, row by row.
    std::vector<QString> cells;
};
SFixture* g_pFixture = nullptr;

void SetValue(CHVLDAPDataRecord& record, const char* name, const std::string& value) {
    const char* values[] = {value.c_str(), nullptr};
    record.SetAttributeValues(name, values);
}

void BuildFixture() {
    g_pFixture = new SFixture;
    SFixture& f = *g_pFixture;
    f.user = std::make_unique<NBScopedEnv>(kNBRegistryUserEnv, f.registry.Root());
    CKHRequestAdminQueryLDAPServersResp answer;
    auto records = std::make_unique<CHVLDAPDataRecordList>();
    const char* servers[] = {"North", "South"};
    for (int32_t i = 1; i <= kEntries; ++i) {
        auto record = std::make_unique<CHVLDAPDataRecord>(i % 2 + 1, servers[i % 2], "uid", "mail");
        // Names out of login order, so the sort has work to do.
        const std::string given = "Given" + std::to_string((i * 7919) % kEntries);
        const std::string surname = "Surname" + std::to_string(i);
        const std::string uid = "user" + std::to_string(100000 + i);
        SetValue(*record, "cn", given + " " + surname);
        SetValue(*record, "givenName", given);
        SetValue(*record, "sn", surname);
        SetValue(*record, "uid", uid);
        SetValue(*record, "mail", uid + "@example.test");
        SetValue(*record, "telephoneNumber", "+1 555 0100");
        f.cells.push_back(QString::fromStdString(given + " " + surname));
        f.cells.push_back(QString::fromStdString(uid));
        f.cells.push_back(QString::fromLatin1(servers[i % 2]));
        records->Append(std::move(record));
    }
    answer.m_records.Own(std::move(records));
    answer.m_errors.Own(std::make_unique<CNBStringList>());
    std::unique_ptr<CNBReqBuffer> buffer;
    answer.GetReqBuffer(&buffer);
    f.answer.assign(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

void BM_SearchRowsOwningEntries(benchmark::State& state) {
    CKHPreparedDoc doc(kMsgTypeKHAdminQueryLDAPServers, g_pFixture->answer);
    CKHSetupLDAPUserDlg dialog(nullptr, &doc, nullptr, nullptr);
    dialog.Prepare();
    auto* query = dialog.findChild<QPushButton*>("m_pbuttonQuery");
    auto* list = dialog.findChild<QTreeWidget*>("m_plistviewResults");
    for (auto _ : state) {
        // Each search clears the rows and entries of the one before.
        query->click();
        auto* first = dynamic_cast<CKHLDAPResultItem*>(list->topLevelItem(0));
        if (list->topLevelItemCount() != kEntries || first == nullptr ||
            first->GetRecord() == nullptr) {
            state.SkipWithError("the rows were not made");
            break;
        }
    }
}
BENCHMARK(BM_SearchRowsOwningEntries)->Unit(benchmark::kMillisecond);

void BM_Baseline_ReadTreeAndVector(benchmark::State& state) {
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.sortByColumn(0, Qt::AscendingOrder);
    tree.setSortingEnabled(true);
    const std::vector<QString>& cells = g_pFixture->cells;
    std::vector<std::unique_ptr<CHVLDAPDataRecord>> kept;
    for (auto _ : state) {
        CNBReqBuffer buffer;
        buffer.LoadReceived(g_pFixture->answer.data(),
                            static_cast<int32_t>(g_pFixture->answer.size()));
        std::unique_ptr<CNBRequest> read = CreateKeyholmMessage(buffer);
        auto* found = dynamic_cast<CKHRequestAdminQueryLDAPServersResp*>(read.get());
        if (found == nullptr) {
            state.SkipWithError("the answer was not read");
            break;
        }
        std::unique_ptr<CHVLDAPDataRecordList> records = found->m_records.Release();
        kept.clear();
        kept = records->TakeAll();
        tree.clear();
        tree.setSortingEnabled(false);
        QList<QTreeWidgetItem*> rows;
        rows.reserve(kEntries);
        for (size_t row = 0; row < static_cast<size_t>(kEntries); ++row) {
            rows.append(new QTreeWidgetItem(
                QStringList{cells[row * 3], cells[row * 3 + 1], cells[row * 3 + 2]}));
        }
        tree.addTopLevelItems(rows);
        tree.setSortingEnabled(true);
        benchmark::DoNotOptimize(kept.data());
    }
}
BENCHMARK(BM_Baseline_ReadTreeAndVector)->Unit(benchmark::kMillisecond);

}  // namespace kh_ldap_bench

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, kh_ldap_bench::BuildFixture,
        [&runs] {
            runs.Ratio("keyholm_admin_ldap_bench", "search_rows",
                       runs.RealSeconds("BM_SearchRowsOwningEntries"),
                       runs.RealSeconds("BM_Baseline_ReadTreeAndVector"), "<=", 2);
            delete kh_ldap_bench::g_pFixture;
            kh_ldap_bench::g_pFixture = nullptr;
        },
        &runs);
}
