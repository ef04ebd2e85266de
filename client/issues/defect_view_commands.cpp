// The issue window's commands and their update, the item commands of the
// Edit menu, the pages' notices, notify recipients, opening the records the
// Detail page names, and printing.

#include <memory>
#include <vector>

#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>

#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/issues/find_customer_dlg.h"
#include "client/reports/item_record_print.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/general_prefs.h"
#include "client/shell/base/local_options.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/window.h"
#include "client/shell/db_doc.h"
#include "client/shell/dialogs/mail_recipients_dialog.h"
#include "client/shell/dialogs/send_mail_dialog.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/message_box.h"
#include "client/windows/lists/print_list_dialog.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/field_security.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_base.h"

namespace {

// The print-list dialog's first choice for an issue: the issue in detail.
constexpr int32_t kDefectPrintChoice = 2;
// The title of a printed issue (text 20521).
constexpr char kDefectPrintTitle[] = "%DFUP_L%";
// Test configurations that name no record.
constexpr int32_t kDefectConfigNone = 0;
constexpr int32_t kDefectConfigOther = -3;
// The found-by customer's company.
constexpr int32_t kDefectCompanyField = 39;
// Used when the issue has a single report and its contact cannot be written to; other shortfalls
// get the text below.
constexpr char kDefectReplyOneMissing[] =
    "The user or customer that entered this defect is either inactive or does not have an "
    "email address. You will need to add any recipients manually.";
constexpr char kDefectReplySomeMissing[] =
    "Some users or customers that entered this defect are listed as inactive or they do not "
    "have an email address. You will need to add any additional recipients manually.";

// The window opens a record of another kind in edit mode when the issue
// window may change things and the edit right is held, else for viewing.
int32_t DefectOpeningMode(int16_t ownMode, bool editRight) {
    // An add window counts as one that may change things, but the result is edit and not add,
    // because the record to open already exists. Without the edit right it is view, whatever the
    // issue window's own mode.
    const bool mayEdit =
        ownMode == kItemModeAdd || ownMode == kItemModeEdit || ownMode == kItemModeAddOnce;
    return mayEdit && editRight ? kItemModeEdit : kItemModeView;
}

void OpenDefectRecordWindow(CHVDoc& document, int32_t kind, int32_t mode, int32_t id) {
    // The list goes to the window.
    auto* ids = new CAdvDynamicArray(4);
    // Going through uint32_t keeps a negative number from being sign-extended: -1 is stored as
    // 0xFFFFFFFF, and a cast back to int32_t, as in ShowNotifyList, gives -1 again.
    ids->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    // What the fetch brings besides the record (an issue's link manager)
    // goes to the new window.
    CNBRetrieveExtra extra;
    document.OpenItemWindow(kind, mode, ids, 1, true, &extra);
}

}  // namespace

// ---------------------------------------------------------------- commands

bool CDefectView::OnCommand(int32_t id) {
    // The page-specific handlers come first, as they share the view, edit and delete commands with
    // the switch below. Those cases are reached only when neither handler claims the command.
    if (OnWorkflowCommand(id) || OnAttachmentCommand(id)) {
        return true;
    }
    switch (id) {
        case kIdDefectNewReportedBy:
            // Asked again here because a command can arrive without its menu state having been
            // refreshed. It counts as handled either way and does not go on to the base class.
            if (CanAddReportedBy()) {
                OnNewReportedBy();
            }
            return true;
        case kIdDefectDeleteReportedBy:
            if (CanRemoveReportedBy()) {
                OnRemoveReportedBy();
            }
            return true;
        case kIdDefectViewItem:
        case kIdDefectEditItem:
        case kIdDefectDeleteItem:
            // Neither case applies.
            return true;
        case kIdDefectReplyToSubmitter:
            ReplyToSubmitter();
            return true;
        case kIdItemPrint:
            if (GetMode() == kItemModeView) {
                PrintRecord();
            }
            return true;
        default:
            break;
    }
    return CItemDlgView::OnCommand(id);
}

