// The user window against both servers as make run starts them, offscreen:
// a global user added through the window logs on and reaches A's user list
// and B's; inactivated it is refused at logon, and Transfer To Customer List
// takes it out of both lists. A local user added through the window is
// promoted global. The user window's own rules (a new user's scope, the
// may-rename flag, its statistics and settings texts) are driven on it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/shell/dialogs/inactivate_user_dialog.h"
#include "client/shell/dialogs/promote_user_dialog.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/views/users/user_list_window.h"
#include "client/views/users/user_view.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/user.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_user_window_test {

using nb_record_road_client::CClient;

template <class T>
T* On(const QWidget* parent, int32_t id) {
    for (QObject* child : parent != nullptr ? parent->children() : QObjectList()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && NBGetControlId(widget) == id) {
            return qobject_cast<T*>(widget);
        }
    }
    return nullptr;
}

class UserWindowTest : public NBTwoClientWindowSuite {
protected:
    UserWindowTest() : NBTwoClientWindowSuite("uwin") {}
    void RegisterWindows() override { NBRegisterUserWindows(); }

    static std::string Unique(const char* stem) {
        static int32_t s_nNames = 0;
        return stem + std::to_string(getpid()) + "x" + std::to_string(++s_nNames);
    }

    CUserListWindow* List() {
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindUser);
        auto* window = dynamic_cast<CUserListWindow*>(manager.GetListWindow(kItemKindUser));
        QApplication::processEvents();
        return window;
    }
    CUserViewWindow* Open(int16_t mode, std::vector<int32_t> ids = {}) {
        return dynamic_cast<CUserViewWindow*>(Opened([&] {
            CAdvDynamicArray* list = nullptr;
            if (!ids.empty()) {
                list = new CAdvDynamicArray(4);
                for (const int32_t id : ids) {
                    list->AppendItem(static_cast<ListValue>(id));
                }
            }
            Doc().OpenItemWindow(kItemKindUser, mode, list, 1, list != nullptr, nullptr);
        }));
    }
    static QWidget* Page(CUserView& view, const char* label) {
        auto* tabs = view.GetTabCtrl();
        for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
            if (tabs->GetTabBar()->tabText(i) == QLatin1String(label)) {
                return tabs->GetPage(i);
            }
        }
        return nullptr;
    }
    static std::vector<std::string> PageNames(CUserView& view) {
        std::vector<std::string> names;
        auto* tabs = view.GetTabCtrl();
        for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
            names.push_back(tabs->GetTabBar()->tabText(i).toStdString());
        }
        return names;
    }
    static QLineEdit* Main(CUserView& view, int32_t id) { return On<QLineEdit>(&view, id); }
    static QLineEdit* Info(CUserView& view, int32_t id) {
        return On<QLineEdit>(Page(view, "Info"), id);
    }
    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // A adds a user through the window; its id from B's list, 0 when none.
    int32_t AddThroughWindow(const std::string& login, const char* password, bool global) {
        std::vector<int32_t> before;
        if (!m_b.ListRecords(kItemKindUser, before)) {
            return 0;
        }
        CUserViewWindow* window = Open(kItemModeAdd);
        if (window == nullptr) {
            ADD_FAILURE() << "no user window";
            return 0;
        }
        CUserView& view = window->View();
        Main(view, kIdCustomerFirstName)->setText("Uma");
        Main(view, kIdCustomerLastName)->setText(QString::fromStdString(login));
        if (global) {
            Main(view, kIdCustomerUsername)->setText(QString::fromStdString(login));
            Info(view, kIdCustomerPassword)->setText(password);
            Info(view, kIdCustomerConfirmPassword)->setText(password);
            // The administrator's own group.
            On<CNBDropdownDataMenu>(Page(view, "Info"), kIdCustomerGroup)
                ->SelectId(Doc().GetLookup()->FindUser(Doc().GetUserID())->GetGroupId());
        } else {
            On<QRadioButton>(&view, kIdCustomerLocal)->click();
        }
        if (!view.SaveRecord()) {
            ADD_FAILURE() << "save refused: " << testing::PrintToString(Boxes().Texts());
            return 0;
        }
        std::vector<int32_t> after;
        EXPECT_TRUE(m_b.ListRecords(kItemKindUser, after)) << m_b.Failure();
        return NewOf(before, after);
    }

    // A's row of the id (from 1), 0 when none.
    static int32_t RowOf(CUserListWindow& window, int32_t id) {
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            if (rowId == id) {
                return row;
            }
        }
        return 0;
    }
    bool BLists(int32_t id) {
        std::vector<int32_t> ids;
        return m_b.ListRecords(kItemKindUser, ids) &&
               std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    static void Select(CUserListWindow& window, int32_t id) {
        CAdvDynamicArray array(4);
        array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        window.m_view.m_list.SelectRecordIds(&array, false);
        QApplication::processEvents();
    }
};

TEST_F(UserWindowTest, AGlobalUserAddedHereLogsOnAndLeavesWithItsTransfer) {
    CUserListWindow* list = List();
    ASSERT_NE(list, nullptr);
    const std::string login = Unique("gu");
    const int32_t id = AddThroughWindow(login, "uma-pass", true);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    EXPECT_TRUE(Boxes().Texts().empty());
    {
        CClient uma;
        EXPECT_TRUE(uma.ConnectAndLogOn(Port(), login, "uma-pass")) << uma.Failure();
        uma.LogOff();
    }
    TickUntil([&] { return RowOf(*list, id) != 0; });
    EXPECT_NE(RowOf(*list, id), 0) << "A's change list";
    EXPECT_TRUE(BLists(id));

    // Inactivated here and globally: the account's next logon is refused.
    Select(*list, id);
    Boxes().QueueAnswer(kIdYes);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& scope) { scope.accept(); });
    list->OnCommand(CPersonListWindow::kCmdInactivate);
    {
        CClient uma;
        EXPECT_FALSE(uma.ConnectAndLogOn(Port(), login, "uma-pass"));
    }

    Select(*list, id);
    Boxes().QueueAnswer(kIdYes);
    list->OnCommand(CUserListWindow::kCmdTransferToCustomers);
    EXPECT_FALSE(BLists(id)) << "B's list";
    TickUntil([&] { return RowOf(*list, id) == 0; });
    EXPECT_EQ(RowOf(*list, id), 0) << "A's list";
}

