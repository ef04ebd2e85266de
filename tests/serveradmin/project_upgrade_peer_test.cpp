// The Projects window's upgrade against a scripted peer, for mixes of
// conflict kinds the test servers' few global users cannot give: the
// conflicts dialog opens only for a list with a conflict to decide, Continue
// sends every decision back with the continue request (327), and Cancel
// there gives the upgrade state back (326).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/db_project.h"
#include "serveradmin/projects/confirm_upgrade_dlg.h"
#include "serveradmin/projects/conflict_resolution_dlg.h"
#include "serveradmin/projects/conflicts_dlg.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_logon_by_hand.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_project_upgrade_peer_test {

// The key is used together with a key store rooted in the test's temporary folder, see SetUp(), so
// the settings are kept apart from those of the user running the tests.
constexpr char kKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";
// Record id of the project the tests act on. Both scripts list it, as "Legacy" for the upgrade and
// as the inactive "Archive" for the conversion.
constexpr int32_t kOldProjectId = 7;

// Finds a control by id and casts it to the wanted class. The result is null when the control is
// absent or of another class, which ConfirmPrompting() makes use of.
template <class T = QWidget>
T* PeerControl(const QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

// Builds a conflict between a project user and a global user with the same login. The first names
// "Old" and "Global" tell the two apart. An address goes to the project user at most, and its
// count shows up in the notes of the continue request.
std::unique_ptr<CNBUserConflict> PeerConflict(int32_t kind, const char* login, bool withEmail) {
    auto conflict = std::make_unique<CNBUserConflict>();
    conflict->SetKind(kind);
    conflict->SetProject("Legacy");
    conflict->GetProjectUser().SetLoginName(login);
    conflict->GetProjectUser().SetFirstName("Old");
    conflict->GetProjectUser().SetLastName(login);
    if (withEmail) {
        auto* email = new CEmail;
        email->SetText("old@example.com");
        conflict->GetProjectUser().AddEmail(email);
    }
    conflict->GetGlobalUser().SetLoginName(login);
    conflict->GetGlobalUser().SetFirstName("Global");
    conflict->GetGlobalUser().SetLastName(login);
    return conflict;
}

// Answers the Projects window's list, the upgrade's start and its
// confirmation (with the given conflict kinds, 2 a user without an
// address); notes what the confirmation and the continue request carry.
CNBScriptedPeer::Script UpgradeScript(std::vector<int32_t> kinds) {
    // The kinds are captured by value because the peer calls the script after this function has
    // returned.
    return [kinds](CNBRequest& request, const CNBScriptedPeer::Note& note) {
        CNBScriptedPeer::Reply reply;
        switch (request.GetType()) {
            case kMsgTypeAdminLogon: {
                auto answer = std::make_unique<CNBRequestAdminLogonResp>(request);
                answer->SetSessionId(41);
                reply.m_messages.push_back(std::move(answer));
                break;
            }
            // The same list is sent for each request, so the refresh after an upgrade finds the
            // project unchanged. The tests judge the upgrade by the requests sent and not by the
            // rows.
            case kMsgTypeDataBaseList: {
                auto answer = std::make_unique<CNBRequestDataBaseListResp>(request);
                auto projects = std::make_unique<CNBDbProjectList>();
                auto project = std::make_unique<CNBDbProject>();
                project->SetRecordID(kOldProjectId);
                project->m_strDescription.Assign("Legacy");
                project->m_strDirectory.Assign("Legacy");
                project->m_strProjectVersion.Assign("3.0e");
                project->m_bNeedsUpgrade = true;
                projects->AddItem(project.release());
                answer->m_projects.Own(std::move(projects));
                reply.m_messages.push_back(std::move(answer));
                break;
            }
            // The source is reported as older than version 6. The confirmation that follows then
            // carries "users move 1", while the conversion script sends no such answer and gets
            // "users move 0".
            case kMsgTypeUpgradeNBProject: {
                auto answer = std::make_unique<CNBUpgradeNBProjectResponse>(request);
                answer->m_bOlderThanVersion6 = true;
                reply.m_messages.push_back(std::move(answer));
                break;
            }
            case kMsgTypeConfirmUpgradeNBProject: {
                const auto& confirm = dynamic_cast<CNBConfirmUpgradeNBProjectRequest&>(request);
                // Flags appear in the notes as 1 or 0, since to_string() turns a bool into an int.
                note("users move " + std::to_string(confirm.m_bUsersMove) + ", automatic " +
                     std::to_string(confirm.m_bResolveAutomatically) + ", rule " +
                     std::to_string(confirm.m_nUserDataRule));
                auto answer = std::make_unique<CNBConfirmUpgradeNBProjectResponse>(request);
                // The conflicts go out in the order of the given kinds, and the logins follow from
                // them: kind 5 becomes "user5" with an address, kind 2 becomes "user2" without
                // one.
                for (const int32_t kind : kinds) {
                    answer->m_conflicts.AddConflict(
                        PeerConflict(kind, ("user" + std::to_string(kind)).c_str(), kind != 2));
                }
                // Differs on purpose from the rule 2 that ConfirmPrompting() sends. The continue
                // request must carry 3, which shows that the window uses the rule from this answer
                // and not its own.
                answer->m_nUserDataRule = 3;
                reply.m_messages.push_back(std::move(answer));
                break;
            }
            // Writes one line for the request and one for each conflict in it, in the order
            // received. No message is added to the reply.
            case kMsgTypeContinueUpgradeNBProject: {
                auto& next = dynamic_cast<CNBContinueUpgradeNBProjectRequest&>(request);
                note("rule " + std::to_string(next.m_nUserDataRule) + ", sources " +
                     std::to_string(next.m_sources.GetCount()) + ", destinations " +
                     std::to_string(next.m_destinations.GetCount()));
                // Positions in the conflict list start at 1, so the last one is equal to the
                // count.
                for (int32_t i = 1; i <= next.m_conflicts.GetEntryCount(); ++i) {
                    const CNBUserConflict& conflict = *next.m_conflicts.GetAt(i);
                    note("kind " + std::to_string(conflict.GetKind()) + " resolution " +
                         std::to_string(conflict.GetResolution().GetKind()) + "/" +
                         std::to_string(conflict.GetResolution().GetMergeMode()) + " addresses " +
                         std::to_string(conflict.GetProjectUser().GetEmails().GetCount()));
                }
                break;
            }
            // Other requests, among them the cancel (326), get a reply without messages. The tests
            // see them in ReceivedTypes() all the same.
            default:
                break;
        }
        return reply;
    };
}

// Record id of the project that is listed as active and so must be refused for conversion.
constexpr int32_t kActiveProjectId = 8;

// A server with one RDBMS connection, an inactive native project and an
// active current one; notes what the conversion's start and confirmation
// carry.
CNBScriptedPeer::Script ConvertScript() {
    // Unlike UpgradeScript(), this reports no project as needing an upgrade and returns no
    // conflicts. The start and the confirmation are noted and get a reply without messages, which
    // the window takes as accepted.
    return [](CNBRequest& request, const CNBScriptedPeer::Note& note) {
        CNBScriptedPeer::Reply reply;
        switch (request.GetType()) {
            case kMsgTypeAdminLogon: {
                auto answer = std::make_unique<CNBRequestAdminLogonResp>(request);
                answer->SetSessionId(41);
                reply.m_messages.push_back(std::move(answer));
                break;
            }
            case kMsgTypeDataBaseList: {
                auto answer = std::make_unique<CNBRequestDataBaseListResp>(request);
                auto projects = std::make_unique<CNBDbProjectList>();
                // Makes both projects in one loop. Id 7 becomes the inactive "Archive" and id 8
                // the active "Live".
                for (const int32_t id : {kOldProjectId, kActiveProjectId}) {
                    auto project = std::make_unique<CNBDbProject>();
                    project->SetRecordID(id);
                    project->m_strDescription.Assign(id == kOldProjectId ? "Archive" : "Live");
                    project->m_strDirectory.Assign(id == kOldProjectId ? "Archive" : "Live");
                    project->m_strProjectVersion.Assign("7.0");
                    project->m_bActive = id != kOldProjectId;
                    projects->AddItem(project.release());
                }
                answer->m_projects.Own(std::move(projects));
                // The window takes its connections from this same answer. Without one the
                // destination dialog would have nothing to offer and would end without showing.
                auto connection = std::make_unique<CNBDbRDBMSConnection>();
                connection->SetRecordID(3);
                answer->m_connections.AddItem(connection.release());
                answer->m_nServerKind = 4;
                reply.m_messages.push_back(std::move(answer));
                break;
            }
            case kMsgTypeUpgradeNBProject: {
                const auto& begin = dynamic_cast<CNBUpgradeNBProjectRequest&>(request);
                note("refuse in use " + std::to_string(begin.m_bRefuseProjectsInUse) +
                     ", sources " + std::to_string(begin.m_sources.GetCount()));
                break;
            }
            case kMsgTypeConfirmUpgradeNBProject: {
                const auto& confirm = dynamic_cast<CNBConfirmUpgradeNBProjectRequest&>(request);
                note("convert " + std::to_string(confirm.m_bConvert) + ", users move " +
                     std::to_string(confirm.m_bUsersMove) + ", attachments " +
                     std::to_string(confirm.m_bAttachmentsInDatabase) + " below " +
                     std::to_string(confirm.m_nAttachmentSizeLimit));
                break;
            }
            default:
                break;
        }
        return reply;
    };
}

class ProjectUpgradePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a new application with settings in its own temporary folder, so nothing
        // carries over from one test to the next.
        m_app =
            std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()), kKey);
    }
    void TearDown() override {
        // The application disconnects and is destroyed here, while the peer and the folder still
        // exist. They are members and go after TearDown() has finished.
        m_app->GetBackend().Disconnect();
        m_app.reset();
    }
    // Connected to the peer as a logged-on program is.
    void Start(CNBScriptedPeer::Script script) {
        // The peer has to be running first, because the logon needs its port. The script must
        // answer the logon request too, as both scripts here do.
        ASSERT_TRUE(m_peer.Start(std::move(script)));
        ASSERT_EQ(NBAdminLogOnByHand(*m_app, m_peer.GetPort(), "Administrator", "pw"), 0);
    }
    // The window over the peer's list with the project selected.
    void OpenWindow(CDataBaseDlg& window, int32_t id = kOldProjectId) {
        // Sends the one list request (82) with which the expected sequences begin. The rows are
        // then filled from the answer before one is selected.
        ASSERT_TRUE(window.RefreshProjectList());
        window.FillProjectList(false, false);
        Select(window, id);
    }
    static void Select(CDataBaseDlg& window, int32_t id) {
        // The list is found by its control id. Its rows carry the project's record id as their
        // data, so a project is selected by id and not by its position.
        auto* list = PeerControl<CCustomListCtrl>(window, CDataBaseDlg::kIdList);
        ASSERT_NE(list, nullptr);
        list->clearSelection();
        ASSERT_TRUE(list->SelectItemByData(static_cast<ListValue>(id)));
    }
    static void ConfirmPrompting(QDialog& shown) {
        auto* confirm = dynamic_cast<CConfirmUpgradeDlg*>(&shown);
        ASSERT_NE(confirm, nullptr) << shown.windowTitle().toStdString();
        // The choices are set on the dialog's members as well as by the clicks below, so the
        // outcome does not depend on whether the buttons are found. The confirmation then reports
        // "automatic 0, rule 2".
        confirm->m_nPromptChoice = 1;
        confirm->m_nRecordPolicy = 2;
        auto* prompt = PeerControl<QAbstractButton>(shown, 1274);
        auto* fill = PeerControl<QAbstractButton>(shown, 1276);
        auto* yes = PeerControl<QAbstractButton>(shown, 1);
        // The three buttons are clicked together or not at all. If one is missing, the dialog is
        // accepted with the values set above.
        if (prompt != nullptr && fill != nullptr && yes != nullptr) {
            prompt->click();
            fill->click();
            yes->click();
        } else {
            shown.accept();
        }
    }
    // The project requests the peer received, in order.
    std::vector<int32_t> ProjectRequests() const {
        std::vector<int32_t> types;
        for (const int32_t type : m_peer.ReceivedTypes()) {
            // Keeps the list request (82) and the four upgrade requests from 324 to 327. The logon
            // and other traffic are left out, so the tests can compare whole sequences.
            if (type == 82 || (type >= 324 && type <= 327)) {
                types.push_back(type);
            }
        }
        return types;
    }
    // Lines of the peer's log that start with the request type's text.
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        for (const std::string& line : m_peer.Received()) {
            // The lines a script writes through its note function are stored with "> " in front.
            // The two characters are cut off, so "> rule 3" becomes "rule 3", and other lines are
            // skipped.
            if (line.rfind("> ", 0) == 0) {
                notes.push_back(line.substr(2));
            }
        }
        return notes;
    }

    // Members are destroyed in reverse order, so the folder outlives the objects declared after
    // it.
    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNimbraAdminApp> m_app;
};

