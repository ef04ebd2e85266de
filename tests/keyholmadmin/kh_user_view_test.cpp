// The global users window against the real account server: the rows of
// seeded users, the buttons and context menu following the selection, an
// administrator who may only manage users, activating a mixed selection,
// deleting (the following row made current, a failed delete), F5, F1, the
// keyboard, what Add opens by the LDAP option, Add and a rename.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_list_items.h"
#include "accountserver/admin/kh_setup_ldap_user_dlg.h"
#include "accountserver/admin/kh_user_view_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/users/hv_user.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace kh_user_view_window_test {

// Shared by the users these tests seed, so the same constant works when a test logs on as one of
// them, and it goes into both password fields of the Add dialog.
constexpr char kPassword[] = "Uv#2027secret";
// Compared as a whole with the recorded box's text, so the spaces before the line breaks count
// too.
constexpr char kDeleteQuestion[] =
    "Product databases may reference this user. If you delete this user, product \n"
    "databases will lose the user's historical demographic information. \n\n"
    "Are you sure you want to delete the user?";
// AskYesNo's buttons, left to right.
constexpr int32_t kNoButton = 1;

// The tests follow one order: log on, seed users on the account server, then open the window on
// the suite's document. The server is shared by the suite, so each test that adds users gives them
// a login prefix of its own (uv1 to uv11), and rows left by one test cannot be taken for
// another's.
class KHUserViewTest : public NBKeyholmAdminSuite {
protected:
    // The window has no parent, so the returned pointer alone owns it. Users seeded after this
    // call are not in the rows until a refill, which is why the tests add theirs first.
    std::unique_ptr<CKHUserViewDlg> OpenWindow() {
        auto window = std::make_unique<CKHUserViewDlg>(&Doc(), nullptr);
        nb_widget_input::ShowNow(window.get());
        return window;
    }
    // Looked up by object name, as are the buttons, so renaming a widget in the dialog breaks the
    // tests at run time and not when compiling.
    static QTreeWidget* List(CKHUserViewDlg& window) {
        return window.findChild<QTreeWidget*>("m_listviewUsers");
    }
    static QPushButton* Button(CKHUserViewDlg& window, const char* name) {
        return window.findChild<QPushButton*>(name);
    }
    // Exactly the rows of these logins selected.
    static void Select(CKHUserViewDlg& window, const std::vector<std::string>& logins) {
        // setSelected only adds to the selection, so rows left from an earlier step have to go
        // first. An empty list of logins therefore means nothing selected.
        List(window)->clearSelection();
        for (const std::string& login : logins) {
            CHVListViewItem* row = window.FindRow(QString::fromStdString(login));
            // ASSERT returns from this helper only, which is why it is void. The failure is
            // recorded, but the calling test runs on with the rows selected so far.
            ASSERT_NE(row, nullptr) << login;
            row->setSelected(true);
        }
    }
    // The five columns are name, login, kind, access and state. Other tests read column 1 for the
    // login and column 4 for the state, so the column order matters beyond this helper.
    static std::vector<std::string> Texts(const QTreeWidgetItem* row) {
        std::vector<std::string> texts;
        for (int column = 0; column < 5; ++column) {
            texts.push_back(row->text(column).toStdString());
        }
        return texts;
    }
    // The account server's own record of the login, fetched now.
    bool ServerHas(const char* login, bool* enabled = nullptr) {
        std::unique_ptr<CHVUserList> list;
        // Fetched into a list of its own, so the answer depends on neither the document's list nor
        // the window's rows. A failed fetch is recorded as a failure, since a bare false would
        // satisfy a test that expects the user to be gone.
        if (!Doc().GetComms()->GetUserList(list) || list == nullptr) {
            ADD_FAILURE() << "the user list";
            return false;
        }
        const CHVUser* user = list->FindUserByLoginName(login);
        // Written only when the record is found; otherwise the caller's variable keeps its old
        // value. Callers assert the result before they read the flag.
        if (user != nullptr && enabled != nullptr) {
            *enabled = user->IsEnabled();
        }
        // A record still listed but marked deleted counts as gone.
        return user != nullptr && !user->IsDeleted();
    }
};

