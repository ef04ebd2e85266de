// The security group window and the set-password dialog against both
// servers as make run starts them, offscreen, with a second client (B) on
// its own connection: a right taken from a group in its window is gone from
// a member's next logon, the rights pages keep their ticks and write back
// only what they show, the Users page moves users as the list shows them,
// the Field Security page refuses read/write where a field cannot be
// written, and the Administrator changes the own password through the
// three steps.

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/views/groups/group_windows.h"
#include "client/views/groups/user_group_list_window.h"
#include "client/views/groups/user_group_view_window.h"
#include "client/views/users/set_password_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "messages/session/session_messages.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/users/display_settings.h"
#include "model/users/user_group.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_group_window_test {

using nb_record_road_client::CClient;

// Walks the array from 1 to GetCount() inclusive, because its positions start at 1. Order is kept,
// so the comparisons built on this are order-sensitive; an empty array gives an empty vector.
std::vector<int32_t> Ids(const CAdvDynamicArray& array) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= array.GetCount(); ++i) {
        ids.push_back(array.GetValue(i));
    }
    return ids;
}

// Selects exactly the rows (0-based) of a list view.
void SelectRows(QAbstractItemView* list, const std::vector<int>& rows) {
    // Clearing first is what makes the selection exact, since Select adds to whatever is already
    // there. With no rows given, the list is left with nothing selected. The Rows flag takes in
    // every column, which selectedRows() needs before it counts a row.
    list->selectionModel()->clearSelection();
    for (const int row : rows) {
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Client A is the one whose windows are under test; m_b prepares records and reads them back over
// its own connection. What a window claims to have saved is therefore checked against the server,
// not against A's own memory.
class GroupWindowTest : public NBTwoClientWindowSuite {
protected:
    GroupWindowTest() : NBTwoClientWindowSuite("ugrp") {}
    void RegisterWindows() override { NBRegisterGroupWindows(); }

    // Opens a group window and hands it back typed. Without ids the list pointer stays null, as
    // for a new group; with ids the window gets them as its navigation list and starts at position
    // 1. The result is null when no window opened or it was of another class, so callers assert it
    // before use.
    CUserGroupViewWindow* Open(int32_t mode, std::vector<int32_t> ids = {}) {
        return dynamic_cast<CUserGroupViewWindow*>(Opened([&] {
            CAdvDynamicArray* list = nullptr;
            if (!ids.empty()) {
                list = new CAdvDynamicArray(4);
                for (const int32_t id : ids) {
                    list->AppendItem(static_cast<ListValue>(id));
                }
            }
            Doc().OpenItemWindow(kItemKindUserGroup, mode, list, 1, list != nullptr, nullptr);
        }));
    }

    // The group as the server holds it, read by B.
    std::unique_ptr<CUserGroup> StoredGroup(int32_t id) {
        // Owns the reply that the group is read from. It is destroyed on return, which is why a
        // copy is handed out and not the pointer itself.
        std::unique_ptr<CNBRequest> answer;
        const auto* group =
            dynamic_cast<const CUserGroup*>(m_b.GetRecord(kItemKindUserGroup, id, answer));
        return group != nullptr ? group->CreateCopy() : nullptr;
    }

    // B saves a new group; its id, 0 when none came.
    int32_t AddGroup(std::unique_ptr<CUserGroup> group) {
        // The save does not tell the id here, so it is found by comparing B's group list from
        // before and after. The three calls must run in this order, and the || chain stops at the
        // first that fails, giving 0.
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        if (!m_b.ListRecords(kItemKindUserGroup, before) ||
            !m_b.SaveRecord(kItemKindUserGroup, std::move(group)) ||
            !m_b.ListRecords(kItemKindUserGroup, after)) {
            return 0;
        }
        return NewOf(before, after);
    }

    // Looks inside one page, not the whole view, and gives null when the control there is not a T.
    template <class T>
    static T* Control(CUserGroupView& view, int32_t page, int32_t id) {
        return qobject_cast<T*>(NBFindControl(view.GetPage(page), id));
    }

    // Finds the 0-based row of a right among the rows the view holds now, so callers show the
    // category first. Both fields are compared because a command and an event may carry the same
    // number. Returns -1 when the right is not listed.
    static int RowOfRight(const CUserGroupView& view, int32_t id, bool event) {
        const auto& rows = view.GetCommandRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].nId == id && rows[i].bEvent == event) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Categories count from 1 and list rows from 0, so category 2 is row 1. The commands page has
    // to exist, as the control is used directly.
    static void ShowCategory(CUserGroupView& view, int32_t category) {
        Control<CNBListBox>(view, kGroupCommandsTemplate, kIdGroupCategories)
            ->setCurrentRow(category - 1);
    }

    // The message boxes of client A: answers are queued here before the call that will ask, and
    // the texts shown are read afterwards.
    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    CUserGroupListWindow* OpenList() {
        return OpenListWindow<CUserGroupListWindow>(kItemKindUserGroup);
    }
    // Three groups of B's; their ids.
    std::vector<int32_t> AddGroups(int count) {
        // A group that could not be saved leaves a 0 in its place, so the result always has count
        // entries and tests look for 0 to detect a failure.
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i) {
            auto group = std::make_unique<CUserGroup>();
            // The id a group carries until it is saved; AddGroup returns the one the server lists
            // for it.
            group->SetRecordID(-1);
            group->SetName((m_strLogin + "-" + std::to_string(i)).c_str());
            ids.push_back(AddGroup(std::move(group)));
        }
        return ids;
    }
};

