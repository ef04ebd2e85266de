/*
 * Drives the options sheet and the association dialog through their real controls, found by id,
 * with modal runs and message boxes replaced by scripted ones. A test queues a script and the
 * answers to expected questions, then calls DoModal, which runs the script against the open
 * dialog. It then checks the recorded messages, the options object and the registry store. The
 * fixture points the home folder and the user hive at a temporary folder, so that the code under
 * test and the checks use the same files. The last tests cover the edit lock, one of them by
 * starting this test program again as a second process.
 */
#include "addins/addin_options_sheet.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "addins/addin_assoc_dialog.h"
#include "addins/addin_options_pages.h"
#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "platform/registry/key_store.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace nb_addin_options_sheet_test {

// Set only for the child process of the lock test. Its value is the folder where the two processes
// signal each other with files.
constexpr char kLockChildEnv[] = "NB_ADDIN_OPTIONS_LOCK_CHILD";
const std::string kList = std::string(kAddInOptionsKey) + "\\OverrideList";

// Gives null, with a recorded failure, when the id is missing or the control is of another type.
// The failure does not stop the test, so a caller that uses the result at once needs the id to be
// right.
template <class T>
T* Find(const QWidget& parent, int32_t id) {
    auto* control = qobject_cast<T*>(NBFindControl(&parent, id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

void Click(const QWidget& parent, int32_t id) {
    if (auto* button = Find<QAbstractButton>(parent, id)) {
        button->click();
    }
}

// Keeps the order in which the boxes appeared, so one comparison checks the texts, their order and
// that no further box was shown.
std::vector<std::string> Texts(const CNBMessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes()) {
        texts.push_back(box.text);
    }
    return texts;
}

// The user's hive and run folder in a folder of the test's own.
class AddInOptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_home.Ok()); }

    // The result of GetSubkeyNames is not looked at: a key that does not exist yet simply gives an
    // empty list, which is what tests expecting no save compare with.
    std::vector<std::string> StoredAssociations() {
        std::vector<std::string> names;
        m_store.GetSubkeyNames(kList, names);
        return names;
    }

    // Must stay the first member: the environment values and the store below are built from its
    // paths, and members are destroyed in reverse order, so the folder outlives its users.
    NBTempFolder m_home;
    NBScopedEnv m_homeEnv{"NIMBRA_HOME", m_home.Root()};
    NBScopedEnv m_userEnv{kNBRegistryUserEnv, m_home.Path("user")};
    // Opened on the same folder that kNBRegistryUserEnv names, so it reads what SaveAddInOptions
    // writes during a test.
    CNBKeyStore m_store{NBRegHive::kUser, m_home.Path("user")};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
};

// Builds a complete login, so that a test varies only what it is about. A number of 0 is for an
// entry not stored yet: the first such entry is saved under the subkey "1", as the test of deleted
// associations checks.
std::unique_ptr<CWSSpecificLoginInfo> Association(const char* location, uint32_t number) {
    auto entry = std::make_unique<CWSSpecificLoginInfo>(kWSTypeDevStudio);
    entry->m_strLocation = location;
    entry->m_nNumber = number;
    entry->m_strServerName = "Build";
    entry->m_nProjectId = 3;
    entry->m_strProjectName = "Tracker";
    entry->m_strUserName = "ann";
    return entry;
}

TEST_F(AddInOptionsSheetTest, TextsFollowTheWorkspaceType) {
    CAddInOptions options;
    struct Case {
        int32_t type;
        const char* caption;
        const char* page;
        const char* whenOpened;
        const char* associated;
        // The trailing quote is part of the header text: it marks the column the list is sorted
        // by, here the first one.
        const char* column;
    };
    const Case cases[] = {
        {kWSTypeDevStudio, "Developer Studio Add-In Options", "Open Workspace",
         "When a workspace is opened:",
         "Login to the Nimbra project associated with this workspace", "Workspace '"},
        {kWSTypeDotNet, "Visual Studio .NET Add-In Options", "Open Solution",
         "When a solution is opened:", "Login to the Nimbra project associated with this solution",
         "Solution '"},
    };
    for (const Case& c : cases) {
        CAddInOptionsSheet sheet(options, c.type, "");
        // Makes the controls available without a modal run, so this test needs no script.
        sheet.Prepare();
        EXPECT_EQ(sheet.windowTitle().toStdString(), c.caption);
        EXPECT_STREQ(sheet.GetWorkspacePage().GetCaption().GetText(), c.page);
        EXPECT_EQ(Find<QLabel>(sheet, 1349)->text().toStdString(), c.whenOpened);
        EXPECT_EQ(Find<QRadioButton>(sheet, 1326)->text().toStdString(), c.associated);
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetLoginPage().GetList()->Header().ItemText(0).toStdString(), c.column);
        // isHidden is used because the sheet itself is not shown: isVisible would be false for
        // each child, while isHidden tells whether this button was hidden on its own account.
        EXPECT_FALSE(sheet.GetHelpButton()->isHidden());
    }
}

