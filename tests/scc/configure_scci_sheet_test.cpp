// Tools > SCC Integration... against both servers as make run starts them,
// offscreen, with a real cvs repository: the project's source-control lock
// while the sheet is open, what each way out sends (59 with the lock, the
// login through 58 without it, 67 only for a lock held), what a second
// client reads back, the CVS layout and its checks, Validate Connection, the
// project paths' limit, the fix event that went away, and Disable.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/scc/configure_scci_checkin_page.h"
#include "client/scc/configure_scci_local_page.h"
#include "client/scc/configure_scci_options_page.h"
#include "client/scc/configure_scci_paths_page.h"
#include "client/scc/configure_scci_sheet.h"
#include "client/scc/configure_scci_user_page.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_entries.h"
#include "client/scc/scc_result.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "messages/scc/scc_messages.h"
#include "model/items/record_lock.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "tests/scc/scc_client_suite.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/group_user.h"

namespace nb_configure_scci_sheet_test {

using Sheet = CConfigureSCCISheet;

// RunSheet records these five message types and ignores the rest, so an expected list holds just
// these in the order sent. Opening the sheet and leaving it without a change, for example, gives
// 60 and then 67.
constexpr int32_t kMsgGetDisplaySettings = 57;
constexpr int32_t kMsgSaveDisplaySettings = 58;
constexpr int32_t kMsgSaveSCC = 59;
constexpr int32_t kMsgGetSCC = 60;
constexpr int32_t kMsgUnlock = 67;

// The cast is unchecked. It holds because a step is queued right before the sheet is opened and so
// receives that dialog.
Sheet& AsSheet(QDialog& dialog) {
    return static_cast<Sheet&>(dialog);
}

// Makes the page the active one; false when it is not in the sheet.
bool Activate(Sheet& sheet, QWidget* page) {
    // The page is searched for by pointer because its index is not fixed: the sheet has one, two
    // or five pages for CVS, depending on the provider, the lock and the user's rights. A false
    // result can also come from SetActivePage itself.
    for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
        if (sheet.GetPage(i) == page) {
            return sheet.SetActivePage(i);
        }
    }
    return false;
}

// The captions come in page order, so comparing the result checks the order of the pages as well
// as their presence.
std::vector<std::string> Captions(const Sheet& sheet) {
    std::vector<std::string> captions;
    for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
        captions.push_back(sheet.GetPage(i)->GetCaption().GetText());
    }
    return captions;
}

// An ASSERT in here returns from this function alone, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well. The provider's name must match one list entry exactly.
// The page's handler is then called directly instead of through a click.
void MakeCurrent(Sheet& sheet, const char* provider) {
    CConfigureSCCILocalPage* local = sheet.GetLocalPage();
    ASSERT_TRUE(Activate(sheet, local));
    const QList<QListWidgetItem*> found =
        local->GetProviderList()->findItems(QString::fromLatin1(provider), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << provider;
    local->GetProviderList()->setCurrentItem(found.front());
    local->OnMakeCurrent();
}

// Each test gets its own cvs repository and working copy, while the server's project is shared by
// the suite. Stored paths and options can therefore outlive a test, and the tests compare counts
// before and after instead of expecting an empty list.
class ConfigureSCCISheetTest : public NBSccClientSuite {
protected:
    void SetUp() override {
        NBSccClientSuite::SetUp();
        ASSERT_TRUE(m_repo.Ok()) << m_repo.Error();
        NBRegisterSourceControlEntries();
    }
    void TearDown() override {
        // The watcher set by RunSheet captures this fixture, so it is taken off before the base
        // class tears the client down. Either pointer can be null when a test ended before its
        // logon.
        if (m_client != nullptr && m_client->GetDBDoc() != nullptr) {
            Doc().SetRequestWatcher({});
        }
        NBSccClientSuite::TearDown();
    }

    // The sheet through the menu's entry, driven by the step; the
    // source-control requests it sent.
    std::vector<int32_t> RunSheet(std::function<void(Sheet&)> step) {
        // Emptied at the start, so that a test which opens the sheet several times gets the
        // requests of each run apart.
        m_sent.clear();
        Doc().SetRequestWatcher([this](int32_t type) {
            if (type == kMsgGetDisplaySettings || type == kMsgSaveDisplaySettings ||
                type == kMsgSaveSCC || type == kMsgGetSCC || type == kMsgUnlock) {
                m_sent.push_back(type);
            }
        });
        // The step is queued before the sheet opens because the call that opens it returns only
        // after the sheet has ended. For the same reason a step may capture the test's locals by
        // reference.
        Runner().Queue([step](QDialog& dialog) { step(AsSheet(dialog)); });
        // Compared with the count after the run instead of with zero, so that something left open
        // earlier is not blamed on this sheet.
        const int leftOpen = Runner().LeftOpen();
        NBGetDialogEntries().m_configureSCCISheet(Doc());
        EXPECT_TRUE(Runner().AllStepsTaken());
        // Every step ends the sheet itself.
        EXPECT_EQ(Runner().LeftOpen(), leftOpen);
        // Taken off before the list is returned, so requests the test sends afterwards are not
        // recorded.
        Doc().SetRequestWatcher({});
        return m_sent;
    }
    // CVS made current, pointed at the working copy and the local root.
    void PointAtCvs(Sheet& sheet, const std::string& root) {
        // The provider has to be current first, because the user page is there only once a
        // provider is chosen. For CVS the server field holds the working copy's path and the
        // database field the repository root. Both are only typed in here; they reach the
        // configuration when the page is left or saved.
        ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "CVS"));
        CConfigureSCCIUserPage* user = sheet.GetUserPage();
        ASSERT_NE(user, nullptr);
        ASSERT_TRUE(Activate(sheet, user));
        user->GetServerEdit()->setText(QString::fromStdString(m_wc));
        user->GetDatabaseEdit()->setText(QString::fromStdString(root));
    }
    CNBMessageBoxRecorder& MessageBoxes() { return m_client->m_boxes; }
    // A second client of another user: the server lets a user on once.
    std::unique_ptr<nb_record_road_client::CClient> LogOnOtherUser() {
        // The administrator adds the user and logs off before that user logs on. The unique name
        // keeps users of different tests on the shared server apart.
        const std::string other = Unique("scc-other");
        std::unique_ptr<nb_record_road_client::CClient> admin = LogOnAdmin();
        EXPECT_TRUE(admin->AddUserLikeMe(other, "pass-" + other)) << admin->Failure();
        admin->LogOff();
        return LogOnSecondClient(other, "pass-" + other);
    }
    // Reads the client's own store, not the server. What it holds depends on the provider: the
    // working copy's path for CVS, but host and port, such as "sos.example.com:8890", for
    // SourceOffSite.
    std::string StoredProjectName() {
        std::string name;
        UserStore().GetText(kSCCClientKeyPath, kSCCProviderProjectNameValue, name);
        return name;
    }

    NBCvsRepository m_repo;
    // Needs m_repo to be declared above it, since members are initialised in that order. With a
    // repository that failed there is no check out, the path stays empty and the assertion in
    // SetUp ends the test.
    std::string m_wc = m_repo.Ok() ? m_repo.CheckOut("wc") : std::string();
    std::vector<int32_t> m_sent;
};

