/*
 * Lists a project's field labels beside their built-in texts and lets the user change them in
 * place. DoModal takes the labels from the document and hands them to EditLabels, which also works
 * alone; both reach SetLabels, which stores a serialised snapshot before the dialog is shown.
 * Edits and Restore write straight into the caller's list, so the snapshot is the one record of
 * the earlier state: IsChanged compares with it, and a Cancel answered with No reads it back. The
 * rows are built at the first show after SetLabels, and each row carries the index of its label.
 */
#include "client/config/labels/edit_field_labels_dlg.h"

#include <QFontMetrics>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "client/config/config_dialog.h"
#include "client/config/config_session.h"
#include "client/config/labels/edit_field_label_value_dlg.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"

namespace {

constexpr int32_t kLabelsLockKind = NBKindCode("fldn");

void LabelsWriteTo(const CFieldDisplayNameList& labels, CNBReqBuffer& buffer) {
    labels.WriteToReqBuffer(buffer);
}

}  // namespace

CEditFieldLabelsDlg::CEditFieldLabelsDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(246));
    CNBTemplatePlacer t(*this);
    m_pInstructions = t.Place(new CNBStatic(this), 0, QRect(7, 7, 248, 18));
    m_pInstructions->setWordWrap(true);
    m_pInstructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pList = t.Place(new CCustomListCtrl(this), kIdList, QRect(7, 28, 248, 154));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(7, 187, 50, 14));
    // As the default button, Edit is what Enter presses while the list has the focus, so Enter
    // opens the selected label and does not close the dialog.
    m_pEdit->setDefault(true);
    m_pRestore = t.Button(kIdRestore, "Restore to Original Values", QRect(62, 187, 100, 14));
    m_pNote = t.Place(new CNBStatic(this), 0, QRect(7, 205, 248, 16));
    m_pNote->setWordWrap(true);
    m_pNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pOk = t.Button(kIdOk, "OK", QRect(151, 225, 50, 14));
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(205, 225, 50, 14));

    setTabOrder(m_pList, m_pEdit);
    setTabOrder(m_pEdit, m_pRestore);
    setTabOrder(m_pRestore, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pEdit, &QPushButton::clicked, this, &CEditFieldLabelsDlg::OnEditLabel);
    connect(m_pRestore, &QPushButton::clicked, this, &CEditFieldLabelsDlg::OnRestoreOriginalValues);
    connect(m_pOk, &QPushButton::clicked, this, &CEditFieldLabelsDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CEditFieldLabelsDlg::reject);
    // This connects to the selection model the list has now. Giving the list another model would
    // bring a new selection model, and the Edit button would no longer follow the selection.
    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CEditFieldLabelsDlg::UpdateEditButton);
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnEditLabel();
        }
    });
    NBBindConfigHelp(*this, kHelpTopic);
}

CEditFieldLabelsDlg::~CEditFieldLabelsDlg() = default;

bool CEditFieldLabelsDlg::IsAsteriskField(int32_t labelId) {
    switch (labelId) {
        case 26019:
        case 26020:
        case 26021:
        case 26022:
        case 26028:
            return true;
        default:
            return false;
    }
}

int32_t CEditFieldLabelsDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CFieldDisplayNameList> labels = m_pDocument->GetFieldLabels(&lock);
    if (lock != nullptr) {
        // Another user's session: nothing of ours to give back.
        NBShowConfigLock(*m_pDocument, std::move(lock));
        return kConfigNotShown;
    }
    if (labels == nullptr) {
        NBMessageBox(kNoListText, kMbOk | kMbIconExclamation);
        return kConfigNotShown;
    }
    // Created after the early returns, so labels held by someone else, or labels that never came,
    // start no session. From here its scope covers the dialog, the comparison and the save.
    CNBConfigSession session(*m_pDocument, kLabelsLockKind, 0);
    const int32_t result = EditLabels(*labels);
    // OK on untouched labels saves nothing. IsChanged reads m_pLabels, so the member can be
    // cleared only after this test.
    if (result == kIdOk && IsChanged()) {
        // A refused save leaves the labels locked on the server.
        session.Save([&] { return m_pDocument->SaveFieldLabels(*labels); }, true);
    }
    // The list belongs to the local unique_ptr and is destroyed on return, so the member must not
    // keep pointing at it.
    m_pLabels = nullptr;
    return result;
}

