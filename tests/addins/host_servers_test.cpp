// The add-in library loaded through its registration by the test host, in
// process, against both servers as make run starts them: each host's
// Connect opens the library's logon dialog and a logon through it opens the
// project as an add-in session; the issue and task lists run as modal
// windows over the host, an issue opened from the list takes an event from
// its toolbar and its save reaches a second client; the rights, the lost
// server and the end of the host process. The second client talks to the
// issue server at the wire level: the program links no client code.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/config/workflow/event_icon_test_support.h"
#include "messages/session/session_messages.h"
#include "messages/workflow/workflow_messages.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/tasks/task.h"
#include "model/workflow/defect_workflow_edit.h"
#include "tests/addin_host/addin_host.h"
#include "tests/addin_host/host_driver.h"
#include "tests/server/session_suite.h"
#include "tests/support/server_process.h"

namespace nb_host_servers_test {

using nb_record_road_client::CClient;

// Counted once from the start of a WhileRunning call, not per window. A step that never comes then
// ends in a failed expectation instead of a test that hangs in a modal loop.
constexpr auto kModalBound = std::chrono::seconds(30);
// Set in the child process the end-of-process test starts.
constexpr char kChildEnv[] = "NB_ADDIN_HOST_CHILD";
// The event toolbar's command of the event of that order.
constexpr int32_t kEventCommandFirst = 33075;
// The property in which an event toolbar action carries its command number; the issue test
// compares it with s_nIconCommand to find the right button.
constexpr char kCommandProperty[] = "nbCommand";
// Controls of the library's windows.
constexpr int32_t kIdUser = 1629;
// The same number as kIdEventNotes: a control number identifies a control within its own window,
// so Control must be given the window to search.
constexpr int32_t kIdPassword = 1018;
constexpr int32_t kIdProject = 1023;
constexpr int32_t kIdLogonConnect = 2801;
constexpr int32_t kIdEventToolbar = 242;
constexpr int32_t kIdEventNotes = 1018;
constexpr int32_t kIdEventOk = 1;
constexpr int32_t kIdItemSave = 1047;

// This text and the two below are compared in full with what a box shows, so a change of wording
// in the library, even of a space or a line break, fails the tests that use them.
constexpr char kConnectFirst[] =
    "You must first connect to a server before executing this command.";
constexpr char kNoRights[] =
    "You do not have sufficient security privileges to execute the command.";
constexpr char kCloseProjectQuestion[] =
    "This command will close the project that you currently have open.\n Do you want to "
    "continue?";

// Runs `act` on each modal window other than a message box, and on each
// pop-up menu, that comes up while `run` runs, until it answers true; a
// window still up then (or at the bound) is rejected so the run ends.
// Boxes take their default button at once. The title of every modal window
// seen, a box's text after "|"; `timedOut` tells whether the bound ended it.
std::vector<std::string> WhileRunning(const std::function<void()>& run,
                                      const std::function<bool(QWidget&)>& act,
                                      bool* timedOut = nullptr) {
    std::vector<std::string> seen;
    // The window recorded last. A window that stays up is polled every 20 ms but noted once; one
    // that comes back to the front after another is noted again, so list, issue, list gives three
    // entries.
    QWidget* last = nullptr;
    bool done = false;
    const auto deadline = std::chrono::steady_clock::now() + kModalBound;
    if (timedOut != nullptr) {
        *timedOut = false;
    }
    // `run` usually blocks in the event loop of a modal window. The timer still fires in that
    // nested loop, which is how the test gets to act while `run` has not returned.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        QWidget* popup = QApplication::activePopupWidget();
        // The pop-up goes first: a menu is not a modal widget, so activeModalWidget would give the
        // window beneath it and `act` would never see the menu.
        QWidget* modal = popup != nullptr ? popup : QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        QMessageBox* box = qobject_cast<QMessageBox*>(modal);
        // A box titled "T" with the text "Saved" is noted as "T|Saved", any other window as its
        // title alone; Boxes tells the two apart by the bar.
        if (modal != last) {
            last = modal;
            seen.push_back(modal->windowTitle().toStdString() +
                           (box != nullptr ? "|" + box->text().toStdString() : ""));
        }
        // Boxes are handled before `done`, the bound and `act` are looked at, so they are answered
        // at any time, also while the remaining windows are being closed, and `act` is not called
        // with one.
        if (box != nullptr) {
            // A box without a default button gets its first one clicked, and one without any
            // button is rejected; a box left standing would keep `run` from returning.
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
        const bool late = std::chrono::steady_clock::now() > deadline;
        // One window per tick is closed from here on, the topmost first, so a stack such as an
        // issue over the list unwinds in order until `run` returns.
        if (done || late) {
            if (late && !done && timedOut != nullptr) {
                *timedOut = true;
            }
            // Rejecting gives the dialog's caller a Rejected result. Menus are no dialogs and are
            // closed instead.
            if (QDialog* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
            return;
        }
        // `act` is called again on each tick with the same window until it answers true, so it
        // must keep its own state and must not start a step twice. It must not block either: the
        // timer does not fire again while its handler runs.
        done = act(*modal);
    });
    poll.start();
    // Returns when the command has finished with its windows. A command that opens none returns at
    // once, and the result is then empty.
    run();
    poll.stop();
    return seen;
}

// Finds a control at any depth below the parent by its object name: the number 1629 is looked up
// as "control1629". Null when there is no such object or it is not a T, which the callers use to
// tell one window from another or to wait for one still being built.
template <class T>
T* Control(QWidget& parent, int32_t id) {
    return parent.findChild<T*>(QStringLiteral("control%1").arg(id));
}

// Runs the step from the event loop: a step that opens a modal window or a
// menu must leave the poll free to see it.
void Later(std::function<void()> step) {
    // The step runs after the current handler has returned, so its lambda must hold widget
    // pointers and rows by value; what it takes by reference has to be a local of the test that
    // outlives the WhileRunning call.
    QTimer::singleShot(0, qApp, std::move(step));
}

// The list window's row that shows the text in any column; -1 when none.
int RowShowing(QTableView& list, const QString& text) {
    const QAbstractItemModel* model = list.model();
    // The null check stands in the loop condition, so a list without a model gives -1 like one
    // without the row. Callers treat -1 as not loaded yet and try again on the next tick.
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            // The whole displayed text must match, which is why the tests search for summaries
            // made with Unique.
            if (model->index(row, column).data().toString() == text) {
                return row;
            }
        }
    }
    return -1;
}

