#include "client/config/fields/add_edit_name_dialog.h"

#include "client/config/config_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_item_name.h"

CAddEditNameDialog::CAddEditNameDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(200), units.ToPixelsY(62));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pPrompt = new CNBStatic(this);
    place(m_pPrompt, kIdPrompt, 7, 7, 186, 10);
    m_pName = new CNBEdit(this);
    place(m_pName, kIdName, 7, 19, 186, 12);
    auto* ok = new CNBButton(this);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    place(ok, kIdOk, 89, 41, 50, 14);
    auto* cancel = new CNBButton(this);
    cancel->setText(QStringLiteral("Cancel"));
    place(cancel, kIdCancel, 143, 41, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int32_t CAddEditNameDialog::DoModal() {
    NBBindConfigHelp(*this, m_strHelpTopic.GetText());
    setWindowTitle(NBToQString(m_strCaption));
    m_pPrompt->setText(NBToQString(m_strPrompt));
    NBLimitTextBytes(m_pName, m_nMaxLength);
    m_pName->SetText(m_strName);
    for (;;) {
        m_pName->setFocus();
        m_pName->selectAll();
        const int32_t result = NBRunModal(*this);
        if (result != kIdOk) {
            return result;
        }
        m_strName = m_pName->GetText();
        m_strName.Trim();
        if (const char* refusal = Refusal()) {
            NBMessageBox(refusal, kMbOk | kMbIconExclamation);
            continue;
        }
        return result;
    }
}

const char* CAddEditNameDialog::Refusal() const {
    if (m_strName.IsEmpty()) {
        return kBlankText;
    }
    if (m_pList != nullptr) {
        const ArrayIndexT self = m_pItem != nullptr ? m_pList->IndexOfItem(m_pItem) : 0;
        if (m_pList->IsNameUsedElsewhere(m_strName.GetText(), self)) {
            return kNotUniqueText;
        }
    }
    return nullptr;
}
