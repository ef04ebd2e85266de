// The add-in library loaded through its registration by the test host, in
// process, against both servers as make run starts them: each host's
// Connect opens the library's logon dialog, a logon through it opens the
// project, and a second Connect closes it and logs on again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tests/addin_host/addin_host.h"
#include "tests/addin_host/host_driver.h"
#include "tests/support/run_helper_suite.h"

namespace nb_host_servers_test {

constexpr auto kModalBound = std::chrono::seconds(30);

// Runs `act` on each modal window other than a message box that comes up
// while `run` runs, until it answers true; a window still up then (or at
// the bound) is rejected so the run ends. Boxes take their default button
// at once. The title of every modal window seen, a box's text after "|".
std::vector<std::string> WhileRunning(const std::function<void()>& run,
                                      const std::function<bool(QWidget&)>& act) {
    std::vector<std::string> seen;
    QWidget* last = nullptr;
    bool done = false;
    const auto deadline = std::chrono::steady_clock::now() + kModalBound;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        QMessageBox* box = qobject_cast<QMessageBox*>(modal);
        if (modal != last) {
            last = modal;
            seen.push_back(modal->windowTitle().toStdString() +
                           (box != nullptr ? "|" + box->text().toStdString() : ""));
        }
        if (box != nullptr) {
            QAbstractButton* button = box->defaultButton();
            if (button == nullptr && !box->buttons().isEmpty()) {
                button = box->buttons().front();
            }
            if (button != nullptr) {
                button->click();
            } else {
                box->reject();
            }
            return;
        }
        if (done || std::chrono::steady_clock::now() > deadline) {
            if (QDialog* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            return;
        }
        done = act(*modal);
    });
    poll.start();
    run();
    poll.stop();
    return seen;
}

template <class T>
T* Control(QWidget& parent, int32_t id) {
    return parent.findChild<T*>(QStringLiteral("control%1").arg(id));
}

class HostServersTest : public NBRunHelperSuite {
protected:
    static void SetUpTestSuite() {
        NBRunHelperSuite::SetUpTestSuite();
        // After the servers started: they keep their own hives.
        s_pHives = new QTemporaryDir();
        qputenv("NIMBRA_HOME", s_pHives->filePath("home").toUtf8());
        qputenv("NIMBRA_REGISTRY_MACHINE", s_pHives->filePath("machine").toUtf8());
        qputenv("NIMBRA_REGISTRY_USER", s_pHives->filePath("user").toUtf8());
        QProcess setup;
        setup.start(
            QStringLiteral(NB_CLIENT_SETUP_PROGRAM),
            {"seed-server", "Local", "127.0.0.1", QString::number(Servers().GetIssueServerPort())});
        setup.waitForFinished(30000);
        s_pLoader = new CNBAddInHostLoader();
        s_nRegistered = s_pLoader->Register(NB_ADDINS_MODULE_PATH);
    }
    static void TearDownTestSuite() {
        delete s_pLoader;
        s_pLoader = nullptr;
        delete s_pHives;
        s_pHives = nullptr;
        NBRunHelperSuite::TearDownTestSuite();
    }
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ASSERT_EQ(s_nRegistered, S_OK) << s_pLoader->GetErrorText();
    }
    static NBAddInCreator Creator() { return s_pLoader->Creator(); }
    // The host's Connect: the command, or the first button.
    static void RunConnect(CNBAddInHost& host) {
        if (host.GetPersonality() == NBHostPersonality::kDevStudio) {
            host.InvokeCommand("NBConnect");
        } else {
            host.ClickButton(0);
        }
    }

    // Connect through the host and log on as the administrator in the
    // library's logon dialog; the dialog's result.
    static int LogOn(CNBAddInHost& host) {
        int logonResult = -1;
        WhileRunning([&]() { RunConnect(host); },
                     [&](QWidget& modal) {
                         QLineEdit* user = Control<QLineEdit>(modal, 1629);
                         QLineEdit* password = Control<QLineEdit>(modal, 1018);
                         QComboBox* project = Control<QComboBox>(modal, 1023);
                         QPushButton* connect = Control<QPushButton>(modal, 2801);
                         // The project list comes in from the server once
                         // the dialog is up.
                         if (user == nullptr || password == nullptr || connect == nullptr ||
                             (project != nullptr && project->count() == 0)) {
                             return false;
                         }
                         if (project != nullptr && project->currentIndex() < 0) {
                             project->setCurrentIndex(0);
                         }
                         QObject::connect(qobject_cast<QDialog*>(&modal), &QDialog::finished,
                                          [&](int result) { logonResult = result; });
                         user->setText(QStringLiteral("Administrator"));
                         password->setText(QString::fromStdString(Servers().GetAdminPassword()));
                         // Queued: the logon runs its own boxes, which this
                         // poll must be free to answer.
                         QMetaObject::invokeMethod(connect, &QPushButton::click,
                                                   Qt::QueuedConnection);
                         return true;
                     });
        return logonResult;
    }

    static inline QTemporaryDir* s_pHives = nullptr;
    static inline CNBAddInHostLoader* s_pLoader = nullptr;
    static inline int32_t s_nRegistered = E_FAIL;
};

}  // namespace nb_host_servers_test

