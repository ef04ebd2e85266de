// The administration program's logon dialog and its options sheet's save
// offscreen on both servers as make run starts them, each beside the same
// work done by hand in the same run:
// - BM_ConnectThroughDialog: "&Connect" pressed in the shown logon dialog
//   with the local administrator password: the connection opened, then the
//   connect request (1), the server-database check (286), the account-server
//   check (263) and the logon (72), until the dialog ends logged on. Each
//   iteration logs off and disconnects untimed.
// - BM_Baseline_FourMessagesByHand: the same connection and the same four
//   messages on a bare CNBBackendServer with the program's factory.
// - BM_SaveThroughSheet: what OK does before the sheet closes, in a sheet
//   loaded for an administrator and shown with every tab opened: the
//   Server page's validation, every page's check and save into the
//   records, the location comparison and the save request (90); again and
//   again, as OK after a failed save would.
// - BM_Baseline_SaveByHand: the same 90 with the record and values of an
//   87 answer, on the same connection.
// - BM_OkThroughSheet, for the record: OK pressed in a sheet built, loaded
//   and opened untimed, so the save and Qt hiding the active sheet, with
//   the caches as building the sheet left them.
// Goals: the dialog and the sheet's save each within 1.2x of its baseline.
// The sheet's runs log on as Administrator by hand, untimed. Has its own
// main: the QApplication and the servers come first.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box_recorder.h"
#include "common/codepage.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/lists/server_check_messages.h"
#include "messages/message_registry.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_logon_by_hand.h"
#include "serveradmin/shell/login_dlg.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "admin_logon_bench: %s\n", what.c_str());
    std::abort();
}

struct SRun {
    NBRunHelperServers servers;
    NBTempFolder prefs;
    std::unique_ptr<CNimbraAdminApp> app;
    std::unique_ptr<CServerList> serverList;
    // No box may stop a run; one shown is a failure.
    CNBMessageBoxRecorder boxes;
};
SRun* g_pRun = nullptr;

void Fill(QWidget& dialog, int32_t id, const std::string& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(NBFindControl(&dialog, id))) {
        edit->setText(NBToQString(text.c_str()));
    }
}