TEST_F(AddInOptionsSheetTest, TheFallbackIsOfferedOnlyWithTheAssociatedLogin) {
    CAddInOptions options;
    options.m_nWSOpenedOption = kWSOpenedAssociated;
    options.m_nNoWSOption = kNoWSDisconnect;
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
    sheet.Prepare();
    EXPECT_TRUE(Find<QRadioButton>(sheet, 1326)->isChecked());
    // The combo's index is the option's value: kNoWSDisconnect is 2, and so is the index.
    EXPECT_EQ(Find<QComboBox>(sheet, 1327)->currentIndex(), 2);
    EXPECT_TRUE(Find<QComboBox>(sheet, 1327)->isEnabled());
    // Leaving the associated choice disables the fallback combo and its label; choosing it again
    // below enables them.
    Click(sheet, 1324);
    EXPECT_FALSE(Find<QComboBox>(sheet, 1327)->isEnabled());
    EXPECT_FALSE(Find<QLabel>(sheet, 1337)->isEnabled());
    Click(sheet, 1326);
    EXPECT_TRUE(Find<QLabel>(sheet, 1337)->isEnabled());
}

TEST_F(AddInOptionsSheetTest, CancelWithoutChangesAsksNothingWhateverTheColumns) {
    CAddInOptions options;
    options.m_associations.Append(Association("a.dsw", 1));
    options.m_associations.Append(Association("b.dsw", 2));
    // Width and sort order are matters of the view and are not part of the serialized options. The
    // script changes both, and Cancel must still find the buffer equal to the snapshot.
    m_runner.Queue([](QDialog& dialog) {
        auto& sheet = static_cast<CAddInOptionsSheet&>(dialog);
        ASSERT_TRUE(sheet.SetActivePage(1));
        CAddInOptsLogin& login = sheet.GetLoginPage();
        login.GetList()->SetColumnWidth(0, 300);
        login.OnColumnClick(2);
        // The second click on the same column reverses the order, which leaves the sort order at
        // 1.
        login.OnColumnClick(2);
        EXPECT_EQ(login.GetSortOrder(), 1);
        Click(sheet, kIdCancel);
    });
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

TEST_F(AddInOptionsSheetTest, CancelAfterAChangeAsksAndNoPutsTheOptionsBack) {
    CAddInOptions options;
    options.m_associations.Append(Association("a.dsw", 1));
    // Queued before the run, because the question comes up inside DoModal, while the script's last
    // click is still being handled.
    m_boxes.QueueAnswer(kIdNo);
    m_runner.Queue([](QDialog& sheet) {
        Click(sheet, 1324);
        static_cast<CAddInOptionsSheet&>(sheet).SetActivePage(1);
        auto& login = static_cast<CAddInOptionsSheet&>(sheet).GetLoginPage();
        login.GetList()->SelectItem(0);
        // Deleting marks the entry instead of removing it from the list, so the restore has to
        // bring back an entry that is not marked. The IsDeleted check below is about that.
        Click(sheet, CAddInOptsLogin::kIdDelete);
        Click(sheet, kIdCancel);
    });
    // Set after the script is queued but before DoModal takes the snapshot, so this is the value
    // No must bring back after the script has chosen another radio button.
    options.m_nWSOpenedOption = kWSOpenedDefaultLogin;
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
    EXPECT_EQ(sheet.DoModal(), kIdCancel);
    EXPECT_EQ(Texts(m_boxes), (std::vector<std::string>{kAddInOptionsChanged}));
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNoCancel | kMbIconQuestion | kMbDefButton3);
    EXPECT_EQ(options.m_nWSOpenedOption, kWSOpenedDefaultLogin);
    ASSERT_EQ(options.m_associations.GetCount(), 1u);
    EXPECT_FALSE(options.m_associations.GetAt(1)->IsDeleted());
    // The store is still empty, so neither the deletion nor the restore has written anything.
    EXPECT_TRUE(StoredAssociations().empty());
}

