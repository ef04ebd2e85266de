// The customer window against both servers as make run starts them,
// offscreen, with a second client (B) on its own connection: a customer
// added with Capture Config reaches B with this computer's configuration,
// a rename asks once and keeps the former name, a password left as the
// placeholder stays the stored one, and Display Settings edits are saved.
// The enabling rules, the statistics texts, the byte limits and the
// refusals are driven on the window as a person would meet them.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabBar>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/customer_view_window.h"
#include "client/reports/html_preview.h"
#include "client/reports/item_report_body.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/windows/items/computer_info.h"
#include "client/windows/lists/print_list_dialog.h"
#include "common/adv_dynamic_array.h"
#include "model/fields/column_attribute.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/record_road_client.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_customer_window_test {

using nb_record_road_client::CClient;

// Exercises the customer window of client A and checks the outcome mostly through client B, which
// reads the stored customer from the server on its own connection. A test usually lets B add a
// customer, opens A's window on the id, works the controls or calls the view's methods, and then
// compares the stored copy, the recorded message boxes or the state of the controls. Controls are
// found by id among the direct children of the view or of one tab page, so the page has to be
// known first. The last test needs no server and feeds the history table a list built by hand.
template <class T>
T* On(const QWidget* parent, int32_t id) {
    // Looks at direct children only, so a control on a tab page is not found from the view itself.
    // The first child with the id decides: if it is of another type than T the result is null.
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && NBGetControlId(widget) == id) {
            return qobject_cast<T*>(widget);
        }
    }
    return nullptr;
}

// Holds the steps the tests share: making a customer as B, opening a window as A, reading the
// stored customer back and reaching controls on the tab pages.
class CustomerWindowTest : public NBTwoClientWindowSuite {
protected:
    CustomerWindowTest() : NBTwoClientWindowSuite("cust") {}
    void RegisterWindows() override {
        NBRegisterCustomerItemWindow();
        // Printing with Preview needs this creator to get a window for the report.
        NBGetWindowFactory().SetPreviewCreator(
            [](CHVDoc&) -> TWindow* { return new CItemReportBody; });
    }

    // A customer with a login made by B; its id, 0 when none came.
    int32_t AddCustomer(const std::string& login, const std::string& password,
                        bool global = false) {
        // The id is found by listing the customers before and after and taking the one that is
        // new, so nobody else may add a customer in between.
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        if (!m_b.ListRecords(kItemKindCustomer, before) ||
            !m_b.AddUserLikeMe(login, password,
                               [global](CUser& user) {
                                   // The new user starts from B's own record; this flag is what
                                   // puts him among the customers, where the second listing looks.
                                   user.SetCustomer(true);
                                   user.SetGlobal(global);
                                   user.SetFirstName("Cora");
                               }) ||
            !m_b.ListRecords(kItemKindCustomer, after)) {
            // Kept apart because the caller sees just the 0 and prints this text in its assertion.
            m_strAddFailure = m_b.Failure();
            return 0;
        }
        return NewOf(before, after);
    }

