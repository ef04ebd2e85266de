// The Projects window against the real servers, as the built-in
// Administrator: the listed projects with their six columns, a native
// project created, moved, inactivated, removed and added back, an RDBMS
// project created in a fresh PostgreSQL database (the tables made on the
// way), a refused create that reopens the set-up dialog with what was
// entered, the refresh timer, a window that cannot fetch its list, and
// Delete as a server that offers it refuses a native project.
// The set-up dialog is mostly driven through its project: its own fields
// are its own tests'.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/base/desktop_seam_recorder.h"
#include "client/widgets/control_id.h"
#include "common/registry/program_keys.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "platform/registry/key_store.h"
#include "server/serverdb/db_list.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/projects/db_list_dlg.h"
#include "serveradmin/projects/db_set_dlg.h"
#include "serveradmin/projects/project_list_ctrl.h"
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"
#include "tests/fixtures/legacy/ver30_project_fixture.h"
#include "tests/server/admin_client.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/pg_test_database.h"
#include "tests/support/scripted_modal_runner.h"

namespace {

constexpr char kCreateDuplicate[] =
    "A project with the specified name already exists on the server.";

using nb_admin_client::CAdminClient;
using nb_admin_client::NBWithPgDatabase;

class ProjectsWindowTest : public NBWithPgDatabase<NBAdminAppSuite> {
protected:
    void SetUp() override {
        NBWithPgDatabase<NBAdminAppSuite>::SetUp();
        ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    }

