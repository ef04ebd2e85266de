/*
 * Edits one LDAP server record through the form's widgets: exec() has Initialize() fill them, and
 * accept() checks them before WriteFields() copies them into the record. Whether a record is added
 * or edited is settled in the constructor by a null pointer, and that choice steers the caption,
 * the defaults and what counts as a change. On an add the record pointer stays null until accept()
 * creates the record. The connection test reads the widgets directly, so it tries what is on
 * screen and leaves the record alone. reject() reuses WriteFields() on a copy to find out whether
 * anything would be lost.
 */
#include "accountserver/admin/kh_setup_ldap_server_dlg.h"

#include <memory>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_edit_server_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_validators.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_setup_ldap_server_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr int kMaxPort = 65535;
// The longest box text, as the server's message is cut into it.
constexpr int kMaxMessage = 1024;

void Limit(QLineEdit* edit, int length) {
    // The edit is the validator's parent, so Qt deletes the validator along with it.
    edit->setValidator(new CQtLengthValidator(length, edit));
}

CNBString Text(const QLineEdit* edit) {
    return NBFromQString(edit->text());
}

// An empty field, or one still holding the other state's default, takes
// the current state's default.
void SwapDefault(QLineEdit* edit, const char* otherDefault, const char* currentDefault) {
    // With the Active Directory box newly ticked, "mail" turns into "E-mail-Addresses", while an
    // attribute the user typed, say "contact", matches neither condition and stays.
    const QString text = edit->text();
    if (text.isEmpty() || text == QLatin1String(otherDefault)) {
        edit->setText(QString::fromLatin1(currentDefault));
    }
}

}  // namespace kh_setup_ldap_server_dlg

// A null server means adding. m_bAdding keeps that fact, because m_pLDAPServer itself stops being
// null once accept() has made a record.
CKHSetupLDAPServerDlg::CKHSetupLDAPServerDlg(QWidget* parent, CKHAdminDoc* doc,
                                             CHVLDAPServer* server)
    : KHSetupLDAPServer(parent, "Add LDAP Server", true, kh_setup_ldap_server_dlg::kFlags),
      m_pLDAPServer(server),
      m_pDoc(doc),
      m_bAdding(server == nullptr) {
    using namespace kh_setup_ldap_server_dlg;
    Limit(m_peditName, kNameLimit);
    Limit(m_peditBase, kBaseLimit);
    Limit(m_peditPHost, kHostLimit);
    Limit(m_peditBHost, kHostLimit);
    Limit(m_peditUserDN, kUserDNLimit);
    Limit(m_peditCustomAttr_Username, kAttributeLimit);
    Limit(m_peditCustomAttr_Email, kAttributeLimit);
    // Unsigned ports: the wire's 16 bits hold 1..65535.
    m_peditPPort->setValidator(
        new CHVLineEditNumericRangeValidator(m_peditPPort, 1, kMaxPort, "primary port"));
    m_peditBPort->setValidator(
        new CHVLineEditNumericRangeValidator(m_peditBPort, 1, kMaxPort, "backup port"));
}

int16_t CKHSetupLDAPServerDlg::PortFromText(const CNBString& text) {
    // Held in 64 bits so that the limits apply before the value is narrowed. Cut to 16 bits first,
    // 70000 would turn into 4464 instead of 65535.
    int64_t port = KHPortFromText(text);
    if (port < 0) {
        port = 0;
    } else if (port > kh_setup_ldap_server_dlg::kMaxPort) {
        port = kh_setup_ldap_server_dlg::kMaxPort;
    }
    // The record's field is signed, so ports above 32767 are stored as negative numbers: 40000
    // becomes -25536 and 65535 becomes -1.
    return static_cast<int16_t>(static_cast<uint16_t>(port));
}

QString CKHSetupLDAPServerDlg::PortText(int16_t port) {
    // Undoes the signed storage: -25536 is shown as 40000. Without the cast the field would show
    // the negative number.
    return QString::number(static_cast<uint16_t>(port));
}