    // A opens a customer window in the mode, as a list or a menu does.
    CCustomerViewWindow* Open(int32_t mode, std::vector<int32_t> ids = {}) {
        // Without ids the window opens with no list, as for adding. With ids the list is allocated
        // here and handed over with the call; it is not freed in this helper.
        CAdvDynamicArray* list = nullptr;
        if (!ids.empty()) {
            list = new CAdvDynamicArray(4);
            for (const int32_t id : ids) {
                list->AppendItem(static_cast<ListValue>(id));
            }
        }
        const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
        // The 1 is the place in the list to start from, counted from one: with {firstId, secondId}
        // the window begins at firstId and Next leads to secondId.
        Doc().OpenItemWindow(kItemKindCustomer, mode, list, 1, list != nullptr, nullptr);
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (!before.contains(window)) {
                // The window is recognised by not having been there before the call. Null comes
                // back when none was opened or when the new one is of another class.
                return dynamic_cast<CCustomerViewWindow*>(window);
            }
        }
        return nullptr;
    }

    // The customer as the server holds it, read by B.
    std::unique_ptr<CUser> Stored(int32_t id) {
        std::unique_ptr<CNBRequest> answer;
        const auto* user = dynamic_cast<const CUser*>(m_b.GetRecord(kItemKindCustomer, id, answer));
        // The record belongs to the answer, which is gone when this method returns, so the caller
        // gets a copy of its own.
        std::unique_ptr<CUser> copy = user != nullptr ? user->CreateCopy() : nullptr;
        if (copy != nullptr) {
            // Reading the record this way holds it for B. Without the unlock a window of A's could
            // not get it for editing afterwards.
            m_b.UnlockRecord(kItemKindCustomer, id);
        }
        return copy;
    }

    // Finds a page by its visible label, which must match exactly; an unknown label gives null,
    // and On() must not be called with that.
    QWidget* Page(CCustomerView& view, const char* label) {
        auto* tabs = view.GetTabCtrl();
        for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
            if (tabs->GetTabBar()->tabText(i) == QLatin1String(label)) {
                return tabs->GetPage(i);
            }
        }
        return nullptr;
    }
    // For controls on a tab page; those above the tabs are reached with Main().
    template <class T>
    T* Control(CCustomerView& view, const char* page, int32_t id) {
        return On<T>(Page(view, page), id);
    }
    static QLineEdit* Main(CCustomerView& view, int32_t id) { return On<QLineEdit>(&view, id); }

    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    // A control's own state on a page the tab control keeps disabled while
    // another page shows.
    static bool Enabled(const QWidget* control) {
        return control->isEnabledTo(control->parentWidget());
    }
    // Selects the page as a person would. Controls on a page in the background are disabled, so
    // clicks and keys need this first.
    void ShowPage(CCustomerView& view, const char* label) {
        auto* tabs = view.GetTabCtrl();
        for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
            if (tabs->GetTabBar()->tabText(i) == QLatin1String(label)) {
                view.SelectTab(i);
            }
        }
    }

    std::string m_strAddFailure;
};

TEST_F(CustomerWindowTest, CapturedConfigurationReachesB) {
    std::vector<int32_t> before;
    // Saving in the window does not tell the test the new id, so the listing before it is needed
    // for the comparison further down.
    ASSERT_TRUE(m_b.ListRecords(kItemKindCustomer, before)) << m_b.Failure();
    CCustomerViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    Main(view, kIdCustomerFirstName)->setText("Capture");
    Main(view, kIdCustomerLastName)->setText(QString::fromStdString("Config" + m_strLogin));
    Control<QLineEdit>(view, "Info", kIdCustomerPhone2)->setText("+44 7700 900 415");
    // Rows count from 0 while the stored types count from 1, so row 4 must come back as type 5.
    Control<CNBDropdownDataMenu>(view, "Info", kIdCustomerPhoneType2)->setCurrentIndex(4);
    ShowPage(view, "CPU");
    // click() does nothing on a disabled button, hence the page change just before it.
    Control<QAbstractButton>(view, "CPU", kIdCustomerCaptureConfig)->click();

    // Reads the same computer a second time, independently of the window, to have something to
    // compare the captured values with.
    const CComputerInfo here(true);
    CNBString osName, osVersion, processor, memory;
    here.GetOSName(&osName);
    here.GetOSVersionText(&osVersion);
    here.GetProcessorName(&processor);
    here.GetMemoryText(&memory);
    // Linux always names itself, at least through uname.
    ASSERT_FALSE(osName.IsEmpty());
    EXPECT_EQ(Control<QLineEdit>(view, "CPU", kIdCustomerOsName)->text(), NBToQString(osName));
    EXPECT_EQ(Control<QCheckBox>(view, "Peripherals", kIdCustomerPrinter)->isChecked(),
              here.m_bPrinterFound);

    // The printer box and the system name were checked in the window; from here on what counts is
    // what the server got.
    view.OnSaveButton();
    EXPECT_TRUE(view.IsSaved());
    EXPECT_TRUE(Boxes().Texts().empty());
    std::vector<int32_t> after;
    ASSERT_TRUE(m_b.ListRecords(kItemKindCustomer, after)) << m_b.Failure();
    const int32_t id = NewOf(before, after);
    ASSERT_NE(id, 0);
    std::unique_ptr<CUser> seen = Stored(id);
    ASSERT_NE(seen, nullptr) << m_b.Failure();
    ASSERT_NE(seen->GetSystem(), nullptr);
    EXPECT_TRUE(seen->IsCustomer());
    // Phones count from 0, so index 1 is the window's second phone.
    EXPECT_STREQ(seen->GetPhoneNumberText(1), "+44 7700 900 415");
    EXPECT_EQ(seen->GetPhoneType(1), 5);
    // The system texts are reached by position: 6 is the system's name, 7 its version, 4 the
    // processor and 8 the memory.
    EXPECT_STREQ(seen->GetSystem()->GetFieldText(6)->GetText(), osName.GetText());
    EXPECT_STREQ(seen->GetSystem()->GetFieldText(7)->GetText(), osVersion.GetText());
    EXPECT_STREQ(seen->GetSystem()->GetFieldText(4)->GetText(), processor.GetText());
    EXPECT_STREQ(seen->GetSystem()->GetFieldText(8)->GetText(), memory.GetText());
    // Mode 0 goes on with a fresh customer.
    EXPECT_TRUE(Main(view, kIdCustomerFirstName)->text().isEmpty());
    // A record id of -1 marks a customer that has not been stored yet.
    EXPECT_EQ(view.GetCustomer()->GetRecordID(), -1);
}

