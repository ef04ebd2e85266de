// Closing the main window on a home whose built-in Administrator starts
// with an empty password: the warning, its Yes opening the user dialog for
// Administrator (under his present name when he was renamed), "Don't ask me
// about this again" switching the warning off on the server for good, and
// no warning for a user administrator; the blank communications password's
// warning opening the server options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_utility_win.h"
#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/admin/kh_server_options_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "client/widgets/message_box_recorder.h"
#include "common/registry/program_keys.h"
#include "platform/registry/key_store.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_kh_closing_check_test {

// Each test logs the document on, closes a new main window over it and answers the dialogs of that
// close with queued steps. The outcome is read from the order of the dialog titles, from values
// the steps copied out, and from options fetched again from the server. The servers and their home
// are shared by the whole suite, so the tests leave the Administrator's warning switched on and
// his name as they found it. The empty first password has to be in the home's key store before the
// servers start.
constexpr char kWarningStart[] = "WARNING: All installations of the Keyholm use";

class KHClosingCheckTest : public NBKeyholmAdminSuite {
protected:
    // The run helper gives the Administrator a random first password unless
    // the home holds one already: here an empty one.
    static void SetUpTestSuite() {
        // The order counts: the constructed helper has the home whose registry folder is written
        // to here, and a value written after Start would come too late for the first password.
        s_pServers = new NBRunHelperServers();
        CNBKeyStore store(NBRegHive::kMachine, s_pServers->Home().Path("registry"));
        // The result is only kept here. SetUp asserts it for each test, so a failed write shows as
        // such and not as a missing warning.
        s_bSeeded = store.SetValue(GetProgramKeyPath(NBProgram::kAccountServer),
                                   "InitialAdminPassword", CNBRegValue::Text(""));
        s_pServers->Start();
    }
    void SetUp() override {
        // The seeding above reaches only the home of the helper's own servers, so against others
        // the empty password could not be relied on. The skip comes before the base SetUp, so no
        // document is made.
        if (std::getenv("NIMBRA_TEST_SERVER_PORT") != nullptr) {
            GTEST_SKIP() << "servers started by hand have a home of their own";
        }
        NBKeyholmAdminSuite::SetUp();
        ASSERT_TRUE(s_bSeeded);
        // The precondition of the whole suite: with any other password the close would have
        // nothing to warn about.
        ASSERT_TRUE(AdminPassword().empty());
    }

    // Closes a new main window over the document; each dialog the close
    // runs is handed to the next step.
    std::vector<std::string> CloseWindow(std::vector<CNBScriptedModalRunner::Step> steps) {
        // The runner has to exist, with its steps queued, before the window closes. Steps are used
        // in order, the first for the first dialog.
        CNBScriptedModalRunner runner;
        for (auto& step : steps) {
            runner.Queue(std::move(step));
        }
        {
            // The window gets a scope of its own, so it is gone before the runner's results are
            // read. The document outlives it, and a second call closes another window over the
            // same logon.
            CKHAdminUtilityWin window(&Doc());
            window.show();
            // The dialogs run inside this call, which returns once the last of them has ended.
            window.close();
        }
        // A step left over means that an expected dialog did not come. With no steps this holds by
        // itself, so callers passing none compare the returned titles with an empty list.
        EXPECT_TRUE(runner.AllStepsTaken());
        return runner.Titles();
    }

    // Fetches the options on each call, so it shows what the server holds now. A failed fetch
    // returns false but also records a failure, so a caller expecting false cannot pass because of
    // it.
    bool ServerWarnsAboutTheAdministratorsPassword() {
        std::unique_ptr<CKHDbOptions> options;
        int32_t platform = 0;
        EXPECT_TRUE(Doc().GetComms()->GetServerDbOptions(options, platform));
        return options != nullptr && options->GetWarnNoAdminPassword();
    }

    static inline bool s_bSeeded = false;
};

