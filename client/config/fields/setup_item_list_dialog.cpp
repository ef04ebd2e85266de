/*
 * Runs the modal editor for one list of field values, from fetching the list to saving or dropping
 * the changes. DoModal obtains the list from the document, StartOnList normalises and snapshots
 * it, and RunStarted shows the dialog. The button handlers change the list held in memory, then
 * refill the control from it, so nothing reaches the server until DoModal sees OK and a difference
 * from the snapshot. The base class holds this flow, while the derived class picks texts by list
 * kind and carries the relationship choice into and out of the list's option. SetDocument has to
 * come before DoModal.
 */
#include "client/config/fields/setup_item_list_dialog.h"

#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/config/config_session.h"
#include "client/config/fields/add_edit_name_dialog.h"
#include "client/config/fields/reassign_item_dialog.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/sort_dialog.h"
#include "client/widgets/message_box.h"
#include "model/fields/field_item_name.h"
#include "model/fields/relational_field_record.h"
#include "model/items/record_lock.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Texts for one list kind. The %..._L% tags are still raw here and pass through NBConfigText or
// NBConfigQText before display; %s in the caption is replaced by Add or Edit before that.
struct ValueListKindTexts {
    int32_t m_nKind;
    const char* m_pszTitle;
    const char* m_pszIntroEnd;
    const char* m_pszCaption;
};

// A row here does more than supply texts: CanOpen refuses a kind that has none. The search goes by
// code, so the order of rows is free.
constexpr ValueListKindTexts kValueListKinds[] = {
    {NBKindCode("type"), "Setup %TYPE_L% Names", "%TYPE_L% names.", "%s %TYPE_L%"},
    {NBKindCode("prio"), "Setup %PRIO_L% Names", "%PRIO_L% names.", "%s %PRIO_L%"},
    {NBKindCode("prod"), "Setup %PROD_L% Names", "%PROD_L% names.", "%s %PROD_L%"},
    {NBKindCode("rpro"), "Setup %REPR_L% Names", "%REPR_L% names.", "%s %REPR_L%"},
    {NBKindCode("sevr"), "Setup %SEVR_L% Names", "%SEVR_L% names.", "%s %SEVR_L%"},
    {NBKindCode("comp"), "Setup %COMP_L% Names", "%COMP_L% names.", "%s %COMP_L%"},
    {NBKindCode("usta"), "Setup %DISP_L% Names", "%DISP_L% names.", "%s %DISP_L%"},
    {NBKindCode("vrsn"), "Setup %VERS_L% Names", "%VERS_L% names.", "%s %VERS_L%"},
    {NBKindCode("fres"), "Setup Fixed Resolutions", "fixed resolution names.",
     "%s Fixed Resolution"},
    {NBKindCode("reso"), "Setup Closed Resolutions", "closed resolution names.",
     "%s Closed Resolution"},
};
// Fallback for a kind without a row. CanOpen recognises it by address, so it must remain a single
// object that is returned by reference.
constexpr ValueListKindTexts kValueListOtherKind = {0, "Setup Item Names", "item names.",
                                                    "%s Item"};

const ValueListKindTexts& ValueListTextsOf(int32_t kind) {
    for (const ValueListKindTexts& entry : kValueListKinds) {
        if (entry.m_nKind == kind) {
            return entry;
        }
    }
    return kValueListOtherKind;
}

}  // namespace

// ---------------------------------------------------------------- base

