/*
 * Drives the dialog as a person would: it is shown, its controls are looked up by control id, and
 * clicks, keys and resizes are sent to them. Each test calls SetMessage before show, because
 * button positions and role ids are settled when the dialog opens. File dialogs, help topics and
 * message boxes end up in recorder objects that the tests query, and files are written to a
 * temporary folder. The last test uses the text area alone, without a dialog.
 */
#include "client/widgets/dialogs/scrollable_message_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "client/widgets/message_box_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using nb_widget_input::KeyClick;

// Null when the id belongs to something other than a push button; the tests use the result
// unchecked, so they pass button ids only.
QPushButton* Button(QWidget* dialog, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(dialog, id));
}

// "id caption" of each shown button, left to right.
std::vector<std::string> ShownButtons(QWidget* dialog, const CScrollableMessageDlg::Ids& ids) {
    std::vector<std::string> shown;
    for (int32_t id : ids.m_nButtons) {
        QPushButton* button = Button(dialog, id);
        // isVisible is also false while the dialog itself is hidden, so show must come before this
        // call.
        if (button->isVisible()) {
            shown.push_back(std::to_string(id) + " " + button->text().toStdString());
        }
    }
    return shown;
}

// Shown roles keep the order OK, Cancel, Save As, Help and fill the last positions. With OK and
// Save As there are two, so they take the third and fourth ids, 2727 and 1435.
TEST(ScrollableMessageDlgTest, ShownRolesTakeTheRightEndOfTheRow) {
    struct Case {
        bool ok, cancel, saveAs, help;
        std::vector<std::string> buttons;
        int32_t okId;
    };
    // okId is checked for hidden OK buttons too: with Cancel and Help shown, OK still gets an id,
    // 2731, from the positions left over at the left.
    const Case cases[] = {
        {true, false, false, false, {"1435 OK"}, 1435},
        {true, false, true, false, {"2727 OK", "1435 Save As..."}, 2727},
        {false, true, false, true, {"2727 Cancel", "1435 Help"}, 2731},
        {true, true, true, true, {"2731 OK", "2728 Cancel", "2727 Save As...", "1435 Help"}, 2731},
        {false, false, false, false, {}, 2731},
    };
    for (const Case& c : cases) {
        CScrollableMessageDlg dialog;
        dialog.SetMessage("text", c.ok, c.cancel, c.saveAs, c.help, "Results");
        dialog.show();
        EXPECT_EQ(ShownButtons(&dialog, CScrollableMessageDlg::kClientIds), c.buttons);
        EXPECT_EQ(dialog.GetOkId(), c.okId);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Results");
    }

    // The administration program's ids and captions of the caller's own.
    CScrollableMessageDlg admin(nullptr, true, true, true);
    // Null text must give an empty area. The null captions leave "Cancel" as it was, and "More"
    // goes to the hidden Help button, so it does not appear in the list.
    admin.SetMessage(nullptr, true, true, false, false);
    admin.SetButtonTexts("Close", nullptr, nullptr, "More");
    admin.show();
    EXPECT_EQ(ShownButtons(&admin, CScrollableMessageDlg::kAdminIds),
              (std::vector<std::string>{"1255 Close", "1254 Cancel"}));
    EXPECT_EQ(admin.GetCancelId(), 1254);
    EXPECT_FALSE(admin.windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_NE(admin.GetTextArea(), nullptr);
    EXPECT_EQ(NBGetControlId(admin.GetTextArea()), 1257);
    EXPECT_EQ(admin.GetTextArea()->toPlainText().toStdString(), "");
}

// The same id stands for different roles: 1435 is OK when it is the only button, but Cancel when
// both are shown, since the rightmost position goes to the last shown role.
TEST(ScrollableMessageDlgTest, RoleButtonsCloseWithTheirResults) {
    CScrollableMessageDlg okOnly;
    okOnly.SetMessage("Done.", true, false, false, false);
    okOnly.show();
    Button(&okOnly, 1435)->click();
    EXPECT_FALSE(okOnly.isVisible());
    EXPECT_EQ(okOnly.result(), kIdOk);

    CScrollableMessageDlg both;
    both.SetMessage("Done.", true, true, false, false);
    both.show();
    Button(&both, 1435)->click();
    EXPECT_EQ(both.result(), kIdCancel);
}

TEST(ScrollableMessageDlgTest, EnterEscapeAndTabOrder) {
    CScrollableMessageDlg dialog;
    dialog.SetMessage("line one\r\nline two", true, true, true, true);
    dialog.show();
    // Without an active window QApplication::focusWidget returns null, and the focus checks and
    // key clicks below depend on it.
    QApplication::setActiveWindow(&dialog);
    // The first button has the focus; the text area comes after the buttons.
    EXPECT_EQ(QApplication::focusWidget(), Button(&dialog, 2731));
    EXPECT_TRUE(Button(&dialog, 2731)->isDefault());
    std::vector<int32_t> order;
    // Each Tab goes to whatever has the focus at that moment. Five steps pass the other three
    // buttons and the text area and wrap round to 2731, which also shows that Tab leaves the text
    // area.
    for (int i = 0; i < 5; ++i) {
        KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(NBGetControlId(QApplication::focusWidget()));
    }
    EXPECT_EQ(order, (std::vector<int32_t>{2728, 2727, 1435, 2730, 2731}));

    // Enter in the text area is the default button's.
    dialog.GetTextArea()->setFocus();
    KeyClick(dialog.GetTextArea(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), kIdOk);

    // Escape cancels, even with no Cancel button.
    CScrollableMessageDlg okOnly;
    okOnly.SetMessage("x", true, false, false, false);
    okOnly.show();
    QApplication::setActiveWindow(&okOnly);
    EXPECT_EQ(QApplication::focusWidget(), Button(&okOnly, 1435));
    KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(okOnly.isVisible());
    EXPECT_EQ(okOnly.result(), kIdCancel);
}

TEST(ScrollableMessageDlgTest, SaveAsWritesTheMessageBytesUnchanged) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    CNBDesktopServicesRecorder desktop;
    CNBMessageBoxRecorder boxes;
    CScrollableMessageDlg dialog;
    // The byte E9 on its own is not valid UTF-8, and the text mixes CR LF with a bare LF, so a
    // round trip through a string conversion or a text-mode write could show up as a difference.
    const char* message = "Project \"Caf\xE9\":\r\n\t3 records upgraded.\n";
    dialog.SetMessage(message, true, false, true, false);
    dialog.SetSaveDefaults("Save Report", nullptr);
    dialog.show();

    // Cancelled: no file.
    Button(&dialog, 1435)->click();
    EXPECT_TRUE(ListTree(folder.Root()).empty());
    // One entry, made of title and filter, proves that the click did ask for a file name before it
    // was cancelled.
    EXPECT_EQ(desktop.m_fileDialogs,
              std::vector<QString>{"Save Report | Text Files (*.txt);;All Files (*)"});

    const std::string path = folder.Path("report.txt");
    // The old content has 40 bytes and the message 38, so a write that did not truncate the file
    // would leave two stray bytes at its end.
    WriteWholeFile(path, "older and longer content than the report");
    desktop.QueueFileName(QString::fromStdString(path));
    EXPECT_TRUE(dialog.SaveAs());
    EXPECT_EQ(ReadWholeFile(path), "Project \"Caf\xE9\":\r\n\t3 records upgraded.\n");
    EXPECT_TRUE(dialog.isVisible());

    // A file that cannot be made: the person sees why, the box stays.
    desktop.QueueFileName(QString::fromStdString(folder.Path("missing/report.txt")));
    Button(&dialog, 1435)->click();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("missing/report.txt"), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());
    // The failed save must not create the folder on the way.
    EXPECT_FALSE(PathExists(folder.Path("missing")));
}

