// The test configuration list and window against both servers as make run
// starts them, offscreen, with a second client (B) on its own connection:
// the list enables and opens by rights, preference and selection,
// configurations are added, edited and deleted through the windows and B
// sees each, the window is read-only while viewing or while B holds the
// lock, its edits keep their limits, and Capture Config takes a fixture
// computer's facts into six controls only.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/commands/command_handler.h"
#include "client/shell/frame/command_table.h"
#include "client/views/test_configs/system_list_window.h"
#include "client/views/test_configs/system_view_window.h"
#include "client/views/test_configs/test_config_windows.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/windows/items/computer_info.h"
#include "common/adv_dynamic_array.h"
#include "model/users/display_settings.h"
#include "model/users/system.h"
#include "tests/client/two_client_window_suite.h"

namespace nb_test_config_window_test {

// Works the test configuration list and window as a user would and checks the results through a
// second connection, B. The fixture's helpers let B create configurations and read them back from
// the server, open windows on the client, and find controls on the window's two pages. Rights are
// replaced per case with GrantOnly before a command or button is asked for its state. A lock
// decides whether an edit window can be changed, so B gives back any it takes, and windows are
// closed between cases.
constexpr char kNameMessage[] =
    "Please enter a unique name for this test configuration to distinguish it from other "
    "configurations.";

// Copies the window's list of record ids in order. A window without a list and one with an empty
// list both give an empty vector, so a test that cares about the difference asks for the pointer
// itself.
std::vector<int32_t> NavigationIds(const CSystemView& view) {
    std::vector<int32_t> ids;
    const LList* navigation = view.GetNavigationList();
    // LList counts from 1, so the last index is the count itself.
    for (ArrayIndexT i = 1; navigation != nullptr && i <= navigation->GetCount(); ++i) {
        ids.push_back(static_cast<int32_t>(navigation->ValueAt(i)));
    }
    return ids;
}

class TestConfigWindowTest : public NBTwoClientWindowSuite {
protected:
    TestConfigWindowTest() : NBTwoClientWindowSuite("scfg") {}
    void RegisterWindows() override { NBRegisterTestConfigWindows(); }

    // The boxes the client has shown, in order, and the answers queued for the next ones.
    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // B saves configurations of the names; their ids (0 where none came).
    std::vector<int32_t> AddSystems(const std::vector<std::string>& names) {
        // The result has one entry per name in the same order, so a test can use systems[1] for
        // its second name even if another save failed.
        std::vector<int32_t> ids;
        for (const std::string& name : names) {
            std::vector<int32_t> before;
            std::vector<int32_t> after;
            auto system = std::make_unique<CSystem>();
            // A record id of -1 marks a configuration that is not stored yet, as the add window
            // shows too.
            system->SetRecordID(-1);
            // The login of this run is appended, which keeps names apart between runs; the server
            // side wants them unique.
            system->SetName((name + " " + m_strLogin).c_str());
            // Each configuration starts with a printer and its model, which the capture test
            // relies on to see them removed.
            system->SetHasDevice(CSystem::kPrinter, true);
            system->SetDeviceModel(CSystem::kPrinter, "Old Laser");
            // The order matters: the ids are listed before and after the save, and the new id is
            // what the second list has more. The chain stops at the first failure, which then
            // yields 0.
            const bool saved = m_b.ListRecords(kItemKindSystem, before) &&
                               m_b.SaveRecord(kItemKindSystem, std::move(system)) &&
                               m_b.ListRecords(kItemKindSystem, after);
            ids.push_back(saved ? NewOf(before, after) : 0);
        }
        return ids;
    }
    // The configuration as the server holds it, read by B (who gives the
    // lock back).
    std::unique_ptr<CSystem> StoredSystem(int32_t id) {
        // The answer owns the record that GetRecord points into, so it is kept until the copy is
        // made.
        std::unique_ptr<CNBRequest> answer;
        const auto* system =
            dynamic_cast<const CSystem*>(m_b.GetRecord(kItemKindSystem, id, answer));
        std::unique_ptr<CSystem> copy = system != nullptr ? system->CreateCopy() : nullptr;
        if (copy != nullptr) {
            // Reading the record through B takes its lock. Kept, it would turn the next edit
            // window on the same configuration read-only.
            m_b.UnlockRecord(kItemKindSystem, id);
        }
        return copy;
    }