// Four conflicts arrive but two of them, kinds 2 and 4, need a decision and become rows. The
// continue request must still carry the four in their original order, with 0/0 for the kinds 1 and
// 5 that were not shown.
TEST_F(ProjectUpgradePeerTest, EveryDecisionGoesBackWithTheContinueRequest) {
    Start(UpgradeScript({1, 2, 5, 4}));
    CDataBaseDlg window(nullptr, 50);
    OpenWindow(window);
    CNBScriptedModalRunner runner;
    runner.Queue(ConfirmPrompting);
    // The starting values are the opposite of what is expected below, so the test fails if the
    // step does not run.
    bool continueBefore = true;
    bool continueBetween = true;
    bool continueAfter = false;
    int32_t rows = 0;
    runner.Queue([&](QDialog& shown) {
        auto* conflicts = dynamic_cast<CConflictsDlg*>(&shown);
        ASSERT_NE(conflicts, nullptr) << shown.windowTitle().toStdString();
        CCustomListCtrl& list = conflicts->GetList();
        rows = list.GetItemCount();
        auto* cont = PeerControl<QPushButton>(shown, CConflictsDlg::kIdContinue);
        continueBefore = cont->isEnabled();
        // Row 0 is merged with option 2, row 1 accepted as it is.
        list.clearSelection();
        list.SelectItem(0);
        // Queued from within the running step, just before OnResolve() opens the dialog it is
        // meant for. The runner takes it as the next step.
        runner.Queue([](QDialog& resolution) {
            PeerControl<QAbstractButton>(resolution, CConflictResolutionDlg::kIdMerge)->click();
            // Index 1 is the second entry of the list and is sent as merge mode 2, the second
            // figure in "kind 2 resolution 2/2".
            PeerControl<QComboBox>(resolution, CConflictResolutionDlg::kIdMergeOption)
                ->setCurrentIndex(1);
            PeerControl<QAbstractButton>(resolution, CConflictResolutionDlg::kIdOkButton)->click();
        });
        conflicts->OnResolve();
        // One of the two rows has been decided by now, which is not enough for Continue.
        continueBetween = cont->isEnabled();
        list.clearSelection();
        list.SelectItem(1);
        runner.Queue([](QDialog& resolution) {
            // Accepting as is carries no merge mode, so kind 4 is noted as "resolution 3/0".
            PeerControl<QAbstractButton>(resolution, CConflictResolutionDlg::kIdAcceptAsIs)
                ->click();
            PeerControl<QAbstractButton>(resolution, CConflictResolutionDlg::kIdOkButton)->click();
        });
        conflicts->OnResolve();
        continueAfter = cont->isEnabled();
        // Closes the conflicts dialog, and OnUpgrade() then sends the continue request.
        cont->click();
    });
    window.OnUpgrade();
    // The text of the first box is read only when the check fails, and then the list has at least
    // one entry.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    // Titles are in the order of opening. The two resolution dialogs ran inside the conflicts
    // dialog and so come after it.
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Confirm Project Upgrade", "User Conflicts",
                                        "Conflict Resolution", "Conflict Resolution"}));
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(continueBefore);
    EXPECT_FALSE(continueBetween);
    EXPECT_TRUE(continueAfter);
    // The rule is the one the confirmation answered; the user without an
    // address goes back without one.
    EXPECT_EQ(Notes(),
              (std::vector<std::string>{
                  "users move 1, automatic 0, rule 2", "rule 3, sources 1, destinations 1",
                  "kind 1 resolution 0/0 addresses 1", "kind 2 resolution 2/2 addresses 0",
                  "kind 5 resolution 0/0 addresses 1", "kind 4 resolution 3/0 addresses 1"}));
    // Opening the window sends 82. The upgrade then sends its start (324), the confirmation (325)
    // and the continue request (327), and ends with a refresh of the list (82).
    EXPECT_EQ(ProjectRequests(), (std::vector<int32_t>{82, 324, 325, 327, 82}));
}