TEST_F(CustomerWindowTest, AddAndCloseOpensANewCustomer) {
    CCustomerViewWindow* window = Open(kItemModeAddOnce);
    ASSERT_NE(window, nullptr) << testing::PrintToString(Boxes().Texts());
    EXPECT_TRUE(Boxes().Texts().empty());
    EXPECT_EQ(window->View().GetMode(), kItemModeAddOnce);
    // The window must come up with an unsaved customer and no question, and with the customer flag
    // already set, since a save would otherwise make an ordinary user.
    EXPECT_EQ(window->View().GetCustomer()->GetRecordID(), -1);
    EXPECT_TRUE(window->View().GetCustomer()->IsCustomer());
}

TEST_F(CustomerWindowTest, RenameAsksOnceKeepsTheFormerNameAndThePassword) {
    const std::string login = m_strLogin + "-c";
    // A global customer: the account server checks its logons.
    const int32_t id = AddCustomer(login, "cora-pass", true);
    ASSERT_NE(id, 0) << m_strAddFailure;
    {
        // The password holds before the window touches the customer.
        CClient probe;
        // Shows that the logon works beforehand, so that a failure at the end of the test can be
        // put down to the window's save.
        EXPECT_TRUE(probe.ConnectAndLogOn(Port(), login, "cora-pass")) << probe.Failure();
        probe.LogOff();
    }
    CCustomerViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    auto* password = Control<QLineEdit>(view, "Info", kIdCustomerPassword);
    // Eight asterisks stand in for the stored password whatever its length; "cora-pass" has nine
    // characters.
    EXPECT_EQ(password->text(), QStringLiteral("********"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Filling the edits, placeholder included, must not count as a change made by the user.
    EXPECT_FALSE(view.IsRecordChanged());

    // A change of letter case alone is no rename.
    QLineEdit* username = Main(view, kIdCustomerUsername);
    username->setText(QString::fromStdString(login).toUpper());
    // The comparison of names needs the controls read into the record first.
    view.CollectRecord(view.GetCustomer());
    EXPECT_FALSE(view.WasUsernameChanged());

    const std::string renamed = login + "-new";
    username->setText(QString::fromStdString(renamed));
    // The answer has to wait in the recorder before the save, because the question is asked and
    // answered inside OnSaveButton.
    Boxes().QueueAnswer(kIdYes);
    view.OnSaveButton();
    // The whole list is compared, so a second question or another message would fail here as well.
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kCustomerRenameQuestion});
    EXPECT_TRUE(view.IsSaved());

    // Read under the same id: a rename changes the record and does not make a new one.
    std::unique_ptr<CUser> seen = Stored(id);
    ASSERT_NE(seen, nullptr) << m_b.Failure();
    EXPECT_STREQ(seen->GetLoginName().GetText(), renamed.c_str());
    ArrayIndexT at = 0;
    // The former name is looked up in the stored list; the position returned in at is of no
    // interest.
    EXPECT_TRUE(seen->GetOldUserNames().Find(login.c_str(), true, at));

    // A second window in view mode, which loads the customer anew and so shows the name list after
    // the save.
    CCustomerViewWindow* again = Open(kItemModeView, {id});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Control<QLineEdit>(again->View(), "Notes", kIdCustomerOldNames)->text(),
              QString::fromStdString(login));

    // The placeholder went back as "unchanged".
    CClient customer;
    // The new name with the old password proves both halves: the account server took the rename,
    // and the asterisks were not stored as a password.
    EXPECT_TRUE(customer.ConnectAndLogOn(Port(), renamed, "cora-pass")) << customer.Failure();
    customer.LogOff();
}

