// The user window against both servers as make run starts them, offscreen:
// a global user added through the window logs on and reaches A's user list
// and B's; inactivated it is refused at logon, and Transfer To Customer List
// takes it out of both lists. A local user added through the window is
// promoted global. The user window's own rules (a new user's scope, the
// may-rename flag, the password checks, the rights that hide the login,
// a directory user, its statistics, settings and Capture Config) are driven
// on it, and both person windows open in add-and-close mode.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/inactivate_user_dialog.h"
#include "client/shell/dialogs/promote_user_dialog.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/views/users/user_list_window.h"
#include "client/views/users/user_view.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/computer_info.h"
#include "common/adv_dynamic_array.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/user.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_user_window_test {

using nb_record_road_client::CClient;

// Looks at the direct children of the parent alone, so a field on a tab page is found through that
// page and not through the view. A null parent yields null, which lets a failed Page() lookup be
// passed straight in. The first child with the id decides: if it is not a T the result is null and
// the search does not go on.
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

// Client A is the one with the windows, the document and the recorded message boxes; B is a plain
// protocol client that asks the server for its lists. A check through B therefore tells what was
// stored, while a check on A's list or lookup tells what has reached A.
class UserWindowTest : public NBTwoClientWindowSuite {
protected:
    UserWindowTest() : NBTwoClientWindowSuite("uwin") {}
    void RegisterWindows() override { NBRegisterUserWindows(); }

    // The counter is shared by the tests of one process and the process id tells runs apart. In
    // process 4321 the first call with "gu" gives "gu4321x1". The "x" keeps the two numbers from
    // running together, as 43 and 21 would otherwise read the same as 432 and 1.
    static std::string Unique(const char* stem) {
        static int32_t s_nNames = 0;
        return stem + std::to_string(getpid()) + "x" + std::to_string(++s_nNames);
    }

