/*
 * Runs a small modal dialog that edits one label. The caller sets description and label first;
 * DoModal starts the run, the first showEvent copies both texts into the controls, and accept
 * checks the typed text and stores it for GetLabel. Cancelling leaves the stored label as it was.
 */
#include "client/config/labels/edit_field_label_value_dlg.h"

#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"

CEditFieldLabelValueDlg::CEditFieldLabelValueDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    // The size is given in dialog units of the dialog's font, so the window grows with the font as
    // its controls do.
    setFixedSize(units.ToPixelsX(230), units.ToPixelsY(64));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Description:", QRect(7, 9, 46, 8));
    m_pDescription = t.Place(new CNBStatic(this), kIdDescription, QRect(56, 9, 167, 8));
    m_pDescription->setTextFormat(Qt::PlainText);
    t.Label(0, "Field Label:", QRect(7, 26, 46, 8));
    m_pLabel = t.NBEdit(kIdLabel, QRect(56, 24, 167, 12));
    NBLimitTextBytes(m_pLabel, kLabelLimit);
    CNBButton* ok = t.Button(kIdOk, "OK", QRect(119, 43, 50, 14));
    // Makes Enter in the label box act as OK and so go through the same check.
    ok->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(173, 43, 50, 14));
    setTabOrder(m_pLabel, ok);
    setTabOrder(ok, cancel);
    connect(ok, &QPushButton::clicked, this, &CEditFieldLabelValueDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CEditFieldLabelValueDlg::reject);
    NBBindConfigHelp(*this, kHelpTopic);
}

CEditFieldLabelValueDlg::~CEditFieldLabelValueDlg() = default;

int32_t CEditFieldLabelValueDlg::DoModal() {
    if (m_strDescription.IsEmpty() || m_strLabel.IsEmpty()) {
        return kConfigNotShown;
    }
    // Reset on each run, so a dialog object used again loads the texts set since its last run.
    m_bInitialised = false;
    // The modal run handles events, and the dialog may be destroyed during it. The pointer then
    // turns null, and the call ends as cancelled without touching a member.
    QPointer<CEditFieldLabelValueDlg> self(this);
    const int32_t result = NBRunModal(*this);
    return self != nullptr && result == kIdOk ? kIdOk : kIdCancel;
}

void CEditFieldLabelValueDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog hidden and shown again during one run gets here twice; filling the box again would
    // overwrite what the user has typed.
    if (m_bInitialised) {
        return;
    }
    m_bInitialised = true;
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pDescription->setText(NBToQString(m_strDescription));
    m_pLabel->SetText(m_strLabel);
    m_pLabel->setFocus();
    m_pLabel->selectAll();
}

bool CEditFieldLabelValueDlg::ValidateLabel(CNBString& label) const {
    // Trims the caller's own string, so the text accept stores is the one checked here. A label of
    // blanks alone becomes empty and is refused.
    label.Trim();
    if (label.IsEmpty()) {
        CNBString text;
        // The size covers the whole message: sizeof counts the terminator as well as the two bytes
        // of %s that the description replaces.
        text.Format(static_cast<int32_t>(sizeof(kBlankLabelText)) + m_strDescription.GetLength(),
                    kBlankLabelText, m_strDescription.GetText());
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        return false;
    }
    // The labels go into texts that are HTML or hold label macros.
    for (const char refused : {'<', '>', '%', '&'}) {
        const char one[2] = {refused, '\0'};
        // The position starts at 0 for each character, so the whole label is searched each time.
        // The first hit ends the check, and a label with several refused characters brings up one
        // message.
        int32_t position = 0;
        if (label.Find(one, position, false)) {
            NBMessageBox(kBadCharactersText, kMbOk | kMbIconExclamation);
            return false;
        }
    }
    return true;
}

void CEditFieldLabelValueDlg::accept() {
    CNBString label = m_pLabel->GetText();
    if (!ValidateLabel(label)) {
        m_pLabel->setFocus();
        // Leaves without calling the base class, so the dialog stays open with the typed text and
        // the stored label is unchanged.
        return;
    }
    // Stored before the base class closes the dialog, so the label is ready when DoModal returns.
    m_strLabel = label;
    QDialog::accept();
}
