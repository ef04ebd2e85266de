// The project information and lock holder dialogs without a project: their
// controls, the keyboard as a dialog's, help, and the lock dialog's compact
// form on its pixels. Filled from a real project in tests/client.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "client/shell/locked_dlg.h"
#include "client/shell/project_info_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "messages/session/logon_messages.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_project_dialogs_test {

using nb_widget_input::KeyClick;
using nb_widget_input::ShowNow;

// Notes the help topics asked for instead of opening help. The dialogs are not handed this client,
// so they have to find the running one themselves.
class CHelpRecordingClient : public CNBHeadlessClient {
public:
    using CNBHeadlessClient::CNBHeadlessClient;
    void WinHelp(const char* topic) override { m_topics.push_back(topic); }
    std::vector<std::string> m_topics;
};

// Answers -1 when nothing has the focus, so that a lost focus shows up as a failed comparison and
// not as a null pointer being used.
int32_t FocusId() {
    return QApplication::focusWidget() != nullptr ? NBGetControlId(QApplication::focusWidget())
                                                  : -1;
}

TEST(ProjectInfoDialogTest, ReadOnlyFieldsInTabOrderAndTheKeysOfADialog) {
    NBTempFolder prefs;
    CHelpRecordingClient app(prefs.Root());
    // Serves twice: as the expected Tab order, and by index to reach the name, description, date
    // and OK controls.
    const std::vector<int32_t> order = {
        CProjectInfoDialog::kIdName, CProjectInfoDialog::kIdDescription,
        CProjectInfoDialog::kIdCreationDate, CProjectInfoDialog::kIdOk};
    struct Case {
        const char* what;
        int key;
        bool visible;
        // -1 marks a key that leaves the dialog open, where there is no result to compare.
        int result;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, false, QDialog::Accepted},
        {"Escape", Qt::Key_Escape, false, QDialog::Rejected},
        {"F1", Qt::Key_F1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProjectInfoDialog dialog;
        dialog.FillFromDocument();  // no document: empty fields
        ShowNow(&dialog);
        // The size is given in dialog units, which depend on the font, so the expected pixels are
        // worked out from the dialog's own font and not written as fixed numbers.
        const CNBDialogUnits units(dialog.font());
        EXPECT_EQ(dialog.size(), QSize(units.ToPixelsX(269), units.ToPixelsY(111)));
        EXPECT_TRUE(qobject_cast<QLineEdit*>(NBFindControl(&dialog, order[0]))->isReadOnly());
        EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(NBFindControl(&dialog, order[1]))->isReadOnly());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(NBFindControl(&dialog, order[2]))->isReadOnly());
        EXPECT_TRUE(qobject_cast<QPushButton*>(NBFindControl(&dialog, order[3]))->isDefault());
        std::vector<int32_t> visited;
        for (size_t i = 0; i < order.size(); ++i) {
            // The focus is noted before each Tab, so the first entry is the control focused on
            // opening, and the fourth Tab has to lead from OK back to the name.
            visited.push_back(FocusId());
            KeyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(visited, order);
        EXPECT_EQ(FocusId(), order[0]) << "Tab comes round";

        // From the description too: its Return is the dialog's.
        NBFindControl(&dialog, order[1])->setFocus();
        KeyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(dialog.isVisible(), c.visible);
        if (c.result >= 0) {
            EXPECT_EQ(dialog.result(), c.result);
        }
    }
    // The client outlives all three dialogs, so a single topic proves that F1 asked for help once
    // and that Enter and Escape did not.
    EXPECT_EQ(app.m_topics, std::vector<std::string>{CProjectInfoDialog::kHelpPage});
}

