/*
 * Runs an editing session on a value list that stays the caller's. The handlers change that list
 * at once, set m_bModified and refill the list box, whose selection in turn decides which buttons
 * are enabled. Init and the public members must be set before DoModal, and the first show event of
 * a run fills the controls. The relationship choice is held back until accept writes it to the
 * list. In view mode the handlers return early, and leaving with changes goes through a question
 * in reject.
 */
#include "client/config/fields/setup_custom_drop_down_items.h"

#include <memory>

#include <QPointer>

#include "client/config/fields/add_edit_name_dialog.h"
#include "client/config/fields/reassign_item_dialog.h"
#include "client/config/fields/setup_values_template.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/sort_dialog.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_item_name.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"

namespace {

constexpr char kCustomItemsIntro[] =
    "Use this dialog to add, edit, delete, or re-order the custom pop-up menu items.";
constexpr char kCustomItemsNotExclusive[] =
    "Someone else is currently using the project.\r\nYou will not be able to delete any existing "
    "items.";
// NBConfigText replaces the placeholder with the project's own word, for example "defect", so this
// text must go through it before it is shown.
constexpr char kCustomItemsWindowsOpen[] =
    "You currently have %DFLS_L% view/edit windows open. \r\nYou will not be able to delete any "
    "existing items.";
constexpr char kCustomItemsAddCaption[] = "Add Pop-up Menu Item";
constexpr char kCustomItemsEditCaption[] = "Edit Pop-up Menu Item";
constexpr char kCustomItemsPrompt[] = "Please enter a unique value for this item.";
constexpr int32_t kCustomItemsNameLimit = 255;
// Guards the field relationships configuration.
constexpr int32_t kCustomItemsRelationshipsRight = 105;

}  // namespace

// The template is created in the initialiser list because the body connects to the controls it
// owns.
CSetupCustomDropDownItems::CSetupCustomDropDownItems(QWidget* parent)
    : QDialog(parent), m_pSetup(std::make_unique<CSetupValuesTemplate>(*this)) {
    CSetupValuesTemplate& t = *m_pSetup;
    connect(t.m_pAdd, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnAdd);
    connect(t.m_pEdit, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnEdit);
    connect(t.m_pDelete, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnDelete);
    connect(t.m_pUp, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnUp);
    connect(t.m_pDown, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnDown);
    connect(t.m_pSort, &QPushButton::clicked, this, &CSetupCustomDropDownItems::OnSort);
    connect(t.m_pOk, &QPushButton::clicked, this, &CSetupCustomDropDownItems::accept);
    connect(t.m_pCancel, &QPushButton::clicked, this, &CSetupCustomDropDownItems::reject);
    connect(t.m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CSetupCustomDropDownItems::UpdateButtons);
    // The index only proves that a row was hit; OnEdit takes its item from the selection.
    connect(t.m_pList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !IsViewMode()) {
            OnEdit();
        }
    });
    NBBindConfigHelp(*this, kHelpTopic);
    m_strIntro = kCustomItemsIntro;
}

// Defined here because the header only forward-declares CSetupValuesTemplate, and unique_ptr needs
// the complete type to delete it.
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
    // Cleared so that a dialog run a second time fills its controls from the list again.
    m_bInitialised = false;
    // The pointer turns null if the dialog is destroyed during the modal run, which then counts as
    // a cancel.
    QPointer<CSetupCustomDropDownItems> self(this);
    const int32_t result = NBRunModal(*this);
    if (self == nullptr) {
        return kIdCancel;
    }
    // Once the dialog has been shown the caller gets just two outcomes: whatever is not kIdOk
    // becomes kIdCancel.
    return result == kIdOk ? kIdOk : kIdCancel;
}