// The second client tests the lock from outside. It asks for it once while the sheet is open and
// is shown the holder, then again after the cancel and gets it.
TEST_F(ConfigureSCCISheetTest, OpeningTakesTheLockAndCancelUnchangedSendsOnlyTheUnlock) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    std::unique_ptr<nb_record_road_client::CClient> other = LogOnOtherUser();
    ASSERT_FALSE(other->Failed()) << other->Failure();
    const std::vector<int32_t> sent = RunSheet([&](Sheet& sheet) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Configure SCC Integration");
        EXPECT_TRUE(sheet.HoldsEditLock());
        // No provider yet: Local Options alone.
        EXPECT_EQ(Captions(sheet), std::vector<std::string>{"Local Options"});
        // The argument true asks for the lock along with the data. A lock record in the answer is
        // the one already held by somebody else, so non-null means the request for it was refused.
        std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> theirs =
            FetchSCCConfiguration(*other, true);
        ASSERT_NE(theirs, nullptr) << other->Failure();
        EXPECT_NE(theirs->m_recordLock.Get(), nullptr);
        sheet.reject();
    });
    EXPECT_EQ(sent, (std::vector<int32_t>{kMsgGetSCC, kMsgUnlock}));
    // The text after << is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // The lock went back: the other client takes it.
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> after =
        FetchSCCConfiguration(*other, true);
    ASSERT_NE(after, nullptr);
    // No foreign lock in the answer: this request obtained it.
    EXPECT_EQ(after->m_recordLock.Get(), nullptr);
}

TEST_F(ConfigureSCCISheetTest, AnotherUsersLockHidesTheProjectPagesAndNothingIsUnlocked) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    std::unique_ptr<nb_record_road_client::CClient> other = LogOnOtherUser();
    // The other client takes the lock before the sheet opens, and stays logged on until the test
    // ends.
    ASSERT_NE(FetchSCCConfiguration(*other, true), nullptr) << other->Failure();
    const std::vector<int32_t> sent = RunSheet([&](Sheet& sheet) {
        EXPECT_FALSE(sheet.HoldsEditLock());
        ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "CVS"));
        // Without the lock, choosing a provider adds just the page with the user's own login. The
        // three project pages stay away, since their data could not be saved.
        EXPECT_EQ(Captions(sheet), (std::vector<std::string>{"Local Options", "User Options"}));
        sheet.reject();
    });
    // An unlock message here would concern a lock this client never had, so the one request is the
    // fetch.
    EXPECT_EQ(sent, std::vector<int32_t>{kMsgGetSCC});
}

TEST_F(ConfigureSCCISheetTest, MakeCurrentCvsLaysOutTheUserPageAndWarnsOfADoublePassword) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "CVS"));
        EXPECT_EQ(sheet.GetLocalPage()->GetCurrentEdit()->text().toStdString(), "CVS");
        EXPECT_TRUE(sheet.GetLocalPage()->GetDisableButton()->isEnabled());
        // With the lock held, choosing CVS brings the sheet from one page to five.
        EXPECT_EQ(Captions(sheet),
                  (std::vector<std::string>{"Local Options", "User Options", "Project Options",
                                            "Project Paths", "Check In Options"}));
        CConfigureSCCIUserPage* user = sheet.GetUserPage();
        ASSERT_TRUE(Activate(sheet, user));
        EXPECT_EQ(user->GetServerLabel()->text().toStdString(), "Project working path:");
        EXPECT_EQ(user->GetDatabaseLabel()->text().toStdString(), "Repository connection string: ");
        EXPECT_FALSE(user->GetDatabaseEdit()->isReadOnly());
        // There is no field for the user name because CVS carries it in the connection string,
        // like anna in ":pserver:anna@host:/cvsroot". The password field remains.
        EXPECT_FALSE(user->GetUserEdit()->isVisible());
        EXPECT_TRUE(user->GetPasswordEdit()->isVisible());
        EXPECT_EQ(user->GetPasswordEdit()->echoMode(), QLineEdit::Password);

        // Browse picks the working path with the folder dialog; cancelled,
        // nothing changes.
        CNBDesktopServicesRecorder desktop;
        // One name is queued for two calls of OnBrowse. The first takes it, the second finds none
        // and acts as a cancelled dialog, which is why two dialogs are counted but the path stays
        // the same.
        desktop.QueueFileName(QString::fromStdString(m_wc));
        user->OnBrowse();
        EXPECT_EQ(user->GetServerEdit()->text().toStdString(), m_wc);
        // Browse writes the path to the configuration at once, without waiting for the page to be
        // left.
        EXPECT_STREQ(sheet.GetConfiguration()->GetProviderProjectName().GetText(), m_wc.c_str());
        user->OnBrowse();
        EXPECT_EQ(user->GetServerEdit()->text().toStdString(), m_wc);
        EXPECT_EQ(desktop.m_fileDialogs.size(), 2u);

        // The warning needs a password in both places. In ":pserver:anna:s3cret@host:/cvsroot" it
        // stands between the user name and the @; with that root an empty password field does not
        // warn, and neither does a filled one with a root that names no password.
        struct Case {
            const char* root;
            const char* password;
            bool warns;
        };
        const Case cases[] = {
            {":pserver:anna:s3cret@host:/cvsroot", "s3cret", true},
            {":pserver:anna:s3cret@host:/cvsroot", "", false},
            {":pserver:anna@host:/cvsroot", "s3cret", false},
            {"/srv/cvsroot", "s3cret", false},
        };
        for (const Case& c : cases) {
            // Showing the page again starts a new activation, which allows the warning again.
            // Without it the cases after the first would run under the same activation.
            ASSERT_TRUE(Activate(sheet, user));
            MessageBoxes().Clear();
            user->GetDatabaseEdit()->setText(QString::fromLatin1(c.root));
            user->GetPasswordEdit()->setText(QString::fromLatin1(c.password));
            // Leaving warns; a second save of the same activation does not.
            ASSERT_TRUE(Activate(sheet, sheet.GetLocalPage()));
            user->SaveToConfiguration();
            const std::vector<std::string> expected =
                c.warns ? std::vector<std::string>{CConfigureSCCIUserPage::kCvsPasswordText}
                        : std::vector<std::string>{};
            EXPECT_EQ(MessageBoxes().Texts(), expected) << c.root << " " << c.password;
        }
        sheet.reject();
    });
}

