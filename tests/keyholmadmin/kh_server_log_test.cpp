// The server log window against the real account server: entries the
// server writes for refused logons filter, list newest first and sort;
// Delete by Date removes what is older; Delete All empties the list without
// the no-records box, which opening on an empty log shows; a refresh whose
// logon is refused marks the credentials invalid; F1 opens the log's page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_server_log_dlg.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace kh_server_log_window_test {

constexpr char kPassword[] = "Log#2027secret";
constexpr char kDeleteAllQuestion[] =
    "You are about to delete all log entries on the server.\nAre you sure?";
constexpr char kInvalidText[] =
    "Your user name and password are no longer valid. Please close the application and logon "
    "again.";

class KHServerLogTest : public NBKeyholmAdminSuite {
protected:
    // A logon the account server refuses (and logs), on a document of its own.
    void RefusedLogon(const char* login, const char* password) {
        CKHAdminDoc doc;
        CKHAdminComms& comms = *doc.GetComms();
        comms.SetServerAddress("127.0.0.1");
        comms.SetPort(KeyholmPort());
        comms.SetUserName(login);
        comms.SetPassword(password);
        comms.HandleInitialization();
        EXPECT_FALSE(comms.VerifyConnection()) << login;
    }
    static QTreeWidget* List(CKHServerLogDlg& dlg) {
        return dlg.findChild<QTreeWidget*>("m_listviewLogs");
    }
    static std::vector<std::string> Column(CKHServerLogDlg& dlg, int column) {
        std::vector<std::string> texts;
        QTreeWidget* list = List(dlg);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts.push_back(list->topLevelItem(i)->text(column).toStdString());
        }
        return texts;
    }
    // The seeded entries in row order by their messages: "idle" for the
    // inactive user's, "wrong" for the wrong password's, "other" else.
    static std::vector<std::string> Seeded(CKHServerLogDlg& dlg) {
        std::vector<std::string> which;
        for (const std::string& text : Column(dlg, 3)) {
            if (text.find("failed because the user was inactive.") != std::string::npos) {
                which.push_back("idle");
            } else if (text.find("failed due to an invalid password.") != std::string::npos) {
                which.push_back("wrong");
            } else {
                which.push_back("other");
            }
        }
        return which;
    }
    static void Choose(CKHServerLogDlg& dlg, const char* combo, const char* text) {
        auto* box = dlg.findChild<QComboBox*>(combo);
        const int index = box->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

TEST_F(KHServerLogTest, RefusedLogonsFilterSortAndAreDeletedByDateAndAll) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("log.idle", "Ida", "Idle", kPassword, "", false));
    ASSERT_TRUE(AddGlobalUser("log.ann", "Ann", "Lee", kPassword));
    ASSERT_TRUE(Comms().DeleteAllLogEntries()) << Comms().GetLastErrorText().GetText();

    // The older entry, then one logged two whole seconds after its date, so
    // that a cut-off one second past the older keeps the newer.
    RefusedLogon("log.idle", kPassword);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_ptr<CKHLogMessageList> seeded;
    while (std::chrono::steady_clock::now() < bound) {
        ASSERT_TRUE(Comms().GetLogList(seeded)) << Comms().GetLastErrorText().GetText();
        if (seeded && seeded->GetCount() >= 1) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(seeded && seeded->GetCount() >= 1) << "the older entry logged";
    CHVDateTime later = seeded->GetMessageAt(1)->GetLogDate();
    for (ArrayIndexT i = 1; i <= seeded->GetCount(); ++i) {
        if (seeded->GetMessageAt(i)->GetLogDate().IsLater(later)) {
            later = seeded->GetMessageAt(i)->GetLogDate();
        }
    }
    later.AddSecondsCount(2);
    while (!CHVDateTime(CHVBaseDateTime::kKindNow).IsLater(later) &&
           std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(CHVDateTime(CHVBaseDateTime::kKindNow).IsLater(later));
    RefusedLogon("log.ann", "not-the-password");

    CKHServerLogDlg dlg(&Doc(), nullptr);
    ASSERT_NE(dlg.GetLog(), nullptr);
    EXPECT_TRUE(Boxes().Texts().empty());
    Choose(dlg, "m_comboFilter", "Unusual Activity");
    Choose(dlg, "m_comboFilterModifier", "Only");
    ASSERT_EQ(Seeded(dlg), (std::vector<std::string>{"wrong", "idle"})) << "newest first";
    EXPECT_EQ(Column(dlg, 1), (std::vector<std::string>{"Unusual Activity", "Unusual Activity"}));
    // "... because the user was inactive." sorts before "... due to an
    // invalid password."
    List(dlg)->header()->setSortIndicator(3, Qt::AscendingOrder);
    EXPECT_EQ(Seeded(dlg), (std::vector<std::string>{"idle", "wrong"}));
    Choose(dlg, "m_comboFilter", "Warning");
    Choose(dlg, "m_comboFilterModifier", "and More Severe");
    EXPECT_EQ(Column(dlg, 1), std::vector<std::string>{}) << "no warnings or worse";
    EXPECT_TRUE(Boxes().Texts().empty()) << "a filter change shows no box";

    // Delete by Date: the current time proposed; one second past the older
    // entry keeps the newer.
    Choose(dlg, "m_comboFilter", "Unusual Activity");
    Choose(dlg, "m_comboFilterModifier", "Only");
    CHVDateTime older = dlg.GetLog()->GetMessageAt(1)->GetLogDate();
    for (ArrayIndexT i = 1; i <= dlg.GetLog()->GetCount(); ++i) {
        const CKHLogMessage* entry = dlg.GetLog()->GetMessageAt(i);
        if (std::string(entry->GetText().GetText()).find("inactive") != std::string::npos) {
            older = entry->GetLogDate();
        }
    }
    CHVDateTime local;
    older.ToLocal(local);
    const QDateTime cutoff = QDateTime(QDate(local.GetYear(), local.GetMonth(), local.GetDay()),
                                       QTime(0, 0).addSecs(local.GetSecondsOfDay()))
                                 .addSecs(1);
    CNBScriptedModalRunner runner;
    QDateTime proposed;
    runner.Queue([&](QDialog& prompt) {
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Delete Entries By Date"));
        auto* edit = prompt.findChild<QDateTimeEdit*>("m_datetimeDeleteOlderThan");
        proposed = edit->dateTime();
        edit->setDateTime(cutoff);
        prompt.findChild<QPushButton*>("m_buttonOk")->click();
    });
    dlg.findChild<QPushButton*>("m_buttonDeleteByDate")->click();
    EXPECT_LE(std::abs(proposed.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(Seeded(dlg), std::vector<std::string>{"wrong"});

    // Delete All: the question, then an empty list and no no-records box.
    dlg.findChild<QPushButton*>("m_buttonDeleteAll")->click();
    ASSERT_EQ(Boxes().Texts(), std::vector<std::string>{kDeleteAllQuestion});
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Delete server log");
    EXPECT_EQ(List(dlg)->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.GetLog()->GetCount(), 0);

    // Opening on the empty log says so.
    Boxes().Clear();
    CKHServerLogDlg reopened(&Doc(), nullptr);
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{"No records to display."});
}

TEST_F(KHServerLogTest, ARefusedLogonMarksTheCredentialsInvalidAndF1OpensTheLogsHelp) {
    PointAt("127.0.0.1", KeyholmPort(), kAdministrator, "not-the-password");
    CKHServerLogDlg dlg(&Doc(), nullptr);
    EXPECT_EQ(Boxes().Texts(), std::vector<std::string>{kInvalidText});
    EXPECT_EQ(Boxes().Boxes()[0].caption, "Error refreshing");
    EXPECT_TRUE(Doc().IsCredentialsInvalid());
    EXPECT_EQ(dlg.GetLog(), nullptr);

    CNBDesktopServicesRecorder desktop;
    QTest::keyClick(&dlg, Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{QStringLiteral("View_log.html")});
}

}  // namespace kh_server_log_window_test
