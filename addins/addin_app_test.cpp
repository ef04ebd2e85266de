// The add-in application without servers: the record commands without a
// connection, the questions before a project closes, the forced logoff that
// waits for the windows, the timer's steps (also inside a modal run), the
// options editor held elsewhere, help, and the library's one application.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "addins/addin_app.h"
#include "addins/addin_assoc_dialog.h"
#include "addins/addin_doc.h"
#include "addins/addin_options_pages.h"
#include "addins/addin_options_sheet.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_addin_app_test {

constexpr char kLogonTitle[] = "Halvorn Nimbra Pro Login";

// Its documents' window managers record, and one can refuse to close.
class CTestAddInsApp : public CNBProAddInsApp {
public:
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        m_pWindows = new CNBRecordingWindowManager(&document);
        return m_pWindows;
    }
    CNBRecordingWindowManager* m_pWindows = nullptr;
};

// A document that only counts what the application asks of it.
class CCountingDocument : public CHVAppDocument {
public:
    void OnTimer() override {
        ++m_nTicks;
        if (m_onTick) {
            m_onTick(m_nTicks);
        }
    }
    bool IsTimerActive() const override { return true; }
    const CHVLookup* GetProjectLookup() const override { return nullptr; }
    const CUserDisplaySettings* GetUserDisplaySettings() const override { return nullptr; }
    void SendKeepAlive() override { ++m_nKeepAlives; }

    int m_nTicks = 0;
    int m_nKeepAlives = 0;
    std::function<void(int)> m_onTick;
};

// Says whether the application still named it while it was destroyed.
class CWatchedDocument : public CNBAddInDoc {
public:
    explicit CWatchedDocument(bool& namedAtEnd) : m_namedAtEnd(namedAtEnd) {}
    ~CWatchedDocument() override {
        CHVWinAppBase* app = NBGetAppBase();
        m_namedAtEnd = app != nullptr && app->GetDocument() == this;
    }

private:
    bool& m_namedAtEnd;
};

// Each test has its own home, hives and run folder.
class AddInAppEnvironment {
protected:
    NBTempFolder m_home;
    NBScopedEnv m_nimbraHome{"NIMBRA_HOME", m_home.Root()};
    NBScopedEnv m_machine{"NIMBRA_REGISTRY_MACHINE", m_home.Path("machine")};
    NBScopedEnv m_user{"NIMBRA_REGISTRY_USER", m_home.Path("user")};
};

class AddInAppTest : public ::testing::Test, protected AddInAppEnvironment {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.Ok());
        m_app = std::make_unique<CTestAddInsApp>();
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override { m_app.reset(); }

    void OpenProject() {
        m_app->InstallDocument(std::make_unique<CNBAddInDoc>());
        ASSERT_NE(m_app->GetDBDoc(), nullptr);
    }

    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CTestAddInsApp> m_app;
};

TEST_F(AddInAppTest, RecordCommandsWithoutAConnectionSayConnectFirstAndOpenNothing) {
    const struct {
        const char* name;
        void (CNBProAddInsApp::*command)();
    } kCommands[] = {
        {"issue list", &CNBProAddInsApp::OpenDefectList},
        {"add issue", &CNBProAddInsApp::AddDefect},
        {"task list", &CNBProAddInsApp::OpenTaskList},
        {"add task", &CNBProAddInsApp::AddTask},
    };
    for (const auto& entry : kCommands) {
        SCOPED_TRACE(entry.name);
        m_boxes.Clear();
        (m_app.get()->*entry.command)();
        ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{CHVWinAppBase::kNotConnectedText});
        EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask,
                  static_cast<uint32_t>(kMbIconExclamation));
    }
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(AddInAppTest, ADocumentWithoutALoggedOnSessionIsNotHandedOutAndGetsNoHandshake) {
    // A lost connection the timer has not handled yet leaves the document.
    CCountingDocument document;
    m_app->SetDocument(&document);
    EXPECT_EQ(m_app->GetConnectedDocument(), nullptr);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CHVWinAppBase::kNotConnectedText});
    EXPECT_EQ(document.m_nKeepAlives, 0);
    m_app->SetDocument(nullptr);
}

