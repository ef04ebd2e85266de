// The server-database check's table and the logon loop's turns, with the
// logon dialog's results given by the scripted runner (no server).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/shell/base/server_list.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/wire/backend.h"
#include "messages/lists/server_check_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/change_user_password_dlg.h"
#include "serveradmin/shell/login_dlg.h"
#include "serveradmin/shell/login_su_dlg.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_login_loop_test {

constexpr char kKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";
constexpr char kBeingUpgraded[] =
    "The Nimbra Pro server database is currently being upgraded.  Please try again later.";

// Builds a new application over a temporary key store for each test and gives direct access to its
// server-database values. Tests set those values by hand and let scripted steps end the dialogs,
// so the loop runs without a connection.
class LoginLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app =
            std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()), kKey);
    }
    CNimbraAdminApp& App() { return *m_app; }
    // The tables fill this by position, so the field order matters: {0, 0, 0, 1, 0} is a major
    // upgrade alone.
    struct SState {
        int32_t upgrading, bit4, bit2, major, location;
        bool operator==(const SState&) const = default;
    };
    SState State() const {
        return {m_app->m_nDbBeingUpgraded, m_app->m_nDbStateBit4, m_app->m_nDbStateBit2,
                m_app->m_nDbMajorUpgrade, m_app->m_nDbLocationProblem};
    }
    void SetState(const SState& state) {
        m_app->m_nDbBeingUpgraded = state.upgrading;
        m_app->m_nDbStateBit4 = state.bit4;
        m_app->m_nDbStateBit2 = state.bit2;
        m_app->m_nDbMajorUpgrade = state.major;
        m_app->m_nDbLocationProblem = state.location;
    }
    // A logon dialog step that ends it with the code, the server-database
    // values set first as the check would have left them.
    CNBScriptedModalRunner::Step EndWith(int32_t code, SState state = {}) {
        // The step runs later, inside the loop, so code and state are captured by value.
        return [this, code, state](QDialog& login) {
            // Focus on the user name shows that the dialog's first-show set-up ran before the
            // step.
            EXPECT_EQ(NBGetControlId(login.focusWidget()), CLoginDlg::kIdUserName);
            SetState(state);
            login.done(code);
        };
    }

    // Declared before m_app so that it is destroyed after it; the application's key store is
    // rooted in this folder.
    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_app;
};

