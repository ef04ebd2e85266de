// The server options sheet's save offscreen on both servers as make run
// starts them, beside the same request sent by hand in the same run:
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
// Goal: the sheet's save within 1.2x of the baseline. Has its own main: the
// QApplication and the servers come first.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_ratio.h"
#include "client/widgets/message_box_recorder.h"
#include "common/codepage.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_options_messages.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/shell/admin_app.h"
#include "tests/support/run_helper_servers.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "admin_options_save_bench: %s\n", what.c_str());
    std::abort();
}

struct SRun {
    NBRunHelperServers servers;
    NBTempFolder prefs;
    std::unique_ptr<CNimbraAdminApp> app;
    // No box may stop a run; one shown is a failure.
    CNBMessageBoxRecorder boxes;
};
SRun* g_pRun = nullptr;

// Sends through the application's connection; false unless a success.
bool Ask(CNBRequest& request, std::unique_ptr<CNBRequest>& answer) {
    return g_pRun->app->Transact(&request, answer);
}

// Logs the application on as an administrator, so that the sheet has all
// its pages.
void LogOn(CNimbraAdminApp& app, const NBRunHelperServers& servers) {
    CNBBackendServer& backend = app.GetBackend();
    if (!backend.Connect("127.0.0.1", servers.GetIssueServerPort())) {
        Fail("no connection");
    }
    CNBRequestConnect hello;
    hello.SetClientKind(CNimbraAdminApp::kAdminClientKind);
    hello.SetKeyExchangeValue(CNimbraAdminApp::kConnectKeyValue);
    CNBRequestAdminLogon logon;
    logon.m_strUserName = "Administrator";
    logon.m_strPassword = servers.GetAdminPassword().c_str();
    std::unique_ptr<CNBRequest> answer;
    if (!Ask(hello, answer) || !Ask(logon, answer)) {
        Fail("the logon as Administrator failed");
    }
    app.m_bLoggedOn = true;
    app.m_bLocalAdministrator = false;
}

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

// For the record, no goal: OK pressed, so the save and Qt's hiding of the
// active sheet.
void BM_OkThroughSheet(benchmark::State& state) {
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
void BM_Baseline_SaveByHand(benchmark::State& state) {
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
    g_pRun = &run;
    LogOn(*run.app, run.servers);
    CNBRunsKept runs;
    if (!NBRunKept(argc, argv, runs)) {
        return 1;
    }
    runs.Ratio("admin_options_save_bench", "sheet_save_over_by_hand",
               runs.RealSeconds("BM_SaveThroughSheet/real_time"),
               runs.RealSeconds("BM_Baseline_SaveByHand/real_time"), "<", 1.2);
    run.app->LogoffAndDisconnect();
    run.app.reset();
    g_pRun = nullptr;
    return 0;
}
