/*
 * Shows a dialog's pages one at a time, with a strip of tabs to the left of the page area. A page
 * is built from a template in a temporary widget, and its controls then move into the dialog as
 * siblings of this control, so changing pages means hiding one set and showing another. Each page
 * remembers which of its controls were visible. The layout step computes the tab rectangles that
 * painting and mouse clicks share, so it runs after each change of pages or tab size. Unselected
 * tabs use a shared font that exists between registration and unregistration.
 */
#include "client/shell/base/tab_ctrl.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStyleOptionFocusRect>

#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "common/compare.h"

namespace nb_tab_ctrl {

// Lives from RegisterTabCtrl to UnregisterTabCtrl.
QFont* g_pClassFont = nullptr;

// Pixels kept free on all four sides of a title; the focus rectangle is drawn around what remains.
constexpr int32_t kLabelInset = 5;
constexpr int32_t kIconLeft = 4;
constexpr int32_t kIconSize = 16;

// Both 0 and a low word of 0xFFFF, so also -1, count as having no id. Such controls skip the
// duplicate check and get a generated id when their page is added.
bool IsIdless(int32_t id) {
    return id == 0 || (id & 0xFFFF) == 0xFFFF;
}

}  // namespace nb_tab_ctrl

// Further calls keep the font already made, so one UnregisterTabCtrl releases it however often
// this ran.
int32_t RegisterTabCtrl() {
    if (nb_tab_ctrl::g_pClassFont == nullptr) {
        auto* font = new QFont(QStringLiteral("MS Sans Serif"));
        font->setPointSize(8);
        font->setWeight(QFont::Normal);
        font->setStyleHint(QFont::SansSerif);
        font->setFixedPitch(false);
        nb_tab_ctrl::g_pClassFont = font;
    }
    return 1;
}

void UnregisterTabCtrl() {
    delete nb_tab_ctrl::g_pClassFont;
    // Cleared so that later drawing falls back to the widget's own font and a new registration can
    // make the font again.
    nb_tab_ctrl::g_pClassFont = nullptr;
}

CFTTabCtrl::CFTTabCtrl(QWidget* parent, int32_t id, const QRect& templateRect, uint32_t style)
    : QWidget(parent),
      m_nId(id),
      m_bShadowText((style & kStyleShadowText) != 0),
      m_templateRect(templateRect) {
    // The system's dialog base units, not the dialog's font.
    const CNBDialogUnits units(QApplication::font());
    // An icon keeps the same room on its right as on its left, whatever
    // the font makes of the units.
    m_nTabWidth =
        std::max(units.ToPixelsX(12), 2 * nb_tab_ctrl::kIconLeft + nb_tab_ctrl::kIconSize);
    m_nTabHeight = units.ToPixelsY(12);
    NBSetControlId(this, id);
    setFocusPolicy(Qt::StrongFocus);
    // Must come before LayOut, which reads the current width and keeps the current height. LayOut
    // then extends the control to the left by one tab width: with the template's left at 100 and
    // tabs 24 wide, the control starts at 76 and the page area stays at 100.
    setGeometry(templateRect);
    LayOut();
}

CFTTabCtrl::~CFTTabCtrl() = default;

int32_t CFTTabCtrl::AddPage(int32_t templateId) {
    return AddPageFromTemplate(NBFindTemplate(templateId));
}

int32_t CFTTabCtrl::AddPage(const char* templateName) {
    return AddPageFromTemplate(templateName != nullptr ? NBFindTemplate(templateName) : nullptr);
}

int32_t CFTTabCtrl::AddPageFromTemplate(const CNBTemplate* tmpl) {
    if (tmpl == nullptr || parentWidget() == nullptr) {
        return 0;
    }
    // Built hidden in the dialog's font, as the page's controls will show.
    QWidget page;
    page.setFont(parentWidget()->font());
    if (!NBBuildTemplate(*tmpl, page)) {
        return 0;
    }
    // The page is a local widget: controls taken over get the dialog as parent and outlive it,
    // while the placeholder and whatever else stays behind is destroyed with it.
    return AddPageFromWidget(page, tmpl->caption);
}