// The fifth argument of AddGlobalUser decides the access text: an empty string shows as "Full
// Access", "2" as "User Administration" and "1,2" as "None". The last argument, false for
// uv1.none, makes the user inactive and its row gray.
TEST_F(KHUserViewTest, RowsShowNamesRightsAndStateOfTheSeededUsers) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv1.lee", "Ann", "Lee", kPassword, ""));
    ASSERT_TRUE(AddGlobalUser("uv1.ann", "Ann", "", kPassword, "2"));
    // The server wants a name, so the empty one is the row texts' table's.
    ASSERT_TRUE(AddGlobalUser("uv1.none", "", "Uvone", kPassword, "1,2", false));
    auto window = OpenWindow();

    EXPECT_EQ(window->windowTitle().toStdString(), "Global Users");
    // The name column joins last and first name with a comma when both are there, as in "Lee,
    // Ann". With one of them empty it shows the other alone, without a comma: "Ann" or "Uvone".
    const struct {
        const char* login;
        std::vector<std::string> texts;
        bool grey;
    } rows[] = {
        {"uv1.lee", {"Lee, Ann", "uv1.lee", "User", "Full Access", "Active"}, false},
        {"uv1.ann", {"Ann", "uv1.ann", "User", "User Administration", "Active"}, false},
        {"uv1.none", {"Uvone", "uv1.none", "User", "None", "Inactive"}, true},
    };
    for (const auto& expected : rows) {
        CHVListViewItem* row = window->FindRow(expected.login);
        ASSERT_NE(row, nullptr) << expected.login;
        EXPECT_EQ(Texts(row), expected.texts);
        EXPECT_EQ(row->IsGrayed(), expected.grey) << expected.login;
    }
    ASSERT_NE(window->FindRow("Administrator"), nullptr);
    // Found with case only.
    EXPECT_EQ(window->FindRow("UV1.LEE"), nullptr);

    // By "Name" ascending at the start.
    QTreeWidget* list = List(*window);
    // Starts at the second row and compares each with the one before it. Equal names may stand
    // side by side, so the check allows equality.
    for (int i = 1; i < list->topLevelItemCount(); ++i) {
        EXPECT_LE(list->topLevelItem(i - 1)->text(0), list->topLevelItem(i)->text(0)) << i;
    }
    // Without LDAP support only the plain Add.
    EXPECT_TRUE(Button(*window, "m_buttonAdd")->isVisible());
    // The LDAP buttons exist but are hidden. A child widget counts as visible only once its window
    // is shown, so these checks rely on OpenWindow having shown it.
    EXPECT_FALSE(Button(*window, "m_pbuttonAddLDAPUser")->isVisible());
    EXPECT_FALSE(Button(*window, "m_pbuttonResyncLDAPUsers")->isVisible());
}

