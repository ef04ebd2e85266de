/*
 * Checks the print options dialog through its real controls, found by id, with a recording desktop
 * that decides whether a default printer exists. Tests that look at control states set the public
 * values and call OnInitDialog themselves; the one for the result codes goes through DoModal, with
 * a queued script acting as the user. The keyboard tests show the dialog and make it active first,
 * because keys go to the widget that has the focus. The printer has to be set before a dialog is
 * made, since the constructor asks for it once.
 */
#include "client/windows/lists/print_list_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <utility>
#include <vector>

#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_print_list_dialog_test {

using Dlg = CPrintListWindowDlg;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;

// Without a type it returns the plain widget, enough for asking whether a control is enabled. A
// control of another type than the one named gives null.
template <class T = QWidget>
T* Control(QWidget& dialog, int32_t id) {
    return qobject_cast<T*>(NBFindControl(&dialog, id));
}

class PrintListDialogTest : public ::testing::Test {
protected:
    void SetUp() override { SetPrinter(true); }
    // The recorder's PDF path stands for the default printer. Dialogs that already exist keep the
    // answer they got.
    void SetPrinter(bool present) {
        m_desktop.m_strPdfPath =
            present ? QString::fromStdString(m_folder.Root() + "/out.pdf") : QString();
    }

    // Declared first because the headless client below takes its root from it.
    NBTempFolder m_folder;
    CNBHeadlessClient m_app{m_folder.Root()};
    CNBDesktopServicesRecorder m_desktop;
};

// The radio choice's states, at opening and after a click, with and without
// a default printer.
TEST_F(PrintListDialogTest, TheRadioChoiceSetsTheChecksAndButtons) {
    struct Case {
        int32_t kind;
        bool printer;
        bool grid;
        bool pages;
        const char* ok;
        bool okEnabled;
        bool preview;
    };
    // The three choices with and without a printer. A missing printer changes just the Print
    // button of the first two choices: Save stays enabled, and Preview follows the choice alone.
    const Case cases[] = {
        {Dlg::kList, true, true, false, "&Print", true, true},
        {Dlg::kDetail, true, false, true, "&Print", true, true},
        {Dlg::kTemplate, true, false, false, "Save", true, false},
        {Dlg::kList, false, true, false, "&Print", false, true},
        {Dlg::kDetail, false, false, true, "&Print", false, true},
        {Dlg::kTemplate, false, false, false, "Save", true, false},
    };
    const int32_t radios[] = {Dlg::kIdAsList, Dlg::kIdAsDetail, Dlg::kIdFromTemplate};
    for (const Case& c : cases) {
        SetPrinter(c.printer);
        // Run on both dialogs of a case; the prefix tells in a failure whether the state came from
        // opening or from a click.
        auto expect = [&](Dlg& dialog, const char* how) {
            EXPECT_EQ(Control(dialog, Dlg::kIdGridLines)->isEnabled(), c.grid) << how << c.kind;
            EXPECT_EQ(Control(dialog, Dlg::kIdSeparatePages)->isEnabled(), c.pages)
                << how << c.kind;
            EXPECT_EQ(Control<QPushButton>(dialog, Dlg::kIdPrint)->text(), c.ok) << how << c.kind;
            EXPECT_EQ(Control(dialog, Dlg::kIdPrint)->isEnabled(), c.okEnabled) << how << c.kind;
            EXPECT_EQ(Control(dialog, Dlg::kIdPreview)->isEnabled(), c.preview) << how << c.kind;
        };
        Dlg opened;
        EXPECT_EQ(opened.HasPrinter(), c.printer);
        opened.m_nPrintKind = c.kind;
        opened.OnInitDialog();
        EXPECT_TRUE(Control<QRadioButton>(opened, radios[c.kind])->isChecked());
        expect(opened, "opened ");

        Dlg clicked;
        // Starts on the next choice, wrapping from 2 to 0, so that the click below really changes
        // the radio. A click on one already checked would toggle nothing.
        clicked.m_nPrintKind = (c.kind + 1) % 3;
        clicked.OnInitDialog();
        nb_widget_input::ShowNow(&clicked);
        Control<QRadioButton>(clicked, radios[c.kind])->click();
        expect(clicked, "clicked ");
    }
    Dlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Print Options");
    // Print is left out here because its text depends on the choice; the cases above cover it.
    const std::vector<std::pair<int32_t, const char*>> texts = {
        {Dlg::kIdAsList, "Print as list"},
        {Dlg::kIdGridLines, "Print grid lines"},
        {Dlg::kIdAsDetail, "Print as detail"},
        {Dlg::kIdSeparatePages, "Print items on separate pages"},
        {Dlg::kIdFromTemplate, "Create report file from template"},
        {Dlg::kIdSelectedOnly, "Only print selected items"},
        {Dlg::kIdPreview, "Pre&view"},
        {Dlg::kIdCancel, "Cancel"},
        {Dlg::kIdHelp, "Help"},
    };
    for (const auto& [id, text] : texts) {
        EXPECT_EQ(Control<QAbstractButton>(dialog, id)->text(), text) << id;
    }
}