// Finds a widget by both its type and its object name, at any depth in the dialog. Renaming a
// widget in the dialog breaks the lookup, and the failure prints the name.
template <class T>
T* Child(QDialog& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST_F(KHClosingCheckTest, TheWarningsYesOpensTheAdministratorsUserDialog) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(ServerWarnsAboutTheAdministratorsPassword());
    CNBMessageBoxRecorder boxes;
    std::string warning;
    std::string login;
    const std::vector<std::string> titles = CloseWindow({
        [&](QDialog& confirm) {
            // The text is copied out, as the label is gone with its dialog when the checks below
            // run.
            warning = Child<QLabel>(confirm, "m_plabelDescription")->text().toStdString();
            Child<QPushButton>(confirm, "m_ppushYes")->click();
        },
        [&](QDialog& edit) {
            login = Child<QLineEdit>(edit, "m_lineeditUsername")->text().toStdString();
            // Rejecting saves nothing, so the Administrator keeps his empty password for the tests
            // that follow.
            edit.reject();
        },
    });
    EXPECT_EQ(login, kAdministrator);
    EXPECT_EQ(titles, (std::vector<std::string>{"Keyholm Admin Utility", "Edit User"}));
    // With the start position 0, rfind tests the beginning only: it gives 0 when the text starts
    // so, and npos otherwise.
    EXPECT_EQ(warning.rfind(kWarningStart, 0), 0U) << warning;
    EXPECT_TRUE(boxes.Texts().empty());
    // Unchecked, the warning stays on.
    EXPECT_TRUE(ServerWarnsAboutTheAdministratorsPassword());
}

TEST_F(KHClosingCheckTest, DontAskAgainWithNoSwitchesTheWarningOffForGood) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(ServerWarnsAboutTheAdministratorsPassword());
    CNBMessageBoxRecorder boxes;
    EXPECT_EQ(CloseWindow({[](QDialog& confirm) {
                  // Checked before the click, because the click ends the dialog and the answer is
                  // taken with the box as it stands then.
                  Child<QCheckBox>(confirm, "m_pcheckNotAskAgain")->setChecked(true);
                  Child<QPushButton>(confirm, "m_ppushNo")->click();
              }}),
              std::vector<std::string>{"Keyholm Admin Utility"});
    EXPECT_FALSE(ServerWarnsAboutTheAdministratorsPassword());
    // A second window over the same document closes without a dialog, so the stored option is also
    // acted on.
    EXPECT_TRUE(CloseWindow({}).empty());
    EXPECT_TRUE(boxes.Texts().empty());

    // The other tests of the suite find the warning on again.
    std::unique_ptr<CKHDbOptions> options;
    int32_t platform = 0;
    // The options are saved as a whole, so they are fetched first and one flag is changed; the
    // others go back as they came.
    ASSERT_TRUE(Doc().GetComms()->GetServerDbOptions(options, platform));
    ASSERT_NE(options, nullptr);
    options->SetWarnNoAdminPassword(true);
    EXPECT_TRUE(Doc().GetComms()->SaveServerDbOptions(*options));
}

TEST_F(KHClosingCheckTest, AUserAdministratorIsNotWarned) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // The user has to be added while the connection is still the Administrator's; the next line
    // turns the same connection over to the new user.
    ASSERT_TRUE(AddGlobalUser("usersonly", "Uma", "Users", "Users-only1", "2"));
    PointAt("127.0.0.1", KeyholmPort(), "usersonly", "Users-only1");
    ASSERT_TRUE(Doc().RefreshUserList());
    // Checked before the close, so that the missing warning below belongs to this kind of logon
    // and not to a logon that failed.
    ASSERT_TRUE(Comms().HasUserAdministrationAccessOnly());
    CNBMessageBoxRecorder boxes;
    EXPECT_TRUE(CloseWindow({}).empty());
    EXPECT_TRUE(boxes.Texts().empty());
}