// The list is borrowed and has to outlive its use by the dialog. Clearing m_bInitialised makes the
// next show event rebuild the rows; a dialog already on screen keeps its old rows until then.
void CEditFieldLabelsDlg::SetLabels(CFieldDisplayNameList& labels) {
    m_pLabels = &labels;
    NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { LabelsWriteTo(labels, b); });
    m_bInitialised = false;
}

int32_t CEditFieldLabelsDlg::EditLabels(CFieldDisplayNameList& labels) {
    SetLabels(labels);
    QPointer<CEditFieldLabelsDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

// Compares serialised forms instead of noting edits, so "Date Found" changed to "Found On" and
// back counts as unchanged. True also means that m_pLabels is set, which reject relies on when it
// puts the labels back.
bool CEditFieldLabelsDlg::IsChanged() const {
    return m_pLabels != nullptr &&
           NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { LabelsWriteTo(*m_pLabels, b); });
}

void CEditFieldLabelsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come more than once for one dialog. The flag lets the rows be filled once
    // per SetLabels, so showing the window again keeps the selection.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditFieldLabelsDlg::OnInitDialog() {
    setWindowTitle(NBConfigQText(m_pDocument, kCaption));
    m_pInstructions->setText(NBConfigQText(m_pDocument, kInstructions));
    m_pNote->setText(NBConfigQText(m_pDocument, kAsteriskNote));
    m_pList->DeleteAllItems();
    // SetLabels can be followed by another show of the same dialog, so the old columns go before
    // new ones are added. Deleting column 0 repeatedly works because the rest move down.
    while (m_pList->GetColumnCount() > 0) {
        m_pList->DeleteColumn(0);
    }
    if (m_pLabels == nullptr) {
        UpdateEditButton();
        return;
    }
    // The description column is as wide as the widest built-in text.
    const QFontMetrics metrics(font());
    int32_t description = 0;
    for (ArrayIndexT i = 1; i <= m_pLabels->GetCount(); ++i) {
        const CFieldDisplayName* label = m_pLabels->GetLabelAt(i);
        const char* text = label != nullptr ? FindDefaultFieldLabel(label->GetRecordID()) : nullptr;
        if (text != nullptr) {
            description =
                std::max<int32_t>(description, metrics.horizontalAdvance(NBToQString(text)));
        }
    }
    // The label column gets what the frame, the descriptions and a scroll bar leave over, so a
    // scroll bar that appears later covers nothing. With 400 inside the frame, 120 for
    // descriptions and 16 for the bar it is 264; a negative rest becomes 0.
    const int32_t client = m_pList->width() - 2 * m_pList->frameWidth();
    const int32_t scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pList);
    m_pList->InsertColumn(0, "Description", kListFormatLeft, description);
    m_pList->InsertColumn(1, "Field Label", kListFormatLeft,
                          std::max(0, client - description - scrollBar));

    for (ArrayIndexT i = 1; i <= m_pLabels->GetCount(); ++i) {
        const CFieldDisplayName* label = m_pLabels->GetLabelAt(i);
        if (label == nullptr) {
            continue;
        }
        CNBString shown;
        GetDefaultFieldLabel(shown, label->GetRecordID());
        if (IsAsteriskField(label->GetRecordID())) {
            shown += '*';
        }
        const int32_t row = m_pList->InsertItem(m_pList->GetItemCount(), shown.GetText());
        // The row stores the label's index, which starts at 1, and not its own number. The two can
        // drift apart because null labels get no row: if label 2 were null, row 1 would carry
        // index 3.
        m_pList->SetItemData(row, static_cast<ListValue>(i));
        m_pList->SetItemText(row, 1, label->GetText().GetText());
    }
    m_pList->setFocus();
    if (m_pList->GetItemCount() > 0) {
        m_pList->setCurrentIndex(m_pList->Model().index(0, 0));
        m_pList->SelectItem(0);
    }
    // Called directly because an empty list selects nothing and so sends no selection signal.
    UpdateEditButton();
}

