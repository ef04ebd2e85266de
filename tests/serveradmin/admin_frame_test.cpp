// The main window against the real servers: the keep-alive that stays
// quiet after a request, the start without a logon, Connect's question, the
// options' OK that checks the account server again, Enter on a button, and
// the question at exit while the local administrator password is the
// default.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box.h"
#include "messages/admin/admin_user_messages.h"
#include "model/users/hv_user.h"
#include "serveradmin/shell/admin_frame.h"
#include "serveradmin/shell/change_password_dlg.h"
#include "serveradmin/shell/main_view.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace {

class AdminFrameTest : public NBAdminAppSuite {
protected:
    // The frame's buttons look as the program's start sets them; the
    // process's other tests keep the usual look.
    void SetUp() override {
        CNBButton::SetAdministrationIconLook(true);
        NBAdminAppSuite::SetUp();
    }
    void TearDown() override {
        m_pFrame.reset();
        NBAdminAppSuite::TearDown();
        CNBButton::SetAdministrationIconLook(false);
    }

    CAdminMainFrame& MakeFrame(int32_t keepAliveMs = CAdminMainFrame::kKeepAliveMs) {
        m_pFrame = std::make_unique<CAdminMainFrame>(App(), keepAliveMs);
        m_pFrame->UpdateMainButtons();
        m_pFrame->show();
        QApplication::setActiveWindow(m_pFrame.get());
        return *m_pFrame;
    }

    // The built-in Administrator made the one administrator, through the
    // local administrator's session of this application, which ends after.
    void MakeAdministrator() {
        ASSERT_TRUE(LogOnAsLocalAdministrator());
        CNBRequestUserList list;
        list.m_bKeepForEditing = true;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&list, answer));
        auto* lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
        ASSERT_NE(lists, nullptr);
        // Whoever the list holds goes first; then the user is among the
        // others either way.
        CNBRequestAddRemoveAdminUsers remove;
        remove.m_bRemove = true;
        std::string ids;
        for (ArrayIndexT i = 1;
             lists->GetAdministrators() != nullptr && i <= lists->GetAdministrators()->GetCount();
             ++i) {
            ids += std::to_string(lists->GetAdministrators()->GetUserAt(i)->GetRecordID()) + ",";
        }
        remove.m_strIds = ids.c_str();
        std::unique_ptr<CNBRequest> removed;
        ASSERT_TRUE(App().Transact(&remove, removed));
        ArrayIndexT index = 0;
        const CHVUser* user = nullptr;
        for (const CHVUserList* shown : {lists->GetOthers(), lists->GetAdministrators()}) {
            if (user == nullptr && shown != nullptr) {
                user = shown->FindUserByLoginNameAndIndex("Administrator", index);
            }
        }
        ASSERT_NE(user, nullptr);
        CNBRequestAddRemoveAdminUsers add;
        add.m_strIds = std::to_string(user->GetRecordID()).c_str();
        std::unique_ptr<CNBRequest> added;
        ASSERT_TRUE(App().Transact(&add, added)) << Status(added) << " " << user->GetRecordID();
        CNBRequestSaveCancelAdminUsers save;
        std::unique_ptr<CNBRequest> saved;
        ASSERT_TRUE(App().Transact(&save, saved)) << Status(saved);
        App().LogoffAndDisconnect();
    }
    bool LogOnAsAdministrator() {
        return LogOnAs("Administrator", Servers().GetAdminPassword()) == 0;
    }

    static void ClickButton(QWidget& dialog, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static QString TextOf(QWidget& dialog, int32_t id) {
        auto* label = qobject_cast<QLabel*>(NBFindControl(&dialog, id));
        return label != nullptr ? label->text() : QString();
    }

    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CAdminMainFrame> m_pFrame;
};