// The handler is called while the page is still showing, so it has to work from the fields as
// typed and not from what was saved last. The second half relies on that, changing the root
// without leaving the page.
TEST_F(ConfigureSCCISheetTest, ValidateConnectionOverALocalRootAndAWrongOne) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        MessageBoxes().Clear();
        sheet.GetUserPage()->OnValidateConnection();
        EXPECT_EQ(MessageBoxes().Texts(),
                  std::vector<std::string>{CConfigureSCCIUserPage::kValidatedText});

        sheet.GetUserPage()->GetDatabaseEdit()->setText(
            QString::fromStdString(m_repo.Path("no-such-repository")));
        MessageBoxes().Clear();
        sheet.GetUserPage()->OnValidateConnection();
        ASSERT_EQ(MessageBoxes().Texts().size(), 1u);
        // For the missing repository the test asks for one message that is not the success text,
        // and leaves its wording open.
        EXPECT_NE(MessageBoxes().Texts().front(), CConfigureSCCIUserPage::kValidatedText);
        sheet.reject();
    });
}

TEST_F(ConfigureSCCISheetTest, ValidateConnectionOfTheAutomationOnlyProviderSaysItIsUnsupported) {
    // A provider is registered in two places: the installed providers' key maps its name to
    // another key, and that key holds the path of its library. The name written here is the one
    // the provider list shows.
    CNBKeyStore machine = MachineStore();
    ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, "Microsoft Visual SourceSafe",
                                "Software\\Microsoft\\SourceSafe"));
    ASSERT_TRUE(machine.SetText("Software\\Microsoft\\SourceSafe", kSCCServerPathValue,
                                "/opt/sourcesafe/ssscc.so"));
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "Microsoft Visual SourceSafe"));
        ASSERT_TRUE(Activate(sheet, sheet.GetUserPage()));
        MessageBoxes().Clear();
        sheet.GetUserPage()->OnValidateConnection();
        EXPECT_EQ(MessageBoxes().Texts(),
                  std::vector<std::string>{
                      "The Microsoft Visual SourceSafe provider is not currently supported."});

        // Browse locates the database's ini file.
        CNBDesktopServicesRecorder desktop;
        desktop.QueueFileName(QStringLiteral("/srv/vss/srcsafe.ini"));
        sheet.GetUserPage()->OnBrowse();
        // The recorder notes a file dialog as its title and its filter with a bar between them, so
        // this one comparison covers both.
        EXPECT_EQ(desktop.m_fileDialogs,
                  std::vector<QString>{QStringLiteral(
                      "Locate SourceSafe database | SourceSafe Database (*.ini);;All Files (*)")});
        EXPECT_EQ(sheet.GetUserPage()->GetDatabaseEdit()->text().toStdString(),
                  "/srv/vss/srcsafe.ini");
        EXPECT_TRUE(sheet.IsProjectDatabaseChanged());
        // Browse has marked the database as changed, so leaving asks whether to save. The queued
        // No answers that question, and the sheet closes without saving.
        MessageBoxes().QueueAnswer(kIdNo);
        sheet.reject();
        EXPECT_FALSE(sheet.isVisible());
    });
}

// A scripted command line tool stands in for the provider's own, so the test decides which
// databases it reports and can read afterwards how it was called.
TEST_F(ConfigureSCCISheetTest, SourceOffSiteListsTheServersDatabasesAndSavesTheChosenOne) {
    CNBFakeSccToolHome home;
    ASSERT_TRUE(home.Ok());
    CNBFakeSccTool tool;
    ASSERT_TRUE(tool.Install(home.ToolFolder(), "soscmd"));
    CNBKeyStore machine = home.Machine();
    ASSERT_TRUE(CNBFakeSccTool::RegisterSos(machine, home.ToolFolder()));
    ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, "SourceOffSite",
                                "Software\\SourceOffSite\\SourceOffSite"));
    // The reply is given to a call that contains this word. Its two lines become two entries in
    // the list; the newline at the end adds no third.
    CNBFakeSccTool::Reply databases;
    databases.m_strMatch = "GetDatabases";
    databases.m_strOutput = "Main\nTest\n";
    tool.AddReply(databases);
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "SourceOffSite"));
        CConfigureSCCIUserPage* user = sheet.GetUserPage();
        ASSERT_TRUE(Activate(sheet, user));
        EXPECT_EQ(user->GetServerLabel()->text().toStdString(), "Server:");
        EXPECT_TRUE(user->GetPortEdit()->isVisible());
        EXPECT_TRUE(user->GetDatabaseList()->isVisible());
        EXPECT_FALSE(user->GetDatabaseEdit()->isVisible());
        user->GetServerEdit()->setText(QStringLiteral("sos.example.com"));
        user->GetPortEdit()->setText(QStringLiteral("8890"));
        // Shown again, the page asks the server of its fields.
        ASSERT_TRUE(Activate(sheet, sheet.GetLocalPage()));
        ASSERT_TRUE(Activate(sheet, user));
        ASSERT_EQ(user->GetServerEdit()->text().toStdString(), "sos.example.com");
        ASSERT_EQ(user->GetDatabaseList()->count(), 2);
        EXPECT_EQ(user->GetDatabaseList()->itemText(1).toStdString(), "Test");
        // Index 1 is "Test", the second line of the reply. It is not the first entry, so finding
        // it saved shows that the choice was used.
        user->GetDatabaseList()->setCurrentIndex(1);
        sheet.GetOkButton()->click();
    });
    bool asked = false;
    // Each call's arguments are joined with spaces before the search, so it does not matter how
    // the tool's command line was split. Both texts must occur in the same call; finding them in
    // two different ones does not count.
    for (const CNBFakeSccTool::Call& call : tool.ReadCalls()) {
        std::string line;
        for (const std::string& argument : call.m_argv) {
            line += argument + " ";
        }
        asked = asked || (line.find("GetDatabases") != std::string::npos &&
                          line.find("sos.example.com:8890") != std::string::npos);
    }
    EXPECT_TRUE(asked);
    // The server and port fields are stored together, joined by a colon.
    EXPECT_EQ(StoredProjectName(), "sos.example.com:8890");
    ASSERT_NE(Doc().GetUserDisplaySettings(), nullptr);
    EXPECT_STREQ(Doc().GetUserDisplaySettings()->GetSccDatabasePath().GetText(), "Test");
}

