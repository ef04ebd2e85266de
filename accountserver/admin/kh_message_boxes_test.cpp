// The program's message boxes through the seam (recorded and shown by Qt),
// the arrow over a box during waiting work, nested wait cursors, and a
// dialog whose own exec() runs through the modal road.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "client/shell/base/qt_seams.h"
#include "client/widgets/message_box_recorder.h"
#include "tests/support/scripted_modal_runner.h"

namespace kh_message_boxes_test {

using nb_widget_input::KeyClick;

// The override cursor's shape now; -1 for none.
int CursorNow() {
    // Qt returns null when no override cursor is set, which is told apart from a shape by -1.
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr ? static_cast<int>(cursor->shape()) : -1;
}

// Records the cursor each box was shown under.
class CCursorRecorder : public CNBMessageBoxRecorder {
public:
    // Notes the cursor before passing the call on, while the guard in the calling function still
    // holds its arrow.
    int32_t ShowWithCaption(const char* text, uint32_t style, const char* caption) override {
        m_cursors.push_back(CursorNow());
        return CNBMessageBoxRecorder::ShowWithCaption(text, style, caption);
    }
    int32_t ShowWithButtons(const char* text, int32_t icon, const char* caption,
                            const std::vector<std::string>& buttons, int32_t defaultIndex,
                            int32_t escapeIndex) override {
        m_cursors.push_back(CursorNow());
        return CNBMessageBoxRecorder::ShowWithButtons(text, icon, caption, buttons, defaultIndex,
                                                      escapeIndex);
    }
    // One entry for each box, in the order shown.
    std::vector<int> m_cursors;
};

// Shows five boxes first and then checks what the recorder kept, in the same order: the notice,
// Keep or Discard, two yes-or-no questions and the one with three buttons.
TEST(KHMessageBoxesTest, BoxesReachTheSeamWithTheirButtonsUnderTheArrow) {
    CCursorRecorder boxes;
    {
        // Stands for a caller busy with long work; the arrow must cover this cursor for each box
        // and uncover it afterwards.
        CHVChangeCursor wait(Qt::WaitCursor);
        ShowMessageBox(QStringLiteral("Server name is required!"), nullptr, QMessageBox::Critical,
                       nullptr, QStringLiteral("Input error"));
        // Answers the next box with index 1, "&Discard", which has to come back unchanged.
        boxes.QueueAnswer(1);
        EXPECT_EQ(ShowButtonMessageBox(QStringLiteral("Keep?"), nullptr, QMessageBox::Question,
                                       "&Keep", "&Discard", nullptr, QStringLiteral("Edit"), 0, 2),
                  1);
        EXPECT_EQ(CursorNow(), Qt::WaitCursor) << "the arrow goes with the box";
    }
    // No answer is queued for the two questions. The expected results match their default buttons:
    // index 0 gives true, index 1 gives false.
    EXPECT_TRUE(
        AskYesNo(QStringLiteral("Delete?"), nullptr, true, QStringLiteral("Delete a user")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Discard?"), nullptr, false));
    boxes.QueueAnswer(2);
    // The default index 5 lies outside the three buttons on purpose; its effect is checked below.
    EXPECT_EQ(ShowButtonMessageBox(QStringLiteral("Which?"), nullptr, QMessageBox::NoIcon, "A", "B",
                                   "C", QString(), 5, -1),
              2);

    const std::vector<CNBMessageBoxRecorder::Box>& seen = boxes.Boxes();
    // Fatal, because the checks below index all five boxes.
    ASSERT_EQ(seen.size(), 5U);
    EXPECT_EQ(seen[0].text, "Server name is required!");
    EXPECT_EQ(seen[0].caption, "Input error");
    EXPECT_EQ(seen[0].style, kMbOk | kMbIconStop);
    EXPECT_EQ(seen[1].buttons, (std::vector<std::string>{"&Keep", "&Discard"}));
    EXPECT_EQ(seen[1].escapeIndex, 1) << "escape 2 without a third button is the second";
    EXPECT_EQ(seen[1].defaultIndex, 0);
    EXPECT_EQ(seen[1].caption, "Edit");
    EXPECT_EQ(seen[2].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(seen[2].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[2].caption, "Delete a user");
    EXPECT_EQ(seen[2].defaultIndex, 0);
    EXPECT_EQ(seen[2].escapeIndex, 1);
    // A default of no marks the second button.
    EXPECT_EQ(seen[3].defaultIndex, 1);
    EXPECT_EQ(seen[4].buttons.size(), 3U);
    EXPECT_EQ(seen[4].defaultIndex, -1) << "an index outside the buttons marks none";
    // The arrow is seen even for the last three boxes, shown after the wait guard ended, so it
    // doesn't depend on a wait cursor being set.
    EXPECT_EQ(boxes.m_cursors, (std::vector<int>{Qt::ArrowCursor, Qt::ArrowCursor, Qt::ArrowCursor,
                                                 Qt::ArrowCursor, Qt::ArrowCursor}));
    // Every guard has ended, so no override cursor may remain.
    EXPECT_EQ(CursorNow(), -1);
}

// Uses real QMessageBox dialogs in place of the recorder. Each step is queued before the call that
// opens its box, because that call blocks until the step has closed it.
TEST(KHMessageBoxesTest, QtBoxesShowTheTextsAndAnswerTheKeysPressed) {
    CNBQtMessageBox seam;
    CNBScriptedModalRunner runner;
    std::vector<QString> labels;
    QString title;
    runner.Queue([&labels, &title](QDialog& dialog) {
        // The cast to a reference throws if the dialog shown is not a message box, instead of
        // going on with a null pointer.
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        title = box.windowTitle();
        for (QAbstractButton* button : box.buttons()) {
            labels.push_back(button->text());
        }
        // Escape must press "&Discard": the escape index 2 was moved to 1, as there are two
        // buttons.
        KeyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(
        ShowButtonMessageBox(QStringLiteral("Save the server?"), nullptr, QMessageBox::Question,
                             "&Save", "&Discard", nullptr, QStringLiteral("Edit Keyholm"), 0, 2),
        1);
    EXPECT_EQ(title, QStringLiteral("Edit Keyholm"));
    EXPECT_EQ(labels.size(), 2U);

    // Return takes the default button, so the same key says yes here and no in the third question,
    // where the default is "No".
    runner.Queue([](QDialog& box) { KeyClick(&box, Qt::Key_Return); });
    EXPECT_TRUE(AskYesNo(QStringLiteral("Delete?"), nullptr, true, QStringLiteral("Delete")));
    // Escape says no although "Yes" is the default.
    runner.Queue([](QDialog& box) { KeyClick(&box, Qt::Key_Escape); });
    EXPECT_FALSE(AskYesNo(QStringLiteral("Delete?"), nullptr, true, QStringLiteral("Delete")));
    runner.Queue([](QDialog& box) { KeyClick(&box, Qt::Key_Return); });
    EXPECT_FALSE(AskYesNo(QStringLiteral("Discard?"), nullptr, false));

    // The third button, and a box closed without any button: both 2.
    runner.Queue([](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        box.buttons().at(2)->click();
    });
    EXPECT_EQ(ShowButtonMessageBox(QStringLiteral("Which?"), nullptr, QMessageBox::NoIcon, "A", "B",
                                   "C", QString(), 0, 2),
              2);
    // Closes the box with no button pressed. The answer must be 2 and not 0, even though the
    // single button has index 0 and is also the escape button.
    runner.Queue([](QDialog& box) { box.done(0); });
    EXPECT_EQ(ShowButtonMessageBox(QStringLiteral("Only one"), nullptr, QMessageBox::NoIcon, "OK",
                                   nullptr, nullptr, QString(), 0, 0),
              2);

    runner.Queue([&title](QDialog& box) {
        title = box.windowTitle();
        KeyClick(&box, Qt::Key_Return);
    });
    ShowMessageBox(QStringLiteral("Saved."), nullptr, QMessageBox::Information, nullptr,
                   QStringLiteral("Login error"));
    EXPECT_EQ(title, QStringLiteral("Login error"));
    // Together with the next check this shows that each queued step met a box and that none stayed
    // open.
    EXPECT_TRUE(runner.AllStepsTaken());
    EXPECT_EQ(runner.LeftOpen(), 0);
}

// The override cursors of QApplication form a stack, so a guard has to take off as many as it put
// on. Here the stack grows to I-beam, wait, arrow, busy; the inner guard removes one, the outer
// one two, and the I-beam is left.
TEST(KHMessageBoxesTest, CursorGuardsTakeBackExactlyTheirOwnCursors) {
    QApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    {
        CHVChangeCursor wait(Qt::WaitCursor);
        // A second cursor on the same guard, so that its end has to take back two and not one.
        wait.Push(Qt::ArrowCursor);
        EXPECT_EQ(CursorNow(), Qt::ArrowCursor);
        {
            CHVChangeCursor inner(Qt::BusyCursor);
            EXPECT_EQ(CursorNow(), Qt::BusyCursor);
        }
        EXPECT_EQ(CursorNow(), Qt::ArrowCursor);
    }
    EXPECT_EQ(CursorNow(), Qt::IBeamCursor) << "the cursor from before the guard";
    // The test set this cursor itself, without a guard; left in place it would leak into later
    // tests, as the stack belongs to the application.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(CursorNow(), -1);
}

// A dialog that prepares in its own exec() and runs through the modal road.
class CPreparingDialog : public QDialog {
public:
    // Counts its runs and then hands itself to NBRunModal. If that called the virtual exec()
    // again, control would come back here and the count would pass 1.
    int exec() override {
        ++m_nPrepared;
        // Set before the blocking call: the timer fires once the modal loop handles events, and
        // closes the dialog with 1.
        QTimer::singleShot(0, this, &QDialog::accept);
        return NBRunModal(*this);
    }
    int m_nPrepared = 0;
};

// The result 1 is that of accept(), and the count shows that the preparation ran a single time.
TEST(KHMessageBoxesTest, ADialogWithItsOwnExecRunsOnce) {
    CPreparingDialog dialog;
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(dialog.m_nPrepared, 1);
}

}  // namespace kh_message_boxes_test