    CSystemListWindow* OpenList() { return OpenListWindow<CSystemListWindow>(kItemKindSystem); }
    // Opens the window through the document as the application does. The cast gives null when no
    // window opened or when it is of another type, so callers check the result first.
    CSystemViewWindow* Open(int32_t mode, const std::vector<int32_t>& ids = {}) {
        return dynamic_cast<CSystemViewWindow*>(Opened([&] {
            CAdvDynamicArray* list = nullptr;
            if (!ids.empty()) {
                // A list is made only when there are ids; add mode passes null, and the flag
                // further along in the call follows it.
                list = new CAdvDynamicArray(4);
                for (const int32_t id : ids) {
                    list->AppendItem(static_cast<ListValue>(id));
                }
            }
            Doc().OpenItemWindow(kItemKindSystem, mode, list, 1, list != nullptr, nullptr);
        }));
    }
    // Closing may leave the window waiting for its deferred deletion. Sending that event here
    // finishes it at once, so neither the window nor a view taken from it may be used afterwards.
    static void CloseNow(QMdiSubWindow* window) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Finds a control on the first page only; the result is null if the id is missing there or the
    // control is not a T.
    template <class T>
    static T* Cpu(CSystemView& view, int32_t id) {
        return qobject_cast<T*>(NBFindControl(view.GetCpuPage(), id));
    }
    // The same search on the second page, where the printer, scanner and other hardware controls
    // are.
    template <class T>
    static T* Peripheral(CSystemView& view, int32_t id) {
        return qobject_cast<T*>(NBFindControl(view.GetPeripheralPage(), id));
    }
    // The name is looked up from the view itself, not from either page.
    static QLineEdit* Name(CSystemView& view) {
        return qobject_cast<QLineEdit*>(NBFindControl(&view, kIdSystemName));
    }
};

TEST_F(TestConfigWindowTest, ViewTestConfigsOpensTheListAndNewTestConfigTheWindow) {
    CNimbraCommandHandler handler;
    handler.SetDocument(&Doc());
    // The enabled state depends on the user's rights, so the handler needs the security object as
    // well as the document.
    handler.SetSecurity(Doc().GetSecurity());
    for (const int32_t command : {kCmdTestConfigList, kCmdNewTestConfig}) {
        // A fresh rule per command, so one command's answer cannot pass for the next one's.
        CNBCommandRule rule;
        ASSERT_TRUE(handler.OnUpdateCommand(command, rule));
        EXPECT_TRUE(rule.bEnabled) << command;
    }
    auto* list =
        dynamic_cast<CSystemListWindow*>(Opened([&] { handler.OnCommand(kCmdTestConfigList); }));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->windowTitle().startsWith(QStringLiteral("Test Configs")))
        << list->windowTitle().toStdString();
    auto* window =
        dynamic_cast<CSystemViewWindow*>(Opened([&] { handler.OnCommand(kCmdNewTestConfig); }));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->View().GetMode(), kItemModeAdd);
    // The handler lets go of the document before both go out of scope.
    handler.SetDocument(nullptr);
}

