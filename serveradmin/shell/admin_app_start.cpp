// The administration program's start, end and commands.
#include <QDebug>

#include "client/shell/base/about_dlg.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "common/time/date_time.h"
#include "serveradmin/options/option_dlg.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/shell/admin_frame.h"
#include "serveradmin/shell/change_password_dlg.h"
#include "serveradmin/shell/main_view.h"
#include "serveradmin/viewers/log_dlg.h"
#include "serveradmin/viewers/mail_dlg.h"
#include "serveradmin/viewers/user_dlg.h"

bool CNimbraAdminApp::InitInstance() {
    // The server list's keys keep the key store's own file modes (machine
    // keys readable by all, written by their owner); nothing is opened up
    // for the machine's other users.
    qDebug("The client's settings keys are left with the key store's own modes.");
    // This program's icon buttons: the icon at (5, 3), a bold text beside.
    CNBButton::SetAdministrationIconLook(true);
    m_pOwnedFrame = std::make_unique<CAdminMainFrame>(*this);
    CNBString dateProblem;
    if (!CheckShortDateConfiguration(dateProblem)) {
        NBMessageBox(dateProblem);
    }
    m_pOwnedFrame->show();
    // The program stays open without a logon: Connect to Server tries again.
    RunLoginLoop(m_pOwnedFrame.get());
    AfterLogonChange();
    return true;
}

int32_t CNimbraAdminApp::ExitInstance() {
    LogoffAndDisconnect();
    m_pOwnedFrame.reset();
    return 0;
}

QWidget* CNimbraAdminApp::MainWindow() const {
    return m_pFrame;
}

void CNimbraAdminApp::AfterLogonChange() {
    if (m_pFrame != nullptr) {
        m_pFrame->UpdateMainButtons();
        m_pFrame->FocusView();
    }
}

void CNimbraAdminApp::OnServerLog() {
    CLogDlg dlg(MainWindow());
    dlg.DoModal();
}

void CNimbraAdminApp::OnMailQueue() {
    CMailDlg dlg(MainWindow());
    dlg.DoModal();
}

void CNimbraAdminApp::OnProjects() {
    CDataBaseDlg dlg(MainWindow());
    dlg.DoModal();
}

void CNimbraAdminApp::OnServerUsers() {
    CUserDlg dlg(MainWindow());
    dlg.DoModal();
}

void CNimbraAdminApp::OnServerOptions() {
    COptionDlg sheet(MainWindow());
    const int32_t result = sheet.DoModal();
    if (result == kIdOk) {
        m_bKeyholm.store(VerifyAccountServerConnection());
        if (m_pFrame != nullptr) {
            m_pFrame->UpdateMainButtons();
        }
    } else if (result == 102 && sheet.m_bUsedConverted && m_pFrame != nullptr) {
        // The server database was converted: the program ends.
        m_pFrame->PostCloseWithoutExitCheck();
    }
    if (m_pFrame != nullptr) {
        m_pFrame->FocusView();
    }
}

void CNimbraAdminApp::OnConnect() {
    if (m_bLoggedOn.load()) {
        if (NBMessageBox(kDisconnectQuestion, kMbYesNo | kMbIconQuestion) != kIdYes) {
            return;
        }
        LogoffAndDisconnect();
        m_bLocalAdministrator.store(false);
        m_bKeyholm.store(false);
    }
    RunLoginLoop(MainWindow());
    AfterLogonChange();
}

void CNimbraAdminApp::OnAbout() {
    NBInitAdminShellResources();
    CAboutDlg box(MainWindow());
    box.SetPicture(kAboutBitmapId, kAboutVersionId);
    box.SetVersionText(NBAboutVersionText());
    box.SetWithOkButton(true);
    NBRunModal(box);
}

bool CNimbraAdminApp::OnExitCheck() {
    // Which password counts as the default is the server's to say.
    if (!m_bLoggedOn.load() || m_bLocalAdministrator.load() || !IsLocalAdminPasswordDefault()) {
        return true;
    }
    CChangePassword ask(MainWindow());
    if (ask.DoModal() == CChangePassword::kIdYes) {
        COptionDlg sheet(MainWindow(), kServerOptionsPage);
        sheet.DoModal();
        if (m_pFrame != nullptr) {
            m_pFrame->FocusView();
        }
        return false;
    }
    m_bDoNotWarn.store(ask.GetDoNotAsk());
    return true;
}
