// The first road end to end against both servers as make run starts them,
// offscreen: client A in this process, client B in a process of its own.
// A person logs on, sees the issue list, adds an issue, opens it from the
// list for editing, changes it, enters an event from the Activities menu,
// saves, and the change shows in both lists; then both edit the same issue
// and the second waits on the first's lock.
//
// B is this program run again with only FirstRoadClientB's test: the same
// client (document, window manager, list and issue windows in a frame of
// its own) with its own connection, session and change lists, driven by one
// command per line on its standard input and answering "B: ..." lines on
// its standard output. That is the whole client short of the main frame's
// menus, which A's side stands in for, and needs no second program.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/issues/defect_list_window.h"
#include "client/issues/defect_view_window.h"
#include "client/issues/event_dlg.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "common/adv_dynamic_array.h"
#include "model/reports/record_list.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_first_road_test {

constexpr char kClientBTest[] = "FirstRoadClientB.DISABLED_AnswersItsPipe";
constexpr char kPortVariable[] = "NIMBRA_ROAD_B_PORT";
constexpr char kLoginVariable[] = "NIMBRA_ROAD_B_LOGIN";
constexpr char kPasswordVariable[] = "NIMBRA_ROAD_B_PASSWORD";
constexpr char kAnswer[] = "B: ";
constexpr int32_t kSummaryField = 2;
constexpr int32_t kPriorityField = 5;
constexpr int32_t kStatusField = 6;
// The spell edit's note that the project has no lexicons folder is no
// failure of the road.
constexpr char kLexiconNote[] = "The file specified in a parameter does not exist";

// ---- what both clients do with their windows ------------------------------

CDefectListWindow* OpenIssueList(CDBDoc& document) {
    auto& manager = dynamic_cast<CNBWindowManager&>(*document.GetWindowManager());
    manager.CreateListWindow(kItemKindDefect);
    QApplication::processEvents();
    return dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
}

std::vector<int32_t> ListedIds(CDefectListWindow& list) {
    std::vector<int32_t> ids;
    const CNBRecordList* rows = list.m_view.m_list.GetRecordList();
    for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
        int32_t id = 0;
        rows->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        ids.push_back(id);
    }
    return ids;
}

// What a row shows: how many rows the id has, then the summary, priority
// and status cells, tab-separated.
std::string RowText(CDefectListWindow& list, int32_t id) {
    const CRecordListView& view = list.m_view.m_list;
    const std::vector<int32_t> ids = ListedIds(list);
    const auto found = std::find(ids.begin(), ids.end(), id);
    std::string text = std::to_string(std::count(ids.begin(), ids.end(), id));
    const std::vector<int32_t> columns = view.GetColumnSet();
    for (const int32_t field : {kSummaryField, kPriorityField, kStatusField}) {
        const auto column = std::find(columns.begin(), columns.end(), field);
        text += "\t";
        if (found != ids.end() && column != columns.end()) {
            text += view.GetCellText(static_cast<int32_t>(found - ids.begin()) + 1,
                                     static_cast<int32_t>(column - columns.begin()));
        }
    }
    return text;
}

std::string ExpectedRow(const std::string& summary, const std::string& priority,
                        const std::string& status) {
    return "1\t" + summary + "\t" + priority + "\t" + status;
}

// Selects the row and runs the list's Edit command; the issue window it
// opened, null when none.
CDefectViewWindow* EditFromList(QMdiArea& area, CDefectListWindow& list, int32_t id) {
    CAdvDynamicArray selected(4);
    selected.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    list.m_view.m_list.SelectRecordIds(&selected, false);
    QApplication::processEvents();
    const QList<QMdiSubWindow*> before = area.subWindowList();
    list.OnCommand(CRecordToZazizBaseWindow::kCmdEditItem);
    QApplication::processEvents();
    for (QMdiSubWindow* window : area.subWindowList()) {
        if (!before.contains(window)) {
            return dynamic_cast<CDefectViewWindow*>(window);
        }
    }
    return nullptr;
}

CNBSpellEdit* Summary(CDefectView& view) {
    return qobject_cast<CNBSpellEdit*>(NBFindControl(&view, kIdDefectSummary));
}
CNBDropdownDataMenu* Priority(CDefectView& view) {
    return qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&view, kIdDefectPriority));
}

// Another priority than the one shown; its name.
std::string ChangePriority(CDefectView& view) {
    CNBDropdownDataMenu* priority = Priority(view);
    if (priority == nullptr) {
        return {};
    }
    const int32_t was = priority->GetSelectedId();
    for (int index = 0; index < priority->count(); ++index) {
        priority->setCurrentIndex(index);
        if (priority->GetSelectedId() > 0 && priority->GetSelectedId() != was) {
            return priority->currentText().toStdString();
        }
    }
    return {};
}

