/*
 * Runs one logon attempt from the Connect button to a modal result. Connect opens the backend
 * connection and sends the connect request, then checks the server database, then the account
 * server, and only then sends the name and password; each step relies on the one before. Failures
 * the user can retry leave the dialog open, and the other outcomes end it through done() with a
 * code the logon loop reads. The application object holds the connection and the database values,
 * so both outlast the dialog. Combo rows double as indexes into the shared server list, so the two
 * must stay in the same order.
 */
#include "serveradmin/shell/login_dlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>
#include <memory>

#include "client/shell/base/server_dialogs.h"
#include "client/shell/base/server_list.h"
#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "messages/admin/admin_user_messages.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/change_user_password_dlg.h"
#include "serveradmin/shell/login_su_dlg.h"

// The banner lives in the library's own resource file, which nothing else
// would pull out of the archive.
static void NBInitLogonPictures() {
    // The macro declares a function in the scope where it is used, so it has to stay outside the
    // namespace below.
    Q_INIT_RESOURCE(logon_pictures);
}

namespace nb_admin_login_dlg {

// In dialog units, like the other coordinates here; the pixel size follows the font.
constexpr int kDialogWidth = 229;
// Tested as a bit, since other bits may be set beside it.
constexpr int32_t kProjectStateNeedsUpgrade = 0x4;

}  // namespace nb_admin_login_dlg

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent) {
    using namespace nb_admin_login_dlg;
    // Has to come before the bitmap is loaded; with a null pixmap the layout simply starts at the
    // top edge.
    NBInitLogonPictures();
    setWindowTitle(QStringLiteral("Halvorn Nimbra Pro Admin Login"));
    const CNBDialogUnits units(font());
    const int width = units.ToPixelsX(kDialogWidth);
    // The controls sit below the banner, which spans the dialog.
    const QPixmap banner = NBLoadBitmap(kBannerBitmap);
    int top = 0;
    if (!banner.isNull()) {
        auto* picture = new QLabel(this);
        picture->setPixmap(banner.scaledToWidth(width, Qt::SmoothTransformation));
        picture->setGeometry(0, 0, width, picture->pixmap().height());
        // Converts the banner's pixel height to vertical dialog units, 8 to the base height,
        // rounded up so the controls clear the picture. With a height of 61 and a base of 16 this
        // is (488 + 15) / 16 = 31, where plain division would give 30.
        top = (picture->height() * 8 + units.GetBaseHeight() - 1) / units.GetBaseHeight();
    }
    // Takes y relative to the banner's bottom edge. An id of 0 leaves the control without one, as
    // the captions are.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, top + y, w, h)));
    };
    auto label = [&](const char* text, int y, QWidget* buddy) {
        auto* caption = new QLabel(QString::fromLatin1(text), this);
        place(caption, 0, 7, y + 2, 48, 8);
        // The buddy makes the caption's Alt shortcut move the focus to the field.
        caption->setBuddy(buddy);
    };
    auto button = [&](const char* text, int32_t id, int x, int y) {
        auto* made = new QPushButton(QString::fromLatin1(text), this);
        place(made, id, x, y, 50, 14);
        // With auto-default left on, a focused button would take Enter for itself; this way Enter
        // stays with Connect.
        made->setAutoDefault(false);
        return made;
    };

    m_pServerCombo = new QComboBox(this);
    place(m_pServerCombo, kIdServer, 58, 7, 110, 12);
    label("&Server:", 7, m_pServerCombo);
    QPushButton* setup = button("S&etup", kIdSetup, 172, 6);
    m_pUserName = new QLineEdit(this);
    place(m_pUserName, kIdUserName, 58, 25, 110, 12);
    label("&Username:", 25, m_pUserName);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    place(m_pPassword, kIdPassword, 58, 43, 110, 12);
    label("&Password:", 43, m_pPassword);
    NBLimitTextBytes(m_pUserName, kMaxLogonBytes);
    NBLimitTextBytes(m_pPassword, kMaxLogonBytes);
    QPushButton* connectButton = button("&Connect", kIdConnect, 64, 64);
    connectButton->setDefault(true);
    QPushButton* cancel = button("Cancel", kIdCancel, 118, 64);
    QPushButton* help = button("Help", kIdHelp, 172, 64);
    // The last button row ends at 64 + 14 = 78, so 85 leaves a margin of 7 units, the same as at
    // the left and right.
    setFixedSize(width, units.ToPixelsY(top + 85));

    QWidget* order[] = {m_pServerCombo, setup,  m_pUserName, m_pPassword,
                        connectButton,  cancel, help};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    connect(setup, &QPushButton::clicked, this, &CLoginDlg::OnSetup);
    connect(connectButton, &QPushButton::clicked, this, &CLoginDlg::OnConnectButton);
    connect(cancel, &QPushButton::clicked, this, &CLoginDlg::reject);
    connect(help, &QPushButton::clicked, this, &CLoginDlg::OnHelp);
}

