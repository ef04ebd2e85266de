/*
 * Runs the administration program's main window, whose buttons and menu actions open modal dialogs
 * on one shared document and its connection. A dialog's constructor may find the logon refused and
 * mark the document; most dialogs then do not run until slotactionConnect gets a working logon and
 * lifts the mark. The enabled commands depend on the rights of that logon, so they are set at the
 * start and after each connect. Closing the window first offers to fill in missing passwords,
 * which still needs the connection.
 */
#include "accountserver/admin/kh_admin_utility_win.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include "accountserver/admin/kh_actions.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_confirm_default_passwd_dlg.h"
#include "accountserver/admin/kh_edit_user_dlg.h"
#include "accountserver/admin/kh_help_settings_dlg.h"
#include "accountserver/admin/kh_login_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_popup_menu.h"
#include "accountserver/admin/kh_server_log_dlg.h"
#include "accountserver/admin/kh_server_options_dlg.h"
#include "accountserver/admin/kh_user_view_dlg.h"
#include "accountserver/admin/kh_xml_export_dlg.h"
#include "accountserver/admin/kh_xml_import_dlg.h"
#include "accountserver/protocol/kh_db_options.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/users/hv_user.h"

namespace nb_kh_admin_utility_win {

constexpr char kMainCaption[] = "Keyholm Admin Utility";
constexpr char kAdministrator[] = "Administrator";
constexpr int kEditMode = 2;
constexpr int kServerOptionsFirstPage = 0;
constexpr int kServerOptionsServerPage = 1;

// Built with the document and the main window; run unless its constructor
// (or an earlier request) found the logon refused.
template <class Dialog>
void RunUnlessRefused(CKHAdminDoc* doc, QWidget* parent) {
    Dialog dialog(doc, parent);
    if (!doc->IsCredentialsInvalid()) {
        dialog.exec();
    }
}

// The user whose password the built-in one would be: Administrator, or the
// user who was once called so.
const CHVUser* FindAdministrator(const CHVUserList& users) {
    // A present holder of the name wins; former names are searched only when there is none.
    if (const CHVUser* user = users.FindUserByLoginName(kAdministrator)) {
        return user;
    }
    ArrayIndexT index = 0;
    return users.FindUserByOldUsername(kAdministrator, index);
}

}  // namespace nb_kh_admin_utility_win

// Gives the top left corner that centres the window, or no value when there is no usable screen.
// On a shared desktop the width is divided evenly by the number of screens: two of 1920 x 1080
// make 3840, halved to 1920, so a window of 800 x 600 goes to (560, 240). A window larger than the
// screen gets a negative position.
std::optional<QPoint> KHCentredWindowPosition(const QRect& screen, int screenCount, bool isVirtual,
                                              const QSize& window) {
    if (screenCount < 1 || !screen.isValid()) {
        return std::nullopt;
    }
    // QRect's right() and bottom() are the last pixel inside, so 0 to 1919 needs the added 1 to
    // make 1920.
    int width = screen.right() - screen.left() + 1;
    const int height = screen.bottom() - screen.top() + 1;
    if (screenCount > 1 && isVirtual) {
        width /= screenCount;
    }
    return QPoint((width - window.width()) / 2, (height - window.height()) / 2);
}

QString KHAboutText(const QString& serverText) {
    const QString indent(12, QLatin1Char(' '));
    return QStringLiteral("Keyholm Admin Utility: ") + QStringLiteral("\r\n") + indent +
           QStringLiteral("2.1.3 (Linux)") + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
           QStringLiteral("Keyholm:               ") + QStringLiteral("\r\n") + indent + serverText;
}

CKHAdminAboutBox::CKHAdminAboutBox(const QString& text, QMessageBox::Icon icon, QWidget* parent)
    : QMessageBox(parent) {
    setObjectName(QStringLiteral("CKHAdminAboutBox"));
    setWindowTitle(tr("About"));
    // The server's text is shown as it came; the label breaks lines on LF.
    setTextFormat(Qt::PlainText);
    QString shown = text;
    // KHAboutText ends its lines with CR LF, and the server's text may do so too; both are turned
    // here.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(shown);
    setIcon(icon);
    setStandardButtons(QMessageBox::Ok);
    setDefaultButton(QMessageBox::Ok);
    setModal(true);
}

int CKHAdminAboutBox::exec() {
    return NBRunModal(*this);
}

