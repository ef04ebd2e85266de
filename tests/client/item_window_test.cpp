// Record windows against both servers as make run starts them, offscreen,
// with a second client (B) in the process on a test configuration: the
// lock B holds shows as Locked By? and names B, B's unlock reaching A's
// window through a change list gives A the lock, A's second edit window
// points at the first, and A's save lets B lock right after.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/items/test_item_windows.h"
#include "common/adv_dynamic_array.h"
#include "messages/items/item_messages.h"
#include "model/users/system.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_item_window_test_servers {

using nb_item_window_test::CTestSystemWindow;
using nb_record_road_client::CClient;

class ItemWindowTest : public NBRunHelperSuite, public CNBTestFrame {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ShowFrame(1000, 800);
        NBGetWindowFactory().Clear();
        nb_item_window_test::NBRegisterTestItemWindows();
        static int32_t s_nUsers = 0;
        m_strLogin = "items" + std::to_string(getpid()) + "-" + std::to_string(++s_nUsers);
        CClient admin;
        ASSERT_TRUE(admin.ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
            << admin.Failure();
        ASSERT_TRUE(admin.AddUserLikeMe(m_strLogin, m_strLogin + "-pass")) << admin.Failure();
        ASSERT_TRUE(admin.LogOff()) << admin.Failure();
        ASSERT_TRUE(m_b.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass")) << m_b.Failure();
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    void TearDown() override {
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_b.LogOff();
        m_client.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        NBRunHelperSuite::TearDown();
    }

    static int32_t Port() { return Servers().GetIssueServerPort(); }
    CDBDoc& Doc() { return *m_client->GetDBDoc(); }

    // B adds a test configuration; its id, 0 when none came.
    int32_t AddSystem(const char* name) {
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        auto system = std::make_unique<CSystem>();
        system->SetName(name);
        if (!m_b.ListRecords(kItemKindSystem, before) ||
            !m_b.SaveRecord(kItemKindSystem, std::move(system)) ||
            !m_b.ListRecords(kItemKindSystem, after)) {
            return 0;
        }
        for (const int32_t id : after) {
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                return id;
            }
        }
        return 0;
    }

    // A opens an edit window on the ids at the position, as a list's Edit does.
    CTestSystemWindow* OpenEdit(std::vector<int32_t> ids, int32_t position) {
        auto* list = new CAdvDynamicArray(4);
        for (const int32_t id : ids) {
            list->AppendItem(static_cast<ListValue>(id));
        }
        const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
        Doc().OpenItemWindow(kItemKindSystem, kItemModeEdit, list, position, true, nullptr);
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (!before.contains(window)) {
                return dynamic_cast<CTestSystemWindow*>(window);
            }
        }
        return nullptr;
    }

    // A's timer until the change list came (a few turns at most).
    void TickUntil(const std::function<bool()>& done) {
        for (int32_t turn = 0; turn < 20 && !done(); ++turn) {
            Doc().CheckForChanges();
            QApplication::processEvents();
            usleep(50 * 1000);
        }
    }

    NBTempFolder m_prefs;
    std::string m_strLogin;
    CClient m_b;
    std::unique_ptr<CNBWindowManagerClient> m_client;
};

TEST_F(ItemWindowTest, BsLockShowsLockedByUntilBsUnlockReachesA) {
    const int32_t id = AddSystem("Bench PC");
    ASSERT_NE(id, 0) << m_b.Failure();
    ASSERT_TRUE(m_b.LockRecord(kItemKindSystem, id)) << m_b.Failure();

    CTestSystemWindow* window = OpenEdit({id}, 1);
    ASSERT_NE(window, nullptr);
    auto& view = window->View();
    EXPECT_TRUE(view.Button(kIdItemLockedBy)->isVisible());
    EXPECT_FALSE(view.Button(kIdItemSave)->isEnabled());
    EXPECT_TRUE(view.IsLockedByOther());
    EXPECT_TRUE(view.Name()->isReadOnly());

    CNBScriptedModalRunner runner;
    std::string named;
    runner.Queue([&named](QDialog& dialog) {
        if (auto* who = qobject_cast<QLabel*>(NBFindControl(&dialog, CLockedDlg::kIdLockedBy))) {
            named = who->text().toStdString();
        }
        dialog.accept();
    });
    view.OnLockedBy();
    EXPECT_NE(named.find(m_strLogin), std::string::npos) << named;

    ASSERT_TRUE(m_b.UnlockRecord(kItemKindSystem, id)) << m_b.Failure();
    TickUntil([&] { return view.IsHoldingLock(); });
    EXPECT_TRUE(view.IsHoldingLock());
    EXPECT_FALSE(view.Button(kIdItemLockedBy)->isVisible());
    EXPECT_TRUE(view.Button(kIdItemSave)->isEnabled());
    EXPECT_FALSE(view.Name()->isReadOnly());
    // A holds it now.
    int32_t holder = 0;
    EXPECT_FALSE(m_b.LockRecord(kItemKindSystem, id, &holder));
}

TEST_F(ItemWindowTest, ASecondEditWindowPointsAtTheFirst) {
    const int32_t id = AddSystem("Shared PC");
    ASSERT_NE(id, 0) << m_b.Failure();
    CTestSystemWindow* first = OpenEdit({id}, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->View().IsHoldingLock());
    CTestSystemWindow* second = OpenEdit({id}, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->View().Button(kIdItemLockedBy)->isVisible());
    EXPECT_FALSE(second->View().Button(kIdItemSave)->isEnabled());
    m_client->m_boxes.QueueAnswer(kIdOk);
    second->View().OnLockedBy();
    EXPECT_EQ(m_client->m_boxes.Texts(), std::vector<std::string>{kItemGoToEditWindow});
    EXPECT_EQ(m_pArea->activeSubWindow(), first);
}

TEST_F(ItemWindowTest, OkOnAnUnchangedWindowGivesTheLockBack) {
    const int32_t id = AddSystem("Spare PC");
    ASSERT_NE(id, 0) << m_b.Failure();
    CTestSystemWindow* window = OpenEdit({id}, 1);
    ASSERT_NE(window, nullptr);
    QPointer<CTestSystemWindow> alive(window);
    window->View().OnSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    EXPECT_TRUE(m_b.LockRecord(kItemKindSystem, id)) << m_b.Failure();
}

TEST_F(ItemWindowTest, NextAfterAChangeSavesWithoutAskingAndBCanLockRightAfter) {
    const int32_t first = AddSystem("Old name");
    const int32_t second = AddSystem("Second");
    ASSERT_NE(first, 0) << m_b.Failure();
    ASSERT_NE(second, 0) << m_b.Failure();
    CTestSystemWindow* window = OpenEdit({first, second}, 1);
    ASSERT_NE(window, nullptr);
    auto& view = window->View();
    view.Name()->setText(QStringLiteral("New name"));
    view.OnNextRecord();
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    EXPECT_EQ(view.GetRecordId(), second);
    EXPECT_EQ(view.Name()->text().toStdString(), "Second");
    EXPECT_TRUE(view.IsHoldingLock());
    // The save let the first go; B reads the new name.
    ASSERT_TRUE(m_b.LockRecord(kItemKindSystem, first)) << m_b.Failure();
    std::unique_ptr<CNBRequest> answer;
    const auto* stored =
        dynamic_cast<const CSystem*>(m_b.GetRecord(kItemKindSystem, first, answer));
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetName().GetText(), "New name");
}

}  // namespace nb_item_window_test_servers