// With the blank communications password's warning on, it comes first:
// Yes opens the server options on their second page, and its box stops it
// for good; the Administrator's warning follows as before.
TEST_F(KHClosingCheckTest, ABlankCommunicationsPasswordsWarningOpensTheServerOptions) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // With a value it sets the flag and saves; with nullopt it only reads. After a set the result
    // is just the flag of the local object, so what the server kept is shown by a later call with
    // nullopt.
    auto warnsAboutCommPassword = [this](std::optional<bool> set) {
        std::unique_ptr<CKHDbOptions> options;
        int32_t platform = 0;
        EXPECT_TRUE(Comms().GetServerDbOptions(options, platform));
        if (options == nullptr) {
            return false;
        }
        EXPECT_TRUE(options->GetCommPassword().IsEmpty());
        if (set.has_value()) {
            options->SetWarnNoCommPassword(*set);
            EXPECT_TRUE(Comms().SaveServerDbOptions(*options));
        }
        return options->GetWarnNoCommPassword();
    };
    warnsAboutCommPassword(true);
    CNBMessageBoxRecorder boxes;
    std::string warning;
    // No page has the index -1, so the check below fails if the second step never reaches the
    // tabs.
    int page = -1;
    const std::vector<std::string> titles = CloseWindow({
        [&](QDialog& confirm) {
            warning = Child<QLabel>(confirm, "m_plabelDescription")->text().toStdString();
            Child<QPushButton>(confirm, "m_ppushYes")->click();
        },
        [&](QDialog& options) {
            auto* dialog = qobject_cast<CKHServerOptionsDlg*>(&options);
            ASSERT_NE(dialog, nullptr);
            // Pages count from 0, so the second page is 1.
            page = dialog->m_tabOptions->currentIndex();
            options.reject();
        },
        [](QDialog& admin) { Child<QPushButton>(admin, "m_ppushNo")->click(); },
    });
    EXPECT_EQ(titles, (std::vector<std::string>{"Keyholm Admin Utility", "Server Options",
                                                "Keyholm Admin Utility"}));
    EXPECT_EQ(page, 1);
    EXPECT_NE(warning.find("communication"), std::string::npos) << warning;
    // Yes without the box leaves the flag as it was, even though the options were opened.
    EXPECT_TRUE(warnsAboutCommPassword(std::nullopt));

    // No with the box checked: switched off on the server, not asked again.
    EXPECT_EQ(CloseWindow({
                  [](QDialog& confirm) {
                      Child<QCheckBox>(confirm, "m_pcheckNotAskAgain")->setChecked(true);
                      Child<QPushButton>(confirm, "m_ppushNo")->click();
                  },
                  [](QDialog& admin) { Child<QPushButton>(admin, "m_ppushNo")->click(); },
              }),
              (std::vector<std::string>{"Keyholm Admin Utility", "Keyholm Admin Utility"}));
    EXPECT_FALSE(warnsAboutCommPassword(std::nullopt));
    // One step and one title: the communications warning is gone and only the Administrator's is
    // left.
    EXPECT_EQ(CloseWindow({[](QDialog& admin) { admin.reject(); }}),
              std::vector<std::string>{"Keyholm Admin Utility"});
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(ServerWarnsAboutTheAdministratorsPassword());
}

