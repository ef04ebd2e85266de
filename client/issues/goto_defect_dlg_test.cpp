// The go-to dialog: the numbers it takes, the answer without a lookup, its
// expanded texts and the keyboard.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/issues/bulk_change_test_support.h"
#include "client/issues/goto_defect_dlg.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"

namespace nb_goto_defect_dlg_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_focus_walk::FocusId;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;
using Dlg = CGotoDefectNumberDlg;

CNBEdit* Number(QWidget* dialog) {
    return qobject_cast<CNBEdit*>(NBFindControl(dialog, Dlg::kIdNumber));
}

// Types the text over the proposal, as a person would.
void TypeNumber(QWidget* dialog, const char* text) {
    CNBEdit* edit = Number(dialog);
    edit->setFocus();
    edit->selectAll();
    // The proposal has to go first, as typing an empty text sends no key: without Delete the empty
    // case would leave 17 in the edit and be accepted.
    KeyClick(edit, Qt::Key_Delete);
    KeyClicks(edit, QString::fromLatin1(text));
}

class GotoDefectNumberDlgTest : public nb_bulk_dialogs_test::NBBulkDialogsTest {};

TEST_F(GotoDefectNumberDlgTest, TakesOnlyNumbersFromOneTo2147483647) {
    NBDefectFieldsDocument doc;
    const struct {
        const char* typed;
        bool accepted;
        int32_t number;
    } cases[] = {
        {"1", true, 1},
        {"2147483647", true, 2147483647},
        {"0", false, 0},
        {"", false, 0},
        {"2147483648", false, 0},
        {"4294967296", false, 0},
        // The eleventh digit is not taken: 1234567890 is in range.
        {"12345678901", true, 1234567890},
        // Letters are never taken; what is left is the number.
        {"4a2", true, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.Clear();
        // A start value that no row yields, so it shows both that the proposal reaches the edit
        // and that a refused entry leaves the caller's number alone.
        int32_t number = 17;
        // Queued before the call, since the modal run returns only once the dialog has closed; the
        // lambda acts on the dialog while it is shown.
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(Number(&shown)->text().toStdString(), "17");
            TypeNumber(&shown, c.typed);
            KeyClick(Number(&shown), Qt::Key_Return);
            // Return closes the dialog only for an accepted number. After a refusal it is still
            // visible and has to be rejected here, or the run would not end.
            if (shown.isVisible()) {
                shown.reject();
            }
        });
        EXPECT_EQ(NBRunGotoDefectNumberDlg(doc.Doc(), number), c.accepted);
        EXPECT_EQ(number, c.accepted ? c.number : 17);
        // Exactly one range message per refusal and none after an accepted number; the Clear above
        // keeps the rows apart.
        EXPECT_EQ(m_boxes.Texts(), c.accepted ? std::vector<std::string>{}
                                              : std::vector<std::string>{Dlg::kRangeText});
    }
}

// The empty list of titles shows that the runner was never handed a dialog, so kNotShown came from
// the check before the run.
TEST_F(GotoDefectNumberDlgTest, WithoutALookupNothingShowsAndTheAnswerIsThree) {
    Dlg dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.DoModal(), Dlg::kNotShown);
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(GotoDefectNumberDlgTest, TextsCarryTheProjectsLabelsAndTheKeyboardWalks) {
    NBDefectFieldsDocument doc;
    Dlg dialog(doc.Doc().GetLookup(), nullptr);
    dialog.SetNumber(0);
    m_runner.Queue([](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Go To Defect Number");
        EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&shown, Dlg::kIdLabel))->text().toStdString(),
                  "Go To Defect Number:");
        // The first go-to of a session proposes 0, selected.
        EXPECT_EQ(Number(&shown)->selectedText().toStdString(), "0");
        EXPECT_EQ(FocusId(), Dlg::kIdNumber);
        // Four stops for three controls: the last one shows that Tab wraps from Cancel back to the
        // edit.
        EXPECT_EQ(TabWalk(4), (std::vector<int32_t>{Dlg::kIdNumber, Dlg::kIdOk, Dlg::kIdCancel,
                                                    Dlg::kIdNumber}));
        EXPECT_TRUE(qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdOk))->isDefault());
        // Escape goes to the focused control, passes up to the dialog and rejects it, which
        // DoModal reports as kIdCancel.
        KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
}

}  // namespace nb_goto_defect_dlg_test