TEST_F(CustomerWindowTest, NextTakesTheNextCustomersNameAsTheLoadedOne) {
    const std::string first = m_strLogin + "-n1";
    const std::string second = m_strLogin + "-n2";
    const int32_t firstId = AddCustomer(first, "next");
    const int32_t secondId = AddCustomer(second, "next");
    ASSERT_NE(firstId, 0) << m_strAddFailure;
    ASSERT_NE(secondId, 0) << m_strAddFailure;
    // The order of the ids matters, as Next follows the list.
    CCustomerViewWindow* window = Open(kItemModeEdit, {firstId, secondId});
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    view.OnNextRecord();
    ASSERT_EQ(view.GetRecordId(), secondId);
    EXPECT_EQ(Main(view, kIdCustomerUsername)->text(), QString::fromStdString(second));
    // The second customer's own name, in other letters, is no rename.
    Main(view, kIdCustomerUsername)->setText(QString::fromStdString(second).toUpper());
    view.CollectRecord(view.GetCustomer());
    // If the view still compared with the first customer, "-N2" against "-n1" would count as a
    // rename; false shows that the loaded name moved on with the record.
    EXPECT_FALSE(view.WasUsernameChanged());
    EXPECT_TRUE(Boxes().Texts().empty());
}

TEST_F(CustomerWindowTest, ConfirmationAloneIsCheckedAgainstTheStoredPassword) {
    const int32_t id = AddCustomer(m_strLogin + "-p", "secret");
    ASSERT_NE(id, 0) << m_strAddFailure;
    CCustomerViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    // The global rule enables the password edits of a login's customer.
    view.OnGlobal();
    auto* confirm = Control<QLineEdit>(view, "Info", kIdCustomerConfirmPassword);
    // The password edit keeps its placeholder, so the confirmation is the one thing entered, and
    // "guess" is not the stored "secret".
    confirm->setText("guess");
    // The confirmation by itself must count as a change; otherwise the save could pass over it
    // without a check.
    EXPECT_TRUE(view.IsRecordChanged());
    EXPECT_FALSE(view.SaveRecord());
    EXPECT_EQ(Boxes().Texts(),
              std::vector<std::string>{"You must retype and confirm the password for security "
                                       "purposes."});
}

TEST_F(CustomerWindowTest, DisplaySettingsEditsAreSaved) {
    const int32_t id = AddCustomer(m_strLogin + "-d", "display");
    ASSERT_NE(id, 0) << m_strAddFailure;
    // Taken before the window opens: Stored() gives its lock back, and the window can then take it
    // for editing.
    std::unique_ptr<CUser> start = Stored(id);
    ASSERT_NE(start, nullptr);
    const int32_t columnsBefore = static_cast<int32_t>(
        start->GetDisplaySettings().GetColumnAttributeList(kItemKindDefect)->GetCount());
    CCustomerViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    QWidget* page = Page(view, "Display Settings");
    ASSERT_NE(page, nullptr);
    ShowPage(view, "Display Settings");
    auto* columns = On<CNBDropdownDataListBox>(page, kIdDisplayColumns);
    auto* available = On<CNBDropdownDataListBox>(page, kIdDisplayAvailable);
    // The rest of the test moves an available column over, so there must be one left to add.
    ASSERT_GT(available->GetCount(), 0);
    ASSERT_EQ(columns->GetCount(), columnsBefore);
    // The first displayed column is selected: Up is off, Down on.
    EXPECT_FALSE(On<QWidget>(page, kIdDisplayUp)->isEnabled());
    // With a single column there is nowhere to move it, so Down is off as well.
    EXPECT_EQ(On<QWidget>(page, kIdDisplayDown)->isEnabled(), columnsBefore > 1);

    // Read before the click, because adding takes the entry out of this list and row 0 then holds
    // another column.
    const int32_t added = available->GetItemId(0);
    On<QAbstractButton>(page, kIdDisplayAdd)->click();
    ASSERT_EQ(columns->GetCount(), columnsBefore + 1);
    // Rows count from 0, so the added column at the end stands at the old count: with five columns
    // before, at row 5.
    EXPECT_EQ(columns->GetItemId(columnsBefore), added);
    // The added one is last: Down is off.
    EXPECT_FALSE(On<QWidget>(page, kIdDisplayDown)->isEnabled());
    On<QAbstractButton>(page, kIdDisplayUp)->click();
    // Up moves it by one place, in the example from row 5 to row 4, and the former last column
    // drops below it.
    EXPECT_EQ(columns->GetItemId(columnsBefore - 1), added);

    // The window must still hold the customer for editing when the changes are saved.
    EXPECT_TRUE(view.IsHoldingLock());
    view.OnSaveButton();
    EXPECT_TRUE(view.IsSaved()) << testing::PrintToString(Boxes().Texts());
    std::unique_ptr<CUser> seen = Stored(id);
    ASSERT_NE(seen, nullptr) << m_b.Failure();
    const CColumnAttributeList* saved =
        seen->GetDisplaySettings().GetColumnAttributeList(kItemKindDefect);
    ASSERT_EQ(static_cast<int32_t>(saved->GetCount()), columnsBefore + 1);
    int32_t key = 0;
    int16_t width = 0;
    // The saved list counts from 1, so the place after the move to row 4 is 5, again the old
    // count.
    ASSERT_TRUE(saved->GetColumnAt(static_cast<ArrayIndexT>(columnsBefore), key, width));
    EXPECT_EQ(key, added);
    // The column had no width of its own yet, so it is stored with the one given to added columns.
    EXPECT_EQ(width, kCustomerAddedColumnWidth);
}

