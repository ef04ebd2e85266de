// The security group window's view: showing and collecting the group, its
// enabling, and the work of its five pages.

#include "client/views/groups/user_group_view.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>

#include "client/reports/item_record_print.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/local_options.h"
#include "client/shell/base/string_table.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/db_doc.h"
#include "client/views/groups/group_rights.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "client/windows/lists/print_list_dialog.h"
#include "common/adv_dynamic_array.h"
#include "common/archive_compare.h"
#include "common/dropdown_data.h"
#include "model/fields/field_security.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/users/user_base.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow.h"
#include "model/workflow/workflow_records.h"

namespace {

// BindControls sets these on the edits: the first limits the name, the second both the description
// and the notes.
constexpr int32_t kLimitName = 32;
constexpr int32_t kLimitText = 255;
// Lookup-refresh flags the view follows.
constexpr int32_t kLookupFilters = 0x8;
// Either of these two flags makes OnLookupsChanged build the member lists again.
constexpr int32_t kLookupUsers = 0x4;
constexpr int32_t kLookupUserNames = 0x20000000;
constexpr int32_t kFieldNameColumnWidth = 126;
constexpr int32_t kFieldAccessColumnWidth = 76;
constexpr char kGroupPrintTitle[] = "Security Groups";

// Gives null for a missing parent, a missing control or one of another type. Controls on a page
// that was not created therefore end up null, which is why the methods below test each control
// before use.
template <class T>
T* FindOn(const QWidget* parent, int32_t id) {
    return parent != nullptr ? qobject_cast<T*>(NBFindControl(parent, id)) : nullptr;
}

void Enable(QWidget* control, bool on) {
    if (control != nullptr) {
        control->setEnabled(on);
    }
}

void SetChecked(QCheckBox* check, bool on) {
    if (check != nullptr) {
        check->setChecked(on);
    }
}

// The selected rows of a list box, one flag a 0-based row. Read from the
// selection's ranges: asking row by row is quadratic in the ranges.
std::vector<bool> SelectedRowFlags(const QAbstractItemView* list) {
    std::vector<bool> selected;
    if (list == nullptr || list->selectionModel() == nullptr) {
        return selected;
    }
    selected.assign(static_cast<size_t>(list->model()->rowCount()), false);
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        // A row that lies in two ranges just has its flag set twice, so it counts once. Ranges 2
        // to 4 and 7 to 7 in a list of ten rows set flags 2, 3, 4 and 7.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (row >= 0 && static_cast<size_t>(row) < selected.size()) {
                selected[static_cast<size_t>(row)] = true;
            }
        }
    }
    return selected;
}

// The selected rows, 0-based, last first.
std::vector<int> SelectedRowsBottomUp(const QAbstractItemView* list) {
    const std::vector<bool> selected = SelectedRowFlags(list);
    std::vector<int> rows;
    // The index is signed, so the loop ends below 0 and an empty list starts at -1 and does
    // nothing.
    for (int row = static_cast<int>(selected.size()) - 1; row >= 0; --row) {
        if (selected[static_cast<size_t>(row)]) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool TextBefore(const CNBIdTextModel::Row& a, const CNBIdTextModel::Row& b) {
    return NBTextBeforeIgnoringCase(a.text, b.text);
}

// The rows in text order, as a sorted list box keeps them. Rows mostly
// arrive in order already, which one pass sees.
void SortRows(std::vector<CNBIdTextModel::Row>& rows) {
    if (!std::is_sorted(rows.begin(), rows.end(), TextBefore)) {
        std::stable_sort(rows.begin(), rows.end(), TextBefore);
    }
}

// kept and added as one list in text order, kept first among equal texts:
// one merge while kept is in order, rather than a sort of the whole list.
std::vector<CNBIdTextModel::Row> MergeRows(std::vector<CNBIdTextModel::Row> kept,
                                           std::vector<CNBIdTextModel::Row> added) {
    // std::merge needs both inputs in order, and the added rows come in whatever order the other
    // list had.
    SortRows(added);
    // The Available list is filled in the lookup's order, which need not be text order. Such a
    // list cannot be merged, so the rows are joined and sorted as a whole.
    if (!std::is_sorted(kept.begin(), kept.end(), TextBefore)) {
        std::move(added.begin(), added.end(), std::back_inserter(kept));
        std::stable_sort(kept.begin(), kept.end(), TextBefore);
        return kept;
    }
    std::vector<CNBIdTextModel::Row> rows;
    rows.reserve(kept.size() + added.size());
    // Merging Ann and Cy with Bo gives Ann, Bo, Cy. The move iterators take the strings out of
    // both inputs, which are this function's own copies and are not read again.
    std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(rows), TextBefore);
    return rows;
}

}  // namespace

// Converts only when the text differs from the last one, as the same edits are collected many
// times. bValid covers the first call, when nothing has been converted yet. The reference is to
// the cached string, so a later call with another text changes what it shows.
const CNBString& CUserGroupView::SConvertedText::Of(const QString& text) {
    if (!bValid || text != shown) {
        shown = text;
        converted = NBFromQString(text);
        bValid = true;
    }
    return converted;
}

// Steps through the stored values once and gives -1 after the last. A value of -1 would end a
// caller's loop early; the values stored here are row numbers from 0 up.
int32_t CSelectList::PopNext() {
    if (m_nRead >= m_values.size()) {
        return -1;
    }
    return m_values[m_nRead++];
}

CUserGroupView::CUserGroupView() {
    SetRecordKind(kItemKindUserGroup);
}

CUserGroupView::~CUserGroupView() = default;

// Null when there is no record or it is not a group, so callers test the result. The view keeps
// the record; the pointer is only borrowed.
CUserGroup* CUserGroupView::GetGroup() const {
    return dynamic_cast<CUserGroup*>(GetRecord());
}

// Without a document or its security the answer is no, so whatever depends on a right stays off.
bool CUserGroupView::HasRight(int32_t right) const {
    auto* document = dynamic_cast<CDBDoc*>(GetDocument());
    return document != nullptr && document->GetSecurity() != nullptr &&
           document->GetSecurity()->IsCommandEnabled(right) != 0;
}