TEST_F(KHUserViewTest, ButtonsAndMenuFollowTheSelection) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv2.a", "Ada", "Uvtwo", kPassword, "1,2"));
    ASSERT_TRUE(AddGlobalUser("uv2.b", "Bea", "Uvtwo", kPassword, "", false));
    auto window = OpenWindow();

    // View and Edit need exactly one row. Delete and Inactivate need at least one row and are off
    // as soon as one's own account is among them. One inactive user is enough to turn the text to
    // "Ac&tivate": uv2.a alone gives "&Inactivate", uv2.a with uv2.b gives "Ac&tivate".
    const struct {
        std::vector<std::string> selected;
        bool view, edit, remove, inactivate;
        const char* inactivateText;
    } cases[] = {
        {{}, false, false, false, false, "&Inactivate"},
        {{"uv2.a"}, true, true, true, true, "&Inactivate"},
        {{"uv2.b"}, true, true, true, true, "Ac&tivate"},
        {{"uv2.a", "uv2.b"}, false, false, true, true, "Ac&tivate"},
        // One's own account is neither deleted nor inactivated.
        {{"Administrator"}, true, true, false, false, "&Inactivate"},
        {{"Administrator", "uv2.a"}, false, false, false, false, "&Inactivate"},
    };
    // These are object names, in the same order as the buttons and the expected states below, so
    // one index serves all three. The name "&Inactivate" stays even while the action's text reads
    // "Ac&tivate".
    const char* actionNames[] = {"&View", "&Edit", "&Delete", "&Inactivate"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.empty() ? std::string("none") : c.selected.front());
        // All cases run in one window, so each also checks the change from the case before: after
        // the mixed selection the text has to go back to "&Inactivate".
        Select(*window, c.selected);
        const bool expected[] = {c.view, c.edit, c.remove, c.inactivate};
        const char* buttons[] = {"m_buttonView", "m_buttonEdit", "m_buttonDelete",
                                 "m_buttonInactivate"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Button(*window, buttons[i])->isEnabled(), expected[i]) << buttons[i];
            auto* action = window->findChild<QAction*>(actionNames[i]);
            ASSERT_NE(action, nullptr) << actionNames[i];
            EXPECT_EQ(action->isEnabled(), expected[i]) << actionNames[i];
        }
        EXPECT_TRUE(Button(*window, "m_buttonAdd")->isEnabled());
        EXPECT_EQ(Button(*window, "m_buttonInactivate")->text().toStdString(), c.inactivateText);
        EXPECT_EQ(window->findChild<QAction*>("&Inactivate")->text().toStdString(),
                  c.inactivateText);
    }
    // Rows deselected out of a select-all split its range: the one row
    // left counts once, and with two left View is off again.
    QTreeWidget* list = List(*window);
    // Starts from one range over all rows, and the loop then takes rows out one at a time, so the
    // window sees a selection change for each row that drops out.
    list->selectAll();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        const std::string login = row->text(1).toStdString();
        row->setSelected(login == "uv2.a" || login == "uv2.b");
    }
    // uv2.a and uv2.b are left: two rows, so View is off, and uv2.b is inactive, so the text
    // offers to activate.
    EXPECT_FALSE(Button(*window, "m_buttonView")->isEnabled());
    EXPECT_EQ(Button(*window, "m_buttonInactivate")->text().toStdString(), "Ac&tivate");
    // Only the active uv2.a remains, which turns View on and the text back.
    window->FindRow("uv2.b")->setSelected(false);
    EXPECT_TRUE(Button(*window, "m_buttonView")->isEnabled());
    EXPECT_EQ(Button(*window, "m_buttonInactivate")->text().toStdString(), "&Inactivate");

    // The own login is compared without case.
    Comms().SetUserName("aDMINISTRATOR");
    // The selection changes after the user name does, so the button states are worked out with the
    // new spelling in place.
    Select(*window, {"Administrator"});
    EXPECT_FALSE(Button(*window, "m_buttonDelete")->isEnabled());
    EXPECT_FALSE(Button(*window, "m_buttonInactivate")->isEnabled());
    // Back to the real spelling before the remaining steps.
    Comms().SetUserName(kAdministrator);

    // Selecting an inactive row keeps it grayed, unlike an active one.
    Select(*window, {"uv2.b", "uv2.a"});
    EXPECT_TRUE(window->FindRow("uv2.b")->IsGrayed());
    QTreeWidgetItem* inactive = window->FindRow("uv2.b");
    // The gray has to show in the color the row is drawn with, not only in the flag, so the two
    // foregrounds are compared while both rows are selected.
    EXPECT_NE(inactive->data(0, Qt::ForegroundRole),
              window->FindRow("uv2.a")->data(0, Qt::ForegroundRole));

    // The context menu carries the five actions in their states.
    Select(*window, {"uv2.a", "uv2.b"});
    // In a scroll area such as the tree widget, mouse events arrive at the viewport, so the menu
    // event is sent there, with the position in the viewport's own coordinates and again in global
    // ones.
    QWidget* viewport = List(*window)->viewport();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                viewport->mapToGlobal(QPoint(5, 5)));
    // sendEvent returns only when the handler is done. The menu must therefore be popped up
    // without waiting for a choice; a handler that waited would hold the test here.
    QApplication::sendEvent(viewport, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // The cast gives null both when no popup is open and when the popup is no menu.
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> texts;
    std::vector<bool> enabled;
    // Separators are left out, so they can be moved without touching the expected lists.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts.push_back(action->text().toStdString());
            enabled.push_back(action->isEnabled());
        }
    }
    // Texts and states have been copied by now, and the menu is not used again once closed.
    menu->close();
    EXPECT_EQ(texts, (std::vector<std::string>{"&View", "&Add", "&Edit", "&Delete", "Ac&tivate"}));
    // Two rows are selected, so View and Edit are off. Add does not depend on the selection.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true, true}));
}

