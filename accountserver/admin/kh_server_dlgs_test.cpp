// The server list dialog and the entry dialog on a user hive of their own:
// the entry checks and their texts, the port's range, the enabling table,
// moves and deletes as the store keeps them, and what Close, Escape and the
// close box answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "accountserver/admin/kh_actions.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_available_servers_dlg.h"
#include "accountserver/admin/kh_edit_server_dlg.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/admin/kh_setup_server_dlg.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/nb_registry.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace kh_server_dlgs_test {

class KHServerDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    CKHAdminDoc& Doc() {
        if (!m_pDoc) {
            m_pDoc = std::make_unique<CKHAdminDoc>();
        }
        return *m_pDoc;
    }
    CKHServerEntryList& Servers() { return *Doc().GetServerList(); }

    void Seed(const std::vector<std::string>& names) {
        int port = 5100;
        for (const std::string& name : names) {
            ASSERT_TRUE(Servers().Add(new CKHServerEntry(name.c_str(), "10.0.0.1", port++, 0, 0)));
        }
    }

    // The names as a fresh list reads them from the store.
    static std::string StoredNames() {
        CKHServerEntryList fresh;
        std::string names;
        for (ArrayIndexT i = 1; i <= fresh.GetCount(); ++i) {
            names += (i > 1 ? "," : "") + std::string(fresh.GetAt(i)->GetName().GetText());
        }
        return names;
    }

    template <class T>
    static T* Find(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void Fill(QDialog& dialog, const char* name, const char* address, const char* port) {
        Find<QLineEdit>(dialog, "m_lineeditName")->setText(QString::fromUtf8(name));
        Find<QLineEdit>(dialog, "m_lineeditAddress")->setText(QString::fromUtf8(address));
        Find<QLineEdit>(dialog, "m_lineeditPort")->setText(QString::fromUtf8(port));
    }

    static void Click(QDialog& dialog, const char* name) {
        Find<QPushButton>(dialog, name)->click();
    }

    NBTempFolder m_folder;
    NBScopedEnv m_env{kNBRegistryUserEnv, m_folder.Root()};
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CKHAdminDoc> m_pDoc;
};

// Each refusal is said in an "Input error" box with the dialog staying open
// and nothing saved; the rest save, digits before letters counting.
TEST_F(KHServerDialogsTest, TheEntryDialogChecksItsFieldsInOrder) {
    Seed({"Local"});
    struct Case {
        const char* name;
        const char* address;
        const char* port;
        const char* error;  // null: saved
        int32_t savedPort;
    } cases[] = {
        {"", "", "", "Server name is required!", 0},
        {"Local", "", "", "Server name Local already exists. Use another name!", 0},
        {" Local ", "h", "1", "Server name  Local  already exists. Use another name!", 0},
        {"B", "", "5100", "Server address is required!", 0},
        {"B", "h", "", "Server port must be a positive number!", 0},
        {"B", "h", "0", "Server port must be a positive number!", 0},
        {"B", "h", "-5", "Server port must be a positive number!", 0},
        {"B", "h", "abc", "Server port must be a positive number!", 0},
        {"B", "h", "65536", "Server port must be a number between 1 and 65535!", 0},
        {"B", "h", "99999999999", "Server port must be a number between 1 and 65535!", 0},
        {"B", "h", "12abc", nullptr, 12},
        {"local", "h", "65535", nullptr, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.port);
        m_boxes.Clear();
        const uint32_t before = Servers().GetCount();
        CNBScriptedModalRunner runner;
        bool openAfterOk = false;
        runner.Queue([&](QDialog& edit) {
            Fill(edit, c.name, c.address, c.port);
            Click(edit, "m_buttonOk");
            openAfterOk = edit.isVisible();
        });
        CKHEditServerDlg edit(&Doc(), 0, nullptr, nullptr, nullptr);
        const int result = edit.exec();
        if (c.error != nullptr) {
            EXPECT_TRUE(openAfterOk);
            EXPECT_EQ(result, QDialog::Rejected);
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            EXPECT_EQ(m_boxes.Boxes()[0].text, c.error);
            EXPECT_EQ(m_boxes.Boxes()[0].caption, "Input error");
            EXPECT_EQ(Servers().GetCount(), before);
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(m_boxes.Boxes().empty());
            ASSERT_NE(Servers().FindByName(c.name), nullptr);
            EXPECT_EQ(Servers().FindByName(c.name)->GetPort(), c.savedPort);
            EXPECT_EQ(Servers().FindByName(c.name)->GetAddress(), "h");
        }
    }
    EXPECT_EQ(StoredNames(), "Local,B,local");
}