// A single conflict of kind 2 is enough to open the conflicts dialog.
TEST_F(ProjectUpgradePeerTest, CancelInTheConflictsGivesTheUpgradeStateBack) {
    Start(UpgradeScript({2}));
    CDataBaseDlg window(nullptr, 50);
    OpenWindow(window);
    CNBScriptedModalRunner runner;
    runner.Queue(ConfirmPrompting);
    runner.Queue([](QDialog& shown) {
        PeerControl<QAbstractButton>(shown, CConflictsDlg::kIdCancelButton)->click();
    });
    window.OnUpgrade();
    EXPECT_EQ(runner.Titles(),
              (std::vector<std::string>{"Confirm Project Upgrade", "User Conflicts"}));
    // The request 326 stands where 327 would be, so the server is told of the cancel. The list is
    // refreshed in this case as well.
    EXPECT_EQ(ProjectRequests(), (std::vector<int32_t>{82, 324, 325, 326, 82}));
}

// Kinds 1 and 5 are the ones that make no row in the dialog. With nothing else in the list the
// user gets a message in its place, but 327 is still sent, because the server waits for it to go
// on.
TEST_F(ProjectUpgradePeerTest, OnlyConflictsWithoutADecisionContinueWithoutTheDialog) {
    Start(UpgradeScript({1, 5}));
    CDataBaseDlg window(nullptr, 50);
    OpenWindow(window);
    CNBScriptedModalRunner runner;
    runner.Queue(ConfirmPrompting);
    window.OnUpgrade();
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Confirm Project Upgrade"});
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"No user conflicts were found."});
    EXPECT_EQ(ProjectRequests(), (std::vector<int32_t>{82, 324, 325, 327, 82}));
}