// Moves the page's direct children into the dialog. All refusals come before the first child is
// moved, so a failed call leaves the dialog and the list of pages as they were.
int32_t CFTTabCtrl::AddPageFromWidget(QWidget& page, const char* caption) {
    if (GetPageCount() >= kMaxPages) {
        return kAddFull;
    }
    QWidget* placeholder = nullptr;
    std::vector<QWidget*> children;
    // Controls nested deeper move along with their parent and are not tracked on their own.
    for (QWidget* child : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) {
            continue;
        }
        // The first child with this control's own id marks where the page area lies in the
        // template. It is used for its position only and is not moved.
        if (placeholder == nullptr && NBGetControlId(child) == m_nId) {
            placeholder = child;
        } else {
            children.push_back(child);
        }
    }
    if (placeholder == nullptr) {
        NBMessageBoxWithCaption("The page template has no placeholder control.",
                                kMbOk | kMbIconInformation, "Error");
        return kAddNoPlaceholder;
    }
    QWidget* dialog = parentWidget();
    // The controls of all pages live side by side in the dialog, hidden or not, so an id already
    // in use there would make a lookup by id ambiguous.
    for (const QWidget* child : children) {
        const int32_t id = NBGetControlId(child);
        if (!nb_tab_ctrl::IsIdless(id) && NBFindControl(dialog, id) != nullptr) {
            return kAddDuplicateId;
        }
    }

    auto record = std::make_unique<Page>();
    record->title.Assign(caption != nullptr ? caption : "");
    if (record->title.GetLength() > kMaxTitleLength) {
        record->title.Truncate(kMaxTitleLength);
    }
    const QPoint origin = GetPageOrigin();
    QWidget* previous = this;
    for (QWidget* child : children) {
        int32_t id = NBGetControlId(child);
        if (nb_tab_ctrl::IsIdless(id)) {
            ++m_nGeneratedIds;
            // Generated ids count down from the top of the 16-bit range: a counter of 1 gives
            // 0xFFFE, 2 gives 0xFFFD.
            id = ~m_nGeneratedIds & 0xFFFF;
            NBSetControlId(child, id);
        }
        // The three lists run in parallel: one index means the same control in ids, visible and
        // controls.
        record->ids.push_back(static_cast<uint16_t>(id));
        // isHidden rather than isVisible, which is false for every child of a page that was itself
        // never shown.
        record->visible.push_back(child->isHidden() ? 0 : 1);
        record->controls.emplace_back(child);
        // Keeps the child's offset from the placeholder. With the page origin at (100, 20), the
        // placeholder at (7, 7) and the child at (17, 27), the child goes to (110, 40).
        const QPoint at = origin + (child->pos() - placeholder->pos());
        // Hidden before it changes parent, so it cannot appear over the page now shown; selecting
        // its page shows it.
        child->hide();
        child->setParent(dialog);
        child->move(at);
        // Tab order as the template's, right after this control.
        if (child->focusPolicy() != Qt::NoFocus) {
            QWidget::setTabOrder(previous, child);
            previous = child;
        }
    }
    // This control follows the page's controls, which (moved in last)
    // paint above it.
    if (previous != this) {
        QWidget::setTabOrder(previous, this);
    }

    m_pages.push_back(std::move(record));
    LayOut();
    const int32_t index = GetPageCount() - 1;
    // The first page is shown at once and without a notification; later ones stay hidden until
    // selected.
    if (index == 0) {
        SelectPage(0, false);
    }
    return index;
}

int32_t CFTTabCtrl::DeletePage(int32_t index) {
    if (index < 0 || index >= GetPageCount()) {
        return 0;
    }
    // The current page stays current when one before it goes; the last
    // page's deletion moves back to the one before it.
    if (index < m_nCurrent || (index == m_nCurrent && m_nCurrent == GetPageCount() - 1)) {
        // With three pages and the last current, deleting page 0 or page 2 makes the current index
        // 1. Deleting a current page 1 leaves the index at 1, now the former page 2. Deleting the
        // only page gives -1, no current page.
        --m_nCurrent;
    }
    // The record leaves the list before its controls are deleted, so code run by those deletions
    // already finds the shortened list and a matching current index.
    std::unique_ptr<Page> page = std::move(m_pages[index]);
    m_pages.erase(m_pages.begin() + index);
    for (const QPointer<QWidget>& control : page->controls) {
        // The pointer turns null when the dialog has already deleted the control, and deleting
        // null does nothing.
        delete control.data();
    }
    if (m_nCurrent >= 0) {
        ShowPageControls(*m_pages[m_nCurrent]);
    }
    LayOut();
    update();
    return 1;
}

