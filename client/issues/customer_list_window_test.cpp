// The customer list offscreen over a project document without a server:
// the command table by rights, selection and the rows' activity, Promote
// by the cached customer, the double-click table, the navigation list
// handed to the customer window, the delete question by the customers'
// global flag, the inactivation question asked even when nothing is left
// to send, and grey inactive rows.

#include "client/issues/customer_list_window.h"

#include "client/issues/person_list_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/change_notification.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_customer_list_window_test {

// A customer window that notes what it was opened with.
class CNavigationRecorder : public TWindow, public CNBItemWindow {
public:
    class CEmptyView : public TView {
    public:
        // Does nothing on attach: the recorder only needs some view object to hand back from
        // GetView.
        void AttachToFrame(TViewFrame*) override {}
    };
    static constexpr int32_t kTemplate = 9481;
    // Static because the window is created inside the factory's creator and the test holds no
    // pointer to it. The values outlive the window, so a test can read them after the opening call
    // returns, and they also carry over from one case to the next.
    static inline std::vector<int32_t> s_ids;
    static inline int32_t s_position = 0;
    // -1 means that no Setup has run since the last reset. The double-click test sets it back
    // before each click, which tells "nothing opened" from the mode of the previous case.
    static inline int32_t s_mode = -1;

    CNavigationRecorder() { SetViewTemplateId(kTemplate); }
    TView* GetView() override { return &m_view; }
    void Setup(CHVDoc&, int32_t mode, const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
               CItemToZaziz*) override {
        // Emptied first, since the static list still holds the ids of the window before this one.
        s_ids.clear();
        // The id list counts from 1. A null list ends the loop at once and leaves s_ids empty.
        for (ArrayIndexT i = 1; ids != nullptr && i <= ids->GetCount(); ++i) {
            s_ids.push_back(ids->GetValue(i));
        }
        s_position = position;
        s_mode = mode;
        // With ownsIds set the receiver has to free the list. It may go only here, after its
        // values have been copied; otherwise the list stays with the caller.
        if (ownsIds) {
            delete ids;
        }
    }
    bool CanClose() override { return true; }
    void ClearModified() override {}
    void OnLookupsChanged(int32_t) override {}
    void OnRecordsChanged(const CChangeNotificationList&) override {}
    int32_t GetRecordKind() const override { return kItemKindCustomer; }
    // The recorder loads nothing, so it reports no record id and IsRecordLoaded stays false,
    // whatever list it was opened with.
    int32_t GetRecordId() const override { return -1; }
    bool IsRecordLoaded() const override { return false; }
    int32_t GetMode() const override { return s_mode; }

private:
    CEmptyView m_view;
};

using nb_person_list_test::Rights;
using Customer = nb_person_list_test::Person;

// Ties the shared person list fixture to the customer kind and to the function that registers the
// customer window.
class CustomerListWindowTest : public nb_person_list_test::NBPersonListTest<CCustomerListWindow> {
protected:
    CustomerListWindowTest() : NBPersonListTest(kItemKindCustomer, NBRegisterCustomerWindows) {}
};

// Each row is the id, active here, global, and active globally, with the trailing values
// defaulted. So 1 and 3 are plain active local customers, 2 is inactive here, 4 is global and 5 is
// disabled globally. The command and button tables below pick their selections by these roles.
const std::vector<Customer> kMixed = {
    {1}, {2, false}, {3}, {4, true, true}, {5, true, false, false}};

TEST_F(CustomerListWindowTest, TitleWorkspaceAndGreyInactiveRows) {
    CCustomerListWindow* window = Open(kMixed);
    ASSERT_NE(window, nullptr);
    Select(*window, {2});
    // The title counts all the rows and the selected ones, here the five of kMixed and the single
    // row 2.
    EXPECT_EQ(window->windowTitle().toStdString(), "Customers - (5 items, 1 selected)");
    EXPECT_EQ(window->GetWorkspaceValue(), 261);
    CCustomerListView& list = window->m_view.m_list;
    const CNBRecordList* rows = list.GetRecordList();
    ASSERT_NE(rows, nullptr);
    // Rows count from 1. Only the id is wanted, so the other outputs of GetRowInfo are passed as
    // null.
    for (int32_t row = 1; row <= rows->GetRowCount(); ++row) {
        int32_t id = 0;
        rows->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        // Inactive here (2) and disabled globally (5); a selected row is never grey.
        EXPECT_EQ(list.IsRowGreyed(row, false), id == 2 || id == 5) << id;
        EXPECT_FALSE(list.IsRowGreyed(row, true)) << id;
    }
}

