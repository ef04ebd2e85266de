/*
 * Runs the list of reports: the control shows the rows and their context menu, the view adds Print
 * and Preview, and the window turns button codes and menu commands into work on the selection.
 * Buttons reach the window through OnViewCommand, while menu entries take their text and state
 * from OnUpdateCommand and then call OnCommand. Enabling a command is a coarse test of the user's
 * rights; printing and previewing test the row's own permission bits again when they run. Several
 * steps run a dialog or a server request, during which the window may be deleted, so a QPointer is
 * tested before its members are used again.
 */
#include "client/reports/report_list_window.h"

#include <iterator>
#include <vector>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QResizeEvent>

#include "client/reports/report_body.h"
#include "client/reports/report_type_dlg.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/frame/command_table.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "client/windows/lists/list_row_permissions.h"
#include "common/adv_dynamic_array.h"
#include "messages/items/item_messages.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"

namespace nb_report_list_window {

constexpr char kReportListTitle[] = "Reports";
constexpr char kReportListPosition[] = "ReportListPos";
constexpr char kReportListHelp[] = "Aboutreports.html";
constexpr int32_t kReportListIcon = 406;
constexpr int32_t kPrintIcon = 169;
constexpr int32_t kPreviewIcon = 170;

// The column menu's commands of the five fields.
constexpr CRecordListFieldCommand kReportColumnCommands[] = {
    {1, 32844}, {2, 32845}, {3, 32846}, {4, 32847}, {5, 32848},
};

// Dialog 145: the four list buttons, Print, Preview and the list.
void BuildReportListViewControls(QWidget& view) {
    // The base builds its controls first, so the loop below finds those by id and only moves them;
    // an id not found gets a new button with the text given here.
    NBBuildRecordListViewControls(view);
    const CNBDialogUnits units(view.font());
    struct {
        int32_t id;
        const char* text;
        QRect place;
    } const buttons[] = {
        {CRecordToZazizBaseView::kIdView, nullptr, {3, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdAdd, nullptr, {56, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdEdit, nullptr, {108, 2, 50, 14}},
        {CRecordToZazizBaseView::kIdDelete, nullptr, {160, 2, 50, 14}},
        {CReportListCtrlView::kIdPrint, "Print", {227, 2, 50, 14}},
        {CReportListCtrlView::kIdPreview, "Preview", {279, 2, 50, 14}},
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
        // The button row ends at 2 + 14 = 16 units, so the list starts at 17 and takes the full
        // 343 units of the registered template width.
        list->setGeometry(units.ToPixels(QRect(0, 17, 343, 31)));
    }
}

// The server answers 71 from the stored report: only the id travels, and
// sheet 0 keeps the report's own style sheet.
std::unique_ptr<CNBReportData> FetchReportData(CDBDoc& document, int32_t id) {
    CDistribReport request;
    request.SetRecordID(id);
    return document.GetReportData(request);
}

}  // namespace nb_report_list_window

// Unity builds join files: no using-directive.
namespace nrl = nb_report_list_window;

// ---------------------------------------------------------------- the list control

CReportListView::CReportListView(QWidget* parent) : CRecordListView(parent) {
    SetRecordKind(kItemKindReport);
    SetColumnMenu(kColumnMenuResource);
    SetFieldCommandMap(std::vector<CRecordListFieldCommand>(std::begin(nrl::kReportColumnCommands),
                                                            std::end(nrl::kReportColumnCommands)));
}

// Passes a change on to the base only if it carries the 0x20000000 bit and the owner column is
// among the columns. Flags of 0x4 return at once; 0x20000004 goes on to the column search. The
// return inside the loop keeps it to one refresh.
void CReportListView::RefreshDisplay(int32_t changeFlags) {
    if ((changeFlags & 0x20000000) == 0) {
        return;
    }
    for (const CRecordListColumn& column : GetColumns()) {
        if (column.m_nFieldKey == kOwnerField) {
            CRecordListView::RefreshDisplay(changeFlags);
            return;
        }
    }
}

std::unique_ptr<QMenu> CReportListView::CreateContextMenu() {
    // The menu gets no parent widget, so deleting the list does not delete it; the caller owns it
    // through the returned pointer.
    auto menu = std::make_unique<QMenu>(QStringLiteral("Report Actions"));
    auto* window = dynamic_cast<CReportListWindow*>(GetOwningWindow());
    const int32_t commands[] = {
        CRecordToZazizBaseWindow::kCmdViewItem,
        CRecordToZazizBaseWindow::kCmdEditItem,
        CRecordToZazizBaseWindow::kCmdDeleteItem,
        CRecordToZazizBaseWindow::kCmdDuplicate,
    };
    for (const int32_t command : commands) {
        CNBCommandRule rule;
        // Disabled is the starting state, which stays when the list has no report window to ask.
        rule.bEnabled = false;
        if (window != nullptr) {
            window->OnUpdateCommand(command, rule);
        }
        QAction* action = menu->addAction(NBToQString(rule.strText.c_str()));
        action->setProperty(kNBCommandProperty, command);
        action->setEnabled(rule.bEnabled);
        // The action holds a QPointer instead of the bare window, so a trigger after the window's
        // deletion does nothing.
        QPointer<CReportListWindow> target(window);
        connect(action, &QAction::triggered, this, [target, command] {
            if (target != nullptr) {
                target->OnCommand(command);
            }
        });
    }
    return menu;
}

void CReportListView::contextMenuEvent(QContextMenuEvent* event) {
    // A command may close the window while the menu runs: only this
    // pointer deletes the menu.
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}

// ---------------------------------------------------------------- the view

CReportListCtrlView::CReportListCtrlView() {
    SetToolTipTexts("Add Report", "View Report", "Edit Report", "Delete Report");
}

// Dresses the Print and Preview buttons that the template builder placed, ties their clicks to the
// window's codes and anchors them for later resizing. A button that is not found is skipped, and
// its anchor stays unattached.
void CReportListCtrlView::InitializeView() {
    CRecordToZazizBaseView::InitializeView();
    struct {
        int32_t id;
        int32_t icon;
        const char* tip;
        int32_t code;
        CNBLocation* anchor;
    } const buttons[] = {
        {kIdPrint, nrl::kPrintIcon, "Print Report", CReportListWindow::kCodePrint, &m_printAnchor},
        {kIdPreview, nrl::kPreviewIcon, "Preview Report", CReportListWindow::kCodePreview,
         &m_previewAnchor},
    };
    QPointer<CReportListCtrlView> self(this);
    for (const auto& entry : buttons) {
        auto* button = qobject_cast<CNBButton*>(NBFindControl(this, entry.id));
        if (button == nullptr) {
            continue;
        }
        button->SetIcon(entry.icon);
        button->setToolTip(QString::fromLatin1(entry.tip));
        // Nothing is selected yet; the window's UpdateCommandButtons enables the button once a
        // selection and the rights allow it.
        button->setEnabled(false);
        entry.anchor->AttachControl(button, CNBLocationRule{true, false, false, false});
        const int32_t code = entry.code;
        QObject::connect(button, &QPushButton::clicked, this, [self, code] {
            CRecordToZazizBaseWindow* window = self != nullptr ? self->GetOwningWindow() : nullptr;
            if (window != nullptr) {
                window->OnViewCommand(code, 0);
            }
        });
    }
    // This is the size from which later offsets are counted, so it belongs with the attached
    // anchors. Until the flag is set, resizeEvent leaves both anchors alone, because it would have
    // no starting size to compare with.
    m_anchorSize = size();
    m_bAnchored = true;
}

void CReportListCtrlView::resizeEvent(QResizeEvent* event) {
    CRecordToZazizBaseView::resizeEvent(event);
    if (m_bAnchored) {
        // The offset is measured from the size at anchoring, not from the previous event: anchored
        // at 400 wide, a resize to 450 gives dx = 50 and a further one to 460 gives 60. The
        // anchors must therefore be given totals, not steps.
        const int32_t dx = event->size().width() - m_anchorSize.width();
        const int32_t dy = event->size().height() - m_anchorSize.height();
        m_printAnchor.Apply(dx, dy);
        m_previewAnchor.Apply(dx, dy);
    }
}

// ---------------------------------------------------------------- the window

CReportListWindow::CReportListWindow() {
    SetPositionValueName(nrl::kReportListPosition);
    SetViewTemplateId(CReportListCtrlView::kTemplateId);
}

CReportListWindow::~CReportListWindow() = default;

// Gives null both for no document and for a document of another class, so callers have to test the
// result.
CDBDoc* CReportListWindow::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(m_pDocument);
}

// Without a document or a security object the answer is false, so the commands that depend on it
// stay disabled.
bool CReportListWindow::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

// Names the window, refreshes the report records and only then opens the list. The Print and
// Preview buttons are looked up after a successful open, and UpdateCommandButtons runs once more
// here because it could not set them before their pointers were known.
void CReportListWindow::InitListWindow(CHVDoc& document) {
    SetRecordKind(kItemKindReport);
    SetBaseTitle(nrl::kReportListTitle);
    SetHelpTopic(nrl::kReportListHelp);
    SetIcon(NBLoadIcon(nrl::kReportListIcon));
    QPointer<CReportListWindow> self(this);
    document.RefreshRecordList(kItemKindReport, nullptr, false, false);
    // The order of the two tests matters: OpenListWindow is a member call and must not be made if
    // the refresh ended with this window deleted.
    if (self == nullptr || !OpenListWindow(document)) {
        return;
    }
    m_pPrintButton =
        qobject_cast<CNBButton*>(NBFindControl(&m_view, CReportListCtrlView::kIdPrint));
    m_pPreviewButton =
        qobject_cast<CNBButton*>(NBFindControl(&m_view, CReportListCtrlView::kIdPreview));
    UpdateCommandButtons();
    ShowDefaultOpenAction(89, 24);
}

// Sets each button from the selection and the user's rights. Missing Edit or Delete buttons stop
// the whole update, while the other four are tested one by one and may be absent.
void CReportListWindow::UpdateCommandButtons() {
    if (m_pEditButton == nullptr || m_pDeleteButton == nullptr) {
        return;
    }
    const bool selected = m_view.m_list.HasSelection();
    if (m_pAddButton != nullptr) {
        m_pAddButton->setEnabled(HasRight(22));
    }
    if (m_pViewButton != nullptr) {
        m_pViewButton->setEnabled(selected && CanView());
    }
    m_pEditButton->setEnabled(selected && CanEdit());
    m_pDeleteButton->setEnabled(selected && (HasRight(90) || HasRight(25)));
    // Either right is enough to enable both buttons for any selection. FirstRunnable looks at the
    // row itself later, so an enabled button can still end in a refusal message.
    const bool run = selected && (HasRight(91) || HasRight(26));
    if (m_pPreviewButton != nullptr) {
        m_pPreviewButton->setEnabled(run);
    }
    if (m_pPrintButton != nullptr) {
        // The printer is made only to learn that there is one.
        m_pPrintButton->setEnabled(run && NBDesktop().CreateDefaultPrinter() != nullptr);
    }
}

// Composes the message for a single refused report: the text for the mode, then the type, the
// record kind and " report.". A list report on a kind named Defect ends in "List Defect report.";
// whenever the report or its type cannot be told, the ending is plain "report.".
std::string CReportListWindow::OneRowRefusal(int32_t mode, int32_t id) {
    std::string text = mode == kItemModeEdit ? kReportNoEditOne : kReportNoViewOne;
    if (m_pDocument == nullptr) {
        return text + "report.";
    }
    // Only to name the kind: fetched for viewing, which takes no lock, and
    // quietly, since a report the user may not view is refused by the
    // server too and the refusal below says all there is to say.
    QPointer<CReportListWindow> self(this);
    const auto* report =
        dynamic_cast<const CReport*>(m_pDocument->FindCachedItem(kItemKindReport, id));
    CNBRequestGetItemToZaziz request;
    // Declared outside the block because report may point at an item held by this response, and it
    // is read again further down.
    std::unique_ptr<CNBRequest> response;
    // A report already in the document's cache spares the request to the server.
    if (report == nullptr) {
        request.SetRecordKind(kItemKindReport);
        request.SetRecordId(id);
        request.SetLock(false);
        const bool fetched = m_pDocument->SendRequest(&request, response, {}, 0, true);
        const auto* answer = dynamic_cast<const CNBRequestGetItemToZazizResp*>(response.get());
        report = fetched && answer != nullptr ? dynamic_cast<const CReport*>(answer->m_item.Get())
                                              : nullptr;
    }
    // The request may outlast the window, so this test comes before GetDBDoc; text is a local and
    // can be returned either way.
    if (self == nullptr || report == nullptr) {
        return text + "report.";
    }
    int32_t contents = -1;
    if (const auto* detail = dynamic_cast<const CDetailReport*>(report)) {
        text += "Detailed ";
        contents = detail->GetTypeToShow();
    } else if (const auto* list = dynamic_cast<const CListReport*>(report)) {
        text += "List ";
        contents = list->GetTypeToShow();
    } else {
        return text + "report.";
    }
    const CDBDoc* document = GetDBDoc();
    CNBString name;
    if (document != nullptr && document->GetLookup() != nullptr) {
        document->GetLookup()->GetRecordKindName(contents, name);
    }
    return text + name.GetText() + " report.";
}

// Adding ignores the selection: it asks for a report type and opens a new item of it. Viewing and
// editing narrow the selected rows to the permitted ones and open those as a list, starting at the
// position found.
void CReportListWindow::OpenSelected(int32_t mode) {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr) {
        return;
    }
    QPointer<CReportListWindow> self(this);
    if (mode == kItemModeAdd) {
        CReportTypeDlg ask(document);
        // The dialog runs its own event loop, in which this window can go away. Later steps of
        // this branch use only the local document pointer and the dialog.
        if (NBRunModal(ask) != kIdOk || self == nullptr) {
            return;
        }
        const int16_t kind = ask.GetReportKind();
        // The range test relies on Detail being the lowest kind and Trend the highest, so a kind
        // added outside them would be turned away here.
        if (kind < kReportKindDetail || kind > kReportKindTrend) {
            return;
        }
        CNBRetrieveExtra extra;
        extra.m_nReportType = kind;
        document->OpenItemWindow(kItemKindReport, kItemModeAdd, nullptr, 1, false, &extra);
        return;
    }
    const bool edit = mode == kItemModeEdit;
    const CListOpenTexts texts{edit ? kReportNoEditAny : kReportNoViewAny,
                               edit ? kReportNoEditSome : kReportNoViewSome};
    auto ids = std::make_unique<CAdvDynamicArray>(4);
    int32_t position = 1;
    const NBListOpen result = NBPermittedOpenList(
        *this, edit ? kReportRowEdit : kReportRowView, texts,
        [document](CAdvDynamicArray& kept) { document->FilterReportListByHiddenFields(kept); },
        *ids, position);
    // Tested before the result is looked at, since the refusal branch calls members of this
    // window.
    if (self == nullptr) {
        return;
    }
    if (result == NBListOpen::kRefusedOne) {
        // A lone refused report is named by type and kind, so its id is fetched again from the
        // selection. The array counts from 1, hence GetValue(1) for the first entry.
        CAdvDynamicArray selected(4);
        GetSelectedIds(selected);
        const std::string text = OneRowRefusal(mode, selected.GetValue(1));
        // OneRowRefusal may have waited for the server, so the window is tested again; if it is
        // gone, no message appears.
        if (self != nullptr) {
            NBMessageBox(text.c_str(), kMbOk);
        }
        return;
    }
    // Any other outcome but kOpen ends here, and the unique_ptr frees the id array.
    if (result != NBListOpen::kOpen) {
        return;
    }
    // The item window takes the list over.
    document->OpenItemWindow(kItemKindReport, mode, ids.release(), position, true, nullptr);
}

