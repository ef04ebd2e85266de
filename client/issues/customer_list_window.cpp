// The customer list window, its view and its list control: the command
// rules by rights and by the selection's activity, opening customers,
// delete, duplicate, make user, activation, promotion, change lists and the
// grey rows of inactive customers.

#include "client/issues/customer_list_window.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "client/issues/find_customer_dlg.h"
#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/add_global_users_dlg.h"
#include "client/shell/dialogs/inactivate_user_dialog.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/frame/main_frame.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/windows/lists/record_list_model.h"
#include "common/adv_dynamic_array.h"
#include "model/items/change_notification.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "model/users/display_settings.h"
#include "model/users/user_base.h"

namespace nb_customer_list_window {

constexpr char kPositionName[] = "CustomerListPos";
constexpr char kHelpTopic[] = "About_customers.html";
constexpr char kTitleText[] = "Customers";
constexpr char kLocalDeleteQuestion[] =
    "Deleting a customer can result in lost historic information such as Reported By and "
    "%DFUS_L% Action information.  It is recommended that you \"Inactivate\" customers to avoid "
    "loss of historic information.\n\nThere is no undo available.  Are you sure you want to "
    "delete the selected customer?";
constexpr char kGlobalDeleteQuestion[] =
    "One of the customers selected is available to all projects.  Deleting this customer will "
    "not remove it from any other projects, it will only be disassociated from this project.  "
    "This will result in lost historic information such as Reported By and %DFUS_L% Action "
    "information.  It is recommended that you \"Inactivate\" customers to avoid loss of "
    "historic information.\n\nThere is no undo available.  Are you sure you want to delete the "
    "selected customer?";
constexpr char kInactivateQuestion[] =
    "Inactive users cannot login to Nimbra, receive email, or be assigned %DFLP_L%.\n"
    "Are you sure you want to inactivate the selected user(s)?";

// The fields of menu 230 and their commands; 10 sits under "Statistics".
constexpr CRecordListFieldCommand kColumnCommands[] = {
    {1, 32844}, {2, 32845}, {3, 32846}, {4, 32847},  {5, 32848},  {6, 32849},
    {7, 32850}, {8, 32851}, {9, 32852}, {10, 32853}, {12, 32854}, {13, 417},
};

struct OwnPrompt {
    int32_t command;
    const char* text;
};
constexpr OwnPrompt kOwnPrompts[] = {
    {CRecordToZazizBaseWindow::kCmdDuplicate, "Duplicate Customer(s)"},
    {CCustomerListWindow::kCmdMakeUser, "Transfer To User List"},
    {CCustomerListWindow::kCmdActivate, "Activate Customer(s)"},
    {CCustomerListWindow::kCmdInactivate, "Inactivate Customer(s)"},
};

const char* OwnPromptOf(int32_t command) {
    for (const OwnPrompt& prompt : kOwnPrompts) {
        if (prompt.command == command) {
            return prompt.text;
        }
    }
    return nullptr;
}

void AppendId(CAdvDynamicArray& ids, int32_t id) {
    ids.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
}

int32_t IdAt(const CAdvDynamicArray& ids, ArrayIndexT index) {
    return ids.GetValue(index);
}

// Inactive rows in the palette's disabled text; the rest as every list.
class CCustomerRowDelegate : public QStyledItemDelegate {
public:
    CCustomerRowDelegate(CCustomerListView& list, QObject* parent)
        : QStyledItemDelegate(parent), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CRecordListModel* model = m_list.GetModel();
        if (model == nullptr || !model->RowHasCells(index.row())) {
            return;
        }
        QStyleOptionViewItem shown(option);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        if (m_list.IsRowGreyed(index.row() + 1, selected)) {
            const QColor grey = option.palette.color(QPalette::Disabled, QPalette::Text);
            shown.palette.setColor(QPalette::Text, grey);
            shown.palette.setColor(QPalette::WindowText, grey);
        }
        QStyledItemDelegate::paint(painter, shown, index);
    }

private:
    CCustomerListView& m_list;
};