void CSetupCustomDropDownItems::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        // Set before the fill, because OnInitDialog may open a message box, and another show event
        // arriving meanwhile must not start the fill again.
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
    CSetupValuesTemplate& t = *m_pSetup;
    const bool view = IsViewMode();
    CNBString caption;
    // These two kinds name the field, so "Platform" gives "Setup Platform Pop-up Menu"; other
    // kinds get a fixed caption.
    if (m_nKind == NBKindCode("zddc") || m_nKind == NBKindCode("eddi")) {
        caption = view ? "View " : "Setup ";
        caption += m_strFieldName;
        caption += " Pop-up Menu";
    } else {
        caption = view ? "View Custom Pop-up Menu" : "Setup Custom Pop-up Menu";
    }
    setWindowTitle(NBToQString(caption));
    t.m_pIntro->setText(NBToQString(m_strIntro));
    SetUpRelationship();

    t.m_pDelete->setEnabled(MayDeleteStored());
    // One box at most: a session that is not exclusive blocks deleting by itself, so open windows
    // are not mentioned as well.
    if (!m_bMayRestructure) {
        NBMessageBox(kCustomItemsNotExclusive, kMbOk | kMbIconInformation);
    } else if (m_nWindowsOpen > 0) {
        NBMessageBox(NBConfigText(m_pDocument, kCustomItemsWindowsOpen),
                     kMbOk | kMbIconInformation);
    }
    // UpdateButtons returns at once in view mode, so the fill below does not enable these controls
    // again.
    if (view) {
        for (QWidget* control :
             {static_cast<QWidget*>(t.m_pSort), static_cast<QWidget*>(t.m_pEdit),
              static_cast<QWidget*>(t.m_pUp), static_cast<QWidget*>(t.m_pDown),
              static_cast<QWidget*>(t.m_pDelete), static_cast<QWidget*>(t.m_pAdd)}) {
            control->setEnabled(false);
        }
        t.m_group.SetEnabled(false);
    }
    FillList(0);
    if (view) {
        NBShowConfigViewButtons(t.m_pOk, t.m_pCancel);
        t.m_pCancel->setDefault(true);
    }
}

void CSetupCustomDropDownItems::SetUpRelationship() {
    CValueRelationshipGroup& group = m_pSetup->m_group;
    int32_t roles = 0;
    bool mayConfigure = false;
    // A new field (no key yet) takes part in no relationship.
    if (m_nFieldKey != 0 && m_pDocument != nullptr) {
        // With no key or no document, roles stays 0 and mayConfigure false, and the group is
        // arranged from those values.
        roles = CValueRelationshipGroup::RolesOf(m_pDocument->GetLookup(), m_nFieldKey);
        const CSecurity* security = m_pDocument->GetSecurity();
        mayConfigure =
            security != nullptr && security->IsCommandEnabled(kCustomItemsRelationshipsRight) != 0;
    }
    group.Arrange(CValueRelationshipGroup::FormFor(roles, mayConfigure), kBothNote, true);
    // A nonzero option reads as "all parents". StoreRelationship writes back exactly 1 or 0.
    m_nRelationChoice = m_pList->GetOption() != 0 ? CValueRelationshipGroup::kChoiceAllParents
                                                  : CValueRelationshipGroup::kChoiceNoParents;
    group.SetChoice(m_nRelationChoice);
}

// Called from accept alone, so Cancel leaves the option as it was. With the radio buttons hidden,
// the choice read here is the one SetUpRelationship set, and the option keeps its meaning.
void CSetupCustomDropDownItems::StoreRelationship() {
    m_nRelationChoice = m_pSetup->m_group.GetChoice();
    m_pList->SetOption(m_nRelationChoice == CValueRelationshipGroup::kChoiceAllParents ? 1 : 0);
}

void CSetupCustomDropDownItems::FillList(int32_t select) {
    m_pSetup->m_pList->Fill(*m_pList, select);
    UpdateButtons();
}

void CSetupCustomDropDownItems::SelectRow(int32_t row) {
    m_pSetup->m_pList->SelectRow(row);
    UpdateButtons();
}

// Rows count from 0 in display order and leave out deleted values, while positions in m_pList
// count from 1 and include them. A row must therefore be translated here and not used as a list
// position.
CFieldItemNameEditObj* CSetupCustomDropDownItems::ItemAt(int32_t row) const {
    return m_pSetup->m_pList->GetValueAt(row);
}

// Runs after each fill and on selection changes, so the buttons match the current row. With no
// selection sel is negative, chosen is null and the four item buttons go off.
void CSetupCustomDropDownItems::UpdateButtons() {
    if (IsViewMode()) {
        return;
    }
    const int32_t rows = m_pSetup->m_pList->GetItemCount();
    const int32_t sel = m_pSetup->m_pList->GetSelectedIndex();
    const CFieldItemNameEditObj* chosen = sel >= 0 ? ItemAt(sel) : nullptr;
    m_pSetup->m_pUp->setEnabled(chosen != nullptr && sel > 0);
    m_pSetup->m_pDown->setEnabled(chosen != nullptr && sel < rows - 1);
    m_pSetup->m_pEdit->setEnabled(chosen != nullptr);
    // A stored item needs an exclusive session and no open windows; a new one can go regardless.
    // In a shared session "Low" (stored) turns Delete off and "Urgent" (new) turns it on.
    m_pSetup->m_pDelete->setEnabled(chosen != nullptr && (MayDeleteStored() || chosen->IsNew()));
    m_pSetup->m_pSort->setEnabled(rows >= 2);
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
    // The item is allocated inside NBRunValuesWork with the out-of-memory text; if that returns
    // false, the list and m_bModified are unchanged.
    std::unique_ptr<CFieldItemNameEditObj> item;
    if (!NBRunValuesWork(kValuesNoMemoryText,
                         [&] { item = std::make_unique<CFieldItemNameEditObj>(); })) {
        return;
    }
    item->SetName(ask.m_strName.GetText());
    // The new item goes last: with 4 rows shown it gets order 5. Deleted values have no row and so
    // do not count.
    item->SetOrder(m_pSetup->m_pList->GetItemCount() + 1);
    // The raw pointer is kept because release() empties the unique_ptr, and the address is needed
    // to find the row.
    CFieldItemNameEditObj* added = item.get();
    m_pList->AddSorted(item.release());
    m_bModified = true;
    // The new row is known only after the refill, so the list is filled without a selection and
    // the item then looked up by address.
    FillList(-1);
    SelectRow(m_pSetup->m_pList->FindItemByData(reinterpret_cast<ListValue>(added)));
}