TEST_F(AddInOptionsSheetTest, YesToTheQuestionSavesAsOkDoes) {
    CAddInOptions options;
    m_boxes.QueueAnswer(kIdYes);
    m_runner.Queue([](QDialog& sheet) {
        Click(sheet, 1326);
        Find<QComboBox>(sheet, 1327)->setCurrentIndex(kNoWSDisconnect);
        // The script clicks Cancel, but the answer Yes leads through OnOK, so DoModal reports
        // kIdOk and saves. The associated choice with the disconnect fallback needs no default
        // login, so nothing holds the sheet open.
        Click(sheet, kIdCancel);
    });
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
    EXPECT_EQ(sheet.DoModal(), kIdOk);
    uint32_t opened = 0;
    uint32_t fallback = 0;
    ASSERT_TRUE(m_store.GetDword(kAddInOptionsKey, "WSOpenedOption", opened));
    ASSERT_TRUE(m_store.GetDword(kAddInOptionsKey, "NoWSOption", fallback));
    // Both values happen to be 2: the associated choice for the opened option and the disconnect
    // choice for the fallback.
    EXPECT_EQ(opened, 2u);
    EXPECT_EQ(fallback, 2u);
}

TEST_F(AddInOptionsSheetTest, OptionsThatNeedTheDefaultLoginSendTheUserToIt) {
    struct Case {
        int32_t radio;
        int32_t fallback;
        const char* server;
        const char* project;
        const char* message;  // null: OK closes
    };
    // Radio 1325 is the default login and needs both names. Radio 1326, the associated login,
    // needs them only with fallback 1; with 0 or 2 the blank names pass and OK closes the sheet.
    const Case cases[] = {
        {1325, 0, "", "", kAddInNeedDefaultServerAndProject},
        {1325, 0, "", "Web", kAddInNeedDefaultServer},
        {1325, 0, "Main", "", kAddInNeedDefaultProject},
        {1326, 1, "", "", kAddInNeedDefaultServerAndProject},
        {1325, 0, "Main", "Web", nullptr},
        {1326, 0, "", "", nullptr},
        {1326, 2, "", "", nullptr},
    };
    for (const Case& c : cases) {
        // A recorder for each case, made after the fixture's own, takes the messages from here on,
        // so no case sees the boxes of the one before.
        CNBMessageBoxRecorder boxes;
        CAddInOptions options;
        options.m_defaultLogin.m_strServerName = c.server;
        options.m_defaultLogin.m_strProjectName = c.project;
        std::string associate;
        m_runner.Queue([&](QDialog& sheet) {
            Click(sheet, c.radio);
            // Set for radio 1325 as well, where the combo is disabled. The value has no effect on
            // the check there.
            Find<QComboBox>(sheet, 1327)->setCurrentIndex(c.fallback);
            Click(sheet, kIdOk);
            // OK was accepted and the sheet has closed. Queuing more scripts or answers now would
            // leave them over for the next case.
            if (!sheet.isVisible()) {
                return;
            }
            EXPECT_EQ(static_cast<CAddInOptionsSheet&>(sheet).GetActiveIndex(), 1);
            // The posted click of "Edit" opens the dialog on the default login.
            m_runner.Queue([&](QDialog& dialog) {
                associate = dialog.windowTitle().toStdString();
                EXPECT_TRUE(Find<QWidget>(dialog, 1317)->isHidden());
                EXPECT_FALSE(Find<QWidget>(dialog, 1338)->isHidden());
                Click(dialog, kIdCancel);
            });
            // Delivers the call that CheckDefaultLogin posted. The association dialog runs inside
            // this line, so its script had to be queued first.
            QApplication::processEvents();
            // Queued only now, after the message about the login and the one about missing
            // servers, so that it answers the question about the changes.
            boxes.QueueAnswer(kIdNo);
            Click(sheet, kIdCancel);
        });
        CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
        const int32_t result = sheet.DoModal();
        if (c.message == nullptr) {
            EXPECT_EQ(result, kIdOk) << c.radio << c.fallback;
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        EXPECT_EQ(result, kIdCancel);
        // The title proves that the nested dialog did open: the string is filled in only by its
        // script.
        EXPECT_EQ(associate, "Associate Workspace with Nimbra");
        // No server is set up here: the dialog says so on its way.
        EXPECT_EQ(Texts(boxes),
                  (std::vector<std::string>{c.message, kAssocNoServers, kAddInOptionsChanged}));
        EXPECT_EQ(boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    }
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

// Covers three ways to a topic: the Help button on each of the two pages, and F1 inside the
// association dialog, which leads to the same topic as the login page.
TEST_F(AddInOptionsSheetTest, HelpOpensThePagesTopic) {
    CNBDesktopServicesRecorder desktop;
    CAddInOptions options;
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
    sheet.Prepare();
    sheet.GetHelpButton()->click();
    ASSERT_TRUE(sheet.SetActivePage(1));
    sheet.GetHelpButton()->click();
    CLoginInfo login;
    // F1 is sent to an edit field rather than to the dialog, so the key has to find its way from
    // the focused control to the dialog's help.
    m_runner.Queue([](QDialog& dialog) {
        nb_widget_input::KeyClick(Find<QLineEdit>(dialog, 1321), Qt::Key_F1);
        dialog.done(kIdCancel);
    });
    CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, nullptr);
    dialog.DoModal();
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{QStringLiteral("Open_workspace.html"),
                                    QStringLiteral("Login.html"), QStringLiteral("Login.html")}));
}