// Keeps the order of OnCommand, so the handler that states a command's text and enabled state is
// also the one that would carry it out.
bool CDefectView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    const auto expanded = [this](const char* text) {
        CNBString label(text);
        ExpandLabelMacros(label);
        // Copied into a std::string because the label ends with this call.
        return std::string(label.GetText());
    };
    if (OnUpdateWorkflowCommand(id, rule) || OnUpdateAttachmentCommand(id, rule)) {
        return true;
    }
    switch (id) {
        case kIdDefectNewReportedBy:
            rule.bEnabled = CanAddReportedBy();
            return true;
        case kIdDefectDeleteReportedBy:
            rule.bEnabled = CanRemoveReportedBy();
            return true;
        case kIdDefectViewItem:
            rule.strText = expanded("View %DFUS_L%\tAlt+Enter");
            // Seen when neither the workflow nor the attachment handler took the command: it keeps
            // a general text but cannot be chosen.
            rule.bEnabled = false;
            return true;
        case kIdDefectEditItem:
            rule.strText = expanded("Edit %DFUS_L%\tCtrl+E");
            rule.bEnabled = false;
            return true;
        case kIdDefectDeleteItem:
            rule.strText = expanded("Delete %DFUS_L%\tAlt+Del");
            rule.bEnabled = false;
            return true;
        case kIdDefectReplyToSubmitter:
            rule.bEnabled = true;
            return true;
        case kIdItemPrint:
            rule.bEnabled = GetMode() == kItemModeView;
            return true;
        default:
            break;
    }
    return CItemDlgView::OnUpdateCommand(id, rule);
}

void CDefectView::OnFrameActivate(bool active) {
    CItemDlgView::OnFrameActivate(active);
    // The Edit menu belongs to the frame and is shared, so the commands go in when this window
    // comes to the front on a page that uses them.
    if (active && ItemCommandsApply()) {
        InsertItemCommands();
    }
    // A window with event buttons of its own leaves the Activities menu alone, both on gaining and
    // on losing activation.
    if (HasOwnEventButtons()) {
        return;
    }
    if (active) {
        // On activation the menu is refreshed by this view. On deactivation it is refreshed with a
        // null argument, and only if the project option limits it to enabled events; without a
        // document or options nothing happens.
        RefreshActivitiesMenu();
    } else if (const CNBDbOptions* options =
                   GetDBDoc() != nullptr ? GetDBDoc()->GetProjectOptions() : nullptr;
               options != nullptr && options->GetFlag(kOptEnabledEventsOnly)) {
        if (CHVWinAppBase* app = NBGetAppBase()) {
            app->RefreshActivitiesMenu(nullptr);
        }
    }
}

// ---------------------------------------------------------------- the Edit menu

bool CDefectView::ItemCommandsApply() const {
    // Reads the current page, so during a tab change the answer depends on whether the switch has
    // already been made.
    return GetCurrentPageCode() == kDefectPageWorkflow || IsInnerAttachmentsCurrent();
}

void CDefectView::InsertItemCommands() {
    if (CNBFrameHost* host = NBGetFrameHost()) {
        host->InsertEditMenuCommands(
            {0, kIdDefectViewItem, kIdDefectEditItem, kIdDefectDeleteItem});
        // Set only when a frame host took the commands, so that RemoveItemCommands knows whether
        // there is anything of this window's to remove.
        m_bItemCommandsInserted = true;
    }
}

void CDefectView::RemoveItemCommands() {
    CNBFrameHost* host = NBGetFrameHost();
    // Without the flag, a tab change away from a page that inserted nothing would still ask the
    // host to remove commands. Clearing it at the end makes a second call harmless.
    if (host == nullptr || !m_bItemCommandsInserted) {
        return;
    }
    host->RemoveEditMenuCommand(kIdDefectViewItem, false);
    host->RemoveEditMenuCommand(kIdDefectEditItem, false);
    host->RemoveEditMenuCommand(kIdDefectDeleteItem, true);
    m_bItemCommandsInserted = false;
}