TEST_F(LoginLoopTest, TheDatabaseCheckReadsTheStateBitsOnlyFrom199) {
    struct Case {
        const char* label;
        bool succeeded;
        bool answer;
        uint8_t status;
        int32_t value;
        bool goesOn;
        SState state;
    };
    // The check itself stores only 0 or 1, so a 7 that survives proves a field was not written.
    // Zeros here could not tell "cleared" from "left alone".
    const SState before{7, 7, 7, 7, 7};
    // The status 17 row carries 0x20 on purpose: the bit would set the upgrading flag if the value
    // were read for any status but 199. The last row shows that a success without a response does
    // not clear the old values.
    const Case cases[] = {
        {"success", true, true, 0, 1, true, {0, 0, 0, 0, 0}},
        {"being upgraded", false, true, 199, 0x20, false, {1, 0, 0, 0, 0}},
        {"major upgrade", false, true, 199, 0x10, false, {0, 0, 0, 1, 0}},
        {"state 0x4", false, true, 199, 0x4, false, {0, 1, 0, 0, 1}},
        {"state 0x2 (no flag said why)",
         false,
         true,
         199,
         kServerDbNoStatusFlag,
         false,
         {0, 0, 1, 0, 1}},
        {"every bit", false, true, 199, 0x3F, false, {1, 1, 1, 1, 1}},
        {"199 without a flag", false, true, 199, 0, false, {0, 0, 0, 0, 0}},
        // Another refusal: the logon goes on and reports its own error.
        {"other status", false, true, 17, 0x20, true, before},
        {"no answer", false, false, 0, 0, false, before},
        {"success without an answer", true, false, 0, 0, false, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Restored for each row, as the previous one may have overwritten the values.
        SetState(before);
        CNBRequestVerifyServerDbInitedResp answer;
        answer.SetStatus(c.status);
        answer.m_nValue = c.value;
        EXPECT_EQ(App().TakeServerDbState(c.succeeded, c.answer ? &answer : nullptr), c.goesOn);
        EXPECT_TRUE(State() == c.state);
    }
}

TEST_F(LoginLoopTest, ProjectStartUpStatesChooseTheirWarning) {
    EXPECT_EQ(CLoginDlg::ProjectStateWarning(0), nullptr);
    EXPECT_STREQ(CLoginDlg::ProjectStateWarning(0x4), CLoginDlg::kProjectsNeedUpgrade);
    // 0x5 has the upgrade bit and another one, so it fails if the state is compared as a whole
    // instead of by bit.
    EXPECT_STREQ(CLoginDlg::ProjectStateWarning(0x5), CLoginDlg::kProjectsNeedUpgrade);
    EXPECT_STREQ(CLoginDlg::ProjectStateWarning(0x1), CLoginDlg::kProjectsUnopened);
    EXPECT_STREQ(CLoginDlg::ProjectStateWarning(0x2), CLoginDlg::kProjectsUnopened);
}

TEST_F(LoginLoopTest, EachResultSetsTheFlagsItStandsFor) {
    struct Case {
        int32_t result;
        bool loggedOn, local, keyholm;
    };
    // The 2 is what a cancelled dialog returns. It and kResultMissing must leave the flags
    // untouched.
    const Case cases[] = {
        {CLoginDlg::kResultLoggedOn, true, false, true},
        {CLoginDlg::kResultLocalNoAdministrators, true, true, true},
        {CLoginDlg::kResultLocalNoKeyholm, true, true, false},
        {2, false, false, false},
        {CLoginDlg::kResultMissing, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Needed because those two results write no flag; without the reset they would show what
        // the case before them left.
        App().m_bLoggedOn = App().m_bLocalAdministrator = App().m_bKeyholm = false;
        CNBScriptedModalRunner runner;
        runner.Queue(EndWith(c.result));
        // True for every row, including the cancelled one, so the flags below are what tells the
        // cases apart.
        EXPECT_TRUE(App().RunLoginLoop(nullptr));
        EXPECT_EQ(runner.Titles().size(), 1u) << "one dialog";
        EXPECT_EQ(App().m_bLoggedOn.load(), c.loggedOn);
        EXPECT_EQ(App().m_bLocalAdministrator.load(), c.local);
        EXPECT_EQ(App().m_bKeyholm.load(), c.keyholm);
        // Logged on stays so after the loop; the suite logs off itself.
        App().m_bLoggedOn = false;
    }
    // With all database values at 0, no result leads to a question or a warning.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(LoginLoopTest, ADatabaseBeingUpgradedBringsTheDialogBackUntilCancel) {
    CNBScriptedModalRunner runner;
    runner.Queue(EndWith(CLoginDlg::kResultServerDbNotReady, {1, 0, 0, 0, 0}));
    runner.Queue(EndWith(CLoginDlg::kResultServerDbNotReady, {1, 0, 0, 0, 0}));
    // The upgrading value is still 1 here, but Cancel leaves the loop before it is looked at. That
    // is why three dialogs bring only two message boxes.
    runner.Queue([](QDialog& login) { login.reject(); });
    EXPECT_TRUE(App().RunLoginLoop(nullptr));
    EXPECT_EQ(runner.Titles().size(), 3u);
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{kBeingUpgraded, kBeingUpgraded}));
    EXPECT_FALSE(App().m_bLoggedOn.load()) << "no logon was sent";
}

TEST_F(LoginLoopTest, AMajorUpgradeAskedYesShowsTheDialogAgainAndNoEndsTheLogon) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        // A recorder for each pass, so the count of one box below covers this pass alone.
        CNBMessageBoxRecorder boxes;
        boxes.QueueAnswer(yes ? kIdYes : kIdNo);
        CNBScriptedModalRunner runner;
        runner.Queue(EndWith(CLoginDlg::kResultServerDbNotReady, {0, 0, 0, 1, 0}));
        // Only Yes brings a second dialog, which needs a step of its own to end it.
        if (yes) {
            runner.Queue([](QDialog& login) { login.reject(); });
        }
        // Yes returns true although the second dialog is cancelled, because the result of the
        // confirmed question is kept. No returns false.
        EXPECT_EQ(App().RunLoginLoop(nullptr), yes);
        EXPECT_EQ(runner.Titles().size(), yes ? 2u : 1u);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find("must undergo a major upgrade"), std::string::npos);
        EXPECT_EQ(boxes.Boxes()[0].style & kMbButtonsMask, static_cast<uint32_t>(kMbYesNo));
        EXPECT_FALSE(App().m_bLoggedOn.load());
    }
}

TEST_F(LoginLoopTest, ALocationProblemOffersTheSetUpAndNoEndsTheLogon) {
    CNBScriptedModalRunner runner;
    // Sets the major upgrade and the location problem together. The location check comes first in
    // the loop, so only the set-up question may appear.
    runner.Queue(EndWith(CLoginDlg::kResultServerDbNotReady, {0, 0, 1, 1, 1}));
    m_boxes.QueueAnswer(kIdNo);
    EXPECT_FALSE(App().RunLoginLoop(nullptr));
    EXPECT_EQ(runner.Titles().size(), 1u);
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Either the server database cannot be found or is "
                                       "unreadable.\r\nDo you want to configure the database "
                                       "location now?"});
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbButtonsMask, static_cast<uint32_t>(kMbYesNo));
    EXPECT_EQ(App().m_nDbLocationProblem, 0);
    // The loop sets this flag to true before the offer, so false here shows that the log-off ran
    // even though the user said No.
    EXPECT_FALSE(App().m_bLoggedOn.load());
    EXPECT_FALSE(App().GetBackend().IsConnected());
}

