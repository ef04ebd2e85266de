// The pictures: a plug, a parted plug, a bug, a bug with a plus sign, a
// check-list board, the board with a plus sign, a page with a list and a
// question mark, in that order.

#include "addins/addin_faces.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

namespace nb_addin_faces {

// The order is part of the interface: face ids and strip positions are cast straight to these
// values, so a new picture in the middle would shift every one after it.
enum class Picture { kPlug, kPartedPlug, kBug, kAddBug, kBoard, kAddBoard, kOptions, kAbout };

const QColor kInk(32, 32, 32);

// at is the middle of the body's left edge. The body runs 8 to the right, the pins 4 further and
// the cable 6 to the left, so a plug at x 8 spans 2 to 20.
void DrawPlugHalf(QPainter& p, QPointF at, bool pins) {
    // A plug body with its cable, pointing right.
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(70, 110, 170));
    p.drawRoundedRect(QRectF(at.x(), at.y() - 5, 8, 10), 2, 2);
    if (pins) {
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(at.x() + 8, at.y() - 4, 4, 2));
        p.drawRect(QRectF(at.x() + 8, at.y() + 2, 4, 2));
    }
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(at.x(), at.y()), QPointF(at.x() - 6, at.y()));
}

// The mirror of the plug half: at is the middle of the edge that faces the pins, and the cable
// leaves on the right.
void DrawSocket(QPainter& p, QPointF at) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(220, 170, 60));
    p.drawRoundedRect(QRectF(at.x(), at.y() - 6, 8, 12), 2, 2);
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(at.x() + 8, at.y()), QPointF(at.x() + 14, at.y()));
}

void DrawBug(QPainter& p) {
    p.setPen(QPen(kInk, 1.4));
    // The legs start at y 12, 17 and 22 and end at y 10, 17 and 24, so the first pair tilts up,
    // the second is level and the third tilts down.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 12 + i * 5;
        p.drawLine(QPointF(9, y), QPointF(3, y - 2 + i * 2));
        p.drawLine(QPointF(23, y), QPointF(29, y - 2 + i * 2));
    }
    p.drawLine(QPointF(13, 6), QPointF(10, 2));
    p.drawLine(QPointF(19, 6), QPointF(22, 2));
    p.setBrush(QColor(190, 40, 40));
    // Body and head come after the feelers, so the head covers their lower ends.
    p.drawEllipse(QRectF(8, 8, 16, 20));
    p.setBrush(kInk);
    p.drawEllipse(QRectF(11, 4, 10, 7));
    p.drawLine(QPointF(16, 11), QPointF(16, 28));
}

void DrawBoard(QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(5, 4, 22, 26), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 8, 16, 19));
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(12, 2, 8, 4));
    // Three rows at y 12, 17 and 22, inside the white sheet that spans 8 to 27. Each tick is two
    // strokes meeting at its lowest point.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 12 + i * 5;
        p.setPen(QPen(QColor(30, 140, 60), 1.6));
        p.drawLine(QPointF(10, y), QPointF(11.5, y + 1.5));
        p.drawLine(QPointF(11.5, y + 1.5), QPointF(14, y - 1.5));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(16, y), QPointF(22, y));
    }
}

// A badge in the lower right corner, from 18 to 31 on both axes. It is opaque and must be drawn
// after the picture it marks.
void DrawPlus(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(40, 160, 60));
    p.drawEllipse(QRectF(18, 18, 13, 13));
    p.setPen(QPen(Qt::white, 2.2));
    p.drawLine(QPointF(24.5, 21), QPointF(24.5, 28));
    p.drawLine(QPointF(21, 24.5), QPointF(28, 24.5));
}

void DrawPage(QPainter& p) {
    QPainterPath page;
    // The outline leaves out the upper right corner; the two lines after the fill draw the fold
    // there.
    page.moveTo(7, 3);
    page.lineTo(20, 3);
    page.lineTo(26, 9);
    page.lineTo(26, 29);
    page.lineTo(7, 29);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 13 + i * 4;
        p.setPen(QPen(QColor(40, 80, 160), 1.6));
        p.drawPoint(QPointF(11, y));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(14, y), QPointF(23, y));
    }
}

void DrawQuestion(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(40, 90, 180));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A pixel size, not a point size, so the glyph fits the 26-pixel circle whatever the screen's
    // resolution.
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

// The picture at 32 by 32 on a transparent ground.
QImage Draw32(Picture picture) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
        case Picture::kPlug:
            DrawPlugHalf(p, QPointF(8, 16), true);
            // The pins end at x 20, just where the socket begins, so the two halves touch. In the
            // parted picture they end at 18 and the socket starts at 23, which leaves a gap of 5.
            DrawSocket(p, QPointF(20, 16));
            break;
        case Picture::kPartedPlug:
            DrawPlugHalf(p, QPointF(6, 16), true);
            DrawSocket(p, QPointF(23, 16));
            break;
        case Picture::kBug:
            DrawBug(p);
            break;
        case Picture::kAddBug:
            DrawBug(p);
            DrawPlus(p);
            break;
        case Picture::kBoard:
            DrawBoard(p);
            break;
        case Picture::kAddBoard:
            DrawBoard(p);
            DrawPlus(p);
            break;
        case Picture::kOptions:
            DrawPage(p);
            break;
        case Picture::kAbout:
            DrawQuestion(p);
            break;
    }
    // Painting must have ended before the image is converted. The premultiplied format serves the
    // drawing; callers get plain ARGB32.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The sixteen colours of the standard palette, and a transparent one for
// the ground.
QImage SixteenColours(const QImage& image) {
    // Seventeen entries: the last has alpha 0 and keeps the ground transparent, which none of the
    // sixteen opaque colours could do.
    static const QVector<QRgb> table = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
        qRgba(0, 0, 0, 0)};
    // ThresholdDither takes the closest table colour for each pixel and spreads no error, so flat
    // areas stay flat instead of speckled.
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

}  // namespace nb_addin_faces

QImage NBAddInFace(int32_t bitmapId) {
    using namespace nb_addin_faces;
    if (bitmapId < 229 || bitmapId > 236) {
        return QImage();
    }
    // Id 231 gives 2, the bug, and 236 gives 7, the question mark. The range check above keeps the
    // cast within the enum.
    const QImage face = Draw32(static_cast<Picture>(bitmapId - 229));
    return bitmapId == 236 ? SixteenColours(face) : face;
}

QImage NBAddInToolbarStrip(int32_t bitmapId) {
    using namespace nb_addin_faces;
    if (bitmapId != 128 && bitmapId != 129) {
        return QImage();
    }
    // The strip is eight squares wide: 128 by 16 for id 128 and 256 by 32 for id 129. The bug, at
    // index 2, starts at x 32 in the small strip and at x 64 in the large one.
    const int size = bitmapId == 128 ? 16 : 32;
    QImage strip(size * 8, size, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 8; ++i) {
        const QImage image = Draw32(static_cast<Picture>(i));
        // The small images are scaled down from the same 32-pixel drawing, so both strips show the
        // same pictures.
        p.drawImage(
            QRect(i * size, 0, size, size),
            size == 32 ? image
                       : image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    p.end();
    // Colours are reduced last, on the finished strip: QPainter cannot paint on an indexed image,
    // and smooth scaling creates in-between colours that have to be mapped too.
    return SixteenColours(strip);
}