TEST_F(KHServerDialogsTest, TheEntryDialogOpensNewAndSavedEntries) {
    Seed({"Local", "Build"});
    CNBScriptedModalRunner runner;
    std::vector<std::vector<QString>> seen;
    auto look = [&](QDialog& edit) {
        EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(edit, "m_lineeditName"));
        seen.push_back({edit.windowTitle(), Find<QLineEdit>(edit, "m_lineeditName")->text(),
                        Find<QLineEdit>(edit, "m_lineeditAddress")->text(),
                        Find<QLineEdit>(edit, "m_lineeditPort")->text()});
    };
    runner.Queue(look);
    runner.Queue([&](QDialog& edit) {
        look(edit);
        // Its own name in other letters' case is no duplicate.
        Fill(edit, "BUILD", "build.example", "5300");
        Click(edit, "m_buttonOk");
    });
    runner.Queue([&](QDialog& edit) {
        Fill(edit, "Local", "x", "1");
        Click(edit, "m_buttonOk");
        look(edit);
    });
    {
        CKHEditServerDlg add(&Doc(), 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(add.exec(), QDialog::Rejected);
    }
    {
        CKHEditServerDlg edit(&Doc(), 2, nullptr, nullptr, nullptr);
        EXPECT_EQ(edit.exec(), QDialog::Accepted);
    }
    {
        CKHEditServerDlg edit(&Doc(), 2, nullptr, nullptr, nullptr);
        EXPECT_EQ(edit.exec(), QDialog::Rejected);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<QString>{"Add Keyholm", "", "", "5100"}));
    EXPECT_EQ(seen[1], (std::vector<QString>{"Edit Keyholm", "Build", "10.0.0.1", "5101"}));
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Server name Local already exists. Use another name!"});
    CKHServerEntryList fresh;
    ASSERT_EQ(fresh.GetCount(), 2u);
    EXPECT_EQ(fresh.GetAt(2)->GetName(), "BUILD");
    EXPECT_EQ(fresh.GetAt(2)->GetAddress(), "build.example");
    EXPECT_EQ(fresh.GetAt(2)->GetPort(), 5300);
    EXPECT_EQ(fresh.GetAt(2)->GetNumber(), 2);
}

// A found server's row: a new entry takes its address and port, which stay
// disabled, and the row takes the name given.
TEST_F(KHServerDialogsTest, TheEntryDialogNamesAFoundServersRow) {
    QTreeWidget found;
    found.setColumnCount(3);
    auto* row = new QTreeWidgetItem(&found, QStringList{"192.0.2.7", "5105", ""});
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& edit) {
        EXPECT_EQ(edit.windowTitle(), "Add Keyholm");
        EXPECT_FALSE(Find<QLineEdit>(edit, "m_lineeditAddress")->isEnabled());
        EXPECT_FALSE(Find<QLineEdit>(edit, "m_lineeditPort")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditAddress")->text(), "192.0.2.7");
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditPort")->text(), "5105");
        Find<QLineEdit>(edit, "m_lineeditName")->setText("Far");
        Click(edit, "m_buttonOk");
    });
    CKHEditServerDlg edit(&Doc(), 0, nullptr, nullptr, row);
    ASSERT_EQ(edit.exec(), QDialog::Accepted);
    EXPECT_EQ(row->text(2), "Far");
    ASSERT_NE(Servers().FindByAddressAndPort("192.0.2.7", 5105), nullptr);
    EXPECT_EQ(StoredNames(), "Far");
}

struct Enabled {
    bool up, down, edit, del;
    bool operator==(const Enabled&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Enabled& e) {
    return out << e.up << e.down << e.edit << e.del;
}

Enabled Buttons(QDialog& dialog) {
    auto on = [&](const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled();
    };
    return {on("m_buttonUp"), on("m_buttonDown"), on("m_buttonEdit"), on("m_buttonDelete")};
}

Enabled Actions(CKHSetupServerDlg& dialog) {
    const CKHSetupServerActions* a = dialog.GetActions();
    return {a->m_pMoveUp->isEnabled(), a->m_pMoveDown->isEnabled(), a->m_pEdit->isEnabled(),
            a->m_pDelete->isEnabled()};
}

TEST_F(KHServerDialogsTest, TheListEnablesUpDownEditAndDeleteByTheSelectedRow) {
    Seed({"A", "B", "C"});
    struct Case {
        int select;  // -1: none
        Enabled expected;
    } cases[] = {
        {-1, {false, false, false, false}},
        {0, {false, true, true, true}},
        {1, {true, true, true, true}},
        {2, {true, false, true, true}},
    };
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto& setup = static_cast<CKHSetupServerDlg&>(dialog);
        auto* list = Find<QListWidget>(dialog, "m_listServers");
        // The first row starts selected.
        EXPECT_EQ(list->currentRow(), 0);
        // Close leads the tab order and has the focus first.
        EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>(dialog, "m_buttonClose"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.select);
            if (c.select < 0) {
                list->clearSelection();
            } else {
                list->setCurrentRow(c.select, QItemSelectionModel::ClearAndSelect);
            }
            EXPECT_EQ(Buttons(dialog), c.expected);
            EXPECT_EQ(Actions(setup), c.expected);
        }
        EXPECT_TRUE(setup.GetActions()->m_pAdd->isEnabled());
        // A right click on the list pops the menu up.
        emit list->customContextMenuRequested(list->visualItemRect(list->item(0)).center());
        EXPECT_TRUE(setup.GetContextMenu()->isVisible());
        setup.GetContextMenu()->hide();
    });
    CKHSetupServerDlg setup(&Doc(), nullptr);
    setup.exec();
    EXPECT_EQ(setup.windowTitle(), "Setup Server List");
    // The context menu carries the same actions, so it follows the table too.
    EXPECT_TRUE(setup.GetContextMenu()->actions().contains(setup.GetActions()->m_pDelete));
}

