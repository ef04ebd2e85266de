// The add-in application in process against both servers as make run starts
// them: its logon is an add-in client's (right 114, not the Windows client's
// 112), the record commands check the project's rights after a handshake,
// a stored login keeps the session only when server, project and user
// agree, and the forced logoff a lost connection brings ends the session.

#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "addins/addin_app.h"
#include "addins/addin_options.h"
#include "client/shell/base/desktop_seam_recorder.h"
#include "client/shell/base/server_list.h"
#include "client/shell/db_doc.h"
#include "client/shell/login_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/events/event_entry_messages.h"
#include "model/events/defect_event.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/workflow_records.h"
#include "tests/support/group_user.h"
#include "tests/support/headless_client.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_addin_app_server_test {

constexpr char kLogonTitle[] = "Halvorn Nimbra Pro Login";
constexpr char kServerName[] = "Local";
constexpr char kPassword[] = "addin-pass";
// Denied the Windows client's right only: logs on as an add-in.
constexpr char kAddInUser[] = "addin-user";
// Denied the add-in client's right.
constexpr char kNoAddInUser[] = "addin-refused";
// Of the issue rights only 3 (edit), no task right.
constexpr char kEditorUser[] = "addin-editor";
constexpr char kAddInRefusal[] =
    "You do not have permission to login via the Add-In Client client.";

// Records the windows the project's commands ask for.
class CListRecordingManager : public CNBRecordingWindowManager {
public:
    using CNBRecordingWindowManager::CNBRecordingWindowManager;
    int32_t CreateListWindow(int32_t kind) override {
        m_lists.push_back(kind);
        return 0;
    }
    std::vector<int32_t> m_lists;
};

class CTestAddInsApp : public CNBProAddInsApp {
public:
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        m_pWindows = new CListRecordingManager(&document);
        return m_pWindows;
    }
    CListRecordingManager* m_pWindows = nullptr;
};

class AddInAppServerTest : public NBRunHelperSuite {
protected:
    static void SetUpTestSuite() {
        NBRunHelperSuite::SetUpTestSuite();
        if (!Servers().IsRunning()) {
            return;
        }
        NBTempFolder prefs;
        CNBHeadlessClient admin(prefs.Root());
        s_bUsersMade = admin.ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                             Servers().GetAdminPassword()) &&
                       NBAddUserOfNewGroup(*admin.GetDBDoc(), "addin-group", {112}, {}, kAddInUser,
                                           kPassword) &&
                       NBAddUserOfNewGroup(*admin.GetDBDoc(), "no-addin-group", {114}, {},
                                           kNoAddInUser, kPassword) &&
                       NBAddUserOfNewGroup(*admin.GetDBDoc(), "editor-group",
                                           {1, 2, 4, 42, 43, 44, 45}, {}, kEditorUser, kPassword);
        admin.CloseProject();
    }

    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ASSERT_TRUE(s_bUsersMade);
        ASSERT_TRUE(m_home.Ok());
        auto entry = std::make_unique<CServerEntry>();
        entry->m_strServerName = kServerName;
        entry->m_strAddress = "127.0.0.1";
        entry->m_nPort = Servers().GetIssueServerPort();
        CServerList servers;
        ASSERT_TRUE(servers.Add(std::move(entry)));
        m_app = std::make_unique<CTestAddInsApp>();
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override {
        m_app.reset();
        NBRunHelperSuite::TearDown();
    }

    static std::unique_ptr<CLoginInfo> Login(const char* user, const char* password = kPassword,
                                             const char* server = kServerName) {
        auto login = std::make_unique<CLoginInfo>();
        login->m_strServerName = server;
        login->m_strUserName = user;
        login->m_strPassword = password;
        login->m_nProjectId = 1;
        return login;
    }
    void LogOn(const char* user, const char* password = kPassword) {
        m_app->LoginWithStoredInfo(*Login(user, password));
        ASSERT_NE(m_app->GetDBDoc(), nullptr) << ::testing::PrintToString(m_boxes.WindowTexts());
    }
    // The options as the options sheet saves them: the default login is
    // the administrator's; an association of "proj.dsw" wherever it lies.
    static void StoreOptions(int32_t opened, int32_t noWorkspace, const char* associatedUser) {
        CAddInOptions options;
        options.m_nWSOpenedOption = opened;
        options.m_nNoWSOption = noWorkspace;
        options.m_defaultLogin.CopyFrom(*Login(Admin(), AdminPassword().c_str()));
        if (associatedUser != nullptr) {
            auto association = std::make_unique<CWSSpecificLoginInfo>(kWSTypeDevStudio);
            association->CopyFrom(*Login(associatedUser));
            association->m_strLocation = "/src/proj.dsw";
            ASSERT_TRUE(options.m_associations.Append(std::move(association)));
        }
        ASSERT_TRUE(SaveAddInOptions(options));
    }
    static const char* Admin() { return "Administrator"; }
    static std::string AdminPassword() { return Servers().GetAdminPassword(); }

    NBTempFolder m_home;
    NBScopedEnv m_nimbraHome{"NIMBRA_HOME", m_home.Root()};
    NBScopedEnv m_machine{"NIMBRA_REGISTRY_MACHINE", m_home.Path("machine")};
    NBScopedEnv m_user{"NIMBRA_REGISTRY_USER", m_home.Path("user")};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CTestAddInsApp> m_app;

    static inline bool s_bUsersMade = false;
};

