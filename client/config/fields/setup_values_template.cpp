/*
 * Builds the controls that both value editors show and rearranges them for the field's role in its
 * relationships. The CSetupValuesTemplate constructor places every control at the child form's
 * geometry and notes where OK and Cancel stand; CValueRelationshipGroup::Arrange later works from
 * those stored tops and the same constants, so it needs a constructed template. The editor gets
 * its form by passing the result of RolesOf through FormFor. CFieldValueListBox keeps a plain
 * pointer to a value in each row, so the list given to Fill has to outlive the rows. Sizes are in
 * dialog units and become pixels through the dialog's font.
 */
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
#include "client/widgets/template_placer.h"
#include "model/fields/field_item_name.h"
#include "model/fields/hv_lookup.h"
#include "model/fields/relational_field_record.h"

namespace {

// The template in dialog units, at the child form.
constexpr int kSetupValuesWidth = 262;
constexpr int kSetupValuesHeight = 236;
constexpr int kSetupValuesGroupTop = 154;
// The group ends at 154 + 54 = 208 and OK starts at 236 - 21 = 215, so 7 units lie between them.
// Arrange keeps that gap in the forms that show the group by changing the box and the dialog by
// the same amount.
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
    // The width of 100 is provisional: resizeEvent replaces it as soon as the list has a size.
    InsertColumn(0, "", kListFormatLeft, 100);
}

void CFieldValueListBox::resizeEvent(QResizeEvent* event) {
    CCustomListCtrl::resizeEvent(event);
    // The viewport leaves out a vertical scroll bar, so the column fills the visible width without
    // a horizontal one.
    SetColumnWidth(0, viewport()->width());
}

// Deleted values stay in the list but get no row, so a row number is not a list position: with
// position 1 deleted, row 0 shows position 2. Go from a row to its value through GetValueAt.
void CFieldValueListBox::Fill(CFieldItemNameEditObjList& list, int32_t select) {
    list.SortByOrder();
    std::vector<CNBListRowModel::Row> rows;
    rows.reserve(static_cast<size_t>(list.GetCount()));
    // List positions run from 1 to the count inclusive, while rows start at 0.
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CFieldItemNameEditObj* value = list.GetEditObjAt(i);
        if (value != nullptr && !value->IsDeleted()) {
            // The row holds the value's address and does not own it. After a value is freed, its
            // row must be filled anew before GetValueAt reads it.
            rows.push_back({reinterpret_cast<ListValue>(value), {NBToQString(value->GetName())}});
        }
    }
    Model().AssignRows(std::move(rows));
    if (select != -1) {
        // With 3 rows, a select of 5 becomes row 2. With no rows it becomes -1, which SelectRow
        // ignores.
        SelectRow(select >= GetItemCount() ? GetItemCount() - 1 : select);
    }
}

void CFieldValueListBox::SelectRow(int32_t row) {
    // A row out of range leaves the present selection as it was; it does not clear it.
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
    // Both roles are tested first, since either single test below would also match such a field.
    if (parent && child) {
        return EForm::kParentAndChild;
    }
    if (child) {
        return EForm::kChildOnly;
    }
    // The right matters just for a field that is a parent alone. A child needs the radio buttons
    // whoever edits it, and a parent without the right falls through to the hidden form.
    if (parent && mayConfigureRelationships) {
        return EForm::kParentOnly;
    }
    return EForm::kHidden;
}

int32_t CValueRelationshipGroup::RolesOf(const CHVLookup* lookup, int32_t fieldKey) {
    const CRelationalFieldRecordList* relations =
        lookup != nullptr ? lookup->GetRelationalFieldRecords() : nullptr;
    // Roles of 0 lead FormFor to the hidden form, so a field without relationships needs no case
    // of its own.
    if (relations == nullptr || relations->GetCount() == 0 || fieldKey == 0) {
        return 0;
    }
    return relations->GetFieldRoles(fieldKey, lookup);
}

// Every position is worked out from the template's constants or the stored tops, not from where a
// control stands now, so repeated calls do not add up. The stored tops are pixels, so the dialog's
// font should be the one it had at construction.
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
            // Takes away the group and 4 units of space: the dialog goes from 236 to 178 and OK
            // from 215 to 157, which is 9 below the list's end at 148.
            delta = -(kSetupValuesGroupHeight + 4);
            break;
        case EForm::kParentOnly:
            delta = -kSetupValuesRadioBlock;
            break;
        case EForm::kChildOnly:
            break;
        case EForm::kParentAndChild:
            // The extra 9 units make the box 63 and the dialog 245 high and put the radio buttons
            // at 193 and 204.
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
    // Both heights are converted before subtracting, rather than the delta alone, so rounding
    // matches the dialog's own height and the buttons keep their exact pixel distance from its
    // bottom edge.
    const int shift =
        units.ToPixelsY(kSetupValuesHeight + delta) - units.ToPixelsY(kSetupValuesHeight);
    for (QWidget* below : m_below) {
        below->move(below->x(), below->property("setupValuesTop").toInt() + shift);
    }
    m_pDialog->setFixedSize(units.ToPixelsX(kSetupValuesWidth),
                            units.ToPixelsY(kSetupValuesHeight + delta));
}

