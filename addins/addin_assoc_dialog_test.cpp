/*
 * Checks that the association dialog lists projects over a connection it opens itself, with no
 * project document in the tests. The fixture stores two servers in a temporary user folder, and
 * each test queues a script that drives the dialog while its modal run blocks the test body. The
 * checks cover what the script sees inside the dialog, what the login holds afterwards and which
 * message boxes were recorded. Scripts must be queued before the call that opens their dialog.
 */
#include "addins/addin_assoc_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "common/dropdown_data.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_addin_assoc_dialog_test {

// The association dialog's own connection for the project list, against the
// issue server make run starts and a port where nothing listens.
class AddInAssocProjectListTest : public NBRunHelperSuite {
protected:
    // The members are built before SetUp runs, so the user folder already points into m_home and
    // the servers added here stay out of the real settings. The list itself is local: tests and
    // dialogs find the entries again through lists of their own.
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ASSERT_TRUE(m_home.Ok());
        m_nStoppedPort = NBFreeLoopbackPort();
        CServerList servers;
        for (const auto& [name, port] :
             {std::pair<const char*, int32_t>{"Local", Servers().GetIssueServerPort()},
              std::pair<const char*, int32_t>{"Stopped", m_nStoppedPort}}) {
            auto entry = std::make_unique<CServerEntry>();
            entry->m_strServerName = name;
            entry->m_strAddress = "127.0.0.1";
            entry->m_nPort = port;
            ASSERT_TRUE(servers.Add(std::move(entry)));
        }
    }

    // Must match the shown text exactly, including the \r\n between its two sentences and the port
    // picked for this run.
    std::string StoppedMessage() const {
        return "A connection to the Nimbra Pro server \"Stopped\" could not be established.\r\n"
               "Please verify that the Nimbra Pro server at address 127.0.0.1 and port " +
               std::to_string(m_nStoppedPort) + " is running.";
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_boxes.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    NBTempFolder m_home;
    // Declared after m_home because its initialiser calls m_home.Path, and members are initialised
    // in declaration order.
    NBScopedEnv m_userEnv{kNBRegistryUserEnv, m_home.Path("user")};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    int32_t m_nStoppedPort = 0;
};

TEST_F(AddInAssocProjectListTest, TheServersProjectsAreFetchedOnAConnectionOfItsOwn) {
    CServerList servers;
    CNBDropdownData projects;
    ASSERT_TRUE(CAddInOptionsAssocWS::FetchProjectList(*servers.FindByName("Local"), projects));
    ASSERT_GT(projects.GetCount(), 0);
    // Item positions start at 1, so the count is also the position of the last item: with three
    // projects this reads GetItemId(3).
    const int32_t lastId = projects.GetItemId(projects.GetCount());
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // The login's project is chosen; an unknown one gives the first.
    for (const int32_t projectId : {lastId, 987654}) {
        // The first round asks for the last project, which differs from the default choice as soon
        // as the server has two or more. The second asks for an id the list is expected not to
        // hold and must end on item 1.
        CLoginInfo login;
        login.m_strServerName = "Local";
        login.m_nProjectId = projectId;
        m_runner.Queue([&](QDialog& dialog) {
            auto* list = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, 1320));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->count(), projects.GetCount());
            EXPECT_EQ(list->GetSelectedId(), projectId == lastId ? lastId : projects.GetItemId(1));
            EXPECT_EQ(qobject_cast<QComboBox*>(NBFindControl(&dialog, 1319))->currentText(),
                      QStringLiteral("Local"));
            // The blanks around the name are deliberate: the login must come back with "ann", so
            // accepting has to trim the field.
            qobject_cast<QLineEdit*>(NBFindControl(&dialog, 1321))->setText(" ann ");
            dialog.accept();
        });
        CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, nullptr);
        ASSERT_EQ(dialog.DoModal(), kIdOk);
        EXPECT_EQ(login.m_nProjectId, projectId == lastId ? lastId : projects.GetItemId(1));
        EXPECT_STREQ(login.m_strUserName.GetText(), "ann");
        // The login was given an id and no name, so a filled name shows that the dialog wrote back
        // the chosen list entry.
        EXPECT_FALSE(login.m_strProjectName.IsEmpty());
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(AddInAssocProjectListTest, AStoppedServerIsNamedAndLeavesTheProjectsEmpty) {
    CLoginInfo login;
    login.m_strServerName = "Stopped";
    login.m_nProjectId = 2;
    m_runner.Queue([&](QDialog& dialog) {
        auto* projects = qobject_cast<QComboBox*>(NBFindControl(&dialog, 1320));
        EXPECT_EQ(projects->count(), 0);
        // Both boxes are recorded before the script runs, so the first fetch happens while the
        // dialog opens: one message from the failed connection, then one naming the server.
        EXPECT_EQ(Texts(),
                  (std::vector<std::string>{StoppedMessage(),
                                            "An error occurred contacting the server Stopped."}));
        // Choosing the running server fills the list; the stopped one empties it.
        auto* servers = qobject_cast<QComboBox*>(NBFindControl(&dialog, 1319));
        servers->setCurrentIndex(servers->findText(QStringLiteral("Local")));
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the test emits it to make the dialog react.
        Q_EMIT servers->activated(servers->currentIndex());
        EXPECT_GT(projects->count(), 0);
        EXPECT_GE(projects->currentIndex(), 0);
        servers->setCurrentIndex(servers->findText(QStringLiteral("Stopped")));
        Q_EMIT servers->activated(servers->currentIndex());
        EXPECT_EQ(projects->count(), 0);
        dialog.done(kIdCancel);
    });
    CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, nullptr);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    // Two boxes came while opening, none for the running server and one for going back to the
    // stopped one: 2 + 0 + 1 = 3. The second choice of the stopped server thus adds the connection
    // message alone.
    EXPECT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts().back(), StoppedMessage());
    EXPECT_EQ(m_boxes.Boxes().back().style, kMbOk | kMbIconExclamation);
    // Cancelled: the login is as it was.
    EXPECT_STREQ(login.m_strServerName.GetText(), "Stopped");
    // The script switched servers twice before cancelling, so unchanged values show that a choice
    // in the lists does not reach the login by itself.
    EXPECT_EQ(login.m_nProjectId, 2);
}