// The row's menu, as a right click on it opens it.
void OpenRowMenu(QTableView& list, int row) {
    // The row is selected first so that the menu's commands have a row to work on.
    list.selectRow(row);
    // The event needs the point twice, relative to the viewport that receives it and in screen
    // coordinates for placing the menu.
    const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    // sendEvent returns after the event has been handled, and a menu run modally by the handler
    // holds it that long. Callers therefore queue this function with Later.
    QCoreApplication::sendEvent(list.viewport(), &click);
}

// Compares with the raw text, so a mnemonic's ampersand belongs to it, as in "&Edit Item...". Only
// the menu's own level is searched, not its submenus.
QAction* MenuItem(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Chooses the item as the keyboard does: the menu closes and its command
// runs.
void Choose(QMenu& menu, QAction& item) {
    // Return triggers the active action, so the item has to be made active before the key is sent.
    menu.setActiveAction(&item);
    QTest::keyClick(&menu, Qt::Key_Return);
}

// Counts the ticks of the library's application timer: a parentless
// QTimer of 1000 ms that no test code made.
class CAppTimerWatch : public QObject {
public:
    // A filter on the application object sees the events of the other objects too, so the timer
    // can be watched without a pointer to it from the library.
    CAppTimerWatch() { qApp->installEventFilter(this); }
    ~CAppTimerWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The timer gets its own timer event, so `watched` is the timer itself. Interval and
        // missing parent pick it out; the poll of WhileRunning, at 20 ms, is not counted.
        auto* timer = qobject_cast<QTimer*>(watched);
        if (event->type() == QEvent::Timer && timer != nullptr && timer->parent() == nullptr &&
            timer->interval() == 1000) {
            ++m_nTicks;
        }
        // False lets the event go on to the timer, so watching does not stop what the timer does.
        return false;
    }
    int m_nTicks = 0;
};

// An empty login stands for the built-in administrator; LogOn then takes the password from the
// servers and ignores the one here.
struct SUser {
    std::string login;
    std::string password;
};

class HostServersTest : public nb_record_road_client::NBSessionSuite {
protected:
    // Only the variable's presence counts, not its value.
    static bool IsChild() { return std::getenv(kChildEnv) != nullptr; }