TEST_F(AdminFrameTest, AHandshakeGoesOutOnlyAfterAPeriodWithoutARequest) {
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    CAdminMainFrame& frame = MakeFrame(300);
    EXPECT_EQ(frame.GetKeepAliveInterval(), 300);

    // Tick by tick: the request marks the period, the tick clears the mark.
    App().m_bRequestSent = true;
    frame.OnKeepAliveTimer();
    EXPECT_EQ(frame.GetHandshakesSent(), 0u);
    EXPECT_FALSE(App().m_bRequestSent.load());
    // A worker has the connection: the tick neither sends nor clears.
    App().m_bConnectionInUse = true;
    frame.OnKeepAliveTimer();
    EXPECT_EQ(frame.GetHandshakesSent(), 0u);
    App().m_bConnectionInUse = false;
    frame.OnKeepAliveTimer();
    EXPECT_EQ(frame.GetHandshakesSent(), 1u);
    EXPECT_FALSE(App().m_bRequestSent.load());

    // On the timer: a window that asks the server every 50 ms keeps it
    // quiet for many periods...
    const uint64_t before = frame.GetHandshakesSent();
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < 1500) {
        EXPECT_TRUE(App().VerifyAccountServerConnection());
        QTest::qWait(50);
    }
    EXPECT_EQ(frame.GetHandshakesSent(), before);
    // ...and once it stops, the handshakes come.
    QElapsedTimer idle;
    idle.start();
    while (frame.GetHandshakesSent() < before + 2 && idle.elapsed() < 10000) {
        QTest::qWait(50);
    }
    EXPECT_GE(frame.GetHandshakesSent(), before + 2);
    EXPECT_TRUE(App().m_bLoggedOn.load());
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();

    // A handshake that fails says why; only a request that could not be
    // sent ends the logon.
    App().GetBackend().Disconnect();
    frame.OnKeepAliveTimer();
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_FALSE(m_boxes.Boxes()[0].text.empty());
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk | kMbIconExclamation);
    EXPECT_NE(App().GetBackend().GetStatus(), kBackendStatusSendFailed);
    EXPECT_TRUE(App().m_bLoggedOn.load());
    EXPECT_FALSE(App().m_bRequestSent.load());
}

TEST_F(AdminFrameTest, TheProgramStartsWithItsFrameAndEndsLoggedOff) {
    ASSERT_TRUE(App().InitInstance());
    CAdminMainFrame* frame = App().GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Nimbra Pro Server Admin Utility"));
    // No logon came of it here: every button waits for one.
    EXPECT_FALSE(App().m_bLoggedOn.load());
    for (int32_t id : {1160, 1161, 1163, 1164, 1165}) {
        EXPECT_FALSE(frame->GetView()->GetButton(id)->isEnabled()) << id;
    }
    EXPECT_EQ(App().ExitInstance(), 0);
    EXPECT_EQ(App().GetMainFrame(), nullptr);
    EXPECT_FALSE(App().GetBackend().IsConnected());
}

TEST_F(AdminFrameTest, ConnectAsksBeforeItLogsOff) {
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    CAdminMainFrame& frame = MakeFrame();
    m_boxes.QueueAnswer(kIdNo);
    frame.FindAction(kCmdConnectToServer)->trigger();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{
                                   "Are you sure you want to disconnect from the current Nimbra "
                                   "Pro Server?"});
    EXPECT_TRUE(App().m_bLoggedOn.load());
    EXPECT_TRUE(m_runner.Titles().empty()) << "No ends the command";

    m_boxes.QueueAnswer(kIdYes);
    frame.FindAction(kCmdConnectToServer)->trigger();
    EXPECT_FALSE(App().m_bLoggedOn.load());
    EXPECT_FALSE(App().m_bLocalAdministrator.load());
    EXPECT_FALSE(App().m_bKeyholm.load());
    EXPECT_FALSE(frame.GetView()->GetButton(1165)->isEnabled());
}