void CReportListWindow::DeleteSelected() {
    NBDeletePermittedRows(
        *this, kItemKindReport, kReportRowDelete,
        {kReportNoDeleteOne, kReportNoDeleteAny, kReportDeleteSome, kReportDeleteAll});
}

// Works like deletion, but passes null in the place where deletion gives its text for all rows.
void CReportListWindow::DuplicateSelected() {
    NBDuplicatePermittedRows(
        *this, kItemKindReport, kReportRowDuplicate,
        {kReportNoDuplicateOne, kReportNoDuplicateAny, kReportDuplicateSome, nullptr});
}

// Returns the id of the first selected report if its row carries the run bit, else 0, which tells
// the callers to stop. An empty selection gives 0 silently; a refusal is shown only for a row
// without the bit. With reports 12 and 15 selected and only 15 runnable, the user gets the
// refusal.
int32_t CReportListWindow::FirstRunnable(const char* refusal) {
    CAdvDynamicArray selected(4);
    GetSelectedIds(selected);
    if (selected.GetCount() == 0) {
        return 0;
    }
    // Only the first selected report counts, whatever the others allow.
    const int32_t first = selected.GetValue(1);
    if ((NBListRowBits(m_view.m_list, first) & kReportRowRun) == 0) {
        NBMessageBox(refusal, kMbOk);
        return 0;
    }
    return first;
}