    // Opens the window and hands it to the step; DoModal's result.
    int32_t RunWindow(const std::function<void(CDataBaseDlg&)>& step, int32_t refreshMs = 15000) {
        m_runner.Queue([&](QDialog& shown) { step(static_cast<CDataBaseDlg&>(shown)); });
        CDataBaseDlg dlg(nullptr, refreshMs);
        return dlg.DoModal();
    }
    // The set-up dialog's next run: the project as typed, then OK.
    void QueueSetUp(const std::function<void(CNBDbProject&)>& fill) {
        m_runner.Queue([fill](QDialog& shown) {
            auto& set = static_cast<CDBSetDlg&>(shown);
            fill(set.GetProject());
            set.done(kIdOk);
        });
    }
    static void Click(QWidget& dialog, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static int32_t RowOf(CDataBaseDlg& dlg, const char* description) {
        CProjectListCtrl& list = dlg.GetList();
        for (int32_t row = 0; row < list.GetItemCount(); ++row) {
            if (list.GetItemText(row, 1).Compare(description) == 0) {
                return row;
            }
        }
        return -1;
    }
    static void Select(CDataBaseDlg& dlg, int32_t row) {
        CProjectListCtrl& list = dlg.GetList();
        list.clearSelection();
        list.setCurrentIndex(list.Model().index(row, 0));
        list.SelectItem(row);
    }
    static std::string Cell(CDataBaseDlg& dlg, int32_t row, int32_t column) {
        return dlg.GetList().GetItemText(row, column).GetText();
    }
    static void Native(CNBDbProject& project, const char* name) {
        project.m_nProjectType = CNBDbProject::kNativeProject;
        project.m_strDescription = name;
        project.m_strDirectory = name;
    }
    // Stores a connection to the suite's PostgreSQL database as the options
    // sheet would, and answers it as the server lists it.
    std::unique_ptr<CNBDbRDBMSConnection> StoreConnection() {
        CNBRequestWithoutMembers<kMsgTypeServerDbOptions> ask;
        std::unique_ptr<CNBRequest> answer;
        EXPECT_TRUE(App().Transact(&ask, answer));
        auto* shown = dynamic_cast<CNBRequestServerDbOptionsResp*>(answer.get());
        if (shown == nullptr || !shown->m_options) {
            return nullptr;
        }
        for (ArrayIndexT i = 1; i <= shown->m_connections.GetCount(); ++i) {
            const CNBDbRDBMSConnection* c = shown->m_connections.GetConnectionAt(i);
            if (c->m_strDataSource.Compare(s_pDatabase->DataSource().c_str()) == 0) {
                return c->Clone();
            }
        }
        CNBRequestSaveServerDbOptions save;
        shown->m_options->CopyTo(save.m_options.Make());
        save.m_nServerPort = shown->m_nServerPort;
        save.m_nAccountServerPort = shown->m_nAccountServerPort;
        save.m_strAccountServerAddress = shown->m_strAccountServerAddress;
        shown->m_nextLocation.CopyTo(save.m_nextLocation);
        auto* sent = new CNBDbRDBMSConnection;
        sent->m_strDataSource = s_pDatabase->DataSource().c_str();
        sent->m_strUserName = s_pDatabase->User().c_str();
        sent->m_strPassword = s_pDatabase->Password().c_str();
        save.m_connections.AddItem(sent);
        std::unique_ptr<CNBRequest> saved;
        EXPECT_TRUE(App().Transact(&save, saved)) << CAdminClient::Text(saved);
        return StoreConnection();
    }
    // Refreshes (bounded) until the project is neither waiting nor loading.
    static bool Settle(CDataBaseDlg& dlg, const char* description) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            const int32_t row = RowOf(dlg, description);
            const CNBDbProject* project =
                row < 0 ? nullptr
                        : dlg.GetProjectList()->FindProject(
                              static_cast<int32_t>(dlg.GetList().GetItemData(row)));
            if (project != nullptr && project->m_nLoadStatus != kLoadStatusWaiting &&
                project->m_nLoadStatus != kLoadStatusLoading) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Click(dlg, CDataBaseDlg::kIdRefresh);
        }
        return false;
    }
    // Waits (bounded) for the events the window's timer needs.
    static void ProcessUntil(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    CNBScriptedModalRunner m_runner;
};

TEST_F(ProjectsWindowTest, TheProjectsCommandListsTheDefaultProjectWithItsSixColumns) {
    m_runner.Queue([](QDialog& shown) {
        auto& dlg = static_cast<CDataBaseDlg&>(shown);
        CProjectListCtrl& list = dlg.GetList();
        std::vector<std::string> headings;
        for (int32_t column = 0; column < list.GetColumnCount(); ++column) {
            headings.push_back(list.Model().Heading(column).toStdString());
        }
        EXPECT_EQ(headings, (std::vector<std::string>{"ID", "Description", "Version", "Status",
                                                      "Type", "Location"}));
        const int32_t row = RowOf(dlg, "Default");
        ASSERT_GE(row, 0);
        const CNBDbProject* project =
            dlg.GetProjectList()->FindProject(static_cast<int32_t>(list.GetItemData(row)));
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(Cell(dlg, row, 0), std::to_string(project->GetRecordID()));
        EXPECT_EQ(Cell(dlg, row, 2), project->m_strProjectVersion.GetText());
        EXPECT_FALSE(Cell(dlg, row, 3).empty());
        EXPECT_EQ(Cell(dlg, row, 3), project->m_strLoadStatusText.GetText());
        EXPECT_EQ(Cell(dlg, row, 4), "Nimbra Pro Native");
        EXPECT_EQ(Cell(dlg, row, 5), project->m_strDirectory.GetText());
        // Nothing is selected: the selection's buttons wait.
        EXPECT_FALSE(NBFindControl(&dlg, CDataBaseDlg::kIdEdit)->isEnabled());
        // A Linux server holds RDBMS projects.
        EXPECT_TRUE(NBFindControl(&dlg, CDataBaseDlg::kIdConvert)->isVisible());
        Click(dlg, CDataBaseDlg::kIdClose);
    });
    App().OnProjects();
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"Projects"});
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

// Before any project is removed: no folder is left to add.
TEST_F(ProjectsWindowTest, AddExistingWithNothingToAddSendsNothing) {
    RunWindow([&](CDataBaseDlg& dlg) {
        const int32_t rows = dlg.GetList().GetItemCount();
        m_runner.Queue([&](QDialog& shown) {
            Click(shown, CDBSetDlg::kIdBrowse);
            EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CDBListDlg::kNothingToAdd});
            shown.reject();
        });
        Click(dlg, CDataBaseDlg::kIdAddExisting);
        EXPECT_EQ(dlg.GetList().GetItemCount(), rows);
        Click(dlg, CDataBaseDlg::kIdClose);
    });
    EXPECT_TRUE(m_runner.AllStepsTaken());
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

