#include "client/widgets/dialogs/property_sheet.h"

#include <algorithm>

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"

namespace {

// Dialog units around the tabs and of the button row.
constexpr int kSheetMargin = 7;
constexpr int kSheetButtonWidth = 50;
constexpr int kSheetButtonHeight = 14;
constexpr int kSheetButtonGap = 4;

}  // namespace

// ---- CNBPropertyPage ---------------------------------------------------------

CNBPropertyPage::CNBPropertyPage(int32_t templateId, const char* caption, QSize sizeInUnits,
                                 const char* helpTopic)
    : CCustomTabCtrlPage(templateId),
      m_strCaption(caption != nullptr ? caption : ""),
      m_strHelpTopic(helpTopic != nullptr ? helpTopic : ""),
      m_sizeInUnits(sizeInUnits) {}

CNBPropertyPage::~CNBPropertyPage() = default;

void CNBPropertyPage::SetCaption(const char* caption) {
    m_strCaption = caption != nullptr ? caption : "";
    if (m_pSheet == nullptr) {
        return;
    }
    const auto& pages = m_pSheet->m_pages;
    const auto found = std::find(pages.begin(), pages.end(), QPointer<CNBPropertyPage>(this));
    if (found != pages.end() && m_pSheet->m_pTabs != nullptr) {
        m_pSheet->m_pTabs->GetTabBar()->setTabText(static_cast<int>(found - pages.begin()),
                                                   NBToQString(m_strCaption));
    }
}

void CNBPropertyPage::EnsureCreated() {
    if (m_bCreated || m_bInCreate) {
        return;
    }
    m_bInCreate = true;
    OnInitDialog();
    DoDataExchange(false);
    m_bInCreate = false;
    m_bCreated = true;
}

bool CNBPropertyPage::OnKillActive() {
    DoDataExchange(true);
    return true;
}

void CNBPropertyPage::OnPageShown() {
    EnsureCreated();
    OnSetActive();
}

bool CNBPropertyPage::CanLeavePage() {
    return !m_bCreated || OnKillActive();
}

// ---- CNBPropertySheet --------------------------------------------------------

CNBPropertySheet::CNBPropertySheet(const char* caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(NBToQString(caption));
    m_pTabs = new CCustomTabCtrl(this);
    NBSetControlId(m_pTabs, kIdTabs);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    NBSetControlId(m_pOk, kIdOk);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(m_pCancel, kIdCancel);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    NBSetControlId(m_pHelp, kIdHelp);
    connect(m_pOk, &QPushButton::clicked, this, &CNBPropertySheet::PressOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CNBPropertySheet::reject);
    connect(m_pHelp, &QPushButton::clicked, this, &CNBPropertySheet::OnHelp);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, &CNBPropertySheet::OnHelp);
}

CNBPropertySheet::~CNBPropertySheet() = default;

void CNBPropertySheet::AddPage(CNBPropertyPage* page) {
    if (page == nullptr) {
        return;
    }
    page->m_pSheet = this;
    m_pages.push_back(page);
    m_pTabs->AddPage(page->GetTemplateId(), page->GetCaption().GetText(), page);
}

void CNBPropertySheet::RemovePage(CNBPropertyPage* page) {
    const auto found = std::find(m_pages.begin(), m_pages.end(), QPointer<CNBPropertyPage>(page));
    if (page == nullptr || found == m_pages.end()) {
        return;
    }
    const auto index = static_cast<int32_t>(found - m_pages.begin());
    m_pages.erase(found);
    page->m_pSheet = nullptr;
    m_pTabs->RemovePage(index);
}

void CNBPropertySheet::Prepare() {
    if (m_bPrepared) {
        return;
    }
    m_bPrepared = true;
    LayOut();
    if (CNBPropertyPage* first = GetActivePage()) {
        first->EnsureCreated();
        first->OnSetActive();
    }
    OnInitDialog();
}

