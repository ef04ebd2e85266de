/*
 * Keeps a registry of creators by report kind and implements the per-kind view and the base of its
 * pages. The view passes an operation on by walking its page list, which AddPage fills in tab
 * order. That list holds plain pointers: the item view deletes the pages, so ForgetPages has to
 * follow their destruction. Leaving a tab runs through LeaveCurrentPage, whether the tab control
 * asks first through CanLeavePage or ChangePage reports the new selection.
 */
#include <algorithm>
#include <map>
#include <utility>

#include "client/reports/report_view.h"
#include "client/shell/bases/view_frame.h"
#include "client/shell/db_doc.h"
#include "client/windows/items/item_tab_ctrl.h"

// ---------------------------------------------------------------- kinds

const char* NBReportKindTitle(int16_t kind) {
    switch (kind) {
        case kReportKindDetail:
            return "Detail Report";
        case kReportKindDistrib:
            return "Distribution Report";
        case kReportKindList:
            return "List Report";
        case kReportKindTrend:
            return "Trend Report";
        default:
            return "";
    }
}

namespace {

// A function-local static is built on first use, so registering works however early it is called.
std::map<int16_t, CReportKindViewCreator>& KindViewCreators() {
    static std::map<int16_t, CReportKindViewCreator> creators;
    return creators;
}

}  // namespace

void NBRegisterReportKindView(int16_t kind, CReportKindViewCreator creator) {
    // Registering a kind again replaces its earlier creator.
    KindViewCreators()[kind] = std::move(creator);
}

std::unique_ptr<CReportViewBase> NBCreateReportKindView(int16_t kind) {
    const auto found = KindViewCreators().find(kind);
    // An empty creator counts as not registered; calling it would throw std::bad_function_call.
    if (found == KindViewCreators().end() || !found->second) {
        return nullptr;
    }
    return found->second();
}

// ---------------------------------------------------------------- the per-kind view

CReportViewBase::CReportViewBase() = default;

CReportViewBase::~CReportViewBase() = default;

void CReportViewBase::InitializeView() {
    // Tab moves from the title box into the pages and on.
    setFocusPolicy(Qt::NoFocus);
}

bool CReportViewBase::Create(QWidget* parent, int32_t templateId) {
    return CreateFromTemplate(templateId, nullptr, parent, kFixed, kFixed);
}

void CReportViewBase::Setup(CDBDoc* document, int16_t mode, bool lockedByOther, int16_t kind) {
    m_pDocument = document;
    m_nMode = mode;
    m_bLockedByOther = lockedByOther;
    m_nKind = kind;
    // Only pages already added are reached. AddPage gives a page its view but no document or mode,
    // so a page added later needs another Setup.
    for (CReportTab* page : m_pages) {
        page->SetDocumentAndMode(document, mode);
    }
}

void CReportViewBase::SetShownReport(CReport* report) {
    // Changes the pointer only; no page is told, unlike in ReplaceShownReport and ShowReport.
    m_pShownReport = report;
}

void CReportViewBase::ReplaceShownReport(CReport* report) {
    m_pShownReport = report;
    // Always: a new clone may sit where the deleted one was.
    for (CReportTab* page : m_pages) {
        page->ForgetReport();
    }
}

void CReportViewBase::ShowReport(CReport* report) {
    m_pShownReport = report;
    for (CReportTab* page : m_pages) {
        page->ShowReport(report);
    }
}

int32_t CReportViewBase::CollectReport(CReport* report) {
    // The pages write into the same report in tab order, and their return values are ignored.
    for (CReportTab* page : m_pages) {
        page->CollectReport(report);
    }
    return 0;
}

void CReportViewBase::ClearControls() {
    for (CReportTab* page : m_pages) {
        page->ClearControls();
    }
}

bool CReportViewBase::Validate() {
    // With no pages this is true. It does not touch the current page's visit state, so OnLeavePage
    // is still due afterwards.
    return std::all_of(m_pages.begin(), m_pages.end(),
                       [](CReportTab* page) { return page->Validate(); });
}

void CReportViewBase::InitializeTabs() {
    for (CReportTab* page : m_pages) {
        page->InitControls();
    }
}

void CReportViewBase::EnableControls() {
    for (CReportTab* page : m_pages) {
        page->EnableControls();
    }
}

void CReportViewBase::NotifyReady() {
    for (CReportTab* page : m_pages) {
        page->OnViewReady();
    }
}

bool CReportViewBase::SelectPage(CReportTab* page) {
    CItemDlgView* itemView = GetItemView();
    CCustomTabCtrl* tabs = itemView != nullptr ? itemView->GetTabCtrl() : nullptr;
    if (tabs == nullptr || page == nullptr) {
        return false;
    }
    // Searches the tab control, not m_pages, because SelectTab needs the tab control's own index.
    for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
        if (tabs->GetPage(i) == page) {
            itemView->SelectTab(i);
            return true;
        }
    }
    return false;
}

void CReportViewBase::NotifyReportOnChanged(int32_t value) {
    for (CReportTab* page : m_pages) {
        page->OnReportOnChanged(value);
    }
}

void CReportViewBase::NotifyLookupsChanged(int32_t change, CReport* report) {
    for (CReportTab* page : m_pages) {
        page->OnLookupsChanged(change, report);
    }
}

