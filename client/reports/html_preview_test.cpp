// The HTML viewer: the MDI window and the modal dialog with their buttons'
// states, the file deleted on close, Save As and its filters by the shown
// file's ending, the page area following the frame, and a picture shown as
// the viewer's file.

#include "client/reports/html_preview.h"

#include <QImage>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/reports/reports_test_frame.h"
#include "client/shell/bases/command_target.h"
#include "client/widgets/control_id.h"
#include "client/widgets/lists/html_ctrl.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_html_preview_test {

// The tests use the base's helpers: Write makes a file in the test's folder, m_desktop answers the
// save dialog from a queue and records what was asked, and m_boxes records the messages.
class HtmlPreviewTest : public CNBViewerTestFrame {
protected:
    // A button that is not found counts as disabled.
    static bool Enabled(QWidget* frame, int32_t id) {
        auto* button = qobject_cast<QPushButton*>(NBFindControl(frame, id));
        return button != nullptr && button->isEnabled();
    }
};

TEST_F(HtmlPreviewTest, TheWindowShowsThePageAndDeletesItWhenItCloses) {
    const std::string path = Write("page.html", "<html><body><p>Weekly totals</p></body></html>");
    // The flags are delete on close, then allow saving: this viewer owns its page but may not save
    // it.
    CHtmlPreviewWindow* window = OpenHtmlPreviewWindow("Weekly", path.c_str(), true, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("View Html - Weekly"));
    EXPECT_EQ(window->GetDocumentName().GetText(), std::string("Weekly"));
    EXPECT_EQ(window->size(), kHtmlPreviewFrameSize);
    EXPECT_TRUE(window->isVisible());
    // The browser control must now be found under the area's id, in place of the frame that the
    // template put there; a plain frame would make the cast null.
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(window, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(html, window->GetPreviewView().GetHtmlCtrl());
    EXPECT_TRUE(html->toPlainText().contains(QStringLiteral("Weekly totals")));
    // Saving not allowed: the button and the command are off; printing stays.
    EXPECT_FALSE(Enabled(window, kIdHtmlPreviewSaveAs));
    EXPECT_TRUE(Enabled(window, kIdHtmlPreviewPrint));
    EXPECT_TRUE(Enabled(window, kIdHtmlPreviewPageSetup));
    // The menu commands are checked apart from the buttons, because they get their state from
    // OnUpdateCommand and not from ShowFile.
    for (const auto& [id, enabled] : std::vector<std::pair<int32_t, bool>>{
             {kCmdHtmlPrint, true}, {kCmdHtmlPageSetup, true}, {kCmdHtmlSaveAs, false}}) {
        CNBCommandRule rule;
        EXPECT_TRUE(window->OnUpdateCommand(id, rule)) << id;
        EXPECT_EQ(rule.bEnabled, enabled) << id;
    }
    // The page keeps its distance from the view's edges.
    const QRect before = html->geometry();
    window->resize(window->size() + QSize(60, 40));
    // Only the right and bottom edges move, by the same 60 and 40 as the window; the top left
    // corner stays below the buttons.
    EXPECT_EQ(html->geometry(), before.adjusted(0, 0, 60, 40));
    EXPECT_TRUE(PathExists(path));
    // Deleting the window ends its view and the content in it, whose destructor removes the file.
    // The check before shows that resizing alone left it in place.
    delete window;
    EXPECT_FALSE(PathExists(path));

    // Without delete on close the file stays.
    const std::string kept = Write("kept.html", "<p>kept</p>");
    delete OpenHtmlPreviewWindow("Kept", kept.c_str(), false, true);
    EXPECT_TRUE(PathExists(kept));
}

TEST_F(HtmlPreviewTest, TheWindowSavesACopyOfTheShownFile) {
    const std::string path = Write("page.html", "<p>copy me</p>");
    CHtmlPreviewWindow* window = OpenHtmlPreviewWindow("Copy", path.c_str(), false, true);
    ASSERT_NE(window, nullptr);
    CNBCommandRule rule;
    ASSERT_TRUE(window->OnUpdateCommand(kCmdHtmlSaveAs, rule));
    EXPECT_TRUE(rule.bEnabled);
    // No extension chosen: ".html" is added.
    m_desktop.QueueFileName(QString::fromStdString(m_folder.Path("saved")));
    // Goes through the menu command, while the next save clicks the button, so both ways to SaveAs
    // are covered.
    EXPECT_TRUE(window->OnCommand(kCmdHtmlSaveAs));
    EXPECT_EQ(ReadWholeFile(m_folder.Path("saved.html")), "<p>copy me</p>");
    // A copy into a folder that is not there fails with the message.
    m_desktop.QueueFileName(QString::fromStdString(m_folder.Path("none/x.html")));
    qobject_cast<QPushButton*>(NBFindControl(window, kIdHtmlPreviewSaveAs))->click();
    // Exactly one message: the successful save before it said nothing.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kHtmlPreviewCopyFailed});
    EXPECT_EQ(m_boxes.Boxes().front().style & kMbIconMask, kMbIconExclamation);
    // Cancelled: nothing; a source that went: nothing said.
    window->SaveAs();
    // The save just above had no queued name, which counts as cancelled. Now a name is queued but
    // the source is gone, so the copy is skipped.
    std::filesystem::remove(path);
    m_desktop.QueueFileName(QString::fromStdString(m_folder.Path("late.html")));
    window->SaveAs();
    EXPECT_FALSE(PathExists(m_folder.Path("late.html")));
    // Still the one message from the failed copy; neither the cancelled save nor the missing
    // source added another.
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    // Four dialogs for four saves: the good one, the failed copy, the cancelled one and the one
    // without a source. The last is counted because the dialog comes before the source is checked.
    EXPECT_EQ(
        m_desktop.m_fileDialogs,
        std::vector<QString>(4, QStringLiteral("Save Html File... | HTML Files (*.html *.HTML)")));
    // The dialog itself puts the extension on, so that its replace prompt
    // asks about the name written.
    EXPECT_EQ(m_desktop.m_saveSuffixes, std::vector<QString>(4, QStringLiteral("html")));
}

TEST_F(HtmlPreviewTest, ShowingAnotherFileDeletesTheOneShownBeforeOnClose) {
    const std::string first = Write("first.html", "<p>1</p>");
    const std::string second = Write("second.html", "<p>2</p>");
    CHtmlPreviewWindow* window = OpenHtmlPreviewWindow("Two", first.c_str(), true, true);
    ASSERT_NE(window, nullptr);
    // The same file again stays.
    window->GetPreviewView().ShowFile(first.c_str(), true, true);
    // ShowFile compares the new path with the old one and skips the deletion when they are equal;
    // otherwise it would delete the page it is about to load.
    EXPECT_TRUE(PathExists(first));
    // A different path deletes the first file at once, by the flag given with that file, without
    // waiting for the window to close.
    window->GetPreviewView().ShowFile(second.c_str(), true, true);
    EXPECT_FALSE(PathExists(first));
    EXPECT_TRUE(PathExists(second));
    delete window;
    EXPECT_FALSE(PathExists(second));
}

TEST_F(HtmlPreviewTest, TheDialogDisablesWhatItMayNotDoAndEscapeClosesIt) {
    struct Case {
        bool allowSave;
        bool allowPrint;
    };
    // The three cases with something forbidden; the tests below open the dialog with both allowed.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.allowSave) + " " + std::to_string(c.allowPrint));
        CNBScriptedModalRunner runner;
        bool seen = false;
        // These checks run while the dialog is open, since it no longer exists once
        // ShowHtmlPreview returns. The seen flag proves that they ran at all.
        runner.Queue([&](QDialog& dialog) {
            seen = true;
            EXPECT_EQ(Enabled(&dialog, kIdHtmlPreviewSaveAs), c.allowSave);
            EXPECT_EQ(Enabled(&dialog, kIdHtmlPreviewPrint), c.allowPrint);
            EXPECT_EQ(Enabled(&dialog, kIdHtmlPreviewPageSetup), c.allowPrint);
            auto& html = dynamic_cast<CHtmlPreviewDialog&>(dialog);
            CNBCommandRule rule;
            EXPECT_TRUE(html.OnUpdateCommand(kCmdHtmlPrint, rule));
            EXPECT_EQ(rule.bEnabled, c.allowPrint);
            EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
            EXPECT_EQ(dialog.size(), kHtmlPreviewFrameSize);
            ASSERT_NE(html.GetPreviewView().GetHtmlCtrl(), nullptr);
            EXPECT_TRUE(html.GetPreviewView().GetHtmlCtrl()->toPlainText().contains(
                QStringLiteral("Shown")));
            // The key goes to the widget with the focus, as a real key press would, so it has to
            // find its way up to the dialog. Without a focus widget the dialog gets it directly.
            QWidget* focus = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
            nb_widget_input::KeyClick(focus, Qt::Key_Escape);
        });
        const std::string path = Write("d.html", "<p>Shown</p>");
        ShowHtmlPreview("d.html", path.c_str(), true, c.allowSave, c.allowPrint);
        EXPECT_TRUE(seen);
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"View Html - d.html"});
        EXPECT_EQ(runner.LeftOpen(), 0);
        // Closing with Escape must delete the file just as any other close does.
        EXPECT_FALSE(PathExists(path));
    }
}