int CKHSetupLDAPServerDlg::exec() {
    Initialize();
    const int32_t result = NBRunModal(*this);
    // Any result other than 1 is reported as 0, so callers can compare with 1 alone.
    return result == 1 ? 1 : 0;
}

// May run more than once, as it is public and exec() calls it again. On an edit, each run puts the
// record's values back over whatever the widgets held.
void CKHSetupLDAPServerDlg::Initialize() {
    setWindowTitle(m_bAdding ? QStringLiteral("Add LDAP Server")
                             : QStringLiteral("Edit LDAP Server"));
    m_peditPassword->setEchoMode(QLineEdit::Password);
    if (!m_bAdding && m_pLDAPServer != nullptr) {
        const CHVLDAPServer& server = *m_pLDAPServer;
        m_peditName->setText(NBToQString(server.GetName()));
        m_peditBase->setText(NBToQString(server.GetBase()));
        m_peditPHost->setText(NBToQString(server.GetHost()));
        m_peditPPort->setText(PortText(server.GetPort()));
        m_peditBHost->setText(NBToQString(server.GetBackupHost()));
        m_peditBPort->setText(PortText(server.GetBackupPort()));
        m_pcheckboxAnonymousBind->setChecked(server.IsAnonymousLogin());
        m_peditUsername->setText(NBToQString(server.GetUserName()));
        m_peditUserDN->setText(NBToQString(server.GetUserDN()));
        m_peditPassword->setText(NBToQString(server.GetPassword()));
        m_pcheckboxIsAD->setChecked(server.IsActiveDirectory());
        m_peditCustomAttr_Username->setText(NBToQString(server.GetUserNameAttribute()));
        m_peditCustomAttr_Email->setText(NBToQString(server.GetEmailAttribute()));
    } else {
        m_pcheckboxAnonymousBind->setChecked(true);
        // Setting a box from code does not emit clicked, so the slot is called by hand. On a new
        // entry it fills the empty attribute fields with the defaults for the box's current state.
        slotIsAD();
    }
    // Needed on both paths, to bring the three logon fields in line with the box just set.
    slotAnonymousBind();

    // UniqueConnection keeps a second Initialize() from connecting again; otherwise one click on
    // Test would run the whole test twice.
    connect(m_pcheckboxAnonymousBind, &QCheckBox::clicked, this,
            &CKHSetupLDAPServerDlg::slotAnonymousBind, Qt::UniqueConnection);
    connect(m_pcheckboxIsAD, &QCheckBox::clicked, this, &CKHSetupLDAPServerDlg::slotIsAD,
            Qt::UniqueConnection);
    connect(m_pbuttonTest, &QPushButton::clicked, this, &CKHSetupLDAPServerDlg::slotTestConnection,
            Qt::UniqueConnection);
}

void CKHSetupLDAPServerDlg::slotAnonymousBind() {
    const bool bind = !m_pcheckboxAnonymousBind->isChecked();
    // Disabling a field keeps its text, so clearing the box again brings the earlier entries back.
    m_peditUsername->setEnabled(bind);
    m_peditUserDN->setEnabled(bind);
    m_peditPassword->setEnabled(bind);
}

void CKHSetupLDAPServerDlg::slotIsAD() {
    // When editing, the attribute names belong to the stored record, and toggling the box must not
    // replace them.
    if (!m_bAdding) {
        return;
    }
    using kh_setup_ldap_server_dlg::SwapDefault;
    if (m_pcheckboxIsAD->isChecked()) {
        SwapDefault(m_peditCustomAttr_Username, kUserNameAttribute, kADUserNameAttribute);
        SwapDefault(m_peditCustomAttr_Email, kEmailAttribute, kADEmailAttribute);
    } else {
        SwapDefault(m_peditCustomAttr_Username, kADUserNameAttribute, kUserNameAttribute);
        SwapDefault(m_peditCustomAttr_Email, kADEmailAttribute, kEmailAttribute);
    }
}

void CKHSetupLDAPServerDlg::Critical(const QString& text) {
    ShowMessageBox(text, this, QMessageBox::Critical, nullptr, windowTitle());
}