TEST_F(AddInAppServerTest, TheLogonIsAnAddInClientsThatNeedsTheAddInRight) {
    // Without the Windows client's right: the server took the add-in kind.
    LogOn(kAddInUser);
    EXPECT_TRUE(m_runner.Titles().empty());
    EXPECT_TRUE(m_app->GetBackend().IsLoggedOn());
    m_boxes.QueueAnswer(kIdYes);
    m_app->DisconnectFromServer();
    EXPECT_EQ(m_app->GetDBDoc(), nullptr);
    EXPECT_FALSE(m_app->GetBackend().IsConnected());

    m_boxes.Clear();
    m_app->LoginWithStoredInfo(*Login(kNoAddInUser));
    EXPECT_EQ(m_app->GetDBDoc(), nullptr);
    EXPECT_EQ(m_boxes.WindowTexts(), std::vector<std::string>{kAddInRefusal});
    // The refused automatic logon leaves the dialog to the person, who
    // cancels: the connection goes.
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{kLogonTitle});
    EXPECT_FALSE(m_app->GetBackend().IsConnected());
}

TEST_F(AddInAppServerTest, RecordCommandsConfirmTheSessionAndCheckTheProjectsRights) {
    LogOn(kEditorUser);
    // An immediate timer step is due; the command's handshake makes it the
    // second's again.
    m_app->GetDBDoc()->StartTimer();
    ASSERT_EQ(m_app->GetTimerPeriod(), CHVDoc::kFirstTimerMs);
    std::vector<int32_t> requests;
    m_app->GetDBDoc()->SetRequestWatcher([&requests](int32_t type) { requests.push_back(type); });
    const struct {
        const char* name;
        void (CNBProAddInsApp::*command)();
        bool refused;
    } kCases[] = {
        // Edit alone is one of the issue rights.
        {"issue list", &CNBProAddInsApp::OpenDefectList, false},
        {"add issue", &CNBProAddInsApp::AddDefect, true},
        {"task list", &CNBProAddInsApp::OpenTaskList, true},
        {"add task", &CNBProAddInsApp::AddTask, true},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.name);
        m_boxes.Clear();
        requests.clear();
        (m_app.get()->*entry.command)();
        EXPECT_EQ(requests, std::vector<int32_t>{kMsgTypeHandshake});
        EXPECT_EQ(m_boxes.WindowTexts(), entry.refused
                                             ? std::vector<std::string>{CNBProAddInsApp::kNoRights}
                                             : std::vector<std::string>{});
    }
    EXPECT_EQ(m_app->m_pWindows->m_lists, std::vector<int32_t>{kItemKindDefect});
    EXPECT_TRUE(m_app->m_pWindows->m_openedItems.empty());
    EXPECT_EQ(m_app->GetTimerPeriod(), CNBProAddInsApp::kTimerMs);

    // The administrator holds every right: both add windows open in add mode.
    m_app->LoginWithStoredInfo(*Login(Admin(), AdminPassword().c_str()));
    ASSERT_NE(m_app->GetDBDoc(), nullptr);
    m_boxes.Clear();
    m_app->AddDefect();
    m_app->AddTask();
    m_app->OpenTaskList();
    EXPECT_TRUE(m_boxes.WindowTexts().empty());
    const auto& opened = m_app->m_pWindows->m_openedItems;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].m_nKind, kItemKindDefect);
    EXPECT_EQ(opened[1].m_nKind, kItemKindTask);
    EXPECT_EQ(m_app->m_pWindows->m_lists, std::vector<int32_t>{kItemKindTask});
}