TEST_F(AddInOptionsSheetTest, ASetPasswordShowsAsAFixedMask) {
    // Passwords of 1 and 22 characters both show eight asterisks, so the label does not give the
    // length away. An empty password shows nothing, which tells the two states apart.
    for (const char* password : {"", "a", "a-much-longer-password"}) {
        CAddInOptions options;
        options.m_defaultLogin.m_strServerName = "Main";
        options.m_defaultLogin.m_strPassword = password;
        // Starting on page 1 makes the login page the active one at once, so its labels can be
        // read without a page change.
        CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "", nullptr, 1);
        sheet.Prepare();
        EXPECT_EQ(Find<QLabel>(sheet, 1333)->text().toStdString(), "Main");
        EXPECT_EQ(Find<QLabel>(sheet, 1336)->text().toStdString(),
                  *password == '\0' ? "" : "********");
    }
}

TEST_F(AddInOptionsSheetTest, DeletedAssociationsLeaveTheStoreAtTheSave) {
    CAddInOptions options;
    options.m_associations.Append(Association("stored.dsw", 0));
    // Puts the first entry in the store before the sheet opens. The one appended after it exists
    // only in memory, so the script deletes one entry of each kind.
    ASSERT_TRUE(SaveAddInOptions(options, m_store));
    ASSERT_EQ(StoredAssociations(), std::vector<std::string>{"1"});
    options.m_associations.Append(Association("new.dsw", 0));
    m_runner.Queue([](QDialog& dialog) {
        auto& sheet = static_cast<CAddInOptionsSheet&>(dialog);
        ASSERT_TRUE(sheet.SetActivePage(1));
        CCustomListCtrl* list = sheet.GetLoginPage().GetList();
        ASSERT_EQ(list->GetItemCount(), 2);
        // Nothing is selected yet, so Delete is disabled; selecting a row enables it.
        EXPECT_FALSE(Find<QPushButton>(sheet, 1332)->isEnabled());
        for (int i = 0; i < 2; ++i) {
            // Row 0 both times: once the first row is deleted, the other one moves up into its
            // place.
            list->SelectItem(0);
            EXPECT_TRUE(Find<QPushButton>(sheet, 1332)->isEnabled());
            Click(sheet, 1332);
        }
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_FALSE(Find<QPushButton>(sheet, 1331)->isEnabled());
        Click(sheet, kIdOk);
    });
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
    EXPECT_EQ(sheet.DoModal(), kIdOk);
    EXPECT_TRUE(StoredAssociations().empty());
    // The save also drops the marked entries from the list in memory, not just from the store.
    EXPECT_EQ(options.m_associations.GetCount(), 0u);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(AddInOptionsSheetTest, RowsShowTheirTypeOnlyAndSortByTheChosenColumn) {
    CAddInOptions options;
    auto add = [&](const char* location, bool full, const char* user, int32_t type) {
        auto entry = Association(location, 0);
        entry->m_bSaveFullPath = full ? 1 : 0;
        entry->m_strUserName = user;
        entry->m_nWorkspaceType = type;
        options.m_associations.Append(std::move(entry));
    };
    add("C:\\w\\b.dsw", false, "zoe", kWSTypeDevStudio);
    add("C:\\w\\a.dsw", true, "amy", kWSTypeDevStudio);
    add("C:\\w\\c.dsw", false, "Bob", kWSTypeDevStudio);
    // An entry of the other workspace type. It stays in the options but must not show up as a row,
    // so the lists below have three cells and not four.
    add("C:\\w\\s.sln", false, "sol", kWSTypeDotNet);
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "", nullptr, 1);
    sheet.Prepare();
    CAddInOptsLogin& page = sheet.GetLoginPage();
    CCustomListCtrl* list = page.GetList();
    auto column = [&](int32_t index) {
        std::vector<std::string> cells;
        for (int32_t row = 0; row < list->GetItemCount(); ++row) {
            cells.push_back(list->GetItemText(row, index).GetText());
        }
        return cells;
    };
    // Path-invariant rows by file name, then full-path rows by location.
    EXPECT_EQ(column(0), (std::vector<std::string>{"b.dsw", "c.dsw", "C:\\w\\a.dsw"}));
    // Sorting by user name mixes the two kinds of rows. Upper case comes first, because the
    // characters are compared by their codes: "Bob" (B is 66) goes before "amy" (a is 97).
    page.OnColumnClick(3);
    EXPECT_EQ(column(3), (std::vector<std::string>{"Bob", "amy", "zoe"}));
    // The sort mark has moved to this column, and the first header is back to its plain text.
    EXPECT_EQ(list->Header().ItemText(3).toStdString(), "Username '");
    EXPECT_EQ(list->Header().ItemText(0).toStdString(), "Workspace");
    page.OnColumnClick(3);
    EXPECT_EQ(column(3), (std::vector<std::string>{"zoe", "amy", "Bob"}));
}