TEST_F(TestConfigWindowTest, TheListEnablesWhatTheRightsAllow) {
    const std::vector<int32_t> systems = AddSystems({"Bench"});
    ASSERT_NE(systems[0], 0) << m_b.Failure();
    CSystemListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    using W = CRecordToZazizBaseWindow;
    // Each row takes rights away and asks one command. Viewing needs right 15, editing 16,
    // deleting 17 and duplicating 52, and the first two are also refused with nothing selected.
    // Editing does not need 15. Printing works without a selection but needs 26 and at least one
    // of 15 and 16: losing 15 alone keeps it, losing both disables it.
    struct Case {
        std::vector<int32_t> rights;
        bool selected;
        int32_t command;
        bool enabled;
    } const cases[] = {
        {AllRightsBut({}), false, W::kCmdViewItem, false},
        {AllRightsBut({}), true, W::kCmdViewItem, true},
        {AllRightsBut({15}), true, W::kCmdViewItem, false},
        {AllRightsBut({}), false, W::kCmdEditItem, false},
        {AllRightsBut({15}), true, W::kCmdEditItem, true},
        {AllRightsBut({16}), true, W::kCmdEditItem, false},
        {AllRightsBut({}), true, W::kCmdDeleteItem, true},
        {AllRightsBut({17}), true, W::kCmdDeleteItem, false},
        {AllRightsBut({}), true, W::kCmdDuplicate, true},
        {AllRightsBut({52}), true, W::kCmdDuplicate, false},
        {AllRightsBut({}), false, W::kCmdPrint, true},
        {AllRightsBut({15}), false, W::kCmdPrint, true},
        {AllRightsBut({26}), false, W::kCmdPrint, false},
        {AllRightsBut({15, 16}), false, W::kCmdPrint, false},
    };
    for (const Case& c : cases) {
        // Used for the failure text only: with 142 rights in full, leaving out 15 and 16 gives 140
        // and the text says \"without 2 rights\".
        SCOPED_TRACE(::testing::Message() << c.command << " without " << 142 - c.rights.size()
                                          << " rights" << (c.selected ? ", selected" : ""));
        GrantOnly(c.rights);
        if (c.selected) {
            SelectIds(*window, systems);
        } else {
            // The selection survives from one case to the next, so a case without one has to clear
            // it.
            window->ClearSelection();
        }
        CNBCommandRule rule;
        ASSERT_TRUE(window->OnUpdateCommand(c.command, rule));
        EXPECT_EQ(rule.bEnabled, c.enabled);
    }

    // The commands' texts, and Duplicate's prompt of its own.
    struct Text {
        int32_t command;
        const char* text;
    } const texts[] = {
        {W::kCmdViewItem, "&View Test Config...\tAlt+Enter"},
        {W::kCmdEditItem, "&Edit Test Config...\tCtrl+E"},
        {W::kCmdDeleteItem, "Delete Test Config\tAlt+Del"},
        {W::kCmdDuplicate, "Duplicate Test Config"},
    };
    for (const Text& t : texts) {
        CNBCommandRule rule;
        window->OnUpdateCommand(t.command, rule);
        EXPECT_EQ(rule.strText, t.text);
    }
    CNBCommandRule duplicate;
    // Duplicate can act on several rows, which its prompt says and its menu text does not.
    window->OnUpdateCommand(W::kCmdDuplicate, duplicate);
    EXPECT_EQ(duplicate.strPrompt, "Duplicate Test Config(s)");

    // The buttons: right 16 without 15 keeps Edit and loses View.
    struct Buttons {
        // Rights 14 and 17 govern Add and Delete: without them these two buttons go dark while
        // View and Edit stay. With nothing selected only Add is left.
        std::vector<int32_t> rights;
        bool selected;
        bool add, view, edit, remove;
    } const buttons[] = {
        {AllRightsBut({15}), true, true, false, true, true},
        {AllRightsBut({14, 17}), true, false, true, true, false},
        {AllRightsBut({}), false, true, false, false, false},
    };
    const auto enabled = [&](int32_t id) {
        return NBFindControl(&window->m_view, id)->isEnabled();
    };
    for (const Buttons& b : buttons) {
        GrantOnly(b.rights);
        if (b.selected) {
            SelectIds(*window, systems);
        } else {
            window->ClearSelection();
        }
        // The buttons keep the state of their last update, so they are refreshed after the rights
        // and the selection have changed and before they are read.
        window->UpdateCommandButtons();
        EXPECT_EQ(enabled(CRecordToZazizBaseView::kIdAdd), b.add);
        EXPECT_EQ(enabled(CRecordToZazizBaseView::kIdView), b.view);
        EXPECT_EQ(enabled(CRecordToZazizBaseView::kIdEdit), b.edit);
        EXPECT_EQ(enabled(CRecordToZazizBaseView::kIdDelete), b.remove);
    }
}