CSetupItemListDialogBase::CSetupItemListDialogBase(QWidget* parent)
    : QDialog(parent), m_setup(*this) {
    connect(m_setup.m_pAdd, &QPushButton::clicked, this, &CSetupItemListDialogBase::OnAdd);
    connect(m_setup.m_pEdit, &QPushButton::clicked, this, &CSetupItemListDialogBase::OnEdit);
    connect(m_setup.m_pDelete, &QPushButton::clicked, this, &CSetupItemListDialogBase::OnDelete);
    connect(m_setup.m_pUp, &QPushButton::clicked, this, &CSetupItemListDialogBase::OnUp);
    connect(m_setup.m_pDown, &QPushButton::clicked, this, &CSetupItemListDialogBase::OnDown);
    connect(m_setup.m_pSort, &QPushButton::clicked, this, &CSetupItemListDialogBase::OnSort);
    // The call goes through the virtual accept, so a derived class can write its own controls back
    // to the list before the dialog closes.
    connect(m_setup.m_pOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_setup.m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
    // This connection belongs to the selection model present now. Giving the list control another
    // model later would install a new selection model, and the buttons would stop following the
    // selection.
    connect(m_setup.m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CSetupItemListDialogBase::UpdateButtons);
    connect(m_setup.m_pList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                // OnEdit works on the selected row, not on this index; the index only filters out
                // clicks that hit no item.
                if (index.isValid()) {
                    OnEdit();
                }
            });
}

// Defined here, where the list and lock types are complete; the header only forward declares them,
// and unique_ptr needs the full type to delete them.
CSetupItemListDialogBase::~CSetupItemListDialogBase() = default;

void CSetupItemListDialogBase::SetDocument(CDBDoc* document, int32_t listKind) {
    m_pDocument = document;
    m_nListKind = listKind;
    m_pLookup = document != nullptr ? document->GetLookup() : nullptr;
}

// Both server refusals return before the session object exists, so they lead to neither a save nor
// an unlock. CanOpen is asked after the null checks and before any request, so an unsupported kind
// never locks a list.
int32_t CSetupItemListDialogBase::DoModal() {
    if (m_pDocument == nullptr || m_pLookup == nullptr || !CanOpen()) {
        return kConfigNotShown;
    }
    bool mayDelete = false;
    std::unique_ptr<CFieldItemNameEditObjList> list =
        m_pDocument->GetListValues(m_nListKind, &mayDelete, &m_pLock);
    // Tested before the missing list, so that the user is shown the lock and not the general
    // failure text. The move leaves m_pLock empty.
    if (m_pLock != nullptr) {
        NBShowConfigLock(*m_pDocument, std::move(m_pLock));
        return kConfigNotShown;
    }
    if (list == nullptr) {
        NBMessageBox(kNoListText, kMbOk | kMbIconExclamation);
        return kConfigNotShown;
    }
    // The server locks the list as record 1 of its kind.
    CNBConfigSession session(*m_pDocument, m_nListKind, 1);
    StartOnList(std::move(list), mayDelete);
    const int32_t result = RunStarted();
    // The result is tested first for a reason: if the dialog was destroyed while running,
    // RunStarted gives kIdCancel, and IsModified must not then touch members that are gone.
    if (result == kIdOk && IsModified()) {
        session.Save([&] { return m_pDocument->SaveListValues(*m_pList); }, true);
    }
    return result;
}

void CSetupItemListDialogBase::StartOnList(std::unique_ptr<CFieldItemNameEditObjList> list,
                                           bool mayDelete) {
    m_pList = std::move(list);
    m_bMayDelete = mayDelete;
    // Renumbered before the snapshot, so gaps the server sent are no change.
    m_pList->SortByOrder();
    // OnAdd gives a new value the order count + 1, which counts on orders without gaps. With
    // orders 1, 4, 9 a fourth value would get 4 and clash with an existing one.
    m_pList->RenumberOrders();
    // Taken before OnInitDialog hands the list to the user, so every later edit is measured
    // against this state.
    NBTakeConfigSnapshot(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); });
    NBBindConfigHelp(*this, GetHelpTopic());
    OnInitDialog();
}

int32_t CSetupItemListDialogBase::RunStarted() {
    QPointer<CSetupItemListDialogBase> self(this);
    const int32_t result = NBRunModal(*this);
    // Destroyed while it ran (its window closed under it): nothing is saved.
    if (self == nullptr) {
        return kIdCancel;
    }
    return result;
}

