#include "client/views/groups/user_group_list_window.h"

#include <iterator>
#include <memory>
#include <vector>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "client/shell/base/app_base.h"
#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "common/adv_dynamic_array.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/users/display_settings.h"

namespace {

constexpr char kGroupListPosition[] = "UserGroupListPos";
constexpr char kGroupListHelp[] = "About_groups.html";
constexpr int32_t kGroupListIcon = 405;

// The column menu's commands of the four fields.
constexpr CRecordListFieldCommand kGroupColumnCommands[] = {
    {1, 32844},
    {2, 32845},
    {3, 32846},
    {4, 32847},
};

const char* GroupString(int32_t id) {
    const char* text = NBFindStringResource(id);
    return text != nullptr ? text : "";
}

}  // namespace

CUserGroupListView::CUserGroupListView(QWidget* parent) : CRecordListView(parent) {
    SetRecordKind(kItemKindUserGroup);
    SetColumnMenu(kColumnMenuResource);
    SetFieldCommandMap(std::vector<CRecordListFieldCommand>(std::begin(kGroupColumnCommands),
                                                            std::end(kGroupColumnCommands)));
}

std::unique_ptr<QMenu> CUserGroupListView::CreateContextMenu() {
    return CreateActionMenu(
        "Security Group Actions",
        {CRecordToZazizBaseWindow::kCmdViewItem, CRecordToZazizBaseWindow::kCmdEditItem,
         CRecordToZazizBaseWindow::kCmdDeleteItem, 0, CRecordToZazizBaseWindow::kCmdDuplicate});
}

void CUserGroupListView::contextMenuEvent(QContextMenuEvent* event) {
    // A command may close the window while the menu runs: only this
    // pointer deletes the menu.
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}

CUserGroupListCtrlView::CUserGroupListCtrlView() {
    SetToolTipTexts("Add Security Group", "View Security Group", "Edit Security Group",
                    "Delete Security Group");
}

CUserGroupListWindow::CUserGroupListWindow() {
    SetPositionValueName(kGroupListPosition);
    SetViewTemplateId(CUserGroupListCtrlView::kTemplateId);
}

CUserGroupListWindow::~CUserGroupListWindow() = default;

CDBDoc* CUserGroupListWindow::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(m_pDocument);
}

bool CUserGroupListWindow::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

void CUserGroupListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(kItemKindUserGroup);
    SetBaseTitle(GroupString(kStringGroupListTitle));
    SetHelpTopic(kGroupListHelp);
    SetIcon(NBLoadIcon(kGroupListIcon));
    QPointer<CUserGroupListWindow> self(this);
    document.RefreshRecordList(kItemKindUserGroup, nullptr, false, false);
    if (self == nullptr || !OpenListWindow(document)) {
        return;
    }
    ShowDefaultOpenAction(kGroupRightEdit);
}

void CUserGroupListWindow::UpdateCommandButtons() {
    if (m_pAddButton == nullptr || m_pViewButton == nullptr || m_pEditButton == nullptr ||
        m_pDeleteButton == nullptr) {
        return;
    }
    const bool selected = m_view.m_list.HasSelection();
    m_pAddButton->setEnabled(HasRight(kGroupRightAdd));
    m_pViewButton->setEnabled(selected && HasRight(kGroupRightView));
    m_pEditButton->setEnabled(selected && HasRight(kGroupRightEdit));
    m_pDeleteButton->setEnabled(selected && HasRight(kGroupRightDelete));
}

void CUserGroupListWindow::OpenItem(int32_t mode) {
    OpenSelectedItems(mode);
}

void CUserGroupListWindow::DeleteSelected() {
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    if (m_pDocument == nullptr || selected.GetCount() == 0) {
        return;
    }
    QPointer<CUserGroupListWindow> self(this);
    if (LabelMessageBox(GroupString(kStringDeleteItemsQuestion),
                        kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk ||
        self == nullptr) {
        return;
    }
    m_pDocument->DeleteRecords(kItemKindUserGroup, &selected, nullptr);
    if (self == nullptr) {
        return;
    }
    // The rows go with the server's change list.
    ClearSelection();
}

void CUserGroupListWindow::DuplicateSelected() {
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    if (m_pDocument == nullptr || selected.GetCount() == 0) {
        return;
    }
    m_pDocument->DuplicateRecords(kItemKindUserGroup, &selected, nullptr);
}

void CUserGroupListWindow::OnViewCommand(int32_t code, int32_t value) {
    if (GetDBDoc() == nullptr) {
        return;
    }
    switch (code) {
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
            if (const int32_t mode = GetOpenSelectionMode(); mode != -1) {
                OpenItem(mode);
            }
            return;
        default:
            CRecordToZazizBaseWindow::OnViewCommand(code, value);
    }
}

bool CUserGroupListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    const bool selected = GetSelectedCount() > 0;
    switch (id) {
        case kCmdViewItem:
            rule.bEnabled = selected && CanView();
            rule.strText = GroupString(kStringGroupViewCommand);
            return true;
        case kCmdEditItem:
            rule.bEnabled = selected && CanEdit();
            rule.strText = GroupString(kStringGroupEditCommand);
            return true;
        case kCmdDeleteItem:
            rule.bEnabled = selected && HasRight(kGroupRightDelete);
            rule.strText = GroupString(kStringGroupDeleteCommand);
            return true;
        case kCmdDuplicate:
            rule.bEnabled = selected && HasRight(kGroupRightDuplicate);
            rule.strText = GroupString(kStringGroupDuplicateCommand);
            rule.strPrompt = GroupString(kStringGroupDuplicatePrompt);
            return true;
        case kCmdPrint:
            rule.bEnabled = (CanView() || CanEdit()) && HasRight(kGroupRightRunSharedReports);
            return true;
        default:
            return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
    }
}

void NBRegisterUserGroupListWindow() {
    NBRegisterTemplate(CUserGroupListCtrlView::kTemplateId,
                       NBRecordListViewTemplate(GroupString(kStringGroupListTitle)));
    NBGetWindowFactory().SetListCreator(
        kItemKindUserGroup, [](CHVDoc&) -> TWindow* { return new CUserGroupListWindow; });
}
