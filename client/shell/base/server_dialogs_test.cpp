#include "client/shell/base/server_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/shell/base/app_base_recorder.h"
#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_server_dialogs_test {

using nb_widget_input::KeyClick;

constexpr char kServersKey[] = "SOFTWARE\\Test\\Client\\Servers";
constexpr char kListTopic[] = "Deleting_connection.html#wp1064438";

QLineEdit* Edit(QWidget& dialog, int32_t id) {
    return qobject_cast<QLineEdit*>(NBFindControl(&dialog, id));
}

QPushButton* Button(QWidget& dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(&dialog, id));
}

QListWidget* List(QWidget& dialog) {
    return qobject_cast<QListWidget*>(NBFindControl(&dialog, 1463));
}

std::string Text(QWidget& dialog, int32_t id) {
    return NBFromQString(Edit(dialog, id)->text()).GetText();
}

void Fill(QWidget& dialog, const std::string& name, const std::string& address,
          const std::string& port) {
    Edit(dialog, 1460)->setText(NBToQString(name.c_str()));
    Edit(dialog, 1461)->setText(NBToQString(address.c_str()));
    Edit(dialog, 1462)->setText(QString::fromStdString(port));
}

int32_t FocusId(QWidget& dialog) {
    return NBGetControlId(dialog.focusWidget());
}

void ShowActive(QWidget& dialog) {
    nb_widget_input::ShowNow(&dialog);
    QApplication::setActiveWindow(&dialog);
}

// The ids the Tab key visits from the focused control, n presses.
std::vector<int32_t> TabOrder(QWidget& dialog, int n) {
    std::vector<int32_t> order;
    for (int i = 0; i < n; ++i) {
        KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(NBGetControlId(QApplication::focusWidget()));
    }
    (void)dialog;
    return order;
}

class ServerDialogsTest : public ::testing::Test {
protected:
    CNBKeyStore Store() { return CNBKeyStore(NBRegHive::kUser, m_folder.Root()); }
    CServerList& Servers(std::initializer_list<const char*> names) {
        m_pServers = std::make_unique<CServerList>(Store(), kServersKey);
        int port = 5150;
        for (const char* name : names) {
            auto entry = std::make_unique<CServerEntry>();
            entry->m_strServerName = name;
            entry->m_strAddress = (std::string(name) + ".example").c_str();
            entry->m_nPort = port++;
            EXPECT_TRUE(m_pServers->Add(std::move(entry)));
        }
        return *m_pServers;
    }
    // The names as a fresh list reads them from the store.
    std::vector<std::string> StoredNames() {
        CServerList again(Store(), kServersKey);
        std::vector<std::string> names;
        for (int32_t i = 0; i < again.GetCount(); ++i) {
            names.emplace_back(again.GetAt(i)->m_strServerName.GetText());
        }
        return names;
    }
    static std::vector<std::string> Shown(QWidget& dialog) {
        std::vector<std::string> names;
        for (int i = 0; i < List(dialog)->count(); ++i) {
            names.push_back(List(dialog)->item(i)->text().toStdString());
        }
        return names;
    }
    // Edit, Delete, Up, Down.
    static std::string Enabled(QWidget& dialog) {
        std::string flags;
        for (int32_t id : {1437, 1465, 1435, 1464}) {
            flags += Button(dialog, id)->isEnabled() ? '1' : '0';
        }
        return flags;
    }

    NBTempFolder m_folder;
    CNBTestAppBase m_app{m_folder.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CServerList> m_pServers;
};

// ------------------------------------------------------------ one entry

TEST_F(ServerDialogsTest, OkChecksNameAddressAndPortInOrderAndFocusesTheFailingOne) {
    const std::string longest(254, 'n');
    // 254 letters of one byte each in Windows-1252, though two in UTF-8.
    const std::string accented(254, '\xE9');
    struct Case {
        std::string name, address, port;
        const char* box;  // null: accepted
        int32_t focus;
    };
    const Case cases[] = {
        {"", "", "", "Server name is blank.", 1460},
        {"   ", "host", "99", "Server name is blank.", 1460},
        {longest + "n", "host", "99", "Server name is longer than 254 characters.", 1460},
        {"a\\b", "host", "99", "Server name cannot contain a backslash.", 1460},
        {"srv", " ", "99", "Address is blank.", 1461},
        {"srv", longest + "x", "99", "Address is longer than 254 characters.", 1461},
        {"srv", "host", "", "Please enter a port value between 1 and 65535.", 1462},
        {"srv", "host", "0", "Please enter a port value between 1 and 65535.", 1462},
        {"srv", "host", "65536", "Please enter a port value between 1 and 65535.", 1462},
        {"srv", "host", "4294967297", "Please enter a port value between 1 and 65535.", 1462},
        {"srv", "host", "65535", nullptr, 0},
        {"srv", "host", "1", nullptr, 0},
        {longest, accented, "99", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " | " + c.address + " | " + c.port);
        m_boxes.Clear();
        CAddEditServer dialog;
        dialog.show();
        Fill(dialog, c.name, c.address, c.port);
        Button(dialog, kIdOk)->click();
        if (c.box == nullptr) {
            EXPECT_TRUE(m_boxes.Boxes().empty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), kIdOk);
            EXPECT_EQ(dialog.GetAddress().GetText(), c.address);
            continue;
        }
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].text, c.box);
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(FocusId(dialog), c.focus);
    }
}

