// The renumber dialog: the signature comes before the number is read, a
// refused signature keeps the dialog, running out of attempts logs off.

#include <gtest/gtest.h>

#include <QPushButton>

#include <string>
#include <vector>

#include "client/issues/bulk_change_test_support.h"
#include "client/issues/goto_defect_dlg.h"
#include "client/issues/renumber_dlg.h"
#include "client/shell/dialogs/focus_walk_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"

namespace nb_renumber_dlg_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_focus_walk::TabWalk;
using nb_widget_input::KeyClick;
using nb_widget_input::KeyClicks;
using Dlg = CRenumberDefectsDlg;

CNBEdit* Number(QWidget* dialog) {
    return qobject_cast<CNBEdit*>(NBFindControl(dialog, Dlg::kIdNumber));
}

// Replaces the proposed number by keystrokes and confirms with Return, so the way through the
// default button is tested and not just OnOK. The edit holds ten characters: eleven nines arrive
// as 9999999999, still too large for uint32_t.
void Confirm(QWidget* dialog, const char* typed) {
    CNBEdit* edit = Number(dialog);
    edit->setFocus();
    edit->selectAll();
    KeyClick(edit, Qt::Key_Delete);
    KeyClicks(edit, QString::fromLatin1(typed));
    KeyClick(edit, Qt::Key_Return);
}

class RenumberDefectsDlgTest : public nb_bulk_dialogs_test::NBBulkDialogsTest {};

TEST_F(RenumberDefectsDlgTest, SignsBeforeTheNumberIsChecked) {
    NBDefectFieldsDocument doc;
    // The first two fields steer the signing answer. A result of 0 stands for a dialog still open
    // after Return, which is neither OK nor Cancel.
    const struct {
        bool sign;
        bool runOut;
        const char* typed;
        int32_t result;
        std::vector<std::string> boxes;
        bool loggedOff;
    } cases[] = {
        {true, false, "40", kIdOk, {}, false},
        // Refused: the dialog stays and the number is not looked at.
        {false, false, "0", 0, {}, false},
        {true, false, "0", 0, {CGotoDefectNumberDlg::kRangeText}, false},
        {true, false, "99999999999", 0, {CGotoDefectNumberDlg::kRangeText}, false},
        // Out of attempts: Cancel and the logoff, whatever the number.
        {true, true, "0", kIdCancel, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The rows share one fixture, so the signing record, boxes, events and logoff flag of the
        // row before are cleared. Otherwise the count of one signing request below would fail from
        // the second row on.
        m_signing = {c.sign, c.runOut, {}};
        m_boxes.Clear();
        m_app.m_events.clear();
        NBSetLogoffForced(false);
        int32_t start = 12;
        CElectronicSignature signature;
        int32_t stayed = 0;
        // Queued before the call, which does not return until the dialog closes. A dialog that
        // stayed open is rejected here, or the modal run would not end; stayed tells that case
        // from the Cancel that a logoff causes.
        m_runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(Number(&shown)->text().toStdString(), "12");
            Confirm(&shown, c.typed);
            if (shown.isVisible()) {
                stayed = 1;
                shown.reject();
            }
        });
        const bool ok = NBRunRenumberDefectsDlg(doc.Doc(), nullptr, start, signature);
        EXPECT_EQ(ok, c.result == kIdOk);
        EXPECT_EQ(stayed, c.result == 0 ? 1 : 0);
        // One request in each row, also for the number 0: signing does not depend on what was
        // typed.
        EXPECT_EQ(m_signing.asked.size(), 1u);
        EXPECT_EQ(m_boxes.Texts(), c.boxes);
        EXPECT_EQ(LoggedOff(), c.loggedOff);
        if (ok) {
            EXPECT_EQ(start, 40);
            EXPECT_EQ(signature.GetReservedB(), kSignedOperationRenumber);
        } else {
            EXPECT_EQ(start, 12);
        }
    }
}

TEST_F(RenumberDefectsDlgTest, CaptionAndKeyboard) {
    NBDefectFieldsDocument doc;
    Dlg dialog(&doc.Doc(), nullptr);
    dialog.SetStartNumber(5);
    m_runner.Queue([](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Renumber Defects");
        EXPECT_EQ(Number(&shown)->selectedText().toStdString(), "5");
        EXPECT_EQ(Number(&shown)->maxLength(), 10);
        // The fourth Tab stop is the edit again, so the ring holds just three controls.
        EXPECT_EQ(TabWalk(4), (std::vector<int32_t>{Dlg::kIdNumber, Dlg::kIdOk, Dlg::kIdCancel,
                                                    Dlg::kIdNumber}));
        EXPECT_TRUE(qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdOk))->isDefault());
        KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // Escape cancels without passing through OnOK, hence no signing request.
    EXPECT_EQ(NBRunModal(dialog), kIdCancel);
    EXPECT_TRUE(m_signing.asked.empty());
}

}  // namespace nb_renumber_dlg_test