bool CUserGroupView::IsEditable() const {
    return !IsReadOnly();
}

// The range test comes first because the number is an index into m_rights: 0 and 143 give false
// without a read.
bool CUserGroupView::IsRightGranted(int32_t number) const {
    return number >= 1 && number <= CSecurity::kCommandCount && m_rights[number] != 0;
}

QWidget* CUserGroupView::GetFirstFocusControl() {
    return m_pName;
}

// Null when the page was not created or the template id belongs to none of the five. The members
// follow their widgets, so each is tested before it is asked for its id.
QWidget* CUserGroupView::GetPage(int32_t templateId) const {
    for (CUserGroupTab* page : {m_pUsersPage.data(), m_pCommandsPage.data(), m_pDefectPage.data(),
                                m_pFieldsPage.data(), m_pNotesPage.data()}) {
        if (page != nullptr && page->GetTemplateId() == templateId) {
            return page;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- building

void CUserGroupView::InitializeView() {
    m_nCategory = 1;
    m_rows.clear();
    // The order matters: the base comes first, since CreatePages needs the tab control, and
    // BindControls comes after CreatePages, since most of its controls lie on the pages.
    CItemDlgView::InitializeView();
    CreatePages();
    BindControls();
    SelectTab(0);
    // The base anchored before the pages were there.
    AttachControlAnchors();
}

void CUserGroupView::CreatePages() {
    auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl());
    if (tabs == nullptr) {
        return;
    }
    const auto add = [&](int32_t templateId, const char* label) -> CUserGroupTab* {
        auto* page = new CUserGroupTab(templateId);
        // A page the tab control did not take has no other owner and is deleted here. The member
        // then stays null and BindControls finds no controls for it.
        if (CNBTabCtrl::AddPage(tabs, templateId, label, page) == nullptr) {
            delete page;
            return nullptr;
        }
        page->SetOwnerView(this);
        return page;
    };
    // Read once, when the pages are made, and kept for the view. With the right the tabs are
    // Users, three security pages and Notes; without it they are Users and Notes.
    m_bSecurityPages = HasRight(kGroupRightSecurityTabs);
    m_pUsersPage = add(kGroupUsersTemplate, "Users");
    if (m_bSecurityPages) {
        m_pCommandsPage = add(kGroupCommandsTemplate, "Command Security");
        CNBString label("%DFUS_L% Security");
        // The placeholder has to be expanded before AddPage, because the tab takes the text it is
        // given here.
        ExpandDocFieldLabels(GetDocument(), label);
        m_pDefectPage = add(kGroupDefectTemplate, label.GetText());
        m_pFieldsPage = add(kGroupFieldsTemplate, "Field Security");
    }
    m_pNotesPage = add(kGroupNotesTemplate, "Notes");
}

// Looks up each control by id and keeps the pointer. The three security pages may be missing, and
// their controls are then null.
void CUserGroupView::BindControls() {
    m_pName = FindOn<QLineEdit>(this, kIdGroupName);
    m_pDescription = FindOn<QLineEdit>(this, kIdGroupDescription);
    m_pNotes = FindOn<CNBSpellEdit>(m_pNotesPage, kIdGroupNotes);
    m_pAvailable = FindOn<CNBDropdownDataListBox>(m_pUsersPage, kIdGroupAvailable);
    m_pMembers = FindOn<CNBDropdownDataListBox>(m_pUsersPage, kIdGroupMembers);
    m_pAdd = FindOn<CNBButton>(m_pUsersPage, kIdGroupAdd);
    m_pRemove = FindOn<CNBButton>(m_pUsersPage, kIdGroupRemove);
    m_pUsersInPopups = FindOn<QCheckBox>(m_pUsersPage, kIdGroupUsersInPopups);
    m_pCustomersInPopups = FindOn<QCheckBox>(m_pUsersPage, kIdGroupCustomersInPopups);
    m_pCategories = FindOn<CNBListBox>(m_pCommandsPage, kIdGroupCategories);
    m_pCommands = FindOn<CCheckableItemList>(m_pCommandsPage, kIdGroupCommands);
    m_pEnableAll = FindOn<CNBButton>(m_pCommandsPage, kIdGroupEnableAll);
    m_pDisableAll = FindOn<CNBButton>(m_pCommandsPage, kIdGroupDisableAll);
    m_pOnlyReported = FindOn<QCheckBox>(m_pDefectPage, kIdGroupOnlyReported);
    m_pFilter = FindOn<CNBDropdownDataMenu>(m_pDefectPage, kIdGroupFilter);
    m_pFieldGroup = FindOn<CNBDropdownDataMenu>(m_pFieldsPage, kIdGroupFieldGroup);
    m_pAddFields = FindOn<CNBListCtrl>(m_pFieldsPage, kIdGroupAddFields);
    m_pEditFields = FindOn<CNBListCtrl>(m_pFieldsPage, kIdGroupEditFields);
    // The ids run in the order of the m_pAccess slots: three for the add list, then three for the
    // edit list.
    const int32_t access[6] = {kIdGroupAddReadOnly,  kIdGroupAddReadWrite,  kIdGroupAddHidden,
                               kIdGroupEditReadOnly, kIdGroupEditReadWrite, kIdGroupEditHidden};
    for (int i = 0; i < 6; ++i) {
        m_pAccess[i] = FindOn<CNBButton>(m_pFieldsPage, access[i]);
    }
    m_pPreviousFields = FindOn<CNBButton>(m_pFieldsPage, kIdGroupPreviousFields);
    m_pNextFields = FindOn<CNBButton>(m_pFieldsPage, kIdGroupNextFields);
    // Nothing lies before the first field group. OnFieldGroupChange sets both buttons again once
    // the groups are loaded.
    if (m_pPreviousFields != nullptr) {
        m_pPreviousFields->SetIcon(NBLoadIcon(kIconItemPrevious));
        m_pPreviousFields->setEnabled(false);
    }
    if (m_pNextFields != nullptr) {
        m_pNextFields->SetIcon(NBLoadIcon(kIconItemNext));
    }
    for (CNBListCtrl* list : {m_pAddFields, m_pEditFields}) {
        // The columns are added only to a list that has none, so binding again does not double
        // them.
        if (list != nullptr && list->GetColumnCount() == 0) {
            list->InsertColumn(0, "", 0, kFieldNameColumnWidth);
            list->InsertColumn(1, "", 0, kFieldAccessColumnWidth);
        }
    }
    for (QLineEdit* edit : {m_pName}) {
        if (edit != nullptr) {
            NBLimitTextBytes(edit, kLimitName);
        }
    }
    if (m_pDescription != nullptr) {
        NBLimitTextBytes(m_pDescription, kLimitText);
    }
    if (m_pNotes != nullptr) {
        m_pNotes->SetLimitText(kLimitText);
    }
    if (m_pCategories != nullptr) {
        // m_nCategory holds one category, and the ticks on show are saved to that one.
        m_pCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

// Setup calls this after it has set the document, which the expansion reads. A control that is
// missing, or is neither a label nor a check box, matches no branch and is passed over.
void CUserGroupView::ExpandLabels() {
    for (const int32_t id : {kIdGroupFilterText, kIdGroupOnlyReported}) {
        QWidget* control = FindOn<QWidget>(m_pDefectPage, id);
        CNBString text;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = NBFromQString(label->text());
            ExpandDocFieldLabels(GetDocument(), text);
            label->setText(NBToQString(text));
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            text = NBFromQString(check->text());
            ExpandDocFieldLabels(GetDocument(), text);
            check->setText(NBToQString(text));
        }
    }
}

// Rebuilds the list of events the window can allow or deny. It has to run before the rows of the
// event category are built, because those are copied from m_events. A document without a lookup, a
// workflow or an event list leaves it empty.
void CUserGroupView::BuildEventCommands() {
    m_events.clear();
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    const CWorkflow* workflow = lookup != nullptr ? lookup->GetWorkflow() : nullptr;
    const CEventDefinitionList* events = workflow != nullptr ? workflow->GetEventList() : nullptr;
    if (events == nullptr) {
        return;
    }
    for (int32_t order = 1; order <= static_cast<int32_t>(events->GetCount()); ++order) {
        const auto* event = dynamic_cast<const CEventDefinition*>(events->FindByOrder(order));
        // An inactive event gets no row and no entry, so CollectRecord leaves the group's setting
        // for it as it was.
        if (event != nullptr && event->IsActive()) {
            m_events.push_back(
                std::make_unique<CEventCommand>(event->GetRecordID(), event->GetName()));
        }
    }
}

// ---------------------------------------------------------------- opening

void CUserGroupView::Setup(CHVDoc* document, int16_t mode, const LList* navigation,
                           uint32_t position, bool ownsNavigation, const CItemToZaziz* record) {
    // A null document keeps the one already set. The document, the mode and the events come first,
    // because filling the lists and clearing the controls below read all three.
    if (document != nullptr) {
        SetDocument(document);
    }
    SetMode(mode);
    BuildEventCommands();
    ExpandLabels();
    // When adding, a record passed in is ignored and a blank group is used.
    const bool adding = mode == kItemModeAdd || mode == kItemModeAddOnce;
    if (adding) {
        CreateNewRecord();
    } else if (record != nullptr) {
        // The window edits its own copy, so the caller's record does not change while the user
        // works.
        SetRecord(record->Clone());
    }
    m_strHelpTopic =
        adding ? kGroupHelpAdd : (mode == kItemModeView ? kGroupHelpView : kGroupHelpEdit);
    if (GetHost() != nullptr && GetHost()->GetHostFrame() != nullptr) {
        GetHost()->GetHostFrame()->SetHelpTopic(m_strHelpTopic.GetText());
    }
    // The lists are filled before the controls are cleared, because clearing selects a category
    // and a filter in them.
    FillDropdowns();
    ClearControls();
    // The record is already in place, so the base gets null for it.
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, nullptr);
}

void CUserGroupView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
    CNBString word;
    NBLoadStringResource(kStringGroupTitle, word);
    text.Append(word.GetText());
}

// A blank group with id -1, as one not stored yet.
void CUserGroupView::CreateNewRecord() {
    auto group = std::make_unique<CUserGroup>();
    group->SetRecordID(-1);
    SetRecord(std::move(group));
}

// After an add the window goes on with a new blank group, so further typing does not reach the one
// just added.
void CUserGroupView::OnRecordAdded() {
    if (GetMode() == kItemModeAdd || GetMode() == kItemModeAddOnce) {
        CreateNewRecord();
    }
}

void CUserGroupView::FillDropdowns() {
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (m_pFieldGroup != nullptr && lookup != nullptr) {
        CNBDropdownData groups;
        lookup->FillFieldGroupDropdown(groups, lookup->GetWorkflow(), true);
        m_pFieldGroup->LoadDropdownData(&groups);
        // Selects by id, not by position, before OnFieldGroupChange below reads the selected
        // group.
        m_pFieldGroup->SelectId(1);
    }
    if (!HasSecurityPages()) {
        return;
    }
    if (m_pCategories != nullptr) {
        // Clearing and refilling moves the current row. Were that to reach OnCategoryChange, it
        // would save the ticks on show in the middle of the refill.
        const QSignalBlocker quiet(m_pCategories);
        m_pCategories->clear();
        for (int32_t category = 1; category <= kRightsCategoryCount; ++category) {
            CNBString name;
            // Category 1 takes the first string and category 12 the one eleven further on.
            NBLoadStringResource(kStringRightsCategoryFirst + category - 1, name);
            ExpandDocFieldLabels(GetDocument(), name);
            m_pCategories->addItem(NBToQString(name));
        }
        // List rows count from 0 and categories from 1.
        m_pCategories->setCurrentRow(m_nCategory - 1);
    }
    BuildCategoryItems();
    OnFieldGroupChange();
}

// ---------------------------------------------------------------- record and controls

void CUserGroupView::DisplayRecord() {
    CUserGroup* group = GetGroup();
    if (group == nullptr) {
        return;
    }
    if (HasSecurityPages()) {
        // The page writes the denied rights back in order and without ids
        // outside 1..142: the snapshot takes that form, so an untouched
        // group compares equal.
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        // One flag a right puts the ids in order and drops doubles. A stored list of 30, 4, 4, 200
        // becomes 4, 30, since 200 is outside the range.
        std::vector<bool> seen(CSecurity::kCommandCount + 1, false);
        const CAdvDynamicArray& stored = group->GetDeniedCommands();
        for (ArrayIndexT i = 1; i <= stored.GetCount(); ++i) {
            const int32_t number = stored.GetValue(i);
            if (number >= 1 && number <= CSecurity::kCommandCount) {
                seen[number] = true;
            }
        }
        for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
            if (seen[number]) {
                denied->AppendItem(static_cast<ListValue>(number));
            }
        }
        group->SetDeniedCommands(std::move(denied));
    }
    // Taken after the denied rights are put in order and before the controls are filled. Taken
    // earlier, it would hold the old order, and a group nobody touched would look changed.
    TakeSnapshot();
    if (m_pName != nullptr) {
        m_pName->setText(NBToQString(group->GetName()));
    }
    if (m_pDescription != nullptr) {
        m_pDescription->setText(NBToQString(group->GetDescription()));
    }
    if (m_pNotes != nullptr) {
        m_pNotes->SetText(group->GetNotes());
    }
    SetChecked(m_pUsersInPopups, group->IsInUserPopups());
    SetChecked(m_pCustomersInPopups, group->IsInCustomerPopups());
    ShowMembers();
    if (HasSecurityPages()) {
        for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
            // The record lists what is denied, while m_rights holds what is granted, so the value
            // is turned round here and again in CollectRecord.
            m_rights[number] = group->IsCommandDenied(number) ? 0 : 1;
        }
        for (const auto& event : m_events) {
            event->m_bAllowed = group->IsEventDenied(event->m_nEventId) ? 0 : 1;
        }
        // The window opens a record on the first category. This has to follow the loading of
        // m_rights and the events, because building the rows sets their ticks from both.
        if (m_nCategory != 1) {
            SelectCategory(1);
        }
        // Needed even when the category did not change: the rows are then still the old ones, with
        // the ticks of the record shown before.
        ShowCategoryChecks();
        SetChecked(m_pOnlyReported, group->IsOnlyMyAdded());
        // The group's own filter id goes along, so that the menu can be filled and set with it in
        // mind.
        FillFilterMenu(group->GetDefaultFilterId());
        OnFieldGroupChange();
    }
    if (GetMode() != kItemModeView && m_pName != nullptr) {
        m_pName->setFocus();
        m_pName->selectAll();
    }
    UpdateControlStates();
    NoteShownTexts();
}

