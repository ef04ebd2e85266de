/*
 * Runs the link definition list's dialog, with its handlers working directly on the caller's list.
 * SetData has to come before DoModal, and the first show then fills the list control. A handler
 * changes m_pList, refills the control and ends in UpdateButtons, which holds the rules on what
 * the mode and selection allow. On closing, the list's bytes are compared with m_snapshot to
 * choose between OK and Cancel, and the same snapshot restores the list when the changes are
 * dropped.
 */
#include "client/views/links/config_link_definition_dlg.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/views/links/edit_link_definition_dlg.h"
#include "client/views/links/link_definition_list_ctrl.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "model/links/link_definition.h"

CConfigLinkDefinitionDlg::CConfigLinkDefinitionDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(300), units.ToPixelsY(180));
    // Positions are in dialog units, converted with the dialog's font. The button column ends at
    // 243 + 50 = 293, 7 short of the width of 300.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pDefinitions = new CLinkDefinitionListCtrl(this);
    place(m_pDefinitions, kIdList, 7, 7, 226, 166);
    auto button = [&](const char* text, int32_t id, int y) {
        auto* made = new CNBButton(this);
        made->setText(QString::fromLatin1(text));
        place(made, id, 243, y, 50, 14);
        return made;
    };
    m_pAdd = button("Add", kIdAdd, 7);
    m_pEdit = button("Edit", kIdEdit, 24);
    m_pDelete = button("Delete", kIdDelete, 41);
    m_pActivate = button("Activate", kIdActivate, 58);
    m_pMoveUp = button("Move Up", kIdMoveUp, 82);
    m_pMoveDown = button("Move Down", kIdMoveDown, 99);
    m_pOk = button("OK", kIdOk, 142);
    m_pOk->setDefault(true);
    m_pCancel = button("Cancel", kIdCancel, 159);

    setTabOrder(m_pDefinitions, m_pAdd);
    setTabOrder(m_pAdd, m_pEdit);
    setTabOrder(m_pEdit, m_pDelete);
    setTabOrder(m_pDelete, m_pActivate);
    setTabOrder(m_pActivate, m_pMoveUp);
    setTabOrder(m_pMoveUp, m_pMoveDown);
    setTabOrder(m_pMoveDown, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pAdd, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::OnDelete);
    connect(m_pActivate, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::OnActivate);
    connect(m_pMoveUp, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::OnMoveUp);
    connect(m_pMoveDown, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::OnMoveDown);
    connect(m_pOk, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CConfigLinkDefinitionDlg::reject);
    // Bound to the selection model the list has at this moment. Giving the list another model
    // later would replace it, and the buttons would stop following the selection.
    connect(m_pDefinitions->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CConfigLinkDefinitionDlg::UpdateButtons);
    connect(m_pDefinitions, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                // A double click acts as the Edit button, so it opens the definition for viewing
                // where the mode allows no editing.
                if (index.isValid()) {
                    OnEdit();
                }
            });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        if (!m_strHelpTopic.IsEmpty()) {
            NBWinHelp(m_strHelpTopic.GetText());
        }
    });
}

CConfigLinkDefinitionDlg::~CConfigLinkDefinitionDlg() = default;

// The list stays the caller's and must outlive the dialog's run. In view mode the snapshot stays
// empty, which is harmless because accept and reject return there before comparing.
void CConfigLinkDefinitionDlg::SetData(CDBDoc* document, int32_t mode, CLinkDefinitionList* list) {
    m_pDocument = document;
    m_nMode = mode;
    m_pList = list;
    m_snapshot.Reset();
    if (mode != kModeView && list != nullptr) {
        list->WriteToReqBuffer(m_snapshot);
    }
    m_strHelpTopic = kHelpTopic;
}

int32_t CConfigLinkDefinitionDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr || m_pList == nullptr) {
        return kIdCancel;
    }
    // Cleared on each run so that showEvent loads the list again when the same dialog object is
    // reused.
    m_bInitialised = false;
    // The modal run handles events, and one of them may destroy the dialog, for instance together
    // with its parent. After that no member may be touched, so the guarded pointer is tested
    // first.
    QPointer<CConfigLinkDefinitionDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CConfigLinkDefinitionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again, and refilling then would lose the
    // user's place.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CConfigLinkDefinitionDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pDefinitions->SetDefinitionList(m_pList);
    // Columns outlast a run, so a second DoModal must not add them twice.
    if (m_pDefinitions->GetColumnCount() == 0) {
        m_pDefinitions->InitColumns();
    }
    m_pDefinitions->FillList(-1);
    // Viewing leaves one way out: the Cancel button takes over the OK caption and the default
    // role, and still goes through reject.
    if (m_nMode == kModeView) {
        m_pEdit->setText(QStringLiteral("View"));
        m_pOk->hide();
        m_pCancel->setText(QStringLiteral("OK"));
        m_pCancel->setDefault(true);
    } else if (m_nMode == kModeRestricted) {
        m_pEdit->setText(QStringLiteral("View"));
    }
    UpdateButtons();
}

void CConfigLinkDefinitionDlg::UpdateButtons() {
    const CLinkDefinition* chosen = m_pDefinitions->GetSelectedDefinition();
    const int32_t row = m_pDefinitions->GetSelectedIndex();
    const int32_t rows = m_pDefinitions->GetItemCount();
    // In restricted mode only a definition that IsNew may change, in full mode any. A stored one
    // under restriction can still be opened and moved, but not deleted or switched on or off.
    const bool mayChange = chosen != nullptr && ((m_nMode == kModeRestricted && chosen->IsNew()) ||
                                                 m_nMode == kModeFull);
    m_pAdd->setEnabled(m_nMode != kModeView);
    const bool editCaption = m_nMode == kModeFull ||
                             (m_nMode == kModeRestricted && chosen != nullptr && chosen->IsNew());
    m_pEdit->setText(editCaption ? QStringLiteral("Edit") : QStringLiteral("View"));
    m_pEdit->setEnabled(chosen != nullptr);
    // mayChange is true only with a selection, so the short circuit keeps chosen from being read
    // when null.
    m_pDelete->setEnabled(mayChange && !chosen->IsInUse());
    m_pActivate->setEnabled(mayChange);
    m_pActivate->setText(chosen != nullptr && chosen->IsActive() ? QStringLiteral("Inactivate")
                                                                 : QStringLiteral("Activate"));
    // Moving is allowed in restricted mode for stored definitions too. Of three rows, row 0 can
    // only go down, row 2 only up and row 1 both ways; a single row cannot move.
    const bool mayMove = m_nMode != kModeView && chosen != nullptr && rows != 1;
    m_pMoveUp->setEnabled(mayMove && row != 0);
    m_pMoveDown->setEnabled(mayMove && row != rows - 1);
}

void CConfigLinkDefinitionDlg::OnAdd() {
    if (m_nMode == kModeView) {
        return;
    }
    CEditLinkDefinitionDlg dialog(this);
    dialog.SetData(CEditLinkDefinitionDlg::kModeAdd, m_pList, 0, m_pDocument);
    // On OK the edit dialog has already put the new definition into m_pList, so only the control
    // needs refilling.
    if (dialog.DoModal() == kIdOk) {
        m_pDefinitions->FillList(-2);
    }
    UpdateButtons();
}

void CConfigLinkDefinitionDlg::OnEdit() {
    const int32_t row = m_pDefinitions->GetSelectedIndex();
    const CLinkDefinition* chosen = m_pDefinitions->GetDefinitionAt(row);
    if (chosen == nullptr) {
        return;
    }
    // Full and view modes are passed on unchanged and read as the edit dialog's own mode numbers,
    // so renumbering either enum changes what opens. Restricted mode has to be decided for each
    // definition.
    int32_t mode = m_nMode;
    if (m_nMode == kModeRestricted) {
        mode =
            chosen->IsNew() ? CEditLinkDefinitionDlg::kModeEdit : CEditLinkDefinitionDlg::kModeView;
    }
    CEditLinkDefinitionDlg dialog(this);
    // The row's item data, not the row number, is the index by which the edit dialog looks the
    // definition up in the list.
    dialog.SetData(mode, m_pList, static_cast<ArrayIndexT>(m_pDefinitions->GetItemData(row)),
                   m_pDocument);
    if (dialog.DoModal() == kIdOk) {
        m_pDefinitions->FillList(row);
    }
    UpdateButtons();
}