// Tries one server with the values on screen. The base and the logon fields are shared by the
// primary and the backup; only host and port differ between the two calls.
bool CKHSetupLDAPServerDlg::TestServer(const QString& host, const QString& port, bool backup) {
    using kh_setup_ldap_server_dlg::Text;
    const bool anonymous = m_pcheckboxAnonymousBind->isChecked();
    const CNBString none;
    bool bound = false;
    CNBString message;
    bool sent = false;
    // Without a document there is nothing to send through. sent then stays false and message
    // empty, which ends in the unknown error box below.
    CKHAdminComms* comms = m_pDoc != nullptr ? m_pDoc->GetComms() : nullptr;
    if (comms != nullptr) {
        // The block limits the life of the wait cursor object, which is gone before a message box
        // can open.
        CHVChangeCursor wait(Qt::WaitCursor);
        CNBString password = anonymous ? none : Text(m_peditPassword);
        sent = comms->ValidateLDAPServerConnection(
            NBFromQString(host), NBFromQString(port), Text(m_peditBase),
            anonymous ? none : Text(m_peditUsername), anonymous ? none : Text(m_peditUserDN),
            password, bound, message);
        // The password has a named variable so that this copy can be wiped as soon as the call
        // returns, whatever its result.
        NBWipeString(password);
    }
    // Both are needed: sent tells that the request went through, bound that the directory accepted
    // the logon.
    if (sent && bound) {
        return true;
    }
    if (message.IsEmpty()) {
        Critical(backup ? QStringLiteral("Unknown error occurred while attempting to verify the "
                                         "backup LDAP Server connection data")
                        : QStringLiteral("Unknown error occurred while attempting to verify the "
                                         "primary LDAP Server connection data"));
    } else {
        const QString format = backup
                                   ? QStringLiteral("Unable to connect to backup LDAP Server: %1")
                                   : QStringLiteral("Unable to connect to primary LDAP Server: %1");
        // The limit applies to the finished text, so the words before the server's message count
        // towards the 1024 characters.
        Critical(format.arg(NBToQString(message)).left(kh_setup_ldap_server_dlg::kMaxMessage));
    }
    return false;
}

void CKHSetupLDAPServerDlg::slotTestConnection() {
    // TestServer() has already shown its own box on failure, so the slot just stops, and the
    // backup is not tried after a failed primary.
    if (!TestServer(m_peditPHost->text(), m_peditPPort->text(), false)) {
        return;
    }
    // A blank backup host means there is no backup to try, even if its port field holds a number.
    if (!m_peditBHost->text().isEmpty() &&
        !TestServer(m_peditBHost->text(), m_peditBPort->text(), true)) {
        return;
    }
    ShowMessageBox(QStringLiteral("Successfully verified LDAP Server connection to both primary "
                                  "and secondary servers"),
                   this, QMessageBox::Information, nullptr, windowTitle());
}

// Checks nothing itself; accept() does that beforehand. Because it takes the target as a
// parameter, the same code fills the real record and the copy in HasChanges(), so a field added
// here is stored and also reaches the comparison.
void CKHSetupLDAPServerDlg::WriteFields(CHVLDAPServer& server) const {
    using kh_setup_ldap_server_dlg::Text;
    server.SetName(Text(m_peditName).GetText());
    server.SetBase(Text(m_peditBase).GetText());
    server.SetHost(Text(m_peditPHost).GetText());
    server.SetPort(PortFromText(Text(m_peditPPort)));
    server.SetBackupHost(Text(m_peditBHost).GetText());
    // A blank port becomes 0. It is shown as "0" on the next edit and read back as 0, so it does
    // not count as a change.
    server.SetBackupPort(PortFromText(Text(m_peditBPort)));
    server.SetAnonymousLogin(m_pcheckboxAnonymousBind->isChecked());
    server.SetUserName(Text(m_peditUsername).GetText());
    server.SetUserDN(Text(m_peditUserDN).GetText());
    CNBString password = Text(m_peditPassword);
    server.SetPassword(password.GetText());
    // Must stay after SetPassword(), which reads this buffer.
    NBWipeString(password);
    server.SetActiveDirectory(m_pcheckboxIsAD->isChecked());
    server.SetUserNameAttribute(Text(m_peditCustomAttr_Username).GetText());
    server.SetEmailAttribute(Text(m_peditCustomAttr_Email).GetText());
}

