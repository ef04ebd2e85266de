// The add dialog's fill of global accounts: 40,000 global users (a tenth of
// them customers, a tenth inactive) against a project of 5,000 users, 2,500
// of whose logins equal a global user's in another case.
// BM_FillGlobalUserList: CAddGlobalUsersDlg::FillList as the dialog runs it
// before it shows: the list sorted with the lookup in its own order (the
// login names without case: the issue server's answer comes in that order
// and says so in its header), the
// project's logins folded into a set, and the rows of the users the project
// lacks put into the list control. The fetch is a seam of the dialog: it
// hands over a fresh list that points into users made once, built while the
// timer is paused, so the figure is the fill's and not the server's or the
// heap's.
// Baseline BM_Baseline_SortSetModel: std::sort of the same login names
// (without case), a std::unordered_set of the lower-cased project logins and a
// QStandardItemModel filled with the same rows (three texts and the id).
// Goal: within 1.5x of the baseline.

#include <benchmark/benchmark.h>

#include <strings.h>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QStandardItemModel>

#include "client/shell/db_doc.h"
#include "client/shell/dialogs/add_global_users_dlg.h"
#include "client/shell/dialogs/global_user_choice.h"
#include "client/shell/dialogs/global_user_test_fixture.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/hv_user.h"
#include "model/users/user_base.h"

namespace {

constexpr int32_t kGlobals = 40000;
constexpr int32_t kProjectUsers = 5000;
// The issue server keeps its copy of the global users by login name, and
// its answer says so in the list's header.
constexpr int32_t kSortByLoginName = 3;

std::string Login(int64_t n) {
    return "user" + std::to_string(n * 7919 % 100003);
}

struct FillBenchData {
    std::vector<std::unique_ptr<CHVUser>> globals;
    std::unique_ptr<CDBDoc> document;

    FillBenchData() {
        const char* firsts[] = {"Ada", "Grace", "Alan", "Edsger", "Barbara", "Ken", "Niklaus"};
        for (int32_t n = 0; n < kGlobals; ++n) {
            const std::string login = Login(n);
            const std::string last = "Surname" + std::to_string(int64_t{n} * 104729 % kGlobals);
            const std::string mail = login + "@example.com";
            const NBGlobalUserSpec spec = {
                n + 1,       firsts[n % 7], last.c_str(), login.c_str(),
                n % 10 == 3, n % 10 != 5,   false,        n % 4 != 0 ? mail.c_str() : nullptr};
            std::unique_ptr<CHVUser> user = NBMakeGlobalUser(spec);
            globals.push_back(std::move(user));
        }
        // The server's copy is kept in login order, and so it is sent.
        std::sort(globals.begin(), globals.end(), [](const auto& a, const auto& b) {
            return strcasecmp(a->GetLoginName().GetText(), b->GetLoginName().GetText()) < 0;
        });
        CNBRequestLogon request;
        CNBRequestLogonResp logon(request);
        CNBLookup& lookup = logon.m_lookup.Make();
        lookup.SetNameFormat(kNameOrderLastFirst);
        auto* users = new CUserBaseList;
        for (int32_t n = 0; n < kProjectUsers; ++n) {
            auto* user = new CUserBase;
            user->SetRecordID(n + 1);
            // Every other one takes a global user's login, upper-cased.
            std::string login = n % 2 == 0 ? Login(n * 8) : "local" + std::to_string(n);
            for (char& c : login) {
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            }
            user->SetLoginName(login.c_str());
            users->AppendItem(reinterpret_cast<ListValue>(user));
        }
        lookup.SetList(kItemKindUser, users, true);
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        logon.m_options.Make();
        document = std::make_unique<CDBDoc>();
        document->OpenDocument(1, logon, nullptr);
    }

    // The fetched list: the users in the server's order (by login name),
    // not owned, with the header the issue server's copy has.
    std::unique_ptr<CHVUserList> Fetched() const {
        auto list = std::make_unique<CHVUserList>();
        list->SetOwnsItems(false);
        list->SetPrimarySortField(kSortByLoginName);
        for (const auto& user : globals) {
            list->AppendItem(reinterpret_cast<ListValue>(user.get()));
        }
        return list;
    }
};

const FillBenchData& Data() {
    static const FillBenchData* data = new FillBenchData;  // outlives the benchmarks
    return *data;
}

class CBenchAddGlobalUsersDlg : public CAddGlobalUsersDlg {
public:
    std::unique_ptr<CHVUserList> m_pNext;

protected:
    std::unique_ptr<CHVUserList> FetchGlobalUsers(CDBDoc&) override { return std::move(m_pNext); }
};

void BM_FillGlobalUserList(benchmark::State& state) {
    const FillBenchData& data = Data();
    CBenchAddGlobalUsersDlg dialog;
    dialog.SetTarget(data.document.get(), kItemKindUser);
    dialog.m_pNext = data.Fetched();
    dialog.OnInitDialog();
    for (auto _ : state) {
        state.PauseTiming();
        dialog.m_pNext = data.Fetched();
        state.ResumeTiming();
        dialog.FillList();
        benchmark::DoNotOptimize(dialog.List().GetItemCount());
    }
    state.counters["rows"] = dialog.List().GetItemCount();
}
BENCHMARK(BM_FillGlobalUserList)->Unit(benchmark::kMillisecond);

void BM_Baseline_SortSetModel(benchmark::State& state) {
    const FillBenchData& data = Data();
    struct Entry {
        std::string login;
        std::string name;
        const CHVUser* user;
    };
    std::vector<Entry> unsorted;
    for (const auto& user : data.globals) {
        CNBString name;
        user->GetFullName(name, kNameOrderLastFirst);
        unsorted.push_back({user->GetLoginName().GetText(), name.GetText(), user.get()});
    }
    const CItemToZazizList* project =
        data.document->GetLookup()->GetListInSlot(CNBLookup::kListUsers);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Entry> entries = unsorted;
        state.ResumeTiming();
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return strcasecmp(a.login.c_str(), b.login.c_str()) < 0;
        });
        std::unordered_set<std::string> taken;
        for (ArrayIndexT i = 1; i <= project->GetCount(); ++i) {
            taken.insert(CNBProjectLoginSet::Fold(
                static_cast<const CUserBase*>(project->GetItemAt(i))->GetLoginName()));
        }
        QStandardItemModel model(0, 3);
        for (const Entry& entry : entries) {
            const CHVUser& user = *entry.user;
            if (user.IsDeleted() || user.IsCustomer() || !user.IsActive() ||
                taken.count(CNBProjectLoginSet::Fold(user.GetLoginName())) != 0) {
                continue;
            }
            const CEmail* mail = user.GetEmails().GetEntry(1);
            auto* name = new QStandardItem(QString::fromLatin1(entry.name.c_str()));
            name->setData(user.GetRecordID(), Qt::UserRole);
            model.appendRow(
                {name, new QStandardItem(QString::fromLatin1(user.GetLoginName().GetText())),
                 new QStandardItem(
                     QString::fromLatin1(mail != nullptr ? mail->GetText().GetText() : " "))});
        }
        rows = model.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Baseline_SortSetModel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
