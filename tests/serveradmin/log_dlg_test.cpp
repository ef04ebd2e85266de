// The server log viewer against the real servers: rows added to MSGLOG while
// the servers are stopped, once for the suite, then fetched, filtered,
// sorted, exported and deleted through the viewer as an administrator. The
// cases run in order: the deletions come last.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "common/time/time_zone_test_support.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/lists/server_check_messages.h"
#include "model/users/hv_user.h"
#include "platform/codebase/nbcb.h"
#include "serveradmin/shell/admin_logon_by_hand.h"
#include "serveradmin/viewers/log_dlg.h"
#include "serveradmin/viewers/log_dlg_df.h"
#include "tests/serveradmin/admin_app_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"

namespace {

// Seeds a log table with known rows, then drives the viewer through its own controls and compares
// what it shows, exports and deletes with texts written out here. The rows are written straight
// into the table file, so they reach the viewer by way of the server's answer to a log request.
// RunViewer queues a step and opens the dialog; the step runs while the dialog is up, and the
// boxes, titles and help topics it caused are checked after the dialog has closed. The seeded rows
// and the administrator are shared by the suite, so a case sees what earlier ones left. One case
// talks to a scripted peer in place of the servers.
struct SLogRow {
    const char* when;  // storage text, UTC
    // 1 to 5 each have a filter setting and a name in the export. The row with 9 has neither, so
    // its kind column is exported empty.
    int32_t level;
    const char* message;
    // Exported ahead of the message, so the columns of the expected text do not follow the order
    // of these fields.
    int32_t error;
    const char* project;
    const char* user;
};

// Around the spring clock change in Berlin: 2024-03-31 21:59:59 UTC is that
// day's last local second, 22:00:00 the next day's first.
const SLogRow kRows[] = {
    {"2024033012:00:00", 1, "seeded severe", 101, "Alpha", "ann"},
    {"2024033121:59:59", 2, "seeded error", 102, "Alpha", "bob"},
    {"2024033122:00:00", 3, "seeded warning one", 103, "Beta", "cy"},
    {"2024040208:00:00", 3, "Seeded Warning two\r\nsecond line\tend", 104, "Beta", "dee"},
    {"2024040309:30:15", 4, "seeded unusual", 105, "", ""},
    {"2024040410:00:00", 5, "seeded information", 0, "Gamma", "eve"},
    {"2024040511:00:00", 9, "seeded kind nine", 109, "", ""},
};

// Written by hand, as the file must read under TZ=UTC.
constexpr char kExportedRows[] =
    "3/30/2024 12:00:00 PM\tSevere Error\t101\tseeded severe\tAlpha\tann\r\n"
    "3/31/2024 9:59:59 PM\tError\t102\tseeded error\tAlpha\tbob\r\n"
    "3/31/2024 10:00:00 PM\tWarning\t103\tseeded warning one\tBeta\tcy\r\n"
    "4/2/2024 8:00:00 AM\tWarning\t104\tSeeded Warning two  second line end\tBeta\tdee\r\n"
    "4/3/2024 9:30:15 AM\tUnusual Activity\t105\tseeded unusual\t\t\r\n"
    "4/4/2024 10:00:00 AM\tInformation\t0\tseeded information\tGamma\teve\r\n"
    "4/5/2024 11:00:00 AM\t\t109\tseeded kind nine\t\t\r\n";

// Appends the rows with ids that follow the highest one in the table. False if the table does not
// open or if an id, a date or an append fails; a failure does not stop the remaining rows, and the
// table is closed either way.
bool AppendLogRows(const std::string& path) {
    nbcb::Code4 c4;
    nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
    // Set before d4open, which reads it from the same c4: the table is opened with access denied
    // to others, so nobody else may have it open.
    c4.m_nAccessMode = nbcb::kAccessDenyReadWrite;
    nbcb::DATA4* data = nbcb::d4open(&c4, path.c_str());
    bool ok = data != nullptr;
    if (ok) {
        // Zero for an empty table, which gives the first row id 1. With a highest id of 40 the
        // seven rows get 41 to 47.
        int32_t lastId = 0;
        nbcb::Field4 id(data, "idRecord");
        for (int32_t rc = nbcb::d4top(data); rc == nbcb::kOk; rc = nbcb::d4skip(data, 1)) {
            // The maximum is taken, not the last id read, so the order of the records in the file
            // does not matter.
            lastId = std::max(lastId, id.Long());
        }
        for (const SLogRow& row : kRows) {
            nbcb::d4appendStart(data, 0);
            // The record is blanked before its fields are filled, so nothing is carried over from
            // the record the scan read last.
            nbcb::d4blank(data);
            // The call stands to the left of the && so that it runs even when ok is already false;
            // once false, ok stays false.
            ok = id.AssignLong(++lastId) == nbcb::kOk && ok;
            ok = nbcb::Field4(data, "LogDate").AssignDateTime(row.when) == nbcb::kOk && ok;
            nbcb::Field4(data, "LogLevel").AssignLong(row.level);
            nbcb::Field4(data, "Message").Assign(row.message);
            nbcb::Field4(data, "ErrorNum").AssignLong(row.error);
            nbcb::Field4(data, "DBName").Assign(row.project);
            nbcb::Field4(data, "UserName").Assign(row.user);
            ok = nbcb::d4append(data) == nbcb::kOk && ok;
        }
        nbcb::d4close(data);
    }
    // Outside the if, as the initialisation has to be undone also when the table did not open.
    nbcb::code4initUndo(&c4);
    return ok;
}

// The two static flags carry the state of the servers from case to case, while the runner and the
// desktop recorder are new for each case and so start with empty records.
class LogDlgTest : public NBAdminAppSuite {
protected:
    // The flags are cleared by hand because statics outlive a suite that is run again in the same
    // process, as with gtest's repeat option. If the servers are not running, s_bSeeded stays
    // false and SetUp fails each case with it.
    static void SetUpTestSuite() {
        NBAdminAppSuite::SetUpTestSuite();
        s_bSeeded = false;
        s_bAdministrator = false;
        if (Servers().IsRunning()) {
            // The table is opened with exclusive access, which needs the servers to have let go of
            // it.
            Servers().Stop();
            s_bSeeded = AppendLogRows(Servers().Home().Path("NBServDb/MSGLOG.NBT"));
            // Restarted whatever the seeding gave; a failed seeding shows up in SetUp.
            Servers().Restart();
        }
    }

