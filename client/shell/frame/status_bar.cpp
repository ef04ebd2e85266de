/*
 * Makes six labels in the constructor and afterwards reaches them by pane number through GetPane,
 * which does the range check for the text setter and getter. Pane 0 takes the spare width at the
 * left, the others stand at the right as permanent widgets. The bar is the labels' parent and
 * deletes them.
 */
#include "client/shell/frame/status_bar.h"

#include <algorithm>

#include "client/widgets/control_text.h"

namespace {

// Widths are given for a 96-dot screen.
int ScaledWidth(const QWidget& widget, int units) {
    // Multiplies before dividing, as whole numbers would lose the fraction: 150 units at 120 dots
    // give 18000 / 96 = 187 pixels.
    return units * widget.logicalDpiX() / 96;
}

}  // namespace

CNBStatusBar::CNBStatusBar(QWidget* parent) : QStatusBar(parent) {
    static const char* const kIndicators[] = {"CAP", "NUM", "SCRL"};
    for (int32_t pane = 0; pane < kPaneCount; ++pane) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        m_panes[pane] = label;
        if (pane == 0) {
            label->setText(QString::fromLatin1(kIdleText));
            addWidget(label, 1);
            continue;
        }
        if (pane >= 2 && pane <= 4) {
            label->setText(QString::fromLatin1(kIndicators[pane - 2]));
        }
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        addPermanentWidget(label);
        // Hidden panes still have their labels, so their texts can be set and read.
        label->setVisible(pane == 1 || pane == 5);
    }
    m_panes[1]->setFixedWidth(ScaledWidth(*this, kPaneOneUnits));
    m_panes[5]->setFixedWidth(ScaledWidth(*this, kPaneFiveUnits));
}

void CNBStatusBar::SetPaneText(int32_t pane, const char* text) {
    QLabel* label = GetPane(pane);
    if (label == nullptr) {
        return;
    }
    label->setText(NBToQString(text != nullptr ? text : ""));
    // A fixed pane keeps its width unless its text needs more ("Logged in
    // as: " and a long name).
    if (pane == 1 || pane == 5) {
        // Starts from the base width at each call, so the pane can shrink again: at 96 dots a text
        // needing 70 pixels widens pane 5 to 70, and a later one needing 30 brings it back to 48.
        const int base = ScaledWidth(*this, pane == 1 ? kPaneOneUnits : kPaneFiveUnits);
        const QMargins margins = label->contentsMargins();
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + margins.left() +
                           margins.right() + 2 * label->frameWidth() +
                           label->fontMetrics().averageCharWidth();
        label->setFixedWidth(std::max(base, needed));
    }
}

CNBString CNBStatusBar::GetPaneText(int32_t pane) const {
    QLabel* label = GetPane(pane);
    return label != nullptr ? NBFromQString(label->text()) : CNBString();
}

QLabel* CNBStatusBar::GetPane(int32_t pane) const {
    return pane >= 0 && pane < kPaneCount ? m_panes[pane] : nullptr;
}

void CNBStatusBar::SetIdleText(const char* text) {
    m_idleText = text != nullptr ? text : kIdleText;
}