    static void SetUpTestSuite() {
        // The base suite comes first: the records, the port for the setup program and the add-in's
        // logons all need servers that run.
        NBRunHelperSuite::SetUpTestSuite();
        // The records first, alone in the project; the child shares its
        // parent's servers and records.
        if (!IsChild() && Servers().IsRunning()) {
            s_strSetUpFailure = MakeRecords();
        }
        // After the servers started: they keep their own hives.
        s_pHives = new QTemporaryDir();
        // Set in this process before the setup program starts and before the library loads: the
        // program inherits the variables, so both work on the same temporary hives and not on
        // those of the machine's user.
        qputenv("NIMBRA_HOME", s_pHives->filePath("home").toUtf8());
        qputenv("NIMBRA_REGISTRY_MACHINE", s_pHives->filePath("machine").toUtf8());
        qputenv("NIMBRA_REGISTRY_USER", s_pHives->filePath("user").toUtf8());
        QProcess setup;
        // The server entry named Local must be written before a logon dialog can offer it, hence
        // the wait for the program to end, 30 seconds at most.
        setup.start(
            QStringLiteral(NB_CLIENT_SETUP_PROGRAM),
            {"seed-server", "Local", "127.0.0.1", QString::number(Servers().GetIssueServerPort())});
        setup.waitForFinished(30000);
        s_pLoader = new CNBAddInHostLoader();
        // The result is kept rather than asserted here; SetUp reports it for each test together
        // with the loader's error text.
        s_nRegistered = s_pLoader->Register(NB_ADDINS_MODULE_PATH);
    }
    static void TearDownTestSuite() {
        // The child ends with the library loaded, as a host that never
        // unloads it.
        if (!IsChild()) {
            // The loader goes before the hives are deleted, so the library does not lose its
            // registry directory while this process still holds it through the loader.
            delete s_pLoader;
            s_pLoader = nullptr;
        }
        delete s_pHives;
        s_pHives = nullptr;
        NBRunHelperSuite::TearDownTestSuite();
    }
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // unregistered library or with missing records. s_nRegistered starts as E_FAIL, so a
        // registration that was never tried fails here as well.
        ASSERT_EQ(s_nRegistered, S_OK) << s_pLoader->GetErrorText();
        ASSERT_EQ(s_strSetUpFailure, "");
    }

    // The users the tests log on as, a task of each of two of them, and a
    // toolbar icon on one informational event (the event toolbar shows
    // only events with icons): made while no other session is in the
    // project, which the workflow's save needs. Empty, or what failed.
    static std::string MakeRecords() {
        std::unique_ptr<CClient> admin = LogOnAdmin();
        if (admin->Failed()) {
            return admin->Failure();
        }
        if (!GiveAnInformationalEventAnIcon(*admin)) {
            return "the event icon: " + admin->Failure();
        }
        // An empty set of denied commands makes a user without a group of his own. Otherwise a
        // group is made first that denies exactly those commands, and the user is put into it.
        const auto addUser = [&](SUser& user, const std::set<int32_t>& denied) {
            int32_t group = 0;
            if (!denied.empty()) {
                group = AddGroup(*admin, [&](CUserGroup& made) {
                    auto rights = std::make_unique<CAdvDynamicArray>(4);
                    for (const int32_t right : denied) {
                        rights->AddUnique(right);
                    }
                    made.SetDeniedCommands(std::move(rights));
                });
                // Here 0 means that the group could not be added. Going on would make a user with
                // no right denied, and the tests of refused commands would fail for the wrong
                // reason.
                if (group == 0) {
                    return false;
                }
            }
            user.login = Unique("addinhost");
            user.password = "pass-" + user.login;
            return admin->AddUserLikeMe(user.login, user.password, [group](CUser& made) {
                if (group != 0) {
                    made.SetGroupId(group);
                }
            });
        };
        // The numbers are command rights. Without 1 to 4 the issue commands answer with kNoRights,
        // without 10 Duplicate Task is off in the task menu, and without 114 the add-in's logon is
        // refused. The first failure stops the rest.
        if (!addUser(s_other, {}) || !addUser(s_withoutLists, {1, 2, 3, 4}) ||
            !addUser(s_withoutDuplicate, {10}) || !addUser(s_withoutAddIn, {114})) {
            return "the users: " + admin->Failure();
        }
        // One user has one session: the administrator's own client adds his.
        std::unique_ptr<CClient> owner =
            LogOn(s_withoutDuplicate.login, s_withoutDuplicate.password);
        // These two are the users of the task menu test, which needs at least one row in the list
        // each of them sees.
        for (CClient* client : {admin.get(), owner.get()}) {
            if (client->Failed() || !AddOwnTask(*client)) {
                return "the task: " + client->Failure();
            }
        }
        // Both sessions must end here: the tests log on through the add-in under the same names,
        // and a user has one session at a time.
        owner->LogOff();
        admin->LogOff();
        return "";
    }

    static bool AddOwnTask(CClient& client) {
        auto task = std::make_unique<CTask>();
        task->SetRecordID(-1);
        task->SetSummary(Unique("task of the add-in host").c_str());
        // Assigned to and by the client's own user, so the administrator and the user without
        // right 10 each get a task of their own.
        task->SetAssignedToUserID(client.GetUserId());
        task->SetAssignedByID(client.GetUserId());
        return client.SaveRecord(kItemKindTask, std::move(task));
    }

    static bool GiveAnInformationalEventAnIcon(CClient& admin) {
        CNBRequestLoadEditWorkflow load;
        std::unique_ptr<CNBRequest> answer;
        if (!admin.Ask(load, answer, "load the workflow")) {
            return false;
        }
        // Only a workflow loaded for exclusive editing is accepted. Release moves it out of the
        // answer, so it stays valid when `answer` is used again for the save.
        auto* loaded = dynamic_cast<CNBRequestLoadEditWorkflowResp*>(answer.get());
        std::unique_ptr<CDefectWorkflowEditObj> workflow =
            loaded != nullptr && loaded->m_bExclusive ? loaded->m_workflow.Release() : nullptr;
        if (workflow == nullptr) {
            return admin.Fail("no workflow to edit alone", answer.get());
        }
        const CEventDefinitionList& events = *workflow->GetEventList();
        // The list counts from 1, so the last index is GetCount() itself. The loop ends at the
        // first event that fits, since s_nIconEvent is then no longer 0.
        for (ArrayIndexT i = 1; i <= events.GetCount() && s_nIconEvent == 0; ++i) {
            // The list hands out const entries. The cast changes the entry inside the workflow
            // this function owns, so the save below carries the icon with it.
            auto* event = const_cast<CEventDefinition*>(
                static_cast<const CEventDefinition*>(events.GetAt(static_cast<int32_t>(i))));
            if (event->IsActive() && !event->IsDeleted() && event->IsInformational()) {
                const std::string bytes = nb_event_icon_test::Bmp(16, -16);
                event->SetIncludeEventIcon(true);
                event->GetIcon().SetName("note.bmp");
                event->GetIcon().Append(bytes.data(), static_cast<int32_t>(bytes.size()));
                s_nIconEvent = event->GetRecordID();
                // The toolbar numbers its commands by the event's order: an event of order 3 has
                // the command 33078. The record ID is kept beside it because the stored event
                // refers to its definition by that ID.
                s_nIconCommand = kEventCommandFirst + event->GetOrder();
            }
        }
        if (s_nIconEvent == 0) {
            return admin.Fail("no informational event", nullptr);
        }
        CNBRequestSaveEditWorkflow save;
        // Ownership passes to the request, so `workflow` is null after this line.
        save.m_workflow.Own(std::move(workflow));
        return admin.Ask(save, answer, "save the workflow");
    }

    static NBAddInCreator Creator() { return s_pLoader->Creator(); }

    // The host's command by Developer Studio's name; the toolbar hosts click
    // its button.
    static bool Run(CNBAddInHost& host, const std::string& command) {
        if (host.GetPersonality() == NBHostPersonality::kDevStudio) {
            return NBSucceeded(host.InvokeCommand(command));
        }
        // The position in this list is the button's index on the toolbar, so the order matters:
        // NBDefectList is button 2 and NBTaskList button 4. A name that is not listed gives false
        // without a click.
        const std::vector<std::string> buttons = {"NBConnect",   "NBDisconnect", "NBDefectList",
                                                  "NBAddDefect", "NBTaskList",   "NBAddTask"};
        for (size_t k = 0; k < buttons.size(); ++k) {
            if (buttons[k] == command) {
                return host.ClickButton(static_cast<int32_t>(k));
            }
        }
        return false;
    }
    static void RunConnect(CNBAddInHost& host) { Run(host, "NBConnect"); }

    // Connect through the host and log on in the library's logon dialog
    // (the administrator unless a user is given); the dialog's result, the
    // windows and boxes seen in `seen`.
    static int LogOn(CNBAddInHost& host, const SUser& as = {},
                     std::vector<std::string>* seen = nullptr) {
        // Stays -1 when the dialog never finished, which differs from both Accepted (1) and
        // Rejected (0).
        int logonResult = -1;
        const std::vector<std::string> shown = WhileRunning(
            [&]() { RunConnect(host); },
            [&](QWidget& modal) {
                // The controls are looked up again on each tick; until all are there and the
                // project list has an entry, nothing is typed. A dialog without a project list is
                // accepted as it is.
                QLineEdit* user = Control<QLineEdit>(modal, kIdUser);
                QLineEdit* password = Control<QLineEdit>(modal, kIdPassword);
                QComboBox* project = Control<QComboBox>(modal, kIdProject);
                QPushButton* connect = Control<QPushButton>(modal, kIdLogonConnect);
                // The project list comes in from the server once the dialog
                // is up.
                if (user == nullptr || password == nullptr || connect == nullptr ||
                    (project != nullptr && project->count() == 0)) {
                    return false;
                }
                if (project != nullptr && project->currentIndex() < 0) {
                    project->setCurrentIndex(0);
                }
                // Connected before the click is queued, so that the result is not missed. The
                // lambda writes to a local of LogOn, which is still alive because the dialog ends
                // while Connect runs.
                QObject::connect(qobject_cast<QDialog*>(&modal), &QDialog::finished,
                                 [&](int result) { logonResult = result; });
                user->setText(
                    QString::fromStdString(as.login.empty() ? "Administrator" : as.login));
                password->setText(QString::fromStdString(
                    as.login.empty() ? Servers().GetAdminPassword() : as.password));
                // Queued: the logon runs its own boxes, which this poll
                // must be free to answer.
                QMetaObject::invokeMethod(connect, &QPushButton::click, Qt::QueuedConnection);
                // From the next tick on the poll rejects a window that is still up. A dialog that
                // stays after a refused logon is closed that way, and the caller gets a result
                // other than Accepted.
                return true;
            });
        if (seen != nullptr) {
            *seen = shown;
        }
        return logonResult;
    }

    // The boxes' texts among what WhileRunning saw.
    static std::vector<std::string> Boxes(const std::vector<std::string>& seen) {
        std::vector<std::string> texts;
        for (const std::string& each : seen) {
            // The text starts after the first bar: "T|Saved" gives "Saved". Entries without a bar
            // are windows and are left out; a box with no text still counts, as an empty string.
            const size_t bar = each.find('|');
            if (bar != std::string::npos) {
                texts.push_back(each.substr(bar + 1));
            }
        }
        return texts;
    }

    // The command's boxes, every window it opens closed at once.
    static std::vector<std::string> BoxesOf(CNBAddInHost& host, const std::string& command) {
        return Boxes(WhileRunning([&]() { Run(host, command); }, [](QWidget&) { return true; }));
    }
    // Disconnect (its question answered Yes), then the host lets the add-in go.
    static void EndSession(CNBAddInHost& host) {
        // The project is closed through the command first, so that its session on the server ends
        // and the user can log on again in the next host or test. BoxesOf also answers the
        // question this raises.
        BoxesOf(host, "NBDisconnect");
        host.DisconnectAddIn(0);
    }

    static std::unique_ptr<CClient> LogOnOther() { return LogOn(s_other.login, s_other.password); }
    using NBSessionSuite::LogOn;

    // Shared by all tests of the suite: set up once, since the library is loaded into the process
    // and the users are made one time.
    static inline QTemporaryDir* s_pHives = nullptr;
    static inline CNBAddInHostLoader* s_pLoader = nullptr;
    static inline int32_t s_nRegistered = E_FAIL;
    static inline std::string s_strSetUpFailure;
    // s_admin stays empty: the built-in Administrator.
    static inline SUser s_admin, s_other, s_withoutLists, s_withoutDuplicate, s_withoutAddIn;
    // 0 means that no event has been given an icon yet; the search in
    // GiveAnInformationalEventAnIcon runs on that value.
    static inline int32_t s_nIconEvent = 0;
    static inline int32_t s_nIconCommand = 0;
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
                             // The user field is what tells the logon dialog from any other window
                             // the command might open.
                             hadUserField = Control<QLineEdit>(modal, kIdUser) != nullptr;
                             if (QDialog* dialog = qobject_cast<QDialog*>(&modal)) {
                                 dialog->reject();
                             }
                             return true;
                         });
        // Tells apart the two ways to fail: no window came up at all, or one came up without the
        // user field.
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(hadUserField);
        host.DisconnectAddIn(0);
    }
}