void BuildCustomerListViewControls(QWidget& view) {
    NBBuildRecordListViewControls(view);
    const CNBDialogUnits units(view.font());
    struct {
        int32_t id;
        const char* text;
        QRect place;
    } const buttons[] = {
        {CRecordToZazizBaseView::kIdView, nullptr, {3, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdAdd, nullptr, {54, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdEdit, nullptr, {105, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdDelete, nullptr, {156, 2, 50, 14}},
        {CCustomerListCtrlView::kIdRetrieveGlobal, "Retrieve Global Customer", {207, 2, 103, 14}},
        {CCustomerListCtrlView::kIdPromote, "Promote", {311, 2, 50, 14}},
        {CCustomerListCtrlView::kIdSearch, "Search", {363, 2, 50, 14}},
    };
    for (const auto& entry : buttons) {
        QWidget* button = NBFindControl(&view, entry.id);
        if (button == nullptr) {
            auto* created = new CNBButton(&view);
            created->setText(QString::fromLatin1(entry.text));
            NBSetControlId(created, entry.id);
            button = created;
        }
        button->setGeometry(units.ToPixels(entry.place));
    }
    if (QWidget* list = NBFindControl(&view, CRecordToZazizBaseView::kIdList)) {
        list->setGeometry(units.ToPixels(QRect(0, 17, 413, 31)));
    }
}

}  // namespace nb_customer_list_window

// Unity builds join files: no using-directive.
namespace ncl = nb_customer_list_window;

// ---------------------------------------------------------------- the list control

CCustomerListView::CCustomerListView(QWidget* parent) : CRecordListView(parent) {
    SetRecordKind(kItemKindCustomer);
    SetColumnMenu(kColumnMenuResource);
    SetFieldCommandMap(std::vector<CRecordListFieldCommand>(std::begin(ncl::kColumnCommands),
                                                            std::end(ncl::kColumnCommands)));
    setItemDelegate(new ncl::CCustomerRowDelegate(*this, this));
}

bool CCustomerListView::IsRowGreyed(int32_t row, bool selected) const {
    const CNBRecordList* list = GetRecordList();
    int32_t value = 0;
    return !selected && list != nullptr &&
           list->GetRowInfo(row, nullptr, &value, nullptr, nullptr, nullptr) &&
           (value & kCustomerRowInactive) != 0;
}

bool CCustomerListView::BuildColumnMenu(QMenu& menu) {
    auto add = [](QMenu& into, int32_t command, const char* text) {
        QAction* action = into.addAction(QString::fromLatin1(text));
        action->setProperty(kNBCommandProperty, command);
    };
    add(menu, kCmdInsertColumn, "Insert Column");
    add(menu, kCmdRemoveColumn, "Remove Column");
    menu.addSeparator();
    QMenu* statistics = nullptr;
    for (const CRecordListFieldCommand& entry : ncl::kColumnCommands) {
        if (entry.m_nFieldId == kFoundField) {
            statistics = menu.addMenu(QStringLiteral("Statistics"));
        }
        // Texts come from the lookup (UpdateColumnMenuTexts).
        add(entry.m_nFieldId == kFoundField ? *statistics : menu, entry.m_nCommandId, "");
    }
    return true;
}

bool CCustomerListView::ShowsField(int32_t field) const {
    for (const CRecordListColumn& column : GetColumns()) {
        if (column.m_nFieldKey == field) {
            return true;
        }
    }
    return false;
}

void CCustomerListView::RefreshDisplay(int32_t changeFlags) {
    if ((changeFlags & 0x20000000) != 0 && ShowsField(kNameField)) {
        CRecordListView::RefreshDisplay(changeFlags);
    }
}

std::unique_ptr<QMenu> CCustomerListView::CreateContextMenu() {
    auto menu = std::make_unique<QMenu>(QStringLiteral("Customer Actions"));
    auto* window = dynamic_cast<CCustomerListWindow*>(GetOwningWindow());
    const int32_t commands[] = {
        CRecordToZazizBaseWindow::kCmdViewItem,
        CRecordToZazizBaseWindow::kCmdEditItem,
        CRecordToZazizBaseWindow::kCmdDeleteItem,
        CRecordToZazizBaseWindow::kCmdDuplicate,
        0,
        CCustomerListWindow::kCmdMakeUser,
        CCustomerListWindow::kCmdActivate,
        CCustomerListWindow::kCmdInactivate,
        0,
        CCustomerListWindow::kCmdPromote,
        CCustomerListWindow::kCmdRetrieveGlobal,
    };
    for (const int32_t command : commands) {
        if (command == 0) {
            menu->addSeparator();
            continue;
        }
        CNBCommandRule rule;
        rule.bEnabled = false;
        if (window != nullptr) {
            window->OnUpdateCommand(command, rule);
        }
        QAction* action = menu->addAction(NBToQString(rule.strText.c_str()));
        action->setProperty(kNBCommandProperty, command);
        action->setEnabled(rule.bEnabled);
        QPointer<CCustomerListWindow> target(window);
        connect(action, &QAction::triggered, this, [target, command] {
            if (target != nullptr) {
                target->OnCommand(command);
            }
        });
    }
    return menu;
}

void CCustomerListView::contextMenuEvent(QContextMenuEvent* event) {
    // A command may close the window while the menu runs: only this
    // pointer deletes the menu.
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}

// ---------------------------------------------------------------- the view

CCustomerListCtrlView::CCustomerListCtrlView() {
    SetToolTipTexts("Add Customer", "View Customer", "Edit Customer", "Delete Customer");
}

void CCustomerListCtrlView::InitializeView() {
    CRecordToZazizBaseView::InitializeView();
    struct {
        int32_t id;
        int32_t icon;
        const char* tip;
        int32_t code;
    } const buttons[] = {
        {kIdSearch, 319, "Find Customer", 0},
        {kIdRetrieveGlobal, 470, "Retrieve Global Customer",
         CCustomerListWindow::kCodeRetrieveGlobal},
        {kIdPromote, 469, "Promote Customer", CCustomerListWindow::kCodePromote},
    };
    QPointer<CCustomerListCtrlView> self(this);
    for (const auto& entry : buttons) {
        CNBButton* button = qobject_cast<CNBButton*>(NBFindControl(this, entry.id));
        if (button == nullptr) {
            continue;
        }
        button->SetIcon(entry.icon);
        CNBString tip(entry.tip);
        ExpandDocFieldLabels(m_list.GetDocument(), tip);
        button->setToolTip(NBToQString(tip).toHtmlEscaped());
        button->setEnabled(entry.id == kIdSearch);
        const int32_t code = entry.code;
        QObject::connect(button, &QPushButton::clicked, this, [self, code] {
            auto* window = self != nullptr
                               ? dynamic_cast<CCustomerListWindow*>(self->GetOwningWindow())
                               : nullptr;
            if (window == nullptr) {
                return;
            }
            if (code == 0) {
                window->FindCustomer();
            } else {
                window->OnViewCommand(code, 0);
            }
        });
    }
}

// ---------------------------------------------------------------- the window

CCustomerListWindow::CCustomerListWindow() {
    SetPositionValueName(ncl::kPositionName);
    SetViewTemplateId(CCustomerListCtrlView::kTemplateId);
}

CCustomerListWindow::~CCustomerListWindow() = default;

CDBDoc* CCustomerListWindow::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(m_pDocument);
}

bool CCustomerListWindow::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

bool CCustomerListWindow::HasGlobalUserRight() const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->HasAnyGlobalUserRight();
}

void CCustomerListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(kItemKindCustomer);
    SetBaseTitle(ncl::kTitleText);
    SetHelpTopic(ncl::kHelpTopic);
    QPointer<CCustomerListWindow> self(this);
    CNBRecordListData* data = document.RefreshRecordList(kItemKindCustomer, nullptr, false, false);
    if (self == nullptr || data == nullptr || !OpenListWindow(document)) {
        return;
    }
    ShowDefaultOpenAction(kRightEdit);
    ReadSelectionActivity();
    UpdateCommandButtons();
}

void CCustomerListWindow::ReadSelectionActivity() {
    std::vector<int32_t> flags;
    m_view.m_list.GetSelectedFlags(flags);
    m_bSelectionHasInactive = false;
    m_bSelectionHasActive = false;
    for (const int32_t value : flags) {
        ((value & kCustomerRowInactive) != 0 ? m_bSelectionHasInactive : m_bSelectionHasActive) =
            true;
    }
}

void CCustomerListWindow::OnSelectionChanged() {
    ReadSelectionActivity();
    CRecordToZazizBaseWindow::OnSelectionChanged();
}

const CUserBase* CCustomerListWindow::SingleSelectedCustomer() const {
    const CDBDoc* document = GetDBDoc();
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr || m_view.m_list.GetSelectedCount() != 1) {
        return nullptr;
    }
    CAdvDynamicArray ids(4);
    m_view.m_list.GetSelectedIds(ids);
    return ids.GetCount() == 1 ? lookup->FindUser(ncl::IdAt(ids, 1)) : nullptr;
}

