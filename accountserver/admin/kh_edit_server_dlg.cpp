/*
 * Lets the user enter or change the name, address and port of one saved account server. exec()
 * calls Initialize(), which fills the fields from the found server's row, from the saved entry or
 * with the default port, and then runs the modal loop. OK reaches accept(), which checks the
 * fields in order and leaves the dialog open at the first one that fails. When they pass, it
 * updates the row, if there is one, and changes the saved entry or adds a new one. Position 0
 * stands for a new entry throughout, so positions in the list count from 1.
 */
#include "accountserver/admin/kh_edit_server_dlg.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidgetItem>

#include "accountserver/admin/forms/kh_available_servers.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_server_entry.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_edit_server_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr int64_t kMaxPort = 65535;

}  // namespace kh_edit_server_dlg

// Reads the number without failing, so the caller judges the range. " +80x" gives 80, "-5" gives
// -5, and "- 5" gives 0 because the digits must follow the sign directly.
int64_t KHPortFromText(const CNBString& text) {
    const char* p = text.GetText();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping at the first value past INT32_MAX keeps the multiplication far inside int64
        // however many digits follow. "99999999999" becomes 2147483648, which accept() still
        // rejects as above 65535.
        if (value > INT32_MAX) {
            value = static_cast<int64_t>(INT32_MAX) + 1;
            break;
        }
    }
    return negative ? -value : value;
}

CKHEditServerDlg::CKHEditServerDlg(CKHAdminDoc* doc, int position, QWidget* parent, QWidget* owner2,
                                   QTreeWidgetItem* availableRow)
    : KHEditServer(parent, "Edit Keyholm", true, kh_edit_server_dlg::kFlags),
      m_pDoc(doc),
      m_nPosition(position),
      m_pOwner2(owner2),
      m_pAvailable(availableRow) {}

CKHServerEntryList* CKHEditServerDlg::ServerList() const {
    return m_pDoc != nullptr ? m_pDoc->GetServerList() : nullptr;
}

