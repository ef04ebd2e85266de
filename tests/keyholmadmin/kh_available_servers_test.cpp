// The search for account servers on the network, against a real account
// server that listens on 127.0.0.2 as one elsewhere would (answers from
// 127.0.0.1 are this computer's own and dropped): the found rows, saving
// one under a name, and the server list dialog's Find.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_available_servers_dlg.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/admin/kh_setup_server_dlg.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/nb_registry.h"
#include "tests/support/account_server_elsewhere.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace kh_available_servers_test {

// Runs the search dialog and the server list dialog against one account server shared by the
// suite, while each test has a user hive in a temporary folder. SetDiscovery writes into that hive
// where the search is to ask, so it has to come before the dialog runs. The dialogs are modal:
// their checks sit in steps queued on the runner beforehand, in the order in which the dialogs
// open, and what was stored is checked after exec returns.
class KHAvailableServersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pElsewhere = new CAccountServerElsewhere();
        // Only kept here; SetUp asserts it and prints the server's output, so each test tells why
        // it could not run.
        s_bRunning = s_pElsewhere->Start();
    }
    static void TearDownTestSuite() {
        delete s_pElsewhere;
        s_pElsewhere = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(s_bRunning) << s_pElsewhere->Output();
        ASSERT_TRUE(m_folder.Ok());
        SetDiscovery(CAccountServerElsewhere::kAddress, s_pElsewhere->GetDiscoveryPort());
    }

    // The port is stored as text, like the address. A later call replaces the values, which lets a
    // test point the search elsewhere after SetUp.
    static void SetDiscovery(const char* address, int32_t port) {
        CNBRegistry settings(NBProgram::kAccountServerAdmin);
        ASSERT_TRUE(settings.SetValue("DiscoveryAddress", address, 0));
        ASSERT_TRUE(settings.SetValue("DiscoveryPort", std::to_string(port).c_str(), 0));
    }

    // Made on first use, so after SetUp has written the discovery settings into the test's hive.
    // Entries added through it are in place before a dialog opens on it.
    CKHAdminDoc& Doc() {
        if (!m_pDoc) {
            m_pDoc = std::make_unique<CKHAdminDoc>();
        }
        return *m_pDoc;
    }

    static QString ElsewherePort() { return QString::number(s_pElsewhere->GetPort()); }

    template <class T>
    static T* Find(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The columns are address, port and saved name. A missing row gives an empty list, so a
    // comparison fails with a readable message instead of reading through null.
    static QStringList Row(QTreeWidgetItem* row) {
        return row == nullptr ? QStringList{}
                              : QStringList{row->text(0), row->text(1), row->text(2)};
    }

    static inline CAccountServerElsewhere* s_pElsewhere = nullptr;
    static inline bool s_bRunning = false;

    // The order of these members matters. The folder exists before the variable names it, and on
    // destruction the document goes first, while its hive is still there.
    NBTempFolder m_folder;
    NBScopedEnv m_env{kNBRegistryUserEnv, m_folder.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CKHAdminDoc> m_pDoc;
};

TEST_F(KHAvailableServersTest, AFoundServerIsAddedUnderANameAndThenOffersEdit) {
    CNBScriptedModalRunner runner;
    QTreeWidget* list = nullptr;
    QPushButton* add = nullptr;
    // The two edit dialogs open inside this step, one for each click on the button, so the steps
    // queued second and third run before this one ends.
    runner.Queue([&](QDialog& found) {
        list = Find<QTreeWidget>(found, "m_listviewServers");
        add = Find<QPushButton>(found, "m_buttonAdd");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(Row(list->topLevelItem(0)),
                  (QStringList{CAccountServerElsewhere::kAddress, ElsewherePort(), ""}));
        // The only found row is selected without a click, which is why the button is enabled at
        // once.
        EXPECT_TRUE(list->topLevelItem(0)->isSelected());
        EXPECT_EQ(add->text(), "&Add");
        EXPECT_TRUE(add->isEnabled());
        // Returns after the Add Keyholm dialog has closed, so the row can be checked for its new
        // name right away.
        add->click();
        EXPECT_EQ(Row(list->topLevelItem(0)),
                  (QStringList{CAccountServerElsewhere::kAddress, ElsewherePort(), "Elsewhere"}));
        EXPECT_EQ(add->text(), "&Edit");
        // Edit opens the saved entry, whose address and port may be changed.
        add->click();
        // The button follows the selection: with no row selected it goes back to a disabled Add,
        // although the row in the list has a saved name.
        list->clearSelection();
        EXPECT_FALSE(add->isEnabled());
        EXPECT_EQ(add->text(), "&Add");
        Find<QPushButton>(found, "m_buttonClose")->click();
    });
    runner.Queue([&](QDialog& edit) {
        // While a found server is being added, its address and port are those that answered and
        // cannot be changed; only the name is open. The next step shows the address enabled once
        // the entry is saved.
        EXPECT_FALSE(Find<QLineEdit>(edit, "m_lineeditAddress")->isEnabled());
        EXPECT_FALSE(Find<QLineEdit>(edit, "m_lineeditPort")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditAddress")->text(),
                  CAccountServerElsewhere::kAddress);
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditPort")->text(), ElsewherePort());
        Find<QLineEdit>(edit, "m_lineeditName")->setText("Elsewhere");
        Find<QPushButton>(edit, "m_buttonOk")->click();
    });
    runner.Queue([&](QDialog& edit) {
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditName")->text(), "Elsewhere");
        EXPECT_TRUE(Find<QLineEdit>(edit, "m_lineeditAddress")->isEnabled());
        // Cancel leaves the saved entry as it was, so the checks at the end see what the Add
        // dialog stored.
        Find<QPushButton>(edit, "m_buttonCancel")->click();
    });
    // The probe's own reply wait: the answer of a server on busy cores may
    // take more than a short one.
    CKHAvailableServersDlg found(&Doc(), nullptr);
    // Closing this dialog counts as rejected even though a server was added; the result tells
    // nothing about what was saved.
    EXPECT_EQ(found.exec(), QDialog::Rejected);
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Available Keyholms", "Add Keyholm", "Edit Keyholm"}));
    EXPECT_EQ(runner.LeftOpen(), 0);
    // A list of its own, not the document's, so the entry must have reached the hive.
    CKHServerEntryList stored;
    ASSERT_EQ(stored.GetCount(), 1u);
    // GetAt counts from 1: with a count of 1 the only entry is number 1.
    EXPECT_EQ(stored.GetAt(1)->GetName(), "Elsewhere");
    EXPECT_EQ(stored.GetAt(1)->GetAddress(), CAccountServerElsewhere::kAddress);
    EXPECT_EQ(stored.GetAt(1)->GetPort(), s_pElsewhere->GetPort());
}

// Find from the server list: a found server saved already shows its name
// and offers Edit; the list keeps its selected row afterwards.
TEST_F(KHAvailableServersTest, FindFromTheServerListShowsTheSavedName) {
    ASSERT_TRUE(Doc().GetServerList()->Add(new CKHServerEntry("Local", "127.0.0.1", 5100, 0, 0)));
    // Has the address and port of the running server, so the row found by the search can be
    // matched to this entry and show its name.
    ASSERT_TRUE(Doc().GetServerList()->Add(new CKHServerEntry(
        "Far", CAccountServerElsewhere::kAddress, s_pElsewhere->GetPort(), 0, 0)));
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& setup) {
        auto* servers = Find<QListWidget>(setup, "m_listServers");
        // The second row, counted from 0. It is not the first, so a selection falling back to the
        // top would be noticed below.
        servers->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        Find<QPushButton>(setup, "m_buttonFind")->click();
        // Runs after the search dialog has closed again. If nothing is selected, value(0) gives
        // null and the check fails without reading past the end.
        EXPECT_EQ(servers->selectedItems().value(0), servers->item(1));
        Find<QPushButton>(setup, "m_buttonClose")->click();
    });
    runner.Queue([&](QDialog& found) {
        auto* list = Find<QTreeWidget>(found, "m_listviewServers");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(2), "Far");
        EXPECT_EQ(Find<QPushButton>(found, "m_buttonAdd")->text(), "&Edit");
        found.close();
    });
    CKHSetupServerDlg setup(&Doc(), nullptr);
    // Close ends this dialog as accepted, unlike the search dialog above.
    EXPECT_EQ(setup.exec(), QDialog::Accepted);
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Setup Server List", "Available Keyholms"}));
}