void CDefectView::OnDefectTabChanging(int32_t index) {
    // Taken out before the page changes. Going from the workflow page straight to attachments thus
    // removes the commands and inserts them once more, instead of listing them twice.
    RemoveItemCommands();
    OnTabSelChanging(index);
}

void CDefectView::OnDefectTabChange(int32_t index) {
    // Has to run before ItemCommandsApply, which looks at the page that is current after the
    // change.
    OnTabSelChange(index);
    if (ItemCommandsApply()) {
        InsertItemCommands();
    }
}

// ---------------------------------------------------------------- page notices

void CDefectView::OnPageNotify(int32_t code, int32_t* result) {
    switch (code) {
        case kDefectNotifyReportFieldChanged:
            // The page's input goes into the record first, so the list entry rewritten next can
            // show the new values.
            CollectReportedByRecord(m_nCurrentReportedBy);
            RewriteReportedByEntry(m_nCurrentReportedBy);
            break;
        case kDefectNotifyReportSelected:
            OnReportedBySelected();
            break;
        case kDefectNotifyAddRecipients:
            AddNotifyRecipients();
            break;
        case kDefectNotifyRemoveRecipients:
            RemoveNotifyRecipients();
            break;
        case kDefectNotifyViewTestConfig:
            OpenTestConfiguration();
            break;
        case kDefectNotifyViewFoundBy:
            OpenFoundByContact();
            break;
        case kDefectNotifyFindCustomer:
            FindFoundByCustomer();
            break;
        case kDefectNotifySelectionChanged:
            // For this notice result is read, not written: it carries the ID of the table whose
            // selection changed. Null or another control's ID is ignored.
            if (result != nullptr && *result == kIdDefectEventTable) {
                OnEventSelectionChanged();
            } else if (result != nullptr && *result == kIdDefectAttachmentTable) {
                UpdateAttachmentButtons();
            }
            break;
        default:
            break;
    }
}

void CDefectView::OnEventSelectionChanged() {
    // The notes stay as they are unless the workflow page, its table and the right are all there.
    if (m_pWorkflowPage == nullptr || m_pEventTable == nullptr || !HasRight(80)) {
        return;
    }
    const CDefectEvent* event = m_pEventTable->GetSelectedEvent();
    const bool shown = event != nullptr && IsEventNotesVisible(event);
    if (m_pNotesLabel != nullptr) {
        m_pNotesLabel->setVisible(shown);
    }
    if (m_pNotes != nullptr) {
        m_pNotes->setVisible(shown);
        // Hiding alone would leave the previous event's notes in the control, so the text is
        // cleared as well.
        m_pNotes->setPlainText(shown ? NBToQString(event->GetNotes()) : QString());
    }
}

// ---------------------------------------------------------------- notify recipients

void CDefectView::AddNotifyRecipients() {
    CDefect* defect = GetDefect();
    if (defect == nullptr) {
        return;
    }
    // An issue may come without a list; it gets one here because the dialog needs an array to work
    // on.
    if (defect->GetNotifyList() == nullptr) {
        defect->SetNotifyList(std::make_unique<CAdvDynamicArray>(4));
    }
    CAdvDynamicArray* recipients = defect->GetNotifyList();
    // Checked before the dialog opens, so a full list costs the user no wasted selection.
    if (static_cast<int32_t>(recipients->GetCount()) >= kDefectMaxNotifyEntries) {
        NBMessageBox(kDefectNotifyFull, kMbOk | kMbIconExclamation);
        return;
    }
    QPointer<CDefectView> alive(this);
    CGetMailRecipientsDlg dialog(window());
    // The dialog is handed the issue's own list, not a copy, which is why nothing is copied back
    // after OK and the page is simply refilled from it.
    dialog.SetTarget(GetDocument(), recipients, true);
    // The modal dialog can outlast this window, so the guard is tested before any member is
    // touched.
    if (NBRunModal(dialog) != kIdOk || alive.isNull()) {
        return;
    }
    if (HasRight(79) && m_pNotifyPage != nullptr) {
        ShowNotifyList();
    }
}

