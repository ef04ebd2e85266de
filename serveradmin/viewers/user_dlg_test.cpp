// The server users dialog's two lists without a server: what each shows,
// how users move between them, and that Enter closes without a save.
#include "serveradmin/viewers/user_dlg.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/users/hv_user.h"
#include "serveradmin/shell/admin_app.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace {

struct SUserRow {
    int32_t id;
    const char* first;
    const char* last;
    bool deleted;
};

// Adds the users in the order given, with a login name of first and last name run together, such
// as "ZoeAdams". release() ends the unique_ptr's hold, so the user outlives the loop pass that
// made it.
std::unique_ptr<CHVUserList> MakeUsers(const std::vector<SUserRow>& rows) {
    auto users = std::make_unique<CHVUserList>();
    for (const SUserRow& row : rows) {
        auto user = std::make_unique<CHVUser>();
        user->SetRecordID(row.id);
        user->SetFirstName(row.first);
        user->SetLastName(row.last);
        user->SetLoginName((std::string(row.first) + row.last).c_str());
        user->SetDeleted(row.deleted);
        users->AddItem(user.release());
    }
    return users;
}

// Reads column 0 from top to bottom, so comparing the result checks the sort order as well as the
// names.
std::vector<std::string> Texts(const CCustomListCtrl& list) {
    std::vector<std::string> texts;
    for (int32_t row = 0; row < list.GetItemCount(); ++row) {
        texts.push_back(list.GetItemText(row, 0).GetText());
    }
    return texts;
}

// GetUserAt counts from 1, so the loop runs from 1 up to and including GetCount(). The ids keep
// the list's order.
std::vector<int32_t> Ids(const CHVUserList& users) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        ids.push_back(users.GetUserAt(i)->GetRecordID());
    }
    return ids;
}