void CConfigLinkDefinitionDlg::OnDelete() {
    const int32_t row = m_pDefinitions->GetSelectedIndex();
    // Declared as the base type because DeleteItem takes the address of the pointer, and C++ does
    // not convert a pointer to a derived pointer into one to a base pointer.
    CItemWithDBRecordId* chosen = m_pDefinitions->GetDefinitionAt(row);
    // The button's state carries the rules from UpdateButtons, so a direct call to this public
    // method obeys them as well. The other changing handlers test their own button likewise.
    if (chosen == nullptr || !m_pDelete->isEnabled()) {
        return;
    }
    if (NBMessageBox(kDeleteQuestion, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    m_pList->DeleteItem(&chosen);
    m_pDefinitions->FillList(row);
    UpdateButtons();
}

void CConfigLinkDefinitionDlg::OnActivate() {
    const int32_t row = m_pDefinitions->GetSelectedIndex();
    CLinkDefinition* chosen = m_pDefinitions->GetDefinitionAt(row);
    if (chosen == nullptr || !m_pActivate->isEnabled()) {
        return;
    }
    chosen->SetActive(!chosen->IsActive());
    m_pDefinitions->FillList(row);
    UpdateButtons();
}

void CConfigLinkDefinitionDlg::OnMoveUp() {
    const int32_t row = m_pDefinitions->GetSelectedIndex();
    CLinkDefinition* chosen = m_pDefinitions->GetDefinitionAt(row);
    if (chosen == nullptr || !m_pMoveUp->isEnabled()) {
        return;
    }
    m_pList->MoveItemUp(chosen);
    // The list is reordered first, then refilled with the row the definition has moved to: from
    // row 2 that is 1.
    m_pDefinitions->FillList(row - 1);
    UpdateButtons();
}

void CConfigLinkDefinitionDlg::OnMoveDown() {
    const int32_t row = m_pDefinitions->GetSelectedIndex();
    CLinkDefinition* chosen = m_pDefinitions->GetDefinitionAt(row);
    if (chosen == nullptr || !m_pMoveDown->isEnabled()) {
        return;
    }
    m_pList->MoveItemDown(chosen);
    m_pDefinitions->FillList(row + 1);
    UpdateButtons();
}

// Compares written bytes, so changes that cancel each other out count as none. Needs a list; both
// callers test m_pList before calling.
bool CConfigLinkDefinitionDlg::IsChanged() const {
    CNBReqBuffer now;
    m_pList->WriteToReqBuffer(now);
    return !now.IsEqual(m_snapshot);
}

// OK without a change ends as Cancel, so the caller has nothing to save. It calls QDialog::reject
// directly because this class's own reject could ask a question.
void CConfigLinkDefinitionDlg::accept() {
    if (m_nMode == kModeView || m_pList == nullptr || !IsChanged()) {
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

// Also reached by Escape and the title bar's close button, which Qt routes through reject.
void CConfigLinkDefinitionDlg::reject() {
    if (m_nMode == kModeView || m_pList == nullptr || !IsChanged()) {
        QDialog::reject();
        return;
    }
    const int32_t answer =
        NBMessageBox(kChangesQuestion, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
    // Yes goes through accept, which finds the list still changed and ends with OK.
    if (answer == kIdYes) {
        accept();
        return;
    }
    // Anything but Yes or No keeps the dialog open with the changes in place. Cancel is the
    // default button, so a hasty Enter loses nothing.
    if (answer != kIdNo) {
        return;
    }
    // Back to the list exactly as it opened.
    m_pList->RemoveAll();
    // Reading has to start at the beginning of the stored body, so the rewind comes before the
    // read.
    m_snapshot.RewindToBody();
    m_pList->ReadFromReqBuffer(m_snapshot);
    QDialog::reject();
}