// Each command's right and what the selection must hold.
TEST_F(CustomerListWindowTest, CommandTableFollowsRightsSelectionAndActivity) {
    using W = CCustomerListWindow;
    // The numbers in denied are the window's right constants, for example 57 for kRightView and 58
    // for kRightEdit. Most commands come as a pair, one row with the right and one without it, so
    // that a wrong right number fails a row. The last two Print rows show that either of 57 and 58
    // is enough: without 57 alone it stays enabled, without both it does not.
    struct Case {
        std::vector<int32_t> denied;
        bool global;
        std::vector<int32_t> selected;
        int32_t command;
        bool enabled;
    } const cases[] = {
        {{}, true, {}, W::kCmdViewItem, false},
        {{}, true, {1}, W::kCmdViewItem, true},
        {{57}, true, {1}, W::kCmdViewItem, false},
        {{}, true, {1}, W::kCmdEditItem, true},
        {{58}, true, {1}, W::kCmdEditItem, false},
        {{}, true, {1}, W::kCmdDeleteItem, true},
        {{59}, true, {1}, W::kCmdDeleteItem, false},
        {{}, true, {1}, W::kCmdDuplicate, true},
        {{55}, true, {1}, W::kCmdDuplicate, false},
        {{}, true, {}, W::kCmdDuplicate, false},
        {{}, true, {1}, W::kCmdMakeUser, true},
        {{66}, true, {1}, W::kCmdMakeUser, false},
        {{}, true, {}, W::kCmdMakeUser, false},
        // Activity: mixed, all active, all inactive; right 74.
        {{}, true, {1, 2}, W::kCmdActivate, true},
        {{}, true, {1, 2}, W::kCmdInactivate, true},
        {{}, true, {1, 3}, W::kCmdActivate, false},
        {{}, true, {1, 3}, W::kCmdInactivate, true},
        {{}, true, {2, 5}, W::kCmdActivate, true},
        {{}, true, {2, 5}, W::kCmdInactivate, false},
        {{74}, true, {1, 2}, W::kCmdActivate, false},
        {{74}, true, {1, 2}, W::kCmdInactivate, false},
        {{}, true, {}, W::kCmdInactivate, false},
        // Promote: one active local customer with a global-user right.
        {{}, true, {1}, W::kCmdPromote, true},
        {{}, true, {1, 3}, W::kCmdPromote, false},
        {{}, true, {4}, W::kCmdPromote, false},
        {{}, true, {2}, W::kCmdPromote, false},
        {{}, false, {1}, W::kCmdPromote, false},
        {{}, true, {}, W::kCmdPromote, false},
        {{}, true, {}, W::kCmdRetrieveGlobal, true},
        {{}, false, {}, W::kCmdRetrieveGlobal, false},
        {{}, true, {}, W::kCmdPrint, true},
        {{26}, true, {}, W::kCmdPrint, false},
        {{57}, true, {}, W::kCmdPrint, true},
        {{57, 58}, true, {}, W::kCmdPrint, false},
    };
    // Rights go in when the window opens, so each row of the table gets a window and a document of
    // its own instead of changing the rights under an open one.
    for (const Case& c : cases) {
        Rights rights;
        rights.denied = c.denied;
        rights.global = c.global;
        CCustomerListWindow* window = Open(kMixed, rights);
        ASSERT_NE(window, nullptr);
        Select(*window, c.selected);
        EXPECT_EQ(Enabled(*window, c.command), c.enabled)
            << c.command << " selected " << c.selected.size() << " denied "
            << (c.denied.empty() ? 0 : c.denied.front());
        // Drops this case's document before the next Open builds another one with other rights.
        m_document.reset();
    }
}

