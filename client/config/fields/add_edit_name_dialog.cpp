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
#include "client/widgets/template_placer.h"
#include "model/fields/field_item_name.h"

CAddEditNameDialog::CAddEditNameDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(200), units.ToPixelsY(62));
    CNBTemplatePlacer t(*this);
    m_pPrompt = t.Place(new CNBStatic(this), kIdPrompt, QRect(7, 7, 186, 10));
    m_pName = t.NBEdit(kIdName, QRect(7, 19, 186, 12));
    CNBButton* ok = t.Button(kIdOk, "OK", QRect(89, 41, 50, 14));
    ok->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(143, 41, 50, 14));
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