// Calls OnConvert() three times: on the active project, on the inactive one, and again with the
// destination cancelled. The requests add up over the test, so each comparison shows the whole
// sequence so far.
TEST_F(ProjectUpgradePeerTest, ConvertRefusesAnActiveProjectAndConvertsAnInactiveOne) {
    Start(ConvertScript());
    CDataBaseDlg window(nullptr, 50);
    OpenWindow(window, kActiveProjectId);
    CNBScriptedModalRunner runner;
    // Refused by the window from its own list. No 324 is sent, as the sequence below has just one,
    // from the second call.
    window.OnConvert();
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"One or more of the selected projects is currently active.  "
                                       "Projects must be made inactive before they can be "
                                       "converted."});
    EXPECT_TRUE(runner.Titles().empty());

    Select(window, kOldProjectId);
    // Ends the dialog with accept() and not through its OK button, as the choice of destination is
    // not the subject here.
    runner.Queue([](QDialog& destination) { destination.accept(); });
    runner.Queue([](QDialog& shown) {
        auto* confirm = dynamic_cast<CConfirmUpgradeDlg*>(&shown);
        ASSERT_NE(confirm, nullptr) << shown.windowTitle().toStdString();
        EXPECT_TRUE(confirm->m_bConvert);
        EXPECT_TRUE(confirm->m_bNativeSource);
        // These two values must reach the server, and come back in the note as "attachments 1
        // below 25".
        confirm->m_bStoreAttachments = true;
        confirm->m_nAttachmentLimit = 25;
        shown.accept();
    });
    window.OnConvert();
    ASSERT_EQ(runner.Titles().size(), 2U);
    EXPECT_EQ(runner.Titles()[1], "Confirm Project Conversion");
    EXPECT_EQ(Notes(),
              (std::vector<std::string>{"refuse in use 1, sources 1",
                                        "convert 1, users move 0, attachments 1 below 25"}));
    // A conversion the server accepted refreshes the list while it runs.
    EXPECT_EQ(ProjectRequests(), (std::vector<int32_t>{82, 324, 325, 82}));
    // The conversion goes on in the server after OnConvert() has returned, so the window keeps
    // refreshing until it ends.
    EXPECT_TRUE(window.IsRefreshTimerActive());

    // The destination cancelled: 326, nothing confirmed.
    Select(window, kOldProjectId);
    runner.Queue([](QDialog& destination) { destination.reject(); });
    window.OnConvert();
    // The last three requests are from the cancelled call. The upgrade state was already taken
    // with 324 before the destination opened, so it has to be given back with 326.
    EXPECT_EQ(ProjectRequests(), (std::vector<int32_t>{82, 324, 325, 82, 324, 326, 82}));
}