// The buttons are checked separately from the menu commands because each has its own id and
// enabled state, though both follow the same selection and rights. Search behaves like Print in
// the command table: losing 57 alone keeps it enabled, losing 57 and 58 disables it.
TEST_F(CustomerListWindowTest, ButtonsFollowTheSameRules) {
    using V = CCustomerListCtrlView;
    struct Case {
        std::vector<int32_t> denied;
        bool global;
        std::vector<int32_t> selected;
        int32_t button;
        bool enabled;
    } const cases[] = {
        {{}, true, {}, V::kIdAdd, true},
        {{56}, true, {}, V::kIdAdd, false},
        {{}, true, {}, V::kIdView, false},
        {{}, true, {1}, V::kIdView, true},
        {{57}, true, {1}, V::kIdView, false},
        {{58}, true, {1}, V::kIdEdit, false},
        {{59}, true, {1}, V::kIdDelete, false},
        {{}, true, {1}, V::kIdPromote, true},
        {{}, true, {4}, V::kIdPromote, false},
        {{}, true, {1, 3}, V::kIdPromote, false},
        {{}, false, {}, V::kIdRetrieveGlobal, false},
        {{}, true, {}, V::kIdRetrieveGlobal, true},
        {{57}, true, {}, V::kIdSearch, true},
        {{57, 58}, true, {}, V::kIdSearch, false},
    };
    for (const Case& c : cases) {
        Rights rights;
        rights.denied = c.denied;
        rights.global = c.global;
        CCustomerListWindow* window = Open(kMixed, rights);
        ASSERT_NE(window, nullptr);
        Select(*window, c.selected);
        EXPECT_EQ(ButtonEnabled(*window, c.button), c.enabled) << c.button;
        m_document.reset();
    }
}

// Opening for editing takes the server's lock: customers_test opens that way.
TEST_F(CustomerListWindowTest, DoubleClickOpensByRightsAndTheDisplaySetting) {
    // The recorder sets this template id in its constructor, so the template is registered before
    // any window of that kind can be created.
    NBRegisterTemplate(CNavigationRecorder::kTemplate,
                       {"Customer", QSize(100, 40), [](QWidget&) {}});
    // From here on, opening a customer yields a recorder instead of the real window, and its
    // statics show the mode, ids and position that the list handed over.
    NBGetWindowFactory().SetItemCreator(
        kItemKindCustomer, [](CHVDoc&, int32_t) -> TWindow* { return new CNavigationRecorder; });
    // The first case has every right but the setting asks for viewing. The second asks for editing
    // without right 58 and falls back to viewing. The third has neither right, so nothing opens
    // and the mode stays -1.
    struct Case {
        std::vector<int32_t> denied;
        bool doubleClickEdits;
        int32_t mode;  // -1: nothing opens
    } const cases[] = {

        {{}, false, kItemModeView},
        {{58}, true, kItemModeView},
        {{57, 58}, true, -1},
    };
    for (const Case& c : cases) {
        Rights rights;
        rights.denied = c.denied;
        rights.doubleClickEdits = c.doubleClickEdits;
        CCustomerListWindow* window = Open({{5}, {3}, {9}}, rights);
        ASSERT_NE(window, nullptr);
        // There is no server to fetch from, so the customers that may be opened are put in the
        // document's cache beforehand.
        for (const int32_t id : {3, 5, 9}) {
            auto customer = std::make_unique<CUser>();
            customer->SetRecordID(id);
            customer->SetCustomer(true);
            m_document->StoreCachedItem(kItemKindCustomer, std::move(customer));
        }
        // Without this reset the third case would still see the view mode left by the second.
        CNavigationRecorder::s_mode = -1;
        Select(*window, {5});
        window->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0);
        EXPECT_EQ(CNavigationRecorder::s_mode, c.mode) << c.denied.size() << c.doubleClickEdits;
        if (c.mode != -1) {
            // One row: every row, at its place.
            EXPECT_EQ(CNavigationRecorder::s_ids, (std::vector<int32_t>{3, 5, 9}));
            // The position counts from 1. The rows were given as 5, 3, 9 but the list hands them
            // over as 3, 5, 9, so customer 5 is the second.
            EXPECT_EQ(CNavigationRecorder::s_position, 2);
        }
        // The recorder windows opened by this case are closed while their document still exists;
        // only then is the document dropped.
        CloseWindows();
        m_document.reset();
    }
}

