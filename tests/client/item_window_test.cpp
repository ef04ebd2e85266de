// Record windows against both servers as make run starts them, offscreen,
// with a second client (B) in the process on a test configuration: the
// lock B holds shows as Locked By? and names B, B's unlock reaching A's
// window through a change list gives A the lock, A's second edit window
// points at the first, and A's save lets B lock right after. The requests A
// sends are counted by type.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>

#include <algorithm>
#include <map>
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
#include "messages/session/session_messages.h"
#include "model/users/system.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_item_window_test_servers {

using nb_item_window_test::CTestSystemWindow;
using nb_record_road_client::CClient;

class ItemWindowTest : public NBTwoClientWindowSuite {
protected:
    ItemWindowTest() : NBTwoClientWindowSuite("items") {}
    void RegisterWindows() override { nb_item_window_test::NBRegisterTestItemWindows(); }
    void TearDown() override {
        if (m_client != nullptr && m_client->GetDBDoc() != nullptr) {
            Doc().SetRequestWatcher({});
        }
        NBTwoClientWindowSuite::TearDown();
    }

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
        return NewOf(before, after);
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

    // Counts the requests A sends from now until the test ends.
    void CountRequests() {
        Doc().SetRequestWatcher([this](int32_t type) { ++m_sent[type]; });
    }
    int32_t Sent(int32_t type) const {
        const auto found = m_sent.find(type);
        return found != m_sent.end() ? found->second : 0;
    }

    std::map<int32_t, int32_t> m_sent;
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

    const std::string named = LockedByName(view);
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
    CountRequests();
    window->View().OnSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 1);
    EXPECT_EQ(Sent(kMsgTypeSaveItemToZaziz), 0);
    EXPECT_TRUE(m_b.LockRecord(kItemKindSystem, id)) << m_b.Failure();
}

// A custom value changed on the page is a change: OK saves once, sends no
// unlock (the save let the lock go) and asks nothing. Configurations carry
// no custom values on the wire, so the server keeps only the record.
TEST_F(ItemWindowTest, AChangedCustomValueIsSavedByOkOnce) {
    using namespace nb_item_window_test;
    const int32_t id = AddSystem("Custom PC");
    ASSERT_NE(id, 0) << m_b.Failure();
    // B's add reaches A's lookups first, so the fields added stay.
    Doc().CheckForChanges();
    QApplication::processEvents();
    NBAddTestSystemCustomFields(*Doc().GetLookup());
    NBGetWindowFactory().SetItemCreator(kItemKindSystem, [](CHVDoc& document, int32_t) {
        auto* window = new CTestSystemWindow(document);
        NBFillTestSystemCustomValues(window->View().m_customValues);
        return window;
    });
    CTestSystemWindow* window = OpenEdit({id}, 1);
    ASSERT_NE(window, nullptr);
    CTestSystemView& view = window->View();
    ASSERT_TRUE(view.IsHoldingLock());
    auto* number = qobject_cast<QLineEdit*>(view.CustomControl(kTestSystemNumberField));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text().toStdString(), "42");
    EXPECT_FALSE(view.CollectAndCompare());
    number->setText(QStringLiteral("8"));
    EXPECT_TRUE(view.CollectAndCompare());
    EXPECT_STREQ(view.m_customValues.GetValueText(kTestSystemNumberField), "8");

    QPointer<CTestSystemWindow> alive(window);
    CountRequests();
    view.OnSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    EXPECT_EQ(Sent(kMsgTypeSaveItemToZaziz), 1);
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 0);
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
    CountRequests();
    view.OnNextRecord();
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    EXPECT_EQ(Sent(kMsgTypeSaveItemToZaziz), 1);
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 0);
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

TEST_F(ItemWindowTest, AnAddStaysOpenWithAFreshRecordAndAnAddOnceCloses) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListRecords(kItemKindSystem, before)) << m_b.Failure();
    const auto open = [&](int32_t mode) {
        const QList<QMdiSubWindow*> was = m_pArea->subWindowList();
        // As the document opens an add, the settings' choice of mode made.
        dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager())
            .OpenItemWindow(kItemKindSystem, mode, nullptr, nullptr, 1, false, nullptr);
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (!was.contains(window)) {
                return dynamic_cast<CTestSystemWindow*>(window);
            }
        }
        return static_cast<CTestSystemWindow*>(nullptr);
    };
    CTestSystemWindow* adding = open(kItemModeAdd);
    ASSERT_NE(adding, nullptr);
    adding->View().Name()->setText(QStringLiteral("Added and stayed"));
    adding->View().OnSaveButton();
    EXPECT_EQ(adding->View().m_nAdded, 1);
    EXPECT_TRUE(adding->View().Name()->text().isEmpty());
    EXPECT_TRUE(adding->isVisible());

    CTestSystemWindow* once = open(kItemModeAddOnce);
    ASSERT_NE(once, nullptr);
    QPointer<CTestSystemWindow> alive(once);
    once->View().Name()->setText(QStringLiteral("Added and closed"));
    once->View().OnSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(m_client->m_boxes.Texts().empty());
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindSystem, after)) << m_b.Failure();
    EXPECT_EQ(after.size(), before.size() + 2);
}

}  // namespace nb_item_window_test_servers
