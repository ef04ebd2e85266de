/*
 * Loads a server's settings, lets tab pages edit them and sends them back, with the sheet's own
 * members as the one shared copy. LoadOptions has to succeed first: it takes the answer into those
 * members, then adds, sizes and shows the pages, whose controls are built on first showing.
 * Choosing another tab runs the left page's DataExchange; only Save calls SaveIfCreated to collect
 * the controls, and a false from any of its steps keeps the sheet open. m_nActive remembers the
 * last tab accepted, and m_bRevertingTab mutes OnTabChanged while AddPage, ShowPage or a rollback
 * moves the tabs.
 */
#include "serveradmin/options/option_dlg.h"

#include <algorithm>

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "messages/admin/server_options_messages.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/options/option_keyholm_page.h"
#include "serveradmin/options/option_log_page.h"
#include "serveradmin/options/option_mail_page.h"
#include "serveradmin/options/option_rdbms_page.h"
#include "serveradmin/options/option_server_db_page.h"
#include "serveradmin/options/option_server_page.h"
#include "serveradmin/shell/admin_app.h"

namespace {

// Dialog units around the tabs and of the button row.
constexpr int kOptionSheetMargin = 7;
// Width and gap are horizontal units and the height is vertical; the two scales differ, so LayOut
// converts each with its own ToPixels call.
constexpr int kOptionButtonWidth = 50;
constexpr int kOptionButtonHeight = 14;
constexpr int kOptionButtonGap = 4;

}  // namespace

// ---- COptionDlgPropertyPage --------------------------------------------------

COptionDlgPropertyPage::COptionDlgPropertyPage(COptionDlg& sheet, const char* title,
                                               const char* helpPage)
    : m_sheet(sheet),
      m_strTitle(title != nullptr ? title : ""),
      m_strHelpPage(helpPage != nullptr ? helpPage : "") {}

COptionDlgPropertyPage::~COptionDlgPropertyPage() = default;

// Until the sheet sizes the page there is no minimum size, and the common area is answered in
// pixels of this page's font. LayOut's setFixedSize also sets the minimum, so from then on the
// enlarged size is returned and the tab widget's hint counts it.
QSize COptionDlgPropertyPage::sizeHint() const {
    if (minimumWidth() > 0 && minimumHeight() > 0) {
        return minimumSize();
    }
    const CNBDialogUnits units(font());
    return QSize(units.ToPixelsX(COptionDlg::kPageWidth), units.ToPixelsY(COptionDlg::kPageHeight));
}

// m_bInCreate stops a second build if something CreateControls does leads back here before it has
// returned.
void COptionDlgPropertyPage::EnsureCreated() {
    if (m_bCreated || m_bInCreate) {
        return;
    }
    m_bInCreate = true;
    CreateControls();
    m_bInCreate = false;
    // Set only after the build, so that IsCreated stays false meanwhile and neither a leave check
    // nor a save touches half-built controls.
    m_bCreated = true;
    // Children made on a page that is already visible stay hidden until
    // shown; those the page hid on purpose stay hidden.
    if (isVisible()) {
        // Direct children are enough, because showing a widget also shows its descendants that
        // were not hidden explicitly.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
                child->show();
            }
        }
    }
}

// An unopened page counts as saved: its controls do not exist, and the sheet's members still hold
// what was loaded. For a built page the check comes first, so SaveControls may rely on values that
// passed it.
bool COptionDlgPropertyPage::SaveIfCreated() {
    if (!m_bCreated) {
        return true;
    }
    if (!DataExchange()) {
        return false;
    }
    SaveControls();
    return true;
}

// ---- COptionDlg --------------------------------------------------------------

COptionDlg::COptionDlg(QWidget* parent, int32_t firstPage)
    : QDialog(parent), m_nFirstPage(firstPage) {
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pTabs = new QTabWidget(this);
    NBSetControlId(m_pTabs, kIdTabs);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(m_pOk, kIdOk);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(m_pCancel, kIdCancel);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    NBSetControlId(m_pHelp, kIdHelp);
    connect(m_pOk, &QPushButton::clicked, this, &COptionDlg::PressOk);
    // Cancel sends no request; what the pages changed in the sheet's members is dropped with the
    // sheet.
    connect(m_pCancel, &QPushButton::clicked, this, &COptionDlg::reject);
    connect(m_pHelp, &QPushButton::clicked, this, &COptionDlg::OnHelp);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &COptionDlg::OnHelpKey);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &COptionDlg::OnTabChanged);
}