TEST_F(PrintListDialogTest, SelectedOnlyIsOfferedOnlyWithSelectedRows) {
    for (const bool rows : {false, true}) {
        Dlg dialog;
        // The caller asks for selected rows in both runs. With none selected, the box must be
        // cleared as well as disabled.
        dialog.m_bSelectedOnly = true;
        dialog.m_bRowsSelected = rows;
        dialog.OnInitDialog();
        auto* box = Control<QCheckBox>(dialog, Dlg::kIdSelectedOnly);
        EXPECT_EQ(box->isEnabled(), rows);
        EXPECT_EQ(box->isChecked(), rows);
    }
}

// Print and Preview take the controls' values; Cancel leaves them.
TEST_F(PrintListDialogTest, TheButtonsEndWithTheirCodesAndTakeTheValues) {
    struct Case {
        int32_t button;
        int32_t result;
        bool taken;
    };
    const Case cases[] = {{Dlg::kIdPrint, 1, true},
                          {Dlg::kIdPreview, Dlg::kIdPreview, true},
                          {Dlg::kIdCancel, 2, false}};
    for (const Case& c : cases) {
        CNBScriptedModalRunner runner;
        // Queued before DoModal, which does not return until the script has pressed a button. The
        // script moves each of the four values away from its default, so values taken and values
        // left alone cannot look the same.
        runner.Queue([&](QDialog& shown) {
            Control<QRadioButton>(shown, Dlg::kIdAsDetail)->click();
            Control<QCheckBox>(shown, Dlg::kIdGridLines)->setChecked(false);
            Control<QCheckBox>(shown, Dlg::kIdSeparatePages)->setChecked(false);
            Control<QCheckBox>(shown, Dlg::kIdSelectedOnly)->setChecked(true);
            Control<QPushButton>(shown, c.button)->click();
        });
        Dlg dialog;
        dialog.m_bRowsSelected = true;
        EXPECT_EQ(dialog.DoModal(), c.result) << c.button;
        EXPECT_EQ(runner.Titles(), std::vector<std::string>{"Print Options"});
        // After Print or Preview the kind is detail, both default-on boxes are false and
        // selected-only is true; after Cancel the four defaults still stand.
        EXPECT_EQ(dialog.m_nPrintKind, c.taken ? Dlg::kDetail : Dlg::kList) << c.button;
        EXPECT_EQ(dialog.m_bGridLines, !c.taken) << c.button;
        EXPECT_EQ(dialog.m_bSeparatePages, !c.taken) << c.button;
        EXPECT_EQ(dialog.m_bSelectedOnly, c.taken) << c.button;
    }
}

