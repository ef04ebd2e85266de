// The logon dialog against the real account server: the server list opened
// first for an empty list, the server asked before the user name is looked
// at, a refused logon keeping what was typed, and an expired password
// changed through the password dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/admin/kh_change_password_dlg.h"
#include "accountserver/admin/kh_login_dlg.h"
#include "accountserver/admin/kh_scrollable_message_dlg.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "client/widgets/desktop_services_recorder.h"
#include "common/wire/connect_messages.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/scripted_peer.h"

namespace kh_logon_test {

class KHLogonTest : public NBKeyholmAdminSuite {
protected:
    void SaveServer(const char* name, const char* address, int32_t port) {
        Doc().GetServerList()->Add(new CKHServerEntry(name, address, port, 0, 0));
    }
    static std::vector<std::string> ComboTexts(QComboBox* combo) {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i) {
            texts.push_back(combo->itemText(i).toStdString());
        }
        return texts;
    }
    // Connect pressed with these fields; the dialog is the logon's.
    static void Connect(CKHLoginDlg& logon, const char* server, const char* user,
                        const char* password) {
        logon.m_comboServer->setCurrentText(QString::fromLatin1(server));
        logon.m_lineeditUsername->setText(QString::fromLatin1(user));
        logon.m_lineeditPassword->setText(QString::fromLatin1(password));
        logon.m_buttonConnect->click();
    }
    // Both password fields typed, then OK.
    static void ChangeTo(QDialog& change, const char* password, const char* confirm) {
        change.findChild<QLineEdit*>("m_lineeditNewPassword")->setText(password);
        change.findChild<QLineEdit*>("m_lineeditConfirmPassword")->setText(confirm);
        change.findChild<QPushButton*>("m_buttonOK")->click();
    }
    // The last box's text, with its caption checked.
    std::string LastBox(const char* caption) {
        if (Boxes().Boxes().empty()) {
            ADD_FAILURE() << "no box";
            return "";
        }
        EXPECT_EQ(Boxes().Boxes().back().caption, caption);
        EXPECT_EQ(Boxes().Boxes().back().style & kMbIconMask, kMbIconStop);
        return Boxes().Boxes().back().text;
    }
};

TEST_F(KHLogonTest, AnEmptyListOpensTheServerListBeforeTheLogon) {
    {
        SCOPED_TRACE("cancelled: the logon is never shown");
        CNBScriptedModalRunner runner;
        runner.Queue([](QDialog& setup) { nb_widget_input::KeyClick(&setup, Qt::Key_Escape); });
        CKHLoginDlg logon(&Doc(), nullptr);
        EXPECT_EQ(logon.exec(), QDialog::Rejected);
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Setup Server List"});
    }
    {
        SCOPED_TRACE("saved: offered in list order; S&etup emptying the list disables Connect");
        CNBScriptedModalRunner runner;
        const auto logOnStep = [&runner, this](QDialog& dialog) {
            auto& logon = static_cast<CKHLoginDlg&>(dialog);
            EXPECT_EQ(ComboTexts(logon.m_comboServer),
                      (std::vector<std::string>{"Local", "Spare"}));
            EXPECT_EQ(logon.m_comboServer->currentText(), "Local");
            EXPECT_TRUE(logon.m_buttonConnect->isEnabled());
            EXPECT_TRUE(logon.m_lineeditUsername->text().isEmpty());
            EXPECT_TRUE(logon.m_lineeditPassword->text().isEmpty());
            // Its Close refuses an empty list; should the list still come
            // back empty, nothing can be connected to.
            runner.Queue([this](QDialog& setup) {
                while (Doc().GetServerList()->GetCount() > 0) {
                    ASSERT_TRUE(Doc().GetServerList()->DeleteAt(1));
                }
                setup.accept();
            });
            logon.m_buttonSetup->click();
            EXPECT_TRUE(logon.isVisible());
            EXPECT_EQ(logon.m_comboServer->count(), 0);
            EXPECT_FALSE(logon.m_buttonConnect->isEnabled());
            // Cancelled there, the logon ends with it.
            runner.Queue([](QDialog& setup) { nb_widget_input::KeyClick(&setup, Qt::Key_Escape); });
            logon.m_buttonSetup->click();
            EXPECT_FALSE(logon.isVisible());
        };
        runner.Queue([&runner, &logOnStep](QDialog& setup) {
            for (const char* name : {"Local", "Spare"}) {
                runner.Queue([name](QDialog& add) {
                    add.findChild<QLineEdit*>("m_lineeditName")->setText(name);
                    add.findChild<QLineEdit*>("m_lineeditAddress")->setText("127.0.0.1");
                    add.findChild<QLineEdit*>("m_lineeditPort")
                        ->setText(QString::number(KeyholmPort()));
                    add.findChild<QPushButton*>("m_buttonOk")->click();
                });
                setup.findChild<QPushButton*>("m_buttonAdd")->click();
            }
            // The logon's turn comes after the two entries'.
            runner.Queue(logOnStep);
            setup.findChild<QPushButton*>("m_buttonClose")->click();
        });
        CKHLoginDlg logon(&Doc(), nullptr);
        EXPECT_EQ(logon.exec(), QDialog::Rejected);
        EXPECT_EQ(runner.Titles(), (std::vector<std::string>{
                                       "Setup Server List", "Add Keyholm", "Add Keyholm",
                                       "Keyholm Login", "Setup Server List", "Setup Server List"}));
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_TRUE(Boxes().Boxes().empty());
    }
}