void CDefectView::ShowNotifyList() {
    const CDefect* defect = GetDefect();
    if (m_pNotifyList == nullptr || defect == nullptr) {
        return;
    }
    const CAdvDynamicArray* list = defect->GetNotifyList();
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    // Sorted by name as the menus are; the id stays each row's data.
    CNBSortedItems names;
    // Entries count from 1. A missing list skips the loop, and the control is then given no rows.
    for (uint32_t i = 1; list != nullptr && i <= list->GetCount(); ++i) {
        const auto id = static_cast<int32_t>(list->ValueAt(i));
        // An entry of -1 names no user and gets no row.
        if (id == -1) {
            continue;
        }
        CNBString name;
        // Without a lookup the name stays empty, but the recipient is still added under its ID.
        if (lookup != nullptr) {
            lookup->GetUserName(name, id);
        }
        names.Add(id, name.GetText());
    }
    CNBDropdownData sorted;
    sorted.AddItemsSorted(names);
    std::vector<CNBIdTextModel::Row> rows;
    rows.reserve(static_cast<size_t>(sorted.GetCount()));
    for (int32_t i = 1; i <= sorted.GetCount(); ++i) {
        const CNBString* text = sorted.GetItemTextPtr(i);
        rows.push_back({sorted.GetItemId(i), text != nullptr ? NBToQString(*text) : QString()});
    }
    m_pNotifyList->GetItemModel()->Assign(std::move(rows));
}

void CDefectView::RemoveNotifyRecipients() {
    CDefect* defect = GetDefect();
    if (m_pNotifyPage == nullptr || m_pNotifyList == nullptr || !HasRight(79) ||
        defect == nullptr || defect->GetNotifyList() == nullptr) {
        return;
    }
    CAdvDynamicArray* list = defect->GetNotifyList();
    bool changed = false;
    // Goes from the last row to the first, so a removal does not shift the rows still to be
    // visited: with rows 1 and 3 selected, 3 goes first and 1 keeps its place.
    for (int32_t row = m_pNotifyList->GetCount() - 1; row >= 0; --row) {
        // IsItemSelected counts from 1 while GetItemId and this loop count from 0, hence the + 1.
        if (!m_pNotifyList->IsItemSelected(row + 1)) {
            continue;
        }
        // The row's own id, not the first entry with the same name: two
        // recipients may share one.
        const int32_t id = m_pNotifyList->GetItemId(row);
        m_pNotifyList->RemoveItemById(id);
        const int32_t key = id;
        // The search compares the bytes behind the pointer, so it is given the address and size of
        // a 32-bit ID. Positions start at 1, and 0 means not found.
        const ArrayIndexT at = list->IndexOf(&key, sizeof(key));
        if (at != 0) {
            list->RemoveItems(1, at);
            changed = true;
        }
    }
    (void)changed;
}

// ---------------------------------------------------------------- records the Detail page names

void CDefectView::OpenTestConfiguration() {
    CHVDoc* document = GetDocument();
    // An empty box has no choice to open, and the user needs at least one of the two rights for
    // this kind of record.
    if (document == nullptr || m_pTestConfig == nullptr || m_pTestConfig->count() == 0 ||
        !(HasRight(15) || HasRight(16))) {
        return;
    }
    const int32_t id = m_pTestConfig->GetSelectedId();
    if (id == kDefectConfigOther || id == kDefectConfigNone) {
        return;
    }
    // Only right 16 allows editing: with right 15 alone the configuration opens for viewing, even
    // from an issue being edited.
    OpenDefectRecordWindow(*document, kItemKindSystem, DefectOpeningMode(GetMode(), HasRight(16)),
                           id);
}