// Each row of the table pairs a set of rights with a selection and one command. Most come in twos:
// all rights enable the command, then the same set without one number disables it, such as 12 for
// Delete. The last row shows that Print needs more than right 26: with 10 and 11 both gone it is
// disabled too.
TEST_F(GroupWindowTest, TheListEnablesWhatTheRightsAllow) {
    const std::vector<int32_t> groups = AddGroups(1);
    ASSERT_NE(groups[0], 0) << m_b.Failure();
    CUserGroupListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    using W = CRecordToZazizBaseWindow;
    struct Case {
        std::vector<int32_t> rights;
        bool selected;
        int32_t command;
        bool enabled;
    } const cases[] = {
        {{9}, true, W::kCmdViewItem, false},
        {{9}, true, W::kCmdEditItem, false},
        {{9}, true, W::kCmdDeleteItem, false},
        {AllRightsBut({}), false, W::kCmdViewItem, false},
        {AllRightsBut({}), true, W::kCmdViewItem, true},
        {AllRightsBut({10}), true, W::kCmdViewItem, false},
        {AllRightsBut({}), true, W::kCmdEditItem, true},
        {AllRightsBut({11}), true, W::kCmdEditItem, false},
        {AllRightsBut({}), true, W::kCmdDeleteItem, true},
        {AllRightsBut({12}), true, W::kCmdDeleteItem, false},
        {AllRightsBut({}), true, W::kCmdDuplicate, true},
        {AllRightsBut({51}), true, W::kCmdDuplicate, false},
        {AllRightsBut({}), false, W::kCmdPrint, true},
        {AllRightsBut({26}), false, W::kCmdPrint, false},
        {AllRightsBut({10, 11}), false, W::kCmdPrint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.command << " with " << c.rights.size() << " rights"
                                          << (c.selected ? ", selected" : ""));
        // The same window stays open through all cases, so this proves that the rule follows the
        // rights of the moment and not those held when the window was opened.
        GrantOnly(c.rights);
        if (c.selected) {
            SelectIds(*window, groups);
        } else {
            // The selection of the previous case would otherwise carry over and enable commands
            // that need one.
            window->ClearSelection();
        }
        // A fresh rule for each case, so an answer cannot be left over from the case before.
        CNBCommandRule rule;
        ASSERT_TRUE(window->OnUpdateCommand(c.command, rule));
        EXPECT_EQ(rule.bEnabled, c.enabled);
    }
    // The buttons: with only right 9, Add alone, whatever is selected.
    GrantOnly({9});
    // The groups are selected on purpose: View, Edit and Delete must then be disabled for want of
    // the right and not for want of a selection.
    SelectIds(*window, groups);
    // Brings the buttons in line with the rights and selection just set before their state is
    // read.
    window->UpdateCommandButtons();
    const auto enabled = [&](int32_t id) {
        return NBFindControl(&window->m_view, id)->isEnabled();
    };
    EXPECT_TRUE(enabled(CRecordToZazizBaseView::kIdAdd));
    EXPECT_FALSE(enabled(CRecordToZazizBaseView::kIdView));
    EXPECT_FALSE(enabled(CRecordToZazizBaseView::kIdEdit));
    EXPECT_FALSE(enabled(CRecordToZazizBaseView::kIdDelete));
}