// Writes the controls back into the given record. A control that is missing leaves its value in
// the record alone. Members and field access are not collected here, because their commands change
// the group at once.
CItemToZaziz* CUserGroupView::CollectRecord(CItemToZaziz* record) {
    auto* group = dynamic_cast<CUserGroup*>(record);
    if (group == nullptr) {
        return record;
    }
    if (m_pName != nullptr) {
        group->SetName(m_nameText.Of(m_pName->text()).GetText());
    }
    if (m_pDescription != nullptr) {
        group->SetDescription(m_descriptionText.Of(m_pDescription->text()).GetText());
    }
    if (m_pNotes != nullptr) {
        group->SetNotes(m_pNotes->GetText().GetText());
    }
    if (m_pUsersInPopups != nullptr) {
        group->SetInUserPopups(m_pUsersInPopups->isChecked());
    }
    if (m_pCustomersInPopups != nullptr) {
        group->SetInCustomerPopups(m_pCustomersInPopups->isChecked());
    }
    // Without the security pages there is nothing on screen for the rights, the events or the
    // filter, so the record keeps its own.
    if (!HasSecurityPages()) {
        return record;
    }
    // The ticks of the category on show are only in the list control until now. Without this, the
    // last changes on that page would be missing from m_rights.
    SaveCategoryChecks();
    // The change check collects again and again: an array already holding
    // the denied rights in order stays.
    const CAdvDynamicArray& stored = group->GetDeniedCommands();
    // The loop walks the denied rights beside the stored array, with at as the next position to
    // compare. With 4 and 30 denied and 4, 30 stored, at ends at 3, one past the count, and the
    // array stays.
    bool same = stored.GetItemSize() == 4;
    ArrayIndexT at = 1;
    for (int32_t number = 1; same && number <= CSecurity::kCommandCount; ++number) {
        if (m_rights[number] == 0) {
            // The count is tested before the read, so a stored array that is too short ends the
            // comparison instead of being read past its end.
            same = at <= stored.GetCount() && stored.GetValue(at) == number;
            ++at;
        }
    }
    // The second test finds extra entries at the end: with 4, 30, 31 stored, every comparison
    // fits, but at is 3 where 4 is needed, so the array is written anew.
    if (!same || at != stored.GetCount() + 1) {
        auto denied = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
            if (m_rights[number] == 0) {
                denied->AppendItem(static_cast<ListValue>(number));
            }
        }
        group->SetDeniedCommands(std::move(denied));
    }
    for (const auto& event : m_events) {
        if (event->m_bAllowed != 0) {
            group->AllowEvent(event->m_nEventId);
        } else if (!group->IsEventDenied(event->m_nEventId)) {
            CAdvDynamicArray one(4);
            one.AppendItem(static_cast<ListValue>(event->m_nEventId));
            group->DenyEvents(one);
        }
    }
    if (m_pDefectPage != nullptr) {
        if (m_pOnlyReported != nullptr) {
            group->SetOnlyMyAdded(m_pOnlyReported->isChecked());
        }
        if (m_pFilter != nullptr) {
            // A menu without a current row gives -1 for the filter.
            group->SetDefaultFilterId(m_pFilter->currentIndex() >= 0 ? m_pFilter->GetSelectedId()
                                                                     : -1);
        }
    }
    return record;
}