// Compares the written form, not a flag set by the handlers, so moving a value up and down again
// need not count as a change. Before StartOnList there is no list and the answer is false.
bool CSetupItemListDialogBase::IsModified() const {
    return m_pList != nullptr &&
           NBConfigDiffers(m_snapshot, [&](CNBReqBuffer& b) { m_pList->WriteToReqBuffer(b); });
}

int32_t CSetupItemListDialogBase::GetFieldNumber() const {
    return m_pLookup != nullptr ? m_pLookup->GetFieldIdOfListCode(m_nListKind) : 0;
}

void CSetupItemListDialogBase::OnInitDialog() {
    InitTexts();
    if (!m_bMayDelete) {
        // The text from NBConfigText is a temporary that lives until the whole statement ends, so
        // its pointer stays valid while the message box is open.
        NBMessageBox(IsVersionList() ? NBConfigText(m_pDocument, kNotExclusiveVersionText).GetText()
                                     : kNotExclusiveText,
                     kMbOk | kMbIconInformation);
    }
    Refill(0);
}

// Has to follow each change to m_pList, since the control does not track the list itself. The
// buttons are updated explicitly because the row count may change while the selected row does not.
void CSetupItemListDialogBase::Refill(int32_t select) {
    m_setup.m_pList->Fill(*m_pList, select);
    UpdateButtons();
}

// With three values and row 2 selected, Up is enabled (2 > 0) and Down is not (2 < 2 fails). A
// value added in this session can be deleted even when m_bMayDelete is false.
void CSetupItemListDialogBase::UpdateButtons() {
    const int32_t count = m_setup.m_pList->GetItemCount();
    const int32_t row = m_setup.m_pList->GetSelectedIndex();
    const CFieldItemNameEditObj* value = m_setup.m_pList->GetSelectedValue();
    const bool selected = value != nullptr;
    m_setup.m_pUp->setEnabled(selected && row > 0);
    m_setup.m_pDown->setEnabled(selected && row < count - 1);
    m_setup.m_pEdit->setEnabled(selected);
    m_setup.m_pDelete->setEnabled(selected && (m_bMayDelete || value->IsNew()));
    m_setup.m_pSort->setEnabled(selected && count >= 2);
}

void CSetupItemListDialogBase::OnAdd() {
    std::unique_ptr<CFieldItemNameEditObj> value;
    // Allocated before the dialog opens, so running out of memory stops the add before the user
    // has typed a name.
    if (!NBRunValuesWork(kValuesNoMemoryText,
                         [&] { value = std::make_unique<CFieldItemNameEditObj>(); })) {
        return;
    }
    CAddEditNameDialog dialog(this);
    BuildItemCaption(dialog.m_strCaption, false);
    dialog.m_strPrompt = kAddPrompt;
    dialog.m_pList = m_pList.get();
    dialog.m_strHelpTopic = GetAddHelpTopic();
    dialog.m_nMaxLength = IsVersionList() ? kVersionNameLimit : kNameLimit;
    if (dialog.DoModal() != kIdOk) {
        return;
    }
    const int32_t count = m_setup.m_pList->GetItemCount();
    value->SetName(dialog.m_strName.GetText());
    value->SetOrder(count + 1);
    // Ownership leaves the unique_ptr here and passes to the list. The raw pointer is kept to find
    // the new value's row after the refill, wherever AddSorted put it.
    CFieldItemNameEditObj* added = value.release();
    m_pList->AddSorted(added);
    Refill(-1);
    m_setup.m_pList->SelectRow(m_setup.m_pList->FindItemByData(reinterpret_cast<ListValue>(added)));
    UpdateButtons();
}

