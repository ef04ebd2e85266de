// The text previews: how a file's line ends reach the edit, the 0-byte and
// delete cases, the MDI window and the modal dialog, Save As bytes, the edit
// following its frame, and the Edit commands on the focused edit.

#include "client/shell/preview/text_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/shell/base/template_registry.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/bases/edit_commands.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/files/mem_file.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_text_preview_test {

using nb_widget_input::KeyClick;

// The cast is there for GetLength, which is called on the non-const reference. Passing the length
// keeps a zero byte from cutting the compared string short.
std::string Bytes(const CNBMemFile& file) {
    CNBMemFile& unconst = const_cast<CNBMemFile&>(file);
    return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                       static_cast<size_t>(unconst.GetLength()));
}

// The text with every CR followed by an LF, built apart from the code read.
std::string EveryCrAsCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\r') {
            out += '\n';
        }
    }
    return out;
}

// Gives each test its own folder and frame, with recorders in place of message boxes and file
// dialogs, so a test can read back what the user would have been shown.
class TextPreviewTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        ShowFrame(1000, 800);
    }
    // The windows close while the test's host is still in place. Clearing the templates leaves 195
    // unregistered for the next test, whose first preview then has to register it.
    void TearDown() override {
        CloseWindows();
        PutBackHost();
        NBClearTemplates();
    }

    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = m_folder.Root() + "/" + name;
        // Binary mode keeps CR and LF as given on every platform. The unnamed stream ends with the
        // statement, so the file is closed before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A file that does not exist reads as an empty string, so comparing with a non-empty text also
    // proves that the file was written.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Null for no window, for several, or for one of another type; the tests' check for null
    // therefore also checks that exactly one preview opened.
    CTextPreviewWindow* OnlyWindow() {
        const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
        return windows.size() == 1 ? dynamic_cast<CTextPreviewWindow*>(windows.front()) : nullptr;
    }

    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
};

TEST_F(TextPreviewTest, TheFirstBlockDecidesTheLineEnds) {
    // Lone CRs on both sides of the 512-byte block edges, one as the very
    // last byte of the first block.
    std::string lone(511, 'a');
    lone += '\r';
    // The b's and the first CR fill the second block, bytes 512 to 1023, and the second CR opens
    // the third. Both must gain an LF, although they stand in different blocks.
    lone += std::string(511, 'b') + "\r\r" + std::string(600, 'c') + "\r";
    // The lone CR after the x's is byte 709, in the second block: it must stay lone because the
    // pair at byte 3 has already decided for the whole file.
    const std::string crlfFirst = "one\r\ntwo\r" + std::string(700, 'x') + "\rthree\r\n";
    // A CR LF pair across the first edge does not count as in the block.
    std::string split(511, 'd');
    // The CR is byte 511, the last of the first block, and the LF byte 512. No pair is seen, the
    // CR gains an LF, and the file's own LF follows it.
    split += "\r\nend";
    struct Case {
        const char* what;
        std::string bytes;
        std::string read;
    };
    const Case cases[] = {
        {"CR LF in the first block: as it stands", crlfFirst, crlfFirst},
        {"lone CRs across blocks", lone, EveryCrAsCrLf(lone)},
        {"LF only", "one\ntwo\n" + std::string(900, 'z') + "\n", ""},
        {"CR LF only after the first block's end", split, std::string(511, 'd') + "\r\n\nend"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBMemFile text;
        ReadTextFile(Write("t.txt", c.bytes).c_str(), text);
        // A case that leaves read empty expects its bytes back unchanged.
        EXPECT_EQ(Bytes(text), c.read.empty() ? c.bytes : c.read);
    }
    CNBMemFile missing;
    ReadTextFile((m_folder.Root() + "/none.txt").c_str(), missing);
    EXPECT_EQ(missing.GetLength(), 0);
}

TEST_F(TextPreviewTest, EmptyOrUnreadableFilesShowTheMessageAndAreStillDeleted) {
    const std::string empty = Write("empty.txt", "");
    EXPECT_TRUE(OpenTextPreview("Save As", "empty.txt", empty.c_str(), true));
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_TRUE(
        OpenTextPreview("Save As", "gone.txt", (m_folder.Root() + "/gone.txt").c_str(), false));
    // One message for each of the two calls: the empty file and the missing one look the same once
    // read, as both leave the memory file empty.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>(2, kTextPreviewEmpty));
    EXPECT_EQ(m_boxes.Boxes().front().style & kMbIconMask, kMbIconExclamation);
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());

    // A delete that fails answers false with the file's error, and no window.
    m_boxes.Clear();
    // A folder with something in it cannot be removed by a plain delete, so the failure does not
    // depend on the rights of the account running the test.
    const std::string folder = m_folder.Root() + "/a folder";
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/inside");
    CNBString error;
    EXPECT_FALSE(OpenTextPreview("Save As", "x", folder.c_str(), true, &error));
    EXPECT_FALSE(error.IsEmpty());
    // A folder yields no text either, so the absence of the 0-bytes message shows that a failed
    // delete is answered before emptiness is looked at.
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());
}