CLoginDlg::~CLoginDlg() = default;

int32_t CLoginDlg::DoModal() {
    // The only result given without showing the dialog.
    if (m_pServers == nullptr) {
        return kResultMissing;
    }
    return NBRunModal(*this);
}

void CLoginDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come more than once; refilling on a later one would lose the selected server
    // and move the focus.
    if (!m_bOpened) {
        m_bOpened = true;
        OnInitDialog();
    }
}

void CLoginDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OnHelp();
        return;
    }
    // The base class handles Enter and Escape, so the other keys must reach it.
    QDialog::keyPressEvent(event);
}

void CLoginDlg::OnInitDialog() {
    FillServerCombo();
    if (m_pServerCombo->count() > 0) {
        m_pServerCombo->setCurrentIndex(0);
    }
    m_pUserName->setFocus();
}

void CLoginDlg::FillServerCombo() {
    if (m_pServers != nullptr) {
        m_pServers->FillComboBox(*m_pServerCombo);
    } else {
        m_pServerCombo->clear();
    }
}

void CLoginDlg::OnSetup() {
    // Kept by name because the set-up dialog can reorder or delete entries, which would make a row
    // number or entry pointer stale.
    const CNBString shown = NBFromQString(m_pServerCombo->currentText());
    CAddEditServerDialog setup(this);
    setup.SetServerList(m_pServers);
    setup.DoModal();
    FillServerCombo();
    const CServerEntry* before =
        m_pServers != nullptr ? m_pServers->FindByName(shown.GetText()) : nullptr;
    if (before != nullptr) {
        // m_nOrder counts from 1 and combo rows from 0: an entry moved to second place has order 2
        // and row 1.
        m_pServerCombo->setCurrentIndex(before->m_nOrder - 1);
    } else if (m_pServerCombo->count() > 0) {
        m_pServerCombo->setCurrentIndex(0);
    }
}

void CLoginDlg::OnHelp() {
    NBAdminApp().WinHelp(kHelpPage);
}

bool CLoginDlg::ConnectToSelectedServer() {
    const int index = m_pServerCombo->currentIndex();
    const CServerEntry* entry =
        index >= 0 && m_pServers != nullptr ? m_pServers->GetAt(index) : nullptr;
    // With no entry selected it returns quietly, before any existing connection is touched.
    if (entry == nullptr) {
        return false;
    }
    m_strServerName = entry->m_strServerName;
    CNimbraAdminApp& app = NBAdminApp();
    CNBBackendServer& backend = app.GetBackend();
    bool opened = false;
    {
        CNBWaitCursor wait;
        // An earlier attempt from this dialog may have left its connection open.
        if (backend.IsConnected()) {
            backend.Disconnect();
        }
        opened = backend.Connect(entry->m_strAddress.GetText(), entry->m_nPort);
    }
    // The wait cursor's scope has ended by now, so the message box appears with the normal cursor.
    if (!opened) {
        CNBString text;
        text.Format(700, kConnectFailed, entry->m_strServerName.GetText(),
                    entry->m_strAddress.GetText(), static_cast<unsigned long>(entry->m_nPort));
        NBMessageBoxWithHelp(text.GetText(), kMbOk | kMbIconExclamation, kConnectHelpPage);
        return false;
    }
    CNBRequestConnect hello;
    CNimbraAdminApp::FillConnectRequest(hello);
    std::unique_ptr<CNBRequest> answer;
    if (!app.Transact(&hello, answer)) {
        app.ShowStatusText();
        return false;
    }
    return true;
}

