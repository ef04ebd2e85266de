#include "accountserver/admin/kh_admin_window_app.h"

#include <QApplication>
#include <QMessageBox>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_admin_utility_win.h"
#include "accountserver/admin/kh_login_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "client/widgets/control_text.h"

CKHAdminWindowApp::CKHAdminWindowApp() : m_pDoc(std::make_unique<CKHAdminDoc>()) {}

CKHAdminWindowApp::~CKHAdminWindowApp() = default;

int CKHAdminWindowApp::Run() {
    bool accepted = false;
    {
        CKHLoginDlg login(m_pDoc.get(), nullptr);
        login.setWindowIcon(AdminIcon(GetAdminIcons().m_pConnect));
        accepted = login.exec() == QDialog::Accepted;
    }
    if (!accepted) {
        // A server database missing or unreadable (bits 2 and 4) ends the
        // run as a failure; the question that offers its location comes with
        // the location dialogs.
        return (m_pDoc->GetServerDbStatus() & CKHLoginDlg::kServerDbUnusable) != 0 ? 1 : 0;
    }
    if (!m_pDoc->RefreshUserList()) {
        ShowMessageBox(NBToQString(m_pDoc->GetComms()->GetLastErrorText()), nullptr,
                       QMessageBox::Critical, nullptr, QStringLiteral("Keyholm"));
        return 1;
    }
    m_pDoc->RefreshLDAPServerList();
    {
        CKHAdminUtilityWin window(m_pDoc.get());
        window.setWindowIcon(AdminIcon(GetAdminIcons().m_pApplication));
        window.show();
        QApplication::exec();
    }
    return 0;
}