TEST_F(ServerDialogsTest, AcceptedEntriesAreTrimmedAndThePortTakesDigitsOnly) {
    CAddEditServer dialog;
    dialog.show();
    Fill(dialog, "  Build server ", "\t10.0.0.5  ", "");
    Edit(dialog, 1462)->setFocus();
    nb_widget_input::KeyClicks(Edit(dialog, 1462), "8x0-8");
    EXPECT_EQ(Text(dialog, 1462), "808");
    Button(dialog, kIdOk)->click();
    EXPECT_EQ(dialog.result(), kIdOk);
    EXPECT_EQ(dialog.GetServerName(), "Build server");
    EXPECT_EQ(dialog.GetAddress(), "10.0.0.5");
    EXPECT_EQ(dialog.GetPort(), 808u);
}

TEST_F(ServerDialogsTest, CaptionNameEditFocusAndHelpFollowTheMode) {
    struct Case {
        int32_t mode;
        const char* caption;
        bool nameEnabled;
        int32_t focus;
        const char* topic;
    };
    const Case cases[] = {
        {CAddEditServer::kModeAdd, "Add Nimbra Pro Server", true, 1460,
         "Deleting_connection.html#wp1064438"},
        {CAddEditServer::kModeEdit, "Edit Nimbra Pro Server", false, 1461,
         "Deleting_connection.html#wp1064410"},
        {7, "Add/Edit Nimbra Pro Server", true, 1460, "Deleting_connection.html#wp1064438"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        m_app.m_helpTopics.clear();
        CAddEditServer dialog;
        dialog.SetMode(c.mode);
        dialog.SetServerName("Build");
        dialog.SetAddress("build.example");
        dialog.SetPort(5150);
        ShowActive(dialog);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(Edit(dialog, 1460)->isEnabled(), c.nameEnabled);
        EXPECT_EQ(Text(dialog, 1460), "Build");
        EXPECT_EQ(Text(dialog, 1461), "build.example");
        EXPECT_EQ(Text(dialog, 1462), "5150");
        EXPECT_EQ(FocusId(dialog), c.focus);
        Button(dialog, 1522)->click();
        KeyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(m_app.m_helpTopics, (std::vector<std::string>{c.topic, c.topic}));
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(ServerDialogsTest, EntryDialogKeyboard) {
    CAddEditServer dialog;
    dialog.SetServerName("Build");
    dialog.SetAddress("build.example");
    ShowActive(dialog);
    EXPECT_TRUE(Button(dialog, kIdOk)->isDefault());
    EXPECT_EQ(TabOrder(dialog, 6), (std::vector<int32_t>{1461, 1462, 1, 2, 1522, 1460}));
    // Enter in an edit is OK's, with its checks.
    Edit(dialog, 1462)->clear();
    Edit(dialog, 1461)->setFocus();
    KeyClick(Edit(dialog, 1461), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(FocusId(dialog), 1462);
    Edit(dialog, 1462)->setText("99");
    KeyClick(Edit(dialog, 1462), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), kIdOk);

    // Escape cancels and leaves the members as they were.
    CAddEditServer edit;
    edit.SetMode(CAddEditServer::kModeEdit);
    edit.SetServerName("Build");
    edit.SetAddress("old.example");
    ShowActive(edit);
    EXPECT_EQ(TabOrder(edit, 5), (std::vector<int32_t>{1462, 1, 2, 1522, 1461}));
    Edit(edit, 1461)->setText("new.example");
    KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(edit.result(), kIdCancel);
    EXPECT_EQ(edit.GetAddress(), "old.example");
}

// ------------------------------------------------------------ the list

TEST_F(ServerDialogsTest, ListDialogWithoutAListAnswersThreeAndShowsNothing) {
    CNBScriptedModalRunner runner;
    CAddEditServerDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_TRUE(runner.Titles().empty());

    dialog.SetServerList(&Servers({"alpha"}));
    runner.Queue([](QDialog& shown) { Button(shown, kIdOk)->click(); });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Setup Server Configurations"});
}

TEST_F(ServerDialogsTest, ButtonRuleFollowsTheSelection) {
    struct Case {
        std::vector<const char*> names;
        int select;  // -1: none
        const char* enabled;
    };
    const Case cases[] = {
        {{}, -1, "0000"},
        {{"alpha"}, 0, "1100"},
        {{"alpha"}, -1, "0000"},
        {{"alpha", "beta", "gamma"}, 0, "1101"},
        {{"alpha", "beta", "gamma"}, 1, "1111"},
        {{"alpha", "beta", "gamma"}, 2, "1110"},
        {{"alpha", "beta", "gamma"}, -1, "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.names.size()) + " select " + std::to_string(c.select));
        CServerList& servers = Servers({});
        while (servers.GetCount() > 0) {
            servers.RemoveAt(0);
        }
        for (const char* name : c.names) {
            auto entry = std::make_unique<CServerEntry>();
            entry->m_strServerName = name;
            entry->m_strAddress = "host";
            servers.Add(std::move(entry));
        }
        CAddEditServerDialog dialog;
        dialog.SetServerList(&servers);
        dialog.show();
        // The first one is selected on opening.
        EXPECT_EQ(dialog.GetSelectedIndex(), c.names.empty() ? -1 : 0);
        if (c.select < 0) {
            List(dialog)->clearSelection();
        } else {
            List(dialog)->setCurrentRow(c.select);
        }
        EXPECT_EQ(Enabled(dialog), c.enabled);
    }
}

TEST_F(ServerDialogsTest, AddAsksAgainWithTheTypedValuesWhileTheNameIsTaken) {
    CServerList& servers = Servers({"alpha", "Beta"});
    CAddEditServerDialog dialog;
    dialog.SetServerList(&servers);
    dialog.show();
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& add) {
        Fill(add, " BETA ", "new.example", "6000");
        Button(add, kIdOk)->click();
    });
    runner.Queue([](QDialog& add) {
        // The dialog comes back with what was typed, trimmed.
        EXPECT_EQ(Text(add, 1460), "BETA");
        EXPECT_EQ(Text(add, 1461), "new.example");
        EXPECT_EQ(Text(add, 1462), "6000");
        Edit(add, 1460)->setText("gamma");
        Button(add, kIdOk)->click();
    });
    Button(dialog, 1436)->click();
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Add Nimbra Pro Server", "Add Nimbra Pro Server"}));
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"There is already a server entry BETA."});
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    EXPECT_EQ(Shown(dialog), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    EXPECT_EQ(dialog.GetSelectedIndex(), 2);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    EXPECT_EQ(servers.GetAt(2)->m_nPort, 6000);

    // Cancelled: nothing added, the selection kept.
    List(dialog)->setCurrentRow(0);
    runner.Queue([](QDialog& add) {
        Fill(add, "delta", "d.example", "1");
        Button(add, kIdCancel)->click();
    });
    Button(dialog, 1436)->click();
    EXPECT_EQ(StoredNames().size(), 3u);
    EXPECT_EQ(dialog.GetSelectedIndex(), 0);
}

TEST_F(ServerDialogsTest, EditByButtonOrDoubleClickSavesAddressAndPort) {
    CServerList& servers = Servers({"alpha", "beta"});
    CAddEditServerDialog dialog;
    dialog.SetServerList(&servers);
    ShowActive(dialog);
    List(dialog)->setCurrentRow(1);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& edit) {
        EXPECT_FALSE(Edit(edit, 1460)->isEnabled());
        EXPECT_EQ(Text(edit, 1460), "beta");
        EXPECT_EQ(Text(edit, 1461), "beta.example");
        EXPECT_EQ(Text(edit, 1462), "5151");
        Edit(edit, 1461)->setText("10.1.1.1");
        Edit(edit, 1462)->setText("7000");
        Button(edit, kIdOk)->click();
    });
    Button(dialog, 1437)->click();
    EXPECT_EQ(dialog.GetSelectedIndex(), 1);
    {
        CServerList again(Store(), kServersKey);
        EXPECT_EQ(again.GetAt(1)->m_strAddress, "10.1.1.1");
        EXPECT_EQ(again.GetAt(1)->m_nPort, 7000);
    }

    // A double click edits the entry under it; Cancel changes nothing.
    runner.Queue([](QDialog& edit) {
        EXPECT_EQ(Text(edit, 1460), "alpha");
        Edit(edit, 1461)->setText("changed.example");
        Button(edit, kIdCancel)->click();
    });
    QListWidget* list = List(dialog);
    const QPoint first = list->visualItemRect(list->item(0)).center();
    nb_widget_input::DoubleClick(list->viewport(), first);
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Edit Nimbra Pro Server", "Edit Nimbra Pro Server"}));
    EXPECT_EQ(servers.GetAt(0)->m_strAddress, "alpha.example");
}