// Compares the record with the snapshot and reads no control. A typed text therefore counts once
// CollectRecord has put it into the record. Without a group nothing counts as changed.
bool CUserGroupView::IsRecordChanged() {
    // Most of a large group is its member ids: compared where they lie.
    const CUserGroup* group = GetGroup();
    return group != nullptr && !NBMembersMatch(*group, GetSnapshot(), GetCompareBuffer());
}

void CUserGroupView::ClearControls() {
    for (QLineEdit* edit : {m_pName, m_pDescription}) {
        if (edit != nullptr) {
            edit->clear();
        }
    }
    if (m_pNotes != nullptr) {
        m_pNotes->SetText(CNBString());
    }
    // A blank group starts out in both kinds of popup.
    SetChecked(m_pUsersInPopups, true);
    SetChecked(m_pCustomersInPopups, true);
    // Only the member list is emptied here. ShowMembers later fills both lists from the record.
    if (m_pMembers != nullptr && m_pMembers->GetItemModel() != nullptr) {
        m_pMembers->GetItemModel()->Clear();
    }
    if (HasSecurityPages()) {
        // This sets the ticks from the old m_rights, which are reset just below; CheckAll then
        // brings the rows on show into line.
        SelectCategory(1);
        std::fill(std::begin(m_rights), std::end(m_rights), 1);
        // No right has the number 0, so its slot is kept at not granted.
        m_rights[0] = 0;
        for (const auto& event : m_events) {
            event->m_bAllowed = 1;
        }
        if (m_pFilter != nullptr) {
            m_pFilter->SelectId(0);
        }
        SetChecked(m_pOnlyReported, false);
        if (m_pCommands != nullptr) {
            // The ticks have to match the reset m_rights, or the next SaveCategoryChecks would
            // copy the old ticks back over them.
            m_pCommands->CheckAll();
        }
    }
    if (GetMode() != kItemModeView && m_pName != nullptr) {
        m_pName->setFocus();
    }
}

