// The desktop client's start-up on the offscreen platform, each beside its
// floor in the same run:
// - BM_InitInstanceToShownFrame: CNimbraApp::InitInstance to a shown main
//   frame after its first update pass, no project (the logon cancelled
//   through the modal runner); BM_Baseline_BareMainWindow: a QMainWindow
//   with the same menus, toolbars, status-bar panes and MDI area, shown.
//   Goal: at most 1.5x.
// - BM_AutoLoginToProjectOpen: InitInstance with "AutoLogin" on both servers
//   as make run starts them, to the project open; BM_Baseline_HeadlessLogon:
//   the windowless client's connect and logon on the same servers. Goal: at
//   most 1.2x.
// Has its own main: the servers fork from the main thread before the
// QApplication and the benchmarks.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/server_list.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/toolbar_images.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/codepage.h"
#include "common/wire/backend.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/temp_folder.h"

namespace {

class CCancelRunner : public CNBModalRunner {
public:
    int32_t Run(QDialog& dialog) override {
        (void)dialog;
        return 2;
    }
};

class CSilentBoxes : public CNBMessageBoxSeam {
public:
    int32_t Show(const char* text, uint32_t style, int32_t helpTopic,
                 const char* helpPage) override {
        std::fprintf(stderr, "client_startup_bench: box \"%s\"\n", text);
        (void)helpTopic, (void)helpPage;
        return NBDefaultMessageBoxAnswer(style);
    }
};

// The client with a program folder of its own, whose lexicon is the
// windowless client's, so both open the project alike.
class CBenchApp : public CNimbraApp {
public:
    std::string GetModuleFolder() const override;
};

struct SRun {
    NBRunHelperServers servers;
    NBTempFolder prefs;
};
SRun* g_pRun = nullptr;

std::string CBenchApp::GetModuleFolder() const {
    return g_pRun->prefs.Path("program/");
}

void SetAutoLogin(bool on) {
    CGeneralPrefs prefs;
    prefs.Load();
    prefs.GetLocalOptions().m_nAutoLogin = on ? 1 : 0;
    prefs.m_strLastServer = "Local";
    prefs.SetStoredLogin("Administrator", g_pRun->servers.GetAdminPassword().c_str(), 1);
    prefs.Save();
}

void RunInitInstance(benchmark::State& state, bool autoLogin) {
    SetAutoLogin(autoLogin);
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<CBenchApp>();
        state.ResumeTiming();
        if (!app->InitInstance() || app->HasProject() != autoLogin) {
            state.SkipWithError("the start-up did not end as asked");
            break;
        }
        QApplication::processEvents();
        state.PauseTiming();
        app->ExitInstance();
        app.reset();
        state.ResumeTiming();
    }
}

void BM_InitInstanceToShownFrame(benchmark::State& state) {
    // Preferences without a server entry: the logon has nothing to connect to.
    NBScopedEnv registry("NIMBRA_REGISTRY_USER", g_pRun->prefs.Path("empty-registry"));
    RunInitInstance(state, false);
}

void BM_Baseline_BareMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        QMainWindow frame;
        auto* area = new QMdiArea(&frame);
        frame.setCentralWidget(area);
        QMenu* menus[9];
        for (int i = 0; i < 9; ++i) {
            menus[i] = frame.menuBar()->addMenu(QString::fromLatin1(kNBMainMenus[i]));
        }
        auto* bar = new QToolBar(&frame);
        for (const NBCommand& command : NBCommands()) {
            auto* action = new QAction(QString::fromLatin1(command.text), &frame);
            if (command.image >= 0) {
                action->setIcon(QIcon(NBToolbarImage(command.image)));
                bar->addAction(action);
            }
            (command.menu != nullptr ? menus[0] : static_cast<QWidget*>(&frame))->addAction(action);
        }
        frame.addToolBar(bar);
        frame.addToolBar(new QToolBar(&frame));
        for (int pane = 0; pane < 6; ++pane) {
            frame.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("pane")));
        }
        frame.showMaximized();
        QApplication::processEvents();
    }
}

void BM_AutoLoginToProjectOpen(benchmark::State& state) {
    RunInitInstance(state, true);
}

void BM_Baseline_HeadlessLogon(benchmark::State& state) {
    NBTempFolder folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<CNBHeadlessClient>(folder.Root());
        state.ResumeTiming();
        if (!client->ConnectAndLogOn(g_pRun->servers.GetIssueServerPort(), "Administrator",
                                     g_pRun->servers.GetAdminPassword())) {
            state.SkipWithError(client->Failure().c_str());
            break;
        }
        state.PauseTiming();
        client->CloseProject();
        client->GetBackend().Disconnect();
        client.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_InitInstanceToShownFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareMainWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoLoginToProjectOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_HeadlessLogon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SRun run;
    run.servers.Start();
    if (!run.servers.IsRunning()) {
        std::fprintf(stderr, "client_startup_bench: the servers did not start\n%s\n",
                     run.servers.Output().c_str());
        return 1;
    }
    g_pRun = &run;
    NBScopedEnv registry("NIMBRA_REGISTRY_USER", run.prefs.Path("registry"));
    NBScopedEnv home("NIMBRA_HOME", run.prefs.Path("home"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char name[] = "client_startup_bench";
    char* qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    KeepNumericLocaleC();
    CCancelRunner runner;
    NBSetModalRunner(&runner);
    CSilentBoxes boxes;
    NBSetMessageBoxSeam(&boxes);
    std::filesystem::create_directories(run.prefs.Path("program/lexicons"));
    std::ofstream(run.prefs.Path("program/lexicons/") + CNBHeadlessClient::kAmericanLexicon)
        << CNBHeadlessClient::kDictionary << "\n";
    CServerList servers;
    auto entry = std::make_unique<CServerEntry>();
    entry->m_strServerName = "Local";
    entry->m_strAddress = "127.0.0.1";
    entry->m_nPort = run.servers.GetIssueServerPort();
    servers.Add(std::move(entry));
    {
        // The splash shows once per process: here, outside the timings.
        CBenchApp first;
        first.InitInstance();
        first.ExitInstance();
    }
    CNBRunsKept runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    runs.Ratio("client_startup_bench", "init_instance_vs_bare_main_window",
               runs.RealSeconds("BM_InitInstanceToShownFrame"),
               runs.RealSeconds("BM_Baseline_BareMainWindow"), "<=", 1.5);
    runs.Ratio("client_startup_bench", "auto_logon_vs_headless_logon",
               runs.RealSeconds("BM_AutoLoginToProjectOpen"),
               runs.RealSeconds("BM_Baseline_HeadlessLogon"), "<=", 1.2);
    NBSetMessageBoxSeam(nullptr);
    NBSetModalRunner(nullptr);
    g_pRun = nullptr;
    return 0;
}