// The boxes a client showed, but the lexicon note.
std::vector<std::string> Shown(const CNBMessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const std::string& text : boxes.Texts()) {
        if (text != kLexiconNote) {
            texts.push_back(text);
        }
    }
    return texts;
}

// ---- client B's side: this program run again ------------------------------

class CClientB : public CNBTestFrame {
public:
    CClientB() {
        ShowFrame(1000, 800);
        NBGetWindowFactory().Clear();
        NBRegisterIssueWindows();
        NBRegisterIssueListWindow();
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
    }
    ~CClientB() {
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_client.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    bool LogOn(std::string& failure) {
        const bool on =
            m_client->ConnectAndLogOn(std::atoi(std::getenv(kPortVariable)),
                                      std::getenv(kLoginVariable), std::getenv(kPasswordVariable));
        failure = m_client->Failure();
        return on;
    }

    // One command line; its answer. False after "quit".
    bool Answer(const std::string& line, std::string& answer) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        int32_t id = 0;
        CDBDoc& document = *m_client->GetDBDoc();
        if (command == "list") {
            m_pList = OpenIssueList(document);
            answer = m_pList != nullptr ? "ok" : "no list";
        } else if (command == "keepalive") {
            // The timer's step when the keep-alive is due: the handshake's
            // answer says notices wait, and the change list follows.
            document.SendKeepAlive();
            QApplication::processEvents();
            answer = "ok";
        } else if (command == "row" && words >> id) {
            answer = m_pList != nullptr ? RowText(*m_pList, id) : "no list";
        } else if (command == "edit" && words >> id) {
            m_pIssue = m_pList != nullptr ? EditFromList(*m_pArea, *m_pList, id) : nullptr;
            answer = m_pIssue == nullptr                  ? "no window"
                     : m_pIssue->View().IsHoldingLock()   ? "holding"
                     : m_pIssue->View().IsLockedByOther() ? "locked by other"
                                                          : "no lock";
        } else if (command == "summary" && !m_pIssue.isNull()) {
            std::string text;
            std::getline(words >> std::ws, text);
            Summary(m_pIssue->View())->setPlainText(QString::fromStdString(text));
            answer = "ok";
        } else if (command == "save" && !m_pIssue.isNull()) {
            m_pIssue->View().OnDefectSaveButton();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            answer = m_pIssue.isNull() ? "closed" : "open";
        } else if (command == "boxes") {
            answer.clear();
            for (const std::string& text : Shown(m_client->m_boxes)) {
                answer += text + "|";
            }
        } else if (command == "quit") {
            answer = "ok";
            return false;
        } else {
            answer = "unknown: " + line;
        }
        return true;
    }

private:
    NBTempFolder m_prefs;
    std::unique_ptr<CNBWindowManagerClient> m_client;
    CDefectListWindow* m_pList = nullptr;
    QPointer<CDefectViewWindow> m_pIssue;
};

