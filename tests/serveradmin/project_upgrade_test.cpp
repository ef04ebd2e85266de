// The Projects window's upgrade against the real servers: an old 3.0e
// project whose user shares the global Administrator's login is upgraded
// with the conflicts asked for (the conflict decided in the conflicts
// dialog, 327 starts the run and the list is refreshed until the project is
// current), a cancelled step gives the server's upgrade state back, and
// selections that need no run send nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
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
#include "common/crypto/scramble.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "platform/registry/key_store.h"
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

// One user with the built-in global Administrator's login under other
// names (a conflict of the login only, for the administrator to decide),
// the login sealed under the issue server's own password store key.
Ver30Project ClashingProject(const std::string& serverKey) {
    Ver30Project p;
    const std::string login = nb_legacy_fixture::Ver20LoginName("Administrator", &serverKey);
    // idRecord Active idUsrGroup FirstName LastName LoginName Password dateLogout Notes
    // PhoneType1 PhoneNum1 PhoneType2 PhoneNum2 BetaSite Company Address EMailType EMailAddr
    // idTestConf IsCustomer
    p.Rows("USERS").push_back(
        {{"5", "T", "1", "Legacy", "Keeper", login, "", "",  "",
          "0", "",  "0", "",       "F",      "",    "", "0", "keeper@example.com",
          "0", "F"}});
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

    // The key the issue server made for its installation, which its reader
    // of old projects opens sealed columns with.
    std::string ServerKey() const {
        CNBKeyStore machine(NBRegHive::kMachine, Servers().Home().Path("registry"));
        std::string key;
        machine.GetText("Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server",
                        kPasswordStoreKeySetting, key);
        return key;
    }

    // The project written into the server's projects folder and added (83);
    // the server lists it although it is older (111).
    int32_t AddOldProject(const std::string& folder, const char* description) {
        const std::string dir = Servers().Home().Path("NBServDb/NBDbs/" + folder) + "/";
        fs::create_directories(dir);
        nb_legacy_fixture::WriteVer30Project(dir, ClashingProject(ServerKey()));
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
    ASSERT_FALSE(ServerKey().empty());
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
    // The server found the project user's login at the account server: one
    // row, Continue disabled until the conflict is merged.
    std::vector<std::string> row;
    bool continueBefore = true;
    bool continueAfter = false;
    std::string resolution;
    runner.Queue([&](QDialog& shown) {
        auto* conflicts = dynamic_cast<CConflictsDlg*>(&shown);
        ASSERT_NE(conflicts, nullptr) << shown.windowTitle().toStdString();
        CCustomListCtrl& list = conflicts->GetList();
        ASSERT_EQ(list.GetItemCount(), 1);
        for (int32_t column = 0; column < 6; ++column) {
            row.push_back(list.GetItemText(0, column).GetText());
        }
        auto* cont = UpgradeControl<QPushButton>(shown, CConflictsDlg::kIdContinue);
        ASSERT_NE(cont, nullptr);
        continueBefore = cont->isEnabled();
        list.clearSelection();
        list.SelectItem(0);
        runner.Queue([](QDialog& resolution) {
            UpgradeControl<QAbstractButton>(resolution, CConflictResolutionDlg::kIdMerge)->click();
            // "Keep keyholm user data": the global Administrator stays as it is.
            UpgradeControl<QComboBox>(resolution, CConflictResolutionDlg::kIdMergeOption)
                ->setCurrentIndex(0);
            UpgradeControl<QAbstractButton>(resolution, CConflictResolutionDlg::kIdOkButton)
                ->click();
        });
        conflicts->OnResolve();
        resolution = list.GetItemText(0, 6).GetText();
        continueAfter = cont->isEnabled();
        cont->click();
    });
    window.OnUpgrade();
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Confirm Project Upgrade",
                                                         "User Conflicts", "Conflict Resolution"}));
    EXPECT_FALSE(continueBefore);
    EXPECT_TRUE(continueAfter);
    // The login as the project stored it, read back by the server.
    EXPECT_EQ(row, (std::vector<std::string>{"Legacy 3.0", "Administrator", "Legacy", "Keeper",
                                             "keeper@example.com", "Username"}));
    EXPECT_EQ(resolution, "Merge user");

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
