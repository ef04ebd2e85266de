// The action sets, the menus filled from them and the icon table: which
// items each menu id gets from which set, the refusals, the connections by
// slot name and the menu bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "accountserver/admin/kh_actions.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_popup_menu.h"

namespace kh_actions_test {

// Records which of the sets' slots ran.
class SlotRecorder : public QObject {
    Q_OBJECT

public:
    std::vector<std::string> m_calls;

public slots:
    void slotactionConnect() { m_calls.push_back("connect"); }
    void slotactionXMLImport() {}
    void slotactionXMLExport() {}
    void slotactionUsers() {}
    void slotactionServerLog() {}
    void slotactionServerOptions() {}
    void slotactionHelpSettings() {}
    void slotactionContents() {}
    void slotactionHelpIndex() { m_calls.push_back("index"); }
    void slotactionHelpSearch() {}
    void slotactionHelpAbout() {}
    void slotViewUser() {}
    void slotAddUser() {}
    void slotEditUser() {}
    void slotDeleteUser() { m_calls.push_back("delete user"); }
    void slotInactivateUser() {}
    void slotAddServer() {}
    void slotEditServer() {}
    void slotDeleteServer() {}
    void slotMoveUpServer() {}
    void slotMoveDownServer() { m_calls.push_back("move down"); }
};

// The warnings given while it lives.
class WarningCatcher {
public:
    WarningCatcher() { s_warnings.clear(), m_previous = qInstallMessageHandler(&Catch); }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    static std::vector<std::string> s_warnings;

private:
    static void Catch(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) {
            s_warnings.push_back(text.toStdString());
        }
    }
    QtMessageHandler m_previous;
};
std::vector<std::string> WarningCatcher::s_warnings;

// A menu's items as their texts, "-" for a separator.
std::vector<std::string> Items(const QMenu& menu) {
    std::vector<std::string> items;
    for (QAction* action : menu.actions()) {
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return items;
}

struct Sets {
    QWidget owner;
    CKHMainActions main{&owner};
    CKHUserActions users{&owner};
    CKHSetupServerActions servers{&owner};
    Sets() {
        main.CreateActions(nullptr);
        users.CreateActions(nullptr);
        servers.CreateActions(nullptr);
    }
};

TEST(KHPopupMenuTest, EachIdTakesItsItemsFromItsOwnSetOnly) {
    Sets sets;
    struct Case {
        int id;
        CKHActions* right;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {1, &sets.main, {"&Connect to Server...", "-", "XML &Import", "XML &Export", "-", "E&xit"}},
        {2, &sets.main, {"Global &Users", "&Server Log", "Server &Options"}},
        {3,
         &sets.main,
         {"&Contents...", "&Index...", "&Search...", "Help &Settings", "-", "&About Keyholm"}},
        {4, &sets.users, {"&View", "&Add", "&Edit", "&Delete", "&Inactivate"}},
        {6, &sets.servers, {"&Add", "&Edit", "&Delete", "-", "Move &up", "Move dow&n"}},
    };
    CKHActions* all[] = {&sets.main, &sets.users, &sets.servers};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (CKHActions* set : all) {
            CKHPopupMenu menu;
            const bool right = set == c.right;
            EXPECT_EQ(menu.FillSelf(c.id, set), right);
            EXPECT_EQ(Items(menu), right ? c.items : std::vector<std::string>{});
        }
    }
    for (int id : {0, 5, 7, 10, -1}) {
        for (CKHActions* set : all) {
            CKHPopupMenu menu;
            EXPECT_FALSE(menu.FillSelf(id, set)) << id;
            EXPECT_TRUE(menu.actions().isEmpty()) << id;
        }
    }
}

TEST(KHPopupMenuTest, NullTargetOrSetAndUncreatedActionsAreRefused) {
    Sets sets;
    CKHPopupMenu popup;
    {
        WarningCatcher catcher;
        EXPECT_FALSE(popup.FillFromActions(1, &sets.main, nullptr));
        EXPECT_FALSE(popup.FillFromActions(1, nullptr, &popup));
        EXPECT_FALSE(CKHGUIPopupMenu(nullptr).BuildMenuBar(nullptr));
        EXPECT_EQ(WarningCatcher::s_warnings,
                  (std::vector<std::string>{R"(ASSERT: "p_pmenuNew != 0" in KHPopupMenu (42))",
                                            R"(ASSERT: "pActions != 0" in KHPopupMenu (44))",
                                            R"(ASSERT: "pActions != 0" in KHGUIPopupMenu (30))"}));
    }
    EXPECT_FALSE(popup.FillSelf(4, nullptr));
    // A set whose actions were never made adds no null entries.
    QWidget owner;
    CKHUserActions empty(&owner);
    EXPECT_FALSE(popup.FillSelf(4, &empty));
    EXPECT_TRUE(popup.actions().isEmpty());
}