void CSetupCustomDropDownItems::OnEdit() {
    const int32_t sel = m_pSetup->m_pList->GetSelectedIndex();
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
    // Renaming leaves the order alone, so the item is still at row sel.
    FillList(sel);
}

void CSetupCustomDropDownItems::OnDelete() {
    const int32_t sel = m_pSetup->m_pList->GetSelectedIndex();
    CFieldItemNameEditObj* chosen = sel >= 0 ? ItemAt(sel) : nullptr;
    // Testing the button applies the rule from UpdateButtons to direct calls of this public method
    // too.
    if (IsViewMode() || chosen == nullptr || !m_pSetup->m_pDelete->isEnabled()) {
        return;
    }
    CFieldItemNameEditObj* replacement = nullptr;
    // Records use this value, so they need somewhere to go. An unused value is deleted without
    // asking, with a null replacement, as is one for which "<not set>" is chosen.
    if (chosen->IsInUse()) {
        CReassignItemDialog ask(this);
        ask.m_strDeletedName = chosen->GetName();
        ask.m_pList = m_pList;
        // Without a document the lookup is null, the dialog returns kConfigNotShown, and the item
        // stays.
        ask.m_pLookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
        if (ask.DoModal() != kIdOk) {
            return;
        }
        replacement = ask.m_pChosen;
    }
    // Custom fields offer no "leave as is", so -3 is renumbered like any order.
    m_pList->DeleteValue(*chosen, replacement, 0, false);
    m_bModified = true;
    // The list box still shows the deleted row, hence the minus one. Deleting row 2 of 3 gives
    // rows = 2 and selects row 1; deleting the sole row gives -1, no selection.
    const int32_t rows = m_pSetup->m_pList->GetItemCount() - 1;
    FillList(sel < rows ? sel : rows - 1);
}

// Exchanges the selected value's order with that of its neighbour, step rows away, and moves the
// selection along with it. A target outside the rows is ignored: with 3 rows, row 2 and step 1
// give 3, which is refused.
void CSetupCustomDropDownItems::MoveSelected(int32_t step) {
    if (IsViewMode()) {
        return;
    }
    const int32_t sel = m_pSetup->m_pList->GetSelectedIndex();
    const int32_t other = sel + step;
    if (sel < 0 || other < 0 || other >= m_pSetup->m_pList->GetItemCount()) {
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
    // Sorting fewer than two rows would change nothing but still mark the list as modified.
    if (NBRunModal(ask) != kIdOk || m_pSetup->m_pList->GetItemCount() < 2) {
        return;
    }
    // The argument means descending, hence the negation. Sorting renumbers the orders, so the
    // refill shows the new sequence.
    if (!NBRunValuesWork(kValuesSortMemoryText, [&] { m_pList->SortByName(!ask.m_bAscending); })) {
        return;
    }
    m_bModified = true;
    FillList(0);
}

void CSetupCustomDropDownItems::accept() {
    // View mode ends as a cancel, so the caller does not see kIdOk for a list nobody could edit.
    if (IsViewMode()) {
        reject();
        return;
    }
    StoreRelationship();
    QDialog::accept();
}

void CSetupCustomDropDownItems::reject() {
    // The question is reached only with changes made outside view mode, and a "no" keeps the
    // dialog open. The second button, No, is the default, so a stray Enter does not discard work.
    if (!IsViewMode() && m_bModified &&
        !NBConfirmDiscardConfigChanges(kCancelQuestion,
                                       kMbYesNo | kMbIconExclamation | kMbDefButton2)) {
        return;
    }
    QDialog::reject();
}
