// The bulk change error list: the text shown and saved byte for byte, a
// cancelled or failing save, the resizing rules and the keyboard.

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/issues/bulk_change_messages.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_bulk_change_messages_test {

using nb_focus_walk::FocusId;
using nb_widget_input::KeyClick;
using Dlg = CBulkChangeMessages;

// The recorders and the scripted runner stand in for the file dialog, the message boxes and the
// modal loop, so a test queues its answers before the dialog runs.
class BulkChangeMessagesTest : public ::testing::Test {
protected:
    NBTempFolder m_folder;
    CNBDesktopServicesRecorder m_desktop;
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
};

// The dialog shows the two high bytes as an accented e and a euro sign, while the file must get
// the bytes themselves. The second literal is split after \xE9 because the f of fini is a hex
// digit and would be read into the escape.
TEST_F(BulkChangeMessagesTest, SaveAsWritesTheTextByteForByte) {
    // Windows-1252 bytes and line ends as the server sent them.
    const std::string cases[] = {
        "",
        "Defect 7 was not changed: it is locked by another user.\r\n"
        "D\xE9"
        "fini \x80 12\n",
    };
    // Numbers the files, so that each case has a path of its own: out0, then out1.
    int n = 0;
    for (const std::string& text : cases) {
        const std::string path = m_folder.Path("out" + std::to_string(n++));
        m_desktop.QueueFileName(QString::fromStdString(path));
        Dlg dialog(nullptr);
        dialog.SetText(CNBString(text.c_str()));
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle().toStdString(), Dlg::kTitle);
            auto* edit = qobject_cast<QPlainTextEdit*>(NBFindControl(&shown, Dlg::kIdText));
            EXPECT_TRUE(edit->isReadOnly());
            EXPECT_EQ(edit->toPlainText().isEmpty(), text.empty());
            EXPECT_EQ(edit->toPlainText().contains(QStringLiteral("D\u00e9fini \u20ac 12")),
                      !text.empty());
            qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdSaveAs))->click();
            EXPECT_TRUE(shown.isVisible());
            // Saving leaves the dialog open, so a key has to end its modal run.
            KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        NBRunModal(dialog);
        // The dialog's own default suffix went on the name.
        EXPECT_EQ(ReadWholeFile(path + ".txt"), text);
    }
    EXPECT_EQ(m_desktop.m_fileDialogs,
              (std::vector<QString>(2, QStringLiteral("Save Bulk Change Error Messages | "
                                                      "Text Files (*.txt);;All Files (*.*)"))));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// OnSaveAs is called directly, without a modal run. The first call has no file name queued and so
// counts as cancelled.
TEST_F(BulkChangeMessagesTest, CancelledOrFailingSaveWritesNothingAndTheDialogStays) {
    Dlg dialog(nullptr);
    dialog.SetText(CNBString("line\n"));
    // Cancelled: nothing written, no box.
    EXPECT_FALSE(dialog.OnSaveAs());
    EXPECT_TRUE(m_boxes.Texts().empty());
    // The folder does not exist, so the file cannot be created in it.
    const std::string missing = m_folder.Path("no such folder") + "/errors.txt";
    m_desktop.QueueFileName(QString::fromStdString(missing));
    EXPECT_FALSE(dialog.OnSaveAs());
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    const std::string shown = m_boxes.Texts()[0];
    // The reason after "because" is left open; just the text before it and the closing full stop
    // are compared.
    EXPECT_EQ(shown.rfind("Unable to write the file " + missing + " because ", 0), 0u) << shown;
    EXPECT_EQ(shown.back(), '.');
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

TEST_F(BulkChangeMessagesTest, GrowsTheEditKeepsTheButtonsCentredAndNeverShrinks) {
    Dlg dialog(nullptr);
    m_runner.Queue([](QDialog& shown) {
        auto& messages = static_cast<Dlg&>(shown);
        EXPECT_EQ(FocusId(), Dlg::kIdClose);
        EXPECT_TRUE(qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdClose))->isDefault());
        auto* edit = NBFindControl(&shown, Dlg::kIdText);
        auto* save = NBFindControl(&shown, Dlg::kIdSaveAs);
        auto* close = NBFindControl(&shown, Dlg::kIdClose);
        const QSize start = shown.size();
        EXPECT_EQ(messages.GetInitialSize(), start);
        // The starting size is also the minimum, which is what stops the shrinking further down.
        EXPECT_EQ(shown.minimumSize(), start);
        const QRect editBefore = edit->geometry();
        const QPoint saveBefore = save->pos();
        const QPoint closeBefore = close->pos();
        shown.resize(start.width() + 100, start.height() + 60);
        EXPECT_EQ(edit->x(), editBefore.x());
        EXPECT_EQ(edit->y(), editBefore.y());
        // The right margin equals the left one, hence twice x.
        EXPECT_EQ(edit->width(), shown.width() - 2 * editBefore.x());
        // QRect::bottom() is top + height - 1, so 1 is added to get the edge.
        EXPECT_EQ(edit->geometry().bottom() + 1,
                  shown.height() - close->height() - 2 * editBefore.y());
        // Growing by 100 and 60 moves the buttons by half the width, 50, and by the whole height,
        // 60.
        EXPECT_EQ(save->pos(), saveBefore + QPoint(50, 60));
        EXPECT_EQ(close->pos(), closeBefore + QPoint(50, 60));
        // A size grip dragged pixel by pixel leaves them centred too.
        for (int32_t grow = 101; grow <= 140; ++grow) {
            // Each step is one pixel, and half of 1 is 0 in whole numbers. Buttons moved by half
            // of each step would stay at 50, while a growth of 140 has to put them at 70.
            shown.resize(start.width() + grow, start.height() + 60);
        }
        EXPECT_EQ(save->x(), saveBefore.x() + 70);
        EXPECT_EQ(close->x(), closeBefore.x() + 70);
        // Asking for 50 less each way is cut back to the minimum size.
        shown.resize(start.width() - 50, start.height() - 50);
        EXPECT_EQ(shown.size(), start);
        // Return on the close button ends the run, and NBRunModal then gives kIdOk.
        KeyClick(close, Qt::Key_Return);
    });
    EXPECT_EQ(NBRunModal(dialog), kIdOk);
}

}  // namespace nb_bulk_change_messages_test