TEST_F(CustomerWindowTest, PrintPreviewShowsTheCustomerUnderCustomers) {
    const int32_t id = AddCustomer(m_strLogin + "-v", "preview");
    ASSERT_NE(id, 0) << m_strAddFailure;
    CCustomerViewWindow* window = Open(kItemModeView, {id});
    ASSERT_NE(window, nullptr);
    // The preview comes as a further window in the same area and is told apart by this earlier
    // list.
    const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
    // Print, answered with the print dialog's Preview.
    CNBScriptedModalRunner runner;
    // Queued before PrintRecord, which shows the dialog and waits for it.
    runner.Queue([](QDialog& dialog) {
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, CPrintListWindowDlg::kIdPreview))
            ->click();
    });
    window->View().PrintRecord();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Print Options"});
    CItemReportBody* preview = nullptr;
    for (QMdiSubWindow* shown : m_pArea->subWindowList()) {
        if (!before.contains(shown)) {
            preview = dynamic_cast<CItemReportBody*>(shown);
        }
    }
    ASSERT_NE(preview, nullptr) << testing::PrintToString(Boxes().Texts());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview [Customers]"));
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(preview, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    // The title names just the kind of record; the login in the text shows that the right customer
    // was printed.
    EXPECT_TRUE(html->toPlainText().contains(QString::fromStdString(m_strLogin + "-v")));
}

TEST_F(CustomerWindowTest, ALoggedOnCustomersSettingsStayAsTheyAre) {
    const int32_t id = AddCustomer(m_strLogin + "-l", "logged");
    ASSERT_NE(id, 0) << m_strAddFailure;
    CCustomerViewWindow* window = Open(kItemModeEdit, {id});
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    QWidget* page = Page(view, "Display Settings");
    ShowPage(view, "Display Settings");
    // The state without a session comes first, so that the checks below show a change and not a
    // page that was disabled all along.
    EXPECT_TRUE(Enabled(On<QWidget>(page, kIdDisplayColumns)));
    EXPECT_TRUE(On<QLabel>(page, kIdDisplayTitle)->isHidden());

    // The fetch says the customer has a session: the settings are its.
    auto retrieved = std::make_shared<CNBRetrieveExtra>();
    // The flag is negative: false means that the customer does have a session.
    retrieved->m_bNotLoggedOn = false;
    view.SetExtraData(CNBItemExtra(retrieved));
    // The extra data must be in place before the record is displayed again, as the note and the
    // disabled controls come out of that step. No customer really logs on here.
    view.DisplayRecord();
    EXPECT_EQ(On<QLabel>(page, kIdDisplayTitle)->text(),
              QString::fromLatin1(kCustomerSettingsLoggedIn));
    EXPECT_FALSE(On<QLabel>(page, kIdDisplayTitle)->isHidden());
    for (const int32_t control : {kIdDisplayColumns, kIdDisplayAvailable, kIdDisplayAdd,
                                  kIdDisplayRemove, kIdDisplayListWindow}) {
        EXPECT_FALSE(Enabled(On<QWidget>(page, control))) << control;
    }
}