// Texts become read-only, while buttons, check boxes and the filter menu are disabled. The
// category list, the field group menu and its two arrow buttons are left alone, so a group that is
// only viewed can still be browsed.
void CUserGroupView::UpdateControlStates() {
    const bool editable = IsEditable();
    for (QLineEdit* edit : {m_pName, m_pDescription}) {
        if (edit != nullptr) {
            edit->setReadOnly(!editable);
        }
    }
    if (m_pNotes != nullptr) {
        m_pNotes->setReadOnly(!editable);
    }
    Enable(m_pUsersInPopups, editable);
    Enable(m_pCustomersInPopups, editable);
    // Add and Remove follow the lists' selections, and only while editable.
    Enable(m_pAdd, editable && m_pAvailable != nullptr && m_pAvailable->HasSelection());
    Enable(m_pRemove, editable && m_pMembers != nullptr && m_pMembers->HasSelection());
    if (HasSecurityPages()) {
        if (m_pCommands != nullptr) {
            // The command list stays enabled, so it still scrolls; only the change of a tick by a
            // click is turned off.
            m_pCommands->SetToggleOnClick(editable ? 1 : 0);
        }
        Enable(m_pEnableAll, editable);
        Enable(m_pDisableAll, editable);
        Enable(m_pOnlyReported, editable);
        Enable(m_pFilter, editable);
        for (CNBButton* button : m_pAccess) {
            Enable(button, editable);
        }
    }
}

void CUserGroupView::OnLookupsChanged(int32_t flags) {
    if ((flags & kLookupFilters) != 0) {
        if (m_pFilter != nullptr) {
            // The filter chosen now is passed on, so that refilling the menu keeps it when it is
            // still offered.
            FillFilterMenu(m_pFilter->GetSelectedId());
        }
        return;
    }
    if ((flags & kLookupUsers) != 0 || (flags & kLookupUserNames) != 0) {
        // Both lists are built again from the record's member ids. Users added or removed in this
        // window are already in the record, so those changes survive.
        ShowMembers();
    }
}

bool CUserGroupView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (id == kIdItemPrint) {
        // Print is offered only while viewing. True tells the caller that the rule has been set
        // here; other commands go to the base.
        rule.bEnabled = GetMode() == kItemModeView;
        return true;
    }
    return CItemDlgView::OnUpdateCommand(id, rule);
}

// ---------------------------------------------------------------- pages' commands

void CUserGroupView::OnTabCommand(int32_t code, int32_t controlId) {
    switch (code) {
        case kGroupTabSelChange:
            // The category list and the two user lists send the same code, and the control id
            // tells them apart.
            if (controlId == kIdGroupCategories) {
                OnCategoryChange();
            } else {
                OnUsersSelection(controlId);
            }
            return;
        case kGroupTabAdd:
            AddSelectedUsers();
            return;
        case kGroupTabRemove:
            RemoveSelectedMembers();
            return;
        // Ticks only the rows of the category on show, and only in the list. The ticks reach
        // m_rights when the category changes or the record is collected.
        case kGroupTabEnableAll:
            if (m_pCommands != nullptr) {
                m_pCommands->CheckAll();
            }
            return;
        case kGroupTabDisableAll:
            if (m_pCommands != nullptr) {
                m_pCommands->UncheckAll();
            }
            return;
        case kGroupTabFieldGroup:
            OnFieldGroupChange();
            return;
        case kGroupTabPreviousFields:
        case kGroupTabNextFields:
            if (m_pFieldGroup != nullptr) {
                // The index stops at both ends. With five groups, Next at index 4 tests 5 < 5 and
                // stays. The lists are filled again below in either case.
                const int index = m_pFieldGroup->currentIndex();
                if (code == kGroupTabPreviousFields && index > 0) {
                    m_pFieldGroup->setCurrentIndex(index - 1);
                } else if (code == kGroupTabNextFields && index + 1 < m_pFieldGroup->count()) {
                    m_pFieldGroup->setCurrentIndex(index + 1);
                }
            }
            OnFieldGroupChange();
            return;
        case kGroupTabAddReadWrite:
        case kGroupTabAddReadOnly:
        case kGroupTabAddHidden:
        case kGroupTabEditReadWrite:
        case kGroupTabEditReadOnly:
        case kGroupTabEditHidden:
            SetFieldAccess(code);
            return;
        default:
            return;
    }
}

// ---- Users

