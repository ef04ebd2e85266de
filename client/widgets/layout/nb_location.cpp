/*
 * Turns recorded edges plus a change in size into a control's new geometry. The attach methods
 * fill the edges and options that the moving methods later read. ResizeBy, MoveBy and Apply all
 * run through MoveAndResizeBy, which leaves the recorded edges untouched and hands its result to
 * PlaceControl, where the widget is actually changed.
 */
#include "client/widgets/layout/nb_location.h"

#include <algorithm>

#include <QWidget>

void CNBLocation::AttachControl(QWidget* control) {
    m_pControl = control;
    if (control == nullptr) {
        return;
    }
    const QRect geometry = control->geometry();
    m_nLeft = geometry.x();
    m_nTop = geometry.y();
    // QRect::right() would give x + width - 1, so the exclusive edge is built from the width
    // instead.
    m_nRight = geometry.x() + geometry.width();
    m_nBottom = geometry.y() + geometry.height();
}

void CNBLocation::AttachControl(QWidget* control, const CNBLocationRule& rule) {
    AttachControl(control);
    m_rule = rule;
    m_bHasRule = true;
}

void CNBLocation::AttachControlOffset(QWidget* control, int32_t dx, int32_t dy) {
    AttachControl(control);
    m_nLeft += dx;
    m_nRight += dx;
    m_nTop += dy;
    m_nBottom += dy;
}

void CNBLocation::AttachControlLimited(QWidget* control, int32_t maximum) {
    AttachControl(control);
    m_nMaxWidthGrowth = maximum;
    m_bLimited = true;
}

void CNBLocation::AttachControlOffsetAndMove(QWidget* control, int32_t dx, int32_t dy) {
    AttachControlOffset(control, dx, dy);
    PlaceControl(m_nLeft, m_nTop, m_nRight, m_nBottom);
}

void CNBLocation::ResizeBy(int32_t dx, int32_t dy, bool horizontal, bool vertical) {
    MoveAndResizeBy(0, 0, false, false, dx, dy, horizontal, vertical);
}

void CNBLocation::MoveBy(int32_t dx, int32_t dy, bool horizontal, bool vertical) {
    MoveAndResizeBy(dx, dy, horizontal, vertical, 0, 0, false, false);
}

void CNBLocation::MoveAndResizeBy(int32_t dx, int32_t dy, bool moveHorizontal, bool moveVertical,
                                  int32_t dw, int32_t dh, bool growWidth, bool growHeight) {
    // Shift and growth are limited separately, so with a maximum of 100 a move and a stretch
    // together can carry the right edge up to 200.
    const int32_t shiftX = moveHorizontal ? Limited(dx) : 0;
    const int32_t shiftY = moveVertical ? dy : 0;
    const int32_t growX = growWidth ? Limited(dw) : 0;
    const int32_t growY = growHeight ? dh : 0;
    // The shift enters both edges and the growth just the far one: edges 10 and 110 with shift 10
    // and growth 30 become 20 and 150.
    PlaceControl(m_nLeft + shiftX, m_nTop + shiftY, m_nRight + shiftX + growX,
                 m_nBottom + shiftY + growY);
}

void CNBLocation::Apply(int32_t dx, int32_t dy) {
    if (!m_bHasRule) {
        return;
    }
    // The same totals serve as shift and as growth; the rule's flags choose which of them count.
    MoveAndResizeBy(dx, dy, m_rule.bMoveX, m_rule.bMoveY, dx, dy, m_rule.bStretchX,
                    m_rule.bStretchY);
}

int32_t CNBLocation::Limited(int32_t value) const {
    return m_bLimited && value > m_nMaxWidthGrowth ? m_nMaxWidthGrowth : value;
}

void CNBLocation::PlaceControl(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (m_pControl.isNull()) {
        return;
    }
    // A shrink past the left or top edge leaves the control empty, not inverted.
    m_pControl->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
}