// Opening from the list edits when the preference asks for it and right 11 is held; without 11 it
// falls back to viewing, and with neither 10 nor 11 nothing opens. The selected rows travel along
// as the window's navigation list.
TEST_F(GroupWindowTest, OpeningFollowsRightsPreferenceAndSelection) {
    const std::vector<int32_t> groups = AddGroups(3);
    ASSERT_EQ(std::count(groups.begin(), groups.end(), 0), 0) << m_b.Failure();
    CUserGroupListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    // The preference is changed in place in A's settings, so the next open command sees it without
    // a save or a new logon.
    auto* settings = const_cast<CUserDisplaySettings*>(Doc().GetUserDisplaySettings());
    ASSERT_NE(settings, nullptr);
    struct Case {
        std::vector<int32_t> rights;
        bool doubleClickEdits;
        int32_t mode;  // -1: nothing opens
    } const cases[] = {
        {AllRightsBut({}), true, kItemModeEdit},
        {AllRightsBut({}), false, kItemModeView},
        {AllRightsBut({11}), true, kItemModeView},
        {AllRightsBut({10, 11}), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GrantOnly(c.rights);
        settings->SetDoubleClickEdits(c.doubleClickEdits);
        // Selected anew in each round, so every case starts from the same three rows.
        SelectIds(*window, groups);
        auto* opened = dynamic_cast<CUserGroupViewWindow*>(
            Opened([&] { window->OnViewCommand(CRecordToZazizBaseWindow::kCodeOpen, 0); }));
        // The cast gives null when no window came, which is the expected result here; there is
        // nothing to inspect or close.
        if (c.mode == -1) {
            EXPECT_EQ(opened, nullptr);
            continue;
        }
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->View().GetMode(), c.mode);
        // Three selected rows are the navigation list, from the first.
        const LList* navigation = opened->View().GetNavigationList();
        ASSERT_NE(navigation, nullptr);
        std::vector<int32_t> ids;
        for (ArrayIndexT i = 1; i <= navigation->GetCount(); ++i) {
            ids.push_back(static_cast<int32_t>(navigation->ValueAt(i)));
        }
        // The navigation list follows the order shown in the window, which need not be the order
        // of the ids, so a sorted copy is compared. groups is in order of creation, and the
        // comparison counts on later groups having higher ids.
        std::vector<int32_t> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, groups);
        EXPECT_EQ(opened->View().GetPosition(), 1u);
        opened->Close();
        // Qt carries out a deferred deletion as a posted event. Sending it now destroys the closed
        // window before the next case opens one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A cancelled delete keeps the rows and the selection.
    GrantOnly(AllRightsBut({}));
    SelectIds(*window, groups);
    // Queued before the delete, because the question is asked and answered inside DeleteSelected.
    Boxes().QueueAnswer(kIdCancel);
    window->DeleteSelected();
    EXPECT_EQ(window->GetSelectedCount(), 3);
    std::vector<int32_t> listed;
    // B's list comes from the server, so a group deleted there would show up even if A's list
    // still had its row.
    ASSERT_TRUE(m_b.ListRecords(kItemKindUserGroup, listed)) << m_b.Failure();
    for (const int32_t id : groups) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end());
    }
}

// The seed holds a denied command and the only-my-added flag, two settings made on pages this user
// does not get. Saving must pass them through unchanged instead of collecting them from controls
// that do not exist.
TEST_F(GroupWindowTest, WithoutRight13TheSecurityPagesAreAbsentAndTheRightsKept) {
    auto seed = std::make_unique<CUserGroup>();
    seed->SetRecordID(-1);
    seed->SetName(("Kept " + m_strLogin).c_str());
    seed->DenyCommand(75);
    seed->SetOnlyMyAdded(true);
    const int32_t id = AddGroup(std::move(seed));
    ASSERT_NE(id, 0) << m_b.Failure();
    // The rights are cut before the window opens, since its set of pages depends on them.
    GrantOnly(AllRightsBut({13}));
    CUserGroupViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CUserGroupView& view = window->View();
    EXPECT_EQ(view.GetTabCtrl()->GetItemCount(), 2);
    EXPECT_NE(view.GetPage(kGroupUsersTemplate), nullptr);
    EXPECT_NE(view.GetPage(kGroupNotesTemplate), nullptr);
    EXPECT_EQ(view.GetPage(kGroupCommandsTemplate), nullptr);
    // A real change, so that the save has something to write. The description sits on the view
    // itself and not on a page, hence the search from &view.
    qobject_cast<QLineEdit*>(NBFindControl(&view, kIdGroupDescription))->setText("described");
    view.OnSaveButton();
    ASSERT_TRUE(view.IsSaved());
    std::unique_ptr<CUserGroup> stored = StoredGroup(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetDescription().GetText(), "described");
    EXPECT_EQ(Ids(stored->GetDeniedCommands()), std::vector<int32_t>{75});
    EXPECT_TRUE(stored->IsOnlyMyAdded());
}

