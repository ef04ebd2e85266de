#include "accountserver/admin/kh_admin_window_app.h"

#include <QApplication>
#include <QMessageBox>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_admin_utility_win.h"
#include "accountserver/admin/kh_config_serv_db_dlg.h"
#include "accountserver/admin/kh_login_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "client/widgets/control_text.h"
#include "common/string_list.h"
#include "model/serverdb/db_support_options.h"
#include "model/serverdb/server_db_location.h"

namespace nb_kh_admin_window_app {

// The account database could not be opened: offers to set its location
// through the database-location session. The run fails either way.
void OfferDbLocation(CKHAdminDoc& doc) {
    const int answer = ShowButtonMessageBox(
        QStringLiteral("Either the server database cannot be found or is unreadable.\r\nDo you "
                       "want to configure the database location now?"),
        nullptr, QMessageBox::Question, "Yes", "No", nullptr, QStringLiteral("Login error"), 0, 1);
    if (answer != 0) {
        return;
    }
    CKHAdminComms* comms = doc.GetComms();
    comms->SetDbLocationSession(true);
    CServerDbLocation location;
    CNBStringList dataSources;
    CConfigDbSupportOptions supportOptions(false);
    if (!comms->GetServerDbLocation(location, dataSources, supportOptions)) {
        ShowMessageBox(NBToQString(comms->GetLastErrorText()), nullptr, QMessageBox::Critical,
                       nullptr, QStringLiteral("Error"));
        return;
    }
    CKHConfigServDbDlg configure(nullptr);
    configure.Setup(&doc, &dataSources, &location, &supportOptions, CKHConfigServDbDlg::kModeSave);
    configure.exec();
}

}  // namespace nb_kh_admin_window_app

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
        if ((m_pDoc->GetServerDbStatus() & CKHLoginDlg::kServerDbUnusable) == 0) {
            return 0;
        }
        nb_kh_admin_window_app::OfferDbLocation(*m_pDoc);
        return 1;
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
