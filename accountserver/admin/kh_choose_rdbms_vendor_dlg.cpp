#include "accountserver/admin/kh_choose_rdbms_vendor_dlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_scrollable_message_dlg.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_location_texts.h"

CKHChooseRDBMSVendorDlg::CKHChooseRDBMSVendorDlg(QWidget* parent)
    : KHChooseRDBMSVendor(parent, nullptr, false) {
    setWindowIcon(AdminIcon(GetAdminIcons().m_pApplication));
    if (const QPixmap* picture = GetAdminIcons().m_pDatabaseVendor; picture != nullptr) {
        m_pPixmap->setPixmap(*picture);
    }
}

void CKHChooseRDBMSVendorDlg::Setup(CKHAdminDoc* doc, CServerDbLocation* location, bool purpose) {
    m_pDoc = doc;
    m_pLocation = location;
    m_bPurpose = purpose;
}

int CKHChooseRDBMSVendorDlg::exec() {
    if (!Initialize()) {
        return 0;
    }
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

bool CKHChooseRDBMSVendorDlg::Initialize() {
    if (m_pDoc == nullptr || m_pLocation == nullptr) {
        return false;
    }
    m_vendorList.RemoveAll();
    FillRDBMSVendorList(m_vendorList);
    const int32_t index = m_vendorList.FindIndexById(m_pLocation->m_nVendor);
    if (index > 0) {
        m_vendorList.SetSelection(index);
    }
    m_pVendorTypeCombo->clear();
    FillComboFromDropdownData(m_pVendorTypeCombo, m_vendorList);
    connect(m_pOKBtn, &QPushButton::clicked, this, &CKHChooseRDBMSVendorDlg::accept,
            Qt::UniqueConnection);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject, Qt::UniqueConnection);
    connect(m_pHelpBtn, &QPushButton::clicked, this, &CKHChooseRDBMSVendorDlg::slotHelpBtn,
            Qt::UniqueConnection);
    return true;
}

void CKHChooseRDBMSVendorDlg::accept() {
    CKHAdminComms* comms = m_pDoc->GetComms();
    m_pLocation->m_nVendor = static_cast<int16_t>(
        GetComboSelectedId(m_pVendorTypeCombo, m_vendorList, CServerDbLocation::kNoVendor));
    CKHReqAdminCreateServerDbTablesOnRDBMS request;
    bool created = false;
    if (comms != nullptr && m_pLocation->CopyTo(request.m_location)) {
        request.m_bFlag = m_bPurpose;
        const CHVChangeCursor wait(Qt::WaitCursor);
        created = comms->SendAndDiscard(request);
    }
    if (created) {
        ShowMessageBox(QStringLiteral("The server database tables were created successfully."),
                       this, QMessageBox::Information, nullptr, QStringLiteral("Success"));
        QDialog::accept();
        return;
    }
    CKHScrollableMessageDlg failure(this);
    failure.Setup(m_pDoc, comms != nullptr ? NBToQString(comms->GetLastErrorText()) : QString(),
                  QStringLiteral("Server Database Table Creation Failed"), "CreateRDBMS.html");
    failure.exec();
    QDialog::reject();
}

void CKHChooseRDBMSVendorDlg::slotHelpBtn() {
    if (m_pDoc != nullptr) {
        m_pDoc->ShowHelp("NBPTables.html", this);
    }
}

void CKHChooseRDBMSVendorDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        slotHelpBtn();
        event->accept();
        return;
    }
    KHChooseRDBMSVendor::keyPressEvent(event);
}