TEST_F(KHLogonTest, TheServerAnswersBeforeTheUserNameIsCheckedAndARefusalKeepsTheFields) {
    const int32_t closedPort = NBFreeLoopbackPort();
    ASSERT_NE(closedPort, 0);
    SaveServer("Local", "127.0.0.1", KeyholmPort());
    SaveServer("Closed", "127.0.0.1", closedPort);
    CNBScriptedModalRunner runner;
    runner.Queue([this, closedPort](QDialog& dialog) {
        auto& logon = static_cast<CKHLoginDlg&>(dialog);
        {
            SCOPED_TRACE("a closed port is reported before the blank user name");
            Connect(logon, "Closed", "", "");
            const std::string text = LastBox("Login error");
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text, Comms().GetLastErrorText().GetText());
            EXPECT_NE(text, "Blank username is not allowed!");
            EXPECT_EQ(Comms().GetPort(), closedPort);
            EXPECT_TRUE(logon.isVisible());
        }
        {
            SCOPED_TRACE("the server answered: now the blank user name");
            Doc().SetServerDbStatus(-1);
            Connect(logon, "Local", "", "");
            EXPECT_EQ(LastBox("Login error"), "Blank username is not allowed!");
            EXPECT_EQ(Doc().GetServerDbStatus() & CKHLoginDlg::kServerDbUnusable, 0);
            EXPECT_NE(Doc().GetServerDbStatus(), -1);
            EXPECT_TRUE(logon.isVisible());
        }
        {
            SCOPED_TRACE(
                "a wrong password: the server's text, the fields kept, the connection reset");
            Connect(logon, "Local", kAdministrator, "not the password");
            const std::string text = LastBox("Login error");
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text, Comms().GetLastErrorText().GetText());
            EXPECT_EQ(logon.m_lineeditUsername->text(), kAdministrator);
            EXPECT_EQ(logon.m_lineeditPassword->text(), "not the password");
            EXPECT_EQ(logon.m_comboServer->currentText(), "Local");
            EXPECT_FALSE(Comms().HasBackend());
            EXPECT_TRUE(logon.isVisible());
        }
        Boxes().Clear();
        Connect(logon, "Local", kAdministrator, AdminPassword().c_str());
        EXPECT_TRUE(Boxes().Boxes().empty()) << Boxes().Texts().front();
    });
    CKHLoginDlg logon(&Doc(), nullptr);
    EXPECT_EQ(logon.exec(), QDialog::Accepted);
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_STREQ(Comms().GetServerAddress().GetText(), "127.0.0.1");
    EXPECT_EQ(Comms().GetPort(), KeyholmPort());
    EXPECT_STREQ(Comms().GetUserName().GetText(), kAdministrator);
    EXPECT_EQ(Comms().GetPassword().GetText(), AdminPassword());
    EXPECT_TRUE(Doc().RefreshUserList());
}

TEST_F(KHLogonTest, AnExpiredPasswordIsChangedBeforeTheLogonEnds) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_GE(AddGlobalUserId("pat", "Pat", "Reed", "Harbour7"), 0);
    std::unique_ptr<CHVUser> pat = FetchUser("pat");
    ASSERT_NE(pat, nullptr);
    pat->SetMustChangePassword(true);
    int32_t recordId = -1;
    ASSERT_TRUE(Comms().AddEditUser(*pat, recordId, nullptr))
        << Comms().GetLastErrorText().GetText();
    Comms().Reset();
    SaveServer("Local", "127.0.0.1", KeyholmPort());
    {
        SCOPED_TRACE("the change cancelled: the logon is rejected and the connection reset");
        CNBScriptedModalRunner runner;
        runner.Queue([&runner](QDialog& dialog) {
            auto& logon = static_cast<CKHLoginDlg&>(dialog);
            runner.Queue([](QDialog& change) {
                EXPECT_EQ(change.findChild<QLineEdit*>("m_lineeditNewPassword")->echoMode(),
                          QLineEdit::Password);
                change.findChild<QPushButton*>("m_buttonCancel")->click();
            });
            Connect(logon, "Local", "pat", "Harbour7");
        });
        CKHLoginDlg logon(&Doc(), nullptr);
        EXPECT_EQ(logon.exec(), QDialog::Rejected);
        EXPECT_EQ(runner.Titles(), (std::vector<std::string>{"Keyholm Login", "Change Password"}));
        EXPECT_EQ(LastBox("Login error"), "User's password has expired.");
        EXPECT_FALSE(Comms().HasBackend());
    }
    Boxes().Clear();
    {
        SCOPED_TRACE("a mismatch, the current password again, then a new one");
        CNBScriptedModalRunner runner;
        runner.Queue([&runner, this](QDialog& dialog) {
            auto& logon = static_cast<CKHLoginDlg&>(dialog);
            runner.Queue([this](QDialog& change) {
                ChangeTo(change, "Tideway42", "Tideway24");
                EXPECT_EQ(LastBox("Change Password"), "Passwords must match.");
                EXPECT_TRUE(change.isVisible());
                ChangeTo(change, "Harbour7", "Harbour7");
                EXPECT_EQ(LastBox("Change Password"),
                          "Change Password failed: The current password cannot be reused.  "
                          "Please select another password.");
                EXPECT_TRUE(change.isVisible());
                ChangeTo(change, "Tideway42", "Tideway42");
                EXPECT_FALSE(change.isVisible());
            });
            Connect(logon, "Local", "pat", "Harbour7");
        });
        CKHLoginDlg logon(&Doc(), nullptr);
        EXPECT_EQ(logon.exec(), QDialog::Accepted);
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_EQ(Boxes().Boxes().size(), 3u);
    }
    // Later exchanges log on with the new password.
    EXPECT_STREQ(Comms().GetPassword().GetText(), "Tideway42");
    EXPECT_TRUE(Comms().VerifyConnection()) << Comms().GetLastErrorText().GetText();
    EXPECT_NE(FetchUser("pat"), nullptr) << Comms().GetLastErrorText().GetText();
}

