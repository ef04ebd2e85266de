/*
 * Edits which child values are taken away by each parent value, showing the check marks of one
 * parent value at a time. Choosing another parent row stores the marks on screen as a rule in the
 * relationship, then shows those of the new value; m_nCurrentParentValue and m_bHasCurrent tell
 * whose marks are on screen. The edits go straight into the caller's record, so DoModal takes a
 * snapshot first and rebuilds the record from it when the dialog is not ended with OK. Init must
 * come before the first show, which reads both of its pointers.
 */
#include "client/config/relationships/relate_parent_child_records_dlg.h"

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>

#include <memory>

#include "client/config/config_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "common/l_array.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Parent rows carry their value's id under this role. Rules are looked up by that id, not by row
// number.
constexpr int kRelateParentValueRole = Qt::UserRole + 1;

// The parent values. A newly chosen row is scrolled into view once per
// event-loop turn, before the list is drawn: stepping through many values in
// one turn scrolls (and blits) the list once, not once per value.
class CRelateParentValueList : public CNBListBox {
public:
    using CNBListBox::CNBListBox;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        // Hidden, the list scrolls to the current row when shown.
        if (!hasAutoScroll() || !isVisible()) {
            CNBListBox::currentChanged(current, previous);
            return;
        }
        // With auto scroll on, the base class would scroll at once for each change of row. It is
        // off just for that call, and the queued call below scrolls instead.
        setAutoScroll(false);
        CNBListBox::currentChanged(current, previous);
        setAutoScroll(true);
        if (current.isValid() && !m_bRelateScrollPending) {
            m_bRelateScrollPending = true;
            // Stepping over 50 rows in one turn queues a single call: the first change sets the
            // flag and the other 49 find it set. The call reads currentIndex() when it runs, so it
            // goes to the last row reached. With this list as its context, Qt drops the call if
            // the list is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_bRelateScrollPending = false;
                    // The row may be gone by now, for instance after the list was cleared.
                    if (currentIndex().isValid()) {
                        scrollTo(currentIndex());
                    }
                },
                Qt::QueuedConnection);
        }
    }

private:
    bool m_bRelateScrollPending = false;
};

QString RelateFieldCaption(const CNBLookup& lookup, const char* prefix, int32_t fieldKey) {
    CNBString name;
    lookup.GetFieldName(kRecordKindDefect, fieldKey, name, false);
    // Done before the prefix is joined on, so macros are replaced in the field's name alone.
    lookup.ReplaceLabelMacros(name);
    CNBString caption(prefix);
    caption.AppendString(name);
    return NBToQString(caption);
}

}  // namespace

CRelateParentChildRecordsDlg::CRelateParentChildRecordsDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(330), units.ToPixelsY(210));
    setMinimumSize(size());
    CNBTemplatePlacer t(*this);
    m_pParentCaption = t.Place(new QLabel(this), kIdParentCaption, QRect(7, 7, 150, 10));
    // Plain text shows a field name holding characters such as < as it was typed, where Qt might
    // otherwise take it for markup.
    m_pParentCaption->setTextFormat(Qt::PlainText);
    m_pParentValues =
        t.Place(new CRelateParentValueList(this), kIdParentValues, QRect(7, 19, 150, 164));
    // Rows of one height: choosing a value far down measures no other row.
    m_pParentValues->setUniformItemSizes(true);
    m_pChildCaption = t.Place(new QLabel(this), kIdChildCaption, QRect(166, 7, 157, 10));
    m_pChildCaption->setTextFormat(Qt::PlainText);
    m_pChildValues =
        t.Place(new CCheckableItemList(this), kIdChildValues, QRect(166, 19, 157, 146));
    m_pEnableAll = t.Button(kIdEnableAll, "Enable All", QRect(166, 169, 50, 14));
    m_pDisableAll = t.Button(kIdDisableAll, "Disable All", QRect(220, 169, 50, 14));
    m_pOk = t.Button(kIdOk, "OK", QRect(219, 189, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(273, 189, 50, 14));

    setTabOrder(m_pParentValues, m_pChildValues);
    setTabOrder(m_pChildValues, m_pEnableAll);
    setTabOrder(m_pEnableAll, m_pDisableAll);
    setTabOrder(m_pDisableAll, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pParentValues, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) { OnParentChanged(current); });
    connect(m_pEnableAll, &QPushButton::clicked, this, &CRelateParentChildRecordsDlg::OnEnableAll);
    connect(m_pDisableAll, &QPushButton::clicked, this,
            &CRelateParentChildRecordsDlg::OnDisableAll);
    connect(m_pOk, &QPushButton::clicked, this, &CRelateParentChildRecordsDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CRelateParentChildRecordsDlg::reject);
    NBBindConfigHelp(*this, kHelpTopic);
}

