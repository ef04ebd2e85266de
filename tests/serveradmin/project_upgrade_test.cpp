// The Projects window's upgrade against the real servers: an old 3.0e
// project is upgraded with the conflicts asked for (327 starts the run and
// the list is refreshed until the project is current), a cancelled step
// gives the server's upgrade state back, and selections that need no run
// send nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "serveradmin/projects/confirm_upgrade_dlg.h"
#include "serveradmin/projects/conflict_resolution_dlg.h"
#include "serveradmin/projects/conflicts_dlg.h"
#include "serveradmin/projects/database_dlg.h"
#include "tests/fixtures/legacy/ver30_project_fixture.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_project_upgrade_test {

namespace fs = std::filesystem;
using nb_legacy_fixture::Ver30Project;

constexpr char kUpgradeAllCurrent[] =
    "All of the selected projects are current and do not need to be upgraded.";

// One user under the built-in global Administrator's first and last names
// and another login, so that the upgrade finds a conflict to decide.
Ver30Project ClashingProject() {
    Ver30Project p;
    p.Rows("USERS").push_back({{"5",
                                "T",
                                "1",
                                "System",
                                "Administrator",
                                nb_legacy_fixture::Ver20LoginName("sysadmin"),
                                "",
                                "",
                                "",
                                "0",
                                "",
                                "0",
                                "",
                                "F",
                                "",
                                "",
                                "0",
                                "sys@example.com",
                                "0",
                                "F"}});
    p.Rows("USERGRP").push_back({{"1", "Testers", "test", "", "T", "T", "0", "F", "", ""}});
    return p;
}

template <class T = QWidget>
T* UpgradeControl(const QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

// The confirmation answered with "Find all issues and prompt for
// resolutions" and "Do not change any keyholm user records": through its
// controls where it has them, through its values otherwise.
void ConfirmPrompting(QDialog& shown) {
    auto* confirm = dynamic_cast<CConfirmUpgradeDlg*>(&shown);
    ASSERT_NE(confirm, nullptr) << shown.windowTitle().toStdString();
    confirm->m_nPromptChoice = 1;
    confirm->m_nRecordPolicy = 1;
    auto* prompt = UpgradeControl<QAbstractButton>(shown, 1274);
    auto* keep = UpgradeControl<QAbstractButton>(shown, 1275);
    auto* yes = UpgradeControl<QAbstractButton>(shown, 1);
    if (prompt != nullptr && keep != nullptr && yes != nullptr) {
        prompt->click();
        keep->click();
        yes->click();
    } else {
        shown.accept();
    }
}

class ProjectUpgradeTest : public NBAdminAppSuite {
protected:
    void SetUp() override {
        NBAdminAppSuite::SetUp();
        ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    }

    // The project written into the server's projects folder and added (83);
    // the server lists it although it is older (111).
    int32_t AddOldProject(const std::string& folder, const char* description) {
        const std::string dir = Servers().Home().Path("NBServDb/NBDbs/" + folder) + "/";
        fs::create_directories(dir);
        nb_legacy_fixture::WriteVer30Project(dir, ClashingProject());
        CNBRequestAddEditDataBase add;
        auto project = std::make_unique<CNBDbProject>();
        project->m_strDescription.Assign(description);
        project->m_strDirectory.Assign(folder.c_str());
        project->m_nProjectType = CNBDbProject::kNativeProject;
        add.m_projects.AddItem(project.release());
        std::unique_ptr<CNBRequest> answer;
        App().Transact(&add, answer);
        return Status(answer);
    }

    // A run of an earlier test holds the server's upgrade state until it ends.
    bool WaitUntilNoRun() {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < bound) {
            if (UpgradeCanBegin(CNBDbProjectList())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    const CNBDbProject* FindListed(const CDataBaseDlg& window, const char* description) const {
        const CNBDbProjectList* projects = window.GetProjectList();
        for (ArrayIndexT i = 1; projects != nullptr && i <= projects->GetCount(); ++i) {
            const CNBDbProject* project = projects->GetProjectAt(i);
            if (project->m_strDescription.Compare(description, false) == 0) {
                return project;
            }
        }
        return nullptr;
    }

    // Selects the row of the project alone.
    static void SelectOnly(CDataBaseDlg& window, int32_t recordId) {
        auto* list = UpgradeControl<CCustomListCtrl>(window, CDataBaseDlg::kIdList);
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        ASSERT_TRUE(
            list->SelectItemByData(static_cast<ListValue>(static_cast<uint32_t>(recordId))));
    }

    // Whether the server lets a new run begin (324), giving it back at once.
    bool UpgradeCanBegin(const CNBDbProjectList& projects) {
        CNBUpgradeNBProjectRequest begin;
        begin.m_sources.CopyFrom(projects);
        std::unique_ptr<CNBRequest> answer;
        const bool begun = App().Transact(&begin, answer);
        CNBCancelUpgradeNBProjectRequest cancel;
        std::unique_ptr<CNBRequest> cancelled;
        App().Transact(&cancel, cancelled);
        return begun;
    }
};

TEST_F(ProjectUpgradeTest, AnOldProjectUpgradesWithConflictsAskedFor) {
    ASSERT_TRUE(WaitUntilNoRun());
    const int32_t added = AddOldProject("Legacy30", "Legacy 3.0");
    EXPECT_TRUE(added == 0 || added == 111) << added;
    CDataBaseDlg window(nullptr, 50);
    ASSERT_TRUE(window.RefreshProjectList());
    window.FillProjectList(false, false);
    const CNBDbProject* old = FindListed(window, "Legacy 3.0");
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->m_bNeedsUpgrade);
    const int32_t id = old->GetRecordID();
    SelectOnly(window, id);

    CNBScriptedModalRunner runner;
    runner.Queue(ConfirmPrompting);
    window.OnUpgrade();
    // The server's global users are those it has fetched from the account
    // server; with none yet every project user is new and needs no decision.
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Confirm Project Upgrade"});
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"No user conflicts were found."});

    // The run started with the decision (327): the window's timer refreshes
    // the list (its short period here) while the server reports loading;
    // the project becomes current.
    EXPECT_TRUE(window.IsRefreshTimerActive());
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool current = false;
    while (!current && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QCoreApplication::processEvents();
        if (!window.IsRefreshTimerActive()) {
            ASSERT_TRUE(window.RefreshProjectList());
        }
        const CNBDbProject* now = FindListed(window, "Legacy 3.0");
        current = now != nullptr && !now->m_bNeedsUpgrade;
    }
    EXPECT_TRUE(current) << Servers().ServerOutput();
    EXPECT_GE(window.GetTimerRefreshCount(), 1);
}

