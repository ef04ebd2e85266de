#pragma once
// The anchor a control carries so that its owner can keep it in place when
// the owner changes size. The anchor records the control's rectangle once, at
// attachment; every later move is computed afresh from that rectangle and the
// owner's total size change since then, so repeated calls never accumulate.
//
//     m_list.AttachControl(&m_list);                  // after the controls exist
//     ...
//     void resizeEvent(QResizeEvent*) override {      // totals since attachment
//         const int32_t dx = width() - m_nInitialWidth, dy = height() - m_nInitialHeight;
//         m_list.ResizeBy(dx, dy, true, true);
//         m_okButton.MoveBy(dx, dy, true, true);
//     }
//
// The rectangle is the control's geometry in its parent's coordinates, so the
// bordered-frame corrections callers hand AttachControlOffset are 0 here; the
// offsets given are still added.

#include <cstdint>

#include <QPointer>

class QWidget;

// How a control follows its owner when it is attached with one: moved and/or
// stretched by the owner's change of size.
struct CNBLocationRule {
    bool bMoveX = false;
    bool bMoveY = false;
    bool bStretchX = false;
    bool bStretchY = false;
};

class CNBLocation {
public:
    CNBLocation() = default;
    virtual ~CNBLocation() = default;

    // Records the control's rectangle; a null control is stored and nothing
    // else happens. A control without a parent records its own geometry.
    void AttachControl(QWidget* control);
    // The same, remembering how the control follows its owner (see Apply).
    void AttachControl(QWidget* control, const CNBLocationRule& rule);
    // Adds dx to the recorded left and right, dy to the top and bottom.
    void AttachControlOffset(QWidget* control, int32_t dx, int32_t dy);
    // Horizontal changes above maximum are cut to it; smaller ones pass.
    void AttachControlLimited(QWidget* control, int32_t maximum);
    // AttachControlOffset, then places the control on the recorded rectangle.
    void AttachControlOffsetAndMove(QWidget* control, int32_t dx, int32_t dy);

    // The moving operations do nothing without a control (or once it is gone).
    void ResizeBy(int32_t dx, int32_t dy, bool horizontal, bool vertical);
    void MoveBy(int32_t dx, int32_t dy, bool horizontal, bool vertical);
    void MoveAndResizeBy(int32_t dx, int32_t dy, bool moveHorizontal, bool moveVertical, int32_t dw,
                         int32_t dh, bool growWidth, bool growHeight);
    // Moves and stretches by the rule given at attachment; nothing without one.
    void Apply(int32_t dx, int32_t dy);

    QWidget* GetControl() const { return m_pControl; }

private:
    int32_t Limited(int32_t value) const;
    void PlaceControl(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Right and bottom are exclusive: width = right - left.
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nRight = 0;
    int32_t m_nBottom = 0;
    QPointer<QWidget> m_pControl;
    int32_t m_nMaxWidthGrowth = 0;
    bool m_bLimited = false;
    bool m_bHasRule = false;
    CNBLocationRule m_rule;
};