TEST_F(KHServerDialogsTest, MovingUpAndDownKeepsTheServerSelectedAndStoresTheOrder) {
    Seed({"A", "B", "C"});
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto* list = Find<QListWidget>(dialog, "m_listServers");
        list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        Click(dialog, "m_buttonUp");
        EXPECT_EQ(list->item(0)->text(), "B");
        EXPECT_EQ(list->selectedItems().value(0), list->item(0));
        EXPECT_EQ(Buttons(dialog), (Enabled{false, true, true, true}));
        EXPECT_EQ(StoredNames(), "B,A,C");
        // The context menu's action does what the button does.
        static_cast<CKHSetupServerDlg&>(dialog).GetActions()->m_pMoveDown->trigger();
        Click(dialog, "m_buttonDown");
        EXPECT_EQ(list->selectedItems().value(0), list->item(2));
        EXPECT_EQ(Buttons(dialog), (Enabled{true, false, true, true}));
        Click(dialog, "m_buttonClose");
    });
    CKHSetupServerDlg setup(&Doc(), nullptr);
    EXPECT_EQ(setup.exec(), QDialog::Accepted);
    EXPECT_EQ(StoredNames(), "A,C,B");
}

TEST_F(KHServerDialogsTest, DeletingAsksAndTheLastRowLeavesNoSelection) {
    Seed({"A", "B"});
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& dialog) {
        auto* list = Find<QListWidget>(dialog, "m_listServers");
        m_boxes.QueueAnswer(1);  // No
        Click(dialog, "m_buttonDelete");
        EXPECT_EQ(list->count(), 2);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].text,
                  "Are you sure you want to delete the server connection? \n"
                  "There is no undo available.");
        EXPECT_EQ(m_boxes.Boxes()[0].caption, "Delete Keyholm");
        // Deleting the first makes the next one the selected first row.
        Click(dialog, "m_buttonDelete");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->selectedItems().value(0), list->item(0));
        EXPECT_EQ(Buttons(dialog), (Enabled{false, false, true, true}));
        Click(dialog, "m_buttonDelete");
        EXPECT_EQ(list->count(), 0);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(Buttons(dialog), (Enabled{false, false, false, false}));
        Click(dialog, "m_buttonClose");
    });
    CKHSetupServerDlg setup(&Doc(), nullptr);
    // Close with every server deleted: the caller ends its logon.
    EXPECT_EQ(setup.exec(), QDialog::Rejected);
    EXPECT_EQ(StoredNames(), "");
    CNBRegistry check(NBProgram::kAccountServerAdmin);
    check.Load();
    CNBString total;
    EXPECT_TRUE(check.GetValue("TotalConnection", total, 0));
    EXPECT_EQ(total, "0");
}

// Only Close looks at the list; Escape and the close box reject whatever it holds.
TEST_F(KHServerDialogsTest, CloseAnswersByTheListAndEscapeRejects) {
    Seed({"A"});
    struct Case {
        const char* how;
        int expected;
    } cases[] = {
        {"close", QDialog::Accepted},
        {"escape", QDialog::Rejected},
        {"box", QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            const std::string how = c.how;
            if (how == "close") {
                Click(dialog, "m_buttonClose");
            } else if (how == "escape") {
                nb_widget_input::KeyClick(Find<QListWidget>(dialog, "m_listServers"),
                                          Qt::Key_Escape);
            } else {
                dialog.close();
            }
            EXPECT_FALSE(dialog.isVisible());
        });
        CKHSetupServerDlg setup(&Doc(), nullptr);
        EXPECT_EQ(setup.exec(), c.expected);
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
}

