// The global users window over a prepared 2065 answer of 10,000 users: the
// answer read through the account server's factory into the document, the
// rows filled, sorted by "Name", every row selected with the buttons set
// once, then 1,000 users reselected by login name; against the same bytes
// read, a QTreeWidget filled with the same five texts per user (made
// before the run), sorted and selected, and a std::unordered_set
// membership loop over the 1,000 names.
// Goal: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_user_view_dlg.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "bench/bench_ratio.h"
#include "bench/keyholm_admin_prepared.h"
#include "bench/offscreen_bench_main.h"
#include "client/widgets/control_text.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/users/hv_user.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace kh_users_bench {

constexpr int32_t kUsers = 10000;
constexpr int32_t kReselected = 1000;

std::string Login(int32_t i) {
    return "user" + std::to_string(100000 + i);
}

struct SFixture {
    NBTempFolder registry;
    std::unique_ptr<NBScopedEnv> user;
    std::vector<uint8_t> answer;
    // Five texts per user, row by row.
    std::vector<QString> cells;
    CNBStringList reselect;
    std::vector<std::string> reselectNames;
};
SFixture* g_pFixture = nullptr;

void BuildFixture() {
    g_pFixture = new SFixture;
    SFixture& f = *g_pFixture;
    f.user = std::make_unique<NBScopedEnv>(kNBRegistryUserEnv, f.registry.Root());
    static const char* kDenied[] = {"", "2", "1,2"};
    CKHRequestAdminUserListResp answer;
    auto& users = answer.m_object.Make();
    for (int32_t i = 1; i <= kUsers; ++i) {
        auto* user = new CHVUser;
        user->SetRecordID(i);
        user->SetLoginName(Login(i).c_str());
        // Names out of login order, so the sort has work to do.
        user->SetLastName(("Last" + std::to_string((i * 7919) % kUsers)).c_str());
        user->SetFirstName(("First" + std::to_string(i)).c_str());
        user->SetCommandsDenied(kDenied[i % 3]);
        user->SetEnabled(i % 9 != 0);
        user->SetCustomer(i % 5 == 0);
        users.AddItem(user);
        f.cells.push_back(KHUserNameText(*user));
        f.cells.push_back(NBToQString(user->GetLoginName()));
        f.cells.push_back(KHUserKindText(*user));
        f.cells.push_back(KHUserAccessText(*user));
        f.cells.push_back(KHUserStatusText(*user));
    }
    for (int32_t i = 1; i <= kReselected; ++i) {
        f.reselectNames.push_back(Login(i * (kUsers / kReselected)));
        f.reselect.AddText(f.reselectNames.back().c_str());
    }
    std::unique_ptr<CNBReqBuffer> buffer;
    answer.GetReqBuffer(&buffer);
    f.answer.assign(buffer->GetData(), buffer->GetData() + buffer->GetLength());
}

void BM_UsersWindowFillSortSelect(benchmark::State& state) {
    CKHPreparedDoc doc(kMsgTypeKHAdminUserList, g_pFixture->answer);
    CKHUserViewDlg window(&doc, nullptr);
    auto* list = window.findChild<QTreeWidget*>("m_listviewUsers");
    for (auto _ : state) {
        window.FillUserList();
        list->sortItems(0, Qt::AscendingOrder);
        list->selectAll();
        list->clearSelection();
        window.SelectUsers(g_pFixture->reselect);
        if (list->topLevelItemCount() != kUsers || list->selectedItems().size() != kReselected) {
            state.SkipWithError("the window was not filled");
            break;
        }
    }
}
BENCHMARK(BM_UsersWindowFillSortSelect)->Unit(benchmark::kMillisecond);

void BM_Baseline_ReadTreeSortAndSet(benchmark::State& state) {
    QTreeWidget tree;
    tree.setColumnCount(5);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    const std::vector<QString>& cells = g_pFixture->cells;
    for (auto _ : state) {
        CNBReqBuffer buffer;
        buffer.LoadReceived(g_pFixture->answer.data(),
                            static_cast<int32_t>(g_pFixture->answer.size()));
        std::unique_ptr<CNBRequest> read = CreateKeyholmMessage(buffer);
        benchmark::DoNotOptimize(read.get());
        tree.clear();
        QList<QTreeWidgetItem*> rows;
        rows.reserve(kUsers);
        for (size_t row = 0; row < static_cast<size_t>(kUsers); ++row) {
            rows.append(new QTreeWidgetItem(QStringList{cells[row * 5], cells[row * 5 + 1],
                                                        cells[row * 5 + 2], cells[row * 5 + 3],
                                                        cells[row * 5 + 4]}));
        }
        tree.addTopLevelItems(rows);
        tree.sortItems(0, Qt::AscendingOrder);
        tree.selectAll();
        tree.clearSelection();
        const std::unordered_set<std::string> wanted(g_pFixture->reselectNames.begin(),
                                                     g_pFixture->reselectNames.end());
        int32_t found = 0;
        for (size_t row = 0; row < static_cast<size_t>(kUsers); ++row) {
            found += static_cast<int32_t>(wanted.count(cells[row * 5 + 1].toStdString()));
        }
        if (found != kReselected) {
            state.SkipWithError("the names were not found");
            break;
        }
    }
}
BENCHMARK(BM_Baseline_ReadTreeSortAndSet)->Unit(benchmark::kMillisecond);

}  // namespace kh_users_bench

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, kh_users_bench::BuildFixture,
        [&runs] {
            runs.Ratio("keyholm_admin_users_bench", "fill_sort_select",
                       runs.RealSeconds("BM_UsersWindowFillSortSelect"),
                       runs.RealSeconds("BM_Baseline_ReadTreeSortAndSet"), "<=", 2);
            delete kh_users_bench::g_pFixture;
            kh_users_bench::g_pFixture = nullptr;
        },
        &runs);
}
