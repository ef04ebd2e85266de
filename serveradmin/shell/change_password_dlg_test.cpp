// The question at exit and the about box, without a server.
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/change_password_dlg.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace {

// The application object has to exist before a dialog handles F1, because the handler reaches it
// through NBAdminApp. Its key store lies in the temporary folder, which is declared first and so
// is destroyed last.
class ChangePasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pApp = std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                                                   "SOFTWARE\\Nimbra Admin Test");
    }
    // A missing id fails the test but returns from this helper only; the calling step carries on.
    static void Click(QDialog& dialog, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    NBTempFolder m_folder;
    std::unique_ptr<CNimbraAdminApp> m_pApp;
    CNBScriptedModalRunner m_runner;
};

// The box counts as it stands after the last click, whichever way the
// question is closed; Escape is No.
TEST_F(ChangePasswordTest, TheAnswerAndTheBoxAsLastClicked) {
    struct Case {
        int clicks;
        bool yes;
        int32_t answer;
        bool doNotAsk;
    };
    // The box starts clear and each click flips it: three clicks leave it checked, two leave it
    // clear, and none keeps the initial false.
    for (const Case& c : {Case{1, false, 2, true}, Case{2, false, 2, false}, Case{3, true, 1, true},
                          Case{0, true, 1, false}}) {
        SCOPED_TRACE(c.clicks);
        CChangePassword ask(nullptr);
        // Queued before DoModal, which blocks until the question is answered. The step may hold c
        // by reference because it runs within the same pass of the loop.
        m_runner.Queue([&c](QDialog& shown) {
            for (int i = 0; i < c.clicks; ++i) {
                Click(shown, CChangePassword::kIdDoNotAsk);
            }
            if (c.yes) {
                Click(shown, CChangePassword::kIdYes);
            } else {
                QTest::keyClick(&shown, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(ask.DoModal(), c.answer);
        EXPECT_EQ(ask.GetDoNotAsk(), c.doNotAsk);
    }
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

TEST_F(ChangePasswordTest, F1OpensTheDefaultPasswordsPage) {
    CNBDesktopServicesRecorder desktop;
    CChangePassword ask(nullptr);
    // The step presses no answer button, so the visibility check shows that F1 by itself does not
    // close the question.
    m_runner.Queue([](QDialog& shown) {
        QTest::keyClick(&shown, Qt::Key_F1);
        EXPECT_TRUE(shown.isVisible());
    });
    ask.DoModal();
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{"Default_password.html"});
}

TEST_F(ChangePasswordTest, TheAboutBoxShowsTheProgramsPictureAndVersion) {
    // Filled in while the box is up and compared after OnAbout returns. Without a label 1159 the
    // version stays empty and the prefix check fails.
    QSize size;
    QString version;
    m_runner.Queue([&](QDialog& about) {
        size = about.size();
        if (auto* label = qobject_cast<QLabel*>(NBFindControl(&about, 1159))) {
            version = label->text();
        }
        Click(about, 1);
    });
    m_pApp->OnAbout();
    EXPECT_EQ(m_runner.LeftOpen(), 0);
    // As wide as the picture and four pixels higher.
    EXPECT_EQ(size, QSize(371, 294));
    EXPECT_TRUE(version.startsWith(QStringLiteral("version "))) << version.toStdString();
}

}  // namespace