TEST_F(GroupWindowTest, ARightTakenInTheWindowIsGoneFromAMembersNextLogon) {
    CUserGroupViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserGroupView& view = window->View();
    const std::string name = "NoSessions " + m_strLogin;
    qobject_cast<QLineEdit*>(NBFindControl(&view, kIdGroupName))
        ->setText(QString::fromStdString(name));

    // B joins the group on the Users page.
    auto* available = Control<CNBDropdownDataListBox>(view, kGroupUsersTemplate, kIdGroupAvailable);
    ASSERT_NE(available, nullptr);
    int bRow = -1;
    for (int row = 0; row < available->GetCount(); ++row) {
        // Matched by user id, so the position of B in the list does not matter.
        if (available->GetItemId(row) == m_b.GetUserId()) {
            bRow = row;
        }
    }
    ASSERT_GE(bRow, 0) << "B is offered";
    SelectRows(available, {bRow});
    // The view is told of the new selection; Add has to be enabled by then, because click() on a
    // disabled button does nothing.
    view.OnTabCommand(kGroupTabSelChange, kIdGroupAvailable);
    auto* add = Control<CNBButton>(view, kGroupUsersTemplate, kIdGroupAdd);
    ASSERT_TRUE(add->isEnabled());
    add->click();

    // "Show Logged In Users" is on the Administration page.
    ShowCategory(view, 2);
    ASSERT_EQ(view.GetCurrentCategory(), 2);
    const int row = RowOfRight(view, 30, false);
    ASSERT_GE(row, 0);
    // The row found is 0-based while the check list counts from 1, hence row + 1. Taking the tick
    // away denies the right.
    Control<CCheckableItemList>(view, kGroupCommandsTemplate, kIdGroupCommands)
        ->SetItemChecked(row + 1, false);
    std::vector<int32_t> before;
    // Taken before the save so that the new group is the one difference between the two lists. The
    // window was opened in add mode and had no id to ask for.
    ASSERT_TRUE(m_b.ListRecords(kItemKindUserGroup, before)) << m_b.Failure();
    view.OnSaveButton();
    ASSERT_TRUE(view.IsSaved());

    // B's list has the new group, and the stored group has B and lacks 30.
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindUserGroup, after)) << m_b.Failure();
    const int32_t id = NewOf(before, after);
    ASSERT_NE(id, 0);
    std::unique_ptr<CUserGroup> stored = StoredGroup(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetName().GetText(), name.c_str());
    EXPECT_TRUE(stored->IsCommandDenied(30));
    // Stronger than the check before it: no other command was denied along the way.
    EXPECT_EQ(Ids(stored->GetDeniedCommands()), std::vector<int32_t>{30});
    EXPECT_TRUE(stored->HasUserID(m_b.GetUserId()));

    // B's next session is denied the command.
    ASSERT_TRUE(m_b.LogOff());
    CClient member;
    ASSERT_TRUE(member.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass"))
        << member.Failure();
    CNBRequestGetSessionSecurityList ask;
    // Owns the reply; the typed pointer below refers into it and is valid as long as answer lives.
    std::unique_ptr<CNBRequest> answer;
    ASSERT_EQ(member.Send(ask, answer), 0);
    auto* security = dynamic_cast<CNBRequestGetSessionSecurityListResp*>(answer.get());
    ASSERT_NE(security, nullptr);
    ASSERT_NE(security->GetDeniedCommands().Get(), nullptr);
    EXPECT_EQ(Ids(*security->GetDeniedCommands().Get()), std::vector<int32_t>{30});
    member.LogOff();
    // The fixture's B is put back once the other client has logged off, so that m_b is connected
    // again when the test ends.
    ASSERT_TRUE(m_b.ConnectAndLogOn(Port(), m_strLogin, m_strLogin + "-pass")) << m_b.Failure();
}

// The seed denies 0 and 143, which lie just outside the rights 1 to 142, next to a real one, 30.
// With right 1 unticked in the window, the stored list must come out as 1 and 30: the two
// outsiders dropped, the old denial kept and the new one added.
TEST_F(GroupWindowTest, TheRightsPagesKeepTicksDenyAnEventOnceAndDropIdsOutsideTheRights) {
    auto seed = std::make_unique<CUserGroup>();
    seed->SetRecordID(-1);
    seed->SetName(("Odd rights " + m_strLogin).c_str());
    for (const int32_t number : {0, 143, 30}) {
        seed->DenyCommand(number);
    }
    const int32_t id = AddGroup(std::move(seed));
    ASSERT_NE(id, 0) << m_b.Failure();

    CUserGroupViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CUserGroupView& view = window->View();
    EXPECT_FALSE(view.IsRightGranted(30));
    EXPECT_TRUE(view.IsRightGranted(1));
    EXPECT_TRUE(view.IsRightGranted(142));
    // Opening alone must not count as a change, although this group holds two numbers that a save
    // will drop.
    EXPECT_FALSE(view.CollectAndCompare()) << "an untouched group asks nothing";

    auto* commands = Control<CCheckableItemList>(view, kGroupCommandsTemplate, kIdGroupCommands);
    ShowCategory(view, 3);
    const int addIssues = RowOfRight(view, 1, false);
    ASSERT_GE(addIssues, 0);
    commands->SetItemChecked(addIssues + 1, false);
    ShowCategory(view, 4);
    ASSERT_FALSE(view.GetEventCommands().empty()) << "the project's workflow has events";
    // The event is taken from the project's workflow instead of being fixed here, so the test
    // holds for whatever id it has.
    const int32_t event = view.GetEventCommands().front()->m_nEventId;
    const int eventRow = RowOfRight(view, event, true);
    // Rows 0 to 2 are the fixed ones, so the first event is row 3 and item 4 of the check list.
    ASSERT_EQ(eventRow, 3) << "events follow the three fixed rows";
    commands->SetItemChecked(eventRow + 1, false);
    // Going to another category and back refills the same list control, so the missing tick must
    // come from what the view remembers.
    ShowCategory(view, 3);
    EXPECT_FALSE(commands->IsItemChecked(addIssues + 1)) << "the tick outlived the other category";

    EXPECT_TRUE(view.CollectAndCompare());
    // Collected a second time on purpose: if each pass appended the event again, the next check
    // would find it twice.
    EXPECT_TRUE(view.CollectAndCompare());
    EXPECT_EQ(Ids(view.GetGroup()->GetDeniedEvents()), std::vector<int32_t>{event});
    view.OnSaveButton();
    ASSERT_TRUE(view.IsSaved());
    std::unique_ptr<CUserGroup> stored = StoredGroup(id);
    ASSERT_NE(stored, nullptr);
    // The list is compared in ascending order, with 1 ahead of 30, although 30 was denied first.
    EXPECT_EQ(Ids(stored->GetDeniedCommands()), (std::vector<int32_t>{1, 30}));
    EXPECT_EQ(Ids(stored->GetDeniedEvents()), std::vector<int32_t>{event});
}

