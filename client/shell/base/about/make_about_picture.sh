#!/bin/sh
# Draws the about box's picture (371 x 290) into about.png beside this
# script. Needs g++, Qt 6 Gui and the DejaVu fonts; run it again after a
# change to the drawing and commit the picture with it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/draw.cpp" <<'CPP'
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

// A cloud of overlapping circles, its flat bottom at y.
static QPainterPath Cloud(qreal x, qreal y, qreal size) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QPointF(x + size * 0.30, y - size * 0.22), size * 0.22, size * 0.22);
    path.addEllipse(QPointF(x + size * 0.55, y - size * 0.34), size * 0.30, size * 0.30);
    path.addEllipse(QPointF(x + size * 0.80, y - size * 0.20), size * 0.20, size * 0.20);
    path.addRoundedRect(QRectF(x + size * 0.08, y - size * 0.22, size * 0.92, size * 0.22),
                        size * 0.11, size * 0.11);
    return path.simplified();
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QImage image(371, 290, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The sky above, the page below with the version text and the button.
    constexpr int kSky = 118;
    QLinearGradient sky(0, 0, 371, kSky);
    sky.setColorAt(0, QColor(0x10, 0x33, 0x63));
    sky.setColorAt(1, QColor(0x2c, 0x6a, 0xb0));
    p.fillRect(0, 0, 371, kSky, sky);
    QRadialGradient glow(300, 20, 160);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(0, 0, 371, kSky, glow);
    QLinearGradient page(0, kSky, 0, 290);
    page.setColorAt(0, QColor(0xff, 0xff, 0xff));
    page.setColorAt(1, QColor(0xe9, 0xee, 0xf5));
    p.fillRect(0, kSky, 371, 290 - kSky, page);
    p.fillRect(0, kSky, 371, 3, QColor(0x35, 0xa7, 0xc2));

    // Far clouds drifting on the right, the mark on the left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawPath(Cloud(250, 62, 110));
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawPath(Cloud(292, 112, 66));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(Cloud(20, 84, 78));
    p.setBrush(QColor(0x35, 0xa7, 0xc2));
    p.drawRoundedRect(QRectF(40, 88, 46, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(52, 97, 28, 5), 2.5, 2.5);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QPointF(112, 66), QStringLiteral("Nimbra Pro"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(13);
    p.setFont(line);
    p.setPen(QColor(0xc9, 0xdc, 0xf2));
    p.drawText(QPointF(114, 90), QStringLiteral("Issue tracking for teams"));

    // Faint outlines on the page, clear of the text and the button.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xd5, 0xde, 0xea), 2));
    p.drawPath(Cloud(236, 214, 110));
    p.setPen(QPen(QColor(0xe0, 0xe7, 0xf0), 2));
    p.drawPath(Cloud(182, 236, 70));
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
CPP
# shellcheck disable=SC2046
g++ -std=c++17 -fPIC -o "$work/draw" "$work/draw.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw" "$here/about.png"
