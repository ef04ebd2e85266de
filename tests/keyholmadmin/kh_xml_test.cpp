// The XML export and import dialogs against the real account server: the
// export's file as a hand-sent export writes it, its failure box, the
// passwords forced encrypted for a user administrator, validation and the
// server's messages with Save As, an import whose progress stays inside the
// request, and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "accountserver/admin/kh_progress_dlg.h"
#include "accountserver/admin/kh_target_file.h"
#include "accountserver/admin/kh_xml_export_dlg.h"
#include "accountserver/admin/kh_xml_import_dlg.h"
#include "accountserver/admin/kh_xml_import_error_dlg.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "client/widgets/desktop_services_recorder.h"
#include "tests/keyholmadmin/kh_admin_suite.h"
#include "tests/support/scripted_peer.h"

namespace kh_xml_window_test {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string UserFile(int count, const char* prefix) {
    std::string users;
    for (int i = 0; i < count; ++i) {
        const std::string login = prefix + std::to_string(i);
        users += "<user><full-name><last-name>Xml" + std::to_string(i) +
                 "</last-name><first-name>Imported</first-name></full-name><login-name>" + login +
                 "</login-name></user>";
    }
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
           "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n<KeyholmData>" +
           users + "</KeyholmData>";
}

// Sealing a password draws a fresh key each time: the sealed texts are
// blanked, everything else must be the same.
std::string BlankSealed(std::string file) {
    const std::string open = "<password encrypted=\"yes\">";
    for (size_t at = file.find(open); at != std::string::npos; at = file.find(open, at)) {
        at += open.size();
        file.erase(at, file.find('<', at) - at);
    }
    return file;
}

// The server's text as the list shows it: a line break is one character.
std::string Lines(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

// Breaks the DTD: an element it does not know.
const char kBrokenFile[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
    "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n"
    "<KeyholmData><spaceship><login-name>nobody</login-name></spaceship></KeyholmData>";

QPushButton* Button(QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(name);
}

// The label and the bar each time the progress dialog paints.
class CPaintLog : public QObject {
public:
    explicit CPaintLog(CHVProgressDlg& progress) : m_progress(progress) {
        progress.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_states.push_back(m_progress.GetLabel()->text().toStdString() + ": " +
                               std::to_string(m_progress.value()) + " of " +
                               std::to_string(m_progress.maximum()));
        }
        return false;
    }

    std::vector<std::string> m_states;

private:
    CHVProgressDlg& m_progress;
};

class KHXMLWindowTest : public NBKeyholmAdminSuite {
protected:
    NBTempFolder m_folder;
    // The saves are answered as (name, filter picked).
    void QueueSave(const QString& name, const QString& filter) {
        m_desktop.QueueFileName(name);
        m_desktop.QueueSelectedFilter(filter);
    }

    CNBDesktopServicesRecorder m_desktop;
    CNBScriptedModalRunner m_runner;
};

TEST_F(KHXMLWindowTest, TheExportProposesUntitledAddsXmlAndWritesWhatTheServerExports) {
    ASSERT_TRUE(LogOnAsAdministrator());
    ASSERT_TRUE(AddGlobalUser("xml.ann", "Ann", "Export", "Export#2027"));
    for (const bool encrypt : {true, false}) {
        const std::string name = encrypt ? "sealed" : "plain";
        QueueSave(QString::fromStdString(m_folder.Path(name)), "XML Files (*.xml)");
        CKHXMLExportDlg dialog(&Doc(), nullptr);
        m_runner.Queue([&](QDialog& shown) {
            shown.findChild<QCheckBox*>("m_checkEncrpyPasswd")->setChecked(encrypt);
            Button(shown, "m_buttonExport")->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        const std::string byHand = m_folder.Path(name + "-by-hand.xml");
        ASSERT_TRUE(Comms().ExportRecords(encrypt, byHand.c_str()));
        const std::string exported = ReadAll(m_folder.Path(name + ".xml"));
        EXPECT_NE(exported.find("xml.ann"), std::string::npos);
        EXPECT_EQ(BlankSealed(exported), BlankSealed(ReadAll(byHand))) << name;
        EXPECT_EQ(exported.find("<password encrypted=\"yes\">") != std::string::npos, encrypt);
    }
    EXPECT_EQ(m_desktop.m_saveDialogs.front(), "XML Export | Choose a filename to export as | " +
                                                   KHStartName("Untitled.xml") +
                                                   " | no replace question");
    EXPECT_TRUE(Boxes().Boxes().empty());
}

TEST_F(KHXMLWindowTest, ACancelledOrFailedExportClosesTheDialogAccepted) {
    ASSERT_TRUE(LogOnAsAdministrator());
    WriteAll(m_folder.Path("plain"), "a file, not a folder");
    const QString unwritable = QString::fromStdString(m_folder.Path("plain/users.xml"));
    for (const bool cancelled : {true, false}) {
        if (!cancelled) {
            QueueSave(unwritable, "XML Files (*.xml)");
        }
        CKHXMLExportDlg dialog(&Doc(), nullptr);
        m_runner.Queue([](QDialog& shown) { Button(shown, "m_buttonExport")->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << cancelled;
    }
    ASSERT_EQ(Boxes().Boxes().size(), 1u) << "the cancelled choice sends nothing, says nothing";
    EXPECT_EQ(Boxes().Boxes()[0].caption, "XML Export error");
    EXPECT_EQ(Boxes().Boxes()[0].text, Comms().GetLastErrorText().GetText());
    EXPECT_FALSE(Boxes().Boxes()[0].text.empty());
}

TEST_F(KHXMLWindowTest, AUserAdministratorAlwaysExportsEncryptedPasswords) {
    ASSERT_TRUE(LogOnAsAdministrator());
    {
        CKHXMLExportDlg dialog(&Doc(), nullptr);
        auto* encrypt = dialog.findChild<QCheckBox*>("m_checkEncrpyPasswd");
        EXPECT_TRUE(encrypt->isChecked());
        EXPECT_TRUE(encrypt->isEnabled());
    }
    ASSERT_TRUE(AddGlobalUser("xml.usersonly", "Uma", "Users", "Users-only1", "2"));
    PointAt("127.0.0.1", KeyholmPort(), "xml.usersonly", "Users-only1");
    ASSERT_TRUE(Doc().RefreshUserList());
    ASSERT_TRUE(Comms().HasUserAdministrationAccessOnly());
    CKHXMLExportDlg dialog(&Doc(), nullptr);
    auto* encrypt = dialog.findChild<QCheckBox*>("m_checkEncrpyPasswd");
    EXPECT_TRUE(encrypt->isChecked());
    EXPECT_FALSE(encrypt->isEnabled());
}

TEST_F(KHXMLWindowTest, ValidationSaysValidOrListsTheServersMessagesWhichSaveAsWrites) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const std::string good = m_folder.Path("good.xml");
    const std::string broken = m_folder.Path("broken.xml");
    WriteAll(good, UserFile(2, "xml.valid."));
    WriteAll(broken, kBrokenFile);
    WriteAll(m_folder.Path("plain"), "a file, not a folder");
    m_desktop.QueueFileName(QString::fromStdString(good));
    m_desktop.QueueFileName(QString::fromStdString(broken));

    std::string listed;
    bool stayedOpen = false;
    CKHXMLImportDlg dialog(&Doc(), nullptr);
    m_runner.Queue([&](QDialog& shown) {
        Button(shown, "m_buttonBrowse")->click();
        Button(shown, "m_buttonValidate")->click();
        Button(shown, "m_buttonBrowse")->click();
        Button(shown, "m_buttonValidate")->click();
        stayedOpen = shown.isVisible();
        Button(shown, "m_buttonCancel")->click();
    });
    m_runner.Queue([&](QDialog& list) {
        listed = list.findChild<QTextEdit*>("m_textErrors")->toPlainText().toStdString();
        QueueSave(QString::fromStdString(m_folder.Path("plain/errors.txt")), "Text Files (*.txt)");
        Button(list, "m_buttonSaveAs")->click();
        EXPECT_TRUE(list.isVisible()) << "a file that cannot be written keeps the list";
        QueueSave(QString::fromStdString(m_folder.Path("errors")), "Text Files (*.txt)");
        Button(list, "m_buttonSaveAs")->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"XML Import", "XML Import Warnings and Errors"}));
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(listed, Lines(Comms().GetLastErrorText().GetText()));
    EXPECT_EQ(ReadAll(m_folder.Path("errors.txt")), listed);
    ASSERT_EQ(Boxes().Boxes().size(), 2u);
    EXPECT_EQ(Boxes().Boxes()[0].text, "     The XML file is valid.        ");
    EXPECT_EQ(Boxes().Boxes()[0].caption, "XML Import Validation");
    EXPECT_EQ(Boxes().Boxes()[1].text.rfind(
                  "Unable to write the file " + m_folder.Path("plain/errors.txt") + " because ", 0),
              0u)
        << Boxes().Boxes()[1].text;
    EXPECT_EQ(FetchUser("xml.valid.0"), nullptr) << "validation saves nothing";
}

TEST_F(KHXMLWindowTest, AnImportEndsWithTheBarFullAndProcessesNoEventsInsideTheRequest) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const std::string file = m_folder.Path("users.xml");
    WriteAll(file, UserFile(25, "xml.import."));
    m_desktop.QueueFileName(QString::fromStdString(file));

    CKHXMLImportDlg dialog(&Doc(), nullptr);
    CHVProgressDlg* progress = g_pImportProgressDlg;
    ASSERT_NE(progress, nullptr);
    // Any pass of the event loop while the bar shows something the server
    // sent would be one inside the request.
    int insideRequest = 0;
    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] {
        if (progress->isVisible() &&
            (!progress->GetLabel()->text().isEmpty() || progress->value() > 0)) {
            ++insideRequest;
        }
    });
    m_runner.Queue([&](QDialog& shown) {
        Button(shown, "m_buttonBrowse")->click();
        loop.start(0);
        Button(shown, "m_buttonImport")->click();
        loop.stop();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(insideRequest, 0);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->value(), progress->maximum());
    EXPECT_EQ(progress->windowTitle(), "XML Import");
    EXPECT_EQ(progress->GetLabel()->text().left(16), "Processed User #")
        << "the server's own progress texts reach the label";
    EXPECT_NE(FetchUser("xml.import.0"), nullptr);
    EXPECT_NE(FetchUser("xml.import.24"), nullptr);
    EXPECT_TRUE(Boxes().Boxes().empty());
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"XML Import"});
}