CRelateParentChildRecordsDlg::~CRelateParentChildRecordsDlg() = default;

// Neither object is owned. Both must outlive the time the dialog is in use, as captions, values
// and rules are read from them and the rules written back.
void CRelateParentChildRecordsDlg::Init(CNBLookup* lookup, CRelationalFieldRecord* relationship) {
    m_pLookup = lookup;
    m_pRelationship = relationship;
}

int32_t CRelateParentChildRecordsDlg::DoModal() {
    if (m_pLookup == nullptr || m_pRelationship == nullptr) {
        return kConfigNotShown;
    }
    NBTakeConfigSnapshot(m_snapshot,
                         [&](CNBReqBuffer& b) { m_pRelationship->WriteMembersToReqBuffer(b); });
    m_bInitialised = false;
    QPointer<CRelateParentChildRecordsDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    if (result == kIdOk) {
        m_pRelationship->SetModified(true);
        return kIdOk;
    }
    // Moving between parent values has already changed the record, so leaving without OK must undo
    // that. The rules are cleared before the snapshot is read back, so none made during this run
    // remains beside the restored ones.
    m_pRelationship->DeleteAllRules();
    m_snapshot.RewindToBody();
    m_pRelationship->ReadMembersFromReqBuffer(m_snapshot);
    // QDialog::reject ends with 0, which callers get as kIdCancel; other codes are passed on as
    // they are.
    return result == 0 ? kIdCancel : result;
}

void CRelateParentChildRecordsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CRelateParentChildRecordsDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pParentCaption->setText(
        RelateFieldCaption(*m_pLookup, "Parent: ", m_pRelationship->GetParentFieldKey()));
    m_pChildCaption->setText(
        RelateFieldCaption(*m_pLookup, "Child: ", m_pRelationship->GetChildFieldKey()));
    CNBDropdownData parents;
    m_pLookup->FillFieldValueDropdown(parents, m_pRelationship->GetParentFieldKey(), true);
    m_pParentValues->clear();
    for (int32_t i = 1; i <= parents.GetCount(); ++i) {
        auto* item = new QListWidgetItem(NBToQString(*parents.GetItemTextPtr(i)));
        item->setData(kRelateParentValueRole, parents.GetItemId(i));
        m_pParentValues->addItem(item);
    }
    CNBDropdownData children;
    m_pLookup->FillFieldValueDropdown(children, m_pRelationship->GetChildFieldKey(), false);
    m_pChildValues->DeleteAllItems();
    m_pChildValues->FillFromDropdownData(&children, true, false, nullptr);
    // The size at this moment is the base from which resizeEvent measures. The controls are
    // attached at the same point, so both describe the same layout.
    m_nInitialWidth = width();
    m_nInitialHeight = height();
    m_checkAnchor.AttachControl(m_pChildValues);
    m_pParentValues->AttachControl(m_pParentValues);
    m_pEnableAll->AttachControl(m_pEnableAll);
    m_pDisableAll->AttachControl(m_pDisableAll);
    m_pOk->AttachControl(m_pOk);
    m_pCancel->AttachControl(m_pCancel);
    // On a second run this still holds true from the first. Left so, choosing row 0 would make
    // StoreChecks write the freshly filled child list into the rule of the value shown last.
    m_bHasCurrent = false;
    // The selection signal leads to OnParentChanged, which shows the first value's marks. With no
    // parent values nothing is chosen, m_bHasCurrent stays false, and StoreChecks stores nothing.
    SelectParentRow(0);
}

void CRelateParentChildRecordsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Qt can deliver a resize before the first show event, when there is no base size and no
    // control has been attached.
    if (m_nInitialWidth == 0) {
        return;
    }
    // The offsets are total growth since the dialog was filled, not the step since the last event:
    // 500 wide then and 560 now gives 60, and a later 540 gives 40, not -20.
    const int32_t dx = width() - m_nInitialWidth;
    const int32_t dy = height() - m_nInitialHeight;
    m_checkAnchor.ResizeBy(dx, dy, true, true);
    m_pParentValues->ResizeBy(0, dy, false, true);
    m_pEnableAll->MoveBy(0, dy, false, true);
    m_pDisableAll->MoveBy(0, dy, false, true);
    m_pOk->MoveBy(dx, dy, true, true);
    m_pCancel->MoveBy(dx, dy, true, true);
}

