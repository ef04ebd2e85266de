/*
 * Takes a destination for the server database, checks it, starts the conversion on the server and
 * follows it in a status dialog. SetLocation copies the starting location, and Prepare fills the
 * controls from it and records what they show, so that Cancel can tell whether the administrator
 * changed anything. OnOK reads the controls back into m_destination, and each check that fails
 * returns with the dialog still open. StartConversion sends that same location and may first have
 * missing tables created in it; the result of the status dialog then becomes the result of this
 * one.
 */
#include "serveradmin/storage/conv_serv_db_dest_dlg.h"

#include <memory>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "messages/admin/server_location_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/choose_rdbms_vendor_dlg.h"
#include "serveradmin/storage/conv_serv_db_status_dlg.h"

CConvServDbDestDlg::CConvServDbDestDlg(QWidget* parent, int32_t pollMs)
    : QDialog(parent), m_fields(*this, kIdDirectory), m_nPollMs(pollMs) {
    setWindowTitle(QString::fromLatin1(kCaption));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(260), units.ToPixelsY(214));
    auto* intro = new CNBStatic(this);
    intro->setText(QString::fromLatin1(kIntro));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    NBSetControlId(intro, kIdIntro);
    intro->setGeometry(units.ToPixels(QRect(7, 7, 246, 18)));
    m_fields.CreateControls();
    auto button = [&](int32_t id, const char* text, int32_t left) {
        auto* made = new CNBButton(this);
        made->setText(QString::fromLatin1(text));
        NBSetControlId(made, id);
        made->setGeometry(units.ToPixels(QRect(left, 193, 50, 14)));
        // Buttons in a QDialog are auto-default at first, so Enter would press whichever has the
        // focus. With this off, only OK, made the default below, answers Enter from the other
        // fields.
        made->setAutoDefault(false);
        return made;
    };
    CNBButton* ok = button(kIdOk, "OK", 95);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(button(kIdCancel, "Cancel", 149), &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(button(kIdHelp, "Help", 203), &QPushButton::clicked, this,
            [] { NBAdminApp().WinHelp(kHelpPage); });
}

// Call this before Prepare, which fills the controls a single time; a location set later would not
// reach them.
void CConvServDbDestDlg::SetLocation(const CServerDbLocation& location) {
    location.CopyTo(m_destination);
    m_given.Reset();
    m_destination.WriteMembersToReqBuffer(m_given);
}

void CConvServDbDestDlg::Prepare() {
    // The guard keeps a second call from refilling the controls over what has been typed and from
    // moving the starting point for HasChanges.
    if (m_bPrepared) {
        return;
    }
    m_bPrepared = true;
    // A native server database cannot become another native one.
    m_fields.Fill(m_destination, m_pDataSources, m_nServerOSType == 1,
                  m_destination.m_nType != CServerDbLocation::kNative);
    m_fields.ApplyType(m_destination.m_nType);
    if (auto* note = qobject_cast<QLabel*>(NBFindControl(this, CServerDbLocationFields::kIdNote))) {
        note->clear();
    }
    // The selected type can differ from the location's own, as when a native location finds no
    // native entry in the list, so the fields are set up again for what is really selected.
    ApplySelectedType();
    // Changes are the administrator's: a native start shown as the first
    // RDBMS type, the only ones it may go to, is not one.
    CServerDbLocation shown;
    // Starting from a full copy keeps the members that the controls do not set equal on both sides
    // of the later comparison.
    m_destination.CopyTo(shown);
    ReadControls(shown);
    m_given.Reset();
    shown.WriteMembersToReqBuffer(m_given);
}

int32_t CConvServDbDestDlg::DoModal() {
    Prepare();
    return NBRunModal(*this);
}

void CConvServDbDestDlg::ApplySelectedType() {
    m_fields.ApplyType(m_fields.GetSelectedType());
}

bool CConvServDbDestDlg::HasChanges(bool readFirst) {
    if (readFirst) {
        ReadControls(m_destination);
    }
    // Comparing reads through the buffer, so it is rewound each time; HasChanges can run more than
    // once when the Cancel question is answered with Cancel.
    m_given.RewindToBody();
    return m_destination.ReadAndCompare(m_given, true);
}

