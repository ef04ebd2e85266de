/*
 * Asks which live value should take over from one about to be deleted. DoModal checks its inputs,
 * fills the text and the combo box, then runs the dialog; accept copies the selection into public
 * members that the caller reads afterwards. Each combo entry carries the address of its value as a
 * number, so the list must not lose values while the dialog is open.
 */
#include "client/config/fields/reassign_item_dialog.h"

#include "client/config/config_dialog.h"
#include "client/shell/base/field_labels.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_item_name.h"

CReassignItemDialog::CReassignItemDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(220), units.ToPixelsY(84));
    CNBTemplatePlacer t(*this);
    m_pText = t.Place(new CNBStatic(this), kIdText, QRect(7, 7, 206, 26));
    m_pText->setWordWrap(true);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    t.Label(kIdNewItemLabel, "New item:", QRect(7, 41, 40, 10));
    m_pNewItem = t.Place(new CNBComboBox(this), kIdNewItem, QRect(50, 39, 163, 14));
    CNBButton* ok = t.Button(kIdOk, "OK", QRect(109, 63, 50, 14));
    ok->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(163, 63, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CReassignItemDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(QString::fromLatin1(kCaption));
}

int32_t CReassignItemDialog::DoModal() {
    if (m_pList == nullptr || m_pLookup == nullptr) {
        return kConfigNotShown;
    }
    NBBindConfigHelp(*this, m_strHelpTopic.GetText());
    OnInitDialog();
    return NBRunModal(*this);
}

void CReassignItemDialog::OnInitDialog() {
    CNBString text(kText);
    ExpandFieldLabelsWith(m_pLookup, text);
    m_pText->setText(NBToQString(text));
    m_pNewItem->clear();
    m_pNewItem->addItem(QString::fromLatin1(kNotSet), QVariant::fromValue<quintptr>(0));
    if (m_bOfferLeaveAsIs) {
        // Both fixed entries carry 0, so m_pChosen is null for either and m_nSelected tells them
        // apart. Without this entry, index 1 is already the first value.
        m_pNewItem->addItem(QString::fromLatin1(kLeaveAsIs), QVariant::fromValue<quintptr>(0));
    }
    // Positions run from 1 to GetCount() inclusive. The value being deleted is not yet marked as
    // such here, so its name is what keeps it out.
    for (ArrayIndexT i = 1; i <= m_pList->GetCount(); ++i) {
        CFieldItemNameEditObj* value = m_pList->GetEditObjAt(i);
        if (value == nullptr || value->IsDeleted() || value->GetName() == m_strDeletedName) {
            continue;
        }
        m_pNewItem->addItem(NBToQString(value->GetName()),
                            QVariant::fromValue(reinterpret_cast<quintptr>(value)));
    }
    m_pNewItem->setCurrentIndex(0);
}

void CReassignItemDialog::accept() {
    m_nSelected = m_pNewItem->currentIndex();
    // Must read the combo box's data, not its text: 0 turns back into a null pointer, anything
    // else into the value itself.
    m_pChosen =
        reinterpret_cast<CFieldItemNameEditObj*>(m_pNewItem->currentData().value<quintptr>());
    QDialog::accept();
}
