/*
 * Drives the real Qt boxes without a person at the screen. The message-box tests either inspect a
 * box that is not shown or queue a script on a modal runner, which gets the dialog the seam opens
 * and presses its buttons. The answers come back through the global message-box functions, so a
 * seam has to be installed before they are called. The progress test goes through the desktop seam
 * and counts how often the label is painted.
 */
#include "client/shell/base/qt_seams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <string>
#include <utility>
#include <vector>

#include "client/shell/base/app_base_recorder.h"
#include "client/widgets/control_id.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_qt_seams_test {

// Null when the id is absent or belongs to something other than a push button, so the tests also
// use it to prove that a button is missing.
QPushButton* Button(QWidget& box, int32_t id) {
    return qobject_cast<QPushButton*>(NBFindControl(&box, id));
}

// The answer ids of the box's buttons, in the order of the style.
std::vector<int32_t> ButtonIds(QMessageBox& box) {
    std::vector<int32_t> ids;
    // One fixed order fits the rows of all styles, since Retry stands before Cancel and Cancel
    // after No. The lookup goes by id, so the result tells which buttons exist, not where they sit
    // on the screen.
    for (int32_t id : std::initializer_list<int32_t>{kIdOk, kIdAbort, kIdRetry, kIdIgnore, kIdYes,
                                                     kIdNo, kIdCancel, kIdHelp}) {
        if (Button(box, id) != nullptr) {
            ids.push_back(id);
        }
    }
    return ids;
}