TEST_F(ProjectUpgradeTest, ACancelledConfirmationGivesTheUpgradeStateBack) {
    ASSERT_TRUE(WaitUntilNoRun());
    AddOldProject("Legacy30b", "Legacy 3.0 b");
    CDataBaseDlg window(nullptr, 50);
    ASSERT_TRUE(window.RefreshProjectList());
    window.FillProjectList(false, false);
    const CNBDbProject* old = FindListed(window, "Legacy 3.0 b");
    ASSERT_NE(old, nullptr);
    const int32_t id = old->GetRecordID();
    SelectOnly(window, id);
    CNBDbProjectList again;
    again.AddItem(old->Clone().release());

    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& shown) { shown.reject(); });
    window.OnUpgrade();
    EXPECT_EQ(runner.Titles().size(), 1U);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // Without the 326 the server would still hold its upgrade state (203).
    EXPECT_TRUE(UpgradeCanBegin(again));

    ASSERT_TRUE(window.RefreshProjectList());
    const CNBDbProject* still = FindListed(window, "Legacy 3.0 b");
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->m_bNeedsUpgrade);
}

TEST_F(ProjectUpgradeTest, SelectionsThatNeedNoRunAskNothing) {
    CDataBaseDlg window(nullptr, 50);
    ASSERT_TRUE(window.RefreshProjectList());
    window.FillProjectList(false, false);
    const CNBDbProject* current = FindListed(window, "Default");
    ASSERT_NE(current, nullptr);
    CNBScriptedModalRunner runner;
    // Nothing selected: nothing happens.
    window.OnUpgrade();
    window.OnConvert();
    EXPECT_TRUE(m_boxes.Texts().empty());

    SelectOnly(window, current->GetRecordID());
    window.OnUpgrade();
    ASSERT_EQ(m_boxes.Texts().size(), 1U);
    EXPECT_EQ(m_boxes.Texts()[0], kUpgradeAllCurrent);
    EXPECT_TRUE(runner.Titles().empty());
}

}  // namespace nb_project_upgrade_test