void CSetupItemListDialogBase::OnEdit() {
    const int32_t row = m_setup.m_pList->GetSelectedIndex();
    CFieldItemNameEditObj* value = m_setup.m_pList->GetSelectedValue();
    if (value == nullptr) {
        return;
    }
    CAddEditNameDialog dialog(this);
    BuildItemCaption(dialog.m_strCaption, true);
    dialog.m_strPrompt = kAddPrompt;
    dialog.m_strName = value->GetName();
    dialog.m_pItem = value;
    dialog.m_pList = m_pList.get();
    dialog.m_strHelpTopic = GetEditHelpTopic();
    dialog.m_nMaxLength = IsVersionList() ? kVersionNameLimit : kNameLimit;
    if (dialog.DoModal() == kIdOk) {
        // The name changes in place and the order stays, so the same row can be selected again.
        value->SetName(dialog.m_strName.GetText());
        Refill(row);
    }
}

void CSetupItemListDialogBase::OnDelete() {
    const int32_t row = m_setup.m_pList->GetSelectedIndex();
    // Read before the deletion, while row and count still describe the same list.
    const bool wasLast = row == m_setup.m_pList->GetItemCount() - 1;
    CFieldItemNameEditObj* value = m_setup.m_pList->GetSelectedValue();
    // The handler is public, so the button state is checked again; it carries the rule on which
    // values may be deleted.
    if (value == nullptr || !m_setup.m_pDelete->isEnabled()) {
        return;
    }
    if (value->IsInUse()) {
        const int32_t field = GetFieldNumber();
        const CRelationalFieldRecordList* relations = m_pLookup->GetRelationalFieldRecords();
        // The question is asked only when the list's field is a parent in some relationship. Any
        // answer but Yes leaves the value in place.
        if (field != 0 && relations != nullptr && relations->IsParentField(field) &&
            NBMessageBox(NBConfigText(m_pDocument, kRulesQuestion).GetText(),
                         kMbYesNo | kMbIconExclamation) != kIdYes) {
            return;
        }
        CReassignItemDialog reassign(this);
        reassign.m_strDeletedName = value->GetName();
        reassign.m_pList = m_pList.get();
        reassign.m_strHelpTopic = GetDeleteHelpTopic();
        reassign.m_bOfferLeaveAsIs = IsVersionList();
        reassign.m_pLookup = m_pLookup;
        if (reassign.DoModal() != kIdOk) {
            return;
        }
        // Leaving records as they are is offered for version lists alone, so other lists always
        // pass 0 here.
        const bool leaveAsIs = reassign.m_bOfferLeaveAsIs &&
                               reassign.m_nSelected == CReassignItemDialog::kEntryLeaveAsIs;
        m_pList->DeleteValue(*value, reassign.m_pChosen, leaveAsIs ? kReassignLeaveAsIs : 0,
                             IsVersionList());
    } else {
        m_pList->DeleteValue(*value, nullptr, 0, IsVersionList());
    }
    // Selects the value that moved into the gap, or the new last one. Deleting row 2 of three
    // selects row 1, deleting row 0 selects row 0 again, and deleting the sole value gives -1.
    Refill(wasLast ? row - 1 : row);
    if (m_setup.m_pList->GetItemCount() == 0) {
        m_setup.m_pList->setFocus();
    }
}

// The step is -1 or 1. At either end this relies on GetValueAt giving null for a row outside the
// list, and the call then does nothing.
void CSetupItemListDialogBase::SwapWithNeighbour(int32_t step) {
    const int32_t row = m_setup.m_pList->GetSelectedIndex();
    CFieldItemNameEditObj* value = m_setup.m_pList->GetValueAt(row);
    CFieldItemNameEditObj* neighbour = m_setup.m_pList->GetValueAt(row + step);
    if (row < 0 || value == nullptr || neighbour == nullptr) {
        return;
    }
    if (m_pList->SwapOrders(*value, *neighbour)) {
        // The selection follows the moved value: row 2 with step -1 ends at row 1, so repeated
        // clicks keep moving the same value.
        Refill(row + step);
    }
}

void CSetupItemListDialogBase::OnUp() {
    SwapWithNeighbour(-1);
}