TEST_F(CustomerWindowTest, BadInputIsRefusedWithItsText) {
    CCustomerViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    struct SCase {
        const char* first;
        const char* login;
        bool noGroup;
        const char* message;
    };
    // The case without a group must stay last: it clears the group's selection, and nothing in the
    // loop sets it again.
    const SCase cases[] = {
        {"", "", false,
         "Please enter a unique name for this user to distinguish her or him from other users."},
        {"Ann", "ann-login", true, "You must select a security group for this user."},
    };
    for (const SCase& c : cases) {
        // Both cases use one window and one recorder, so the former case's message has to go
        // before the exact comparison.
        Boxes().Clear();
        Main(view, kIdCustomerFirstName)->setText(c.first);
        // Emptied along with the others, so that in the first case no name is left to tell the
        // user by.
        Main(view, kIdCustomerLastName)->clear();
        Main(view, kIdCustomerUsername)->setText(c.login);
        if (c.noGroup) {
            Control<CNBDropdownDataMenu>(view, "Info", kIdCustomerGroup)->setCurrentIndex(-1);
        }
        EXPECT_FALSE(view.SaveRecord()) << c.message;
        EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{c.message});
    }
}

TEST_F(CustomerWindowTest, FieldSecurityFollowsTheCustomerAndTheRights) {
    CCustomerViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    // This is the document's own security object, not a copy: changes take effect on the windows
    // and have to be undone at the end.
    CSecurity& rights = *Doc().GetSecurity();
    // A list of denied rights with nothing in it, which grants them all.
    CAdvDynamicArray none(4);
    struct SCase {
        const char* name;
        int32_t id;
        bool global;
        int32_t directory;
        bool globalRight;
        bool radios;
        bool username;
        bool contact;
    };
    // The expected values follow three rules. The local and global radios are open until the
    // customer is stored; the user name is open just for a new global customer; and the contact
    // data is closed for one from a directory server and for a stored global one without the
    // right.
    const SCase cases[] = {
        {"new local", -1, false, -1, true, true, false, true},
        {"new global", -1, true, -1, true, true, true, true},
        {"stored local", 7, false, -1, true, false, false, true},
        {"stored global with the right", 7, true, -1, true, false, false, true},
        {"stored global without the right", 7, true, -1, false, false, false, false},
        {"directory server", 7, false, 3, true, false, false, false},
    };
    for (const SCase& c : cases) {
        // Null and an empty list mean opposite things here: the empty list grants the rights over
        // global users, null withholds them.
        rights.SetDeniedGlobalUserRights(c.globalRight ? &none : nullptr);
        auto customer = std::make_unique<CUser>();
        customer->SetCustomer(true);
        // Any id but -1 serves as stored; 7 is not looked up on the server.
        customer->SetRecordID(c.id);
        customer->SetGlobal(c.global);
        customer->SetLdapServerId(c.directory);
        customer->SetFirstName("Rule");
        view.FillDropdowns();
        // The view becomes the owner, so customer is empty from here on, and DisplayRecord then
        // applies the rules to the controls.
        view.SetRecord(std::move(customer));
        view.DisplayRecord();
        EXPECT_EQ(On<QWidget>(&view, kIdCustomerGlobal)->isEnabled(), c.radios) << c.name;
        EXPECT_EQ(Main(view, kIdCustomerUsername)->isEnabled(), c.username) << c.name;
        EXPECT_EQ(Main(view, kIdCustomerFirstName)->isEnabled(), c.contact) << c.name;
        EXPECT_EQ(Enabled(Control<QWidget>(view, "Info", kIdCustomerEmail)), c.contact) << c.name;
        // The address is made read-only where the single-line edits are disabled, so it is asked
        // differently.
        EXPECT_EQ(Control<CNBSpellEdit>(view, "Address", kIdCustomerAddress)->isReadOnly(),
                  !c.contact)
            << c.name;
        // Beyond the contact data everything stays editable.
        EXPECT_TRUE(Enabled(Control<QWidget>(view, "Address", kIdCustomerBetaSite))) << c.name;
        EXPECT_TRUE(Enabled(Control<QWidget>(view, "CPU", kIdCustomerCaptureConfig))) << c.name;
    }
    // Gives the rights back whatever the last row of the table was, so that the next part depends
    // on the denied commands alone.
    rights.SetDeniedGlobalUserRights(&none);

    // Without right 38 the login fields go; without 122 the group combo.
    for (const int32_t right : {38, 122}) {
        CAdvDynamicArray denied(4);
        denied.AppendItem(static_cast<ListValue>(right));
        // Must come before the window is opened; each right gets a window of its own.
        rights.SetDeniedCommands(&denied);
        CCustomerViewWindow* limited = Open(kItemModeAdd);
        ASSERT_NE(limited, nullptr);
        CCustomerView& shown = limited->View();
        const bool login = right != 38;
        // isHidden is used because isVisible is also false for a control whose page or window is
        // not showing.
        EXPECT_EQ(!Main(shown, kIdCustomerUsername)->isHidden(), login) << right;
        EXPECT_EQ(!Control<QWidget>(shown, "Info", kIdCustomerPassword)->isHidden(), login)
            << right;
        EXPECT_EQ(!Control<QWidget>(shown, "Notes", kIdCustomerOldNames)->isHidden(), login)
            << right;
        auto* group = Control<QWidget>(shown, "Info", kIdCustomerGroup);
        // Disabled in both rounds, but for 38 the combo is still shown and for 122 it is hidden,
        // which the next check separates.
        EXPECT_FALSE(Enabled(group)) << right;
        EXPECT_EQ(!group->isHidden(), right != 122) << right;
    }
    // Back to nothing denied, as the security object belongs to the document and not to this test.
    rights.SetDeniedCommands(&none);
}