// The fields are set up on each run, so a dialog run twice starts from the stored values and not
// from what was typed before.
int CKHEditServerDlg::exec() {
    Initialize();
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHEditServerDlg::Initialize() {
    const bool isNew = m_nPosition == 0;
    setWindowTitle(isNew ? QStringLiteral("Add Keyholm") : QStringLiteral("Edit Keyholm"));
    // A found server's address and port are what answered: only its name is typed.
    const bool found = isNew && m_pAvailable != nullptr;
    m_lineeditAddress->setEnabled(!found);
    m_lineeditPort->setEnabled(!found);

    // Keep the width, take the laid-out height.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // Lets pending events, layout requests among them, run before the size hint is read for the
    // new height.
    QCoreApplication::processEvents();
    resize(width(), sizeHint().height());
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    layout()->activate();

    m_lineeditName->clear();
    m_lineeditAddress->clear();
    m_lineeditPort->clear();
    const CKHServerEntryList* servers = ServerList();
    // Position 0 is not looked up, since it means that there is no entry yet.
    const CKHServerEntry* entry = !isNew && servers != nullptr
                                      ? servers->GetAt(static_cast<ArrayIndexT>(m_nPosition))
                                      : nullptr;
    // The row takes precedence over the saved entry. For a new entry the name stays blank, to be
    // typed by the user.
    if (m_pAvailable != nullptr) {
        m_lineeditAddress->setText(m_pAvailable->text(KHAvailableServers::kColumnAddress));
        m_lineeditPort->setText(m_pAvailable->text(KHAvailableServers::kColumnPort));
        if (!isNew) {
            m_lineeditName->setText(m_pAvailable->text(KHAvailableServers::kColumnName));
        }
    } else if (entry != nullptr) {
        m_lineeditName->setText(NBToQString(entry->GetName()));
        m_lineeditAddress->setText(NBToQString(entry->GetAddress()));
        m_lineeditPort->setText(QString::number(entry->GetPort()));
    } else {
        m_lineeditPort->setText(QString::fromLatin1(kDefaultPort));
    }
}

void CKHEditServerDlg::InputError(const char* text) {
    ShowMessageBox(NBToQString(text), this, QMessageBox::Critical, nullptr,
                   QString::fromLatin1(kErrorCaption));
}

// Tells whether another entry already has this name; without a server list nothing can clash.
bool CKHEditServerDlg::IsDuplicateName(const CNBString& name) const {
    const CKHServerEntryList* servers = ServerList();
    if (servers == nullptr) {
        return false;
    }
    // When an existing entry is edited, its unchanged name would be found in the list as well, so
    // that case is settled before the list is searched.
    if (m_nPosition != 0) {
        const CKHServerEntry* entry = servers->GetAt(static_cast<ArrayIndexT>(m_nPosition));
        // The entry keeping its own name is no duplicate.
        if (entry != nullptr && entry->GetName().Equals(name)) {
            return false;
        }
    }
    return servers->ContainsName(name);
}

// Nothing is written to the row or the list until the last check has passed, so a refused input
// leaves both as they were.
void CKHEditServerDlg::accept() {
    const CNBString name = NBFromQString(m_lineeditName->text());
    const CNBString address = NBFromQString(m_lineeditAddress->text());
    const CNBString portText = NBFromQString(m_lineeditPort->text());
    if (name.IsEmpty()) {
        InputError("Server name is required!");
        return;
    }
    if (IsDuplicateName(name)) {
        CNBString text("Server name ");
        text.Append(name.GetText());
        text.Append(" already exists. Use another name!");
        InputError(text.GetText());
        return;
    }
    if (address.IsEmpty()) {
        InputError("Server address is required!");
        return;
    }
    const int64_t port = KHPortFromText(portText);
    // A text without leading digits, such as "abc", reads as 0 and ends here together with 0
    // itself and negative numbers.
    if (portText.IsEmpty() || port < 1) {
        InputError("Server port must be a positive number!");
        return;
    }
    if (port > kh_edit_server_dlg::kMaxPort) {
        InputError("Server port must be a number between 1 and 65535!");
        return;
    }

    CKHServerEntryList* servers = ServerList();
    // The entry is looked up again at the time of saving and not kept from Initialize(), as the
    // modal loop has run in between.
    CKHServerEntry* entry = m_nPosition != 0 && servers != nullptr
                                ? servers->GetAt(static_cast<ArrayIndexT>(m_nPosition))
                                : nullptr;
    if (m_pAvailable != nullptr) {
        m_pAvailable->setText(KHAvailableServers::kColumnName, m_lineeditName->text());
        // For a new entry from a found row the address and port fields were disabled, so the row
        // already holds these texts. With a saved entry they could be edited and are copied back:
        // "5100abc" is saved, and shown, as 5100.
        if (entry != nullptr) {
            m_pAvailable->setText(KHAvailableServers::kColumnAddress, m_lineeditAddress->text());
            // The port as saved, not the letters typed after its digits.
            m_pAvailable->setText(KHAvailableServers::kColumnPort, QString::number(port));
        }
    }
    // Registry failures are not said: the list follows the store either way.
    if (entry != nullptr) {
        // The entry is changed in place first; SaveAt() then stores it by its position. The cast
        // to int32 loses nothing, because the checks left a port from 1 to 65535.
        entry->SetName(name);
        entry->SetAddress(address);
        entry->SetPort(static_cast<int32_t>(port));
        servers->SaveAt(static_cast<ArrayIndexT>(m_nPosition));
    } else if (servers != nullptr) {
        servers->Add(new CKHServerEntry(name, address, static_cast<int32_t>(port), 0, 0));
    }
    QDialog::accept();
}

void CKHEditServerDlg::keyPressEvent(QKeyEvent* event) {
    // F1 opens the help page and goes no further; other keys, Enter and Escape among them, keep
    // the form's handling.
    if (event->key() == Qt::Key_F1) {
        if (m_pDoc != nullptr) {
            m_pDoc->ShowHelp(kHelpPage, this);
        }
        return;
    }
    KHEditServer::keyPressEvent(event);
}