COptionDlg::~COptionDlg() = default;

// Only the first call does the work. Later ones return its result, so the pages cannot be added
// twice and a failed load is not retried on the same sheet.
bool COptionDlg::LoadOptions() {
    if (m_bLoadTried) {
        return m_bLoaded;
    }
    m_bLoadTried = true;
    CNBRequestServerDbOptions request;
    std::unique_ptr<CNBRequest> answer;
    CNimbraAdminApp& app = NBAdminApp();
    // An answer of an unexpected type casts to null and takes the same path as a failed
    // transaction.
    auto* loaded = app.Transact(&request, answer)
                       ? dynamic_cast<CNBRequestServerDbOptionsResp*>(answer.get())
                       : nullptr;
    if (loaded == nullptr) {
        app.ShowRequestFailure(answer.get());
        m_bLoaded = false;
        return false;
    }
    m_nServerPort = loaded->m_nServerPort;
    m_bWebInterface = loaded->m_bServerFlag;
    m_nEventLogKind = loaded->m_nEventLogKind;
    m_nAccountServerPort = loaded->m_nAccountServerPort;
    m_strAccountServerAddress = loaded->m_strAccountServerAddress;
    m_nServerPlatform = loaded->m_nServerPlatform;
    // Release hands the record to the sheet. The answer is destroyed on return, so whatever the
    // pages need later has to be taken over or copied here.
    m_pOptions = loaded->m_options.Release();
    m_bOptionsCame = m_pOptions != nullptr;
    if (!m_bOptionsCame) {
        // The pages always have a record to show; a save then sends none,
        // which the server refuses, rather than an empty record.
        m_pOptions = std::make_unique<CServerDbOptions>();
    }
    m_pProfiles = loaded->m_mapiProfiles.Release();
    m_nMapiStatus = loaded->m_nMapiStatus;
    m_connections.CopyFrom(loaded->m_connections);
    m_dataSources.DeleteAll();
    loaded->m_dataSources.CopyTo(m_dataSources);
    loaded->m_currentLocation.CopyTo(m_currentLocation);
    loaded->m_nextLocation.CopyTo(m_nextLocation);
    m_loadedLocation.Reset();
    // The snapshot is written before any page exists, so it holds the location exactly as loaded;
    // AskRestartIfLocationChanged compares against it.
    m_nextLocation.WriteMembersToReqBuffer(m_loadedLocation);
    AddPages();
    LayOut();
    // The requested page may not exist for this server or mode: kPageServer (2) with a single page
    // becomes clamp(2, 0, 0) = 0. The inner max keeps the upper bound from falling below 0, which
    // std::clamp does not allow.
    ShowPage(std::clamp(m_nFirstPage, 0, std::max(GetPageCount() - 1, 0)));
    return true;
}

// The order has to match the kPage constants. The account-server page comes last, at index 5 with
// the two storage pages and 3 without them, so it has no constant of its own.
void COptionDlg::AddPages() {
    if (NBAdminApp().m_bLocalAdministrator.load()) {
        AddPage(new COptionKeyholm(*this));
        return;
    }
    AddPage(new COptionLog(*this));
    AddPage(new COptionMail(*this));
    m_pServerPage = new COptionServer(*this);
    AddPage(m_pServerPage);
    if (OffersStoragePages()) {
        AddPage(new COptionServerDB(*this));
        AddPage(new CRDBMSConnections(*this));
    }
    AddPage(new COptionKeyholm(*this));
}

// addTab makes the tab widget the page's owner, so m_pages holds plain pointers. Both grow in
// step, which lets a tab index serve as an index into m_pages.
void COptionDlg::AddPage(COptionDlgPropertyPage* page) {
    m_pages.push_back(page);
    m_bRevertingTab = true;  // the first tab added becomes current: built at Prepare
    m_pTabs->addTab(page, NBToQString(page->GetTitle()));
    m_bRevertingTab = false;
}

bool COptionDlg::OffersStoragePages() const {
    return m_nServerPlatform == kServerPlatformWindows ||
           m_nServerPlatform == kServerPlatformMacOSX || m_nServerPlatform == kServerPlatformLinux;
}