TEST_F(AddInAppTest, TheDocumentsTimerRequestsRestartTheApplicationsTimer) {
    EXPECT_TRUE(m_app->IsTimerRunning());
    EXPECT_EQ(m_app->GetTimerPeriod(), CNBProAddInsApp::kTimerMs);
    OpenProject();
    CDBDoc& document = *m_app->GetDBDoc();
    document.StartTimer();
    EXPECT_EQ(m_app->GetTimerPeriod(), CHVDoc::kFirstTimerMs);
    // The handshake fails without a server; the period comes back all the same.
    document.SendKeepAlive();
    EXPECT_EQ(m_app->GetTimerPeriod(), CNBProAddInsApp::kTimerMs);
    EXPECT_TRUE(m_app->IsTimerRunning());
}

TEST_F(AddInAppTest, TheTimerStepsTheDocumentInsideAModalRun) {
    CCountingDocument document;
    m_app->SetDocument(&document);
    QDialog dialog;
    document.m_onTick = [&dialog](int ticks) {
        if (ticks == 3) {
            dialog.done(QDialog::Accepted);
        }
    };
    QTimer::singleShot(30000, &dialog, &QDialog::reject);
    m_app->StartTimer(20);
    // A real nested loop, as the window manager's modal runs have.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_GE(document.m_nTicks, 3);
    m_app->SetDocument(nullptr);
}

// A window that forces the logoff (too many failed signatures) has its
// project closed by the timer, never under its own feet, and only once no
// window stays open.
TEST_F(AddInAppTest, AForcedLogoffRunsFromTheTimerOnceNoWindowIsOpen) {
    for (const bool windowKeptOpen : {false, true}) {
        SCOPED_TRACE(windowKeptOpen ? "a window stays open" : "no window open");
        OpenProject();
        m_app->m_pWindows->m_bKeepWindowOpen = windowKeptOpen;
        m_app->ForceLogoff();
        EXPECT_NE(m_app->GetDBDoc(), nullptr);
        EXPECT_TRUE(m_app->IsLogoffForced());
        if (windowKeptOpen) {
            m_app->OnTimerTick();
            EXPECT_NE(m_app->GetDBDoc(), nullptr);
            m_app->m_pWindows->m_bKeepWindowOpen = false;
        }
        m_app->OnTimerTick();
        EXPECT_EQ(m_app->GetDBDoc(), nullptr);
        EXPECT_EQ(m_app->GetDocument(), nullptr);
    }
    // No question and no message.
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_runner.Titles().empty());
}

// A logon over a project whose lost connection the timer has not handled
// yet replaces it; nothing can reach the old one through the application.
TEST_F(AddInAppTest, ALogonOverALeftoverProjectNeverNamesItWhileItGoes) {
    bool namedAtEnd = true;
    m_app->InstallDocument(std::make_unique<CWatchedDocument>(namedAtEnd));
    m_app->InstallDocument(std::make_unique<CNBAddInDoc>());
    EXPECT_FALSE(namedAtEnd);
    ASSERT_NE(m_app->GetDBDoc(), nullptr);
    EXPECT_EQ(m_app->GetDocument(), m_app->GetDBDoc());
}

TEST_F(AddInAppTest, ConnectAndDisconnectAskBeforeTheyCloseTheOpenProject) {
    const struct {
        const char* name;
        void (CNBProAddInsApp::*command)();
        const char* question;
        int32_t answer;
        bool windowKeptOpen;
        bool closed;
        std::vector<std::string> dialogs;
    } kCases[] = {
        {"connect, no",
         &CNBProAddInsApp::Connect,
         CNBProAddInsApp::kCloseProjectQuestion,
         kIdNo,
         false,
         false,
         {}},
        {"connect, a window stays",
         &CNBProAddInsApp::Connect,
         CNBProAddInsApp::kCloseProjectQuestion,
         kIdYes,
         true,
         false,
         {}},
        // No server is listed yet: the logon offers to add one first.
        {"connect, yes",
         &CNBProAddInsApp::Connect,
         CNBProAddInsApp::kCloseProjectQuestion,
         kIdYes,
         false,
         true,
         {"Add Nimbra Pro Server", kLogonTitle}},
        {"disconnect, no",
         &CNBProAddInsApp::DisconnectFromServer,
         CNBProAddInsApp::kCloseServerQuestion,
         kIdNo,
         false,
         false,
         {}},
        {"disconnect, a window stays",
         &CNBProAddInsApp::DisconnectFromServer,
         CNBProAddInsApp::kCloseServerQuestion,
         kIdYes,
         true,
         false,
         {}},
        {"disconnect, yes",
         &CNBProAddInsApp::DisconnectFromServer,
         CNBProAddInsApp::kCloseServerQuestion,
         kIdYes,
         false,
         true,
         {}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.name);
        OpenProject();
        m_app->m_pWindows->m_bKeepWindowOpen = entry.windowKeptOpen;
        CNBScriptedModalRunner runner;
        m_boxes.Clear();
        m_boxes.QueueAnswer(entry.answer);
        (m_app.get()->*entry.command)();
        ASSERT_FALSE(m_boxes.Boxes().empty());
        EXPECT_EQ(m_boxes.Boxes()[0].text, entry.question);
        EXPECT_EQ(m_boxes.Boxes()[0].style & 0xF, static_cast<uint32_t>(kMbYesNo));
        EXPECT_EQ(m_app->GetDBDoc() == nullptr, entry.closed);
        EXPECT_EQ(runner.Titles(), entry.dialogs);
        if (m_app->GetDBDoc() != nullptr) {
            m_app->m_pWindows->m_bKeepWindowOpen = false;
            ASSERT_TRUE(m_app->CloseProject());
        }
    }
}

