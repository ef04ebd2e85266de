// The general confirmation: caption, text and labels as given, the focus by
// the default-button value, and Enter answering the focused button only.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "client/widgets/control_id.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/projects/confirm_dlg.h"

namespace nb_confirm_dlg_test {

// Shows the dialog without DoModal, so the test keeps control and can send keys and read result()
// itself. The labels differ from OK and Cancel, which proves that the caller's words reach the
// buttons.
std::unique_ptr<CConfirmDlg> Shown(int32_t defaultButton) {
    auto dialog = std::make_unique<CConfirmDlg>("Delete Projects", "Delete the 2 projects?",
                                                "Delete", "Keep", nullptr, defaultButton);
    nb_widget_input::ShowNow(dialog.get());
    return dialog;
}

QWidget* Control(CConfirmDlg& dialog, int32_t id) {
    return NBFindControl(&dialog, id);
}

}  // namespace nb_confirm_dlg_test

using namespace nb_confirm_dlg_test;

TEST(ConfirmDlgTest, ShowsTheCallersTextsAndFocusesByTheDefaultValue) {
    auto dialog = Shown(2);
    EXPECT_EQ(dialog->windowTitle(), "Delete Projects");
    EXPECT_EQ(qobject_cast<QLabel*>(Control(*dialog, CConfirmDlg::kIdMessage))->text(),
              "Delete the 2 projects?");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(Control(*dialog, 1))->text(), "Delete");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(Control(*dialog, 2))->text(), "Keep");
    // QWidget::focusWidget reads the focus the dialog keeps for its own children, so this holds
    // even when the window is not the active one.
    EXPECT_EQ(dialog->focusWidget(), Control(*dialog, 2));
    // Only 2 selects Cancel; values on either side of it fall back to OK.
    for (const int32_t value : {0, 1, 3}) {
        auto other = Shown(value);
        EXPECT_EQ(other->focusWidget(), Control(*other, 1)) << value;
    }
}

// The rows {1, 2} and {2, 1} move the focus off the default button, so they fail if Enter follows
// the default and not the focus.
TEST(ConfirmDlgTest, EnterAnswersTheFocusedButton) {
    const struct {
        int32_t defaultButton;
        int32_t focus;  // 0: the message text
        int key;
        int32_t result;  // -1: still open
    } cases[] = {
        {2, 2, Qt::Key_Return, 2}, {1, 1, Qt::Key_Return, 1}, {1, 1, Qt::Key_Enter, 1},
        {1, 2, Qt::Key_Return, 2}, {2, 1, Qt::Key_Enter, 1},  {1, 0, Qt::Key_Return, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        auto dialog = Shown(c.defaultButton);
        QWidget* target = nullptr;
        if (c.focus != 0) {
            target = Control(*dialog, c.focus);
        } else {
            // A control that takes focus but is no button.
            auto* other = new QLineEdit(dialog.get());
            // A child added after its parent was shown stays hidden until it is shown itself, and
            // a hidden widget would not get the focus.
            other->show();
            target = other;
        }
        target->setFocus();
        nb_widget_input::KeyClick(target, c.key);
        if (c.result < 0) {
            EXPECT_TRUE(dialog->isVisible());
        } else {
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), c.result);
        }
    }
}

TEST(ConfirmDlgTest, EscapeCancels) {
    auto dialog = Shown(1);
    nb_widget_input::KeyClick(Control(*dialog, 1), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Rejected is 0 and not kIdCancel: this reads the raw dialog result, not the answer DoModal
    // gives.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}