TEST_F(PrintListDialogTest, KeyboardOfTheDialog) {
    struct Case {
        bool printer;
        int key;
        int32_t result;  // -1: still open
    };
    // Return with no printer must leave the dialog open, because the default button is disabled.
    // F1 opens help and leaves it open too.
    const Case cases[] = {{true, Qt::Key_Return, 1},
                          {true, Qt::Key_Enter, 1},
                          {true, Qt::Key_Escape, QDialog::Rejected},
                          {false, Qt::Key_Return, -1},
                          {true, Qt::Key_F1, -1}};
    for (const Case& c : cases) {
        SetPrinter(c.printer);
        Dlg dialog;
        dialog.m_bRowsSelected = true;
        dialog.OnInitDialog();
        nb_widget_input::ShowNow(&dialog);
        // Without an active window there may be no focus widget to send the key to.
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(Control<QPushButton>(dialog, Dlg::kIdPrint)->isDefault());
        // OnInitDialog puts the focus on the chosen radio, not on the default button.
        EXPECT_EQ(nb_focus_walk::FocusId(), Dlg::kIdAsList);
        KeyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(dialog.isVisible(), c.result < 0) << c.key;
        // The result is compared just for dialogs that have ended.
        if (c.result >= 0) {
            EXPECT_EQ(dialog.result(), c.result) << c.key;
        }
    }
    // One page after five cases: F1 alone asked for help. The Help button then adds the same page
    // a second time.
    EXPECT_EQ(m_app.m_helpPages, std::vector<std::string>{"Printing.html"});
    Dlg dialog;
    Control<QPushButton>(dialog, Dlg::kIdHelp)->click();
    EXPECT_EQ(m_app.m_helpPages, (std::vector<std::string>{"Printing.html", "Printing.html"}));
}

// A focused button takes Enter itself; the default one only when no button
// has the focus.
TEST_F(PrintListDialogTest, EnterOnAFocusedButtonPressesThatButton) {
    // Print is the default button throughout, so the Cancel and Preview cases show that the
    // focused button wins over it. The dialog ends with 0 for Cancel, 1301 for Preview and 1 for
    // Print.
    const std::pair<int32_t, int32_t> cases[] = {{Dlg::kIdCancel, QDialog::Rejected},
                                                 {Dlg::kIdPreview, Dlg::kIdPreview},
                                                 {Dlg::kIdPrint, 1}};
    for (const auto& [id, result] : cases) {
        SetPrinter(true);
        Dlg dialog;
        dialog.m_bRowsSelected = true;
        dialog.OnInitDialog();
        nb_widget_input::ShowNow(&dialog);
        QApplication::setActiveWindow(&dialog);
        auto* button = Control<QPushButton>(dialog, id);
        button->setFocus();
        KeyClick(button, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible()) << id;
        EXPECT_EQ(dialog.result(), result) << id;
    }
}

// Eight ids for seven stops: the last step wraps round to the first radio. The two unchecked
// radios are missing from the walk because Qt gives a group of exclusive radios one Tab stop, the
// checked one.
TEST_F(PrintListDialogTest, TabWalksTheEnabledControlsInOrder) {
    Dlg dialog;
    // Enables the selected-only box; without selected rows it would be disabled and Tab would pass
    // over it.
    dialog.m_bRowsSelected = true;
    dialog.OnInitDialog();
    nb_widget_input::ShowNow(&dialog);
    QApplication::setActiveWindow(&dialog);
    // The list choice: separate pages is disabled.
    EXPECT_EQ(TabWalk(8),
              (std::vector<int32_t>{Dlg::kIdAsList, Dlg::kIdGridLines, Dlg::kIdSelectedOnly,
                                    Dlg::kIdPrint, Dlg::kIdPreview, Dlg::kIdCancel, Dlg::kIdHelp,
                                    Dlg::kIdAsList}));
}

}  // namespace nb_print_list_dialog_test
