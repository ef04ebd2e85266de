// The customer list against both servers as make run starts them: a
// customer client A saves reaches A's rows and B's list, A's Inactivate
// marks B's row inactive and greys A's, Make Customer a User takes it out of
// both lists, a local and a global customer selected together ask the global
// delete question, and a double-click with the edit right opens the
// customer for editing with every row as the navigation list.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

#include "client/issues/customer_list_window.h"
#include "client/shell/dialogs/promote_user_dialog.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/message_box.h"
#include "messages/lists/record_list_messages.h"
#include "model/items/change_notification.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/user.h"
#include "tests/client/two_client_window_suite.h"

namespace nb_customers_test {

// A customer window that notes what the list opened it with.
class CCustomerOpenRecorder : public TWindow, public CNBItemWindow {
public:
    // A view with no controls: attaching it to a frame does nothing, so a recorder can be opened
    // like any item window without a customer form behind it.
    class CEmptyView : public TView {
    public:
        void AttachToFrame(TViewFrame*) override {}
    };
    static constexpr int32_t kTemplate = 9482;
    // Static because the list's open command makes the recorder through the factory and the test
    // holds no pointer to it. The values stay after the window and carry over into the next test,
    // so a test resets what it is about to check.
    static inline std::vector<int32_t> s_ids;
    static inline int32_t s_position = 0;
    static inline int32_t s_mode = -1;

    CCustomerOpenRecorder() { SetViewTemplateId(kTemplate); }
    TView* GetView() override { return &m_view; }
    void Setup(CHVDoc&, int32_t mode, const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
               CItemToZaziz*) override {
        // The ids are copied before the array may be deleted, since with ownsIds it belongs to
        // this call. The array counts from 1 and s_ids from 0, so the id at position 3 lands in
        // s_ids[2]. A null array leaves s_ids empty.
        s_ids.clear();
        for (ArrayIndexT i = 1; ids != nullptr && i <= ids->GetCount(); ++i) {
            s_ids.push_back(ids->GetValue(i));
        }
        s_position = position;
        s_mode = mode;
        if (ownsIds) {
            delete ids;
        }
    }
    bool CanClose() override { return true; }
    void ClearModified() override {}
    void OnLookupsChanged(int32_t) override {}
    void OnRecordsChanged(const CChangeNotificationList&) override {}
    int32_t GetRecordKind() const override { return kItemKindCustomer; }
    int32_t GetRecordId() const override { return -1; }
    bool IsRecordLoaded() const override { return false; }
    int32_t GetMode() const override { return s_mode; }

private:
    CEmptyView m_view;
};

class CustomersTest : public NBTwoClientWindowSuite {
protected:
    CustomersTest() : NBTwoClientWindowSuite("custlist") {}
    // The real customer windows are registered first, then the creator for customer items is set
    // to the recorder, so the list under test is the real one while the window it opens is not.
    // The template id is the one the recorder's constructor sets.
    void RegisterWindows() override {
        NBRegisterCustomerWindows();
        NBRegisterTemplate(CCustomerOpenRecorder::kTemplate,
                           {"Customer", QSize(100, 40), [](QWidget&) {}});
        NBGetWindowFactory().SetItemCreator(kItemKindCustomer, [](CHVDoc&, int32_t) -> TWindow* {
            return new CCustomerOpenRecorder;
        });
    }

    // Gives null when the manager has no customer list window of this type, which each test
    // asserts against first. The cast of the manager is to a reference and throws on another type.
    // Queued events run before the window is handed back.
    CCustomerListWindow* Window() {
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindCustomer);
        auto* window = dynamic_cast<CCustomerListWindow*>(manager.GetListWindow(kItemKindCustomer));
        if (window != nullptr) {
            window->Refresh();
        }
        QApplication::processEvents();
        return window;
    }

    // The process id keeps the names of separate runs apart and the counter those within one run:
    // in process 4711 a first call with "cora" gives "cora4711x1".
    static std::string Unique(const char* stem) {
        static int32_t s_nNames = 0;
        return stem + std::to_string(getpid()) + "x" + std::to_string(++s_nNames);
    }