TEST_F(AddInAppServerTest, AStoredLoginKeepsTheSessionOnlyWhenServerProjectAndUserAgree) {
    LogOn(Admin(), AdminPassword().c_str());
    const CDBDoc* first = m_app->GetDBDoc();
    const int32_t adminId = first->GetUserID();

    // The user name compares without regard to case.
    m_app->LoginWithStoredInfo(*Login("administrator", "not asked"));
    EXPECT_EQ(m_app->GetDBDoc(), first);
    // A server the list does not know leaves the connection alone.
    m_app->LoginWithStoredInfo(*Login(kEditorUser, kPassword, "Elsewhere"));
    EXPECT_EQ(m_app->GetDBDoc(), first);
    EXPECT_TRUE(m_boxes.WindowTexts().empty());
    EXPECT_TRUE(m_runner.Titles().empty());

    // Another user: the project closes and the stored user logs on.
    m_app->LoginWithStoredInfo(*Login(kEditorUser));
    ASSERT_NE(m_app->GetDBDoc(), nullptr);
    EXPECT_NE(m_app->GetDBDoc()->GetUserID(), adminId);
    EXPECT_TRUE(m_runner.Titles().empty());
    EXPECT_TRUE(m_boxes.WindowTexts().empty());
}

TEST_F(AddInAppServerTest, AStoredLoginOnAnUnlistedServerShowsTheLogonWhenNotConnected) {
    QString shownUser;
    m_runner.Queue([&shownUser](QDialog& logon) {
        if (auto* edit =
                qobject_cast<QLineEdit*>(NBFindControl(&logon, CLoginDialog::kIdUserName))) {
            shownUser = edit->text();
        }
    });
    m_app->LoginWithStoredInfo(*Login(kEditorUser, kPassword, "Elsewhere"));
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{kLogonTitle});
    // The dialog offers the stored values.
    EXPECT_EQ(shownUser.toStdString(), kEditorUser);
    EXPECT_EQ(m_app->GetDBDoc(), nullptr);
    EXPECT_STREQ(m_app->GetPrefs().m_strLastServer.GetText(), "Elsewhere");
}

TEST_F(AddInAppServerTest, TheTimersForcedLogoffEndsTheSessionAndTheConnection) {
    LogOn(kAddInUser);
    m_app->GetDBDoc()->MarkLoggingOff();
    m_app->OnTimerTick();
    EXPECT_EQ(m_app->GetDBDoc(), nullptr);
    EXPECT_FALSE(m_app->GetBackend().IsConnected());
    EXPECT_TRUE(m_boxes.WindowTexts().empty());
    m_app->OpenDefectList();
    EXPECT_EQ(m_boxes.WindowTexts(), std::vector<std::string>{CHVWinAppBase::kNotConnectedText});
}

TEST_F(AddInAppServerTest, AnAssociatedWorkspaceLogsOnAsItsUserAndKeepsAMatchingSession) {
    StoreOptions(kWSOpenedAssociated, kNoWSNothing, kEditorUser);
    LogOn(Admin(), AdminPassword().c_str());
    const int32_t adminId = m_app->GetDBDoc()->GetUserID();
    // The association names the file wherever it lies, in any case.
    m_app->OnWorkspaceOpened("/home/ann/work/PROJ.DSW", kWSTypeDevStudio);
    ASSERT_NE(m_app->GetDBDoc(), nullptr);
    EXPECT_NE(m_app->GetDBDoc()->GetUserID(), adminId);
    const CDBDoc* associated = m_app->GetDBDoc();
    m_app->OnWorkspaceOpened("/src/proj.dsw", kWSTypeDevStudio);
    EXPECT_EQ(m_app->GetDBDoc(), associated);
    EXPECT_TRUE(m_runner.Titles().empty());
    EXPECT_TRUE(m_boxes.WindowTexts().empty());
}