bool COptionDlg::Prepare() {
    return LoadOptions();
}

int32_t COptionDlg::DoModal() {
    if (!Prepare()) {
        return kResultNotLoaded;
    }
    return NBRunModal(*this);
}

// Runs after all pages are added, since pages, tabs, buttons and sheet are sized in that order,
// each from the one before.
void COptionDlg::LayOut() {
    const CNBDialogUnits units(font());
    // Every page gets the room of the largest, so the sheet keeps its size
    // whichever tab is shown; a page may ask for more than the common area.
    QSize page(0, 0);
    for (const COptionDlgPropertyPage* each : m_pages) {
        page = page.expandedTo(each->sizeHint());
    }
    for (COptionDlgPropertyPage* each : m_pages) {
        each->setFixedSize(page);
    }
    const int margin = units.ToPixelsX(kOptionSheetMargin);
    QSize tabs = m_pTabs->sizeHint();
    // The tab widget's hint can be narrower than its tab bar; taking the wider of the two leaves
    // room for all the tabs.
    tabs.setWidth(std::max(tabs.width(), m_pTabs->tabBar()->sizeHint().width()));
    m_pTabs->setGeometry(margin, margin, tabs.width(), tabs.height());

    const int buttonWidth = units.ToPixelsX(kOptionButtonWidth);
    const int buttonHeight = units.ToPixelsY(kOptionButtonHeight);
    const int gap = units.ToPixelsX(kOptionButtonGap);
    const int buttonTop = margin + tabs.height() + units.ToPixelsY(kOptionSheetMargin);
    int right = margin + tabs.width();
    // Placed from the right edge leftwards, so Help ends up rightmost, then Cancel, then OK. Each
    // step moves left by one button width plus the gap.
    for (QPushButton* button : {m_pHelp, m_pCancel, m_pOk}) {
        button->setGeometry(right - buttonWidth, buttonTop, buttonWidth, buttonHeight);
        right -= buttonWidth + gap;
    }
    setFixedSize(margin * 2 + tabs.width(), buttonTop + buttonHeight + margin);
}