void CKHAdminAboutBox::showEvent(QShowEvent* event) {
    // The base class goes first because it fits the box to its text there; a size taken earlier
    // would be fixed too soon.
    QMessageBox::showEvent(event);
    // Its size as laid out, not resizable; the frame's size would grow the
    // box by the window manager's decoration.
    setFixedSize(size());
}

// The document is borrowed and must outlive the window. It is set before Initialize, which already
// asks its connection for the access rights.
CKHAdminUtilityWin::CKHAdminUtilityWin(CKHAdminDoc* doc)
    : KHAdminUtility(nullptr, nb_kh_admin_utility_win::kMainCaption), m_pDoc(doc) {
    Initialize();
}

CKHAdminUtilityWin::~CKHAdminUtilityWin() {
    m_pMainActions.reset();
    m_pMenuBuilder.reset();
}

void CKHAdminUtilityWin::Initialize() {
    setWindowTitle(tr(nb_kh_admin_utility_win::kMainCaption));
    m_labelServerOptions->setText(tr("Manage server options"));
    m_labelServerLog->setText(tr("View and manage the server log"));

    // The actions come first: the menu bar is built from them, and UpdateCommandStates below
    // dereferences them.
    m_pMainActions = std::make_unique<CKHMainActions>(this);
    m_pMainActions->CreateActions(this);
    m_pMenuBuilder = std::make_unique<CKHGUIPopupMenu>(this);
    m_pMenuBuilder->BuildMenuBar(m_pMainActions.get());

    // The pixmaps must have been loaded before the window is made. A missing one gives an empty
    // icon and the button works without it.
    const AdminIcons& icons = GetAdminIcons();
    m_buttonUsers->setIcon(AdminIcon(icons.m_pUsersButton));
    m_buttonServerOptions->setIcon(AdminIcon(icons.m_pServerOptionsButton));
    m_buttonServerLog->setIcon(AdminIcon(icons.m_pServerLogButton));
    for (QPushButton* button : {m_buttonUsers, m_buttonServerOptions, m_buttonServerLog}) {
        button->setIconSize(QSize(32, 32));
    }

    statusBar()->showMessage(tr("Ready"));
    connect(m_buttonUsers, &QPushButton::clicked, this, &CKHAdminUtilityWin::slotactionUsers);
    connect(m_buttonServerOptions, &QPushButton::clicked, this,
            &CKHAdminUtilityWin::slotactionServerOptions);
    connect(m_buttonServerLog, &QPushButton::clicked, this,
            &CKHAdminUtilityWin::slotactionServerLog);
    UpdateCommandStates();
    Centre();
}

void CKHAdminUtilityWin::Centre() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return;
    }
    const int screens = static_cast<int>(QGuiApplication::screens().size());
    // The siblings include the primary screen itself, so only more than one means a desktop shared
    // with another screen.
    const bool isVirtual = primary->virtualSiblings().size() > 1;
    const std::optional<QPoint> at = KHCentredWindowPosition(
        isVirtual ? primary->virtualGeometry() : primary->geometry(), screens, isVirtual, size());
    if (at.has_value()) {
        move(*at);
    }
}

void CKHAdminUtilityWin::UpdateCommandStates() {
    // User administration stays open to every logon, while the log and the options need more than
    // that right. Button and menu action are separate switches for the same command, so both are
    // set.
    const bool full = !m_pDoc->GetComms()->HasUserAdministrationAccessOnly();
    m_pMainActions->m_pUsers->setEnabled(true);
    m_buttonUsers->setEnabled(true);
    m_buttonServerLog->setEnabled(full);
    m_buttonServerOptions->setEnabled(full);
    m_pMainActions->m_pServerLog->setEnabled(full);
    m_pMainActions->m_pServerOptions->setEnabled(full);
}

// Shows the error the connection holds last, so call it straight after the call that failed.
void CKHAdminUtilityWin::ShowConnectionError(const char* caption) {
    ShowMessageBox(NBToQString(m_pDoc->GetComms()->GetLastErrorText()), this, QMessageBox::Critical,
                   nullptr, tr(caption));
}