// Leaves exactly the given rows selected. The Select flag adds to what is there, so the old
// selection has to be cleared first. Going through the selection model is enough for the dialog to
// update its buttons.
void SelectRows(CCustomListCtrl& list, const std::vector<int32_t>& rows) {
    list.clearSelection();
    for (int32_t row : rows) {
        list.selectionModel()->select(list.Model().index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

class UserDlgTest : public ::testing::Test {
protected:
    // The first list holds the administrators, the second the available users. Each has one
    // deleted user, 12 and 23, to show that the two lists treat them differently. Users 24 and 25
    // share a name, so only the record id tells them apart.
    void SetUp() override {
        // Nothing sorted: the dialog sorts as it fills.
        m_dlg.TakeUsers(MakeUsers({{11, "Zoe", "Adams", false}, {12, "Gone", "Admin", true}}),
                        MakeUsers({{21, "Mia", "Stone", false},
                                   {22, "Al", "Bert", false},
                                   {23, "Deleted", "User", true},
                                   {24, "Kim", "Lee", false},
                                   {25, "Kim", "Lee", false}}));
        m_dlg.FillLists();
    }

    CUserDlg m_dlg{nullptr};
};

TEST_F(UserDlgTest, DeletedAdministratorsStayListedAndDeletedAvailableUsersNeverShow) {
    EXPECT_EQ(Texts(*m_dlg.GetAdministratorList()),
              (std::vector<std::string>{"Gone Admin", "Zoe Adams"}));
    EXPECT_EQ(Texts(*m_dlg.GetAvailableList()),
              (std::vector<std::string>{"Al Bert", "Kim Lee", "Kim Lee", "Mia Stone"}));
    // Al Bert was loaded second but sorts first. The item data is his record id, not his place in
    // the loaded set.
    EXPECT_EQ(m_dlg.GetAvailableList()->GetItemData(0), 22u);
    auto* add = NBFindControl(&m_dlg, CUserDlg::kIdAdd);
    auto* remove = NBFindControl(&m_dlg, CUserDlg::kIdRemove);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // Add follows the selection in the available list and Remove the one in the administrator
    // list, so selecting here must leave Remove disabled.
    SelectRows(*m_dlg.GetAvailableList(), {0});
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    SelectRows(*m_dlg.GetAdministratorList(), {1});
    EXPECT_TRUE(remove->isEnabled());
}

TEST_F(UserDlgTest, SelectedUsersMoveTogetherAndBothListsStaySorted) {
    // The second of the two Kim Lees and Mia Stone: the users move by record id.
    const auto second = static_cast<int32_t>(m_dlg.GetAvailableList()->GetItemData(2));
    // Equal names leave the order of the two Kim Lees open, so the test reads which id sits on row
    // 2 and takes the other as the one that stays: with 24 on row 2, first is 25.
    const int32_t first = second == 24 ? 25 : 24;
    SelectRows(*m_dlg.GetAvailableList(), {2, 3});
    m_dlg.OnAdd();
    EXPECT_EQ(Texts(*m_dlg.GetAdministratorList()),
              (std::vector<std::string>{"Gone Admin", "Kim Lee", "Mia Stone", "Zoe Adams"}));
    EXPECT_EQ(Texts(*m_dlg.GetAvailableList()), (std::vector<std::string>{"Al Bert", "Kim Lee"}));
    const CHVUserList& available = *m_dlg.GetAvailable();
    ArrayIndexT at = 0;
    EXPECT_NE(available.FindUserByRecordID(first, at), nullptr) << "the other Kim Lee stays";
    EXPECT_EQ(available.FindUserByRecordID(second, at), nullptr);
    EXPECT_NE(available.FindUserByRecordID(23, at), nullptr) << "hidden, not dropped";
    EXPECT_FALSE(NBFindControl(&m_dlg, CUserDlg::kIdAdd)->isEnabled()) << "nothing selected now";
}

TEST_F(UserDlgTest, MovingAUserThereAndBackLeavesTheSetAsLoaded) {
    // Taken before the move and compared in order later, so the user coming back out must leave
    // the remaining administrators in their old sequence.
    const std::vector<int32_t> administrators = Ids(*m_dlg.GetAdministrators());
    SelectRows(*m_dlg.GetAvailableList(), {0});
    m_dlg.OnAdd();
    ASSERT_EQ(m_dlg.GetAdministrators()->GetCount(), 3);
    // The row is looked up by record id because the move sorts Al Bert in among the
    // administrators. The check below stops the test before a negative row could be selected.
    const int32_t row = m_dlg.GetAdministratorList()->FindItemByData(22);
    ASSERT_GE(row, 0);
    SelectRows(*m_dlg.GetAdministratorList(), {row});
    m_dlg.OnRemove();
    EXPECT_EQ(Ids(*m_dlg.GetAdministrators()), administrators);
    // Four users are visible, and the fifth is the deleted user 23, who is still in the set though
    // not in the list.
    EXPECT_EQ(m_dlg.GetAvailable()->GetCount(), 5);
}

TEST(UserDlgKeysTest, EnterAndEscapeCloseWithoutSaving) {
    NBTempFolder settings;
    CNimbraAdminApp app(CNBKeyStore(NBRegHive::kUser, settings.Root()), "SOFTWARE\\Nimbra Test");
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // The script is queued before NBRunModal because that call does not return until the
        // dialog closes. The key goes to the available list, so the test covers Enter pressed
        // inside a list and not on a button.
        runner.Queue([key](QDialog& dialog) {
            auto* users = NBFindControl(&dialog, CUserDlg::kIdAvailable);
            users->setFocus();
            nb_widget_input::KeyClick(users, key);
        });
        CUserDlg dlg(nullptr);
        dlg.TakeUsers(MakeUsers({{11, "Zoe", "Adams", false}}), MakeUsers({}));
        dlg.FillLists();
        // Enter must give the same result as Escape; an accepting result here would mean that
        // Enter had acted as a save.
        EXPECT_EQ(NBRunModal(dlg), kIdCancel) << key;
    }
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_FALSE(app.m_bRequestSent.load()) << "nothing was sent";
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