// The scripted provider library's setters, through a handle of the test's
// own that keeps its script loaded while the sheet's controller loads it.
class ScriptedProvider {
public:
    // Loading a library that is already loaded gives the same copy with one more reference. A
    // setter called through this handle therefore changes the state that the sheet's controller
    // sees when it loads the same path.
    ScriptedProvider() : m_handle(dlopen(NB_SHEET_TEST_PROVIDER, RTLD_NOW | RTLD_LOCAL)) {}
    ~ScriptedProvider() {
        // Loading may have failed, and Ok() is checked only later by the test, so the destructor
        // has to allow for a null handle.
        if (m_handle != nullptr) {
            dlclose(m_handle);
        }
    }
    bool Ok() const { return m_handle != nullptr; }
    template <typename Fn>
    Fn Get(const char* name) const {
        // dlsym returns an untyped pointer, so the compiler cannot check Fn. It must be the exact
        // signature of the named function, and the name must be one the library exports.
        return reinterpret_cast<Fn>(dlsym(m_handle, name));
    }

private:
    void* m_handle;
};

TEST_F(ConfigureSCCISheetTest, BrasswickPathsComeFromTheChosenBranchWithTheBranchInFront) {
    ScriptedProvider provider;
    ASSERT_TRUE(provider.Ok()) << dlerror();
    // The resets come before the setters, so the script starts from a known state and keeps what
    // is set next.
    provider.Get<void (*)()>("NBTestScc_Reset")();
    provider.Get<void (*)()>("NBTestScc_ResetBrasswick")();
    // Diff, history, query info, populate list.
    provider.Get<void (*)(int32_t)>("NBTestScc_SetCapabilities")(0x4 | 0x8 | 0x80 | 0x2000000);
    // These become the branch list's entries in this order, which makes "dev" index 1 below.
    for (const char* name : {"main", "dev"}) {
        provider.Get<void (*)(const char*, int32_t)>("NBTestScc_AddListName")(name, 1);
    }
    CNBKeyStore machine = MachineStore();
    ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, "Brasswick SCM SCCI",
                                "Software\\Brasswick\\SCCI"));
    ASSERT_TRUE(
        machine.SetText("Software\\Brasswick\\SCCI", kSCCServerPathValue, NB_SHEET_TEST_PROVIDER));
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        // CVS's tree first: another provider made current shows its own.
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        ASSERT_TRUE(Activate(sheet, sheet.GetPathsPage()));
        ASSERT_GT(sheet.GetPathsPage()->GetTree()->topLevelItemCount(), 0);
        // The first item of the CVS tree is remembered so that the loop further down can show it
        // is gone after the change of provider.
        const QString cvsTop = sheet.GetPathsPage()->GetTree()->topLevelItem(0)->text(0);
        ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "Brasswick SCM SCCI"));
        // Set in the configuration directly, because this provider's database field is read-only
        // and the test could not stand in for a user typing there.
        sheet.GetConfiguration()->SetProjectName("scm.test:7300::main::/src");
        CConfigureSCCIUserPage* user = sheet.GetUserPage();
        ASSERT_TRUE(Activate(sheet, user));
        EXPECT_TRUE(user->GetUserEdit()->isVisible());
        EXPECT_TRUE(user->GetDatabaseEdit()->isReadOnly());
        user->GetUserEdit()->setText(QStringLiteral("ann"));
        user->GetPasswordEdit()->setText(QStringLiteral("s3cret"));

        CConfigureSCCIDBPage* paths = sheet.GetPathsPage();
        ASSERT_TRUE(Activate(sheet, paths));
        EXPECT_TRUE(paths->GetBranchList()->isVisible());
        ASSERT_EQ(paths->GetBranchList()->count(), 2) << paths->GetMessage()->text().toStdString();
        for (int i = 0; i < paths->GetTree()->topLevelItemCount(); ++i) {
            EXPECT_NE(paths->GetTree()->topLevelItem(i)->text(0), cvsTop);
        }
        // "dev" is chosen instead of the first branch, so a prefix taken from a default would
        // show. The handler is called directly after the choice.
        paths->GetBranchList()->setCurrentIndex(1);
        paths->OnBranchChanged();
        ASSERT_GT(paths->GetTree()->topLevelItemCount(), 0);
        // Taken after the branch change and not before it, since the tree may be filled anew and
        // an older item pointer would then be invalid.
        QTreeWidgetItem* top = paths->GetTree()->topLevelItem(0);
        paths->GetTree()->setCurrentItem(top);
        const int before = paths->GetSelected()->count();
        paths->OnAdd();
        ASSERT_EQ(paths->GetSelected()->count(), before + 1);
        // The list entry is the branch, two colons and the item's text: an item "src" under this
        // branch would be listed as "dev::src".
        EXPECT_FALSE(paths->GetSelected()
                         ->findItems(QStringLiteral("dev::") + top->text(0), Qt::MatchExactly)
                         .isEmpty());
        sheet.reject();
    });
}

// Two runs differ in nothing but the capabilities the provider reports. Browse follows them, while
// the layout of the user page is expected to be the same in both.
TEST_F(ConfigureSCCISheetTest, PerforceBrowseNeedsTheProvidersCapability) {
    ScriptedProvider provider;
    ASSERT_TRUE(provider.Ok()) << dlerror();
    CNBKeyStore machine = MachineStore();
    ASSERT_TRUE(
        machine.SetText(kSCCInstalledProvidersKeyPath, "Perforce SCM", "Software\\Perforce\\SCCI"));
    ASSERT_TRUE(
        machine.SetText("Software\\Perforce\\SCCI", kSCCServerPathValue, NB_SHEET_TEST_PROVIDER));
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    struct Case {
        int32_t capabilities;
        bool browse;
    };
    for (const Case c : {Case{0x10000000, true}, Case{0, false}}) {
        // The library stays loaded across both cases, so its state is reset before each one and
        // the second does not inherit the first one's capabilities.
        provider.Get<void (*)()>("NBTestScc_Reset")();
        provider.Get<void (*)(int32_t)>("NBTestScc_SetCapabilities")(c.capabilities);
        RunSheet([&](Sheet& sheet) {
            ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "Perforce SCM"));
            CConfigureSCCIUserPage* user = sheet.GetUserPage();
            ASSERT_TRUE(Activate(sheet, user));
            EXPECT_EQ(user->GetBrowseButton()->isEnabled(), c.browse) << c.capabilities;
            EXPECT_TRUE(user->GetUserEdit()->isReadOnly());
            EXPECT_FALSE(user->GetPasswordEdit()->isVisible());
            EXPECT_TRUE(sheet.GetTemplatePage() != nullptr);
            ASSERT_TRUE(Activate(sheet, sheet.GetTemplatePage()));
            // This choice is offered here but hidden for CVS, as the test that saves a CVS
            // configuration expects.
            EXPECT_TRUE(sheet.GetTemplatePage()->GetRetrieveAll()->isVisible());
            sheet.reject();
        });
    }
}