// Null for any index out of range, including the -1 that QTabWidget gives when it has no tab and
// that m_nActive starts with.
COptionDlgPropertyPage* COptionDlg::GetPage(int32_t index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int32_t COptionDlg::GetActiveIndex() const {
    return m_pTabs->currentIndex();
}

COptionDlgPropertyPage* COptionDlg::GetActivePage() const {
    return GetPage(GetActiveIndex());
}

bool COptionDlg::SetActivePage(int32_t index) {
    if (GetPage(index) == nullptr) {
        return false;
    }
    m_pTabs->setCurrentIndex(index);
    // OnTabChanged has already run inside setCurrentIndex, so a page that refused to be left shows
    // here as an index that was put back.
    return m_pTabs->currentIndex() == index;
}

void COptionDlg::OnTabChanged(int index) {
    if (m_bRevertingTab) {
        return;
    }
    // The tab has already moved: a page that refuses to be left is put back.
    COptionDlgPropertyPage* left = GetPage(m_nActive);
    // The check is skipped when no page was active yet, when the tab did not really change, and
    // for a page never built, which has no controls to check.
    if (left != nullptr && left != GetPage(index) && left->IsCreated() && !left->DataExchange()) {
        m_bRevertingTab = true;
        m_pTabs->setCurrentIndex(m_nActive);
        m_bRevertingTab = false;
        return;
    }
    m_nActive = index;
    if (COptionDlgPropertyPage* page = GetPage(index)) {
        page->EnsureCreated();
    }
}

// With OnTabChanged muted, its remaining work is done here: recording the active tab and building
// the page. That also covers a tab that was already current, for which Qt sends no signal.
void COptionDlg::ShowPage(int32_t index) {
    m_bRevertingTab = true;
    m_pTabs->setCurrentIndex(index);
    m_bRevertingTab = false;
    m_nActive = m_pTabs->currentIndex();
    if (COptionDlgPropertyPage* page = GetActivePage()) {
        page->EnsureCreated();
    }
}

void COptionDlg::PressOk() {
    if (Save()) {
        // Calls done directly because accept is overridden to call PressOk and would come straight
        // back here.
        done(kIdOk);
    }
}

// Checks come before the question and the question before the request, so a refusal at any point
// sends nothing. Pages ahead of a failing one have already written to the sheet's members; the
// next OK writes them again from their controls.
bool COptionDlg::Save() {
    if (m_pServerPage != nullptr && !m_pServerPage->Validate()) {
        ShowPage(m_pTabs->indexOf(m_pServerPage));
        return false;
    }
    for (int32_t i = 0; i < GetPageCount(); ++i) {
        // A page whose own check fails keeps the sheet open on it, so its
        // edits are neither lost nor sent unchecked.
        if (!m_pages[static_cast<size_t>(i)]->SaveIfCreated()) {
            ShowPage(i);
            return false;
        }
    }
    return AskRestartIfLocationChanged() && SaveOptions();
}

bool COptionDlg::AskRestartIfLocationChanged() {
    // Rewound each time, because a second OK after a failed save reads the same snapshot again.
    m_loadedLocation.RewindToBody();
    // Asks only if the next location differs both from the loaded one and from the one in use.
    // Changing it and then changing it back asks nothing.
    if (!m_nextLocation.ReadAndCompare(m_loadedLocation, false) ||
        !m_nextLocation.DiffersFrom(m_currentLocation, false)) {
        return true;
    }
    CNBString question;
    // No is the default button, and any answer but Yes stops the save.
    return NBMessageBoxWithHelp(BuildRestartNoticeText(question, true).GetText(),
                                kMbYesNo | kMbIconExclamation | kMbDefButton2, kHelpPage) == kIdYes;
}

bool COptionDlg::SaveOptions() {
    CNBRequestSaveServerDbOptions save;
    if (m_bOptionsCame) {
        // Lent: the record stays the sheet's, so a failed save keeps it.
        save.m_options.Lend(m_pOptions.get());
    }
    save.m_nServerPort = m_nServerPort;
    save.m_nAccountServerPort = m_nAccountServerPort;
    save.m_strAccountServerAddress = m_strAccountServerAddress;
    save.m_connections.CopyFrom(m_connections);
    m_nextLocation.CopyTo(save.m_nextLocation);
    std::unique_ptr<CNBRequest> answer;
    CNimbraAdminApp& app = NBAdminApp();
    if (!app.Transact(&save, answer)) {
        app.ShowRequestFailure(answer.get());
        return false;
    }
    return true;
}

// Needs a successful LoadOptions, since m_pOptions is used unchecked. On failure the profiles and
// status already held stay as they were.
bool COptionDlg::FetchMAPIOptions() {
    CNBRequestServerMAPIOptions request;
    std::unique_ptr<CNBRequest> answer;
    auto* fetched = NBAdminApp().Transact(&request, answer)
                        ? dynamic_cast<CNBRequestServerMAPIOptionsResp*>(answer.get())
                        : nullptr;
    if (fetched == nullptr) {
        return false;
    }
    m_pProfiles = fetched->m_profiles.Release();
    m_nMapiStatus = fetched->m_nMapiStatus;
    if (m_pOptions->m_strMapiProfile.IsEmpty()) {
        m_pOptions->m_strMapiProfile = fetched->m_strDefaultProfile;
    }
    return m_nMapiStatus == kMapiProfilesFound;
}

void COptionDlg::OnHelpKey() {
    // Inside a page's controls F1 helps with the page; over the tabs or the
    // buttons, with the sheet.
    const COptionDlgPropertyPage* active = GetActivePage();
    // With no focused control inside the page, isAncestorOf cannot hold and the sheet's own help
    // opens.
    const QWidget* focus = focusWidget();
    if (active == nullptr || focus == nullptr || !active->isAncestorOf(focus)) {
        NBAdminApp().WinHelp(kHelpPage);
        return;
    }
    OnHelp();
}

// A page made without a help page carries an empty string, not null, so testing its first
// character is enough to fall back to the sheet's help.
void COptionDlg::OnHelp() {
    const COptionDlgPropertyPage* active = GetActivePage();
    const char* page =
        active != nullptr && active->GetHelpPage()[0] != '\0' ? active->GetHelpPage() : kHelpPage;
    NBAdminApp().WinHelp(page);
}