    // The administrator is saved on the server, so the first case to run makes it for those after
    // it. Doing this here and not in a case of its own lets a single case be run by filter.
    void SetUp() override {
        NBAdminAppSuite::SetUp();
        ASSERT_TRUE(s_bSeeded);
        if (!s_bAdministrator) {
            MakeAdministrator();
            s_bAdministrator = true;
        }
    }

    // The account server's Administrator becomes the one administrator, as
    // the users dialog would make it.
    void MakeAdministrator() {
        ASSERT_TRUE(LogOnAsLocalAdministrator());
        CNBRequestUserList list;
        // The list is asked for with the intent to edit; the add and the save that follow go over
        // the same logon.
        list.m_bKeepForEditing = true;
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(App().Transact(&list, answer));
        auto* lists = dynamic_cast<CNBRequestUserListResp*>(answer.get());
        // The cast gives null for an answer of another type, which ends the helper here.
        ASSERT_NE(lists, nullptr);
        ArrayIndexT index = 0;
        const CHVUserList* administrators = lists->GetAdministrators();
        // A missing list of administrators counts the same as one without the name. When the name
        // is already there, nothing is added and only the save is sent.
        if (administrators == nullptr ||
            administrators->FindUserByLoginNameAndIndex("Administrator", index) == nullptr) {
            const CHVUser* user =
                lists->GetOthers() != nullptr
                    ? lists->GetOthers()->FindUserByLoginNameAndIndex("Administrator", index)
                    : nullptr;
            ASSERT_NE(user, nullptr) << (lists->GetOthers() ? lists->GetOthers()->GetCount() : 0);
            CNBRequestAddRemoveAdminUsers add;
            // The ids travel as text, here a single one: record 7 goes as "7".
            add.m_strIds = std::to_string(user->GetRecordID()).c_str();
            std::unique_ptr<CNBRequest> added;
            ASSERT_TRUE(App().Transact(&add, added));
        }
        // Sent on both paths, so the edit begun with the list request is always followed by a
        // save.
        CNBRequestSaveCancelAdminUsers save;
        std::unique_ptr<CNBRequest> saved;
        ASSERT_TRUE(App().Transact(&save, saved));
        // Leaves the application logged off, as each case picks its own logon.
        App().LogoffAndDisconnect();
    }

    void LogOnAsAdministrator() {
        ASSERT_EQ(LogOnAs("Administrator", Servers().GetAdminPassword()), 0);
    }