    CUserListWindow* List() {
        // The cast is to a reference, so a manager of another type throws std::bad_cast here and
        // does not hand on a null pointer.
        auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
        manager.CreateListWindow(kItemKindUser);
        auto* window = dynamic_cast<CUserListWindow*>(manager.GetListWindow(kItemKindUser));
        // Handles the events the new window has posted before a test works with its list.
        QApplication::processEvents();
        return window;
    }
    // Without ids no array is made and the window opens without a record, as the add modes need.
    // The result is null when no window came up or when it is not a user window, so callers check
    // it before they call View().
    CUserViewWindow* Open(int16_t mode, std::vector<int32_t> ids = {}) {
        return dynamic_cast<CUserViewWindow*>(Opened([&] {
            CAdvDynamicArray* list = nullptr;
            if (!ids.empty()) {
                list = new CAdvDynamicArray(4);
                for (const int32_t id : ids) {
                    list->AppendItem(static_cast<ListValue>(id));
                }
            }
            // The flag before the last argument is true exactly when an array is passed along. The
            // array is not deleted here.
            Doc().OpenItemWindow(kItemKindUser, mode, list, 1, list != nullptr, nullptr);
        }));
    }
    // Finds a page by its label and not by its position, because the set of tabs can differ. A
    // label without a tab gives null, which On() accepts as a parent.
    static QWidget* Page(CUserView& view, const char* label) {
        auto* tabs = view.GetTabCtrl();
        for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
            if (tabs->GetTabBar()->tabText(i) == QLatin1String(label)) {
                return tabs->GetPage(i);
            }
        }
        return nullptr;
    }
    // Keeps the order of the tabs, so a comparison with a list of names checks the order as well
    // as the set.
    static std::vector<std::string> PageNames(CUserView& view) {
        std::vector<std::string> names;
        auto* tabs = view.GetTabCtrl();
        for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
            names.push_back(tabs->GetTabBar()->tabText(i).toStdString());
        }
        return names;
    }
    // For fields placed on the view itself, above or beside the tabs; those on the Info page need
    // Info(), since On() does not descend into pages.
    static QLineEdit* Main(CUserView& view, int32_t id) { return On<QLineEdit>(&view, id); }
    static QLineEdit* Info(CUserView& view, int32_t id) {
        return On<QLineEdit>(Page(view, "Info"), id);
    }
    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // A adds a user through the window; its id from B's list, 0 when none.
    int32_t AddThroughWindow(const std::string& login, const char* password, bool global) {
        // The window does not report the new id here, so it is found by comparing B's list from
        // before the save with the one from after it. The first list has to be fetched before
        // anything is saved.
        std::vector<int32_t> before;
        if (!m_b.ListRecords(kItemKindUser, before)) {
            return 0;
        }
        CUserViewWindow* window = Open(kItemModeAdd);
        if (window == nullptr) {
            // A fatal ASSERT can stand only in a function returning void, so the failure is
            // recorded by hand and 0 tells the caller to stop.
            ADD_FAILURE() << "no user window";
            return 0;
        }
        CUserView& view = window->View();
        Main(view, kIdCustomerFirstName)->setText("Uma");
        // The last name carries the unique text for both scopes, since a local user gets no login
        // name and the password argument goes unused for one.
        Main(view, kIdCustomerLastName)->setText(QString::fromStdString(login));
        if (global) {
            Main(view, kIdCustomerUsername)->setText(QString::fromStdString(login));
            Info(view, kIdCustomerPassword)->setText(password);
            Info(view, kIdCustomerConfirmPassword)->setText(password);
            // The administrator's own group.
            On<CNBDropdownDataMenu>(Page(view, "Info"), kIdCustomerGroup)
                ->SelectId(Doc().GetLookup()->FindUser(Doc().GetUserID())->GetGroupId());
        } else {
            // A click rather than setChecked(), so that whatever hangs on the button's clicked
            // signal runs as it does for a person at the window.
            On<QRadioButton>(&view, kIdCustomerLocal)->click();
        }
        // The save runs the view's own checks. On a refusal the texts of the boxes go into the
        // failure, since they name the reason.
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
        // Without a record list the loop does not run and the result is 0. Rows count from 1,
        // which leaves 0 free to mean that the id has no row.
        const CNBRecordList* rows = window.m_view.m_list.GetRecordList();
        for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
            int32_t rowId = 0;
            // Only the record id is wanted, so the other outputs are passed as null.
            rows->GetRowInfo(row, &rowId, nullptr, nullptr, nullptr, nullptr);
            if (rowId == id) {
                return row;
            }
        }
        return 0;
    }
    // Asks the server anew on each call. False covers an id that is not in the list and also a
    // fetch that failed.
    bool BLists(int32_t id) {
        std::vector<int32_t> ids;
        return m_b.ListRecords(kItemKindUser, ids) &&
               std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    static void Select(CUserListWindow& window, int32_t id) {
        CAdvDynamicArray array(4);
        // The step through uint32_t keeps a negative id from being sign-extended should ListValue
        // be wider than 32 bits.
        array.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        window.m_view.m_list.SelectRecordIds(&array, false);
        // The commands that follow work on the selection, so events posted by the change are
        // handled first.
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
        // The block ends this session before the account is inactivated, so the later steps run
        // with no logon of this user left over from here.
        CClient uma;
        EXPECT_TRUE(uma.ConnectAndLogOn(Port(), login, "uma-pass")) << uma.Failure();
        uma.LogOff();
    }
    // A's list is filled by changes that arrive while the client ticks, so the row has to be
    // waited for. The condition is checked again afterwards because the result of the wait is not
    // used.
    TickUntil([&] { return RowOf(*list, id) != 0; });
    EXPECT_NE(RowOf(*list, id), 0) << "A's change list";
    EXPECT_TRUE(BLists(id));

    // Inactivated here and globally: the account's next logon is refused.
    Select(*list, id);
    // The answer and the dialog step are queued before the command, because the command asks its
    // questions before OnCommand returns. The yes goes to the message box and the runner accepts
    // the scope dialog as it opens, with its preset choice.
    Boxes().QueueAnswer(kIdYes);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& scope) { scope.accept(); });
    list->OnCommand(CPersonListWindow::kCmdInactivate);
    {
        CClient uma;
        // The same login and password were accepted a few lines up, so the refusal can come only
        // from the inactivation.
        EXPECT_FALSE(uma.ConnectAndLogOn(Port(), login, "uma-pass"));
    }

    // Selected again, so the transfer does not depend on the selection that the inactivation and
    // its list update left behind.
    Select(*list, id);
    Boxes().QueueAnswer(kIdYes);
    list->OnCommand(CUserListWindow::kCmdTransferToCustomers);
    // B fetches from the server and can be asked at once; A's own list changes with its ticks and
    // is waited for below.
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
    // Checked before the promotion, since otherwise the final check could pass for a user that was
    // global from the start.
    EXPECT_FALSE(added->IsGlobal());
    EXPECT_TRUE(added->GetLoginName().IsEmpty());

    Select(*list, id);
    const std::string account = Unique("pg");
    CNBScriptedModalRunner runner;
    // The step runs inside OnCommand below, while account is still alive, so capturing it by
    // reference is sound.
    runner.Queue([&](QDialog& promote) {
        qobject_cast<QLineEdit*>(NBFindControl(&promote, CPromoteUserDialog::kIdUsername))
            ->setText(QString::fromStdString(account));
        qobject_cast<QPushButton*>(NBFindControl(&promote, CPromoteUserDialog::kIdOk))->click();
    });
    list->OnCommand(CUserListWindow::kCmdPromote);
    // Exactly one dialog must have opened. Stopping here gives a clear failure, where the wait
    // below would merely run out.
    ASSERT_EQ(runner.Titles().size(), 1u);
    // The user is looked up afresh on every pass rather than through the earlier pointer, because
    // an update may put another object in the lookup's place.
    TickUntil([&] {
        const CUserBase* user = Doc().GetLookup()->FindUser(id);
        return user != nullptr && user->IsGlobal();
    });
    const CUserBase* promoted = Doc().GetLookup()->FindUser(id);
    ASSERT_NE(promoted, nullptr);
    EXPECT_TRUE(promoted->IsGlobal());
}