void CDefectView::OpenFoundByContact() {
    CHVDoc* document = GetDocument();
    const CDefect* defect = GetDefect();
    const CReportedByRecord* record =
        defect != nullptr ? defect->GetReportedByRecord(m_nCurrentReportedBy) : nullptr;
    if (document == nullptr || document->GetLookup() == nullptr || record == nullptr) {
        return;
    }
    const int32_t id = record->GetFoundByID();
    const CUserBase* contact = document->GetLookup()->FindUser(id);
    // The report may name no contact, or one the lookup does not know; there is then nothing to
    // open.
    if (contact == nullptr) {
        return;
    }
    // Customers and users each have their own pair of rights. Either one opens the record, but
    // only the second of the pair (58 or 7) is passed on as the edit right.
    if (contact->IsCustomer()) {
        if (HasRight(57) || HasRight(58)) {
            OpenDefectRecordWindow(*document, kItemKindCustomer,
                                   DefectOpeningMode(GetMode(), HasRight(58)), id);
        }
    } else if (HasRight(6) || HasRight(7)) {
        OpenDefectRecordWindow(*document, kItemKindUser, DefectOpeningMode(GetMode(), HasRight(7)),
                               id);
    }
}

void CDefectView::OpenLinkedIssue(int32_t issueId, int32_t issueNumber) {
    CHVDoc* document = GetDocument();
    // A link back to this same issue opens nothing, and neither does one whose number is -1 or -2.
    if (document == nullptr || GetDBDoc() == nullptr || GetDBDoc()->GetSecurity() == nullptr ||
        issueId == GetRecordId() || issueNumber == -1 || issueNumber == -2) {
        return;
    }
    const CUserDisplaySettings* settings = document->GetUserDisplaySettings();
    // Editing takes both the user's double-click setting and right 3. If either is missing, right
    // 2 decides on viewing, so a user who prefers editing but may not edit still sees the issue.
    // The mode of this window plays no part.
    if (settings != nullptr && settings->GetDoubleClickEdits() && HasRight(3)) {
        OpenDefectRecordWindow(*document, kItemKindDefect, kItemModeEdit, issueId);
    } else if (HasRight(2)) {
        OpenDefectRecordWindow(*document, kItemKindDefect, kItemModeView, issueId);
    }
}

// ---------------------------------------------------------------- printing

namespace {

// One description for printing and preview, so both use the same report kind, options and title.
SItemRecordPrint DefectPrint(int32_t id) {
    return {kItemKindDefect,   id,   kReportShowDefects, CLocalOptions::kDefect,
            kDefectPrintTitle, false};
}

}  // namespace

void CDefectView::PrintRecord() {
    // Works from the record's ID and not from the window's controls; OnCommand calls it in view
    // mode only.
    NBPrintItemRecord(*this, GetDocument(), DefectPrint(GetRecordId()), kDefectPrintChoice);
}

void CDefectView::PrintPreviewRecord() {
    NBPreviewItemRecord(*this, GetDocument(), DefectPrint(GetRecordId()));
}

void CDefectView::FindFoundByCustomer() {
    CDBDoc* document = GetDBDoc();
    if (document == nullptr || m_pFoundBy == nullptr) {
        return;
    }
    // Mode 3 asks as edit and view do.
    const int16_t kind = GetMode() == kItemModeAdd ? kFieldSecurityAdd : kFieldSecurityEdit;
    const CFieldSecurityList* security = document->GetFieldSecurity();
    // Without a security list the company column is shown; with one, only the hidden level takes
    // it away, and a read-only field still shows.
    const bool showCompany =
        security == nullptr ||
        security->GetAccessLevel(kDefectCompanyField, kind) != kFieldAccessHidden;
    QPointer<CDefectView> alive(this);
    CFindCustomerDlg find(window());
    find.Init(document, document->GetLookup(), "Select", showCompany, true);
    // OK without a chosen customer gives -1 and changes nothing. The guard comes before it, as the
    // window may be gone when the dialog returns.
    if (NBRunModal(find) != kIdOk || alive.isNull() || find.GetSelectedId() == -1) {
        return;
    }
    // Kept so the box can go back to its old choice if it does not hold the customer found.
    const int32_t previous = m_pFoundBy->GetSelectedId();
    if (!m_pFoundBy->SelectId(find.GetSelectedId())) {
        m_pFoundBy->SelectId(previous);
        return;
    }
    // Choosing in code is followed by the same notice an edit on the page gives, so the record and
    // its list entry take up the new contact. That case does not read result, so null will do.
    OnPageNotify(kDefectNotifyReportFieldChanged, nullptr);
}

