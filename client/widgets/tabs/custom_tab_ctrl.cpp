/*
 * Runs a row of tabs and shows the page that belongs to the selected one. A press or key that
 * would change the tab first goes to OnSelChanging, which asks the old page and hides it; then the
 * base tab bar moves the selection and its signal brings OnSelChange, which shows the new page. If
 * the selection did not move after all, OnSelChangeAbandoned brings the old page back. The strip's
 * tabs and m_tabs run in parallel by index, so both are changed together while the strip's signals
 * are blocked.
 */
#include "client/widgets/tabs/custom_tab_ctrl.h"

#include <algorithm>

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QWheelEvent>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/windows_theme.h"
#include "client/widgets/resources.h"

namespace {

// Ends above the pages' top whatever the style would make of it, unless the
// font makes its tabs taller; the pages then start as much lower.
constexpr int kTabStripHeight = 26;

}  // namespace

// The strip asks its control before any press or key that would change the
// tab, and swallows the event when the old page refuses.
class CNBTabStrip : public QTabBar {
public:
    explicit CNBTabStrip(CCustomTabCtrl* owner) : QTabBar(owner), m_pOwner(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Styles select a tab either on press or on release. The check passes for at most one of
        // the two, so a click asks the old page once.
        if (ChangesOnMouse(event, QEvent::MouseButtonPress)) {
            Guarded(event, [&] { QTabBar::mousePressEvent(event); });
            return;
        }
        QTabBar::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (ChangesOnMouse(event, QEvent::MouseButtonRelease)) {
            Guarded(event, [&] { QTabBar::mouseReleaseEvent(event); });
            return;
        }
        QTabBar::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (KeyTarget(event) >= 0) {
            Guarded(event, [&] { QTabBar::keyPressEvent(event); });
            return;
        }
        QTabBar::keyPressEvent(event);
    }
    // A wheel turn never changes the page: only a press or a key, which ask
    // the old page first.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    // True when the base class would select another tab on this event: left button, the style's
    // selecting event, and an enabled tab under the pointer that is not the current one.
    bool ChangesOnMouse(const QMouseEvent* event, QEvent::Type selectingType) const {
        if (event->button() != Qt::LeftButton ||
            style()->styleHint(QStyle::SH_TabBar_SelectMouseType, nullptr, this) != selectingType) {
            return false;
        }
        const int target = tabAt(event->position().toPoint());
        return target >= 0 && target != currentIndex() && isTabEnabled(target);
    }
    // The tab a left or right arrow moves to, -1 when it moves nowhere.
    int KeyTarget(const QKeyEvent* event) const {
        // Follows the base class's own arrow handling, so that the old page is not asked about a
        // key that changes nothing. With tab 0 current and tab 1 disabled, Right gives 2; Left
        // gives -1.
        if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
            return -1;
        }
        // In a right-to-left layout the tabs run the other way, so Right steps to the lower index.
        const Qt::Key back = isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
        const int step = event->key() == back ? -1 : 1;
        for (int index = currentIndex() + step; index >= 0 && index < count(); index += step) {
            if (isTabEnabled(index) && isTabVisible(index)) {
                return index;
            }
        }
        return -1;
    }
    // Wraps a base handler that may change the tab. The question comes first because the base
    // class emits currentChanged from inside its handler, when the old page can no longer refuse.
    template <class Base>
    void Guarded(QEvent* event, Base base) {
        if (!m_pOwner->OnSelChanging()) {
            event->accept();
            return;
        }
        const int before = currentIndex();
        base();
        // The old page was hidden by the question, so an unmoved selection would leave the body
        // empty.
        if (currentIndex() == before) {
            m_pOwner->OnSelChangeAbandoned();
        }
    }

    CCustomTabCtrl* m_pOwner;
};

CCustomTabCtrlPage::CCustomTabCtrlPage(int32_t templateId, QWidget* parent)
    : QWidget(parent), m_nTemplateId(templateId) {}

CCustomTabCtrlPage::~CCustomTabCtrlPage() = default;

void CCustomTabCtrlPage::SetBitmap(int32_t bitmapId) {
    // Stored before the control is told, since SetPageBitmap reads it back from the page. A page
    // not yet on a control keeps it until AddPage.
    m_bitmap = NBLoadBitmap(bitmapId);
    if (m_pTabCtrl) {
        m_pTabCtrl->SetPageBitmap(this);
    }
}

CCustomTabCtrl::CCustomTabCtrl(QWidget* parent) : QWidget(parent), m_pStrip(new CNBTabStrip(this)) {
    m_pStrip->setDrawBase(false);
    m_pStrip->setExpanding(false);
    m_pStrip->setIconSize(QSize(kImageSize, kImageSize));
    m_pStrip->setGeometry(0, 0, width(), StripHeight());
    connect(m_pStrip, &QTabBar::currentChanged, this, &CCustomTabCtrl::OnSelChange);
    const CHVWindowsTheme theme;
    if (theme.IsAppThemed()) {
        theme.EnableThemeDialogTexture(this, kNBDialogTextureTab);
    }
}