TEST_F(TextPreviewTest, TheWindowShowsLoneCrsAsLinesAndItsEditFollowsTheFrame) {
    const std::string path = Write("notes.txt", "first\rsecond\rcaf\xE9");
    ASSERT_TRUE(OpenTextPreview("Save Notes", "notes.txt", path.c_str(), true));
    // The file is gone while the window is open: the edit shows the copy read into memory.
    EXPECT_FALSE(std::filesystem::exists(path));
    CTextPreviewWindow* window = OnlyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("View Text - notes.txt"));
    EXPECT_EQ(window->geometry(), QRect(QPoint(0, 0), kTextPreviewFrameSize));
    EXPECT_TRUE(window->isVisible());
    auto* edit = qobject_cast<QPlainTextEdit*>(NBFindControl(window, kIdTextPreviewEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("first\nsecond\ncaf\u00E9"));
    EXPECT_EQ(edit->blockCount(), 3);
    auto* saveAs = qobject_cast<CNBButton*>(NBFindControl(window, kIdTextPreviewSaveAs));
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->text(), QStringLiteral("Save As..."));

    const QRect button = saveAs->geometry();
    const QRect before = edit->geometry();
    window->resize(window->size() + QSize(120, 70));
    EXPECT_EQ(edit->geometry(), before.adjusted(0, 0, 120, 70));
    EXPECT_EQ(saveAs->geometry(), button);
    // The edit follows the change since the last size, so the two steps add up: 120 - 20 = 100
    // wider and 70 - 30 = 40 higher than at the start.
    window->resize(window->size() - QSize(20, 30));
    EXPECT_EQ(edit->geometry(), before.adjusted(0, 0, 100, 40));

    // Enter breaks the line in the edit; Escape leaves the window open.
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    KeyClick(edit, Qt::Key_Return);
    KeyClick(edit, Qt::Key_Escape);
    // Three lines plus the one that Return added; Escape changed nothing.
    EXPECT_EQ(edit->blockCount(), 4);
    EXPECT_TRUE(window->isVisible());
    KeyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Sizes are compared, not texts, because selectedText separates lines with U+2029 where
    // toPlainText has a line feed.
    EXPECT_EQ(edit->textCursor().selectedText().size(), edit->toPlainText().size());
}