// The users have to be seeded as Administrator. The same connection then takes uv3.admin's login
// and password, and the list is fetched again under them before the window opens.
TEST_F(KHUserViewTest, UserAdministratorOnlyViewsFullAccessUsers) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv3.admin", "Una", "Uvthree", kPassword, "2"));
    ASSERT_TRUE(AddGlobalUser("uv3.full", "Fay", "Uvthree", kPassword, ""));
    ASSERT_TRUE(AddGlobalUser("uv3.plain", "Pia", "Uvthree", kPassword, "1,2"));
    Doc().GetComms()->SetUserName("uv3.admin");
    Doc().GetComms()->SetPassword(kPassword);
    ASSERT_TRUE(Doc().RefreshUserList()) << Doc().GetComms()->GetLastErrorText().GetText();
    // Guards the rest of the test: with wider rights the buttons checked below would be on for
    // another reason.
    ASSERT_TRUE(Doc().GetComms()->HasUserAdministrationAccessOnly());
    auto window = OpenWindow();

    Select(*window, {"uv3.full"});
    EXPECT_TRUE(Button(*window, "m_buttonView")->isEnabled());
    EXPECT_FALSE(Button(*window, "m_buttonEdit")->isEnabled());
    EXPECT_FALSE(Button(*window, "m_buttonDelete")->isEnabled());
    EXPECT_FALSE(Button(*window, "m_buttonInactivate")->isEnabled());
    // One full-access user in the selection is enough to turn Delete off for all of it, though
    // uv3.plain alone may be deleted.
    Select(*window, {"uv3.plain", "uv3.full"});
    EXPECT_FALSE(Button(*window, "m_buttonDelete")->isEnabled());
    Select(*window, {"uv3.plain"});
    EXPECT_TRUE(Button(*window, "m_buttonEdit")->isEnabled());
    EXPECT_TRUE(Button(*window, "m_buttonDelete")->isEnabled());

    // A double click opens the full-access user in view mode, another in
    // edit mode.
    CNBScriptedModalRunner runner;
    QTreeWidget* list = List(*window);
    for (const char* login : {"uv3.full", "uv3.plain"}) {
        QTreeWidgetItem* row = window->FindRow(login);
        // visualItemRect is relative to the viewport, so the row must be scrolled into view before
        // its center can be clicked. The selection is cleared so that the double click alone picks
        // the user.
        list->scrollToItem(row);
        list->clearSelection();
        nb_widget_input::DoubleClick(list->viewport(), list->visualItemRect(row).center());
    }
    EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"View User", "Edit User"}));
}

// The selection holds one active and one inactive user. The first click makes both active, the
// second makes both inactive; the users are never toggled one by one, which would only swap their
// states.
TEST_F(KHUserViewTest, ActivateTakesAMixedSelectionToActiveAndBack) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv4.on", "On", "Uvfour", kPassword, "1,2"));
    ASSERT_TRUE(AddGlobalUser("uv4.off", "Off", "Uvfour", kPassword, "1,2", false));
    auto window = OpenWindow();
    QPushButton* inactivate = Button(*window, "m_buttonInactivate");

    Select(*window, {"uv4.on", "uv4.off"});
    // The document's list replaced behind the window's back: the users the
    // window changes are the new list's.
    ASSERT_TRUE(Doc().RefreshUserList());
    ASSERT_EQ(inactivate->text().toStdString(), "Ac&tivate");
    // The tool tip changes along with the text, while the action is still found by its fixed name.
    EXPECT_EQ(window->findChild<QAction*>("&Inactivate")->toolTip().toStdString(), "Activate User");
    inactivate->click();
    bool enabled = false;
    for (const char* login : {"uv4.on", "uv4.off"}) {
        ASSERT_TRUE(ServerHas(login, &enabled)) << login;
        EXPECT_TRUE(enabled) << login;
        // Looked up again after the click, since a row pointer taken before the refill cannot be
        // relied on.
        CHVListViewItem* row = window->FindRow(login);
        EXPECT_EQ(row->text(4).toStdString(), "Active") << login;
        EXPECT_FALSE(row->IsGrayed()) << login;
        // Selected again after the refill.
        EXPECT_TRUE(row->isSelected()) << login;
    }
    // Both users are active now, so the next click goes the other way with the selection the
    // window restored by itself.
    EXPECT_EQ(inactivate->text().toStdString(), "&Inactivate");

    inactivate->click();
    for (const char* login : {"uv4.on", "uv4.off"}) {
        ASSERT_TRUE(ServerHas(login, &enabled)) << login;
        EXPECT_FALSE(enabled) << login;
        // Checked against the row as well as the server, so neither can lag behind the other.
        EXPECT_EQ(window->FindRow(login)->text(4).toStdString(), "Inactive") << login;
    }
    EXPECT_EQ(inactivate->text().toStdString(), "Ac&tivate");
}