    // Opens the viewer and hands it to the step; the result of DoModal.
    int32_t RunViewer(const std::function<void(CLogDlg&)>& step) {
        // Queued first, because DoModal does not return until the viewer has closed. Capturing
        // step by reference holds for the same reason. The cast is unchecked, so the viewer has to
        // be the next dialog to open; a step that opens another dialog queues that one's step
        // itself. A step may end with the viewer still open.
        m_runner.Queue([&](QDialog& shown) { step(static_cast<CLogDlg&>(shown)); });
        CLogDlg dlg(nullptr);
        return dlg.DoModal();
    }

    // A control that is missing or is no button gives null and fails with its id. The slots run
    // inside click(), so box answers and steps for nested dialogs must be queued before the call,
    // and the effect can be checked right after it.
    static void Click(QWidget& dialog, int32_t id) {
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Levels count from 1 and the box's entries from 0: level 3 selects entry 2. The mode is used
    // as the entry number unchanged.
    static void Choose(CLogDlg& dlg, int32_t level, int32_t mode) {
        qobject_cast<QComboBox*>(NBFindControl(&dlg, CLogDlg::kIdLevel))
            ->setCurrentIndex(level - 1);
        qobject_cast<QComboBox*>(NBFindControl(&dlg, CLogDlg::kIdMode))->setCurrentIndex(mode);
    }
    // Reads the text the control shows, so a count that was not refreshed differs from the rows of
    // the view.
    static std::string Count(CLogDlg& dlg) {
        return dynamic_cast<CNBEdit*>(NBFindControl(&dlg, CLogDlg::kIdCount))->GetText().GetText();
    }
    // The messages of the log (not the view) that start with the text.
    static std::vector<std::string> LogMessages(const CLogDlg& dlg, const char* start = "") {
        std::vector<std::string> found;
        const CNBLogMessageList* log = dlg.GetLog();
        // The list is counted from 1 up to and including GetCount(). Without a log the loop does
        // not run and the result is empty.
        for (ArrayIndexT i = 1; log != nullptr && i <= log->GetCount(); ++i) {
            const std::string text = log->GetMessageAt(i)->m_strMessage.GetText();
            // Searching backwards from position 0 can match only at the start. Case matters:
            // "seeded" finds six of the seven rows, and "Seeded" the one with the line break. An
            // empty start matches each message.
            if (text.rfind(start, 0) == 0) {
                found.push_back(text);
            }
        }
        return found;
    }

    static inline bool s_bSeeded = false;
    static inline bool s_bAdministrator = false;
    CNBScriptedModalRunner m_runner;
    // Supplies the queued file names to the export and records the file dialogs and help topics
    // asked for.
    CNBDesktopServicesRecorder m_desktop;
};

// No step is queued, as no dialog may appear: the empty list of titles shows that DoModal gave up
// before opening one, after a single warning box.
TEST_F(LogDlgTest, TheLocalAdministratorIsRefusedTheLogAndTheViewerNeverOpens) {
    ASSERT_TRUE(LogOnAsLocalAdministrator());
    CLogDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_TRUE(m_runner.Titles().empty());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_FALSE(m_boxes.Boxes()[0].text.empty());
    // The mask leaves only the icon bits of the style, so the box's buttons do not matter.
    EXPECT_EQ(m_boxes.Boxes()[0].style & kMbIconMask, kMbIconExclamation);
}

TEST_F(LogDlgTest, SeededEntriesFilterSortAndExportByteForByte) {
    LogOnAsAdministrator();
    // The export writes local time, so the zone is fixed for the whole case; under UTC the stored
    // 21:59:59 reads 9:59:59 PM.
    const CNBScopedTimeZone utc("UTC");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.txt"));
    // Kept outside the step to be compared with the number of exported lines once the viewer is
    // gone.
    int32_t entries = 0;
    RunViewer([&](CLogDlg& dlg) {
        entries = static_cast<int32_t>(dlg.GetLog()->GetCount());
        // Counted from the log's own size and not from the seven rows, since the log may hold
        // entries of the servers too. The filter the viewer opens with lets kinds 1 to 5 through.
        EXPECT_EQ(Count(dlg), std::to_string(entries - 1)) << "all but kind 9";
        EXPECT_EQ(LogMessages(dlg, "seeded").size() + LogMessages(dlg, "Seeded").size(), 7u);

        // Kind 9 passes no filter; "Warning" takes its neighbours by mode.
        for (int32_t level = 1; level <= 5; ++level) {
            // All fifteen settings are tried. A filter for Warning and less severe that tested
            // only for 3 or more would let 9 in, which is what this catches.
            for (int32_t mode = 0; mode <= 2; ++mode) {
                Choose(dlg, level, mode);
                for (int32_t row = 0; row < dlg.GetView().GetRowCount(); ++row) {
                    ASSERT_NE(dlg.GetView().EntryAt(row)->m_nLogLevel, 9);
                }
            }
        }
        struct Case {
            int32_t mode;
            int16_t lowest;
            int16_t highest;
        };
        // A smaller number is more severe. With Warning at 3, the first mode keeps 1 to 3, the
        // second 3 to 5 and the last 3 alone.
        for (const Case c : {Case{kLogFilterAndMoreSevere, 1, 3},
                             Case{kLogFilterAndLessSevere, 3, 5}, Case{kLogFilterOnly, 3, 3}}) {
            Choose(dlg, kLogKindWarning, c.mode);
            const CLogDlgView& view = dlg.GetView();
            EXPECT_EQ(Count(dlg), std::to_string(view.GetRowCount()));
            std::vector<std::string> seeded;
            for (int32_t row = 0; row < view.GetRowCount(); ++row) {
                const CNBLogMessage& entry = *view.EntryAt(row);
                EXPECT_GE(entry.m_nLogLevel, c.lowest);
                EXPECT_LE(entry.m_nLogLevel, c.highest);
                const std::string text = entry.m_strMessage.GetText();
                // Only the seeded rows are counted exactly, as the number of other entries is not
                // known here.
                if (text.rfind("seeded ", 0) == 0 || text.rfind("Seeded ", 0) == 0) {
                    seeded.push_back(text);
                }
            }
            // Two of the rows are warnings. Severe and error join them in the first mode, unusual
            // and information in the second, which makes four each time.
            EXPECT_EQ(seeded.size(), c.mode == kLogFilterOnly ? 2u : 4u) << c.mode;
        }

        // Message twice: opposite orders.
        Choose(dlg, kLogKindInformation, kLogFilterAndMoreSevere);
        // Information and more severe lets kinds 1 to 5 through, so the sort is tried on the
        // widest view.
        QHeaderView& header = dlg.GetList().Header();
        // Sections count from 0, so this is the fourth column. The signal is raised directly,
        // without a mouse event. The first click has to sort downwards, as the loop below checks.
        header.sectionClicked(3);
        // Pointers are kept, not texts, so entries with equal messages can still be told apart
        // after the second click.
        std::vector<const CNBLogMessage*> first;
        for (int32_t row = 0; row < dlg.GetView().GetRowCount(); ++row) {
            first.push_back(dlg.GetView().EntryAt(row));
        }
        for (size_t i = 1; i < first.size(); ++i) {
            // Neighbours are compared without regard to case, so the row that begins with a
            // capital belongs among the others.
            EXPECT_GE(CompareTextICmp(first[i - 1]->GetMessageText(), first[i]->GetMessageText()),
                      0);
        }
        header.sectionClicked(3);
        for (size_t i = 0; i < first.size(); ++i) {
            // An exact mirror image, also among equal messages: of ten rows, first[0] must now
            // stand in row 9.
            ASSERT_EQ(dlg.GetView().EntryAt(static_cast<int32_t>(first.size() - 1 - i)), first[i]);
        }

        // The export takes every entry of the log, whatever the filter.
        Choose(dlg, kLogKindWarning, kLogFilterOnly);
        // The name answers the file dialog that OnExport asks for, so it is queued first.
        m_desktop.QueueFileName(path);
        EXPECT_TRUE(dlg.OnExport());
        // The folder "missing" was never created, so the file cannot be either: OnExport returns
        // false and shows the one box expected below.
        m_desktop.QueueFileName(folder.filePath(QStringLiteral("missing/log.txt")));
        EXPECT_FALSE(dlg.OnExport());
        QWidget* focus = QApplication::focusWidget();
        // The key goes where a user's would, to the focused widget, or to the dialog when nothing
        // has the focus.
        nb_widget_input::KeyClick(focus != nullptr ? focus : &dlg, Qt::Key_F1);
    });
    // One title only: the file dialogs go to the desktop recorder and not through the modal
    // runner.
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"View Server Log"});
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{
                  "Nimbra was unable to create the file in the specified location."});
    EXPECT_EQ(m_desktop.m_helpTopics, std::vector<QString>{QStringLiteral("View_log.html")});
    ASSERT_FALSE(m_desktop.m_fileDialogs.empty());
    EXPECT_EQ(m_desktop.m_fileDialogs[0].toStdString(),
              "Export File | Text Files (*.txt);;All Files (*)");

    QFile file(path);
    // Opened without text mode, so CR LF arrives unchanged on every platform.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    std::string seeded;
    int32_t lines = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        // The line keeps its CR LF, so the seeded lines can be joined and compared with the
        // expected text as they are.
        const std::string line = bytes.substr(at, end + 2 - at);
        // A bare LF inside a message would be found before the end of the line. A CR LF left in
        // one would split the line and upset the count below. The expected text has a space for
        // each of the CR, LF and tab in the row "Seeded Warning two".
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        // Without its first letter the word matches both spellings.
        if (line.find("eeded ") != std::string::npos) {
            seeded += line;
        }
        ++lines;
        at = end + 2;
    }
    // One line per log entry and no heading line, although the view was filtered to warnings.
    EXPECT_EQ(lines, entries);
    // The expected rows stand in the order they were seeded, so the sort by message left in the
    // view must not reach the export.
    EXPECT_EQ(seeded, kExportedRows);
}