CCustomTabCtrl::~CCustomTabCtrl() {
    // Given pages are children of this control, and Qt would delete them with it, so they are
    // detached first. Pages made here stay children and are deleted that way. Pages already gone
    // read as null.
    for (Tab& tab : m_tabs) {
        if (tab.page && !tab.bOwnPage) {
            tab.page->setParent(nullptr);
        }
    }
}

QWidget* CCustomTabCtrl::AddPage(int32_t templateId, const char* title, QWidget* page) {
    const bool ownPage = page == nullptr;
    if (ownPage) {
        page = new CCustomTabCtrlPage(templateId);
    }
    page->setParent(this);
    if (const CHVWindowsTheme theme; theme.IsAppThemed()) {
        theme.EnableThemeDialogTexture(page, kNBDialogTextureTab);
    }
    {
        // The first tab becomes current on its own; that is no change of page.
        const QSignalBlocker blocker(m_pStrip);
        m_pStrip->addTab(NBToQString(title));
    }
    m_pStrip->setGeometry(0, 0, width(), StripHeight());
    // The entry takes the same index as the tab just appended; -1 means no image yet.
    m_tabs.push_back(Tab{page, -1, ownPage});
    PlacePage(page);
    // The first page is shown right here with the strip's signal blocked, so OnPageShown is not
    // called for it.
    const bool only = m_tabs.size() == 1;
    page->setEnabled(only);
    page->setVisible(only);
    if (auto* tabPage = qobject_cast<CCustomTabCtrlPage*>(page)) {
        // Runs before the page knows its control, so a bitmap set while loading is just stored;
        // the SetPageBitmap call below then puts it on the tab once.
        tabPage->LoadControls();
        tabPage->m_pTabCtrl = this;
        SetPageBitmap(tabPage);
    }
    return page;
}

bool CCustomTabCtrl::RemovePage(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_tabs.size())) {
        return false;
    }
    // Read before the removal, after which the strip has already chosen another current tab.
    const bool wasCurrent = index == GetCurSel();
    // A copy, because the erase below destroys the entry while its page is still needed.
    const Tab tab = m_tabs[static_cast<size_t>(index)];
    m_tabs.erase(m_tabs.begin() + index);
    {
        const QSignalBlocker blocker(m_pStrip);
        m_pStrip->removeTab(index);
    }
    if (tab.page) {
        tab.page->hide();
        if (tab.bOwnPage) {
            delete tab.page.data();
        } else {
            tab.page->setParent(nullptr);
        }
    }
    // The blocked signal is made up for by hand, but just when the current tab went and another is
    // left. Removing tab 0 while tab 1 is current merely turns the current index into 0, and the
    // page stays as it is.
    if (wasCurrent && GetCurSel() >= 0) {
        OnSelChange(GetCurSel());
    }
    return true;
}

void CCustomTabCtrl::SetPageBitmap(CCustomTabCtrlPage* page) {
    // A page that is not on a tab here, such as one already removed, gives -1 and changes nothing.
    const int32_t index = IndexOfPage(page);
    if (index < 0) {
        return;
    }
    Tab& tab = m_tabs[index];
    if (!page->GetBitmap().isNull()) {
        QPixmap image = page->GetBitmap();
        // Pixels of exactly the mask colour become transparent. The mask goes on a copy, so the
        // page's own bitmap keeps its colours.
        image.setMask(image.createMaskFromColor(QColor::fromRgb(kMaskColour), Qt::MaskInColor));
        m_images.emplace_back(image);
        // The new image is the last in the list. Setting bitmaps three times over gives indexes 0,
        // 1 and 2, and replaced images keep their places.
        tab.nImage = static_cast<int32_t>(m_images.size()) - 1;
        m_pStrip->setTabIcon(index, m_images.back());
    } else if (tab.nImage >= 0) {
        tab.nImage = -1;
        m_pStrip->setTabIcon(index, QIcon());
    } else {
        return;
    }
    page->update();
}

int32_t CCustomTabCtrl::GetItemCount() const {
    return m_pStrip->count();
}

int32_t CCustomTabCtrl::GetCurSel() const {
    return m_pStrip->currentIndex();
}

QWidget* CCustomTabCtrl::GetPage(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_tabs.size())) {
        return nullptr;
    }
    return m_tabs[index].page;
}

int32_t CCustomTabCtrl::GetTabImage(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_tabs.size())) {
        return -1;
    }
    return m_tabs[index].nImage;
}

QTabBar* CCustomTabCtrl::GetTabBar() const {
    return m_pStrip;
}

void CCustomTabCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_pStrip->setGeometry(0, 0, width(), StripHeight());
    // Hidden pages are placed as well, so they have the right size when their tab is chosen.
    for (const Tab& tab : m_tabs) {
        if (tab.page) {
            PlacePage(tab.page);
        }
    }
}

void CCustomTabCtrl::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts higher than the strip's lower edge by the style's overlap, so that the
    // selected tab joins it: a strip of 26 with an overlap of 2 puts it at 24.
    const int top =
        StripHeight() - style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    frame.rect = QRect(0, top, width(), height() - top);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarRect = m_pStrip->geometry();
    frame.tabBarSize = m_pStrip->sizeHint();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

bool CCustomTabCtrl::OnSelChanging() {
    // Noted before the page is hidden, because hiding a page takes the focus away from its fields.
    m_bFocusWasInPage = FocusInPageOrNowhere();
    QWidget* page = GetPage(GetCurSel());
    // Without a current page there is nobody to ask, and the change is refused.
    if (page == nullptr) {
        return false;
    }
    // Other widgets used as pages have no CanLeavePage and so cannot refuse.
    auto* tabPage = qobject_cast<CCustomTabCtrlPage*>(page);
    if (tabPage && !tabPage->CanLeavePage()) {
        return false;
    }
    page->hide();
    page->setEnabled(false);
    m_bAsked = true;
    return true;
}

void CCustomTabCtrl::OnSelChangeAbandoned() {
    m_bAsked = false;
    if (QWidget* page = GetPage(GetCurSel())) {
        page->setEnabled(true);
        page->show();
    }
}

void CCustomTabCtrl::OnSelChange(int index) {
    // After a question the old page is already hidden and the noted answer counts. Otherwise the
    // focus is looked up now, before the loop below hides pages.
    const bool moveFocus = m_bAsked ? m_bFocusWasInPage : FocusInPageOrNowhere();
    m_bAsked = false;
    // A change that came by another path than the strip's question still
    // leaves one page showing.
    for (int32_t other = 0; other < static_cast<int32_t>(m_tabs.size()); ++other) {
        QWidget* otherPage = m_tabs[other].page;
        if (other != index && otherPage && !otherPage->isHidden()) {
            otherPage->hide();
            otherPage->setEnabled(false);
        }
    }
    QWidget* page = GetPage(index);
    if (page == nullptr) {
        return;
    }
    if (auto* tabPage = qobject_cast<CCustomTabCtrlPage*>(page)) {
        tabPage->OnPageShown();
    }
    // Enabled and shown before the focus moves, since MoveFocusInto passes over fields that are
    // disabled or not visible.
    page->setEnabled(true);
    page->show();
    if (moveFocus) {
        MoveFocusInto(page);
    }
}

int CCustomTabCtrl::StripHeight() const {
    return std::max(kTabStripHeight, m_pStrip->sizeHint().height());
}

int CCustomTabCtrl::GetPageTop() const {
    // Moves down by as much as the strip outgrows its usual height: a strip of 32 puts the pages
    // at 36, one of 26 at 30.
    return kPageTop + StripHeight() - kTabStripHeight;
}

void CCustomTabCtrl::PlacePage(QWidget* page) const {
    const int top = GetPageTop();
    // A control of 400 by 300 gives a page of 380 by 260 at the default top; a control too small
    // for the margins gives 0 instead of a negative size.
    page->setGeometry(kPageLeft, top, std::max(0, width() - 2 * kPageLeft),
                      std::max(0, height() - top - kPageLeft));
}

void CCustomTabCtrl::MoveFocusInto(QWidget* page) {
    // The page's own tab order from its start; a field must be able to take
    // the focus by Tab, be enabled and be seen.
    for (QWidget* widget = page->nextInFocusChain(); widget != page;
         widget = widget->nextInFocusChain()) {
        // The focus chain is a ring through the whole window, so widgets outside the page are
        // skipped and the loop ends on coming back to the page.
        if (page->isAncestorOf(widget) && widget->isEnabled() && widget->isVisible() &&
            (widget->focusPolicy() & Qt::TabFocus) != 0) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    page->setFocus(Qt::TabFocusReason);
}

bool CCustomTabCtrl::FocusInPageOrNowhere() const {
    const QWidget* focus = QApplication::focusWidget();
    // No focus at all counts as focus in a page, so the new page's first field receives it. Focus
    // on the strip or elsewhere in the window gives false and stays there.
    if (focus == nullptr) {
        return true;
    }
    return std::any_of(m_tabs.begin(), m_tabs.end(),
                       [&](const Tab& tab) { return tab.page && tab.page->isAncestorOf(focus); });
}

int32_t CCustomTabCtrl::IndexOfPage(const QWidget* page) const {
    for (int32_t index = 0; index < static_cast<int32_t>(m_tabs.size()); ++index) {
        if (m_tabs[index].page == page) {
            return index;
        }
    }
    return -1;
}