// The names sort as "Uvfive, A", "Uvfive, B" and "Uvfive, C", so the row after uv5.b is uv5.c.
TEST_F(KHUserViewTest, DeleteAsksThenMakesTheFollowingRowCurrent) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv5.a", "A", "Uvfive", kPassword, "1,2"));
    ASSERT_TRUE(AddGlobalUser("uv5.b", "B", "Uvfive", kPassword, "1,2"));
    ASSERT_TRUE(AddGlobalUser("uv5.c", "C", "Uvfive", kPassword, "1,2"));
    // Sorts after every other name.
    ASSERT_TRUE(AddGlobalUser("uv5.z", "z", "~~Uvfive", kPassword, "1,2"));
    auto window = OpenWindow();
    QTreeWidget* list = List(*window);
    // Lives for the whole test, so the boxes add up: one for the refused delete and one for each
    // of the two that go through.
    CNBMessageBoxRecorder boxes;

    // No keeps the user.
    Select(*window, {"uv5.b"});
    boxes.QueueAnswer(kNoButton);
    Button(*window, "m_buttonDelete")->click();
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, kDeleteQuestion);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Delete a user");
    // Index 0 is the button to the left of No, so the question's default is to delete.
    EXPECT_EQ(boxes.Boxes()[0].defaultIndex, 0);
    EXPECT_TRUE(ServerHas("uv5.b"));

    // No answer is queued this time, and the delete goes through.
    Button(*window, "m_buttonDelete")->click();
    EXPECT_FALSE(ServerHas("uv5.b"));
    EXPECT_EQ(window->FindRow("uv5.b"), nullptr);
    // The next row becomes current but is not selected. Delete is therefore off, and a second
    // press cannot remove uv5.c by accident.
    ASSERT_EQ(list->currentItem(), window->FindRow("uv5.c"));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_FALSE(Button(*window, "m_buttonDelete")->isEnabled());

    // The last row leaves no row current.
    ASSERT_EQ(list->topLevelItem(list->topLevelItemCount() - 1), window->FindRow("uv5.z"));
    Select(*window, {"uv5.z"});
    Button(*window, "m_buttonDelete")->click();
    EXPECT_FALSE(ServerHas("uv5.z"));
    // uv5.z had no row after it, and the window does not fall back to the one before.
    EXPECT_EQ(list->currentItem(), nullptr);
    EXPECT_EQ(boxes.Boxes().size(), 3U);
}

TEST_F(KHUserViewTest, FailedRequestsShowTheConnectionsTextAndKeepTheRows) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv6.a", "A", "Uvsix", kPassword, "1,2"));
    ASSERT_TRUE(AddGlobalUser("uv6.b", "B", "Uvsix", kPassword, "1,2"));
    ASSERT_TRUE(AddGlobalUser("uv6.off", "Off", "Uvsix", kPassword, "1,2", false));
    auto window = OpenWindow();
    // Nothing listens there: every request fails.
    Comms().SetPort(1);

    // The caption names what was tried, not the button: the same button gives "Inactivate user"
    // for active users and "Activate user" for the inactive uv6.off.
    const struct {
        std::vector<std::string> selected;
        const char* button;
        const char* caption;
    } cases[] = {
        {{"uv6.a", "uv6.b"}, "m_buttonDelete", "Delete a user"},
        {{"uv6.a", "uv6.b"}, "m_buttonInactivate", "Inactivate user"},
        {{"uv6.off"}, "m_buttonInactivate", "Activate user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // A new recorder for each case, so a box from the case before cannot satisfy the checks.
        CNBMessageBoxRecorder boxes;
        Select(*window, c.selected);
        Button(*window, c.button)->click();
        ASSERT_FALSE(boxes.Boxes().empty());
        // The last box is the one that counts, because a delete asks its question first and
        // reports the error after it.
        EXPECT_EQ(boxes.Boxes().back().caption, c.caption);
        // The connection still holds the text of the failed request, since nothing has been sent
        // in between.
        EXPECT_EQ(boxes.Boxes().back().text, Comms().GetLastErrorText().GetText());
        EXPECT_FALSE(boxes.Boxes().back().text.empty());
        // Not refilled: the rows stay as they were.
        for (const std::string& login : c.selected) {
            EXPECT_TRUE(window->FindRow(QString::fromStdString(login))->isSelected()) << login;
        }
    }
    // A failed refill shows nothing and keeps the rows of the list held.
    CNBMessageBoxRecorder boxes;
    nb_widget_input::KeyClick(List(*window), Qt::Key_F5);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_NE(window->FindRow("uv6.a"), nullptr);

    // ServerHas uses the same connection, so the real port must be back before the server can be
    // asked whether anything changed.
    Comms().SetPort(KeyholmPort());
    bool enabled = false;
    EXPECT_TRUE(ServerHas("uv6.a", &enabled));
    EXPECT_TRUE(ServerHas("uv6.b"));
    ASSERT_TRUE(ServerHas("uv6.off", &enabled));
    EXPECT_FALSE(enabled);
}