// The provider gives the same answer in each case, and the sheet has to distribute it by provider.
// What differs is the field shown, the database path stored and whether the provider's user name
// is taken.
TEST_F(ConfigureSCCISheetTest, TheProvidersBrowseAnswerGoesWhereTheKindKeepsIt) {
    ScriptedProvider provider;
    ASSERT_TRUE(provider.Ok()) << dlerror();
    struct Case {
        const char* provider;
        const char* key;
        const char* shown;     // the database edit afterwards
        const char* database;  // the record's database path afterwards
        const char* user;      // the record's user name afterwards
    };
    // PVCS shows its location (the path's third "?" field, with backslashes)
    // and the project.
    const Case cases[] = {
        {"StarTeam Source Code Control", "Software\\StarTeam\\SCCI", "aux?db?/x/y?", "aux?db?/x/y?",
         "bob"},
        {"ClearCase", "Software\\ClearCase\\SCCI", "/views/local", "/views/local", "ann"},
        {"ComponentSoftware RCS", "Software\\RCS\\SCCI", "aux?db?/x/y?", "aux?db?/x/y?", ""},
        {"PVCS Source Control", "Software\\PVCS\\SCCI", "\\x\\y\\the-project", "aux?db?/x/y?",
         "ann"},
    };
    CNBKeyStore machine = MachineStore();
    // The four names are registered with the same scripted library, so any difference between the
    // cases comes from the sheet's treatment of the name.
    for (const Case& c : cases) {
        ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, c.provider, c.key));
        ASSERT_TRUE(machine.SetText(c.key, kSCCServerPathValue, NB_SHEET_TEST_PROVIDER));
    }
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    for (const Case& c : cases) {
        provider.Get<void (*)()>("NBTestScc_Reset")();
        // The answer consists of a user, a project, a local path and an auxiliary path. The values
        // all differ, so a value that ends up in the wrong place is noticed.
        provider.Get<void (*)(const char*, const char*, const char*, const char*)>(
            "NBTestScc_SetBrowseAnswer")("bob", "the-project", "/views/local", "aux?db?/x/y?");
        RunSheet([&](Sheet& sheet) {
            ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, c.provider));
            CConfigureSCCIUserPage* user = sheet.GetUserPage();
            ASSERT_TRUE(Activate(sheet, user));
            // A name other than the provider's "bob" is saved before browsing. Afterwards "bob"
            // means the answer replaced it, "ann" that it was kept and an empty name that it was
            // cleared.
            user->GetUserEdit()->setText(QStringLiteral("ann"));
            user->SaveToConfiguration();
            MessageBoxes().Clear();
            user->OnBrowse();
            EXPECT_TRUE(MessageBoxes().Texts().empty()) << MessageBoxes().Texts().front();
            EXPECT_TRUE(sheet.IsProjectDatabaseChanged()) << c.provider;
            // For PVCS the shown text is built from the answer: "aux?db?/x/y?" has "/x/y" as its
            // third field, which turns into "\x\y", and the project follows to give
            // "\x\y\the-project". The configuration still stores the path unchanged.
            EXPECT_EQ(user->GetDatabaseEdit()->text().toStdString(), c.shown) << c.provider;
            // Leaving the page writes the record.
            ASSERT_TRUE(Activate(sheet, sheet.GetLocalPage()));
            const CSCCIConfiguration* record = sheet.GetConfiguration();
            EXPECT_STREQ(record->GetProviderProjectName().GetText(), "the-project") << c.provider;
            EXPECT_STREQ(record->GetDatabasePath().GetText(), c.database) << c.provider;
            EXPECT_STREQ(record->GetUserName().GetText(), c.user) << c.provider;
            sheet.reject();
        });
    }
}