CNBString CUserGroupView::UserText(int32_t id) const {
    CNBString text;
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (const CUserBase* user = lookup != nullptr ? lookup->FindUser(id) : nullptr) {
        user->GetDisplayName(text);
    }
    return text;
}

// Splits people into members and the rest. With 5, 7 and 9 offered and 7 and 12 in the group, the
// members are 7 and 12 and the available users are 5 and 9.
void CUserGroupView::ShowMembers() {
    const CUserGroup* group = GetGroup();
    if (group == nullptr || m_pMembers == nullptr || m_pAvailable == nullptr ||
        m_pMembers->GetItemModel() == nullptr || m_pAvailable->GetItemModel() == nullptr) {
        return;
    }
    // Every active, enabled user and customer, in the lookup's order.
    CNBDropdownData people;
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (lookup != nullptr) {
        lookup->FillUserDropdown(people, true, true, false, -1, false, false, false);
    }
    // Maps a user id to its position from 1 in people, so each member is found without a search
    // through the whole list.
    std::unordered_map<int32_t, int32_t> offered;
    offered.reserve(static_cast<size_t>(people.GetCount()));
    for (int32_t i = 1; i <= people.GetCount(); ++i) {
        offered.emplace(people.GetItemId(i), i);
    }
    const CAdvDynamicArray& ids = group->GetMemberIds();
    std::vector<CNBIdTextModel::Row> members;
    members.reserve(ids.GetCount());
    std::unordered_set<int32_t> memberIds;
    memberIds.reserve(ids.GetCount());
    for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
        const int32_t id = ids.GetValue(i);
        // An id of -1 stands for no user and gets no row.
        if (id == -1) {
            continue;
        }
        const auto found = offered.find(id);
        // A member who is not offered, such as one no longer active, is missing from people. The
        // text then comes from UserText, so the member still has a row.
        const CNBString* text =
            found != offered.end() ? people.GetItemTextPtr(found->second) : nullptr;
        members.push_back({id, text != nullptr ? NBToQString(*text) : NBToQString(UserText(id))});
        memberIds.insert(id);
    }
    SortRows(members);
    m_pMembers->GetItemModel()->Assign(std::move(members));
    std::vector<CNBIdTextModel::Row> available;
    available.reserve(static_cast<size_t>(people.GetCount()));
    for (int32_t i = 1; i <= people.GetCount(); ++i) {
        const int32_t id = people.GetItemId(i);
        // A user already in the group is left out, so nobody stands in both lists. The set keeps
        // this test quick for large groups.
        if (memberIds.count(id) == 0) {
            const CNBString* text = people.GetItemTextPtr(i);
            available.push_back({id, text != nullptr ? NBToQString(*text) : QString()});
        }
    }
    m_pAvailable->GetItemModel()->Assign(std::move(available));
}

// A selection in one list clears the other, so that Add and Remove are not both on. The button
// that belongs to the other list is turned off outright.
void CUserGroupView::OnUsersSelection(int32_t controlId) {
    const bool editable = IsEditable();
    if (controlId == kIdGroupAvailable) {
        if (m_pMembers != nullptr) {
            m_pMembers->ClearSelection();
        }
        Enable(m_pAdd, editable && m_pAvailable != nullptr && m_pAvailable->HasSelection());
        Enable(m_pRemove, false);
    } else if (controlId == kIdGroupMembers) {
        if (m_pAvailable != nullptr) {
            m_pAvailable->ClearSelection();
        }
        Enable(m_pRemove, editable && m_pMembers != nullptr && m_pMembers->HasSelection());
        Enable(m_pAdd, false);
    }
}

// Moves the selected rows to the members and writes the new ids into the group at once, so
// CollectRecord has nothing to do for them.
void CUserGroupView::AddSelectedUsers() {
    CUserGroup* group = GetGroup();
    if (group == nullptr || m_pAvailable == nullptr || m_pMembers == nullptr ||
        m_pAvailable->GetItemModel() == nullptr || m_pMembers->GetItemModel() == nullptr) {
        return;
    }
    // The flags are read before TakeRows, because taking rows out changes the list they describe.
    const std::vector<bool> selected = SelectedRowFlags(m_pAvailable);
    std::vector<CNBIdTextModel::Row> added = m_pAvailable->GetItemModel()->TakeRows(&selected);
    // Bottom-up, as the rows go: the ids reach the members in that order.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    // The group gives its ids only for reading, so a copy is extended and put in their place.
    ids->CopyFrom(group->GetMemberIds());
    ids->Reserve(static_cast<uint32_t>(added.size()));
    // Added rows with the ids 5, 7 and 9 are appended as 9, 7, 5. This has to come before the rows
    // are moved into the member list below.
    for (auto row = added.rbegin(); row != added.rend(); ++row) {
        ids->AppendItem(static_cast<ListValue>(row->id));
    }
    group->SetMemberIds(std::move(ids));
    CNBIdTextModel& members = *m_pMembers->GetItemModel();
    // TakeRows without flags empties the model, and Assign puts the merged rows back as one list.
    members.Assign(MergeRows(members.TakeRows(), std::move(added)));
    Enable(m_pAdd, false);
}

// The reverse of AddSelectedUsers: the rows leave the member list, their ids leave the group at
// once, and the rows go back among the available users.
void CUserGroupView::RemoveSelectedMembers() {
    CUserGroup* group = GetGroup();
    if (group == nullptr || m_pAvailable == nullptr || m_pMembers == nullptr ||
        m_pAvailable->GetItemModel() == nullptr || m_pMembers->GetItemModel() == nullptr) {
        return;
    }
    const std::vector<bool> selected = SelectedRowFlags(m_pMembers);
    const std::vector<CNBIdTextModel::Row> removed =
        m_pMembers->GetItemModel()->TakeRows(&selected);
    // Each removed row takes the first occurrence of its id out of the
    // members, in one pass rather than a search for each.
    std::unordered_map<int32_t, int32_t> drop;
    std::vector<CNBIdTextModel::Row> back;
    back.reserve(removed.size());
    for (const CNBIdTextModel::Row& row : removed) {
        // Counts how many rows of each id were removed, as an id may be in the group twice.
        ++drop[row.id];
        back.push_back({row.id, NBToQString(UserText(row.id))});
    }
    const CAdvDynamicArray& stored = group->GetMemberIds();
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (ArrayIndexT i = 1; i <= stored.GetCount(); ++i) {
        const int32_t id = stored.GetValue(i);
        const auto found = drop.find(id);
        // With 5, 7, 5 stored and one row of 5 removed, the first 5 uses up the count and is left
        // out, and 7, 5 remain.
        if (found != drop.end() && found->second > 0) {
            --found->second;
            continue;
        }
        ids->AppendItem(static_cast<ListValue>(id));
    }
    group->SetMemberIds(std::move(ids));
    CNBIdTextModel& available = *m_pAvailable->GetItemModel();
    available.Assign(MergeRows(available.TakeRows(), std::move(back)));
    Enable(m_pRemove, false);
}

