/*
 * Paints each toolbar picture afresh with vector shapes on a transparent square. NBToolbarImage
 * checks the index and prepares the painter, and Draw picks the shapes by that index, with helpers
 * for the figures used in several pictures. The helpers change the painter's brush, and some its
 * pen, without restoring them, so a case sets its own again before it draws on.
 */
#include "client/shell/frame/toolbar_images.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The shapes' coordinates are written for 16 pixels; another size here would change the canvas but
// not scale the drawings.
constexpr int kSize = 16;

// The point is the top centre of the head, and the figure reaches 12 down from it: at (8, 1.5) the
// head spans 1.5 to 6.5 and the body 7.5 to 13.5. The outline is the caller's pen.
void Person(QPainter& p, QPointF at, QColor colour) {
    p.setBrush(colour);
    p.drawEllipse(QRectF(at.x() - 2.5, at.y(), 5, 5));
    p.drawRoundedRect(QRectF(at.x() - 4, at.y() + 6, 8, 6), 2, 2);
}

void Magnifier(QPainter& p) {
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    // Set after the lens, which keeps the caller's outline. This thick pen is still set on return.
    p.setPen(QPen(QColor(90, 60, 30), 2.5));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

// The spout is two wide about the box's centre and starts at half height. Its left edge ends one
// higher, which slants the tip: a 13 by 13 box at (1.5, 1.5) gives a spout from x 7 to 9, ending
// at 13.5 left and 14.5 right.
void Funnel(QPainter& p, QRectF box) {
    QPainterPath path;
    path.moveTo(box.left(), box.top());
    path.lineTo(box.right(), box.top());
    path.lineTo(box.center().x() + 1, box.center().y());
    path.lineTo(box.center().x() + 1, box.bottom());
    path.lineTo(box.center().x() - 1, box.bottom() - 1);
    path.lineTo(box.center().x() - 1, box.center().y());
    path.closeSubpath();
    p.setBrush(QColor(240, 200, 60));
    p.drawPath(path);
}

// The legs are lines right across, drawn first so that the body covers their middles and leaves
// the ends showing.
void Bug(QPainter& p, QColor body) {
    p.setPen(QPen(Qt::black, 1));
    for (int leg = 0; leg < 3; ++leg) {
        const double y = 6.5 + leg * 2.5;
        p.drawLine(QPointF(2, y), QPointF(13.5, y));
    }
    p.setBrush(body);
    p.drawEllipse(QRectF(4, 4, 8, 10));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(5.5, 1.5, 5, 4));
}

// Coordinates ending in .5 put a line one wide onto whole pixels, which keeps it sharp under
// antialiasing. A new picture needs a case here and a higher kToolbarImageCount: without the count
// it is refused, without the case it stays blank.
void Draw(QPainter& p, int32_t index) {
    const QPen outline(QColor(40, 40, 40), 1);
    p.setPen(outline);
    switch (index) {
        case 0:  // switch project: two folders and an arrow
            p.setBrush(QColor(240, 200, 80));
            p.drawRect(QRectF(0.5, 2.5, 8, 6));
            p.drawRect(QRectF(7.5, 8.5, 8, 6));
            p.setPen(QPen(QColor(0, 110, 0), 2));
            p.drawLine(QPointF(11, 2), QPointF(11, 6.5));
            p.drawLine(QPointF(9, 4.5), QPointF(11, 6.5));
            p.drawLine(QPointF(13, 4.5), QPointF(11, 6.5));
            break;
        case 1:  // print
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 0.5, 7, 6));
            p.setBrush(QColor(170, 170, 170));
            p.drawRect(QRectF(0.5, 5.5, 15, 6));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 10.5, 9, 5));
            break;
        case 2:  // find
            Magnifier(p);
            break;
        case 3:  // advanced find
            Magnifier(p);
            // Magnifier left its handle pen set; the funnel needs the thin outline again.
            p.setPen(outline);
            Funnel(p, QRectF(8.5, 0.5, 7, 8));
            break;
        case 4:  // issue list
            Bug(p, QColor(200, 40, 40));
            break;
        case 5:  // workbook
            p.setBrush(QColor(60, 110, 190));
            p.drawRect(QRectF(2.5, 1.5, 11, 13));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 3.5, 7, 3));
            break;
        case 6:  // customers
            Person(p, QPointF(8, 1.5), QColor(60, 150, 80));
            p.setBrush(QColor(200, 40, 40));
            p.drawRect(QRectF(7.5, 7.5, 1, 4));
            break;
        case 7:  // users
            Person(p, QPointF(8, 1.5), QColor(70, 110, 200));
            break;
        case 8:  // security groups
            Person(p, QPointF(5, 1.5), QColor(70, 110, 200));
            // Drawn second, so this figure stands in front where the bodies overlap, from x 7 to
            // 9.
            Person(p, QPointF(11, 3.5), QColor(200, 150, 60));
            break;
        case 9:  // test configurations: a computer
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(1.5, 1.5, 13, 9));
            p.setBrush(QColor(40, 90, 160));
            p.drawRect(QRectF(3.5, 3.5, 9, 5));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(4.5, 12.5, 7, 2));
            break;
        case 10:  // filters
            Funnel(p, QRectF(1.5, 1.5, 13, 13));
            break;
        case 11:  // reports: a bar chart
            p.setBrush(Qt::white);
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
            // The three bars share the bottom edge 14.5: 8.5 + 6, 4.5 + 10 and 2.5 + 12.
            p.setBrush(QColor(200, 60, 60));
            p.drawRect(QRectF(2.5, 8.5, 3, 6));
            p.setBrush(QColor(60, 150, 60));
            p.drawRect(QRectF(6.5, 4.5, 3, 10));
            p.setBrush(QColor(60, 90, 200));
            p.drawRect(QRectF(10.5, 2.5, 3, 12));
            break;
        default:
            break;
    }
}

}  // namespace

QPixmap NBToolbarImage(int32_t index) {
    if (index < 0 || index >= kToolbarImageCount) {
        return {};
    }
    QPixmap image(kSize, kSize);
    // A new pixmap's content is undefined until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, index);
    return image;
}