// Follows one save through its three destinations: the project name in the client's own store, the
// paths and options that another user reads, and the login that only the same user gets back.
TEST_F(ConfigureSCCISheetTest, OkSendsTheProjectPartThatASecondClientReadsBack) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    // As a tab that could not reach the provider left it: the save resets it.
    NBSetSCCProviderReachable(false);
    // Filled inside the step, because the list widget cannot be read once the sheet has ended.
    std::vector<std::string> listed;
    int32_t event = -1;
    const std::vector<int32_t> sent = RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        sheet.GetUserPage()->GetPasswordEdit()->setText(QStringLiteral("cvs-secret"));

        CConfigureSCCIDBPage* paths = sheet.GetPathsPage();
        ASSERT_TRUE(Activate(sheet, paths));
        ASSERT_TRUE(paths->GetTree()->isEnabled()) << paths->GetMessage()->text().toStdString();
        ASSERT_GT(paths->GetTree()->topLevelItemCount(), 0);
        QTreeWidgetItem* top = paths->GetTree()->topLevelItem(0);
        paths->GetTree()->setCurrentItem(top);
        // The shared project may already hold paths of other tests, so the check is for one more
        // entry.
        const int before = paths->GetSelected()->count();
        paths->OnAdd();
        // The same path again adds nothing.
        paths->OnAdd();
        ASSERT_EQ(paths->GetSelected()->count(), before + 1);
        for (int row = 0; row < paths->GetSelected()->count(); ++row) {
            listed.push_back(paths->GetSelected()->item(row)->text().toStdString());
        }

        CConfigureSCCICheckinTemplatePage* options = sheet.GetTemplatePage();
        ASSERT_TRUE(Activate(sheet, options));
        options->GetTemplateEdit()->SetText(CNBString("Fixes %DNUM%"));
        EXPECT_FALSE(options->GetRetrieveAll()->isVisible());
        // Retrieving by directory is the opposite of fetching the directories at once, so it is
        // read back below as m_bGetAllDirsAtOnce being false.
        options->GetRetrieveByDirectory()->setChecked(true);

        CConfigureSCCICheckinOptionsPage* checkin = sheet.GetCheckinPage();
        ASSERT_TRUE(Activate(sheet, checkin));
        ASSERT_GT(checkin->GetEventList()->count(), 1);
        checkin->GetEventList()->setCurrentIndex(1);
        event = checkin->GetEventList()->currentData().toInt();
        checkin->GetIncludeFixEvent()->setChecked(false);
        sheet.GetOkButton()->click();
    });
    // Neither an unlock nor a separate save of the login follows: message 59 carries both parts
    // and gives up the lock, as the end of this test confirms.
    EXPECT_EQ(sent, (std::vector<int32_t>{kMsgGetSCC, kMsgSaveSCC}));
    EXPECT_TRUE(NBIsSCCProviderReachable());
    // The document keeps a CVS controller of what was saved.
    ASSERT_NE(Doc().GetSCCController(), nullptr);

    EXPECT_EQ(StoredProjectName(), m_wc);
    std::unique_ptr<nb_record_road_client::CClient> other = LogOnOtherUser();
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> theirs =
        FetchSCCConfiguration(*other, false);
    ASSERT_NE(theirs, nullptr) << other->Failure();
    const SCCIProjectPathRecordList* paths = theirs->m_sccPaths.Get();
    ASSERT_NE(paths, nullptr);
    std::vector<std::string> stored;
    // Positions in this list start at 1 and include the count itself.
    for (uint32_t i = 1; i <= paths->GetCount(); ++i) {
        stored.push_back(paths->GetAt(i)->GetProjectPath().GetText());
    }
    // Compares the full list, including paths that were there before, and so also checks that the
    // save kept their order.
    EXPECT_EQ(stored, listed);
    const CNBSccSpecificDbOptions* options = theirs->m_sccOptions.Get();
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options->m_strCheckInCommentsTemplate.GetText(), "Fixes %DNUM%");
    EXPECT_FALSE(options->m_bGetAllDirsAtOnce);
    EXPECT_FALSE(options->m_bIncludeFixEventOption);
    EXPECT_EQ(options->m_nFixEventId, event);
    // The user's own login, at the user's next logon.
    m_client->CloseProject();
    std::unique_ptr<nb_record_road_client::CClient> me = LogOnSecondClient();
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> mine =
        FetchSCCConfiguration(*me, false);
    ASSERT_NE(mine, nullptr) << me->Failure();
    const CUserDisplaySettings* login = mine->m_displaySettings.Get();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(std::string(login->GetSccDatabasePath().GetText()), m_repo.Root());
    EXPECT_STREQ(login->GetSccPassword().GetText(), "cvs-secret");
    // The lock went with the save.
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> locked =
        FetchSCCConfiguration(*other, true);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->m_recordLock.Get(), nullptr);
}

// The item of an absolute folder, found through the browser's own paths.
QTreeWidgetItem* ItemOfFolder(CSourceTreeControllerBase& browser, QTreeWidget& tree,
                              QTreeWidgetItem* below, const std::string& folder) {
    // Goes depth first and compares each child before searching below it. Folders are compared by
    // the path the browser builds, not by the item's text, which may be just a part of it. Only
    // items already in the tree are visited, and null means none matched.
    for (int i = 0; i < below->childCount(); ++i) {
        QTreeWidgetItem* child = below->child(i);
        if (browser.BuildFullPath(&tree, child).GetText() == folder) {
            return child;
        }
        if (QTreeWidgetItem* found = ItemOfFolder(browser, tree, child, folder)) {
            return found;
        }
    }
    return nullptr;
}

// The path goes through both trees: it is picked in the sheet, stored with a trailing slash, and
// has to come back as a folder in the tree used for attaching files.
TEST_F(ConfigureSCCISheetTest, TheCvsPathAddedIsTheOneTheAttachTreeFinds) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    std::string added;
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        CConfigureSCCIDBPage* paths = sheet.GetPathsPage();
        ASSERT_TRUE(Activate(sheet, paths));
        ASSERT_NE(sheet.GetController(), nullptr);
        CSourceTreeControllerBase* browser = sheet.GetController()->GetTreeController();
        ASSERT_NE(browser, nullptr);
        QTreeWidget* tree = paths->GetTree();
        // The search looks at the children of the item it is given, so it starts at the invisible
        // root to include the top level items.
        QTreeWidgetItem* wc = ItemOfFolder(*browser, *tree, tree->invisibleRootItem(), m_wc);
        ASSERT_NE(wc, nullptr) << m_wc;
        ASSERT_GT(tree->topLevelItemCount(), 0);
        EXPECT_EQ(tree->topLevelItem(0)->text(0).left(1), QStringLiteral("/"));
        tree->setCurrentItem(wc);
        paths->OnAdd();
        ASSERT_GT(paths->GetSelected()->count(), 0);
        const QList<QListWidgetItem*> found =
            paths->GetSelected()->findItems(QString::fromStdString(m_wc + "/"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        added = found.front()->text().toStdString();
        sheet.GetOkButton()->click();
    });
    // A step that stopped early leaves this text empty. The check ends the test here, before a
    // missing path is looked for in the attach tree.
    ASSERT_EQ(added, m_wc + "/");
    // The document's controller of what was saved shows that folder for attach.
    CSCCIControllerBase* controller = Doc().GetSCCController();
    ASSERT_NE(controller, nullptr);
    CSCCIResult result;
    // The controller's project is opened before its tree is filled. It is the controller kept in
    // the document, not the one the sheet used.
    ASSERT_TRUE(controller->OpenProject(nullptr, &result)) << result.GetMessage().GetText();
    QTreeWidget attach;
    controller->PopulateSourceDirectoryTreeForAttach(true, &attach, &result);
    EXPECT_EQ(result.GetCode(), kSCCResultOk);
    // Other tests' paths in the shared project may show beside it.
    std::vector<std::string> tops;
    for (int i = 0; i < attach.topLevelItemCount(); ++i) {
        tops.push_back(attach.topLevelItem(i)->text(0).toStdString());
    }
    // The attach tree shows the folder without the trailing slash it was stored with, hence the
    // comparison with m_wc alone.
    EXPECT_NE(std::find(tops.begin(), tops.end(), m_wc), tops.end()) << m_wc;
}