// Ignores case and returns the first match; a null title matches nothing.
int32_t CFTTabCtrl::FindPage(const char* title) const {
    for (int32_t i = 0; title != nullptr && i < GetPageCount(); ++i) {
        if (CompareTextsNoCase(m_pages[i]->title.GetText(), title) == 0) {
            return i;
        }
    }
    return -1;
}

// Selection by the program sends no notification and so cannot be refused, unlike selection by key
// or mouse.
int32_t CFTTabCtrl::SetCurrentPage(int32_t index) {
    return SelectPage(index, false);
}

int32_t CFTTabCtrl::GetPageTitleLength(int32_t index) const {
    if (index < 0 || index >= GetPageCount()) {
        return 0;
    }
    return m_pages[index]->title.GetLength();
}

int32_t CFTTabCtrl::GetPageTitle(int32_t index, CNBString& title) const {
    if (index < 0 || index >= GetPageCount()) {
        return 0;
    }
    title = m_pages[index]->title;
    return 1;
}

// Also moves this control's left edge, as the strip lies left of the template rectangle. The page
// origin stays put, so controls already placed need no move.
void CFTTabCtrl::SetTabWidth(int32_t width) {
    m_nTabWidth = width;
    LayOut();
}

void CFTTabCtrl::SetTabHeight(int32_t height) {
    m_nTabHeight = height;
    LayOut();
}

void CFTTabCtrl::SetPageIcon(int32_t index, const QIcon& icon) {
    if (index < 0 || index >= GetPageCount()) {
        return;
    }
    // A tab with an icon no longer draws its title, though FindPage still finds the page by it.
    m_pages[index]->icon = icon;
    update();
}

// Records the wish even for a page not shown, and SelectPage applies it later: hiding a control on
// page 2 while page 0 is current only clears its mark. Any command other than kShowCommandShow
// hides.
void CFTTabCtrl::SetControlVisibility(int32_t controlId, int32_t pageIndex, int32_t showCommand) {
    if (pageIndex < 0 || pageIndex >= GetPageCount()) {
        return;
    }
    Page& page = *m_pages[pageIndex];
    for (size_t i = 0; i < page.ids.size(); ++i) {
        if (page.ids[i] != static_cast<uint16_t>(controlId)) {
            continue;
        }
        const bool show = showCommand == kShowCommandShow;
        page.visible[i] = show ? 1 : 0;
        if (pageIndex == m_nCurrent && page.controls[i]) {
            page.controls[i]->setVisible(show);
        }
        return;
    }
}

QRect CFTTabCtrl::GetTabRect(int32_t index) const {
    if (index < 0 || index >= GetPageCount()) {
        return {};
    }
    return m_pages[index]->tabRect;
}

QPoint CFTTabCtrl::GetPageOrigin() const {
    return QPoint(m_stripRect.left() + m_nTabWidth, m_stripRect.top());
}

// With notify set, a receiver is asked first and can refuse by clearing allow, before anything has
// changed; the second notification goes out once the new page is shown. An index out of range
// fails without asking.
int32_t CFTTabCtrl::SelectPage(int32_t index, bool notify) {
    if (index < 0 || index >= GetPageCount()) {
        return 0;
    }
    bool allow = true;
    if (notify) {
        emit Notify(m_nId, kNotifySelChanging, allow);
        if (!allow) {
            return 0;
        }
    }
    if (m_nCurrent >= 0 && m_nCurrent < GetPageCount()) {
        Page& shown = *m_pages[m_nCurrent];
        for (size_t i = 0; i < shown.controls.size(); ++i) {
            if (shown.controls[i]) {
                // Taken before the hide, which would make every control read as hidden. This keeps
                // changes the dialog made to its controls while the page was showing.
                shown.visible[i] = shown.controls[i]->isHidden() ? 0 : 1;
                shown.controls[i]->hide();
            }
        }
    }
    m_nCurrent = index;
    ShowPageControls(*m_pages[index]);
    update();
    if (notify) {
        emit Notify(m_nId, kNotifySelChange, allow);
    }
    return 1;
}