TEST_F(UserWindowTest, TheUserWindowsOwnPagesScopeAndTexts) {
    // The configuration library's entries another suite registered are put
    // back afterwards.
    auto& selector = NBGetDialogEntries().m_ruleEventSelector;
    const auto registered = selector;
    // Has to come before the window opens, as the view decides on its pages while it is being
    // built.
    selector = nullptr;
    // The destructor puts the entry back on every way out of the test, including the early return
    // of a failed ASSERT. It is declared after the two variables its function refers to and so is
    // destroyed before them.
    struct Restore {
        std::function<void()> back;
        ~Restore() { back(); }
    } restore{[&] { selector = registered; }};
    CUserViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    // No Notify page while the rules' event selector has no creator.
    EXPECT_EQ(PageNames(view),
              (std::vector<std::string>{"Info", "Address", "Notes", "CPU", "Peripherals",
                                        "Display Settings", "Statistics"}));
    // The page itself was found in the list above, so null here means that the control is absent
    // and not the page.
    EXPECT_EQ(On<QWidget>(Page(view, "Address"), kIdCustomerBetaSite), nullptr);
    CNBString mode;
    view.GetModeText(kItemModeEdit, mode);
    EXPECT_STREQ(mode.GetText(), "Edit User");
    // The administrator may make global users: a new user starts global.
    EXPECT_TRUE(On<QRadioButton>(&view, kIdCustomerGlobal)->isChecked());
    // Button and record are checked separately, since a button could be preset without the record
    // having the same scope.
    EXPECT_TRUE(view.GetCustomer()->IsGlobal());
    EXPECT_FALSE(view.GetCustomer()->IsCustomer());

    QWidget* statistics = Page(view, "Statistics");
    // A user without issues has nothing to divide by, and the share still has to read as 0%.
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
    // The reported share is 30000000 * 100 = 3000000000, which is beyond the 2147483647 a signed
    // 32-bit number can hold, and divided by 40000000 gives 75. For the closed issues 4000000000 /
    // 40000000 gives 100.
    stats->GetStats().m_nTotal = 40000000;
    stats->GetStats().m_nReported = 30000000;
    stats->GetStats().m_nAssigned = 0;
    stats->GetStats().m_nClosed = 40000000;
    // The record is moved into the view, so stats is empty afterwards. DisplayRecord then refills
    // the same page widgets, which is why the statistics pointer stays usable.
    view.SetRecord(std::move(stats));
    view.DisplayRecord();
    EXPECT_EQ(On<QLabel>(statistics, kIdUserReported)->text(), QStringLiteral("30000000 (75%)"));
    EXPECT_EQ(On<QLabel>(statistics, kIdUserAssigned)->text(), QStringLiteral("0 (0%)"));
    EXPECT_EQ(On<QLabel>(statistics, kIdUserClosed)->text(), QStringLiteral("40000000 (100%)"));

    // A logged-on user's settings are the session's.
    auto retrieved = std::make_shared<CNBRetrieveExtra>();
    // The flag is a negative one: false means that the user is logged on. It has to be handed over
    // before DisplayRecord, which chooses the note from it.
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
        // The flag is set after the window has already worked out its control states, so they are
        // worked out again for it to show.
        view.UpdateControlStates();
        EXPECT_EQ(Main(view, kIdCustomerUsername)->isEnabled(), mayRename) << mayRename;
        // The scope of a stored global user stays fixed with either value of the flag; the flag
        // frees the login name alone.
        EXPECT_FALSE(On<QWidget>(&view, kIdCustomerGlobal)->isEnabled()) << mayRename;
        window->close();
        // Lets the closed window finish before the next round opens the same record.
        QApplication::processEvents();
    }
}