bool CCustomerListWindow::CanPromoteSelection() const {
    const CUserBase* customer = HasGlobalUserRight() ? SingleSelectedCustomer() : nullptr;
    return customer != nullptr && !customer->IsGlobal() && customer->IsActive();
}

void CCustomerListWindow::UpdateCommandButtons() {
    CNBButton* promote =
        qobject_cast<CNBButton*>(NBFindControl(&m_view, CCustomerListCtrlView::kIdPromote));
    CNBButton* retrieve =
        qobject_cast<CNBButton*>(NBFindControl(&m_view, CCustomerListCtrlView::kIdRetrieveGlobal));
    CNBButton* search =
        qobject_cast<CNBButton*>(NBFindControl(&m_view, CCustomerListCtrlView::kIdSearch));
    if (m_pEditButton == nullptr || m_pDeleteButton == nullptr) {
        return;
    }
    const bool selected = m_view.m_list.HasSelection();
    auto enable = [](QWidget* button, bool on) {
        if (button != nullptr) {
            button->setEnabled(on);
        }
    };
    enable(m_pAddButton, HasRight(kRightAdd));
    enable(retrieve, HasGlobalUserRight());
    enable(m_pViewButton, selected && HasRight(kRightView));
    enable(m_pEditButton, selected && HasRight(kRightEdit));
    enable(m_pDeleteButton, selected && HasRight(kRightDelete));
    enable(promote, selected && CanPromoteSelection());
    enable(search, HasRight(kRightView) || HasRight(kRightEdit));
}

void CCustomerListWindow::OnViewCommand(int32_t code, int32_t value) {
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
        case kCodePromote:
            PromoteSelected();
            return;
        case kCodeRetrieveGlobal:
            RetrieveGlobalCustomers();
            return;
        case kCodeOpen: {
            const CUserDisplaySettings* settings = m_pDocument->GetUserDisplaySettings();
            if (HasRight(kRightEdit)) {
                OpenSelected(settings != nullptr && settings->GetDoubleClickEdits()
                                 ? kItemModeEdit
                                 : kItemModeView);
            } else if (HasRight(kRightView)) {
                OpenSelected(kItemModeView);
            }
            return;
        }
        case kCodeDisplaySettingsChanged:
            ShowDefaultOpenAction(kRightEdit);
            return;
        default:
            CRecordToZazizBaseWindow::OnViewCommand(code, value);
    }
}

void CCustomerListWindow::OpenSelected(int32_t mode) {
    if (m_pDocument == nullptr) {
        return;
    }
    if (mode == kItemModeAdd) {
        m_pDocument->OpenItemWindow(kItemKindCustomer, kItemModeAdd, nullptr, 1, false, nullptr);
        return;
    }
    CAdvDynamicArray selected(4);
    m_view.m_list.GetSelectedIds(selected);
    if (selected.GetCount() == 0) {
        return;
    }
    if (selected.GetCount() == 1) {
        OpenCustomer(mode, ncl::IdAt(selected, 1));
        return;
    }
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        ncl::AppendId(*ids, ncl::IdAt(selected, i));
    }
    // The item window takes the list over.
    m_pDocument->OpenItemWindow(kItemKindCustomer, mode, ids.release(), 1, true, nullptr);
}

void CCustomerListWindow::OpenCustomer(int32_t mode, int32_t id) {
    if (m_pDocument == nullptr || (mode != kItemModeEdit && mode != kItemModeView)) {
        return;
    }
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    int32_t position = 0;
    m_view.m_list.GetAllIds(*ids, id, &position);
    if (ids->GetCount() == 0) {
        return;
    }
    m_pDocument->OpenItemWindow(kItemKindCustomer, mode, ids.release(), std::max(position, 1), true,
                                nullptr);
}

void CCustomerListWindow::FindCustomer() {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    const bool edit = HasRight(kRightEdit);
    QPointer<CCustomerListWindow> self(this);
    CFindCustomerDlg find(this);
    find.Init(document, document->GetLookup(), edit ? "Edit" : "View", true, true);
    if (NBRunModal(find) != kIdOk || self == nullptr || find.GetSelectedId() == -1) {
        return;
    }
    OpenCustomer(edit ? kItemModeEdit : kItemModeView, find.GetSelectedId());
}