// ---- Command Security

void CUserGroupView::BuildCategoryItems() {
    m_rows.clear();
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    auto* document = dynamic_cast<CDBDoc*>(GetDocument());
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    const NBRightsCategory& category = NBRightsCategoryAt(m_nCategory);
    for (int16_t i = 0; i < category.nCount; ++i) {
        CNBString text;
        const int32_t number = category.numbers[i];
        // The name known to the document's security comes first. Otherwise the default name is
        // used, with its placeholders expanded; the tests check that each right in the table has
        // one.
        if (security == nullptr || !security->GetCommandName(number, text, lookup)) {
            text = CSecurity::GetDefaultCommandName(number);
            ExpandDocFieldLabels(GetDocument(), text);
        }
        m_rows.push_back({number, text, false});
    }
    // The events follow the fixed rows in the order of m_events, because the ticks are matched to
    // them by counting. The last field marks the row as an event, so that event 5 is not taken for
    // right 5.
    if (m_nCategory == kRightsEventCategory) {
        for (const auto& event : m_events) {
            m_rows.push_back({event->m_nEventId, event->m_strName, true});
        }
    }
    if (m_pCommands == nullptr) {
        return;
    }
    // Painting is off while the rows are replaced, so the list is not drawn again for each one.
    m_pCommands->setUpdatesEnabled(false);
    m_pCommands->DeleteAllItems();
    for (const SCommandRow& row : m_rows) {
        // The items go in ticked; ShowCategoryChecks below sets the real state.
        m_pCommands->AddItem(row.strText, true, row.nId);
    }
    m_pCommands->setUpdatesEnabled(true);
    ShowCategoryChecks();
}

void CUserGroupView::ShowCategoryChecks() {
    if (m_pCommands == nullptr) {
        return;
    }
    // Counts the event rows separately. With three fixed rows and two events, rows 3 and 4 read
    // m_events 0 and 1 and set items 4 and 5 of the list.
    size_t event = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const bool granted =
            m_rows[i].bEvent ? m_events[event++]->m_bAllowed != 0 : IsRightGranted(m_rows[i].nId);
        // The list counts its rows from 1.
        m_pCommands->SetItemChecked(static_cast<int32_t>(i) + 1, granted);
    }
}

// The reverse of ShowCategoryChecks: it copies the ticks into m_rights and m_events. It has to run
// while m_rows still describes the rows on show. Without a command list the values stay as loaded.
void CUserGroupView::SaveCategoryChecks() {
    if (m_pCommands == nullptr) {
        return;
    }
    size_t event = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const bool ticked = m_pCommands->IsItemChecked(static_cast<int32_t>(i) + 1);
        if (m_rows[i].bEvent) {
            m_events[event++]->m_bAllowed = ticked ? 1 : 0;
        } else if (m_rows[i].nId >= 1 && m_rows[i].nId <= CSecurity::kCommandCount) {
            m_rights[m_rows[i].nId] = ticked ? 1 : 0;
        }
    }
}

// Shows a category without saving the ticks of the one before. That suits a record being loaded or
// cleared, where the old ticks must not reach the new values.
void CUserGroupView::SelectCategory(int32_t category) {
    m_nCategory = static_cast<int16_t>(category);
    if (m_pCategories != nullptr) {
        // The row is set from code here, and its signal must not come back as a choice by the
        // user.
        const QSignalBlocker quiet(m_pCategories);
        m_pCategories->setCurrentRow(category - 1);
    }
    BuildCategoryItems();
}

void CUserGroupView::OnCategoryChange() {
    if (m_pCategories == nullptr) {
        return;
    }
    const int32_t chosen = m_pCategories->currentRow() + 1;
    // No current row is -1 and gives 0, which is ignored. So is the category already on show,
    // whose rows need no rebuilding.
    if (chosen < 1 || chosen == m_nCategory) {
        return;
    }
    // Has to come before SelectCategory, which replaces m_rows and the ticks in the list.
    SaveCategoryChecks();
    SelectCategory(chosen);
}

// ---- %DFUS_L% Security

void CUserGroupView::FillFilterMenu(int32_t selectedId) {
    if (m_pFilter == nullptr) {
        return;
    }
    CHVDoc* document = GetDocument();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    CNBDropdownData filters;
    if (lookup != nullptr) {
        const CUserBase* me = lookup->FindUser(document->GetUserID());
        // A user the lookup does not find counts as no customer.
        lookup->FillFilterDropdown(filters, document->GetUserID(),
                                   me != nullptr && me->IsCustomer(), selectedId, true);
    }
    m_pFilter->LoadDropdownData(&filters);
    // When the wanted filter is not in the menu, the first entry is selected, so a menu with
    // entries is not left without a choice.
    if (!m_pFilter->SelectId(selectedId) && m_pFilter->count() > 0) {
        m_pFilter->setCurrentIndex(0);
    }
}

// ---- Field Security

void CUserGroupView::OnFieldGroupChange() {
    if (m_pFieldGroup == nullptr) {
        return;
    }
    const int index = m_pFieldGroup->currentIndex();
    Enable(m_pPreviousFields, index > 0);
    Enable(m_pNextFields, index >= 0 && index + 1 < m_pFieldGroup->count());
    const int32_t group = m_pFieldGroup->GetSelectedId();
    FillFieldList(m_pAddFields, group, kFieldSecurityAdd);
    FillFieldList(m_pEditFields, group, kFieldSecurityEdit);
}