int32_t CNBPropertySheet::DoModal() {
    Prepare();
    return NBRunModal(*this);
}

void CNBPropertySheet::LayOut() {
    const CNBDialogUnits units(font());
    QSize largest(0, 0);
    for (const CNBPropertyPage* page : m_pages) {
        if (page != nullptr) {
            largest = largest.expandedTo(page->GetSizeInUnits());
        }
    }
    const QSize pagePixels(units.ToPixelsX(largest.width()), units.ToPixelsY(largest.height()));
    const int margin = units.ToPixelsX(kSheetMargin);
    const int top = m_pTabs->GetPageTop();
    // The tab control keeps its pages at (kPageLeft, top), 10 pixels inside
    // on the other three sides.
    // Wide enough for every tab to show without scrolling the strip.
    const QSize tabs(std::max(pagePixels.width() + 2 * CCustomTabCtrl::kPageLeft,
                              m_pTabs->GetTabBar()->sizeHint().width()),
                     pagePixels.height() + top + CCustomTabCtrl::kPageLeft);
    m_pTabs->setGeometry(margin, margin, tabs.width(), tabs.height());

    const int buttonWidth = units.ToPixelsX(kSheetButtonWidth);
    const int buttonHeight = units.ToPixelsY(kSheetButtonHeight);
    const int gap = units.ToPixelsX(kSheetButtonGap);
    const int buttonTop = margin + tabs.height() + units.ToPixelsY(kSheetMargin);
    int right = margin + tabs.width();
    for (QPushButton* button : {m_pHelp, m_pCancel, m_pOk}) {
        if (button == m_pHelp && !m_bShowHelp) {
            button->hide();
            continue;
        }
        button->setGeometry(right - buttonWidth, buttonTop, buttonWidth, buttonHeight);
        right -= buttonWidth + gap;
    }
    setFixedSize(margin * 2 + tabs.width(), buttonTop + buttonHeight + margin);
}

CNBPropertyPage* CNBPropertySheet::GetPage(int32_t index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)].data()
                                                : nullptr;
}

int32_t CNBPropertySheet::GetActiveIndex() const {
    return m_pTabs->GetCurSel();
}

CNBPropertyPage* CNBPropertySheet::GetActivePage() const {
    return GetPage(GetActiveIndex());
}

bool CNBPropertySheet::SetActivePage(int32_t index) {
    if (GetPage(index) == nullptr) {
        return false;
    }
    if (index == GetActiveIndex()) {
        return true;
    }
    // The strip asks only for presses and keys.
    if (CNBPropertyPage* active = GetActivePage(); active != nullptr && !active->CanLeavePage()) {
        return false;
    }
    QTabBar* bar = m_pTabs->GetTabBar();
    bar->setCurrentIndex(index);
    return bar->currentIndex() == index;
}

void CNBPropertySheet::PressOk() {
    CNBPropertyPage* active = GetActivePage();
    if (active != nullptr && active->IsCreated() && !active->OnKillActive()) {
        return;
    }
    OnOK();
}

void CNBPropertySheet::reject() {
    for (CNBPropertyPage* page : m_pages) {
        if (page != nullptr && page->IsCreated() && !page->OnQueryCancel()) {
            return;
        }
    }
    OnCancel();
}

void CNBPropertySheet::OnOK() {
    done(kIdOk);
}

void CNBPropertySheet::OnCancel() {
    done(kIdCancel);
}

void CNBPropertySheet::ShowHelpTopic(const char* topic) {
    NBShowHelpTopic(QString::fromLatin1(topic));
}

void CNBPropertySheet::OnHelp() {
    const CNBPropertyPage* active = GetActivePage();
    const char* topic = active != nullptr && active->GetHelpTopic()[0] != '\0'
                            ? active->GetHelpTopic()
                            : m_strHelpTopic.GetText();
    if (topic[0] != '\0') {
        ShowHelpTopic(topic);
    }
}