void CReportListWindow::PreviewSelected() {
    CDBDoc* document = GetDBDoc();
    // The document is tested first, so without one no refusal message is shown.
    const int32_t id = document != nullptr ? FirstRunnable(kReportNoPreview) : 0;
    if (id == 0) {
        return;
    }
    std::unique_ptr<CNBReportData> data = nrl::FetchReportData(*document, id);
    // The window manager takes over the report data; if either is missing, the preview simply does
    // not open.
    if (data != nullptr && document->GetWindowManager() != nullptr) {
        document->GetWindowManager()->OpenReportWindow(std::move(data));
    }
}

void CReportListWindow::PrintSelected() {
    CDBDoc* document = GetDBDoc();
    const int32_t id = document != nullptr ? FirstRunnable(kReportNoPrint) : 0;
    if (id == 0) {
        return;
    }
    std::unique_ptr<CNBReportData> data = nrl::FetchReportData(*document, id);
    if (data == nullptr || data->GetReport() == nullptr) {
        return;
    }
    // The title is taken before data is moved into the body, because afterwards data is null and
    // has no report to ask.
    const CNBString title = data->GetReport()->GetTitle();
    // No window: the body prints and goes.
    auto body = std::make_unique<CReportBody>();
    body->SetReportData(std::move(data));
    body->SetUpReport(*document, title.GetText());
    body->PrepareReport();
}