TEST_F(CustomerListWindowTest, SeveralSelectedRowsAreTheNavigationListFromTheFirst) {
    NBRegisterTemplate(CNavigationRecorder::kTemplate,
                       {"Customer", QSize(100, 40), [](QWidget&) {}});
    NBGetWindowFactory().SetItemCreator(
        kItemKindCustomer, [](CHVDoc&, int32_t) -> TWindow* { return new CNavigationRecorder; });
    CCustomerListWindow* window = Open({{1}, {3}, {5}, {9}});
    ASSERT_NE(window, nullptr);
    for (const int32_t id : {1, 3, 5, 9}) {
        auto customer = std::make_unique<CUser>();
        customer->SetRecordID(id);
        customer->SetCustomer(true);
        m_document->StoreCachedItem(kItemKindCustomer, std::move(customer));
    }
    // Selected as 9, then 3, yet the navigation list below reads 3, 9: it follows the order of the
    // rows and not that of the selection. The unselected 1 and 5 are left out.
    Select(*window, {9, 3});
    window->OnCommand(CRecordToZazizBaseWindow::kCmdViewItem);
    EXPECT_EQ(CNavigationRecorder::s_mode, kItemModeView);
    EXPECT_EQ(CNavigationRecorder::s_ids, (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(CNavigationRecorder::s_position, 1);
}

TEST_F(CustomerListWindowTest, DeleteAsksTheGlobalQuestionWhenAnySelectedCustomerIsGlobal) {
    struct Case {
        // The second selection differs from the first only by customer 4, the global one in
        // kMixed. One such customer among the selected is enough to change the question.
        std::vector<int32_t> selected;
        const char* starts;
    } const cases[] = {
        {{1, 3},
         "Deleting a customer can result in lost historic information such as Reported "
         "By and Defect Action"},
        {{1, 4}, "One of the customers selected is available to all projects."},
    };
    for (const Case& c : cases) {
        CCustomerListWindow* window = Open(kMixed);
        ASSERT_NE(window, nullptr);
        Select(*window, c.selected);
        CNBMessageBoxRecorder boxes;
        // The answer has to be queued before DeleteSelected, which puts up the question during the
        // call.
        boxes.QueueAnswer(kIdNo);
        window->DeleteSelected();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a prefix test and the
        // rest of the wording is left open.
        EXPECT_EQ(boxes.Boxes()[0].text.rfind(c.starts, 0), 0u) << boxes.Boxes()[0].text;
        // The mask keeps bits 0 to 3 and 8 to 11, which hold the buttons and the default button.
        // Bits 4 to 7 are not compared. The second button, No, has to be the default.
        EXPECT_EQ(boxes.Boxes()[0].style & 0xF0F, kMbYesNo | kMbDefButton2);
        // No: the selection stays.
        EXPECT_EQ(window->GetSelectedCount(), 2);
        m_document.reset();
    }
}

// Every selected customer already inactive here and globally: the question
// first, then nothing to send and no dialog; No stops before the walk.
TEST_F(CustomerListWindowTest, InactivatingAsksFirstEvenWhenNothingRemains) {
    // Customer 2 is local and customer 3 global, and both are inactive here as well as globally.
    // Customer 1 is active but not selected, so it must not count.
    CCustomerListWindow* window = Open({{1}, {2, false, false, false}, {3, false, true, false}});
    ASSERT_NE(window, nullptr);
    Select(*window, {2, 3});
    CNBMessageBoxRecorder boxes;
    boxes.QueueAnswer(kIdYes);
    // Records the title of each dialog that runs; the empty list checked below proves that the
    // walk through the customers opened none.
    CNBScriptedModalRunner runner;
    window->ChangeSelectedActivation(false);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Inactive users cannot login to Nimbra, receive email, or be assigned defects.\n"
              "Are you sure you want to inactivate the selected user(s)?");
    EXPECT_TRUE(runner.Titles().empty());
    // Activating asks nothing; a global customer kept asks through the dialog.
    boxes.Clear();
    // Set only inside the queued step, so it proves that the dialog ran. Rejecting the dialog
    // there ends the activation without an answer.
    bool asked = false;
    runner.Queue([&asked](QDialog& dialog) {
        asked = true;
        dialog.reject();
    });
    window->ChangeSelectedActivation(true);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(asked);
}

// Kind 5 counts only while Found shows; without a server a counted entry
// would fetch, so the row count tells which way it went.
TEST_F(CustomerListWindowTest, ChangeListsDropDeletedRowsAndSkipStatisticsWithoutFound) {
    CCustomerListWindow* window = Open({{1}, {2}, {3}});
    ASSERT_NE(window, nullptr);
    CChangeNotificationList changes;
    // Three entries with three outcomes: the statistics change of 2 is passed over, the deletion
    // of customer 3 takes its row away, and the deletion of defect 1 must not touch customer 1,
    // which merely shares the id. That leaves 3 - 1 = 2 rows.
    changes.AddNotification(2, kItemKindCustomer, kChangeUserStatistics);
    changes.AddNotification(3, kItemKindCustomer, kChangeDeleted);
    changes.AddNotification(1, kItemKindDefect, kChangeDeleted);
    window->ApplyChangeList(changes);
    EXPECT_EQ(window->m_view.m_list.GetRowCount(), 2);
    EXPECT_EQ(window->windowTitle().toStdString(), "Customers - (2 items, 0 selected)");
}

}  // namespace nb_customer_list_window_test