TEST_F(TextPreviewTest, SaveAsWritesWindowsLineEndsAndBytesAndAddsTxt) {
    // The literal is split after \xA0 because the b of "break" is a hex digit and would be taken
    // into the escape. Qt's toPlainText turns a no-break space into a plain one, so this byte also
    // checks that saving keeps it. The last line has no line end, and none may be added.
    const std::string original =
        "caf\xE9\r\nno\xA0"
        "break\r\n\r\nlast";
    const std::string path = Write("in.txt", original);
    ASSERT_TRUE(OpenTextPreview("Save Release Notes", "in.txt", path.c_str(), false));
    CTextPreviewWindow* window = OnlyWindow();
    ASSERT_NE(window, nullptr);
    auto* saveAs = qobject_cast<QPushButton*>(NBFindControl(window, kIdTextPreviewSaveAs));

    saveAs->click();  // cancelled: nothing written
    const std::string target = m_folder.Root() + "/out";
    m_desktop.QueueFileName(QString::fromStdString(target));
    saveAs->click();
    // A name without an extension gets .TXT in capitals, which matters where file names are
    // case-sensitive, and nothing is written under the bare name. The name with .log below is kept
    // as it is.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(Read(target + ".TXT"), original);
    const std::string named = m_folder.Root() + "/named.log";
    m_desktop.QueueFileName(QString::fromStdString(named));
    saveAs->click();
    EXPECT_EQ(Read(named), original);
    // Three entries for three clicks: the cancelled one asked for a name too.
    EXPECT_EQ(
        m_desktop.m_fileDialogs,
        std::vector<QString>(3, QStringLiteral("Save Release Notes | Text Files (*.txt *.TXT)")));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(TextPreviewTest, TheDialogOpensCentredAtItsSizeAndEscapeCloses) {
    m_main.resize(1000, 800);
    const std::string path = Write("r.txt", "Release 2\r\n- fixed");
    CNBScriptedModalRunner runner;
    // The checks are queued beforehand because ShowTextPreviewDialog does not return until the
    // dialog is closed. With the main window at 1000 x 800 the dialog belongs at (190, 185) inside
    // it.
    runner.Queue([this](QDialog& dialog) {
        EXPECT_EQ(dialog.size(), kTextPreviewFrameSize);
        EXPECT_EQ(dialog.pos(), m_main.mapToGlobal(QPoint((1000 - 620) / 2, (800 - 430) / 2)));
        auto* edit = qobject_cast<QPlainTextEdit*>(NBFindControl(&dialog, kIdTextPreviewEdit));
        // This leaves the lambda alone; the test itself goes on after the dialog call.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("Release 2\n- fixed"));
        edit->setFocus();
        KeyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        KeyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(ShowTextPreviewDialog("Save", "r.txt", path.c_str(), false, nullptr, &m_main));
    EXPECT_EQ(runner.Titles(), std::vector<std::string>{"View Text - r.txt"});
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(TextPreviewTest, EditCommandsActOnTheFocusedEditAndNeedASelection) {
    const std::string path = Write("e.txt", "alpha beta");
    ASSERT_TRUE(OpenTextPreview("Save", "e.txt", path.c_str(), false));
    CTextPreviewWindow* window = OnlyWindow();
    ASSERT_NE(window, nullptr);
    TView* view = window->GetView();
    auto* edit = qobject_cast<QPlainTextEdit*>(NBFindControl(window, kIdTextPreviewEdit));
    // Qt reports a focus widget for the active window only, and the edit commands act on the
    // focused widget, so without this step the checks below would have no edit to work on.
    QApplication::setActiveWindow(&m_main);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    // Two answers are kept apart here: the return value says that the view knows the command, the
    // rule says whether it may be used now.
    auto enabled = [&](int32_t id) {
        CNBCommandRule rule;
        EXPECT_TRUE(view->OnUpdateCommand(id, rule)) << id;
        return rule.bEnabled;
    };
    const std::vector<int32_t> needSelection = {kCmdEditCut, kCmdEditCopy, kCmdEditDelete};
    const std::vector<int32_t> always = {kCmdEditPaste, kCmdEditUndo, kCmdEditSelectAll};
    for (int32_t id : needSelection) {
        EXPECT_FALSE(enabled(id)) << id;
    }
    for (int32_t id : always) {
        EXPECT_TRUE(enabled(id)) << id;
    }
    // Print is known to the view but disabled, and further down OnCommand refuses to carry it out.
    EXPECT_FALSE(enabled(kCmdPrint));

    EXPECT_TRUE(view->OnCommand(kCmdEditSelectAll));
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("alpha beta"));
    for (int32_t id : needSelection) {
        EXPECT_TRUE(enabled(id)) << id;
    }
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    // From 0 to 6 selects "alpha " with its space, so deleting leaves exactly "beta".
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    EXPECT_TRUE(view->OnCommand(kCmdEditDelete));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("beta"));
    EXPECT_TRUE(view->OnCommand(kCmdEditUndo));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("alpha beta"));
    EXPECT_FALSE(view->OnCommand(kCmdPrint));

    // The same helper on a one-line edit; a focused button has no selection.
    QLineEdit line(QStringLiteral("one two"));
    line.selectAll();
    CNBCommandRule rule;
    ASSERT_TRUE(NBUpdateEditCommand(kCmdEditCut, &line, rule));
    EXPECT_TRUE(rule.bEnabled);
    NBDoEditCommand(kCmdEditDelete, &line);
    EXPECT_EQ(line.text(), QString());
    QPushButton button;
    // The rule still holds true from the Cut check, so the helper has to write false itself and
    // not just leave the rule alone.
    NBUpdateEditCommand(kCmdEditCopy, &button, rule);
    EXPECT_FALSE(rule.bEnabled);
    EXPECT_FALSE(NBUpdateEditCommand(32776, &line, rule));
}

}  // namespace nb_text_preview_test