TEST_F(KHServerDialogsTest, AddAndEditFromTheListSelectTheirRow) {
    Seed({"A", "B"});
    CNBScriptedModalRunner runner;
    QListWidget* list = nullptr;
    runner.Queue([&](QDialog& dialog) {
        list = Find<QListWidget>(dialog, "m_listServers");
        Click(dialog, "m_buttonAdd");
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->selectedItems().value(0), list->item(2));
        list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        nb_widget_input::DoubleClick(list->viewport(),
                                     list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(list->item(0)->text(), "First");
        EXPECT_EQ(list->selectedItems().value(0), list->item(0));
        Click(dialog, "m_buttonClose");
    });
    runner.Queue([&](QDialog& edit) {
        Fill(edit, "New", "10.1.1.1", "6000");
        Click(edit, "m_buttonOk");
    });
    runner.Queue([&](QDialog& edit) {
        EXPECT_EQ(Find<QLineEdit>(edit, "m_lineeditName")->text(), "A");
        Find<QLineEdit>(edit, "m_lineeditName")->setText("First");
        Click(edit, "m_buttonOk");
    });
    CKHSetupServerDlg setup(&Doc(), nullptr);
    EXPECT_EQ(setup.exec(), QDialog::Accepted);
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Setup Server List", "Add Keyholm", "Edit Keyholm"}));
    EXPECT_EQ(StoredNames(), "First,B,New");
}

}  // namespace kh_server_dlgs_test

namespace kh_server_dlgs_test {

// The widgets of the names in the order Tab visits them from the first.
std::vector<std::string> TabOrder(QWidget& dialog, const std::vector<std::string>& names) {
    std::vector<std::string> order;
    QWidget* first = dialog.findChild<QWidget*>(QString::fromStdString(names.front()));
    if (first == nullptr) {
        return order;
    }
    QWidget* widget = first;
    do {
        const std::string name = widget->objectName().toStdString();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            order.push_back(name);
        }
        widget = widget->nextInFocusChain();
    } while (widget != nullptr && widget != first && order.size() < names.size() + 1);
    return order;
}

TEST_F(KHServerDialogsTest, TabOrdersBuddiesAndHelpKeys) {
    CNBDesktopServicesRecorder desktop;
    CKHSetupServerDlg setup(&Doc(), nullptr);
    CKHEditServerDlg edit(&Doc(), 0, nullptr, nullptr, nullptr);
    CKHAvailableServersDlg found(&Doc(), nullptr);
    struct Case {
        QDialog* dialog;
        std::vector<std::string> tabs;
        std::vector<std::pair<const char*, const char*>> buddies;
        std::vector<QString> help;
    } cases[] = {
        {&setup,
         {"m_buttonClose", "m_listServers", "m_buttonUp", "m_buttonDown", "m_buttonAdd",
          "m_buttonEdit", "m_buttonDelete", "m_buttonFind"},
         {{"m_labelDescription", "m_listServers"}},
         {"Add_server.html"}},
        {&edit,
         {"m_lineeditName", "m_lineeditAddress", "m_lineeditPort", "m_buttonOk", "m_buttonCancel"},
         {{"m_labelName", "m_lineeditName"},
          {"m_labelAddress", "m_lineeditAddress"},
          {"m_labelPort", "m_lineeditPort"}},
         {"Edit_server.html"}},
        {&found, {"m_listviewServers", "m_buttonAdd", "m_buttonClose"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        EXPECT_EQ(TabOrder(*c.dialog, c.tabs), c.tabs);
        for (const auto& [label, buddy] : c.buddies) {
            EXPECT_EQ(Find<QLabel>(*c.dialog, label)->buddy(), Find<QWidget>(*c.dialog, buddy));
        }
        desktop.m_helpTopics.clear();
        nb_widget_input::KeyClick(c.dialog, Qt::Key_F1);
        EXPECT_EQ(desktop.m_helpTopics, c.help);
    }
    EXPECT_EQ(setup.objectName(), "Setup Server List");
    EXPECT_EQ(edit.objectName(), "Edit Keyholm");
    EXPECT_EQ(found.objectName(), "Available Keyholms");
}

// Return in a field is OK, Escape is Cancel.
TEST_F(KHServerDialogsTest, TheEntryDialogTakesReturnAndEscape) {
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& edit) {
        Fill(edit, "Keyed", "h", "7");
        nb_widget_input::KeyClick(Find<QLineEdit>(edit, "m_lineeditPort"), Qt::Key_Return);
    });
    runner.Queue([&](QDialog& edit) {
        Fill(edit, "Escaped", "h", "7");
        nb_widget_input::KeyClick(Find<QLineEdit>(edit, "m_lineeditName"), Qt::Key_Escape);
    });
    for (int run = 0; run < 2; ++run) {
        CKHEditServerDlg edit(&Doc(), 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(edit.exec(), run == 0 ? QDialog::Accepted : QDialog::Rejected);
    }
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_EQ(StoredNames(), "Keyed");
}

}  // namespace kh_server_dlgs_test