// While a dialog is open above the window, a refresh would change the list that the running
// conversion works from. The tick is made by hand inside the dialog and the peer's count of
// requests shows whether anything was sent.
TEST_F(ProjectUpgradePeerTest, ATickInsideANestedDialogSendsNothingAndTheTimerRefreshesAfter) {
    Start(ConvertScript());
    CDataBaseDlg window(nullptr, 50);
    OpenWindow(window);
    // The interval of 3,600,000 is so long that the timer does not fire by itself during the test.
    // The ticks are the two calls of OnTimer() made here.
    window.StartRefreshTimer(3600 * 1000);
    CNBScriptedModalRunner runner;
    size_t sentBefore = 0;
    size_t sentAfterTick = 0;
    runner.Queue([&](QDialog& destination) {
        // Counted inside the dialog, after the start of the conversion (324) has gone out, so that
        // request is not mistaken for a refresh.
        sentBefore = m_peer.ReceivedTypes().size();
        window.OnTimer();
        sentAfterTick = m_peer.ReceivedTypes().size();
        destination.reject();
    });
    window.OnConvert();
    EXPECT_EQ(runner.Titles().size(), 1U);
    EXPECT_EQ(sentAfterTick, sentBefore);
    // A skipped tick is not counted as a refresh, and the timer stays on for the next one.
    EXPECT_EQ(window.GetTimerRefreshCount(), 0);
    EXPECT_TRUE(window.IsRefreshTimerActive());
    // Back in the window the tick refreshes.
    EXPECT_EQ(ProjectRequests(), (std::vector<int32_t>{82, 324, 326, 82}));
    window.OnTimer();
    EXPECT_EQ(window.GetTimerRefreshCount(), 1);
    // One more 82 than before, sent by the tick made after the dialog had closed.
    EXPECT_EQ(ProjectRequests(), (std::vector<int32_t>{82, 324, 326, 82, 82}));
}