void CFTTabCtrl::ShowPageControls(const Page& page) const {
    for (size_t i = 0; i < page.controls.size(); ++i) {
        // A control the dialog has deleted leaves a null pointer here and is skipped.
        if (page.visible[i] == 1 && page.controls[i]) {
            page.controls[i]->show();
        }
    }
}

void CFTTabCtrl::LayOut() {
    // Columns of tabs; the next column begins, staggered by half a tab,
    // where a tab would pass the control's width.
    int32_t column = 0;
    int32_t row = 0;
    for (const std::unique_ptr<Page>& page : m_pages) {
        int32_t stagger = (m_nTabWidth * column) / 2;
        if (row > 0 && (row + 1) * m_nTabWidth + stagger > width()) {
            ++column;
            row = 0;
            stagger = (m_nTabWidth * column) / 2;
        }
        // In this control's own coordinates. With tabs 24 wide and 20 high, the first is at (0, 1)
        // and the second at (0, 21), and the first title gets the 14 by 10 area at (5, 6).
        const int32_t top = m_nTabHeight * row + stagger + 1;
        const int32_t left = -column * m_nTabWidth;
        page->tabRect = QRect(left, top, m_nTabWidth - left, m_nTabHeight);
        page->labelRect = QRect(left, top, m_nTabWidth, m_nTabHeight)
                              .adjusted(nb_tab_ctrl::kLabelInset, nb_tab_ctrl::kLabelInset,
                                        -nb_tab_ctrl::kLabelInset, -nb_tab_ctrl::kLabelInset);
        ++row;
    }
    m_nColumns = m_pages.empty() ? 0 : column + 1;
    m_nStripExtent = m_nTabHeight * m_nColumns;

    // Unlike the tab rectangles, these two are in the parent's coordinates.
    m_stripRect = QRect(m_templateRect.left() - m_nTabWidth, m_templateRect.top(), m_nTabWidth,
                        m_templateRect.height());
    m_controlRect = m_templateRect.adjusted(-m_nTabWidth, 0, 0, 0);
    if (geometry() == m_controlRect) {
        // The place is unchanged, but the tabs may not be, so a repaint is requested.
        update();
    } else {
        setGeometry(m_controlRect.left(), m_controlRect.top(), m_controlRect.width(), height());
    }
}

// The current page, then the others by index: with four pages and 2 current, 2, 0, 1, 3. Painting
// and mouse clicks both use it, so where tabs overlap a click reaches the one seen on top.
std::vector<int32_t> CFTTabCtrl::DrawingOrder() const {
    std::vector<int32_t> order;
    if (m_nCurrent >= 0 && m_nCurrent < GetPageCount()) {
        order.push_back(m_nCurrent);
    }
    for (int32_t i = 0; i < GetPageCount(); ++i) {
        if (i != m_nCurrent) {
            order.push_back(i);
        }
    }
    return order;
}

void CFTTabCtrl::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Shadow);
    const int32_t right = width() - 1;
    const int32_t bottom = height() - 1;
    const int32_t pageLeft = m_nTabWidth;

    // The page's frame: light at the top, dark twice along bottom and right.
    painter.setPen(light);
    painter.drawLine(pageLeft, 1, right - 1, 1);
    painter.setPen(dark);
    painter.drawLine(pageLeft, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, 1, right - 1, bottom - 1);
    painter.drawLine(pageLeft, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);

    // The page's left edge, open where the current tab joins it.
    int32_t openTop = height() / 2;
    // Without a current tab the gap is empty and the two pieces meet: at height 100 they cover 0
    // to 49 and 50 to 99.
    int32_t openBottom = openTop;
    if (m_nCurrent >= 0 && m_nCurrent < GetPageCount()) {
        openTop = m_pages[m_nCurrent]->tabRect.top();
        // A tab at top 21 and 20 high leaves rows 21 to 40 open; the lower piece starts at 41.
        openBottom = m_pages[m_nCurrent]->tabRect.bottom() + 1;
    }
    painter.setPen(light);
    if (openTop > 0) {
        painter.drawLine(pageLeft - 1, 0, pageLeft - 1, openTop - 1);
    }
    if (openBottom <= bottom) {
        painter.drawLine(pageLeft - 1, openBottom, pageLeft - 1, bottom);
    }

    // The current tab first; each later one only where no tab stands yet.
    QRegion drawn;
    for (const int32_t index : DrawingOrder()) {
        const Page& page = *m_pages[index];
        painter.setClipRegion(QRegion(rect()).subtracted(drawn));
        DrawTab(painter, page, index == m_nCurrent);
        drawn += page.tabRect;
    }
}