TEST_F(HtmlPreviewTest, TheDialogsSaveFilterFollowsTheShownFilesEndingWithCase) {
    struct Case {
        const char* name;
        const char* dialog;
        const char* suffix;
    };
    // The endings are compared with case, so the two upper-case names get the HTML texts.
    // "page.htm" gets them too, as the default and not by a match.
    const Case cases[] = {
        {"chart.gif", "Save Graphic File... | GIF Files (*.gif)", "gif"},
        {"photo.jpg", "Save Graphic File... | JPEG Files (*.jpg)", "jpg"},
        {"CHART.GIF", "Save Html File... | HTML Files (*.html *.HTML)", "html"},
        {"photo.JPG", "Save Html File... | HTML Files (*.html *.HTML)", "html"},
        {"page.htm", "Save Html File... | HTML Files (*.html *.HTML)", "html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the lists below hold just this case's one dialog.
        m_desktop.m_fileDialogs.clear();
        m_desktop.m_saveSuffixes.clear();
        // Each file has the same content, so only the name can make the texts differ.
        const std::string path = Write(c.name, "GIF89a");
        // The target already has an ending, so no suffix is added: "copy-page.htm" keeps its name
        // although the suffix offered is "html".
        const std::string target = m_folder.Path(std::string("copy-") + c.name);
        m_desktop.QueueFileName(QString::fromStdString(target));
        CNBScriptedModalRunner runner;
        runner.Queue([](QDialog& dialog) {
            qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdHtmlPreviewSaveAs))->click();
            // The copy is finished when click returns; the dialog is then closed so that
            // ShowHtmlPreview can return.
            dialog.reject();
        });
        ShowHtmlPreview(c.name, path.c_str(), false, true, true);
        EXPECT_EQ(m_desktop.m_fileDialogs, std::vector<QString>{QString::fromLatin1(c.dialog)});
        EXPECT_EQ(m_desktop.m_saveSuffixes, std::vector<QString>{QString::fromLatin1(c.suffix)});
        EXPECT_EQ(ReadWholeFile(target), "GIF89a");
    }
}

