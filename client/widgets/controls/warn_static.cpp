/*
 * Draws a label's text itself so that the colour can follow what lies behind it: each paint reads
 * the parent's background colour, chooses red or black to suit, and gives the style a changed copy
 * of the palette.
 */
#include "client/widgets/controls/warn_static.h"

#include <QPainter>
#include <QStyle>

CNBWarnStatic::CNBWarnStatic(QWidget* parent) : QLabel(parent) {
    // The paint event draws the string as it is, so markup in it is shown and not interpreted.
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
}

QColor CNBWarnStatic::WarningTextColour(const QColor& background) {
    // With red at 164, a green of 95 is enough for black text, while green and blue both at 96
    // keep it red.
    const bool reddish =
        background.red() >= 164 && (background.green() < 96 || background.blue() < 96);
    return reddish ? QColor(0, 0, 0) : QColor(255, 0, 0);
}

void CNBWarnStatic::paintEvent(QPaintEvent*) {
    // A label without a parent judges by its own background.
    const QWidget* behind = parentWidget() != nullptr ? parentWidget() : this;
    const QColor background = behind->palette().color(behind->backgroundRole());
    // A disabled label keeps the disabled text colour.
    QPalette colours = palette();
    const QColor text = WarningTextColour(background);
    colours.setColor(QPalette::Active, QPalette::WindowText, text);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, text);

    QPainter painter(this);
    int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (wordWrap()) {
        flags |= Qt::TextWordWrap;
    }
    style()->drawItemText(&painter,
                          contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags,
                          colours, isEnabled(), this->text(), QPalette::WindowText);
}