using namespace nb_host_servers_test;

TEST_F(HostServersTest, ConnectInEachHostOpensTheLogonDialog) {
    for (NBHostPersonality personality :
         {NBHostPersonality::kDevStudio, NBHostPersonality::kDotNet, NBHostPersonality::kVB}) {
        SCOPED_TRACE(CNBAddInHost::GetProgId(personality));
        CNBAddInHost host(personality, Creator());
        ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
        bool hadUserField = false;
        const std::vector<std::string> seen =
            WhileRunning([&]() { RunConnect(host); },
                         [&](QWidget& modal) {
                             hadUserField = Control<QLineEdit>(modal, 1629) != nullptr;
                             if (QDialog* dialog = qobject_cast<QDialog*>(&modal)) {
                                 dialog->reject();
                             }
                             return true;
                         });
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(hadUserField);
        host.DisconnectAddIn(0);
    }
}

TEST_F(HostServersTest, ALogonThroughTheHostOpensTheProjectAndAnotherConnectLogsOnAgain) {
    CNBAddInHost host(NBHostPersonality::kDevStudio, Creator());
    ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
    ASSERT_EQ(LogOn(host), QDialog::Accepted);

    // The library's boxes take their default answers without a box seam in
    // the host: Connect's question is answered Yes, the project closes and
    // the logon dialog comes again.
    bool logonAgain = false;
    WhileRunning([&]() { host.InvokeCommand("NBConnect"); },
                 [&](QWidget& modal) {
                     if (Control<QLineEdit>(modal, 1629) == nullptr) {
                         return false;
                     }
                     logonAgain = true;
                     qobject_cast<QDialog*>(&modal)->reject();
                     return true;
                 });
    EXPECT_TRUE(logonAgain);
    host.DisconnectAddIn(0);
}

TEST_F(HostServersTest, OptionsAndAboutOpenTheirWindowsOverEachHost) {
    for (NBHostPersonality personality :
         {NBHostPersonality::kDevStudio, NBHostPersonality::kDotNet, NBHostPersonality::kVB}) {
        SCOPED_TRACE(CNBAddInHost::GetProgId(personality));
        CNBAddInHost host(personality, Creator());
        ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
        // Developer Studio's commands by name; the toolbars' buttons (Visual
        // Basic has no Options).
        struct Command {
            const char* name;
            int32_t button;
        };
        std::vector<Command> commands = {
            {"NBAbout", personality == NBHostPersonality::kVB ? 6 : 7}};
        if (personality != NBHostPersonality::kVB) {
            commands.push_back({"NBAddInOptions", 6});
        }
        for (const Command& command : commands) {
            SCOPED_TRACE(command.name);
            bool opened = false;
            WhileRunning(
                [&]() {
                    if (personality == NBHostPersonality::kDevStudio) {
                        host.InvokeCommand(command.name);
                    } else {
                        host.ClickButton(command.button);
                    }
                },
                [&](QWidget& modal) {
                    opened = true;
                    if (QDialog* dialog = qobject_cast<QDialog*>(&modal)) {
                        dialog->reject();
                    } else {
                        modal.close();
                    }
                    return true;
                });
            EXPECT_TRUE(opened);
        }
        host.DisconnectAddIn(0);
    }
}