    // B's customer list: each row's id and value.
    std::vector<std::pair<int32_t, int32_t>> BRows() {
        // The list is asked for over B's own connection, so it shows what the server answers now
        // and needs no tick. A missing answer or one of another type leaves records null and gives
        // no rows, which BRowValue turns into -1.
        CNBRequestGetRecordList list;
        list.m_nListKind = kItemKindCustomer;
        std::unique_ptr<CNBRequest> answer;
        m_b.Send(list, answer);
        std::vector<std::pair<int32_t, int32_t>> rows;
        auto* received = dynamic_cast<CNBRequestGetRecordListResp*>(answer.get());
        const CNBRecordList* records = received != nullptr ? received->GetRecordList() : nullptr;
        for (int32_t row = 1; records != nullptr && row <= records->GetRowCount(); ++row) {
            int32_t id = 0;
            int32_t value = 0;
            records->GetRowInfo(row, &id, &value, nullptr, nullptr, nullptr);
            rows.emplace_back(id, value);
        }
        return rows;
    }
    // -1 when B does not list it.
    int32_t BRowValue(int32_t id) {
        for (const auto& [rowId, value] : BRows()) {
            if (rowId == id) {
                return value;
            }
        }
        return -1;
    }
    // A's row of the id (from 1), 0 when none.
    static int32_t RowOf(CCustomerListWindow& window, int32_t id) {
        // Rows count from 1, which leaves 0 free for "not listed", so the tests can wait for a row
        // to come (!= 0) or to go (== 0). A window that has no record list yet counts as having no
        // rows.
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
    static void Select(CCustomerListWindow& window, std::initializer_list<int32_t> ids) {
        CAdvDynamicArray array(4);
        for (const int32_t id : ids) {
            array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
        window.m_view.m_list.SelectRecordIds(&array, false);
        QApplication::processEvents();
    }
};

TEST_F(CustomersTest, AnAddedCustomerShowsAndInactivatingGreysItsRow) {
    CCustomerListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const int32_t id = AddCustomer(Unique("cora"));
    ASSERT_GT(id, 0);
    // A's window learns of the new customer only while the client ticks. TickUntil's outcome is
    // not looked at here, so the same condition is asserted after it.
    TickUntil([&] { return RowOf(*window, id) != 0; });
    ASSERT_NE(RowOf(*window, id), 0) << "A's change list";
    // This also fails when B does not list the customer: BRowValue then gives -1, which has every
    // bit set, and the mask would leave the flag standing.
    EXPECT_EQ(BRowValue(id) & kCustomerRowInactive, 0);

    Select(*window, {id});
    EXPECT_TRUE(window->SelectionHasActive());
    // The answer has to wait in the queue before the command runs, because the question comes up
    // inside OnCommand.
    m_client->m_boxes.QueueAnswer(kIdYes);
    window->OnCommand(CCustomerListWindow::kCmdInactivate);
    EXPECT_EQ(BRowValue(id) & kCustomerRowInactive, kCustomerRowInactive) << "B's row";
    window->m_view.m_list.ClearSelection(true);
    // The row is looked up anew at each try, and IsRowGreyed is asked only once there is one.
    TickUntil([&] {
        const int32_t row = RowOf(*window, id);
        return row != 0 && window->m_view.m_list.IsRowGreyed(row, false);
    });
    EXPECT_TRUE(window->m_view.m_list.IsRowGreyed(RowOf(*window, id), false));
    Select(*window, {id});
    EXPECT_FALSE(window->SelectionHasActive());
    CNBCommandRule rule;
    window->OnUpdateCommand(CCustomerListWindow::kCmdActivate, rule);
    EXPECT_TRUE(rule.bEnabled);
}

TEST_F(CustomersTest, MakeCustomerAUserTakesItOutOfBothLists) {
    CCustomerListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const int32_t id = AddCustomer(Unique("moved"));
    ASSERT_GT(id, 0);
    TickUntil([&] { return RowOf(*window, id) != 0; });
    ASSERT_NE(RowOf(*window, id), 0);
    Select(*window, {id});
    window->OnCommand(CCustomerListWindow::kCmdMakeUser);
    // B is asked straight after the command, without a tick, while A's own window follows only
    // with a later change list.
    EXPECT_EQ(BRowValue(id), -1) << "B lists it still";
    TickUntil([&] { return RowOf(*window, id) == 0; });
    EXPECT_EQ(RowOf(*window, id), 0) << "A's next change list";
}

TEST_F(CustomersTest, ALocalAndAGlobalCustomerAskTheGlobalDeleteQuestion) {
    CCustomerListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const int32_t local = AddCustomer(Unique("local"));
    const int32_t global = AddCustomer(Unique("global"));
    ASSERT_GT(local, 0);
    ASSERT_GT(global, 0);
    TickUntil([&] { return RowOf(*window, global) != 0 && RowOf(*window, local) != 0; });
    Select(*window, {global});
    const std::string account = Unique("gcust");
    CNBScriptedModalRunner runner;
    // Queued before the command because OnCommand runs the dialog to its end: the entry fills in
    // the user name and clicks OK while the dialog is open, and only then does the command return.
    runner.Queue([&](QDialog& promote) {
        qobject_cast<QLineEdit*>(NBFindControl(&promote, CPromoteUserDialog::kIdUsername))
            ->setText(QString::fromStdString(account));
        qobject_cast<QPushButton*>(NBFindControl(&promote, CPromoteUserDialog::kIdOk))->click();
    });
    window->OnCommand(CCustomerListWindow::kCmdPromote);
    ASSERT_EQ(runner.Titles().size(), 1u);
    TickUntil([&] {
        const CUserBase* user = Doc().GetLookup()->FindUser(global);
        return user != nullptr && user->IsGlobal();
    });
    // Looked up again after the wait, so the checks below use the lookup's present record and a
    // wait that ran out stops the test here.
    const CUserBase* promoted = Doc().GetLookup()->FindUser(global);
    ASSERT_NE(promoted, nullptr);
    ASSERT_TRUE(promoted->IsGlobal());

    Select(*window, {local, global});
    // Earlier boxes are dropped so that the delete question is the only text and Texts()[0] is
    // certain to be it.
    m_client->m_boxes.Clear();
    m_client->m_boxes.QueueAnswer(kIdNo);
    window->DeleteSelected();
    ASSERT_EQ(m_client->m_boxes.Texts().size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this compares the beginning
    // and leaves the rest of the question open.
    EXPECT_EQ(m_client->m_boxes.Texts()[0].rfind(
                  "One of the customers selected is available to all projects.", 0),
              0u);
    EXPECT_NE(BRowValue(local), -1) << "No deletes nothing";
}

TEST_F(CustomersTest, ADoubleClickWithTheEditRightOpensForEditingOverEveryRow) {
    CCustomerListWindow* window = Window();
    ASSERT_NE(window, nullptr);
    const int32_t id = AddCustomer(Unique("opened"));
    ASSERT_GT(id, 0);
    TickUntil([&] { return RowOf(*window, id) != 0; });
    // The document hands its settings out as const; the cast lets the test turn the option on
    // without going through a dialog.
    auto* settings = const_cast<CUserDisplaySettings*>(Doc().GetUserDisplaySettings());
    ASSERT_NE(settings, nullptr);
    settings->SetDoubleClickEdits(true);
    Select(*window, {id});
    CCustomerOpenRecorder::s_mode = -1;
    window->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
    EXPECT_EQ(CCustomerOpenRecorder::s_mode, kItemModeEdit);
    const int32_t rows = window->m_view.m_list.GetRowCount();
    EXPECT_EQ(static_cast<int32_t>(CCustomerOpenRecorder::s_ids.size()), rows);
    // Asserted before the index below: the position counts from 1, so position 1 is s_ids[0],
    // while a 0 would turn into a huge index.
    ASSERT_GE(CCustomerOpenRecorder::s_position, 1);
    EXPECT_EQ(
        CCustomerOpenRecorder::s_ids[static_cast<size_t>(CCustomerOpenRecorder::s_position - 1)],
        id);
}

}  // namespace nb_customers_test
