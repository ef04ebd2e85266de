/*
 * Lets the user list, add, edit and delete pairs of parent and child fields in one working list,
 * which is saved as a whole. DoModal fetches that list, RunDialog snapshots it and runs the
 * window, and Add and Delete change m_pList in memory and rebuild the rows through FillList. Each
 * row carries the one-based position of its record, which leads Edit and Delete from the selection
 * back to the list. Whether there is something to save is found by writing the list out again and
 * comparing it with the snapshot.
 */
#include "client/config/relationships/field_relationships_dlg.h"

#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/config/config_session.h"
#include "client/config/relationships/add_field_relationship_dlg.h"
#include "client/config/relationships/relate_parent_child_records_dlg.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_definition.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

CFieldRelationshipsDlg::CFieldRelationshipsDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(320), units.ToPixelsY(180));
    CNBTemplatePlacer t(*this);
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(263, 24, 50, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(263, 41, 50, 14));
    m_pAdd = t.Button(kIdAdd, "Add", QRect(263, 7, 50, 14));
    m_pRelations = t.Place(new CCustomListCtrl(this), kIdList, QRect(7, 7, 246, 166));
    m_pOk = t.Button(kIdOk, "OK", QRect(263, 142, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(263, 159, 50, 14));

    setTabOrder(m_pRelations, m_pAdd);
    setTabOrder(m_pAdd, m_pEdit);
    setTabOrder(m_pEdit, m_pDelete);
    setTabOrder(m_pDelete, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pAdd, &QPushButton::clicked, this, &CFieldRelationshipsDlg::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CFieldRelationshipsDlg::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CFieldRelationshipsDlg::OnDelete);
    connect(m_pOk, &QPushButton::clicked, this, &CFieldRelationshipsDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CFieldRelationshipsDlg::reject);
    // This ties the buttons to the selection model the control has now. A later setModel on the
    // control would give it a new one, and the buttons would stop following the selection.
    connect(m_pRelations->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CFieldRelationshipsDlg::UpdateButtons);
    connect(m_pRelations, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                if (index.isValid()) {
                    OnEdit();
                }
            });
    NBBindConfigHelp(*this, kHelpTopic);
}

CFieldRelationshipsDlg::~CFieldRelationshipsDlg() = default;

void CFieldRelationshipsDlg::SetDocument(CDBDoc* document) {
    m_pDocument = document;
    m_pLookup = document != nullptr ? document->GetLookup() : nullptr;
}

int32_t CFieldRelationshipsDlg::DoModal() {
    if (m_pDocument == nullptr || m_pLookup == nullptr) {
        return kConfigNotShown;
    }
    std::unique_ptr<CRecordLock> lock;
    m_pList = m_pDocument->GetFieldRelationships(&lock);
    if (lock != nullptr) {
        m_pList.reset();
        NBShowConfigLock(*m_pDocument, std::move(lock));
        return kConfigNotShown;
    }
    if (m_pList == nullptr) {
        NBMessageBox(kNoListText, kMbOk | kMbIconExclamation);
        return kConfigNotShown;
    }
    // The session is created only once a list has been obtained, so neither early return above
    // goes through it.
    CNBConfigSession session(*m_pDocument, NBKindCode("fldr"));
    const int32_t result = RunDialog();
    // The result has to be tested first: RunDialog also returns kIdCancel when the dialog was
    // destroyed while it ran, and then m_pList and m_snapshot no longer exist.
    if (result == kIdOk && m_pList != nullptr && IsChanged()) {
        session.Save([&] { return m_pDocument->SaveFieldRelationships(*m_pList); }, true);
    }
    return result;
}

void CFieldRelationshipsDlg::SetList(std::unique_ptr<CRelationalFieldRecordList> list) {
    m_pList = std::move(list);
}

// Takes ownership of the list and keeps it in m_pList afterwards, so GetList shows the edits made
// whether the run ended with OK or Cancel.
int32_t CFieldRelationshipsDlg::RunOnList(std::unique_ptr<CRelationalFieldRecordList> list) {
    if (m_pLookup == nullptr || list == nullptr) {
        return kConfigNotShown;
    }
    SetList(std::move(list));
    return RunDialog();
}

int32_t CFieldRelationshipsDlg::RunDialog() {
    // IsChanged compares against this state, so it is taken before the window can change anything.
    // The list must not be null here; both callers test it first.
    NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); });
    m_bInitialised = false;
    // The dialog can be destroyed, for example with its parent, while the modal loop runs. The
    // guarded pointer then turns null and no member is touched again.
    QPointer<CFieldRelationshipsDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CFieldRelationshipsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come more than once in a run. The flag keeps a later one from refilling the
    // list and losing the selection; RunDialog clears it so that the next run starts afresh.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CFieldRelationshipsDlg::OnInitDialog() {
    setWindowTitle(NBConfigQText(m_pDocument, kCaption));
    if (m_pRelations->GetColumnCount() == 0) {
        // The second column takes the remainder of the halving: a viewport 301 wide gives columns
        // of 150 and 151. The columns are made once and stay for later runs.
        const int32_t half = m_pRelations->viewport()->width() / 2;
        m_pRelations->InsertColumn(0, "Parent Field", kListFormatLeft, half);
        m_pRelations->InsertColumn(1, "Child Field", kListFormatLeft,
                                   m_pRelations->viewport()->width() - half);
        m_pRelations->SubclassHeader();
    }
    FillList(0);
}