TEST_F(AddInOptionsSheetTest, AFailedSaveIsSaidAndTheEditsStay) {
    // The user hive's folder cannot be made under a file.
    WriteWholeFile(m_home.Path("blocker"), "x");
    // Takes the place of the fixture's hive for the rest of this test. The path runs through a
    // regular file, so creating the folder fails for every user, which removing permissions would
    // not ensure for root.
    NBScopedEnv userEnv(kNBRegistryUserEnv, m_home.Path("blocker") + "/user");
    CAddInOptions options;
    m_runner.Queue([](QDialog& sheet) {
        Click(sheet, 1326);
        Click(sheet, kIdOk);
    });
    CAddInOptionsSheet sheet(options, kWSTypeDevStudio, "");
    // The sheet has closed by OK although the save failed, and the options keep the choice made in
    // it.
    EXPECT_EQ(sheet.DoModal(), kIdOk);
    EXPECT_EQ(Texts(m_boxes), (std::vector<std::string>{kAddInOptionsSaveFailed}));
    EXPECT_EQ(options.m_nWSOpenedOption, kWSOpenedAssociated);
}

// ---- the association dialog without servers -------------------------------------

class AddInAssocDialogTest : public AddInOptionsSheetTest {
protected:
    // Adds the server to the list kept under the test's home folder. The local list object is gone
    // when this returns, and the dialog finds the entry through storage.
    void AddServer(const char* name, int32_t port) {
        CServerList servers;
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = name;
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = port;
        ASSERT_TRUE(servers.Add(std::move(entry)));
    }
};

