#include "client/config/fields/setup_custom_drop_down_items.h"

#include <QPointer>

#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"

CSetupCustomDropDownItems::CSetupCustomDropDownItems(QWidget* parent) : QDialog(parent) {}

CSetupCustomDropDownItems::~CSetupCustomDropDownItems() = default;

void CSetupCustomDropDownItems::Init(int32_t mode, int32_t kind, const char* fieldName) {
    m_nMode = mode;
    m_nKind = kind;
    m_strFieldName = fieldName != nullptr ? fieldName : "";
}

int32_t CSetupCustomDropDownItems::DoModal() {
    if (m_pList == nullptr || (m_nFieldKey != 0 && m_pDocument == nullptr)) {
        return kConfigNotShown;
    }
    m_strIntro = "Use this dialog to add, edit, delete, or re-order the custom pop-up menu items.";
    m_bInitialised = false;
    QPointer<CSetupCustomDropDownItems> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CSetupCustomDropDownItems::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CSetupCustomDropDownItems::OnInitDialog() {}
void CSetupCustomDropDownItems::FillList(int32_t) {}
void CSetupCustomDropDownItems::UpdateButtons() {}
void CSetupCustomDropDownItems::OnAdd() {}
void CSetupCustomDropDownItems::OnEdit() {}
void CSetupCustomDropDownItems::OnDelete() {}
void CSetupCustomDropDownItems::OnUp() {}
void CSetupCustomDropDownItems::OnDown() {}
void CSetupCustomDropDownItems::OnSort() {}

void CSetupCustomDropDownItems::accept() {
    QDialog::accept();
}

void CSetupCustomDropDownItems::reject() {
    QDialog::reject();
}