// Relies on one of the two being checked, which the constructor sees to. They are auto-exclusive
// as siblings in the dialog, so another radio button put directly in the dialog would join them.
int32_t CValueRelationshipGroup::GetChoice() const {
    return m_pAllParents->isChecked() ? kChoiceAllParents : kChoiceNoParents;
}

void CValueRelationshipGroup::SetChoice(int32_t choice) {
    (choice == kChoiceAllParents ? m_pAllParents : m_pNoParents)->setChecked(true);
}

// The notes and radio buttons are children of the dialog, not of the box, so disabling the box
// would not reach them.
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
    // Handles just a failed allocation; other exceptions pass to the caller. What work changed
    // before it failed is not undone here.
    try {
        work();
    } catch (const std::bad_alloc&) {
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

CSetupValuesTemplate::CSetupValuesTemplate(QDialog& dialog) {
    // Setting window flags hides a visible window in Qt, so the template is built before the
    // dialog is shown.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(dialog.font());
    dialog.setFixedSize(units.ToPixelsX(kSetupValuesWidth), units.ToPixelsY(kSetupValuesHeight));
    CNBTemplatePlacer t(dialog);
    m_pList = t.Place(new CFieldValueListBox(&dialog), kIdList, QRect(7, 30, 186, 118));
    m_pAdd = t.Button(kIdAdd, "Add", QRect(203, 30, 52, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(203, 47, 52, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(203, 64, 52, 14));
    m_pUp = t.Button(kIdUp, "Up", QRect(203, 88, 52, 14));
    m_pDown = t.Button(kIdDown, "Down", QRect(203, 105, 52, 14));
    m_pSort = t.Button(kIdSort, "Sort", QRect(203, 129, 52, 14));
    m_pIntro = t.Place(new CNBStatic(&dialog), kIdIntro, QRect(7, 7, 248, 20));
    m_pIntro->setWordWrap(true);
    m_pIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    CValueRelationshipGroup& group = m_group;
    group.m_pDialog = &dialog;
    group.m_pBox = t.Place(new CNBGroupBox(&dialog), kIdGroup,
                           QRect(7, kSetupValuesGroupTop, 248, kSetupValuesGroupHeight));
    group.m_pChildNote =
        t.Place(new CNBStatic(&dialog), kIdChildNote, QRect(14, kSetupValuesGroupTop + 9, 234, 20));
    group.m_pChildNote->setWordWrap(true);
    group.m_pChildNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Shares its top with the child note, as Arrange shows one of them at most. It ends at 163 +
    // 26 = 189, inside the parent form's box, which ends at 192.
    group.m_pParentNote = t.Place(new CNBStatic(&dialog), kIdParentNote,
                                  QRect(14, kSetupValuesGroupTop + 9, 234, 26));
    group.m_pParentNote->setWordWrap(true);
    group.m_pParentNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    group.m_pParentNote->setText(SetupValuesNoteText(CValueRelationshipGroup::kParentNote));
    group.m_pAllParents = t.Place(
        new QRadioButton(QString::fromLatin1(CValueRelationshipGroup::kAllParents), &dialog),
        kIdAllParents, QRect(24, kSetupValuesRadioTop, 200, 10));
    group.m_pNoParents =
        t.Place(new QRadioButton(QString::fromLatin1(CValueRelationshipGroup::kNoParents), &dialog),
                kIdNoParents, QRect(24, kSetupValuesRadioTop + 11, 200, 10));
    group.m_pAllParents->setChecked(true);

    m_pOk = t.Button(kIdOk, "OK", QRect(147, kSetupValuesHeight - 21, 52, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(203, kSetupValuesHeight - 21, 52, 14));
    for (QWidget* below : {static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pCancel)}) {
        // Stored in pixels after placing, as the base for each shift in Arrange. A control added
        // below the group belongs in this loop, or it stays put when the group changes height.
        below->setProperty("setupValuesTop", below->y());
        group.m_below.push_back(below);
    }

    // The radio buttons keep their place in the chain in the forms that hide them; Qt passes over
    // hidden widgets when tabbing.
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