TEST_F(HostServersTest, ALogonIsAnAddInSessionAndAnotherConnectAsksBeforeItClosesTheProject) {
    CNBAddInHost host(NBHostPersonality::kDevStudio, Creator());
    ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
    ASSERT_EQ(LogOn(host), QDialog::Accepted);

    // The issue server lists the session as an add-in client's.
    std::unique_ptr<CClient> other = LogOnOther();
    ASSERT_FALSE(other->Failed()) << other->Failure();
    CNBRequestGetActiveSessions sessions;
    // Owns the response. `listed` points into it, so it must not be reused while the sessions are
    // being read.
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(other->Ask(sessions, answer, "sessions")) << other->Failure();
    const auto* listed = dynamic_cast<CNBRequestGetActiveSessionsResp*>(answer.get());
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(listed->GetOtherSessions(), nullptr);
    std::vector<std::string> addIns;
    // Sessions count from 1, up to and including GetCount().
    for (int32_t i = 1; i <= listed->GetOtherSessions()->GetCount(); ++i) {
        CNBString text;
        listed->GetOtherSessions()->GetItem(i, nullptr, &text);
        if (std::string(text.GetText()).ends_with(" [Add-In]")) {
            addIns.push_back(text.GetText());
        }
    }
    // Exactly one, the session of this host. An add-in session left open by an earlier test would
    // show here as a second, which is why the tests end theirs.
    EXPECT_EQ(addIns.size(), 1u) << "sessions: " << listed->GetOtherSessions()->GetCount();
    other->LogOff();

    // Connect asks; Yes closes the project and the logon dialog comes again.
    bool logonAgain = false;
    const std::vector<std::string> seen =
        WhileRunning([&]() { host.InvokeCommand("NBConnect"); },
                     [&](QWidget& modal) {
                         // The question is a message box, which WhileRunning answers before this
                         // function is called, so what arrives here should be the logon dialog.
                         // Another window is left alone until the bound.
                         if (Control<QLineEdit>(modal, kIdUser) == nullptr) {
                             return false;
                         }
                         logonAgain = true;
                         qobject_cast<QDialog*>(&modal)->reject();
                         return true;
                     });
    // One question and no other box: neither closing the project nor the cancelled logon says
    // anything more.
    EXPECT_EQ(Boxes(seen), std::vector<std::string>{kCloseProjectQuestion});
    EXPECT_TRUE(logonAgain);
    // The project went: the list command says so.
    EXPECT_EQ(BoxesOf(host, "NBDefectList"), std::vector<std::string>{kConnectFirst});
    host.DisconnectAddIn(0);
}