// Translates the view's codes into the window's actions. Without a database document every code is
// ignored, including those the base would handle.
void CReportListWindow::OnViewCommand(int32_t code, int32_t value) {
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
        case kCodePrint:
            PrintSelected();
            return;
        case kCodePreview:
            PreviewSelected();
            return;
        case kCodeOpen: {
            // m_pDocument needs no test of its own here, since GetDBDoc above gives null whenever
            // it is null.
            const CUserDisplaySettings* settings = m_pDocument->GetUserDisplaySettings();
            // The user's setting counts only when editing is allowed; with no settings object the
            // report opens for viewing. A user who can only view gets the view, and one with
            // neither right gets nothing.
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

// Fills in the state and mostly the text of a command, and returns true for those handled here.
// CreateContextMenu calls it for each entry, so the texts below are what the menu shows.
bool CReportListWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    const bool selected = GetSelectedCount() > 0;
    switch (id) {
        case kCmdViewItem:
            rule.bEnabled = selected && CanView();
            rule.strText = "&View Report...\tAlt+Enter";
            return true;
        case kCmdEditItem:
            rule.bEnabled = selected && CanEdit();
            rule.strText = "&Edit Report...\tCtrl+E";
            return true;
        case kCmdDeleteItem:
            // The same pair of rights enables the Delete button in UpdateCommandButtons; change
            // both together, or button and menu will disagree.
            rule.bEnabled = selected && (HasRight(90) || HasRight(25));
            rule.strText = "Delete Report\tAlt+Del";
            return true;
        case kCmdDuplicate:
            rule.bEnabled = selected && (HasRight(92) || HasRight(54));
            rule.strText = "Duplicate Report";
            rule.strPrompt = "Duplicate Report(s)";
            return true;
        case kCmdPrint:
            // Unlike the entries above, this one does not depend on a selection; it asks for right
            // 26 together with viewing or editing.
            rule.bEnabled = (CanView() || CanEdit()) && HasRight(26);
            return true;
        default:
            return CRecordToZazizBaseWindow::OnUpdateCommand(id, rule);
    }
}

// Ties the template id, which the window's constructor also sets, to its size and control builder,
// and the report record kind to this window class.
void NBRegisterReportListWindow() {
    NBRegisterTemplate(
        CReportListCtrlView::kTemplateId,
        CNBTemplate{nrl::kReportListTitle, QSize(343, 49), nrl::BuildReportListViewControls});
    // The creator ignores the document, which the window receives later through InitListWindow. It
    // returns a bare pointer, so ownership passes to the caller.
    NBGetWindowFactory().SetListCreator(kItemKindReport,
                                        [](CHVDoc&) -> TWindow* { return new CReportListWindow; });
}