// Runs only as client B, started by the road's test.
TEST(FirstRoadClientB, DISABLED_AnswersItsPipe) {
    if (std::getenv(kPortVariable) == nullptr) {
        GTEST_SKIP() << "client B of the first road runs only when that test starts it";
    }
    // A dialog nobody answers is cancelled rather than left waiting.
    CNBScriptedModalRunner runner;
    CClientB client;
    std::string failure;
    if (!client.LogOn(failure)) {
        std::cout << kAnswer << "failed " << failure << std::endl;
        FAIL() << failure;
    }
    std::cout << kAnswer << "ready" << std::endl;
    std::string line;
    std::string answer;
    bool more = true;
    while (more && std::getline(std::cin, line)) {
        more = client.Answer(line, answer);
        std::cout << kAnswer << answer << std::endl;
    }
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// ---- client A's side: the test -------------------------------------------

// Client B's process and its pipe.
class CClientBProcess {
public:
    ~CClientBProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Starts B logged on as the login; its first answer ("ready").
    std::string Start(int32_t port, const std::string& login, const std::string& password) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // B runs its one test whatever shard A's run is.
        for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX",
                                 "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT", "GTEST_FILTER"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(kPortVariable, QString::number(port));
        environment.insert(kLoginVariable, QString::fromStdString(login));
        environment.insert(kPasswordVariable, QString::fromStdString(password));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=") + kClientBTest,
                         QStringLiteral("--gtest_also_run_disabled_tests")});
        return m_process.waitForStarted(30000) ? ReadAnswer() : "not started";
    }

    std::string Ask(const std::string& line) {
        m_process.write((line + "\n").c_str());
        m_process.waitForBytesWritten(10000);
        return ReadAnswer();
    }

    // B's answers until the row shows what is expected, one keep-alive
    // step of B's timer at a time; the last row seen.
    std::string RowAfterKeepAlives(int32_t id, const std::string& expected) {
        std::string row;
        for (int32_t turn = 0; turn < 20; ++turn) {
            row = Ask("row " + std::to_string(id));
            if (row == expected) {
                break;
            }
            usleep(50 * 1000);
            Ask("keepalive");
        }
        return row;
    }

    // B's exit code once it quit; -1 when it did not end.
    int32_t Quit() {
        Ask("quit");
        if (!m_process.waitForFinished(60000)) {
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    // The next "B: " line; B's other output (the test program's) is skipped.
    std::string ReadAnswer() {
        // Bounds a stuck B; a sanitizer build logs on in a few seconds.
        for (int32_t wait = 0; wait < 120; ++wait) {
            while (m_process.canReadLine()) {
                const std::string line = m_process.readLine().toStdString();
                if (line.rfind(kAnswer, 0) == 0) {
                    return line.substr(sizeof(kAnswer) - 1,
                                       line.size() - (sizeof(kAnswer) - 1) - 1);
                }
            }
            if (m_process.state() == QProcess::NotRunning) {
                return "ended";
            }
            m_process.waitForReadyRead(1000);
        }
        return "no answer";
    }

    QProcess m_process;
};

class FirstRoadTest : public NBTwoClientWindowSuite {
protected:
    FirstRoadTest() : NBTwoClientWindowSuite("firstroad") {}
    void RegisterWindows() override {
        NBRegisterIssueWindows();
        NBRegisterIssueListWindow();
    }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The suite's user is B's: its session moves to B's process.
        ASSERT_TRUE(m_b.LogOff()) << m_b.Failure();
        ASSERT_EQ(m_clientB.Start(Port(), m_strLogin, m_strLogin + "-pass"), "ready");
    }

    // The Activities menu's entry of the event, as the main frame builds
    // it (every active event); its command, 0 when the menu has none.
    int32_t ActivitiesCommand(const char* eventName) {
        QMenu activities;
        Doc().AddEventMenuItems(activities, true, nullptr, false, -1);
        for (QAction* action : activities.actions()) {
            if (action->text() == QLatin1String(eventName)) {
                return action->property(kNBCommandProperty).toInt();
            }
        }
        return 0;
    }

    // The event dialog: the resulting state chosen by name, then OK.
    static void ChooseStateAndOk(QDialog& dialog, const std::string& state) {
        auto* states = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&dialog, kIdEventState));
        ASSERT_NE(states, nullptr);
        const int index = states->findText(QString::fromStdString(state));
        ASSERT_GE(index, 0) << state;
        states->setCurrentIndex(index);
        // The project's Fix asks for a resolution: every choice left empty
        // takes its first value.
        for (CNBDropdownDataMenu* menu : dialog.findChildren<CNBDropdownDataMenu*>()) {
            for (int at = 0; at < menu->count() && menu->GetSelectedId() <= 0; ++at) {
                menu->setCurrentIndex(at);
            }
        }
        qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdEventOk))->click();
    }

    CClientBProcess m_clientB;
};