TEST_F(AddInAppTest, ClosingTheProjectLeavesTheClientsWindowLayout) {
    const std::vector<uint8_t> layout = {1, 0, 7, 0, 0, 0};
    m_app->GetPrefs().SetWindowLayout(layout.data(), layout.size());
    ASSERT_TRUE(m_app->GetPrefs().Save());
    OpenProject();
    ASSERT_TRUE(m_app->CloseProject());
    CGeneralPrefs stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.GetWindowLayout(), layout);
}

TEST_F(AddInAppTest, TheOptionsEditorHeldElsewhereIsSaidAndNotRunAgain) {
    // A second lock on the file, as another host's process would hold it.
    CAddInOptionsEditLock other;
    ASSERT_EQ(other.Acquire(), CAddInOptionsEditLock::EResult::kAcquired);
    m_app->EditAddInOptions("/src/proj.dsw", kWSTypeDevStudio);
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{kAddInOptionsBusy});
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask, static_cast<uint32_t>(kMbIconInformation));
    EXPECT_TRUE(m_runner.Titles().empty());
    other.Release();
    m_boxes.Clear();
    m_app->EditAddInOptions("/src/proj.dsw", kWSTypeDevStudio);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_runner.Titles().size(), 1u);
}

TEST_F(AddInAppTest, HelpOpensPagesOfTheFolderBesideTheLibrary) {
    CNBDesktopServicesRecorder desktop;
    m_app->WinHelp(CNBProAddInsApp::kHelpIndexData, "Ignored.html");
    m_app->WinHelp(0u, "Starting Nimbra Pro.html");
    m_app->WinHelp(nullptr);
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"index.html", "Starting Nimbra Pro.html", "index.html"}));
    EXPECT_EQ(NBHelpTopicUrl(QStringLiteral("index.html")).toLocalFile().toStdString(),
              m_app->GetModuleFolder() + "help/index.html");
}

#ifdef NB_ADDINS_MODULE_PATH
// Every topic the library opens, and every page its own pages link to, is in
// the help folder the build puts beside the library.
TEST(AddInHelpFolder, EveryTopicAndLinkOfTheAddInsPagesExists) {
    const QDir help(QFileInfo(QStringLiteral(NB_ADDINS_MODULE_PATH)).dir().filePath("help"));
    QStringList pages;
    for (const char* topic : {CNBProAddInsApp::kHelpIndexPage, CAddInOptsOpenWorkspace::kHelpTopic,
                              CAddInOptsLogin::kHelpTopic, CAddInOptionsAssocWS::kHelpTopic}) {
        EXPECT_TRUE(help.exists(QString::fromLatin1(topic))) << topic;
        pages << QString::fromLatin1(topic);
    }
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    for (const QString& page : pages) {
        QFile file(help.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(help.exists(target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
}
#endif

class AddInAppLifetimeTest : public ::testing::Test, protected AddInAppEnvironment {};

TEST_F(AddInAppLifetimeTest, TheLibrarysApplicationIsMadeOnceAndEndsWithItsTimer) {
    ASSERT_EQ(NBFindAddInsApp(), nullptr);
    CNBProAddInsApp* app = NBGetAddInsApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(NBGetAddInsApp(), app);
    EXPECT_EQ(NBGetAppBase(), app);
    EXPECT_TRUE(app->IsTimerRunning());
    NBDestroyAddInsApp();
    EXPECT_EQ(NBFindAddInsApp(), nullptr);
    EXPECT_EQ(NBGetAppBase(), nullptr);
}

}  // namespace nb_addin_app_test
