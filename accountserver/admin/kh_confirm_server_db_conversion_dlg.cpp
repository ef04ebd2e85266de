#include "accountserver/admin/kh_confirm_server_db_conversion_dlg.h"

#include <QCheckBox>

#include "client/widgets/dialogs/modal_run.h"

CKHConfirmServerDBConversionDlg::CKHConfirmServerDBConversionDlg(QWidget* parent, bool useConverted)
    : ConfirmServerDBConversion(parent, nullptr, true) {
    m_checkUseNew->setChecked(useConverted);
}

int CKHConfirmServerDBConversionDlg::exec() {
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHConfirmServerDBConversionDlg::accept() {
    m_bUseNew = m_checkUseNew->isChecked();
    ConfirmServerDBConversion::accept();
}