void CFTTabCtrl::DrawTab(QPainter& painter, const Page& page, bool current) const {
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Shadow);
    const QRect& tab = page.tabRect;
    const int32_t left = tab.left();
    const int32_t top = tab.top();
    const int32_t right = tab.right();
    const int32_t bottom = tab.bottom();
    // The outline has no right side, where the tab meets the page. The current tab's lower edge
    // runs the full width; the others stop one pixel short.
    const int32_t end = current ? right : right - 1;

    painter.setPen(light);
    painter.drawLine(right, top, left + 2, top);
    painter.drawLine(left + 2, top, left, top + 2);
    painter.drawLine(left, top + 2, left, bottom - 3);
    painter.setPen(dark);
    painter.drawLine(left, bottom - 3, left + 3, bottom);
    painter.drawLine(left + 3, bottom, end, bottom);
    painter.drawLine(left + 1, bottom - 3, left + 3, bottom - 1);
    painter.drawLine(left + 3, bottom - 1, end, bottom - 1);

    if (!page.icon.isNull()) {
        const int32_t y = top + (tab.height() - nb_tab_ctrl::kIconSize) / 2;
        page.icon.paint(&painter, QRect(left + nb_tab_ctrl::kIconLeft, y, nb_tab_ctrl::kIconSize,
                                        nb_tab_ctrl::kIconSize));
        // An icon replaces both the title and the focus rectangle.
        return;
    }
    const QFont unselected =
        nb_tab_ctrl::g_pClassFont != nullptr ? *nb_tab_ctrl::g_pClassFont : font();
    painter.setFont(current ? font() : unselected);
    const QString title = NBToQString(page.title);
    constexpr int kFlags = Qt::AlignCenter | Qt::TextSingleLine;
    // A white copy one pixel down and to the right lies under the black title; both colours are
    // fixed, whatever the palette.
    if (m_bShadowText) {
        painter.setPen(Qt::white);
        painter.drawText(page.labelRect.translated(1, 1), kFlags, title);
        painter.setPen(Qt::black);
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.drawText(page.labelRect, kFlags, title);
    if (current && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = page.labelRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CFTTabCtrl::keyPressEvent(QKeyEvent* event) {
    const int32_t count = GetPageCount();
    if (count == 0 || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int32_t step = event->key() == Qt::Key_Left ? -1 : 1;
    // Wraps at both ends: with three pages, Left from 0 gives (0 - 1 + 3) % 3 = 2 and Right from 2
    // gives 6 % 3 = 0. Without the added count, Left from 0 would give -1, which SelectPage
    // refuses.
    SelectPage((m_nCurrent + step + count) % count, true);
    event->accept();
}

void CFTTabCtrl::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    // Clicks to the right of the strip are on the page area: they give this control the focus but
    // select nothing.
    if (at.x() > m_nTabWidth) {
        return;
    }
    for (const int32_t index : DrawingOrder()) {
        if (m_pages[index]->tabRect.contains(at)) {
            // A click on the current tab sends no notification.
            if (index != m_nCurrent) {
                SelectPage(index, true);
            }
            return;
        }
    }
}

void CFTTabCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (!m_pages.empty()) {
        // The focus rectangle on the current tab comes and goes with the focus, so both focus
        // events repaint; without pages there is none to draw.
        update();
    }
}

void CFTTabCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (!m_pages.empty()) {
        update();
    }
}