// In the local administrator's mode the button is the way to the options
// while the menu waits for the account server; OK looks at it again.
TEST_F(AdminFrameTest, TheOptionsButtonNeedsOnlyALogonAndOkChecksTheAccountServer) {
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    App().m_bKeyholm = false;
    CAdminMainFrame& frame = MakeFrame();
    frame.GetCommands().UpdateCommands();
    EXPECT_FALSE(frame.FindAction(kCmdServerOptions)->isEnabled());
    CNBButton* options = frame.GetView()->GetButton(1165);
    ASSERT_TRUE(options->isEnabled());
    m_runner.Queue([](QDialog& sheet) {
        QWidget* ok = NBFindControl(&sheet, kIdOk);
        if (auto* button = qobject_cast<QAbstractButton*>(ok)) {
            button->click();
        } else {
            sheet.accept();
        }
    });
    options->click();
    ASSERT_EQ(m_runner.Titles().size(), 1u);
    EXPECT_TRUE(m_runner.AllStepsTaken());
    EXPECT_TRUE(App().m_bKeyholm.load()) << "the account server runs";
    QApplication::processEvents();
    EXPECT_TRUE(frame.FindAction(kCmdServerOptions)->isEnabled());
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

// The whole exit check in one case: the server's warning, once switched
// off, stays off for the rest of the suite.
TEST_F(AdminFrameTest, TheExitCheckAsksWhileTheLocalPasswordIsTheDefaultUntilToldNotTo) {
    // The local administrator himself is never asked.
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    EXPECT_TRUE(MakeFrame().close());
    EXPECT_TRUE(m_runner.Titles().empty());
    App().LogoffAndDisconnect();
    m_pFrame.reset();

    MakeAdministrator();
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_FALSE(App().m_bLocalAdministrator.load());
    ASSERT_TRUE(App().IsLocalAdminPasswordDefault()) << "make run's first local password";
    CAdminMainFrame& frame = MakeFrame();

    // Enter on the focused Server Log button opens the log.
    frame.GetView()->GetButton(1164)->setFocus();
    QTest::keyClick(frame.GetView()->GetButton(1164), Qt::Key_Return);
    ASSERT_EQ(m_runner.Titles().size(), 1u);

    // Yes: the options on their server page, and the program stays.
    QString page;
    m_runner.Queue([](QDialog& ask) {
        EXPECT_EQ(ask.windowTitle(), QStringLiteral("Nimbra Pro Server Admin Utility"));
        EXPECT_EQ(TextOf(ask, 1001), QString::fromLatin1(CChangePassword::kWarning));
        EXPECT_EQ(TextOf(ask, 1002), QString::fromLatin1(CChangePassword::kQuestion));
        ClickButton(ask, CChangePassword::kIdYes);
    });
    m_runner.Queue([&page](QDialog& sheet) {
        if (auto* tabs = sheet.findChild<QTabWidget*>()) {
            page = tabs->tabText(tabs->currentIndex());
        }
    });
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(page, QStringLiteral("Server"));
    EXPECT_FALSE(App().m_bDoNotWarn.load());

    // No with "Don't ask me about this again": the program ends, and its
    // logoff tells the server.
    m_runner.Queue([](QDialog& ask) {
        ClickButton(ask, CChangePassword::kIdDoNotAsk);
        ClickButton(ask, CChangePassword::kIdNo);
    });
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(App().m_bDoNotWarn.load());
    ASSERT_EQ(m_runner.Titles().size(), 4u);
    App().LogoffAndDisconnect();
    m_pFrame.reset();

    App().m_bDoNotWarn = false;
    ASSERT_TRUE(LogOnAsAdministrator());
    EXPECT_FALSE(App().IsLocalAdminPasswordDefault());
    EXPECT_TRUE(MakeFrame().close());
    EXPECT_EQ(m_runner.Titles().size(), 4u) << "nothing more was asked";
    EXPECT_TRUE(m_runner.AllStepsTaken());
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
}

}  // namespace