TEST_F(HostServersTest, AUserWithoutTheAddInRightIsRefusedAtTheLogon) {
    CNBAddInHost host(NBHostPersonality::kDevStudio, Creator());
    ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
    std::vector<std::string> seen;
    // Not equal to Accepted rather than equal to Rejected, since LogOn gives -1 when the dialog
    // did not report a result.
    EXPECT_NE(LogOn(host, s_withoutAddIn, &seen), QDialog::Accepted);
    const std::vector<std::string> boxes = Boxes(seen);
    ASSERT_FALSE(boxes.empty());
    // Only part of the text is searched for, so the box may say more around it.
    EXPECT_NE(
        boxes.front().find("You do not have permission to login via the Add-In Client client."),
        std::string::npos)
        << boxes.front();
    EXPECT_EQ(BoxesOf(host, "NBDefectList"), std::vector<std::string>{kConnectFirst});
    host.DisconnectAddIn(0);
}

TEST_F(HostServersTest, TheListCommandsSayWhatIsMissing) {
    for (NBHostPersonality personality : {NBHostPersonality::kDevStudio, NBHostPersonality::kVB}) {
        SCOPED_TRACE(CNBAddInHost::GetProgId(personality));
        CNBAddInHost host(personality, Creator());
        ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
        // Before a logon the missing connection is what is reported; after it, with the same
        // command, the missing right. Both are checked in one host so that the change comes from
        // the logon alone.
        EXPECT_EQ(BoxesOf(host, "NBDefectList"), std::vector<std::string>{kConnectFirst});
        ASSERT_EQ(LogOn(host, s_withoutLists), QDialog::Accepted);
        EXPECT_EQ(BoxesOf(host, "NBDefectList"), std::vector<std::string>{kNoRights});
        EXPECT_EQ(BoxesOf(host, "NBAddDefect"), std::vector<std::string>{kNoRights});
        EndSession(host);
    }
}

