#include "accountserver/admin/kh_config_serv_db_dlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_choose_rdbms_vendor_dlg.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_serv_db_location_fields.h"
#include "accountserver/admin/kh_validators.h"
#include "accountserver/protocol/account_admin_messages.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/serverdb/server_db_location_texts.h"

namespace kh_config_serv_db_dlg {

constexpr uint8_t kStatusInvalidData = 23;
constexpr int16_t kTablesMissing = 2;
constexpr int16_t kUsedByAnotherServer = 3;
constexpr int16_t kSeeHelp = 5;
constexpr int32_t kOracleSupportBit = 4;
constexpr char kHelpPage[] = "ChangeServerDb.html";

}  // namespace kh_config_serv_db_dlg

CKHConfigServDbDlg::CKHConfigServDbDlg(QWidget* parent) : KHConfigServDb(parent, nullptr, false) {
    m_pLengthValidator = new CQtLengthValidator(32, this);
}

void CKHConfigServDbDlg::Setup(CKHAdminDoc* doc, CNBStringList* dataSources,
                               CServerDbLocation* location, CConfigDbSupportOptions* supportOptions,
                               uint8_t mode) {
    m_pDoc = doc;
    m_pDataSources = dataSources;
    m_snapshot.Reset();
    if (location != nullptr) {
        location->CopyTo(m_location);
        location->WriteMembersToReqBuffer(m_snapshot);
    }
    if (supportOptions != nullptr) {
        m_supportOptions = *supportOptions;
    }
    m_nMode = mode;
}

int CKHConfigServDbDlg::exec() {
    if (!Initialize()) {
        return 0;
    }
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

bool CKHConfigServDbDlg::Initialize() {
    if (m_pDoc == nullptr || m_pDataSources == nullptr) {
        return false;
    }
    m_typeList.RemoveAll();
    m_pDbTypeCombo->clear();
    m_pDSNEdit->clear();
    const bool oracleAllowed =
        (m_supportOptions.GetSupportMask() & kh_config_serv_db_dlg::kOracleSupportBit) != 0;
    FillServerDbTypeList(m_typeList, m_location.m_nType, oracleAllowed, true,
                         NBServerDbProduct::kAccountServer);
    KHFillLocationFields(*this, m_typeList, *m_pDataSources, m_pLengthValidator, m_location);
    connect(m_pOKBtn, &QPushButton::clicked, this, &CKHConfigServDbDlg::accept,
            Qt::UniqueConnection);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CKHConfigServDbDlg::reject,
            Qt::UniqueConnection);
    connect(m_pDbTypeCombo, &QComboBox::activated, this, &CKHConfigServDbDlg::slotSelectionChanged,
            Qt::UniqueConnection);
    connect(m_pTestBtn, &QPushButton::clicked, this, &CKHConfigServDbDlg::slotTestBtn,
            Qt::UniqueConnection);
    connect(m_pONTestBtn, &QPushButton::clicked, this, &CKHConfigServDbDlg::slotTestBtn,
            Qt::UniqueConnection);
    connect(m_pHelpBtn, &QPushButton::clicked, this, &CKHConfigServDbDlg::slotHelpBtn,
            Qt::UniqueConnection);
    return true;
}

void CKHConfigServDbDlg::slotSelectionChanged() {
    KHShowChosenTypePage(*this, m_typeList);
}

void CKHConfigServDbDlg::slotTestBtn() {
    KHTestLocationFields(*this, m_typeList, m_pDoc);
}

void CKHConfigServDbDlg::slotHelpBtn() {
    if (m_pDoc != nullptr) {
        m_pDoc->ShowHelp(kh_config_serv_db_dlg::kHelpPage, this);
    }
}

void CKHConfigServDbDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        slotHelpBtn();
        event->accept();
        return;
    }
    KHConfigServDb::keyPressEvent(event);
}

void CKHConfigServDbDlg::ReadLocation() {
    KHReadLocationFields(*this, m_typeList, m_location);
}

bool CKHConfigServDbDlg::HasChanged() {
    ReadLocation();
    m_snapshot.RewindToBody();
    return m_location.ReadAndCompare(m_snapshot, false);
}

