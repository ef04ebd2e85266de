/*
 * Moves a dialog's controls by comparing the rectangles measured in Init with the dialog's present
 * size. Apply works in two passes: ComputeControl fills in new rectangles row by row, then
 * MoveControls empties overlapping ones and sets the geometry. Each Apply starts again from the
 * initial rectangles, so rounding does not build up and an emptied control can come back when
 * there is room.
 */
#include "client/widgets/layout/dialog_layout.h"

#include <algorithm>
#include <string>

#include <QVariant>
#include <QWidget>

#include "client/widgets/control_id.h"
#include "common/log_hook.h"

namespace nb_dialog_layout {

const char* const kClipSiblingsProperty = "nbClipSiblings";

}  // namespace nb_dialog_layout

CDialogLayoutRect CDialogLayoutRect::FromQRect(const QRect& rect) {
    // QRect::right() is x + width - 1, so the exclusive edge is built from the width: x 10 and
    // width 20 give 30, not 29.
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

QRect CDialogLayoutRect::ToQRect() const {
    // Edges that have crossed give a size of 0 instead of a negative one.
    return QRect(nLeft, nTop, std::max(0, nRight - nLeft), std::max(0, nBottom - nTop));
}

// The strict comparison means that rectangles which only touch do not meet, and an empty rectangle
// meets nothing.
bool CDialogLayoutRect::Intersects(const CDialogLayoutRect& other) const {
    return std::max(nLeft, other.nLeft) < std::min(nRight, other.nRight) &&
           std::max(nTop, other.nTop) < std::min(nBottom, other.nBottom);
}

void NBSetClipSiblings(QWidget* control, bool clip) {
    control->setProperty(nb_dialog_layout::kClipSiblingsProperty, clip);
}

// A control that was never marked yields an invalid QVariant, which reads as false.
bool NBGetClipSiblings(const QWidget* control) {
    return control->property(nb_dialog_layout::kClipSiblingsProperty).toBool();
}

CDialogLayout::CDialogLayout() = default;
CDialogLayout::~CDialogLayout() = default;

bool CDialogLayout::Init(QWidget* dialog, const QRect* reference, const CDialogLayoutRow* rows,
                         int32_t count) {
    Reset();
    m_pDialog = dialog;
    m_bReportedMissingReference = false;
    // GetControlRect reads m_pDialog, so the dialog has to be stored first.
    m_reference =
        reference != nullptr ? CDialogLayoutRect::FromQRect(*reference) : GetControlRect(0);
    if (dialog == nullptr || rows == nullptr || count <= 0) {
        return true;
    }
    m_initial = std::make_unique<InitialEntry[]>(static_cast<size_t>(count));
    m_nCount = count;
    for (int32_t i = 0; i < count; ++i) {
        // Points into the caller's table; the row is read again on every Apply.
        m_initial[i].pRow = &rows[i];
        // May be null. The row then has an empty initial rectangle but is still computed, and
        // later rows can refer to it.
        m_initial[i].pControl = NBFindControl(dialog, rows[i].nControlId);
        m_initial[i].rect = GetControlRect(rows[i].nControlId);
    }
    return true;
}

void CDialogLayout::Reset() {
    m_initial.reset();
    m_computed.reset();
    m_nCount = 0;
    m_nComputedCount = 0;
}

void CDialogLayout::Apply() {
    if (m_pDialog.isNull() || m_nCount <= 0) {
        return;
    }
    // Allocated once and reused, since m_nCount stays fixed until Reset drops both arrays.
    if (!m_computed) {
        m_computed = std::make_unique<ComputedEntry[]>(static_cast<size_t>(m_nCount));
    }
    m_nComputedCount = 0;
    for (int32_t i = 0; i < m_nCount; ++i) {
        ComputeControl(i);
    }
    MoveControls();
}

CDialogLayoutRect CDialogLayout::GetControlRect(int32_t id) const {
    if (m_pDialog.isNull()) {
        return {};
    }
    if (id == 0) {
        return CDialogLayoutRect::FromQRect(m_pDialog->rect());
    }
    const QWidget* control = NBFindControl(m_pDialog, id);
    if (control == nullptr) {
        return {};
    }
    // mapTo also covers controls nested in other widgets, whose own position is relative to their
    // parent.
    const QPoint topLeft = control->mapTo(m_pDialog, QPoint(0, 0));
    return CDialogLayoutRect::FromQRect(QRect(topLeft, control->size()));
}

int32_t CDialogLayout::GetEdge(int32_t edge, const CDialogLayoutRect& rect) {
    switch (edge) {
        case 1:
            return rect.nLeft;
        case 2:
            return rect.nTop;
        case 3:
            return rect.nRight;
        case 4:
            return rect.nBottom;
        case 5:
            return (rect.nLeft + rect.nRight) / 2;
        case 6:
            return (rect.nTop + rect.nBottom) / 2;
        default:
            return 0;
    }
}

// The extent along the edge's axis: width for left, right and horizontal centre, height for the
// others.
int32_t CDialogLayout::GetExtent(int32_t edge, const CDialogLayoutRect& rect) {
    switch (edge) {
        case 1:
        case 3:
        case 5:
            return rect.nRight - rect.nLeft;
        case 2:
        case 4:
        case 6:
            return rect.nBottom - rect.nTop;
        default:
            return 0;
    }
}

void CDialogLayout::ComputeControl(int32_t index) {
    m_nComputedCount = index + 1;
    ComputedEntry& entry = m_computed[index];
    const CDialogLayoutRow& row = *m_initial[index].pRow;
    entry.nControlId = row.nControlId;
    entry.rect = {};
    // In this order: modes 3 and 4 read the new left and top.
    entry.rect.nLeft = ComputeEdge(index, 1, row.left);
    entry.rect.nTop = ComputeEdge(index, 2, row.top);
    entry.rect.nRight = ComputeEdge(index, 3, row.right);
    entry.rect.nBottom = ComputeEdge(index, 4, row.bottom);
    const QWidget* control = m_initial[index].pControl;
    // isVisibleTo ignores whether the dialog itself is shown yet, so a layout applied before
    // showing still checks overlaps.
    entry.bTakesPart =
        control != nullptr && control->isVisibleTo(m_pDialog) && !NBGetClipSiblings(control);
    entry.bOverlapped = false;
}

// Turns one rule into a coordinate in the dialog. Say the dialog grows from 200 to 300 wide. In
// mode 1 a right edge at 190 following the dialog's right lies at distance -10 and moves to 290.
// In mode 2 a left edge at 50 following the dialog's left becomes 50 * 300 / 200 = 75. An unknown
// mode gives 0.
int32_t CDialogLayout::ComputeEdge(int32_t index, int32_t thisEdge,
                                   const CDialogLayoutEdgeRule& rule) {
    const CDialogLayoutRect& initial = m_initial[index].rect;
    const int32_t initialEdge = GetEdge(thisEdge, initial);
    switch (rule.nMode) {
        case 3:
            return m_computed[index].rect.nLeft + (initial.nRight - initial.nLeft);
        case 4:
            return m_computed[index].rect.nTop + (initial.nBottom - initial.nTop);
        case 1:
        case 2:
            break;
        default:
            return 0;
    }

    CDialogLayoutRect referenceInitial;
    CDialogLayoutRect referenceNew;
    if (rule.nReferenceId == 0) {
        referenceInitial = m_reference;
        referenceNew = GetControlRect(0);
    } else {
        // Only rows computed before this one have a new rectangle.
        int32_t found = -1;
        // If an id stands in several earlier rows, the first one counts.
        for (int32_t i = 0; i < index && found < 0; ++i) {
            if (m_computed[i].nControlId == rule.nReferenceId) {
                found = i;
            }
        }
        if (found < 0) {
            // Logged once per Init, since Apply may run on every resize.
            if (!m_bReportedMissingReference) {
                m_bReportedMissingReference = true;
                const std::string text = "Dialog layout: control " +
                                         std::to_string(m_initial[index].pRow->nControlId) +
                                         " follows control " + std::to_string(rule.nReferenceId) +
                                         ", which stands in no earlier row; the edge stays put.";
                LogServerMessage(kLogWarning, text.c_str());
            }
            return initialEdge;
        }
        referenceInitial = m_initial[found].rect;
        referenceNew = m_computed[found].rect;
    }

    const int32_t distance = initialEdge - GetEdge(rule.nReferenceEdge, referenceInitial);
    const int32_t newReferenceEdge = GetEdge(rule.nReferenceEdge, referenceNew);
    if (rule.nMode == 1) {
        return newReferenceEdge + distance;
    }
    // At least 1, so that a reference that was empty at Init does not divide by zero. The 64-bit
    // product keeps large coordinates from overflowing before the division.
    const int64_t initialExtent = std::max(1, GetExtent(thisEdge, referenceInitial));
    const int64_t scaled =
        static_cast<int64_t>(distance) * GetExtent(thisEdge, referenceNew) / initialExtent;
    return static_cast<int32_t>(scaled) + newReferenceEdge;
}

void CDialogLayout::MoveControls() {
    // Painted once when every control stands in its new place.
    const bool updatesWereEnabled = m_pDialog->updatesEnabled();
    m_pDialog->setUpdatesEnabled(false);
    for (int32_t i = 0; i < m_nComputedCount; ++i) {
        ComputedEntry& entry = m_computed[i];
        if (entry.bTakesPart) {
            // Emptying happens as the rows are walked, so an emptied control no longer blocks
            // later ones. With spans 0-100, 50-150 and 120-200 on the same line, the second is
            // emptied by the first and the third stays. Edges that follow the second are
            // unaffected, as they were computed before this pass.
            for (int32_t earlier = 0; earlier < i; ++earlier) {
                if (m_computed[earlier].bTakesPart &&
                    entry.rect.Intersects(m_computed[earlier].rect)) {
                    entry.bOverlapped = true;
                    entry.rect = {};
                    break;
                }
            }
        }
        QWidget* control = m_initial[i].pControl;
        if (control == nullptr) {
            continue;
        }
        QRect target = entry.rect.ToQRect();
        if (QWidget* parent = control->parentWidget(); parent != nullptr && parent != m_pDialog) {
            // setGeometry expects the parent's coordinates. mapFrom uses the parent's current
            // position, so a parent that the table also moves belongs in an earlier row.
            target.moveTopLeft(parent->mapFrom(m_pDialog, target.topLeft()));
        }
        control->setGeometry(target);
    }
    // Restores the previous setting, so updates the caller had turned off stay off.
    m_pDialog->setUpdatesEnabled(updatesWereEnabled);
}