// Gives null for -1, the "nothing selected" row, and for rows past the end, so callers can pass
// GetSelectedIndex on without a check of their own.
CFieldDisplayName* CEditFieldLabelsDlg::LabelOfRow(int32_t row) const {
    if (m_pLabels == nullptr || row < 0 || row >= m_pList->GetItemCount()) {
        return nullptr;
    }
    return m_pLabels->GetLabelAt(static_cast<ArrayIndexT>(m_pList->GetItemData(row)));
}

void CEditFieldLabelsDlg::UpdateEditButton() {
    m_pEdit->setEnabled(m_pList->GetSelectedIndex() >= 0);
}

void CEditFieldLabelsDlg::OnEditLabel() {
    const int32_t row = m_pList->GetSelectedIndex();
    CFieldDisplayName* label = LabelOfRow(row);
    if (label == nullptr) {
        return;
    }
    CNBString description;
    GetDefaultFieldLabel(description, label->GetRecordID());
    CEditFieldLabelValueDlg dialog(this);
    dialog.SetDescription(description.GetText());
    dialog.SetLabel(label->GetText().GetText());
    // Any other result, including a value dialog that did not open, leaves both the label and the
    // row alone.
    if (dialog.DoModal() == kIdOk) {
        label->SetText(dialog.GetLabel().GetText());
        m_pList->SetItemText(row, 1, label->GetText().GetText());
    }
}

void CEditFieldLabelsDlg::ShowLabelTexts() {
    for (int32_t row = 0; row < m_pList->GetItemCount(); ++row) {
        if (const CFieldDisplayName* label = LabelOfRow(row)) {
            m_pList->SetItemText(row, 1, label->GetText().GetText());
        }
    }
}

void CEditFieldLabelsDlg::OnRestoreOriginalValues() {
    if (m_pLabels == nullptr ||
        NBMessageBox(NBConfigText(m_pDocument, kRestoreQuestion),
                     kMbYesNo | kMbIconExclamation | kMbDefButton2) != kIdYes) {
        return;
    }
    // Labels without a built-in text keep what they have. The snapshot is not touched, so a later
    // Cancel answered with No still undoes the restore.
    for (ArrayIndexT i = 1; i <= m_pLabels->GetCount(); ++i) {
        CFieldDisplayName* label = m_pLabels->GetLabelAt(i);
        const char* text = label != nullptr ? FindDefaultFieldLabel(label->GetRecordID()) : nullptr;
        if (text != nullptr) {
            label->SetText(text);
        }
    }
    ShowLabelTexts();
}

void CEditFieldLabelsDlg::reject() {
    if (!IsChanged()) {
        QDialog::reject();
        return;
    }
    switch (NBAskSaveConfigChanges(kMbIconQuestion)) {
        case kIdYes:
            // Ending through accept makes the modal result OK, so DoModal goes on to save as if OK
            // had been pressed.
            accept();
            return;
        case kIdNo:
            // Back to the labels as they came.
            m_pLabels->RemoveAll();
            m_pLabels->ReadFromReqBuffer(m_snapshot);
            // Reading moved the buffer's position; it is set back so that the snapshot can be read
            // or compared again.
            m_snapshot.RewindToBody();
            QDialog::reject();
            return;
        default:
            return;
    }
}