void CRelateParentChildRecordsDlg::SelectParentRow(int32_t row) {
    if (row >= 0 && row < m_pParentValues->count()) {
        m_pParentValues->setCurrentRow(row);
    }
}

void CRelateParentChildRecordsDlg::OnParentChanged(QListWidgetItem* current) {
    // Clearing the list reports a null item; there is no value to show then.
    if (current == nullptr) {
        return;
    }
    // Must come before the current value changes, or the marks of the value being left would be
    // stored under the one being entered.
    StoreChecks();
    m_nCurrentParentValue = current->data(kRelateParentValueRole).toInt();
    m_bHasCurrent = true;
    ShowChecks();
}

void CRelateParentChildRecordsDlg::ShowChecks() {
    if (!m_bHasCurrent) {
        return;
    }
    // Without a rule nothing is taken away: every value checked. One redraw
    // after the event, not a paint per parent value stepped over.
    static const CParentChildRule kNoneTakenAway;
    // A rule names the child values to uncheck: one holding 4 and 5 out of five values leaves the
    // first three checked.
    const CParentChildRule* rule = m_pRelationship->FindRuleForParentItem(m_nCurrentParentValue);
    m_pChildValues->UncheckListedItems(rule != nullptr ? *rule : kNoneTakenAway);
    m_pChildValues->viewport()->update();
}

// Turns the marks on screen into the rule of the current parent value. With five child values of
// which 4 and 5 are unchecked, taken is 2 and the rule becomes exactly those two, being made first
// if there was none.
void CRelateParentChildRecordsDlg::StoreChecks() {
    if (!m_bHasCurrent) {
        return;
    }
    // The unchecked values are what a rule takes away; one pass collects
    // them, and their count tells whether none or all are checked.
    const auto values = static_cast<ArrayIndexT>(m_pChildValues->GetItemCount());
    // Room for every id up front: a small list grows by one id at a time.
    LList unchecked(4, values);
    m_pChildValues->GetUncheckedItems(unchecked);
    const ArrayIndexT taken = unchecked.GetCount();
    CParentChildRule* rule = m_pRelationship->FindRuleForParentItem(m_nCurrentParentValue);
    if (rule == nullptr) {
        // A new rule that takes nothing away would only make a value merely
        // looked at count as a change.
        if (taken == 0 || taken == values) {
            return;
        }
        auto made = std::make_unique<CParentChildRule>(m_nCurrentParentValue);
        // The plain pointer is taken before the move, since made is null afterwards. The
        // relationship then owns the rule, which stays at the same address.
        rule = made.get();
        m_pRelationship->AddRule(std::move(made));
    } else if (taken == values) {
        // Nothing checked leaves the parent value without a rule: every
        // child value stays allowed with it.
        m_pRelationship->RemoveRule(m_nCurrentParentValue);
        return;
    }
    // Filling from empty drops values that were checked again since the last store. When all are
    // checked, a rule that already existed stays in the relationship with no values in it.
    rule->RemoveAllItems();
    rule->Reserve(taken);
    for (ArrayIndexT i = 1; i <= taken; ++i) {
        rule->AddChild(static_cast<int32_t>(unchecked.ValueAt(i)));
    }
}

// Changes only the marks on screen, as OnDisableAll does; the rule follows at the next
// StoreChecks, when the row changes or the dialog closes.
void CRelateParentChildRecordsDlg::OnEnableAll() {
    m_pChildValues->CheckAll();
}

void CRelateParentChildRecordsDlg::OnDisableAll() {
    m_pChildValues->UncheckAll();
}

// Compares the record, not the marks on screen, so StoreChecks must run first for the current
// value to count.
bool CRelateParentChildRecordsDlg::IsChanged() const {
    return NBConfigDiffers(m_snapshot,
                           [&](CNBReqBuffer& b) { m_pRelationship->WriteMembersToReqBuffer(b); });
}

void CRelateParentChildRecordsDlg::accept() {
    // The value shown last has had no change of row to store it, so its marks would be lost
    // without this call.
    StoreChecks();
    QDialog::accept();
}

void CRelateParentChildRecordsDlg::reject() {
    // Stored even when cancelling, so that IsChanged sees edits to the value on screen. If the
    // dialog does close, DoModal takes them out again with the rest.
    StoreChecks();
    NBCancelConfigDialog(*this, IsChanged());
}