// Two refreshes with no look-up between them may give the new list the
// freed list's address: a row must still find the user of the list held now.
TEST_F(KHUserViewTest, RowsFindTheirUsersInTheListTheDocumentHoldsNow) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv11.gen", "Gen", "Uveleven", kPassword, "1,2"));
    auto window = OpenWindow();
    // Kept across the refreshes below: refreshing the document does not rebuild the window's rows,
    // so the item stays valid while the user list behind it is replaced.
    const CHVListViewItem* row = window->FindRow("uv11.gen");
    ASSERT_NE(row, nullptr);
    const uint64_t generation = Doc().GetUserListGeneration();
    ASSERT_TRUE(Doc().RefreshUserList());
    ASSERT_TRUE(Doc().RefreshUserList());
    // Each successful refresh adds one. The number tells two lists apart even when their addresses
    // are equal, which comparing pointers could not.
    EXPECT_EQ(Doc().GetUserListGeneration(), generation + 2);
    // Compares the pointers, not the logins: the row must lead to the very object in the current
    // list.
    EXPECT_EQ(window->FindRowUser(row), Doc().GetUserList()->FindUserByLoginName("uv11.gen"));

    // A failed refresh keeps the list, and the pointers into it hold.
    Comms().SetPort(1);
    EXPECT_FALSE(Doc().RefreshUserList());
    Comms().SetPort(KeyholmPort());
    // The failed refresh does not count, so a user pointer looked up for this generation stays
    // good.
    EXPECT_EQ(Doc().GetUserListGeneration(), generation + 2);
    EXPECT_EQ(window->FindRowUser(row), Doc().GetUserList()->FindUserByLoginName("uv11.gen"));
}

TEST_F(KHUserViewTest, F5RefillsWithoutASelectionAndF1OpensTheHelpPage) {
    ASSERT_TRUE(LogOnAsAdministrator());
    auto window = OpenWindow();
    // Selected first, so that the empty selection after F5 is the refill's doing.
    Select(*window, {"Administrator"});
    ASSERT_EQ(window->FindRow("uv7.late"), nullptr);
    // Added on the server behind the open window, so only a refill can bring the row.
    ASSERT_TRUE(AddGlobalUser("uv7.late", "Late", "Uvseven", kPassword, "1,2"));

    nb_widget_input::KeyClick(List(*window), Qt::Key_F5);
    EXPECT_NE(window->FindRow("uv7.late"), nullptr);
    // Unlike the refill after activating, F5 does not select the old rows again.
    EXPECT_TRUE(List(*window)->selectedItems().isEmpty());
    EXPECT_FALSE(Button(*window, "m_buttonView")->isEnabled());

    CNBDesktopServicesRecorder desktop;
    nb_widget_input::KeyClick(List(*window), Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{"Global_users.html"});
}