void CKHAdminUtilityWin::slotactionConnect() {
    CKHAdminComms* comms = m_pDoc->GetComms();
    // The login dialog is given the same document and connection and may change these values, so
    // they are copied first to go back to on Cancel.
    const CNBString address = comms->GetServerAddress();
    const int32_t port = comms->GetPort();
    const CNBString user = comms->GetUserName();
    CNBString password = comms->GetPassword();

    CKHLoginDlg login(m_pDoc, this);
    login.setWindowIcon(AdminIcon(GetAdminIcons().m_pConnect));
    // A logon that works again lifts the block a refused one put on the
    // windows.
    if (login.exec() == QDialog::Accepted) {
        // The cached list came from the former logon, so it is fetched anew, which also tests the
        // new one. On failure the old list remains and the window stays open.
        if (m_pDoc->RefreshUserList()) {
            m_pDoc->SetCredentialsInvalid(false);
        } else {
            ShowConnectionError(nb_kh_admin_utility_win::kMainCaption);
        }
    } else {
        comms->SetServerAddress(address);
        comms->SetPort(port);
        comms->SetUserName(user);
        comms->SetPassword(password);
        // VerifyConnection runs only after a successful initialization, so the error shown below
        // belongs to the step that failed.
        if (comms->HandleInitialization() && comms->VerifyConnection()) {
            m_pDoc->SetCredentialsInvalid(false);
        } else {
            ShowConnectionError(nb_kh_admin_utility_win::kMainCaption);
            // Neither the new logon nor the former one works, so the window ends. close() returns
            // here, and the password is still wiped below.
            close();
        }
    }
    // The copy lived only for the fallback.
    NBWipeString(password);
    UpdateCommandStates();
}

void CKHAdminUtilityWin::slotactionExit() {
    close();
}

void CKHAdminUtilityWin::slotactionUsers() {
    CKHUserViewDlg users(m_pDoc, this);
    // Its constructor fetches from the server and may find the logon gone.
    if (!m_pDoc->IsCredentialsInvalid()) {
        users.exec();
    }
}

void CKHAdminUtilityWin::slotactionServerLog() {
    nb_kh_admin_utility_win::RunUnlessRefused<CKHServerLogDlg>(m_pDoc, this);
}

void CKHAdminUtilityWin::slotactionServerOptions() {
    RunServerOptions(nb_kh_admin_utility_win::kServerOptionsFirstPage);
}

void CKHAdminUtilityWin::RunServerOptions(int page) {
    CKHServerOptionsDlg options(this, m_pDoc, page);
    if (m_pDoc->IsCredentialsInvalid()) {
        return;
    }
    if (options.exec() == QDialog::Accepted) {
        // The options may have changed the LDAP servers. The result is not looked at: a failed
        // fetch keeps the former list.
        m_pDoc->RefreshLDAPServerList();
    } else if (m_pDoc->MustEnd()) {
        // With MustEnd set, CheckDefaultPasswords returns at once, so this close asks no
        // questions.
        close();
    }
}

void CKHAdminUtilityWin::slotactionXMLImport() {
    nb_kh_admin_utility_win::RunUnlessRefused<CKHXMLImportDlg>(m_pDoc, this);
}

void CKHAdminUtilityWin::slotactionXMLExport() {
    nb_kh_admin_utility_win::RunUnlessRefused<CKHXMLExportDlg>(m_pDoc, this);
}

void CKHAdminUtilityWin::slotactionHelpSettings() {
    if (m_pDoc->IsCredentialsInvalid()) {
        return;
    }
    CNBString browser;
    CNBString helpDirectory;
    CKHHelpSettingsDlg::ReadStored(browser, helpDirectory);
    CKHHelpSettingsDlg settings(browser, helpDirectory, m_pDoc, this);
    // Storing is tried only after OK, so the message appears for a failed write and not for
    // Cancel.
    if (settings.exec() == QDialog::Accepted &&
        !CKHHelpSettingsDlg::WriteStored(settings.GetBrowserPath(), settings.GetHelpDirectory())) {
        ShowMessageBox(tr("The help settings could not be stored."), this, QMessageBox::Critical,
                       nullptr, tr("Help Settings"));
    }
}

void CKHAdminUtilityWin::slotactionContents() {
    // ShowHelp turns the query into an anchor, so this opens "Keyholm.html#contents". A page that
    // does not open is passed over silently.
    m_pDoc->ShowHelp("Keyholm.html?tab=contents", this);
}

void CKHAdminUtilityWin::slotactionHelpIndex() {
    m_pDoc->ShowHelp("Keyholm.html?tab=index", this);
}

void CKHAdminUtilityWin::slotactionHelpSearch() {
    m_pDoc->ShowHelp("Keyholm.html?tab=search", this);
}

