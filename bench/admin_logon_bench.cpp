// The administration program's logon dialog offscreen on both servers as
// make run starts them, beside the same work done by hand in the same run:
// - BM_ConnectThroughDialog: "&Connect" pressed in the shown logon dialog
//   with the local administrator password: the connection opened, then the
//   connect request (1), the server-database check (286), the account-server
//   check (263) and the logon (72), until the dialog ends logged on.
// - BM_Baseline_FourMessagesByHand: the same connection and the same four
//   messages on a bare CNBBackendServer with the program's factory.
// Goal: the dialog within 1.2x of the baseline. Each iteration logs off and
// disconnects untimed. Has its own main: the QApplication and the servers
// come first.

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
#include "messages/lists/server_check_messages.h"
#include "messages/message_registry.h"
#include "serveradmin/shell/admin_app.h"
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
        app.m_bLoggedOn = true;
        app.LogoffAndDisconnect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectThroughDialog)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sends and waits, taking the answer's session id; false unless a success.
bool Ask(CNBBackendServer& backend, CNBRequest& request) {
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
        hello.SetClientKind(CNimbraAdminApp::kAdminClientKind);
        hello.SetKeyExchangeValue(CNimbraAdminApp::kConnectKeyValue);
        CNBRequestVerifyServerDbInited database;
        CNBRequestVerifyKeyholmConnection keyholm;
        CNBRequestAdminLogon logon;
        logon.m_strPassword = g_pRun->servers.GetLocalAdminPassword().c_str();
        if (!backend.Connect("127.0.0.1", port) || !Ask(backend, hello) ||
            !Ask(backend, database) || !Ask(backend, keyholm) || !Ask(backend, logon)) {
            state.SkipWithError("the logon by hand failed");
            return;
        }
        state.PauseTiming();
        CNBRequestAdminLogoff logoff;
        Ask(backend, logoff);
        backend.Disconnect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_FourMessagesByHand)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    run.app.reset();
    g_pRun = nullptr;
    return 0;
}