TEST_F(AddInAssocDialogTest, WithoutALoginNothingRuns) {
    CAddInOptionsAssocWS dialog(nullptr, "", kWSTypeDevStudio, nullptr);
    // With no login to edit the dialog answers kIdAbort. The empty list of titles shows that no
    // modal run was started at all.
    EXPECT_EQ(dialog.DoModal(), kIdAbort);
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(AddInAssocDialogTest, OkChecksTheEntriesInOrder) {
    const std::string existing = m_home.Path("real.dsw");
    const std::string taken = m_home.Path("taken.dsw");
    WriteWholeFile(existing, "workspace");
    WriteWholeFile(taken, "workspace");
    // This file has to exist, or the case with its full path would stop at the check for a missing
    // workspace and say nothing about duplicates.
    WriteWholeFile(m_home.Path("a.dsw"), "workspace");
    CWSLoginInfoList list;
    list.Append(Association("a.dsw", 2));
    list.Append(Association(taken.c_str(), 3));
    // GetAt counts positions from 1, so this is the entry of taken.dsw, although its number is 3.
    // The a.dsw entry before it stays path-invariant.
    list.GetAt(2)->m_bSaveFullPath = 1;

    struct Case {
        std::string location;
        bool fullPath;
        std::string expected;
        int32_t focus;
    };
    // The blank location is refused first. A path-invariant one is cut down to its file name and
    // compared without regard to case, so D:\x\A.DSW clashes with a.dsw; it need not exist, as
    // other.dsw shows. A full path must exist and must not repeat another full-path entry. Only a
    // location that passes gets as far as the missing server.
    const Case cases[] = {
        {"  ", false, "Please enter a workspace", 1317},
        {"D:\\x\\A.DSW", false,
         "Login information for the path invariant workspace A.DSW already exists.", 1317},
        {"/nowhere/missing.dsw", true, "The specified workspace doesn't exist.", 1317},
        // Through a file: not there either.
        {existing + "/inner.dsw", true, "The specified workspace doesn't exist.", 1317},
        {taken, true, "Login information for the workspace " + taken + " already exists.", 1317},
        // A full path and a path-invariant entry of one file go together.
        {m_home.Path("a.dsw"), true, "Please select a server.", 1319},
        {existing, true, "Please select a server.", 1319},
        {"other.dsw", false, "Please select a server.", 1319},
    };
    for (const Case& c : cases) {
        CNBMessageBoxRecorder boxes;
        CWSSpecificLoginInfo login(kWSTypeDevStudio);
        m_runner.Queue([&](QDialog& dialog) {
            Find<QLineEdit>(dialog, 1317)->setText(QString::fromStdString(c.location));
            Find<QCheckBox>(dialog, 1314)->setChecked(c.fullPath);
            Click(dialog, kIdOk);
            EXPECT_TRUE(dialog.isVisible()) << c.location;
            // A refusal moves the focus to the control to correct: 1317 for the location, 1319 for
            // the server.
            EXPECT_EQ(NBGetControlId(dialog.focusWidget()), c.focus) << c.location;
            // The refused entries stay in the login until Cancel puts it back.
            boxes.QueueAnswer(kIdNo);
            Click(dialog, kIdCancel);
        });
        CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, &list);
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        // Box 0 is the message that no servers are set up, shown as the dialog opens. The refusal
        // under test is box 1, so there must be at least two.
        ASSERT_GE(boxes.Boxes().size(), 2u) << c.location;
        EXPECT_EQ(boxes.Boxes()[1].text, c.expected) << c.location;
        EXPECT_EQ(boxes.Boxes()[1].style, kMbOk | kMbIconExclamation);
        EXPECT_TRUE(login.m_strLocation.IsEmpty());
    }
}

TEST_F(AddInAssocDialogTest, TheDefaultLoginHidesTheWorkspaceControls) {
    // A plain CLoginInfo, not the workspace-specific type, is what makes this the default login.
    // The open workspace passed below does not bring the workspace controls back, and the type
    // still decides the title.
    CLoginInfo login;
    m_runner.Queue([](QDialog& dialog) {
        for (int32_t id : {1340, 1317, 1339, 1318, 1314}) {
            EXPECT_TRUE(Find<QWidget>(dialog, id)->isHidden()) << id;
        }
        EXPECT_FALSE(Find<QWidget>(dialog, 1338)->isHidden());
        EXPECT_FALSE(Find<QWidget>(dialog, 1350)->isHidden());
        Click(dialog, kIdCancel);
    });
    CAddInOptionsAssocWS dialog(&login, "/src/open.dsw", kWSTypeDotNet, nullptr);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"Associate Solution with Nimbra"});
    // No server is set up: said once, and nothing asked on Cancel.
    EXPECT_EQ(Texts(m_boxes), std::vector<std::string>{kAssocNoServers});
}