void CCustomerListWindow::DeleteSelected() {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    m_view.m_list.GetSelectedIds(ids);
    if (ids.GetCount() == 0) {
        return;
    }
    const CNBLookup* lookup = document->GetLookup();
    bool global = false;
    for (ArrayIndexT i = 1; lookup != nullptr && i <= ids.GetCount(); ++i) {
        const CUserBase* customer = lookup->FindUser(ncl::IdAt(ids, i));
        global = global || (customer != nullptr && customer->IsGlobal());
    }
    QPointer<CCustomerListWindow> self(this);
    if (LabelMessageBox(global ? ncl::kGlobalDeleteQuestion : ncl::kLocalDeleteQuestion,
                        kMbYesNo | kMbIconExclamation | kMbDefButton2) != kIdYes ||
        self == nullptr) {
        return;
    }
    m_pDocument->DeleteRecords(kItemKindCustomer, &ids, nullptr);
    if (self == nullptr) {
        return;
    }
    // The rows go with the server's change list.
    ClearSelection();
}

void CCustomerListWindow::DuplicateSelected() {
    CAdvDynamicArray ids(4);
    m_view.m_list.GetSelectedIds(ids);
    if (GetDBDoc() != nullptr && ids.GetCount() > 0) {
        m_pDocument->DuplicateRecords(kItemKindCustomer, &ids, nullptr);
    }
}

void CCustomerListWindow::MakeSelectedUsers() {
    CAdvDynamicArray ids(4);
    m_view.m_list.GetSelectedIds(ids);
    if (CDBDoc* document = GetDBDoc(); document != nullptr && ids.GetCount() > 0) {
        // The rows move with the server's change list.
        document->ToggleUserCustomer(&ids, false);
    }
}

void CCustomerListWindow::ChangeSelectedActivation(bool activate) {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    CAdvDynamicArray ids(4);
    m_view.m_list.GetSelectedIds(ids);
    CInactivateUserDialog ask(this);
    ask.m_bMayAdministerGlobalUsers = HasGlobalUserRight();
    const CNBLookup* lookup = document->GetLookup();
    if (ids.GetCount() == 0 || lookup == nullptr) {
        return;
    }
    QPointer<CCustomerListWindow> self(this);
    if (!activate && (LabelMessageBox(ncl::kInactivateQuestion,
                                      kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes ||
                      self == nullptr)) {
        return;
    }
    // Customers already so both here and globally drop out.
    bool global = false;
    for (ArrayIndexT i = ids.GetCount(); i >= 1; --i) {
        const CUserBase* customer = lookup->FindUser(ncl::IdAt(ids, i));
        if (customer == nullptr ||
            (customer->IsActive() == activate && customer->IsEnabled() == activate)) {
            ids.RemoveItems(1, i);
            continue;
        }
        global = global || customer->IsGlobal();
    }
    int32_t action =
        activate ? CInactivateUserDialog::kActivateHere : CInactivateUserDialog::kInactivateHere;
    if (global) {
        ask.SetMode(activate);
        ask.DoModal();
        if (self == nullptr || ask.GetResult() == CInactivateUserDialog::kCancelled) {
            return;
        }
        action = ask.GetResult();
    }
    if (ids.GetCount() > 0) {
        m_pDocument->ChangeActivation(kItemKindCustomer, &ids, action);
        if (self == nullptr) {
            return;
        }
    }
    update();
    m_view.m_list.viewport()->update();
}

void CCustomerListWindow::PromoteSelected() {
    CDBDoc* document = GetDBDoc();
    const CUserBase* customer = SingleSelectedCustomer();
    if (document == nullptr || customer == nullptr) {
        return;
    }
    QPointer<CCustomerListWindow> self(this);
    document->PromoteToGlobal(kItemKindCustomer, *customer);
    if (self != nullptr) {
        Refresh();
    }
}

void CCustomerListWindow::RetrieveGlobalCustomers() {
    if (m_pDocument == nullptr) {
        return;
    }
    // The added rows come with the change list.
    CAddGlobalUsersDlg add(this);
    add.SetTarget(m_pDocument, kItemKindCustomer);
    add.DoModal();
}

void CCustomerListWindow::ApplyChangeList(const CChangeNotificationList& changes) {
    CChangeNotificationList customers;
    // Searched for once per change list, at its first statistics entry.
    int32_t showsFound = -1;
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        if (change == nullptr) {
            continue;
        }
        const int16_t code = change->GetChangeType();
        const int32_t id = change->GetRecordId();
        // A user made a customer comes, a customer made a user goes: the
        // fetch by id answers either.
        if (code == kChangeMovedToKind) {
            customers.AddNotification(id, kItemKindCustomer, kChangeChanged);
            continue;
        }
        if (change->GetRecordKind() != kItemKindCustomer) {
            continue;
        }
        if (code == kChangeUserStatistics) {
            if (showsFound == -1) {
                showsFound = m_view.m_list.ShowsField(CCustomerListView::kFoundField) ? 1 : 0;
            }
            if (showsFound == 1) {
                customers.AddNotification(id, kItemKindCustomer, kChangeChanged);
            }
        } else if (code == kChangeAdded || code == kChangeChanged || code == kChangeDeleted) {
            customers.AddNotification(id, kItemKindCustomer, code);
        }
    }
    if (customers.GetEntryCount() > 0) {
        CRecordToZazizBaseWindow::ApplyChangeList(customers);
    }
}