// Three users are added by B, moved together into a new group, and one is moved back. The member
// list has to record them from the lowest selected row up.
TEST_F(GroupWindowTest, AddMovesTheSelectedUsersBottomUp) {
    std::vector<int32_t> users;
    for (const char* suffix : {"-a", "-b", "-c"}) {
        // Listed around each single add, so every id can be told apart as the one new entry.
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        ASSERT_TRUE(m_b.ListRecords(kItemKindUser, before)) << m_b.Failure();
        ASSERT_TRUE(m_b.AddUserLikeMe(m_strLogin + suffix, "pw")) << m_b.Failure();
        ASSERT_TRUE(m_b.ListRecords(kItemKindUser, after)) << m_b.Failure();
        users.push_back(NewOf(before, after));
    }
    // The users were added through B's connection; A has to reload its lookups before its window
    // can offer them.
    Doc().RefreshLookups(true, 0);
    CUserGroupViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserGroupView& view = window->View();
    auto* available = Control<CNBDropdownDataListBox>(view, kGroupUsersTemplate, kIdGroupAvailable);
    auto* members = Control<CNBDropdownDataListBox>(view, kGroupUsersTemplate, kIdGroupMembers);
    std::vector<int> rows;
    for (int row = 0; row < available->GetCount(); ++row) {
        if (std::find(users.begin(), users.end(), available->GetItemId(row)) != users.end()) {
            rows.push_back(row);
        }
    }
    ASSERT_EQ(rows.size(), 3u);
    // The expected order: if the users stand on rows 2, 5 and 7, their ids are taken from 7, 5, 2.
    // Working from the bottom means that a row leaving the list does not shift the ones still to
    // be moved.
    std::vector<int32_t> bottomUp;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        bottomUp.push_back(available->GetItemId(*row));
    }
    // Kept from before the move, as the baseline for both count checks that follow.
    const int32_t offered = available->GetCount();
    SelectRows(available, rows);
    view.OnTabCommand(kGroupTabSelChange, kIdGroupAvailable);
    view.OnTabCommand(kGroupTabAdd, 0);
    EXPECT_EQ(Ids(view.GetGroup()->GetMemberIds()), bottomUp);
    EXPECT_EQ(available->GetCount(), offered - 3);
    EXPECT_EQ(members->GetCount(), 3);
    // The moved rows took the selection with them, so there is nothing left to add.
    EXPECT_FALSE(Control<CNBButton>(view, kGroupUsersTemplate, kIdGroupAdd)->isEnabled());

    // Remove gives one back.
    SelectRows(members, {0});
    // Read before the removal, after which row 0 would be another member. Which of the three it is
    // depends on the order of the list.
    const int32_t removed = members->GetItemId(0);
    view.OnTabCommand(kGroupTabSelChange, kIdGroupMembers);
    view.OnTabCommand(kGroupTabRemove, 0);
    EXPECT_EQ(members->GetCount(), 2);
    // Three left the list and one came back, which makes it two short of the start.
    EXPECT_EQ(available->GetCount(), offered - 2);
    const std::vector<int32_t> left = Ids(view.GetGroup()->GetMemberIds());
    EXPECT_EQ(std::count(left.begin(), left.end(), removed), 0);
}