TEST(QtMessageBoxTest, TheStyleChoosesButtonsDefaultAndIcon) {
    struct Case {
        uint32_t style;
        std::vector<int32_t> buttons;
        int32_t defaultId;
        QMessageBox::Icon icon;
    };
    // Two rows go past the table: a third default button on a lone OK falls back to that OK, and
    // the button bits 0xE match no style and give OK alone.
    const Case cases[] = {
        {kMbOk, {kIdOk}, kIdOk, QMessageBox::NoIcon},
        {kMbOk | kMbIconExclamation | kMbDefButton3, {kIdOk}, kIdOk, QMessageBox::Warning},
        {kMbOkCancel | kMbIconStop | kMbDefButton2,
         {kIdOk, kIdCancel},
         kIdCancel,
         QMessageBox::Critical},
        {kMbAbortRetryIgnore | kMbDefButton3,
         {kIdAbort, kIdRetry, kIdIgnore},
         kIdIgnore,
         QMessageBox::NoIcon},
        {kMbYesNoCancel | kMbIconQuestion,
         {kIdYes, kIdNo, kIdCancel},
         kIdYes,
         QMessageBox::Question},
        {kMbYesNo | kMbDefButton2 | kMbIconInformation,
         {kIdYes, kIdNo},
         kIdNo,
         QMessageBox::Information},
        {kMbRetryCancel, {kIdRetry, kIdCancel}, kIdRetry, QMessageBox::NoIcon},
        {0xE, {kIdOk}, kIdOk, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        std::unique_ptr<QMessageBox> box = NBMakeMessageBox("Text", c.style, nullptr);
        EXPECT_EQ(ButtonIds(*box), c.buttons);
        EXPECT_EQ(NBGetControlId(box->defaultButton()), c.defaultId);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle().toStdString(), "Nimbra");
    }
    // Markup stays text; the bytes are Windows-1252.
    std::unique_ptr<QMessageBox> box = NBMakeMessageBox("<b>Caf\xE9</b>", kMbOk, nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // The byte 0xE9 has to arrive as U+00E9, and the tags have to stay in the text.
    EXPECT_EQ(box->text(), QString::fromUtf8("<b>Caf\u00e9</b>"));
}

TEST(QtMessageBoxTest, TheButtonPressedGivesTheWindowsAnswer) {
    CNBQtMessageBox seam;
    CNBScriptedModalRunner runner;
    struct Case {
        uint32_t style;
        int key;        // 0: a click on the button
        int32_t press;  // the button clicked; 0 for none (left open)
        int32_t answer;
    };
    // Escape answers Cancel where there is such a button, and OK on a box with OK alone, because
    // Qt takes a single button as the escape button.
    const Case cases[] = {
        {kMbYesNoCancel, 0, kIdNo, kIdNo},
        {kMbYesNoCancel, 0, kIdCancel, kIdCancel},
        {kMbAbortRetryIgnore, 0, kIdIgnore, kIdIgnore},
        {kMbRetryCancel, 0, kIdRetry, kIdRetry},
        {kMbYesNo | kMbDefButton2, Qt::Key_Return, 0, kIdNo},
        {kMbOkCancel, Qt::Key_Escape, 0, kIdCancel},
        {kMbOk, Qt::Key_Escape, 0, kIdOk},
        // Closed without a choice: the default button's answer.
        {kMbYesNo | kMbDefButton2, 0, 0, kIdNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        runner.Queue([c](QDialog& box) {
            if (c.key != 0) {
                // Sent to the widget with the focus, as a real key press would be, so the default
                // button and Qt's escape handling are exercised rather than bypassed.
                nb_widget_input::KeyClick(QApplication::focusWidget(), c.key);
            } else if (c.press != 0) {
                Button(box, c.press)->click();
            }
        });
        EXPECT_EQ(NBMessageBox("Question?", c.style), c.answer);
    }
    // Only the last case neither presses a key nor clicks, so exactly one box is left open.
    EXPECT_EQ(runner.LeftOpen(), 1);
}

TEST(QtMessageBoxTest, ABoxWithoutACaptionOfItsOwnShowsTheProgramsName) {
    CNBQtMessageBox seam;
    CNBScriptedModalRunner runner;
    const std::pair<const char*, const char*> cases[] = {
        {"Error", "Error"}, {"", "Nimbra"}, {nullptr, "Nimbra"}};
    for (const auto& [caption, title] : cases) {
        SCOPED_TRACE(title);
        // The title is copied while the box is up, because the box is destroyed before the call
        // returns.
        QString shown;
        runner.Queue([&shown](QDialog& box) {
            shown = box.windowTitle();
            Button(box, kIdCancel)->click();
        });
        EXPECT_EQ(NBMessageBoxWithCaption("Text", kMbOkCancel, caption), kIdCancel);
        EXPECT_EQ(shown.toStdString(), title);
    }
    EXPECT_EQ(runner.LeftOpen(), 0);
}

TEST(QtMessageBoxTest, HelpOpensThePageAndLeavesTheBoxOpen) {
    NBTempFolder folder;
    // Records help requests in m_helpTopics, where the script below can compare them.
    CNBTestAppBase app(folder.Root());
    CNBQtMessageBox seam;
    CNBScriptedModalRunner runner;
    runner.Queue([&app](QDialog& box) {
        ASSERT_NE(Button(box, kIdHelp), nullptr);
        Button(box, kIdHelp)->click();
        // Holds only because Help was disconnected from the button row; Retry, still connected, is
        // what closes the box.
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(app.m_helpTopics, std::vector<std::string>{"Starting Nimbra Pro Server.html"});
        Button(box, kIdRetry)->click();
    });
    EXPECT_EQ(NBMessageBoxWithHelp("Cannot connect.", kMbRetryCancel | kMbIconStop,
                                   "Starting Nimbra Pro Server.html"),
              kIdRetry);
    EXPECT_EQ(runner.LeftOpen(), 0);

    // Without a page, no Help button.
    runner.Queue([](QDialog& box) { EXPECT_EQ(Button(box, kIdHelp), nullptr); });
    // The script presses nothing and the answer is ignored; only the absence of the button counts.
    NBMessageBox("No help.", kMbOk, 12);
}

TEST(QtProgressDialogTest, EachTextIsPaintedAtOnceInAModelessBox) {
    QWidget main;
    main.resize(600, 400);
    nb_widget_input::ShowNow(&main);
    CNBQtDesktopSeam desktop;
    // Set before the progress scope opens, as the box takes the main window for its parent when it
    // is created.
    desktop.SetMainWindow(&main);
    {
        // Opens the box through the installed desktop seam; g_pProgressDialog points to it until
        // this block ends.
        CNBProgressScope progress("Generating report...");
        auto* dialog = dynamic_cast<CNBQtProgressDialog*>(g_pProgressDialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        EXPECT_EQ(dialog->parentWidget(), &main);
        auto* text = qobject_cast<QLabel*>(NBFindControl(dialog, 1294));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text().toStdString(), "Generating report...");
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        // Once the window system showed it, a text paints without the event loop.
        QApplication::processEvents();
        // Taken after the pending events are handled, so that paints caused by showing the window
        // do not blur the difference measured below.
        const int32_t painted = dialog->GetPaintCount();
        SetProgressDialogText(g_pProgressDialog, "Adding global users... 40% complete.");
        EXPECT_EQ(text->text().toStdString(), "Adding global users... 40% complete.");
        // No events are processed in between, so the one extra paint must have happened inside the
        // call that set the text.
        EXPECT_EQ(dialog->GetPaintCount(), painted + 1);
    }
    EXPECT_EQ(g_pProgressDialog, nullptr);
    // The box was a child of main, so an empty result shows that it was destroyed, not merely
    // hidden.
    EXPECT_TRUE(main.findChildren<CNBQtProgressDialog*>().isEmpty());
}

}  // namespace nb_qt_seams_test