// The dialogs are opened directly here, without a window, a logon or the peer.
TEST_F(ProjectUpgradePeerTest, BothConflictDialogsOpenTheirHelpPageFromF1) {
    // Takes the requests for help pages and keeps their names, so that no browser opens during the
    // test.
    CNBDesktopServicesRecorder desktop;
    CNBUserConflictList conflicts;
    conflicts.AddConflict(PeerConflict(kUserConflictSameLogin, "jsmith", true));
    CConflictsDlg list(nullptr);
    list.SetConflicts(&conflicts);
    // Setting the conflicts and filling the rows are separate calls, as are SetConflict() and
    // ShowConflict() below.
    list.FillConflictList();
    // The dialog has to be on screen before the key press is sent to it.
    nb_widget_input::ShowNow(&list);
    nb_widget_input::KeyClick(&list, Qt::Key_F1);
    CConflictResolutionDlg resolution(nullptr);
    // Both dialogs work on the conflicts of the list declared above. It was made before them and
    // so is destroyed after them. Position 1 is the first entry.
    resolution.SetConflict(conflicts.GetAt(1));
    resolution.ShowConflict();
    nb_widget_input::ShowNow(&resolution);
    nb_widget_input::KeyClick(&resolution, Qt::Key_F1);
    // Two equal entries, one from each dialog: both lead to the same page.
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"ResolveConflict.html", "ResolveConflict.html"}));
}

}  // namespace nb_project_upgrade_peer_test