TEST_F(UserWindowTest, AddAndCloseOpensANewUserAndClosesOnItsSave) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListRecords(kItemKindUser, before)) << m_b.Failure();
    CUserViewWindow* window = Open(kItemModeAddOnce);
    ASSERT_NE(window, nullptr) << testing::PrintToString(Boxes().Texts());
    EXPECT_TRUE(Boxes().Texts().empty());
    CUserView& view = window->View();
    EXPECT_EQ(view.GetMode(), kItemModeAddOnce);
    // A record that has not been saved yet has the id -1.
    EXPECT_EQ(view.GetCustomer()->GetRecordID(), -1);
    // A new user has no password for the placeholder to stand in for.
    EXPECT_TRUE(Info(view, kIdCustomerPassword)->text().isEmpty());
    // The save may delete the window. A QPointer turns null when that happens, whereas window and
    // view must not be touched after OnSaveButton.
    const QPointer<QMdiSubWindow> frame(window);
    const std::string login = Unique("ac");
    Main(view, kIdCustomerLastName)->setText(QString::fromStdString(login));
    Main(view, kIdCustomerUsername)->setText(QString::fromStdString(login));
    Info(view, kIdCustomerPassword)->setText("ac-pass");
    Info(view, kIdCustomerConfirmPassword)->setText("ac-pass");
    On<CNBDropdownDataMenu>(Page(view, "Info"), kIdCustomerGroup)
        ->SelectId(Doc().GetLookup()->FindUser(Doc().GetUserID())->GetGroupId());
    view.OnSaveButton();
    // Qt holds back deletions requested with deleteLater() until control returns to the event loop
    // they came from, so they are carried out here explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both ways of closing count, a deleted frame as well as a hidden one. The null check comes
    // first, because isHidden() needs a living object.
    EXPECT_TRUE(frame.isNull() || frame->isHidden());
    EXPECT_TRUE(Boxes().Texts().empty()) << testing::PrintToString(Boxes().Texts());
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindUser, after)) << m_b.Failure();
    EXPECT_NE(NewOf(before, after), 0);
    CClient added;
    EXPECT_TRUE(added.ConnectAndLogOn(Port(), login, "ac-pass")) << added.Failure();
}

TEST_F(UserWindowTest, AGroupsNoticeLeavesAStoredGlobalUserGlobal) {
    const int32_t id = AddThroughWindow(Unique("gn"), "gn-pass", true);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    CUserViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    // Hands the notice to the open view directly, with no change on the server behind it, so what
    // follows shows the view's own reaction.
    view.OnLookupsChanged(0x2);
    EXPECT_TRUE(On<QRadioButton>(&view, kIdCustomerGlobal)->isChecked());
    for (const int32_t radio : {kIdCustomerLocal, kIdCustomerGlobal}) {
        EXPECT_FALSE(On<QWidget>(&view, radio)->isEnabled()) << radio;
    }
    Main(view, kIdCustomerFirstName)->setText("Ulla");
    // The fields are collected into a copy, which leaves the view's working record as it was for
    // the real save below.
    std::unique_ptr<CUser> collected = view.GetCustomer()->CreateCopy();
    view.CollectRecord(collected.get());
    EXPECT_TRUE(collected->IsGlobal());
    ASSERT_TRUE(view.SaveRecord()) << testing::PrintToString(Boxes().Texts());
    // The new first name marks the arrival of the save. Waiting for IsGlobal() would prove
    // nothing, as it already held before.
    TickUntil([&] {
        const CUserBase* user = Doc().GetLookup()->FindUser(id);
        return user != nullptr && std::string(user->GetFirstName().GetText()) == "Ulla";
    });
    const CUserBase* saved = Doc().GetLookup()->FindUser(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->GetFirstName().GetText(), "Ulla");
    EXPECT_TRUE(saved->IsGlobal());
    window->close();
    QApplication::processEvents();
}

