// The XML dialogs without a server: the import's progress texts, the choice
// of a target file (extension, replace question, cancel), the import
// dialog's buttons before and after Browse, and the message list's Save As.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include "accountserver/admin/kh_progress_dlg.h"
#include "accountserver/admin/kh_target_file.h"
#include "accountserver/admin/kh_xml_import_dlg.h"
#include "accountserver/admin/kh_xml_import_error_dlg.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/message.h"
#include "tests/support/temp_folder.h"

namespace kh_xml_dlgs_test {

// A save dialog's answer: the name and the filter picked.
void QueueSave(CNBDesktopServicesRecorder& desktop, const QString& name, const QString& filter) {
    desktop.QueueFileName(name);
    desktop.QueueSelectedFilter(filter);
}

// One message and the state it must leave. The test presets the bar to 0 of 100, so those two
// numbers in a row mean that the bar was not moved.
struct SProgressCase {
    const char* text;
    int value;    // the bar's, after the message
    int maximum;  // the bar's
    const char* label;
};

// Two numbers with a word between them count as progress, whatever the spacing and whatever
// follows. One number alone, or a maximum of 0, makes the text a label. Values outside the bar end
// at its edges: -1 of 5 shows 0, and 99999999999 of 1 shows 1.
TEST(KHXMLImportProgressTest, TwoNumbersMoveTheBarAndAnyOtherTextIsTheLabel) {
    const SProgressCase cases[] = {
        {"3 of 10", 3, 10, ""},
        {"  7\tof  9 users", 7, 9, ""},
        {"3of 10", 3, 10, ""},
        {"Processed User #4", 0, 100, "Processed User #4"},
        {"12 users", 0, 100, "12 users"},
        {"5 x 0", 0, 100, "5 x 0"},
        {"-1 x 5", 0, 5, ""},
        {"99999999999 a 1", 1, 1, ""},
        {"", 0, 100, ""},
    };
    for (const SProgressCase& c : cases) {
        // A new dialog for each case, so no label or value carries over. Constructing it also sets
        // the global pointer that the report function goes through.
        CKHXMLImportDlg dialog(nullptr, nullptr);
        ASSERT_NE(g_pImportProgressDlg, nullptr);
        CHVProgressDlg& progress = *g_pImportProgressDlg;
        // A known start, different from the numbers that the moving cases expect.
        progress.setMaximum(100);
        progress.setValue(0);
        CNBRequestStatusResponse message(int16_t{2070});
        message.SetMessageText(c.text);
        ReportImportProgress(&message);
        EXPECT_EQ(progress.value(), c.value) << c.text;
        EXPECT_EQ(progress.maximum(), c.maximum) << c.text;
        EXPECT_EQ(progress.GetLabel()->text().toStdString(), c.label) << c.text;
    }
    // The last case's dialog was destroyed at the end of its loop pass.
    EXPECT_EQ(g_pImportProgressDlg, nullptr) << "the dialog's end clears the pointer";
    CNBRequestStatusResponse late(int16_t{2070});
    late.SetMessageText("1 of 2");
    // A message may arrive after the dialog is gone and must not follow a stale pointer.
    ReportImportProgress(&late);  // no dialog: nothing happens
}

// In order: the name to start from, the filters offered, the prompt, the caption, the filter that
// adds an extension, and that extension.
const CKHTargetFileChoice kXmlChoice{"Untitled.xml",
                                     "XML Files (*.xml);;All Files (*.*)",
                                     "Choose a filename to export as",
                                     "XML Export",
                                     "XML Files (*.xml)",
                                     ".xml"};

// The extension is compared without regard to case, so USERS.XML stays as typed. Another extension
// does not count: users.txt under the XML filter becomes users.txt.xml.
TEST(KHTargetFileTest, TheExtensionIsAddedOnlyUnderItsFilter) {
    const struct {
        const char* answer;
        const char* filter;
        const char* chosen;
    } cases[] = {
        {"users", "XML Files (*.xml)", "users.xml"},
        {"USERS.XML", "XML Files (*.xml)", "USERS.XML"},
        {"users", "All Files (*.*)", "users"},
        {"users.txt", "XML Files (*.xml)", "users.txt.xml"},
    };
    // A folder of no files: no replace question.
    NBTempFolder folder;
    for (const auto& c : cases) {
        // A recorder of its own for each case keeps unused answers from reaching the next.
        CNBDesktopServicesRecorder script;
        QueueSave(script, QString::fromStdString(folder.Path(c.answer)), c.filter);
        QString filter;
        EXPECT_EQ(KHChooseTargetFile(nullptr, kXmlChoice, filter).toStdString(),
                  folder.Path(c.chosen))
            << c.answer << " under " << c.filter;
        EXPECT_EQ(filter.toStdString(), c.filter) << "the filter picked is kept for the next";
    }
}

// Walks through the loop once: the first name exists, No opens the save dialog again, and the same
// name is then confirmed.
TEST(KHTargetFileTest, NoToReplaceAsksAgainFromTheRefusedNameAndCancelChoosesNothing) {
    NBTempFolder folder;
    const QString existing = QString::fromStdString(folder.Path("users"));
    // The temporary stream closes at the end of the statement, so the file exists before the
    // question is due. It has no extension, like the typed name.
    std::ofstream(existing.toStdString()) << "old";
    CNBMessageBoxRecorder boxes;
    // Only the first box has an answer queued; the second goes on to the chosen name, as Yes does.
    boxes.QueueAnswer(1);  // No
    CNBDesktopServicesRecorder script;
    QueueSave(script, existing, "XML Files (*.xml)");
    QueueSave(script, existing, "XML Files (*.xml)");
    QString filter;
    // The question is on the name as typed; Yes then adds the extension.
    EXPECT_EQ(KHChooseTargetFile(nullptr, kXmlChoice, filter), existing + ".xml");
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              (existing + " already exists. Do you want to replace it?").toStdString());
    EXPECT_EQ(boxes.Boxes()[0].caption, "XML Export");
    ASSERT_EQ(script.m_saveDialogs.size(), 2u);
    // The first dialog starts from the default name and the second from the refused one, so the
    // user can edit what was typed. Neither asks about replacing, or the user would be asked
    // twice.
    EXPECT_EQ(script.m_saveDialogs[0], "XML Export | Choose a filename to export as | " +
                                           KHStartName("Untitled.xml") + " | no replace question");
    EXPECT_EQ(script.m_saveDialogs[1], "XML Export | Choose a filename to export as | " + existing +
                                           " | no replace question");