TEST(KHActionsTest, ActionsCarryTheirTextsWithoutShortcutsAndAreMadeOnce) {
    QWidget owner;
    CKHMainActions main(&owner);
    EXPECT_EQ(main.parent(), &owner);
    EXPECT_EQ(main.m_pConnect, nullptr);
    ASSERT_TRUE(main.CreateActions(nullptr));
    QAction* connect = main.m_pConnect;
    EXPECT_FALSE(main.CreateActions(nullptr));
    EXPECT_EQ(main.m_pConnect, connect);
    EXPECT_EQ(owner.findChildren<QAction*>().size(), 12);

    EXPECT_EQ(connect->parent(), &owner);
    EXPECT_EQ(connect->objectName(), "&Connect to Server...");
    EXPECT_EQ(connect->toolTip(), "Connect to a different Keyholm");
    EXPECT_EQ(connect->statusTip(), "Connect to a different Keyholm");
    EXPECT_EQ(main.m_pHelpSettings->toolTip(), "Change browser settings for viewing help");
    EXPECT_EQ(main.m_pAbout->toolTip(), "About the Keyholm Admin utility");
    for (QAction* action : owner.findChildren<QAction*>()) {
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
        EXPECT_FALSE(action->isCheckable()) << action->text().toStdString();
    }
}

TEST(KHActionsTest, TriggeredActionsReachTheReceiversSlotsByName) {
    QWidget owner;
    SlotRecorder receiver;
    CKHMainActions main(&owner);
    CKHUserActions users(&owner);
    CKHSetupServerActions servers(&owner);
    main.CreateActions(&receiver);
    users.CreateActions(&receiver);
    servers.CreateActions(&receiver);
    main.m_pConnect->trigger();
    main.m_pIndex->trigger();
    users.m_pDelete->trigger();
    servers.m_pMoveDown->trigger();
    main.m_pExit->trigger();  // the recorder has no slotactionExit()
    CKHUserActions unconnected(&owner);
    unconnected.CreateActions(nullptr);
    unconnected.m_pDelete->trigger();
    EXPECT_EQ(receiver.m_calls,
              (std::vector<std::string>{"connect", "index", "delete user", "move down"}));
}

TEST(KHGUIPopupMenuTest, MenuBarHoldsFileViewAndHelpInOrder) {
    QMainWindow window;
    CKHMainActions main(&window);
    main.CreateActions(nullptr);
    {
        CKHGUIPopupMenu builder(&window);
        EXPECT_FALSE(builder.BuildMenuBar(nullptr));
        EXPECT_TRUE(window.menuBar()->actions().isEmpty());
        ASSERT_TRUE(builder.BuildMenuBar(&main));
    }
    // The menus outlive the builder: they belong to the menu bar.
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    const char* titles[] = {"&File", "&View", "&Help"};
    const int ids[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menus[i]->text(), titles[i]);
        EXPECT_EQ(menus[i]->data().toInt(), ids[i]);
        ASSERT_NE(menus[i]->menu(), nullptr);
    }
    EXPECT_EQ(Items(*menus[0]->menu()).size(), 6u);
    EXPECT_EQ(Items(*menus[2]->menu())[3], "Help &Settings");
}

TEST(KHAdminIconsTest, LoadsEveryIconOnceAtItsSizeAndFreesThem) {
    ASSERT_TRUE(LoadAllPixmaps());
    const AdminIcons& icons = GetAdminIcons();
    QPixmap* const sixteen[] = {
        icons.m_pApplication, icons.m_pUsers,      icons.m_pServerOptions, icons.m_pServerLog,
        icons.m_pView,        icons.m_pAdd,        icons.m_pEdit,          icons.m_pDelete,
        icons.m_pActivate,    icons.m_pInactivate, icons.m_pConnect,       icons.m_pAbout,
        icons.m_pContents,    icons.m_pIndex,      icons.m_pSearch,
    };
    for (QPixmap* pixmap : sixteen) {
        ASSERT_NE(pixmap, nullptr);
        EXPECT_EQ(pixmap->size(), QSize(16, 16));
    }
    for (QPixmap* pixmap : {icons.m_pUsersButton, icons.m_pServerOptionsButton,
                            icons.m_pServerLogButton, icons.m_pDatabaseVendor}) {
        ASSERT_NE(pixmap, nullptr);
        EXPECT_EQ(pixmap->size(), QSize(32, 32));
    }
    // A second load is refused and keeps the loaded icons.
    QPixmap* application = icons.m_pApplication;
    EXPECT_FALSE(LoadAllPixmaps());
    EXPECT_EQ(icons.m_pApplication, application);
    EXPECT_FALSE(AdminIcon(icons.m_pAdd).isNull());

    EXPECT_TRUE(FreeAllPixmaps());
    EXPECT_EQ(icons.m_pApplication, nullptr);
    EXPECT_EQ(icons.m_pDatabaseVendor, nullptr);
    EXPECT_TRUE(AdminIcon(icons.m_pAdd).isNull());
    // Freed, the table loads again.
    EXPECT_TRUE(LoadAllPixmaps());
    EXPECT_TRUE(FreeAllPixmaps());
}

TEST(KHAdminIconsTest, BytesThatDoNotDecodeLeaveAnEmptyPixmap) {
    const uchar garbage[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    QPixmap* slot = nullptr;
    EXPECT_FALSE(LoadPixmap(slot, garbage, sizeof garbage));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isNull());
    EXPECT_FALSE(LoadPixmap(slot, nullptr, 0));
    FreePixmap(slot);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace kh_actions_test

#include "kh_actions_test.moc"