TEST_F(ConfigureSCCISheetTest, AddRefusesAPathOverTheLimit) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        CConfigureSCCIDBPage* paths = sheet.GetPathsPage();
        ASSERT_TRUE(Activate(sheet, paths));
        ASSERT_GT(paths->GetTree()->topLevelItemCount(), 0);
        // Folders whose paths (the name and the separator) are at the limit
        // and one character over it.
        struct Case {
            // The separator counts towards the limit. With the 4000 characters the message names,
            // a name of 3999 gives a path of exactly 4000 and is added, while a name of 4000 gives
            // 4001 and is refused.
            int nameLength;
            bool added;
        };
        for (const Case c : {Case{CConfigureSCCIDBPage::kMaxPathLength - 1, true},
                             Case{CConfigureSCCIDBPage::kMaxPathLength, false}}) {
            auto* folder =
                new QTreeWidgetItem(QStringList(QString(c.nameLength, QLatin1Char('d'))));
            // The tree widget takes ownership of the item, so nothing here deletes it.
            paths->GetTree()->addTopLevelItem(folder);
            paths->GetTree()->setCurrentItem(folder);
            const int before = paths->GetSelected()->count();
            MessageBoxes().Clear();
            paths->OnAdd();
            EXPECT_EQ(paths->GetSelected()->count(), before + (c.added ? 1 : 0)) << c.nameLength;
            const std::vector<std::string> refused{
                "The project path specified exceeds the maximum length of 4000 characters."};
            EXPECT_EQ(MessageBoxes().Texts(), c.added ? std::vector<std::string>{} : refused);
        }
        sheet.reject();
    });
}

TEST_F(ConfigureSCCISheetTest, AFixEventThatIsGoneSelectsNoneAndSaysSo) {
    // Another client stores a fix event no workflow event has.
    {
        // The inner block logs the other client off before the sheet is opened.
        std::unique_ptr<nb_record_road_client::CClient> other = LogOnOtherUser();
        // Fetched with the lock, since the save that follows is made under it. The answer also
        // supplies the login that is sent back unchanged.
        std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> held =
            FetchSCCConfiguration(*other, true);
        ASSERT_NE(held, nullptr);
        CNBSccSpecificDbOptions options;
        options.m_bIncludeFixEventOption = true;
        options.m_nFixEventId = 424242;
        CNBRequestSaveSCCIConfigurationData save;
        // The request is given the addresses of objects that stay with this block, so options and
        // held have to outlive the call of Ask.
        save.m_sccOptions.Lend(&options);
        save.m_displaySettings.Lend(held->m_displaySettings.Get());
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(other->Ask(save, answer, "save fix event")) << other->Failure();
    }
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "CVS"));
        MessageBoxes().Clear();
        CConfigureSCCICheckinOptionsPage* checkin = sheet.GetCheckinPage();
        ASSERT_TRUE(Activate(sheet, checkin));
        EXPECT_EQ(checkin->GetEventList()->currentText().toStdString(), "<none>");
        // The placeholder entry carries -1 as its id, where a real entry carries its event's id.
        EXPECT_EQ(checkin->GetEventList()->currentData().toInt(), -1);
        // The missing event changes only the selection; the stored choice to include a fix event
        // is still shown.
        EXPECT_TRUE(checkin->GetIncludeFixEvent()->isChecked());
        EXPECT_EQ(MessageBoxes().Texts(),
                  std::vector<std::string>{CConfigureSCCICheckinOptionsPage::kEventGoneText});
        sheet.reject();
    });
}

// Nobody else holds the lock in this test. The sheet goes without it because the user's group is
// denied the right to configure, and then behaves as it does under another user's lock.
TEST_F(ConfigureSCCISheetTest, WithoutTheConfigureRightOnlyTheLoginIsSavedThroughTheSettings) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    const std::string login = Login() + "-n";
    ASSERT_TRUE(NBAddUserOfNewGroup(Doc(), login + "-g", {kSCCIRightConfigure}, {}, login,
                                    "pass-" + login));
    // The new client uses the same preferences folder as the one it replaces, so StoredProjectName
    // still reads the right store below.
    m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
    ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), login, "pass-" + login))
        << m_client->Failure();
    const std::vector<int32_t> sent = RunSheet([&](Sheet& sheet) {
        EXPECT_FALSE(sheet.HoldsEditLock());
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        EXPECT_EQ(Captions(sheet), (std::vector<std::string>{"Local Options", "User Options"}));
        sheet.GetUserPage()->GetPasswordEdit()->setText(QStringLiteral("mine"));
        sheet.GetOkButton()->click();
    });
    // The user's own lock first: the settings are saved under it.
    EXPECT_EQ(sent,
              (std::vector<int32_t>{kMsgGetSCC, kMsgGetDisplaySettings, kMsgSaveDisplaySettings}));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(StoredProjectName(), m_wc);
    // Ends the user's logon, which has to happen before the second client can log on under the
    // same name.
    m_client->CloseProject();
    std::unique_ptr<nb_record_road_client::CClient> again =
        LogOnSecondClient(login, "pass-" + login);
    std::unique_ptr<CNBRequestGetSCCIConfigurationDataResp> theirs =
        FetchSCCConfiguration(*again, false);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(theirs->m_displaySettings.Get(), nullptr);
    EXPECT_EQ(std::string(theirs->m_displaySettings.Get()->GetSccDatabasePath().GetText()),
              m_repo.Root());
    EXPECT_STREQ(theirs->m_displaySettings.Get()->GetSccPassword().GetText(), "mine");
}

TEST_F(ConfigureSCCISheetTest, TheUserPageSaysWhichSourceControlRightsTheUserLacks) {
    struct Case {
        int32_t denied;
        const char* warning;
    };
    const Case cases[] = {
        {kSCCIRightSeeTab, CConfigureSCCIUserPage::kNoSeeRightText},
        {kSCCIRightPerformActions, CConfigureSCCIUserPage::kNoActionRightText},
    };
    // A login and group are made for each denied right, with the right's number in the name so
    // that the two cases do not collide on the server.
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(LogOnClient());
        const std::string login = Login() + "-r" + std::to_string(c.denied);
        ASSERT_TRUE(
            NBAddUserOfNewGroup(Doc(), login + "-g", {c.denied}, {}, login, "pass-" + login));
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), login, "pass-" + login))
            << m_client->Failure();
        // The warning is read after a provider has been made current, as there is no user page
        // before that.
        RunSheet([&](Sheet& sheet) {
            ASSERT_NO_FATAL_FAILURE(MakeCurrent(sheet, "CVS"));
            ASSERT_TRUE(Activate(sheet, sheet.GetUserPage()));
            EXPECT_EQ(sheet.GetUserPage()->GetWarning()->text().toStdString(), c.warning);
            sheet.reject();
        });
        // Leaves a client that is not logged on, as at the start of a test, so the next round can
        // log on the usual user again.
        m_client->CloseProject();
        m_client = std::make_unique<CNBHeadlessClient>(m_prefs.Root());
    }
}