TEST_F(TestConfigWindowTest, OpeningFollowsRightsPreferenceAndSelection) {
    const std::vector<int32_t> systems = AddSystems({"Alpha", "Beta", "Gamma"});
    // A failed save leaves a 0 in the list, so counting zeros checks the three at once.
    ASSERT_EQ(std::count(systems.begin(), systems.end(), 0), 0) << m_b.Failure();
    CSystemListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    // The document gives its settings out as const; the cast lets the test switch the double-click
    // preference in place, without a round trip through the options.
    auto* settings = const_cast<CUserDisplaySettings*>(Doc().GetUserDisplaySettings());
    ASSERT_NE(settings, nullptr);
    using W = CRecordToZazizBaseWindow;

    // Enter and double-click (9002) by rights and preference; Edit (30001)
    // with right 16 alone.
    struct Case {
        // The preference picks the mode and the rights can override it. With editing preferred but
        // right 16 missing, the window opens for viewing. With viewing preferred and 15 missing,
        // 16 is enough to open for viewing. Without either right nothing opens.
        std::vector<int32_t> rights;
        bool doubleClickEdits;
        int32_t code;
        int32_t mode;  // -1: nothing opens
    } const cases[] = {
        {AllRightsBut({}), true, W::kCodeOpen, kItemModeEdit},
        {AllRightsBut({}), false, W::kCodeOpen, kItemModeView},
        {AllRightsBut({16}), true, W::kCodeOpen, kItemModeView},
        {AllRightsBut({15}), false, W::kCodeOpen, kItemModeView},
        {AllRightsBut({15, 16}), true, W::kCodeOpen, -1},
        {AllRightsBut({15}), false, W::kCodeEdit, kItemModeEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " for mode " << c.mode);
        GrantOnly(c.rights);
        settings->SetDoubleClickEdits(c.doubleClickEdits);
        // The rights of the last case are gone by now, but the row is selected anew so that each
        // case starts alike.
        SelectIds(*window, {systems[1]});
        auto* opened =
            dynamic_cast<CSystemViewWindow*>(Opened([&] { window->OnViewCommand(c.code, 0); }));
        if (c.mode == -1) {
            EXPECT_EQ(opened, nullptr);
            // There is no window to inspect or close in this case.
            continue;
        }
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->View().GetMode(), c.mode);
        // Closed before the next case, so no earlier window on this record is still open.
        CloseNow(opened);
    }

    // One row: the whole list, from that row; Next walks on through it.
    GrantOnly(AllRightsBut({}));
    std::vector<int32_t> all;
    CAdvDynamicArray listed(4);
    // The ids are read from the list as it stands, including configurations from elsewhere,
    // because the window is expected to walk through the same rows in the same order.
    window->m_view.m_list.GetAllIds(listed, 0, nullptr);
    for (ArrayIndexT i = 1; i <= listed.GetCount(); ++i) {
        all.push_back(listed.GetValue(i));
    }
    // At least the three added above must be listed; more are fine.
    ASSERT_GE(all.size(), 3u);
    SelectIds(*window, {systems[1]});
    auto* one =
        dynamic_cast<CSystemViewWindow*>(Opened([&] { window->OnViewCommand(W::kCodeView, 0); }));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(NavigationIds(one->View()), all);
    const auto at = std::find(all.begin(), all.end(), systems[1]);
    ASSERT_NE(at, all.end());
    // Positions count from 1 and the vector from 0. A row at index 4 has position 5, and all[5] is
    // then the record after it, which is why position serves as the index below.
    const uint32_t position = static_cast<uint32_t>(at - all.begin()) + 1;
    EXPECT_EQ(one->View().GetPosition(), position);
    // On the last row there is no next record to step to, and all[position] would be past the end.
    if (position < all.size()) {
        one->View().OnNextRecord();
        EXPECT_EQ(one->View().GetRecordId(), all[position]);
    }
    CloseNow(one);

    // Several: the selection alone, from its first.
    SelectIds(*window, {systems[0], systems[2]});
    auto* several =
        dynamic_cast<CSystemViewWindow*>(Opened([&] { window->OnViewCommand(W::kCodeView, 0); }));
    ASSERT_NE(several, nullptr);
    std::vector<int32_t> ids = NavigationIds(several->View());
    // The ids follow the order of the rows, which this test does not fix, so they are sorted
    // before the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{std::min(systems[0], systems[2]),
                                         std::max(systems[0], systems[2])}));
    EXPECT_EQ(several->View().GetPosition(), 1u);
    CloseNow(several);

    // Add opens a new configuration without a list.
    auto* added =
        dynamic_cast<CSystemViewWindow*>(Opened([&] { window->OnViewCommand(W::kCodeAdd, 0); }));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->View().GetMode(), kItemModeAdd);
    // Asked for as a pointer because NavigationIds would not tell a missing list from an empty
    // one.
    EXPECT_EQ(added->View().GetNavigationList(), nullptr);
    EXPECT_EQ(added->View().GetRecordId(), -1);
}