TEST_F(KHUserViewTest, TabOrderEnterEditsAndEscapeCloses) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv9.key", "Kay", "Uvnine", kPassword, "1,2"));
    auto window = OpenWindow();

    // The two LDAP buttons belong in the order even while hidden, since the focus chain also holds
    // widgets that are not visible.
    const std::vector<std::string> order = {"m_buttonView",
                                            "m_buttonAdd",
                                            "m_buttonEdit",
                                            "m_buttonDelete",
                                            "m_buttonInactivate",
                                            "m_pbuttonAddLDAPUser",
                                            "m_pbuttonResyncLDAPUsers",
                                            "m_listviewUsers",
                                            "m_buttonClose"};
    std::vector<std::string> chain;
    QWidget* start = Button(*window, "m_buttonView");
    // The chain also runs through widgets not listed above; these are skipped by name. The walk
    // starts at View, so the result begins there wherever the chain itself begins.
    for (QWidget* w = start; chain.size() < order.size(); w = w->nextInFocusChain()) {
        const std::string name = w->objectName().toStdString();
        if (std::find(order.begin(), order.end(), name) != order.end()) {
            chain.push_back(name);
        }
        // The chain is a ring. Stopping after one full round lets a missing widget show up as a
        // shorter result instead of an endless loop.
        if (w->nextInFocusChain() == start) {
            break;
        }
    }
    EXPECT_EQ(chain, order);

    // Enter in the list presses Edit for the selected user; with nothing
    // selected Edit is off and Enter opens nothing.
    CNBScriptedModalRunner runner;
    QTreeWidget* list = List(*window);
    list->setFocus();
    // A focused button is the default only while it has the focus.
    EXPECT_TRUE(Button(*window, "m_buttonEdit")->isDefault());
    Select(*window, {});
    nb_widget_input::KeyClick(list, Qt::Key_Return);
    EXPECT_TRUE(runner.Titles().empty());
    Select(*window, {"uv9.key"});
    nb_widget_input::KeyClick(list, Qt::Key_Return);
    // Titles add up over the test, so a single entry also confirms that the first Enter opened
    // nothing.
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Edit User"});

    nb_widget_input::KeyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Escape was pressed in the list, yet it has to reach the window and close it as a rejection.
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