TEST_F(AddInAssocDialogTest, UseCurrentNeedsAnOpenWorkspace) {
    for (const char* open : {"", "/src/open.dsw"}) {
        CWSSpecificLoginInfo login(kWSTypeDevStudio);
        m_runner.Queue([&](QDialog& dialog) {
            auto* useCurrent = Find<QPushButton>(dialog, 1339);
            EXPECT_EQ(useCurrent->isEnabled(), *open != '\0');
            EXPECT_TRUE(Find<QWidget>(dialog, 1338)->isHidden());
            // With no open workspace the button is disabled and click does nothing, so the field
            // stays empty. One comparison with the path passed in therefore fits both rounds.
            useCurrent->click();
            EXPECT_EQ(Find<QLineEdit>(dialog, 1317)->text().toStdString(), open);
            EXPECT_EQ(Find<QLineEdit>(dialog, 1317)->maxLength(), 259);
            EXPECT_EQ(Find<QLineEdit>(dialog, 1321)->maxLength(), 32);
            EXPECT_EQ(Find<QLineEdit>(dialog, 1322)->echoMode(), QLineEdit::Password);
            dialog.done(kIdCancel);
        });
        CAddInOptionsAssocWS dialog(&login, open, kWSTypeDevStudio, nullptr);
        dialog.DoModal();
    }
}

TEST_F(AddInAssocDialogTest, CancelAsksOnlyAfterAChangeAndPutsTheLoginBack) {
    // One listed server is enough to change the message on opening: the dialog now says that the
    // login's server is not listed instead of that there are none.
    AddServer("Unlisted elsewhere", 1);
    CWSSpecificLoginInfo login(kWSTypeDevStudio);
    login.m_strLocation = "C:\\w\\a.dsw";
    login.m_strUserName = "ann";
    login.m_strPassword = "pw";
    login.m_strServerName = "Gone";
    login.m_nProjectId = 4;
    login.m_strProjectName = "Tracker";
    // Untouched: no question, though the server is not listed.
    m_runner.Queue([](QDialog& dialog) { Click(dialog, kIdCancel); });
    {
        // In a block of its own, so that this dialog is destroyed before a second one is opened on
        // the same login.
        CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, nullptr);
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
    }
    EXPECT_EQ(Texts(m_boxes), std::vector<std::string>{kAssocServerNotListed});

    // Changed, then No: the login is as it was.
    CNBMessageBoxRecorder boxes;
    // The new recorder takes only the second dialog's messages, so the earlier warning does not
    // appear in its list.
    boxes.QueueAnswer(kIdNo);
    m_runner.Queue([](QDialog& dialog) {
        Find<QLineEdit>(dialog, 1321)->setText("  bob  ");
        Find<QLineEdit>(dialog, 1322)->setText("new");
        Click(dialog, kIdCancel);
    });
    {
        CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, nullptr);
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
    }
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{kAssocServerNotListed, kAddInOptionsChanged}));
    // The user name and password were edited and must be undone. The server and project were not
    // touched, but the server is not in the list, so these checks show that opening the dialog did
    // not lose them either.
    EXPECT_STREQ(login.m_strUserName.GetText(), "ann");
    EXPECT_STREQ(login.m_strPassword.GetText(), "pw");
    EXPECT_STREQ(login.m_strServerName.GetText(), "Gone");
    EXPECT_EQ(login.m_nProjectId, 4);
}