TEST_F(UserWindowTest, ChoosingLocalEmptiesTheLoginFields) {
    CUserViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    QLineEdit* fields[] = {Main(view, kIdCustomerUsername), Info(view, kIdCustomerPassword),
                           Info(view, kIdCustomerConfirmPassword)};
    Main(view, kIdCustomerLastName)->setText("Local");
    // The three fields are filled first, so that finding them empty after the click proves that
    // they were cleared.
    fields[0]->setText("local-login");
    fields[1]->setText("local-pass");
    fields[2]->setText("local-pass");
    On<QRadioButton>(&view, kIdCustomerLocal)->click();
    for (QLineEdit* field : fields) {
        EXPECT_TRUE(field->text().isEmpty()) << NBGetControlId(field);
        EXPECT_FALSE(field->isEnabled()) << NBGetControlId(field);
    }
    // What is on the screen is not enough: the collected record must hold no login name or
    // password either, as that is what a save would send.
    std::unique_ptr<CUser> collected = view.GetCustomer()->CreateCopy();
    view.CollectRecord(collected.get());
    EXPECT_FALSE(collected->IsGlobal());
    EXPECT_TRUE(collected->GetLoginName().IsEmpty());
    EXPECT_TRUE(collected->GetPassword().IsEmpty());
    window->close();
    QApplication::processEvents();
}

TEST_F(UserWindowTest, ANewUsersScopeFollowsTheGlobalUserRight) {
    // A reference to the document's live rights, so each change below applies to the next window
    // opened.
    CSecurity& rights = *Doc().GetSecurity();
    CAdvDynamicArray none(4);
    for (const bool globalRight : {false, true}) {
        // A null list and an empty one are opposites here. Null withholds the right to make global
        // users, while an empty list denies nothing and so grants it.
        rights.SetDeniedGlobalUserRights(globalRight ? &none : nullptr);
        CUserViewWindow* window = Open(kItemModeAdd);
        ASSERT_NE(window, nullptr);
        CUserView& view = window->View();
        EXPECT_EQ(On<QRadioButton>(&view, kIdCustomerGlobal)->isChecked(), globalRight);
        EXPECT_EQ(On<QRadioButton>(&view, kIdCustomerLocal)->isChecked(), !globalRight);
        for (const int32_t radio : {kIdCustomerLocal, kIdCustomerGlobal}) {
            EXPECT_EQ(On<QWidget>(&view, radio)->isEnabled(), globalRight) << globalRight;
        }
        for (QLineEdit* login : {Main(view, kIdCustomerUsername), Info(view, kIdCustomerPassword),
                                 Info(view, kIdCustomerConfirmPassword)}) {
            // isEnabledTo() looks at the field and its parents below the top-level window, so a
            // disabled main window does not count against the field.
            EXPECT_EQ(login->isEnabledTo(login->window()), globalRight) << globalRight;
            EXPECT_TRUE(login->text().isEmpty()) << globalRight;
        }
        if (!globalRight) {
            // A local user needs only a name.
            std::vector<int32_t> before;
            ASSERT_TRUE(m_b.ListRecords(kItemKindUser, before)) << m_b.Failure();
            // No scope is clicked in this round. The window starts on Local by itself, and the
            // save has to succeed with that preset.
            Main(view, kIdCustomerLastName)->setText(QString::fromStdString(Unique("nl")));
            EXPECT_TRUE(view.SaveRecord()) << testing::PrintToString(Boxes().Texts());
            std::vector<int32_t> after;
            ASSERT_TRUE(m_b.ListRecords(kItemKindUser, after)) << m_b.Failure();
            const int32_t id = NewOf(before, after);
            ASSERT_NE(id, 0);
            // B already has the id from the server; A's lookup learns of the user only with a
            // later tick.
            TickUntil([&] { return Doc().GetLookup()->FindUser(id) != nullptr; });
            ASSERT_NE(Doc().GetLookup()->FindUser(id), nullptr);
            EXPECT_FALSE(Doc().GetLookup()->FindUser(id)->IsGlobal());
        } else {
            // A login name needs a group; the new user has none.
            Main(view, kIdCustomerLastName)->setText("Grouped");
            // The password fields are left empty as well, yet the one text expected is the one
            // about the group.
            Main(view, kIdCustomerUsername)->setText(QString::fromStdString(Unique("ng")));
            EXPECT_FALSE(view.SaveRecord());
            EXPECT_EQ(Boxes().Texts(),
                      std::vector<std::string>{"You must select a security group for this user."});
        }
        window->close();
        QApplication::processEvents();
    }
    // Puts an empty list of denials back in place of what the loop set.
    rights.SetDeniedGlobalUserRights(&none);
}