TEST_F(LoginLoopTest, WithoutServersConnectDoesNothingAndWithoutAListNothingShows) {
    CLoginDlg missing(nullptr);
    // No scripted step is queued for this call, as it returns before anything is run modally.
    EXPECT_EQ(missing.DoModal(), CLoginDlg::kResultMissing);

    CServerList empty(CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                      CServerList::GetClientServersKey());
    CLoginDlg login(nullptr);
    login.SetServerList(&empty);
    CNBScriptedModalRunner runner;
    runner.Queue([](QDialog& shown) {
        auto* servers = qobject_cast<QComboBox*>(NBFindControl(&shown, CLoginDlg::kIdServer));
        ASSERT_NE(servers, nullptr);
        EXPECT_EQ(servers->count(), 0);
        // With an empty combo the current index is -1, so Connect finds no entry and returns
        // without a message.
        qobject_cast<QPushButton*>(NBFindControl(&shown, CLoginDlg::kIdConnect))->click();
        // Ending a dialog hides it, so being visible means the click did not end it.
        EXPECT_TRUE(shown.isVisible());
        shown.reject();
    });
    EXPECT_EQ(login.DoModal(), 2);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_FALSE(App().GetBackend().IsConnected());
}

TEST_F(LoginLoopTest, SetupKeepsTheChosenServerByNameOrFallsBackToTheFirst) {
    CServerList servers(CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                        CServerList::GetClientServersKey());
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = name;
        // These values only make the entries complete; the test never presses Connect.
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = 1;
        ASSERT_TRUE(servers.Add(std::move(entry)));
    }
    CLoginDlg login(nullptr);
    login.SetServerList(&servers);
    // Showing the dialog is what fills the combo, so it has to come before the selection is read.
    nb_widget_input::ShowNow(&login);
    auto* combo = qobject_cast<QComboBox*>(NBFindControl(&login, CLoginDlg::kIdServer));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Alpha")) << "the first at the start";
    combo->setCurrentIndex(2);
    CNBScriptedModalRunner runner;
    // Moved up in the list: still chosen, at its new place.
    runner.Queue([&servers](QDialog& setup) {
        // The list becomes Alpha, Gamma, Beta. Gamma now has order 2, so it must be selected at
        // row 1 and not at its old row 2.
        servers.Swap(1, 2);
        setup.reject();
    });
    // Deleted: the first is chosen.
    runner.Queue([&servers](QDialog& setup) {
        // Row 1 is Gamma after the swap. The lookup by name then finds nothing and the selection
        // falls back to Alpha, with two entries left.
        servers.RemoveAt(1);
        setup.reject();
    });
    // The two calls use up the queued steps in order, so the deletion acts on the list as the swap
    // left it.
    login.OnSetup();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Gamma"));
    EXPECT_EQ(combo->currentIndex(), 1);
    login.OnSetup();
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(runner.Titles().size(), 2u);
}

TEST_F(LoginLoopTest, F1AndTheHelpButtonOpenEachLogonDialogsPage) {
    CNBDesktopServicesRecorder desktop;
    CLoginDlg login(nullptr);
    CLoginSUDlg local(nullptr, CLoginSUDlg::kStatusNoKeyholm);
    CChangeUserPasswordDlg change(nullptr);
    for (QDialog* dialog : std::vector<QDialog*>{&login, &local, &change}) {
        nb_widget_input::ShowNow(dialog);
        // The key goes to the focused child where there is one, so this also checks that F1 passes
        // through the field to the dialog's own handler.
        nb_widget_input::KeyClick(dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog,
                                  Qt::Key_F1);
    }
    // Adds a fourth topic, which is why the login page stands both first and last in the expected
    // list.
    qobject_cast<QPushButton*>(NBFindControl(&login, CLoginDlg::kIdHelp))->click();
    const QString page = QString::fromLatin1(CLoginDlg::kHelpPage);
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{page, QStringLiteral("Login_local_admin.html"),
                                    QStringLiteral("Change_password.html"), page}));
    // The caption depends on the status given to the constructor, here the one for an unreachable
    // account server.
    EXPECT_EQ(local.windowTitle().toStdString(), CLoginSUDlg::kKeyholmCaption);
}

}  // namespace nb_login_loop_test