TEST_F(ProjectsWindowTest, ANativeProjectIsCreatedMovedInactivatedRemovedAndAddedBack) {
    const int32_t result = RunWindow([&](CDataBaseDlg& dlg) {
        // Refused first: the name is taken; the dialog comes back with it.
        QueueSetUp([](CNBDbProject& project) { Native(project, "Default"); });
        std::string shownAgain;
        m_runner.Queue([&](QDialog& shown) {
            CNBDbProject& project = static_cast<CDBSetDlg&>(shown).GetProject();
            shownAgain = project.m_strDescription.GetText();
            Native(project, "Demo");
            shown.done(kIdOk);
        });
        Click(dlg, CDataBaseDlg::kIdCreate);
        EXPECT_EQ(shownAgain, "Default");
        // The server's refusal, in a plain box.
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk);
        ASSERT_TRUE(Settle(dlg, "Demo"));
        m_boxes.Clear();
        const int32_t row = RowOf(dlg, "Demo");
        ASSERT_GE(row, 1);
        EXPECT_EQ(Cell(dlg, row, 4), "Nimbra Pro Native");
        EXPECT_EQ(Cell(dlg, row, 5), "Demo");
        const auto demoId = dlg.GetList().GetItemData(row);

        // Up moves it and keeps it selected.
        Select(dlg, row);
        Click(dlg, CDataBaseDlg::kIdUp);
        EXPECT_EQ(RowOf(dlg, "Demo"), row - 1);
        EXPECT_EQ(dlg.GetList().GetSelectedIndex(), row - 1);
        EXPECT_EQ(dlg.GetList().GetSelectedData(), demoId);

        // Inactivate dims the row after the refresh; Activate brings it back.
        Click(dlg, CDataBaseDlg::kIdInactivate);
        EXPECT_TRUE(m_boxes.Texts().empty());
        ASSERT_TRUE(Settle(dlg, "Demo"));
        ASSERT_EQ(dlg.GetList().GetItemData(row - 1), demoId);
        EXPECT_EQ(dlg.GetList().RowLook(row - 1), EListRowLook::kDisabled);
        EXPECT_FALSE(dlg.GetProjectList()->FindProject(static_cast<int32_t>(demoId))->m_bActive);
        Select(dlg, row - 1);
        Click(dlg, CDataBaseDlg::kIdActivate);
        ASSERT_TRUE(Settle(dlg, "Demo"));
        EXPECT_EQ(dlg.GetList().RowLook(row - 1), EListRowLook::kNormal);

        // Remove asks, then the summary follows the refresh.
        m_boxes.Clear();
        m_boxes.QueueAnswer(kIdYes);
        Select(dlg, row - 1);
        Click(dlg, CDataBaseDlg::kIdRemove);
        ASSERT_EQ(m_boxes.Texts().size(), 2u);
        EXPECT_EQ(m_boxes.Texts()[0], CDataBaseDlg::kAskRemove);
        EXPECT_EQ(m_boxes.Texts()[1], CDataBaseDlg::kRemoved);
        EXPECT_EQ(RowOf(dlg, "Demo"), -1);
        EXPECT_FALSE(NBFindControl(&dlg, CDataBaseDlg::kIdRemove)->isEnabled());

        // Its folder is still on the server: added back as an existing one.
        m_boxes.Clear();
        QueueSetUp([](CNBDbProject& project) { Native(project, "Demo"); });
        Click(dlg, CDataBaseDlg::kIdAddExisting);
        EXPECT_TRUE(m_boxes.Texts().empty());
        ASSERT_TRUE(Settle(dlg, "Demo"));

        // Edit keeps what names the project's storage; a new description is
        // sent and listed.
        m_runner.Queue([&](QDialog& shown) {
            for (int32_t id : {CDBSetDlg::kIdProjectType, CDBSetDlg::kIdDirectory,
                               CDBSetDlg::kIdConnection, CDBSetDlg::kIdProjectName}) {
                EXPECT_FALSE(NBFindControl(&shown, id)->isEnabled()) << id;
            }
            auto* description =
                qobject_cast<QLineEdit*>(NBFindControl(&shown, CDBSetDlg::kIdDescription));
            ASSERT_NE(description, nullptr);
            description->setText(QStringLiteral("Demo renamed"));
            Click(shown, CDBSetDlg::kIdOkButton);
        });
        Select(dlg, RowOf(dlg, "Demo"));
        dlg.OnListDblClk();
        EXPECT_TRUE(m_boxes.Texts().empty());
        EXPECT_EQ(RowOf(dlg, "Demo"), -1);
        const int32_t renamed = RowOf(dlg, "Demo renamed");
        ASSERT_GE(renamed, 0);
        EXPECT_EQ(Cell(dlg, renamed, 5), "Demo");
        Click(dlg, CDataBaseDlg::kIdClose);
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_TRUE(m_runner.AllStepsTaken());
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

// An old project's folder added: the server keeps it (111 says it is old)
// and the window lists it without opening the set-up dialog again.
TEST_F(ProjectsWindowTest, AnOldProjectAddedIsListedAsNeedingAnUpgrade) {
    const std::string dir = Servers().Home().Path("NBServDb/NBDbs/Old30") + "/";
    std::filesystem::create_directories(dir);
    nb_legacy_fixture::WriteVer30Project(dir, nb_legacy_fixture::Ver30Project());
    RunWindow([&](CDataBaseDlg& dlg) {
        QueueSetUp([](CNBDbProject& project) {
            Native(project, "Old30");
            project.m_strDescription = "Old Thirty";
        });
        Click(dlg, CDataBaseDlg::kIdAddExisting);
        const int32_t row = RowOf(dlg, "Old Thirty");
        ASSERT_GE(row, 0);
        const CNBDbProject* project =
            dlg.GetProjectList()->FindProject(static_cast<int32_t>(dlg.GetList().GetItemData(row)));
        ASSERT_NE(project, nullptr);
        EXPECT_TRUE(project->m_bNeedsUpgrade);
        EXPECT_EQ(Cell(dlg, row, 2), project->m_strProjectVersion.GetText());
        Click(dlg, CDataBaseDlg::kIdClose);
    });
    // 111 is shown with the warning icon; a plain success shows nothing.
    ASSERT_LE(m_boxes.Boxes().size(), 1u);
    if (!m_boxes.Boxes().empty()) {
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    }
    EXPECT_EQ(m_runner.Titles().size(), 2u) << "the set-up dialog once";
    EXPECT_TRUE(m_runner.AllStepsTaken());
}

TEST_F(ProjectsWindowTest, AnRDBMSProjectGetsItsTablesMadeAndIsListedWithItsDataSource) {
    std::unique_ptr<CNBDbRDBMSConnection> stored = StoreConnection();
    ASSERT_NE(stored, nullptr) << Servers().ServerOutput();
    CNBDesktopRecorder desktop;
    bool vendorOffered = false;
    RunWindow([&](CDataBaseDlg& dlg) {
        ASSERT_NE(dlg.GetConnections().FindConnection(stored->GetRecordID()), nullptr);
        QueueSetUp([&](CNBDbProject& project) {
            project.m_nProjectType = CNBDbProject::kRDBMSProject;
            project.m_strDescription = "Remote";
            project.m_strDirectory = "Remote";
            project.m_strProjectName = "Remote";
            project.m_nConnectionId = stored->GetRecordID();
            project.m_connection.CopyFrom(*stored);
        });
        // 211: the database has no project tables; the vendor is asked.
        m_runner.Queue([&](QDialog& shown) {
            auto* vendors = qobject_cast<QComboBox*>(
                NBFindControl(&shown, CProjectRDBMSVendorDlg::kIdVendorList));
            ASSERT_NE(vendors, nullptr);
            const int at = vendors->findText(QStringLiteral("PostgreSQL"));
            ASSERT_GE(at, 0);
            vendorOffered = true;
            vendors->setCurrentIndex(at);
            Click(shown, CProjectRDBMSVendorDlg::kIdOk);
        });
        Click(dlg, CDataBaseDlg::kIdCreate);
        const int32_t row = RowOf(dlg, "Remote");
        ASSERT_GE(row, 0) << Servers().ServerOutput();
        EXPECT_EQ(Cell(dlg, row, 4), "RDBMS");
        EXPECT_EQ(Cell(dlg, row, 5), s_pDatabase->DataSource() + " : " + s_pDatabase->User());
        // The progress dialog is gone with the request.
        EXPECT_EQ(dlg.GetProgressDialog(), nullptr);
        Click(dlg, CDataBaseDlg::kIdClose);
    });
    EXPECT_TRUE(vendorOffered);
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
    EXPECT_EQ(s_pDatabase->Query("SELECT NBProjName FROM NBPROJECTS"), "Remote");
    // One progress dialog for the attempt, both sends; the second one's
    // status lines reached it.
    EXPECT_EQ(std::count(desktop.m_events.begin(), desktop.m_events.end(), "progress:  "), 1);
    EXPECT_GE(desktop.m_progressTexts.size(), 3u);
}

TEST_F(ProjectsWindowTest, TheRefreshTimerSkipsWhileTheConnectionIsInUseAndStopsAfterLoading) {
    RunWindow(
        [&](CDataBaseDlg& dlg) {
            // The projects have loaded: the window did not start the timer.
            EXPECT_FALSE(dlg.IsRefreshTimerActive());
            App().m_bConnectionInUse = true;
            dlg.StartRefreshTimer(5);
            QElapsedTimer spun;
            spun.start();
            while (spun.elapsed() < 100) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            EXPECT_EQ(dlg.GetTimerRefreshCount(), 0);
            EXPECT_TRUE(dlg.IsRefreshTimerActive());
            App().m_bConnectionInUse = false;
            ProcessUntil([&] { return !dlg.IsRefreshTimerActive(); });
            EXPECT_FALSE(dlg.IsRefreshTimerActive());
            EXPECT_EQ(dlg.GetTimerRefreshCount(), 1);
            Click(dlg, CDataBaseDlg::kIdClose);
        },
        5);
}

TEST_F(ProjectsWindowTest, AListThatCannotBeFetchedClosesTheWindow) {
    // A refresh that fails closes the open window with 3.
    const int32_t closed = RunWindow([&](CDataBaseDlg& dlg) {
        App().GetBackend().Disconnect();
        Click(dlg, CDataBaseDlg::kIdRefresh);
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(closed, CDataBaseDlg::kResultRefreshFailed);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk);
    // Without a connection the window does not open at all.
    m_boxes.Clear();
    CDataBaseDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), CDataBaseDlg::kResultRefreshFailed);
    EXPECT_EQ(m_runner.Titles().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes().size(), 1u);
}

// The issue server reads its settings once, as it starts: the setting that
// offers Delete of RDBMS projects takes a restart, and another puts the
// server back as the suite's other tests know it.
TEST_F(ProjectsWindowTest, DeleteOfferedByTheServerRefusesANativeProjectWithoutSending) {
    const auto restartWithDestroyable = [&](bool destroyable) {
        App().LogoffAndDisconnect();
        CNBKeyStore store(NBRegHive::kMachine, Servers().Home().Path("registry"));
        const std::string key = GetProgramKeyPath(NBProgram::kIssueServer);
        ASSERT_TRUE(destroyable ? store.SetText(key, "DestroyRDBMSProj", "1")
                                : store.DeleteValue(key, "DestroyRDBMSProj"));
        Servers().Restart();
        ASSERT_TRUE(Servers().IsRunning()) << Servers().Output() << Servers().Log();
        ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    };
    ASSERT_NO_FATAL_FAILURE(restartWithDestroyable(true));
    RunWindow([&](CDataBaseDlg& dlg) {
        QWidget* remove = NBFindControl(&dlg, CDataBaseDlg::kIdDelete);
        ASSERT_NE(remove, nullptr);
        EXPECT_TRUE(remove->isVisible());
        // Offered beside Convert on a server that holds RDBMS projects.
        EXPECT_TRUE(NBFindControl(&dlg, CDataBaseDlg::kIdConvert)->isVisible());
        const int32_t row = RowOf(dlg, "Default");
        ASSERT_GE(row, 0);
        Select(dlg, row);
        EXPECT_TRUE(remove->isEnabled());
        App().m_bRequestSent = false;
        Click(dlg, CDataBaseDlg::kIdDelete);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CDataBaseDlg::kDeleteNative});
        EXPECT_FALSE(App().m_bRequestSent.load()) << "nothing sent";
        EXPECT_GE(RowOf(dlg, "Default"), 0);
        Click(dlg, CDataBaseDlg::kIdClose);
    });
    // No confirmation came between.
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"Projects"});
    EXPECT_EQ(m_runner.LeftOpen(), 0);
    ASSERT_NO_FATAL_FAILURE(restartWithDestroyable(false));
    RunWindow([&](CDataBaseDlg& dlg) {
        EXPECT_FALSE(NBFindControl(&dlg, CDataBaseDlg::kIdDelete)->isVisible());
        Click(dlg, CDataBaseDlg::kIdClose);
    });
}

}  // namespace
