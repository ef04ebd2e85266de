// The find dialog: the fields it offers under field security, what OK
// answers, the caller's check box and note, and the keyboard.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/issues/bulk_change_test_support.h"
#include "client/issues/find_defect_dlg.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"

namespace nb_find_defect_dlg_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_defect_fields_test::NBDefectFieldsProject;
using nb_focus_walk::FocusId;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;
using Dlg = CFindDefectDlg;

QComboBox* Fields(QWidget* dialog) {
    return qobject_cast<QComboBox*>(NBFindControl(dialog, Dlg::kIdFieldList));
}

// Pairs each label with its item data, as in "All Notes|2", so a choice value attached to the
// wrong label fails as well.
std::vector<std::string> Entries(QWidget* dialog) {
    std::vector<std::string> entries;
    QComboBox* fields = Fields(dialog);
    for (int i = 0; i < fields->count(); ++i) {
        entries.push_back(fields->itemText(i).toStdString() + "|" +
                          std::to_string(fields->itemData(i).toInt()));
    }
    return entries;
}

class FindDefectDlgTest : public nb_bulk_dialogs_test::NBBulkDialogsTest {};

TEST_F(FindDefectDlgTest, OffersOnlyTheFieldsTheUserMaySee) {
    // Fields 2, 54 and 87 are the summary, the description and the notes. Hiding 54 must leave
    // "All Notes" with choice 2 although it moves up to index 1. Hiding all three must leave an
    // empty list.
    const struct {
        std::vector<int32_t> hidden;
        std::vector<std::string> entries;
    } cases[] = {
        {{}, {"Summary|0", "Description|1", "All Notes|2"}},
        {{54}, {"Summary|0", "All Notes|2"}},
        {{2, 87}, {"Description|1"}},
        {{2, 54, 87}, {}},
    };
    for (const auto& c : cases) {
        NBDefectFieldsProject project;
        for (const int32_t field : c.hidden) {
            // The rules go into the project before the document is built from it below, and the
            // dialog reads them through that document when it is first shown.
            project.security.emplace_back(field, kFieldSecurityEdit, kFieldAccessHidden);
        }
        NBDefectFieldsDocument doc(project);
        Dlg dialog(&doc.Doc(), nullptr);
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(Entries(&shown), c.entries);
            // Qt uses -1 for a list without a current entry, which is the state OnOK tests for.
            EXPECT_EQ(Fields(&shown)->currentIndex(), c.entries.empty() ? -1 : 0);
            qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdFind))->click();
            // Nothing to search in: Find does nothing, Cancel is the way out.
            if (c.entries.empty()) {
                EXPECT_TRUE(shown.isVisible());
                shown.reject();
            }
        });
        // With fields on offer the click on Find has already ended the dialog with OK. With none
        // the click is ignored, and the explicit reject supplies the Cancel result.
        EXPECT_EQ(NBRunModal(dialog), c.entries.empty() ? kIdCancel : kIdOk);
    }
}

TEST_F(FindDefectDlgTest, FindAnswersTheTextTheChosenFieldAndTheBox) {
    NBDefectFieldsProject project;
    // Hiding the description makes index and choice differ: "All Notes" is entry 1 but must be
    // answered as choice 2. Returning the index by mistake would give kChoiceDescription.
    project.security.emplace_back(54, kFieldSecurityEdit, kFieldAccessHidden);
    NBDefectFieldsDocument doc(project);
    NBFindDefectQuery query;
    query.strText = "crash";
    query.bCanBaseOnFilter = true;
    m_runner.Queue([](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Find Defects");
        auto* text = qobject_cast<CNBEdit*>(NBFindControl(&shown, Dlg::kIdSearchText));
        // The last find's text, all of it selected so that typing replaces it.
        EXPECT_EQ(text->text().toStdString(), "crash");
        EXPECT_EQ(text->selectedText().toStdString(), "crash");
        EXPECT_EQ(FocusId(), Dlg::kIdSearchText);
        // Typed over the selected "crash". Had the selection been lost, the answer would contain
        // both words and not just "hang".
        KeyClicks(text, QStringLiteral("hang"));
        Fields(&shown)->setCurrentIndex(1);  // "All Notes"
        qobject_cast<CNBButton*>(NBFindControl(&shown, Dlg::kIdBasedOnFilter))->click();
        // Enter in the edit reaches Find because that is the default button, so this also covers
        // closing by keyboard.
        KeyClick(text, Qt::Key_Return);
    });
    ASSERT_TRUE(NBRunFindDefectDlg(doc.Doc(), query));
    EXPECT_STREQ(query.strText.GetText(), "hang");
    EXPECT_EQ(query.nFieldChoice, Dlg::kChoiceNotes);
    EXPECT_TRUE(query.bBaseOnFilter);
}

TEST_F(FindDefectDlgTest, TheCallerDecidesTheBoxAndTheNote) {
    NBDefectFieldsDocument doc;
    const char* full =
        "This cannot be applied to the current filter since it contains the maximum number of "
        "restrictions.";
    const struct {
        bool enabled;
        const char* note;
    } cases[] = {{false, ""}, {false, full}, {true, ""}};
    // The note and the enabling of the box are independent: the box may be disabled with an empty
    // note, and the dialog shows whatever text it is given.
    for (const auto& c : cases) {
        NBFindDefectQuery query;
        query.bCanBaseOnFilter = c.enabled;
        query.strReason = c.note;
        m_runner.Queue([&](QDialog& shown) {
            auto* box = qobject_cast<CNBButton*>(NBFindControl(&shown, Dlg::kIdBasedOnFilter));
            EXPECT_EQ(box->isEnabled(), c.enabled);
            auto* note = qobject_cast<QLabel*>(NBFindControl(&shown, Dlg::kIdNote));
            EXPECT_EQ(note->text().toStdString(), c.note);
            EXPECT_EQ(note->textFormat(), Qt::PlainText);
            shown.reject();
        });
        // Every run ends in reject, which must come back as false.
        EXPECT_FALSE(NBRunFindDefectDlg(doc.Doc(), query));
    }
}

TEST_F(FindDefectDlgTest, KeyboardWalksTheControlsAndEscapeCancels) {
    NBDefectFieldsDocument doc;
    NBFindDefectQuery query;
    // A disabled box is skipped by Tab, so the box has to be enabled to appear in the walk below.
    query.bCanBaseOnFilter = true;
    query.strText = "kept";
    m_runner.Queue([](QDialog& shown) {
        // The walk starts in the text edit, which has the focus on opening, and not in the field
        // list, the first control of the tab order. Six entries cover the five controls and the
        // return to the start.
        EXPECT_EQ(TabWalk(6),
                  (std::vector<int32_t>{Dlg::kIdSearchText, Dlg::kIdBasedOnFilter, Dlg::kIdFind,
                                        Dlg::kIdCancel, Dlg::kIdFieldList, Dlg::kIdSearchText}));
        EXPECT_TRUE(qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdFind))->isDefault());
        KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(NBRunFindDefectDlg(doc.Doc(), query));
    // Cancelling must not write to the query, so the text the caller put in is still there.
    EXPECT_STREQ(query.strText.GetText(), "kept");
}

}  // namespace nb_find_defect_dlg_test
