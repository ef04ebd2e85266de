/*
 * Lets an administrator edit a server database location in a modal dialog, has the server check it
 * and, when opened at logon, saves it. InitDialog fills the field group from the caller's
 * location, and reading the controls writes straight into that same object, so the caller's data
 * changes while the dialog is still open. A buffer written in SetLocation holds the starting
 * state: changes are measured against it, and cancelling restores from it. OK works in a fixed
 * order: look for changes, check the entries here, ask the server, then save if opened at logon. A
 * refusal in one of the last three steps leaves the dialog open.
 */
#include "serveradmin/storage/specify_db_location_dlg.h"

#include <memory>

#include <QKeyEvent>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "messages/admin/server_location_messages.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/choose_rdbms_vendor_dlg.h"

namespace {

// In dialog units. The button row starts at 192 and is 14 high, so it ends at 206 and leaves 6
// units below it.
constexpr int32_t kLocationDlgHeight = 212;
constexpr int16_t kWindowsServer = 1;

}  // namespace

CSpecifyDbLocationDlg::CSpecifyDbLocationDlg(QWidget* parent)
    : QDialog(parent), m_fields(*this, CServerDbLocationFields::kIdDirectory) {
    setWindowTitle(QString::fromLatin1(kCaption));
    const CNBDialogUnits units(font());
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    auto* intro = new CNBStatic(this);
    intro->setText(QString::fromLatin1(kIntro));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(intro, kIdIntro, QRect(7, 7, 246, 18));
    // Qt's default tab order follows the order of creation, so the fields are made before the
    // buttons.
    m_fields.CreateControls();

    auto* ok = new CNBButton(this);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    place(ok, kIdOk, QRect(95, 192, 50, 14));
    auto* cancel = new CNBButton(this);
    cancel->setText(QStringLiteral("Cancel"));
    // Push buttons in a QDialog are auto-default; left so, a focused Cancel would take Enter away
    // from OK.
    cancel->setAutoDefault(false);
    place(cancel, kIdCancel, QRect(149, 192, 50, 14));
    auto* help = new CNBButton(this);
    help->setText(QStringLiteral("Help"));
    help->setAutoDefault(false);
    place(help, kIdHelp, QRect(203, 192, 50, 14));
    setFixedSize(units.ToPixelsX(CServerDbLocationFields::kWidth),
                 units.ToPixelsY(kLocationDlgHeight));

    connect(ok, &QPushButton::clicked, this, &CSpecifyDbLocationDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSpecifyDbLocationDlg::reject);
    connect(help, &QPushButton::clicked, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

// Keeps the pointer, so the location must outlive the dialog's use of it. The fresh buffer drops
// an earlier snapshot; with null it stays empty and DoModal refuses to run.
void CSpecifyDbLocationDlg::SetLocation(CServerDbLocation* location) {
    m_pLocation = location;
    m_start = CNBReqBuffer();
    if (location != nullptr) {
        location->WriteMembersToReqBuffer(m_start);
    }
}

int32_t CSpecifyDbLocationDlg::DoModal() {
    if (m_pLocation == nullptr) {
        return 3;
    }
    InitDialog();
    return NBRunModal(*this);
}

void CSpecifyDbLocationDlg::InitDialog() {
    m_fields.Fill(*m_pLocation, m_pDataSources, m_nServerOSType == kWindowsServer, true);
    m_fields.GetTypeList()->setFocus();
}

void CSpecifyDbLocationDlg::ReadControls() {
    m_fields.ReadControls(*m_pLocation);
}

// Pass false only when the controls have just been read; otherwise the comparison sees the
// location as it was at the last read.
bool CSpecifyDbLocationDlg::HasChanges(bool readFirst) {
    if (readFirst) {
        ReadControls();
    }
    // Comparing reads through the buffer, and one press of OK can compare several times, so each
    // comparison starts again at the body.
    m_start.RewindToBody();
    return m_pLocation->ReadAndCompare(m_start, true);
}

// The controls are read even at logon, where the comparison is skipped, because the check sends
// the location and not the controls.
bool CSpecifyDbLocationDlg::NeedsCheck() {
    ReadControls();
    return m_bOpenedAtLogon != 0 || HasChanges(false);
}

int16_t CSpecifyDbLocationDlg::CheckOnServer(CNBString& error) {
    error.Assign("");
    if (!NeedsCheck()) {
        return 0;
    }
    CNimbraAdminApp& app = NBAdminApp();
    CNBRequestValidateServerDBLocationChanges check;
    m_pLocation->CopyTo(check.m_location);
    check.m_bSkipInUseCheck = m_bForce != 0;
    check.m_bUnused = m_bOpenedAtLogon != 0;
    std::unique_ptr<CNBRequest> answer;
    if (app.Transact(&check, answer)) {
        return 0;
    }
    const auto* result =
        dynamic_cast<const CNBRequestValidateServerDBLocationChangesResp*>(answer.get());
    // A failed request must not come out as 0, which means usable: no answer, an answer of another
    // type or a value of 0 all become 1.
    const int16_t code = result != nullptr && result->m_nValue != 0 ? result->m_nValue : 1;
    // The two excepted codes lead to a dialog or a question of their own in ValidateAndConfirm, so
    // they need no failure text.
    if (code != kCheckTablesMissing && code != kCheckInUse) {
        app.GetFailureText(answer.get(), error);
    }
    return code;
}

bool CSpecifyDbLocationDlg::ValidateAndConfirm() {
    if (!NeedsCheck()) {
        return true;
    }
    // Yes to the in-use question checks again with the force byte set, so
    // the question comes once.
    for (;;) {
        CNBString error;
        switch (CheckOnServer(error)) {
            case 0:
                return true;
            case kCheckTablesMissing: {
                CChooseRDBMSVendorDlg tables(this);
                tables.SetLocation(m_pLocation, 1);
                // Whatever ends the table dialog other than Cancel counts as consent to go on.
                return tables.DoModal() != kIdCancel;
            }
            case kCheckInUse: {
                CNBString question;
                BuildInUseWarningText(question);
                if (NBMessageBox(question, kMbYesNo | kMbIconExclamation) != kIdYes) {
                    return false;
                }
                m_bForce = 1;
                continue;
            }
            default:
                NBMessageBox(error, kMbOk | kMbIconExclamation);
                return false;
        }
    }
}

bool CSpecifyDbLocationDlg::SaveLocation() {
    CNimbraAdminApp& app = NBAdminApp();
    CNBReqSaveServerDbLocation save;
    m_pLocation->CopyTo(save.m_location);
    save.m_bUnused = m_bForce != 0;
    std::unique_ptr<CNBRequest> answer;
    if (!app.Transact(&save, answer)) {
        CNBString text;
        app.GetFailureText(answer.get(), text);
        NBMessageBox(text, kMbOk);
        return false;
    }
    NBMessageBox(kSaved, kMbOk);
    return true;
}

// Without changes the options sheet gets Cancel and so has nothing to save. At logon even an
// unchanged location goes through the check and the save.
void CSpecifyDbLocationDlg::accept() {
    if (m_bOpenedAtLogon == 0 && !HasChanges(true)) {
        done(kIdCancel);
        return;
    }
    // The entries are checked here before anything reaches the server, so a
    // location the check would refuse is never saved.
    ReadControls();
    CNBString message;
    if (!m_pLocation->ValidateEntries(message)) {
        NBMessageBox(message, kMbOk | kMbIconExclamation);
        return;
    }
    if (!ValidateAndConfirm()) {
        return;
    }
    if (m_bOpenedAtLogon != 0 && !SaveLocation()) {
        return;
    }
    done(kIdOk);
}

// The order matters: the old values are read back first, so that m_nType below is the restored
// type and not the edited one.
void CSpecifyDbLocationDlg::RestoreLocation(bool discarded) {
    m_pLocation->Clear();
    m_start.RewindToBody();
    m_pLocation->ReadMembersFromReqBuffer(m_start);
    if (discarded) {
        m_pLocation->ClearRDBMSEntries(m_pLocation->m_nType);
    }
}

// HasChanges(true) has already written the edits into the caller's location, so each way out that
// drops them must pass RestoreLocation. Yes hands over to accept, which may still keep the dialog
// open.
void CSpecifyDbLocationDlg::reject() {
    const bool changed = HasChanges(true);
    if (changed) {
        const int32_t answer =
            NBMessageBox(kChangesMade, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
        if (answer == kIdYes) {
            accept();
            return;
        }
        if (answer != kIdNo) {
            return;
        }
    }
    if (m_bOpenedAtLogon != 0 && NBMessageBox(kCancelAtLogon, kMbYesNo) != kIdYes) {
        return;
    }
    // The controls were read into the caller's location; it goes back to
    // what it was given as.
    RestoreLocation(changed);
    done(kIdCancel);
}

void CSpecifyDbLocationDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