void CKHAdminUtilityWin::slotactionHelpAbout() {
    CKHAdminComms* comms = m_pDoc->GetComms();
    CNBString serverText;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool got = false;
    {
        // The block ends the wait cursor before the about box opens.
        CHVChangeCursor wait(Qt::WaitCursor);
        got = comms->GetAboutText(serverText);
    }
    if (got) {
        text = KHAboutText(NBToQString(serverText));
    } else {
        const uint8_t status = comms->GetLastStatus();
        // The same two statuses by which RefreshUserList knows a refused logon. The box still
        // opens and tells the user, while the mark keeps other dialogs shut.
        if (status == 3 || status == 4) {
            m_pDoc->SetCredentialsInvalid(true);
            text =
                tr("Your user name and password are no longer valid. Please close the "
                   "application and logon again.");
        } else {
            text = NBToQString(comms->GetLastErrorText());
        }
        icon = QMessageBox::Critical;
    }
    CKHAdminAboutBox about(text, icon, this);
    about.exec();
}

void CKHAdminUtilityWin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        m_pDoc->ShowHelp("Keyholm.html", this);
        // F1 ends here; other keys go on to the base window.
        return;
    }
    KHAdminUtility::keyPressEvent(event);
}

void CKHAdminUtilityWin::closeEvent(QCloseEvent* event) {
    // Runs before the base class handles the event, while the window can still be the parent of
    // the questions. It returns nothing, so the answers cannot stop the closing.
    CheckDefaultPasswords();
    KHAdminUtility::closeEvent(event);
}

// Asks up to two questions on the way out: one for an empty communication password, one for an
// empty password of the Administrator. Each has its own stored warning switch, and both changes go
// to the server in one save at the end. With less than full access, or when the options cannot be
// fetched, it stays silent.
void CKHAdminUtilityWin::CheckDefaultPasswords() {
    CKHAdminComms* comms = m_pDoc->GetComms();
    if (!comms->HasFullAccess() || m_pDoc->MustEnd()) {
        return;
    }
    std::unique_ptr<CKHDbOptions> options;
    int32_t platform = 0;
    if (!comms->GetServerDbOptions(options, platform) || options == nullptr) {
        return;
    }
    bool changed = false;
    if (options->GetWarnNoCommPassword() && options->GetCommPassword().IsEmpty()) {
        CKHConfirmDefaultCommPasswdDlg confirm(this);
        bool yes = false;
        {
            CHVChangeCursor arrow(Qt::ArrowCursor);
            yes = confirm.exec() == QDialog::Accepted;
        }
        if (yes) {
            RunServerOptions(nb_kh_admin_utility_win::kServerOptionsServerPage);
            // The program is to end after a conversion, so nothing more is asked or saved.
            if (m_pDoc->MustEnd()) {
                return;
            }
            // The dialog may have stored new options: a 2062 of the copy
            // fetched before it would undo them.
            std::unique_ptr<CKHDbOptions> stored;
            if (!comms->GetServerDbOptions(stored, platform) || stored == nullptr) {
                return;
            }
            options = std::move(stored);
        }
        if (!confirm.m_bAskAgain) {
            // Set after the options were fetched again; set before, the switch would be lost with
            // the replaced copy.
            options->SetWarnNoCommPassword(false);
            changed = true;
        }
    }
    // Taken only now, since the dialog above works on the same document and a refresh would free
    // an earlier list. Without a cached list the second question is left out.
    const CHVUserList* users = m_pDoc->GetUserList();
    if (options->GetWarnNoAdminPassword() && users != nullptr) {
        const CHVUser* administrator = nb_kh_admin_utility_win::FindAdministrator(*users);
        if (administrator != nullptr && administrator->GetPassword().IsEmpty()) {
            CKHConfirmDefaultAdminPasswdDlg confirm(this);
            bool yes = false;
            {
                CHVChangeCursor arrow(Qt::ArrowCursor);
                yes = confirm.exec() == QDialog::Accepted;
            }
            if (yes) {
                // Under his name now: a renamed Administrator is not found
                // by his former one.
                CKHEditUserDlg edit(m_pDoc, administrator->GetLoginName(),
                                    nb_kh_admin_utility_win::kEditMode, this);
                // The dialog may refresh the document's user list, which would free what users and
                // administrator point to; neither may be used after this call.
                edit.exec();
            }
            if (!confirm.m_bAskAgain) {
                options->SetWarnNoAdminPassword(false);
                changed = true;
            }
        }
    }
    // Saves only when a warning was switched off. A failure is shown, but the window closes all
    // the same.
    if (changed && !comms->SaveServerDbOptions(*options)) {
        ShowConnectionError("Error");
    }
}