TEST_F(TestConfigWindowTest, ConfigurationsAreAddedEditedAndDeletedAndBFollows) {
    CSystemViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CSystemView& view = window->View();
    EXPECT_STREQ(view.GetHelpTopic().GetText(), "Add_config.html");

    // Without a name nothing is saved and the name is selected.
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListRecords(kItemKindSystem, before)) << m_b.Failure();
    // Typed before the refused save and not typed again. That the server later holds \"Brandless\"
    // shows the refusal left the controls as they were.
    Cpu<QLineEdit>(view, kIdComputerBrand)->setText("Brandless");
    view.OnSaveButton();
    EXPECT_FALSE(view.IsSaved());
    ASSERT_FALSE(Boxes().Boxes().empty());
    // The last box is read, since others may have come before it.
    EXPECT_EQ(Boxes().Boxes().back().text, kNameMessage);
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindSystem, after)) << m_b.Failure();
    // B's list from before the attempt is the witness that nothing reached the server. It is kept,
    // and later serves to find the new id.
    EXPECT_EQ(after, before);

    const std::string name = "Lab " + m_strLogin;
    Name(view)->setText(QString::fromStdString(name));
    // The controls filled here span both pages, with line edits, check boxes and the spell edit,
    // so that each kind is collected at the save.
    Cpu<QLineEdit>(view, kIdComputerOsName)->setText("Plan 9");
    Cpu<QCheckBox>(view, kIdComputerMonitors)->setChecked(true);
    Peripheral<QCheckBox>(view, kIdComputerScanner)->setChecked(true);
    Peripheral<QLineEdit>(view, kIdComputerScannerModel)->setText("Flatbed");
    Peripheral<CNBSpellEdit>(view, kIdComputerOtherHardware)->SetText(CNBString("Dongle"));
    view.OnSaveButton();
    ASSERT_TRUE(view.IsSaved());
    ASSERT_TRUE(m_b.ListRecords(kItemKindSystem, after)) << m_b.Failure();
    // Still measured against the list from before the refused save, so exactly the configuration
    // saved now is new.
    const int32_t id = NewOf(before, after);
    ASSERT_NE(id, 0);
    // B reads and then unlocks the record, so the edit window below can get the lock.
    std::unique_ptr<CSystem> stored = StoredSystem(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    EXPECT_STREQ(stored->GetName().GetText(), name.c_str());
    // Fields are addressed by number: 2 is the brand, 6 the OS name and, further below, 7 the OS
    // version.
    EXPECT_STREQ(stored->GetFieldText(2)->GetText(), "Brandless");
    EXPECT_STREQ(stored->GetFieldText(6)->GetText(), "Plan 9");
    EXPECT_TRUE(stored->HasMultipleMonitors());
    EXPECT_TRUE(stored->HasDevice(CSystem::kScanner));
    EXPECT_STREQ(stored->GetDeviceModel(CSystem::kScanner).GetText(), "Flatbed");
    EXPECT_STREQ(stored->GetOtherHardware().GetText(), "Dongle");
    // From here view refers to a closed window and must not be used.
    CloseNow(window);

    // Edit: shown untouched it is unchanged; a changed version reaches B.
    CSystemViewWindow* edit = Open(kItemModeEdit, {id});
    ASSERT_NE(edit, nullptr);
    EXPECT_STREQ(edit->View().GetHelpTopic().GetText(), "Edit_config.html");
    // CollectAndCompare reads the controls into the record and tells whether anything differs.
    // False for an untouched window means that showing a record and collecting it again loses
    // nothing.
    EXPECT_FALSE(edit->View().CollectAndCompare());
    Cpu<QLineEdit>(edit->View(), kIdComputerOsVersion)->setText("4");
    EXPECT_TRUE(edit->View().CollectAndCompare());
    edit->View().OnSaveButton();
    ASSERT_TRUE(edit->View().IsSaved());
    stored = StoredSystem(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    EXPECT_STREQ(stored->GetFieldText(7)->GetText(), "4");
    CloseNow(edit);

    // B's new configuration reaches A's list with the change list.
    CSystemListWindow* list = OpenList();
    ASSERT_NE(list, nullptr);
    const std::vector<int32_t> bs = AddSystems({"From B"});
    ASSERT_NE(bs[0], 0) << m_b.Failure();
    // FindValue counts from 1, so a result of 1 or more means the id is listed.
    const auto listsB = [&] {
        CAdvDynamicArray shown(4);
        list->m_view.m_list.GetAllIds(shown, 0, nullptr);
        return shown.FindValue(bs[0]) >= 1;
    };
    TickUntil(listsB);
    // Asked again after the wait, because the wait itself reports nothing here.
    EXPECT_TRUE(listsB());

    // Delete from the list: asked first, then gone from B's list.
    SelectIds(*list, {id});
    // The confirmation comes up inside DeleteSelected, so the answer has to be queued beforehand.
    Boxes().QueueAnswer(kIdOk);
    const size_t asked = Boxes().Boxes().size();
    list->DeleteSelected();
    // Exactly one box more: the question, and no error after it.
    ASSERT_EQ(Boxes().Boxes().size(), asked + 1);
    EXPECT_EQ(Boxes().Boxes().back().text,
              "Are you sure you want to delete the selected item(s)? There is no undo available.");
    EXPECT_EQ(list->GetSelectedCount(), 0);
    ASSERT_TRUE(m_b.ListRecords(kItemKindSystem, after)) << m_b.Failure();
    EXPECT_EQ(std::find(after.begin(), after.end(), id), after.end());
    // B's own configuration is still there, so the deletion took the selected record and no other.
    EXPECT_NE(std::find(after.begin(), after.end(), bs[0]), after.end());
}

TEST_F(TestConfigWindowTest, ViewingOrAnotherUsersLockMakesEverythingReadOnly) {
    const std::vector<int32_t> systems = AddSystems({"Locked"});
    ASSERT_NE(systems[0], 0) << m_b.Failure();
    const int32_t id = systems[0];
    // Viewing is read-only by its mode, editing only while somebody else has the lock. The order
    // of the rows matters: the plain edit comes after the locked one and so also shows that B's
    // lock was given back.
    struct Case {
        const char* name;
        int32_t mode;
        bool lockedByB;
        bool readOnly;
    } const cases[] = {
        {"view", kItemModeView, false, true},
        {"edit, B holds the lock", kItemModeEdit, true, true},
        {"edit", kItemModeEdit, false, false},
        {"add", kItemModeAdd, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lockedByB) {
            // B must hold the lock before the window opens, as the window decides then whether it
            // may edit.
            ASSERT_TRUE(m_b.LockRecord(kItemKindSystem, id)) << m_b.Failure();
        }
        CSystemViewWindow* window =
            Open(c.mode, c.mode == kItemModeAdd ? std::vector<int32_t>{} : std::vector{id});
        ASSERT_NE(window, nullptr);
        CSystemView& view = window->View();
        EXPECT_EQ(view.IsReadOnly(), c.readOnly);
        EXPECT_EQ(Name(view)->isReadOnly(), c.readOnly);
        const CComputerConfigControls& config = view.GetConfigControls();
        // These edits are expected to turn read-only but stay enabled, so their text can still be
        // selected and copied. The name is a control of the view and is checked separately above.
        for (const int32_t field : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17}) {
            QLineEdit* edit = config.GetFieldEdit(field);
            ASSERT_NE(edit, nullptr) << field;
            EXPECT_EQ(edit->isReadOnly(), c.readOnly) << field;
            EXPECT_TRUE(edit->isEnabledTo(edit->parentWidget())) << field;
        }
        EXPECT_EQ(config.GetOtherHardware()->isReadOnly(), c.readOnly);
        // Check boxes and buttons have no read-only state in Qt, so these controls are disabled
        // instead. They are the monitors box, the capture button and the four devices.
        const QWidget* six[] = {config.GetMonitors(), config.GetCaptureButton(),
                                config.GetDevice(0),  config.GetDevice(1),
                                config.GetDevice(2),  config.GetDevice(3)};
        for (const QWidget* control : six) {
            ASSERT_NE(control, nullptr);
            // A page not shown disables its controls: their own state is asked.
            EXPECT_EQ(control->isEnabledTo(control->parentWidget()), !c.readOnly)
                << control->objectName().toStdString();
        }
        EXPECT_STREQ(view.GetHelpTopic().GetText(), c.mode == kItemModeView   ? "View_config.html"
                                                    : c.mode == kItemModeEdit ? "Edit_config.html"
                                                                              : "Add_config.html");
        // The window goes before B's lock does, so it does not live on into a state it was not
        // opened in.
        CloseNow(window);
        if (c.lockedByB) {
            // Without this the following edit case would open read-only as well.
            ASSERT_TRUE(m_b.UnlockRecord(kItemKindSystem, id)) << m_b.Failure();
        }
    }
}

