/*
 * Runs the list window of one record kind from a constant spec that supplies its kind, texts and
 * rights. The view raises the row menu, while commands reach the window by two paths:
 * OnUpdateCommand decides state and text, and OnViewCommand carries out a button's code. Each
 * right is put to the document's security object through HasRight when it is needed, so nothing
 * about permissions is cached here. Refreshing, asking and deleting can destroy the window, so
 * code that goes on using it afterwards checks a QPointer first.
 */
#include "client/windows/lists/kind_list_window.h"

#include <utility>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "client/shell/base/string_table.h"
#include "client/shell/db_doc.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "common/adv_dynamic_array.h"
#include "model/items/security.h"

namespace {

// Turns a missing string resource into an empty text, so callers never receive null.
const char* KindListString(int32_t id) {
    const char* text = NBFindStringResource(id);
    return text != nullptr ? text : "";
}

}  // namespace

// menuTitle is kept as a bare pointer, so the text must live as long as the view.
CKindListView::CKindListView(int32_t kind, int32_t columnMenu,
                             std::vector<CRecordListFieldCommand> columns, const char* menuTitle,
                             QWidget* parent)
    : CRecordListView(parent), m_pszMenuTitle(menuTitle) {
    SetRecordKind(kind);
    SetColumnMenu(columnMenu);
    SetFieldCommandMap(std::move(columns));
}

// The commands listed are the ones CKindListWindow::OnUpdateCommand answers, which is where their
// texts and enabled states are decided.
std::unique_ptr<QMenu> CKindListView::CreateContextMenu() {
    return CreateActionMenu(
        m_pszMenuTitle,
        {CRecordToZazizBaseWindow::kCmdViewItem, CRecordToZazizBaseWindow::kCmdEditItem,
         CRecordToZazizBaseWindow::kCmdDeleteItem, 0, CRecordToZazizBaseWindow::kCmdDuplicate});
}

void CKindListView::contextMenuEvent(QContextMenuEvent* event) {
    // A command may close the window while the menu runs: only this
    // pointer deletes the menu.
    std::unique_ptr<QMenu> menu = NBProvideListMenu(*this);
    // NBProvideListMenu gets the first chance; the view's own menu is built only when it returns
    // null.
    if (menu == nullptr) {
        menu = CreateContextMenu();
    }
    // exec runs a nested event loop until the menu closes. Nothing after it may touch a member, as
    // the view can be gone by then.
    menu->exec(event->globalPos());
}

CKindListWindow::CKindListWindow(const SKindListWindowSpec& spec) : m_spec(spec) {
    SetPositionValueName(spec.positionName);
    SetViewTemplateId(spec.templateId);
}

CKindListWindow::~CKindListWindow() = default;

// Fails closed: a null document, one that is not a CDBDoc, or one without a security object denies
// every right. dynamic_cast accepts a null pointer and yields null.
bool CKindListWindow::HasRight(int32_t right) const {
    const auto* document = dynamic_cast<const CDBDoc*>(m_pDocument);
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

void CKindListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(m_spec.kind);
    SetBaseTitle(KindListString(m_spec.titleString));
    SetHelpTopic(m_spec.helpTopic);
    SetIcon(NBLoadIcon(m_spec.icon));
    // QPointer turns null when the window is destroyed, which the refresh or the opening can
    // cause; it must be taken before either runs.
    QPointer<CKindListWindow> self(this);
    document.RefreshRecordList(m_spec.kind, nullptr, false, false);
    if (self == nullptr || !OpenListWindow(document)) {
        return;
    }
    ShowDefaultOpenAction(m_spec.rightEdit);
}

// All four buttons and the list must exist, or none is updated. Add depends on its right alone;
// with no row selected and every right held, only Add stays enabled.
void CKindListWindow::UpdateCommandButtons() {
    CRecordListView* list = GetListControl();
    if (m_pAddButton == nullptr || m_pViewButton == nullptr || m_pEditButton == nullptr ||
        m_pDeleteButton == nullptr || list == nullptr) {
        return;
    }
    const bool selected = list->HasSelection();
    m_pAddButton->setEnabled(HasRight(m_spec.rightAdd));
    m_pViewButton->setEnabled(selected && HasRight(m_spec.rightView));
    m_pEditButton->setEnabled(selected && HasRight(m_spec.rightEdit));
    m_pDeleteButton->setEnabled(selected && HasRight(m_spec.rightDelete));
}

void CKindListWindow::DeleteSelected() {
    CAdvDynamicArray selected(4);
    // The ids are collected before the question, so the delete applies to the rows that were
    // selected when it was asked, even if the selection changes while the box is open.
    GetSelectedIds(selected);
    if (m_pDocument == nullptr || selected.GetCount() == 0) {
        return;
    }
    QPointer<CKindListWindow> self(this);
    // The operands run left to right: the box closes first, and only then is the window checked
    // for having survived it.
    if (LabelMessageBox(KindListString(kStringDeleteItemsQuestion),
                        kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk ||
        self == nullptr) {
        return;
    }
    m_pDocument->DeleteRecords(m_spec.kind, &selected, nullptr);
    if (self == nullptr) {
        return;
    }
    ClearSelection();
}

// Duplicating asks nothing, and no member is used after the call, so no QPointer is needed here.
void CKindListWindow::DuplicateSelected() {
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    if (m_pDocument == nullptr || selected.GetCount() == 0) {
        return;
    }
    m_pDocument->DuplicateRecords(m_spec.kind, &selected, nullptr);
}

void CKindListWindow::OnViewCommand(int32_t code, int32_t value) {
    if (m_pDocument == nullptr) {
        return;
    }
    switch (code) {
        // Add, view and edit all go through the virtual OpenItem, as ViewSelected and EditSelected
        // do, so one override there changes every way of opening.
        case kCodeAdd:
            OpenItem(kItemModeAdd);
            return;
        case kCodeView:
            OpenItem(kItemModeView);
            return;
        case kCodeEdit:
            OpenItem(kItemModeEdit);
            return;
        case kCodeDelete:
            DeleteSelected();
            return;
        case kCodeOpen:
            // A default mode of -1 means there is nothing to open, and the command is then
            // dropped.
            if (const int32_t mode = GetDefaultOpenMode(); mode != -1) {
                OpenItem(mode);
            }
            return;
        default:
            CRecordToZazizBaseWindow::OnViewCommand(code, value);
    }
}

bool CKindListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    const bool selected = GetSelectedCount() > 0;
    switch (id) {
        case kCmdViewItem:
            rule.bEnabled = selected && CanView();
            rule.strText = KindListString(m_spec.viewString);
            return true;
        case kCmdEditItem:
            rule.bEnabled = selected && CanEdit();
            rule.strText = KindListString(m_spec.editString);
            return true;
        case kCmdDeleteItem:
            rule.bEnabled = selected && HasRight(m_spec.rightDelete);
            rule.strText = KindListString(m_spec.deleteString);
            return true;
        case kCmdDuplicate:
            rule.bEnabled = selected && HasRight(m_spec.rightDuplicate);
            rule.strText = KindListString(m_spec.duplicateString);
            rule.strPrompt = KindListString(m_spec.duplicatePromptString);
            return true;
        // Print is the one command here that ignores the selection.
        case kCmdPrint:
            rule.bEnabled = (CanView() || CanEdit()) && HasRight(m_spec.rightReports);
            return true;
        default:
            return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
    }
}