// Fills one of the two lists with the group's fields and their access. The same code serves adding
// and editing; settingKind picks which of the security group's settings is read.
void CUserGroupView::FillFieldList(CNBListCtrl* list, int32_t group, int16_t settingKind) {
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (list == nullptr || lookup == nullptr) {
        return;
    }
    CNBListboxData fields;
    lookup->FillFieldGroupListbox(fields, group, lookup->GetWorkflow());
    const CUserGroup* owner = GetGroup();
    const CFieldSecurityList* security =
        owner != nullptr ? &owner->GetFieldSecurityList() : nullptr;
    list->DeleteAllItems();
    for (int32_t i = 1; i <= fields.GetCount(); ++i) {
        int32_t id = 0;
        int16_t readOnly = 0;
        CNBString text;
        fields.GetItem(i, &id, &readOnly, &text);
        const int32_t row = list->InsertItem(list->GetItemCount(), text.GetText());
        // Starts from the field's own nature; a read-only or hidden level in the security group
        // then replaces it. Without a group the field's own access stays.
        const char* access = readOnly != 0 ? kGroupReadOnly : kGroupReadWrite;
        if (security != nullptr) {
            const int16_t level = security->GetAccessLevel(id, settingKind);
            if (level == kFieldAccessReadOnly) {
                access = kGroupReadOnly;
            } else if (level == kFieldAccessHidden) {
                access = kGroupHidden;
            }
        }
        list->SetItemText(row, 1, access);
        // The id and the read-only mark share one number, so SetFieldAccess can tell both from the
        // row alone. The mark takes one bit, which an id must not use.
        const uint32_t data =
            static_cast<uint32_t>(id) | (readOnly != 0 ? kGroupFieldReadOnlyBit : 0u);
        list->SetItemData(row, static_cast<ListValue>(data));
    }
}

// Applies one access level to the selected fields and then rebuilds the list with the same rows
// selected. The levels go straight into the group, not through CollectRecord.
void CUserGroupView::SetFieldAccess(int32_t code) {
    CUserGroup* group = GetGroup();
    // Relies on the numbering of the codes: those of the add list come before those of the edit
    // list, with kGroupTabAddHidden as the last of them.
    const bool addList = code <= kGroupTabAddHidden;
    CNBListCtrl* list = addList ? m_pAddFields : m_pEditFields;
    if (group == nullptr || list == nullptr || m_pFieldGroup == nullptr) {
        return;
    }
    const int16_t kind = addList ? kFieldSecurityAdd : kFieldSecurityEdit;
    // Turns the code into a step within its list: 0 is read and write, 1 is read only, and
    // anything else is hidden. The codes of both lists have to keep this order.
    const int32_t offset = addList ? code - kGroupTabAddReadWrite : code - kGroupTabEditReadWrite;
    // The scroll position and the selected rows are noted now, because filling the list again
    // deletes its items.
    const int32_t top = list->GetTopIndex();
    CSelectList reselect;
    const std::vector<int> rows = SelectedRowsBottomUp(list);
    for (const int row : rows) {
        reselect.Add(row);
    }
    if (rows.empty()) {
        return;
    }
    CFieldSecurityList& security = group->GetFieldSecurityList();
    int32_t refused = 0;
    for (const int row : rows) {
        const auto data = static_cast<uint32_t>(list->GetItemData(row));
        // Takes apart what FillFieldList packed into the row.
        const bool natural = (data & kGroupFieldReadOnlyBit) != 0;
        const auto field = static_cast<int32_t>(data & ~kGroupFieldReadOnlyBit);
        switch (offset) {
            case 0:
                if (natural) {
                    // A field that is read-only by nature cannot be opened for writing. It is
                    // counted and left as it was, while the other selected fields are still set.
                    ++refused;
                } else {
                    security.SetAccessLevel(field, kind, kFieldAccessReadWrite);
                }
                break;
            case 1:
                // A field read-only by nature is so at level 0.
                security.SetAccessLevel(field, kind,
                                        natural ? kFieldAccessReadWrite : kFieldAccessReadOnly);
                break;
            default:
                security.SetAccessLevel(field, kind, kFieldAccessHidden);
                break;
        }
    }
    if (refused > 0) {
        // The text depends on how many were refused: one field selected gives the first, three of
        // three refused the second, and one of three the third.
        const char* text = rows.size() == 1 ? kGroupCannotReadWriteOne
                           : refused == static_cast<int32_t>(rows.size())
                               ? kGroupCannotReadWriteAny
                               : kGroupCannotReadWriteSome;
        NBMessageBox(text, kMbOk);
    }
    // The same field group is filled again, so the row numbers noted before still point at the
    // same fields.
    FillFieldList(list, m_pFieldGroup->GetSelectedId(), kind);
    if (QItemSelectionModel* selection = list->selectionModel()) {
        // The rows are selected one by one without clearing, so all of them end up selected. The
        // loop ends at the -1 that PopNext gives after the last.
        for (int32_t row = reselect.GetFirst(); row != -1; row = reselect.PopNext()) {
            selection->select(list->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Brings the list back to where it was scrolled. Row 0 needs no scrolling, and a row past the
    // end is left out.
    if (top > 0 && list->model() != nullptr && top < list->model()->rowCount()) {
        list->scrollTo(list->model()->index(top, 0), QAbstractItemView::PositionAtTop);
    }
}

// ---------------------------------------------------------------- printing

namespace {

// Printing and preview share this description, so both use the same report kind, options and
// title.
SItemRecordPrint GroupPrint(int32_t id) {
    return {kItemKindUserGroup, id,   kReportShowUserGroups, CLocalOptions::kUserGroup,
            kGroupPrintTitle,   false};
}

}  // namespace

void CUserGroupView::PrintRecord() {
    NBPrintItemRecord(*this, GetDocument(), GroupPrint(GetRecordId()),
                      CPrintListWindowDlg::kDetail);
}

void CUserGroupView::PrintPreviewRecord() {
    NBPreviewItemRecord(*this, GetDocument(), GroupPrint(GetRecordId()));
}