// ---------------------------------------------------------------- reply to submitter

CNBString CDefectView::QuoteDescription(const char* text) {
    // Marks each line of the text with ">": "a\nb" becomes ">a\n>b" and a blank line follows.
    // "a\n" gets a single mark, since no line comes after its line feed. Null or empty text gives
    // an empty string without a mark.
    std::string quoted;
    const std::string description = text != nullptr ? text : "";
    if (description.empty()) {
        return CNBString();
    }
    quoted.push_back('>');
    for (size_t i = 0; i < description.size(); ++i) {
        quoted.push_back(description[i]);
        // A line feed that ends the text opens no further line.
        if (description[i] == '\n' && i + 1 < description.size()) {
            quoted.push_back('>');
        }
    }
    quoted.append("\r\n\r\n");
    return CNBString(quoted.c_str());
}

void CDefectView::ReplyToSubmitter() {
    CDefect* defect = GetDefect();
    CHVDoc* document = GetDocument();
    if (defect == nullptr || document == nullptr) {
        return;
    }
    // Brings the page's unsaved input into the record first, so the contact and description used
    // below are those on display.
    CollectReportedByRecord(m_nCurrentReportedBy);
    CAdvDynamicArray recipients(4);
    const CNBLookup* lookup = document->GetLookup();
    const int16_t count = defect->GetReportedByCount();
    for (int32_t r = 1; r <= count; ++r) {
        const CReportedByRecord* record = defect->GetReportedByRecord(r);
        const int32_t id = record != nullptr ? record->GetFoundByID() : -1;
        // A report without a contact has -1 or 0 here and adds no recipient.
        if (id == -1 || id == 0 || lookup == nullptr) {
            continue;
        }
        const CUserBase* contact = lookup->FindUser(id);
        if (contact != nullptr && contact->CanReceiveEmail(false)) {
            recipients.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
        }
    }
    // The loop adds at most one entry per report, so fewer entries than reports means that some
    // contact could not be written to. An issue without reports gives 0 < 0 and no message.
    if (static_cast<int32_t>(recipients.GetCount()) < count) {
        // One report with no recipient gets the first text; three reports with two recipients get
        // the second. The mail dialog opens in both cases, so recipients can be added by hand.
        NBMessageBox(count == 1 && recipients.GetCount() == 0 ? kDefectReplyOneMissing
                                                              : kDefectReplySomeMissing,
                     kMbOk | kMbIconExclamation);
    }
    CNBString subject("Re: ");
    subject.Append(defect->GetSummary().GetText());
    // Only the first report's description is quoted, although the recipients come from all of
    // them.
    const CReportedByRecord* first = defect->GetReportedByRecord(1);
    const CNBString body =
        first != nullptr ? QuoteDescription(first->GetDescription().GetText()) : CNBString();
    QPointer<CDefectView> alive(this);
    CSendMailDlg dialog(window());
    // The dialog works on the local array, so recipients added or removed there are the ones
    // SendEmail gets after OK.
    dialog.SetTarget(document, &recipients);
    dialog.SetSubject(subject.GetText());
    dialog.SetMessage(body.GetText());
    if (dialog.DoModal() != kIdOk || alive.isNull()) {
        return;
    }
    // Subject and message are read back from the dialog, as the user may have changed the proposed
    // texts.
    document->SendEmail(&recipients, dialog.GetSubject(), dialog.GetMessage());
}