TEST_F(ServerDialogsTest, DeleteAsksWithNoAsDefaultAndSelectsTheSameOrPreviousPosition) {
    CServerList& servers = Servers({"alpha", "beta", "gamma"});
    CAddEditServerDialog dialog;
    dialog.SetServerList(&servers);
    dialog.show();
    List(dialog)->setCurrentRow(1);

    // The recorder answers the default button: No.
    Button(dialog, 1465)->click();
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const CNBMessageBoxRecorder::Box& box = m_boxes.Boxes()[0];
    EXPECT_EQ(box.text,
              "Are you sure that you want to delete the selected item?  There is no undo "
              "available.");
    EXPECT_EQ(box.style, kMbYesNo | kMbIconQuestion | kMbDefButton2);
    EXPECT_EQ(box.helpPage, "Deleting_connection.html#wp1064422");
    EXPECT_EQ(StoredNames().size(), 3u);

    struct Step {
        int select;
        std::vector<std::string> left;
        int selected;
        const char* enabled;
    };
    const Step steps[] = {
        {1, {"alpha", "gamma"}, 1, "1110"},
        {1, {"alpha"}, 0, "1100"},
        {0, {}, -1, "0000"},
    };
    for (const Step& step : steps) {
        List(dialog)->setCurrentRow(step.select);
        m_boxes.QueueAnswer(kIdYes);
        Button(dialog, 1465)->click();
        EXPECT_EQ(Shown(dialog), step.left);
        EXPECT_EQ(StoredNames(), step.left);
        EXPECT_EQ(dialog.GetSelectedIndex(), step.selected);
        EXPECT_EQ(Enabled(dialog), step.enabled);
    }
}