bool CConvServDbDestDlg::IsNotProjectConnection(const CServerDbLocation& location) const {
    if (!location.IsRDBMS()) {
        return true;
    }
    // With no connection list there is nothing to compare with, and the answer is false, so OnOK
    // turns down an RDBMS destination.
    if (m_pConnections == nullptr) {
        return false;
    }
    CNBDbRDBMSConnection entered;
    location.CopyToRDBMSConnection(entered);
    // The list counts from 1, so the last index is GetCount() itself.
    for (ArrayIndexT i = 1; i <= m_pConnections->GetCount(); ++i) {
        const CNBDbRDBMSConnection* connection = m_pConnections->GetConnectionAt(i);
        if (connection != nullptr && entered.IsSameDataSource(*connection)) {
            return false;
        }
    }
    return true;
}

void CConvServDbDestDlg::OnOK() {
    ReadControls(m_destination);
    CNBString problem;
    if (!m_destination.ValidateEntries(problem)) {
        NBMessageBox(problem, kMbOk | kMbIconExclamation);
        return;
    }
    if (!IsNotProjectConnection(m_destination)) {
        NBMessageBox(kProjectConnectionClash, kMbOk | kMbIconExclamation);
        return;
    }
    // The question comes after the entry checks and right before the request, so No leaves the
    // server untouched and the entries in place.
    if (NBMessageBox(kBeginQuestion, kMbYesNo | kMbIconExclamation) != kIdYes) {
        return;
    }
    if (!StartConversion()) {
        return;
    }
    CConvServDbStatusDlg status(this, m_nPollMs);
    status.SetSession(m_destination);
    const int32_t result = status.DoModal();
    // Once an end request has been sent, the flag stays set over later runs, while the polling
    // flag below tells of the latest run alone.
    m_bEndRequestSent = m_bEndRequestSent || status.EndRequestSent();
    m_bPollingAborted = status.PollingAborted();
    if (result == 1) {
        m_nUsedConverted = status.GetUsedConverted();
        // The cast gives null under any other parent, and the value is then kept in this dialog
        // alone.
        if (auto* sheet = qobject_cast<COptionDlg*>(parentWidget())) {
            sheet->m_bUsedConverted = m_nUsedConverted != 0;
        }
    }
    done(result);
}

// Returns true once the server has accepted the request. Each round builds a new request from
// m_destination, because the table dialog may have written a vendor into it since the last one.
bool CConvServDbDestDlg::StartConversion() {
    for (;;) {
        CNBReqAdminConvertServerDb request;
        m_destination.CopyTo(request.m_destination);
        std::unique_ptr<CNBRequest> answer;
        if (NBAdminApp().Transact(&request, answer)) {
            return true;
        }
        // The cast also gives null when there is no answer at all, which then goes to the general
        // failure text below.
        const auto* refusal = dynamic_cast<const CNBReqAdminConvertServerDbResp*>(answer.get());
        if (refusal != nullptr && refusal->WasRefused() && refusal->m_nResult == 2) {
            // An RDBMS without the server tables: make them, then try again.
            CChooseRDBMSVendorDlg tables(this);
            // With 0 the tables are created without default rows, since the conversion brings the
            // rows.
            tables.SetLocation(&m_destination, 0);
            // Cancel and a failed creation both end the attempt here with no further message, as
            // the table dialog has already shown its own failure text.
            if (tables.DoModal() != 1) {
                return false;
            }
            continue;
        }
        CNBString text;
        NBAdminApp().GetFailureText(answer.get(), text);
        NBMessageBox(text);
        return false;
    }
}

void CConvServDbDestDlg::OnCancel() {
    if (HasChanges(true)) {
        const int32_t answer = NBMessageBox(kChangesQuestion, kMbYesNoCancel | kMbIconQuestion);
        if (answer == kIdYes) {
            // Yes means start the conversion, with all the checks of OnOK; if one of them fails,
            // the dialog stays open as it does after the answer Cancel.
            OnOK();
        } else if (answer == kIdNo) {
            done(2);
        }
        return;
    }
    done(2);
}

void CConvServDbDestDlg::OnTest() {
    m_fields.OnTest();
}

void CConvServDbDestDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