TEST_F(TestConfigWindowTest, EditsRefuseBytesPastTheirLimits) {
    CSystemViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CSystemView& view = window->View();
    // The limits differ per control, from 32 for the name and the OS version to 255 for the brand,
    // and both pages are covered.
    struct Case {
        const char* name;
        QLineEdit* edit;
        int limit;
    } const cases[] = {
        {"name", Name(view), 32},
        {"OS name", Cpu<QLineEdit>(view, kIdComputerOsName), 63},
        {"OS version", Cpu<QLineEdit>(view, kIdComputerOsVersion), 32},
        {"brand", Cpu<QLineEdit>(view, kIdComputerBrand), 255},
        {"printer model", Peripheral<QLineEdit>(view, kIdComputerPrinterModel), 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.edit, nullptr);
        // The edit's page shows, so that it takes keys.
        view.SelectTab(c.edit->parentWidget() == view.GetPeripheralPage() ? 1 : 0);
        c.edit->setFocus();
        // One key more than the limit is typed: 33 for the name, of which 32 must remain. An x is
        // a single byte, so the length of the text equals the number of bytes.
        TypeKeys(c.edit, QString(c.limit + 1, QLatin1Char('x')));
        EXPECT_EQ(c.edit->text().size(), c.limit);
    }
}