// Keeps the texts of the dialog DoModal runs, and closes it with OK.
class CInspectingRunner : public CNBModalRunner {
public:
    // Installing returns the runner that was there before, and the destructor puts it back. The
    // object must therefore exist before DoModal is called, and runners have to be released in the
    // reverse order of their making.
    CInspectingRunner() : m_pPrevious(NBSetModalRunner(this)) {}
    ~CInspectingRunner() override { NBSetModalRunner(m_pPrevious); }
    // Stands in for the modal loop: the dialog is shown, read and accepted in one go, so DoModal
    // comes back without any user input. The texts are kept in the order name, description,
    // creation time, which the test's expected list follows.
    int32_t Run(QDialog& dialog) override {
        ShowNow(&dialog);
        m_texts.push_back(qobject_cast<QLineEdit*>(NBFindControl(&dialog, 1439))->text());
        m_texts.push_back(
            qobject_cast<QPlainTextEdit*>(NBFindControl(&dialog, 1068))->toPlainText());
        m_texts.push_back(qobject_cast<QLineEdit*>(NBFindControl(&dialog, 1441))->text());
        dialog.accept();
        return kIdOk;
    }
    QStringList m_texts;

private:
    CNBModalRunner* m_pPrevious;
};

TEST(ProjectInfoDialogTest, TheOpenedProjectsNameDescriptionAndCreationTime) {
    NBTempFolder prefs;
    CNBHeadlessClient app(prefs.Root());
    CNBRequestLogon request;
    // The logon answer is filled by hand, so a document can be opened with known options and no
    // server.
    CNBRequestLogonResp logon(request);
    logon.m_lookup.Make();
    logon.m_displaySettings.Make();
    logon.m_deniedCommands.Make(4);
    CNBDbOptions& options = logon.m_options.Make();
    options.SetText(kOptProjectName, "Harbour W\xF6rks");
    // The CR LF between the lines is expected back as a single line feed, which is how toPlainText
    // separates lines.
    options.SetText(kOptProjectDescription, "Cranes and docks.\r\nThe second line.");
    CHVDateTime created;
    created.SetNow();
    options.SetDate(kOptCreationDate, created);
    CDBDoc document;
    ASSERT_TRUE(document.OpenDocument(1, logon, nullptr));
    CNBString when;
    // The expected text comes from the same time value that went into the options, so the test
    // holds in any time zone and at any moment.
    created.FormatLocalLongDateTime(when, false, false);

    CInspectingRunner runner;
    CProjectInfoDialog dialog;
    dialog.SetDocument(&document);
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(runner.m_texts, (QStringList{QStringLiteral("Harbour W\u00F6rks"),
                                           QStringLiteral("Cranes and docks.\nThe second line."),
                                           NBToQString(when)}));
    // The member keeps the option's single-byte text, with F6 for the o with two dots, while the
    // edit above shows it as U+00F6.
    EXPECT_EQ(dialog.m_strProjectName, CNBString("Harbour W\xF6rks"));
}