TEST(ScrollableMessageDlgTest, HelpOpensTheTopicFromButtonAndF1) {
    CNBDesktopServicesRecorder desktop;
    CScrollableMessageDlg dialog;
    dialog.SetMessage("x", true, false, false, true, "T", "upgrade_results.htm");
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    Button(&dialog, 1435)->click();
    // F1 is sent to the focused control rather than to the dialog, so the key has to find its way
    // up from there.
    KeyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"upgrade_results.htm", "upgrade_results.htm"}));
    EXPECT_TRUE(dialog.isVisible());

    CScrollableMessageDlg noTopic;
    noTopic.SetMessage("x", false, false, false, true);
    noTopic.show();
    Button(&noTopic, 1435)->click();
    // Still two: a Help button without a topic opens nothing.
    EXPECT_EQ(desktop.m_helpTopics.size(), 2u);
}

TEST(ScrollableMessageDlgTest, LongTextScrollsBothWaysAndCannotBeEdited) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // 300 characters a line overflow the width and 200 lines the height, so both scroll bars
        // get a range.
        text += "line " + std::to_string(i) + " " + std::string(300, 'x') + "\r\n";
    }
    CScrollableMessageDlg dialog;
    dialog.SetMessage(text.c_str(), true, false, false, false);
    dialog.show();
    CScrollableMessageEdit* area = dialog.GetTextArea();
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    area->setFocus();
    nb_widget_input::KeyClicks(area, "typed");
    KeyClick(area, Qt::Key_Delete);
    // An edit at the start of the text would break this prefix: typing would push it along and
    // Delete would eat its first letter.
    EXPECT_TRUE(area->toPlainText().startsWith("line 0 xxx"));
    // 200 line ends make 201 blocks, because the last line end opens an empty block after it.
    EXPECT_EQ(area->document()->blockCount(), 201);

    // Without the horizontal bar long lines wrap.
    CScrollableMessageDlg wrapped(nullptr, false, true);
    wrapped.SetMessage(text.c_str(), true, false, false, false);
    wrapped.show();
    EXPECT_EQ(wrapped.GetTextArea()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(wrapped.GetTextArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(ScrollableMessageDlgTest, ResizingMovesButtonsAndGrowsTheTextButNeverBelowTheStart) {
    CScrollableMessageDlg dialog;
    dialog.SetMessage("x", true, true, false, false);
    dialog.show();
    const QSize start = dialog.size();
    // With two buttons shown, 2727 is OK and 1435 Cancel.
    const QPoint okAt = Button(&dialog, 2727)->pos();
    CScrollableMessageEdit* area = dialog.GetTextArea();
    const QPoint areaAt = area->pos();
    const int buttonHeight = Button(&dialog, 1435)->height();

    dialog.resize(start + QSize(100, 60));
    EXPECT_EQ(Button(&dialog, 2727)->pos(), okAt + QPoint(100, 60));
    EXPECT_EQ(area->pos(), areaAt);
    EXPECT_EQ(area->width(), dialog.width() - 2 * areaAt.x());
    // The three margins are the one above the text, the one between text and buttons, and the one
    // below the buttons; all equal the top offset of the area.
    EXPECT_EQ(area->height(), dialog.height() - buttonHeight - 3 * areaAt.y());

    // A smaller size is refused: the dialog springs back to its opening size and the buttons
    // return to their first places.
    dialog.resize(start - QSize(50, 30));
    EXPECT_EQ(dialog.size(), start);
    EXPECT_EQ(Button(&dialog, 2727)->pos(), okAt);
}

TEST(ScrollableMessageDlgTest, PlaceholderIsReplacedOnlyWhenItExists) {
    QWidget parent;
    QFont font("DejaVu Sans", 11);
    auto* placeholder = new QWidget(&parent);
    NBSetControlId(placeholder, 2730);
    placeholder->setGeometry(10, 12, 200, 80);
    placeholder->setFont(font);

    // Created without a parent; the call below hands it to parent, which then destroys it, so the
    // test does not delete it. The placeholder is gone after the call and must not be touched.
    auto* area = new CScrollableMessageEdit();
    ASSERT_TRUE(area->CreateFromPlaceholder(2730, &parent));
    EXPECT_EQ(area->parentWidget(), &parent);
    EXPECT_EQ(area->geometry(), QRect(10, 12, 200, 80));
    EXPECT_EQ(area->font(), font);
    EXPECT_EQ(NBFindControl(&parent, 2730), area);
    EXPECT_TRUE(area->isReadOnly());

    CScrollableMessageEdit orphan;
    EXPECT_FALSE(orphan.CreateFromPlaceholder(9999, &parent));
}

}  // namespace