// Searches the field groups for one that offers both kinds of field, then asks for read/write on
// one fixed field, on two, and on a mix. The fixed ones must refuse with the matching message,
// while a plain field in the same selection still changes.
TEST_F(GroupWindowTest, ReadWriteIsRefusedForFieldsReadOnlyByNature) {
    CUserGroupViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserGroupView& view = window->View();
    auto* menu = Control<CNBDropdownDataMenu>(view, kGroupFieldsTemplate, kIdGroupFieldGroup);
    auto* list = Control<CNBListCtrl>(view, kGroupFieldsTemplate, kIdGroupAddFields);
    ASSERT_NE(list, nullptr);
    // A field group with two fields read-only by nature and one that is not.
    std::vector<int> natural;
    std::vector<int> plain;
    for (int index = 0; index < menu->count(); ++index) {
        menu->setCurrentIndex(index);
        view.OnTabCommand(kGroupTabFieldGroup, kIdGroupFieldGroup);
        // Row numbers belong to the field group now shown, so those of the previous one are
        // dropped.
        natural.clear();
        plain.clear();
        for (int32_t row = 0; row < list->GetItemCount(); ++row) {
            const auto data = static_cast<uint32_t>(list->GetItemData(row));
            ((data & kGroupFieldReadOnlyBit) != 0 ? natural : plain).push_back(row);
        }
        // Leaving the loop here keeps this group selected in the menu, and the rest of the test
        // works on its rows.
        if (natural.size() >= 2 && !plain.empty()) {
            break;
        }
    }
    // When no field group qualified, the vectors hold the last one tried, and the test stops here
    // instead of indexing past their end.
    ASSERT_GE(natural.size(), 2u);
    ASSERT_FALSE(plain.empty());
    // The button for the previous group must be enabled exactly when the menu is not on its first
    // entry.
    EXPECT_EQ(menu->currentIndex() > 0,
              Control<CNBButton>(view, kGroupFieldsTemplate, kIdGroupPreviousFields)->isEnabled());

    // The plain field hidden first, so read/write shows on it.
    SelectRows(list, {plain[0]});
    view.OnTabCommand(kGroupTabAddHidden, kIdGroupAddHidden);
    EXPECT_EQ(list->GetItemText(plain[0], 1).GetText(), std::string(kGroupHidden));

    struct Case {
        std::vector<int> rows;
        const char* text;
    };
    // The wording depends on the mix: one fixed field, several fixed ones, or fixed and plain
    // together. Just the last case contains the plain field, so it is the one that can turn it
    // from hidden to read/write.
    const Case cases[] = {
        {{natural[0]}, kGroupCannotReadWriteOne},
        {{natural[0], natural[1]}, kGroupCannotReadWriteAny},
        {{natural[0], plain[0]}, kGroupCannotReadWriteSome},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorder keeps the boxes of all cases, so one new box is counted from here.
        const size_t shown = Boxes().Boxes().size();
        SelectRows(list, c.rows);
        view.OnTabCommand(kGroupTabAddReadWrite, kIdGroupAddReadWrite);
        ASSERT_EQ(Boxes().Boxes().size(), shown + 1);
        EXPECT_EQ(Boxes().Boxes().back().text, c.text);
        EXPECT_EQ(list->GetItemText(natural[0], 1).GetText(), std::string(kGroupReadOnly));
        EXPECT_EQ(list->selectionModel()->selectedRows().size(),
                  static_cast<qsizetype>(c.rows.size()))
            << "the rows stay selected";
    }
    EXPECT_EQ(list->GetItemText(plain[0], 1).GetText(), std::string(kGroupReadWrite));

    // No selection: nothing said, nothing changed.
    SelectRows(list, {});
    const size_t shown = Boxes().Boxes().size();
    view.OnTabCommand(kGroupTabAddHidden, kIdGroupAddHidden);
    EXPECT_EQ(Boxes().Boxes().size(), shown);
    EXPECT_EQ(list->GetItemText(plain[0], 1).GetText(), std::string(kGroupReadWrite));
}

// The three steps on the Administrator's own record, typed as a person would.
class SetPasswordTest : public GroupWindowTest {
protected:
    using Steps = std::vector<std::pair<std::string, int32_t>>;