std::string CCustomerListWindow::GetMessageString(int32_t id) const {
    if (const char* own = ncl::OwnPromptOf(id)) {
        CNBString prompt(own);
        ExpandDocFieldLabels(m_pDocument, prompt);
        return prompt.GetText();
    }
    CNimbraApp* app = NBGetNimbraApp();
    const CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    return frame != nullptr ? std::string(frame->GetMessageString(id).GetText()) : std::string();
}

bool CCustomerListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (ncl::OwnPromptOf(id) != nullptr) {
        rule.strPrompt = GetMessageString(id);
    }
    const bool project = GetDBDoc() != nullptr;
    const bool selected = project && m_view.m_list.HasSelection();
    switch (id) {
        case kCmdViewItem:
            rule.bEnabled = selected && HasRight(kRightView);
            rule.strText = "&View Customer...\tAlt+Enter";
            return true;
        case kCmdEditItem:
            rule.bEnabled = selected && HasRight(kRightEdit);
            rule.strText = "&Edit Customer...\tCtrl+E";
            return true;
        case kCmdDeleteItem:
            rule.bEnabled = selected && HasRight(kRightDelete);
            rule.strText = "Delete Customer\tAlt+Del";
            return true;
        case kCmdDuplicate:
            rule.bEnabled = selected && HasRight(kRightDuplicate);
            rule.strText = "Duplicate Customer";
            return true;
        case kCmdMakeUser:
            rule.bEnabled = selected && HasRight(kRightMakeUser);
            rule.strText = "Make Customer a User\t Ctrl+M";
            return true;
        case kCmdActivate:
            rule.bEnabled = selected && HasRight(kRightActivation) && m_bSelectionHasInactive;
            rule.strText = "Activate Customer";
            return true;
        case kCmdInactivate:
            rule.bEnabled = selected && HasRight(kRightActivation) && m_bSelectionHasActive;
            rule.strText = "Inactivate Customer";
            return true;
        case kCmdPromote:
            rule.bEnabled = selected && CanPromoteSelection();
            rule.strText = "Promote Customer";
            return true;
        case kCmdRetrieveGlobal:
            rule.bEnabled = project && HasGlobalUserRight();
            rule.strText = "Retrieve Global Customer";
            return true;
        case kCmdPrint:
            rule.bEnabled =
                project && (HasRight(kRightView) || HasRight(kRightEdit)) && HasRight(kRightPrint);
            return true;
        default:
            return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
    }
}

bool CCustomerListWindow::OnCommand(int32_t id) {
    if (GetDBDoc() == nullptr) {
        return CRecordToZazizBaseWindow::OnCommand(id);
    }
    switch (id) {
        case kCmdMakeUser:
            MakeSelectedUsers();
            return true;
        case kCmdActivate:
            ChangeSelectedActivation(true);
            return true;
        case kCmdInactivate:
            ChangeSelectedActivation(false);
            return true;
        case kCmdPromote:
            PromoteSelected();
            return true;
        case kCmdRetrieveGlobal:
            RetrieveGlobalCustomers();
            return true;
        default:
            return CRecordToZazizBaseWindow::OnCommand(id);
    }
}

void NBRegisterCustomerWindows() {
    NBRegisterTemplate(CCustomerListCtrlView::kTemplateId,
                       CNBTemplate{"", QSize(414, 49), ncl::BuildCustomerListViewControls});
    NBGetWindowFactory().SetListCreator(
        kItemKindCustomer, [](CHVDoc&) -> TWindow* { return new CCustomerListWindow; });
}