    CNBDesktopServicesRecorder cancelled;
    // With no name queued the dialog counts as cancelled: the result is empty and no further
    // question appears.
    EXPECT_TRUE(KHChooseTargetFile(nullptr, kXmlChoice, filter).isEmpty());
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

// Follows the dialog from its opening state through one chosen file and one cancelled Browse.
TEST(KHXMLImportDlgTest, ImportAndValidateWaitForAFileAndACancelledBrowseKeepsIt) {
    CNBDesktopServicesRecorder desktop;
    CKHXMLImportDlg dialog(nullptr, nullptr);
    // The widgets are found by object name, so renaming one in the dialog breaks this lookup. A
    // missing one comes back null, which the assertion below stops before it is used.
    auto* validate = dialog.findChild<QPushButton*>("m_buttonValidate");
    auto* import = dialog.findChild<QPushButton*>("m_buttonImport");
    auto* label = dialog.findChild<QLabel*>("m_labelFile");
    ASSERT_TRUE(validate && import && label);
    EXPECT_FALSE(validate->isEnabled());
    EXPECT_FALSE(import->isEnabled());
    EXPECT_EQ(label->text(), "Click Browse to select a file to import");
    // The progress dialog exists as soon as the import dialog does, but stays hidden.
    EXPECT_FALSE(g_pImportProgressDlg->isVisible());

    // One name for two clicks: the first Browse takes it, the second finds none and is cancelled,
    // which must leave the label and both buttons as they are.
    desktop.QueueFileName("/data/users.xml");
    dialog.findChild<QPushButton*>("m_buttonBrowse")->click();
    dialog.findChild<QPushButton*>("m_buttonBrowse")->click();  // cancelled
    EXPECT_EQ(label->text(), "/data/users.xml");
    EXPECT_TRUE(validate->isEnabled());
    EXPECT_TRUE(import->isEnabled());
    EXPECT_EQ(desktop.m_fileDialogs,
              (std::vector<QString>{"Choose a file to open | XML Files (*.xml);;All Files (*.*)",
                                    "Choose a file to open | XML Files (*.xml);;All Files (*.*)"}));
}

// Binary mode keeps line ends as they were written, so the comparison is byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The saved file must hold the message text itself: the tags are kept as characters, and é is
// written as the single byte E9, not as UTF-8.
TEST(KHXMLImportErrorDlgTest, SaveAsWritesTheTextsBytesUnderItsFilterAndClosesTheList) {
    NBTempFolder folder;
    CNBMessageBoxRecorder boxes;
    const QString text = QString::fromUtf8("Line 3: <b>no</b> user\nLine 9: caf\u00e9");
    CKHXMLImportErrorDlg list(nullptr, text, nullptr);
    // Read as markup, the tags would have vanished from the plain text.
    EXPECT_EQ(list.findChild<QTextEdit*>("m_textErrors")->toPlainText(), text)
        << "plain text, never markup";
    CNBDesktopServicesRecorder script;
    QueueSave(script, QString::fromStdString(folder.Path("errors")), "Text Files (*.txt)");
    list.show();
    list.findChild<QPushButton*>("m_buttonSaveAs")->click();
    // The queued name had no extension; the text filter added it.
    EXPECT_EQ(ReadAll(folder.Path("errors.txt")), "Line 3: <b>no</b> user\nLine 9: caf\xe9");
    // Saving closes the list as accepted, while the Close button ends it as rejected.
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_FALSE(list.isVisible());
    // Neither a replace question nor an error came up.
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(script.m_saveDialogs.front(),
              "XML Import Warnings and Errors | Choose a file to save as | " +
                  KHStartName("XMLImportErrorMessages.txt") + " | no replace question");
}

TEST(KHXMLImportErrorDlgTest, AFileThatCannotBeWrittenSaysWhyAndTheListStaysOpen) {
    NBTempFolder folder;
    // A path below an ordinary file can never be created, so the write fails whatever rights the
    // test runs with.
    std::ofstream(folder.Path("plain")) << "a file, not a folder";
    CNBMessageBoxRecorder boxes;
    CKHXMLImportErrorDlg list(nullptr, "Line 3: no user", nullptr);
    list.show();
    CNBDesktopServicesRecorder script;
    const QString target = QString::fromStdString(folder.Path("plain/errors.txt"));
    QueueSave(script, target, "Text Files (*.txt)");
    list.findChild<QPushButton*>("m_buttonSaveAs")->click();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // rfind from position 0 tests whether the text starts this way. The reason after it comes from
    // the system and is left open.
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(
                  ("Unable to write the file " + target + " because ").toStdString(), 0),
              0u)
        << boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].caption, "XML Import Warnings and Errors");
    // The messages are not saved yet, so a failed write must not close the list and lose them.
    EXPECT_TRUE(list.isVisible());

    // The only queued answer is used up, so this save dialog is cancelled, which must not close
    // the list either.
    list.findChild<QPushButton*>("m_buttonSaveAs")->click();  // cancelled: stays open
    EXPECT_TRUE(list.isVisible());
    list.findChild<QPushButton*>("m_buttonClose")->click();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.result(), QDialog::Rejected);
}

}  // namespace kh_xml_dlgs_test