TEST_F(KHLogonTest, HelpAndF1OpenEachDialogsOwnPage) {
    CNBDesktopServicesRecorder desktop;
    CKHLoginDlg logon(&Doc(), nullptr);
    nb_widget_input::ShowNow(&logon);
    logon.m_buttonHelp->click();
    nb_widget_input::KeyClick(logon.m_lineeditUsername, Qt::Key_F1);
    EXPECT_TRUE(logon.isVisible());
    CKHChangePasswordDlg change(&Doc(), nullptr, kAdministrator);
    nb_widget_input::ShowNow(&change);
    nb_widget_input::KeyClick(change.m_lineeditNewPassword, Qt::Key_F1);
    EXPECT_TRUE(change.isVisible());
    CKHScrollableMessageDlg message(nullptr);
    message.Setup(&Doc(), QStringLiteral("text"), QStringLiteral("Caption"), "CreateRDBMS.html");
    nb_widget_input::ShowNow(&message);
    message.m_pHelpBtn->click();
    nb_widget_input::KeyClick(message.m_pOKBtn, Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics, (std::vector<QString>{"Starting.html", "Starting.html",
                                                          "CreateRDBMS.html", "CreateRDBMS.html"}));
    EXPECT_TRUE(Boxes().Boxes().empty());
}

// An account server whose server database cannot be used, as 2105 tells
// it: the real one answers so only without a usable database at all.
CNBScriptedPeer::Reply AnswerDatabaseMissing(CNBRequest& request, const CNBScriptedPeer::Note&) {
    CNBScriptedPeer::Reply reply;
    if (request.GetType() == kMsgTypeKHAdminGetServerDbStatusFromServer) {
        auto answer = std::make_unique<CKHReqAdminGetServerDbStatusFromServerResp>();
        answer->CopyHeaderFrom(request);
        answer->m_nValue = CKHLoginDlg::kServerDbUnusable;
        reply.m_messages.push_back(std::move(answer));
    }
    return reply;
}

TEST_F(KHLogonTest, AnUnusableServerDatabaseRejectsTheLogonBeforeTheUserNameIsLookedAt) {
    CNBScriptedPeer peer;
    ASSERT_TRUE(peer.Start(&AnswerDatabaseMissing, GetKeyholmServerFactory()));
    SaveServer("Broken", "127.0.0.1", peer.GetPort());
    for (const char* user : {"", kAdministrator}) {
        SCOPED_TRACE(std::string("user name \"") + user + "\"");
        Boxes().Clear();
        Doc().SetServerDbStatus(0);
        CNBScriptedModalRunner runner;
        runner.Queue([user](QDialog& dialog) {
            Connect(static_cast<CKHLoginDlg&>(dialog), "Broken", user, "any");
        });
        CKHLoginDlg logon(&Doc(), nullptr);
        EXPECT_EQ(logon.exec(), QDialog::Rejected);
        EXPECT_EQ(runner.LeftOpen(), 0);
        EXPECT_EQ(Doc().GetServerDbStatus(), CKHLoginDlg::kServerDbUnusable);
        EXPECT_TRUE(Boxes().Boxes().empty()) << Boxes().Texts().front();
    }
    // The peer logs a request as it reads it: the last disconnect may come late.
    std::vector<int32_t> types = peer.ReceivedTypes();
    for (int i = 0; i < 1000 && types.size() < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        types = peer.ReceivedTypes();
    }
    // Connect, 2105 and disconnect each time: no logon was tried.
    EXPECT_EQ(types, (std::vector<int32_t>{
                         kMsgTypeConnect, kMsgTypeKHAdminGetServerDbStatusFromServer,
                         kMsgTypeDisconnect, kMsgTypeConnect,
                         kMsgTypeKHAdminGetServerDbStatusFromServer, kMsgTypeDisconnect}));
}

}  // namespace kh_logon_test
