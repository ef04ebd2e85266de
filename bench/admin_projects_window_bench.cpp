// The Projects window over an 82 answer of 1,000 projects (native and RDBMS
// mixed) and 50 connections: the answer read through the program's
// factory, taken over by the window, filled with its six columns, then a
// selection remembered and restored by a second fill; against the same
// bytes read by the same factory and a QStandardItemModel filled with the
// same 6,000 texts (made before the run) and the rows' ids.
// Goal: within 2x of the baseline.

#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/offscreen_bench_main.h"
#include "client/widgets/control_text.h"
#include "common/req_buffer.h"
#include "messages/admin/server_log_messages.h"
#include "messages/message_registry.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/projects/project_list_ctrl.h"
#include "serveradmin/shell/admin_app.h"
#include "tests/support/temp_folder.h"

namespace {

// One encoded project list answer, built once, feeds both benchmarks, so each starts from
// identical bytes. BuildFixture makes the answer, then lets a real window show it and copies out
// the texts and row ids for the plain Qt model to use. The window benchmark fills, selects and
// fills again, and checks that the selection survived. The fixture hangs on a global pointer that
// must be set before either benchmark runs and is freed after the ratio is taken.
constexpr int32_t kProjects = 1000;
constexpr int32_t kConnections = 50;
constexpr int32_t kColumns = 6;
// A zero-based row in the middle of the list, so this is the 501st project shown.
constexpr int32_t kSelectedRow = 500;

// Members are destroyed from last to first, so the application goes before the settings folder its
// key store is rooted in. Keep that order when adding members.
struct SFixture {
    NBTempFolder settings;
    std::unique_ptr<CNimbraAdminApp> app;
    std::vector<uint8_t> answer;
    // The texts the window shows, row by row.
    std::vector<QString> cells;
    std::vector<int32_t> ids;
};
SFixture* g_pFixture = nullptr;

// Passed to the offscreen runner as a callback instead of being called from main directly, because
// the probe window below is made of Qt widgets, which need a QApplication to exist first.
void BuildFixture() {
    g_pFixture = new SFixture;
    SFixture& f = *g_pFixture;
    f.app =
        std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, f.settings.Root()),
                                          "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client");
    CNBRequestDataBaseListResp answer;
    for (int32_t i = 1; i <= kConnections; ++i) {
        auto* connection = new CNBDbRDBMSConnection;
        connection->SetRecordID(i);
        connection->m_strDataSource = ("Source" + std::to_string(i)).c_str();
        connection->m_strUserName = ("user" + std::to_string(i)).c_str();
        answer.m_connections.AddItem(connection);
    }
    auto projects = std::make_unique<CNBDbProjectList>();
    for (int32_t i = 1; i <= kProjects; ++i) {
        auto* project = new CNBDbProject;
        project->SetRecordID(i);
        const std::string name = "Project number " + std::to_string(i);
        project->m_strDescription = name.c_str();
        project->m_strDirectory = ("Project" + std::to_string(i)).c_str();
        project->m_strProjectVersion = "7.0";
        project->m_strLoadStatusText = "Loaded successfully";
        project->m_nListOrder = static_cast<int16_t>(i);
        project->m_bActive = i % 7 != 0;
        // Every third project is an RDBMS one, 333 of the 1,000. The connection id stays within 1
        // to 50, the ids given above: project 3 gets 4, project 150 gets 1 and project 999 gets
        // 50.
        if (i % 3 == 0) {
            project->m_nProjectType = CNBDbProject::kRDBMSProject;
            project->m_nConnectionId = i % kConnections + 1;
        }
        projects->AddInListOrder(project);
    }
    answer.m_projects.Own(std::move(projects));
    answer.m_nServerKind = 4;
    std::unique_ptr<CNBReqBuffer> buffer;
    answer.GetReqBuffer(&buffer);
    // The bytes are copied because the buffer and the answer end with this function, while every
    // round reads them again.
    f.answer.assign(buffer->GetData(), buffer->GetData() + buffer->GetLength());

    // What the window shows, for the baseline.
    CDataBaseDlg probe(nullptr);
    CNBReqBuffer read;
    read.LoadReceived(f.answer.data(), static_cast<int32_t>(f.answer.size()));
    std::unique_ptr<CNBRequest> made = CreateAdminMessage(read);
    probe.TakeProjectList(*dynamic_cast<CNBRequestDataBaseListResp*>(made.get()));
    probe.FillProjectList(false, false);
    CProjectListCtrl& list = probe.GetList();
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            // Cells are stored row after row, six to a row, so row 500, column 2 is at index 3002.
            // The baseline counts the same way.
            f.cells.push_back(NBToQString(list.GetItemText(row, column)));
        }
        f.ids.push_back(static_cast<int32_t>(list.GetItemData(row)));
    }
}