// The box checked with Yes: the password the options dialog stored survives
// the warning's switching off; a conversion ending the program in that
// dialog ends the check, sending nothing.
TEST_F(KHClosingCheckTest, TheServerOptionsStoredFromTheWarningSurviveItsSwitchingOff) {
    ASSERT_TRUE(LogOnAsAdministrator());
    auto stored = [this] {
        std::unique_ptr<CKHDbOptions> options;
        int32_t platform = 0;
        EXPECT_TRUE(Comms().GetServerDbOptions(options, platform));
        return options;
    };
    // Blanks the password together with setting the flag, as the warning needs both. What an
    // earlier save left behind therefore does not matter.
    auto setWarning = [&](bool on) {
        std::unique_ptr<CKHDbOptions> options = stored();
        ASSERT_NE(options, nullptr);
        options->SetCommPassword("");
        options->SetWarnNoCommPassword(on);
        EXPECT_TRUE(Comms().SaveServerDbOptions(*options));
    };
    // Puts back a blank password with its warning off however the test ends, also when an ASSERT
    // returns early. It is declared after the lambdas it calls through, so it is destroyed before
    // them, and the fixture's document still exists at that time.
    struct Restore {
        std::function<void(bool)> set;
        ~Restore() { set(false); }
    } restore{setWarning};
    setWarning(true);
    auto yesWithTheBox = [](QDialog& confirm) {
        Child<QCheckBox>(confirm, "m_pcheckNotAskAgain")->setChecked(true);
        Child<QPushButton>(confirm, "m_ppushYes")->click();
    };

    EXPECT_EQ(CloseWindow({
                  yesWithTheBox,
                  [this](QDialog& options) {
                      // Set while the options dialog is open, so the close finds it when that
                      // dialog returns. It then stops: the Administrator's warning does not
                      // follow, and the checked box is not carried out.
                      Doc().SetMustEnd(true);
                      options.reject();
                  },
              }),
              (std::vector<std::string>{"Keyholm Admin Utility", "Server Options"}));
    // The second close uses the same document and would otherwise be cut short as well.
    Doc().SetMustEnd(false);
    std::unique_ptr<CKHDbOptions> options = stored();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->GetWarnNoCommPassword());

    CNBMessageBoxRecorder boxes;
    EXPECT_EQ(CloseWindow({
                  yesWithTheBox,
                  [](QDialog& options) {
                      auto* dialog = qobject_cast<CKHServerOptionsDlg*>(&options);
                      ASSERT_NE(dialog, nullptr);
                      dialog->m_lineeditPassword->setText("Comm-pass1");
                      dialog->m_lineeditConfirmPassword->setText("Comm-pass1");
                      // The click stores the new password on the server before the close goes on
                      // to switch the warning off.
                      dialog->m_buttonOk->click();
                  },
                  [](QDialog& admin) { Child<QPushButton>(admin, "m_ppushNo")->click(); },
              }),
              (std::vector<std::string>{"Keyholm Admin Utility", "Server Options",
                                        "Keyholm Admin Utility"}));
    EXPECT_TRUE(boxes.Texts().empty());
    options = stored();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->GetWarnNoCommPassword());
    // Both checks have to hold together: saving options fetched before the dialog ran would switch
    // the warning off but put the blank password back.
    EXPECT_FALSE(options->GetCommPassword().IsEmpty());
}

// Last of the suite: it renames the Administrator, and names him back.
TEST_F(KHClosingCheckTest, ARenamedAdministratorIsEditedUnderHisPresentName) {
    ASSERT_TRUE(LogOnAsAdministrator());
    // Saves the user under the new name, passing the former one along, and then refreshes the
    // list. It serves both directions, there and back.
    auto rename = [this](const char* from, const char* to) {
        std::unique_ptr<CHVUser> user = FetchUser(from);
        if (user == nullptr) {
            return false;
        }
        user->AddOldUsername(from);
        user->SetLoginName(to);
        int32_t recordId = -1;
        const CNBString former(from);
        if (!Comms().AddEditUser(*user, recordId, &former)) {
            ADD_FAILURE() << Comms().GetLastErrorText().GetText();
            return false;
        }
        // The connection is logged on as the very user just renamed, so it has to take the new
        // name before the refresh, and only once the save was accepted.
        Comms().SetUserName(to);
        return Doc().RefreshUserList();
    };
    ASSERT_TRUE(rename(kAdministrator, "Root"));
    std::string edited;
    EXPECT_EQ(CloseWindow({
                  [](QDialog& confirm) { Child<QPushButton>(confirm, "m_ppushYes")->click(); },
                  [&](QDialog& edit) {
                      edited = static_cast<CKHEditUserDlg&>(edit).GetUserName().GetText();
                      edit.reject();
                  },
              }),
              (std::vector<std::string>{"Keyholm Admin Utility", "Edit User"}));
    // The dialog has to follow the rename: "Administrator" here would mean that the user was
    // looked up by the fixed name.
    EXPECT_EQ(edited, "Root");
    // Later logons use the fixed name again, so this has to succeed for the shared servers to stay
    // usable.
    EXPECT_TRUE(rename("Root", kAdministrator));
}

}  // namespace nb_kh_closing_check_test