TEST_F(AddInAssocDialogTest, EnterIsOkAndEscapeIsCancel) {
    CLoginInfo login;
    m_runner.Queue([](QDialog& dialog) {
        // Return acts as OK, which is refused for want of a server, so the dialog is still open
        // for Escape. Nothing was typed, so Escape closes it without the question about changes.
        nb_widget_input::KeyClick(Find<QLineEdit>(dialog, 1321), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        nb_widget_input::KeyClick(Find<QLineEdit>(dialog, 1321), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    CAddInOptionsAssocWS dialog(&login, "", kWSTypeDevStudio, nullptr);
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(Texts(m_boxes),
              (std::vector<std::string>{kAssocNoServers, "Please select a server."}));
}

TEST_F(AddInAssocDialogTest, BrowseOffersTheTypesFiles) {
    CWSSpecificLoginInfo login(kWSTypeDotNet);
    CNBDesktopServicesRecorder desktop;
    // The answer of the file dialog is queued before the run, since the Browse click opens that
    // dialog from inside the script.
    desktop.QueueFileName(QStringLiteral("/src/app.sln"));
    m_runner.Queue([](QDialog& dialog) {
        Click(dialog, 1318);
        EXPECT_EQ(Find<QLineEdit>(dialog, 1317)->text().toStdString(), "/src/app.sln");
        dialog.done(kIdCancel);
    });
    CAddInOptionsAssocWS dialog(&login, "", kWSTypeDotNet, nullptr);
    dialog.DoModal();
    // The recorded entry joins title and filter, so this checks that the .NET type asks for
    // solutions and for *.sln files.
    EXPECT_EQ(desktop.m_fileDialogs,
              std::vector<QString>{
                  QStringLiteral("Browse For Solution | Solutions (*.sln);;All Files (*)")});
}

// ---- one editor across processes ------------------------------------------------

// Run as a child of the test below: holds the lock until told to let go.
TEST(AddInOptionsLockChild, HoldsTheLock) {
    // In an ordinary run the variable is not set and the test is skipped. Otherwise it would wait
    // for a release file that nobody writes.
    const char* folder = std::getenv(kLockChildEnv);
    if (folder == nullptr) {
        GTEST_SKIP() << "only as the child of the one-editor test";
    }
    CAddInOptionsEditLock lock;
    ASSERT_EQ(lock.Acquire(), CAddInOptionsEditLock::EResult::kAcquired);
    // Written only after the lock is taken, so a parent that sees the file knows that the lock is
    // held.
    WriteWholeFile(std::string(folder) + "/held", "1");
    // An upper limit, so the child ends by itself if the parent stops before writing the release
    // file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(std::string(folder) + "/release") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_F(AddInOptionsSheetTest, ASecondProcessIsToldTheOptionsAreBeingEdited) {
    // The path of the running test program, so that the child is the same program with a filter
    // for the one test that holds the lock.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    NBServerProcess child(self);
    ASSERT_TRUE(child.Start(m_home.Root(), {"--gtest_filter=AddInOptionsLockChild.HoldsTheLock"},
                            {{kLockChildEnv, m_home.Root()}}, m_home.Path("child.out")));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Also ends when the child does, so a child that fails early is reported at once, with its
    // output, and not after the full minute.
    while (!std::filesystem::exists(m_home.Path("held")) && !child.HasEnded() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(m_home.Path("held")))
        << ReadWholeFile(m_home.Path("child.out"));

    CAddInOptions options;
    // No script is queued, because the sheet must not open: the answer is 0, with the busy message
    // as the only box.
    EXPECT_EQ(NBRunAddInOptionsEditor(options, kWSTypeDevStudio, ""), 0);
    EXPECT_EQ(Texts(m_boxes), std::vector<std::string>{kAddInOptionsBusy});
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconInformation);
    EXPECT_TRUE(m_runner.Titles().empty());

    WriteWholeFile(m_home.Path("release"), "1");
    // Waits for the child to end, not just for the file to be written: the lock is certain to be
    // free once the process is gone. Exit code 0 also confirms that the child's own checks passed.
    EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0) << ReadWholeFile(m_home.Path("child.out"));
    // Free again: the editor runs, on the options as stored.
    ASSERT_TRUE(m_store.SetDword(kAddInOptionsKey, "WSOpenedOption", 2));
    // The stored value was changed behind the options object, which still has its defaults. The
    // radio button being checked shows that the editor reloads the options before it opens.
    m_runner.Queue([](QDialog& sheet) {
        EXPECT_TRUE(Find<QRadioButton>(sheet, 1326)->isChecked());
        // Held while the sheet runs, by this process too.
        CAddInOptionsEditLock second;
        // A flock belongs to the open file, not to the process, so a second open of the same path
        // conflicts even here. Locks made with fcntl would let the same process through.
        EXPECT_EQ(second.Acquire(), CAddInOptionsEditLock::EResult::kHeldElsewhere);
        Click(sheet, kIdCancel);
    });
    EXPECT_EQ(NBRunAddInOptionsEditor(options, kWSTypeDevStudio, ""), kIdCancel);
    struct stat info {};
    // lstat looks at the path itself and does not follow a link. That it succeeds also shows that
    // the lock file is still there after the release.
    ASSERT_EQ(lstat(CAddInOptionsEditLock::GetLockPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AddInOptionsSheetTest, ALockPathThatIsALinkIsNotFollowed) {
    const std::string path = CAddInOptionsEditLock::GetLockPath();
    ASSERT_FALSE(path.empty());
    // The link points at a file that does not exist. An open with O_CREAT that followed it would
    // create that file, which the last check of this test would notice.
    ASSERT_EQ(symlink(m_home.Path("elsewhere").c_str(), path.c_str()), 0);
    CAddInOptions options;
    EXPECT_EQ(NBRunAddInOptionsEditor(options, kWSTypeDevStudio, ""), 0);
    // A lock that cannot be made ends the command without a message, unlike one held elsewhere.
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(m_home.Path("elsewhere")));
}

}  // namespace nb_addin_options_sheet_test
