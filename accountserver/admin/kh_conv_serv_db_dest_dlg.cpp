#include "accountserver/admin/kh_conv_serv_db_dest_dlg.h"

#include <memory>

#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_choose_rdbms_vendor_dlg.h"
#include "accountserver/admin/kh_confirm_server_db_conversion_dlg.h"
#include "accountserver/admin/kh_conversion_status_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_serv_db_location_fields.h"
#include "accountserver/admin/kh_validators.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/serverdb/server_db_location_texts.h"

namespace kh_conv_serv_db_dest_dlg {

constexpr int16_t kTablesMissing = 2;
constexpr int32_t kOracleSupportBit = 4;

}  // namespace kh_conv_serv_db_dest_dlg

CKHConvServDbDestDlg::CKHConvServDbDestDlg(QWidget* parent)
    : KHConvServDbDest(parent, nullptr, false) {
    m_pLengthValidator = new CQtLengthValidator(32, this);
}

void CKHConvServDbDestDlg::Setup(CKHAdminDoc* doc, CNBStringList* dataSources,
                                 CServerDbLocation* current,
                                 CConfigDbSupportOptions* supportOptions) {
    m_pDoc = doc;
    m_pDataSources = dataSources;
    m_destination.Clear();
    m_snapshot.Reset();
    if (current != nullptr) {
        m_destination.m_nType = current->m_nType;
        m_destination.m_strDirectory = current->m_strDirectory;
        m_destination.m_strOptions = current->m_strOptions;
    }
    if (supportOptions != nullptr) {
        m_supportOptions = *supportOptions;
    }
}

int CKHConvServDbDestDlg::exec() {
    if (!Initialize()) {
        return 0;
    }
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

bool CKHConvServDbDestDlg::Initialize() {
    if (m_pDoc == nullptr || m_pDataSources == nullptr) {
        return false;
    }
    m_typeList.RemoveAll();
    m_pDbTypeCombo->clear();
    m_pDSNEdit->clear();
    // A native database is not converted into another native one.
    const bool nativeAllowed = m_destination.m_nType != CServerDbLocation::kNative;
    const bool oracleAllowed =
        (m_supportOptions.GetSupportMask() & kh_conv_serv_db_dest_dlg::kOracleSupportBit) != 0;
    FillServerDbTypeList(m_typeList, m_destination.m_nType, oracleAllowed, nativeAllowed,
                         NBServerDbProduct::kAccountServer);
    KHFillLocationFields(*this, m_typeList, *m_pDataSources, m_pLengthValidator, m_destination);
    // Changed means changed since shown: the destination as first shown
    // never equals the current location (another type or no data source),
    // and an untouched dialog would ask about changes nobody made.
    ReadDestination();
    m_snapshot.Reset();
    m_destination.WriteMembersToReqBuffer(m_snapshot);
    connect(m_pOKBtn, &QPushButton::clicked, this, &CKHConvServDbDestDlg::accept,
            Qt::UniqueConnection);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CKHConvServDbDestDlg::reject,
            Qt::UniqueConnection);
    connect(m_pDbTypeCombo, &QComboBox::activated, this,
            &CKHConvServDbDestDlg::slotSelectionChanged, Qt::UniqueConnection);
    connect(m_pTestBtn, &QPushButton::clicked, this, &CKHConvServDbDestDlg::slotTestBtn,
            Qt::UniqueConnection);
    connect(m_pONTestBtn, &QPushButton::clicked, this, &CKHConvServDbDestDlg::slotTestBtn,
            Qt::UniqueConnection);
    connect(m_pHelpBtn, &QPushButton::clicked, this, &CKHConvServDbDestDlg::slotHelpBtn,
            Qt::UniqueConnection);
    return true;
}

void CKHConvServDbDestDlg::slotSelectionChanged() {
    KHShowChosenTypePage(*this, m_typeList);
}

void CKHConvServDbDestDlg::slotTestBtn() {
    KHTestLocationFields(*this, m_typeList, m_pDoc);
}

void CKHConvServDbDestDlg::slotHelpBtn() {
    if (m_pDoc != nullptr) {
        m_pDoc->ShowHelp("ConvertServerDb.html", this);
    }
}

void CKHConvServDbDestDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        slotHelpBtn();
        event->accept();
        return;
    }
    KHConvServDbDest::keyPressEvent(event);
}

void CKHConvServDbDestDlg::ReadDestination() {
    KHReadLocationFields(*this, m_typeList, m_destination);
}

bool CKHConvServDbDestDlg::HasChanged() {
    ReadDestination();
    m_snapshot.RewindToBody();
    return m_destination.ReadAndCompare(m_snapshot, false);
}

bool CKHConvServDbDestDlg::StartConversion() {
    CKHAdminComms* comms = m_pDoc->GetComms();
    if (comms == nullptr) {
        return false;
    }
    // Made again after the tables were: the second start is a request of its own.
    for (;;) {
        CKHAdminRequestStartServerDBConversion request;
        if (!m_destination.CopyTo(request.m_location)) {
            return false;
        }
        request.m_bFlag = m_bUseConverted;
        std::unique_ptr<CNBRequest> answer;
        bool started = false;
        {
            const CHVChangeCursor wait(Qt::WaitCursor);
            started = comms->HandleSendRequest(&request, &answer, {}, false, false, nullptr);
        }
        if (started) {
            return true;
        }
        const auto* refused =
            dynamic_cast<const CKHAdminRequestStartServerDBConversionResp*>(answer.get());
        if (refused != nullptr && refused->m_nResult == kh_conv_serv_db_dest_dlg::kTablesMissing) {
            CKHChooseRDBMSVendorDlg vendor(this);
            vendor.Setup(m_pDoc, &m_destination, false);
            if (vendor.exec() != QDialog::Accepted) {
                return false;
            }
            continue;
        }
        const auto* response = dynamic_cast<const CNBRequestResponse*>(answer.get());
        const QString text = response != nullptr && !response->GetMessageText().IsEmpty()
                                 ? NBToQString(response->GetMessageText())
                                 : NBToQString(comms->GetLastErrorText());
        ShowMessageBox(text, this, QMessageBox::Critical, nullptr, QStringLiteral("Error"));
        return false;
    }
}

void CKHConvServDbDestDlg::SetConversionEndsProgram(bool endsProgram) {
    m_bEndsProgram = endsProgram;
    m_pDoc->SetMustEnd(endsProgram);
}

void CKHConvServDbDestDlg::accept() {
    ReadDestination();
    CKHConfirmServerDBConversionDlg confirm(this, m_bUseConverted);
    if (confirm.exec() != QDialog::Accepted) {
        return;
    }
    m_bUseConverted = confirm.GetUseConverted();
    if (!StartConversion()) {
        return;
    }
    CKHConversionStatusDlg status(this);
    status.Setup(m_pDoc, m_bUseConverted);
    if (status.exec() == QDialog::Accepted) {
        SetConversionEndsProgram(status.GetEndsProgram());
        QDialog::accept();
        return;
    }
    QDialog::reject();
}

void CKHConvServDbDestDlg::reject() {
    if (!HasChanged()) {
        QDialog::reject();
        return;
    }
    const int answer = ShowButtonMessageBox(
        QStringLiteral("Changes have been made. Do you want the changes to be saved?"), this,
        QMessageBox::Question, "&Yes", "&No", "&Cancel", QStringLiteral("Connection Information"),
        0, 2);
    if (answer == 0) {
        accept();
    } else if (answer == 1) {
        QDialog::reject();
    }
}
