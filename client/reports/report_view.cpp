/*
 * Shows, edits, checks and prints one report. The view itself handles name, title and sharing;
 * everything else belongs to a per-kind view whose pages sit on the view's tab control. Setup
 * creates or clones the record and lets the base show it; DisplayRecord then builds or reuses the
 * kind view and fills the controls. CollectRecord writes the controls back into a report, and
 * ValidateRecord checks the view's record before asking the pages. Page changes and message boxes
 * may end with the view deleted, so code that continues after them tests a QPointer first.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "client/reports/item_record_print.h"
#include "client/reports/report_view.h"

#include "client/reports/report_list_window.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/view_frame.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

namespace {

constexpr int32_t kReportPrintChoice = 2;
constexpr char kReportPrintTitle[] = "Reports";

// Lays out the controls in dialog units. InitializeView finds them again by id and by class, so an
// id or class changed here must be changed there too.
void BuildReportView(QWidget& view) {
    const CNBDialogUnits units(view.font());
    const auto place = [&](QWidget* control, int32_t id, QRect rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
        return control;
    };
    const auto label = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new QLabel(QString::fromLatin1(text), &view);
        made->setTextFormat(Qt::PlainText);
        return place(made, id, rect);
    };
    const auto button = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBButton(&view);
        made->setText(QString::fromLatin1(text));
        // place returns the very widget it was given, so casting back to the button class is
        // sound.
        return static_cast<CNBButton*>(place(made, id, rect));
    };
    label(kIdReportNameLabel, "Name:", QRect(7, 9, 30, 8));
    place(new QLineEdit(&view), kIdReportName, QRect(40, 7, 150, 12));
    label(kIdReportShareLabel, "Share:", QRect(200, 9, 24, 8));
    place(new CNBDropdownDataMenu(&view), kIdReportShare, QRect(226, 7, 217, 12));
    label(kIdReportTitleLabel, "Title:", QRect(7, 25, 30, 8));
    place(new QLineEdit(&view), kIdReportTitle, QRect(40, 23, 403, 12));
    place(new CNBTabCtrl(&view), kIdItemTabs, QRect(7, 42, 436, 250));
    button(kIdItemPrevious, "", QRect(7, 298, 14, 14));
    button(kIdItemNext, "", QRect(23, 298, 14, 14));
    button(kIdItemLockedBy, "", QRect(313, 298, 14, 14));
    button(kIdItemSave, "OK", QRect(331, 298, 54, 14))->setDefault(true);
    button(kIdItemCancel, "Cancel", QRect(389, 298, 54, 14));
}

SItemRecordPrint ReportPrint(int32_t id) {
    return {kItemKindReport,   id,   kReportShowReports, CLocalOptions::kReport,
            kReportPrintTitle, false};
}

}  // namespace

// ---------------------------------------------------------------- set-up

CReportView::CReportView(int16_t kind) : m_nKind(kind) {}

CReportView::~CReportView() {
    // The pages go with the view that fans out to them, before the base
    // deletes what is left on the tab control.
    DropKindView();
}

// Null without a document and also for a document of another class, so callers must test it.
CDBDoc* CReportView::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(GetDocument());
}

CReport* CReportView::GetReport() const {
    return dynamic_cast<CReport*>(GetRecord());
}

// A missing document or missing security counts as not having the right.
bool CReportView::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

void CReportView::InitializeView() {
    CItemDlgView::InitializeView();
    m_pName = qobject_cast<QLineEdit*>(NBFindControl(this, kIdReportName));
    m_pTitle = qobject_cast<QLineEdit*>(NBFindControl(this, kIdReportTitle));
    m_pShareLabel = qobject_cast<QLabel*>(NBFindControl(this, kIdReportShareLabel));
    m_pShare = qobject_cast<CNBDropdownDataMenu*>(NBFindControl(this, kIdReportShare));
    if (m_pName == nullptr || m_pTitle == nullptr || m_pShareLabel == nullptr ||
        m_pShare == nullptr) {
        return;
    }
    m_pName->setMaxLength(kReportNameLimit);
    m_pTitle->setMaxLength(kReportTitleLimit);
    CNBLookup::FillAllSharingDropdown(m_shareData);
    m_pShare->LoadDropdownData(&m_shareData);
    // The per-kind view learns of a new tab before the framework shows it.
    if (auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl())) {
        // Drops earlier connections of this signal to the view, so that a tab change reaches
        // OnTabSelChange once, through the handler below.
        QObject::disconnect(tabs, &CNBTabCtrl::SelChange, this, nullptr);
        QObject::connect(tabs, &CNBTabCtrl::SelChange, this, [this](int32_t index) {
            // Adding and removing pages can change the current tab. While that goes on the kind
            // view is incomplete, so the signal is ignored.
            if (m_bBuildingKind) {
                return;
            }
            if (m_pKindView != nullptr) {
                // Leaving a page runs the page's own code, during which the view may be deleted;
                // its members may be touched afterwards only if the pointer still holds.
                QPointer<CReportView> alive(this);
                const bool left = m_pKindView->ChangePage(index);
                // A page that refuses to be left stops the change here, before the framework hears
                // of it.
                if (alive.isNull() || !left) {
                    return;
                }
            }
            OnTabSelChange(index);
        });
    }
}

QWidget* CReportView::GetFirstFocusControl() {
    return m_pName;
}

// Prepares the record before the base's Setup, because the base shows it and DisplayRecord needs
// it in place.
void CReportView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                        bool ownsNavigation, const CItemToZaziz* record) {
    // Document and mode come first: CreateNewRecord takes the new report's owner from the
    // document.
    SetDocument(document);
    SetRecordKind(kItemKindReport);
    SetMode(mode);
    if (mode == kItemModeAdd || mode == kItemModeAddOnce) {
        // A report type in the extra data overrides the kind given to the constructor; 0 means
        // none was given.
        if (const int32_t type = GetExtraData().GetReportType(); type != 0) {
            m_nKind = static_cast<int16_t>(type);
        }
        CreateNewRecord();
    } else if (const auto* report = dynamic_cast<const CReport*>(record)) {
        // Edits go to a copy, so the caller's report stays as it was. A null record or one of
        // another class sets nothing here.
        SetRecord(report->CloneReport());
    }
    if (const CReport* report = GetReport()) {
        m_idOwner = report->GetOwnerId();
        m_nSharing = report->GetAccessStat();
        // A kind of 0 means the window was opened without knowing it, and the report supplies it.
        // A kind already set is left alone.
        if (m_nKind == 0) {
            m_nKind = report->GetReportKind();
        }
    }
    // The base clones only when it holds no record: the view's copy stays.
    // It shows the record too.
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, nullptr);
}

void CReportView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
    // The kind's title follows the base's mode text, so m_nKind must be up to date before a title
    // is made.
    text.Append(NBReportKindTitle(m_nKind));
}

// Replaces the view's record with an empty report of the current kind, owned by the user and
// private. The owner and sharing are also kept in members, from which CollectRecord and
// ClearControls later take them.
void CReportView::CreateNewRecord() {
    std::unique_ptr<CReport> report = CReportList::CreateReport(m_nKind);
    if (report == nullptr) {
        // A kind that yields no report leaves the view without a record, and DisplayRecord then
        // does nothing.
        SetRecord(nullptr);
        return;
    }
    // -1 marks a report that has no stored id yet.
    report->SetRecordID(-1);
    m_idOwner = GetDocument() != nullptr ? GetDocument()->GetUserID() : 0;
    m_nSharing = kReportPrivate;
    report->SetOwnerId(m_idOwner);
    report->SetAccessStat(m_nSharing);
    // A new trend report counts every state event of an issue; stored ones
    // keep what they were saved with.
    if (auto* trend = dynamic_cast<CTrendReport*>(report.get())) {
        trend->SetIncludeAllStates(true);
    }
    SetRecord(std::move(report));
}

// ---------------------------------------------------------------- the per-kind view

void CReportView::DropKindView() {
    // Fetched first but used last: the kind view goes before the tabs are emptied, so the pages
    // outlive it for a moment.
    CCustomTabCtrl* tabs = GetTabCtrl();
    if (m_pKindView != nullptr) {
        // A page asked to be left while it goes must not reach its view.
        for (CReportTab* page : m_pKindView->GetPages()) {
            page->SetReportView(nullptr);
        }
        // The pages are deleted further down through the tab control, so the kind view must give
        // up its list of them before it is destroyed.
        m_pKindView->ForgetPages();
        m_pKindView->hide();
        m_pKindView->setEnabled(false);
        m_pKindView.reset();
    }
    if (tabs == nullptr) {
        return;
    }
    // Removing tabs changes the current one; the flag keeps the tab handler quiet meanwhile.
    m_bBuildingKind = true;
    // From the last tab to the first, so that removing one does not shift the indexes still to
    // come.
    for (int32_t i = tabs->GetItemCount() - 1; i >= 0; --i) {
        // A QPointer turns null if removing the tab already deleted the page, and deleting null
        // does nothing.
        QPointer<QWidget> page = tabs->GetPage(i);
        tabs->RemovePage(i);
        delete page.data();
    }
    m_bBuildingKind = false;
}

// Makes the kind view match the kind. The same kind keeps its view and pages and is just told it
// is ready; another kind drops the old view, builds a new one and renews the window title.
void CReportView::SetReportKind(int16_t kind) {
    if (m_pKindView != nullptr && m_pKindView->GetKind() == kind) {
        m_pKindView->NotifyReady();
        return;
    }
    DropKindView();
    m_nKind = kind;
    std::unique_ptr<CReportViewBase> made = NBCreateReportKindView(kind);
    // When no view can be made for the kind, the window still works with its name, title and
    // sharing controls.
    if (made != nullptr && made->Create(this, kReportKindViewTemplate)) {
        m_pKindView = std::move(made);
        // InitializeView adds the pages, and the tab changes this causes must not reach a
        // half-built view.
        m_bBuildingKind = true;
        m_pKindView->InitializeView();
        m_bBuildingKind = false;
        const QSize own = m_pKindView->size();
        // QRect's bottom is the last row inside the rectangle, so one is added to get the first
        // row below the title.
        const int32_t titleBottom = m_pTitle != nullptr ? m_pTitle->geometry().bottom() + 1 : 0;
        // Leaves a margin of 15 pixels left and right, so a width of 436 becomes 406. The height
        // loses 66: the 51 the view is moved below the title and 15 at the bottom.
        m_pKindView->setGeometry(15, titleBottom + 51, own.width() - 30, own.height() - 66);
        // It holds no controls of its own: the tab control and its pages
        // stay on top of it and take the mouse.
        m_pKindView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pKindView->lower();
        m_pKindView->show();
        if (m_pTitle != nullptr) {
            QWidget::setTabOrder(m_pTitle, m_pKindView.get());
        }
        // Document, mode and lock are told before the tabs are initialized, so the pages start out
        // knowing them.
        m_pKindView->Setup(GetDBDoc(), GetMode(), IsLockedByOther(), kind);
        InitializeTabs();
        // The first tab is the current page, so leaving it asks it first.
        if (CCustomTabCtrl* tabs = GetTabCtrl(); tabs != nullptr && tabs->GetCurSel() >= 0) {
            QPointer<CReportView> alive(this);
            m_pKindView->ChangePage(tabs->GetCurSel());
            // The change can delete this view or drop the kind view, and both are used below.
            if (alive.isNull() || m_pKindView == nullptr) {
                return;
            }
        }
    }
    CNBString title;
    // Made after m_nKind has its new value, since the title names the kind.
    GetModeText(GetMode(), title);
    if (GetHost() != nullptr) {
        GetHost()->SetHostTitle(title.GetText());
    }
    if (m_pKindView != nullptr) {
        m_pKindView->NotifyReady();
    }
}

void CReportView::InitializeTabs() {
    if (m_pKindView != nullptr) {
        m_pKindView->InitializeTabs();
    }
}

// ---------------------------------------------------------------- the record

void CReportView::DisplayRecord() {
    CReport* report = GetReport();
    if (report == nullptr || m_pName == nullptr) {
        return;
    }
    // The report shown before may already be gone, so the pages get the current one before
    // SetReportKind, which can call into them.
    if (m_pKindView != nullptr) {
        m_pKindView->ReplaceShownReport(report);
    }
    QPointer<CReportView> alive(this);
    SetReportKind(report->GetReportKind());
    // Page code ran in between, so the view is tested first and the report is fetched again
    // instead of trusting the old pointer.
    if (alive.isNull() || (report = GetReport()) == nullptr) {
        return;
    }
    TakeSnapshot();
    m_idOwner = report->GetOwnerId();
    m_nSharing = report->GetAccessStat();
    // The sharing controls are hidden from users who do not own the report.
    const bool owner = GetDocument() != nullptr && m_idOwner == GetDocument()->GetUserID();
    m_pShareLabel->setVisible(owner);
    m_pShare->setVisible(owner);
    // Selected even when hidden: CollectRecord reads this list whoever the owner is, and so writes
    // the stored sharing back.
    m_pShare->SelectId(m_nSharing);
    m_pName->setText(NBToQString(report->GetName()));
    m_pTitle->setText(NBToQString(report->GetTitle()));
    if (m_pKindView != nullptr) {
        m_pKindView->ShowReport(report);
        if (alive.isNull()) {
            return;
        }
    }
    NoteShownTexts();
    // In view mode the focus stays where it is, as there is nothing to type.
    if (GetMode() != kItemModeView) {
        m_pName->setFocus();
        m_pName->selectAll();
    }
    // Comes last, so that the enabling also covers what the pages have just been filled with.
    UpdateControlStates();
}

// Writes the controls into the record given, which need not be the view's own. A record that is no
// report comes back unchanged.
CItemToZaziz* CReportView::CollectRecord(CItemToZaziz* record) {
    auto* report = dynamic_cast<CReport*>(record);
    if (report == nullptr || m_pName == nullptr) {
        return record;
    }
    report->SetName(NBFromQString(m_pName->text().left(kReportTitleLimit)).GetText());
    report->SetTitle(NBFromQString(m_pTitle->text().left(kReportTitleLimit)).GetText());
    if (m_pKindView != nullptr) {
        m_pKindView->CollectReport(report);
    }
    // The owner is written for new reports alone; editing leaves a stored report's owner as it is.
    if (GetMode() == kItemModeAdd || GetMode() == kItemModeAddOnce) {
        report->SetOwnerId(m_idOwner);
    }
    // Without a selection the report keeps its sharing.
    if (const int32_t shared = m_pShare->GetSelectedId(); shared > 0) {
        report->SetAccessStat(static_cast<int16_t>(shared));
    }
    return record;
}

// Checks name, title and then the pages, and stops at the first refusal so that the user sees one
// message at a time. The name and title come from the record and not from the boxes, so the
// controls must have been collected first.
bool CReportView::ValidateRecord() {
    const CReport* report = GetReport();
    if (report == nullptr) {
        return false;
    }
    // Returns true when the text is refused. Trimming works on a copy: a name of three blanks
    // counts as empty, while the report's own text is not altered.
    const auto refuse = [](const CNBString& text, const char* message, QLineEdit* box) {
        CNBString trimmed(text.GetText());
        trimmed.Trim();
        if (!trimmed.IsEmpty()) {
            return false;
        }
        // The box may be deleted while the message is up, so it gets the focus only if it still
        // exists.
        QPointer<QLineEdit> alive(box);
        NBMessageBox(message, kMbOk | kMbIconExclamation);
        if (!alive.isNull()) {
            alive->setFocus();
        }
        return true;
    };
    QPointer<CReportView> alive(this);
    if (refuse(report->GetName(), kReportNameMissing, m_pName)) {
        return false;
    }
    if (alive.isNull() || (report = GetReport()) == nullptr ||
        refuse(report->GetTitle(), kReportTitleMissing, m_pTitle)) {
        return false;
    }
    // A report whose kind has no view passes on its name and title alone.
    return alive.isNull() || m_pKindView == nullptr || m_pKindView->Validate();
}

bool CReportView::IsRecordChanged() {
    return DiffersFromSnapshot();
}

void CReportView::ClearControls() {
    if (m_pName == nullptr) {
        return;
    }
    m_pName->clear();
    m_pTitle->clear();
    // Sharing goes back to the current record's value and not to an empty choice.
    m_pShare->SelectId(m_nSharing);
    // A move to another record has freed the one the pages showed. Pages
    // of another kind are not cleared, nor may they read a report not
    // theirs: the display replaces them.
    CReport* report = GetReport();
    if (m_pKindView != nullptr && report != nullptr &&
        report->GetReportKind() == m_pKindView->GetKind()) {
        // The pages get the new report before they are cleared, because clearing may read it.
        m_pKindView->ReplaceShownReport(report);
        m_pKindView->ClearControls();
    } else if (m_pKindView != nullptr) {
        // Null keeps pages of another kind from using the old report until DisplayRecord replaces
        // them.
        m_pKindView->ReplaceShownReport(nullptr);
    }
    m_pName->setFocus();
}

void CReportView::OnRecordAdded() {
    // Only the plain add mode goes on to a further new report; add-once and the other modes keep
    // their record.
    if (GetMode() != kItemModeAdd) {
        return;
    }
    CreateNewRecord();
    // The framework clears and shows it after the save.
    if (m_pKindView != nullptr) {
        // CreateNewRecord has replaced the saved report, so the pages' pointer to it must be
        // renewed at once.
        m_pKindView->ReplaceShownReport(GetReport());
    }
}

void CReportView::UpdateControlStates() {
    if (m_pName == nullptr) {
        return;
    }
    const bool editable = !IsReadOnly();
    m_pName->setEnabled(editable);
    m_pTitle->setEnabled(editable);
    // Sharing needs a right of its own on top of being able to edit.
    const bool share = editable && HasRight(kReportRightMarkShared);
    m_pShareLabel->setEnabled(share);
    m_pShare->setEnabled(share);
    if (m_pKindView != nullptr) {
        m_pKindView->EnableControls();
    }
}

void CReportView::OnLookupsChanged(int32_t flags) {
    // Without a kind view there is nothing to refresh: the sharing list is filled once, in
    // InitializeView.
    if (m_pKindView != nullptr) {
        m_pKindView->NotifyLookupsChanged(flags, GetReport());
    }
}

// ---------------------------------------------------------------- commands

void CReportView::PrintRecord() {
    NBPrintItemRecord(*this, GetDocument(), ReportPrint(GetRecordId()), kReportPrintChoice);
}

void CReportView::PrintPreviewRecord() {
    NBPreviewItemRecord(*this, GetDocument(), ReportPrint(GetRecordId()));
}

// Print is consumed in every mode but prints in view mode alone, so the base does not get to
// handle it while a report is being edited. OnUpdateCommand enables it by the same test, and the
// two must agree.
bool CReportView::OnCommand(int32_t id) {
    if (id == kIdItemPrint) {
        if (GetMode() == kItemModeView) {
            PrintRecord();
        }
        return true;
    }
    return CItemDlgView::OnCommand(id);
}

bool CReportView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (id == kIdItemPrint) {
        rule.bEnabled = GetMode() == kItemModeView;
        return true;
    }
    return CItemDlgView::OnUpdateCommand(id, rule);
}

// Null in the add modes, for which there is no help topic.
const char* CReportView::GetHelpMessageTopic() const {
    switch (GetMode()) {
        case kItemModeView:
            return kReportHelpView;
        case kItemModeEdit:
            return kReportHelpEdit;
        default:
            return nullptr;
    }
}

void CReportView::keyPressEvent(QKeyEvent* event) {
    // F1 with a modifier key goes to the base like any other key.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (const char* topic = GetHelpMessageTopic()) {
            NBWinHelp(topic);
        }
        // Accepted even when there is no topic, so the key does not travel on to the parent
        // widget.
        event->accept();
        return;
    }
    CItemDlgView::keyPressEvent(event);
}

// ---------------------------------------------------------------- the frame

CReportViewWindow::CReportViewWindow(CHVDoc& document, int16_t kind)
    : CItemDlgBase(document), m_view(kind) {
    SetViewTemplateId(kReportViewTemplate);
    SetPositionValueName(kReportPositionName);
}

CReportViewWindow::~CReportViewWindow() = default;

// Registers the window without any kind views, so that others can be registered for it, as the
// page tests do.
void NBRegisterReportWindowFrame() {
    NBRegisterTemplate(kReportViewTemplate, {"Report", QSize(450, 318), BuildReportView});
    // The per-kind view holds no controls; its pages live on the tab control.
    NBRegisterTemplate(kReportKindViewTemplate, {"", QSize(436, 250), [](QWidget&) {}});
    // The item type passed by the factory is the report kind. With 0, Setup takes the kind from
    // the report it is given.
    NBGetWindowFactory().SetItemCreator(kItemKindReport, [](CHVDoc& document, int32_t type) {
        return new CReportViewWindow(document, static_cast<int16_t>(type));
    });
}

// Registers all that report windows need: the frame, the report list and the views of the four
// kinds.
void NBRegisterReportWindows() {
    NBRegisterReportWindowFrame();
    NBRegisterReportListWindow();
    NBRegisterDetailReportView();
    NBRegisterDistribReportView();
    NBRegisterListReportView();
    NBRegisterTrendReportView();
}
