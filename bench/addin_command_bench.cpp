// The add-in's record commands on both servers as make run starts them (the
// run helper, a temporary home): what every issue-list command does before
// its window opens, the connection check (CHVWinAppBase::GetConnectedDocument:
// one keep-alive handshake through the document over loopback, the timer
// restarted), against a bare handshake request through the back end on the
// same connection. Goal: within 1.5x of the bare handshake.
// Has its own main: the QApplication and the servers come first.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "addins/addin_app.h"
#include "addins/addin_options.h"
#include "bench/bench_handshakes.h"
#include "bench/bench_ratio.h"
#include "client/shell/base/server_list.h"
#include "client/shell/db_doc.h"
#include "client/widgets/message_box_recorder.h"
#include "common/codepage.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/temp_folder.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "addin_command_bench: %s\n", what.c_str());
    std::abort();
}

CNBProAddInsApp* g_pApp = nullptr;

void BM_IssueListCommandCheck(benchmark::State& state) {
    for (auto _ : state) {
        if (g_pApp->GetConnectedDocument() == nullptr) {
            state.SkipWithError("the session was lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IssueListCommandCheck)->UseRealTime();

void BM_Baseline_BareHandshake(benchmark::State& state) {
    NBBenchBackendHandshakes(state, g_pApp->GetBackend());
}
BENCHMARK(BM_Baseline_BareHandshake)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    KeepNumericLocaleC();
    // The servers are forked from the main thread, which outlives them.
    NBRunHelperServers servers;
    servers.Start();
    if (!servers.IsRunning()) {
        Fail("the servers did not start: " + servers.Output());
    }
    NBTempFolder home;
    NBScopedEnv nimbraHome("NIMBRA_HOME", home.Root());
    NBScopedEnv machine("NIMBRA_REGISTRY_MACHINE", home.Path("machine"));
    NBScopedEnv user("NIMBRA_REGISTRY_USER", home.Path("user"));
    {
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = "Local";
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = servers.GetIssueServerPort();
        CServerList list;
        if (!list.Add(std::move(entry))) {
            Fail("the server list could not be written");
        }
    }
    // The program folder has no lexicons: the note about it is no failure.
    CNBMessageBoxRecorder boxes;
    auto app = std::make_unique<CNBProAddInsApp>();
    app->InitInstance();
    // Ticks come from the event loop, which does not run here.
    CLoginInfo login;
    login.m_strServerName = "Local";
    login.m_strUserName = "Administrator";
    login.m_strPassword = servers.GetAdminPassword().c_str();
    login.m_nProjectId = 1;
    app->LoginWithStoredInfo(login);
    if (app->GetDBDoc() == nullptr) {
        Fail("the add-in did not log on");
    }
    g_pApp = app.get();
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("addin_command_bench", "issue_list_check_over_bare_handshake",
               runs.RealSeconds("BM_IssueListCommandCheck/real_time"),
               runs.RealSeconds("BM_Baseline_BareHandshake/real_time"), "<", 1.5);
    g_pApp = nullptr;
    app.reset();
    return 0;
}
