// The user list offscreen over a project document without a server: the
// command and button tables by the user rights, the delete and inactivation
// questions, and which change notifications reach the rows.

#include "client/views/users/user_list_window.h"

#include <gtest/gtest.h>

#include "client/issues/person_list_test_support.h"
#include "client/widgets/message_box_recorder.h"
#include "model/items/change_notification.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_user_list_window_test {

using nb_person_list_test::Person;
using nb_person_list_test::Rights;

class UserListWindowTest : public nb_person_list_test::NBPersonListTest<CUserListWindow> {
protected:
    // The base fixture receives the record kind and the registration function, so the tests
    // themselves do not call NBRegisterUserWindows.
    UserListWindowTest() : NBPersonListTest(kItemKindUser, NBRegisterUserWindows) {}
};

// 1 active local, 2 inactive, 3 active local, 4 active global, 5 disabled.
const std::vector<Person> kMixed = {{1}, {2, false}, {3}, {4, true, true}, {5, true, false, false}};

TEST_F(UserListWindowTest, TitleWorkspaceContextMenuAndGreyRows) {
    CUserListWindow* window = Open(kMixed);
    ASSERT_NE(window, nullptr);
    Select(*window, {1});
    // The title counts all five users, inactive ones included.
    EXPECT_EQ(window->windowTitle().toStdString(), "Users - (5 items, 1 selected)");
    EXPECT_EQ(window->GetWorkspaceValue(), 142);
    CUserListView& list = window->m_view.m_list;
    EXPECT_TRUE(list.IsRowGreyed(2, false));
    // With true as the second argument even the inactive user 2 is not grey.
    EXPECT_FALSE(list.IsRowGreyed(2, true));
    EXPECT_FALSE(list.IsRowGreyed(1, false));

    std::unique_ptr<QMenu> menu = list.CreateContextMenu();
    std::vector<std::string> texts;
    for (QAction* action : menu->actions()) {
        // Separators are recorded as "-", so the comparison covers grouping and order as well as
        // the texts. The expected order is that of the command table in kKind.
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "&View User...\tAlt+Enter", "&Edit User...\tCtrl+E", "Delete User\tAlt+Del", "-",
                  "Duplicate User", "Make User a Customer\t Ctrl+M", "Activate User",
                  "Inactivate User", "Promote User", "Retrieve Global User"}));
}