TEST_F(UserWindowTest, PasswordsAreCheckedAgainstTheWorkingCopy) {
    const std::string login = Unique("pw");
    const int32_t id = AddThroughWindow(login, "first-pass", true);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    CUserViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    QLineEdit* password = Info(view, kIdCustomerPassword);
    QLineEdit* confirm = Info(view, kIdCustomerConfirmPassword);
    // The stored password is represented by eight asterisks, with the confirmation left empty. The
    // view must not take that starting state for a change.
    EXPECT_EQ(password->text(), QStringLiteral("********"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(confirm->text().isEmpty());
    EXPECT_FALSE(view.IsRecordChanged());
    // Typing only the confirmation is a change to save.
    confirm->setText("x");
    EXPECT_TRUE(view.IsRecordChanged());

    // A null refusal means that the pair is accepted and no box appears.
    struct SCase {
        const char* password;
        const char* confirm;
        const char* refusal;
    };
    // The first pair is the untouched starting state and passes. Two different texts fail as a
    // mismatch. The placeholder typed into both fields matches, yet is refused as reserved. In the
    // last pair the confirmation even equals the real password, but the password field still holds
    // the placeholder, so it has to be typed again.
    const SCase cases[] = {
        {"********", "", nullptr},
        {"new-pass", "other-pass",
         "The entered password is not the same as the confirmed password.\r\n"
         "Make sure you have typed in the correct password to confirm the password."},
        {"********", "********",
         "The entered password is a reserved password and cannot be used.\r\n"
         "Please enter a new password."},
        {"********", "first-pass",
         "You must retype and confirm the password for security purposes."},
    };
    for (const SCase& c : cases) {
        // Each case is compared with the full list of texts, so those of the case before have to
        // go first.
        Boxes().Clear();
        password->setText(c.password);
        confirm->setText(c.confirm);
        // This time the fields go into the working record itself and not a copy, because
        // ValidateRecord checks that record. Without this step it would judge the values of the
        // previous case.
        view.CollectRecord(view.GetCustomer());
        EXPECT_EQ(view.ValidateRecord(), c.refusal == nullptr) << c.password << "/" << c.confirm;
        EXPECT_EQ(Boxes().Texts(), c.refusal != nullptr ? std::vector<std::string>{c.refusal}
                                                        : std::vector<std::string>{})
            << c.password << "/" << c.confirm;
    }

    // A new password typed twice is saved and the next logon takes it.
    Boxes().Clear();
    // Both fields are overwritten, as the last case left them in a state that is refused.
    password->setText("second-pass");
    confirm->setText("second-pass");
    EXPECT_TRUE(view.SaveRecord()) << testing::PrintToString(Boxes().Texts());
    CClient old;
    // The refusal of the old password shows that it was replaced, and the logon below that the new
    // one was stored.
    EXPECT_FALSE(old.ConnectAndLogOn(Port(), login, "first-pass"));
    CClient fresh;
    EXPECT_TRUE(fresh.ConnectAndLogOn(Port(), login, "second-pass")) << fresh.Failure();
}

TEST_F(UserWindowTest, ALetterCaseRenameSavesWithoutTheQuestion) {
    const std::string login = Unique("lc");
    const int32_t id = AddThroughWindow(login, "lc-pass", true);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    CUserViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    view.SetMayRename(true);
    view.UpdateControlStates();
    ASSERT_TRUE(Main(view, kIdCustomerUsername)->isEnabled());
    // Changes letters alone: a login of "lc4321x1" becomes "LC4321X1".
    const QString upper = QString::fromStdString(login).toUpper();
    Main(view, kIdCustomerUsername)->setText(upper);
    EXPECT_TRUE(view.SaveRecord());
    // A question about the rename would have been recorded here, so an empty list shows that none
    // was asked.
    EXPECT_TRUE(Boxes().Texts().empty()) << testing::PrintToString(Boxes().Texts());
    EXPECT_FALSE(view.WasUsernameChanged());
}

TEST_F(UserWindowTest, LoginAndGroupRightsHideWhatNoRecordShowsAgain) {
    const int32_t id = AddThroughWindow(Unique("rt"), "rt-pass", true);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    CSecurity& rights = *Doc().GetSecurity();
    CAdvDynamicArray none(4);
    // Each case denies a single command. Denying 38 hides the login fields and leaves the group
    // shown but disabled; denying 122 hides the group and leaves the login fields shown.
    struct SCase {
        int32_t denied;
        int16_t mode;
    };
    for (const SCase c : {SCase{38, kItemModeAdd}, SCase{38, kItemModeEdit},
                          SCase{122, kItemModeAdd}, SCase{122, kItemModeEdit}}) {
        CAdvDynamicArray denied(4);
        denied.AppendItem(static_cast<ListValue>(c.denied));
        // Set before the window opens, so that the view is built under the denied right.
        rights.SetDeniedCommands(&denied);
        CUserViewWindow* window =
            c.mode == kItemModeAdd ? Open(kItemModeAdd) : Open(kItemModeEdit, {id});
        ASSERT_NE(window, nullptr) << c.denied;
        CUserView& view = window->View();
        // Whatever shows a record or a scope again.
        view.DisplayRecord();
        // Clicking back to Global would normally enable the login fields again, and hidden ones
        // must stay as they are. A stored user's scope buttons are disabled, so this is done for a
        // new user alone.
        if (c.mode == kItemModeAdd) {
            On<QRadioButton>(&view, kIdCustomerLocal)->click();
            On<QRadioButton>(&view, kIdCustomerGlobal)->click();
        }
        const bool login = c.denied != 38;
        QWidget* fields[] = {Main(view, kIdCustomerUsername), Info(view, kIdCustomerPassword),
                             Info(view, kIdCustomerConfirmPassword),
                             On<QWidget>(Page(view, "Notes"), kIdCustomerOldNames)};
        for (QWidget* field : fields) {
            // isHidden() tells whether a widget was hidden explicitly. isVisible() would also be
            // false for fields on a page that is not in front.
            EXPECT_EQ(!field->isHidden(), login) << c.denied << " " << c.mode;
            // When the login fields are shown their enabled state depends on the mode, so it is
            // checked just for the hidden ones.
            if (!login) {
                EXPECT_FALSE(field->isEnabled()) << c.denied << " " << c.mode;
            }
        }
        EXPECT_EQ(!On<QWidget>(&view, kIdCustomerUsernameLabel)->isHidden(), login);
        auto* group = On<QWidget>(Page(view, "Info"), kIdCustomerGroup);
        EXPECT_FALSE(group->isEnabledTo(group->window())) << c.denied << " " << c.mode;
        EXPECT_EQ(!group->isHidden(), c.denied != 122) << c.denied << " " << c.mode;
        EXPECT_EQ(!On<QWidget>(Page(view, "Info"), kIdCustomerGroupLabel)->isHidden(),
                  c.denied != 122);
        window->close();
        QApplication::processEvents();
    }
    rights.SetDeniedCommands(&none);
}

TEST_F(UserWindowTest, ADirectoryUsersAccountFieldsAreAllDisabled) {
    CUserViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    // -1 stands for a user without a directory server, any other id for a directory user. The same
    // window shows both in turn, so the second round also checks that the fields enabled by the
    // first are disabled again.
    for (const int32_t directory : {-1, 2}) {
        auto user = std::make_unique<CUser>();
        // An id and a login name make the view treat the record as a stored user, although the
        // window was opened to add one and nothing is saved.
        user->SetRecordID(11);
        user->SetGlobal(true);
        user->SetLoginName("dir-user");
        user->SetLdapServerId(directory);
        user->SetFirstName("Dir");
        view.SetRecord(std::move(user));
        view.DisplayRecord();
        const bool local = directory == -1;
        QWidget* info = Page(view, "Info");
        for (const int32_t id : {kIdCustomerPassword, kIdCustomerConfirmPassword, kIdCustomerEmail,
                                 kIdCustomerEmailType, kIdCustomerPhone1, kIdCustomerPhoneType2}) {
            auto* field = On<QWidget>(info, id);
            EXPECT_EQ(field->isEnabledTo(field->window()), local) << directory << " " << id;
        }
        for (const int32_t id : {kIdCustomerFirstName, kIdCustomerLastName, kIdCustomerUsername}) {
            // A stored login name is never editable without the rename flag.
            EXPECT_EQ(Main(view, id)->isEnabled(), local && id != kIdCustomerUsername)
                << directory << " " << id;
        }
        // The address is checked for read-only rather than disabled, as is the text of the notes
        // below.
        EXPECT_EQ(On<CNBSpellEdit>(Page(view, "Address"), kIdCustomerAddress)->isReadOnly(),
                  !local);
        // Beyond the account the user stays this project's to edit.
        EXPECT_FALSE(On<CNBSpellEdit>(Page(view, "Notes"), kIdCustomerNotes)->isReadOnly());
        // Group membership is kept in the project and not in the directory, so it can be changed
        // for both users.
        auto* group = On<QWidget>(info, kIdCustomerGroup);
        EXPECT_TRUE(group->isEnabledTo(group->window())) << directory;
    }
}

TEST_F(UserWindowTest, DisplaySettingsFollowTheModeAndTheUsersSession) {
    const int32_t id = AddThroughWindow(Unique("ds"), "ds-pass", true);
    ASSERT_NE(id, 0) << testing::PrintToString(Boxes().Texts());
    // Note says whether the explanation is shown, editable whether the lists may be changed. The
    // two are not opposites: in view mode nothing is editable, yet no note explains it.
    struct SCase {
        int16_t mode;
        bool loggedIn;
        bool note;
        bool editable;
    };
    for (const SCase c :
         {SCase{kItemModeEdit, false, false, true}, SCase{kItemModeEdit, true, true, false},
          SCase{kItemModeView, true, false, false}}) {
        CUserViewWindow* window = Open(c.mode, {id});
        ASSERT_NE(window, nullptr);
        CUserView& view = window->View();
        auto retrieved = std::make_shared<CNBRetrieveExtra>();
        // Inverted, because the field records that the user is not logged on.
        retrieved->m_bNotLoggedOn = !c.loggedIn;
        view.SetExtraData(CNBItemExtra(retrieved));
        view.DisplayRecord();
        QWidget* page = Page(view, "Display Settings");
        // SelectTab takes an index while Page() returns a widget, so the index is found by
        // comparing page pointers.
        for (int32_t i = 0; i < view.GetTabCtrl()->GetItemCount(); ++i) {
            if (view.GetTabCtrl()->GetPage(i) == page) {
                view.SelectTab(i);
            }
        }
        const std::string name = std::to_string(c.mode) + (c.loggedIn ? " logged in" : "");
        auto* note = On<QLabel>(page, kIdDisplayTitle);
        EXPECT_EQ(note->isHidden(), !c.note) << name;
        // A hidden note must also be empty, so that no text from another state stays behind in it.
        EXPECT_EQ(note->text(), c.note ? QString::fromLatin1(kUserSettingsLoggedIn) : QString())
            << name;
        // The lists show whatever may be changed.
        auto* columns = On<CNBDropdownDataListBox>(page, kIdDisplayColumns);
        EXPECT_FALSE(columns->isHidden()) << name;
        EXPECT_GT(columns->GetCount(), 0) << name;
        EXPECT_FALSE(On<QWidget>(page, kIdDisplayAvailable)->isHidden()) << name;
        for (const int32_t control : {kIdDisplayFilter, kIdDisplayAdd, kIdDisplayRemove}) {
            EXPECT_EQ(On<QWidget>(page, control)->isEnabled(), c.editable)
                << name << " " << control;
        }
        // Disabled in the editable case too, where the test has selected no row to move.
        EXPECT_FALSE(On<QWidget>(page, kIdDisplayUp)->isEnabled()) << name;
        window->close();
        QApplication::processEvents();
    }
}

TEST_F(UserWindowTest, CaptureConfigTakesTheFactsAndClearsAMissingPrinter) {
    CUserViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CUserView& view = window->View();
    QWidget* cpu = Page(view, "CPU");
    QWidget* peripherals = Page(view, "Peripherals");
    auto* printer = On<QCheckBox>(peripherals, kIdCustomerPrinter);
    auto* printerModel = On<QLineEdit>(peripherals, kIdCustomerPrinterModel);
    auto* scannerModel = On<QLineEdit>(peripherals, kIdCustomerScannerModel);
    // The printer is ticked and named beforehand, so that the cleared fields can come only from
    // the capture. Scanner and brand are filled to show that they are left alone.
    printer->setChecked(true);
    printerModel->setText("Old Laser");
    scannerModel->setText("Flatbed");
    On<QLineEdit>(cpu, kIdCustomerBrand)->setText("Own Brand");

    // The facts are passed in and not read from the machine running the test, so the values
    // expected below are the same everywhere.
    view.CaptureConfig(PrinterlessComputer());

    EXPECT_EQ(On<QLineEdit>(cpu, kIdCustomerOsName)->text(),
              QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(On<QLineEdit>(cpu, kIdCustomerOsVersion)->text(), QStringLiteral("6.1"));
    EXPECT_EQ(On<QLineEdit>(cpu, kIdCustomerCpuType)->text(), QStringLiteral("Test CPU @ 2.00GHz"));
    EXPECT_EQ(On<QLineEdit>(cpu, kIdCustomerRam)->text(), QStringLiteral("8192"));
    // Facts without a printer clear both the tick and the model name, so no model is left for a
    // printer the computer does not have.
    EXPECT_FALSE(printer->isChecked());
    EXPECT_TRUE(printerModel->text().isEmpty());
    // Nothing else changes.
    EXPECT_EQ(scannerModel->text(), QStringLiteral("Flatbed"));
    EXPECT_EQ(On<QLineEdit>(cpu, kIdCustomerBrand)->text(), QStringLiteral("Own Brand"));
}

}  // namespace nb_user_window_test