void CLoginDlg::OnConnectButton() {
    if (!ConnectToSelectedServer()) {
        return;
    }
    CNimbraAdminApp& app = NBAdminApp();
    bool answered = false;
    // False has two meanings, told apart by answered: the server reported its database not ready,
    // or no response came at all.
    if (!app.VerifyServerDbInited(&answered)) {
        if (answered) {
            done(kResultServerDbNotReady);
        } else {
            // Nothing came back: not a logon, and the dialog can try again.
            app.ShowStatusText();
            m_pServerCombo->setFocus();
        }
        return;
    }
    if (!app.VerifyAccountServerConnection()) {
        // The typed name and password are not sent on this path, and m_nLogonStatus keeps its
        // previous value.
        RunLocalAdministratorLogon(CLoginSUDlg::kStatusNoKeyholm);
        return;
    }
    CNBRequestAdminLogon logon;
    logon.m_strUserName = NBFromQString(m_pUserName->text());
    logon.m_strPassword = NBFromQString(m_pPassword->text());
    std::unique_ptr<CNBRequest> answer;
    const bool loggedOn = app.Transact(&logon, answer);
    // Any response carries a status, but only the logon response has the start-up state and the
    // local administrator flag. Both casts give null when there is no answer.
    const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
    const auto* logonAnswer = dynamic_cast<const CNBRequestAdminLogonResp*>(answer.get());
    // Read before a dialog below can send again and replace the answer's meaning.
    const char* warning =
        response != nullptr && !response->HasFlag(kMsgFlagError) && logonAnswer != nullptr
            ? ProjectStateWarning(logonAnswer->m_nStartupStatus)
            : nullptr;
    // Success without a response object counts as no answer and takes the branch below.
    if (loggedOn && response != nullptr) {
        m_nLogonStatus = 0;
        done(LoggedOnResult(answer.get()));
    } else {
        m_nLogonStatus = response != nullptr ? response->GetStatus() : kStatusNoAnswer;
        if (m_nLogonStatus == CLoginSUDlg::kStatusNoKeyholm ||
            m_nLogonStatus == CLoginSUDlg::kStatusNoAdministrators) {
            RunLocalAdministratorLogon(m_nLogonStatus);
        } else if (m_nLogonStatus == kServerStatusPasswordExpired) {
            // The answer's session (taken by the request road) is the one
            // the change is sent on.
            app.ShowStatusText();
            CChangeUserPasswordDlg change(this);
            // Whatever the change dialog returns ends this one too; its 1 equals kResultLoggedOn.
            done(change.DoModal());
        } else {
            app.ShowStatusText();
            m_pServerCombo->setFocus();
        }
    }
    // done() has already hidden the dialog, so the warning follows it. The text is a static
    // constant and does not depend on the answer.
    if (warning != nullptr) {
        NBMessageBox(warning, kMbOk | kMbIconExclamation);
    }
}

void CLoginDlg::RunLocalAdministratorLogon(uint8_t status) {
    CLoginSUDlg local(this, status);
    // The code is passed on unchanged, so the local dialog must return values the logon loop
    // knows.
    done(local.DoModal());
}

int32_t CLoginDlg::LoggedOnResult(const CNBRequest* answer) {
    const auto* logon = dynamic_cast<const CNBRequestAdminLogonResp*>(answer);
    return logon != nullptr && logon->m_bLocalAdministrator ? kResultLocalNoAdministrators
                                                            : kResultLoggedOn;
}

const char* CLoginDlg::ProjectStateWarning(int32_t startupStatus) {
    // The upgrade bit wins over the others: 0x5 gives the upgrade text, 0x1 the unopened text, and
    // 0 no warning.
    if ((startupStatus & nb_admin_login_dlg::kProjectStateNeedsUpgrade) != 0) {
        return kProjectsNeedUpgrade;
    }
    return startupStatus != 0 ? kProjectsUnopened : nullptr;
}