    // Each text typed and OK pressed, expecting the step after it; the
    // dialog's answer.
    int32_t Run(const Steps& steps, bool cancelAtEnd = false) {
        // The script is queued before the dialog is made, because DoModal returns after the dialog
        // has closed; all typing happens inside the callback.
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& shown) {
            auto& dialog = static_cast<CSetPasswordDialog&>(shown);
            for (const auto& [text, next] : steps) {
                dialog.GetEdit()->setText(QString::fromStdString(text));
                dialog.accept();
                // The final OK closes the dialog, so there is no next step to compare. The step
                // named in the last pair of a successful run is therefore not checked.
                if (dialog.result() == QDialog::Accepted) {
                    return;
                }
                EXPECT_EQ(dialog.GetStep(), next) << "after " << text;
                // The field is emptied after each OK that leaves the dialog open, whether the text
                // was taken or refused, so no password carries over into the next step.
                EXPECT_TRUE(dialog.GetEdit()->text().isEmpty());
            }
            if (cancelAtEnd) {
                // With no steps given this cancels at the very first one.
                dialog.reject();
            }
        });
        CSetPasswordDialog dialog(Doc(), Doc().GetUserID(), CNBString("Administrator"));
        return dialog.DoModal();
    }
    // One user has one session: A's goes while the probe logs on, and comes
    // back with the password now current.
    bool LogsOn(const std::string& password, const std::string& current) {
        // A is the Administrator as well, so its session has to end before the probe can be judged
        // by the password alone.
        m_client->CloseProject();
        CClient probe;
        const bool on = probe.ConnectAndLogOn(Port(), "Administrator", password);
        if (on) {
            probe.LogOff();
        }
        // current is passed separately because the probed password may be the wrong one. A failure
        // here is recorded, yet the probe's result is still returned.
        EXPECT_TRUE(m_client->ConnectAndLogOn(Port(), "Administrator", current))
            << m_client->Failure();
        return on;
    }
};

// A wrong old password keeps the dialog on the first step. After the right one, a retype that
// differs by one letter sends it back to the new password, not to the old. These two slips account
// for the two messages expected.
TEST_F(SetPasswordTest, TheThreeStepsChangeTheOwnPassword) {
    const std::string original = Servers().GetAdminPassword();
    const std::string changed = original + "-2";
    const int32_t answer = Run({
        {"not the password", CSetPasswordDialog::kStepOld},
        {original, CSetPasswordDialog::kStepNew},
        {changed, CSetPasswordDialog::kStepRetype},
        {changed + "x", CSetPasswordDialog::kStepNew},
        {changed, CSetPasswordDialog::kStepRetype},
        {changed, CSetPasswordDialog::kStepRetype},
    });
    EXPECT_EQ(answer, kIdOk);
    EXPECT_EQ(Boxes().Texts(), (std::vector<std::string>{CSetPasswordDialog::kOldMismatch,
                                                         CSetPasswordDialog::kRetypeMismatch}));
    EXPECT_TRUE(LogsOn(changed, changed));
    // The old password must be refused now, while A returns with the new one.
    EXPECT_FALSE(LogsOn(original, changed));
    // And back, for the suite's other tests.
    ASSERT_EQ(Run({{changed, CSetPasswordDialog::kStepNew},
                   {original, CSetPasswordDialog::kStepRetype},
                   {original, CSetPasswordDialog::kStepRetype}}),
              kIdOk);
    EXPECT_TRUE(LogsOn(original, original));
}

// The three entries of upTo stop the dialog at the old password, the new password and the retype.
// After each cancel B tries to lock the same user, which works only if A's lock is gone.
TEST_F(SetPasswordTest, CancelAtAnyStepReleasesTheLock) {
    const std::string original = Servers().GetAdminPassword();
    const Steps upTo[] = {
        {},
        {{original, CSetPasswordDialog::kStepNew}},
        {{original, CSetPasswordDialog::kStepNew}, {"new one", CSetPasswordDialog::kStepRetype}},
    };
    for (const Steps& steps : upTo) {
        SCOPED_TRACE(steps.size());
        EXPECT_EQ(Run(steps, true), kIdCancel);
        EXPECT_TRUE(m_b.LockRecord(kItemKindUser, Doc().GetUserID())) << "B can edit the user";
        // B's own lock is given back, or the next round would meet it in place of the first step.
        m_b.UnlockRecord(kItemKindUser, Doc().GetUserID());
    }
    // Tools -> Change Password reaches the dialog through its entry.
    const CUserBase* me = Doc().GetLookup()->FindUser(Doc().GetUserID());
    ASSERT_NE(me, nullptr);
    // Checked before the call below, since the entry has to be set to be callable.
    ASSERT_TRUE(NBGetDialogEntries().m_setPasswordDialog);
    CNBScriptedModalRunner runner;
    std::string title;
    runner.Queue([&title](QDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        dialog.reject();
    });
    NBGetDialogEntries().m_setPasswordDialog(Doc(), *me);
    EXPECT_EQ(title, "Change Password");
    EXPECT_TRUE(m_b.LockRecord(kItemKindUser, Doc().GetUserID()));
    m_b.UnlockRecord(kItemKindUser, Doc().GetUserID());
    // Nothing typed before a cancel may have reached the server, not even the new password entered
    // in the third round.
    EXPECT_TRUE(LogsOn(original, original));
}