TEST_F(FirstRoadTest, AnIssueAddedEditedAndMovedByAnEventShowsInBothListsAndTheLockWaits) {
    // Both open the issue list.
    CDefectListWindow* list = OpenIssueList(Doc());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(m_clientB.Ask("list"), "ok");

    // A adds an issue from the list's Add; both lists show it after their
    // change lists.
    const std::vector<int32_t> before = ListedIds(*list);
    {
        const QList<QMdiSubWindow*> open = m_pArea->subWindowList();
        list->OpenSelected(kItemModeAdd);
        CDefectViewWindow* adding = nullptr;
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            adding = open.contains(window) ? adding : dynamic_cast<CDefectViewWindow*>(window);
        }
        ASSERT_NE(adding, nullptr);
        Summary(adding->View())->setPlainText(QStringLiteral("Road: the report loses its sort"));
        auto* type =
            qobject_cast<CNBDropdownDataMenu*>(NBFindControl(&adding->View(), kIdDefectType));
        ASSERT_NE(type, nullptr);
        for (int index = 0; index < type->count() && type->GetSelectedId() <= 0; ++index) {
            type->setCurrentIndex(index);
        }
        adding->View().OnDefectSaveButton();
        // Add and stay: a fresh issue waits; leaving it asks nothing.
        QPointer<CDefectViewWindow> alive(adding);
        adding->View().OnDefectCancelButton();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
    int32_t id = 0;
    TickUntil([&] { return (id = NewOf(before, ListedIds(*list))) != 0; });
    ASSERT_NE(id, 0) << testing::PrintToString(Shown(m_client->m_boxes));
    const std::string added = RowText(*list, id);
    EXPECT_EQ(added.substr(0, 2), "1\t") << added;
    EXPECT_EQ(m_clientB.RowAfterKeepAlives(id, added), added);

    // A opens it from the list for editing, changes the summary and the
    // priority, enters Fix from the Activities menu into Fixed, and saves.
    CDefectViewWindow* editing = EditFromList(*m_pArea, *list, id);
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(editing->View().IsHoldingLock());
    Summary(editing->View())->setPlainText(QStringLiteral("Road: sorted reports lose the order"));
    const std::string priority = ChangePriority(editing->View());
    ASSERT_FALSE(priority.empty());
    const int32_t fix = ActivitiesCommand("Fix");
    ASSERT_NE(fix, 0) << "the Activities menu has no Fix";
    const int32_t events = editing->View().GetDefect()->GetEventCount();
    {
        CNBScriptedModalRunner runner;
        runner.Queue([](QDialog& dialog) { ChooseStateAndOk(dialog, "Fixed"); });
        // The main frame's route into the active issue window: its view
        // first, then the window.
        EXPECT_TRUE(editing->RouteCommand(fix));
        EXPECT_EQ(runner.LeftOpen(), 0) << testing::PrintToString(Shown(m_client->m_boxes));
    }
    ASSERT_EQ(editing->View().GetDefect()->GetEventCount(), events + 1);
    QPointer<CDefectViewWindow> editAlive(editing);
    editing->View().OnDefectSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(editAlive.isNull()) << testing::PrintToString(Shown(m_client->m_boxes));
    // A state that is not closed tells who is assigned: nobody here.
    const std::string moved =
        ExpectedRow("Road: sorted reports lose the order", priority, "Fixed, not assigned");
    TickUntil([&] { return RowText(*list, id) == moved; });
    EXPECT_EQ(RowText(*list, id), moved);
    // B does nothing but its timer's keep-alive.
    EXPECT_EQ(m_clientB.RowAfterKeepAlives(id, moved), moved);

    // Both edit it: B first, so A's window waits on B's lock.
    ASSERT_EQ(m_clientB.Ask("edit " + std::to_string(id)), "holding");
    CDefectViewWindow* waiting = EditFromList(*m_pArea, *list, id);
    ASSERT_NE(waiting, nullptr);
    CDefectView& view = waiting->View();
    EXPECT_TRUE(view.IsLockedByOther());
    EXPECT_TRUE(NBFindControl(&view, kIdItemLockedBy)->isVisible());
    EXPECT_FALSE(NBFindControl(&view, kIdItemSave)->isEnabled());
    const std::string named = LockedByName(view);
    EXPECT_NE(named.find(m_strLogin), std::string::npos) << named;

    // B saves a new summary; A, at its next change list, holds the lock and
    // shows it, changes the priority and saves.
    ASSERT_EQ(m_clientB.Ask("summary Road: sorting by two columns loses the order"), "ok");
    ASSERT_EQ(m_clientB.Ask("save"), "closed");
    TickUntil([&] { return view.IsHoldingLock(); });
    ASSERT_TRUE(view.IsHoldingLock());
    EXPECT_FALSE(NBFindControl(&view, kIdItemLockedBy)->isVisible());
    EXPECT_TRUE(NBFindControl(&view, kIdItemSave)->isEnabled());
    EXPECT_EQ(Summary(view)->toPlainText().toStdString(),
              "Road: sorting by two columns loses the order");
    const std::string second = ChangePriority(view);
    ASSERT_FALSE(second.empty());
    ASSERT_NE(second, priority);
    QPointer<CDefectViewWindow> waitAlive(waiting);
    view.OnDefectSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitAlive.isNull()) << testing::PrintToString(Shown(m_client->m_boxes));

    // Both lists show both changes; nothing failed on either side.
    const std::string both =
        ExpectedRow("Road: sorting by two columns loses the order", second, "Fixed, not assigned");
    TickUntil([&] { return RowText(*list, id) == both; });
    EXPECT_EQ(RowText(*list, id), both);
    EXPECT_EQ(m_clientB.RowAfterKeepAlives(id, both), both);
    EXPECT_EQ(Shown(m_client->m_boxes), std::vector<std::string>{});
    EXPECT_EQ(m_clientB.Ask("boxes"), "");
    EXPECT_EQ(m_clientB.Quit(), 0);
}

}  // namespace nb_first_road_test