TEST_F(KHAvailableServersTest, NoAnswerLeavesAnEmptyListWithAddDisabled) {
    // Replaces the port set by SetUp with a free UDP port, where no server listens, so the search
    // runs its full wait and finds nothing.
    SetDiscovery(CAccountServerElsewhere::kAddress, NBFreeLoopbackPort(SOCK_DGRAM));
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& found) {
        EXPECT_EQ(Find<QTreeWidget>(found, "m_listviewServers")->topLevelItemCount(), 0);
        auto* add = Find<QPushButton>(found, "m_buttonAdd");
        EXPECT_FALSE(add->isEnabled());
        EXPECT_EQ(add->text(), "&Add");
        // No help page of its own: F1 does nothing.
        nb_widget_input::KeyClick(&found, Qt::Key_F1);
        EXPECT_TRUE(found.isVisible());
    });
    CKHAvailableServersDlg found(&Doc(), nullptr);
    // No answer is expected, so a short wait of 300 ms only saves time. It has to be set before
    // exec starts the search.
    found.SetReplyWaitMs(300);
    EXPECT_EQ(found.exec(), QDialog::Rejected);
    // The list behind the widget is empty too, not just its display.
    EXPECT_EQ(found.GetFoundList()->GetCount(), 0u);
}

}  // namespace kh_available_servers_test