TEST_F(LogDlgTest, DeleteByDateRefusesANonDateAndDeletesThroughTheDaysLastLocalSecond) {
    LogOnAsAdministrator();
    // Summer time has begun by the evening of that day, so it ends at 22:00:00 UTC. Reckoned with
    // the winter offset it would end at 23:00:00 UTC, and "seeded warning one" would be deleted as
    // well.
    const CNBScopedTimeZone berlin("Europe/Berlin");
    std::vector<std::string> before;
    std::vector<std::string> after;
    RunViewer([&](CLogDlg& dlg) {
        // The lower-case start leaves out "Seeded Warning two", so six rows are expected before
        // the deletion and four after it.
        before = LogMessages(dlg, "seeded");
        // Queued from within the viewer's step, since the date dialog opens only when the button
        // below is clicked.
        m_runner.Queue([&](QDialog& ask) {
            EXPECT_EQ(ask.windowTitle().toStdString(), "Delete Log Entries");
            nb_widget_input::KeyClick(NBFindControl(&ask, CLogDlgDF::kIdDate), Qt::Key_F1);
            auto* date = dynamic_cast<CNBEdit*>(NBFindControl(&ask, CLogDlgDF::kIdDate));
            ASSERT_NE(date, nullptr);
            // There is no month 31, so the entry fails as a date and the dialog stays for the
            // second try.
            date->setText(QStringLiteral("31/31/2024"));
            Click(ask, CLogDlgDF::kIdOk);
            EXPECT_TRUE(ask.isVisible()) << "an invalid date keeps it open";
            date->setText(QStringLiteral("3/31/2024"));
            Click(ask, CLogDlgDF::kIdOk);
        });
        // Used in the order the boxes appear: OK for the invalid date, Yes for the question. Both
        // are queued before the click, which returns only when the date dialog is done.
        m_boxes.QueueAnswer(kIdOk);
        m_boxes.QueueAnswer(kIdYes);
        Click(dlg, CLogDlg::kIdDeleteByDate);
        after = LogMessages(dlg, "seeded");
        EXPECT_EQ(Count(dlg), std::to_string(dlg.GetView().GetRowCount()));
    });
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{"The date entered was not a valid entry.",
                                        "Are you sure you want to delete logged entries?"}));
    EXPECT_EQ(before, (std::vector<std::string>{"seeded severe", "seeded error",
                                                "seeded warning one", "seeded unusual",
                                                "seeded information", "seeded kind nine"}));
    EXPECT_EQ(after, (std::vector<std::string>{"seeded warning one", "seeded unusual",
                                               "seeded information", "seeded kind nine"}));
    EXPECT_EQ(m_desktop.m_helpTopics, std::vector<QString>{QStringLiteral("View_log.html")});
}