// The first run saves a login, so the document has something to go back to. The second changes the
// root, meets the question twice and leaves without saving.
TEST_F(ConfigureSCCISheetTest, CancelAfterNoRestoresTheDocumentsLoginAndHelpOpensItsTopic) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    // A CVS controller in the document first, as after an earlier OK.
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        sheet.GetOkButton()->click();
    });
    ASSERT_NE(Doc().GetSCCController(), nullptr);
    // Drops what the first run showed, so the texts compared below belong to the second one.
    MessageBoxes().Clear();
    // The answers are used in the order queued: the first reject gets Cancel, the second No.
    MessageBoxes().QueueAnswer(kIdCancel);
    MessageBoxes().QueueAnswer(kIdNo);
    const std::vector<int32_t> sent = RunSheet([&](Sheet& sheet) {
        sheet.GetHelpButton()->click();
        ASSERT_TRUE(Activate(sheet, sheet.GetUserPage()));
        sheet.GetUserPage()->GetDatabaseEdit()->setText(QStringLiteral("/elsewhere"));
        // Cancel in the question keeps the sheet; No leaves it.
        sheet.reject();
        EXPECT_TRUE(sheet.isVisible());
        sheet.reject();
    });
    // Answering No still gives back the lock taken at opening, but sends no save.
    EXPECT_EQ(sent, (std::vector<int32_t>{kMsgGetSCC, kMsgUnlock}));
    EXPECT_EQ(MessageBoxes().Texts(),
              (std::vector<std::string>{Sheet::kChangesText, Sheet::kChangesText}));
    ASSERT_FALSE(MessageBoxes().Boxes().empty());
    // The third button of this box is Cancel, so pressing Enter without reading keeps the sheet
    // and its changes.
    EXPECT_EQ(MessageBoxes().Boxes().front().style,
              static_cast<uint32_t>(kMbYesNoCancel | kMbIconExclamation | kMbDefButton3));
    ASSERT_NE(Doc().GetUserDisplaySettings(), nullptr);
    // The root saved by the first run is in the document, not "/elsewhere" from the abandoned
    // edit.
    EXPECT_EQ(std::string(Doc().GetUserDisplaySettings()->GetSccDatabasePath().GetText()),
              m_repo.Root());
    EXPECT_EQ(m_client->m_helpPages, std::vector<std::string>{"Configure_SCC_user.html"});
}

TEST_F(ConfigureSCCISheetTest, OkWithoutAChangeSendsOnlyTheUnlock) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    // Saved once as every page shows it (the suite's tests share a project).
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        // Visiting each page lets it write its values back in its own form. After this save the
        // stored data equals what the pages show, which the second run needs to count as
        // unchanged.
        for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
            ASSERT_TRUE(sheet.SetActivePage(i)) << i;
        }
        sheet.GetOkButton()->click();
    });
    ASSERT_NE(Doc().GetSCCController(), nullptr);
    MessageBoxes().Clear();
    const std::vector<int32_t> sent = RunSheet([&](Sheet& sheet) {
        // Every page shown and left writes back what it showed.
        for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
            ASSERT_TRUE(sheet.SetActivePage(i)) << i;
        }
        // Asked after the pages have been left, so a page that writes back something other than it
        // read would show up here.
        EXPECT_FALSE(sheet.HasChanges(false));
        sheet.GetOkButton()->click();
    });
    // OK without a change ends like Cancel on the wire: the lock is returned and nothing is saved.
    EXPECT_EQ(sent, (std::vector<int32_t>{kMsgGetSCC, kMsgUnlock}));
    EXPECT_TRUE(MessageBoxes().Texts().empty()) << MessageBoxes().Texts().front();
    // The controller of the earlier save must survive an OK that had nothing to save.
    ASSERT_NE(Doc().GetSCCController(), nullptr);
}

TEST_F(ConfigureSCCISheetTest, DisableSavesAtOnceAndGreysCancel) {
    ASSERT_NO_FATAL_FAILURE(LogOnClient());
    RunSheet([&](Sheet& sheet) {
        ASSERT_NO_FATAL_FAILURE(PointAtCvs(sheet, m_repo.Root()));
        sheet.GetOkButton()->click();
    });
    std::string name;
    // Confirms that a provider is stored to begin with; otherwise the empty name found later would
    // prove nothing.
    ASSERT_TRUE(UserStore().GetText(kSCCClientKeyPath, kSCCProviderNameValue, name));
    EXPECT_EQ(name, "CVS");

    // Disable asks for confirmation, and the answer has to be waiting before the button is clicked
    // inside the step.
    MessageBoxes().QueueAnswer(kIdYes);
    RunSheet([&](Sheet& sheet) {
        CConfigureSCCILocalPage* local = sheet.GetLocalPage();
        ASSERT_TRUE(Activate(sheet, local));
        EXPECT_EQ(local->GetCurrentEdit()->text().toStdString(), "CVS");
        local->GetDisableButton()->click();
        // Disabling has already been stored, so there is nothing left for Cancel to take back.
        EXPECT_FALSE(sheet.GetCancelButton()->isEnabled());
        EXPECT_EQ(Captions(sheet), std::vector<std::string>{"Local Options"});
        // Saved already, before OK.
        std::string now;
        ASSERT_TRUE(UserStore().GetText(kSCCClientKeyPath, kSCCProviderNameValue, now));
        // The value is still present in the store, as the read succeeds, but its text is now
        // empty.
        EXPECT_EQ(now, "");
        // Leaving by reject is refused in this state just as the button is, so the step has to
        // finish with OK.
        sheet.reject();
        EXPECT_TRUE(sheet.isVisible());
        sheet.GetOkButton()->click();
    });
    EXPECT_EQ(MessageBoxes().Texts().front(), CConfigureSCCILocalPage::kDisableText);
    // The document gives up its controller too, so the client no longer works with the disabled
    // provider.
    EXPECT_EQ(Doc().GetSCCController(), nullptr);
}

}  // namespace nb_configure_scci_sheet_test
