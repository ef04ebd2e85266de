// The logon dialog and the project switch offscreen on both servers as make
// run starts them, each beside the windowless client's same work in the
// same run:
// - BM_ConnectThroughDialog: "&Connect" pressed in the shown logon dialog
//   until the project's document is open and installed;
//   BM_Baseline_HeadlessLogonAndOpen: the windowless client's project list,
//   logon and opening on the same open connection. Goal: within 1.1x (the
//   dialog's second project list stands for the windowless one's).
// - BM_SwitchThroughDialog: the switch dialog shown (its project list) and
//   "&Switch" pressed: the project closed and logged off, the logon and the
//   new document; BM_Baseline_HeadlessLogoffLogonAndOpen: the windowless
//   client's close and logoff, project list, logon and opening. Goal:
//   within 1.1x.
// Has its own main: the QApplication and the servers come first.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/shell/base/server_list.h"
#include "client/shell/db_doc.h"
#include "client/shell/login_dialog.h"
#include "client/shell/switch_db_dialog.h"
#include "client/widgets/control_id.h"
#include "common/codepage.h"
#include "common/wire/backend.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/temp_folder.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "logon_dialog_bench: %s\n", what.c_str());
    std::abort();
}

struct SRun {
    NBRunHelperServers servers;
    NBTempFolder prefs;
    std::unique_ptr<CNBHeadlessClient> client;
    std::unique_ptr<CServerList> serverList;
};
SRun* g_pRun = nullptr;

int32_t Port() {
    return g_pRun->servers.GetIssueServerPort();
}

const std::string& Password() {
    return g_pRun->servers.GetAdminPassword();
}

void Click(QWidget& dialog, int32_t id) {
    if (auto* button = qobject_cast<QPushButton*>(NBFindControl(&dialog, id))) {
        button->click();
    }
}

// Connected to the issue server and logged off, as after a closed project.
void Disconnected(benchmark::State& state, CNBHeadlessClient& client) {
    if (client.GetDBDoc() != nullptr && !client.CloseProject()) {
        state.SkipWithError("the project did not close");
    }
}

// Logged on to the project, as before a switch.
bool LoggedOn(benchmark::State& state, CNBHeadlessClient& client) {
    if (client.GetDBDoc() == nullptr &&
        !client.ConnectAndLogOn(Port(), "Administrator", Password())) {
        state.SkipWithError(client.Failure().c_str());
        return false;
    }
    return true;
}

// The dialog's document becomes the client's, as the application takes it.
bool Installed(benchmark::State& state, CNBHeadlessClient& client,
               std::unique_ptr<CDBDoc> document) {
    if (document == nullptr) {
        state.SkipWithError("no project was opened");
        return false;
    }
    client.InstallDocument(std::move(document));
    return true;
}

void BM_ConnectThroughDialog(benchmark::State& state) {
    CNBHeadlessClient& client = *g_pRun->client;
    CGeneralPrefs& prefs = client.GetPrefs();
    for (auto _ : state) {
        state.PauseTiming();
        Disconnected(state, client);
        prefs.SetStoredLogin("Administrator", Password().c_str(), 1);
        CLoginDialog dialog;
        dialog.SetServerList(g_pRun->serverList.get());
        dialog.SetPrefs(&prefs);
        dialog.SetBackend(&client.GetBackend());
        if (dialog.Prepare() != CLoginDialog::kShowDialog) {
            state.SkipWithError("the dialog did not come up");
            return;
        }
        dialog.show();
        state.ResumeTiming();
        Click(dialog, CLoginDialog::kIdConnect);
        if (!Installed(state, client, dialog.TakeDocument())) {
            return;
        }
    }
}
BENCHMARK(BM_ConnectThroughDialog)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Baseline_HeadlessLogonAndOpen(benchmark::State& state) {
    CNBHeadlessClient& client = *g_pRun->client;
    for (auto _ : state) {
        state.PauseTiming();
        Disconnected(state, client);
        state.ResumeTiming();
        if (!client.ConnectAndLogOn(Port(), "Administrator", Password())) {
            state.SkipWithError(client.Failure().c_str());
            return;
        }
    }
}
BENCHMARK(BM_Baseline_HeadlessLogonAndOpen)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SwitchThroughDialog(benchmark::State& state) {
    CNBHeadlessClient& client = *g_pRun->client;
    if (!LoggedOn(state, client)) {
        return;
    }
    for (auto _ : state) {
        CSwitchDBDialog dialog;
        dialog.SetPrefs(&client.GetPrefs());
        dialog.SetBackend(&client.GetBackend());
        dialog.show();
        if (auto* list =
                qobject_cast<QListWidget*>(NBFindControl(&dialog, CSwitchDBDialog::kIdProjects))) {
            list->setCurrentRow(0);
        }
        Click(dialog, CSwitchDBDialog::kIdSwitch);
        if (!Installed(state, client, dialog.TakeDocument())) {
            return;
        }
    }
}
BENCHMARK(BM_SwitchThroughDialog)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Baseline_HeadlessLogoffLogonAndOpen(benchmark::State& state) {
    CNBHeadlessClient& client = *g_pRun->client;
    if (!LoggedOn(state, client)) {
        return;
    }
    for (auto _ : state) {
        if (!client.CloseProject() ||
            !client.ConnectAndLogOn(Port(), "Administrator", Password())) {
            state.SkipWithError(client.Failure().c_str());
            return;
        }
    }
}
BENCHMARK(BM_Baseline_HeadlessLogoffLogonAndOpen)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepNumericLocaleC();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    // The servers are forked from the main thread, which outlives them.
    SRun run;
    run.servers.Start();
    if (!run.servers.IsRunning()) {
        Fail("the servers did not start: " + run.servers.Output());
    }
    run.client = std::make_unique<CNBHeadlessClient>(run.prefs.Root());
    run.serverList = std::make_unique<CServerList>(CNBKeyStore(NBRegHive::kUser, run.prefs.Root()),
                                                   CServerList::GetClientServersKey());
    auto entry = std::make_unique<CServerEntry>();
    entry->m_strServerName = "Local";
    entry->m_strAddress = "127.0.0.1";
    entry->m_nPort = run.servers.GetIssueServerPort();
    run.serverList->Add(std::move(entry));
    g_pRun = &run;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    run.client.reset();
    return 0;
}
