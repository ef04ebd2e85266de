/*
 * Keeps a stack of rows on a content widget that slides up and down inside the view, with a
 * vertical bar at the right edge. LayoutRows measures and places the rows, then UpdateScrollBar
 * derives the range from the total and page heights and passes the position through ScrollTo,
 * which shifts the content. A resize runs the same layout again. Create must come first, because
 * layout and scrolling use the content and the bar it makes.
 */
#include "client/config/required/required_rows_view.h"

#include <algorithm>

#include <QResizeEvent>
#include <QScrollBar>

#include "client/config/required/req_field_row.h"
#include "client/widgets/control_id.h"
#include "client/widgets/layout_check.h"

// The header only forward-declares CReqFieldRow, so the constructor and destructor, which may have
// to destroy rows, are defined here where the type is complete.
CRequiredDlgRowsView::CRequiredDlgRowsView() = default;

CRequiredDlgRowsView::~CRequiredDlgRowsView() {
    // The rows are the content's children too: they go first, by their owner.
    m_rows.clear();
}

void CRequiredDlgRowsView::Create(const QRect& rect, QWidget* parent) {
    setParent(parent);
    NBSetControlId(this, kControlId);
    setProperty(kNBScrollsItsChildren, true);
    m_pContent = new QWidget(this);
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->setSingleStep(m_nLineStep);
    m_pScrollBar->setTracking(true);
    m_pScrollBar->hide();
    // Every step, page and thumb move ends here; Qt keeps the value within
    // the range, which is 0 to total - page.
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, &CRequiredDlgRowsView::ScrollTo);
    setGeometry(rect);
}

void CRequiredDlgRowsView::AddRow(std::unique_ptr<CReqFieldRow> row) {
    if (row == nullptr) {
        return;
    }
    if (row->parentWidget() != m_pContent) {
        row->setParent(m_pContent);
    }
    m_rows.push_back(std::move(row));
}

// The offset and the bar stay as they were until LayoutRows or ResetScroll runs.
void CRequiredDlgRowsView::RemoveAllRows() {
    m_rows.clear();
    m_nTotalHeight = 0;
}

void CRequiredDlgRowsView::ResetScroll() {
    m_nScrollPos = 0;
    m_pContent->move(0, 0);
    const QSignalBlocker quiet(m_pScrollBar);
    m_pScrollBar->setRange(0, 0);
    m_pScrollBar->setValue(0);
    m_pScrollBar->hide();
}

int32_t CRequiredDlgRowsView::ClientWidth() const {
    return width() - (m_pScrollBar->isVisible() ? m_pScrollBar->sizeHint().width() : 0);
}

void CRequiredDlgRowsView::LayoutRows() {
    int32_t total = 0;
    for (const auto& row : m_rows) {
        total += row->height();
    }
    m_nTotalHeight = total;
    // The bar takes its room before the rows get their width.
    m_pScrollBar->setVisible(total > height());
    const int32_t width = ClientWidth();
    int32_t y = 0;
    for (const auto& row : m_rows) {
        row->setGeometry(0, y, width, row->height());
        // A child added to a parent already on screen stays hidden until it is shown.
        row->show();
        y += row->height();
    }
    m_pContent->resize(width, std::max(total, height()));
    UpdateScrollBar();
}

void CRequiredDlgRowsView::UpdateScrollBar() {
    m_nPageHeight = height();
    const int32_t barWidth = m_pScrollBar->sizeHint().width();
    m_pScrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    if (m_nTotalHeight > m_nPageHeight) {
        // With 300 of rows in a view of 120, last is 180; if the view grows to 200, last is 100
        // and an offset of 180 drops to 100.
        const int32_t last = m_nTotalHeight - m_nPageHeight;
        {
            // Changing the range can change the bar's value, which would call ScrollTo before the
            // new position is worked out below.
            const QSignalBlocker quiet(m_pScrollBar);
            m_pScrollBar->setRange(0, last);
            m_pScrollBar->setPageStep(m_nPageHeight);
            m_pScrollBar->show();
        }
        // A taller view leaves less to scroll: pull the content back.
        ScrollTo(std::min(m_nScrollPos, last));
        const QSignalBlocker quiet(m_pScrollBar);
        m_pScrollBar->setValue(m_nScrollPos);
    } else {
        ResetScroll();
    }
}

void CRequiredDlgRowsView::ScrollTo(int32_t position) {
    const int32_t last = std::max(0, m_nTotalHeight - m_nPageHeight);
    position = std::clamp(position, 0, last);
    if (position == m_nScrollPos) {
        return;
    }
    m_nScrollPos = position;
    m_pContent->move(0, -position);
}

void CRequiredDlgRowsView::Anchor() {
    m_anchor.AttachControl(this);
    m_bAnchored = true;
}

void CRequiredDlgRowsView::ResizeWithParent(int32_t dx, int32_t dy) {
    if (m_bAnchored) {
        m_anchor.ResizeBy(dx, dy, false, true);
    }
}

void CRequiredDlgRowsView::resizeEvent(QResizeEvent* event) {
    // Events that arrive before Create find no bar and go to the base class alone.
    QWidget::resizeEvent(event);
    // The bar may come or go, which changes the rows' width.
    if (m_pScrollBar != nullptr) {
        LayoutRows();
    }
}