// Shared by both benchmarks, so decoding costs the same on each side. The buffer ends here and the
// message outlives it.
std::unique_ptr<CNBRequest> ReadAnswer() {
    CNBReqBuffer buffer;
    buffer.LoadReceived(g_pFixture->answer.data(), static_cast<int32_t>(g_pFixture->answer.size()));
    return CreateAdminMessage(buffer);
}

void BM_WindowReadFillAndReselect(benchmark::State& state) {
    // One window serves all rounds, so from the second round on the first fill replaces a list
    // that is already full.
    CDataBaseDlg dlg(nullptr);
    for (auto _ : state) {
        std::unique_ptr<CNBRequest> read = ReadAnswer();
        auto* answer = dynamic_cast<CNBRequestDataBaseListResp*>(read.get());
        // The cast also gives null for a null message, so one test covers both a failed read and
        // an answer of another type.
        if (answer == nullptr) {
            state.SkipWithError("the answer did not read");
            break;
        }
        dlg.TakeProjectList(*answer);
        dlg.FillProjectList(false, false);
        CProjectListCtrl& list = dlg.GetList();
        // Qt keeps the current item apart from the selected ones, so the row is made both before
        // the second fill.
        list.setCurrentIndex(list.Model().index(kSelectedRow, 0));
        list.SelectItem(kSelectedRow);
        dlg.FillProjectList(true, false);
        // The second fill passes true where the first passed false. Finding row 500 still selected
        // shows that the selection was really restored, and not just that the rows are there.
        if (list.GetItemCount() != kProjects || list.GetSelectedIndex() != kSelectedRow) {
            state.SkipWithError("the list was not filled");
            break;
        }
    }
}
BENCHMARK(BM_WindowReadFillAndReselect)->Unit(benchmark::kMillisecond);

void BM_Baseline_ReadAndStandardModel(benchmark::State& state) {
    QStandardItemModel model;
    for (auto _ : state) {
        std::unique_ptr<CNBRequest> read = ReadAnswer();
        benchmark::DoNotOptimize(read.get());
        // clear() also drops the row and column counts, so both are set again. Setting them up
        // front spares the model growing with each item.
        model.clear();
        model.setColumnCount(kColumns);
        model.setRowCount(kProjects);
        const std::vector<QString>& cells = g_pFixture->cells;
        for (int32_t row = 0; row < kProjects; ++row) {
            for (int32_t column = 0; column < kColumns; ++column) {
                // The model takes ownership of each item, and the next clear() deletes them.
                auto* item = new QStandardItem(cells[static_cast<size_t>(row * kColumns + column)]);
                if (column == 0) {
                    // The id is stored once per row, in the first column, matching the one item
                    // data value per row in the window's list.
                    item->setData(g_pFixture->ids[static_cast<size_t>(row)], Qt::UserRole);
                }
                model.setItem(row, column, item);
            }
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_Baseline_ReadAndStandardModel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CNBRunsKept runs;
    return NBRunOffscreenBenchmarks(
        argc, argv, BuildFixture,
        [&runs] {
            // The times are read only in this callback, once the benchmarks have run. It uses runs
            // by reference, which works because runs lives in main until the runner returns.
            runs.Ratio("admin_projects_window_bench", "read_fill_and_reselect",
                       runs.RealSeconds("BM_WindowReadFillAndReselect"),
                       runs.RealSeconds("BM_Baseline_ReadAndStandardModel"), "<=", 2);
            delete g_pFixture;
            g_pFixture = nullptr;
        },
        &runs);
}
