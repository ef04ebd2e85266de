#include "accountserver/admin/kh_login_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_change_password_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/admin/kh_setup_server_dlg.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_login_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr char kCaption[] = "Login error";

}  // namespace kh_login_dlg

CKHLoginDlg::CKHLoginDlg(CKHAdminDoc* doc, QWidget* parent)
    : KHLogin(parent, "Keyholm Login", true, kh_login_dlg::kFlags), m_pDoc(doc) {
    setWindowIcon(AdminIcon(GetAdminIcons().m_pApplication));
    connect(m_buttonSetup, &QPushButton::clicked, this, &CKHLoginDlg::slotSetupServer);
    connect(m_buttonConnect, &QPushButton::clicked, this, &CKHLoginDlg::slotConnect);
    connect(m_buttonHelp, &QPushButton::clicked, this, &CKHLoginDlg::slotHelp);
}

int CKHLoginDlg::exec() {
    Initialize();
    if (m_comboServer->count() == 0) {
        CKHSetupServerDlg setup(m_pDoc, nullptr);
        if (setup.exec() != QDialog::Accepted) {
            return QDialog::Rejected;
        }
        FillServerCombo();
    }
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHLoginDlg::Initialize() {
    setWindowTitle(QStringLiteral("Keyholm Login"));
    // Laid out once at its size hint, then free to follow its contents.
    m_pTopLayout->setSizeConstraint(QLayout::SetNoConstraint);
    QCoreApplication::processEvents();
    resize(sizeHint());
    m_pTopLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
    m_pTopLayout->activate();
    FillServerCombo();
}

void CKHLoginDlg::FillServerCombo() {
    m_comboServer->clear();
    CKHServerEntryList* servers = m_pDoc != nullptr ? m_pDoc->GetServerList() : nullptr;
    if (servers != nullptr) {
        for (uint32_t position = 1; position <= servers->GetCount(); ++position) {
            if (const CKHServerEntry* entry = servers->GetAt(position)) {
                m_comboServer->addItem(NBToQString(entry->GetName()));
            }
        }
    }
    if (m_comboServer->count() > 0) {
        m_comboServer->setCurrentIndex(0);
    }
    // Nothing to connect to until a server is saved.
    m_buttonConnect->setEnabled(m_comboServer->count() > 0);
}

void CKHLoginDlg::ShowLoginError(const QString& text) {
    ShowMessageBox(text, this, QMessageBox::Critical, nullptr,
                   QString::fromLatin1(kh_login_dlg::kCaption));
}

void CKHLoginDlg::slotSetupServer() {
    CKHSetupServerDlg setup(m_pDoc, this);
    if (setup.exec() == QDialog::Accepted) {
        FillServerCombo();
    } else {
        reject();
    }
}

void CKHLoginDlg::slotConnect() {
    if (m_pDoc == nullptr || m_pDoc->GetComms() == nullptr) {
        return;
    }
    CKHAdminComms& comms = *m_pDoc->GetComms();
    if (!comms.HandleInitialization()) {
        ShowLoginError(NBToQString(comms.GetLastErrorText()));
        reject();
        return;
    }
    const CNBString userName = NBFromQString(m_lineeditUsername->text());
    const CNBString serverName = NBFromQString(m_comboServer->currentText());
    CKHServerEntryList* servers = m_pDoc->GetServerList();
    const CKHServerEntry* server = servers != nullptr ? servers->FindByName(serverName) : nullptr;
    // Only an emptied list leaves no entry of the chosen name; Connect is
    // disabled then.
    if (server == nullptr) {
        return;
    }
    comms.SetUserName(userName);
    {
        CNBString password = NBFromQString(m_lineeditPassword->text());
        comms.SetPassword(password);
        NBWipeString(password);
    }
    comms.SetServerAddress(server->GetAddress());
    comms.SetPort(server->GetPort());

    int32_t flags = 0;
    bool answered = false;
    {
        const CHVChangeCursor wait(Qt::WaitCursor);
        answered = comms.GetServerDbStatusFromServer(flags);
    }
    if (!answered) {
        ShowLoginError(NBToQString(comms.GetLastErrorText()));
        return;
    }
    m_pDoc->SetServerDbStatus(flags);
    if ((flags & kServerDbUnusable) != 0) {
        reject();
        return;
    }
    if (userName.IsEmpty()) {
        ShowLoginError(QStringLiteral("Blank username is not allowed!"));
        return;
    }
    bool loggedOn = false;
    {
        const CHVChangeCursor wait(Qt::WaitCursor);
        loggedOn = comms.VerifyConnection();
    }
    if (loggedOn) {
        accept();
        return;
    }
    ShowLoginError(NBToQString(comms.GetLastErrorText()));
    if (comms.GetLastStatus() != kStatusPasswordExpired) {
        comms.Reset();
        return;
    }
    CKHChangePasswordDlg change(m_pDoc, this, userName);
    if (change.exec() == QDialog::Accepted) {
        accept();
        return;
    }
    comms.Reset();
    reject();
}

void CKHLoginDlg::slotHelp() {
    if (m_pDoc != nullptr) {
        m_pDoc->ShowHelp(kHelpPage, this);
    }
}

void CKHLoginDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && m_pDoc != nullptr) {
        slotHelp();
        event->accept();
        return;
    }
    KHLogin::keyPressEvent(event);
}
