/*
 * Edits the required flags and default values of issue fields on a working list, and saves that
 * list when the dialog ends with OK. DoModal fetches the list and runs the dialog; the first show
 * takes a snapshot of it and builds the rows view. Rows exist only for the chosen group, so each
 * group change stores them into the list before they are replaced. OK and Cancel store them too,
 * and Cancel then compares the list with the snapshot to learn whether anything changed.
 */
#include "client/config/required/required_dlg.h"

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>

#include "client/config/config_dialog.h"
#include "client/config/config_session.h"
#include "client/config/required/req_field_row.h"
#include "client/config/required/required_rows_view.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "messages/fields/field_default_messages.h"
#include "model/fields/field_definition.h"
#include "model/items/record_lock.h"
#include "model/lookup/nb_lookup.h"

namespace {

constexpr int32_t kRequiredDlgWidthUnits = 262;
constexpr int32_t kRequiredDlgHeightUnits = 180;

}  // namespace

CRequiredDlg::CRequiredDlg(CDBDoc* document, QWidget* parent)
    : QDialog(parent), m_pDocument(document), m_nRecordType(kRecordKindDefect) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kRequiredDlgWidthUnits), units.ToPixelsY(kRequiredDlgHeightUnits));
    CNBTemplatePlacer t(*this);
    m_pGroups = t.Menu(kIdGroups, QRect(7, 7, 206, 120));
    m_pPreviousGroup = t.Button(kIdPreviousGroup, "", QRect(217, 6, 18, 14));
    m_pNextGroup = t.Button(kIdNextGroup, "", QRect(237, 6, 18, 14));
    m_pPreviousGroup->setAccessibleName(QStringLiteral("Previous group"));
    m_pNextGroup->setAccessibleName(QStringLiteral("Next group"));
    t.Label(kIdRequiredColumn, "Required Field", QRect(9, 26, 100, 8));
    t.Label(kIdDefaultColumn, "Default Value", QRect(147, 26, 100, 8));
    m_pPlaceholder =
        t.Label(kIdPlaceholder, "Required Field Row View Placeholder", QRect(7, 36, 248, 116));
    m_pOk = t.Button(kIdOk, "OK", QRect(151, 159, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(205, 159, 50, 14));

    connect(m_pGroups, qOverload<int>(&QComboBox::activated), this, &CRequiredDlg::OnGroupChanged);
    connect(m_pPreviousGroup, &QPushButton::clicked, this, &CRequiredDlg::OnPreviousGroup);
    connect(m_pNextGroup, &QPushButton::clicked, this, &CRequiredDlg::OnNextGroup);
    connect(m_pOk, &QPushButton::clicked, this, &CRequiredDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CRequiredDlg::reject);
}

CRequiredDlg::~CRequiredDlg() = default;

// Takes ownership of the list. Call it before the dialog is first shown, since the snapshot is
// taken and the rows are built then. A null lookup is replaced in OnInitDialog by the document's.
void CRequiredDlg::SetDefinitions(std::unique_ptr<CNBFieldDefinitionListEditObj> definitions,
                                  const CNBLookup* lookup) {
    m_pDefinitions = std::move(definitions);
    m_pLookup = lookup;
}

int32_t CRequiredDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    std::unique_ptr<CRecordLock> lock;
    std::unique_ptr<CNBFieldDefinitionListEditObj> definitions =
        m_pDocument->GetRequiredFieldDefaults(m_nRecordType, &lock);
    // A lock handed back means that someone else holds it, so this is tested before the list: the
    // person is told who blocks the edit instead of the dialog just not opening.
    if (lock != nullptr) {
        NBShowConfigLock(*m_pDocument, std::move(lock));
        return kConfigNotShown;
    }
    if (definitions == nullptr) {
        return kConfigNotShown;
    }
    CNBConfigSession session(*m_pDocument, kLockCodeFieldDefaults);
    SetDefinitions(std::move(definitions));
    m_bInitialised = false;
    // The modal loop can outlive the dialog, for example when its parent is destroyed. The pointer
    // then reads null, and no member may be touched after that.
    QPointer<CRequiredDlg> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    if (result == kIdOk) {
        // The server gives the lock back whatever the save's outcome.
        session.Save([this] { return m_pDocument->SaveRequiredFieldDefaults(*m_pDefinitions); });
        return kIdOk;
    }
    return kIdCancel;
}

void CRequiredDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the setup deletes the placeholder and creates the
    // rows view, so it must not run on every show.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CRequiredDlg::OnInitDialog() {
    if (m_pLookup == nullptr && m_pDocument != nullptr) {
        m_pLookup = m_pDocument->GetLookup();
    }
    if (m_pDefinitions == nullptr || m_pLookup == nullptr) {
        done(kConfigNotShown);
        return;
    }
    // Must precede any StoreRows call, because the snapshot stands for the list as it came and
    // reject compares against it.
    NBTakeConfigSnapshot(m_snapshot,
                         [this](CNBReqBuffer& b) { m_pDefinitions->WriteToReqBuffer(b); });
    setWindowTitle(NBConfigQText(m_pDocument, kCaption));
    // The opening size bounds resizing: the width stays, the height may
    // grow up to the screen's.
    m_openingClientSize = size();
    m_bOpeningSizeRecorded = true;
    setMinimumSize(m_openingClientSize);
    setMaximumWidth(m_openingClientSize.width());
    if (const QScreen* shown = screen(); shown != nullptr) {
        setMaximumHeight(shown->availableGeometry().height());
    }

    m_pPreviousGroup->SetIcon(kPreviousGroupIcon);
    m_pNextGroup->SetIcon(kNextGroupIcon);
    m_pPreviousGroup->setEnabled(false);

    CNBDropdownData groups;
    m_pLookup->FillFieldGroupDropdown(groups, nullptr, false);
    m_pGroups->LoadDropdownData(&groups);
    m_pGroups->SelectId(1);

    m_pRowsView = new CRequiredDlgRowsView;
    // The placeholder lends its font and geometry to the rows view, so it can be deleted only
    // after both have been read.
    m_pRowsView->setFont(m_pPlaceholder->font());
    m_pRowsView->Create(m_pPlaceholder->geometry(), this);
    delete m_pPlaceholder;
    m_pPlaceholder = nullptr;
    m_pRowsView->Anchor();
    m_pOk->AttachControl(m_pOk);
    m_pCancel->AttachControl(m_pCancel);
    setTabOrder(m_pNextGroup, m_pRowsView);
    setTabOrder(m_pRowsView, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    FillRows();
    UpdateGroupButtons();
    // Must follow the creation of the rows view. The resize event measures from the template size
    // recorded above, so growing to 410 pixels stretches the view and moves the buttons down by
    // the difference.
    resize(width(), kOpeningHeight);
}

void CRequiredDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resize events also arrive before the setup is done, when there is no recorded size and no
    // view to move.
    if (!m_bOpeningSizeRecorded || m_pRowsView == nullptr) {
        return;
    }
    // The differences are taken from the opening size, not from the last event: growing by 50
    // pixels and then by 30 more passes 80 the second time. The width is fixed, so dx is normally
    // 0.
    const int32_t dx = width() - m_openingClientSize.width();
    const int32_t dy = height() - m_openingClientSize.height();
    m_pRowsView->ResizeWithParent(dx, dy);
    m_pOk->MoveBy(dx, dy, true, true);
    m_pCancel->MoveBy(dx, dy, true, true);
}

void CRequiredDlg::UpdateGroupButtons() {
    const int32_t at = m_pGroups->currentIndex();
    m_pPreviousGroup->setEnabled(at > 0);
    // With four groups, index 3 turns Next off and index 0 turns Previous off. An empty list has
    // index -1, which turns both off.
    m_pNextGroup->setEnabled(at >= 0 && at < m_pGroups->count() - 1);
}