TEST_F(UserListWindowTest, CommandsAndButtonsFollowTheUserRights) {
    using W = CUserListWindow;
    using V = CUserListCtrlView;
    struct Case {
        // Right numbers taken away for the case. Those in CUserListWindow's enum decide its own
        // commands: denying 6 disables View, 7 Edit, 8 Delete, 50 Duplicate, 65 the move to
        // customers, 73 activation. Print shows a combined rule: denying 6 alone leaves it
        // enabled, denying 6 and 7 disables it, so either right is enough. It also needs 26.
        std::vector<int32_t> denied;
        // Whether the session has the global-user right. Without it Promote is disabled even for
        // user 1, and so is Retrieve Global User, which needs no selection.
        bool global;
        // Ids from kMixed. Activation looks at the users' state: {1, 2} can be activated because 2
        // is inactive, {1, 3} cannot because both are active already, and {2, 5} leaves nothing to
        // inactivate.
        std::vector<int32_t> selected;
        int32_t command;  // or a button id when button is set
        bool button;
        bool enabled;
    } const cases[] = {
        {{}, true, {1}, W::kCmdViewItem, false, true},
        {{6}, true, {1}, W::kCmdViewItem, false, false},
        {{7}, true, {1}, W::kCmdEditItem, false, false},
        {{8}, true, {1}, W::kCmdDeleteItem, false, false},
        {{}, true, {1}, W::kCmdDuplicate, false, true},
        {{50}, true, {1}, W::kCmdDuplicate, false, false},
        {{}, true, {1}, W::kCmdTransferToCustomers, false, true},
        {{65}, true, {1}, W::kCmdTransferToCustomers, false, false},
        {{}, true, {1, 2}, W::kCmdActivate, false, true},
        {{}, true, {1, 3}, W::kCmdActivate, false, false},
        {{73}, true, {1, 2}, W::kCmdInactivate, false, false},
        {{}, true, {2, 5}, W::kCmdInactivate, false, false},
        // Promote: one active local user and a global-user right.
        {{}, true, {1}, W::kCmdPromote, false, true},
        {{}, true, {1, 3}, W::kCmdPromote, false, false},
        {{}, true, {2}, W::kCmdPromote, false, false},
        {{}, true, {4}, W::kCmdPromote, false, false},
        {{}, false, {1}, W::kCmdPromote, false, false},
        {{}, false, {}, W::kCmdRetrieveGlobal, false, false},
        {{}, true, {}, W::kCmdRetrieveGlobal, false, true},
        {{26}, true, {}, W::kCmdPrint, false, false},
        {{6}, true, {}, W::kCmdPrint, false, true},
        {{6, 7}, true, {}, W::kCmdPrint, false, false},
        // Only right 5 (and the global-user right): Add and Retrieve alone.
        {{6, 7, 8}, true, {1}, V::kIdAdd, true, true},
        {{6, 7, 8}, true, {1}, V::kIdRetrieveGlobal, true, true},
        {{6, 7, 8}, true, {1}, V::kIdView, true, false},
        {{6, 7, 8}, true, {1}, V::kIdEdit, true, false},
        {{6, 7, 8}, true, {1}, V::kIdDelete, true, false},
        {{5}, true, {}, V::kIdAdd, true, false},
        {{}, true, {1}, V::kIdPromote, true, true},
        {{}, true, {1, 3}, V::kIdPromote, true, false},
        {{}, true, {4}, V::kIdPromote, true, false},
    };
    for (const Case& c : cases) {
        Rights rights;
        rights.denied = c.denied;
        rights.global = c.global;
        // Each case opens its own window, because the rights differ from case to case.
        CUserListWindow* window = Open(kMixed, rights);
        ASSERT_NE(window, nullptr);
        Select(*window, c.selected);
        const bool enabled =
            c.button ? ButtonEnabled(*window, c.command) : Enabled(*window, c.command);
        // The failure text names the command, the size of the selection and the first denied
        // right, or 0 when none is denied, which is enough to find the row in the table.
        EXPECT_EQ(enabled, c.enabled) << c.command << " selected " << c.selected.size()
                                      << " denied " << (c.denied.empty() ? 0 : c.denied.front());
        // Drops the document so that the next case starts from a fresh one. window must not be
        // used after this.
        m_document.reset();
    }
}

TEST_F(UserListWindowTest, StatusPromptsAreTheUserListsOwn) {
    CUserListWindow* window = Open(kMixed);
    ASSERT_NE(window, nullptr);
    // The status prompts are worded for several users, "Duplicate User(s)", while the menu test
    // above expects "Duplicate User" for the same command.
    EXPECT_EQ(window->GetMessageString(CUserListWindow::kCmdDuplicate), "Duplicate User(s)");
    EXPECT_EQ(window->GetMessageString(CUserListWindow::kCmdTransferToCustomers),
              "Transfer To Customer List");
    EXPECT_EQ(window->GetMessageString(CUserListWindow::kCmdActivate), "Activate User(s)");
    EXPECT_EQ(window->GetMessageString(CUserListWindow::kCmdInactivate), "Inactivate User(s)");
}

TEST_F(UserListWindowTest, DeleteAsksTheGlobalQuestionWhenAnySelectedUserIsGlobal) {
    struct Case {
        // Users 1 and 3 are both local; in {1, 4} a single global user is enough to change the
        // question.
        std::vector<int32_t> selected;
        const char* starts;
    } const cases[] = {
        {{1, 3},
         "Deleting a user can result in lost historic information such as Reported By and "
         "Defect Action information."},
        {{1, 4}, "One of the users selected is available to all projects."},
    };
    for (const Case& c : cases) {
        CUserListWindow* window = Open(kMixed);
        ASSERT_NE(window, nullptr);
        Select(*window, c.selected);
        CNBMessageBoxRecorder boxes;
        // The answer is queued before the call, since DeleteSelected asks while it runs. No ends
        // the deletion there.
        boxes.QueueAnswer(kIdNo);
        window->DeleteSelected();
        // ASSERT rather than EXPECT, because the lines below index the first box.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the text free.
        EXPECT_EQ(boxes.Boxes()[0].text.rfind(c.starts, 0), 0u) << boxes.Boxes()[0].text;
        // Yes and No, No the default, no icon.
        EXPECT_EQ(boxes.Boxes()[0].style, kMbYesNo | kMbDefButton2);
        // After No both users are still selected.
        EXPECT_EQ(window->GetSelectedCount(), 2);
        m_document.reset();
    }
}