// Where text is drawn: the box around the pixels much darker than the
// dialog's background, the OK button and the icon left out.
QRect TextBounds(const QDialog& dialog) {
    QDialog& shown = const_cast<QDialog&>(dialog);
    const QImage image = shown.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect ok = NBFindControl(&dialog, CLockedDlg::kIdOk)->geometry();
    QWidget* iconControl = NBFindControl(&dialog, CLockedDlg::kIdIcon);
    // A hidden icon still has a geometry. The empty rectangle contains no point, so text that has
    // moved into the icon's place is not left out of the compact form's bounds.
    const QRect icon = iconControl->isVisible() ? iconControl->geometry() : QRect();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!ok.contains(x, y) && !icon.contains(x, y) && qGray(image.pixel(x, y)) < 100) {
                // Uniting with an empty rectangle gives the other one, so the first dark pixel
                // starts the box; with no dark pixel it stays empty.
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

TEST(LockedDlgTest, TheCompactFormMovesUpAndLeftAndShrinksByTheHiddenParts) {
    NBTempFolder prefs;
    CNBHeadlessClient app(prefs.Root());
    CDBDoc unopened;
    // These two differ in what they lock: -1 with "dbop" brings up the full form, while record 12
    // with "dfct" brings up the compact one. Both are held by 3, and the dialogs are opened for 4.
    CRecordLock tableLock(-1, NBKindCode("dbop"), 3, 9);
    CRecordLock recordLock(12, NBKindCode("dfct"), 3, 9);

    CLockedDlg full(&unopened, &tableLock, 4);
    ShowNow(&full);
    const CNBDialogUnits units(full.font());
    EXPECT_EQ(full.size(), QSize(units.ToPixelsX(CLockedDlg::kWidthUnits),
                                 units.ToPixelsY(CLockedDlg::kHeightUnits)));
    EXPECT_FALSE(
        qobject_cast<QLabel*>(NBFindControl(&full, CLockedDlg::kIdIcon))->pixmap().isNull());
    // The message starts the text beside the icon's column.
    const QRect message = units.ToPixels(QRect(36, 7, 152, 26));
    QRect text = TextBounds(full);
    // Glyphs may begin slightly inside their label, so the text's edge is allowed a small range in
    // dialog units and not pinned to one pixel.
    EXPECT_GE(text.left(), message.left());
    EXPECT_LE(text.left(), message.left() + units.ToPixelsX(2));
    EXPECT_LE(text.top(), message.top() + units.ToPixelsY(3));

    struct Case {
        const char* what;
        const CHVDoc* document;
        const CRecordLock* lock;
    };
    // Each case has one reason for the compact form and is otherwise like the full dialog or, for
    // the missing lock, simply lacks it: any one of the three is enough.
    const Case cases[] = {
        {"record lock", &unopened, &recordLock},
        {"no document", nullptr, &tableLock},
        {"no lock", &unopened, nullptr},
    };
    // The text column moves from x 36 to the margin at 7, which is 29 units, and the first
    // remaining line from y 40 to 7, which is 33. The dialog must shrink by the same amounts, or
    // OK would lose its distance to the edges.
    const int left = units.ToPixelsX(36 - 7);
    const int up = units.ToPixelsY(40 - 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLockedDlg compact(c.document, c.lock, 4);
        ShowNow(&compact);
        EXPECT_EQ(compact.size(), full.size() - QSize(left, up));
        // One image pixel per widget pixel is what lets TextBounds compare the picture with the
        // controls' geometry.
        EXPECT_EQ(compact.grab().size(), compact.size());
        EXPECT_FALSE(NBFindControl(&compact, CLockedDlg::kIdMessage)->isVisible());
        EXPECT_FALSE(NBFindControl(&compact, CLockedDlg::kIdIcon)->isVisible());
        // "Locked by:" starts the text at the template's margin now.
        const QRect lockedBy = units.ToPixels(QRect(7, 7, 50, 8));
        text = TextBounds(compact);
        EXPECT_GE(text.left(), lockedBy.left());
        EXPECT_LE(text.left(), lockedBy.left() + units.ToPixelsX(2));
        EXPECT_GE(text.top(), lockedBy.top());
        EXPECT_LE(text.top(), lockedBy.top() + units.ToPixelsY(3));
        const QRect ok = NBFindControl(&compact, CLockedDlg::kIdOk)->geometry();
        EXPECT_EQ(ok, NBFindControl(&full, CLockedDlg::kIdOk)->geometry().translated(-left, -up));
        EXPECT_TRUE(compact.rect().contains(ok));
    }

    // Without a lock nothing is known: the values keep "<unknown>".
    CLockedDlg unknown(&unopened, nullptr, 4);
    EXPECT_EQ(qobject_cast<QLabel*>(NBFindControl(&unknown, CLockedDlg::kIdDate))->text(),
              QStringLiteral("<unknown>"));
    // This dialog is never shown, so isVisible would be false for every control; isVisibleTo asks
    // whether the control would appear if the dialog did.
    EXPECT_FALSE(NBFindControl(&unknown, CLockedDlg::kIdOwnSession)->isVisibleTo(&unknown));
}

TEST(LockedDlgTest, OkHasTheFocusAndEnterAndEscapeClose) {
    CRecordLock lock(12, NBKindCode("dfct"), 3, 9);
    const std::pair<int, int> keys[] = {{Qt::Key_Return, QDialog::Accepted},
                                        {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& [key, result] : keys) {
        // A new dialog for each key, since either key closes it. OK must hold the focus from the
        // start, as the key goes to whatever control has it.
        CLockedDlg dialog(nullptr, &lock, 4);
        ShowNow(&dialog);
        EXPECT_EQ(FocusId(), CLockedDlg::kIdOk);
        EXPECT_TRUE(
            qobject_cast<QPushButton*>(NBFindControl(&dialog, CLockedDlg::kIdOk))->isDefault());
        KeyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), result);
    }
}

}  // namespace nb_project_dialogs_test
