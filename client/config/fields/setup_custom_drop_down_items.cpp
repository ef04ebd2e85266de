#include "client/config/fields/setup_custom_drop_down_items.h"

#include <memory>

#include <QPointer>

#include "client/config/fields/add_edit_name_dialog.h"
#include "client/config/fields/reassign_item_dialog.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/lists/sort_dialog.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/fields/field_item_name.h"
#include "model/lookup/nb_lookup.h"

namespace {

constexpr char kCustomItemsIntro[] =
    "Use this dialog to add, edit, delete, or re-order the custom pop-up menu items.";
constexpr char kCustomItemsNotExclusive[] =
    "Someone else is currently using the project.\r\nYou will not be able to delete any existing "
    "items.";
constexpr char kCustomItemsWindowsOpen[] =
    "You currently have %DFLS_L% view/edit windows open. \r\nYou will not be able to delete any "
    "existing items.";
constexpr char kCustomItemsAddCaption[] = "Add Pop-up Menu Item";
constexpr char kCustomItemsEditCaption[] = "Edit Pop-up Menu Item";
constexpr char kCustomItemsPrompt[] = "Please enter a unique value for this item.";
constexpr int32_t kCustomItemsNameLimit = 255;

}  // namespace

CSetupCustomDropDownItems::CSetupCustomDropDownItems(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    CNBTemplatePlacer t(*this);
    m_pIntro = t.Place(new CNBStatic(this), kIdIntro, QRect(7, 7, 256, 16));
    m_pIntro->setWordWrap(true);
    m_pListBox = t.Place(new CCustomListCtrl(this), kIdList, QRect(7, 26, 190, 130));
    m_pListBox->setHeaderHidden(true);
    m_pListBox->setRootIsDecorated(false);
    m_pListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pListBox->InsertColumn(0, "");
    m_pAdd = t.Button(kIdAdd, "Add", QRect(206, 26, 57, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(206, 43, 57, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(206, 60, 57, 14));
    m_pUp = t.Button(kIdUp, "Up", QRect(206, 84, 57, 14));
    m_pDown = t.Button(kIdDown, "Down", QRect(206, 101, 57, 14));
    m_pSort = t.Button(kIdSort, "Sort", QRect(206, 125, 57, 14));
    m_pOk = t.Button(kIdOk, "OK", QRect(156, 164, 50, 14));
    m_pOk->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(213, 164, 50, 14));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(270), units.ToPixelsY(185));

    connect(m_pAdd, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnDelete);
    connect(m_pUp, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnUp);
    connect(m_pDown, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnDown);
    connect(m_pSort, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnSort);
    connect(m_pOk, &QPushButton::clicked, this, &CSetupCustomDropDownItems::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CSetupCustomDropDownItems::reject);
    connect(m_pListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CSetupCustomDropDownItems::UpdateButtons);
    connect(m_pListBox, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_nMode != kConfigModeView) {
            OnEdit();
        }
    });
    NBBindConfigHelp(*this, kHelpTopic);
}

CSetupCustomDropDownItems::~CSetupCustomDropDownItems() = default;

void CSetupCustomDropDownItems::Init(int32_t mode, int32_t kind, const char* fieldName) {
    m_nMode = mode;
    m_nKind = kind;
    m_strFieldName = fieldName != nullptr ? fieldName : "";
}