TEST_F(AddInAppServerTest, TheOpenOptionsDecideWhatAWorkspaceWithoutAssociationDoes) {
    const struct {
        const char* name;
        int32_t opened;
        int32_t noWorkspace;
        bool loggedOnBefore;
        // After: 0 not connected, 1 the editor's session, 2 the administrator's.
        int after;
    } kCases[] = {
        {"opening does nothing", kWSOpenedNothing, kNoWSDisconnect, true, 1},
        {"the default login", kWSOpenedDefaultLogin, kNoWSNothing, true, 2},
        {"no association: nothing", kWSOpenedAssociated, kNoWSNothing, true, 1},
        {"no association: the default login", kWSOpenedAssociated, kNoWSDefaultLogin, true, 2},
        {"no association: disconnect", kWSOpenedAssociated, kNoWSDisconnect, true, 0},
        {"no association, no connection: disconnect", kWSOpenedAssociated, kNoWSDisconnect, false,
         0},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.name);
        // The association is of the other kind of workspace.
        StoreOptions(entry.opened, entry.noWorkspace, kEditorUser);
        if (entry.loggedOnBefore) {
            LogOn(kEditorUser);
        }
        const int32_t editorId = entry.loggedOnBefore ? m_app->GetDBDoc()->GetUserID() : -1;
        m_boxes.Clear();
        CNBScriptedModalRunner runner;
        m_app->OnWorkspaceOpened("/src/proj.sln", kWSTypeDotNet);
        EXPECT_TRUE(runner.Titles().empty());
        EXPECT_TRUE(m_boxes.WindowTexts().empty());
        const CDBDoc* document = m_app->GetDBDoc();
        if (entry.after == 0) {
            EXPECT_EQ(document, nullptr);
            EXPECT_FALSE(m_app->GetBackend().IsConnected());
            continue;
        }
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->GetUserID() == editorId, entry.after == 1);
        // The next case starts without a connection.
        m_boxes.QueueAnswer(kIdYes);
        m_app->DisconnectFromServer();
        ASSERT_FALSE(m_app->GetBackend().IsConnected());
    }
}

TEST_F(AddInAppServerTest, AnEventOnFiftyIssuesGoesInOneRequestWithoutAProgressWindow) {
    LogOn(Admin(), AdminPassword().c_str());
    CDBDoc& document = *m_app->GetDBDoc();
    const CEventDefinitionList* events =
        document.GetWorkflow() != nullptr ? document.GetWorkflow()->GetEventList() : nullptr;
    ASSERT_TRUE(events != nullptr && events->GetCount() > 0);
    CDefectEvent event;
    event.SetEventDefinition(*events->GetAt(1));
    CAdvDynamicArray ids(4);
    for (int32_t id = 1; id <= 50; ++id) {
        ids.AddUnique(id);
    }
    ids.AddUnique(-1);
    int actions = 0;
    document.SetRequestWatcher(
        [&actions](int32_t type) { actions += type == kMsgTypeSaveDefectAction ? 1 : 0; });
    // The client's document would open its progress window through this seam.
    CNBDesktopRecorder desktop;
    // The ids need not name issues: what goes out is what counts.
    document.SaveDefectAction(event, &ids, nullptr);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(desktop.m_events.empty()) << ::testing::PrintToString(desktop.m_events);
    // Only -1: nothing goes, and that is success.
    CAdvDynamicArray none(4);
    none.AddUnique(-1);
    EXPECT_TRUE(document.SaveDefectAction(event, &none, nullptr));
    EXPECT_EQ(actions, 1);
}

}  // namespace nb_addin_app_server_test