TEST_F(AddInAssocProjectListTest, ConfigureAddsAServerWhoseProjectsFollow) {
    // A user without any server set up.
    NBTempFolder fresh;
    // Replaces the fixture's user folder for this test, which hides the two servers SetUp stored
    // there.
    NBScopedEnv userEnv(kNBRegistryUserEnv, fresh.Path("user"));
    const std::string port = std::to_string(Servers().GetIssueServerPort());
    CLoginInfo login;
    m_runner.Queue([&](QDialog& dialog) {
        auto* servers = qobject_cast<QComboBox*>(NBFindControl(&dialog, 1319));
        auto* projects = qobject_cast<QComboBox*>(NBFindControl(&dialog, 1320));
        EXPECT_EQ(servers->count(), 0);
        EXPECT_EQ(projects->count(), 0);
        // Queued before the click on 1323 below, because that click returns after the set-up
        // dialog has closed. The script for the add dialog is nested in the same way, one level
        // deeper.
        m_runner.Queue([&](QDialog& setup) {
            m_runner.Queue([&](QDialog& add) {
                qobject_cast<QLineEdit*>(NBFindControl(&add, 1460))->setText("Local");
                qobject_cast<QLineEdit*>(NBFindControl(&add, 1461))->setText("127.0.0.1");
                qobject_cast<QLineEdit*>(NBFindControl(&add, 1462))
                    ->setText(QString::fromStdString(port));
                qobject_cast<QAbstractButton*>(NBFindControl(&add, kIdOk))->click();
            });
            qobject_cast<QAbstractButton*>(NBFindControl(&setup, 1436))->click();
            // Reached once the add dialog has closed with its new entry; OK then closes the set-up
            // dialog and control returns to the outer script.
            qobject_cast<QAbstractButton*>(NBFindControl(&setup, kIdOk))->click();
        });
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, 1323))->click();
        ASSERT_EQ(servers->count(), 1);
        // None was chosen before: none is now, and no projects yet.
        EXPECT_EQ(servers->currentIndex(), -1);
        EXPECT_EQ(projects->count(), 0);
        servers->setCurrentIndex(0);
        Q_EMIT servers->activated(0);
        EXPECT_GT(projects->count(), 0);
        dialog.done(kIdCancel);
    });
    CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, nullptr);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    // Exactly one box for the whole run: the notice that no servers exist. Adding the server and
    // fetching its projects must raise none.
    EXPECT_EQ(Texts(), std::vector<std::string>{kAssocNoServers});
    // Three dialogs were nested, and each must have been ended by its own script.
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

}  // namespace nb_addin_assoc_dialog_test