TEST_F(HostServersTest, TheIssueListRunsAsOneModalWindowAndASecondRequestDoesNothing) {
    for (NBHostPersonality personality :
         {NBHostPersonality::kDevStudio, NBHostPersonality::kDotNet, NBHostPersonality::kVB}) {
        SCOPED_TRACE(CNBAddInHost::GetProgId(personality));
        CNBAddInHost host(personality, Creator());
        ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
        ASSERT_EQ(LogOn(host), QDialog::Accepted);
        QWidget* list = nullptr;
        std::string title;
        bool secondRan = false;
        bool secondAccepted = false;
        int others = 0;
        const std::vector<std::string> seen =
            WhileRunning([&]() { EXPECT_TRUE(Run(host, "NBDefectList")); },
                         [&](QWidget& modal) {
                             // The first window is taken as the list. The second request is
                             // queued, so it comes from the list's own event loop as a click of
                             // the user would, while the first command has still not returned.
                             if (list == nullptr) {
                                 list = &modal;
                                 title = modal.windowTitle().toStdString();
                                 Later([&]() {
                                     secondAccepted = Run(host, "NBDefectList");
                                     secondRan = true;
                                 });
                                 return false;
                             }
                             // A second window is counted and closed, not left to block the list;
                             // the count then fails the test below.
                             if (&modal != list) {
                                 ++others;
                                 qobject_cast<QDialog*>(&modal)->reject();
                                 return false;
                             }
                             // The list stays up until the second request has been made. Answering
                             // true sooner would close it, and the request would open a new list
                             // instead of meeting the running one.
                             return secondRan;
                         });
        ASSERT_NE(list, nullptr);
        EXPECT_NE(title.find("selected)"), std::string::npos) << title;
        EXPECT_TRUE(secondRan);
        EXPECT_EQ(others, 0) << "a second window ran";
        EXPECT_TRUE(Boxes(seen).empty());
        // A toolbar host's buttons are off while one runs.
        if (personality != NBHostPersonality::kDevStudio) {
            EXPECT_FALSE(secondAccepted);
            // The 2 is the index of NBDefectList in the list of Run. The host notes the refused
            // click once, for the second request; the first one went through.
            EXPECT_EQ(host.CallsStartingWith("Click refused 2").size(), 1u);
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EndSession(host);
    }
}

TEST_F(HostServersTest, AnIssueOpenedFromTheListTakesAnEventWhoseSaveASecondClientSees) {
    std::unique_ptr<CClient> other = LogOnOther();
    ASSERT_FALSE(other->Failed()) << other->Failure();
    const std::string summary = Unique("opened from the add-in's list");
    std::vector<int32_t> ids;
    ASSERT_TRUE(AddIssues(*other, {summary}, ids)) << other->Failure();
    // Holds `other` by reference, so after the new logon further down it reads through the new
    // client. -1 means the issue could not be read and cannot be taken for a count.
    const auto storedEvents = [&]() {
        std::unique_ptr<CNBRequest> answer;
        const auto* issue =
            dynamic_cast<const CDefect*>(other->GetRecord(kItemKindDefect, ids[0], answer));
        return issue != nullptr ? issue->GetEventCount() : -1;
    };
    const int32_t before = storedEvents();
    ASSERT_GE(before, 0) << other->Failure();
    // Logged off before the add-in works, since the same user logs on again at the end to read
    // what was saved.
    other->LogOff();

    CNBAddInHost host(NBHostPersonality::kDevStudio, Creator());
    ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
    ASSERT_EQ(LogOn(host), QDialog::Accepted);
    enum class EStep { kList, kViewing, kMenu, kEditing, kEntering, kSaving, kClosing };
    // Each tick handles the step that is due and mostly moves on by one: find the row, view the
    // issue and close it, open the row menu, choose Edit, trigger the event, fill in its dialog
    // and save, close. The step changes in the same tick that queues an action, so later ticks do
    // not queue it twice.
    EStep step = EStep::kList;
    QWidget* list = nullptr;
    QWidget* issue = nullptr;
    bool viewOverList = false;
    bool eventEntered = false;
    std::vector<std::string> menuTexts;
    const std::vector<std::string> seen = WhileRunning(
        [&]() { host.InvokeCommand("NBDefectList"); },
        [&](QWidget& modal) {
            auto* menu = qobject_cast<QMenu*>(&modal);
            QTableView* rows = list != nullptr ? list->findChild<QTableView*>() : nullptr;
            switch (step) {
                case EStep::kList: {
                    rows = modal.findChild<QTableView*>();
                    const int row =
                        rows != nullptr ? RowShowing(*rows, QString::fromStdString(summary)) : -1;
                    if (row < 0) {
                        return false;
                    }
                    // Kept to tell the list from the windows that run over it in the steps that
                    // follow.
                    list = &modal;
                    step = EStep::kViewing;
                    Later([rows, row]() {
                        const QPoint at = rows->visualRect(rows->model()->index(row, 0)).center();
                        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
                    });
                    return false;
                }
                case EStep::kViewing:
                    // The double click has not opened the issue yet.
                    if (&modal == list) {
                        return false;
                    }
                    // The issue runs over the list, which stays up. Its
                    // close box, so that the window gives its lock back.
                    viewOverList = list->isVisible();
                    modal.close();
                    step = EStep::kMenu;
                    return false;
                case EStep::kMenu:
                    if (menu == nullptr) {
                        // The list is on top again, so the issue window has gone. The row is
                        // looked up anew, as its position need not be the same as before.
                        if (&modal == list) {
                            const int row = RowShowing(*rows, QString::fromStdString(summary));
                            Later([rows, row]() { OpenRowMenu(*rows, row); });
                            step = EStep::kEditing;
                        }
                        return false;
                    }
                    return false;
                case EStep::kEditing:
                    if (menu != nullptr) {
                        // The texts are only gathered here and checked after the run, with "-" for
                        // a separator.
                        for (const QAction* action : menu->actions()) {
                            menuTexts.push_back(
                                action->isSeparator() ? "-" : action->text().toStdString());
                        }
                        QAction* edit = MenuItem(*menu, QStringLiteral("&Edit Item..."));
                        // Without the item there is nothing to go on with. `step` stays at
                        // kEditing, so the check after the run shows where it ended.
                        if (edit == nullptr) {
                            menu->close();
                            return true;
                        }
                        Later([menu, edit]() { Choose(*menu, *edit); });
                        step = EStep::kEntering;
                    }
                    return false;
                case EStep::kEntering: {
                    // Wait until the menu has closed and the editing window has come up over the
                    // list.
                    if (&modal == list || menu != nullptr) {
                        return false;
                    }
                    issue = &modal;
                    auto* toolbar = Control<QToolBar>(modal, kIdEventToolbar);
                    if (toolbar == nullptr) {
                        return false;
                    }
                    for (QAction* action : toolbar->actions()) {
                        // An action that is not enabled yet is passed over, and the next tick
                        // looks again.
                        if (action->property(kCommandProperty).toInt() == s_nIconCommand &&
                            action->isEnabled()) {
                            step = EStep::kSaving;
                            Later([action]() { action->trigger(); });
                            return false;
                        }
                    }
                    return false;
                }
                case EStep::kSaving:
                    // The issue on top means two things: before the event is entered, its dialog
                    // has not opened yet; afterwards the dialog has closed, and the issue can be
                    // saved.
                    if (&modal == issue) {
                        if (!eventEntered) {
                            return false;
                        }
                        if (auto* save = Control<QPushButton>(modal, kIdItemSave)) {
                            step = EStep::kClosing;
                            Later([save]() { save->click(); });
                        }
                        return false;
                    }
                    // The event's own dialog: notes, then OK (once).
                    if (eventEntered) {
                        return false;
                    }
                    if (auto* notes = Control<QWidget>(modal, kIdEventNotes)) {
                        // Called by name, so the test does not depend on which text widget class
                        // holds the notes; it must have a setPlainText slot that takes a string.
                        QMetaObject::invokeMethod(
                            notes, "setPlainText",
                            Q_ARG(QString, QStringLiteral("Entered from the add-in")));
                    }
                    if (auto* ok = Control<QPushButton>(modal, kIdEventOk)) {
                        // Set before the click is queued: the dialog may still be up on the next
                        // tick, and a second click could then reach a button that is already gone.
                        eventEntered = true;
                        Later([ok]() { ok->click(); });
                    }
                    return false;
                case EStep::kClosing:
                    // Saved: the rest closes.
                    return true;
            }
            return true;
        });
    EXPECT_TRUE(viewOverList);
    EXPECT_TRUE(eventEntered);
    EXPECT_EQ(step, EStep::kClosing) << "windows seen: " << seen.size();
    // The message is built only when the check fails, and then there is a box, so front() is not
    // called on an empty list.
    EXPECT_TRUE(Boxes(seen).empty()) << Boxes(seen).front();
    // The row menu: the add-in's numbering, no bulk changes.
    EXPECT_NE(std::find(menuTexts.begin(), menuTexts.end(), "Assign Defect Numbers"),
              menuTexts.end());
    for (const std::string& text : menuTexts) {
        EXPECT_EQ(text.find("Bulk Field Changes"), std::string::npos) << text;
    }
    other = LogOnOther();
    ASSERT_FALSE(other->Failed()) << other->Failure();
    // Compared with the count taken before the host started, so the test holds whatever number of
    // events a new issue begins with.
    EXPECT_EQ(storedEvents(), before + 1) << "another client reads the saved event";
    std::unique_ptr<CNBRequest> answer;
    const auto* stored =
        dynamic_cast<const CDefect*>(other->GetRecord(kItemKindDefect, ids[0], answer));
    ASSERT_NE(stored, nullptr);
    ASSERT_GT(stored->GetEventCount(), 0);
    // Events count from 1, so the index GetEventCount() is the last one: with one event before,
    // the new one is number 2.
    EXPECT_EQ(stored->GetEvent(stored->GetEventCount())->GetEventDefinitionID(), s_nIconEvent);
    other->LogOff();
    EndSession(host);
}

TEST_F(HostServersTest, TheTaskRowMenuOffersDuplicateOnlyWithRight10) {
    struct Case {
        const SUser* user;
        bool duplicate;
    };
    for (const Case& entry : {Case{&s_admin, true}, Case{&s_withoutDuplicate, false}}) {
        SCOPED_TRACE(entry.user->login);
        CNBAddInHost host(NBHostPersonality::kDevStudio, Creator());
        ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
        ASSERT_EQ(LogOn(host, *entry.user), QDialog::Accepted);
        int found = -1;
        // Starts as the opposite of what is expected, so a menu that never came up fails the check
        // instead of passing it by chance.
        bool enabled = !entry.duplicate;
        WhileRunning([&]() { host.InvokeCommand("NBTaskList"); },
                     [&](QWidget& modal) {
                         if (auto* menu = qobject_cast<QMenu*>(&modal)) {
                             QAction* duplicate = MenuItem(*menu, QStringLiteral("Duplicate Task"));
                             // `found` is -1 before the menu is asked for, 0 once it has been
                             // asked for or when it lacks the item, and 1 when the item is there.
                             // Without the right the item is thus expected to be present but
                             // disabled.
                             found = duplicate != nullptr ? 1 : 0;
                             enabled = duplicate != nullptr && duplicate->isEnabled();
                             menu->close();
                             return true;
                         }
                         auto* rows = modal.findChild<QTableView*>();
                         // A `found` other than -1 means the menu is already on its way, so the
                         // ticks in between do not ask for a second one.
                         if (rows == nullptr || rows->model()->rowCount() == 0 || found != -1) {
                             return false;
                         }
                         found = 0;
                         Later([rows]() { OpenRowMenu(*rows, 0); });
                         return false;
                     });
        EXPECT_EQ(found, 1);
        EXPECT_EQ(enabled, entry.duplicate);
        EndSession(host);
    }
}

TEST_F(HostServersTest, AfterTheServerStoppedTheProjectClosesWithoutAQuestionOnceTheListClosed) {
    {
        std::unique_ptr<CClient> other = LogOnOther();
        std::vector<int32_t> ids;
        ASSERT_TRUE(AddIssues(*other, {Unique("listed when the server stops")}, ids))
            << other->Failure();
        other->LogOff();
    }
    CNBAddInHost host(NBHostPersonality::kDevStudio, Creator());
    ASSERT_TRUE(host.ConnectAddIn(1)) << s_pLoader->GetErrorText();
    ASSERT_EQ(LogOn(host), QDialog::Accepted);
    // The servers come back for the tests after this one, whatever fails.
    struct SRestart {
        // Runs when the test is left, also through a failed ASSERT. Being declared after the host
        // it is destroyed first, so the servers are back before the host goes.
        ~SRestart() { Servers().Restart(); }
    } restart;
    QWidget* list = nullptr;
    bool opened = false;
    bool timedOut = false;
    const std::vector<std::string> seen = WhileRunning(
        [&]() { host.InvokeCommand("NBDefectList"); },
        [&](QWidget& modal) {
            auto* rows = modal.findChild<QTableView*>();
            if (list == nullptr) {
                if (rows == nullptr || rows->model()->rowCount() == 0) {
                    return false;
                }
                list = &modal;
                // Stopped only once the list shows a row, since the double click needs one and it
                // could no longer be loaded afterwards.
                Servers().Stop();
                // Opening an issue finds the connection gone.
                Later([rows, &opened]() {
                    const QPoint at = rows->visualRect(rows->model()->index(0, 0)).center();
                    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
                    // Reached after the double click has returned, which includes any window or
                    // box it ran modally. Only then may the list itself be closed.
                    opened = true;
                });
                return false;
            }
            // The person closes what is open; the list last.
            if (&modal != list || opened) {
                modal.close();
            }
            // False throughout, so WhileRunning rejects nothing on its own before the bound. If
            // the list refuses to close, the bound ends the run and `timedOut` reports it.
            return false;
        },
        &timedOut);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(timedOut) << "the list did not close";
    EXPECT_EQ(std::find(seen.begin(), seen.end(), std::string("|") + kCloseProjectQuestion),
              seen.end());
    // Looks at the texts without their titles, so the question is recognised whatever the title of
    // its box.
    for (const std::string& box : Boxes(seen)) {
        EXPECT_EQ(box.find("close the project"), std::string::npos) << box;
    }
    // The close was posted; once the loop ran, the project is gone.
    QApplication::processEvents();
    EXPECT_EQ(BoxesOf(host, "NBDefectList"), std::vector<std::string>{kConnectFirst});
    host.DisconnectAddIn(0);
}

// Run as a child of the test below: the application's timer runs from the
// first class the host gets, before any command; the host ends with the
// project open and the library loaded.
TEST_F(HostServersTest, ChildEndsWithTheProjectOpen) {
    if (!IsChild()) {
        GTEST_SKIP() << "only as the child of the end-of-process test";
    }
    // Made before the host, so that a timer started with the first class is watched from its first
    // tick.
    CAppTimerWatch watch;
    auto host = std::make_unique<CNBAddInHost>(NBHostPersonality::kDevStudio, Creator());
    ASSERT_TRUE(host->ConnectAddIn(1)) << s_pLoader->GetErrorText();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (watch.m_nTicks == 0 && std::chrono::steady_clock::now() < deadline) {
        // qWait runs the event loop, without which no timer would fire. The loop ends at the first
        // tick or after 15 seconds.
        QTest::qWait(50);
    }
    EXPECT_GT(watch.m_nTicks, 0) << "the application's timer did not run";
    ASSERT_EQ(LogOn(*host), QDialog::Accepted);
}

TEST_F(HostServersTest, AHostThatEndsWithTheProjectOpenExitsCleanly) {
    if (IsChild()) {
        GTEST_SKIP();
    }
    // The child is this same test program, found through the link Linux keeps for the running
    // process.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string output = Servers().Home().Path("host-child.out");
    NBServerProcess child(self);
    // The filter leaves the one child test. The shard values are reset because a sharded parent
    // would pass on its own, and the child's only test might then fall to another shard. Port and
    // password let the child use the servers that already run.
    ASSERT_TRUE(
        child.Start(Servers().Home().Path("host-child"),
                    {"--gtest_filter=HostServersTest.ChildEndsWithTheProjectOpen"},
                    {{kChildEnv, "1"},
                     {"GTEST_TOTAL_SHARDS", "1"},
                     {"GTEST_SHARD_INDEX", "0"},
                     {"NIMBRA_TEST_SERVER_PORT", std::to_string(Servers().GetIssueServerPort())},
                     {"NIMBRA_TEST_ADMIN_PASSWORD", Servers().GetAdminPassword()}},
                    output));
    EXPECT_EQ(child.Wait(std::chrono::seconds(180)), 0) << ReadWholeFile(output);
    const std::string said = ReadWholeFile(output);
    // Exit code 0 is not enough: a skipped test gives it too, but is not counted among the passed
    // ones.
    EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
    // A sanitizer names itself in its report, as AddressSanitizer does, so this finds reports
    // written while the process was ending, after the test had already passed.
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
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
        // The numbers go on from the six buttons in Run, 0 to 5: Options is 6 and About 7. Without
        // Options, About moves up to 6.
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
                    // Any window counts; what it contains is not checked. It is closed in the same
                    // tick so that the command returns.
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
