/*
 * Draws the four row pictures with QPainter and hands them out by id from function-level statics,
 * so lists share the same icons however many rows they paint.
 */
#include "client/windows/lists/list_row_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon DrawListRowIcon(int32_t id) {
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (id) {
        case 164:  // added since the reference date: a star-like dot
            painter.setBrush(QColor(0, 150, 0));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(2, 2, 8, 8));
            break;
        case 245:  // changed: a pencil stroke
            painter.setPen(QPen(QColor(0, 90, 200), 2));
            painter.drawLine(2, 10, 10, 2);
            break;
        case 187:  // closed: a check mark
            painter.setPen(QPen(QColor(90, 90, 90), 2));
            painter.drawLine(2, 6, 5, 9);
            // Starts at (5, 9), where the first stroke ended, so the two lines join into one mark.
            painter.drawLine(5, 9, 10, 2);
            break;
        default:  // 150, assigned to the user: a small figure
            painter.setBrush(QColor(200, 120, 0));
            painter.setPen(Qt::NoPen);
            // The head spans y 1 to 5 and the body 6 to 11, which leaves a one-pixel gap and stays
            // inside the 12 pixels.
            painter.drawEllipse(QRectF(4, 1, 4, 4));
            painter.drawRoundedRect(QRectF(2, 6, 8, 5), 2, 2);
            break;
    }
    return QIcon(pixmap);
}

}  // namespace

const QIcon& NBListRowIcon(int32_t id) {
    // The first call draws all four, whichever id it asks for. Being local statics, they are not
    // built before main, when no QGuiApplication exists for a QPixmap to rely on. The returned
    // references stay valid until the program ends.
    static const QIcon added = DrawListRowIcon(164);
    static const QIcon changed = DrawListRowIcon(245);
    static const QIcon closed = DrawListRowIcon(187);
    static const QIcon assigned = DrawListRowIcon(150);
    switch (id) {
        case 164:
            return added;
        case 245:
            return changed;
        case 187:
            return closed;
        default:
            return assigned;
    }
}
