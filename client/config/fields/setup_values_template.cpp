#include "client/config/fields/setup_values_template.h"

#include <new>

#include <QDialog>
#include <QHeaderView>
#include <QRadioButton>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_item_name.h"
#include "model/fields/hv_lookup.h"
#include "model/fields/relational_field_record.h"

namespace {

// The template in dialog units, at the child form.
constexpr int kSetupValuesWidth = 262;
constexpr int kSetupValuesHeight = 236;
constexpr int kSetupValuesGroupTop = 154;
constexpr int kSetupValuesGroupHeight = 54;
// Where the child form's radio buttons stand below the note.
constexpr int kSetupValuesRadioTop = 184;
// The parent note needs no radio buttons under it.
constexpr int kSetupValuesRadioBlock = 16;
// The longer note of a parent and child field takes one line more.
constexpr int kSetupValuesBothExtra = 9;

QString SetupValuesNoteText(const char* text) {
    QString shown = NBToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

// ---------------------------------------------------------------- list box

CFieldValueListBox::CFieldValueListBox(QWidget* parent) : CCustomListCtrl(parent) {
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    InsertColumn(0, "", kListFormatLeft, 100);
}

void CFieldValueListBox::resizeEvent(QResizeEvent* event) {
    CCustomListCtrl::resizeEvent(event);
    SetColumnWidth(0, viewport()->width());
}

void CFieldValueListBox::Fill(CFieldItemNameEditObjList& list, int32_t select) {
    list.SortByOrder();
    std::vector<CNBListRowModel::Row> rows;
    rows.reserve(static_cast<size_t>(list.GetCount()));
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CFieldItemNameEditObj* value = list.GetEditObjAt(i);
        if (value != nullptr && !value->IsDeleted()) {
            rows.push_back({reinterpret_cast<ListValue>(value), {NBToQString(value->GetName())}});
        }
    }
    Model().AssignRows(std::move(rows));
    if (select != -1) {
        SelectRow(select >= GetItemCount() ? GetItemCount() - 1 : select);
    }
}

void CFieldValueListBox::SelectRow(int32_t row) {
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    const QModelIndex index = Model().index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

CFieldItemNameEditObj* CFieldValueListBox::GetValueAt(int32_t row) const {
    return reinterpret_cast<CFieldItemNameEditObj*>(GetItemData(row));
}

CFieldItemNameEditObj* CFieldValueListBox::GetSelectedValue() const {
    const int32_t row = GetSelectedIndex();
    return row >= 0 ? GetValueAt(row) : nullptr;
}

// ---------------------------------------------------------------- group

CValueRelationshipGroup::EForm CValueRelationshipGroup::FormFor(int32_t roles,
                                                                bool mayConfigureRelationships) {
    const bool parent = (roles & CRelationalFieldRecordList::kRoleParent) != 0;
    const bool child = (roles & CRelationalFieldRecordList::kRoleChild) != 0;
    if (parent && child) {
        return EForm::kParentAndChild;
    }
    if (child) {
        return EForm::kChildOnly;
    }
    if (parent && mayConfigureRelationships) {
        return EForm::kParentOnly;
    }
    return EForm::kHidden;
}

int32_t CValueRelationshipGroup::RolesOf(const CHVLookup* lookup, int32_t fieldKey) {
    const CRelationalFieldRecordList* relations =
        lookup != nullptr ? lookup->GetRelationalFieldRecords() : nullptr;
    if (relations == nullptr || relations->GetCount() == 0 || fieldKey == 0) {
        return 0;
    }
    return relations->GetFieldRoles(fieldKey, lookup);
}

void CValueRelationshipGroup::Arrange(EForm form, const char* bothNote, bool bothKeepsSize) {
    m_form = form;
    const CNBDialogUnits units(m_pDialog->font());
    // Every form starts from the child form the template was built at.
    int delta = 0;
    int noteExtra = 0;
    m_pBox->setVisible(form != EForm::kHidden);
    m_pChildNote->setVisible(form == EForm::kChildOnly || form == EForm::kParentAndChild);
    m_pParentNote->setVisible(form == EForm::kParentOnly);
    const bool radios = form == EForm::kChildOnly || form == EForm::kParentAndChild;
    m_pAllParents->setVisible(radios);
    m_pNoParents->setVisible(radios);
    m_pChildNote->setText(
        SetupValuesNoteText(form == EForm::kParentAndChild ? bothNote : kChildNote));
    switch (form) {
        case EForm::kHidden:
            delta = -(kSetupValuesGroupHeight + 4);
            break;
        case EForm::kParentOnly:
            delta = -kSetupValuesRadioBlock;
            break;
        case EForm::kChildOnly:
            break;
        case EForm::kParentAndChild:
            noteExtra = bothKeepsSize ? 0 : kSetupValuesBothExtra;
            delta = noteExtra;
            break;
    }
    QRect note = m_pChildNote->geometry();
    note.setHeight(units.ToPixelsY(20 + noteExtra));
    m_pChildNote->setGeometry(note);
    auto placeRadio = [&](QRadioButton* radio, int top) {
        QRect r = radio->geometry();
        r.moveTop(units.ToPixelsY(top + noteExtra));
        radio->setGeometry(r);
    };
    placeRadio(m_pAllParents, kSetupValuesRadioTop);
    placeRadio(m_pNoParents, kSetupValuesRadioTop + 11);
    QRect box = m_pBox->geometry();
    box.setHeight(
        units.ToPixelsY(kSetupValuesGroupHeight +
                        (form == EForm::kParentOnly ? -kSetupValuesRadioBlock : noteExtra)));
    m_pBox->setGeometry(box);
    const int shift =
        units.ToPixelsY(kSetupValuesHeight + delta) - units.ToPixelsY(kSetupValuesHeight);
    for (QWidget* below : m_below) {
        below->move(below->x(), below->property("setupValuesTop").toInt() + shift);
    }
    m_pDialog->setFixedSize(units.ToPixelsX(kSetupValuesWidth),
                            units.ToPixelsY(kSetupValuesHeight + delta));
}

int32_t CValueRelationshipGroup::GetChoice() const {
    return m_pAllParents->isChecked() ? kChoiceAllParents : kChoiceNoParents;
}

void CValueRelationshipGroup::SetChoice(int32_t choice) {
    (choice == kChoiceAllParents ? m_pAllParents : m_pNoParents)->setChecked(true);
}

void CValueRelationshipGroup::SetEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_pBox), static_cast<QWidget*>(m_pChildNote),
          static_cast<QWidget*>(m_pParentNote), static_cast<QWidget*>(m_pAllParents),
          static_cast<QWidget*>(m_pNoParents)}) {
        control->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------- template

bool NBRunValuesWork(const char* text, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

CSetupValuesTemplate::CSetupValuesTemplate(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(dialog.font());
    dialog.setFixedSize(units.ToPixelsX(kSetupValuesWidth), units.ToPixelsY(kSetupValuesHeight));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pList = new CFieldValueListBox(&dialog);
    place(m_pList, kIdList, 7, 30, 186, 118);
    auto button = [&](const char* text, int32_t id, int y) {
        auto* made = new CNBButton(&dialog);
        made->setText(QString::fromLatin1(text));
        place(made, id, 203, y, 52, 14);
        return made;
    };
    m_pAdd = button("Add", kIdAdd, 30);
    m_pEdit = button("Edit", kIdEdit, 47);
    m_pDelete = button("Delete", kIdDelete, 64);
    m_pUp = button("Up", kIdUp, 88);
    m_pDown = button("Down", kIdDown, 105);
    m_pSort = button("Sort", kIdSort, 129);
    m_pIntro = new CNBStatic(&dialog);
    m_pIntro->setWordWrap(true);
    m_pIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_pIntro, kIdIntro, 7, 7, 248, 20);

    CValueRelationshipGroup& group = m_group;
    group.m_pDialog = &dialog;
    group.m_pBox = new CNBGroupBox(&dialog);
    place(group.m_pBox, kIdGroup, 7, kSetupValuesGroupTop, 248, kSetupValuesGroupHeight);
    group.m_pChildNote = new CNBStatic(&dialog);
    group.m_pChildNote->setWordWrap(true);
    group.m_pChildNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(group.m_pChildNote, kIdChildNote, 14, kSetupValuesGroupTop + 9, 234, 20);
    group.m_pParentNote = new CNBStatic(&dialog);
    group.m_pParentNote->setWordWrap(true);
    group.m_pParentNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    group.m_pParentNote->setText(SetupValuesNoteText(CValueRelationshipGroup::kParentNote));
    place(group.m_pParentNote, kIdParentNote, 14, kSetupValuesGroupTop + 9, 234, 26);
    group.m_pAllParents =
        new QRadioButton(QString::fromLatin1(CValueRelationshipGroup::kAllParents), &dialog);
    place(group.m_pAllParents, kIdAllParents, 24, kSetupValuesRadioTop, 200, 10);
    group.m_pNoParents =
        new QRadioButton(QString::fromLatin1(CValueRelationshipGroup::kNoParents), &dialog);
    place(group.m_pNoParents, kIdNoParents, 24, kSetupValuesRadioTop + 11, 200, 10);
    group.m_pAllParents->setChecked(true);

    m_pOk = button("OK", kIdOk, kSetupValuesHeight - 21);
    m_pOk->move(units.ToPixelsX(147), m_pOk->y());
    m_pOk->setDefault(true);
    m_pCancel = button("Cancel", kIdCancel, kSetupValuesHeight - 21);
    for (QWidget* below : {static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pCancel)}) {
        below->setProperty("setupValuesTop", below->y());
        group.m_below.push_back(below);
    }

    QWidget* order[] = {m_pList,
                        m_pAdd,
                        m_pEdit,
                        m_pDelete,
                        m_pUp,
                        m_pDown,
                        m_pSort,
                        group.m_pAllParents,
                        group.m_pNoParents,
                        m_pOk,
                        m_pCancel};
    for (size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}
