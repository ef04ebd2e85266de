/*
 * Runs the list window of saved filters and decides which commands the user may give.
 * NBRegisterFilterListWindow sets up the view template and the creator; InitListWindow then loads
 * the records and opens the window. Commands arrive through OnViewCommand, which passes them to
 * OpenSelected, DeleteSelected or DuplicateSelected. Permission is tested on two levels: HasRight
 * asks the document's security whether a command should be offered, and the kFilterRow masks
 * handed to the shared list helpers pick the rows it may touch.
 */
#include "client/issues/filter_list_window.h"

#include <iterator>
#include <memory>
#include <vector>

#include <QPointer>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "client/windows/lists/list_row_permissions.h"
#include "common/adv_dynamic_array.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"

namespace {

constexpr char kFilterListTitle[] = "Filters";
constexpr char kFilterListPosition[] = "FilterListPos";
constexpr char kFilterListHelp[] = "Filters.html";
constexpr int32_t kFilterListIcon = 404;

// The column menu's commands of the four fields.
constexpr CRecordListFieldCommand kFilterColumnCommands[] = {
    {1, 32844},
    {2, 32845},
    {3, 32846},
    {4, 32847},
};

}  // namespace

CFilterListView::CFilterListView(QWidget* parent) : CRecordListView(parent) {
    SetRecordKind(kItemKindDefectFilter);
    SetColumnMenu(kColumnMenuResource);
    SetFieldCommandMap(std::vector<CRecordListFieldCommand>(std::begin(kFilterColumnCommands),
                                                            std::end(kFilterColumnCommands)));
}

// Needs both the 0x20000000 bit and a shown column with field key 3; otherwise nothing is
// repainted. Flags of 0x20000001 reach the base class whole, while 0x1 stops at the first test.
void CFilterListView::RefreshDisplay(int32_t changeFlags) {
    if ((changeFlags & 0x20000000) == 0) {
        return;
    }
    // Returns at the first match, so the base class refreshes at most once per call.
    for (const CRecordListColumn& column : GetColumns()) {
        if (column.m_nFieldKey == 3) {
            CRecordListView::RefreshDisplay(changeFlags);
            return;
        }
    }
}

CFilterListCtrlView::CFilterListCtrlView() {
    SetToolTipTexts("Add Filter", "View Filter", "Edit Filter", "Delete Filter");
}

CFilterListWindow::CFilterListWindow() {
    SetPositionValueName(kFilterListPosition);
    // Must be the id that NBRegisterFilterListWindow registers, since the view's layout is looked
    // up by it.
    SetViewTemplateId(CFilterListCtrlView::kTemplateId);
}

CFilterListWindow::~CFilterListWindow() = default;

// Gives null when there is no document yet or when it is not a CDBDoc, so callers have to test the
// result.
CDBDoc* CFilterListWindow::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(m_pDocument);
}

// A missing document or missing security counts as a refusal, which lets callers ask at any time
// without a null check of their own.
bool CFilterListWindow::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

void CFilterListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(kItemKindDefectFilter);
    SetBaseTitle(kFilterListTitle);
    SetHelpTopic(kFilterListHelp);
    SetIcon(NBLoadIcon(kFilterListIcon));
    // The window may be destroyed while the refresh runs. The guarded pointer turns null in that
    // case, and it has to be tested before OpenListWindow or any other member is used.
    QPointer<CFilterListWindow> self(this);
    document.RefreshRecordList(kItemKindDefectFilter, nullptr, false, false);
    if (self == nullptr || !OpenListWindow(document)) {
        return;
    }
    // The same pair of rights that CanEdit tests.
    ShowDefaultOpenAction(84, 20);
}

// Does nothing until both the Edit and Delete buttons exist; Add and View are optional and tested
// one by one. Where two rights are listed, either is enough: with a selection and right 84 but not
// 20, Edit is enabled. Add needs no selection. Row bits are not looked at here but when the
// command runs.
void CFilterListWindow::UpdateCommandButtons() {
    if (m_pEditButton == nullptr || m_pDeleteButton == nullptr) {
        return;
    }
    const bool selected = m_view.m_list.HasSelection();
    if (m_pAddButton != nullptr) {
        m_pAddButton->setEnabled(HasRight(18));
    }
    if (m_pViewButton != nullptr) {
        m_pViewButton->setEnabled(selected && (HasRight(19) || HasRight(83)));
    }
    m_pEditButton->setEnabled(selected && (HasRight(20) || HasRight(84)));
    m_pDeleteButton->setEnabled(selected && (HasRight(21) || HasRight(85)));
}

int32_t CFilterListWindow::RowBits(int32_t id) const {
    return NBListRowBits(m_view.m_list, id);
}

void CFilterListWindow::KeepPermitted(const CAdvDynamicArray& ids, int32_t mask,
                                      CAdvDynamicArray& kept) const {
    NBKeepPermittedRows(m_view.m_list, ids, mask, kept);
}