void BM_ConnectThroughDialog(benchmark::State& state) {
    CNimbraAdminApp& app = *g_pRun->app;
    for (auto _ : state) {
        state.PauseTiming();
        CLoginDlg dialog(nullptr);
        dialog.SetServerList(g_pRun->serverList.get());
        dialog.show();
        Fill(dialog, CLoginDlg::kIdPassword, g_pRun->servers.GetLocalAdminPassword());
        state.ResumeTiming();
        qobject_cast<QPushButton*>(NBFindControl(&dialog, CLoginDlg::kIdConnect))->click();
        state.PauseTiming();
        if (dialog.result() != CLoginDlg::kResultLocalNoAdministrators ||
            !g_pRun->boxes.Texts().empty()) {
            state.SkipWithError("the dialog did not log on");
            return;
        }
        app.TakeLogonResult(dialog.result());
        app.LogoffAndDisconnect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectThroughDialog)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sends and waits, taking the answer's session id; false unless a success.
bool AskBare(CNBBackendServer& backend, CNBRequest& request) {
    std::unique_ptr<CNBRequest> answer;
    request.SetSessionId(backend.GetSessionId());
    const bool went = backend.TransactDefault(&request, answer);
    if (answer != nullptr && answer->GetSessionId() > 0) {
        backend.SetSessionId(answer->GetSessionId());
    }
    return went;
}

void BM_Baseline_FourMessagesByHand(benchmark::State& state) {
    CNBBackendServer backend(&GetAdminMessageFactory());
    backend.Init(true);
    const int32_t port = g_pRun->servers.GetIssueServerPort();
    for (auto _ : state) {
        CNBRequestConnect hello;
        CNimbraAdminApp::FillConnectRequest(hello);
        CNBRequestVerifyServerDbInited database;
        CNBRequestVerifyKeyholmConnection keyholm;
        CNBRequestAdminLogon logon;
        logon.m_strPassword = g_pRun->servers.GetLocalAdminPassword().c_str();
        if (!backend.Connect("127.0.0.1", port) || !AskBare(backend, hello) ||
            !AskBare(backend, database) || !AskBare(backend, keyholm) || !AskBare(backend, logon)) {
            state.SkipWithError("the logon by hand failed");
            return;
        }
        state.PauseTiming();
        CNBRequestAdminLogoff logoff;
        AskBare(backend, logoff);
        backend.Disconnect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_FourMessagesByHand)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sends through the application's connection; false unless a success.
bool Ask(CNBRequest& request, std::unique_ptr<CNBRequest>& answer) {
    return g_pRun->app->Transact(&request, answer);
}

// Logged on as an administrator for one benchmark's runs, so that the sheet
// has all its pages.
class CAdministratorSession {
public:
    CAdministratorSession() {
        if (NBAdminLogOnByHand(*g_pRun->app, g_pRun->servers.GetIssueServerPort(), "Administrator",
                               g_pRun->servers.GetAdminPassword().c_str()) != 0) {
            Fail("the logon as Administrator failed");
        }
    }
    ~CAdministratorSession() { g_pRun->app->LogoffAndDisconnect(); }
    CAdministratorSession(const CAdministratorSession&) = delete;
    CAdministratorSession& operator=(const CAdministratorSession&) = delete;
};

// A sheet loaded and shown with every tab opened, and the events of that
// let go as the event loop would, so that the timed part posts into a queue
// of its own turn only.
std::unique_ptr<COptionDlg> OpenedSheet() {
    auto sheet = std::make_unique<COptionDlg>(nullptr);
    if (!sheet->Prepare()) {
        return nullptr;
    }
    sheet->show();
    for (int32_t i = sheet->GetPageCount() - 1; i >= 0; --i) {
        sheet->SetActivePage(i);
    }
    QApplication::processEvents();
    return sheet;
}

void BM_SaveThroughSheet(benchmark::State& state) {
    const CAdministratorSession session;
    std::unique_ptr<COptionDlg> sheet = OpenedSheet();
    if (sheet == nullptr) {
        state.SkipWithError("the sheet did not load");
        return;
    }
    for (auto _ : state) {
        if (!sheet->Save()) {
            state.SkipWithError("the sheet did not save");
            return;
        }
    }
    if (!g_pRun->boxes.Texts().empty()) {
        state.SkipWithError("the sheet said something");
    }
}
BENCHMARK(BM_SaveThroughSheet)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Baseline_SaveByHand(benchmark::State& state) {
    const CAdministratorSession session;
    CNBRequestServerDbOptions load;
    std::unique_ptr<CNBRequest> answer;
    auto* loaded =
        Ask(load, answer) ? dynamic_cast<CNBRequestServerDbOptionsResp*>(answer.get()) : nullptr;
    if (loaded == nullptr || !loaded->m_options) {
        state.SkipWithError("the options did not load");
        return;
    }
    for (auto _ : state) {
        CNBRequestSaveServerDbOptions save;
        save.m_options.Lend(loaded->m_options.Get());
        save.m_nServerPort = loaded->m_nServerPort;
        save.m_nAccountServerPort = loaded->m_nAccountServerPort;
        save.m_strAccountServerAddress = loaded->m_strAccountServerAddress;
        save.m_connections.CopyFrom(loaded->m_connections);
        loaded->m_nextLocation.CopyTo(save.m_nextLocation);
        std::unique_ptr<CNBRequest> saved;
        if (!Ask(save, saved)) {
            state.SkipWithError("the save by hand failed");
            return;
        }
    }
}
BENCHMARK(BM_Baseline_SaveByHand)->UseRealTime()->Unit(benchmark::kMillisecond);

// For the record, no goal: OK pressed, so the save and Qt's hiding of the
// active sheet.
void BM_OkThroughSheet(benchmark::State& state) {
    const CAdministratorSession session;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<COptionDlg> sheet = OpenedSheet();
        if (sheet == nullptr) {
            state.SkipWithError("the sheet did not load");
            return;
        }
        QPushButton* ok = sheet->GetOkButton();
        state.ResumeTiming();
        ok->click();
        state.PauseTiming();
        if (sheet->result() != 1 || !g_pRun->boxes.Texts().empty()) {
            state.SkipWithError("the sheet did not save");
            return;
        }
        sheet.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OkThroughSheet)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    KeepNumericLocaleC();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // The servers are forked from the main thread, which outlives them.
    SRun run;
    run.servers.Start();
    if (!run.servers.IsRunning()) {
        Fail("the servers did not start: " + run.servers.Output());
    }
    run.app = std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, run.prefs.Root()),
                                                kSettingsKey);
    run.serverList = std::make_unique<CServerList>(CNBKeyStore(NBRegHive::kUser, run.prefs.Root()),
                                                   CServerList::GetClientServersKey());
    auto entry = std::make_unique<CServerEntry>();
    entry->m_strServerName = "Local";
    entry->m_strAddress = "127.0.0.1";
    entry->m_nPort = run.servers.GetIssueServerPort();
    run.serverList->Add(std::move(entry));
    g_pRun = &run;
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("admin_logon_bench", "connect_dialog_over_by_hand",
               runs.RealSeconds("BM_ConnectThroughDialog/real_time"),
               runs.RealSeconds("BM_Baseline_FourMessagesByHand/real_time"), "<", 1.2);
    runs.Ratio("admin_logon_bench", "sheet_save_over_by_hand",
               runs.RealSeconds("BM_SaveThroughSheet/real_time"),
               runs.RealSeconds("BM_Baseline_SaveByHand/real_time"), "<", 1.2);
    run.app.reset();
    g_pRun = nullptr;
    return 0;
}