TEST_F(HtmlPreviewTest, APictureStaysTheViewersFileForSavingAndDeleting) {
    const std::string path = m_folder.Path("diagram.jpg");
    QImage picture(160, 100, QImage::Format_RGB32);
    picture.fill(QColor(20, 150, 40));
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPEG"));
    // Read now, because the viewer deletes the picture on closing and the copy is compared after
    // that.
    const std::string bytes = ReadWholeFile(path);
    const std::string target = m_folder.Path("copy.jpg");
    m_desktop.QueueFileName(QString::fromStdString(target));
    CNBScriptedModalRunner runner;
    int32_t green = 0;
    runner.Queue([&](QDialog& dialog) {
        auto& preview = dynamic_cast<CHtmlPreviewDialog&>(dialog);
        // The viewer must keep the picture's own path, since both Save As and the deletion work
        // from it.
        EXPECT_EQ(preview.GetPreviewView().GetPath().GetText(), path);
        const QImage shot = preview.GetPreviewView().GetHtmlCtrl()->viewport()->grab().toImage();
        for (int32_t y = 0; y < shot.height(); ++y) {
            for (int32_t x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // The picture is filled with (20, 150, 40). The limits leave room for the small
                // colour shifts of JPEG, while a white background fails on its red value.
                green += pixel.green() > 120 && pixel.red() < 60 && pixel.blue() < 70 ? 1 : 0;
            }
        }
        qobject_cast<QPushButton*>(NBFindControl(&dialog, kIdHtmlPreviewSaveAs))->click();
        dialog.reject();
    });
    ShowHtmlPreview("Link Diagram", path.c_str(), true, true, true);
    // The picture has 160 * 100 = 16000 pixels and more than 13500 must be seen. This allows for
    // some loss at the edges but not for a picture missing or shrunk to half its size.
    EXPECT_GT(green, 150 * 90);
    EXPECT_EQ(m_desktop.m_fileDialogs,
              std::vector<QString>{QStringLiteral("Save Graphic File... | JPEG Files (*.jpg)")});
    EXPECT_EQ(ReadWholeFile(target), bytes);
    // The original is gone while the copy, compared just before, holds the same bytes.
    EXPECT_FALSE(PathExists(path));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

}  // namespace nb_html_preview_test