TEST_F(CustomerWindowTest, StatisticsLimitsAndMailReason) {
    struct SStat {
        int32_t reported;
        int32_t total;
        const char* text;
    };
    // The share is cut to whole percent, so 1 of 3 gives 33. A total of zero or below gives 0%
    // instead of a division: 3 of 0 and 5 of -2 both do.
    for (const SStat& s : {SStat{0, 0, "0 (0%)"}, SStat{3, 0, "3 (0%)"}, SStat{1, 3, "1 (33%)"},
                           SStat{5, -2, "5 (0%)"}}) {
        EXPECT_STREQ(NBCustomerReportedText(s.reported, s.total).GetText(), s.text);
    }

    CCustomerViewWindow* window = Open(kItemModeAdd);
    ASSERT_NE(window, nullptr);
    CCustomerView& view = window->View();
    auto* statistics = Page(view, "Statistics");
    // A customer not yet stored has neither logged in nor reported, and the page must say so in
    // words and not with an empty date.
    EXPECT_EQ(On<QLabel>(statistics, kIdCustomerLastLogin)->text(), QStringLiteral("Never"));
    EXPECT_EQ(On<QLabel>(statistics, kIdCustomerReported)->text(), QStringLiteral("0 (0%)"));
    EXPECT_EQ(On<QLabel>(statistics, kIdCustomerLastReported)->text(), QStringLiteral("Never"));

    // Limits count Windows-1252 bytes: "é" is one, a character outside
    // the code page becomes "?".
    struct SLimit {
        const char* page;
        QWidget* edit;
        int32_t bytes;
    };
    const SLimit limits[] = {
        {"Info", Main(view, kIdCustomerFirstName), 32},
        {"Info", Control<QLineEdit>(view, "Info", kIdCustomerEmail), 63},
        {"Address", Control<QLineEdit>(view, "Address", kIdCustomerCompany), 63},
        {"CPU", Control<QLineEdit>(view, "CPU", kIdCustomerOsVersion), 32},
        {"Address", Control<CNBSpellEdit>(view, "Address", kIdCustomerAddress), 255},
    };
    // The 300 accented letters alone exceed the largest limit, 255, so each edit must be filled
    // completely. Counted in UTF-8, where the letter takes two bytes, an edit of 32 would stop
    // after 16.
    const QString typed = QString(300, QChar(0xE9)) + QString(5, QChar(0x101));
    for (const SLimit& limit : limits) {
        ShowPage(view, limit.page);
        limit.edit->setFocus();
        // Typed key by key, because the limit is to be met the way input arrives from a person.
        TypeKeys(limit.edit, typed);
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(limit.edit)) {
            text = line->text();
        } else {
            text = qobject_cast<CNBSpellEdit*>(limit.edit)->toPlainText();
        }
        // Exactly equal, not just within the limit: stopping too early would be wrong too.
        EXPECT_EQ(NBCp1252Length(text), limit.bytes) << limit.bytes;
    }

    auto* mailType = Control<CNBDropdownDataMenu>(view, "Info", kIdCustomerEmailType);
    auto* mail = Control<QLineEdit>(view, "Info", kIdCustomerEmail);
    mail->clear();
    mailType->setCurrentIndex(0);
    // With the first address type chosen, the missing address is the reason given.
    EXPECT_STREQ(view.GetMailReason().GetText(),
                 "This customer cannot be sent email because no email address is specified.");
    mail->setText("cora@example.com");
    // Row 2 is the type 'Other'; the address is now there, so the type alone is what prevents the
    // mail.
    mailType->setCurrentIndex(2);
    EXPECT_STREQ(view.GetMailReason().GetText(),
                 "This customer cannot be sent email because the selected email address type "
                 "is 'Other'.");
}