int32_t CSetupCustomDropDownItems::DoModal() {
    if (m_pList == nullptr || (m_nFieldKey != 0 && m_pDocument == nullptr)) {
        return kConfigNotShown;
    }
    m_strIntro = kCustomItemsIntro;
    m_bInitialised = false;
    QPointer<CSetupCustomDropDownItems> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CSetupCustomDropDownItems::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

bool CSetupCustomDropDownItems::IsViewMode() const {
    return m_nMode == kConfigModeView;
}

bool CSetupCustomDropDownItems::MayDeleteStored() const {
    return m_bMayRestructure && m_nWindowsOpen <= 0;
}

void CSetupCustomDropDownItems::OnInitDialog() {
    const bool view = IsViewMode();
    CNBString caption;
    if (m_nKind == NBKindCode("zddc") || m_nKind == NBKindCode("eddi")) {
        caption = view ? "View " : "Setup ";
        caption += m_strFieldName;
        caption += " Pop-up Menu";
    } else {
        caption = view ? "View Custom Pop-up Menu" : "Setup Custom Pop-up Menu";
    }
    setWindowTitle(NBToQString(caption));
    m_pIntro->setText(NBToQString(m_strIntro));
    SetUpRelationship();

    m_pDelete->setEnabled(MayDeleteStored());
    if (!m_bMayRestructure) {
        NBMessageBox(kCustomItemsNotExclusive, kMbOk | kMbIconInformation);
    } else if (m_nWindowsOpen > 0) {
        NBMessageBox(NBConfigText(m_pDocument, kCustomItemsWindowsOpen),
                     kMbOk | kMbIconInformation);
    }
    if (view) {
        for (QWidget* control : {static_cast<QWidget*>(m_pSort), static_cast<QWidget*>(m_pEdit),
                                 static_cast<QWidget*>(m_pUp), static_cast<QWidget*>(m_pDown),
                                 static_cast<QWidget*>(m_pDelete), static_cast<QWidget*>(m_pAdd)}) {
            control->setEnabled(false);
        }
    }
    FillList(0);
    if (view) {
        NBShowConfigViewButtons(m_pOk, m_pCancel);
        m_pCancel->setDefault(true);
    }
}

void CSetupCustomDropDownItems::SetUpRelationship() {}

void CSetupCustomDropDownItems::FillList(int32_t select) {
    m_pList->SortByOrder();
    std::vector<CNBListRowModel::Row> rows;
    rows.reserve(static_cast<size_t>(m_pList->GetCount()));
    for (ArrayIndexT i = 1; i <= m_pList->GetCount(); ++i) {
        CFieldItemNameEditObj* item = m_pList->GetEditObjAt(i);
        if (item != nullptr && !item->IsDeleted()) {
            rows.push_back({reinterpret_cast<ListValue>(item), {NBToQString(item->GetName())}});
        }
    }
    m_pListBox->Model().AssignRows(std::move(rows));
    SelectRow(select);
}

void CSetupCustomDropDownItems::SelectRow(int32_t row) {
    if (row >= 0 && row < m_pListBox->GetItemCount()) {
        m_pListBox->setCurrentIndex(m_pListBox->Model().index(row, 0));
        m_pListBox->SelectItem(row);
    }
    UpdateButtons();
}

CFieldItemNameEditObj* CSetupCustomDropDownItems::ItemAt(int32_t row) const {
    return reinterpret_cast<CFieldItemNameEditObj*>(m_pListBox->GetItemData(row));
}

void CSetupCustomDropDownItems::UpdateButtons() {
    if (IsViewMode()) {
        return;
    }
    const int32_t rows = m_pListBox->GetItemCount();
    const int32_t sel = m_pListBox->GetSelectedIndex();
    const CFieldItemNameEditObj* chosen = sel >= 0 ? ItemAt(sel) : nullptr;
    m_pUp->setEnabled(chosen != nullptr && sel > 0);
    m_pDown->setEnabled(chosen != nullptr && sel < rows - 1);
    m_pEdit->setEnabled(chosen != nullptr);
    m_pDelete->setEnabled(chosen != nullptr && (MayDeleteStored() || chosen->IsNew()));
    m_pSort->setEnabled(rows >= 2);
}

void CSetupCustomDropDownItems::OnAdd() {
    if (IsViewMode()) {
        return;
    }
    CAddEditNameDialog ask(this);
    ask.m_strCaption = kCustomItemsAddCaption;
    ask.m_strPrompt = kCustomItemsPrompt;
    ask.m_pList = m_pList;
    ask.m_nMaxLength = kCustomItemsNameLimit;
    ask.m_strHelpTopic = kHelpTopic;
    if (ask.DoModal() != kIdOk) {
        return;
    }
    auto item = std::make_unique<CFieldItemNameEditObj>();
    item->SetName(ask.m_strName.GetText());
    item->SetOrder(m_pListBox->GetItemCount() + 1);
    CFieldItemNameEditObj* added = item.get();
    m_pList->AddSorted(item.release());
    m_bModified = true;
    FillList(-1);
    SelectRow(m_pListBox->FindItemByData(reinterpret_cast<ListValue>(added)));
}

void CSetupCustomDropDownItems::OnEdit() {
    const int32_t sel = m_pListBox->GetSelectedIndex();
    CFieldItemNameEditObj* chosen = sel >= 0 ? ItemAt(sel) : nullptr;
    if (IsViewMode() || chosen == nullptr) {
        return;
    }
    CAddEditNameDialog ask(this);
    ask.m_strCaption = kCustomItemsEditCaption;
    ask.m_strPrompt = kCustomItemsPrompt;
    ask.m_strName = chosen->GetName();
    ask.m_pItem = chosen;
    ask.m_pList = m_pList;
    ask.m_nMaxLength = kCustomItemsNameLimit;
    ask.m_strHelpTopic = kHelpTopic;
    if (ask.DoModal() != kIdOk) {
        return;
    }
    chosen->SetName(ask.m_strName.GetText());
    m_bModified = true;
    FillList(sel);
}

void CSetupCustomDropDownItems::OnDelete() {
    const int32_t sel = m_pListBox->GetSelectedIndex();
    CFieldItemNameEditObj* chosen = sel >= 0 ? ItemAt(sel) : nullptr;
    if (IsViewMode() || chosen == nullptr || !m_pDelete->isEnabled()) {
        return;
    }
    CFieldItemNameEditObj* replacement = nullptr;
    if (chosen->IsInUse()) {
        CReassignItemDialog ask(this);
        ask.m_strDeletedName = chosen->GetName();
        ask.m_pList = m_pList;
        ask.m_pLookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
        if (ask.DoModal() != kIdOk) {
            return;
        }
        replacement = ask.m_pChosen;
    }
    // Custom fields offer no "leave as is", so -3 is renumbered like any order.
    m_pList->DeleteValue(*chosen, replacement, 0, false);
    m_bModified = true;
    const int32_t rows = m_pListBox->GetItemCount() - 1;
    FillList(sel < rows ? sel : rows - 1);
}

void CSetupCustomDropDownItems::MoveSelected(int32_t step) {
    if (IsViewMode()) {
        return;
    }
    const int32_t sel = m_pListBox->GetSelectedIndex();
    const int32_t other = sel + step;
    if (sel < 0 || other < 0 || other >= m_pListBox->GetItemCount()) {
        return;
    }
    if (m_pList->SwapOrders(*ItemAt(sel), *ItemAt(other))) {
        m_bModified = true;
    }
    FillList(other);
}

void CSetupCustomDropDownItems::OnUp() {
    MoveSelected(-1);
}

void CSetupCustomDropDownItems::OnDown() {
    MoveSelected(1);
}

void CSetupCustomDropDownItems::OnSort() {
    if (IsViewMode()) {
        return;
    }
    CSortDialog ask(this);
    if (NBRunModal(ask) != kIdOk || m_pListBox->GetItemCount() < 2) {
        return;
    }
    m_pList->SortByName(!ask.m_bAscending);
    m_bModified = true;
    FillList(0);
}

void CSetupCustomDropDownItems::accept() {
    if (IsViewMode()) {
        reject();
        return;
    }
    StoreRelationship();
    QDialog::accept();
}

void CSetupCustomDropDownItems::reject() {
    if (!IsViewMode() && m_bModified &&
        NBMessageBox(kCancelQuestion, kMbYesNo | kMbIconExclamation | kMbDefButton2) != kIdYes) {
        return;
    }
    QDialog::reject();
}

void CSetupCustomDropDownItems::StoreRelationship() {}