// Users already inactive here and globally drop out after the question; a
// global user left runs the scope dialog, whose Cancel sends nothing.
TEST_F(UserListWindowTest, InactivationWalk) {
    // User 1 is active and global, 2 is an inactive local user and 3 an inactive global one.
    // Selecting 2 and 3 therefore leaves nobody to change, while 1 and 3 leave user 1.
    CUserListWindow* window =
        Open({{1, true, true}, {2, false, false, false}, {3, false, true, false}});
    ASSERT_NE(window, nullptr);
    Select(*window, {2, 3});
    CNBMessageBoxRecorder boxes;
    boxes.QueueAnswer(kIdYes);
    CNBScriptedModalRunner runner;
    window->ChangeSelectedActivation(false);
    // The question comes even though nobody is left to change afterwards.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].style, kMbYesNo | kMbDefButton2);
    EXPECT_TRUE(runner.Titles().empty()) << "nothing left, no dialog";

    // Cleared so that the last count covers the second walk alone.
    boxes.Clear();
    boxes.QueueAnswer(kIdYes);
    bool asked = false;
    // Stands in for the user in the scope dialog: it notes that the dialog ran, then cancels it.
    // The flag is captured by reference and outlives the call that sets it.
    runner.Queue([&asked](QDialog& dialog) {
        asked = true;
        dialog.reject();
    });
    Select(*window, {1, 3});
    window->ChangeSelectedActivation(false);
    EXPECT_TRUE(asked);
    // One box, the question itself: cancelling the scope dialog brings up no further message.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// Without a server a fetched entry does not come back, so the row count
// tells whether a change was counted.
TEST_F(UserListWindowTest, ChangeListsCountStatisticsOnlyWhileFoundOrAssignedShows) {
    struct Case {
        // The fields shown as columns. Statistics changes depend on them: with {1, 2} the change
        // is ignored, with 10 or 11 present it counts.
        std::vector<int32_t> columns;
        int32_t kind;
        int16_t type;
        // Rows left of three: 3 means the change was ignored, 2 that entry 2 was fetched again and
        // lost.
        int32_t rows;
    } const cases[] = {
        {{1, 2}, kItemKindUser, kChangeUserStatistics, 3},
        {{1, 10}, kItemKindUser, kChangeUserStatistics, 2},
        {{1, 11}, kItemKindUser, kChangeUserStatistics, 2},
        {{1, 2}, kItemKindUser, kChangeChanged, 2},
        {{1, 2}, kItemKindUser, kChangeAdded, 2},
        {{1, 2}, kItemKindUser, kChangeDeleted, 2},
        {{1, 2}, kItemKindDefect, kChangeDeleted, 3},
        // Moved between the lists: whatever its kind.
        {{1, 2}, kItemKindCustomer, kChangeMovedToKind, 2},
    };
    for (const Case& c : cases) {
        CUserListWindow* window = Open({{1}, {2}, {3}}, Rights(), c.columns);
        ASSERT_NE(window, nullptr);
        // Selects a user other than the changed one, so the selection can be expected to survive
        // the loss of row 2.
        Select(*window, {1});
        CChangeNotificationList changes;
        // The id is 2 in every case, even for the defect, so that case proves that kind is checked
        // and not just the number.
        changes.AddNotification(2, c.kind, c.type);
        window->ApplyChangeList(changes);
        EXPECT_EQ(window->m_view.m_list.GetRowCount(), c.rows)
            << "type " << c.type << " column " << c.columns.back();
        EXPECT_EQ(window->GetSelectedCount(), 1) << "the selection survives";
        m_document.reset();
    }
}

}  // namespace nb_user_list_window_test