TEST_F(TestConfigWindowTest, CaptureConfigChangesSixControlsAndTheRecordOnlyAtSave) {
    const std::vector<int32_t> systems = AddSystems({"Captured"});
    ASSERT_NE(systems[0], 0) << m_b.Failure();
    CSystemViewWindow* window = Open(kItemModeEdit, {systems[0]});
    ASSERT_NE(window, nullptr);
    CSystemView& view = window->View();
    // The brand and the scanner model are not among what a capture fills in, so they are given
    // values that must survive it.
    Cpu<QLineEdit>(view, kIdComputerBrand)->setText("Own Brand");
    Peripheral<QLineEdit>(view, kIdComputerScannerModel)->setText("Flatbed");
    // The box has to be checked at the start, or finding it cleared after the capture would prove
    // nothing.
    ASSERT_TRUE(Peripheral<QCheckBox>(view, kIdComputerPrinter)->isChecked());

    // The facts are passed in, so the expected values do not depend on the computer that runs the
    // test.
    view.CaptureConfig(PrinterlessComputer());

    // The six controls are the OS name and version, the processor, the memory, the printer box and
    // the printer model.
    EXPECT_EQ(Cpu<QLineEdit>(view, kIdComputerOsName)->text(),
              QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(Cpu<QLineEdit>(view, kIdComputerOsVersion)->text(), QStringLiteral("6.1"));
    EXPECT_EQ(Cpu<QLineEdit>(view, kIdComputerCpuType)->text(),
              QStringLiteral("Test CPU @ 2.00GHz"));
    EXPECT_EQ(Cpu<QLineEdit>(view, kIdComputerRam)->text(), QStringLiteral("8192"));
    // The fixture has no printer, so the capture clears the box and also empties the model, which
    // was \"Old Laser\".
    EXPECT_FALSE(Peripheral<QCheckBox>(view, kIdComputerPrinter)->isChecked());
    EXPECT_TRUE(Peripheral<QLineEdit>(view, kIdComputerPrinterModel)->text().isEmpty());
    EXPECT_EQ(Cpu<QLineEdit>(view, kIdComputerBrand)->text(), QStringLiteral("Own Brand"));
    EXPECT_EQ(Peripheral<QLineEdit>(view, kIdComputerScannerModel)->text(),
              QStringLiteral("Flatbed"));
    // The record is as shown until the controls are collected.
    ASSERT_NE(view.GetSystem(), nullptr);
    // The controls already say there is no printer while the record still has one. Closing the
    // window now without saving would leave the stored configuration as it was.
    EXPECT_TRUE(view.GetSystem()->HasDevice(CSystem::kPrinter));
    EXPECT_TRUE(view.GetSystem()->GetFieldText(6)->IsEmpty());

    // The button reaches the same capture through the page.
    Cpu<QLineEdit>(view, kIdComputerOsName)->clear();
    Cpu<QAbstractButton>(view, kIdComputerCaptureConfig)->click();
    // The click is given no fixture, so the test asks only for some text and not for a certain
    // name.
    EXPECT_FALSE(Cpu<QLineEdit>(view, kIdComputerOsName)->text().isEmpty());
    // Collecting now brings the captured values into the record, and the comparison reports a
    // change to save.
    EXPECT_TRUE(view.CollectAndCompare());
}

}  // namespace nb_test_config_window_test