// Every check comes before the first write, so a refused OK leaves the record as it was and the
// dialog open.
void CKHSetupLDAPServerDlg::accept() {
    if (m_peditName->text().isEmpty()) {
        Critical(QStringLiteral("You must give this server a name."));
        return;
    }
    if (m_peditPHost->text().isEmpty() || m_peditPPort->text().isEmpty()) {
        Critical(
            QStringLiteral("You must give primary Host and Port information for this server."));
        return;
    }
    // The logon checks form one chain, so at most one box appears per OK. A blank username is put
    // to the user as a question; with a username, a blank distinguished name is refused and a
    // blank password is a question again.
    if (!m_pcheckboxAnonymousBind->isChecked()) {
        if (m_peditUsername->text().isEmpty()) {
            if (!AskYesNo(QStringLiteral("You must set a username if you want to use secure "
                                         "authentication. \nA blank username will result in "
                                         "simple authentication with the LDAP server.\nAre you "
                                         "sure you want to use simple authentication?"),
                          this, true, windowTitle())) {
                return;
            }
        } else if (m_peditUserDN->text().isEmpty()) {
            Critical(
                QStringLiteral("You must give a user distinguished name if you do not want to "
                               "use anonymous binding."));
            return;
        } else if (m_peditPassword->text().isEmpty()) {
            if (!AskYesNo(QStringLiteral("You have not given a password for authentication. If "
                                         "the given username requires a \nnon-blank password, "
                                         "connecting to this server will fail. \nAre you sure you "
                                         "want to use a blank password?"),
                          this, true, windowTitle())) {
                return;
            }
        }
    }
    if (m_pLDAPServer == nullptr) {
        // Created only after all checks have passed, so a cancelled add leaves no record for the
        // caller to delete. From here on the new record belongs to the caller.
        m_pLDAPServer = new CHVLDAPServer;
    }
    WriteFields(*m_pLDAPServer);
    QDialog::accept();
}

bool CKHSetupLDAPServerDlg::HasChanges() const {
    if (m_bAdding || m_pLDAPServer == nullptr) {
        // The attribute fields and the anonymous box hold defaults from the start, so on an add
        // only these three fields tell whether the user has entered something.
        return !m_peditName->text().isEmpty() || !m_peditBase->text().isEmpty() ||
               !m_peditPHost->text().isEmpty();
    }
    // The widgets are compared by way of a record, so they pass through the same conversions as on
    // OK. A port typed as 70000 over a stored 65535 is cut to the same value and is no change.
    std::unique_ptr<CHVLDAPServer> copy = m_pLDAPServer->CreateCopy();
    if (!copy) {
        // If no copy can be made, changes are assumed: asking once too often is better than
        // dropping entries silently.
        return true;
    }
    WriteFields(*copy);
    return !copy->IsSameAs(*m_pLDAPServer);
}

void CKHSetupLDAPServerDlg::reject() {
    // The question comes only when something would be lost. QDialog also sends Escape and the
    // window's close button through reject(), so they ask as well, and answering no keeps the
    // dialog open.
    if (HasChanges() && !AskYesNo(QStringLiteral("Are you sure you want to discard all changes?"),
                                  this, false, windowTitle())) {
        return;
    }
    QDialog::reject();
}

void CKHSetupLDAPServerDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (m_pDoc != nullptr) {
            m_pDoc->ShowHelp(kHelpPage, this);
        }
        // F1 ends here even without a document. Other keys go on to the base class, where QDialog
        // handles Enter and Escape.
        return;
    }
    KHSetupLDAPServer::keyPressEvent(event);
}