TEST_F(UserWindowTest, ALocalUserAddedHereIsPromotedGlobal) {
    CUserListWindow* list = List();
    ASSERT_NE(list, nullptr);
    const int32_t id = AddThroughWindow(Unique("lu"), "", false);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    TickUntil([&] { return RowOf(*list, id) != 0; });
    const CUserBase* added = Doc().GetLookup()->FindUser(id);
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->IsGlobal());
    EXPECT_TRUE(added->GetLoginName().IsEmpty());

    Select(*list, id);
    const std::string account = Unique("pg");
    CNBScriptedModalRunner runner;
    runner.Queue([&](QDialog& promote) {
        qobject_cast<QLineEdit*>(NBFindControl(&promote, CPromoteUserDialog::kIdUsername))
            ->setText(QString::fromStdString(account));
        qobject_cast<QPushButton*>(NBFindControl(&promote, CPromoteUserDialog::kIdOk))->click();
    });
    list->OnCommand(CUserListWindow::kCmdPromote);
    ASSERT_EQ(runner.Titles().size(), 1u);
    TickUntil([&] {
        const CUserBase* user = Doc().GetLookup()->FindUser(id);
        return user != nullptr && user->IsGlobal();
    });
    const CUserBase* promoted = Doc().GetLookup()->FindUser(id);
    ASSERT_NE(promoted, nullptr);
    EXPECT_TRUE(promoted->IsGlobal());
}

TEST_F(UserWindowTest, TheUserWindowsOwnPagesScopeAndTexts) {
    CUserViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    // No Notify page while the rules' event selector has no creator.
    EXPECT_EQ(PageNames(view),
              (std::vector<std::string>{"Info", "Address", "Notes", "CPU", "Peripherals",
                                        "Display Settings", "Statistics"}));
    EXPECT_EQ(On<QWidget>(Page(view, "Address"), kIdCustomerBetaSite), nullptr);
    CNBString mode;
    view.GetModeText(kItemModeEdit, mode);
    EXPECT_STREQ(mode.GetText(), "Edit User");
    // The administrator may make global users: a new user starts global.
    EXPECT_TRUE(On<QRadioButton>(&view, kIdCustomerGlobal)->isChecked());
    EXPECT_TRUE(view.GetCustomer()->IsGlobal());
    EXPECT_FALSE(view.GetCustomer()->IsCustomer());

    QWidget* statistics = Page(view, "Statistics");
    for (const int32_t value : {kIdUserReported, kIdUserAssigned, kIdUserClosed}) {
        EXPECT_EQ(On<QLabel>(statistics, value)->text(), QStringLiteral("0 (0%)")) << value;
    }
    for (const int32_t value : {kIdUserLastLogin, kIdUserLastReported}) {
        EXPECT_EQ(On<QLabel>(statistics, value)->text(), QStringLiteral("Never")) << value;
    }
    // The labels' macros are expanded.
    EXPECT_FALSE(On<QLabel>(statistics, kIdUserClosedLabel)->text().contains('%'));

    // Shares past 2^31 / 100 issues are counted in 64 bits.
    auto stats = std::make_unique<CUser>();
    stats->SetRecordID(9);
    stats->SetFirstName("Stat");
    stats->GetStats().m_nTotal = 40000000;
    stats->GetStats().m_nReported = 30000000;
    stats->GetStats().m_nAssigned = 0;
    stats->GetStats().m_nClosed = 40000000;
    view.SetRecord(std::move(stats));
    view.DisplayRecord();
    EXPECT_EQ(On<QLabel>(statistics, kIdUserReported)->text(), QStringLiteral("30000000 (75%)"));
    EXPECT_EQ(On<QLabel>(statistics, kIdUserAssigned)->text(), QStringLiteral("0 (0%)"));
    EXPECT_EQ(On<QLabel>(statistics, kIdUserClosed)->text(), QStringLiteral("40000000 (100%)"));

    // A logged-on user's settings are the session's.
    auto retrieved = std::make_shared<CNBRetrieveExtra>();
    retrieved->m_bNotLoggedOn = false;
    view.SetExtraData(CNBItemExtra(retrieved));
    view.DisplayRecord();
    EXPECT_EQ(On<QLabel>(Page(view, "Display Settings"), kIdDisplayTitle)->text(),
              QString::fromLatin1(kUserSettingsLoggedIn));
}

TEST_F(UserWindowTest, AStoredLoginNameIsEditableOnlyWithTheRenameFlag) {
    const int32_t id = AddThroughWindow(Unique("rn"), "rn-pass", true);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    for (const bool mayRename : {false, true}) {
        CUserViewWindow* window = Open(kItemModeEdit, {id});
        ASSERT_NE(window, nullptr);
        CUserView& view = window->View();
        view.SetMayRename(mayRename);
        view.UpdateControlStates();
        EXPECT_EQ(Main(view, kIdCustomerUsername)->isEnabled(), mayRename) << mayRename;
        EXPECT_FALSE(On<QWidget>(&view, kIdCustomerGlobal)->isEnabled()) << mayRename;
        window->close();
        QApplication::processEvents();
    }
}

}  // namespace nb_user_window_test