// With B holding the user, the dialog must answer cancel after showing the lock notice. Two
// callbacks are queued but one may run: a second dialog would add "second" to the list and fail
// the comparison.
TEST_F(SetPasswordTest, AnotherSessionsLockIsShownAndNothingElse) {
    ASSERT_TRUE(m_b.LockRecord(kItemKindUser, Doc().GetUserID())) << m_b.Failure();
    CNBScriptedModalRunner runner;
    std::vector<std::string> shown;
    runner.Queue([&shown](QDialog& dialog) {
        // Tells the lock notice from the password dialog by its class, as both arrive here as a
        // QDialog.
        shown.push_back(dynamic_cast<CLockedDlg*>(&dialog) != nullptr ? "lock" : "other");
        dialog.reject();
    });
    runner.Queue([&shown](QDialog& dialog) {
        shown.push_back("second");
        dialog.reject();
    });
    CSetPasswordDialog dialog(Doc(), Doc().GetUserID(), CNBString("Administrator"));
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(shown, std::vector<std::string>{"lock"});
    // Released by hand, since the Administrator's record is used by the other tests too.
    m_b.UnlockRecord(kItemKindUser, Doc().GetUserID());
}

}  // namespace nb_group_window_test

namespace nb_group_window_test {

// Starting at 126, the column takes half of the added width: 60 more gives 126 + 30 = 156. At 400
// more it would be 326, but it stops at 180.
TEST_F(GroupWindowTest, TheFieldNameColumnFollowsHalfTheGrowthWithinItsBounds) {
    CUserGroupViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserGroupView& view = window->View();
    auto* list = Control<CNBListCtrl>(view, kGroupFieldsTemplate, kIdGroupAddFields);
    ASSERT_NE(list, nullptr);
    window->showNormal();
    QApplication::processEvents();
    // Measured after the window has been shown and its events handled, so the growth starts from a
    // settled size.
    const QSize base = view.size();
    for (const auto& [dx, width] : {std::pair{0, 126}, {60, 156}, {400, 180}}) {
        SCOPED_TRACE(dx);
        // Each width is counted from base and not from the previous round, so 400 means 400 over
        // the start and not 460.
        view.resize(base + QSize(dx, 0));
        QApplication::processEvents();
        EXPECT_EQ(list->GetColumnWidth(0), width);
    }
}

}  // namespace nb_group_window_test

namespace nb_group_window_test {

// Enabling all rights in category 2 covers the denied 30, so the group is changed in the window.
// Answering No to the save question must leave the stored denial alone and free the record.
TEST_F(GroupWindowTest, EnableAllThenCancelChangesNothingAndPrintIsForViewing) {
    auto seed = std::make_unique<CUserGroup>();
    seed->SetRecordID(-1);
    seed->SetName(("Untouched " + m_strLogin).c_str());
    seed->DenyCommand(30);
    const int32_t id = AddGroup(std::move(seed));
    ASSERT_NE(id, 0) << m_b.Failure();

    CUserGroupViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CUserGroupView& view = window->View();
    CNBCommandRule print;
    ASSERT_TRUE(view.OnUpdateCommand(kIdItemPrint, print));
    EXPECT_FALSE(print.bEnabled);
    ShowCategory(view, 2);
    view.OnTabCommand(kGroupTabEnableAll, 0);
    // Has to be in the queue before the cancel, which asks the question while it runs.
    Boxes().QueueAnswer(kIdNo);
    view.OnCancelButton();
    // Runs the deletion of the closed window now, before B looks at the record and its lock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(Boxes().Texts().empty());
    EXPECT_EQ(Boxes().Texts().back(), kItemSaveQuestion);
    std::unique_ptr<CUserGroup> stored = StoredGroup(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Ids(stored->GetDeniedCommands()), std::vector<int32_t>{30});
    EXPECT_TRUE(m_b.LockRecord(kItemKindUserGroup, id)) << "the cancel gave the lock back";
    m_b.UnlockRecord(kItemKindUserGroup, id);

    CUserGroupViewWindow* viewer = Open(kItemModeView, {id});
    ASSERT_NE(viewer, nullptr);
    // The same rule object is used again and was disabled above, so an enabled state here must
    // have been set by the viewer.
    ASSERT_TRUE(viewer->View().OnUpdateCommand(kIdItemPrint, print));
    EXPECT_TRUE(print.bEnabled);
    // A viewer still browses the field groups.
    EXPECT_TRUE(
        Control<CNBDropdownDataMenu>(viewer->View(), kGroupFieldsTemplate, kIdGroupFieldGroup)
            ->isEnabledTo(viewer->View().GetPage(kGroupFieldsTemplate)));
    // isEnabledTo asks about the control up to its page and leaves out the page and anything above
    // it. The two checks thus show that the viewer disables the editing button itself while the
    // field group menu stays usable.
    EXPECT_FALSE(Control<CNBButton>(viewer->View(), kGroupFieldsTemplate, kIdGroupAddHidden)
                     ->isEnabledTo(viewer->View().GetPage(kGroupFieldsTemplate)));
}

}  // namespace nb_group_window_test