TEST_F(LogDlgTest, ADeletionThatFailsShowsTheStatusTextAndKeepsTheList) {
    LogOnAsAdministrator();
    RunViewer([&](CLogDlg& dlg) {
        // The log's size and the text shown are both noted, to see that neither changes.
        const uint32_t count = dlg.GetLog()->GetCount();
        const std::string shown = Count(dlg);
        // Cut while the viewer is open: the log has been fetched already, so the deletion is the
        // first request to fail.
        App().GetBackend().Disconnect();
        m_boxes.QueueAnswer(kIdYes);
        Click(dlg, CLogDlg::kIdDeleteAll);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.GetLog()->GetCount(), count);
        EXPECT_EQ(Count(dlg), shown);
    });
    // The question and then the failure, with no further box after it.
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "Are you sure you want to delete ALL entries?");
    EXPECT_FALSE(m_boxes.Boxes()[1].text.empty());
    EXPECT_EQ(m_boxes.Boxes()[1].style & kMbIconMask, kMbIconExclamation);
}

// A deletion the server takes, then a log it will not send: no real server
// answers so, hence the scripted peer.
TEST_F(LogDlgTest, ALogThatCannotBeFetchedAfterADeletionClosesTheViewer) {
    CNBScriptedPeer peer;
    ASSERT_TRUE(
        peer.Start([fetched = 0](CNBRequest& request, const CNBScriptedPeer::Note&) mutable {
            CNBScriptedPeer::Reply reply;
            // The && counts log requests only, as fetched is not touched for other types. The
            // first request gets the list, and later ones fall to the refusal.
            if (request.GetType() == kMsgTypeLogList && fetched++ == 0) {
                auto answer = std::make_unique<CNBRequestLogListResp>(request);
                CNBLogMessageList& log = answer->m_list.Make();
                auto* entry = new CNBLogMessage;
                entry->SetRecordID(1);
                entry->m_nLogLevel = kLogKindError;
                entry->m_strMessage = "the one entry";
                log.AddItem(entry);
                reply.m_messages.push_back(std::move(answer));
            } else if (request.GetType() == kMsgTypeLogList) {
                auto refused = std::make_unique<CNBRequestResponse>(request);
                refused->SetStatus(12);
                // The viewer has to show this text as it is, which the last box below confirms.
                refused->SetMessageText("The log cannot be read now.");
                reply.m_messages.push_back(std::move(refused));
            }
            // The other requests get a reply without messages, and the logon and the deletion
            // still go through.
            return reply;
        }));
    ASSERT_EQ(NBAdminLogOnByHand(App(), peer.GetPort(), "Administrator", ""), 0);
    m_boxes.QueueAnswer(kIdYes);
    const int32_t result = RunViewer([&](CLogDlg& dlg) {
        EXPECT_EQ(Count(dlg), "1");
        Click(dlg, CLogDlg::kIdDeleteAll);
        // The viewer closes by itself within the click, as it has no log left to show.
        EXPECT_FALSE(dlg.isVisible());
    });
    // The same result as when the log is refused at the start.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{"Are you sure you want to delete ALL entries?",
                                        "The log cannot be read now."}));
    // The whole conversation in order: the log is asked for again straight after the deletion, and
    // nothing is sent after the refusal.
    EXPECT_EQ(
        peer.ReceivedTypes(),
        (std::vector<int32_t>{kMsgTypeConnect, kMsgTypeVerifyKeyholmConnection, kMsgTypeAdminLogon,
                              kMsgTypeLogList, kMsgTypeDeleteLog, kMsgTypeLogList}));
}

TEST_F(LogDlgTest, DeleteAllAsksFirstAndThenLeavesAnEmptyList) {
    LogOnAsAdministrator();
    RunViewer([&](CLogDlg& dlg) {
        const uint32_t count = dlg.GetLog()->GetCount();
        ASSERT_GT(count, 0u);
        // Declined first, so that one case covers both answers; the question is therefore expected
        // twice below.
        m_boxes.QueueAnswer(kIdNo);
        Click(dlg, CLogDlg::kIdDeleteAll);
        EXPECT_EQ(dlg.GetLog()->GetCount(), count) << "No sends nothing";
        m_boxes.QueueAnswer(kIdYes);
        Click(dlg, CLogDlg::kIdDeleteAll);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.GetLog()->GetCount(), 0u);
        EXPECT_EQ(Count(dlg), "0");
        // With nothing in the log the export says so and stops before it asks for a file name,
        // hence no file dialog at the end.
        dlg.OnExport();
    });
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{"Are you sure you want to delete ALL entries?",
                                        "Are you sure you want to delete ALL entries?",
                                        "There are no log entries to export."}));
    EXPECT_TRUE(m_desktop.m_fileDialogs.empty());
}

}  // namespace