bool CReportViewBase::LeaveCurrentPage() {
    // The flag keeps a page from being validated twice in one move. Going from tab 0 to tab 2,
    // CanLeavePage validates page 0 and sets the flag; ChangePage(2) then passes straight through
    // here and clears it for the new page.
    if (m_pCurrentPage == nullptr || m_bCurrentPageLeft) {
        return true;
    }
    if (!m_pCurrentPage->Validate()) {
        SelectPage(m_pCurrentPage);
        return false;
    }
    m_pCurrentPage->OnLeavePage();
    m_bCurrentPageLeft = true;
    return true;
}

bool CReportViewBase::ChangePage(int32_t index) {
    CItemDlgView* itemView = GetItemView();
    CCustomTabCtrl* tabs = itemView != nullptr ? itemView->GetTabCtrl() : nullptr;
    auto* page = tabs != nullptr ? qobject_cast<CReportTab*>(tabs->GetPage(index)) : nullptr;
    // Bringing back a refused tab may report a selection change again; that ends here, since the
    // current page has not changed.
    if (page == m_pCurrentPage) {
        return true;
    }
    if (!LeaveCurrentPage()) {
        return false;
    }
    // Set before OnEnterPage, so a page that asks for the current page there finds itself.
    m_pCurrentPage = page;
    m_bCurrentPageLeft = false;
    if (page != nullptr) {
        page->OnEnterPage();
    }
    return true;
}

CReportTab* CReportViewBase::AddPage(std::unique_ptr<CReportTab> page, const char* label) {
    CItemDlgView* itemView = GetItemView();
    auto* tabs = itemView != nullptr ? qobject_cast<CNBTabCtrl*>(itemView->GetTabCtrl()) : nullptr;
    if (tabs == nullptr || page == nullptr) {
        return nullptr;
    }
    CReportTab* added = page.get();
    // The unique_ptr still owns the page here, so a failed add deletes it on return.
    if (CNBTabCtrl::AddPage(tabs, page->GetTemplateId(), label, added) == nullptr) {
        return nullptr;
    }
    // The item view deletes the pages left on its tab control.
    page.release();
    added->SetReportView(this);
    m_pages.push_back(added);
    return added;
}

void CReportViewBase::ForgetPages() {
    // Deletes nothing; it only drops pointers that would otherwise dangle. The shown report and
    // the kind stay.
    m_pages.clear();
    m_pCurrentPage = nullptr;
    m_bCurrentPageLeft = false;
}

CNBLookup* CReportViewBase::GetLookup() const {
    return m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
}

bool CReportViewBase::IsLockedByOther() const {
    const CItemDlgView* itemView = GetItemView();
    return itemView != nullptr ? itemView->IsLockedByOther() : m_bLockedByOther;
}

bool CReportViewBase::IsReadOnly() const {
    // The item view follows the lock past Setup: freed by another user,
    // taken on Next, lost on a failed move.
    if (const CItemDlgView* itemView = GetItemView()) {
        return itemView->IsReadOnly();
    }
    // Reached only without an item view, so the lock state is the one stored by Setup: mode 1 with
    // lockedByOther true is read-only, mode 1 with false is not.
    return m_nMode == 2 || (m_nMode == 1 && IsLockedByOther());
}

CItemDlgView* CReportViewBase::GetItemView() const {
    // Null without a parent or when the direct parent is of another type, so the view must be a
    // direct child of the item view.
    return dynamic_cast<CItemDlgView*>(parentWidget());
}

void CReportViewBase::SetHelpTopic(const char* topic) {
    CItemDlgView* itemView = GetItemView();
    CNBItemHost* host = itemView != nullptr ? itemView->GetHost() : nullptr;
    // Does nothing until the item view has a host with a frame.
    if (TViewFrame* frame = host != nullptr ? host->GetHostFrame() : nullptr) {
        frame->SetHelpTopic(topic);
    }
}

// ---------------------------------------------------------------- pages

CReportTab::CReportTab(int32_t templateId, QWidget* parent)
    : CCustomTabCtrlPage(templateId, parent) {}

CReportTab::~CReportTab() = default;

void CReportTab::SetDocumentAndMode(CDBDoc* document, int16_t mode) {
    // Writes the fields directly, so a subclass's SetDocument or SetMode override is not called
    // from here.
    m_pDocument = document;
    m_nMode = mode;
}

bool CReportTab::CanLeavePage() {
    // Only the current page is asked; a page not being visited has nothing to validate or leave.
    if (m_pView == nullptr || m_pView->GetCurrentPage() != this) {
        return true;
    }
    return m_pView->LeaveCurrentPage();
}

CNBLookup* CReportTab::GetLookup() const {
    return m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
}

bool CReportTab::IsReadOnly() const {
    if (m_pView != nullptr && m_pView->GetItemView() != nullptr) {
        return m_pView->IsReadOnly();
    }
    // The page's own mode decides here. With no view at all, mode 1 counts as editable, because
    // only the view knows about the lock.
    return m_nMode == 2 || (m_nMode == 1 && m_pView != nullptr && m_pView->IsLockedByOther());
}

CReport* CReportTab::GetEditedReport() const {
    // Asked of the view on each call and not kept in the page, so it follows a replaced report.
    return m_pView != nullptr ? m_pView->GetShownReport() : nullptr;
}

void CReportTab::SelectSelf() {
    if (m_pView != nullptr) {
        m_pView->SelectPage(this);
    }
}