void CFieldRelationshipsDlg::FillList(int32_t index) {
    m_pRelations->DeleteAllItems();
    for (ArrayIndexT i = 1; m_pList != nullptr && i <= m_pList->GetCount(); ++i) {
        const CRelationalFieldRecord* relation = m_pList->GetAt(i);
        if (relation == nullptr || relation->IsDeleted()) {
            continue;
        }
        CNBString parent;
        CNBString child;
        m_pLookup->GetFieldName(kRecordKindDefect, relation->GetParentFieldKey(), parent, false);
        m_pLookup->GetFieldName(kRecordKindDefect, relation->GetChildFieldKey(), child, false);
        const int32_t row =
            m_pRelations->InsertItem(m_pRelations->GetItemCount(), parent.GetText());
        m_pRelations->SetItemText(row, 1, child.GetText());
        // Records marked deleted are skipped, so row and position drift apart: with positions 1, 2
        // and 3 and the second deleted, rows 0 and 1 carry 1 and 3.
        m_pRelations->SetItemData(row, static_cast<ListValue>(i));
    }
    const int32_t rows = m_pRelations->GetItemCount();
    m_pRelations->clearSelection();
    if (rows > 0) {
        m_pRelations->SelectItem(index >= 0 && index < rows ? index : 0);
    }
    // Called directly as well, because Add depends on the number of rows, which can change without
    // a selection signal.
    UpdateButtons();
}

// Uses m_pLookup untested, so a document with a lookup must be set before rows or selection
// change.
void CFieldRelationshipsDlg::UpdateButtons() {
    const bool selected = m_pRelations->GetSelectedIndex() >= 0;
    m_pEdit->setEnabled(selected);
    m_pDelete->setEnabled(selected);
    m_pAdd->setEnabled(m_pRelations->GetItemCount() != m_pLookup->CountRelationshipFields());
}

void CFieldRelationshipsDlg::OnAdd() {
    CAddFieldRelationshipDlg add(this);
    add.Init(m_pLookup, m_pList.get());
    if (add.DoModal() != kIdOk) {
        return;
    }
    // The new record belongs to this method until both dialogs end with OK, so cancelling the
    // second leaves the list as it was. It is declared before the rules dialog, which holds a
    // plain pointer to it, and so outlives it.
    auto relation = std::make_unique<CRelationalFieldRecord>(add.GetParentKey(), add.GetChildKey());
    CRelateParentChildRecordsDlg rules(this);
    rules.Init(m_pLookup, relation.get());
    if (rules.DoModal() != kIdOk) {
        return;
    }
    m_pList->Append(std::move(relation));
    FillList(0);
}

void CFieldRelationshipsDlg::OnEdit() {
    const int32_t row = m_pRelations->GetSelectedIndex();
    if (row < 0) {
        return;
    }
    CRelationalFieldRecord* relation =
        m_pList->GetAt(static_cast<ArrayIndexT>(m_pRelations->GetItemData(row)));
    if (relation == nullptr) {
        return;
    }
    CRelateParentChildRecordsDlg rules(this);
    rules.Init(m_pLookup, relation);
    // The rules dialog edits the record in place and puts its members back itself when cancelled,
    // so its result is not needed here.
    rules.DoModal();
}

void CFieldRelationshipsDlg::OnDelete() {
    const int32_t row = m_pRelations->GetSelectedIndex();
    if (row < 0) {
        return;
    }
    const auto place = static_cast<ArrayIndexT>(m_pRelations->GetItemData(row));
    CRelationalFieldRecord* relation = m_pList->GetAt(place);
    if (relation == nullptr) {
        return;
    }
    // A new record is taken out of the list without a question, which shifts later positions down;
    // the refill below renews the row data. Others are only marked and stay in m_pList, so the
    // save receives them with the mark.
    if (relation->IsNew()) {
        m_pList->Delete(place);
    } else {
        if (NBMessageBox(kDeleteQuestion, kMbYesNo | kMbIconInformation | kMbDefButton2) !=
            kIdYes) {
            return;
        }
        relation->SetDeleted(true);
    }
    // Counts the rows left after the deletion. With three rows, deleting row 0 selects row 0
    // again, the record that moved up, while deleting row 2 selects row 1. Deleting the only row
    // passes -1 to an empty list, which selects nothing.
    const int32_t rows = m_pRelations->GetItemCount() - 1;
    FillList(row < rows ? row : row - 1);
}

bool CFieldRelationshipsDlg::IsChanged() const {
    return NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); });
}

// Qt brings Escape and the window's close button here too, not just Cancel. The null test comes
// first because IsChanged writes m_pList out without checking it.
void CFieldRelationshipsDlg::reject() {
    NBCancelConfigDialog(*this, m_pList != nullptr && IsChanged());
}