// The History table reads the cache's list where it lies: its columns found
// by field whatever their order, the row's issue id behind a double-click,
// and a divider's double-click fitting the widest visible text plus 6.
TEST(CustomerHistoryTableTest, ReadsTheListByFieldAndFitsToTheWidestText) {
    CNBRecordList history;
    history.SetRecordType(kItemKindDefect);
    // Fields 2, 1, 6, 8 and 25 carry summary, number, status, date and reference. This order
    // differs from the table's, so reading by position would put the texts in the wrong columns.
    for (const int32_t field : {2, 1, 6, 8, 25}) {
        history.AddColumn(field, kRecordListKindText);
    }
    const char* summaries[] = {"Crane stalls", "Hoist log gaps when the row is full", "Dip"};
    for (int32_t row = 0; row < 3; ++row) {
        auto cells = std::make_unique<CNBRecordListCells>();
        // Cells have to be added in the order of the columns above, and each owns its text.
        cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(summaries[row])));
        cells->push_back(
            CNBRecordListCell::Own(std::make_unique<CNBString>(std::to_string(40 + row).c_str())));
        for (const char* text : {"Open", "3/5/2024", "REF-1"}) {
            cells->push_back(CNBRecordListCell::Own(std::make_unique<CNBString>(text)));
        }
        // The record ids 500 to 502 lie far from the shown numbers 40 to 42, so that one taken for
        // the other is noticed.
        ASSERT_TRUE(history.AddRow(500 + row, 0, std::move(cells), true, 0, 0));
    }
    CNBLookup lookup;
    CCustomerHistoryTable table;
    // Large enough for the three rows to be in sight, since fitting a column measures the visible
    // texts.
    table.resize(500, 300);
    table.show();
    // The table reads this list in place, so it must live as long as the table uses it; being
    // declared earlier, it is destroyed later.
    table.Model().SetList(&history, &lookup);
    CCustomerHistoryModel& model = table.Model();
    ASSERT_EQ(model.rowCount(), 3);
    // Row 1 in the table's own order: number, date, summary, reference and status.
    const QString expected[CCustomerHistoryModel::kColumns] = {
        QStringLiteral("41"), QStringLiteral("3/5/2024"), QString::fromLatin1(summaries[1]),
        QStringLiteral("REF-1"), QStringLiteral("Open")};
    for (int column = 0; column < CCustomerHistoryModel::kColumns; ++column) {
        EXPECT_EQ(model.CellText(1, column), expected[column]) << column;
    }
    EXPECT_EQ(model.GetRecordId(2), 502);
    // Row 3 is one past the end and gives 0, not a stray id.
    EXPECT_EQ(model.GetRecordId(3), 0);

    std::vector<int32_t> opened;
    QObject::connect(&table, &CCustomerHistoryTable::IssueOpened,
                     [&opened](int32_t id) { opened.push_back(id); });
    // The click lands on the reference column, yet the row's record id must come out: row 1 is
    // 501.
    emit table.doubleClicked(model.index(1, 3));
    EXPECT_EQ(opened, std::vector<int32_t>{501});

    // The table's own font, as the width in pixels depends on it.
    const QFontMetrics metrics(table.font());
    table.FitColumn(2);
    // Column 2 is the summary, and the text of row 1 is the widest of the three.
    EXPECT_EQ(table.columnWidth(2),
              metrics.horizontalAdvance(QString::fromLatin1(summaries[1])) + 6);

    // No list: an empty table.
    model.SetList(nullptr, nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace nb_customer_window_test