TEST_F(KHXMLWindowTest, AFailedImportListsTheMessagesAndClosesTheDialog) {
    ASSERT_TRUE(LogOnAsAdministrator());
    const std::string broken = m_folder.Path("broken.xml");
    WriteAll(broken, kBrokenFile);
    m_desktop.QueueFileName(QString::fromStdString(broken));
    CKHXMLImportDlg dialog(&Doc(), nullptr);
    m_runner.Queue([](QDialog& shown) {
        Button(shown, "m_buttonBrowse")->click();
        Button(shown, "m_buttonImport")->click();
    });
    std::string listed;
    m_runner.Queue([&](QDialog& list) {
        listed = list.findChild<QTextEdit*>("m_textErrors")->toPlainText().toStdString();
        QTest::keyClick(&list, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"XML Import", "XML Import Warnings and Errors"}));
    EXPECT_EQ(listed, Lines(Comms().GetLastErrorText().GetText()));
    EXPECT_EQ(m_runner.LeftOpen(), 0);
}

// Progress texts the account server never sends: a total of 0, a negative
// count and one beyond an int, through a peer.
TEST_F(KHXMLWindowTest, ProgressTextsOutOfRangeStayWithinTheBar) {
    CNBScriptedPeer peer;
    ASSERT_TRUE(peer.Start(
        [](CNBRequest& request, const CNBScriptedPeer::Note&) {
            CNBScriptedPeer::Reply reply;
            if (request.GetType() == kMsgTypeKHAdminImportXMLFile) {
                for (const char* text : {"5 x 0", "-1 x 5", "99999999999 a 1"}) {
                    auto progress = std::make_unique<CNBRequestStatusResponse>(request);
                    progress->SetMessageText(text);
                    reply.m_messages.push_back(std::move(progress));
                }
                reply.m_messages.push_back(std::make_unique<CNBRequestResponse>(request));
            }
            return reply;
        },
        GetKeyholmServerFactory()));
    PointAt("127.0.0.1", peer.GetPort(), kAdministrator, "Peer-Pass-1");
    const std::string file = m_folder.Path("users.xml");
    WriteAll(file, UserFile(1, "xml.peer."));
    m_desktop.QueueFileName(QString::fromStdString(file));

    CKHXMLImportDlg dialog(&Doc(), nullptr);
    CHVProgressDlg* progress = g_pImportProgressDlg;
    auto* bar = progress->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // Each message repaints the dialog at once, inside the request.
    CPaintLog seen(*progress);
    m_runner.Queue([](QDialog& shown) {
        Button(shown, "m_buttonBrowse")->click();
        Button(shown, "m_buttonImport")->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Before them the upload names the file; each state once.
    std::vector<std::string> states = seen.m_states;
    states.erase(states.begin(), std::find(states.begin(), states.end(), "5 x 0: 0 of 0"));
    states.erase(std::unique(states.begin(), states.end()), states.end());
    EXPECT_EQ(states, (std::vector<std::string>{"5 x 0: 0 of 0", "5 x 0: 0 of 5", "5 x 0: 1 of 1"}))
        << ::testing::PrintToString(seen.m_states);
    EXPECT_TRUE(Boxes().Boxes().empty());
}

TEST_F(KHXMLWindowTest, F1OpensEachDialogsPageAndNothingInTheMessageList) {
    ASSERT_TRUE(LogOnAsAdministrator());
    CKHXMLExportDlg exportDlg(&Doc(), nullptr);
    CKHXMLImportDlg importDlg(&Doc(), nullptr);
    CKHXMLImportErrorDlg list(&Doc(), "Line 1: no", nullptr);
    list.show();
    for (QDialog* dialog : {static_cast<QDialog*>(&exportDlg), static_cast<QDialog*>(&importDlg),
                            static_cast<QDialog*>(&list)}) {
        QTest::keyClick(dialog, Qt::Key_F1);
    }
    EXPECT_EQ(m_desktop.m_helpTopics, (std::vector<QString>{"export.html", "import.html"}));
    EXPECT_TRUE(list.isVisible());
}

}  // namespace kh_xml_window_test