void CSetupItemListDialogBase::OnDown() {
    SwapWithNeighbour(1);
}

void CSetupItemListDialogBase::OnSort() {
    CSortDialog confirm(this);
    confirm.m_pszHelpTopic = GetHelpTopic();
    if (NBRunModal(confirm) != kIdOk || m_setup.m_pList->GetItemCount() < 2) {
        return;
    }
    // Natural order is considered for version lists only, and then only if the lookup asks for it.
    // SortByName takes a descending flag, hence the negated m_bAscending below.
    const bool natural = IsVersionList() && m_pLookup->UsesNaturalVersionOrder();
    if (!NBRunValuesWork(kValuesSortMemoryText,
                         [&] { m_pList->SortByName(!confirm.m_bAscending, natural); })) {
        return;
    }
    Refill(0);
}

void CSetupItemListDialogBase::accept() {
    QDialog::accept();
}

void CSetupItemListDialogBase::reject() {
    NBCancelConfigDialog(*this, IsModified());
}

// ---------------------------------------------------------------- standard lists

CSetupItemListDialog::CSetupItemListDialog(QWidget* parent) : CSetupItemListDialogBase(parent) {}

void CSetupItemListDialog::BuildItemCaption(CNBString& caption, bool edit) const {
    CNBString format(ValueListTextsOf(m_nListKind).m_pszCaption);
    // Filled in before NBConfigText sees the text, so "%s %PRIO_L%" goes in as "Edit %PRIO_L%".
    format.Replace("%s", edit ? "Edit" : "Add");
    caption = NBConfigText(m_pDocument, format.GetText());
}

void CSetupItemListDialog::InitTexts() {
    const ValueListKindTexts& texts = ValueListTextsOf(m_nListKind);
    setWindowTitle(NBConfigQText(m_pDocument, texts.m_pszTitle));
    CNBString ending = NBConfigText(m_pDocument, texts.m_pszIntroEnd);
    // Lowered after the tag is expanded, so the tag itself is looked up in capitals, and before
    // kIntroStart is joined, so the sentence keeps its capital letter.
    ending.MakeLower();
    CNBString intro(kIntroStart);
    intro += ending;
    m_setup.m_pIntro->setText(NBToQString(intro));
}

bool CSetupItemListDialog::CanOpen() const {
    return &ValueListTextsOf(m_nListKind) != &kValueListOtherKind;
}

bool CSetupItemListDialog::IsVersionList() const {
    return m_nListKind == NBKindCode("vrsn");
}

// Runs from StartOnList once m_pList is set, which GetOption needs. The group is arranged before
// the base call, because that call may stop at a message box.
void CSetupItemListDialog::OnInitDialog() {
    CValueRelationshipGroup& group = m_setup.m_group;
    const CSecurity* security = m_pDocument != nullptr ? m_pDocument->GetSecurity() : nullptr;
    // A missing document or security object counts as not having the right.
    const bool mayConfigure =
        security != nullptr && security->IsCommandEnabled(kRightFieldRelationships) != 0;
    group.Arrange(CValueRelationshipGroup::FormFor(
                      CValueRelationshipGroup::RolesOf(m_pLookup, GetFieldNumber()), mayConfigure),
                  CValueRelationshipGroup::kBothNote, false);
    m_nRelationshipChoice = m_pList->GetOption() != 0 ? CValueRelationshipGroup::kChoiceAllParents
                                                      : CValueRelationshipGroup::kChoiceNoParents;
    group.SetChoice(m_nRelationshipChoice);
    CSetupItemListDialogBase::OnInitDialog();
}

// The choice goes into the list before the base closes the dialog, because DoModal compares and
// saves the list right after that.
void CSetupItemListDialog::accept() {
    m_nRelationshipChoice = m_setup.m_group.GetChoice();
    m_pList->SetOption(m_nRelationshipChoice == CValueRelationshipGroup::kChoiceAllParents ? 1 : 0);
    CSetupItemListDialogBase::accept();
}
