#include "client/views/test_configs/system_list_window.h"

#include <iterator>
#include <vector>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "common/adv_dynamic_array.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"

namespace {

constexpr char kSystemListPosition[] = "ConfigListPos";
constexpr char kSystemListHelp[] = "About_test_configs.html";
constexpr int32_t kSystemListIcon = 407;
// The column menu's commands of the seventeen fields: field n is 32843 + n.
constexpr CRecordListFieldCommand kSystemColumnCommands[] = {
    {1, 32844},  {2, 32845},  {3, 32846},  {4, 32847},  {5, 32848},  {6, 32849},
    {7, 32850},  {8, 32851},  {9, 32852},  {10, 32853}, {11, 32854}, {12, 32855},
    {13, 32856}, {14, 32857}, {15, 32858}, {16, 32859}, {17, 32860},
};

const char* SystemString(int32_t id) {
    const char* text = NBFindStringResource(id);
    return text != nullptr ? text : "";
}

}  // namespace

CSystemListView::CSystemListView(QWidget* parent) : CRecordListView(parent) {
    SetRecordKind(kItemKindSystem);
    SetColumnMenu(kColumnMenuResource);
    SetFieldCommandMap(std::vector<CRecordListFieldCommand>(std::begin(kSystemColumnCommands),
                                                            std::end(kSystemColumnCommands)));
}

std::unique_ptr<QMenu> CSystemListView::CreateContextMenu() {
    return CreateActionMenu(
        "Test Config Actions",
        {CRecordToZazizBaseWindow::kCmdViewItem, CRecordToZazizBaseWindow::kCmdEditItem,
         CRecordToZazizBaseWindow::kCmdDeleteItem, 0, CRecordToZazizBaseWindow::kCmdDuplicate});
}

void CSystemListView::contextMenuEvent(QContextMenuEvent* event) {
    // A command may close the window while the menu runs: only this
    // pointer deletes the menu.
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}

CSystemListCtrlView::CSystemListCtrlView() {
    SetToolTipTexts("Add Test Config", "View Test Config", "Edit Test Config",
                    "Delete Test Config");
}

CSystemListWindow::CSystemListWindow() {
    SetPositionValueName(kSystemListPosition);
    SetViewTemplateId(CSystemListCtrlView::kTemplateId);
}

CSystemListWindow::~CSystemListWindow() = default;

bool CSystemListWindow::HasRight(int32_t right) const {
    const auto* document = dynamic_cast<const CDBDoc*>(m_pDocument);
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

void CSystemListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(kItemKindSystem);
    SetBaseTitle(SystemString(kStringTestConfigListTitle));
    SetHelpTopic(kSystemListHelp);
    SetIcon(NBLoadIcon(kSystemListIcon));
    QPointer<CSystemListWindow> self(this);
    document.RefreshRecordList(kItemKindSystem, nullptr, false, false);
    if (self == nullptr || !OpenListWindow(document)) {
        return;
    }
    ShowDefaultOpenAction(kSystemRightEdit);
}

void CSystemListWindow::UpdateCommandButtons() {
    if (m_pAddButton == nullptr || m_pViewButton == nullptr || m_pEditButton == nullptr ||
        m_pDeleteButton == nullptr) {
        return;
    }
    const bool selected = m_view.m_list.HasSelection();
    m_pAddButton->setEnabled(HasRight(kSystemRightAdd));
    m_pViewButton->setEnabled(selected && HasRight(kSystemRightView));
    m_pEditButton->setEnabled(selected && HasRight(kSystemRightEdit));
    m_pDeleteButton->setEnabled(selected && HasRight(kSystemRightDelete));
}

void CSystemListWindow::OpenItem(int32_t mode) {
    OpenSelectedItems(mode);
}

void CSystemListWindow::DeleteSelected() {
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    if (m_pDocument == nullptr || selected.GetCount() == 0) {
        return;
    }
    QPointer<CSystemListWindow> self(this);
    if (LabelMessageBox(SystemString(kStringDeleteItemsQuestion),
                        kMbOkCancel | kMbIconExclamation | kMbDefButton2) != kIdOk ||
        self == nullptr) {
        return;
    }
    m_pDocument->DeleteRecords(kItemKindSystem, &selected, nullptr);
    if (self == nullptr) {
        return;
    }
    // The rows go with the server's change list.
    ClearSelection();
}

void CSystemListWindow::DuplicateSelected() {
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    if (m_pDocument == nullptr || selected.GetCount() == 0) {
        return;
    }
    m_pDocument->DuplicateRecords(kItemKindSystem, &selected, nullptr);
}

void CSystemListWindow::OnViewCommand(int32_t code, int32_t value) {
    if (m_pDocument == nullptr) {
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

bool CSystemListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    const bool selected = GetSelectedCount() > 0;
    switch (id) {
        case kCmdViewItem:
            rule.bEnabled = selected && CanView();
            rule.strText = SystemString(kStringTestConfigViewCommand);
            return true;
        case kCmdEditItem:
            rule.bEnabled = selected && CanEdit();
            rule.strText = SystemString(kStringTestConfigEditCommand);
            return true;
        case kCmdDeleteItem:
            rule.bEnabled = selected && HasRight(kSystemRightDelete);
            rule.strText = SystemString(kStringTestConfigDeleteCommand);
            return true;
        case kCmdDuplicate:
            rule.bEnabled = selected && HasRight(kSystemRightDuplicate);
            rule.strText = SystemString(kStringTestConfigDuplicateCommand);
            rule.strPrompt = SystemString(kStringTestConfigDuplicatePrompt);
            return true;
        case kCmdPrint:
            rule.bEnabled = (CanView() || CanEdit()) && HasRight(kSystemRightRunReports);
            return true;
        default:
            return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
    }
}

void NBRegisterSystemListWindow() {
    NBRegisterTemplate(CSystemListCtrlView::kTemplateId,
                       NBRecordListViewTemplate(SystemString(kStringTestConfigListTitle)));
    NBGetWindowFactory().SetListCreator(kItemKindSystem,
                                        [](CHVDoc&) -> TWindow* { return new CSystemListWindow; });
}