bool CKHConfigServDbDlg::ValidateLocation() {
    namespace here = kh_config_serv_db_dlg;
    CKHAdminComms* comms = m_pDoc->GetComms();
    if (comms == nullptr) {
        return false;
    }
    // Asked at most once: after Yes the server no longer checks for another user.
    for (;;) {
        if (m_nMode == kModeSave) {
            ReadLocation();
        }
        CKHReqAdminValidateServDbLocChanges request;
        if (!m_location.CopyTo(request.m_location)) {
            return false;
        }
        request.m_bSkipOtherServerCheck = m_bUseEvenIfInUse;
        request.m_bSecondFlag = m_nMode != kModeReturn;
        int16_t code = 0;
        uint8_t status = 0;
        {
            const CHVChangeCursor wait(Qt::WaitCursor);
            status = comms->SendValidated(request, code);
        }
        if (status == 0) {
            return true;
        }
        if (status != here::kStatusInvalidData) {
            ShowMessageBox(NBToQString(comms->GetLastErrorText()), this, QMessageBox::Critical,
                           nullptr, QStringLiteral("Error"));
            return false;
        }
        if (code == here::kTablesMissing) {
            CKHChooseRDBMSVendorDlg vendor(this);
            vendor.Setup(m_pDoc, &m_location, true);
            return vendor.exec() == QDialog::Accepted;
        }
        if (code == here::kUsedByAnotherServer && !m_bUseEvenIfInUse) {
            CNBString question;
            BuildInUseWarningText(question, NBServerDbProduct::kAccountServer);
            if (ShowButtonMessageBox(NBToQString(question), this, QMessageBox::Question, "&Yes",
                                     "&No", nullptr, QStringLiteral("Warning"), 1, 1) != 0) {
                return false;
            }
            m_bUseEvenIfInUse = true;
            continue;
        }
        ShowMessageBox(NBToQString(comms->GetLastErrorText()), this, QMessageBox::Critical, nullptr,
                       QStringLiteral("Data Validation Error"));
        if (code == here::kSeeHelp) {
            m_pDoc->ShowHelp(here::kHelpPage, this);
        }
        return false;
    }
}

void CKHConfigServDbDlg::accept() {
    if (m_nMode == kModeReturn && !HasChanged()) {
        // The caller keeps its own location.
        QDialog::reject();
        return;
    }
    if (!ValidateLocation()) {
        return;
    }
    if (m_nMode == kModeReturn) {
        QDialog::accept();
        return;
    }
    CKHAdminComms* comms = m_pDoc->GetComms();
    bool saved = false;
    {
        const CHVChangeCursor wait(Qt::WaitCursor);
        saved = comms->SaveServerDbLocation(m_location);
    }
    if (!saved) {
        ShowMessageBox(NBToQString(comms->GetLastErrorText()), this, QMessageBox::Critical, nullptr,
                       QStringLiteral("Error"));
        return;
    }
    ShowMessageBox(QStringLiteral("The server database location has been successfully changed "
                                  "and will take effect when the server is restarted."),
                   this, QMessageBox::Information, nullptr, QStringLiteral("Note"));
    QDialog::accept();
}

void CKHConfigServDbDlg::reject() {
    const bool changed = HasChanged();
    if (changed) {
        const int answer = ShowButtonMessageBox(
            QStringLiteral("Changes have been made.\r\nDo you want the changes to be saved?"), this,
            QMessageBox::Question, "&Yes", "&No", "&Cancel", QStringLiteral("Warning"), 2, 2);
        if (answer == 0) {
            accept();
            return;
        }
        if (answer != 1) {
            return;
        }
    }
    if (m_nMode == kModeSave) {
        if (ShowButtonMessageBox(QStringLiteral("Are you sure you want to cancel? Users can only "
                                                "login if the server database is valid."),
                                 this, QMessageBox::Question, "&Yes", "&No", nullptr,
                                 QStringLiteral("Warning"), 0, 1) == 0) {
            QDialog::reject();
        }
        return;
    }
    if (changed) {
        m_snapshot.RewindToBody();
        m_location.ReadMembersFromReqBuffer(m_snapshot);
        m_location.ClearRDBMSEntries(m_location.m_nType);
    }
    QDialog::reject();
}