// Adding ignores the selection and passes no list. For the other modes the helper fills ids and
// position from the selection, and its result decides whether a window opens. A mode that is
// neither add nor edit uses the view mask and view texts.
void CFilterListWindow::OpenSelected(int32_t mode) {
    if (m_pDocument == nullptr) {
        return;
    }
    if (mode == kItemModeAdd) {
        m_pDocument->OpenItemWindow(kItemKindDefectFilter, kItemModeAdd, nullptr, 1, false,
                                    nullptr);
        return;
    }
    const bool edit = mode == kItemModeEdit;
    // Held by a unique_ptr so that the two early returns below free the list; only the open path
    // releases it.
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    int32_t position = 1;
    const CListOpenTexts texts{edit ? kFilterNoEditAny : kFilterNoViewAny,
                               edit ? kFilterNoEditSome : kFilterNoViewSome};
    switch (NBPermittedOpenList(*this, edit ? kFilterRowEdit : kFilterRowView, texts, nullptr, *ids,
                                position)) {
        case NBListOpen::kRefusedOne:
            NBMessageBox(edit ? kFilterNoEditOne : kFilterNoViewOne, kMbOk);
            return;
        case NBListOpen::kStop:
            return;
        case NBListOpen::kOpen:
            break;
    }
    // The item window takes the list over.
    m_pDocument->OpenItemWindow(kItemKindDefectFilter, mode, ids.release(), position, true,
                                nullptr);
}

void CFilterListWindow::DeleteSelected() {
    NBDeletePermittedRows(
        *this, kItemKindDefectFilter, kFilterRowDelete,
        {kFilterNoDeleteOne, kFilterNoDeleteAny, kFilterDeleteSome, kFilterDeleteAll});
}

void CFilterListWindow::DuplicateSelected() {
    // Takes the same set of texts as deleting, but the last one, the question for a fully
    // permitted selection, is null here.
    NBDuplicatePermittedRows(
        *this, kItemKindDefectFilter, kFilterRowDuplicate,
        {kFilterNoDuplicateOne, kFilterNoDuplicateAny, kFilterDuplicateSome, nullptr});
}

void CFilterListWindow::OnViewCommand(int32_t code, int32_t value) {
    // Drops every code, the base class's included, while there is no CDBDoc. The cases below rely
    // on this when they use m_pDocument untested.
    if (GetDBDoc() == nullptr) {
        return;
    }
    switch (code) {
        case kCodeAdd:
            OpenSelected(kItemModeAdd);
            return;
        case kCodeView:
            OpenSelected(kItemModeView);
            return;
        case kCodeEdit:
            OpenSelected(kItemModeEdit);
            return;
        case kCodeDelete:
            DeleteSelected();
            return;
        // The right is tested before the user's setting. With the edit right, the double click
        // setting chooses between edit and view, and missing settings mean view. With only the
        // view right it views, and with neither nothing happens.
        case kCodeOpen: {
            const CUserDisplaySettings* settings = m_pDocument->GetUserDisplaySettings();
            if (CanEdit()) {
                OpenSelected(settings != nullptr && settings->GetDoubleClickEdits()
                                 ? kItemModeEdit
                                 : kItemModeView);
            } else if (CanView()) {
                OpenSelected(kItemModeView);
            }
            return;
        }
        default:
            CRecordToZazizBaseWindow::OnViewCommand(code, value);
    }
}

// Returns true for the ids settled here and leaves the rest to the base class. The rights match
// those of UpdateCommandButtons, so a change to one needs the same change in the other.
bool CFilterListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    const bool selected = GetSelectedCount() > 0;
    switch (id) {
        case kCmdViewItem:
            rule.bEnabled = selected && CanView();
            rule.strText = "&View Filter...\tAlt+Enter";
            return true;
        case kCmdEditItem:
            rule.bEnabled = selected && CanEdit();
            rule.strText = "&Edit Filter...\tCtrl+E";
            return true;
        case kCmdDeleteItem:
            rule.bEnabled = selected && (HasRight(21) || HasRight(85));
            rule.strText = "Delete Filter\tAlt+Del";
            return true;
        case kCmdDuplicate:
            rule.bEnabled = selected && (HasRight(53) || HasRight(86));
            rule.strText = "Duplicate Filter";
            rule.strPrompt = "Duplicate Filter(s)";
            return true;
        case kCmdPrint:
            // Printing needs no selection, but takes right 26 on top of being able to view or
            // edit.
            rule.bEnabled = (CanView() || CanEdit()) && HasRight(26);
            return true;
        default:
            return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
    }
}

void NBRegisterFilterListWindow() {
    NBRegisterTemplate(CFilterListCtrlView::kTemplateId,
                       NBRecordListViewTemplate(kFilterListTitle));
    // The creator ignores the document it is given; the window receives it later in
    // InitListWindow.
    NBGetWindowFactory().SetListCreator(kItemKindDefectFilter,
                                        [](CHVDoc&) -> TWindow* { return new CFilterListWindow; });
}