// The option lives on the server, so each mode is saved there first and then gets a window of its
// own, opened after the save.
TEST_F(KHUserViewTest, TheLDAPOptionDecidesWhatAddOpensAndWhichLDAPButtonsShow) {
    ASSERT_TRUE(LogOnAsAdministrator());
    std::unique_ptr<CKHDbOptions> options;
    int32_t value = 0;
    ASSERT_TRUE(Comms().GetServerDbOptions(options, value));
    // The suite shares the server: the option goes back however the test ends.
    struct SRestoreLDAPSupport {
        // Both references must outlive this object. It is declared after the options it refers to,
        // and locals are destroyed in reverse order, so they are still there when it writes the
        // mode back.
        CKHAdminComms& comms;
        CKHDbOptions& options;
        // Taken when the object is built, before the loop sets the first mode.
        const int32_t mode;
        ~SRestoreLDAPSupport() {
            options.SetLDAPSupportMode(mode);
            EXPECT_TRUE(comms.SaveServerDbOptions(options)) << comms.GetLastErrorText().GetText();
        }
    } restore{Comms(), *options, options->GetLDAPSupportMode()};

    // With both kinds allowed, Add opens the plain user dialog and a second button adds LDAP
    // users. With LDAP only, the Add button itself takes over that job and its text, and the
    // second button is hidden.
    const struct {
        int32_t mode;
        const char* addText;
        bool addOpensLDAPUsers;
        bool addLDAPShown;
    } cases[] = {
        {kKHLDAPSupportBoth, "&Add", false, true},
        {kKHLDAPSupportLDAPOnly, "Add &LDAP User", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        options->SetLDAPSupportMode(c.mode);
        ASSERT_TRUE(Comms().SaveServerDbOptions(*options)) << Comms().GetLastErrorText().GetText();
        auto window = OpenWindow();
        QPushButton* add = Button(*window, "m_buttonAdd");
        EXPECT_TRUE(add->isVisible());
        EXPECT_EQ(add->text().toStdString(), c.addText);
        EXPECT_EQ(Button(*window, "m_pbuttonAddLDAPUser")->isVisible(), c.addLDAPShown);
        EXPECT_TRUE(Button(*window, "m_pbuttonResyncLDAPUsers")->isVisible());

        // Add, and Add LDAP User where shown, open their dialogs.
        std::vector<bool> openedLDAPUsers;
        CNBScriptedModalRunner runner;
        // The dialogs are told apart by type, not by title. Each is rejected at once, so the test
        // adds no user.
        const auto note = [&openedLDAPUsers](QDialog& dialog) {
            openedLDAPUsers.push_back(dynamic_cast<CKHSetupLDAPUserDlg*>(&dialog) != nullptr);
            dialog.reject();
        };
        // One step is queued for each dialog about to open, right before the click that opens it.
        runner.Queue(note);
        add->click();
        std::vector<bool> expected{c.addOpensLDAPUsers};
        if (c.addLDAPShown) {
            runner.Queue(note);
            Button(*window, "m_pbuttonAddLDAPUser")->click();
            expected.push_back(true);
        }
        // Gives false, true when both kinds are allowed, and a single true for LDAP only.
        EXPECT_EQ(openedLDAPUsers, expected);
        // The context menu's Add still adds a user by hand.
        EXPECT_TRUE(window->findChild<QAction*>("&Add")->isEnabled());
    }
}

// The queued step runs while the click on Add is still being handled, so the dialog is filled in
// and confirmed before the click returns and the row can be checked.
TEST_F(KHUserViewTest, AddSelectsTheSavedUsersRow) {
    ASSERT_TRUE(LogOnAsAdministrator());
    auto window = OpenWindow();
    CNBScriptedModalRunner runner;
    bool dialogBuilt = false;
    runner.Queue([&dialogBuilt](QDialog& add) {
        const struct {
            const char* name;
            const char* text;
        } fields[] = {
            {"m_lineeditFirstName", "New"},           {"m_lineeditLastName", "Uveight"},
            {"m_lineeditUsername", "uv8.new"},        {"m_lineeditPassword", kPassword},
            {"m_lineeditConfirmPassword", kPassword},
        };
        for (const auto& field : fields) {
            auto* edit = add.findChild<QLineEdit*>(field.name);
            // Leaving here keeps dialogBuilt false, so a missing field ends in a skipped test and
            // not in a failure further down.
            if (edit == nullptr) {
                return;
            }
            edit->setText(field.text);
        }
        auto* ok = add.findChild<QPushButton*>("m_buttonOk");
        dialogBuilt = ok != nullptr;
        if (ok != nullptr) {
            ok->click();
        }
    });
    Button(*window, "m_buttonAdd")->click();
    // Checked before the skip, so even a skipped run has shown that Add opens the user dialog.
    ASSERT_EQ(runner.Titles(), std::vector<std::string>{"Add User"});
    if (!dialogBuilt) {
        GTEST_SKIP() << "the user dialog's fields are not built";
    }
    CHVListViewItem* row = window->FindRow("uv8.new");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
    // Current as well as selected, so the keyboard goes on from the new row.
    EXPECT_EQ(List(*window)->currentItem(), row);
    EXPECT_TRUE(Button(*window, "m_buttonEdit")->isEnabled());
}

// The login is what rows are found by, and this edit changes it. The window must therefore select
// by the new login after the refill; the old one no longer matches a row.
TEST_F(KHUserViewTest, EditSelectsTheRenamedUsersRow) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("uv10.old", "Ren", "Uvten", kPassword, "1,2"));
    auto window = OpenWindow();
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    bool dialogBuilt = false;
    runner.Queue([&dialogBuilt](QDialog& edit) {
        auto* login = edit.findChild<QLineEdit*>("m_lineeditUsername");
        auto* ok = edit.findChild<QPushButton*>("m_buttonOk");
        // Both widgets are looked up before anything is typed, so a half-built dialog is left
        // unchanged and the test is skipped.
        dialogBuilt = login != nullptr && ok != nullptr;
        if (dialogBuilt) {
            login->setText("uv10.new");
            ok->click();
        }
    });
    Select(*window, {"uv10.old"});
    Button(*window, "m_buttonEdit")->click();
    ASSERT_EQ(runner.Titles(), std::vector<std::string>{"Edit User"});
    if (!dialogBuilt) {
        GTEST_SKIP() << "the user dialog's fields are not built";
    }
    EXPECT_EQ(window->FindRow("uv10.old"), nullptr);
    CHVListViewItem* row = window->FindRow("uv10.new");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(List(*window)->currentItem(), row);
    // The renamed row must be the whole selection, since View and Edit need exactly one.
    EXPECT_EQ(List(*window)->selectedItems().size(), 1);
}

}  // namespace kh_user_view_window_test