void CRequiredDlg::OnGroupChanged() {
    UpdateGroupButtons();
    // The list already shows the new group here, but the rows are still the old group's. StoreRows
    // finds definitions by each row's own key, so that does not matter; it must only run before
    // FillRows removes the rows.
    StoreRows();
    FillRows();
}

void CRequiredDlg::SelectGroup(int32_t groupId) {
    // An id that is not in the list leaves the group and its rows as they are.
    if (m_pGroups->SelectId(groupId)) {
        OnGroupChanged();
    }
}

void CRequiredDlg::OnPreviousGroup() {
    const int32_t at = m_pGroups->currentIndex();
    if (at > 0) {
        // Setting the index from code does not emit activated, so the group change has to be run
        // by hand.
        m_pGroups->setCurrentIndex(at - 1);
        OnGroupChanged();
    }
}

void CRequiredDlg::OnNextGroup() {
    const int32_t at = m_pGroups->currentIndex();
    if (at >= 0 && at < m_pGroups->count() - 1) {
        m_pGroups->setCurrentIndex(at + 1);
        OnGroupChanged();
    }
}

void CRequiredDlg::FillRows() {
    if (m_pRowsView == nullptr) {
        return;
    }
    // The view stays hidden while it is rebuilt. Showing it at the end gives the new rows their
    // show event, in which they fill their controls.
    m_pRowsView->hide();
    m_pRowsView->RemoveAllRows();
    m_pRowsView->ResetScroll();
    CNBListboxData fields;
    m_pLookup->FillFieldGroupListbox(fields, m_pGroups->GetSelectedId(), nullptr);
    // List items count from 1.
    for (int32_t i = 1; i <= fields.GetCount(); ++i) {
        int32_t key = 0;
        CNBString name;
        if (!fields.GetItem(i, &key, nullptr, &name)) {
            continue;
        }
        const CNBFieldDefinition* definition = m_pDefinitions->FindFieldByKey(m_nRecordType, key);
        // The group's names come from the lookup, but the settings come from the working list. A
        // field missing there, or one whose settings may not be edited, gets no row and is
        // therefore never stored.
        if (definition == nullptr || !definition->GetEdtReqDflt()) {
            continue;
        }
        auto row = std::make_unique<CReqDefectFieldRow>(m_pRowsView->GetContent());
        row->Init(name.GetText(), *definition, m_pLookup);
        m_pRowsView->AddRow(std::move(row));
    }
    m_pRowsView->LayoutRows();
    m_pRowsView->show();
}

void CRequiredDlg::StoreRows() {
    if (m_pRowsView == nullptr || m_pDefinitions == nullptr) {
        return;
    }
    for (const auto& row : m_pRowsView->GetRows()) {
        CNBFieldDefinition* definition =
            m_pDefinitions->FindFieldByKey(m_nRecordType, row->GetFieldKey());
        if (definition != nullptr) {
            definition->SetRequired(row->IsRequired());
            // An untouched row hands back the default it was given, so merely visiting a group
            // does not make the list differ from the snapshot.
            definition->SetDefaultVal(row->GetDefaultValue());
            definition->SetAllowDeflt(row->IsDefaultSettable());
        }
    }
}

void CRequiredDlg::accept() {
    StoreRows();
    done(kIdOk);
}

// Esc and the window's close button arrive here as well. The rows are stored first so that changes
// in the group on show count in the comparison. Answering Yes to the question ends the dialog with
// kIdOk, and DoModal then saves.
void CRequiredDlg::reject() {
    StoreRows();
    const bool changed =
        m_pDefinitions != nullptr && NBConfigDiffers(m_snapshot, [this](CNBReqBuffer& b) {
            m_pDefinitions->WriteToReqBuffer(b);
        });
    NBCancelConfigDialog(*this, changed);
}