// Presses F1 in the dialog while its box shows.
class HelpDuringBox : public CNBMessageBoxSeam {
public:
    explicit HelpDuringBox(QWidget& dialog)
        : m_dialog(dialog), m_pPrevious(NBSetMessageBoxSeam(this)) {}
    ~HelpDuringBox() override { NBSetMessageBoxSeam(m_pPrevious); }
    int32_t Show(const char*, uint32_t, int32_t, const char*) override {
        KeyClick(m_dialog.focusWidget(), Qt::Key_F1);
        return kIdNo;
    }

private:
    QWidget& m_dialog;
    CNBMessageBoxSeam* m_pPrevious;
};

TEST_F(ServerDialogsTest, ListHelpNamesTheDeletePageOnlyWhileTheQuestionShows) {
    CAddEditServerDialog dialog;
    dialog.SetServerList(&Servers({"alpha"}));
    ShowActive(dialog);
    KeyClick(QApplication::focusWidget(), Qt::Key_F1);
    {
        HelpDuringBox box(dialog);
        Button(dialog, 1465)->click();
    }
    KeyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(
        m_app.m_helpTopics,
        (std::vector<std::string>{kListTopic, "Deleting_connection.html#wp1064422", kListTopic}));
}

TEST_F(ServerDialogsTest, UpAndDownMoveTheEntryAndItsSelection) {
    CServerList& servers = Servers({"alpha", "beta", "gamma"});
    CAddEditServerDialog dialog;
    dialog.SetServerList(&servers);
    dialog.show();
    const struct {
        int select;
        int32_t button;
        std::vector<std::string> names;
        int selected;
    } steps[] = {
        {0, 1464, {"beta", "alpha", "gamma"}, 1},
        {1, 1464, {"beta", "gamma", "alpha"}, 2},
        {2, 1435, {"beta", "alpha", "gamma"}, 1},
        {1, 1435, {"alpha", "beta", "gamma"}, 0},
    };
    for (const auto& step : steps) {
        List(dialog)->setCurrentRow(step.select);
        Button(dialog, step.button)->click();
        EXPECT_EQ(Shown(dialog), step.names);
        EXPECT_EQ(StoredNames(), step.names);
        EXPECT_EQ(dialog.GetSelectedIndex(), step.selected);
        EXPECT_EQ(List(dialog)->item(step.selected)->data(Qt::UserRole).toInt(), step.selected);
    }
}

TEST_F(ServerDialogsTest, ListDialogKeyboard) {
    CAddEditServerDialog dialog;
    dialog.SetServerList(&Servers({"alpha", "beta", "gamma"}));
    ShowActive(dialog);
    EXPECT_TRUE(Button(dialog, kIdOk)->isDefault());
    EXPECT_EQ(FocusId(dialog), 1463);
    List(dialog)->setCurrentRow(1);
    EXPECT_EQ(TabOrder(dialog, 7), (std::vector<int32_t>{1436, 1437, 1465, 1435, 1464, 1, 1463}));
    // Enter in the list is Close's.
    KeyClick(List(dialog), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), kIdOk);

    CAddEditServerDialog escaped;
    escaped.SetServerList(m_pServers.get());
    ShowActive(escaped);
    KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_EQ(escaped.result(), kIdCancel);
}

}  // namespace nb_server_dialogs_test
