#include "accountserver/admin/kh_server_options_dlg.h"

#include <QKeyEvent>

#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_validators.h"
#include "accountserver/protocol/ldap_server.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_server_options_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace kh_server_options_dlg

CKHServerOptionsDlg::CKHServerOptionsDlg(QWidget* parent, CKHAdminDoc* doc, int page)
    : KHServerOptions(parent, kCaption, true, kh_server_options_dlg::kFlags), m_pDoc(doc) {
    m_tabOptions->setCurrentIndex(page);
}

CKHServerOptionsDlg::~CKHServerOptionsDlg() = default;

CHVLDAPServer* CKHServerOptionsDlg::ServerForRow(int) const {
    return nullptr;
}
const char* CKHServerOptionsDlg::HelpPageFor(QWidget*) const {
    return "AboutKH.html";
}
int CKHServerOptionsDlg::exec() {
    return NBRunModal(*this);
}
void CKHServerOptionsDlg::accept() {
    QDialog::accept();
}
void CKHServerOptionsDlg::keyPressEvent(QKeyEvent* event) {
    QDialog::keyPressEvent(event);
}
bool CKHServerOptionsDlg::eventFilter(QObject* watched, QEvent* event) {
    return QDialog::eventFilter(watched, event);
}
void CKHServerOptionsDlg::slotPasswordHistoryClicked(int) {}
void CKHServerOptionsDlg::slotLDAPSupport(int) {}
void CKHServerOptionsDlg::slotLDAPServerPriorityUp() {}
void CKHServerOptionsDlg::slotLDAPServerPriorityDown() {}
void CKHServerOptionsDlg::slotLDAPServerAdd() {}
void CKHServerOptionsDlg::slotLDAPServerEdit() {}
void CKHServerOptionsDlg::slotLDAPServerDelete() {}
void CKHServerOptionsDlg::slotLDAPServerActivate() {}
void CKHServerOptionsDlg::slotLDAPServerSelectionChanged() {}
void CKHServerOptionsDlg::slotDoubleClicked(QListWidgetItem*) {}
void CKHServerOptionsDlg::slotConvertBtn() {}
void CKHServerOptionsDlg::slotChangeBtn() {}
void CKHServerOptionsDlg::slotTestBtn() {}
void CKHServerOptionsDlg::slotValidateLDAPServerResync() {}
void CKHServerOptionsDlg::slotValidatePasswordMinLength() {}
void CKHServerOptionsDlg::slotValidatePasswordMinLetter() {}
void CKHServerOptionsDlg::slotValidatePasswordMinNumeric() {}
void CKHServerOptionsDlg::slotValidatePasswordMinNonAlphanumeric() {}
void CKHServerOptionsDlg::slotValidateListenPort() {}
void CKHServerOptionsDlg::slotValidateRDBMSValidatePeriod() {}
